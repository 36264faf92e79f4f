// Inside the album library: the type of a folder that was just made, the
// number a folder name begins with.
#ifndef KEMUIFRW_ALBUM_INFO_H
#define KEMUIFRW_ALBUM_INFO_H

#include <classlib/core.h>

// KemSetAlbumType for a folder this library has just created: its first
// information file is made without looking for one first (one that is
// there after all is rewritten as KemSetAlbumType does).
BOOL KemSetNewFolderAlbumType(const CString& folder, UINT type);

// The number a folder name begins with (decimal, leading zeros ignored);
// -1 when it begins with no digit. Large numbers stop growing.
int AlbumLeadingNumber(const char* name);

#endif
