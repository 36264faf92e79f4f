// Command routing through message maps, and CCmdUI.
#include "winstate.h"

// Finds the handler of a command in a target's message map and calls it with the arguments its
// signature asks for. OnCmdMsg does the lookup and either reports the handler or passes it to
// DispatchCmdMsg. CCmdUI uses the same route for the state of a menu item or control: DoUpdate
// sends itself through OnCmdMsg as the extra argument, and the handler calls back into Enable,
// SetCheck, SetRadio or SetText. If no update handler answers, DoUpdate can ask whether a command
// handler exists and set the enabled state from that.
IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds just the end marker, and its null base pointer ends the chain of maps.
    static const AFX_MSGMAP_ENTRY entries[] = { { 0, 0, 0, 0, AfxSig_end, (AFX_PMSG)0 } };
    static const AFX_MSGMAP map = { nullptr, &entries[0] };
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

#define AFX_CALL(type) (pTarget->*reinterpret_cast<type>(pfn))

// The entry stores each handler as a plain AFX_PMSG, and nSig names its real type. The cast must
// match that type exactly, or the call is undefined. Handlers returning void count as having
// handled the command; BOOL ones decide for themselves.
static BOOL DispatchCmdMsg(CCmdTarget* pTarget, UINT nID, AFX_PMSG pfn, void* pExtra, UINT_PTR nSig)
{
    AFX_NOTIFY* pNotify = (AFX_NOTIFY*)pExtra;
    switch (nSig) {
    case AfxSigCmd_v:
        AFX_CALL(void (CCmdTarget::*)())();
        return TRUE;
    case AfxSigCmd_b:
        return AFX_CALL(BOOL (CCmdTarget::*)())();
    case AfxSigCmd_w:
        AFX_CALL(void (CCmdTarget::*)(UINT))(nID);
        return TRUE;
    case AfxSigCmd_bw:
        return AFX_CALL(BOOL (CCmdTarget::*)(UINT))(nID);
    case AfxSigCmdUI: {
        CCmdUI* pCmdUI = (CCmdUI*)pExtra;
        // Cleared before the call, so an update handler ends the routing unless it sets the flag
        // itself.
        pCmdUI->m_bContinueRouting = FALSE;
        AFX_CALL(void (CCmdTarget::*)(CCmdUI*))(pCmdUI);
        return !pCmdUI->m_bContinueRouting;
    }
    case AfxSigNotify_v:
        AFX_CALL(void (CCmdTarget::*)(NMHDR*, LRESULT*))(pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    case AfxSigNotify_b:
        return AFX_CALL(BOOL (CCmdTarget::*)(NMHDR*, LRESULT*))(pNotify->pNMHDR, pNotify->pResult);
    case AfxSigNotify_w:
        AFX_CALL(void (CCmdTarget::*)(UINT, NMHDR*, LRESULT*))(nID, pNotify->pNMHDR, pNotify->pResult);
        return TRUE;
    case AfxSigNotify_bw:
        return AFX_CALL(BOOL (CCmdTarget::*)(UINT, NMHDR*, LRESULT*))
            (nID, pNotify->pNMHDR, pNotify->pResult);
    }
    return FALSE;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    UINT nMsg = 0;
    // A notification carries its message in the high word: 0x004E there selects WM_NOTIFY, and the
    // low word is the code. A plain command has 0 there and becomes WM_COMMAND. The update code
    // must stay whole and is not split.
    if ((UINT)nCode != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(nCode);
        nCode = LOWORD(nCode);
    }
    if (nMsg == 0)
        nMsg = WM_COMMAND;
    // A command update looks only at update entries, a command only at
    // command entries: the code tells them apart.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(GetMessageMap(), nMsg, (UINT)nCode, nID);
    if (!e)
        return FALSE;
    // With handler info the caller only asks who would handle the command; nothing is run.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = this;
        pHandlerInfo->pmf = e->pfn;
        return TRUE;
    }
    return DispatchCmdMsg(this, nID, e->pfn, pExtra, e->nSig);
}

void CCmdTarget::BeginWaitCursor()
{
    AfxWaitCursor(1);
}

void CCmdTarget::EndWaitCursor()
{
    AfxWaitCursor(-1);
}

void CCmdTarget::RestoreWaitCursor()
{
    AfxWaitCursor(0);
}

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr),
      m_nIndexMax(0), m_bEnableChanged(FALSE), m_bContinueRouting(FALSE)
{
}

void CCmdUI::Enable(BOOL bOn)
{
    if (m_pMenu) {
        // With a submenu set the item is left as it is, but the change is still noted below.
        if (!m_pSubMenu)
            ::EnableMenuItem(m_pMenu->GetSafeHmenu(), m_nIndex,
                             MF_BYPOSITION | (bOn ? MF_ENABLED : (MF_DISABLED | MF_GRAYED)));
    } else if (m_pOther) {
        // Disabling the focused window would leave the focus nowhere.
        if (!bOn && ::GetFocus() == m_pOther->m_hWnd) {
            // WM_NEXTDLGCTL with two zero arguments moves the focus to the next control.
            HWND hParent = ::GetParent(m_pOther->m_hWnd);
            if (hParent)
                ::SendMessageA(hParent, WM_NEXTDLGCTL, 0, FALSE);
        }
        m_pOther->EnableWindow(bOn);
    }
    // DoUpdate reads this to avoid overriding a choice the handler has made.
    m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck)
{
    if (m_pMenu) {
        if (!m_pSubMenu)
            ::CheckMenuItem(m_pMenu->GetSafeHmenu(), m_nIndex,
                            MF_BYPOSITION | (nCheck ? MF_CHECKED : MF_UNCHECKED));
    } else if (m_pOther) {
        // BM_SETCHECK has a meaning for buttons only, so the window is asked for its kind first.
        if (m_pOther->SendMessage(WM_GETDLGCODE) & DLGC_BUTTON)
            m_pOther->SendMessage(BM_SETCHECK, nCheck);
    }
}

void CCmdUI::SetRadio(BOOL bOn)
{
    if (m_pMenu && !m_pSubMenu) {
        UINT id = ::GetMenuItemID(m_pMenu->GetSafeHmenu(), m_nIndex);
        // The radio range is this single item, so its neighbours keep their marks until their own
        // update.
        if (bOn)
            ::CheckMenuRadioItem(m_pMenu->GetSafeHmenu(), m_nIndex, m_nIndex, m_nIndex, MF_BYPOSITION);
        else
            ::CheckMenuItem(m_pMenu->GetSafeHmenu(), id, MF_BYCOMMAND | MF_UNCHECKED);
        return;
    }
    SetCheck(bOn ? 1 : 0);
}

void CCmdUI::SetText(LPCSTR lpszText)
{
    if (m_pMenu) {
        if (!m_pSubMenu) {
            // ModifyMenu replaces the item's flags, so the present ones are read and passed back
            // in.
            UINT nState = ::GetMenuState(m_pMenu->GetSafeHmenu(), m_nIndex, MF_BYPOSITION) &
                          (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK);
            ::ModifyMenuA(m_pMenu->GetSafeHmenu(), m_nIndex, MF_BYPOSITION | MF_STRING | nState,
                          m_nID, lpszText);
        }
    } else if (m_pOther) {
        m_pOther->SetWindowText(lpszText);
    }
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    // Items without a usable command id are reported as done and never routed.
    if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF)
        return TRUE;
    m_bEnableChanged = FALSE;
    BOOL bResult = pTarget->OnCmdMsg(m_nID, (int)CN_UPDATE_COMMAND_UI, this, nullptr);
    // The second pass runs no handler: the item is enabled if a command handler is found and
    // grayed if not.
    if (!bResult && bDisableIfNoHandler && !m_bEnableChanged) {
        AFX_CMDHANDLERINFO info = { nullptr, nullptr };
        Enable(pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info));
    }
    return bResult;
}
