// Monochrome and sepia: a picture toned in place, or a movie written
// again with the toolbox's tone effect ("cmme", "cmse") over its video.
#include "basic.h"
#include <kemuifrw/global.h>
#include <memory>
#include <stdio.h>

namespace {

const DWORD kToneFlags = PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTFRAME |
                         PLGFLT_FLAG_WANTREGION;
const FltIdentity kGrayScale = {17, PLGFLT_KIND_MONOCHROME, 64, 20332, kToneFlags};
const FltIdentity kSepia = {16, PLGFLT_KIND_SEPIA, 64, 20494, kToneFlags};

}  // namespace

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
    if (!CIFPScrollViewPane::QueryPane(info))
        return FALSE;
    FillPaneButtons(info, m_hResource, m_bSepia ? kSepia.nName : kGrayScale.nName);
    return TRUE;
}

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
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    if (!FltCopyPixels(m_hPreviewTarget, m_hPreviewSource) || !ApplyFilter(m_hPreviewTarget, nullptr, nullptr, 0)) {
        FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
    }
}

void* CIFPToneFilter::ApplyMovieFilter(void* movie, const char* path, void*, PLGPROGRESSPROC, LONG_PTR)
{
    if (!movie || !path || !*path || !m_pEffects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    void* copy = m_pEffects->CopyMovie(movie);
    if (!copy)
        return nullptr;
    if (!m_pEffects->FitMovieMatrix(copy)) {
        DWORD err = GetLastError();
        m_pEffects->DisposeMovie(copy);
        SetLastError(err);
        return nullptr;
    }
    // The intermediate movie goes under a name of its own beside the
    // output, never over a file of the user's.
    CString temp = FltIntermediateMoviePath(path).c_str();
    if (temp.IsEmpty()) {
        DWORD err = GetLastError();
        m_pEffects->DisposeMovie(copy);
        SetLastError(err ? err : ERROR_CANNOT_MAKE);
        return nullptr;
    }
    BOOL written = m_pEffects->WriteMovie(copy, temp);
    DWORD err = GetLastError();
    m_pEffects->DisposeMovie(copy);
    void* result = nullptr;
    if (written) {
        void* opened = m_pEffects->OpenMovie(temp);
        if (opened) {
            void* toned = m_pEffects->AddVideoEffect(opened, m_bSepia ? FLT_FOURCC('c', 'm', 's', 'e')
                                                                       : FLT_FOURCC('c', 'm', 'm', 'e'));
            err = GetLastError();
            if (toned != opened)
                m_pEffects->DisposeMovie(opened);
            if (toned) {
                BOOL ok = m_pEffects->WriteMovie(toned, path);
                err = GetLastError();
                m_pEffects->DisposeMovie(toned);
                if (ok)
                    result = movie;
            }
        } else {
            err = GetLastError();
        }
    }
    DeleteFileA(temp);
    SetLastError(result ? ERROR_SUCCESS : err);
    return result;
}
