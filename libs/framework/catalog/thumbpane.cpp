// The thumbnail pane: tab strip, folder browse field, catalogue and panel,
// laid out at fixed places, following the album-or-folder choice.
#include <kemuifrw/thumbpane.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/messages.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <kemlwapi.h>

// Run-time creation goes through the default constructor, so a pane made that way owns its
// catalogue.
IMPLEMENT_DYNCREATE(CKemThumbnailPaneWnd, CKemPaneWnd)

namespace {

const UINT kApplyId = 1;

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// A value that cannot be read counts as 0. The callers test only for 1, folder mode, so everything
// else is album mode.
DWORD AlbumType()
{
    DWORD type = 0;
    if (!KemGetAlbumValue("AlbumType", &type))
        type = 0;
    return type;
}

CString FolderOf(int code)
{
    CString path;
    KemGetFolderPath(code, path);
    return path;
}

}

CKemThumbnailPaneWnd::CKemThumbnailPaneWnd()
    : m_pCatalog(new CKemThumbnailCatalogCtrl), m_bOwnsCatalog(TRUE), m_bShowPanel(TRUE)
{
}

// The pane borrows this catalogue and never deletes it. It must not be null, since OnCreatePane,
// RecalcLayout and SetFolder use it unchecked, and it must outlive the pane.
CKemThumbnailPaneWnd::CKemThumbnailPaneWnd(CKemThumbnailCatalogCtrl* pCatalog)
    : m_pCatalog(pCatalog), m_bOwnsCatalog(FALSE), m_bShowPanel(TRUE)
{
}

CKemThumbnailPaneWnd::~CKemThumbnailPaneWnd()
{
    // The window goes first, while this class's handlers and the catalogue object still exist:
    // destroying it also destroys the child windows that belong to those objects.
    if (m_hWnd)
        DestroyWindow();
    if (m_bOwnsCatalog)
        delete m_pCatalog;
}

// FALSE tells OnCreatePane to make no apply button; RecalcLayout then skips it because it has no
// window handle.
BOOL CKemThumbnailPaneWnd::GetApplyButtonName(CString&) const
{
    return FALSE;
}

LPCSTR CKemThumbnailPaneWnd::GetWndClassName() const
{
    return "KemThumbnailPaneWnd";
}

// Moves the browse field and the catalogue together. The field is set in any case, the catalogue
// only once it has a window.
void CKemThumbnailPaneWnd::ShowPath(const CString& path)
{
    m_wndBrowse.SetFolder(path);
    if (m_pCatalog && m_pCatalog->GetSafeHwnd())
        m_pCatalog->SetFolder((LPCSTR)path);
}

int CKemThumbnailPaneWnd::OnCreatePane()
{
    DWORD type = AlbumType();
    BOOL folderMode = type == 1;
    CString albums = Text(20343), media = Text(20318);
    // The first tab stands for the current mode. With type 1 the media title and image 11 come
    // first and the albums title and image 10 second; otherwise the reverse. Later mode changes
    // keep this order through Swap.
    CKemAlbumTabCtrl::tagInfo info = {};
    info.pszTitle = folderMode ? media : albums;
    info.pszTitle2 = folderMode ? albums : media;
    info.imageList = {nullptr, "KEMUIB_ICON28", 28, 28};
    info.nImage = folderMode ? 11 : 10;
    info.nImage2 = folderMode ? 10 : 11;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    CRect client;
    GetClientRect(&client);
    // Leaves 8 pixels on each side and never falls below 1: a client width of 200 gives 184, a
    // width of 10 gives 1.
    int width = client.Width() > 16 ? client.Width() - 16 : 1;
    if (!m_wndTab.CreateKem(&info, 8, 15, width, this, (UINT)-1, child))
        return -1;
    if (!m_wndBrowse.CreateKem(8, 44, width, this, (UINT)-1, child))
        return -1;
    m_wndBrowse.SetPopupMode((int)type);
    if (!m_pCatalog->CreateKem(CRect(0, 72, client.Width(), client.Height()), this, KEM_THUMBPANE_CATALOG_ID,
                               child))
        return -1;
    m_pCatalog->SetMargin(12, 8);
    m_pCatalog->SetSortMode(4);
    // The top of 0 is provisional; RecalcLayout moves the panel below the catalogue.
    if (!m_wndPanel.CreateKem(8, 0, width, this, (UINT)-1, child))
        return -1;
    CString apply;
    if (GetApplyButtonName(apply))
        m_wndApply.CreateKem(apply, CPoint(0, 0), 80, &m_wndPanel, kApplyId, KEMBS_PUSH,
                             KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndBrowse.ModifyStyle(0, WS_GROUP | WS_TABSTOP);
    m_pCatalog->ModifyStyle(0, WS_GROUP | WS_TABSTOP);
    // Comes last because ShowPath passes over a catalogue that has no window yet.
    ShowPath(FolderOf(folderMode ? KEM_FOLDER_CURRENT_FOLDER : KEM_FOLDER_CURRENT_ALBUM));
    return 0;
}

void CKemThumbnailPaneWnd::RecalcLayout()
{
    // A size message can arrive before OnCreatePane has made the children, and then there is
    // nothing to place.
    if (!m_hWnd || !m_wndTab.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    CRect r;
    m_wndTab.GetWindowRect(&r);
    m_wndTab.MoveWindow(8, 15, w - 16, r.Height());
    m_wndBrowse.GetWindowRect(&r);
    m_wndBrowse.MoveWindow(8, 44, w - 16, r.Height());
    // 116 is the catalogue's top at 72 plus 44 pixels kept below it; a hidden panel gives back 30
    // of them. A client height of 400 gives 284 with the panel and 314 without.
    int catalogHeight = h - 116 + (m_bShowPanel ? 0 : 30);
    m_pCatalog->MoveWindow(0, 72, w - 4, catalogHeight);
    m_wndPanel.GetWindowRect(&r);
    int panelHeight = r.Height();
    m_wndPanel.MoveWindow(8, catalogHeight + 80, w - 16, panelHeight);
    if (m_bShowPanel && m_wndApply.GetSafeHwnd()) {
        CRect b;
        m_wndApply.GetWindowRect(&b);
        // In the panel's own coordinates: the button's right edge ends 33 pixels before the
        // panel's, whose width is w - 16, and the button is centred vertically.
        m_wndApply.MoveWindow(w - 16 - 33 - b.Width(), (panelHeight - b.Height()) / 2, b.Width(), b.Height());
    }
    // The pane's region: the skinned shapes of its children.
    CWnd* parts[3] = {m_pCatalog, &m_wndBrowse, m_bShowPanel ? (CWnd*)&m_wndPanel : nullptr};
    // The old region has to be deleted before Attach takes over the new handle. When no united
    // shape comes back, the member stays without a region.
    m_rgnClip.DeleteObject();
    if (HRGN united = UnitedChildShapes(this, parts, 3))
        m_rgnClip.Attach(united);
    Invalidate();
}

BOOL CKemThumbnailPaneWnd::SetFolder(LPCITEMIDLIST pidl)
{
    m_wndBrowse.SetFolder(pidl);
    return m_pCatalog->SetFolder(pidl);
}

BOOL CKemThumbnailPaneWnd::SetFolder(LPCSTR lpszPath)
{
    m_wndBrowse.SetFolder(lpszPath);
    // The field turns the path into an item ID list and the catalogue is given that list, so both
    // name the same folder. The result is the catalogue's alone.
    return m_pCatalog->SetFolder((LPCITEMIDLIST)m_wndBrowse.GetFolder());
}

BOOL CKemThumbnailPaneWnd::GetSelectedFolder(CKemShellOperator::CItemIDList& folder)
{
    folder = m_wndBrowse.GetFolder();
    return TRUE;
}

BOOL CKemThumbnailPaneWnd::GetSelectedFolder(CString& path)
{
    return m_wndBrowse.GetFolder(path);
}

// Returns the index of the next selected item, or the negative result of the search when there is
// none. If the item yields no file path, the index is still returned and the caller's path stays
// as it was.
int CKemThumbnailPaneWnd::GetNextSelectedItem(int nIndex, CString& path)
{
    int next = m_pCatalog->GetNextItem(nIndex, KEMIC_SELECTED);
    if (next < 0)
        return next;
    CString found;
    if (CKemThumbnailCatalogCtrl::GetFilePath(found, m_pCatalog->GetItemIDList(next)))
        path = found;
    return next;
}

// Matches the rule used with AlbumType: only popup mode 1 is folder mode.
BOOL CKemThumbnailPaneWnd::IsAlbumMode()
{
    return m_wndBrowse.GetPopupMode() != 1;
}

BOOL CKemThumbnailPaneWnd::ShowPanel(BOOL bShow)
{
    m_bShowPanel = bShow;
    if (m_wndPanel.GetSafeHwnd())
        m_wndPanel.ShowWindow(bShow ? SW_SHOW : SW_HIDE);
    // The catalogue's height and the pane's region both depend on m_bShowPanel, so a new layout
    // must follow each change.
    RecalcLayout();
    return TRUE;
}

// Brings the pane into line with the stored album type. If that type and the field's mode
// disagree, the mode was switched elsewhere, so field, catalogue and tabs all change over. If they
// agree on folder mode, only the field may need a new folder; if they agree on album mode, nothing
// is done.
void CKemThumbnailPaneWnd::OnFolderSelectChanged()
{
    DWORD type = AlbumType();
    BOOL browseFolder = m_wndBrowse.GetPopupMode() == 1;
    if (type == 1 && !browseFolder) {
        m_wndBrowse.SetPopupMode(1);
        ShowPath(FolderOf(KEM_FOLDER_CURRENT_FOLDER));
        m_wndTab.Swap();
    } else if (type != 1 && browseFolder) {
        ShowPath(FolderOf(KEM_FOLDER_CURRENT_ALBUM));
        m_wndBrowse.SetPopupMode(0);
        m_wndTab.Swap();
    } else if (type == 1) {
        // Another folder was chosen elsewhere (the folder tree, a dialog):
        // the catalogue follows on the same broadcast, and the field must
        // name the folder whose pictures it shows.
        CString shown, current = FolderOf(KEM_FOLDER_CURRENT_FOLDER);
        // Paths are compared without regard to case, so the field is set again only for a really
        // different folder or when it has none to report.
        if (!current.IsEmpty() && (!m_wndBrowse.GetFolder(shown) || shown.CompareNoCase(current) != 0))
            m_wndBrowse.SetFolder(current);
    }
}

// Sent by the tab strip before it swaps its tabs; the answer 0 lets it.
LRESULT CKemThumbnailPaneWnd::OnKemAlbumTabClick(WPARAM, LPARAM)
{
    int mode;
    CString path;
    // The click asks for the other mode: from folder mode to the stored AlbumMode (0 if it cannot
    // be read) with the current album, otherwise to mode 1 with the current folder.
    if (m_wndBrowse.GetPopupMode() == 1) {
        DWORD albumMode = 0;
        if (!KemGetAlbumValue("AlbumMode", &albumMode))
            albumMode = 0;
        mode = (int)albumMode;
        path = FolderOf(KEM_FOLDER_CURRENT_ALBUM);
    } else {
        mode = 1;
        path = FolderOf(KEM_FOLDER_CURRENT_FOLDER);
    }
    m_wndBrowse.SetFolder(path);
    m_wndBrowse.SetPopupMode(mode);
    // Must be stored before the broadcast, because OnFolderSelectChanged reads it back. As the
    // field already has the new mode, the two agree there and the tabs are not swapped a second
    // time.
    KemSetAlbumValue("AlbumType", (DWORD)m_wndBrowse.GetPopupMode());
    // SendMessage returns only after the broadcast has been handled, so the tab strip gets its 0,
    // and swaps, after that.
    if (CWnd* top = GetTopLevelOwner())
        top->SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    return 0;
}

BOOL CKemThumbnailPaneWnd::PreTranslateMessage(MSG* pMsg)
{
    // Escape is kept away from IsDialogMessage, which would turn it into a cancel command; it goes
    // to the base class instead.
    bool escape = (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE) ||
                  (pMsg->message == WM_CHAR && pMsg->wParam == 27);
    if (!escape && ::IsDialogMessageA(m_hWnd, pMsg))
        return TRUE;
    return CKemPaneWnd::PreTranslateMessage(pMsg);
}

BOOL CKemThumbnailPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        RecalcLayout();
        return TRUE;
    case WM_SETFOCUS:
        // The base class handles the focus first; then it is passed on, so the keyboard works in
        // the catalogue and not on the bare pane.
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (m_pCatalog->GetSafeHwnd())
            m_pCatalog->SetFocus();
        return TRUE;
    case WM_KEM_FOLDERSELECTCHANGED:
        OnFolderSelectChanged();
        *pResult = 0;
        return TRUE;
    case WM_KEM_SETFOLDER:
        // The message's parameters are not read; the folder comes from the current album setting.
        ShowPath(FolderOf(KEM_FOLDER_CURRENT_ALBUM));
        *pResult = 0;
        return TRUE;
    case WM_KEM_ALBUMTABCLICK:
        *pResult = OnKemAlbumTabClick(wParam, lParam);
        return TRUE;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
