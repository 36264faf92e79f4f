// A fixture with a scratch folder of its own for each test, removed with
// everything in it afterwards.
#ifndef CLASSLIB_TESTS_SCRATCH_DIR_H
#define CLASSLIB_TESTS_SCRATCH_DIR_H

#include <gtest/gtest.h>
#include <classlib/core.h>
#include <string>

class ScratchDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmp[MAX_PATH];
        GetTempPathA(MAX_PATH, tmp);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id keeps parallel runs apart, the suite and test name keep tests apart.
        // GetTempPathA ends its result with a backslash, so the format has none after the first
        // part.
        m_dir.Format("%sclasslib_%lu_%s_%s", tmp, GetCurrentProcessId(), info->test_suite_name(), info->name());
        CreateDirectoryA(m_dir, nullptr);
    }
    void TearDown() override
    {
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(m_dir + "\\*", &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do {
                CString p = Path(fd.cFileName);
                // DeleteFileA refuses read-only files, so the attributes are reset first; the
                // directory test below still uses those found by the search.
                SetFileAttributesA(p, FILE_ATTRIBUTE_NORMAL);
                if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    DeleteFileA(p);
                else if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, ".."))
                    RemoveDirectoryA(p);
            } while (FindNextFileA(h, &fd));
            // An open search handle would keep the folder from being removed.
            FindClose(h);
        }
        RemoveDirectoryA(m_dir);
    }
    CString Path(LPCSTR name) const { return m_dir + "\\" + name; }
    // The bytes of a file in the folder.
    std::string Bytes(LPCSTR name) const
    {
        CFile f(Path(name), CFile::modeRead);
        std::string s((size_t)f.GetLength(), 0);
        // An empty file gives an empty string without a read.
        if (!s.empty())
            f.Read(&s[0], (UINT)s.size());
        return s;
    }
    CString m_dir;
};

#endif
