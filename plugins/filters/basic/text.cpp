// Insert Text: the pane collects a text, a face, a style and a colour.
// Applying it hands the picture editor a description of the text, which
// the editor places, sizes and draws as a floating object.
#include "basic.h"
#include <classlib/resids.h>

namespace {

const FltIdentity kText = {4, PLGFLT_KIND_TEXT, 32, 20278, PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE};

enum { IDC_TEXT_EDIT = 1005, IDC_TEXT_FONT = 1025, IDC_TEXT_STYLE = 1026, IDC_TEXT_COLOR = 1027 };

// The longest text the pane takes; a longer one in a block is refused
// rather than cut.
const int kMaxText = 32767;

// StyleIndexOf returns positions in this table, so the rows must keep this order and the combo box
// must list them in it.
const struct {
    UINT text;
    DWORD bits;
} kStyles[] = {
    {AFX_IDS_REGULAR, FLT_STYLE_REGULAR},
    {AFX_IDS_ITALIC, FLT_STYLE_ITALIC},
    {AFX_IDS_BOLD, FLT_STYLE_BOLD},
    {AFX_IDS_BOLDITALIC, FLT_STYLE_BOLDITALIC},
};

CString WindowText(const CWnd& w)
{
    CString s;
    // A control that has no window yet reads as empty text.
    if (w.GetSafeHwnd())
        w.GetWindowText(s);
    return s;
}

}  // namespace

// ---------------------------------------------------------------------------

BOOL CFltStyleComboBox::FillStyles()
{
    // Emptying first lets the pane call this again at any time. It also means each call puts the
    // selection back to the first row, Regular; a caller that wants another style selects it
    // afterwards.
    ResetContent();
    for (const auto& style : kStyles) {
        CString text;
        text.LoadString(style.text);
        const int i = AddString(text);
        if (i < 0)
            return FALSE;
        SetItemData(i, style.bits);
    }
    SetCurSel(0);
    return TRUE;
}

// Maps a font to its row in kStyles. Weights from 500 up count as bold: 400 upright gives 0, 400
// italic gives 1, 700 upright gives 2 and 700 italic gives 3.
int CFltStyleComboBox::StyleIndexOf(const LOGFONTA& lf)
{
    if (lf.lfWeight < 500)
        return lf.lfItalic ? 1 : 0;
    return lf.lfItalic ? 3 : 2;
}

// Changes only weight and slant, leaving face and size alone. Bits with neither regular nor bold
// get weight 0, which GDI takes as the font's default weight; StyleIndexOf still reads such an
// italic font as row 1, because 0 is below 500.
void CFltStyleComboBox::ApplyStyle(DWORD bits, LOGFONTA& lf)
{
    if (bits & FLT_STYLE_REGULAR)
        lf.lfWeight = FW_NORMAL;
    else if (bits & FLT_STYLE_BOLD)
        lf.lfWeight = FW_BOLD;
    else
        lf.lfWeight = 0;
    lf.lfItalic = (bits & FLT_STYLE_ITALIC) ? 1 : 0;
}

DWORD CFltStyleComboBox::GetStyleBits() const
{
    const int i = GetCurSel();
    // With nothing selected the style counts as regular, so callers need no check of their own.
    return i >= 0 ? (DWORD)GetItemData(i) : (DWORD)FLT_STYLE_REGULAR;
}

BOOL CFltColorCtrl::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    if (!CKemColorCtrl::CreateKem(x, y, width, parent, id, style))
        return FALSE;
    // The colours must be in the list before the first one can be selected.
    AddDefaultColor();
    SetCurSel(0);
    return TRUE;
}

COLORREF CFltColorCtrl::GetSelectedColor() const
{
    const int i = GetCurSel();
    return i >= 0 ? GetColor(i) : RGB(0, 0, 0);
}

// Selects the first entry of exactly this colour and returns its index. When there is none, the
// selection stays as it was and the result is -1.
int CFltColorCtrl::SelectColor(COLORREF colour)
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetColor(i) == colour) {
            SetCurSel(i);
            return i;
        }
    }
    return -1;
}

// ---------------------------------------------------------------------------

CIFPText::CIFPText(HINSTANCE hResource)
    : CIFPPaneWnd(hResource), m_crText(0), m_hTextFont(nullptr), m_lfText(), m_bControls(FALSE)
{
}

CIFPText::~CIFPText()
{
    // Destroying the window first runs OnDestroy, which takes down the controls and clears
    // m_hTextFont; the test below then covers only a font still left.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_hTextFont)
        DeleteObject(m_hTextFont);
}

BOOL CIFPText::GetFilterInfo(PLGFLT_FILTERINFO* info)
{
    return FillFilterInfo(info, kText, m_hResource);
}

BOOL CIFPText::QueryPane(_tagFltPaneWndInfo* info)
{
    if (!CIFPPaneWnd::QueryPane(info))
        return FALSE;
    FillPaneButtons(info, m_hResource, kText.nName);
    // Set after FillPaneButtons so that this command is the one that stands.
    info->nRightButtonID = ID_FLT_APPLY_OBJECT;
    return TRUE;
}

// Loads a block into the controls, which must exist already: without them the call fails with
// FLT_E_NOTINITIALIZED, and a null block with ERROR_INVALID_PARAMETER. The checks come before the
// first control is touched, so a refused block leaves the pane as it was.
BOOL CIFPText::SetFilterParams(void* block)
{
    const _tagFltTextParam* p = (const _tagFltTextParam*)block;
    if (!p || !m_bControls) {
        SetLastError(p ? FLT_E_NOTINITIALIZED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (p->strText.GetLength() > kMaxText) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    LOGFONTA lf = p->lfFont;
    // The face name comes from the caller and may fill its array; this ends it before it is read
    // as a string.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    m_font.SetFont(&lf);
    // FillStyles selects Regular, so the block's style has to be selected after it.
    m_style.FillStyles();
    m_style.SetCurSel(CFltStyleComboBox::StyleIndexOf(lf));
    m_color.SelectColor(p->crText);
    m_edit.SetWindowText(p->strText);
    m_edit.SetSel(0, -1);
    m_edit.SendMessage(EM_SCROLLCARET);
    m_edit.SetFocus();
    // Reads the colour back from its control and rebuilds the edit's font, bringing m_crText and
    // m_lfText into line with what was just selected.
    OnColorSelChange();
    return TRUE;
}

// Returns the block size in any case, so a null block serves to ask for it. strText is assigned as
// an object, so the block must be a constructed _tagFltTextParam and not raw memory. Font and
// colour come from the values cached by UpdateTextEditFont and OnColorSelChange.
DWORD CIFPText::GetFilterParams(void* block)
{
    if (block) {
        _tagFltTextParam* p = (_tagFltTextParam*)block;
        p->strText = WindowText(m_edit);
        p->lfFont = m_lfText;
        p->crText = m_crText;
    }
    return sizeof(_tagFltTextParam);
}

HBITMAP CIFPText::ApplyFilter(HBITMAP hImage, void*, PLGPROGRESSPROC, LONG_PTR)
{
    // The handle is no bitmap here: for this filter the caller passes a _tagFltTextObject in its
    // place. It is filled in and the same pointer is returned; a null result means no text object
    // was described.
    _tagFltTextObject* text = (_tagFltTextObject*)hImage;
    if (!text) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    text->strText = WindowText(m_edit);
    if (text->strText.IsEmpty()) {
        SetLastError(FLT_E_NOCHANGE);
        return nullptr;
    }
    text->lfFont = m_lfText;
    text->crText = m_crText;
    text->rcText.left = -1;
    return hImage;
}

BOOL CIFPText::IsParamChanged()
{
    return m_edit.GetSafeHwnd() && m_edit.GetWindowTextLength() > 0;
}

// Builds the edit's font from the chosen face and style, and keeps its description in m_lfText,
// which GetFilterParams and ApplyFilter hand out. Called after a change of font, style or colour.
void CIFPText::UpdateTextEditFont()
{
    if (!m_bControls)
        return;
    // The last description serves as the base when the font control has no data to give.
    LOGFONTA lf = m_lfText;
    if (const _tagFontData* data = m_font.GetFontData())
        lf = data->elfex.elfLogFont;
    CFltStyleComboBox::ApplyStyle(m_style.GetStyleBits(), lf);
    LOGFONTA current = {};
    HFONT shown = (HFONT)m_edit.SendMessage(WM_GETFONT);
    if (!shown || !GetObjectA(shown, sizeof current, &current))
        GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof current, &current);
    // The size stays that of the font now in the edit, so neither a chosen face nor a block's font
    // changes how large the text appears in the pane.
    lf.lfHeight = current.lfHeight;
    lf.lfWidth = current.lfWidth;
    HFONT made = CreateFontIndirectA(&lf);
    // On failure the edit keeps its old font, and m_lfText keeps describing it.
    if (!made)
        return;
    // White would vanish on the edit's light face: it is shown light grey.
    m_edit.SetTextColor(m_crText == RGB(255, 255, 255) ? RGB(0xE1, 0xE1, 0xE1) : m_crText);
    m_edit.SendMessage(WM_SETFONT, (WPARAM)made, TRUE);
    // The old font goes only after the edit has received the new one, so the edit does not draw
    // with a deleted handle.
    if (m_hTextFont)
        DeleteObject(m_hTextFont);
    m_hTextFont = made;
    m_lfText = lf;
}

void CIFPText::OnFontSelChange()
{
    // Starts again at Regular: choosing a face while Bold is selected drops the bold.
    m_style.FillStyles();
    UpdateTextEditFont();
}

void CIFPText::OnStyleSelChange()
{
    UpdateTextEditFont();
}

void CIFPText::OnColorSelChange()
{
    m_crText = m_color.GetSelectedColor();
    UpdateTextEditFont();
}

BOOL CIFPText::CreateControlClass()
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    const CRect none(0, 0, 10, 10);
    // Each step runs only if those before it succeeded; a failure removes whatever was made.
    bool ok = CreateLabel(m_labels[0], 20543, none, this) && CreateLabel(m_labels[1], 20225, none, this) &&
              CreateLabel(m_labels[2], 20535, none, this) && CreateLabel(m_labels[3], 20078, none, this);
    ok = ok && m_edit.CreateKem(none, this, IDC_TEXT_EDIT,
                                child | WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    ok = ok && m_font.CreateKem(0, 0, 10, this, IDC_TEXT_FONT, child | WS_TABSTOP);
    ok = ok && m_style.CreateKem(0, 0, 10, this, IDC_TEXT_STYLE, child | WS_TABSTOP);
    ok = ok && m_color.CreateKem(0, 0, 90, this, IDC_TEXT_COLOR, child | WS_TABSTOP);
    if (!ok) {
        DestroyControlClass();
        return FALSE;
    }
    // This limits typing and pasting, not text set by the program, which is why SetFilterParams
    // checks the length itself.
    m_edit.SendMessage(EM_LIMITTEXT, kMaxText);
    // Set last: LayoutControls, UpdateTextEditFont and SetFilterParams take it to mean that all
    // the controls exist.
    m_bControls = TRUE;
    return TRUE;
}

void CIFPText::DestroyControlClass()
{
    m_bControls = FALSE;
    FltDestroyControls({&m_labels[0], &m_labels[1], &m_labels[2], &m_labels[3], &m_edit, &m_font, &m_style, &m_color});
}

void CIFPText::LayoutControls()
{
    if (!m_bControls)
        return;
    const CRect& a = m_rcContent;
    // b is the top of the colour row, 100 above the bottom; the rows over it are placed upwards
    // from b and the edit takes the rest. With T = 0 and a bottom of 400, b is 300 and the edit
    // runs from 18 to 192, followed by the font label at 200.
    const int L = a.left, T = a.top, W = a.Width(), b = a.bottom - 100;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    m_labels[0].SetWindowPos(nullptr, L, T, W, 16, flags);
    const int editTop = T + 18, editHeight = (b - 108) - editTop;
    m_edit.SetWindowPos(nullptr, L, editTop, W, editHeight > 20 ? editHeight : 20, flags);
    m_labels[1].SetWindowPos(nullptr, L, b - 100, W, 16, flags);
    // The drop-down controls keep the height they were made with.
    auto place = [flags](CWnd& w, int x, int y, int width) {
        CRect rc;
        w.GetWindowRect(&rc);
        w.SetWindowPos(nullptr, x, y, width, rc.Height(), flags);
    };
    place(m_font, L, b - 82, W);
    m_labels[2].SetWindowPos(nullptr, L, b - 50, W, 16, flags);
    place(m_style, L, b - 32, W);
    m_labels[3].SetWindowPos(nullptr, L, b, 56, 16, flags);
    place(m_color, L + 58, b, 90);
}

int CIFPText::OnCreate(LPCREATESTRUCT cs)
{
    // Returning -1 from here makes the creation of the window fail.
    if (CIFPPaneWnd::OnCreate(cs) == -1)
        return -1;
    if (!CreateControlClass())
        return -1;
    m_crText = RGB(0, 0, 0);
    LayoutControls();
    m_style.FillStyles();
    UpdateTextEditFont();
    return 0;
}

void CIFPText::OnDestroy()
{
    CIFPPaneWnd::OnDestroy();
    DestroyControlClass();
    // The font outlives the edit that used it, and the null below keeps the destructor from
    // deleting it twice.
    if (m_hTextFont)
        DeleteObject(m_hTextFont);
    m_hTextFont = nullptr;
}

void CIFPText::OnSize(int cx, int cy)
{
    CIFPPaneWnd::OnSize(cx, cy);
    // Reads m_rcContent, so it follows the base class's handling of the new size.
    LayoutControls();
}

BOOL CIFPText::OnCommand(UINT id, UINT code, HWND control)
{
    // Other notifications, and selection changes of other controls, go on to the base class.
    if (code == CBN_SELCHANGE) {
        switch (id) {
        case IDC_TEXT_FONT: OnFontSelChange(); return TRUE;
        case IDC_TEXT_STYLE: OnStyleSelChange(); return TRUE;
        case IDC_TEXT_COLOR: OnColorSelChange(); return TRUE;
        }
    }
    return CIFPPaneWnd::OnCommand(id, code, control);
}
