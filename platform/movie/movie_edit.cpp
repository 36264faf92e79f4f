// Editing movies: where the bytes of samples live, tracks and media, added
// samples, and segments inserted, deleted and scaled.
#include "movie_internal.h"
#include <algorithm>
#include <new>
#include <numeric>
#include <string.h>

namespace {

// Keeps a movie's tracks editable as two lists: media, the samples laid end to end in the media's
// time scale, and segs, the pieces of that media shown along the movie's time scale.
// KemMakeEditable turns a movie as read into this form once, and nearly every editing call goes
// through it first. Edits split, shift and insert segments or append media, then KemRebuildMovie
// derives the edits, samples, durations and picture size that readers use. Samples point at their
// bytes through raw pointers, so the movie's shared sources must hold whatever its samples refer
// to.
const KemTimeValue kMaxTime = 0x7FFFFFFFFFFFFFFFll;

// Saturates at kMaxTime instead of overflowing. a must not be negative, or the subtraction in the
// test would itself overflow; b may be, which is how Shift moves segments earlier.
KemTimeValue AddTime(KemTimeValue a, KemTimeValue b)
{
    return b > kMaxTime - a ? kMaxTime : a + b;
}

// Looks at the last segment alone, so it relies on the list being kept in time order. The result
// is in the movie's time scale, while MediaEnd below counts in the media's.
KemTimeValue SegsEnd(const KemTrack& t)
{
    return t.segs.empty() ? 0 : AddTime(t.segs.back().start, t.segs.back().duration);
}

KemTimeValue MediaEnd(const KemTrack& t)
{
    return t.media.empty() ? 0 : AddTime(t.media.back().start, t.media.back().duration);
}

// Track numbers count from 1 and 0 is never valid. The pointer goes into the movie's vector, so
// adding or removing a track invalidates it.
KemTrack* TrackOf(KemMovieRec* m, LONG track)
{
    if (!m || track < 1 || (size_t)track > m->tracks.size())
        return nullptr;
    return &m->tracks[(size_t)track - 1];
}

// a * b / c rounded up.
KemTimeValue ScaleUp(KemTimeValue a, LONGLONG b, LONGLONG c)
{
    // KemScaleTime rounds down, so the result is scaled back and raised by one if that falls short
    // of a. 1001 sound frames at 44100 a second give 13 in a scale of 600; 13 comes back as 955,
    // so the answer is 14. The kMaxTime test keeps the added one from overflowing.
    KemTimeValue r = KemScaleTime(a, b, c);
    return r < kMaxTime && KemScaleTime(r, c, b) < a ? r + 1 : r;
}

// A null source is ignored and one already listed is not added twice, so callers may offer the
// same source again for every copy they make.
void AddSource(KemMovieRec* m, const std::shared_ptr<KemSource>& s)
{
    if (s && std::find(m->sources.begin(), m->sources.end(), s) == m->sources.end())
        m->sources.push_back(s);
}

// A media time scale coarser than the movie's (an AVI's counts whole
// frames) cannot hold a movie time that falls inside a frame, so a cut
// there would start or end its segment a part of a frame off, showing
// another frame. Such a video media is counted in the smallest multiple of
// its scale that every movie time lands on (15 a second becomes 600).
void FineVideoScale(const KemMovieRec* m, KemTrack* t)
{
    // Called before the track has segments: the media times of existing segments are not
    // multiplied here and would no longer match the samples.
    if (t->timeScale <= 0 || m->timeScale <= t->timeScale)
        return;
    // Dividing by the common divisor gives the smallest factor that works. For a movie at 600 and
    // media at 15 the divisor is 15 and k is 40, so the media ends up at 600; media at 25 in a
    // movie at 60 gets k = 12 and becomes 300.
    const LONGLONG k = (LONGLONG)m->timeScale / std::gcd(m->timeScale, t->timeScale);
    if (k <= 1 || (LONGLONG)t->timeScale * k > 0x7FFFFFFF)
        return;
    // Tests the whole list before changing anything, so that giving up leaves the media at its old
    // scale rather than partly multiplied.
    for (KemSample& s : t->media) {
        if (s.start > kMaxTime / k || s.duration > kMaxTime / k)
            return;
    }
    for (KemSample& s : t->media) {
        s.start *= k;
        s.duration *= k;
    }
    t->timeScale = (LONG)(t->timeScale * k);
}

// Takes the movie's bytes over into a shared source and makes media and
// segments of every track from what was read.
} // namespace

// Does its work once per movie; later calls return at the first test. The tracks vector is not
// resized here, so track pointers taken before the call stay good.
KemMovieErr KemMakeEditable(KemMovieRec* m)
{
    if (m->editable)
        return KEMMOVIE_OK;
    auto own = std::make_shared<KemSource>();
    own->file = m->file;
    own->mapping = m->mapping;
    // The swap hands over the buffer itself without moving its bytes, so pointers into it remain
    // valid under the new owner.
    own->copy.swap(m->copy);
    own->bytes = m->bytes;
    // The movie gives up its handles once the source has them, leaving one holder of the file and
    // its mapping.
    m->file = INVALID_HANDLE_VALUE;
    m->mapping = nullptr;
    AddSource(m, own);
    for (KemTrack& t : m->tracks) {
        // Sound and music keep their edits as segments; pictures stand
        // at their presentation times.
        bool timed = t.mediaType == KEM_MEDIA_SOUND || t.mediaType == KEM_MEDIA_MUSIC;
        t.volume = timed ? 0x100 : 0;
        // Samples read from the movie's own file carry no source yet. Once media can come from
        // several sources each sample has to name its own, and the entry in m->sources keeps this
        // raw pointer alive.
        for (KemSample& s : t.samples)
            if (!s.src)
                s.src = own.get();
        t.media = t.samples;
        if (timed)      // bytes that hold no whole packet play nothing
            t.media.erase(std::remove_if(t.media.begin(), t.media.end(),
                                         [](const KemSample& s) { return s.duration <= 0; }),
                          t.media.end());
        t.segs.clear();
        if (timed) {
            // (edits were read from the movie's time scale into the
            // media's, rounded down: rounded up they come back as stored)
            for (const KemEdit& e : t.edits)
                t.segs.push_back({ScaleUp(e.start, m->timeScale, t.timeScale),
                                  ScaleUp(e.duration, m->timeScale, t.timeScale), e.mediaTime, e.rate});
            // Without edits the track's length holds (a Wave file's fact
            // chunk may end the sound before its last packet does).
            KemTimeValue end = MediaEnd(t);
            // The end is cut back while still in media time, before scaling: with packets reaching
            // 1024 and a track duration of 1000, the single segment made below covers 1000.
            if (t.duration > 0 && t.duration < end)
                end = t.duration;
            if (t.edits.empty() && !t.media.empty())
                t.segs.push_back({0, ScaleUp(end, m->timeScale, t.timeScale), 0, KEM_FIXED_ONE});
            continue;
        }
        // Video samples stand at their presentation times: the media holds
        // them end to end, shown from where the first one stood.
        if (t.media.empty())
            continue;
        FineVideoScale(m, &t);
        // Samples starting at 20, 50 and 80, the last lasting 30, become media at 0, 30 and 60
        // with a total of 90. With equal time scales the segments are then an empty one of 20 and
        // one from 20 lasting 90, so the pictures appear when they did before.
        KemTimeValue first = t.media.front().start, at = 0;
        for (size_t i = 0; i < t.media.size(); ++i) {
            KemSample& s = t.media[i];
            // The length is the distance to the next sample's start, which still holds its
            // presentation time because starts are rewritten in order. It has to be read before
            // s.start is replaced. A next sample that starts no later gives a length of 0.
            KemTimeValue d = i + 1 < t.media.size() ? t.media[i + 1].start - s.start : s.duration;
            s.start = at;
            s.duration = d > 0 ? d : 0;
            at = AddTime(at, s.duration);
        }
        // A media time of -1 marks an empty segment, one that takes up movie time and shows
        // nothing.
        if (first > 0)
            t.segs.push_back({0, KemScaleTime(first, m->timeScale, t.timeScale), -1, KEM_FIXED_ONE});
        t.segs.push_back({KemScaleTime(first, m->timeScale, t.timeScale), KemScaleTime(at, m->timeScale, t.timeScale),
                          0, KEM_FIXED_ONE});
    }
    m->editable = true;
    KemRebuildMovie(m);
    return KEMMOVIE_OK;
}

namespace {

// Common entry of the calls that take a track number. On null the reason is in *err: a missing
// movie, a failed conversion or a number out of range. The conversion comes before the number is
// checked, so a bad number still leaves the movie editable. The pointer is good until the movie's
// track list changes.
KemTrack* EditableTrack(KemMovieRec* m, LONG track, KemMovieErr* err)
{
    *err = KEMMOVIE_BAD_ARGUMENT;
    if (!m)
        return nullptr;
    if ((*err = KemMakeEditable(m)) != KEMMOVIE_OK)
        return nullptr;
    KemTrack* t = TrackOf(m, track);
    *err = t ? KEMMOVIE_OK : KEMMOVIE_BAD_INDEX;
    return t;
}

// Media time a presentation time into a segment lands on.
KemTimeValue MediaAt(const KemMovieRec* m, const KemTrack& t, const KemSegment& s, KemTimeValue into)
{
    // An empty segment has no media to advance through, and a rate of 0 holds one moment, so both
    // parts of a split keep the same media time.
    if (s.mediaTime < 0 || s.rate == 0)
        return s.mediaTime;
    // Goes from movie time to media time first and then applies the rate. 300 into a segment of a
    // movie at 600, with media at 44100, is 22050 at normal speed and 44100 at double speed.
    KemTimeValue media = KemScaleTime(KemScaleTime(into, t.timeScale, m->timeScale), s.rate, KEM_FIXED_ONE);
    return AddTime(s.mediaTime, media);
}

// Makes a segment boundary at time (inside the track); the index of the
// segment starting there (segs.size() at or past the end).
size_t SplitAt(const KemMovieRec* m, KemTrack* t, KemTimeValue time)
{
    for (size_t i = 0; i < t->segs.size(); ++i) {
        KemSegment& s = t->segs[i];
        if (time <= s.start)
            return i;
        if (time < AddTime(s.start, s.duration)) {
            // The second part is built as a copy and the first shortened before the insert,
            // because inserting may move the vector's storage and leave s dangling.
            KemSegment tail = s;
            KemTimeValue into = time - s.start;
            tail.start = time;
            tail.duration = s.duration - into;
            tail.mediaTime = MediaAt(m, *t, s, into);
            s.duration = into;
            t->segs.insert(t->segs.begin() + (ptrdiff_t)i + 1, tail);
            return i + 1;
        }
    }
    return t->segs.size();
}

// by may be negative to close a gap; a start that would fall below 0 is held at 0.
void Shift(KemTrack* t, size_t from, KemTimeValue by)
{
    for (size_t i = from; i < t->segs.size(); ++i)
        t->segs[i].start = std::max<KemTimeValue>(0, AddTime(t->segs[i].start, by));
}

// Puts segments (starting at 0, laid end to end) into a track at a time:
// what follows moves later; a time past the end leaves an empty segment.
void InsertSegs(const KemMovieRec* m, KemTrack* t, KemTimeValue at, const std::vector<KemSegment>& add)
{
    KemTimeValue end = SegsEnd(*t);
    // With a track ending at 100 and an insertion at 150, an empty segment of 50 is appended
    // first, so the list stays without a hole.
    if (at > end) {
        t->segs.push_back({end, at - end, -1, KEM_FIXED_ONE});
        end = at;
    }
    size_t i = SplitAt(m, t, at);
    KemTimeValue total = 0;
    std::vector<KemSegment> moved;
    for (const KemSegment& s : add) {
        if (s.duration <= 0)
            continue;
        KemSegment c = s;
        // Starts come from the running total and not from the incoming segments. Dropped
        // zero-length pieces and rounding from an earlier change of time scale therefore leave no
        // gaps between them.
        c.start = AddTime(at, total);
        total = AddTime(total, s.duration);
        moved.push_back(c);
    }
    // The segments that follow are moved while i still names the first of them; after the insert
    // that index belongs to the new ones.
    Shift(t, i, total);
    t->segs.insert(t->segs.begin() + (ptrdiff_t)i, moved.begin(), moved.end());
}

// The segments of a track between two times, starting at 0.
std::vector<KemSegment> TakeSegs(const KemMovieRec* m, const KemTrack& src, KemTimeValue in, KemTimeValue duration)
{
    KemTrack t = src;
    KemTimeValue end = AddTime(in, duration);
    size_t a = SplitAt(m, &t, in), z = SplitAt(m, &t, end);
    std::vector<KemSegment> out;
    KemTimeValue at = std::min(in, SegsEnd(src));
    for (size_t i = a; i < z; ++i) {
        KemSegment s = t.segs[i];
        s.start -= in;
        out.push_back(s);
        at = AddTime(t.segs[i].start, s.duration);
    }
    // What lies past the track's end stays empty.
    if (at < end)
        out.push_back({at - in, end - at, -1, KEM_FIXED_ONE});
    return out;
}

// Decides whether samples can share a description already in the track. Both the stored entry
// bytes and the parsed fields must agree; CopyMedia and KemAddMediaSample append a new description
// when none matches.
bool SameEntry(const KemDescription& a, const KemDescription& b)
{
    return a.entry == b.entry && a.d.dataFormat == b.d.dataFormat && a.d.width == b.d.width &&
           a.d.height == b.d.height && a.d.channels == b.d.channels && a.d.sampleSize == b.d.sampleSize &&
           a.d.sampleRate == b.d.sampleRate && a.format == b.format;
}

// Appends the media samples that segments of another track show (in its
// media time) to a track's media; moves the segments' media times along.
KemMovieErr CopyMedia(KemMovieRec* dst, KemTrack* t, const KemMovieRec* src, const KemTrack& s,
                      std::vector<KemSegment>* segs)
{
    // lo and hi enclose the media times the segments show. Everything between them is copied as
    // one run, including samples in the middle that no segment uses, so that one offset serves all
    // the segments. hi stays at -1 if the segments are all empty, and then no media is needed.
    KemTimeValue lo = kMaxTime, hi = -1;
    for (const KemSegment& g : *segs) {
        if (g.mediaTime < 0)
            continue;
        // (the segments are in the destination's time scale by now)
        // (rounded up: a sample the segment ends inside is shown)
        KemTimeValue span = g.rate == 0 ? 1 : ScaleUp(ScaleUp(g.duration, s.timeScale, dst->timeScale),
                                                      g.rate, KEM_FIXED_ONE);
        lo = std::min(lo, g.mediaTime);
        hi = std::max(hi, AddTime(g.mediaTime, std::max<KemTimeValue>(span, 1)));
    }
    if (hi < 0)
        return KEMMOVIE_OK;
    if (t->mediaType == KEM_MEDIA_SOUND && t->timeScale != s.timeScale)
        return KEMMOVIE_BAD_ARGUMENT;   // sound is copied as stored, frame for frame
    // Skips samples that end at or before lo, so copying starts with the one being shown at that
    // moment. The test on first + 1 stops at the last sample.
    size_t first = 0;
    while (first + 1 < s.media.size() && AddTime(s.media[first].start, s.media[first].duration) <= lo)
        ++first;
    // MPEG audio frames lean on the frames before them (the bit reservoir
    // reaches up to 511 bytes back, the transform overlaps the frame
    // before): a few go along so that the first shown decodes whole.
    if (t->mediaType == KEM_MEDIA_SOUND && !s.descs.empty() && KemIsMpegSound(s.descs[0])) {
        // At least one earlier frame is taken if there is one, then more until 512 bytes are
        // gathered or ten frames are reached. Frames of 400 bytes bring two along, frames of 600
        // just one.
        DWORD back = 0;
        for (int k = 0; first > 0 && k < 10 && (k < 1 || back < 512); ++k)
            back += s.media[--first].size;
    }
    // Maps the source's description numbers to the destination's, since the same description may
    // stand at another index there or has to be appended.
    std::vector<size_t> descMap(s.descs.size());
    for (size_t i = 0; i < s.descs.size(); ++i) {
        size_t j = 0;
        while (j < t->descs.size() && !SameEntry(t->descs[j], s.descs[i]))
            ++j;
        if (j == t->descs.size())
            t->descs.push_back(s.descs[i]);
        descMap[i] = j;
    }
    // New samples go behind the media already present. With base 5000 and from 1000 in equal time
    // scales, a sample at 1200 lands at 5200, and a segment's media time of 1200 moves to 5200
    // with it.
    KemTimeValue base = MediaEnd(*t);
    if (first >= s.media.size())
        return KEMMOVIE_OK;
    KemTimeValue from = s.media[first].start;
    for (size_t i = first; i < s.media.size() && s.media[i].start < hi; ++i) {
        // Copies the record alone: source and offset stay the same, so both tracks refer to the
        // same stored bytes.
        KemSample c = s.media[i];
        c.start = KemScaleTime(c.start - from, t->timeScale, s.timeScale) + base;
        c.duration = KemScaleTime(c.duration, t->timeScale, s.timeScale);
        c.desc = c.desc < descMap.size() ? (DWORD)descMap[c.desc] : 0;
        t->media.push_back(c);
    }
    for (KemSegment& g : *segs)
        if (g.mediaTime >= 0)
            g.mediaTime = AddTime(KemScaleTime(g.mediaTime - from, t->timeScale, s.timeScale), base);
    // The copied samples point into the source movie's byte sources. Sharing ownership keeps them
    // valid after that movie is disposed of. When both movies are the same, every source is found
    // already, so the list does not grow while it is being walked.
    for (const auto& p : src->sources)
        AddSource(dst, p);
    return KEMMOVIE_OK;
}

// Pairs tracks by type and order: the second sound track of one movie goes to the second sound
// track of the other. A track made here takes over the look, volume and time scale of its model
// but none of its media, descriptions, segments or references. Adding one may move dst's tracks,
// so pointers to them must be fetched again.
LONG FindOrMakeTrack(KemMovieRec* dst, const KemTrack& like, LONG nth)
{
    LONG seen = 0;
    for (size_t i = 0; i < dst->tracks.size(); ++i)
        if (dst->tracks[i].mediaType == like.mediaType && ++seen == nth)
            return (LONG)i + 1;
    KemTrack t;
    t.mediaType = like.mediaType;
    t.timeScale = like.timeScale;
    t.width = like.width;
    t.height = like.height;
    t.layer = like.layer;
    t.volume = like.volume;
    memcpy(t.matrix, like.matrix, sizeof t.matrix);
    dst->tracks.push_back(t);
    return (LONG)dst->tracks.size();
}

} // namespace

// ---------------------------------------------------------------------------
// Rebuilding what readers use from media and segments.

void KemRebuildTrack(KemMovieRec* m, KemTrack* t)
{
    t->edits.clear();
    for (const KemSegment& s : t->segs)
        t->edits.push_back({KemScaleTime(s.start, t->timeScale, m->timeScale),
                            s.mediaTime, KemScaleTime(s.duration, t->timeScale, m->timeScale), s.rate});
    t->samples = t->media;
    // Has to be read before the picture branch below empties the edits, which would leave a
    // duration of 0.
    t->duration = t->edits.empty() ? 0 : AddTime(t->edits.back().start, t->edits.back().duration);
    if (t->mediaType != KEM_MEDIA_SOUND && t->mediaType != KEM_MEDIA_MUSIC) {
        // Pictures carry their edits in the samples themselves, so the list is emptied after it
        // has been applied. Sound and music keep theirs for the reader to follow.
        KemApplyVideoEdits(t);
        t->edits.clear();
    }
}

// Has to run after a change to segments, tracks or track matrices, as it refreshes the movie's
// length, size and turn. The length is that of the longest track in movie time. The picture size
// comes from the video track or, where that has none, from its first description; without a video
// track it is 0 by 0.
void KemRebuildMovie(KemMovieRec* m)
{
    KemTimeValue longest = 0;
    for (KemTrack& t : m->tracks) {
        KemRebuildTrack(m, &t);
        longest = std::max(longest, SegsEnd(t));
    }
    m->duration = longest;
    m->width = m->height = 0;
    m->turn = 0;
    if (const KemTrack* v = KemVideoTrack(m)) {
        m->width = v->width > 0 ? v->width : v->descs.empty() ? 0 : v->descs[0].d.width;
        m->height = v->height > 0 ? v->height : v->descs.empty() ? 0 : v->descs[0].d.height;
        m->turn = KemMatrixTurn(m->matrix, v->matrix);
    }
}

// ---------------------------------------------------------------------------
// Matrices.

void KemSetIdentityMovieMatrix(KemMovieMatrix* m)
{
    if (!m)
        return;
    // As usual for QuickTime matrices, the first two columns are 16.16 fixed point and the third
    // is 2.30, so 1.0 is 0x10000 in the first two and 0x40000000 in the last.
    static const LONG id[9] = {0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000};
    memcpy(m->m, id, sizeof id);
}

void KemRotateMovieMatrix(KemMovieMatrix* m, int quarterTurns, LONG width, LONG height)
{
    if (!m)
        return;
    // Brings any count, negative ones too, into 0 to 3: -1 becomes 3, one turn back being three
    // forward.
    int q = ((quarterTurns % 4) + 4) % 4;
    for (int i = 0; i < q; ++i) {
        // (x, y) -> (-y, x) turns clockwise on a screen (y downwards), then
        // moves right by the height the picture has now.
        LONG a = m->m[0], b = m->m[1], c = m->m[3], d = m->m[4], tx = m->m[6], ty = m->m[7];
        m->m[0] = -b;
        m->m[1] = a;
        m->m[3] = -d;
        m->m[4] = c;
        // Every turn swaps width and height, so the height at that moment is the original height
        // on even steps and the original width on odd ones. One turn of an identity matrix for 640
        // by 480 moves by 480 to the right, which brings the corner (0, 480) to (0, 0).
        m->m[6] = -ty + (LONG)((i % 2 == 0 ? height : width) * 0x10000L);
        m->m[7] = tx;
    }
}

// ---------------------------------------------------------------------------
// Movies.

KemMovieErr KemNewMovie(LONG timeScale, KemMovie* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (timeScale <= 0)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieRec* m = new (std::nothrow) KemMovieRec;
    if (!m)
        return KEMMOVIE_OUT_OF_MEMORY;
    m->container = KEM_MOVIE_QUICKTIME;
    m->timeScale = timeScale;
    m->editable = true;
    *out = m;
    return KEMMOVIE_OK;
}

KemMovieErr KemSetMovieTimeScale(KemMovie m, LONG timeScale)
{
    if (!m || timeScale <= 0)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieErr err = KemMakeEditable(m);
    if (err != KEMMOVIE_OK)
        return err;
    // Segment starts and durations are what is stored in movie time; media times stay in their
    // track's own scale and are left alone. Going from 600 to 90000 turns 300 into 45000. The old
    // scale is needed until the loop ends, so m->timeScale is replaced after it.
    for (KemTrack& t : m->tracks)
        for (KemSegment& s : t.segs) {
            s.start = KemScaleTime(s.start, timeScale, m->timeScale);
            s.duration = KemScaleTime(s.duration, timeScale, m->timeScale);
        }
    m->timeScale = timeScale;
    KemRebuildMovie(m);
    return KEMMOVIE_OK;
}

KemMovieErr KemSetMovieCreationTime(KemMovie m, ULONGLONG t)
{
    if (!m)
        return KEMMOVIE_BAD_ARGUMENT;
    m->creationTime = t;
    return KEMMOVIE_OK;
}

// A null matrix restores the identity. The turn depends on both the movie's and the video track's
// matrix, so it is worked out again here without a full rebuild.
KemMovieErr KemSetMovieMatrix(KemMovie m, const KemMovieMatrix* matrix)
{
    if (!m)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieMatrix id;
    KemSetIdentityMovieMatrix(&id);
    memcpy(m->matrix, (matrix ? matrix : &id)->m, sizeof m->matrix);
    if (const KemTrack* v = KemVideoTrack(m))
        m->turn = KemMatrixTurn(m->matrix, v->matrix);
    return KEMMOVIE_OK;
}

KemMovieErr KemGetMovieMatrix(KemMovie m, KemMovieMatrix* matrix)
{
    if (!m || !matrix)
        return KEMMOVIE_BAD_ARGUMENT;
    memcpy(matrix->m, m->matrix, sizeof m->matrix);
    return KEMMOVIE_OK;
}

// A movie of 640 by 480 turned a quarter by KemRotateMovieMatrix gives 0, 0, 480, 640. The track's
// own matrix has no part in this, and fractions are cut off toward zero.
KemMovieErr KemGetMovieDisplayBounds(KemMovie m, RECT* bounds)
{
    if (!m || !bounds)
        return KEMMOVIE_BAD_ARGUMENT;
    // The corners through the matrix; its scale and move only (no perspective).
    double xs[4], ys[4];
    const double w = m->width, h = m->height;
    const double pts[4][2] = {{0, 0}, {w, 0}, {0, h}, {w, h}};
    for (int i = 0; i < 4; ++i) {
        xs[i] = (m->matrix[0] * pts[i][0] + m->matrix[3] * pts[i][1] + m->matrix[6]) / 65536.0;
        ys[i] = (m->matrix[1] * pts[i][0] + m->matrix[4] * pts[i][1] + m->matrix[7]) / 65536.0;
    }
    // A turn or mirroring can put any corner at the left or top, so the edges are the smallest and
    // largest of the four.
    bounds->left = (LONG)*std::min_element(xs, xs + 4);
    bounds->right = (LONG)*std::max_element(xs, xs + 4);
    bounds->top = (LONG)*std::min_element(ys, ys + 4);
    bounds->bottom = (LONG)*std::max_element(ys, ys + 4);
    return KEMMOVIE_OK;
}

KemMovieErr KemAddMovieUserData(KemMovie m, DWORD type, const void* data, DWORD size)
{
    if (!m || (!data && size))
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        const char* p = (const char*)data;
        if ((type >> 24) == 0xA9)
            m->userData.push_back({type, std::string(p, p + size)});
        else
            m->rawUserData.push_back({type, std::vector<BYTE>((const BYTE*)p, (const BYTE*)p + size)});
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

// ---------------------------------------------------------------------------
// Tracks and media.

KemMovieErr KemNewMovieTrack(KemMovie m, LONG width, LONG height, short volume, LONG* track)
{
    if (!m || width < 0 || height < 0 || width > 32767 || height > 32767)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieErr err = KemMakeEditable(m);
    if (err != KEMMOVIE_OK)
        return err;
    try {
        KemTrack t;
        t.width = width;
        t.height = height;
        t.volume = volume;
        m->tracks.push_back(t);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    if (track)
        *track = (LONG)m->tracks.size();
    return KEMMOVIE_OK;
}

// Later tracks move down by one number, so a caller removing several should go from the last to
// the first. Sources used by the track stay in the movie, as other tracks may share them.
KemMovieErr KemDisposeMovieTrack(KemMovie m, LONG track)
{
    KemMovieErr err;
    if (!EditableTrack(m, track, &err))
        return err;
    size_t gone = (size_t)track - 1;
    m->tracks.erase(m->tracks.begin() + (ptrdiff_t)gone);
    for (KemTrack& t : m->tracks) {
        // References hold track indexes counted from 0. With index 1 removed, a reference to 1 is
        // dropped, one to 2 becomes 1 and one to 0 stays.
        std::vector<KemTrackRef> keep;
        for (KemTrackRef r : t.refs)
            if (r.track != gone) {
                r.track -= r.track > gone;
                keep.push_back(r);
            }
        t.refs.swap(keep);
    }
    KemRebuildMovie(m);
    return KEMMOVIE_OK;
}

// Finds the index-th track of a type, counting from 1, and gives its number in the movie, or 0 if
// there are not that many. It just reads and does not make the movie editable.
LONG KemGetMovieIndTrackType(KemMovie m, LONG index, DWORD mediaType)
{
    if (!m || index < 1)
        return 0;
    LONG seen = 0;
    for (size_t i = 0; i < m->tracks.size(); ++i)
        if (m->tracks[i].mediaType == mediaType && ++seen == index)
            return (LONG)i + 1;
    return 0;
}

// A track gets its media type once. The time scale set here is the unit for sample durations and
// for the media times of its segments.
KemMovieErr KemNewTrackMedia(KemMovie m, LONG track, DWORD mediaType, LONG timeScale)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (timeScale <= 0 || !mediaType)
        return KEMMOVIE_BAD_ARGUMENT;
    if (t->mediaType)
        return KEMMOVIE_BAD_ARGUMENT;   // the track has media already
    t->mediaType = mediaType;
    t->timeScale = timeScale;
    if (mediaType == KEM_MEDIA_SOUND || mediaType == KEM_MEDIA_MUSIC) {
        t->width = t->height = 0;
    }
    return KEMMOVIE_OK;
}

// EditableTrack has already set err to success or to the reason of failure, so it serves as the
// result either way.
KemMovieErr KemSetTrackLayer(KemMovie m, LONG track, short layer)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (t)
        t->layer = layer;
    return err;
}

KemMovieErr KemSetTrackMatrix(KemMovie m, LONG track, const KemMovieMatrix* matrix)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    KemMovieMatrix id;
    KemSetIdentityMovieMatrix(&id);
    memcpy(t->matrix, (matrix ? matrix : &id)->m, sizeof t->matrix);
    // A changed track matrix can change the movie's turn, which is derived from it.
    KemRebuildMovie(m);
    return KEMMOVIE_OK;
}

// Both tracks are numbered from 1 for the caller, but the stored reference counts from 0, the form
// KemDisposeMovieTrack adjusts. An unknown track and a zero type give the same error.
KemMovieErr KemAddTrackReference(KemMovie m, LONG track, LONG refTrack, DWORD type)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (!TrackOf(m, refTrack) || !type)
        return KEMMOVIE_BAD_INDEX;
    t->refs.push_back({type, (size_t)refTrack - 1});
    return KEMMOVIE_OK;
}

namespace {

// A description from the caller's fields: a QuickTime sample-description
// entry, big-endian.
} // namespace

// The first number put in an entry is its whole length, here 16, 36 or 86, and has to match the
// bytes put after it; a field added to one of the layouts must change it too. On failure out->d
// may already be overwritten, but out->entry is replaced on success alone.
KemMovieErr KemMakeDescription(DWORD mediaType, const KemSampleDescription& d, KemDescription* out)
{
    std::vector<BYTE> e;
    out->d = d;
    if (mediaType == KEM_MEDIA_MUSIC) {
        // a song: the description names its kind ('midi'), nothing more
        if (!d.dataFormat)
            return KEMMOVIE_BAD_ARGUMENT;
        KemPut32(e, 16);
        KemPut32(e, d.dataFormat);
        e.insert(e.end(), 6, 0);
        KemPut16(e, 1);                    // data reference
    } else if (mediaType == KEM_MEDIA_SOUND) {
        DWORD format = d.dataFormat;
        int bits = d.sampleSize;
        bool pcm = d.formatTag == 1 || d.dataFormat == KEM_SOUND_MS(1);
        // Wave PCM is unsigned at 8 bits and little-endian at 16, which are QuickTime's 'raw ' and
        // 'sowt'. The samples can therefore be stored as they come, without swapping bytes.
        if (pcm)
            format = bits == 8 ? KEMMOVIE_FOURCC('r', 'a', 'w', ' ') : KEMMOVIE_FOURCC('s', 'o', 'w', 't');
        bool known = format == KEMMOVIE_FOURCC('r', 'a', 'w', ' ') || format == KEMMOVIE_FOURCC('t', 'w', 'o', 's') ||
                     format == KEMMOVIE_FOURCC('s', 'o', 'w', 't');
        if (!known || (bits != 8 && bits != 16) || d.channels < 1 || d.channels > 8 || d.sampleRate < 1 ||
            d.sampleRate > 65535)
            return KEMMOVIE_BAD_DATA;
        KemPut32(e, 36);
        KemPut32(e, format);
        e.insert(e.end(), 6, 0);
        KemPut16(e, 1);                    // data reference
        KemPut16(e, 0);                    // version
        KemPut16(e, 0);
        KemPut32(e, 0);                    // vendor
        KemPut16(e, (DWORD)d.channels);
        KemPut16(e, (DWORD)bits);
        KemPut16(e, 0);                    // compression id
        KemPut16(e, 0);                    // packet size
        // The rate is 16.16 fixed point, leaving 16 bits for whole numbers; that is why rates
        // above 65535 are refused above.
        KemPut32(e, d.sampleRate << 16);
        out->d.dataFormat = format;
        out->d.formatTag = 0;
        // Bytes of one frame over all channels: 16 bits in stereo give 4. KemAddMediaSample
        // refuses sound for which this stays 0, other than MPEG audio.
        out->bytesPerPacket = (DWORD)(bits / 8 * d.channels);
        out->bigEndian = format == KEMMOVIE_FOURCC('t', 'w', 'o', 's');
    } else {
        if (d.width <= 0 || d.height <= 0 || d.width > 32767 || d.height > 32767 || !d.dataFormat)
            return KEMMOVIE_BAD_ARGUMENT;
        KemPut32(e, 86);
        KemPut32(e, d.dataFormat);
        e.insert(e.end(), 6, 0);
        KemPut16(e, 1);
        KemPut16(e, 0);
        KemPut16(e, 0);
        KemPut32(e, 0);                    // vendor
        KemPut32(e, 0);                    // temporal quality
        KemPut32(e, 512);                  // spatial quality: normal
        KemPut16(e, (DWORD)d.width);
        KemPut16(e, (DWORD)d.height);
        KemPut32(e, 72 << 16);
        KemPut32(e, 72 << 16);
        KemPut32(e, 0);                    // data size
        KemPut16(e, 1);                    // frames a sample
        static const char name[] = "JPEG";
        BYTE compressor[32] = {};
        if (d.dataFormat == KEM_CODEC_JPEG) {
            // The name is a Pascal string in a fixed field of 32 bytes: a length byte, the
            // letters, then zeros. It stays all zero for other codecs.
            compressor[0] = (BYTE)(sizeof name - 1);
            memcpy(compressor + 1, name, sizeof name - 1);
        }
        e.insert(e.end(), compressor, compressor + 32);
        KemPut16(e, d.depth > 0 ? (DWORD)d.depth : 24);
        KemPut16(e, 0xFFFF);               // no colour table
        out->d.depth = d.depth > 0 ? d.depth : 24;
    }
    out->entry.swap(e);
    return KEMMOVIE_OK;
}

// Appends to the media alone. What is added is not shown until KemInsertMediaIntoTrack puts a
// segment over it and rebuilds the movie. The caller gives either the fields of a description or a
// finished entry; with both, the entry decides the data format.
KemMovieErr KemAddMediaSample(KemMovie m, LONG track, const void* data, DWORD size, KemTimeValue durationEach,
                              LONG count, const KemSampleDescription* desc, const void* entry, DWORD entrySize,
                              KemTimeValue* sampleTime)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (!t->mediaType || !data || !size || durationEach <= 0 || count < 1 || (!desc && !entry) ||
        (entry && (entrySize < 16 || KemBe32((const BYTE*)entry) != entrySize)))
        return KEMMOVIE_BAD_ARGUMENT;
    bool sound = t->mediaType == KEM_MEDIA_SOUND;
    // Pictures in one call must be of equal size, as the data is cut into count equal parts. Sound
    // is kept as one block and needs no such split.
    if (!sound && size % (DWORD)count)
        return KEMMOVIE_BAD_ARGUMENT;
    // Checks by division and subtraction before anything is multiplied, so the products and sums
    // further down cannot overflow.
    if (durationEach > kMaxTime / count || MediaEnd(*t) > kMaxTime - durationEach * count)
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        KemDescription d;
        KemDescription given;
        if (desc)
            given.d = *desc;
        bool mpeg = sound && !entry && KemIsMpegSound(given);
        if (entry) {
            d.entry.assign((const BYTE*)entry, (const BYTE*)entry + entrySize);
            d.d.dataFormat = KemBe32(d.entry.data() + 4);
            if (desc) {
                // The caller's fields replace the parsed ones except for the format, which has to
                // agree with the entry that is stored.
                DWORD f = d.d.dataFormat;
                d.d = *desc;
                d.d.dataFormat = f;
            }
            if (sound) {
                KemReadSoundEntry(d.entry.data(), d.entry.size(), &d);
                mpeg = KemIsMpegSound(d);
            }
        } else if (!mpeg && (err = KemMakeDescription(t->mediaType, *desc, &d)) != KEMMOVIE_OK) {
            return err;
        }
        // MPEG audio is described by its own frames, a sample a frame.
        std::vector<KemSample> frames;
        // For MPEG audio the frames found in the data replace the caller's duration and count.
        // Their offsets and starts are relative to this data and are moved to their final place
        // further down.
        if (mpeg) {
            KemDescription f;
            KemBytes bytes{(const BYTE*)data, size};
            if (!KemDescribeMpegAudio((const BYTE*)data, size, &f) ||
                KemMpegFrameSamples(bytes, 0, size, &frames) <= 0)
                return KEMMOVIE_BAD_DATA;
            if (d.format.size() >= sizeof(WAVEFORMATEX))
                f.format.swap(d.format);        // the entry's own Wave format
            f.entry.swap(d.entry);
            d = f;
        }
        if (sound && !d.bytesPerPacket && !mpeg)
            return KEMMOVIE_BAD_DATA;   // sound needs a description this toolbox can count frames of
        // Looks for an equal description but does not append a new one yet, so a failed write
        // below leaves the track's descriptions unchanged.
        size_t di = 0;
        while (di < t->descs.size() && !SameEntry(t->descs[di], d))
            ++di;
        // Where the bytes go: the movie file being made, else memory.
        if (!m->added) {
            m->added = std::make_shared<KemSource>();
            m->added->growing = true;
            AddSource(m, m->added);
        }
        KemSource* s = m->added.get();
        ULONGLONG at;
        // The position is set before every write from outSize, which moves on only after a
        // complete write. Bytes left by a failed write are thus written over by the next sample.
        if (s->out != INVALID_HANDLE_VALUE) {
            LARGE_INTEGER pos;
            pos.QuadPart = (LONGLONG)s->outSize;
            DWORD wrote = 0;
            if (!SetFilePointerEx(s->out, pos, nullptr, FILE_BEGIN) ||
                !WriteFile(s->out, data, size, &wrote, nullptr) || wrote != size)
                return KEMMOVIE_FILE_ERROR;
            at = s->outSize;
            s->outSize += size;
        } else {
            // Samples remember an offset and not an address, so the buffer may move as it grows.
            at = s->copy.size();
            s->copy.insert(s->copy.end(), (const BYTE*)data, (const BYTE*)data + size);
        }
        if (di == t->descs.size())
            t->descs.push_back(d);
        KemTimeValue start = MediaEnd(*t);
        if (sampleTime)
            *sampleTime = start;
        if (mpeg) {
            for (KemSample& f : frames) {
                f.offset += at;
                f.start += start;
                f.src = s;
                f.desc = (DWORD)di;
                t->media.push_back(f);
            }
        } else if (sound) {
            // Sound is stored as a single record for the whole block: 1024 frames with a duration
            // of 1 each become one sample lasting 1024.
            t->media.push_back({at, size, start, durationEach * count, s, (DWORD)di});
        } else {
            // Three pictures in 3000 bytes, lasting 20 each, become samples of 1000 bytes at
            // offsets 0, 1000 and 2000 from at, starting 0, 20 and 40 after the old end of the
            // media.
            DWORD each = size / (DWORD)count;
            for (LONG i = 0; i < count; ++i)
                t->media.push_back({at + (ULONGLONG)each * i, each, start + durationEach * i, durationEach, s,
                                    (DWORD)di});
        }
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

// Counts through the media in stored order, whatever the segments show. A size of 0 asks for the
// length and description alone, without reading bytes. A smaller buffer is filled as far as it
// goes, while *length still gives the full size.
KemMovieErr KemGetMediaSample(KemMovie m, LONG track, LONG sample, void* data, DWORD size, DWORD* length,
                              LONG* descIndex)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (!data && size)
        return KEMMOVIE_BAD_ARGUMENT;
    if (sample < 1 || (size_t)sample > t->media.size())
        return KEMMOVIE_BAD_INDEX;
    const KemSample& s = t->media[(size_t)sample - 1];
    if (length)
        *length = s.size;
    if (descIndex)
        *descIndex = (LONG)s.desc + 1;
    if (!size)
        return KEMMOVIE_OK;
    std::vector<BYTE> scratch;
    const BYTE* p = KemSampleBytes(m, s, &scratch);
    if (!p)
        return KEMMOVIE_DATA_UNREADABLE;
    memcpy(data, p, std::min(size, s.size));
    return KEMMOVIE_OK;
}

KemMovieErr KemGetMediaInfo(KemMovie m, LONG track, KemTimeValue* duration, LONG* sampleCount)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (duration)
        *duration = MediaEnd(*t);
    if (sampleCount)
        *sampleCount = (LONG)t->media.size();
    return KEMMOVIE_OK;
}

// ---------------------------------------------------------------------------
// Segments.

KemMovieErr KemInsertMediaIntoTrack(KemMovie m, LONG track, KemTimeValue trackStart, KemTimeValue mediaTime,
                                    KemTimeValue mediaDuration, KemFixed rate)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (!t->mediaType || trackStart < 0 || mediaDuration <= 0 || rate <= 0 || mediaTime < -1 ||
        (mediaTime >= 0 && mediaTime >= MediaEnd(*t)))
        return KEMMOVIE_BAD_ARGUMENT;
    // The length in the movie shrinks as the rate grows: 44100 of media at 44100, in a movie at
    // 600, is 600 at normal speed and 300 at double speed. A piece too short to fill one movie
    // unit comes out as 0 and is refused.
    KemTimeValue d = KemScaleTime(KemScaleTime(mediaDuration, m->timeScale, t->timeScale), KEM_FIXED_ONE, rate);
    if (d <= 0)
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        InsertSegs(m, t, trackStart, {{0, d, mediaTime, rate}});
        KemRebuildMovie(m);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

// Stretches or squeezes part of a track by changing durations and rates; the media shown stays the
// same and what follows moves. Scaling 600 down to 300 doubles the rate. Where the range runs past
// the track's end, the part that exists is scaled by the same ratio.
KemMovieErr KemScaleTrackSegment(KemMovie m, LONG track, KemTimeValue start, KemTimeValue oldDuration,
                                 KemTimeValue newDuration)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (start < 0 || oldDuration <= 0 || newDuration <= 0 || start >= SegsEnd(*t))
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        size_t a = SplitAt(m, t, start), z = SplitAt(m, t, AddTime(start, oldDuration));
        KemTimeValue at = start;
        for (size_t i = a; i < z; ++i) {
            KemSegment& s = t->segs[i];
            KemTimeValue d = KemScaleTime(s.duration, newDuration, oldDuration);
            // The rate comes from the rounded duration, so the segment still covers its media. It
            // is kept at 1 or more because 0 means holding a single moment, and a segment already
            // held stays at 0.
            if (s.rate > 0)
                s.rate = (KemFixed)std::min<KemTimeValue>(0x7FFFFFFF, std::max<KemTimeValue>(1,
                                                          KemScaleTime(s.rate, s.duration, d > 0 ? d : 1)));
            s.start = at;
            s.duration = d;
            at = AddTime(at, d);
        }
        KemTimeValue end = at;
        KemTimeValue old = AddTime(start, oldDuration);
        // Following segments start where the scaled ones now end. With start 100, a range of 600
        // made 300, the new end is 400 and the next segment at 700 moves by -300.
        if (z < t->segs.size())
            Shift(t, z, end - std::min(old, t->segs[z].start));
        // Rounding can leave a segment with no length. These go last, since removing them earlier
        // would make the index z wrong.
        t->segs.erase(std::remove_if(t->segs.begin(), t->segs.end(),
                                     [](const KemSegment& s) { return s.duration <= 0; }),
                      t->segs.end());
        KemRebuildMovie(m);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

// Closes the gap, so later material moves earlier. The samples stay in the media and can be
// inserted again.
KemMovieErr KemDeleteTrackSegment(KemMovie m, LONG track, KemTimeValue start, KemTimeValue duration)
{
    KemMovieErr err;
    KemTrack* t = EditableTrack(m, track, &err);
    if (!t)
        return err;
    if (start < 0 || duration <= 0)
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        size_t a = SplitAt(m, t, start), z = SplitAt(m, t, AddTime(start, duration));
        // Adds up what is really there rather than using duration: deleting 50 from 80 in a track
        // ending at 100 removes 20, and a start past the end removes nothing.
        KemTimeValue removed = 0;
        for (size_t i = a; i < z; ++i)
            removed = AddTime(removed, t->segs[i].duration);
        t->segs.erase(t->segs.begin() + (ptrdiff_t)a, t->segs.begin() + (ptrdiff_t)z);
        // After the erase, a is the index of the first segment that followed the deleted range.
        Shift(t, a, -removed);
        KemRebuildMovie(m);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

// Times into the source are in its movie's scale and dstIn in the destination's. Both tracks must
// have the same media type. The copied samples are appended to the destination's media even when
// both tracks are the same, but their bytes are shared.
KemMovieErr KemInsertTrackSegment(KemMovie src, LONG srcTrack, KemTimeValue srcIn, KemTimeValue duration,
                                  KemMovie dst, LONG dstTrack, KemTimeValue dstIn)
{
    KemMovieErr err;
    KemTrack* s = EditableTrack(src, srcTrack, &err);
    if (!s)
        return err;
    KemTrack* t = EditableTrack(dst, dstTrack, &err);
    if (!t)
        return err;
    if (srcIn < 0 || duration <= 0 || dstIn < 0 || !t->mediaType || t->mediaType != s->mediaType)
        return KEMMOVIE_BAD_ARGUMENT;
    try {
        // Appending media and segments to the destination would change the source under the loops
        // that read it.
        KemTrack copy = *s;     // the source may be the destination
        std::vector<KemSegment> segs = TakeSegs(src, copy, srcIn, duration);
        if (src != dst)
            for (KemSegment& g : segs) {
                // CopyMedia measures the segments in the destination's time scale, so they are
                // converted before it is called. Their media times are left for it to move.
                g.start = KemScaleTime(g.start, dst->timeScale, src->timeScale);
                g.duration = KemScaleTime(g.duration, dst->timeScale, src->timeScale);
            }
        if (t->timeScale <= 0)
            t->timeScale = copy.timeScale;
        // Media comes before segments: it sets the segments' media times to where the copies now
        // lie, and if it refuses, the destination's segments are still untouched.
        if ((err = CopyMedia(dst, t, src, copy, &segs)) != KEMMOVIE_OK)
            return err;
        InsertSegs(dst, t, dstIn, segs);
        KemRebuildMovie(dst);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    return KEMMOVIE_OK;
}

// Cuts the same stretch out of every track, each closing its own gap. It stops at the first error,
// and tracks already cut stay cut.
KemMovieErr KemDeleteMovieSegment(KemMovie m, KemTimeValue start, KemTimeValue duration)
{
    if (!m || start < 0 || duration <= 0)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieErr err = KemMakeEditable(m);
    for (size_t i = 0; err == KEMMOVIE_OK && i < m->tracks.size(); ++i)
        err = KemDeleteTrackSegment(m, (LONG)i + 1, start, duration);
    return err;
}

KemMovieErr KemInsertMovieSegment(KemMovie src, KemTimeValue srcIn, KemTimeValue duration, KemMovie dst,
                                  KemTimeValue dstIn)
{
    if (!src || !dst || srcIn < 0 || duration <= 0 || dstIn < 0)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovieErr err = KemMakeEditable(src);
    if (err == KEMMOVIE_OK)
        err = KemMakeEditable(dst);
    size_t n = src->tracks.size();
    // Gives each source track its place among those of its type: video, sound, sound becomes 1, 1,
    // 2. This and n are fixed before anything is inserted, as the destination may be the same
    // movie and could gain tracks.
    std::vector<LONG> nth(n);
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j <= i; ++j)
            nth[i] += src->tracks[j].mediaType == src->tracks[i].mediaType;
    for (size_t i = 0; err == KEMMOVIE_OK && i < n; ++i) {
        if (!src->tracks[i].mediaType || src->tracks[i].segs.empty())
            continue;
        LONG d;
        try {
            // Source tracks are reached by index every time, since making a track can move the
            // vector when both movies are one.
            d = FindOrMakeTrack(dst, src->tracks[i], nth[i]);
        } catch (const std::bad_alloc&) {
            return KEMMOVIE_OUT_OF_MEMORY;
        }
        err = KemInsertTrackSegment(src, (LONG)i + 1, srcIn, duration, dst, d, dstIn);
    }
    return err;
}

// Gives a new movie that shares the byte sources of m, so it stays usable after m is disposed of.
// Track references are not carried over. *out is set at the very end, and on failure the half-made
// movie is disposed of.
KemMovieErr KemCopyMovieSelection(KemMovie m, KemTimeValue start, KemTimeValue duration, KemMovie* out)
{
    if (!out)
        return KEMMOVIE_BAD_ARGUMENT;
    *out = nullptr;
    if (!m)
        return KEMMOVIE_BAD_ARGUMENT;
    KemMovie c;
    KemMovieErr err = KemNewMovie(m->timeScale, &c);
    if (err != KEMMOVIE_OK)
        return err;
    c->creationTime = m->creationTime;
    memcpy(c->matrix, m->matrix, sizeof c->matrix);
    try {
        c->userData = m->userData;
        c->rawUserData = m->rawUserData;
    } catch (const std::bad_alloc&) {
        KemDisposeMovie(c);
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    err = KemInsertMovieSegment(m, start, duration, c, 0);
    // Tracks with nothing to show in the selection are left out.
    for (size_t i = c->tracks.size(); err == KEMMOVIE_OK && i-- > 0;) {
        bool shows = false;
        for (const KemSegment& g : c->tracks[i].segs)
            shows = shows || g.mediaTime >= 0;
        if (!shows)
            err = KemDisposeMovieTrack(c, (LONG)i + 1);
    }
    if (err != KEMMOVIE_OK) {
        KemDisposeMovie(c);
        return err;
    }
    *out = c;
    return KEMMOVIE_OK;
}
