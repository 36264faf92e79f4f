// The skinned scroll bar: geometry, hit test, painting off-screen into the
// owner's non-client area, and mouse handling that sends the owner the
// same WM_HSCROLL and WM_VSCROLL messages as the system's scroll bar.
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "gdi_util.h"

namespace {

// Minimum thumb length: caps and grip of the skin's thumb.
int MinThumb(BOOL vertical)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!e)
        return 21;
    int sum = 0;
    // Adds up the three parts along the bar's direction, so 4, 9 and 4 give 17. A sum of 0, as
    // from missing sizes, falls back to 21.
    for (int i : {5, 7, 8}) {
        SIZE s = e->GetScrollBarPartSize(i, vertical);
        sum += vertical ? s.cy : s.cx;
    }
    return sum > 0 ? sum : 21;
}

bool PrimaryButtonDown()
{
    // GetAsyncKeyState reports physical buttons, so swapped buttons have to be taken into account
    // here.
    int key = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(key) & 0x8000) != 0;
}

}  // namespace

// Starts hidden and disabled. In m_pressedPart and m_hotPart -1 means no part, and in m_innerColor
// it makes Redraw ask the owner for the background first.
CKemScrollBar::CKemScrollBar(CWnd* owner, BOOL vertical)
    : m_pressedPart(-1), m_timer(0), m_pressX(0), m_pressY(0), m_orientation(vertical ? 1 : 0), m_enabled(0),
      m_shown(0), m_hotPart(-1), m_info(), m_barRect(), m_owner(owner), m_pressPos(0), m_innerColor(-1)
{
    m_info.cbSize = sizeof m_info;
    m_firstArrow = {20, 20};
    m_secondArrow = {20, 19};
    if (CKemSkinEngine* e = KemGetSkinEngine()) {
        // The vertical arrows are measured for a horizontal bar too, which is why the geometry
        // uses cy as the arrow length in both directions. The defaults stay unless both sizes are
        // usable.
        SIZE a = e->GetScrollBarPartSize(0, TRUE), b = e->GetScrollBarPartSize(4, TRUE);
        if (a.cx > 0 && b.cx > 0) {
            m_firstArrow = a;
            m_secondArrow = b;
        }
    }
}

CKemScrollBar::~CKemScrollBar()
{
    // The timer belongs to the owner's window, so it is stopped only while that window exists.
    if (m_timer && m_owner && m_owner->GetSafeHwnd())
        ::KillTimer(m_owner->GetSafeHwnd(), m_timer);
}

int CKemScrollBar::TrackLength() const
{
    int length = m_orientation ? m_barRect.bottom - m_barRect.top : m_barRect.right - m_barRect.left;
    return length - m_firstArrow.cy - m_secondArrow.cy;
}

// Gives a part's rectangle in window coordinates: 0 and 2 are the first arrow, 1 and 3 the second,
// 4 the thumb and 5 the track. The numbers 0, 1 and 4 equal SB_LINEUP, SB_LINEDOWN and
// SB_THUMBPOSITION, but SB_PAGEUP and SB_PAGEDOWN are 2 and 3, so a page code from HitTest does
// not select the track here. An unknown part gives an empty rectangle and FALSE.
BOOL CKemScrollBar::GetPartRect(int part, RECT* rect) const
{
    if (!rect)
        return FALSE;
    const RECT& b = m_barRect;
    int a1 = m_firstArrow.cy, a2 = m_secondArrow.cy;
    int start = m_orientation ? b.top : b.left;
    int length = m_orientation ? b.bottom - b.top : b.right - b.left;
    int from, to;
    switch (part) {
    case 0:
    case 2:
        from = start, to = start + a1;
        break;
    case 1:
    case 3:
        from = start + length - a2, to = start + length;
        break;
    case 5:
        // A horizontal track begins one pixel inside the arrow. HitTest asks for the arrows first,
        // so that pixel counts as arrow.
        from = start + a1 - (m_orientation ? 0 : 1), to = start + length - a2;
        break;
    case 4: {
        int track = length - a1 - a2;
        int range = m_info.nMax - m_info.nMin;
        // With nothing to scroll or no room, the thumb fills the track, and the divisions below
        // are not reached with 0.
        if (range <= 0 || track <= 0) {
            from = start + a1, to = start + length - a2;
            break;
        }
        // u is the thumb's share of the track; nPage plays no part. A bar 200 long with arrows of
        // 20 and 19 has a track of 161, and a range of 400 gives u = 161 / 600, a thumb of 43
        // pixels.
        double u = (double)track / (length + range);
        int minimum = MinThumb(m_orientation);
        if (track * u < minimum)
            u = (double)minimum / track;
        // A track shorter than the minimum thumb would give more than 1 and make 1 - u negative
        // below.
        if (u > 1)
            u = 1;
        int pos = std::max(m_info.nMin, std::min(m_info.nMax, m_info.nPos));
        // The position spreads over the room the thumb leaves free. In the example above, position
        // 200 of 0 to 400 puts it 58 pixels after the first arrow, and nMax brings its end to the
        // end of the track, give or take rounding.
        from = start + a1 + (int)(track * (double)(pos - m_info.nMin) * (1 - u) / range);
        to = from + (int)(track * u);
        break;
    }
    default:
        SetRectEmpty(rect);
        return FALSE;
    }
    if (m_orientation)
        SetRect(rect, b.left, from, b.right, to);
    else
        SetRect(rect, from, b.top, to, b.bottom);
    return TRUE;
}

// Takes window coordinates and returns the SB_ code for the place, or -1 if the bar is hidden or
// missed.
int CKemScrollBar::HitTest(POINT pt) const
{
    if (!m_shown || !PtInRect(&m_barRect, pt))
        return -1;
    RECT r;
    if (GetPartRect(0, &r) && PtInRect(&r, pt))
        return SB_LINEUP;
    if (GetPartRect(1, &r) && PtInRect(&r, pt))
        return SB_LINEDOWN;
    if (GetPartRect(4, &r) && PtInRect(&r, pt))
        return SB_THUMBPOSITION;
    RECT track;
    if (!GetPartRect(5, &track) || !PtInRect(&track, pt))
        return -1;
    int at = m_orientation ? pt.y : pt.x;
    // r still holds the thumb from the test just above. Another GetPartRect into r in between
    // would break the choice between page up and page down.
    int thumbStart = m_orientation ? r.top : r.left;
    return at < thumbStart ? SB_PAGEUP : SB_PAGEDOWN;
}

POINT CKemScrollBar::WindowPoint(LPARAM lParam, bool client) const
{
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    HWND hwnd = m_owner->GetSafeHwnd();
    RECT window;
    ::GetWindowRect(hwnd, &window);
    if (client)
        ::ClientToScreen(hwnd, &pt);
    // m_barRect is kept relative to the window's corner, not to the client area, so points are
    // brought to the same origin.
    pt.x -= window.left;
    pt.y -= window.top;
    return pt;
}

POINT CKemScrollBar::CursorPoint() const
{
    POINT pt;
    ::GetCursorPos(&pt);
    RECT window;
    ::GetWindowRect(m_owner->GetSafeHwnd(), &window);
    return {pt.x - window.left, pt.y - window.top};
}

BOOL CKemScrollBar::HasCapture() const
{
    return ::GetCapture() == m_owner->GetSafeHwnd();
}

// The owner handles the message before this returns and may change the bar or destroy itself. The
// position travels in 16 bits, so 70000 arrives as 4464.
void CKemScrollBar::Send(int code, int pos)
{
    ::SendMessageA(m_owner->GetSafeHwnd(), ScrollMessage(), MAKEWPARAM(code, (WORD)pos), 0);
}

void CKemScrollBar::OnPress(POINT pt)
{
    if (!m_shown || !m_enabled || !m_owner || !m_owner->GetSafeHwnd())
        return;
    int part = HitTest(pt);
    if (part < 0)
        return;
    // Noted before Send, because the owner may move nPos while it handles the message. A thumb
    // drag counts from this value.
    m_pressPos = m_info.nPos;
    Send(part, m_info.nPos);
    if (!m_owner->GetSafeHwnd())
        return;     // the owner went away while handling it
    m_pressedPart = part;
    m_pressX = pt.x;
    m_pressY = pt.y;
    ::SetCapture(m_owner->GetSafeHwnd());
    // Arrows and track repeat by timer, first after 250 milliseconds. The thumb follows the mouse
    // and needs none.
    if (part != SB_THUMBPOSITION)
        m_timer = ::SetTimer(m_owner->GetSafeHwnd(), TimerId(), 250, nullptr);
    Redraw();
}

void CKemScrollBar::EndPress()
{
    if (m_timer)
        ::KillTimer(m_owner->GetSafeHwnd(), m_timer);
    m_timer = 0;
    m_pressedPart = -1;
    // Sent after the press is cleared, so messages that arrive while the owner handles it find no
    // press in progress.
    Send(SB_ENDSCROLL, 0);
}

BOOL CKemScrollBar::OnMouseMove(POINT pt)
{
    if (m_pressedPart == SB_THUMBPOSITION) {
        RECT thumb;
        GetPartRect(4, &thumb);
        int thumbLength = m_orientation ? thumb.bottom - thumb.top : thumb.right - thumb.left;
        // The pixels the thumb can travel. With none left a drag cannot change the position.
        int room = TrackLength() - thumbLength;
        if (room <= 0)
            return TRUE;
        int d = m_orientation ? pt.y - m_pressY : pt.x - m_pressX;
        long long span = (long long)m_info.nMax - m_info.nMin + 1;
        // Counts from the position at the press, so rounding does not add up from move to move.
        // With range 0 to 400, room 118 and a start at 200, 10 pixels give 200 + 401 * 10 / 118 =
        // 233. The 64-bit type keeps the product from overflowing.
        long long track = m_pressPos + span * d / room;
        // The captured mouse can go past the ends of the track, so the result is held within the
        // range.
        track = std::max<long long>(m_info.nMin, std::min<long long>(m_info.nMax, track));
        m_info.nTrackPos = (int)track;
        // nPos is left alone here; moving it is up to the owner that receives the message.
        Send(SB_THUMBTRACK, m_info.nTrackPos);
        Redraw();
        return TRUE;
    }
    int part = HitTest(pt);
    if (m_pressedPart >= 0) {
        // The pressed part looks pushed only while the pointer is over it, so a move may change
        // the picture.
        Redraw();
        return TRUE;
    }
    bool over = part == SB_LINEUP || part == SB_LINEDOWN || part == SB_THUMBPOSITION;
    if (!over) {
        m_hotPart = -1;
        Redraw();
        // The capture was taken to notice the pointer leaving a hot part, and it is given back
        // once that has happened.
        if (HasCapture())
            ::ReleaseCapture();
        return TRUE;
    }
    if (part != m_hotPart) {
        m_hotPart = part;
        Redraw();
    }
    return TRUE;
}

// TRUE means the bar has dealt with the message and result holds the answer. FALSE leaves it to
// the caller.
BOOL CKemScrollBar::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (!m_shown || !m_owner || !m_owner->GetSafeHwnd())
        return FALSE;
    HWND owner = m_owner->GetSafeHwnd();
    *result = 0;
    switch (message) {
    case WM_NCHITTEST: {
        POINT pt = WindowPoint(lParam, false);
        if (!PtInRect(&m_barRect, pt))
            return FALSE;
        *result = m_orientation ? HTVSCROLL : HTHSCROLL;
        return TRUE;
    }
    case WM_NCMOUSEMOVE: {
        int part = HitTest(WindowPoint(lParam, false));
        if (part == SB_LINEUP || part == SB_LINEDOWN || part == SB_THUMBPOSITION) {
            if (part != m_hotPart) {
                m_hotPart = part;
                Redraw();
            }
            // With the capture the owner still gets moves once the pointer has left the bar, as
            // WM_MOUSEMOVE, so the hot look can be taken off again.
            if (!HasCapture())
                ::SetCapture(owner);
        }
        return m_hotPart >= 0;
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam != (WPARAM)(m_orientation ? HTVSCROLL : HTHSCROLL))
            return FALSE;
        if (::GetFocus() != owner)
            ::SetFocus(owner);
        OnPress(WindowPoint(lParam, false));
        return TRUE;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are used by Windows and must be masked off before
        // comparing.
        if ((wParam & 0xFFF0) != SysCommand())
            return FALSE;
        if (::GetFocus() != owner)
            ::SetFocus(owner);
        OnPress(WindowPoint(lParam, false));
        return TRUE;
    case WM_TIMER:
        // After the first tick the same timer is set again, which shortens its interval to 50
        // milliseconds.
        if (wParam != TimerId() || m_pressedPart < 0)
            return FALSE;
        ::SetTimer(owner, TimerId(), 50, nullptr);
        // Repeats pause while the pointer is off the pressed part. Paging therefore stops when the
        // thumb arrives under the pointer, since HitTest then answers with the thumb.
        if (HitTest(CursorPoint()) == m_pressedPart)
            Send(m_pressedPart, 0);
        return TRUE;
    case WM_MOUSEMOVE:
        if (m_pressedPart < 0 && m_hotPart < 0)
            return FALSE;
        return OnMouseMove(WindowPoint(lParam, true));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
        POINT pt = WindowPoint(lParam, true);
        // While the owner has the capture, clicks on the bar come as client messages. They are
        // sent on as WM_SYSCOMMAND with screen coordinates, and that case leads to OnPress.
        if (!PtInRect(&m_barRect, pt))
            return FALSE;
        if (HitTest(pt) >= 0) {
            POINT screen = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
            ::ClientToScreen(owner, &screen);
            ::SendMessageA(owner, WM_SYSCOMMAND, SysCommand(), MAKELPARAM(screen.x, screen.y));
            Redraw();
        }
        return TRUE;
    }
    case WM_LBUTTONUP:
        if (m_pressedPart < 0 && m_hotPart < 0)
            return FALSE;
        if (HasCapture())
            ::ReleaseCapture();
        // Releasing the capture may already have ended the press through WM_CAPTURECHANGED. The
        // test avoids a second SB_ENDSCROLL.
        if (m_pressedPart >= 0)
            EndPress();
        Redraw();
        return TRUE;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK:
        return PtInRect(&m_barRect, WindowPoint(lParam, true));
    case WM_RBUTTONUP:
        return m_pressedPart >= 0 || m_hotPart >= 0;
    case WM_CAPTURECHANGED:
        // Losing the capture to another window ends a press.
        if ((HWND)lParam != owner && m_pressedPart >= 0) {
            EndPress();
            Redraw();
        }
        m_hotPart = -1;
        return FALSE;
    default:
        return FALSE;
    }
}

void CKemScrollBar::AfterMessage(UINT message)
{
    // The owner's own non-client painting can cover the bar, so the bar is drawn after it.
    if (message == WM_NCPAINT)
        Redraw();
}

void CKemScrollBar::Redraw()
{
    HWND owner = m_owner ? m_owner->GetSafeHwnd() : nullptr;
    int w = m_barRect.right - m_barRect.left, h = m_barRect.bottom - m_barRect.top;
    if (!m_shown || !owner || w <= 0 || h <= 0)
        return;
    HDC window = ::GetWindowDC(owner);
    if (!window)
        return;
    kem::Offscreen off(w, h, window);
    if (off.ok()) {
        RECT all = {0, 0, w, h};
        // Where the bar lies in the owner's client coordinates.
        RECT wr;
        ::GetWindowRect(owner, &wr);
        POINT client = {0, 0};
        ::ClientToScreen(owner, &client);
        // The background has to line up with the owner's client area. If that starts 2 pixels into
        // the window, a bar at 180 begins at client position 178.
        POINT origin = {m_barRect.left - (client.x - wr.left), m_barRect.top - (client.y - wr.top)};
        bool painted = false;
        if (m_innerColor == -1) {
            tagKemBkGroundInfo info = {off.dc(), all, origin};
            painted = ::SendMessageA(owner, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info) != 0;
        }
        // The owner did not paint the background, or a fixed colour is set, so it is drawn here.
        if (!painted) {
            POINT at = {m_barRect.left, m_barRect.top};
            KemDrawBkGround(CDC::FromHandle(off.dc()), m_innerColor, &all, &at);
        }
        bool inactive = !m_enabled || m_info.nMax <= m_info.nMin;
        POINT cursor = CursorPoint();
        int under = HitTest(cursor);
        // During a press only the pressed part can be highlighted, and only with the pointer over
        // it; the rest look normal. Page up and page down both count as the track.
        auto state = [&](int part) -> UINT {
            if (inactive)
                return KEMSKIN_INACTIVE;
            bool over = part == 5 ? (under == SB_PAGEUP || under == SB_PAGEDOWN) : under == part;
            if (m_pressedPart >= 0) {
                bool pressed = part == 5 ? (m_pressedPart == SB_PAGEUP || m_pressedPart == SB_PAGEDOWN)
                                         : m_pressedPart == part;
                return pressed && over ? KEMSKIN_PUSHED : 0;
            }
            if (!over)
                return 0;
            return PrimaryButtonDown() ? KEMSKIN_PUSHED : KEMSKIN_HOT;
        };
        const UINT kinds[4] = {m_orientation ? 0u : 2u, m_orientation ? 1u : 3u, m_orientation ? 4u : 5u,
                               m_orientation ? 6u : 7u};
        // Same order as kinds: first arrow, second arrow, track, thumb. The thumb comes last
        // because it lies on the track.
        const int parts[4] = {0, 1, 5, 4};
        for (int i = 0; i < 4; ++i) {
            RECT r;
            GetPartRect(parts[i], &r);
            // GetPartRect answers in window coordinates, while the bitmap begins at the bar's
            // corner.
            OffsetRect(&r, -m_barRect.left, -m_barRect.top);
            KemDrawFrameCtrl(off.dc(), &r, 3, kinds[i] | state(parts[i]));
        }
        ::BitBlt(window, m_barRect.left, m_barRect.top, w, h, off.dc(), 0, 0, SRCCOPY);
    }
    ::ReleaseDC(owner, window);
}
