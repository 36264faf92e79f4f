// The album model on disk: the information file read and rewritten whatever
// it holds, the place of a path in the tree, calendar folders found by
// number and created for a date, day marks, and CF_HDROP lists.
#include "album_env.h"
#include <gtest/gtest.h>
#include <shlobj.h>

namespace {

struct AlbumModel : ::testing::Test {
    AlbumEnv env;
    void SetUp() override { env.Open(); }
    void TearDown() override { env.Close(); }
    // The result is relative or absolute just as the folder was; the env helpers resolve it later.
    std::string Info(const std::string& folder) { return folder + "\\kemalbum.inf"; }
};

// Type 0 is the answer whenever no usable AlbumType stands in the AlbumInfo section: no file, an
// empty one, the key under another section, or a value that is no number. The last row puts 3 MB
// of one line before the section, so a reader that looks only at the start of the file would fail
// it.
TEST_F(AlbumModel, InformationFileOfAnyContent)
{
    struct Case {
        const char* name;
        std::string bytes;   // "-" for no file
        UINT type;
    } cases[] = {
        {"missing", "-", 0},
        {"empty", "", 0},
        {"plain", "[AlbumInfo]\r\nAlbumType=2\r\n", 2},
        {"spaces and case", "  [ albuminfo ] \n  albumtype =  1 \n", 1},
        {"other section only", "[BackupFiles]\r\nAlbumType=2\r\n", 0},
        {"key after another section", "[AlbumInfo]\r\nX=1\r\n[Other]\r\nAlbumType=2\r\n", 0},
        {"garbage value", "[AlbumInfo]\r\nAlbumType=two\r\n", 0},
        {"binary garbage", std::string("\x00\xff[\x01]\n=\r\r\n\xfe", 10), 0},
        {"no line end", "[AlbumInfo]\nAlbumType=3", 3},
        {"huge line before", std::string(3 << 20, 'z') + "\n[AlbumInfo]\nAlbumType=1\n", 1},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string folder = "f" + std::to_string(i++);
        env.Folder(folder);
        // For "-" the folder is left without an information file, which is a different case from
        // an empty one.
        if (c.bytes != "-")
            env.File(Info(folder), c.bytes);
        EXPECT_EQ(KemGetAlbumType(env.Path(folder).c_str()), c.type) << c.name;
    }
}

// An existing AlbumType is replaced where it stands, and a missing one is added at the end of its
// section, before the next section begins. Without the section, one is appended at the end of the
// file, after a line break if the last line has none. Other lines keep their own line ends, while
// the new ones end in \r\n.
TEST_F(AlbumModel, WritingKeepsOtherSectionsAndHidesTheFile)
{
    struct Case {
        std::string before, after;
    } cases[] = {
        {"-", "[AlbumInfo]\r\nAlbumType=2\r\n"},
        {"", "[AlbumInfo]\r\nAlbumType=2\r\n"},
        {"[BackupFiles]\r\na.jpg=1\r\n", "[BackupFiles]\r\na.jpg=1\r\n[AlbumInfo]\r\nAlbumType=2\r\n"},
        {"[AlbumInfo]\r\nAlbumType=1\r\nNote=x\r\n[BackupFiles]\nb=2", "[AlbumInfo]\r\nAlbumType=2\r\nNote=x\r\n[BackupFiles]\nb=2"},
        {"[AlbumInfo]\nNote=x\n[BackupFiles]\nb=2\n", "[AlbumInfo]\nNote=x\nAlbumType=2\r\n[BackupFiles]\nb=2\n"},
        {"[BackupFiles]\nb=2", "[BackupFiles]\nb=2\r\n[AlbumInfo]\r\nAlbumType=2\r\n"},
        {std::string(3 << 20, 'q') + "\n[X]\n", std::string(3 << 20, 'q') + "\n[X]\n[AlbumInfo]\r\nAlbumType=2\r\n"},
    };
    int i = 0;
    for (const Case& c : cases) {
        std::string folder = "w" + std::to_string(i++);
        env.Folder(folder);
        // The old file is read-only, so the rewrite has to get past that attribute; further down
        // the test checks that it is still set afterwards.
        if (c.before != "-")
            env.File(Info(folder), c.before, FILE_ATTRIBUTE_READONLY);
        ASSERT_TRUE(KemSetAlbumType(env.Path(folder).c_str(), 2)) << i;
        // A plain comparison, as EXPECT_EQ would print both 3 MB strings on a failure. The message
        // shows the first 200 characters only.
        EXPECT_TRUE(env.Read(Info(folder)) == c.after) << i << ": " << env.Read(Info(folder)).substr(0, 200);
        DWORD a = GetFileAttributesA(env.Path(Info(folder)).c_str());
        EXPECT_TRUE(a & FILE_ATTRIBUTE_HIDDEN) << i;
        // A file made by the call itself, as in the "-" case, must not be read-only.
        EXPECT_EQ(c.before != "-", (a & FILE_ATTRIBUTE_READONLY) != 0) << i;
        EXPECT_EQ(KemGetAlbumType(env.Path(folder).c_str()), 2u);
    }
    // No temporary file stays behind.
    WIN32_FIND_DATAA fd;
    // Folder w2 belongs to the third case, where an existing file was rewritten. The information
    // file alone may be left in it; the entries "." and ".." are folders and are not counted.
    HANDLE h = FindFirstFileA(env.Path("w2\\*").c_str(), &fd);
    int files = 0;
    do
        files += !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_EQ(files, 1);
    // A missing folder is a failure and creates nothing.
    EXPECT_FALSE(KemSetAlbumType(env.Path("nowhere").c_str(), 1));
    EXPECT_FALSE(env.Exists("nowhere"));
}

// A first information file that cannot be written whole leaves nothing
// behind, neither the file nor a temporary one. T: is a 4 MB memory volume
// of the test prefix, filled here.
TEST_F(AlbumModel, AFullVolumeLeavesNoInformationFile)
{
    // The test fills the volume to its end, so it is skipped if T: is missing or has more than 64
    // MB free. That keeps it from filling an ordinary disk.
    ULARGE_INTEGER freeBytes;
    if (!GetDiskFreeSpaceExA("T:\\", &freeBytes, nullptr, nullptr) || freeBytes.QuadPart > (64u << 20))
        GTEST_SKIP() << "T: is not a small volume here";
    // T: lies outside the scratch folder and may be shared, so the process id makes the names
    // unique.
    const std::string folder = "T:\\album-info-" + std::to_string(GetCurrentProcessId());
    const std::string filler = folder + ".bin";
    // The folder is made while there is still room; only the writes into it are meant to fail.
    ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
    HANDLE h = CreateFileA(filler.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::vector<char> zeros(4096);
    DWORD wrote = 0;
    // Blocks of 4096 bytes are written until a write fails or stores nothing. The file keeps the
    // space after its handle is closed.
    while (WriteFile(h, zeros.data(), (DWORD)zeros.size(), &wrote, nullptr) && wrote > 0) {
    }
    CloseHandle(h);
    // Both ways of writing the file are tried, and since the folder has none yet, each would have
    // to create it.
    EXPECT_FALSE(KemSetAlbumType(folder.c_str(), 2));
    EXPECT_FALSE(KemWriteAlbumInfoValues(folder.c_str(), "BackupFiles", {{"a.jpg", "1"}}));
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &fd);
    // Collects the names instead of counting them, so a failure shows which file was left.
    std::string left;
    if (find != INVALID_HANDLE_VALUE) {
        do
            if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
                left += std::string(fd.cFileName) + " ";
        while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    EXPECT_EQ(left, "");
    EXPECT_TRUE(DeleteFileA(filler.c_str()));
    // With room again the same folder takes its type.
    EXPECT_TRUE(KemSetAlbumType(folder.c_str(), 2));
    EXPECT_EQ(KemGetAlbumType(folder.c_str()), 2u);
    // env.Close does not reach T:, so the test removes by hand what it put there.
    SetFileAttributesA(Info(folder).c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(DeleteFileA(Info(folder).c_str()));
    EXPECT_TRUE(RemoveDirectoryA(folder.c_str()));
}

// The kind is 1 inside the album tree, 2 in the calendar and 0 elsewhere. The two roots differ:
// the album root itself gives 0, the calendar root gives 2 with no date. C:\Data\Albums is not
// below C:\Data\Album, so a match has to end at a whole folder name. The test creates none of
// these folders.
TEST_F(AlbumModel, PlaceOfAPath)
{
    const std::string a = "C:\\Data\\Album", c = "C:\\Data\\Calendar";
    struct Case {
        std::string path;
        int kind;
        const char *group, *album;
        int y, m, d;
    } cases[] = {
        {"C:\\Data\\Album\\Family\\Trip", 1, "Family", "Trip", 0, 0, 0},
        {"c:\\data\\album\\Family\\Trip\\deeper\\still", 1, "Family", "Trip", 0, 0, 0},
        {"C:\\Data\\Album\\Family", 1, "Family", "", 0, 0, 0},
        {"C:\\Data\\Album", 0, "", "", 0, 0, 0},
        {"C:\\Data\\Albums\\Family", 0, "", "", 0, 0, 0},
        {"C:\\Data\\Calendar\\2003\\05\\07", 2, "", "", 2003, 5, 7},
        {"C:\\Data\\Calendar\\2003\\5", 2, "", "", 2003, 5, 0},
        {"C:\\Data\\Calendar\\2003\\x\\07", 2, "", "", 2003, 0, 0},
        {"C:\\Data\\Calendar", 2, "", "", 0, 0, 0},
        {"D:\\Elsewhere", 0, "", "", 0, 0, 0},
    };
    for (const Case& k : cases) {
        tagKemAlbumPlace p;
        KemFindAlbumPlace(k.path.c_str(), a.c_str(), c.c_str(), &p);
        EXPECT_EQ(p.nKind, k.kind) << k.path;
        EXPECT_EQ(Str(p.strGroup), k.group) << k.path;
        EXPECT_EQ(Str(p.strAlbum), k.album) << k.path;
        // Packs the date into one number, so 2003\05\07 compares as 20030507. For 2003\x\07 the
        // expected value is 20030000: once the month cannot be read, the day after it is not taken
        // either.
        EXPECT_EQ(p.nYear * 10000 + p.nMonth * 100 + p.nDay, k.y * 10000 + k.m * 100 + k.d) << k.path;
    }
}

TEST_F(AlbumModel, CalendarFoldersByNumber)
{
    // An existing month folder "5" serves May; new folders get two digits.
    env.Folder(env.calendar + "\\2003", 1);
    // The folder name has one digit on purpose. The day created below must go into this folder and
    // not into a new "05" beside it, while its own name gets two digits.
    env.Folder(env.calendar + "\\2003\\5", 1);
    CString day;
    ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2003, 5, 7, day));
    EXPECT_EQ(Str(day), env.calendar + "\\2003\\5\\07");
    EXPECT_EQ(KemGetAlbumType(day), 2u);
    // Nothing of 2004 exists yet, so one call makes three levels: year and month with type 1, the
    // day with type 2. The date also shows that a leap day is accepted.
    ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2004, 2, 29, day));
    EXPECT_EQ(Str(day), env.calendar + "\\2004\\02\\29");
    EXPECT_EQ(KemGetAlbumType((env.calendar + "\\2004").c_str()), 1u);
    EXPECT_EQ(KemGetAlbumType((env.calendar + "\\2004\\02").c_str()), 1u);
    CString found;
    EXPECT_TRUE(KemFindCalendarDay(env.calendar.c_str(), 2003, 5, 7, found));
    EXPECT_EQ(Str(found), env.calendar + "\\2003\\5\\07");
    // Of two folders of one month the two-digit one is taken, by the
    // import and by the lookup alike.
    env.Folder(env.calendar + "\\2005", 1);
    // All three names read as month 7. The one that must win is created neither first nor last, so
    // the order of creation cannot explain the result.
    env.Folder(env.calendar + "\\2005\\7 July", 1);
    env.Folder(env.calendar + "\\2005\\07", 1);
    env.Folder(env.calendar + "\\2005\\7", 1);
    ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2005, 7, 1, day));
    EXPECT_EQ(Str(day), env.calendar + "\\2005\\07\\01");
    EXPECT_TRUE(KemFindCalendarDay(env.calendar.c_str(), 2005, 7, 1, found));
    EXPECT_EQ(Str(found), Str(day));
    // Dates outside the calendar create nothing.
    const int bad[][3] = {{2003, 2, 29}, {1969, 1, 1}, {2051, 1, 1}, {2003, 13, 1}, {2003, 4, 31}};
    // The rows are a leap day in a common year, a year too early and one too late, a month 13 and
    // a 31st of April.
    for (auto& b : bad) {
        EXPECT_FALSE(KemCreateCalendarAlbum(env.calendar.c_str(), b[0], b[1], b[2], day)) << b[0] << "-" << b[1] << "-" << b[2];
    }
    // Not even a parent folder may appear, so the date has to be checked before the first folder
    // is made.
    EXPECT_FALSE(env.Exists(env.calendar + "\\1969"));
    EXPECT_FALSE(env.Exists(env.calendar + "\\2003\\02"));
    // An unwritable calendar root fails at the first step.
    EXPECT_FALSE(KemCreateCalendarAlbum((env.scratch + "\\missing").c_str(), 2003, 1, 1, day));
}

TEST_F(AlbumModel, CalendarRunMakesEachDayAsAloneAndRecovers)
{
    // Folders from before the run are found by number; the run makes the
    // rest and says which day folders it made.
    env.Folder(env.calendar + "\\2003", 1);
    env.Folder(env.calendar + "\\2003\\5", 1);
    // The number at the start of the name counts: "7 party" serves the 7th although text follows
    // it.
    env.Folder(env.calendar + "\\2003\\5\\7 party", 2);
    // The dates jump between years and months, and two of them come back later. The second
    // 2004-02-29 must be found, not made again, so its flag changes from TRUE to FALSE.
    struct Case {
        int y, m, d;
        std::string folder;
        BOOL made;
    } cases[] = {
        {2003, 5, 7, "2003\\5\\7 party", FALSE},
        {2003, 5, 8, "2003\\5\\08", TRUE},
        {2004, 2, 29, "2004\\02\\29", TRUE},
        {2004, 2, 1, "2004\\02\\01", TRUE},
        {2003, 5, 7, "2003\\5\\7 party", FALSE},
        {2004, 2, 29, "2004\\02\\29", FALSE},
        {2004, 3, 1, "2004\\03\\01", TRUE},
    };
    // One run object serves the whole table and the calls after it, so whatever it keeps from one
    // call must not mislead the next one when the month changes back.
    tagKemCalendarRun run;
    for (const Case& c : cases) {
        CString day, found;
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the check.
        BOOL made = !c.made;
        ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), c.y, c.m, c.d, day, &run, &made)) << c.folder;
        EXPECT_EQ(Str(day), env.calendar + "\\" + c.folder);
        EXPECT_EQ(made, c.made) << c.folder;
        EXPECT_TRUE(KemFindCalendarDay(env.calendar.c_str(), c.y, c.m, c.d, found)) << c.folder;
        EXPECT_EQ(Str(found), Str(day));
        // Cuts off the day: "2003\5\7 party" becomes "2003\5", whose first four characters are the
        // year folder.
        std::string month = c.folder.substr(0, c.folder.rfind('\\'));
        EXPECT_EQ(KemGetAlbumType(day), 2u) << c.folder;
        EXPECT_EQ(KemGetAlbumType((env.calendar + "\\" + month).c_str()), 1u) << c.folder;
        EXPECT_EQ(KemGetAlbumType((env.calendar + "\\" + month.substr(0, 4)).c_str()), 1u) << c.folder;
    }
    // A year the run made is removed meanwhile: made again, typed.
    AlbumEnv::RemoveTree(env.calendar + "\\2004");
    // The run has already worked in 2004 and its folders are now gone. Relying on the earlier
    // calls would leave the year or month missing or without a type, which the checks below would
    // show.
    CString day;
    BOOL made = FALSE;
    ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2004, 2, 2, day, &run, &made));
    EXPECT_EQ(Str(day), env.calendar + "\\2004\\02\\02");
    EXPECT_TRUE(made);
    EXPECT_EQ(KemGetAlbumType((env.calendar + "\\2004").c_str()), 1u);
    EXPECT_EQ(KemGetAlbumType((env.calendar + "\\2004\\02").c_str()), 1u);
    EXPECT_EQ(KemGetAlbumType(day), 2u);
    // A date outside the calendar makes nothing within a run either.
    EXPECT_FALSE(KemCreateCalendarAlbum(env.calendar.c_str(), 2004, 2, 30, day, &run, &made));
    // The flag was TRUE from the call before, so a refused date has to reset it.
    EXPECT_FALSE(made);
    EXPECT_FALSE(env.Exists(env.calendar + "\\2004\\02\\30"));
}

TEST_F(AlbumModel, DayMarksWaitBoundedThenFollowTheMedia)
{
    env.Day(2003, 5, 7);                     // a picture
    env.Day(2003, 5, 8, false);
    // From here on each day has something that must not count: a hidden picture, a folder named
    // like a picture, a file of another kind, and a picture in a folder that is not of type 2.
    // Only the 7th gets a mark.
    env.File(env.calendar + "\\2003\\05\\08\\hidden.tsa", "x", FILE_ATTRIBUTE_HIDDEN);
    env.Day(2003, 5, 9, false);
    env.Folder(env.calendar + "\\2003\\05\\09\\sub.tsa");
    env.Day(2003, 5, 10, false);
    env.File(env.calendar + "\\2003\\05\\10\\notes.txt");
    env.Folder(env.calendar + "\\2003\\05\\11", 1);   // not a day album
    env.File(env.calendar + "\\2003\\05\\11\\a.tsa");
    // Indexed by the day itself, 1 to 31, hence 32 entries.
    int days[32];
    // Before the plug-ins were loaded the answer came quickly as "later".
    LoadTestPlugins();
    DWORD ms;
    // -1 means that the answer is not known yet, as opposed to 0 for no media. The limit of 2000
    // ms is wide beside the 50 ms asked for, so a slow machine does not fail the test.
    EXPECT_EQ(MediaAnswerBeforeLoad(&ms), -1);
    EXPECT_LT(ms, 2000u);
    ASSERT_TRUE(KemMarkCalendarDays(env.calendar.c_str(), 2003, 5, days, 5000));
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(days[d], d == 7 ? 1 : 0) << d;
    // June has no folder, yet the call succeeds. The array still holds the mark of May 7th, so the
    // zeros below show that old marks are cleared.
    ASSERT_TRUE(KemMarkCalendarDays(env.calendar.c_str(), 2003, 6, days, 5000));
    for (int d = 1; d <= 31; ++d)
        EXPECT_EQ(days[d], 0);
}

TEST_F(AlbumModel, GroupsAndAlbumsByType)
{
    env.Group("beta", {"Trip", "alpha"});
    env.Group("Alpha", {});
    // This folder has no type, the next has the wrong one for the album root, and GroupInside has
    // the wrong one for a group. None of them may be listed.
    env.Folder(env.albums + "\\NoInfo");
    env.Folder(env.albums + "\\AlbumAtTop", 2);
    env.Folder(env.albums + "\\beta\\GroupInside", 1);
    CStringArray names;
    ASSERT_TRUE(KemListAlbumFolders(env.albums.c_str(), 1, names));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(Str(names[0]), "Alpha");
    EXPECT_EQ(Str(names[1]), "beta");
    // The same array is passed again and holds two names afterwards, not four, so the call
    // replaces the old content. The order ignores case: by character code "Trip" would come before
    // "alpha".
    ASSERT_TRUE(KemListAlbumFolders((env.albums + "\\beta").c_str(), 2, names));
    ASSERT_EQ(names.GetSize(), 2);
    EXPECT_EQ(Str(names[0]), "alpha");
    EXPECT_EQ(Str(names[1]), "Trip");
}

TEST_F(AlbumModel, DropListsRoundTripAndStayInBounds)
{
    CStringArray in, out;
    in.Add("C:\\a\\one.jpg");
    in.Add("D:\\b\\two words.wav");
    // The paths have 12 and 18 characters, so with their three terminators the list is 33 wide
    // characters, and the block is 20 + 66 = 86 bytes.
    HGLOBAL block = KemBuildHDrop(in);
    ASSERT_TRUE(block);
    // 20 bytes and (lengths + one per path + one) wide characters.
    EXPECT_EQ(GlobalSize(block), 20u + (12 + 18 + 2 + 1) * 2);
    ASSERT_TRUE(KemReadHDrop(block, out));
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(Str(out[1]), "D:\\b\\two words.wav");
    // A list that runs to the block's end without its terminator, and a
    // header that points outside, give what fits and nothing.
    DROPFILES* df = (DROPFILES*)GlobalLock(block);
    WCHAR* names = (WCHAR*)((BYTE*)df + 20);
    // Overwrites each terminator among the 33 characters, so no zero is left to stop at and the
    // reader has to stop at the block's size.
    for (size_t i = 0; i < (GlobalSize(block) - 20) / 2; ++i)
        if (!names[i])
            names[i] = L'x';
    GlobalUnlock(block);
    out.RemoveAll();
    EXPECT_FALSE(KemReadHDrop(block, out));
    df = (DROPFILES*)GlobalLock(block);
    // The offset of the list now lies far beyond the 86 bytes, so the reader must check it before
    // following it.
    df->pFiles = 100000;
    GlobalUnlock(block);
    EXPECT_FALSE(KemReadHDrop(block, out));
    GlobalFree(block);
    // A multi-byte list.
    const char narrow[] = "C:\\x.jpg\0C:\\y.jpg\0";
    // The zeroed block leaves fWide at 0, which marks the list as multi-byte. The terminator that
    // the compiler adds to the literal is the second zero that ends the list, so the size is 20 +
    // 19 bytes.
    HGLOBAL nb = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 20 + sizeof(narrow));
    df = (DROPFILES*)GlobalLock(nb);
    df->pFiles = 20;
    memcpy((BYTE*)df + 20, narrow, sizeof(narrow));
    GlobalUnlock(nb);
    out.RemoveAll();
    ASSERT_TRUE(KemReadHDrop(nb, out));
    ASSERT_EQ(out.GetSize(), 2);
    EXPECT_EQ(Str(out[0]), "C:\\x.jpg");
    GlobalFree(nb);
}

} // namespace
