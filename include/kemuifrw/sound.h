// The sound player dialog, its time display, and the volume popup that the
// player, the property dialog and the movie views open.
#ifndef KEMUIFRW_SOUND_H
#define KEMUIFRW_SOUND_H

#include <kemuifrw/defs.h>
#include <kemuictl.h>

class CPlgSupervisor;

// A popup vertical volume slider in a rounded, shaded frame. It sends the
// slider's WM_VSCROLL to its owner (wParam = position << 16 | code,
// lParam = the slider), closes itself when it loses the activation and
// stores the last position as "Volume" when it is destroyed.
class KEMUIFRW_API CKemVolumeCtrlWnd : public CWnd {
public:
    CKemVolumeCtrlWnd();
    ~CKemVolumeCtrlWnd() override;
    // A visible popup of 45 x 124 with its top-left at the screen point, or
    // at the rectangle's top-left (screen coordinates). The id and style
    // are not used. FALSE when a frame bitmap is missing.
    BOOL CreateKem(const POINT& point, CWnd* owner, UINT id, DWORD style);
    BOOL CreateKem(const RECT& rect, CWnd* owner, UINT id, DWORD style);

    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    void GetRange(int& minimum, int& maximum) const;
    void SetPos(int position, BOOL redraw = FALSE);
    int GetPos() const;
    int GetPageSize() const;
    int SetPageSize(int size);
    int GetLineSize() const;
    int SetLineSize(int size);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemVolumeSliderCtrl m_wndSlider;

protected:
    CWnd* m_pOwner;
    HBITMAP m_hFrame, m_hFrameMask, m_hBlend;
    HBITMAP m_hUnder;   // the screen under the popup before it was shown

    void Paint();
    void FreeBitmaps();
};

// The "00:00:04 / 01:02:03" display of the sound player.
class KEMUIFRW_API CSoundTimeWnd : public CKemCtrlWnd {
public:
    CSoundTimeWnd();
    // "%.2d:%.2d:%.2d" of a time in milliseconds.
    static CString TimeText(DWORD ms);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    DWORD m_dwPosition, m_dwLength;
};

// The modeless sound player: play/pause, stop, the time display and the
// volume popup; the sound is played through the media import plug-ins.
class KEMUIFRW_API CKemSoundPlayerDlg : public CKemDialog {
public:
    explicit CKemSoundPlayerDlg(CWnd* owner);
    ~CKemSoundPlayerDlg() override;
    // Shows the window (created on first use) and plays the file from the
    // start, closing a sound that still plays. TRUE.
    BOOL Play(const char* path, CWnd* owner);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The plug-in's position callback: stores both values in the display
    // (user value) and invalidates it when either changed.
    static int CALLBACK PlayProc(DWORD position, DWORD length, LONG_PTR display);

    CKemBitmapButton m_wndPlay, m_wndStop, m_wndVolume;
    CSoundTimeWnd m_wndTime;
    CKemVolumeCtrlWnd m_wndVolumeCtrl;
    void* m_hSound;

protected:
    CPlgSupervisor* m_pSupervisor;
    void OnCommand(UINT id);
    void CloseSound();
};

#endif
