// Group boxes and labels on the skin background.
#include <kemuictl/buttons.h>
#include <kemuictl/draw.h>
#include "button_util.h"
#include "msg_util.h"

// --- group box -----------------------------------------------------------------------------

BOOL CKemGroupBox::CreateKem(LPCSTR caption, const RECT& rect, CWnd* parent, UINT id)
{
    if (!Create(caption, 0x50020007, rect, parent, id))
        return FALSE;
    // The inside of the box is not painted, so the windows beneath must be drawn before it; this
    // style asks the system for that order.
    ModifyStyleEx(0, WS_EX_TRANSPARENT);
    return TRUE;
}

BOOL CKemGroupBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_ERASEBKGND:
        *pResult = TRUE;
        // The erase is reported as done without drawing, which keeps what already shows through
        // the box.
        return TRUE;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return kem::PaintMessage(m_hWnd, message, wParam, pResult,
                                 [this](HDC dc, const RECT&) { Paint(dc); });
    default:
        return CButton::OnWndMsg(message, wParam, lParam, pResult);
    }
}

// The caption and the frame around the inside, which is left as it is.
void CKemGroupBox::Paint(HDC dc)
{
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    // The stock font steps in when the skin font has no handle, so the caption can still be
    // measured and drawn.
    HGDIOBJ oldFont = SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    char caption[512];
    kem::WindowText(m_hWnd, caption, sizeof caption);
    // As a system group box: "&&" is one ampersand.
    RECT text = {0, 0, 0, 0};
    DrawTextA(dc, caption, -1, &text, DT_CALCRECT | DT_SINGLELINE);
    OffsetRect(&text, 10, 0);
    DrawTextA(dc, caption, -1, &text, DT_SINGLELINE);
    int h = text.bottom - text.top, cw = text.right - text.left;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    int W = client.right, H = client.bottom, m = h / 2;
    const COLORREF line = 0xA2A800;
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // LineTo leaves out its end point. The sides therefore stop at H - 2 and the bottom line at W
    // - 2, so the corner pixels stay empty, and the four single pixels set further down round the
    // corners.
    auto seg = [&](int x0, int y0, int x1, int y1) {
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
    };
    seg(0, m + 1, 0, H - 1);
    seg(1, H - 1, W - 1, H - 1);
    seg(W - 1, m + 1, W - 1, H - 1);
    // The top line runs at half the caption's height and breaks around the text. A caption 40 wide
    // covers 10 to 49; the line stops after 5 and resumes at 54, leaving 4 pixels on both sides.
    // Without a caption it resumes at 6 and is unbroken.
    seg(1, m, 6, m);
    seg(caption[0] ? cw + 14 : 6, m, W - 1, m);
    for (POINT p : {POINT{1, m + 1}, POINT{1, H - 2}, POINT{W - 2, m + 1}, POINT{W - 2, H - 2}})
        SetPixel(dc, p.x, p.y, line);
    // The pen must leave the DC before it is deleted.
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    SelectObject(dc, oldFont);
}

// --- label ---------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKemStatic, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CKemStatic::CKemStatic() : m_textColor(0), m_bkValue(-1), m_painting(0)
{
}

COLORREF CKemStatic::SetTextColor(COLORREF colour)
{
    COLORREF old = m_textColor;
    // Only stored: no repaint is asked for, and CtlColor uses the colour when the label is next
    // drawn.
    m_textColor = colour;
    return old;
}

int CKemStatic::SetBkColor(int value)
{
    int old = m_bkValue;
    m_bkValue = value;
    return old;
}

HBRUSH CKemStatic::CtlColor(CDC* pDC, UINT)
{
    HDC dc = pDC->GetSafeHdc();
    RECT clip;
    if (GetClipBox(dc, &clip) != NULLREGION) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        // Values from 0 to 0xFFFFFF choose a background of the label's own. The initial -1 is
        // 0xFFFFFFFF as unsigned and so takes the parent's background at the label's position.
        if ((unsigned)m_bkValue < 0x1000000) {
            POINT o = {0, 0};
            KemDrawBkGround(pDC, m_bkValue, &client, &o);
        } else {
            kem::ParentBackground(m_hWnd, dc, client, kem::PositionInParent(m_hWnd));
        }
        // A request outside the label's own paint messages means the system is drawing directly,
        // so a full repaint is queued. During them this would invalidate again on each paint and
        // never settle.
        if (!m_painting)
            ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    if (font && font->GetSafeHandle())
        SelectObject(dc, font->GetSafeHandle());
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, m_textColor);
    // The background is already painted, so the null brush keeps the system from filling over it.
    return (HBRUSH)GetStockObject(NULL_BRUSH);
}

BOOL CKemStatic::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        // The system's painting asks for the colours (CtlColor), which then
        // need not ask for another paint.
        m_painting = 1;
        *pResult = kem::BaseHandling<CStatic>(this, message, wParam, lParam);
        m_painting = 0;
        return TRUE;
    default:
        return CStatic::OnWndMsg(message, wParam, lParam, pResult);
    }
}
