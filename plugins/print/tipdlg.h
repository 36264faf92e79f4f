// The opening tip of the functions whose pages cannot be saved: shown when
// the function starts unless the user asked not to see it again (a DWORD
// below the "Print" settings key).
#ifndef HARDCOPY_TIPDLG_H
#define HARDCOPY_TIPDLG_H

#include <kemuictl.h>
#include <vector>

class COpeningTipDlg : public CKemDialog {
public:
    // `functionName`: glossary id of the function's name; `valueName`: the
    // registry value, for example "NoOpeningMsg_Cal".
    COpeningTipDlg(UINT functionName, const char* valueName, CWnd* parent);

    BOOL OnInitDialog() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CString m_strFunction;
    CString m_strValue;
    BOOL m_bDontShow;
    RECT m_rcIcon;
    CKemStatic m_wndText;
    CKemCheckButton m_wndCheck;
    CKemPushButton m_wndOK;
    std::vector<BYTE> m_form;
};

#endif
