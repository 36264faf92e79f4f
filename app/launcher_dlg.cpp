// CLauncherDlg: the launcher's item table, its set-up and shut-down, the
// host protocol, the mouse and the running of items. Painting is in
// launcher_paint.cpp.
#include "launcher.h"
#include "options.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include <stdlib.h>
#include <string.h>

namespace {

// The fixed table (window coordinates); labels and enabled flags are
// filled by UpdateItems.
const LAUNCHER_ITEM kItems[] = {
    {100, {}, 0, 0, 0, nullptr, FALSE},
    {1101, {110, 133, 224, 187}, -1, 139, 0, nullptr, FALSE},
    {1102, {174, 201, 288, 255}, -1, 139, 3, nullptr, FALSE},
    {101, {}, 0, 0, 0, nullptr, FALSE},
    {1900, {319, 205, 482, 290}, -1, 133, 0, nullptr, FALSE},
    {102, {}, 0, 0, 0, nullptr, FALSE},
    {1200, {527, 153, 641, 207}, -1, 139, 6, nullptr, FALSE},
    {103, {}, 0, 0, 0, nullptr, FALSE},
    {1001, {73, 328, 124, 379}, -1, 134, 2, nullptr, FALSE},
    {1002, {145, 305, 196, 356}, -1, 134, 3, nullptr, FALSE},
    {1003, {227, 308, 278, 359}, -1, 134, 4, nullptr, FALSE},
    {1004, {305, 337, 356, 388}, -1, 134, 5, nullptr, FALSE},
    {1005, {344, 404, 395, 455}, -1, 134, 6, nullptr, FALSE},
    {1006, {327, 473, 378, 524}, -1, 134, 7, nullptr, FALSE},
    {104, {}, 0, 0, 0, nullptr, FALSE},
    {1700, {706, 248, 757, 299}, 82, 134, 8, nullptr, FALSE},
    {1800, {629, 252, 680, 303}, 64, 134, 9, nullptr, FALSE},
    {1600, {551, 269, 602, 320}, -1, 134, 10, nullptr, FALSE},
    {1500, {485, 329, 536, 380}, 128, 134, 11, nullptr, FALSE},
    {1300, {474, 399, 525, 450}, -1, 134, 12, nullptr, FALSE},
    {1400, {508, 469, 559, 520}, -1, 134, 13, nullptr, FALSE},
    {105, {}, 0, 0, 0, nullptr, FALSE},
    {LAUNCHER_ID_HELP, {732, 43, 783, 94}, -1, 134, 14, nullptr, FALSE},
    {LAUNCHER_ID_WEB, {732, 111, 783, 162}, -1, 134, 15, nullptr, FALSE},
    {LAUNCHER_ID_OPTIONS, {19, 501, 70, 552}, -1, 134, 16, nullptr, FALSE},
    {LAUNCHER_ID_CLOSE, {705, 527, 797, 569}, -1, 133, 0, nullptr, FALSE},
    {-1, {}, 0, 0, 0, nullptr, FALSE},
};
// The constructor copies sizeof m_items bytes out of this table, so its row count must match the
// array in the class. A new row needs both changed, and the row with id -1 stays last: the row
// searches stop there and test no other bound.
static_assert(sizeof kItems / sizeof kItems[0] == 27, "the launcher has 27 rows");

bool IsGroup(int id)
{
    return id >= 100 && id <= 105;
}

bool IsOwnItem(int id)
{
    return id >= LAUNCHER_ID_HELP && id <= LAUNCHER_ID_OPTIONS;
}

// Asked only for ids that pass IsOwnItem, so the default branch stands for LAUNCHER_ID_OPTIONS. A
// further own item needs its own case here.
UINT OwnLabel(int id)
{
    switch (id) {
    case LAUNCHER_ID_HELP: return 20255;
    case LAUNCHER_ID_WEB: return 20380;
    case LAUNCHER_ID_CLOSE: return 20076;
    default: return 20385;
    }
}

CString RegistryKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

// The caller owns the bitmap; the dialog keeps the handles in members and deletes them in its
// destructor.
HBITMAP LoadDib(UINT id)
{
    return (HBITMAP)LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                               LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
}

void DeleteBitmap(HBITMAP& bitmap)
{
    if (bitmap)
        DeleteObject(bitmap);
    bitmap = nullptr;
}

}  // namespace

// Takes over the manager, which the destructor ends and deletes. The splash is only borrowed:
// CloseSplash asks it to close and forgets the pointer.
CLauncherDlg::CLauncherDlg(CFunctionPlgMgr* manager, CWnd* splash)
    : CKemDialog(IDD_LAUNCHER, nullptr),
      m_pManager(manager),
      m_pSplash(splash),
      m_hBackground(nullptr),
      m_hParts(LoadDib(IDB_LAUNCHER_PARTS)),
      m_hIcons(LoadDib(IDB_LAUNCHER_ICONS)),
      m_hCapsule(LoadDib(IDB_LAUNCHER_CAPSULE)),
      m_hBanner(LoadDib(IDB_LAUNCHER_BANNER)),
      m_hBuffer(nullptr),
      m_nHoverRow(0),
      m_nPressedRow(0),
      m_bCaptured(FALSE),
      m_bPressed(FALSE),
      m_nStartCommand(0)
{
    // A flat copy is enough because every label in the fixed table is null; from here on each row
    // owns the label that UpdateItems gives it.
    memcpy(m_items, kItems, sizeof m_items);
    // Must follow the copy, since EndRow reads m_items. The end row means "no row"; the 0 from the
    // initialiser list would name the first group row.
    m_nHoverRow = m_nPressedRow = EndRow();
    CString key = RegistryKey();
    DWORD startup = 0;
    if (KemGetRegValue(HKEY_CURRENT_USER, key, "Startup", &startup))
        m_nStartCommand = (int)startup;
    DWORD background = 0;
    KemGetRegValue(HKEY_CURRENT_USER, key, "Background", &background);
    KemSetBkgType((int)background);
}

CLauncherDlg::~CLauncherDlg()
{
    for (LAUNCHER_ITEM& item : m_items) {
        free(item.pszLabel);
        item.pszLabel = nullptr;
    }
    for (HBITMAP* b : {&m_hBackground, &m_hParts, &m_hIcons, &m_hCapsule, &m_hBanner, &m_hBuffer})
        DeleteBitmap(*b);
    if (m_pManager) {
        m_pManager->EndManager();
        delete m_pManager;
        m_pManager = nullptr;
    }
}

// With the present table this is 26, the index of the last of 27 rows. Hover, press and hit
// testing use it for "nothing here".
int CLauncherDlg::EndRow() const
{
    int row = 0;
    while (m_items[row].nID != -1)
        ++row;
    return row;
}

// Answers -1 for an unknown id, unlike HitTest, which answers the end row. For example, 1900 gives
// row 4 and 1234 gives -1.
int CLauncherDlg::RowOf(int id) const
{
    for (int row = 0; m_items[row].nID != -1; ++row)
        if (m_items[row].nID == id)
            return row;
    return -1;
}

// How far the client area's origin lies inside the window. The item table is in window coordinates
// while mouse points are in client coordinates, so one has to be shifted. Before the window exists
// the offset is zero.
POINT CLauncherDlg::ClientOffset() const
{
    POINT origin = {0, 0};
    if (!m_hWnd)
        return origin;
    ::ClientToScreen(m_hWnd, &origin);
    RECT window;
    ::GetWindowRect(m_hWnd, &window);
    return {origin.x - window.left, origin.y - window.top};
}

// With a client offset of (3, 25), the row at {110, 133, 224, 187} becomes {107, 108, 221, 162}.
RECT CLauncherDlg::ClientRectOf(int row) const
{
    RECT r = m_items[row].rect;
    POINT o = ClientOffset();
    OffsetRect(&r, -o.x, -o.y);
    return r;
}

// Accepts the end row and rows without a rectangle and does nothing for them, so callers can pass
// the hover or pressed row untested.
void CLauncherDlg::InvalidateRow(int row)
{
    if (row < 0 || row >= EndRow() || IsRectEmpty(&m_items[row].rect))
        return;
    RECT r = ClientRectOf(row);
    InvalidateRect(&r, FALSE);
}

// Reached when the launcher is shown and again when it is destroyed. The first call drops the
// pointer, so later ones do nothing.
void CLauncherDlg::CloseSplash()
{
    if (m_pSplash) {
        if (::IsWindow(m_pSplash->m_hWnd))
            m_pSplash->SendMessage(WM_CLOSE);
        m_pSplash = nullptr;
    }
}

namespace {
// Posted after the first paint: the media plug-ins are not needed to show
// the launcher.
const UINT WM_LAUNCHER_READYMEDIA = WM_APP + 0x61;
// Shared by the whole process, not kept per dialog. It is set only when the message was really
// posted, so a failed post is tried again at the next call.
bool s_mediaAsked;
}  // namespace

void CLauncherDlg::LoadMediaPlugins()
{
    // GetInstance is paired with Release here; InitInstance keeps its own hold on the supervisor
    // until the dialog has ended.
    if (CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance()) {
        supervisor->InitPluginManager();
        supervisor->Release();
    }
}

void CLauncherDlg::ReadyMediaPlugins()
{
    if (!s_mediaAsked && m_hWnd)
        s_mediaAsked = PostMessage(WM_LAUNCHER_READYMEDIA) != FALSE;
}

// The order matters: the background gives the window its size, the check box is placed with the
// offset of the sized window, and the rows must be filled before a start command can be looked up
// among them.
BOOL CLauncherDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    if (HINSTANCE module = AfxFindResourceHandle("KEMUII_APP", RT_GROUP_ICON))
        SetIcon((HICON)LoadImageA(module, "KEMUII_APP", IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                                  GetSystemMetrics(SM_CYICON), LR_SHARED),
                TRUE);
    tagKemImageListIndex caption = {{nullptr, "KEMUIB_ICON16", 16, 16}, 47};
    SetAppIcon(&caption);
    CString title;
    KemGetString(20322, title);
    SetWindowText(title);

    m_nHoverRow = m_nPressedRow = EndRow();
    ComposeBackground();
    BITMAP bm = {};
    if (m_hBackground)
        GetObject(m_hBackground, sizeof bm, &bm);
    // The whole window, not its client area, takes the size of the picture, so that the table's
    // window coordinates match the picture's pixels.
    SetWindowPos(nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CenterWindow();
    SetForegroundWindow();
    m_hBuffer = KemCreateDIBSection(bm.bmWidth, bm.bmHeight, 32, nullptr);

    CString text;
    KemGetString(20508, text);
    POINT o = ClientOffset();
    m_wndStartup.CreateKem(text, CRect(125 - o.x, 549 - o.y, 125 - o.x, 549 - o.y), this, 0xFFFF, 0x100000,
                           0x5600000B);
    m_wndStartup.SetCheck(m_nStartCommand != 0 ? BST_CHECKED : BST_UNCHECKED);

    UpdateItems();

    // A pending "RunOnce" command goes before the "Startup" one, which is tried only if the first
    // left the launcher uncovered. The -1 is no command id: it keeps m_nStartCommand nonzero,
    // which holds back WM_NCPAINT.
    if (RunRegisteredCommand(TRUE)) {
        m_nStartCommand = -1;
    } else if (m_nStartCommand != 0) {
        int row = RowOf(m_nStartCommand);
        // A start command that no row offers, or whose frame did not open,
        // leaves the launcher as it is.
        if (row < 0 || !m_items[row].bEnabled || !InvokeAndCheck(row))
            m_nStartCommand = 0;
    }
    return TRUE;
}

// Empty on purpose of behaviour: without the base call, the Enter key does not end the dialog.
void CLauncherDlg::OnOK()
{
}

// FALSE leaves the Escape key to normal dispatch but keeps it from the base class, whose dialog
// handling would turn it into a cancel.
BOOL CLauncherDlg::PreTranslateMessage(MSG* pMsg)
{
    // Escape does not end the launcher.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        return FALSE;
    return CKemDialog::PreTranslateMessage(pMsg);
}

// Can be called repeatedly: each row's old label is freed and the row disabled before it is looked
// up again, so a command that is no longer offered loses its row.
void CLauncherDlg::UpdateItems()
{
    int count = m_pManager ? m_pManager->GetCommandCount() : 0;
    for (int row = 0; m_items[row].nID != -1; ++row) {
        LAUNCHER_ITEM& item = m_items[row];
        free(item.pszLabel);
        item.pszLabel = nullptr;
        item.bEnabled = FALSE;
        if (IsGroup(item.nID))
            continue;
        if (IsOwnItem(item.nID)) {
            CString text;
            KemGetString(OwnLabel(item.nID), text);
            item.pszLabel = _strdup(text);
            item.bEnabled = TRUE;
            continue;
        }
        // The first command with the row's id wins. ExecuteItem searches in the same order with
        // the same test, so the label shown belongs to the command that runs. A command without a
        // name still enables its row.
        for (int i = 0; i < count; ++i) {
            PLGFNC_COMMANDINFO command = {};
            PLG_PLGINFO info = {};
            if (!m_pManager->GetCommandInfo(i, &command, &info) || command.nCommandID != item.nID)
                continue;
            if (command.lpszName)
                item.pszLabel = _strdup(command.lpszName);
            item.bEnabled = TRUE;
            break;
        }
    }
}

// Group rows are never hit, because UpdateItems leaves them disabled.
int CLauncherDlg::HitTest(int x, int y) const
{
    POINT pt = {x, y};
    for (int row = 0; m_items[row].nID != -1; ++row) {
        if (!m_items[row].bEnabled)
            continue;
        RECT r = ClientRectOf(row);
        if (PtInRect(&r, pt))
            return row;
    }
    return EndRow();
}

// The launcher's own items answer FALSE even when they did something; InvokeAndCheck relies on
// this to count only plug-in commands as able to cover the launcher.
BOOL CLauncherDlg::ExecuteItem(int row)
{
    if (row < 0 || row >= EndRow())
        return FALSE;
    int id = m_items[row].nID;
    switch (id) {
    case -1:
        return FALSE;
    case LAUNCHER_ID_HELP:
        KemHelp(m_hWnd, LAUNCHER_HELP_ID);
        return FALSE;
    case LAUNCHER_ID_WEB: {
        CString address;
        if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address) && IsWebAddress(address))
            ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
        return FALSE;
    }
    case LAUNCHER_ID_CLOSE:
        // Posted, not sent, so that the mouse handler that led here finishes before the window
        // closes.
        PostMessage(WM_CLOSE);
        return FALSE;
    case LAUNCHER_ID_OPTIONS:
        RunOptions(this);
        return FALSE;
    }
    // Rows hold command ids, not manager indexes, so the index is looked up at each run.
    int count = m_pManager ? m_pManager->GetCommandCount() : 0;
    for (int i = 0; i < count; ++i) {
        PLGFNC_COMMANDINFO command = {};
        PLG_PLGINFO info = {};
        if (!m_pManager->GetCommandInfo(i, &command, &info) || command.nCommandID != id)
            continue;
        bool result = false;
        // Function plug-ins use the media plug-ins, which load on this
        // thread: a decode thread of theirs must never be the first to ask.
        LoadMediaPlugins();
        // The plug-in's result is not passed on: TRUE below means that the command was invoked,
        // not that it succeeded.
        m_pManager->InvokeCommand(i, m_hWnd, 0, nullptr, result);
        return TRUE;
    }
    return FALSE;
}

BOOL CLauncherDlg::InvokeAndCheck(int row)
{
    // A frame that opens over the launcher disables it; the launcher is
    // enabled for the call so that the outcome can be seen.
    BOOL wasEnabled = IsWindowEnabled();
    EnableWindow(TRUE);
    BOOL invoked = ExecuteItem(row);
    BOOL covered = invoked && !IsWindowEnabled();
    // If the launcher came in disabled and no frame took over, that state is restored. If a frame
    // did, it has disabled the launcher itself and nothing is to be undone.
    if (!covered && !wasEnabled)
        EnableWindow(FALSE);
    return covered;
}

BOOL CLauncherDlg::RunRegisteredCommand(BOOL run)
{
    CString key = RegistryKey();
    DWORD id = 0;
    KemGetRegValue(HKEY_CURRENT_USER, key, "RunOnce", &id);
    if (id == 0)
        return FALSE;
    int row = RowOf((int)id);
    bool offered = row >= 0 && m_items[row].bEnabled;
    if (!run)
        return offered;
    // Cleared before the command runs, and also when no row offers it, so that a command that
    // fails, or a nested call during the run, cannot start it a second time.
    KemSetRegValue(HKEY_CURRENT_USER, key, "RunOnce", (DWORD)0);
    if (!offered)
        return FALSE;
    CKemWaitCursor wait;
    return InvokeAndCheck(row);
}

void CLauncherDlg::OnMouseMove(POINT pt)
{
    int row = HitTest(pt.x, pt.y);
    if (row != m_nHoverRow) {
        InvalidateRow(m_nHoverRow);
        InvalidateRow(row);
        m_nHoverRow = row;
    }
    // While the button is down, the capture taken by OnLButtonDown has to last until the release;
    // only the hover row follows the mouse.
    if (m_bPressed)
        return;
    // The capture is held while the mouse is over an item, so that a move straight out of the
    // window is still reported and the hover picture can be cleared. It is taken again if another
    // window got it meanwhile.
    if (row == EndRow()) {
        if (m_bCaptured && ::GetCapture() == m_hWnd)
            ReleaseCapture();
        m_bCaptured = FALSE;
    } else if (!m_bCaptured || ::GetCapture() != m_hWnd) {
        SetCapture();
        m_bCaptured = TRUE;
    }
}

void CLauncherDlg::OnLButtonDown(POINT pt)
{
    // The check box gives up the focus.
    if (m_wndStartup.m_hWnd) {
        m_wndStartup.EnableWindow(FALSE);
        SetFocus();
        m_wndStartup.EnableWindow(TRUE);
    }
    // A press beside the items gives the end row; the capture is still taken, and OnLButtonUp then
    // runs nothing.
    m_nPressedRow = HitTest(pt.x, pt.y);
    InvalidateRow(m_nPressedRow);
    m_bPressed = TRUE;
    SetCapture();
}

void CLauncherDlg::OnLButtonUp(POINT pt)
{
    CKemWaitCursor wait;
    m_bPressed = FALSE;
    // Released before the item runs, since a command may open windows that need the mouse.
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    m_bCaptured = FALSE;
    int pressed = m_nPressedRow;
    // Both rows are reset and the item is repainted at once, because the command below may run for
    // long and would otherwise leave it looking pressed.
    m_nHoverRow = m_nPressedRow = EndRow();
    if (pressed != EndRow()) {
        InvalidateRow(pressed);
        UpdateWindow();
        // The release must be on the row that was pressed: pressing row 8 and letting go over row
        // 9 runs neither.
        if (HitTest(pt.x, pt.y) == pressed)
            ExecuteItem(pressed);
    }
}

void CLauncherDlg::OnDestroy()
{
    CloseSplash();
    CString key = RegistryKey();
    DWORD stored = 0;
    KemGetRegValue(HKEY_CURRENT_USER, key, "Startup", &stored);
    // Runs before the base class sees WM_DESTROY, while the check box still exists and can be
    // asked.
    BOOL checked = m_wndStartup.m_hWnd && m_wndStartup.GetCheck() == BST_CHECKED;
    // A stored command survives while the box stays checked: checked with 1600 stored writes
    // nothing, checked with 0 stored writes 1900, unchecked writes 0. The registry is read afresh
    // because m_nStartCommand may have become 0 or -1 in OnInitDialog.
    if (!checked || stored == 0)
        KemSetRegValue(HKEY_CURRENT_USER, key, "Startup", (DWORD)(checked ? LAUNCHER_ID_BROWSE : 0));
}

LRESULT CLauncherDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The casts to short keep the sign: while the mouse is captured, points left of or above the
    // client area are negative, and 0xFFFF must become -1, not 65535.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_PAINT:
        Paint();
        return 0;
    case WM_LAUNCHER_READYMEDIA:
        LoadMediaPlugins();
        return 0;
    case WM_NCPAINT:
        // No window frame is drawn while a start command is in force or a "RunOnce" command waits.
        // The FALSE call only looks; it does not clear the value.
        if (m_nStartCommand != 0 || RunRegisteredCommand(FALSE))
            return 0;
        break;
    case WM_SHOWWINDOW: {
        // The base class handles the showing first, so the splash goes only after that.
        LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
        if (wParam)
            CloseSplash();
        return r;
    }
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        break;
    case WM_LBUTTONDOWN:
        OnLButtonDown(pt);
        break;
    case WM_LBUTTONUP:
        OnLButtonUp(pt);
        break;
    case WM_HELP:
        KemHelp(m_hWnd, LAUNCHER_HELP_ID);
        break;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_KEM_GETSYSCMDBTNINF:
        if (auto* info = (tagKemSysCmdBtnInf*)lParam) {
            info->nImage = 50;
            CString text;
            KemGetString(20322, text);
            lstrcpynA(info->szText, text, sizeof info->szText);
        }
        return 0;
    // Answers 1 when a pending "RunOnce" command has just opened a frame over the launcher, and 0
    // when none did.
    case WM_KEM_PRECLOSEFNPWND:
        return RunRegisteredCommand(TRUE) ? 1 : 0;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
