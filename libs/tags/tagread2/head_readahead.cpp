// CImgHeadReadAhead: file heads read on a thread of their own for the
// thread that opens the files. Under the platform layer every open, first
// read and close of a file is a round trip to another process; done here
// they overlap with the opener's decoding instead of adding to it.
//
// The lock and the condition are slim reader/writer locks and condition
// variables, which wait without a request to that other process.
#include "tagread2_internal.h"
#include <deque>
#include <string>
#include <vector>
#include <string.h>

namespace {

struct Head {
    std::string path;
    std::vector<BYTE> bytes;
    enum { kQueued, kRead, kFailed } state = kQueued;
    BOOL whole = FALSE;
};

}

struct CImgHeadReadAhead::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    std::deque<Head> heads;      // in the order asked; the front is the oldest not taken
    UINT64 frontSeq = 0;         // the number of the front head
    UINT64 nextSeq = 0;          // the number of the next head to read
    bool stop = false;
    HANDLE thread = NULL;
    void* outer = NULL;          // the read-ahead this one hides on its thread

    static DWORD WINAPI Reader(void* param);
    static void Read(const std::string& path, std::vector<BYTE>& bytes, BOOL* whole, bool* ok);
};

namespace {
// The read-ahead of the calling thread (its State), or null.
thread_local void* t_readAhead = NULL;
}

void CImgHeadReadAhead::State::Read(const std::string& path, std::vector<BYTE>& bytes, BOOL* whole, bool* ok)
{
    *ok = false;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    bytes.resize(kHeadBytes);
    DWORD got = 0;
    if (ReadFile(h, bytes.data(), kHeadBytes, &got, NULL)) {
        bytes.resize(got);
        *whole = got < (DWORD)kHeadBytes;
        *ok = true;
    }
    CloseHandle(h);
}

DWORD WINAPI CImgHeadReadAhead::State::Reader(void* param)
{
    State* s = static_cast<State*>(param);
    AcquireSRWLockExclusive(&s->lock);
    for (;;) {
        // Nothing queued, or far enough ahead: wait for a question or a take.
        // Heads dropped before they were read are passed over.
        for (;;) {
            if (s->nextSeq < s->frontSeq)
                s->nextSeq = s->frontSeq;
            if (s->stop || (s->nextSeq < s->frontSeq + s->heads.size() && s->nextSeq < s->frontSeq + kReadAhead))
                break;
            SleepConditionVariableSRW(&s->changed, &s->lock, INFINITE, 0);
        }
        if (s->stop)
            break;
        UINT64 seq = s->nextSeq++;
        std::string path = s->heads[(size_t)(seq - s->frontSeq)].path;
        ReleaseSRWLockExclusive(&s->lock);
        std::vector<BYTE> bytes;
        BOOL whole = FALSE;
        bool ok;
        Read(path, bytes, &whole, &ok);
        AcquireSRWLockExclusive(&s->lock);
        if (seq >= s->frontSeq) {
            Head& h = s->heads[(size_t)(seq - s->frontSeq)];
            h.bytes.swap(bytes);
            h.whole = whole;
            h.state = ok ? Head::kRead : Head::kFailed;
            WakeAllConditionVariable(&s->changed);
        }
    }
    ReleaseSRWLockExclusive(&s->lock);
    return 0;
}

CImgHeadReadAhead::CImgHeadReadAhead() : m_p(new State)
{
    m_p->outer = t_readAhead;
    t_readAhead = m_p;
    m_p->thread = CreateThread(NULL, 0, State::Reader, m_p, 0, NULL);
}

CImgHeadReadAhead::~CImgHeadReadAhead()
{
    AcquireSRWLockExclusive(&m_p->lock);
    m_p->stop = true;
    WakeAllConditionVariable(&m_p->changed);
    ReleaseSRWLockExclusive(&m_p->lock);
    if (m_p->thread) {
        WaitForSingleObject(m_p->thread, INFINITE);
        CloseHandle(m_p->thread);
    }
    if (t_readAhead == m_p)
        t_readAhead = m_p->outer;
    delete m_p;
}

void CImgHeadReadAhead::Ask(const char* path)
{
    // Without a reading thread nothing is queued: the files are read by
    // their openers as they would be without a read-ahead.
    if (!path || !m_p->thread)
        return;
    AcquireSRWLockExclusive(&m_p->lock);
    m_p->heads.emplace_back();
    m_p->heads.back().path = path;
    WakeAllConditionVariable(&m_p->changed);
    ReleaseSRWLockExclusive(&m_p->lock);
}

int CImgHeadReadAhead::Waiting() const
{
    AcquireSRWLockShared(&m_p->lock);
    int n = (int)m_p->heads.size();
    ReleaseSRWLockShared(&m_p->lock);
    return n;
}

BOOL CImgHeadReadAhead::TakeHead(const char* path, std::vector<BYTE>& head, BOOL* whole)
{
    State* s = static_cast<State*>(t_readAhead);
    if (!s || !path)
        return FALSE;
    AcquireSRWLockExclusive(&s->lock);
    size_t at = 0;
    while (at < s->heads.size() && s->heads[at].path != path)
        ++at;
    BOOL ok = FALSE;
    if (at < s->heads.size()) {
        // The heads asked before this one will not be opened any more.
        for (; at > 0; --at) {
            s->heads.pop_front();
            ++s->frontSeq;
        }
        WakeAllConditionVariable(&s->changed);
        while (s->heads.front().state == Head::kQueued && !s->stop)
            SleepConditionVariableSRW(&s->changed, &s->lock, INFINITE, 0);
        Head& h = s->heads.front();
        if (h.state == Head::kRead) {
            head.swap(h.bytes);
            if (whole)
                *whole = h.whole;
            ok = TRUE;
        }
        s->heads.pop_front();
        ++s->frontSeq;
        WakeAllConditionVariable(&s->changed);
    }
    ReleaseSRWLockExclusive(&s->lock);
    return ok;
}
