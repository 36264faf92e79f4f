// The application object of a program: one static CWinApp-derived object
// whose InitInstance the program's WinMain runs (include <classlib/winmain.h>
// in exactly one source file of the program).
#ifndef CLASSLIB_APP_H
#define CLASSLIB_APP_H

#include <classlib/wnd.h>

class CLASSLIB_API CCommandLineInfo : public CObject {
public:
    CCommandLineInfo();
    ~CCommandLineInfo() override;

    // Called for each parameter in order; a leading "/" or "-" is taken off
    // and bFlag set. The default keeps the first plain parameter as the
    // file name.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

    enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };
    int m_nShellCommand;
    BOOL m_bShowSplash;
    CString m_strFileName;
};

class CLASSLIB_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    // The message loop of the program's main thread; returns ExitInstance().
    int Run() override;
    int ExitInstance() override;
    // Idle-time work of Run; TRUE asks for more calls before the next message.
    virtual BOOL OnIdle(LONG lCount);
    // Offers each message to the windows from its target up to the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual CWnd* GetMainWnd() { return m_pMainWnd; }
    // nCode 1 shows the wait cursor (counted), -1 ends one, 0 restores it.
    virtual void DoWaitCursor(int nCode);

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    HICON LoadIcon(LPCSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
    HICON LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
    HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }

    CWnd* m_pMainWnd;
    HINSTANCE m_hInstance;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;
    LPCSTR m_pszAppName;
    LPCSTR m_pszExeName;
    int m_nWaitCursorCount;
    HCURSOR m_hcurWaitCursorRestore;
    BOOL m_bRunning;    // inside Run: a destroyed main window ends the loop
};

CLASSLIB_API CWinApp* AFXAPI AfxGetApp();
// The application's main window, or null.
CLASSLIB_API CWnd* AFXAPI AfxGetMainWnd();
// Sets up the module state and runs the application object.
CLASSLIB_API int AFXAPI AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine,
                                   int nCmdShow);
CLASSLIB_API int AFXAPI AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
CLASSLIB_API int AFXAPI AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// Counted wait cursor of the application (see CWinApp::DoWaitCursor).
CLASSLIB_API void AFXAPI AfxWaitCursor(int nCode);
// Runs the message pre-translation that a message loop of the thread does:
// the walk from the target window up to the main window.
CLASSLIB_API BOOL AFXAPI AfxPreTranslateMessage(MSG* pMsg);

// A wait cursor for the lifetime of the object.
class CWaitCursor {
public:
    CWaitCursor() { AfxWaitCursor(1); }
    ~CWaitCursor() { AfxWaitCursor(-1); }
    void Restore() { AfxWaitCursor(0); }
};

#endif
