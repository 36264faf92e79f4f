// Text files, memory files, file searches and archives.
#include "scratch_dir.h"
#include <set>
#include <string>

using StreamTest = ScratchDirTest;

TEST_F(StreamTest, TextFilesUseCrLfOnDisk)
{
    {
        // The inner block closes the file, so the text is on disk before Bytes reads it.
        CStdioFile f(Path("page.htm"), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        f.WriteString("<HTML>\n");
        f.WriteString("caf\xe9\n");
        // A line of 300 characters tests that ReadString doesn't split long lines, and the last
        // line has no newline on purpose.
        f.WriteString(CString('x', 300) + "\nlast");
    }
    EXPECT_EQ(Bytes("page.htm"), "<HTML>\r\ncaf\xe9\r\n" + std::string(300, 'x') + "\r\nlast");

    CStdioFile f(Path("page.htm"), CFile::modeRead | CFile::typeText);
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "<HTML>");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "caf\xe9");
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line.GetLength(), 300);
    // Text without a closing newline still counts as a line. The call after it returns FALSE
    // because nothing is left.
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_STREQ(line, "last");
    EXPECT_FALSE(f.ReadString(line));
    f.Close();

    // Creating again empties the file; binary mode writes bytes as given.
    CStdioFile g(Path("page.htm"), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary);
    g.WriteString("a\n");
    g.Close();
    EXPECT_EQ(Bytes("page.htm"), "a\n");

    CFileException e;
    // A closed file object can be opened again. With an exception object passed in, Open reports
    // the failure through it and returns FALSE.
    EXPECT_FALSE(g.Open(Path("missing.txt"), CFile::modeRead | CFile::typeText, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
}

TEST_F(StreamTest, MemoryFilesGrowAndSeek)
{
    // The argument is the growth step, not a limit: 100 bytes take several steps of 16.
    CMemFile mem(16);
    char data[100];
    for (int i = 0; i < 100; i++)
        data[i] = (char)i;
    mem.Write(data, 100);
    EXPECT_EQ(mem.GetLength(), 100u);
    mem.Seek(120, CFile::begin);           // past the end: the gap reads as zeros
    // One byte at offset 120 makes the length 121, with offsets 100 to 119 as the gap.
    mem.Write("z", 1);
    EXPECT_EQ(mem.GetLength(), 121u);
    mem.SeekToBegin();
    char back[121];
    EXPECT_EQ(mem.Read(back, sizeof back), 121u);
    EXPECT_EQ(back[99], 99);
    EXPECT_EQ(back[110], 0);
    EXPECT_EQ(back[120], 'z');
    EXPECT_EQ(mem.Read(back, 1), 0u);
    EXPECT_THROW(mem.Seek(-1, CFile::begin), CFileException*);

    // Detach hands the block to the caller, who must release it with free, and leaves the file
    // empty.
    BYTE* block = mem.Detach();
    EXPECT_EQ(block[50], 50);
    free(block);
    EXPECT_EQ(mem.GetLength(), 0u);

    // A caller's block without growth: reads what it holds, refuses to grow.
    BYTE fixed[4] = {1, 2, 3, 4};
    CMemFile view(fixed, 4);
    EXPECT_EQ(view.GetLength(), 4u);
    view.Seek(2, CFile::begin);
    // Writing inside the block changes the caller's array directly and moves the position to 3.
    view.Write("\x09", 1);
    EXPECT_EQ(fixed[2], 9);
    try {
        // Five bytes from position 3 would need eight, and the block has four.
        view.Write("12345", 5);
        FAIL() << "grew a fixed block";
    } catch (CMemoryException* e) {
        e->Delete();
    }
}

TEST_F(StreamTest, FileSearchReportsEveryMatchOnce)
{
    // Each temporary CFile is closed at the end of its statement, so the files have their full
    // length when the search starts.
    for (const char* name : {"a.jpg", "b.jpg", "c.txt"})
        CFile(Path(name), CFile::modeCreate | CFile::modeWrite).Write("1234", 4);
    CreateDirectoryA(Path("sub"), nullptr);

    CFileFind find;
    std::set<std::string> jpgs;
    BOOL more = find.FindFile(Path("*.jpg"));
    EXPECT_TRUE(more);
    // FindFile only starts the search, and FindNextFile has to run before the details of a match
    // can be read. Its result says whether another match follows, so it is FALSE on the last
    // match, which still has to be handled.
    while (more) {
        more = find.FindNextFile();
        jpgs.insert((LPCSTR)find.GetFileName());
        EXPECT_STREQ(find.GetFilePath(), Path(find.GetFileName()));
        EXPECT_STREQ(find.GetRoot(), m_dir + "\\");
        EXPECT_EQ(find.GetLength(), 4u);
        EXPECT_FALSE(find.IsDirectory());
        CTime written;
        EXPECT_TRUE(find.GetLastWriteTime(written));
        EXPECT_LT((CTime::GetCurrentTime() - written).GetTotalSeconds(), 60);
    }
    EXPECT_EQ(jpgs, (std::set<std::string>{"a.jpg", "b.jpg"}));

    ASSERT_TRUE(find.FindFile(Path("sub")));
    // The result is ignored because a single match returns FALSE even though its details are now
    // loaded.
    find.FindNextFile();
    EXPECT_TRUE(find.IsDirectory());
    EXPECT_FALSE(find.IsDots());
    EXPECT_STREQ(find.GetFileTitle(), "sub");

    EXPECT_FALSE(find.FindFile(Path("*.png")));
    // Read straight after the failed search, before another call can replace the error code.
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(find.FindNextFile());
}

TEST_F(StreamTest, ArchiveRoundTripAndTruncation)
{
    // Longer than 65535, so its length doesn't fit in a word and takes the longest prefix.
    CString longText('q', 70000);
    {
        CFile f(Path("a.dat"), CFile::modeCreate | CFile::modeWrite);
        // Declared after the file, so it is destroyed first and writes out its buffer while the
        // file is still open.
        CArchive ar(&f, CArchive::store);
        ar.WriteCount(3);
        ar.WriteCount(70000);
        ar << (BYTE)1 << (WORD)2 << (LONG)-3 << (DWORD)4 << 2.5 << CString("short") << longText << CString();
        BYTE raw[120];
        memset(raw, 0xAB, sizeof raw);
        ar.Write(raw, sizeof raw);
    }
    CFile f(Path("a.dat"), CFile::modeRead);
    // A count takes 2 bytes when small and 6 for 70000. The numbers take 1, 2, 4, 4 and 8. "short"
    // takes a length byte and 5 characters, the long text a 7-byte prefix, the empty string one
    // byte, and the raw block 120.
    EXPECT_EQ(f.GetLength(), 2u + 6 + 1 + 2 + 4 + 4 + 8 + 6 + 7 + 70000 + 1 + 120);
    CArchive ar(&f, CArchive::load);
    EXPECT_TRUE(ar.IsLoading());
    EXPECT_EQ(ar.ReadCount(), 3u);
    EXPECT_EQ(ar.ReadCount(), 70000u);
    // Those sizes leave no room for type marks, so the values must be read back in the order and
    // with the types they were written.
    BYTE b; WORD w; LONG l; DWORD dw; double d; CString s1, s2, s3;
    ar >> b >> w >> l >> dw >> d >> s1 >> s2 >> s3;
    EXPECT_EQ(b, 1);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(l, -3);
    EXPECT_EQ(dw, 4u);
    EXPECT_EQ(d, 2.5);
    EXPECT_STREQ(s1, "short");
    EXPECT_EQ(s2, longText);
    EXPECT_TRUE(s3.IsEmpty());
    BYTE raw[200];
    EXPECT_EQ(ar.Read(raw, sizeof raw), 120u);      // short at the end
    try {
        // Read reports a shortage through its count, but an extraction can't return a partial
        // value and throws.
        ar >> dw;
        FAIL() << "read past the end";
    } catch (CArchiveException* e) {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
}
