// Flip: the picture mirrored left to right ("Vertical", about the
// vertical axis), top to bottom ("Horizontal"), or both.
#include "basic.h"
#include <kemgloss.h>
#include <kemuictl/draw.h>

namespace {

const FltIdentity kFlip = {2, PLGFLT_KIND_FLIP, 32, 20221,
                           PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE | PLGFLT_FLAG_WANTREGION};
const UINT IDC_VERTICAL = 1020, IDC_HORIZONTAL = 1021;

}  // namespace

CIFPFlip::CIFPFlip(HINSTANCE hResource) : CIFPViewPane(hResource), m_bVertical(0), m_bHorizontal(0) {}

CIFPFlip::~CIFPFlip()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CIFPFlip::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kFlip, m_hResource);
}

BOOL CIFPFlip::QueryPane(_tagFltPaneWndInfo* info)
{
    return CIFPViewPane::QueryPane(info) && FillPaneButtons(info, m_hResource, kFlip.nName);
}

// Any nonzero value is stored as 1, since OnFlip toggles the flags between 0 and 1. The thumbnail
// is not mirrored here.
BOOL CIFPFlip::SetFilterParams(void* block)
{
    if (!block) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const _tagFltFlipParam* p = (const _tagFltFlipParam*)block;
    m_bVertical = p->bVertical ? 1 : 0;
    m_bHorizontal = p->bHorizontal ? 1 : 0;
    return TRUE;
}

DWORD CIFPFlip::GetFilterParams(void* block)
{
    if (block) {
        _tagFltFlipParam* p = (_tagFltFlipParam*)block;
        p->bVertical = m_bVertical;
        p->bHorizontal = m_bHorizontal;
    }
    return sizeof(_tagFltFlipParam);
}

// Returns a new bitmap and leaves hImage to the caller. With both flags set, the left-right result
// is the input of the second mirroring, which amounts to a half turn. A null result with
// FLT_E_NOCHANGE means that no flag was set.
HBITMAP CIFPFlip::ApplyFilter(HBITMAP hImage, void* block, PLGPROGRESSPROC, LONG_PTR)
{
    DWORD v = m_bVertical, h = m_bHorizontal;
    if (block) {
        v = ((const _tagFltFlipParam*)block)->bVertical;
        h = ((const _tagFltFlipParam*)block)->bHorizontal;
    }
    if (!v && !h) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    DIBSECTION ds;
    if (!FltGetPicture(hImage, &ds))
        return nullptr;
    HBITMAP result = nullptr;
    if (v)
        result = FltMirrorLeftRight(hImage);
    // If the first mirroring failed, the second is skipped, so a half-done picture is not
    // returned.
    if (h && (!v || result)) {
        HBITMAP from = v ? result : hImage;
        HBITMAP flipped = FltMirrorTopBottom(from);
        // Only the intermediate bitmap is freed; with h alone the input was hImage, which is not
        // ours to delete.
        if (v)
            DeleteObject(result);
        result = flipped;
    }
    // Flags taken from the pane are used up, so a second Apply does not flip again. A call with a
    // block leaves them alone.
    if (!block)
        m_bVertical = m_bHorizontal = 0;
    if (!result)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return result;
}

// Mirrors the thumbnail as it is now, so pressing the same button twice brings the first view
// back, just as the flag returns to 0. On failure it returns before the flag changes, which keeps
// flag and thumbnail in step.
void CIFPFlip::OnFlip(bool vertical)
{
    if (HBITMAP thumb = GetThumbnail()) {
        HBITMAP mirrored = vertical ? FltMirrorLeftRight(thumb) : FltMirrorTopBottom(thumb);
        if (!mirrored) {
            FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
            return;
        }
        UpdateThumbnail(mirrored);
    }
    DWORD& flag = vertical ? m_bVertical : m_bHorizontal;
    flag = flag ? 0 : 1;
    if (GetSafeHwnd())
        UpdateImageView(FALSE);
}

// Expects a fresh, unflipped thumbnail; mirroring one that already shows the flags would undo
// them.
void CIFPFlip::OnApply(BOOL)
{
    // A new thumbnail shows the flags already set.
    for (int pass = 0; pass < 2; ++pass) {
        DWORD flag = pass == 0 ? m_bVertical : m_bHorizontal;
        // Fetched anew in each pass, because the first pass may have replaced the thumbnail.
        HBITMAP thumb = GetThumbnail();
        if (!flag || !thumb)
            continue;
        HBITMAP mirrored = pass == 0 ? FltMirrorLeftRight(thumb) : FltMirrorTopBottom(thumb);
        if (!mirrored) {
            FltShowErrorMessage(this, nullptr, ERROR_NOT_ENOUGH_MEMORY, (UINT)-1);
            return;
        }
        UpdateThumbnail(mirrored);
    }
}

int CIFPFlip::OnCreate(LPCREATESTRUCT cs)
{
    // A new pane starts unflipped, as its thumbnail does.
    m_bVertical = m_bHorizontal = 0;
    if (CIFPViewPane::OnCreate(cs) == -1)
        return -1;
    const UINT texts[2] = {20586, 20256};
    const UINT ids[2] = {IDC_VERTICAL, IDC_HORIZONTAL};
    // The order of texts and ids has to match: the first button flips left to right, as DoPaint
    // also puts its icons in this order.
    return CreateButtonColumn(m_buttons, texts, ids, 2, this, m_rcContent) ? 0 : -1;
}

void CIFPFlip::OnDestroy()
{
    FltDestroyControls({&m_buttons[0], &m_buttons[1]});
    CIFPViewPane::OnDestroy();
}

// A quick second click arrives as BN_DOUBLECLICKED and has to flip as well, or one of two fast
// clicks would be lost.
BOOL CIFPFlip::OnCommand(UINT id, UINT code, HWND control)
{
    if ((id == IDC_VERTICAL || id == IDC_HORIZONTAL) && (code == BN_CLICKED || code == BN_DOUBLECLICKED)) {
        OnFlip(id == IDC_VERTICAL);
        return TRUE;
    }
    return CIFPViewPane::OnCommand(id, code, control);
}

// The base class paints first, so the icons lie on top. Images 3 and 4 are drawn at 34 and 82
// below the content top; the step of 48 has to follow the spacing of the button column.
void CIFPFlip::DoPaint(CDC* dc)
{
    CIFPViewPane::DoPaint(dc);
    for (int i = 0; i < 2; ++i) {
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON28", 0, 0}, 3 + i};
        KemDrawIconImage(dc, CPoint(m_rcContent.left + 12, m_rcContent.top + 34 + 48 * i), &icon);
    }
}
