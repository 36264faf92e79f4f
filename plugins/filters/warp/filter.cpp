// CIFPWarp, the Distortion pane: Auto (from the camera's values, computed
// once at full size and kept) and Manual (a slider, previewed on the
// thumbnail); and the module.
#include "warp.h"
#include <dibroutines.h>
#include <fltpixels.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <picturesave.h>
#include <math.h>
#include <memory>
#include <new>

namespace {

// Corrects radial distortion in a picture, with the strength taken from a block, the slider or the
// camera's recorded values. Creating the window reads the camera's values, copies the editor's
// picture into m_hCopy and posts the message that starts the Auto correction. Corrections run
// through Correct, which brackets the remap with m_guard because the progress dialog pumps
// messages and the pane may be destroyed meanwhile. The preview code therefore asks m_guard
// whether the pane has gone before it touches controls again. m_hAutoResult holds the full-size
// Auto picture until a change is applied or the pane closes.
const UINT kTitle = 20174;
const UINT kStatus = 10024;
const DWORD kFlags = PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE;

enum { IDC_WARP_AUTO = 1000, IDC_WARP_MANUAL = 1001, IDC_WARP_SLIDER = 1005 };


// GetObject fills a whole DIBSECTION for a DIB section but answers a smaller size for a
// device-dependent bitmap, so the size test tells them apart.
bool Section(HBITMAP h, DIBSECTION* ds)
{
    return h && GetObject(h, sizeof *ds, ds) == sizeof *ds && ds->dsBm.bmBits;
}

// A picture like the source with its pixels; null (last error 8) when it
// cannot be made.
HBITMAP CopyPicture(HBITMAP source)
{
    HBITMAP copy = WarpCreateLikeDIB(source, 0);
    if (copy && !FltCopyPixels(copy, source)) {
        DeleteObject(copy);
        copy = nullptr;
    }
    if (!copy)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return copy;
}

}  // namespace

// The finite test is needed beside the limit, because a comparison with NaN is false and would let
// it through. Entries past count are not looked at, so a block with count 1 may carry an unusable
// fK2.
BOOL WarpUsableCoefficients(const float* k, int count)
{
    if (count < 1 || count > 2)
        return FALSE;
    for (int i = 0; i < count; ++i)
        if (!isfinite(k[i]) || fabsf(k[i]) > kWarpMaxCoefficient)
            return FALSE;
    return TRUE;
}

// Turns recorded hundredths into values: the first three for macro mode 1, the last three
// otherwise. With mode 1, -800, -1500, -2000 gives -8, -15, -20. Six zeros count as nothing
// recorded; three chosen zeros still succeed when one of the others is set.
BOOL WarpCameraValues(DWORD macro, const short* e, float* values)
{
    if (!e || !values)
        return FALSE;
    bool any = false;
    for (int i = 0; i < 6; ++i)
        any = any || e[i] != 0;
    if (!any)
        return FALSE;
    const short* three = macro == 1 ? e : e + 3;
    for (int i = 0; i < 3; ++i)
        values[i] = (float)(three[i] * 0.01);
    return TRUE;
}

CIFPWarp::CIFPWarp(HINSTANCE hResource)
    : CIFPViewPane(hResource), m_bManualActive(FALSE), m_bCameraValues(FALSE), m_values{0, 0, 0},
      m_coefficients{0, 0}, m_hAutoResult(nullptr), m_hCopy(nullptr), m_nLastPos(0),
      m_bControls(FALSE), m_guard(kTitle, kStatus, 0)
{
}

CIFPWarp::~CIFPWarp()
{
    if (GetSafeHwnd())
        DestroyWindow();
    m_guard.Close();
    DeleteAutoResult();
    if (m_hCopy)
        DeleteObject(m_hCopy);
}

BOOL CIFPWarp::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, {6, PLGFLT_KIND_WARP, 32, kTitle, kFlags}, m_hResource);
}

BOOL CIFPWarp::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kTitle);
}

// Moves the slider to fK1 and selects Manual; fK2 and dwCount are not read. An fK1 of -0.1 becomes
// position -50, and clamping before the cast makes huge values end at 100 or -100.
BOOL CIFPWarp::SetFilterParams(void* block)
{
    const _tagFltWarpParam* p = (const _tagFltWarpParam*)block;
    if (!p || !isfinite(p->fK1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!m_bControls) {
        SetLastError(FLT_E_NOTINITIALIZED);
        return FALSE;
    }
    double pos = p->fK1 * 500.0;
    pos = pos < -100 ? -100 : pos > 100 ? 100 : pos;
    m_slider.SetPos((int)pos, TRUE);
    m_manual.SetCheck(1);
    m_auto.SetCheck(0);
    return TRUE;
}

// A null block just asks for the size. The factor 0.002f must match ApplyFilter and OnHScroll:
// position 25 gives 0.05, and the block then reproduces the pane's pixels.
DWORD CIFPWarp::GetFilterParams(void* block)
{
    if (block) {
        _tagFltWarpParam* p = (_tagFltWarpParam*)block;
        p->fK1 = (m_bControls ? m_slider.GetPos() : 0) * 0.002f;
        p->fK2 = 0;
        p->dwCount = 1;
    }
    return sizeof(_tagFltWarpParam);
}

BOOL CIFPWarp::IsParamChanged()
{
    return IsAutoChecked() || (m_bControls && m_slider.GetPos() != 0);
}

void CIFPWarp::DeleteAutoResult()
{
    if (m_hAutoResult)
        DeleteObject(m_hAutoResult);
    m_hAutoResult = nullptr;
}

int CALLBACK CIFPWarp::FilterCallback(int position, int total, LONG_PTR pane)
{
    CIFPWarp* self = (CIFPWarp*)pane;
    return self ? self->m_guard.Step(self, position, total) : 0;
}

// Returns a new bitmap that the caller must delete, or null with the last error set. k comes back
// normalised for this picture's size, so pass a copy and do not use it for a second picture.
HBITMAP CIFPWarp::Correct(HBITMAP source, float* k, int count, PLGPROGRESSPROC progress, LONG_PTR user)
{
    HBITMAP dest = WarpCreateLikeDIB(source, 0);
    if (!dest)
        return nullptr;
    WARPPROGRESS state = {};
    m_guard.Begin();
    BOOL ok = WarpRemapDIB(&state, source, dest, k, count, progress, user);
    m_guard.End();
    DWORD error = ok ? 0 : GetLastError();
    if (m_guard.Cancelled()) {
        ok = FALSE;
        error = ERROR_CANCELLED;
    }
    if (!ok) {
        DeleteObject(dest);
        // Set after DeleteObject so that the deletion cannot replace the code. The remap sets no
        // error when its callback stops it, so zero is reported as a cancel.
        SetLastError(error ? error : ERROR_CANCELLED);
        return nullptr;
    }
    return dest;
}

// Takes the strength from the block first, then Manual, then Auto. The answer is hImage itself
// when the kept Auto pixels were copied into it, otherwise a new bitmap, so callers must compare
// handles before deleting either.
HBITMAP CIFPWarp::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC progress, LONG_PTR user)
{
    // A second correction while the first one's dialog pumps messages is
    // refused.
    DIBSECTION ds;
    if (m_guard.Busy() || !FltGetPicture(hImage, &ds))
        return nullptr;
    float k[2] = {0, 0};
    int count = 1;
    if (block) {
        const _tagFltWarpParam* p = (const _tagFltWarpParam*)block;
        k[0] = p->fK1;
        k[1] = p->fK2;
        count = p->dwCount > 2 ? 2 : (int)p->dwCount;
        if (count < 1) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
    } else if (IsManualChecked()) {
        k[0] = m_slider.GetPos() * 0.002f;
        if (k[0] == 0) {
            SetLastError(FLT_E_NOCHANGE);
            return nullptr;
        }
        progress = FilterCallback;
        user = (LONG_PTR)this;
    } else if (IsAutoChecked()) {
        if (m_hAutoResult) {
            // The kept result serves a picture of its own size and depth;
            // any other picture is corrected afresh.
            CKemWaitCursor wait;
            DIBSECTION cache;
            if (Section(m_hAutoResult, &cache) && FltSameShape(cache, ds) && FltCopyPixels(hImage, m_hAutoResult))
                return hImage;
        }
        // The fit overwrites its input, so it gets a copy; m_values must keep the camera's numbers
        // for later fits.
        float values[3] = {m_values[0], m_values[1], m_values[2]};
        WarpFitCoefficients(kWarpSampleRadii, values, 3, k, 2);
        count = 2;
        progress = FilterCallback;
        user = (LONG_PTR)this;
    } else {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    if (!WarpUsableCoefficients(k, count)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return Correct(hImage, k, count, progress, user);
}

void CIFPWarp::ShowThumbnailOf(HBITMAP picture)
{
    _tagFltImageInfo info = {picture, nullptr, nullptr};
    UpdateThumbnail(&info);
}

// Makes the kept Auto result from m_hCopy, either on the message OnCreate posts or from OnAutoMode
// when no result is kept. The result is stored before OnAutoMode is called, which then finds and
// shows it, so the two do not call each other endlessly.
void CIFPWarp::OnPostCreate()
{
    if (!IsAutoChecked() || m_guard.IsRunning() || !m_hCopy)
        return;
    float values[3] = {m_values[0], m_values[1], m_values[2]};
    WarpFitCoefficients(kWarpSampleRadii, values, 3, m_coefficients, 2);
    float k[2] = {m_coefficients[0], m_coefficients[1]};
    HBITMAP copy = m_hCopy;
    HBITMAP result = Correct(copy, k, 2, FilterCallback, (LONG_PTR)this);
    if (m_guard.IsPaneGone()) {
        // The pane went while the preview was made: what it left is ours.
        if (result)
            DeleteObject(result);
        // OnDestroy leaves m_hCopy alone while a correction reads it, so it is freed here. The
        // comparison spares a copy that has replaced it in the meantime.
        if (m_hCopy == copy) {
            DeleteObject(m_hCopy);
            m_hCopy = nullptr;
        }
        return;
    }
    if (!result) {
        m_auto.SetCheck(0);
        m_manual.SetCheck(1);
        OnManualMode();
        return;
    }
    DeleteAutoResult();
    m_hAutoResult = result;
    OnAutoMode();
}

void CIFPWarp::OnAutoMode()
{
    m_bManualActive = FALSE;
    if (m_bControls)
        m_slider.SetPos(0, TRUE);
    if (!m_hAutoResult) {
        OnPostCreate();
        return;
    }
    ShowThumbnailOf(m_hAutoResult);
    UpdateImageView(TRUE);
}

// A repeated click on Manual must return early; otherwise the uncorrected preview would come back
// while the slider still shows a strength.
void CIFPWarp::OnManualMode()
{
    if (m_bManualActive)
        return;
    ShowThumbnailOf(m_hCopy);
    UpdateImageView(TRUE);
    m_bManualActive = TRUE;
    OnHScroll(SB_ENDSCROLL, 0, m_slider.GetSafeHwnd());
}

// Tracking codes do no more than switch Auto to Manual; the costly preview waits for SB_ENDSCROLL
// at a position other than the last one handled.
void CIFPWarp::OnHScroll(UINT code, int pos, HWND)
{
    if (!m_bControls || m_guard.IsRunning())
        return;
    if (IsAutoChecked()) {
        m_auto.SetCheck(0);
        m_manual.SetCheck(1);
        m_nLastPos = 0;
        m_bManualActive = TRUE;
    }
    if (code != SB_ENDSCROLL || pos == m_nLastPos)
        return;
    m_nLastPos = pos;
    // The preview's progress window takes the focus while it is shown: a
    // number being typed into the box gets it back, so that the next key
    // goes on into the box.
    struct KeepFocus {
        HWND pane, focus;
        ~KeepFocus()
        {
            // This also runs after the pane was destroyed, hence the checks that both windows
            // exist and still belong together.
            if (focus && ::IsWindow(pane) && ::IsWindow(focus) && ::IsChild(pane, focus) && ::GetFocus() != focus)
                ::SetFocus(focus);
        }
    } keep = {m_hWnd, ::GetFocus()};
    float k[2] = {pos * 0.002f, 0};
    // Starting from the uncorrected picture keeps strengths from adding up: going from 25 to 30
    // applies 0.06, not 0.06 on top of 0.05.
    ShowThumbnailOf(m_hCopy);
    if (k[0] != 0 && GetThumbnail()) {
        // The thumbnail's own copy is corrected: the pane may go while the
        // progress dialog pumps messages.
        HBITMAP source = CopyPicture(GetThumbnail());
        HBITMAP corrected = source ? Correct(source, k, 1, FilterCallback, (LONG_PTR)this) : nullptr;
        if (source)
            DeleteObject(source);
        if (m_guard.IsPaneGone()) {
            if (corrected)
                DeleteObject(corrected);
            return;
        }
        if (!corrected) {
            m_slider.SetPos(0, TRUE);
            // m_nLastPos holds the failed nonzero position, so 0 is handled and restores the plain
            // preview. With k1 at 0 no correction runs, which ends the recursion.
            OnHScroll(SB_ENDSCROLL, 0, m_slider.GetSafeHwnd());
            return;
        }
        UpdateThumbnail(corrected);
    }
    m_guard.Close();
    UpdateImageView(TRUE);
}

void CIFPWarp::OnApply(BOOL bWaitCursor)
{
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    // With the kept result gone, OnAutoMode computes a new one from m_hCopy. Manual goes back to 0
    // so that the same strength is not applied twice.
    DeleteAutoResult();
    if (IsManualChecked()) {
        m_slider.SetPos(0, TRUE);
        OnHScroll(SB_ENDSCROLL, 0, m_slider.GetSafeHwnd());
    } else if (IsAutoChecked()) {
        OnAutoMode();
    }
}

LRESULT CIFPWarp::OnViewUpdate(WPARAM, LPARAM lParam)
{
    if (m_guard.IsRunning())
        return 0;
    const _tagFltImageInfo* info = (const _tagFltImageInfo*)lParam;
    if (info) {
        HBITMAP copy = info->hImage ? CopyPicture(info->hImage) : nullptr;
        if (!copy)
            return 0;
        if (m_hCopy)
            DeleteObject(m_hCopy);
        m_hCopy = copy;
        // Needed here because OnHScroll returns before refreshing the thumbnail when Manual's last
        // position is already 0.
        ShowThumbnailOf(m_hCopy);
    }
    OnApply(TRUE);
    UpdateImageView(TRUE);
    return 0;
}

// With a.top at 0, Auto spans 16 to 34, Manual 42 to 60 and the slider 90 to 114. m_bControls is
// set last, so the other methods treat the slider as absent until creation has fully succeeded.
BOOL CIFPWarp::CreateControlClass()
{
    const CRect& a = m_rcContent;
    const int L = a.left, R = a.right, T = a.top + 16;
    bool ok = m_auto.CreateKem(GetResString(20030), CRect(L, T, R, T + 18), this, IDC_WARP_AUTO, KEMBS_RADIO,
                               KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP) &&
              m_manual.CreateKem(GetResString(20312), CRect(L, T + 26, R, T + 44), this, IDC_WARP_MANUAL,
                                 KEMBS_RADIO, KEM_BUTTON_STYLE | WS_TABSTOP);
    ok = ok && m_slider.Create(CRect(L, T + 26 + 48, R, T + 26 + 48 + 24), this, IDC_WARP_SLIDER,
                               WS_CHILD | WS_VISIBLE | WS_TABSTOP);
    if (!ok) {
        DestroyControlClass();
        return FALSE;
    }
    m_slider.SetThumbImages(3, 4);
    m_bControls = TRUE;
    return TRUE;
}

void CIFPWarp::DestroyControlClass()
{
    m_bControls = FALSE;
    FltDestroyControls({&m_auto, &m_manual, &m_slider});
}

// One object can serve several windows in turn, so the previous pane's state is reset here.
// Returning -1 makes Windows destroy the new window.
int CIFPWarp::OnCreate(LPCREATESTRUCT cs)
{
    m_guard.PaneCreated();
    if (CIFPViewPane::OnCreate(cs) == -1)
        return -1;
    m_bManualActive = FALSE;
    m_nLastPos = 0;
    DeleteAutoResult();
    m_bCameraValues = FALSE;
    m_values[0] = m_values[1] = m_values[2] = 0;
    if (!CreateControlClass())
        return -1;
    if (GetExifTag()) {
        m_auto.SetCheck(1);
    } else {
        m_auto.SetCheck(0);
        m_auto.EnableWindow(FALSE);
        m_manual.SetCheck(1);
        m_values[0] = m_values[1] = m_values[2] = 0;
    }
    m_slider.SetRange(-100, 100, FALSE);
    m_slider.SetPos(0, FALSE);
    m_slider.SetTic(0);
    m_slider.SetLineSize(1);
    m_slider.SetPageSize(10);
    if (m_hCopy)
        DeleteObject(m_hCopy);
    m_hCopy = m_info.fltImage.hImage ? CopyPicture(m_info.fltImage.hImage) : nullptr;
    if (m_hCopy)
        ShowThumbnailOf(m_hCopy);
    // Posted rather than called, because the correction pumps messages and the window should
    // finish its creation first.
    PostMessage(WM_FLT_POSTCREATE);
    return 0;
}

void CIFPWarp::OnDestroy()
{
    CIFPViewPane::OnDestroy();
    // Destroyed from within the progress dialog's message pump, the running
    // correction releases what it works on.
    if (!m_guard.PaneDestroyed()) {
        if (m_hCopy)
            DeleteObject(m_hCopy);
        m_hCopy = nullptr;
    }
    DeleteAutoResult();
    DestroyControlClass();
}

BOOL CIFPWarp::OnCommand(UINT id, UINT code, HWND control)
{
    if (code == BN_CLICKED || code == BN_DOUBLECLICKED) {
        if (id == IDC_WARP_AUTO) {
            OnAutoMode();
            return TRUE;
        }
        if (id == IDC_WARP_MANUAL) {
            OnManualMode();
            return TRUE;
        }
    }
    return CIFPViewPane::OnCommand(id, code, control);
}

LRESULT CIFPWarp::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_FLT_POSTCREATE) {
        OnPostCreate();
        return 0;
    }
    return CIFPViewPane::WindowProc(message, wParam, lParam);
}

// Both the macro mode and the distortion values must be present; OnCreate offers Auto on a TRUE
// answer and disables it otherwise.
BOOL CIFPWarp::GetExifTag()
{
    m_bCameraValues = FALSE;
    const char* path = m_info.lpszImagePath;
    if (!path || !*path)
        return FALSE;
    CPlgSupervisor* supervisor = nullptr;
    CMediaImportPlgMgr* import = nullptr;
    CMediaExportPlgMgr* exporter = nullptr;
    if (!KemTakeMediaManagers(&supervisor, &import, &exporter)) {
        if (supervisor)
            supervisor->Release();
        return FALSE;
    }
    PLGIIP_EXIFINFO macro = {}, aberration = {};
    BOOL found = FALSE;
    if (void* image = import->OpenImage(path, nullptr, 0)) {
        found = import->GetExifInfo(image, WARP_EXIF_MACROMODE, &macro) &&
                import->GetExifInfo(image, WARP_EXIF_ABERRATION, &aberration);
        import->CloseImage(image);
    }
    supervisor->Release();
    // Six 16-bit values, as the camera writes them; anything else is not
    // read as distortion.
    if (!found || aberration.dwCount != 6 || (aberration.dwType != 3 && aberration.dwType != 8))
        return FALSE;
    // Types 3 and 8 are TIFF's unsigned and signed 16-bit integers, so the mode sits in the first
    // word; other types are read as 32 bits.
    const DWORD mode = (macro.dwType == 3 || macro.dwType == 8) ? macro.value.w[0] : macro.value.dw[0];
    m_bCameraValues = WarpCameraValues(mode, aberration.value.s, m_values);
    return m_bCameraValues;
}
