// A movie made of pictures, compressed frame by frame into a movie file.
#include "framewriter.h"
#include <math.h>
#include <algorithm>

CMovieFrameWriter::CMovieFrameWriter()
{
    KemMovieInitialize();
}

CMovieFrameWriter::~CMovieFrameWriter()
{
    // A movie file never completed leaves nothing behind.
    KemDisposeMovie(m_movie);
    KemDisposeGWorld(m_world);
    KemMovieTerminate();
}

void CMovieFrameWriter::SetFrameSize(int width, int height)
{
    if (!m_nFrames && width > 0 && height > 0 && width <= 32767 && height <= 32767) {
        m_nWidth = width;
        m_nHeight = height;
    }
}

void CMovieFrameWriter::SetFrameRate(double framesPerSecond)
{
    if (!m_nFrames && framesPerSecond > 0 && framesPerSecond <= 1000)
        m_nRateX1000 = std::max<LONGLONG>(1, llround(framesPerSecond * 1000));
}

KemTimeValue CMovieFrameWriter::FrameStart(LONGLONG k) const
{
    return k * 600000 / m_nRateX1000;
}

LONGLONG CMovieFrameWriter::FrameTimeMs(LONGLONG k, LONGLONG rateX1000)
{
    return rateX1000 > 0 ? k * 1000000 / rateX1000 : 0;
}

BOOL CMovieFrameWriter::Begin()
{
    // The samples go to a movie file in the temporary folder; Write copies
    // them next to the target.
    char folder[MAX_PATH];
    DWORD n = GetTempPathA(MAX_PATH, folder);
    if (!n || n >= MAX_PATH - 16)
        return FALSE;
    lstrcatA(folder, "frames.mov");
    RECT r = {0, 0, m_nWidth, m_nHeight};
    DWORD max = 0;
    if (KemCreateMovieFile(folder, &m_movie) != KEMMOVIE_OK ||
        KemNewMovieTrack(m_movie, m_nWidth, m_nHeight, 0, &m_track) != KEMMOVIE_OK ||
        KemNewTrackMedia(m_movie, m_track, KEM_MEDIA_VIDEO, 600) != KEMMOVIE_OK ||
        KemNewGWorld(&m_world, &r) != KEMMOVIE_OK ||
        KemGetMaxCompressionSize(m_world, KEM_CODEC_JPEG, 512, &max) != KEMMOVIE_OK)
        return FALSE;
    try {
        m_buffer.resize(max);
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL CMovieFrameWriter::AddFrame(HBITMAP picture)
{
    BOOL ok = FALSE;
    if (picture && !m_bFailed && (m_movie || Begin())) {
        BITMAP bm = {};
        HDC dc = CreateCompatibleDC(nullptr);
        if (dc && GetObject(picture, sizeof bm, &bm) && bm.bmWidth > 0 && bm.bmHeight > 0) {
            HGDIOBJ old = SelectObject(dc, picture);
            HDC world = KemGetGWorldDC(m_world);
            SetStretchBltMode(world, HALFTONE);
            SetBrushOrgEx(world, 0, 0, nullptr);
            ok = StretchBlt(world, 0, 0, m_nWidth, m_nHeight, dc, 0, 0, bm.bmWidth, abs(bm.bmHeight), SRCCOPY);
            GdiFlush();
            SelectObject(dc, old);
        }
        if (dc)
            DeleteDC(dc);
        DWORD length = 0;
        KemSampleDescription desc;
        // Above 600 frames a second some frames get no time of their own:
        // they are left out, and the frames after them keep their times.
        KemTimeValue duration = FrameStart(m_nFrames + 1) - FrameStart(m_nFrames);
        ok = ok && (duration == 0 ||
                    (KemCompressImage(m_world, KEM_CODEC_JPEG, 512, m_buffer.data(), (DWORD)m_buffer.size(),
                                      &length, &desc) == KEMMOVIE_OK &&
                     KemAddMediaSample(m_movie, m_track, m_buffer.data(), length, duration, 1, &desc, nullptr, 0,
                                       nullptr) == KEMMOVIE_OK));
    }
    if (picture)
        DeleteObject(picture);
    if (ok)
        ++m_nFrames;
    else
        m_bFailed = TRUE;
    return ok;
}

BOOL CMovieFrameWriter::Write(const char* path)
{
    if (!path || !*path || !m_nFrames || m_bFailed || FrameStart(m_nFrames) <= 0)
        return FALSE;
    KemTimeValue duration = FrameStart(m_nFrames);
    // Inserting again would show the frames twice: the track is made once.
    KemMovieInfo info = {};
    KemGetMovieInfo(m_movie, &info);
    if (info.duration == 0 &&
        KemInsertMediaIntoTrack(m_movie, m_track, 0, 0, duration, KEM_FIXED_ONE) != KEMMOVIE_OK)
        return FALSE;
    return KemFlattenMovie(m_movie, path, KEM_FLATTEN_HEADER_FIRST) == KEMMOVIE_OK;
}
