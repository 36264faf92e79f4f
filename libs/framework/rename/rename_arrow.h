// The masked right arrow that the rename dialogs draw between the old name
// and the new one.
#ifndef KEMUIFRW_RENAME_ARROW_H
#define KEMUIFRW_RENAME_ARROW_H

#include <windows.h>

// Draws "IDB_RIGHT_ARROW_I" through "IDB_RIGHT_ARROW_MASK" with its top-left
// at (x, y); nothing when the library lacks them.
void KemDrawRenameArrow(HDC dc, int x, int y);

#endif
