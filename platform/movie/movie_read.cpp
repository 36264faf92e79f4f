// What the container readers share: time arithmetic, finding samples, and
// telling the kinds of movie apart.
#include "movie_internal.h"
#include <algorithm>
#include <string.h>

// Computes a * b / c, cut toward zero: 1500 units at scale 600 become 1500 * 44100 / 600 = 110250
// at scale 44100. A c of zero or less gives 0, and a result too large for 64 bits is held at plus
// or minus kMax instead of wrapping.
KemTimeValue KemScaleTime(KemTimeValue a, LONGLONG b, LONGLONG c)
{
    const KemTimeValue kMax = 0x7FFFFFFFFFFFFFFFll;
    if (c <= 0)
        return 0;
    long long p;
    if (!__builtin_mul_overflow(a, b, &p))
        return p / c;
    // a = q * c + r: q * b exactly, r * b / c (r < c) in long double.
    long long q = a / c, r = a % c, whole, sum;
    // c is positive here, so the signs of a and b alone decide which limit an overflow ends at.
    bool negative = (a < 0) != (b < 0);
    if (__builtin_mul_overflow(q, b, &whole))
        return negative ? -kMax : kMax;
    long long part = (long long)((long double)r * (long double)b / (long double)c);
    if (__builtin_add_overflow(whole, part, &sum))
        return negative ? -kMax : kMax;
    return sum;
}

// The first video track that has both samples and a description, so callers may use descs[0] and
// samples[0] unchecked. The pointer goes into m->tracks and lasts only while that vector is
// unchanged.
const KemTrack* KemVideoTrack(const KemMovieRec* m)
{
    for (const KemTrack& t : m->tracks)
        if (t.mediaType == KEM_MEDIA_VIDEO && !t.samples.empty() && !t.descs.empty() &&
            !KemIsEffectFormat(t.descs[0].d.dataFormat))
            return &t;
    return nullptr;
}

const KemTrack* KemSoundTrack(const KemMovieRec* m)
{
    for (const KemTrack& t : m->tracks)
        if (t.mediaType == KEM_MEDIA_SOUND && !t.samples.empty() && !t.descs.empty())
            return &t;
    return nullptr;
}

// Binary search for the last sample starting at or before mediaTime; starts must ascend. With
// starts 0, 100 and 200, time 150 gives index 1. A time before the first start gives 0, one past
// the end gives the last sample. An empty table also gives 0, so callers must rule that out before
// indexing.
size_t KemSampleAt(const KemTrack& t, KemTimeValue mediaTime)
{
    size_t lo = 0, hi = t.samples.size();
    while (hi - lo > 1) {
        size_t mid = lo + (hi - lo) / 2;
        if (t.samples[mid].start <= mediaTime)
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}

void KemFinishMovie(KemMovieRec* m)
{
    KemTimeValue longest = 0;
    for (const KemTrack& t : m->tracks)
        longest = std::max(longest, KemScaleTime(t.duration, m->timeScale, t.timeScale));
    // A duration the reader has already set wins over the longest track.
    if (m->duration <= 0)
        m->duration = longest;
    if (const KemTrack* v = KemVideoTrack(m)) {
        // The track's own size comes first; the description's serves when the track gives none.
        m->width = v->width > 0 ? v->width : v->descs[0].d.width;
        m->height = v->height > 0 ? v->height : v->descs[0].d.height;
        m->turn = KemMatrixTurn(m->matrix, v->matrix);
    }
}

// Returns the clockwise quarter turns, 0 to 3, that the combined matrices make. With an identity
// movie matrix, a track with b = 65536, c = -65536 and a = d = 0 gives 1. Mirrored, skewed or
// other angles give 0.
int KemMatrixTurn(const LONG* movie, const LONG* track)
{
    // The 2 x 2 parts multiplied: (x, y) -> (a x + c y, b x + d y).
    double a = ((double)track[0] * movie[0] + (double)track[1] * movie[3]) / 65536.0;
    double b = ((double)track[0] * movie[1] + (double)track[1] * movie[4]) / 65536.0;
    double c = ((double)track[3] * movie[0] + (double)track[4] * movie[3]) / 65536.0;
    double d = ((double)track[3] * movie[1] + (double)track[4] * movie[4]) / 65536.0;
    // Entries are 16.16 fixed point, so rounding leftovers below one unit count as zero.
    auto zero = [](double v) { return v > -1 && v < 1; };
    if (zero(a) && zero(d) && b > 0 && c < 0)
        return 1;
    if (zero(b) && zero(c) && a < 0 && d < 0)
        return 2;
    if (zero(a) && zero(d) && b < 0 && c > 0)
        return 3;
    return 0;
}

void KemTurnPicture(KemPicture* pic, int quarters)
{
    // Wraps any count into 0 to 3: 4 becomes 0, -1 becomes 3.
    quarters &= 3;
    if (!quarters || pic->width <= 0 || pic->height <= 0)
        return;
    LONG w = pic->width, h = pic->height;
    // Odd turns swap the sides. In a 3 x 2 picture turned once, pixel (0, 0) lands at (1, 0) of a
    // 2 x 3 one.
    LONG W = quarters == 2 ? w : h, H = quarters == 2 ? h : w;
    std::vector<BYTE> out((size_t)W * H * 4);
    for (LONG y = 0; y < h; ++y)
        for (LONG x = 0; x < w; ++x) {
            LONG X, Y;
            if (quarters == 1) {
                X = h - 1 - y;
                Y = x;
            } else if (quarters == 2) {
                X = w - 1 - x;
                Y = h - 1 - y;
            } else {
                X = y;
                Y = w - 1 - x;
            }
            memcpy(&out[((size_t)Y * W + X) * 4], &pic->bgra[((size_t)y * w + x) * 4], 4);
        }
    pic->bgra.swap(out);
    pic->width = W;
    pic->height = H;
}

// m->width and m->height are kept as before the turn; an odd turn swaps them for display.
LONG KemShownWidth(const KemMovieRec* m)
{
    return m->turn & 1 ? m->height : m->width;
}

LONG KemShownHeight(const KemMovieRec* m)
{
    return m->turn & 1 ? m->width : m->height;
}

KemMovieErr KemReadMovie(KemMovieRec* m)
{
    // Twelve bytes reach the RIFF form type at offset 8. Without them the signature tests are
    // skipped, but the QuickTime and MPEG probes still run.
    const BYTE* h = m->bytes.At(0, 12);
    KemMovieErr err = KEMMOVIE_NOT_A_MOVIE;
    if (h && memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "AVI ", 4) == 0)
        err = KemReadAvi(m);
    else if (h && memcmp(h, "RIFF", 4) == 0 && memcmp(h + 8, "WAVE", 4) == 0)
        err = KemReadWave(m);
    else if (h && memcmp(h, "MThd", 4) == 0)
        err = KemReadMidi(m);
    else if (KemLooksLikeQuickTime(m->bytes))
        err = KemReadQuickTime(m);
    else if (KemLooksLikeMpegAudio(m->bytes))
        err = KemReadMpegAudio(m);
    if (err == KEMMOVIE_OK)
        KemFinishMovie(m);
    return err;
}

KemMovieErr KemFrameAt(const KemMovieRec* m, KemTimeValue time, KemPicture* out)
{
    const KemTrack* v = KemVideoTrack(m);
    if (!v)
        return KEMMOVIE_NO_PICTURE;
    if (time < 0)
        time = 0;
    // Movie time becomes the track's media time: 300 at scale 600 is 15000 at scale 30000.
    KemTimeValue mt = KemScaleTime(time, v->timeScale, m->timeScale);
    KemMovieErr err = KemDecodeFrame(m, *v, KemSampleAt(*v, mt), out);
    if (err == KEMMOVIE_OK)
        KemTurnPicture(out, m->turn);
    return err;
}

// ---------------------------------------------------------------------------
// Where the bytes of samples are.

KemSource::~KemSource()
{
    // The view is unmapped before its mapping is closed. An absent mapping is null, whereas an
    // absent file is INVALID_HANDLE_VALUE, hence the different tests.
    if (mapping) {
        if (bytes.data)
            UnmapViewOfFile(bytes.data);
        CloseHandle(mapping);
    }
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    if (out != INVALID_HANDLE_VALUE)
        CloseHandle(out);
}

namespace {

// n bytes of a file at offset, read into scratch; null when they cannot be.
const BYTE* ReadAt(HANDLE file, ULONGLONG offset, DWORD n, std::vector<BYTE>* scratch)
{
    // At least one byte, so that data() is not null and an empty read can still succeed.
    scratch->resize(n ? n : 1);
    // The offset travels with the read itself, so no separate seek is needed.
    OVERLAPPED o{};
    o.Offset = (DWORD)offset;
    o.OffsetHigh = (DWORD)(offset >> 32);
    DWORD got = 0;
    // A short read counts as failure, so callers never get a partly filled buffer.
    if (!ReadFile(file, scratch->data(), n, &got, &o) || got != n)
        return nullptr;
    return scratch->data();
}

// Samples of a file are read from the file rather than through its mapped
// view: the view's pages would stay in the process's memory, all of them
// once a long movie has been read through. The view serves when the file
// cannot be read.
const BYTE* SampleAt(HANDLE file, const KemBytes& bytes, ULONGLONG offset, DWORD n, std::vector<BYTE>* scratch)
{
    const BYTE* p = nullptr;
    if (file != INVALID_HANDLE_VALUE && scratch && bytes.Has(offset, n))
        p = ReadAt(file, offset, n, scratch);
    return p ? p : bytes.At(offset, n);
}

} // namespace

// Picks where the bytes are: the memory copy while growing, then the out file, then the source
// file or its view. The result may point into scratch, so reusing scratch invalidates it.
const BYTE* KemSource::Read(ULONGLONG offset, DWORD n, std::vector<BYTE>* scratch) const
{
    // Subtracting after the first test avoids the wrap that offset + n could have: with 100 bytes
    // held, offset 90 and n 20, 20 > 10 gives null.
    if (growing)
        return offset <= copy.size() && n <= copy.size() - offset ? copy.data() + offset : nullptr;
    if (out != INVALID_HANDLE_VALUE)
        return offset <= outSize && n <= outSize - offset ? ReadAt(out, offset, n, scratch) : nullptr;
    return SampleAt(file, bytes, offset, n, scratch);
}

// A sample with its own source is read from there; the others use the movie's file, with offsets
// counted from its start.
const BYTE* KemSampleBytes(const KemMovieRec* m, const KemSample& s, std::vector<BYTE>* scratch)
{
    return s.src ? s.src->Read(s.offset, s.size, scratch) : SampleAt(m->file, m->bytes, s.offset, s.size, scratch);
}
