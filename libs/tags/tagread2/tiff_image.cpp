// CTiffFormat's picture side: size and depth from the tags, and the
// uncompressed 8-bit RGB strips copied into a DIB section, into memory, or
// sampled into a thumbnail. Strips are cut to the data and to the picture.
#include "tagread2_internal.h"
#include <algorithm>
#include <stdlib.h>
#include <vector>

using namespace IIF_EXIF;

namespace {

struct Strips {
    std::vector<DWORD> offsets;
    std::vector<DWORD> counts;
};

// The values of an entry, read back from its display text.
std::vector<DWORD> EntryValues(const CTiffFormat& tiff, WORD tag)
{
    std::vector<DWORD> values;
    const tagIFDE* e;
    if (tiff.GetIFDEAddr(&e, MakePath({ tag })) != S_OK)
        return values;
    CString text;
    const char* p = tiff.GetValueString(text, e, FALSE);
    for (;;) {
        char* end;
        unsigned long v = strtoul(p, &end, 0);
        if (end == p)
            break;
        values.push_back((DWORD)v);
        p = end;
    }
    return values;
}

Strips ReadStrips(const CTiffFormat& tiff)
{
    Strips s;
    s.offsets = EntryValues(tiff, 0x111);
    s.counts = EntryValues(tiff, 0x117);
    size_t n = std::min(s.offsets.size(), s.counts.size());
    s.offsets.resize(n);
    s.counts.resize(n);
    return s;
}

void Begin(CKemDecodeCallBack* cb, int w, int h, int steps)
{
    if (!cb)
        return;
    cb->m_nWidth = w;
    cb->m_nHeight = h;
    cb->m_nStep = 0;
    cb->m_nSteps = steps;
    cb->m_bSteps = 1;
    cb->OnBegin();
}

bool Progress(CKemDecodeCallBack* cb, size_t step)
{
    if (!cb)
        return true;
    cb->m_nStep = (int)step;
    return cb->OnProgress() != 0;
}

// Pictures larger than this are refused rather than allocated.
const UINT64 kMaxPixels = 0x10000000;

} // namespace

static HRESULT TagInteger(const CTiffFormat& tiff, WORD tag, int* value)
{
    const tagIFDE* e;
    if (!value || tiff.GetIFDEAddr(&e, MakePath({ tag })) != S_OK)
        return E_FAIL;
    *value = tiff.GetValueInteger(e);
    return S_OK;
}

HRESULT CTiffFormat::GetPrimaryImageWidth(int* width) { return TagInteger(*this, 0x100, width); }
HRESULT CTiffFormat::GetPrimaryImageHeight(int* height) { return TagInteger(*this, 0x101, height); }

HRESULT CTiffFormat::GetColorDepth(int* depth)
{
    const tagIFDE* e;
    if (!depth || GetIFDEAddr(&e, MakePath({ 0x102 })) != S_OK)
        return E_FAIL;
    int sum = 0;
    for (DWORD v : EntryValues(*this, 0x102))
        sum += (int)v;
    *depth = sum;
    return S_OK;
}

HRESULT CTiffFormat::GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                     const tagPLGIIP_GETIMAGE2PARAM* param)
{
    ImageRequest req = ReadImageRequest(param);
    int W, H;
    if (!bitmap || GetPrimaryImageWidth(&W) != S_OK || GetPrimaryImageHeight(&H) != S_OK)
        return E_FAIL;
    if (W <= 0 || H <= 0 || (UINT64)W * H > kMaxPixels || (req.bitCount != 24 && req.bitCount != 32))
        return E_FAIL;
    Strips strips = ReadStrips(*this);
    void* bits;
    *bitmap = MakeDibSection(W, H, req.bitCount, &bits);
    if (!*bitmap)
        return E_FAIL;
    Begin(callback, W, H, (int)strips.offsets.size());

    // The strips one after the other, as top-down unpadded rows.
    BYTE* out = (BYTE*)bits;
    size_t room = (size_t)W * 3 * H, done = 0;
    for (size_t i = 0; i < strips.offsets.size() && done < room; i++) {
        UINT64 at = strips.offsets[i], n = strips.counts[i];
        if (at < m_nDataSize) {
            n = std::min<UINT64>(n, m_nDataSize - at);
            n = std::min<UINT64>(n, room - done);
            memcpy(out + done, (const BYTE*)m_pBaseAddr + at, (size_t)n);
            done += (size_t)n;
        }
        if (!Progress(callback, i))
            break;
    }

    // Bottom-up rows, spread to the DIB's stride from the end, red and blue
    // exchanged on the way.
    size_t row = (size_t)W * 3, stride = DibStride(W, 3);
    std::vector<BYTE> tmp(row);
    for (int i = 0; i < H / 2; i++) {
        BYTE* a = out + i * row;
        BYTE* b = out + (H - 1 - i) * row;
        memcpy(tmp.data(), a, row);
        memcpy(a, b, row);
        memcpy(b, tmp.data(), row);
    }
    for (int y = H - 1; y >= 0; y--)
        for (int x = W - 1; x >= 0; x--) {
            const BYTE* s = out + y * row + x * 3;
            BYTE r = s[0], g = s[1], b = s[2];
            BYTE* d = out + y * stride + x * 3;
            d[0] = b; d[1] = g; d[2] = r;
        }
    if (callback)
        callback->OnEnd();
    return FinishDecodedDib(bitmap, bits, W, H, req);
}

HRESULT CTiffFormat::GetPrimaryImage(void** bits, CKemDecodeCallBack* callback)
{
    int W, H;
    if (!bits || GetPrimaryImageWidth(&W) != S_OK || GetPrimaryImageHeight(&H) != S_OK)
        return E_FAIL;
    Strips strips = ReadStrips(*this);
    UINT64 total = 0;
    for (size_t i = 0; i < strips.offsets.size(); i++)
        if (strips.offsets[i] < m_nDataSize)
            total += std::min<UINT64>(strips.counts[i], m_nDataSize - strips.offsets[i]);
    if (total == 0 || total > kMaxPixels * 4)
        return E_FAIL;
    BYTE* out = (BYTE*)VirtualAlloc(NULL, (SIZE_T)total, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!out)
        return E_FAIL;
    *bits = out;
    Begin(callback, W, H, (int)strips.offsets.size());
    for (size_t i = 0; i < strips.offsets.size(); i++) {
        UINT64 at = strips.offsets[i];
        if (at < m_nDataSize) {
            size_t n = (size_t)std::min<UINT64>(strips.counts[i], m_nDataSize - at);
            memcpy(out, (const BYTE*)m_pBaseAddr + at, n);
            for (size_t k = 0; k + 3 <= n; k += 3)
                std::swap(out[k], out[k + 2]);
            out += n;
        }
        if (!Progress(callback, i))
            break;
    }
    if (callback)
        callback->OnEnd();
    return S_OK;
}

// Samples the strips straight from the data; layouts other than 8-bit grey
// and 8-bit RGB leave the thumbnail black.
HRESULT CTiffFormat::GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height)
{
    int W, H, depth = 0;
    if (!hglobal || width < 1 || height < 1 ||
        GetPrimaryImageWidth(&W) != S_OK || GetPrimaryImageHeight(&H) != S_OK || W <= 0 || H <= 0)
        return E_FAIL;
    Strips strips = ReadStrips(*this);
    int R = 0;
    TagInteger(*this, 0x116, &R);
    if (R <= 0 || R > H)
        R = H;
    double sw = (double)W / width, sh = (double)H / height;
    double s = sw > sh ? sw : sh;
    int tw = std::max(1, (int)(W / s)), th = std::max(1, (int)(H / s));
    if ((UINT64)tw * th > kMaxPixels)
        return E_FAIL;
    BYTE* rows;
    HGLOBAL mem = MakePackedDib(tw, th, &rows);
    if (!mem)
        return E_FAIL;
    const tagIFDE* bps;
    int n = GetIFDEAddr(&bps, MakePath({ 0x102 })) == S_OK ? (int)ToHost32(bps->dwCount) : 0;
    GetColorDepth(&depth);
    int bytes = n == 1 && depth == 8 ? 1 : n == 3 && depth == 24 ? 3 : 0;
    size_t stride = DibStride(tw, 3);
    for (int y = 0; bytes && y < th; y++) {
        int sy = std::min(H - 1, (int)(y * s + 0.5));
        size_t strip = (size_t)(sy / R);
        if (strip >= strips.offsets.size())
            continue;
        UINT64 start = strips.offsets[strip], length = strips.counts[strip];
        BYTE* d = rows + (size_t)(th - 1 - y) * stride;
        for (int x = 0; x < tw; x++, d += 3) {
            int sx = std::min(W - 1, (int)(x * s + 0.5));
            UINT64 in = ((UINT64)(sy % R) * W + sx) * bytes;
            if (in + bytes > length || !InData(start + in, bytes))
                continue;
            const BYTE* p = (const BYTE*)m_pBaseAddr + start + in;
            if (bytes == 1) { d[0] = d[1] = d[2] = p[0]; }
            else { d[0] = p[2]; d[1] = p[1]; d[2] = p[0]; }
        }
    }
    *hglobal = mem;
    return S_OK;
}

HRESULT CTiffFormat::GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height)
{
    return EmbeddedJpegThumbnail(this, hglobal, width, height);
}
