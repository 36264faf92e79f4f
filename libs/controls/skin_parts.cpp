// The skin engine's part drawing: every control part is one or more block
// transfers from the parts DC, in the conventions of the part table
// (masked, filled, edge and plain parts, three-piece strips).
#include <kemuictl/skin.h>
#include "gdi_util.h"
#include "skin_table.h"
#include <algorithm>

using namespace skin;
using kem::Repeat;

namespace {

// Draws skin controls by copying cells of the parts bitmap into the caller's DC, at positions
// taken from the tables in namespace skin. A method typically fetches both DCs, returns FALSE if
// one is missing, turns the state bits into a table row and a cell index, and leaves the transfers
// to the helpers at the top. Piece sizes come from the tables, so a rectangle mostly sets where a
// part starts and how far its middle is repeated. Work that needs the old background goes through
// numbered scratch surfaces: slot 0 belongs to the drawing methods and slots 1 to 3 to PixelPart.
HDC Hdc(CDC* pDC)
{
    return pDC ? pDC->GetSafeHdc() : nullptr;
}

POINT Pt(int x, int y)
{
    POINT p = {x, y};
    return p;
}

POINT TopLeft(const RECT& r)
{
    return Pt(r.left, r.top);
}

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

// Draws a part at its full table size. The index goes unchecked into the part's four cells, so
// callers must bring it into 0 to 3 first; one mask serves all four states.
void Masked(HDC dst, int x, int y, HDC parts, const StatePart& p, int state)
{
    kem::DrawMasked(dst, x, y, p.cx, p.cy, parts, p.cell[state], p.mask);
}

// As Masked, but the caller gives the size, which lets the last copy of a repeated middle be cut
// short. The cut keeps the left or top of the cell, because the source position does not move.
void MaskedCut(HDC dst, int x, int y, int cx, int cy, HDC parts, const StatePart& p, int state)
{
    kem::DrawMasked(dst, x, y, cx, cy, parts, p.cell[state], p.mask);
}

// A three-piece strip along x: first piece at the start, last flush with
// the end, the middle repeated between them (last copy cut). Ends are
// drawn by `end`, the middle by `middle`.
template <class End, class Middle>
void StripX(int left, int right, int firstW, int middleW, int lastW, End end, Middle middle)
{
    // Piece numbers 0 and 2 match the order of the table rows, with 1 being the middle. With
    // widths 10, 16 and 9 in a strip from 0 to 100, the last piece sits at 91 and the middle fills
    // 10 to 91 as five full copies and one pixel.
    end(0, left);
    end(2, right - lastW);
    Repeat(left + firstW, right - lastW, middleW, [&](int x, int w) { middle(x, w); });
}

// The same layout as StripX turned to run along y, with heights in place of widths.
template <class End, class Middle>
void StripY(int top, int bottom, int firstH, int middleH, int lastH, End end, Middle middle)
{
    end(0, top);
    end(2, bottom - lastH);
    Repeat(top + firstH, bottom - lastH, middleH, [&](int y, int h) { middle(y, h); });
}

// A brush selected into a DC for a scope.
class BrushIn {
public:
    BrushIn(HDC dc, COLORREF colour) : m_dc(dc), m_brush(CreateSolidBrush(colour))
    {
        m_old = SelectObject(dc, m_brush);
    }
    // The old brush goes back first, because a GDI object must not be deleted while it is still
    // selected into a DC.
    ~BrushIn()
    {
        SelectObject(m_dc, m_old);
        DeleteObject(m_brush);
    }

private:
    HDC m_dc;
    HBRUSH m_brush;
    HGDIOBJ m_old;
};

// Pixel operations between a destination area and a parts rectangle.
// blend: where the mask pixel is exactly black, each channel becomes
// (dst * (100 - p) + img * p) / 100; multiply: dst * img / 255.
void PixelPart(HDC dst, int x, int y, int cx, int cy, HDC parts, POINT image, const POINT* mask, int percent,
               bool multiply)
{
    if (cx <= 0 || cy <= 0)
        return;
    // Three different slots are needed because all three surfaces are in use at once: destination,
    // image and mask.
    kem::Offscreen* pd = kem::Scratch(1, cx, cy);
    kem::Offscreen* pi = kem::Scratch(2, cx, cy);
    kem::Offscreen* pm = kem::Scratch(3, cx, cy);
    if (!pd || !pi || !pm)
        return;
    kem::Offscreen &d = *pd, &i = *pi, &m = *pm;
    BitBlt(d.dc(), 0, 0, cx, cy, dst, x, y, SRCCOPY);
    BitBlt(i.dc(), 0, 0, cx, cy, parts, image.x, image.y, SRCCOPY);
    if (mask)
        BitBlt(m.dc(), 0, 0, cx, cy, parts, mask->x, mask->y, SRCCOPY);
    // GDI may batch its calls, so the copies above must be finished before the pixels are read
    // directly.
    GdiFlush();
    for (int yy = 0; yy < cy; ++yy)
        for (int xx = 0; xx < cx; ++xx) {
            DWORD s = i.at(xx, yy);
            DWORD& t = d.at(xx, yy);
            DWORD out = 0;
            // Multiplying can only keep or darken a channel: 200 with 100 gives 20000 / 255, cut
            // down to 78. The percentage and the mask play no part in this branch.
            if (multiply) {
                for (int sh = 0; sh <= 16; sh += 8)
                    out |= (DWORD)((((t >> sh) & 0xFF) * ((s >> sh) & 0xFF)) * (1.0 / 255)) << sh;
            } else {
                // A pixel whose mask is not black keeps the background copied in above, so the
                // final copy back leaves it unchanged on the destination.
                if (mask && (m.at(xx, yy) & 0xFFFFFF) != 0)
                    continue;
                // Fractions are cut off, not rounded: a destination of 100 and an image of 201 at
                // 50 percent give 150.5, stored as 150.
                for (int sh = 0; sh <= 16; sh += 8)
                    out |= (DWORD)((((t >> sh) & 0xFF) * (100 - percent) + ((s >> sh) & 0xFF) * percent) * 0.01)
                           << sh;
            }
            t = out;
        }
    BitBlt(dst, x, y, cx, cy, d.dc(), 0, 0, SRCCOPY);
}

}  // namespace

// --- buttons and marks ----------------------------------------------------------------

BOOL CKemSkinEngine::DrawButton(CDC* pDC, const RECT* rect, DWORD state)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    int face = state & 0xF;
    // Each face owns three consecutive rows of kPush, for left, middle and right. Face 3 starts at
    // row 3 and face 4 at row 6; other values fall back to the first set. The heights differ
    // between the sets (20, 22 and 36), and the rectangle's own height is not used.
    int first = face == 3 ? 3 : face == 4 ? 6 : 0;
    int s = PushStateIndex(state);
    const StatePart* row = &kPush[first];
    StripX(rect->left, rect->right, row[0].cx, row[1].cx, row[2].cx,
           [&](int piece, int x) { Masked(dc, x, rect->top, parts, row[piece], s); },
           [&](int x, int w) { kem::DrawPlain(dc, x, rect->top, w, row[1].cy, parts, row[1].cell[s]); });
    return TRUE;
}

BOOL CKemSkinEngine::DrawCheckMark(CDC* pDC, const RECT* rect, DWORD state)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    // The low four bits choose the family of marks: kind 0 has three rows, for unmarked, checked
    // and third state, and kind 1 has rows 3 and 4. Other kinds return FALSE.
    int kind = state & 0xF, row;
    if (kind == 0) {
        DWORD marks = state & (KEMSKIN_CHECKED | KEMSKIN_THIRD);
        row = marks == KEMSKIN_CHECKED ? 1 : marks == KEMSKIN_THIRD ? 2 : 0;
    } else if (kind == 1) {
        row = (state & KEMSKIN_CHECKED) ? 4 : 3;
    } else {
        return FALSE;
    }
    Masked(dc, rect->left, rect->top, parts, kCheck[row], StateIndex(state));
    return TRUE;
}

BOOL CKemSkinEngine::DrawTabButton(CDC* pDC, const RECT* rect, DWORD state)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    // Tabs have no state cells, only a checked and an unchecked set of three pieces, so the other
    // state bits make no difference here.
    const ImagePart* row = &kTab[(state & KEMSKIN_CHECKED) ? 3 : 0];
    StripX(rect->left, rect->right, row[0].cx, row[1].cx, row[2].cx,
           [&](int piece, int x) {
               kem::DrawMasked(dc, x, rect->top, row[piece].cx, row[piece].cy, parts, row[piece].image,
                               row[piece].mask);
           },
           [&](int x, int w) { kem::DrawPlain(dc, x, rect->top, w, row[1].cy, parts, row[1].image); });
    return TRUE;
}

BOOL CKemSkinEngine::DrawBumpyButton(CDC* pDC, int x, int y, DWORD state)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !parts)
        return FALSE;
    // Here each state has its own mask as well as its own image, so both must be picked with the
    // same index and the same checked flag.
    int s = StateIndex(state);
    bool checked = (state & KEMSKIN_CHECKED) != 0;
    kem::DrawMasked(dc, x, y, kBumpyCx, kBumpyCy, parts, checked ? kBumpyCheckedImage[s] : kBumpyImage[s],
                    checked ? kBumpyCheckedMask[s] : kBumpyMask[s]);
    return TRUE;
}

BOOL CKemSkinEngine::DrawSliderThumb(CDC* pDC, int x, int y, int row, int stateIndex)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    // The limits match the five rows of kSliderThumb and the four cells of a row; a new row in the
    // table needs a new limit here.
    if (!dc || !parts || row < 0 || row > 4 || stateIndex < 0 || stateIndex > 3)
        return FALSE;
    Masked(dc, x, y, parts, kSliderThumb[row], stateIndex);
    return TRUE;
}

// --- scroll bars -----------------------------------------------------------------------------

BOOL CKemSkinEngine::DrawScrollBarPart(CDC* pDC, const RECT* rect, DWORD state)
{
    int kind = state & 0xF;
    // Kinds with this bit set count as drawn although nothing is painted, and the test comes
    // before the null checks, so they succeed even without a DC or rectangle.
    if (kind & 8)
        return TRUE;
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    int s = StateIndex(state);
    // Kinds 0 to 3 are the arrow buttons. These are their rows in kScroll: the first and last
    // arrow of the vertical bar, then the same pair of the horizontal bar.
    const int arrows[4] = {0, 4, 9, 13};
    if (kind < 4) {
        Masked(dc, rect->left, rect->top, parts, kScroll[arrows[kind]], s);
        return TRUE;
    }
    // Kinds 4 and 5 are the vertical and horizontal track, 6 and 7 the vertical and horizontal
    // thumb.
    bool vertical = kind == 4 || kind == 6;
    bool thumb = kind >= 6;
    // Horizontal rows start at 9; within a direction the track starts at offset 1 and the thumb at
    // 5. Kind 7 therefore starts at row 14 and takes rows 14 to 17.
    const StatePart* row = &kScroll[(vertical ? 0 : 9) + (thumb ? 5 : 1)];
    // rows: [0] start cap, [1] middle, [2] grip (thumbs) or end cap, [3] end cap of thumbs
    const StatePart& start = row[0];
    const StatePart& middle = row[1];
    const StatePart& end = thumb ? row[3] : row[2];
    int lo = vertical ? rect->top : rect->left;
    int hi = vertical ? rect->bottom : rect->right;
    int capLen = vertical ? start.cy : start.cx;
    // A thumb with no room between its caps is stretched about its midpoint to two caps plus 4
    // pixels, even past the rectangle. With 8-pixel caps, 100 to 110 becomes 95 to 115.
    if (thumb && 2 * capLen >= hi - lo) {
        int m = (lo + hi) / 2;
        lo = m - (capLen + 2);
        hi = m + (capLen + 2);
    }
    // Hides the direction from the steps below: pos and len run along the bar, while the other
    // side always takes the part's own size and the rectangle's edge.
    auto at = [&](int pos, int len, const StatePart& p) {
        if (vertical)
            MaskedCut(dc, rect->left, pos, p.cx, len, parts, p, s);
        else
            MaskedCut(dc, pos, rect->top, len, p.cy, parts, p, s);
    };
    int startLen = capLen, endLen = vertical ? end.cy : end.cx, midLen = vertical ? middle.cy : middle.cx;
    at(lo, startLen, start);
    at(hi - endLen, endLen, end);
    Repeat(lo + startLen, hi - endLen, midLen, [&](int pos, int len) { at(pos, len, middle); });
    if (thumb) {
        const StatePart& grip = row[2];
        int gripLen = vertical ? grip.cy : grip.cx;
        int room = (hi - endLen) - (lo + startLen);
        // The grip is centred in the space between the caps and left out if it does not fit. A
        // 40-pixel thumb with 8-pixel caps leaves 24, so a 5-pixel grip starts 9 pixels after the
        // first cap.
        if (room >= gripLen)
            at(lo + startLen + (room - gripLen) / 2, gripLen, grip);
    }
    return TRUE;
}

// Paints the masks of the two arrow buttons as plain pixels, one at each end of the bar, and
// leaves everything between them untouched. The row numbers are those of the arrows in
// DrawScrollBarPart.
BOOL CKemSkinEngine::DrawScrollBarShape(CDC* pDC, const RECT* rect, BOOL vertical)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    const StatePart& first = kScroll[vertical ? 0 : 9];
    const StatePart& last = kScroll[vertical ? 4 : 13];
    kem::DrawPlain(dc, rect->left, rect->top, first.cx, first.cy, parts, first.mask);
    if (vertical)
        kem::DrawPlain(dc, rect->left, rect->bottom - last.cy, last.cx, last.cy, parts, last.mask);
    else
        kem::DrawPlain(dc, rect->right - last.cx, rect->top, last.cx, last.cy, parts, last.mask);
    return TRUE;
}

// --- edit faces and borders ---------------------------------------------------------------------

BOOL CKemSkinEngine::DrawDropButton(CDC* pDC, const RECT* rect, DWORD state, COLORREF inner)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    int w = Width(*rect), h = Height(*rect);
    kem::Offscreen* scratch = kem::Scratch(0, w, h);
    if (!scratch)
        return FALSE;
    kem::Offscreen& off = *scratch;
    // The background is copied in first because the masked pieces leave parts of it visible; the
    // finished face then reaches the screen in a single copy.
    BitBlt(off.dc(), 0, 0, w, h, dc, rect->left, rect->top, SRCCOPY);
    // The brush is selected into the scratch DC, not the caller's, because the filled pieces are
    // drawn there.
    BrushIn brush(off.dc(), inner);
    int cell = state & 0xFF;
    if (cell > 3)
        cell = 0;
    // The flags are tested in this order, so 0x100 wins over 0x200 and 0x200 over 0x400. Row 2 is
    // the plain right end and the only one of the four with a fill position, hence the separate
    // DrawFilled call.
    int endRow = (state & 0x100) ? 3 : (state & 0x200) ? 4 : (state & 0x400) ? 5 : 2;
    const StatePart& end = kEdit[endRow];
    int endX = w - end.cx;
    if (endRow == 2)
        kem::DrawFilled(off.dc(), endX, 0, end.cx, end.cy, parts, end.cell[cell], end.mask, end.fill);
    else
        Masked(off.dc(), endX, 0, parts, end, cell);
    // With 0x8000 set only the end piece is drawn and the rest keeps its background. Otherwise, in
    // a face 120 wide with an 11-pixel end, the middle runs from 12 to 109.
    if (!(state & 0x8000)) {
        const StatePart& left = kEdit[0];
        const StatePart& middle = kEdit[1];
        kem::DrawFilled(off.dc(), 0, 0, left.cx, left.cy, parts, left.cell[cell], left.mask, left.fill);
        Repeat(left.cx, endX, middle.cx,
               [&](int x, int cw) { MaskedCut(off.dc(), x, 0, cw, middle.cy, parts, middle, cell); });
    }
    BitBlt(dc, rect->left, rect->top, w, h, off.dc(), 0, 0, SRCCOPY);
    return TRUE;
}

BOOL CKemSkinEngine::DrawBorder(CDC* pDC, const RECT* rect, int variant, COLORREF colour)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    bool enabled = (variant & 3) == 0;
    // An all-ones colour means that no colour was given: the pieces are then drawn masked only,
    // without their fill.
    bool coloured = colour != (COLORREF)-1;
    BrushIn brush(dc, coloured ? colour : RGB(0, 0, 0));
    auto image = [&](const BorderPart& p) { return enabled ? p.enabled : p.disabled; };
    const BorderPart& br = kBorder[3];
    // The far corners are placed with the size of part 3, which works because all four corner
    // parts are 13 by 13. A border from 0 to 100 puts its right corners at 87.
    int right = rect->right - br.cx, bottom = rect->bottom - br.cy;
    struct At {
        int part, x, y;
    } corners[] = {{0, rect->left, rect->top}, {2, right, rect->top}, {3, right, bottom}, {1, rect->left, bottom}};
    for (const At& c : corners) {
        const BorderPart& p = kBorder[c.part];
        if (coloured)
            kem::DrawFilled(dc, c.x, c.y, p.cx, p.cy, parts, image(p), p.mask, p.fill);
        else
            kem::DrawMasked(dc, c.x, c.y, p.cx, p.cy, parts, image(p), p.mask);
    }
    // The edges have no fill position, so the raster operation carries the choice between coloured
    // and uncoloured that the corners make by calling different functions. Both tests must stay in
    // step.
    DWORD rop = coloured ? 0x30032A : 0x220326;
    const BorderPart &left = kBorder[4], &rightEdge = kBorder[5], &top = kBorder[6], &bot = kBorder[7];
    Repeat(rect->left + kBorder[0].cx, right, top.cx, [&](int x, int w) {
        kem::DrawMaskRop(dc, x, rect->top, w, top.cy, parts, image(top), top.mask, rop);
    });
    Repeat(rect->left + kBorder[1].cx, right, bot.cx, [&](int x, int w) {
        kem::DrawMaskRop(dc, x, rect->bottom - bot.cy, w, bot.cy, parts, image(bot), bot.mask, rop);
    });
    Repeat(rect->top + kBorder[0].cy, bottom, left.cy, [&](int y, int h) {
        kem::DrawMaskRop(dc, rect->left, y, left.cx, h, parts, image(left), left.mask, rop);
    });
    Repeat(rect->top + kBorder[2].cy, bottom, rightEdge.cy, [&](int y, int h) {
        kem::DrawMaskRop(dc, rect->right - rightEdge.cx, y, rightEdge.cx, h, parts, image(rightEdge),
                         rightEdge.mask, rop);
    });
    return TRUE;
}

// --- panel, popup frame, menu items ----------------------------------------------------------------

BOOL CKemSkinEngine::DrawPanel(CDC* pDC, const RECT* panel, const RECT* clip, int percent)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !panel || !clip || !parts)
        return FALSE;
    // Keeps both weights, percent and 100 - percent, from going negative in the blends below.
    percent = std::max(0, std::min(100, percent));
    const RECT &left = kPanel[0], &middle = kPanel[1], &right = kPanel[2];
    int h = Height(middle);
    int leftEnd = panel->left + Width(left);
    int rightStart = panel->right - Width(right);
    RECT r, piece;
    piece = {panel->left, panel->top, leftEnd, panel->top + h};
    // The clip only decides whether an end piece is drawn; one that touches it is blended whole.
    // Blending builds on what is already there, so painting twice over the same background makes
    // the panel stronger.
    if (IntersectRect(&r, &piece, clip)) {
        POINT m = TopLeft(kPanel[3]);
        PixelPart(dc, piece.left, piece.top, Width(left), h, parts, TopLeft(left), &m, percent, false);
    }
    piece = {rightStart, panel->top, panel->right, panel->top + h};
    if (IntersectRect(&r, &piece, clip)) {
        POINT m = TopLeft(kPanel[5]);
        PixelPart(dc, piece.left, piece.top, Width(right), h, parts, TopLeft(right), &m, percent, false);
    }
    // The middle, unlike the ends, is cut to the clip from left to right. An empty range draws
    // nothing.
    int from = std::max(leftEnd, (int)clip->left), to = std::min(rightStart, (int)clip->right);
    if (from < to) {
        kem::Offscreen* scratch = kem::Scratch(0, to - from, h);
        if (!scratch)
            return FALSE;
        kem::Offscreen& d = *scratch;
        BitBlt(d.dc(), 0, 0, to - from, h, dc, from, panel->top, SRCCOPY);
        GdiFlush();
        for (int y = 0; y < h; ++y) {
            // One pixel stands for its whole row, so the middle piece may change colour from top
            // to bottom but not from left to right.
            COLORREF c = GetPixel(parts, middle.left, middle.top + y);
            // A COLORREF keeps red in its low byte, while the scratch pixels keep blue there, so
            // the channels are swapped before blending.
            DWORD s = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
            for (int x = 0; x < to - from; ++x) {
                DWORD& t = d.at(x, y);
                DWORD out = 0;
                for (int sh = 0; sh <= 16; sh += 8)
                    out |= (DWORD)((((t >> sh) & 0xFF) * (100 - percent) + ((s >> sh) & 0xFF) * percent) * 0.01)
                           << sh;
                t = out;
            }
        }
        BitBlt(dc, from, panel->top, to - from, h, d.dc(), 0, 0, SRCCOPY);
    }
    return TRUE;
}

// Uses only the width and height of the rectangle: the frame is drawn from the DC's origin,
// whatever left and top say. Parts 0 to 8 form a grid of three by three, read row by row, and
// parts 9 to 12 are the corner masks.
BOOL CKemSkinEngine::DrawPopupFrame(CDC* pDC, const RECT* rect)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    int w = Width(*rect), h = Height(*rect);
    const RECT* f = kPopupFrame;
    int lw = Width(f[3]), rw = Width(f[5]), th = Height(f[1]), bh = Height(f[7]);
    Repeat(th, h - bh, Height(f[4]), [&](int y, int ch) {
        Repeat(lw, w - rw, Width(f[4]), [&](int x, int cw) { kem::DrawPlain(dc, x, y, cw, ch, parts, TopLeft(f[4])); });
    });
    Repeat(Width(f[0]), w - Width(f[2]), Width(f[1]),
           [&](int x, int cw) { kem::DrawPlain(dc, x, 0, cw, th, parts, TopLeft(f[1])); });
    Repeat(Width(f[6]), w - Width(f[8]), Width(f[7]),
           [&](int x, int cw) { kem::DrawPlain(dc, x, h - bh, cw, bh, parts, TopLeft(f[7])); });
    Repeat(Height(f[0]), h - Height(f[6]), Height(f[3]),
           [&](int y, int ch) { kem::DrawPlain(dc, 0, y, lw, ch, parts, TopLeft(f[3])); });
    Repeat(Height(f[2]), h - Height(f[8]), Height(f[5]),
           [&](int y, int ch) { kem::DrawPlain(dc, w - rw, y, rw, ch, parts, TopLeft(f[5])); });
    struct Corner {
        int image, mask, x, y;
    } corners[] = {{0, 9, 0, 0}, {2, 10, w - Width(f[2]), 0}, {6, 11, 0, h - Height(f[6])},
                   {8, 12, w - Width(f[8]), h - Height(f[8])}};
    // Nothing above paints the corner squares, so the pixels masked out here still show what was
    // in the DC before the call.
    for (const Corner& c : corners)
        kem::DrawMasked(dc, c.x, c.y, Width(f[c.image]), Height(f[c.image]), parts, TopLeft(f[c.image]),
                        TopLeft(f[c.mask]));
    return TRUE;
}

static BOOL DrawItemBackground(HDC dc, HDC parts, const RECT* rect, UINT code, const POINT (*table)[3], int cy)
{
    if (!dc || !rect || !parts)
        return FALSE;
    UINT state = code & 0xFF, position = (code >> 8) & 0xFF;
    if (state > 2 || position > 2)
        return FALSE;
    // The low byte is the state and the next one the position, each from 0 to 2. Code 0x0201 is
    // state 1 at position 2, which gives row 5.
    const POINT* pieces = table[state * 3 + position];
    StripX(rect->left, rect->right, kMenuItemCx, kMenuItemCx, kMenuItemCx,
           [&](int piece, int x) { kem::DrawPlain(dc, x, rect->top, kMenuItemCx, cy, parts, pieces[piece]); },
           [&](int x, int w) { kem::DrawPlain(dc, x, rect->top, w, cy, parts, pieces[1]); });
    return TRUE;
}

BOOL CKemSkinEngine::DrawPopupMenuItem(CDC* pDC, const RECT* rect, UINT code)
{
    return DrawItemBackground(Hdc(pDC), PartsDC(), rect, code, kMenuItem, kMenuItemCy);
}

BOOL CKemSkinEngine::DrawPopupMenuExItem(CDC* pDC, const RECT* rect, UINT code)
{
    return DrawItemBackground(Hdc(pDC), PartsDC(), rect, code, kContextItem, kContextItemCy);
}

// --- frames and captions ----------------------------------------------------------------------------

BOOL CKemSkinEngine::DrawDialogFrame(CDC* pDC, const RECT* rect)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    const int c = kCornerSize;
    int L = rect->left, T = rect->top, R = rect->right, B = rect->bottom;
    // The same order as the rows of kCorner: top left, top right, bottom left, bottom right.
    POINT at[4] = {Pt(L, T), Pt(R - c, T), Pt(L, B - c), Pt(R - c, B - c)};
    for (int i = 0; i < 4; ++i)
        kem::DrawMasked(dc, at[i].x, at[i].y, c, c, parts, kCorner[i][0], kCorner[i][1]);
    // An opaque ExtTextOutA without text fills the rectangle with the background colour, which
    // saves creating a brush for each line. It changes the DC's background colour, so the caller's
    // value is saved before the first line and restored after the last.
    auto hline = [&](int y, int x0, int x1, COLORREF col) {
        RECT r = {x0, y, x1, y + 1};
        if (x0 < x1) {
            SetBkColor(dc, col);
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        }
    };
    auto vline = [&](int x, int y0, int y1, COLORREF col) {
        RECT r = {x, y0, x + 1, y1};
        if (y0 < y1) {
            SetBkColor(dc, col);
            ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
        }
    };
    COLORREF oldBk = GetBkColor(dc);
    const COLORREF black = RGB(0, 0, 0), grey = RGB(0x4C, 0x4C, 0x4C);
    // Lines run only between the corners, so they do not paint over them. Left and top are one
    // black pixel wide; right and bottom are two black pixels with a grey one on the inside.
    hline(T, L + c, R - c, black);
    vline(L, T + c, B - c, black);
    vline(R - 1, T + c, B - c, black);
    vline(R - 2, T + c, B - c, black);
    vline(R - 3, T + c, B - c, grey);
    hline(B - 1, L + c, R - c, black);
    hline(B - 2, L + c, R - c, black);
    hline(B - 3, L + c, R - c, grey);
    SetBkColor(dc, oldBk);
    return TRUE;
}

BOOL CKemSkinEngine::DrawCaptionButton(CDC* pDC, const RECT* rect, int xOffset, int yOffset, int type,
                                       int stateIndex)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    // Types 0 to 3 are buttons, where a bad state index falls back to cell 0; types 7 and 8 are
    // menu bar pieces. Other types return TRUE with nothing drawn.
    if (type >= 0 && type <= 3) {
        if (stateIndex < 0 || stateIndex > 3)
            stateIndex = 0;
        Masked(dc, rect->left, rect->top, parts, kCaptionButton[type], stateIndex);
        return TRUE;
    }
    if (type == 7 || type == 8) {
        const RECT& piece = type == 7 ? kMenuBarHead : kMenuBarTile;
        // the window stays inside the piece
        if (xOffset < 0 || yOffset < 0 || xOffset >= Width(piece) || yOffset >= Height(piece))
            return TRUE;
        // The offset moves the start inside the piece, so less of it remains to copy: at offset
        // 300 the 390-pixel head has 90 left, or fewer if the rectangle is narrower.
        int w = std::min(Width(piece) - xOffset, Width(*rect));
        int h = std::min(Height(piece) - yOffset, Height(*rect));
        kem::DrawPlain(dc, rect->left, rect->top, w, h, parts, Pt(piece.left + xOffset, piece.top + yOffset));
        return TRUE;
    }
    return TRUE;
}

BOOL CKemSkinEngine::DrawCaption(CDC* pDC, const RECT* rect, DWORD state)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    bool active = (state & 3) == 0;
    // The 0x1000 bit is tested first and wins if both are set; with neither, nothing is drawn and
    // the call still succeeds. In a caption 500 wide, the 400-pixel head is followed by one
    // 80-pixel tile and 20 pixels of a second.
    if (state & 0x1000) {
        const RECT& head = active ? kFrameHeadActive : kFrameHeadInactive;
        const RECT& tile = active ? kFrameTileActive : kFrameTileInactive;
        int headW = std::min(Width(head), Width(*rect));
        kem::DrawPlain(dc, rect->left, rect->top, headW, Height(head), parts, TopLeft(head));
        Repeat(rect->left + Width(head), rect->right, Width(tile), [&](int x, int w) {
            kem::DrawPlain(dc, x, rect->top, w, Height(tile), parts, TopLeft(tile));
        });
    } else if (state & 0x2000) {
        const RECT& tile = active ? kDialogBandActive : kDialogBandInactive;
        Repeat(rect->left, rect->right, Width(tile), [&](int x, int w) {
            kem::DrawPlain(dc, x, rect->top, w, Height(tile), parts, TopLeft(tile));
        });
    }
    return TRUE;
}

BOOL CKemSkinEngine::DrawAlbumTab(CDC* pDC, const RECT* rect, BOOL withSwap)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !rect || !parts)
        return FALSE;
    const RECT &left = kAlbumTab[0], &middle = kAlbumTab[1], &right = kAlbumTab[2], &swap = kAlbumTab[3];
    int W = Width(*rect), h = Height(left);
    int rightX = W - Width(right);
    if (withSwap)
        rightX = std::max(W - Width(right) - Width(swap), Width(left));
    auto multiply = [&](const RECT& piece, int x, int w) {
        PixelPart(dc, rect->left + x, rect->top, w, h, parts, TopLeft(piece), nullptr, 0, true);
    };
    multiply(right, rightX, Width(right));
    multiply(left, 0, Width(left));
    if (withSwap)
        multiply(swap, rightX + Width(right), Width(swap));
    Repeat(Width(left), rightX, Width(middle), [&](int x, int w) { multiply(middle, x, w); });
    return TRUE;
}

BOOL CKemSkinEngine::DrawProgressPart(CDC* pDC, int x, int y, int index)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !parts || index < 0 || index > 8)
        return FALSE;
    // Image and mask are separate tables joined by index, so both need the same order and matching
    // sizes.
    const RECT& r = kProgress[index];
    kem::DrawMasked(dc, x, y, Width(r), Height(r), parts, TopLeft(r), TopLeft(kProgressMask[index]));
    return TRUE;
}

BOOL CKemSkinEngine::DrawProgressBar(CDC* pDC, int x, int y, int length, int index)
{
    HDC dc = Hdc(pDC), parts = PartsDC();
    if (!dc || !parts || index < 0 || index > 8)
        return FALSE;
    const RECT& r = kProgress[index];
    // Copies start at x and the last is cut at the end: a length of 100 with a 30-pixel piece
    // gives three copies and 10 pixels. The mask starts afresh with each copy.
    Repeat(x, x + length, Width(r), [&](int px, int w) {
        kem::DrawMasked(dc, px, y, w, Height(r), parts, TopLeft(r), TopLeft(kProgressMask[index]));
    });
    return TRUE;
}
