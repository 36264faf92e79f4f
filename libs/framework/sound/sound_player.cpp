// CKemSoundPlayerDlg and its time display: a small modeless player of one
// sound at a time through the media import plug-ins.
#include <kemuifrw/sound.h>
#include <kemuifrw/global.h>
#include <kemuifrw/dialogs.h>
#include <plghub1.h>
#include "../core/resources.h"

namespace {
// The player's tests send 1000, 1001 and 1002 as plain numbers, so changing a value here means
// changing them too.
enum { IDC_PLAY = 1000, IDC_STOP = 1001, IDC_VOLUME = 1002, IDC_TIME = 1003 };
// The outer size of the window, frame included, as SetWindowPos takes it.
const int kWidth = 304, kHeight = 68;
}  // namespace

// ---------------------------------------------------------------------------
// Time display

CSoundTimeWnd::CSoundTimeWnd() : m_dwPosition(0), m_dwLength(0)
{
}

// Fractions of a second are dropped and hours do not wrap: 3723000 ms gives 1, 62 % 60 = 2 and
// 3723 % 60 = 3, so "01:02:03", while 360000000 ms gives "100:00:00".
CString CSoundTimeWnd::TimeText(DWORD ms)
{
    CString text;
    text.Format("%.2d:%.2d:%.2d", (int)(ms / 3600000), (int)(ms / 60000 % 60), (int)(ms / 1000 % 60));
    return text;
}

// The text is drawn into an off-screen bitmap and copied to the window in one step, so frequent
// position updates do not flicker.
LRESULT CSoundTimeWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC target = ::BeginPaint(m_hWnd, &ps);
        CRect client;
        GetClientRect(&client);
        // An empty client area needs no bitmap, but EndPaint must still run, or the area stays
        // invalid and WM_PAINT keeps coming.
        if (client.Width() > 0 && client.Height() > 0) {
            HBITMAP buffer = KemCreateDIBSection(client.Width(), client.Height(), 32, nullptr);
            CDC mem;
            mem.Attach(::CreateCompatibleDC(target));
            // Kept so that it can be selected back before the buffer is deleted; GDI does not
            // delete a bitmap that is still selected into a DC.
            HGDIOBJ oldBuffer = ::SelectObject(mem.m_hDC, buffer);
            ::PatBlt(mem.m_hDC, 0, 0, client.Width(), client.Height(), BLACKNESS);
            CFont* oldFont = mem.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
            mem.SetBkMode(TRANSPARENT);
            mem.SetTextColor(RGB(255, 150, 20));
            CString text;
            text.Format("%s / %s", (LPCSTR)TimeText(m_dwPosition), (LPCSTR)TimeText(m_dwLength));
            mem.DrawText(text, &client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            mem.SelectObject(oldFont);
            ::BitBlt(target, 0, 0, client.Width(), client.Height(), mem.m_hDC, 0, 0, SRCCOPY);
            ::SelectObject(mem.m_hDC, oldBuffer);
            ::DeleteObject(buffer);
        }
        ::EndPaint(m_hWnd, &ps);
        return 0;
    }
    // Reports the background as erased, since painting covers the whole client area anyway.
    if (message == WM_ERASEBKGND)
        return 1;
    return CKemCtrlWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Player

CKemSoundPlayerDlg::CKemSoundPlayerDlg(CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_hSound(nullptr), m_pSupervisor(CPlgSupervisor::GetInstance())
{
}

CKemSoundPlayerDlg::~CKemSoundPlayerDlg()
{
    // Done here rather than left to a base destructor, where WM_DESTROY would no longer reach this
    // class's WindowProc. CloseSound below covers a player without a window, and the supervisor
    // goes last because closing needs its manager.
    if (m_hWnd)
        DestroyWindow();
    CloseSound();
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

// Stops the sound before closing it. The handle is cleared afterwards, so a second call, as when
// the destructor follows WM_DESTROY, does nothing.
void CKemSoundPlayerDlg::CloseSound()
{
    if (!m_hSound)
        return;
    CMediaImportPlgMgr* mgr = m_pSupervisor ? m_pSupervisor->GetMediaImportPlgMgrPtr(0) : nullptr;
    if (mgr) {
        mgr->StopSound(m_hSound);
        mgr->CloseSound(m_hSound);
    }
    m_hSound = nullptr;
}

// The last argument is the display pointer given to PlaySound. Only a changed position or length
// causes a repaint, and the values are stored even while the display has no window.
int CALLBACK CKemSoundPlayerDlg::PlayProc(DWORD position, DWORD length, LONG_PTR display)
{
    auto* time = (CSoundTimeWnd*)display;
    if (time && (time->m_dwPosition != position || time->m_dwLength != length)) {
        time->m_dwPosition = position;
        time->m_dwLength = length;
        if (time->m_hWnd)
            time->Invalidate(FALSE);
    }
    return 0;
}

BOOL CKemSoundPlayerDlg::Play(const char* path, CWnd* owner)
{
    CKemWaitCursor wait;
    // An open window is reused, so a second sound replaces the first in place.
    if (m_hWnd) {
        ::SetForegroundWindow(m_hWnd);
    } else if (CKemDialog::Create(KEMUIFRW_IDD_DIALOG, owner)) {
        ShowWindow(SW_SHOW);
        UpdateWindow();
    }
    // The result is TRUE on every path, even if nothing plays; m_hSound tells whether a sound was
    // opened.
    if (!m_pSupervisor)
        return TRUE;
    m_pSupervisor->InitPluginManager();
    CMediaImportPlgMgr* mgr = m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
    if (!mgr)
        return TRUE;
    // The old sound goes and the times return to zero before opening, so a file that fails to open
    // shows 00:00:00 / 00:00:00.
    CloseSound();
    m_wndTime.m_dwPosition = m_wndTime.m_dwLength = 0;
    m_hSound = path ? mgr->OpenSound(path, nullptr, 0) : nullptr;
    if (m_hSound) {
        PLGSIP_SOUNDINFO info = {};
        if (mgr->GetSoundInfo(m_hSound, &info))
            m_wndTime.m_dwLength = info.dwLength;
        // Set before playback starts, so that the sound begins at the stored level.
        mgr->SetSoundVolume(m_hSound, KemGetSoundVolumeLevel());
        mgr->PlaySound(m_hSound, PlayProc, (LONG_PTR)&m_wndTime);
    }
    if (m_wndTime.m_hWnd)
        m_wndTime.Invalidate(FALSE);
    return TRUE;
}

BOOL CKemSoundPlayerDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    tagKemImageListIndex play = {{nullptr, "KEMUIB_MOVBTN", 52, 20}, 5};
    tagKemImageListIndex stop = {{nullptr, "KEMUIB_MOVBTN", 52, 20}, 4};
    m_wndPlay.CreateKem(&play, 8, 10, this, IDC_PLAY, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndStop.CreateKem(&stop, 60, 10, this, IDC_STOP, KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndTime.SetFrameStyle(1);
    m_wndTime.SetInternalColor(0);
    m_wndTime.CreateKem(CRect(118, 9, 271, 31), this, IDC_TIME, WS_CHILD | WS_VISIBLE);
    m_wndVolume.CreateKem(30, 274, 8, this, IDC_VOLUME, KEM_BUTTON_STYLE | WS_TABSTOP);
    // The size comes before centring, which depends on it; SWP_NOMOVE makes the zero position
    // irrelevant.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CenterWindow();
    SetWindowText(KemFrwText(20521));
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 34};
    SetAppIcon(&icon);
    return TRUE;
}

void CKemSoundPlayerDlg::OnCommand(UINT id)
{
    CMediaImportPlgMgr* mgr = m_pSupervisor ? m_pSupervisor->GetMediaImportPlgMgrPtr(0) : nullptr;
    switch (id) {
    case IDC_PLAY:
        if (m_hSound && mgr) {
            PLGSIP_SOUNDSTATUS status = {};
            // Play acts as a toggle. Stopping keeps the position, so this is a pause, and the next
            // press resumes from there.
            if (mgr->GetSoundStatus(m_hSound, &status) && status.dwPlaying == 1) {
                mgr->StopSound(m_hSound);
            } else {
                // A sound that ran to its end plays again from the start.
                DWORD position = 0;
                // A 3000 ms sound at position 3000 is rewound, one at 1200 resumes. With an
                // unknown length of 0 the check is skipped, as every position would count as the
                // end.
                if (m_wndTime.m_dwLength && mgr->GetSoundPlayPosition(m_hSound, &position) &&
                    position >= m_wndTime.m_dwLength)
                    mgr->SetSoundPlayPosition(m_hSound, 0);
                mgr->PlaySound(m_hSound, PlayProc, (LONG_PTR)&m_wndTime);
            }
        }
        break;
    case IDC_STOP:
        if (m_hSound && mgr) {
            mgr->StopSound(m_hSound);
            // StopSound alone would only pause, so the position is reset explicitly, and the
            // display with it.
            mgr->SetSoundPlayPosition(m_hSound, 0);
            m_wndTime.m_dwPosition = 0;
            m_wndTime.Invalidate(FALSE);
        }
        break;
    case IDC_VOLUME:
        // While the popup is open, pressing the button again does not create another.
        if (!m_wndVolumeCtrl.GetSafeHwnd()) {
            CRect window;
            GetWindowRect(&window);
            int level = KemGetSoundVolumeLevel();
            // With the player's corner at (500, 400) the popup opens at (460, 290).
            if (m_wndVolumeCtrl.CreateKem(CPoint(window.left - 40, window.top - 110), this, (UINT)-1, 0)) {
                if (m_hSound && mgr)
                    mgr->SetSoundVolume(m_hSound, level);
                m_wndVolumeCtrl.SetRange(0, 100);
                m_wndVolumeCtrl.SetPos(level, TRUE);
            }
        }
        break;
    }
}

// Empty so that Enter, which a dialog turns into IDOK, does not close the player.
void CKemSoundPlayerDlg::OnOK()
{
}

// A modeless dialog has to be destroyed; EndDialog would merely hide it.
void CKemSoundPlayerDlg::OnCancel()
{
    DestroyWindow();
}

BOOL CKemSoundPlayerDlg::PreTranslateMessage(MSG* msg)
{
    // Accepts F1 from the player or its child windows only; the key still goes on to the base
    // class.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_F1 && (msg->hwnd == m_hWnd || ::IsChild(m_hWnd, msg->hwnd)))
        KemHelp(m_hWnd, 1161);
    return CKemDialog::PreTranslateMessage(msg);
}

LRESULT CKemSoundPlayerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDC_PLAY || LOWORD(wParam) == IDC_STOP || LOWORD(wParam) == IDC_VOLUME) {
            OnCommand(LOWORD(wParam));
            return 0;
        }
        break;
    case WM_VSCROLL:
        // The popup must exist before the handles are compared: a window's own scroll bar sends a
        // null lParam, which would match a slider that was never created.
        if (m_wndVolumeCtrl.GetSafeHwnd() && (HWND)lParam == m_wndVolumeCtrl.m_wndSlider.m_hWnd) {
            CMediaImportPlgMgr* mgr = m_pSupervisor ? m_pSupervisor->GetMediaImportPlgMgrPtr(0) : nullptr;
            if (m_hSound && mgr)
                mgr->SetSoundVolume(m_hSound, (int)HIWORD(wParam));
            return 0;
        }
        break;
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_DESTROY:
        // Closing here covers each way the window can be destroyed. The object stays usable, and a
        // later Play creates a new window with the times at zero.
        CloseSound();
        m_wndTime.m_dwPosition = m_wndTime.m_dwLength = 0;
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
