// Icons from image lists and masked cells of a caller's bitmap.
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "kemuidrw.h"
#include "gdi_util.h"
#include <cstring>

namespace {

// Draws icons by combining a mask cell and an image cell of a bitmap with the destination. Image
// list icons and status images are passed on to the skin engine, while tool buttons are cut here
// from a loaded strip and cells of a caller's DC go through MaskedFrom. Built-in lists are known
// by name, and their fixed cell size takes the place of the one in the record.
struct BuiltIn {
    const char* name;
    int size;
};

const BuiltIn kBuiltIn[] = {
    {"KEMUIB_ICON12", 12}, {"KEMUIB_ICON16", 16}, {"KEMUIB_ICON24", 24},   {"KEMUIB_ICON28", 28},
    {"KEMUIB_ICON48", 48}, {"KEMUIB_TOOLBAR", 50}, {"KEMUIB_TOOLMENU", 42}, {"KEMUIB_TOOLBTN", 24},
    {"KEMUIB_POPUPMENUEX", 16},
};

bool Named(LPCSTR name, const char* what)
{
    // An integer resource id is not a real pointer, so it is ruled out before strcmp reads it.
    return name && !IS_INTRESOURCE(name) && strcmp(name, what) == 0;
}

// Draws a masked cell of `source` at (x, y), through an off-screen copy of
// the destination when asked.
BOOL MaskedFrom(CDC* pDC, int x, int y, int cx, int cy, CDC* pSource, POINT mask, POINT image, BOOL offscreen)
{
    HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
    HDC src = pSource ? pSource->GetSafeHdc() : nullptr;
    if (!dc || !src || cx <= 0 || cy <= 0)
        return FALSE;
    if (!offscreen) {
        kem::DrawMasked(dc, x, y, cx, cy, src, image, mask);
        return TRUE;
    }
    // Slot 0 stays in use until the last copy, so nothing called in between may ask for it.
    kem::Offscreen* scratch = kem::Scratch(0, cx, cy);
    if (!scratch)
        return FALSE;
    kem::Offscreen& off = *scratch;
    // The masked drawing combines with what is already there, so the destination is fetched first;
    // otherwise the transparent parts would show leftovers of an earlier drawing.
    BitBlt(off.dc(), 0, 0, cx, cy, dc, x, y, SRCCOPY);
    kem::DrawMasked(off.dc(), 0, 0, cx, cy, src, image, mask);
    BitBlt(dc, x, y, cx, cy, off.dc(), 0, 0, SRCCOPY);
    return TRUE;
}

}  // namespace

SIZE KemGetImageListIconSize(const tagKemImageList* list)
{
    SIZE s = {0, 0};
    if (!list)
        return s;
    for (const BuiltIn& b : kBuiltIn)
        if (Named(list->lpszName, b.name)) {
            s.cx = s.cy = b.size;
            return s;
        }
    s.cx = list->cx;
    s.cy = list->cy;
    return s;
}

BOOL KemDrawIconImage(CDC* pDC, POINT pt, const tagKemImageList* list, UINT index)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    // Larger values would turn negative as int. An index of -1 from the overload below arrives as
    // 0xFFFFFFFF and is refused here.
    return e && index <= 0x7FFFFFFF ? e->DrawImageListIcon(pDC, pt.x, pt.y, list, (int)index) : FALSE;
}

BOOL KemDrawIconImage(CDC* pDC, POINT pt, const tagKemImageListIndex* icon)
{
    if (!icon)
        return FALSE;
    return KemDrawIconImage(pDC, pt, &icon->list, (UINT)icon->nIndex);
}

BOOL KemDrawToolButtonImage(CDC* pDC, int x, int y, const tagKemImageList* list, int row, int column)
{
    if (!pDC || !pDC->GetSafeHdc() || !list || row < 0 || column < 0 || column > 4)
        return FALSE;
    int cx = list->cx, cy = list->cy;
    if (Named(list->lpszName, "KEMUIB_TOOLBTN"))
        cx = cy = 24;
    else if (Named(list->lpszName, "KEMUIB_ICON12"))
        cx = cy = 12;
    HBITMAP bitmap = KemLoadBitmap(list->lpszName, LR_SHARED);
    if (!bitmap)
        return FALSE;
    SIZE s = kem::BitmapSize(bitmap);
    BOOL ok = FALSE;
    // A row holds five cells, the fifth being the mask shared by the row's images. With 24-pixel
    // cells the strip must be 120 wide, and row 2 needs a height of 72; column 1 then takes its
    // image at (24, 48) and its mask at (96, 48).
    if (cx > 0 && cy > 0 && 5 * cx <= s.cx && (row + 1) * cy <= s.cy) {
        kem::BitmapDC src(bitmap);
        if (src.ok()) {
            POINT image = {column * cx, row * cy}, mask = {4 * cx, row * cy};
            kem::DrawMasked(pDC->GetSafeHdc(), x, y, cx, cy, src.dc(), image, mask);
            ok = TRUE;
        }
    }
    DeleteObject(bitmap);
    return ok;
}

BOOL KemDrawStatusImage(CDC* pDC, int x, int y, const tagKemImageList* list, int row, int column)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    return e ? e->DrawStatusImage(pDC, x, y, list, row, column) : FALSE;
}

BOOL KemDrawIconFromBitmap(CDC* pDC, POINT pt, CDC* pSource, UINT size, UINT row, UINT maskColumn,
                           UINT imageColumn, BOOL offscreen)
{
    if (size > 0x10000 || row > 0x10000 || maskColumn > 0x10000 || imageColumn > 0x10000)
        return FALSE;
    // Mask and image share the row: size 16, row 2 and mask column 1 give the mask at (16, 32). A
    // size of 0 is turned down by MaskedFrom.
    POINT mask = {(int)(maskColumn * size), (int)(row * size)};
    POINT image = {(int)(imageColumn * size), (int)(row * size)};
    return MaskedFrom(pDC, pt.x, pt.y, (int)size, (int)size, pSource, mask, image, offscreen);
}

BOOL KemDrawPartsFromBitmap(CDC* pDC, int x, int y, int cx, int cy, CDC* pSource, const RECT& mask,
                            const RECT& image, BOOL offscreen)
{
    // Only the top left corners of the two rectangles count; the extent comes from cx and cy.
    POINT m = {mask.left, mask.top}, i = {image.left, image.top};
    return MaskedFrom(pDC, x, y, cx, cy, pSource, m, i, offscreen);
}
