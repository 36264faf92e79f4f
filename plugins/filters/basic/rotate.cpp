// Rotate: quarter, half and three-quarter turns clockwise of a picture (a
// new one at the picture's depth) or of a movie's display.
#include "basic.h"
#include <dibroutines.h>
#include <kemgloss.h>
#include <kemuictl/draw.h>

namespace {

// Turns pictures and movies by the angle of a block or, without one, by m_nAngle, the turn pending
// in the pane. A button click goes through OnCommand to OnRotate, which turns the thumbnail and
// adds the step to m_nAngle; ApplyFilter and ApplyMovieFilter read that sum later. A picture comes
// back as a new bitmap, while a movie is itself turned when no path is given and through a copy
// when one is.
const FltIdentity kRotate = {1, PLGFLT_KIND_ROTATE, 32, 20454,
                             PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_MOVIE | PLGFLT_FLAG_IMAGEPANE |
                                 PLGFLT_FLAG_MOVIEPANE | PLGFLT_FLAG_WANTREGION};

const UINT kButtonIds[3] = {1020, 1021, 1022};
const UINT kButtonTexts[3] = {20457, 20456, 20455};
// The three arrays and the icons in DoPaint share one index, so they must be reordered together.
// 270 clockwise is a quarter turn to the left.
const int kButtonSteps[3] = {90, 270, 180};

}  // namespace

CIFPRotate::CIFPRotate(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPViewPane(hResource), m_pEffects(pEffects), m_nAngle(0)
{
}

CIFPRotate::~CIFPRotate()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CIFPRotate::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    if (!FillFilterInfo(info, kRotate, m_hResource))
        return FALSE;
    // The module tests expect zero in dwReserved1 from Rotate and an untouched word from the other
    // filters.
    info->dwReserved1 = info->dwReserved3 = 0;
    return TRUE;
}

BOOL CIFPRotate::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kRotate.nName);
}

BOOL CIFPRotate::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_nAngle = (int)((const _tagFltRotateParam*)block)->dwAngle;
    return TRUE;
}

DWORD CIFPRotate::GetFilterParams(void* block)
{
    if (block)
        ((_tagFltRotateParam*)block)->dwAngle = (DWORD)m_nAngle;
    return sizeof(_tagFltRotateParam);
}

HBITMAP CIFPRotate::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    const DWORD angle = block ? ((const _tagFltRotateParam*)block)->dwAngle : (DWORD)m_nAngle;
    // Tested before the picture, so angle 0 reports no change whatever hImage is. 360 is not
    // folded to 0 but refused below.
    if (angle == 0) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    if (angle != 90 && angle != 180 && angle != 270) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return DibRotate(hImage, ds.dsBm.bmBitsPixel, (int)angle);
}

void* CIFPRotate::ApplyMovieFilter(void* movie, const char* path, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    const int angle = block ? (int)((const _tagFltRotateParam*)block)->dwAngle : m_nAngle;
    if (!movie || !m_pEffects || (angle != 90 && angle != 180 && angle != 270)) {
        SetLastError(angle == 0 && movie ? FLT_E_NOCHANGE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (!path) {
        m_pEffects->FitMovieMatrix(movie);
        return m_pEffects->RotateMovie(movie, angle);
    }
    // Written, a copy is turned: the editor's movie stays as it was, also
    // when the write fails.
    void* copy = m_pEffects->CopyMovie(movie);
    if (!copy)
        return nullptr;
    m_pEffects->FitMovieMatrix(copy);
    BOOL written = m_pEffects->RotateMovie(copy, angle) && m_pEffects->WriteMovie(copy, path);
    // Kept before DisposeMovie, which could replace the last error. If the failed step left none,
    // ERROR_WRITE_FAULT stands in, so a failure never reports 0.
    const DWORD error = GetLastError();
    m_pEffects->DisposeMovie(copy);
    if (!written) {
        SetLastError(error ? error : ERROR_WRITE_FAULT);
        return nullptr;
    }
    // The pending turn is now in the written file. The movie passed in is returned as the sign of
    // success, not the copy, which is already gone.
    m_nAngle = 0;
    return movie;
}

void CIFPRotate::OnRotate(int step)
{
    if (HBITMAP thumb = GetThumbnail()) {
        DIBSECTION ds;
        if (!DibGetSection(thumb, &ds))
            return;
        // Turned before m_nAngle changes, so that on failure the angle still matches the thumbnail
        // shown.
        HBITMAP turned = DibRotate(thumb, ds.dsBm.bmBitsPixel, step);
        if (!turned) {
            FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
            Invalidate();
            return;
        }
        UpdateThumbnail(turned);
    }
    // Steps add up within one full turn: 270 and then 180 make 450, which leaves 90. Four quarter
    // turns leave 0, which ApplyFilter reports as no change.
    m_nAngle = (m_nAngle + step) % 360;
    if (GetSafeHwnd())
        UpdateImageView(TRUE);
}

void CIFPRotate::OnApply(BOOL)
{
    // A new picture shows the pending turn at once.
    int angle = m_nAngle;
    // Cleared first because OnRotate adds its step: a pending 90 would otherwise become 180.
    m_nAngle = 0;
    if (angle)
        OnRotate(angle);
}

int CIFPRotate::OnCreate(LPCREATESTRUCT cs)
{
    m_nAngle = 0;
    if (CIFPViewPane::OnCreate(cs) == -1)
        return -1;
    return CreateButtonColumn(m_buttons, kButtonTexts, kButtonIds, 3, this, m_rcContent) ? 0 : -1;
}

void CIFPRotate::OnDestroy()
{
    FltDestroyControls({&m_buttons[0], &m_buttons[1], &m_buttons[2]});
    CIFPViewPane::OnDestroy();
}

BOOL CIFPRotate::OnCommand(UINT id, UINT code, HWND control)
{
    for (int i = 0; i < 3; ++i) {
        // A quick second click arrives as BN_DOUBLECLICKED and counts as another turn; without it,
        // fast clicking would lose steps.
        if (id == kButtonIds[i] && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
            OnRotate(kButtonSteps[i]);
            return TRUE;
        }
    }
    return CIFPViewPane::OnCommand(id, code, control);
}

void CIFPRotate::DoPaint(CDC* dc)
{
    CIFPViewPane::DoPaint(dc);
    for (int i = 0; i < 3; ++i) {
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON28", 0, 0}, i};
        KemDrawIconImage(dc, CPoint(m_rcContent.left + 12, m_rcContent.top + 34 + 48 * i), &icon);
    }
}
