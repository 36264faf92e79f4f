// The raw development pipeline, stage by stage for each output pixel. Every
// stage works on one pixel and its mosaic window, so a band needs no
// intermediate planes; the arithmetic (double precision, limits, cuts
// toward zero) is the same in every build.
#include "rawpipeline.h"
#include <algorithm>
#include <math.h>
#include <new>

namespace RawDeveloper {

ToneCurve LoadToneCurve(int n, HMODULE module)
{
    HRSRC info = FindResourceA(module, MAKEINTRESOURCEA(TONECURVE_FIRST_ID + n), RAW_TONECURVE_TYPE);
    HGLOBAL loaded = info ? LoadResource(module, info) : NULL;
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : NULL;
    if (!data || SizeofResource(module, info) < 2 * TONECURVE_ENTRIES) {
        MessageBeep(MB_OK);
        return ToneCurve();
    }
    ToneCurve curve(new (std::nothrow) WORD[TONECURVE_ENTRIES]);
    if (curve)
        for (size_t i = 0; i < TONECURVE_ENTRIES; ++i)
            curve[i] = WORD(data[2 * i] << 8 | data[2 * i + 1]);
    return curve;
}

bool ToneCurves::Load(HMODULE module)
{
    for (int n = 0; n < TONECURVE_COUNT; ++n)
        if (!(curve[n] = LoadToneCurve(n, module)))
            return false;
    return true;
}

int ToneCurveIndex(WORD selector)
{
    switch (selector) {
    case 0: return 2;
    case 2: return 0;
    default: return 1;
    }
}

DevelopParams MakeDevelopParams(const RAW_FILEINFO& info)
{
    DevelopParams p = {};
    p.bits = info.wValidBits[0];
    p.max = int((1u << p.bits) - 1);
    p.layout = ClassifyCfaPattern(info.byCfaPattern);
    p.redGain = BalanceGain(info.dwRedBalance);
    p.blueGain = BalanceGain(info.dwBlueBalance);
    p.redBlack = info.wBlackLevel[SITE_RED];
    p.blueBlack = info.wBlackLevel[SITE_BLUE];
    p.curveIndex = ToneCurveIndex(info.wToneMode);
    for (int i = 0; i < 9; ++i)
        p.matrix[i] = SHORT(info.wColorMatrix[i]) / 256.0;
    p.detailGain = SHORT(info.wDetailGain) / 256.0;
    p.coring = SHORT(info.wCoring) / 256.0;
    for (int i = 0; i < 5; ++i)
        p.chroma[i] = info.wChroma[i];
    p.chromaSlope = SHORT(info.wChroma[5]) / 256.0;
    return p;
}

void PrepareMosaic(RawImage* image)
{
    const RAW_FILEINFO& info = image->info;
    int bits = info.wValidBits[0];
    NormalizeSamples(image->mosaic.data(), info.dwWidth, info.dwHeight, bits, info.wValidBits[1],
                     info.wByteOrder);
    ApplyBlackLevelAndBalance(image->mosaic.data(), info.dwWidth, info.dwHeight, info.byCfaPattern,
                              info.wBlackLevel, BalanceGain(info.dwRedBalance),
                              BalanceGain(info.dwBlueBalance), bits);
}

std::vector<WORD> MapDetailSource(const std::vector<WORD>& mosaic, int bits,
                                  const WORD* detailCurve)
{
    std::vector<WORD> mapped;
    const int max = int((1u << bits) - 1), shift = 16 - bits;
    std::vector<WORD> table;
    try {
        table.resize(size_t(max) + 1);
        mapped.resize(mosaic.size());
    } catch (const std::bad_alloc&) {
        return std::vector<WORD>();
    }
    for (int i = 0; i <= max; ++i)
        table[i] = WORD(std::min(max, detailCurve[i << shift] >> shift));
    for (size_t i = 0; i < mosaic.size(); ++i)
        mapped[i] = table[std::min<int>(mosaic[i], max)];
    return mapped;
}

namespace {

inline double Limit(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// The last stage's cut to an integer forgives rounding noise: a grey pixel's
// colour differences come out a few units of the last place off zero, and a
// value a hair below an integer would otherwise lose a whole step in one
// channel only.
const double CUT_TOLERANCE = 1e-6;
inline int CutFinal(double v, double max) { return int(Limit(v, 0, max) + CUT_TOLERANCE); }

// The red site's row and column parity in each layout.
const int RED_ROW[4] = {0, 0, 1, 1}, RED_COLUMN[4] = {0, 1, 0, 1};

// Mosaic access for the window of output pixel (y, x).
struct Window {
    const WORD* mosaic;
    size_t stride;
    int y, x;

    int At(int row, int column) const { return mosaic[size_t(row) * stride + column]; }

    // The four sites of one colour with the given parity: the one nearest
    // the window centre weighs 0.5626, the two at (0.5, 1.5) and (1.5, 0.5)
    // 0.1875 each, the farthest 0.0625.
    double Weighted(int rowParity, int columnParity) const
    {
        int a = (rowParity - y) & 1, b = (columnParity - x) & 1;
        int nearRow = y + 2 - a, farRow = y + 3 * a;
        int nearColumn = x + 2 - b, farColumn = x + 3 * b;
        return 0.5626 * At(nearRow, nearColumn) + 0.1875 * At(nearRow, farColumn) +
               0.1875 * At(farRow, nearColumn) + 0.0625 * At(farRow, farColumn);
    }
};

struct Rgb {
    int r, g, b;
};

// Stage 1: demosaic.
Rgb Demosaic(const Window& w, const DevelopParams& p)
{
    int pr = RED_ROW[p.layout], pc = RED_COLUMN[p.layout];
    double max = p.max;
    double r = w.Weighted(pr, pc);
    double g = 0.5 * (w.Weighted(pr, 1 - pc) + w.Weighted(1 - pr, pc));
    double b = w.Weighted(1 - pr, 1 - pc);
    return {int(Limit(r, 0, max)), int(Limit(g, 0, max)), int(Limit(b, 0, max))};
}

// Stage 2: highlight limiting; the per-picture values computed once.
struct Highlights {
    bool pass;
    double g, m, t, u;

    explicit Highlights(const DevelopParams& p)
    {
        double max = p.max;
        pass = p.redGain >= 1 && p.blueGain >= 1;
        g = Limit(p.redGain * (max - p.redBlack), 0, max);
        m = Limit(p.blueGain * (max - p.blueBlack), 0, max);
        t = Limit(1.05 * g, 0, max);
        u = Limit(1.05 * m, 0, max);
    }

    void Apply(Rgb& c, int maxInt) const
    {
        if (pass)
            return;
        double max = maxInt;
        int fromBlue = int(Limit(std::min(max, u - 12 * (c.b - m)), 0, max));
        int fromRed = int(Limit(std::min(max, t - 12 * (c.r - g)), 0, max));
        c.r = std::min(c.r, fromBlue);
        c.g = std::min(c.g, std::min(fromBlue, fromRed));
        c.b = std::min(c.b, fromRed);
    }
};

// Stage 3: colour matrix.
Rgb ApplyMatrix(const Rgb& c, const DevelopParams& p)
{
    const double* m = p.matrix;
    double max = p.max;
    double r = m[0] * c.r + m[1] * c.g + m[2] * c.b;
    double g = m[3] * c.r + m[4] * c.g + m[5] * c.b;
    double b = m[6] * c.r + m[7] * c.g + m[8] * c.b;
    return {int(Limit(r, 0, max)), int(Limit(g, 0, max)), int(Limit(b, 0, max))};
}

// Stage 4: tone curve.
inline int Tone(int v, const WORD* curve, int shift, int max)
{
    return std::min(max, int(curve[v << shift]) >> shift);
}

// Stage 7: the detail signal of the mapped mosaic.
double Detail(const Window& w, const DevelopParams& p)
{
    int greenParity = (RED_ROW[p.layout] + RED_COLUMN[p.layout] + 1) & 1;
    int inner = 0, all = 0;
    for (int r = 0; r < 4; ++r) {
        int c = (greenParity - (w.y + r) - w.x) & 1;
        for (; c < 4; c += 2) {
            int v = w.At(w.y + r, w.x + c);
            all += v;
            if (r >= 1 && r <= 2 && c >= 1 && c <= 2)
                inner += v;
        }
    }
    double limit = double(1u << p.bits);
    return Limit(0.75 * inner - 0.25 * (all - inner), -limit, limit);
}

// Stage 8: coring and gain.
double CoreAndGain(double d, const DevelopParams& p)
{
    double c = p.coring, cored;
    if (d < -c)
        cored = d + c;
    else if (d >= c)
        cored = d - c;
    else
        cored = 0;
    double limit = 24576.0 / double(1u << (16 - p.bits));
    return Limit(p.detailGain * cored, -limit, limit);
}

}

void DevelopBand(const WORD* mosaic, const WORD* detail, DWORD width, DWORD height,
                 const DevelopParams& p, const ToneCurves& curves, const Band& band,
                 WORD* red, WORD* green, WORD* blue)
{
    (void)height;
    const WORD* curve = curves.curve[p.curveIndex].get();
    const int shift = 16 - p.bits;
    const int outShift = p.bits > 8 ? shift : 0;
    const double max = p.max, scale = double(1u << p.bits);
    const Highlights highlights(p);
    size_t i = 0;
    for (int y = band.top; y < band.bottom; ++y) {
        for (int x = band.left; x < band.right; ++x, ++i) {
            Window w = {mosaic, width, y, x};
            Rgb c = Demosaic(w, p);
            highlights.Apply(c, p.max);
            c = ApplyMatrix(c, p);
            c = {Tone(c.r, curve, shift, p.max), Tone(c.g, curve, shift, p.max),
                 Tone(c.b, curve, shift, p.max)};
            // Stage 5: luminance and colour difference.
            double Y = Limit(0.299 * c.r + 0.587 * c.g + 0.114 * c.b, 0, max);
            double Cr = std::max(-max, 0.5 * c.r - 0.419 * c.g - 0.081 * c.b);
            double Cb = std::max(-max, 0.5 * c.b - 0.331 * c.g - 0.169 * c.r);
            // Stages 6 to 8: detail of the mapped mosaic, cored and amplified.
            Window dw = {detail, width, y, x};
            double D = Detail(dw, p);
            double gained = CoreAndGain(D, p);
            // Stage 9: less colour where the picture is bright or has edges.
            double mx = std::max(c.r, std::max(c.g, c.b));
            double e = p.chroma[1] - (fabs(D) - p.chroma[0]) * p.chroma[4] * 0.25;
            double h = p.chroma[3] - (std::max(D, mx) - p.chroma[2]) * p.chromaSlope;
            double k = Limit(std::min(e, h), 0, max) / scale;
            double Y2 = std::max(0.0, std::min(Y + gained, max));
            double Cr2 = Limit(k * Cr, -max, max);
            double Cb2 = Limit(k * Cb, -max, max);
            // Stage 10: back to RGB.
            int r = CutFinal(Y2 + 1.402 * Cr2, max);
            int g = CutFinal(Y2 - 0.714 * Cr2 - 0.344 * Cb2, max);
            int b = CutFinal(Y2 + 1.773 * Cb2, max);
            red[i] = WORD(r << outShift);
            green[i] = WORD(g << outShift);
            blue[i] = WORD(b << outShift);
        }
    }
}

}
