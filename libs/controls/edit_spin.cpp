// CKemSpinEdit: a numeric edit whose spin arrows step the number and
// repeat while held.
#include <kemuictl/edit.h>
#include <kemuictl/skin.h>
#include <cstdio>
#include <cstdlib>
#include "msg_util.h"

// Steps a number in an edit from two arrows at its right end or from the up and down keys. The
// arrows are reported as border, so their input comes as non-client messages until hovering takes
// the capture, after which it comes as client messages; both kinds are converted to window
// coordinates before the hit test. A press steps once and starts a timer that repeats until the
// release. The pressed and hot flags and the held arrow tie these steps together.
CKemSpinEdit::CKemSpinEdit() : m_timer(0), m_pressed(0), m_hot(0), m_min(0), m_max(100), m_pressedArrow(-1)
{
}

// The text already in the edit is not touched; the new limits take effect at the next step.
void CKemSpinEdit::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    m_max = maximum;
}

void CKemSpinEdit::_KemInitialize()
{
    SetFrameStyle(KEMFS_EDITFACE | KEMFS_SPINBUTTONS);
    SetInternalColor(0xFFFFFF);
    CentreTextLine();
}

void CKemSpinEdit::FluctuateText(int delta)
{
    char text[64] = {};
    ::GetWindowTextA(m_hWnd, text, sizeof text);
    // Text that is not a number counts as 0. The wider type keeps the sum from overflowing next to
    // the largest int before it is clamped: with limits 0 and 100, "100" plus 1 stays 100, and
    // "500" minus 1 becomes 100.
    long long value = (long long)atoi(text) + delta;
    value = std::max<long long>(value, m_min);
    value = std::min<long long>(value, m_max);
    char out[32];
    snprintf(out, sizeof out, "%d", (int)value);
    ::SetWindowTextA(m_hWnd, out);
}

BOOL CKemSpinEdit::GetItemRect(int arrow, RECT* rect) const
{
    if (!rect || (arrow != 0 && arrow != 1))
        return FALSE;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    // The arrows share a square as wide as the window is high. In an 80 by 22 window, arrow 0 is
    // 58 to 80 across and 0 to 11 down, arrow 1 the half below it.
    int W = w.right - w.left, H = w.bottom - w.top;
    if (arrow == 0)
        SetRect(rect, W - H, 0, W, H / 2);
    else
        SetRect(rect, W - H, H / 2, W, H);
    return TRUE;
}

int CKemSpinEdit::HitTest(CPoint pt) const
{
    for (int arrow = 0; arrow < 2; ++arrow) {
        RECT r;
        // PtInRect leaves out the bottom edge, so the halves never overlap: at a height of 22, row
        // 10 belongs to arrow 0 and row 11 to arrow 1.
        if (GetItemRect(arrow, &r) && PtInRect(&r, pt))
            return arrow;
    }
    return -1;
}

void CKemSpinEdit::DrawButton(CDC* pDC, DWORD state, int arrow)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!e || !pDC)
        return;
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    RECT all = {0, 0, w.right - w.left, w.bottom - w.top};
    // Pushed wins over hot when both bits are set.
    DWORD word = 0x8000 | (arrow == 0 ? 0x200 : 0x400) |
                 ((state & KEMSKIN_PUSHED) ? 2 : (state & KEMSKIN_HOT) ? 1 : 0);
    e->DrawDropButton(pDC, &all, word, m_innerColor >= 0 ? (COLORREF)m_innerColor : (COLORREF)-1);
}

void CKemSpinEdit::DrawArrows(int arrow, DWORD state)
{
    HDC dc = ::GetWindowDC(m_hWnd);
    if (!dc)
        return;
    // No arrow (-1) is drawn as arrow 0 in its plain state, whatever state was asked for.
    DrawButton(CDC::FromHandle(dc), arrow < 0 ? 0 : state, arrow < 0 ? 0 : arrow);
    ::ReleaseDC(m_hWnd, dc);
}

CPoint CKemSpinEdit::WindowPoint(LPARAM lParam, bool client) const
{
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    // Non-client messages already carry screen coordinates; only client ones need converting.
    if (client)
        ::ClientToScreen(m_hWnd, &pt);
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    return CPoint(pt.x - w.left, pt.y - w.top);
}

CPoint CKemSpinEdit::CursorPoint() const
{
    // A timer message brings no mouse position, so OnRepeat asks for the cursor's current one.
    POINT pt;
    ::GetCursorPos(&pt);
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    return CPoint(pt.x - w.left, pt.y - w.top);
}

void CKemSpinEdit::Press(int arrow)
{
    DrawArrows(arrow, KEMSKIN_PUSHED);
    // The first repeat waits 250 ms, so a short click steps only once; OnRepeat then sets the same
    // timer to 50 ms.
    m_timer = ::SetTimer(m_hWnd, KEMSPIN_TIMER, 250, nullptr);
    ::SetCapture(m_hWnd);
    m_hot = 1;
    m_pressedArrow = arrow;
    m_pressed = 1;
    FluctuateText(arrow == 0 ? 1 : -1);
}

// A mouse move over the edit or its arrows: hover look and capture; while
// an arrow is held, only its pushed look (true: nothing more to do).
bool CKemSpinEdit::OnHover(CPoint pt, bool client)
{
    int arrow = HitTest(pt);
    if (m_pressed && client) {
        // Sliding off the held arrow lifts its pushed look but ends neither the press nor the
        // capture, so sliding back shows it pushed again.
        DrawArrows(arrow == m_pressedArrow ? arrow : -1, KEMSKIN_PUSHED);
        return true;
    }
    DrawArrows(arrow, m_pressed ? KEMSKIN_PUSHED : KEMSKIN_HOT);
    // The capture makes sure that the move away from the arrows is seen here. It is given up on
    // leaving, unless an arrow is held.
    if (arrow >= 0 && !m_hot) {
        ::SetCapture(m_hWnd);
        m_hot = 1;
    } else if (arrow < 0 && m_hot && !m_pressed) {
        ::ReleaseCapture();
        m_hot = 0;
    }
    return false;
}

// The repeat timer: steps while the cursor stays on the held arrow.
void CKemSpinEdit::OnRepeat()
{
    ::SetTimer(m_hWnd, KEMSPIN_TIMER, 50, nullptr);
    // Off the held arrow the timer keeps running without stepping, so the count goes on when the
    // cursor returns.
    if (m_pressed && HitTest(CursorPoint()) == m_pressedArrow)
        FluctuateText(m_pressedArrow == 0 ? 1 : -1);
}

// The end of a press on an arrow.
void CKemSpinEdit::OnRelease(CPoint pt)
{
    ::KillTimer(m_hWnd, KEMSPIN_TIMER);
    m_timer = 0;
    ::ReleaseCapture();
    m_pressedArrow = -1;
    m_pressed = 0;
    m_hot = 0;
    // The hot look is drawn although the flag was just cleared; the next move over the arrow sets
    // it and takes the capture again.
    DrawArrows(HitTest(pt), KEMSKIN_HOT);
}

BOOL CKemSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_NCHITTEST:
        if (HitTest(WindowPoint(lParam, false)) >= 0)
            return kem::Answer(pResult, HTBORDER);   // mouse input over the arrows comes as non-client
        break;
    case WM_NCMOUSEMOVE:
    case WM_MOUSEMOVE:
        if (OnHover(WindowPoint(lParam, message == WM_MOUSEMOVE), message == WM_MOUSEMOVE))
            return kem::Answer(pResult, 0);
        break;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
        ::SetFocus(m_hWnd);
        // While some window of this thread has the mouse captured, the press is swallowed and does
        // not start another one.
        if (::GetCapture())
            return kem::Answer(pResult, 0);
        int arrow = HitTest(WindowPoint(lParam, false));
        if (arrow >= 0)
            Press(arrow);
        break;
    }
    case WM_LBUTTONDOWN: {
        // How a press over a hot arrow arrives, the control holding the capture.
        if (::GetCapture() != m_hWnd)
            break;
        ::SetFocus(m_hWnd);
        int arrow = HitTest(WindowPoint(lParam, true));
        if (arrow < 0)
            break;
        Press(arrow);
        return kem::Answer(pResult, 0);
    }
    case WM_LBUTTONDBLCLK:
        // The second press of a fast pair arrives as a double click; it is posted back as an
        // ordinary press, so fast clicking steps each time.
        if (HitTest(WindowPoint(lParam, true)) >= 0) {
            ::PostMessageA(m_hWnd, WM_LBUTTONDOWN, wParam, lParam);   // a second press
            return kem::Answer(pResult, 0);
        }
        break;
    case WM_TIMER:
        // Other timers go on to the base class.
        if (wParam != KEMSPIN_TIMER)
            break;
        OnRepeat();
        return kem::Answer(pResult, 0);
    case WM_LBUTTONUP:
        if (m_pressed)
            OnRelease(WindowPoint(lParam, true));
        break;
    case WM_KEYDOWN:
        if (wParam == VK_UP || wParam == VK_DOWN) {
            FluctuateText(wParam == VK_UP ? 1 : -1);
            // The key stops here, so the edit does not move its caret as well.
            return kem::Answer(pResult, 0);
        }
        break;
    default:
        break;
    }
    return CKemEdit::OnWndMsg(message, wParam, lParam, pResult);
}
