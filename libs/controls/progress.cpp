// CKemProgressCtrl: the skinned progress trough and bar.
#include <kemuictl/slider.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/skin.h>
#include <kemlwapi.h>
#include "gdi_util.h"
#include "library_internal.h"
#include "msg_util.h"

// Draws a skinned progress bar in an MFC window and keeps its range, position and step. CreateKem
// picks the skin parts by m_kind and makes the window; SetPos and StepIt change m_pos and repaint
// at once through Refresh. Paint messages reach OnWndMsg, which hands the DC to Paint. Paint
// measures the trough into m_barLength before BarFill turns m_pos into pixels, so BarFill relies
// on a paint having set that field.
CKemProgressCtrl::CKemProgressCtrl(int kind)
    : m_kind(kind), m_lower(0), m_upper(0), m_pos(0), m_step(0), m_barLength(0), m_troughLeft(2), m_barLeft(6)
{
}

LPCSTR CKemProgressCtrl::GetWndClassName() const
{
    return "KemProgressCtrl";
}

BOOL CKemProgressCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

BOOL CKemProgressCtrl::CreateKem(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    LPCSTR name = GetWndClassName();
    // The class must be registered before CreateEx can use its name; if that fails no window is
    // made.
    if (!KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    m_troughLeft = m_kind == 2 ? 0 : m_kind == 3 ? 1 : 2;
    m_barLeft = m_kind == 2 || m_kind == 3 ? 5 : 6;
    return CreateEx(0, name, nullptr, style, rect, parent, id);
}

// Stores the bounds only: m_pos is neither clamped nor repainted here.
void CKemProgressCtrl::SetRange(short lower, short upper)
{
    m_lower = lower;
    m_upper = upper;
}

void CKemProgressCtrl::GetRange(int& lower, int& upper) const
{
    lower = m_lower;
    upper = m_upper;
}

void CKemProgressCtrl::Refresh()
{
    // UpdateWindow paints before returning, so progress shows even while the caller is busy and
    // handles no messages.
    if (m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

int CKemProgressCtrl::SetPos(int position)
{
    int old = m_pos;
    m_pos = position;
    Refresh();
    return old;
}

int CKemProgressCtrl::OffsetPos(int delta)
{
    // Unlike SetPos, this clamps to the range, and it leaves the repaint to the caller. With range
    // 0 to 100, position 95 and delta 10 the result is 100.
    int old = m_pos;
    int pos = m_pos + delta;
    if (pos > m_upper)
        pos = m_upper;
    if (pos < m_lower)
        pos = m_lower;
    m_pos = pos;
    return old;
}

int CKemProgressCtrl::SetStep(int step)
{
    int old = m_step;
    m_step = step;
    return old;
}

int CKemProgressCtrl::StepIt()
{
    int old = OffsetPos(m_step);
    Refresh();
    return old;
}

int CKemProgressCtrl::BarFill() const
{
    if (m_pos <= m_lower)
        return 0;
    if (m_upper <= m_lower)
        return m_barLength;   // no scale: a position above the bound fills the bar
    // With length 300, range 0 to 200 and position 50 this gives 300 / 200 * 50 = 75 pixels. The
    // clamp below is needed because SetPos accepts positions above the upper bound.
    long double g = (long double)m_barLength / (m_upper - m_lower) * (m_pos - m_lower);
    return (int)std::max<long double>(0, std::min<long double>(g, m_barLength));
}

void CKemProgressCtrl::Paint(HDC dc)
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    CKemSkinEngine* e = KemGetSkinEngine();
    kem::Offscreen off(c.right, c.bottom, dc);
    if (e && off.ok()) {
        // The window sends itself this message so that the background lands in the offscreen
        // bitmap first; OnWndMsg passes it on through KemForwardBkGround.
        tagKemBkGroundInfo info = {off.dc(), c, {0, 0}};
        ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
        CDC* pDC = CDC::FromHandle(off.dc());
        int wl = e->GetProgressPartSize(m_troughLeft).cx, wr = e->GetProgressPartSize(4).cx;
        // The middle takes what the two end parts leave: width 200 with ends of 10 each gives 180,
        // and a window narrower than its ends gives 0.
        m_barLength = std::max(0, (int)c.right - wl - wr);
        e->DrawProgressPart(pDC, 0, 0, m_troughLeft);
        e->DrawProgressBar(pDC, wl, 0, m_barLength, 3);
        e->DrawProgressPart(pDC, wl + m_barLength, 0, 4);
        if (m_pos > m_lower) {
            int bl = e->GetProgressPartSize(m_barLeft).cx;
            e->DrawProgressPart(pDC, 0, 0, m_barLeft);
            int g = BarFill();
            e->DrawProgressBar(pDC, bl, 0, g, 7);
            e->DrawProgressPart(pDC, bl + g, 0, 8);
        }
        BitBlt(dc, 0, 0, c.right, c.bottom, off.dc(), 0, 0, SRCCOPY);
    }
}

BOOL CKemProgressCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return kem::PaintMessage(m_hWnd, message, wParam, pResult,
                                 [this](HDC dc, const RECT&) { Paint(dc); });
    // Reported as handled without drawing, since Paint covers the whole client area in one blit.
    case WM_ERASEBKGND:
        return kem::Answer(pResult, 1);
    case WM_KEM_DRAWBKGROUND:
        return kem::Answer(pResult, KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1));
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
}
