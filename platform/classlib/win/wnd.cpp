// CWnd: creation, destruction and the window operations that need more
// than one call.
#include "winstate.h"

// Ties a C++ object to a Win32 window through creation, messages and destruction, and wraps window
// calls that need extra steps. CreateEx binds the object through a creation hook; messages then
// pass through WindowProc to the handlers and, if unhandled, to DefWindowProc. DestroyWindow and
// the destructor use the permanent handle map to tell whether the object is really bound to its
// window. Many methods return wrappers from FromHandle, which can be temporary and should not be
// stored.
IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::CWnd()
    : m_hWnd(nullptr), m_nFlags(0), m_pfnSuper(nullptr), m_nModalResult(0), m_pDropTarget(nullptr)
{
}

// WF_TEMPORARY makes the destructor leave the handle alone, which is vital here because the handle
// may be a constant and not a window.
CWnd::CWnd(HWND hWndSpecial)
    : m_hWnd(hWndSpecial), m_nFlags(WF_TEMPORARY), m_pfnSuper(nullptr), m_nModalResult(0), m_pDropTarget(nullptr)
{
}

// HWND_TOP is the null handle, so passing this object and passing a null handle mean the same to
// SetWindowPos.
const CWnd CWnd::wndTop(HWND_TOP);
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd()
{
    // An object deleted while its window lives takes the window with it.
    // Temporary wrappers and the insert-after stand-ins own nothing.
    if (!m_hWnd || (m_nFlags & WF_TEMPORARY))
        return;
    // Only the object the map knows as the owner may destroy the window; another one merely lets
    // go of the handle below.
    if (FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    if (m_hWnd)
        Detach();
}

BOOL CWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                  CWnd* pParentWnd, UINT nID, CCreateContext* pContext)
{
    // WS_CHILD is added whatever the caller passes. For a child window the menu parameter carries
    // the control ID, and the context travels as the creation parameter.
    return CreateEx(0, lpszClassName, lpszWindowName, dwStyle | WS_CHILD, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    (HMENU)(UINT_PTR)nID, (LPVOID)pContext);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    const RECT& rect, CWnd* pParentWnd, UINT nID, LPVOID lpParam)
{
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top, pParentWnd->GetSafeHwnd(),
                    (HMENU)(UINT_PTR)nID, lpParam);
}

BOOL CWnd::CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                    int x, int y, int nWidth, int nHeight, HWND hWndParent, HMENU nIDorHMenu,
                    LPVOID lpParam)
{
    // One object serves one window at a time; a second creation is refused before anything is
    // changed.
    if (m_hWnd) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CREATESTRUCTA cs;
    cs.dwExStyle = dwExStyle;
    cs.lpszClass = lpszClassName;
    cs.lpszName = lpszWindowName;
    cs.style = dwStyle;
    cs.x = x;
    cs.y = y;
    cs.cx = nWidth;
    cs.cy = nHeight;
    cs.hwndParent = hWndParent;
    cs.hMenu = nIDorHMenu;
    cs.hInstance = AfxGetInstanceHandle();
    cs.lpCreateParams = lpParam;
    // PreCreateWindow may alter each field of cs, which is why the call below reads cs and not the
    // parameters. A refusal still ends in PostNcDestroy, so an object that deletes itself there is
    // not leaked.
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, cs.style, cs.x, cs.y,
                                  cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance,
                                  cs.lpCreateParams);
    // Saved at once, because unhooking and PostNcDestroy can change the last error that the caller
    // wants to read.
    DWORD err = ::GetLastError();
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();   // never bound: give the object its end all the same
    ::SetLastError(err);
    // Uses only the local handle: an override of PostNcDestroy may have deleted this object by
    // now.
    return hWnd != nullptr;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Without a class, windows get the library's plain class.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return TRUE;
}

// Does nothing here. CreateEx also calls it when no window was ever bound, so an override must not
// count on a valid handle.
void CWnd::PostNcDestroy()
{
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    HWND hWnd = m_hWnd;
    // Read before the window goes. If the object was bound, it may be deleted during the call, and
    // the test below then stops at bPermanent without touching a member.
    BOOL bPermanent = FromHandlePermanent(hWnd) == this;
    BOOL bResult = ::DestroyWindow(hWnd);
    // A window that never ran through AfxWndProc is unbound here.
    if (!bPermanent && m_hWnd == hWnd)
        Detach();
    return bResult;
}

static BOOL ModifyLong(HWND hWnd, int nIndex, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    DWORD dwStyle = (DWORD)::GetWindowLongPtrA(hWnd, nIndex);
    // Removal comes before addition, so a bit named in both ends up set: style 5, remove 1, add 2
    // gives 6.
    DWORD dwNew = (dwStyle & ~dwRemove) | dwAdd;
    // FALSE means that nothing changed, and the nFlags are then not applied either.
    if (dwStyle == dwNew)
        return FALSE;
    ::SetWindowLongPtrA(hWnd, nIndex, (LONG_PTR)dwNew);
    // The flags only add to a call that neither moves nor resizes; SWP_FRAMECHANGED, for one,
    // makes a new border style visible.
    if (nFlags)
        ::SetWindowPos(hWnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | nFlags);
    return TRUE;
}

BOOL PASCAL CWnd::ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_STYLE, dwRemove, dwAdd, nFlags);
}

BOOL PASCAL CWnd::ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyLong(hWnd, GWL_EXSTYLE, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyle(m_hWnd, dwRemove, dwAdd, nFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags)
{
    return ModifyStyleEx(m_hWnd, dwRemove, dwAdd, nFlags);
}

// The style test matters because GetParent returns the owner for a popup. The climb ends at the
// first window without WS_CHILD: for a button in a dialog this is the dialog, not the frame that
// owns it.
CWnd* CWnd::GetTopLevelParent() const
{
    HWND hWnd = m_hWnd, hParent;
    while ((::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) && (hParent = ::GetParent(hWnd)))
        hWnd = hParent;
    return FromHandle(hWnd);
}

CWnd* CWnd::GetParentOwner() const
{
    HWND hWnd = m_hWnd, hParent;
    while ((::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD) && (hParent = ::GetParent(hWnd)))
        hWnd = hParent;
    return FromHandle(hWnd);
}

// Without a style test the climb also crosses from a popup to its owner, so a button in a dialog
// owned by a frame leads to the frame.
CWnd* CWnd::GetTopLevelOwner() const
{
    HWND hWnd = m_hWnd, hOwner;
    while ((hOwner = ::GetParent(hWnd)) != nullptr)
        hWnd = hOwner;
    return FromHandle(hWnd);
}

// Starts at the parent, so a frame never finds itself. Only permanent objects are asked, since a
// temporary wrapper does not know the window's real class.
CFrameWnd* CWnd::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        CWnd* p = FromHandlePermanent(h);
        if (p && p->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            return (CFrameWnd*)p;
    }
    return nullptr;
}

CFrameWnd* CWnd::GetTopLevelFrame() const
{
    // Unlike GetParentFrame this counts the window itself, then goes from frame to frame until one
    // has no frame above it.
    CFrameWnd* pFrame = IsKindOf(RUNTIME_CLASS(CFrameWnd)) ? (CFrameWnd*)this : GetParentFrame();
    while (pFrame) {
        CFrameWnd* pNext = pFrame->GetParentFrame();
        if (!pNext)
            break;
        pFrame = pNext;
    }
    return pFrame;
}

CWnd* PASCAL CWnd::GetSafeOwner(CWnd* pParent, HWND* pWndTop)
{
    // The owner a modal window should disable: the given window's top-level
    // ancestor, or the active window's; its last active popup when enabled.
    HWND hWnd = pParent->GetSafeHwnd();
    if (!hWnd) {
        CWnd* pMain = AfxGetMainWnd();
        hWnd = pMain ? pMain->GetSafeHwnd() : ::GetActiveWindow();
    }
    // A child window cannot own a dialog, so the climb goes up to the first window that is not a
    // child.
    while (hWnd && (::GetWindowLongPtrA(hWnd, GWL_STYLE) & WS_CHILD))
        hWnd = ::GetParent(hWnd);
    HWND hWndTop = hWnd;
    HWND hOwner;
    while (hWndTop && (hOwner = ::GetParent(hWndTop)) != nullptr)
        hWndTop = hOwner;
    if (pWndTop) {
        *pWndTop = nullptr;
        // The top owner is disabled only when it is enabled and is not the window returned. A
        // handle in pWndTop tells the caller to enable that window again after the modal call, as
        // CPrintDialog::DoModal does; null means there is nothing to undo.
        if (!pParent && hWndTop && ::IsWindowEnabled(hWndTop) && hWndTop != hWnd) {
            *pWndTop = hWndTop;
            ::EnableWindow(hWndTop, FALSE);
        }
    }
    if (!pParent && hWnd)
        hWnd = ::GetLastActivePopup(hWnd);
    return FromHandle(hWnd);
}

// Searches depth first in z-order, so a match nested inside an earlier child wins over a later
// direct child. With bOnlyPerm a matching window without a permanent object is passed over and the
// search goes on.
CWnd* CWnd::GetDescendantWindow(int nID, BOOL bOnlyPerm) const
{
    for (HWND hChild = ::GetTopWindow(m_hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        if (::GetDlgCtrlID(hChild) == nID) {
            CWnd* pWnd = bOnlyPerm ? FromHandlePermanent(hChild) : FromHandle(hChild);
            if (pWnd)
                return pWnd;
        }
        if (::GetTopWindow(hChild)) {
            CWnd* pWnd = FromHandle(hChild)->GetDescendantWindow(nID, bOnlyPerm);
            if (pWnd)
                return pWnd;
        }
    }
    return nullptr;
}

void CWnd::GetWindowText(CString& rString) const
{
    // The length excludes the terminating null, hence n + 1. It may also exceed the real text, so
    // ReleaseBuffer is left to measure the string itself.
    int n = ::GetWindowTextLengthA(m_hWnd);
    LPSTR p = rString.GetBuffer(n + 1);
    ::GetWindowTextA(m_hWnd, p, n + 1);
    rString.ReleaseBuffer();
}

// Returns 0 both for a missing item and for an empty text; the string is empty in either case.
int CWnd::GetDlgItemText(int nID, CString& rString) const
{
    rString.Empty();
    HWND hItem = ::GetDlgItem(m_hWnd, nID);
    if (!hItem)
        return 0;
    FromHandle(hItem)->GetWindowText(rString);
    return rString.GetLength();
}

void CWnd::SetFont(CFont* pFont, BOOL bRedraw)
{
    ::SendMessageA(m_hWnd, WM_SETFONT, (WPARAM)pFont->GetSafeHandle(), bRedraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle((HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0));
}

// A RECT is laid out as two POINTs, left-top and right-bottom, which are converted one after the
// other.
void CWnd::ClientToScreen(LPRECT lpRect) const
{
    ::ClientToScreen(m_hWnd, (LPPOINT)lpRect);
    ::ClientToScreen(m_hWnd, ((LPPOINT)lpRect) + 1);
}

void CWnd::ScreenToClient(LPRECT lpRect) const
{
    ::ScreenToClient(m_hWnd, (LPPOINT)lpRect);
    ::ScreenToClient(m_hWnd, ((LPPOINT)lpRect) + 1);
}

BOOL CWnd::SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags)
{
    // &CWnd::wndTop and its kind carry the HWND_ constants as their handles.
    return ::SetWindowPos(m_hWnd, pWndInsertAfter->GetSafeHwnd(), x, y, cx, cy, nFlags);
}

void CWnd::CenterWindow(CWnd* pAlternateOwner)
{
    HWND hWndCenter = pAlternateOwner->GetSafeHwnd();
    // Without an alternate, a child is centred on its parent and another window on its owner.
    if (!hWndCenter)
        hWndCenter = (GetStyle() & WS_CHILD) ? ::GetParent(m_hWnd) : ::GetWindow(m_hWnd, GW_OWNER);
    CRect rcDlg;
    GetWindowRect(&rcDlg);
    CRect rcArea, rcCenter;
    if (!(GetStyle() & WS_CHILD)) {
        MONITORINFO mi = { sizeof mi };
        ::GetMonitorInfoA(::MonitorFromWindow(hWndCenter ? hWndCenter : m_hWnd, MONITOR_DEFAULTTOPRIMARY), &mi);
        rcArea = mi.rcWork;
        // A hidden or minimized owner gives no sensible centre, so the monitor's work area takes
        // its place.
        if (hWndCenter && ::IsWindowVisible(hWndCenter) && !::IsIconic(hWndCenter))
            ::GetWindowRect(hWndCenter, &rcCenter);
        else
            rcCenter = rcArea;
    } else {
        // A child is positioned in its parent's client coordinates, so the centre rectangle is
        // mapped into them as well.
        HWND hParent = ::GetParent(m_hWnd);
        ::GetClientRect(hParent, &rcArea);
        ::GetClientRect(hWndCenter, &rcCenter);
        ::MapWindowPoints(hWndCenter, hParent, (LPPOINT)&rcCenter, 2);
    }
    int x = (rcCenter.left + rcCenter.right) / 2 - rcDlg.Width() / 2;
    int y = (rcCenter.top + rcCenter.bottom) / 2 - rcDlg.Height() / 2;
    // Keeps the window inside the area. In an area of 0 to 1000, a window 400 wide centred on 1000
    // would start at 800 and is moved to 600. The outer max wins for a window larger than the
    // area, so its left edge stays visible.
    x = std::max<int>(rcArea.left, std::min<int>(x, rcArea.right - rcDlg.Width()));
    y = std::max<int>(rcArea.top, std::min<int>(y, rcArea.bottom - rcDlg.Height()));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CWnd::InvalidateRgn(CRgn* pRgn, BOOL bErase)
{
    ::InvalidateRgn(m_hWnd, (HRGN)pRgn->GetSafeHandle(), bErase);
}

int CWnd::ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                         LPRECT lpRectUpdate, UINT flags)
{
    return ::ScrollWindowEx(m_hWnd, dx, dy, lpRectScroll, lpRectClip, (HRGN)prgnUpdate->GetSafeHandle(),
                            lpRectUpdate, flags);
}

BOOL CWnd::RedrawWindow(LPCRECT lpRectUpdate, CRgn* prgnUpdate, UINT flags)
{
    return ::RedrawWindow(m_hWnd, lpRectUpdate, (HRGN)prgnUpdate->GetSafeHandle(), flags);
}

// The wrapper does not release the DC; each call needs a matching ReleaseDC, and so does
// GetWindowDC.
CDC* CWnd::GetDC()
{
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

CDC* CWnd::GetDCEx(CRgn* prgnClip, DWORD flags)
{
    return CDC::FromHandle(::GetDCEx(m_hWnd, (HRGN)prgnClip->GetSafeHandle(), flags));
}

int CWnd::ReleaseDC(CDC* pDC)
{
    return ::ReleaseDC(m_hWnd, pDC->GetSafeHdc());
}

// Must be paired with EndPaint on the same structure, or the update region handling stays open.
CDC* CWnd::BeginPaint(LPPAINTSTRUCT lpPaint)
{
    return CDC::FromHandle(::BeginPaint(m_hWnd, lpPaint));
}

CMenu* CWnd::GetMenu() const
{
    return CMenu::FromHandle(::GetMenu(m_hWnd));
}

// Windows does not destroy the menu that is replaced; that remains the caller's task.
BOOL CWnd::SetMenu(CMenu* pMenu)
{
    return ::SetMenu(m_hWnd, pMenu->GetSafeHmenu());
}

// With bRevert set, Windows restores the standard menu and returns a null handle.
CMenu* CWnd::GetSystemMenu(BOOL bRevert) const
{
    return CMenu::FromHandle(::GetSystemMenu(m_hWnd, bRevert));
}

void PASCAL CWnd::SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam,
                                          BOOL bDeep, BOOL bOnlyPerm)
{
    for (HWND hChild = ::GetTopWindow(hWnd); hChild; hChild = ::GetWindow(hChild, GW_HWNDNEXT)) {
        // With bOnlyPerm the message goes straight to the object and bypasses the window's
        // procedure; windows without a permanent object do not get it. The descent below still
        // enters them, so bound windows further down are reached.
        if (bOnlyPerm) {
            CWnd* pWnd = FromHandlePermanent(hChild);
            if (pWnd)
                AfxCallWndProc(pWnd, hChild, message, wParam, lParam);
        } else {
            ::SendMessageA(hChild, message, wParam, lParam);
        }
        if (bDeep && ::GetTopWindow(hChild))
            SendMessageToDescendants(hChild, message, wParam, lParam, bDeep, bOnlyPerm);
    }
}

void CWnd::SendMessageToDescendants(UINT message, WPARAM wParam, LPARAM lParam, BOOL bDeep,
                                    BOOL bOnlyPerm)
{
    SendMessageToDescendants(m_hWnd, message, wParam, lParam, bDeep, bOnlyPerm);
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT lResult = 0;
    // OnWndMsg reports whether a handler took the message, and only then is lResult its answer.
    if (!OnWndMsg(message, wParam, lParam, &lResult))
        lResult = DefWindowProc(message, wParam, lParam);
    return lResult;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // A subclassed window passes unhandled messages to its former procedure. CallWindowProc is
    // required because that value need not be a plain function address.
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PreTranslateMessage(MSG* pMsg)
{
    // An override that does not call this version loses the tool tips of its window.
    FilterToolTipMessage(pMsg);
    return FALSE;
}

BOOL PASCAL CWnd::WalkPreTranslateTree(HWND hWndStop, MSG* pMsg)
{
    // Starts at the target window and climbs, so the innermost object gets the first chance and
    // the first TRUE ends the walk. hWndStop is itself asked before the walk stops; if it is not
    // met, the climb goes on until no parent is left.
    for (HWND hWnd = pMsg->hwnd; hWnd; hWnd = ::GetParent(hWnd)) {
        CWnd* pWnd = FromHandlePermanent(hWnd);
        if (pWnd && pWnd->PreTranslateMessage(pMsg))
            return TRUE;
        if (hWnd == hWndStop)
            break;
    }
    return FALSE;
}
