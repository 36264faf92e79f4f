// The helper thread that opens and dates a card's next picture.
#include "sourceopener.h"
#include <exifdate.h>
#include <process.h>

// Keeps one file opened ahead of the caller and closes finished ones on a helper thread. Open
// stores a path and wakes the helper, Work opens the file, reads its date and publishes both, and
// Take waits for that result and hands the handle to the caller, who gives it back through Close.
// While the helper runs, the request, the result and the closing list are guarded by m_lock, and
// one condition variable signals both new work and a finished open. Open expects the previous file
// to have been taken, as it resets the flags and leaves m_handle alone.
CSourceOpener::CSourceOpener()
{
    InitializeSRWLock(&m_lock);
    InitializeConditionVariable(&m_changed);
}

CSourceOpener::~CSourceOpener()
{
    AcquireSRWLockExclusive(&m_lock);
    m_quit = true;
    ReleaseSRWLockExclusive(&m_lock);
    WakeAllConditionVariable(&m_changed);
    // Once the thread has ended nothing is shared, so the fields below are read without the lock.
    // An open under way at that moment still stores its handle, which is then closed here.
    if (m_thread) {
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
    }
    // What it opened and nobody took, and what it was yet to close.
    if (m_ready && m_handle != INVALID_HANDLE_VALUE)
        CloseHandle(m_handle);
    for (HANDLE h : m_toClose)
        CloseHandle(h);
}

void CSourceOpener::Open(const CString& path)
{
    AcquireSRWLockExclusive(&m_lock);
    m_path = (const char*)path;
    m_asked = true;
    m_ready = false;
    ReleaseSRWLockExclusive(&m_lock);
    WakeAllConditionVariable(&m_changed);
    Run();
}

HANDLE CSourceOpener::Take(CString* date)
{
    AcquireSRWLockExclusive(&m_lock);
    // With nothing asked for there is no wait and the result is INVALID_HANDLE_VALUE. When no
    // thread could start, Open has already done the work itself, so m_ready is set before this
    // point.
    while (m_asked && !m_ready)
        SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
    HANDLE h = m_asked ? m_handle : INVALID_HANDLE_VALUE;
    *date = m_date.c_str();
    m_asked = m_ready = false;
    m_handle = INVALID_HANDLE_VALUE;
    ReleaseSRWLockExclusive(&m_lock);
    return h;
}

void CSourceOpener::Close(HANDLE h)
{
    if (h == INVALID_HANDLE_VALUE)
        return;
    AcquireSRWLockExclusive(&m_lock);
    m_toClose.push_back(h);
    ReleaseSRWLockExclusive(&m_lock);
    WakeAllConditionVariable(&m_changed);
    Run();
}

void CSourceOpener::Run()
{
    if (!m_thread)
        m_thread = (HANDLE)_beginthreadex(nullptr, 0, Entry, this, 0, nullptr);
    if (!m_thread)
        Work(false);   // no thread: the same work here
}

unsigned __stdcall CSourceOpener::Entry(void* self)
{
    ((CSourceOpener*)self)->Work(true);
    return 0;
}

void CSourceOpener::Work(bool loop)
{
    AcquireSRWLockExclusive(&m_lock);
    for (;;) {
        bool open = m_asked && !m_ready && !m_quit;
        if (!open && m_toClose.empty()) {
            if (m_quit || !loop)
                break;
            SleepConditionVariableSRW(&m_changed, &m_lock, INFINITE, 0);
            continue;
        }
        std::vector<HANDLE> closing;
        closing.swap(m_toClose);
        std::string path = open ? m_path : std::string();
        // The slow file calls run unlocked on local copies, so the caller can queue more work
        // meanwhile.
        ReleaseSRWLockExclusive(&m_lock);
        for (HANDLE h : closing)
            CloseHandle(h);
        HANDLE h = INVALID_HANDLE_VALUE;
        std::string date;
        if (open) {
            h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
            char text[20];
            if (h != INVALID_HANDLE_VALUE && ReadExifDateTimeOriginal(h, text))
                date = text;
        }
        AcquireSRWLockExclusive(&m_lock);
        if (open) {
            // Asked again meanwhile: this one is not wanted.
            if (!m_asked || m_ready || m_path != path) {
                if (h != INVALID_HANDLE_VALUE)
                    m_toClose.push_back(h);
            } else {
                m_handle = h;
                m_date = date;
                m_ready = true;
                WakeAllConditionVariable(&m_changed);
            }
        }
    }
    ReleaseSRWLockExclusive(&m_lock);
}
