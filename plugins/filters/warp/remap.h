// The radial distortion remap: every point of a picture moves along its
// ray from the centre by D(r) = k1 r^3 (one coefficient) or r^3 (k1 + k2
// r^2) (two), and the result is scaled so that it fills the frame.
// Coefficients are given for a radius of 1 at the corners.
#ifndef IFP_WARP_REMAP_H
#define IFP_WARP_REMAP_H

#include <windows.h>
#include <plgrec.h>

struct WARPPROGRESS {
    PLGPROGRESSPROC progress;
    LONG_PTR user;
    int total;
    int step;
};

// Fills the destination (a DIB section of the source's size and depth,
// 24 or 32 bits) from the source; the coefficients are normalised in
// place, so callers pass a copy. At most two coefficients are read.
// FALSE when the callback asked to stop, or (ERROR_INVALID_PARAMETER)
// for pictures that differ or are no such DIB sections, fewer than one
// coefficient, or coefficients whose fill scale is not a finite positive
// number. Pictures under 2 pixels wide or high are copied through.
BOOL WarpRemapDIB(WARPPROGRESS* state, HBITMAP hSource, HBITMAP hDest, float* coefficients, int count,
                  PLGPROGRESSPROC progress, LONG_PTR user);
// Least-squares fit of k1, k2 to three camera values at radii 0.6, 0.9,
// 1.0; values are changed in place. 0, or -1 when the order is not 2.
int WarpFitCoefficients(const float* radii, float* values, int count, float* out, int order);
double WarpRadialOffset(double r, const float* coefficients, int count);
double WarpEdgeRatio(double x, double y, const float* coefficients, int count);
double WarpFillScale(int width, int height, const float* coefficients, int count);
double WarpBilinearSample(const BITMAP* bm, double x, double y, int channel);
int WarpClampToByte(double value);
HBITMAP WarpCreateLikeDIB(HBITMAP hSource, int bits);

// The radii of the camera's three distortion values.
extern const float kWarpSampleRadii[3];

#endif
