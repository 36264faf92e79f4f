/*
 * Supplies the geometry, masked drawing and selection handling that the objects of a template page
 * build on. Free functions scale, hit-test, resize and fit rectangles without any window, and the
 * classes add the state and the lookups. An object reaches its page window, template and printer
 * data only through its manager, so without one these lookups give NULL. Floating objects keep
 * their rectangle in page units; window coordinates come from the page window's scale, offset and
 * page origin, and are converted back when a drag changes the object. Masked pictures are drawn
 * either by raster operations and clipping or by blending pixels band by band.
 */
#include "tmplobj.h"
#include "tmplmgr.h"
#include "tmplpage.h"
#include "imgutil.h"
#include "printjob.h"
#include <algorithm>
#include <string.h>
#include <vector>

// Objects made through the runtime class use the default constructor and so have no owner;
// GetManager then returns NULL and everything that needs the page window fails.
IMPLEMENT_DYNCREATE(CTemplateObj, CObject)
IMPLEMENT_DYNCREATE(CFloatingObj, CTemplateObj)

// ---- Pure geometry and pixels ---------------------------------------------------

DWORD TmplBlendPixel(DWORD mask, DWORD background, DWORD picture)
{
    // Each colour channel is mixed by its own mask value: 0 gives the picture, 255 the background.
    // With mask 128, picture 200 and background 100 the result is (127 * 200 + 128 * 100) / 255 =
    // 149. The top byte of the result stays 0.
    DWORD out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        DWORD m = (mask >> shift) & 0xFF, b = (background >> shift) & 0xFF, p = (picture >> shift) & 0xFF;
        out |= (((255 - m) * p + m * b) / 255 & 0xFF) << shift;
    }
    return out;
}

// Width and height are scaled on their own instead of scaling the right and bottom edges, so an
// object keeps its pixel size wherever it lies. With scale 0.5, left 3 and right 6 the result runs
// from 1 to 2; scaling the right edge directly would give 3. The offset is added after the
// rounding down.
RECT TmplScaleRect(const RECT& r, double s, POINT offset)
{
    RECT out;
    out.left = (int)(s * r.left);
    out.top = (int)(s * r.top);
    out.right = out.left + (int)(s * (r.right - r.left));
    out.bottom = out.top + (int)(s * (r.bottom - r.top));
    OffsetRect(&out, offset.x, offset.y);
    return out;
}

// Gives the handle, the body or outside for a point, with r and the point in the same coordinates.
// The handles fill the ring between r grown by HANDLE_OUTSIDE and r shrunk by HANDLE_INSIDE.
int TmplHitTest(const RECT& r, int x, int y)
{
    RECT outer = r, inner = r;
    InflateRect(&outer, HANDLE_OUTSIDE, HANDLE_OUTSIDE);
    InflateRect(&inner, -HANDLE_INSIDE, -HANDLE_INSIDE);
    POINT pt = {x, y};
    if (!PtInRect(&outer, pt))
        return HIT_OUTSIDE;
    if (PtInRect(&inner, pt))
        return HIT_BODY;
    // The ring cut along the inner rectangle's lines; an empty inner
    // rectangle (a tiny object) leaves only handles.
    int column = x < inner.left ? 0 : x < inner.right ? 1 : 2;
    int row = y < inner.top ? 0 : y < inner.bottom ? 1 : 2;
    // When the object is too narrow for an inner rectangle, its middle divides left from right, so
    // no column 1 is left; the same holds for rows below. Without this the comparisons above would
    // use edges that have crossed.
    if (inner.left >= inner.right)
        column = x < (inner.left + inner.right) / 2 ? 0 : 2;
    if (inner.top >= inner.bottom)
        row = y < (inner.top + inner.bottom) / 2 ? 0 : 2;
    // The HIT_BODY in the middle only fills the table: a point in column 1 and row 1 lies in the
    // inner rectangle and has returned already.
    static const int codes[3][3] = {{HIT_TOPLEFT, HIT_TOP, HIT_TOPRIGHT},
                                    {HIT_LEFT, HIT_BODY, HIT_RIGHT},
                                    {HIT_BOTTOMLEFT, HIT_BOTTOM, HIT_BOTTOMRIGHT}};
    return codes[row][column];
}

// An empty r is never contained, because IntersectRect fails for it.
static BOOL Contains(const RECT& area, const RECT& r)
{
    RECT both;
    return IntersectRect(&both, &area, &r) && EqualRect(&both, &r);
}

// Shifts r without changing its size. TRUE tells that r did not lie inside before, not that it
// fits now: a rectangle larger than the area still sticks out.
BOOL TmplPullInside(RECT* r, const RECT& area)
{
    if (!r || Contains(area, *r))
        return FALSE;
    // A shifted edge ends one unit inside the border: with area.right 100 and r.right 120 the
    // shift is -21 and the edge lands on 99. Left is handled after right, and top after bottom, so
    // for an oversized rectangle the left and top edges are the ones brought inside.
    if (r->right > area.right)
        OffsetRect(r, area.right - 1 - r->right, 0);
    if (r->left < area.left)
        OffsetRect(r, area.left + 1 - r->left, 0);
    if (r->bottom > area.bottom)
        OffsetRect(r, 0, area.bottom - 1 - r->bottom);
    if (r->top < area.top)
        OffsetRect(r, 0, area.top + 1 - r->top);
    return TRUE;
}

// Resizes r in proportion while the side or corner opposite the dragged handle stays put. One side
// follows the mouse and is held to at least RESIZE_MIN_SIDE; the other is computed from the old
// aspect ratio and may come out smaller than that. Outside and body codes, and an empty r, are
// refused, which also keeps the divisions by W and H valid.
BOOL TmplResizeRect(int mode, const RECT& r, int x, int y, RECT* result)
{
    int W = r.right - r.left, H = r.bottom - r.top;
    if (!result || W <= 0 || H <= 0 || mode < HIT_TOPLEFT || mode > HIT_BOTTOMRIGHT)
        return FALSE;
    int w, h;
    RECT out = r;
    switch (mode) {
    case HIT_TOPRIGHT:      // bottom-left fixed
        if (r.top - y < x - r.right) {
            w = std::max<int>(x - r.left, RESIZE_MIN_SIDE);
            h = H * w / W;
        } else {
            h = std::max<int>(r.bottom - y, RESIZE_MIN_SIDE);
            w = h * W / H;
        }
        out = RECT{r.left, r.bottom - h, r.left + w, r.bottom};
        break;
    case HIT_RIGHT:
    case HIT_BOTTOM:
    case HIT_BOTTOMRIGHT:   // top-left fixed
        // An edge handle sets its own side; a corner follows the direction in which the mouse went
        // further out, and a tie goes to the height. For (0, 0, 200, 100) dragged at the bottom
        // right to (260, 120), 20 < 60 lets the width lead: w = 260, h = 260 * 100 / 200 = 130.
        if (mode == HIT_RIGHT || (mode == HIT_BOTTOMRIGHT && y - r.bottom < x - r.right)) {
            w = std::max<int>(x - r.left, RESIZE_MIN_SIDE);
            h = w * H / W;
        } else {
            h = std::max<int>(y - r.top, RESIZE_MIN_SIDE);
            w = h * W / H;
        }
        out = RECT{r.left, r.top, r.left + w, r.top + h};
        break;
    case HIT_BOTTOMLEFT:    // top-right fixed
        if (y - r.bottom < r.left - x) {
            w = std::max<int>(r.right - x, RESIZE_MIN_SIDE);
            h = w * H / W;
        } else {
            h = std::max<int>(y - r.top, RESIZE_MIN_SIDE);
            w = W * h / H;
        }
        out = RECT{r.right - w, r.top, r.right, r.top + h};
        break;
    default:                // top-left, top, left: bottom-right fixed
        // HIT_TOP falls through to the height branch here, as HIT_BOTTOM does above.
        if (mode == HIT_LEFT || (mode == HIT_TOPLEFT && r.top - y < r.left - x)) {
            w = std::max<int>(r.right - x, RESIZE_MIN_SIDE);
            h = w * H / W;
        } else {
            h = std::max<int>(r.bottom - y, RESIZE_MIN_SIDE);
            w = W * h / H;
        }
        out = RECT{r.right - w, r.bottom - h, r.right, r.bottom};
        break;
    }
    *result = out;
    return TRUE;
}

// Finds scale and offset so that a page point p lands at scale * p + offset in the target. Without
// fill the whole page shows, centred, with margins on one axis; with fill the target is covered
// and the page's overhang is cut evenly on both sides.
BOOL TmplPageTransform(const RECT& t, int pw, int ph, BOOL fill, double* scale, POINT* offset)
{
    int tw = t.right - t.left, th = t.bottom - t.top;
    if (pw <= 0 || ph <= 0 || tw <= 0 || th <= 0 || !scale || !offset)
        return FALSE;
    double sx = (double)tw / pw, sy = (double)th / ph;
    if (!fill) {
        double s = std::min(sx, sy);
        int w = (int)(s * pw), h = (int)(s * ph);
        *scale = s;
        *offset = POINT{t.left + (tw - w) / 2, t.top + (th - h) / 2};
        return TRUE;
    }
    double s = std::max(sx, sy);
    // The part of the page with the target's aspect, centred in the page.
    int cropLeft = 0, cropTop = 0;
    // The axis with the larger scale fits exactly and the other is cropped. A 300 x 300 page on a
    // 600 x 400 target at (0, 0) gives scale 2 and a visible height of 400 * 300 / 600 = 200 page
    // units, so cropTop is 50 and the vertical offset is -100.
    if (sx >= sy) {
        int cropH = (int)((double)th * pw / tw);
        cropTop = (ph - cropH) / 2;
    } else {
        int cropW = (int)((double)tw * ph / th);
        cropLeft = (pw - cropW) / 2;
    }
    *scale = s;
    *offset = POINT{t.left - (int)(s * cropLeft), t.top - (int)(s * cropTop)};
    return TRUE;
}

BOOL TmplIsPrinter(HDC dc)
{
    return GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER;
}

// Builds a region in device units from the mask's dark pixels, stretched to d. The caller owns the
// region and must delete it. The mask must not be selected into a device context, or GetDIBits
// cannot read it.
HRGN TmplMaskRegion(HBITMAP mask, const RECT& d)
{
    BITMAP bm;
    int dw = d.right - d.left, dh = d.bottom - d.top;
    // An unusable mask or destination gives an empty region, not NULL; ANDed into the clipping it
    // lets nothing be drawn.
    if (!mask || !GetObjectA(mask, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0 || dw <= 0 || dh <= 0)
        return CreateRectRgn(0, 0, 0, 0);
    int mw = bm.bmWidth, mh = bm.bmHeight;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = mw;
    // A negative height asks for top-down rows, so row y of the buffer is row y of the mask.
    info.bmiHeader.biHeight = -mh;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    std::vector<DWORD> pixels((size_t)mw * mh);
    HDC screen = GetDC(NULL);
    int rows = GetDIBits(screen, mask, 0, mh, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(NULL, screen);
    std::vector<RECT> rects;
    // The bound starts inside out and therefore counts as empty; UnionRect ignores an empty
    // rectangle, so the first run found becomes the bound.
    RECT bound = {d.right, d.bottom, d.left, d.top};
    for (int y = 0; y < rows; ++y) {
        // A row ends exactly where the next begins, so enlarging leaves no gaps: 3 mask rows over
        // 10 device rows give 0-3, 3-6 and 6-10. When shrinking, some rows get no height and are
        // skipped. The 64-bit product keeps large printer sizes from overflowing.
        int top = d.top + (int)((LONGLONG)y * dh / mh), bottom = d.top + (int)((LONGLONG)(y + 1) * dh / mh);
        if (bottom <= top)
            continue;
        const DWORD* row = &pixels[(size_t)y * mw];
        for (int x = 0; x < mw;) {
            // Dark means that the three channels add up to less than 384, an average below 128, so
            // grey mask pixels fall to one side or the other.
            auto dark = [&](int i) {
                DWORD v = row[i];
                return (int)(v & 0xFF) + (int)((v >> 8) & 0xFF) + (int)((v >> 16) & 0xFF) < 384;
            };
            if (!dark(x)) {
                ++x;
                continue;
            }
            // Neighbouring dark pixels are joined into one rectangle per run, which keeps the
            // region far smaller than one rectangle per pixel.
            int start = x;
            while (x < mw && dark(x))
                ++x;
            RECT r = {d.left + (int)((LONGLONG)start * dw / mw), top, d.left + (int)((LONGLONG)x * dw / mw), bottom};
            if (r.right > r.left) {
                rects.push_back(r);
                UnionRect(&bound, &bound, &r);
            }
        }
    }
    if (rects.empty())
        return CreateRectRgn(0, 0, 0, 0);
    std::vector<BYTE> data(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATA* region = (RGNDATA*)data.data();
    region->rdh.dwSize = sizeof(RGNDATAHEADER);
    region->rdh.iType = RDH_RECTANGLES;
    region->rdh.nCount = (DWORD)rects.size();
    region->rdh.nRgnSize = (DWORD)(rects.size() * sizeof(RECT));
    region->rdh.rcBound = bound;
    memcpy(region->Buffer, rects.data(), rects.size() * sizeof(RECT));
    return ExtCreateRegion(NULL, (DWORD)data.size(), region);
}

// The bitmap must not be selected into another device context, since GDI allows one at a time; it
// is deselected again before the helper context goes. COLORONCOLOR drops surplus pixels when
// shrinking, and the mode stays set on dc afterwards.
void TmplStretchBitmap(HDC dc, const RECT& d, HBITMAP bitmap, int width, int height, DWORD rop)
{
    HDC from = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(from, bitmap);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchBlt(dc, d.left, d.top, d.right - d.left, d.bottom - d.top, from, 0, 0, width, height, rop);
    SelectObject(from, old);
    DeleteDC(from);
}

// Draws the picture where the mask is black and leaves what is already there where it is white.
// Without a mask the picture simply covers d.
void TmplDrawMasked(HDC dc, const RECT& d, HBITMAP picture, int width, int height, HBITMAP mask, int maskWidth,
                    int maskHeight)
{
    if (!picture)
        return;
    if (!mask) {
        TmplStretchBitmap(dc, d, picture, width, height, SRCCOPY);
    } else if (TmplIsPrinter(dc)) {
        // The printer path clips to the mask's shape instead of combining pixels with the page.
        // Clip regions are in device units while d is logical, hence the conversion for the region
        // only. SaveDC and RestoreDC keep the narrowed clipping from affecting later drawing.
        RECT device = d;
        LPtoDP(dc, (POINT*)&device, 2);
        HRGN region = TmplMaskRegion(mask, device);
        SaveDC(dc);
        ExtSelectClipRgn(dc, region, RGN_AND);
        TmplStretchBitmap(dc, d, picture, width, height, SRCCOPY);
        RestoreDC(dc, -1);
        DeleteObject(region);
    } else {
        // The AND blackens the mask's black parts and keeps the rest; the OR then puts the picture
        // into the black. The order matters, and the picture has to be black where the mask is
        // white, or its colours would mix into the background.
        TmplStretchBitmap(dc, d, mask, maskWidth, maskHeight, SRCAND);
        TmplStretchBitmap(dc, d, picture, width, height, SRCPAINT);
    }
}

// ---- CTemplateObj ---------------------------------------------------------------

CTemplateObj::CTemplateObj() : m_pOwner(NULL), m_bFromTemplate(FALSE) {}

// The owner is only referred to, not owned, and is kept as a plain CObject; GetManager checks its
// class before it is used as a manager.
CTemplateObj::CTemplateObj(CTemplateObjMgr* owner) : m_pOwner((CObject*)owner), m_bFromTemplate(FALSE) {}

BOOL CTemplateObj::DrawCalendar(CDC*, double, int, int, int, BOOL)
{
    return FALSE;
}

// A base object cannot be selected, so this fails and IsSelected stays FALSE; CFloatingObj
// overrides both.
BOOL CTemplateObj::Select(BOOL)
{
    return FALSE;
}

BOOL CTemplateObj::IsSelected()
{
    return FALSE;
}

BOOL CTemplateObj::IsFromTemplate()
{
    return m_bFromTemplate;
}

CTemplateObjMgr* CTemplateObj::GetManager()
{
    return m_pOwner && m_pOwner->IsKindOf(RUNTIME_CLASS(CTemplateObjMgr)) ? (CTemplateObjMgr*)m_pOwner : NULL;
}

TEMPLATE_INFO* CTemplateObj::GetTemplateInfo()
{
    CTemplateObjMgr* manager = GetManager();
    return manager ? manager->GetTemplateInfo() : NULL;
}

CTmplPrintPageWnd* CTemplateObj::GetPageWnd()
{
    CTemplateObjMgr* manager = GetManager();
    return manager ? manager->GetPageWnd() : NULL;
}

const PRINTERCAPS* CTemplateObj::GetPrinterCaps()
{
    CTemplateObjMgr* manager = GetManager();
    return manager ? manager->GetPrinterCaps() : NULL;
}

DWORD CTemplateObj::BlendPixel(DWORD mask, DWORD background, DWORD picture)
{
    return TmplBlendPixel(mask, background, picture);
}

RECT CTemplateObj::ScaleRect(const RECT& rect, double scale, POINT offset)
{
    return TmplScaleRect(rect, scale, offset);
}

// Like StretchDIBits, but when enlarging it draws each destination row from one chosen source row.
// ySrc counts from the bottom of the DIB. The result is that of the last call, so a failure in an
// earlier row goes unreported.
int CTemplateObj::StretchRows(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                              int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    if (hSrc >= hDest)
        return StretchDIBits(dc, xDest, yDest, wDest, hDest, xSrc, ySrc, wSrc, hSrc, bits, info, usage, rop);
    int result = 0;
    for (int i = 0; i < hDest; ++i) {
        // The destination runs downwards while source rows count upwards, so the index is
        // mirrored: with 2 source rows from ySrc 0 over 4 destination rows, i = 0, 1, 2, 3 take
        // rows 1, 1, 0, 0.
        int row = ySrc + hSrc - (int)((double)hSrc / hDest * i) - 1;
        result = StretchDIBits(dc, xDest, yDest + i, wDest, 1, xSrc, row, wSrc, 1, bits, info, usage, rop);
    }
    return result;
}

BOOL CTemplateObj::DrawSelectionFrame(CDC* dc, int l, int t, int r, int b, BOOL selected)
{
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, COLORONCOLOR);
    HPEN dotted = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(hdc, dotted);
    // R2_NOT inverts what lies below, so the dotted outline shows on light and dark pictures
    // alike. The old mode is put back before the red ring, which would otherwise be inverted too.
    int oldRop = SetROP2(hdc, R2_NOT);
    POINT outline[5] = {{l, t}, {l, b}, {r, b}, {r, t}, {l, t}};
    Polyline(hdc, outline, 5);
    SetROP2(hdc, oldRop);
    if (selected) {
        HPEN red = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
        SelectObject(hdc, red);
        // The ring lies two pixels outside the rectangle. Select repaints just the strip from one
        // to three pixels outside, so the ring's distance or width must be changed together with
        // that strip.
        POINT ring[5] = {{l - 2, t - 2}, {l - 2, b + 2}, {r + 2, b + 2}, {r + 2, t - 2}, {l - 2, t - 2}};
        Polyline(hdc, ring, 5);
        // The red pen has to leave the context before it can be deleted.
        SelectObject(hdc, dotted);
        DeleteObject(red);
    }
    SelectObject(hdc, oldPen);
    DeleteObject(dotted);
    return TRUE;
}

namespace {

// The rows of `source` (top-down rectangle of a bottom-up DIB) that fall
// into one band when the whole of `source` is spread over width x height.
void StretchIntoBand(CTemplateObj* self, HDC band, int width, int height, int bandTop, const RECT& source,
                     const BITMAPINFO* info, const void* bits)
{
    int sw = source.right - source.left, sh = source.bottom - source.top;
    // The source rectangle counts from the top but a bottom-up DIB is addressed from the bottom:
    // with height 100, rows 10 to 30 start at 100 - 30 = 70.
    int ySrc = std::abs(info->bmiHeader.biHeight) - source.bottom;    // counted from the bottom
    if (info->bmiHeader.biHeight < 0)
        ySrc = source.top;
    // When not enlarging, the whole picture is stretched at its full size but shifted up by
    // bandTop, and the band's bitmap cuts off everything except its own rows.
    if (sh >= height) {
        StretchDIBits(band, 0, -bandTop, width, height, source.left, ySrc, sw, sh, bits, info, DIB_RGB_COLORS,
                      SRCCOPY);
        return;
    }
    // Enlarging: each destination row takes one source row, as StretchRows does.
    for (int j = 0; j < BLEND_BAND_ROWS && bandTop + j < height; ++j) {
        // The source row is derived from the row in the whole destination, not in the band, so the
        // rows continue without a break from one band to the next.
        int g = bandTop + j;
        int row = ySrc + sh - (int)((double)sh / height * g) - 1;
        StretchDIBits(band, 0, j, width, 1, source.left, row, sw, 1, bits, info, DIB_RGB_COLORS, SRCCOPY);
    }
    (void)self;
}

// BLEND_BAND_ROWS rows of 32-bit pixels in a memory context of their own.
struct Band : CMemoryDib {
    Band(HDC like, int width) : CMemoryDib(like, width, BLEND_BAND_ROWS)
    {
        if (IsOk())
            SetStretchBltMode(GetDC(), COLORONCOLOR);
    }
    DWORD* Bits() const { return (DWORD*)GetBits(); }
    void White(int width) { PatBlt(GetDC(), 0, 0, width, BLEND_BAND_ROWS, WHITENESS); }
};

// DIB pixels are 0x00RRGGBB; the blend works on 0x00BBGGRR.
inline DWORD Swap(DWORD v)
{
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

} // namespace

// Blends picture and background through the mask in strips of BLEND_BAND_ROWS rows, so memory
// depends on the width and not on the height of the destination. For each strip it stretches mask
// and picture into their bands, lets fillBackground supply the background, mixes the pixels into
// the result band and copies that to dc. TRUE is also returned after a cancel, with the lower
// strips left undrawn.
BOOL CTemplateObj::BlendBands(CDC* dc, const RECT& d, const RECT& source, const BITMAPINFO* picture,
                              const void* pictureBits, const BITMAPINFO* mask, const void* maskBits,
                              BOOL stretchRows, const std::function<void(HDC, int, int)>& fillBackground,
                              BOOL progress)
{
    int width = d.right - d.left, height = d.bottom - d.top;
    if (width <= 0 || height <= 0 || !dc || !picture || !pictureBits || !mask || !maskBits)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, COLORONCOLOR);
    Band maskBand(hdc, width), pictureBand(hdc, width), backBand(hdc, width), resultBand(hdc, width);
    if (!maskBand.IsOk() || !pictureBand.IsOk() || !backBand.IsOk() || !resultBand.IsOk())
        return FALSE;
    const DWORD *maskPixels = maskBand.Bits(), *picturePixels = pictureBand.Bits(), *backPixels = backBand.Bits();
    DWORD* resultPixels = resultBand.Bits();
    RECT wholeMask = {0, 0, mask->bmiHeader.biWidth, std::abs(mask->bmiHeader.biHeight)};
    CPrintProgressDlg* dlg = NULL;
    if (progress && GetPageWnd())
        dlg = GetPageWnd()->GetProgressDlg();
    // Rounded up, so a last, partly filled band is included; rows holds how much of it counts.
    int bands = (height + BLEND_BAND_ROWS - 1) / BLEND_BAND_ROWS;
    for (int i = 0; i < bands; ++i) {
        int top = BLEND_BAND_ROWS * i;
        int rows = std::min(BLEND_BAND_ROWS, height - top);
        // The bands are reused, so they are cleared each time; otherwise the previous strip would
        // show through wherever nothing is drawn. White also is the background when fillBackground
        // draws none, and a white mask keeps the background.
        maskBand.White(width);
        pictureBand.White(width);
        backBand.White(width);
        if (stretchRows) {
            StretchIntoBand(this, maskBand.GetDC(), width, height, top, wholeMask, mask, maskBits);
            StretchIntoBand(this, pictureBand.GetDC(), width, height, top, source, picture, pictureBits);
        } else {
            int ySrcMask = 0, ySrcPicture = std::abs(picture->bmiHeader.biHeight) - source.bottom;
            // Mask and picture are stretched in one call over the full destination, shifted up by
            // top, so that the band catches just its own part.
            StretchDIBits(maskBand.GetDC(), 0, -top, width, height, 0, ySrcMask, wholeMask.right, wholeMask.bottom,
                          maskBits, mask, DIB_RGB_COLORS, SRCCOPY);
            StretchDIBits(pictureBand.GetDC(), 0, -top, width, height, source.left, ySrcPicture,
                          source.right - source.left, source.bottom - source.top, pictureBits, picture,
                          DIB_RGB_COLORS, SRCCOPY);
        }
        fillBackground(backBand.GetDC(), i, width);
        // GDI may still hold drawing calls in its batch; they must be finished before the pixels
        // are read directly from memory.
        GdiFlush();
        // Only the band's rows inside the destination are blended and copied:
        // nothing below the destination is painted over.
        for (int j = 0; j < rows; ++j) {
            // The band's bits are stored bottom row first, so screen row j is found at
            // BLEND_BAND_ROWS - 1 - j.
            size_t at = (size_t)(BLEND_BAND_ROWS - 1 - j) * width;
            for (int x = 0; x < width; ++x, ++at)
                resultPixels[at] =
                    Swap(BlendPixel(Swap(maskPixels[at]), Swap(backPixels[at]), Swap(picturePixels[at])));
        }
        BitBlt(hdc, d.left, d.top + top, width, rows, resultBand.GetDC(), 0, 0, SRCCOPY);
        if (dlg) {
            dlg->SetSubProgress(i * 100 / bands);
            // Cancelling takes effect between bands; the band just copied stays on the page.
            if (dlg->IsCancelled())
                break;
        }
    }
    return TRUE;
}

// The background is a DIB whose whole area is stretched over the whole destination, one band at a
// time. Without a background the bands stay white.
BOOL CTemplateObj::BlendMasked(CDC* dc, const RECT& d, const RECT& source, const BITMAPINFO* picture,
                               const void* pictureBits, const BITMAPINFO* mask, const void* maskBits,
                               const BITMAPINFO* background, const void* backgroundBits, BOOL progress)
{
    int height = d.bottom - d.top;
    auto fill = [&](HDC band, int i, int width) {
        if (!background || !backgroundBits)
            return;
        RECT whole = {0, 0, background->bmiHeader.biWidth, std::abs(background->bmiHeader.biHeight)};
        StretchIntoBand(this, band, width, height, BLEND_BAND_ROWS * i, whole, background, backgroundBits);
    };
    return BlendBands(dc, d, source, picture, pictureBits, mask, maskBits, TRUE, fill, progress);
}

// Here the background is a bitmap already at the destination's size: its top left pixel belongs to
// the top left of d, and it is copied unscaled. It must not be selected into another device
// context meanwhile.
BOOL CTemplateObj::BlendMaskedOverBitmap(CDC* dc, const RECT& d, const RECT& source, const BITMAPINFO* picture,
                                         const void* pictureBits, const BITMAPINFO* mask, const void* maskBits,
                                         HBITMAP background, BOOL progress)
{
    auto fill = [&](HDC band, int i, int width) {
        if (!background)
            return;
        HDC from = CreateCompatibleDC(band);
        HGDIOBJ old = SelectObject(from, background);
        // Band i starts at row BLEND_BAND_ROWS * i of the bitmap, the same rows that BlendBands
        // takes from mask and picture.
        BitBlt(band, 0, 0, width, BLEND_BAND_ROWS, from, 0, BLEND_BAND_ROWS * i, SRCCOPY);
        SelectObject(from, old);
        DeleteDC(from);
    };
    return BlendBands(dc, d, source, picture, pictureBits, mask, maskBits, FALSE, fill, progress);
}

// ---- CFloatingObj ---------------------------------------------------------------

CFloatingObj::CFloatingObj() : m_nPage(0), m_rect(), m_bSelected(FALSE), m_nDragMode(0), m_ptDragOffset() {}

CFloatingObj::CFloatingObj(CTemplateObjMgr* owner)
    : CTemplateObj(owner), m_nPage(0), m_rect(), m_bSelected(FALSE), m_nDragMode(0), m_ptDragOffset()
{
}

BOOL CFloatingObj::IsSelected()
{
    return m_bSelected;
}

// Changes this object's state only; others that are selected remain so. It fails without a page
// window, and succeeds without repainting when the state is already as asked or the page is not on
// view.
BOOL CFloatingObj::Select(BOOL select)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    if (!wnd)
        return FALSE;
    if (!!select == !!m_bSelected)
        return TRUE;
    m_bSelected = (BYTE)!!select;
    RECT r;
    if (wnd->GetSafeHwnd() && GetDeviceRect(&r)) {
        RECT inner = r, outer = r;
        InflateRect(&inner, 1, 1);
        InflateRect(&outer, 3, 3);
        HRGN a = CreateRectRgnIndirect(&inner), b = CreateRectRgnIndirect(&outer);
        // The smaller rectangle lies inside the larger, so XOR leaves just the strip between them,
        // where the selection ring is drawn. UpdateWindow then repaints it at once.
        CombineRgn(b, b, a, RGN_XOR);
        ::InvalidateRgn(wnd->GetSafeHwnd(), b, TRUE);
        DeleteObject(a);
        DeleteObject(b);
        ::UpdateWindow(wnd->GetSafeHwnd());
    }
    return TRUE;
}

int CFloatingObj::GetPage()
{
    return m_nPage;
}

BOOL CFloatingObj::SetPage(int page)
{
    m_nPage = page;
    return TRUE;
}

RECT CFloatingObj::GetRect()
{
    return m_rect;
}

// Turns the page rectangle into window coordinates: scale, add the screen offset, then the origin
// of the object's page. It fails when that page is not visible, so callers must not use the
// rectangle then.
BOOL CFloatingObj::GetDeviceRect(RECT* rect)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    RECT pageRect;
    if (!rect || !wnd || !wnd->IsPageVisible(m_nPage) || !wnd->GetPageRect(m_nPage, &pageRect))
        return FALSE;
    POINT origin = wnd->GetPageOrigin(m_nPage);
    *rect = ScaleRect(m_rect, wnd->GetScreenScale(), wnd->GetScreenOffset());
    OffsetRect(rect, origin.x, origin.y);
    return TRUE;
}

// Stores the rectangle unchecked; neither the bounds of the page nor the window's modified state
// is looked after here.
BOOL CFloatingObj::SetRect(int left, int top, int right, int bottom)
{
    m_rect = RECT{left, top, right, bottom};
    return TRUE;
}

POINT CFloatingObj::GetTopLeft()
{
    return POINT{m_rect.left, m_rect.top};
}

BOOL CFloatingObj::MoveTo(int x, int y)
{
    OffsetRect(&m_rect, x - m_rect.left, y - m_rect.top);
    return TRUE;
}

BOOL CFloatingObj::GetPagePrintableRect(int page, RECT* rect)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    return wnd && wnd->GetPrintableRect(page, rect);
}

// Scale, offset and origin come from the caller, so this works without asking the page window; the
// right and bottom edges do not count as part of the object.
BOOL CFloatingObj::PointOnObject(int x, int y, POINT origin, double scale, POINT offset, int page)
{
    if (page != m_nPage)
        return FALSE;
    RECT r = ScaleRect(m_rect, scale, offset);
    OffsetRect(&r, origin.x, origin.y);
    POINT pt = {x, y};
    return PtInRect(&r, pt);
}

// Puts the object's top left corner at a window point, possibly on another page. The move is made
// first and tested afterwards, and is undone when the object would not lie wholly in the printable
// area.
BOOL CFloatingObj::MoveToWindowPoint(int x, int y)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    if (!wnd)
        return FALSE;
    POINT origin = {};
    int page = wnd->HitTestPage(x, y, &origin);
    double s = wnd->GetScreenScale();
    if (page < 0 || s <= 0)
        return FALSE;
    int oldPage = m_nPage;
    RECT oldRect = m_rect;
    POINT offset = wnd->GetScreenOffset();
    // Reverses GetDeviceRect: with x 150, origin 20, offset 10 and scale 0.5 the page position is
    // (150 - 30) / 0.5 = 240. The scale was checked above, so the division is valid.
    int left = (int)((x - origin.x - offset.x) / s), top = (int)((y - origin.y - offset.y) / s);
    if (left != m_rect.left || top != m_rect.top)
        MoveTo(left, top);
    if (page != m_nPage)
        SetPage(page);
    RECT device, printable;
    if (GetDeviceRect(&device) && GetPagePrintableRect(page, &printable) && Contains(printable, device)) {
        // A drop where the object already lies changes nothing.
        if (page != oldPage || !EqualRect(&oldRect, &m_rect))
            wnd->SetModified(TRUE);
        return TRUE;
    }
    // Page and rectangle go back together, since either alone would leave the object at a place it
    // never had.
    m_nPage = oldPage;
    m_rect = oldRect;
    return FALSE;
}

// Takes a window rectangle for the object on its current page and returns TRUE only if the stored
// rectangle changed. It does not test the printable area; IsInsidePage and PullInsidePage serve
// for that.
BOOL CFloatingObj::SetDeviceRect(int l, int t, int r, int b)
{
    CTmplPrintPageWnd* wnd = GetPageWnd();
    double s = wnd ? wnd->GetScreenScale() : 0;
    if (!wnd || s == 0)
        return FALSE;
    // The window rectangle the object already has: page units that are
    // whole need not come back as the same units, so it is compared here.
    RECT current, asked = {l, t, r, b};
    // Rounding makes the way back inexact: at scale 0.3 a left edge of 5 shows at pixel 1, and 1 /
    // 0.3 gives 3. Without this test an object that was not moved would drift.
    if (GetDeviceRect(&current) && EqualRect(&current, &asked))
        return FALSE;
    POINT origin = wnd->GetPageOrigin(m_nPage);
    POINT offset = wnd->GetScreenOffset();
    RECT n;
    n.left = (int)((l - origin.x - offset.x) / s);
    n.top = (int)((t - origin.y - offset.y) / s);
    n.right = n.left + (int)((r - l) / s);
    n.bottom = n.top + (int)((b - t) / s);
    // A size that rounds to nothing is refused, as one pixel does at scale 2, because a side of 0
    // could not be resized in proportion again.
    if (n.right == n.left || n.bottom == n.top || EqualRect(&n, &m_rect))
        return FALSE;
    m_rect = n;
    wnd->SetModified(TRUE);
    return TRUE;
}

// An object whose page is not on view has no window rectangle and counts as not hit.
int CFloatingObj::HitTest(int x, int y)
{
    RECT r;
    return GetDeviceRect(&r) ? TmplHitTest(r, x, y) : HIT_OUTSIDE;
}

void CFloatingObj::SetDragMode(int mode)
{
    m_nDragMode = mode;
}

int CFloatingObj::GetDragMode()
{
    return m_nDragMode;
}

void CFloatingObj::SetDragOffset(int x, int y)
{
    m_ptDragOffset = POINT{x, y};
}

POINT CFloatingObj::GetDragOffset()
{
    return m_ptDragOffset;
}

HCURSOR CFloatingObj::GetHitCursor(int hit)
{
    // The hit code is the index, so the order must follow the codes: outside, body, then the
    // handles row by row from top left to bottom right. Opposite handles share a cursor.
    static const LPCSTR cursors[] = {IDC_NO, IDC_SIZEALL, IDC_SIZENWSE, IDC_SIZENS, IDC_SIZENESW,
                                     IDC_SIZEWE, IDC_SIZEWE, IDC_SIZENESW, IDC_SIZENS, IDC_SIZENWSE};
    if (hit < 0 || hit > HIT_BOTTOMRIGHT)
        hit = HIT_OUTSIDE;
    // These are shared system cursors, which the caller must not destroy.
    return LoadCursorA(NULL, cursors[hit]);
}

BOOL CFloatingObj::IsInsidePage(const RECT& rect)
{
    RECT printable;
    return GetPagePrintableRect(m_nPage, &printable) && Contains(printable, rect);
}

// Corrects only the rectangle passed in; the object changes when the caller hands the result on,
// for example to SetDeviceRect. FALSE means either that it already fitted or that the page gave no
// printable area.
BOOL CFloatingObj::PullInsidePage(RECT* rect)
{
    RECT printable;
    if (!rect || !GetPagePrintableRect(m_nPage, &printable))
        return FALSE;
    return TmplPullInside(rect, printable);
}
