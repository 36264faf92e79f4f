// Surfaces: how the components of a list compose one picture (transparent
// averaging, sharp seams, soft seams with a blend band) and the overlays
// (crop outline, picture outlines).
#include "sthimage.h"
#include <math.h>
#include <string.h>
#include <algorithm>
#include <vector>

namespace {

// The pixel of a component's picture at a world point inside its rectangle.
inline BYTE* SourceAt(CSthImage* img, const CSthPoint& pos, int x, int y)
{
    // Rows are stored bottom-up while world y grows downwards: with height 10 and pos.y = 5, world
    // y = 5 is row 9 of the buffer.
    return img->GetBits() + (size_t)(img->GetHeight() - 1 - (y - pos.y)) * img->GetStride() + (size_t)(x - pos.x) * 4;
}

// The target pixel of a world point inside R.
inline BYTE* TargetAt(BYTE* target, const CSthRect& R, int x, int y)
{
    return target + ((size_t)(R.bottom - 1 - y) * R.Width() + (x - R.left)) * 4;
}

// Four bytes per pixel are required because SourceAt steps by 4 and the surfaces keep their
// working state in byte 3 of each source pixel.
inline bool HasPicture(const CSthImgComponent& c)
{
    CSthImage* img = c.GetImage();
    return img && img->IsValid() && img->GetBytesPerPixel() == 4;
}

// SendMessage returns only after the window has handled the step, so composing waits for it.
void SendStep(HWND wnd)
{
    if (wnd)
        SendMessage(wnd, WM_STH_STEP, 0, 0);
}

}  // namespace

void CSthSurface::Step() const
{
    SendStep(m_hWnd);
}

// Walks from tail to head, so a surface that overwrites ends with the head on top. Each shared
// pixel goes to the virtual BufferSubstitution, which may also write to the source picture. A step
// is sent even for a component that is skipped.
void CSthSurface::Run(BYTE* target, const CSthRect& R, CSthImgCompList* list)
{
    SIZE size = {R.Width(), R.Height()};
    for (POSITION pos = list->GetTailPosition(); pos;) {
        const CSthImgComponent& c = list->GetPrev(pos);
        CSthRect I = R.Intersect(c.GetWorldRect());
        if (HasPicture(c) && !I.IsRectEmpty()) {
            CSthImage* img = c.GetImage();
            CSthPoint p = c.GetPosition();
            for (int y = I.top; y < I.bottom; y++)
                for (int x = I.left; x < I.right; x++)
                    BufferSubstitution(TargetAt(target, R, x, y), size, POINT{x - R.left, y - R.top},
                                       SourceAt(img, p, x, y));
        }
        Step();
    }
}

// Target alpha counts the pictures averaged so far and must be 0 before the first. Values 100, 200
// and 50 give 100, then (200 + 100) / 2 = 150, then (50 + 150 * 2) / 3 = 116.
void CSthSurfaceTransparent::BufferSubstitution(BYTE* t, const SIZE&, POINT, BYTE* const s)
{
    if (s[3] == STH_ALPHA_EMPTY)
        return;
    int n = t[3];
    for (int c = 0; c < 3; c++)
        t[c] = (BYTE)((s[c] + t[c] * n) / (n + 1));
    t[3] = (BYTE)(n + 1);
}

namespace {

// How far the overlap O reaches from its centre o across the seam (along
// the seam's normal) before it ends on either side.
double Reach(const CSthRect& O, const CSthPoint& o, const CSthVector& s)
{
    if (s.length == 0)
        return 0;
    // These are the absolute parts of the seam's unit normal. A vertical seam has nx = 1 and ny =
    // 0, so the reach is the horizontal distance from o to the nearer side of O.
    double nx = fabs(s.y / s.length), ny = fabs(s.x / s.length);
    double rx = std::min(o.x - O.left, O.right - o.x), ry = std::min(o.y - O.top, O.bottom - o.y);
    double r = 1e300;
    // A normal part near 0 never meets that pair of sides, so it sets no limit and the division is
    // avoided.
    if (nx > 1e-12)
        r = std::min(r, rx / nx);
    if (ny > 1e-12)
        r = std::min(r, ry / ny);
    return r < 1e300 && r > 0 ? r : 0;
}

}  // namespace

// Visits each pair of components once, lays a seam through the centre of their overlap and calls
// PairOperation for every shared pixel. m_vSeam and m_dReach are set per pair and m_vPixel per
// pixel, before the call. Source alphas changed by one pair are seen by the later ones, so the
// order of the walk affects the result.
void CSthSubSurface::Run(BYTE* target, const CSthRect& R, CSthImgCompList* list)
{
    for (POSITION posA = list->GetTailPosition(); posA;) {
        POSITION nextA = posA;
        // GetPrev moves nextA to A's predecessor, which is both the start of the inner walk and
        // the next A.
        const CSthImgComponent& A = list->GetPrev(nextA);
        CSthRect wa = A.GetWorldRect();
        CSthRect IA = R.Intersect(wa);
        if (HasPicture(A) && !IA.IsRectEmpty()) {
            // Every component before A, from A's predecessor to the head.
            for (POSITION posB = nextA; posB;) {
                const CSthImgComponent& B = list->GetPrev(posB);
                if (!HasPicture(B))
                    continue;
                CSthRect wb = B.GetWorldRect();
                CSthRect C = IA.Intersect(wb);
                if (C.IsRectEmpty())
                    continue;
                // The seam comes from the full rectangles, not from C, so it stays in place
                // whichever part R of the picture is composed.
                CSthRect O = wa.Intersect(wb);
                CSthPoint o = O.Center();
                CSthPoint centreA = wa.Center(), centreB = wb.Center();
                double cax = centreA.x - o.x, cay = centreA.y - o.y;
                double cbx = centreB.x - o.x, cby = centreB.y - o.y;
                double la = hypot(cax, cay), lb = hypot(cbx, cby);
                double theta = 0;
                if (la * lb != 0) {
                    double cs = (cax * cbx + cay * cby) / (la * lb);
                    // Rounding can carry cs slightly past 1 or -1, where acos would return NaN.
                    theta = cs >= 1 ? 0 : cs <= -1 ? M_PI : acos(cs);
                    // acos gives no direction; the sign of the cross product tells which way to
                    // turn from A's centre to B's.
                    if (cs > -1 && cs < 1 && cax * cby - cay * cbx < 0)
                        theta = -theta;
                }
                double h = theta / 2;
                // Turning A's centre vector by half the angle gives the bisector. With centres at
                // (-10, 0) and (10, 0) from o, h is a quarter turn and the seam is (0, -10), a
                // vertical line between the pictures.
                m_vSeam.x = cax * cos(h) - cay * sin(h);
                m_vSeam.y = cay * cos(h) + cax * sin(h);
                m_vSeam.length = hypot(m_vSeam.x, m_vSeam.y);
                m_dReach = Reach(O, o, m_vSeam);
                bool q = h > 0;
                CSthImage* ia = A.GetImage();
                CSthImage* ib = B.GetImage();
                CSthPoint pa = A.GetPosition(), pb = B.GetPosition();
                for (int y = C.top; y < C.bottom; y++)
                    for (int x = C.left; x < C.right; x++) {
                        BYTE* sa = SourceAt(ia, pa, x, y);
                        BYTE* sb = SourceAt(ib, pb, x, y);
                        // Where either picture is empty there is nothing to divide, and the other
                        // keeps its state.
                        if (sa[3] == STH_ALPHA_EMPTY || sb[3] == STH_ALPHA_EMPTY)
                            continue;
                        m_vPixel.x = x - o.x;
                        m_vPixel.y = y - o.y;
                        m_vPixel.length = hypot(m_vPixel.x, m_vPixel.y);
                        // p tells the pixel's side of the seam and q the turn from A to B. When
                        // they differ the pixel lies on A's side and A goes first; in the example
                        // above that is x < 0, and also the seam line itself.
                        bool p = m_vPixel.length * m_vSeam.length != 0 &&
                                 m_vPixel.y * m_vSeam.x - m_vSeam.y * m_vPixel.x > 0;
                        BYTE* t = TargetAt(target, R, x, y);
                        if (p != q)
                            PairOperation(t, sa, sb);
                        else
                            PairOperation(t, sb, sa);
                    }
            }
        }
        SendStep(m_hWnd);
        posA = nextA;
    }
}

namespace {

// Expects source alphas of 0 at the start; its pairs then mark the loser of each pixel as hidden.
class CSharpPairs : public CSthSubSurface {
public:
    void PairOperation(BYTE* target, BYTE* first, BYTE* second) override
    {
        // A pixel hidden by an earlier pair must not win again, or it would paint over the picture
        // that beat it.
        if (first[3] != 0)
            return;
        memcpy(target, first, 3);
        second[3] = STH_ALPHA_HIDDEN;
    }
};

// Only alphas are changed here, never the target. In a source pixel 0 means not yet weighted, 1 to
// 253 a weight plus 1, and STH_ALPHA_HIDDEN or more no share at all.
class CSoftPairs : public CSthSubSurface {
public:
    explicit CSoftPairs(double width) : m_dWidth(width) {}
    void PairOperation(BYTE* target, BYTE* P, BYTE* Q) override
    {
        // Distance of the point from the seam line.
        const CSthVector& v = m_vPixel;
        const CSthVector& s = m_vSeam;
        double ss = s.x * s.x + s.y * s.y;
        // k * s is the foot of v on the seam line: s = (0, -10) and v = (3, 4) give k = -0.4, foot
        // (0, 4) and d = 3.
        double k = ss != 0 ? (v.x * s.x + v.y * s.y) / ss : 0;
        double d = hypot(v.x - k * s.x, v.y - k * s.y);
        // The band is as wide as the overlap allows: a band narrower than
        // the overlap ends in a step wherever the two pictures differ
        // (exposure, vignetting); a band set wider is kept.
        double b = m_dWidth > 0 ? std::max(m_dWidth, m_dReach) : m_dWidth;
        // A width of 0 or less skips the band and leaves a hard seam.
        if (b > 0 && d < b) {
            bool pHidden = P[3] >= STH_ALPHA_HIDDEN, qHidden = Q[3] >= STH_ALPHA_HIDDEN;
            if (pHidden && qHidden)
                return;
            // With P hidden, Q takes the full weight 253 unless an earlier pair already gave it
            // one, which is kept.
            if (pHidden) {
                if (Q[3] == 0)
                    Q[3] = 253;
                return;
            }
            if (qHidden) {
                if (P[3] == 0)
                    P[3] = 253;
                return;
            }
            // P's weight runs from 0.5 on the seam to 1 at the band's edge, and Q gets the rest.
            // For d = 5 and b = 20 they are 0.625 and 0.375, stored as alphas 158 and 95 when both
            // were 0.
            double w = d * 0.5 / b + 0.5;
            P[3] = Weighted(P[3], w);
            Q[3] = Weighted(Q[3], 1 - w);
            return;
        }
        // Q stays visible when P is already hidden; hiding both would leave this point without a
        // picture.
        if (P[3] >= STH_ALPHA_HIDDEN)
            return;
        if (P[3] == 0)
            P[3] = 253;
        Q[3] = STH_ALPHA_HIDDEN;
    }

private:
    double m_dWidth;
    // A weight w (0...1) given to a pixel, multiplied into the weight it
    // already has; alpha - 1 is the weight out of 252.
    static BYTE Weighted(BYTE alpha, double w)
    {
        // An untouched pixel counts as full weight. The result is at least 1, so a weighted pixel
        // is not mistaken for an untouched one.
        if (alpha == 0)
            return (BYTE)(1 - (int)(w * -252));
        return (BYTE)(1 - (int)((alpha - 1) * (1.0 / 252) * w * -252));
    }
};

}  // namespace

// Clearing the source alpha removes marks left by an earlier run. The copy also sets the target
// alpha to 0.
void CSthSurfaceSharpBlend::BufferSubstitution(BYTE* t, const SIZE&, POINT, BYTE* const s)
{
    if (s[3] == STH_ALPHA_EMPTY)
        return;
    s[3] = 0;
    memcpy(t, s, 4);
}

// The plain walk must come first: it resets the alphas the pairs test and fills the places where
// no pictures overlap.
void CSthSurfaceSharpBlend::Run(BYTE* target, const CSthRect& R, CSthImgCompList* list)
{
    CSthSurface::Run(target, R, list);
    CSharpPairs pairs;
    pairs.Run(target, R, list);
}

// The last walk of the soft blend: each picture adds its weighted share.
class CSthSoftWeighted : public CSthSurface {
public:
    explicit CSthSoftWeighted(const CSthSurfaceSoftBlend& owner) : m_owner(owner) { m_hWnd = owner.m_hWnd; }
    void BufferSubstitution(BYTE* t, const SIZE& size, POINT p, BYTE* const s) override
    {
        // A pixel that no pair gave a weight (alpha 0) has no share.
        if (s[3] > 253 || s[3] == 0 || t[3] < 2)
            return;
        DWORD sum = m_owner.m_pWeights[p.x + (size_t)p.y * size.cx];
        // All weights here are 0, so the colour is copied and the division below is avoided.
        if (sum == 0) {
            memcpy(t, s, 3);
            return;
        }
        // Each share is rounded to the nearest level, so that pictures that
        // agree keep their common value (truncated shares lost up to a
        // level per picture; exact halves on the seam line may gain one);
        // the sum saturates.
        for (int c = 0; c < 3; c++) {
            // With alphas 158 and 95 the sum is 251; two pixels of value 100 add 63 and 37, which
            // gives 100 again.
            DWORD v = t[c] + ((DWORD)(s[3] - 1) * s[c] + sum / 2) / sum;
            t[c] = (BYTE)(v > 255 ? 255 : v);
        }
    }

private:
    const CSthSurfaceSoftBlend& m_owner;
};

// Target alpha counts the pictures and must start at 0. The first leaves its colour; from the
// second on the colour is cleared to black, because the last walk adds shares to it.
void CSthSurfaceSoftBlend::BufferSubstitution(BYTE* t, const SIZE&, POINT, BYTE* const s)
{
    if (s[3] == STH_ALPHA_EMPTY)
        return;
    s[3] = 0;
    if (t[3] == 0) {
        memcpy(t, s, 3);
        t[3] = 1;
    } else {
        t[0] = t[1] = t[2] = 0;
        t[3]++;
    }
}

// The order matters: the first walk clears alphas and counts pictures, the pairs turn alphas into
// weights, the sums are collected, and the last walk divides by them.
void CSthSurfaceSoftBlend::Run(BYTE* target, const CSthRect& R, CSthImgCompList* list)
{
    if (R.IsRectEmpty())
        return;
    std::vector<DWORD> weights((size_t)R.Width() * R.Height(), 0);
    m_pWeights = weights.data();
    m_nStride = R.Width();
    CSthSurface::Run(target, R, list);
    CSoftPairs pairs(m_dWidth);
    pairs.m_hWnd = m_hWnd;
    pairs.Run(target, R, list);
    // Weight sums; a pixel that no pair reached (alpha 0) adds nothing.
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        const CSthImgComponent& c = list->GetNext(pos);
        CSthRect I = R.Intersect(c.GetWorldRect());
        if (!HasPicture(c) || I.IsRectEmpty())
            continue;
        CSthImage* img = c.GetImage();
        CSthPoint p = c.GetPosition();
        for (int y = I.top; y < I.bottom; y++)
            for (int x = I.left; x < I.right; x++) {
                BYTE a = SourceAt(img, p, x, y)[3];
                // Stored top-down with y - R.top, the same index CSthSoftWeighted forms from its
                // point, although the target's rows run bottom-up.
                if (a >= 1 && a < STH_ALPHA_HIDDEN)
                    weights[(size_t)(y - R.top) * R.Width() + (x - R.left)] += a - 1;
            }
    }
    CSthSoftWeighted weighted(*this);
    weighted.Run(target, R, list);
    // The vector is freed on return, so the pointer must not outlive this call.
    m_pWeights = nullptr;
    m_nStride = 0;
}

void CSthSurfaceCropArea::Run(BYTE* target, const CSthRect& R, CSthImgCompList*)
{
    const CSthRect& C = m_rcCrop;
    CSthRect I = R.Intersect(C);
    for (int y = I.top; y < I.bottom; y++)
        for (int x = I.left; x < I.right; x++) {
            // The two-pixel border is tested against C, not I, so a crop side outside R is not
            // drawn along R's edge.
            bool edge = y == C.top || y == C.top + 1 || y == C.bottom - 2 || y == C.bottom - 1 || x == C.left ||
                        x == C.left + 1 || x == C.right - 2 || x == C.right - 1;
            if (!edge)
                continue;
            BYTE* t = TargetAt(target, R, x, y);
            // The low byte of m_dwColor lands in byte 2: 0x0000FF sets only t[2], the byte the
            // selected outline below sets to 255.
            t[0] = (BYTE)(m_dwColor >> 16);
            t[1] = (BYTE)(m_dwColor >> 8);
            t[2] = (BYTE)m_dwColor;
        }
}

void CSthSurfaceFrame::Run(BYTE* target, const CSthRect& R, CSthImgCompList* list)
{
    int n = (int)list->GetCount(), k = list->m_nSelectCount, number = 0;
    for (POSITION pos = list->GetTailPosition(); pos;) {
        const CSthImgComponent& c = list->GetPrev(pos);
        // Counted before the rectangle test, so components outside R keep their number.
        number++;
        CSthRect wr = c.GetWorldRect();
        CSthRect I = R.Intersect(wr);
        if (I.IsRectEmpty())
            continue;
        // The selected components are the k at the head: with n = 5 and k = 2 they are numbers 4
        // and 5 counted from the tail.
        bool selected = number > n - k;
        int w = wr.Width(), h = wr.Height();
        for (int y = I.top; y < I.bottom; y++)
            for (int x = I.left; x < I.right; x++) {
                int xp = x - wr.left, yp = wr.bottom - 1 - y;
                // Each outline pixel is met once per component, so the inversion below does not
                // cancel itself at the corners. The top right corner is left out.
                bool outline = ((xp == 0 || xp == w - 1) && yp < h - 1) || ((yp == 0 || yp == h - 1) && xp < w - 1);
                if (!outline)
                    continue;
                BYTE* t = TargetAt(target, R, x, y);
                if (selected) {
                    t[0] = 0, t[1] = 0, t[2] = 255;
                } else {
                    t[0] = (BYTE)~t[0], t[1] = (BYTE)~t[1], t[2] = (BYTE)~t[2];
                }
            }
    }
}
