// The file rename dialog: new paths and numbering, the batch rename in
// passes with linked sounds (rotations, swaps, failures), and the single
// and batch forms driven through their controls.
#include <gtest/gtest.h>
#include <kemuifrw/rename.h>
#include <kemuifrw/shellop.h>
#include "album_ui.h"
#include <memory>
#include <string>

namespace {

// Checks the rename code at three levels: the functions that build and correct names,
// KemRenameFileList working on real files, and CKemRenameDlg driven through its controls. The list
// tests create files through env, describe each move with Add, run the batch, then read the
// contents back to see which file ended up under which name. One test starts this same program
// again as a child and kills it during a batch. The dialog tests hand WhenDialogShows a handler
// before they call DoModal, because DoModal does not return until the dialog closes.
struct Files : ::testing::Test {
    AlbumEnv env;
    // Holds each record in an allocation of its own, so the pointers in records stay valid when
    // this vector grows.
    std::vector<std::unique_ptr<tagKemRenameRecord>> owned;
    std::vector<tagKemRenameRecord*> records;
    void SetUp() override { env.Open(); }
    void TearDown() override { env.Close(); }
    std::string P(const std::string& name) { return env.Path(name); }
    // Describes one move but creates no file; the test does that with env.File. The order of calls
    // is the order of the batch. Add("A.jpg", "B.jpg", true) describes A.jpg to B.jpg and A.wav to
    // B.wav in the same folder.
    tagKemRenameRecord* Add(const std::string& from, const std::string& to, bool linked = false)
    {
        owned.emplace_back(new tagKemRenameRecord());
        tagKemRenameRecord* r = owned.back().get();
        r->strPath = P(from).c_str();
        r->strName = from.c_str();
        r->strNewPath = P(to).c_str();
        // The sorting test uses the same zero date for a record that has no date.
        r->date = COleDateTime(0.0);
        // Both sound paths are filled in below for every record, so this flag alone tells a
        // picture with a sound from one without.
        r->dwLinked = linked ? 0x20 : 0;
        // The old name is passed as if it had been typed: its extension is dropped and .wav put in
        // its place, so A.jpg gives A.wav.
        r->strSound = KemRenameNewFilePath(r->strPath, r->strName, TRUE);
        r->strNewSound = KemRenameNewFilePath(r->strNewPath, to.c_str(), TRUE);
        records.push_back(r);
        return r;
    }
};

// The folder comes from the path, the base name from the typed text, and the extension from the
// path, or .wav for a sound. A path without an extension gives a name without one.
TEST(RenameNames, NewFilePath)
{
    struct Case {
        const char* path;
        const char* typed;
        BOOL sound;
        const char* result;
    } cases[] = {
        {"C:\\p\\a.jpg", "b", FALSE, "C:\\p\\b.jpg"},
        {"C:\\p\\a.jpg", "b.x.png", FALSE, "C:\\p\\b.x.jpg"},   // the typed extension is dropped
        {"C:\\p\\a.jpg", "b", TRUE, "C:\\p\\b.wav"},
        {"C:\\p.d\\a", "b", FALSE, "C:\\p.d\\b"},               // a dot in a folder is no extension
        {"C:\\p.d\\a", "b", TRUE, "C:\\p.d\\b.wav"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(KemRenameNewFilePath(c.path, c.typed, c.sound)), c.result) << c.path << " " << c.typed;
}

TEST(RenameNames, NumberCorrections)
{
    // Twelve files from 1 end at 12, so one digit becomes two. Ten from 9995 would end at 10004,
    // past 9999, so the start goes back to 1. Five from 3 end at 7, which fits one digit, and
    // nothing changes. The row with start 10000 and 0 digits shows that two corrections can be
    // reported together.
    struct Case {
        int count, start, digits;
        int flags, startAfter, digitsAfter;
    } cases[] = {
        {12, 1, 1, KEM_RENAME_DIGITS_WIDENED, 1, 2},
        {10, 9995, 4, KEM_RENAME_START_RESET, 1, 4},
        {3, 1, 5, KEM_RENAME_DIGITS_RANGE, 1, 4},
        {3, 0, 4, KEM_RENAME_START_RANGE, 1, 4},
        {3, 10000, 0, KEM_RENAME_START_RANGE | KEM_RENAME_DIGITS_RANGE, 1, 4},
        {5, 3, 1, 0, 3, 1},
    };
    for (const Case& c : cases) {
        // The call corrects its arguments in place, so it works on copies and the table row stays
        // as written.
        int start = c.start, digits = c.digits;
        EXPECT_EQ(KemRenameCorrectNumbers(c.count, start, digits), c.flags) << c.count << " " << c.start;
        EXPECT_EQ(start, c.startAfter);
        EXPECT_EQ(digits, c.digitsAfter);
    }
}

TEST(RenameNames, BaseAndDateNames)
{
    tagKemRenameRecord a, b, c;
    a.strName = "x.jpg";
    a.date = COleDateTime(2003, 4, 5, 10, 0, 0);
    b.strName = "y.JPG";
    b.date = COleDateTime(1965, 12, 31, 0, 0, 0);   // outside 1970-2037, kept
    c.strName = "noext";
    c.date = COleDateTime(2040, 1, 2, 0, 0, 0);
    std::vector<tagKemRenameRecord*> list = {&a, &b, &c};
    // Format -1 takes the given base text and ignores the dates. Each file keeps its own
    // extension, letter case included, and a name without one gets none.
    KemRenameMakeNames(list, "Trip", -1, 1, 4);
    EXPECT_EQ(Str(a.strNewName), "Trip_0001.jpg");
    EXPECT_EQ(Str(b.strNewName), "Trip_0002.JPG");
    EXPECT_EQ(Str(c.strNewName), "Trip_0003");
    // With a format of 0 or more the date replaces the base, which is empty here. Format 5 puts
    // the four-digit year first, then month and day.
    KemRenameMakeNames(list, "", 5, 9998, 4);   // 9999 then wraps to 1
    EXPECT_EQ(Str(a.strNewName), "20030405_9998.jpg");
    EXPECT_EQ(Str(b.strNewName), "19651231_9999.JPG");
    EXPECT_EQ(Str(c.strNewName), "20400102_0001");
    // The date is 5 April 2003, so day, month and year all differ and a wrong order shows up:
    // 040503 is month, day, year, and 050403 is day, month, year.
    const char* expected[] = {"040503_01.jpg", "04052003_01.jpg", "050403_01.jpg", "05042003_01.jpg", "030405_01.jpg"};
    for (int f = 0; f < 5; ++f) {
        KemRenameMakeNames(list, "", f, 1, 2);
        EXPECT_EQ(Str(a.strNewName), expected[f]) << f;
    }
    // Sorting by date: dated first in date order, then by path.
    a.strPath = "C:\\b";
    b.strPath = "C:\\c";
    c.strPath = "C:\\A";
    // This record now has the lowest path but no date, so it must come last by date and first by
    // path.
    c.date = COleDateTime(0.0);
    // Only the pointers in the list change places; a, b and c stay where they are. 1965 comes
    // before 2003, hence b, then a.
    KemRenameSort(list, TRUE);
    EXPECT_EQ(list[0], &b);
    EXPECT_EQ(list[1], &a);
    EXPECT_EQ(list[2], &c);
    KemRenameSort(list, FALSE);
    EXPECT_EQ(list[0], &c);
}

// A.jpg is listed before B.jpg but can take that name only after B.jpg has become C.jpg, so one
// run through the list in order is not enough. X and Y each wait for the other, so neither can
// start and both keep their contents.
TEST_F(Files, RotationSucceedsAndSwapIsReported)
{
    env.File("A.jpg", "a");
    env.File("B.jpg", "b");
    env.File("X.jpg", "x");
    env.File("Y.jpg", "y");
    Add("A.jpg", "B.jpg");   // waits for B to move on
    Add("B.jpg", "C.jpg");
    Add("X.jpg", "Y.jpg");   // a swap cannot be done
    Add("Y.jpg", "X.jpg");
    CStringArray failed;
    EXPECT_EQ(KemRenameFileList(records, failed), 2);
    EXPECT_EQ(env.Read("B.jpg"), "a");
    EXPECT_EQ(env.Read("C.jpg"), "b");
    EXPECT_EQ(env.Read("X.jpg"), "x");
    EXPECT_EQ(env.Read("Y.jpg"), "y");
    ASSERT_EQ(failed.GetSize(), 2);   // both files of the swap are named
    // Finding the path at position 0 means the entry begins with the source file; whatever text
    // follows it is left open.
    EXPECT_EQ(Str(failed[0]).find(P("X.jpg")), 0u);
    EXPECT_EQ(Str(failed[1]).find(P("Y.jpg")), 0u);
}

// The same chain as above, but with sounds: A.wav must also wait until B.wav has left its name,
// and each sound has to end up beside its own picture.
TEST_F(Files, LinkedSoundsMoveWithTheirPictures)
{
    env.File("A.jpg", "a");
    env.File("A.wav", "as");
    env.File("B.jpg", "b");
    env.File("B.wav", "bs");
    env.File("M.jpg", "m");   // its source vanishes: reported, others go on
    Add("A.jpg", "B.jpg", true);
    Add("B.jpg", "C.jpg", true);
    Add("M.jpg", "N.jpg");
    ::DeleteFileA(P("M.jpg").c_str());
    CStringArray failed;
    // A picture and its sound count as one, so two linked pairs give 2, not 4.
    EXPECT_EQ(KemRenameFileList(records, failed), 2);
    EXPECT_EQ(env.Read("B.jpg"), "a");
    EXPECT_EQ(env.Read("B.wav"), "as");
    EXPECT_EQ(env.Read("C.jpg"), "b");
    EXPECT_EQ(env.Read("C.wav"), "bs");
    EXPECT_FALSE(env.Exists("A.wav"));
    ASSERT_EQ(failed.GetSize(), 1);
    EXPECT_EQ(Str(failed[0]).find(P("M.jpg")), 0u);
}

// The picture A.jpg can be moved while its sound cannot. The pair must stay together, so the
// picture has to be back under its old name at the end.
TEST_F(Files, FailedSoundRenameMovesThePictureBack)
{
    env.File("A.jpg", "a");
    env.File("A.wav", "as");
    env.File("D.jpg", "d");
    Add("A.jpg", "Z.jpg", true);
    // An unrelated record after the failing one shows that the batch goes on.
    Add("D.jpg", "E.jpg");
    // The sound is held open without sharing, so it cannot be moved.
    HANDLE held = ::CreateFileA(P("A.wav").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CStringArray failed;
    // The result is kept in a variable so that the handle can be closed before the checks; while
    // it is held without sharing, env.Read could not open A.wav.
    int renamed = KemRenameFileList(records, failed);
    ::CloseHandle(held);
    EXPECT_EQ(renamed, 1);
    EXPECT_EQ(env.Read("A.jpg"), "a");
    EXPECT_EQ(env.Read("A.wav"), "as");
    EXPECT_FALSE(env.Exists("Z.jpg"));
    EXPECT_EQ(env.Read("E.jpg"), "d");
    ASSERT_EQ(failed.GetSize(), 1);
    // The failure names the sound, which is the file that could not be moved, and not the picture.
    EXPECT_EQ(Str(failed[0]).find(P("A.wav")), 0u);
}

// Names that differ only in letter case are given, sounds included.
TEST_F(Files, NewNamesDifferingOnlyInCase)
{
    env.File("a.jpg", "a");
    env.File("a.wav", "as");
    env.File("b.jpg", "b");
    // The file system ignores case, so A.jpg already seems to exist when a.jpg is to be renamed.
    // The batch must not take the file itself for an obstacle.
    Add("a.jpg", "A.jpg", true);
    Add("b.jpg", "B.JPG");
    CStringArray failed;
    EXPECT_EQ(KemRenameFileList(records, failed), 2);
    EXPECT_EQ(failed.GetSize(), 0);
    for (const char* name : {"A.jpg", "A.wav", "B.JPG"}) {
        WIN32_FIND_DATAA fd;
        // The search returns the name as the folder stores it. Opening the file or testing that it
        // exists would succeed with either spelling and prove nothing about case.
        HANDLE h = ::FindFirstFileA(P(name).c_str(), &fd);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        ::FindClose(h);
        EXPECT_STREQ(fd.cFileName, name);
    }
    EXPECT_EQ(env.Read("A.jpg"), "a");
    EXPECT_EQ(env.Read("A.wav"), "as");
}

// The child half of the test below: renames every "P*.jpg" of the folder
// named by KEM_RENAME_CHILD to "Q*.jpg", with its sound, until it is killed.
TEST(RenameChild, RenamesTheFolderNamedByTheParent)
{
    char folder[MAX_PATH] = "";
    // In an ordinary run the variable is not set and the test skips itself, so it does work only
    // when the parent test starts it.
    if (!GetEnvironmentVariableA("KEM_RENAME_CHILD", folder, sizeof folder))
        GTEST_SKIP() << "run by KilledMidwayLeavesEveryFileUnderOneOfItsNames";
    std::vector<std::unique_ptr<tagKemRenameRecord>> owned;
    std::vector<tagKemRenameRecord*> records;
    // This count must match n in the parent test, which creates the files.
    for (int i = 0; i < 600; ++i) {
        char name[16];
        snprintf(name, sizeof name, "P%04d.jpg", i);
        owned.emplace_back(new tagKemRenameRecord());
        tagKemRenameRecord* r = owned.back().get();
        r->strPath = CString(folder) + "\\" + name;
        r->strName = name;
        // Only the first letter changes, so P0007.jpg becomes Q0007.jpg. It must come after
        // strPath and strName have been set from the old name.
        name[0] = 'Q';
        r->strNewPath = CString(folder) + "\\" + name;
        r->dwLinked = 0x20;
        r->strSound = KemRenameNewFilePath(r->strPath, r->strName, TRUE);
        r->strNewSound = KemRenameNewFilePath(r->strNewPath, name, TRUE);
        records.push_back(r);
    }
    CStringArray failed;
    // The count is not checked, since the parent judges the outcome by the files that are left.
    KemRenameFileList(records, failed);
}

// A batch rename killed part-way: no file is lost or given a third name;
// each picture and each sound keeps its old or its new name. Pictures and
// sounds move pair by pair, so only the pair being moved when the process
// died can be split (picture renamed, sound not yet).
TEST_F(Files, KilledMidwayLeavesEveryFileUnderOneOfItsNames)
{
    const int n = 600;
    for (int i = 0; i < n; ++i) {
        char name[16];
        snprintf(name, sizeof name, "P%04d", i);
        // The number in the contents ties each file to its pair, so a file that landed under
        // another pair's name is noticed too.
        env.File(std::string(name) + ".jpg", "picture " + std::to_string(i));
        env.File(std::string(name) + ".wav", "sound " + std::to_string(i));
    }
    // Counts what is in the scratch folder apart from the "." and ".." entries; each comparison
    // adds 1 or 0.
    auto entries = [&] {
        WIN32_FIND_DATAA fd;
        HANDLE find = FindFirstFileA(env.Path("*").c_str(), &fd);
        int count = 0;
        if (find != INVALID_HANDLE_VALUE) {
            do
                count += strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..");
            while (FindNextFileA(find, &fd));
            FindClose(find);
        }
        return count;
    };
    int before = entries();
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // The quotes keep a program path with spaces in one piece, and the filter limits the child to
    // the one test meant for it.
    std::string command = std::string("\"") + self + "\" --gtest_filter=RenameChild.*";
    // The child inherits this process's environment, so the variable has to be set before it is
    // created. It is cleared right afterwards so that RenameChild still skips itself in this
    // process.
    SetEnvironmentVariableA("KEM_RENAME_CHILD", env.scratch.c_str());
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    SetEnvironmentVariableA("KEM_RENAME_CHILD", nullptr);
    // Killed once about a tenth of the pairs have moved.
    std::string mark = env.Path("Q0060.jpg");
    DWORD start = GetTickCount();
    // The wait ends when the mark appears, when the child exits by itself, or after 60 seconds.
    // The unsigned subtraction gives the right time even if the tick count wraps around.
    while (GetFileAttributesA(mark.c_str()) == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < 60000 &&
           WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT)
        Sleep(1);
    TerminateProcess(pi.hProcess, 9);
    // TerminateProcess only asks for the end. Waiting here makes sure the child no longer moves or
    // holds files when they are counted.
    WaitForSingleObject(pi.hProcess, INFINITE);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    int renamed = 0, split = 0;
    for (int i = 0; i < n; ++i) {
        char p[16], q[16];
        snprintf(p, sizeof p, "P%04d", i);
        snprintf(q, sizeof q, "Q%04d", i);
        bool oldPicture = env.Exists(std::string(p) + ".jpg"), newPicture = env.Exists(std::string(q) + ".jpg");
        bool oldSound = env.Exists(std::string(p) + ".wav"), newSound = env.Exists(std::string(q) + ".wav");
        // Two flags that differ mean exactly one of the names exists: equal flags would mean a
        // lost file or one present under both names.
        ASSERT_NE(oldPicture, newPicture) << i;
        ASSERT_NE(oldSound, newSound) << i;
        EXPECT_EQ(env.Read(std::string(newPicture ? q : p) + ".jpg"), "picture " + std::to_string(i));
        EXPECT_EQ(env.Read(std::string(newSound ? q : p) + ".wav"), "sound " + std::to_string(i));
        renamed += newPicture;
        split += newPicture != newSound;
    }
    EXPECT_EQ(entries(), before);   // nothing else appeared
    // These two bounds show that the kill really fell inside the batch. A child that finished
    // first would give 600 and fail the second.
    EXPECT_GT(renamed, 0);
    EXPECT_LT(renamed, n);       // killed part-way
    EXPECT_LE(split, 1);
    RecordProperty("renamed_before_kill", renamed);
    RecordProperty("split_pairs", split);
    printf("killed after %d of %d pairs; %d pair split\n", renamed, n, split);
}

// Gives the item-ID list of a path as a copy that outlives the operator used here. It works for
// plain files too, because SetFolder keeps the list even when the item cannot be opened as a
// folder.
CKemShellOperator::CItemIDList ListOf(const std::string& path)
{
    CKemShellOperator op;
    EXPECT_TRUE(op.SetFolder(path.c_str())) << path;
    return CKemShellOperator::CItemIDList(op.GetFolder());
}

struct RenameDialog : AlbumWindowTest {
    void SetUp() override { OpenWorld(640, 480); }
};

TEST_F(RenameDialog, BatchRenamesFilesAndSounds)
{
    env.Folder("s");
    env.File("s\\b.tsa", "b");
    env.File("s\\a.tsa", "a");
    env.File("s\\a.wav", "as");
    env.File("s\\c.tsa", "c");
    std::vector<CKemShellOperator::CItemIDList> lists = {ListOf(env.Path("s\\c.tsa")), ListOf(env.Path("s\\a.tsa")),
                                                         ListOf(env.Path("s\\b.tsa"))};
    // DoModal takes an array of pointers, so lists must not grow or go away while the dialog uses
    // them. The order c, a, b is deliberately unsorted.
    std::vector<CKemShellOperator::CItemIDList*> items = {&lists[0], &lists[1], &lists[2]};
    CKemRenameDlg dlg(frame);
    std::vector<std::string> newNames;
    WhenDialogShows([&](HWND d) {
        dlg.m_wndBase.SetWindowText("Trip");
        Pump(50);
        // The new names are read while the dialog is open, before OK is pressed, so they show the
        // preview and not the result on disk.
        for (int i = 0; i < dlg.m_wndNew.GetCount(); ++i) {
            CString text;
            dlg.m_wndNew.GetText(i, text);
            newNames.push_back(Str(text));
        }
        SaveScreen(d, "rename-batch");
        Press(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(items.data(), 3), IDOK);
    EXPECT_EQ(newNames, (std::vector<std::string>{"Trip_0001.tsa", "Trip_0002.tsa", "Trip_0003.tsa"}));
    EXPECT_EQ(env.Read("s\\Trip_0001.tsa"), "a");   // sorted by name
    EXPECT_EQ(env.Read("s\\Trip_0001.wav"), "as");
    EXPECT_EQ(env.Read("s\\Trip_0002.tsa"), "b");
    EXPECT_EQ(env.Read("s\\Trip_0003.tsa"), "c");
}

TEST_F(RenameDialog, SingleRefusesItsOwnNameAndRenamesWithSound)
{
    env.Folder("s");
    env.File("s\\a.tsa", "a");
    env.File("s\\a.wav", "as");
    CKemShellOperator::CItemIDList list = ListOf(env.Path("s\\a.tsa"));
    CKemShellOperator::CItemIDList* items[] = {&list};
    {
        CKemRenameDlg dlg(frame);
        std::string message;
        // The name field still holds the file's own name, so OK is refused and the dialog ends
        // with IDCANCEL without renaming anything.
        WhenDialogShows([&](HWND d) { PressOkRefused(d, &message); });
        EXPECT_EQ(dlg.DoModal(items, 1), IDCANCEL);
        EXPECT_EQ(message, "a.tsa is existing. Please specify another name.");
    }
    // A second dialog can use the same list, since the refused attempt left a.tsa in place.
    CKemRenameDlg dlg(frame);
    WhenDialogShows([&](HWND d) {
        dlg.m_wndName.SetWindowText("Beach.png");   // the old extension stays
        SaveScreen(d, "rename-single");
        Press(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(items, 1), IDOK);
    EXPECT_EQ(Str(dlg.GetRenamedPath()), env.Path("s\\Beach.tsa"));
    EXPECT_EQ(env.Read("s\\Beach.tsa"), "a");
    EXPECT_EQ(env.Read("s\\Beach.wav"), "as");
}

// The batch form named by date (YYYYMMDD of the files' creation time, since
// these files carry no shooting date), with the numbers corrected as they
// are typed: 9 digits becomes 4, a start that runs past 9999 becomes 1.
// Wine keeps no settable creation time on a Unix file system, so the
// expected date is the one the system reports for the file.
TEST_F(RenameDialog, DateNamesAndTypedNumberCorrections)
{
    env.Folder("d");
    std::vector<CKemShellOperator::CItemIDList> lists;
    for (const char* name : {"x.tsa", "y.tsa", "z.tsa"}) {
        // Each file contains its own old name, so the checks at the end can tell which file got
        // which number.
        env.File(std::string("d\\") + name, name);
        // The fields are year, month, day of week, day, then the time: 5 April 2003 at noon. The
        // day of week is ignored in the conversion.
        SYSTEMTIME st = {2003, 4, 0, 5, 12, 0, 0, 0};
        FILETIME local, utc;
        SystemTimeToFileTime(&st, &local);
        LocalFileTimeToFileTime(&local, &utc);
        HANDLE h = CreateFileA(env.Path(std::string("d\\") + name).c_str(), FILE_WRITE_ATTRIBUTES, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        SetFileTime(h, &utc, nullptr, nullptr);
        CloseHandle(h);
        lists.push_back(ListOf(env.Path(std::string("d\\") + name)));
    }
    std::vector<CKemShellOperator::CItemIDList*> items = {&lists[0], &lists[1], &lists[2]};
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(env.Path("d\\x.tsa").c_str(), GetFileExInfoStandard, &data));
    FILETIME created;
    SYSTEMTIME day;
    // Creation times are stored in UTC, and the names use the local day, so the expected prefix is
    // converted the same way.
    FileTimeToLocalFileTime(&data.ftCreationTime, &created);
    FileTimeToSystemTime(&created, &day);
    char prefix[16];
    snprintf(prefix, sizeof prefix, "%04d%02d%02d_", day.wYear, day.wMonth, day.wDay);
    CKemRenameDlg dlg(frame);
    std::vector<std::string> messages, newNames;
    std::string digits, start;
    WhenDialogShows([&](HWND d) {
        // Prepares the reply to the message box that the next change of text brings up. It has to
        // be called before that change, because SetWindowText does not return until the box is
        // closed.
        auto answer = [&] {
            WhenDialogShows(
                [&](HWND box) {
                    messages.push_back(DialogText(box));
                    Press(box, IDOK);
                },
                d);
        };
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(2211, BN_CLICKED), 0);
        // Setting the selection from code sends no CBN_SELCHANGE, so the message that follows is
        // sent by hand.
        dlg.m_wndFormat.SetCurSel(5);
        ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(2212, CBN_SELCHANGE), 0);
        answer();
        dlg.m_wndDigits.SetWindowText("9");
        answer();
        // Three files from 9998 would end at 10000, which is over 9999, so the start is put back
        // to 1.
        dlg.m_wndStart.SetWindowText("9998");
        // The corrected numbers and the preview are read here, while the controls still exist; the
        // checks come after the dialog is gone.
        CString text;
        dlg.m_wndDigits.GetWindowText(text);
        digits = Str(text);
        dlg.m_wndStart.GetWindowText(text);
        start = Str(text);
        for (int i = 0; i < dlg.m_wndNew.GetCount(); ++i) {
            dlg.m_wndNew.GetText(i, text);
            newNames.push_back(Str(text));
        }
        Press(d, IDOK);
    });
    EXPECT_EQ(dlg.DoModal(items.data(), 3), IDOK);
    EXPECT_EQ(messages, (std::vector<std::string>{
                            "Please set the digit(s) between 1 - 4.",
                            "Specified starting number is invalid for being over 9999. Please specify another starting number."}));
    EXPECT_EQ(digits, "4");
    EXPECT_EQ(start, "1");
    std::string p = prefix;
    EXPECT_EQ(newNames, (std::vector<std::string>{p + "0001.tsa", p + "0002.tsa", p + "0003.tsa"}));
    EXPECT_EQ(env.Read("d\\" + p + "0001.tsa"), "x.tsa");
    EXPECT_EQ(env.Read("d\\" + p + "0003.tsa"), "z.tsa");
}

} // namespace
