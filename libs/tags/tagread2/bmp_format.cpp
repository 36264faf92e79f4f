// CBmpFormat: uncompressed Windows bitmap files of 1, 4, 8, 16 (5-5-5), 24
// and 32 bits a pixel, bottom-up. Rows and colour-table entries are read
// only where they lie inside the data.
#include "tagread2_internal.h"
#include <algorithm>
#include <vector>

namespace {

const UINT64 kMaxPixels = 0x10000000;
const size_t kInfoStart = 14, kTableStart = 54;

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
    if (size < Le32(b + 2) || Le32(b + 14) < 40 || Le32(b + 30) != 0)
        return S_FALSE;
    return S_OK;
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
int CBmpFormat::Height() const { return (int)Le32((const BYTE*)m_pBaseAddr + 22); }
int CBmpFormat::BitCount() const { return Le16((const BYTE*)m_pBaseAddr + 28); }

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
struct Palette {
    const BYTE* table;
    size_t entries;

    Palette(const void* base, UINT64 size, int bits)
    {
        table = (const BYTE*)base + kTableStart;
        UINT64 room = size > kTableStart ? (size - kTableStart) / 4 : 0;
        entries = bits <= 8 ? (size_t)std::min<UINT64>(room, (UINT64)1 << bits) : 0;
    }
    void Put(BYTE* d, unsigned index) const
    {
        if (index < entries) { d[0] = table[index * 4]; d[1] = table[index * 4 + 1]; d[2] = table[index * 4 + 2]; }
        else { d[0] = d[1] = d[2] = 0; }
    }
};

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
    size_t dstStride = DibStride(w, dstBytes);
    if (bits == dstBytes * 8) {
        memcpy(dst, rows, dstStride * h);
        return S_OK;
    }
    Palette pal(m_pBaseAddr, m_nDataSize, bits);
    for (int y = 0; y < h; y++) {
        const BYTE* s = rows + y * srcStride;
        BYTE* d = (BYTE*)dst + y * dstStride;
        for (int x = 0; x < w; x++, d += dstBytes) {
            switch (bits) {
            case 1: pal.Put(d, (s[x / 8] >> (7 - x % 8)) & 1); break;
            case 4: pal.Put(d, x % 2 ? s[x / 2] & 15 : s[x / 2] >> 4); break;
            case 8: pal.Put(d, s[x]); break;
            case 16: {
                WORD v = Le16(s + x * 2);
                d[0] = (BYTE)((v & 0x1F) * 255 / 31);
                d[1] = (BYTE)(((v & 0x3E0) >> 5) * 255 / 31);
                d[2] = (BYTE)(((v & 0x7C00) >> 10) * 255 / 31);
                break;
            }
            default: {
                const BYTE* p = s + x * (bits / 8);
                d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
                break;
            }
            }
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
    const BYTE* rows = Rows(&srcStride);
    if (!rows || !hglobal || width < 1 || height < 1)
        return E_FAIL;
    int W = Width(), H = Height(), bits = BitCount(), srcBytes = bits / 8;
    std::vector<BYTE> converted;
    if (bits != 8 && bits != 24 && bits != 32) {
        try {
            converted.resize(DibStride(W, 4) * H);
        } catch (...) {
            return E_FAIL;
        }
        if (CopyBits(converted.data(), 4) != S_OK)
            return E_FAIL;
        rows = converted.data();
        srcStride = DibStride(W, 4);
        srcBytes = 4;
    }
    double sw = (double)W / width, sh = (double)H / height;
    double s = std::max(1.0, sw > sh ? sw : sh);
    int tw = std::max(1, (int)(W / s)), th = std::max(1, (int)(H / s));
    BYTE* out;
    HGLOBAL mem = MakePackedDib(tw, th, &out);
    if (!mem)
        return E_FAIL;
    Palette pal(m_pBaseAddr, m_nDataSize, 8);
    size_t stride = DibStride(tw, 3);
    for (int y = 0; y < th; y++) {
        int sy = std::min(H - 1, (int)(y * s + 0.5));
        const BYTE* src = rows + (size_t)(H - 1 - sy) * srcStride;
        BYTE* d = out + (size_t)(th - 1 - y) * stride;
        for (int x = 0; x < tw; x++, d += 3) {
            int sx = std::min(W - 1, (int)(x * s + 0.5));
            if (srcBytes == 1) {
                pal.Put(d, src[sx]);
            } else {
                const BYTE* p = src + (size_t)sx * srcBytes;
                d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
            }
        }
    }
    *hglobal = mem;
    return S_OK;
}
