// Descriptions of JPEG and PNG pictures read from their headers: the
// system's codecs for these decode the whole picture as they open it, far
// too slow for a caller that only asks for the size.
#include "grimport_internal.h"
#include <string.h>

namespace {

// Finds the size, depth and alpha of a JPEG or PNG without decoding pixels. KemDescribeFromHeader
// chooses the reader by cType and gives it a scratch description, so the caller's is written only
// on success. The JPEG reader steps through segments to the first frame header; the PNG reader
// takes the fixed first chunk, then looks for transparency. Neither checks the file's signature,
// so the kind must already be known.
unsigned Be16(const BYTE* p) { return (unsigned)p[0] << 8 | p[1]; }
DWORD Be32(const BYTE* p) { return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3]; }

bool IsStartOfFrame(BYTE m)
{
    // The three excluded codes lie in the same range but mark tables or are reserved; they carry
    // no frame size.
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

bool JpegHeader(const BYTE* d, size_t n, KemImageDescription* desc)
{
    size_t pos = 2;
    while (pos + 4 <= n) {
        if (d[pos] != 0xFF)
            return false;
        BYTE m = d[pos + 1];
        if (m == 0xFF) {                                    // fill byte
            // Moves one byte only, as the second FF may itself begin the marker: FF FF C0 is then
            // read as FF C0.
            pos++;
            continue;
        }
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) {        // markers without a length
            pos += 2;
            continue;
        }
        if (m == 0xD9 || m == 0xDA)
            return false;                                   // no frame before the scan
        size_t len = Be16(d + pos + 2);
        // The length counts its own two bytes but not the marker's, hence at least 2 and at most n
        // - pos - 2.
        if (len < 2 || len > n - pos - 2)
            return false;
        if (IsStartOfFrame(m)) {
            const BYTE* f = d + pos + 4;
            if (len < 8)
                return false;
            unsigned h = Be16(f + 1), w = Be16(f + 3), comps = f[5];
            // Needs 8 fixed bytes and 3 for each component, so 17 for three components.
            if (f[0] != 8 || (comps != 1 && comps != 3 && comps != 4) || len < 8 + 3 * (size_t)comps ||
                !KemPictureSizeOk(w, h))
                return false;
            desc->width = (LONG)w;
            desc->height = (LONG)h;
            desc->depth = (short)(8 * comps);
            desc->hasAlpha = 0;
            return true;
        }
        pos += 2 + len;
    }
    return false;
}

bool PngHeader(const BYTE* d, size_t n, KemImageDescription* desc)
{
    // 33 bytes are the 8-byte signature and the whole first chunk: length, type, 13 bytes of data
    // and checksum.
    if (n < 33 || Be32(d + 8) != 13 || memcmp(d + 12, "IHDR", 4) != 0)
        return false;
    DWORD w = Be32(d + 16), h = Be32(d + 20);
    unsigned bits = d[24], type = d[25];
    unsigned channels;
    switch (type) {
    case 0: channels = 1; break;                       // grey
    case 2: channels = 3; break;                       // colour
    case 3: channels = 1; break;                       // palette
    case 4: channels = 2; break;                       // grey and alpha
    case 6: channels = 4; break;                       // colour and alpha
    default: return false;
    }
    bool bitsOk = type == 0 ? (bits == 1 || bits == 2 || bits == 4 || bits == 8 || bits == 16)
                : type == 3 ? (bits == 1 || bits == 2 || bits == 4 || bits == 8)
                            : (bits == 8 || bits == 16);
    if (!bitsOk || !KemPictureSizeOk(w, h))
        return false;
    bool alpha = type == 4 || type == 6;
    // A transparency chunk, if any, comes before the first image data.
    for (size_t pos = 33; !alpha && pos + 8 <= n;) {
        DWORD len = Be32(d + pos);
        if (len > n - pos - 8)
            break;
        if (memcmp(d + pos + 4, "IDAT", 4) == 0)
            break;
        if (memcmp(d + pos + 4, "tRNS", 4) == 0)
            alpha = true;
        // Without room for the checksum the step below would pass n, and n - pos would wrap round.
        // A cut-off chunk ends the search but does not fail the header.
        if (n - pos - 8 - len < 4)
            break;
        pos += 12 + (size_t)len;
    }
    desc->width = (LONG)w;
    desc->height = (LONG)h;
    // For a palette picture this is the size of an index, not of a colour; 16-bit colour with
    // alpha gives 64.
    desc->depth = (short)(bits * channels);
    desc->hasAlpha = alpha ? 1 : 0;
    return true;
}

} // namespace

bool KemDescribeFromHeader(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc)
{
    KemImageDescription d = {};
    d.cType = cType;
    bool ok = cType == KEM_CODEC_JPEG ? JpegHeader(data, size, &d)
            : cType == KEM_CODEC_PNG  ? PngHeader(data, size, &d)
                                      : false;
    if (ok)
        *desc = d;
    return ok;
}
