// Files written whole through a temporary name in their target's folder.
#include "wholefile.h"
#include "xfrthread.h"
#include "fnprename.h"
#include "fnputil.h"

namespace {

// Temporary names of unfinished copies: "~kx", GetTempFileName's hex
// digits and ".tmp" (it takes three characters of a prefix).
const char kTempPrefix[] = "~kx";

int WriteError(DWORD error)
{
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? XFR_E_DISKFULL : XFR_E_SAVE;
}

// A new empty file with a temporary name of its own in the folder, open
// for writing (and for its rename); INVALID_HANDLE_VALUE when none could be
// made (the error stays for GetLastError). One create, where a name from
// GetTempFileName costs a create, a close and a second create.
HANDLE NewTempFile(const CString& folder, CString* temp)
{
    static LONG counter = 0;
    CString base = folder;
    AddTrailingBackslash(base);
    if (base.GetLength() >= MAX_PATH - 16) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return INVALID_HANDLE_VALUE;
    }
    DWORD seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount();
    for (int tries = 0; tries < 100; ++tries) {
        DWORD unique = seed + (DWORD)InterlockedIncrement(&counter) * 40503u;
        CString name;
        name.Format("%s%s%08lX.tmp", (const char*)base, kTempPrefix, (unsigned long)unique);
        HANDLE h = CreateFileA(name, GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            *temp = name;
            return h;
        }
        DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
            return INVALID_HANDLE_VALUE;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

// Puts the finished temporary file, still open as `h`, under the target's
// name and closes it; on a failure it is removed. Renamed through its own
// handle: moving it by name would open and close it once more.
int Finish(HANDLE h, const CString& temp, const CString& target, BOOL replace)
{
    // A read-only file is never replaced (not every file system refuses).
    if (replace && XfrIsReadOnlyFile(target)) {
        CloseHandle(h);
        DeleteFileA(temp);
        return XFR_E_SAVE;
    }
    BOOL moved = FnpRenameOpenFile(h, target, replace);
    DWORD error = moved ? 0 : GetLastError();
    CloseHandle(h);
    if (moved)
        return XFR_OK;
    DeleteFileA(temp);
    if (!replace && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS))
        return ERROR_FILE_EXISTS;
    return XFR_E_SAVE;
}

}  // namespace

BOOL XfrIsReadOnlyFile(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY);
}

CString XfrStoredName(const CString& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(path, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return path;
    FindClose(h);
    return GetFolderPart(path) + fd.cFileName;
}

int CSourceCatalogCtrl::WriteFileWhole(const void* data, DWORD size, const CString& target, BOOL replace)
{
    if (!replace && PathExists(target))
        return ERROR_FILE_EXISTS;
    CString temp;
    HANDLE h = NewTempFile(GetFolderPart(target), &temp);
    if (h == INVALID_HANDLE_VALUE)
        return WriteError(GetLastError());
    // A short write is a full volume.
    DWORD written = 0;
    BOOL ok = WriteFile(h, data, size, &written, nullptr);
    DWORD error = ok ? (written == size ? 0 : ERROR_DISK_FULL) : GetLastError();
    if (!ok || written != size) {
        CloseHandle(h);
        DeleteFileA(temp);
        return WriteError(error);
    }
    return Finish(h, temp, target, replace);
}

int XfrCopyFileFrom(const CString& source, HANDLE open, const CString& target, BOOL replace)
{
    HANDLE in = open;
    if (in != INVALID_HANDLE_VALUE) {
        LARGE_INTEGER start = {};
        if (!SetFilePointerEx(in, start, nullptr, FILE_BEGIN))
            return XFR_E_NOTREADY;
    } else {
        in = CreateFileA(source, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                         FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
        if (in == INVALID_HANDLE_VALUE)
            return XFR_E_NOTREADY;
    }
    auto closeSource = [&] {
        if (in != open)
            CloseHandle(in);
    };
    CString temp;
    HANDLE out = NewTempFile(GetFolderPart(target), &temp);
    if (out == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        closeSource();
        return WriteError(error);
    }
    int result = XFR_OK;
    DWORD error = 0;
    switch (CopyFileData(in, out, COPY_TO_END, &error, COPY_STEP_FILES)) {
    case FILE_COPY_DONE:
        break;
    case FILE_COPY_READ_FAILED:
        result = XFR_E_NOTREADY;   // the source went away (a card pulled)
        break;
    case FILE_COPY_WRITE_FAILED:
        result = WriteError(error);   // a short write is a full volume
        break;
    }
    FILETIME created, accessed, modified;
    if (result == XFR_OK && GetFileTime(in, &created, &accessed, &modified))
        SetFileTime(out, &created, nullptr, &modified);
    LARGE_INTEGER sourceSize = {}, targetSize = {};
    if (result == XFR_OK && (!GetFileSizeEx(in, &sourceSize) || !GetFileSizeEx(out, &targetSize) ||
                             sourceSize.QuadPart != targetSize.QuadPart))
        result = XFR_E_SAVE;
    closeSource();
    if (result != XFR_OK) {
        CloseHandle(out);
        DeleteFileA(temp);
        return result;
    }
    return Finish(out, temp, target, replace);
}

int CSourceCatalogCtrl::CopyFileWhole(const CString& source, const CString& target, BOOL replace)
{
    if (!replace && PathExists(target))
        return ERROR_FILE_EXISTS;
    return XfrCopyFileFrom(source, INVALID_HANDLE_VALUE, target, replace);
}

void CSourceCatalogCtrl::ClearStaleTempFiles(const CString& folder)
{
    CString base = folder;
    AddTrailingBackslash(base);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(base + kTempPrefix + "*.tmp", &fd);
    if (h == INVALID_HANDLE_VALUE)
        return;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            DeleteFileA(base + fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
}
