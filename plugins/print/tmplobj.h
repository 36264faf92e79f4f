// The objects that compose a page of the template modes (calendar,
// postcard, album, wallpaper): every kind derives from CTemplateObj; the
// two kinds the user places, moves and resizes (stamps and texts) derive
// from CFloatingObj.
//
// Geometry is kept in page units (the template page, Width x Height). A
// device (screen or printer) maps them with a scale (device pixels per page
// unit) and an offset (device pixels): p is drawn at trunc(scale * p) +
// offset; on screen the origin of the page's slot in the window is added.
// Colours given as DWORDs are packed 0x00BBGGRR.
#ifndef HARDCOPY_TMPLOBJ_H
#define HARDCOPY_TMPLOBJ_H

#include <classlib/object.h>
#include <classlib/gdi.h>
#include <tmplfile.h>
#include <functional>

class CTemplateObjMgr;
class CTmplPrintPageWnd;
struct PRINTERCAPS;

// Height of one band of the masked blending, in rows.
const int BLEND_BAND_ROWS = 64;
// The handle ring of a floating object: 10 pixels outside, 5 inside.
const int HANDLE_OUTSIDE = 10;
const int HANDLE_INSIDE = 5;
// The smallest side a resize by mouse leaves, in window pixels.
const int RESIZE_MIN_SIDE = 20;

enum {
    HIT_OUTSIDE = 0, HIT_BODY = 1, HIT_TOPLEFT = 2, HIT_TOP = 3, HIT_TOPRIGHT = 4, HIT_LEFT = 5, HIT_RIGHT = 6,
    HIT_BOTTOMLEFT = 7, HIT_BOTTOM = 8, HIT_BOTTOMRIGHT = 9
};

// ---- Geometry and pixels (pure) ------------------------------------------------

// One pixel of a masked picture: black in the mask shows the picture,
// white the background, each channel by its own mask channel:
// (255 - m) * p / 255 + m * b / 255, truncated.
DWORD TmplBlendPixel(DWORD mask, DWORD background, DWORD picture);
// Left and top scaled and truncated, width and height scaled on their own,
// then moved by the offset.
RECT TmplScaleRect(const RECT& rect, double scale, POINT offset);
// The hit code of a point against an object's window rectangle.
int TmplHitTest(const RECT& rect, int x, int y);
// Moves the rectangle inside the area (one pixel in from an edge it
// crossed); FALSE when it already lies inside.
BOOL TmplPullInside(RECT* rect, const RECT& area);
// The rectangle a resize by handle `mode` (2-9) gives for the mouse at
// (x, y): the aspect ratio kept, the opposite corner or edge fixed, the
// side that follows the mouse at least RESIZE_MIN_SIDE. FALSE for another
// mode or an empty rectangle.
BOOL TmplResizeRect(int mode, const RECT& rect, int x, int y, RECT* result);
// The template page of pw x ph units mapped into the target: fitted
// (smaller factor, centred) or, with `fill`, covering it (larger factor,
// the centre part of the page with the target's aspect showing). FALSE for
// an empty page or target.
BOOL TmplPageTransform(const RECT& target, int pw, int ph, BOOL fill, double* scale, POINT* offset);

// The dark pixels of a mask (less than half bright) spread over the
// destination in device units, as a region; an empty region when none.
HRGN TmplMaskRegion(HBITMAP mask, const RECT& destination);
// A whole bitmap stretched onto the rectangle with the raster operation.
void TmplStretchBitmap(HDC dc, const RECT& destination, HBITMAP bitmap, int width, int height, DWORD rop);
// The picture drawn over the rectangle where the mask is black (the
// picture is black where the page shows through): ANDed mask and ORed
// picture on screen; on a printer, whose driver may copy instead of
// combining, the picture is copied through the mask's region. Without a
// mask the picture is copied.
void TmplDrawMasked(HDC dc, const RECT& destination, HBITMAP picture, int width, int height, HBITMAP mask,
                    int maskWidth, int maskHeight);
// Whether the context draws on a printer.
BOOL TmplIsPrinter(HDC dc);

// ---- Objects -------------------------------------------------------------------

class CTemplateObj : public CObject {
    DECLARE_DYNCREATE(CTemplateObj)
public:
    CTemplateObj();
    explicit CTemplateObj(CTemplateObjMgr* owner);

    virtual BOOL DrawCalendar(CDC* dc, double scale, int offsetX, int offsetY, int page, BOOL printing);
    virtual BOOL Select(BOOL select);
    virtual BOOL IsSelected();
    virtual BOOL IsFromTemplate();
    virtual TEMPLATE_INFO* GetTemplateInfo();
    virtual CTmplPrintPageWnd* GetPageWnd();
    virtual const PRINTERCAPS* GetPrinterCaps();
    virtual CTemplateObjMgr* GetManager();
    // The picture's crop `source` spread over `destination`, shaped by the
    // mask (spread over the whole destination) over the background (white
    // without one), drawn in bands of 64 rows. With `progress` the page
    // window's progress advances per band and a cancelled job stops it.
    virtual BOOL BlendMaskedOverBitmap(CDC* dc, const RECT& destination, const RECT& source,
                                       const BITMAPINFO* picture, const void* pictureBits, const BITMAPINFO* mask,
                                       const void* maskBits, HBITMAP background, BOOL progress);
    virtual BOOL BlendMasked(CDC* dc, const RECT& destination, const RECT& source, const BITMAPINFO* picture,
                             const void* pictureBits, const BITMAPINFO* mask, const void* maskBits,
                             const BITMAPINFO* background, const void* backgroundBits, BOOL progress);
    virtual int StretchRows(HDC dc, int xDest, int yDest, int wDest, int hDest, int xSrc, int ySrc, int wSrc,
                            int hSrc, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
    virtual DWORD BlendPixel(DWORD mask, DWORD background, DWORD picture);
    virtual RECT ScaleRect(const RECT& rect, double scale, POINT offset);
    virtual BOOL DrawSelectionFrame(CDC* dc, int left, int top, int right, int bottom, BOOL selected);

    void SetOwner(CTemplateObjMgr* owner) { m_pOwner = (CObject*)owner; }
    void SetFromTemplate(BOOL fromTemplate) { m_bFromTemplate = (BYTE)fromTemplate; }

protected:
    CObject* m_pOwner;
    BYTE m_bFromTemplate;

private:
    // The band loop of both blends; `fillBackground` paints the background
    // band of band i.
    BOOL BlendBands(CDC* dc, const RECT& destination, const RECT& source, const BITMAPINFO* picture,
                    const void* pictureBits, const BITMAPINFO* mask, const void* maskBits, BOOL stretchRows,
                    const std::function<void(HDC band, int i, int width)>& fillBackground, BOOL progress);
};

class CFloatingObj : public CTemplateObj {
    DECLARE_DYNCREATE(CFloatingObj)
public:
    CFloatingObj();
    explicit CFloatingObj(CTemplateObjMgr* owner);

    BOOL Select(BOOL select) override;
    BOOL IsSelected() override;
    virtual int GetPage();
    virtual BOOL SetPage(int page);
    virtual RECT GetRect();
    virtual BOOL GetDeviceRect(RECT* rect);
    virtual BOOL SetRect(int left, int top, int right, int bottom);
    virtual POINT GetTopLeft();
    virtual BOOL MoveTo(int x, int y);
    virtual BOOL MoveToWindowPoint(int x, int y);
    virtual BOOL SetDeviceRect(int left, int top, int right, int bottom);
    virtual int HitTest(int x, int y);
    virtual void SetDragMode(int mode);
    virtual int GetDragMode();
    virtual void SetDragOffset(int x, int y);
    virtual POINT GetDragOffset();
    virtual HCURSOR GetHitCursor(int hit);
    virtual BOOL IsInsidePage(const RECT& rect);
    virtual BOOL PullInsidePage(RECT* rect);

protected:
    int m_nPage;
    RECT m_rect;
    BYTE m_bSelected;
    int m_nDragMode;
    POINT m_ptDragOffset;
    // The printable area of the object's page in the window; FALSE when the
    // page is not shown.
    BOOL GetPagePrintableRect(int page, RECT* rect);
    // The point lies inside the object's rectangle on its own page (the
    // handle ring outside it does not count).
    BOOL PointOnObject(int x, int y, POINT origin, double scale, POINT offset, int page);
};

#endif
