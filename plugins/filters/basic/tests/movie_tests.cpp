// The movie filters and the movie operations they use, on Motion-JPEG
// fixtures made by ffmpeg. What they write is read back by ffprobe in the
// test ifpbasic_movies (check_movies.py).
#include <gtest/gtest.h>
#include <kemmovie.h>
#include "basic.h"
#include "pictures.h"

namespace {

std::string OutPath(const std::string& name)
{
    std::string p = FixturePath(name);
    return p.replace(p.find("fixtures\\"), 9, "out\\");
}

double Seconds(void* movie)
{
    KemMovieInfo info = {};
    if (!movie || KemGetMovieInfo((KemMovie)movie, &info) != KEMMOVIE_OK || !info.timeScale)
        return -1;
    return (double)info.duration / info.timeScale;
}

bool Exists(const std::string& path)
{
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The files of the output folder whose names start with a prefix.
int CountFiles(const std::string& prefix)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((OutPath("") + prefix + "*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int n = 0;
    do
        ++n;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}

class Movies : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        KemMovieInitialize();
        CreateDirectoryA(OutPath("").c_str(), nullptr);
    }
    static void TearDownTestSuite() { KemMovieTerminate(); }
    void SetUp() override { ASSERT_TRUE(m_module.Init(nullptr)); }
    void TearDown() override { m_module.Exit(); }

    CIFPMBasic m_module{nullptr};
    CQTEffects m_fx;
};

TEST_F(Movies, CutKeepsOrDropsThePartBetweenTheMarks)
{
    void* movie = m_fx.OpenMovie(FixturePath("ten.mov").c_str());
    ASSERT_NE(nullptr, movie);
    EXPECT_NEAR(10.0, Seconds(movie), 0.01);
    void* inner = m_fx.CutMovie(movie, 2000, 5000, FALSE);
    void* outer = m_fx.CutMovie(movie, 2000, 5000, TRUE);
    EXPECT_NEAR(3.0, Seconds(inner), 0.01);
    EXPECT_NEAR(7.0, Seconds(outer), 0.01);
    m_fx.DisposeMovie(inner);
    m_fx.DisposeMovie(outer);
    SetLastError(0);
    EXPECT_EQ(nullptr, m_fx.CutMovie(movie, 5000, 5000, FALSE));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    m_fx.DisposeMovie(movie);
}

// At a time scale of 90000 a minute's positions pass 2^31 units: the cut
// is computed in 64 bits.
TEST_F(Movies, CutAtAFineTimeScaleComputesIn64Bits)
{
    void* movie = m_fx.OpenMovie(FixturePath("minute.mov").c_str());
    ASSERT_NE(nullptr, movie);
    void* fine = m_fx.CopyMovie(movie);
    ASSERT_NE(nullptr, fine);
    ASSERT_EQ(KEMMOVIE_OK, KemSetMovieTimeScale((KemMovie)fine, 90000));
    void* part = m_fx.CutMovie(fine, 30000, 40000, FALSE);
    EXPECT_NEAR(10.0, Seconds(part), 0.01);
    m_fx.DisposeMovie(part);
    m_fx.DisposeMovie(fine);
    m_fx.DisposeMovie(movie);
}

TEST_F(Movies, RotateWritesTheTurnWithTheCreationTime)
{
    CIFPRotate* rotate = dynamic_cast<CIFPRotate*>(FindFilter(m_module, PLGFLT_KIND_ROTATE));
    ASSERT_NE(nullptr, rotate);
    void* movie = m_fx.OpenMovie(FixturePath("two.mov").c_str());
    ASSERT_NE(nullptr, movie);
    _tagFltRotateParam p = {0, 90};
    RECT before = {}, after = {};
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieDisplayBounds((KemMovie)movie, &before));
    // A write that fails leaves the editor's movie unturned, and so does
    // one that succeeds: the turn is in the file.
    const std::string nowhere = OutPath("no folder\\rotate90.mov");
    EXPECT_EQ(nullptr, rotate->ApplyMovieFilter(movie, nowhere.c_str(), &p, nullptr, 0));
    EXPECT_NE(0u, GetLastError());
    const std::string out = OutPath("rotate90.mov");
    DeleteFileA(out.c_str());
    EXPECT_EQ(movie, rotate->ApplyMovieFilter(movie, out.c_str(), &p, nullptr, 0));
    EXPECT_TRUE(Exists(out));
    ASSERT_EQ(KEMMOVIE_OK, KemGetMovieDisplayBounds((KemMovie)movie, &after));
    EXPECT_TRUE(EqualRect(&before, &after));
    // Without a path the turned movie comes back unwritten; the pending
    // angle stays.
    _tagFltRotateParam pending = {0, 180};
    rotate->SetFilterParams(&pending);
    EXPECT_NE(nullptr, rotate->ApplyMovieFilter(movie, nullptr, nullptr, nullptr, 0));
    EXPECT_EQ(180, rotate->GetPendingAngle());
    m_fx.DisposeMovie(movie);
}

// Monochrome and sepia write the movie again with the tone baked into its
// frames (check_movies.py reads them). The intermediate movie goes under a
// name of its own beside the output and is gone afterwards; a user's
// "<output>_" is never touched.
TEST_F(Movies, ToneFiltersWriteTheirMovieAndNoFileOfTheirOwn)
{
    void* movie = m_fx.OpenMovie(FixturePath("two.mov").c_str());
    ASSERT_NE(nullptr, movie);
    const struct {
        DWORD kind;
        const char* name;
    } tones[] = {{PLGFLT_KIND_MONOCHROME, "mono.mov"}, {PLGFLT_KIND_SEPIA, "sepia.mov"}};
    for (const auto& t : tones) {
        CPFltBase* f = FindFilter(m_module, t.kind);
        ASSERT_NE(nullptr, f);
        const std::string out = OutPath(t.name);
        const std::string users = out + "_";
        DeleteFileA(out.c_str());
        HANDLE h = CreateFileA(users.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written;
        WriteFile(h, "mine", 4, &written, nullptr);
        CloseHandle(h);
        SetLastError(0);
        EXPECT_EQ(nullptr, f->ApplyMovieFilter(movie, nullptr, nullptr, nullptr, 0));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        EXPECT_EQ(movie, f->ApplyMovieFilter(movie, out.c_str(), nullptr, nullptr, 0)) << GetLastError();
        EXPECT_TRUE(Exists(out));
        EXPECT_EQ(0, CountFiles(std::string(t.name) + ".~kx"));
        h = CreateFileA(users.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        char text[8] = "";
        ReadFile(h, text, sizeof text, &written, nullptr);
        CloseHandle(h);
        EXPECT_EQ(std::string("mine"), std::string(text, written));
        DeleteFileA(users.c_str());
    }
    // The input movie is left as it was: one video track, its length.
    KemMovieInfo info = {};
    KemGetMovieInfo((KemMovie)movie, &info);
    EXPECT_EQ(1, info.trackCount);
    EXPECT_NEAR(2.0, Seconds(movie), 0.01);
    m_fx.DisposeMovie(movie);
}

// Cut writes the kept part (3 s of 10 with "Outside", 7 s with "Inside")
// and, at a time scale of 90000, seconds 60-90 of two minutes; ffprobe
// reads the files back (check_movies.py). Without a path the new movie
// comes back to the caller.
TEST_F(Movies, CutWritesWhatIsKept)
{
    CPFltBase* cut = FindFilter(m_module, PLGFLT_KIND_CUT);
    ASSERT_NE(nullptr, cut);
    void* ten = m_fx.OpenMovie(FixturePath("ten.mov").c_str());
    ASSERT_NE(nullptr, ten);
    const struct {
        _tagFltCutParam block;
        const char* name;
    } cuts[] = {{{0, 2000, 5000, 0}, "cut_kept.mov"}, {{0, 2000, 5000, 1}, "cut_removed.mov"}};
    for (const auto& c : cuts) {
        const std::string out = OutPath(c.name);
        DeleteFileA(out.c_str());
        _tagFltCutParam block = c.block;
        EXPECT_EQ(ten, cut->ApplyMovieFilter(ten, out.c_str(), &block, nullptr, 0)) << c.name << GetLastError();
        EXPECT_TRUE(Exists(out)) << c.name;
    }
    _tagFltCutParam kept = {0, 2000, 5000, 0};
    void* part = cut->ApplyMovieFilter(ten, nullptr, &kept, nullptr, 0);
    ASSERT_NE(nullptr, part);
    EXPECT_NE(ten, part);
    EXPECT_NEAR(3.0, Seconds(part), 0.01);
    m_fx.DisposeMovie(part);
    EXPECT_NEAR(10.0, Seconds(ten), 0.01);
    m_fx.DisposeMovie(ten);

    void* two = m_fx.OpenMovie(FixturePath("twominutes.mov").c_str());
    ASSERT_NE(nullptr, two);
    void* fine = m_fx.CopyMovie(two);
    ASSERT_NE(nullptr, fine);
    ASSERT_EQ(KEMMOVIE_OK, KemSetMovieTimeScale((KemMovie)fine, 90000));
    const std::string out = OutPath("cut_90k.mov");
    DeleteFileA(out.c_str());
    _tagFltCutParam half = {0, 60000, 90000, 0};
    EXPECT_EQ(fine, cut->ApplyMovieFilter(fine, out.c_str(), &half, nullptr, 0)) << GetLastError();
    m_fx.DisposeMovie(fine);
    m_fx.DisposeMovie(two);
}

// Camera movies of 150 frames (AVI and QuickTime, 15, 25, 29.97 and 30
// frames a second) cut with and without the part between the marks; the
// marks fall inside frames. The files are read back by ffmpeg
// (check_movies.py: every frame kept, none repeated, first and last the
// source's); here the written movie's length is the kept time.
TEST_F(Movies, CutKeepsEveryFrameOfCameraMovies)
{
    CPFltBase* cut = FindFilter(m_module, PLGFLT_KIND_CUT);
    ASSERT_NE(nullptr, cut);
    const char* sources[] = {"camera_15", "camera_25", "camera_2997", "camera_30"};
    const int marks[][2] = {{2950, 5000}, {1030, 2010}};
    for (const char* name : sources)
        for (const char* kind : {".avi", ".mov"}) {
            const std::string source = std::string(name) + kind;
            void* movie = m_fx.OpenMovie(FixturePath(source).c_str());
            ASSERT_NE(nullptr, movie) << source;
            const double length = Seconds(movie);
            for (const auto& mark : marks)
                for (int inside = 0; inside < 2; ++inside) {
                    char out[96];
                    sprintf(out, "cut_%s_%s_%d_%d_%s.mov", name, kind + 1, mark[0], mark[1], inside ? "in" : "out");
                    DeleteFileA(OutPath(out).c_str());
                    _tagFltCutParam block = {0, mark[0], mark[1], (DWORD)inside};
                    EXPECT_EQ(movie, cut->ApplyMovieFilter(movie, OutPath(out).c_str(), &block, nullptr, 0))
                        << out << " " << GetLastError();
                    void* back = m_fx.OpenMovie(OutPath(out).c_str());
                    const double kept = (std::min(mark[1] / 1000.0, length) - mark[0] / 1000.0);
                    EXPECT_NEAR(inside ? length - kept : kept, Seconds(back), 0.01) << out;
                    m_fx.DisposeMovie(back);
                }
            EXPECT_NEAR(length, Seconds(movie), 0.001) << source;
            m_fx.DisposeMovie(movie);
        }
}

// Reversed, empty, negative and outlying ranges fail with
// ERROR_INVALID_PARAMETER; no file is written and the movie keeps its
// length.
TEST_F(Movies, CutRefusesBadRangesAndWritesNothing)
{
    CPFltBase* cut = FindFilter(m_module, PLGFLT_KIND_CUT);
    ASSERT_NE(nullptr, cut);
    void* ten = m_fx.OpenMovie(FixturePath("ten.mov").c_str());
    ASSERT_NE(nullptr, ten);
    const _tagFltCutParam bad[] = {
        {0, 5000, 2000, 0},  {0, 5000, 2000, 1},  {0, 3000, 3000, 0},  {0, -1000, 2000, 0},
        {0, -5000, -1000, 1}, {0, 10000, 12000, 0}, {0, 2000, 10002, 0}, {0, 12000, 15000, 1},
    };
    const std::string out = OutPath("cut_bad.mov");
    for (const _tagFltCutParam& b : bad) {
        DeleteFileA(out.c_str());
        _tagFltCutParam block = b;
        SetLastError(0);
        EXPECT_EQ(nullptr, cut->ApplyMovieFilter(ten, out.c_str(), &block, nullptr, 0)) << b.nFirst << "-" << b.nLast;
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError()) << b.nFirst << "-" << b.nLast;
        EXPECT_FALSE(Exists(out)) << b.nFirst << "-" << b.nLast;
    }
    // A mark at the very end keeps the rest of the movie.
    _tagFltCutParam tail = {0, 8000, 10000, 0};
    void* rest = cut->ApplyMovieFilter(ten, nullptr, &tail, nullptr, 0);
    EXPECT_NEAR(2.0, Seconds(rest), 0.01);
    m_fx.DisposeMovie(rest);
    EXPECT_NEAR(10.0, Seconds(ten), 0.01);
    m_fx.DisposeMovie(ten);
}

}  // namespace
