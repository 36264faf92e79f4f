// The header and footer dialog: the left, centre and right field of one
// header or footer record, each empty, the date, the page number, the
// page number with the total, or a text of the user's own.
#ifndef HARDCOPY_HEADERDLG_H
#define HARDCOPY_HEADERDLG_H

#include <kemuictl.h>
#include <vector>
#include "pagewnd.h"

class CHeaderFooterDlg : public CKemDialog {
public:
    CHeaderFooterDlg(BOOL header, CWnd* parent);
    ~CHeaderFooterDlg() override;

    // Copies the record in; the combo boxes are refilled with the field
    // words once the dialog exists.
    void SetRecord(const HEADERFOOTER* record);
    void GetRecord(HEADERFOOTER* record) const;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // The field a typed or chosen text stands for (HF_...); `words` are
    // the three field words in their order.
    static int FieldKind(const CString& text, const CString (&words)[3]);

protected:
    BOOL m_bHeader;
    HEADERFOOTER m_record;
    CString m_words[3];
    CKemStatic m_wndLabels[3];
    CKemComboEdit m_wndFields[3];
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp;
    HBITMAP m_hPicture;
    std::vector<BYTE> m_template;

    void FillFields();
    void PaintSketch(HDC dc);
};

#endif
