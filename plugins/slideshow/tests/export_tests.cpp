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
#include <kemgloss.h>
#include <kemuifrw/albummodel.h>
#include <kemuictl/skin.h>
#include "../../../libs/controls/tests/pixels.h"
#include <algorithm>
#include <plgbase.h>
#include <classlib/module.h>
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
    // A target another program holds open without sharing.
    HANDLE lock = ::CreateFileA(target.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(MakeMovie(Slides(2), {101, 202}, target));
    ::CloseHandle(lock);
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

// ---- screen saver ----

// The suite's libraries lie beside the glossary, not beside the tests.
std::string SuiteFolder()
{
    char path[MAX_PATH] = "";
    ::GetModuleFileNameA(::GetModuleHandleA("kemgloss.dll"), path, MAX_PATH);
    std::string folder = path;
    return folder.substr(0, folder.rfind('\\'));
}

// A saver data object with the platform and folders the test chooses.
class TestSaver : public CScreenSaverData {
public:
    DWORD platform = VER_PLATFORM_WIN32_NT;
    CString windows, plugin;
    std::vector<std::pair<int, int>> calls;
    int cancelAt = -1;
    BOOL Run() { return Install(&TestSaver::Proc, (LONG_PTR)this); }
    static int Proc(int position, int total, LONG_PTR user)
    {
        TestSaver* t = (TestSaver*)user;
        t->calls.push_back({position, total});
        return position == t->cancelAt;
    }

protected:
    DWORD GetPlatformId() override { return platform; }
    CString GetWindowsFolder() override { return windows.IsEmpty() ? CScreenSaverData::GetWindowsFolder() : windows; }
    CString GetPluginFolder() override { return plugin.IsEmpty() ? CScreenSaverData::GetPluginFolder() : plugin; }
    CString GetProgramFolder() override { return SuiteFolder().c_str(); }
};

std::string DesktopValue(const char* name)
{
    char value[MAX_PATH] = "";
    DWORD size = sizeof value;
    if (::RegGetValueA(HKEY_CURRENT_USER, "Control Panel\\Desktop", name, RRF_RT_REG_SZ, nullptr, value, &size) !=
        ERROR_SUCCESS)
        return std::string();
    return value;
}

BOOL SaverActive()
{
    BOOL active = FALSE;
    ::SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    return active;
}

// The data file that check_exports.py reads: two JPEG slides stored as
// they are, a TIFF as a new JPEG stream, and a slide stored on its side
// whose working picture the storyboard turned upright.
TEST(ScreenSaver, SlideDataFile)
{
    ASSERT_TRUE(SlideImportMgr());
    CWnd parent;
    parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
    CStoryboardCtrl board;
    ASSERT_TRUE(board.CreateCtrl(CRect(0, 0, 300, 115), &parent, 1, WS_CHILD));
    ASSERT_TRUE(board.AddSlide((Here() + "\\fixtures\\turned6.jpg").c_str()));
    TestSaver data;
    for (const char* name : {"s0.jpg", "s1.jpg", "picture.tif"})
        ASSERT_TRUE(data.AddPicture(Export(name).c_str()));
    ASSERT_TRUE(data.AddPicture(board.GetSlideWorkPath(0)));
    data.SetTiming(5000, 0, 0x100009);
    std::string target = Out("SlideData.ksd");
    ::DeleteFileA(target.c_str());
    CString work;
    ASSERT_TRUE(GetSlideshowWorkFolder(work));
    int before = CountFiles(std::string(work) + "\\*");
    ASSERT_TRUE(data.WriteSlideDataFile(target.c_str()));
    // The TIFF's temporary JPEG is gone; nothing is left beside the target.
    EXPECT_EQ(CountFiles(std::string(work) + "\\*"), before);
    EXPECT_EQ(CountFiles(Here() + "\\exports\\*.tmp"), 0);
    parent.DestroyWindow();
}

// A failed or cancelled write keeps the old file; nothing is left behind.
TEST(ScreenSaver, FailedWritesKeepTheOldFile)
{
    ASSERT_TRUE(SlideImportMgr());
    std::string folder = Here() + "\\exports\\saverkeep";
    ::CreateDirectoryA((Here() + "\\exports").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string target = folder + "\\SlideData.ksd";
    WriteAll(target, "the old show");
    CString work;
    ASSERT_TRUE(GetSlideshowWorkFolder(work));
    int before = CountFiles(std::string(work) + "\\*");
    {
        TestSaver data;   // a picture that is none
        data.AddPicture(Export("picture.tif").c_str());
        data.AddPicture((Here() + "\\fixtures\\notes.txt").c_str());
        EXPECT_FALSE(data.WriteSlideDataFile(target.c_str()));
    }
    {
        TestSaver data;
        data.AddPicture(Export("s0.jpg").c_str());
        data.AddPicture((Here() + "\\missing.jpg").c_str());
        EXPECT_FALSE(data.WriteSlideDataFile(target.c_str()));
    }
    EXPECT_EQ(ReadAll(target), "the old show");
    EXPECT_EQ(CountFiles(folder + "\\*"), 1);
    EXPECT_EQ(CountFiles(std::string(work) + "\\*"), before);
}

// Installation on both platform families; a failing one changes nothing.
TEST(ScreenSaver, InstallNamesTheSaverThenSwitchesItOn)
{
    ASSERT_TRUE(SlideImportMgr());
    CString folder = CScreenSaverData::GetSaverFolder();
    ASSERT_FALSE(folder.IsEmpty());
    // Switched off, and another saver named.
    ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
    HKEY desk = nullptr;
    ASSERT_EQ(::RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_SET_VALUE, &desk), 0);
    ::RegSetValueExA(desk, "SCRNSAVE.EXE", 0, REG_SZ, (const BYTE*)"C:\\OLD.SCR", 11);
    ::RegCloseKey(desk);
    {
        // No saver program in the plug-in folder: nothing changes.
        TestSaver data;
        data.plugin = (Here() + "\\fixtures").c_str();
        data.AddPicture(Export("s0.jpg").c_str());
        EXPECT_FALSE(data.Run());
        // A picture that fails after the program was copied.
        TestSaver bad;
        bad.AddPicture((Here() + "\\fixtures\\notes.txt").c_str());
        EXPECT_FALSE(bad.Run());
        EXPECT_NE(::GetLastError(), (DWORD)ERROR_CANCELLED);
        // No platform it knows.
        TestSaver other;
        other.platform = VER_PLATFORM_WIN32s;
        other.AddPicture(Export("s0.jpg").c_str());
        EXPECT_FALSE(other.Run());
    }
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), "C:\\OLD.SCR");
    EXPECT_FALSE(SaverActive());

    // The Windows 95 family: system.ini names it.
    std::string windows = Here() + "\\exports\\windows";
    ::CreateDirectoryA((Here() + "\\exports").c_str(), nullptr);
    ::CreateDirectoryA(windows.c_str(), nullptr);
    WriteAll(windows + "\\system.ini", "[boot]\r\n\r\nshell=Explorer.exe\r\nSCRNSAVE.EXE=C:\\OLD.SCR\r\n[386Enh]\r\nx=1");
    TestSaver nine;
    nine.platform = VER_PLATFORM_WIN32_WINDOWS;
    nine.windows = windows.c_str();
    for (const char* name : {"s0.jpg", "s1.jpg"})
        nine.AddPicture(Export(name).c_str());
    nine.SetTiming(3000, 0, 0);
    ASSERT_TRUE(nine.Run());
    std::vector<std::pair<int, int>> want = {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}};
    EXPECT_EQ(nine.calls, want);
    // A program without a short name cannot be named (no quotes hold a
    // blank in the value).
    EXPECT_TRUE(SaverShortPath((Here() + "\\no such folder\\x.scr").c_str()).IsEmpty());
    CString program = SaverShortPath(folder + "\\Lumetra Duvuzo.scr");
    ASSERT_FALSE(program.IsEmpty());
    EXPECT_EQ(program.Find(' '), -1);
    EXPECT_EQ(ReadAll(windows + "\\system.ini"), "[boot]\r\n\r\nshell=Explorer.exe\r\nscrnsave.exe=" +
                                                     std::string(program) + "\r\n[386Enh]\r\nx=1\r\n");
    EXPECT_EQ(CountFiles(windows + "\\*"), 1);
    EXPECT_TRUE(SaverActive());

    // Windows NT: the registry names it.
    ::SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, SPIF_UPDATEINIFILE);
    TestSaver nt;
    for (const char* name : {"s2.jpg", "portrait.jpg", "picture.tif"})
        nt.AddPicture(Export(name).c_str());
    nt.SetTiming(1000, 0, 0x10001);
    ASSERT_TRUE(nt.Run());
    EXPECT_EQ(DesktopValue("SCRNSAVE.EXE"), std::string(program));
    EXPECT_EQ(DesktopValue("ScreenSaveActive"), "1");
    EXPECT_TRUE(SaverActive());
    for (const char* name : {"Lumetra Duvuzo.scr", "SlideData.ksd", "kemgloss.dll", "classlib.dll"})
        EXPECT_NE(::GetFileAttributesA(folder + "\\" + name), INVALID_FILE_ATTRIBUTES) << name;
    EXPECT_EQ(CountFiles(std::string(folder) + "\\*.tmp"), 0);
    // A cancel after the program was copied: TRUE, nothing else done; a
    // cancel while the pictures are written: FALSE with ERROR_CANCELLED,
    // the show kept.
    std::string shown = ReadAll(std::string(folder) + "\\SlideData.ksd");
    TestSaver cancel;
    cancel.AddPicture(Export("s0.jpg").c_str());
    cancel.cancelAt = 1;
    EXPECT_TRUE(cancel.Run());
    TestSaver late;
    for (const char* name : {"picture.tif", "s0.jpg", "s1.jpg"})
        late.AddPicture(Export(name).c_str());
    late.cancelAt = 6;
    EXPECT_FALSE(late.Run());
    EXPECT_EQ(::GetLastError(), (DWORD)ERROR_CANCELLED);
    EXPECT_EQ(ReadAll(std::string(folder) + "\\SlideData.ksd"), shown);
    EXPECT_EQ(CountFiles(std::string(folder) + "\\*.tmp"), 0);
}

// Runs the installed saver with a switch; its process, or null.
HANDLE StartSaver(const std::string& program, const char* args)
{
    std::string command = "\"" + program + "\" " + args;
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!::CreateProcessA(program.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return nullptr;
    ::CloseHandle(pi.hThread);
    return pi.hProcess;
}

// The top-level window of a class or title, waited for while the process
// runs; null when it ended first.
HWND WaitForWindow(HANDLE process, const char* cls, const char* title)
{
    for (;;) {
        HWND w = ::FindWindowA(cls, title);
        if (w)
            return w;
        if (::WaitForSingleObject(process, 50) == WAIT_OBJECT_0)
            return nullptr;
    }
}

DWORD ScreenPixel(int x, int y)
{
    HDC dc = ::GetDC(nullptr);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(nullptr, dc);
    return c;
}

DWORD EndSaver(HANDLE process, HWND window)
{
    ::PostMessageA(window, WM_KEYDOWN, VK_SPACE, 0);
    DWORD code = 1;
    if (::WaitForSingleObject(process, 60000) == WAIT_OBJECT_0)
        ::GetExitCodeProcess(process, &code);
    else
        ::TerminateProcess(process, 2);
    ::CloseHandle(process);
    return code;
}

// The saver shows the show full screen and ends on a key; forged data
// files neither crash nor hang it; /c names the product.
TEST(ScreenSaver, TheSaverProgram)
{
    std::string folder = Here() + "\\exports\\saver";
    ::CreateDirectoryA((Here() + "\\exports").c_str(), nullptr);
    ::CreateDirectoryA(folder.c_str(), nullptr);
    std::string program = folder + "\\Lumetra Duvuzo.scr";
    ASSERT_TRUE(::CopyFileA((Here() + "\\Lumetra.kst").c_str(), program.c_str(), FALSE));
    std::string jpeg = ReadAll(Export("s3.jpg"));
    std::vector<BYTE> header;
    ASSERT_TRUE(BuildSlideDataHeader({jpeg.size()}, 60000, 0, 0, &header));
    std::string good((const char*)header.data(), header.size());
    WriteAll(folder + "\\SlideData.ksd", good + jpeg);

    HANDLE process = StartSaver(program, "/s");
    ASSERT_TRUE(process);
    HWND window = WaitForWindow(process, "KemSlideSaver", nullptr);
    ASSERT_TRUE(window);
    // The slide fills the screen's height in the middle (s3.jpg has a white
    // circle left of its centre on a coloured gradient), black at the sides
    // only when the screen is wider than 4:3.
    int cx = ::GetSystemMetrics(SM_CXSCREEN), cy = ::GetSystemMetrics(SM_CYSCREEN);
    while (ScreenPixel(cx / 2, cy / 2) == 0 && ::WaitForSingleObject(process, 50) == WAIT_TIMEOUT) {
    }
    EXPECT_NE(ScreenPixel(cx / 2, cy / 2), 0u);
    EXPECT_EQ(EndSaver(process, window), 0u);

    // Forged files: the saver runs, shows what it can and ends on a key.
    auto put32 = [](std::string v, size_t at, DWORD value) {
        memcpy(&v[at], &value, 4);
        return v;
    };
    std::string notJpeg = good + jpeg;
    notJpeg[header.size()] = 'X';
    const std::string forged[] = {
        put32(good + jpeg, 20, 0x7FFFFFFF),          // a huge count
        put32(good + jpeg, 32, 0xFFFFFF00),          // an offset past the end
        notJpeg,                                     // no JPEG there
        good.substr(0, 20),                          // a cut-short header
        good + jpeg.substr(0, jpeg.size() / 2),      // the picture cut short
    };
    for (const std::string& f : forged) {
        WriteAll(folder + "\\SlideData.ksd", f);
        process = StartSaver(program, "/s");
        ASSERT_TRUE(process);
        window = WaitForWindow(process, "KemSlideSaver", nullptr);
        ASSERT_TRUE(window) << "ended without a window";
        EXPECT_EQ(EndSaver(process, window), 0u);
    }

    // The settings: a box titled with the product name from the glossary
    // library beside the program.
    ASSERT_TRUE(::CopyFileA((SuiteFolder() + "\\kemgloss.dll").c_str(), (folder + "\\kemgloss.dll").c_str(), FALSE));
    for (const char* const* f = AfxGetSharedLibraryFiles(); *f; ++f)
        ::CopyFileA((SuiteFolder() + "\\" + *f).c_str(), (folder + "\\" + *f).c_str(), FALSE);
    CString product;
    KemGetString(30100, product);
    ASSERT_FALSE(product.IsEmpty());
    process = StartSaver(program, "/c");
    ASSERT_TRUE(process);
    HWND box = WaitForWindow(process, nullptr, product);
    ASSERT_TRUE(box);
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    DWORD code = 1;
    ASSERT_EQ(::WaitForSingleObject(process, 60000), WAIT_OBJECT_0);
    ::GetExitCodeProcess(process, &code);
    ::CloseHandle(process);
    EXPECT_EQ(code, 0u);
}

// ---- background sounds dialog ----

struct SoundDialogRun {
    CSelectSoundDlg* dialog = nullptr;
    std::vector<std::string> slots;
    std::vector<std::string> files;
    bool add = false, remove = false, up = false, down = false;
    DWORD total = 0;
    int tabWidth = 0;
    int totalStem = 0;   // dark pixels of the total's first inked column
    bool done = false;
};

// How many dark pixels the first inked column holds in the band above the
// chosen list, where the dialog draws its total time: the whole stem of the
// opening bracket, or the ends of its strokes when the start of the text is
// clipped away.
int TotalFirstInkColumn(HWND dialog)
{
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const RECT band = {300, 0, 646, 73};
    Canvas shot(band.right - band.left, band.bottom - band.top);
    HDC window = ::GetDC(dialog);
    ::BitBlt(shot.hdc(), 0, 0, shot.w(), shot.h(), window, band.left, band.top, SRCCOPY);
    ::ReleaseDC(dialog, window);
    int count = 0;
    for (int x = 0; x < shot.w() && !count; ++x)
        for (int y = 0; y < shot.h(); ++y) {
            DWORD p = shot.at(x, y);
            count += (int)(p & 0xFF) + (int)((p >> 8) & 0xFF) + (int)((p >> 16) & 0xFF) < 250;
        }
    return count;
}

SoundDialogRun* s_run;

// Runs inside the dialog's modal loop: takes what it shows, then OK.
void CALLBACK LookAndClose(HWND, UINT, UINT_PTR id, DWORD)
{
    SoundDialogRun* r = s_run;
    if (!r || r->done || !r->dialog->m_hWnd || !r->dialog->IsWindowVisible())
        return;
    ::KillTimer(nullptr, id);
    r->done = true;
    for (int i = 0; i < 10; ++i)
        r->slots.push_back(r->dialog->GetSlot(i) ? r->dialog->GetSlot(i)->szPath : "");
    for (int i = 0; i < r->dialog->GetFileCount(); ++i)
        r->files.push_back((const char*)r->dialog->m_wndFiles.GetItemText(i, 0));
    r->add = r->dialog->m_wndAdd.IsWindowEnabled() != 0;
    r->remove = r->dialog->m_wndRemove.IsWindowEnabled() != 0;
    r->up = r->dialog->m_wndUp.IsWindowEnabled() != 0;
    r->down = r->dialog->m_wndDown.IsWindowEnabled() != 0;
    r->total = r->dialog->GetTotal();
    CRect tab;
    r->dialog->m_wndTab.GetClientRect(&tab);
    r->tabWidth = tab.Width();
    r->totalStem = TotalFirstInkColumn(r->dialog->m_hWnd);
    r->dialog->SendMessage(WM_COMMAND, IDOK);
}

// The sounds dialog over a window of its own, looked at and closed with OK
// by LookAndClose; what it showed.
SoundDialogRun RunSoundDialog()
{
    // The dialog lists the export fixtures' folder as a folder album; the
    // album values are given back after.
    CString folder;
    KemGetAlbumValue("CurrentFolder", folder);
    DWORD oldType = 0;
    KemGetAlbumValue("AlbumType", &oldType);
    KemSetAlbumValue("AlbumType", (DWORD)1);
    KemSetAlbumValue("CurrentFolder", Export("").c_str());
    CWnd owner;
    owner.CreateEx(0, AfxRegisterWndClass(0), "", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr);
    SoundDialogRun run;
    CSelectSoundDlg dialog(&owner);
    run.dialog = &dialog;
    s_run = &run;
    ::SetTimer(nullptr, 0, 20, &LookAndClose);
    EXPECT_EQ(dialog.DoModal(), IDOK);
    s_run = nullptr;
    run.dialog = nullptr;
    owner.DestroyWindow();
    KemSetAlbumValue("AlbumType", oldType);
    KemSetAlbumValue("CurrentFolder", folder);
    return run;
}

// Sound2 and Sound5 become Sound1 and Sound2; SOUND10 fills slot 10 until
// the gaps close; the listed folder shows its sounds only; the album
// values are given back.
TEST(SoundDialog, LoadsCompactsAndStoresInOrder)
{
    ASSERT_TRUE(SlideImportMgr());
    SoundValues values({{"Sound5", Export("tone6.wav")},
                        {"Sound2", Export("tone4.wav")},
                        {"Sound11", Export("tone4.wav")},
                        {"Sound3", Here() + "\\gone.wav"}});
    SoundDialogRun run = RunSoundDialog();
    ASSERT_TRUE(run.done);
    EXPECT_EQ(run.slots, (std::vector<std::string>{Export("tone4.wav"), Export("tone6.wav"), "", "", "", "", "", "",
                                                   "", ""}));
    EXPECT_EQ(run.total, 10000u);
    EXPECT_NE(std::find(run.files.begin(), run.files.end(), "tone4.wav"), run.files.end());
    EXPECT_NE(std::find(run.files.begin(), run.files.end(), "tone6.wav"), run.files.end());
    EXPECT_EQ(std::find(run.files.begin(), run.files.end(), "s0.jpg"), run.files.end());
    // Two chosen, the first selected: Remove and Move Down only.
    EXPECT_TRUE(run.add);
    EXPECT_TRUE(run.remove);
    EXPECT_FALSE(run.up);
    EXPECT_TRUE(run.down);
    // Both titles the tab swaps between fit beside its icon and swap part.
    CFont font;
    KemGetFont(&font, 16, 700, FALSE);
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, font.GetSafeHandle());
    const int room = run.tabWidth - 54 - 24 - KemGetSkinEngine()->GetAlbumTabPartSize(3).cx;
    for (UINT title : {20343u, 20318u}) {
        CString text = SlideText(title);
        SIZE need = {};
        ::GetTextExtentPoint32A(dc, text, text.GetLength(), &need);
        EXPECT_LE(need.cx, room) << (LPCSTR)text;
    }
    // The total "[Total Time : 00:00:10]" is drawn whole, from the stem of
    // its opening bracket on.
    EXPECT_GE(run.totalStem, 6);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);

    CString slots[10];
    ASSERT_TRUE(ReadBackgroundSoundValues(slots));
    EXPECT_STREQ(slots[0], Export("tone4.wav").c_str());
    EXPECT_STREQ(slots[1], Export("tone6.wav").c_str());
    for (int i = 2; i < 10; ++i)
        EXPECT_TRUE(slots[i].IsEmpty()) << i;
}

// The buttons by the number of chosen sounds: ten leave Add disabled with a
// file selected; one selected sound can be removed but not moved.
TEST(SoundDialog, ButtonsFollowTheChosenSounds)
{
    ASSERT_TRUE(SlideImportMgr());
    struct Case {
        int sounds;
        bool add, remove, up, down;
    } cases[] = {{10, false, true, false, true}, {1, true, true, false, false}};
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, std::string>> values;
        for (int i = 1; i <= c.sounds; ++i)
            values.push_back({"Sound" + std::to_string(i), Export(i % 2 ? "tone4.wav" : "tone6.wav")});
        SoundValues set(values);
        SoundDialogRun run = RunSoundDialog();
        ASSERT_TRUE(run.done);
        int chosen = 0;
        for (const std::string& slot : run.slots)
            chosen += !slot.empty();
        EXPECT_EQ(chosen, c.sounds);
        EXPECT_FALSE(run.files.empty());
        EXPECT_EQ(run.add, c.add) << c.sounds;
        EXPECT_EQ(run.remove, c.remove) << c.sounds;
        EXPECT_EQ(run.up, c.up) << c.sounds;
        EXPECT_EQ(run.down, c.down) << c.sounds;
    }
}

// The working JPEGs are saved in the export format described "jpeg": in
// every glossary language exactly one format is described so.
TEST(Glossary, OneExportFormatIsDescribedJpegInEveryLanguage)
{
    HMODULE library = ::LoadLibraryA((Here() + "\\Plugins\\IXP_Standard.kpl").c_str());
    ASSERT_TRUE(library);
    PLGGETINSTANCEPROC get = (PLGGETINSTANCEPROC)(void*)::GetProcAddress(library, PLG_GETINSTANCE_NAME);
    ASSERT_TRUE(get);
    PLG_PLGTYPE type;
    CPImgExpBase* plugin = (CPImgExpBase*)get(&type);
    ASSERT_TRUE(plugin);
    CString before;
    KemGetStringLangName(&before);
    for (const char* lang : {"ENU", "JPN", "DEU", "FRA", "ITA", "ESP", "CHT", "CHS", "KOR", "SKY"}) {
        ASSERT_TRUE(KemSetStringLangName(lang)) << lang;
        ASSERT_TRUE(plugin->Init(nullptr));
        int count = 0, jpeg = 0;
        PLGIXP_FORMATINFO* records = nullptr;
        ASSERT_TRUE(plugin->GetSupportFormatInfo(count, &records));
        for (int i = 0; i < count; ++i)
            jpeg += records[i].lpszDescription && _stricmp(records[i].lpszDescription, "jpeg") == 0;
        EXPECT_EQ(jpeg, 1) << lang;
    }
    KemSetStringLangName(before);
    plugin->Init(nullptr);
    ::FreeLibrary(library);
}

} // namespace
