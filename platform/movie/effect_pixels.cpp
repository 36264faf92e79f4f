// The pixel work of the one-source effects. Convolutions run in integers:
// taps weigh 1/16384ths, the pass across keeps 8 fraction bits for the pass
// down.
#include "effect_pixels.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Filters 32-bit pictures row by row: by convolution, by HSL arithmetic, or by looking values up
// in 256-entry tables. Blur and sharpen both go through Gaussian, which builds taps, runs them
// across and then down into a buffer of its own, and only then writes the destination. The edge
// filter likewise finishes its horizontal sums before it writes, which is why source and
// destination may be one picture. Colour effects work pixel by pixel; some first fill a table that
// KemTablePixels then applies. The only state kept between calls is the tone curve set, built on
// first use.
const int kWeightBits = 14;

// Adding 0.5 before the truncating cast rounds to nearest: 140.8 becomes 141. The range tests come
// first because casting an out-of-range double to BYTE is undefined.
BYTE Clamp255(double v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : (BYTE)(v + 0.5);
}

BYTE ClampInt(LONG v)
{
    return v < 0 ? 0 : v > 255 ? 255 : (BYTE)v;
}

// Integer taps of a Gaussian of sigma over 2r + 1 pixels, each what the
// Gaussian covers of its pixel, summing to 1 << kWeightBits.
std::vector<int> GaussTaps(int r, double sigma)
{
    // For r = 1 and sigma 0.75 the scaled weights are about 3943.53, 8496.94 and 3943.53. They
    // round to 3944, 8497 and 3944, one too many, so the centre drops to 8496 and the total is
    // 16384 again. Dividing by sum makes up for the tails cut off beyond r.
    std::vector<double> w(2 * r + 1);
    double sum = 0;
    for (int j = -r; j <= r; j++) {
        double s = sigma * std::sqrt(2.0);
        double v = std::erf((j + 0.5) / s) - std::erf((j - 0.5) / s);
        w[j + r] = v;
        sum += v;
    }
    std::vector<int> taps(2 * r + 1);
    int total = 0;
    for (int j = 0; j <= 2 * r; j++) {
        taps[j] = (int)std::lround(w[j] / sum * (1 << kWeightBits));
        total += taps[j];
    }
    // An exact total keeps flat areas unchanged: 200 becomes 51200 after each pass, which is 200
    // in 8.8. It also bounds a result at 255 * 256 = 65280, which fits a WORD.
    taps[r] += (1 << kWeightBits) - total;     // the rounding goes to the centre
    return taps;
}

// The Gaussian of the picture in 8.8 fixed point, four channels a pixel.
void GaussBlur16(const KemPixels& src, int r, const std::vector<int>& taps, std::vector<WORD>* out)
{
    const LONG w = src.width, h = src.height;
    std::vector<WORD> across((size_t)w * h * 4);
    // Each row is copied with r extra pixels on both sides, so the tap loop needs no border tests.
    std::vector<BYTE> padded((size_t)(w + 2 * r) * 4);
    for (LONG y = 0; y < h; y++) {
        const BYTE* row = src.Row(y);
        for (LONG x = -r; x < w + r; x++) {
            LONG sx = std::min(std::max(x, 0L), w - 1);
            memcpy(&padded[(size_t)(x + r) * 4], row + sx * 4, 4);
        }
        WORD* o = &across[(size_t)y * w * 4];
        for (LONG x = 0; x < w; x++) {
            // Padded pixel x is source pixel x - r, so the centre tap taps[r] lands on source
            // pixel x.
            const BYTE* p = &padded[(size_t)x * 4];
            int a0 = 0, a1 = 0, a2 = 0, a3 = 0;
            for (int j = 0; j <= 2 * r; j++, p += 4) {
                int t = taps[j];
                a0 += t * p[0];
                a1 += t * p[1];
                a2 += t * p[2];
                a3 += t * p[3];
            }
            const int sh = kWeightBits - 8, half = 1 << (sh - 1);
            o[x * 4 + 0] = (WORD)((a0 + half) >> sh);
            o[x * 4 + 1] = (WORD)((a1 + half) >> sh);
            o[x * 4 + 2] = (WORD)((a2 + half) >> sh);
            o[x * 4 + 3] = (WORD)((a3 + half) >> sh);
        }
    }
    out->assign((size_t)w * h * 4, 0);
    // The pass down adds whole rows, one tap at a time, instead of walking columns. The largest
    // sum, 65280 * 16384 plus the rounding half, still fits 32 unsigned bits.
    std::vector<unsigned> acc((size_t)w * 4);
    for (LONG y = 0; y < h; y++) {
        std::fill(acc.begin(), acc.end(), 0u);
        for (int j = -r; j <= r; j++) {
            LONG sy = std::min(std::max(y + j, 0L), h - 1);
            const WORD* in = &across[(size_t)sy * w * 4];
            unsigned t = (unsigned)taps[j + r];
            for (size_t i = 0; i < acc.size(); i++)
                acc[i] += t * in[i];
        }
        WORD* o = &(*out)[(size_t)y * w * 4];
        for (size_t i = 0; i < acc.size(); i++)
            o[i] = (WORD)((acc[i] + (1u << (kWeightBits - 1))) >> kWeightBits);
    }
}

void CopyPixels(const KemPixels& src, const KemPixels& dst)
{
    if (src.bits == dst.bits && src.stride == dst.stride)
        return;
    // Rows are copied one by one because the two strides may differ in size or sign.
    for (LONG y = 0; y < src.height; y++)
        memmove(dst.Row(y), src.Row(y), (size_t)src.width * 4);
}

// Tone curve, built once.
struct Tones {
    // c is indexed by luma, while red and blue are indexed by the value that c returned.
    BYTE c[256], red[256], blue[256];
    Tones()
    {
        const double q = 0.00392156862745098;
        double s[256];
        // Each step fills one entry from the bottom and its mirror from the top, so s[k] + s[255 -
        // k] is 255. s[64] is about 51.98 and s[191] about 203.02, an S-shaped curve that deepens
        // shadows and lifts highlights.
        for (int k = 0; k < 128; k++) {
            s[k] = 128.0 * std::pow(k / 128.0, 1.3);
            s[255 - k] = 255.0 - s[k];
        }
        for (int i = 0; i < 256; i++) {
            // The power of 1.1 on the distance from white lightens the S-curve a little: entry 64
            // goes from about 51.98 to 56, truncated, not rounded.
            c[i] = (BYTE)(LONG)(255.0 - 255.0 * std::pow((255.0 - s[i]) * q, 1.1));
            red[i] = (BYTE)(LONG)(255.0 * std::pow(i * q, 0.8333333333333334));
            blue[i] = (BYTE)(LONG)(255.0 * std::pow(i * q, 1.25));
        }
    }
};

const Tones& TheTones()
{
    // A function-local static is built on the first call, once even if several threads arrive
    // together, and the pointers handed out below stay valid until the program ends.
    static const Tones t;
    return t;
}

inline int LumaIndex(const BYTE* p)
{
    // Pixels are stored blue, green, red, hence the index order. The sum is truncated: pure red
    // gives 76.245 and so index 76.
    double y = 0.114 * p[0] + 0.299 * p[2] + 0.587 * p[1];
    return (int)y & 255;
}

// HSL of colour values in 0-1, and back (hue in turns).
void ToHsl(double r, double g, double b, double* h, double* s, double* l)
{
    double mx = std::max(r, std::max(g, b)), mn = std::min(r, std::min(g, b));
    double c = mx - mn;
    *l = (mx + mn) / 2;
    // Greys leave here with hue and saturation 0. Black and white are greys too, so the divisions
    // below never meet a zero c or a zero denominator.
    if (c <= 0) {
        *h = *s = 0;
        return;
    }
    *s = *l <= 0.5 ? c / (2 * *l) : c / (2 - 2 * *l);
    double hh;
    // Adding 6 before fmod keeps hues just below red positive: r = 1, g = 0, b = 0.5 gives -0.5,
    // then 5.5 sixths of a turn.
    if (mx == r)
        hh = std::fmod((g - b) / c + 6.0, 6.0);
    else if (mx == g)
        hh = (b - r) / c + 2;
    else
        hh = (r - g) / c + 4;
    *h = hh / 6;
}

void FromHsl(double h, double s, double l, double* r, double* g, double* b)
{
    double c = (1 - std::fabs(2 * l - 1)) * s;
    // Subtracting the floor wraps any hue, negative ones included, so callers can add a turn
    // freely: 1.25 becomes 0.25, sector 1.5. Should rounding give exactly 6, the % 6 below sends
    // it to the red sector.
    double hp = (h - std::floor(h)) * 6;
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double m = l - c / 2;
    double rr, gg, bb;
    switch ((int)hp % 6) {
    case 0: rr = c; gg = x; bb = 0; break;
    case 1: rr = x; gg = c; bb = 0; break;
    case 2: rr = 0; gg = c; bb = x; break;
    case 3: rr = 0; gg = x; bb = c; break;
    case 4: rr = x; gg = 0; bb = c; break;
    default: rr = c; gg = 0; bb = x; break;
    }
    *r = rr + m;
    *g = gg + m;
    *b = bb + m;
}

}  // namespace

bool KemKernelSizeValid(LONG k)
{
    // The size must be odd so that the window has a centre pixel. The limit of 15 also bounds the
    // integer sums of the filters.
    return k == 0 || (k >= 3 && k <= 15 && (k & 1));
}

namespace {

// The Gaussian blur, or the source sharpened by it (twice the source less
// the blur).
bool Gaussian(const KemPixels& src, const KemPixels& dst, LONG k, bool sharpen)
{
    if (!KemKernelSizeValid(k))
        return false;
    if (k == 0) {
        CopyPixels(src, dst);
        return true;
    }
    int r = (int)(k - 1) / 2;
    std::vector<WORD> blurred;
    // The blur is complete before the first destination row is written, so working in place
    // doesn't feed results back into it.
    GaussBlur16(src, r, GaussTaps(r, k / 4.0), &blurred);
    for (LONG y = 0; y < src.height; y++) {
        const WORD* b = &blurred[(size_t)y * src.width * 4];
        const BYTE* s = src.Row(y);
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < src.width * 4; x += 4) {
            // s * 512 is twice the source in 8.8. Source 100 with blur 90 gives (51200 - 23040 +
            // 128) >> 8 = 110; source 10 with blur 40 goes negative and clamps to 0. A plain blur
            // can't exceed 255 and needs no clamp.
            for (int c = 0; c < 3; c++)
                d[x + c] = sharpen ? ClampInt(((LONG)s[x + c] * 512 - b[x + c] + 128) >> 8)
                                   : (BYTE)((b[x + c] + 128) >> 8);
            d[x + 3] = s[x + 3];
        }
    }
    return true;
}

}  // namespace

bool KemBlurPixels(const KemPixels& src, const KemPixels& dst, LONG k)
{
    return Gaussian(src, dst, k, false);
}

bool KemSharpenPixels(const KemPixels& src, const KemPixels& dst, LONG k)
{
    return Gaussian(src, dst, k, true);
}

bool KemEdgePixels(const KemPixels& src, const KemPixels& dst, LONG k)
{
    if (!KemKernelSizeValid(k))
        return false;
    if (k == 0) {
        CopyPixels(src, dst);
        return true;
    }
    const LONG w = src.width, h = src.height, r = (k - 1) / 2;
    // sums of k pixels across (edges repeated), then of k such sums down
    std::vector<WORD> across((size_t)w * h * 3);
    for (LONG y = 0; y < h; y++) {
        const BYTE* row = src.Row(y);
        WORD* o = &across[(size_t)y * w * 3];
        for (int c = 0; c < 3; c++) {
            LONG sum = 0;
            for (LONG j = -r; j <= r; j++)
                sum += row[std::min(std::max(j, 0L), w - 1) * 4 + c];
            for (LONG x = 0; x < w; x++) {
                o[x * 3 + c] = (WORD)sum;
                // Slides the window one pixel: the entering pixel is added and the leaving one
                // subtracted, both clamped to the row. This makes the cost independent of k. With
                // r = 1 at x = 0, pixel 2 enters and the repeated pixel 0 leaves.
                sum += row[std::min(x + r + 1, w - 1) * 4 + c] - row[std::max(x - r, 0L) * 4 + c];
            }
        }
    }
    std::vector<LONG> sum((size_t)w * 3, 0);
    for (LONG j = -r; j <= r; j++) {
        const WORD* in = &across[(size_t)std::min(std::max(j, 0L), h - 1) * w * 3];
        for (size_t i = 0; i < sum.size(); i++)
            sum[i] += in[i];
    }
    // Flat areas come out black, since n times the pixel equals the sum. With k = 3, a pixel of
    // 100 among eight of 90 gives 900 - 820 = 80.
    const LONG n = k * k;
    for (LONG y = 0; y < h; y++) {
        const BYTE* s = src.Row(y);
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < w; x++)
            for (int c = 0; c < 3; c++)
                d[x * 4 + c] = ClampInt(n * s[x * 4 + c] - sum[(size_t)x * 3 + c]);
        // (alpha stays: the destination's alpha is the source's when in place)
        if (d != s)
            for (LONG x = 0; x < w; x++)
                d[x * 4 + 3] = s[x * 4 + 3];
        // Moves the vertical window on to row y + 1. It reads only across, so source rows already
        // overwritten in place don't matter.
        const WORD* add = &across[(size_t)std::min(y + r + 1, h - 1) * w * 3];
        const WORD* sub = &across[(size_t)std::max(y - r, 0L) * w * 3];
        for (size_t i = 0; i < sum.size(); i++)
            sum[i] += add[i] - sub[i];
    }
    return true;
}

void KemHslPixels(const KemPixels& src, const KemPixels& dst, LONG hue, LONG sat, LONG light)
{
    // the hue turns by 3 x hue degrees: (5 hue / 3) percent of a half turn
    double turn = std::fmod(5.0 * hue / 3.0, 200.0) / 200.0;
    // For the hue, 60 gives fmod(100, 200) / 200 = 0.5, a turn of 180 degrees. A negative turn is
    // left to FromHsl to wrap.
    double fs = 0.01 * sat, fl = 0.01 * light;
    for (LONG y = 0; y < src.height; y++) {
        const BYTE* s = src.Row(y);
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < src.width * 4; x += 4) {
            double h, sa, l, r, g, b;
            ToHsl(s[x + 2] / 255.0, s[x + 1] / 255.0, s[x] / 255.0, &h, &sa, &l);
            FromHsl(h + turn, sa * fs, l * fl, &r, &g, &b);
            BYTE a = s[x + 3];
            // Scales above 100 percent can push channels outside 0-1, so the clamp is needed here.
            d[x + 0] = Clamp255(b * 255);
            d[x + 1] = Clamp255(g * 255);
            d[x + 2] = Clamp255(r * 255);
            d[x + 3] = a;
        }
    }
}

void KemBrightnessContrastTables(LONG brightness, LONG contrast, KemChannelTables* out)
{
    const double pi = 3.14159265358979323846;
    // Contrast -100 gives slope 0, 0 gives 1, and 100 comes close to a vertical step.
    double slope = std::tan(pi * (contrast / 100.0 + 1.0) / 4.0);
    if (slope < 0)
        slope = 0;
    // At brightness 0 the line pivots on mid grey. Brightness 100 makes everything white and -100
    // everything black, whatever the slope. Brightness 20 with contrast 0 takes 100 to 151.
    double intercept = brightness / 100.0 + ((100 - brightness) / 200.0) * (1.0 - slope);
    for (int v = 0; v < 256; v++) {
        BYTE o = Clamp255((slope * v / 255.0 + intercept) * 255.0);
        out->t[0][v] = out->t[1][v] = out->t[2][v] = o;
    }
}

void KemRgbBalanceTables(LONG red, LONG green, LONG blue, KemChannelTables* out)
{
    // The arguments come red first, but the tables are ordered as the bytes of a pixel, blue
    // first.
    const LONG pct[3] = {blue, green, red};
    for (int c = 0; c < 3; c++)
        for (int v = 0; v < 256; v++)
            out->t[c][v] = Clamp255(v * pct[c] / 100.0);
}

void KemTintTables(LONG strength, KemChannelTables* out)
{
    // towards a warm brown in the midtones, black and white kept
    const double fill[3] = {116, 136, 151};     // blue, green, red
    const double intensity = 0.298839 * fill[2] + 0.586811 * fill[1] + 0.114350 * fill[0];
    for (int c = 0; c < 3; c++) {
        // The weight below is 1 at mid grey and 0 at both ends. At strength 100, grey 128 becomes
        // about red 141, green 126 and blue 106.
        double shift = (strength / 100.0 * fill[c] - intensity) / 255.0;
        for (int v = 0; v < 256; v++) {
            double x = v / 255.0, wgt = x - 0.5;
            out->t[c][v] = Clamp255((x + shift * (1.0 - 4.0 * wgt * wgt)) * 255.0);
        }
    }
}

void KemTablePixels(const KemPixels& src, const KemPixels& dst, const KemChannelTables& t)
{
    for (LONG y = 0; y < src.height; y++) {
        const BYTE* s = src.Row(y);
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < src.width * 4; x += 4) {
            // All four bytes are read before any is written, as s and d may be the same row.
            BYTE b = t.t[0][s[x]], g = t.t[1][s[x + 1]], r = t.t[2][s[x + 2]], a = s[x + 3];
            d[x] = b;
            d[x + 1] = g;
            d[x + 2] = r;
            d[x + 3] = a;
        }
    }
}

void KemMonochromePixels(const KemPixels& src, const KemPixels& dst)
{
    const Tones& t = TheTones();
    for (LONG y = 0; y < src.height; y++) {
        const BYTE* s = src.Row(y);
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < src.width * 4; x += 4) {
            BYTE v = t.c[LumaIndex(s + x)], a = s[x + 3];
            d[x] = d[x + 1] = d[x + 2] = v;
            d[x + 3] = a;
        }
    }
}

void KemSepiaPixels(const KemPixels& src, const KemPixels& dst)
{
    const Tones& t = TheTones();
    for (LONG y = 0; y < src.height; y++) {
        const BYTE* s = src.Row(y);
        BYTE* d = dst.Row(y);
        for (LONG x = 0; x < src.width * 4; x += 4) {
            BYTE g = t.c[LumaIndex(s + x)], a = s[x + 3];
            // Red is lifted and blue lowered around the toned grey: 128 becomes blue 107, green
            // 128, red 143.
            d[x] = t.blue[g];
            d[x + 1] = g;
            d[x + 2] = t.red[g];
            d[x + 3] = a;
        }
    }
}

const BYTE* KemToneCurve()
{
    return TheTones().c;
}

const BYTE* KemSepiaRed()
{
    return TheTones().red;
}

const BYTE* KemSepiaBlue()
{
    return TheTones().blue;
}
