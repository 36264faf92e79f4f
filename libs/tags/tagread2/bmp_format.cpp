// CBmpFormat: uncompressed Windows bitmap files of 1, 4, 8, 16 (5-5-5), 24
// and 32 bits a pixel, and 16- and 32-bit files with colour masks
// (BI_BITFIELDS); bottom-up or top-down (a negative height); any info header
// of at least 40 bytes, the colour table behind it. Rows and colour-table
// entries are read only where they lie inside the data.
#include "tagread2_internal.h"
#include <algorithm>
#include <limits.h>
#include <vector>

namespace {

const UINT64 kMaxPixels = 0x10000000;
const size_t kInfoStart = 14;
const DWORD kBiRgb = 0, kBiBitfields = 3;

inline DWORD Le32(const BYTE* p) { return Get32(p, TRUE); }
inline WORD Le16(const BYTE* p) { return Get16(p, TRUE); }

} // namespace

HRESULT CBmpFormat::IsBmpHeader(const void* addr, UINT64 size)
{
    if (!addr)
        return E_INVALIDARG;
    const BYTE* b = (const BYTE*)addr;
    // The compression field ends at byte 34; nothing shorter can be read.
    if (TooSmall(size, 34) || b[0] != 'B' || b[1] != 'M')
        return S_FALSE;
    if (size < Le32(b + 2) || Le32(b + 14) < 40)
        return S_FALSE;
    DWORD compression = Le32(b + 30);
    WORD bits = Le16(b + 28);
    if (compression == kBiBitfields)
        return bits == 16 || bits == 32 ? S_OK : S_FALSE;
    return compression == kBiRgb ? S_OK : S_FALSE;
}

HRESULT CBmpFormat::SetImgFormat(const CImgFormat& format)
{
    return SetImgFormat(format.GetBaseAddr(), format.GetDataSize());
}

HRESULT CBmpFormat::SetImgFormat(void* addr, UINT64 size)
{
    if (IsBmpHeader(addr, size) != S_OK)
        return E_FAIL;
    m_pBaseAddr = addr;
    m_nDataSize = size;
    return S_OK;
}

int CBmpFormat::Width() const { return (int)Le32((const BYTE*)m_pBaseAddr + 18); }
// A negative height marks top-down rows; the picture is as high either way.
int CBmpFormat::Height() const
{
    int h = (int)Le32((const BYTE*)m_pBaseAddr + 22);
    return h == INT_MIN ? 0 : h < 0 ? -h : h;
}
int CBmpFormat::BitCount() const { return Le16((const BYTE*)m_pBaseAddr + 28); }

static bool TopDown(const void* base) { return (int)Le32((const BYTE*)base + 22) < 0; }

// The pixel rows, when all of them lie inside the data.
const BYTE* CBmpFormat::Rows(size_t* stride) const
{
    int w = Width(), h = Height(), bits = BitCount();
    if (w <= 0 || h <= 0 || (UINT64)w * h > kMaxPixels || bits == 0 || bits > 32)
        return NULL;
    UINT64 s = (((UINT64)bits * w + 31) & ~(UINT64)31) / 8;
    UINT64 at = Le32((const BYTE*)m_pBaseAddr + 10);
    if (at > m_nDataSize || s * h > m_nDataSize - at)
        return NULL;
    *stride = (size_t)s;
    return (const BYTE*)m_pBaseAddr + at;
}

HRESULT CBmpFormat::GetPrimaryImageWidth(int* width)
{
    *width = Width();
    return S_OK;
}

HRESULT CBmpFormat::GetPrimaryImageHeight(int* height)
{
    *height = Height();
    return S_OK;
}

HRESULT CBmpFormat::GetColorDepth(int* depth)
{
    *depth = BitCount();
    return S_OK;
}

namespace {

// Colour-table lookups that stay inside the data: missing entries are black.
// The table follows the info header, and for a 40-byte header with colour
// masks, the three masks.
struct Palette {
    const BYTE* table;
    size_t entries;

    Palette(const void* base, UINT64 size, int bits)
    {
        const BYTE* b = (const BYTE*)base;
        UINT64 at = kInfoStart + (UINT64)Le32(b + kInfoStart);
        table = b + std::min<UINT64>(at, size);
        UINT64 room = size > at ? (size - at) / 4 : 0;
        DWORD used = size >= 50 ? Le32(b + 46) : 0;
        UINT64 wanted = used && used < (1u << bits) ? used : (UINT64)1 << bits;
        entries = bits <= 8 ? (size_t)std::min<UINT64>(room, wanted) : 0;
    }
    void Put(BYTE* d, unsigned index) const
    {
        if (index < entries) { d[0] = table[index * 4]; d[1] = table[index * 4 + 1]; d[2] = table[index * 4 + 2]; }
        else { d[0] = d[1] = d[2] = 0; }
    }
};

// One colour mask: where its bits lie and how many there are.
struct Channel {
    DWORD mask = 0;
    int shift = 0, width = 0;

    explicit Channel(DWORD m) : mask(m)
    {
        if (!m)
            return;
        while (!(m & 1)) { m >>= 1; ++shift; }
        while (m & 1) { m >>= 1; ++width; }
    }
    // The channel's value widened to 8 bits by repeating its bits (5 bits
    // abcde give abcdeabc), so that full and empty stay 255 and 0.
    BYTE Get(DWORD pixel) const
    {
        if (!width)
            return 0;
        DWORD v = (pixel & mask) >> shift;
        if (width >= 8)
            return (BYTE)(v >> (width - 8));
        DWORD r = 0;
        int bits = 0;
        for (; bits < 8; bits += width)
            r = r << width | v;
        return (BYTE)(r >> (bits - 8));
    }
};

// The red, green and blue masks of a file, or the defaults of the depth.
// They stand at byte 54 both behind a 40-byte header and inside a longer one.
void Masks(const BYTE* b, UINT64 size, int bits, DWORD masks[3])
{
    if (Le32(b + 30) == kBiBitfields && size >= kInfoStart + 40 + 12) {
        const BYTE* m = b + kInfoStart + 40;
        masks[0] = Le32(m);
        masks[1] = Le32(m + 4);
        masks[2] = Le32(m + 8);
    } else if (bits == 16) {
        masks[0] = 0x7C00; masks[1] = 0x3E0; masks[2] = 0x1F;
    } else {
        masks[0] = 0xFF0000; masks[1] = 0xFF00; masks[2] = 0xFF;
    }
}

} // namespace

HRESULT CBmpFormat::CopyBits(void* dst, int dstBytes) const
{
    size_t srcStride;
    const BYTE* rows = Rows(&srcStride);
    int w = Width(), h = Height(), bits = BitCount();
    if (!rows || (dstBytes != 3 && dstBytes != 4))
        return E_FAIL;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return E_FAIL;
    const BYTE* b = (const BYTE*)m_pBaseAddr;
    bool topDown = TopDown(b), fields = Le32(b + 30) == kBiBitfields;
    size_t dstStride = DibStride(w, dstBytes);
    if (bits == dstBytes * 8 && !topDown && !fields) {
        memcpy(dst, rows, dstStride * h);
        return S_OK;
    }
    Palette pal(m_pBaseAddr, m_nDataSize, bits);
    DWORD masks[3];
    Masks(b, m_nDataSize, bits, masks);
    Channel red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int y = 0; y < h; y++) {
        const BYTE* s = rows + (size_t)(topDown ? h - 1 - y : y) * srcStride;
        BYTE* d = (BYTE*)dst + y * dstStride;
        for (int x = 0; x < w; x++, d += dstBytes) {
            switch (bits) {
            case 1: pal.Put(d, (s[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: pal.Put(d, x % 2 ? s[x / 2] & 15 : s[x / 2] >> 4); break;
            case 8: pal.Put(d, s[x]); break;
            case 16: {
                WORD v = Le16(s + x * 2);
                d[0] = blue.Get(v);
                d[1] = green.Get(v);
                d[2] = red.Get(v);
                break;
            }
            case 32:
                if (fields) {
                    DWORD v = Le32(s + x * 4);
                    d[0] = blue.Get(v);
                    d[1] = green.Get(v);
                    d[2] = red.Get(v);
                    break;
                }
                // fall through: blue, green, red and a byte unused
            default: {
                const BYTE* p = s + x * (bits / 8);
                d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
                break;
            }
            }
            if (dstBytes == 4)
                d[3] = bits == 32 && !fields ? s[x * 4 + 3] : 0;
        }
    }
    return S_OK;
}

HRESULT CBmpFormat::GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack*, const tagPLGIIP_GETIMAGE2PARAM* param)
{
    ImageRequest req = ReadImageRequest(param);
    if (!bitmap || (req.bitCount != 24 && req.bitCount != 32))
        return E_FAIL;
    *bitmap = NULL;
    int w = Width(), h = Height(), bytes = req.bitCount / 8;
    size_t stride;
    if (!Rows(&stride))
        return E_FAIL;
    void* bits;
    HBITMAP bmp = MakeDibSection(w, h, req.bitCount, &bits);
    if (!bmp)
        return E_FAIL;
    if (CopyBits(bits, bytes) != S_OK) {
        DeleteObject(bmp);
        return E_FAIL;
    }
    if (req.rotation == 1 || req.rotation == 3) {
        void* turned;
        HBITMAP second = MakeDibSection(h, w, req.bitCount, &turned);
        if (!second) {
            DeleteObject(bmp);
            return E_FAIL;
        }
        RotateDIBBits90(turned, bytes, h, w, bits, bytes, req.rotation);
        DeleteObject(bmp);
        bmp = second;
        bits = turned;
        std::swap(w, h);
    } else if (req.rotation == 2) {
        RotateDIBBits180(bits, bytes, w, h);
    }
    if (bytes == 4 && req.clearAlpha)
        ClearDIBAlpha(bits, w, h);
    *bitmap = bmp;
    return S_OK;
}

// Samples the rows; small bitmaps keep their size.
HRESULT CBmpFormat::GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height)
{
    size_t srcStride;
    if (!Rows(&srcStride) || !hglobal || width < 1 || height < 1)
        return E_FAIL;
    int W = Width(), H = Height();
    std::vector<BYTE> converted;
    try {
        converted.resize(DibStride(W, 3) * H);
    } catch (...) {
        return E_FAIL;
    }
    if (CopyBits(converted.data(), 3) != S_OK)
        return E_FAIL;
    const BYTE* rows = converted.data();
    srcStride = DibStride(W, 3);
    double sw = (double)W / width, sh = (double)H / height;
    double s = std::max(1.0, sw > sh ? sw : sh);
    int tw = std::max(1, (int)(W / s)), th = std::max(1, (int)(H / s));
    BYTE* out;
    HGLOBAL mem = MakePackedDib(tw, th, &out);
    if (!mem)
        return E_FAIL;
    size_t stride = DibStride(tw, 3);
    for (int y = 0; y < th; y++) {
        int sy = std::min(H - 1, (int)(y * s + 0.5));
        const BYTE* src = rows + (size_t)(H - 1 - sy) * srcStride;
        BYTE* d = out + (size_t)(th - 1 - y) * stride;
        for (int x = 0; x < tw; x++, d += 3) {
            int sx = std::min(W - 1, (int)(x * s + 0.5));
            const BYTE* p = src + (size_t)sx * 3;
            d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
        }
    }
    *hglobal = mem;
    return S_OK;
}
