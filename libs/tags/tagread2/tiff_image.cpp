// CTiffFormat's picture side: size and depth from the tags, and the strips
// decoded (CTiffRaster) into a DIB section, into memory, or sampled into a
// thumbnail.
#include "tagread2_internal.h"
#include "tiff_raster.h"
#include <classlib/diag.h>
#include <algorithm>
#include <stdlib.h>
#include <vector>

using namespace IIF_EXIF;

namespace {

// Reads a TIFF's size and depth from its tags and turns its strips into a DIB section, a plain
// memory block or a thumbnail. The three picture methods share one course: ReadRaster checks the
// layout, the output is allocated, and CTiffRaster::Decode hands over RGB rows that a lambda
// stores as blue, green, red. The two full-size methods report progress, with Begin filling the
// callback's fields before OnBegin, and OnEnd following Decode.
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

// Pictures larger than this are refused rather than allocated.
const UINT64 kMaxPixels = 0x10000000;

} // namespace

// On failure *value is left as it was. The number is passed on unchecked, so a caller must be
// ready for zero or a negative size.
static HRESULT TagInteger(const CTiffFormat& tiff, WORD tag, int* value)
{
    const tagIFDE* e;
    if (!value || tiff.GetIFDEAddr(&e, MakePath({ tag })) != S_OK)
        return E_FAIL;
    *value = tiff.GetValueInteger(e);
    return S_OK;
}

HRESULT CTiffFormat::GetPrimaryImageWidth(int* width) { return TagInteger(*this, TAG_IMAGE_WIDTH, width); }
HRESULT CTiffFormat::GetPrimaryImageHeight(int* height) { return TagInteger(*this, TAG_IMAGE_LENGTH, height); }

// Adds up the bits of the samples: 8, 8, 8 gives 24. Without the tag this fails, whereas
// CTiffRaster::Read assumes 1 bit.
HRESULT CTiffFormat::GetColorDepth(int* depth)
{
    CTiffReader reader(GetTiffHeader(), GetDataSize());
    const BYTE* e = reader.FindEntry(reader.FirstIfd(), TAG_BITS_PER_SAMPLE);
    if (!depth || !e)
        return E_FAIL;
    int sum = 0;
    for (DWORD v : reader.Integers(e, 64))
        sum += (int)v;
    *depth = sum;
    return S_OK;
}

// A layout that is not decoded here is refused (E_NOTIMPL) before any
// pixel is made; the caller may hand the file to another decoder.
static HRESULT ReadRaster(const CTiffFormat& tiff, CTiffRaster* raster)
{
    // Read sets a refusal text on the paths that return E_NOTIMPL, so Refusal is logged for that
    // result alone.
    HRESULT hr = raster->Read(tiff);
    if (hr == E_NOTIMPL)
        KemDiag(KEMDIAG_WARN, "tiff", "picture not decoded: %s", raster->Refusal());
    else if (hr != S_OK)
        KemDiag(KEMDIAG_WARN, "tiff", "tags describe no picture");
    return hr;
}

HRESULT CTiffFormat::GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                     const tagPLGIIP_GETIMAGE2PARAM* param)
{
    ImageRequest req = ReadImageRequest(param);
    // These failures leave *bitmap untouched; later ones in this method return with it NULL.
    if (!bitmap || (req.bitCount != 24 && req.bitCount != 32))
        return E_FAIL;
    *bitmap = NULL;
    CTiffRaster raster;
    HRESULT hr = ReadRaster(*this, &raster);
    if (hr != S_OK)
        return hr;
    int W = raster.Width(), H = raster.Height();
    void* bits;
    *bitmap = MakeDibSection(W, H, req.bitCount, &bits);
    if (!*bitmap)
        return E_FAIL;
    Begin(callback, W, H, (int)raster.Bands());
    // Rows are written as 24-bit even when 32 was asked for; FinishDecodedDib receives the request
    // afterwards. DIB rows are padded to 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    size_t stride = DibStride(W, 3);
    raster.Decode([&](int y, const BYTE* rgb) {
        // The DIB is stored bottom-up, so row 0 goes to the last line.
        BYTE* d = (BYTE*)bits + (size_t)(H - 1 - y) * stride;
        for (int x = 0; x < W; x++, d += 3, rgb += 3) {
            d[0] = rgb[2]; d[1] = rgb[1]; d[2] = rgb[0];
        }
    }, callback);
    // Reached also when OnProgress stopped Decode early. Decode returns nothing, so a picture cut
    // short is finished like a whole one.
    if (callback)
        callback->OnEnd();
    return FinishDecodedDib(bitmap, bits, W, H, req);
}

// Top-down rows of width x 3 bytes (blue, green, red), unpadded.
HRESULT CTiffFormat::GetPrimaryImage(void** bits, CKemDecodeCallBack* callback)
{
    CTiffRaster raster;
    if (!bits)
        return E_FAIL;
    HRESULT hr = ReadRaster(*this, &raster);
    if (hr != S_OK)
        return hr;
    int W = raster.Width(), H = raster.Height();
    size_t row = (size_t)W * 3;
    // The caller owns this block and frees it with VirtualFree. VirtualAlloc clears it, so rows
    // left out by a stopped decode are black.
    BYTE* out = (BYTE*)VirtualAlloc(NULL, row * H, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!out)
        return E_FAIL;
    *bits = out;
    Begin(callback, W, H, (int)raster.Bands());
    raster.Decode([&](int y, const BYTE* rgb) {
        BYTE* d = out + (size_t)y * row;
        for (int x = 0; x < W; x++, d += 3, rgb += 3) {
            d[0] = rgb[2]; d[1] = rgb[1]; d[2] = rgb[0];
        }
    }, callback);
    if (callback)
        callback->OnEnd();
    return S_OK;
}

// The rows the nearest-neighbour thumbnail needs, decoded and sampled.
HRESULT CTiffFormat::GetThumbnailImageFromPrimaryImage(void** hglobal, int width, int height)
{
    CTiffRaster raster;
    if (!hglobal || width < 1 || height < 1)
        return E_FAIL;
    HRESULT hr = ReadRaster(*this, &raster);
    if (hr != S_OK)
        return hr;
    int W = raster.Width(), H = raster.Height();
    double sw = (double)W / width, sh = (double)H / height;
    // The larger ratio keeps the shape inside the box: 4000 x 3000 into 160 x 160 gives 25 and
    // 18.75, so 25 is used and the result is 160 x 120.
    double s = sw > sh ? sw : sh;
    // A very flat picture would round down to no rows: 4000 x 10 into 100 x 100 has s = 40 and 10
    // / 40 is 0, hence the minimum of 1.
    int tw = std::max(1, (int)(W / s)), th = std::max(1, (int)(H / s));
    // A small picture is enlarged to fill the box, so the limit has to be checked on the output as
    // well.
    if ((UINT64)tw * th > kMaxPixels)
        return E_FAIL;
    BYTE* rows;
    HGLOBAL mem = MakePackedDib(tw, th, &rows);
    if (!mem)
        return E_FAIL;
    std::vector<int> source(th), column(tw);
    // Marks the source rows that are sampled, so Decode can skip a strip in which none is wanted.
    std::vector<bool> wanted(H, false);
    for (int y = 0; y < th; y++)
        wanted[source[y] = std::min(H - 1, (int)(y * s + 0.5))] = true;
    // The clamp matters when enlarging: 10 pixels to 100 gives s = 0.1, and x = 99 would round to
    // column 10, one past the end.
    for (int x = 0; x < tw; x++)
        column[x] = std::min(W - 1, (int)(x * s + 0.5));
    size_t stride = DibStride(tw, 3);
    raster.Decode([&](int sy, const BYTE* rgb) {
        // Searches all thumbnail rows and does not stop at the first match, since an enlarged
        // picture uses one source row several times.
        for (int y = 0; y < th; y++) {
            if (source[y] != sy)
                continue;
            BYTE* d = rows + (size_t)(th - 1 - y) * stride;
            for (int x = 0; x < tw; x++, d += 3) {
                const BYTE* p = rgb + (size_t)column[x] * 3;
                d[0] = p[2]; d[1] = p[1]; d[2] = p[0];
            }
        }
    }, NULL, &wanted);
    *hglobal = mem;
    return S_OK;
}

HRESULT CTiffFormat::GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height)
{
    return EmbeddedJpegThumbnail(this, hglobal, width, height);
}
