#include "albumpath.h"

#include <fnputil.h>

#include <string.h>

void AddBackslash(CString& path)
{
    AddTrailingBackslash(path);
}

BOOL PathExists(const char* path)
{
    if (!path || !*path)
        return FALSE;
    if (strlen(path) > 3)
        return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    return IsVolumeReady(path, NULL);
}

BOOL CheckAlbumName(CString& name, int* reason)
{
    if (name.FindOneOf("?\"/\\<>*|:") >= 0) {
        *reason = 1;
        return FALSE;
    }
    if (name.GetLength() > 256) {
        *reason = 2;
        return FALSE;
    }
    // The name holds no folder part (no separators pass the test above):
    // its extension, from the last dot on, is dropped.
    int dot = name.ReverseFind('.');
    if (dot >= 0)
        name = name.Left(dot);
    // A name that is all extension (".x") leaves nothing to name a folder.
    if (name.IsEmpty()) {
        *reason = 1;
        return FALSE;
    }
    return TRUE;
}

ALBUMPATH_CHECK CheckAlbumTarget(const char* parentFolder, const char* typedName, CString* albumPath)
{
    CString name(typedName ? typedName : "");
    name.Trim();
    if (name.IsEmpty())
        return ALBUMPATH_NO_NAME;
    if (!parentFolder || !*parentFolder)
        return ALBUMPATH_NO_FOLDER;
    int reason = 0;
    if (!CheckAlbumName(name, &reason))
        return reason == 2 ? ALBUMPATH_TOO_LONG : ALBUMPATH_BAD_NAME;
    CString path(parentFolder);
    AddBackslash(path);
    path += name;
    if (albumPath)
        *albumPath = path;
    if (path.GetLength() >= 261)
        return ALBUMPATH_TOO_LONG;
    if (PathExists(path))
        return ALBUMPATH_EXISTS;
    return ALBUMPATH_OK;
}
