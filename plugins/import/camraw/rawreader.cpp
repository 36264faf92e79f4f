// Camera raw files read into a development record and a 16-bit mosaic.
#include "rawreader.h"
#include <algorithm>
#include <new>
#include <string.h>

namespace RawDeveloper {

namespace {

// The largest mosaic taken, in sites (a 16-bit mosaic of 512 MB).
const UINT64 MAX_MOSAIC_SITES = UINT64(1) << 28;

// Bounded reads in the file's byte order.
class FileBytes {
public:
    FileBytes(const BYTE* data, size_t size, bool motorola)
        : m_data(data), m_size(size), m_motorola(motorola) {}

    // Comparing with m_size - at, once at is known not to exceed m_size, keeps a huge offset from
    // wrapping around. With 100 bytes, offset 96 and length 4 pass; offset 97 fails.
    bool Has(UINT64 at, UINT64 length) const { return at <= m_size && length <= m_size - at; }
    // The readers do no bounds check of their own, so Has must have passed for the range first.
    WORD U16(size_t at) const
    {
        const BYTE* p = m_data + at;
        return m_motorola ? WORD(p[0] << 8 | p[1]) : WORD(p[1] << 8 | p[0]);
    }
    DWORD U32(size_t at) const
    {
        const BYTE* p = m_data + at;
        return m_motorola ? DWORD(p[0]) << 24 | DWORD(p[1]) << 16 | DWORD(p[2]) << 8 | p[3]
                          : DWORD(p[3]) << 24 | DWORD(p[2]) << 16 | DWORD(p[1]) << 8 | p[0];
    }
    const BYTE* At(size_t at) const { return m_data + at; }

private:
    const BYTE* m_data;
    size_t m_size;
    bool m_motorola;
};

// One 12-byte entry in host order. The value field is read both as two
// 16-bit values (`half`: the values of a short SHORT entry) and as one
// 32-bit value (`word`: a LONG value or the offset of longer values).
struct Entry {
    WORD tag, type;
    DWORD count;
    WORD half[2];
    DWORD word;

    bool IsShort() const { return type == 3 || type == 8; }
    // SHORT and SSHORT give their first 16-bit value, the rest the 32-bit one.
    DWORD Integer() const { return IsShort() ? half[0] : word; }
};

// The caller has checked that 12 bytes lie at the offset. Both readings of the value field are
// kept because they differ by byte order: an Intel SHORT 8 followed by zeros reads as 8 either
// way, a Motorola one as half[0] = 8 but word = 0x80000.
Entry ReadEntry(const FileBytes& f, size_t at)
{
    Entry e = {};
    e.tag = f.U16(at);
    e.type = f.U16(at + 2);
    e.count = f.U32(at + 4);
    e.half[0] = f.U16(at + 8);
    e.half[1] = f.U16(at + 10);
    e.word = f.U32(at + 8);
    return e;
}

// Calls fn(entry) for each entry of the IFD whose 16-bit count lies at
// `at`; entries run from at + 2 and stop at the file's end.
template <class Fn>
void WalkIfd(const FileBytes& f, UINT64 at, Fn fn)
{
    if (!f.Has(at, 2))
        return;
    WORD n = f.U16(size_t(at));
    for (WORD i = 0; i < n; ++i) {
        UINT64 e = at + 2 + UINT64(12) * i;
        if (!f.Has(e, 12))
            return;
        fn(ReadEntry(f, size_t(e)));
    }
}

// n 16-bit values at an entry's value offset, when all lie in the file.
void ReadWords(const FileBytes& f, const Entry& e, WORD* out, int n)
{
    // All or nothing: if the range leaves the file, out keeps the zeros set by ParseRawFileInfo.
    // The entry's own type and count are not consulted; n alone sets the length.
    if (!f.Has(e.word, UINT64(2) * n))
        return;
    for (int i = 0; i < n; ++i)
        out[i] = f.U16(size_t(e.word) + 2 * i);
}

// The first value of a strip offset list (inline or at its offset).
void ReadFirstStripOffset(const FileBytes& f, const Entry& e, RAW_FILEINFO* info)
{
    bool isShort = e.IsShort();
    // The value field holds four bytes, so one value or two SHORTs sit inline; from three SHORTs
    // or two LONGs on, it holds an offset instead.
    if (e.count <= 1 || (isShort && e.count == 2))
        info->dwStripOffset = e.Integer();
    else if (f.Has(e.word, isShort ? 2 : 4))
        info->dwStripOffset = isShort ? f.U16(e.word) : f.U32(e.word);
}

void ReadMakerNote(const FileBytes& f, UINT64 at, RAW_FILEINFO* info)
{
    // The note's entries start 8 bytes into it, but the offsets inside them count from the start
    // of the file, like those of the other IFDs.
    WalkIfd(f, at + 8, [&](const Entry& e) {
        switch (e.tag) {
        case MN_COLORMATRIX: ReadWords(f, e, info->wColorMatrix, 9); break;
        case MN_BLACKLEVEL: ReadWords(f, e, info->wBlackLevel, 4); break;
        case MN_CHROMASUPPRESS: ReadWords(f, e, info->wChroma, 6); break;
        // Built from the halves, not from word, so that the first stored value lands in the high
        // half in either byte order. BalanceGain multiplies the two halves.
        case MN_WB_R_GAIN: info->dwRedBalance = DWORD(e.half[0]) << 16 | e.half[1]; break;
        case MN_WB_B_GAIN: info->dwBlueBalance = DWORD(e.half[0]) << 16 | e.half[1]; break;
        case MN_VALIDBITS:
            info->wValidBits[0] = e.half[0];
            info->wValidBits[1] = e.half[1];
            break;
        case MN_TONEMODE: info->wToneMode = WORD(e.Integer()); break;
        case MN_ENHANCER: info->wDetailGain = WORD(e.Integer()); break;
        case MN_CORING: info->wCoring = WORD(e.Integer()); break;
        case MN_OUTPUTWIDTH: info->dwOutputWidth = e.Integer(); break;
        case MN_OUTPUTLENGTH: info->dwOutputHeight = e.Integer(); break;
        }
    });
}

}

void ParseRawFileInfo(const BYTE* file, size_t size, RAW_FILEINFO* info)
{
    // Missing entries stay zero, and no error is reported here. ReadRawImage relies on this: a
    // zero size or bit count makes it refuse the file.
    memset(info, 0, sizeof *info);
    if (!file || size < 2)
        return;
    info->wByteOrder = WORD(file[0] << 8 | file[1]);
    // Any mark other than the Motorola one is read as little-endian.
    FileBytes f(file, size, info->wByteOrder == BYTEORDER_MOTOROLA);
    // The first IFD is taken to start at offset 8.
    UINT64 exifAt = 0, noteAt = 0;
    WalkIfd(f, 8, [&](const Entry& e) {
        switch (e.tag) {
        case TAG_IMAGEWIDTH: info->dwWidth = e.Integer(); break;
        case TAG_IMAGELENGTH: info->dwHeight = e.Integer(); break;
        case TAG_BITSPERSAMPLE: info->dwSampleBits = e.Integer(); break;
        case TAG_STRIPOFFSETS: ReadFirstStripOffset(f, e, info); break;
        case TAG_EXIFIFD: exifAt = e.Integer(); break;
        }
    });
    if (exifAt)
        WalkIfd(f, exifAt, [&](const Entry& e) {
            // The pattern's four colour codes follow four bytes that are skipped, hence the
            // minimum count of 8.
            if (e.tag == TAG_CFAPATTERN && e.count >= 8 && f.Has(e.word, 8))
                memcpy(info->byCfaPattern, f.At(e.word + 4), 4);
            else if (e.tag == TAG_MAKERNOTE && e.count > 4)
                noteAt = e.word;
        });
    if (noteAt)
        ReadMakerNote(f, noteAt, info);
}

RawReadResult ReadRawImage(const BYTE* file, size_t size, RawImage* image)
{
    image->mosaic.clear();
    ParseRawFileInfo(file, size, &image->info);
    const RAW_FILEINFO& info = image->info;
    UINT64 sites = UINT64(info.dwWidth) * info.dwHeight;
    if (!sites || sites > MAX_MOSAIC_SITES)
        return RAWREAD_BAD_SIZE;
    // Output pixel (y, x) is developed from mosaic rows y..y + 3 and
    // columns x..x + 3.
    UINT64 outWidth = info.dwOutputWidth, outHeight = info.dwOutputHeight;
    // The 4 x 4 window reaches three sites past each output pixel, so 100 output columns need 103
    // mosaic columns. The 64-bit sums cannot wrap for any stored size.
    if (!outWidth || !outHeight || outWidth + 3 > info.dwWidth || outHeight + 3 > info.dwHeight)
        return RAWREAD_BAD_SIZE;
    int bits = info.wValidBits[0];
    bool wide = bits > 8;
    // More than 8 valid bits need 16-bit storage, fewer need 8-bit. A packed 12-bit file is
    // refused here, and later shifts by 16 - bits stay within 0 to 15.
    if (bits < 1 || bits > 16 || info.dwSampleBits != (wide ? 16u : 8u))
        return RAWREAD_BAD_BITS;
    try {
        // The zero fill matters when the strip is cut short: sites past the file's end stay 0 and
        // the read still succeeds.
        image->mosaic.assign(size_t(sites), 0);
    } catch (const std::bad_alloc&) {
        image->mosaic.clear();
        return RAWREAD_NO_MEMORY;
    }
    size_t start = info.dwStripOffset;
    size_t held = start < size ? size - start : 0;
    size_t take = std::min<size_t>(size_t(sites), wide ? held / 2 : held);
    WORD* out = image->mosaic.data();
    if (wide) {
        memcpy(out, file + start, take * 2);   // as stored; NormalizeSamples orders them
    } else {
        for (size_t i = 0; i < take; ++i)
            out[i] = file[start + i];
    }
    return RAWREAD_OK;
}

RawReadResult ReadRawFile(const char* path, RawImage* image)
{
    image->mosaic.clear();
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return RAWREAD_CANNOT_OPEN;
    LARGE_INTEGER length = {};
    std::vector<BYTE> data;
    // The limit also lets the length fit the DWORD that ReadFile takes.
    bool read = GetFileSizeEx(h, &length) && UINT64(length.QuadPart) < 0x7FFFFFFF;
    if (read) {
        try {
            data.resize(size_t(length.QuadPart));
        } catch (const std::bad_alloc&) {
            CloseHandle(h);
            return RAWREAD_NO_MEMORY;
        }
        DWORD got = 0;
        read = ReadFile(h, data.data(), DWORD(data.size()), &got, NULL) && got == data.size();
    }
    CloseHandle(h);
    if (!read)
        return RAWREAD_CANNOT_OPEN;
    return ReadRawImage(data.data(), data.size(), image);
}

void NormalizeSamples(WORD* mosaic, DWORD width, DWORD height, int bits, int shift,
                      WORD byteOrder)
{
    if (bits <= 8)
        return;
    // The sum is brought into 0..31 because a negative shift is undefined. With 12 bits and shift
    // 0 the result is 4, so 0xABC0 becomes 0x0ABC; with shift 5, -1 becomes 31 and clears the
    // samples.
    unsigned right = unsigned(((16 - bits - shift) % 32 + 32) % 32);
    bool swap = byteOrder == BYTEORDER_MOTOROLA;
    size_t n = size_t(width) * height;
    for (size_t i = 0; i < n; ++i) {
        unsigned v = mosaic[i];
        // Must run just once per mosaic, as a second pass would swap and shift the samples again.
        if (swap)
            v = (v >> 8 | v << 8) & 0xFFFF;
        mosaic[i] = WORD(v >> right);
    }
}

CfaLayout ClassifyCfaPattern(const BYTE p[4])
{
    if (p[0] == 1 && p[1] == 0 && p[2] == 2 && p[3] == 1)
        return CFA_GRBG;
    if (p[0] == 1 && p[1] == 2 && p[2] == 0 && p[3] == 1)
        return CFA_GBRG;
    if (p[0] == 2 && p[1] == 1 && p[2] == 1 && p[3] == 0)
        return CFA_BGGR;
    // Also taken for a pattern that matches none of the above, including the zeros left when the
    // file has no pattern entry.
    return CFA_RGGB;
}

CfaSite SiteAt(CfaLayout layout, DWORD row, DWORD column)
{
    // The red site's row and column parity in each layout.
    static const BYTE redRow[4] = {0, 0, 1, 1}, redColumn[4] = {0, 1, 0, 1};
    // The layout value indexes both tables, so their order must follow CfaLayout.
    bool redRowHere = (row & 1) == redRow[layout];
    bool redColumnHere = (column & 1) == redColumn[layout];
    if (redRowHere)
        return redColumnHere ? SITE_RED : SITE_GREEN_RED_ROW;
    return redColumnHere ? SITE_GREEN_BLUE_ROW : SITE_BLUE;
}

double BalanceGain(DWORD balance)
{
    // Halves of 256 and 64 give a gain of 1.0, 256 and 128 give 2.0; a zero half gives 0, which
    // blackens that colour.
    return double(balance >> 16) * double(balance & 0xFFFF) / 16384.0;
}

// Expects samples already normalised, since black levels and limits are on the scale of the valid
// bits. Works in place, so it must not be repeated.
void ApplyBlackLevelAndBalance(WORD* mosaic, DWORD width, DWORD height, const BYTE pattern[4],
                               const WORD black[4], double redGain, double blueGain, int bits)
{
    CfaLayout layout = ClassifyCfaPattern(pattern);
    const double max = double((1u << bits) - 1);
    const int maxInt = int((1u << bits) - 1);
    for (DWORD y = 0; y < height; ++y) {
        WORD* row = mosaic + size_t(y) * width;
        for (DWORD x = 0; x < width; ++x) {
            CfaSite site = SiteAt(layout, y, x);
            // Signed, so a sample below black goes negative and is cut to 0 instead of wrapping.
            // With 12 bits, black 256 and gain 2, sample 200 gives 0, 1256 gives 2000 and 3000 is
            // held at 4095.
            int v = int(row[x]) - int(black[site]);
            if (site == SITE_RED || site == SITE_BLUE) {
                double g = (site == SITE_RED ? redGain : blueGain) * v;
                row[x] = WORD(std::min(max, std::max(0.0, g)));
            } else {
                row[x] = WORD(std::min(maxInt, std::max(0, v)));
            }
        }
    }
}

}
