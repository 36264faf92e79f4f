// Instant Fix: the correction against the reference computation of
// autofix_reference.py, its progress and cancel, the frame-bits table,
// the filter through its module, and movies corrected for check_movies.py.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include <stdio.h>
#include <string>
#include <vector>
#include "autofix.h"
#include <tests/flttest.h>

namespace {

// Checks the correction functions against stored raw results, then the filter object, its pane and
// its movie path. The raw tests call the functions directly; later ones go through m_filter, on
// DIB sections built from the same fixtures. Record and ApplyAgain are the progress callbacks: the
// first logs calls and may cancel, the second starts a nested run. Fixture paths are relative, so
// the tests need a working directory that holds the fixtures folder, and the movie tests write to
// out beside it.
std::string Fixture(const std::string& name)
{
    return "fixtures\\" + name;
}

// Each fixture has two expected results, one for the picture variant and one for the frame
// variant. The source is read again for each variant because the correction overwrites its pixels.
TEST(AutoFixCorrection, MatchesTheReferenceExactly)
{
    for (const char* name : {"dark", "spots", "bright", "cast", "rows20", "tiny", "one", "line"}) {
        for (bool picture : {true, false}) {
            FltTestRaw src, expected;
            ASSERT_TRUE(FltTestReadRaw(std::string(name) + ".raw", &src)) << name;
            ASSERT_TRUE(FltTestReadRaw(std::string(name) + (picture ? ".picture.raw" : ".frame.raw"), &expected)) << name;
            BITMAP bm = src.Bitmap();
            ASSERT_TRUE(picture ? AutoFixCorrect(&bm, src.pixels.data(), nullptr, 0)
                                : AutoFixCorrectFrame(&bm, src.pixels.data(), nullptr, 0))
                << name;
            // Differing bytes are counted rather than asserted one by one, so a mismatch gives a
            // single failure with its extent instead of one message per byte.
            int differ = 0;
            for (size_t i = 0; i < src.pixels.size(); ++i)
                differ += src.pixels[i] != expected.pixels[i];
            EXPECT_EQ(0, differ) << name << (picture ? " picture" : " frame");
        }
    }
}

TEST(AutoFixCorrection, GainFollowsTheReferencePoint)
{
    // The gain is 255 over the reference value, at most 4. For 63 the quotient would be 4.05, so 4
    // is expected; for red 200 over luma 150 it is 255 / 200 = 1.275; for luma 150 and blue 180 it
    // is 255 / 180, about 1.417.
    struct { int red, blue, luma; double gain; } cases[] = {
        {255, 255, 255, 1.0},       // white already: unchanged
        {63, 63, 63, 4.0},          // very dark: at most 4
        {200, 100, 150, 255.0 / 200},   // luma below red: red
        {100, 180, 150, 255.0 / 180},   // else the larger of luma and blue
        {100, 120, 150, 255.0 / 150},
        {1, 1, 1, 4.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(c.gain, AutoFixGain(c.red, c.blue, c.luma)) << c.red << " " << c.blue << " " << c.luma;
}

// Passed by address as the callback's user value. With cancelAt at -1 no call index matches, so
// the run goes to its end.
struct Progress {
    std::vector<std::pair<int, int>> calls;
    int cancelAt = -1;      // the call (counted from 0) that answers cancel
};

int CALLBACK Record(int done, int total, LONG_PTR user)
{
    Progress* p = (Progress*)user;
    p->calls.push_back({done, total});
    // The call is stored first, so size - 1 is its own index: with cancelAt 0 the first call
    // already answers nonzero, which means cancel.
    return (int)p->calls.size() - 1 == p->cancelAt;
}

// Runs pictures of different heights through both variants, first to the end to learn the number
// of calls, then again with a cancel at chosen calls.
TEST(AutoFixCorrection, ReportsAStepARowUpToTwentyAndStopsOnCancel)
{
    struct { int h; bool picture; int total; } cases[] = {
        {7, true, 34}, {7, false, 27}, {20, true, 99}, {21, true, 99}, {20, false, 79}, {21, false, 80},
        {64, false, 80}, {1, true, 4},
    };
    for (const auto& c : cases) {
        FltTestRaw raw;
        raw.w = 9;
        raw.h = c.h;
        raw.bits = 32;
        // The rows are as long as Stride() says, not simply the width times four, and every byte
        // starts at 90 so that a change can be seen later.
        raw.pixels.assign((size_t)raw.Stride() * raw.h, 90);
        BITMAP bm = raw.Bitmap();
        Progress p;
        ASSERT_TRUE(c.picture ? AutoFixCorrect(&bm, raw.pixels.data(), Record, (LONG_PTR)&p)
                              : AutoFixCorrectFrame(&bm, raw.pixels.data(), Record, (LONG_PTR)&p));
        ASSERT_FALSE(p.calls.empty());
        EXPECT_EQ(std::make_pair(0, c.total), p.calls.front()) << c.h;
        const int stages = c.picture ? 5 : 4;
        // One opening call comes before the work, then one per step. A picture of 7 rows gives 1 +
        // 5 * 7 = 36 calls; a frame of 64 rows is held to 20 steps a stage and gives 1 + 4 * 20 =
        // 81.
        EXPECT_EQ(1 + stages * (c.h < 20 ? c.h : 20), (int)p.calls.size()) << c.h;
        // The done value rises by exactly one from call to call, without gaps or repeats between
        // the stages.
        for (size_t i = 1; i < p.calls.size(); ++i)
            ASSERT_EQ((int)i, p.calls[i].first);

        // A cancel answer ends at once with FALSE, also on the first call.
        for (int at : {0, 3, (int)p.calls.size() - 1}) {
            // The run before this one changed the pixels in place, so they are set back to 90
            // before each cancel is tried.
            raw.pixels.assign(raw.pixels.size(), 90);
            Progress q;
            q.cancelAt = at;
            EXPECT_FALSE(c.picture ? AutoFixCorrect(&bm, raw.pixels.data(), Record, (LONG_PTR)&q)
                                   : AutoFixCorrectFrame(&bm, raw.pixels.data(), Record, (LONG_PTR)&q));
            // Cancelling at index 3 must leave exactly 4 recorded calls: the callback is not asked
            // again after it has answered cancel.
            EXPECT_EQ(at + 1, (int)q.calls.size());
            // The first call comes before any pixel is written, so a cancel there has to leave the
            // whole buffer at 90. Later cancels promise nothing about the pixels.
            if (at == 0) {
                EXPECT_EQ(std::vector<BYTE>(raw.pixels.size(), 90), raw.pixels);
            }
        }
    }
}

TEST(AutoFixCorrection, RefusesPicturesItCannotRead)
{
    // 64 bytes are exactly 4 rows of 4 pixels at 4 bytes. Each case below spoils one property of
    // that valid 4 by 4 picture.
    std::vector<BYTE> px(64, 7);
    BITMAP cases[] = {
        {0, 4, 4, 8, 1, 16, px.data()},     // 16 bits
        {0, 4, 4, 16, 1, 32, nullptr},      // no pixels
        {0, 0, 4, 16, 1, 32, px.data()},    // empty
        {0, 4, -4, 16, 1, 32, px.data()},   // top-down
        {0, 4, 4, 12, 1, 32, px.data()},    // rows shorter than the width
    };
    for (BITMAP& bm : cases) {
        // Cleared for each case, so that the error left by the case before cannot satisfy the
        // check.
        SetLastError(0);
        EXPECT_FALSE(AutoFixCorrect(&bm, (BYTE*)bm.bmBits, nullptr, 0));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        EXPECT_EQ(std::vector<BYTE>(64, 7), px);
    }
}

TEST(AutoFixCorrection, FindsTheFrameBitsAfterTheColourTable)
{
    // The offset is header, masks and colour table added up. 16 bits with BI_BITFIELDS and 2
    // colours gives 40 + 12 + 2 * 4 = 60. A colour count of 0 at 8 bits or fewer means the full
    // table, so 4 bits gives 40 + 16 * 4 = 104. The 12-byte header has 3-byte entries: 12 + 256 *
    // 3 = 780. The cases with -1 are refused.
    struct { DWORD header; WORD bits; DWORD compression; DWORD colours; long offset; } cases[] = {
        {40, 32, BI_RGB, 0, 40},          {40, 32, BI_BITFIELDS, 0, 52}, {40, 16, BI_BITFIELDS, 2, 60},
        {40, 24, BI_RGB, 0, 40},          {40, 24, BI_RGB, 4, 56},       {40, 8, BI_RGB, 0, 40 + 1024},
        {40, 8, BI_RGB, 16, 40 + 64},     {40, 1, BI_RGB, 0, 48},        {40, 4, BI_RGB, 0, 104},
        {12, 8, 0, 0, 12 + 768},          {12, 24, 0, 0, 12},            {40, 8, BI_RGB, 100000, -1},
        {56, 32, BI_RGB, 0, -1},          {40, 7, BI_RGB, 0, -1},
    };
    for (const auto& c : cases) {
        // The largest offset accepted above is 1064, so a block of 4096 bytes holds each valid
        // table and a refusal there does not come from a short block.
        std::vector<BYTE> dib(4096, 0);
        // The 12-byte header is a different structure with 16-bit sizes, so its bit count lies at
        // another place and has to be written through its own type.
        if (c.header == 12) {
            BITMAPCOREHEADER* h = (BITMAPCOREHEADER*)dib.data();
            h->bcSize = 12;
            h->bcBitCount = c.bits;
        } else {
            BITMAPINFOHEADER* h = (BITMAPINFOHEADER*)dib.data();
            h->biSize = c.header;
            h->biBitCount = c.bits;
            h->biCompression = c.compression;
            h->biClrUsed = c.colours;
        }
        EXPECT_EQ(c.offset, AutoFixFrameBits(dib.data(), (DWORD)dib.size())) << c.header << " " << c.bits;
    }
    // A table that reaches past the block.
    std::vector<BYTE> shortDib(100, 0);
    ((BITMAPINFOHEADER*)shortDib.data())->biSize = 40;
    ((BITMAPINFOHEADER*)shortDib.data())->biBitCount = 8;
    // 8 bits with no colour count needs 40 + 1024 = 1064 bytes, but the block has 100.
    EXPECT_EQ(-1, AutoFixFrameBits(shortDib.data(), (DWORD)shortDib.size()));
    EXPECT_EQ(-1, AutoFixFrameBits(nullptr, 0));
}

// ---------------------------------------------------------------------------
// The filter through its module

HBITMAP MakeSection(const FltTestRaw& raw)
{
    // The caller owns the bitmap and must delete it. The pixels are copied as one block, so the
    // raw rows must be laid out as the section's rows are.
    void* bits = nullptr;
    HBITMAP bmp = FltTestSection(raw.w, raw.h, raw.bits, &bits);
    if (bmp)
        memcpy(bits, raw.pixels.data(), raw.pixels.size());
    return bmp;
}

class AutoFixFilter : public FltOneFilterTest<CIFPMAutoFix, CIFPAutoFix> {};

TEST_F(AutoFixFilter, DescribesItselfAndCorrectsAPictureInPlace)
{
    PLGFLT_FILTERINFO info = {};
    ASSERT_TRUE(m_filter->GetFilterInfo(&info));
    EXPECT_EQ((DWORD)PLGFLT_KIND_AUTOFIX, info.dwKind);
    EXPECT_EQ(20280u, info.nNameID);
    EXPECT_TRUE(info.dwFlags & PLGFLT_FLAG_MOVIE);
    EXPECT_EQ(0u, m_filter->GetFilterParams(nullptr));

    // Without a pane the picture variant runs on the picture given, with a
    // block the caller's callback is used.
    FltTestRaw src, expected;
    ASSERT_TRUE(FltTestReadRaw("cast.raw", &src));
    ASSERT_TRUE(FltTestReadRaw("cast.picture.raw", &expected));
    HBITMAP bmp = MakeSection(src);
    Progress p;
    // The first DWORD of the block holds its size in bytes, here 16.
    DWORD block[4] = {sizeof block};
    // The same handle coming back means success in place; the pixels are then read from the bitmap
    // that was passed in.
    EXPECT_EQ(bmp, m_filter->ApplyFilter(bmp, block, Record, (LONG_PTR)&p));
    EXPECT_EQ(expected.pixels, FltTestBytes(bmp));
    EXPECT_FALSE(p.calls.empty());
    DeleteObject(bmp);

    // Not a DIB section: NULL, nothing else.
    HBITMAP ddb = CreateBitmap(8, 8, 1, 32, nullptr);
    EXPECT_EQ(nullptr, m_filter->ApplyFilter(ddb, nullptr, nullptr, 0));
    DeleteObject(ddb);
    SetLastError(0);
    EXPECT_EQ(nullptr, m_filter->ApplyMovieFilter((void*)1, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
}

// ---------------------------------------------------------------------------
// The pane as an editor drives it

const UINT WM_TEST_DESTROYPANE = WM_APP + 7;

// A window standing in for the editor. It destroys the pane when the private message arrives, and
// does nothing while paneToDestroy is null.
struct Host {
    HWND hwnd = nullptr;
    CPFltBase* paneToDestroy = nullptr;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // The user data is still 0 for messages that come before the pointer is stored, hence the
        // test of host below.
        Host* host = (Host*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (msg == WM_TEST_DESTROYPANE && host && host->paneToDestroy)
            host->paneToDestroy->DestroyPane();
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    Host() { hwnd = FltTestHostWindow("IfpAutoFixTestHost", Proc, this); }
    ~Host() { DestroyWindow(hwnd); }
};

// Opens panes on a section holding the dark fixture. The host window is a member, so it outlives
// TearDown, where the pane is destroyed first.
class AutoFixPane : public AutoFixFilter {
protected:
    void SetUp() override
    {
        AutoFixFilter::SetUp();
        ASSERT_TRUE(FltTestReadRaw("dark.raw", &m_raw));
        ASSERT_TRUE(FltTestReadRaw("dark.picture.raw", &m_expected));
        m_picture = MakeSection(m_raw);
    }
    void TearDown() override
    {
        // The pane goes before the picture it was opened on is deleted, and the base fixture is
        // torn down last because m_filter is needed until here.
        m_filter->DestroyPane();
        DeleteObject(m_picture);
        AutoFixFilter::TearDown();
    }
    HWND Open() { return FltTestOpenPane(m_filter, m_host.hwnd, m_picture); }
    // Tells the pane which picture is selected. The message is sent, not posted, so the preview
    // has been made or given up by the time this returns.
    void Select(HWND pane)
    {
        _tagFltImageInfo image = {m_picture, nullptr, nullptr};
        SendMessageA(pane, WM_FLT_VIEWSELECTREGION, 0, (LPARAM)&image);
    }

    Host m_host;
    FltTestRaw m_raw, m_expected;
    HBITMAP m_picture = nullptr;
};

TEST_F(AutoFixPane, ThePreviewIsCopiedOnlyIntoAPictureOfItsShape)
{
    HWND pane = Open();
    ASSERT_NE(nullptr, pane);
    Select(pane);
    ASSERT_TRUE(m_filter->IsPreviewDone());
    EXPECT_EQ(nullptr, m_filter->GetProgressDialog());

    // Apply on the editor's picture: the preview's pixels, no new run.
    Progress p;
    EXPECT_EQ(m_picture, m_filter->ApplyFilter(m_picture, nullptr, Record, (LONG_PTR)&p));
    EXPECT_EQ(m_expected.pixels, FltTestBytes(m_picture));

    // Another picture (other size, other depth): corrected anew.
    for (const char* name : {"rows20", "cast"}) {
        // The preview held by the pane comes from the dark fixture, so copying it would give the
        // wrong pixels here; only a fresh correction can match the expected file.
        FltTestRaw other, want;
        ASSERT_TRUE(FltTestReadRaw(std::string(name) + ".raw", &other));
        ASSERT_TRUE(FltTestReadRaw(std::string(name) + ".picture.raw", &want));
        HBITMAP bmp = MakeSection(other);
        EXPECT_EQ(bmp, m_filter->ApplyFilter(bmp, nullptr, nullptr, 0)) << name;
        EXPECT_EQ(want.pixels, FltTestBytes(bmp)) << name;
        DeleteObject(bmp);
    }
}

// State for a nested ApplyFilter. The answer starts as a non-null dummy, so a null afterwards
// proves that the nested call ran and was refused.
struct Reentry {
    CIFPAutoFix* filter;
    HBITMAP other;
    int calls = 0;
    HBITMAP answer = (HBITMAP)1;
    DWORD error = 0;
};

int CALLBACK ApplyAgain(int, int, LONG_PTR user)
{
    Reentry* r = (Reentry*)user;
    // Tested for equality so that the nested call is made once, with the outer correction already
    // under way. The callback then returns 0, which lets the outer run finish.
    if (++r->calls == 3) {
        DWORD block[2] = {8, 0};
        SetLastError(0);
        r->answer = r->filter->ApplyFilter(r->other, block, nullptr, 0);
        r->error = GetLastError();
    }
    return 0;
}

TEST_F(AutoFixPane, ASecondCorrectionDuringOneIsRefused)
{
    FltTestRaw other;
    ASSERT_TRUE(FltTestReadRaw("cast.raw", &other));
    HBITMAP bmp = MakeSection(other);
    const std::vector<BYTE> before = FltTestBytes(bmp);
    Reentry r{m_filter, bmp};
    // With a block the caller's callback is used, and the test needs that to get back into the
    // filter in the middle of the run.
    DWORD block[2] = {8, 0};
    EXPECT_EQ(m_picture, m_filter->ApplyFilter(m_picture, block, ApplyAgain, (LONG_PTR)&r));
    // The refused call must disturb neither side: the outer picture is fully corrected, the other
    // one keeps its bytes, and the busy state is gone afterwards.
    EXPECT_EQ(m_expected.pixels, FltTestBytes(m_picture));
    EXPECT_EQ(nullptr, r.answer);
    EXPECT_EQ((DWORD)ERROR_BUSY, r.error);
    EXPECT_EQ(before, FltTestBytes(bmp));
    EXPECT_FALSE(m_filter->IsCorrecting());
    DeleteObject(bmp);
}

TEST_F(AutoFixPane, APaneDestroyedWhileItsPreviewIsMadeIsLeftAlone)
{
    HWND pane = Open();
    ASSERT_NE(nullptr, pane);
    // The progress dialog pumps this message while the preview is made.
    m_host.paneToDestroy = m_filter;
    // Posted before the selection is sent, so it waits in the queue until the preview's own
    // message pumping takes it out. A sent message would destroy the pane before the preview
    // began.
    PostMessageA(m_host.hwnd, WM_TEST_DESTROYPANE, 0, 0);
    Select(pane);
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_FALSE(m_filter->IsPreviewDone());
    EXPECT_FALSE(m_filter->IsCorrecting());
    EXPECT_EQ(nullptr, m_filter->GetProgressDialog());
    EXPECT_EQ(m_raw.pixels, FltTestBytes(m_picture)) << "the editor's picture untouched";
    // A new pane works as before.
    m_host.paneToDestroy = nullptr;
    pane = Open();
    ASSERT_NE(nullptr, pane);
    Select(pane);
    EXPECT_TRUE(m_filter->IsPreviewDone());
}

// ---------------------------------------------------------------------------
// Movies: the corrected files go to out\ for check_movies.py.

class AutoFixMovies : public AutoFixFilter {
protected:
    // The movie library is started once for the whole suite, before any movie is opened. An out
    // folder left from an earlier run makes CreateDirectoryA fail, which does no harm.
    static void SetUpTestSuite()
    {
        KemMovieInitialize();
        CreateDirectoryA("out", nullptr);
    }
    static void TearDownTestSuite() { KemMovieTerminate(); }
    CQTEffects m_fx;
};

TEST_F(AutoFixMovies, WritesEveryFrameCorrectedAndLeavesNoIntermediate)
{
    for (const char* name : {"scale600", "scale1000"}) {
        void* movie = m_fx.OpenMovie(Fixture(std::string(name) + ".mov").c_str());
        ASSERT_NE(nullptr, movie) << name;
        const std::string out = std::string("out\\") + name + ".mov";
        // A file from an earlier run is removed, so that finding one below proves that this run
        // wrote it.
        DeleteFileA(out.c_str());
        Progress p;
        EXPECT_EQ(movie, m_filter->ApplyMovieFilter(movie, out.c_str(), nullptr, Record, (LONG_PTR)&p))
            << name << " " << GetLastError();
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(out.c_str()));
        ASSERT_FALSE(p.calls.empty());
        // The last call must report done equal to total. AutoFixMovieFrames calls once with 0 and
        // then after each frame, with the track's sample count as total.
        EXPECT_EQ(p.calls.back().second, p.calls.back().first) << "every frame reported";
        m_fx.DisposeMovie(movie);
        WIN32_FIND_DATAA fd;
        // Looks for leftovers named after the output, such as scale600.mov followed by .~kx and
        // anything else.
        HANDLE h = FindFirstFileA((out + ".~kx*").c_str(), &fd);
        EXPECT_EQ(INVALID_HANDLE_VALUE, h) << "intermediate left: " << fd.cFileName;
        if (h != INVALID_HANDLE_VALUE)
            FindClose(h);
    }
}

// Without a video track the function gives up before it adds its own, so track count and duration
// have to stay equal.
TEST_F(AutoFixMovies, AMovieWithoutVideoFailsAndStaysAsItWas)
{
    void* sound = m_fx.OpenMovie(Fixture("sound.wav").c_str());
    ASSERT_NE(nullptr, sound);
    KemMovieInfo before = {};
    KemGetMovieInfo((KemMovie)sound, &before);
    SetLastError(0);
    EXPECT_EQ(nullptr, AutoFixMovieFrames(sound, nullptr, 0));
    EXPECT_EQ((DWORD)ERROR_INVALID_DATA, GetLastError());
    KemMovieInfo after = {};
    KemGetMovieInfo((KemMovie)sound, &after);
    EXPECT_EQ(before.trackCount, after.trackCount);
    EXPECT_EQ(before.duration, after.duration);
    m_fx.DisposeMovie(sound);

    // An empty movie of no tracks at all.
    KemMovie empty = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewMovie(600, &empty));
    EXPECT_EQ(nullptr, AutoFixMovieFrames(empty, nullptr, 0));
    KemDisposeMovie(empty);

    // A cancel during the frames leaves the movie's own tracks.
    void* movie = m_fx.OpenMovie(Fixture("scale600.mov").c_str());
    ASSERT_NE(nullptr, movie);
    KemGetMovieInfo((KemMovie)movie, &before);
    Progress p;
    // Call 0 comes before the first frame and calls 1 and 2 after a finished frame, so this cancel
    // arrives when a new track with two samples already exists. It has to be removed again for the
    // track counts to match.
    p.cancelAt = 2;
    EXPECT_EQ(nullptr, AutoFixMovieFrames(movie, Record, (LONG_PTR)&p));
    EXPECT_EQ((DWORD)ERROR_CANCELLED, GetLastError());
    KemGetMovieInfo((KemMovie)movie, &after);
    EXPECT_EQ(before.trackCount, after.trackCount);
    m_fx.DisposeMovie(movie);
}

}  // namespace
