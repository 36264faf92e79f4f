/*
 * Exercises helpers for path strings, folders, temporary files, sorted lists and file copies, with
 * tables of literals for the string work and real files for the rest. The Folders fixture only
 * forms a folder name in base_; a test that wants the tree makes it with CreateFolderTree and
 * deletes its own files, because the teardown can remove just empty folders. The copy tests write
 * a source from a byte formula, run CopyFileData between open handles, then reopen the target and
 * compare it with the source. The threaded test does this on several threads and judges the
 * results after all have ended.
 */
#include <gtest/gtest.h>
#include <fnputil.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <algorithm>
#include <vector>

TEST(Paths, PartsOfAPath)
{
    struct Case {
        const char* path;
        const char* name;
        // The text after the last dot of the name alone: a.b.c gives c, and the dot in folder.x
        // gives noext no extension.
        const char* extension;
        const char* folder;
        const char* drive;
    } cases[] = {
        {"C:\\Photos\\trip.2004\\img_01.JPG", "img_01.JPG", "JPG", "C:\\Photos\\trip.2004\\", "C:"},
        {"d:\\a.b.c", "a.b.c", "c", "d:\\", "D:"},
        {"c:\\folder.x\\noext", "noext", "", "c:\\folder.x\\", "C:"},
        {"\\\\server\\share\\x.bmp", "x.bmp", "bmp", "\\\\server\\share\\", ""},
        {"plain.txt", "plain.txt", "txt", "", ""},
        {"C:\\folder\\", "", "", "C:\\folder\\", "C:"},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetFileNamePart(c.path), c.name) << c.path;
        EXPECT_STREQ(GetExtension(c.path), c.extension) << c.path;
        EXPECT_STREQ(GetFolderPart(c.path), c.folder) << c.path;
        EXPECT_STREQ(GetDrivePart(c.path, FALSE), c.drive) << c.path;
        // With TRUE a backslash follows the drive, but a path without a drive still gives an empty
        // string, not a lone backslash.
        CString withBackslash = c.drive[0] ? CString(c.drive) + "\\" : CString();
        EXPECT_STREQ(GetDrivePart(c.path, TRUE), withBackslash) << c.path;
    }
}

TEST(Paths, TrailingBackslash)
{
    struct Case {
        const char* path;
        bool ends;
        const char* stripped;
        const char* added;
    } cases[] = {
        {"C:\\a\\", true, "C:\\a", "C:\\a\\"},
        {"C:\\a", false, "C:\\a", "C:\\a\\"},
        {"", false, "", "\\"},
        {"\\", true, "", "\\"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(!!EndsWithBackslash(c.path), c.ends) << c.path;
        CString s(c.path), a(c.path);
        StripTrailingBackslash(s);
        AddTrailingBackslash(a);
        EXPECT_STREQ(s, c.stripped) << c.path;
        EXPECT_STREQ(a, c.added) << c.path;
    }
    EXPECT_FALSE(EndsWithBackslash(nullptr));
}

// In a double-byte code page the trail byte 0x5C of a character is no
// folder separator.
TEST(Paths, DoubleByteTrailByteIsNoBackslash)
{
    // Under a single-byte code page the two bytes are two characters and 0x5C is a real separator,
    // so the results below would be different.
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the Japanese code page";
    const char* path = "C:\\\x95\x5c";  // a kanji whose trail byte is 0x5C
    EXPECT_FALSE(EndsWithBackslash(path));
    CString added(path);
    AddTrailingBackslash(added);
    EXPECT_STREQ(added, "C:\\\x95\x5c\\");
    EXPECT_STREQ(GetFileNamePart("C:\\\x95\x5c"), "\x95\x5c");
    EXPECT_STREQ(GetFolderPart("C:\\\x95\x5c\\x.jpg"), "C:\\\x95\x5c\\");
}

TEST(Paths, RootOfUncAndDrivePaths)
{
    char root[MAX_PATH];
    ASSERT_TRUE(GetRootPath("\\\\server\\share", root));
    EXPECT_STREQ(root, "\\\\server\\share\\");
    ASSERT_TRUE(GetRootPath("c:\\x\\y", root));
    EXPECT_STREQ(root, "c:\\");
    EXPECT_FALSE(GetRootPath("relative\\x", root));
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // GetTempPathA ends its path with a backslash, so none stands before the name. The process
        // id keeps two runs at the same time apart, while the tests of one run share the name.
        base_.Format("%sfnpcommon_%lu", temp, GetCurrentProcessId());
    }
    void TearDown() override
    {
        // RemoveDirectoryA takes only empty folders, hence deepest first and the base last. For
        // levels that a test did not make the call fails, which is ignored.
        for (const char* sub : {"\\one\\two\\three", "\\one\\two", "\\one"})
            RemoveDirectoryA(base_ + sub);
        RemoveDirectoryA(base_);
    }
    CString base_;
};

TEST_F(Folders, TreeIsMadeLevelByLevel)
{
    CString deep = base_ + "\\one\\two\\three\\";
    EXPECT_FALSE(FolderExists(deep));
    ASSERT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(FolderExists(deep));
    EXPECT_TRUE(FolderExists(base_ + "\\one"));
    // Existing folders are no error.
    EXPECT_TRUE(CreateFolderTree(base_ + "\\one"));
    // A file of that name is no folder.
    EXPECT_FALSE(FolderExists("C:\\windows\\win.ini"));
}

TEST_F(Folders, MissingDriveMakesNothing)
{
    DWORD drives = GetLogicalDrives();
    char letter = 0;
    // Bit 0 of the mask is drive A, so Q is bit 16 and W bit 22; the search stops at the first
    // clear bit.
    for (char l = 'Q'; l <= 'W' && !letter; ++l)
        if (!(drives & (1u << (l - 'A'))))
            letter = l;
    ASSERT_NE(letter, 0);
    CString path;
    path.Format("%c:\\a\\b\\c", letter);
    DWORD error = 0;
    EXPECT_FALSE(IsVolumeReady(path, &error));
    EXPECT_NE(error, 0u);
    EXPECT_FALSE(CreateFolderTree(path));
    EXPECT_FALSE(FolderExists(path.Left(3)));
    ULONGLONG bytes = 0;
    EXPECT_FALSE(GetFreeSpace(path, &bytes));
}

TEST_F(Folders, TempFileFreeSpaceAndSize)
{
    CString work = GetWorkFolder();
    ASSERT_TRUE(EndsWithBackslash(work));
    CString temp = MakeTempFile("PRN");
    ASSERT_FALSE(temp.IsEmpty());
    EXPECT_STREQ(GetFolderPart(temp), work);
    EXPECT_EQ(GetFileNamePart(temp).Left(3), "PRN");
    // MakeTempFile has already created the file, empty; a mere name would give ~0ull, as after the
    // deletion below.
    EXPECT_EQ(GetFileSizeOf(temp), 0u);
    ULONGLONG bytes = 0;
    EXPECT_TRUE(GetFreeSpace(temp, &bytes));
    EXPECT_GT(bytes, 0u);
    EXPECT_TRUE(DeleteFileIfAny(temp));
    EXPECT_FALSE(DeleteFileIfAny(temp));
    EXPECT_EQ(GetFileSizeOf(temp), ~0ull);
}

TEST(Lists, SortIgnoresCaseAndGivesItems)
{
    CStringList list;
    EXPECT_FALSE(SortPaths(list));
    for (const char* p : {"C:\\b.jpg", "c:\\A.jpg", "C:\\a2.jpg", "C:\\B0.jpg"})
        list.AddTail(p);
    ASSERT_TRUE(SortPaths(list));
    // The dot comes before digits, so A.jpg precedes a2.jpg and b.jpg precedes B0.jpg. A
    // comparison with regard to case would put the C: entries before the c: one.
    const char* sorted[] = {"c:\\A.jpg", "C:\\a2.jpg", "C:\\b.jpg", "C:\\B0.jpg"};
    for (int i = 0; i < 4; ++i)
        EXPECT_STREQ(GetListItem(list, i), sorted[i]) << i;
    EXPECT_STREQ(GetListItem(list, 4), "");
    EXPECT_STREQ(GetListItem(list, -1), "");
}

// Copies of more than one step: the whole file, an exact length, a source
// ending early, a handle that refuses reading or writing.
TEST_F(Folders, CopyFileDataCopiesExactlyAndNamesTheFailingSide)
{
    ASSERT_TRUE(CreateFolderTree(base_ + "\\one"));
    CString source = base_ + "\\one\\source.bin", target = base_ + "\\one\\target.bin";
    std::vector<BYTE> bytes(600001);
    // The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 but byte 256
    // is 1. A block written 65536 bytes off would thus differ in value.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = (BYTE)(i * 7 + i / 251);
    HANDLE h = CreateFileA(source, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr));
    CloseHandle(h);
    auto readBack = [&] {
        std::vector<BYTE> back(700000);
        HANDLE r = CreateFileA(target, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD got = 0;
        ReadFile(r, back.data(), (DWORD)back.size(), &got, nullptr);
        CloseHandle(r);
        back.resize(got);
        return back;
    };
    struct Case {
        ULONGLONG length;
        // The failing side is made by a missing right: a source opened for writing only cannot be
        // read, a target opened for reading only cannot be written.
        DWORD inAccess, outAccess;
        FileCopyResult result;
        DWORD error;        // 0: any error but none
        // Bytes found in the target even after a failure: asking for 600002 of 600001 reports the
        // end of the file, yet leaves all 600001 copied.
        size_t written;
    } cases[] = {
        {COPY_TO_END, GENERIC_READ, GENERIC_WRITE, FILE_COPY_DONE, 0, 600001},
        {300000, GENERIC_READ, GENERIC_WRITE, FILE_COPY_DONE, 0, 300000},
        {0, GENERIC_READ, GENERIC_WRITE, FILE_COPY_DONE, 0, 0},
        {600002, GENERIC_READ, GENERIC_WRITE, FILE_COPY_READ_FAILED, ERROR_HANDLE_EOF, 600001},
        {COPY_TO_END, GENERIC_WRITE, GENERIC_WRITE, FILE_COPY_READ_FAILED, 0, 0},
        {COPY_TO_END, GENERIC_READ, GENERIC_READ, FILE_COPY_WRITE_FAILED, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length << ", in " << c.inAccess << ", out " << c.outAccess);
        // OPEN_ALWAYS does not truncate, so bytes of the case before would otherwise be counted as
        // written.
        DeleteFileA(target);
        HANDLE in = CreateFileA(source, c.inAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE out = CreateFileA(target, c.outAccess, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
        ASSERT_NE(in, INVALID_HANDLE_VALUE);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        // A value that is neither 0 nor expected, to show that a successful copy sets 0 itself.
        DWORD error = 12345;
        EXPECT_EQ(CopyFileData(in, out, c.length, &error, COPY_STEP_STREAM), c.result);
        // Closed first because readBack does not share writing, and its open would fail while out
        // is still open.
        CloseHandle(in);
        CloseHandle(out);
        if (c.result == FILE_COPY_DONE)
            EXPECT_EQ(error, 0u);
        else if (c.error)
            EXPECT_EQ(error, c.error);
        else
            EXPECT_NE(error, 0u);
        std::vector<BYTE> back = readBack();
        ASSERT_EQ(back.size(), c.written);
        EXPECT_TRUE(std::equal(back.begin(), back.end(), bytes.begin()));
    }
    DeleteFileA(source);
    DeleteFileA(target);
}

namespace {

std::vector<BYTE> Pattern(size_t size, unsigned seed)
{
    std::vector<BYTE> bytes(size);
    // The factor is odd and changes with the seed: seed 2 starts 2, 9, 16 and seed 3 starts 3, 12,
    // 21, so bytes from another thread's file show up.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = (BYTE)(i * (2 * seed + 3) + i / 251 + seed);
    return bytes;
}

bool WriteWhole(const char* path, const std::vector<BYTE>& bytes)
{
    HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    BOOL ok = h != INVALID_HANDLE_VALUE && WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
    CloseHandle(h);
    return ok && n == bytes.size();
}

std::vector<BYTE> ReadWhole(const char* path)
{
    std::vector<BYTE> bytes(GetFileSizeOf(path) == ~0ull ? 0 : (size_t)GetFileSizeOf(path));
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    DWORD got = 0;
    if (h == INVALID_HANDLE_VALUE || !ReadFile(h, bytes.data(), (DWORD)bytes.size(), &got, nullptr))
        got = 0;
    CloseHandle(h);
    bytes.resize(got);
    return bytes;
}

// A part of `length` bytes, then the rest to the end, from one handle.
bool CopyInTwo(const char* source, const char* target, ULONGLONG length, DWORD step)
{
    // Neither copy is given an offset. The second goes on at the file positions the first left in
    // the two handles, so a copy that read ahead beyond length would lose bytes.
    HANDLE in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    HANDLE out = CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // Not 0 at the start, so a copy must set them to 0 for the condition below to hold.
    DWORD e1 = 1, e2 = 1;
    bool ok = in != INVALID_HANDLE_VALUE && out != INVALID_HANDLE_VALUE &&
              CopyFileData(in, out, length, &e1, step) == FILE_COPY_DONE &&
              CopyFileData(in, out, COPY_TO_END, &e2, step) == FILE_COPY_DONE && e1 == 0 && e2 == 0;
    CloseHandle(in);
    CloseHandle(out);
    return ok;
}

}  // namespace

// Steps of every size one after another (the buffer of one copy serves the
// next), parts ending just before, on and after a step's end.
TEST_F(Folders, CopyFileDataContinuesWhereThePartEnded)
{
    ASSERT_TRUE(CreateFolderTree(base_ + "\\one"));
    CString source = base_ + "\\one\\parts.bin", target = base_ + "\\one\\parts.out";
    std::vector<BYTE> bytes = Pattern(600001, 1);
    ASSERT_TRUE(WriteWhole(source, bytes));
    // With step 65536 the first part ends one byte before, on and one byte after the step. A
    // length of 600001 leaves the second copy nothing to do, 599999 leaves it two bytes, and a
    // step of 0 has to work too.
    struct Case {
        DWORD step;
        ULONGLONG length;
    } cases[] = {
        {65536, 65535},           {65536, 65536},             {65536, 65537},
        {COPY_STEP_STREAM, 1},    {COPY_STEP_STREAM, 262144}, {COPY_STEP_STREAM, 262145},
        {1 << 20, 1},             {1 << 20, 600001},          {4096, 599999},
        {0, 131072},              {100003, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << ", first part " << c.length);
        ASSERT_TRUE(CopyInTwo(source, target, c.length, c.step));
        EXPECT_TRUE(ReadWhole(target) == bytes);
    }
    DeleteFileA(source);
    DeleteFileA(target);
}

// Copies on several threads at once each get their own bytes.
namespace {

// One thread of the copies at once: twenty copies in two parts, alternating
// step sizes, each compared with its source.
struct CopyJob {
    CString source, target;
    std::vector<BYTE> bytes;
    bool ok;
};

DWORD WINAPI RunCopyJob(void* p)
{
    CopyJob& job = *(CopyJob*)p;
    job.ok = true;
    for (int round = 0; round < 20 && job.ok; ++round) {
        DWORD step = round % 2 ? COPY_STEP_STREAM : 65536;
        // The first part grows from 0 bytes in round 0 to 19000 in round 19. A failed round ends
        // the loop, so its result stays in ok.
        job.ok = CopyInTwo(job.source, job.target, 1000 * round, step) && ReadWhole(job.target) == job.bytes;
    }
    return 0;
}

}  // namespace

TEST_F(Folders, CopyFileDataOnThreadsAtOnce)
{
    ASSERT_TRUE(CreateFolderTree(base_ + "\\one"));
    const int kThreads = 4;
    CopyJob jobs[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        jobs[i].source.Format("%s\\one\\thread%d.bin", (const char*)base_, i);
        jobs[i].target.Format("%s\\one\\thread%d.out", (const char*)base_, i);
        // Sizes of 300000, 370001, 440002 and 510003 with seeds 2 to 5, so no two threads share
        // length or content.
        jobs[i].bytes = Pattern(300000 + 70001 * i, i + 2);
        ASSERT_TRUE(WriteWhole(jobs[i].source, jobs[i].bytes));
    }
    HANDLE threads[kThreads];
    for (int i = 0; i < kThreads; ++i) {
        threads[i] = CreateThread(
            nullptr, 0,
            RunCopyJob, &jobs[i], 0, nullptr);
        ASSERT_NE(threads[i], nullptr);
    }
    // The jobs lie on this stack and the threads write to them, so the results are read only after
    // all have ended.
    WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
    for (int i = 0; i < kThreads; ++i) {
        CloseHandle(threads[i]);
        EXPECT_TRUE(jobs[i].ok) << "thread " << i;
        DeleteFileA(jobs[i].source);
        DeleteFileA(jobs[i].target);
    }
}
