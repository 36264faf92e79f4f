// The folders of the mail tests that work on files: the test folder, and a
// folder of a test's own holding the mail's data and work folders.
#ifndef MAIL_TESTFOLDERS_H
#define MAIL_TESTFOLDERS_H

#include <windows.h>
#include <gtest/gtest.h>
#include <string>
#include "mailfolders.h"

inline std::string Here()
{
    char dir[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, dir);
    return dir;
}

inline bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Here()\<prefix><test name>, made empty, with "data" and "work" in it as
// the mail's base folders; its path.
inline std::string MakeMailTestFolders(const char* prefix)
{
    std::string base = Here() + "\\" + prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    DeletePath(base.c_str(), nullptr, FALSE, TRUE, TRUE, TRUE);
    CreateDirectoryA(base.c_str(), nullptr);
    CreateDirectoryA((base + "\\data").c_str(), nullptr);
    CreateDirectoryA((base + "\\work").c_str(), nullptr);
    SetMailBaseFolders((base + "\\data").c_str(), (base + "\\work\\").c_str());
    return base;
}

#endif
