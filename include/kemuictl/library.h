// Shared utilities of the control library.
#ifndef KEMUICTL_LIBRARY_H
#define KEMUICTL_LIBRARY_H

#include <classlib/core.h>
#include <kemuictl/defs.h>

// Whether a popup menu of `owner` (or of one of its relatives) is open:
// asks every top-level window of this process with KEM_ISPOPUPCTRL.
KEMUICTL_API BOOL KemHasPopupMenu(HWND owner);

// An Exif date text ("%d:%d:%d %d:%d:%d") in the user's date and time
// format: flags 1 the time alone, 2 the date alone, else both; empty for a
// text that is not a valid date.
#define KEM_DTF_NODATE 0x1
#define KEM_DTF_NOTIME 0x2
KEMUICTL_API CString KemGetDateTimeFormat(LPCSTR text, DWORD flags);

#endif
