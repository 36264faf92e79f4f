// The address book ("Address Book"), its entry dialog ("E-mail Address")
// and the CSV import ("File Open", "Import Address").
#include "mailer.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <kemuifrw/selectfolder.h>
#include <fnputil.h>
#include <imm.h>
#include <windowsx.h>

namespace {

// The style given to the push buttons that this code creates itself in all four dialogs.
const DWORD kButton = 0x5601000B;

// Control numbers of the address book. The entry dialog uses 7923 and 7924 again for its two edit
// boxes, which does no harm because each dialog receives the commands of its own children.
enum {
    ID_NEW = 7921,
    ID_EDIT = 7922,
    ID_REMOVE = 7923,
    ID_IMPORT = 7924,
    ID_ADD = 7925,
    ID_REMOVE_TO = 7926,
    ID_ADDRESSES = 7928,
    ID_TOLIST = 7929,
};

// Picks one picture from the 12 x 12 strip by its index: 1 is put on both Remove buttons and 9 on
// the Add button.
void SetIcon12(CKemPushButton& button, int image)
{
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON12", 12, 12}, image};
    button.SetImage(&icon);
}

// A mouse message's point in the report's scrolled window coordinates.
CPoint ReportPoint(CKemReportCtrl& report, LPARAM lParam)
{
    // The signed macros matter: with the mouse captured, a point left of or above the window is
    // negative.
    POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    report.ClientToScreen(&p);
    RECT w;
    report.GetWindowRect(&w);
    // The point is taken from the window's corner, not the client area's, and the scroll position
    // is added. A point 10 pixels from the left edge in a report scrolled by 50 gives x = 60.
    return CPoint(p.x - w.left + report.KemScrollBarGetPos(SB_HORZ), p.y - w.top + report.KemScrollBarGetPos(SB_VERT));
}

} // namespace

// ---- address report ----

void CAddressReportCtrl::SetRowCount(int rows, int columns)
{
    SetSize(rows, columns);
    // Grid and selection must agree on the number of rows, because ApplySelection ignores clicks
    // while they differ. Resize the lists through this method, not through SetSize.
    m_selection.SetRowCount(rows);
}

// Removes the row from the grid and from the selection together, so that the two stay in step. The
// screen is not brought up to date until ShowSelection runs.
void CAddressReportCtrl::DeleteRowKeep(int row)
{
    DeleteRow(row, TRUE, FALSE);
    m_selection.DeleteRow(row);
}

void CAddressReportCtrl::ApplySelection(CRowSelection::Gesture gesture, int row)
{
    int rows = 0, cols = 0;
    GetSize(rows, cols);
    // With differing counts a row number could mean different rows in the grid and in the
    // selection.
    if (m_selection.Rows() != rows) return;
    m_selection.Apply(gesture, row);
}

// Copies m_selection into the cell states, the one way a change of selection becomes visible. It
// must follow each Apply, Clear or DeleteRow.
void CAddressReportCtrl::ShowSelection()
{
    int rows = 0, cols = 0;
    GetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            DWORD state = GetItemState(r, c);
            // Only the selected bit is changed; the cell's other state bits are kept.
            DWORD wanted = m_selection.IsSelected(r) ? (state | STATE_SELECTED) : (state & ~STATE_SELECTED);
            if (wanted != state) SetItemState(r, c, wanted, FALSE);
        }
    // The cells were changed without redrawing, so the report is painted once here, and at once.
    Invalidate(FALSE);
    UpdateWindow();
}

void CAddressReportCtrl::ClearSelection()
{
    m_selection.Clear();
    ShowSelection();
}

// Selection changes made by the base class also refresh the dialog's buttons. The pointer is
// tested because it is set by the dialog's constructor, not by the report.
BOOL CAddressReportCtrl::SelectItem(int nRow, int nCol)
{
    BOOL r = CKemReportCtrl::SelectItem(nRow, nCol);
    if (m_pDialog) m_pDialog->UpdateButtons();
    return r;
}

// Replaces the base report's mouse selection with m_selection and limits how the columns can be
// dragged. Messages that end in a break still reach the base class.
BOOL CAddressReportCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_LBUTTONDOWN: {
        CPoint pt = ReportPoint(*this, lParam);
        int row = -1, col = -1;
        // The header is row -1, so a press on it goes on to the base class, which handles the
        // dragging of dividers.
        if (HitTest(pt, row, col) && row >= 0) {
            SetCapture();
            m_bPressed = TRUE;
            SetFocus();
            // Shift wins when both keys are down.
            CRowSelection::Gesture g = (wParam & MK_SHIFT)     ? CRowSelection::RANGE
                                       : (wParam & MK_CONTROL) ? CRowSelection::TOGGLE
                                                               : CRowSelection::SINGLE;
            ApplySelection(g, row);
            ShowSelection();
            if (m_pDialog) m_pDialog->UpdateButtons();
            *pResult = 0;
            // The base class does not see this press; its own selection would otherwise compete
            // with m_selection.
            return TRUE;
        }
        break;
    }
    case WM_LBUTTONUP:
        if (::GetCapture() == m_hWnd) ::ReleaseCapture();
        m_bPressed = FALSE;
        break;
    case WM_MOUSEMOVE:
        // The divider after the second column stays where it is: its drag moves are swallowed.
        if (m_nDragColumn == 1 && ::GetCapture() == m_hWnd) {
            *pResult = 0;
            return TRUE;
        }
        if (m_nDragColumn == 0 && ::GetCapture() == m_hWnd) {
            CPoint pt = ReportPoint(*this, lParam);
            // Keeps the divider between 0 and 280. The second column takes the rest of 304 pixels,
            // so it is 24 wide at the far right, 168 at x = 136 and 304 at the far left.
            int x = pt.x < 0 ? 0 : pt.x > 280 ? 280 : pt.x;
            SetColumnWidth(1, 304 - x, FALSE);
            // The divider follows the clamped point.
            LPARAM clamped = MAKELPARAM(x - (pt.x - GET_X_LPARAM(lParam)), GET_Y_LPARAM(lParam));
            // The limited x is turned back into client coordinates by taking off the same offset
            // that ReportPoint added. With an offset of 10, a client x of 290 becomes 300, is cut
            // to 280 and goes on as 270.
            return CKemReportCtrl::OnWndMsg(message, wParam, clamped, pResult);
        }
        break;
    case WM_LBUTTONDBLCLK: {
        CPoint pt = ReportPoint(*this, lParam);
        int row, col;
        DWORD flags = 0;
        // A double click on a divider in the header belongs to the base class and must not add
        // addresses.
        BOOL onDivider = HitTestSeps(pt, row, col, flags) && (flags & 2) && row == -1;
        if (onDivider) break;
        if (!(wParam & (MK_SHIFT | MK_CONTROL)) && m_pDialog) {
            // This adds the selected rows of the address list, not the row under the mouse; the
            // first press of the double click has already selected that row.
            m_pDialog->OnAddToList();
            m_selection.ResetAnchor();
        }
        break;
    }
    case WM_KEYDOWN:
        // The right arrow key is swallowed, so the base report does not act on it.
        if (wParam == VK_RIGHT) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_CHAR:
        *pResult = DefWindowProc(message, wParam, lParam);
        // Typed characters go straight to the default window procedure, past the base report.
        return TRUE;
    }
    return CKemReportCtrl::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- address book ----

CAddressBookDlg::CAddressBookDlg(CWnd* parent) : CKemDialog(), m_nCurrent(-1), m_pFrame(nullptr), m_bFirstFill(TRUE)
{
    InitModalIndirect(MailDialogForm(), parent);
    // Both reports call back through this pointer to refresh the buttons and to add on a double
    // click.
    m_wndAddresses.m_pDialog = this;
    m_wndToList.m_pDialog = this;
}

CAddressBookDlg::~CAddressBookDlg()
{
    // The array holds plain pointers that belong to this dialog. The document's recipients are
    // separate copies, so freeing these does not touch them.
    DeleteEntries(m_entries);
}

CMailDocument* CAddressBookDlg::GetDocument()
{
    // Without a frame there is no document; the To list then starts empty and StoreRecipients does
    // nothing.
    return m_pFrame ? m_pFrame->GetDocument() : nullptr;
}

// The entry dialog reads and writes its entry through this. The range is checked because
// m_nCurrent starts at -1 and is not adjusted when entries are removed.
CAddressEntry* CAddressBookDlg::GetCurrentEntry()
{
    return m_nCurrent >= 0 && m_nCurrent < m_entries.GetSize() ? (CAddressEntry*)m_entries[m_nCurrent] : nullptr;
}

void CAddressBookDlg::SetHeaders(CKemReportCtrl& report)
{
    report.SetHeaderText(0, TRUE, MailGloss(20346), FALSE);
    report.SetHeaderText(1, TRUE, MailGloss(20308), FALSE);
}

// An empty path counts as a failure, like a file that cannot be read. OnInitDialog calls this only
// when the file exists, so a user without an address book yet sees no error.
void CAddressBookDlg::LoadAddressBook()
{
    CString path = GetMailFilePath(1);
    if (path.IsEmpty() || !LoadAddressFile(path, m_entries))
        KemMessageBox(this, MailGloss(10062), nullptr, MB_ICONEXCLAMATION);
}

// Reports a failure itself, so callers need not show another message.
BOOL CAddressBookDlg::SaveAddressBook()
{
    CString path = GetMailFilePath(1);
    if (!path.IsEmpty() && SaveAddressFile(path, m_entries)) return TRUE;
    KemMessageBox(this, MailGloss(10062), nullptr, MB_ICONEXCLAMATION);
    return FALSE;
}

void CAddressBookDlg::SetCellFormats()
{
    SetReportCellFormats(m_wndAddresses);
    SetReportCellFormats(m_wndToList);
}

// Rebuilds the list so that row i shows m_entries[i]. OnEdit and OnRemove use row numbers directly
// as entry indexes, so sorting or filtering the rows here would make them change the wrong
// entries.
void CAddressBookDlg::FillAddressList()
{
    int count = (int)m_entries.GetSize();
    m_wndAddresses.SetRowCount(count, 2);
    SetCellFormats();
    for (int i = 0; i < count; ++i) {
        const CAddressEntry* e = (const CAddressEntry*)m_entries[i];
        m_wndAddresses.SetItemText(i, 0, e->m_strName, FALSE);
        m_wndAddresses.SetItemText(i, 1, e->m_strAddress, FALSE);
    }
    // The headers are set again after every fill (a new size may drop them).
    SetHeaders(m_wndAddresses);
    // On the first fill the To list still has the headers OnInitDialog gave it, and
    // FillToListFromDocument sets them again straight after.
    if (!m_bFirstFill) SetHeaders(m_wndToList);
    m_bFirstFill = FALSE;
    m_wndAddresses.RecalcLayout(FALSE);
    m_wndAddresses.Invalidate();
    UpdateButtons();
}

// Shows the document's recipients, or no rows without a document. The rows hold text copies; the
// document changes only in StoreRecipients.
void CAddressBookDlg::FillToListFromDocument()
{
    CMailDocument* doc = GetDocument();
    int count = doc ? (int)doc->m_recipients.GetSize() : 0;
    m_wndToList.SetRowCount(count, 2);
    for (int i = 0; i < count; ++i) {
        const CAddressEntry* e = (const CAddressEntry*)doc->m_recipients[i];
        m_wndToList.SetItemText(i, 0, e->m_strName, FALSE);
        m_wndToList.SetItemText(i, 1, e->m_strAddress, FALSE);
    }
    SetCellFormats();
    SetHeaders(m_wndToList);
    m_wndToList.RecalcLayout(FALSE);
}

// Creates the controls first, then loads the entries and fills both lists, since the fill methods
// write into the reports and set the state of the buttons.
BOOL CAddressBookDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 430, 372, 20014, 33);
    m_wndTo.Create(MailGloss(20552), 0x50020000, CRect(11, 161, 61, 179), this, 0xFFFF);
    m_wndTo.SetFont(KemGetFont(nullptr, 12, 0, FALSE), FALSE);
    for (CAddressReportCtrl* list : {&m_wndAddresses, &m_wndToList}) {
        list->CreateKem(list == &m_wndAddresses ? CRect(6, 25, 340, 147) : CRect(6, 181, 340, 301), this,
                        list == &m_wndAddresses ? ID_ADDRESSES : ID_TOLIST, 0x56000000);
        list->SetReportStyle(KEMRS_HEADERROW | KEMRS_SELROWS, FALSE);
        list->SetRowCount(0, 2);
        SetHeaders(*list);
        list->ShowScrollBar(SB_VERT, TRUE);
    }
    m_wndAddresses.SetColumnWidth(0, 136, FALSE);
    m_wndAddresses.SetColumnWidth(1, 173, FALSE);
    m_wndNew.CreateKem(MailGloss(20349), CPoint(346, 25), 74, this, ID_NEW, KEMBS_PUSH, kButton);
    m_wndEdit.CreateKem(MailGloss(20179), CPoint(346, 53), 74, this, ID_EDIT, KEMBS_PUSH, kButton);
    m_wndRemove.CreateKem(MailGloss(20445), CPoint(346, 81), 74, this, ID_REMOVE, KEMBS_PUSH, kButton);
    SetIcon12(m_wndRemove, 1);
    m_wndImport.CreateKem(MailGloss(20272), CPoint(346, 127), 74, this, ID_IMPORT, KEMBS_PUSH, kButton);
    m_wndAdd.CreateKem(MailGloss(20009), CPoint(100, 153), 130, this, ID_ADD, KEMBS_DEFPUSH, kButton);
    SetIcon12(m_wndAdd, 9);
    m_wndRemoveTo.CreateKem(MailGloss(20445), CPoint(346, 181), 74, this, ID_REMOVE_TO, KEMBS_PUSH, kButton);
    SetIcon12(m_wndRemoveTo, 1);
    MailCreateHelpButton(m_wndHelp, this, 10, 314);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(346, 314), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndOK.CreateKem(MailGloss(20378), CPoint(256, 313), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    UpdateButtons();
    CString path = GetMailFilePath(1);
    // A missing file is normal and leaves the book empty; LoadAddressBook would show an error for
    // it.
    if (!path.IsEmpty() && FileExists(path)) LoadAddressBook();
    FillAddressList();
    FillToListFromDocument();
    m_wndToList.SetColumnWidth(0, 136, FALSE);
    m_wndToList.SetColumnWidth(1, 173, FALSE);
    CenterWindow();
    return TRUE;
}

void CAddressBookDlg::UpdateButtons()
{
    // May be called before the buttons exist, for example by a report that is still being set up.
    if (!m_wndEdit.GetSafeHwnd()) return;
    int n = m_wndAddresses.m_selection.Count();
    // Editing works on one entry, so exactly one row must be selected; removing and adding take
    // any number.
    m_wndEdit.EnableWindow(n == 1);
    m_wndRemove.EnableWindow(n > 0);
    m_wndAdd.EnableWindow(n > 0);
    m_wndRemoveTo.EnableWindow(m_wndToList.m_selection.Count() > 0);
}

// Adds an empty entry first and makes it current, so that the entry dialog can fill it in the same
// way as an existing one. If the dialog is cancelled, the entry is taken out again.
void CAddressBookDlg::OnNew()
{
    int kept = m_nCurrent;
    m_entries.Add(new CAddressEntry);
    m_nCurrent = (int)m_entries.GetSize() - 1;
    CAddressEntryDlg dialog(this);
    dialog.m_pBook = this;
    if (dialog.DoModal() == IDOK) {
        FillAddressList();
        return;
    }
    // The array does not free what it points to, so the entry is deleted before its slot is
    // removed. m_nCurrent is still the index of both and is put back last.
    delete (CAddressEntry*)m_entries[m_nCurrent];
    m_entries.RemoveAt(m_nCurrent);
    m_nCurrent = kept;
}

void CAddressBookDlg::OnEdit()
{
    std::vector<int> rows = m_wndAddresses.m_selection.Selected();
    if (rows.empty()) return;
    // Edit is enabled for a single row, and its number is the entry's index. A cancelled dialog
    // needs no undo, because the entry is written only on OK.
    m_nCurrent = rows[0];
    CAddressEntryDlg dialog(this);
    dialog.m_pBook = this;
    if (dialog.DoModal() == IDOK) FillAddressList();
}

void CAddressBookDlg::OnRemove()
{
    std::vector<int> rows = m_wndAddresses.m_selection.Selected();
    if (rows.empty()) return;
    // The row numbers stand for entry indexes only until this call; the refill below brings the
    // list back in step.
    RemoveEntriesAt(m_entries, rows);
    UpdateButtons();
    FillAddressList();
}

// Appends the selected addresses to the To list. Nothing is compared with the rows already there,
// so adding an address twice gives two rows.
void CAddressBookDlg::OnAddToList()
{
    std::vector<int> rows = m_wndAddresses.m_selection.Selected();
    if (rows.empty()) return;
    int rowsBefore = 0, cols = 0;
    m_wndToList.GetSize(rowsBefore, cols);
    std::vector<CString> names, addresses;
    for (int r : rows) {
        // The text is taken from the visible cells, not from m_entries.
        names.push_back(m_wndAddresses.GetItemText(r, 0));
        addresses.push_back(m_wndAddresses.GetItemText(r, 1));
    }
    // The To list's own selection stays on its rows.
    std::vector<int> kept = m_wndToList.m_selection.Selected();
    m_wndToList.SetRowCount(rowsBefore + (int)rows.size(), 2);
    // Toggling selects these rows again only because resizing has left them unselected. If
    // SetRowCount kept the selection, this would clear it.
    for (int r : kept) m_wndToList.m_selection.Apply(CRowSelection::TOGGLE, r);
    for (size_t k = 0; k < rows.size(); ++k) {
        // New rows follow the old ones: with 3 rows before and 2 added, the texts go to rows 3 and
        // 4.
        m_wndToList.SetItemText(rowsBefore + (int)k, 0, names[k], FALSE);
        m_wndToList.SetItemText(rowsBefore + (int)k, 1, addresses[k], FALSE);
    }
    SetCellFormats();
    m_wndToList.ShowSelection();
    m_wndToList.RecalcLayout(TRUE);
    // Cleared before UpdateButtons, so that Edit, Remove and Add are disabled until something is
    // selected again.
    m_wndAddresses.ClearSelection();
    UpdateButtons();
    SetHeaders(m_wndToList);
}

void CAddressBookDlg::OnRemoveFromList()
{
    std::vector<int> rows = m_wndToList.m_selection.Selected();
    if (rows.empty()) return;
    // Goes from the last row to the first, so the numbers still to come stay right. With rows 1
    // and 3 selected, deleting row 1 first would move row 3 to 2.
    for (size_t k = rows.size(); k-- > 0;) m_wndToList.DeleteRowKeep(rows[k]);
    m_wndToList.ShowSelection();
    m_wndToList.RecalcLayout(TRUE);
    UpdateButtons();
    SetHeaders(m_wndToList);
}

// Replaces the document's recipients with fresh copies of the To list. The old ones are deleted
// first; otherwise each OK would add the whole list again.
void CAddressBookDlg::StoreRecipients()
{
    CMailDocument* doc = GetDocument();
    if (!doc) return;
    DeleteEntries(doc->m_recipients);
    int rows = 0, cols = 0;
    m_wndToList.GetSize(rows, cols);
    for (int r = 0; r < rows; ++r)
        doc->m_recipients.Add(new CAddressEntry(m_wndToList.GetItemText(r, 0), m_wndToList.GetItemText(r, 1)));
}

void CAddressBookDlg::OnOK()
{
    // EndDialog only marks the dialog as finished. Its windows still exist until the handler
    // returns, so StoreRecipients can read the To list.
    EndDialog(IDOK);
    StoreRecipients();
    // New, edited, removed and imported entries exist only in m_entries until this point, where
    // they are written to the file.
    SaveAddressBook();
}

// Lets the user choose a CSV file and then its columns. The import dialog adds the entries to
// m_entries itself, so only a refill is left to do here.
void CAddressBookDlg::OnImport()
{
    CString folder = GetMailDataFolder();
    // Created beforehand so that the file dialog has a folder to list.
    if (!folder.IsEmpty()) CreateFolderTree(folder);
    CCsvFileDlg files(this);
    files.SetFolder(folder);
    if (files.DoModal() == IDOK) {
        CString path;
        files.GetPath(path);
        CImportAddressDlg import(this);
        // The path is empty when the file dialog was closed with no file selected.
        if (!import.SetPath(path))
            KemMessageBox(this, MailGloss(10047), nullptr, MB_ICONEXCLAMATION);
        else if (import.DoModal() == IDOK)
            FillAddressList();
    }
    UpdateButtons();
}

// Help comes first, then the dialog's own buttons. OK and Cancel are not in the list and go on to
// the base class.
BOOL CAddressBookDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (MailHandleHelp(this, 1404, message, wParam, pResult)) return TRUE;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        switch (LOWORD(wParam)) {
        case ID_NEW: OnNew(); *pResult = 0; return TRUE;
        case ID_EDIT: OnEdit(); *pResult = 0; return TRUE;
        case ID_REMOVE: OnRemove(); *pResult = 0; return TRUE;
        case ID_IMPORT: OnImport(); *pResult = 0; return TRUE;
        case ID_ADD: OnAddToList(); *pResult = 0; return TRUE;
        case ID_REMOVE_TO: OnRemoveFromList(); *pResult = 0; return TRUE;
        }
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- entry dialog ----

CAddressEntryDlg::CAddressEntryDlg(CWnd* parent) : CKemDialog(), m_pBook(nullptr)
{
    // m_pBook starts null and has to be set before DoModal; without it the boxes stay empty and OK
    // stores nothing.
    InitModalIndirect(MailDialogForm(), parent);
}

// Both boxes need text; run on each change in either of them.
void CAddressEntryDlg::UpdateOkButton()
{
    m_wndOK.EnableWindow(m_wndName.GetWindowTextLength() > 0 && m_wndAddress.GetWindowTextLength() > 0);
}

BOOL CAddressEntryDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 360, 180, 20308, 33);
    // Right-aligned up to just before the edits (x 113): "E-mail Address :"
    // is wider than 92 pixels and wrapped out of sight.
    const MailLabel labels[3] = {{20347, {4, 30, 108, 54}, 0x50020002},
                   {20309, {4, 74, 108, 98}, 0x50020002},
                   {30233, {122, 93, 272, 111}, 0x50020000}};
    MailCreateLabels(this, m_wndLabels, labels, 3);
    m_wndName.CreateKem(113, 25, 237, this, 7923, 0x56010080);
    // The input context is detached from this box straight after it is created, so an input method
    // editor cannot compose text in the address.
    m_wndAddress.CreateKem(113, 69, 237, this, 7924, 0x56010080);
    ::ImmAssociateContext(m_wndAddress.GetSafeHwnd(), nullptr);
    MailCreateHelpButton(m_wndHelp, this, 6, 121);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(276, 122), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    m_wndOK.CreateKem(MailGloss(20378), CPoint(186, 121), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    // A new entry is already in the book with empty texts, so new and existing entries take the
    // same path.
    if (CAddressEntry* entry = m_pBook ? m_pBook->GetCurrentEntry() : nullptr) {
        m_wndName.SetWindowText(entry->m_strName);
        m_wndAddress.SetWindowText(entry->m_strAddress);
    }
    UpdateOkButton();
    CenterWindow();
    m_wndName.SetFocus();
    // FALSE because the focus was set by hand; TRUE would let the dialog manager move it to the
    // first control.
    return FALSE;
}

void CAddressEntryDlg::OnOK()
{
    CString name, address;
    m_wndName.GetWindowText(name);
    m_wndAddress.GetWindowText(address);
    if (name.IsEmpty() || address.IsEmpty()) return;
    // A refusal leaves the dialog open with the typed text still in it.
    if (!MailKeepAddress(this, address)) return;
    EndDialog(IDOK);
    // Written before DoModal returns, so the refill by the caller already shows the new values.
    if (CAddressEntry* entry = m_pBook ? m_pBook->GetCurrentEntry() : nullptr) {
        entry->m_strName = name;
        entry->m_strAddress = address;
    }
}

BOOL CAddressEntryDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (MailHandleHelp(this, 1404, message, wParam, pResult)) return TRUE;
    // The message still goes on to the base class after the button is updated.
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE && (LOWORD(wParam) == 7923 || LOWORD(wParam) == 7924))
        UpdateOkButton();
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- CSV file dialog ----

CCsvFileDlg::CCsvFileDlg(CWnd* parent) : CKemDialog()
{
    InitModalIndirect(MailDialogForm(), parent);
}

// Call before DoModal. The folder must end in a backslash, because patterns and file names are
// simply appended to it.
void CCsvFileDlg::SetFolder(const char* folder)
{
    m_strFolder = folder ? folder : "";
    AddTrailingBackslash(m_strFolder);
}

BOOL CCsvFileDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 452, 325, 20205, 16);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    m_wndLabels[0].Create(MailGloss(20204), 0x50000000, CRect(245, 30, 405, 46), this, 0xFFFF);
    m_wndLabels[1].Create(MailGloss(20201), 0x50000000, CRect(245, 79, 405, 95), this, 0xFFFF);
    for (CKemStatic& l : m_wndLabels) l.SetFont(font, FALSE);
    CString title = MailGloss(20318);
    CKemAlbumTabCtrl::tagInfo tab = {title, nullptr, {nullptr, "KEMUIB_ICON28", 28, 28}, 11, -1};
    m_wndTab.CreateKem(&tab, 11, 10, 177, this, (UINT)-1, 0x56000000);
    // The low ten bits are the primary language, so regional variants count alike: 0x0407 gives 7.
    // German (7), Spanish (10), French (12) and Italian (16) get an icon with a tooltip instead of
    // the button text.
    int lang = KemGetStringLangID() & 0x3FF;
    BOOL iconOnly = lang == 7 || lang == 10 || lang == 12 || lang == 16;
    m_wndBrowse.CreateKem(iconOnly ? "" : (LPCSTR)MailGloss(20052), CPoint(174, 47), 54, this, 7891, KEMBS_PUSH, kButton);
    if (iconOnly) {
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 30};
        m_wndBrowse.SetImage(&icon);
        // Static, so the table still exists after this method has returned; a pair of zeros ends
        // it.
        static tagKemToolTipID tips[] = {{7891, 20052}, {0, 0}};
        SetToolTipIDTable(tips);
    }
    m_wndFolder.CreateKem(8, 47, 162, this, 7890, 0x56010080 | ES_READONLY);
    m_wndFiles.CreateKem(CRect(8, 75, 229, 268), this, 7892, 0x56010001);
    m_wndName.CreateKem(245, 47, 198, this, 7893, 0x56010080 | ES_READONLY);
    m_wndFormat.CreateKem(245, 97, 198, this, 7894, 0x56010000);
    m_wndOK.CreateKem(MailGloss(20378), CPoint(279, 269), 74, this, IDOK, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(369, 269), 74, this, IDCANCEL, KEMBS_PUSH, kButton);
    MailCreateHelpButton(m_wndHelp, this, 7, 270);
    // The format text has to be in place first: FillFileList takes its search patterns from it.
    m_wndFormat.AddString(MailGloss(20208));
    m_wndFormat.SetCurSel(0);
    FillFileList();
    // Needed for an empty folder, where FillFileList does not call it and OK would stay enabled.
    OnSelChange();
    CenterWindow();
    // Enter opens the chosen file (OK), not the folder dialog.
    m_wndFiles.SetFocus();
    return FALSE;
}

// Takes the patterns from between the brackets of the selected format text. "Text (*.csv, *.txt)"
// gives *.csv and *.txt. Without a selection or an opening bracket it returns FALSE and the array
// is empty.
BOOL CCsvFileDlg::GetPatterns(CStringArray& patterns)
{
    patterns.RemoveAll();
    int sel = m_wndFormat.GetCurSel();
    CString text;
    if (sel >= 0) m_wndFormat.GetLBText(sel, text);
    int open = text.Find('(');
    if (open < 0) return FALSE;
    CString rest = text.Mid(open + 1);
    int i = 0;
    BOOL first = TRUE;
    while (i < rest.GetLength()) {
        // The first pattern also ends at a space or a bar; later ones may begin with the space
        // after the comma, which Trim removes.
        const char* stops = first ? ",) |" : ",)";
        int end = i;
        while (end < rest.GetLength() && !strchr(stops, rest[end])) ++end;
        CString token = rest.Mid(i, end - i);
        token.Trim();
        if (!token.IsEmpty()) patterns.Add(token);
        // Whatever follows the closing bracket is not part of the patterns.
        if (end < rest.GetLength() && rest[end] == ')') break;
        i = end + 1;
        first = FALSE;
    }
    return patterns.GetSize() > 0;
}

int CCsvFileDlg::FillFileList()
{
    m_wndFiles.ResetContent();
    CStringArray patterns;
    int added = 0;
    if (GetPatterns(patterns)) {
        m_wndFolder.SetWindowText(m_strFolder);
        for (INT_PTR p = 0; p < patterns.GetSize(); ++p) {
            WIN32_FIND_DATAA fd;
            HANDLE find = FindFirstFileA(m_strFolder + patterns[p], &fd);
            // No match for one pattern, or a folder that cannot be read, must not stop the search
            // for the others.
            if (find == INVALID_HANDLE_VALUE) continue;
            do {
                // Folders can match a pattern too, but only files can be imported.
                if (strcmp(fd.cFileName, ".") && strcmp(fd.cFileName, "..") &&
                    !(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                    m_wndFiles.AddString(fd.cFileName);
                    ++added;
                }
            } while (FindNextFileA(find, &fd));
            FindClose(find);
        }
    }
    if (m_wndFiles.GetCount() > 0) {
        // Setting the selection from code sends no LBN_SELCHANGE, so OnSelChange is called by
        // hand.
        m_wndFiles.SetCurSel(0);
        OnSelChange();
    }
    return added;
}

void CCsvFileDlg::OnSelChange()
{
    int sel = m_wndFiles.GetCurSel();
    m_wndOK.EnableWindow(sel >= 0);
    if (sel >= 0) {
        CString name;
        m_wndFiles.GetText(sel, name);
        m_wndName.SetWindowText(name);
    }
}

void CCsvFileDlg::OnBrowse()
{
    CKemSelectFolderDlg dialog(m_strFolder, 1, this);
    if (dialog.DoModal() == IDOK) dialog.GetFolderPath(m_strFolder);
    // The folder chosen in the dialog may lack the backslash. After a cancel the old folder is
    // listed again.
    AddTrailingBackslash(m_strFolder);
    FillFileList();
    OnSelChange();
}

// Turns m_strFolder from the folder into the full path of the chosen file, so the folder is gone
// once this has run.
void CCsvFileDlg::OnOK()
{
    int sel = m_wndFiles.GetCurSel();
    if (sel >= 0) {
        CString name;
        m_wndFiles.GetText(sel, name);
        m_strFolder += name;
    }
    // A backslash still at the end means that no file name was added. The path is emptied, and
    // SetPath in the import dialog then turns it down.
    if (EndsWithBackslash(m_strFolder)) m_strFolder.Empty();
    EndDialog(IDOK);
}

BOOL CCsvFileDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (MailHandleHelp(this, 1405, message, wParam, pResult)) return TRUE;
    if (message == WM_COMMAND) {
        if (LOWORD(wParam) == 7892 && HIWORD(wParam) == LBN_SELCHANGE) OnSelChange();
        if (LOWORD(wParam) == 7891 && HIWORD(wParam) == BN_CLICKED) {
            OnBrowse();
            *pResult = 0;
            return TRUE;
        }
    }
    if (message == WM_PAINT) {
        // The base class paints first; the dividing line is then drawn over the result, since
        // painting afterwards would cover it.
        BOOL handled = CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
        CClientDC dc(this);
        HPEN pen = ::CreatePen(PS_SOLID, 2, 0xB4B4B4);
        HGDIOBJ old = ::SelectObject(dc.GetSafeHdc(), pen);
        ::MoveToEx(dc.GetSafeHdc(), 237, 7, nullptr);
        ::LineTo(dc.GetSafeHdc(), 237, 266);
        ::SelectObject(dc.GetSafeHdc(), old);
        ::DeleteObject(pen);
        return handled;
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- import dialog ----

CImportAddressDlg::CImportAddressDlg(CAddressBookDlg* book) : CKemDialog(), m_pBook(book)
{
    InitModalIndirect(MailDialogForm(), book);
}

// Only stores the path and refuses an empty one. The file itself is opened in LoadSheet, when the
// dialog appears.
BOOL CImportAddressDlg::SetPath(const char* path)
{
    m_strPath = path ? path : "";
    return !m_strPath.IsEmpty();
}

BOOL CImportAddressDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    MailDialogFrame(this, 430, 320, 20273, 33);
    const MailLabel labels[3] = {{20274, {11, 12, 211, 24}, 0x50020000}, {20347, {8, 193, 98, 209}, 0x50020000}, {20309, {8, 229, 113, 261}, 0x50020000}};
    MailCreateLabels(this, m_wndLabels, labels, 3);
    m_wndSheet.CreateKem(CRect(6, 25, 420, 181), this, 7975, 0x56000000);
    m_wndSheet.SetReportStyle(KEMRS_HEADERROW | KEMRS_SELROWS, FALSE);
    m_wndSheet.ShowScrollBar(SB_BOTH, TRUE);
    m_wndName.CreateKem(114, 189, 70, this, 7973, 0x56010000);
    m_wndAddress.CreateKem(114, 225, 70, this, 7974, 0x56010000);
    MailCreateHelpButton(m_wndHelp, this, 10, 262);
    // These two buttons do not use IDOK and IDCANCEL, so OnWndMsg has to handle them itself.
    m_wndOK.CreateKem(MailGloss(20378), CPoint(256, 261), 74, this, 7971, KEMBS_DEFPUSH, kButton);
    m_wndCancel.CreateKem(MailGloss(20071), CPoint(346, 262), 74, this, 7972, KEMBS_PUSH, kButton);
    // A failed load still shows the dialog. Its column boxes are then empty, and OK adds nothing.
    LoadSheet();
    CenterWindow();
    return TRUE;
}

BOOL CImportAddressDlg::LoadSheet()
{
    CKemWaitCursor wait;   // a large sheet takes a moment
    HANDLE file = CreateFileA(m_strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER size = {};
    // The limit of 256 MB keeps the text in memory to a reasonable size and also makes the cast to
    // DWORD below exact.
    BOOL ok = GetFileSizeEx(file, &size) && size.QuadPart < 256 * 1024 * 1024;
    std::string text;
    if (ok) {
        text.resize((size_t)size.QuadPart);
        // An empty file is accepted without a read and goes on to the parser as empty text.
        ok = size.QuadPart == 0 || MailReadAll(file, &text[0], (DWORD)size.QuadPart);
    }
    CloseHandle(file);
    if (!ok) {
        KemMessageBox(this, GetSystemErrMsg(GetLastError()), nullptr, MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A UTF-8 file comes in converted; what the code page cannot hold is
    // named (as code points, which any code page can show).
    std::vector<unsigned int> missing;
    CsvTextToAnsi(text, GetACP(), missing);
    if (!missing.empty()) {
        CString list = MailGloss(10126);
        // At most 40 characters are listed, to keep the message box on the screen; dots mark that
        // there were more.
        for (size_t i = 0; i < missing.size() && i < 40; ++i) {
            CString code;
            code.Format(i ? " U+%04X" : "\r\nU+%04X", missing[i]);
            list += code;
        }
        if (missing.size() > 40) list += " ...";
        KemMessageBox(this, list, nullptr, MB_ICONEXCLAMATION);
    }
    CsvRows rows;
    int columns = ParseCsv(text.data(), text.size(), rows);
    // Swapping with an empty string releases the memory now, before the sheet is filled; clear()
    // could keep it.
    std::string().swap(text);
    m_wndName.ResetContent();
    m_wndAddress.ResetContent();
    for (int j = 0; j < columns; ++j) {
        m_wndName.AddString(ColumnLabel(j));
        m_wndAddress.AddString(ColumnLabel(j));
    }
    if (columns > 0) {
        m_wndName.SetCurSel(0);
        // The first column is suggested for the name and a searched one for the address; the user
        // can change both.
        m_wndAddress.SetCurSel(FindAddressColumn(rows, columns));
    }
    int count = columns ? (int)rows.size() : 0;
    if (count) {
        m_wndSheet.SetSize(count, columns);
        for (int j = 0; j < columns; ++j) m_wndSheet.SetHeaderText(j, TRUE, ColumnLabel(j), FALSE);
        // A row may have fewer cells than the widest one, so its own length limits the loop as
        // well. Empty cells are skipped because a cell without text already looks the same.
        for (int i = 0; i < count; ++i)
            for (int j = 0; j < (int)rows[i].size() && j < columns; ++j)
                if (!rows[i][j].IsEmpty()) m_wndSheet.SetItemText(i, j, rows[i][j], FALSE);
    }
    // The four widths are used only when at least four columns exist; a narrower sheet keeps its
    // default widths.
    if (columns > 3) {
        static const int widths[4] = {125, 119, 81, 49};
        for (int j = 0; j < 4; ++j) m_wndSheet.SetColumnWidth(j, widths[j], FALSE);
    }
    SetReportCellFormats(m_wndSheet);
    m_wndSheet.RecalcLayout(TRUE);
    return TRUE;
}

// Adds the chosen rows to the book's entries in memory; the file is written later, when the
// address book is closed with OK.
void CImportAddressDlg::OnOK()
{
    int n = m_wndName.GetCurSel(), e = m_wndAddress.GetCurSel();
    int rows = 0, cols = 0;
    m_wndSheet.GetSize(rows, cols);
    // An empty box gives -1, and a failed load leaves no columns; in both cases nothing is added.
    if (n >= 0 && e >= 0 && e < cols && n < cols && m_pBook) {
        std::vector<int> taken = GetSelectedRows(m_wndSheet);
        // No selected row means the whole sheet, so a user who selects nothing imports everything.
        BOOL all = taken.empty();
        for (int r = 0; r < rows; ++r) {
            if (!all && !(m_wndSheet.GetItemState(r, 0) & CKemReportCtrl::STATE_SELECTED)) continue;
            CString address = m_wndSheet.GetItemText(r, e);
            // Skips blank lines and a heading row such as Name, E-mail, which have no @ in the
            // address column.
            if (address.Find('@') < 0) continue;
            // The book owns the new entry and frees it in its destructor. Existing entries are not
            // compared, so importing a file twice doubles them.
            m_pBook->m_entries.Add(new CAddressEntry(m_wndSheet.GetItemText(r, n), address));
        }
    }
    EndDialog(IDOK);
}

BOOL CImportAddressDlg::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (MailHandleHelp(this, 1405, message, wParam, pResult)) return TRUE;
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        if (LOWORD(wParam) == 7971) {
            OnOK();
            *pResult = 0;
            return TRUE;
        }
        if (LOWORD(wParam) == 7972) {
            EndDialog(IDCANCEL);
            *pResult = 0;
            return TRUE;
        }
    }
    return CKemDialog::OnWndMsg(message, wParam, lParam, pResult);
}
