// Exposure compensation: the overlap's means and variances per channel,
// and look-up tables that make two overlaps match.
#include "sthimage.h"
#include <math.h>
#include <string.h>

namespace {

// Calls f(pixel of a, pixel of b) for each world point of the overlap at
// which both pictures have data, row by row; `rowDone` after each row.
template <class F, class R>
bool ForOverlap(const CSthImgComponent* a, const CSthImgComponent* b, F f, R rowDone)
{
    CSthImage* A = a ? a->GetImage() : nullptr;
    CSthImage* B = b ? b->GetImage() : nullptr;
    if (!A || !B || !A->IsValid() || !B->IsValid() || A->GetBytesPerPixel() != 4 || B->GetBytesPerPixel() != 4)
        return false;
    CSthRect I = a->GetWorldRect().Intersect(b->GetWorldRect());
    if (I.IsRectEmpty())
        return false;
    CSthPoint pa = a->GetPosition(), pb = b->GetPosition();
    for (int y = I.top; y < I.bottom; y++) {
        const BYTE* ra = A->GetBits() + (size_t)(A->GetHeight() - 1 - (y - pa.y)) * A->GetStride();
        const BYTE* rb = B->GetBits() + (size_t)(B->GetHeight() - 1 - (y - pb.y)) * B->GetStride();
        for (int x = I.left; x < I.right; x++) {
            const BYTE* p = ra + (size_t)(x - pa.x) * 4;
            const BYTE* q = rb + (size_t)(x - pb.x) * 4;
            if (p[3] != STH_ALPHA_EMPTY && q[3] != STH_ALPHA_EMPTY)
                f(p, q);
        }
        rowDone();
    }
    return true;
}

// The nearest level (truncation would darken every changed picture by half
// a level on average, a step at each seam against the unchanged one).
BYTE Clamp(double v)
{
    if (!(v > 0))
        return 0;   // also a value that is not a number
    if (v >= 254.5)
        return 255;
    return (BYTE)(int)(v + 0.5);
}

// The gain that brings a standard deviation onto another; 1 when either is
// flat (no finite gain).
double Gain(double from, double to)
{
    return from > 0 && to > 0 ? sqrt(to / from) : 1;
}

}  // namespace

int CSthExposureCompensation::GetIntersectPixelCount(const CSthImgComponent* a, const CSthImgComponent* b)
{
    int n = 0;
    ForOverlap(a, b, [&](const BYTE*, const BYTE*) { n++; }, [] {});
    return n;
}

int CSthExposureCompensation::GetIntersectAreaDisDensity(const CSthImgComponent* a, const CSthImgComponent* b,
                                                         double* varianceA, double* meanA, double* varianceB,
                                                         double* meanB)
{
    // Row sums in integers, totals in doubles.
    long long rs[2][3] = {}, rq[2][3] = {};
    double sum[2][3] = {}, sq[2][3] = {};
    long long n = 0;
    bool overlap = ForOverlap(
        a, b,
        [&](const BYTE* p, const BYTE* q) {
            for (int c = 0; c < 3; c++) {
                rs[0][c] += p[c], rq[0][c] += p[c] * p[c];
                rs[1][c] += q[c], rq[1][c] += q[c] * q[c];
            }
            n++;
        },
        [&] {
            for (int k = 0; k < 2; k++)
                for (int c = 0; c < 3; c++) {
                    sum[k][c] += (double)rs[k][c], sq[k][c] += (double)rq[k][c];
                    rs[k][c] = rq[k][c] = 0;
                }
        });
    if (!overlap || n == 0)
        return 0;
    double* means[2] = {meanA, meanB};
    double* variances[2] = {varianceA, varianceB};
    for (int k = 0; k < 2; k++)
        for (int c = 0; c < 3; c++) {
            double m = sum[k][c] / n;
            if (means[k])
                means[k][c] = m;
            if (variances[k])
                variances[k][c] = sq[k][c] / n - m * m;
        }
    return 1;
}

void CSthExposureCompensation::BuildTables(const double* mA, const double* vA, const double* mB, const double* vB,
                                           bool both, BYTE tablesA[3][256], BYTE tablesB[3][256])
{
    for (int c = 0; c < 3; c++) {
        if (!both) {
            // b's mean and contrast onto a's: a pure shift left a picture
            // shot brighter with its contrast, a step at the seam wherever
            // the overlap's levels differ from its mean.
            double g = Gain(vB[c], vA[c]);
            for (int j = 0; j < 256; j++) {
                tablesA[c][j] = (BYTE)j;
                tablesB[c][j] = Clamp(mA[c] + g * (j - mB[c]));
            }
            continue;
        }
        // A flat channel (variance 0, or below it by rounding) in either
        // picture has no finite gain: it keeps gain 1 and both means still
        // meet at their midpoint.
        double gA = sqrt(Gain(vA[c], vB[c])), gB = sqrt(Gain(vB[c], vA[c]));
        double mid = (mA[c] + mB[c]) / 2;
        double oA = mid - gA * mA[c], oB = mid - gB * mB[c];
        for (int j = 0; j < 256; j++) {
            tablesA[c][j] = Clamp(gA * j + oA);
            tablesB[c][j] = Clamp(gB * j + oB);
        }
    }
}

int CSthExposureCompensation::Run(const CSthImgComponent* a, const CSthImgComponent* b, bool both)
{
    double vA[3], mA[3], vB[3], mB[3];
    if (!GetIntersectAreaDisDensity(a, b, vA, mA, vB, mB))
        return 0;
    BYTE tablesA[3][256], tablesB[3][256];
    BuildTables(mA, vA, mB, vB, both, tablesA, tablesB);
    if (both)
        a->GetImage()->ApplyTables(tablesA[0], tablesA[1], tablesA[2]);
    b->GetImage()->ApplyTables(tablesB[0], tablesB[1], tablesB[2]);
    return 1;
}
