// CDialog: templates through the resource chain, modal and modeless use.
#include "winstate.h"

// Creates dialog windows from templates and runs them modeless or modal. Create and CreateIndirect
// make the window and return, while DoModal disables the owner, makes the window, runs the modal
// loop and undoes everything in a fixed order. Both ways meet in CreateDlgIndirect, which hooks
// the creation so that messages reach the object's map. OnOK and OnCancel end in EndDialog, whose
// result DoModal returns.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
    ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
END_MESSAGE_MAP()

// The dialog procedure of every dialog: the work is done in the object's
// message map, reached through the subclassed window procedure.
static INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM)
{
    // FALSE leaves the message to the system's default dialog handling.
    return FALSE;
}

CDialog::CDialog()
    : m_nIDHelp(0), m_lpszTemplateName(nullptr), m_hDialogTemplate(nullptr),
      m_lpDialogTemplate(nullptr), m_pParentWnd(nullptr), m_hWndTop(nullptr)
{
    m_nFlags |= WF_ISDIALOG;
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    SetTemplateName(lpszTemplateName);
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : CDialog()
{
    m_pParentWnd = pParentWnd;
    m_nIDHelp = nIDTemplate;
    SetTemplateName(MAKEINTRESOURCEA(nIDTemplate));
}

CDialog::~CDialog()
{
    // An integer id only looks like a pointer and must never be passed to free.
    if (m_lpszTemplateName && !IS_INTRESOURCE(m_lpszTemplateName))
        free((void*)m_lpszTemplateName);
    if (m_hWnd)
        DestroyWindow();
}

void CDialog::SetTemplateName(LPCSTR lpszTemplateName)
{
    if (m_lpszTemplateName && !IS_INTRESOURCE(m_lpszTemplateName))
        free((void*)m_lpszTemplateName);
    // A string name is copied, so the caller's buffer may go away after the call; an integer id is
    // stored as it is.
    m_lpszTemplateName = IS_INTRESOURCE(lpszTemplateName) ? lpszTemplateName : _strdup(lpszTemplateName);
}

BOOL CDialog::CreateDlgIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd, HINSTANCE hInst)
{
    if (!lpDialogTemplate)
        return FALSE;
    if (!hInst)
        hInst = AfxGetResourceHandle();
    // DoModal returns this value if the dialog goes away without setting a result.
    m_nModalResult = -1;
    // Set before the window exists, so that an EndDialog call from OnInitDialog already takes the
    // modal path.
    m_nFlags |= WF_CONTINUEMODAL;
    AfxHookWindowCreate(this);
    HWND hWnd = ::CreateDialogIndirectParamA(hInst, lpDialogTemplate, pParentWnd->GetSafeHwnd(),
                                             AfxDlgProc, 0);
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();
    if (!hWnd) {
        m_nFlags &= ~WF_CONTINUEMODAL;
        return FALSE;
    }
    return TRUE;
}

// The template of a resource name through the resource chain, or null.
static LPCDLGTEMPLATE FindTemplate(LPCSTR lpszTemplateName, HINSTANCE* phInst)
{
    HINSTANCE hInst = AfxFindResourceHandle(lpszTemplateName, (LPCSTR)RT_DIALOG);
    HRSRC hResource = ::FindResourceA(hInst, lpszTemplateName, (LPCSTR)RT_DIALOG);
    if (!hResource) {
        ::SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    *phInst = hInst;
    // Memory from LockResource belongs to the loaded module, so this template is never unlocked or
    // freed.
    return (LPCDLGTEMPLATE)::LockResource(::LoadResource(hInst, hResource));
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd)
{
    // The comparison is by address. Passing the stored name back in must skip SetTemplateName,
    // which would free the string before copying it.
    if (!m_lpszTemplateName || m_lpszTemplateName != lpszTemplateName)
        SetTemplateName(lpszTemplateName);
    if (IS_INTRESOURCE(lpszTemplateName) && m_nIDHelp == 0)
        m_nIDHelp = LOWORD((UINT_PTR)lpszTemplateName);
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE lpTemplate = FindTemplate(m_lpszTemplateName, &hInst);
    BOOL bResult = CreateDlgIndirect(lpTemplate, pParentWnd, hInst);
    // A modeless dialog runs no loop, so the flag set during creation is taken back.
    m_nFlags &= ~WF_CONTINUEMODAL;
    return bResult;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    if (!pParentWnd)
        pParentWnd = AfxGetMainWnd();
    m_pParentWnd = pParentWnd;
    BOOL bResult = CreateDlgIndirect(lpDialogTemplate, pParentWnd, nullptr);
    m_nFlags &= ~WF_CONTINUEMODAL;
    return bResult;
}

BOOL CDialog::CreateIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    // The lock is needed only while the window is being built. A null result makes
    // CreateDlgIndirect return FALSE.
    LPCDLGTEMPLATE lp = (LPCDLGTEMPLATE)::GlobalLock(hDialogTemplate);
    BOOL bResult = CreateIndirect(lp, pParentWnd);
    ::GlobalUnlock(hDialogTemplate);
    return bResult;
}

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATE lpDialogTemplate, CWnd* pParentWnd)
{
    // Only the pointer is kept; the template must stay valid until DoModal has used it.
    m_lpDialogTemplate = lpDialogTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

BOOL CDialog::InitModalIndirect(HGLOBAL hDialogTemplate, CWnd* pParentWnd)
{
    m_hDialogTemplate = hDialogTemplate;
    m_pParentWnd = pParentWnd;
    return TRUE;
}

HWND CDialog::PreModal()
{
    m_hWndTop = nullptr;
    // GetSafeOwner may name a top window in m_hWndTop, which PostModal enables again.
    CWnd* pOwner = CWnd::GetSafeOwner(m_pParentWnd, &m_hWndTop);
    return pOwner->GetSafeHwnd();
}

void CDialog::PostModal()
{
    if (m_hWndTop && ::IsWindow(m_hWndTop))
        ::EnableWindow(m_hWndTop, TRUE);
    m_hWndTop = nullptr;
}

INT_PTR CDialog::DoModal()
{
    HINSTANCE hInst = nullptr;
    LPCDLGTEMPLATE lpTemplate = m_lpDialogTemplate;
    BOOL bUnlockGlobal = FALSE;
    // A template name comes first, then a global handle, then the plain pointer from
    // InitModalIndirect.
    if (m_lpszTemplateName)
        lpTemplate = FindTemplate(m_lpszTemplateName, &hInst);
    else if (m_hDialogTemplate) {
        lpTemplate = (LPCDLGTEMPLATE)::GlobalLock(m_hDialogTemplate);
        bUnlockGlobal = TRUE;
    }
    // Leaving here is harmless to the owner, as it has not been disabled yet.
    if (!lpTemplate)
        return -1;

    // The owner is disabled for the dialog's lifetime, as the system's
    // modal dialogs do.
    HWND hWndParent = PreModal();
    BOOL bEnableParent = FALSE;
    // An owner that was disabled before stays disabled afterwards, because only a change made here
    // is undone.
    if (hWndParent && hWndParent != ::GetDesktopWindow() && ::IsWindowEnabled(hWndParent)) {
        ::EnableWindow(hWndParent, FALSE);
        bEnableParent = TRUE;
    }
    try {
        if (CreateDlgIndirect(lpTemplate, CWnd::FromHandle(hWndParent), hInst)) {
            // If the dialog was ended during its creation, the loop is skipped.
            if (m_nFlags & WF_CONTINUEMODAL) {
                DWORD dwFlags = MLF_SHOWONIDLE;
                if (GetStyle() & DS_NOIDLEMSG)
                    dwFlags |= MLF_NOIDLEMSG;
                RunModalLoop(dwFlags);
            }
            if (m_hWnd)
                ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                               SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        }
    } catch (CException* e) {
        // An exception ends here: it is deleted and the caller sees -1.
        e->Delete();
        m_nModalResult = -1;
    }
    if (bUnlockGlobal)
        ::GlobalUnlock(m_hDialogTemplate);
    // The owner is enabled before the dialog is destroyed. Otherwise the system would find it
    // disabled and could activate another program's window.
    if (bEnableParent)
        ::EnableWindow(hWndParent, TRUE);
    if (hWndParent && ::GetActiveWindow() == m_hWnd)
        ::SetActiveWindow(hWndParent);
    DestroyWindow();
    PostModal();
    // The result is read after the window is gone, so a dialog used this way must not delete
    // itself in PostNcDestroy.
    return m_nModalResult;
}

void CDialog::EndDialog(int nResult)
{
    if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
        EndModalLoop(nResult);
    ::EndDialog(m_hWnd, nResult);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    // The default handling comes first, so OnInitDialog has the last word. Its result tells the
    // system whether to set the focus: TRUE leaves that to the system.
    Default();
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg)
{
    // Tool tips see the message before the filter below can return.
    FilterToolTipMessage(pMsg);
    // Keyboard and mouse input goes through the dialog manager (Tab, Enter,
    // Esc, mnemonics).
    if ((pMsg->message < WM_KEYFIRST || pMsg->message > WM_KEYLAST) &&
        (pMsg->message < WM_MOUSEFIRST || pMsg->message > WM_MOUSELAST))
        return FALSE;
    // TRUE means the dialog manager has used the message, so it must not be dispatched again.
    return ::IsDialogMessageA(m_hWnd, pMsg);
}
