// Instant Fix of a movie: every frame corrected into a new JPEG track.
#include "autofix.h"
#include <kemmovie.h>
#include <vector>

namespace {

const LONG kMediaScale = 600;

// a * b / c rounded to the nearest, without overflow for movie times.
KemTimeValue Rescale(KemTimeValue a, LONG b, LONG c)
{
    const double v = (double)a * b / c;
    return (KemTimeValue)(v + 0.5);
}

// One frame of the movie at time t, corrected, compressed and added to the
// new media with the given duration.
long AddCorrectedFrame(KemMovie m, LONG track, KemTimeValue t, LONG w, LONG h, KemTimeValue duration)
{
    HGLOBAL block = nullptr;
    long err = KemGetMovieFrame(m, t, w, h, &block);
    if (err != KEMMOVIE_OK)
        return err;
    const DWORD size = (DWORD)GlobalSize(block);
    BYTE* dib = (BYTE*)GlobalLock(block);
    err = KEMMOVIE_BAD_DATA;
    KemGWorld world = nullptr;
    std::vector<BYTE> jpeg;
    const long offset = dib ? AutoFixFrameBits(dib, size) : -1;
    const BITMAPINFOHEADER* bi = (const BITMAPINFOHEADER*)dib;
    if (offset > 0 && bi->biBitCount == 32 && bi->biWidth == w && (bi->biHeight == h || bi->biHeight == -h) &&
        (ULONGLONG)offset + (ULONGLONG)w * 4 * h <= size) {
        BYTE* bits = dib + offset;
        BITMAP bm = {0, w, h, w * 4, 1, 32, bits};
        AutoFixCorrectFrame(&bm, bits, nullptr, 0);
        RECT box = {0, 0, w, h};
        err = KemNewGWorld(&world, &box);
        LONG rowBytes = 0;
        BYTE* dst = err == KEMMOVIE_OK ? KemGetGWorldPixels(world, &rowBytes) : nullptr;
        if (dst) {
            // The world is top-down; a frame with a positive height is
            // stored bottom-up.
            for (LONG y = 0; y < h; ++y) {
                const LONG from = bi->biHeight > 0 ? h - 1 - y : y;
                memcpy(dst + (size_t)y * rowBytes, bits + (size_t)from * w * 4, (size_t)w * 4);
            }
            DWORD max = 0;
            err = KemGetMaxCompressionSize(world, KEM_CODEC_JPEG, 512, &max);
            if (err == KEMMOVIE_OK) {
                jpeg.resize(max ? max : 1);
                DWORD length = 0;
                KemSampleDescription desc = {};
                err = KemCompressImage(world, KEM_CODEC_JPEG, 512, jpeg.data(), max, &length, &desc);
                if (err == KEMMOVIE_OK)
                    err = KemAddMediaSample(m, track, jpeg.data(), length, duration, 1, &desc, nullptr, 0, nullptr);
            }
        } else if (err == KEMMOVIE_OK) {
            err = KEMMOVIE_BAD_DATA;
        }
    }
    KemDisposeGWorld(world);
    if (dib)
        GlobalUnlock(block);
    GlobalFree(block);
    return err;
}

}  // namespace

void* AutoFixMovieFrames(void* movie, PLGPROGRESSPROC progress, LONG_PTR user)
{
    KemMovie m = (KemMovie)movie;
    KemMovieInfo info = {};
    if (!m || KemGetMovieInfo(m, &info) != KEMMOVIE_OK) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const LONG firstVideo = KemGetMovieIndTrackType(m, 1, KEM_MEDIA_VIDEO);
    LONG videoTracks = 0;
    while (KemGetMovieIndTrackType(m, videoTracks + 1, KEM_MEDIA_VIDEO) != 0)
        ++videoTracks;
    KemTrackInfo track = {};
    if (!firstVideo || KemGetTrackInfo(m, firstVideo, &track) != KEMMOVIE_OK || track.sampleCount <= 0 ||
        info.timeScale <= 0 || info.duration <= 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    const KemTimeValue d = info.duration;
    const LONG frames = track.sampleCount;
    const KemTimeValue f = (d + frames - 1) / frames;
    if (progress && progress(0, frames, user)) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    const LONG w = info.naturalBounds.right - info.naturalBounds.left;
    const LONG h = info.naturalBounds.bottom - info.naturalBounds.top;
    if (w <= 0 || h <= 0) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    LONG added = 0;
    long err = KemNewMovieTrack(m, w, h, 0, &added);
    if (err == KEMMOVIE_OK)
        err = KemNewTrackMedia(m, added, KEM_MEDIA_VIDEO, kMediaScale);
    // Frame times are the movie's; the new media counts 600 a second, so
    // each sample lasts from its start to the next one's as converted,
    // which keeps the whole duration.
    KemTimeValue mediaEnd = 0;
    int number = 1;
    for (KemTimeValue t = 0; err == KEMMOVIE_OK && t < d; t += f, ++number) {
        const KemTimeValue next = t + f < d ? t + f : d;
        KemTimeValue end = Rescale(next, kMediaScale, info.timeScale);
        if (end <= mediaEnd)
            end = mediaEnd + 1;
        err = AddCorrectedFrame(m, added, t, w, h, end - mediaEnd);
        mediaEnd = end;
        if (err == KEMMOVIE_OK && progress && progress(number, frames, user)) {
            if (added)
                KemDisposeMovieTrack(m, added);
            SetLastError(ERROR_CANCELLED);
            return nullptr;
        }
    }
    if (err == KEMMOVIE_OK)
        err = KemInsertMediaIntoTrack(m, added, 0, 0, mediaEnd, KEM_FIXED_ONE);
    if (err != KEMMOVIE_OK) {
        if (added)
            KemDisposeMovieTrack(m, added);
        SetLastError(FltToolboxError(err));
        return nullptr;
    }
    // The new track is the last one: the movie's own video tracks come
    // before it.
    for (LONG i = 0; i < videoTracks; ++i)
        KemDisposeMovieTrack(m, KemGetMovieIndTrackType(m, 1, KEM_MEDIA_VIDEO));
    return movie;
}
