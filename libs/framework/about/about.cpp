// CKemAboutWnd: the splash and About window in the shape of the skin's
// about picture. Painting goes through an off-screen picture of the
// update area; the credit line scrolls on a timer in the About box only.
#include <kemuifrw/about.h>
#include <kemuifrw/global.h>
#include <kemuidrw.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include "../core/resources.h"

namespace {

// Creates a self-deleting window that serves as a splash when it has no owner and as a box that
// disables its owner otherwise. CreateAboutWnd loads the picture and sizes the window by it, and
// WindowProc passes the messages to the handlers by hand. In the box, a double-click starts the
// timer, OnTimer advances m_nStaffOffset and Paint draws the line from it. Escape and the OK
// button post WM_CLOSE, after which OnDestroy enables the owner again.
const char kClassName[] = "KemAboutWnd";
const UINT_PTR kStaffTimer = 99;
const UINT kIdOk = 1;

// Returns 0 when the picture cannot be loaded and 1 once it is drawn; the three numbers are not
// used.
int DrawShape(HDC hdc, int, int, int)
{
    HBITMAP mask = KemLoadBitmap("KEMUIB_ABOUT_A16C", LR_CREATEDIBSECTION);
    if (!mask)
        return 0;
    KemBitBlt(hdc, 0, 0, mask, SRCCOPY);
    DeleteObject(mask);
    return 1;
}

}  // namespace

const RECT CKemAboutWnd::m_rcStaff = {175, 9, 385, 26};
// PtInRect leaves out the right and bottom edges: (300, 100) is inside, (311, 100) is not.
const RECT CKemAboutWnd::m_rcEasterDog = {295, 96, 311, 110};
const char CKemAboutWnd::m_szStaff[] = "Lumetra Duvuzo 4 - made by the NORVANE imaging team";

// An offset of -1 means the credit line is not shown; from 0 up it is the distance scrolled in
// pixels.
CKemAboutWnd::CKemAboutWnd() : m_bSplash(FALSE), m_hAbout(nullptr), m_nStaffOffset(-1)
{
}

CKemAboutWnd::~CKemAboutWnd()
{
    if (m_hAbout)
        DeleteObject(m_hAbout);
}

// The last message of the window ends the object, so it must come from new and must not be touched
// after the window is destroyed.
void CKemAboutWnd::PostNcDestroy()
{
    delete this;
}

CWnd* CKemAboutWnd::CreateAboutWnd(CWnd* owner)
{
    auto* wnd = new CKemAboutWnd;
    wnd->m_bSplash = owner == nullptr;
    wnd->m_hAbout = KemLoadBitmap("KEMUIB_ABOUT_XP", LR_CREATEDIBSECTION);
    BITMAP bm = {};
    if (wnd->m_hAbout)
        GetObject(wnd->m_hAbout, sizeof bm, &bm);
    KemGetVersionString(wnd->m_strVersion);
    if (!KemRegisterClass(kClassName, AfxGetInstanceHandle(), AfxGetAfxWndProc(), CS_DBLCLKS, nullptr, nullptr,
                          nullptr)) {
        // No window exists yet, so PostNcDestroy will not run and the object is deleted here.
        delete wnd;
        return nullptr;
    }
    // A failed creation ends the object itself (PostNcDestroy).
    if (!wnd->CreateEx(WS_EX_TOOLWINDOW, kClassName, "", WS_POPUP, 0, 0, bm.bmWidth, bm.bmHeight,
                       owner ? owner->GetSafeHwnd() : nullptr, nullptr))
        return nullptr;
    if (!wnd->m_bSplash) {
        // Disabled only after creation has succeeded, since it is OnDestroy that enables the owner
        // again.
        owner->EnableWindow(FALSE);
        wnd->EnableWindow(TRUE);
    }
    wnd->CenterWindow();
    // The splash is never activated: it takes no focus from anything.
    wnd->ShowWindow(wnd->m_bSplash ? SW_SHOWNOACTIVATE : SW_SHOW);
    wnd->UpdateWindow();
    return wnd;
}

void CKemAboutWnd::SetStatusText(LPCSTR)
{
    UpdateWindow();
}

int CKemAboutWnd::OnCreate()
{
    KemSetWindowRgn(m_hWnd, DrawShape, 0);
    if (!m_bSplash) {
        CString ok;
        KemGetString(20378, ok);
        m_wndOK.CreateKem(ok, CPoint(317, 313), 74, this, kIdOk, KEMBS_DEFPUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
        m_wndOK.SetFocus();
    }
    return 0;
}

void CKemAboutWnd::OnDestroy()
{
    KillTimer(kStaffTimer);
    if (m_bSplash)
        return;
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // Enabled while this window still exists, so that Windows can activate the owner instead of
    // some other program's window.
    if (owner) {
        ::EnableWindow(owner, TRUE);
        ::SetForegroundWindow(owner);
    }
}

void CKemAboutWnd::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    RECT u = ps.rcPaint;
    int cx = u.right - u.left, cy = u.bottom - u.top;
    if (cx > 0 && cy > 0) {
        HBITMAP buffer = KemCreateDIBSection(cx, cy, 32, nullptr);
        CDC mem;
        mem.Attach(::CreateCompatibleDC(hdc));
        HGDIOBJ oldBuffer = ::SelectObject(mem.m_hDC, buffer);
        ::SetViewportOrgEx(mem.m_hDC, -u.left, -u.top, nullptr);
        if (m_hAbout)
            KemBitBlt(mem.m_hDC, 0, 0, m_hAbout, SRCCOPY);

        CRect client;
        GetClientRect(&client);
        CFont* old = mem.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
        ::SetBkMode(mem.m_hDC, TRANSPARENT);
        ::SetTextColor(mem.m_hDC, RGB(0, 0, 0));
        RECT version = {236, 299, client.right - 8, client.bottom};
        ::DrawTextA(mem.m_hDC, m_strVersion, -1, &version, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (m_nStaffOffset >= 0) {
            int saved = ::SaveDC(mem.m_hDC);
            ::IntersectClipRect(mem.m_hDC, m_rcStaff.left, m_rcStaff.top, m_rcStaff.right, m_rcStaff.bottom);
            ::TextOutA(mem.m_hDC, m_rcStaff.right - m_nStaffOffset, m_rcStaff.top, m_szStaff,
                       (int)strlen(m_szStaff));
            ::RestoreDC(mem.m_hDC, saved);
        }
        // The viewport goes back to zero before the copy, because BitBlt reads its source position
        // in the DC's logical coordinates.
        mem.SelectObject(old);
        ::SetViewportOrgEx(mem.m_hDC, 0, 0, nullptr);
        ::BitBlt(hdc, u.left, u.top, cx, cy, mem.m_hDC, 0, 0, SRCCOPY);
        ::SelectObject(mem.m_hDC, oldBuffer);
        ::DeleteObject(buffer);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CKemAboutWnd::OnTimer(UINT_PTR id)
{
    if (id != kStaffTimer)
        return;
    m_nStaffOffset += 3;
    CClientDC dc(this);
    CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
    SIZE text = {};
    ::GetTextExtentPoint32A(dc.m_hDC, m_szStaff, (int)strlen(m_szStaff), &text);
    dc.SelectObject(old);
    // The text starts at the right edge and has left once it has moved by its own width plus the
    // 210 pixels of the rectangle. With text 300 wide, 510 is still kept and 513 starts again at
    // 0.
    if (m_nStaffOffset > text.cx + (m_rcStaff.right - m_rcStaff.left))
        m_nStaffOffset = 0;
    InvalidateRect(&m_rcStaff, FALSE);
}

void CKemAboutWnd::OnLButtonDblClk(UINT flags, POINT pt)
{
    if (m_bSplash || !(flags & MK_CONTROL) || !(flags & MK_SHIFT) || !PtInRect(&m_rcEasterDog, pt))
        return;
    // A repeated gesture keeps the present offset, and SetTimer with the same id replaces the
    // running timer.
    if (m_nStaffOffset < 0)
        m_nStaffOffset = 0;
    SetTimer(kStaffTimer, 150, nullptr);
}

// Catches Escape when the OK button has the focus, since the key message then goes to the button
// and not to WindowProc.
BOOL CKemAboutWnd::PreTranslateMessage(MSG* pMsg)
{
    if (!m_bSplash && pMsg->message == WM_KEYUP && pMsg->wParam == VK_ESCAPE) {
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

LRESULT CKemAboutWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        return OnCreate();
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_ERASEBKGND:
        // Claims the erase as done, because Paint covers the update area in one copy and an erase
        // would flicker.
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_TIMER:
        OnTimer(wParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        OnLButtonDblClk((UINT)wParam, {(short)LOWORD(lParam), (short)HIWORD(lParam)});
        return 0;
    case WM_KEYUP:
        if (!m_bSplash && wParam == VK_ESCAPE) {
            // Posted, because closing deletes this object and the handler has to return first.
            PostMessage(WM_CLOSE);
            return 0;
        }
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdOk) {
            PostMessage(WM_CLOSE);
            return 0;
        }
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
