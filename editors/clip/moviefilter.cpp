// Filtering a movie frame by frame.
#include "moviefilter.h"
#include <string.h>

namespace {

// The packed bottom-up DIB of a frame as a DIB section.
HBITMAP Section(HGLOBAL dib)
{
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(dib);
    if (!bih)
        return nullptr;
    BITMAPINFO bi = {};
    bi.bmiHeader = *bih;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    // A 32-bit row needs no padding: 160 x 120 copies 76800 bytes. This relies on a positive
    // height and on pixels that follow the header directly.
    if (b)
        memcpy(bits, bih + 1, (size_t)bih->biWidth * bih->biHeight * 4);
    GlobalUnlock(dib);
    return b;
}

} // namespace

BOOL FilterMovieFrames(KemMovie movie, MovieFrameFilterProc filter, void* ref, CMovieFrameWriter* writer)
{
    KemMovieInfo mi;
    if (!movie || !filter || !writer || KemGetMovieInfo(movie, &mi) != KEMMOVIE_OK || mi.timeScale <= 0)
        return FALSE;
    LONG video = KemGetMovieIndTrackType(movie, 1, KEM_MEDIA_VIDEO);
    KemTrackInfo ti;
    if (!video || KemGetTrackInfo(movie, video, &ti) != KEMMOVIE_OK || ti.duration <= 0 || ti.sampleCount <= 0)
        return FALSE;
    // The rate x 1000 from the frames in the track's time.
    double rate = (double)ti.sampleCount * ti.timeScale * 1000.0 / (double)ti.duration;
    // Rounded to the nearest: 20 samples over 1200 units at time scale 600 give 10000, 10 frames a
    // second.
    LONGLONG rateX1000 = (LONGLONG)(rate + 0.5);
    if (rateX1000 <= 0 || rateX1000 > 1000000)
        return FALSE;
    // Whole seconds and the remainder are scaled apart to keep the products small: 1500 units at
    // 600 give 2000 + 500 ms.
    LONGLONG lengthMs = mi.duration / mi.timeScale * 1000 + mi.duration % mi.timeScale * 1000 / mi.timeScale;
    writer->SetFrameSize(mi.naturalBounds.right, mi.naturalBounds.bottom);
    writer->SetFrameRate(rateX1000 / 1000.0);
    for (LONGLONG k = 0;; ++k) {
        LONGLONG t = CMovieFrameWriter::FrameTimeMs(k, rateX1000);
        // At 10 frames a second and 2000 ms, frame 20 would start at 2000, so frames 0 to 19 are
        // taken.
        if (t >= lengthMs)
            break;
        HGLOBAL dib = nullptr;
        KemTimeValue at = t / 1000 * mi.timeScale + t % 1000 * mi.timeScale / 1000;
        if (KemGetMovieFrame(movie, at, 0, 0, &dib) != KEMMOVIE_OK)
            return FALSE;
        HBITMAP picture = Section(dib);
        GlobalFree(dib);
        if (!picture)
            return FALSE;
        GdiFlush();
        HBITMAP result = filter(picture, ref);
        // A NULL result also differs from the picture, so the picture is freed on failure too.
        // AddFrame deletes the result it is given, even when it fails.
        if (result != picture)
            DeleteObject(picture);
        if (!result || !writer->AddFrame(result))
            return FALSE;
    }
    return writer->GetFrameCount() > 0;
}
