// Message dispatch of CWnd: the map lookup, the handler signatures, command
// and notification routing, and reflection of child notifications.
#include "winstate.h"

// Turns a raw window message into a typed call of a CWnd member. OnWndMsg sends WM_COMMAND and
// WM_NOTIFY to OnCommand and OnNotify; other messages are looked up with FindMessageEntry and
// unpacked according to the entry's signature. Messages that come from a child control are offered
// first to the child's OnChildNotify, which searches the child's own map under WM_REFLECT_BASE
// codes, and FALSE from it lets the parent carry on. Reflection and the default handlers read the
// message from the thread's lastSentMsg, so they work only while AfxCallWndProc is handling one.
BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
    ON_WM_NCDESTROY()
    ON_WM_CTLCOLOR()
    ON_WM_DRAWITEM()
    ON_WM_MEASUREITEM()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode,
                                                     UINT nID)
{
    // Searches the most derived map first and then each base map, so an entry in a derived class
    // hides one for the same message further up. A null pfnGetBaseMap ends the chain.
    for (; pMap; pMap = pMap->pfnGetBaseMap ? pMap->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = pMap->lpEntries; e->nSig != AfxSig_end; ++e) {
            if (nMsg >= 0xC000) {
                // Registered message numbers are known only at run time, so the entry keeps the
                // address of the variable holding the number in nSig. Code and id are not compared
                // for these.
                if (e->nMessage == AFX_REGISTERED_MESSAGE && *(const UINT*)e->nSig == nMsg)
                    return e;
            } else if (e->nMessage == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) {
                // The id range includes both ends: an entry from 100 to 110 matches 105 and 110
                // but not 111.
                return e;
            }
        }
    }
    return nullptr;
}

// Needs a local entry pointer named e at the place of use. The type given must be the handler's
// exact signature, because the cast turns off the compiler's check and a mismatch would corrupt
// the call.
#define AFX_CALL(type) (this->*reinterpret_cast<type>(e->pfn))

static CPoint PointOf(LPARAM lParam)
{
    // The casts to short keep the sign. A point left of the primary monitor may arrive with 0xFFF6
    // in the low word, which must become -10 and not 65526.
    return CPoint((short)LOWORD(lParam), (short)HIWORD(lParam));
}

// Returns TRUE when a handler took the message, and only then writes *pResult; pResult may be
// null. FALSE tells the caller that the message is still unhandled.
BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT lResult = 0;
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        if (pResult)
            *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY) {
        NMHDR* pNMHDR = (NMHDR*)lParam;
        // OnNotify uses both the header and hwndFrom without testing them, so a notification
        // lacking either is turned away here.
        if (!pNMHDR || !pNMHDR->hwndFrom || !OnNotify(wParam, lParam, &lResult))
            return FALSE;
        if (pResult)
            *pResult = lResult;
        return TRUE;
    }

    // The colour messages of every control kind share one handler.
    UINT nLookup = message, nCtlColor = 0;
    if (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) {
        // WM_CTLCOLOR serves here only as a lookup key. The control kind survives as an offset
        // from WM_CTLCOLORMSGBOX: WM_CTLCOLORSTATIC, six above it, gives 6.
        nLookup = WM_CTLCOLOR;
        nCtlColor = message - WM_CTLCOLORMSGBOX;
    }
    // Plain window messages are looked up with code 0 and id 0, so their entries must have nCode 0
    // and an id range that includes 0.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nLookup, 0, 0);
    if (!e) {
        // Sorting and deleting items of owner-drawn list and combo boxes
        // go back to the control when nobody here wants them.
        if (message == WM_COMPAREITEM || message == WM_DELETEITEM) {
            HWND hWndItem = message == WM_COMPAREITEM ? ((LPCOMPAREITEMSTRUCT)lParam)->hwndItem
                                                       : ((LPDELETEITEMSTRUCT)lParam)->hwndItem;
            CWnd* pChild = FromHandlePermanent(hWndItem);
            // ReflectChildNotify declines both of these messages, so a control that wants them has
            // to take them in its own OnChildNotify.
            if (pChild && pChild != this && pChild->OnChildNotify(message, wParam, lParam, &lResult)) {
                if (pResult)
                    *pResult = lResult;
                return TRUE;
            }
        }
        return FALSE;
    }
    // For a registered message nSig holds an address, not a signature code, so the signature is
    // fixed: such handlers must take WPARAM and LPARAM and return LRESULT.
    UINT_PTR nSig = message >= 0xC000 ? (UINT_PTR)AfxSig_lwl : e->nSig;

    switch (nSig) {
    case AfxSig_lwl:
        lResult = AFX_CALL(LRESULT (CWnd::*)(WPARAM, LPARAM))(wParam, lParam);
        break;
    case AfxSig_vv:
        // Handlers returning void leave lResult at 0, except in the cases below that set TRUE
        // themselves.
        AFX_CALL(void (CWnd::*)())();
        break;
    case AfxSig_bv:
        lResult = AFX_CALL(BOOL (CWnd::*)())();
        break;
    case AfxSig_uv:
        lResult = AFX_CALL(UINT (CWnd::*)())();
        break;
    case AfxSig_is:
        lResult = AFX_CALL(int (CWnd::*)(LPCREATESTRUCT))((LPCREATESTRUCT)lParam);
        break;
    case AfxSig_bs:
        lResult = AFX_CALL(BOOL (CWnd::*)(LPCREATESTRUCT))((LPCREATESTRUCT)lParam);
        break;
    case AfxSig_vwii:
        // The two words stay unsigned here, so a width of 40000 arrives as 40000. The next case
        // sign-extends them instead, since a position can be negative.
        AFX_CALL(void (CWnd::*)(UINT, int, int))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vii:
        AFX_CALL(void (CWnd::*)(int, int))((short)LOWORD(lParam), (short)HIWORD(lParam));
        break;
    case AfxSig_bD:
        lResult = AFX_CALL(BOOL (CWnd::*)(CDC*))(CDC::FromHandle((HDC)wParam));
        break;
    case AfxSig_vwww:
        AFX_CALL(void (CWnd::*)(UINT, UINT, UINT))((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwwW:
        AFX_CALL(void (CWnd::*)(UINT, UINT, CScrollBar*))
            (LOWORD(wParam), HIWORD(wParam), (CScrollBar*)CWnd::FromHandle((HWND)lParam));
        break;
    case AfxSig_vwp:
        AFX_CALL(void (CWnd::*)(UINT, CPoint))((UINT)wParam, PointOf(lParam));
        break;
    case AfxSig_bwsp:
        lResult = AFX_CALL(BOOL (CWnd::*)(UINT, short, CPoint))
            (LOWORD(wParam), (short)HIWORD(wParam), PointOf(lParam));
        break;
    case AfxSig_vt:
        AFX_CALL(void (CWnd::*)(UINT_PTR))((UINT_PTR)wParam);
        break;
    case AfxSig_vu:
        AFX_CALL(void (CWnd::*)(UINT))((UINT)wParam);
        break;
    case AfxSig_vbN:
        AFX_CALL(void (CWnd::*)(BOOL, NCCALCSIZE_PARAMS*))((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam);
        break;
    case AfxSig_lp:
        lResult = AFX_CALL(LRESULT (CWnd::*)(CPoint))(PointOf(lParam));
        break;
    case AfxSig_up:
        lResult = AFX_CALL(UINT (CWnd::*)(CPoint))(PointOf(lParam));
        break;
    case AfxSig_bb:
        lResult = AFX_CALL(BOOL (CWnd::*)(BOOL))((BOOL)wParam);
        break;
    case AfxSig_vW:
        // FromHandle may return a temporary wrapper, which AfxDeleteTempObjects later deletes.
        // Handlers must not keep such a pointer after they return.
        AFX_CALL(void (CWnd::*)(CWnd*))(CWnd::FromHandle((HWND)wParam));
        break;
    case AfxSig_bwl:
        lResult = AFX_CALL(BOOL (CWnd::*)(UINT, DWORD_PTR))((UINT)wParam, (DWORD_PTR)lParam);
        break;
    case AfxSig_vwl:
        AFX_CALL(void (CWnd::*)(UINT, LPARAM))((UINT)wParam, lParam);
        break;
    case AfxSig_vMMI:
        AFX_CALL(void (CWnd::*)(MINMAXINFO*))((MINMAXINFO*)lParam);
        break;
    case AfxSig_vWp:
        AFX_CALL(void (CWnd::*)(CWnd*, CPoint))(CWnd::FromHandle((HWND)wParam), PointOf(lParam));
        break;
    case AfxSig_vwWb:
        AFX_CALL(void (CWnd::*)(UINT, CWnd*, BOOL))
            (LOWORD(wParam), CWnd::FromHandle((HWND)lParam), (BOOL)HIWORD(wParam));
        break;
    case AfxSig_vPOS:
        AFX_CALL(void (CWnd::*)(WINDOWPOS*))((WINDOWPOS*)lParam);
        break;
    case AfxSig_vb:
        AFX_CALL(void (CWnd::*)(BOOL))((BOOL)wParam);
        break;
    case AfxSig_vHDROP:
        AFX_CALL(void (CWnd::*)(HDROP))((HDROP)wParam);
        break;
    case AfxSig_vbw:
        AFX_CALL(void (CWnd::*)(BOOL, UINT))((BOOL)wParam, (UINT)lParam);
        break;
    case AfxSig_bWww:
        lResult = AFX_CALL(BOOL (CWnd::*)(CWnd*, UINT, UINT))
            (CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_iWww:
        lResult = AFX_CALL(int (CWnd::*)(CWnd*, UINT, UINT))
            (CWnd::FromHandle((HWND)wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case AfxSig_vwR:
        AFX_CALL(void (CWnd::*)(UINT, LPRECT))((UINT)wParam, (LPRECT)lParam);
        // The handler returns void, but the sender expects TRUE for a processed message, so it is
        // supplied here. The draw and measure cases do the same.
        lResult = TRUE;
        break;
    case AfxSig_vs:
        AFX_CALL(void (CWnd::*)(LPCSTR))((LPCSTR)lParam);
        break;
    case AfxSig_hDWw:
        lResult = (LRESULT)AFX_CALL(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT))
            (CDC::FromHandle((HDC)wParam), CWnd::FromHandle((HWND)lParam), nCtlColor);
        break;
    case AfxSig_bHELPINFO:
        lResult = AFX_CALL(BOOL (CWnd::*)(HELPINFO*))((HELPINFO*)lParam);
        break;
    case AfxSig_viDRAW:
        AFX_CALL(void (CWnd::*)(int, LPDRAWITEMSTRUCT))((int)wParam, (LPDRAWITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case AfxSig_viMEASURE:
        AFX_CALL(void (CWnd::*)(int, LPMEASUREITEMSTRUCT))((int)wParam, (LPMEASUREITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case AfxSig_hDw:
        lResult = (LRESULT)AFX_CALL(HBRUSH (CWnd::*)(CDC*, UINT))
            (CDC::FromHandle((HDC)wParam), nCtlColor);
        break;
    case AfxSig_vDRAW:
        AFX_CALL(void (CWnd::*)(LPDRAWITEMSTRUCT))((LPDRAWITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case AfxSig_vMEASURE:
        AFX_CALL(void (CWnd::*)(LPMEASUREITEMSTRUCT))((LPMEASUREITEMSTRUCT)lParam);
        lResult = TRUE;
        break;
    case AfxSig_vww:
        AFX_CALL(void (CWnd::*)(UINT, UINT))(LOWORD(wParam), HIWORD(wParam));
        break;
    default:
        // An unknown signature counts as unhandled, and *pResult stays untouched.
        return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT nID = LOWORD(wParam);
    HWND hWndCtrl = (HWND)lParam;
    int nCode = HIWORD(wParam);
    if (!hWndCtrl) {
        // A menu item or accelerator.
        if (nID == 0)
            return FALSE;
        // An accelerator arrives with 1 in the high word and a menu item with 0; both become
        // CN_COMMAND so that one map entry serves them.
        nCode = CN_COMMAND;
    } else {
        // Only a direct child or an owned window gets its command reflected; a command from any
        // other window goes straight to the routing below.
        if (::GetParent(hWndCtrl) == m_hWnd || ::GetWindow(hWndCtrl, GW_OWNER) == m_hWnd) {
            CWnd* pChild = FromHandlePermanent(hWndCtrl);
            if (pChild && pChild != this && pChild->OnChildNotify(WM_COMMAND, wParam, lParam, nullptr))
                return TRUE;
        }
        // Tested after reflection, so a control without an id can still handle its own
        // notification although the parent cannot route it.
        if (nID == 0)
            return FALSE;
    }
    return OnCmdMsg(nID, nCode, nullptr, nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = (NMHDR*)lParam;
    CWnd* pChild = FromHandlePermanent(pNMHDR->hwndFrom);
    if (pChild && pChild != this && pChild->OnChildNotify(WM_NOTIFY, 0, lParam, pResult))
        return TRUE;
    // Entries name the sending control's own id, whatever idFrom holds
    // (a tool tip puts its tool there).
    AFX_NOTIFY notify = { pResult, pNMHDR };
    // The cast cuts the id to 16 bits, so a control with id -1 is looked up as 65535.
    UINT nID = (WORD)::GetDlgCtrlID(pNMHDR->hwndFrom);
    // The code goes in the low word and WM_NOTIFY in the high word, which keeps notifications
    // apart from WM_COMMAND codes: NM_CLICK, -2, becomes 0x004EFFFE.
    return OnCmdMsg(nID, MAKELONG(pNMHDR->code, WM_NOTIFY), &notify, nullptr);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ReflectChildNotify(message, wParam, lParam, pResult);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_COMMAND:
        // The qualified call bypasses any OnCmdMsg of a derived class, so a reflected command is
        // not routed onward from the control. Reflected entries are searched with id 0.
        if (CCmdTarget::OnCmdMsg(0, MAKELONG(HIWORD(wParam), WM_REFLECT_BASE + WM_COMMAND), nullptr,
                                 nullptr)) {
            if (pResult)
                *pResult = 1;
            return TRUE;
        }
        return FALSE;
    case WM_NOTIFY: {
        NMHDR* pNMHDR = (NMHDR*)lParam;
        LRESULT dummy = 0;
        // Gives the handler a valid place for its result even when the caller passed no pResult.
        AFX_NOTIFY notify = { pResult ? pResult : &dummy, pNMHDR };
        return CCmdTarget::OnCmdMsg(0, MAKELONG(pNMHDR->code, WM_REFLECT_BASE + WM_NOTIFY), &notify,
                                    nullptr);
    }
    case WM_CTLCOLORMSGBOX: case WM_CTLCOLOREDIT: case WM_CTLCOLORLISTBOX: case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG: case WM_CTLCOLORSCROLLBAR: case WM_CTLCOLORSTATIC: {
        // The control answers with its own brush; a null brush leaves the
        // message to the parent.
        const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), WM_REFLECT_BASE + WM_CTLCOLOR, 0, 0);
        if (!e)
            return FALSE;
        // The entry's nSig is not consulted, so a reflected colour handler must have exactly this
        // signature.
        HBRUSH hbr = AFX_CALL(HBRUSH (CWnd::*)(CDC*, UINT))
            (CDC::FromHandle((HDC)wParam), message - WM_CTLCOLORMSGBOX);
        if (!hbr)
            return FALSE;
        if (pResult)
            *pResult = (LRESULT)hbr;
        return TRUE;
    }
    case WM_DRAWITEM: case WM_MEASUREITEM: case WM_HSCROLL: case WM_VSCROLL:
        // Goes back through OnWndMsg under the shifted number, so the control's entry is found and
        // its arguments unpacked by signature as for any other message.
        return OnWndMsg(WM_REFLECT_BASE + message, wParam, lParam, pResult);
    }
    return FALSE;
}

// Lets a parent's handler offer the current message to a child it names. Returns FALSE if the
// window has no permanent object on this thread.
BOOL PASCAL CWnd::ReflectLastMsg(HWND hWndChild, LRESULT* pResult)
{
    CWnd* pWnd = FromHandlePermanent(hWndChild);
    if (!pWnd)
        return FALSE;
    const MSG& m = AfxGetWinThreadState()->lastSentMsg;
    return pWnd->OnChildNotify(m.message, m.wParam, m.lParam, pResult);
}

// Default handlers: the default processing of the message being handled.
int CWnd::OnCreate(LPCREATESTRUCT) { return (int)Default(); }
// The arguments are ignored in these handlers: Default() replays the saved message, so an override
// that passes changed values to the base does not change what the default processing sees.
BOOL CWnd::OnNcCreate(LPCREATESTRUCT) { return (BOOL)Default(); }
void CWnd::OnDestroy() { Default(); }
void CWnd::OnClose() { Default(); }
void CWnd::OnPaint() { Default(); }
void CWnd::OnNcPaint() { Default(); }
BOOL CWnd::OnEraseBkgnd(CDC*) { return (BOOL)Default(); }
void CWnd::OnSize(UINT, int, int) { Default(); }
void CWnd::OnMove(int, int) { Default(); }
void CWnd::OnSizing(UINT, LPRECT) { Default(); }
void CWnd::OnMoving(UINT, LPRECT) { Default(); }
// Changes made through the pointer do reach the default processing, because the saved lParam
// points to the same structure.
void CWnd::OnGetMinMaxInfo(MINMAXINFO*) { Default(); }
void CWnd::OnWindowPosChanging(WINDOWPOS*) { Default(); }
void CWnd::OnWindowPosChanged(WINDOWPOS*) { Default(); }
void CWnd::OnShowWindow(BOOL, UINT) { Default(); }
void CWnd::OnEnable(BOOL) { Default(); }
void CWnd::OnActivate(UINT, CWnd*, BOOL) { Default(); }
int CWnd::OnMouseActivate(CWnd*, UINT, UINT) { return (int)Default(); }
void CWnd::OnSetFocus(CWnd*) { Default(); }
void CWnd::OnKillFocus(CWnd*) { Default(); }
void CWnd::OnCaptureChanged(CWnd*) { Default(); }
void CWnd::OnCancelMode() { Default(); }
void CWnd::OnKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnChar(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyDown(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysKeyUp(UINT, UINT, UINT) { Default(); }
void CWnd::OnSysChar(UINT, UINT, UINT) { Default(); }
UINT CWnd::OnGetDlgCode() { return (UINT)Default(); }
void CWnd::OnMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnRButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnMButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnMButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnMouseLeave() { Default(); }
BOOL CWnd::OnMouseWheel(UINT, short, CPoint) { return (BOOL)Default(); }
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) { return (BOOL)Default(); }
void CWnd::OnContextMenu(CWnd*, CPoint) { Default(); }
void CWnd::OnTimer(UINT_PTR) { Default(); }
// The value from Default() is dropped, and the void signature makes OnWndMsg answer 0.
void CWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS*) { Default(); }
LRESULT CWnd::OnNcHitTest(CPoint) { return Default(); }
BOOL CWnd::OnNcActivate(BOOL) { return (BOOL)Default(); }
void CWnd::OnNcMouseMove(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnNcLButtonDblClk(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonDown(UINT, CPoint) { Default(); }
void CWnd::OnNcRButtonUp(UINT, CPoint) { Default(); }
void CWnd::OnSysCommand(UINT, LPARAM) { Default(); }
void CWnd::OnParentNotify(UINT, LPARAM) { Default(); }
BOOL CWnd::OnDeviceChange(UINT, DWORD_PTR) { return (BOOL)Default(); }
BOOL CWnd::OnQueryEndSession() { return (BOOL)Default(); }
void CWnd::OnEndSession(BOOL) { Default(); }
void CWnd::OnWinIniChange(LPCSTR) { Default(); }
void CWnd::OnExitMenuLoop(BOOL) { Default(); }
BOOL CWnd::OnHelpInfo(HELPINFO*) { return (BOOL)Default(); }

void CWnd::OnDropFiles(HDROP) { Default(); }

// Offers the message being handled to the child it came from.
static BOOL ReflectToChild(CWnd* pParent, HWND hWndChild)
{
    const MSG& m = AfxGetWinThreadState()->lastSentMsg;
    CWnd* pChild = CWnd::FromHandlePermanent(hWndChild);
    // The comparison with the parent stops a window from reflecting a message to itself.
    return pChild && pChild != pParent && pChild->OnChildNotify(m.message, m.wParam, m.lParam, nullptr);
}

HBRUSH CWnd::OnCtlColor(CDC*, CWnd* pWnd, UINT)
{
    LRESULT lResult = 0;
    const MSG& m = AfxGetWinThreadState()->lastSentMsg;
    // Looked up again because pWnd may be only a temporary wrapper, which carries no handlers of
    // the control's class.
    CWnd* pChild = FromHandlePermanent(pWnd->GetSafeHwnd());
    if (pChild && pChild != this && pChild->OnChildNotify(m.message, m.wParam, m.lParam, &lResult))
        return (HBRUSH)lResult;
    // The saved message still has its original number, such as WM_CTLCOLORSTATIC, so the default
    // processing picks the brush for the right kind of control.
    return (HBRUSH)Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // For a menu, hwndItem holds a menu handle and not a window, so no child is looked up.
    if (lpDrawItemStruct->CtlType == ODT_MENU || !ReflectToChild(this, lpDrawItemStruct->hwndItem))
        Default();
}

void CWnd::OnMeasureItem(int nIDCtl, LPMEASUREITEMSTRUCT lpMeasureItemStruct)
{
    // MEASUREITEMSTRUCT carries no window handle, so the child is found by its id.
    if (lpMeasureItemStruct->CtlType == ODT_MENU || !ReflectToChild(this, ::GetDlgItem(m_hWnd, nIDCtl)))
        Default();
}

void CWnd::OnHScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    // The window's own scroll bars have no control window, so no child is found and Default()
    // runs.
    if (!ReflectToChild(this, ((CWnd*)pScrollBar)->GetSafeHwnd()))
        Default();
}

void CWnd::OnVScroll(UINT, UINT, CScrollBar* pScrollBar)
{
    if (!ReflectToChild(this, ((CWnd*)pScrollBar)->GetSafeHwnd()))
        Default();
}
