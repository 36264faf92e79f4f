// The mail's folders and file operations: see mailfolders.h.
#include <windows.h>
#include <shellapi.h>
#include <stdio.h>
#include <string.h>
#include <classlib/oledd.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <fnputil.h>
#include "mailfolders.h"

namespace {

// Resolves where lasting mail data and the mail being written are kept, and runs the shell's
// deletes and copies and the reading of dropped files. The mail's own paths grow from two roots,
// DataFolder and WorkFolder, which prefer the two override texts here. An unknown root is passed
// up as an empty path, and the functions above it stop there. The overrides are the only shared
// state and are read afresh on each call, so paths fetched before SetMailBaseFolders keep pointing
// to the old place. Deletes end in DeletePaths, which refuses root-like paths.
CString s_dataOverride, s_workOverride;

CString DataFolder()
{
    if (!s_dataOverride.IsEmpty()) return s_dataOverride;
    CString path;
    // Emptied on failure, so that whatever the call left in the text cannot pass for a folder.
    if (!KemGetFolderPath(KEM_FOLDER_DATA, path)) path.Empty();
    StripTrailingBackslash(path);
    return path;
}

// The work folder, ending with a backslash, or "".
CString WorkFolder()
{
    CString path = s_workOverride.IsEmpty() ? GetWorkFolder() : s_workOverride;
    if (!path.IsEmpty()) AddTrailingBackslash(path);
    return path;
}

// A folder that holds something of the user's or the system's: a drive's
// or share's root, or a path too short to be one of our folders.
BOOL IsRootLike(const char* path)
{
    char root[MAX_PATH];
    CString p(path);
    StripTrailingBackslash(p);
    // Catches "C:", "C:\" and the empty text before the root is asked for; "C:\a" has four
    // characters and goes on to the comparison.
    if (p.GetLength() < 4) return TRUE;
    if (KemPathStripToRoot(p, root)) {
        CString r(root);
        StripTrailingBackslash(r);
        if (p.CompareNoCase(r) == 0) return TRUE;
    }
    return FALSE;
}

// Guard before a recursive delete. The length test wants more than a drive in front of the name:
// "C:\Mail" has 7 characters, not more than 4 + 3, and is refused, while "C:\x\Mail" has 9 and
// passes.
BOOL EndsWithFolderName(const CString& path, const char* name)
{
    int n = (int)strlen(name);
    return path.GetLength() > n + 3 && path[path.GetLength() - n - 1] == '\\' &&
           path.Right(n).CompareNoCase(name) == 0 && !IsRootLike(path);
}

BOOL IsSixDigits(const CString& s)
{
    if (s.GetLength() != 6) return FALSE;
    for (int i = 0; i < 6; ++i)
        if (s[i] < '0' || s[i] > '9') return FALSE;
    return TRUE;
}

} // namespace

void SetMailBaseFolders(const char* dataFolder, const char* workFolder)
{
    s_dataOverride = dataFolder ? dataFolder : "";
    s_workOverride = workFolder ? workFolder : "";
    // Only the data folder is stripped, because "\Mail" is appended to it; WorkFolder adds the
    // backslash its callers count on.
    StripTrailingBackslash(s_dataOverride);
}

CString GetMailDataFolder()
{
    CString data = DataFolder();
    if (data.IsEmpty()) return CString();
    CString folder = data + "\\Mail";
    CreateFolderTree(folder);
    return folder;
}

CString GetMailFilePath(int kind)
{
    // The data folder is fetched first, so it is created even when the kind turns out to be
    // unknown.
    CString folder = GetMailDataFolder();
    if (folder.IsEmpty() || (kind != 0 && kind != 1)) return CString();
    return folder + (kind == 0 ? "\\Account.dat" : "\\Address.dat");
}

BOOL FileExists(const char* path)
{
    return path && strlen(path) < 256 && GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

void SplitPath(const char* path, CString& drive, CString& folder, CString& name, CString& extension)
{
    char d[_MAX_DRIVE], f[_MAX_DIR], n[_MAX_FNAME], e[_MAX_EXT];
    d[0] = f[0] = n[0] = e[0] = 0;
    // A null path, or one of MAX_PATH characters or more, leaves all four texts empty instead of
    // cut.
    if (path && strlen(path) < MAX_PATH) _splitpath(path, d, f, n, e);
    drive = d;
    folder = f;
    name = n;
    extension = e;
}

// For "C:\a\b.jpg" this gives "C:\a\" with keepBackslash and "C:\a" without it.
CString GetPathFolder(const char* path, BOOL keepBackslash)
{
    CString drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    CString result = drive + folder;
    if (!keepBackslash) StripTrailingBackslash(result);
    return result;
}

CString GetWorkSubfolder(const char* name)
{
    CString work = WorkFolder();
    if (work.IsEmpty() || !name || !*name) return CString();
    CString folder = work + name;
    // CreateDirectoryA makes one level only, so the work folder itself must already exist.
    if (!FolderExists(folder) && !CreateDirectoryA(folder, nullptr)) return CString();
    return folder;
}

BOOL GetMailFolders(CString& unsent, CString& present)
{
    unsent.Empty();
    present.Empty();
    CString mail = GetWorkSubfolder("Mail");
    if (mail.IsEmpty()) return FALSE;
    // Built in locals and handed out only when both folders exist, so a caller never gets one path
    // without the other.
    CString u = mail + "\\Unsent", p = mail + "\\Present";
    if (!FolderExists(u) && !CreateDirectoryA(u, nullptr)) return FALSE;
    if (!FolderExists(p) && !CreateDirectoryA(p, nullptr)) return FALSE;
    unsent = u;
    present = p;
    return TRUE;
}

CString CreateNumberedFolder()
{
    CString unsent, present;
    if (!GetMailFolders(unsent, present)) return CString();
    for (int i = 0; i <= 999999; ++i) {
        CString candidate;
        candidate.Format("%s\\%06d", (LPCSTR)unsent, i);
        // A plain file of that name also counts as taken. With 000000 and 000002 present, the
        // result is 000001.
        if (GetFileAttributesA(candidate) != INVALID_FILE_ATTRIBUTES) continue;
        // A failure here ends the search: the name was free, so the next number is not tried.
        return CreateDirectoryA(candidate, nullptr) ? candidate : CString();
    }
    return CString();
}

// Maps by text alone and does not create the numbered folder below Present. With ".jpg",
// Unsent\000003\pic.bmp becomes Present\000003\pic.jpg; a null extension leaves just "pic".
CString GetPresentPath(const char* path, const char* extension)
{
    CString unsent, present;
    if (!path || !GetMailFolders(unsent, present)) return CString();
    CString drive, folder, name, ext;
    SplitPath(path, drive, folder, name, ext);
    CString parent = drive + folder;          // ...\Unsent\NNNNNN\ .
    StripTrailingBackslash(parent);
    int cut = parent.ReverseFind('\\');
    if (name.IsEmpty() || cut < 0) return CString();
    CString number = parent.Mid(cut + 1);
    // Comparing the whole parent with Unsent rejects files in deeper folders and six-digit folders
    // that lie elsewhere.
    if (!IsSixDigits(number) || parent.Left(cut).CompareNoCase(unsent) != 0) return CString();
    return present + "\\" + number + "\\" + name + (extension ? extension : "");
}

BOOL DeletePresentFolder()
{
    CString unsent, present;
    // GetMailFolders creates Present when it is missing, so there is a folder to delete even if
    // nothing was ever copied.
    if (!GetMailFolders(unsent, present) || !EndsWithFolderName(present, "Present")) return FALSE;
    return DeletePath(present, nullptr, FALSE, TRUE, TRUE, TRUE) == 0;
}

BOOL DeleteMailWorkFolder()
{
    // Starts from WorkFolder rather than GetMailFolders, which would create the folders just to
    // have them deleted.
    CString work = WorkFolder();
    if (work.IsEmpty()) return FALSE;
    CString mail = work + "Mail";
    if (!EndsWithFolderName(mail, "Mail") || !FolderExists(mail)) return FALSE;
    return DeletePath(mail, nullptr, FALSE, TRUE, TRUE, TRUE) == 0;
}

CString JoinPathList(const CStringList& paths)
{
    CString joined;
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        const CString& p = paths.GetNext(pos);
        joined += p;
        joined += CString('\0', 1);
    }
    return joined;
}

int DeletePaths(const CStringList& paths, HWND owner, BOOL allowUndo, BOOL noConfirmation, BOOL silent,
                BOOL noErrorUi)
{
    if (paths.IsEmpty()) return -1;
    BOOL anyThere = FALSE;
    for (POSITION pos = paths.GetHeadPosition(); pos;) {
        const CString& p = paths.GetNext(pos);
        // One root-like path refuses the whole list, before anything has been deleted.
        if (IsRootLike(p)) return -1;
        anyThere = anyThere || FileExists(p);
    }
    if (!anyThere) return -1;
    CString joined = JoinPathList(paths);
    // The shell wants two NULs at the end: the joined text's last one and
    // the buffer's terminator.
    SHFILEOPSTRUCTA op = {};
    op.hwnd = owner;
    op.wFunc = FO_DELETE;
    // The structure only borrows the text, so joined must live until the shell call returns.
    op.pFrom = joined;
    op.fFlags = (FILEOP_FLAGS)((allowUndo ? FOF_ALLOWUNDO : 0) | (noConfirmation ? FOF_NOCONFIRMATION : 0) |
                               (silent ? FOF_SILENT : 0) | (noErrorUi ? FOF_NOERRORUI : 0));
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int result = SHFileOperationA(&op);
    SetCursor(old);
    // If at least one path is gone, the shell's own result counts; -1 is kept for a delete that
    // removed nothing.
    BOOL allThere = TRUE;
    for (POSITION pos = paths.GetHeadPosition(); pos && allThere;)
        allThere = FileExists(paths.GetNext(pos));
    return allThere ? -1 : result;
}

int DeletePath(const char* path, HWND owner, BOOL allowUndo, BOOL noConfirmation, BOOL silent, BOOL noErrorUi)
{
    CStringList one;
    if (path && *path) one.AddTail(path);
    return DeletePaths(one, owner, allowUndo, noConfirmation, silent, noErrorUi);
}

int CopyFilesToFolder(const CStringList& paths, const char* folder, HWND owner)
{
    if (paths.IsEmpty() || !folder || !*folder || IsRootLike(folder)) return -1;
    CString joined = JoinPathList(paths);
    CString to(folder);
    // Gives pTo its double NUL, as JoinPathList does for pFrom.
    to += CString('\0', 1);
    SHFILEOPSTRUCTA op = {};
    op.hwnd = owner;
    op.wFunc = FO_COPY;
    op.pFrom = joined;
    op.pTo = to;
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMMKDIR;
    CString target(folder);
    AddTrailingBackslash(target);
    // Copying into the source's own folder would collide with the source itself, so the shell
    // picks a new name. Only the first path is compared, so the list is expected to come from one
    // folder.
    if (target.CompareNoCase(GetPathFolder(paths.GetHead(), TRUE)) == 0) op.fFlags |= FOF_RENAMEONCOLLISION;
    HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    int result = SHFileOperationA(&op);
    SetCursor(old);
    // The shell can return 0 although the user cancelled, so the abort flag is turned into an
    // error.
    if (result == 0 && op.fAnyOperationsAborted) result = ERROR_CANCELLED;
    return result;
}

BOOL ListFolderFiles(CStringList& files, const char* folder)
{
    files.RemoveAll();
    if (!folder || !*folder) return FALSE;
    WIN32_FIND_DATAA fd;
    // Nothing is inserted between folder and pattern: "C:\a" without its backslash would search
    // for "C:\a*.*" in the root.
    HANDLE find = FindFirstFileA(CString(folder) + "*.*", &fd);
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strcmp(fd.cFileName, ".") != 0 &&
            strcmp(fd.cFileName, "..") != 0)
            files.AddTail(CString(folder) + fd.cFileName);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return TRUE;
}

DWORD GetDroppedFiles(CStringList& files, BOOL useDataObject, COleDataObject* data)
{
    COleDataObject clipboard;
    COleDataObject* source = data;
    if (!useDataObject || !source) {
        // Declared outside this block because source points to it until the end of the function.
        if (!clipboard.AttachClipboard()) return 0;
        source = &clipboard;
    }
    if (source->IsDataAvailable(CF_HDROP)) {
        STGMEDIUM medium = {};
        if (source->GetData(CF_HDROP, &medium) && medium.tymed == TYMED_HGLOBAL) {
            // The list is cleared only once a drop has been read; without CF_HDROP the caller's
            // entries stay.
            files.RemoveAll();
            HDROP drop = (HDROP)medium.hGlobal;
            UINT count = DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
            for (UINT i = 0; i < count; ++i) {
                char name[MAX_PATH] = "";
                if (DragQueryFileA(drop, i, name, MAX_PATH)) files.AddTail(name);
            }
            ReleaseStgMedium(&medium);
        }
    }
    DWORD effect = 0;
    CLIPFORMAT preferred = (CLIPFORMAT)RegisterClipboardFormatA("Preferred DropEffect");
    if (source->IsDataAvailable(preferred)) {
        HGLOBAL global = source->GetGlobalData(preferred);
        if (global) {
            // The size is checked first, since the block comes from another program and may be
            // shorter than a DWORD.
            if (GlobalSize(global) >= sizeof(DWORD)) {
                void* p = GlobalLock(global);
                if (p) {
                    memcpy(&effect, p, sizeof effect);
                    GlobalUnlock(global);
                }
            }
            // GetGlobalData hands over the block, so it is freed here on every path.
            GlobalFree(global);
        }
    }
    return effect;
}

BOOL ClearReadOnly(const char* path)
{
    if (!path) return FALSE;
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) return FALSE;
    // Already writable counts as success without touching the file.
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return TRUE;
    return SetFileAttributesA(path, attributes & ~FILE_ATTRIBUTE_READONLY);
}
