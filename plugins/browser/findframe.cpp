// The find window: its frame, the condition pane with the conditions kept
// below the settings key "Find", and the results pane that borrows the
// browse frame's spare catalogue.
#include "find.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuictl/draw.h>
#include <kemuifrw/about.h>
#include <kemuifrw/global.h>
#include <kemuifrw/selectfolder.h>
#include <kemuifrw/shellop.h>
#include <shlobj.h>

// Runs one search per window, from typed conditions to results in the browse frame. Creating the
// frame sets s_current, through which both panes reach the browse frame and its spare catalogue.
// The results pane takes that catalogue in as a child, OnFind copies the checked conditions into
// it and starts its search, and destroying the results pane hands it back through ReturnCatalogue.
// Results move to the shared catalogue only if a search was started. PostNcDestroy then reports
// whether that catalogue holds anything, so the hand-back has to come first.
IMPLEMENT_DYNCREATE(CFindFrame, CKemFnpFrameWnd)

namespace {

// The find frame now in use; not owned. OnCreateFrame and SetCurrent set it, and the results pane
// looks it up again for each message, so it has to stay set until the panes are destroyed.
CFindFrame* s_current;

const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const DWORD kEditStyle = kChild | WS_TABSTOP | ES_AUTOHSCROLL;
const DWORD kButtonStyle = kChild | BS_OWNERDRAW;

const UINT kHelpTopic = 1131;
// The same numbers serve as child ids in the condition pane (1001 is also FIND_ID_EDTNAME). They
// do not meet, because the controls send their commands to the pane while the Help commands are
// handled by the frame.
enum { ID_WEBPAGE = 1001, ID_INDEX = 1002, ID_ABOUT = 1003 };

CString FindKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\Find";
}

// Gives the stored number, or `fallback` when the read fails. The value is set again after a
// failure, so the result does not depend on what the failed call left in it.
DWORD ReadDword(const char* name, DWORD fallback)
{
    DWORD value = fallback;
    if (!KemGetRegValue(HKEY_CURRENT_USER, FindKey(), name, &value))
        value = fallback;
    return value;
}

// Like ReadDword for text, with an empty string when the read fails.
CString ReadText(const char* name)
{
    CString value;
    if (!KemGetRegValue(HKEY_CURRENT_USER, FindKey(), name, value))
        value.Empty();
    return value;
}

// The item-ID list of a folder path, or null when the shell cannot reach it.
LPITEMIDLIST FolderList(const CString& path)
{
    if (path.IsEmpty())
        return nullptr;
    CKemShellOperator shell;
    if (!shell.SetFolder((LPCSTR)path))
        return nullptr;
    // The shell operator is a local object that ends with this function, so the caller gets a copy
    // of its own and has to free it.
    return ::ILClone(shell.GetFolder());
}

}  // namespace

void BrowserOpenWebPage()
{
    CString address;
    // The installation value is opened only when it is a web address, so
    // that it can never start a program.
    if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address) && KemIsWebAddress(address))
        ::ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

void BrowserInsertHelpMenu(CKemToolBar& bar, UINT position)
{
    tagKemImageList images = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList rows = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    // The menu has to exist before its rows: each AppendMenuItem below finds it by the same
    // `position`.
    bar.InsertMenu(position, 0x4010, 0, BrowserText(20255), &images, 6);
    bar.AppendMenuItem(position, 0, ID_INDEX, BrowserText(20275), &rows, 26);
    bar.AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
    bar.AppendMenuItem(position, 0, ID_WEBPAGE, BrowserText(20381), &rows, 27);
    bar.AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
    bar.AppendMenuItem(position, 0, ID_ABOUT, BrowserText(20004), &rows, 29);
}

// Id 0 stands for a WM_HELP message, not for a menu row, so a caller passing on WM_COMMAND has to
// filter out id 0 first, as CFindFrame::WindowProc does. Otherwise such a command would open the
// help topic.
BOOL BrowserHelpCommand(CWnd* frame, UINT id, DWORD topic)
{
    switch (id) {
    case 0:
    case ID_INDEX:
        KemHelp(frame->m_hWnd, topic);
        return TRUE;
    case ID_WEBPAGE:
        BrowserOpenWebPage();
        return TRUE;
    case ID_ABOUT:
        CKemAboutWnd::CreateAboutWnd(frame);
        return TRUE;
    }
    return FALSE;
}

// ---------------------------------------------------------------- location edit

LRESULT CFindLocationEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The radio button is chosen before the edit handles the click, and the message still goes on
    // to the edit, so the caret is placed as usual.
    if (message == WM_LBUTTONDOWN && IsWindowEnabled())
        if (CWnd* parent = GetParent())
            if (CWnd* radio = parent->GetDlgItem(FIND_ID_RDOFOLDER))
                KemSelectInGroup(radio->m_hWnd, TRUE);
    return CKemEdit::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------- condition pane

CFindCondPaneWnd::CFindCondPaneWnd() : m_pProgress(new CKemFindProgDlg(nullptr)), m_bSearching(FALSE) {}

CFindCondPaneWnd::~CFindCondPaneWnd()
{
    // Deletes the object only; its window is already destroyed in WM_DESTROY, while the pane still
    // has a window itself.
    delete m_pProgress;
}

int CFindCondPaneWnd::OnCreatePane()
{
    const DWORD autoSize = KEMBS_AUTOSIZE;
    // An empty rectangle that gives just the top left corner; the buttons placed with it are
    // created with KEMBS_AUTOSIZE and so need no size here.
    auto at = [](int x, int y) { return CRect(x, y, x, y); };
    m_wndCondGroup.CreateKem(BrowserText(20474), CRect(8, 12, 270, 213), this, (UINT)-1);
    m_wndChkName.CreateKem(BrowserText(20203), at(15, 34), this, FIND_ID_CHKNAME, autoSize, kButtonStyle | WS_GROUP);
    m_wndName.CreateKem(37, 54, 227, this, FIND_ID_EDTNAME, kEditStyle);
    m_wndName.LimitText(259);
    m_wndChkDate.CreateKem(BrowserText(20499), at(15, 94), this, FIND_ID_CHKDATE, autoSize, kButtonStyle | WS_GROUP);
    m_wndFrom.CreateKem(37, 114, 104, this, FIND_ID_DATEFROM, kChild | WS_TABSTOP | WS_GROUP);
    m_wndTo.CreateKem(160, 114, 104, this, FIND_ID_DATETO, kChild | WS_TABSTOP);
    m_wndChkComment.CreateKem(BrowserText(20098), at(15, 156), this, FIND_ID_CHKCOMMENT, autoSize,
                              kButtonStyle | WS_GROUP);
    m_wndComment.CreateKem(37, 176, 227, this, FIND_ID_EDTCOMMENT, kEditStyle);
    m_wndComment.LimitText(117);
    m_wndLookGroup.CreateKem(BrowserText(20304), CRect(8, 224, 270, 356), this, (UINT)-1);
    // WS_GROUP here and on none of the next two radio buttons makes the three places one group. A
    // WS_GROUP on either of the others would split the choice.
    m_wndAlbums.CreateKem(BrowserText(20342), at(15, 246), this, FIND_ID_RDOALBUMS, autoSize, kButtonStyle | WS_GROUP);
    m_wndComputer.CreateKem(BrowserText(20345), at(15, 274), this, FIND_ID_RDOCOMPUTER, autoSize, kButtonStyle);
    m_wndFolder.CreateKem("", at(15, 306), this, FIND_ID_RDOFOLDER, autoSize, kButtonStyle);
    m_wndLocation.CreateKem(37, 302, 228, this, FIND_ID_EDTLOCATION, kEditStyle);
    m_wndLocation.LimitText(259);
    m_wndBrowse.CreateKem(BrowserText(20053), CPoint(186, 328), 73, this, FIND_ID_BROWSE, 0x100002, kButtonStyle);
    // The place given here is provisional: OnSizePane moves the button to the bottom of the pane
    // whenever the size changes.
    m_wndCancel.CreateKem(BrowserText(20071), CPoint(11, 457), 78, this, FIND_ID_CANCEL, 2, kButtonStyle | WS_GROUP);
    m_wndFind.CreateKem(BrowserText(20214), CPoint(120, 442), 146, this, FIND_ID_FIND, 0x100004, kButtonStyle);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 46};
    m_wndFind.SetImage(&icon);
    // The dates are not kept: both fields start at today.
    COleDateTime today = COleDateTime::GetCurrentTime();
    // Built from year, month and day alone, so that both fields start without a time of day.
    COleDateTime day;
    day.SetDate(today.GetYear(), today.GetMonth(), today.GetDay());
    m_wndFrom.SetCurSel(day);
    m_wndTo.SetCurSel(day);
    // Comes last because it fills and enables controls that must all have been created.
    LoadConditions();
    return 0;
}

void CFindCondPaneWnd::LoadConditions()
{
    m_wndChkName.SetCheck(ReadDword("ChkFileName", 0) ? 1 : 0);
    m_wndChkDate.SetCheck(ReadDword("ChkDate", 0) ? 1 : 0);
    m_wndChkComment.SetCheck(ReadDword("ChkComment", 0) ? 1 : 0);
    // The stored value is the control id of the chosen radio button, so renumbering those ids
    // would change the meaning of saved settings. 1008 and 1009 are taken as they are; anything
    // else, such as 0 for a missing value, becomes FIND_ID_RDOALBUMS, so one place is chosen after
    // loading.
    DWORD location = ReadDword("RdoLocation", 0);
    if (location != FIND_ID_RDOCOMPUTER && location != FIND_ID_RDOFOLDER)
        location = FIND_ID_RDOALBUMS;
    m_wndAlbums.SetCheck(location == FIND_ID_RDOALBUMS);
    m_wndComputer.SetCheck(location == FIND_ID_RDOCOMPUTER);
    m_wndFolder.SetCheck(location == FIND_ID_RDOFOLDER);
    m_wndName.SetWindowText(ReadText("EdtFileName"));
    m_wndComment.SetWindowText(ReadText("EdtComment"));
    m_wndLocation.SetWindowText(ReadText("EdtLocation"));
    // The checks were set by code, not through the click handler, so the edits have to be brought
    // into line here.
    ApplyEnabling();
}

// Called from the pane's WM_DESTROY, when the child controls still exist and can be read. The
// conditions are therefore kept however the window closes, even if no search was started. The
// dates are left out.
void CFindCondPaneWnd::SaveConditions()
{
    CString key = FindKey();
    KemSetRegValue(HKEY_CURRENT_USER, key, "ChkFileName", (DWORD)m_wndChkName.GetCheck());
    KemSetRegValue(HKEY_CURRENT_USER, key, "ChkDate", (DWORD)m_wndChkDate.GetCheck());
    KemSetRegValue(HKEY_CURRENT_USER, key, "ChkComment", (DWORD)m_wndChkComment.GetCheck());
    // Stores 0 when no radio button is checked; LoadConditions turns that into the albums choice.
    DWORD location = m_wndAlbums.GetCheck() ? FIND_ID_RDOALBUMS
                     : m_wndComputer.GetCheck() ? FIND_ID_RDOCOMPUTER
                     : m_wndFolder.GetCheck() ? FIND_ID_RDOFOLDER
                                              : 0;
    KemSetRegValue(HKEY_CURRENT_USER, key, "RdoLocation", location);
    CString text;
    m_wndName.GetWindowText(text);
    KemSetRegValue(HKEY_CURRENT_USER, key, "EdtFileName", text);
    m_wndComment.GetWindowText(text);
    KemSetRegValue(HKEY_CURRENT_USER, key, "EdtComment", text);
    m_wndLocation.GetWindowText(text);
    KemSetRegValue(HKEY_CURRENT_USER, key, "EdtLocation", text);
}

void CFindCondPaneWnd::ApplyEnabling()
{
    m_wndName.EnableWindow(m_wndChkName.GetCheck() != 0);
    m_wndFrom.EnableWindow(m_wndChkDate.GetCheck() != 0);
    m_wndTo.EnableWindow(m_wndChkDate.GetCheck() != 0);
    m_wndComment.EnableWindow(m_wndChkComment.GetCheck() != 0);
}

void CFindCondPaneWnd::OnSizePane(int cx, int cy)
{
    const UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    CRect r;
    // WM_SIZE can arrive before the controls are made, so each one is tested for a window first.
    if (m_wndCancel.GetSafeHwnd()) {
        m_wndCancel.GetWindowRect(&r);
        // GetWindowRect gives screen coordinates, while a child window is placed in its parent's
        // client coordinates. With a pane 500 high and a button 24 high, the new top is 500 - 16 -
        // 24 = 460.
        ScreenToClient(&r);
        m_wndCancel.SetWindowPos(nullptr, r.left, cy - 16 - r.Height(), 0, 0, flags);
    }
    if (m_wndFind.GetSafeHwnd()) {
        m_wndFind.GetWindowRect(&r);
        m_wndFind.SetWindowPos(nullptr, cx - 8 - r.Width(), cy - 16 - r.Height(), 0, 0, flags);
    }
    if (m_wndBrowse.GetSafeHwnd()) {
        m_wndBrowse.GetWindowRect(&r);
        ScreenToClient(&r);
        // Only the horizontal place follows the pane; the top stays. A button 73 wide in a pane
        // 280 wide goes to 280 - 16 - 73 = 191.
        m_wndBrowse.SetWindowPos(nullptr, cx - 16 - r.Width(), r.top, 0, 0, flags);
    }
}

void CFindCondPaneWnd::Refuse(UINT glossaryId)
{
    ::MessageBeep(MB_ICONHAND);
    KemMessageBox(this, BrowserText(glossaryId), nullptr, MB_ICONHAND);
}

// On success the caller owns the lists added to `folders`. Every FALSE return comes before
// anything has been added, so a caller that passed an empty array has nothing to free then.
BOOL CFindCondPaneWnd::CollectFolders(CArray<LPITEMIDLIST, LPITEMIDLIST>& folders)
{
    if (m_wndAlbums.GetCheck()) {
        const int codes[2] = {KEM_FOLDER_ALBUMS, KEM_FOLDER_CALENDAR};
        // One of the two folders is enough: a path that is not set or cannot be reached is passed
        // over, and the search is refused only when both fail.
        for (int code : codes) {
            CString path;
            if (!KemGetFolderPath(code, path))
                continue;
            if (LPITEMIDLIST list = FolderList(path))
                folders.Add(list);
        }
        if (folders.GetSize() == 0) {
            Refuse(10120);
            return FALSE;
        }
    } else if (m_wndComputer.GetCheck()) {
        LPITEMIDLIST list = nullptr;
        // The computer is a virtual folder without a file path, so its list comes straight from
        // the shell and not through FolderList.
        if (FAILED(::SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &list)) || !list) {
            Refuse(10120);
            return FALSE;
        }
        folders.Add(list);
    } else if (m_wndFolder.GetCheck()) {
        CString path;
        m_wndLocation.GetWindowText(path);
        // Blanks around the path are dropped for the search only; the edit keeps what was typed. A
        // path of nothing but blanks counts as empty and gets its own message.
        path.TrimLeft();
        path.TrimRight();
        if (path.IsEmpty()) {
            Refuse(10205);
            return FALSE;
        }
        LPITEMIDLIST list = FolderList(path);
        if (!list) {
            Refuse(10120);
            return FALSE;
        }
        folders.Add(list);
    }
    return TRUE;
}

BOOL CFindCondPaneWnd::OnFind()
{
    // No method of the pane sets m_bSearching back to FALSE, so a pane starts at most one search
    // and further calls end here.
    if (m_bSearching)
        return FALSE;
    CFindFrame* frame = CFindFrame::GetCurrent();
    CMainFrame* browse = frame ? frame->GetBrowseFrame() : nullptr;
    CBrowserCatalogCtrl* catalog = browse ? browse->GetSpareCatalog() : nullptr;
    // The search runs inside the borrowed catalogue, so without its window there is nothing to
    // start, whatever the conditions are.
    if (!catalog || !catalog->GetSafeHwnd()) {
        Refuse(10079);
        return FALSE;
    }
    BOOL byName = m_wndChkName.GetCheck(), byDate = m_wndChkDate.GetCheck(), byComment = m_wndChkComment.GetCheck();
    if (!byName && !byDate && !byComment) {
        Refuse(10203);
        return FALSE;
    }
    // Everything is checked first; the catalogue changes only when the
    // search starts.
    COleDateTime from, to;
    // A condition that is not checked reaches the catalogue as a null date or an empty string. All
    // five fields are assigned below, so nothing from an earlier search remains in them.
    from.SetStatus(COleDateTime::null);
    to.SetStatus(COleDateTime::null);
    if (byDate) {
        COleDateTime a, b;
        if (!m_wndFrom.GetCurSel(a) || !m_wndTo.GetCurSel(b)) {
            Refuse(10203);
            return FALSE;
        }
        // Dates given in the wrong order are swapped rather than refused: from 10 May to 3 May
        // becomes 3 May to 10 May.
        if ((DATE)b < (DATE)a) {
            COleDateTime t = a;
            a = b;
            b = t;
        }
        // Keeps the day and drops any time of day, so both bounds stand at midnight and `to` marks
        // the start of the last day.
        from.SetDate(a.GetYear(), a.GetMonth(), a.GetDay());
        to.SetDate(b.GetYear(), b.GetMonth(), b.GetDay());
    }
    CString name, comment;
    if (byName) {
        m_wndName.GetWindowText(name);
        if (name.IsEmpty()) {
            Refuse(10204);
            return FALSE;
        }
        // Names are compared in small letters; the lowering skips the
        // second byte of a double-byte character.
        name.MakeLower();
    }
    if (byComment) {
        m_wndComment.GetWindowText(comment);
        if (comment.IsEmpty()) {
            Refuse(10202);
            return FALSE;
        }
    }
    CArray<LPITEMIDLIST, LPITEMIDLIST> found;
    // Done after the other checks because it creates lists that need freeing; no refusal follows
    // it.
    if (!CollectFolders(found))
        return FALSE;

    catalog->m_dwSearchKinds = PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND;
    catalog->m_dtFrom = from;
    catalog->m_dtTo = to;
    catalog->m_strName = name;
    catalog->m_strComment = comment;
    UINT count = (UINT)found.GetSize();
    LPITEMIDLIST* folders = new LPITEMIDLIST[count ? count : 1];
    for (UINT i = 0; i < count; ++i)
        folders[i] = found[i];

    m_pProgress->Create(this);
    EnableAll(FALSE);
    // Both this flag and the frame's searched mark are set before StartSearch, so that code run
    // from within that call already sees the search as started. The frame's mark later decides
    // whether the results are moved and a message is shown.
    m_bSearching = TRUE;
    if (frame) {
        frame->DisableHelpMenu();
        frame->SetSearched();
    }
    catalog->StartSearch(folders, count);
    return TRUE;
}

// Ignores the check boxes: passing TRUE would also enable edits whose condition is off, so
// ApplyEnabling would have to follow.
void CFindCondPaneWnd::EnableAll(BOOL enable)
{
    CWnd* parts[] = {&m_wndBrowse, &m_wndCancel, &m_wndFind,   &m_wndChkName, &m_wndChkDate, &m_wndChkComment,
                     &m_wndFrom,   &m_wndTo,     &m_wndName,   &m_wndComment, &m_wndLocation, &m_wndAlbums,
                     &m_wndComputer, &m_wndFolder};
    for (CWnd* part : parts)
        if (part->GetSafeHwnd())
            part->EnableWindow(enable);
}

void CFindCondPaneWnd::OnBrowse()
{
    // Chosen before the dialog opens, so the folder choice stays even when the dialog is
    // cancelled; only the path is then left unchanged.
    KemSelectInGroup(m_wndFolder.m_hWnd, TRUE);
    CString start;
    m_wndLocation.GetWindowText(start);
    // The dialog starts at the typed path, or at the current album when the edit is empty.
    if (start.IsEmpty())
        KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, start);
    CKemSelectFolderDlg dialog(start, KEM_SELFOLDER_FOLDER | KEM_SELFOLDER_ALBUM, this);
    if (dialog.DoModal() != IDOK)
        return;
    CString chosen;
    if (dialog.GetFolderPath(chosen))
        m_wndLocation.SetWindowText(chosen);
}

BOOL CFindCondPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        OnSizePane(LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_PAINT: {
        // The skin's background first, then the arrow between the dates.
        BOOL handled = CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        // The default handling validates the window, and the arrow is drawn afterwards through a
        // client DC, so the background cannot cover it. Its x of 145 lies between the first date
        // field, 37 + 104 = 141, and the second at 160.
        if (!handled)
            DefWindowProc(message, wParam, lParam);
        CClientDC dc(this);
        tagKemImageList icons = {nullptr, "KEMUIB_ICON12", 0, 0};
        KemDrawToolButtonImage(&dc, 145, 120, &icons, 10, 0);
        *pResult = 0;
        return TRUE;
    }
    case WM_DESTROY:
        // A parent gets WM_DESTROY before its children are destroyed, so the controls can still be
        // read here.
        SaveConditions();
        if (m_pProgress && m_pProgress->GetSafeHwnd())
            m_pProgress->DestroyWindow();
        break;
    case WM_COMMAND: {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        switch (id) {
        case FIND_ID_CHKNAME:
        case FIND_ID_CHKDATE:
        case FIND_ID_CHKCOMMENT:
            if (code == BN_CLICKED || code == BN_DOUBLECLICKED)
                ApplyEnabling();
            *pResult = 0;
            return TRUE;
        case FIND_ID_BROWSE:
            OnBrowse();
            *pResult = 0;
            return TRUE;
        case FIND_ID_CANCEL:
        case IDCANCEL:
            // The pane's parent is the client pane, and that one's parent is the frame. WM_CLOSE
            // is posted, not sent, so this handler returns before the window it runs in is
            // destroyed.
            if (CWnd* parent = GetParent())
                if (CWnd* frame = parent->GetParent())
                    frame->PostMessage(WM_CLOSE);
            *pResult = 0;
            return TRUE;
        case FIND_ID_FIND:
            OnFind();
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------- results pane

BOOL CFindResultPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CFindFrame* frame = CFindFrame::GetCurrent();
    CMainFrame* browse = frame ? frame->GetBrowseFrame() : nullptr;
    CBrowserCatalogCtrl* spare = browse ? browse->GetSpareCatalog() : nullptr;
    if (spare && !spare->GetSafeHwnd())
        spare = nullptr;
    switch (message) {
    case WM_CREATE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // A result of -1 makes the creation of the pane fail, and the catalogue is then left where
        // it was.
        if (*pResult == -1)
            return TRUE;
        if (spare) {
            spare->SetManualOperationMode(0);
            // Has to be read before SetParent, which replaces it. A null value later means that
            // nothing was borrowed and nothing has to go back.
            m_hPrevParent = ::GetParent(spare->m_hWnd);
            spare->SetParent(this);
            spare->ShowWindow(SW_SHOW);
        }
        *pResult = 0;
        return TRUE;
    case WM_SIZE:
        // Lays the catalogue out only while it is a child of this pane. It keeps a margin of 8 on
        // each side, so a pane of 300 by 200 gives 284 by 184; a pane narrower than 16 gives width
        // 0, not a negative one.
        if (spare && ::GetParent(spare->m_hWnd) == m_hWnd) {
            int cx = LOWORD(lParam), cy = HIWORD(lParam);
            spare->SetWindowPos(nullptr, 8, 8, std::max(0, cx - 16), std::max(0, cy - 16),
                                SWP_NOZORDER | SWP_NOACTIVATE);
        }
        break;
    case WM_DESTROY:
        // Must happen in WM_DESTROY, before Windows destroys the pane's children; a catalogue
        // still inside the pane would lose its window with it.
        if (frame && m_hPrevParent)
            frame->ReturnCatalogue(m_hPrevParent);
        m_hPrevParent = nullptr;
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------- client pane

CFindClientPane::CFindClientPane()
{
    // Leaves room for the condition pane's group boxes, which end at x 270.
    m_nLeftWidth = 280;
    m_nRightWidth = 0;
}

// Creates the two panes as well as returning them, so it is meant to run once for each client
// pane. They start with empty rectangles and get their size from the later layout.
BOOL CFindClientPane::GetChildren(CWnd** left, CWnd** right)
{
    if (!m_wndCond.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD | WS_VISIBLE) ||
        !m_wndResult.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD | WS_VISIBLE))
        return FALSE;
    *left = &m_wndCond;
    *right = &m_wndResult;
    return TRUE;
}

// ---------------------------------------------------------------- frame

CFindFrame::CFindFrame() : m_bSearched(FALSE) {}

CFindFrame::~CFindFrame()
{
    // Cleared only if it still points here, so that destroying an older frame does not drop a
    // newer one.
    if (s_current == this)
        s_current = nullptr;
}

CFindFrame* CFindFrame::GetCurrent()
{
    return s_current;
}

void CFindFrame::SetCurrent(CFindFrame* frame)
{
    s_current = frame;
}

CMainFrame* CFindFrame::GetBrowseFrame() const
{
    // The host is kept as a window handle, which may outlive its window. Only the permanent map
    // gives the real C++ object; a temporary wrapper would not pass the cast.
    if (m_hHost && ::IsWindow(m_hHost))
        if (auto* frame = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(m_hHost)))
            return frame;
    return nullptr;
}

void CFindFrame::DisableHelpMenu()
{
    if (!m_wndToolBar.GetSafeHwnd())
        return;
    // Menu 0 is the Help menu that OnCreateFrame inserted at position 0. Its present state is read
    // and kept, with MF_GRAYED added.
    m_wndToolBar.ModifyMenu(0, 0x01 | 0x02, m_wndToolBar.GetMenuState(0) | MF_GRAYED, 0, nullptr, nullptr, 0);
    m_wndToolBar.Invalidate(FALSE);
}

int CFindFrame::OnCreateFrame()
{
    // The panes reach their frame through the current find frame while
    // they are made.
    s_current = this;
    SetToolCaptionImg(nullptr, nullptr, 17);
    BrowserInsertHelpMenu(m_wndToolBar, 0);
    if (!m_wndClient.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, (UINT)-1))
        return -1;
    // The client pane was made with an empty rectangle and gets its real size here.
    RecalcLayout();
    return 0;
}

void CFindFrame::ReturnCatalogue(HWND previousParent)
{
    CMainFrame* browse = GetBrowseFrame();
    CBrowserCatalogCtrl* spare = browse ? browse->GetSpareCatalog() : nullptr;
    if (!spare || !spare->GetSafeHwnd())
        return;
    // The search is stopped before the catalogue changes parent and before its results are moved.
    // Manual mode 1 undoes the 0 set when the pane borrowed it.
    spare->CloseThreadFolderSearch();
    spare->ShowWindow(SW_HIDE);
    spare->SetManualOperationMode(1);
    ::SetParent(spare->m_hWnd, previousParent);
    // When the window closes without a search, the shared catalogue keeps its contents and the
    // browse pane its settings.
    if (!m_bSearched)
        return;
    CBrowserCatalogCtrl* shared = browse->GetCatalog();
    if (!shared || !shared->GetSafeHwnd())
        return;
    // The folder monitor is closed and the browse pane's date, name and size controls are set back
    // to 0 before the results go in.
    shared->CloseThreadFolderMonitor();
    if (CBrowserPaneWnd* pane = browse->GetBrowsePane()) {
        pane->GetDateButton().SetCheck(0);
        pane->GetNameButton().SetCheck(0);
        pane->GetSizeSlider().SetPos(0, TRUE);
        pane->ApplyThumbSize();
    }
    spare->MoveResultsTo(shared);
}

void CFindFrame::PostNcDestroy()
{
    if (m_bSearched && m_hHost && ::IsWindow(m_hHost)) {
        CWnd* host = CWnd::FromHandle(m_hHost);
        // Repaints what the closed find window had covered before the message box holds up the
        // code.
        host->UpdateWindow();
        CMainFrame* browse = GetBrowseFrame();
        CBrowserCatalogCtrl* shared = browse ? browse->GetCatalog() : nullptr;
        BOOL none = !shared || !shared->GetSafeHwnd() || shared->GetItemCount() == 0;
        KemMessageBox(host, BrowserText(none ? 10197 : 10119), nullptr, MB_ICONINFORMATION);
    }
    // Stays last: MFC frame classes customarily delete the object here, so members have to be read
    // before it.
    CKemFnpFrameWnd::PostNcDestroy();
}

LRESULT CFindFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first, since OnCreateFrame works on the frame's tool bar and needs a
        // frame that was really created.
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        return OnCreateFrame();
    }
    case WM_HELP:
        BrowserHelpCommand(this, 0, kHelpTopic);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) && BrowserHelpCommand(this, LOWORD(wParam), kHelpTopic))
            return 0;
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
