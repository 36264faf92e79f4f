// Small files written by the tests themselves, in a folder of their own.
#ifndef MEDIASNIFF_TESTFILES_H
#define MEDIASNIFF_TESTFILES_H

#include <windows.h>
#include <string>
#include <vector>

typedef std::vector<BYTE> Bytes;

inline std::string WriteTestFile(const std::string& name, const Bytes& b)
{
    const std::string dir = "mediasniff_files\\";
    CreateDirectoryA(dir.c_str(), NULL);
    std::string path = dir + name;
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    DWORD done = 0;
    if (!b.empty())
        WriteFile(f, b.data(), (DWORD)b.size(), &done, NULL);
    CloseHandle(f);
    return path;
}

#endif
