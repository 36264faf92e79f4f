// CMovieFrameWriter: a movie made of pictures, one JPEG video track at the
// time scale 600. Each frame is compressed as it is added and its sample
// written to a movie file at once, so memory and handles do not grow with
// the number of frames.
#pragma once

#include <windows.h>
#include <kemmovie.h>
#include <vector>

class CMovieFrameWriter {
public:
    CMovieFrameWriter();
    ~CMovieFrameWriter();

    // Before the first frame; 360 x 240 and 1/3 frame a second until set.
    void SetFrameSize(int width, int height);
    // Frame k starts at k x 600000 / (frames a second x 1000) of 1/600 s, so
    // 15 frames a second give 40 each and 29.97 keep the source's length.
    void SetFrameRate(double framesPerSecond);
    // Takes the picture: it is drawn at the frame size, compressed and
    // deleted (a frame that gets no time at this rate, above 600 frames a
    // second, is left out). FALSE when the frame could not be written (the writer then
    // writes nothing).
    BOOL AddFrame(HBITMAP picture);
    // Writes the movie to path (beside it first, renamed when complete;
    // an existing file there stays when writing fails). FALSE without
    // frames or after a failure.
    BOOL Write(const char* path);

    int GetFrameCount() const { return m_nFrames; }
    // The start of frame k in 1/600 s, and in milliseconds.
    KemTimeValue FrameStart(LONGLONG k) const;
    static LONGLONG FrameTimeMs(LONGLONG k, LONGLONG rateX1000);

private:
    BOOL Begin();

    int m_nWidth = 360;
    int m_nHeight = 240;
    LONGLONG m_nRateX1000 = 333;
    int m_nFrames = 0;
    BOOL m_bFailed = FALSE;
    KemMovie m_movie = nullptr;
    LONG m_track = 0;
    KemGWorld m_world = nullptr;
    std::vector<BYTE> m_buffer;
};
