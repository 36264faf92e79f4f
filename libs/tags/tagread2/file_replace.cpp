// Replacing a picture file so that it is always either the old or the new
// file: the new bytes go to a temporary file in the same folder (so that the
// rename stays on one volume), which is flushed and then renamed over it.
#include "tagread2_internal.h"
#include <stdio.h>
#include <string.h>

namespace {

bool WriteAll(HANDLE file, const void* data, DWORD size)
{
    const BYTE* p = static_cast<const BYTE*>(data);
    while (size > 0) {
        DWORD written = 0;
        if (!WriteFile(file, p, size, &written, NULL) || written == 0)
            return false;
        p += written;
        size -= written;
    }
    return true;
}

// Fails (last error set) and removes the temporary file.
BOOL Fail(const char* temp, DWORD error)
{
    DeleteFileA(temp);
    SetLastError(error);
    return FALSE;
}

ULONGLONG Ticks(const FILETIME& t) { return (ULONGLONG)t.dwHighDateTime << 32 | t.dwLowDateTime; }

// Temporary files of ours that a write killed midway left in dir: the
// prefix, one to four hexadecimal digits and ".tmp", untouched for ten
// minutes (no write under way is that old).
void SweepLeftovers(const char* dir, const char* prefix)
{
    char pattern[MAX_PATH + 16];
    snprintf(pattern, sizeof pattern, "%s\\%s*.tmp", dir, prefix);
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE)
        return;
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    const ULONGLONG age = 10ULL * 60 * 10000000;
    do {
        const char* rest = fd.cFileName + strlen(prefix);
        size_t digits = strspn(rest, "0123456789ABCDEFabcdef");
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || digits == 0 || digits > 4 ||
            _stricmp(rest + digits, ".tmp") != 0 || Ticks(now) < Ticks(fd.ftLastWriteTime) + age)
            continue;
        char file[MAX_PATH + 16];
        snprintf(file, sizeof file, "%s\\%s", dir, fd.cFileName);
        SetFileAttributesA(file, FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
}

}  // namespace

BOOL KemTempFileBeside(const char* path, const char* prefix, char* temp)
{
    if (!path || !*path || !temp) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const char* cut = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (slash > cut)
        cut = slash;
    char dir[MAX_PATH];
    size_t n = cut ? static_cast<size_t>(cut - path) : 0;
    // GetTempFileName needs room for the folder, a backslash and 13 more.
    if (n >= MAX_PATH - 14) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    if (cut) {
        memcpy(dir, path, n);
        dir[n] = 0;
        // "\name" and "C:\name" live in a root folder.
        if (n == 0 || (n == 2 && dir[1] == ':'))
            strcat(dir, "\\");
    } else {
        strcpy(dir, ".");
    }
    prefix = prefix ? prefix : "kem";
    SweepLeftovers(dir, prefix);
    // Hidden until it replaces the file.
    if (!GetTempFileNameA(dir, prefix, 0, temp))
        return FALSE;
    SetFileAttributesA(temp, FILE_ATTRIBUTE_HIDDEN);
    return TRUE;
}

BOOL KemWriteTempBeside(const char* path, const char* prefix, const void* data, DWORD size,
                        char* temp)
{
    if (!KemTempFileBeside(path, prefix, temp))
        return FALSE;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_HIDDEN, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return Fail(temp, GetLastError());
    bool ok = WriteAll(file, data, size) && FlushFileBuffers(file);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    return ok ? TRUE : Fail(temp, error);
}

BOOL KemReplaceFileBytes(const char* path, const char* prefix, const void* data, DWORD size)
{
    char temp[MAX_PATH];
    if (!KemWriteTempBeside(path, prefix, data, size, temp))
        return FALSE;
    SetFileAttributesA(temp, FILE_ATTRIBUTE_NORMAL);
    if (!MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING))
        return Fail(temp, GetLastError());
    return TRUE;
}
