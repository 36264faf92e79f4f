// The composition pane (From, To, Subject, Text, attachments) and the
// attachment list with its drop target and copy thread.
#include "mailer.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <plghub2.h>
#include <fnputil.h>
#include <imm.h>

// True from the moment StartCopy claims the copy until the thread has finished copying. Meanwhile
// the thread reads m_dropped, so OnDrop leaves that list alone and OnDragOver refuses the drop.
std::atomic<bool> g_bAttachmentCopyBusy(false);

namespace {

enum {
    ID_ADDRESS = 7902,
    ID_REMOVE_TO = 7903,
    ID_REMOVE_ATTACH = 7904,
    ID_ACCOUNT = 7905,
    ID_FROM = 7906,
    ID_TO = 7907,
    ID_SUBJECT = 7908,
    ID_TEXT = 7909,
    ID_ATTACH = 7910,
};

const DWORD kButton = 0x5601000B;
// A COLORREF keeps blue in the high byte and red in the low one: this is red 0xF4, green 0xF9,
// blue 0xDC.
const COLORREF kPanelColour = 0xDCF9F4;

// Runs on the worker thread begun by StartCopy. It copies m_dropped to a new numbered folder and
// reports to the list window, the outcome first and the end of the thread last. If no folder could
// be made, only the failure is reported.
UINT AttachmentCopyThread(LPVOID param)
{
    CMailDocument* doc = (CMailDocument*)param;
    CString folder = CreateNumberedFolder();
    int result = -1;
    if (!folder.IsEmpty()) result = CopyFilesToFolder(doc->m_dropped, folder, doc->m_hFrame);
    g_bAttachmentCopyBusy = false;
    // Sent, not posted: lParam points into the local folder string, which has to live until the
    // list has copied it. wParam is 0 for success and 1 for failure, and a failed copy still
    // passes its folder.
    if (!folder.IsEmpty() && doc->m_hCopyResult)
        ::SendMessageA(doc->m_hCopyResult, WM_MAIL_ATTACHFOLDER, result == 0 ? 0 : 1, (LPARAM)(LPCSTR)folder);
    else if (doc->m_hCopyResult)
        ::SendMessageA(doc->m_hCopyResult, WM_MAIL_ATTACHFOLDER, 1, 0);
    if (doc->m_hFrame) ::PostMessageA(doc->m_hFrame, WM_MAIL_BUSY, WM_MAIL_BUSYOFF, MAIL_BUSY_ATTACHING);
    // Posted as the thread's last act, so the handler of this message waits for little more than
    // the return below.
    if (doc->m_hCopyResult) ::PostMessageA(doc->m_hCopyResult, WM_MAIL_COPYTHREADEND, 0, 0);
    return 0;
}

} // namespace

// ---- drop target ----

DROPEFFECT CAttachmentDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    return OnDragOver(pWnd, pDataObject, dwKeyState, point);
}

// The data is not looked at here, so the copy cursor appears for any kind of drag; OnDrop filters
// the files by type.
DROPEFFECT CAttachmentDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return g_bAttachmentCopyBusy ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

// Keeps only the files the importer supports and hands them to StartCopy; the others are passed
// over without a message. With no importer the loop does not run, m_dropped stays empty and
// StartCopy does nothing.
BOOL CAttachmentDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT, CPoint)
{
    if (!m_pDocument || g_bAttachmentCopyBusy) return TRUE;
    m_pDocument->m_dropped.RemoveAll();
    CStringList names;
    GetDroppedFiles(names, TRUE, pDataObject);
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    if (!supervisor) return TRUE;
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    for (POSITION pos = names.GetHeadPosition(); pos && importer;) {
        const CString& name = names.GetNext(pos);
        if (importer->IsSupported(0x8007, name, nullptr, 0)) m_pDocument->m_dropped.AddTail(name);
    }
    supervisor->Release();
    StartCopy(pWnd);
    return TRUE;
}

BOOL CAttachmentDropTarget::StartCopy(CWnd* list)
{
    // The exchange tests and sets the busy flag in one step. It stands last in the condition so
    // that a null document or an empty list returns without leaving the flag set.
    if (!m_pDocument || m_pDocument->m_dropped.IsEmpty() || g_bAttachmentCopyBusy.exchange(true)) return FALSE;
    m_pDocument->m_hCopyResult = list->GetSafeHwnd();
    // Begun suspended so that m_bAutoDelete is off before the thread can run; otherwise a quick
    // thread could delete its own object while m_pThread still points to it.
    CWinThread* thread = AfxBeginThread(AttachmentCopyThread, m_pDocument, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!thread) {
        g_bAttachmentCopyBusy = false;
        return FALSE;
    }
    thread->m_bAutoDelete = FALSE;
    m_pThread = thread;
    if (CMainFrame* frame = FnpFrameOf<CMainFrame>(list)) frame->SetBusy(MAIL_BUSY_ATTACHING);
    thread->ResumeThread();
    return TRUE;
}

// ---- attachment list ----

void CAttachmentCatalogCtrl::SetDocument(CMailDocument* document)
{
    m_pDocument = document;
    m_dropTarget.m_pDocument = document;
}

// The thread object outlives the thread because auto-delete is off, so its handle can still be
// asked here. The thread returns 0, which cannot be mistaken for STILL_ACTIVE (259).
BOOL CAttachmentCatalogCtrl::IsCopyThreadRunning()
{
    CWinThread* thread = m_dropTarget.m_pThread;
    if (!thread) return FALSE;
    DWORD code = 0;
    return ::GetExitCodeThread(thread->m_hThread, &code) && code == STILL_ACTIVE;
}

// Rebuilds the view from the document's m_attachFolders. It does nothing until the window exists,
// which is why OnCreatePane calls it after creating the control.
void CAttachmentCatalogCtrl::ShowFolders()
{
    if (!m_pDocument || !GetSafeHwnd()) return;
    if (m_pDocument->m_attachFolders.GetSize() == 0) {
        Clear();
        Invalidate();
    } else
        SetMultipleFolder(m_pDocument->m_attachFolders);
}

// Items without a store or a path are skipped, so the array can be shorter than the list and its
// indexes need not match the item numbers.
void CAttachmentCatalogCtrl::GetAllPaths(CStringArray& paths)
{
    paths.RemoveAll();
    for (int i = 0, n = GetItemCount(); i < n; ++i) {
        tagStore store = {};
        if (GetItemStore(i, store) && store.lpszPath) paths.Add(store.lpszPath);
    }
}

void CAttachmentCatalogCtrl::DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint&)
{
    HBRUSH white = (HBRUSH)::GetStockObject(WHITE_BRUSH);
    ::FillRect(pDC->GetSafeHdc(), &rcClient, white);
}

// The linked-sound bit is masked out first, so the base class chooses the overlay as if the item
// had no linked sound.
DWORD CAttachmentCatalogCtrl::OverlayTypeOf(DWORD flags) const
{
    return CKemThumbnailCatalogCtrl::OverlayTypeOf(flags & ~KEM_STORE_LINKSOUND);
}

LRESULT CAttachmentCatalogCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemThumbnailCatalogCtrl::WindowProc(message, wParam, lParam);
        if (r != -1) {
            // OLE accepts one drop target per window, so one registered by the base class is
            // withdrawn before this list registers its own.
            if (m_pDropTarget) m_pDropTarget->Revoke();
            m_dropTarget.Register(this);
        }
        return r;
    }
    case WM_MAIL_ATTACHFOLDER:
        // Both parts can apply to one message: after a failed copy that still has a folder, the
        // folder is added and shown, then the error box appears. Add copies the text, which the
        // sender may free once this returns.
        if (lParam && m_pDocument) {
            m_pDocument->m_attachFolders.Add((LPCSTR)lParam);
            ShowFolders();
        }
        if (wParam) KemMessageBox(GetParentOwner(), MailGloss(10083), nullptr, MB_ICONHAND);
        return 1;
    case WM_MAIL_COPYTHREADEND:
        if (m_dropTarget.m_pThread) {
            ::WaitForSingleObject(m_dropTarget.m_pThread->m_hThread, INFINITE);
            delete m_dropTarget.m_pThread;
            m_dropTarget.m_pThread = nullptr;
        }
        return 1;
    // Swallowed, so the base class does not act on a double click.
    case WM_LBUTTONDBLCLK:
        return 0;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE) {
            // The bare id leaves the high word 0, which is BN_CLICKED, so the pane treats the
            // Delete key as a click on its remove button. Posting lets this key message finish
            // before files are deleted and the list is rebuilt.
            if (GetParent()) GetParent()->PostMessage(WM_COMMAND, ID_REMOVE_ATTACH);
            return 0;
        }
        break;
    case WM_DESTROY:
        if (m_dropTarget.m_pThread) {
            ::WaitForSingleObject(m_dropTarget.m_pThread->m_hThread, INFINITE);
            delete m_dropTarget.m_pThread;
            m_dropTarget.m_pThread = nullptr;
        }
        m_dropTarget.Revoke();
        break;
    }
    return CKemThumbnailCatalogCtrl::WindowProc(message, wParam, lParam);
}

// ---- composition pane ----

CMailComposePane::CMailComposePane() {}

// Looked up through the frame on each call and null when there is no frame, so test the result
// before using it.
CMailDocument* CMailComposePane::Document()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    return frame ? frame->GetDocument() : nullptr;
}

// Runs once the base class has created the window. Positions given here are provisional, since
// OnSizePane places the controls on WM_SIZE. The attachment list gets its document before its
// window is created, so its handlers have it from the start.
int CMailComposePane::OnCreatePane()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    if (frame) frame->RegisterComposePane(this);
    CMailDocument* doc = Document();
    m_wndAttach.SetDocument(doc);
    // Right-aligned: "Subject :" reaches further left than 13, where its
    // colon wrapped onto a line of its own, out of sight.
    const MailLabel labels[5] = {{20236, {9, 20, 58, 36}, 0x50020002},
                   {20552, {9, 49, 58, 65}, 0x50020002},
                   {20537, {0, 135, 58, 152}, 0x50020002},
                   {20545, {13, 162, 58, 179}, 0x50020002},
                   {20029, {13, 345, 133, 362}, 0x50020000}};
    MailCreateLabels(this, m_wndLabels, labels, 5, kPanelColour);
    tagKemImageListIndex add = {{nullptr, "KEMUIB_ICON12", 12, 12}, 2};
    tagKemImageListIndex remove = {{nullptr, "KEMUIB_ICON12", 12, 12}, 1};
    m_wndAccount.CreateKem(MailGloss(20006), CPoint(0, 0), 83, this, ID_ACCOUNT, KEMBS_PUSH, kButton);
    m_wndAccount.SetImage(&add);
    m_wndAddress.CreateKem(MailGloss(20013), CPoint(0, 0), 83, this, ID_ADDRESS, KEMBS_PUSH, kButton);
    m_wndAddress.SetImage(&add);
    m_wndRemoveTo.CreateKem(MailGloss(20445), CPoint(0, 0), 83, this, ID_REMOVE_TO, KEMBS_PUSH, kButton);
    m_wndRemoveTo.SetImage(&remove);
    m_wndRemoveAttach.CreateKem(MailGloss(20445), CPoint(0, 0), 80, this, ID_REMOVE_ATTACH, KEMBS_PUSH, kButton);
    m_wndRemoveAttach.SetImage(&remove);
    m_wndFrom.CreateKem(64, 16, 130, this, ID_FROM, 0x56010000);
    FillAccountCombo();
    m_wndTo.CreateKem(CRect(64, 45, 400, 145), this, ID_TO, 0x56010801);
    m_wndSubject.CreateKem(64, 150, 190, this, ID_SUBJECT, 0x56010080);
    m_wndSubject.SetLimitText(100);
    m_wndText.CreateKem(CRect(64, 179, 200, 434), this, ID_TEXT, 0x56011044);
    m_wndAttach.CreateKem(CRect(64, 279, 200, 459), this, ID_ATTACH, 0x56000000);
    m_wndAttach.SetFrameStyle(0x20000002);
    m_wndAttach.SetInternalColor(0xFFFFFF);
    if (doc) m_wndAttach.ShowFolders();
    CString unsent, present;
    GetMailFolders(unsent, present);
    UpdateRemoveButton();
    return 0;
}

void CMailComposePane::OnSizePane(int cx, int cy)
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    if (frame && frame->IsIconic()) return;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // A negative width or height keeps the present one, and SWP_NOSIZE is added when both are
    // negative. Controls without a window are skipped.
    auto place = [&](CWnd& w, int x, int y, int width, int height) {
        if (!w.GetSafeHwnd()) return;
        CRect r;
        w.GetWindowRect(&r);
        w.SetWindowPos(nullptr, x, y, width < 0 ? r.Width() : width, height < 0 ? r.Height() : height,
                       flags | (width < 0 && height < 0 ? SWP_NOSIZE : 0));
    };
    place(m_wndAccount, cx - 106, 21, -1, -1);
    place(m_wndAddress, cx - 106, 77, -1, -1);
    place(m_wndRemoveTo, cx - 106, 101, -1, -1);
    // With cx = 600 the combo is 422 wide and runs from 64 to 486, 8 pixels short of the buttons,
    // which start at 494.
    place(m_wndFrom, 64, 20, cx - 178, -1);
    place(m_wndTo, 64, 50, cx - 178, 80);
    place(m_wndSubject, 64, 132, cx - 85, -1);
    place(m_wndText, 64, 159, cx - 85, 175);
    // The list ends 41 pixels above the bottom of the pane: with cy = 700 it is 295 high and runs
    // from 364 to 659. The remove button goes below, its lower edge 14 pixels from the bottom.
    place(m_wndAttach, 13, 364, cx - 31, cy - 405);
    if (m_wndRemoveAttach.GetSafeHwnd()) {
        CRect r;
        m_wndRemoveAttach.GetWindowRect(&r);
        place(m_wndRemoveAttach, cx - 102, cy - r.Height() - 14, -1, -1);
    }
}

void CMailComposePane::OnPaintPane()
{
    // WM_PAINT is not passed on to the base class, so this object has to validate the window;
    // without it Windows would keep asking for a repaint.
    CPaintDC dc(this);
    CRect window;
    GetWindowRect(&window);
    int W = window.Width(), H = window.Height();
    HDC hdc = dc.GetSafeHdc();
    HBRUSH fill = ::CreateSolidBrush(kPanelColour);
    // Right and bottom are exclusive: with W = 300 the right is 289, so the fill ends at column
    // 288 and the first of the three shadow lines stands at 289 (W - 11). The shadow grows lighter
    // outwards.
    RECT inner = {8, 8, 8 + W - 19, 8 + H - 19};
    ::FillRect(hdc, &inner, fill);
    ::DeleteObject(fill);
    auto line = [&](COLORREF c, int x1, int y1, int x2, int y2) {
        HPEN pen = ::CreatePen(PS_SOLID, 1, c);
        // The old pen is kept to be selected back, because a pen should not be deleted while a
        // device context still holds it.
        HGDIOBJ old = ::SelectObject(hdc, pen);
        ::MoveToEx(hdc, x1, y1, nullptr);
        ::LineTo(hdc, x2, y2);
        ::SelectObject(hdc, old);
        ::DeleteObject(pen);
    };
    line(0xECECEC, 7, 8, 7, H - 11);
    line(0x838383, 9, H - 11, W - 11, H - 11);
    line(0xC2C2C2, 10, H - 10, W - 10, H - 10);
    line(0xECECEC, 11, H - 9, W - 9, H - 9);
    line(0x838383, W - 11, 9, W - 11, H - 10);
    line(0xC2C2C2, W - 10, 10, W - 10, H - 9);
    line(0xECECEC, W - 9, 11, W - 9, H - 8);
}

// Rows follow the order of m_accounts, so the selected row is also the account index kept in
// m_nSelected. Without accounts that is -1.
void CMailComposePane::FillAccountCombo()
{
    CMailDocument* doc = Document();
    if (!doc || !m_wndFrom.GetSafeHwnd()) return;
    m_wndFrom.ResetContent();
    int count = (int)doc->m_accounts.GetSize();
    if (count == 0) {
        doc->m_nSelected = -1;
    } else {
        for (int i = 0; i < count; ++i) {
            CString text = AccountComboText(((CMailAccount*)doc->m_accounts[i])->m_strAddress);
            COMBOBOXEXITEMA item = {};
            item.mask = CBEIF_TEXT;
            item.iItem = i;
            item.pszText = (LPSTR)(LPCSTR)text;
            m_wndFrom.InsertItem(&item);
        }
        int selected = AccountComboSelection(GetMailRegValue("AccountIdx", 0), count);
        if (selected >= 0) m_wndFrom.SetCurSel(selected);
        // SetCurSel sends no CBN_SELCHANGE, so the document is told here directly.
        doc->m_nSelected = selected;
    }
    m_wndFrom.Invalidate();
}

// Row i shows m_recipients[i]. OnRemoveRecipients relies on this when it removes the same row
// numbers from both.
void CMailComposePane::FillToList()
{
    CMailDocument* doc = Document();
    if (!doc) return;
    m_wndTo.ResetContent();
    for (INT_PTR i = 0; i < doc->m_recipients.GetSize(); ++i)
        m_wndTo.AddString(RecipientText(*(CAddressEntry*)doc->m_recipients[i]));
}

// Copies the text of the rows into m_to, so call it after the rows have changed, not before.
void CMailComposePane::RefillToStrings()
{
    CMailDocument* doc = Document();
    if (!doc) return;
    doc->m_to.RemoveAll();
    for (int i = 0, n = m_wndTo.GetCount(); i < n; ++i) {
        CString text;
        m_wndTo.GetText(i, text);
        doc->m_to.Add(text);
    }
}

// Empties the controls only; the document's recipients, m_to and stored texts are not touched
// here.
void CMailComposePane::ClearMessage()
{
    m_wndTo.ResetContent();
    m_wndSubject.SetWindowText("");
    m_wndText.SetWindowText("");
    UpdateRemoveButton();
}

// The edit controls hold the newest text and the document lags behind until this runs. The pane
// calls it when either edit loses the focus, so code that needs the text sooner has to call it
// first.
void CMailComposePane::StoreTexts()
{
    CMailDocument* doc = Document();
    if (!doc) return;
    if (m_wndSubject.GetSafeHwnd()) m_wndSubject.GetWindowText(doc->m_strSubject);
    if (m_wndText.GetSafeHwnd()) m_wndText.GetWindowText(doc->m_strBody);
}

// Returns how many files are selected, but fills path only for exactly one: with three selected it
// returns 3 and path is empty.
int CMailComposePane::GetSingleSelectedAttachment(CString& path)
{
    path.Empty();
    if (!m_wndAttach.GetSafeHwnd()) return 0;
    CStringArray files;
    m_wndAttach.GetSelectedFilesArray(files, FALSE);
    if (files.GetSize() == 1) path = files[0];
    return (int)files.GetSize();
}

// FALSE means no answer: not exactly one item is selected, or the plug-in managers are not
// available. On TRUE the two flags hold the answer. An image with an export format sets both; a
// movie sets only editable, and only when bit 4 of dwTracks is clear. Each return after
// GetInstance has succeeded must release the supervisor.
BOOL CMailComposePane::GetEditability(BOOL& picture, BOOL& editable)
{
    picture = editable = FALSE;
    if (!m_wndAttach.GetSafeHwnd() || m_wndAttach.GetSelectedCount() != 1) return FALSE;
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    if (!supervisor) return FALSE;
    supervisor->InitPluginManager();
    CMediaImportPlgMgr* importer = supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    CMediaExportPlgMgr* exporter = supervisor->GetMediaExportPlgMgrPtr(INFINITE);
    if (!importer || !exporter) {
        supervisor->Release();
        return FALSE;
    }
    CString path;
    GetSingleSelectedAttachment(path);
    if (!path.IsEmpty()) {
        DWORD kind = importer->IsSupported(7, path, nullptr, 0);
        if (kind == PLGMEDIA_IMAGE) {
            if (HasExportFormatFor(path, importer, exporter)) picture = editable = TRUE;
        } else if (kind == PLGMEDIA_MOVIE) {
            if (void* movie = importer->OpenMovie(path, nullptr, 0)) {
                PLGMIP_MOVIEINFO info = {};
                BOOL got = importer->GetMovieInfo(movie, &info);
                importer->CloseMovie(movie);
                if (got && !(info.dwTracks & 4)) editable = TRUE;
            }
        }
    }
    supervisor->Release();
    return TRUE;
}

// GetSelCount gives -1 on error, so the test is for more than 0 and an error disables the button.
void CMailComposePane::UpdateRemoveButton()
{
    if (m_wndRemoveTo.GetSafeHwnd()) m_wndRemoveTo.EnableWindow(m_wndTo.GetSafeHwnd() && m_wndTo.GetSelCount() > 0);
}

void CMailComposePane::OnAccount()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    CMailDocument* doc = Document();
    if (!frame || !doc) return;
    CSenderDlg dialog(frame);
    dialog.m_pFrame = frame;
    if (dialog.DoModal() != IDOK) return;
    FillAccountCombo();
    // Reached only after OK, so a cancelled dialog neither refills the combo nor writes the
    // account file.
    CString path = GetMailFilePath(0);
    if (!path.IsEmpty()) doc->SaveAccounts(path);
}

void CMailComposePane::OnAddress()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    CMailDocument* doc = Document();
    if (frame && doc) {
        CAddressBookDlg dialog(this);
        dialog.m_pFrame = frame;
        if (dialog.DoModal() == IDOK) {
            // The rows are rebuilt from m_recipients first, because RefillToStrings reads the
            // rows.
            FillToList();
            RefillToStrings();
        }
    }
    UpdateRemoveButton();
}

void CMailComposePane::OnRemoveRecipients()
{
    CMailDocument* doc = Document();
    if (!doc || m_wndTo.GetSelCount() <= 0) return;
    // Every selected row, however many.
    int count = m_wndTo.GetSelCount();
    std::vector<int> rows(count);
    count = m_wndTo.GetSelItems(count, rows.data());
    rows.resize(count > 0 ? count : 0);
    std::sort(rows.begin(), rows.end());
    // Deleted from the highest row down so that the numbers still to come stay valid. For rows 1
    // and 3, deleting 1 first would move the old row 4 into place 3, and the wrong recipient would
    // go.
    for (size_t k = rows.size(); k-- > 0;) m_wndTo.DeleteString(rows[k]);
    RemoveEntriesAt(doc->m_recipients, rows);
    RefillToStrings();
    // Deleting rows sends no LBN_SELCHANGE, so the button state is refreshed by hand.
    UpdateRemoveButton();
}

void CMailComposePane::OnRemoveAttachments()
{
    CStringArray files;
    m_wndAttach.GetSelectedFilesArray(files, TRUE);
    // An empty selection is possible here: the remove button is not disabled for it, and the
    // Delete key in the list posts the same command.
    if (files.GetSize() == 0) {
        KemMessageBox(this, MailGloss(10147), nullptr, MB_ICONHAND);
        return;
    }
    for (INT_PTR i = 0; i < files.GetSize(); ++i) DeletePath(files[i], nullptr, FALSE, TRUE, TRUE, TRUE);
    if (CMainFrame* frame = FnpFrameOf<CMainFrame>(this)) frame->UpdateMenuState(0, nullptr);
    m_wndAttach.ShowFolders();
}

// Tab goes from the subject to the text, where it types a tab character instead of moving on;
// Shift+Tab goes back to the subject. Escape is consumed. Returning TRUE keeps the key from being
// dispatched to the control.
BOOL CMailComposePane::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN) {
        BOOL shift = ::GetKeyState(VK_SHIFT) < 0;
        if (pMsg->wParam == VK_TAB && pMsg->hwnd == m_wndSubject.GetSafeHwnd() && !shift) {
            m_wndText.SetFocus();
            return TRUE;
        }
        if (pMsg->wParam == VK_TAB && pMsg->hwnd == m_wndText.GetSafeHwnd()) {
            if (shift)
                m_wndSubject.SetFocus();
            else
                m_wndText.SendMessage(EM_REPLACESEL, FALSE, (LPARAM) "\t");
            return TRUE;
        }
        if (pMsg->wParam == VK_ESCAPE) return TRUE;
    }
    return CKemPaneWnd::PreTranslateMessage(pMsg);
}

BOOL CMailComposePane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first; a result of -1 means creation failed, and then no controls
        // are made.
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult != -1) *pResult = OnCreatePane();
        return TRUE;
    }
    case WM_SIZE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        OnSizePane(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    case WM_PAINT:
        OnPaintPane();
        *pResult = 0;
        return TRUE;
    // Keys that reach the pane itself go straight to the default procedure, past the base class.
    case WM_CHAR:
    case WM_KEYDOWN:
    case WM_KEYUP:
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_NOTIFY: {
        NMHDR* header = (NMHDR*)lParam;
        if (header && (header->code == (UINT)LVN_ITEMCHANGED || header->code == (UINT)LVN_DELETEALLITEMS))
            if (CMainFrame* frame = FnpFrameOf<CMainFrame>(this)) frame->UpdateMenuState(0, nullptr);
        break;
    }
    case WM_COMMAND: {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        CMailDocument* doc = Document();
        switch (id) {
        case ID_ACCOUNT: if (code == BN_CLICKED) OnAccount(); *pResult = 0; return TRUE;
        case ID_ADDRESS: if (code == BN_CLICKED) OnAddress(); *pResult = 0; return TRUE;
        case ID_REMOVE_TO: if (code == BN_CLICKED) OnRemoveRecipients(); *pResult = 0; return TRUE;
        case ID_REMOVE_ATTACH: if (code == BN_CLICKED) OnRemoveAttachments(); *pResult = 0; return TRUE;
        case ID_FROM:
            if (code == CBN_SELCHANGE && doc) {
                // The choice is written to the registry as well, where FillAccountCombo reads it
                // back the next time it fills the combo.
                doc->m_nSelected = m_wndFrom.GetCurSel();
                SetMailRegValue("AccountIdx", (DWORD)doc->m_nSelected);
            }
            *pResult = 0;
            return TRUE;
        case ID_TO:
            if (code == LBN_SELCHANGE) UpdateRemoveButton();
            break;
        case ID_SUBJECT:
        case ID_TEXT: {
            CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
            HIMC imc = frame ? frame->m_hImc : nullptr;
            // The input method is opened while the subject or the text has the focus and closed
            // when it leaves. Losing the focus also copies both texts to the document, even if the
            // frame has no input context.
            if (code == EN_SETFOCUS && imc) ::ImmSetOpenStatus(imc, TRUE);
            if (code == EN_KILLFOCUS) {
                if (imc) ::ImmSetOpenStatus(imc, FALSE);
                StoreTexts();
            }
            break;
        }
        }
        break;
    }
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
