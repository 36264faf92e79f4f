// Binding windows to objects: the per-thread handle maps, the creation hook
// that attaches an object to its window before the first message, and the
// window procedure every bound window runs through.
#include "winstate.h"

AfxWinThreadState* AfxGetWinThreadState()
{
    static thread_local AfxWinThreadState state;
    return &state;
}

template <class M> static void DeleteTemps(M& map)
{
    M doomed;
    doomed.swap(map);
    for (auto& it : doomed)
        delete it.second;
}

void AfxDeleteTempObjects(AfxWinThreadState* st)
{
    if (st->tempLock != 0)
        return;
    for (auto& it : st->tempWnd) {
        it.second->m_hWnd = nullptr;
        delete it.second;
    }
    st->tempWnd.clear();
    for (auto& it : st->tempDC) {
        it.second->m_hDC = nullptr;
        it.second->m_hAttribDC = nullptr;
    }
    DeleteTemps(st->tempDC);
    for (auto& it : st->tempGdi)
        it.second->m_hObject = nullptr;
    DeleteTemps(st->tempGdi);
    for (auto& it : st->tempMenu)
        it.second->m_hMenu = nullptr;
    DeleteTemps(st->tempMenu);
    for (auto& it : st->tempImageList)
        it.second->m_hImageList = nullptr;
    DeleteTemps(st->tempImageList);
}

AfxWinThreadState::~AfxWinThreadState()
{
    tempLock = 0;
    AfxDeleteTempObjects(this);
    if (hHookCbt)
        ::UnhookWindowsHookEx(hHookCbt);
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hWnd)
{
    return hWnd ? AfxMapPermanent(AfxGetWinThreadState()->permanentWnd, hWnd) : nullptr;
}

CWnd* PASCAL CWnd::FromHandle(HWND hWnd)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    return AfxMapFromHandle(st->permanentWnd, st->tempWnd, hWnd, [](HWND h) {
        CWnd* p = new CWnd;
        p->m_hWnd = h;
        p->m_nFlags |= WF_TEMPORARY;
        return p;
    });
}

void PASCAL CWnd::DeleteTempMap()
{
    AfxDeleteTempObjects(AfxGetWinThreadState());
}

BOOL CWnd::Attach(HWND hWndNew)
{
    if (!hWndNew || m_hWnd)
        return FALSE;
    AfxWinThreadState* st = AfxGetWinThreadState();
    // A temporary wrapper of the same window gives way to the real object.
    AfxMapAttach(st->permanentWnd, st->tempWnd, hWndNew, this, [](CWnd* p) { p->m_hWnd = nullptr; });
    m_hWnd = hWndNew;
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND hWnd = m_hWnd;
    if (hWnd)
        AfxMapDetach(AfxGetWinThreadState()->permanentWnd, hWnd, this);
    m_hWnd = nullptr;
    return hWnd;
}

WNDPROC AFXAPI AfxGetAfxWndProc()
{
    return AfxWndProc;
}

BOOL CWnd::SubclassWindow(HWND hWnd)
{
    if (!Attach(hWnd))
        return FALSE;
    WNDPROC old = (WNDPROC)::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
    if (!old) {
        Detach();
        return FALSE;
    }
    if (old != AfxWndProc)
        m_pfnSuper = old;
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT nID, CWnd* pParent)
{
    HWND hWndControl = ::GetDlgItem(pParent->GetSafeHwnd(), nID);
    return hWndControl && SubclassWindow(hWndControl);
}

HWND CWnd::UnsubclassWindow()
{
    if (m_pfnSuper) {
        ::SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, (LONG_PTR)m_pfnSuper);
        m_pfnSuper = nullptr;
    }
    return Detach();
}

// The creation hook: the first window created on this thread after
// AfxHookWindowCreate is bound to the waiting object and subclassed, so
// that WM_NCCREATE and WM_CREATE already reach the object.
static LRESULT CALLBACK CbtFilterHook(int code, WPARAM wParam, LPARAM lParam)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    if (code != HCBT_CREATEWND || !st->pWndInit)
        return ::CallNextHookEx(st->hHookCbt, code, wParam, lParam);

    HWND hWnd = (HWND)wParam;
    // The input-method window the system makes for a thread is not ours.
    char cls[8] = "";
    if ((::GetClassLongPtrA(hWnd, GCL_STYLE) & CS_IME) ||
        (::GetClassNameA(hWnd, cls, sizeof cls) && lstrcmpiA(cls, "ime") == 0))
        return ::CallNextHookEx(st->hHookCbt, code, wParam, lParam);

    CWnd* pWnd = st->pWndInit;
    st->pWndInit = nullptr;
    pWnd->Attach(hWnd);
    WNDPROC old = (WNDPROC)::GetWindowLongPtrA(hWnd, GWLP_WNDPROC);
    if (old != AfxWndProc) {
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, (LONG_PTR)AfxWndProc);
        pWnd->m_pfnSuper = old;
    }
    return ::CallNextHookEx(st->hHookCbt, code, wParam, lParam);
}

void AfxHookWindowCreate(CWnd* pWnd)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    if (!st->hHookCbt)
        st->hHookCbt = ::SetWindowsHookExA(WH_CBT, CbtFilterHook, nullptr, ::GetCurrentThreadId());
    st->pWndInit = pWnd;
}

BOOL AfxUnhookWindowCreate()
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    if (st->pWndInit) {
        st->pWndInit = nullptr;
        return FALSE;   // the hook never saw the window
    }
    return TRUE;
}

// Runs when a bound window is gone: unbinds it and lets the object clean up.
static void NcDestroyCleanup(CWnd* pWnd)
{
    if (pWnd->m_pDropTarget) {
        pWnd->m_pDropTarget->Revoke();
        pWnd->m_pDropTarget = nullptr;
    }
    AfxOnMainWndDestroyed(pWnd);
    if (pWnd->m_pfnSuper &&
        (WNDPROC)::GetWindowLongPtrA(pWnd->m_hWnd, GWLP_WNDPROC) == AfxWndProc)
        ::SetWindowLongPtrA(pWnd->m_hWnd, GWLP_WNDPROC, (LONG_PTR)pWnd->m_pfnSuper);
    pWnd->m_pfnSuper = nullptr;
    pWnd->Detach();
    pWnd->PostNcDestroy();
}

void CWnd::OnNcDestroy()
{
    Default();
    NcDestroyCleanup(this);
}

LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    MSG saved = st->lastSentMsg;
    st->lastSentMsg.hwnd = hWnd;
    st->lastSentMsg.message = nMsg;
    st->lastSentMsg.wParam = wParam;
    st->lastSentMsg.lParam = lParam;

    LRESULT lResult = 0;
    try {
        lResult = pWnd->WindowProc(nMsg, wParam, lParam);
    } catch (CException* e) {
        // An error escaping a handler must not unwind through the system's
        // window code: report it and answer as a failed message.
        AfxReportWndProcException(e, nMsg, hWnd);
        e->Delete();
        lResult = (nMsg == WM_CREATE) ? -1 : 0;
    }
    // A handler of WM_NCDESTROY that did not call the base leaves the
    // object bound: unbind it here.
    if (nMsg == WM_NCDESTROY && CWnd::FromHandlePermanent(hWnd) == pWnd)
        NcDestroyCleanup(pWnd);

    st->lastSentMsg = saved;
    return lResult;
}

LRESULT CALLBACK AfxWndProc(HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam)
{
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (!pWnd)
        return ::DefWindowProcA(hWnd, nMsg, wParam, lParam);
    return AfxCallWndProc(pWnd, hWnd, nMsg, wParam, lParam);
}

const MSG* PASCAL CWnd::GetCurrentMessage()
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    st->lastSentMsg.time = ::GetMessageTime();
    DWORD pos = ::GetMessagePos();
    st->lastSentMsg.pt.x = (short)LOWORD(pos);
    st->lastSentMsg.pt.y = (short)HIWORD(pos);
    return &st->lastSentMsg;
}

LRESULT CWnd::Default()
{
    const MSG& m = AfxGetWinThreadState()->lastSentMsg;
    return DefWindowProc(m.message, m.wParam, m.lParam);
}
