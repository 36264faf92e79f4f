// The Instant Fix correction of a picture's rows, stage by stage.
#include "autofix.h"
#include <math.h>
#include <string.h>

namespace {

// This is 1/255; it brings a byte to the range 0 to 1 for the gamma curve.
const double kQ = 0.00392156862745098;

// Limits before it converts, because a value outside 0 to 255 would wrap when stored in a byte.
// Fractions are cut off: 254.9 gives 254.
inline int Clamp(double v)
{
    if (v > 255)
        return 255;
    if (v < 0)
        return 0;
    return (int)v;
}

// The weights add up to 1, so three bytes give a result that fits a byte. The arguments come in
// the order in which a DIB stores them.
inline int Luma(int b, int g, int r)
{
    return (int)(0.587 * g + 0.299 * r + 0.114 * b);
}

// Gives 3 or 4. The stages step by this amount and write the first three bytes at most, so the
// fourth byte of a 32-bit pixel stays as it was.
inline int PixelBytes(const BITMAP* bm)
{
    return bm->bmBitsPixel / 8;
}

// One step of a per-row stage after row y; FALSE when the callback asked
// to stop.
BOOL RowDone(AutoFixState* st, const BITMAP* bm, LONG y)
{
    // Without a callback nothing can set cancelled, and the stage runs through. After a stop the
    // callback is not asked again.
    if (!st->progress || st->cancelled)
        return !st->cancelled;
    // Above 20 rows only rows 0 to 19 report. A picture of 1000 rows makes 20 reports at the start
    // of a stage, and a wish to stop is next noticed in the following stage.
    if (bm->bmHeight > 20 && y >= 20)
        return TRUE;
    ++st->done;
    if (st->progress(st->done, st->total, st->user)) {
        st->cancelled = TRUE;
        return FALSE;
    }
    return TRUE;
}

// Runs the stages in the one order that works, directly on the caller's rows. There is no undo:
// after a stop the rows stay as the interrupted stage left them, possibly in YCbCr, and the caller
// must not use them as a picture.
BOOL Correct(BITMAP* bm, BYTE* pixels, PLGPROGRESSPROC progress, LONG_PTR user, bool sharpen)
{
    if (!FltUsableRows(bm, pixels)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    AutoFixState st;
    // Clears the counters and the cancelled flag as well, so it has to come before the callback is
    // stored.
    memset(&st, 0, sizeof(st));
    st.progress = progress;
    st.user = user;
    const int stages = sharpen ? 5 : 4;
    // Above 20 rows each stage reports 20 steps: 99 in all for a picture,
    // 80 for a frame (whose four stages report every step the total names).
    st.total = bm->bmHeight <= 20 ? stages * bm->bmHeight - 1 : sharpen ? 99 : 80;
    // Asked before any pixel changes, so a refusal here leaves the picture as it was.
    if (progress && progress(0, st.total, user))
        return FALSE;
    // The histograms need the RGB values, so they are taken before the conversion overwrites them.
    AutoFixBuildHistograms(&st, bm, pixels);
    AutoFixFindPercentiles(&st, bm);
    if (!AutoFixToYCbCr(&st, bm, pixels) || !AutoFixStretchLevels(&st, bm, pixels) ||
        !AutoFixAdjustBrightness(&st, bm, pixels))
        return FALSE;
    if (sharpen && !AutoFixSharpen(&st, bm, pixels))
        return FALSE;
    return AutoFixToRGB(&st, bm, pixels);
}

}  // namespace

// Counts each fourth pixel of each fourth row and leaves out a fifth at each edge. At 100 by 100
// that is rows and columns 20 to 79, 15 by 15 samples, 225 in all.
void AutoFixBuildHistograms(AutoFixState* st, const BITMAP* bm, const BYTE* pixels)
{
    memset(st->red, 0, sizeof(st->red));
    memset(st->green, 0, sizeof(st->green));
    memset(st->blue, 0, sizeof(st->blue));
    memset(st->luma, 0, sizeof(st->luma));
    const LONG h = bm->bmHeight, w = bm->bmWidth;
    const LONG mh = (LONG)(h * 0.2), mw = (LONG)(w * 0.2);
    // True for a picture without rows; the histograms then stay zero.
    if (mh >= h - mh)
        return;
    const int px = PixelBytes(bm);
    for (LONG y = mh; y < h - mh; y += 4) {
        const BYTE* row = pixels + (size_t)y * bm->bmWidthBytes;
        for (LONG x = mw; x < w - mw; x += 4) {
            const BYTE* p = row + (size_t)x * px;
            ++st->blue[p[0]];
            ++st->green[p[1]];
            ++st->red[p[2]];
            ++st->luma[Luma(p[0], p[1], p[2]) & 0xFF];
        }
    }
}

// Finds the level that 99.5 % of the samples do not exceed. The number of samples is worked out
// from the area, not counted: 100 by 100 gives 60 * 60 / 16 = 225, the limit is 223, and the point
// is the first level at which the running sum reaches 224. This must use the same margins and step
// as the histograms.
void AutoFixFindPercentiles(AutoFixState* st, const BITMAP* bm)
{
    const LONGLONG h = bm->bmHeight, w = bm->bmWidth;
    const LONGLONG mh = (LONGLONG)(h * 0.2), mw = (LONGLONG)(w * 0.2);
    const LONGLONG n = ((h - 2 * mh) * (w - 2 * mw)) / 16;
    const LONGLONG limit = (LONGLONG)(n * 0.995);
    const DWORD* hists[3] = {st->red, st->blue, st->luma};
    int* points[3] = {&st->redPoint, &st->bluePoint, &st->lumaPoint};
    for (int c = 0; c < 3; ++c) {
        LONGLONG sum = 0;
        int point = 255;    // an empty histogram leaves the levels alone
        for (int i = 0; i < 256; ++i) {
            sum += hists[c][i];
            if (sum > limit) {
                point = i;
                break;
            }
        }
        *points[c] = point == 0 ? 1 : point;
    }
}

// Replaces blue, green and red by Y, Cb and Cr in the same three bytes, the layout the next stages
// expect. The results fit a byte without limiting: pure blue (255, 0, 0) becomes 29, 255, 107.
BOOL AutoFixToYCbCr(AutoFixState* st, const BITMAP* bm, BYTE* pixels)
{
    const int px = PixelBytes(bm);
    for (LONG y = 0; y < bm->bmHeight; ++y) {
        BYTE* p = pixels + (size_t)y * bm->bmWidthBytes;
        for (LONG x = 0; x < bm->bmWidth; ++x, p += px) {
            // All three are read before the first write, since each result needs all of them.
            const int b = p[0], g = p[1], r = p[2];
            p[0] = (BYTE)Luma(b, g, r);
            p[1] = (BYTE)(int)(0.5 * b - (0.16874 * r + 0.33126 * g) + 128);
            p[2] = (BYTE)(int)(0.5 * r - 0.41869 * g - 0.08131 * b + 128);
        }
        if (!RowDone(st, bm, y))
            return FALSE;
    }
    return TRUE;
}

double AutoFixGain(int redPoint, int bluePoint, int lumaPoint)
{
    int reference;
    if (lumaPoint < redPoint)
        reference = redPoint;
    else
        reference = lumaPoint > bluePoint ? lumaPoint : bluePoint;
    // The percentile stage gives at least 1 already; this protects the division for other callers.
    if (reference < 1)
        reference = 1;
    const double g = 255.0 / reference;
    // The limit takes effect for references below 64: 63 would give 4.05, while 64 gives 3.98.
    return g > 4 ? 4 : g;
}

// Luma is scaled from 0, colour around its neutral value 128. With a gain of 1.5, luma 100 becomes
// 150 and a Cb of 148 becomes 161. The offsets move neutral colour to 131 and 129 even at a gain
// of 1, so a second run over a corrected picture changes it again.
BOOL AutoFixStretchLevels(AutoFixState* st, const BITMAP* bm, BYTE* pixels)
{
    const double g = AutoFixGain(st->redPoint, st->bluePoint, st->lumaPoint);
    const int px = PixelBytes(bm);
    for (LONG y = 0; y < bm->bmHeight; ++y) {
        BYTE* p = pixels + (size_t)y * bm->bmWidthBytes;
        for (LONG x = 0; x < bm->bmWidth; ++x, p += px) {
            p[0] = (BYTE)Clamp(g * p[0]);
            p[1] = (BYTE)Clamp(g * (p[1] - 128) * 1.02 + 128 + 3);
            p[2] = (BYTE)Clamp(g * (p[2] - 128) * 1.02 + 128 + 1);
        }
        if (!RowDone(st, bm, y))
            return FALSE;
    }
    return TRUE;
}

// Averages the mean of the whole picture with that of its middle, reading byte 0 of each pixel,
// which must already be luma. Both divide by a sixteenth of the area, not by the samples taken, so
// rounding can raise the result: an even 100 at 100 by 100 gives 100 for the whole, 113.8 for the
// middle and a level of about 107.
double AutoFixBrightnessLevel(const BITMAP* bm, const BYTE* pixels)
{
    const LONG h = bm->bmHeight, w = bm->bmWidth;
    const int px = PixelBytes(bm);
    double sum = 0;
    for (LONG y = 0; y < h; y += 4)
        for (LONG x = 0; x < w; x += 4)
            sum += pixels[(size_t)y * bm->bmWidthBytes + (size_t)x * px] * 0.01;
    // A picture of fewer than 16 pixels has no sixteenth to divide by:
    // its one sample stands for the whole.
    LONGLONG samples = ((LONGLONG)h * w) / 16;
    if (samples < 1)
        samples = 1;
    const double a = sum / (double)samples * 100;

    const LONG ch = (LONG)(h * 0.35), cw = (LONG)(w * 0.35);
    double centre = 0;
    if (ch < h - ch) {
        for (LONG y = ch; y < h - ch; y += 4)
            for (LONG x = cw; x < w - cw; x += 4)
                centre += pixels[(size_t)y * bm->bmWidthBytes + (size_t)x * px] * 0.01;
    }
    const double b = centre / (double)(h - 2 * ch) / (double)(w - 2 * cw) * 1600;
    return (a + b) * 0.5;
}

BOOL AutoFixAdjustBrightness(AutoFixState* st, const BITMAP* bm, BYTE* pixels)
{
    double level = AutoFixBrightnessLevel(bm, pixels);
    if (level >= 128) {
        // Bright pictures are left alone, but the steps are still reported to keep the count in
        // line with the announced total.
        for (LONG y = 0; y < bm->bmHeight && y < 20; ++y)
            if (!RowDone(st, bm, y))
                return FALSE;
        return TRUE;
    }
    // Bounds the lift. At 80 the colour factor is 1.2 and the exponent 0.625, which takes a luma
    // of 64 to 107.
    if (level < 80)
        level = 80;
    const double k = (128 / level - 1) / 3 + 1;
    const double exponent = level / 128;
    BYTE lift[256];
    for (int v = 0; v < 256; ++v)
        lift[v] = (BYTE)(int)(255 * pow(v * kQ, exponent));
    const int px = PixelBytes(bm);
    for (LONG y = 0; y < bm->bmHeight; ++y) {
        BYTE* p = pixels + (size_t)y * bm->bmWidthBytes;
        for (LONG x = 0; x < bm->bmWidth; ++x, p += px) {
            p[0] = lift[p[0]];
            p[1] = (BYTE)Clamp(k * (p[1] - 128) + 128);
            p[2] = (BYTE)Clamp(k * (p[2] - 128) + 128);
        }
        if (!RowDone(st, bm, y))
            return FALSE;
    }
    return TRUE;
}

// Doubles each luma and subtracts the mean of its four neighbours: 120 among 100s becomes 140, and
// an even area stays as it is. As it works in place, the upper and left neighbours are already
// sharpened, so another order of rows or pixels would give another result.
BOOL AutoFixSharpen(AutoFixState* st, const BITMAP* bm, BYTE* pixels)
{
    const LONG h = bm->bmHeight, w = bm->bmWidth;
    const int px = PixelBytes(bm);
    const LONG stride = bm->bmWidthBytes;
    for (LONG y = 0; y < h; ++y) {
        // The outermost rows and columns lack a neighbour and keep their values, but their rows
        // still count as steps.
        if (y >= 1 && y <= h - 2) {
            BYTE* row = pixels + (size_t)y * stride;
            for (LONG x = 1; x <= w - 2; ++x) {
                BYTE* p = row + (size_t)x * px;
                const int around = p[-stride] + p[stride] + p[-px] + p[px];
                p[0] = (BYTE)Clamp(2 * p[0] - around * 0.25);
            }
        }
        if (!RowDone(st, bm, y))
            return FALSE;
    }
    return TRUE;
}

BOOL AutoFixToRGB(AutoFixState* st, const BITMAP* bm, BYTE* pixels)
{
    const int px = PixelBytes(bm);
    for (LONG y = 0; y < bm->bmHeight; ++y) {
        BYTE* p = pixels + (size_t)y * bm->bmWidthBytes;
        for (LONG x = 0; x < bm->bmWidth; ++x, p += px) {
            const int luma = p[0], cb = p[1] - 128, cr = p[2] - 128;
            // Stretched colours can leave the byte range: luma 250 with a Cb of 200 gives 377 and
            // is held at 255.
            p[0] = (BYTE)Clamp(luma + 1.772 * cb);
            p[1] = (BYTE)Clamp(luma - 0.34414 * cb - 0.71414 * cr);
            p[2] = (BYTE)Clamp(luma + 1.402 * cr);
        }
        if (!RowDone(st, bm, y))
            return FALSE;
    }
    return TRUE;
}

BOOL AutoFixCorrect(BITMAP* bm, BYTE* pixels, PLGPROGRESSPROC progress, LONG_PTR user)
{
    return Correct(bm, pixels, progress, user, true);
}

BOOL AutoFixCorrectFrame(BITMAP* bm, BYTE* pixels, PLGPROGRESSPROC progress, LONG_PTR user)
{
    return Correct(bm, pixels, progress, user, false);
}

long AutoFixFrameBits(const BYTE* dib, DWORD size)
{
    if (!dib || size < 12)
        return -1;
    const DWORD headerSize = *(const DWORD*)dib;
    DWORD table = 0;
    if (headerSize == 12) {
        // The 12-byte header has its bit count at offset 10 and three bytes per colour: 8 bits
        // give 768 bytes of table and an offset of 780.
        const WORD bits = *(const WORD*)(dib + 10);
        if (bits == 1 || bits == 4 || bits == 8)
            table = (1u << bits) * 3;
    } else if (headerSize == 40 && size >= 40) {
        const BITMAPINFOHEADER* bi = (const BITMAPINFOHEADER*)dib;
        // Refusing larger counts also keeps the sum of header and table from overflowing.
        if (bi->biClrUsed > 256)
            return -1;
        DWORD entries = bi->biClrUsed;
        switch (bi->biBitCount) {
        case 1: case 2: case 4: case 8:
            // Zero stands for a full table: 8 bits mean 256 entries of four bytes, so the pixels
            // start at 1064.
            if (entries == 0)
                entries = 1u << bi->biBitCount;
            break;
        case 16: case 32:
            // Three colour masks of four bytes each follow the header, which puts the pixels at 52
            // when there is no table.
            if (bi->biCompression == BI_BITFIELDS)
                entries += 3;
            break;
        case 24:
            break;
        default:
            return -1;
        }
        table = entries * 4;
    } else {
        return -1;
    }
    const DWORD offset = headerSize + table;
    // An offset equal to the size leaves no byte for the pixels and is refused too.
    return offset < size ? (long)offset : -1;
}
