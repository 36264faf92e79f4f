// The source view of the transfer window: the camera page (the camera's
// catalogue, found by a detection) and the media page (a folder the user
// chooses), a tab strip between them, "Refresh", and the device events that
// bring a new drive into the destination pane's folder tree.
#include "transfer.h"
#include <dbt.h>
#include <fnpframe.h>
#include <fnputil.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <kemuifrw/selectfolder.h>

// Lets the user pick pictures from a camera or from a folder and starts the transfer of what the
// shown page holds. CChildView owns both pages, and ShowPage decides which one is visible and
// which catalogue GetCurrentCatalog returns. The camera page is filled by a detection that reports
// back with a posted message, handled in OnDetected; the media page is filled by ShowFolder, from
// the folder dialog or the typed path. Clicks on the tab strip and finished device changes are
// also posted back to the view, so the work they cause runs after the message that announced them.
IMPLEMENT_DYNCREATE(CChildView, CKemPaneWnd)
IMPLEMENT_DYNCREATE(CMediaView, CKemPaneWnd)

namespace {

const UINT kIdRefresh = 1001;
const UINT kIdBrowse = 1002;
const UINT kIdPath = 1003;
const UINT kIdCatalog = 15002;
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

tagKemToolTipID s_browseTips[] = {{kIdBrowse, 20053}, {0, 0}};

// Languages whose "Browse..." shows an icon with a tip.
BOOL BrowseAsIcon()
{
    // Just the primary language is compared, so regional variants of one language get the same
    // answer.
    switch (PRIMARYLANGID(KemGetStringLangID())) {
    case 7: case 10: case 12: case 16:
        return TRUE;
    }
    return FALSE;
}

} // namespace

void CViewDetection::ShowTransferMessage(const CString& text)
{
    XfrMessageBox(m_pView, text, MB_ICONEXCLAMATION);
}

// ---- media page ----

CMediaView::CMediaView() {}

CMediaView::~CMediaView() {}

int CMediaView::OnCreatePane()
{
    CRect none(0, 0, 0, 0);
    if (!m_wndPath.CreateKem(8, 6, 100, this, kIdPath, kChild | WS_TABSTOP | ES_AUTOHSCROLL))
        return -1;
    m_wndPath.SetLimitText(MAX_PATH - 1);
    BOOL icon = BrowseAsIcon();
    // The same text number serves as the caption here and as the tip in s_browseTips, so the icon
    // button still tells the user what it does.
    if (!m_wndBrowse.CreateKem(icon ? "" : (LPCSTR)XfrText(20053), CPoint(0, 4), 62, this, kIdBrowse, KEMBS_PUSH,
                               KEM_BUTTON_STYLE | WS_TABSTOP))
        return -1;
    if (icon) {
        tagKemImageListIndex image = {{nullptr, "KEMUIB_ICON16", 0, 0}, 30};
        m_wndBrowse.SetImage(&image);
        SetToolTipIDTable(s_browseTips);
        EnableToolTips(TRUE);
    }
    if (!m_wndCatalog.CreateKem(none, this, kIdCatalog, kChild | WS_TABSTOP))
        return -1;
    m_wndCatalog.SetSortMode(1);
    Layout();
    return 0;
}

void CMediaView::Layout()
{
    // The catalogue is the last control created, so its window proves that the other two exist. A
    // WM_SIZE that comes before OnCreatePane has finished does nothing here.
    if (!m_wndCatalog.GetSafeHwnd())
        return;
    CRect client;
    GetClientRect(&client);
    CRect edit;
    m_wndPath.GetWindowRect(&edit);
    // The box ends a little before the button: in a client 400 wide it spans 8 to 323 and the
    // button starts at 330. The max keeps a very narrow pane from giving a negative width.
    m_wndPath.MoveWindow(8, 6, std::max(0, client.Width() - 85), edit.Height());
    CRect button;
    m_wndBrowse.GetWindowRect(&button);
    m_wndBrowse.MoveWindow(client.Width() - 70, 4, button.Width(), button.Height());
    m_wndCatalog.MoveWindow(0, 40, client.Width(), std::max(0, client.Height() - 40));
}

BOOL CMediaView::ShowFolder(const CString& path)
{
    // The catalogue is asked first, so when it refuses the folder both m_strFolder and the text in
    // the box stay as they were.
    if (!m_wndCatalog.SetFolder(path))
        return FALSE;
    m_strFolder = path;
    m_wndPath.SetWindowText(path);
    return TRUE;
}

BOOL CMediaView::Browse()
{
    CString chosen;
    if (!XfrBrowseFolder(this, m_strFolder, chosen))
        return FALSE;
    if (!ShowFolder(chosen)) {
        XfrMessageBox(this, XfrText(10153), MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// Checks the typed text in steps, from empty text over the drive to the folder, so that each
// failure gets its message before the catalogue is touched. It serves both Enter in the path box
// and "Refresh" on the media page.
BOOL CMediaView::OpenTypedPath()
{
    CString path;
    m_wndPath.GetWindowText(path);
    path.Trim();
    if (path.IsEmpty()) {
        XfrMessageBox(this, XfrText(10153), MB_ICONEXCLAMATION);
        return FALSE;
    }
    // A bare drive is its root.
    if (path.GetLength() == 2 && path[1] == ':')
        path += '\\';
    // On Windows "E:" alone means the current folder of that drive, hence the backslash added
    // above: "E:" becomes "E:\" before its drive part is taken.
    CString root = GetDrivePart(path, TRUE);
    // A drive counts as not ready only when two checks in a row fail. A path that yields no drive
    // part skips the test and is judged by FolderExists alone.
    if (!root.IsEmpty() && !KemIsDriveReady(root) && !KemIsDriveReady(root)) {
        XfrMessageBox(this, XfrText(10020), MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (!FolderExists(path) || !ShowFolder(path)) {
        XfrMessageBox(this, XfrText(10153), MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CMediaView::PreTranslateMessage(MSG* pMsg)
{
    // Enter is caught before the edit control gets it and is consumed even when the path is
    // refused, so the text stays in the box for correction.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_RETURN && pMsg->hwnd == m_wndPath.m_hWnd) {
        OpenTypedPath();
        return TRUE;
    }
    // Tab and the arrows move between the view's controls.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_TAB) &&
        (pMsg->hwnd == m_wndPath.m_hWnd || pMsg->hwnd == m_wndBrowse.m_hWnd || pMsg->hwnd == m_wndCatalog.m_hWnd)) {
        // A negative GetKeyState means that Shift is down, which makes the search go backwards.
        CWnd* next = GetNextDlgTabItem(CWnd::FromHandle(pMsg->hwnd), GetKeyState(VK_SHIFT) < 0);
        if (next)
            next->SetFocus();
        return TRUE;
    }
    return CKemPaneWnd::PreTranslateMessage(pMsg);
}

BOOL CMediaView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // A result of -1 to WM_CREATE makes Windows destroy the window, so a failed control in
        // OnCreatePane fails the creation of the whole pane.
        if (*pResult != -1)
            *pResult = OnCreatePane();
        return TRUE;
    case WM_SIZE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        Layout();
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdBrowse && HIWORD(wParam) == BN_CLICKED) {
            Browse();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_NOTIFY:
        // A new selection decides "Properties".
        if (CMainFrame* frame = FnpFrameOf<CMainFrame>(this))
            frame->PostMessageA(WM_XFR_HASITEMS, m_wndCatalog.GetItemCount() > 0, 0);
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- source view ----

CChildView::CChildView()
    : m_nSource(XFR_SOURCE_CAMERA),
      m_nShown(-1),
      m_bTabSwapped(FALSE),
      m_bDetectStarted(FALSE),
      m_nLastEvent(0),
      m_bVolumeArrived(FALSE),
      m_nArrivedDrive(-1)
{
}

CChildView::~CChildView() {}

int CChildView::OnCreatePane()
{
    CString camera = XfrText(20344), media = XfrText(20318);
    CKemAlbumTabCtrl::tagInfo info = {};
    info.pszTitle = camera;
    info.pszTitle2 = media;
    info.imageList = {nullptr, "KEMUIB_ICON28", 28, 28};
    info.nImage = 12;
    info.nImage2 = 11;
    CRect client;
    GetClientRect(&client);
    if (!m_wndTab.CreateKem(&info, 8, 15, std::min(290, std::max(0, client.Width() - 16)), this, (UINT)-1, kChild))
        return -1;
    CRect none(0, 0, 0, 0);
    // Both pages are created hidden and with an empty rectangle; Layout gives them their size and
    // ShowPage later makes one of them visible. The camera catalogue may share its number with the
    // one on the media page because the two have different parent windows.
    if (!m_wndCamera.CreateKem(none, this, kIdCatalog, (kChild & ~WS_VISIBLE) | WS_TABSTOP))
        return -1;
    m_wndCamera.SetSortMode(3);
    m_wndCamera.SetManualOperationMode(0);
    if (!m_wndMedia.CreateKem(none, this, (UINT)-1, kChild & ~WS_VISIBLE))
        return -1;
    if (!m_wndPanel.CreateKem(8, 0, std::max(0, client.Width() - 16), this, (UINT)-1, kChild))
        return -1;
    // The button is a child of the panel, not of this view, so its position is in panel
    // coordinates and its click reaches the view through OnCmdMsg.
    if (!m_wndRefresh.CreateKem(XfrText(20441), CPoint(40, 3), 80, &m_wndPanel, kIdRefresh, KEMBS_PUSH,
                                KEM_BUTTON_STYLE | WS_TABSTOP))
        return -1;
    m_wndCamera.SetFrameWindow(GetParentFrame()->GetSafeHwnd());
    m_wndMedia.GetCatalog().SetFrameWindow(GetParentFrame()->GetSafeHwnd());
    Layout();
    return 0;
}

void CChildView::Layout()
{
    if (!m_wndPanel.GetSafeHwnd())
        return;
    CRect client, tab, panel, button;
    GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    m_wndTab.GetWindowRect(&tab);
    m_wndTab.MoveWindow(8, 15, std::min(290, std::max(0, w - 16)), tab.Height());
    // Both pages get the same rectangle, since one is shown at a time. In a client of 400 by 300
    // it runs from (8, 44) to (392, 252), leaving the strip above and the panel below; the max
    // calls stop a small window from turning it inside out.
    CRect page(8, 44, std::max(8, w - 8), std::max(44, h - 48));
    m_wndCamera.MoveWindow(&page);
    m_wndMedia.MoveWindow(&page);
    m_wndPanel.GetWindowRect(&panel);
    m_wndPanel.MoveWindow(8, h - 8 - panel.Height(), std::max(0, w - 16), panel.Height());
    m_wndRefresh.GetWindowRect(&button);
    // Measured inside the panel: with a client width of 400 the button starts at 271 and ends at
    // 351, and it is centred vertically.
    m_wndRefresh.MoveWindow(std::max(0, w - 16 - 113), (panel.Height() - button.Height()) / 2, 80, button.Height());
}

CSourceCatalogCtrl* CChildView::GetCurrentCatalog()
{
    return m_nSource == XFR_SOURCE_CAMERA ? &m_wndCamera : &m_wndMedia.GetCatalog();
}

// Makes one page current but loads nothing; ShowSource and SwitchSource do that afterwards. It may
// be called again for the page already shown, which then is neither hidden nor swapped on the
// strip.
void CChildView::ShowPage(int page)
{
    // The strip shows the page's title first.
    BOOL wantSwapped = page == XFR_SOURCE_MEDIA;
    // Swap only toggles the strip, so m_bTabSwapped remembers its present order. Showing the
    // camera page twice must not turn it round.
    if (wantSwapped != m_bTabSwapped) {
        m_wndTab.Swap();
        m_bTabSwapped = wantSwapped;
    }
    // m_nShown starts at -1, so the first call hides neither page.
    if (m_nShown == XFR_SOURCE_CAMERA && page != m_nShown)
        m_wndCamera.ShowWindow(SW_HIDE);
    if (m_nShown == XFR_SOURCE_MEDIA && page != m_nShown)
        m_wndMedia.ShowWindow(SW_HIDE);
    m_nShown = page;
    m_nSource = page;
    Layout();
    if (page == XFR_SOURCE_CAMERA)
        m_wndCamera.ShowWindow(SW_SHOW);
    else
        m_wndMedia.ShowWindow(SW_SHOW);
    // This must follow the change of m_nSource, which UpdateProperties reads to tell the pages
    // apart.
    UpdateProperties();
}

void CChildView::UpdateProperties()
{
    if (CMainFrame* frame = FnpFrameOf<CMainFrame>(this))
        frame->EnableProperties(m_nSource == XFR_SOURCE_MEDIA &&
                                m_wndMedia.GetCatalog().GetSelectedCount() == 1);
}

// Shows the page chosen in m_nSource and gets its content: the camera is searched for only if no
// detection was started yet, while the media page asks for a folder each time.
void CChildView::ShowSource()
{
    ShowPage(m_nSource);
    if (m_nSource == XFR_SOURCE_CAMERA) {
        if (!m_bDetectStarted)
            StartDetection();
    } else {
        m_wndMedia.Browse();
    }
}

void CChildView::SwitchSource()
{
    if (m_nShown == XFR_SOURCE_CAMERA) {
        ShowPage(XFR_SOURCE_MEDIA);
        // A folder chosen earlier is kept, so going back and forth between the pages asks for one
        // only while there is none.
        if (m_wndMedia.GetMediaFolder().IsEmpty())
            m_wndMedia.Browse();
        return;
    }
    // With no camera detected, what the page still lists is dropped before it is shown again. A
    // running transfer forbids this, as it is still working from the catalogue.
    if (!m_detection.IsDetected() && !m_wndCamera.IsTransferRunning()) {
        m_wndCamera.DeleteTempFiles();
        m_wndCamera.Clear();
    }
    ShowPage(XFR_SOURCE_CAMERA);
    if (!m_bDetectStarted)
        StartDetection();
}

void CChildView::StartDetection()
{
    // Leaving here keeps m_bDetectStarted as it was, so a start refused during a transfer does not
    // count as the first detection.
    if (m_detection.IsRunning() || m_wndCamera.IsTransferRunning())
        return;
    m_bDetectStarted = TRUE;
    // A new listing replaces the records that the map points into.
    m_wndCamera.DeleteTempFiles();
    m_wndCamera.Clear();
    m_detection.StartDetection(this);
}

// Ends a detection and fills the camera page in one of two ways: from the picture list the probe
// already holds, or from the folders of a camera that shows up as storage. Any result other than 0
// leaves the page as StartDetection emptied it.
void CChildView::OnDetected(int result, BOOL list)
{
    m_detection.OnDetected(result, list);
    if (result != 0)
        return;
    CCameraProbe& probe = m_detection.GetProbe();
    if (list) {
        m_wndCamera.SetCameraSource(TRUE);
        m_wndCamera.SetConnection(probe.GetConnection());
        // The list is handed over ready-made, so LoadCameraList does not ask the camera for it
        // again. Source kind and connection are set first because the thumbnails are read through
        // that connection.
        if (m_wndCamera.LoadCameraList(probe.GetList()) == 0)
            m_wndCamera.LoadCameraThumbnails();
        return;
    }
    // A storage camera: its picture folders, shown as files.
    m_wndCamera.SetCameraSource(FALSE);
    m_wndCamera.SetConnection(nullptr);
    CStringArray folders;
    folders.Copy(probe.GetFolders());
    // When the search starts, its end comes back as WM_XFR_SEARCHED and closes the dialog. When it
    // cannot start, no such message follows, so the dialog is closed here.
    if (!m_wndCamera.SetMultipleFolder(folders))
        m_detection.CloseSearchDialog();
}

void CChildView::OnRefresh()
{
    if (m_nShown == XFR_SOURCE_CAMERA)
        StartDetection();
    else
        m_wndMedia.OpenTypedPath();
}

BOOL CChildView::StartTransfer(const CString& destination, BOOL selectedOnly, int dating)
{
    CSourceCatalogCtrl* catalog = GetCurrentCatalog();
    if (!catalog || catalog->IsTransferRunning())
        return FALSE;
    catalog->SetFrameWindow(GetParentFrame()->GetSafeHwnd());
    return catalog->StartTransfer(destination, selectedOnly, dating);
}

// Waits for two events before the folder tree is refreshed: a volume arrival notes the drive, and
// the following device node change posts the refresh. A removal or configuration change in between
// replaces m_nLastEvent and so holds the refresh back.
void CChildView::OnDeviceChange(UINT event, LPARAM data)
{
    switch (event) {
    case DBT_DEVICEARRIVAL: {
        m_nLastEvent = event;
        const DEV_BROADCAST_HDR* header = (const DEV_BROADCAST_HDR*)data;
        if (header && header->dbch_devicetype == DBT_DEVTYP_VOLUME) {
            DWORD mask = ((const DEV_BROADCAST_VOLUME*)header)->dbcv_unitmask;
            // Bit 0 stands for drive A, so a mask of 0x10 gives 4, drive E. When the mask names
            // several drives, the lowest is kept.
            for (int i = 0; i < 27; ++i)
                if (mask & (1u << i)) {
                    m_bVolumeArrived = TRUE;
                    m_nArrivedDrive = i;
                    break;
                }
        }
        break;
    }
    case DBT_DEVICEREMOVECOMPLETE:
    case DBT_CONFIGCHANGED:
        m_nLastEvent = event;
        break;
    case DBT_DEVNODES_CHANGED:
        if (m_nLastEvent == DBT_DEVICEARRIVAL && m_bVolumeArrived) {
            PostMessageA(WM_XFR_REFRESHDEST, (WPARAM)m_bVolumeArrived, (LPARAM)m_nArrivedDrive);
            // Cleared so that further node changes after the same arrival do not refresh the tree
            // again.
            m_bVolumeArrived = FALSE;
        }
        break;
    }
}

BOOL CChildView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = DefWindowProc(message, wParam, lParam);
        if (*pResult != -1)
            *pResult = OnCreatePane();
        return TRUE;
    case WM_SIZE:
        CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        Layout();
        return TRUE;
    case WM_KEM_ALBUMTABCLICK:
        // Posted, so the strip finishes handling its click before SwitchSource swaps it and
        // perhaps asks for a folder.
        PostMessageA(WM_XFR_SWITCH, 0, 0);
        // The view swaps the strip itself when it shows the page.
        *pResult = 1;
        return TRUE;
    case WM_XFR_SWITCH:
        SwitchSource();
        *pResult = 0;
        return TRUE;
    case WM_XFR_DETECTED:
        OnDetected((int)wParam, lParam != 0);
        *pResult = 0;
        return TRUE;
    case WM_XFR_GETTINGINFO:
        m_detection.OnGettingInfo();
        *pResult = 0;
        return TRUE;
    case WM_XFR_SEARCHED:
        // The storage camera's folders are listed: the search window goes.
        m_detection.CloseSearchDialog();
        *pResult = 0;
        return TRUE;
    case WM_DEVICECHANGE:
        OnDeviceChange((UINT)wParam, lParam);
        *pResult = TRUE;
        return TRUE;
    case WM_XFR_REFRESHDEST:
        if (CMainFrame* frame = FnpFrameOf<CMainFrame>(this))
            if (CRightPane* pane = frame->GetRightPane())
                if (!pane->IsAlbumMode() && pane->m_wndFolderTree.GetSafeHwnd())
                    pane->m_wndFolderTree.Refresh();
        *pResult = 0;
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == kIdRefresh && HIWORD(wParam) == BN_CLICKED) {
            OnRefresh();
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

BOOL CChildView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The panel's "Refresh": its click comes up from the panel.
    if (nCode == 0 && !pHandlerInfo && nID == kIdRefresh) {
        OnRefresh();
        return TRUE;
    }
    return CKemPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
