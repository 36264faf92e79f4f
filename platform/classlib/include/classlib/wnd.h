// CWnd: a C++ object bound to a Win32 window.
//
// A window created through CWnd::Create/CreateEx, or subclassed with
// SubclassWindow, runs through AfxWndProc: each message goes to the object's
// WindowProc, which looks it up in the message map (OnWndMsg) and passes
// what no entry handles to DefWindowProc. The binding HWND -> CWnd* is kept
// per thread; FromHandle wraps a window that has no object in a temporary
// CWnd, deleted when the thread's message loop next goes idle.
#ifndef CLASSLIB_WND_H
#define CLASSLIB_WND_H

#include <classlib/cmdtarget.h>
#include <classlib/geometry.h>
#include <shellapi.h>

// Function-like macros of the system headers that would swallow members.
#undef GetNextWindow
#undef SubclassWindow

// Forward declarations are enough here because the inline members below only pass pointers to
// these types along. A member that has to look inside one of them, such as SetFont, InvalidateRgn
// or GetMenu, is only declared; giving it an inline body would need the full type at this point.
class CDC;
class CFont;
class CMenu;
class CRgn;
class CScrollBar;
class CFrameWnd;
class COleDropTarget;
struct CCreateContext;

// Flags of CWnd::m_nFlags.
#define WF_TEMPORARY     0x0001  // made by FromHandle, deleted when idle
#define WF_MODALLOOP     0x0002  // inside RunModalLoop
#define WF_CONTINUEMODAL 0x0004  // cleared by EndModalLoop
#define WF_ISDIALOG      0x0008  // a CDialog (IsDialogMessage in PreTranslateMessage)
#define WF_TOOLTIPS      0x0010  // EnableToolTips: tips for the child windows

// Flags of RunModalLoop.
#define MLF_NOIDLEMSG  0x0001
#define MLF_NOKICKIDLE 0x0002
#define MLF_SHOWONIDLE 0x0004

// Ids the frame and splitter use for their children.
#define AFX_IDW_PANE_FIRST 0xE900
// The pane ids run from 0xE900 to 0xE9FF, which allows 256 panes in one parent.
#define AFX_IDW_PANE_LAST  0xE9FF
// Starts right after the last pane id, and 32 ids lie between it and AFX_IDW_SIZE_BOX, so a scroll
// bar numbered within that gap cannot be mistaken for a pane or the size box.
#define AFX_IDW_HSCROLL_FIRST 0xEA00
#define AFX_IDW_SIZE_BOX 0xEA20

// Window procedure of every window the class library binds to an object;
// register window classes with it so that their windows reach their
// objects from the first message on.
CLASSLIB_API LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);
CLASSLIB_API WNDPROC AFXAPI AfxGetAfxWndProc();

// The C++ object and the window have separate lifetimes: the object can exist before its window is
// created and after it is gone. The inline members mostly hand m_hWnd straight to the Win32
// function of the same name without checking it, so they need a live window and report failure
// just as that function does. The larger operations, those that touch the handle map, the message
// map or other wrapper classes, are only declared here.
class CLASSLIB_API CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    // Public so that it can be read directly, but assigning it by hand leaves the per-thread
    // handle map unchanged; Attach, Detach and the subclassing members are the way to change the
    // binding.
    HWND m_hWnd;

    CWnd();
    virtual ~CWnd();

    // Stand-ins for HWND_TOP, HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST
    // as the insert-after window of SetWindowPos.
    static const CWnd wndTop;
    // HWND_BOTTOM, HWND_TOPMOST and HWND_NOTOPMOST are small marker values and not real windows,
    // so these objects are of use only as the insert-after argument and not for calls that need a
    // window.
    static const CWnd wndBottom;
    static const CWnd wndTopMost;
    static const CWnd wndNoTopMost;

    operator HWND() const { return GetSafeHwnd(); }
    // A null CWnd pointer yields a null handle instead of a read through it. SetParent, IsChild,
    // MapWindowPoints and MessageBox rely on this for optional window arguments. The check goes
    // through AfxIsNull because a compiler may assume that this is never null and drop a plain
    // comparison.
    HWND GetSafeHwnd() const { return AfxIsNull(this) ? nullptr : m_hWnd; }
    // Compares windows, not objects: a temporary wrapper and a lasting object for the same HWND
    // are equal, and so are two objects that have no window yet, since both handles are null.
    bool operator==(const CWnd& w) const { return m_hWnd == w.m_hWnd; }
    bool operator!=(const CWnd& w) const { return m_hWnd != w.m_hWnd; }

    // Handle map.
    static CWnd* PASCAL FromHandle(HWND hWnd);
    // Looks for a lasting object without making a temporary one, so this is the lookup to use when
    // the question is whether a window has a C++ object of its own.
    static CWnd* PASCAL FromHandlePermanent(HWND hWnd);
    // After this, pointers that FromHandle made for windows without an object are dangling. Code
    // that must remember such a window across messages should keep its HWND and call FromHandle
    // again.
    static void PASCAL DeleteTempMap();
    BOOL Attach(HWND hWndNew);
    // Breaks the binding but leaves the window alive; whoever receives the handle becomes
    // responsible for the window.
    HWND Detach();
    BOOL SubclassWindow(HWND hWnd);
    BOOL SubclassDlgItem(UINT nID, CWnd* pParent);
    HWND UnsubclassWindow();

    // Creation and destruction.
    virtual BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle,
                        const RECT& rect, CWnd* pParentWnd, UINT nID,
                        CCreateContext* pContext = nullptr);
    // The nIDorHMenu argument fills the single menu slot of CreateWindowEx: for a WS_CHILD window
    // it is the child's id, for other windows a menu handle.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                  DWORD dwStyle, int x, int y, int nWidth, int nHeight,
                  HWND hWndParent, HMENU nIDorHMenu, LPVOID lpParam = nullptr);
    // Takes edges rather than sizes: a rect of {10, 20, 110, 70} describes a window at (10, 20)
    // that is 100 wide and 50 high.
    BOOL CreateEx(DWORD dwExStyle, LPCSTR lpszClassName, LPCSTR lpszWindowName,
                  DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                  LPVOID lpParam = nullptr);
    virtual BOOL DestroyWindow();
    // The last chance to alter the class, styles or size in cs before the window exists; returning
    // FALSE gives up the creation.
    virtual BOOL PreCreateWindow(CREATESTRUCT& cs);
    // Runs once the window has finished its last message, WM_NCDESTROY. A class whose objects live
    // on the heap and own themselves can delete this here, because no further message will need
    // the object; doing so earlier would leave the message handling with a dead object.
    virtual void PostNcDestroy();

    // Styles.
    DWORD GetStyle() const { return (DWORD)::GetWindowLongPtr(m_hWnd, GWL_STYLE); }
    DWORD GetExStyle() const { return (DWORD)::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE); }
    BOOL ModifyStyle(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    BOOL ModifyStyleEx(DWORD dwRemove, DWORD dwAdd, UINT nFlags = 0);
    // The system caches frame data, so a change to border or caption styles does not show until
    // SetWindowPos is called with SWP_FRAMECHANGED; nFlags carries the SetWindowPos flags for
    // that.
    static BOOL PASCAL ModifyStyle(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);
    static BOOL PASCAL ModifyStyleEx(HWND hWnd, DWORD dwRemove, DWORD dwAdd, UINT nFlags);

    // Relatives.
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    // Returns the previous id. A result of 0 is ambiguous: the call may have failed or the old id
    // may have been 0.
    int SetDlgCtrlID(int nID) { return (int)::SetWindowLongPtr(m_hWnd, GWLP_ID, nID); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    CWnd* SetParent(CWnd* pWndNewParent) { return FromHandle(::SetParent(m_hWnd, pWndNewParent->GetSafeHwnd())); }
    // Differs from GetParent, which for a popup returns the owner but for a child returns the
    // parent. GW_OWNER reports only ownership, so a child window has none.
    CWnd* GetOwner() const { return FromHandle(::GetWindow(m_hWnd, GW_OWNER)); }
    CWnd* GetTopLevelParent() const;
    CWnd* GetTopLevelOwner() const;
    CWnd* GetParentOwner() const;
    CFrameWnd* GetParentFrame() const;
    CFrameWnd* GetTopLevelFrame() const;
    static CWnd* PASCAL GetSafeOwner(CWnd* pParent = nullptr, HWND* pWndTop = nullptr);
    CWnd* GetDlgItem(int nID) const { return FromHandle(::GetDlgItem(m_hWnd, nID)); }
    CWnd* GetDescendantWindow(int nID, BOOL bOnlyPerm = FALSE) const;
    CWnd* GetWindow(UINT nCmd) const { return FromHandle(::GetWindow(m_hWnd, nCmd)); }
    CWnd* GetNextWindow(UINT nFlag = GW_HWNDNEXT) const { return FromHandle(::GetWindow(m_hWnd, nFlag)); }
    CWnd* GetTopWindow() const { return FromHandle(::GetTopWindow(m_hWnd)); }
    CWnd* GetLastActivePopup() const { return FromHandle(::GetLastActivePopup(m_hWnd)); }
    // With a null pWndCtl the search has no starting control, and the system begins from the first
    // control of the dialog, or from the last when bPrevious is set.
    CWnd* GetNextDlgTabItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const
    { return FromHandle(::GetNextDlgTabItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious)); }
    CWnd* GetNextDlgGroupItem(CWnd* pWndCtl, BOOL bPrevious = FALSE) const
    { return FromHandle(::GetNextDlgGroupItem(m_hWnd, pWndCtl->GetSafeHwnd(), bPrevious)); }
    BOOL IsChild(const CWnd* pWnd) const { return ::IsChild(m_hWnd, pWnd->GetSafeHwnd()); }
    // The point is in screen coordinates, unlike the client coordinates that ChildWindowFromPoint
    // takes. Hidden and disabled windows are not found.
    static CWnd* PASCAL WindowFromPoint(POINT point) { return FromHandle(::WindowFromPoint(point)); }
    // Searches immediate children only. CWP_ALL includes hidden and disabled ones, and a point
    // inside the client area but over no child returns this window itself, so a non-null result
    // does not prove that a child was hit.
    CWnd* ChildWindowFromPoint(POINT point, UINT nFlags = CWP_ALL) const
    { return FromHandle(::ChildWindowFromPointEx(m_hWnd, point, nFlags)); }
    static CWnd* PASCAL FindWindow(LPCSTR lpszClassName, LPCSTR lpszWindowName)
    { return FromHandle(::FindWindowA(lpszClassName, lpszWindowName)); }
    static CWnd* PASCAL GetDesktopWindow() { return FromHandle(::GetDesktopWindow()); }

    // Text and font.
    void SetWindowText(LPCSTR lpszString) { ::SetWindowTextA(m_hWnd, lpszString); }
    int GetWindowText(LPSTR lpszStringBuf, int nMaxCount) const
    { return ::GetWindowTextA(m_hWnd, lpszStringBuf, nMaxCount); }
    void GetWindowText(CString& rString) const;
    // May report more characters than the text really has, so it is good for sizing a buffer, with
    // one added for the terminating null, but not as the exact length.
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetFont(CFont* pFont, BOOL bRedraw = TRUE);
    CFont* GetFont() const;
    void SetDlgItemText(int nID, LPCSTR lpszString) { ::SetDlgItemTextA(m_hWnd, nID, lpszString); }
    int GetDlgItemText(int nID, LPSTR lpStr, int nMaxCount) const
    { return (int)::GetDlgItemTextA(m_hWnd, nID, lpStr, nMaxCount); }
    int GetDlgItemText(int nID, CString& rString) const;
    void SetDlgItemInt(int nID, UINT nValue, BOOL bSigned = TRUE) { ::SetDlgItemInt(m_hWnd, nID, nValue, bSigned); }
    // A result of 0 can mean the number 0 or text that is not a number; only lpTrans tells them
    // apart. bSigned must be TRUE for a leading minus sign to be accepted, and the result then has
    // to be cast to int.
    UINT GetDlgItemInt(int nID, BOOL* lpTrans = nullptr, BOOL bSigned = TRUE) const
    { return ::GetDlgItemInt(m_hWnd, nID, lpTrans, bSigned); }
    void CheckDlgButton(int nIDButton, UINT nCheck) { ::CheckDlgButton(m_hWnd, nIDButton, nCheck); }
    UINT IsDlgButtonChecked(int nIDButton) const { return ::IsDlgButtonChecked(m_hWnd, nIDButton); }
    // Checks nIDCheck and clears the other buttons whose ids lie from nIDFirst to nIDLast, so a
    // group needs consecutive ids: with 1001 to 1003 and 1002 chosen, 1001 and 1003 are cleared.
    void CheckRadioButton(int nIDFirst, int nIDLast, int nIDCheck)
    { ::CheckRadioButton(m_hWnd, nIDFirst, nIDLast, nIDCheck); }
    LRESULT SendDlgItemMessage(int nID, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    { return ::SendDlgItemMessageA(m_hWnd, nID, message, wParam, lParam); }

    // Size, position and Z-order.
    void GetWindowRect(LPRECT lpRect) const { ::GetWindowRect(m_hWnd, lpRect); }
    void GetClientRect(LPRECT lpRect) const { ::GetClientRect(m_hWnd, lpRect); }
    void ClientToScreen(LPPOINT lpPoint) const { ::ClientToScreen(m_hWnd, lpPoint); }
    void ClientToScreen(LPRECT lpRect) const;
    void ScreenToClient(LPPOINT lpPoint) const { ::ScreenToClient(m_hWnd, lpPoint); }
    void ScreenToClient(LPRECT lpRect) const;
    // A null pwndTo becomes a null handle, which stands for the screen, so the points are then
    // converted from client to screen coordinates.
    void MapWindowPoints(CWnd* pwndTo, LPPOINT lpPoint, UINT nCount) const
    { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), lpPoint, nCount); }
    // A RECT is laid out as two POINTs, so {10, 20, 110, 70} is mapped as (10, 20) and (110, 70).
    // Both must go in one call with a count of 2: the system then treats them as a rectangle and
    // keeps left below right when one of the windows is mirrored.
    void MapWindowPoints(CWnd* pwndTo, LPRECT lpRect) const
    { ::MapWindowPoints(m_hWnd, pwndTo->GetSafeHwnd(), (LPPOINT)lpRect, 2); }
    void MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint = TRUE)
    { ::MoveWindow(m_hWnd, x, y, nWidth, nHeight, bRepaint); }
    // Converts edges to a size, so {10, 20, 110, 70} becomes position (10, 20), width 100 and
    // height 50. For a child window the position is relative to the parent's client area, for a
    // top-level window to the screen.
    void MoveWindow(LPCRECT lpRect, BOOL bRepaint = TRUE)
    { MoveWindow(lpRect->left, lpRect->top, lpRect->right - lpRect->left, lpRect->bottom - lpRect->top, bRepaint); }
    BOOL SetWindowPos(const CWnd* pWndInsertAfter, int x, int y, int cx, int cy, UINT nFlags);
    BOOL GetWindowPlacement(WINDOWPLACEMENT* lpwndpl) const
    { lpwndpl->length = sizeof(WINDOWPLACEMENT); return ::GetWindowPlacement(m_hWnd, lpwndpl); }
    // Cannot fill in the length field as GetWindowPlacement does, because the structure is const.
    // The caller has to set it, or pass a structure that GetWindowPlacement filled.
    BOOL SetWindowPlacement(const WINDOWPLACEMENT* lpwndpl) const { return ::SetWindowPlacement(m_hWnd, lpwndpl); }
    void BringWindowToTop() { ::BringWindowToTop(m_hWnd); }
    void CenterWindow(CWnd* pAlternateOwner = nullptr);
    // On success the system owns the region: the caller must not use or delete hRgn afterwards.
    int SetWindowRgn(HRGN hRgn, BOOL bRedraw) { return ::SetWindowRgn(m_hWnd, hRgn, bRedraw); }
    // Copies the window's region into hRgn, which must already be a valid region; the copy stays
    // the caller's.
    int GetWindowRgn(HRGN hRgn) const { return ::GetWindowRgn(m_hWnd, hRgn); }

    // Visibility and state.
    BOOL ShowWindow(int nCmdShow) { return ::ShowWindow(m_hWnd, nCmdShow); }
    // TRUE requires the visible style on this window and on its ancestors as well, so a child of a
    // hidden dialog reports FALSE. A window completely covered by others still counts as visible.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    // Returns the earlier state, not success: nonzero means that the window was disabled before
    // the call.
    BOOL EnableWindow(BOOL bEnable = TRUE) { return ::EnableWindow(m_hWnd, bEnable); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    BOOL IsZoomed() const { return ::IsZoomed(m_hWnd); }
    // Accepts a null object and also notices a window that has been destroyed. Handle values are
    // reused, so TRUE for an old handle may refer to a different window.
    BOOL IsWindow() const { return !AfxIsNull(this) && ::IsWindow(m_hWnd); }

    // Painting.
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    // Needs a real handle: InvalidateRect with a null window repaints all windows on the desktop.
    // The null rectangle stands for the whole client area, and painting waits until WM_PAINT is
    // delivered or UpdateWindow forces it.
    void Invalidate(BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, bErase); }
    void InvalidateRect(LPCRECT lpRect, BOOL bErase = TRUE) { ::InvalidateRect(m_hWnd, lpRect, bErase); }
    void InvalidateRgn(CRgn* pRgn, BOOL bErase = TRUE);
    void ValidateRect(LPCRECT lpRect) { ::ValidateRect(m_hWnd, lpRect); }
    // With the default arguments the whole client area is invalidated, erased and painted before
    // the call returns, whereas Invalidate only marks it.
    BOOL RedrawWindow(LPCRECT lpRectUpdate = nullptr, CRgn* prgnUpdate = nullptr,
                      UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    // Turning redrawing back on does not by itself repaint what changed meanwhile, so follow
    // SetRedraw(TRUE) with Invalidate or RedrawWindow.
    void SetRedraw(BOOL bRedraw = TRUE) { ::SendMessageA(m_hWnd, WM_SETREDRAW, bRedraw, 0); }
    // Call it before BeginPaint, which validates the update region and would leave an empty
    // rectangle here.
    BOOL GetUpdateRect(LPRECT lpRect, BOOL bErase = FALSE) { return ::GetUpdateRect(m_hWnd, lpRect, bErase); }
    CDC* GetDC();
    CDC* GetWindowDC();
    CDC* GetDCEx(CRgn* prgnClip, DWORD flags);
    // Each DC from GetDC, GetWindowDC or GetDCEx has to be given back here, on the thread that
    // obtained it. A DC from BeginPaint goes back through EndPaint instead.
    int ReleaseDC(CDC* pDC);
    CDC* BeginPaint(LPPAINTSTRUCT lpPaint);
    void EndPaint(LPPAINTSTRUCT lpPaint) { ::EndPaint(m_hWnd, lpPaint); }
    void ScrollWindow(int xAmount, int yAmount, LPCRECT lpRect = nullptr, LPCRECT lpClipRect = nullptr)
    { ::ScrollWindow(m_hWnd, xAmount, yAmount, lpRect, lpClipRect); }
    // prgnUpdate, when given, must hold a region; it receives the area the
    // scroll left invalid.
    int ScrollWindowEx(int dx, int dy, LPCRECT lpRectScroll, LPCRECT lpRectClip, CRgn* prgnUpdate,
                       LPRECT lpRectUpdate, UINT flags);
    // Stops drawing in this window (one window at a time) until unlocked.
    BOOL LockWindowUpdate() { return ::LockWindowUpdate(m_hWnd); }
    // Passing null releases whichever window is locked, not necessarily this one, because the
    // system has only a single lock.
    void UnlockWindowUpdate() { ::LockWindowUpdate(nullptr); }

    // Focus, activation, capture.
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    // Reports only a window of the calling thread's input queue, so it finds nothing while another
    // program has the focus. GetActiveWindow and GetCapture have the same limit;
    // GetForegroundWindow looks across the whole desktop.
    static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* SetActiveWindow() { return FromHandle(::SetActiveWindow(m_hWnd)); }
    static CWnd* PASCAL GetActiveWindow() { return FromHandle(::GetActiveWindow()); }
    BOOL SetForegroundWindow() { return ::SetForegroundWindow(m_hWnd); }
    static CWnd* PASCAL GetForegroundWindow() { return FromHandle(::GetForegroundWindow()); }
    CWnd* SetCapture() { return FromHandle(::SetCapture(m_hWnd)); }
    static CWnd* PASCAL GetCapture() { return FromHandle(::GetCapture()); }

    // Timers.
    UINT_PTR SetTimer(UINT_PTR nIDEvent, UINT nElapse, TIMERPROC lpfnTimer = nullptr)
    { return ::SetTimer(m_hWnd, nIDEvent, nElapse, lpfnTimer); }
    // Does not remove a WM_TIMER already in the queue, so a handler can still run once after the
    // timer is killed.
    BOOL KillTimer(UINT_PTR nIDEvent) { return ::KillTimer(m_hWnd, nIDEvent); }

    // Scroll bars of the window itself.
    int SetScrollPos(int nBar, int nPos, BOOL bRedraw = TRUE) { return ::SetScrollPos(m_hWnd, nBar, nPos, bRedraw); }
    int GetScrollPos(int nBar) const { return ::GetScrollPos(m_hWnd, nBar); }
    void SetScrollRange(int nBar, int nMinPos, int nMaxPos, BOOL bRedraw = TRUE)
    { ::SetScrollRange(m_hWnd, nBar, nMinPos, nMaxPos, bRedraw); }
    void GetScrollRange(int nBar, LPINT lpMinPos, LPINT lpMaxPos) const
    { ::GetScrollRange(m_hWnd, nBar, lpMinPos, lpMaxPos); }
    // Sets cbSize in the caller's structure, but fMask must already say which fields are valid.
    // The result is fixed at TRUE because the system call returns the thumb position, where 0 is a
    // normal value and not a failure.
    BOOL SetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, BOOL bRedraw = TRUE)
    { lpScrollInfo->cbSize = sizeof(SCROLLINFO); ::SetScrollInfo(m_hWnd, nBar, lpScrollInfo, bRedraw); return TRUE; }
    // Overwrites both cbSize and fMask, so the fields wanted are chosen through nMask and not in
    // the structure.
    BOOL GetScrollInfo(int nBar, LPSCROLLINFO lpScrollInfo, UINT nMask = SIF_ALL)
    { lpScrollInfo->cbSize = sizeof(SCROLLINFO); lpScrollInfo->fMask = nMask; return ::GetScrollInfo(m_hWnd, nBar, lpScrollInfo); }
    void ShowScrollBar(UINT nBar, BOOL bShow = TRUE) { ::ShowScrollBar(m_hWnd, nBar, bShow); }
    BOOL EnableScrollBar(int nSBFlags, UINT nArrowFlags = ESB_ENABLE_BOTH)
    { return ::EnableScrollBar(m_hWnd, nSBFlags, nArrowFlags); }

    // Menus and icons.
    CMenu* GetMenu() const;
    // An attached menu is destroyed together with its window. The menu it replaces no longer is,
    // so the caller must keep and destroy that one.
    BOOL SetMenu(CMenu* pMenu);
    void DrawMenuBar() { ::DrawMenuBar(m_hWnd); }
    // With bRevert TRUE the system menu goes back to its standard form and the system returns no
    // handle; use FALSE to obtain a menu to edit.
    CMenu* GetSystemMenu(BOOL bRevert) const;
    // Returns the icon that was set before. The window does not take ownership, so the icon must
    // stay valid while in use and be freed by its owner. TRUE matches ICON_BIG (1) and FALSE
    // matches ICON_SMALL (0).
    HICON SetIcon(HICON hIcon, BOOL bBigIcon)
    { return (HICON)::SendMessageA(m_hWnd, WM_SETICON, bBigIcon, (LPARAM)hIcon); }
    HICON GetIcon(BOOL bBigIcon) const { return (HICON)::SendMessageA(m_hWnd, WM_GETICON, bBigIcon, 0); }

    // Tool tips for the child windows: the thread's tip control asks this
    // window for each child's text with TTN_NEEDTEXT (id 0; idFrom the
    // child's HWND, TTF_IDISHWND). PreTranslateMessage feeds it the mouse.
    BOOL EnableToolTips(BOOL bEnable = TRUE);
    // The tool under the point (client coordinates): fills pTI and returns
    // its id, or -1 for none. The default takes the child window there.
    virtual INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* pTI) const;
    void FilterToolTipMessage(MSG* pMsg);

    // Files dropped from the shell arrive as WM_DROPFILES (OnDropFiles).
    void DragAcceptFiles(BOOL bAccept = TRUE) { ::DragAcceptFiles(m_hWnd, bAccept); }

    // Uses GetSafeHwnd, so a null object gives a message box without an owner. A null caption
    // shows the system's default title for errors.
    int MessageBox(LPCSTR lpszText, LPCSTR lpszCaption = nullptr, UINT nType = MB_OK)
    { return ::MessageBoxA(GetSafeHwnd(), lpszText, lpszCaption, nType); }

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    { return ::SendMessageA(m_hWnd, message, wParam, lParam); }
    // Returns before the message is handled, so pointers in wParam or lParam must outlive the
    // call; SendMessage waits for the result, and there a local buffer is enough.
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
    { return ::PostMessageA(m_hWnd, message, wParam, lParam); }
    // Sends the message to every descendant (bDeep) or every child window;
    // with bOnlyPerm only to windows that have an object of their own.
    void SendMessageToDescendants(UINT message, WPARAM wParam = 0, LPARAM lParam = 0,
                                  BOOL bDeep = TRUE, BOOL bOnlyPerm = FALSE);
    static void PASCAL SendMessageToDescendants(HWND hWnd, UINT message, WPARAM wParam,
                                                LPARAM lParam, BOOL bDeep, BOOL bOnlyPerm);

    // Modal loop shared by modal dialogs and other modal windows.
    int RunModalLoop(DWORD dwFlags = 0);
    virtual BOOL ContinueModal();
    // Only asks for the end: the loop stops when it next checks whether to continue, so code after
    // this call still runs with the window in place.
    virtual void EndModalLoop(int nResult);

    // Message routing.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // Offers pMsg to PreTranslateMessage of each window from its target up
    // to hWndStop (inclusive); TRUE when one took it.
    static BOOL PASCAL WalkPreTranslateTree(HWND hWndStop, MSG* pMsg);
    // When it returns TRUE the message has already been translated and dispatched, so the caller
    // must not pass it to TranslateMessage or DispatchMessage again.
    BOOL IsDialogMessage(LPMSG lpMsg) { return ::IsDialogMessageA(m_hWnd, lpMsg); }
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // The return value says whether a handler took the message, and pResult carries the handler's
    // answer. They are separate because 0 is a valid answer for many messages.
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // The low word of wParam is the command id and the high word the notification code. lParam is
    // the control's handle, or 0 when the command comes from a menu or an accelerator.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Called on a child with a notification its parent reflects to it;
    // TRUE when the child handled it (the parent then stops).
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    BOOL ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult);
    // Hands the message being processed back to the child window it came from.
    static BOOL PASCAL ReflectLastMsg(HWND hWndChild, LRESULT* pResult = nullptr);
    // Takes no arguments and so works from the message the thread is processing, the one
    // GetCurrentMessage returns; it makes sense only inside a handler.
    LRESULT Default();
    // The message the thread is processing.
    static const MSG* PASCAL GetCurrentMessage();

    // Handlers of the messages that the ON_WM_ entries name; each does the
    // default processing of the message being handled.
    int OnCreate(LPCREATESTRUCT lpCreateStruct);
    // These handlers are not virtual. A derived class declares its own with the same name and
    // needs the matching ON_WM_ entry in its message map; without the entry its version is not
    // called for the message.
    BOOL OnNcCreate(LPCREATESTRUCT lpCreateStruct);
    void OnDestroy();
    void OnNcDestroy();
    void OnClose();
    // A replacement must call BeginPaint and EndPaint or this default. Otherwise the update region
    // stays invalid and WM_PAINT keeps coming back.
    void OnPaint();
    void OnNcPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnMove(int x, int y);
    void OnSizing(UINT fwSide, LPRECT pRect);
    void OnMoving(UINT fwSide, LPRECT pRect);
    void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    void OnWindowPosChanging(WINDOWPOS* lpwndpos);
    // The default processing is what sends WM_SIZE and WM_MOVE, so a handler that does not call it
    // also stops OnSize and OnMove.
    void OnWindowPosChanged(WINDOWPOS* lpwndpos);
    void OnShowWindow(BOOL bShow, UINT nStatus);
    void OnEnable(BOOL bEnable);
    void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    int OnMouseActivate(CWnd* pDesktopWnd, UINT nHitTest, UINT message);
    void OnSetFocus(CWnd* pOldWnd);
    void OnKillFocus(CWnd* pNewWnd);
    void OnCaptureChanged(CWnd* pWnd);
    void OnCancelMode();
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnSysChar(UINT nChar, UINT nRepCnt, UINT nFlags);
    UINT OnGetDlgCode();
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDblClk(UINT nFlags, CPoint point);
    void OnMButtonDown(UINT nFlags, CPoint point);
    void OnMButtonUp(UINT nFlags, CPoint point);
    // Arrives only after TrackMouseEvent has asked for it, and each request serves once; ask again
    // when the mouse next moves in.
    void OnMouseLeave();
    // The point is in screen coordinates, unlike that of the button and move handlers. One wheel
    // notch is 120, and finer devices send smaller steps that should be added up.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    // The position is in screen coordinates, and (-1, -1) when the menu was asked for from the
    // keyboard, in which case the handler must choose a place itself.
    void OnContextMenu(CWnd* pWnd, CPoint pos);
    // nPos has meaning only for the thumb codes and is limited to 16 bits; for larger ranges read
    // the position with GetScrollInfo.
    void OnHScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CScrollBar* pScrollBar);
    void OnTimer(UINT_PTR nIDEvent);
    void OnNcCalcSize(BOOL bCalcValidRects, NCCALCSIZE_PARAMS* lpncsp);
    LRESULT OnNcHitTest(CPoint point);
    BOOL OnNcActivate(BOOL bActive);
    void OnNcMouseMove(UINT nHitTest, CPoint point);
    void OnNcLButtonDown(UINT nHitTest, CPoint point);
    void OnNcLButtonUp(UINT nHitTest, CPoint point);
    void OnNcLButtonDblClk(UINT nHitTest, CPoint point);
    void OnNcRButtonDown(UINT nHitTest, CPoint point);
    void OnNcRButtonUp(UINT nHitTest, CPoint point);
    // The system uses the low four bits of the command itself, so mask them before comparing:
    // 0xF012 & 0xFFF0 gives 0xF010, which is SC_MOVE.
    void OnSysCommand(UINT nID, LPARAM lParam);
    void OnParentNotify(UINT message, LPARAM lParam);
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    BOOL OnQueryEndSession();
    void OnEndSession(BOOL bEnding);
    // A handler that takes the files must release hDropInfo with DragFinish once it has read the
    // names.
    void OnDropFiles(HDROP hDropInfo);
    void OnWinIniChange(LPCSTR lpszSection);
    void OnExitMenuLoop(BOOL bIsTrackPopupMenu);
    BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    // Default colour, item drawing and scroll handlers first reflect the
    // message to the child control it came from.
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnDrawItem(int nIDCtl, LPDRAWITEMSTRUCT lpDrawItemStruct);
    void OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct);

    UINT m_nFlags;
    // Kept so that messages the object does not handle can still reach the original procedure;
    // without it a subclassed standard control would lose its normal drawing and input.
    WNDPROC m_pfnSuper;     // the window's own procedure when subclassed
    int m_nModalResult;
    COleDropTarget* m_pDropTarget;  // registered drop target, revoked on destruction

protected:
    DECLARE_MESSAGE_MAP()
    friend LRESULT AfxCallWndProc(CWnd*, HWND, UINT, WPARAM, LPARAM);
    friend class CDialog;

private:
    explicit CWnd(HWND hWndSpecial);
    // Copying is forbidden because two objects would then claim the same window, while the handle
    // map binds an HWND to one object.
    CWnd(const CWnd&) = delete;
    void operator=(const CWnd&) = delete;
};

// Window-message entries: the handler is the class's member of the name
// and signature that CWnd declares above.
#define AFX_ON_WM(msg, sig, type, fn) \
    { msg, 0, 0, 0, sig, AFX_WND_CAST(type, &ThisClass::fn) },
// Each entry macro supplies its own trailing comma, so entries are listed without separators.
// ThisClass must name the class whose map is being built, which makes &ThisClass::OnCreate pick
// that class's handler over the inherited one.
#define ON_WM_CREATE() AFX_ON_WM(WM_CREATE, AfxSig_is, int (CWnd::*)(LPCREATESTRUCT), OnCreate)
#define ON_WM_NCCREATE() AFX_ON_WM(WM_NCCREATE, AfxSig_bs, BOOL (CWnd::*)(LPCREATESTRUCT), OnNcCreate)
#define ON_WM_DESTROY() AFX_ON_WM(WM_DESTROY, AfxSig_vv, void (CWnd::*)(), OnDestroy)
#define ON_WM_NCDESTROY() AFX_ON_WM(WM_NCDESTROY, AfxSig_vv, void (CWnd::*)(), OnNcDestroy)
#define ON_WM_CLOSE() AFX_ON_WM(WM_CLOSE, AfxSig_vv, void (CWnd::*)(), OnClose)
#define ON_WM_PAINT() AFX_ON_WM(WM_PAINT, AfxSig_vv, void (CWnd::*)(), OnPaint)
#define ON_WM_NCPAINT() AFX_ON_WM(WM_NCPAINT, AfxSig_vv, void (CWnd::*)(), OnNcPaint)
#define ON_WM_ERASEBKGND() AFX_ON_WM(WM_ERASEBKGND, AfxSig_bD, BOOL (CWnd::*)(CDC*), OnEraseBkgnd)
// The signature code and the member type must agree, because the dispatcher knows the handler's
// arguments only from the code: AfxSig_vwii spells a void result, then a UINT and two ints. A
// mismatch would call the handler with the wrong arguments.
#define ON_WM_SIZE() AFX_ON_WM(WM_SIZE, AfxSig_vwii, void (CWnd::*)(UINT, int, int), OnSize)
#define ON_WM_MOVE() AFX_ON_WM(WM_MOVE, AfxSig_vii, void (CWnd::*)(int, int), OnMove)
#define ON_WM_SIZING() AFX_ON_WM(WM_SIZING, AfxSig_vwR, void (CWnd::*)(UINT, LPRECT), OnSizing)
#define ON_WM_MOVING() AFX_ON_WM(WM_MOVING, AfxSig_vwR, void (CWnd::*)(UINT, LPRECT), OnMoving)
#define ON_WM_GETMINMAXINFO() AFX_ON_WM(WM_GETMINMAXINFO, AfxSig_vMMI, void (CWnd::*)(MINMAXINFO*), OnGetMinMaxInfo)
#define ON_WM_WINDOWPOSCHANGING() AFX_ON_WM(WM_WINDOWPOSCHANGING, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanging)
#define ON_WM_WINDOWPOSCHANGED() AFX_ON_WM(WM_WINDOWPOSCHANGED, AfxSig_vPOS, void (CWnd::*)(WINDOWPOS*), OnWindowPosChanged)
#define ON_WM_SHOWWINDOW() AFX_ON_WM(WM_SHOWWINDOW, AfxSig_vbw, void (CWnd::*)(BOOL, UINT), OnShowWindow)
#define ON_WM_ENABLE() AFX_ON_WM(WM_ENABLE, AfxSig_vb, void (CWnd::*)(BOOL), OnEnable)
#define ON_WM_ACTIVATE() AFX_ON_WM(WM_ACTIVATE, AfxSig_vwWb, void (CWnd::*)(UINT, CWnd*, BOOL), OnActivate)
#define ON_WM_MOUSEACTIVATE() AFX_ON_WM(WM_MOUSEACTIVATE, AfxSig_iWww, int (CWnd::*)(CWnd*, UINT, UINT), OnMouseActivate)
#define ON_WM_SETFOCUS() AFX_ON_WM(WM_SETFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnSetFocus)
#define ON_WM_KILLFOCUS() AFX_ON_WM(WM_KILLFOCUS, AfxSig_vW, void (CWnd::*)(CWnd*), OnKillFocus)
#define ON_WM_CAPTURECHANGED() AFX_ON_WM(WM_CAPTURECHANGED, AfxSig_vW, void (CWnd::*)(CWnd*), OnCaptureChanged)
#define ON_WM_CANCELMODE() AFX_ON_WM(WM_CANCELMODE, AfxSig_vv, void (CWnd::*)(), OnCancelMode)
#define ON_WM_KEYDOWN() AFX_ON_WM(WM_KEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyDown)
#define ON_WM_KEYUP() AFX_ON_WM(WM_KEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnKeyUp)
#define ON_WM_CHAR() AFX_ON_WM(WM_CHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnChar)
#define ON_WM_SYSKEYDOWN() AFX_ON_WM(WM_SYSKEYDOWN, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyDown)
#define ON_WM_SYSKEYUP() AFX_ON_WM(WM_SYSKEYUP, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysKeyUp)
#define ON_WM_SYSCHAR() AFX_ON_WM(WM_SYSCHAR, AfxSig_vwww, void (CWnd::*)(UINT, UINT, UINT), OnSysChar)
#define ON_WM_GETDLGCODE() AFX_ON_WM(WM_GETDLGCODE, AfxSig_uv, UINT (CWnd::*)(), OnGetDlgCode)
#define ON_WM_MOUSEMOVE() AFX_ON_WM(WM_MOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMouseMove)
#define ON_WM_LBUTTONDOWN() AFX_ON_WM(WM_LBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDown)
#define ON_WM_LBUTTONUP() AFX_ON_WM(WM_LBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK() AFX_ON_WM(WM_LBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN() AFX_ON_WM(WM_RBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDown)
#define ON_WM_RBUTTONUP() AFX_ON_WM(WM_RBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK() AFX_ON_WM(WM_RBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN() AFX_ON_WM(WM_MBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonDown)
#define ON_WM_MBUTTONUP() AFX_ON_WM(WM_MBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnMButtonUp)
#define ON_WM_MOUSELEAVE() AFX_ON_WM(WM_MOUSELEAVE, AfxSig_vv, void (CWnd::*)(), OnMouseLeave)
// The high word of wParam is passed as a signed short: 0xFF880000 holds 0xFF88, which is -120, one
// notch towards the user.
#define ON_WM_MOUSEWHEEL() AFX_ON_WM(WM_MOUSEWHEEL, AfxSig_bwsp, BOOL (CWnd::*)(UINT, short, CPoint), OnMouseWheel)
#define ON_WM_SETCURSOR() AFX_ON_WM(WM_SETCURSOR, AfxSig_bWww, BOOL (CWnd::*)(CWnd*, UINT, UINT), OnSetCursor)
#define ON_WM_CONTEXTMENU() AFX_ON_WM(WM_CONTEXTMENU, AfxSig_vWp, void (CWnd::*)(CWnd*, CPoint), OnContextMenu)
#define ON_WM_HSCROLL() AFX_ON_WM(WM_HSCROLL, AfxSig_vwwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnHScroll)
#define ON_WM_VSCROLL() AFX_ON_WM(WM_VSCROLL, AfxSig_vwwW, void (CWnd::*)(UINT, UINT, CScrollBar*), OnVScroll)
// Calls a function template instead of writing the entry directly, so that the handler's own
// parameter type selects the signature code.
#define ON_WM_TIMER() AfxTimerEntry(&ThisClass::OnTimer),
#define ON_WM_NCCALCSIZE() AFX_ON_WM(WM_NCCALCSIZE, AfxSig_vbN, void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*), OnNcCalcSize)
#define ON_WM_NCHITTEST() AfxNcHitTestEntry(&ThisClass::OnNcHitTest),
#define ON_WM_NCACTIVATE() AFX_ON_WM(WM_NCACTIVATE, AfxSig_bb, BOOL (CWnd::*)(BOOL), OnNcActivate)
#define ON_WM_NCMOUSEMOVE() AFX_ON_WM(WM_NCMOUSEMOVE, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcMouseMove)
#define ON_WM_NCLBUTTONDOWN() AFX_ON_WM(WM_NCLBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDown)
#define ON_WM_NCLBUTTONUP() AFX_ON_WM(WM_NCLBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonUp)
#define ON_WM_NCLBUTTONDBLCLK() AFX_ON_WM(WM_NCLBUTTONDBLCLK, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcLButtonDblClk)
#define ON_WM_NCRBUTTONDOWN() AFX_ON_WM(WM_NCRBUTTONDOWN, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcRButtonDown)
#define ON_WM_NCRBUTTONUP() AFX_ON_WM(WM_NCRBUTTONUP, AfxSig_vwp, void (CWnd::*)(UINT, CPoint), OnNcRButtonUp)
#define ON_WM_SYSCOMMAND() AFX_ON_WM(WM_SYSCOMMAND, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnSysCommand)
#define ON_WM_PARENTNOTIFY() AFX_ON_WM(WM_PARENTNOTIFY, AfxSig_vwl, void (CWnd::*)(UINT, LPARAM), OnParentNotify)
#define ON_WM_DEVICECHANGE() AFX_ON_WM(WM_DEVICECHANGE, AfxSig_bwl, BOOL (CWnd::*)(UINT, DWORD_PTR), OnDeviceChange)
#define ON_WM_QUERYENDSESSION() AFX_ON_WM(WM_QUERYENDSESSION, AfxSig_bv, BOOL (CWnd::*)(), OnQueryEndSession)
#define ON_WM_ENDSESSION() AFX_ON_WM(WM_ENDSESSION, AfxSig_vb, void (CWnd::*)(BOOL), OnEndSession)
#define ON_WM_DROPFILES() AFX_ON_WM(WM_DROPFILES, AfxSig_vHDROP, void (CWnd::*)(HDROP), OnDropFiles)
#define ON_WM_WININICHANGE() AFX_ON_WM(WM_WININICHANGE, AfxSig_vs, void (CWnd::*)(LPCSTR), OnWinIniChange)
#define ON_WM_EXITMENULOOP() AFX_ON_WM(WM_EXITMENULOOP, AfxSig_vb, void (CWnd::*)(BOOL), OnExitMenuLoop)
#define ON_WM_HELPINFO() AFX_ON_WM(WM_HELP, AfxSig_bHELPINFO, BOOL (CWnd::*)(HELPINFO*), OnHelpInfo)
// Win32 sends a separate message for each kind of control, and nCtlColor tells the handler which
// kind is asking. The system does not free the returned brush, so it has to outlive the painting
// and be deleted by its owner.
#define ON_WM_CTLCOLOR() AFX_ON_WM(WM_CTLCOLOR, AfxSig_hDWw, HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), OnCtlColor)
#define ON_WM_DRAWITEM() AFX_ON_WM(WM_DRAWITEM, AfxSig_viDRAW, void (CWnd::*)(int, LPDRAWITEMSTRUCT), OnDrawItem)
#define ON_WM_MEASUREITEM() AFX_ON_WM(WM_MEASUREITEM, AfxSig_viMEASURE, void (CWnd::*)(int, LPMEASUREITEMSTRUCT), OnMeasureItem)

// Reflected window messages, handled by the control itself.
#define ON_WM_CTLCOLOR_REFLECT() \
    AFX_ON_WM(WM_REFLECT_BASE + WM_CTLCOLOR, AfxSig_hDw, HBRUSH (CWnd::*)(CDC*, UINT), CtlColor)
// Adding WM_REFLECT_BASE keeps a message handed back by the parent apart from the same message
// sent to the control in its own right. The reflected handlers drop the control argument, since
// the control is the object itself.
#define ON_WM_DRAWITEM_REFLECT() \
    AFX_ON_WM(WM_REFLECT_BASE + WM_DRAWITEM, AfxSig_vDRAW, void (CWnd::*)(LPDRAWITEMSTRUCT), DrawItem)
#define ON_WM_MEASUREITEM_REFLECT() \
    AFX_ON_WM(WM_REFLECT_BASE + WM_MEASUREITEM, AfxSig_vMEASURE, void (CWnd::*)(LPMEASUREITEMSTRUCT), MeasureItem)
#define ON_WM_HSCROLL_REFLECT() \
    AFX_ON_WM(WM_REFLECT_BASE + WM_HSCROLL, AfxSig_vww, void (CWnd::*)(UINT, UINT), HScroll)
#define ON_WM_VSCROLL_REFLECT() \
    AFX_ON_WM(WM_REFLECT_BASE + WM_VSCROLL, AfxSig_vww, void (CWnd::*)(UINT, UINT), VScroll)

// Any message, by number or by registered number.
#define ON_MESSAGE(message, memberFxn) \
    { message, 0, 0, 0, AfxSig_lwl, AFX_WND_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },
// A registered number is known only at run time, so the entry stores the variable's address in the
// signature slot and AFX_REGISTERED_MESSAGE as a marker. The variable must be a UINT that lives as
// long as the map, and be filled by RegisterWindowMessage before the message is expected.
#define ON_REGISTERED_MESSAGE(nMessageVariable, memberFxn) \
    { AFX_REGISTERED_MESSAGE, 0, 0, 0, (UINT_PTR)(UINT*)(&nMessageVariable), \
      AFX_WND_CAST(LRESULT (CWnd::*)(WPARAM, LPARAM), &ThisClass::memberFxn) },

// WM_TIMER and WM_NCHITTEST handlers come in two widths; both are accepted.
template <class C> AFX_MSGMAP_ENTRY AfxTimerEntry(void (C::*pfn)(UINT_PTR))
{ return { WM_TIMER, 0, 0, 0, AfxSig_vt, AFX_WND_CAST(void (CWnd::*)(UINT_PTR), pfn) }; }
#ifdef _WIN64
// Only for 64-bit builds: in 32-bit ones UINT_PTR and UINT are the same type, and this overload
// would define the previous template a second time.
template <class C> AFX_MSGMAP_ENTRY AfxTimerEntry(void (C::*pfn)(UINT))
{ return { WM_TIMER, 0, 0, 0, AfxSig_vu, AFX_WND_CAST(void (CWnd::*)(UINT), pfn) }; }
#endif
// LRESULT and UINT are distinct types in both 32-bit and 64-bit builds, so this pair needs no
// condition. The two codes let the dispatcher read the handler's result at its true width.
template <class C> AFX_MSGMAP_ENTRY AfxNcHitTestEntry(LRESULT (C::*pfn)(CPoint))
{ return { WM_NCHITTEST, 0, 0, 0, AfxSig_lp, AFX_WND_CAST(LRESULT (CWnd::*)(CPoint), pfn) }; }
template <class C> AFX_MSGMAP_ENTRY AfxNcHitTestEntry(UINT (C::*pfn)(CPoint))
{ return { WM_NCHITTEST, 0, 0, 0, AfxSig_up, AFX_WND_CAST(UINT (CWnd::*)(CPoint), pfn) }; }

// Registers a window class with the given attributes under a generated
// name (reused when the same attributes are asked again) and returns it.
CLASSLIB_API LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr,
                                               HBRUSH hbrBackground = nullptr, HICON hIcon = nullptr);

#endif
