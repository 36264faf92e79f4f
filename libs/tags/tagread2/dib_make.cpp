// Making the pictures that the decoders hand out, and finishing a decoded
// picture by bit count and rotation.
#include "tagread2_internal.h"

#include "getimage2param.h"

// Turns a caller's parameters into an ImageRequest, allocates DIB sections and packed DIBs, and
// brings a decoded 24-bit picture to the requested depth and rotation. The request is read before
// decoding, since its bit count decides how large a section is needed. FinishDecodedDib comes last
// and may replace the bitmap, so the old pixel pointer must not be used after it.
ImageRequest ReadImageRequest(const tagPLGIIP_GETIMAGE2PARAM* param)
{
    ImageRequest r = { 24, 0, false };
    if (!param)
        return r;
    r.bitCount = (int)(param->dwBitCount & 0xFFFF);
    r.rotation = param->dwRotation <= 3 ? (int)param->dwRotation : 0;
    r.clearAlpha = (param->dwFlags & 1) != 0;
    if ((param->dwFlags & PLGIIP_GETIMAGE2_REDUCE) &&
        (param->dwReserved == 2 || param->dwReserved == 4 || param->dwReserved == 8))
        r.reduction = (int)param->dwReserved;
    return r;
}

HBITMAP MakeDibSection(int width, int height, int bitCount, void** bits)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = (WORD)bitCount;
    bi.bmiHeader.biCompression = BI_RGB;
    *bits = NULL;
    // The positive biHeight makes the rows bottom-up. The pixels belong to the bitmap and go when
    // it is deleted.
    HBITMAP bmp = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, bits, NULL, 0);
    if (bmp && !*bits) {
        DeleteObject(bmp);
        bmp = NULL;
    }
    return bmp;
}

BYTE* MakePackedDibIn(void* zeroed, int width, int height)
{
    // The block must come zeroed: biCompression, biSizeImage and the colour counts are not set
    // here and have to be 0.
    BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)zeroed;
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = width;
    bih->biHeight = height;
    bih->biPlanes = 1;
    bih->biBitCount = 24;
    return (BYTE*)(bih + 1);
}

HGLOBAL MakePackedDib(int width, int height, BYTE** rows)
{
    // GMEM_FIXED makes the handle itself the address, so it can be used as a pointer.
    HGLOBAL mem = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, PackedDibBytes(width, height));
    if (!mem)
        return NULL;
    *rows = MakePackedDibIn(mem, width, height);
    return mem;
}

HRESULT FinishDecodedDib(HBITMAP* bitmap, void* bits, int width, int height,
                         const ImageRequest& request)
{
    bool wide = request.bitCount == 32;
    void* final = bits;
    int fw = width, fh = height;
    if (request.rotation == 1 || request.rotation == 3) {
        void* turned;
        HBITMAP second = MakeDibSection(height, width, request.bitCount, &turned);
        if (!second) {
            DeleteObject(*bitmap);
            *bitmap = NULL;
            return E_FAIL;
        }
        RotateDIBBits90(turned, wide ? 4 : 3, height, width, bits, 3, request.rotation);
        DeleteObject(*bitmap);
        *bitmap = second;
        final = turned;
        fw = height;
        fh = width;
    } else {
        if (request.rotation == 2)
            RotateDIBBits180(bits, 3, width, height);
        // Widening works in place, so the section must already hold width * height * 4 bytes. The
        // half turn goes first because it expects 3-byte pixels.
        if (wide)
            ExpandDIBBits24To32(bits, width, height);
    }
    if (wide && request.clearAlpha)
        ClearDIBAlpha(final, fw, fh);
    return S_OK;
}
