// CIFPAutoFix, the Instant Fix pane: a preview corrected as soon as the
// pane opens, Apply copying it into the editor's picture; and the module.
#include "autofix.h"
#include <dibroutines.h>
#include <kemgloss.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <new>
#include <string>

namespace {

const UINT kTitle = 20280;
const UINT kStatus = 10131;
const DWORD kFlags = PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_MOVIEPANE |
                     PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTREGION;


}  // namespace

CIFPAutoFix::CIFPAutoFix(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPScrollViewPane(hResource), m_pEffects(pEffects), m_pProgress(nullptr), m_bPreviewDone(FALSE),
      m_bCorrecting(FALSE), m_bDestroyed(FALSE), m_bStale(FALSE)
{
}

CIFPAutoFix::~CIFPAutoFix()
{
    CloseProgress();
}

BOOL CIFPAutoFix::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, {19, PLGFLT_KIND_AUTOFIX, 64, kTitle, kFlags}, m_hResource);
}

BOOL CIFPAutoFix::QueryPane(_tagFltPaneWndInfo* info)
{
    if (!CIFPScrollViewPane::QueryPane(info))
        return FALSE;
    FillPaneButtons(info, m_hResource, kTitle);
    return TRUE;
}

int CIFPAutoFix::OnCreate(LPCREATESTRUCT cs)
{
    m_bDestroyed = FALSE;
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    m_bPreviewDone = FALSE;
    return 0;
}

void CIFPAutoFix::OnDestroy()
{
    m_bPreviewDone = FALSE;
    if (m_bCorrecting) {
        // Destroyed from within the progress dialog's message pump: the
        // running correction stops at its next step and touches nothing of
        // the pane after that; the dialog is closed where it was opened.
        m_bDestroyed = TRUE;
    } else {
        CloseProgress();
    }
    CIFPScrollViewPane::OnDestroy();
}

BOOL CIFPAutoFix::CloseProgress()
{
    return FltCloseProgress(m_pProgress);
}

int CALLBACK CIFPAutoFix::FilterCallback(int position, int total, LONG_PTR pane)
{
    CIFPAutoFix* self = (CIFPAutoFix*)pane;
    if (!self)
        return 0;
    if (self->m_bDestroyed)
        return 1;
    if (total > 0 && !self->m_pProgress) {
        self->m_pProgress = FltOpenProgress(self, kTitle, kStatus, total);
        if (self->m_pProgress)
            self->m_pProgress->SetActiveWindow();
    }
    if (!self->m_pProgress)
        return 0;
    if (self->m_pProgress->CheckCancelButton() || self->m_bDestroyed)
        return 1;
    if (position > 0 && position <= total)
        self->m_pProgress->StepIt();
    return 0;
}

HBITMAP CIFPAutoFix::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC progress, LONG_PTR user)
{
    if (m_bCorrecting) {
        // A second correction while the first one's dialog pumps messages.
        SetLastError(ERROR_BUSY);
        return nullptr;
    }
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    if (m_bPreviewDone && !m_view.hSelImage && m_hPreviewTarget) {
        // The preview already holds the corrected picture, when it is of
        // this picture's size and depth; otherwise it is corrected anew.
        DIBSECTION cache;
        if (GetObject(m_hPreviewTarget, sizeof cache, &cache) == sizeof cache && cache.dsBm.bmBits &&
            FltSameShape(cache, ds) && FltCopyPixels(hImage, m_hPreviewTarget))
            return hImage;
    }
    if (!block) {
        progress = FilterCallback;
        user = (LONG_PTR)this;
    }
    const bool frame = (m_info.dwPaneFlags & FLTPANE_FLAG_MOVIEHOST) != 0;
    m_bCorrecting = TRUE;
    BOOL done = frame ? AutoFixCorrectFrame(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, progress, user)
                      : AutoFixCorrect(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, progress, user);
    m_bCorrecting = FALSE;
    if (CloseProgress() || m_bDestroyed)
        done = FALSE;
    if (!done) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    return hImage;
}

LRESULT CIFPAutoFix::Preview(LPARAM lParam)
{
    if (m_bCorrecting) {
        // The picture changed under a running correction: what it gives no
        // longer belongs to the picture shown.
        m_bStale = TRUE;
        return 0;
    }
    m_bPreviewDone = FALSE;
    m_bStale = FALSE;
    CKemWaitCursor wait;
    if (lParam)
        UpdateViewFltImageInfo((const _tagFltImageInfo*)lParam);
    UpdateDrawViewRect();
    if (m_hPreviewTarget && m_hPreviewSource && m_hPreviewTarget != m_hPreviewSource)
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
    HBITMAP target = m_hPreviewTarget;
    HBITMAP done = target ? ApplyFilter(target, nullptr, FilterCallback, (LONG_PTR)this) : nullptr;
    if (m_bDestroyed)
        return 0;
    if (done && !m_bStale) {
        m_bPreviewDone = TRUE;
    } else {
        UpdateDrawFltImageInfo(nullptr);
    }
    CloseProgress();
    UpdateDrawViewRect();
    InvalidateRect(&m_rcPreview, TRUE);
    m_bPictureUpdated = TRUE;
    UpdateWindow();
    return 0;
}

LRESULT CIFPAutoFix::OnUpdate(WPARAM, LPARAM lParam)
{
    return Preview(lParam);
}

LRESULT CIFPAutoFix::OnViewSelectRegion(WPARAM, LPARAM lParam)
{
    return Preview(lParam);
}

LRESULT CIFPAutoFix::OnViewFrameChange(WPARAM wParam, LPARAM lParam)
{
    return CIFPScrollViewPane::OnViewFrameChange(wParam, lParam);
}

void* CIFPAutoFix::ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC progress,
                                    LONG_PTR user)
{
    if (!progress) {
        progress = FilterCallback;
        user = (LONG_PTR)this;
    }
    if (!path || !*path || !movie || !m_pEffects) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (m_bCorrecting) {
        SetLastError(ERROR_BUSY);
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
    const std::string temp = FltIntermediateMoviePath(path);
    if (temp.empty()) {
        DWORD err = GetLastError();
        m_pEffects->DisposeMovie(copy);
        SetLastError(err ? err : ERROR_CANNOT_MAKE);
        return nullptr;
    }
    BOOL written = m_pEffects->WriteMovie(copy, temp.c_str());
    DWORD err = GetLastError();
    m_pEffects->DisposeMovie(copy);
    void* result = nullptr;
    if (written) {
        void* opened = m_pEffects->OpenMovie(temp.c_str());
        err = GetLastError();
        if (opened) {
            m_bCorrecting = TRUE;
            void* fixed = AutoFixMovieFrames(opened, progress, user);
            m_bCorrecting = FALSE;
            err = GetLastError();
            if (CloseProgress() || m_bDestroyed) {
                fixed = nullptr;
                err = ERROR_CANCELLED;
            }
            if (fixed) {
                if (m_pEffects->WriteMovie(fixed, path))
                    result = movie;
                else
                    err = GetLastError();
            }
            m_pEffects->DisposeMovie(opened);
        }
    }
    DeleteFileA(temp.c_str());
    SetLastError(result ? ERROR_SUCCESS : err);
    return result;
}

CIFPMAutoFix::CIFPMAutoFix(AFX_EXTENSION_MODULE* pModule)
    : CIFPFilterModule(pModule), m_pEffects(nullptr), m_pAutoFix(nullptr)
{
}

CIFPMAutoFix::~CIFPMAutoFix()
{
    Exit();
}

std::vector<CPFltBase*> CIFPMAutoFix::CreateFilters()
{
    m_pEffects = new (std::nothrow) CQTEffects;
    m_pAutoFix = m_pEffects ? new (std::nothrow) CIFPAutoFix(GetResourceHandle(), m_pEffects) : nullptr;
    return {m_pAutoFix};
}

void CIFPMAutoFix::DeleteFilters()
{
    delete m_pAutoFix;
    m_pAutoFix = nullptr;
    if (m_pEffects)
        m_pEffects->Release();
    delete m_pEffects;
    m_pEffects = nullptr;
}
