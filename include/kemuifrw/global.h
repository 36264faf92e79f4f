// The framework's free functions: the skinned message box, drives and
// paths, linked sounds, thumbnails and pictures through the media import
// plug-ins, the first start of a user, the version text, help, the shell
// file operation, file titles and the stored volume; and the scoped wait
// cursor. All of them run on the calling (main) thread.
#ifndef KEMUIFRW_GLOBAL_H
#define KEMUIFRW_GLOBAL_H

#include <classlib/window.h>
#include <shellapi.h>
#include <kemuifrw/defs.h>

// The skinned message box, modal over `owner` (or no window). `caption`
// null: the product name. `style` is the system message box's style word
// (button set, icon, default button, MB_SYSTEMMODAL). Returns the button's
// id, IDABORT when the box cannot be laid out.
KEMUIFRW_API int KemMessageBox(CWnd* owner, const char* text, const char* caption, UINT style);

// The system's text for an error code.
KEMUIFRW_API CString GetSystemErrMsg(DWORD code);

// The root of a path into `root` (260 bytes): "C:\" for a drive path,
// "\\server\share\" for a network path. FALSE for anything else, for a
// network path without a share, and for a path of 260 bytes or more.
KEMUIFRW_API BOOL KemPathStripToRoot(const char* path, char* root);
// The path's root exists and its volume answers.
KEMUIFRW_API BOOL KemIsDriveReady(CString path);
// Makes a new empty file "<prefix><4 hex digits>.tmp" in a folder and gives
// its path, for a file written whole and then renamed. Unlike the system's
// temporary names it takes folders of any length a path may have (a folder
// of double-byte names passes 260 bytes well before 260 characters).
KEMUIFRW_API BOOL KemCreateTempFileIn(const CString& folder, const char* prefix, CString& path);
// The same file left open with `access` (and no sharing), for a writer
// that would only open it again; INVALID_HANDLE_VALUE on failure.
KEMUIFRW_API HANDLE KemOpenTempFileIn(const CString& folder, const char* prefix, DWORD access, CString& path);

// A picture with a sound of the same title beside it (".wav").
KEMUIFRW_API BOOL KemImageHasLinkSound(const char* imagePath);
// A sound with a picture of the same title beside it.
KEMUIFRW_API BOOL KemIsLinkSound(const char* soundPath);

// Copies 24-bit pixels (rows 4-byte aligned) turning them upright by an
// Exif orientation: 3 half turn, 6 quarter turn clockwise, 8 quarter turn
// counter-clockwise (for 6 and 8 `header` describes the destination and
// the source has width and height exchanged); others copy unchanged.
KEMUIFRW_API BOOL KemRotateBits(BYTE* destination, BITMAPINFOHEADER* header, BYTE* source, int orientation);

// A thumbnail of a picture or movie fitting `size`, turned upright. With
// `fast` nonzero the result is a global memory handle of a packed DIB cast
// to HBITMAP (KemDrawThumbnailImage takes both); otherwise a DIB section.
// The caller owns it; NULL when none could be made.
KEMUIFRW_API HBITMAP KemGetThumbnail(const CString& path, CSize size, DWORD fast);
// The same, and `date` set to the shooting date (Exif date text) of a
// picture or the creation date of a movie when known; left as it was else.
KEMUIFRW_API HBITMAP KemGetThumbnailAndCreatedDate(const CString& path, CString& date, CSize size, DWORD fast);
// A whole picture (or a movie's first frame) as a DIB section of 24 or 32
// bits; `asStored` nonzero keeps the stored orientation. A camera raw file
// with a progress owner shows a progress dialog; Cancel gives NULL with
// ERROR_CANCELLED. The caller owns the result.
KEMUIFRW_API HBITMAP KemGetImage(const CString& path, BOOL asStored, BOOL bits32, CWnd* progressOwner,
                                 BOOL clearFourthByte);
// The picture as KemGetImage gives it upright, reduced in the decoder
// (1/2, 1/4 or 1/8 of a JPEG) as far as it still covers the picture shown
// at `zoom` percent, or fitted into `fit` when zoom is 0 or less. `full`
// gets the size of the whole upright picture and `reduction` the factor
// the result was reduced by (1 when whole).
KEMUIFRW_API HBITMAP KemGetImageToShow(const CString& path, BOOL bits32, CWnd* progressOwner, double zoom, CSize fit,
                                       CSize* full, int* reduction);
// KemGetImageToShow for a decode away from the window's thread: no window
// is shown; the development of a camera raw file reports each step to
// `progress` (done of total, on the calling thread; the first call has
// done 0), and a nonzero answer cancels it (NULL, ERROR_CANCELLED).
KEMUIFRW_API HBITMAP KemGetImageToShowReporting(const CString& path, BOOL bits32,
                                                int(CALLBACK* progress)(int done, int total, LONG_PTR user),
                                                LONG_PTR user, double zoom, CSize fit, CSize* full, int* reduction);
// The largest reduction (8, 4 or 2; else 1) of a picture of `full` size
// whose size, divided and rounded up, still covers `shown`.
KEMUIFRW_API int KemReductionToCover(CSize full, CSize shown);
// The size of a picture of `full` size shown at `zoom` percent, or fitted
// into `fit` when zoom is 0 or less (the zoom used goes to *used).
KEMUIFRW_API CSize KemShownSize(CSize full, double zoom, CSize fit, double* used);

// On the first start of this installation for this user (the "id" values
// of the machine and the user differ): copies the default albums, resets
// every user setting and writes the initial album choice. Always TRUE.
KEMUIFRW_API BOOL KemInitializeLM4();

// "Version %s" with the library's file version.
KEMUIFRW_API BOOL KemGetVersionString(CString& text);

// Opens the help file at a context id; the help window or NULL.
KEMUIFRW_API HWND KemHelp(HWND window, DWORD contextId);

// Whether an address from the settings may be handed to the shell to
// open: an http or https address without blanks, quotes or control
// characters.
KEMUIFRW_API BOOL KemIsWebAddress(const char* address);

// The shell file operation with the suite's flags: a move may be undone,
// a copy keeps the caller's flags; a delete or rename goes to the recycle
// bin silently, but lets the shell ask when a source is read-only.
KEMUIFRW_API int KemSHFileOperation(SHFILEOPSTRUCTA* operation);

// Trims blanks and one pair of enclosing double quotes from the title (in
// place) and says whether it may be a file title: not empty, none of
// ?"/\<>*|: and at most 60 bytes.
KEMUIFRW_API BOOL KemIsValidFileTitle(CString* title);

// The linked-sound volume "Volume" (0 to 100), 100 when not stored.
KEMUIFRW_API int KemGetSoundVolumeLevel();

// The application's wait cursor for the lifetime of the object. Input
// typed or clicked meanwhile is dropped when it ends; other messages
// waiting then are dispatched.
class KEMUIFRW_API CKemWaitCursor {
public:
    CKemWaitCursor();
    virtual ~CKemWaitCursor();
    CKemWaitCursor(const CKemWaitCursor&) = delete;
    CKemWaitCursor& operator=(const CKemWaitCursor&) = delete;
};

#endif
