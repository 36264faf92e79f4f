// Worker threads. AfxBeginThread starts a function on a new thread and
// returns its CWinThread; by default the object deletes itself (and closes
// the thread handle) when the function returns, so a caller that wants to
// wait on the handle sets m_bAutoDelete = FALSE on a suspended thread first.
#ifndef CLASSLIB_THREAD_H
#define CLASSLIB_THREAD_H

#include <classlib/object.h>

typedef UINT (*AFX_THREADPROC)(LPVOID);

class CLASSLIB_API CWinThread : public CObject {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;

    // Starts the thread (suspended with CREATE_SUSPENDED); FALSE when it
    // cannot be started.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

    operator HANDLE() const { return m_hThread; }
    int GetThreadPriority() { return ::GetThreadPriority(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }
    DWORD SuspendThread() { return ::SuspendThread(m_hThread); }
    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }

    // What the thread runs when it has no function of its own; a derived
    // class overrides these.
    virtual BOOL InitInstance();
    virtual int Run();
    virtual int ExitInstance();
    // Deletes the object when m_bAutoDelete is set.
    virtual void Delete();

    BOOL m_bAutoDelete;
    HANDLE m_hThread;
    DWORD m_nThreadID;

protected:
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

    friend unsigned __stdcall ClassLibThreadEntry(void* pParam);
};

CLASSLIB_API CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                               int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                               DWORD dwCreateFlags = 0,
                                               LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// The CWinThread of the calling thread, or null for a thread not started
// through it.
CLASSLIB_API CWinThread* AFXAPI AfxGetThread();
// Ends the calling thread (started through CWinThread) with the code;
// bDelete deletes its object when it auto-deletes.
[[noreturn]] CLASSLIB_API void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

#endif
