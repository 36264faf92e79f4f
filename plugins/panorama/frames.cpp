// The two panorama frames, the album pane and the helpers the panes share.
#include "panorama.h"
#include <kemdefs.h>
#include <kemeditor.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuictl/draw.h>
#include <kemuifrw/about.h>
#include <kemuifrw/global.h>
#include <shellapi.h>
#include <commctrl.h>
#include "../common/fnpmodule.h"

namespace {

// The right pane as a view of the splitter.
class CPanoRightPane : public CRightPane {
    // CreateView in the frame's WM_CREATE makes the pane from its runtime class, so the class
    // needs dynamic creation. GetRightPane accepts it because it derives from CRightPane.
    DECLARE_DYNCREATE(CPanoRightPane)
};
IMPLEMENT_DYNCREATE(CPanoRightPane, CRightPane)

const DWORD kPaneStyle = WS_CHILD | WS_VISIBLE;

}  // namespace

IMPLEMENT_DYNCREATE(CLeftPane, CKemThumbnailPaneWnd)
IMPLEMENT_DYNAMIC(CPanoFrameBase, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CPanoFrame, CPanoFrameBase)
IMPLEMENT_DYNCREATE(CStitchFrame, CPanoFrameBase)

// ---- helpers ------------------------------------------------------------------

FNP_IMPLEMENT_INSTANCE(PanoramaInstance)

CString PanoText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// Measures the text as one line in the 12 point-size normal font on the desktop's device context,
// so the caller needs no window yet. DT_CALCRECT only fills the rectangle and draws nothing.
int PanoGetTextWidth(const char* text)
{
    CFont font;
    KemGetFont(&font, 12, FW_NORMAL, FALSE);
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetDC(desktop);
    // The old font is kept to be selected back before the context is released; otherwise the local
    // font would be destroyed while still in use there.
    HGDIOBJ old = ::SelectObject(dc, font.GetSafeHandle());
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | DT_SINGLELINE);
    ::SelectObject(dc, old);
    ::ReleaseDC(desktop, dc);
    return r.right - r.left;
}

namespace {
// One hook serves the whole module, not one frame. It starts as null, which means the real message
// box.
PanoMessageBoxHook s_boxHook;
}

void SetPanoMessageBox(PanoMessageBoxHook hook)
{
    s_boxHook = hook;
}

// With a hook set no box appears, and the hook's return value counts as the user's answer.
// QueryClose acts on it just as on a real click.
int PanoBox(CWnd* owner, const char* text, UINT style)
{
    return s_boxHook ? s_boxHook(owner, text, style) : KemMessageBox(owner, text, nullptr, style);
}

int PanoMessage(CWnd* owner, UINT id, UINT style, BOOL beep)
{
    if (beep)
        ::MessageBeep(MB_ICONHAND);
    return PanoBox(owner, PanoText(id), style);
}

// Ratio 1 gives 91 and ratio 2 gives 85. Any other value, 0 and negative ones included, gives 97.
int PanoQualityOfCompRatio(int ratio)
{
    return ratio == 1 ? 91 : ratio == 2 ? 85 : 97;
}

double PanoSizeFactor(int size)
{
    switch (size) {
    case PANO_SIZE_LARGE: return 1.0;
    case PANO_SIZE_MEDIUM: return 0.7;
    case PANO_SIZE_SMALL: return 0.5;
    }
    // An unknown size gives 0, which is no usable scale, so a caller can tell it from the three
    // real sizes.
    return 0;
}

// Builds the bottom row with its buttons at 0, 0; PanoLayoutPane gives them their real places
// later. The first button is a child of the panel while the corner button is a child of the pane
// itself. A negative panelIcon leaves the first button without a picture.
void PanoCreateBottom(CWnd* pane, CKemPanel& panel, CKemPushButton& inPanel, UINT panelText, UINT panelId,
                      int panelIcon, CKemPushButton& corner, UINT cornerText, UINT cornerId, int cornerIcon)
{
    panel.CreateKem(0, 0, 0, pane, (UINT)-1, 0x56000000);
    inPanel.CreateKem(PanoText(panelText), CPoint(0, 0), 80, &panel, panelId, 0x100002, 0x5601000B);
    if (panelIcon >= 0) {
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON12", 0, 0}, panelIcon};
        inPanel.SetImage(&icon);
    }
    corner.CreateKem(PanoText(cornerText), CPoint(0, 0), 140, pane, cornerId, 0x100004, 0x5601000B);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 0, 0}, cornerIcon};
    corner.SetImage(&icon);
}

// The three buttons get the ids base to base + 2 and stand 30 apart, at 10, 40 and 70. The
// caller's tips array must hold four entries: one for each button and the zero entry that ends the
// table.
void PanoCreateZoomButtons(CKemPanel& panel, CKemBitmapButton* buttons[3], int base, tagKemToolTipID* tips)
{
    for (int i = 0; i < 3; ++i) {
        buttons[i]->CreateKem(5 + i, 10 + 30 * i, 2, &panel, base + i, 0x5601000B);
        tips[i] = {base + i, i == 0 ? 20600 : i == 1 ? 20599 : 20217};
    }
    tips[3] = {0, 0};
    panel.SetToolTipIDTable(tips);
}

// The combo box starts 8 pixels after the label, whatever the language of the text. With a text 60
// wide the label runs from 8 to 68 and the combo box starts at 76.
void PanoCreateModeRow(CWnd* pane, CKemStatic& label, CKemComboBox& combo, int width,
                       std::initializer_list<UINT> items, int selected)
{
    CString text = PanoText(20533);
    int tw = PanoGetTextWidth(text);
    label.Create(text, WS_CHILD | WS_VISIBLE, CRect(8, 12, 8 + tw, 30), pane, 0xFFFF);
    combo.CreateKem(tw + 16, 8, width, pane, 1001, 0x56010000);
    for (UINT id : items)
        combo.AddString(PanoText(id));
    combo.SetCurSel(selected);
}

// Adds the names to whatever the array already holds. The drop handle is used up here: DragFinish
// frees it, so the caller must not touch it afterwards.
void PanoDroppedFiles(HDROP drop, CStringArray& files)
{
    UINT n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < n; ++i) {
        char name[MAX_PATH] = "";
        if (::DragQueryFileA(drop, i, name, MAX_PATH))
            files.Add(name);
    }
    ::DragFinish(drop);
}

// Turns a click routed through OnCmdMsg into a WM_COMMAND for the pane itself. The pane must
// handle each listed id before its base class sees the message, or MFC would route the command
// back through OnCmdMsg to here without end.
BOOL PanoForwardPanelClick(CWnd* pane, UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info,
                           std::initializer_list<UINT> ids)
{
    // MFC also calls OnCmdMsg to update the state of a command or to ask who handles it. Those
    // calls carry extra or info and must not set off the action.
    if (code != BN_CLICKED || extra || info || !pane->GetSafeHwnd())
        return FALSE;
    for (UINT each : ids)
        if (each == id) {
            pane->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
            return TRUE;
        }
    return FALSE;
}

// Works from the sizes of the existing controls, with gaps of 8. In a pane of 600 by 400 with a
// corner button 140 wide, the canvas is 584 by 310, the panel runs from 8 to 444 and the button
// starts at 452.
void PanoLayoutPane(int cx, int cy, CWnd* canvas, CWnd& corner, CKemPanel& panel, CWnd& inPanel)
{
    // Size messages can come before the controls exist, and the panes are created with an empty
    // rectangle, so such calls are ignored.
    if (cx <= 0 || cy <= 0 || !corner.GetSafeHwnd())
        return;
    if (canvas && canvas->GetSafeHwnd())
        canvas->MoveWindow(8, 38, cx - 16, cy - 90);
    CRect cr, pr, ir;
    corner.GetWindowRect(&cr);
    corner.SetWindowPos(nullptr, cx - cr.Width() - 8, cy - cr.Height() - 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    panel.GetWindowRect(&pr);
    int pw = cx - cr.Width() - 24;
    panel.MoveWindow(8, cy - pr.Height() - 8, pw, pr.Height());
    inPanel.GetWindowRect(&ir);
    // These coordinates are relative to the panel, the button's parent: 17 from its right edge and
    // centred in its height.
    inPanel.SetWindowPos(nullptr, pw - ir.Width() - 17, (pr.Height() - ir.Height()) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
}

// ---- album pane ------------------------------------------------------------------

CLeftPane::CLeftPane()
{
    if (GetCatalog())
        GetCatalog()->SetSupportType(1);
}

BOOL CLeftPane::GetApplyButtonName(CString& name) const
{
    name = PanoText(20009);
    return TRUE;
}

void CLeftPane::EnableAdd(BOOL enable)
{
    if (m_wndApply.GetSafeHwnd())
        m_wndApply.EnableWindow(enable);
}

BOOL CLeftPane::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info)
{
    // Id 1 is the command that OnWndMsg below handles, so the forwarded click ends there and does
    // not come back.
    return PanoForwardPanelClick(this, id, code, extra, info, {1}) ||
           CKemThumbnailPaneWnd::OnCmdMsg(id, code, extra, info);
}

BOOL CLeftPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The nearest window above that is not a child, which skips the splitter and finds the frame.
    // The pane thus needs no pointer to the frame.
    CWnd* owner = GetParentOwner();
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == 1 && (HIWORD(wParam) == BN_CLICKED || HIWORD(wParam) == 0)) {
            CKemThumbnailCatalogCtrl* catalog = GetCatalog();
            if (catalog && catalog->GetSelectedCount() > 0) {
                if (owner)
                    owner->SendMessage(WM_PANO_ADDSELECTED, 0, 0);
            } else {
                PanoMessage(this, 10130, MB_ICONHAND, TRUE);
            }
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_NOTIFY: {
        NMHDR* header = (NMHDR*)lParam;
        CKemThumbnailCatalogCtrl* catalog = GetCatalog();
        // A change of selection or of focus both matter, because the frame weighs the two
        // together. The frame gets the count and the header while the notification is still being
        // handled, so the header pointer is valid. The base class then sees the notification too.
        if (header && catalog && owner &&
            (header->code == (UINT)LVN_DELETEALLITEMS || header->code == (UINT)LVN_ITEMCHANGED ||
             header->code == (UINT)NM_KILLFOCUS || header->code == (UINT)NM_SETFOCUS))
            owner->SendMessage(WM_PANO_CATALOGSELCHANGE, (WPARAM)catalog->GetSelectedCount(), lParam);
        break;
    }
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- frames ------------------------------------------------------------------------

CPanoFrameBase::CPanoFrameBase()
    : m_pLeftPane(nullptr), m_nRightWidth(256), m_nHelpTopic(1441), m_nWebCommand(1002), m_nIndexCommand(1003),
      m_nAboutCommand(1004)
{
}

// Gives null until the splitter and its second pane exist, so callers must test the result.
CRightPane* CPanoFrameBase::GetRightPane()
{
    CWnd* pane = m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 1) : nullptr;
    return pane && pane->IsKindOf(RUNTIME_CLASS(CRightPane)) ? (CRightPane*)pane : nullptr;
}

void CPanoFrameBase::UpdateMenu(int position, BOOL enable)
{
    CKemToolBar* bar = GetToolBar();
    if (!bar || !bar->GetSafeHwnd())
        return;
    UINT state = bar->GetMenuState(position);
    if (state == (UINT)-1)
        return;
    // Bit 2 marks the entry as disabled and the other bits stay as they are. A state of 0x12
    // becomes 0x10 when enabled; when disabled it stays 0x12, and the toolbar is left alone.
    UINT wanted = enable ? (state & ~2u) : (state | 2u);
    if (wanted != state)
        bar->ModifyMenu(position, 1, wanted, 0, nullptr, nullptr, 0);
}

void CPanoFrameBase::OpenWebPage()
{
    CString address;
    // Only a web address from the installation values is opened, so that it
    // can never start a program.
    if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address) && KemIsWebAddress(address))
        ::ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
}

void CPanoFrameBase::SetAlbumBusy(BOOL busy)
{
    if (!m_pLeftPane)
        return;
    if (busy && m_pLeftPane->GetCatalog() && m_pLeftPane->GetCatalog()->GetSafeHwnd())
        m_pLeftPane->GetCatalog()->SetHotItem(-1);
    m_pLeftPane->EnableAdd(!busy);
}

// Returns TRUE when the window may close. Any answer but Cancel and Yes, such as No, lets it close
// and drops the unsaved result.
BOOL CPanoFrameBase::QueryClose()
{
    if (!IsUnsaved())
        return TRUE;
    int answer = PanoBox(this, PanoText(10155), MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return FALSE;
    if (answer == IDYES) {
        CPanoResultPane* pane = GetResultPane();
        if (pane && pane->GetSafeHwnd())
            pane->SendMessage(WM_COMMAND, 1202, 0);
        // The save command has run to its end by now, so the flag tells whether it worked. A save
        // that was given up or failed, or a missing pane, keeps the window open.
        return !IsUnsaved();
    }
    return TRUE;
}

// The position must be the next free one, after the frame's own menus: 1 in CPanoFrame and 3 in
// CStitchFrame. The command ids come from members because the two frames number them differently.
void CPanoFrameBase::AppendHelpMenu(int position)
{
    CKemToolBar* bar = GetToolBar();
    tagKemImageList toolbar = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList menu = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    bar->InsertMenu(position, 0x4010, 0, PanoText(20255), &toolbar, 6);
    bar->AppendMenuItem(position, 0, m_nIndexCommand, PanoText(20275), &menu, 26);
    bar->AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
    bar->AppendMenuItem(position, 0, m_nWebCommand, PanoText(20381), &menu, 27);
    bar->AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
    bar->AppendMenuItem(position, 0, m_nAboutCommand, PanoText(20004), &menu, 29);
}

// On failure the caller must not delete the panes, as the right pane has them already. Both are
// created empty; only the shown one is sized here.
BOOL CPanoFrameBase::CreateRightPanes(CRightPane* right, CKemPaneWnd* shown, CKemPaneWnd* hidden)
{
    right->SetViews(shown, hidden);   // owned by the right pane from here on
    if (!shown->CreateKem(CRect(0, 0, 0, 0), right, (UINT)-1, kPaneStyle) ||
        !hidden->CreateKem(CRect(0, 0, 0, 0), right, (UINT)-1, kPaneStyle))
        return FALSE;
    hidden->ShowWindow(SW_HIDE);
    CRect rc;
    right->GetClientRect(&rc);
    shown->MoveWindow(0, 0, rc.Width(), rc.Height());
    return TRUE;
}

// Runs once the splitter has both panes, since the work panes are created inside the right one. A
// result of -1 goes back as the answer to WM_CREATE and stops the creation of the window.
int CPanoFrameBase::OnCreateFrame()
{
    BuildMenus();
    CRightPane* right = GetRightPane();
    if (!right || !CreatePanes(right))
        return -1;
    m_wndSplitter.SetColumnInfo(0, CKemFnpSplitterWnd::GetDefaultLeftWidth(), 150);
    m_wndSplitter.RecalcLayout();
    return 0;
}

LRESULT CPanoFrameBase::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        // The splitter with the album pane and the right pane.
        m_wndSplitter.SetColMinWidth(0, 150);
        m_wndSplitter.SetColMinWidth(1, 530);
        if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, 0xE900) ||
            !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CLeftPane), CSize(256, 0), nullptr) ||
            !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CPanoRightPane), CSize(m_nRightWidth, 0), nullptr))
            return -1;
        m_pLeftPane = (CLeftPane*)m_wndSplitter.GetPane(0, 0);
        return OnCreateFrame();
    }
    case WM_CLOSE:
        if (!QueryClose())
            return 0;
        break;
    case WM_QUERYENDSESSION:
        // The base class is asked first, so the user gets no question about saving when it has
        // already refused the end of the session.
        if (!CKemFnpFrameWnd::WindowProc(message, wParam, lParam))
            return FALSE;
        return QueryClose();
    case WM_HELP:
        KemHelp(m_hWnd, m_nHelpTopic);
        break;
    case WM_PANO_CATALOGSELCHANGE: {
        NMHDR* header = (NMHDR*)lParam;
        CKemToolBar* bar = GetToolBar();
        if (bar && bar->GetSafeHwnd()) {
            // The window that must have the focus for the first menu to stay enabled. When the
            // album loses the focus this is the toolbar, so a click on the menu does not disable
            // it; a move to another pane does. Otherwise it is the sender of the notification.
            HWND focusOwner = header && header->code == (UINT)NM_KILLFOCUS ? bar->GetSafeHwnd()
                              : header                                     ? header->hwndFrom
                                                                           : nullptr;
            UpdateMenu(0, wParam == 1 && focusOwner && ::GetFocus() == focusOwner);
        }
        return 0;
    }
    case WM_COMMAND:
        // Menu commands have a zero lParam. From controls only clicks pass, so other notifications
        // with the same id start nothing.
        if (lParam == 0 || HIWORD(wParam) == BN_CLICKED) {
            UINT id = LOWORD(wParam);
            if (id == 1001) {
                if (m_pLeftPane && m_pLeftPane->GetCatalog())
                    m_pLeftPane->GetCatalog()->DoManualOperate(2);
                return 0;
            }
            if (id == m_nWebCommand) {
                OpenWebPage();
                return 0;
            }
            if (id == m_nIndexCommand) {
                KemHelp(m_hWnd, m_nHelpTopic);
                return 0;
            }
            if (id == m_nAboutCommand) {
                CKemAboutWnd::CreateAboutWnd(this);
                return 0;
            }
            // The derived frame is asked last, so an id taken above never reaches it.
            if (OnFrameCommand(id))
                return 0;
        }
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}

// ---- auto panorama frame ----

CPanoFrame::CPanoFrame() : m_pSourcePane(nullptr), m_pSavePane(nullptr) {}

void CPanoFrame::BuildMenus()
{
    SetToolCaptionImg(nullptr, nullptr, 18);
    CKemToolBar* bar = GetToolBar();
    tagKemImageList toolbar = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    bar->InsertMenu(0, 2, 1001, PanoText(20429), &toolbar, 0);
    AppendHelpMenu(1);
}

BOOL CPanoFrame::CreatePanes(CRightPane* right)
{
    // The frame keeps these pointers only for access; CreateRightPanes hands ownership to the
    // right pane.
    m_pSourcePane = new CPanoSourcePane;
    m_pSavePane = new CPanoSavePane;
    return CreateRightPanes(right, m_pSourcePane, m_pSavePane);
}

BOOL CPanoFrame::OnFrameCommand(UINT id)
{
    if (id == 1102) {
        OnStitch();
        return TRUE;
    }
    if (id == 1201) {
        OnTryAgain();
        return TRUE;
    }
    return FALSE;
}

LRESULT CPanoFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PANO_ADDSELECTED) {
        CStringArray files;
        if (m_pLeftPane && m_pLeftPane->GetCatalog() && m_pSourcePane) {
            m_pLeftPane->GetCatalog()->GetSelectedFilesArray(files, TRUE);
            m_pSourcePane->m_wndStrip.AddFiles(files);
        }
        return 0;
    }
    return CPanoFrameBase::WindowProc(message, wParam, lParam);
}

// ---- free stitch frame ----

CStitchFrame::CStitchFrame() : m_pArrangePane(nullptr), m_pSavePane(nullptr), m_hEditor(nullptr), m_pEditor(nullptr)
{
    // The help ids move to 1006 to 1008 because this frame uses 1002 to 1004 for rotating. With
    // the base values, WindowProc would take those commands for help before OnFrameCommand saw
    // them.
    m_nRightWidth = 0;
    m_nHelpTopic = 1442;
    m_nWebCommand = 1006;
    m_nIndexCommand = 1007;
    m_nAboutCommand = 1008;
}

CStitchFrame::~CStitchFrame()
{
    // Only the work files this frame made go; another frame's stay.
    for (INT_PTR i = 0; i < m_arrWorkFiles.GetSize(); ++i)
        ::DeleteFileA(m_arrWorkFiles[i]);
}

void CStitchFrame::BuildMenus()
{
    SetToolCaptionImg(nullptr, nullptr, 12);
    CKemToolBar* bar = GetToolBar();
    tagKemImageList toolbar = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList menu = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    // Entries 0 to 2 start with bit 2 set, thus disabled. UpdateMenu turns them on later by these
    // positions, so the order here must match the numbers used there.
    bar->InsertMenu(0, 2, 1001, PanoText(20429), &toolbar, 0);
    bar->InsertMenu(1, 0x12, 0, PanoText(20454), &toolbar, 1);
    bar->AppendMenuItem(1, 0, 1002, PanoText(20457), &menu, 45);
    bar->AppendMenuItem(1, 0, 1003, PanoText(20456), &menu, 46);
    bar->AppendMenuItem(1, 0, 1004, PanoText(20455), &menu, 47);
    bar->InsertMenu(2, 2, 1005, PanoText(20179), &toolbar, 2);
    AppendHelpMenu(3);
}

BOOL CStitchFrame::CreatePanes(CRightPane* right)
{
    m_pArrangePane = new CStitchArrangePane;
    m_pSavePane = new CStitchSavePane;
    return CreateRightPanes(right, m_pArrangePane, m_pSavePane);
}

BOOL CStitchFrame::OnFrameCommand(UINT id)
{
    switch (id) {
    case 1002:
    case 1003:
    case 1004:
        OnRotate(id);
        return TRUE;
    case 1005:
        OnEdit();
        return TRUE;
    case 1102:
        OnStitch();
        return TRUE;
    case 1201:
        OnTryAgain();
        return TRUE;
    }
    return FALSE;
}

LRESULT CStitchFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_PANO_ADDSELECTED: {
        CStringArray files;
        if (m_pLeftPane && m_pLeftPane->GetCatalog() && GetArrangeCanvas()) {
            m_pLeftPane->GetCatalog()->GetSelectedFilesArray(files, TRUE);
            GetArrangeCanvas()->AddFiles(files, 0, 0);
        }
        return 0;
    }
    case WM_PANO_IMAGESELCHANGE:
        // Rotating and editing need exactly one selected picture; none or several disable both
        // menus.
        UpdateMenu(1, wParam == 1);
        UpdateMenu(2, wParam == 1);
        return 0;
    case WM_KEM_EDITORCLOSED:
        // The editor may have changed the picture's file, so the canvas reads it again.
        if (GetArrangeCanvas())
            GetArrangeCanvas()->ReloadActive();
        return 0;
    case WM_DESTROY: {
        // A parent gets WM_DESTROY before its children are destroyed, so the canvases used below
        // still exist.
        LRESULT r = CPanoFrameBase::WindowProc(message, wParam, lParam);
        if (m_hEditor) {
            ::FreeLibrary(m_hEditor);
            // Both are cleared together, so that nothing reaches into the editor library after it
            // is unloaded.
            m_hEditor = nullptr;
            m_pEditor = nullptr;
        }
        if (CFreeStitchCanvas* result = GetResultCanvas())
            result->RemoveAll();
        if (CFreeStitchCanvas* arrange = GetArrangeCanvas()) {
            // The pictures go first, and the list of made files is taken over afterwards, so
            // RemoveAll must leave that list filled. The destructor then deletes the files from
            // the frame's own copy, when the canvas may be gone.
            arrange->RemoveAll();
            m_arrWorkFiles.Append(arrange->m_arrMadeFiles);
        }
        return r;
    }
    }
    return CPanoFrameBase::WindowProc(message, wParam, lParam);
}
