// The backup window's frame and client view.
#include "backup.h"
#include <fnphelpmenu.h>
#include <kemuifrw/global.h>

// Builds the window in layers: a frame around one view, which owns two panes that hold pointers to
// each other. Creating the frame runs the base's WM_CREATE first, then adds the help menu and the
// view. After that the frame hands the focus on to the view and answers help requests itself.
IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CFnpArchiveFrameWnd, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CChildView, CKemFnpPaneWnd)

namespace {

// The panes paint their background around their controls, not over them.
const DWORD kPaneStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

} // namespace

// ---- client view ----

CChildView::CChildView() : m_pSelect(new CBackupSelectPane), m_pSetting(new CBackupSettingPane) {}

CChildView::~CChildView()
{
    delete m_pSelect;
    delete m_pSetting;
}

BOOL CChildView::GetChildren(CWnd** left, CWnd** right)
{
    // The panes are linked before either window exists, so a message handled during their creation
    // already finds the other pane.
    m_pSelect->SetSettingPane(m_pSetting);
    m_pSetting->SetSelectPane(m_pSelect);
    if (!m_pSelect->CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, kPaneStyle) ||
        !m_pSetting->CreateKem(CRect(0, 0, 0, 0), this, (UINT)-1, kPaneStyle))
        return FALSE;
    *left = m_pSelect;
    *right = m_pSetting;
    return TRUE;
}

// ---- frame ----

CMainFrame::CMainFrame() {}

int CMainFrame::OnCreateFrame()
{
    SetToolCaptionImg(nullptr, nullptr, 1);
    FnpInsertHelpMenu(m_wndToolBar, 0, BackupText);
    if (!m_wndView.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                            CRect(0, 0, 0, 0), this, AFX_IDW_PANE_FIRST))
        return -1;
    RecalcLayout();
    return 0;
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        // OnCreateFrame needs the window the base has just made; a -1 from either step makes the
        // creation of the whole frame fail.
        if (r == -1)
            return r;
        return OnCreateFrame();
    }
    case WM_SETFOCUS:
        // Until the view has a window, the focus is left to the base.
        if (m_wndView.GetSafeHwnd()) {
            m_wndView.SetFocus();
            return 0;
        }
        break;
    case WM_HELP:
        KemHelp(m_hWnd, BACKUP_HELP_TOPIC);
        break;
    case WM_COMMAND:
        if (LOWORD(wParam) == FNP_ID_INDEX) {
            KemHelp(m_hWnd, BACKUP_HELP_TOPIC);
            return 0;
        }
        if (FnpHelpMenuCommand(this, LOWORD(wParam)))
            return 0;
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
