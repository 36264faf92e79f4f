/*
 * Builds the panes of a print frame and routes their input: a page pane with a strip of buttons, a
 * settings pane, and a thumbnail pane that feeds pictures to the page. The operation and print
 * setting views make their controls in a virtual OnCreateView during WM_CREATE and place them in
 * Layout on WM_SIZE. Strip buttons report to the strip, which passes the message to the view. From
 * there a command goes to the page window directly, or up through FrameAbove to the main frame and
 * its page window. The page window pointer can be NULL, so callers test it first.
 */
#include "views.h"
#include "mainframe.h"
#include "headerdlg.h"
#include "dialogform.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <commctrl.h>
#include <stdio.h>
#include <stdlib.h>

IMPLEMENT_DYNCREATE(COperationView, CKemPaneWnd)
IMPLEMENT_DYNCREATE(CPrintOperationView, COperationView)
IMPLEMENT_DYNCREATE(CSettingView, CKemPaneWnd)
IMPLEMENT_DYNCREATE(CPrintSettingView, CSettingView)
IMPLEMENT_DYNCREATE(CThumbnailView, CKemThumbnailPaneWnd)
IMPLEMENT_DYNCREATE(CChildFrame, CKemFnpPaneWnd)

CMainFrame* FrameAbove(CWnd* wnd)
{
    // The walk starts at the parent, so a frame passed in is not its own answer.
    // FromHandlePermanent yields NULL for windows without a lasting MFC object; these are stepped
    // over, and no temporary wrappers are made on the way.
    for (HWND up = wnd->GetSafeHwnd() ? ::GetParent(wnd->m_hWnd) : NULL; up; up = ::GetParent(up)) {
        CWnd* w = CWnd::FromHandlePermanent(up);
        if (w && w->IsKindOf(RUNTIME_CLASS(CMainFrame)))
            return (CMainFrame*)w;
    }
    return NULL;
}

namespace {
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;

bool IsSize(UINT message)
{
    return message == WM_SIZE;
}

// Languages whose Add Page button carries no icon.
bool TextOnlyLanguage()
{
    // Comparing the primary language covers the regional variants too: Austrian and Swiss German
    // both count as LANG_GERMAN.
    int primary = PRIMARYLANGID(KemGetStringLangID());
    return primary == LANG_GERMAN || primary == LANG_SPANISH || primary == LANG_FRENCH || primary == LANG_ITALIAN;
}
}  // namespace

BOOL CStripPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The slider sits on the strip, so Windows sends its WM_HSCROLL here. lParam is passed on
    // unchanged because the view recognises the slider by that handle. The message then also takes
    // the panel's normal route below, whereas a WM_COMMAND ends here with the parent's result.
    if (message == WM_HSCROLL && GetParent())
        GetParent()->SendMessage(WM_HSCROLL, wParam, lParam);
    // The buttons on the strip are the view's: their clicks go to it.
    if (message == WM_COMMAND && GetParent()) {
        *pResult = GetParent()->SendMessage(WM_COMMAND, wParam, lParam);
        return TRUE;
    }
    return CKemPanel::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Operation views ------------------------------------------------------------

COperationView::COperationView() : m_pPageWnd(NULL) {}

COperationView::~COperationView()
{
    // The view owns the page window that CreatePageWnd returned; deleting NULL is harmless when
    // there was none.
    delete m_pPageWnd;
}

int COperationView::AddFiles(const CStringList& paths)
{
    // Passes -1 for both cell and page, whereas CThumbnailView::AddToPage passes the first
    // selected ones.
    return m_pPageWnd ? m_pPageWnd->AddFiles(paths, -1, -1) : 0;
}

BOOL COperationView::RemoveImage(int image)
{
    return m_pPageWnd && m_pPageWnd->RemoveImage(image, TRUE);
}

BOOL COperationView::DeleteSelection()
{
    return m_pPageWnd && m_pPageWnd->DeleteSelection();
}

CMainFrame* COperationView::GetMainFrame()
{
    return FrameAbove(this);
}

int COperationView::OnCreateView()
{
    // The strip is made before the page window, and derived views call this method first, since
    // their buttons need the strip as parent. A NULL page window does not fail the creation: the
    // result is still 0.
    m_wndStrip.CreateKem(0, 0, 10, this, (UINT)-1, kChild);
    m_pPageWnd = CreatePageWnd();
    return 0;
}

// The page window takes what the strip leaves free at the bottom. With cy = 400 the page covers 8
// to 363 and the strip 364 to 390, which leaves a margin of 10. A change to one offset needs the
// matching change in the other.
void COperationView::Layout(int cx, int cy)
{
    if (m_pPageWnd && m_pPageWnd->GetSafeHwnd())
        m_pPageWnd->MoveWindow(9, 8, cx - 18, cy - 45);
    if (m_wndStrip.GetSafeHwnd())
        m_wndStrip.MoveWindow(9, cy - 36, cx - 18, 26);
}

BOOL COperationView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_CREATE) {
        // The base creates its part first, and *pResult 0 means that it succeeded. Only then does
        // the virtual OnCreateView run, so the pane's window exists when the controls are made.
        // Its value becomes the WM_CREATE result, where -1 makes Windows abandon the window.
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == 0)
            *pResult = OnCreateView();
        return TRUE;
    }
    BOOL handled = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
    // Placed after the base has handled the new size. Layout can be called before the children
    // exist, which is why it tests their handles.
    if (IsSize(message))
        Layout(LOWORD(lParam), HIWORD(lParam));
    return handled;
}

int CPrintOperationView::OnCreateView()
{
    COperationView::OnCreateView();
    m_wndZoom.CreateKem(CRect(17, 3, 117, 24), &m_wndStrip, IDC_OP_ZOOM, kChild | WS_TABSTOP);
    // Three positions, 1 to 3, stand for the view modes 0 to 2; OnWndMsg subtracts the 1. Page and
    // line size of 1 make a click or key press move by a single mode.
    m_wndZoom.SetRange(1, 3);
    m_wndZoom.SetTicFreq(1);
    m_wndZoom.SetPos(1);
    m_wndZoom.SetPageSize(1);
    m_wndZoom.SetLineSize(1);
    tagKemImageListIndex one = {{NULL, "KEMUIB_ICON24", 24, 24}, 9};
    tagKemImageListIndex four = {{NULL, "KEMUIB_ICON24", 24, 24}, 8};
    m_wndZoom.SetImage(&one, &four);
    m_wndRemove.CreateKem(GlossaryText(20445), CPoint(0, 3), 91, &m_wndStrip, IDC_OP_REMOVE, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex remove = {{NULL, "KEMUIB_ICON12", 12, 12}, 1};
    m_wndRemove.SetImage(&remove);
    m_wndAddPage.CreateKem(GlossaryText(20012), CPoint(0, 2), 91, &m_wndStrip, IDC_OP_ADDPAGE, KEMBS_DEFPUSH,
                           KEM_BUTTON_STYLE | WS_TABSTOP);
    // In the text-only languages the button is left without SetImage.
    if (!TextOnlyLanguage()) {
        tagKemImageListIndex add = {{NULL, "KEMUIB_ICON12", 12, 12}, 0};
        m_wndAddPage.SetImage(&add);
    }
    return 0;
}

void CPrintOperationView::Layout(int cx, int cy)
{
    COperationView::Layout(cx, cy);
    if (!m_wndRemove.GetSafeHwnd())
        return;
    // Remove stands to the left of Add Page while that button is shown and takes over its place at
    // cx - 126 when it is hidden. After showing or hiding Add Page, Layout has to run again to
    // move Remove.
    if (CanAddPages()) {
        m_wndRemove.SetWindowPos(NULL, cx - 223, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        m_wndAddPage.SetWindowPos(NULL, cx - 126, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    } else {
        m_wndRemove.SetWindowPos(NULL, cx - 126, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    }
}

BOOL CPrintOperationView::Print()
{
    return m_pPageWnd && m_pPageWnd->Print();
}

int CPrintOperationView::AddPage()
{
    return m_pPageWnd ? m_pPageWnd->AddPage() : 0;
}

BOOL CPrintOperationView::SetModeValue(int value)
{
    return m_pPageWnd && m_pPageWnd->SetModeValue(value);
}

BOOL CPrintOperationView::SetOrientation(int orientation)
{
    return m_pPageWnd && m_pPageWnd->SetOrientation(orientation);
}

BOOL CPrintOperationView::SetCopies(int copies)
{
    return m_pPageWnd && m_pPageWnd->SetCopies(copies);
}

BOOL CPrintOperationView::SetViewMode(int mode)
{
    return m_pPageWnd && m_pPageWnd->SetViewMode(mode);
}

BOOL CPrintOperationView::CanAddPages()
{
    // Reads the button's own style bit instead of calling IsWindowVisible, which would also answer
    // FALSE while a parent is still hidden, for example in a Layout before the frame is shown.
    return m_wndAddPage.GetSafeHwnd() && (m_wndAddPage.GetStyle() & WS_VISIBLE);
}

BOOL CPrintOperationView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The handle in lParam tells the zoom slider from other scroll sources. The position goes to
    // the frame's SetViewMode as 0 to 2, so position 3 selects mode 2. Without a print frame the
    // message is still taken as handled.
    if (message == WM_HSCROLL && (HWND)lParam == m_wndZoom.GetSafeHwnd()) {
        int position = m_wndZoom.GetPos();
        CPrintMainFrame* frame = DYNAMIC_DOWNCAST(CPrintMainFrame, GetMainFrame());
        if (position >= 1 && position <= 3 && frame)
            frame->SetViewMode(position - 1);
        *pResult = 0;
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        CMainFrame* frame = GetMainFrame();
        // Remove goes through the frame's DeleteSelection, while Add Page calls this view's own
        // virtual AddPage. Without a frame a Remove click falls through to the base.
        if (LOWORD(wParam) == IDC_OP_REMOVE && frame) {
            frame->DeleteSelection();
            *pResult = 0;
            return TRUE;
        }
        if (LOWORD(wParam) == IDC_OP_ADDPAGE) {
            AddPage();
            *pResult = 0;
            return TRUE;
        }
    }
    return COperationView::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- Setting views ----------------------------------------------------------------

CPrintSettingView::CPrintSettingView() : m_nCopies(1), m_header(), m_footer() {}

void CPrintSettingView::ResetHeaderFooter()
{
    // Changes the records alone; the page window learns of it when ApplyHeaderFooter is called.
    m_header = HEADERFOOTER();
    m_footer = HEADERFOOTER();
}

// Looks the radio buttons up by id because derived panes create them. Portrait is asked first; -1
// means that neither button exists or is checked.
int CPrintSettingView::GetOrientation()
{
    CButton* portrait = (CButton*)GetDlgItem(101);
    CButton* landscape = (CButton*)GetDlgItem(102);
    if (portrait && portrait->SendMessage(BM_GETCHECK) == BST_CHECKED)
        return DMORIENT_PORTRAIT;
    if (landscape && landscape->SendMessage(BM_GETCHECK) == BST_CHECKED)
        return DMORIENT_LANDSCAPE;
    return -1;
}

void CPrintSettingView::ApplyHeaderFooter()
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    CPrintPageWnd* page = frame ? frame->GetPageWnd() : NULL;
    if (page)
        page->SetHeaderFooter(&m_header, &m_footer);
}

BOOL CPrintSettingView::SetCopies(int copies)
{
    copies = copies < 1 ? 1 : copies > 99 ? 99 : copies;
    if (copies == m_nCopies)
        return FALSE;
    // The count is stored before the text is written. Should the new text raise EN_CHANGE,
    // OnCopiesEdited then finds the same number and does not report it to the frame. A request for
    // 150 is stored and shown as 99.
    m_nCopies = copies;
    // The count can be set before the edit field exists; in that case only the member changes.
    if (m_wndCopies.GetSafeHwnd()) {
        char text[8];
        snprintf(text, sizeof text, "%d", copies);
        m_wndCopies.SetWindowText(text);
    }
    return TRUE;
}

int CPrintSettingView::GetRasterFlags()
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    CPrintPageWnd* page = frame ? frame->GetPageWnd() : NULL;
    const PRINTERCAPS* caps = page ? page->GetCurrentCaps() : NULL;
    // Without a page window or its printer data the answer is the fixed value 1.
    if (!caps)
        return 1;
    // Bit 7 stays where it is, and the bits from 15 upward move down to start at bit 8; the rest
    // are dropped. For example, 0x8080 gives 0x80 | 0x100 = 0x180, and 0x3B9F gives 0x80.
    return (caps->nRasterCaps & 0x80) | ((caps->nRasterCaps >> 15) << 8);
}

CPrintMainFrame* CPrintSettingView::GetPrintMainFrame()
{
    CMainFrame* frame = FrameAbove(this);
    // Tests only the nearest CMainFrame above. If that one is not a CPrintMainFrame, the result is
    // NULL and the search does not go further up.
    return frame && frame->IsKindOf(RUNTIME_CLASS(CPrintMainFrame)) ? (CPrintMainFrame*)frame : NULL;
}

int CPrintSettingView::OnCreateView()
{
    m_wndCopiesLabel.Create(GlossaryText(20114), kChild | SS_LEFT | SS_NOPREFIX, CRect(0, 0, 59, 16), this);
    m_wndCopiesLabel.SetFont(KemGetFont(NULL, 12, 0, FALSE), FALSE);
    m_wndCopies.CreateKem(7, 0, 55, this, IDC_SET_COPIES, kChild | WS_TABSTOP | ES_RIGHT | ES_NUMBER);
    // Two digits keep typed numbers at 99 or below, so OnCopiesEdited needs to correct only the
    // lower end. The limit and the range have to change together with the clamp in SetCopies.
    m_wndCopies.SetLimitText(2);
    m_wndCopies.SetRange(1, 99);
    // Matches the 1 that the constructor puts in m_nCopies.
    m_wndCopies.SetWindowText("1");
    m_wndPrint.CreateKem(GlossaryText(20420), CPoint(68, 0), 138, this, IDC_SET_PRINT, KEMBS_LARGEPUSH,
                         KEM_BUTTON_STYLE | WS_TABSTOP);
    tagKemImageListIndex print = {{NULL, "KEMUIB_ICON16", 16, 16}, 36};
    m_wndPrint.SetImage(&print);
    ResetHeaderFooter();
    return 0;
}

// The three controls hang from the bottom edge and keep their sizes, so the pane's width is not
// used.
void CPrintSettingView::Layout(int, int cy)
{
    if (m_wndCopiesLabel.GetSafeHwnd())
        m_wndCopiesLabel.SetWindowPos(NULL, 9, cy - 45, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (m_wndCopies.GetSafeHwnd())
        m_wndCopies.SetWindowPos(NULL, 7, cy - 28, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    if (m_wndPrint.GetSafeHwnd())
        m_wndPrint.SetWindowPos(NULL, 68, cy - 42, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void CPrintSettingView::OnCopiesEdited()
{
    char text[8] = "";
    m_wndCopies.GetWindowText(text, sizeof text);
    int copies = atoi(text);
    // An empty field, or 0, becomes 1 at once. Writing the text may raise EN_CHANGE and enter this
    // method again. Coming from 5 copies, the inner call would then store 1 and tell the frame,
    // and the outer one would find the numbers equal and do nothing more.
    if (copies <= 0) {
        copies = 1;
        m_wndCopies.SetWindowText("1");
    }
    if (copies != m_nCopies) {
        m_nCopies = copies;
        if (CPrintMainFrame* frame = GetPrintMainFrame())
            frame->SetCopies(copies);
    }
}

void CPrintSettingView::OnPrint()
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    if (!frame)
        return;
    CPrintPageWnd* page = frame->GetPageWnd();
    const PRINTERCAPS* caps = page ? page->GetCurrentCaps() : NULL;
    // Without printer data the check is skipped and the job goes straight to the frame.
    if (caps && caps->nMaxCopies < m_nCopies) {
        // The printer's maximum, said and taken; nothing is printed.
        CString count, text;
        count.Format("%d", caps->nMaxCopies);
        FormatWithInsert(GlossaryText(10160), count, &text);
        KemMessageBox(this, text, NULL, MB_ICONEXCLAMATION);
        SetCopies(caps->nMaxCopies);
        // SetCopies updates just this pane, so the frame is told separately. It gets m_nCopies
        // because that is the value after clamping. The user has to press Print again.
        frame->SetCopies(m_nCopies);
        return;
    }
    frame->Print();
}

void CPrintSettingView::OnHeaderFooterBox(BOOL header)
{
    CKemCheckButton& box = header ? m_wndHeader : m_wndFooter;
    CWnd* settings = GetDlgItem(header ? IDC_SET_HEADERSETTINGS : IDC_SET_FOOTERSETTINGS);
    CWnd* boxWnd = GetDlgItem(header ? IDC_SET_HEADER : IDC_SET_FOOTER);
    // The box is asked through its id first, so a derived pane may supply its own control; the
    // member is the fallback when no child has that id.
    BOOL checked = boxWnd ? boxWnd->SendMessage(BM_GETCHECK) == BST_CHECKED : box.GetCheck() != 0;
    if (settings)
        settings->EnableWindow(checked);
    HEADERFOOTER& record = header ? m_header : m_footer;
    // Both sides are reduced to yes or no before comparing, since bEnable may hold any nonzero
    // value. The page is updated only on a real change, not on each click notification.
    if ((record.bEnable != 0) != (checked != 0)) {
        record.bEnable = checked ? 1 : 0;
        ApplyHeaderFooter();
    }
}

void CPrintSettingView::OnHeaderFooterSettings(BOOL header)
{
    CHeaderFooterDlg dialog(header, this);
    dialog.SetRecord(header ? &m_header : &m_footer);
    // Leaving the dialog with anything but OK returns before the record is read back and the page
    // updated.
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetRecord(header ? &m_header : &m_footer);
    ApplyHeaderFooter();
}

BOOL CPrintSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        CSettingView::OnWndMsg(message, wParam, lParam, pResult);
        // Same order as in COperationView: base first, then the virtual OnCreateView if the base
        // succeeded.
        if (*pResult == 0)
            *pResult = OnCreateView();
        return TRUE;
    case WM_COMMAND: {
        // An id or notification code not listed here leaves the switch by the break and reaches
        // the base class below.
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        if (id == IDC_SET_COPIES && code == EN_CHANGE)
            OnCopiesEdited();
        else if (id == IDC_SET_PRINT && code == BN_CLICKED)
            OnPrint();
        else if ((id == IDC_SET_HEADER || id == IDC_SET_FOOTER) && (code == BN_CLICKED || code == BN_DOUBLECLICKED))
            OnHeaderFooterBox(id == IDC_SET_HEADER);
        else if ((id == IDC_SET_HEADERSETTINGS || id == IDC_SET_FOOTERSETTINGS) && code == BN_CLICKED)
            OnHeaderFooterSettings(id == IDC_SET_HEADERSETTINGS);
        else
            break;
        *pResult = 0;
        return TRUE;
    }
    case WM_PAINT: {
        // The background is erased when the paint begins, so the marks go
        // over it (drawn before the default paint, the erase would cover
        // them).
        CPaintDC dc(this);
        DrawPaneMarks(&dc);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        // Here the base draws first and the marks follow, into the device context that the sender
        // passes in wParam. No CPaintDC is used because this is not a paint cycle of the window.
        BOOL handled = CSettingView::OnWndMsg(message, wParam, lParam, pResult);
        DrawPaneMarks(CDC::FromHandle((HDC)wParam));
        return handled;
    }
    }
    BOOL handled = CSettingView::OnWndMsg(message, wParam, lParam, pResult);
    if (IsSize(message))
        Layout(LOWORD(lParam), HIWORD(lParam));
    return handled;
}

void CPrintSettingView::DrawPaneMarks(CDC*) {}

// ---- Thumbnail view -------------------------------------------------------------

CThumbnailView::CThumbnailView() {}

BOOL CThumbnailView::GetApplyButtonName(CString& name) const
{
    name = GlossaryText(20009);
    return TRUE;
}

CMainFrame* CThumbnailView::GetMainFrame()
{
    return FrameAbove(this);
}

BOOL CThumbnailView::NotifyFocus(int selected, NMHDR* header)
{
    CMainFrame* frame = GetMainFrame();
    if (!frame)
        return FALSE;
    // The list's notification header is handed on with the count, so the frame can tell a
    // selection change from a focus change.
    frame->UpdateFocusMenu(selected, header);
    return TRUE;
}

BOOL CThumbnailView::AddToPage(const CStringList& paths, BOOL warn)
{
    CMainFrame* frame = GetMainFrame();
    CPrintPageWnd* page = frame ? frame->GetPageWnd() : NULL;
    // The pictures are offered to the first selected cell and page. The warning is shown only for
    // an empty list; pictures without a page window to take them give FALSE without a message.
    if (page && !paths.IsEmpty()) {
        page->AddFiles(paths, page->GetFirstSelectedCell(), page->GetFirstSelectedPage());
        return TRUE;
    }
    if (paths.IsEmpty() && warn)
        KemMessageBox(this, GlossaryText(10130), NULL, MB_ICONSTOP);
    return FALSE;
}

BOOL CThumbnailView::OnAddCommand(UINT id)
{
    // IDOK is the pane's built-in Add button and is treated like the strip's IDC_THUMB_ADD.
    if (id != IDC_THUMB_ADD && id != IDOK && id != IDC_THUMB_ADDALL)
        return FALSE;
    CStringList paths;
    CKemThumbnailCatalogCtrl* catalog = GetCatalog();
    // Add All walks the whole catalogue and skips items for which no file path is found. An empty
    // result passes without a warning here, while Add with nothing selected shows one.
    if (id == IDC_THUMB_ADDALL) {
        for (int i = 0; catalog && i < catalog->GetItemCount(); ++i) {
            CString path;
            LPCITEMIDLIST item = catalog->GetItemIDList(i);
            if (item && CKemThumbnailCatalogCtrl::GetFilePath(path, item))
                paths.AddTail(path);
        }
        AddToPage(paths, FALSE);
    } else {
        CString path;
        for (int i = GetNextSelectedItem(-1, path); i >= 0; i = GetNextSelectedItem(i, path))
            paths.AddTail(path);
        AddToPage(paths, TRUE);
    }
    // TRUE says that the command belonged here, not that pictures were added.
    return TRUE;
}

BOOL CThumbnailView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The pane's own Add button (IDOK) reports through the command route.
    if (nCode == CN_COMMAND && !pHandlerInfo && OnAddCommand(nID))
        return TRUE;
    // A non-NULL pHandlerInfo means that MFC is only looking for a handler, so the command must
    // not be carried out then; such queries go to the base.
    return CKemThumbnailPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CThumbnailView::Layout(int cx, int cy)
{
    if (!m_wndStrip.GetSafeHwnd())
        return;
    m_wndStrip.MoveWindow(9, cy - 36, cx - 18, 26);
    // Add All is placed only while its style says visible. Code that shows it later has to run
    // Layout again, or it stays at x = 0 where it was created.
    if (m_wndAddAll.GetStyle() & WS_VISIBLE)
        m_wndAddAll.SetWindowPos(NULL, cx - 204, 3, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    m_wndAdd.SetWindowPos(NULL, cx - 113, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

BOOL CThumbnailView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        // Set before the base handles WM_CREATE, so that whatever the base does there already
        // finds the type in place.
        if (GetCatalog())
            GetCatalog()->SetSupportType(1);
        CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == 0) {
            m_wndStrip.CreateKem(0, 0, 10, this, (UINT)-1, kChild);
            // Created without WS_VISIBLE, so it starts hidden.
            m_wndAddAll.CreateKem(GlossaryText(20011), CPoint(0, 3), 78, &m_wndStrip, IDC_THUMB_ADDALL,
                                  KEMBS_PUSH | 0x30000, (KEM_BUTTON_STYLE & ~WS_VISIBLE) | WS_TABSTOP);
            m_wndAdd.CreateKem(GlossaryText(20009), CPoint(0, 2), 78, &m_wndStrip, IDC_THUMB_ADD,
                               KEMBS_DEFPUSH | 0x30000, KEM_BUTTON_STYLE | WS_TABSTOP);
        }
        return TRUE;
    case WM_NOTIFY: {
        NMHDR* header = (NMHDR*)lParam;
        CKemThumbnailCatalogCtrl* catalog = GetCatalog();
        if (header && catalog && header->hwndFrom == catalog->GetSafeHwnd()) {
            // Reporting the drag as handled keeps the notification from the base class.
            if (header->code == (UINT)LVN_BEGINDRAG) {
                *pResult = 0;
                return TRUE;
            }
            // These events can change the selection or the focus, so the frame's menu is
            // refreshed. The notification is not consumed: the break passes it on to the base.
            if (header->code == (UINT)LVN_ITEMCHANGED || header->code == (UINT)LVN_DELETEALLITEMS ||
                header->code == (UINT)NM_SETFOCUS || header->code == (UINT)NM_KILLFOCUS)
                NotifyFocus((int)catalog->GetSelectedCount(), header);
        }
        break;
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && OnAddCommand(LOWORD(wParam))) {
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
    if (IsSize(message))
        Layout(LOWORD(lParam), HIWORD(lParam));
    return handled;
}

// ---- Child frame ----------------------------------------------------------------

CChildFrame::CChildFrame() : m_pOperation(NULL), m_pSetting(NULL) {}

CChildFrame::~CChildFrame()
{
    // The child frame owns both views that its factory methods returned.
    delete m_pOperation;
    delete m_pSetting;
}

BOOL CChildFrame::GetChildren(CWnd** left, CWnd** right)
{
    // The views are made on the first call, and later calls return the same pointers. The 10 x 10
    // rectangle is a placeholder until the panes are sized. The base factories give NULL, so an
    // underived child frame answers FALSE.
    if (!m_pOperation && !m_pSetting) {
        m_pOperation = NewOperationView();
        m_pSetting = NewSettingView();
        CRect none(0, 0, 10, 10);
        if (m_pOperation && !m_pOperation->CreateKem(none, this, 1, kChild))
            return FALSE;
        if (m_pSetting && !m_pSetting->CreateKem(none, this, 2, kChild))
            return FALSE;
    }
    *left = m_pOperation;
    *right = m_pSetting;
    return m_pOperation && m_pSetting;
}
