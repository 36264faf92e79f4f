// CFrameWnd: a top-level window with one client pane.
#include "winstate.h"

// Keeps a top-level window with a pane that fills its client area. Create passes the creation
// context through the window's create parameters to OnCreate, which builds the pane and lays it
// out. Commands and focus go to the active pane first. On destruction the frame drops the active
// pane, deletes the panes still living and finally deletes itself, so a frame has to be made with
// new.
IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETFOCUS()
    ON_WM_CLOSE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

const CRect CFrameWnd::rectDefault(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0);

CFrameWnd::CFrameWnd() : m_pViewActive(nullptr), m_pCreated(new CCreatedPanes)
{
}

CFrameWnd::~CFrameWnd()
{
    delete m_pCreated;
}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU hMenu = nullptr;
    if (lpszMenuName) {
        HINSTANCE hInst = AfxFindResourceHandle(lpszMenuName, (LPCSTR)RT_MENU);
        hMenu = ::LoadMenuA(hInst, lpszMenuName);
        if (!hMenu)
            return FALSE;
    }
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    int x = rect.left, y = rect.top, cx = rect.right - rect.left, cy = rect.bottom - rect.top;
    // rectDefault is a marker and not a real rectangle; it lets the system choose position and
    // size.
    if (::EqualRect(&rect, &rectDefault))
        x = y = cx = cy = CW_USEDEFAULT;
    HWND hWndParent = pParentWnd->GetSafeHwnd();
    // PostNcDestroy deletes a frame whose creation fails: nothing of it may
    // be touched afterwards.
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, x, y, cx, cy, hWndParent, hMenu,
                  (LPVOID)pContext)) {
        // A menu belongs to a window only once that window exists, so a failed creation has to
        // destroy it. The handle is a local variable and does not touch the frame.
        if (hMenu)
            ::DestroyMenu(hMenu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // Only a frame without a class name gets the default class. The system color index plus one is
    // the form a class brush takes.
    if (!cs.lpszClass)
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                           (HBRUSH)(COLOR_WINDOW + 1));
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    // Returning -1 from WM_CREATE makes the whole window creation fail.
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    CCreateContext* pContext = (CCreateContext*)lpcs->lpCreateParams;
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* pObject = pContext->m_pNewViewClass->CreateObject();
    // The class comes from the caller's context, so the kind is checked before the cast. Deleting
    // a null pointer is harmless.
    if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObject;
        return nullptr;
    }
    CWnd* pView = (CWnd*)pObject;
    pContext->m_pCurrentFrame = this;
    if (!pView->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, CRect(0, 0, 0, 0), this, nID, pContext)) {
        delete pView;
        return nullptr;
    }
    // OnDestroy later deletes the panes in this list that are still alive.
    m_pCreated->Add(pView);
    // The first pane created becomes the active one; later ones leave it unchanged.
    if (!m_pViewActive)
        m_pViewActive = pView;
    return pView;
}

void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    CWnd* pPane = GetDescendantWindow(AFX_IDW_PANE_FIRST, FALSE);
    // The search also goes into deeper levels, but only a direct child is laid out.
    if (!pPane || ::GetParent(pPane->m_hWnd) != m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    pPane->SetWindowPos(nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                        SWP_NOZORDER | SWP_NOACTIVATE);
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // -1 means no wish of the caller: a minimized frame is restored, another one shown.
    if (nCmdShow == -1)
        nCmdShow = IsIconic() ? SW_RESTORE : SW_SHOW;
    ShowWindow(nCmdShow);
    BringWindowToTop();
}

void CFrameWnd::SetActiveView(CWnd* pViewNew, BOOL)
{
    m_pViewActive = pViewNew;
    // The focus moves only to a pane inside this frame that does not have it yet.
    if (pViewNew && ::GetFocus() != pViewNew->m_hWnd && ::IsChild(m_hWnd, pViewNew->m_hWnd))
        pViewNew->SetFocus();
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The active pane first, then the frame itself.
    CWnd* pView = m_pViewActive;
    // The pane is asked only while its handle still maps to this very object. If it handles the
    // command, the frame never sees it.
    if (pView && CWnd::FromHandlePermanent(pView->m_hWnd) == pView &&
        pView->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has no useful client size, so the pane keeps its last one.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pViewActive && ::IsWindow(m_pViewActive->m_hWnd))
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnClose()
{
    DestroyWindow();
}

void CFrameWnd::OnDestroy()
{
    // Cleared before the panes are deleted, so that messages arriving meanwhile find no pane to
    // route to.
    m_pViewActive = nullptr;
    m_pCreated->DeleteLiving();
    CWnd::OnDestroy();
}

void CFrameWnd::PostNcDestroy()
{
    delete this;
}
