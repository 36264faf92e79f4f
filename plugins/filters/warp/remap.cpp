// The radial distortion remap and the fit of the camera's values.
#include "remap.h"
#include <fltpixels.h>
#include <math.h>
#include <string.h>

// Removes radial distortion by walking the destination's pixels, finding for each the source
// position on the same ray from the centre, and blending the four pixels around it. WarpRemapDIB
// first converts the coefficients from a corner radius of 1 to pixels, then takes from
// WarpFillScale a zoom that keeps the frame filled. WarpFitCoefficients is the step before that
// for camera data, turning measured values into the two coefficients.
const float kWarpSampleRadii[3] = {0.6f, 0.9f, 1.0f};

namespace {

// Rows of a DIB start on 4-byte boundaries, so a width of 10 bytes gives a stride of 12.
inline LONG Stride(const BITMAP& bm)
{
    return (bm.bmWidthBytes + 3) & ~3;
}

}  // namespace

double WarpRadialOffset(double r, const float* k, int count)
{
    const double r3 = r * r * r;
    if (count <= 1)
        return r3 * k[0];
    return r3 * (k[0] + k[1] * r * r);
}

// The scale that sends a frame point at distance r to source distance r - 1, one pixel inside.
// With r 100 and an offset of -10 it is 99 / 90 = 1.1.
double WarpEdgeRatio(double x, double y, const float* k, int count)
{
    const double r = hypot(x, y);
    return (r - 1) / (r + WarpRadialOffset(r, k, count));
}

// The smallest ratio along the border wins, so no tested border point reaches outside the source.
// Symmetry makes one quadrant enough, walked from its corner along both edges. A NaN ratio is
// taken over and stays, since later comparisons with it are false; WarpRemapDIB then rejects it.
double WarpFillScale(int width, int height, const float* k, int count)
{
    const double x0 = width * 0.5, y0 = height * 0.5;
    double s = WarpEdgeRatio(x0, y0, k, count);
    for (double x = x0; x >= 0; x -= 1) {
        const double e = WarpEdgeRatio(x, y0, k, count);
        if (e < s || e != e)
            s = e;
    }
    for (double y = y0; y >= 0; y -= 1) {
        const double e = WarpEdgeRatio(x0, y, k, count);
        if (e < s || e != e)
            s = e;
    }
    return s;
}

int WarpClampToByte(double v)
{
    if (v > 255)
        return 255;
    if (v < 0)
        return 0;
    return (int)v;
}

double WarpBilinearSample(const BITMAP* bm, double sx, double sy, int channel)
{
    // A position that is no number at all takes the first pixel.
    if (!isfinite(sx))
        sx = 0;
    if (!isfinite(sy))
        sy = 0;
    // Stopping at the last but one column and row keeps the right and lower neighbours inside the
    // picture, which therefore must be at least 2 by 2.
    int ix = (int)sx, iy = (int)sy;
    if (ix < 0)
        sx = ix = 0;
    else if (ix > bm->bmWidth - 2)
        sx = ix = bm->bmWidth - 2;
    if (iy < 0)
        sy = iy = 0;
    else if (iy > bm->bmHeight - 2)
        sy = iy = bm->bmHeight - 2;
    const double fx = sx - ix, fy = sy - iy;
    const int px = bm->bmBitsPixel / 8;
    const LONG stride = Stride(*bm);
    const BYTE* p = (const BYTE*)bm->bmBits + (size_t)iy * stride + (size_t)ix * px + channel;
    const double a = p[0], b = p[px], c = p[stride], d = p[stride + px];
    const double top = b * fx + a * (1 - fx);
    const double bottom = d * fx + c * (1 - fx);
    return bottom * fy + top * (1 - fy);
}

// Copies the format but not the pixels; bits 0 keeps the source's depth. The caller owns the new
// bitmap.
HBITMAP WarpCreateLikeDIB(HBITMAP hSource, int bits)
{
    DIBSECTION ds;
    if (!hSource || GetObject(hSource, sizeof ds, &ds) != sizeof ds) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BITMAPINFO bi = {};
    bi.bmiHeader = ds.dsBmih;
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biCompression = BI_RGB;
    bi.bmiHeader.biClrUsed = 0;
    bi.bmiHeader.biSizeImage = 0;
    if (bits)
        bi.bmiHeader.biBitCount = (WORD)bits;
    void* p = nullptr;
    HBITMAP out = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (!out)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return out;
}

BOOL WarpRemapDIB(WARPPROGRESS* st, HBITMAP hSource, HBITMAP hDest, float* k, int count, PLGPROGRESSPROC progress,
                  LONG_PTR user)
{
    DIBSECTION src, dst;
    if (!st || !k || count < 1 || !FltGetPicture(hSource, &src) || !FltGetPicture(hDest, &dst) ||
        src.dsBm.bmWidth != dst.dsBm.bmWidth || src.dsBm.bmHeight != dst.dsBm.bmHeight ||
        src.dsBm.bmBitsPixel != dst.dsBm.bmBitsPixel) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (count > 2)
        count = 2;
    const LONG w = src.dsBm.bmWidth, h = src.dsBm.bmHeight;
    const LONG stride = Stride(src.dsBm);
    const int px = src.dsBm.bmBitsPixel / 8;
    memset(st, 0, sizeof *st);
    st->progress = progress;
    st->user = user;
    if (progress) {
        st->total = h <= 100 ? h + 1 : 101;
        if (progress(0, st->total, user))
            return FALSE;
    }
    if (w < 2 || h < 2) {
        // Nothing to sample between: the picture as it is.
        memcpy(dst.dsBm.bmBits, src.dsBm.bmBits, (size_t)stride * h);
        return TRUE;
    }
    const LONG cx = w / 2, cy = h / 2;
    const double r2 = (double)cx * cx + (double)cy * cy;
    float n[2];
    double scale = 1;
    // For 160 x 120 the corner radius is 100, so r2 is 10000 and k1 -0.1 becomes -0.00001; k2 is
    // divided by r2 twice. The pixel-based values go back into k, so passing the same array again
    // would normalise it twice.
    for (int i = 0; i < count; ++i) {
        scale *= r2;
        n[i] = (float)(k[i] / scale);
        k[i] = n[i];
    }
    const double s = WarpFillScale(w, h, n, count);
    // Written as a negated comparison so that NaN is rejected as well.
    if (!(s > 0) || !isfinite(s)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const LONG every = h / 100;
    BYTE* out = (BYTE*)dst.dsBm.bmBits;
    for (LONG y = 0; y < h; ++y) {
        BYTE* row = out + (size_t)y * stride;
        // Pixel centres lie half a pixel off the integer centre, so dx and dy are not zero and the
        // division by r below is defined.
        const float dy = (float)(y - cy + 0.5);
        for (LONG x = 0; x < w; ++x) {
            const float dx = (float)(x - cx + 0.5);
            const float r = (float)hypot(dx, dy);
            const double m = s * (WarpRadialOffset(r, n, count) + r);
            const double sx = dx / r * m + cx - 0.5;
            const double sy = dy / r * m + cy - 0.5;
            BYTE* p = row + (size_t)x * px;
            for (int c = 0; c < 3; ++c)
                p[c] = (BYTE)WarpClampToByte(WarpBilinearSample(&src.dsBm, sx, sy, c));
        }
        // For fewer than 100 rows every is 0, and the first test keeps the modulo from dividing by
        // zero.
        if (progress && (h <= 100 || y % every == 0)) {
            ++st->step;
            if (progress(st->step, st->total, user))
                return FALSE;
        }
    }
    return TRUE;
}

// Each value is a percentage of its radius: -8 at 0.6 becomes an offset of -0.048. The sums form
// the normal equations for the terms r^3 and r^5, solved by Cramer's rule. When det is zero out
// stays untouched, though values has already been overwritten.
int WarpFitCoefficients(const float* radii, float* values, int count, float* out, int order)
{
    if (order != 2 || !radii || !values || !out || count < 1)
        return -1;
    double s11 = 0, s12 = 0, s22 = 0, s1y = 0, s2y = 0;
    for (int i = 0; i < count; ++i) {
        const float rho = radii[i];
        values[i] = (float)(rho * values[i] * 0.01);
        const float t = rho * rho * rho;
        const double r2 = (double)rho * rho;
        s11 += (double)t * t;
        s12 += r2 * t * t;
        s22 += (r2 * t) * (r2 * t);
        s1y += (double)t * values[i];
        s2y += r2 * t * values[i];
    }
    const double det = s22 * s11 - s12 * s12;
    if (det == 0 || !isfinite(det))
        return -1;
    out[0] = (float)((s1y * s22 - s2y * s12) / det);
    out[1] = (float)((s2y * s11 - s1y * s12) / det);
    return 0;
}
