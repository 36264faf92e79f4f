// The engine on real folders: what is collected, the records of earlier
// backups, destination paths, volumes and the copy run with its failures.
#include "engine.h"
#include "harness.h"
#include "../../common/tests/fnpkillrun.h"
#include <gtest/gtest.h>
#include <kemuifrw/albummodel.h>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {
// Runs CBackupEngine on real files and checks what it collects, records and copies. The Engine
// fixture gives each test its own folder, emptied first, and an engine whose owner is a hidden
// window with a switch for stopping. The copying tests write files, call AddFolder, then
// CopyFiles, and afterwards read the volume folders and ask IsUnchanged what was recorded. Boxes
// gathers the messages shown, so that tests can count them and script the answers. The BackupKill
// tests do without the fixture: one starts this program again as a child that copies, kills it and
// verifies what is left on disk.
struct Owner : CBackupEngineOwner {
    CWnd wnd;
    bool stop = false;
    Owner() { wnd.CreateEx(0, AfxRegisterWndClass(0), "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr); }
    ~Owner() override { wnd.DestroyWindow(); }
    CWnd* GetOwnerWnd() override { return &wnd; }
    BOOL IsStopped() override { return stop; }
};

// The engine holds a pointer to owner, so owner is declared before it and is destroyed after it.
class Engine : public ::testing::Test {
protected:
    std::string root;
    Owner owner;
    CBackupEngine engine{&owner};
    Boxes boxes;

    void SetUp() override
    {
        root = Here() + "\\work\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Cleaned before the test and not after it, so the files of a failed test stay for a look.
        RemoveTree(root);
        MakeFolders(root);
        // A second root beside any prefix given to CopyFiles; DestinationPaths shows its effect.
        engine.SetCalendarRoot((root + "\\Calendar").c_str());
    }
    std::string P(const std::string& rel) const { return root + "\\" + rel; }
    // The kind letter chooses the content, independently of the extension in the name. Folders on
    // the way need no separate call.
    void File(const std::string& rel, char kind, size_t size = 100) { WriteBytes(P(rel), Bytes(kind, size)); }
    // The tests use type 1 for a group of albums and 2 for an album. A failed ASSERT leaves only
    // this helper, not the calling test.
    void Album(const std::string& rel, UINT type)
    {
        MakeFolders(P(rel));
        ASSERT_TRUE(KemSetAlbumType(P(rel).c_str(), type));
    }
    std::string Read(const std::string& full) const { return ReadBytes(full); }
    // Collected paths relative to the root, in order.
    std::vector<std::string> Collected() const
    {
        std::vector<std::string> out;
        for (const CBackupItem& item : engine.GetItems())
            out.push_back(std::string((const char*)item.strPath).substr(root.size() + 1));
        return out;
    }
    // Moves the last write time forward from its present value, which makes a recorded file count
    // as changed. The file must not be held open without sharing at that moment.
    void Touch(const std::string& rel, int secondsLater)
    {
        HANDLE h = CreateFileA(P(rel).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        FILETIME t;
        GetFileTime(h, nullptr, nullptr, &t);
        // The two halves are joined to 64 bits so that the addition carries from the low part into
        // the high one.
        ULARGE_INTEGER u;
        u.LowPart = t.dwLowDateTime;
        u.HighPart = t.dwHighDateTime;
        // File times count units of 100 ns, so one second is 10,000,000 of them.
        u.QuadPart += (ULONGLONG)secondsLater * 10000000ULL;
        t.dwLowDateTime = u.LowPart;
        t.dwHighDateTime = u.HighPart;
        SetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
    }
    // Sets a file's time to a whole second (plus `ms`).
    void SetWholeSecond(const std::string& rel, int ms)
    {
        HANDLE h = CreateFileA(P(rel).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                               nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        // 15 June 2024, 10:20:30 UTC. The third field is the day of the week, which the conversion
        // ignores.
        SYSTEMTIME st = {2024, 6, 0, 15, 10, 20, 30, (WORD)ms};
        FILETIME t;
        SystemTimeToFileTime(&st, &t);
        SetFileTime(h, nullptr, nullptr, &t);
        CloseHandle(h);
    }
};

// Of the files in "a", five are expected: the thumbnails, the text file and the hidden picture
// drop out. "thm" holds nothing but thumbnails.
TEST_F(Engine, CollectsMediaOfTheTreeSkippingThumbnailsAndUnknownFiles)
{
    File("a\\one.jpg", 'j');
    File("a\\two.JpG", 'j');        // mixed-case extension, a picture inside
    File("a\\one.thm", 'j');        // camera thumbnail
    File("a\\two.THM", 'j');
    File("a\\clip.avi", 'a');
    File("a\\voice.wav", 'w');
    File("a\\notes.txt", 't');
    File("a\\b\\deep.jpg", 'j');
    File("a\\hidden.jpg", 'j');
    SetFileAttributesA(P("a\\hidden.jpg").c_str(), FILE_ATTRIBUTE_HIDDEN);
    File("thm\\only.thm", 'j');
    File("thm\\ONLY2.thm", 'j');

    // The trailing backslash is deliberate input; the later calls pass folders without one.
    ASSERT_TRUE(engine.AddFolder(P("a\\").c_str(), FALSE));
    std::vector<std::string> got = Collected();
    // Sorted because only the place of subfolders is checked as an order, and that check takes a
    // fresh, unsorted list.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"a\\b\\deep.jpg", "a\\clip.avi", "a\\one.jpg", "a\\two.JpG",
                                             "a\\voice.wav"}));
    // Subfolders come first.
    EXPECT_EQ(Collected().front(), "a\\b\\deep.jpg");
    int n;
    ULONGLONG size;
    ASSERT_TRUE(engine.GetKindTotals(BACKUP_KIND_IMAGE, &n, &size));
    // deep.jpg, one.jpg and two.JpG, at 100 bytes each.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(size, 300u);
    engine.GetKindTotals(BACKUP_KIND_MOVIE, &n, &size);
    EXPECT_EQ(n, 1);
    engine.GetKindTotals(BACKUP_KIND_SOUND, &n, &size);
    EXPECT_EQ(n, 1);

    engine.Reset();
    // A folder with nothing to collect is still a success; the totals of a kind with no files then
    // return false.
    EXPECT_TRUE(engine.AddFolder(P("thm").c_str(), FALSE));
    EXPECT_EQ(engine.GetCopyCount(), 0);
    EXPECT_FALSE(engine.GetKindTotals(BACKUP_KIND_IMAGE, &n, &size));
    EXPECT_FALSE(engine.AddFolder("", FALSE));
    // An empty path is an error, but a folder that does not exist counts as one with nothing in
    // it.
    EXPECT_TRUE(engine.AddFolder(P("missing").c_str(), FALSE));
}

// TRUE as the second argument of AddFolder limits collecting to folders of the album type. Groups
// are walked through for the albums below them, but their own files are left out, as is a folder
// without a type.
TEST_F(Engine, AlbumsOnlyTakesAlbumFilesBelowGroupsButNotLooseGroupFiles)
{
    Album("Albums", 1);
    Album("Albums\\Trips", 1);
    Album("Albums\\Trips\\Rome", 2);
    Album("Albums\\Family", 2);
    File("Albums\\loose.jpg", 'j');
    File("Albums\\Trips\\loose.jpg", 'j');
    File("Albums\\Trips\\Rome\\a.jpg", 'j');
    File("Albums\\Family\\b.jpg", 'j');
    File("Albums\\Plain\\c.jpg", 'j');   // a folder with no album type
    ASSERT_TRUE(engine.AddFolder(P("Albums").c_str(), TRUE));
    std::vector<std::string> got = Collected();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"Albums\\Family\\b.jpg", "Albums\\Trips\\Rome\\a.jpg"}));
    engine.Reset();
    ASSERT_TRUE(engine.AddFolder(P("Albums").c_str(), FALSE));
    // All pictures this time: both loose ones, a.jpg, b.jpg and c.jpg.
    EXPECT_EQ(engine.GetCopyCount(), 5);
}

// Two ways to stop are covered: the owner's flag, and an owner window that is gone while the flag
// is clear.
TEST_F(Engine, StopEndsCollectingWithFalse)
{
    for (int i = 0; i < 5; ++i)
        File("s\\f" + std::to_string(i) + ".jpg", 'j');
    owner.stop = true;
    EXPECT_FALSE(engine.AddFolder(P("s").c_str(), FALSE));
    owner.stop = false;
    owner.wnd.DestroyWindow();
    EXPECT_FALSE(engine.AddFolder(P("s").c_str(), FALSE));
}

// The time is set to 30.100 seconds and recorded. At 30.900 it still matches, as the fraction is
// not compared; two seconds more make it differ.
TEST_F(Engine, RecordsHoldOneSecondAndKeepTheFilesOtherSections)
{
    Album("r", 2);
    File("r\\a.jpg", 'j');
    SetWholeSecond("r\\a.jpg", 100);
    EXPECT_FALSE(engine.IsUnchanged(P("r\\a.jpg").c_str()));
    ASSERT_TRUE(engine.RecordBackup(P("r\\a.jpg").c_str()));
    EXPECT_TRUE(engine.IsUnchanged(P("r\\a.jpg").c_str()));
    std::string inf = Read(P("r\\kemalbum.inf"));
    // Only the date is compared; the time of day after it is left open.
    EXPECT_NE(inf.find("[BackupFiles]\r\na.jpg=2024:06:15 "), std::string::npos) << inf;
    // The album type set at the start must survive the writing of a record.
    EXPECT_EQ(KemGetAlbumType(P("r").c_str()), 2u);
    // Changed again within the same second: still unchanged.
    SetWholeSecond("r\\a.jpg", 900);
    EXPECT_TRUE(engine.IsUnchanged(P("r\\a.jpg").c_str()));
    Touch("r\\a.jpg", 2);
    EXPECT_FALSE(engine.IsUnchanged(P("r\\a.jpg").c_str()));
    EXPECT_FALSE(engine.RecordBackup(P("r\\gone.jpg").c_str()));
}

// A key is escaped only if the name needs it: it begins with "*", and each critical character
// becomes "*" and its hex code. "a=b.jpg" turns into "*a*3Db.jpg", since "=" is 3D and would end
// the key. A "[", ";" or space forces this only at the start of a name, so "x[;].jpg" stays as it
// is. Once escaping is on, "[" and ";" are coded anywhere, as the "plain" case shows. Double-byte
// characters pass unchanged.
TEST_F(Engine, NamesAProfileLineCannotHoldAreFoundAgain)
{
    struct Case {
        const char* name;
        const char* key;
    } cases[] = {
        {"a=b.jpg", "*a*3Db.jpg"}, {"[x].jpg", "**5Bx].jpg"}, {";c.jpg", "**3Bc.jpg"},
        {" lead.jpg", "**20lead.jpg"}, {"plain [x];=.jpg", "*plain *5Bx]*3B*3D.jpg"},
        {"x[;].jpg", "x[;].jpg"}, {"\x82\xa0.jpg", "\x82\xa0.jpg"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(std::string((const char*)BackupRecordKey(c.name)), c.key) << c.name;
    }
    for (const char* name : {"a=b.jpg", "[x].jpg", ";c.jpg", "x[;].jpg"}) {
        std::string rel = std::string("e\\") + name;
        File(rel, 'j');
        ASSERT_TRUE(engine.RecordBackup(P(rel).c_str())) << name;
    }
    // Checked in a second loop, after all four are recorded, so that two names sharing one key
    // would show up.
    for (const char* name : {"a=b.jpg", "[x].jpg", ";c.jpg", "x[;].jpg"}) {
        EXPECT_TRUE(engine.IsUnchanged(P(std::string("e\\") + name).c_str())) << name;
    }
    ASSERT_TRUE(engine.AddFolder(P("e").c_str(), FALSE));
    EXPECT_EQ(engine.GetItems().size(), 4u);
    // AddFolder has to find the same records as IsUnchanged does.
    for (const CBackupItem& item : engine.GetItems())
        EXPECT_TRUE(item.bBackedUp) << (const char*)item.strPath;
}

// Broken content must neither stop collecting nor pass for a record, and a new record must still
// be writable into such a file.
TEST_F(Engine, AGarbageInformationFileCountsAsNoRecord)
{
    File("g\\a.jpg", 'j');
    // Holds a section header without its bracket, an empty key, a value that is no time, a line of
    // 5000 characters and a date followed by too much text.
    std::string garbage = "\xFF\xFE[BackupFiles\r\n=\r\n[BackupFiles]\r\na.jpg=ERROR\r\n" + std::string(5000, 'x') +
                          "\r\nb.jpg=2024:01:01 00:00:00 and far too long\r\n\0\0\0";
    HANDLE h = CreateFileA(P("g\\kemalbum.inf").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD done;
    WriteFile(h, garbage.data(), (DWORD)garbage.size(), &done, nullptr);
    CloseHandle(h);
    File("g\\b.jpg", 'j');
    ASSERT_TRUE(engine.AddFolder(P("g").c_str(), FALSE));
    ASSERT_EQ(engine.GetItems().size(), 2u);
    for (const CBackupItem& item : engine.GetItems())
        EXPECT_FALSE(item.bBackedUp);
    ASSERT_TRUE(engine.RecordBackup(P("g\\a.jpg").c_str()));
    EXPECT_TRUE(engine.IsUnchanged(P("g\\a.jpg").c_str()));
    // Writing a record keeps the lines that mean nothing to the engine.
    EXPECT_NE(Read(P("g\\kemalbum.inf")).find(std::string(5000, 'x')), std::string::npos);
}

// The path is base, "#" and the volume, then the source without its prefix. With no matching
// prefix the whole source path is kept, less the drive's colon or the leading backslashes of a
// share. Volume 0 adds no number, and a relative source gives an empty result.
TEST_F(Engine, DestinationPaths)
{
    std::string albums = P("Albums");
    std::string cal = P("Calendar");
    std::string base = P("out\\Copy");
    // "Albums2" and "Calendar2" begin like the prefix and the calendar root but are other folders,
    // so they must be treated as full paths. The calendar root is taken off even when another
    // prefix is given.
    struct Case {
        std::string source, prefix;
        int volume;
        std::string expected;
    } cases[] = {
        {"X:\\Pictures\\a.jpg", "", 3, base + "#3\\X\\Pictures\\a.jpg"},
        {"\\\\server\\share\\d\\a.jpg", "", 1, base + "#1\\server\\share\\d\\a.jpg"},
        {albums + "\\Trip\\a.jpg", albums, 2, base + "#2\\Trip\\a.jpg"},
        {albums + "\\Trip\\a.jpg", albums + "\\", 2, base + "#2\\Trip\\a.jpg"},
        {cal + "\\2024\\06\\15\\a.jpg", albums, 1, base + "#1\\2024\\06\\15\\a.jpg"},
        {albums + "2\\x\\a.jpg", albums, 1, base + "#1\\" + albums.substr(0, 1) + albums.substr(2) + "2\\x\\a.jpg"},
        {cal + "2\\a.jpg", albums, 1, base + "#1\\" + cal.substr(0, 1) + cal.substr(2) + "2\\a.jpg"},
        {"X:\\a.jpg", "", 0, base + "\\X\\a.jpg"},
        {"relative\\a.jpg", "", 1, ""},
    };
    for (const Case& c : cases) {
        CString got = engine.MakeDestinationPath(c.source.c_str(), c.prefix.c_str(), base.c_str(), c.volume);
        EXPECT_EQ(std::string((const char*)got), c.expected) << c.source;
        if (!c.expected.empty()) {
            // Making the path also creates its folders; the file itself is left to the copy.
            std::string folder = c.expected.substr(0, c.expected.rfind('\\'));
            DWORD a = GetFileAttributesA(folder.c_str());
            EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY)) << folder;
        }
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(Engine, AFolderThatCannotBeMadeIsReportedOnce)
{
    // A file named "blocker" is no obstacle, because the folder to be made is "blocker#1". The
    // single message counted below therefore belongs to the second call.
    File("blocker", 't');
    CString got = engine.MakeDestinationPath("X:\\a\\b.jpg", "", P("blocker").c_str(), 1);
    // "blocker#1" can be made; a file in the way of a folder cannot.
    File("out#1", 't');
    got = engine.MakeDestinationPath("X:\\a\\b.jpg", "", P("out").c_str(), 1);
    EXPECT_TRUE(got.IsEmpty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].style, (UINT)MB_ICONEXCLAMATION);
    EXPECT_NE(engine.GetLastErrorCode(), 0u);
}

// A volume's total has to stay below the limit, while a single file may equal it. With 640, the
// sizes 300 and 300 make 600 and share volume 5, and 100 more would make 700, so that file opens
// volume 6. Two files of 320 reach exactly 640 and are parted. A limit of 0 never opens a new
// volume.
TEST_F(Engine, DivisionPutsFilesIntoVolumesBelowTheLimit)
{
    struct Case {
        std::vector<size_t> sizes;
        ULONGLONG limit;
        std::vector<int> volumes;   // of each file, from the first volume 5
    } cases[] = {
        {{300, 300, 100}, 640, {5, 5, 6}},
        {{640, 1}, 640, {5, 6}},
        {{320, 320}, 640, {5, 6}},
        {{100, 100, 100}, 0, {5, 5, 5}},
    };
    int index = 0;
    for (const Case& c : cases) {
        // Each case has its own folder, so copies and records of an earlier case cannot interfere.
        std::string dir = "d" + std::to_string(index++);
        engine.Reset();
        for (size_t i = 0; i < c.sizes.size(); ++i)
            File(dir + "\\src\\f" + std::to_string(i) + ".jpg", 'j', c.sizes[i]);
        ASSERT_TRUE(engine.AddFolder(P(dir + "\\src").c_str(), FALSE));
        // Set after AddFolder, because the limit is measured against the largest file collected.
        // For a limit of 0 the result is not checked.
        EXPECT_TRUE(engine.SetDivision(c.limit ? c.limit : 0) || c.limit == 0);
        int volume = 5;
        ASSERT_TRUE(engine.CopyFiles(P(dir + "\\src").c_str(), P(dir + "\\out\\B").c_str(), &volume));
        EXPECT_EQ(volume, c.volumes.back());
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            // Files are matched to volumes by their number, which relies on their being collected
            // in name order.
            std::string copy = P(dir + "\\out\\B#" + std::to_string(c.volumes[i]) + "\\f" + std::to_string(i) + ".jpg");
            EXPECT_EQ(Read(copy), Bytes('j', c.sizes[i])) << copy;
        }
    }
    engine.Reset();
    File("big\\f.jpg", 'j', 700);
    ASSERT_TRUE(engine.AddFolder(P("big").c_str(), FALSE));
    // A file of 700 bytes fits no volume of 640 and is refused; a limit equal to its size is
    // accepted.
    EXPECT_FALSE(engine.SetDivision(640));
    EXPECT_TRUE(engine.SetDivision(700));
}

// The files have 100 to 103 bytes, so each sum shows which of them were counted.
TEST_F(Engine, DifferencesOnlyCountsAndCopiesChangedFilesAndNumbersContinue)
{
    for (int i = 0; i < 4; ++i)
        File("src\\f" + std::to_string(i) + ".jpg", 'j', 100 + i);
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    int volume = 1;
    ASSERT_TRUE(engine.CopyFiles(P("src").c_str(), P("out\\N").c_str(), &volume));
    EXPECT_EQ(volume, 1);
    for (const CBackupItem& item : engine.GetItems())
        EXPECT_TRUE(item.bBackedUp);

    // Only f1 and f3 differ from their records now, which gives 101 + 103 = 204 bytes, the largest
    // being 103.
    Touch("src\\f1.jpg", 5);
    Touch("src\\f3.jpg", 5);
    engine.Reset();
    engine.SetDifferencesOnly(TRUE);
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    int n;
    ULONGLONG size;
    engine.GetKindTotals(BACKUP_KIND_IMAGE, &n, &size);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(size, 101u + 103u);
    EXPECT_EQ(engine.GetCopyCount(), 2);
    EXPECT_EQ(engine.GetCopySize(), 204u);
    EXPECT_EQ(engine.GetLargestSize(), 103u);
    volume = 2;   // the next run of the same name
    ASSERT_TRUE(engine.CopyFiles(P("src").c_str(), P("out\\N").c_str(), &volume));
    EXPECT_EQ(volume, 2);
    // Volume 2 holds the changed files alone; f0 stays in volume 1 only.
    EXPECT_EQ(Read(P("out\\N#2\\f1.jpg")), Bytes('j', 101));
    EXPECT_EQ(Read(P("out\\N#2\\f0.jpg")), "<missing>");
    // The copied files are recorded during the run, so the count falls to zero without collecting
    // again.
    EXPECT_EQ(engine.GetCopyCount(), 0);
    // A run with nothing to copy hands back one below its start.
    volume = 3;
    EXPECT_FALSE(engine.CopyFiles(P("src").c_str(), P("out\\N").c_str(), &volume));
    // The switch acts on the list already collected: all four files count again, 100 + 101 + 102 +
    // 103 = 406.
    engine.SetDifferencesOnly(FALSE);
    EXPECT_EQ(engine.GetCopyCount(), 4);
    EXPECT_EQ(engine.GetCopySize(), 406u);
}

// Counting and a run of the differences only never open a file whose time
// matches its record: one held open without any sharing is counted as
// backed up and passed over. A changed one held so cannot be copied, and
// a picture saved without an extension is still known by its content.
TEST_F(Engine, UnchangedFilesAreNeitherOpenedNorCopied)
{
    File("src\\kept.jpg", 'j', 100);
    File("src\\changed.jpg", 'j', 200);
    File("src\\noextension", 'j', 300);
    // Recorded without any copy, which is enough to make the file count as backed up.
    ASSERT_TRUE(engine.RecordBackup(P("src\\kept.jpg").c_str()));
    ASSERT_TRUE(engine.RecordBackup(P("src\\changed.jpg").c_str()));
    Touch("src\\changed.jpg", 5);
    SetFileAttributesA(P("src\\noextension").c_str(), FILE_ATTRIBUTE_READONLY);
    // With a share mode of 0 a second open for reading fails, so an engine that opened this file
    // to look at it would not get through the run unnoticed.
    HANDLE held = CreateFileA(P("src\\kept.jpg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    engine.SetDifferencesOnly(TRUE);
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    std::vector<std::string> got = Collected();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"src\\changed.jpg", "src\\kept.jpg", "src\\noextension"}));
    // The changed file and the one without an extension, which has no record yet.
    EXPECT_EQ(engine.GetCopyCount(), 2);
    int volume = 1;
    EXPECT_TRUE(engine.CopyFiles(P("src").c_str(), P("out\\D").c_str(), &volume));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Read(P("out\\D#1\\changed.jpg")), Bytes('j', 200));
    EXPECT_EQ(Read(P("out\\D#1\\noextension")), Bytes('j', 300));
    EXPECT_EQ(Read(P("out\\D#1\\kept.jpg")), "<missing>");
    // A read-only source, a read-only copy.
    EXPECT_TRUE(GetFileAttributesA(P("out\\D#1\\noextension").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_FALSE(GetFileAttributesA(P("out\\D#1\\changed.jpg").c_str()) & FILE_ATTRIBUTE_READONLY);
    // Back to normal, since a read-only file cannot be deleted when the next run clears the
    // folder.
    for (const char* f : {"src\\noextension", "out\\D#1\\noextension"})
        SetFileAttributesA(P(f).c_str(), FILE_ATTRIBUTE_NORMAL);
    CloseHandle(held);

    // Touched before it is held, because the time could not be set through a second handle
    // afterwards.
    Touch("src\\changed.jpg", 5);
    held = CreateFileA(P("src\\changed.jpg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    // Reset empties the list but keeps the setting for differences only, so just the changed file
    // is counted below.
    engine.Reset();
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    ASSERT_EQ(engine.GetCopyCount(), 1);
    volume = 2;
    EXPECT_FALSE(engine.CopyFiles(P("src").c_str(), P("out\\D").c_str(), &volume));
    EXPECT_EQ(engine.GetLastErrorCode(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_EQ(boxes.shown.size(), 1u);
    CloseHandle(held);
}

// The files are taken in the order a, b, c, and b cannot be read. The run has to end there with
// one message, a copied and recorded, and c untouched.
TEST_F(Engine, ACopyErrorFailsTheRunAndHandsBackTheLastVolumeWritten)
{
    File("src\\a.jpg", 'j');
    File("src\\b.jpg", 'j');
    File("src\\c.jpg", 'j');
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    // b.jpg is locked against reading.
    HANDLE lock = CreateFileA(P("src\\b.jpg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    int volume = 4;
    EXPECT_FALSE(engine.CopyFiles(P("src").c_str(), P("out\\E").c_str(), &volume));
    CloseHandle(lock);
    // a.jpg went into volume 4, so 4 is handed back although the run failed.
    EXPECT_EQ(volume, 4);
    EXPECT_EQ(engine.GetLastErrorCode(), (DWORD)ERROR_SHARING_VIOLATION);
    EXPECT_TRUE(engine.WasErrorShown());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(Read(P("out\\E#4\\a.jpg")), Bytes('j', 100));
    // Nothing under b's name, no temporary file left, c not reached.
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(P("out\\E#4\\*").c_str(), &fd);
    // Lists the files actually in the volume, so that a leftover under any name would be seen.
    std::vector<std::string> names;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            names.push_back(fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_EQ(names, std::vector<std::string>{"a.jpg"});
    // Only a is recorded.
    EXPECT_TRUE(engine.IsUnchanged(P("src\\a.jpg").c_str()));
    EXPECT_FALSE(engine.IsUnchanged(P("src\\b.jpg").c_str()));
    EXPECT_FALSE(engine.IsUnchanged(P("src\\c.jpg").c_str()));
    // Nothing copied at all: one below the start.
    engine.Reset();
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    // Now the first file is locked. a.jpg is tried again in spite of its record, because
    // differences only is off.
    lock = CreateFileA(P("src\\a.jpg").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    volume = 7;
    EXPECT_FALSE(engine.CopyFiles(P("src").c_str(), P("out\\F").c_str(), &volume));
    CloseHandle(lock);
    // Started at 7 with nothing written. The settings pane stores a number only if it is not below
    // the start, so 7 stays free for the next run.
    EXPECT_EQ(volume, 6);
}

// Sources that vanish or change between counting and copying: a vanished
// one fails the run at its turn with one message (what came before stays
// copied and recorded); a changed one is copied as it is now and recorded
// with its new time.
TEST_F(Engine, SourcesThatVanishOrChangeAfterCounting)
{
    File("v\\a.jpg", 'j', 100);
    File("v\\b.jpg", 'j', 200);
    File("v\\c.jpg", 'j', 300);
    ASSERT_TRUE(engine.AddFolder(P("v").c_str(), FALSE));
    // Deleted after it was collected, so the engine meets the gap only when it comes to copy.
    DeleteFileA(P("v\\b.jpg").c_str());
    int volume = 1;
    EXPECT_FALSE(engine.CopyFiles(P("v").c_str(), P("out\\V").c_str(), &volume));
    EXPECT_EQ(volume, 1);
    EXPECT_EQ(engine.GetLastErrorCode(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(Read(P("out\\V#1\\a.jpg")), Bytes('j', 100));
    EXPECT_TRUE(engine.IsUnchanged(P("v\\a.jpg").c_str()));
    // The run does not go on past the missing file.
    EXPECT_EQ(Read(P("out\\V#1\\c.jpg")), "<missing>");

    // Emptied so that the check for no messages covers the second half alone.
    boxes.shown.clear();
    File("w\\a.jpg", 'j', 100);
    ASSERT_TRUE(engine.RecordBackup(P("w\\a.jpg").c_str()));
    File("w\\b.jpg", 'j', 200);
    engine.Reset();
    engine.SetDifferencesOnly(TRUE);
    ASSERT_TRUE(engine.AddFolder(P("w").c_str(), FALSE));
    ASSERT_EQ(engine.GetCopyCount(), 1);
    // Counted at 200 bytes and rewritten at 250. The later time set next makes sure that the new
    // record cannot match by chance.
    File("w\\b.jpg", 'j', 250);
    Touch("w\\b.jpg", 5);
    volume = 2;
    EXPECT_TRUE(engine.CopyFiles(P("w").c_str(), P("out\\W").c_str(), &volume));
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Read(P("out\\W#2\\b.jpg")), Bytes('j', 250));
    EXPECT_TRUE(engine.IsUnchanged(P("w\\b.jpg").c_str()));
    EXPECT_EQ(Read(P("out\\W#2\\a.jpg")), "<missing>");
}

// Needs a machine without a drive Q:. The volume handed back is 0, one below the start.
TEST_F(Engine, ADeviceNotReadyAsksAndCancelEndsTheRun)
{
    File("src\\a.jpg", 'j');
    ASSERT_TRUE(engine.AddFolder(P("src").c_str(), FALSE));
    // Q: is no drive of the prefix: the path is made? No: the folder
    // cannot be made, so the run fails at the path.
    boxes.script = {{IDCANCEL, nullptr}};
    int volume = 1;
    EXPECT_FALSE(engine.CopyFiles(P("src").c_str(), "Q:\\nowhere\\B", &volume));
    EXPECT_EQ(volume, 0);
    ASSERT_EQ(boxes.shown.size(), 1u);
}


// Double-byte names (trail bytes that read as "\" among them) in paths
// near the 260 characters a path may have, which are far more than 260
// bytes: collected, copied whole and recorded, the sources as they were.
// Run in a Japanese locale.
TEST_F(Engine, DoubleByteNamesNearThePathLimit)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the Japanese code page (backup_tests_JPN)";
    // "表" and "ソ" end in 0x5C, "能" is a plain pair.
    const std::string table = "\x95\x5C", so = "\x83\x5C", noh = "\x94\x5C";
    // The conversion counts the closing null too, hence the 1 taken off.
    auto chars = [](const std::string& s) { return (size_t)MultiByteToWideChar(CP_ACP, 0, s.c_str(), -1, nullptr, 0) - 1; };
    // Repeats the three characters in turn; n characters take 2n bytes.
    auto dbcs = [&](size_t n) {
        std::string name;
        for (size_t i = 0; i < n; ++i)
            name += i % 3 == 0 ? table : i % 3 == 1 ? so : noh;
        return name;
    };
    // Two folders of 80 characters; the copies go to "o\B#1", two
    // characters longer than "d" and its names.
    std::string rel = dbcs(80) + "\\" + dbcs(80);
    std::string folder = P("d\\" + rel);
    std::string base = P("o\\B");
    // Names of less than 64 bytes (the import plug-ins take no longer
    // ones) bringing the path to a number of characters.
    auto nameFor = [&](size_t total) { return dbcs(12) + std::string(total - chars(folder) - 17, 'x') + ".jpg"; };
    std::string nearName = nameFor(250);
    // The "=" forces an escaped record key in a name that also has double-byte characters.
    std::string eqName = so + "=" + table + ".jpg";
    std::string overName = nameFor(257);
    ASSERT_EQ(chars(folder + "\\" + nearName), 250u);
    // The 250 characters include 80 + 80 + 12 = 172 double-byte ones, so the path takes at least
    // 422 bytes.
    ASSERT_GT((folder + "\\" + nearName).size(), 400u);
    // The source path has 257 characters, and the copy's has "o\B#1" in place of "d", four more,
    // which makes 261.
    ASSERT_EQ(chars(base + "#1\\" + rel + "\\" + overName), 261u);
    WriteBytes(folder + "\\" + nearName, Bytes('j', 3000));
    WriteBytes(folder + "\\" + eqName, Bytes('j', 2000));
    ASSERT_EQ(Read(folder + "\\" + nearName), Bytes('j', 3000));

    ASSERT_TRUE(engine.AddFolder(P("d").c_str(), FALSE));
    ASSERT_EQ(engine.GetItems().size(), 2u);
    int volume = 1;
    ASSERT_TRUE(engine.CopyFiles(P("d").c_str(), base.c_str(), &volume));
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(Read(base + "#1\\" + rel + "\\" + nearName), Bytes('j', 3000));
    EXPECT_EQ(Read(base + "#1\\" + rel + "\\" + eqName), Bytes('j', 2000));
    EXPECT_TRUE(engine.IsUnchanged((folder + "\\" + nearName).c_str()));
    EXPECT_TRUE(engine.IsUnchanged((folder + "\\" + eqName).c_str()));

    // A copy whose path passes 260 characters: whether the system takes it
    // (Wine does) or not, the run ends, the source is kept, and it is
    // recorded exactly when its copy is there whole.
    WriteBytes(folder + "\\" + overName, Bytes('j', 1000));
    engine.Reset();
    engine.SetDifferencesOnly(TRUE);
    ASSERT_TRUE(engine.AddFolder(P("d").c_str(), FALSE));
    // The two files copied before are recorded, so only the new one remains.
    ASSERT_EQ(engine.GetCopyCount(), 1);
    // Answers a message with cancel, should the system refuse the path.
    boxes.script = {{IDCANCEL, nullptr}};
    volume = 2;
    BOOL copied = engine.CopyFiles(P("d").c_str(), base.c_str(), &volume);
    // Read through the wide functions: Wine renames to such a path but does
    // not open it by its narrow name.
    std::string copy = "<missing>";
    // The copy is looked up independently of the result, and "<missing>" stays if it cannot be
    // opened.
    std::wstring wide(600, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, (base + "#2\\" + rel + "\\" + overName).c_str(), -1, &wide[0], 600));
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        copy.assign(GetFileSize(h, nullptr), '\0');
        DWORD done = 0;
        ReadFile(h, &copy[0], (DWORD)copy.size(), &done, nullptr);
        CloseHandle(h);
    }
    // The source must be whole in both outcomes.
    EXPECT_EQ(Read(folder + "\\" + overName), Bytes('j', 1000));
    if (copied) {
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(volume, 2);
        EXPECT_EQ(copy, Bytes('j', 1000));
        EXPECT_TRUE(engine.IsUnchanged((folder + "\\" + overName).c_str()));
    } else {
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(engine.GetLastErrorCode(), 0u);
        // Nothing was written in this run, so the number is one below its start of 2.
        EXPECT_EQ(volume, 1);
        EXPECT_EQ(copy, "<missing>");
        EXPECT_FALSE(engine.IsUnchanged((folder + "\\" + overName).c_str()));
    }
}

// Runs killed at random moments: every file under a final name in the
// backup equals its source, and every file a record names was copied
// whole. The runs are this program started again for BackupKill.Child.
const char kKillChild[] = "KEM_BACKUP_KILL_CHILD";

// Shared by parent and child, which run as different tests, so the folder cannot be named after
// the current test as in the fixture.
std::string KillRoot() { return Here() + "\\killed"; }

// In an ordinary run of all tests the variable is not set and this one is skipped. As a child it
// makes one complete backup; if it is not killed, its checks decide the exit code the parent
// reads.
TEST(BackupKill, Child)
{
    char flag[8] = "";
    if (!GetEnvironmentVariableA(kKillChild, flag, sizeof flag))
        GTEST_SKIP() << "started by BackupKill.KilledRunsLeaveWholeFilesAndTrueRecords";
    Owner owner;
    CBackupEngine engine(&owner);
    Boxes boxes;
    ASSERT_TRUE(engine.AddFolder((KillRoot() + "\\src").c_str(), FALSE));
    // The same number in every round, so each run writes over what the killed ones left in K#1.
    int volume = 1;
    EXPECT_TRUE(engine.CopyFiles((KillRoot() + "\\src").c_str(), (KillRoot() + "\\out\\K").c_str(), &volume));
    EXPECT_TRUE(boxes.shown.empty());
}

// Five rounds start a child, kill it and check the disk; a sixth child may finish and must leave
// everything copied and recorded. How many children are really killed is printed, not required.
TEST(BackupKill, KilledRunsLeaveWholeFilesAndTrueRecords)
{
    std::string root = KillRoot();
    RemoveTree(root);
    // Four folders of eight pictures of 256 KB, each a little different.
    std::map<std::string, std::string> sources;   // path below the volume: source
    for (int f = 0; f < 4; ++f)
        for (int i = 0; i < 8; ++i) {
            std::string rel = "f" + std::to_string(f) + "\\p" + std::to_string(i) + ".jpg";
            std::string bytes = Bytes('j', 256 * 1024);
            // Byte 100 tells the folder and byte 101 the picture, so all 32 files differ and a
            // copy under the wrong name is noticed.
            bytes[100] = (char)('A' + f);
            bytes[101] = (char)('a' + i);
            WriteBytes(root + "\\src\\" + rel, bytes);
            sources[rel] = root + "\\src\\" + rel;
        }
    // The check is an EXPECT because the lambda returns a value, which an ASSERT does not allow.
    auto start = [&] {
        HANDLE child = FnpStartTestChild("BackupKill.Child", kKillChild, "1");
        EXPECT_NE(child, nullptr);
        return child;
    };
    std::string volume = root + "\\out\\K#1\\";
    Owner owner;
    // Never copies; it only reads the records through IsUnchanged.
    CBackupEngine check(&owner);
    // Whole copies under final names; records only of copied files.
    auto verify = [&](int* temporary) {
        std::vector<std::string> files;
        FilesBelow(root + "\\out", files);
        size_t whole = 0;
        for (std::string f : files) {
            f = root + "\\out\\" + f;
            std::string name = f.substr(f.rfind('\\') + 1);
            // A temporary file may be partial after a kill, so it is counted and not compared.
            if (name.size() > 4 && _stricmp(name.c_str() + name.size() - 4, ".tmp") == 0) {
                ++*temporary;
                continue;
            }
            ++whole;
            // A file outside K#1 keeps its full path, which is not in the map, and so fails the
            // check.
            std::string rel = f.compare(0, volume.size(), volume) == 0 ? f.substr(volume.size()) : f;
            auto s = sources.find(rel);
            EXPECT_NE(s, sources.end()) << f;
            if (s != sources.end()) {
                EXPECT_EQ(ReadBytes(f), ReadBytes(s->second)) << f;
            }
        }
        for (const auto& s : sources)
            if (check.IsUnchanged(s.second.c_str())) {
                EXPECT_EQ(ReadBytes(volume + s.first), ReadBytes(s.second)) << "recorded but not copied: " << s.first;
            }
        // The number of files under final names, used after the last run to see that none is
        // missing.
        return whole;
    };
    srand(GetTickCount());
    int killed = 0, leftovers = 0;
    for (int round = 0; round < 5; ++round) {
        HANDLE child = start();
        // Killed once it has begun to write, a moment later.
        auto files = [&] { std::vector<std::string> now; FilesBelow(root + "\\out", now); return now.size(); };
        // The number of files already there is passed along, because the output of earlier rounds
        // is not removed and would otherwise look like this child's writing.
        if (FnpKillOnceWriting(child, files, files(), 300))
            ++killed;
        CloseHandle(child);
        // The counter runs on through the rounds, so a temporary file that stays is counted again
        // each time it is seen.
        verify(&leftovers);
    }
    // A whole run afterwards: everything arrives and is recorded.
    HANDLE child = start();
    // This child is left to end by itself, without a time limit.
    WaitForSingleObject(child, INFINITE);
    DWORD code = 1;
    GetExitCodeProcess(child, &code);
    CloseHandle(child);
    // Zero means that the checks inside the child passed as well.
    EXPECT_EQ(code, 0u);
    int temporary = 0;
    EXPECT_EQ(verify(&temporary), sources.size());
    // After a complete run every source must have its record, which verify alone does not demand.
    for (const auto& s : sources)
        EXPECT_TRUE(check.IsUnchanged(s.second.c_str())) << s.first;
    printf("%d of 5 runs killed; %d temporary files seen after them\n", killed, leftovers);
}

} // namespace
