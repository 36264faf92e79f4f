// Resize: the whole picture scaled by nearest neighbour to a new width and
// height, typed in pixels or in percent in the pane, or given in pixels
// by a block.
#include "basic.h"
#include <dibroutines.h>
#include <kemgloss.h>
#include <tagread2.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Scales a picture to a pixel size taken either from a parameter block or from the pane's edits.
// ApplyFilter picks the source and hands the size to Resize, which checks it and fills a new
// bitmap. In the pane, OnCreate and OnUpdate record the original size and its aspect,
// OnChangeNewSize keeps the two edits in proportion, and PaneSize turns them into clamped pixels.
// m_bControls tells whether the controls may be used, and m_bReentry silences the change notices
// that the code's own writes to the edits cause.
const FltIdentity kResize = {3, PLGFLT_KIND_RESIZE, 32, 20449, PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE};

const UINT IDC_RESIZE_WIDTH = 1005, IDC_RESIZE_HEIGHT = 1006, IDC_RESIZE_UNIT = 1025, IDC_RESIZE_KEEP = 1015;
// The edits' ranges (the two limits differ).
const LONG kMaxWidth = 8191, kMaxHeight = 9999;

CString Text(UINT id)
{
    CString s;
    KemGetString(id, s);
    return s;
}

// The write can raise EN_CHANGE, which leads to OnChangeNewSize, so callers hold m_bReentry around
// it.
void SetNumber(CWnd& wnd, LONG v)
{
    char text[32];
    snprintf(text, sizeof text, "%ld", (long)v);
    wnd.SetWindowText(text);
}

// Empty or non-numeric text gives 0, and reading stops at the first character that is not part of
// a number. The result is a double so that a percentage may have a fraction.
double EditNumber(CWnd& wnd)
{
    CString s;
    wnd.GetWindowText(s);
    return atof(s);
}

LONG Clamp(LONG v, LONG lo, LONG hi)
{
    return v < lo ? lo : v > hi ? hi : v;
}

}  // namespace

CIFPResize::CIFPResize(HINSTANCE hResource, CQTEffects* pEffects)
    : CIFPPaneWnd(hResource), m_pEffects(pEffects), m_nOrgWidth(0), m_nOrgHeight(0), m_fAspect(1.0f),
      m_bReentry(FALSE), m_bControls(FALSE)
{
}

CIFPResize::~CIFPResize()
{
    // The window goes while this object is still whole, so that its own OnDestroy runs.
    // DestroyControlClass then runs a second time and has to bear that.
    if (GetSafeHwnd())
        DestroyWindow();
    DestroyControlClass();
}

BOOL CIFPResize::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kResize, m_hResource);
}

BOOL CIFPResize::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPPaneWnd::QueryPane(info) && FillPaneButtons(info, m_hResource, kResize.nName);
}

// Returns a new bitmap, or null with the last error set. The size is not held to the pane's
// limits, so a block may ask for more than 8191 by 9999 pixels.
HBITMAP CIFPResize::Resize(HBITMAP hImage, LONG width, LONG height)
{
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    if (width == ds.dsBm.bmWidth && height == ds.dsBm.bmHeight) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    const int bpp = ds.dsBm.bmBitsPixel / 8;
    // No picture of no pixels, and none whose rows or size pass 2 GB.
    if (width < 1 || height < 1 || (long long)width * bpp > 0x7FFFFFF0LL ||
        (long long)((width * bpp + 3) & ~3) * height > 0x7FFFFFF0LL) {
        // At 4 bytes a pixel, 100000 by 100000 has rows of 400000 bytes, which pass the row test,
        // but 40000000000 bytes in all, which do not. The row test must come first: the size test
        // computes width * bpp + 3 in 32 bits, and only a width that passed cannot overflow there.
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = ds.dsBm.bmBitsPixel;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP out = DibCreate(&info, &bits);
    if (!out || !bits) {
        if (out)
            DeleteObject(out);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Source pixels per new pixel: 9 columns scaled to 3 give an fx of 3.0, and values below 1
    // enlarge.
    const double fx = (double)ds.dsBm.bmWidth / width, fy = (double)ds.dsBm.bmHeight / height;
    if (ResizeByNN3(bits, 0, 0, width, height, bpp, ds.dsBm.bmBits, ds.dsBm.bmWidth, ds.dsBm.bmHeight, bpp, fx,
                    fy) != 0) {
        DeleteObject(out);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return out;
}

// Index 1 is the second string that CreateControlClass adds to the unit list. Any other selection,
// or a pane without controls, counts as pixels.
bool CIFPResize::Percent()
{
    return m_bControls && m_unit.GetSafeHwnd() && m_unit.GetCurSel() == 1;
}

SIZE CIFPResize::PaneSize()
{
    SIZE s = {0, 0};
    if (!m_bControls || !m_width.GetSafeHwnd())
        return s;
    if (Percent()) {
        // Adding 0.5 rounds to the nearest pixel and also makes up for 0.01f being slightly less
        // than 0.01: 50 percent of 800 comes to about 399.99999 and still gives 400, where plain
        // truncation would give 399.
        s.cx = (LONG)(EditNumber(m_width) * m_nOrgWidth * (double)0.01f + 0.5);
        s.cy = (LONG)(EditNumber(m_height) * m_nOrgHeight * (double)0.01f + 0.5);
    } else {
        s.cx = (LONG)EditNumber(m_width);
        s.cy = (LONG)EditNumber(m_height);
    }
    // An empty edit reads as 0 and becomes 1 here, so a pane with controls never asks for a
    // picture without pixels.
    s.cx = Clamp(s.cx, 1, kMaxWidth);
    s.cy = Clamp(s.cy, 1, kMaxHeight);
    return s;
}

HBITMAP CIFPResize::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    LONG w, h;
    if (block) {
        // Hosts without a pane pass only {header, width, height}.
        const LONG* fields = (const LONG*)block;
        w = fields[1];
        h = fields[2];
    } else {
        if (!GetSafeHwnd()) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        SIZE s = PaneSize();
        w = s.cx;
        h = s.cy;
    }
    return Resize(hImage, w, h);
}

BOOL CIFPResize::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const _tagFltResizeParam* p = (const _tagFltResizeParam*)block;
    // Without controls there is nowhere to put the values: the call succeeds and keeps nothing.
    if (!m_bControls)
        return TRUE;
    // Without this guard and with the aspect box checked, a block of 200 by 100 for a square
    // picture would end as 200 by 200: writing the height sets the width to 100, then writing the
    // width sets the height to 200.
    m_bReentry = TRUE;
    m_unit.SetCurSel(p->nUnit == 1 ? 1 : 0);
    SetNumber(m_height, p->nHeight);
    SetNumber(m_width, p->nWidth);
    m_keep.SetCheck(p->bKeepAspect ? 1 : 0);
    m_bReentry = FALSE;
    return TRUE;
}

// Returns the block's size in every case, so a null block just asks for it. The numbers are the
// edits' own, in the chosen unit and not clamped, with fractions cut off.
DWORD CIFPResize::GetFilterParams(void* block)
{
    if (block && m_bControls) {
        _tagFltResizeParam* p = (_tagFltResizeParam*)block;
        p->nUnit = m_unit.GetCurSel() == 1 ? 1 : 0;
        p->nWidth = (LONG)EditNumber(m_width);
        p->nHeight = (LONG)EditNumber(m_height);
        p->bKeepAspect = m_keep.GetCheck() ? 1 : 0;
    }
    return sizeof(_tagFltResizeParam);
}

BOOL CIFPResize::IsParamChanged()
{
    SIZE s = PaneSize();
    return s.cx != m_nOrgWidth || s.cy != m_nOrgHeight;
}

// Once one step fails, ok skips the rest, and DestroyControlClass takes down what was made. Labels
// 1 and 3 start without a text of their own because ShowOriginalSize fills them.
BOOL CIFPResize::CreateControlClass()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect& a = m_rcContent;
    const int L = a.left, R = a.right, T = a.top, half = (L + R) / 2;
    bool ok = true;
    ok = ok && m_groups[0].CreateKem(Text(20388), CRect(L, T, R, T + 86), this, 0xFFFF);
    ok = ok && CreateLabel(m_labels[0], 20594, CRect(L + 10, T + 24, half, T + 42), this);
    ok = ok && CreateLabel(m_labels[1], 0, CRect(half, T + 24, R - 10, T + 42), this);
    ok = ok && CreateLabel(m_labels[2], 20254, CRect(L + 10, T + 52, half, T + 70), this);
    ok = ok && CreateLabel(m_labels[3], 0, CRect(half, T + 52, R - 10, T + 70), this);
    // The first box ends at T + 86, which leaves 34 pixels for the arrow that DoPaint draws from T
    // + 98 to T + 113.
    const int G = T + 120;
    ok = ok && m_groups[1].CreateKem(Text(20353), CRect(L, G, R, G + 150), this, 0xFFFF);
    ok = ok && CreateLabel(m_labels[4], 20594, CRect(L + 10, G + 24, R - 10, G + 40), this);
    ok = ok && m_width.CreateKem(L + 10, G + 42, half - L - 14, this, IDC_RESIZE_WIDTH, child | WS_TABSTOP | ES_AUTOHSCROLL);
    ok = ok && m_unit.CreateKem(half, G + 42, R - 10 - half, this, IDC_RESIZE_UNIT, child | WS_TABSTOP);
    ok = ok && CreateLabel(m_labels[5], 20254, CRect(L + 10, G + 72, R - 10, G + 88), this);
    ok = ok && m_height.CreateKem(L + 10, G + 90, half - L - 14, this, IDC_RESIZE_HEIGHT,
                                  child | WS_TABSTOP | ES_AUTOHSCROLL);
    ok = ok && CreateLabel(m_labels[6], 20408, CRect(half, G + 94, R - 10, G + 110), this);
    ok = ok && m_keep.CreateKem(Text(20310), CRect(L + 10, G + 120, R - 10, G + 140), this, IDC_RESIZE_KEEP, KEMBS_CHECKBOX,
                                KEM_BUTTON_STYLE | WS_TABSTOP);
    if (!ok) {
        DestroyControlClass();
        return FALSE;
    }
    // The order matters: Percent and the parameter blocks take index 0 as pixels and 1 as percent.
    m_unit.AddString(Text(20408));
    m_unit.AddString(Text(20575));
    m_bControls = TRUE;
    return TRUE;
}

void CIFPResize::DestroyControlClass()
{
    // Cleared first, so that a notice arriving while the controls are taken down finds them out of
    // use.
    m_bControls = FALSE;
    FltDestroyControls({&m_groups[0], &m_groups[1], &m_labels[0], &m_labels[1], &m_labels[2], &m_labels[3],
                        &m_labels[4], &m_labels[5], &m_labels[6], &m_width, &m_height, &m_unit, &m_keep});
}

void CIFPResize::ShowOriginalSize()
{
    const CString unit = Text(20408);
    char text[64];
    snprintf(text, sizeof text, "%ld %s", (long)m_nOrgWidth, (const char*)unit);
    m_labels[1].SetWindowText(text);
    snprintf(text, sizeof text, "%ld %s", (long)m_nOrgHeight, (const char*)unit);
    m_labels[3].SetWindowText(text);
}

void CIFPResize::ResetEdits()
{
    m_bReentry = TRUE;
    if (Percent()) {
        m_width.SetWindowText("100");
        m_height.SetWindowText("100");
    } else {
        SetNumber(m_width, m_nOrgWidth);
        SetNumber(m_height, m_nOrgHeight);
    }
    m_bReentry = FALSE;
}

int CIFPResize::OnCreate(LPCREATESTRUCT cs)
{
    if (CIFPPaneWnd::OnCreate(cs) == -1)
        return -1;
    if (!CreateControlClass())
        return -1;
    BITMAP bm = {};
    if (m_info.fltImage.hImage && GetObject(m_info.fltImage.hImage, sizeof bm, &bm)) {
        m_nOrgWidth = bm.bmWidth;
        m_nOrgHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    }
    m_fAspect = m_nOrgHeight ? (float)m_nOrgWidth / (float)m_nOrgHeight : 1.0f;
    m_width.SetRange(1, kMaxWidth);
    m_height.SetRange(1, kMaxHeight);
    // The unit has to be chosen before ResetEdits, which asks Percent whether to write 100 or the
    // original size.
    m_unit.SetCurSel(0);
    m_keep.SetCheck(1);
    ShowOriginalSize();
    ResetEdits();
    return 0;
}

void CIFPResize::OnDestroy()
{
    DestroyControlClass();
    CIFPPaneWnd::OnDestroy();
}

// Takes over the size of a new image but leaves the edits alone: pixels typed earlier stay, while
// a percentage now refers to the new original. Without a readable image the old size remains.
LRESULT CIFPResize::OnUpdate(WPARAM, LPARAM lParam)
{
    const _tagFltImageInfo* info = (const _tagFltImageInfo*)lParam;
    BITMAP bm;
    if (!info || !info->hImage || !GetObject(info->hImage, sizeof bm, &bm))
        return 0;
    m_nOrgWidth = bm.bmWidth;
    m_nOrgHeight = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    m_fAspect = m_nOrgHeight ? (float)m_nOrgWidth / (float)m_nOrgHeight : 1.0f;
    if (m_bControls)
        ShowOriginalSize();
    return 0;
}

// Recomputes the edit the user did not touch; width tells which one was typed in. With an original
// of 800 by 600 the aspect is 1.333, so a width of 400 gives a height of 300. In percent, 50 first
// becomes 400 pixels, then 300 for the height, and is written back as 300 / 600, again 50.
void CIFPResize::OnChangeNewSize(bool width)
{
    if (!m_bControls || !m_keep.GetCheck() || m_bReentry)
        return;
    m_bReentry = TRUE;
    const float v = (float)EditNumber(width ? m_width : m_height);
    const bool percent = Percent();
    const LONG org = width ? m_nOrgWidth : m_nOrgHeight;
    const float pixels = percent ? org * v * 0.01f : v;
    const LONG other = width ? (LONG)(pixels / m_fAspect + 0.5) : (LONG)(pixels * m_fAspect + 0.5);
    CIFPSpinEdit& target = width ? m_height : m_width;
    if (percent) {
        const LONG otherOrg = width ? m_nOrgHeight : m_nOrgWidth;
        char text[32];
        snprintf(text, sizeof text, "%.0lf", otherOrg ? (double)other / otherOrg * 100.0 : 0.0);
        target.SetWindowText(text);
    } else {
        // The limit is that of the edit being written, not of the one typed in. Percentages are
        // not limited here, since PaneSize clamps the pixels they come to.
        SetNumber(target, Clamp(other, 1, width ? kMaxHeight : kMaxWidth));
    }
    m_bReentry = FALSE;
}

// Checking the box does not fit one edit to the other but puts both back to the original size;
// clearing it leaves them as they are.
void CIFPResize::OnMaintainAspectRatio()
{
    if (m_keep.GetCheck())
        ResetEdits();
}

// The same digits mean something else in the new unit, so the typed size is dropped and the edits
// start again from the original.
void CIFPResize::OnUnitSelChange()
{
    m_labels[6].SetWindowText(Text(Percent() ? 20575 : 20408));
    ResetEdits();
}

BOOL CIFPResize::OnCommand(UINT id, UINT code, HWND control)
{
    switch (id) {
    case IDC_RESIZE_WIDTH:
    case IDC_RESIZE_HEIGHT:
        if (code == EN_CHANGE) {
            OnChangeNewSize(id == IDC_RESIZE_WIDTH);
            return TRUE;
        }
        break;
    case IDC_RESIZE_KEEP:
        if (code == BN_CLICKED) {
            OnMaintainAspectRatio();
            return TRUE;
        }
        break;
    case IDC_RESIZE_UNIT:
        if (code == 1) {
            OnUnitSelChange();
            return TRUE;
        }
        break;
    }
    return CIFPPaneWnd::OnCommand(id, code, control);
}

void CIFPResize::DoPaint(CDC* dc)
{
    CIFPPaneWnd::DoPaint(dc);
    // The arrow from the original size down to the new one.
    const int x = m_rcContent.left + (m_rcContent.Width() - 27) / 2, y = m_rcContent.top + 98;
    POINT pts[8] = {{x + 6, y},      {x + 6, y + 6},  {x, y + 6},      {x + 14, y + 15},
                    {x + 27, y + 6}, {x + 21, y + 6}, {x + 21, y},     {x + 5, y}};
    HDC hdc = dc->GetSafeHdc();
    HBRUSH brush = CreateSolidBrush(RGB(0, 168, 162));
    HGDIOBJ oldBrush = SelectObject(hdc, brush);
    HGDIOBJ oldPen = SelectObject(hdc, GetStockObject(NULL_PEN));
    Polygon(hdc, pts, 8);
    // The old objects go back into the DC before the brush is deleted, because a GDI object must
    // not be deleted while selected. The pen is a stock object and needs no deletion.
    SelectObject(hdc, oldPen);
    SelectObject(hdc, oldBrush);
    DeleteObject(brush);
}
