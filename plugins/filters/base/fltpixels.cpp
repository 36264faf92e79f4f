// The filters' colour tables and the routines that run pictures through
// them, the picture check, the pixel copy and the mirrors.
#include "fltpixels.h"
#include <dibroutines.h>
#include <math.h>
#include <string.h>

void FltBrightnessTable(int brightness, int contrast, BYTE table[256])
{
    // The factors are single-precision constants; the sum is double and
    // is rounded to single precision before it is cut to a byte.
    const double b = brightness * (double)1.28f;
    const double k = contrast >= 0 ? 1.0 + contrast * (double)0.01f : 1.0 + contrast * (double)0.005f;
    for (int v = 0; v < 256; ++v) {
        double x = (v + b - 128.0) * k + 128.0;
        if (x > 255.0) {
            table[v] = 255;
            continue;
        }
        int t = (int)(float)x;
        table[v] = (BYTE)(t < 0 ? 0 : t);
    }
}

void FltGammaTable(double exponent, BYTE table[256])
{
    for (int v = 0; v < 256; ++v) {
        double x = 255.0 * pow(v * FLT_Q, exponent);
        table[v] = (BYTE)(x >= 255.0 ? 255 : x <= 0.0 ? 0 : (int)x);
    }
}

void FltToneCurve(BYTE table[256])
{
    double s[256];
    for (int k = 0; k < 128; ++k) {
        s[k] = 128.0 * pow(k / 128.0, 1.3);
        s[255 - k] = 255.0 - s[k];
    }
    for (int i = 0; i < 256; ++i)
        table[i] = (BYTE)(int)(255.0 - 255.0 * pow((255.0 - s[i]) * FLT_Q, 1.1));
}

void FltSepiaRedTable(BYTE table[256])
{
    for (int v = 0; v < 256; ++v)
        table[v] = (BYTE)(int)(255.0 * pow(v * FLT_Q, 0.8333333333333334));
}

void FltSepiaBlueTable(BYTE table[256])
{
    for (int v = 0; v < 256; ++v)
        table[v] = (BYTE)(int)(255.0 * pow(v * FLT_Q, 1.25));
}

double FltNormalizeCoef(int value)
{
    if (value >= 100)
        return 1.0 + (value - 100) * 0.04;
    return 0.25 + value * 0.0075;
}

void FltColorBalanceTable(double c, BYTE table[256])
{
    for (int x = 0; x < 256; ++x) {
        double out = c >= 1.0 ? (1.0 - pow((255 - x) * FLT_Q, c) + 0.00390625) * 255.0
                              : (pow(x * FLT_Q, 1.0 / c) + 0.00390625) * 255.0;
        table[x] = (BYTE)(out >= 255.0 ? 255 : (int)out);
    }
}

int FltLumaIndex(BYTE blue, BYTE green, BYTE red)
{
    double y = 0.114 * blue + 0.299 * red + 0.587 * green;
    return (int)y % 256;
}

void FltMapPixels(const BITMAP* bm, BYTE* pixels, const BYTE blue[256], const BYTE green[256],
                  const BYTE red[256])
{
    if (!FltUsableRows(bm, pixels))
        return;
    const int step = bm->bmBitsPixel / 8;
    const LONG stride = DibRowBytes(*bm);
    for (int y = 0; y < bm->bmHeight; ++y) {
        BYTE* p = pixels + (size_t)y * stride;
        for (int x = 0; x < bm->bmWidth; ++x, p += step) {
            p[0] = blue[p[0]];
            p[1] = green[p[1]];
            p[2] = red[p[2]];
        }
    }
}

void FltAdjustBrightnessContrast(const BITMAP* bm, BYTE* pixels, int brightness, int contrast)
{
    BYTE t[256];
    FltBrightnessTable(brightness, contrast, t);
    FltMapPixels(bm, pixels, t, t, t);
}

void FltApplyGamma(const BITMAP* bm, BYTE* pixels, float exponent)
{
    BYTE t[256];
    FltGammaTable(exponent, t);
    FltMapPixels(bm, pixels, t, t, t);
}

namespace {

// The three output bytes (blue, green, red) of every luma index.
struct ToneMap {
    BYTE out[256][3];
};

void ApplyToneMap(const BITMAP* bm, BYTE* pixels, const ToneMap& map)
{
    if (!FltUsableRows(bm, pixels))
        return;
    const int step = bm->bmBitsPixel / 8;
    const LONG stride = DibRowBytes(*bm);
    const int rows = bm->bmHeight < 0 ? -bm->bmHeight : bm->bmHeight;
    // The luma in whole numbers: 0.114 b + 0.299 r + 0.587 g is truncated
    // to an index, which only the double sum decides exactly; a small
    // table of the double products keeps it one lookup per byte.
    static const struct Products {
        double b[256], g[256], r[256];
        Products()
        {
            for (int v = 0; v < 256; ++v) {
                b[v] = 0.114 * v;
                g[v] = 0.587 * v;
                r[v] = 0.299 * v;
            }
        }
    } k;
    for (int y = 0; y < rows; ++y) {
        BYTE* p = pixels + (size_t)y * stride;
        for (int x = 0; x < bm->bmWidth; ++x, p += step) {
            // The same sum, in the same order, as FltLumaIndex.
            int i = (int)(k.b[p[0]] + k.r[p[2]] + k.g[p[1]]) & 0xFF;
            const BYTE* o = map.out[i];
            p[0] = o[0];
            p[1] = o[1];
            p[2] = o[2];
        }
    }
}

}  // namespace

void FltApplySepia(const BITMAP* bm, BYTE* pixels)
{
    BYTE c[256], r[256], b[256];
    FltToneCurve(c);
    FltSepiaRedTable(r);
    FltSepiaBlueTable(b);
    ToneMap map;
    for (int i = 0; i < 256; ++i) {
        BYTE g = c[i];
        map.out[i][0] = b[g];
        map.out[i][1] = g;
        map.out[i][2] = r[g];
    }
    ApplyToneMap(bm, pixels, map);
}

void FltApplyGrayScale(const BITMAP* bm, BYTE* pixels)
{
    BYTE c[256];
    FltToneCurve(c);
    ToneMap map;
    for (int i = 0; i < 256; ++i)
        map.out[i][0] = map.out[i][1] = map.out[i][2] = c[i];
    ApplyToneMap(bm, pixels, map);
}

namespace {

// Whether the first row in memory is the picture's bottom row, read without
// writing a byte. GetObject may report a top-down DIB section's height as
// positive, so GDI is asked where a memory row shows: rows r and h-1-r that
// differ at a pixel tell the two orders apart by what GDI shows at the
// bottom. A picture whose rows read the same either way is taken as it is.
bool BottomUp(HBITMAP hImage, const DIBSECTION& ds)
{
    if (ds.dsBmih.biHeight < 0)
        return false;
    const int h = ds.dsBm.bmHeight, step = ds.dsBm.bmBitsPixel / 8;
    const LONG stride = DibRowBytes(ds.dsBm);
    const BYTE* bits = (const BYTE*)ds.dsBm.bmBits;
    for (int r = 0; r < h / 2; ++r) {
        const BYTE* a = bits + (size_t)r * stride;
        const BYTE* b = bits + (size_t)(h - 1 - r) * stride;
        if (!memcmp(a, b, (size_t)ds.dsBm.bmWidth * step))
            continue;
        // (GDI shows the colour only: a fourth byte tells nothing)
        int x = 0;
        while (x < ds.dsBm.bmWidth && !memcmp(a + x * step, b + x * step, 3))
            ++x;
        if (x == ds.dsBm.bmWidth)
            continue;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc ? SelectObject(dc, hImage) : nullptr;
        // Selected elsewhere: bottom-up is what hosts hand over.
        bool bottom = true;
        if (old) {
            GdiFlush();
            bottom = GetPixel(dc, x, h - 1 - r) == RGB(a[x * step + 2], a[x * step + 1], a[x * step]);
            SelectObject(dc, old);
        }
        if (dc)
            DeleteDC(dc);
        return bottom;
    }
    return true;
}

}  // namespace

bool FltUsableRows(const BITMAP* bm, const void* pixels)
{
    return bm && pixels && bm->bmWidth > 0 && bm->bmHeight > 0 && (bm->bmBitsPixel == 24 || bm->bmBitsPixel == 32) &&
           (LONGLONG)bm->bmWidthBytes >= (LONGLONG)bm->bmWidth * (bm->bmBitsPixel / 8);
}

BOOL FltGetPicture(HBITMAP hImage, DIBSECTION* ds)
{
    if (!hImage || !DibGetSection(hImage, ds) || !FltUsableRows(&ds->dsBm, ds->dsBm.bmBits) ||
        !BottomUp(hImage, *ds)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return TRUE;
}

BOOL FltCopyPixels(HBITMAP hDest, HBITMAP hSource)
{
    DIBSECTION d, s;
    if (!hDest || !hSource || !DibGetSection(hDest, &d) || !DibGetSection(hSource, &s))
        return FALSE;
    if (d.dsBm.bmHeight != s.dsBm.bmHeight || DibRowBytes(d.dsBm) != DibRowBytes(s.dsBm) || !d.dsBm.bmBits ||
        !s.dsBm.bmBits)
        return FALSE;
    if (d.dsBm.bmBits != s.dsBm.bmBits)
        memcpy(d.dsBm.bmBits, s.dsBm.bmBits, (size_t)DibRowBytes(s.dsBm) * s.dsBm.bmHeight);
    return TRUE;
}

CDC* FltCreateMemoryDC(HBITMAP hImage)
{
    return DibOpenMemoryDC(hImage);
}

HBITMAP FltCreatePictureLike(HBITMAP hImage, int width, int height, DIBSECTION* ds)
{
    HBITMAP out = DibCreateSized(hImage, width, height);
    if (!out || !DibGetSection(out, ds)) {
        if (out)
            DeleteObject(out);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return out;
}

namespace {

HBITMAP Mirror(HBITMAP hImage, bool leftRight)
{
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    const int w = ds.dsBm.bmWidth, h = ds.dsBm.bmHeight, step = ds.dsBm.bmBitsPixel / 8;
    DIBSECTION od;
    HBITMAP out = FltCreatePictureLike(hImage, w, h, &od);
    if (!out)
        return nullptr;
    const LONG stride = DibRowBytes(ds.dsBm);
    const BYTE* src = (const BYTE*)ds.dsBm.bmBits;
    BYTE* dst = (BYTE*)od.dsBm.bmBits;
    for (int y = 0; y < h; ++y) {
        const BYTE* s = src + (size_t)(leftRight ? y : h - 1 - y) * stride;
        BYTE* d = dst + (size_t)y * stride;
        if (!leftRight) {
            memcpy(d, s, stride);
            continue;
        }
        for (int x = 0; x < w; ++x)
            memcpy(d + (size_t)x * step, s + (size_t)(w - 1 - x) * step, step);
    }
    return out;
}

}  // namespace

HBITMAP FltMirrorLeftRight(HBITMAP hImage)
{
    return Mirror(hImage, true);
}

HBITMAP FltMirrorTopBottom(HBITMAP hImage)
{
    return Mirror(hImage, false);
}

bool FltSameShape(const DIBSECTION& a, const DIBSECTION& b)
{
    return a.dsBm.bmWidth == b.dsBm.bmWidth && a.dsBm.bmHeight == b.dsBm.bmHeight &&
           a.dsBm.bmBitsPixel == b.dsBm.bmBitsPixel && a.dsBm.bmWidthBytes == b.dsBm.bmWidthBytes;
}
