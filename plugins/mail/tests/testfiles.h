// Whole files read and written by the mail tests.
#ifndef MAIL_TESTFILES_H
#define MAIL_TESTFILES_H

#include <windows.h>
#include <string>

// Moves whole files to and from strings byte for byte, each call opening and closing its own
// handle.
inline std::string ReadBytes(const std::string& path)
{
    HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    // Any failed open gives this text, while an empty file gives "".
    if (f == INVALID_HANDLE_VALUE) return "<missing>";
    std::string out(GetFileSize(f, nullptr), '\0');
    DWORD got = 0;
    if (!out.empty()) ReadFile(f, &out[0], (DWORD)out.size(), &got, nullptr);
    CloseHandle(f);
    return out;
}

inline void WriteBytes(const std::string& path, const std::string& bytes)
{
    // CREATE_ALWAYS cuts an existing file to zero length, so empty bytes leave an empty file.
    HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD put = 0;
    if (!bytes.empty()) WriteFile(f, bytes.data(), (DWORD)bytes.size(), &put, nullptr);
    CloseHandle(f);
}

#endif
