// Moving the album storage root: the album tree and calendar folders go to
// the new root first, and the settings file names the new root only once
// they are all there.
#include "options.h"
#include <kemlwapi.h>
#include <shellapi.h>
#include <dbghelp.h>
#include <string>
#include <vector>

namespace {

bool IsFolder(const CString& path)
{
    DWORD a = GetFileAttributesA(path);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// `inner` is `outer` or lies below it (both canonical).
bool Within(const CString& inner, const CString& outer)
{
    if (outer.IsEmpty())
        return false;
    if (inner.CompareNoCase(outer) == 0)
        return true;
    CString prefix = outer + "\\";
    return inner.GetLength() > prefix.GetLength() && inner.Left(prefix.GetLength()).CompareNoCase(prefix) == 0;
}

// The root of a path's volume and its serial number.
bool VolumeOf(const CString& path, CString& root, DWORD& serial)
{
    char buf[MAX_PATH];
    if (!GetVolumePathNameA(path, buf, MAX_PATH))
        return false;
    root = buf;
    return GetVolumeInformationA(buf, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0) != 0;
}

bool SameVolume(const CString& a, const CString& b)
{
    CString ra, rb;
    DWORD sa = 0, sb = 0;
    return VolumeOf(a, ra, sa) && VolumeOf(b, rb, sb) && sa == sb && ra.CompareNoCase(rb) == 0;
}

// A double-null-terminated list for the shell.
std::string PathList(const std::vector<CString>& paths)
{
    std::string list;
    for (const CString& p : paths) {
        list += (LPCSTR)p;
        list += '\0';
    }
    list += '\0';
    return list;
}

// Removes folders with everything in them, without asking and without the
// recycle bin. TRUE when none of them is left.
bool DeleteFolders(HWND owner, const std::vector<CString>& folders)
{
    if (folders.empty())
        return true;
    std::string from = PathList(folders);
    SHFILEOPSTRUCTA op = {};
    op.hwnd = owner;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&op);
    for (const CString& f : folders)
        if (GetFileAttributesA(f) != INVALID_FILE_ATTRIBUTES)
            return false;
    return true;
}

bool WriteSettings(int migrate, const CString& newRoot)
{
    CString data;
    if (!KemGetFolderPath(KEM_FOLDER_DATA, data))
        return false;
    // Both keys change together: they are written into a copy that then
    // replaces the file.
    CString ini = data + "\\" KEM_SETTINGS_FILE, temp = ini + ".new", number;
    number.Format("%d", migrate);
    DeleteFileA(temp);
    if (GetFileAttributesA(ini) != INVALID_FILE_ATTRIBUTES && !CopyFileA(ini, temp, FALSE))
        return false;
    bool ok = WritePrivateProfileStringA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_MIGRATE, number, temp) &&
              WritePrivateProfileStringA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_ROOTPATH, newRoot, temp);
    // The profile cache is written out (this call always answers FALSE).
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, temp);
    ok = ok && MoveFileExA(temp, ini, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    if (!ok) {
        DWORD error = GetLastError();
        DeleteFileA(temp);
        SetLastError(error);
    }
    return ok;
}

// Within one volume: each folder is renamed; when one cannot be, those
// already renamed go back. TRUE when all arrived.
bool RenameFolders(const std::vector<CString>& sources, const std::vector<CString>& targets, DWORD& error)
{
    for (size_t i = 0; i < sources.size(); ++i) {
        if (MoveFileExA(sources[i], targets[i], 0))
            continue;
        error = GetLastError();
        while (i-- > 0)
            MoveFileExA(targets[i], sources[i], 0);
        return false;
    }
    return true;
}

// Every file below `source` is below `copy` with the same size (links and
// reparse points are not followed). The shell may pass over a file that it
// cannot read without saying so; this finds it.
bool SameFiles(const CString& source, const CString& copy, int depth = 0)
{
    if (depth > 64)
        return false;
    WIN32_FIND_DATAA found;
    HANDLE h = FindFirstFileA(source + "\\*", &found);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND;
    bool same = true;
    do {
        CString name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        CString from = source + "\\" + name, to = copy + "\\" + name;
        WIN32_FILE_ATTRIBUTE_DATA there;
        if (!GetFileAttributesExA(to, GetFileExInfoStandard, &there)) {
            same = false;
        } else if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            same = (there.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) || SameFiles(from, to, depth + 1));
        } else {
            same = !(there.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
                   there.nFileSizeHigh == found.nFileSizeHigh && there.nFileSizeLow == found.nFileSizeLow;
        }
    } while (same && FindNextFileA(h, &found));
    FindClose(h);
    return same;
}

// The shell copies the folders into the new root. A copy that fails or is
// stopped takes away the folders that it created there (`created`: the
// targets that did not exist before).
bool CopyFolders(HWND owner, const std::vector<CString>& sources, const std::vector<CString>& targets,
                 const std::vector<CString>& created, const CString& newRoot, DWORD& error)
{
    std::string from = PathList(sources), to = PathList({newRoot});
    SHFILEOPSTRUCTA op = {};
    op.hwnd = owner;
    op.wFunc = FO_COPY;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    int result = SHFileOperationA(&op);
    bool arrived = result == 0 && !op.fAnyOperationsAborted;
    for (size_t i = 0; i < targets.size(); ++i)
        arrived = arrived && IsFolder(targets[i]) && SameFiles(sources[i], targets[i]);
    if (arrived)
        return true;
    error = op.fAnyOperationsAborted ? ERROR_CANCELLED : result ? (DWORD)result : ERROR_READ_FAULT;
    DeleteFolders(owner, created);
    return false;
}

}  // namespace

CString WithoutTrailingBackslash(CString path)
{
    // A trail byte 0x5C of a double-byte character is no backslash.
    for (;;) {
        LPCSTR text = path;
        int last = -1;
        for (LPCSTR p = text; *p; p = CharNextA(p))
            last = (int)(p - text);
        if (last < 0 || last != path.GetLength() - 1 || text[last] != '\\')
            return path;
        path = path.Left(last);
    }
}

BOOL AlbumRootIsValidPath(const CString& path)
{
    // "X:\..." or "\\server\share\..." with no empty component.
    LPCSTR text = path;
    LPCSTR rest;
    if (isalpha((unsigned char)text[0]) && text[1] == ':' && text[2] == '\\')
        rest = text + 3;
    else if (text[0] == '\\' && text[1] == '\\')
        rest = text + 2;
    else
        return FALSE;
    bool empty = true;
    for (LPCSTR p = rest; *p; p = CharNextA(p)) {
        if (IsDBCSLeadByte((BYTE)*p)) {
            empty = false;
            continue;
        }
        if (*p == '\\') {
            if (empty && p[1])
                return FALSE;
            empty = true;
            continue;
        }
        if (strchr("?\"/<>*|:", *p) || (BYTE)*p < 32)
            return FALSE;
        empty = false;
    }
    return TRUE;
}

CString AlbumRootCanonical(const CString& path)
{
    char full[MAX_PATH * 2];
    DWORD n = GetFullPathNameA(WithoutTrailingBackslash(path), sizeof full, full, nullptr);
    if (n == 0 || n >= sizeof full)
        return WithoutTrailingBackslash(path);
    char longer[MAX_PATH * 2];
    n = GetLongPathNameA(full, longer, sizeof longer);
    return WithoutTrailingBackslash(n && n < sizeof longer ? longer : full);
}

BOOL AlbumRootMayTransfer(const CString& oldRoot, const CString& newRoot)
{
    CString oldCanon = AlbumRootCanonical(oldRoot), newCanon = AlbumRootCanonical(newRoot);
    if (Within(oldCanon, newCanon))
        return FALSE;
    for (const char* name : {"Album", "Calendar"})
        if (Within(newCanon, AlbumRootCanonical(oldRoot + "\\" + name)))
            return FALSE;
    return TRUE;
}

BOOL TransferAlbumRoot(HWND owner, int choice, int migrate, const CString& newRoot)
{
    CString root = WithoutTrailingBackslash(newRoot);
    if (!AlbumRootIsValidPath(root)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (!MakeSureDirectoryPathExists(root + "\\"))
        return FALSE;
    if (choice == OPTIONS_ALBUMS_COPY || choice == OPTIONS_ALBUMS_MOVE) {
        CString oldRoot, albums, calendar;
        if (!KemGetFolderPath(KEM_FOLDER_ALBUM_ROOT, oldRoot) || !KemGetFolderPath(KEM_FOLDER_ALBUMS, albums) ||
            !KemGetFolderPath(KEM_FOLDER_CALENDAR, calendar))
            return FALSE;
        if (!AlbumRootMayTransfer(oldRoot, root)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        std::vector<CString> sources, targets;
        for (const CString& folder : {albums, calendar}) {
            if (!IsFolder(folder))
                continue;
            sources.push_back(folder);
            targets.push_back(root + folder.Mid(folder.ReverseFind('\\')));
        }
        std::vector<CString> created;
        for (const CString& t : targets)
            if (GetFileAttributesA(t) == INVALID_FILE_ATTRIBUTES)
                created.push_back(t);
        bool renamed = false;
        DWORD error = 0;
        if (!sources.empty()) {
            // A move within one volume into folders that do not exist yet
            // only renames (a drive that spans two file systems may refuse
            // the rename: then the folders are copied); anything else is
            // copied first.
            if (choice == OPTIONS_ALBUMS_MOVE && created.size() == targets.size() && SameVolume(sources[0], root))
                renamed = RenameFolders(sources, targets, error);
            if (!renamed && !CopyFolders(owner, sources, targets, created, root, error)) {
                SetLastError(error);
                return FALSE;
            }
        }
        if (!WriteSettings(migrate, root)) {
            error = GetLastError();
            // The albums go back to where the settings still look for them.
            DWORD ignored = 0;
            if (renamed)
                RenameFolders(targets, sources, ignored);
            else
                DeleteFolders(owner, created);
            SetLastError(error ? error : ERROR_WRITE_FAULT);
            return FALSE;
        }
        // Every album is in the new place now: the originals of a move go.
        if (choice == OPTIONS_ALBUMS_MOVE && !renamed)
            DeleteFolders(owner, sources);
    } else if (!WriteSettings(migrate, root)) {
        return FALSE;
    }
    CString albums;
    if (KemGetFolderPath(KEM_FOLDER_ALBUMS, albums))
        MakeSureDirectoryPathExists(albums + "\\");
    return TRUE;
}
