// The samplers of the stitch pictures: nearest, bilinear and bicubic.
#include "sthimage.h"
#include <math.h>
#include <string.h>

namespace sth {

const BYTE kEmptyPixel[4] = {0, 0, 0, STH_ALPHA_EMPTY};
const BYTE kZeroPixel[4] = {0, 0, 0, 0};

// A null def leaves the target bytes as they were; otherwise def must hold bytesPerPixel bytes.
static inline void Default(BYTE* target, int bytesPerPixel, const BYTE* def)
{
    if (def)
        memcpy(target, def, bytesPerPixel);
}

void SampleNearest(BYTE* target, const BYTE* rows, double x, double y, int width, int height, int stride,
                   int bytesPerPixel, const BYTE* def)
{
    // Adding a half makes the truncation below round to the nearest pixel: x = 2.4 gives column 2,
    // x = 2.5 gives 3.
    double fx = x + 0.5, fy = y + 0.5;
    // Compared as doubles first, so that no out-of-range value is converted.
    if (!(fx > -1.0 && fy > -1.0 && fx < width && fy < height)) {
        Default(target, bytesPerPixel, def);
        return;
    }
    int i = (int)fx, j = (int)fy;
    memcpy(target, rows + (size_t)j * stride + (size_t)i * bytesPerPixel, bytesPerPixel);
}

void SampleBilinear(BYTE* target, const BYTE* rows, double x, double y, int width, int height, int stride,
                    int bytesPerPixel, const BYTE* def)
{
    // The negated test also sends NaN to the default. The last column and row themselves are still
    // accepted, which is why the neighbours are clamped below.
    if (!(x >= 0 && y >= 0 && x <= width - 1 && y <= height - 1)) {
        Default(target, bytesPerPixel, def);
        return;
    }
    int i = (int)x, j = (int)y;
    double fx = x - i, fy = y - j;
    // A neighbour of weight 0 may lie outside: read the pixel itself then.
    int i1 = i + 1 < width ? i + 1 : i, j1 = j + 1 < height ? j + 1 : j;
    const BYTE* p00 = rows + (size_t)j * stride + (size_t)i * bytesPerPixel;
    const BYTE* p10 = rows + (size_t)j * stride + (size_t)i1 * bytesPerPixel;
    const BYTE* p01 = rows + (size_t)j1 * stride + (size_t)i * bytesPerPixel;
    const BYTE* p11 = rows + (size_t)j1 * stride + (size_t)i1 * bytesPerPixel;
    // The weights sum to 1, so no clamp to a byte is needed: fx = 0.25, fy = 0.5 gives 0.375,
    // 0.125, 0.375 and 0.125. The result is truncated, not rounded.
    double w00 = (1 - fx) * (1 - fy), w10 = fx * (1 - fy), w01 = (1 - fx) * fy, w11 = fx * fy;
    for (int c = 0; c < bytesPerPixel; c++)
        target[c] = (BYTE)(int)(p00[c] * w00 + p10[c] * w10 + p01[c] * w01 + p11[c] * w11);
}

// The kernel is 1 at 0 and 0 at every other whole number, so a whole coordinate returns its pixel
// unchanged. Halfway between pixels the four weights are -0.125, 0.625, 0.625, -0.125.
double CubicKernel(double t)
{
    t = fabs(t);
    if (t < 1)
        return t * t * t - 2 * t * t + 1;
    if (t < 2)
        return -t * t * t + 5 * t * t - 8 * t + 4;
    return 0;
}

void SampleBicubic(BYTE* target, const BYTE* rows, double x, double y, int width, int height, int stride,
                   int bytesPerPixel, const BYTE* def)
{
    // Columns i - 1 to i + 2 are read, so a width of 7 allows x from 1 to just below 5.
    if (!(x >= 1 && y >= 1 && x < width - 2 && y < height - 2)) {
        Default(target, bytesPerPixel, def);
        return;
    }
    int i = (int)x, j = (int)y;
    double fx = x - i, fy = y - j;
    double kx[4], ky[4];
    for (int a = 0; a < 4; a++) {
        kx[a] = CubicKernel(a - 1 - fx);
        ky[a] = CubicKernel(a - 1 - fy);
    }
    const BYTE* base = rows + (size_t)(j - 1) * stride + (size_t)(i - 1) * bytesPerPixel;
    for (int c = 0; c < bytesPerPixel; c++) {
        double sum = 0;
        for (int b = 0; b < 4; b++) {
            const BYTE* row = base + (size_t)b * stride + c;
            for (int a = 0; a < 4; a++)
                sum += row[a * bytesPerPixel] * kx[a] * ky[b];
        }
        // Negative weights can push the sum below 0 or above 255 near hard edges, so it is clamped
        // before the cast.
        target[c] = sum <= 0 ? 0 : sum >= 255 ? 255 : (BYTE)(int)sum;
    }
}

}  // namespace sth
