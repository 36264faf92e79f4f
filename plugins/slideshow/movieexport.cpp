// The slide show as a movie: every slide one JPEG frame of a fixed
// duration, fitted on black, and the background sounds repeated under the
// pictures until they end.
#include "slideexport.h"
#include "slideshow.h"
#include <plghub1.h>
#include <tagread2.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <algorithm>

namespace {

// The size query and the compression must use the same codec and quality, or the buffer bound
// would not hold for the compressed frame.
const DWORD kJpeg = KEMMOVIE_FOURCC('j', 'p', 'e', 'g');
const LONG kQuality = 0x300;

} // namespace

// The frame is given as top, left, bottom, right, so this is 320 wide and 240 high. Durations
// count 600 units to the second: 1800 shows each picture for 3 seconds.
CSlideMovieMaker::CSlideMovieMaker()
    : m_frame{0, 0, 240, 320}, m_nSampleDuration(1800), m_nSoundTotal(0), m_nPictureDuration(0), m_nPos(0),
      m_nTotal(0), m_pfnProgress(nullptr), m_lUser(0), m_pImport(SlideImportMgr())
{
}

CSlideMovieMaker::~CSlideMovieMaker() {}

// A size choice that SlideFrameSizeOf does not know gives FALSE and leaves the frame as it was.
BOOL CSlideMovieMaker::SetOptions(const MOVIESETTING& setting)
{
    m_nSampleDuration = SlideSampleDuration(setting.nRateChoice);
    SIZE size;
    if (!SlideFrameSizeOf(setting.nSizeChoice, &size))
        return FALSE;
    m_frame = {0, 0, (short)size.cy, (short)size.cx};
    return TRUE;
}

// Null, empty and overlong paths are refused. The path is copied, so the caller may reuse its
// buffer, and running out of memory becomes FALSE instead of an exception.
BOOL CSlideMovieMaker::AddPicture(const char* path)
{
    if (!path || !*path || strlen(path) > 260)
        return FALSE;
    try {
        m_pictures.push_back(path);
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

// TRUE means the user wants to cancel, not that the step succeeded. The position stops at
// m_nTotal, and without a callback nothing can cancel.
BOOL CSlideMovieMaker::Step()
{
    if (m_nPos < m_nTotal)
        ++m_nPos;
    return m_pfnProgress && m_pfnProgress(m_nPos, m_nTotal, m_lUser) != 0;
}

BOOL CSlideMovieMaker::GetSoundLength(const char* path, DWORD* ms)
{
    return m_pImport && ReadSoundLength(path, ms);
}

// Fills m_sounds with the playable sounds and their lengths in movie units; a sound whose length
// can't be read is passed over. Returns how many were kept.
int CSlideMovieMaker::LoadBackgroundSounds()
{
    m_sounds.clear();
    m_nSoundTotal = 0;
    // Taken by slot, as the player plays them: Sound1 first, whatever
    // order the registry lists the values in.
    CString slots[10];
    if (!ReadBackgroundSoundValues(slots))
        return 0;
    for (const CString& path : slots) {
        DWORD ms = 0;
        if (path.IsEmpty() || !GetSoundLength(path, &ms) || ms == 0)
            continue;
        // Milliseconds become units of 1/600 second: 2500 ms gives 1500. The product is taken in
        // 64 bits because 32 would overflow from about two hours on. Division rounds down, so 1 ms
        // gives 0 and is dropped by the next check.
        LONG duration = (LONG)((ULONGLONG)ms * 600 / 1000);
        if (duration <= 0)
            continue;
        m_sounds.push_back({(const char*)path, duration});
        m_nSoundTotal += duration;
    }
    return (int)m_sounds.size();
}

// The frame size goes along as the wanted size. The caller owns the bitmap and must delete it.
HBITMAP CSlideMovieMaker::DecodePicture(const char* path)
{
    return m_pImport ? DecodeSlidePicture(path, m_frame.right - m_frame.left, m_frame.bottom - m_frame.top) : nullptr;
}

// Writes every pixel of the world on success, bars included, so nothing of the previous picture
// shows through although one world serves them all. FALSE means the picture could not be decoded
// or has an unexpected form.
BOOL CSlideMovieMaker::DrawPicture(const char* path, KemGWorld world)
{
    HBITMAP picture = DecodePicture(path);
    if (!picture)
        return FALSE;
    DIBSECTION dib = {};
    BOOL ok = FALSE;
    int w = m_frame.right - m_frame.left, h = m_frame.bottom - m_frame.top;
    // GetObject fills a whole DIBSECTION only for a DIB section; for another bitmap it returns a
    // smaller size, and there would be no pixel pointer to read from.
    if (::GetObject(picture, sizeof dib, &dib) == sizeof dib && dib.dsBm.bmBits && dib.dsBmih.biBitCount == 24) {
        HGLOBAL fitted = nullptr;
        // Fitted whole into the frame, centred on black. The picture is
        // scaled to its own size and placed here, so that no column or row
        // beside it takes the picture's edge, whatever the scale.
        if (ResizeByNN(&fitted, w, h, 1, 4, dib.dsBm.bmBits, dib.dsBmih.biWidth, abs(dib.dsBmih.biHeight), 3) == 0 &&
            fitted) {
            const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)::GlobalLock(fitted);
            LONG row = 0;
            BYTE* dst = KemGetGWorldPixels(world, &row);
            int fw = bih ? bih->biWidth : 0, fh = bih ? abs(bih->biHeight) : 0;
            // The fitted picture must not exceed the frame, or the offsets below would turn
            // negative and the copy would run past the row. The rows are read as four bytes per
            // pixel, hence the 32-bit test.
            if (bih && dst && fw >= 1 && fw <= w && fh >= 1 && fh <= h && bih->biBitCount == 32) {
                const BYTE* src = (const BYTE*)bih + bih->biSize;
                // A 320 by 213 result in a 320 by 240 frame gives y0 = 13: rows 0 to 12 and 226 to
                // 239 are black. An odd remainder leaves the extra row below, or the extra column
                // at the right.
                int x0 = (w - fw) / 2, y0 = (h - fh) / 2;
                // The world's rows run top-down; a bottom-up source and its
                // result run the other way.
                bool flip = dib.dsBmih.biHeight > 0;
                for (int y = 0; y < h; ++y) {
                    DWORD* d = (DWORD*)(dst + (size_t)y * row);
                    if (y < y0 || y >= y0 + fh) {
                        std::fill(d, d + w, 0xFF000000u);
                        continue;
                    }
                    // With fh = 213 and y0 = 13, a bottom-up source gives row 212 for y = 13 and
                    // row 0 for y = 225.
                    int r = flip ? fh - 1 - (y - y0) : y - y0;
                    const DWORD* s = (const DWORD*)(src + (size_t)r * fw * 4);
                    std::fill(d, d + x0, 0xFF000000u);
                    for (int x = 0; x < fw; ++x)
                        d[x0 + x] = s[x] | 0xFF000000u;
                    std::fill(d + x0 + fw, d + w, 0xFF000000u);
                }
                ok = TRUE;
            }
            if (bih)
                ::GlobalUnlock(fitted);
            ::GlobalFree(fitted);
        }
    }
    ::DeleteObject(picture);
    return ok;
}

// Returns KEMMOVIE_OK, an error of the movie library, or 1 when the user cancelled; MakeMovie
// tells the 1 apart before treating the rest as failure.
long CSlideMovieMaker::AddPictureTrack(KemMovie movie)
{
    int w = m_frame.right - m_frame.left, h = m_frame.bottom - m_frame.top;
    LONG track = 0;
    long err = KemNewMovieTrack(movie, w, h, 0, &track);
    if (err == KEMMOVIE_OK)
        err = KemNewTrackMedia(movie, track, KEM_MEDIA_VIDEO, 600);
    if (err != KEMMOVIE_OK)
        return err;
    RECT bounds = {0, 0, w, h};
    KemGWorld world = nullptr;
    // One world serves all pictures. From here on the loop leaves by break, never by return, so
    // that the world is disposed of below.
    if ((err = KemNewGWorld(&world, &bounds)) != KEMMOVIE_OK)
        return err;
    std::vector<BYTE> buffer;
    long result = KEMMOVIE_OK;
    for (const std::string& path : m_pictures) {
        // One picture that can't be drawn ends the whole export; it is not skipped.
        if (!DrawPicture(path.c_str(), world)) {
            result = KEMMOVIE_BAD_DATA;
            break;
        }
        DWORD max = 0, length = 0;
        KemSampleDescription desc = {};
        if ((result = KemGetMaxCompressionSize(world, kJpeg, kQuality, &max)) != KEMMOVIE_OK)
            break;
        try {
            // `max` is the upper bound for this frame, `length` what the compressor really wrote;
            // only `length` bytes go into the sample. The vector lives outside the loop so its
            // memory can be reused.
            buffer.resize(max);
        } catch (const std::bad_alloc&) {
            result = KEMMOVIE_OUT_OF_MEMORY;
            break;
        }
        if ((result = KemCompressImage(world, kJpeg, kQuality, buffer.data(), max, &length, &desc)) != KEMMOVIE_OK ||
            (result = KemAddMediaSample(movie, track, buffer.data(), length, m_nSampleDuration, 1, &desc, nullptr, 0,
                                        nullptr)) != KEMMOVIE_OK)
            break;
        if (Step()) {
            result = 1;
            break;
        }
    }
    KemDisposeGWorld(world);
    if (result != KEMMOVIE_OK)
        return result;
    // The samples so far lie only in the media; the insert below makes them play. Ten pictures of
    // 1800 units give 18000, or 30 seconds. Later this length is the limit for the sounds.
    m_nPictureDuration = (LONGLONG)m_nSampleDuration * (LONGLONG)m_pictures.size();
    return KemInsertMediaIntoTrack(movie, track, 0, 0, m_nPictureDuration, KEM_FIXED_ONE);
}

// Adds one track for one sound, heard at each time in `starts`. On failure the unfinished track is
// removed, so the movie goes on as if the sound had not been there.
BOOL CSlideMovieMaker::AddSoundTrack(KemMovie movie, const SoundRecord& sound, const std::vector<LONGLONG>& starts)
{
    if (starts.empty())
        return FALSE;
    KemMovie source = nullptr;
    if (KemNewMovieFromFile(sound.path.c_str(), &source) != KEMMOVIE_OK)
        return FALSE;
    KemMovieInfo mi = {};
    LONG from = 0;
    KemTrackInfo ti = {};
    // Tracks count from 1, so 0 means none found. The loop stops at the first sound or music
    // track, which leaves `ti` describing it; its media type and time scale are used for the new
    // track.
    if (KemGetMovieInfo(source, &mi) == KEMMOVIE_OK)
        for (LONG i = 1; i <= mi.trackCount && !from; ++i)
            if (KemGetTrackInfo(source, i, &ti) == KEMMOVIE_OK &&
                (ti.mediaType == KEM_MEDIA_SOUND || ti.mediaType == KEM_MEDIA_MUSIC))
                from = i;
    BOOL ok = FALSE;
    LONG track = 0;
    if (from && mi.duration > 0 && KemNewMovieTrack(movie, 0, 0, 0x100, &track) == KEMMOVIE_OK) {
        KemTimeValue media = 0;
        // The samples are copied once, as stored; every later start shows
        // the same media again.
        ok = KemNewTrackMedia(movie, track, ti.mediaType, ti.timeScale) == KEMMOVIE_OK &&
             KemInsertTrackSegment(source, from, 0, mi.duration, movie, track, starts[0]) == KEMMOVIE_OK &&
             KemGetMediaInfo(movie, track, &media, nullptr) == KEMMOVIE_OK && media > 0;
        // starts[0] was served by the copy above, so the repeats begin at 1. The whole media, from
        // 0 to its length, is placed again at every further start.
        for (size_t k = 1; ok && k < starts.size(); ++k)
            ok = KemInsertMediaIntoTrack(movie, track, starts[k], 0, media, KEM_FIXED_ONE) == KEMMOVIE_OK;
        if (!ok)
            KemDisposeMovieTrack(movie, track);
    }
    KemDisposeMovie(source);
    return ok;
}

// Runs in a fixed order: sounds are measured, the file is created, pictures are added, then
// sounds, which need the picture length. TRUE is also returned when the user cancels; after the
// file is created, the last error tells ERROR_CANCELLED from ERROR_SUCCESS.
BOOL CSlideMovieMaker::MakeMovie(const char* target, BOOL backgroundSounds, SlideProgressProc progress,
                                 LONG_PTR user)
{
    m_pfnProgress = progress;
    m_lUser = user;
    m_nPos = 0;
    m_sounds.clear();
    m_nSoundTotal = 0;
    if (backgroundSounds)
        LoadBackgroundSounds();
    int S = (int)m_sounds.size(), N = (int)m_pictures.size();
    // One step for creating the file, one per picture, one per sound: 10 pictures and 2 sounds
    // give 13.
    m_nTotal = S + N + 1;
    if (progress && progress(0, m_nTotal, user))
        return TRUE;
    if (!target || !*target || N == 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The movie is written beside the target and takes its place only when
    // complete; disposing of it unfinished leaves the target as it was.
    KemMovie movie = nullptr;
    if (KemCreateMovieFile(target, &movie) != KEMMOVIE_OK) {
        ::SetLastError(ERROR_CANNOT_MAKE);
        return FALSE;
    }
    // Every exit after the file is created goes through here. The error is set after the disposal,
    // whose own system calls could otherwise overwrite it.
    auto finish = [&](BOOL result, DWORD error) {
        KemDisposeMovie(movie);
        ::SetLastError(error);
        return result;
    };
    if (Step())
        return finish(TRUE, ERROR_CANCELLED);
    long err = AddPictureTrack(movie);
    if (err == 1)
        return finish(TRUE, ERROR_CANCELLED);
    if (err != KEMMOVIE_OK)
        return finish(FALSE, ERROR_BAD_FORMAT);
    if (S) {
        std::vector<LONG> durations;
        for (const SoundRecord& s : m_sounds)
            durations.push_back(s.duration);
        // The schedule is indexed like m_sounds, so no entry may be removed between here and the
        // loop.
        std::vector<std::vector<LONGLONG>> starts = SlideSoundSchedule(durations, m_nPictureDuration);
        LONGLONG added = 0;
        for (int i = 0; i < S; ++i) {
            // A sound that cannot be copied (no sound track, not editable)
            // is left out without a message.
            AddSoundTrack(movie, m_sounds[i], starts[i]);
            if (Step())
                return finish(TRUE, ERROR_CANCELLED);
            added += m_sounds[i].duration;
            // Once the sounds reach the end of the pictures, later ones would not be heard. With
            // pictures of 18000 units and sounds of 12000, 9000 and 6000, the sum is 21000 after
            // the second; the third is skipped and the progress jumps to its end.
            if (added >= m_nPictureDuration) {
                m_nPos = m_nTotal;
                if (progress && progress(m_nTotal, m_nTotal, user))
                    return finish(TRUE, ERROR_CANCELLED);
                break;
            }
        }
        // No sound outlasts the last picture.
        KemMovieInfo mi = {};
        // The last sound may run on: a movie of 21000 units with 18000 of pictures loses 3000
        // units from 18000 on.
        if (KemGetMovieInfo(movie, &mi) == KEMMOVIE_OK && mi.duration > m_nPictureDuration &&
            KemDeleteMovieSegment(movie, m_nPictureDuration, mi.duration - m_nPictureDuration) != KEMMOVIE_OK)
            return finish(FALSE, ERROR_BAD_FORMAT);
    }
    // Must come before finish disposes of the movie, since a movie disposed of unfinished never
    // replaces the target.
    if (KemAddMovieToFile(movie) != KEMMOVIE_OK)
        return finish(FALSE, ERROR_WRITE_FAULT);
    return finish(TRUE, ERROR_SUCCESS);
}
