// The frame part of the framed controls: borders from the frame style, the
// client rule, non-client painting, the clip region for the parent's
// background, and the scroll bar operations that replace the system's.
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "gdi_util.h"

// Keeps the margins, the two scroll bars and the colour that make up a control's frame, and paints
// that frame. The style setter picks the margins and FrameChanged makes the system recalculate the
// frame; NcCalcSize then carves margins and shown bars out of the window rectangle and stores
// where the bars lie. Painting and the clip region rely on those stored bar rectangles, so a
// layout must come before either. The scroll bar operations work on the bars' own SCROLLINFO, not
// on the system's bars. Style and colour may be set before the window exists: nothing is painted
// then, and creation picks them up.
CKemDrawFrame::CKemDrawFrame(CWnd* owner)
    : m_left(0), m_top(0), m_right(0), m_bottom(0), m_vertBar(nullptr), m_horzBar(nullptr), m_frameStyle(0),
      m_innerColor(-1), m_frameOwner(owner)
{
    m_horzBar = new CKemScrollBar(owner, FALSE);
    m_vertBar = new CKemScrollBar(owner, TRUE);
}

CKemDrawFrame::~CKemDrawFrame()
{
    // Both bars are owned here through plain pointers and live exactly as long as the frame part.
    delete m_vertBar;
    delete m_horzBar;
}

// SWP_FRAMECHANGED makes the system send WM_NCCALCSIZE although size and position stay, which is
// how new margins or a newly shown bar reach the client rectangle. Without a window there is
// nothing to do.
void CKemDrawFrame::FrameChanged()
{
    if (HWND hwnd = m_frameOwner->GetSafeHwnd())
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED);
}

DWORD CKemDrawFrame::SetFrameStyle(DWORD style)
{
    DWORD old = m_frameStyle;
    m_frameStyle = style;
    // Every style change starts again from zero margins, so adjustments such as
    // CKemEdit::CentreTextLine have to follow this call.
    m_left = m_top = m_right = m_bottom = 0;
    // The edit face wins when both face flags are set. Its right margin grows from 11 to 20 to
    // make room for a button, the same 20 pixels that kem::OnDropButton tests.
    if (style & KEMFS_EDITFACE) {
        m_left = 12;
        m_top = m_bottom = 2;
        m_right = (style & (KEMFS_DROPBUTTON | KEMFS_SPINBUTTONS)) ? 20 : 11;
    } else if (style & KEMFS_FLATBORDER) {
        // Seven on each side stands in when there is no skin engine to give the sizes of the
        // border parts.
        m_left = m_top = m_right = m_bottom = 7;
        if (CKemSkinEngine* e = KemGetSkinEngine()) {
            m_left = e->GetBorderPartSize(4).cx;
            m_right = e->GetBorderPartSize(5).cx;
            m_top = e->GetBorderPartSize(6).cy;
            m_bottom = e->GetBorderPartSize(7).cy;
        }
    }
    // Both setters refresh the bars' copy of the colour, since the bars do not look it up in the
    // frame themselves.
    m_vertBar->m_innerColor = m_horzBar->m_innerColor = BarColor();
    FrameChanged();
    return old;
}

// Stores any value; IsColour decides at drawing time whether it is a colour. Returns the previous
// value, so a caller can put it back.
int CKemDrawFrame::SetInternalColor(int color)
{
    int old = m_innerColor;
    m_innerColor = color;
    m_vertBar->m_innerColor = m_horzBar->m_innerColor = BarColor();
    if (m_frameOwner->GetSafeHwnd()) {
        DrawNonClient();
        m_vertBar->Redraw();
        m_horzBar->Redraw();
    }
    return old;
}

// --- scroll bar operations -----------------------------------------------------------------

BOOL CKemDrawFrame::KemScrollBarEnable(int bar, UINT flags)
{
    // Only both arrows on or both off is supported. The flags that disable a single arrow are
    // refused with nothing changed.
    if (flags != ESB_ENABLE_BOTH && flags != ESB_DISABLE_BOTH)
        return FALSE;
    BYTE enabled = flags == ESB_ENABLE_BOTH;
    if (bar == SB_BOTH) {
        m_vertBar->m_enabled = m_horzBar->m_enabled = enabled;
        return TRUE;
    }
    CKemScrollBar* b = GetBar(bar);
    if (!b)
        return FALSE;
    b->m_enabled = enabled;
    return TRUE;
}

// Showing or hiding a bar changes the client size, so the frame is recalculated, not just
// repainted. An unknown bar returns before that.
BOOL CKemDrawFrame::KemScrollBarShow(int bar, BOOL show)
{
    if (bar == SB_BOTH) {
        m_vertBar->m_shown = m_horzBar->m_shown = show ? 1 : 0;
    } else if (CKemScrollBar* b = GetBar(bar)) {
        b->m_shown = show ? 1 : 0;
    } else {
        return FALSE;
    }
    FrameChanged();
    return TRUE;
}

BOOL CKemDrawFrame::KemScrollBarGetInfo(int bar, SCROLLINFO* info)
{
    CKemScrollBar* b = GetBar(bar);
    if (!b || !info)
        return FALSE;
    // Only the fields named in the caller's fMask are written; the others keep what the caller had
    // in them.
    const SCROLLINFO& s = b->m_info;
    if (info->fMask & SIF_RANGE) {
        info->nMin = s.nMin;
        info->nMax = s.nMax;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = s.nPage;
    if (info->fMask & SIF_POS)
        info->nPos = s.nPos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = s.nTrackPos;
    return TRUE;
}

int CKemDrawFrame::KemScrollBarSetInfo(int bar, const SCROLLINFO* info, BOOL redraw)
{
    CKemScrollBar* b = GetBar(bar);
    if (!b || !info)
        return 0;
    // The chosen fields are stored as given, without clamping the position to the range;
    // KemScrollBarSetPos and KemScrollBarSetRange do clamp.
    SCROLLINFO& s = b->m_info;
    if (info->fMask & SIF_RANGE) {
        s.nMin = info->nMin;
        s.nMax = info->nMax;
    }
    if (info->fMask & SIF_PAGE)
        s.nPage = info->nPage;
    if (info->fMask & SIF_POS)
        s.nPos = info->nPos;
    if (info->fMask & SIF_TRACKPOS)
        s.nTrackPos = info->nTrackPos;
    if (redraw)
        b->Redraw();
    return 0;
}

int CKemDrawFrame::KemScrollBarGetPos(int bar)
{
    CKemScrollBar* b = GetBar(bar);
    return b ? b->m_info.nPos : 0;
}

int CKemDrawFrame::KemScrollBarSetPos(int bar, int pos, BOOL redraw)
{
    CKemScrollBar* b = GetBar(bar);
    if (!b)
        return 0;
    SCROLLINFO& s = b->m_info;
    int old = s.nPos;
    // The track position keeps the requested value while the position is clamped: with a range of
    // 0 to 5, asking for 9 gives nTrackPos 9 and nPos 5.
    s.nTrackPos = pos;
    s.nPos = std::max(s.nMin, std::min(s.nMax, pos));
    if (redraw)
        b->Redraw();
    return old;
}

BOOL CKemDrawFrame::KemScrollBarGetRange(int bar, int* min, int* max)
{
    CKemScrollBar* b = GetBar(bar);
    if (!b)
        return FALSE;
    if (min)
        *min = b->m_info.nMin;
    if (max)
        *max = b->m_info.nMax;
    return TRUE;
}

BOOL CKemDrawFrame::KemScrollBarSetRange(int bar, int min, int max, BOOL redraw)
{
    CKemScrollBar* b = GetBar(bar);
    if (!b)
        return FALSE;
    SCROLLINFO& s = b->m_info;
    s.nMin = min;
    s.nMax = max;
    // The position is pulled into the new range: at 8, a change to 0..5 leaves it at 5. The
    // minimum is checked last and so wins if the two limits are reversed. The track position is
    // not touched.
    if (s.nPos > max)
        s.nPos = max;
    if (s.nPos < min)
        s.nPos = min;
    if (redraw)
        b->Redraw();
    return TRUE;
}

BOOL CKemDrawFrame::BarsProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The vertical bar is asked first, and the first shown bar that takes the message ends the
    // search. A hidden bar gets no messages here.
    for (CKemScrollBar* b : {m_vertBar, m_horzBar})
        if (b->m_shown && b->ProcessMessage(message, wParam, lParam, result))
            return TRUE;
    return FALSE;
}

// Unlike BarsProcessMessage, this reaches both bars whether they are shown or not.
void CKemDrawFrame::BarsAfterMessage(UINT message)
{
    m_vertBar->AfterMessage(message);
    m_horzBar->AfterMessage(message);
}

// --- client area ---------------------------------------------------------------------------

void CKemDrawFrame::NcCalcSize(NCCALCSIZE_PARAMS* params)
{
    // The first rectangle holds the proposed window on entry and must hold the client area on
    // return; the other two are left alone.
    if (params)
        NcCalcSize(&params->rgrc[0]);
}

void CKemDrawFrame::NcCalcSize(RECT* rect)
{
    // An empty rectangle leaves the bar rectangles of the last real layout in place.
    if (!rect || IsRectEmpty(rect))
        return;
    // Bars are kept in window coordinates: offsets from the window's corner.
    RECT window = *rect;
    // A hidden bar counts as zero wide, so the same arithmetic serves all four combinations of
    // bars.
    int vw = m_vertBar->m_shown ? KemGetSystemMetrics(SM_CXVSCROLL) : 0;
    int hh = m_horzBar->m_shown ? KemGetSystemMetrics(SM_CYHSCROLL) : 0;
    RECT client = *rect;
    // Inner bars sit between the border and the client area. For a 200 by 100 window with margins
    // of 7 and a vertical bar of 17, the client spans 7 to 176 across and the bar takes 176 to
    // 193, from 7 to 93 down.
    if (m_frameStyle & KEMFS_INNERBARS) {
        client.left += m_left;
        client.top += m_top;
        client.right -= m_right + vw;
        client.bottom -= m_bottom + hh;
        // A window smaller than its margins and bars gets an empty client area instead of a
        // reversed rectangle.
        if (client.right < client.left)
            client.right = client.left;
        if (client.bottom < client.top)
            client.bottom = client.top;
        SetRect(&m_vertBar->m_barRect, client.right, client.top, client.right + vw, client.bottom);
        SetRect(&m_horzBar->m_barRect, client.left, client.bottom, client.right, client.bottom + hh);
    } else {
        // Outer bars lie along the window's edge, outside the border, so they are taken off before
        // the margins. In the same 200 by 100 window the bar takes 183 to 200 over the full
        // height, and the client again ends at 176.
        client.right -= vw;
        client.bottom -= hh;
        SetRect(&m_vertBar->m_barRect, rect->right - vw, rect->top, rect->right, client.bottom);
        SetRect(&m_horzBar->m_barRect, rect->left, rect->bottom - hh, client.right, rect->bottom);
        client.left += m_left;
        client.top += m_top;
        client.right -= m_right;
        client.bottom -= m_bottom;
        if (client.right < client.left)
            client.right = client.left;
        if (client.bottom < client.top)
            client.bottom = client.top;
    }
    OffsetRect(&m_vertBar->m_barRect, -window.left, -window.top);
    OffsetRect(&m_horzBar->m_barRect, -window.left, -window.top);
    // A hidden bar would otherwise keep a position with no thickness; this clears it to all zeros.
    if (!m_vertBar->m_shown)
        SetRectEmpty(&m_vertBar->m_barRect);
    if (!m_horzBar->m_shown)
        SetRectEmpty(&m_horzBar->m_barRect);
    *rect = client;
}

// --- painting ------------------------------------------------------------------------------

namespace {

// The window and client rectangles of a window, both in window coordinates.
void WindowGeometry(HWND hwnd, RECT* window, RECT* client)
{
    RECT wr;
    ::GetWindowRect(hwnd, &wr);
    SetRect(window, 0, 0, wr.right - wr.left, wr.bottom - wr.top);
    ::GetClientRect(hwnd, client);
    // The client origin is taken through the screen: a window at (100, 50) whose client starts at
    // (107, 57) gives an offset of (7, 7).
    POINT at = {0, 0};
    ::ClientToScreen(hwnd, &at);
    OffsetRect(client, at.x - wr.left, at.y - wr.top);
}

bool IsColour(int value)
{
    // Rejects negative values, among them the -1 that means no colour, and anything above 24 bits.
    return value >= 0 && value <= 0xFFFFFF;
}

void Fill(HDC dc, const RECT& r, COLORREF colour)
{
    COLORREF old = SetBkColor(dc, colour);
    // An opaque text call with no text fills the rectangle with the background colour, which saves
    // creating and deleting a brush. The old colour is put back for the next user of the DC.
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, old);
}

}  // namespace

void CKemDrawFrame::DrawNonClient()
{
    HWND hwnd = m_frameOwner->GetSafeHwnd();
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!hwnd || !e)
        return;
    // The window DC has its origin at the window's corner and covers the frame, which matches the
    // coordinates the bar rectangles are kept in. It must be released on the way out.
    HDC dc = ::GetWindowDC(hwnd);
    if (!dc)
        return;
    CDC* pDC = CDC::FromHandle(dc);
    RECT window, client;
    WindowGeometry(hwnd, &window, &client);
    bool disabled = !::IsWindowEnabled(hwnd);
    if (m_frameStyle & (KEMFS_EDITFACE | KEMFS_FLATBORDER)) {
        // The face's rounded ends are masked: the background goes under them.
        tagKemBkGroundInfo info = {dc, window, {-client.left, -client.top}};
        ::SendMessageA(hwnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    }
    if (m_frameStyle & KEMFS_EDITFACE) {
        // The drop button wins over the spin buttons if both flags are set. 0x600 joins the two
        // arrow bits that CKemSpinEdit::DrawButton uses singly.
        DWORD state = (m_frameStyle & KEMFS_DROPBUTTON) ? 0x100 : (m_frameStyle & KEMFS_SPINBUTTONS) ? 0x600 : 0;
        if (disabled)
            state |= 3;
        if (IsColour(m_innerColor)) {
            int h = window.bottom;
            // Fills only the rows above and below the client area, which the control paints
            // itself. With a height of 22 and a client from 4 to 19, rows 2, 3 and 19 are filled.
            for (int y = 2; y <= h - 3; ++y) {
                if (y >= client.top && y < client.bottom)
                    continue;
                RECT row = {m_left, y, window.right - m_right, y + 1};
                Fill(dc, row, (COLORREF)m_innerColor);
            }
        }
        e->DrawDropButton(pDC, &window, state, IsColour(m_innerColor) ? (COLORREF)m_innerColor : (COLORREF)-1);
    } else if (m_frameStyle & KEMFS_FLATBORDER) {
        DrawFlatBorder(pDC, window);
    } else if (m_vertBar->m_shown && m_horzBar->m_shown) {
        // With neither face style, all that is left to paint is the square where the two bars
        // meet, which belongs to neither bar.
        RECT corner = {m_vertBar->m_barRect.left, m_horzBar->m_barRect.top, m_vertBar->m_barRect.right,
                       m_horzBar->m_barRect.bottom};
        tagKemBkGroundInfo info = {dc, corner, {0, 0}};
        ::SendMessageA(hwnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    }
    ::ReleaseDC(hwnd, dc);
}

void CKemDrawFrame::DrawFlatBorder(CDC* pDC, const RECT& window)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    HWND hwnd = m_frameOwner->GetSafeHwnd();
    if (!e || !pDC)
        return;
    RECT border = window;
    bool inner = (m_frameStyle & KEMFS_INNERBARS) != 0;
    // Outer bars are not enclosed by the border, which stops 2 pixels short of them: in a window
    // 200 wide with a 17 pixel bar, the border ends at 181 and the bar starts at 183.
    if (!inner) {
        if (m_vertBar->m_shown)
            border.right -= KemGetSystemMetrics(SM_CXVSCROLL) + 2;
        if (m_horzBar->m_shown)
            border.bottom -= KemGetSystemMetrics(SM_CYHSCROLL) + 2;
    } else if (m_vertBar->m_shown && m_horzBar->m_shown && IsColour(m_innerColor)) {
        // Inner bars leave a square inside the border that neither of them covers, so it takes the
        // inner colour.
        RECT corner = {m_vertBar->m_barRect.left, m_horzBar->m_barRect.top, m_vertBar->m_barRect.right,
                       m_horzBar->m_barRect.bottom};
        Fill(pDC->GetSafeHdc(), corner, (COLORREF)m_innerColor);
    }
    int variant = hwnd && !::IsWindowEnabled(hwnd) ? 3 : 0;
    e->DrawBorder(pDC, &border, variant, IsColour(m_innerColor) ? (COLORREF)m_innerColor : (COLORREF)-1);
}

// --- clip region ---------------------------------------------------------------------------

LRESULT CKemDrawFrame::CreateClipRgn(HRGN* region)
{
    HWND hwnd = m_frameOwner->GetSafeHwnd();
    HWND parent = hwnd ? ::GetParent(hwnd) : nullptr;
    if (!region)
        return 0;
    *region = nullptr;
    if (!parent)
        return 0;
    RECT r;
    ::GetWindowRect(hwnd, &r);
    if (IsRectEmpty(&r))
        return 0;
    ::MapWindowPoints(nullptr, parent, (POINT*)&r, 2);
    bool inner = (m_frameStyle & KEMFS_INNERBARS) != 0;
    // The body is the part the border encloses, shortened exactly as DrawFlatBorder does it; the
    // two must stay in step or the region will not match the painting.
    RECT body = r;
    if (!inner) {
        if (m_vertBar->m_shown)
            body.right -= KemGetSystemMetrics(SM_CXVSCROLL) + 2;
        if (m_horzBar->m_shown)
            body.bottom -= KemGetSystemMetrics(SM_CYHSCROLL) + 2;
    }
    int w = body.right - body.left, h = body.bottom - body.top;
    HRGN result = nullptr;
    CKemSkinEngine* e = KemGetSkinEngine();
    if ((m_frameStyle & KEMFS_FLATBORDER) && e && w > 0 && h > 0) {
        kem::Offscreen off(w, h);
        if (off.ok()) {
            RECT all = {0, 0, w, h};
            Fill(off.dc(), all, RGB(0, 0, 0));
            // The inside is painted white before the border goes on in white, so both form one
            // shape against the black ground.
            RECT in = {m_left, m_top, w - m_right, h - m_bottom};
            Fill(off.dc(), in, RGB(255, 255, 255));
            e->DrawBorder(CDC::FromHandle(off.dc()), &all, 0, RGB(255, 255, 255));
            // GDI may still hold drawing calls in its batch, so they are flushed before the pixels
            // are read directly.
            GdiFlush();
            result = KemRegionFromShape(off.bits(), w, h);
            if (result)
                OffsetRgn(result, body.left, body.top);
        }
    }
    // Without a skinned shape the region is the body less its margins. The two limits keep right
    // and bottom from falling before left and top in a tiny window.
    if (!result)
        result = CreateRectRgn(body.left + m_left, body.top + m_top, std::max(body.left + m_left, body.right - m_right),
                               std::max(body.top + m_top, body.bottom - m_bottom));
    // Inner bars already lie within the body; only outer ones have to be added.
    if (!inner && e) {
        for (CKemScrollBar* b : {m_vertBar, m_horzBar}) {
            int bw = b->m_barRect.right - b->m_barRect.left, bh = b->m_barRect.bottom - b->m_barRect.top;
            if (!b->m_shown || bw <= 0 || bh <= 0)
                continue;
            kem::Offscreen off(bw, bh);
            if (!off.ok())
                continue;
            RECT all = {0, 0, bw, bh};
            Fill(off.dc(), all, RGB(0, 0, 0));
            e->DrawScrollBarShape(CDC::FromHandle(off.dc()), &all, b->m_orientation);
            // Inverts the picture before it is read, so what DrawScrollBarShape left black becomes
            // white.
            PatBlt(off.dc(), 0, 0, bw, bh, DSTINVERT);
            GdiFlush();
            HRGN shape = KemRegionFromShape(off.bits(), bw, bh);
            if (!shape)
                continue;
            // The shape is built at (0, 0) and moved to its bar. Adding 2 undoes the gap taken off
            // the body, which gives the bar's left or top edge.
            if (b->m_orientation)
                OffsetRgn(shape, body.right + 2, r.top);
            else
                OffsetRgn(shape, r.left, body.bottom + 2);
            // CombineRgn copies the shape into the result, so the shape itself has to be deleted
            // here.
            CombineRgn(result, result, shape, RGN_OR);
            DeleteObject(shape);
        }
    }
    *region = result;
    return 1;
}
