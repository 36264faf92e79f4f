// The sending dialog, the connection dialog and the dial progress dialog.
#include "mailer.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <stdio.h>

namespace {

// Shows how a send or a dial-up connection is getting on, and asks which dial entry to use. The
// send and dial dialogs are modeless, driven by WM_MAIL_ messages, and disable their owner while
// they are up, so the ways out of them have to enable it again. The Cancel button there asks for
// the work to stop and leaves the window on the screen for the moment. The connection dialog is
// modal and leaves its answer in members that the caller reads after it closes.
const DWORD kChild = WS_CHILD | WS_VISIBLE;
const UINT_PTR kHideTimer = 1;

} // namespace

// ---- sending dialog ----

CSendProgressDlg::CSendProgressDlg(CMailDocument* document)
    : CKemDialog(), m_bClosing(FALSE), m_pDocument(document), m_pOwner(nullptr)
{
}

// The owner is disabled before the window exists, so a failed creation has to enable it again, or
// the user would be left with a dead frame.
BOOL CSendProgressDlg::CreateDlg(CWnd* owner)
{
    m_pOwner = owner;
    if (owner) owner->EnableWindow(FALSE);
    if (!CreateIndirect(MailDialogForm(), owner)) {
        if (owner) owner->EnableWindow(TRUE);
        return FALSE;
    }
    return TRUE;
}

BOOL CSendProgressDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 430, 164, 20493, 40);
    if (!m_wndProgress.CreateKem(kChild, CRect(88, 37, 348, 60), this, 7880)) {
        if (m_pOwner) m_pOwner->EnableWindow(TRUE);
        return FALSE;
    }
    m_wndProgress.SetRange(0, 100);
    m_wndProgress.SetPos(0);
    m_wndCount.Create("", kChild | SS_CENTER, CRect(178, 74, 226, 90), this, 0xFFFF);
    m_wndCount.SetFont(KemGetFont(nullptr, 12, 0, FALSE), FALSE);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(346, 106), 74, this, 7881, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    CenterWindow();
    return TRUE;
}

// Puts back what a cancelled send leaves behind: OnCancel disables the button and the whole
// dialog, and the next send would otherwise open with a window that takes no input.
void CSendProgressDlg::Reset()
{
    m_bClosing = FALSE;
    m_wndCancel.EnableWindow(TRUE);
    EnableWindow(TRUE);
    m_wndProgress.SetPos(0);
    m_wndCount.SetWindowText("");
    m_wndCancel.SetFocus();
}

void CSendProgressDlg::ShowForSend()
{
    if (m_pOwner) m_pOwner->EnableWindow(FALSE);
    ShowWindow(SW_SHOW);
    Reset();
}

void CSendProgressDlg::Finish()
{
    // Kept for the next send: hidden, its owner usable again.
    if (m_pOwner) m_pOwner->EnableWindow(TRUE);
    // The owner is enabled before this: were it still disabled when its dialog goes away, Windows
    // would activate some other window instead.
    ShowWindow(SW_HIDE);
    Reset();
    if (m_pOwner) m_pOwner->SetActiveWindow();
}

// Works in two steps. The first call asks the document to stop a running send, sets m_bClosing and
// disables the dialog, but leaves it visible. A call that finds m_bClosing already set hides it
// through Finish.
void CSendProgressDlg::OnCancel()
{
    if (m_pDocument && m_pDocument->IsSending()) m_pDocument->CancelSend();
    if (m_bClosing) {
        Finish();
        return;
    }
    m_bClosing = TRUE;
    m_wndCancel.EnableWindow(FALSE);
    EnableWindow(FALSE);
}

BOOL CSendProgressDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_MAIL_SENDPROGRESS:
        // wParam is unsigned, so the upper limit is enough: a negative percentage would arrive as
        // a huge value and show as 100.
        m_wndProgress.SetPos(wParam > 100 ? 100 : (int)wParam);
        m_wndProgress.UpdateWindow();
        *pResult = 0;
        return TRUE;
    case WM_MAIL_SENDCOUNT: {
        CString text;
        text.Format("%d / %ld", (int)wParam, (long)lParam);
        m_wndCount.SetWindowText(text);
        *pResult = 0;
        return TRUE;
    }
    case WM_CLOSE:
        // With the flag set here, an OnCancel that follows goes straight to Finish instead of
        // waiting for a second call.
        m_bClosing = TRUE;
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == 7881) {
            OnCancel();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_DESTROY:
        if (m_pOwner) m_pOwner->EnableWindow(TRUE);
        break;
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- connection dialog ----

CConnectionDlg::CConnectionDlg(CWnd* parent, BOOL ntFamily)
    : CKemDialog(), m_nChosen(-1), m_bSavePassword(FALSE), m_bChanged(FALSE), m_bNT(ntFamily)
{
    // Only prepares the template and the parent. The controls are made in OnInitDialog during
    // DoModal, so m_names and m_entries have to be filled before that.
    InitModalIndirect(MailDialogForm(), parent);
}

// The dialog owns the entries in m_entries. Passwords are overwritten before the memory is
// released, with SecureZeroMemory because the compiler may drop a plain memset just before a
// delete.
CConnectionDlg::~CConnectionDlg()
{
    for (INT_PTR i = 0; i < m_entries.GetSize(); ++i) {
        CDialEntry* entry = (CDialEntry*)m_entries[i];
        SecureZeroMemory(entry->m_strPassword.GetBuffer(0), entry->m_strPassword.GetLength());
        delete entry;
    }
    SecureZeroMemory(m_strPassword.GetBuffer(0), m_strPassword.GetLength());
}

BOOL CConnectionDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 360, 224, 20251, 38);
    const MailLabel labels[3] = {{20103, {8, 24, 108, 56}, 0x50020002}, {20584, {8, 66, 108, 98}, 0x50020002}, {20401, {8, 110, 108, 142}, 0x50020002}};
    MailCreateLabels(this, m_wndLabels, labels, 3);
    m_wndEntry.CreateKem(113, 17, 233, this, 7963, kChild | WS_TABSTOP);
    m_wndUser.CreateKem(113, 61, 233, this, 7964, 0x56010080);
    m_wndPassword.CreateKem(113, 105, 233, this, 7965, 0x56010080 | ES_PASSWORD);
    m_wndSave.CreateKem(MailGloss(20464), CRect(113, 138, 222, 155), this, 7966, KEMBS_CHECKBOX, 0x5601000B);
    MailCreateHelpButton(m_wndHelp, this, 6, 166);
    m_wndOK.CreateKem(MailGloss(20378), CPoint(186, 165), 74, this, IDOK, KEMBS_DEFPUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(276, 166), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndUser.EnableWindow(!m_bNT);
    m_wndPassword.EnableWindow(!m_bNT);
    m_wndSave.EnableWindow(!m_bNT);
    // The position in the combo box also serves as the index into m_names and m_entries, so all
    // three need the same order.
    for (INT_PTR i = 0; i < m_names.GetSize(); ++i) m_wndEntry.AddString(m_names[i]);
    DWORD stored = GetMailRegValue("EntryIdx", 0);
    // The unsigned comparison rejects a stale index: a stored 5 with three names selects nothing,
    // and neither does the default 0 when there are no names.
    if (stored < (DWORD)m_names.GetSize()) {
        m_wndEntry.SetCurSel((int)stored);
        ShowEntry((int)stored);
    }
    CenterWindow();
    return TRUE;
}

void CConnectionDlg::ShowEntry(int index)
{
    if (index < 0 || index >= m_entries.GetSize()) return;
    CDialEntry* entry = (CDialEntry*)m_entries[index];
    m_wndUser.SetWindowText(entry->m_strUser);
    m_wndPassword.SetWindowText(entry->m_strPassword);
    m_wndSave.SetCheck(entry->m_strPassword.IsEmpty() ? 0 : 1);
}

void CConnectionDlg::OnOK()
{
    int index = m_wndEntry.GetCurSel();
    // Set even when nothing is selected. The dialog then still closes with IDOK, and the -1 here
    // is what tells the caller that no entry was taken.
    m_nChosen = index;
    if (index >= 0 && index < m_names.GetSize()) {
        m_strEntry = m_names[index];
        m_wndUser.GetWindowText(m_strUser);
        m_wndPassword.GetWindowText(m_strPassword);
        if (index < m_entries.GetSize()) {
            CDialEntry* entry = (CDialEntry*)m_entries[index];
            m_bChanged = m_strUser != entry->m_strUser || m_strPassword != entry->m_strPassword;
        }
        m_bSavePassword = m_wndSave.GetCheck() != 0;
        SetMailRegValue("EntryIdx", (DWORD)index);
    }
    EndDialog(IDOK);
}

void CConnectionDlg::OnCancel()
{
    m_nChosen = -1;
    m_bChanged = FALSE;
    m_strEntry.Empty();
    EndDialog(IDCANCEL);
}

BOOL CConnectionDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND && LOWORD(wParam) == 7963 && HIWORD(wParam) == CBN_SELCHANGE) {
        ShowEntry(m_wndEntry.GetCurSel());
        *pResult = 0;
        return TRUE;
    }
    if ((message == WM_COMMAND && LOWORD(wParam) == 9) || message == WM_HELP) {
        KemHelp(m_hWnd, MAIL_HELP_TOPIC);
        if (message == WM_COMMAND) {
            *pResult = 0;
            return TRUE;
        }
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- dial progress dialog ----

CDialProgressDlg::CDialProgressDlg(CWnd* owner) : CKemDialog(), m_bCancelled(FALSE), m_pOwner(owner) {}

BOOL CDialProgressDlg::CreateDlg()
{
    return CreateIndirect(MailDialogForm(), m_pOwner);
}

BOOL CDialProgressDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 430, 164, 20102, 40);
    m_strText = MailGloss(10158);
    m_wndText.Create(m_strText, kChild | SS_LEFT | SS_NOPREFIX, CRect(15, 54, 415, 71), this, 0xFFFF);
    m_wndText.SetFont(KemGetFont(nullptr, 12, 0, FALSE), FALSE);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(346, 106), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
    m_wndCancel.SetImage(&icon);
    CenterWindow();
    return TRUE;
}

// Does not close the window. The owner is asked by a posted message to hang up, and the disabled
// button keeps further clicks from posting it again.
void CDialProgressDlg::OnCancel()
{
    m_bCancelled = TRUE;
    if (m_pOwner) m_pOwner->PostMessage(WM_MAIL_HANGUP, 1);
    m_wndCancel.EnableWindow(FALSE);
}

BOOL CDialProgressDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_MAIL_DIALTEXT:
        // lParam points to the text and has to be valid while the message is handled; m_strText
        // keeps the words afterwards.
        m_strText = lParam ? (LPCSTR)lParam : "";
        m_wndText.SetWindowText(m_strText);
        // A wParam of 0 marks the last text: it stays readable for half a second before the
        // WM_TIMER case hides the window.
        if (wParam == 0) SetTimer(kHideTimer, 500, nullptr);
        *pResult = 0;
        return TRUE;
    case WM_MAIL_DIALERROR:
        // An error that arrives after a Cancel is not shown. The OnCancel call below sets the same
        // flag, so a second error stays silent too, and the owner is asked to hang up as after a
        // click.
        if (!m_bCancelled) {
            CString text = lParam ? (LPCSTR)lParam : "";
            EnableWindow(TRUE);
            KemMessageBox(this, text, MailGloss(30100), 0);
            OnCancel();
        }
        *pResult = 0;
        return TRUE;
    case WM_TIMER:
        if (wParam == kHideTimer) {
            KillTimer(kHideTimer);
            ShowWindow(SW_HIDE);
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_SHOWWINDOW:
        // While shown the dialog keeps its owner from being used.
        if (m_pOwner) m_pOwner->EnableWindow(!wParam);
        break;
    case WM_DESTROY:
        if (m_pOwner) m_pOwner->EnableWindow(TRUE);
        break;
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}
