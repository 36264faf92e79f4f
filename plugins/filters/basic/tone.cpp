// Monochrome and sepia: a picture toned in place, or a movie written
// again with the toolbox's tone effect ("cmme", "cmse") over its video.
#include "basic.h"
#include <kemuifrw/global.h>
#include <fltmovie.h>
#include <memory>
#include <stdio.h>

namespace {

const DWORD kToneFlags = PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTFRAME |
                         PLGFLT_FLAG_WANTREGION;
const FltIdentity kGrayScale = {17, PLGFLT_KIND_MONOCHROME, 64, 20332, kToneFlags};
const FltIdentity kSepia = {16, PLGFLT_KIND_SEPIA, 64, 20494, kToneFlags};

}  // namespace

// One class serves both filters: bSepia picks the identity, the toning of pixels and the movie
// effect, so the three cannot disagree.
CIFPToneFilter::CIFPToneFilter(HINSTANCE hResource, CQTEffects* pEffects, bool sepia)
    : CIFPScrollViewPane(hResource), m_pEffects(pEffects), m_bSepia(sepia)
{
}

BOOL CIFPToneFilter::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, m_bSepia ? kSepia : kGrayScale, m_hResource);
}

BOOL CIFPToneFilter::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, m_bSepia ? kSepia.nName : kGrayScale.nName);
}

// Tones the bitmap's own pixels and returns the same handle, so a caller must not free both. Null
// means FltGetPicture did not accept the picture.
HBITMAP CIFPToneFilter::ApplyFilter(HBITMAP hImage, void*, PLGPROGRESSPROC, LONG_PTR)
{
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    if (m_bSepia)
        FltApplySepia(&ds.dsBm, (BYTE*)ds.dsBm.bmBits);
    else
        FltApplyGrayScale(&ds.dsBm, (BYTE*)ds.dsBm.bmBits);
    return hImage;
}

void CIFPToneFilter::OnApply(BOOL bWaitCursor)
{
    // Without bWaitCursor the pointer is null and nothing happens; otherwise the cursor object
    // lives until the function returns.
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    // Starts from the untouched source each time, so applying twice does not tone an already toned
    // picture. After a failure the source is copied over the target again.
    if (!FltCopyPixels(m_hPreviewTarget, m_hPreviewSource) || !ApplyFilter(m_hPreviewTarget, nullptr, nullptr, 0)) {
        FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
    }
}

void* CIFPToneFilter::ApplyMovieFilter(void* movie, const char* path, void*, PLGPROGRESSPROC, LONG_PTR)
{
    CQTEffects* effects = m_pEffects;
    const DWORD code = m_bSepia ? FLT_FOURCC('c', 'm', 's', 'e') : FLT_FOURCC('c', 'm', 'm', 'e');
    // The lambda holds its own copies of the pointer and the code and does not use this.
    return FltRewriteMovie(effects, movie, path, FALSE,
                           [effects, code](void* opened) { return effects->AddVideoEffect(opened, code); });
}
