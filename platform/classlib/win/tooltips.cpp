// EnableToolTips: one tip control per thread, fed by the mouse messages of
// windows that enabled tool tips, asking them for their children's texts.
#include "winstate.h"

// Switches tips on per window and, from each mouse message, works out which child the pointer is
// over and keeps exactly that child registered as the tip control's tool. FilterToolTipMessage
// drives this: it gets the control from ThreadToolTip, asks OnToolHitTest for the tool and relays
// the message. The thread state holds the control and a copy of its current tool, which is needed
// to remove that tool again, also when its window switches tips off.
BOOL CWnd::EnableToolTips(BOOL bEnable)
{
    BOOL bOld = (m_nFlags & WF_TOOLTIPS) != 0;
    if (bEnable) {
        m_nFlags |= WF_TOOLTIPS;
        return bOld;
    }
    m_nFlags &= ~WF_TOOLTIPS;
    AfxWinThreadState* st = AfxGetWinThreadState();
    if (st->bToolActive && st->tiLast.hwnd == m_hWnd && st->pToolTip && st->pToolTip->m_hWnd) {
        st->pToolTip->SendMessage(TTM_DELTOOLA, 0, (LPARAM)&st->tiLast);
        st->bToolActive = FALSE;
    }
    return bOld;
}

// Returns the child's control ID, or -1 for no tool, so a child whose own ID is -1 gets no tip.
INT_PTR CWnd::OnToolHitTest(CPoint point, TOOLINFOA* pTI) const
{
    HWND hChild = ::ChildWindowFromPointEx(m_hWnd, point, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
    if (!hChild || hChild == m_hWnd)
        return -1;
    pTI->hwnd = m_hWnd;
    pTI->uId = (UINT_PTR)hChild;
    pTI->uFlags |= TTF_IDISHWND;
    pTI->lpszText = LPSTR_TEXTCALLBACK;
    return ::GetDlgCtrlID(hChild);
}

// The thread's tip control, owned by the top-level window of pWnd; made
// again when that window changed or took the tip with it.
static CToolTipCtrl* ThreadToolTip(AfxWinThreadState* st, CWnd* pWnd)
{
    HWND hTop = pWnd->GetTopLevelParent()->GetSafeHwnd();
    if (st->pToolTip && st->pToolTip->m_hWnd && ::GetWindow(st->pToolTip->m_hWnd, GW_OWNER) == hTop)
        return st->pToolTip;
    if (st->pToolTip && st->pToolTip->m_hWnd)
        st->pToolTip->DestroyWindow();
    delete st->pToolTip;
    st->pToolTip = new CToolTipCtrl;
    // A new control knows no tools, so the remembered one no longer counts.
    st->bToolActive = FALSE;
    if (!st->pToolTip->Create(CWnd::FromHandle(hTop), TTS_ALWAYSTIP)) {
        delete st->pToolTip;
        st->pToolTip = nullptr;
    }
    return st->pToolTip;
}

void CWnd::FilterToolTipMessage(MSG* pMsg)
{
    if (!(m_nFlags & WF_TOOLTIPS))
        return;
    switch (pMsg->message) {
    case WM_MOUSEMOVE: case WM_LBUTTONDOWN: case WM_LBUTTONUP: case WM_RBUTTONDOWN:
    case WM_RBUTTONUP: case WM_MBUTTONDOWN: case WM_MBUTTONUP:
        break;
    default:
        return;
    }
    if (pMsg->hwnd != m_hWnd && !::IsChild(m_hWnd, pMsg->hwnd))
        return;
    AfxWinThreadState* st = AfxGetWinThreadState();
    CToolTipCtrl* pTip = ThreadToolTip(st, this);
    if (!pTip)
        return;

    // The position in the message is in screen coordinates, whichever child the message was for.
    CPoint pt = pMsg->pt;
    ScreenToClient(&pt);
    TOOLINFOA ti;
    memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    INT_PTR nHit = OnToolHitTest(pt, &ti);
    // While the pointer stays on one child the tool is left alone; registering it anew would
    // restart the tip.
    BOOL bSame = st->bToolActive && nHit != -1 && ti.hwnd == st->tiLast.hwnd && ti.uId == st->tiLast.uId;
    if (!bSame) {
        if (st->bToolActive)
            pTip->SendMessage(TTM_DELTOOLA, 0, (LPARAM)&st->tiLast);
        st->bToolActive = FALSE;
        if (nHit != -1 && pTip->SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti)) {
            st->tiLast = ti;
            st->tiLast.lpszText = LPSTR_TEXTCALLBACK;
            st->bToolActive = TRUE;
        }
    }
    if (!st->bToolActive)
        return;
    // The tip follows the mouse in the tool window's own coordinates.
    MSG relay = *pMsg;
    // With TTF_IDISHWND the tool is the child itself, so the relayed message must name the child
    // and use its coordinates.
    relay.hwnd = (st->tiLast.uFlags & TTF_IDISHWND) ? (HWND)st->tiLast.uId : st->tiLast.hwnd;
    POINT p = pMsg->pt;
    ::ScreenToClient(relay.hwnd, &p);
    relay.lParam = MAKELPARAM(p.x, p.y);
    pTip->SendMessage(TTM_RELAYEVENT, 0, (LPARAM)&relay);
}
