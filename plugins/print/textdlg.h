// The text dialog of the template modes: the text of a text object with its
// font, point size, style and colour, written in an edit that shows it in
// that font and colour.
#ifndef HARDCOPY_TEXTDLG_H
#define HARDCOPY_TEXTDLG_H

#include <kemuictl.h>
#include <kemuifrw/fonts.h>
#include <materialui.h>
#include <vector>
#include "printctl.h"

enum {
    IDC_TEXT_FONT = 1201,
    IDC_TEXT_SIZE = 1202,
    IDC_TEXT_STYLE = 1203,
    IDC_TEXT_COLOR = 1212,
    IDC_TEXT_EDIT = 1221,
    IDC_TEXT_HELP = 9,
};

// The edit of a text: white text stays white.
class CTextEdit : public CTextStyleEdit {
public:
    explicit CTextEdit(COLORREF color) : CTextStyleEdit(color, FALSE) {}
};

// The dialog's edit: white text is shown light grey.
class CTextPreviewEdit : public CTextEdit {
public:
    explicit CTextPreviewEdit(COLORREF color) : CTextEdit(color) { m_bLightWhite = TRUE; }
};

// The text of the selected entry of a combo box; empty without one.
CString ComboText(const CKemBaseComboBox& box);

class CTextDlg : public CKemDialog {
public:
    explicit CTextDlg(CWnd* parent);
    ~CTextDlg() override;

    // Before the dialog runs. Without a font, the default text font.
    virtual BOOL SetTextInfo(const LOGFONTA* font, int pointSize, COLORREF color, LPCSTR text);
    virtual BOOL GetTextInfo(LOGFONTA* font, int* pointSize, COLORREF* color, CString* text);
    virtual void CreateControls();
    virtual void FillColorList();
    virtual void ApplyFont();
    virtual void FillSizes();

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The size list after one enumerated face: a TrueType or vector face
    // gives the 16 standard sizes, a raster face adds its own size in order.
    static void MergeFaceSizes(std::vector<int>& sizes, BOOL raster, int rasterSize);
    // The entry to select for a point size: 0 for size 0, the equal entry,
    // else the nearer of the first larger and the one before it (the larger
    // on a tie), the last when none is larger; -1 for an empty list.
    static int ChooseSizeEntry(const std::vector<int>& sizes, int pointSize);
    // The text without its trailing carriage returns and line feeds.
    static CString TrimTrailingBreaks(const CString& text);

    CKemComboBox& GetSizeBox() { return m_wndSize; }
    CKemFontComboBox* GetFontBox() { return m_pFont; }
    CFontStyleCombo* GetStyleBox() { return m_pStyle; }
    CKemColorCtrl& GetColorBox() { return m_wndColor; }
    CTextPreviewEdit* GetEdit() { return m_pEdit; }
    const std::vector<int>& GetSizes() const { return m_sizes; }

protected:
    CString m_strText;
    LOGFONTA* m_pLogFont;
    int m_nPointSize;
    COLORREF m_crColor;
    CKemStatic m_wndLabels[5];
    CKemFontComboBox* m_pFont;
    CKemComboBox m_wndSize;
    CFontStyleCombo* m_pStyle;
    CKemColorCtrl m_wndColor;
    CTextPreviewEdit* m_pEdit;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    std::vector<int> m_sizes;
    std::vector<BYTE> m_template;

    static int CALLBACK EnumSizes(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM self);
    void OnColorChosen();
};

#endif
