// Frames read in order, as the controller plays them and callers step
// through a movie: while the caller uses one Motion-JPEG frame, a thread of
// the movie decodes the next one into a picture of its own, and the
// samples' bytes come from the file several samples a read. The two
// pictures are kept from frame to frame, so reading in order allocates
// nothing once the first frames are out.
#include "movie_internal.h"
#include <algorithm>
#include <new>
#include <string.h>

namespace {

// One read fetches the samples that follow within this many bytes.
const DWORD kRunBytes = 1u << 20;
const size_t kRunSamples = 32;

} // namespace

struct KemFrameAhead {
    SRWLOCK lock = SRWLOCK_INIT;
    CONDITION_VARIABLE changed = CONDITION_VARIABLE_INIT;
    HANDLE thread = nullptr;
    bool stop = false;
    bool inUse = false;             // a caller holds pics[shown]
    int shown = 0;
    KemPicture pics[2];
    const KemTrack* lastTrack = nullptr;
    size_t last = (size_t)-1;
    // The frame decoded ahead: its bytes, copied on the caller's thread, so
    // the thread never looks at the movie (which its owner may edit).
    struct {
        bool queued = false;        // pics[slot] belongs to the thread until done
        bool running = false;
        bool done = false;
        int slot = 1;
        ULONGLONG offset = 0;
        DWORD size = 0;
        DWORD format = 0;
        LONG height = 0;
        std::vector<BYTE> bytes;
        KemMovieErr err = KEMMOVIE_OK;
    } job;
    // Bytes of the file from runOffset, read in one piece.
    ULONGLONG runOffset = 0;
    std::vector<BYTE> run;
};

namespace {

DWORD WINAPI AheadThread(void* arg)
{
    KemFrameAhead* a = (KemFrameAhead*)arg;
    AcquireSRWLockExclusive(&a->lock);
    for (;;) {
        while (!a->stop && !(a->job.queued && !a->job.done && !a->job.running))
            SleepConditionVariableSRW(&a->changed, &a->lock, INFINITE, 0);
        if (a->stop)
            break;
        a->job.running = true;
        ReleaseSRWLockExclusive(&a->lock);
        KemMovieErr err;
        try {
            err = KemDecodeJpegFrame(a->job.bytes.data(), a->job.size, a->job.height, &a->pics[a->job.slot]);
        } catch (const std::bad_alloc&) {
            err = KEMMOVIE_OUT_OF_MEMORY;
        }
        AcquireSRWLockExclusive(&a->lock);
        a->job.err = err;
        a->job.running = false;
        a->job.done = true;
        WakeAllConditionVariable(&a->changed);
    }
    ReleaseSRWLockExclusive(&a->lock);
    return 0;
}

// Whether a sample of the movie's own bytes can be decoded ahead: Motion-JPEG.
const KemDescription* AheadDescription(const KemTrack& t, size_t sample)
{
    if (sample >= t.samples.size() || t.descs.empty())
        return nullptr;
    const KemSample& s = t.samples[sample];
    const KemDescription& d = t.descs[s.desc < t.descs.size() ? s.desc : 0];
    return !s.src && s.size && KemIsJpegCodec(d.d.dataFormat) ? &d : nullptr;
}

LONG FrameHeight(const KemTrack& t, const KemDescription& d)
{
    return d.d.height > 0 ? d.d.height : t.height;
}

// The bytes of a sample of the movie's own file: from the run read last,
// else the run starting at it is read (the samples after it as far as they
// follow within kRunBytes). Other movies read as KemSampleBytes does.
const BYTE* RunBytes(KemFrameAhead* a, const KemMovieRec* m, const KemTrack& t, size_t sample,
                     std::vector<BYTE>* scratch)
{
    const KemSample& s = t.samples[sample];
    if (s.src || m->file == INVALID_HANDLE_VALUE || !m->bytes.Has(s.offset, s.size))
        return KemSampleBytes(m, s, scratch);
    if (s.offset >= a->runOffset && s.offset - a->runOffset <= a->run.size() &&
        s.size <= a->run.size() - (s.offset - a->runOffset))
        return a->run.data() + (s.offset - a->runOffset);
    ULONGLONG end = s.offset + s.size;
    for (size_t k = sample + 1; k < t.samples.size() && k < sample + kRunSamples; ++k) {
        const KemSample& n = t.samples[k];
        if (n.src || n.offset < s.offset || n.offset + n.size - s.offset > kRunBytes ||
            !m->bytes.Has(n.offset, n.size))
            break;
        end = std::max<ULONGLONG>(end, n.offset + n.size);
    }
    DWORD want = (DWORD)(end - s.offset);
    a->run.resize(want);
    OVERLAPPED o{};
    o.Offset = (DWORD)s.offset;
    o.OffsetHigh = (DWORD)(s.offset >> 32);
    DWORD got = 0;
    if (!ReadFile(m->file, a->run.data(), want, &got, &o) || got < s.size) {
        a->run.clear();
        return KemSampleBytes(m, s, scratch);
    }
    a->run.resize(got);
    a->runOffset = s.offset;
    return a->run.data();
}

// Gives the next frame to the thread when the thread is free.
void Queue(KemFrameAhead* a, const KemMovieRec* m, const KemTrack& t, size_t next)
{
    const KemDescription* d = AheadDescription(t, next);
    if (!d || (a->job.queued && !a->job.done))
        return;
    if (!a->thread) {
        a->thread = CreateThread(nullptr, 0, AheadThread, a, 0, nullptr);
        if (!a->thread)
            return;
    }
    const KemSample& s = t.samples[next];
    std::vector<BYTE> scratch;
    const BYTE* p = RunBytes(a, m, t, next, &scratch);
    if (!p)
        return;
    a->job.bytes.assign(p, p + s.size);
    a->job.offset = s.offset;
    a->job.size = s.size;
    a->job.format = d->d.dataFormat;
    a->job.height = FrameHeight(t, *d);
    a->job.slot = 1 - a->shown;
    a->job.queued = true;
    a->job.done = false;
    a->job.err = KEMMOVIE_OK;
    WakeAllConditionVariable(&a->changed);
}

struct InUse {
    KemFrameAhead* a;
    ~InUse()
    {
        AcquireSRWLockExclusive(&a->lock);
        a->inUse = false;
        ReleaseSRWLockExclusive(&a->lock);
    }
};

} // namespace

void KemStartFrameAhead(KemMovieRec* m)
{
    if (!m->ahead)
        m->ahead = new (std::nothrow) KemFrameAhead;
}

void KemEndFrameAhead(KemMovieRec* m)
{
    KemFrameAhead* a = m->ahead;
    if (!a)
        return;
    m->ahead = nullptr;
    if (a->thread) {
        AcquireSRWLockExclusive(&a->lock);
        a->stop = true;
        WakeAllConditionVariable(&a->changed);
        ReleaseSRWLockExclusive(&a->lock);
        WaitForSingleObject(a->thread, INFINITE);
        CloseHandle(a->thread);
    }
    delete a;
}

KemMovieErr KemDecodeFrameAhead(const KemMovieRec* m, const KemTrack& t, size_t sample,
                                void (*use)(const KemPicture& pic, void* context), void* context)
{
    KemFrameAhead* a = m->ahead;
    const KemDescription* d = AheadDescription(t, sample);
    if (a && d) {
        AcquireSRWLockExclusive(&a->lock);
        if (a->inUse) {
            ReleaseSRWLockExclusive(&a->lock);
            a = nullptr;        // another thread reads: this one decodes its own
        } else {
            a->inUse = true;
        }
    } else {
        a = nullptr;
    }
    if (!a) {
        KemPicture pic;
        KemMovieErr err = KemDecodeFrame(m, t, sample, &pic);
        if (err == KEMMOVIE_OK)
            use(pic, context);
        return err;
    }
    InUse hold{a};
    const KemSample& s = t.samples[sample];
    const LONG height = FrameHeight(t, *d);
    auto& job = a->job;
    bool hit = job.queued && job.offset == s.offset && job.size == s.size && job.format == d->d.dataFormat &&
               job.height == height;
    KemMovieErr err;
    if (hit) {
        while (!job.done)
            SleepConditionVariableSRW(&a->changed, &a->lock, INFINITE, 0);
        job.queued = false;
        a->shown = job.slot;
        err = job.err;
    } else {
        if (job.queued && job.done)
            job.queued = false;     // decoded for a frame nobody asked for
        int slot = job.queued ? 1 - job.slot : a->shown;
        ReleaseSRWLockExclusive(&a->lock);
        std::vector<BYTE> scratch;
        const BYTE* p = RunBytes(a, m, t, sample, &scratch);
        err = p ? KemDecodeJpegFrame(p, s.size, height, &a->pics[slot]) : KEMMOVIE_BAD_DATA;
        AcquireSRWLockExclusive(&a->lock);
        a->shown = slot;
    }
    bool inOrder = hit || (a->lastTrack == &t && a->last + 1 == sample);
    a->lastTrack = &t;
    a->last = sample;
    if (inOrder && sample + 1 < t.samples.size()) {
        try {
            Queue(a, m, t, sample + 1);
        } catch (const std::bad_alloc&) {
            job.queued = false;     // the next frame is decoded when asked for
        }
    }
    ReleaseSRWLockExclusive(&a->lock);
    if (err == KEMMOVIE_OK)
        use(a->pics[a->shown], context);
    return err;
}
