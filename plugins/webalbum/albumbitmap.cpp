/*
 * Creates and alters DIB sections by working on their pixel memory, apart from ScalePixel, which
 * goes through a device context. The functions that return a bitmap check the source first, build
 * a new section and leave the source as it was, so the caller owns both handles.
 * SmoothResizeBitmap gets its target from CreateDib32, while UprightBitmap makes its own in order
 * to keep the source's bit depth. No state is kept between calls.
 */
#include "albumbitmap.h"

#include <vector>
#include <kemuifrw/global.h>

HBITMAP UprightBitmap(HBITMAP picture, int orientation)
{
    // GetObject fills a whole DIBSECTION only for a DIB section; for a device-dependent bitmap it
    // returns a smaller size, so the size test keeps out bitmaps whose pixels cannot be addressed.
    DIBSECTION src;
    if (!picture || GetObjectA(picture, sizeof(src), &src) != sizeof(src) || !src.dsBm.bmBits ||
        (src.dsBm.bmBitsPixel != 24 && src.dsBm.bmBitsPixel != 32))
        return NULL;
    BOOL sideways = orientation >= 5 && orientation <= 8;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = sideways ? src.dsBm.bmHeight : src.dsBm.bmWidth;
    info.bmiHeader.biHeight = sideways ? src.dsBm.bmWidth : src.dsBm.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = src.dsBm.bmBitsPixel;
    void* bits = NULL;
    // The section is created while the height is still positive. The sign change below therefore
    // reaches only KemRotateBits, not the handle.
    HBITMAP result = CreateDIBSection(NULL, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!result)
        return NULL;
    // A top-down source keeps its row order in the result.
    if (src.dsBmih.biHeight < 0)
        info.bmiHeader.biHeight = -info.bmiHeader.biHeight;
    KemRotateBits((BYTE*)bits, &info.bmiHeader, (BYTE*)src.dsBm.bmBits, orientation);
    return result;
}

HBITMAP CreateDib32(int width, int height, void** bits)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    return CreateDIBSection(NULL, &info, DIB_RGB_COLORS, bits, NULL, 0);
}

HBITMAP SmoothResizeBitmap(HBITMAP source, int width, int height)
{
    DIBSECTION src;
    if (!source || GetObjectA(source, sizeof(src), &src) != sizeof(src) || !src.dsBm.bmBits ||
        src.dsBm.bmBitsPixel != 32 || width <= 0 || height <= 0)
        return NULL;
    void* bits = NULL;
    HBITMAP result = CreateDib32(width, height, &bits);
    if (!result)
        return NULL;
    int dstStride = width * 4, srcStride = src.dsBm.bmWidthBytes;
    if (dstStride > srcStride) {
        DeleteObject(result);
        return NULL;
    }
    int srcWidth = src.dsBm.bmWidth, srcHeight = src.dsBm.bmHeight;
    // Each target pixel covers sx by sy source pixels. Shrinking 5 columns to 2 gives sx = 2.5:
    // target 0 takes columns 0 to 2, target 1 takes columns 2 to 4 with weight 0.5 on column 2.
    double sx = (double)srcWidth / width, sy = (double)srcHeight / height;
    // The source columns of each destination column and the weight of the
    // first (every further one weighs 1), worked out once.
    std::vector<int> firstColumn(width), endColumn(width);
    std::vector<double> firstWeight(width);
    for (int x = 0; x < width; ++x) {
        int i0 = (int)(x * sx), i = i0;
        while (i < (x + 1) * sx && i < srcWidth)
            ++i;
        firstColumn[x] = i0;
        endColumn[x] = i;
        firstWeight[x] = 1 - (x * sx - i0);
    }
    const BYTE* in = (const BYTE*)src.dsBm.bmBits;
    BYTE* out = (BYTE*)bits;
    for (int y = 0; y < height; ++y) {
        int j0 = (int)(y * sy);
        int j1 = j0;
        while (j1 < (y + 1) * sy && j1 < srcHeight)
            ++j1;
        double firstRow = 1 - (y * sy - j0);
        BYTE* q = out + (size_t)y * dstStride;
        for (int x = 0; x < width; ++x, q += 4) {
            double sum[3] = {0, 0, 0}, weights = 0;
            int i0 = firstColumn[x], i1 = endColumn[x];
            for (int j = j0; j < j1; ++j) {
                double wy = j == j0 ? firstRow : 1;
                const BYTE* p = in + (size_t)j * srcStride + (size_t)i0 * 4;
                for (int i = i0; i < i1; ++i, p += 4) {
                    double w = wy * (i == i0 ? firstWeight[x] : 1);
                    sum[0] += p[0] * w;
                    sum[1] += p[1] * w;
                    sum[2] += p[2] * w;
                    weights += w;
                }
            }
            // Dividing by the weights actually added keeps the brightness right although the last
            // row and column count in full. In the 5 to 2 example the divisors along a row are 3
            // and 2.5.
            for (int c = 0; c < 3; ++c)
                q[c] = weights > 0 ? (BYTE)(sum[c] / weights) : 0;
            q[3] = 0;
        }
    }
    return result;
}

void ScalePixel(HDC dc, int x, int y, double factor)
{
    COLORREF color = GetPixel(dc, x, y);
    // The product is cut to a whole number before it is limited to a byte: 101 * 0.5 gives 50, 200
    // * 1.5 gives 255.
    auto scale = [&](int value) {
        int v = (int)(value * factor);
        return v < 0 ? 0 : v > 255 ? 255 : v;
    };
    SetPixel(dc, x, y, RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color))));
}

void ScaleDibPixel(const DIBSECTION& dib, int x, int y, double factor)
{
    int width = dib.dsBm.bmWidth, height = dib.dsBm.bmHeight;
    if (!dib.dsBm.bmBits || dib.dsBm.bmBitsPixel != 32 || x < 0 || y < 0 || x >= width || y >= height)
        return;
    // A positive height means the bottom row is stored first, so y = 0 of a 100-row section is
    // stored row 99.
    int row = dib.dsBmih.biHeight > 0 ? height - 1 - y : y;
    BYTE* p = (BYTE*)dib.dsBm.bmBits + (size_t)row * dib.dsBm.bmWidthBytes + (size_t)x * 4;
    for (int c = 0; c < 3; ++c) {
        int v = (int)(p[c] * factor);
        p[c] = (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
}
