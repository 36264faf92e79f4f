// MIP_Standard through the import manager: recognition, information,
// thumbnails, and playing in a child window.
#include "msip_test.h"
#include <string.h>

namespace {

// Each test opens fixture movies through the import manager and checks what comes back:
// recognition, records, thumbnails, and playback inside a parent window. Open collects the handles
// and Parent makes its window on first use, so a test that stops at a failed assertion still
// leaves both to TearDown. TearDown closes the movies before it destroys the parent, because
// Windows destroys child windows together with their parent, and only then lets the base fixture
// finish, since closing needs the manager.
class MoviePlugin : public MediaPlugins {
protected:
    void TearDown() override
    {
        for (void* h : m_open)
            m_mgr->CloseMovie(h);
        if (m_parent)
            DestroyWindow(m_parent);
        MediaPlugins::TearDown();
    }
    // A null handle goes back to the caller without being stored, so each test asserts on it and
    // TearDown closes only movies that opened.
    void* Open(const std::string& name)
    {
        void* h = m_mgr->OpenMovie(Media(name).c_str(), nullptr, 0);
        if (h)
            m_open.push_back(h);
        return h;
    }
    HWND Parent()
    {
        if (!m_parent)
            m_parent = CreateWindowExA(0, "STATIC", "movie", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 360, 300,
                                       nullptr, nullptr, nullptr, nullptr);
        return m_parent;
    }
    std::vector<void*> m_open;
    HWND m_parent = nullptr;
};

TEST_F(MoviePlugin, RecognisesQuickTimeAndAviOnly)
{
    struct {
        const char* name;
        DWORD kind;
    } cases[] = {
        {"mjpeg_pcm.mov", PLGMEDIA_MOVIE}, {"wide_mdat.mov", PLGMEDIA_MOVIE}, {"nohuff.avi", PLGMEDIA_MOVIE},
        {"system.mpg", 0},                 {"pcm16.wav", 0},               {"tempo.mid", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.kind, m_mgr->IsSupported(PLGMEDIA_MOVIE, Media(c.name).c_str(), nullptr, 0)) << c.name;
    // A name of 64 characters after the last backslash is refused; 63 is taken.
    std::vector<BYTE> avi = ReadMedia("raw.avi");
    // The extension counts as part of the name: 59 letters plus .avi make 63 characters, 60
    // letters make 64. The leading dot and backslash of the full path are outside that count.
    for (size_t len : {63u, 64u}) {
        std::string path = std::string(len - 4, 'n') + ".avi";
        std::ofstream(path, std::ios::binary).write((const char*)avi.data(), (std::streamsize)avi.size());
        std::string full = ".\\" + path;
        // An EXPECT, not an ASSERT, so the file is deleted even when the check fails.
        EXPECT_EQ(len < 64 ? DWORD(PLGMEDIA_MOVIE) : 0u, m_mgr->IsSupported(PLGMEDIA_MOVIE, full.c_str(), nullptr, 0));
        DeleteFileA(path.c_str());
    }
    void* h = Open("mjpeg_pcm.avi");
    ASSERT_NE(nullptr, h);
    PLGMIP_FORMATINFO f = {};
    ASSERT_TRUE(m_mgr->GetMovieFormatInfo(h, &f));
    EXPECT_STREQ("AVI", f.lpszTypeName);
    EXPECT_EQ(sizeof(PLGMIP_FORMATINFO), f.dwSize);
    EXPECT_EQ(1u, f.dwFlags[0]);
    EXPECT_EQ(1u, f.dwFlags[2]);
}

TEST_F(MoviePlugin, Information)
{
    // Format 0 is QuickTime and 1 is AVI, the positions of the two records in the manager's format
    // list. An AVI file is expected to give the all-zero date text, not a null pointer.
    struct {
        const char* name;
        DWORD format, length, rate, bits, tracks;
        const char* date;
    } cases[] = {
        {"mjpeg_pcm.mov", 0, 2000, 10000, 24, PLGMIP_TRACK_VIDEO | PLGMIP_TRACK_SOUND, "2021:06:15 08:30:45"},
        {"raw_96k.mov", 0, 2000, 10000, 24, PLGMIP_TRACK_VIDEO | PLGMIP_TRACK_SOUND, "2021:06:15 08:30:45"},
        {"mjpeg_ulaw.avi", 1, 2000, 10000, 24, PLGMIP_TRACK_VIDEO | PLGMIP_TRACK_SOUND, "0000:00:00 00:00:00"},
        {"raw.avi", 1, 2000, 10000, 24, PLGMIP_TRACK_VIDEO, "0000:00:00 00:00:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        void* h = Open(c.name);
        ASSERT_NE(nullptr, h);
        PLGMIP_MOVIEINFO mi = {};
        ASSERT_TRUE(m_mgr->GetMovieInfo(h, &mi));
        EXPECT_EQ(c.format, mi.dwFormatID);
        EXPECT_EQ(c.length, mi.dwLength);
        EXPECT_EQ(c.rate, mi.dwFrameRate);
        EXPECT_EQ(160u, mi.dwWidth);
        EXPECT_EQ(120u, mi.dwHeight);
        EXPECT_EQ(c.bits, mi.dwBitCount);
        EXPECT_EQ(c.tracks, mi.dwTracks);
        ASSERT_NE(nullptr, mi.lpszCreationDate);
        EXPECT_STREQ(c.date, mi.lpszCreationDate);
    }
}

TEST_F(MoviePlugin, ThumbnailsKeepTheirFirstSizeAndDescribeTheirDepth)
{
    void* h = Open("mjpeg_ima.mov");
    ASSERT_NE(nullptr, h);
    BITMAPINFO bi[2] = {};
    void* bits = nullptr;
    // The 80 by 80 request acts as a box to fit into: the picture comes out 80 by 60, so at four
    // bytes a pixel the image takes 19200 bytes.
    ASSERT_TRUE(m_mgr->GetThumbnail(h, 80, 80, bi, &bits));
    EXPECT_EQ(80, bi[0].bmiHeader.biWidth);
    EXPECT_EQ(60, bi[0].bmiHeader.biHeight);
    EXPECT_EQ(32, bi[0].bmiHeader.biBitCount);
    EXPECT_EQ(80u * 60 * 4, bi[0].bmiHeader.biSizeImage);   // from the real depth, not three bytes a pixel
    ASSERT_NE(nullptr, bits);
    BITMAPINFO again[2] = {};
    void* bits2 = nullptr;
    ASSERT_TRUE(m_mgr->GetThumbnail(h, 40, 40, again, &bits2));
    // The same pointer and the old width of 80 show that the second call handed out the kept
    // picture and ignored the 40 by 40 request.
    EXPECT_EQ(bits, bits2);
    EXPECT_EQ(80, again[0].bmiHeader.biWidth);
    // The fast thumbnail follows the size asked for, 40 by 30 here, and its memory block is the
    // caller's to unlock and free.
    HGLOBAL fast = m_mgr->GetMovieThumbnailFast(h, 40, 40);
    ASSERT_NE(nullptr, fast);
    BITMAPINFOHEADER* fh = (BITMAPINFOHEADER*)GlobalLock(fast);
    EXPECT_EQ(40, fh->biWidth);
    EXPECT_EQ(30, fh->biHeight);
    GlobalUnlock(fast);
    GlobalFree(fast);
}

TEST_F(MoviePlugin, PlaysToTheEndInAChildWindow)
{
    void* h = Open("mjpeg_pcm.avi");
    ASSERT_NE(nullptr, h);
    PlayLog log;
    RECT r = {10, 10, 330, 250};
    HWND wnd = m_mgr->CreateMovieCtrl(h, &r, Parent(), 1, PlayLog::Proc, (LONG_PTR)&log);
    ASSERT_NE(nullptr, wnd);
    EXPECT_EQ(Parent(), GetParent(wnd));
    ASSERT_NE(nullptr, m_mgr->GetMovieObjectHandle(h));
    EXPECT_TRUE(m_mgr->SetMovieViewMode(h, 2));
    EXPECT_FALSE(m_mgr->SetMovieViewMode(h, 3));

    // Going past the end fails and leaves the position; going to 1500 ms works.
    DWORD pos = 0;
    EXPECT_FALSE(m_mgr->SetMoviePlayPosition(h, PLGPOS_TIME, 2100));
    ASSERT_TRUE(m_mgr->GetMoviePlayPosition(h, PLGPOS_TIME, &pos));
    EXPECT_EQ(0u, pos);
    ASSERT_TRUE(m_mgr->SetMoviePlayPosition(h, PLGPOS_TIME, 1500));
    ASSERT_TRUE(m_mgr->GetMoviePlayPosition(h, PLGPOS_FRAME, &pos));
    // 16 fits frames of 100 ms counted from one: 1500 / 100 + 1.
    EXPECT_EQ(16u, pos);
    // A frame snapshot two steps ahead leaves the position where it was.
    BITMAPINFO bi[2] = {};
    void* bits = nullptr;
    ASSERT_TRUE(m_mgr->GetMovieSnapshotImage(h, PLGPOS_FRAME, 2, bi, &bits));
    EXPECT_EQ(160, bi[0].bmiHeader.biWidth);
    ASSERT_TRUE(m_mgr->GetMoviePlayPosition(h, PLGPOS_TIME, &pos));
    EXPECT_EQ(1500u, pos);

    int volume = -1;
    EXPECT_TRUE(m_mgr->SetMovieVolume(h, 50));
    ASSERT_TRUE(m_mgr->GetMovieVolume(h, &volume));
    EXPECT_EQ(49, volume);   // 50 * 255 / 100 = 127, 127 * 100 / 255 = 49

    // Play to the end: the last report has the position equal to the length.
    log.calls.clear();
    ASSERT_TRUE(m_mgr->PlayMovie(h));
    // Playing starts at 1500 ms of 2000, so about half a second is left; the 5000 ms only keep a
    // failed run from hanging.
    ASSERT_TRUE(PumpUntil([&] { return log.Ended(); }, 5000));
    EXPECT_EQ(2000u, log.calls.back().second);
    ASSERT_TRUE(m_mgr->GetMoviePlayPosition(h, PLGPOS_TIME, &pos));
    EXPECT_EQ(2000u, pos);
    EXPECT_GT(log.calls.size(), 5u);   // idle reports while it played

    // Play at the end starts again from the beginning.
    ASSERT_TRUE(m_mgr->PlayMovie(h));
    // The condition never holds, so this pumps messages for 300 ms and its false result is
    // ignored.
    PumpUntil([] { return false; }, 300);
    ASSERT_TRUE(m_mgr->StopMovie(h));
    ASSERT_TRUE(m_mgr->GetMoviePlayPosition(h, PLGPOS_TIME, &pos));
    EXPECT_GT(pos, 100u);
    // A position below 1500 rules out that playing went on from the old end at 2000.
    EXPECT_LT(pos, 1500u);
    // Only the window and its movie object go away here; the handle stays open until TearDown
    // closes it.
    EXPECT_TRUE(m_mgr->DestroyMovieCtrl(h));
    EXPECT_FALSE(IsWindow(wnd));
    EXPECT_EQ(nullptr, m_mgr->GetMovieObjectHandle(h));
}

} // namespace
