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
    int boxWidth = 0, boxHeight = 0;    // a thumbnail box: decode when no embedded thumbnail
    std::vector<BYTE> file;             // the whole file the picture below was decoded from
    std::vector<BYTE> reduced;          // a packed DIB (kept off the process heap, where the
    int reduction = 0;                  // catalogue's thumbnails are, until it is taken)
};

// A picture decoded ahead, handed to the opener's thread by TakeHead.
struct Reduced {
    std::vector<BYTE> file;
    std::vector<BYTE> dib;
    int reduction = 0;
    void Drop()
    {
        std::vector<BYTE>().swap(dib);
        std::vector<BYTE>().swap(file);
    }
};

}

struct CImgHeadReadAhead::State {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    std::deque<Head> heads;      // in the order asked; the front is the oldest not taken
    UINT64 frontSeq = 0;         // the number of the front head
    UINT64 nextSeq = 0;          // the number of the next head to read
    bool stop = false;
    // Two readers: a picture decoded here takes several times as long as
    // everything else the opener does with a file.
    HANDLE thread = NULL, second = NULL;
    void* outer = NULL;          // the read-ahead this one hides on its thread

    Reduced taken;               // the opener's thread only

    static DWORD WINAPI Reader(void* param);
    static void Read(const std::string& path, std::vector<BYTE>& bytes, BOOL* whole, bool* ok);
    static bool NeedsPrimary(const std::vector<BYTE>& head);
    static void ReadWhole(const std::string& path, std::vector<BYTE>& file);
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

// A JPEG stream whose head names no embedded thumbnail: its thumbnail is
// the main picture reduced.
bool CImgHeadReadAhead::State::NeedsPrimary(const std::vector<BYTE>& head)
{
    if (head.size() < 4 || CJpegFormat::IsJpeg(head.data(), head.size()) != S_OK)
        return false;
    CImgFormat view(const_cast<BYTE*>(head.data()), head.size());
    void* addr = NULL;
    int size = 0;
    return view.GetSecondaryImagePtr(&addr, &size) != S_OK || size <= 0;
}

void CImgHeadReadAhead::State::ReadWhole(const std::string& path, std::vector<BYTE>& file)
{
    file.clear();
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           NULL);
    if (h == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(h, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20)) {
        file.resize((size_t)size.QuadPart);
        DWORD got = 0;
        if (!ReadFile(h, file.data(), (DWORD)file.size(), &got, NULL) || got != file.size())
            file.clear();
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
        const Head& asked = s->heads[(size_t)(seq - s->frontSeq)];
        std::string path = asked.path;
        int boxWidth = asked.boxWidth, boxHeight = asked.boxHeight;
        ReleaseSRWLockExclusive(&s->lock);
        std::vector<BYTE> bytes;
        BOOL whole = FALSE;
        bool ok;
        Read(path, bytes, &whole, &ok);
        // The picture is decoded here, off the opener's thread, when the
        // file will need it; the whole files kept meanwhile are bounded by
        // decoding at most kDecodeAhead files ahead of the opener.
        std::vector<BYTE> file, reduced;
        int reduction = 0;
        bool decode = ok && boxWidth > 0 && boxHeight > 0 && NeedsPrimary(bytes);
        if (decode) {
            AcquireSRWLockExclusive(&s->lock);
            while (!s->stop && seq >= s->frontSeq + kDecodeAhead)
                SleepConditionVariableSRW(&s->changed, &s->lock, INFINITE, 0);
            decode = !s->stop && seq >= s->frontSeq;
            ReleaseSRWLockExclusive(&s->lock);
        }
        if (decode) {
            if (whole)
                file = bytes;
            else
                ReadWhole(path, file);
            if (file.empty() ||
                ReducedJpegThumbnail(file.data(), file.size(), boxWidth, boxHeight, NULL, &reduction, &reduced) !=
                    S_OK) {
                reduced.clear();
                std::vector<BYTE>().swap(file);
            }
        }
        AcquireSRWLockExclusive(&s->lock);
        if (seq >= s->frontSeq) {
            Head& h = s->heads[(size_t)(seq - s->frontSeq)];
            h.bytes.swap(bytes);
            h.whole = whole;
            h.file.swap(file);
            h.reduced.swap(reduced);
            h.reduction = reduction;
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
    if (m_p->thread)
        m_p->second = CreateThread(NULL, 0, State::Reader, m_p, 0, NULL);
}

CImgHeadReadAhead::~CImgHeadReadAhead()
{
    AcquireSRWLockExclusive(&m_p->lock);
    m_p->stop = true;
    WakeAllConditionVariable(&m_p->changed);
    ReleaseSRWLockExclusive(&m_p->lock);
    if (m_p->second) {
        WaitForSingleObject(m_p->second, INFINITE);
        CloseHandle(m_p->second);
    }
    if (m_p->thread) {
        WaitForSingleObject(m_p->thread, INFINITE);
        CloseHandle(m_p->thread);
    }
    if (t_readAhead == m_p)
        t_readAhead = m_p->outer;
    m_p->taken.Drop();
    delete m_p;
}

void CImgHeadReadAhead::Ask(const char* path, int thumbWidth, int thumbHeight)
{
    // Without a reading thread nothing is queued: the files are read by
    // their openers as they would be without a read-ahead.
    if (!path || !m_p->thread)
        return;
    AcquireSRWLockExclusive(&m_p->lock);
    m_p->heads.emplace_back();
    m_p->heads.back().path = path;
    m_p->heads.back().boxWidth = thumbWidth;
    m_p->heads.back().boxHeight = thumbHeight;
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
        s->taken.Drop();
        if (h.state == Head::kRead) {
            head.swap(h.bytes);
            if (whole)
                *whole = h.whole;
            ok = TRUE;
            s->taken.file.swap(h.file);
            s->taken.dib.swap(h.reduced);
            s->taken.reduction = h.reduction;
        }
        s->heads.pop_front();
        ++s->frontSeq;
        WakeAllConditionVariable(&s->changed);
    }
    ReleaseSRWLockExclusive(&s->lock);
    return ok;
}

BOOL CImgHeadReadAhead::TakeReducedPicture(const void* data, UINT64 size, int reduction, HGLOBAL* dib)
{
    State* s = static_cast<State*>(t_readAhead);
    if (!s || !dib || !data || s->taken.dib.empty() || s->taken.reduction != reduction ||
        s->taken.file.size() != size || memcmp(s->taken.file.data(), data, (size_t)size) != 0)
        return FALSE;
    // The DIB is put in global memory only now, on the opener's thread, as
    // the opener's own decode would have made it.
    HGLOBAL mem = GlobalAlloc(GMEM_FIXED, s->taken.dib.size());
    if (!mem)
        return FALSE;
    memcpy(mem, s->taken.dib.data(), s->taken.dib.size());
    *dib = mem;
    s->taken.Drop();
    return TRUE;
}
