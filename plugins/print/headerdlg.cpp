/*
 * Edits one header or footer record through three combo boxes beside a small page sketch.
 * SetRecord copies the record into m_record, FillFields shows it and OnOK writes the fields back,
 * so a caller sets the record before the dialog runs and reads it with GetRecord afterwards. A
 * field's kind is recognised by comparing its text with the glossary words in m_words, whose order
 * has to follow the HF_ values.
 */
#include "headerdlg.h"
#include "imgutil.h"
#include "dialogform.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <string.h>

namespace {
const int kHelpTopic = 1371;
const UINT kWordIds[3] = {20146, 20396, 20397};  // <Date>, <Page Number>, <Page Number / Total Page>


}  // namespace

CHeaderFooterDlg::CHeaderFooterDlg(BOOL header, CWnd* parent)
    : CKemDialog(), m_bHeader(header), m_record(), m_hPicture(NULL), m_template(EmptyDialogForm())
{
    for (int i = 0; i < 3; ++i)
        m_words[i] = GlossaryText(kWordIds[i]);
    // The template is a member because the dialog is created from this memory later, after the
    // constructor has returned.
    InitModalIndirect((LPCDLGTEMPLATE)m_template.data(), parent);
}

CHeaderFooterDlg::~CHeaderFooterDlg()
{
    if (m_hPicture)
        DeleteObject(m_hPicture);
}

void CHeaderFooterDlg::SetRecord(const HEADERFOOTER* record)
{
    if (record)
        m_record = *record;
    // Has no effect before the combo boxes exist, since FillFields skips fields without a window;
    // OnInitDialog calls it again then.
    FillFields();
}

void CHeaderFooterDlg::GetRecord(HEADERFOOTER* record) const
{
    if (record)
        *record = m_record;
}

int CHeaderFooterDlg::FieldKind(const CString& text, const CString (&words)[3])
{
    if (text.IsEmpty())
        return HF_NONE;
    // The compare covers just the length of the word, so text that follows it does not change the
    // kind. An empty glossary word is skipped, because a compare over 0 characters would match
    // every text.
    for (int i = 0; i < 3; ++i)
        if (!words[i].IsEmpty() && strncmp(text, words[i], words[i].GetLength()) == 0)
            return HF_DATE + i;
    return HF_TEXT;
}

void CHeaderFooterDlg::FillFields()
{
    for (int i = 0; i < 3; ++i) {
        CKemComboEdit& field = m_wndFields[i];
        if (!field.GetSafeHwnd())
            continue;
        field.ResetContent();
        for (const CString& word : m_words)
            field.AddString(word);
        int kind = m_record.nKind[i];
        // The words are listed in the order of their kinds, so the list index is the kind less
        // one. A user text is read up to 128 characters, which also holds if it fills its array
        // with no closing zero.
        if (kind >= HF_DATE && kind <= HF_PAGE_TOTAL)
            field.SetCurSel(kind - 1);
        else if (kind == HF_TEXT)
            field.SetWindowText(CString(m_record.szText[i], (int)strnlen(m_record.szText[i], 128)));
        else
            field.SetWindowText("");
    }
}

BOOL CHeaderFooterDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, m_bHeader ? 31 : 32};
    SetAppIcon(&icon);
    SetWindowPos(NULL, 0, 0, 430, 316, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(GlossaryText(m_bHeader ? 20253 : 20227));
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    struct Label {
        UINT id;
        RECT rect;
        DWORD align;
    } labels[3] = {{20296, {10, 153, 61, 169}, SS_LEFT},
                   {20072, {190, 202, 241, 218}, SS_CENTER},
                   {20453, {364, 153, 415, 169}, SS_RIGHT}};
    const POINT fields[3] = {{6, 169}, {114, 218}, {224, 169}};
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    // Index i means the same field throughout, from left to right: label, combo box with id 1001 +
    // i, and entry in m_record.
    for (int i = 0; i < 3; ++i) {
        m_wndLabels[i].Create(GlossaryText(labels[i].id), child | labels[i].align | SS_NOPREFIX, labels[i].rect, this);
        m_wndLabels[i].SetFont(font, FALSE);
        m_wndFields[i].CreateKem(fields[i].x, fields[i].y, 196, this, 1001 + i, child | WS_TABSTOP);
    }
    m_wndOK.CreateKem(GlossaryText(20378), CPoint(256, 257), 74, this, IDOK, KEMBS_DEFPUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(GlossaryText(20071), CPoint(346, 258), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndHelp.CreateKem("", CPoint(6, 258), 20, this, 9, KEMBS_PUSH, KEM_BUTTON_STYLE);
    tagKemImageListIndex help = {{NULL, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndHelp.SetImage(&help);
    // Kept for PaintSketch until the destructor deletes it; without a picture the lines are still
    // drawn.
    m_hPicture = LoadModuleBitmap(m_bHeader ? "IDB_HEADER" : "IDB_FOOTER", FALSE);
    FillFields();
    CenterWindow();
    return TRUE;
}

void CHeaderFooterDlg::OnOK()
{
    for (int i = 0; i < 3; ++i) {
        CString text;
        m_wndFields[i].GetWindowText(text);
        int kind = FieldKind(text, m_words);
        // For a kind other than HF_TEXT the old szText stays in the record, as FillFields reads it
        // for HF_TEXT alone.
        m_record.nKind[i] = kind;
        if (kind == HF_TEXT)
            CopyHeaderText(m_record.szText[i], text);
    }
    EndDialog(IDOK);
}

BOOL CHeaderFooterDlg::PreTranslateMessage(MSG* msg)
{
    return HelpOnF1(msg, m_hWnd, kHelpTopic) || CKemDialog::PreTranslateMessage(msg);
}

void CHeaderFooterDlg::PaintSketch(HDC dc)
{
    if (m_hPicture) {
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, m_hPicture);
        BitBlt(dc, 153, 17, 120, 100, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
    }
    // Lines from each label to its place on the sketched page.
    int y = m_bHeader ? 29 : 112;
    // The sketch spans y 17 to 117, so y = 29 lies near its top and 112 near its bottom. The
    // middle line is straight and repeats its end point, to give Polyline the three points it is
    // told to expect.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
    const POINT lines[3][3] = {{{44, 160}, {167, 160}, {167, y}}, {{213, 202}, {213, y}, {213, y}},
                               {{369, 159}, {258, 159}, {258, y}}};
    for (const auto& line : lines)
        Polyline(dc, line, 3);
    SelectObject(dc, oldPen);
}

BOOL CHeaderFooterDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 9 && HIWORD(wParam) == BN_CLICKED) {
        KemHelp(m_hWnd, kHelpTopic);
        *pResult = 0;
        return TRUE;
    }
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    // The base class finishes its painting first, so the sketch lands on top of it. It is drawn
    // through a window DC of its own, outside the base class's paint cycle.
    if (message == WM_PAINT) {
        HDC dc = ::GetDC(m_hWnd);
        PaintSketch(dc);
        ::ReleaseDC(m_hWnd, dc);
    }
    return handled;
}
