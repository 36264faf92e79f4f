// The transfer worker of the source catalogue: the copy rules answered
// from tables, dating, errors that stop a run with the items done kept,
// writes that are whole or absent, and a card and the simulated camera
// brought into the calendar (checked again by exiftool and sha256sum in
// check_outside.py).
#include <gtest/gtest.h>
#include "camerafixture.h"
#include "xfrthread.h"
#include <kemlwapi.h>
#include <kemdefs.h>
#include <deque>
#include <functional>
#include <map>

namespace {

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Pumps until the condition holds; a hang guard only.
template <class F>
bool PumpUntil(F cond)
{
    DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > 120000)
            return false;
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
    }
    return true;
}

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
        auto put32 = [&](DWORD v) { b.insert(b.end(), (BYTE*)&v, (BYTE*)&v + 4); };
        auto tag = [&](const char* t) { b.insert(b.end(), t, t + 4); };
        tag("RIFF");
        put32(36 + (DWORD)mark.size());
        tag("WAVE");
        tag("fmt ");
        put32(16);
        const BYTE format[16] = {1, 0, 1, 0, 0x40, 0x1F, 0, 0, 0x40, 0x1F, 0, 0, 1, 0, 8, 0};
        b.insert(b.end(), format, format + 16);
        tag("data");
        put32((DWORD)mark.size());
    }
    b.insert(b.end(), mark.begin(), mark.end());
    return b;
}

// The mark at the file's end (the marks of the copy rules are 9 bytes);
// the whole of a shorter file; empty when the file is missing.
std::string TextOf(const std::string& path)
{
    Bytes b = ReadBytes(path);
    return std::string(b.end() - std::min<size_t>(b.size(), 9), b.end());
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Files whose names a killed or failed write would leave.
int TempFilesIn(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\~kxf*.tmp").c_str(), &fd);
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
    std::deque<std::string> renames;   // "" cancels the rename dialog
    std::deque<std::pair<int, COleDateTime>> dates;
    std::vector<std::string> log;
    int endChoice = 1;
    int result = 1000, done = -1, shown = 0;
    bool finished = false, endState = false;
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
        log.push_back(withSound ? "rename pair" : "rename");
        std::string name = renames.empty() ? "" : renames.front();
        if (!renames.empty())
            renames.pop_front();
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
        return endChoice;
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
// its sound) into a destination holding `existing` ("old:" contents, some
// read-only), answers the questions from its scripts, and ends with the
// result, the items done, the questions asked and the files it left.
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
         {KEM_OVERWRITE_RENAME, KEM_OVERWRITE_RENAME}, {"", "a2.jpg"}, {"ask a.jpg", "rename", "ask a.jpg", "rename"},
         0, 1, {{"a.jpg", "old:a.jpg"}, {"a2.jpg", "new:a.jpg"}}},
        {"rename all asks only for names", {"a.jpg", "b.jpg"}, {"a.jpg", "b.jpg"}, {}, {KEM_OVERWRITE_RENAME_ALL},
         {"a2.jpg", "b2.jpg"}, {"ask a.jpg", "rename", "rename"}, 0, 2,
         {{"a.jpg", "old:a.jpg"}, {"a2.jpg", "new:a.jpg"}, {"b.jpg", "old:b.jpg"}, {"b2.jpg", "new:b.jpg"}}},
        {"cancel stops before anything is copied", {"a.jpg", "b.jpg"}, {"a.jpg"}, {}, {IDCANCEL}, {}, {"ask a.jpg"},
         19, 0, {{"a.jpg", "old:a.jpg"}, {"b.jpg", ""}}},
        {"a read-only file is never replaced", {"a.jpg", "b.jpg"}, {"a.jpg"}, {"a.jpg"}, {KEM_OVERWRITE_THIS}, {},
         {"ask a.jpg"}, -7, 0, {{"a.jpg", "old:a.jpg"}, {"b.jpg", ""}}},
        {"a picture with its sound: the sound's target is asked about", {"p.jpg+wav"}, {"p.wav"}, {},
         {KEM_OVERWRITE_THIS}, {}, {"ask p.wav"}, 0, 1, {{"p.jpg", "new:p.jpg"}, {"p.wav", "new:p.wav"}}},
        {"a renamed pair keeps together", {"p.jpg+wav"}, {"p.jpg"}, {}, {KEM_OVERWRITE_RENAME}, {"q.jpg"},
         {"ask p.jpg", "rename pair"}, 0, 1,
         {{"p.jpg", "old:p.jpg"}, {"q.jpg", "new:p.jpg"}, {"q.wav", "new:p.wav"}, {"p.wav", ""}}},
    };
    for (const CopyCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        for (std::string f : c.files) {
            bool sound = f.size() > 4 && f.substr(f.size() - 4) == "+wav";
            if (sound) {
                f = f.substr(0, f.size() - 4);
                std::string wav = f.substr(0, f.rfind('.')) + ".wav";
                WriteBytes(src + wav, Marked(wav, "new:" + wav));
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
                EXPECT_EQ(TextOf(dst + a.first), a.second) << a.first;
        }
        EXPECT_EQ(TempFilesIn(dst), 0);
        // The end: a failure is shown, a cancel without items closes
        // silently, anything else ends in the end state.
        EXPECT_EQ(cat->shown, c.result == 0 || c.result == 19 ? 0 : c.result);
        EXPECT_EQ(cat->endState, c.result == 0 || (c.result == 19 && c.done > 0));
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
    for (const char* f : {"m0.mov", "d1.jpg", "u1.jpg", "p0.jpg", "mv.mov", "u2.jpg"})
        Add(src + f);
    cat->SetStoreDate(src + "m0.mov", "2005:01:01 00:00:00");
    cat->SetStoreDate(src + "p0.jpg", "2005:01:01 00:00:00");
    cat->dates = {{XFR_DATE_YESALL, COleDateTime(2021, 3, 4, 0, 0, 0)}};
    std::string calendar = root + "calendar\\";
    CreateDirectoryA(calendar.c_str(), nullptr);
    Run(calendar, 1);
    EXPECT_EQ(cat->result, 0);
    EXPECT_EQ(cat->done, 6);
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
    };
    for (const auto& p : placed)
        EXPECT_EQ(ReadBytes(calendar + p.second + p.first), ReadBytes(src + p.first)) << p.first;
    EXPECT_EQ(std::string((const char*)cat->GetFirstFolder()), calendar + "2021\\03\\04\\");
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
