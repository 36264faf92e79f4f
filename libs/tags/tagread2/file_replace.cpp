// Replacing a picture file so that it is always either the old or the new
// file: the new bytes go to a temporary file in the same folder (so that the
// rename stays on one volume), which is flushed and then renamed over it.
#include "tagread2_internal.h"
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
    return GetTempFileNameA(dir, prefix ? prefix : "kem", 0, temp) != 0;
}

BOOL KemWriteTempBeside(const char* path, const char* prefix, const void* data, DWORD size,
                        char* temp)
{
    if (!KemTempFileBeside(path, prefix, temp))
        return FALSE;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, FILE_SHARE_READ, NULL, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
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
    if (!MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING))
        return Fail(temp, GetLastError());
    return TRUE;
}
