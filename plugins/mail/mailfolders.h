// The mail's folders and small file operations. Lasting data lives in the
// folder "Mail" of the user data folder (Account.dat, Address.dat); the
// mail being written lives in the folder "Mail" of the work folder: one
// numbered message folder per addition under "Unsent", the copies made for
// sending under "Present". No function returns a path with a trailing
// backslash. Nothing is made, copied or deleted where a folder is unknown:
// an unknown work or data folder gives "" and FALSE, never a path at the
// root of a drive.
#ifndef MAILFOLDERS_H
#define MAILFOLDERS_H

#include <windows.h>
#include <classlib/cstring.h>
#include <classlib/arrays.h>
#include <classlib/lists.h>

class COleDataObject;

// Where the folders lie; tests point them elsewhere. Empty texts: the
// system's data and work folders (KemGetFolderPath codes 2 and 12).
void SetMailBaseFolders(const char* dataFolder, const char* workFolder);

// Data folder + "\Mail", made with its missing levels; "" when the data
// folder is unknown.
CString GetMailDataFolder();
// Account.dat (kind 0) or Address.dat (kind 1) in it; "" when unknown.
CString GetMailFilePath(int kind);
// The path is shorter than 256 characters and its status can be read (a
// folder counts).
BOOL FileExists(const char* path);
void SplitPath(const char* path, CString& drive, CString& folder, CString& name, CString& extension);
CString GetPathFolder(const char* path, BOOL keepBackslash);
// Work folder + name, made when missing; "" when it cannot be had.
CString GetWorkSubfolder(const char* name);
// Unsent and Present below the mail work folder, made when missing;
// FALSE (both empty) when the mail work folder is unknown or a folder
// cannot be made.
BOOL GetMailFolders(CString& unsent, CString& present);
// A new, empty message folder Unsent\NNNNNN (the lowest free number), or "".
CString CreateNumberedFolder();
// Present\NNNNNN\<name><extension> for a file lying directly in a message
// folder Unsent\NNNNNN; "" for any other path.
CString GetPresentPath(const char* path, const char* extension);
BOOL DeletePresentFolder();
BOOL DeleteMailWorkFolder();
// The shell's delete of the paths (flags as named); -1 for an empty list
// or when every path is still there afterwards, else the shell's result.
int DeletePaths(const CStringList& paths, HWND owner, BOOL allowUndo, BOOL noConfirmation, BOOL silent,
                BOOL noErrorUi);
int DeletePath(const char* path, HWND owner, BOOL allowUndo, BOOL noConfirmation, BOOL silent, BOOL noErrorUi);
// The shell's silent copy into the folder (renamed on a collision when the
// folder is the first source's own); -1 for an empty list or no folder,
// else the shell's result (0: done).
int CopyFilesToFolder(const CStringList& paths, const char* folder, HWND owner);
// Every path followed by a NUL; the string's own end makes the double NUL.
CString JoinPathList(const CStringList& paths);
// The files (no folders) of `folder` (ending with a backslash) into the
// list; TRUE when the search found any entry.
BOOL ListFolderFiles(CStringList& files, const char* folder);
// The names of a CF_HDROP (the clipboard's without useDataObject) into the
// list; the "Preferred DropEffect" the data holds, or 0.
DWORD GetDroppedFiles(CStringList& files, BOOL useDataObject, COleDataObject* data);
// Clears the read-only attribute; FALSE when the status cannot be read or written.
BOOL ClearReadOnly(const char* path);

#endif
