// The browse panes: the album pane as the framework makes it, and the pane
// that shows the shared catalogue with a size slider, two sort buttons and
// context menus that fit the selection.
#include "browser.h"
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <string.h>

// Turns user actions on the browse pane into calls on the catalogue and the main frame. Menu picks
// and clicks on the panel's sort buttons both arrive at the pane's OnCmdMsg, which also greys and
// ticks the menu items, and go on to OnMenuCommand; the slider reaches ApplyThumbSize through the
// panel. The album values "ThumbSize" and "SortType" keep the slider step and the sort order, and
// the controls are set from them at creation. The catalogue is not created here and may be the
// child of another window, so the handlers test the pointer, its window and, for layout and focus,
// its parent.
IMPLEMENT_DYNCREATE(CBrowserLeftPaneWnd, CKemAlbumPaneWnd)
IMPLEMENT_DYNCREATE(CBrowserPaneWnd, CKemPaneWnd)

namespace {

const UINT kDateButton = 1201, kNameButton = 1202;
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
// Pairs of button id and string id, closed by a zero pair. The button ids repeat kDateButton and
// kNameButton, and the strings are the ones the sort entries 124 and 125 show in the menu.
tagKemToolTipID kPanelTips[] = {{1201, 20517}, {1202, 20518}, {0, 0}};
const tagKemImageList kPopup = {nullptr, "KEMUIB_POPUPMENUEX", 0, 0};

// A negative icon leaves out the image list as well as the index, as the size entries do with -1.
#define ITEM(id, text, icon) {0, id, 2, nullptr, 0, text, nullptr, (icon) < 0 ? nullptr : &kPopup, (icon) < 0 ? 0 : (icon)}
// Gives a submenu entry an id of its own, so that OnCmdMsg can grey it: 108, the rotate submenu,
// needs this. SUB passes 0, which lies outside the range handled there.
#define SUBID(id, text, icon, menu) {0, id, 2, nullptr, 0, text, menu, &kPopup, icon}
#define SUB(text, icon, menu) SUBID(0, text, icon, menu)
#define SEP {KEMPM_SEPARATOR, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0}
#define END {KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0}

}  // namespace

// Asks the import plug-ins which of the wanted kinds the file is. The result is 0 for an empty
// path or when there is no import manager. The empty path returns before the supervisor is
// fetched, so each GetInstance here is matched by one Release.
DWORD BrowserMediaKind(const CString& path, DWORD kinds)
{
    if (path.IsEmpty())
        return 0;
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    DWORD kind = 0;
    if (CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE))
        kind = mgr->IsSupported(kinds, path, nullptr, 0);
    sv->Release();
    return kind;
}

CBrowserPaneWnd::CBrowserPaneWnd() : m_pCatalog(nullptr) {}

CBrowserPaneWnd::~CBrowserPaneWnd() {}

// Builds the panel first, because the buttons and the slider are its children. A failed panel
// gives -1, which OnWndMsg hands to KemCreatePane as the result of the creation step.
int CBrowserPaneWnd::OnCreatePane()
{
    if (!m_wndPanel.CreateKem(0, 0, 0, this, (UINT)-1, kChild))
        return -1;
    m_wndPanel.SetToolTipIDTable(kPanelTips);
    m_wndPanel.EnableToolTips(TRUE);
    tagKemImageListIndex date = {{nullptr, "KEMUIB_TOOLBTN", 0, 0}, 26};
    tagKemImageListIndex name = {{nullptr, "KEMUIB_TOOLBTN", 0, 0}, 27};
    m_wndDate.CreateKem(&date, "", CPoint(0, 0), &m_wndPanel, kDateButton, kChild | BS_OWNERDRAW);
    m_wndName.CreateKem(&name, "", CPoint(0, 0), &m_wndPanel, kNameButton, kChild | BS_OWNERDRAW);
    // Has to come after both buttons exist, since it sets their check marks from the stored sort
    // order.
    UpdateSortButtons();
    m_wndSize.CreateKem(CRect(20, 2, 200, 25), &m_wndPanel, (UINT)-1, kChild | WS_TABSTOP);
    m_wndSize.SetRange(0, 4);
    m_wndSize.SetTicFreq(1);
    m_wndSize.SetPageSize(1);
    // A missing value counts as step 0, the smallest thumbnails. Only the slider is set here; the
    // catalogue's cell size is left to ApplyThumbSize.
    DWORD size = 0;
    if (!KemGetAlbumValue("ThumbSize", &size))
        size = 0;
    m_wndSize.SetPos((int)size);
    tagKemImageListIndex thumb = {{nullptr, "KEMUIB_ICON24", 0, 0}, 6};
    tagKemImageListIndex channel = {{nullptr, "KEMUIB_ICON24", 0, 0}, 7};
    m_wndSize.SetImage(&thumb, &channel);
    return 0;
}

void CBrowserPaneWnd::RecalcLayout()
{
    // The catalogue is shared, so it is laid out only while it is a child of this pane; otherwise
    // its position belongs to another parent.
    if (!m_hWnd || !m_pCatalog || !m_pCatalog->GetSafeHwnd() || ::GetParent(m_pCatalog->m_hWnd) != m_hWnd ||
        !m_wndPanel.GetSafeHwnd())
        return;
    CRect client, panel;
    GetClientRect(&client);
    m_wndPanel.GetWindowRect(&panel);
    int W = client.Width(), H = client.Height(), P = panel.Height();
    // The panel keeps its own height and ends 8 pixels above the bottom, with 8 pixels between it
    // and the catalogue. With H = 600 and P = 28, a is 564: the catalogue runs from 4 to 556 and
    // the panel from 564 to 592.
    int a = H - P - 8;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // The sizes are held at 0 or more, as a very small pane would make them negative: W = 5 gives
    // -3.
    m_pCatalog->SetWindowPos(nullptr, 0, 4, std::max(0, W - 8), std::max(0, a - 12), flags);
    m_wndPanel.SetWindowPos(nullptr, 8, a, std::max(0, W - 16), P, flags);
    // Button positions are in the panel's coordinates. The panel is W - 16 wide, so the buttons
    // start 86 and 50 pixels from its right edge and move with it.
    m_wndDate.SetWindowPos(nullptr, W - 102, 3, 0, 0, flags | SWP_NOSIZE);
    m_wndName.SetWindowPos(nullptr, W - 66, 3, 0, 0, flags | SWP_NOSIZE);
    CWnd* parts[2] = {&m_wndPanel, m_pCatalog};
    if (HRGN united = UnitedChildShapes(this, parts, 2)) {
        // The old region is deleted before m_rgnClip takes over the new handle and its ownership.
        // Without a united region the old one stays in use.
        m_rgnClip.DeleteObject();
        m_rgnClip.Attach(united);
    }
    Invalidate();
}

// Sets the two buttons as an exclusive pair from the stored "SortType": 1 checks the name button,
// and every other value, a missing one included, checks the date button. Returns TRUE when the
// date button's earlier state differs from the new one, that is, when the order shown has changed.
BOOL CBrowserPaneWnd::UpdateSortButtons()
{
    DWORD sort = 0;
    if (!KemGetAlbumValue("SortType", &sort))
        sort = 0;
    BOOL wasDate = m_wndDate.GetSafeHwnd() && m_wndDate.GetCheck();
    if (sort == 1) {
        m_wndDate.SetCheck(0);
        m_wndName.SetCheck(1);
        return wasDate;
    }
    m_wndDate.SetCheck(1);
    m_wndName.SetCheck(0);
    return !wasDate;
}

// Reads the slider, resizes the catalogue's thumbnails and stores the step. Callers that choose a
// size must move the slider first.
void CBrowserPaneWnd::ApplyThumbSize()
{
    int p = m_wndSize.GetPos();
    if (p < 0 || p > 4)
        return;
    // Each step adds 40 by 30 pixels, so the shape stays 4:3: step 0 is 80 x 60, step 2 is 160 x
    // 120 and step 4 is 240 x 180.
    int w = 80 + 40 * p, h = 60 + 30 * p;
    if (m_pCatalog && m_pCatalog->GetSafeHwnd()) {
        SIZE now = {};
        m_pCatalog->GetThumbnailSize(now);
        // An unchanged size is not set again, which spares the catalogue the work when the slider
        // ends where it began.
        if (now.cx != w || now.cy != h)
            m_pCatalog->SetImageDispSize(w, h);
    }
    KemSetAlbumValue("ThumbSize", (DWORD)p);
}

// Hands out copies of the selected paths. The array and each string come from new[] and pass to
// the caller, who frees them with delete[]. An array is allocated even when nothing is selected,
// so it must be freed then too, but its slot is not filled in: only the first *count entries may
// be read.
int CBrowserPaneWnd::GetSelectedFiles(char*** paths, int* count)
{
    *paths = nullptr;
    *count = 0;
    if (!m_pCatalog || !m_pCatalog->GetSafeHwnd()) {
        *paths = new char*[1];
        return 1;
    }
    int n = (int)m_pCatalog->GetSelectedCount();
    char** out = new char*[n > 0 ? n : 1];
    int k = 0;
    // The test k < n keeps the writes inside the array even if the walk yields more items than the
    // count promised.
    for (int i = m_pCatalog->GetNextItem(-1, KEMIC_SELECTED); i >= 0 && k < n;
         i = m_pCatalog->GetNextItem(i, KEMIC_SELECTED)) {
        CString path;
        CKemThumbnailCatalogCtrl::GetFilePath(path, m_pCatalog->GetItemIDList(i));
        // One char more than the length, so that memcpy takes the closing zero along.
        char* copy = new char[path.GetLength() + 1];
        memcpy(copy, (LPCSTR)path, path.GetLength() + 1);
        out[k++] = copy;
    }
    *paths = out;
    *count = k;
    return 1;
}

// Chooses the menu as an index into the menus table of OnContextMenu: 0 no menu, 1 nothing
// selected, 2 picture, 3 movie, 4 sound, 5 several items. A single selected item without a file
// path counts as nothing selected, and a file of no known kind gets no menu.
int CBrowserPaneWnd::ContextMenuKind()
{
    if (!m_pCatalog || !m_pCatalog->GetSafeHwnd())
        return 0;
    UINT n = m_pCatalog->GetSelectedCount();
    if (n >= 2)
        return 5;
    if (n == 0)
        return 1;
    CStringArray files;
    m_pCatalog->GetSelectedFilesArray(files, TRUE);
    if (files.GetSize() == 0 || files[0].IsEmpty())
        return 1;
    switch (BrowserMediaKind(files[0], PLGMEDIA_IMAGE | PLGMEDIA_MOVIE | PLGMEDIA_SOUND)) {
    case 1: return 2;
    case 2: return 3;
    case 4: return 4;
    }
    return 0;
}

void CBrowserPaneWnd::OnContextMenu(CPoint pt)
{
    int kind = ContextMenuKind();
    if (!kind)
        return;
    // The submenu tables can be static because they hold only constants. The tables below that
    // point to rotateMenu, sizeMenu or arrangeMenu are built anew on each call, since those
    // objects live on this call's stack.
    static tagKemPopupMenuExItem rotate[] = {ITEM(109, 20457, 11), ITEM(110, 20456, 12), ITEM(111, 20455, 13), END};
    static tagKemPopupMenuExItem sizes[] = {ITEM(119, 20292, -1), ITEM(120, 20291, -1), ITEM(121, 20321, -1),
                                            ITEM(122, 20513, -1), ITEM(123, 20514, -1), END};
    static tagKemPopupMenuExItem arrange[] = {ITEM(124, 20517, 26), ITEM(125, 20518, 27), END};
    CKemPopupMenuBoxEx rotateMenu, sizeMenu, arrangeMenu;
    rotateMenu.AttachMenu(rotate);
    sizeMenu.AttachMenu(sizes);
    arrangeMenu.AttachMenu(arrange);
    tagKemPopupMenuExItem none[] = {SUB(20547, 23, &sizeMenu), SEP, SUB(20027, 25, &arrangeMenu), SEP,
                                    ITEM(102, 20442, 21), SEP, ITEM(116, 20509, 24), SEP, ITEM(106, 20402, 3), SEP,
                                    ITEM(117, 20476, 0), END};
    tagKemPopupMenuExItem picture[] = {ITEM(100, 20384, 19), ITEM(101, 20179, 20), ITEM(102, 20442, 21), SEP,
                                       ITEM(103, 20115, 1), ITEM(104, 20117, 2), ITEM(105, 20160, 4),
                                       ITEM(107, 20446, 5), SEP, SUBID(108, 20454, 10, &rotateMenu), SEP,
                                       ITEM(113, 20411, 15), ITEM(114, 20161, 16), SEP, ITEM(115, 20429, 22), END};
    tagKemPopupMenuExItem movie[] = {ITEM(100, 20384, 19), ITEM(101, 20179, 20), ITEM(102, 20442, 21), SEP,
                                     ITEM(103, 20115, 1), ITEM(105, 20160, 4), ITEM(107, 20446, 5), SEP,
                                     ITEM(115, 20429, 22), END};
    tagKemPopupMenuExItem sound[] = {ITEM(112, 20410, 14), SEP, ITEM(103, 20115, 1), ITEM(105, 20160, 4),
                                     ITEM(107, 20446, 5), SEP, ITEM(115, 20429, 22), END};
    tagKemPopupMenuExItem several[] = {ITEM(103, 20115, 1), ITEM(105, 20160, 4), ITEM(118, 20447, 6), SEP,
                                       SUBID(108, 20454, 10, &rotateMenu), END};
    // The order must match the numbers ContextMenuKind returns. The null entry is not reached, as
    // kind 0 has returned above.
    tagKemPopupMenuExItem* menus[6] = {nullptr, none, picture, movie, sound, several};
    // Windows sends -1, -1 when the menu is asked for from the keyboard. The menu then opens at
    // the centre of the first selected cell, or at the catalogue's top left corner if there is
    // none; both are client positions and need turning into screen ones.
    if (pt.x == -1 && pt.y == -1) {
        int first = m_pCatalog->GetNextItem(-1, KEMIC_SELECTED);
        CRect r(0, 0, 0, 0);
        if (first >= 0 && m_pCatalog->GetItemRect(&r, first))
            pt = r.CenterPoint();
        else
            pt = CPoint(0, 0);
        m_pCatalog->ClientToScreen(&pt);
    }
    CKemPopupMenuBoxEx menu;
    menu.AttachMenu(menus[kind]);
    menu.TrackPopupMenu(0, pt.x, pt.y, this);
    CMainFrame* frame = CMainFrame::GetCurrent();
    // The focus goes back to the catalogue only while the frame is in front, so that another
    // window that came forward meanwhile keeps it.
    if (frame && ::GetForegroundWindow() == frame->m_hWnd && m_pCatalog->GetSafeHwnd())
        m_pCatalog->SetFocus();
}

// Carries out one command of the context menu or the sort buttons. The catalogue pointer is used
// untested here, because OnCmdMsg has already checked it and its window.
void CBrowserPaneWnd::OnMenuCommand(UINT id)
{
    CMainFrame* frame = CMainFrame::GetCurrent();
    switch (id) {
    case 100:
        if (frame) {
            frame->SwitchMode(false);
            frame->RecalcLayout();
        }
        break;
    case 101:
        if (frame)
            frame->SendMessage(WM_COMMAND, 30);
        break;
    case 102:
        // The menu for an empty selection offers this command too, so the index passed on can be
        // the negative one that stands for no item.
        m_pCatalog->RefreshThumbnailImage(m_pCatalog->GetNextItem(-1, KEMIC_SELECTED), TRUE);
        break;
    case 103: m_pCatalog->DoManualOperate(KEM_CATOP_COPY); break;
    case 104: m_pCatalog->DoManualOperate(KEM_CATOP_COPYIMAGE); break;
    case 105: m_pCatalog->DoManualOperate(KEM_CATOP_DELETE); break;
    case 106: m_pCatalog->DoManualOperate(KEM_CATOP_PASTE); break;
    case 107: m_pCatalog->DoManualOperate(KEM_CATOP_RENAME); break;
    case 109: case 110: case 111:
        // Maps the three rotate entries to the frame's own commands: 109 becomes 100, 110 becomes
        // 110 and 111 becomes 120.
        if (frame)
            frame->SendMessage(WM_COMMAND, 100 + (id - 109) * 10);
        break;
    case 112: m_pCatalog->DoManualOperate(KEM_CATOP_SOUNDPLAYER); break;
    case 113: m_pCatalog->DoManualOperate(KEM_CATOP_PLAYLINKSOUND); break;
    case 114: m_pCatalog->DoManualOperate(KEM_CATOP_DELETELINKSOUND); break;
    case 115: m_pCatalog->DoManualOperate(KEM_CATOP_PROPERTY); break;
    case 116: CFullScreenViewWnd::Open(this); break;
    case 117: m_pCatalog->SelectAll(TRUE); break;
    case 118:
        if (frame)
            frame->SendMessage(WM_COMMAND, 350);
        break;
    case 119: case 120: case 121: case 122: case 123:
        // The ids run against the slider: 119 is step 4, the largest, and 123 is step 0. The
        // slider is moved first because ApplyThumbSize reads the step back from it.
        m_wndSize.SetPos(123 - (int)id, TRUE);
        ApplyThumbSize();
        break;
    case 124: case 125:
        m_pCatalog->SetSortMode(id == 124 ? 2 : 1);
        // Stored before UpdateSortButtons, which takes the order from the album value and not from
        // the catalogue.
        KemSetAlbumValue("SortType", (DWORD)(id == 124 ? 2 : 1));
        UpdateSortButtons();
        break;
    }
}

// Handles ids 100 to 125 while the catalogue has a window and leaves the rest to the base class.
// Id 108 only opens a submenu, so it is answered for its enabled state but not as a command.
BOOL CBrowserPaneWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (nID < 100 || nID > 125 || (nID == 108 && nCode != (int)CN_UPDATE_COMMAND_UI) || !m_pCatalog ||
        !m_pCatalog->GetSafeHwnd())
        return CKemPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // CN_UPDATE_COMMAND_UI is an unsigned -1 in MFC, hence the cast before comparing it with the
    // signed code.
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
        CCmdUI* ui = (CCmdUI*)pExtra;
        UINT n = m_pCatalog->GetSelectedCount();
        CMainFrame* frame = CMainFrame::GetCurrent();
        switch (nID) {
        // Edit and Rotate follow the menu bar's rules.
        case 101: ui->Enable(frame && frame->CanEditSelection()); break;
        case 108: ui->Enable(frame && frame->CanRotateSelection()); break;
        case 106: ui->Enable(BrowserClipboardHasFiles(m_hWnd)); break;
        case 107: ui->Enable(n == 1); break;
        case 113: ui->Enable(m_pCatalog->DoManualOperate(KEM_CATOP_HASLINKSOUND) != 0); break;
        case 114: ui->Enable(m_pCatalog->DoManualOperate(KEM_CATOP_HASLINKSOUND2) != 0); break;
        case 116: ui->Enable(m_pCatalog->SearchNextImage(-1) >= 0); break;
        case 118: ui->Enable(n > 1); break;
        case 119: case 120: case 121: case 122: case 123:
            // The reverse of the mapping in OnMenuCommand: with the slider at 3, entry 120 gets
            // the tick.
            ui->SetCheck(m_wndSize.GetPos() == 123 - (int)nID);
            break;
        case 124: ui->SetCheck(m_pCatalog->GetSortMode() == 2); break;
        case 125: ui->SetCheck(m_pCatalog->GetSortMode() == 1); break;
        default: ui->Enable(TRUE); break;
        }
        return TRUE;
    }
    if (nCode == (int)CN_COMMAND) {
        OnMenuCommand(nID);
        return TRUE;
    }
    return CKemPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// Acts on the catalogue's notifications and then passes every one on to the base class, since the
// cases leave only the switch.
BOOL CBrowserPaneWnd::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* hdr = (NMHDR*)lParam;
    CMainFrame* frame = CMainFrame::GetCurrent();
    if (hdr && m_pCatalog && hdr->hwndFrom == m_pCatalog->GetSafeHwnd()) {
        switch (hdr->code) {
        case LVN_DELETEALLITEMS:
        case LVN_DELETEITEM:
        case LVN_ITEMCHANGED:
            if (frame)
                frame->UpdateMenuBarState();
            break;
        case NM_DBLCLK: {
            CStringArray files;
            m_pCatalog->GetSelectedFilesArray(files, FALSE);
            // A sound has no picture to show, so a double click plays it and the pane stays in
            // browse mode.
            if (files.GetSize() > 0 && BrowserMediaKind(files[0], PLGMEDIA_SOUND) == PLGMEDIA_SOUND) {
                m_pCatalog->DoManualOperate(KEM_CATOP_SOUNDPLAYER);
                break;
            }
            // The cell under the double click is the one the viewer opens on.
            int item = ((const NMLISTVIEW*)hdr)->iItem;
            // The notification may carry no valid cell, and then the hot item is taken instead. If
            // that is negative too, the mode does not change.
            if (item < 0 || item >= m_pCatalog->GetItemCount())
                item = m_pCatalog->GetHotItem();
            if (frame && item >= 0) {
                if (m_pCatalog->GetHotItem() != item)
                    m_pCatalog->SetHotItem(item);
                // As the view-mode button: the folder shown stays the folder
                // listed. (Announcing a folder change here made the catalogue
                // list the remembered folder again when it showed another one,
                // and the viewer opened on nothing.)
                frame->SwitchMode(false);
                // The layout follows the mode switch, as in command 100.
                frame->RecalcLayout();
            }
            break;
        }
        }
    }
    return CKemPaneWnd::OnNotify(wParam, lParam, pResult);
}

BOOL CBrowserPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // Runs after the default handling, and also places the catalogue, which depends on the
        // panel's height.
        RecalcLayout();
        return TRUE;
    case WM_SETFOCUS:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        // The pane passes the focus on, so that the keyboard works in the catalogue, but not when
        // the catalogue sits in another window.
        if (m_pCatalog && m_pCatalog->GetSafeHwnd() && ::GetParent(m_pCatalog->m_hWnd) == m_hWnd)
            m_pCatalog->SetFocus();
        return TRUE;
    case WM_CONTEXTMENU:
        // The casts to short keep the sign: the keyboard's 0xFFFF becomes -1 and not 65535, and
        // points on a monitor left of or above the main one stay negative.
        OnContextMenu(CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        *pResult = 0;
        return TRUE;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// The slider is the panel's child, so its scroll messages arrive here and not at the pane. Only
// the end of a scroll applies the size, so the thumbnails are not resized at each step of a drag.
BOOL CBrowserPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_HSCROLL && LOWORD(wParam) == SB_ENDSCROLL) {
        if (auto* pane = dynamic_cast<CBrowserPaneWnd*>(GetParent()))
            pane->ApplyThumbSize();
    }
    return CKemPanel::OnWndMsg(message, wParam, lParam, pResult);
}

// Translates the sort buttons into the menu's commands 124 and 125, so that both ways share one
// path that sorts, stores the order and updates the checks.
BOOL CBrowserPanel::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if ((nID == kDateButton || nID == kNameButton) && nCode == CN_COMMAND) {
        if (auto* pane = dynamic_cast<CBrowserPaneWnd*>(GetParent()))
            pane->OnCmdMsg(nID == kDateButton ? 124 : 125, CN_COMMAND, nullptr, nullptr);
        return TRUE;
    }
    return CKemPanel::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
