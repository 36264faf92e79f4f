// The backup window's frame and client view.
#include "backup.h"
#include <kemlwapi.h>
#include <kemuifrw/about.h>
#include <kemuifrw/global.h>
#include <shellapi.h>

IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CFnpArchiveFrameWnd, CKemFnpFrameWnd)
IMPLEMENT_DYNCREATE(CChildView, CKemFnpPaneWnd)

namespace {

enum { ID_HELP_MENU = 106, ID_WEBPAGE = 107, ID_INDEX = 108, ID_ABOUT = 109 };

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
    tagKemImageList images = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList rows = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    m_wndToolBar.InsertMenu(0, 0x4010, ID_HELP_MENU, BackupText(20255), &images, 6);
    m_wndToolBar.AppendMenuItem(0, 0, ID_INDEX, BackupText(20275), &rows, 26);
    m_wndToolBar.AppendMenuItem(0, 0, 0, nullptr, nullptr, 0);
    m_wndToolBar.AppendMenuItem(0, 0, ID_WEBPAGE, BackupText(20381), &rows, 27);
    m_wndToolBar.AppendMenuItem(0, 0, 0, nullptr, nullptr, 0);
    m_wndToolBar.AppendMenuItem(0, 0, ID_ABOUT, BackupText(20004), &rows, 29);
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
        if (r == -1)
            return r;
        return OnCreateFrame();
    }
    case WM_SETFOCUS:
        if (m_wndView.GetSafeHwnd()) {
            m_wndView.SetFocus();
            return 0;
        }
        break;
    case WM_HELP:
        KemHelp(m_hWnd, BACKUP_HELP_TOPIC);
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_INDEX:
            KemHelp(m_hWnd, BACKUP_HELP_TOPIC);
            return 0;
        case ID_WEBPAGE: {
            CString address;
            // Only a web address from the installation values is opened, so
            // that it can never start a program.
            if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address) && KemIsWebAddress(address))
                ::ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOWNORMAL);
            return 0;
        }
        case ID_ABOUT:
            CKemAboutWnd::CreateAboutWnd(this);
            return 0;
        }
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
