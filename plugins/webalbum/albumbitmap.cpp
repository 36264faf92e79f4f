#include "albumbitmap.h"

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
    double sx = (double)srcWidth / width, sy = (double)srcHeight / height;
    const BYTE* in = (const BYTE*)src.dsBm.bmBits;
    BYTE* out = (BYTE*)bits;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            double sum[3] = {0, 0, 0}, weights = 0;
            int j0 = (int)(y * sy), i0 = (int)(x * sx);
            for (int j = j0; j < (y + 1) * sy && j < srcHeight; ++j) {
                double wy = j == j0 ? 1 - (y * sy - j) : 1;
                for (int i = i0; i < (x + 1) * sx && i < srcWidth; ++i) {
                    double w = wy * (i == i0 ? 1 - (x * sx - i) : 1);
                    const BYTE* p = in + (size_t)j * srcStride + (size_t)i * 4;
                    sum[0] += p[0] * w;
                    sum[1] += p[1] * w;
                    sum[2] += p[2] * w;
                    weights += w;
                }
            }
            BYTE* q = out + (size_t)y * dstStride + (size_t)x * 4;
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
    auto scale = [&](int value) {
        int v = (int)(value * factor);
        return v < 0 ? 0 : v > 255 ? 255 : v;
    };
    SetPixel(dc, x, y, RGB(scale(GetRValue(color)), scale(GetGValue(color)), scale(GetBValue(color))));
}
