// The first start of this installation for this user: when the
// installation's identifier differs from the one the user's settings were
// made for, the default albums are copied into the album tree and every
// user setting starts afresh.
#include <kemuifrw/global.h>
#include <kemlwapi.h>
#include <string.h>

namespace {

// Creates every level of `path` below its root; existing folders are fine.
void MakeLevels(const CString& path)
{
    int start = path.GetLength() > 2 && path[0] == '\\' && path[1] == '\\' ? path.Find('\\', path.Find('\\', 2) + 1)
                                                                         : path.Find('\\');
    for (int i = path.Find('\\', start + 1); i > 0; i = path.Find('\\', i + 1))
        CreateDirectoryA(path.Left(i), nullptr);
    CreateDirectoryA(path, nullptr);
}

// Copies a folder tree, skipping names that begin with "." and keeping
// files that exist at the destination.
void CopyTree(const CString& from, const CString& to)
{
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(from + "\\*", &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        if (found.cFileName[0] == '.')
            continue;
        CString source = from + "\\" + found.cFileName;
        CString target = to + "\\" + found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            CreateDirectoryA(target, nullptr);
            CopyTree(source, target);
        } else {
            CopyFileA(source, target, TRUE);
        }
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

}  // namespace

BOOL KemInitializeLM4()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    CString machineId, userId;
    KemGetRegValue(HKEY_LOCAL_MACHINE, key, "id", machineId);
    KemGetRegValue(HKEY_CURRENT_USER, key, "id", userId);
    if (strcmp(machineId, userId) == 0)
        return TRUE;

    CString install, albums;
    KemGetFolderPath(KEM_FOLDER_INSTALL, install);
    if (KemGetFolderPath(KEM_FOLDER_ALBUMS, albums) && !albums.IsEmpty()) {
        MakeLevels(albums);
        CopyTree(install + "\\Album", albums);
    }

    RegDeleteTreeA(HKEY_CURRENT_USER, key);
    KemSetRegValue(HKEY_CURRENT_USER, key, "id", machineId);

    CString albumKey = key + "\\Album";
    CString currentAlbum, currentFolder;
    KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, currentAlbum);
    KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, currentFolder);
    KemSetRegValue(HKEY_CURRENT_USER, albumKey, "CurrentAlbum", currentAlbum);
    KemSetRegValue(HKEY_CURRENT_USER, albumKey, "CurrentFolder", currentFolder);
    KemSetRegValue(HKEY_CURRENT_USER, albumKey, "AlbumType", (DWORD)0);
    KemSetRegValue(HKEY_CURRENT_USER, albumKey, "SortType", (DWORD)1);
    return TRUE;
}
