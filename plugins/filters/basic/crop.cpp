// Crop: a rectangle of the picture, drawn and edited as a frame on the
// editor's view ("Select Area") or typed as a width and height ("Size").
//
// Three coordinate spaces: picture pixels (the crop rectangle), zoomed
// (picture pixels times the view's zoom: the crop frame and the frame being
// dragged) and view client pixels (where the view draws them).
#include "basic.h"
#include <dibroutines.h>
#include <kemgloss.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>

namespace {

// GetFilterInfo fills the host's description from this record, and QueryPane takes its nName for
// the pane's buttons, so both draw on one source.
const FltIdentity kCrop = {18, PLGFLT_KIND_CROP, 32, 20127,
                           PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_VIEWOVERLAY |
                               PLGFLT_FLAG_WANTMOUSE | PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTMODE |
                               PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTREGION};

const UINT IDC_CROP_WIDTH = 1005, IDC_CROP_HEIGHT = 1006, IDC_CROP_KEEPAREA = 1015, IDC_CROP_KEEPSIZE = 1016, IDC_CROP_AREA = 1010,
           IDC_CROP_SIZE = 1011;

CString Text(UINT id)
{
    CString s;
    KemGetString(id, s);
    return s;
}

// Text that does not start with a number, an empty edit included, gives 0 because atol does.
// Callers bring the result into range themselves.
LONG EditValue(CWnd& w)
{
    CString s;
    w.GetWindowText(s);
    return atol(s);
}

// The tolerance is exclusive: a distance of 9 counts as near, 10 does not. HitTest works in zoomed
// pixels, so the reach of a handle is the same on screen at every zoom.
bool Near(LONG a, LONG b)
{
    return labs(a - b) < 10;
}

}  // namespace

// m_nDrag tells the mouse methods and the paint hook what is going on: 0 nothing, 1 a new frame
// being drawn, 2 the frame being moved, 3 a handle being pulled. m_bControls stays FALSE until
// OnCreate has built the controls, and methods that touch them test it first.
CIFPCrop::CIFPCrop(HINSTANCE hResource)
    : CIFPViewPane(hResource), m_ptStart(-1, -1), m_nHit(-1), m_rcCrop(0, 0, 0, 0), m_rcFrame(0, 0, 0, 0),
      m_rcWork(0, 0, 0, 0), m_rcOutline(0, 0, 0, 0), m_fZoom(1.0f), m_frameRecord(), m_bToolActive(FALSE),
      m_bAreaMode(TRUE), m_fAspect(1.0f), m_bWidthFocus(FALSE), m_bHeightFocus(FALSE), m_hCapture(nullptr),
      m_bGuard(FALSE), m_bKeepArea(TRUE), m_bKeepSize(TRUE), m_nDrag(0), m_bControls(FALSE)
{
}

CIFPCrop::~CIFPCrop()
{
    // The window has to go here, while virtual calls still resolve to this class; once the base
    // destructor runs, overrides such as WindowProc are no longer reached.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_hCapture)
        DeleteObject(m_hCapture);
}

BOOL CIFPCrop::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kCrop, m_hResource);
}

BOOL CIFPCrop::QueryPane(_tagFltPaneWndInfo* info)
{
    if (!CIFPViewPane::QueryPane(info))
        return FALSE;
    FillPaneButtons(info, m_hResource, kCrop.nName);
    // The hook is a static function, so the pane travels along as the value and EditViewPaintHook
    // casts it back. The pointer must stay valid for as long as the view may call the hook.
    info->pfnPaintHook = EditViewPaintHook;
    info->lPaintHookValue = (LONG_PTR)this;
    return TRUE;
}

// Only the sizes are compared, not the position. A missing rectangle or capture counts as
// unchanged, in line with ApplyFilter, which reports an empty rectangle as no change.
BOOL CIFPCrop::IsParamChanged()
{
    BITMAP bm;
    if (m_rcCrop.IsRectEmpty() || !m_hCapture || !GetObject(m_hCapture, sizeof bm, &bm))
        return FALSE;
    return m_rcCrop.Width() != bm.bmWidth || m_rcCrop.Height() != bm.bmHeight;
}

// Sets the crop rectangle and derives the zoomed frame from it, so the two agree. The mouse takes
// the opposite way: OnViewLButtonUp sets the frame and derives the crop rectangle.
void CIFPCrop::SetCropRect(const RECT& rc)
{
    m_rcCrop = rc;
    m_rcFrame = ActualToView(m_rcCrop);
}

// Returns a new bitmap holding the cropped part and leaves hImage as it is. A null result comes
// with FLT_E_NOCHANGE when there is nothing to cut, that is, for an empty rectangle or one that
// covers the whole picture.
HBITMAP CIFPCrop::ApplyFilter(HBITMAP hImage, void*, PLGPROGRESSPROC, LONG_PTR)
{
    if (m_rcCrop.IsRectEmpty()) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    // Never read outside the picture, whatever the rectangle holds.
    CRect rc;
    if (!rc.IntersectRect(&m_rcCrop, CRect(0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (rc.Width() == ds.dsBm.bmWidth && rc.Height() == ds.dsBm.bmHeight) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    DIBSECTION od;
    HBITMAP out = FltCreatePictureLike(hImage, rc.Width(), rc.Height(), &od);
    if (!out)
        return nullptr;
    const int bpp = ds.dsBm.bmBitsPixel / 8, h = ds.dsBm.bmHeight;
    const LONG srow = DibRowBytes(ds.dsBm), drow = DibRowBytes(od.dsBm);
    for (int y = 0; y < rc.Height(); ++y) {
        // Rows from the bottom: picture row rc.top + y.
        const BYTE* s = (const BYTE*)ds.dsBm.bmBits + (size_t)(h - 1 - (rc.top + y)) * srow + (size_t)rc.left * bpp;
        BYTE* d = (BYTE*)od.dsBm.bmBits + (size_t)(rc.Height() - 1 - y) * drow;
        memcpy(d, s, (size_t)rc.Width() * bpp);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Coordinates

CRect CIFPCrop::ActualToView(const RECT& rc) const
{
    return CRect((int)(rc.left * m_fZoom), (int)(rc.top * m_fZoom), (int)(rc.right * m_fZoom),
                 (int)(rc.bottom * m_fZoom));
}

CRect CIFPCrop::ViewToActual(const RECT& rc) const
{
    if (m_fZoom <= 0)
        return CRect(0, 0, 0, 0);
    return CRect((int)(rc.left / m_fZoom), (int)(rc.top / m_fZoom), (int)(rc.right / m_fZoom),
                 (int)(rc.bottom / m_fZoom));
}

// Shifts a zoomed point so that the top left of the visible part lands on the top left of the
// display frame. At zoom 2, with the visible part starting at 50 and the display frame at 10,
// zoomed x = 100 gets the offset 10 - 100 and is drawn at 10.
CPoint CIFPCrop::ViewToDraw(CPoint pt) const
{
    return CPoint(pt.x + (int)(DisplayFrame().left - VisiblePart().left * m_fZoom),
                  pt.y + (int)(DisplayFrame().top - VisiblePart().top * m_fZoom));
}

CRect CIFPCrop::ViewToDraw(const RECT& rc) const
{
    CPoint a = ViewToDraw(CPoint(rc.left, rc.top)), b = ViewToDraw(CPoint(rc.right, rc.bottom));
    return CRect(a, b);
}

// Subtracts exactly the offset that ViewToDraw adds, with the same truncation, so a point sent
// there and back returns unchanged. Change the two together.
CPoint CIFPCrop::DrawToView(CPoint pt) const
{
    return CPoint(pt.x - (int)(DisplayFrame().left - VisiblePart().left * m_fZoom),
                  pt.y - (int)(DisplayFrame().top - VisiblePart().top * m_fZoom));
}

// Takes a zoomed point. 1 is the inside, -2 a miss. Edges are 10 left, 11 right, 12 top and 15
// bottom; corners are 13 top left, 14 top right, 16 bottom left and 17 bottom right.
// OnViewMouseMoveForDragHandle and the cursor choice rely on these numbers.
int CIFPCrop::HitTest(CPoint pt) const
{
    const CRect& f = m_rcFrame;
    if (f.IsRectEmpty())
        return -2;
    // The inside is tested first and wins over the handles. For a frame from (100,100) to
    // (300,200), the point (105,105) moves the frame, while (95,95) takes the top left corner.
    if (f.PtInRect(pt))
        return 1;
    const LONG cx = (f.left + f.right) / 2, cy = (f.top + f.bottom) / 2;
    if (Near(pt.x, f.left)) {
        if (Near(pt.y, f.top))
            return 13;
        if (Near(pt.y, f.bottom))
            return 16;
        if (Near(pt.y, cy))
            return 10;
    }
    if (Near(pt.x, f.right)) {
        if (Near(pt.y, f.top))
            return 14;
        if (Near(pt.y, f.bottom))
            return 17;
        if (Near(pt.y, cy))
            return 11;
    }
    if (Near(pt.x, cx)) {
        if (Near(pt.y, f.top))
            return 12;
        if (Near(pt.y, f.bottom))
            return 15;
    }
    return -2;
}

void CIFPCrop::SelectMouseCursorOnView(int hit)
{
    LPCSTR cursor = IDC_ARROW;
    switch (hit) {
    case 1:
        cursor = IDC_SIZEALL;
        break;
    case 13:
    case 17:
        cursor = IDC_SIZENWSE;
        break;
    case 14:
    case 16:
        cursor = IDC_SIZENESW;
        break;
    case 10:
    case 11:
        cursor = IDC_SIZEWE;
        break;
    case 12:
    case 15:
        cursor = IDC_SIZENS;
        break;
    }
    // In "Size" mode only moving is possible: handles keep the view's cursor.
    if (!m_bAreaMode && hit >= 10)
        return;
    SetCursor(LoadCursor(nullptr, cursor));
}

// UpdateWindow paints at once rather than when the queue is idle, so the frame keeps up with the
// mouse during a drag.
void CIFPCrop::RepaintView(bool erase)
{
    CWnd* view = m_info.pViewWnd;
    if (view && view->GetSafeHwnd()) {
        view->InvalidateRect(nullptr, erase);
        view->UpdateWindow();
    }
}

void CIFPCrop::RepaintThumb()
{
    if (GetSafeHwnd()) {
        CRect r = m_rcArea;
        r.InflateRect(3, 3);
        InvalidateRect(&r, FALSE);
        if (m_bControls) {
            // The cross between the edits and the bracket under them come
            // and go with the crop rectangle.
            CRect he;
            m_height.GetWindowRect(&he);
            ScreenToClient(&he);
            CRect marks(m_rcContent.left, he.top, m_rcContent.right, he.top + 27);
            InvalidateRect(&marks, TRUE);
        }
        UpdateWindow();
    }
}

void CIFPCrop::ShowSize(LONG w, LONG h)
{
    if (!m_bControls)
        return;
    // Setting the text of an edit sends EN_CHANGE, which would reach OnChangeNewSize as if the
    // user had typed. The earlier guard value is put back instead of FALSE, so a caller that
    // already holds the guard keeps it.
    BOOL guard = m_bGuard;
    m_bGuard = TRUE;
    char text[32];
    snprintf(text, sizeof text, "%ld", (long)w);
    m_width.SetWindowText(text);
    snprintf(text, sizeof text, "%ld", (long)h);
    m_height.SetWindowText(text);
    m_bGuard = guard;
}

// ---------------------------------------------------------------------------
// The picture

BOOL CIFPCrop::UpdateCaptureImage(const _tagFltImageInfo* info)
{
    HBITMAP copy = info && info->hImage ? DibDuplicate(info->hImage) : nullptr;
    if (!copy)
        return FALSE;
    if (info->hSelImage && info->hSelRgn) {
        // A floating selection is part of what is cut.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        CombineRgn(rgn, info->hSelRgn, nullptr, RGN_COPY);
        HBITMAP sel = DibDuplicate(info->hSelImage);
        if (sel) {
            CFloatPicture floating(sel, rgn);
            if (CDC* dc = DibOpenMemoryDC(copy)) {
                DrawFloatingPicture(dc, &floating, nullptr);
                DibCloseMemoryDC(dc);
            }
        } else {
            DeleteObject(rgn);
        }
    }
    if (m_hCapture)
        DeleteObject(m_hCapture);
    m_hCapture = copy;
    return TRUE;
}

// Sets the flag and the two radio buttons, nothing more. Fitting the frame to the new mode and
// repainting are left to the callers.
void CIFPCrop::SetMode(BOOL area)
{
    m_bAreaMode = area;
    if (m_bControls) {
        m_area.SetCheck(area ? 1 : 0);
        m_size.SetCheck(area ? 0 : 1);
    }
}

// Proposes a rectangle: the box of the selection if there is one, otherwise a centred one with the
// picture's ratio, an eighth in from the visible part's edges along the picture's longer side.
// Ends in "Select Area" mode.
void CIFPCrop::DefaultRectangle()
{
    BITMAP bm;
    if (!m_hCapture || !GetObject(m_hCapture, sizeof bm, &bm))
        return;
    CRect rc;
    RECT box;
    if (m_info.fltImage.hSelRgn && GetRgnBox(m_info.fltImage.hSelRgn, &box) != NULLREGION) {
        // A selection can have any shape, so the ratio is switched off; left on, the next
        // adjustment would pull the rectangle away from the selection's box.
        rc = box;
        m_bKeepArea = FALSE;
        if (m_bControls)
            m_keepArea.SetCheck(0);
    } else {
        CRect vis = VisiblePart();
        if (vis.IsRectEmpty())
            vis.SetRect(0, 0, bm.bmWidth, bm.bmHeight);
        const float r = m_fAspect;
        // The longer side of the picture sets the inset and the other side follows from the ratio.
        // For an 800 x 600 picture in full view, d = 100 gives x from 100 to 700, the height
        // becomes 600 / 1.333 = 450, and centring puts y from 75 to 525.
        if (bm.bmWidth > bm.bmHeight) {
            const int d = vis.Width() / 8;
            rc.SetRect(vis.left + d, vis.top + (int)(d / r), vis.right - d, vis.bottom - (int)(d / r));
            const int h = (int)(rc.Width() / r + 0.5);
            rc.top = vis.top + (vis.Height() - h) / 2;
            rc.bottom = rc.top + h;
        } else {
            const int d = vis.Height() / 8;
            rc.SetRect(vis.left + (int)(d * r), vis.top + d, vis.right - (int)(d * r), vis.bottom - d);
            const int w = (int)(rc.Height() * r + 0.5);
            rc.left = vis.left + (vis.Width() - w) / 2;
            rc.right = rc.left + w;
        }
    }
    SetCropRect(rc);
    ShowSize(rc.Width(), rc.Height());
    SetMode(TRUE);
    RepaintView();
    RepaintThumb();
}

// Called with a null lParam from OnViewChangeFrame as well, and then only the rectangle is looked
// after. With new image data the order matters: aspect, capture and edit ranges first, since the
// rectangle is judged against them.
LRESULT CIFPCrop::OnViewUpdate(WPARAM, LPARAM lParam)
{
    const _tagFltImageInfo* info = (const _tagFltImageInfo*)lParam;
    if (info) {
        BITMAP bm;
        // Must be read before m_info.fltImage is overwritten, as it is the only way to tell a
        // different picture from an update of the same one.
        HBITMAP before = m_info.fltImage.hImage;
        m_info.fltImage = *info;
        if (info->hImage && GetObject(info->hImage, sizeof bm, &bm) && bm.bmHeight)
            m_fAspect = (float)bm.bmWidth / (float)abs(bm.bmHeight);
        if (!UpdateCaptureImage(info)) {
            FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
            PostCancel();
            return 1;
        }
        if (m_bControls && GetObject(m_hCapture, sizeof bm, &bm)) {
            m_width.SetRange(1, bm.bmWidth);
            m_height.SetRange(1, bm.bmHeight);
        }
        // A different picture makes the old rectangle meaningless. It is only cleared here; the
        // default is placed by a later call that finds it empty, such as the next frame change,
        // which brings the new visible part.
        if (info->hImage != before) {
            m_rcCrop.SetRectEmpty();
            m_rcFrame.SetRectEmpty();
            return 0;
        }
    }
    // A rectangle that still fits the picture is kept, so scrolling or resizing the view does not
    // undo the user's choice. An empty one, or one that now reaches past the right or bottom edge,
    // is replaced by the default.
    BITMAP bm;
    if (!m_rcCrop.IsRectEmpty() && m_hCapture && GetObject(m_hCapture, sizeof bm, &bm) &&
        m_rcCrop.right <= bm.bmWidth && m_rcCrop.bottom <= bm.bmHeight) {
        RepaintThumb();
        return 0;
    }
    DefaultRectangle();
    return 0;
}

void CIFPCrop::OnViewChangeFrame(const RECT* rects)
{
    if (!rects)
        return;
    // The view hands two rectangles: the display frame and the visible part.
    m_frameRecord[0] = rects[0];
    m_frameRecord[1] = rects[1];
    // The records have to be stored first: DefaultRectangle may run inside this call and reads the
    // visible part.
    OnViewUpdate(0, 0);
}

void CIFPCrop::OnViewChangeZoom(float zoom)
{
    if (zoom > 0)
        m_fZoom = zoom;
    // Derived from the crop rectangle and not scaled from the old frame, so rounding does not
    // build up over repeated zoom changes.
    m_rcFrame = ActualToView(m_rcCrop);
}

// Mouse handling is on only for modes with one of these bits. Any other mode also ends a running
// drag without committing it: m_rcFrame keeps its value, because only a button release copies
// m_rcWork into it.
LRESULT CIFPCrop::OnViewChangeMode(int mode)
{
    if (mode & (0x01 | 0x10 | 0x20 | 0x40 | 0x80)) {
        m_bToolActive = TRUE;
        return mode | 0x1000000;
    }
    m_bToolActive = FALSE;
    m_nDrag = 0;
    return -1;
}

// ---------------------------------------------------------------------------
// Mouse on the view

void CIFPCrop::OnViewLButtonDown(UINT, CPoint pt)
{
    // The point arrives in picture pixels, as the multiplication by the zoom shows, while frame
    // and hit test are in zoomed pixels. The visible part is in picture pixels, so it is tested
    // against pt and not z.
    if (!m_bToolActive)
        return;
    CPoint z((int)(pt.x * m_fZoom), (int)(pt.y * m_fZoom));
    m_ptStart = z;
    m_nHit = HitTest(z);
    if (m_nHit == 1)
        m_nDrag = 2;
    else if (m_nHit >= 10 && m_nHit <= 17)
        m_nDrag = 3;
    else
        m_nDrag = CRect(VisiblePart()).PtInRect(pt) ? 1 : 0;
    SelectMouseCursorOnView(m_nHit);
    // "Size" mode fixes the dimensions, so drawing a new frame and pulling a handle are dropped
    // and only a move (2) survives.
    if (!m_bAreaMode && (m_nDrag == 1 || m_nDrag == 3))
        m_nDrag = 0;
    if (m_nDrag) {
        // The drag works on a copy. m_rcFrame keeps the state from the press until the release,
        // and a press and release without a move commits the same frame again.
        m_rcWork = m_rcFrame;
        m_rcOutline.SetRectEmpty();
        RepaintView(false);
    }
    RepaintThumb();
}

void CIFPCrop::OnViewMouseMove(UINT, CPoint pt)
{
    if (!m_bToolActive)
        return;
    // A new frame is confined to the visible part. The other two drags are limited to the whole
    // picture in their own methods, so they may go beyond what the view shows.
    if (m_nDrag == 1) {
        const RECT& v = VisiblePart();
        pt.x = std::max(v.left, std::min(pt.x, v.right));
        pt.y = std::max(v.top, std::min(pt.y, v.bottom));
    }
    CPoint z((int)(pt.x * m_fZoom), (int)(pt.y * m_fZoom));
    switch (m_nDrag) {
    case 1:
        OnViewMouseMoveForCreateFrame(z);
        break;
    case 2:
        OnViewMouseMoveForDragFrame(z);
        break;
    case 3:
        OnViewMouseMoveForDragHandle(z);
        break;
    default:
        SelectMouseCursorOnView(HitTest(z));
        return;
    }
    RepaintThumb();
}

// Commits the drag: m_rcWork becomes the frame, and the crop rectangle and the edits follow from
// it. An empty result, such as a new frame drawn with no height, is dropped and the earlier frame
// stays.
void CIFPCrop::OnViewLButtonUp(UINT, CPoint)
{
    if (m_nDrag) {
        m_rcWork.NormalizeRect();
        if (!m_rcWork.IsRectEmpty()) {
            m_rcFrame = m_rcWork;
            m_rcCrop = ViewToActual(m_rcFrame);
            ShowSize(m_rcCrop.Width(), m_rcCrop.Height());
        }
    }
    // Has to be reset before the repaint, since EditViewPaintHook draws the drag outline for as
    // long as m_nDrag is not 0.
    m_nDrag = 0;
    m_rcWork.SetRectEmpty();
    m_rcOutline.SetRectEmpty();
    RepaintView();
    RepaintThumb();
}

// Builds the rectangle from the press point to the pointer. With the ratio kept, the side that is
// too short grows away from the press point: at ratio 1.5, a pull of 300 x 100 becomes 300 x 200.
void CIFPCrop::OnViewMouseMoveForCreateFrame(CPoint pt)
{
    CRect w(m_ptStart, pt);
    w.NormalizeRect();
    if (m_bKeepArea && !w.IsRectEmpty() && m_fAspect > 0) {
        const CPoint a = DrawToView(CPoint(DisplayFrame().left, DisplayFrame().top));
        const CPoint b = DrawToView(CPoint(DisplayFrame().right, DisplayFrame().bottom));
        const CRect bounds(a, b);
        const bool right = pt.x >= m_ptStart.x, down = pt.y >= m_ptStart.y;
        const float r = m_fAspect;
        // Both helpers hold the side at the press point and move the other, stopping at the
        // bounds. They return true when the bounds cut the size short, and then the other side is
        // recomputed: with room for only 150 of the 200 rows above, the width drops to 225.
        auto setWidth = [&](int width) {
            if (right)
                w.right = std::min<LONG>(w.left + width, bounds.right);
            else
                w.left = std::max<LONG>(w.right - width, bounds.left);
            return w.Width() != width;
        };
        auto setHeight = [&](int height) {
            if (down)
                w.bottom = std::min<LONG>(w.top + height, bounds.bottom);
            else
                w.top = std::max<LONG>(w.bottom - height, bounds.top);
            return w.Height() != height;
        };
        if ((float)w.Width() / w.Height() < r) {
            if (setWidth((int)(w.Height() * r)))
                setHeight((int)(w.Width() / r));
        } else {
            if (setHeight((int)(w.Width() / r)))
                setWidth((int)(w.Height() * r));
        }
    }
    m_rcWork = w;
    AdjustCropFrame();
    RepaintView(false);
}

// Moves the frame by the step since the last mouse move, not since the press, which is why
// m_ptStart follows the pointer each time.
void CIFPCrop::OnViewMouseMoveForDragFrame(CPoint pt)
{
    BITMAP bm;
    if (!m_hCapture || !GetObject(m_hCapture, sizeof bm, &bm))
        return;
    const LONG W = (LONG)(bm.bmWidth * m_fZoom), H = (LONG)(bm.bmHeight * m_fZoom);
    LONG dx = pt.x - m_ptStart.x, dy = pt.y - m_ptStart.y;
    // The step is cut so that the frame stops at the picture's edge with its size intact. With the
    // left side at 10, a step of -30 becomes -10.
    dx = std::max(-m_rcWork.left, std::min(dx, W - m_rcWork.right));
    dy = std::max(-m_rcWork.top, std::min(dy, H - m_rcWork.bottom));
    m_rcWork.OffsetRect(dx, dy);
    m_ptStart = pt;
    RepaintView(false);
}

// Resizes m_rcWork by the handle in m_nHit. Without the ratio only the pulled sides move; with it,
// edges and corners have separate rules. Limits are the picture's zoomed size, not the visible
// part.
void CIFPCrop::OnViewMouseMoveForDragHandle(CPoint pt)
{
    BITMAP bm;
    if (!m_hCapture || !GetObject(m_hCapture, sizeof bm, &bm))
        return;
    const LONG W = (LONG)(bm.bmWidth * m_fZoom), H = (LONG)(bm.bmHeight * m_fZoom);
    auto clampX = [W](LONG x) { return std::max(0L, std::min(x, W)); };
    auto clampY = [H](LONG y) { return std::max(0L, std::min(y, H)); };
    CRect w = m_rcWork;
    const int hit = m_nHit;
    const bool left = hit == 10 || hit == 13 || hit == 16, right = hit == 11 || hit == 14 || hit == 17;
    const bool top = hit == 12 || hit == 13 || hit == 14, bottom = hit == 15 || hit == 16 || hit == 17;
    const float r = m_fAspect;
    if (!m_bKeepArea || r <= 0) {
        if (left)
            w.left = clampX(pt.x);
        if (right)
            w.right = clampX(pt.x);
        if (top)
            w.top = clampY(pt.y);
        if (bottom)
            w.bottom = clampY(pt.y);
    } else if ((hit >= 10 && hit <= 12) || hit == 15) {
        // An edge: the other dimension follows the ratio, centred on the
        // frame's centre as it was when the drag began.
        const bool horizontal = hit == 10 || hit == 11;
        // Taken from m_rcFrame, which does not change during the drag, so the centre cannot creep
        // through repeated rounding as it would if read from m_rcWork.
        const LONG cx = (m_rcFrame.left + m_rcFrame.right) / 2, cy = (m_rcFrame.top + m_rcFrame.bottom) / 2;
        if (horizontal) {
            if (left)
                w.left = clampX(pt.x);
            else
                w.right = clampX(pt.x);
            // At ratio 1.5, a width pulled to 300 asks for a height of 200. If the picture is only
            // 180 high, the height stays at 180 and the width goes back to 270, with the edge
            // opposite the handle staying put.
            LONG h = (LONG)(labs(w.Width()) / r + 0.5);
            if (h > H) {
                h = H;
                LONG nw = (LONG)(h * r + 0.5);
                if (left)
                    w.left = w.right - nw;
                else
                    w.right = w.left + nw;
            }
            w.top = cy - h / 2;
            w.bottom = w.top + h;
            // The height already fits the picture, so a frame that sticks out after centring only
            // needs shifting, not shrinking.
            if (w.top < 0)
                w.OffsetRect(0, -w.top);
            if (w.bottom > H)
                w.OffsetRect(0, H - w.bottom);
        } else {
            if (top)
                w.top = clampY(pt.y);
            else
                w.bottom = clampY(pt.y);
            LONG nw = (LONG)(labs(w.Height()) * r + 0.5);
            if (nw > W) {
                nw = W;
                LONG h = (LONG)(nw / r + 0.5);
                if (top)
                    w.top = w.bottom - h;
                else
                    w.bottom = w.top + h;
            }
            w.left = cx - nw / 2;
            w.right = w.left + nw;
            if (w.left < 0)
                w.OffsetRect(-w.left, 0);
            if (w.right > W)
                w.OffsetRect(W - w.right, 0);
        }
    } else {
        // A corner: the opposite corner stays; the longer pull decides.
        const CPoint fixed(left ? m_rcFrame.right : m_rcFrame.left, top ? m_rcFrame.bottom : m_rcFrame.top);
        double dx = pt.x - fixed.x, dy = pt.y - fixed.y;
        // The signs are kept apart so that the recomputed side points the way the pointer went;
        // the frame can then flip over to the other side of the fixed corner.
        const double sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        // At ratio 1.5, a pull of 300 x 100 is wider than the ratio, so dy becomes 200; a pull of
        // 100 x 100 is narrower, so dx becomes 150. Testing dy == 0 first keeps the division from
        // failing.
        if (dy == 0 || fabs(dx / dy) > r)
            dy = sy * fabs(dx) / r;
        else
            dx = sx * fabs(dy) * r;
        LONG x = fixed.x + (LONG)dx, y = fixed.y + (LONG)dy;
        // Each limit shortens the other side too, so the ratio holds. Limiting y second does not
        // push x out again, because it only draws x closer to the fixed corner.
        if (x < 0 || x > W) {
            x = clampX(x);
            y = fixed.y + (LONG)(sy * labs(x - fixed.x) / r);
        }
        if (y < 0 || y > H) {
            y = clampY(y);
            x = fixed.x + (LONG)(sx * labs(y - fixed.y) * r);
        }
        w.SetRect(fixed.x, fixed.y, x, y);
    }
    // The corner case hands over its points in drag order, so left may be greater than right until
    // this call.
    w.NormalizeRect();
    m_rcWork = w;
    RepaintView(false);
}

// Brings a newly drawn m_rcWork inside the display frame. The work is done in client pixels, where
// that frame is given, and converted back at the end.
void CIFPCrop::AdjustCropFrame()
{
    const CRect disp = DisplayFrame();
    if (disp.IsRectEmpty())
        return;
    CRect v = ViewToDraw(m_rcWork);
    if (!m_bKeepArea) {
        v.IntersectRect(&v, &disp);
    } else if (v.Width() > disp.Width() || v.Height() > disp.Height()) {
        // With the ratio kept, cutting would distort the frame, so it is scaled down about its
        // centre. At ratio 1.5, 600 x 400 in a display frame of 400 x 300 becomes 400 x 266.
        const float r = m_fAspect;
        LONG w = v.Width(), h = v.Height();
        if (w > disp.Width()) {
            w = disp.Width();
            h = (LONG)(w / r);
        }
        if (h > disp.Height()) {
            h = disp.Height();
            w = (LONG)(h * r);
        }
        const CPoint c = v.CenterPoint();
        v.SetRect(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h);
    }
    if (v.left < disp.left)
        v.OffsetRect(disp.left - v.left, 0);
    if (v.right > disp.right)
        v.OffsetRect(disp.right - v.right, 0);
    if (v.top < disp.top)
        v.OffsetRect(0, disp.top - v.top);
    if (v.bottom > disp.bottom)
        v.OffsetRect(0, disp.bottom - v.bottom);
    if (v.Width() > disp.Width() || v.Height() > disp.Height())
        v = disp;
    m_rcWork = CRect(DrawToView(v.TopLeft()), DrawToView(v.BottomRight()));
}

// Gives the existing frame the picture's ratio, with its top left corner fixed, and commits it at
// once to frame, crop rectangle and edits. The empty test also rules out a zero height in the
// division below.
void CIFPCrop::AdjustCropFrameToAspect()
{
    const CRect disp = DisplayFrame();
    const float r = m_fAspect;
    if (m_rcFrame.IsRectEmpty() || r <= 0)
        return;
    CRect v = ViewToDraw(m_rcFrame);
    // The side that is too short grows. At ratio 1.5, 200 x 200 becomes 300 x 200; if the display
    // frame leaves room for only 240 across, the width stops there and the height shrinks to 160.
    if ((float)v.Width() / v.Height() <= r) {
        v.right = v.left + (LONG)(v.Height() * r);
        if (!disp.IsRectEmpty() && v.right > disp.right) {
            v.right = disp.right;
            v.bottom = v.top + (LONG)(v.Width() / r);
        }
    } else {
        v.bottom = v.top + (LONG)(v.Width() / r);
        if (!disp.IsRectEmpty() && v.bottom > disp.bottom) {
            v.bottom = disp.bottom;
            v.right = v.left + (LONG)(v.Height() * r);
        }
    }
    m_rcFrame = CRect(DrawToView(v.TopLeft()), DrawToView(v.BottomRight()));
    m_rcCrop = ViewToActual(m_rcFrame);
    ShowSize(m_rcCrop.Width(), m_rcCrop.Height());
    RepaintView();
    RepaintThumb();
}

// ---------------------------------------------------------------------------
// "Size" mode

void CIFPCrop::UpdateCropFrameBySize()
{
    BITMAP bm;
    if (!m_bControls || !m_hCapture || !GetObject(m_hCapture, sizeof bm, &bm))
        return;
    // An empty edit reads as 0 and is raised to 1, so the rectangle is not empty while the user is
    // still typing. The upper limit ensures that the shifts below can bring it fully inside.
    const LONG w = std::max(1L, std::min(EditValue(m_width), (LONG)bm.bmWidth));
    const LONG h = std::max(1L, std::min(EditValue(m_height), (LONG)bm.bmHeight));
    CPoint c = m_rcFrame.IsRectEmpty() ? CRect(VisiblePart()).CenterPoint() : m_rcCrop.CenterPoint();
    // Adding w after halving keeps odd sizes exact: w = 101 runs from c.x - 50 to c.x + 51.
    CRect rc(c.x - w / 2, c.y - h / 2, c.x - w / 2 + w, c.y - h / 2 + h);
    if (rc.left < 0)
        rc.OffsetRect(-rc.left, 0);
    if (rc.right > bm.bmWidth)
        rc.OffsetRect(bm.bmWidth - rc.right, 0);
    if (rc.top < 0)
        rc.OffsetRect(0, -rc.top);
    if (rc.bottom > bm.bmHeight)
        rc.OffsetRect(0, bm.bmHeight - rc.bottom);
    SetCropRect(rc);
}

// Reacts to typing in either edit. The focus flags and the guard filter out texts set by the
// program. Typing while "Select Area" is checked switches to "Size" first.
void CIFPCrop::OnChangeNewSize(bool width)
{
    if (!m_bControls || m_bGuard || !(m_bWidthFocus || m_bHeightFocus))
        return;
    if (m_area.GetCheck())
        OnSelectSize();
    BITMAP bm;
    if (!m_hCapture || !GetObject(m_hCapture, sizeof bm, &bm))
        return;
    CIFPSpinEdit& edit = width ? m_width : m_height;
    const LONG limit = width ? bm.bmWidth : bm.bmHeight;
    const LONG v = EditValue(edit);
    char text[32];
    if (v > limit) {
        // Writing the limit triggers EN_CHANGE again, and that nested call does the update with
        // the corrected value. This one therefore returns.
        snprintf(text, sizeof text, "%d", (int)limit);
        edit.SetWindowText(text);
        return;
    }
    UpdateCropFrameBySize();
    if (m_bKeepSize && !m_bGuard && m_fAspect > 0) {
        // The partner edit is filled under the guard, or its change would compute the first edit
        // back and the two would chase each other. For an 800 x 600 picture a width of 400 gives
        // 300.
        m_bGuard = TRUE;
        const LONG other = width ? (LONG)(v / m_fAspect + 0.5) : (LONG)(v * m_fAspect + 0.5);
        snprintf(text, sizeof text, "%ld", (long)other);
        (width ? m_height : m_width).SetWindowText(text);
        m_bGuard = FALSE;
        // Needed a second time, since the call above still read the old number in the partner
        // edit.
        UpdateCropFrameBySize();
    }
    RepaintView();
    RepaintThumb();
}

void CIFPCrop::OnSelectArea()
{
    SetMode(TRUE);
    if (m_bKeepArea)
        AdjustCropFrameToAspect();
    RepaintView();
    RepaintThumb();
}

void CIFPCrop::OnSelectSize()
{
    SetMode(FALSE);
    if (m_bKeepSize) {
        m_width.SetFocus();
        m_bWidthFocus = TRUE;
        BOOL guard = m_bGuard;
        // The guard is lifted for this one call, which would otherwise return at once. There is no
        // endless recursion: SetMode has already unchecked m_area, so OnChangeNewSize does not
        // come back here.
        m_bGuard = FALSE;
        if (!m_area.GetCheck())
            OnChangeNewSize(true);
        m_bGuard = guard;
    }
    UpdateCropFrameBySize();
    RepaintView();
    RepaintThumb();
}

BOOL CIFPCrop::OnCommand(UINT id, UINT code, HWND control)
{
    switch (id) {
    case IDC_CROP_WIDTH:
    case IDC_CROP_HEIGHT:
        if (code == EN_CHANGE)
            OnChangeNewSize(id == IDC_CROP_WIDTH);
        else if (code == EN_SETFOCUS || code == EN_KILLFOCUS)
            (id == IDC_CROP_WIDTH ? m_bWidthFocus : m_bHeightFocus) = code == EN_SETFOCUS;
        else
            break;
        return TRUE;
    case IDC_CROP_KEEPAREA:
        if (code != BN_CLICKED)
            break;
        m_bKeepArea = m_keepArea.GetCheck() != 0;
        // In "Size" mode the frame is left alone; OnSelectArea applies the ratio when the user
        // switches back.
        if (m_bKeepArea && m_bAreaMode)
            AdjustCropFrameToAspect();
        return TRUE;
    case IDC_CROP_KEEPSIZE:
        if (code != BN_CLICKED)
            break;
        m_bKeepSize = m_keepSize.GetCheck() != 0;
        if (m_bKeepSize && !m_bAreaMode) {
            m_width.SetFocus();
            // OnChangeNewSize returns early without a focus flag, so it is set here and does not
            // depend on the focus message having come through.
            m_bWidthFocus = TRUE;
            OnChangeNewSize(true);
        }
        return TRUE;
    case IDC_CROP_AREA:
        if (code != BN_CLICKED)
            break;
        OnSelectArea();
        return TRUE;
    case IDC_CROP_SIZE:
        if (code != BN_CLICKED)
            break;
        OnSelectSize();
        return TRUE;
    }
    return CIFPViewPane::OnCommand(id, code, control);
}

// ---------------------------------------------------------------------------
// The pane

int CIFPCrop::OnCreate(LPCREATESTRUCT cs)
{
    // OnDestroy leaves these members as they are, so a window created again for the same object
    // has to start from fresh values.
    m_rcCrop.SetRectEmpty();
    m_rcFrame.SetRectEmpty();
    m_rcWork.SetRectEmpty();
    m_rcOutline.SetRectEmpty();
    m_fZoom = 1.0f;
    memset(m_frameRecord, 0, sizeof m_frameRecord);
    m_nHit = -1;
    m_ptStart = CPoint(-1, -1);
    m_nDrag = 0;
    m_bKeepArea = m_bKeepSize = TRUE;
    m_bAreaMode = TRUE;
    if (CIFPViewPane::OnCreate(cs) == -1)
        return -1;
    const int L = m_rcContent.left, T = m_rcContent.top, R = m_rcContent.right, M = (L + R) / 2;
    const DWORD child = WS_CHILD | WS_VISIBLE;
    // Leaves a gap of 16 pixels between the two edits for the cross that DoPaint draws: a content
    // width of 200 gives edits 90 wide, at L + 4 and R - 90.
    const int ew = (R - L - 20) / 2;
    bool ok = m_area.CreateKem(Text(20477), CRect(L, T + 38, R, T + 56), this, IDC_CROP_AREA, KEMBS_RADIO,
                               KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP) &&
              m_keepArea.CreateKem(Text(20310), CRect(L + 24, T + 58, R, T + 86), this, IDC_CROP_KEEPAREA, KEMBS_CHECKBOX,
                                   KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_size.CreateKem(Text(20506), CRect(L, T + 88, M, T + 106), this, IDC_CROP_SIZE, KEMBS_RADIO,
                               KEM_BUTTON_STYLE | WS_TABSTOP) &&
              m_pixels.Create("(" + Text(20408) + ")", child | SS_RIGHT, CRect(M, T + 90, R, T + 106), this, 0xFFFF) &&
              m_width.CreateKem(L + 4, T + 108, ew, this, IDC_CROP_WIDTH, child | WS_TABSTOP | ES_AUTOHSCROLL) &&
              m_height.CreateKem(R - ew, T + 108, ew, this, IDC_CROP_HEIGHT, child | WS_TABSTOP | ES_AUTOHSCROLL) &&
              m_keepSize.CreateKem(Text(20310), CRect(L + 24, T + 140, R, T + 168), this, IDC_CROP_KEEPSIZE,
                                   KEMBS_CHECKBOX, KEM_BUTTON_STYLE | WS_TABSTOP);
    if (!ok || !UpdateCaptureImage(&m_info.fltImage))
        return -1;
    // Must come after the last step that can fail and before SetMode and ShowSize, which do
    // nothing while it is FALSE.
    m_bControls = TRUE;
    m_pixels.SetTextColor(0);
    BITMAP bm;
    GetObject(m_hCapture, sizeof bm, &bm);
    m_fAspect = bm.bmHeight ? (float)bm.bmWidth / bm.bmHeight : 1.0f;
    m_keepArea.SetCheck(1);
    m_keepSize.SetCheck(1);
    SetMode(TRUE);
    m_width.SetRange(1, bm.bmWidth);
    m_height.SetRange(1, bm.bmHeight);
    ShowSize(bm.bmWidth, bm.bmHeight);
    return 0;
}

void CIFPCrop::OnDestroy()
{
    // Cleared before the controls go, so that a repaint or size update during destruction leaves
    // them alone.
    m_bControls = FALSE;
    FltDestroyControls({&m_area, &m_keepArea, &m_size, &m_pixels, &m_width, &m_height, &m_keepSize});
    if (m_hCapture)
        DeleteObject(m_hCapture);
    // Without this the destructor would delete the same bitmap a second time.
    m_hCapture = nullptr;
    CIFPViewPane::OnDestroy();
}

void CIFPCrop::DoPaint(CDC* dc)
{
    CIFPPaneWnd::DoPaint(dc);
    HDC hdc = dc->GetSafeHdc();
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FltDrawPreviewFrame(hdc, m_rcArea);
    DIBSECTION ds;
    CRect crop;
    if (m_hCapture && DibGetSection(m_hCapture, &ds) &&
        crop.IntersectRect(&m_rcCrop, CRect(0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight))) {
        // The smaller factor lets the whole crop fit, enlarging small ones. A crop of 400 x 200 in
        // an area of 200 x 150 uses 0.5, becomes 200 x 100 and leaves bars of 25 pixels above and
        // below.
        const double s = std::min((double)m_rcArea.Width() / crop.Width(), (double)m_rcArea.Height() / crop.Height());
        const int w = (int)(crop.Width() * s), h = (int)(crop.Height() * s);
        CRect dest(m_rcArea.left + (m_rcArea.Width() - w) / 2, m_rcArea.top + (m_rcArea.Height() - h) / 2, 0, 0);
        dest.right = dest.left + w;
        dest.bottom = dest.top + h;
        BITMAPINFO bi = {};
        bi.bmiHeader = ds.dsBmih;
        bi.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(hdc, COLORONCOLOR);
        int saved = SaveDC(hdc);
        // The source y counts from the bottom of a bottom-up bitmap: for a height of 600 and
        // crop.bottom = 450, reading starts at 150.
        StretchDIBitsBanded(hdc, dest.left, dest.top, w, h, crop.left, ds.dsBm.bmHeight - crop.bottom, crop.Width(),
                            crop.Height(), ds.dsBm.bmBits, &bi, DIB_RGB_COLORS, SRCCOPY);
        // With the picture taken out of the clip area, the black fill reaches only the bars and
        // the thumbnail does not flicker. RestoreDC then lifts the exclusion.
        ExcludeClipRect(hdc, dest.left, dest.top, dest.right, dest.bottom);
        FillRect(hdc, &m_rcArea, black);
        RestoreDC(hdc, saved);
        // The cross between the two edits and the bracket under them.
        if (m_bControls) {
            CRect he;
            m_height.GetWindowRect(&he);
            ScreenToClient(&he);
            HGDIOBJ pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
            MoveToEx(hdc, he.left - 13, he.top + 7, nullptr);
            LineTo(hdc, he.left - 5, he.top + 15);
            MoveToEx(hdc, he.left - 5, he.top + 7, nullptr);
            LineTo(hdc, he.left - 13, he.top + 15);
            const int qa = m_rcContent.left + m_rcContent.Width() / 4, qb = m_rcContent.left + m_rcContent.Width() * 3 / 4;
            POINT bracket[4] = {{qa, he.top + 22}, {qa, he.top + 26}, {qb, he.top + 26}, {qb, he.top + 22}};
            Polyline(hdc, bracket, 4);
            SelectObject(hdc, pen);
        }
    } else {
        FillRect(hdc, &m_rcArea, black);
    }
}

// Draws the crop frame over the view's picture, with the handles only in "Select Area" mode, where
// they can be pulled. During a drag the moving outline is drawn as well.
void CALLBACK CIFPCrop::EditViewPaintHook(CDC* dc, int state, RECT, RECT, LONG_PTR value)
{
    CIFPCrop* pane = (CIFPCrop*)value;
    if (!pane || !dc)
        return;
    if (state == 0x1000000 || (state & 0x40000)) {
        // Forgets the last outline, so that the next paint does not try to erase one that this
        // state did not draw.
        pane->m_rcOutline.SetRectEmpty();
        return;
    }
    HDC hdc = dc->GetSafeHdc();
    CRect work = pane->ViewToDraw(pane->m_rcWork), frame = pane->ViewToDraw(pane->m_rcFrame);
    // Rectangle and DrawFocusRect leave out the right and bottom edge. One more pixel puts the
    // line on the coordinate itself, and the handles below take it off again with frame.right - 1.
    work.right += 1;
    work.bottom += 1;
    frame.right += 1;
    frame.bottom += 1;
    if (pane->m_nDrag) {
        // DrawFocusRect inverts pixels, so drawing the old outline a second time removes it.
        // m_rcOutline must therefore hold exactly the rectangle drawn last.
        if (!pane->m_rcOutline.IsRectEmpty())
            DrawFocusRect(hdc, &pane->m_rcOutline);
        CRect w = work;
        w.NormalizeRect();
        DrawFocusRect(hdc, &w);
        pane->m_rcOutline = w;
        // While a new frame is being drawn the old one is not shown; for a move or a resize it
        // stays visible beside the outline.
        if (pane->m_nDrag == 1)
            return;
    }
    if (pane->m_rcFrame.IsRectEmpty())
        return;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HBRUSH fill = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, frame.left, frame.top, frame.right, frame.bottom);
    if (pane->m_bAreaMode) {
        SelectObject(hdc, fill);
        const LONG xs[3] = {frame.left, (frame.left + frame.right) / 2, frame.right - 1};
        const LONG ys[3] = {frame.top, (frame.top + frame.bottom) / 2, frame.bottom - 1};
        // Walks a 3 x 3 grid of left, middle and right against top, middle and bottom, skipping
        // the centre. That gives the eight handles HitTest knows, each 7 pixels across.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (i != 1 || j != 1)
                    Ellipse(hdc, xs[i] - 3, ys[j] - 3, xs[i] + 4, ys[j] + 4);
    }
    // The old objects go back first, because GDI does not delete a pen or brush properly while it
    // is selected into a device context.
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(fill);
    DeleteObject(pen);
}

LRESULT CIFPCrop::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: a pointer left of the origin arrives as 0xFFFB and must
    // read as -5, not 65531. Messages whose lParam is a pointer ignore pt.
    const CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    switch (message) {
    case WM_FLT_VIEWMOUSEMOVE:
        OnViewMouseMove((UINT)wParam, pt);
        return 0;
    case WM_FLT_VIEWLBUTTONDOWN:
        OnViewLButtonDown((UINT)wParam, pt);
        return 0;
    case WM_FLT_VIEWLBUTTONUP:
        OnViewLButtonUp((UINT)wParam, pt);
        return 0;
    case WM_FLT_VIEWFRAMECHANGE:
        OnViewChangeFrame((const RECT*)lParam);
        return 0;
    case WM_FLT_VIEWCHANGEZOOM:
        // The zoom is a float passed by address in wParam, so a zero wParam means there is nothing
        // to read.
        if (wParam)
            OnViewChangeZoom(*(const float*)wParam);
        return 0;
    case WM_FLT_VIEWCHANGEMODE:
        return OnViewChangeMode((int)wParam);
    }
    return CIFPViewPane::WindowProc(message, wParam, lParam);
}
