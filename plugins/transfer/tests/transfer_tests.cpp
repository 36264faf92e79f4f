// The transfer worker of the source catalogue: the copy rules answered
// from tables, dating, errors that stop a run with the items done kept,
// writes that are whole or absent, and a card and the simulated camera
// brought into the calendar (checked again by exiftool and sha256sum in
// check_outside.py).
#include <gtest/gtest.h>
#include <algorithm>
#include "camerafixture.h"
#include "../../common/tests/fnpkillrun.h"
#include "xfrthread.h"
#include <kemlwapi.h>
#include <kemdefs.h>
#include <deque>
#include <functional>
#include <map>

namespace {

bool PumpUntil(const std::function<bool()>& cond) { return PumpAllUntil(cond, 120000); }

class Host : public CWnd {
public:
    Host()
    {
        LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW));
        CreateEx(0, cls, "transfer", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 400, 300, nullptr, nullptr);
    }
};

Host& SharedHost()
{
    static Host* host = new Host;
    return *host;
}

std::string NameOf(const std::string& path) { return path.substr(path.rfind('\\') + 1); }

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A file the import plug-ins take for its kind, marked with a text at its
// end: a JPEG with the text behind its end marker, a sound whose samples
// are the text.
Bytes Marked(const std::string& name, const std::string& mark)
{
    std::string ext = name.substr(name.rfind('.'));
    Bytes b;
    if (ext == ".jpg") {
        b = Fixture("picture.jpg");
    } else if (ext == ".wav") {
        return WaveBytes(mark);
    }
    b.insert(b.end(), mark.begin(), mark.end());
    return b;
}

// The mark at the file's end (the marks of the copy rules are 9 bytes
// unless told); the whole of a shorter file; empty when the file is missing.
std::string TextOf(const std::string& path, size_t length = 9)
{
    Bytes b = ReadBytes(path);
    return std::string(b.end() - std::min<size_t>(b.size(), length), b.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Files whose names a killed or failed write would leave.
int TempFilesIn(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\~kx*.tmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int n = 0;
    do
        ++n;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}

// The catalogue with the user's answers taken from scripts.
class TestCatalog : public CSourceCatalogCtrl {
public:
    std::deque<int> overwrite;
    std::deque<std::string> renames;   // "" cancels the rename dialog, "*" takes the name proposed
    std::deque<std::pair<int, COleDateTime>> dates;
    std::vector<std::string> log;
    int endChoice = 1;
    int result = 1000, done = -1, shown = 0;
    bool finished = false, endState = false;
    std::string percentAtEnd;
    std::function<void()> onOverwrite;

    int AskOverwrite(const CString&, const CString& target) override
    {
        log.push_back("ask " + NameOf((const char*)target));
        if (onOverwrite)
            onOverwrite();
        if (overwrite.empty())
            return IDCANCEL;
        int a = overwrite.front();
        overwrite.pop_front();
        return a;
    }
    int AskRename(const CString& source, BOOL withSound) override
    {
        std::string proposal = (const char*)m_strRenameProposal;
        log.push_back((withSound ? "rename pair " : "rename ") + proposal);
        std::string name = renames.empty() ? "" : renames.front();
        if (!renames.empty())
            renames.pop_front();
        if (name == "*")   // the name proposed
            name = proposal;
        if (name.empty())
            return 0;
        CString folder = source.Left(source.ReverseFind('\\') + 1);
        m_strNewPicture = folder + name.c_str();
        m_strNewSound = folder + name.substr(0, name.rfind('.')).c_str() + ".wav";
        return 1;
    }
    int AskDate(const CString& source) override
    {
        log.push_back("date " + NameOf((const char*)source));
        if (dates.empty())
            return 2;
        auto a = dates.front();
        dates.pop_front();
        m_chosenDate = a.second;
        return a.first;
    }
    void ShowReadOnly(const CString&, const CString& target) override
    {
        log.push_back("readonly " + NameOf((const char*)target));
    }
    void ShowTransferError(int r) override { shown = r; }
    void OnTransferDone(int r, int d) override
    {
        result = r;
        done = d;
        CSourceCatalogCtrl::OnTransferDone(r, d);
        finished = true;
    }
    int WaitEndChoice() override
    {
        endState = GetProgressDialog()->IsEndState();
        // The percentage above the bar.
        EnumChildWindows(GetProgressDialog()->m_hWnd, KeepPercent, (LPARAM)this);
        return endChoice;
    }
    static BOOL CALLBACK KeepPercent(HWND child, LPARAM self)
    {
        char text[16] = "";
        ::GetWindowTextA(child, text, sizeof text);
        size_t n = strlen(text);
        if (n > 1 && text[n - 1] == '%')
            ((TestCatalog*)self)->percentAtEnd = text;
        return TRUE;
    }
    void SetStoreDate(const std::string& path, const char* date)
    {
        CStoreArray* records = GetDataStore()->Lock(0);
        for (INT_PTR i = 0; i < records->GetSize(); ++i)
            if (_stricmp((*records)[i].lpszPath, path.c_str()) == 0)
                strncpy((*records)[i].szDate, date, sizeof(*records)[i].szDate);
        GetDataStore()->Unlock();
    }
};

class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        root = TransferDir() + "xfer\\";
        RemoveTree(root.substr(0, root.size() - 1));
        CreateDirectoryA(root.c_str(), nullptr);
        src = root + "src\\";
        dst = root + "dst\\";
        CreateDirectoryA(src.c_str(), nullptr);
        CreateDirectoryA(dst.c_str(), nullptr);
        NewCatalog();
    }
    void TearDown() override
    {
        cat->DestroyWindow();
        cat.reset();
        CoUninitialize();
    }
    void NewCatalog()
    {
        if (cat)
            cat->DestroyWindow();
        cat.reset(new TestCatalog);
        ASSERT_TRUE(cat->CreateKem(CRect(0, 0, 300, 200), &SharedHost(), 15002, WS_CHILD | WS_VISIBLE));
    }
    void Add(const std::string& path) { ASSERT_TRUE(cat->AddData(path.c_str(), 0)) << path; }
    void Run(const std::string& destination, int dating)
    {
        ASSERT_TRUE(cat->StartTransfer(destination.c_str(), FALSE, dating));
        ASSERT_TRUE(PumpUntil([&] { return cat->finished; }));
    }

    std::string root, src, dst;
    std::unique_ptr<TestCatalog> cat;
};

// The copy rules: each row copies its files ("p.jpg+wav": a picture with
// its sound; "+WAV": a sound named in another case) into a destination
// holding `existing` ("old:" contents, some read-only), answers the
// questions from its scripts, and ends with the result, the items done,
// the questions asked and the files it left.
struct CopyCase {
    const char* name;
    std::vector<std::string> files;
    std::vector<std::string> existing;
    std::vector<std::string> readOnly;
    std::vector<int> overwrite;
    std::vector<std::string> renames;
    std::vector<std::string> questions;
    int result, done;
    std::map<std::string, std::string> after;   // name: "new:<source>", "old:<name>" or "" (absent)
};

TEST_F(Transfer, CopyRulesAnswersTable)
{
    const CopyCase cases[] = {
        {"skip counts as done", {"a.jpg", "b.jpg"}, {"a.jpg"}, {}, {KEM_OVERWRITE_SKIP}, {}, {"ask a.jpg"}, 0, 2,
         {{"a.jpg", "old:a.jpg"}, {"b.jpg", "new:b.jpg"}}},
        {"overwrite all, then a read-only target is reported and asked again",
         {"a.jpg", "b.jpg", "c.jpg"}, {"a.jpg", "b.jpg", "c.jpg"}, {"b.jpg"},
         {KEM_OVERWRITE_ALL, KEM_OVERWRITE_SKIP, KEM_OVERWRITE_THIS}, {},
         {"ask a.jpg", "readonly b.jpg", "ask b.jpg", "ask c.jpg"}, 0, 3,
         {{"a.jpg", "new:a.jpg"}, {"b.jpg", "old:b.jpg"}, {"c.jpg", "new:c.jpg"}}},
        {"overwrite all goes on without asking", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}, {}, {KEM_OVERWRITE_ALL},
         {}, {"ask a.jpg"}, 0, 2, {{"a.jpg", "new:a.jpg"}, {"b.jpg", "new:b.jpg"}}},
        {"rename cancelled goes back to the question", {"a.jpg"}, {"a.jpg"}, {},
         {KEM_OVERWRITE_RENAME, KEM_OVERWRITE_RENAME}, {"", "a2.jpg"}, {"ask a.jpg", "rename aA.jpg", "ask a.jpg", "rename aA.jpg"},
         0, 1, {{"a.jpg", "old:a.jpg"}, {"a2.jpg", "new:a.jpg"}}},
        {"rename all asks only for names", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}, {}, {KEM_OVERWRITE_RENAME_ALL},
         {"a2.jpg", "b2.jpg"}, {"ask a.jpg", "rename aA.jpg", "rename bA.jpg"}, 0, 2,
         {{"a.jpg", "old:a.jpg"}, {"a2.jpg", "new:a.jpg"}, {"b.jpg", "old:b.jpg"}, {"b2.jpg", "new:b.jpg"}}},
        {"rename all over a card transferred twice proposes free names", {"a.jpg", "b.jpg"},
         {"a.jpg", "aA.jpg", "b.jpg"}, {}, {KEM_OVERWRITE_RENAME_ALL}, {"*", "*"},
         {"ask a.jpg", "rename aB.jpg", "rename bA.jpg"}, 0, 2,
         {{"a.jpg", "old:a.jpg"}, {"aA.jpg", "old:aA.jpg"}, {"aB.jpg", "new:a.jpg"}, {"b.jpg", "old:b.jpg"},
          {"bA.jpg", "new:b.jpg"}}},
        {"a pair is proposed a name free for the picture and its sound", {"p.jpg+wav"}, {"p.jpg", "pA.wav"}, {},
         {KEM_OVERWRITE_RENAME}, {"*"}, {"ask p.jpg", "rename pair pB.jpg"}, 0, 1,
         {{"p.jpg", "old:p.jpg"}, {"pA.wav", "old:pA.wav"}, {"pB.jpg", "new:p.jpg"}, {"pB.wav", "new:p.wav"}}},
        {"cancel stops before anything is copied", {"a.jpg", "b.jpg"}, {"a.jpg"}, {}, {IDCANCEL}, {}, {"ask a.jpg"},
         19, 0, {{"a.jpg", "old:a.jpg"}, {"b.jpg", ""}}},
        {"a read-only file is never replaced", {"a.jpg", "b.jpg"}, {"a.jpg"}, {"a.jpg"}, {KEM_OVERWRITE_THIS}, {},
         {"ask a.jpg"}, -7, 0, {{"a.jpg", "old:a.jpg"}, {"b.jpg", ""}}},
        {"a picture with its sound: the sound's target is asked about", {"p.jpg+wav"}, {"p.wav"}, {},
         {KEM_OVERWRITE_THIS}, {}, {"ask p.wav"}, 0, 1, {{"p.jpg", "new:p.jpg"}, {"p.wav", "new:p.wav"}}},
        {"a renamed pair keeps together", {"p.jpg+wav"}, {"p.jpg"}, {}, {KEM_OVERWRITE_RENAME}, {"q.jpg"},
         {"ask p.jpg", "rename pair pA.jpg"}, 0, 1,
         {{"p.jpg", "old:p.jpg"}, {"q.jpg", "new:p.jpg"}, {"q.wav", "new:p.wav"}, {"p.wav", ""}}},
        {"a sound named in another case goes with its picture", {"Q.jpg+WAV", "r.jpg"}, {}, {}, {}, {}, {}, 0, 2,
         {{"Q.jpg", "new:Q.jpg"}, {"q.WAV", "new:q.WAV"}, {"r.jpg", "new:r.jpg"}}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (std::string f : c.files) {
            // "+WAV": the sound's name in lower case, its extension in upper.
            std::string suffix = f.size() > 4 ? f.substr(f.size() - 4) : std::string();
            if (suffix == "+wav" || suffix == "+WAV") {
                f = f.substr(0, f.size() - 4);
                std::string base = f.substr(0, f.rfind('.'));
                if (suffix == "+WAV")
                    std::transform(base.begin(), base.end(), base.begin(), ::tolower);
                std::string wav = base + (suffix == "+WAV" ? ".WAV" : ".wav");
                WriteBytes(src + wav, Marked(base + ".wav", "new:" + wav));
            }
            WriteBytes(src + f, Marked(f, "new:" + f));
            Add(src + f);
        }
        for (const std::string& e : c.existing)
            WriteBytes(dst + e, Marked(e, "old:" + e));
        for (const std::string& r : c.readOnly)
            SetFileAttributesA((dst + r).c_str(), FILE_ATTRIBUTE_READONLY);
        cat->overwrite.assign(c.overwrite.begin(), c.overwrite.end());
        cat->renames.assign(c.renames.begin(), c.renames.end());
        Run(dst, 0);
        EXPECT_EQ(cat->result, c.result);
        EXPECT_EQ(cat->done, c.done);
        EXPECT_EQ(cat->log, c.questions);
        for (const auto& a : c.after) {
            if (a.second.empty())
                EXPECT_FALSE(Exists(dst + a.first)) << a.first;
            else
                EXPECT_EQ(TextOf(dst + a.first, a.second.size()), a.second) << a.first;
        }
        EXPECT_EQ(TempFilesIn(dst), 0);
        // The end: a failure is shown, a cancel without items closes
        // silently, anything else ends in the end state.
        EXPECT_EQ(cat->shown, c.result == 0 || c.result == 19 ? 0 : c.result);
        EXPECT_EQ(cat->endState, c.result == 0 || (c.result == 19 && c.done > 0));
        // The percentage follows the bar: whole at a finished run's end.
        if (c.result == 0) {
            EXPECT_EQ(cat->percentAtEnd, "100%");
        }
        TearDown();
    }
    SetUp();
}

TEST_F(Transfer, DatesFromTheFileTheStoreAndTheUser)
{
    // The first undated file asks; "Yes All" dates every later undated file
    // without asking. A movie whose date text is 1 January 00:00:00 counts
    // as undated; a picture with that text keeps it.
    Bytes picture = Fixture("picture.jpg");
    WriteBytes(src + "m0.mov", Fixture("undated.mov"));
    WriteBytes(src + "d1.jpg", CameraJpeg("2021:07:04 00:30:00", Bytes()));
    WriteBytes(src + "u1.jpg", picture);
    WriteBytes(src + "p0.jpg", picture);
    WriteBytes(src + "mv.mov", Fixture("movie.mov"));
    WriteBytes(src + "u2.jpg", picture);
    // Its Exif segment after 80 KB of other segments: read all the same.
    Bytes late = {0xFF, 0xD8};
    for (int k = 0; k < 2; ++k) {
        late.insert(late.end(), {0xFF, 0xE2, 0x9C, 0x40});     // 40000 bytes
        late.insert(late.end(), 39998, 0);
    }
    Bytes dated = CameraJpeg("2021:07:05 12:00:00", Bytes());
    late.insert(late.end(), dated.begin() + 2, dated.end());
    WriteBytes(src + "d2.jpg", late);
    for (const char* f : {"m0.mov", "d1.jpg", "u1.jpg", "p0.jpg", "mv.mov", "u2.jpg", "d2.jpg"})
        Add(src + f);
    cat->SetStoreDate(src + "m0.mov", "2005:01:01 00:00:00");
    cat->SetStoreDate(src + "p0.jpg", "2005:01:01 00:00:00");
    cat->dates = {{XFR_DATE_YESALL, COleDateTime(2021, 3, 4, 0, 0, 0)}};
    std::string calendar = root + "calendar\\";
    CreateDirectoryA(calendar.c_str(), nullptr);
    Run(calendar, 1);
    EXPECT_EQ(cat->result, 0);
    EXPECT_EQ(cat->done, 7);
    EXPECT_EQ(cat->log, std::vector<std::string>{"date m0.mov"});
    // The movie's creation time is 2020-07-14 22:30 UTC: its local day.
    TIME_ZONE_INFORMATION zone;
    GetTimeZoneInformation(&zone);
    SYSTEMTIME utc = {2020, 7, 2, 14, 22, 30, 0, 0}, local;
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    char movieDay[32];
    snprintf(movieDay, sizeof movieDay, "2020\\%02d\\%02d\\", local.wMonth, local.wDay);
    const std::pair<const char*, std::string> placed[] = {
        {"m0.mov", "2021\\03\\04\\"}, {"d1.jpg", "2021\\07\\04\\"}, {"u1.jpg", "2021\\03\\04\\"},
        {"p0.jpg", "2005\\01\\01\\"}, {"mv.mov", movieDay},          {"u2.jpg", "2021\\03\\04\\"},
        {"d2.jpg", "2021\\07\\05\\"},
    };
    for (const auto& p : placed)
        EXPECT_EQ(ReadBytes(calendar + p.second + p.first), ReadBytes(src + p.first)) << p.first;
    EXPECT_EQ(std::string((const char*)cat->GetFirstFolder()), calendar + "2021\\03\\04\\");
}

// A date outside the calendar's years (1970 to 2050), or one that does not
// parse, counts as none: the date question comes and the run goes on.
TEST_F(Transfer, DatesOutsideTheCalendarAreAskedFor)
{
    const struct {
        const char* file;
        const char* exif;      // DateTimeOriginal's text
        const char* folder;    // null: asked, placed on the day answered
    } cases[] = {
        {"y1899.jpg", "1899:12:31 10:00:00", nullptr},
        {"y1965.jpg", "1965:05:01 10:00:00", nullptr},
        {"y1969.jpg", "1969:12:31 23:59:59", nullptr},
        {"y1970.jpg", "1970:01:01 00:00:00", "1970\\01\\01\\"},
        {"y2050.jpg", "2050:12:31 23:00:00", "2050\\12\\31\\"},
        {"y2051.jpg", "2051:01:01 00:00:00", nullptr},
        {"y9999.jpg", "9999:12:31 23:59:59", nullptr},
        {"garbage.jpg", "not a date at all!!", nullptr},
        {"empty.jpg", "", nullptr},
    };
    std::vector<std::string> asked;
    for (const auto& c : cases) {
        WriteBytes(src + c.file, CameraJpeg(c.exif, Bytes()));
        Add(src + c.file);
        if (!c.folder) {
            asked.push_back(std::string("date ") + c.file);
            cat->dates.push_back({XFR_DATE_YES, COleDateTime(2022, 2, 2, 0, 0, 0)});
        }
    }
    Run(dst, 1);
    EXPECT_EQ(cat->result, 0);
    EXPECT_EQ(cat->shown, 0);
    EXPECT_EQ(cat->done, (int)(sizeof cases / sizeof cases[0]));
    EXPECT_EQ(cat->log, asked);
    for (const auto& c : cases)
        EXPECT_EQ(ReadBytes(dst + (c.folder ? c.folder : "2022\\02\\02\\") + c.file), ReadBytes(src + c.file))
            << c.file;
}

TEST_F(Transfer, DateQuestionCancelledStopsWithItemsDoneKept)
{
    WriteBytes(src + "d1.jpg", CameraJpeg("2021:01:02 00:30:00", Bytes()));
    WriteBytes(src + "u1.jpg", Fixture("picture.jpg"));
    Add(src + "d1.jpg");
    Add(src + "u1.jpg");
    Run(dst, 1);
    EXPECT_EQ(cat->result, 19);
    EXPECT_EQ(cat->done, 1);
    EXPECT_TRUE(cat->endState);
    EXPECT_EQ(cat->percentAtEnd, "50%");
    EXPECT_TRUE(Exists(dst + "2021\\01\\02\\d1.jpg"));
}

TEST_F(Transfer, ErrorsStopTheRunAndKeepWhatWasDone)
{
    // -10: a source that went away (a card pulled), -9: a destination that
    // cannot be written.
    WriteBytes(src + "a.jpg", Text("a"));
    WriteBytes(src + "b.jpg", Text("b"));
    Add(src + "a.jpg");
    Add(src + "b.jpg");
    DeleteFileA((src + "b.jpg").c_str());
    Run(dst, 0);
    EXPECT_EQ(cat->result, -10);
    EXPECT_EQ(cat->shown, -10);
    EXPECT_EQ(cat->done, 1);
    EXPECT_EQ(TextOf(dst + "a.jpg"), "a");

    NewCatalog();
    Add(src + "a.jpg");
    Run(root + "missing\\", 0);
    EXPECT_EQ(cat->result, -9);
    EXPECT_EQ(cat->done, 0);
}

// T: is a 4 MB volume: a file that does not fit stops the run with -8 and
// the items before it stay; a write that runs out of room leaves nothing.
TEST_F(Transfer, FullVolume)
{
    ULARGE_INTEGER freeBytes;
    if (!GetDiskFreeSpaceExA("T:\\", &freeBytes, nullptr, nullptr) || freeBytes.QuadPart > (64u << 20))
        GTEST_SKIP() << "T: is not a small volume here";
    std::string target = "T:\\xfer\\";
    RemoveTree(target.substr(0, target.size() - 1));
    CreateDirectoryA(target.c_str(), nullptr);
    Bytes big((size_t)freeBytes.QuadPart + (1 << 20), 0x5A);
    WriteBytes(src + "a.jpg", Text("small"));
    WriteBytes(src + "b.jpg", big);
    Add(src + "a.jpg");
    Add(src + "b.jpg");
    Run(target, 0);
    EXPECT_EQ(cat->result, -8);
    EXPECT_EQ(cat->shown, -8);
    EXPECT_EQ(cat->done, 1);
    EXPECT_EQ(TextOf(target + "a.jpg"), "small");
    EXPECT_FALSE(Exists(target + "b.jpg"));

    // The writes themselves, past the space check: whole or absent, and an
    // existing picture stays as it was.
    WriteBytes(target + "keep.jpg", Text("keep"));
    EXPECT_EQ(CSourceCatalogCtrl::CopyFileWhole((src + "b.jpg").c_str(), (target + "b.jpg").c_str(), TRUE), -8);
    EXPECT_EQ(CSourceCatalogCtrl::CopyFileWhole((src + "b.jpg").c_str(), (target + "keep.jpg").c_str(), TRUE), -8);
    EXPECT_EQ(CSourceCatalogCtrl::WriteFileWhole(big.data(), (DWORD)big.size(), (target + "c.jpg").c_str(), TRUE),
              -8);
    EXPECT_FALSE(Exists(target + "b.jpg"));
    EXPECT_FALSE(Exists(target + "c.jpg"));
    EXPECT_EQ(TextOf(target + "keep.jpg"), "keep");
    EXPECT_EQ(TempFilesIn(target.substr(0, target.size() - 1)), 0);
    RemoveTree(target.substr(0, target.size() - 1));
}

}  // namespace

namespace {

std::string BuildDir()
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir = exe;
    dir = dir.substr(0, dir.rfind('\\'));            // tests\xfrthread
    dir = dir.substr(0, dir.rfind('\\'));            // tests
    return dir.substr(0, dir.rfind('\\') + 1);       // the build folder
}

// The card in R: (build\cards\r\card), emptied.
std::string CardRoot()
{
    RemoveTree("R:\\DCIM");
    RemoveTree("R:\\IM01NORV");
    return "R:\\";
}

// The output of "reg query <key> /v <value>".
std::string RegQuery(const std::string& key, const char* value)
{
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, TRUE};
    HANDLE readEnd, writeEnd;
    if (!CreatePipe(&readEnd, &writeEnd, &sa, 0))
        return std::string();
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA si = {sizeof si};
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = si.hStdError = writeEnd;
    si.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    std::string command = "reg.exe query \"" + key + "\" /v " + value;
    std::vector<char> line(command.begin(), command.end());
    line.push_back(0);
    PROCESS_INFORMATION pi = {};
    std::string out;
    if (CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi)) {
        CloseHandle(writeEnd);
        writeEnd = nullptr;
        char buffer[512];
        DWORD got;
        while (ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got)
            out.append(buffer, got);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    if (writeEnd)
        CloseHandle(writeEnd);
    CloseHandle(readEnd);
    return out;
}

// The catalogue lists the camera itself, as the camera page does: every
// picture a file of the first temporary folder (a thumbnail rewritten with
// its time, or an empty file where the camera's thumbnail is missing or
// broken), every sound beside its picture, all shown.
void ListCamera(CCameraConnection& connection, TestCatalog& cat)
{
    cat.SetCameraSource(TRUE);
    cat.SetConnection(&connection);
    ASSERT_EQ(cat.LoadCameraList(), 0);
    ASSERT_EQ(cat.LoadCameraThumbnails(), 0);
    int pictures = cat.CountCameraPictures();
    ASSERT_TRUE(PumpUntil([&] { return cat.GetItemCount() == pictures; })) << cat.GetItemCount() << " of " << pictures;
}

// The files of the folder where camera items are downloaded for a run.
std::vector<std::string> DownloadsLeft() { return FilesIn(std::string(GetTransferTempFolder("ROZAvaz2")) + "\\"); }

}  // namespace

// A camera and a card into the calendar: each picture in the day folder of
// its DateTimeOriginal (00:30 shots in January and July, in a zone with
// summer time), the movie in its creation's local day, sounds beside their
// pictures, a camera picture without a thumbnail like any other, pictures
// dated outside the calendar's years in the day the user chose for them,
// every file equal to its source, no download left behind; "Browse images now." leaves
// RunOnce = 1900 for the launcher (read with reg.exe). check_outside.py
// checks the tree again with exiftool and sha256sum.
TEST_F(Transfer, CameraAndCardIntoTheCalendar)
{
    CCameraConnection::SetWaitFunction(NoWait);
    CameraFolder camera("calendar");
    camera.Settings("[camera]\r\nType=DZ300\r\nSteps=4\r\n");
    const std::pair<const char*, Bytes> onCamera[] = {
        {"DCIM\\100NORVA\\IMG_0001.JPG", CameraJpeg("2021:01:10 00:30:00", Fixture("thumb.jpg"))},
        {"DCIM\\100NORVA\\IMG_0002.JPG", CameraJpeg("2021:07:10 00:30:00", Fixture("thumb.jpg"))},
        {"DCIM\\100NORVA\\IMG_0002.WAV", Marked("x.wav", "camera sound")},
        {"DCIM\\100NORVA\\MVI_0003.MOV", Fixture("movie.mov")},
        {"DCIM\\100NORVA\\MVI_0003.THM", CameraJpeg("2020:07:15 00:30:00", Bytes())},
        {"DCIM\\100NORVA\\IMG_0004.JPG", CameraJpeg("2021:01:12 00:30:00", Bytes())},
    };
    for (const auto& f : onCamera)
        camera.Put(f.first, f.second);
    camera.Attach();

    std::string calendar = TransferDir() + "calendar";
    RemoveTree(calendar);
    CreateDirectoryA(calendar.c_str(), nullptr);
    calendar += "\\";
    CCameraConnection connection;
    ListCamera(connection, *cat);
    cat->endChoice = 1;
    Run(calendar, 1);
    CameraFolder::Detach();
    EXPECT_EQ(cat->result, 0);
    EXPECT_EQ(cat->done, 4);
    EXPECT_TRUE(cat->log.empty());
    EXPECT_EQ(DownloadsLeft(), std::vector<std::string>());

    // The card: its pictures also kept in the test folder, for the check.
    std::string card = CardRoot() + "DCIM\\100NORVA\\";
    std::string originals = TransferDir() + "card-originals\\";
    RemoveTree(originals.substr(0, originals.size() - 1));
    const std::pair<const char*, Bytes> onCard[] = {
        {"CARD_001.JPG", CameraJpeg("2021:01:11 00:30:00", Bytes())},
        {"CARD_002.JPG", CameraJpeg("2021:07:11 00:30:00", Bytes())},
        {"CARD_002.WAV", Marked("x.wav", "card sound")},
        {"CARD_003.JPG", CameraJpeg("1965:05:01 10:00:00", Bytes())},
        {"CARD_004.JPG", CameraJpeg("2051:01:01 10:00:00", Bytes())},
    };
    for (const auto& f : onCard) {
        WriteBytes(card + f.first, f.second);
        WriteBytes(originals + f.first, f.second);
    }
    NewCatalog();
    for (const char* f : {"CARD_001.JPG", "CARD_002.JPG", "CARD_003.JPG", "CARD_004.JPG"})
        Add(card + f);
    cat->dates = {{XFR_DATE_YES, COleDateTime(2021, 1, 13, 0, 0, 0)}, {XFR_DATE_YES, COleDateTime(2021, 1, 14, 0, 0, 0)}};
    cat->endChoice = XFR_END_BROWSE;
    CString key;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key));
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "RunOnce");
    Run(calendar, 1);
    EXPECT_EQ(cat->result, 0);
    EXPECT_EQ(cat->done, 4);
    EXPECT_EQ(cat->log, (std::vector<std::string>{"date CARD_003.JPG", "date CARD_004.JPG"}));
    // Read as the launcher's user would: Wine's reg.exe.
    std::string query = RegQuery("HKCU\\" + std::string((const char*)key), "RunOnce");
    EXPECT_NE(query.find("REG_DWORD"), std::string::npos) << query;
    EXPECT_NE(query.find("0x76c"), std::string::npos) << query;
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "RunOnce");

    // The movie's creation time is 2020-07-14 22:30 UTC.
    SYSTEMTIME utc = {2020, 7, 2, 14, 22, 30, 0, 0}, local;
    SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local);
    char movieDay[16];
    snprintf(movieDay, sizeof movieDay, "2020\\%02d\\%02d\\", local.wMonth, local.wDay);
    const std::pair<std::string, std::string> placed[] = {
        {"2021\\01\\10\\IMG_0001.JPG", camera.Root() + "DCIM\\100NORVA\\IMG_0001.JPG"},
        {"2021\\07\\10\\IMG_0002.JPG", camera.Root() + "DCIM\\100NORVA\\IMG_0002.JPG"},
        {"2021\\07\\10\\IMG_0002.WAV", camera.Root() + "DCIM\\100NORVA\\IMG_0002.WAV"},
        {std::string(movieDay) + "MVI_0003.MOV", camera.Root() + "DCIM\\100NORVA\\MVI_0003.MOV"},
        {"2021\\01\\11\\CARD_001.JPG", originals + "CARD_001.JPG"},
        {"2021\\07\\11\\CARD_002.JPG", originals + "CARD_002.JPG"},
        {"2021\\07\\11\\CARD_002.WAV", originals + "CARD_002.WAV"},
        {"2021\\01\\12\\IMG_0004.JPG", camera.Root() + "DCIM\\100NORVA\\IMG_0004.JPG"},
        {"2021\\01\\13\\CARD_003.JPG", originals + "CARD_003.JPG"},
        {"2021\\01\\14\\CARD_004.JPG", originals + "CARD_004.JPG"},
    };
    std::string base = TransferDir();
    for (const auto& p : placed) {
        Bytes got = ReadBytes(calendar + p.first);
        EXPECT_FALSE(got.empty()) << p.first;
        EXPECT_EQ(got, ReadBytes(p.second)) << p.first;
        std::string source = p.second.substr(base.size()), file = "calendar\\" + p.first;
        for (std::string* s : {&source, &file})
            std::replace(s->begin(), s->end(), '\\', '/');
        // The day of an undated picture is the user's: marked for the check.
        bool asked = p.first.find("CARD_003") != std::string::npos || p.first.find("CARD_004") != std::string::npos;
        Note("calendar", "placed " + file + " " + source + (asked ? " asked" : ""));
    }

    // The same card into a date folder prepared by the caller.
    std::string fixed = TransferDir() + "fixed-day";
    RemoveTree(fixed);
    CreateDirectoryA(fixed.c_str(), nullptr);
    NewCatalog();
    Add(card + "CARD_001.JPG");
    Add(card + "CARD_002.JPG");
    Run(fixed, 2);
    EXPECT_EQ(cat->result, 0);
    for (const char* f : {"CARD_001.JPG", "CARD_002.JPG", "CARD_002.WAV"})
        EXPECT_EQ(ReadBytes(fixed + "\\" + f), ReadBytes(originals + f)) << f;
}

// A camera that fails in the middle of a run and a card pulled in the
// middle of a run: the message of the failure, the items before it stay
// whole, nothing cut short under a final name.
TEST_F(Transfer, CameraFailsOrCardIsPulledMidRun)
{
    CCameraConnection::SetWaitFunction(NoWait);
    CameraFolder camera("failing");
    camera.Settings("[camera]\r\nType=DZ300\r\n");
    camera.Put("DCIM\\100NORVA\\IMG_0001.JPG", CameraJpeg("2021:02:01 10:00:00", Fixture("thumb.jpg")));
    camera.Put("DCIM\\100NORVA\\IMG_0002.JPG", CameraJpeg("2021:02:02 10:00:00", Fixture("thumb.jpg")));
    camera.Attach();
    CCameraConnection connection;
    ListCamera(connection, *cat);
    // From now on the second download fails: the camera cannot read it.
    camera.Settings("[camera]\r\nType=DZ300\r\n[errors]\r\nget_picture_buffer=1,4,1\r\n");
    camera.Attach();
    Run(dst, 1);
    CameraFolder::Detach();
    EXPECT_EQ(cat->result, 4);
    EXPECT_EQ(cat->shown, 4);
    EXPECT_EQ(cat->done, 1);
    EXPECT_EQ(ReadBytes(dst + "2021\\02\\01\\IMG_0001.JPG"), ReadBytes(camera.Root() + "DCIM\\100NORVA\\IMG_0001.JPG"));
    EXPECT_FALSE(Exists(dst + "2021\\02\\02\\IMG_0002.JPG"));
    EXPECT_EQ(DownloadsLeft(), std::vector<std::string>());

    // The card: pulled while the first item's question is open.
    std::string card = CardRoot() + "DCIM\\100NORVA\\";
    WriteBytes(card + "A.JPG", Marked("a.jpg", "new:a.jpg"));
    WriteBytes(card + "B.JPG", Marked("b.jpg", "new:b.jpg"));
    WriteBytes(dst + "A.JPG", Marked("a.jpg", "old:a.jpg"));
    NewCatalog();
    Add(card + "A.JPG");
    Add(card + "B.JPG");
    std::string slot = BuildDir() + "cards\\r\\card";
    cat->onOverwrite = [&] { ASSERT_TRUE(MoveFileA(slot.c_str(), (slot + "-pulled").c_str())); };
    cat->overwrite = {KEM_OVERWRITE_SKIP};
    Run(dst, 0);
    MoveFileA((slot + "-pulled").c_str(), slot.c_str());
    EXPECT_EQ(cat->result, -10);
    EXPECT_EQ(cat->shown, -10);
    EXPECT_EQ(cat->done, 1);
    EXPECT_EQ(TextOf(dst + "A.JPG"), "old:a.jpg");
    EXPECT_FALSE(Exists(dst + "B.JPG"));
    EXPECT_EQ(TempFilesIn(dst.substr(0, dst.size() - 1)), 0);
}

// Runs killed at random moments, from a card and from a slowed camera:
// every file under a final name in the calendar equals its source, and the
// next run removes what a killed one left under temporary names. The runs
// are this program started again for TransferKill.Child.
namespace {

const char kKillChild[] = "KEM_XFR_KILL_CHILD";

std::string KillRoot() { return TransferDir() + "killed\\"; }

// Every file below the folder (not the album files), by its path.
void FilesBelow(const std::string& folder, std::vector<std::string>& files)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        std::string name = fd.cFileName, path = folder + "\\" + name;
        if (name == "." || name == "..")
            continue;
        if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            FilesBelow(path, files);
        else if (_stricmp(name.c_str(), "kemalbum.inf") != 0)
            files.push_back(path);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}

// A temporary name of a copy, or of the album files the calendar's folders
// get (a run killed while it makes a day folder may leave one of those).
bool IsTempName(const std::string& path)
{
    std::string name = NameOf(path);
    return name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".tmp") == 0;
}
bool IsCopyTempName(const std::string& path) { return NameOf(path).compare(0, 3, "~kx") == 0; }

class KillCatalog : public TestCatalog {
protected:
    int WaitEndChoice() override { return 1; }
};

}  // namespace

TEST(TransferKill, Child)
{
    char kind[16] = "";
    if (!GetEnvironmentVariableA(kKillChild, kind, sizeof kind))
        GTEST_SKIP() << "started by TransferKill.KilledRunsLeaveOnlyWholeFiles";
    CoInitialize(nullptr);
    CCameraConnection::SetWaitFunction(NoWait);
    KillCatalog cat;
    ASSERT_TRUE(cat.CreateKem(CRect(0, 0, 300, 200), &SharedHost(), 15002, WS_CHILD | WS_VISIBLE));
    cat.overwrite.assign(100, KEM_OVERWRITE_ALL);
    CCameraConnection connection;
    std::string calendar = KillRoot() + "calendar";
    if (strcmp(kind, "camera") == 0) {
        ListCamera(connection, cat);
    } else {
        std::vector<std::string> files;
        FilesBelow(KillRoot() + "card", files);
        for (const std::string& f : files)
            ASSERT_TRUE(cat.AddData(f.c_str(), 0));
    }
    ASSERT_TRUE(cat.StartTransfer(calendar.c_str(), FALSE, 1));
    ASSERT_TRUE(PumpUntil([&] { return cat.finished; }));
    EXPECT_EQ(cat.result, 0);
    cat.DestroyWindow();
    CoUninitialize();
}

TEST(TransferKill, KilledRunsLeaveOnlyWholeFiles)
{
    std::string root = KillRoot();
    RemoveTree(root.substr(0, root.size() - 1));
    CreateDirectoryA(root.c_str(), nullptr);
    CreateDirectoryA((root + "calendar").c_str(), nullptr);
    // Sources: on the card 16 pictures of 1.5 MB over four days, on the camera
    // 6 pictures read slowly; the names differ, so each file in the
    // calendar has one source.
    std::map<std::string, std::string> sources;   // file name: source path
    Bytes padding(3 << 19);
    for (size_t i = 0; i < padding.size(); ++i)
        padding[i] = (BYTE)(i * 7 + i / 4096);
    for (int i = 1; i <= 16; ++i) {
        char name[32], date[32];
        snprintf(name, sizeof name, "C%03d.JPG", i);
        snprintf(date, sizeof date, "2022:03:%02d 00:30:%02d", 1 + i % 4, i);
        Bytes picture = CameraJpeg(date, Bytes());
        picture.insert(picture.end(), padding.begin(), padding.end());
        WriteBytes(root + "card\\" + name, picture);
        sources[name] = root + "card\\" + name;
    }
    CameraFolder camera("killed");
    camera.Settings("[camera]\r\nType=DZ300\r\nSteps=10\r\nDelay=15\r\n");
    for (int i = 1; i <= 6; ++i) {
        char name[32], date[32];
        snprintf(name, sizeof name, "IMG_%04d.JPG", i);
        snprintf(date, sizeof date, "2022:04:%02d 12:00:00", 1 + i % 2);
        camera.Put(std::string("DCIM\\100NORVA\\") + name, CameraJpeg(date, Fixture("thumb.jpg")));
        sources[name] = camera.Root() + "DCIM\\100NORVA\\" + name;
    }
    camera.Attach();

    auto start = [&](const char* kind) {
        HANDLE child = FnpStartTestChild("TransferKill.Child", kKillChild, kind);
        EXPECT_NE(child, nullptr);
        return child;
    };
    auto checkCalendar = [&](int* temporary) {
        std::vector<std::string> files;
        FilesBelow(root + "calendar", files);
        size_t whole = 0;
        for (const std::string& f : files) {
            if (IsTempName(f)) {
                *temporary += IsCopyTempName(f);
                continue;
            }
            ++whole;
            auto s = sources.find(NameOf(f));
            EXPECT_NE(s, sources.end()) << f;
            if (s != sources.end()) {
                EXPECT_EQ(ReadBytes(f), ReadBytes(s->second)) << f;
            }
        }
        return whole;
    };
    srand(GetTickCount());
    int killed = 0, leftovers = 0;
    for (int round = 0; round < 6; ++round) {
        const char* kind = round % 2 ? "camera" : "card";
        auto files = [&] { std::vector<std::string> now; FilesBelow(root + "calendar", now); return now.size(); };
        size_t before = files();
        HANDLE child = start(kind);
        // Killed once it has begun to write, a moment later.
        if (FnpKillOnceWriting(child, files, before, 400))
            ++killed;
        CloseHandle(child);
        checkCalendar(&leftovers);
    }
    // Whole runs afterwards: everything arrives, nothing temporary stays,
    // also what a run killed on another machine left in a day folder.
    WriteBytes(root + "calendar\\2022\\03\\02\\~kxf12AB.tmp", Bytes(100, 1));
    for (const char* kind : {"card", "camera"}) {
        HANDLE child = start(kind);
        WaitForSingleObject(child, INFINITE);
        DWORD code = 1;
        GetExitCodeProcess(child, &code);
        EXPECT_EQ(code, 0u) << kind;
        CloseHandle(child);
    }
    CameraFolder::Detach();
    int temporary = 0;
    EXPECT_EQ(checkCalendar(&temporary), sources.size());
    EXPECT_EQ(temporary, 0);
    printf("%d of 6 runs killed; %d temporary files seen after them, all removed by the next runs\n", killed,
           leftovers);
}
