/*
 * Runs a thread on behalf of a CWinThread object, either through a plain function or through
 * InitInstance, Run and ExitInstance. CreateThread starts ClassLibThreadEntry, which records the
 * object in the thread-local t_current, runs the work and finally calls Delete. With m_bAutoDelete
 * set the object destroys itself there, so other threads may not rely on the pointer once the
 * thread runs.
 */
#include <classlib/thread.h>
#include <process.h>

IMPLEMENT_DYNAMIC(CWinThread, CObject)

static thread_local CWinThread* t_current;

CWinThread::CWinThread()
    : m_bAutoDelete(TRUE), m_hThread(nullptr), m_nThreadID(0), m_pfnThreadProc(nullptr), m_pThreadParams(nullptr)
{
}

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread()
{
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

// Closes the handle but does not stop a running thread. t_current is separate for each thread, so
// it is cleared only when the object dies on its own thread.
CWinThread::~CWinThread()
{
    if (m_hThread)
        CloseHandle(m_hThread);
    if (t_current == this)
        t_current = nullptr;
}

unsigned __stdcall ClassLibThreadEntry(void* pParam)
{
    CWinThread* pThread = static_cast<CWinThread*>(pParam);
    t_current = pThread;
    UINT code;
    // A thread function replaces the InitInstance and Run path altogether. Run ends by calling
    // ExitInstance itself, so it is called here only when InitInstance refuses.
    if (pThread->m_pfnThreadProc)
        code = pThread->m_pfnThreadProc(pThread->m_pThreadParams);
    else if (pThread->InitInstance())
        code = (UINT)pThread->Run();
    else
        code = (UINT)pThread->ExitInstance();
    // pThread may be gone after this call, which is why the exit code is kept in a local.
    pThread->Delete();
    t_current = nullptr;
    return code;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    // The handle stays set after the thread ends, so one object starts at most one thread.
    if (m_hThread)
        return FALSE;
    unsigned id = 0;
    // Started suspended so that the handle and id are stored before the
    // thread can run (and perhaps delete this object).
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, ClassLibThreadEntry, this,
                                 (dwCreateFlags | CREATE_SUSPENDED) & ~(DWORD)STACK_SIZE_PARAM_IS_A_RESERVATION, &id);
    if (!h)
        return FALSE;
    m_hThread = (HANDLE)h;
    m_nThreadID = id;
    // Once resumed, the thread may delete this object, so no member is touched afterwards.
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

BOOL CWinThread::InitInstance()
{
    // FALSE makes the entry function skip Run, so without an override the thread ends at once.
    return FALSE;
}

int CWinThread::Run()
{
    MSG msg;
    // Ends on WM_QUIT, which gives 0, and also on an error, which gives -1. The exit code comes
    // from ExitInstance, not from the quit message.
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return ExitInstance();
}

int CWinThread::ExitInstance()
{
    return 0;
}

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// The thread is created suspended so that its priority is set before it runs. A caller that wants
// to keep using the returned pointer should pass CREATE_SUSPENDED and clear m_bAutoDelete before
// resuming.
CWinThread* AFXAPI AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                                  DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

// Null on a thread that was not started through CWinThread.
CWinThread* AFXAPI AfxGetThread()
{
    return t_current;
}

void AFXAPI AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    CWinThread* pThread = t_current;
    // Has to come before _endthreadex, which does not return. The object is freed only if
    // m_bAutoDelete is set too.
    if (pThread && bDelete)
        pThread->Delete();
    t_current = nullptr;
    _endthreadex(nExitCode);
    ExitThread(nExitCode);      // not reached: _endthreadex does not return
}
