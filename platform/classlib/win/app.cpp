// CWinApp, the program's entry, and the application-wide helpers.
#include "winstate.h"
#include <stdlib.h>

// Brings the program up, runs its message loop and serves the application-wide helpers. The
// application object enters itself in s_pApp when it is constructed, so it has to exist before
// AfxWinMain is called. AfxWinMain fills the module state and the object's fields first, then goes
// through InitApplication, InitInstance and Run, each step depending on the success of the one
// before. Run ends through ExitInstance once the pump reports the end, which AfxOnMainWndDestroyed
// triggers by posting a quit message.
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

static CWinApp* s_pApp = nullptr;

CWinApp* AFXAPI AfxGetApp()
{
    return s_pApp;
}

CWnd* AFXAPI AfxGetMainWnd()
{
    return s_pApp ? s_pApp->GetMainWnd() : nullptr;
}

void AfxOnMainWndDestroyed(CWnd* pWnd)
{
    // Called for a window that goes away; a window other than the main one changes nothing.
    if (!s_pApp || s_pApp->m_pMainWnd != pWnd)
        return;
    s_pApp->m_pMainWnd = nullptr;
    // PostQuitMessage reaches only the calling thread's queue, so the thread must be the one
    // AfxWinMain recorded. Before Run has started no quit is posted, which lets a failed
    // InitInstance destroy its window quietly.
    if (s_pApp->m_bRunning && ::GetCurrentThreadId() == s_pApp->m_nThreadID)
        ::PostQuitMessage(0);
}

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_pMainWnd(nullptr), m_hInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pszAppName(lpszAppName), m_pszExeName(nullptr), m_nWaitCursorCount(0),
      m_hcurWaitCursorRestore(nullptr), m_bRunning(FALSE)
{
    // The one application object: the program's static instance.
    m_bAutoDelete = FALSE;
    // The first object constructed stays the application; a later one leaves the pointer alone.
    if (!s_pApp)
        s_pApp = this;
}

CWinApp::~CWinApp()
{
    if (s_pApp == this)
        s_pApp = nullptr;
    // This string comes from _strdup in AfxWinMain. m_pszAppName may point to the same memory and
    // is therefore not freed on its own.
    free((void*)m_pszExeName);
}

BOOL CWinApp::InitApplication()
{
    return TRUE;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return 0;
}

BOOL CWinApp::OnIdle(LONG lCount)
{
    // Run counts from 0: the first call returns TRUE to be called again, the second, with 1, drops
    // the temporary wrappers and returns FALSE to end the idle work.
    if (lCount <= 0)
        return TRUE;
    AfxDeleteTempObjects(AfxGetWinThreadState());
    return FALSE;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg)
{
    return AfxPreTranslateMessage(pMsg);
}

int CWinApp::Run()
{
    AfxWinThreadState* st = AfxGetWinThreadState();
    m_bRunning = TRUE;
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        MSG peek;
        // Idle work runs only while the queue is empty, and PM_NOREMOVE leaves an arriving message
        // for the pump below.
        while (bIdle && !::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        do {
            if (!AfxPumpMessage()) {
                m_bRunning = FALSE;
                return ExitInstance();
            }
            // A message that counts for idling starts a new round; without the reset to 0 OnIdle
            // would not begin at its first step again.
            if (AfxIsIdleMessage(&st->msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&peek, nullptr, 0, 0, PM_NOREMOVE));
    }
}

void CWinApp::DoWaitCursor(int nCode)
{
    // Calls nest: codes 1, 1, -1 leave the count at 1 and the hourglass showing, and one more -1
    // brings the old cursor back. Code 0 keeps the count and only sets the cursor anew.
    if (nCode != 0)
        m_nWaitCursorCount += nCode > 0 ? 1 : -1;
    // A surplus end call must not leave a debt that swallows the next begin.
    if (m_nWaitCursorCount < 0)
        m_nWaitCursorCount = 0;
    if (m_nWaitCursorCount > 0) {
        HCURSOR hcurPrev = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // Only the outermost begin saves the cursor, since an inner one would save the hourglass
        // itself.
        if (nCode > 0 && m_nWaitCursorCount == 1)
            m_hcurWaitCursorRestore = hcurPrev;
    } else {
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore : ::LoadCursor(nullptr, IDC_ARROW));
    }
}

void AFXAPI AfxWaitCursor(int nCode)
{
    if (s_pApp) {
        s_pApp->DoWaitCursor(nCode);
        return;
    }
    // Without an application object the cursor is set plainly.
    ::SetCursor(::LoadCursor(nullptr, nCode > 0 ? IDC_WAIT : IDC_ARROW));
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo)
{
    for (int i = 1; i < __argc; i++) {
        const char* pszParam = __argv[i];
        BOOL bFlag = FALSE;
        // One leading sign is stripped, so "/nologo" reaches ParseParam as "nologo" with bFlag
        // TRUE.
        if (pszParam[0] == '-' || pszParam[0] == '/') {
            bFlag = TRUE;
            ++pszParam;
        }
        rCmdInfo.ParseParam(pszParam, bFlag, i == __argc - 1);
    }
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const
{
    return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, (LPCSTR)RT_GROUP_ICON), lpszResourceName);
}

HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const
{
    return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, (LPCSTR)RT_GROUP_CURSOR),
                         lpszResourceName);
}

CCommandLineInfo::CCommandLineInfo() : m_nShellCommand(FileNew), m_bShowSplash(TRUE)
{
}

CCommandLineInfo::~CCommandLineInfo()
{
}

void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL)
{
    if (bFlag) {
        if (lstrcmpiA(pszParam, "nologo") == 0)
            m_bShowSplash = FALSE;
        return;
    }
    // The first plain argument becomes the file to open, and further ones are ignored, as are
    // unknown flags.
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow)
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return -1;
    AFX_MODULE_STATE* pState = AfxGetModuleState();
    pState->m_hCurrentInstanceHandle = hInstance;
    pState->m_hCurrentResourceHandle = hInstance;

    char szPath[MAX_PATH] = "";
    ::GetModuleFileNameA(hInstance, szPath, MAX_PATH);
    char* pszName = strrchr(szPath, '\\');
    // "C:\dir.x\tool.exe" becomes "tool": the dot is searched for only after the last backslash,
    // so one in a folder name does no harm.
    pszName = pszName ? pszName + 1 : szPath;
    char* pszDot = strrchr(pszName, '.');
    if (pszDot)
        *pszDot = '\0';
    pApp->m_pszExeName = _strdup(pszName);
    if (!pApp->m_pszAppName)
        pApp->m_pszAppName = pApp->m_pszExeName;
    // The module state shares this pointer, so the name must live as long as the state is asked
    // for it.
    pState->m_lpszCurrentAppName = pApp->m_pszAppName;

    pApp->m_hInstance = hInstance;
    pApp->m_lpCmdLine = lpCmdLine;
    pApp->m_nCmdShow = nCmdShow;
    pApp->m_nThreadID = ::GetCurrentThreadId();

    // This value is returned when InitApplication fails; ExitInstance is not called then.
    int nReturnCode = -1;
    if (pApp->InitApplication()) {
        if (!pApp->InitInstance()) {
            if (pApp->m_pMainWnd && ::IsWindow(pApp->m_pMainWnd->m_hWnd))
                pApp->m_pMainWnd->DestroyWindow();
            nReturnCode = pApp->ExitInstance();
        } else {
            nReturnCode = pApp->Run();
        }
    }
    AfxDeleteTempObjects(AfxGetWinThreadState());
    return nReturnCode;
}

static int ShowMessageBox(LPCSTR lpszText, UINT nType)
{
    HWND hWndTop = nullptr;
    CWnd* pOwner = CWnd::GetSafeOwner(nullptr, &hWndTop);
    LPCSTR lpszCaption = AfxGetAppName();
    // An icon is added only if the caller chose none. Types outside the two cases, such as
    // MB_RETRYCANCEL, stay without one.
    if ((nType & MB_ICONMASK) == 0) {
        switch (nType & MB_TYPEMASK) {
        case MB_OK: case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
        case MB_YESNO: case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
        }
    }
    int nResult = ::MessageBoxA(pOwner->GetSafeHwnd(), lpszText, lpszCaption, nType);
    // GetSafeOwner reports through hWndTop a window that has to be enabled again after the box
    // closes.
    if (hWndTop)
        ::EnableWindow(hWndTop, TRUE);
    return nResult;
}

int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType, UINT)
{
    return ShowMessageBox(lpszText, nType);
}

int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType, UINT)
{
    CString s;
    // A missing string shows no box and returns 0, which is no button's id.
    if (!s.LoadString(nIDPrompt))
        return 0;
    return ShowMessageBox(s, nType);
}

void AfxReportWndProcException(CException* e, UINT, HWND hWnd)
{
    char szText[512] = "";
    // The exception may have no text of its own, and the box still needs something to say.
    if (!e->GetErrorMessage(szText, sizeof szText))
        lstrcpynA(szText, "An unexpected error occurred.", sizeof szText);
    ::MessageBoxA(::IsWindow(hWnd) ? hWnd : nullptr, szText, AfxGetAppName(), MB_OK | MB_ICONEXCLAMATION);
}
