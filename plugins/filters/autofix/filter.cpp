// CIFPAutoFix, the Instant Fix pane: a preview corrected as soon as the
// pane opens, Apply copying it into the editor's picture; and the module.
#include "autofix.h"
#include <dibroutines.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <fltmovie.h>
#include <new>

namespace {

const UINT kTitle = 20280;
const UINT kStatus = 10131;
const DWORD kFlags = PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_MOVIEPANE |
                     PLGFLT_FLAG_WANTZOOM | PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTREGION;


}  // namespace

CIFPAutoFix::CIFPAutoFix(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPScrollViewPane(hResource), m_pEffects(pEffects), m_bPreviewDone(FALSE), m_bStale(FALSE),
      m_guard(kTitle, kStatus, CFltRunGuard::kActivate | CFltRunGuard::kStepWithinTotal)
{
}

BOOL CIFPAutoFix::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, {19, PLGFLT_KIND_AUTOFIX, 64, kTitle, kFlags}, m_hResource);
}

BOOL CIFPAutoFix::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kTitle);
}

int CIFPAutoFix::OnCreate(LPCREATESTRUCT cs)
{
    m_guard.PaneCreated();
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    // The pane object can outlive its window, so a new window must not inherit the old preview's
    // state.
    m_bPreviewDone = FALSE;
    return 0;
}

void CIFPAutoFix::OnDestroy()
{
    m_bPreviewDone = FALSE;
    // A correction may still be running further up the stack while its dialog pumps messages;
    // Preview asks the guard about this before it touches the pane again.
    m_guard.PaneDestroyed();
    CIFPScrollViewPane::OnDestroy();
}

// The pane travels through the callback's user value. A result other than 0 stops the correction
// at that row.
int CALLBACK CIFPAutoFix::FilterCallback(int position, int total, LONG_PTR pane)
{
    CIFPAutoFix* self = (CIFPAutoFix*)pane;
    return self ? self->m_guard.Step(self, position, total) : 0;
}

// Corrects hImage in place and returns the same handle, or nullptr. Preview calls it for its own
// bitmap, and the host for the real picture.
HBITMAP CIFPAutoFix::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC progress, LONG_PTR user)
{
    // A second correction while the first one's dialog pumps messages is
    // refused.
    DIBSECTION ds;
    if (m_guard.Busy() || !FltGetPicture(hImage, &ds))
        return nullptr;
    // Preview clears m_bPreviewDone before it calls in here, so its own call does not take this
    // shortcut.
    if (m_bPreviewDone && !m_view.hSelImage && m_hPreviewTarget) {
        // The preview already holds the corrected picture, when it is of
        // this picture's size and depth; otherwise it is corrected anew.
        DIBSECTION cache;
        if (GetObject(m_hPreviewTarget, sizeof cache, &cache) == sizeof cache && cache.dsBm.bmBits &&
            FltSameShape(cache, ds) && FltCopyPixels(hImage, m_hPreviewTarget))
            return hImage;
    }
    // Without a block the pane's own callback takes the place of whatever was passed in.
    if (!block) {
        progress = FilterCallback;
        user = (LONG_PTR)this;
    }
    // In a movie host the variant without sharpening is used.
    const bool frame = (m_info.dwPaneFlags & FLTPANE_FLAG_MOVIEHOST) != 0;
    m_guard.Begin();
    BOOL done = frame ? AutoFixCorrectFrame(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, progress, user)
                      : AutoFixCorrect(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, progress, user);
    m_guard.End();
    // A cancel noted by the guard counts even when the correction itself ran to its end.
    if (m_guard.Cancelled())
        done = FALSE;
    if (!done) {
        SetLastError(ERROR_CANCELLED);
        return nullptr;
    }
    return hImage;
}

LRESULT CIFPAutoFix::Preview(LPARAM lParam)
{
    if (m_guard.IsRunning()) {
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
    // Starts again from the unchanged source; otherwise each new preview would correct a picture
    // that is already corrected.
    if (m_hPreviewTarget && m_hPreviewSource && m_hPreviewTarget != m_hPreviewSource)
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
    HBITMAP target = m_hPreviewTarget;
    HBITMAP done = target ? ApplyFilter(target, nullptr, FilterCallback, (LONG_PTR)this) : nullptr;
    // The window was destroyed during the correction, so nothing of the view may be touched any
    // more.
    if (m_guard.IsPaneGone())
        return 0;
    // m_bStale was set by a nested call of this method if the picture changed meanwhile. The
    // result is then dropped, and m_bPreviewDone stays FALSE, which makes Apply correct the
    // picture itself.
    if (done && !m_bStale) {
        m_bPreviewDone = TRUE;
    } else {
        UpdateDrawFltImageInfo(nullptr);
    }
    m_guard.Close();
    UpdateDrawViewRect();
    UpdateImageView();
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

// Passes the message on without calling Preview, so no correction starts here.
LRESULT CIFPAutoFix::OnViewFrameChange(WPARAM wParam, LPARAM lParam)
{
    return CIFPScrollViewPane::OnViewFrameChange(wParam, lParam);
}

// Here the pane's callback steps in only when the caller gave none, whatever block holds. The work
// on the opened movie is in the lambda, bracketed by the guard as in ApplyFilter.
void* CIFPAutoFix::ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC progress,
                                    LONG_PTR user)
{
    if (!progress) {
        progress = FilterCallback;
        user = (LONG_PTR)this;
    }
    return FltRewriteMovie(m_pEffects, movie, path, m_guard.IsRunning(), [&](void* opened) {
        m_guard.Begin();
        void* fixed = AutoFixMovieFrames(opened, progress, user);
        m_guard.End();
        DWORD err = GetLastError();
        if (m_guard.Cancelled()) {
            // A cancel outranks a finished result.
            fixed = nullptr;
            err = ERROR_CANCELLED;
        }
        SetLastError(err);
        return fixed;
    });
}

CIFPMAutoFix::CIFPMAutoFix(AFX_EXTENSION_MODULE* pModule)
    : CIFPFilterModule(pModule), m_pEffects(nullptr), m_pAutoFix(nullptr)
{
}

CIFPMAutoFix::~CIFPMAutoFix()
{
    // Called here because virtual calls still reach this class's DeleteFilters; in the base
    // destructor they no longer would.
    Exit();
}

std::vector<CPFltBase*> CIFPMAutoFix::CreateFilters()
{
    // The effects object comes first because the filter keeps a pointer to it. If an allocation
    // fails, the returned list holds a null pointer.
    m_pEffects = new (std::nothrow) CQTEffects;
    m_pAutoFix = m_pEffects ? new (std::nothrow) CIFPAutoFix(GetResourceHandle(), m_pEffects) : nullptr;
    return {m_pAutoFix};
}

void CIFPMAutoFix::DeleteFilters()
{
    // The filter goes before the effects object it points to. The pointers are cleared, so a
    // second call does nothing.
    delete m_pAutoFix;
    m_pAutoFix = nullptr;
    if (m_pEffects)
        m_pEffects->Release();
    delete m_pEffects;
    m_pEffects = nullptr;
}
