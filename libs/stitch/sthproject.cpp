// Projections of a stitch picture (cylinder, sphere, perspective) and the
// angles of view they need.
#include "sthimage.h"
#include <classlib/app.h>
#include <math.h>
#include <string.h>
#include <algorithm>

using namespace sth;

namespace {

// Half angles of view outside this range come from damaged camera data:
// they would bend a picture into a sliver or a needle.
const double kMinAngle = 1e-4;
// The limit stays below a quarter turn, where the tangent used for the focal length would run off
// to infinity.
const double kMaxAngle = 1.4;   // about 80 degrees

// An unknown angle of 0 fails the lower limit, and a NaN fails both comparisons, so neither needs
// its own test.
bool UsableAngle(double a)
{
    return a >= kMinAngle && a <= kMaxAngle;
}

// The largest side a projection may produce.
const double kMaxSide = 32768;


// Camera type codes and their half sensor size and focal length in
// millimetres, for pictures whose data names no focal length.
struct CameraEntry {
    // Up to two codes share one entry; an unused slot is null and the lookup must skip it.
    const char* codes[2];
    double halfSensor;
    double focal;
};
const CameraEntry kCameras[] = {
    {{"KD20", "KD22"}, 2.65, 5.4},
    {{"KD30", nullptr}, 3.6, 7.2},
};

}  // namespace

// This is the distance at which half the width spans the half angle: a width of 640 with a tangent
// of 0.5 gives 640. A usable angle has a positive tangent, so callers can take 0 as failure.
double CSthImageStd::ProjectionFocal()
{
    double a = m_dAngle;
    if (!m_pInfo || GetBytesPerPixel() != 4 || !UsableAngle(a) || GetWidth() <= 0 || GetHeight() <= 0)
        return 0;
    return GetWidth() / (2 * tan(a));
}

// Works backwards: each target column stands for an angle x / F, and the lambda finds the flat
// source point seen at that angle. The height is kept while the width shrinks to the arc length.
BOOL CSthImageStd::ProjectCylindrical()
{
    double a = m_dAngle, F = ProjectionFocal();
    if (F == 0)
        return FALSE;
    CWaitCursor wait;
    int w = GetWidth(), h = GetHeight();
    // With w = 640 and F = 640 the half angle is 0.4636, so W is 594 and x0 is -296.
    int W = (int)(2 * F * a) + 1, x0 = (int)(-F * a), y0 = -(h / 2);
    NormalizeAlpha();
    BITMAPINFOHEADER* block = Remap(W, h, [&](int k, int n, double& sx, double& sy) {
        double x = x0 + k, y = y0 + n;
        sx = F * tan(x / F) + (w / 2);
        sy = y / cos(x / F) + (h / 2);
    });
    if (!block)
        return FALSE;
    // The old block may only go now, because Remap samples from its rows. If Remap fails, the
    // picture keeps its old block and size.
    ReplaceBlock(block);
    return TRUE;
}

// Like the cylinder, but rows stand for angles too, so the height also shrinks: h = 480 with F =
// 640 gives b = 0.3588 and H = 460.
BOOL CSthImageStd::ProjectSpherical()
{
    double a = m_dAngle, F = ProjectionFocal();
    if (F == 0)
        return FALSE;
    CWaitCursor wait;
    int w = GetWidth(), h = GetHeight();
    double b = atan(h / (2 * F));
    int W = (int)(2 * F * a) + 1, x0 = (int)(-F * a);
    int H = (int)(2 * F * b) + 1, y0 = (int)(-F * b);
    NormalizeAlpha();
    BITMAPINFOHEADER* block = Remap(W, H, [&](int k, int n, double& sx, double& sy) {
        double x = x0 + k, y = y0 + n;
        sx = F * tan(x / F) / cos(y / F) + (w / 2);
        sy = F * tan(y / F) / cos(x / F) + (h / 2);
    });
    if (!block)
        return FALSE;
    ReplaceBlock(block);
    return TRUE;
}

namespace {

// Indexed as row, then column, and applied to column vectors, so a translation sits in column 3
// and the right-hand factor of a product acts first.
struct M4 {
    double a[4][4];
};

M4 Mul(const M4& x, const M4& y)
{
    M4 r = {};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            for (int k = 0; k < 4; k++)
                r.a[i][j] += x.a[i][k] * y.a[k][j];
    return r;
}

M4 Diag(double a, double b, double c, double d)
{
    M4 r = {};
    r.a[0][0] = a, r.a[1][1] = b, r.a[2][2] = c, r.a[3][3] = d;
    return r;
}

M4 RotX(double t)
{
    M4 r = Diag(1, 1, 1, 1);
    r.a[1][1] = cos(t), r.a[1][2] = -sin(t);
    r.a[2][1] = sin(t), r.a[2][2] = cos(t);
    return r;
}

// A positive angle turns +X towards +Z, just as RotX turns +Y towards +Z. The signs are therefore
// opposite to the common right-handed form, and the angles in BuildPerspective rely on them.
M4 RotY(double t)
{
    M4 r = Diag(1, 1, 1, 1);
    r.a[0][0] = cos(t), r.a[0][2] = -sin(t);
    r.a[2][0] = sin(t), r.a[2][2] = cos(t);
    return r;
}

// X and Y of a normalised source point.
bool MapPoint(const CSthPerspective& m, double u, double v, double& X, double& Y)
{
    // A zero divisor gives an infinity or NaN, which the finite test below turns into failure.
    double d = m.m[6] * u + m.m[7] * v + m.m[8];
    X = (m.m[0] * u + m.m[1] * v + m.m[2]) / d;
    Y = (m.m[3] * u + m.m[4] * v + m.m[5]) / d;
    return isfinite(X) && isfinite(Y);
}

}  // namespace

// Builds the 3 x 3 matrix that MapPoint applies to source points normalised to -1..1. On failure
// *out is left unwritten.
BOOL CSthImageStd::BuildPerspective(CSthPerspective* out, int cx, int cy, int p2x, int p2y, int p1x, int p1y,
                                    double scale)
{
    if (!out || !m_pInfo || !UsableAngle(m_dAngle) || !isfinite(scale))
        return FALSE;
    int w = GetWidth(), h = GetHeight();
    // The angle is applied to the longer side here, whereas ProjectionFocal applies it to the
    // width.
    double F = std::max(w, h) / (2 * tan(m_dAngle));
    double t1 = 2 * atan((cx - p1x) / (2 * F));
    double t2 = -2 * atan((cy - p1y) / (2 * F));
    double t3 = -2 * atan((cy - p2y) / (2 * F));
    double t4 = 2 * atan((p1y - p2y) / (2 * F));
    if (fabs(2 * t1) >= M_PI && fabs(2 * t3) >= M_PI)
        return FALSE;
    // E scales the direction so that the vector (L, K, F - J) has length F. With t1 and t2 both 0,
    // E is 1 and the shift vanishes.
    double E = sqrt(1 - sin(t1) * sin(t1) * sin(t2) * sin(t2));
    double L = F * sin(t1) * cos(t2) / E;
    double K = F * sin(t2) * cos(t1) / E;
    double J = F * (1 - cos(t1) * cos(t2) / E);
    M4 T = Diag(1, 1, 1, 1);
    T.a[0][3] = L, T.a[1][3] = K, T.a[2][3] = J;
    // Read from the last factor back: normalised points become pixels, are turned by t3, t1 and
    // t4, shifted by T, scaled and normalised again.
    M4 P = Mul(Diag(2.0 / w, 2.0 / h, 1, 1), Diag(scale, scale, 1, 1));
    P = Mul(P, T);
    P = Mul(P, RotX(t4));
    P = Mul(P, RotY(t1));
    P = Mul(P, RotX(t3));
    P = Mul(P, Diag(w / 2.0, h / 2.0, 1, 1));
    // Source points have z = 0, so column 2 drops out. The last row is F - z, the division for a
    // viewer at distance F. Without turns and at scale 1 this is F times the identity, which maps
    // each point to itself.
    double m[9] = {F * P.a[0][0], F * P.a[0][1], F * P.a[0][3], F * P.a[1][0], F * P.a[1][1],
                   F * P.a[1][3], -P.a[2][0],    -P.a[2][1],    F - P.a[2][3]};
    // Also refuses a zero width or height, whose 2.0 / w or 2.0 / h is infinite.
    for (double v : m)
        if (!isfinite(v))
            return FALSE;
    memcpy(out->m, m, sizeof m);
    return TRUE;
}

// Gives left, top, right and bottom in pixels from the picture's centre, taken from the four
// mapped corners. An identity matrix on 640 x 480 gives -320, -240, 320, 240.
BOOL CSthImageStd::GetPerspectiveBounds(double out[4], const CSthPerspective& matrix)
{
    if (!out || !m_pInfo)
        return FALSE;
    double X[2][2], Y[2][2];   // [u > 0][v > 0]
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++)
            if (!MapPoint(matrix, i ? 1 : -1, j ? 1 : -1, X[i][j], Y[i][j]))
                return FALSE;
    // The corners must keep their left-right and top-bottom order; a mirrored or folded picture is
    // refused.
    if (!(X[1][0] > X[0][0] && X[1][1] > X[0][1] && Y[0][1] > Y[0][0] && Y[1][1] > Y[1][0]))
        return FALSE;
    double hw = GetWidth() / 2.0, hh = GetHeight() / 2.0;
    double minX = std::min({X[0][0], X[0][1], X[1][0], X[1][1]}), maxX = std::max({X[0][0], X[0][1], X[1][0], X[1][1]});
    double minY = std::min({Y[0][0], Y[0][1], Y[1][0], Y[1][1]}), maxY = std::max({Y[0][0], Y[0][1], Y[1][0], Y[1][1]});
    out[0] = minX * hw, out[1] = minY * hh, out[2] = maxX * hw, out[3] = maxY * hh;
    return TRUE;
}

BOOL CSthImageStd::ProjectPerspective(const CSthPerspective& m, RECT* bounds)
{
    CWaitCursor wait;
    double bd[4];
    if (GetBytesPerPixel() != 4 || !GetPerspectiveBounds(bd, m))
        return FALSE;
    double l = bd[0], t = bd[1], r = bd[2], b = bd[3];
    // A picture turned nearly edge-on maps onto a plane of no useful size.
    if (!(fabs(l) < kMaxSide && fabs(t) < kMaxSide && fabs(r) < kMaxSide && fabs(b) < kMaxSide))
        return FALSE;
    int a = (int)l, c = (int)t;
    // Both ends count, hence the + 1: -320 to 320 makes 641 columns. The sides need their own
    // check below, since two edges within the limit can still lie almost twice the limit apart.
    int W = (int)r - a + 1, H = (int)b - c + 1;
    if (W <= 0 || H <= 0 || W > kMaxSide || H > kMaxSide)
        return FALSE;
    int w = GetWidth(), h = GetHeight();
    double hw = w / 2.0, hh = h / 2.0;
    NormalizeAlpha();
    BITMAPINFOHEADER* block = Remap(W, H, [&](int k, int n, double& sx, double& sy) {
        double X = (k + l) / hw, Y = (n + t) / hh;
        // Multiplying MapPoint's equations by their divisor leaves D*u + E*v + G = 0 and N*u + K*v
        // + M = 0, which are solved for the source point by determinants.
        double D = m.m[0] - X * m.m[6], E = m.m[1] - X * m.m[7], G = m.m[2] - X * m.m[8];
        double N = m.m[3] - Y * m.m[6], K = m.m[4] - Y * m.m[7], M = m.m[5] - Y * m.m[8];
        double det = N * E - K * D;
        double u = (G * K - E * M) / det, v = (D * M - G * N) / det;
        sx = (u + 1) * hw;
        sy = (v + 1) * hh;
    });
    if (!block)
        return FALSE;
    ReplaceBlock(block);
    if (bounds)
        *bounds = RECT{a, c, a + W, (int)b + 1};
    return TRUE;
}

// Returns the half angle across the width, or 0 when it is unknown or unusable. The camera table
// is consulted only if focalLength or diagonal is 0; negative or non-finite values fail at once.
double SthGetAngleDSC(int width, int height, double focalLength, double diagonal, const CString& cameraType)
{
    if (width <= 0 || height <= 0)
        return 0;
    // The diagonal over the width: the sensor's half diagonal shared out by
    // the picture's proportions gives the half width the projections use.
    // (The squares' integer quotient would leave every picture wider than
    // high at its diagonal angle, over-curving it.)
    double ratio = (double)height / width;
    // For 640 x 480 the root is 1.25, so a diagonal of 10 and a focal length of 8 give atan(0.5).
    double root = sqrt(ratio * ratio + 1);
    double angle = 0;
    if (focalLength != 0 && diagonal != 0) {
        if (!(focalLength > 0 && diagonal > 0) || !isfinite(focalLength) || !isfinite(diagonal))
            return 0;
        angle = atan(diagonal / (2 * focalLength * root));
    } else {
        const char* code = cameraType;
        for (const CameraEntry& e : kCameras)
            for (const char* c : e.codes)
                if (c && code && strcmp(c, code) == 0)
                    angle = atan(e.halfSensor / (root * e.focal));
    }
    return UsableAngle(angle) ? angle : 0;
}

// A focal length of 50 gives atan(0.432), about 0.408. Very short or very long ones leave the
// usable range and give 0.
extern "C" double SthGetAngleLeica(double focalLength)
{
    if (!(focalLength > 0) || !isfinite(focalLength))
        return 0;
    double angle = atan(21.6 / focalLength);
    return UsableAngle(angle) ? angle : 0;
}

// Tangents, not angles, scale with length: in 640 x 480 the diagonal is 800, so a diagonal tangent
// of 0.625 becomes 0.5 for the side of 640.
extern "C" double SthGetSideAngle(double diagonalAngle, int side, int width, int height)
{
    if (!UsableAngle(diagonalAngle) || side <= 0 || width <= 0 || height <= 0)
        return 0;
    double angle = atan(tan(diagonalAngle) * side / hypot((double)width, (double)height));
    return UsableAngle(angle) ? angle : 0;
}
