// CKemAlbumPaneWnd: the album pane of the browsing frames. A tab strip
// switches between "My Albums" (album icons or album tree, chosen with two
// buttons in the panel below) and "Media", the folder tree; the panel's push
// button makes a new album or folder. The view follows "AlbumType" and
// "AlbumMode".
#include <kemuifrw/albumtree.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include <kemlwapi.h>

// Hosts three interchangeable views in one pane and keeps them in step with two stored values.
// View 0 is the album icons, 1 the folder tree and 2 the album tree, held in m_nView. A tab or
// button click goes through ChangeAlbum, which picks the next view, stores it and calls
// ChangeAlbum2 to show it. A change made elsewhere arrives as WM_KEM_FOLDERSELECTCHANGED and takes
// the opposite way: FollowRegistry reads the values and calls ChangeAlbum2 directly, without
// writing them back.
IMPLEMENT_DYNCREATE(CKemAlbumPaneWnd, CKemPaneWnd)

namespace {

const UINT kIdNew = 1;
const UINT kIdIconView = 502;
const UINT kIdTreeView = 503;


// The first numbers must match kIdIconView and kIdTreeView; the zero pair closes the table.
tagKemToolTipID s_tips[] = {{502, 20017}, {503, 20019}, {0, 0}};

} // namespace

// View -1 means that none is chosen yet; AlbumView returns null for it, so the first ChangeAlbum
// has no state to carry over.
CKemAlbumPaneWnd::CKemAlbumPaneWnd()
    : m_nView(-1), m_pViewWnd(nullptr), m_nLeftMargin(8), m_nViewTop(48), m_bSwapped(FALSE)
{
}

// Destroying the window here, while the object is still whole, lets the closing messages reach
// this class's handlers and finds the child window members alive.
CKemAlbumPaneWnd::~CKemAlbumPaneWnd()
{
    if (m_hWnd)
        DestroyWindow();
}

LPCSTR CKemAlbumPaneWnd::GetWndClassName() const
{
    return "KemAlbumPaneWnd";
}

int CKemAlbumPaneWnd::SetLeftMargin(int margin)
{
    m_nLeftMargin = margin;
    if (m_hWnd)
        RecalcLayout();
    return m_nLeftMargin;
}

// Null for the folder tree and for -1; callers use that to tell an album view from the rest.
CKemAlbumCtrl* CKemAlbumPaneWnd::AlbumView(int view)
{
    return view == 0 ? &m_wndAlbumCtrl : view == 2 ? static_cast<CKemAlbumCtrl*>(&m_wndAlbumTree) : nullptr;
}

int CKemAlbumPaneWnd::OnCreatePane()
{
    DWORD type = 0, mode = 0;
    KemGetAlbumValue("AlbumType", &type);
    KemGetAlbumValue("AlbumMode", &mode);
    CString albums = KemFrwText(20343), media = KemFrwText(20318);
    // The strip starts with the active view's title first, so AlbumType 1 reverses both titles and
    // icons.
    m_bSwapped = type == 1;
    CKemAlbumTabCtrl::tagInfo info = {};
    info.pszTitle = m_bSwapped ? media : albums;
    info.pszTitle2 = m_bSwapped ? albums : media;
    info.imageList = {nullptr, "KEMUIB_ICON28", 28, 28};
    info.nImage = m_bSwapped ? 11 : 10;
    info.nImage2 = m_bSwapped ? 10 : 11;
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    CRect client;
    GetClientRect(&client);
    if (!m_wndTab.CreateKem(&info, 0, 0, client.Width(), this, (UINT)-1, child))
        return -1;
    // The views start empty and hidden; ChangeAlbum2 lays out the chosen one before showing it.
    CRect none(0, 0, 0, 0);
    m_wndAlbumTree.CreateKem(none, this, (UINT)-1, (child & ~WS_VISIBLE) | WS_TABSTOP);
    m_wndAlbumCtrl.CreateKem(none, this, (UINT)-1, (child & ~WS_VISIBLE) | WS_TABSTOP);
    m_wndFolderTree.CreateKem(none, this, (UINT)-1, (child & ~WS_VISIBLE) | WS_TABSTOP);
    if (!m_wndPanel.CreateKem(0, 0, client.Width(), this, (UINT)-1, child))
        return -1;
    m_wndPanel.SetToolTipIDTable(s_tips);
    tagKemImageListIndex iconView = {{nullptr, "KEMUIB_TOOLBTN", 24, 24}, 28};
    tagKemImageListIndex treeView = {{nullptr, "KEMUIB_TOOLBTN", 24, 24}, 29};
    m_wndIconView.CreateKem(&iconView, nullptr, CPoint(16, 3), &m_wndPanel, kIdIconView,
                            child | BS_OWNERDRAW | WS_TABSTOP | WS_GROUP);
    m_wndTreeView.CreateKem(&treeView, nullptr, CPoint(48, 3), &m_wndPanel, kIdTreeView,
                            child | BS_OWNERDRAW | WS_TABSTOP);
    m_wndIconView.SetPushOffset(1);
    m_wndTreeView.SetPushOffset(1);
    m_wndNew.CreateKem("", CPoint(40, 3), 80, &m_wndPanel, kIdNew, KEMBS_PUSH,
                       KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    // The checks must be set before ChangeAlbum, which reads the icon button to choose between
    // views 0 and 2.
    m_wndTreeView.SetCheck(mode == 2);
    m_wndIconView.SetCheck(mode != 2);
    // With m_nView still -1, TRUE leads to view 1 and FALSE to the view whose button is checked.
    ChangeAlbum(type == 1);
    return 0;
}

// Copies one way, from the first list to the second, pairing groups by position. Lists of
// different length are left alone, since the pairs could not be relied on.
void CKemAlbumPaneWnd::TradeState(CPtrList& from, CPtrList& to)
{
    if (from.GetCount() != to.GetCount())
        return;
    POSITION a = from.GetHeadPosition(), b = to.GetHeadPosition();
    while (a && b) {
        auto* src = (CKemAlbumCtrl::CAlbumGroup*)from.GetNext(a);
        auto* dst = (CKemAlbumCtrl::CAlbumGroup*)to.GetNext(b);
        // The target keeps its own calendar bit, and a pressed day is not carried over.
        dst->SetState((dst->GetState() & KEM_GROUP_CALENDAR) |
                      (src->GetState() & ~(KEM_GROUP_CALENDAR | KEM_GROUP_DAYPRESSED)));
        // Setting the state bit is not enough: CAlbumTreeGroup reads the calendar's folders in its
        // Expand.
        dst->Expand((src->GetState() & KEM_GROUP_EXPANDED) != 0);
        dst->SetSelectedAlbum(src->GetSelectedAlbum());
    }
}

void CKemAlbumPaneWnd::ChangeAlbum(BOOL tabClick)
{
    int next;
    // A tab click leaves the folder tree for the album view whose button is still checked, and
    // leaves either album view for the folder tree.
    if (tabClick)
        next = m_nView != 1 ? 1 : (m_wndIconView.GetCheck() ? 0 : 2);
    else
        next = m_wndIconView.GetCheck() ? 0 : 2;
    CKemAlbumCtrl* from = AlbumView(m_nView);
    CKemAlbumCtrl* to = AlbumView(next);
    // Only a switch between the two album views carries state over. The target is refreshed first
    // so that its groups can be matched with the source's.
    if (!tabClick && from && to && from != to) {
        to->Refresh(FALSE);
        TradeState(from->GetGroupList(), to->GetGroupList());
    }
    // View 1 is not stored as a mode, so the album style survives a visit to the folder tree: from
    // view 2 the tab stores type 1, mode stays 2, and the next click returns to 2.
    if (next != 1)
        KemSetAlbumValue("AlbumMode", (DWORD)next);
    KemSetAlbumValue("AlbumType", (DWORD)next);
    m_nView = next;
    ChangeAlbum2();
}

void CKemAlbumPaneWnd::ChangeAlbum2()
{
    CWnd* old = m_pViewWnd;
    CKemAlbumCtrl* view = AlbumView(m_nView);
    m_pViewWnd = view;
    if (m_nView == 1 && m_wndFolderTree.GetSafeHwnd()) {
        m_pViewWnd = &m_wndFolderTree;
        m_wndFolderTree.ResetFolder();
        m_wndFolderTree.Refresh();
    }
    if (view) {
        CStringArray keep;
        view->Refresh(TRUE);
        view->SetAlbumFolder();
        UINT separator = 91;
        m_wndPanel.SetSeparatorPos(&separator, 1);
        m_wndIconView.SetCheck(m_nView == 0);
        m_wndTreeView.SetCheck(m_nView == 2);
        m_wndIconView.ShowWindow(SW_SHOW);
        m_wndTreeView.ShowWindow(SW_SHOW);
    } else {
        m_wndPanel.SetSeparatorPos(nullptr, 0);
        m_wndIconView.ShowWindow(SW_HIDE);
        m_wndTreeView.ShowWindow(SW_HIDE);
    }
    m_wndNew.SetWindowText(KemFrwText(m_nView == 1 ? 20352 : 20350));
    // The button is sized to its new text before RecalcLayout, which places it by its width.
    m_wndNew.AutoExpandProc();
    RecalcLayout();
    if (m_pViewWnd)
        m_pViewWnd->ShowWindow(SW_SHOW);
    // The old view is hidden after the new one is shown, and its folder monitor is closed. The
    // cast holds because m_pViewWnd is either the folder tree or an album control.
    if (old && old != m_pViewWnd && old->GetSafeHwnd()) {
        old->ShowWindow(SW_HIDE);
        if (old == &m_wndFolderTree)
            m_wndFolderTree.CloseThreadFolderMonitor();
        else
            static_cast<CKemAlbumCtrl*>(old)->CloseThreadFolderMonitor();
    }
    // The panel's buttons too: the pane's own painting covers them.
    RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void CKemAlbumPaneWnd::AdjustAlbumWindow()
{
    if (!m_pViewWnd || !m_pViewWnd->GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    // Leaves 48 above for the tab strip and 42 below for the panel by default. With margin 8, a
    // 300 by 500 client area gives a view of 284 by 410.
    m_pViewWnd->MoveWindow(m_nLeftMargin, m_nViewTop, client.Width() - m_nLeftMargin - 8,
                           client.Height() - m_nViewTop - 42);
}

void CKemAlbumPaneWnd::RecalcLayout()
{
    // Size messages can arrive before OnCreatePane has made the strip.
    if (!m_wndTab.GetSafeHwnd())
        return;
    AdjustAlbumWindow();
    CRect client, tab, panel, button;
    GetClientRect(&client);
    int width = client.Width() - 8 - m_nLeftMargin;
    // GetWindowRect gives screen coordinates, so these rectangles serve for their sizes alone.
    m_wndTab.GetWindowRect(&tab);
    m_wndTab.MoveWindow(m_nLeftMargin, 15, width, tab.Height());
    m_wndPanel.GetWindowRect(&panel);
    m_wndPanel.MoveWindow(m_nLeftMargin, client.bottom - 8 - panel.Height(), width, panel.Height());
    m_wndNew.GetWindowRect(&button);
    // Placed within the panel, not the pane: with width 284 and a button 80 wide, its left edge is
    // at 187.
    m_wndNew.MoveWindow(width - 17 - button.Width(), (panel.Height() - button.Height()) / 2, button.Width(),
                        button.Height());
    // The pane's region: the skinned parts of the panel and the view.
    CWnd* parts[2] = {&m_wndPanel, m_pViewWnd};
    // The old region must go before another handle is attached. When no shape comes back the
    // region stays empty.
    m_rgnClip.DeleteObject();
    if (HRGN united = UnitedChildShapes(this, parts, 2))
        m_rgnClip.Attach(united);
}

// Does nothing for the folder tree, yet still returns TRUE.
BOOL CKemAlbumPaneWnd::Refresh()
{
    if (CKemAlbumCtrl* view = AlbumView(m_nView)) {
        view->Refresh(TRUE);
        view->SetAlbumFolder();
    }
    return TRUE;
}

int CKemAlbumPaneWnd::DoManualOperate(int operation)
{
    if (m_nView == 1)
        return m_wndFolderTree.GetSafeHwnd() ? m_wndFolderTree.DoManualOperate(operation) : 0;
    CKemAlbumCtrl* view = AlbumView(m_nView);
    return view ? view->DoManualOperate(operation, FALSE) : 0;
}

void CKemAlbumPaneWnd::FollowRegistry()
{
    DWORD type = 0, mode = 0;
    KemGetAlbumValue("AlbumType", &type);
    KemGetAlbumValue("AlbumMode", &mode);
    // Type 1 wins over the mode; any other type leaves the choice to AlbumMode, so type 2 with
    // mode 0 means the icons.
    int wanted = type == 1 ? 1 : mode == 2 ? 2 : 0;
    // The titles trade places only when crossing between albums and media, not between views 0 and
    // 2.
    if ((wanted == 1) != (m_nView == 1)) {
        m_wndTab.Swap();
        m_bSwapped = !m_bSwapped;
    }
    if (wanted != m_nView) {
        m_nView = wanted;
        ChangeAlbum2();
    }
    if (CKemAlbumCtrl* view = AlbumView(m_nView)) {
        CString current;
        KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, current);
        // Skips the reload when the view already shows the current album, for instance after
        // ChangeAlbum2 has just refreshed it.
        if (KemCompareAlbumNames(view->GetSelectedAlbumCtrlFolder(), current) != 0) {
            view->Refresh(TRUE);
            view->SetAlbumFolder();
        }
    }
}

// Handles plain clicks, code 0. A non-null pHandlerInfo means MFC is asking who would handle the
// command, so that goes to the base class and nothing is run.
BOOL CKemAlbumPaneWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The panel's buttons: their clicks come up from the panel.
    if (nCode != 0 || pHandlerInfo || (nID != kIdNew && nID != kIdIconView && nID != kIdTreeView))
        return CKemPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    if (nID == kIdNew) {
        DoManualOperate(KEM_OP_NEW);
        return TRUE;
    }
    // Both checks are set before ChangeAlbum reads them. A click on the active button ends here
    // with the checks restored and no switch.
    m_wndIconView.SetCheck(nID == kIdIconView);
    m_wndTreeView.SetCheck(nID == kIdTreeView);
    int wanted = nID == kIdIconView ? 0 : 2;
    if (wanted != m_nView) {
        ChangeAlbum(FALSE);
        if (CWnd* frame = GetParentOwner())
            frame->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    }
    return TRUE;
}

BOOL CKemAlbumPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = KemCreatePane(this, message, wParam, lParam, [&] { return OnCreatePane(); });
        return TRUE;
    case WM_SIZE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        RecalcLayout();
        return TRUE;
    case WM_SETFOCUS:
        if (m_pViewWnd && m_pViewWnd->GetSafeHwnd())
            m_pViewWnd->SetFocus();
        *pResult = 0;
        return TRUE;
    // The zero result makes the strip swap its own titles, so Swap is not called here as it is in
    // FollowRegistry; m_bSwapped is flipped to match.
    case WM_KEM_ALBUMTABCLICK: {
        CWaitCursor wait;
        ChangeAlbum(TRUE);
        m_bSwapped = !m_bSwapped;
        if (CWnd* frame = GetParentOwner())
            frame->PostMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
        *pResult = 0;   // the strip swaps its titles
        return TRUE;
    }
    case WM_KEM_DOMANUALOPERATE:
        *pResult = DoManualOperate((int)wParam);
        return TRUE;
    // Harmless when it follows the pane's own change: the values were stored before the frame was
    // told, so FollowRegistry finds the wanted view already shown.
    case WM_KEM_FOLDERSELECTCHANGED:
        FollowRegistry();
        *pResult = 0;
        return TRUE;
    default:
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
