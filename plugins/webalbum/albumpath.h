// The checks of the album's Save As dialog, without its window: the name
// typed, the parent folder chosen, and the album folder they make.
#ifndef WEBALBUM_ALBUMPATH_H
#define WEBALBUM_ALBUMPATH_H

#include <classlib/cstring.h>
#include <windows.h>

// What OnOK tells the user, by the message it shows.
enum ALBUMPATH_CHECK {
    ALBUMPATH_OK = 0,
    ALBUMPATH_NO_NAME,      // glossary 10213
    ALBUMPATH_NO_FOLDER,    // system message of error 55
    ALBUMPATH_BAD_NAME,     // system message of error 123
    ALBUMPATH_TOO_LONG,     // system message of error 206
    ALBUMPATH_EXISTS,       // glossary 10081 with the album folder
};

// Appends "\" unless the path ends with one.
void AddBackslash(CString& path);
// A path longer than 3 characters is looked for; a drive root asks its
// volume.
BOOL PathExists(const char* path);
// FALSE with reason 1 for a name holding one of ? " / \ < > * | : (or
// nothing left once its extension is cut), reason 2 for more than 256
// characters; else the name becomes its file-name part without extension.
BOOL CheckAlbumName(CString& name, int* reason);
// The checks of the dialog's OK in their order; `albumPath` receives the
// album folder once the name has passed.
ALBUMPATH_CHECK CheckAlbumTarget(const char* parentFolder, const char* typedName, CString* albumPath);

#endif
