// The sender accounts dialog ("Sender") and the one-account dialog
// ("E-mail Account"), and the row selection helpers of the reports.
#include "mailer.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <imm.h>

namespace {

// Lets the user add, change and remove sender accounts on private copies, which replace those of
// the document only on OK. The list dialog keeps the copies in m_accounts and, at the same
// positions, their old document indexes in m_origins, so the two have to change together.
// m_nCurrent picks the account that the one-account dialog reads and writes through
// GetCurrentAccount, and is therefore set before that dialog opens. Row numbers of the report
// double as account indexes.
const DWORD kButton = 0x5601000B;

// Keeps the low ten bits, which hold the primary language of a Windows language id, so regional
// variants count as one: 0x040C and 0x0C0C both give 12.
int LanguageId()
{
    return KemGetStringLangID() & 0x3FF;
}

} // namespace

// ---- report selection ----

int GetFirstSelectedRow(CKemReportCtrl& report)
{
    int rows = 0, cols = 0;
    report.GetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
        if (report.GetItemState(r, 0) & CKemReportCtrl::STATE_SELECTED) return r;
    return -1;
}

int CountSelectedRows(CKemReportCtrl& report)
{
    return (int)GetSelectedRows(report).size();
}

// The rows come out in ascending order, and OnRemove relies on that when it walks them from the
// end.
std::vector<int> GetSelectedRows(CKemReportCtrl& report)
{
    std::vector<int> selected;
    int rows = 0, cols = 0;
    report.GetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
        if (report.GetItemState(r, 0) & CKemReportCtrl::STATE_SELECTED) selected.push_back(r);
    return selected;
}

BOOL HasSelectedRow(CKemReportCtrl& report)
{
    return GetFirstSelectedRow(report) >= 0;
}

// Works on the cells that exist now, so it has to run after SetSize. Flags other than DT_RIGHT and
// DT_END_ELLIPSIS stay as they were.
void SetReportCellFormats(CKemReportCtrl& report)
{
    int rows = 0, cols = 0;
    report.GetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            report.SetItemFormat(r, c, (report.GetItemFormat(r, c) | DT_END_ELLIPSIS) & ~DT_RIGHT, FALSE);
}

// ---- sender dialog ----

BOOL CSenderReportCtrl::SelectItem(int nRow, int nCol)
{
    // The base call comes first, because UpdateButtons reads the selection back from the control
    // and has to see the new one.
    BOOL r = CKemReportCtrl::SelectItem(nRow, nCol);
    if (m_pDialog) m_pDialog->UpdateButtons();
    return r;
}

CSenderDlg::CSenderDlg(CWnd* parent) : CKemDialog(), m_nCurrent(-1), m_pFrame(nullptr)
{
    InitModalIndirect(MailDialogForm(), parent);
    m_wndList.m_pDialog = this;
}

CSenderDlg::~CSenderDlg()
{
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) delete (CMailAccount*)m_accounts[i];
}

// Hands out the object itself, not a copy, so the account dialog writes straight into the list's
// data. The result is null when m_nCurrent is out of range, and ownership stays here.
CMailAccount* CSenderDlg::GetCurrentAccount()
{
    return m_nCurrent >= 0 && m_nCurrent < m_accounts.GetSize() ? (CMailAccount*)m_accounts[m_nCurrent] : nullptr;
}

void CSenderDlg::UpdateButtons()
{
    m_nCurrent = GetFirstSelectedRow(m_wndList);
    int n = CountSelectedRows(m_wndList);
    m_wndEdit.EnableWindow(n == 1);
    m_wndRemove.EnableWindow(n > 0);
}

void CSenderDlg::FillList()
{
    int count = (int)m_accounts.GetSize();
    m_wndList.SetSize(count, 3);
    SetReportCellFormats(m_wndList);
    m_wndList.SetHeaderText(0, TRUE, MailGloss(20346), FALSE);
    m_wndList.SetHeaderText(1, TRUE, MailGloss(20308), FALSE);
    m_wndList.SetHeaderText(2, TRUE, MailGloss(20491), FALSE);
    for (int i = 0; i < count; ++i) {
        const CMailAccount* a = (const CMailAccount*)m_accounts[i];
        m_wndList.SetItemText(i, 0, a->m_strName, FALSE);
        m_wndList.SetItemText(i, 1, a->m_strAddress, FALSE);
        m_wndList.SetItemText(i, 2, a->m_strServer, FALSE);
    }
    m_wndList.Invalidate();
}

BOOL CSenderDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 537, 280, 20492, 33);
    m_wndList.CreateKem(CRect(6, 25, 443, 215), this, 7983, 0x56000000);
    m_wndList.SetReportStyle(0x19, FALSE);
    m_wndList.SetSize(0, 3);
    m_wndList.SetColumnWidth(0, 128, FALSE);
    m_wndList.SetColumnWidth(1, 158, FALSE);
    int lang = LanguageId();
    m_wndList.SetColumnWidth(2, lang == 12 ? 196 : (lang == 7 || lang == 10 || lang == 16) ? 158 : 125, FALSE);
    m_wndNew.CreateKem(MailGloss(20349), CPoint(453, 25), 74, this, 7985, KEMBS_PUSH, kButton);
    m_wndEdit.CreateKem(MailGloss(20179), CPoint(453, 53), 74, this, 7986, KEMBS_PUSH, kButton);
    m_wndRemove.CreateKem(MailGloss(20445), CPoint(453, 81), 74, this, 7987, KEMBS_PUSH, kButton);
    tagKemImageListIndex remove = {{nullptr, "KEMUIB_ICON12", 12, 12}, 1};
    m_wndRemove.SetImage(&remove);
    MailCreateHelpButton(m_wndHelp, this, 10, 222);
    m_wndOK.CreateKem(MailGloss(20378), CPoint(363, 221), 74, this, 7981, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(453, 222), 74, this, 7982, KEMBS_PUSH, kButton);
    // m_pFrame has to be set before DoModal: without it the list starts empty and OnOK writes
    // nothing back.
    CMailDocument* doc = m_pFrame ? m_pFrame->GetDocument() : nullptr;
    if (doc)
        for (INT_PTR i = 0; i < doc->m_accounts.GetSize(); ++i) {
            m_accounts.Add(new CMailAccount(*(CMailAccount*)doc->m_accounts[i]));
            // Right after loading, the origins are simply 0, 1, 2 and so on. An account added
            // later gets -1, as it has no place in the document yet.
            m_origins.push_back((int)i);
        }
    FillList();
    m_wndEdit.EnableWindow(FALSE);
    m_wndRemove.EnableWindow(FALSE);
    CenterWindow();
    return TRUE;
}

// The blank account joins the list before the dialog opens, since CAccountDlg writes into the
// current account. With two accounts loaded, m_nCurrent becomes 2 and m_origins reads 0, 1, -1. If
// the user cancels, the last element of both lists is taken off and m_nCurrent gets its earlier
// value back.
void CSenderDlg::OnNew()
{
    int kept = m_nCurrent;
    m_accounts.Add(new CMailAccount);
    m_origins.push_back(-1);
    m_nCurrent = (int)m_accounts.GetSize() - 1;
    CAccountDlg dialog(this);
    dialog.SetSenderDlg(this);
    if (dialog.DoModal() == IDOK) {
        FillList();
        return;
    }
    delete (CMailAccount*)m_accounts[m_nCurrent];
    m_accounts.RemoveAt(m_nCurrent);
    m_origins.pop_back();
    m_nCurrent = kept;
}

void CSenderDlg::OnEdit()
{
    m_nCurrent = GetFirstSelectedRow(m_wndList);
    if (m_nCurrent < 0) return;
    CAccountDlg dialog(this);
    dialog.SetSenderDlg(this);
    if (dialog.DoModal() == IDOK) FillList();
}

void CSenderDlg::OnRemove()
{
    std::vector<int> rows = GetSelectedRows(m_wndList);
    // Goes from the last row to the first, so that a removal does not shift the rows still to
    // come. With rows 0 and 2 selected, 2 goes first; taken forwards, old row 2 would already sit
    // at 1.
    for (size_t k = rows.size(); k-- > 0;) {
        int i = rows[k];
        if (i >= m_accounts.GetSize()) continue;
        delete (CMailAccount*)m_accounts[i];
        m_accounts.RemoveAt(i);
        // Keeps step with the RemoveAt above: when the middle one of three loaded accounts goes,
        // m_origins becomes 0, 2.
        m_origins.erase(m_origins.begin() + i);
    }
    FillList();
    UpdateButtons();
}

void CSenderDlg::OnOK()
{
    // EndDialog only marks the modal loop to end, so the dialog and its members are still there
    // for the copying below.
    EndDialog(IDOK);
    CMailDocument* doc = m_pFrame ? m_pFrame->GetDocument() : nullptr;
    if (!doc) return;
    // The sender chosen before stays chosen when it is still there, and
    // no other account takes its place when it was removed.
    int oldCount = (int)doc->m_accounts.GetSize();
    doc->m_nSelected = RemapAccountIndex(doc->m_nSelected, m_origins);
    for (INT_PTR i = 0; i < doc->m_accounts.GetSize(); ++i) delete (CMailAccount*)doc->m_accounts[i];
    doc->m_accounts.RemoveAll();
    for (INT_PTR i = 0; i < m_accounts.GetSize(); ++i) doc->m_accounts.Add(new CMailAccount(*(CMailAccount*)m_accounts[i]));
    DWORD stored = GetMailRegValue("AccountIdx", 0);
    // An index already outside the old list, such as the 0xFFFFFFFF written for no account, is
    // left as stored. oldCount was taken before the list was replaced, as the array now has the
    // new size.
    if (stored < (DWORD)oldCount) {
        int now = RemapAccountIndex((int)stored, m_origins);
        SetMailRegValue("AccountIdx", now < 0 ? 0xFFFFFFFF : (DWORD)now);
    }
}

BOOL CSenderDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        // OK and Cancel have ids of their own here, 7981 and 7982, so their clicks are handled by
        // hand.
        switch (LOWORD(wParam)) {
        case 7985: OnNew(); *pResult = 0; return TRUE;
        case 7986: OnEdit(); *pResult = 0; return TRUE;
        case 7987: OnRemove(); *pResult = 0; return TRUE;
        case 7981: OnOK(); *pResult = 0; return TRUE;
        case 7982: EndDialog(IDCANCEL); *pResult = 0; return TRUE;
        case 9: KemHelp(m_hWnd, 1403); *pResult = 0; return TRUE;
        }
    }
    if (message == WM_HELP) KemHelp(m_hWnd, 1403);
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- account dialog ----

CAccountDlg::CAccountDlg(CWnd* parent) : CKemDialog(), m_pSender(nullptr)
{
    InitModalIndirect(MailDialogForm(), parent);
}

// Runs on each EN_CHANGE of the three fields and once after they are filled. Only the lengths
// count; MailKeepAddress sees the address in OnOK.
void CAccountDlg::UpdateOkButton()
{
    BOOL ok = m_wndName.GetWindowTextLength() > 0 && m_wndAddress.GetWindowTextLength() > 0 &&
              m_wndServer.GetWindowTextLength() > 0;
    m_wndOK.EnableWindow(ok);
}

BOOL CAccountDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 380, 208, 20307, 33);
    const MailLabel labels[6] = {{20347, {6, 22, 126, 46}, 0x50020002},   {20309, {6, 66, 126, 90}, 0x50020002},
                   {20490, {6, 110, 126, 144}, 0x50020002}, {30235, {6, 136, 116, 150}, 0x50020002},
                   {30233, {142, 85, 292, 103}, 0x50020000}, {30234, {142, 129, 292, 147}, 0x50020000}};
    MailCreateLabels(this, m_wndLabels, labels, 6);
    m_wndName.CreateKem(133, 17, 237, this, 7953, 0x56010080);
    m_wndAddress.CreateKem(133, 61, 237, this, 7954, 0x56010080);
    ::ImmAssociateContext(m_wndAddress.GetSafeHwnd(), nullptr);
    m_wndAddress.SetLimitText(255);
    m_wndServer.CreateKem(133, 105, 237, this, 7955, 0x56010080);
    ::ImmAssociateContext(m_wndServer.GetSafeHwnd(), nullptr);
    MailCreateHelpButton(m_wndHelp, this, 10, 150);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(296, 150), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndOK.CreateKem(MailGloss(20378), CPoint(206, 149), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    // Filled only after the buttons exist: setting a text can raise EN_CHANGE, which leads to
    // UpdateOkButton and so to m_wndOK.
    if (CMailAccount* account = m_pSender ? m_pSender->GetCurrentAccount() : nullptr) {
        m_wndAddress.SetWindowText(account->m_strAddress);
        m_wndName.SetWindowText(account->m_strName);
        m_wndServer.SetWindowText(account->m_strServer);
    }
    UpdateOkButton();
    CenterWindow();
    m_wndName.SetFocus();
    // FALSE tells the dialog manager that the focus has been set here; with TRUE it would choose a
    // control itself.
    return FALSE;
}

void CAccountDlg::OnOK()
{
    CString name, address, server;
    m_wndName.GetWindowText(name);
    m_wndAddress.GetWindowText(address);
    m_wndServer.GetWindowText(server);
    if (name.IsEmpty() || address.IsEmpty() || server.IsEmpty()) return;
    // A zero result keeps the dialog open with what the user typed, and nothing has been written
    // to the account by then.
    if (!MailKeepAddress(this, address)) return;
    EndDialog(IDOK);
    if (CMailAccount* account = m_pSender ? m_pSender->GetCurrentAccount() : nullptr) {
        account->m_strAddress = address;
        account->m_strName = name;
        account->m_strServer = server;
    }
}

BOOL CAccountDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam);
        if (HIWORD(wParam) == EN_CHANGE && (id == 7953 || id == 7954 || id == 7955)) UpdateOkButton();
        if (id == 9) {
            KemHelp(m_hWnd, 1403);
            *pResult = 0;
            return TRUE;
        }
    }
    if (message == WM_HELP) KemHelp(m_hWnd, 1403);
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}
