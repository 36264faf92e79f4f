// The options dialog with its two pages (background and album storage
// root), the question what becomes of the existing albums, and the running
// of the options from the launcher.
#include "options.h"
#include "launcher.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/selectfolder.h>
#include <dbghelp.h>
#include <algorithm>

namespace {

// The tabs and the two root buttons share 100 and 101. They don't clash because their parents
// differ: COptionsDlg handles the tabs, CMyAlbumsPage the root buttons.
enum {
    ID_BKG_TAB = 100,
    ID_ALBUMS_TAB = 101,
    ID_OPTIONS_HELP = 9,
    ID_DEFAULT_ROOT = 100,
    ID_USER_ROOT = 101,
    ID_ROOT_PATH = 102,
    ID_BROWSE = 103,
    ID_SWATCHES = 104,
};

const tagKemImageListIndex kOptionsIcon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 15};
const tagKemImageListIndex kHelpIcon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// The code is passed in rather than read here, so callers can name an error of their own, such as
// ERROR_DISK_FULL.
CString SystemText(DWORD code)
{
    CString text;
    KemFormatMessage(text, code);
    return text;
}

// Makes a dialog of the empty form a page inside `parent`.
BOOL CreatePage(CKemDialog* page, CWnd* parent)
{
    // Create runs the page's OnInitDialog, so its controls exist before the resize below sends
    // WM_SIZE, which lays them out.
    if (!page->Create(KEMUIFRW_IDD_PAGE, parent))
        return FALSE;
    // The form is built as a popup with a caption; it must become a child to sit inside the
    // dialog. SWP_FRAMECHANGED in the next call makes Windows recompute the frame for the new
    // style.
    page->ModifyStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_CHILD | WS_CLIPSIBLINGS);
    // The page fills the group box of COptionsDlg less one pixel on each side: the box spans 11 to
    // 389 and 31 to 282, the page 12 to 388 and 32 to 281.
    page->SetWindowPos(&CWnd::wndBottom, 12, 32, 376, 249, SWP_NOACTIVATE | SWP_FRAMECHANGED);
    return TRUE;
}

CString SettingsFile()
{
    CString data;
    KemGetFolderPath(KEM_FOLDER_DATA, data);
    return data + "\\" KEM_SETTINGS_FILE;
}

}  // namespace

// --- background swatches ----------------------------------------------------------------------

CBkgSwatchCatalogCtrl::CBkgSwatchCatalogCtrl() : m_hTile(nullptr)
{
    int tile = KemGetBkgMetrics(2);
    // Four swatches a row, two rows (the page centres them).
    m_nPadLeft = m_nPadRight = m_nPadTop = m_nPadBottom = 1;
    m_nCaptionHeight = 0;
    m_nSpaceX = m_nSpaceY = 6;
    // Starting values; the page computes both margins anew in WM_SIZE, once the item size and
    // client area are known.
    m_nMarginX = 5;
    m_nMarginY = 20;
    SetImageDispSize(tile, tile);
}

// GetItemInfo hands the tile to the base class for display, but it stays the property of this
// object.
CBkgSwatchCatalogCtrl::~CBkgSwatchCatalogCtrl()
{
    if (m_hTile)
        DeleteObject(m_hTile);
}

BOOL CBkgSwatchCatalogCtrl::CreateSwatches(const RECT& rect, CWnd* parent, UINT id)
{
    if (!CreateKem(rect, parent, id, WS_CHILD | WS_VISIBLE | WS_TABSTOP))
        return FALSE;
    SetFrameStyle(KEMFS_FLATBORDER);
    SetInternalColor(RGB(255, 255, 255));
    KemScrollBarShow(SB_VERT, FALSE);
    SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    int tile = KemGetBkgMetrics(2);
    void* bits = nullptr;
    m_hTile = KemCreateDIBSection(tile, tile, 24, &bits);
    // The type is stored in dwData for GetItemInfo, and it equals the position too. That is why
    // the hot item's index can be used directly as a background type.
    for (int i = 0; i < KemGetBkgMetrics(1); ++i) {
        tagKemICItem item = {0, KEM_THUMB_NONE, (DWORD)i};
        InsertItem(i, item, FALSE);
    }
    return TRUE;
}

// Paints the one shared tile with the pattern of the item asked for and returns it. The next call
// overwrites the tile, so the picture holds only until then.
int CBkgSwatchCatalogCtrl::GetItemInfo(int, tagKemICItem* item, tagKemICCItemInfo* info)
{
    if (!m_hTile)
        return 0;
    int tile = KemGetBkgMetrics(2);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc.m_hDC, m_hTile);
    CRect all(0, 0, tile, tile);
    POINT origin = {0, 0};
    // The type is passed as a negative number from -10 downwards: type 0 becomes -10, type 3
    // becomes -13. This draws that type whatever background is currently set.
    KemDrawBkGround(&dc, -(int)item->dwData - 10, &all, &origin);
    // The tile must leave this DC before the caller gets it, since a bitmap can be selected into
    // only one DC at a time.
    SelectObject(dc.m_hDC, old);
    info->hBitmap = m_hTile;
    return 1;
}

// Replaces the base class's background with plain white, so the swatches stand out from the skin.
void CBkgSwatchCatalogCtrl::DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint&)
{
    pDC->FillSolidRect(&rcClient, RGB(255, 255, 255));
}

CBkgColorPage::CBkgColorPage() : CKemDialog(KEMUIFRW_IDD_PAGE, nullptr)
{
}

BOOL CBkgColorPage::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    m_wndLabel.Create(Text(10005), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CRect(25, 11, 310, 25), this);
    m_wndSwatches.CreateSwatches(CRect(0, 30, 343, 239), this, ID_SWATCHES);
    // Marks the type in force, so pressing OK without touching the swatches keeps it.
    m_wndSwatches.SetHotItem(KemGetBkgType());
    return FALSE;
}

LRESULT CBkgColorPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SIZE:
        // WM_SIZE can arrive before OnInitDialog has created the swatches.
        if (m_wndSwatches.m_hWnd) {
            int w = LOWORD(lParam);
            m_wndSwatches.SetWindowPos(nullptr, (w - 343) / 2, 30, 343, 209, SWP_NOZORDER | SWP_NOACTIVATE);
            // The rows in the middle of the client area.
            CRect client;
            m_wndSwatches.GetClientRect(&client);
            CBkgSwatchCatalogCtrl& c = m_wndSwatches;
            // Shares out the width left by four swatches and three gaps. A client width of 341
            // with items of 66 and gaps of 6 leaves 59, so 29 on each side; the margin never falls
            // below 2.
            c.m_nMarginX = std::max(2, (client.Width() - 4 * c.m_nItemWidth - 3 * c.m_nSpaceX) / 2);
            c.m_nMarginY = std::max(2, (client.Height() - 2 * c.m_nItemHeight - c.m_nSpaceY) / 2);
            HRGN region = nullptr;
            m_wndSwatches.SendMessage(WM_KEM_CREATECLIPRGN, 0, (LPARAM)&region);
            if (region) {
                // The region comes in the page's coordinates.
                OffsetRgn(region, -(w - 343) / 2, -30);
                // From here on the system owns the region; it must not be deleted or used again.
                m_wndSwatches.SetWindowRgn(region, TRUE);
            }
        }
        break;
    case WM_SETFOCUS:
        // The page has nothing to do with the focus itself and passes it on, which lets
        // COptionsDlg simply set the focus to the page.
        if (m_wndSwatches.m_hWnd) {
            m_wndSwatches.SetFocus();
            return 0;
        }
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}

// --- the album storage root page --------------------------------------------------------------

LRESULT CRootPathEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The button changes first, then the base class gets the click as usual and can place the
    // caret. With another kind of parent the cast gives null and the edit behaves normally.
    if (message == WM_LBUTTONDOWN)
        if (auto* page = dynamic_cast<CMyAlbumsPage*>(GetParent()))
            page->CheckUser(TRUE);
    return CKemEdit::WindowProc(message, wParam, lParam);
}

CMyAlbumsPage::CMyAlbumsPage() : CKemDialog(KEMUIFRW_IDD_PAGE, nullptr)
{
}

// Sets both buttons together so that exactly one is checked. The path field is neither cleared nor
// disabled, so a typed path survives a switch to the default and back.
void CMyAlbumsPage::CheckUser(BOOL user)
{
    m_wndDefault.SetCheck(!user);
    m_wndUser.SetCheck(user);
}

BOOL CMyAlbumsPage::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    CString ini = SettingsFile(), root;
    KemGetFolderPath(KEM_FOLDER_DATA, root);
    // A nonzero value means the user chose a root; COptionsDlg::OnOK produces the same 1 or 0 from
    // the button.
    BOOL user = GetPrivateProfileIntA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_MIGRATE, 0, ini) != 0;
    if (user) {
        char path[MAX_PATH + 1] = "";
        GetPrivateProfileStringA(KEM_SETTINGS_ALBUM, KEM_SETTINGS_ROOTPATH, "", path, MAX_PATH + 1, ini);
        // Without a stored path the field shows the data folder, even when user settings are on.
        if (path[0])
            root = path;
    }
    m_wndLabel.Create(Text(10009), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, CRect(25, 11, 335, 36), this);
    DWORD radio = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndDefault.CreateKem(Text(20158), CRect(14, 50, 300, 68), this, ID_DEFAULT_ROOT, KEMBS_RADIO | KEMBS_AUTOSIZE,
                           radio | WS_GROUP);
    m_wndUser.CreateKem(Text(20585), CRect(14, 90, 300, 108), this, ID_USER_ROOT, KEMBS_RADIO | KEMBS_AUTOSIZE, radio);
    m_wndPath.CreateKem(34, 111, 326, this, ID_ROOT_PATH, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL | WS_GROUP);
    // Limits what can be typed, and stays below the MAX_PATH buffers used in COptionsDlg::OnOK.
    // Text set by the program is not cut by it.
    m_wndPath.SetLimitText(248);
    m_wndPath.SetWindowText(root);
    m_wndBrowse.CreateKem(Text(20053), CPoint(288, 150), 72, this, ID_BROWSE, KEMBS_PUSH | KEMBS_AUTOSIZE,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    CheckUser(user);
    return FALSE;
}

// Returns the field as it stands, unchecked and perhaps with trailing backslashes;
// COptionsDlg::OnOK strips and validates it.
CString CMyAlbumsPage::GetChosenRoot()
{
    CString root;
    if (IsUserSettings())
        m_wndPath.GetWindowText(root);
    else
        KemGetFolderPath(KEM_FOLDER_DATA, root);
    return root;
}

void CMyAlbumsPage::Browse()
{
    CString start;
    {
        CKemWaitCursor wait;
        m_wndPath.GetWindowText(start);
        start = WithoutTrailingBackslash(start);
        // The nearest folder that exists, unless it is a network path.
        if (start.Left(1) != "\\") {
            CKemShellOperator shell;
            // Drops one folder at a time until the shell accepts the rest: "D:\Pics\New\Set" may
            // end at "D:\Pics". The loop also stops at a bare drive such as "D:", and a name
            // without a backslash becomes empty.
            while (!start.IsEmpty() && !(start.GetLength() <= 2 && start[start.GetLength() - 1] == ':') &&
                   !shell.SetFolder(start)) {
                int slash = start.ReverseFind('\\');
                start = slash < 0 ? CString() : start.Left(slash);
            }
        }
    }
    CKemSelectFolderDlg dlg(start, KEM_SELFOLDER_FOLDER, this);
    // Cancelling leaves both the path and the choice of button as they were.
    if (dlg.DoModal() != IDOK)
        return;
    CString chosen;
    dlg.GetFolderPath(chosen);
    // A drive root such as "D:\" already ends in a backslash, other folders usually don't; the
    // name appended below needs exactly one before it.
    if (chosen.IsEmpty() || chosen[chosen.GetLength() - 1] != '\\')
        chosen += "\\";
    // The albums get a folder of their own below the chosen one: "D:\Pics" becomes
    // "D:\Pics\LumetraImages". Nothing is created yet; that waits for OK in the options dialog.
    m_wndPath.SetWindowText(chosen + "LumetraImages");
    CheckUser(TRUE);
}

LRESULT CMyAlbumsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_DEFAULT_ROOT:
        case ID_USER_ROOT:
            CheckUser(LOWORD(wParam) == ID_USER_ROOT);
            return 0;
        case ID_BROWSE:
            Browse();
            return 0;
        }
        break;
    case WM_SIZE:
        // The browse button is the last control OnInitDialog creates, so its window stands for the
        // presence of the others.
        if (m_wndBrowse.m_hWnd) {
            int w = LOWORD(lParam);
            m_wndLabel.SetWindowPos(nullptr, 25, 11, 310, 25, SWP_NOZORDER | SWP_NOACTIVATE);
            m_wndDefault.SetWindowPos(nullptr, 14, 50, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            m_wndUser.SetWindowPos(nullptr, 14, 90, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            CRect edit;
            m_wndPath.GetWindowRect(&edit);
            // Starting at 34 with a width of w - 50, the field ends at w - 16, where the browse
            // button ends as well.
            m_wndPath.SetWindowPos(nullptr, 34, 111, w - 50, edit.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
            CRect browse;
            m_wndBrowse.GetWindowRect(&browse);
            m_wndBrowse.SetWindowPos(nullptr, w - 16 - browse.Width(), 150, 0, 0,
                                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
            m_wndBrowse.ResetRgn();
        }
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}

// --- what becomes of the albums -----------------------------------------------------------------

CAlbumMovedDlg::CAlbumMovedDlg(CWnd* owner) : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_nChoice(0)
{
}

BOOL CAlbumMovedDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetAppIcon(&kOptionsIcon);
    SetWindowText(Text(20385));
    // The size is set before the client area is read, because the labels and buttons below are
    // placed from it.
    SetWindowPos(nullptr, 0, 0, 300, 250, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CRect client;
    GetClientRect(&client);
    DWORD label = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
    m_wndLabels[0].Create(Text(10145), label, CRect(30, 20, client.Width() - 20, 40), this);
    m_wndLabels[1].Create(Text(10146), label, CRect(30, 40, client.Width() - 20, 80), this);
    const UINT texts[3] = {20176, 20177, 20178};
    // The three ids follow one another from OPTIONS_ALBUMS_COPY on; OnOK and WindowProc rely on
    // this to turn an index into an answer.
    for (int i = 0; i < 3; ++i)
        m_wndChoices[i].CreateKem(Text(texts[i]), CRect(60, 80 + 30 * i, 260, 98 + 30 * i), this,
                                  OPTIONS_ALBUMS_COPY + i, KEMBS_RADIO | KEMBS_AUTOSIZE,
                                  KEM_BUTTON_STYLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0));
    m_wndChoices[0].SetCheck(1);
    m_wndOK.CreateKem(Text(20378), CPoint(client.Width() - 180, client.Height() - 30), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndCancel.CreateKem(Text(20071), CPoint(client.Width() - 90, client.Height() - 30), 74, this, IDCANCEL,
                          KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    CenterWindow();
    // Since the focus is set here, FALSE is returned to keep Windows from moving it to its own
    // default.
    m_wndChoices[0].SetFocus();
    return FALSE;
}

void CAlbumMovedDlg::OnOK()
{
    // The answer is taken from the buttons only on OK, so a cancelled dialog keeps the 0 set by
    // the constructor.
    for (int i = 0; i < 3; ++i)
        if (m_wndChoices[i].GetCheck())
            m_nChoice = OPTIONS_ALBUMS_COPY + i;
    EndDialog(IDOK);
}

LRESULT CAlbumMovedDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Selects the clicked button and clears the other two by hand. Commands outside the range,
    // such as OK and Cancel, go on to the base class.
    if (message == WM_COMMAND && LOWORD(wParam) >= OPTIONS_ALBUMS_COPY && LOWORD(wParam) <= OPTIONS_ALBUMS_LEAVE) {
        for (int i = 0; i < 3; ++i)
            m_wndChoices[i].SetCheck(OPTIONS_ALBUMS_COPY + i == (int)LOWORD(wParam));
        return 0;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}

// --- the options ------------------------------------------------------------------------------

COptionsDlg::COptionsDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_pBkgPage(new CBkgColorPage), m_pAlbumsPage(new CMyAlbumsPage),
      m_nMoveChoice(OPTIONS_ALBUMS_LEAVE), m_nBkgType(0), m_nMigrate(0)
{
}

// The pages were allocated by the constructor and belong to the dialog, so they are freed here
// whether or not it was ever shown.
COptionsDlg::~COptionsDlg()
{
    delete m_pBkgPage;
    delete m_pAlbumsPage;
}

BOOL COptionsDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    ModifyStyleEx(0, WS_EX_CONTROLPARENT);
    SetAppIcon(&kOptionsIcon);
    SetWindowText(Text(20385));
    SetWindowPos(nullptr, 0, 0, 400, 348, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    m_wndBkgTab.CreateKem(Text(20047), CPoint(15, 10), 78, this, ID_BKG_TAB, KEMBS_AUTOSIZE,
                          KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    CRect first;
    m_wndBkgTab.GetWindowRect(&first);
    // The first tab sizes itself to its translated text, so the second is placed from its real
    // width with a gap of 2.
    m_wndAlbumsTab.CreateKem(Text(20343), CPoint(15 + first.Width() + 2, 10), 78, this, ID_ALBUMS_TAB,
                             KEMBS_AUTOSIZE, KEM_BUTTON_STYLE);
    m_wndBkgTab.SetCheck(1);
    m_wndPageFrame.CreateKem("", CRect(11, 31, 389, 282), this, (UINT)-1);
    CreatePage(m_pBkgPage, this);
    CreatePage(m_pAlbumsPage, this);
    CRect client;
    GetClientRect(&client);
    m_wndHelp.CreateKem("", CPoint(16, client.Height() - 30), 20, this, ID_OPTIONS_HELP, KEMBS_PUSH,
                        KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndHelp.SetImage(&kHelpIcon);
    m_wndOK.CreateKem(Text(20378), CPoint(client.Width() - 180, client.Height() - 30), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(Text(20071), CPoint(client.Width() - 90, client.Height() - 30), 74, this, IDCANCEL,
                          KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
    // Brings tabs and pages into step: the background page is shown and the album page hidden.
    ShowPage(ID_BKG_TAB);
    CenterWindow();
    m_pBkgPage->SetFocus();
    return FALSE;
}

void COptionsDlg::ShowPage(UINT tab)
{
    BOOL albums = tab == ID_ALBUMS_TAB;
    m_wndBkgTab.SetCheck(!albums);
    m_wndAlbumsTab.SetCheck(albums);
    m_pBkgPage->ShowWindow(albums ? SW_HIDE : SW_SHOW);
    m_pAlbumsPage->ShowWindow(albums ? SW_SHOW : SW_HIDE);
}

// The visible page decides the help topic, so no separate record of the current tab is needed.
DWORD COptionsDlg::HelpContext() const
{
    return m_pAlbumsPage->IsWindowVisible() ? 1039 : 1038;
}

// Only shows the message. The dialog stays open because OnOK returns after calling it without
// reaching EndDialog.
void COptionsDlg::Refuse(const CString& text)
{
    KemMessageBox(this, text, nullptr, MB_ICONHAND);
}

// Checks everything in turn and ends the dialog only when all has passed; an early return leaves
// it open for correction. The background and the album root are merely recorded here, and
// RunOptions applies them later.
void COptionsDlg::OnOK()
{
    CKemWaitCursor wait;
    int hot = m_pBkgPage->m_wndSwatches.GetHotItem();
    // A negative index means no swatch is marked; the background in force is then kept.
    int bkgType = hot >= 0 ? hot : KemGetBkgType();
    CString oldRoot, newRoot = WithoutTrailingBackslash(m_pAlbumsPage->GetChosenRoot());
    KemGetFolderPath(KEM_FOLDER_ALBUM_ROOT, oldRoot);

    // Tested before the first access to the disk, so a malformed path never leads to folders being
    // created.
    if (!AlbumRootIsValidPath(newRoot)) {
        Refuse(SystemText(ERROR_INVALID_NAME));
        return;
    }
    // Folders made here for the new root go again when the dialog stays.
    struct MadeFolders {
        CString root, top;   // `top`: the highest folder that was missing
        bool keep = false;
        ~MadeFolders()
        {
            // Removes from the deepest folder upwards, on each return that hasn't set `keep`. If
            // "D:\A" existed and the root is "D:\A\B\C", top is "D:\A\B": C goes, then B, and
            // "D:\A" is shorter than top and stays. RemoveDirectory refuses a folder that isn't
            // empty, which ends the loop.
            for (CString f = root; !keep && !top.IsEmpty() && f.GetLength() >= top.GetLength();
                 f = f.Left(std::max(0, f.ReverseFind('\\'))))
                if (!RemoveDirectoryA(f))
                    break;
        }
    } made;
    made.root = newRoot;
    // Must run before the folders are made, as afterwards nothing would be missing. It climbs
    // while folders don't exist and remembers the last one; for an existing root top stays empty
    // and the clean-up does nothing.
    for (CString f = newRoot; f.GetLength() > 3 && GetFileAttributesA(f) == INVALID_FILE_ATTRIBUTES;
         f = f.Left(std::max(0, f.ReverseFind('\\'))))
        made.top = f;
    // The added backslash matters: MakeSureDirectoryPathExists takes whatever follows the last
    // backslash for a file name and would not create the last folder.
    if (!KemDeviceQueryAccess(newRoot) || !MakeSureDirectoryPathExists(newRoot + "\\")) {
        Refuse(SystemText(GetLastError()));
        return;
    }
    CKemShellOperator shell;
    if (!shell.SetFolder(newRoot)) {
        Refuse(SystemText(ERROR_PATH_NOT_FOUND));
        return;
    }
    int migrate = m_pAlbumsPage->IsUserSettings() ? 1 : 0;

    char oldShort[MAX_PATH] = "", newShort[MAX_PATH] = "";
    // Short names make the long and the short spelling of one folder compare equal. The call needs
    // an existing path, which is why the new root is created first.
    GetShortPathNameA(oldRoot, oldShort, MAX_PATH);
    GetShortPathNameA(newRoot, newShort, MAX_PATH);
    int choice = OPTIONS_ALBUMS_LEAVE;
    // An old root without a short name, for instance because it no longer exists, counts as
    // different. For the same folder the question is skipped and the choice stays
    // OPTIONS_ALBUMS_LEAVE.
    if (!oldShort[0] || lstrcmpiA(oldShort, newShort) != 0) {
        CAlbumMovedDlg moved(this);
        // Cancelling the question returns to the options, not to the launcher, and takes the newly
        // made folders away again.
        if (moved.DoModal() != IDOK)
            return;
        choice = moved.GetChoice();
        if (choice == OPTIONS_ALBUMS_COPY || choice == OPTIONS_ALBUMS_MOVE) {
            // The relation of the two roots and the disk space matter only when albums are
            // transferred; leaving them in place skips both tests.
            if (!AlbumRootMayTransfer(oldRoot, newRoot)) {
                Refuse(Text(10221));
                return;
            }
            __int64 freeBytes = 0, needed = 0;
            if (!KemGetDiskSpace(newRoot, oldRoot, &freeBytes, &needed, choice == OPTIONS_ALBUMS_MOVE)) {
                Refuse(SystemText(GetLastError()));
                return;
            }
            // An exact fit is accepted.
            if (needed > freeBytes) {
                Refuse(SystemText(ERROR_DISK_FULL));
                return;
            }
        }
        CString key;
        KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
        // Done for each of the three answers once the root differs, and before RunOptions
        // transfers anything. The result is ignored, so a value that doesn't exist is no obstacle.
        RegDeleteKeyValueA(HKEY_CURRENT_USER, key + "\\Album", "CurrentAlbum");
    }
    // Copied into members because the controls of the pages no longer exist when DoModal returns;
    // the getters read these copies.
    m_nBkgType = bkgType;
    m_strNewRoot = newRoot;
    m_nMigrate = migrate;
    m_nMoveChoice = choice;
    // Set after the last possible refusal, so the new folders now stay for the transfer.
    made.keep = true;
    EndDialog(IDOK);
}

BOOL COptionsDlg::PreTranslateMessage(MSG* msg)
{
    // Keys meant for child controls pass through here too, so F1 works wherever the focus is
    // inside the dialog.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1)
        KemHelp(m_hWnd, HelpContext());
    return CKemDialog::PreTranslateMessage(msg);
}

LRESULT COptionsDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND) {
        switch (LOWORD(wParam)) {
        case ID_BKG_TAB:
        case ID_ALBUMS_TAB:
            ShowPage(LOWORD(wParam));
            return 0;
        case ID_OPTIONS_HELP:
            KemHelp(m_hWnd, HelpContext());
            return 0;
        }
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}

// --- running the options ------------------------------------------------------------------------

BOOL RunOptions(CWnd* launcher)
{
    COptionsDlg dlg(launcher);
    // Cancel ends here with nothing applied.
    if (dlg.DoModal() != IDOK)
        return FALSE;
    CKemWaitCursor wait;
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemSetRegValue(HKEY_CURRENT_USER, key, "background", (DWORD)dlg.GetBackgroundType());
    // The type must be in force before ComposeBackground draws the skin again, and the redraw must
    // follow that, since Paint only copies the composed bitmap.
    KemSetBkgType(dlg.GetBackgroundType());
    // With another window, or none, the new background is stored and set, but nothing is
    // recomposed here.
    if (auto* l = dynamic_cast<CLauncherDlg*>(launcher)) {
        l->ComposeBackground();
        l->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
    }
    // Comes last, so a failed transfer doesn't undo the background already applied.
    if (!TransferAlbumRoot(launcher->GetSafeHwnd(), dlg.GetMoveChoice(), dlg.GetMigrate(), dlg.GetNewRoot())) {
        // Read at once, before another call can replace it. ERROR_CANCELLED is the user's own
        // decision and gets no message.
        DWORD error = GetLastError();
        if (error != ERROR_CANCELLED) {
            CString oldRoot, text;
            // After a failure the settings still name the old root, so this is the folder where
            // the albums remain.
            KemGetFolderPath(KEM_FOLDER_ALBUM_ROOT, oldRoot);
            text.Format(Text(10222), (LPCSTR)oldRoot);
            KemMessageBox(launcher, text, nullptr, MB_ICONHAND);
        }
    }
    // Reports that OK was pressed, not that the transfer succeeded.
    return TRUE;
}
