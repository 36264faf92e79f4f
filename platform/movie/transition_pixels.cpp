// Transitions drawn from two pictures. Wipes are threshold maps: each pixel
// has the progress at which it turns from A to B, so a frame is one pass
// and what B covers never shrinks. Slides, pushes, implode and explode move
// whole pictures by offsets rounded to pixels; the dissolve blends.
#include "transition_pixels.h"
#include <algorithm>
#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;
const DWORD kSmpt = KEMMOVIE_FOURCC('s', 'm', 'p', 't');
const DWORD kSmp2 = KEMMOVIE_FOURCC('s', 'm', 'p', '2');
const DWORD kSmp3 = KEMMOVIE_FOURCC('s', 'm', 'p', '3');
const DWORD kSmp4 = KEMMOVIE_FOURCC('s', 'm', 'p', '4');
const DWORD kSlid = KEMMOVIE_FOURCC('s', 'l', 'i', 'd');
const DWORD kPush = KEMMOVIE_FOURCC('p', 'u', 's', 'h');
const DWORD kDslv = KEMMOVIE_FOURCC('d', 's', 'l', 'v');
const DWORD kMplo = KEMMOVIE_FOURCC('m', 'p', 'l', 'o');
const DWORD kXplo = KEMMOVIE_FOURCC('x', 'p', 'l', 'o');

const LONG kEdgeWipes[] = {1, 2, 3, 7, 8, 21, 22, 41, 42, 43, 44, 47, 48, 72};
const LONG kIrisWipes[] = {101, 102, 103, 107, 111, 119, 128, 130, 131};
const LONG kRadialWipes[] = {201, 207, 223, 231, 233, 245};
const LONG kMatrixWipes[] = {301, 302, 303, 310, 320, 328, 350, 352};
const int kGrid = 8;        // cells across and down of the matrix wipes

template <size_t N>
bool Has(const LONG (&list)[N], LONG v)
{
    return std::find(list, list + N, v) != list + N;
}

double Frac(double v)
{
    return v - std::floor(v);
}

// Edge wipes over u, w in 0-1 (the picture stretched to a unit square).
double EdgeWipe(LONG id, double u, double w)
{
    switch (id) {
    case 2: return w;                                                   // top to bottom
    case 3: return std::max(u, w);                                      // box from the top left
    case 7: return 2 * std::max(std::min(u, 1 - u), std::min(w, 1 - w));   // four boxes from the corners in
    case 8: return 2 * std::max(std::fabs(Frac(2 * u) - 0.5), std::fabs(Frac(2 * w) - 0.5));   // four boxes out
    case 21: return 2 * std::fabs(u - 0.5);                             // doors opening from the middle, vertical
    case 22: return 2 * std::fabs(w - 0.5);                             // horizontal
    case 41: return (u + w) / 2;                                        // diagonal from the top left
    case 42: return (1 - u + w) / 2;                                    // from the top right
    case 43: return (2 * std::fabs(u - 0.5) + 1 - 2 * std::fabs(w - 0.5)) / 2;   // bow tie, vertical
    case 44: return (2 * std::fabs(w - 0.5) + 1 - 2 * std::fabs(u - 0.5)) / 2;   // horizontal
    case 47: return 2 * std::min(std::fabs(u - w), std::fabs(u + w - 1));        // diagonal cross
    case 48: return 2 * std::fabs(std::fabs(u - 0.5) + std::fabs(w - 0.5) - 0.5);  // diamond ring
    case 72: return 0.9 * w + 0.1 * 2 * std::fabs(Frac(u * 8) - 0.5);   // zigzag, top to bottom
    default: return u;                                                  // 1: left to right
    }
}

// The largest of the dot products of p with unit normals at angles.
double Polygon(double x, double y, int sides, double firstDegrees)
{
    double d = -1e300;
    for (int k = 0; k < sides; k++) {
        double a = (firstDegrees + 360.0 * k / sides) * kPi / 180;
        d = std::max(d, x * std::cos(a) + y * std::sin(a));
    }
    return d;
}

// Iris wipes: the scale (from 0 at the centre) at which a shape about the
// centre reaches a point; x, y in pixels from the centre (y down), half the
// shorter side 1.
double IrisGauge(LONG id, double x, double y)
{
    switch (id) {
    case 102: return std::fabs(x) + std::fabs(y);                      // diamond
    case 103: return Polygon(x, y, 3, 90);                              // triangle, point up
    case 107: return std::max(0.866 * std::fabs(x) - 0.5 * y, 1.5 * y - 0.433 * std::fabs(x));  // arrow head
    case 111: return Polygon(x, y, 5, 90);                              // pentagon, point up
    case 119: return std::sqrt(x * x + y * y);                          // circle
    case 128: {                                                         // five-pointed star
        double a = std::atan2(y, x) + kPi / 2;
        double f = std::fabs(Frac(a / (2 * kPi / 5)) * 2 - 1);          // 0 at a point, 1 between
        double reach = 1 - 0.55 * f;
        return std::sqrt(x * x + y * y) / reach;
    }
    case 130: {                                                         // heart
        double a = std::atan2(y, x);
        double reach = 0.6 * (1 + std::sin(a)) + 0.15;
        return std::sqrt(x * x + y * y) / reach;
    }
    case 131: {                                                         // keyhole: a round head over a slot
        double cx = 0, cy = -0.3, rr = 0.55;
        double pc = x * cx + y * cy, k = rr * rr - (cx * cx + cy * cy);
        double head = (-pc + std::sqrt(pc * pc + k * (x * x + y * y))) / k;
        double slot = std::max(std::fabs(x) / 0.25, std::max(y / 0.9, -y / 0.2));
        return std::min(head, slot);
    }
    default: return std::sqrt(x * x + y * y);
    }
}

// Radial wipes over pixel places (x right, y down), the picture w x h.
double RadialWipe(LONG id, double x, double y, double w, double h)
{
    double cx = x - w / 2, cy = y - h / 2;
    double clock = std::atan2(cx, -cy);                 // 0 at twelve, clockwise
    if (clock < 0)
        clock += 2 * kPi;
    switch (id) {
    case 207: return Frac(clock * 4 / (2 * kPi));                         // four blades turning
    case 223: return std::atan2(y, x) / (kPi / 2);                         // sweep about the top left corner
    case 231: return std::fabs(std::atan2(cx, y)) / (kPi / 2);             // fan opening from the top centre
    case 233: {                                                            // fans from the top and bottom centres
        double down = std::min(y, h - y);
        return std::fabs(std::atan2(cx, down)) / (kPi / 2);
    }
    case 245: return Frac(clock * 2 / (2 * kPi));                         // two hands from twelve and six
    default: return clock / (2 * kPi);                                     // 201: clock from twelve
    }
}

// The order (0 first) in which cell (c, r) of a kGrid x kGrid matrix fills.
int SnakeAcross(int c, int r)
{
    return r * kGrid + (r % 2 ? kGrid - 1 - c : c);
}

int SpiralIn(int c, int r)
{
    int ring = std::min(std::min(c, r), std::min(kGrid - 1 - c, kGrid - 1 - r));
    int before = 0;
    for (int i = 0; i < ring; i++)
        before += 4 * (kGrid - 2 * i - 1);
    int side = kGrid - 2 * ring - 1, lo = ring, hi = kGrid - 1 - ring;
    if (side == 0)
        return before;
    if (r == lo)
        return before + (c - lo);
    if (c == hi)
        return before + side + (r - lo);
    if (r == hi)
        return before + 2 * side + (hi - c);
    return before + 3 * side + (hi - r);
}

double MatrixWipe(LONG id, int c, int r)
{
    const int n = kGrid * kGrid;
    double order;
    switch (id) {
    case 302: order = SnakeAcross(r, c); break;                                        // snake down the columns
    case 303: {                                                                        // snake along the diagonals
        int d = c + r, at = 0;
        for (int i = 0; i < d; i++)
            at += std::min(i, 2 * kGrid - 2 - i) + 1;
        int lo = std::max(0, d - (kGrid - 1));
        int pos = d % 2 ? c - lo : (d - c) - lo;
        order = at + pos;
        break;
    }
    case 310: order = SpiralIn(c, r); break;                                           // spiral in, clockwise
    case 320: order = 2 * std::min(SnakeAcross(c, r), SnakeAcross(kGrid - 1 - c, kGrid - 1 - r)); break;   // two snakes
    case 328: order = n - 1 - SpiralIn(c, r); break;                                   // spiral out from the centre
    case 350: {                                                                        // four snakes from the corners
        int q = std::min(std::min(SnakeAcross(c, r), SnakeAcross(kGrid - 1 - c, r)),
                         std::min(SnakeAcross(c, kGrid - 1 - r), SnakeAcross(kGrid - 1 - c, kGrid - 1 - r)));
        order = 4 * q;
        break;
    }
    case 352: order = (double)(c + r) * n / (2 * kGrid - 1); break;                   // waterfall, diagonal waves
    default: order = SnakeAcross(c, r); break;                                          // 301: snake across the rows
    }
    return (order + 0.5) / n;
}

LONGLONG RoundDiv(LONGLONG a, LONGLONG b)
{
    return a >= 0 ? (a + b / 2) / b : -((-a + b / 2) / b);
}

}  // namespace

bool KemIsTransition(DWORD type)
{
    return type == kSmpt || type == kSmp2 || type == kSmp3 || type == kSmp4 || type == kSlid || type == kPush ||
           type == kDslv || type == kMplo || type == kXplo;
}

LONG KemWipePattern(DWORD type, LONG wipe)
{
    if (type == kSmpt)
        return Has(kEdgeWipes, wipe) ? wipe : 1;
    if (type == kSmp2)
        return Has(kIrisWipes, wipe) ? wipe : 101;
    if (type == kSmp3)
        return Has(kRadialWipes, wipe) ? wipe : 201;
    if (type == kSmp4)
        return Has(kMatrixWipes, wipe) ? wipe : 301;
    return 0;
}

void KemWipeMap(const KemTransitionParams& p, LONG width, LONG height, std::vector<WORD>* map)
{
    map->assign((size_t)width * height, 0);
    LONG id = KemWipePattern(p.type, p.wipe);
    if (!id)
        return;
    std::vector<double> v((size_t)width * height);
    double lo = 1e300, hi = -1e300;
    const double half = std::min(width, height) / 2.0;
    for (LONG y = 0; y < height; y++)
        for (LONG x = 0; x < width; x++) {
            double px = x + 0.5, py = y + 0.5, t;
            if (p.type == kSmpt) {
                double u = Frac(px / width * std::max(1L, p.hori)), w = Frac(py / height * std::max(1L, p.vert));
                t = EdgeWipe(id, u, w);
            } else if (p.type == kSmp2) {
                if (id == 101)      // a rectangle of the picture's shape
                    t = std::max(std::fabs(px - width / 2.0) / (width / 2.0), std::fabs(py - height / 2.0) / (height / 2.0));
                else
                    t = IrisGauge(id, (px - width / 2.0) / half, (py - height / 2.0) / half);
            } else if (p.type == kSmp3) {
                t = RadialWipe(id, px, py, width, height);
            } else {
                t = MatrixWipe(id, (int)(x * kGrid / width), (int)(y * kGrid / height));
            }
            v[(size_t)y * width + x] = t;
            lo = std::min(lo, t);
            hi = std::max(hi, t);
        }
    // iris gauges grow without bound: scale them so the last pixel turns at the end
    bool scale = p.type == kSmp2;
    for (size_t i = 0; i < v.size(); i++) {
        double t = scale ? (hi > 0 ? v[i] / hi : 0) : v[i];
        double q = std::floor(t * 65536.0);
        (*map)[i] = (WORD)std::min(65535.0, std::max(0.0, q));
    }
}

void KemSlideOffset(LONG angle, LONG width, LONG height, LONGLONG num, LONGLONG den, LONG* dx, LONG* dy)
{
    double a = angle / 65536.0 * kPi / 180;
    double sx = std::sin(a), sy = -std::cos(a);
    double m = std::max(std::fabs(sx), std::fabs(sy));
    double left = (double)(den - num) / den;
    *dx = (LONG)std::lround(left * width * sx / m);
    *dy = (LONG)std::lround(left * height * sy / m);
}

void KemPushOffset(LONG from, LONG width, LONG height, LONGLONG num, LONGLONG den, LONG* dx, LONG* dy)
{
    *dx = *dy = 0;
    switch (from) {
    case 2: *dx = -(LONG)RoundDiv(num * width, den); break;
    case 3: *dy = (LONG)RoundDiv(num * height, den); break;
    case 4: *dy = -(LONG)RoundDiv(num * height, den); break;
    default: *dx = (LONG)RoundDiv(num * width, den); break;
    }
}

void KemTransitionPixels(const KemTransitionParams& p, const KemPixels& a, const KemPixels& b, const KemPixels& dst,
                         LONGLONG num, LONGLONG den, const std::vector<WORD>& map)
{
    const LONG w = dst.width, h = dst.height;
    if (p.type == kDslv) {
        // 16-bit weights: exact at both ends
        unsigned wb = (unsigned)((num * 65536 + den / 2) / den), wa = 65536 - wb;
        for (LONG y = 0; y < h; y++) {
            const BYTE *pa = a.Row(y), *pb = b.Row(y);
            BYTE* d = dst.Row(y);
            for (LONG x = 0; x < w * 4; x++)
                d[x] = (BYTE)((pa[x] * wa + pb[x] * wb + 32768) >> 16);
        }
        return;
    }
    if (p.type == kSlid || p.type == kPush) {
        LONG dx, dy;
        if (p.type == kSlid)
            KemSlideOffset(p.angle, w, h, num, den, &dx, &dy);
        else
            KemPushOffset(p.from, w, h, num, den, &dx, &dy);
        // push: A at (dx, dy), B one picture behind it on the side it comes from
        LONG bx = dx, by = dy;
        if (p.type == kPush) {
            switch (p.from) {
            case 2: bx = dx + w; break;
            case 3: by = dy - h; break;
            case 4: by = dy + h; break;
            default: bx = dx - w; break;
            }
        }
        for (LONG y = 0; y < h; y++) {
            BYTE* d = dst.Row(y);
            for (LONG x = 0; x < w; x++) {
                LONG sx = x - bx, sy = y - by;
                const BYTE* s;
                if (sx >= 0 && sx < w && sy >= 0 && sy < h)
                    s = b.Row(sy) + sx * 4;
                else if (p.type == kPush && x - dx >= 0 && x - dx < w && y - dy >= 0 && y - dy < h)
                    s = a.Row(y - dy) + (x - dx) * 4;
                else
                    s = a.Row(y) + x * 4;
                memcpy(d + x * 4, s, 4);
            }
        }
        return;
    }
    if (p.type == kMplo || p.type == kXplo) {
        // implode: A shrinks into the centre over B; explode: B grows out of it over A
        bool in = p.type == kMplo;
        LONGLONG part = in ? den - num : num;
        LONG sw = (LONG)RoundDiv(part * w, den), sh = (LONG)RoundDiv(part * h, den);
        LONG left = (w - sw) / 2, top = (h - sh) / 2;
        const KemPixels& inner = in ? a : b;
        const KemPixels& outer = in ? b : a;
        for (LONG y = 0; y < h; y++) {
            BYTE* d = dst.Row(y);
            bool rowIn = sh > 0 && y >= top && y < top + sh;
            LONG iy = rowIn ? (LONG)(((LONGLONG)(y - top) * h) / sh) : 0;
            for (LONG x = 0; x < w; x++) {
                const BYTE* s;
                if (rowIn && sw > 0 && x >= left && x < left + sw)
                    s = inner.Row(iy) + (LONG)(((LONGLONG)(x - left) * w) / sw) * 4;
                else
                    s = outer.Row(y) + x * 4;
                memcpy(d + x * 4, s, 4);
            }
        }
        return;
    }
    // wipes
    unsigned limit = (unsigned)((num * 65536) / den);
    for (LONG y = 0; y < h; y++) {
        const BYTE *pa = a.Row(y), *pb = b.Row(y);
        const WORD* m = &map[(size_t)y * w];
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < w; x++)
            memcpy(d + x * 4, (m[x] < limit ? pb : pa) + x * 4, 4);
    }
}
