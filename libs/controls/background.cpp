// The tiled skin background and the current background type.
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "gdi_util.h"

// Fills a rectangle with one solid colour or with tiles cut from the skin's background bitmap.
// That bitmap is read as a column of square cells, one per type, each as high as the bitmap is
// wide. s_bkgType holds the type drawn when the caller names none; setting or advancing it
// repaints nothing.
static int s_bkgType = 0;

static HBITMAP BkgBitmap()
{
    CKemSkinEngine* e = KemGetSkinEngine();
    return e ? e->GetBkgBitmap() : nullptr;
}

int KemGetBkgMetrics(int what)
{
    SIZE s = kem::BitmapSize(BkgBitmap());
    if (what == 1)
        return s.cx > 0 ? s.cy / s.cx : 0;
    if (what == 2)
        return s.cx;
    return 0;
}

BOOL KemSetBkgType(int type)
{
    if (type < 0 || type >= KemGetBkgMetrics(1))
        return FALSE;
    s_bkgType = type;
    return TRUE;
}

int KemGetBkgType()
{
    return s_bkgType;
}

BOOL KemRefreshDefaultBkType()
{
    int n = KemGetBkgMetrics(1);
    s_bkgType = (n > 0 && s_bkgType + 1 < n) ? s_bkgType + 1 : 0;
    return TRUE;
}

static int FloorDiv(int a, int b)
{
    // Rounds towards minus infinity for a positive b: FloorDiv(-1, 32) is -((1 + 31) / 32) = -1,
    // where plain division gives 0 and would misplace tiles at negative coordinates.
    return a >= 0 ? a / b : -((-a + b - 1) / b);
}

BOOL KemDrawBkGround(CDC* pDC, int value, const RECT* rect, const POINT* origin)
{
    HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
    if (!dc || !rect)
        return TRUE;
    if (value >= 0 && value <= 0xFFFFFF) {
        COLORREF old = SetBkColor(dc, (COLORREF)value);
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, rect, nullptr, 0, nullptr);
        SetBkColor(dc, old);
        return TRUE;
    }
    // Values from -10 down name a type: -10 is type 0, -12 is type 2. Other values reaching this
    // line take the current type.
    int type = value <= -10 ? -value - 10 : s_bkgType;
    HBITMAP bitmap = BkgBitmap();
    SIZE s = kem::BitmapSize(bitmap);
    int size = s.cx;
    if (!bitmap || size <= 0)
        return TRUE;
    if (type >= s.cy / size)
        type = s_bkgType;     // a type the bitmap does not have
    kem::BitmapDC src(bitmap);
    if (!src.ok())
        return TRUE;
    POINT o = origin ? *origin : POINT{0, 0};
    int col0 = FloorDiv(o.x + rect->left, size), col1 = FloorDiv(o.x + rect->right, size);
    int row0 = FloorDiv(o.y + rect->top, size), row1 = FloorDiv(o.y + rect->bottom, size);
    for (int row = row0; row <= row1; ++row)
        for (int col = col0; col <= col1; ++col) {
            RECT tile = {col * size - o.x, row * size - o.y, (col + 1) * size - o.x, (row + 1) * size - o.y};
            RECT r;
            // rect's right and bottom are exclusive, so the last column or row may not overlap it.
            if (!IntersectRect(&r, &tile, rect))
                continue;
            BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, src.dc(), r.left - tile.left,
                   type * size + (r.top - tile.top), SRCCOPY);
        }
    return TRUE;
}
