// Albums on disk: album groups, albums and the calendar of albums are plain
// folders marked by the hidden information file "kemalbum.inf"; the browsing
// state that every window shares lives in registry values below the
// settings key's "Album"; album folders travel as CF_HDROP file lists.
#ifndef KEMUIFRW_ALBUMMODEL_H
#define KEMUIFRW_ALBUMMODEL_H

#include <kemuifrw/defs.h>
#include <classlib/core.h>
#include <utility>
#include <vector>

// Album types of the information file.
#define KEM_ALBUMTYPE_NONE     0   // not part of the album tree
#define KEM_ALBUMTYPE_GROUP    1   // album group; calendar year and month folders
#define KEM_ALBUMTYPE_ALBUM    2   // album; calendar day folders
#define KEM_ALBUMTYPE_CALENDAR 3   // calendar root that holds transferred pictures

// Private messages of the album views.
#ifndef WM_KEM_DETECTFOLDERCHANGED
#define WM_KEM_DETECTFOLDERCHANGED 0x8005   // from a folder monitor thread
#endif
#ifndef WM_KEM_FOLDERSELECTCHANGED
#define WM_KEM_FOLDERSELECTCHANGED 0x8007   // wParam 1 when a change on disk caused it
#endif
#ifndef WM_KEM_ALBUMDELETE
#define WM_KEM_ALBUMDELETE         0x800C
#endif
#ifndef WM_KEM_ALBUMRENAME
#define WM_KEM_ALBUMRENAME         0x800D   // wParam 1
#endif
#ifndef WM_KEM_DOMANUALOPERATE
#define WM_KEM_DOMANUALOPERATE     0x800E   // wParam the operation code
#endif
#ifndef WM_KEM_GETPATH
#define WM_KEM_GETPATH             0x8081   // the destination of a drop
#endif
#ifndef WM_KEM_REGISTERLASTFOLDER
#define WM_KEM_REGISTERLASTFOLDER  0x8084   // nonzero lets a view record a choice
#endif

// Operation codes of WM_KEM_DOMANUALOPERATE.
enum {
    KEM_OP_DELETE = 0, KEM_OP_RENAME = 1, KEM_OP_COPY = 2, KEM_OP_CUT = 3, KEM_OP_PASTE = 4,
    KEM_OP_CANDELETE = 5, KEM_OP_CANCOPY = 6, KEM_OP_CANPASTE = 7, KEM_OP_CANRENAME = 8,
    KEM_OP_NEW = 9, KEM_OP_CANNEW = 10,
};

// Calendar years the album views accept.
#define KEM_CALENDAR_FIRST_YEAR 1970
#define KEM_CALENDAR_LAST_YEAR  2050

// The information file's album type; KemSetAlbumType writes it (keeping the
// file's other sections) through a temporary file and a rename, with the
// hidden attribute added (a first file is made in place, and removed again
// when it cannot be written whole). FALSE when the folder is missing or read-only.
// KemGetAlbumType gives 0 for a missing or unreadable file, section or key.
// Both take the folder without a trailing backslash.
KEMUIFRW_API BOOL KemSetAlbumType(CString folder, UINT type);
KEMUIFRW_API UINT KemGetAlbumType(CString folder);
// Any other section of the same file, read and written the same way: the
// keys and values of a section in file order (FALSE when the file cannot
// be read), and keys written into a section (their lines replaced, missing
// ones added at the section's end, a missing section added, everything
// else kept). Keys are compared ignoring case; a key that could not be
// read back (empty, with "=", a line break or blanks around it, or
// starting with "[" or ";") is refused with ERROR_INVALID_PARAMETER.
KEMUIFRW_API BOOL KemReadAlbumInfoSection(CString folder, const char* section,
                                          std::vector<std::pair<CString, CString>>& values);
KEMUIFRW_API BOOL KemWriteAlbumInfoValues(CString folder, const char* section,
                                          const std::vector<std::pair<CString, CString>>& values);

// The values below "<settings key>\Album" in HKEY_CURRENT_USER. Reading
// leaves `value` unchanged when it is missing; nonzero on success.
KEMUIFRW_API BOOL KemGetAlbumValue(LPCSTR name, CString& value);
KEMUIFRW_API BOOL KemGetAlbumValue(LPCSTR name, DWORD* value);
KEMUIFRW_API BOOL KemSetAlbumValue(LPCSTR name, LPCSTR value);
KEMUIFRW_API BOOL KemSetAlbumValue(LPCSTR name, DWORD value);

// Case-insensitive order of names in the user's locale (multi-byte aware):
// below 0, 0 or above 0.
KEMUIFRW_API int KemCompareAlbumNames(LPCSTR a, LPCSTR b);

// The names of the direct subfolders of `parent` whose album type is
// `type`, in name order; FALSE when the folder cannot be listed.
KEMUIFRW_API BOOL KemListAlbumFolders(const CString& parent, UINT type, CStringArray& names);

// Where a path lies in the album tree: kind 0 outside, 1 in an album group
// (group, and album when the path names one), 2 in the calendar (year,
// month and day as far as the path gives them, else 0).
struct tagKemAlbumPlace {
    int nKind;
    CString strGroup;
    CString strAlbum;
    int nYear, nMonth, nDay;
};
KEMUIFRW_API void KemFindAlbumPlace(const CString& path, const CString& albumRoot,
                                    const CString& calendarRoot, tagKemAlbumPlace* place);

// The calendar's day path "%s\%d\%.2d\%.2d" (the folder may be missing).
KEMUIFRW_API CString KemCalendarDayPath(const CString& calendarRoot, int year, int month, int day);
// The subfolder of `parent` whose name begins with `number` (leading zeros
// ignored), the one named "%.2d" when there is one; FALSE when there is none.
KEMUIFRW_API BOOL KemFindNumberedFolder(const CString& parent, int number, CString& folder);
// The existing day folder of a date, walked by number; FALSE when missing.
KEMUIFRW_API BOOL KemFindCalendarDay(const CString& calendarRoot, int year, int month, int day,
                                     CString& folder);
// Makes the year, month and day folders of a date as needed and writes
// their types (1, 1, 2); the day folder's path in `folder`. FALSE at the
// first step that fails (the last error set), or for a date outside the
// calendar.
KEMUIFRW_API BOOL KemCreateCalendarAlbum(const CString& calendarRoot, int year, int month, int day,
                                         CString& folder);
// What one run of dated imports into a calendar has done: the year and
// month folders it found or made and typed, each with whether the run made
// it (a folder the run made holds nothing but what the run put there).
// Given to every call of the run, it spares each new day the lookups and
// type checks of its year and month; a call that fails starts it afresh.
struct tagKemCalendarRun {
    struct Folder {
        long nKey;          // the year, or year * 100 + month
        CString strPath;
        BOOL bMade;
    };
    std::vector<Folder> folders;
};
// The same within a run; `madeDay` (may be null) tells whether the day
// folder was made by this call.
KEMUIFRW_API BOOL KemCreateCalendarAlbum(const CString& calendarRoot, int year, int month, int day,
                                         CString& folder, tagKemCalendarRun* run, BOOL* madeDay);

// Whether a folder holds a file that is neither a folder nor hidden nor a
// system file and that the media import plug-ins accept as a picture, movie
// or sound: 1 yes, 0 no, -1 unknown because the import manager was not
// ready within `waitMs` milliseconds (ask again later).
KEMUIFRW_API int KemFolderHasMedia(const CString& folder, DWORD waitMs);
// A calendar day album: type 2 and a media file as above (1, 0 or -1).
KEMUIFRW_API int KemIsCalendarAlbum(const CString& folder, DWORD waitMs);
// Marks days[1..31] of a month with 1 where the day has an album (others 0).
// FALSE when the import manager was not ready (the marks found so far stay).
KEMUIFRW_API BOOL KemMarkCalendarDays(const CString& calendarRoot, int year, int month, int days[32],
                                      DWORD waitMs);

// CF_HDROP blocks: a wide DROPFILES list of the paths, sized exactly; null
// when memory runs out. Reading checks the block's bounds and takes both
// wide and multi-byte lists; FALSE when it holds no path.
KEMUIFRW_API HGLOBAL KemBuildHDrop(const CStringArray& paths);
KEMUIFRW_API BOOL KemReadHDrop(HGLOBAL block, CStringArray& paths);

// The registered clipboard formats of album folder lists.
KEMUIFRW_API CLIPFORMAT KemAlbumClipFormat();          // "LM40 CAlbum control"
KEMUIFRW_API CLIPFORMAT KemDropEffectClipFormat();     // "Preferred DropEffect"
// A 4-byte global block holding `value`; null when memory runs out.
KEMUIFRW_API HGLOBAL KemDwordBlock(DWORD value);

#endif
