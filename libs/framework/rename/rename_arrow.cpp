// The rename dialogs' arrow, loaded for each paint (18 x 16 pixels).
#include "rename_arrow.h"
#include <kemuifrw/module.h>
#include <kemuictl.h>

// Loads the picture and its mask anew on each call and frees both before returning, so nothing
// stays cached. Drawing needs both; if just one loads, it is still freed.
void KemDrawRenameArrow(HDC dc, int x, int y)
{
    HINSTANCE module = KemFrameworkInstance();
    HBITMAP image = (HBITMAP)::LoadImageA(module, "IDB_RIGHT_ARROW_I", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    HBITMAP mask = (HBITMAP)::LoadImageA(module, "IDB_RIGHT_ARROW_MASK", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (image && mask)
        KemBitBltMask2(dc, x, y, image, mask);
    if (image)
        ::DeleteObject(image);
    if (mask)
        ::DeleteObject(mask);
}
