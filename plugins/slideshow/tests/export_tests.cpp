// The exports: movies written into exports\ (check_exports.py then asks
// ffprobe and reads their atoms), the screen saver's data file and its
// installation.
#include <gtest/gtest.h>
#include "slideshow.h"
#include "sldtest.h"
#include "slideexport.h"
#include <slidedata.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <string>
#include <vector>

namespace {

std::string Export(const std::string& name)
{
    return Here() + "\\fixtures\\export\\" + name;
}

std::string Out(const std::string& name)
{
    std::string folder = Here() + "\\exports";
    ::CreateDirectoryA(folder.c_str(), nullptr);
    return folder + "\\" + name;
}

std::string ReadAll(const std::string& path)
{
    std::string data;
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return data;
    DWORD size = ::GetFileSize(h, nullptr), got = 0;
    data.resize(size);
    if (size)
        ::ReadFile(h, &data[0], size, &got, nullptr);
    ::CloseHandle(h);
    data.resize(got);
    return data;
}

void WriteAll(const std::string& path, const std::string& data)
{
    HANDLE h = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD wrote = 0;
    ::WriteFile(h, data.data(), (DWORD)data.size(), &wrote, nullptr);
    ::CloseHandle(h);
}

// Files of a folder whose names match a pattern.
int CountFiles(const std::string& pattern)
{
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(pattern.c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            n += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
        while (::FindNextFileA(h, &fd));
        ::FindClose(h);
    }
    return n;
}

// The slide show's sound values, set in the order given.
class SoundValues {
public:
    explicit SoundValues(const std::vector<std::pair<std::string, std::string>>& values)
    {
        KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, m_key);
        m_key += "\\SlideShow";
        ::RegDeleteKeyA(HKEY_CURRENT_USER, m_key);
        HKEY h = nullptr;
        ::RegCreateKeyExA(HKEY_CURRENT_USER, m_key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr);
        for (const auto& v : values)
            ::RegSetValueExA(h, v.first.c_str(), 0, REG_SZ, (const BYTE*)v.second.c_str(),
                             (DWORD)v.second.size() + 1);
        ::RegCloseKey(h);
    }
    ~SoundValues() { ::RegDeleteKeyA(HKEY_CURRENT_USER, m_key); }

private:
    CString m_key;
};

struct Progress {
    std::vector<std::pair<int, int>> calls;
    int cancelAt = -1;
    static int Proc(int position, int total, LONG_PTR user)
    {
        Progress* p = (Progress*)user;
        p->calls.push_back({position, total});
        return position == p->cancelAt;
    }
};

BOOL MakeMovie(const std::vector<std::string>& slides, MOVIESETTING setting, const std::string& target,
               BOOL sounds = FALSE, Progress* progress = nullptr)
{
    CSlideMovieMaker maker;
    maker.SetOptions(setting);
    for (const std::string& s : slides)
        if (!maker.AddPicture(s.c_str()))
            return FALSE;
    return maker.MakeMovie(target.c_str(), sounds, progress ? &Progress::Proc : nullptr, (LONG_PTR)progress);
}

std::vector<std::string> Slides(int n)
{
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i)
        v.push_back(Export("s" + std::to_string(i % 10) + ".jpg"));
    return v;
}

// The movies that check_exports.py reads: sizes, rates, a portrait.
TEST(MovieExport, SizesRatesAndThePortrait)
{
    ASSERT_TRUE(SlideImportMgr());
    KemMovieInitialize();
    CSlideMovieMaker maker;
    // A size item never confirmed keeps 320 x 240.
    EXPECT_FALSE(maker.SetOptions({101, 0}));
    EXPECT_EQ(maker.GetFrameSize().cx, 320);
    EXPECT_EQ(maker.GetFrameSize().cy, 240);
    EXPECT_EQ(maker.GetSampleDuration(), 1800);
    EXPECT_FALSE(maker.AddPicture(""));
    EXPECT_FALSE(maker.AddPicture(std::string(261, 'a').c_str()));

    Progress progress;
    ASSERT_TRUE(MakeMovie(Slides(5), {101, 0}, Out("five.mov"), FALSE, &progress));
    std::vector<std::pair<int, int>> want = {{0, 6}, {1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}};
    EXPECT_EQ(progress.calls, want);
    ASSERT_TRUE(MakeMovie(Slides(5), {101, 201}, Out("small.mov")));
    ASSERT_TRUE(MakeMovie(Slides(5), {101, 203}, Out("large.mov")));
    ASSERT_TRUE(MakeMovie(Slides(5), {108, 202}, Out("fast.mov")));
    ASSERT_TRUE(MakeMovie({Export("portrait.jpg")}, {103, 202}, Out("portrait.mov")));
    KemMovieTerminate();
}

// Sounds in slot order whatever order the registry lists them in, each
// repeated under the pictures and cut at their end; sounds that cannot be
// used are left out and the movie is still made.
TEST(MovieExport, BackgroundSounds)
{
    ASSERT_TRUE(SlideImportMgr());
    KemMovieInitialize();
    {
        SoundValues values({{"Sound2", Export("tone6.wav")}, {"sound1", Export("tone4.wav")}});
        ASSERT_TRUE(MakeMovie(Slides(10), {101, 201}, Out("sounds30.mov"), TRUE));
        ASSERT_TRUE(MakeMovie(Slides(9), {101, 201}, Out("sounds27.mov"), TRUE));
        // Without the flag the values are not read.
        ASSERT_TRUE(MakeMovie(Slides(2), {101, 201}, Out("silent.mov"), FALSE));
        CSlideMovieMaker maker;
        ASSERT_EQ(maker.LoadBackgroundSounds(), 2);
        EXPECT_EQ(maker.GetSounds()[0].duration, 2400);
        EXPECT_EQ(maker.GetSounds()[1].duration, 3600);
    }
    {
        // Sounds that are too long for the pictures: the later ones are not
        // added at all.
        SoundValues values({{"Sound1", Export("tone6.wav")}, {"Sound2", Export("tone4.wav")}});
        ASSERT_TRUE(MakeMovie(Slides(2), {103, 201}, Out("short.mov"), TRUE));
    }
    {
        SoundValues values({{"Sound1", Export("empty.wav")},
                            {"Sound2", Export("cut.wav")},
                            {"Sound3", Export("song.mid")},
                            {"Sound4", Export("s1.jpg")},
                            {"Sound5", Here() + "\\gone.wav"},
                            {"Sound6", Export("tone4.wav")}});
        ASSERT_TRUE(MakeMovie(Slides(4), {102, 201}, Out("badsounds.mov"), TRUE));
    }
    KemMovieTerminate();
}

// A failed write is reported and keeps the old file; a cancel leaves the
// target untouched; nothing is left beside it.
TEST(MovieExport, FailuresKeepTheTarget)
{
    ASSERT_TRUE(SlideImportMgr());
    KemMovieInitialize();
    std::string folder = Here() + "\\exports\\keep";
    ::CreateDirectoryA((Here() + "\\exports").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string target = folder + "\\old.mov";
    WriteAll(target, "the old movie");

    // A slide failing half way (an empty file, then one that is no picture).
    std::vector<std::string> slides = Slides(3);
    slides.push_back(Here() + "\\fixtures\\empty.jpg");
    slides.push_back(Export("s4.jpg"));
    EXPECT_FALSE(MakeMovie(slides, {101, 202}, target));
    slides[3] = Here() + "\\fixtures\\notes.txt";
    EXPECT_FALSE(MakeMovie(slides, {101, 202}, target));
    EXPECT_EQ(ReadAll(target), "the old movie");

    // Cancelled while the pictures are made: TRUE, and nothing written.
    Progress progress;
    progress.cancelAt = 2;
    EXPECT_TRUE(MakeMovie(Slides(4), {101, 202}, target, FALSE, &progress));
    EXPECT_EQ(progress.calls.back(), std::make_pair(2, 5));
    EXPECT_EQ(ReadAll(target), "the old movie");

    // A read-only target is not replaced.
    ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(MakeMovie(Slides(2), {101, 202}, target));
    ::SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(ReadAll(target), "the old movie");
    // A folder that does not exist.
    EXPECT_FALSE(MakeMovie(Slides(2), {101, 202}, folder + "\\no\\such.mov"));
    EXPECT_EQ(CountFiles(folder + "\\*"), 1);

    // And a good run replaces it.
    EXPECT_TRUE(MakeMovie(Slides(2), {101, 202}, target));
    EXPECT_NE(ReadAll(target), "the old movie");
    EXPECT_EQ(CountFiles(folder + "\\*"), 1);
    KemMovieTerminate();
}

} // namespace
