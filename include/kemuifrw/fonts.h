// The font family combo box and the JPEG quality dialog.
#ifndef KEMUIFRW_FONTS_H
#define KEMUIFRW_FONTS_H

#include <kemuifrw/defs.h>
#include <kemuictl.h>

// One listed font family.
struct KEMUIFRW_API _tagFontData {
    DWORD dwFontType;   // TRUETYPE_FONTTYPE
    ENUMLOGFONTEXA elfex;
    NEWTEXTMETRICEXA ntmex;
};

// A skinned combo box of the installed TrueType families, sorted by full
// name, each listed once; vertical (at-sign) families are left out.
class KEMUIFRW_API CKemFontComboBox : public CKemComboBox {
public:
    CKemFontComboBox();
    ~CKemFontComboBox() override;
    LPCSTR GetWndClassName() const override;
    _tagFontData* GetFontData() const;
    // Selects the listed family the system finds for the font; 1.
    int SetFont(LOGFONTA* font);
    // The default GUI font with the glossary's text face.
    static void GetDefTextFont(LOGFONTA* font);
    static int CALLBACK EnumFontFamiliesExProc(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM self);
    static int CALLBACK EnumFontFamiliesExProc2(const LOGFONTA* lf, const TEXTMETRICA* tm, DWORD type, LPARAM self);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    void FillList();
    void FreeList();
};

// "JPEG Setting": one of three qualities, 0 high, 1 standard, 2 low.
class KEMUIFRW_API CKemJpegSettingDlg : public CKemDialog {
public:
    explicit CKemJpegSettingDlg(CWnd* owner);
    ~CKemJpegSettingDlg() override;
    int SetIndex(int index);   // the previous index
    int GetIndex() const { return m_nIndex; }
    BOOL OnInitDialog() override;
    void OnOK() override;

    CKemStatic m_wndLabel;
    CKemComboBox m_wndQuality;

protected:
    CKemPushButton m_wndOK, m_wndCancel;
    int m_nIndex;
};

#endif
