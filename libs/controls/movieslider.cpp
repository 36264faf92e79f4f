// CKemMovieSliderCtrl: the track bar's thumb over a groove with an in and
// an out mark. Background, groove and mark handles are kept as one picture
// so that moving the thumb repaints only the area under it.
#include <kemuictl/movieslider.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "gdi_util.h"
#include "msg_util.h"

namespace {

// Groove shades, dark to light: scheme A grey, scheme B teal.
const COLORREF kGrey[3] = {0x424242, 0x7A7A7A, 0x969696};
const COLORREF kTeal[3] = {0x40480E, 0x768719, 0x91A51F};

// Pixel values are kept well inside int so that the marks' sentinels and
// the handle arithmetic around them cannot overflow.
const double kPixelLimit = 0x3FFFFFFF;

int ToPixel(double v)
{
    return (int)std::max(-kPixelLimit, std::min(kPixelLimit, v));
}

// Falls back to 11 by 15 when there is no skin engine or its size is empty. GetItemRect and the
// gap in OnMarkDrag both build on this size.
SIZE MarkHandleSize()
{
    SIZE s = {11, 15};
    if (CKemSkinEngine* e = KemGetSkinEngine()) {
        SIZE k = e->GetSliderThumbSize(4);
        if (k.cx > 0 && k.cy > 0)
            s = k;
    }
    return s;
}

}  // namespace

CKemMovieSliderCtrl::CKemMovieSliderCtrl()
    : m_bkBitmap(nullptr), m_bkBits(nullptr), m_bkSize(), m_leftMargin(0), m_bottomMargin(2), m_track(),
      m_prevThumb(), m_insideMark(TRUE), m_hotPart(-1), m_inMark(KEMMS_NOMARK_IN), m_outMark(KEMMS_NOMARK_OUT)
{
}

// Destroying the window here, not in the base destructor, lets WM_DESTROY still reach this class's
// OnWndMsg. FreeBackground may run twice, which is harmless because it nulls what it frees.
CKemMovieSliderCtrl::~CKemMovieSliderCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    FreeBackground();
}

LPCSTR CKemMovieSliderCtrl::GetWndClassName() const
{
    return "KemMovieSliderCtrl";
}

// The pixels belong to the bitmap, so m_bkBits is dropped with it. A null m_bkBitmap makes Draw
// and WM_ERASEBKGND try to build the picture again.
void CKemMovieSliderCtrl::FreeBackground()
{
    if (m_bkBitmap)
        DeleteObject(m_bkBitmap);
    m_bkBitmap = nullptr;
    m_bkBits = nullptr;
    m_bkSize = SIZE{0, 0};
}

// --- marks ---------------------------------------------------------------------------------

double CKemMovieSliderCtrl::PixelsPerUnit() const
{
    // The range must not be empty; both callers test that first. Subtracting in double keeps a
    // very wide range from overflowing int. A track from 10 to 210 with a range of 0 to 100 gives
    // 2 pixels per unit.
    return (double)(m_track.right - m_track.left) / ((double)m_max - m_min);
}

// Marks are stored as client x coordinates, not as range values, which is why OnSize has to
// rescale them.
void CKemMovieSliderCtrl::SetMark(int in, int out)
{
    if (m_max == m_min) {
        // an empty range has no scale: the marks take the whole track
        m_inMark = m_track.left;
        m_outMark = m_track.right;
    } else {
        double k = PixelsPerUnit();
        // With the track starting at 10, a range from 0 and 2 pixels per unit, an in value of 25
        // lands on 10 + 50 = 60.
        m_inMark = in < m_min ? m_track.left : m_track.left + ToPixel(k * ((double)in - m_min) + 0.5);
        m_outMark = out > m_max ? m_track.right : m_track.left + ToPixel(k * ((double)out - m_min) + 0.5);
    }
    Rebuild();
}

// Reverses SetMark's scale: pixel 60 in the same example gives 25 again. Where one pixel spans
// several units, the value read back can differ from the value set.
int CKemMovieSliderCtrl::MarkValue(int mark) const
{
    double k = m_max == m_min ? 0 : PixelsPerUnit();
    // Zero means an empty range or a track without width; dividing by it is avoided by answering
    // with the low end.
    if (k == 0)
        return m_min;
    return m_min + ToPixel((mark - m_track.left) / k + 0.5);
}

// Without a mark the section reaches to that end of the range.
int CKemMovieSliderCtrl::GetLeftMark() const
{
    return m_inMark == KEMMS_NOMARK_IN ? m_min : MarkValue(m_inMark);
}

int CKemMovieSliderCtrl::GetRightMark() const
{
    return m_outMark == KEMMS_NOMARK_OUT ? m_max : MarkValue(m_outMark);
}

void CKemMovieSliderCtrl::ClearMark()
{
    m_inMark = KEMMS_NOMARK_IN;
    m_outMark = KEMMS_NOMARK_OUT;
    Rebuild();
}

BOOL CKemMovieSliderCtrl::EnableInsideMark(BOOL inside)
{
    BOOL old = m_insideMark;
    // TRUE gives the teal shades to the section between the marks, FALSE to the rest. The former
    // setting is returned so that a caller can restore it.
    m_insideMark = inside;
    Rebuild();
    return old;
}

// --- geometry ------------------------------------------------------------------------------

BOOL CKemMovieSliderCtrl::GetItemRect(int part, RECT* rect) const
{
    if (part != KEMMS_OUTMARK && part != KEMMS_INMARK)
        return CKemSliderCtrl::GetItemRect(part, rect);
    if (!rect)
        return FALSE;
    // A handle is there only while it is drawn: a set mark inside its end.
    int mark = part == KEMMS_INMARK ? m_inMark : m_outMark;
    bool shown = part == KEMMS_INMARK ? mark != KEMMS_NOMARK_IN && mark >= m_track.left
                                      : mark != KEMMS_NOMARK_OUT && mark <= m_track.right;
    if (!shown) {
        SetRectEmpty(rect);
        return FALSE;
    }
    // The handle is centred on its mark: mark 60 with a width of 11 gives left 55 and right 66, so
    // five pixels lie on each side of it.
    SIZE h = MarkHandleSize();
    SetRect(rect, mark - h.cx / 2, 1, mark - h.cx / 2 + h.cx, 1 + h.cy);
    return TRUE;
}

int CKemMovieSliderCtrl::ItemHitTest(CPoint pt) const
{
    // The out mark is tested first because CreateBkBitmap draws it last: where handles meet, the
    // upper one gets the click.
    for (int part : {KEMMS_OUTMARK, KEMMS_INMARK}) {
        RECT r;
        if (GetItemRect(part, &r) && PtInRect(&r, pt))
            return part;
    }
    return CKemSliderCtrl::ItemHitTest(pt);
}

void CKemMovieSliderCtrl::OnSize(int cx, int cy)
{
    int oldLeft = m_track.left, oldWidth = m_track.right - m_track.left;
    int width = cx - 2 * m_leftMargin;
    // Keeps a mark at the same fraction of the track: with no margin, 50 of 200 becomes 100 of
    // 400. Sentinels are left alone, or scaling would turn "no mark" into a position. This must
    // run before SetRect replaces the old track.
    auto keep = [&](int& mark, int none) {
        if (mark == none || mark == oldLeft || oldWidth <= 0)
            return;
        float fraction = (float)(mark - oldLeft) / (float)oldWidth;
        mark = m_leftMargin + ToPixel((double)width * fraction);
    };
    keep(m_inMark, KEMMS_NOMARK_IN);
    keep(m_outMark, KEMMS_NOMARK_OUT);
    SetRect(&m_track, m_leftMargin, cy - m_bottomMargin - m_thumbH, cx - m_leftMargin, cy - m_bottomMargin);
    CreateBkBitmap(nullptr);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// --- background picture --------------------------------------------------------------------

void CKemMovieSliderCtrl::DrawGroove()
{
    int w = m_bkSize.cx, h = m_bkSize.cy;
    DWORD* bits = (DWORD*)m_bkBits;
    int d = m_track.left, r = m_track.right, e = m_track.bottom - m_thumbH / 2;
    // The bounds test is needed because the right corner reaches x = r, which equals the bitmap's
    // width when there is no margin.
    auto put = [&](int x, int y, int shade) {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        bool between = x >= m_inMark && x <= m_outMark;   // no marks: the whole groove
        COLORREF c = (between == (m_insideMark != FALSE) ? kTeal : kGrey)[shade];
        // Rows are stored bottom up, so y = 0 is row h - 1. COLORREF has blue above red and the
        // bitmap the reverse: 0x40480E is written as 0x0E4840.
        bits[(size_t)(h - 1 - y) * w + x] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    };
    // Lines run as GDI draws them: the end point is left out.
    auto row = [&](int y, int from, int to, int shade) {
        for (int x = std::max(from, 0); x < std::min(to, w); ++x)
            put(x, y, shade);
    };
    for (int shade = 0; shade < 2; ++shade) {   // dark, then middle one row lower
        int y = e - 3 + shade;
        // The corners step down and outward: with d = 0 and e = 20 the dark pass sets (2,17),
        // (1,18) and (0,19) on the left.
        for (int i = 0; i < 3; ++i) {
            put(d + 2 - i, y + i, shade);
            put(r - 2 + i, y + i, shade);
        }
        row(y, d + 2, r - 2, shade);
    }
    for (int y = e; y < e + 2; ++y) {
        put(d + 1, y, 2);
        put(r - 1, y, 2);
    }
    for (int y = e - 1; y <= e + 2; ++y)
        row(y, d + 2, r - 1, 2);
}

// Builds the picture in layers, each over the one before: background, groove, in handle, out
// handle, focus rectangle. The bitmap is reused while the client size stays the same.
void CKemMovieSliderCtrl::CreateBkBitmap(CDC*)
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    if (c.right <= 0 || c.bottom <= 0) {
        FreeBackground();
        return;
    }
    if (!m_bkBitmap || m_bkSize.cx != c.right || m_bkSize.cy != c.bottom) {
        FreeBackground();
        m_bkBitmap = KemCreateDIBSection(c.right, c.bottom, 32, &m_bkBits);
        if (!m_bkBitmap || !m_bkBits) {
            FreeBackground();
            return;
        }
        m_bkSize = SIZE{c.right, c.bottom};
    }
    kem::BitmapDC bk(m_bkBitmap);
    if (!bk.ok())
        return;
    HDC dc = bk.dc();
    tagKemBkGroundInfo info = {dc, c, {0, 0}};
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    // GDI may hold drawing calls back in a batch. Flushing brings the background into the bits
    // before DrawGroove writes there directly; otherwise it could land on top of the groove.
    GdiFlush();
    DrawGroove();
    CDC* pDC = CDC::FromHandle(dc);
    for (int part : {KEMMS_INMARK, KEMMS_OUTMARK}) {
        RECT r;
        if (GetItemRect(part, &r))
            DrawSlider(pDC, CPoint(r.left, r.top), 4, m_hotPart == part ? 1 : 0);
    }
    if (::GetFocus() == m_hWnd) {
        COLORREF old = ::SetBkColor(dc, 0x8386FE);
        ::DrawFocusRect(dc, &c);
        ::SetBkColor(dc, old);
    }
    GdiFlush();
}

void CKemMovieSliderCtrl::Rebuild()
{
    if (!m_hWnd)
        return;
    // Invalidating with erase leads to WM_ERASEBKGND, which copies the new picture, and WM_PAINT,
    // which adds the thumb. UpdateWindow does this at once, so a dragged handle keeps up with the
    // mouse.
    CreateBkBitmap(nullptr);
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
}

// --- painting ------------------------------------------------------------------------------

// Copies the background (all of it, or only over the thumb's last place
// on the screen) and draws the thumb, its bottom on the track's bottom.
void CKemMovieSliderCtrl::Draw(HDC dc, bool whole)
{
    if (!m_bkBitmap)
        CreateBkBitmap(nullptr);
    // m_prevThumb describes the screen, so printing into another DC must not change it.
    bool screen = !whole;
    if (m_bkBitmap) {
        kem::BitmapDC bk(m_bkBitmap);
        // An empty m_prevThumb means that the whole picture has just been copied and no old thumb
        // is left to cover.
        if (whole)
            ::BitBlt(dc, 0, 0, m_bkSize.cx, m_bkSize.cy, bk.dc(), 0, 0, SRCCOPY);
        else if (!IsRectEmpty(&m_prevThumb))
            ::BitBlt(dc, m_prevThumb.left, m_prevThumb.top, m_prevThumb.right - m_prevThumb.left,
                     m_prevThumb.bottom - m_prevThumb.top, bk.dc(), m_prevThumb.left, m_prevThumb.top, SRCCOPY);
    }
    RECT base;
    CKemSliderCtrl::GetItemRect(0, &base);
    RECT thumb = {base.left, m_track.bottom - m_thumbH, base.left + m_thumbW, m_track.bottom};
    int state = !::IsWindowEnabled(m_hWnd) ? 3 : m_tracking ? 2 : m_hotPart == 0 ? 1 : 0;
    DrawSlider(CDC::FromHandle(dc), CPoint(thumb.left, thumb.top), 2, (DWORD)state);
    if (screen)
        m_prevThumb = thumb;
}

// --- mouse ---------------------------------------------------------------------------------

void CKemMovieSliderCtrl::NotifyMark()
{
    // The getters convert the stored pixel, so the mark must be set before this call.
    int value = m_pressedPart == KEMMS_INMARK ? GetLeftMark() : GetRightMark();
    // a null lParam tells a mark from the thumb
    ::SendMessageA(::GetParent(m_hWnd), WM_HSCROLL, MAKEWPARAM(5, (WORD)value), 0);
}

// False leaves the press to the base class. On a handle the mark jumps to the cursor: one at 60,
// pressed at 63, moves to 63.
bool CKemMovieSliderCtrl::OnMarkPress(CPoint pt)
{
    int part = ItemHitTest(pt);
    if (part != KEMMS_INMARK && part != KEMMS_OUTMARK)
        return false;
    ::SetFocus(m_hWnd);
    // m_pressedPart and m_tracking together tell WM_MOUSEMOVE that a mark is being dragged.
    // Capture keeps the moves coming outside the window, hence the clamping of x in OnMarkDrag.
    m_pressedPart = part;
    ::SetCapture(m_hWnd);
    m_hover = 1;
    m_tracking = 1;
    int x = std::max((int)m_track.left, std::min((int)m_track.right, (int)pt.x));
    (part == KEMMS_INMARK ? m_inMark : m_outMark) = x;
    NotifyMark();
    Rebuild();
    return true;
}

void CKemMovieSliderCtrl::OnMarkDrag(CPoint pt)
{
    int x = std::max((int)m_track.left, std::min((int)m_track.right, (int)pt.x));
    int gap = MarkHandleSize().cx;   // the handles never overlap
    // The dragged mark stops and the other stays: with the in mark at 60 and handles 11 wide,
    // dragging the out mark to 65 puts it at 71.
    if (m_pressedPart == KEMMS_OUTMARK)
        m_outMark = std::max(x, m_inMark + gap);
    else
        m_inMark = std::min(x, m_outMark - gap);
    NotifyMark();
    Rebuild();
}

BOOL CKemMovieSliderCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        // When the thumb is wider than the handles, half its width is kept free at both ends of
        // the track.
        m_leftMargin = MarkHandleSize().cx < m_thumbW ? m_thumbW / 2 : 0;
        m_bottomMargin = 2;
        ::GetClientRect(m_hWnd, &m_track);
        break;
    }
    case WM_SIZE:
        OnSize((short)LOWORD(lParam), (short)HIWORD(lParam));
        break;
    case WM_MOVE:
        // The picture contains the background behind the control, so a move makes it anew instead
        // of only copying it.
        CreateBkBitmap(nullptr);
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    case WM_DESTROY:
        FreeBackground();
        break;
    case WM_ERASEBKGND:
        if (!m_bkBitmap)
            CreateBkBitmap(nullptr);
        if (m_bkBitmap) {
            kem::BitmapDC bk(m_bkBitmap);
            ::BitBlt((HDC)wParam, 0, 0, m_bkSize.cx, m_bkSize.cy, bk.dc(), 0, 0, SRCCOPY);
        }
        SetRectEmpty(&m_prevThumb);
        return kem::Answer(pResult, 1);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        Draw(dc, false);
        ::EndPaint(m_hWnd, &ps);
        return kem::Answer(pResult, 0);
    }
    case WM_PRINTCLIENT:
        Draw((HDC)wParam, true);
        return kem::Answer(pResult, 0);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (OnMarkPress(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam))))
            return kem::Answer(pResult, 0);
        break;
    case WM_MOUSEMOVE: {
        // The cast through short keeps the sign: under capture, positions left of or above the
        // window are negative.
        CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
        m_hotPart = ItemHitTest(pt);
        if (m_tracking && (m_pressedPart == KEMMS_INMARK || m_pressedPart == KEMMS_OUTMARK))
            OnMarkDrag(pt);
        break;
    }
    case WM_SETFOCUS:
    case WM_KILLFOCUS: {
        // the focus rectangle lives in the background picture
        LRESULT r = kem::BaseHandling<CKemSliderCtrl>(this, message, wParam, lParam);
        // The base handling has already run and may have ended the window. Returning here keeps
        // the message from reaching the base class twice.
        if (m_hWnd) {
            CreateBkBitmap(nullptr);
            ::InvalidateRect(m_hWnd, nullptr, TRUE);
        }
        return kem::Answer(pResult, r);
    }
    default:
        break;
    }
    return CKemSliderCtrl::OnWndMsg(message, wParam, lParam, pResult);
}
