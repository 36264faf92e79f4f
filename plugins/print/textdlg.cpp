/*
 * Runs a modal dialog that edits a text together with its font, point size, style and colour.
 * SetTextInfo fills the dialog's state before it runs, OnInitDialog turns that state into
 * controls, and OnOK writes the controls back so that GetTextInfo can hand out the result. While
 * the dialog is open, OnWndMsg routes the combo boxes' notifications to ApplyFont, FillSizes and
 * OnColorChosen, which keep the edit in step with the choice. The font record, font box, style box
 * and edit are owned through raw pointers, which are null until they are created.
 */
#include "textdlg.h"
#include "dialogform.h"
#include <kemuictl/draw.h>
#include <kemuifrw/global.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

namespace {
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
const int kHelpTopic = 1372;
const int kStandardSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
}  // namespace

CString ComboText(const CKemBaseComboBox& box)
{
    CString text;
    int i = box.GetCurSel();
    if (i >= 0)
        box.GetLBText(i, text);
    return text;
}

CTextDlg::CTextDlg(CWnd* parent)
    : CKemDialog(), m_pLogFont(NULL), m_nPointSize(20), m_crColor(0), m_pFont(NULL), m_pStyle(NULL), m_pEdit(NULL),
      m_template(EmptyDialogForm())
{
    // The dialog is given a pointer into m_template, so that vector has to stay unchanged for as
    // long as the dialog may read it.
    InitModalIndirect((LPCDLGTEMPLATE)m_template.data(), parent);
}

CTextDlg::~CTextDlg()
{
    delete m_pEdit;
    delete m_pStyle;
    delete m_pFont;
    free(m_pLogFont);
}

BOOL CTextDlg::SetTextInfo(const LOGFONTA* font, int pointSize, COLORREF color, LPCSTR text)
{
    free(m_pLogFont);
    m_pLogFont = (LOGFONTA*)calloc(1, sizeof(LOGFONTA));
    // If the allocation fails, text, colour and size keep their former values, and the null record
    // makes GetTextInfo return FALSE.
    if (!m_pLogFont)
        return FALSE;
    m_strText = text ? text : "";
    m_crColor = color;
    m_nPointSize = pointSize;
    if (font)
        *m_pLogFont = *font;
    else
        CKemFontComboBox::GetDefTextFont(m_pLogFont);
    return TRUE;
}

BOOL CTextDlg::GetTextInfo(LOGFONTA* font, int* pointSize, COLORREF* color, CString* text)
{
    if (!font || !pointSize || !color || !text || !m_pLogFont)
        return FALSE;
    *font = *m_pLogFont;
    *pointSize = m_nPointSize;
    *color = m_crColor;
    *text = m_strText;
    return TRUE;
}

void CTextDlg::MergeFaceSizes(std::vector<int>& sizes, BOOL raster, int rasterSize)
{
    if (!raster) {
        // Replaces whatever was gathered so far, so raster sizes enumerated before a scalable face
        // are dropped; those enumerated after it are still merged in.
        sizes.assign(std::begin(kStandardSizes), std::end(kStandardSizes));
        return;
    }
    // The list is kept ascending and free of duplicates, which ChooseSizeEntry relies on: size 13
    // goes between 12 and 14, while a second 12 is not inserted.
    auto at = sizes.begin();
    while (at != sizes.end() && *at < rasterSize)
        ++at;
    if (at == sizes.end() || *at != rasterSize)
        sizes.insert(at, rasterSize);
}

int CTextDlg::ChooseSizeEntry(const std::vector<int>& sizes, int pointSize)
{
    if (sizes.empty())
        return -1;
    if (pointSize == 0)
        return 0;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] == pointSize)
            return (int)i;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] > pointSize) {
            if (i == 0)
                return 0;
            // For 13 the gaps to 14 and 12 are both 1, so the larger wins and entry 5 of the
            // standard sizes is returned; for 40 the gaps are 8 and 4, so entry 13, which is 36,
            // is returned.
            return sizes[i] - pointSize <= pointSize - sizes[i - 1] ? (int)i : (int)i - 1;
        }
    return (int)sizes.size() - 1;
}

CString CTextDlg::TrimTrailingBreaks(const CString& text)
{
    int n = text.GetLength();
    while (n > 0 && (text[n - 1] == '\r' || text[n - 1] == '\n'))
        --n;
    return text.Left(n);
}

int CALLBACK CTextDlg::EnumSizes(const LOGFONTA*, const TEXTMETRICA* tm, DWORD type, LPARAM self)
{
    CTextDlg* dialog = (CTextDlg*)self;
    BOOL raster = !(type & TRUETYPE_FONTTYPE) && (type & RASTER_FONTTYPE);
    int size = 0;
    if (raster && tm) {
        HDC screen = ::GetDC(NULL);
        int ppi = GetDeviceCaps(screen, LOGPIXELSY);
        ::ReleaseDC(NULL, screen);
        // Character height in pixels becomes points by 72 / ppi, rounded to the nearest: height 16
        // with internal leading 3 at 96 pixels per inch gives 9.75 and so 10.
        size = (int)((tm->tmHeight - tm->tmInternalLeading) * 72.0 / (ppi > 0 ? ppi : 96) + 0.5);
    }
    MergeFaceSizes(dialog->m_sizes, raster, size);
    return 1;
}

void CTextDlg::FillSizes()
{
    m_wndSize.ResetContent();
    m_sizes.clear();
    LOGFONTA lf = {};
    // The face comes from the font box once it exists, so a changed selection is used before OnOK
    // stores it in the font record.
    CString face = m_pFont ? ComboText(*m_pFont) : CString(m_pLogFont ? m_pLogFont->lfFaceName : "");
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    lf.lfCharSet = DEFAULT_CHARSET;
    HDC dc = ::GetDC(m_hWnd);
    if (dc) {
        EnumFontFamiliesExA(dc, &lf, (FONTENUMPROCA)EnumSizes, (LPARAM)this, 0);
        ::ReleaseDC(m_hWnd, dc);
    }
    for (int size : m_sizes) {
        char text[16];
        wsprintfA(text, "%d", size);
        m_wndSize.AddString(text);
    }
    // m_nPointSize is only read here, so the wanted size survives a face that lacks it and can be
    // matched again when another face is chosen.
    int entry = ChooseSizeEntry(m_sizes, m_nPointSize);
    if (entry >= 0)
        m_wndSize.SetCurSel(entry);
}

void CTextDlg::ApplyFont()
{
    if (!m_pEdit || !m_pFont || !m_pStyle)
        return;
    m_pEdit->SetTextFont(atoi(ComboText(m_wndSize)), ComboText(*m_pFont), ComboText(*m_pStyle));
}

void CTextDlg::FillColorList()
{
    m_wndColor.AddDefaultColor();
}

void CTextDlg::CreateControls()
{
    SetWindowPos(NULL, 0, 0, 450, 316, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(GlossaryText(20543));
    struct Label {
        UINT text;
        RECT rect;
        DWORD align;
    } labels[5] = {{20226, {8, 19, 57, 35}, SS_RIGHT},
                   {20504, {8, 51, 57, 67}, SS_RIGHT},
                   {20536, {206, 19, 274, 35}, SS_RIGHT},
                   {20089, {206, 51, 274, 67}, SS_RIGHT},
                   {20544, {16, 89, 116, 105}, SS_LEFT}};
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    for (int i = 0; i < 5; ++i) {
        m_wndLabels[i].Create(GlossaryText(labels[i].text), kChild | labels[i].align | SS_NOPREFIX, labels[i].rect,
                              this);
        m_wndLabels[i].SetFont(font, FALSE);
    }
    delete m_pFont;
    m_pFont = new CKemFontComboBox;
    m_pFont->CreateKem(65, 13, 141, this, IDC_TEXT_FONT, kChild | WS_TABSTOP);
    m_pFont->SetFont(m_pLogFont);
    m_wndSize.CreateKem(65, 45, 91, this, IDC_TEXT_SIZE, kChild | WS_TABSTOP);
    delete m_pStyle;
    m_pStyle = new CFontStyleCombo(m_pLogFont ? m_pLogFont->lfWeight : FW_NORMAL,
                                   m_pLogFont ? m_pLogFont->lfItalic : FALSE);
    m_pStyle->CreateKem(282, 13, 143, this, IDC_TEXT_STYLE, kChild | WS_TABSTOP);
    m_wndColor.CreateKem(281, 45, 90, this, IDC_TEXT_COLOR, kChild | WS_TABSTOP);
    delete m_pEdit;
    m_pEdit = new CTextPreviewEdit(m_crColor);
    m_pEdit->CreateKem(CRect(16, 105, 431, 251), this, IDC_TEXT_EDIT,
                       kChild | WS_CLIPCHILDREN | WS_TABSTOP | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    m_pEdit->SetText(m_strText);
    m_wndOK.CreateKem(GlossaryText(20378), CPoint(276, 257), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(GlossaryText(20071), CPoint(366, 258), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(6, 258), 20, this, IDC_TEXT_HELP, KEMBS_PUSH, KEM_BUTTON_STYLE);
    tagKemImageListIndex help = {{NULL, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
}

BOOL CTextDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    if (!m_pLogFont)
        SetTextInfo(NULL, m_nPointSize, m_crColor, m_strText);
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, 24};
    SetAppIcon(&icon);
    CreateControls();
    // The order matters: FillSizes reads the face from the font box, and ApplyFont reads the font,
    // style and size boxes, so they have to be created and filled first. An override of
    // CreateControls must set m_pStyle, which is used here without a check.
    m_pStyle->FillStyles();
    FillSizes();
    ApplyFont();
    FillColorList();
    int entry = 0;
    for (int i = 0; i < m_wndColor.GetCount(); ++i)
        if (m_wndColor.GetColor(i) == m_crColor) {
            entry = i;
            break;
        }
    m_wndColor.SetCurSel(entry);
    if (m_pEdit)
        m_pEdit->SetTextColor(m_wndColor.GetColor(entry));
    CenterWindow();
    if (m_pEdit)
        m_pEdit->SetFocus();
    // FALSE tells the dialog manager that the focus has been set here and must not be moved to the
    // first control.
    return FALSE;
}

void CTextDlg::OnColorChosen()
{
    int i = m_wndColor.GetCurSel();
    if (i < 0)
        return;
    m_crColor = m_wndColor.GetColor(i);
    if (m_pEdit)
        m_pEdit->SetTextColor(m_crColor);
    Invalidate(TRUE);
}

void CTextDlg::OnOK()
{
    if (m_pLogFont && m_pFont)
        lstrcpynA(m_pLogFont->lfFaceName, ComboText(*m_pFont), LF_FACESIZE);
    m_nPointSize = atoi(ComboText(m_wndSize));
    int weight = FW_NORMAL;
    BOOL italic = FALSE;
    if (m_pStyle)
        TextStyleFromCaption(ComboText(*m_pStyle), &weight, &italic);
    if (m_pLogFont) {
        m_pLogFont->lfWeight = weight;
        m_pLogFont->lfItalic = (BYTE)(italic ? 1 : 0);
    }
    CString text;
    if (m_pEdit)
        m_pEdit->GetWindowText(text);
    // A text of nothing but line breaks becomes empty and closes the dialog with IDCANCEL, so a
    // caller that gets IDOK has some text.
    m_strText = TrimTrailingBreaks(text);
    EndDialog(m_strText.IsEmpty() ? IDCANCEL : IDOK);
}

BOOL CTextDlg::PreTranslateMessage(MSG* msg)
{
    return HelpOnF1(msg, m_hWnd, kHelpTopic) || CKemDialog::PreTranslateMessage(msg);
}

BOOL CTextDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        BOOL handled = TRUE;
        if (id == IDC_TEXT_HELP && code == BN_CLICKED)
            KemHelp(m_hWnd, kHelpTopic);
        else if (id == IDC_TEXT_FONT && code == CBN_SELCHANGE) {
            // The sizes are rebuilt before the font is applied, because ApplyFont takes the size
            // from the list that belongs to the new face.
            FillSizes();
            ApplyFont();
        } else if (id == IDC_TEXT_STYLE && code == CBN_SELCHANGE)
            ApplyFont();
        else if (id == IDC_TEXT_SIZE && code == CBN_SELCHANGE) {
            m_nPointSize = atoi(ComboText(m_wndSize));
            ApplyFont();
        } else if (id == IDC_TEXT_COLOR && code == CBN_SELCHANGE)
            OnColorChosen();
        else
            handled = FALSE;
        if (handled) {
            *pResult = 0;
            return TRUE;
        }
    }
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    // The rule is drawn after the base class has handled the paint message, otherwise its painting
    // could cover the line.
    if (message == WM_PAINT)
        DrawDialogRule(m_hWnd, 8, 81, 438, 81);
    return handled;
}
