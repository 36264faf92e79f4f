// CKemFnpFrameWnd: the main window of a function plug-in and its
// handshake with the window that started it. One dispatch in WindowProc
// hands each message to a small handler.
#include <kemuifrw/frame.h>
#include <kemuifrw/global.h>
#include <kemlwapi.h>
#include "../core/resources.h"
#include <stdio.h>

IMPLEMENT_DYNCREATE(CKemFnpFrameWnd, CKemFrameWnd)

namespace {

const char kPlacement[] = "Placement";

CString RegistryKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

}  // namespace

CKemFnpFrameWnd::CKemFnpFrameWnd() : m_hHost(nullptr), m_bClosed(FALSE), m_lCurrentPane(0)
{
}

CKemFnpFrameWnd::~CKemFnpFrameWnd()
{
}

LPCSTR CKemFnpFrameWnd::GetWndClassName() const
{
    return "KemFnpFrameWnd";
}

bool CKemFnpFrameWnd::HostIsDialog() const
{
    return m_hHost && (::GetWindowLongPtrA(m_hHost, GWL_EXSTYLE) & WS_EX_DLGMODALFRAME);
}

BOOL CKemFnpFrameWnd::CreateFnpWnd(const char* title, HWND host)
{
    m_hHost = host;
    // A frame whose window cannot be made has deleted itself.
    if (!CreateKem(title ? title : ""))
        return FALSE;
    PlaceOverHost();
    UpdateWindow();
    if (m_hHost) {
        ::ShowWindow(m_hHost, SW_HIDE);
        ::EnableWindow(m_hHost, FALSE);
    }
    return TRUE;
}

void CKemFnpFrameWnd::PlaceOverHost()
{
    WINDOWPLACEMENT wp = {sizeof wp};
    if (m_hHost && !HostIsDialog()) {
        // Over another frame: exactly where that frame is.
        if (::GetWindowPlacement(m_hHost, &wp)) {
            wp.length = sizeof wp;
            SetWindowPlacement(&wp);
            if (!IsWindowVisible())
                ShowWindow(SW_SHOW);
            return;
        }
    }
    CString stored;
    if (!KemGetRegValue(HKEY_CURRENT_USER, RegistryKey(), kPlacement, stored)) {
        // Maximised over its present normal place. A placement, unlike the
        // first ShowWindow of a process, is never replaced by the show
        // command the process was started with.
        GetWindowPlacement(&wp);
        wp.length = sizeof wp;
        wp.flags = 0;
        wp.showCmd = SW_SHOWMAXIMIZED;
        SetWindowPlacement(&wp);
        return;
    }
    int left = 0, top = 0, right = 0, bottom = 0, show = 1;
    sscanf(stored, "%d %d %d %d %d", &left, &top, &right, &bottom, &show);
    wp.flags = 0;
    wp.showCmd = show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    wp.rcNormalPosition = {left, top, right, bottom};
    SetWindowPlacement(&wp);
}

BOOL CKemFnpFrameWnd::PreCloseFnpWnd()
{
    if (!m_hHost || !::IsWindow(m_hHost))
        return TRUE;
    if (::SendMessageA(m_hHost, WM_KEM_PRECLOSEFNPWND, 0, 0))
        return FALSE;
    WINDOWPLACEMENT wp = {sizeof wp};
    GetWindowPlacement(&wp);
    if (HostIsDialog()) {
        char text[80];
        snprintf(text, sizeof text, "%d %d %d %d %d", (int)wp.rcNormalPosition.left, (int)wp.rcNormalPosition.top,
                 (int)wp.rcNormalPosition.right, (int)wp.rcNormalPosition.bottom, (int)wp.showCmd);
        KemSetRegValue(HKEY_CURRENT_USER, RegistryKey(), kPlacement, text);
    } else {
        // The host is hidden: it takes the place and size without being shown yet.
        UINT show = wp.showCmd;
        wp.showCmd = SW_HIDE;
        ::SetWindowPlacement(m_hHost, &wp);
        ::EnableWindow(m_hHost, TRUE);
        ::ShowWindow(m_hHost, show == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOW);
        return TRUE;
    }
    ::EnableWindow(m_hHost, TRUE);
    ::ShowWindow(m_hHost, SW_SHOW);
    return TRUE;
}

LRESULT CKemFnpFrameWnd::OnSetCurrentPane(WPARAM, LPARAM pane)
{
    m_lCurrentPane = pane;
    return 0;
}

int CKemFnpFrameWnd::OnCreate(LPCREATESTRUCT)
{
    m_bClosed = FALSE;
    if (HICON icon = KemFrwAppIcon(FALSE))
        SetIcon(icon, TRUE);
    if (m_hHost && ::IsWindow(m_hHost)) {
        tagKemSysCmdBtnInf info = {};
        ::SendMessageA(m_hHost, WM_KEM_GETSYSCMDBTNINF, 0, (LPARAM)&info);
        info.szText[sizeof info.szText - 1] = '\0';
        if (info.szText[0])
            SetSystemCommanBtn(info.szText, KEM_ID_FNPBACK, (UINT)info.nImage);
    }
    return 0;
}

void CKemFnpFrameWnd::OnClose()
{
    CKemWaitCursor wait;
    // The skinned frame asks every child first; a child that refuses (a drag
    // in progress) keeps the frame, and the host then stays as it is too.
    // When the frame goes, the handshake runs as the window is destroyed.
    CKemFrameWnd::WindowProc(WM_CLOSE, 0, 0);
}

void CKemFnpFrameWnd::OnDestroy()
{
    if (m_bClosed)
        return;
    m_bClosed = TRUE;
    if (m_hHost)
        PreCloseFnpWnd();
}

void CKemFnpFrameWnd::OnGetMinMaxInfo(MINMAXINFO* info)
{
    info->ptMinTrackSize.x = KEM_FNPWND_MINCX;
    info->ptMinTrackSize.y = KEM_FNPWND_MINCY;
}

BOOL CALLBACK CKemFnpFrameWnd::EnumChildDevChange(HWND child, LPARAM data)
{
    auto* m = (const MSG*)data;
    ::SendMessageA(child, WM_DEVICECHANGE, m->wParam, m->lParam);
    return TRUE;
}

BOOL CALLBACK CKemFnpFrameWnd::EnumChildStopLinkSound(HWND child, LPARAM)
{
    ::SendMessageA(child, WM_KEM_STOPLINKSOUND, 0, 0);
    return TRUE;
}

BOOL CKemFnpFrameWnd::OnDeviceChange(WPARAM wParam, LPARAM lParam)
{
    MSG m = {};
    m.wParam = wParam;
    m.lParam = lParam;
    ::EnumChildWindows(m_hWnd, EnumChildDevChange, (LPARAM)&m);
    return TRUE;
}

LRESULT CKemFnpFrameWnd::OnFindActiveWindow(WPARAM, LPARAM)
{
    // Frames hidden under another frame are disabled and stay where they are.
    if (!IsWindowEnabled() || !IsWindowVisible())
        return 0;
    if (IsIconic())
        ShowWindow(SW_RESTORE);
    ::SetForegroundWindow(m_hWnd);
    return 0;
}

void CKemFnpFrameWnd::OnBack()
{
    PostMessage(WM_CLOSE);
}

LRESULT CKemFnpFrameWnd::OnKemFolderSelectChange(WPARAM, LPARAM)
{
    SendMessageToDescendants(WM_KEM_FOLDERSELECTCHANGED, 0, (LPARAM)m_hWnd, TRUE);
    return 0;
}

LRESULT CKemFnpFrameWnd::OnRegisterLastFolder(WPARAM, LPARAM)
{
    return 1;
}

BOOL CKemFnpFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE)
        ::EnumChildWindows(m_hWnd, EnumChildStopLinkSound, 0);
    return CKemFrameWnd::PreTranslateMessage(pMsg);
}

void CKemFnpFrameWnd::PostNcDestroy()
{
    // Only a frame that existed tells its host that it is gone.
    if (m_bClosed && m_hHost && ::IsWindow(m_hHost))
        ::PostMessageA(m_hHost, WM_KEM_FNPWNDDESTROYED, 0, 0);
    CKemFrameWnd::PostNcDestroy();   // deletes the object
}

LRESULT CKemFnpFrameWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (WM_KEM_FIND_FOREGROUND_WINDOW && message == WM_KEM_FIND_FOREGROUND_WINDOW)
        return OnFindActiveWindow(wParam, lParam);
    switch (message) {
    case WM_CREATE: {
        LRESULT r = CKemFrameWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        return OnCreate((LPCREATESTRUCT)lParam);
    }
    case WM_CLOSE:
        OnClose();
        return 0;
    case WM_DESTROY:
        OnDestroy();
        break;
    case WM_GETMINMAXINFO: {
        LRESULT r = CKemFrameWnd::WindowProc(message, wParam, lParam);
        OnGetMinMaxInfo((MINMAXINFO*)lParam);
        return r;
    }
    case WM_DEVICECHANGE:
        return OnDeviceChange(wParam, lParam);
    case WM_KEM_FOLDERSELECTCHANGED:
        return OnKemFolderSelectChange(wParam, lParam);
    case WM_KEM_REGISTERLASTFOLDER:
        return OnRegisterLastFolder(wParam, lParam);
    case WM_KEM_GETSYSCMDBTNINF:
        // A frame started from this one gets "Back".
        if (auto* info = (tagKemSysCmdBtnInf*)lParam) {
            info->nImage = 51;
            lstrcpynA(info->szText, KemFrwText(20034), sizeof info->szText);
        }
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == KEM_ID_FNPBACK) {
            OnBack();
            return 0;
        }
        break;
    }
    return CKemFrameWnd::WindowProc(message, wParam, lParam);
}
