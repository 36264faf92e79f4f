// CIFPOverlay: the template overlay pane and filter, and its module.
#include "overlay.h"
#include <dibroutines.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/global.h>
#include <algorithm>
#include <new>

namespace {

// Lays a template picture over the part of a picture that a pane shows, both as a live preview and
// as the filter's result. Choosing a catalog item stores its thumbnail and a mask of its black
// pixels. Painting runs these through Compose, while ApplyFilter without a block reads the
// template again at full size and builds a fresh mask for it. Both take the source part from
// m_zoom, so the result shows what the preview shows. The pixel work stands in static functions
// that need no window; CheckComposition must accept the pictures before ComposePixels touches
// their bits.
const UINT kTitle = 20541;
const UINT kLabel = 20542;
const UINT kCatalogId = 1000;

// Pictures of 24 or 32 bits, the filters' own kind; the colour of a pixel
// is its first three bytes.
bool ColourPicture(HBITMAP hImage, DIBSECTION* ds)
{
    return FltGetPicture(hImage, ds) != FALSE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Composition

HBITMAP CIFPOverlay::GetTemplateMask(HBITMAP hTemplate)
{
    DIBSECTION ds;
    if (!ColourPicture(hTemplate, &ds))
        return nullptr;
    DIBSECTION md;
    HBITMAP mask = FltCreatePictureLike(hTemplate, ds.dsBm.bmWidth, ds.dsBm.bmHeight, &md);
    if (!mask)
        return nullptr;
    // One pixel step serves both pictures, because the mask is created with the template's depth.
    const int px = ds.dsBm.bmBitsPixel / 8;
    const LONG rows = ds.dsBm.bmHeight;
    for (LONG y = 0; y < rows; ++y) {
        // Rows are walked in storage order and row y of the mask answers row y of the template, so
        // no flip is needed here. Each picture's row length is worked out on its own.
        const BYTE* s = (const BYTE*)ds.dsBm.bmBits + (size_t)y * DibRowBytes(ds.dsBm);
        BYTE* d = (BYTE*)md.dsBm.bmBits + (size_t)y * DibRowBytes(md.dsBm);
        for (LONG x = 0; x < ds.dsBm.bmWidth; ++x, s += px, d += px) {
            // Only the colour counts: a 32-bit template's fourth byte is
            // whatever its reader left there.
            const BYTE v = (s[0] | s[1] | s[2]) ? 0 : 0xFF;
            // White lets the picture through the later "and"; black clears it, so that the
            // template's colour can be put in by the "or".
            d[0] = d[1] = d[2] = v;
            if (px == 4)
                d[3] = v;
        }
    }
    return mask;
}

namespace {

// The composition on the pixels of a DIB section of the template's size:
// the source part of the picture sampled at each pixel's centre (nearest
// neighbour), kept where the mask is white, with the template's colours
// laid over it ("and" with the mask, then "or" with the template).
void ComposePixels(const DIBSECTION& out, const DIBSECTION& pic, const RECT& source, const DIBSECTION& tmpl,
                   const DIBSECTION& mask)
{
    const LONG w = out.dsBm.bmWidth, h = out.dsBm.bmHeight;
    const LONG ph = pic.dsBm.bmHeight;
    const int op = out.dsBm.bmBitsPixel / 8, pp = pic.dsBm.bmBitsPixel / 8;
    const int tp = tmpl.dsBm.bmBitsPixel / 8, mp = mask.dsBm.bmBitsPixel / 8;
    // The sizes are doubles so that the divisions below keep their fractions; CheckComposition has
    // already ruled out an empty or reversed source.
    const double sw = source.right - source.left, sh = source.bottom - source.top;
    // The source column of each output column is the same in every row, so it is worked out once.
    // For a source from 20 to 81 and an output 40 wide, x = 0 gives 0.76, so column 20, and x = 39
    // gives 60.24, so column 80. The min keeps the last sample inside the source.
    std::vector<LONG> columns(w);
    for (LONG x = 0; x < w; ++x)
        columns[x] = source.left + std::min((LONG)sw - 1, (LONG)((x + 0.5) * sw / w));
    for (LONG y = 0; y < h; ++y) {
        // y counts from the top; the rows are stored bottom-up.
        const LONG sy = source.top + std::min((LONG)sh - 1, (LONG)((y + 0.5) * sh / h));
        // The source row counts from the top, so it is turned round for the bottom-up storage: in
        // a picture 71 rows high, row 11 from the top is stored row 59.
        const BYTE* prow = (const BYTE*)pic.dsBm.bmBits + (size_t)(ph - 1 - sy) * DibRowBytes(pic.dsBm);
        const BYTE* trow = (const BYTE*)tmpl.dsBm.bmBits + (size_t)(h - 1 - y) * DibRowBytes(tmpl.dsBm);
        const BYTE* mrow = (const BYTE*)mask.dsBm.bmBits + (size_t)(h - 1 - y) * DibRowBytes(mask.dsBm);
        BYTE* orow = (BYTE*)out.dsBm.bmBits + (size_t)(h - 1 - y) * DibRowBytes(out.dsBm);
        for (LONG x = 0; x < w; ++x) {
            // Each picture steps by its own pixel size, so pictures of 24 and 32 bits can be
            // mixed.
            const BYTE* p = prow + (size_t)columns[x] * pp;
            const BYTE* t = trow + (size_t)x * tp;
            const BYTE* m = mrow + (size_t)x * mp;
            BYTE* o = orow + (size_t)x * op;
            // Under a white mask the template byte is 0, so (p & 255) | 0 leaves the picture;
            // under a black one (p & 0) | t leaves the template. This holds only for a mask made
            // from this same template.
            for (int c = 0; c < 3; ++c)
                o[c] = (BYTE)((p[c] & m[c]) | t[c]);
            if (op == 4)
                o[3] = 0;
        }
    }
}

// The pictures of a composition checked: colour pictures, mask and
// template of one size, a source part inside the picture.
bool CheckComposition(HBITMAP hPicture, const RECT& source, HBITMAP hTemplate, HBITMAP hMask, DIBSECTION* pic,
                      DIBSECTION* tmpl, DIBSECTION* mask)
{
    // The three sections are filled in here for the caller, who may use them only when the whole
    // check succeeds.
    if (!ColourPicture(hPicture, pic) || !ColourPicture(hTemplate, tmpl) || !ColourPicture(hMask, mask))
        return false;
    // ComposePixels does no bounds checks of its own, so a smaller mask or a source reaching past
    // the picture would make it read outside the bits. Right and bottom are exclusive and may
    // equal the picture's width and height.
    if (mask->dsBm.bmWidth != tmpl->dsBm.bmWidth || mask->dsBm.bmHeight != tmpl->dsBm.bmHeight ||
        source.left < 0 || source.top < 0 || source.right > pic->dsBm.bmWidth ||
        source.bottom > pic->dsBm.bmHeight || source.right <= source.left || source.bottom <= source.top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return true;
}

}  // namespace

void CIFPOverlay::TemplateSuperimpose(HDC dc, HBITMAP hPicture, const RECT& source, HBITMAP hTemplate,
                                      HBITMAP hMask)
{
    DIBSECTION pic, tmpl, mask, out;
    HBITMAP target = dc ? (HBITMAP)GetCurrentObject(dc, OBJ_BITMAP) : nullptr;
    // The target must match the template exactly, since its size drives the loops that also index
    // the template and the mask. On a mismatch the target is left untouched, and the caller gets
    // no return value to tell.
    if (!CheckComposition(hPicture, source, hTemplate, hMask, &pic, &tmpl, &mask) || !ColourPicture(target, &out) ||
        out.dsBm.bmWidth != tmpl.dsBm.bmWidth || out.dsBm.bmHeight != tmpl.dsBm.bmHeight)
        return;
    // GDI may still hold batched drawing for these bitmaps; it has to be finished before their
    // bits are read or written directly.
    GdiFlush();
    ComposePixels(out, pic, source, tmpl, mask);
}

HBITMAP CIFPOverlay::Compose(HBITMAP hPicture, const RECT& source, HBITMAP hTemplate, HBITMAP hMask)
{
    DIBSECTION pic, tmpl, mask;
    if (!CheckComposition(hPicture, source, hTemplate, hMask, &pic, &tmpl, &mask))
        return nullptr;
    // The result has the template's size at the picture's depth.
    DIBSECTION out;
    // The caller owns the new bitmap and has to delete it.
    HBITMAP result = FltCreatePictureLike(hPicture, tmpl.dsBm.bmWidth, tmpl.dsBm.bmHeight, &out);
    if (!result) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    GdiFlush();
    ComposePixels(out, pic, source, tmpl, mask);
    return result;
}

// ---------------------------------------------------------------------------
// The filter

CIFPOverlay::CIFPOverlay(HINSTANCE hResource)
    : CIFPScrollViewPane(hResource), m_nTemplate(-1), m_hTemplate(nullptr), m_hMask(nullptr)
{
}

CIFPOverlay::~CIFPOverlay()
{
    // Only the mask is released here; m_hTemplate belongs to the catalog.
    DeleteMask();
}

void CIFPOverlay::DeleteMask()
{
    if (m_hMask)
        DeleteObject(m_hMask);
    // Clearing the handle lets the destructor follow OnDestroy without deleting the same mask
    // twice.
    m_hMask = nullptr;
}

BOOL CIFPOverlay::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    // The base class goes first, because the flags it sets are read back from info and extended
    // below.
    if (!CIFPScrollViewPane::GetFilterInfo(info))
        return FALSE;
    return FillFilterInfo(info, {5, PLGFLT_KIND_OVERLAY, 32, kTitle,
                                 info->dwFlags | PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE},
                          m_hResource);
}

BOOL CIFPOverlay::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kTitle);
}

CRect CIFPOverlay::SourceRect()
{
    // The rectangle is in picture pixels, not preview pixels, so the same part can be applied to a
    // template of any size.
    RECT rc;
    m_zoom.GetVisibleImageRect(&rc);
    return rc;
}

BOOL CIFPOverlay::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const _tagFltOverlayParam* p = (const _tagFltOverlayParam*)block;
    m_hTemplate = p->hTemplate;
    DeleteMask();
    m_hMask = p->hMask ? DibDuplicate(p->hMask) : nullptr;
    return TRUE;
}

DWORD CIFPOverlay::GetFilterParams(void* block)
{
    // Without a block only the size is answered, so a caller can ask how much room to provide. The
    // handles handed out remain the pane's own: the receiver must not delete them, and the mask is
    // gone once another template is chosen.
    if (block) {
        _tagFltOverlayParam* p = (_tagFltOverlayParam*)block;
        p->hTemplate = m_hTemplate;
        p->hMask = m_hMask;
        p->rcSource = SourceRect();
    }
    return sizeof(_tagFltOverlayParam);
}

HBITMAP CIFPOverlay::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    if (block) {
        const _tagFltOverlayParam* p = (const _tagFltOverlayParam*)block;
        // A block without a template hands back the input bitmap itself, so a caller must compare
        // the handles before deleting both.
        if (!p->hTemplate)
            return hImage;
        return Compose(hImage, p->rcSource, p->hTemplate, p->hMask);
    }
    // Without a block the pane's choice counts. An empty path covers both no choice and an item
    // the catalog no longer has.
    CString path = m_nTemplate >= 0 ? m_catalog.GetItemPath(m_nTemplate) : CString();
    if (path.IsEmpty()) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    DIBSECTION pic;
    if (!ColourPicture(hImage, &pic))
        return nullptr;
    // The template at full size, at the picture's depth; a template that
    // cannot be read fails with the reader's error.
    SetLastError(0);
    // The preview's thumbnail would give a result of thumbnail size, hence the second reading from
    // the file. The pane is passed along only while it has a window.
    HBITMAP full = KemGetImage(path, FALSE, pic.dsBm.bmBitsPixel == 32, GetSafeHwnd() ? this : nullptr, TRUE);
    if (!full) {
        // The error was cleared before the call, so a zero here means the reader gave no reason
        // and a general one is filled in.
        if (!GetLastError())
            SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // The stored mask has the thumbnail's size and would fail the size check against the full
    // template, so a mask is made for this one.
    HBITMAP mask = GetTemplateMask(full);
    HBITMAP result = mask ? Compose(hImage, SourceRect(), full, mask) : nullptr;
    // The error is saved before the clean-up, as DeleteObject may overwrite it.
    const DWORD err = GetLastError();
    if (mask)
        DeleteObject(mask);
    DeleteObject(full);
    SetLastError(result ? ERROR_SUCCESS : err);
    return result;
}

int CIFPOverlay::OnCreate(LPCREATESTRUCT cs)
{
    // The base class must come first: the layout below relies on m_rcContent and m_rcPreview.
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    const CRect& area = m_rcContent;
    CString text;
    KemGetString(kLabel, text);
    if (!m_label.Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(area.left, area.top + 2, area.right, area.top + 18),
                        this, 0xFFFF))
        return -1;
    m_label.SetTextColor(RGB(0, 0, 0));
    m_catalog.SetThumbnailSize(m_rcPreview.Width(), m_rcPreview.Height());
    // The list starts 20 below the content's top and ends 2 above its bottom, which is the 22 that
    // OnSize takes off the height.
    if (!m_catalog.CreateKem(CRect(area.left, area.top + 20, area.right, area.bottom - 2), this, kCatalogId,
                             WS_CHILD | WS_VISIBLE | WS_VSCROLL))
        return -1;
    m_nTemplate = -1;
    // Posted rather than called, so the folder is read only after the creation has returned.
    PostMessage(WM_FLT_POSTCREATE);
    return 0;
}

void CIFPOverlay::OnDestroy()
{
    CIFPScrollViewPane::OnDestroy();
    if (m_catalog.GetSafeHwnd())
        m_catalog.DestroyWindow();
    if (m_label.GetSafeHwnd())
        m_label.DestroyWindow();
    DeleteMask();
    // The thumbnail belonged to the catalog, so the handle is dropped and not deleted.
    m_hTemplate = nullptr;
    m_nTemplate = -1;
}

void CIFPOverlay::OnSize(int cx, int cy)
{
    CIFPScrollViewPane::OnSize(cx, cy);
    if (m_catalog.GetSafeHwnd()) {
        const CRect& area = m_rcContent;
        // Only the size changes, as SWP_NOMOVE keeps the place set in OnCreate. A content height
        // of 200 gives 178; one below 22 gives 0 rather than a negative height.
        m_catalog.SetWindowPos(nullptr, 0, 0, area.Width(), std::max(0, area.Height() - 22),
                               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

LRESULT CIFPOverlay::OnPostCreate(WPARAM, LPARAM)
{
    CString folder;
    KemGetFolderPath(KEM_FOLDER_OVERLAY_TEMPLATES, folder);
    if (!folder.IsEmpty()) {
        CKemWaitCursor wait;
        m_catalog.FillFromFolder(folder);
    }
    return 0;
}

void CIFPOverlay::OnItemChosen(int index)
{
    HBITMAP thumb = m_catalog.GetItemBitmap(index);
    // An item without a thumbnail leaves the earlier choice and its mask as they were.
    if (!thumb)
        return;
    DeleteMask();
    m_hTemplate = thumb;
    m_hMask = GetTemplateMask(thumb);
    m_overlayZoom.SetImageAndView(m_hTemplate, &m_rcPreview, 12);
    m_nTemplate = index;
    // The steps count against the template's real size as the preview
    // shows it (its width across the preview).
    PLGIIP_IMAGEINFO info = {};
    // A template 800 wide in a preview 200 wide gives 0.25, the zoom at which one picture pixel
    // falls on one template pixel.
    if (m_catalog.GetItemImageInfo(index, &info) && info.dwWidth)
        m_zoom.ScaleSteps((float)m_rcPreview.Width() / info.dwWidth);
    m_zoom.ApplyZoomType(12);
    // The zoom type just applied may show more of the picture than the template can be filled
    // from, so the limit follows at once.
    AdjustZoom();
    UpdateDrawViewRect();
    UpdateFrameOnViewPane(nullptr, nullptr);
    InvalidateRect(&m_rcPreview, TRUE);
    UpdateWindow();
}

void CIFPOverlay::AdjustZoom()
{
    if (m_nTemplate < 0 || !m_view.hImage)
        return;
    PLGIIP_IMAGEINFO info = {};
    BITMAP bm;
    if (!m_catalog.GetItemImageInfo(m_nTemplate, &info) || !GetObject(m_view.hImage, sizeof bm, &bm))
        return;
    // A negative height marks a top-down bitmap; only its size matters here.
    const LONG pw = bm.bmWidth, ph = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    RECT shown;
    m_zoom.GetVisibleImageRect(&shown);
    if (pw <= 0 || ph <= 0 || info.dwWidth == 0 || info.dwHeight == 0)
        return;
    // Reaching the picture's full extent in one direction is enough to set the limit. For a
    // picture of 1000 x 500, a template of 400 x 300 and a preview 200 wide, the larger ratio is
    // 0.6 and the zoom 0.6 * 0.5 = 0.3. The 200 x 150 preview then spans about 667 x 500 picture
    // pixels, so the template is filled both ways.
    if (shown.right - shown.left >= pw || shown.bottom - shown.top >= ph) {
        // Never less of the picture than covers the template.
        const float zoom = std::max((float)info.dwWidth / pw, (float)info.dwHeight / ph) *
                           ((float)m_rcPreview.Width() / info.dwWidth);
        m_zoom.SetZoom(zoom);
    }
}

BOOL CIFPOverlay::OnCommand(UINT id, UINT code, HWND control)
{
    switch (id) {
    case ID_FLT_ZOOMIN:
    case ID_FLT_ZOOMOUT:
    case ID_FLT_ZOOMFIT:
    case ID_FLT_ZOOMACTUAL: {
        // Without a template the commands keep their plain meaning from the base class.
        if (m_nTemplate < 0)
            return CIFPScrollViewPane::OnCommand(id, code, control);
        PLGIIP_IMAGEINFO info = {};
        if (id == ID_FLT_ZOOMIN)
            m_zoom.ZoomIn();
        else if (id == ID_FLT_ZOOMOUT)
            m_zoom.ZoomOut();
        else if (id == ID_FLT_ZOOMFIT)
            m_zoom.ApplyZoomType(12);
        else if (m_catalog.GetItemImageInfo(m_nTemplate, &info) && info.dwWidth)
            m_zoom.SetZoom((float)m_rcPreview.Width() / info.dwWidth);
        // Each of the four commands passes through the limit, so zooming out stops where the
        // picture just covers the template.
        AdjustZoom();
        OnZoom();
        InvalidateRect(&m_rcPreview, TRUE);
        return TRUE;
    }
    }
    return CIFPScrollViewPane::OnCommand(id, code, control);
}

void CIFPOverlay::DoPaint(CDC* dc)
{
    if (m_nTemplate < 0 || !m_hTemplate || !m_hMask || !m_view.hImage) {
        CIFPScrollViewPane::DoPaint(dc);
        return;
    }
    // The scroll view's own painting is skipped on purpose of the composition: it is called only
    // in the plain case above.
    CIFPPaneWnd::DoPaint(dc);
    FltDrawPreviewFrame(dc->GetSafeHdc(), m_rcPreview);
    // A selected part, when there is one, takes the place of the whole picture.
    HBITMAP picture = m_view.hSelImage ? m_view.hSelImage : m_view.hImage;
    HBITMAP composed = Compose(picture, SourceRect(), m_hTemplate, m_hMask);
    const int saved = dc->SaveDC();
    IntersectClipRect(dc->GetSafeHdc(), m_rcPreview.left, m_rcPreview.top, m_rcPreview.right, m_rcPreview.bottom);
    RECT frame;
    m_overlayZoom.GetFrameRect(&frame);
    if (composed) {
        BITMAP bm;
        GetObject(composed, sizeof bm, &bm);
        DrawPicture(dc, composed, frame, CRect(0, 0, bm.bmWidth, bm.bmHeight));
        DeleteObject(composed);
        // The drawn frame is cut out of the clip region, so the black fill reaches only the space
        // around it. When composing fails nothing is cut out and the whole preview turns black.
        ExcludeClipRect(dc->GetSafeHdc(), frame.left, frame.top, frame.right, frame.bottom);
    }
    FillRect(dc->GetSafeHdc(), &m_rcPreview, (HBRUSH)GetStockObject(BLACK_BRUSH));
    dc->RestoreDC(saved);
}

LRESULT CIFPOverlay::OnUpdate(WPARAM, LPARAM lParam)
{
    if (lParam) {
        UpdateViewFltImageInfo((const _tagFltImageInfo*)lParam);
        UpdateDrawViewRect();
    }
    // The new picture may be smaller than the last one, so the zoom limit is checked again before
    // the view is redrawn.
    AdjustZoom();
    UpdateImageView();
    return 0;
}

LRESULT CIFPOverlay::OnViewSelectRegion(WPARAM wParam, LPARAM lParam)
{
    return OnUpdate(wParam, lParam);
}

void CIFPOverlay::ScrollWindow(int dx, int dy)
{
    CIFPScrollViewPane::ScrollWindow(dx, dy);
    // The frame stays in place while the picture moves beneath it, so shifted pixels are not
    // enough and the preview has to be composed anew.
    if (m_nTemplate >= 0)
        InvalidateRect(&m_rcPreview, FALSE);
}

LRESULT CIFPOverlay::OnViewFrameChange(WPARAM wParam, LPARAM lParam)
{
    return CIFPScrollViewPane::OnViewFrameChange(wParam, lParam);
}

LRESULT CIFPOverlay::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FLT_POSTCREATE)
        return OnPostCreate(wParam, lParam);
    if (message == WM_ERASEBKGND && m_nTemplate >= 0 && wParam) {
        // The composed preview covers its rectangle whole: erasing it first
        // would only make it flicker.
        HDC dc = (HDC)wParam;
        const int saved = SaveDC(dc);
        ExcludeClipRect(dc, m_rcPreview.left, m_rcPreview.top, m_rcPreview.right, m_rcPreview.bottom);
        LRESULT r = CIFPScrollViewPane::WindowProc(message, wParam, lParam);
        RestoreDC(dc, saved);
        return r;
    }
    if (message == WM_NOTIFY && lParam) {
        const NMHDR* hdr = (const NMHDR*)lParam;
        if (hdr->idFrom == kCatalogId && hdr->code == (UINT)LVN_ITEMCHANGED) {
            // Only an item that becomes both selected and focused counts.
            const NMLISTVIEW* nm = (const NMLISTVIEW*)lParam;
            const UINT both = KEMIC_FOCUSED | KEMIC_SELECTED;
            // One click can send several change notices; asking for both states passes over those
            // that only deselect an item or move the focus.
            if ((nm->uNewState & both) == both)
                OnItemChosen(nm->iItem);
            return 0;
        }
    }
    return CIFPScrollViewPane::WindowProc(message, wParam, lParam);
}
