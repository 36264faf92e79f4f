// The linked sound on the General page of a picture: Play, Record, Stop and
// the volume popup, with a playback and a recording bar. A recording of up
// to 60 seconds waits in "SNDTemp.wav" in the work folder and is copied
// beside the picture when the dialog ends with OK.
#include <kemuifrw/properties.h>
#include <kemuifrw/global.h>
#include <kemlwapi.h>
#include <plghub1.h>
#include <mmsystem.h>
#include <algorithm>
#include "../core/resources.h"

namespace {
// Plays and records the sound linked to a picture. The page is idle, playing or recording, held in
// m_bPlaying and m_bRecording; OnPlay and OnRecord refuse to start during a recording. Playback
// goes through the plug-in manager, which reports to PlayProc. Recording uses MCI: OnRecord starts
// it, a timer moves the bar, and every end after a successful start arrives in OnRecordNotify,
// which saves the temporary file. SaveRecording later copies that file beside the picture.
enum { IDC_PLAY = 10011, IDC_RECORD = 10012, IDC_STOP = 10013, IDC_VOLUME = 10018 };
const UINT kRecordTimer = 10015;
const int kPlayWidth = 74, kStopWidth = 58;
} // namespace

CMediaImportPlgMgr* CKemPropertyPage::SoundManager()
{
    // The supervisor is fetched and initialised on first use, then kept. The manager may still
    // come back null, so callers test it.
    if (!m_pSupervisor) {
        m_pSupervisor = CPlgSupervisor::GetInstance();
        m_pSupervisor->InitPluginManager();
    }
    return m_pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
}

BOOL KemCopyRecordedSound(const char* temp, const char* picture)
{
    if (!temp || !picture || !*picture) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CString target = KemLinkSoundCandidate(picture);
    DWORD attributes = GetFileAttributesA(target);
    // A picture path that itself ends in .wav gives the same target, and copying would then
    // destroy it. A folder of that name cannot be replaced by a file either.
    if (target.CompareNoCase(picture) == 0 ||
        (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    // A read-only sound is the user's to keep.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // Beside the target under a name of its own, then renamed over it.
    CString part = target + ".kemtmp";
    if (!CopyFileA(temp, part, FALSE)) {
        // The error is saved first because DeleteFileA may overwrite it, and the caller reports it
        // through GetLastError.
        DWORD error = GetLastError();
        DeleteFileA(part);
        SetLastError(error);
        return FALSE;
    }
    // CopyFileA carries attributes over; clearing them keeps a read-only flag from sticking to the
    // new sound.
    SetFileAttributesA(part, FILE_ATTRIBUTE_NORMAL);
    // The part file is in the target's folder, so this is a rename within one volume. Until it
    // succeeds, an existing sound stays as it was.
    if (!MoveFileExA(part, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DWORD error = GetLastError();
        DeleteFileA(part);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

void CKemPropertyPage::CreateSoundControls()
{
    tagKemImageListIndex play = {{nullptr, "KEMUIB_ICON12", 12, 12}, 4};
    tagKemImageListIndex record = {{nullptr, "KEMUIB_ICON12", 12, 12}, 5};
    tagKemImageListIndex stop = {{nullptr, "KEMUIB_ICON12", 12, 12}, 3};
    DWORD style = KEM_BUTTON_STYLE | WS_TABSTOP;
    // The x positions are provisional; PlaceSoundControls at the end sets the real ones.
    m_wndPlay.CreateKem(KemFrwText(20410), CPoint(0, 321), kPlayWidth, this, IDC_PLAY, KEMBS_PUSH, style);
    m_wndPlay.SetImage(&play);
    m_wndRecord.CreateKem(KemFrwText(20434), CPoint(0, 321), kPlayWidth, this, IDC_RECORD, KEMBS_PUSH, style);
    m_wndRecord.SetImage(&record);
    // Stop starts hidden, as do the two bars below, because the page opens idle.
    m_wndStop.CreateKem(KemFrwText(20534), CPoint(0, 321), kStopWidth, this, IDC_STOP, KEMBS_PUSH,
                        style & ~WS_VISIBLE);
    m_wndStop.SetImage(&stop);
    m_wndVolume.CreateKem(30, 0, 320, this, IDC_VOLUME, KEM_BUTTON_STYLE);
    m_pPlayBar = new CKemProgressCtrl(2);
    m_pRecordBar = new CKemProgressCtrl(3);
    m_pPlayBar->CreateKem(WS_CHILD, CRect(0, 321, 10, 343), this, (UINT)-1);
    m_pRecordBar->CreateKem(WS_CHILD, CRect(0, 321, 10, 343), this, (UINT)-1);
    m_pPlayBar->SetRange(0, 100);
    m_pPlayBar->SetStep(1);
    m_pRecordBar->SetRange(0, 100);
    m_pRecordBar->SetStep(1);
    // m_values[7] is the path of the linked sound. Without one there is nothing to play, so volume
    // is hidden too; OnRecordNotify brings both back after a recording.
    if (m_values[7].IsEmpty()) {
        m_wndPlay.EnableWindow(FALSE);
        m_wndVolume.ShowWindow(SW_HIDE);
    }
    // A recording can only be kept where it cannot replace the picture.
    if (m_values[9].IsEmpty() || m_values[9].CompareNoCase(m_strPath) == 0 || !m_bWritable)
        m_wndRecord.EnableWindow(FALSE);
    CRect client;
    GetClientRect(&client);
    PlaceSoundControls(client.Width());
}

void CKemPropertyPage::PlaceSoundControls(int cx)
{
    // Before the controls exist there is nothing to place, and the bar pointers below must not be
    // used.
    if (!m_wndPlay.m_hWnd)
        return;
    int left = m_nLabelWidth + 34;
    UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    // A caption longer than the English one (a translation) widens its
    // button into the room left before the volume button, no further; what
    // still does not fit the button draws smaller.
    int play = std::max(kPlayWidth, m_wndPlay.MeasureWidth());
    int record = std::max(kPlayWidth, m_wndRecord.MeasureWidth());
    // Space for both captions: from left to 4 pixels before the volume button at cx - 28, less the
    // 8-pixel gap between the buttons.
    int room = cx - 32 - left - 8;
    // The shorter caption keeps its full width and the longer one takes the rest. With room 200,
    // widths 90 and 150 become 90 and 110; if both exceed 100, each gets 100. Neither falls below
    // 74, even if the room is smaller.
    if (play + record > room) {
        int half = std::max(kPlayWidth, room / 2);
        if (play <= half)
            record = std::max(kPlayWidth, room - play);
        else if (record <= half)
            play = std::max(kPlayWidth, room - record);
        else
            play = record = half;
    }
    int height = 22;
    CRect face;
    // The button's actual height is kept, since SetWindowPos sets both dimensions; 22 serves only
    // if none is known.
    m_wndPlay.GetWindowRect(&face);
    if (face.Height() > 0)
        height = face.Height();
    m_wndPlay.SetWindowPos(nullptr, left, 321, play, height, SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndRecord.SetWindowPos(nullptr, left + play + 8, 321, record, height, SWP_NOZORDER | SWP_NOACTIVATE);
    m_wndPlay.ResetRgn();
    m_wndRecord.ResetRgn();
    m_wndVolume.SetWindowPos(nullptr, cx - 28, 320, 0, 0, flags);
    m_wndStop.SetWindowPos(nullptr, cx - 28 - kStopWidth - 4, 321, 0, 0, flags);
    // Ends one pixel short of the Stop button. Both bars share this place because at most one is
    // shown at a time.
    int width = std::max(cx - m_nLabelWidth - 67 - kStopWidth, 10);
    m_pPlayBar->SetWindowPos(nullptr, left, 321, width, 22, SWP_NOZORDER | SWP_NOACTIVATE);
    m_pRecordBar->SetWindowPos(nullptr, left, 321, width, 22, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CKemPropertyPage::ShowIdleButtons()
{
    // Changes only what is visible; the callers reset m_bPlaying or m_bRecording themselves.
    m_wndPlay.ShowWindow(SW_SHOW);
    m_wndRecord.ShowWindow(SW_SHOW);
    m_wndStop.ShowWindow(SW_HIDE);
    m_pPlayBar->ShowWindow(SW_HIDE);
    m_pRecordBar->ShowWindow(SW_HIDE);
}

int CALLBACK CKemPropertyPage::PlayProc(DWORD position, DWORD length, LONG_PTR user)
{
    // user is the page pointer that OnPlay handed to PlaySound. The window may be gone by the time
    // a report arrives, so it is tested before use.
    auto* page = (CKemPropertyPage*)user;
    if (!page || !page->m_hWnd || !page->m_pPlayBar)
        return 0;
    // Multiplied in 64 bits, since a position above about 42.9 million times 100 no longer fits
    // 32. An unknown length of 0 gives 0 percent.
    WORD percent = length ? (WORD)((ULONGLONG)position * 100 / length) : 0;
    if (percent > 1)
        page->m_pPlayBar->SetPos(percent);
    // The flag makes the return to idle happen once. The sound handle stays open here, and the
    // next OnPlay closes it.
    if (position == length && page->m_bPlaying) {
        page->ShowIdleButtons();
        page->m_bPlaying = FALSE;
    }
    return 0;
}

void CKemPropertyPage::OnPlay()
{
    if (m_bRecording || m_values[7].IsEmpty())
        return;
    CMediaImportPlgMgr* mgr = SoundManager();
    if (!mgr)
        return;
    // An earlier sound is closed first, so its handle is not lost when m_hSound is overwritten.
    if (m_hSound) {
        mgr->StopSound(m_hSound);
        mgr->CloseSound(m_hSound);
        m_hSound = nullptr;
    }
    m_hSound = mgr->OpenSound(m_values[7], nullptr, 0);
    if (!m_hSound)
        return;
    m_wndPlay.ShowWindow(SW_HIDE);
    m_wndRecord.ShowWindow(SW_HIDE);
    m_wndStop.ShowWindow(SW_SHOW);
    m_pPlayBar->SetPos(0);
    m_pPlayBar->ShowWindow(SW_SHOW);
    mgr->SetSoundVolume(m_hSound, KemGetSoundVolumeLevel());
    // Set before PlaySound, because PlayProc only returns the page to idle while this flag is TRUE
    // and a very short sound could end at once. If starting fails, the flag is taken back.
    m_bPlaying = TRUE;
    if (!mgr->PlaySound(m_hSound, PlayProc, (LONG_PTR)this)) {
        m_bPlaying = FALSE;
        ShowIdleButtons();
    }
}

void CKemPropertyPage::StopSound()
{
    // Only stops the device. The pending MCI_RECORD then notifies the window, and OnRecordNotify
    // saves, closes and clears m_bRecording.
    if (m_bRecording) {
        MCI_GENERIC_PARMS stop = {};
        mciSendCommandA(m_nDeviceID, MCI_STOP, MCI_WAIT, (DWORD_PTR)&stop);
        return;
    }
    if (m_bPlaying) {
        CMediaImportPlgMgr* mgr = m_hSound ? SoundManager() : nullptr;
        if (mgr)
            mgr->StopSound(m_hSound);
        m_bPlaying = FALSE;
        ShowIdleButtons();
    }
}

void CKemPropertyPage::OnStop()
{
    StopSound();
}

void CKemPropertyPage::OnVolume()
{
    // One popup at a time; a second click while it is open does nothing.
    if (m_wndVolumeCtrl.GetSafeHwnd())
        return;
    CRect button;
    m_wndVolume.GetWindowRect(&button);
    if (m_wndVolumeCtrl.CreateKem(CPoint(button.left - 40, button.top - 110), this, (UINT)-1, 0)) {
        m_wndVolumeCtrl.SetRange(0, 100);
        m_wndVolumeCtrl.SetPos(KemGetSoundVolumeLevel(), TRUE);
    }
}

void CKemPropertyPage::RecordFailed(UINT message)
{
    // m_bRecording stays TRUE while the box is open, so OnPlay and OnRecord refuse until it is
    // closed. Callers have already closed the device, or never opened it.
    KemMessageBox(this, KemFrwText(message), nullptr, MB_OK | MB_ICONEXCLAMATION);
    ShowIdleButtons();
    m_wndPlay.EnableWindow(TRUE);
    m_bRecording = FALSE;
    Invalidate();
}

void CKemPropertyPage::OnRecord()
{
    if (m_bRecording || m_bPlaying)
        return;
    m_wndPlay.ShowWindow(SW_HIDE);
    m_wndRecord.ShowWindow(SW_HIDE);
    m_wndStop.ShowWindow(SW_SHOW);
    // Set before the first step that can fail, as RecordFailed undoes both the flag and the
    // buttons.
    m_bRecording = TRUE;
    CString work;
    KemGetFolderPath(KEM_FOLDER_WORK, work);
    if (!work.IsEmpty() && work[work.GetLength() - 1] != '\\')
        work += '\\';
    // The result is not tested, since the folder usually exists already; a folder that cannot be
    // written shows up when the recording is saved.
    CreateDirectoryA(work, nullptr);
    m_strTempSound = work + "SNDTemp.wav";
    // Without a capture device the wave-audio device cannot record: say so
    // at once rather than wait for a recording that never comes.
    MCI_OPEN_PARMSA open = {};
    open.lpstrDeviceType = "waveaudio";
    open.lpstrElementName = "";
    if (waveInGetNumDevs() == 0 ||
        mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_ELEMENT, (DWORD_PTR)&open) != 0) {
        RecordFailed(10109);
        return;
    }
    // Kept because every later command, from the timer to the final close, addresses the device by
    // this id.
    m_nDeviceID = open.wDeviceID;
    // The bar counts seconds, not percent as at its creation.
    m_pRecordBar->SetRange(0, 60);
    m_pRecordBar->SetStep(0);
    m_pRecordBar->SetPos(0);
    m_pRecordBar->ShowWindow(SW_SHOW);
    m_dwTicks = 0;
    SetTimer(kRecordTimer, 1000, nullptr);
    MCI_RECORD_PARMS record = {};
    record.dwCallback = (DWORD_PTR)m_hWnd;
    record.dwFrom = 0;
    // In milliseconds, MCI's default time format. Only MCI_TO is passed, so dwFrom is not used by
    // the device.
    record.dwTo = 60000;
    if (mciSendCommandA(m_nDeviceID, MCI_RECORD, MCI_NOTIFY | MCI_TO, (DWORD_PTR)&record) != 0) {
        // The timer goes first, so no tick asks a closed device for its position.
        KillTimer(kRecordTimer);
        MCI_GENERIC_PARMS close = {};
        mciSendCommandA(m_nDeviceID, MCI_CLOSE, MCI_WAIT, (DWORD_PTR)&close);
        m_nDeviceID = 0;
        RecordFailed(10072);
    }
}

void CKemPropertyPage::OnRecordTimer()
{
    if (!m_bRecording)
        return;
    MCI_STATUS_PARMS status = {};
    status.dwItem = MCI_STATUS_POSITION;
    if (mciSendCommandA(m_nDeviceID, MCI_STATUS, MCI_STATUS_ITEM | MCI_WAIT, (DWORD_PTR)&status) == 0)
        m_pRecordBar->SetPos((int)(status.dwReturn / 1000));
    // Second limit beside dwTo: the 60th tick stops the device. The notification that follows ends
    // the recording in the usual way.
    if (++m_dwTicks > 59) {
        MCI_GENERIC_PARMS stop = {};
        mciSendCommandA(m_nDeviceID, MCI_STOP, MCI_WAIT, (DWORD_PTR)&stop);
    }
}

void CKemPropertyPage::OnRecordNotify(WPARAM flags)
{
    if (!m_bRecording)
        return;
    KillTimer(kRecordTimer);
    MCI_GENERIC_PARMS close = {};
    // "Aborted" is what a recording ended by Stop reports, so it is saved like one that ran its
    // full length. Any other result drops the recording.
    if (flags != MCI_NOTIFY_SUCCESSFUL && flags != MCI_NOTIFY_ABORTED) {
        mciSendCommandA(m_nDeviceID, MCI_CLOSE, MCI_WAIT, (DWORD_PTR)&close);
        m_nDeviceID = 0;
        RecordFailed(10072);
        return;
    }
    MCI_SAVE_PARMSA save = {};
    save.lpfilename = m_strTempSound;
    // Saving must come before closing, because closing the device discards what was recorded. The
    // device is then closed whether or not the save worked.
    BOOL saved = mciSendCommandA(m_nDeviceID, MCI_SAVE, MCI_SAVE_FILE | MCI_WAIT, (DWORD_PTR)&save) == 0;
    mciSendCommandA(m_nDeviceID, MCI_CLOSE, MCI_WAIT, (DWORD_PTR)&close);
    m_nDeviceID = 0;
    if (!saved) {
        RecordFailed(10116);
        return;
    }
    // From here on SaveRecording has something to copy; without this flag it leaves the picture's
    // folder alone.
    m_bRecorded = TRUE;
    m_values[7] = m_strTempSound;   // Play plays the new recording
    ShowIdleButtons();
    m_wndPlay.EnableWindow(TRUE);
    m_wndVolume.ShowWindow(SW_SHOW);
    m_bRecording = FALSE;
    Invalidate();
}

BOOL CKemPropertyPage::SaveRecording()
{
    // Nothing to save counts as success, so the caller is not held up.
    if (m_nKind != 1 || !m_bRecorded)
        return TRUE;
    if (KemCopyRecordedSound(m_strTempSound, m_strPath))
        return TRUE;
    // KemCopyRecordedSound sets the last error on each of its failures, so it is read here before
    // any other call can change it.
    ShowWriteFailure(GetLastError(), 10116);
    return FALSE;
}
