// CIFPScrollViewPane: the zoomable preview of the pixel filters. The pane
// keeps full-size working copies of the host's picture (and selection
// picture); while a slider is dragged it works on a preview-sized clip of
// the visible part instead. The filter reads the preview source and writes
// the preview target; the pane paints the target and marks on the editor's
// view, through the paint hook, which part the preview shows.
#include "fltpane.h"
#include <dibroutines.h>
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>

namespace {

// Null and INVALID_HANDLE_VALUE both count as no handle. The second matters for the region fields,
// where UpdateViewFltImageInfo takes it to mean that no region is given.
bool IsHandle(HANDLE h)
{
    return h && h != INVALID_HANDLE_VALUE;
}

// A copy of a region, or null.
HRGN CopyRegion(HRGN rgn)
{
    if (!IsHandle(rgn))
        return nullptr;
    // CombineRgn needs an existing region as its destination, so an empty one is made first. The
    // caller owns the copy.
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy && CombineRgn(copy, rgn, nullptr, RGN_COPY) == ERROR) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

// Scales about the origin, so callers shift the result into place afterwards. With factor 0.5 the
// rectangle (10, 20, 110, 220) becomes (5, 10, 55, 110). The result is a new region for the caller
// to delete, or null for a null region or a failure.
HRGN FltScaleRegion(HRGN rgn, float factor)
{
    DWORD size = rgn ? GetRegionData(rgn, 0, nullptr) : 0;
    if (!size)
        return nullptr;
    CByteArray bytes;
    bytes.SetSize(size);
    RGNDATA* data = (RGNDATA*)bytes.GetData();
    if (!GetRegionData(rgn, size, data))
        return nullptr;
    XFORM xf = {factor, 0, 0, factor, 0, 0};
    return ExtCreateRegion(&xf, size, data);
}

// The three one-pixel frames lie 3, 2 and 1 pixels outside rc. FrameRect draws just within the
// rectangle it gets, so the pixels of rc itself stay untouched.
void FltDrawPreviewFrame(HDC dc, const RECT& rc)
{
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    CRect frame = rc;
    frame.InflateRect(3, 3);
    for (int i = 0; i < 3; ++i) {
        FrameRect(dc, &frame, black);
        frame.DeflateRect(1, 1);
    }
}

CIFPScrollViewPane::CIFPScrollViewPane(HINSTANCE hResource)
    : CIFPPaneWnd(hResource), m_rcPreview(0, 0, 0, 0), m_rcDrawn(0, 0, 0, 0), m_view(), m_clip(),
      m_hClipTarget(nullptr), m_draw(), m_hPreviewSource(nullptr), m_hPreviewTarget(nullptr), m_bClipMode(FALSE),
      m_bPictureUpdated(FALSE), m_bDragging(FALSE), m_ptDrag(-1, -1), m_fViewZoom(0), m_rcOnView(0, 0, 0, 0),
      m_rcViewFrame(0, 0, 0, 0), m_rcViewVisible(0, 0, 0, 0), m_rcHookDrawn(0, 0, 0, 0)
{
    // DestroyControlClass tests and deletes these pointers, also when the window was never
    // created, so they must start as null.
    for (CKemBitmapButton*& b : m_pZoomButtons)
        b = nullptr;
}

CIFPScrollViewPane::~CIFPScrollViewPane()
{
    if (GetSafeHwnd())
        DestroyWindow();
    // The order matters here and in OnDestroy. The clip goes first, which ends clip mode, so that
    // DeleteDrawFltImageInfo also clears the preview pair. The view info goes last, because the
    // draw pictures are compared with its handles before they are deleted.
    DeleteClipFltImageInfo();
    DeleteDrawFltImageInfo();
    DeleteViewFltImageInfo();
    DestroyControlClass();
}

BOOL CIFPScrollViewPane::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    info->dwFlags = PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTREGION;
    return TRUE;
}

BOOL CIFPScrollViewPane::QueryPane(_tagFltPaneWndInfo* info)
{
    if (!CIFPPaneWnd::QueryPane(info))
        return FALSE;
    // The hook is a static function, so the pane travels along as the value and is cast back
    // there.
    info->pfnPaintHook = EditViewPaintHook;
    info->lPaintHookValue = (LONG_PTR)this;
    return TRUE;
}

// Places the row of buttons 4 pixels below m_rcPreview, which must be set before the call. All
// four objects are allocated before a window is made, so a failed allocation leaves no partial row
// on screen.
BOOL CIFPScrollViewPane::CreateControlClass()
{
    // The order in this table fixes the index in m_pZoomButtons. OnZoom relies on 2 being zoom out
    // and 3 being zoom in.
    static const struct {
        int x;
        UINT id, cell;
    } kButtons[4] = {{40, ID_FLT_ZOOMFIT, 7}, {75, ID_FLT_ZOOMACTUAL, 8}, {110, ID_FLT_ZOOMOUT, 5},
                     {145, ID_FLT_ZOOMIN, 6}};
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP | BS_OWNERDRAW;
    for (int i = 0; i < 4; ++i) {
        m_pZoomButtons[i] = new (std::nothrow) CKemBitmapButton;
        if (!m_pZoomButtons[i]) {
            DestroyControlClass();
            return FALSE;
        }
    }
    for (int i = 0; i < 4; ++i)
        m_pZoomButtons[i]->CreateKem(kButtons[i].cell, kButtons[i].x, m_rcPreview.bottom + 4, this, kButtons[i].id,
                                     style);
    return TRUE;
}

void CIFPScrollViewPane::DestroyControlClass()
{
    for (CKemBitmapButton*& b : m_pZoomButtons) {
        if (b && b->GetSafeHwnd())
            b->DestroyWindow();
        delete b;
        b = nullptr;
    }
}

int CIFPScrollViewPane::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPPaneWnd::OnCreate(cs) == -1)
        return -1;
    m_bClipMode = FALSE;
    m_bDragging = FALSE;
    m_ptDrag = CPoint(-1, -1);
    m_rcHookDrawn.SetRectEmpty();
    // The preview is 200 by 152 pixels. The buttons and the zoom object both take their place from
    // this rectangle, so it is set before either is used.
    m_rcPreview.SetRect(m_rcContent.left + 2, m_rcContent.top, m_rcContent.left + 202, m_rcContent.top + 152);
    if (!CreateControlClass())
        return -1;
    // Taking over the host's picture may set the zoom with type 13; the call after it replaces
    // that with type 12, the one the ID_FLT_ZOOMFIT button applies. UpdateDrawViewRect then reads
    // the finished zoom.
    UpdateViewFltImageInfo(&m_info.fltImage);
    if (m_draw.hImage)
        m_zoom.SetImageAndView(m_draw.hImage, &m_rcPreview, 12);
    UpdateDrawViewRect();
    // The content area now begins below the button row. With a preview bottom at 162, the buttons
    // start at 166 and the content at 200.
    m_rcContent.top = m_rcPreview.bottom + 38;
    OnZoom();
    return 0;
}

void CIFPScrollViewPane::OnDestroy()
{
    DeleteClipFltImageInfo();
    DeleteDrawFltImageInfo();
    DeleteViewFltImageInfo();
    DestroyControlClass();
    m_rgnOutline.DeleteObject();
    CIFPPaneWnd::OnDestroy();
}

void CIFPScrollViewPane::DeleteViewFltImageInfo()
{
    // Only the region is the pane's; the pictures are the host's.
    if (IsHandle(m_view.hSelRgn))
        DeleteObject(m_view.hSelRgn);
    m_view = _tagFltImageInfo();
}

// Deletes the two working pictures, with a check that spares a bitmap belonging to the host. The
// region is left alone because m_draw merely borrows it, from m_view or from the caller's info.
void CIFPScrollViewPane::DeleteDrawFltImageInfo()
{
    if (m_draw.hImage && m_draw.hImage != m_view.hImage)
        DeleteObject(m_draw.hImage);
    if (m_draw.hSelImage && m_draw.hSelImage != m_view.hSelImage)
        DeleteObject(m_draw.hSelImage);
    m_draw = _tagFltImageInfo();
    // In clip mode the pair refers to the clip's bitmaps, which outlive this call. Otherwise it
    // could still name the pictures just deleted.
    if (!m_bClipMode)
        m_hPreviewSource = m_hPreviewTarget = nullptr;
}

void CIFPScrollViewPane::DeleteClipFltImageInfo()
{
    if (m_clip.hImage)
        DeleteObject(m_clip.hImage);
    if (m_hClipTarget)
        DeleteObject(m_hClipTarget);
    if (IsHandle(m_clip.hSelRgn))
        DeleteObject(m_clip.hSelRgn);
    m_clip = _tagFltImageInfo();
    m_hClipTarget = nullptr;
    // Clip mode must be off before SetPreviewPair runs, so that the pair falls back to the
    // full-size pictures instead of the deleted clip.
    m_bClipMode = FALSE;
    SetPreviewPair();
}

// Must run after each change of the clip, view or draw bitmaps, since the pair holds plain copies
// of their handles. Outside clip mode the source is the host's picture and the target is the
// working copy, so repeated runs of a filter start from unchanged pixels and do not add up. A
// selection picture takes precedence over the whole picture.
void CIFPScrollViewPane::SetPreviewPair()
{
    if (m_bClipMode) {
        m_hPreviewSource = m_clip.hImage;
        m_hPreviewTarget = m_hClipTarget;
    } else {
        m_hPreviewSource = m_view.hSelImage ? m_view.hSelImage : m_view.hImage;
        m_hPreviewTarget = m_view.hSelImage ? m_draw.hSelImage : m_draw.hImage;
    }
}

// Takes over the host's bitmap handles without copying them, makes a region of its own, and
// rebuilds the working copies from the result. A null info leaves the view empty.
void CIFPScrollViewPane::UpdateViewFltImageInfo(const _tagFltImageInfo* info)
{
    RECT old;
    m_zoom.GetImageRect(&old);
    BITMAP bm;
    // The old width is read before the view info is cleared. If the old bitmap can't be queried,
    // the width held by the zoom object serves instead.
    LONG oldWidth = m_view.hImage && GetObject(m_view.hImage, sizeof bm, &bm) ? bm.bmWidth : old.right - old.left;
    DeleteViewFltImageInfo();
    if (info) {
        m_view.hImage = IsHandle(info->hImage) ? info->hImage : nullptr;
        m_view.hSelImage = IsHandle(info->hSelImage) ? info->hSelImage : nullptr;
        // With a selection picture the host's region is copied, so the pane can delete its own
        // copy later. Without one the region covers the whole picture, for example (0, 0, 640,
        // 480) for a 640 by 480 bitmap.
        if (info->hSelRgn != INVALID_HANDLE_VALUE) {
            if (m_view.hSelImage)
                m_view.hSelRgn = CopyRegion(info->hSelRgn);
            else if (m_view.hImage && GetObject(m_view.hImage, sizeof bm, &bm))
                m_view.hSelRgn = CreateRectRgn(0, 0, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight);
        }
    }
    // The zoom is set up again when the width differs from the old one. At an equal width the
    // user's zoom and scroll position are kept.
    if (m_view.hImage && GetObject(m_view.hImage, sizeof bm, &bm) && bm.bmWidth != oldWidth) {
        m_zoom.SetImageAndView(m_view.hImage, &m_rcPreview, 13);
        UpdateFrameOnViewPane(nullptr, nullptr);
    }
    UpdateDrawFltImageInfo(nullptr);
}

// Duplicates the pictures, so that filters can write to them. Without info both come from m_view.
// With info, a missing picture falls back to the view's, but a missing selection picture means
// there is none.
void CIFPScrollViewPane::UpdateDrawFltImageInfo(const _tagFltImageInfo* info)
{
    DeleteDrawFltImageInfo();
    HBITMAP picture = info && info->hImage ? info->hImage : m_view.hImage;
    HBITMAP selection = info ? info->hSelImage : m_view.hSelImage;
    if (picture)
        m_draw.hImage = DibDuplicate(picture);
    if (selection)
        m_draw.hSelImage = DibDuplicate(selection);
    m_draw.hSelRgn = info && info->hSelRgn ? info->hSelRgn : m_view.hSelRgn;
    if ((picture && !m_draw.hImage) || (selection && !m_draw.hSelImage)) {
        // A failed copy may leave no error code, so one is supplied before the message is shown.
        // The pane then asks to be cancelled.
        if (!GetLastError())
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        FltShowLastError(this);
        PostCancel();
    }
    SetPreviewPair();
}

// Works out where the picture lies in the pane and where the selection outline falls on it. Both
// depend on zoom and scroll position, so this must follow each change of zoom or picture;
// ScrollWindow shifts the outline itself. A frame 120 wide in the 200 wide preview starts 40
// pixels from its left edge.
void CIFPScrollViewPane::UpdateDrawViewRect()
{
    RECT frame;
    m_zoom.GetFrameRect(&frame);
    m_rcDrawn = frame;
    // Narrower or lower than the preview: centred in it.
    if (m_rcDrawn.Width() < m_rcPreview.Width())
        m_rcDrawn.OffsetRect(m_rcPreview.left + (m_rcPreview.Width() - m_rcDrawn.Width()) / 2 - m_rcDrawn.left, 0);
    if (m_rcDrawn.Height() < m_rcPreview.Height())
        m_rcDrawn.OffsetRect(0, m_rcPreview.top + (m_rcPreview.Height() - m_rcDrawn.Height()) / 2 - m_rcDrawn.top);
    m_rgnOutline.DeleteObject();
    if (m_view.hSelImage && IsHandle(m_view.hSelRgn)) {
        HRGN scaled = FltScaleRegion(m_view.hSelRgn, m_zoom.GetZoom());
        if (scaled) {
            RECT visible;
            m_zoom.GetVisibleScaledRect(&visible);
            // Moves the outline from scaled picture coordinates to pane coordinates. At zoom 2 a
            // selection edge at 100 scales to 200; with the visible part starting at 150 and the
            // picture drawn from 2, it lands at 52. Attach then hands the region to m_rgnOutline,
            // which was emptied above.
            OffsetRgn(scaled, m_rcDrawn.left - visible.left, m_rcDrawn.top - visible.top);
            m_rgnOutline.Attach(scaled);
        }
    }
}

// Computes which rectangle of the editor's view matches the part shown in the preview. A null
// argument keeps the last known value, so the pane's own zooming and scrolling can call this with
// two nulls.
void CIFPScrollViewPane::UpdateFrameOnViewPane(const RECT* frame, const RECT* visible)
{
    if (frame)
        m_rcViewFrame = *frame;
    if (visible)
        m_rcViewVisible = *visible;
    // Until the view's frame, visible part and zoom are all known, the rectangle stays empty, and
    // the paint hook draws no frame for an empty one.
    if (m_rcViewFrame.IsRectEmpty() || m_rcViewVisible.IsRectEmpty() || m_fViewZoom <= 0) {
        m_rcOnView.SetRectEmpty();
        return;
    }
    RECT source;
    m_zoom.GetVisibleImageRect(&source);
    const float z = m_fViewZoom;
    // The offset that takes scaled picture pixels to view pixels. With zoom 2, a frame starting at
    // 10 and a visible part starting at 30, dx is 10 - 60 = -50, so picture column 40 appears at
    // 80 - 50 = 30.
    const float dx = m_rcViewFrame.left - m_rcViewVisible.left * z, dy = m_rcViewFrame.top - m_rcViewVisible.top * z;
    m_rcOnView.SetRect((int)(source.left * z + dx), (int)(source.top * z + dy), (int)(source.right * z + dx),
                       (int)(source.bottom * z + dy));
}

// The frame is not drawn here: the invalidated view repaints later, and the paint hook draws it
// then.
void CIFPScrollViewPane::InvalidateViewFrame()
{
    CWnd* view = m_info.pViewWnd;
    if (view && view->GetSafeHwnd())
        view->InvalidateRect(nullptr, FALSE);
}

// Returns a new bitmap of the given size that the caller owns, or null for a size below one pixel
// or a failure.
HBITMAP CIFPScrollViewPane::StretchImage(HBITMAP hImage, const CRect& source, const CSize& size)
{
    if (size.cx < 1 || size.cy < 1)
        return nullptr;
    HBITMAP out = DibCreateSized(hImage, size.cx, size.cy);
    if (!out)
        return nullptr;
    CDC* dc = DibOpenMemoryDC(out);
    if (!dc) {
        DeleteObject(out);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    DrawPicture(dc, hImage, CRect(0, 0, size.cx, size.cy), source);
    DibCloseMemoryDC(dc);
    return out;
}

void CIFPScrollViewPane::DrawPicture(CDC* dc, HBITMAP hImage, const RECT& dest, const RECT& source)
{
    DIBSECTION ds;
    if (!hImage || !DibGetSection(hImage, &ds) || !ds.dsBm.bmBits)
        return;
    BITMAPINFO info = {};
    info.bmiHeader = ds.dsBmih;
    // Declared as plain RGB because for BI_BITFIELDS GDI would expect three colour masks behind
    // the header, and this structure has room for one entry.
    info.bmiHeader.biCompression = BI_RGB;
    // The height turns a top-down source rectangle into bottom-up rows. In a picture 480 high,
    // rows 100 to 200 from the top start at 480 - 200 = 280 from the bottom.
    const int h = ds.dsBm.bmHeight;
    dc->SetStretchBltMode(COLORONCOLOR);
    // DIB rows count from the bottom.
    StretchDIBitsBanded(dc->GetSafeHdc(), dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top,
                        source.left, h - source.bottom, source.right - source.left, source.bottom - source.top,
                        ds.dsBm.bmBits, &info, DIB_RGB_COLORS, SRCCOPY);
}

// Builds the small source and target used during a slider drag. The visible part is cut down to
// the selection, scaled and moved to pane coordinates; its bounding box is then mapped back to
// picture pixels and stretched to display size. Returns FALSE when a clip already exists, so later
// messages of the same drag keep the first one, and also when nothing selected is in view.
BOOL CIFPScrollViewPane::InitializeClipFltImageInfo()
{
    if (m_bClipMode || !m_view.hImage)
        return FALSE;
    RECT source;
    m_zoom.GetVisibleImageRect(&source);
    HRGN rgn = CreateRectRgnIndirect(&source);
    if (!rgn)
        return FALSE;
    if (m_view.hSelImage && IsHandle(m_view.hSelRgn)) {
        if (CombineRgn(rgn, m_view.hSelRgn, rgn, RGN_AND) == NULLREGION) {
            DeleteObject(rgn);
            return FALSE;
        }
    }
    HRGN scaled = FltScaleRegion(rgn, m_zoom.GetZoom());
    DeleteObject(rgn);
    if (!scaled)
        return FALSE;
    RECT visible;
    m_zoom.GetVisibleScaledRect(&visible);
    OffsetRgn(scaled, m_rcDrawn.left - visible.left, m_rcDrawn.top - visible.top);
    CRect box;
    if (GetRgnBox(scaled, &box) == NULLREGION || box.IsRectEmpty()) {
        DeleteObject(scaled);
        return FALSE;
    }
    // The part under the box: of the selection picture (which starts at
    // the selection's bounding box), else of the picture.
    CRect part;
    HBITMAP from = m_view.hImage;
    const float z = m_zoom.GetZoom();
    // Undoes the shift and the zoom. At zoom 0.5, with the visible part starting at 100, the
    // picture drawn from 2 and the box at 22, the part starts at 100 + 20 / 0.5 = 140. A box 50
    // wide covers 100 picture pixels; adding 0.5 rounds the size to the nearest pixel.
    part.left = source.left + (int)((box.left - m_rcDrawn.left) / z);
    part.top = source.top + (int)((box.top - m_rcDrawn.top) / z);
    part.right = part.left + (int)(box.Width() / z + 0.5f);
    part.bottom = part.top + (int)(box.Height() / z + 0.5f);
    if (m_view.hSelImage) {
        RECT sel;
        GetRgnBox(m_view.hSelRgn, &sel);
        // Changes from picture to selection picture coordinates. If the selection's box starts at
        // 120, picture column 140 is column 20 there.
        part.OffsetRect(-sel.left, -sel.top);
        from = m_view.hSelImage;
    }
    if (part.IsRectEmpty()) {
        DeleteObject(scaled);
        return FALSE;
    }
    HBITMAP clip = StretchImage(from, part, box.Size());
    // The target starts as a duplicate of the source, so both have the same size and format, and
    // it shows the unfiltered pixels until a filter writes to it.
    HBITMAP target = clip ? DibDuplicate(clip) : nullptr;
    if (!clip || !target) {
        if (clip)
            DeleteObject(clip);
        DeleteObject(scaled);
        FltShowLastError(this);
        PostCancel();
        return FALSE;
    }
    // From here the members own both bitmaps and the region, and DeleteClipFltImageInfo frees
    // them. The mode is set before SetPreviewPair, which chooses by it.
    m_clip.hImage = clip;
    m_hClipTarget = target;
    m_clip.hSelRgn = scaled;
    m_bClipMode = TRUE;
    SetPreviewPair();
    return TRUE;
}

void CIFPScrollViewPane::UpdateImageView()
{
    InvalidateRect(&m_rcPreview, TRUE);
    // Must be set before UpdateWindow, which paints at once. It tells OnEraseBkgnd to leave the
    // area around the preview alone.
    m_bPictureUpdated = TRUE;
    UpdateWindow();
}

BOOL CIFPScrollViewPane::OnEraseBkgnd(CDC* dc)
{
    // During a drag the picture already on screen stays, and DoPaint covers just the clip's
    // region. Erasing here would make the preview flicker.
    if (m_bClipMode)
        return TRUE;
    FltDrawPreviewFrame(dc->GetSafeHdc(), m_rcPreview);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    int saved = dc->SaveDC();
    ::IntersectClipRect(dc->GetSafeHdc(), m_rcPreview.left, m_rcPreview.top, m_rcPreview.right, m_rcPreview.bottom);
    if (m_draw.hImage) {
        RECT source;
        m_zoom.GetVisibleImageRect(&source);
        // The picture is drawn first, then its rectangle is excluded and the rest of the preview
        // filled with black. No pixel is painted twice, which avoids flicker.
        DrawPicture(dc, m_draw.hImage, m_rcDrawn, source);
    }
    ::ExcludeClipRect(dc->GetSafeHdc(), m_rcDrawn.left, m_rcDrawn.top, m_rcDrawn.right, m_rcDrawn.bottom);
    ::FillRect(dc->GetSafeHdc(), &m_rcPreview, black);
    dc->RestoreDC(saved);
    if (!m_bPictureUpdated) {
        CRect client;
        GetClientRect(&client);
        saved = dc->SaveDC();
        CRect around = m_rcPreview;
        // Leaves out the 3-pixel frame drawn above along with the preview, so the background does
        // not cover it.
        around.InflateRect(3, 3);
        ::ExcludeClipRect(dc->GetSafeHdc(), around.left, around.top, around.right, around.bottom);
        PaintBackground(dc, client);
        dc->RestoreDC(saved);
    }
    m_bPictureUpdated = FALSE;
    return TRUE;
}

// Paints the filtered pixels over the picture laid down by OnEraseBkgnd, limited to the
// selection's shape. With neither a clip nor a selection outline nothing is added, as the erase
// step has drawn the working copy already.
void CIFPScrollViewPane::DoPaint(CDC* dc)
{
    CIFPPaneWnd::DoPaint(dc);
    int saved = dc->SaveDC();
    if (m_bClipMode && m_hClipTarget && IsHandle(m_clip.hSelRgn)) {
        CRect box;
        GetRgnBox(m_clip.hSelRgn, &box);
        ::ExtSelectClipRgn(dc->GetSafeHdc(), m_clip.hSelRgn, RGN_AND);
        // The clip was made in the size of this box, so it is drawn pixel for pixel.
        DrawPicture(dc, m_hClipTarget, box, CRect(0, 0, box.Width(), box.Height()));
    } else if (m_draw.hSelImage && m_rgnOutline.GetSafeHandle()) {
        CRect box;
        // This box spans the whole scaled selection, including parts scrolled out of view. The
        // selection picture is stretched over all of it, and clipping to the preview cuts off the
        // rest.
        m_rgnOutline.GetRgnBox(&box);
        BITMAP bm;
        GetObject(m_draw.hSelImage, sizeof bm, &bm);
        ::IntersectClipRect(dc->GetSafeHdc(), m_rcPreview.left, m_rcPreview.top, m_rcPreview.right,
                            m_rcPreview.bottom);
        ::ExtSelectClipRgn(dc->GetSafeHdc(), (HRGN)m_rgnOutline.GetSafeHandle(), RGN_AND);
        DrawPicture(dc, m_draw.hSelImage, box, CRect(0, 0, bm.bmWidth, bm.bmHeight));
    }
    dc->RestoreDC(saved);
}

// With new picture info the working copies and the layout are renewed before the filter runs, as
// OnApply writes to the new target. Without it the filter just runs again, and then the result is
// painted.
LRESULT CIFPScrollViewPane::OnUpdate(WPARAM, LPARAM lParam)
{
    if (lParam) {
        UpdateViewFltImageInfo((const _tagFltImageInfo*)lParam);
        UpdateDrawViewRect();
    }
    OnApply(TRUE);
    UpdateImageView();
    return 0;
}

LRESULT CIFPScrollViewPane::OnViewSelectRegion(WPARAM wParam, LPARAM lParam)
{
    return OnUpdate(wParam, lParam);
}

LRESULT CIFPScrollViewPane::OnViewFrameChange(WPARAM, LPARAM lParam)
{
    const RECT* rects = (const RECT*)lParam;
    if (!rects)
        return 0;
    // The message carries two rectangles in a row: the view's frame, then the visible part of the
    // picture.
    UpdateFrameOnViewPane(&rects[0], &rects[1]);
    InvalidateViewFrame();
    return 0;
}

LRESULT CIFPScrollViewPane::OnViewChangeZoom(WPARAM wParam, LPARAM)
{
    // Stores the zoom alone; the rectangle on the view follows with the next call of
    // UpdateFrameOnViewPane.
    if (wParam)
        m_fViewZoom = *(const float*)wParam;
    return 0;
}

void CALLBACK CIFPScrollViewPane::EditViewPaintHook(CDC* dc, int state, RECT, RECT, LONG_PTR value)
{
    CIFPScrollViewPane* pane = (CIFPScrollViewPane*)value;
    if (!pane || !dc)
        return;
    if (state & 0x40000 || state & 0x1000000) {
        // In these states the old frame is forgotten without being drawn. Inverting a frame that
        // is no longer on screen would paint it instead of erasing it.
        pane->m_rcHookDrawn.SetRectEmpty();
        return;
    }
    CRect r = pane->m_rcOnView;
    if (r.IsRectEmpty())
        return;
    // Rectangle leaves out the right and bottom edges, so one pixel more makes the frame reach
    // them.
    r.right += 1;
    r.bottom += 1;
    // A one-pixel XOR frame; the last one is drawn again to erase it.
    HDC hdc = dc->GetSafeHdc();
    // R2_NOT inverts the screen, so drawing the same frame twice restores it. The null brush keeps
    // the inside unchanged.
    auto xorFrame = [hdc](const RECT& rc) {
        int rop = SetROP2(hdc, R2_NOT);
        HGDIOBJ pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
        HGDIOBJ brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        Rectangle(hdc, rc.left, rc.top, rc.right, rc.bottom);
        SelectObject(hdc, brush);
        SelectObject(hdc, pen);
        SetROP2(hdc, rop);
    };
    if (!pane->m_rcHookDrawn.IsRectEmpty())
        xorFrame(pane->m_rcHookDrawn);
    xorFrame(r);
    pane->m_rcHookDrawn = r;
}

// Brings all that depends on the zoom up to date: the button states at either limit, the drawn
// rectangle and outline, and the frame on the editor's view.
void CIFPScrollViewPane::OnZoom()
{
    float z = m_zoom.GetZoom();
    if (m_pZoomButtons[3] && m_pZoomButtons[3]->GetSafeHwnd())
        m_pZoomButtons[3]->EnableWindow(z < m_zoom.GetMaxZoom());
    if (m_pZoomButtons[2] && m_pZoomButtons[2]->GetSafeHwnd())
        m_pZoomButtons[2]->EnableWindow(z > m_zoom.GetMinZoom());
    UpdateDrawViewRect();
    InvalidateRect(&m_rcPreview, TRUE);
    m_bPictureUpdated = TRUE;
    UpdateFrameOnViewPane(nullptr, nullptr);
    InvalidateViewFrame();
}

BOOL CIFPScrollViewPane::OnCommand(UINT id, UINT code, HWND control)
{
    switch (id) {
    case ID_FLT_ZOOMIN:
        m_zoom.ZoomIn();
        break;
    case ID_FLT_ZOOMOUT:
        m_zoom.ZoomOut();
        break;
    case ID_FLT_ZOOMFIT:
        m_zoom.ApplyZoomType(12);
        break;
    case ID_FLT_ZOOMACTUAL:
        m_zoom.ApplyZoomType(10);
        break;
    default:
        return CIFPPaneWnd::OnCommand(id, code, control);
    }
    // Reached by the four zoom commands; other commands have gone to the base class.
    OnZoom();
    return TRUE;
}

// The first slider message of a drag builds the clip, and later ones reuse it. If none can be
// built, the filter works on the full-size pair. The end of the scroll drops the clip before
// OnApply, so the final run writes to the full-size copy.
void CIFPScrollViewPane::OnHScroll(UINT code, int, HWND)
{
    if (code != SB_ENDSCROLL)
        InitializeClipFltImageInfo();
    else
        DeleteClipFltImageInfo();
    if (m_hPreviewTarget) {
        OnApply(code == SB_ENDSCROLL);
        UpdateImageView();
    }
}

void CIFPScrollViewPane::ScrollWindow(int dx, int dy)
{
    POINT delta = {dx, dy};
    RECT before;
    m_zoom.GetVisibleScaledRect(&before);
    m_zoom.Scroll(&delta);
    RECT after;
    m_zoom.GetVisibleScaledRect(&after);
    // The zoom object may move less than asked, so the real distance is measured. If 30 pixels are
    // asked for but 12 remain to the edge, mx is 12, and both the screen content and the outline
    // move by -12.
    int mx = after.left - before.left, my = after.top - before.top;
    if (!mx && !my)
        return;
    ::ScrollWindowEx(GetSafeHwnd(), -mx, -my, &m_rcPreview, &m_rcPreview, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    if (m_rgnOutline.GetSafeHandle())
        m_rgnOutline.OffsetRgn(-mx, -my);
    m_bPictureUpdated = TRUE;
    UpdateFrameOnViewPane(nullptr, nullptr);
    InvalidateViewFrame();
    UpdateWindow();
}

void CIFPScrollViewPane::SetCursorScroll()
{
    HCURSOR c = LoadCursorA(m_hResource, "IDC_CURSOR_SCROLL");
    // Falls back to the system's sizing cursor when the resource has none.
    SetCursor(c ? c : LoadCursor(nullptr, IDC_SIZEALL));
}

void CIFPScrollViewPane::SetCursorArrow()
{
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
}

void CIFPScrollViewPane::OnLButtonDown(CPoint pt)
{
    if (m_rcDrawn.PtInRect(pt)) {
        m_bDragging = TRUE;
        m_ptDrag = pt;
    }
}

void CIFPScrollViewPane::OnMouseMove(UINT flags, CPoint pt)
{
    bool inside = m_rcDrawn.PtInRect(pt) != FALSE;
    RECT visible, image;
    m_zoom.GetVisibleImageRect(&visible);
    m_zoom.GetImageRect(&image);
    // The scroll cursor appears when part of the picture is out of view, so that dragging can move
    // it.
    if (inside && !EqualRect(&visible, &image))
        SetCursorScroll();
    else
        SetCursorArrow();
    if (!m_bDragging)
        return;
    // The drag also ends here, since the mouse is not captured and a button released outside the
    // window sends no message to it.
    if (!inside || !(flags & MK_LBUTTON)) {
        m_bDragging = FALSE;
        m_ptDrag = CPoint(-1, -1);
        return;
    }
    CPoint from = m_ptDrag;
    m_ptDrag = pt;
    // Old minus new position makes the picture follow the pointer: dragging 10 pixels to the left
    // scrolls 10 to the right.
    ScrollWindow(from.x - pt.x, from.y - pt.y);
}

LRESULT CIFPScrollViewPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBkgnd(CDC::FromHandle((HDC)wParam));
    case WM_LBUTTONDOWN:
        // The casts to short keep negative coordinates negative.
        OnLButtonDown(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        m_bDragging = FALSE;
        m_ptDrag = CPoint(-1, -1);
        return 0;
    case WM_MOUSEMOVE:
        OnMouseMove((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        return 0;
    case WM_SETCURSOR:
        if (LOWORD(lParam) == HTCLIENT)
            return TRUE;   // set on each move
        break;
    case WM_WINDOWPOSCHANGED: {
        LRESULT r = CIFPPaneWnd::WindowProc(message, wParam, lParam);
        RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        return r;
    }
    case WM_FLT_VIEWSELECTREGION:
        return OnViewSelectRegion(wParam, lParam);
    case WM_FLT_VIEWFRAMECHANGE:
        return OnViewFrameChange(wParam, lParam);
    case WM_FLT_VIEWCHANGEZOOM:
        return OnViewChangeZoom(wParam, lParam);
    }
    return CIFPPaneWnd::WindowProc(message, wParam, lParam);
}
