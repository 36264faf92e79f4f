// The skin engine's image lists: icon lists (image and mask columns), the
// three-column context menu list, plain status cells and caption images.
#include <kemuictl/skin.h>
#include <kemuictl/draw.h>
#include "kemuidrw.h"
#include "gdi_util.h"
#include <algorithm>
#include <cstring>

namespace {

// Paints one cell of a list bitmap at a given point of the caller's DC. Each drawing method turns
// down null or negative input, gets the bitmap from a cache or a loader, checks that the wanted
// cell lies inside it and only then copies. Icons go through DrawListCell with a mask, while
// status cells and caption images are copied opaque. Bitmaps from the cache stay with the engine,
// so a method may release one only when its cached flag is false.
bool IsName(LPCSTR name, const char* what)
{
    return name && !IS_INTRESOURCE(name) && strcmp(name, what) == 0;
}

// Whether a cell lies wholly inside a bitmap.
bool CellInside(HBITMAP bitmap, int x, int y, int cx, int cy)
{
    // A cell that is empty or sticks out is refused whole, never cut. In a bitmap 96 pixels tall
    // with 48-pixel cells, row 1 ends exactly at 96 and passes, while row 2 fails.
    SIZE s = kem::BitmapSize(bitmap);
    return cx > 0 && cy > 0 && x >= 0 && y >= 0 && x + cx <= s.cx && y + cy <= s.cy;
}

// Draws the masked cell of an image list whose row `index` holds its image
// in column imageColumn and its mask in column maskColumn, if the row
// lies inside the bitmap.
BOOL DrawListCell(CDC* pDC, int x, int y, HBITMAP bitmap, SIZE cell, int index, int imageColumn, int maskColumn)
{
    // The check covers column 0 up to the rightmost column in use, so an image in column 0 with
    // its mask in column 2 needs a bitmap three cells wide.
    int columns = std::max(imageColumn, maskColumn) + 1;
    if (!CellInside(bitmap, 0, index * cell.cy, columns * cell.cx, cell.cy))
        return FALSE;
    kem::BitmapDC src(bitmap);
    if (!src.ok())
        return FALSE;
    POINT image = {imageColumn * cell.cx, index * (int)cell.cy}, mask = {maskColumn * cell.cx, index * (int)cell.cy};
    kem::DrawMasked(pDC->GetSafeHdc(), x, y, cell.cx, cell.cy, src.dc(), image, mask);
    return TRUE;
}

}  // namespace

// A list's bitmap: the cached one for built-in lists (null module), else
// loaded by name, from the resource chain first and then from the module.
HBITMAP CKemSkinEngine::LoadListBitmap(const tagKemImageList* list, bool* cached)
{
    *cached = false;
    if (!list->hInstance) {
        *cached = true;
        return GetCachedListBitmap(list->lpszName);
    }
    HBITMAP b = KemLoadBitmap(list->lpszName, LR_SHARED);
    if (!b)
        b = (HBITMAP)LoadImageA(list->hInstance, list->lpszName, IMAGE_BITMAP, 0, 0, 0);
    return b;
}

BOOL CKemSkinEngine::DrawImageListIcon(CDC* pDC, int x, int y, const tagKemImageList* list, int index)
{
    if (!pDC || !list || index < 0)
        return FALSE;
    if (!list->hInstance) {
        // Without a module only these names are accepted; another name, a null name or an integer
        // resource id returns FALSE before any bitmap is looked up.
        static const char* const icons[] = {"KEMUIB_ICON12", "KEMUIB_ICON16", "KEMUIB_ICON24", "KEMUIB_ICON28",
                                            "KEMUIB_ICON48"};
        bool known = false;
        for (const char* n : icons)
            known = known || IsName(list->lpszName, n);
        if (!known)
            return FALSE;
    }
    bool cached;
    HBITMAP bitmap = LoadListBitmap(list, &cached);
    if (!bitmap)
        return FALSE;
    BOOL ok = DrawListCell(pDC, x, y, bitmap, KemGetImageListIconSize(list), index, 0, 1);
    if (!cached)
        DeleteObject(bitmap);
    return ok;
}

BOOL CKemSkinEngine::DrawImageListIconEx(CDC* pDC, int x, int y, const tagKemImageList* list, int index,
                                         int state)
{
    if (!pDC || !list || index < 0)
        return FALSE;
    // Unlike DrawImageListIcon, a null module here stands for the engine's own module, and the
    // name is not checked against a fixed set.
    HINSTANCE module = list->hInstance ? list->hInstance : m_hModule;
    HBITMAP bitmap = KemLoadBitmap(list->lpszName, LR_SHARED);
    if (!bitmap)
        bitmap = (HBITMAP)LoadImageA(module, list->lpszName, IMAGE_BITMAP, 0, 0, 0);
    if (!bitmap)
        return FALSE;
    // State 3 takes its image from column 1 and all other states from column 0; both share the
    // mask in column 2.
    BOOL ok = DrawListCell(pDC, x, y, bitmap, KemGetImageListIconSize(list), index, state == 3 ? 1 : 0, 2);
    DeleteObject(bitmap);
    return ok;
}

BOOL CKemSkinEngine::DrawStatusImage(CDC* pDC, int x, int y, const tagKemImageList* list, int row, int column)
{
    if (!pDC || !list || row < 0 || column < 0)
        return FALSE;
    int size;
    bool cached;
    HBITMAP bitmap;
    if (list->hInstance) {
        // Cells are square, so cx alone gives the side; for lists without a module the name
        // decides it.
        size = list->cx;
        bitmap = LoadListBitmap(list, &cached);
    } else {
        if (IsName(list->lpszName, "KEMUIB_TOOLBAR"))
            size = 50;
        else if (IsName(list->lpszName, "KEMUIB_TOOLMENU"))
            size = 42;
        else if (IsName(list->lpszName, "KEMUIB_TOOLBTN"))
            size = 24;
        else
            return FALSE;
        bitmap = LoadListBitmap(list, &cached);
    }
    if (!bitmap)
        return FALSE;
    BOOL ok = FALSE;
    // Row 1, column 2 of a 24-pixel list is the square from (48, 24) to (72, 48).
    if (CellInside(bitmap, column * size, row * size, size, size)) {
        kem::BitmapDC src(bitmap);
        if (src.ok()) {
            POINT from = {column * size, row * size};
            kem::DrawPlain(pDC->GetSafeHdc(), x, y, size, size, src.dc(), from);
            ok = TRUE;
        }
    }
    if (!cached)
        DeleteObject(bitmap);
    return ok;
}

BOOL CKemSkinEngine::DrawCaptionImage(CDC* pDC, int x, int y, HINSTANCE hModule, LPCSTR name, int index)
{
    if (!pDC || index < 0)
        return FALSE;
    HBITMAP bitmap;
    // Without a module the bitmap is the one kept in m_hCaption, and name is ignored.
    bool cached = !hModule;
    if (hModule) {
        bitmap = KemLoadBitmap(name, LR_CREATEDIBSECTION);
        if (!bitmap)
            bitmap = (HBITMAP)LoadImageA(hModule, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    } else {
        bitmap = LoadCachedBitmap(m_hCaption, "KEMUIB_CAPTION");
    }
    if (!bitmap)
        return FALSE;
    const int cx = 144, cy = 72;
    BOOL ok = FALSE;
    // The images are stacked in a single column: index 2 starts at y 144, so the bitmap must be at
    // least 216 pixels tall.
    if (CellInside(bitmap, 0, index * cy, cx, cy)) {
        kem::BitmapDC src(bitmap);
        if (src.ok()) {
            POINT from = {0, index * cy};
            kem::DrawPlain(pDC->GetSafeHdc(), x, y, cx, cy, src.dc(), from);
            ok = TRUE;
        }
    }
    if (!cached)
        DeleteObject(bitmap);
    return ok;
}
