/*
 * Exercises CFile on real files in a scratch folder: contents and position, the causes reported
 * for failures, and the reading and writing of file status. Open reports failure through its
 * return value and an optional exception object, while the constructor and the other calls throw a
 * CFileException pointer. Tests that catch such a pointer release it with Delete.
 */
#include "scratch_dir.h"

// A scratch folder of its own for each test, removed afterwards.
using FileTest = ScratchDirTest;

TEST_F(FileTest, WriteSeekReadAndLength)
{
    CFile f;
    ASSERT_TRUE(f.Open(Path("a.bin"), CFile::modeCreate | CFile::modeReadWrite));
    EXPECT_STREQ(f.GetFileName(), "a.bin");
    EXPECT_STREQ(f.GetFileTitle(), "a");
    EXPECT_STREQ(f.GetFilePath(), Path("a.bin"));
    f.Write("0123456789", 10);
    EXPECT_EQ(f.GetLength(), 10u);
    // Four bytes back from the end of ten is position 6, leaving "6789" to read.
    EXPECT_EQ(f.Seek(-4, CFile::end), 6u);
    char buf[16] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4u);
    EXPECT_STREQ(buf, "6789");
    EXPECT_EQ(f.Read(buf, sizeof buf), 0u);     // at the end
    f.SetLength(3);
    EXPECT_EQ(f.GetLength(), 3u);
    // Setting the length also moves the position to the new end, so reading needs SeekToBegin
    // first.
    EXPECT_EQ(f.GetPosition(), 3u);
    f.SeekToBegin();
    EXPECT_EQ(f.Read(buf, 16), 3u);
    f.Close();
    EXPECT_EQ(f.m_hFile, CFile::hFileNull);

    // modeNoTruncate keeps what is there.
    CFile g(Path("a.bin"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite);
    // Without modeNoTruncate, modeCreate would have emptied the file; the three bytes left by
    // SetLength show that it did not.
    EXPECT_EQ(g.GetLength(), 3u);
}

TEST_F(FileTest, FailuresAreReported)
{
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(Path("missing.bin"), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);
    EXPECT_STREQ(e.m_strFileName, Path("missing.bin"));
    // The folder itself is missing, which gives badPath rather than fileNotFound.
    EXPECT_FALSE(f.Open(Path("no\\such\\folder.bin"), CFile::modeCreate | CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);

    try {
        CFile g(Path("missing.bin"), CFile::modeRead);
        // Reached only if the constructor did not throw.
        FAIL() << "opened a missing file";
    } catch (CFileException* pe) {
        EXPECT_EQ(pe->m_cause, CFileException::fileNotFound);
        pe->Delete();
    }

    // A second writer is refused while the first denies writing.
    CFile w(Path("locked.bin"), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
    EXPECT_FALSE(f.Open(Path("locked.bin"), CFile::modeWrite, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);

    // Has to share writing, because w still has the file open for it; w in turn denies others only
    // writing, so reading is allowed.
    CFile r(Path("locked.bin"), CFile::modeRead | CFile::shareDenyNone);
    try {
        r.Write("x", 1);
        FAIL() << "wrote to a file opened for reading";
    } catch (CFileException* pe) {
        // The handle was opened without write access, so the write is refused even though sharing
        // would permit it.
        EXPECT_EQ(pe->m_cause, CFileException::accessDenied);
        pe->Delete();
    }

    EXPECT_THROW(CFile::Remove(Path("missing.bin")), CFileException*);
    try {
        CFile::Rename(Path("missing.bin"), Path("other.bin"));
    } catch (CFileException* pe) {
        EXPECT_EQ(pe->m_cause, CFileException::fileNotFound);
        pe->Delete();
    }
}

TEST_F(FileTest, StatusReadAndWritten)
{
    {
        // The inner block closes the file before its status is read by name, so the five bytes and
        // the times are settled.
        CFile f(Path("s.txt"), CFile::modeCreate | CFile::modeWrite);
        f.Write("hello", 5);
    }
    CFileStatus st;
    ASSERT_TRUE(CFile::GetStatus(Path("s.txt"), st));
    EXPECT_EQ(st.m_size, 5);
    EXPECT_STREQ(st.m_szFullName, Path("s.txt"));
    EXPECT_EQ(st.m_attribute & CFile::readOnly, 0);
    EXPECT_LT((CTime::GetCurrentTime() - st.m_mtime).GetTotalSeconds(), 60);

    // Attribute and time are changed in a single call, and both must arrive. The date is a leap
    // day, which also tests the calendar conversion.
    st.m_attribute |= CFile::readOnly;
    st.m_mtime = CTime(2004, 2, 29, 12, 30, 0);
    CFile::SetStatus(Path("s.txt"), st);
    CFileStatus back;
    ASSERT_TRUE(CFile::GetStatus(Path("s.txt"), back));
    EXPECT_TRUE(back.m_attribute & CFile::readOnly);
    EXPECT_EQ(back.m_mtime, st.m_mtime);

    // Windows refuses to delete a read-only file, so the bit must be off again before the scratch
    // folder can be removed. This also shows that SetStatus works on a file that is read-only at
    // the time.
    back.m_attribute &= ~CFile::readOnly;      // clearing the bit again
    CFile::SetStatus(Path("s.txt"), back);
    ASSERT_TRUE(CFile::GetStatus(Path("s.txt"), st));
    EXPECT_EQ(st.m_attribute & CFile::readOnly, 0);

    ASSERT_TRUE(CFile::GetStatus(m_dir, st));          // a folder counts
    EXPECT_TRUE(st.m_attribute & CFile::directory);
    EXPECT_FALSE(CFile::GetStatus(Path("missing"), st));
    // SetStatus throws for a missing file, where GetStatus just returns FALSE.
    EXPECT_THROW(CFile::SetStatus(Path("missing"), back), CFileException*);
}
