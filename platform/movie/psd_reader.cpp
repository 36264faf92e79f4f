// Our own reader of the flattened composite that Photoshop files keep after
// their layers: 8 or 16 bits a channel, greyscale, RGB or CMYK, stored raw
// or PackBits-compressed. Every length is checked against the file.
#include "grimport_internal.h"
#include <string.h>
#include <new>

namespace {

const size_t HEADER_SIZE = 26;
const unsigned MAX_CHANNELS = 56;
const unsigned MAX_SIDE = 30000;

enum ColourMode { MODE_GREY = 1, MODE_RGB = 3, MODE_CMYK = 4 };
enum Compression { RAW = 0, PACKBITS = 1 };

unsigned Be16(const BYTE* p) { return (unsigned)p[0] << 8 | p[1]; }
DWORD Be32(const BYTE* p) { return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3]; }

struct PsdLayout {
    unsigned channels = 0;
    unsigned colours = 0;       // colour channels the mode uses
    bool alpha = false;         // the channel after them is transparency
    DWORD width = 0;
    DWORD height = 0;
    unsigned depth = 0;         // bits a channel
    unsigned mode = 0;
    unsigned compression = 0;
    size_t data = 0;            // offset of the channel data (after the compression word)
};

// Reads the header and skips the three length-prefixed sections.
KemMovieErr ReadLayout(const BYTE* d, size_t n, PsdLayout* L)
{
    if (n < HEADER_SIZE || memcmp(d, "8BPS", 4) != 0)
        return KEMMOVIE_NO_IMPORTER;
    if (Be16(d + 4) != 1)
        return KEMMOVIE_BAD_DATA;   // only the original (not the large-document) layout
    L->channels = Be16(d + 12);
    L->height = Be32(d + 14);
    L->width = Be32(d + 18);
    L->depth = Be16(d + 22);
    L->mode = Be16(d + 24);
    if (L->channels < 1 || L->channels > MAX_CHANNELS || L->width < 1 || L->width > MAX_SIDE ||
        L->height < 1 || L->height > MAX_SIDE || !KemPictureSizeOk(L->width, L->height))
        return KEMMOVIE_BAD_DATA;
    if (L->depth != 8 && L->depth != 16)
        return KEMMOVIE_BAD_DATA;
    switch (L->mode) {
    case MODE_GREY: L->colours = 1; break;
    case MODE_RGB: L->colours = 3; break;
    case MODE_CMYK: L->colours = 4; break;
    default: return KEMMOVIE_BAD_DATA;
    }
    if (L->channels < L->colours)
        return KEMMOVIE_BAD_DATA;
    L->alpha = L->channels > L->colours;
    size_t at = HEADER_SIZE;
    for (int section = 0; section < 3; section++) {
        if (n - at < 4)
            return KEMMOVIE_BAD_DATA;
        DWORD len = Be32(d + at);
        at += 4;
        if (len > n - at)
            return KEMMOVIE_BAD_DATA;
        at += len;
    }
    if (n - at < 2)
        return KEMMOVIE_BAD_DATA;
    L->compression = Be16(d + at);
    if (L->compression != RAW && L->compression != PACKBITS)
        return KEMMOVIE_BAD_DATA;
    L->data = at + 2;
    return KEMMOVIE_OK;
}

// Unpacks one PackBits row of src (len bytes) into exactly out bytes; false
// when the row runs short.
bool UnpackRow(const BYTE* src, size_t len, BYTE* out, size_t outLen)
{
    size_t i = 0, o = 0;
    while (i < len && o < outLen) {
        int h = (signed char)src[i++];
        if (h >= 0) {
            size_t run = (size_t)h + 1;
            if (run > len - i)
                return false;
            size_t take = run < outLen - o ? run : outLen - o;
            memcpy(out + o, src + i, take);
            o += take;
            i += run;
        } else if (h != -128) {
            if (i >= len)
                return false;
            size_t run = (size_t)(1 - h);
            size_t take = run < outLen - o ? run : outLen - o;
            memset(out + o, src[i++], take);
            o += take;
        }
    }
    return o == outLen;
}

// The composite of a picture with transparency is stored laid over white;
// this takes the white out again (colour = (stored - white part) / alpha).
void Unmatte(BYTE* bgra)
{
    double a = bgra[3] / 255.0;
    for (int c = 0; c < 3; c++) {
        double v = (bgra[c] - 255.0 * (1 - a)) / a;
        bgra[c] = (BYTE)(v <= 0 ? 0 : v >= 255 ? 255 : (int)(v + 0.5));
    }
}

// 16-bit samples to 8 bits, rounded.
inline unsigned To8(unsigned v16) { return (v16 + 128) / 257; }

} // namespace

KemMovieErr KemPsdDescribe(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc)
{
    PsdLayout L;
    KemMovieErr err = ReadLayout(data, size, &L);
    if (err != KEMMOVIE_OK)
        return err;
    desc->cType = cType;
    desc->width = (LONG)L.width;
    desc->height = (LONG)L.height;
    desc->depth = (short)((L.colours + (L.alpha ? 1 : 0)) * L.depth);
    desc->hasAlpha = L.alpha ? 1 : 0;
    return KEMMOVIE_OK;
}

KemMovieErr KemPsdDecode(const BYTE* data, size_t size, DWORD, KemPicture* out)
{
    PsdLayout L;
    KemMovieErr err = ReadLayout(data, size, &L);
    if (err != KEMMOVIE_OK)
        return err;
    const unsigned used = L.colours + (L.alpha ? 1 : 0);
    const size_t rowBytes = (size_t)L.width * (L.depth / 8);
    const size_t planeBytes = rowBytes * L.height;
    // The file must hold the rows before memory is taken for them: raw rows
    // whole, packed rows at least 1/64 of their size (2 bytes make at most
    // 128) after the table of their lengths.
    const size_t avail = size - L.data;
    const unsigned long long table = (unsigned long long)L.channels * L.height * 2;
    if (L.compression == RAW ? (unsigned long long)planeBytes * used > avail
                             : table + (unsigned long long)planeBytes * used / 64 > avail)
        return KEMMOVIE_BAD_DATA;
    std::vector<BYTE> planes;
    try {
        planes.resize(planeBytes * used);
        out->bgra.assign((size_t)L.width * L.height * 4, 0);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    const BYTE* body = data + L.data;
    if (L.compression == RAW) {
        memcpy(planes.data(), body, planeBytes * used);
    } else {
        // A table of every row's packed length (all channels), then the rows.
        unsigned long long at = table;
        for (unsigned c = 0; c < used; c++) {
            for (DWORD y = 0; y < L.height; y++) {
                unsigned len = Be16(body + ((size_t)c * L.height + y) * 2);
                if (len > avail - at)
                    return KEMMOVIE_BAD_DATA;
                if (!UnpackRow(body + at, len, &planes[c * planeBytes + y * rowBytes], rowBytes))
                    return KEMMOVIE_BAD_DATA;
                at += len;
            }
        }
    }

    // One sample of channel c at pixel i, in 8 bits, and at full precision.
    const bool wide = L.depth == 16;
    auto full = [&](unsigned c, size_t i) -> unsigned {
        const BYTE* p = &planes[c * planeBytes];
        return wide ? Be16(p + i * 2) : p[i];
    };
    const unsigned top = wide ? 65535 : 255;
    auto to8 = [&](unsigned v) -> BYTE { return (BYTE)(wide ? To8(v) : v); };
    const size_t pixels = (size_t)L.width * L.height;
    BYTE* o = out->bgra.data();
    for (size_t i = 0; i < pixels; i++, o += 4) {
        switch (L.mode) {
        case MODE_GREY:
            o[0] = o[1] = o[2] = to8(full(0, i));
            break;
        case MODE_RGB:
            o[2] = to8(full(0, i));
            o[1] = to8(full(1, i));
            o[0] = to8(full(2, i));
            break;
        case MODE_CMYK: {
            // Stored as light, not ink: 0 is full ink.
            unsigned long long k = full(3, i);
            for (int ch = 0; ch < 3; ch++) {
                unsigned long long v = full(ch, i) * k;
                o[2 - ch] = to8((unsigned)((v + top / 2) / top));
            }
            break;
        }
        }
        o[3] = L.alpha ? to8(full(L.colours, i)) : 255;
        if (L.alpha && o[3] != 0 && o[3] != 255)
            Unmatte(o);
    }
    out->width = (LONG)L.width;
    out->height = (LONG)L.height;
    out->alpha = L.alpha;
    return KEMMOVIE_OK;
}
