// Error texts, disk space and device access.
#include <classlib/core.h>
#include <kemlwapi.h>
#include <vector>

namespace {

// The full path of `path` and the root of its volume: "C:\" or
// "\\server\share\". False when the path has no such root.
bool RootOf(const char* path, CString& full, CString& root)
{
    char buf[MAX_PATH];
    // Null and empty paths skip the call and leave n at 0. A result of MAX_PATH or more is the
    // size the buffer would have needed, so buf must not be read then.
    DWORD n = path && *path ? GetFullPathNameA(path, MAX_PATH, buf, nullptr) : 0;
    if (n == 0 || n >= MAX_PATH) {
        SetLastError(n ? ERROR_FILENAME_EXCED_RANGE : ERROR_INVALID_NAME);
        return false;
    }
    full = buf;
    if (buf[0] == '\\' && buf[1] == '\\') {
        int server = full.Find('\\', 2);
        int share = server > 2 ? full.Find('\\', server + 1) : -1;
        if (server > 2 && share < 0)
            share = full.GetLength();
        if (server <= 2 || share == server + 1) {
            SetLastError(ERROR_BAD_PATHNAME);
            return false;
        }
        root = full.Left(share) + "\\";
        return true;
    }
    if (buf[0] && buf[1] == ':') {
        root = CString(buf, 2) + "\\";
        return true;
    }
    SetLastError(ERROR_BAD_PATHNAME);
    return false;
}

// The path itself when it exists, else its nearest existing parent.
bool ExistingFolder(CString path, CString& existing)
{
    for (;;) {
        DWORD attr = GetFileAttributesA(path);
        if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY)) {
            existing = path;
            return true;
        }
        int slash = path.ReverseFind('\\');
        if (slash <= 0)
            return false;
        path = path.Left(slash);
        // A bare C: would mean the current folder of that drive, so the backslash of the root is
        // put back.
        if (path.GetLength() == 2 && path[1] == ':')
            path += "\\";
    }
}

// Bytes of every file below `folder`; folder links are not followed.
bool FolderSize(const CString& folder, ULONGLONG* total)
{
    // Folders wait in this list instead of in nested calls, so a deep tree costs no stack. On
    // failure the total may hold a partial sum.
    std::vector<CString> pending(1, folder);
    *total = 0;
    while (!pending.empty()) {
        CString dir = pending.back();
        pending.pop_back();
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA(dir + "\\*", &fd);
        if (h == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_NOT_FOUND)
                continue;   // an empty drive root
            return false;
        }
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // The entries . and .. lead back to this folder and its parent; queued, they would
                // be walked over and over.
                if (strcmp(fd.cFileName, ".") != 0 && strcmp(fd.cFileName, "..") != 0 &&
                    !(fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                    pending.push_back(dir + "\\" + fd.cFileName);
            } else {
                *total += ((ULONGLONG)fd.nFileSizeHigh << 32) | fd.nFileSizeLow;
            }
        } while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return true;
}

} // namespace

DWORD KemFormatMessage(CString& text, DWORD code)
{
    char* msg = nullptr;
    // The system allocates the text and stores its address in msg, hence the cast and the
    // LocalFree below. No insert arguments are passed, so inserts must stay unexpanded.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                             FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             (LPSTR)&msg, 0, nullptr);
    text = n ? CString(msg, (int)n) : CString();
    if (msg)
        LocalFree(msg);
    // Trimmed before the length is taken, so the result matches the text; a code without a message
    // gives empty text and 0.
    text.TrimRight("\r\n");
    return text.GetLength();
}

int KemGetDiskSpace(const char* destination, const char* source, __int64* freeBytes,
                    __int64* neededBytes, int move)
{
    CString dest, destRoot, src, srcRoot, existing;
    if (!freeBytes || !neededBytes) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!RootOf(destination, dest, destRoot) || !RootOf(source, src, srcRoot))
        return FALSE;
    DWORD attr = GetFileAttributesA(src);
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_DIRECTORY)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    if (!ExistingFolder(dest, existing)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return FALSE;
    }
    ULARGE_INTEGER available;
    if (!GetDiskFreeSpaceExA(existing, &available, nullptr, nullptr))
        return FALSE;

    // A move within one volume only renames.
    ULONGLONG needed = 0;
    // Serial number and root must both agree. A failed query counts as different volumes, so the
    // source is then measured instead of reporting a need of 0.
    DWORD destSerial = 0, srcSerial = 0;
    bool sameVolume =
        GetVolumeInformationA(destRoot, nullptr, 0, &destSerial, nullptr, nullptr, nullptr, 0) &&
        GetVolumeInformationA(srcRoot, nullptr, 0, &srcSerial, nullptr, nullptr, nullptr, 0) &&
        destSerial == srcSerial && destRoot.CompareNoCase(srcRoot) == 0;
    if (!(move && sameVolume) && !FolderSize(src, &needed))
        return FALSE;
    *freeBytes = (__int64)available.QuadPart;
    *neededBytes = (__int64)needed;
    return TRUE;
}

int KemDeviceQueryAccess(const char* path)
{
    CString full, root;
    if (!RootOf(path, full, root))
        return FALSE;
    // Keeps Windows from showing an error box for a drive without a disk. The error is read before
    // the old mode is restored, since that call could change it.
    UINT mode = SetErrorMode(SEM_FAILCRITICALERRORS);
    BOOL ok = GetVolumeInformationA(root, nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0);
    DWORD error = GetLastError();
    SetErrorMode(mode);
    if (!ok)
        SetLastError(error);
    return ok;
}
