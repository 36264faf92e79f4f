// The HTML album frame: the source pictures on the left, the layout canvas
// in the middle, the settings on the right, and the tool menu.
#include "webalbumui.h"

#include <kemdefs.h>
#include <kemeditor.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <fnpframe.h>
#include <toolmenu.h>
#include <commctrl.h>

// Run-time creation is needed because CreateClient hands over the view as a RUNTIME_CLASS and not
// as an object.
IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CAlbumView, CKemThumbnailPaneWnd)

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE;
// These are WM_COMMAND ids. SetMenuEnabled and IsMenuEnabled take the small item numbers of the
// tool menu instead, such as 0 to 2.
enum { ID_PROPERTIES = 100, ID_ROTATE90 = 103, ID_ROTATE270 = 104, ID_ROTATE180 = 105, ID_CLOSE = 106,
       ID_EDIT = 107, ID_WEBSITE = 108, ID_INDEX = 109, ID_ABOUT = 110 };

}  // namespace

// ---- source pictures ---------------------------------------------------------

BOOL CAlbumView::GetApplyButtonName(CString& name) const
{
    name = WebAlbumText(20009);
    return TRUE;
}

void CAlbumView::OnAdd()
{
    CMainFrame* frame = FnpFrameOf<CMainFrame>(this);
    CWebAlbumCanvas* canvas = frame ? frame->GetCanvas() : nullptr;
    if (!canvas)
        return;
    CStringArray files;
    CString path;
    // The search starts at -1 and goes on from the last hit until the index is negative. With
    // items 2 and 5 selected it is called with -1, 2 and 5.
    for (int i = GetNextSelectedItem(-1, path); i >= 0; i = GetNextSelectedItem(i, path))
        files.Add(path);
    if (files.GetSize() == 0) {
        WebAlbumMessage(frame, 10130, MB_ICONEXCLAMATION);
        return;
    }
    // Pictures go in at the canvas's current insert position, and the third argument depends on
    // whether a page is what is selected there.
    canvas->AddFiles(files, canvas->GetInsertIndex(), !canvas->IsPageSelection(), frame);
}

BOOL CAlbumView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE: {
        // The base class runs first because the bar must lie over controls it creates. A result
        // other than 0 means creation failed, and nothing is added then.
        BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        if (*pResult == 0) {
            // A bar of ours over the pane's own, whose button commands reach
            // this pane.
            m_wndBottom.CreateKem(0, 0, 10, this, (UINT)-1, kChild);
            m_wndAdd.CreateKem(WebAlbumText(20009), CPoint(0, 0), 78, &m_wndBottom, 1, KEMBS_DEFPUSH | 0x30000,
                               KEM_BUTTON_STYLE | WS_TABSTOP);
            m_wndBottom.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
            if (m_wndApply.m_hWnd)
                m_wndApply.ShowWindow(SW_HIDE);
            if (GetCatalog())
                GetCatalog()->SetSupportType(1);
        }
        return handled;
    }
    case WM_SIZE: {
        BOOL handled = CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        int cx = LOWORD(lParam), cy = HIWORD(lParam);
        // WM_SIZE can arrive before the bar exists. For a pane of 300 by 400 the bar lands at (9,
        // 364), 282 wide, with the button at x = 187 inside it.
        if (m_wndBottom.m_hWnd) {
            m_wndBottom.MoveWindow(9, cy - 36, cx - 18, 26);
            m_wndAdd.SetWindowPos(nullptr, cx - 113, 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        }
        return handled;
    }
    case WM_COMMAND:
        // Id 1 is our own Add button on the bar. The command ends here and does not reach the base
        // class.
        if (LOWORD(wParam) == 1 && HIWORD(wParam) == BN_CLICKED) {
            OnAdd();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_NOTIFY:
        // Lets the frame bring its Properties item in line with the selection. The notice then
        // still goes to the base class.
        FnpForwardCatalogNotice(this, lParam, &CMainFrame::UpdatePropertiesCommand);
        break;
    }
    return CKemThumbnailPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- frame -------------------------------------------------------------------

CMainFrame::CMainFrame() : m_hEditor(nullptr), m_pEditor(nullptr), m_pPane(nullptr) {}

CMainFrame::~CMainFrame()
{
    // m_pEditor comes from this library, so it must not be used once the library is released.
    if (m_hEditor)
        FreeLibrary(m_hEditor);
    delete m_pPane;
}

CWebAlbumCanvas* CMainFrame::GetCanvas()
{
    // Pane 0 holds the source pictures and pane 1 the layout, matching the order of the classes in
    // CreateClient. Callers must be ready for null.
    CWebAlbumPreView* view = FnpSplitterPane<CWebAlbumPreView>(m_wndSplitter, 1);
    return view ? view->GetCanvas() : nullptr;
}

CAlbumView* CMainFrame::GetAlbumView()
{
    return FnpSplitterPane<CAlbumView>(m_wndSplitter, 0);
}

void CMainFrame::SetMenuEnabled(int item, BOOL enable)
{
    FnpEnableToolMenuItem(m_wndToolBar, item, enable);
}

BOOL CMainFrame::IsMenuEnabled(int item)
{
    // GetMenuState gives -1 for an item it cannot find, so a missing item or toolbar counts as
    // disabled.
    UINT state = m_wndToolBar.GetSafeHwnd() ? m_wndToolBar.GetMenuState(item) : (UINT)-1;
    return state != (UINT)-1 && !(state & MF_GRAYED);
}

void CMainFrame::EnableImageCommands(BOOL enable)
{
    SetMenuEnabled(1, enable);
    SetMenuEnabled(2, enable);
}

void CMainFrame::EnablePropertiesCommand(BOOL enable)
{
    SetMenuEnabled(0, enable);
}

void CMainFrame::UpdatePropertiesCommand(int selected, NMHDR* header)
{
    FnpUpdatePropertiesItem(m_wndToolBar, selected, header);
}

// Adds files named from outside, one by one. Null entries are skipped, and unsupported files are
// reported once however many there are. A file that fails to be added ends the loop, while those
// before it stay.
void CMainFrame::AddCommandFiles(int count, const char** paths)
{
    CWebAlbumCanvas* canvas = GetCanvas();
    CMediaImportPlgMgr* importer = WebAlbumImportMgr();
    if (!canvas)
        return;
    BOOL told = FALSE;
    {
        CKemWaitCursor wait;
        for (int i = 0; i < count && paths; ++i) {
            if (!paths[i])
                continue;
            // Paints what is pending before the next file, which may take a while to load.
            UpdateWindow();
            if (importer && importer->IsSupported(7, paths[i], nullptr, 0) == 1) {
                if (canvas->AddImageFile(paths[i], 0, FALSE) < 0) {
                    // A cancel by the user ends the loop without a message. The error code must be
                    // read right after AddImageFile, before another call can change it.
                    if (GetLastError() != ERROR_CANCELLED)
                        WebAlbumMessage(this, 10083, MB_ICONEXCLAMATION);
                    break;
                }
            } else if (!told) {
                told = TRUE;
                WebAlbumMessage(this, 10032, MB_ICONINFORMATION);
            }
        }
    }
    canvas->Refresh();
}

BOOL CMainFrame::CreateClient()
{
    // The frame owns this pane and deletes it in its destructor.
    m_pPane = new CWebAlbumClientPane;
    return FnpCreateAlbumClient(this, m_pPane, m_wndSplitter, m_wndSet,
                                {(UINT)-1, 150, RUNTIME_CLASS(CAlbumView), RUNTIME_CLASS(CWebAlbumPreView)});
}

int CMainFrame::OnCreateFrame()
{
    SetToolCaptionImg(nullptr, nullptr, 4);
    // The menu has to be built before its items can be greyed. They start disabled because nothing
    // is selected yet.
    BuildPictureToolMenu(m_wndToolBar, {ID_PROPERTIES, ID_ROTATE90, ID_ROTATE270, ID_ROTATE180, ID_EDIT, 0, ID_INDEX,
                                        ID_WEBSITE, ID_ABOUT, (UINT)-1});
    EnableImageCommands(FALSE);
    EnablePropertiesCommand(FALSE);
    // -1 reports failure and 0 success, as for WM_CREATE.
    if (!CreateClient())
        return -1;
    RecalcLayout();
    return 0;
}

// Starts the photo editor on a copy made by the canvas. Once PrepareEditCopy has succeeded, the
// canvas must hear how it ended: the failure paths below call OnEditorClosed(FALSE), and otherwise
// WM_KEM_EDITORCLOSED brings the result later.
void CMainFrame::OnEdit()
{
    CWebAlbumCanvas* canvas = GetCanvas();
    char path[261] = "";
    if (!canvas || !canvas->PrepareEditCopy(path))
        return;
    CRect window;
    GetWindowRect(&window);
    CREATESTRUCTA cs = {};
    cs.hInstance = WebAlbumInstance();
    cs.hwndParent = m_hWnd;
    cs.cx = window.Width();
    cs.cy = window.Height();
    // A library without the export is no editor: never called through.
    if (!m_pEditor && !(m_pEditor = KemLoadEditor<CPhotoEditor>(&m_hEditor, "PhotoEditor.dll"))) {
        canvas->OnEditorClosed(FALSE);
        WebAlbumMessage(GetParentOwner(), 10046, MB_ICONHAND);
        return;
    }
    if (!m_pEditor->Create(path, &cs, EDITOR_MODE_APPLY, false))
        canvas->OnEditorClosed(FALSE);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // The shared album handling sees every message first and may finish it. OnCreateFrame is
    // passed along for it to call.
    if (FnpAlbumFrameMessage(this, message, wParam, lParam, &CMainFrame::OnCreateFrame, &result))
        return result;
    switch (message) {
    case WM_KEM_EDITORCLOSED: {
        CWebAlbumCanvas* canvas = GetCanvas();
        // Only a wParam of 1 counts as an edit to be taken over.
        return canvas ? canvas->OnEditorClosed(wParam == 1) : 0;
    }
    case WM_HELP:
        KemHelp(m_hWnd, WEBALBUM_HELP_TOPIC);
        break;
    case WM_CLOSE: {
        CWebAlbumCanvas* canvas = GetCanvas();
        // The question appears only for a changed album. Cancel returns 0, which keeps the window
        // open, and any other answer goes on to the base class to close it.
        if (canvas && canvas->m_bModified &&
            WebAlbumMessage(this, 10030, MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
            return 0;
        break;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_PROPERTIES:
            FnpShowAlbumProperties(GetAlbumView());
            return 0;
        case ID_ROTATE90:
        case ID_ROTATE270:
        case ID_ROTATE180: {
            int degrees = LOWORD(wParam) == ID_ROTATE90 ? 90 : LOWORD(wParam) == ID_ROTATE270 ? 270 : 180;
            CWebAlbumCanvas* canvas = GetCanvas();
            if (canvas && !canvas->RotateSelection(degrees))
                WebAlbumMessage(this, 10113, MB_ICONHAND);
            return 0;
        }
        case ID_EDIT:
            OnEdit();
            return 0;
        }
        // Commands not handled above are offered to the shared handler, and the base class gets
        // those it declines.
        if (FnpAlbumFrameCommand(this, LOWORD(wParam), {ID_CLOSE, ID_INDEX, ID_WEBSITE, ID_ABOUT}, WEBALBUM_HELP_TOPIC,
                                 WebAlbumOpen))
            return 0;
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
