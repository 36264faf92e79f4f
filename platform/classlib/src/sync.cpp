/*
 * Wraps the Win32 semaphore, mutex, event and critical section behind a common Lock and Unlock,
 * and adds CSingleLock, which remembers whether it holds one. The first three store a kernel
 * handle in m_hObject, which the base class waits on and closes. The critical section leaves that
 * handle null and works on m_sect instead.
 */
#include <classlib/sync.h>
#include <classlib/exceptions.h>

IMPLEMENT_DYNAMIC(CSyncObject, CObject)
IMPLEMENT_DYNAMIC(CSemaphore, CSyncObject)
IMPLEMENT_DYNAMIC(CMutex, CSyncObject)
IMPLEMENT_DYNAMIC(CEvent, CSyncObject)
IMPLEMENT_DYNAMIC(CCriticalSection, CSyncObject)

CSyncObject::CSyncObject(LPCSTR) : m_hObject(nullptr) {}

CSyncObject::~CSyncObject()
{
    if (m_hObject)
        CloseHandle(m_hObject);
}

BOOL CSyncObject::Lock(DWORD dwTimeout)
{
    DWORD r = WaitForSingleObject(m_hObject, dwTimeout);
    // An abandoned mutex counts as acquired: its owner ended without releasing it, and the caller
    // now owns it. A timeout and a failed wait both give FALSE.
    return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED;
}

BOOL CSyncObject::Unlock(LONG, LPLONG)
{
    return TRUE;
}

// Any failed creation is thrown as a memory exception. m_hObject is still null then, so the base
// destructor closes nothing.
static HANDLE Created(HANDLE h)
{
    if (!h)
        AfxThrowMemoryException();
    return h;
}

CSemaphore::CSemaphore(LONG lInitialCount, LONG lMaxCount, LPCSTR pstrName, LPSECURITY_ATTRIBUTES lpsa)
    : CSyncObject(pstrName)
{
    m_hObject = Created(CreateSemaphoreA(lpsa, lInitialCount, lMaxCount, pstrName));
}

BOOL CSemaphore::Unlock()
{
    return Unlock(1, nullptr);
}

// Fails and changes nothing if the count would pass the maximum: with 2 of 2 free, releasing 1
// gives FALSE.
BOOL CSemaphore::Unlock(LONG lCount, LPLONG lpPrevCount)
{
    return ReleaseSemaphore(m_hObject, lCount, lpPrevCount);
}

CMutex::CMutex(BOOL bInitiallyOwn, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa) : CSyncObject(lpszName)
{
    m_hObject = Created(CreateMutexA(lpsa, bInitiallyOwn, lpszName));
}

// Succeeds only on the owning thread, and each successful Lock needs its own Unlock.
BOOL CMutex::Unlock()
{
    return ReleaseMutex(m_hObject);
}

CEvent::CEvent(BOOL bInitiallyOwn, BOOL bManualReset, LPCSTR lpszName, LPSECURITY_ATTRIBUTES lpsa)
    : CSyncObject(lpszName)
{
    // For an event, bInitiallyOwn is the starting state: TRUE means signaled, so a wait passes at
    // once.
    m_hObject = Created(CreateEventA(lpsa, bManualReset, bInitiallyOwn, lpszName));
}

CCriticalSection::CCriticalSection() : CSyncObject(nullptr)
{
    InitializeCriticalSection(&m_sect);
}

CCriticalSection::~CCriticalSection()
{
    DeleteCriticalSection(&m_sect);
}

BOOL CCriticalSection::Lock()
{
    EnterCriticalSection(&m_sect);
    return TRUE;
}

// The timeout is ignored, as EnterCriticalSection waits until the section is free.
BOOL CCriticalSection::Lock(DWORD)
{
    return Lock();
}

BOOL CCriticalSection::Unlock()
{
    LeaveCriticalSection(&m_sect);
    return TRUE;
}

CSingleLock::CSingleLock(CSyncObject* pObject, BOOL bInitialLock)
    : m_pObject(pObject), m_hObject(pObject ? pObject->m_hObject : nullptr), m_bAcquired(FALSE)
{
    if (bInitialLock)
        Lock();
}

BOOL CSingleLock::Lock(DWORD dwTimeOut)
{
    // A second Lock while holding does not lock again, so one Unlock is enough. Without an object
    // the result is FALSE.
    if (!m_pObject || m_bAcquired)
        return m_bAcquired;
    m_bAcquired = m_pObject->Lock(dwTimeOut);
    return m_bAcquired;
}

BOOL CSingleLock::Unlock()
{
    // If the release fails, the lock still counts as held and the result is FALSE; with nothing
    // held it is TRUE.
    if (m_bAcquired && m_pObject)
        m_bAcquired = !m_pObject->Unlock();
    return !m_bAcquired;
}

BOOL CSingleLock::Unlock(LONG lCount, LPLONG lpPrevCount)
{
    if (m_bAcquired && m_pObject)
        m_bAcquired = !m_pObject->Unlock(lCount, lpPrevCount);
    return !m_bAcquired;
}
