// Block search: where one working picture lies against another, by
// normalised cross-correlation, coarse to fine.
#include "sthimage.h"
#include <limits.h>
#include <math.h>
#include <algorithm>

namespace {

// The pixel at top-down (x, y); callers stay inside the picture.
inline const BYTE* At(const CSthImage* img, int x, int y)
{
    // Rows lie bottom-up in memory, so top-down row 0 is the last one: in a picture 100 high, y =
    // 0 reads memory row 99.
    return img->GetBits() + (size_t)(img->GetHeight() - 1 - y) * img->GetStride() + (size_t)x * 4;
}

bool Usable(const CSthImgComponent* c)
{
    CSthImage* img = c ? c->GetImage() : nullptr;
    return img && img->IsValid() && img->GetBytesPerPixel() == 4 && img->GetWidth() > 0 && img->GetHeight() > 0;
}

}  // namespace

extern "C" CSthBlockSearch* GetBlockSearchInterface()
{
    return new (std::nothrow) CSthBlockSearch;
}

void CSthBlockSearch::Release()
{
    delete this;
}

// B's top-left corner is taken to lie at (dx, dy) in A. The first pass finds the channel means
// over the shared pixels, the second correlates the deviations from them. The score is the
// correlation times 2147483647, so no correlation gives 0.
BOOL CSthBlockSearch::Score(CSthImage* A, CSthImage* B, int dx, int dy, int* score)
{
    if (!A || !B || !A->IsValid() || !B->IsValid() || A->GetBytesPerPixel() != 4 || B->GetBytesPerPixel() != 4)
        return FALSE;
    int wa = A->GetWidth(), ha = A->GetHeight(), wb = B->GetWidth(), hb = B->GetHeight();
    long long l = std::max(0, dx), t = std::max(0, dy);
    // Overlap in A's coordinates, ends exclusive: A 100 wide, B 80 wide and dx = 30 give l = 30
    // and r = min(100, 110) = 100. The 64-bit sums keep a far offset from overflowing.
    long long r = std::min<long long>(wa, (long long)dx + wb), b = std::min<long long>(ha, (long long)dy + hb);
    // The overlap must span a tenth of the smaller side each way. Sides below 10 make that limit
    // 0, so the tests for an empty overlap are still needed.
    if (r - l < std::min(wa, wb) / 10 || b - t < std::min(ha, hb) / 10 || b <= t || r <= l)
        return FALSE;
    unsigned long long sa[3] = {0, 0, 0}, sb[3] = {0, 0, 0}, n = 0;
    for (int y = (int)t; y < b; y++) {
        const BYTE* pa = At(A, (int)l, y);
        const BYTE* pb = At(B, (int)l - dx, y - dy);
        for (int x = (int)l; x < r; x++, pa += 4, pb += 4) {
            if (pa[3] == STH_ALPHA_EMPTY || pb[3] == STH_ALPHA_EMPTY)
                continue;
            for (int c = 0; c < 3; c++)
                sa[c] += pa[c], sb[c] += pb[c];
            n++;
        }
    }
    if (n < 50)
        return FALSE;
    int ma[3], mb[3];
    // Whole-number means keep the deviations integers, so the row sums below are exact.
    for (int c = 0; c < 3; c++)
        ma[c] = (int)(sa[c] / n), mb[c] = (int)(sb[c] / n);
    double N = 0, DA = 0, DB = 0;
    for (int y = (int)t; y < b; y++) {
        const BYTE* pa = At(A, (int)l, y);
        const BYTE* pb = At(B, (int)l - dx, y - dy);
        long long rn = 0, ra = 0, rb = 0;
        for (int x = (int)l; x < r; x++, pa += 4, pb += 4) {
            if (pa[3] == STH_ALPHA_EMPTY || pb[3] == STH_ALPHA_EMPTY)
                continue;
            for (int c = 0; c < 3; c++) {
                long long da = pa[c] - ma[c], db = pb[c] - mb[c];
                rn += da * db, ra += da * da, rb += db * db;
            }
        }
        N += (double)rn, DA += (double)ra, DB += (double)rb;
    }
    // A picture without variation makes the product 0; the score then ends as INT_MIN, which
    // SearchRect does not accept because it needs a higher one.
    double v = DA * DB > 0 ? trunc(N * 2147483647.0 / sqrt(DA * DB)) : -1e300;
    if (score)
        *score = v <= INT_MIN ? INT_MIN : v >= INT_MAX ? INT_MAX : (int)v;
    return TRUE;
}

// Tries each offset in the range, right and bottom excluded; ties keep the first in row order.
// When nothing is kept, offset still receives INT_MAX twice.
BOOL CSthBlockSearch::SearchRect(CSthImage* A, CSthImage* B, const RECT& range, POINT* offset, int* score)
{
    POINT best = {INT_MAX, INT_MAX};
    int bestScore = INT_MIN;
    bool kept = false;
    for (int y = range.top; y < range.bottom; y++)
        for (int x = range.left; x < range.right; x++) {
            int s;
            if (Score(A, B, x, y, &s) && s > bestScore) {
                best.x = x, best.y = y, bestScore = s;
                kept = true;
            }
        }
    if (offset)
        *offset = best;
    if (score)
        *score = bestScore;
    return kept;
}

// Recurses to the coarsest scale first, then refines on the way back. R is in pixels of the
// current scale; each coarser level replaces it with the range for the next finer one. With a
// shortest side of 800 and smallest = 50, the scales searched are 16, 8, 4, 2 and 1.
BOOL CSthBlockSearch::SearchLevel(const CSthImgComponent* a, const CSthImgComponent* b, int smallest, int scale,
                                  int margin, RECT& R, POINT* offset, int* score)
{
    CSthImage* A = a->GetImage();
    CSthImage* B = b->GetImage();
    // Taken before R is halved and replaced, so at scale 1 this is still the offset at which the
    // pictures were placed.
    int cx = (R.left + R.right) / 2, cy = (R.top + R.bottom) / 2;
    int s = std::min({A->GetWidth(), A->GetHeight(), B->GetWidth(), B->GetHeight()});
    if (smallest < s / scale) {
        R.left /= 2, R.top /= 2, R.right /= 2, R.bottom /= 2;
        if (!SearchLevel(a, b, smallest, scale * 2, margin, R, offset, score))
            return FALSE;
    }
    if (scale == 1) {
        POINT boxOffset, rangeOffset;
        int boxScore, rangeScore;
        RECT box = {cx - 2, cy - 2, cx + 2, cy + 2};
        BOOL inBox = SearchRect(A, B, box, &boxOffset, &boxScore);
        BOOL inRange = SearchRect(A, B, R, &rangeOffset, &rangeScore);
        if (!inBox && !inRange)
            return FALSE;
        // The refined range wins a tie; the box around the placed offset wins only with a strictly
        // higher score.
        bool range = inRange && !(inBox && rangeScore < boxScore);
        if (offset)
            *offset = range ? rangeOffset : boxOffset;
        if (score)
            *score = range ? rangeScore : boxScore;
        return TRUE;
    }
    CSthImage* ra = A->CreateEmpty();
    CSthImage* rb = B->CreateEmpty();
    BOOL found = FALSE;
    POINT o;
    if (ra && rb && ra->CreateScaled(A, 1.0 / scale) && rb->CreateScaled(B, 1.0 / scale))
        found = SearchRect(ra, rb, R, &o, score);
    if (found) {
        if (offset)
            *offset = o;
        // One pixel here is two at the next finer scale: o.x = 10 with margin 3 gives 17 up to,
        // but not including, 23.
        R = RECT{2 * o.x - margin, 2 * o.y - margin, 2 * o.x + margin, 2 * o.y + margin};
    }
    if (ra)
        ra->Release();
    if (rb)
        rb->Release();
    return found;
}

BOOL CSthBlockSearch::Search(const CSthImgComponent* a, const CSthImgComponent* b, int divisor, int margin,
                             POINT* offset, int* score)
{
    if (!Usable(a) || !Usable(b) || divisor <= 0 || margin < 0)
        return FALSE;
    CSthImage* A = a->GetImage();
    CSthImage* B = b->GetImage();
    CSthPoint pa = a->GetPosition(), pb = b->GetPosition();
    // The reach each way is a fraction of the smaller side: widths 640 and 600 with divisor 10
    // search 60 pixels around the present offset.
    int gx = std::min(A->GetWidth(), B->GetWidth()) / divisor;
    int gy = std::min(A->GetHeight(), B->GetHeight()) / divisor;
    RECT R = {pb.x - pa.x - gx, pb.y - pa.y - gy, pb.x - pa.x + gx, pb.y - pa.y + gy};
    return SearchLevel(a, b, 50, 1, margin, R, offset, score);
}
