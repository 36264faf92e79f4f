// The movie editor's view: the movie plug-in's playing window inside the
// rounded picture area, a position slider with in and out marks and a time
// display below it. It runs the play buttons, the two size commands and
// Undo and Redo, and it is the movie filter panes' counterpart: it hands
// them the current frame, the movie's length and the marks.
#ifndef CLIP_CEVIEW_H
#define CLIP_CEVIEW_H

#include <editframe.h>
#include <kemuictl/movieslider.h>
#include <kemuifrw/sound.h>
#include <plghub1.h>

#define ID_CE_UNDO        32820
#define ID_CE_REDO        32821
#define ID_CE_FIT         32832
#define ID_CE_ACTUALSIZE  32833
#define ID_CE_FRAMEFWD    1000
#define ID_CE_FRAMEBACK   1001
#define ID_CE_PLAY        1002
#define ID_CE_PAUSE       1003
#define ID_CE_STOP        1004
#define ID_CE_VOLUME      1005
#define ID_CE_SLIDER      1006
#define ID_CE_TIME        1007

// What a pane sends the view (wParam) to allow or forbid marking inside
// the range.
#define CE_PANE_INSIDEMARK 999

class CCEFrameWnd;
class CCEEditHistory;

class CCEEditView : public CRoundCtrlWnd {
public:
    CCEEditView();
    ~CCEEditView() override;

    BOOL SetOwner(CCEFrameWnd* pOwner, CCEEditHistory* pHistory);
    BOOL AttachMovie(CPlgSupervisor* pSupervisor, CMediaImportPlgMgr* pManager, void* hMovie);
    BOOL DetachMovie();
    // A 32-bit copy of the picture at the current position; the view keeps it.
    HBITMAP GetCurrentFrame();
    BOOL ResetPosition();
    void PlaceMovie(BOOL bMove);
    BOOL ShowPosition(int position, int length);
    void SetMarks();
    void ClearMarks();
    BOOL NotifyPane();
    BOOL NotifyPaneFrame();
    BOOL Play();
    BOOL Pause(BOOL bNotify);
    BOOL Stop(BOOL bNotify);
    void StepFrame(int frames);
    void ToggleVolume();

    // Where a movie of w x h goes in a box: natural size centred when it
    // fits and the size mode is actual size, else scaled into the box.
    static RECT MovieRect(const RECT& box, int w, int h, int sizeMode);
    // "hh:mm:ss" of a position in milliseconds.
    static CString TimeText(int position);

    static int CALLBACK PositionCallback(DWORD position, DWORD length, LONG_PTR view);

    RECT InsideBox(int cx, int cy) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    void* GetMovie() const { return m_hMovie; }
    HWND GetMovieWnd() const { return m_hMovieWnd; }
    const PLGMIP_MOVIEINFO& GetMovieInfo() const { return m_info; }
    int GetPlayState() const { return m_nPlayState; }
    int GetPosition() const { return m_nPosition; }
    int GetSizeMode() const { return m_nSizeMode; }
    const RECT& GetMovieRect() const { return m_rcMovie; }
    CKemMovieSliderCtrl& GetSlider() { return m_wndSlider; }
    CKemStatic& GetTimeDisplay() { return m_wndTime; }
    CKemVolumeCtrlWnd* GetVolumeWnd() const { return m_pVolume; }

    enum { STOPPED = 0, PLAYING = 1, PAUSED = 2 };

protected:
    CPlgSupervisor* m_pSupervisor;
    CMediaImportPlgMgr* m_pManager;
    void* m_hMovie;
    HWND m_hMovieWnd;
    HBITMAP m_hFrame;
    RECT m_rcMovie;
    int m_nSizeMode;
    PLGMIP_MOVIEINFO m_info;
    CKemStatic m_wndTime;
    CKemMovieSliderCtrl m_wndSlider;
    int m_nPosition;
    int m_nPlayState;
    int m_shown[3];
    CCEFrameWnd* m_pOwner;
    CCEEditHistory* m_pHistory;
    CKemVolumeCtrlWnd* m_pVolume;

    int OnCreateView();
    void Layout();
    void OnSlider(UINT code, HWND from);
    void CloseVolume();
    BOOL PaneWantsRange() const;
};

#endif
