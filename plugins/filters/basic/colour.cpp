// Brightness and contrast, gamma and colour balance: pictures changed in
// place through 256-entry tables, previewed on the zoomable preview.
#include "basic.h"
#include <dibroutines.h>
#include <kemuifrw/global.h>
#include <math.h>
#include <memory>

namespace {

// The three filters report the same flags, through the identities below. GetFilterInfo is filled
// from the whole identity, while QueryPane takes only its nName for the pane buttons.
const DWORD kPreviewFlags = PLGFLT_FLAG_PIXEL | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_WANTZOOM |
                            PLGFLT_FLAG_WANTFRAME | PLGFLT_FLAG_WANTREGION;
const FltIdentity kBrightness = {9, PLGFLT_KIND_BRIGHTNESS, 48, 20051, kPreviewFlags};
const FltIdentity kGamma = {11, PLGFLT_KIND_GAMMA, 48, 20245, kPreviewFlags};
const FltIdentity kColorBalance = {12, PLGFLT_KIND_COLORBALANCE, 48, 20088, kPreviewFlags};

const DWORD kSliderStyle = WS_CHILD | WS_VISIBLE | WS_TABSTOP;

// A slider row of the colour panes: range, start 0, ticks, steps and the
// two thumb images.
BOOL MakeSlider(CIFPSliderEdit& slider, CWnd* parent, UINT id, const CRect& area, int top, int min, int max,
                std::initializer_list<int> ticks)
{
    // Rows are placed relative to the pane's content area and are 24 high. On failure the caller's
    // OnCreate returns -1, which stops the pane from being created.
    if (!slider.Create(CRect(area.left, area.top + top, area.right, area.top + top + 24), parent, id, kSliderStyle))
        return FALSE;
    slider.SetRange(min, max, FALSE);
    // Existing ticks go first, so that only the positions in the list are marked.
    slider.Slider().ClearTics();
    for (int t : ticks)
        slider.SetTic(t);
    slider.SetLineSize(1);
    slider.SetPageSize(10);
    slider.SetThumbImages(1, 2);
    // Zero is the neutral position, which IsParamChanged and ApplyFilter treat as no change, so a
    // new pane starts without an effect. The range passed in therefore has to include 0.
    slider.SetPos(0, TRUE);
    return TRUE;
}

}  // namespace

// ---------------------------------------------------------------------------
// Brightness and contrast

CIFPBrightness::CIFPBrightness(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPScrollViewPane(hResource), m_pEffects(pEffects)
{
}

// The window is destroyed here, not left to the base destructor, because at this point the object
// is still a CIFPBrightness: its own OnDestroy can run and its slider and label members still
// exist.
CIFPBrightness::~CIFPBrightness()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CIFPBrightness::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kBrightness, m_hResource);
}

// The base class fills the pane information first; the buttons are added only if that succeeded.
BOOL CIFPBrightness::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kBrightness.nName);
}

// Moves the sliders only; the sliders are the sole store of the two values, and the preview is not
// redrawn from here. The limits of -100 to 100 are tested in ApplyFilter.
BOOL CIFPBrightness::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const _tagFltBrightnessParam* p = (const _tagFltBrightnessParam*)block;
    m_sliders[0].SetPos(p->nBrightness, TRUE);
    m_sliders[1].SetPos(p->nContrast, TRUE);
    return TRUE;
}

// Returns the block size even for a null block, so a caller can ask for the size before
// allocating. Only the two values are written; other fields of the block stay as the caller left
// them.
DWORD CIFPBrightness::GetFilterParams(void* block)
{
    if (block) {
        _tagFltBrightnessParam* p = (_tagFltBrightnessParam*)block;
        p->nBrightness = m_sliders[0].GetPos();
        p->nContrast = m_sliders[1].GetPos();
    }
    return sizeof(_tagFltBrightnessParam);
}

BOOL CIFPBrightness::IsParamChanged()
{
    return m_sliders[0].GetPos() != 0 || m_sliders[1].GetPos() != 0;
}

// Changes the picture in place and returns the same handle, so a caller must not delete both input
// and result. A block takes precedence over the sliders. Null means nothing was changed, and for
// neutral or out-of-range values the last error is set here to tell the two apart.
HBITMAP CIFPBrightness::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    int b = m_sliders[0].GetPos(), c = m_sliders[1].GetPos();
    if (block) {
        b = ((const _tagFltBrightnessParam*)block)->nBrightness;
        c = ((const _tagFltBrightnessParam*)block)->nContrast;
    }
    // Neutral values are reported before the picture is even looked at.
    if (!b && !c) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    if (b < -100 || b > 100 || c < -100 || c > 100) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    FltAdjustBrightnessContrast(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, b, c);
    return hImage;
}

// Rebuilds the preview from the untouched source each time, so adjustments do not add up: moving
// the slider from 20 to 30 shows 30, not 50.
void CIFPBrightness::OnApply(BOOL bWaitCursor)
{
    const int b = m_sliders[0].GetPos(), c = m_sliders[1].GetPos();
    if (!b && !c) {
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
        return;
    }
    // The wait cursor lasts until the function returns; without bWaitCursor the pointer is simply
    // empty.
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    DIBSECTION ds;
    // The order matters: the target must exist, then receive the source pixels, and only then are
    // its bits fetched for the in-place change.
    if (!m_hPreviewTarget || !FltCopyPixels(m_hPreviewTarget, m_hPreviewSource) ||
        !DibGetSection(m_hPreviewTarget, &ds)) {
        FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
        // Back to neutral, so the pane no longer claims a change that the preview could not show.
        m_sliders[0].SetPos(0, TRUE);
        m_sliders[1].SetPos(0, TRUE);
        return;
    }
    FltAdjustBrightnessContrast(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, b, c);
}

// The base class runs first, and the layout then reads m_rcContent. The second label and slider
// sit 58 below the first pair (16 and 34, then 74 and 92).
int CIFPBrightness::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    const CRect& a = m_rcContent;
    if (!CreateLabel(m_labels[0], 20050, CRect(a.left, a.top + 16, a.right, a.top + 32), this) ||
        !MakeSlider(m_sliders[0], this, 1000, a, 34, -100, 100, {-90, -60, -30, 0, 30, 60, 90}) ||
        !CreateLabel(m_labels[1], 20107, CRect(a.left, a.top + 74, a.right, a.top + 90), this) ||
        !MakeSlider(m_sliders[1], this, 1001, a, 92, -100, 100, {-90, -60, -30, 0, 30, 60, 90}))
        return -1;
    return 0;
}

void CIFPBrightness::OnDestroy()
{
    // The child controls go before the base class handles the destruction of the pane.
    FltDestroyControls({&m_sliders[0], &m_sliders[1], &m_labels[0], &m_labels[1]});
    CIFPScrollViewPane::OnDestroy();
}

// ---------------------------------------------------------------------------
// Gamma

CIFPGamma::CIFPGamma(HINSTANCE hResource) : CIFPScrollViewPane(hResource), m_fValue(1.0f) {}

CIFPGamma::~CIFPGamma()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CIFPGamma::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kGamma, m_hResource);
}

BOOL CIFPGamma::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kGamma.nName);
}

// Stores the value both in the slider and in m_fValue, which the other methods read, so it also
// works while the pane has no window.
BOOL CIFPGamma::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    float v = ((const _tagFltGammaParam*)block)->fValue;
    // Written as a negated range test so that NaN, for which both comparisons are false, is
    // rejected too.
    if (!(v >= 0.4f && v <= 2.5f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    m_slider.SetValue(v, TRUE);
    // Reads the value back because the slider may hold a slightly different one; m_fValue then
    // agrees with what is shown. Without a window there is nothing to read, so v itself is kept.
    m_fValue = m_slider.GetSafeHwnd() ? (float)m_slider.GetValue() : v;
    return TRUE;
}

DWORD CIFPGamma::GetFilterParams(void* block)
{
    if (block)
        ((_tagFltGammaParam*)block)->fValue = m_fValue;
    return sizeof(_tagFltGammaParam);
}

BOOL CIFPGamma::IsParamChanged()
{
    return m_fValue != 1.0f;
}

HBITMAP CIFPGamma::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    // A block holds the value shown, as GetFilterParams writes it; the
    // picture is raised to its reciprocal.
    const float value = block ? ((const _tagFltGammaParam*)block)->fValue : m_fValue;
    // The range is its own mirror image under the reciprocal: 0.4 gives 2.5 and 2.5 gives 0.4, so
    // the exponent stays within the same limits. The test also rules out division by zero.
    if (!(value >= 0.4f && value <= 2.5f)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const float exponent = 1.0f / value;
    if (value == 1.0f) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    FltApplyGamma(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, exponent);
    return hImage;
}

// Copies the source first and then runs ApplyFilter in place on the copy. At 1.0 the copy alone is
// the right preview, as ApplyFilter would only report no change.
void CIFPGamma::OnApply(BOOL bWaitCursor)
{
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    if (!FltCopyPixels(m_hPreviewTarget, m_hPreviewSource))
        return;
    if (m_fValue != 1.0f)
        ApplyFilter(m_hPreviewTarget, nullptr, nullptr, 0);
}

void CIFPGamma::OnHScroll(UINT code, int pos, HWND control)
{
    // Taken before the base handler runs, so that any preview update started from there already
    // sees the new value.
    m_fValue = (float)m_slider.GetValue();
    CIFPScrollViewPane::OnHScroll(code, pos, control);
}

int CIFPGamma::OnCreate(LPCREATESTRUCT cs)
{
    // A pane that is created again starts neutral, whatever value was left from before.
    m_fValue = 1.0f;
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    const CRect& a = m_rcContent;
    if (!CreateLabel(m_label, 20245, CRect(a.left, a.top + 16, a.right, a.top + 32), this) ||
        !m_slider.Create(CRect(a.left, a.top + 34, a.right, a.top + 58), this, 1000, kSliderStyle))
        return -1;
    m_slider.SetRange(0.4f, 2.5f, FALSE);
    m_slider.Slider().ClearTics();
    m_slider.SetTic(0);
    m_slider.SetLineSize(20);
    m_slider.SetPageSize(20);
    m_slider.SetThumbImages(1, 2);
    // Set after the range, and equal to the m_fValue assigned above, so control and field start in
    // step.
    m_slider.SetValue(1.0f, TRUE);
    return 0;
}

void CIFPGamma::OnDestroy()
{
    FltDestroyControls({&m_slider, &m_label});
    CIFPScrollViewPane::OnDestroy();
}

// ---------------------------------------------------------------------------
// Colour balance

CIFPColorBalance::CIFPColorBalance(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPScrollViewPane(hResource), m_pEffects(pEffects)
{
}

CIFPColorBalance::~CIFPColorBalance()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CIFPColorBalance::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kColorBalance, m_hResource);
}

BOOL CIFPColorBalance::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPScrollViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kColorBalance.nName);
}

// The slider order red, green, blue is fixed here and relied on by GetFilterParams, ApplyFilter
// and OnApply.
BOOL CIFPColorBalance::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const _tagFltColorBalanceParam* p = (const _tagFltColorBalanceParam*)block;
    m_sliders[0].SetPos(p->nRed, TRUE);
    m_sliders[1].SetPos(p->nGreen, TRUE);
    m_sliders[2].SetPos(p->nBlue, TRUE);
    return TRUE;
}

DWORD CIFPColorBalance::GetFilterParams(void* block)
{
    if (block) {
        _tagFltColorBalanceParam* p = (_tagFltColorBalanceParam*)block;
        p->nRed = m_sliders[0].GetPos();
        p->nGreen = m_sliders[1].GetPos();
        p->nBlue = m_sliders[2].GetPos();
    }
    return sizeof(_tagFltColorBalanceParam);
}

BOOL CIFPColorBalance::IsParamChanged()
{
    return m_sliders[0].GetPos() || m_sliders[1].GetPos() || m_sliders[2].GetPos();
}

// Maps each channel through its own table, built from the normalised coefficients. With one handle
// for both arguments it works in place; otherwise it writes the source into the destination,
// scaling to the destination's size by picking single source pixels. Returns 1 on success, or 0 if
// either picture cannot be accessed, in which case no pixel has been written.
int CIFPColorBalance::ApplyColorBalance(HBITMAP hDest, HBITMAP hSource, double r, double g, double b)
{
    DIBSECTION dd, sd;
    if (!FltGetPicture(hDest, &dd) || !FltGetPicture(hSource, &sd))
        return 0;
    BYTE tr[256], tg[256], tb[256];
    FltColorBalanceTable(r, tr);
    FltColorBalanceTable(g, tg);
    FltColorBalanceTable(b, tb);
    if (hDest == hSource) {
        // Tables are passed blue first, matching the byte order of the pixels.
        FltMapPixels(&dd.dsBm, (BYTE*)dd.dsBm.bmBits, tb, tg, tr);
        return 1;
    }
    const int dw = dd.dsBm.bmWidth, dh = dd.dsBm.bmHeight, sw = sd.dsBm.bmWidth, sh = sd.dsBm.bmHeight;
    // Separate steps let source and destination differ in bytes per pixel.
    const int dstep = dd.dsBm.bmBitsPixel / 8, sstep = sd.dsBm.bmBitsPixel / 8;
    const LONG drow = DibRowBytes(dd.dsBm), srow = DibRowBytes(sd.dsBm);
    const bool same = dw == sw && dh == sh;
    for (int y = 0; y < dh; ++y) {
        // Rows are counted from the top of the picture in both.
        const int sy = same ? y : (int)((double)y * sh / dh);
        // Rows are stored bottom-up, so row 150 from the top of a 600-row picture is row 449 in
        // memory. The cast makes the offset a size_t product instead of an int one.
        const BYTE* s = (const BYTE*)sd.dsBm.bmBits + (size_t)(sh - 1 - sy) * srow;
        BYTE* d = (BYTE*)dd.dsBm.bmBits + (size_t)(dh - 1 - y) * drow;
        for (int x = 0; x < dw; ++x, d += dstep) {
            const int sx = same ? x : (int)((double)x * sw / dw);
            const BYTE* p = s + (size_t)sx * sstep;
            // Just the three colour bytes are written; a fourth byte in a 32-bit destination keeps
            // its old value.
            d[0] = tb[p[0]];
            d[1] = tg[p[1]];
            d[2] = tr[p[2]];
        }
    }
    return 1;
}

HBITMAP CIFPColorBalance::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    // A block holds slider positions, as GetFilterParams writes them; the
    // curves take them on the scale 0..200.
    int r = m_sliders[0].GetPos() + 100, g = m_sliders[1].GetPos() + 100, b = m_sliders[2].GetPos() + 100;
    // Shifts -100..100 to 0..200: a position of 50 becomes 150 and -40 becomes 60. Neutral is
    // therefore 100 in the checks below.
    if (block) {
        const _tagFltColorBalanceParam* p = (const _tagFltColorBalanceParam*)block;
        r = p->nRed + 100;
        g = p->nGreen + 100;
        b = p->nBlue + 100;
    }
    if (r < 0 || g < 0 || b < 0 || r > 200 || g > 200 || b > 200) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (r == 100 && g == 100 && b == 100) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    // Passing the same handle twice selects the in-place path.
    if (!ApplyColorBalance(hImage, hImage, FltNormalizeCoef(r), FltNormalizeCoef(g), FltNormalizeCoef(b)))
        return nullptr;
    return hImage;
}

// Goes from source to target in a single pass, so no copy is needed beforehand except for neutral
// sliders, where the plain copy is the whole preview.
void CIFPColorBalance::OnApply(BOOL bWaitCursor)
{
    const int r = m_sliders[0].GetPos(), g = m_sliders[1].GetPos(), b = m_sliders[2].GetPos();
    if (!r && !g && !b) {
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
        return;
    }
    std::unique_ptr<CKemWaitCursor> wait(bWaitCursor ? new CKemWaitCursor : nullptr);
    if (!ApplyColorBalance(m_hPreviewTarget, m_hPreviewSource, FltNormalizeCoef(r + 100), FltNormalizeCoef(g + 100),
                           FltNormalizeCoef(b + 100))) {
        FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
        // After a failure the preview shows the unchanged source and the sliders return to 0 to
        // match it.
        FltCopyPixels(m_hPreviewTarget, m_hPreviewSource);
        for (CIFPSliderEdit& s : m_sliders)
            s.SetPos(0, TRUE);
    }
}

int CIFPColorBalance::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPScrollViewPane::OnCreate(cs) == -1)
        return -1;
    const CRect& a = m_rcContent;
    const UINT labels[3] = {20436, 20248, 20048};
    for (int i = 0; i < 3; ++i) {
        // Rows are 58 apart, with the slider 18 below its label: the third label starts at 132 and
        // its slider at 150.
        const int top = 16 + 58 * i;
        if (!CreateLabel(m_labels[i], labels[i], CRect(a.left, a.top + top, a.right, a.top + top + 16), this) ||
            !MakeSlider(m_sliders[i], this, 1000 + i, a, top + 18, -100, 100, {0}))
            return -1;
    }
    return 0;
}

void CIFPColorBalance::OnDestroy()
{
    FltDestroyControls({&m_sliders[0], &m_sliders[1], &m_sliders[2], &m_labels[0], &m_labels[1], &m_labels[2]});
    CIFPScrollViewPane::OnDestroy();
}
