/*
 * Implements the window tree of a picture editor: a frame with a menu bar, in it a client pane,
 * and there a tool pane holding the picture view beside a right column for a filter. Sizes flow
 * down from the client pane's WM_SIZE through Layout. Commands flow up: the button panel passes on
 * to the tool pane, that one to the frame, which tries its own switch, its base class and then the
 * view. The filter manager and host flags must be set before CreateClientWindows;
 * DestroyClientWindows takes the tree down. CBrowserPlace stands apart and keeps three album
 * settings.
 */
#include "editframe.h"
#include "errorbox.h"
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/about.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <shellapi.h>
#include <kemuictl/draw.h>
#include <kemuictl/menubar.h>
#include <string.h>

namespace {

const int kRightWidth = 213;
const int kGap = 2;

// The base class's handling of a message, then the default procedure when
// the base has none.
template <class Base, class Self>
LRESULT BaseHandling(Self* self, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The qualified name calls the base's version without virtual dispatch; a plain call would
    // come straight back to the override that asked.
    if (!self->Base::OnWndMsg(message, wParam, lParam, &result))
        result = self->DefWindowProc(message, wParam, lParam);
    return result;
}

// A null target or one without a window counts as not handled, so a link of the command chain may
// be unset before creation and after destruction.
BOOL RouteTo(CWnd* target, UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    return target && target->GetSafeHwnd() && target->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

}  // namespace

// --- CEditFrameWnd ---------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CEditFrameWnd, CKemFnpFrameWnd)

CEditFrameWnd::CEditFrameWnd(HINSTANCE hResource)
    : m_hResource(hResource), m_pFilterMgr(nullptr), m_dwHostFlags(0), m_pClientPane(nullptr),
      m_pRightPane(nullptr), m_pPlaceholder(nullptr), m_hFilter(nullptr)
{
    memset(&m_cs, 0, sizeof m_cs);
}

CEditFrameWnd::~CEditFrameWnd()
{
    delete m_pPlaceholder;
    delete m_pClientPane;
}

RECT CEditFrameWnd::RightPaneRect()
{
    CRect rc;
    if (m_pClientPane && m_pClientPane->GetSafeHwnd())
        m_pClientPane->GetClientRect(&rc);
    RECT r = {rc.Width() - kRightWidth, 0, rc.Width(), rc.Height()};
    return r;
}

BOOL CEditFrameWnd::MakePlaceholder()
{
    delete m_pPlaceholder;
    m_pPlaceholder = new CKemPaneWnd;
    if (!m_pPlaceholder->CreateKem(RightPaneRect(), m_pClientPane, (UINT)-1, WS_CHILD | WS_VISIBLE)) {
        delete m_pPlaceholder;
        m_pPlaceholder = nullptr;
        return FALSE;
    }
    // Both pointers now name one object, which is deleted through m_pPlaceholder.
    m_pRightPane = m_pPlaceholder;
    return TRUE;
}

// Builds the tree from the outside in, as each window needs its parent first. The objects passed
// in are deleted by DestroyClientWindows, and after FALSE the windows made so far are still there
// for it to take down.
BOOL CEditFrameWnd::CreateClientWindows(CToolBarPane* pToolWnd, CRoundCtrlWnd* pView)
{
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
    CRect client;
    GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    delete m_pClientPane;
    m_pClientPane = new CClientFrameWnd;
    if (!m_pClientPane->Create(nullptr, nullptr, child, client, this, (UINT)-1))
        return FALSE;
    // Must come before CreateKem: creating the window runs the pane's WM_CREATE, which makes the
    // buttons, and by then the owner, manager and flags have to be in place.
    pToolWnd->SetOwner(this, m_pFilterMgr, m_dwHostFlags);
    if (!pToolWnd->CreateKem(CRect(0, 0, w - kRightWidth, h), m_pClientPane, (UINT)-1, child))
        return FALSE;
    if (!MakePlaceholder())
        return FALSE;
    // The view is a child of the tool pane, not of the client pane. Because the tool pane starts
    // at 0,0 the two share coordinates, and Layout can place both from one set of rectangles.
    if (!pView->CreateKem(CRect(8, 12, w - 221, h - 46), pToolWnd, (UINT)-1, child))
        return FALSE;
    // Lays the panes out at once and so replaces the rectangles used for creation.
    m_pClientPane->SetPanes(pView, m_pPlaceholder, pToolWnd);
    return TRUE;
}

// The view goes first because it is a child of the tool pane, whose destruction would take the
// view's window along. Both objects are deleted here, so the caller must drop its pointers.
void CEditFrameWnd::DestroyClientWindows(CWnd* pView, CWnd* pToolWnd)
{
    for (CWnd* w : {pView, pToolWnd})
        if (w) {
            w->DestroyWindow();
            delete w;
        }
    if (m_hFilter && m_pFilterMgr)
        m_pFilterMgr->DestroyPane(m_hFilter);
    m_hFilter = nullptr;
    m_pRightPane = nullptr;
    if (m_pPlaceholder) {
        m_pPlaceholder->DestroyWindow();
        delete m_pPlaceholder;
        m_pPlaceholder = nullptr;
    }
    if (m_pClientPane) {
        m_pClientPane->DestroyWindow();
        delete m_pClientPane;
        m_pClientPane = nullptr;
    }
}

HWND CEditFrameWnd::CreateEditWnd(CREATESTRUCT* cs)
{
    // Of the caller's structure the parent alone is kept; NotifyCallerClosed later posts to it.
    // Without a parent there is no notice.
    m_cs.hwndParent = cs ? cs->hwndParent : nullptr;
    if (!CreateFnpWnd("", m_cs.hwndParent))
        return nullptr;
    return m_hWnd;
}

BOOL CEditFrameWnd::OpenWithBitmap(const char* path, HBITMAP)
{
    SetWindowText(path ? path : "");
    return FALSE;
}

BOOL CEditFrameWnd::OpenFile(const char* path)
{
    SetWindowText(path ? path : "");
    return FALSE;
}

BOOL CEditFrameWnd::DestroyEditWnd() { return FALSE; }

// Returns TRUE when the id is known here, even if nothing was done, as for saving without changes.
// FALSE lets OnCmdMsg look further.
BOOL CEditFrameWnd::OnEditCommand(UINT nID)
{
    switch (nID) {
    case ID_EDIT_CLOSE: OnCloseCommand(); break;
    case ID_EDIT_PROPERTIES: OnProperties(); break;
    case ID_EDIT_SAVE:
        if (HasChanges())
            OnSave();
        break;
    case ID_EDIT_SAVEAS: OnSaveAs(); break;
    case ID_EDIT_HELP: OnHelpTopic(); break;
    case ID_EDIT_WEBPAGE: {
        CString address;
        KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address);
        // ShellExecute would also start a program or open a folder, so the configured string must
        // pass as a web address first.
        if (KemIsWebAddress(address))
            ::ShellExecuteA(m_hWnd, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
        break;
    }
    case ID_EDIT_ABOUT: CKemAboutWnd::CreateAboutWnd(this); break;
    case ID_FLT_APPLY: OnApplyFilter(); break;
    case ID_FLT_CANCEL:
    case ID_FLT_CLOSE: ClosePane(); break;
    default:
        // Ids from the base to base + 100, both included, are filter commands; AddFilterMenuItem
        // builds them as the base plus the filter's kind.
        if (nID < PLGFLT_MENU_COMMAND_BASE || nID > PLGFLT_MENU_COMMAND_BASE + 100)
            return FALSE;
        OnFilterCommand(nID);
    }
    return TRUE;
}

BOOL CEditFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A non-null pHandlerInfo asks who would handle the command, and other codes ask for such
    // things as its menu state; neither may run it.
    if (nCode == CN_COMMAND && !pHandlerInfo && OnEditCommand(nID))
        return TRUE;
    if (CKemFnpFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return RouteTo(GetEditView(), nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CEditFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        return OnCreateFrame();
    }
    case WM_CLOSE:
        if (!OnCloseQuery())
            return 0;
        break;
    case WM_DESTROY: {
        // WM_DESTROY reaches a parent while its child windows still exist, so OnDestroyFrame runs
        // before the base. The result is kept in r so that nothing here uses the object after
        // OnFrameGone.
        OnDestroyFrame();
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        OnFrameGone();
        return r;
    }
    case WM_HELP:
        if (::GetCapture())
            return FALSE;
        OnHelpTopic();
        return TRUE;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}

void CEditFrameWnd::OnHelpTopic()
{
    PLGFLT_FILTERINFO info = {};
    if (m_hFilter && m_pFilterMgr)
        m_pFilterMgr->GetFilterInfo(m_hFilter, &info);
    KemHelp(m_hWnd, EditorHelpTopic(m_hFilter != nullptr, info.dwKind));
}

BOOL CEditFrameWnd::CreateMenuBar(UINT captionImage, UINT ownMenu)
{
    if (!SetToolCaptionImg(nullptr, nullptr, captionImage))
        return FALSE;
    CKemToolBar* bar = GetToolBar();
    tagKemImageList top = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList menu = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    // The order of the rows is the order of the menus, and the calls below address them by that
    // index: 1 takes the save items, 4 help and about. The third row carries the caller's text id.
    // All but the last start grayed.
    const struct { UINT text; UINT flags; UINT id; UINT image; } tops[5] = {
        {20429, MF_GRAYED, ID_EDIT_PROPERTIES, 0}, {20463, MF_POPUP | MF_GRAYED, 0, 7},
        {ownMenu, MF_POPUP | MF_GRAYED, 0, 8},     {20211, MF_POPUP | MF_GRAYED, 0, 9},
        {20255, MF_POPUP | MF_RIGHTJUSTIFY, 0, 6},
    };
    for (UINT i = 0; i < 5; ++i)
        if (!bar->InsertMenu(i, tops[i].flags, tops[i].id, EditorGloss(tops[i].text), &top, tops[i].image))
            return FALSE;
    bar->AppendMenuItem(1, 0, ID_EDIT_SAVE, EditorGloss(20394), &menu, 48);
    bar->AppendMenuItem(1, 0, ID_EDIT_SAVEAS, EditorGloss(20465), &menu, 49);
    bar->AppendMenuItem(4, 0, ID_EDIT_HELP, EditorGloss(20275), &menu, 26);
    AddMenuSeparator(4);
    bar->AppendMenuItem(4, 0, ID_EDIT_WEBPAGE, EditorGloss(20381), &menu, 27);
    AddMenuSeparator(4);
    bar->AppendMenuItem(4, 0, ID_EDIT_ABOUT, EditorGloss(20004), &menu, 29);
    return TRUE;
}

void CEditFrameWnd::EnableTopMenus(UINT first, UINT last, BOOL bEnable)
{
    CKemToolBar* bar = GetToolBar();
    for (UINT i = first; i <= last; ++i) {
        UINT state = bar->GetMenuState(i);
        if (state == (UINT)-1)
            continue;
        // Changes the gray bit alone and keeps the others, such as MF_POPUP.
        UINT wanted = bEnable ? (state & ~MF_GRAYED) : (state | MF_GRAYED);
        if (wanted != state)
            bar->ModifyMenu(i, 0x01, wanted, 0, nullptr, nullptr, 0);
    }
    bar->Invalidate(FALSE);
}

// Posts rather than sends, so this window does not wait for the caller to react. Both flags are
// brought to 0 or 1, and IsWindow covers a caller closed in the meantime.
void CEditFrameWnd::NotifyCallerClosed(BOOL bSaved, BOOL bChanged)
{
    if (m_cs.hwndParent && ::IsWindow(m_cs.hwndParent))
        ::PostMessage(m_cs.hwndParent, WM_KEM_EDITORCLOSED, bSaved ? 1 : 0, bChanged ? 1 : 0);
}
int CEditFrameWnd::ReservedOperation2(WPARAM, LPARAM) { return 0; }
int CEditFrameWnd::ReservedOperation1(WPARAM) { return -1; }
// CreateClientWindows passes the manager on to the tool pane, so a later call here does not reach
// that pane.
void CEditFrameWnd::SetFilterManager(CImageFilterPlgMgr* pManager) { m_pFilterMgr = pManager; }
void CEditFrameWnd::SetHostFlags(DWORD dwFlags) { m_dwHostFlags = dwFlags; }

void CEditFrameWnd::AddFilterMenuItem(UINT kind, UINT position, const tagKemImageList* images, UINT image)
{
    if (!m_pFilterMgr)
        return;
    PLGFLT_FILTERINFO info = {};
    if (!m_pFilterMgr->EnumFilter(&info, kind, 1))
        return;
    CString name;
    KemGetString(info.nNameID, name);
    GetToolBar()->AppendMenuItem(position, 0, PLGFLT_MENU_COMMAND_BASE + info.dwKind, FilterMenuText(name), images,
                                 image);
}

CString CEditFrameWnd::FilterMenuText(const char* name)
{
    CString text(name ? name : "");
    // A single & in a menu text marks the next letter as its shortcut. "Black & White" becomes
    // "Black && White" and shows one &.
    text.Replace("&", "&&");
    return text;
}

void CEditFrameWnd::AddMenuSeparator(UINT position)
{
    GetToolBar()->AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
}

CString CEditFrameWnd::CaptionFromPath(const char* path, float zoom)
{
    char name[_MAX_FNAME] = "", ext[_MAX_EXT] = "";
    _splitpath(path ? path : "", nullptr, nullptr, name, ext);
    CString caption;
    // Zoom 0 means that no percentage is shown. Adding 0.5 rounds to the nearest percent: 0.667
    // gives 66.7 + 0.5, cut to 67.
    if (zoom != 0.0f)
        caption.Format("%s%s - %d%%", name, ext, (int)(zoom * 100.0f + 0.5f));
    else
        caption.Format("%s%s", name, ext);
    return caption;
}

void CEditFrameWnd::SetCaptionFromPath(const char* path, float zoom)
{
    SetWindowText(CaptionFromPath(path, zoom));
    ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
}

// --- CClientFrameWnd -------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CClientFrameWnd, CKemFnpPaneWnd)

CClientFrameWnd::CClientFrameWnd() : m_pToolWnd(nullptr), m_pCommandTarget(nullptr), m_nBottomStrip(35)
{
    m_nRightWidth = kRightWidth;
    m_nGap = kGap;
}

CClientFrameWnd::~CClientFrameWnd() {}

// Reports no children, because the panes are made by CEditFrameWnd and arrive through SetPanes.
BOOL CClientFrameWnd::GetChildren(CWnd** left, CWnd** right)
{
    *left = *right = nullptr;
    return TRUE;
}

// Keeps the pointers without owning them. It must follow Create, whose WM_CREATE clears them.
void CClientFrameWnd::SetPanes(CWnd* pView, CWnd* pRightPane, CWnd* pToolWnd)
{
    m_pLeft = pView;
    m_pRight = pRightPane;
    m_pToolWnd = pToolWnd;
    if (m_hWnd) {
        CRect rc;
        GetClientRect(&rc);
        Layout(rc.Width(), rc.Height());
    }
}

void CClientFrameWnd::ClearPanes()
{
    m_pLeft = m_pRight = m_pToolWnd = nullptr;
}

// For 1000 by 600 the tool pane is 785 wide, the view runs from 8,12 to 777,565 and the right
// column from 787 to 1000. The view thus leaves 8 pixels on either side of the tool pane, 12 above
// and 35 below.
void CClientFrameWnd::LayoutRects(int cx, int cy, RECT* tool, RECT* view, RECT* right)
{
    int toolWidth = cx - kGap - kRightWidth;
    SetRect(tool, 0, 0, toolWidth, cy);
    SetRect(view, 8, 12, 8 + toolWidth - 16, 12 + cy - 35 - 12);
    SetRect(right, cx - kRightWidth, 0, cx, cy);
}

void CClientFrameWnd::Layout(int cx, int cy)
{
    // Until all three panes are known nothing moves, which covers a WM_SIZE that arrives before
    // SetPanes.
    if (!m_pToolWnd || !m_pLeft || !m_pRight)
        return;
    RECT rects[3];
    LayoutRects(cx, cy, &rects[0], &rects[1], &rects[2]);
    CWnd* windows[3] = {m_pToolWnd, m_pLeft, m_pRight};
    for (int i = 0; i < 3; ++i) {
        if (!windows[i]->GetSafeHwnd())
            continue;
        const RECT& r = rects[i];
        windows[i]->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                 SWP_NOZORDER | SWP_NOACTIVATE);
        windows[i]->InvalidateRect(nullptr, TRUE);
        windows[i]->UpdateWindow();
    }
}

BOOL CClientFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CKemFnpPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return RouteTo(m_pCommandTarget, nID, nCode, pExtra, pHandlerInfo);
}

LRESULT CClientFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        m_pCommandTarget = CWnd::FromHandle(::GetParent(m_hWnd));
        ClearPanes();
        return CKemFnpPaneWnd::WindowProc(message, wParam, lParam);
    }
    case WM_DESTROY: {
        LRESULT r = CKemFnpPaneWnd::WindowProc(message, wParam, lParam);
        ClearPanes();
        m_pCommandTarget = nullptr;
        return r;
    }
    case WM_SIZE:
        // Goes to DefWindowProc and past the base class, so that the Layout call below is what
        // places the panes.
        DefWindowProc(message, wParam, lParam);
        Layout((short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    }
    return CKemFnpPaneWnd::WindowProc(message, wParam, lParam);
}

// --- CToolPanel ------------------------------------------------------------------------

BOOL CToolPanel::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CKemPanel::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return RouteTo(m_pOwner, nID, nCode, pExtra, pHandlerInfo);
}

BOOL CToolPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The parent is the tool pane, so a button's command climbs from the panel to it and from
    // there to the frame.
    if (message == WM_CREATE)
        m_pOwner = CWnd::FromHandle(::GetParent(m_hWnd));
    return CKemPanel::OnWndMsg(message, wParam, lParam, pResult);
}

// --- CToolBarPane ----------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CToolBarPane, CKemPaneWnd)

CToolBarPane::CToolBarPane(HINSTANCE hResource)
    : m_hResource(hResource), m_pOwner(nullptr), m_pFilterMgr(nullptr), m_dwHostFlags(0), m_nNextX(10), m_nPushY(1)
{
}

// Covers buttons left without a WM_DESTROY; after one, DestroyButtons has emptied both lists and
// nothing is deleted twice.
CToolBarPane::~CToolBarPane()
{
    for (CKemBitmapButton* b : m_pushButtons)
        delete b;
    for (CKemBumpyButton* b : m_toggleButtons)
        delete b;
}

BOOL CToolBarPane::SetOwner(CWnd* pOwner, CImageFilterPlgMgr* pManager, DWORD dwHostFlags)
{
    m_pOwner = pOwner;
    m_pFilterMgr = pManager;
    m_dwHostFlags = dwHostFlags;
    return TRUE;
}

void CToolBarPane::EnablePush(UINT command, BOOL bEnable)
{
    CWnd* b = FindButton(command);
    // The ! on both sides turns the values into 0 or 1, so an enabled button and a bEnable of 5
    // count as equal. EnableWindow is thus called on a change alone.
    if (b && b->GetSafeHwnd() && !b->IsWindowEnabled() != !bEnable)
        b->EnableWindow(bEnable);
}

BOOL CToolBarPane::AddPushButton(UINT image, UINT command)
{
    CKemBitmapButton* button = new CKemBitmapButton;
    if (!button->CreateKem(image, m_nNextX, m_nPushY, &m_wndPanel, command, 0x5603000B)) {
        delete button;
        return FALSE;
    }
    m_pushButtons.push_back(button);
    m_nNextX += 30;
    return TRUE;
}

BOOL CToolBarPane::AddToggleButton(UINT image, UINT command)
{
    CKemBumpyButton* button = new CKemBumpyButton;
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_TOOLBTN", 0, 0}, (int)image};
    BOOL ok = button->CreateKem(&icon, nullptr, CPoint(m_nNextX, 3), &m_wndPanel, command, 0x5601000B);
    // Unlike a push button, this one stays in the list and takes its 30 pixels even if creation
    // failed; GetToggleButton passes over one without a window.
    m_toggleButtons.push_back(button);
    m_nNextX += 30;
    return ok;
}

BOOL CToolBarPane::AddSeparator()
{
    // The line lies 4 pixels into a gap of 16. After two buttons from x = 10 the next x is 70, so
    // the line is at 74 and the next button at 86.
    m_separators.push_back((UINT)(m_nNextX + 4));
    m_nNextX += 16;
    return TRUE;
}

BOOL CToolBarPane::ApplySeparators()
{
    if (m_separators.empty())
        return FALSE;
    // Hands over the whole list, so call it after the last AddSeparator.
    return m_wndPanel.SetSeparatorPos(m_separators.data(), (UINT)m_separators.size());
}

// The strip sits at the bottom, 4 pixels from the edges, and keeps the panel's present height. A
// pane of 785 by 600 and a panel 30 high give 4, 566, 781, 596.
RECT CToolBarPane::GetPanelRect(int cx, int cy)
{
    int height = 0;
    if (m_wndPanel.GetSafeHwnd()) {
        CRect rc;
        m_wndPanel.GetWindowRect(&rc);
        height = rc.Height();
    }
    RECT r = {4, cy - height - 4, cx - 4, cy - 4};
    return r;
}

CKemBitmapButton* CToolBarPane::GetPushButton(UINT command) const
{
    for (CKemBitmapButton* b : m_pushButtons)
        if (b->GetSafeHwnd() && (UINT)b->GetDlgCtrlID() == command)
            return b;
    return nullptr;
}

CKemBumpyButton* CToolBarPane::GetToggleButton(UINT command) const
{
    for (CKemBumpyButton* b : m_toggleButtons)
        if (b->GetSafeHwnd() && (UINT)b->GetDlgCtrlID() == command)
            return b;
    return nullptr;
}

void CToolBarPane::DestroyButtons()
{
    for (CKemBitmapButton* b : m_pushButtons) {
        b->DestroyWindow();
        delete b;
    }
    for (CKemBumpyButton* b : m_toggleButtons) {
        b->DestroyWindow();
        delete b;
    }
    m_pushButtons.clear();
    m_toggleButtons.clear();
}

BOOL CToolBarPane::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CKemPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return RouteTo(m_pOwner, nID, nCode, pExtra, pHandlerInfo);
}

BOOL CToolBarPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        *pResult = BaseHandling<CKemPaneWnd>(this, message, wParam, lParam);
        if (*pResult != -1) {
            // The panel comes before the buttons, because it is their parent window. The result of
            // CreateButtons becomes that of WM_CREATE, where -1 stops the creation.
            m_wndPanel.CreateKem(0, 0, 0, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
            *pResult = CreateButtons();
        }
        return TRUE;
    case WM_SIZE: {
        *pResult = BaseHandling<CKemPaneWnd>(this, message, wParam, lParam);
        if (m_wndPanel.GetSafeHwnd()) {
            RECT r = GetPanelRect((short)LOWORD(lParam), (short)HIWORD(lParam));
            m_wndPanel.SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                    SWP_NOZORDER | SWP_NOACTIVATE);
            m_wndPanel.InvalidateRect(nullptr, TRUE);
            m_wndPanel.UpdateWindow();
        }
        return TRUE;
    }
    case WM_DESTROY:
        DestroyButtons();
        *pResult = BaseHandling<CKemPaneWnd>(this, message, wParam, lParam);
        return TRUE;
    }
    return CKemPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// --- CRoundCtrlWnd ---------------------------------------------------------------------

CRoundCtrlWnd::CRoundCtrlWnd() : m_pFilterPane(nullptr), m_dwPaneFlags(0) {}

CRoundCtrlWnd::~CRoundCtrlWnd() {}

// Brings each side to a multiple of 4 plus 1, then takes 4 off all around. For 102 by 80 the right
// edge is 102 - 2 + 1 = 101 and the bottom 81; the inset leaves 4, 4, 97, 77.
RECT CRoundCtrlWnd::InsideRect(int w, int h)
{
    RECT r = {0, 0, w, h};
    r.right = r.right - w % 4 + 1;
    r.bottom = r.bottom - h % 4 + 1;
    InflateRect(&r, -4, -4);
    return r;
}

// Splits the client area by a rounded rectangle: its inside, all that lies around it, and the
// corner pieces between its box and its curves. Must run again after each size change.
void CRoundCtrlWnd::BuildRegions()
{
    m_rgnInside.DeleteObject();
    m_rgnOutside.DeleteObject();
    m_rgnCorner.DeleteObject();
    CRect client;
    if (m_hWnd)
        GetClientRect(&client);
    RECT r = InsideBox(client.Width(), client.Height());
    m_rgnInside.CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, 20, 20);
    // CombineRgn writes into an existing region, so the rectangle is made first and then serves as
    // both source and target.
    m_rgnOutside.CreateRectRgnIndirect(&client);
    m_rgnOutside.CombineRgn(&m_rgnOutside, &m_rgnInside, RGN_DIFF);
    m_rgnCorner.CreateRectRgnIndirect(&r);
    m_rgnCorner.CombineRgn(&m_rgnCorner, &m_rgnInside, RGN_DIFF);
}

void CRoundCtrlWnd::SetFilterPane(CWnd* pPane, DWORD dwFlags)
{
    m_pFilterPane = pPane;
    m_dwPaneFlags = dwFlags;
}

// Paints what lies around the rounded area and leaves the inside alone, so that the picture there
// is not wiped before it is drawn.
BOOL CRoundCtrlWnd::EraseBorder(HDC hdc)
{
    RECT clip;
    ::GetClipBox(hdc, &clip);
    if (m_rgnOutside.GetSafeHandle())
        ::SelectClipRgn(hdc, (HRGN)m_rgnOutside.GetSafeHandle());
    CRect client;
    GetClientRect(&client);
    POINT origin = {0, 0};
    KemDrawBkGround(CDC::FromHandle(hdc), -1, &client, &origin);
    if (m_rgnInside.GetSafeHandle()) {
        RECT box;
        m_rgnInside.GetRgnBox(&box);
        // The clip still excludes the inside, so the 2 pixel line cannot cover it. NULL_BRUSH
        // keeps the shape unfilled.
        HPEN pen = ::CreatePen(PS_SOLID, 2, RGB(113, 208, 179));
        HGDIOBJ oldPen = ::SelectObject(hdc, pen);
        HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
        ::RoundRect(hdc, box.left - 1, box.top - 1, box.right + 2, box.bottom + 2, 20, 20);
        ::SelectObject(hdc, oldBrush);
        ::SelectObject(hdc, oldPen);
        ::DeleteObject(pen);
    }
    // Puts back the bounding box of the clip found on entry, not its exact shape.
    HRGN restore = ::CreateRectRgnIndirect(&clip);
    ::SelectClipRgn(hdc, restore);
    ::DeleteObject(restore);
    return TRUE;
}

BOOL CRoundCtrlWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
    case WM_SIZE:
        *pResult = BaseHandling<CKemCtrlWnd>(this, message, wParam, lParam);
        BuildRegions();
        return TRUE;
    case WM_DESTROY:
        *pResult = BaseHandling<CKemCtrlWnd>(this, message, wParam, lParam);
        m_rgnInside.DeleteObject();
        m_rgnOutside.DeleteObject();
        m_rgnCorner.DeleteObject();
        ClearFilterPane();
        return TRUE;
    case WM_ERASEBKGND:
        *pResult = EraseBorder((HDC)wParam);
        return TRUE;
    }
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// CBrowserPlace

CBrowserPlace::CBrowserPlace() : m_dwType(0)
{
    // The three flags record which settings could be read.
    m_bAlbum = KemGetAlbumValue("CurrentAlbum", m_strAlbum);
    m_bFolder = KemGetAlbumValue("CurrentFolder", m_strFolder);
    m_bType = KemGetAlbumValue("AlbumType", &m_dwType);
}

// A setting that could not be read is not written, since an empty text or a zero would otherwise
// appear where there was no value.
void CBrowserPlace::Restore() const
{
    if (m_bAlbum)
        KemSetAlbumValue("CurrentAlbum", m_strAlbum);
    if (m_bFolder)
        KemSetAlbumValue("CurrentFolder", m_strFolder);
    if (m_bType)
        KemSetAlbumValue("AlbumType", m_dwType);
}
