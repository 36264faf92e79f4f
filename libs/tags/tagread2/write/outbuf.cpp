#include "outbuf.h"
#include <string.h>
#include <algorithm>

namespace {
const DWORD COMMIT_STEP = 0x10000;
}

bool OutReserve(tagOUTBUF* out, DWORD size)
{
    memset(out, 0, sizeof *out);
    out->pBase = static_cast<BYTE*>(VirtualAlloc(NULL, size, MEM_RESERVE, PAGE_READWRITE));
    if (!out->pBase)
        return false;
    out->dwReserved = size;
    return true;
}

void OutRelease(tagOUTBUF* out)
{
    if (out->pBase)
        VirtualFree(out->pBase, 0, MEM_RELEASE);
    memset(out, 0, sizeof *out);
}

BYTE* OutAppend(tagOUTBUF* out, DWORD n, bool even)
{
    DWORD step = even ? n + (n & 1) : n;
    if (out->bOverflow || !out->pBase || step > out->dwReserved - out->dwUsed) {
        out->bOverflow = TRUE;
        return NULL;
    }
    DWORD end = out->dwUsed + step;
    if (end > out->dwCommitted) {
        // Commit in large steps; freshly committed pages are zero. Whole
        // pages are committed, so count up to the next page boundary.
        DWORD want = std::max(end - out->dwCommitted, COMMIT_STEP);
        want = std::min(want, out->dwReserved - out->dwCommitted);
        BYTE* from = out->pBase + out->dwCommitted;
        if (!VirtualAlloc(from, want, MEM_COMMIT, PAGE_READWRITE)) {
            out->bOverflow = TRUE;
            return NULL;
        }
        SYSTEM_INFO si;
        GetSystemInfo(&si);
        UINT_PTR page = si.dwPageSize;
        UINT_PTR last = (reinterpret_cast<UINT_PTR>(from) + want + page - 1) / page * page;
        out->dwCommitted = static_cast<DWORD>(
            std::min<UINT_PTR>(last - reinterpret_cast<UINT_PTR>(out->pBase), out->dwReserved));
    }
    BYTE* at = out->pBase + out->dwUsed;
    out->dwUsed = end;
    return at;
}

tagOUTBUF OutSub(const tagOUTBUF* out)
{
    tagOUTBUF sub;
    sub.pBase = out->pBase + out->dwUsed;
    sub.dwUsed = 0;
    sub.dwReserved = out->dwReserved - out->dwUsed;
    sub.dwCommitted = out->dwCommitted > out->dwUsed ? out->dwCommitted - out->dwUsed : 0;
    sub.bOverflow = out->bOverflow;
    return sub;
}

void OutJoin(tagOUTBUF* out, const tagOUTBUF& sub)
{
    DWORD start = static_cast<DWORD>(sub.pBase - out->pBase);
    out->dwUsed = start + sub.dwUsed;
    out->dwCommitted = std::max(out->dwCommitted, start + sub.dwCommitted);
    out->bOverflow |= sub.bOverflow;
}

bool WriteAllBytes(HANDLE file, const void* data, DWORD size)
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

bool OutWriteFile(const tagOUTBUF* out, const char* path)
{
    char dir[MAX_PATH];
    const char* cut = strrchr(path, '\\');
    const char* slash = strrchr(path, '/');
    if (slash > cut)
        cut = slash;
    size_t n = cut ? static_cast<size_t>(cut - path) : 0;
    if (n >= MAX_PATH - 14)
        return SetLastError(ERROR_FILENAME_EXCED_RANGE), false;
    if (cut) {
        memcpy(dir, path, n);
        dir[n] = 0;
        if (n == 0 || (n == 2 && dir[1] == ':'))
            strcat(dir, "\\");
    } else {
        strcpy(dir, ".");
    }
    char temp[MAX_PATH];
    if (!GetTempFileNameA(dir, "tr2", 0, temp))
        return false;
    HANDLE file = CreateFileA(temp, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        DeleteFileA(temp);
        return SetLastError(error), false;
    }
    bool ok = WriteAllBytes(file, out->pBase, out->dwUsed) && FlushFileBuffers(file);
    DWORD error = ok ? 0 : GetLastError();
    CloseHandle(file);
    if (ok && !MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING)) {
        ok = false;
        error = GetLastError();
    }
    if (!ok) {
        DeleteFileA(temp);
        SetLastError(error);
    }
    return ok;
}
