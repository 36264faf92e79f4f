// The browse and view window: album pane | browse pane in browse mode,
// film strip | viewer pane in view mode, one catalogue moving between them,
// a two-position switch at the top left and the merged menu bar.
#include "browser.h"
#include <kemgloss.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuictl/calendar.h>
#include <kemuictl/draw.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <algorithm>
#include <vector>

// Keeps two splitters over the same frame area and brings one to the front at a time. The film
// strip supplies the single catalogue, and SwitchMode moves it to the pane about to be shown,
// swaps the splitters, sets the slider and stores the mode. The slider, frame creation and the
// posted WM_BROWSER_OPENVIEW all change mode through SwitchMode. Menu commands arrive in
// OnCommand, which separates the frame's own ids from plug-in ids: plug-in ids go to
// RunPluginCommand, the rest to the base class. The function manager must be set before
// BuildToolMenus runs, or only the frame's own rows appear.
IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)

namespace {

// The frame that was made last and still exists.
CMainFrame* s_current;

// One entry of the merged menus, built either from kOwnRows or from a plug-in's command info. The
// id is both the command sent and the sort key within the menus.
struct MenuRow {
    int id;
    int group;
    UINT glossary;
    HINSTANCE module;
    const char* list;
    int cell;
    int image;
    const char* text;
};

// The ids stay below 1000 because OnCommand looks for own rows only in that range. Rows with
// neither glossary nor list get an empty label and no image.
const MenuRow kOwnRows[17] = {
    {100, 1, 20457, nullptr, "KEMUIB_TOOLMENU", 0, 45, nullptr},
    {110, 1, 20456, nullptr, "KEMUIB_TOOLMENU", 0, 46, nullptr},
    {120, 1, 20455, nullptr, "KEMUIB_TOOLMENU", 0, 47, nullptr},
    {300, 2, 20115, nullptr, "KEMUIB_TOOLMENU", 0, 18, nullptr},
    {310, 2, 20117, nullptr, "KEMUIB_TOOLMENU", 0, 19, nullptr},
    {320, 2, 20402, nullptr, "KEMUIB_TOOLMENU", 0, 20, nullptr},
    {330, 2, 0, nullptr, nullptr, 0, 0, nullptr},
    {340, 2, 20446, nullptr, "KEMUIB_TOOLMENU", 0, 21, nullptr},
    {350, 2, 20447, nullptr, "KEMUIB_TOOLMENU", 0, 22, nullptr},
    {370, 2, 0, nullptr, nullptr, 0, 0, nullptr},
    {390, 2, 0, nullptr, nullptr, 0, 0, nullptr},
    {400, 2, 20160, nullptr, "KEMUIB_TOOLMENU", 0, 25, nullptr},
    {800, 15, 20275, nullptr, "KEMUIB_TOOLMENU", 0, 26, nullptr},
    {810, 15, 0, nullptr, nullptr, 0, 0, nullptr},
    {830, 15, 20381, nullptr, "KEMUIB_TOOLMENU", 0, 27, nullptr},
    {840, 15, 0, nullptr, nullptr, 0, 0, nullptr},
    {850, 15, 20004, nullptr, "KEMUIB_TOOLMENU", 0, 29, nullptr},
};

// Lets OnCommand tell the frame's own menu ids from plug-in ids that fall in the gaps between
// them.
bool IsOwnRow(UINT id)
{
    for (const MenuRow& row : kOwnRows)
        if ((UINT)row.id == id)
            return true;
    return false;
}

// The drop-down list of a menu group, or -1 when the group has none.
int PositionOfGroup(int group)
{
    // Group numbers and bar positions differ: group 2 sits at position 3 and group 3 at position
    // 2. BuildToolMenus drops rows whose group gives -1.
    switch (group) {
    case 1: return 1;
    case 3: return 2;
    case 2: return 3;
    case 4: return 4;
    case 5: return 5;
    case 15: return 6;
    }
    return -1;
}

const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
const UINT WM_BROWSER_OPENVIEW = WM_APP + 0x102;

}  // namespace

CMainFrame::CMainFrame()
    : m_bFilesChanged(FALSE), m_pBrowseSplitter(new CKemFnpSplitterWnd), m_pViewSplitter(new CKemFnpSplitterWnd),
      m_pShownSplitter(nullptr), m_pFilmStrip(nullptr), m_pViewerPane(nullptr), m_pAlbumPane(nullptr),
      m_pBrowsePane(nullptr), m_hFocusPane(nullptr), m_pFncMgr(nullptr), m_pSupervisor(CPlgSupervisor::GetInstance())
{
    s_current = this;
    // The metric s is taken off the 220 before the calendar is asked for its width and added back
    // afterwards, so the left column's minimum holds a calendar plus s.
    int s = KemGetSystemMetrics(2);
    m_pBrowseSplitter->SetColMinWidth(0, s + CKemDrawCalendar::GetCalenderWidth(220 - s));
    m_pBrowseSplitter->SetColMinWidth(1, 310);
    m_pBrowseSplitter->EnableRegisterDefaultWidth(FALSE);
    m_pViewSplitter->SetColMinWidth(0, 150);
    m_pViewSplitter->SetColMinWidth(1, 500);
}

CMainFrame::~CMainFrame()
{
    // Nobody reaches a frame that is gone through the module's pointer.
    if (s_current == this)
        s_current = nullptr;
    // The frame made both splitters with new in its constructor and frees them here. The Release
    // pairs with the constructor's GetInstance.
    delete m_pBrowseSplitter;
    delete m_pViewSplitter;
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

CMainFrame* CMainFrame::GetCurrent()
{
    return s_current;
}

// The catalogue is reached through the film strip even while its parent window is the browse pane.
// The result is null until OnCreateClient has stored the panes.
CBrowserCatalogCtrl* CMainFrame::GetCatalog() const
{
    return m_pFilmStrip ? m_pFilmStrip->GetBrowserCatalog() : nullptr;
}

// Builds both splitters with their panes, lends the catalogue to the browse pane and starts in
// browse mode. Returning FALSE at any failed step makes the creation of the frame fail.
BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    int s = KemGetSystemMetrics(2);
    int w = s + CKemDrawCalendar::GetCalenderWidth(250 - s);
    if (!m_pViewSplitter->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_pViewSplitter->CreateView(0, 0, RUNTIME_CLASS(CViewerLeftPaneWnd), CSize(w, 0), nullptr) ||
        !m_pViewSplitter->CreateView(0, 1, RUNTIME_CLASS(CViewerPaneWnd), CSize(0, 0), nullptr))
        return FALSE;
    if (!m_pBrowseSplitter->CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_pBrowseSplitter->CreateView(0, 0, RUNTIME_CLASS(CBrowserLeftPaneWnd), CSize(w, 0), nullptr) ||
        !m_pBrowseSplitter->CreateView(0, 1, RUNTIME_CLASS(CBrowserPaneWnd), CSize(0, 0), nullptr))
        return FALSE;
    m_pFilmStrip = (CViewerLeftPaneWnd*)m_pViewSplitter->GetPane(0, 0);
    m_pViewerPane = (CViewerPaneWnd*)m_pViewSplitter->GetPane(0, 1);
    m_pAlbumPane = (CBrowserLeftPaneWnd*)m_pBrowseSplitter->GetPane(0, 0);
    m_pBrowsePane = (CBrowserPaneWnd*)m_pBrowseSplitter->GetPane(0, 1);
    // The pane pointers must be stored before this point, since GetCatalog and SwitchMode work
    // through them.
    CBrowserCatalogCtrl* catalog = GetCatalog();
    m_pBrowsePane->SetCatalog(catalog);
    catalog->SetParent(m_pBrowsePane);

    m_wndMode.CreateKem(CRect(10, 40, 90, 63), this, (UINT)-1, kChild | WS_TABSTOP);
    m_wndMode.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_wndMode.SetRange(0, 1);
    m_wndMode.SetTicFreq(1);
    tagKemImageListIndex thumb = {{nullptr, "KEMUIB_ICON24", 0, 0}, 4};
    tagKemImageListIndex channel = {{nullptr, "KEMUIB_ICON24", 0, 0}, 5};
    m_wndMode.SetImage(&thumb, &channel);

    // The stored mode has to be read before SwitchMode(true) below, because that call writes
    // BrowseOrView back as 0. With no stored value the frame stays in browse mode.
    DWORD view = 0;
    if (!KemGetAlbumValue("BrowseOrView", &view))
        view = 0;
    // The frame is laid out browsing; left in view mode, it switches to the
    // viewer once it stands, so that the viewer's controls are placed and
    // drawn as on any switch.
    m_pShownSplitter = m_pBrowseSplitter;
    m_pBrowseSplitter->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_pViewSplitter->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    m_pViewSplitter->ShowWindow(SW_HIDE);
    SwitchMode(true);
    m_pBrowsePane->ApplyThumbSize();
    // Posted, so that it is handled only after the creation calls have returned to the message
    // loop. The switch it causes then stores mode 1 again.
    if (view)
        PostMessage(WM_BROWSER_OPENVIEW);
    return TRUE;
}

// Runs from WM_CREATE after the base class has handled it. Its 0 becomes the WM_CREATE result,
// which lets creation go on.
int CMainFrame::OnCreateFrame(LPCREATESTRUCT)
{
    SetToolCaptionImg(nullptr, nullptr, 0);
    if (m_hHost) {
        tagKemSysCmdBtnInf info = {};
        ::SendMessageA(m_hHost, WM_KEM_GETSYSCMDBTNINF, 0, (LPARAM)&info);
        // The host window fills this buffer, so the last byte is forced to zero before the text is
        // used as a string. An empty text means no button; otherwise the button gets id 10, which
        // OnCommand turns into closing the frame.
        info.szText[sizeof info.szText - 1] = 0;
        if (info.szText[0])
            SetSystemCommanBtn(info.szText, 10, info.nImage);
    }
    CreateMenuBar();
    m_spareCatalog.CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    m_pViewSplitter->SetColumnInfo(0, CKemFnpSplitterWnd::GetDefaultLeftWidth(), 150);
    return 0;
}

void CMainFrame::CreateMenuBar()
{
    // The three arrays run in parallel, and the index is also the bar position and the image
    // number. Entries flagged 0x10 have id 0, while the two plain ones send commands 20 and 30.
    static const UINT labels[7] = {20429, 20454, 20179, 20198, 20420, 20120, 20255};
    static const UINT flags[7] = {0, 0x10, 0, 0x10, 0x10, 0x10, 0x4010};
    static const UINT ids[7] = {20, 0, 30, 0, 0, 0, 0};
    tagKemImageList bar = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    for (UINT i = 0; i < 7; ++i)
        m_wndToolBar.InsertMenu(i, flags[i], ids[i], BrowserText(labels[i]), &bar, i);
    UpdateMenuBarState();
    m_wndToolBar.Invalidate();
    m_wndToolBar.UpdateWindow();
}

// Collects the plug-in commands and the own rows, sorts them by id and appends them to the
// drop-down lists. It only appends, so a caller that rebuilds the menus must empty them first.
int CMainFrame::BuildToolMenus()
{
    std::vector<MenuRow> rows;
    std::vector<CString> texts;
    int n = 0;
    if (m_pFncMgr) {
        m_pFncMgr->UpdateCommandInfoList();
        n = m_pFncMgr->GetCommandCount();
    }
    texts.reserve(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) {
        PLGFNC_COMMANDINFO info = {};
        PLG_PLGINFO plugin = {};
        // A command that cannot be read is left out of both vectors, which keeps rows[i] and
        // texts[i] matched.
        if (!m_pFncMgr->GetCommandInfo(i, &info, &plugin))
            continue;
        texts.push_back(info.lpszName ? info.lpszName : "");
        rows.push_back({info.nCommandID, info.nGroup, 0, info.hImageInst, info.lpszImageList, info.nImageCx,
                        info.nImageIndex, nullptr});
    }
    // The label pointers are set only now that texts has stopped growing, so they stay valid until
    // the rows are appended. The own rows come in afterwards and keep their null text.
    size_t plugins = rows.size();
    for (size_t i = 0; i < plugins; ++i)
        rows[i].text = texts[i];
    rows.insert(rows.end(), std::begin(kOwnRows), std::end(kOwnRows));
    // Sorting by id slots plug-in commands between the own rows: id 360 lands between 350 and 370,
    // and 380 between 370 and 390. Being stable, the sort puts a plug-in row ahead of an own row
    // with the same id.
    std::stable_sort(rows.begin(), rows.end(), [](const MenuRow& a, const MenuRow& b) { return a.id < b.id; });
    for (const MenuRow& row : rows) {
        int position = PositionOfGroup(row.group);
        if (position < 0)
            continue;
        // A plug-in's text wins even when it is empty; own rows fall back to the glossary, and
        // rows with neither get an empty label.
        CString label = row.text ? CString(row.text) : row.glossary ? BrowserText(row.glossary) : CString();
        tagKemImageList list = {row.module, row.list, row.cell, 0};
        m_wndToolBar.AppendMenuItem(position, 0, row.id, label, row.list ? &list : nullptr, row.image);
    }
    return 1;
}

// Grays or enables the first three bar entries to suit the selection. It returns 0 while the
// browse pane or the bar does not exist yet.
int CMainFrame::UpdateMenuBarState()
{
    if (!m_pBrowsePane || !m_wndToolBar.GetSafeHwnd())
        return 0;
    CBrowserCatalogCtrl* catalog = GetCatalog();
    UINT selected = catalog && catalog->GetSafeHwnd() ? catalog->GetSelectedCount() : 0;
    // The first entry needs exactly one selected item, so with three selected it is grayed,
    // whatever the other two allow.
    const BOOL enable[3] = {selected == 1, CanRotateSelection(), CanEditSelection()};
    const UINT ids[3] = {20, 0, 30};
    for (UINT i = 0; i < 3; ++i) {
        UINT flags = (i == 1 ? 0x10 : 0) | (enable[i] ? 0 : MF_GRAYED);
        // Only the two flag bits set here are compared, so an entry is modified just when its
        // state really changes.
        if ((m_wndToolBar.GetMenuState(i) & (MF_GRAYED | 0x10)) != flags)
            m_wndToolBar.ModifyMenu(i, 0x01 | 0x02, flags, ids[i], nullptr, nullptr, 0);
    }
    m_wndToolBar.Invalidate(FALSE);
    return 1;
}

// Works from the window last reported by WM_KEM_CTRLFOCUS: 1 is the album pane, 2 the browse pane,
// 3 either pane of view mode and 0 anything else. Only the panes' own handles match.
int CMainFrame::GetActivePane()
{
    if (!m_hFocusPane)
        return 0;
    if (m_pAlbumPane && m_hFocusPane == m_pAlbumPane->m_hWnd)
        return 1;
    if (m_pBrowsePane && m_hFocusPane == m_pBrowsePane->m_hWnd)
        return 2;
    if ((m_pFilmStrip && m_hFocusPane == m_pFilmStrip->m_hWnd) ||
        (m_pViewerPane && m_hFocusPane == m_pViewerPane->m_hWnd))
        return 3;
    return 0;
}

// The catalogue is reparented and the receiving pane laid out before the splitters change places.
// The incoming splitter is shown and raised before the other is hidden, so the frame is not left
// without one in between. Returns 0, with nothing changed, when a required window is missing.
int CMainFrame::SwitchMode(bool browse)
{
    CBrowserCatalogCtrl* catalog = GetCatalog();
    if (!catalog || !catalog->GetSafeHwnd() || !m_pBrowsePane || !m_pFilmStrip || !m_pViewerPane)
        return 0;
    const UINT z = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (browse) {
        catalog->SetParent(m_pBrowsePane);
        m_pBrowsePane->RecalcLayout();
        int hot = catalog->GetHotItem();
        // A negative index means that there is no hot item to scroll to.
        if (hot >= 0)
            catalog->EnsureVisible(hot, FALSE);
        m_pAlbumPane->Refresh();
        m_pShownSplitter = m_pBrowseSplitter;
        m_pBrowseSplitter->ShowWindow(SW_SHOW);
        m_pBrowseSplitter->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, z);
        m_pViewSplitter->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, z);
        m_pViewSplitter->ShowWindow(SW_HIDE);
        m_pViewerPane->ShowWindow(SW_HIDE);
        m_pViewerPane->HideAll();
    } else {
        catalog->SetParent(m_pFilmStrip);
        CString folder;
        KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, folder);
        m_pFilmStrip->SetWindowText(folder);
        m_pFilmStrip->RecalcLayout();
        m_pFilmStrip->PickCurrentItem();
        m_pViewerPane->ShowFile(-1, FALSE);
        // Read after PickCurrentItem, so that the item scrolled into view is the one it may have
        // changed to.
        int hot = catalog->GetHotItem();
        if (hot >= 0)
            catalog->EnsureVisible(hot, FALSE);
        m_pViewerPane->ShowWindow(SW_SHOW);
        m_pViewSplitter->ShowWindow(SW_SHOW);
        m_pViewSplitter->SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, z);
        m_pBrowseSplitter->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, z);
        m_pBrowseSplitter->ShowWindow(SW_HIDE);
        m_pShownSplitter = m_pViewSplitter;
    }
    // The slider has to follow here because a switch may also come from creation or from the
    // posted message. Position 0 is browsing and 1 viewing, the same values as are stored for the
    // next frame.
    m_wndMode.SetPos(browse ? 0 : 1, TRUE);
    KemSetAlbumValue("BrowseOrView", (DWORD)(browse ? 0 : 1));
    catalog->RestartFillUpStoreDataProc();
    return 1;
}

// Switches only if the slider disagrees with the splitter on show. Dragged to 1 and back to 0
// while browsing, it ends at 0 and nothing happens.
void CMainFrame::OnModeSlider()
{
    int pos = m_wndMode.GetPos();
    bool viewShown = m_pShownSplitter == m_pViewSplitter;
    if ((pos == 0 && viewShown) || (pos == 1 && !viewShown)) {
        // If the viewer is on show the target is browse mode, so viewShown serves directly as the
        // browse argument. SwitchMode also replaces m_pShownSplitter, so the focus below goes to
        // the right-hand pane of the new mode.
        SwitchMode(viewShown);
        RecalcLayout();
        if (CWnd* pane = m_pShownSplitter->GetPane(0, 1))
            pane->SetFocus();
    }
}

void CMainFrame::DrawFrameAfter(CDC* pDC)
{
    HBITMAP sw = (HBITMAP)::LoadImageA(BrowserInstance(), "IDB_SWITCH_BASE_A", IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
    if (!sw || !pDC)
        return;
    BITMAP bm = {};
    ::GetObject(sw, sizeof bm, &bm);
    BITMAP target = {};
    HBITMAP current = (HBITMAP)::GetCurrentObject(pDC->m_hDC, OBJ_BITMAP);
    if (current)
        ::GetObject(current, sizeof target, &target);
    // The vertical place comes from the bitmap selected into the DC, not from the window: on a
    // bitmap 600 high, a switch image 40 high starts at 560.
    int y = target.bmHeight - bm.bmHeight;
    void* bits = nullptr;
    HBITMAP back = KemCreateDIBSection(bm.bmWidth, bm.bmHeight, 32, &bits);
    HDC backDC = ::CreateCompatibleDC(pDC->m_hDC);
    HDC swDC = ::CreateCompatibleDC(pDC->m_hDC);
    if (back && backDC && swDC) {
        HGDIOBJ oldBack = ::SelectObject(backDC, back);
        HGDIOBJ oldSw = ::SelectObject(swDC, sw);
        // The frame draws its background into the off-screen bitmap, with (0, y) passed along as
        // the place where the piece will land. ANDing the switch image over it keeps the
        // background under white pixels and leaves black under black ones, where the final
        // SRCPAINT then adds nothing.
        tagKemBkGroundInfo info = {backDC, {0, 0, bm.bmWidth, bm.bmHeight}, {0, y}};
        SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
        ::BitBlt(backDC, 0, 0, bm.bmWidth, bm.bmHeight, swDC, 0, 0, SRCAND);
        ::BitBlt(pDC->m_hDC, 0, y, bm.bmWidth, bm.bmHeight, swDC, 0, 0, 0x00220326);
        ::BitBlt(pDC->m_hDC, 0, y, bm.bmWidth, bm.bmHeight, backDC, 0, 0, SRCPAINT);
        ::SelectObject(swDC, oldSw);
        ::SelectObject(backDC, oldBack);
    }
    // Each handle is tested by itself because any one of the three creations may have failed while
    // the others succeeded.
    if (swDC)
        ::DeleteDC(swDC);
    if (backDC)
        ::DeleteDC(backDC);
    if (back)
        ::DeleteObject(back);
    ::DeleteObject(sw);
}

// Repaints the slider at once instead of waiting for the next paint message.
void CMainFrame::DrawFrameAfter2()
{
    if (m_wndMode.GetSafeHwnd()) {
        m_wndMode.Invalidate();
        m_wndMode.UpdateWindow();
    }
}

BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The file commands come first: the panes' own menu ids overlap them.
    if (OnFileCommand(nID, nCode, pExtra))
        return TRUE;
    // Only the panes of the splitter on show are asked, left before right, so the hidden mode does
    // not answer commands. The first handler ends the search.
    if (m_pShownSplitter && m_pShownSplitter->GetSafeHwnd()) {
        for (int col = 0; col < 2; ++col) {
            CWnd* pane = m_pShownSplitter->GetPane(0, col);
            if (pane && pane->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
                return TRUE;
        }
    }
    return CKemFnpFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CMainFrame::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    // A nonzero high word marks a control notification or an accelerator, which takes the normal
    // route, as do ids below 100 and own rows. Thus 20 and 350 are ordinary, while 360 and 1900 go
    // to the plug-ins.
    bool ordinary = wParam > 0xFFFF || id < 100 || (id < 1000 && IsOwnRow(id));
    if (!ordinary) {
        RunPluginCommand(id);
        // Plug-in ids end here even if no command matches.
        return TRUE;
    }
    if (id == 10) {
        // Posted, so the frame closes only after this command has been dealt with.
        PostMessage(WM_CLOSE);
        return TRUE;
    }
    return CKemFnpFrameWnd::OnCommand(wParam, lParam);
}

// Finds the command by id but invokes it by its index in the manager's list. The first match ends
// the loop, so a later command with the same id is not reached.
void CMainFrame::RunPluginCommand(UINT id)
{
    if (!m_pFncMgr)
        return;
    int count = m_pFncMgr->GetCommandCount();
    for (int i = 0; i < count; ++i) {
        PLGFNC_COMMANDINFO info = {};
        PLG_PLGINFO plugin = {};
        if (!m_pFncMgr->GetCommandInfo(i, &info, &plugin) || (UINT)info.nCommandID != id)
            continue;
        CKemWaitCursor wait;
        // Makes the next activation of the frame reload the viewer's file, since the plug-in may
        // have changed it.
        m_bFilesChanged = TRUE;
        if (m_pViewerPane)
            m_pViewerPane->HideAll();
        if (CBrowserCatalogCtrl* catalog = GetCatalog())
            catalog->DoManualOperate(KEM_CATOP_CLOSESOUNDPLAYER);
        // The array and each string in it are freed here after the call, so a plug-in that needs
        // the paths for longer must copy them. Without a browse pane, n stays 0 and the null array
        // is harmless to delete.
        char** paths = nullptr;
        int n = 0;
        if (m_pBrowsePane)
            m_pBrowsePane->GetSelectedFiles(&paths, &n);
        bool result = false;
        m_pFncMgr->InvokeCommand(i, m_hWnd, n, (const char**)paths, result);
        for (int k = 0; k < n; ++k)
            delete[] paths[k];
        delete[] paths;
        return;
    }
}

BOOL CMainFrame::PreTranslateMessage(MSG* pMsg)
{
    // F5 refreshes the albums whichever pane has the focus, and the key still goes on to the base
    // class.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5 && m_pAlbumPane && m_pAlbumPane->GetSafeHwnd())
        m_pAlbumPane->Refresh();
    return CKemFnpFrameWnd::PreTranslateMessage(pMsg);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first because its handling makes the client panes that OnCreateFrame
        // uses. A result of -1 aborts the creation.
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        return OnCreateFrame((LPCREATESTRUCT)lParam);
    }
    case WM_SETFOCUS:
        if (m_pShownSplitter && m_pShownSplitter->GetSafeHwnd())
            if (CWnd* pane = m_pShownSplitter->GetPane(0, 0)) {
                pane->SetFocus();
                return 0;
            }
        break;
    case WM_HELP:
        ShowContextHelp();
        break;
    case WM_HSCROLL:
        // Waiting for SB_ENDSCROLL means the mode changes when the slider is let go, not while it
        // is being dragged.
        if ((HWND)lParam == m_wndMode.GetSafeHwnd() && LOWORD(wParam) == SB_ENDSCROLL)
            OnModeSlider();
        break;
    case WM_ACTIVATE: {
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        // The flag is cleared in browse mode too: nothing needs reloading there, and a later
        // switch to the viewer calls ShowFile anyway.
        if (LOWORD(wParam) != WA_INACTIVE && m_bFilesChanged) {
            if (!IsBrowseMode() && m_pViewerPane)
                m_pViewerPane->ShowFile(-1, FALSE);
            m_bFilesChanged = FALSE;
        }
        return r;
    }
    case WM_KEM_FOLDERSELECTCHANGED:
        if (m_pBrowsePane && m_pBrowsePane->UpdateSortButtons()) {
            DWORD sort = 0;
            if (!KemGetAlbumValue("SortType", &sort))
                sort = 0;
            if (CBrowserCatalogCtrl* catalog = GetCatalog())
                catalog->SetSortMode((int)sort);
        }
        break;
    case WM_KEM_PRECLOSEFNPWND:
        SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
        m_pViewSplitter->SetColumnInfo(0, CKemFnpSplitterWnd::GetDefaultLeftWidth(), 150);
        m_pViewSplitter->RecalcLayout();
        if (m_pBrowsePane)
            m_pBrowsePane->RecalcLayout();
        // The lists are emptied first because BuildToolMenus appends; without this the rows would
        // appear twice.
        for (int i = 0; i < 7; ++i)
            m_wndToolBar.RemoveAllMenuItem(i);
        BuildToolMenus();
        return 0;
    case WM_KEM_ALBUMDELETE:
    case WM_KEM_ALBUMRENAME: {
        CBrowserCatalogCtrl* catalog = GetCatalog();
        if (catalog) {
            // The sound player and the folder monitor are stopped before the album is deleted or
            // renamed. SendMessage returns only when the pane has finished, so the monitor does
            // not restart in the middle of the work.
            catalog->DoManualOperate(KEM_CATOP_CLOSESOUNDPLAYER);
            catalog->CloseThreadFolderMonitor();
        }
        // The pane hands it to the view it shows (albums or folders).
        if (m_pAlbumPane)
            m_pAlbumPane->SendMessage(WM_KEM_DOMANUALOPERATE, wParam, lParam);
        if (catalog)
            catalog->CreateThreadFolderMonitor();
        return 0;
    }
    case WM_BROWSER_OPENVIEW:
        // Tested again on arrival, because the slider may already have switched the frame while
        // the message was waiting.
        if (IsBrowseMode()) {
            SwitchMode(false);
            RecalcLayout();
        }
        return 0;
    case WM_KEM_CTRLFOCUS:
        m_hFocusPane = (HWND)lParam;
        return 0;
    case WM_KEM_FNPWNDDESTROYED:
        RecalcLayout();
        return 0;
    case WM_WINDOWPOSCHANGED:
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
