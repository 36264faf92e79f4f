// What the framework's sources share about resources: the application
// icon from whichever loaded module holds it, glossary texts, and
// thumbnails of media held in memory.
#ifndef KEMUIFRW_CORE_RESOURCES_H
#define KEMUIFRW_CORE_RESOURCES_H

#include <classlib/window.h>

// The icon "KEMUII_APP" at the size of a big (FALSE) or small (TRUE) icon;
// shared, never destroyed by the caller. Null when no module holds it.
HICON KemFrwAppIcon(BOOL small);

// The glossary text of an id.
CString KemFrwText(UINT id);

// A thumbnail (DIB section) fitting `box` of a picture or movie held in
// memory, turned upright; null when no import plug-in reads the block.
HBITMAP KemFrwBlockThumbnail(const void* data, DWORD size, CSize box);

#endif
