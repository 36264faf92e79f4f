// How the plug-in managers call into a plug-in: a fault thrown by the
// plug-in never escapes into the caller (a worker thread would end the
// program) and never leaves the plug-in call lock held; the call answers
// its failure value with ERROR_UNHANDLED_EXCEPTION.
#ifndef PLGCALL_H
#define PLGCALL_H

#include <classlib/core.h>

#ifndef ERROR_UNHANDLED_EXCEPTION
#define ERROR_UNHANDLED_EXCEPTION 574L
#endif

// Runs call() and answers its result, or failure when it throws.
template <class R, class F>
R PlgGuardedCall(R failure, F&& call)
{
    try {
        return call();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    SetLastError(ERROR_UNHANDLED_EXCEPTION);
    return failure;
}

// Holds the plug-in call lock for the life of the object.
class CPlgCallLock {
public:
    explicit CPlgCallLock(HANDLE hLock) : m_hLock(hLock)
    {
        WaitForSingleObject(m_hLock, INFINITE);
    }
    ~CPlgCallLock()
    {
        // The plug-in's last error is the caller's to read.
        DWORD dwError = GetLastError();
        ReleaseSemaphore(m_hLock, 1, nullptr);
        SetLastError(dwError);
    }
    CPlgCallLock(const CPlgCallLock&) = delete;
    CPlgCallLock& operator=(const CPlgCallLock&) = delete;

private:
    HANDLE m_hLock;
};

#endif
