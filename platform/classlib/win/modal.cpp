// The modal message loop and the per-message pre-translation walk.
#include "winstate.h"

BOOL AfxIsIdleMessage(MSG* pMsg)
{
    // Mouse moves that do not move and the blink of the caret do not end
    // idle time.
    static thread_local POINT ptLast = { -1, -1 };
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        if (pMsg->pt.x == ptLast.x && pMsg->pt.y == ptLast.y)
            return FALSE;
        ptLast = pMsg->pt;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}

BOOL AfxPumpMessage()
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    MSG& msg = st->msgCur;
    if (!::GetMessageA(&msg, nullptr, 0, 0))
        return FALSE;
    // The application object may look at its thread's messages first.
    CWinApp* pApp = AfxGetApp();
    BOOL bTaken = (pApp && pApp->m_nThreadID == ::GetCurrentThreadId()) ? pApp->PreTranslateMessage(&msg)
                                                                        : AfxPreTranslateMessage(&msg);
    if (!bTaken) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    return TRUE;
}

BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg)
{
    // From the target window up to the main window, each window may take
    // the message; a window outside the main window's tree is offered to
    // its own top-level chain.
    CWnd* pMainWnd = AfxGetMainWnd();
    if (CWnd::WalkPreTranslateTree(pMainWnd->GetSafeHwnd(), pMsg))
        return TRUE;
    if (pMainWnd && pMsg->hwnd) {
        CWnd* pWnd = CWnd::FromHandle(pMsg->hwnd);
        if (pWnd->GetTopLevelParent() != pMainWnd)
            return pMainWnd->PreTranslateMessage(pMsg);
    }
    return FALSE;
}

int CWnd::RunModalLoop(DWORD dwFlags)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    BOOL bShowIdle = (dwFlags & MLF_SHOWONIDLE) && !(GetStyle() & WS_VISIBLE);
    HWND hWndParent = ::GetParent(m_hWnd);
    HWND hWndSelf = m_hWnd;
    m_nFlags |= (WF_MODALLOOP | WF_CONTINUEMODAL);

    for (;;) {
        // Idle: show the window once, tell the owner, then tidy the
        // thread's temporary wrappers while the queue is empty.
        MSG peek;
        while (bIdle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (bShowIdle) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            if (!(dwFlags & MLF_NOIDLEMSG) && hWndParent && lIdleCount == 0)
                ::SendMessageA(hWndParent, WM_ENTERIDLE, MSGF_DIALOGBOX, (LPARAM)m_hWnd);
            BOOL bMore = !(dwFlags & MLF_NOKICKIDLE) &&
                         ::SendMessageA(m_hWnd, WM_KICKIDLE, MSGF_DIALOGBOX, lIdleCount++);
            AfxDeleteTempObjects(st);
            if (!bMore)
                bIdle = FALSE;
        }
        do {
            if (!AfxPumpMessage()) {
                // WM_QUIT ends every loop: put it back for the outer ones.
                ::PostQuitMessage((int)st->msgCur.wParam);
                m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
                return -1;
            }
            if (bShowIdle && (st->msgCur.message == 0x0118 || st->msgCur.message == WM_SYSKEYDOWN)) {
                ShowWindow(SW_SHOWNORMAL);
                UpdateWindow();
                bShowIdle = FALSE;
            }
            // The window may be gone when a handler destroyed it.
            if (!::IsWindow(hWndSelf) || !ContinueModal())
                goto ExitModal;
            if (AfxIsIdleMessage(&st->msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
ExitModal:
    m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    return m_nModalResult;
}

BOOL CWnd::ContinueModal()
{
    return (m_nFlags & WF_CONTINUEMODAL) != 0;
}

void CWnd::EndModalLoop(int nResult)
{
    m_nModalResult = nResult;
    if (m_nFlags & WF_CONTINUEMODAL) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // Wake the loop up so that it sees the flag.
        ::PostMessageA(m_hWnd, WM_NULL, 0, 0);
    }
}
