// Blur, sharpness, edge (one level slider) and hue and saturation (three
// sliders over the thumbnail): the pixels are the toolbox's image effects,
// rendered through CQTEffects.
#include "basic.h"
#include <dibroutines.h>
#include <kemuifrw/global.h>
#include <math.h>
#include <memory>

namespace {

// Shared by the three level filters, so a change here alters what blur, sharpness and edge all ask
// of the host.
const DWORD kLevelFlags = PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTFRAME |
                          PLGFLT_FLAG_WANTREGION;
const FltIdentity kBlur = {13, PLGFLT_KIND_BLUR, 48, 20049, kLevelFlags};
const FltIdentity kSharpness = {14, PLGFLT_KIND_SHARPNESS, 48, 20497, kLevelFlags};
const FltIdentity kEdge = {15, PLGFLT_KIND_EDGE, 48, 0, kLevelFlags};
const FltIdentity kSaturation = {10, PLGFLT_KIND_SATURATION, 48, 20260,
                                 PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_MOVIEPANE |
                                     PLGFLT_FLAG_WANTREGION};

const DWORD kSliderStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

}  // namespace

// ---------------------------------------------------------------------------
// The level filters

CIFPLevelFilter::CIFPLevelFilter(HINSTANCE hResource, CQTEffects* pEffects, const FltIdentity& id, DWORD code)
    : CIFPScrollViewPane(hResource), m_pEffects(pEffects), m_id(id), m_code(code), m_nTop(34), m_nStep(1)
{
}

CIFPLevelFilter::~CIFPLevelFilter()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

// The level filters differ in their identity and in the four-character code that ApplyEffect
// receives; the base class does the rest.
CIFPBlur::CIFPBlur(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPLevelFilter(hResource, pEffects, kBlur, FLT_FOURCC('b', 'l', 'u', 'r'))
{
}

CIFPSharpness::CIFPSharpness(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPLevelFilter(hResource, pEffects, kSharpness, FLT_FOURCC('s', 'h', 'r', 'p'))
{
}

CIFPEdge::CIFPEdge(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPLevelFilter(hResource, pEffects, kEdge, FLT_FOURCC('e', 'd', 'g', 'e'))
{
    // Set after the base constructor has stored 34 and 1, and early enough for OnCreate, which
    // reads both. The slider then sits 18 below the content top, and a line or page step moves it
    // by two levels.
    m_nTop = 18;
    m_nStep = 2;
}

BOOL CIFPLevelFilter::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, m_id, m_hResource);
}

BOOL CIFPLevelFilter::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, m_id.nName);
}

// The level is not checked against 0 to 7 here; ApplyFilter makes that check when it runs.
BOOL CIFPLevelFilter::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_slider.SetPos(((const _tagFltLevelParam*)block)->nLevel, TRUE);
    return TRUE;
}

// The size is returned even for a null block, so a caller can ask for it first and allocate
// afterwards.
DWORD CIFPLevelFilter::GetFilterParams(void* block)
{
    if (block)
        ((_tagFltLevelParam*)block)->nLevel = m_slider.GetPos();
    return sizeof(_tagFltLevelParam);
}

BOOL CIFPLevelFilter::IsParamChanged()
{
    return m_slider.GetPos() != 0;
}

// Works in place: hImage is both source and destination, and the same handle comes back, not a new
// bitmap. A null result with FLT_E_NOCHANGE means level 0, not a failure. Levels 1 to 7 become
// effect strengths 0 to 6, so slider position 3 is passed as 2.
HBITMAP CIFPLevelFilter::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    const int level = block ? ((const _tagFltLevelParam*)block)->nLevel : m_slider.GetPos();
    if (level == 0) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    if (level < 0 || level > 7 || !m_pEffects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return m_pEffects->ApplyEffect(m_code, hImage, hImage, level - 1, 0, 0) ? hImage : nullptr;
}

// Each rendering starts from the untouched source bitmap, so going from level 5 to level 2 shows
// level 2 alone and not both effects on top of each other. Level 0 and a failed effect both put
// the plain picture back, but only the failure returns FALSE.
BOOL CIFPLevelFilter::PreviewEffect(int level)
{
    if (!m_hPreviewTarget || !m_hPreviewSource)
        return FALSE;
    if (level == 0)
        return FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
    if (m_pEffects && m_pEffects->ApplyEffect(m_code, m_hPreviewSource, m_hPreviewTarget, level - 1, 0, 0))
        return TRUE;
    FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
    return FALSE;
}

// After an error the slider goes back to 0, in line with the plain picture that PreviewEffect
// restores. Errors other than FLT_E_NOTSUPPORTED are shown as lack of memory.
void CIFPLevelFilter::OnApply(BOOL bWaitCursor)
{
    const int level = m_slider.GetPos();
    if (level == 0) {
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
        return;
    }
    // Held by a pointer so that the cursor is optional yet lasts until the method returns.
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    if (!PreviewEffect(level)) {
        DWORD err = GetLastError();
        FltShowErrorMessage(this, nullptr, err == FLT_E_NOTSUPPORTED ? err : ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
        m_slider.SetPos(0, TRUE);
    }
}

void CIFPEdge::OnApply(BOOL)
{
    // The preview follows each slider change and each new picture (undo,
    // redo), without a wait cursor.
    const int level = m_slider.GetPos();
    // At level 0 PreviewEffect also returns FALSE when there are no preview bitmaps yet; the test
    // of level keeps that case from raising a message.
    if (!PreviewEffect(level) && level) {
        DWORD err = GetLastError();
        FltShowErrorMessage(this, nullptr, err == FLT_E_NOTSUPPORTED ? err : ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
        m_slider.SetPos(0, TRUE);
    }
}

// The base class goes first, and the slider is then placed inside m_rcContent. Returning -1 makes
// window creation fail.
int CIFPLevelFilter::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    const CRect& a = m_rcContent;
    if (!m_slider.Create(CRect(a.left, a.top + m_nTop, a.right, a.top + m_nTop + 24), this, 1000, kSliderStyle))
        return -1;
    // The same limits are tested in ApplyFilter, so the two have to change together.
    m_slider.SetRange(0, 7, FALSE);
    m_slider.SetTicFreq(1);
    m_slider.SetLineSize(m_nStep);
    m_slider.SetPageSize(m_nStep);
    m_slider.SetThumbImages(1, 2);
    m_slider.SetPos(0, TRUE);
    return 0;
}

void CIFPLevelFilter::OnDestroy()
{
    // The slider is missing when OnCreate stopped early, so its window is tested first.
    if (m_slider.GetSafeHwnd())
        m_slider.DestroyWindow();
    CIFPScrollViewPane::OnDestroy();
}

// ---------------------------------------------------------------------------
// Hue and saturation

CIFPSaturation::CIFPSaturation(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPViewPane(hResource), m_pEffects(pEffects), m_copy(), m_hThumb2(nullptr), m_hThumbRgn(nullptr)
{
}

// The copies are freed again after the window is gone, because they can exist without one; the
// cleared handles make the repeat harmless.
CIFPSaturation::~CIFPSaturation()
{
    if (GetSafeHwnd())
        DestroyWindow();
    DeleteDrawFltImageInfo();
}

BOOL CIFPSaturation::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kSaturation, m_hResource);
}

BOOL CIFPSaturation::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kSaturation.nName);
}

// Moves the sliders only; the thumbnail is not rendered again here. The order hue, saturation,
// lightness is the one that all methods of the class rely on.
BOOL CIFPSaturation::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const _tagFltSaturationParam* p = (const _tagFltSaturationParam*)block;
    m_sliders[0].SetPos(p->nHue, TRUE);
    m_sliders[1].SetPos(p->nSaturation, TRUE);
    m_sliders[2].SetPos(p->nLightness, TRUE);
    return TRUE;
}

DWORD CIFPSaturation::GetFilterParams(void* block)
{
    if (block) {
        _tagFltSaturationParam* p = (_tagFltSaturationParam*)block;
        p->nHue = m_sliders[0].GetPos();
        p->nSaturation = m_sliders[1].GetPos();
        p->nLightness = m_sliders[2].GetPos();
    }
    return sizeof(_tagFltSaturationParam);
}

BOOL CIFPSaturation::IsParamChanged()
{
    return m_sliders[0].GetPos() || m_sliders[1].GetPos() || m_sliders[2].GetPos();
}

// Turns slider positions into the three effect arguments. Hue is divided by three and rounded up:
// 180 gives 60, 1 gives 1, -180 gives -60, and -2 to 0 all give 0. Saturation and lightness move
// from -100..100 to 0..200, with 100 as the neutral value.
void CIFPSaturation::EffectValues(int hue, int sat, int light, long* out)
{
    out[0] = (long)ceil(hue / 3.0);
    out[1] = sat + 100;
    out[2] = light + 100;
}

// Changes hImage itself and returns the same handle. Block values are checked against the slider
// ranges set in OnCreate; positions read from the sliders are already held to them.
HBITMAP CIFPSaturation::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    // A block holds slider positions, as GetFilterParams writes them.
    long v[3];
    if (block) {
        const _tagFltSaturationParam* p = (const _tagFltSaturationParam*)block;
        if (p->nHue < -180 || p->nHue > 180 || p->nSaturation < -100 || p->nSaturation > 100 ||
            p->nLightness < -100 || p->nLightness > 100) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        EffectValues(p->nHue, p->nSaturation, p->nLightness, v);
    } else {
        EffectValues(m_sliders[0].GetPos(), m_sliders[1].GetPos(), m_sliders[2].GetPos(), v);
    }
    // Tested on the converted values, so a hue of -1 with the other two at 0 also counts as no
    // change, although IsParamChanged returns TRUE for it.
    if (v[0] == 0 && v[1] == 100 && v[2] == 100) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    if (!m_pEffects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return m_pEffects->ApplyEffect(FLT_FOURCC('h', 's', 'l', 'b'), hImage, nullptr, v[0], v[1], v[2]) ? hImage
                                                                                                     : nullptr;
}

// Frees what this class duplicated or scaled. The region in m_copy is borrowed from the caller, so
// its handle is dropped without being deleted, whereas m_hThumbRgn was made here and is deleted.
void CIFPSaturation::DeleteDrawFltImageInfo()
{
    if (m_copy.hImage)
        DeleteObject(m_copy.hImage);
    if (m_copy.hSelImage)
        DeleteObject(m_copy.hSelImage);
    m_copy = _tagFltImageInfo();
    if (m_hThumb2)
        DeleteObject(m_hThumb2);
    m_hThumb2 = nullptr;
    if (m_hThumbRgn)
        DeleteObject(m_hThumbRgn);
    m_hThumbRgn = nullptr;
}

// Takes private copies of the picture and the selection, so the thumbnail work does not touch the
// editor's bitmaps. Information without a picture falls back to the picture in m_info but keeps
// its own selection and region; null information takes all three from m_info.
void CIFPSaturation::UpdateFltImageInfo(const _tagFltImageInfo* info)
{
    HBITMAP picture = info && info->hImage ? info->hImage : m_info.fltImage.hImage;
    HBITMAP selection = info ? info->hSelImage : m_info.fltImage.hSelImage;
    HRGN region = info ? info->hSelRgn : m_info.fltImage.hSelRgn;
    DeleteDrawFltImageInfo();
    m_copy.hImage = picture ? DibDuplicate(picture) : nullptr;
    m_copy.hSelImage = selection ? DibDuplicate(selection) : nullptr;
    m_copy.hSelRgn = region;
    // A selection that was given but could not be copied counts as a failure too. If no error code
    // is set, lack of memory is filled in so that there is something to show, and the pane is then
    // cancelled.
    if (!m_copy.hImage || (selection && !m_copy.hSelImage)) {
        if (!GetLastError())
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        FltShowLastError(this);
        PostCancel();
    }
}

// The argument is ignored; m_copy is the source, and without it nothing happens. The base class
// makes the shown thumbnail, m_hThumb2 becomes a second copy for the effect to work on, and
// m_hThumbRgn is the selection at thumbnail size.
void CIFPSaturation::UpdateThumbnail(const _tagFltImageInfo*)
{
    if (!m_copy.hImage)
        return;
    CIFPViewPane::UpdateThumbnail(&m_copy);
    if (m_hThumb2)
        DeleteObject(m_hThumb2);
    m_hThumb2 = GetThumbnail() ? DibDuplicate(GetThumbnail()) : nullptr;
    if (m_hThumbRgn)
        DeleteObject(m_hThumbRgn);
    m_hThumbRgn = nullptr;
    BITMAP bm;
    if (m_copy.hSelImage && m_copy.hSelRgn && GetObject(m_copy.hImage, sizeof bm, &bm) && bm.bmWidth > 0) {
        // One factor serves both directions: a thumbnail 100 wide for a picture 400 wide gives
        // 0.25, so a region edge at 200 lands at 50. The region exists only with a selection, and
        // OnApply uses it as the sign that there is one.
        m_hThumbRgn = FltScaleRegion(m_copy.hSelRgn, (float)m_rcThumb.Width() / bm.bmWidth);
    }
    if (GetThumbnail() && !m_hThumb2) {
        FltShowLastError(this);
        PostCancel();
    }
}

void CIFPSaturation::UpdateThumbnail2()
{
    // The shown thumbnail: the picture, with the changed selection over it.
    HBITMAP thumb = GetThumbnail();
    if (!thumb || !m_hThumb2 || !m_hThumbRgn)
        return;
    CDC* dc = DibOpenMemoryDC(thumb);
    CDC* src = DibOpenMemoryDC(m_hThumb2);
    if (dc && src) {
        // The clip region limits the copy to the selection; outside it the shown thumbnail keeps
        // the unchanged picture.
        SelectClipRgn(dc->GetSafeHdc(), m_hThumbRgn);
        BITMAP bm;
        GetObject(m_hThumb2, sizeof bm, &bm);
        BitBlt(dc->GetSafeHdc(), 0, 0, bm.bmWidth, bm.bmHeight, src->GetSafeHdc(), 0, 0, SRCCOPY);
    }
    DibCloseMemoryDC(src);
    DibCloseMemoryDC(dc);
}

// The thumbnail is rebuilt before the effect is applied, so slider moves do not add up, and
// neutral values need nothing further.
void CIFPSaturation::OnApply(BOOL bWaitCursor)
{
    long v[3];
    EffectValues(m_sliders[0].GetPos(), m_sliders[1].GetPos(), m_sliders[2].GetPos(), v);
    UpdateThumbnail((const _tagFltImageInfo*)nullptr);
    if (v[0] == 0 && v[1] == 100 && v[2] == 100)
        return;
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    // With a selection the effect goes to the hidden copy, and UpdateThumbnail2 brings over just
    // the selected part; otherwise it goes straight to the shown thumbnail.
    HBITMAP target = m_hThumbRgn ? m_hThumb2 : GetThumbnail();
    if (!target)
        return;
    if (!m_pEffects || !m_pEffects->ApplyEffect(FLT_FOURCC('h', 's', 'l', 'b'), target, nullptr, v[0], v[1], v[2])) {
        // Rebuilt because a failed effect may have left the bitmap partly changed. The user gets
        // no message.
        UpdateThumbnail((const _tagFltImageInfo*)nullptr);
        return;
    }
    if (m_hThumbRgn)
        UpdateThumbnail2();
}

// The wait cursor appears only for the final rendering at the end of a scroll, not while the thumb
// is dragged. UpdateWindow paints at once, so the picture keeps up with the slider.
void CIFPSaturation::OnHScroll(UINT code, int, HWND)
{
    OnApply(code == SB_ENDSCROLL);
    InvalidateRect(&m_rcThumb, FALSE);
    UpdateWindow();
}

// Without new information the present copies stay, and the current slider values are simply
// rendered again.
LRESULT CIFPSaturation::OnViewUpdate(WPARAM, LPARAM lParam)
{
    if (lParam)
        UpdateFltImageInfo((const _tagFltImageInfo*)lParam);
    OnApply(TRUE);
    InvalidateRect(&m_rcArea, FALSE);
    UpdateWindow();
    return 0;
}

LRESULT CIFPSaturation::OnViewSelectRegion(WPARAM w, LPARAM l)
{
    // Before the window exists there is nothing to refresh; OnCreate takes its copies from m_info.
    if (!GetSafeHwnd())
        return 0;
    return OnViewUpdate(w, l);
}

int CIFPSaturation::OnCreate(LPCREATESTRUCT cs)
{
    // Done ahead of the base class, so that m_copy is filled should creation already ask for a
    // thumbnail; UpdateThumbnail does nothing without it.
    UpdateFltImageInfo(&m_info.fltImage);
    if (CIFPViewPane::OnCreate(cs) == -1)
        return -1;
    UpdateThumbnail((const _tagFltImageInfo*)nullptr);
    const CRect& a = m_rcContent;
    const UINT labels[3] = {20259, 20459, 20300};
    const int lo[3] = {-180, -100, -100}, hi[3] = {180, 100, 100};
    // Each row takes 58 units: the first label is at 16 to 32 and its slider at 34 to 58, then the
    // next label starts at 74.
    int top = 16;
    for (int i = 0; i < 3; ++i) {
        if (!CreateLabel(m_labels[i], labels[i], CRect(a.left, a.top + top, a.right, a.top + top + 16), this))
            return -1;
        top += 18;
        if (!m_sliders[i].Create(CRect(a.left, a.top + top, a.right, a.top + top + 24), this, 1000 + i,
                                 kSliderStyle))
            return -1;
        // ApplyFilter repeats these ranges for parameter blocks, so they must stay equal.
        m_sliders[i].SetRange(lo[i], hi[i], FALSE);
        // A single tick at 0 marks the neutral position.
        m_sliders[i].Slider().ClearTics();
        m_sliders[i].SetTic(0);
        m_sliders[i].SetLineSize(1);
        m_sliders[i].SetPageSize(10);
        m_sliders[i].SetThumbImages(1, 2);
        m_sliders[i].SetPos(0, TRUE);
        top += 24 + 16;
    }
    return 0;
}

void CIFPSaturation::OnDestroy()
{
    FltDestroyControls({&m_sliders[0], &m_sliders[1], &m_sliders[2], &m_labels[0], &m_labels[1], &m_labels[2]});
    DeleteDrawFltImageInfo();
    CIFPViewPane::OnDestroy();
}
