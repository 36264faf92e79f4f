/*
 * Shows a notice with a check box and remembers the user's choice in the registry. OnInitDialog
 * reads the stored flag and either ends the dialog at once or builds its controls; OnWndMsg writes
 * the flag back when the window is destroyed and paints the warning icon, which is not a control.
 */
#include "tipdlg.h"
#include "dialogform.h"
#include "mainframe.h"
#include <kemlwapi.h>

COpeningTipDlg::COpeningTipDlg(UINT functionName, const char* valueName, CWnd* parent)
    : CKemDialog(), m_strFunction(GlossaryText(functionName)), m_strValue(valueName ? valueName : ""),
      m_bDontShow(FALSE), m_rcIcon{14, 10, 46, 42}, m_form(EmptyDialogForm())
{
    InitModalIndirect((LPCDLGTEMPLATE)m_form.data(), parent);
}

BOOL COpeningTipDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    DWORD dontShow = 0;
    KemGetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), m_strValue, &dontShow);
    m_bDontShow = dontShow != 0;
    if (m_bDontShow) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    SetWindowPos(NULL, 0, 0, 333, 146, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    SetWindowText(GlossaryText(30100));
    // "%1 you will create cannot be saved." with the function's name.
    CString format = GlossaryText(10008), text = format;
    int at = format.Find("%1");
    // With "%1" at position 0 the result is the function's name followed by the format from
    // position 2 on; a format without the mark is shown as it stands.
    if (at >= 0)
        text = format.Left(at) + m_strFunction + format.Mid(at + 2);
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    m_wndText.Create(text, child | SS_LEFT | SS_NOPREFIX, CRect(62, 17, 314, 49), this);
    m_wndText.SetFont(KemGetFont(NULL, 12, 0, FALSE), FALSE);
    m_wndCheck.CreateKem(GlossaryText(10200), CRect(62, 52, 314, 80), this, 1401, KEMBS_CHECKBOX | KEMBS_WORDWRAP,
                         KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndOK.CreateKem(GlossaryText(20378), CPoint(120, 87), 90, this, IDOK, KEMBS_PUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP);
    CenterWindow();
    return TRUE;
}

BOOL COpeningTipDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_DESTROY) {
        // Saving on destruction does not depend on which button closed the dialog. If it ended
        // before the check box existed, m_bDontShow is written back, so the stored flag stays set.
        BOOL checked = m_wndCheck.GetSafeHwnd() ? m_wndCheck.GetCheck() != 0 : m_bDontShow;
        KemSetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), m_strValue, (DWORD)(checked ? 1 : 0));
    }
    BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
    if (message == WM_PAINT && !m_bDontShow) {
        HDC dc = ::GetDC(m_hWnd);
        DrawIconEx(dc, m_rcIcon.left, m_rcIcon.top, LoadIcon(NULL, IDI_WARNING), 32, 32, 0, NULL, DI_NORMAL);
        ::ReleaseDC(m_hWnd, dc);
    }
    return handled;
}
