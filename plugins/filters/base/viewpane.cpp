// CIFPViewPane: a thumbnail of the whole picture, fitted into a 200 x 150
// area below the title; the filters turn or mirror it to show their result.
#include "fltpane.h"
#include <dibroutines.h>
#include <kemuictl/draw.h>
#include <algorithm>

// Keeps a scaled copy of the host's picture and paints it centred on black. Creation, or a view
// update that brings a picture, builds the copy through UpdateThumbnail, which gets its place from
// UpdateImageViewRect; DoPaint then only stretches m_hThumb into m_rcThumb. The thumbnail belongs
// to the pane and is deleted here, while m_hImage stays the host's. An empty m_rcThumb means there
// is nothing to draw.
CIFPViewPane::CIFPViewPane(HINSTANCE hResource)
    : CIFPPaneWnd(hResource), m_rcArea(0, 0, 0, 0), m_rcThumb(0, 0, 0, 0), m_hThumb(nullptr), m_hImage(nullptr)
{
}

CIFPViewPane::~CIFPViewPane()
{
    // Done here while the object is still a view pane, so that its own OnDestroy runs; in the base
    // destructor it would not.
    if (GetSafeHwnd())
        DestroyWindow();
    DeleteThumbnail();
}

void CIFPViewPane::DeleteThumbnail()
{
    if (m_hThumb)
        DeleteObject(m_hThumb);
    // Cleared so that OnDestroy and the destructor can both call this.
    m_hThumb = nullptr;
}

int CIFPViewPane::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPPaneWnd::OnCreate(cs) == -1)
        return -1;
    m_rcArea.SetRect(m_rcContent.left + 2, m_rcContent.top, m_rcContent.left + 202, m_rcContent.top + 150);
    UpdateThumbnail(&m_info.fltImage);
    // What is laid out later in the content area starts 20 below the thumbnail area.
    m_rcContent.top = m_rcArea.bottom + 20;
    return 0;
}

void CIFPViewPane::OnDestroy()
{
    DeleteThumbnail();
    CIFPPaneWnd::OnDestroy();
}

void CIFPViewPane::UpdateImageViewRect(HBITMAP hImage)
{
    BITMAP bm;
    // Emptied first, so that every early return leaves the empty rectangle that the callers test
    // for.
    m_rcThumb.SetRectEmpty();
    if (!hImage || GetObject(hImage, sizeof bm, &bm) != sizeof bm || bm.bmWidth < 1 || bm.bmHeight == 0)
        return;
    const double w = bm.bmWidth, h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // The smaller ratio fits both sides: 800 x 400 gives 0.25, so 200 x 100 with 25 free above and
    // below. Small pictures are enlarged. A 1000 x 1 picture gets a height of 0 and so is not
    // shown.
    const double s = std::min(m_rcArea.Width() / w, m_rcArea.Height() / h);
    const int tw = (int)(w * s), th = (int)(h * s);
    const int x = m_rcArea.left + (m_rcArea.Width() - tw) / 2, y = m_rcArea.top + (m_rcArea.Height() - th) / 2;
    m_rcThumb.SetRect(x, y, x + tw, y + th);
}

void CIFPViewPane::UpdateThumbnail(HBITMAP hThumb)
{
    // The pane takes over the bitmap. Passing the present one again keeps it and only works out
    // its place anew.
    if (hThumb != m_hThumb)
        DeleteThumbnail();
    m_hThumb = hThumb;
    UpdateImageViewRect(hThumb);
}

void CIFPViewPane::UpdateThumbnail(const _tagFltImageInfo* info)
{
    DeleteThumbnail();
    if (!info)
        return;
    m_hImage = info->hImage;
    UpdateImageViewRect(m_hImage);
    if (m_rcThumb.IsRectEmpty())
        return;
    DIBSECTION ds;
    HBITMAP thumb = nullptr;
    if (DibGetSection(m_hImage, &ds))
        thumb = DibCreateSized(m_hImage, m_rcThumb.Width(), m_rcThumb.Height());
    CDC* dc = thumb ? DibOpenMemoryDC(thumb) : nullptr;
    if (!dc) {
        if (thumb)
            DeleteObject(thumb);
        // Gives the message an error to show when the failed call left none.
        if (!GetLastError())
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        FltShowLastError(this);
        PostCancel();
        return;
    }
    const int h = ds.dsBm.bmHeight;
    BITMAPINFO bi = {};
    bi.bmiHeader = ds.dsBmih;
    bi.bmiHeader.biCompression = BI_RGB;
    dc->SetStretchBltMode(COLORONCOLOR);
    StretchDIBitsBanded(dc->GetSafeHdc(), 0, 0, m_rcThumb.Width(), m_rcThumb.Height(), 0, 0, ds.dsBm.bmWidth, h,
                        ds.dsBm.bmBits, &bi, DIB_RGB_COLORS, SRCCOPY);
    DIBSECTION ss;
    if (info->hSelImage && info->hSelRgn && DibGetSection(info->hSelImage, &ss)) {
        // The selection picture over its region, scaled as the thumbnail.
        HRGN scaled = FltScaleRegion(info->hSelRgn, (float)m_rcThumb.Width() / ds.dsBm.bmWidth);
        // The region was scaled by the width ratio alone, which serves both directions because the
        // thumbnail keeps the proportions. Without a scaled region the selection is left out.
        if (scaled) {
            RECT box;
            GetRgnBox(scaled, &box);
            // The selection picture is stretched over the region's bounding box; the clip keeps
            // the pixels outside the region's shape.
            SelectClipRgn(dc->GetSafeHdc(), scaled);
            BITMAPINFO si = {};
            si.bmiHeader = ss.dsBmih;
            si.bmiHeader.biCompression = BI_RGB;
            StretchDIBitsBanded(dc->GetSafeHdc(), box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0,
                                ss.dsBm.bmWidth, ss.dsBm.bmHeight, ss.dsBm.bmBits, &si, DIB_RGB_COLORS, SRCCOPY);
            SelectClipRgn(dc->GetSafeHdc(), nullptr);
            DeleteObject(scaled);
        }
    }
    DibCloseMemoryDC(dc);
    m_hThumb = thumb;
}

void CIFPViewPane::UpdateImageView(BOOL bErase)
{
    InvalidateRect(&m_rcArea, bErase);
    UpdateWindow();
}

LRESULT CIFPViewPane::OnViewUpdate(WPARAM, LPARAM lParam)
{
    if (lParam)
        UpdateThumbnail((const _tagFltImageInfo*)lParam);
    // A new thumbnail shows the unfiltered picture, so the filter is applied again before
    // painting; without lParam the present thumbnail is kept.
    OnApply(TRUE);
    InvalidateRect(&m_rcArea, FALSE);
    UpdateWindow();
    return 0;
}

void CIFPViewPane::DoPaint(CDC* dc)
{
    CIFPPaneWnd::DoPaint(dc);
    HDC hdc = dc->GetSafeHdc();
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FltDrawPreviewFrame(hdc, m_rcArea);
    int saved = SaveDC(hdc);
    DIBSECTION ds;
    if (m_hThumb && DibGetSection(m_hThumb, &ds) && !m_rcThumb.IsRectEmpty()) {
        BITMAPINFO bi = {};
        bi.bmiHeader = ds.dsBmih;
        bi.bmiHeader.biCompression = BI_RGB;
        SetStretchBltMode(hdc, COLORONCOLOR);
        StretchDIBitsBanded(hdc, m_rcThumb.left, m_rcThumb.top, m_rcThumb.Width(), m_rcThumb.Height(), 0, 0,
                            ds.dsBm.bmWidth, ds.dsBm.bmHeight, ds.dsBm.bmBits, &bi, DIB_RGB_COLORS, SRCCOPY);
        // Takes the thumbnail out of the clip so that the black fill reaches only the margins
        // around it. With no thumbnail the whole area turns black. RestoreDC undoes the exclusion.
        ExcludeClipRect(hdc, m_rcThumb.left, m_rcThumb.top, m_rcThumb.right, m_rcThumb.bottom);
    }
    FillRect(hdc, &m_rcArea, black);
    RestoreDC(hdc, saved);
}

LRESULT CIFPViewPane::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_FLT_VIEWUPDATE:
        return OnViewUpdate(wParam, lParam);
    case WM_FLT_VIEWSELECTREGION:
        return OnViewSelectRegion(wParam, lParam);
    }
    return CIFPPaneWnd::WindowProc(message, wParam, lParam);
}
