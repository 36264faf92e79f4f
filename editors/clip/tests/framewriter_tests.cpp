// The frame writer: frame times follow the rate, pictures are taken and
// freed as they are added. check_frames.py asks ffprobe about the files.
#include <gtest/gtest.h>
#include "moviefilter.h"
#include <string>
#include <vector>

namespace {

const std::string kOut = "fixtures\\clipedit\\";

HBITMAP Picture(int w, int h, int k)
{
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    BYTE* p = (BYTE*)bits;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 4) {
            p[0] = (BYTE)(x * 255 / w);
            p[1] = (BYTE)(y * 255 / h);
            p[2] = (BYTE)(k * 8);
        }
    return b;
}

// The frame loop of a filtered movie: a frame at each frame time before
// the movie's length.
int Frames(CMovieFrameWriter& w, double fps, LONGLONG lengthMs)
{
    LONGLONG rate = (LONGLONG)(fps * 1000 + 0.5);
    int k = 0;
    for (; CMovieFrameWriter::FrameTimeMs(k, rate) < lengthMs; ++k) {
        HBITMAP b = Picture(80, 60, k);
        EXPECT_TRUE(w.AddFrame(b));
        BITMAP bm;
        EXPECT_EQ(0, GetObject(b, sizeof bm, &bm));     // taken and freed
    }
    return k;
}

} // namespace

TEST(FrameWriter, FrameTimesFollowTheRate)
{
    CreateDirectoryA("fixtures", nullptr);
    CreateDirectoryA(kOut.c_str(), nullptr);
    struct {
        double fps;
        LONGLONG lengthMs;
        int frames;
        KemTimeValue duration;      // 1/600 s
        const char* name;
    } cases[] = {
        {15, 2000, 30, 1200, "fps15.mov"},
        {29.97, 2002, 60, 1201, "fps2997.mov"},
        {1000, 5, 5, 3, "fps1000.mov"},
    };
    for (const auto& c : cases) {
        CMovieFrameWriter w;
        w.SetFrameSize(80, 60);
        w.SetFrameRate(c.fps);
        EXPECT_EQ(c.frames, Frames(w, c.fps, c.lengthMs)) << c.name;
        EXPECT_EQ(c.duration, w.FrameStart(c.frames)) << c.name;
        ASSERT_TRUE(w.Write((kOut + c.name).c_str())) << c.name;
    }
    // Frame 7 of the 15 fps movie as the toolbox reads it back, for
    // check_frames.py to hold against ffmpeg's decode: width, height (32
    // bits each), then bottom-up BGRA rows.
    KemMovieInitialize();
    KemMovie back = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovieFromFile((kOut + "fps15.mov").c_str(), &back));
    HGLOBAL dib = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieFrame(back, 7 * 40 + 20, 0, 0, &dib));
    const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(dib);
    HANDLE f = CreateFileA((kOut + "fps15.mov.f7.grab").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0, size[2] = {(DWORD)bih->biWidth, (DWORD)bih->biHeight};
    WriteFile(f, size, sizeof size, &n, nullptr);
    WriteFile(f, bih + 1, size[0] * size[1] * 4, &n, nullptr);
    CloseHandle(f);
    GlobalUnlock(dib);
    GlobalFree(dib);
    KemDisposeMovie(back);
    KemMovieTerminate();
    // 15 frames a second: every frame lasts 40.
    CMovieFrameWriter w;
    w.SetFrameRate(15);
    for (int k = 0; k < 30; ++k)
        EXPECT_EQ(40, w.FrameStart(k + 1) - w.FrameStart(k));
}

TEST(FrameWriter, NothingToWrite)
{
    CMovieFrameWriter empty;
    EXPECT_FALSE(empty.Write((kOut + "empty.mov").c_str()));
    CMovieFrameWriter zero;
    zero.SetFrameRate(0);           // ignored: the default stays
    EXPECT_FALSE(zero.AddFrame(nullptr));
    EXPECT_FALSE(zero.Write((kOut + "none.mov").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((kOut + "none.mov").c_str()));
}

namespace {

// A movie of n JPEG frames of duration each at a media time scale.
KemMovie Source(int n, LONG scale, KemTimeValue each)
{
    KemMovie m = nullptr;
    LONG t = 0;
    EXPECT_EQ(KEMMOVIE_OK, KemNewMovie(scale, &m));
    EXPECT_EQ(KEMMOVIE_OK, KemNewMovieTrack(m, 32, 24, 0, &t));
    EXPECT_EQ(KEMMOVIE_OK, KemNewTrackMedia(m, t, KEM_MEDIA_VIDEO, scale));
    RECT r = {0, 0, 32, 24};
    KemGWorld gw = nullptr;
    EXPECT_EQ(KEMMOVIE_OK, KemNewGWorld(&gw, &r));
    std::vector<BYTE> buf(65536);
    DWORD len = 0;
    KemSampleDescription d;
    EXPECT_EQ(KEMMOVIE_OK, KemCompressImage(gw, KEM_CODEC_JPEG, 512, buf.data(), (DWORD)buf.size(), &len, &d));
    KemDisposeGWorld(gw);
    for (int k = 0; k < n; ++k)
        EXPECT_EQ(KEMMOVIE_OK, KemAddMediaSample(m, t, buf.data(), len, each, 1, &d, nullptr, 0, nullptr));
    EXPECT_EQ(KEMMOVIE_OK, KemInsertMediaIntoTrack(m, t, 0, 0, each * n, KEM_FIXED_ONE));
    return m;
}

HBITMAP Counting(HBITMAP picture, void* ref)
{
    ++*(int*)ref;
    return picture;
}

HBITMAP Refusing(HBITMAP, void*)
{
    return nullptr;
}

} // namespace

TEST(FrameWriter, MovieFilteredFrameByFrame)
{
    KemMovieInitialize();
    struct {
        int n;
        LONG scale;
        KemTimeValue each;
        int frames;
        KemTimeValue duration;
    } cases[] = {
        {30, 600, 40, 30, 1200},            // 15 fps x 2 s
        {60, 30000, 1001, 60, 1201},        // 29.97 fps keeps 2.002 s (to 1/600 s)
    };
    for (const auto& c : cases) {
        KemMovie m = Source(c.n, c.scale, c.each);
        CMovieFrameWriter w;
        int calls = 0;
        EXPECT_TRUE(FilterMovieFrames(m, Counting, &calls, &w));
        EXPECT_EQ(c.frames, calls);
        EXPECT_EQ(c.frames, w.GetFrameCount());
        EXPECT_EQ(c.duration, w.FrameStart(w.GetFrameCount()));
        CMovieFrameWriter refused;
        EXPECT_FALSE(FilterMovieFrames(m, Refusing, nullptr, &refused));
        KemDisposeMovie(m);
    }
    KemMovie empty = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &empty));
    CMovieFrameWriter w;
    int calls = 0;
    EXPECT_FALSE(FilterMovieFrames(empty, Counting, &calls, &w));
    KemDisposeMovie(empty);
    KemMovieTerminate();
}
