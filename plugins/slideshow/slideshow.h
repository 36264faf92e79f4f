// The slide show: the plug-in's frame with its album, preview and settings
// panes, the storyboard that owns the slide list, the transition effects and
// the player (full screen or in the preview).
#ifndef SLIDESHOW_H
#define SLIDESHOW_H

#include "slidecore.h"
#include "slideexport.h"
#include "slidedlgs.h"
#include <slideitem.h>
#include <kemmovie.h>
#include <kemuictl.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/edit.h>
#include <kemuictl/panes.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/thumbpane.h>
#include <fnpalbumframe.h>
#include <fnprangeedit.h>
#include <vector>

class CMediaImportPlgMgr;
class CKemProgressDlg;
class CMediaExportPlgMgr;
class CPhotoEditor;

#define SLIDE_HELP_TOPIC 1431
#define IDB_SLIDE_SCREEN 1057
#define IDB_SLIDE_MASK   1058
#define IDB_SLIDE_BAR    1093

HINSTANCE SlideInstance();
CString SlideText(UINT id);
CMediaImportPlgMgr* SlideImportMgr();
CMediaExportPlgMgr* SlideExportMgr();
// The slide show work folder (created when missing); FALSE when unknown.
int GetSlideshowWorkFolder(CString& path);
int DeleteSlideshowWorkFolder();
// The player's clock (GetTickCount); tests replace it.
typedef DWORD (*SlideClockProc)();
void SetSlideClock(SlideClockProc clock);
DWORD SlideNow();

// ---- transitions ----
class CTransitionEffect {
public:
    CTransitionEffect();
    virtual ~CTransitionEffect();
    void SetTransition(int code, int* steps);
    void SelectEffectType();
    KemAtomContainer BuildEffectDescription(DWORD effectType, DWORD sourceA, DWORD sourceB);
    BOOL MakeEffectImageDescription(DWORD effectType, int width, int height);
    int BeginSequence(KemGWorld a, KemGWorld b);
    int RenderStep(int step);

protected:
    DWORD m_effectType;
    int m_nCode;
    int m_nSteps;
    KemAtomContainer m_description;
    KemEffectImageDescription m_imageDesc;
    BOOL m_bImageDesc;
    KemEffectSequence m_sequence;
    KemTimeBase m_timeBase;
    KemGWorld m_world[2];
    int m_nEarlier;    // -1 none yet, 0 A, 1 B
    HWND m_hPort;
    int m_cx, m_cy;
};

class CSlideEffect : public CTransitionEffect {
public:
    CSlideEffect();
    ~CSlideEffect() override;
    int Prepare(HWND window, int width, int height, const tagSlideItem* slide);
    int DrawSlide(const tagSlideItem* slide, int width, int height, int format, int slot);
    // The picture the last transition started from.
    HBITMAP GetLastFrameBitmap();
    // The picture the last transition ended with.
    HBITMAP GetCurrentFrameBitmap();
    void ForgetEarlier() { m_nEarlier = -1; }
    static void GetCaptionFaceName(CString& face);
    static COleDateTime ParseShotDate(const char* text) { return ParseShotDateText(text); }
    static CString FormatShotDate(const COleDateTime& value);
    static int GetLocaleDateOrder();
    static void GetLocaleSeparators(CString& date, CString& time);

protected:
    HBITMAP m_hBitmap;
    HBITMAP WorldBitmap(int slot);
    // Averages a decoded picture down into the fitted rectangle of a slot.
    BOOL DrawFitted(HBITMAP picture, const RECT& fit, int slot);
};

// ---- player ----
class CSlidePlayerWnd;

class CSlideControlBar : public CWnd {
public:
    explicit CSlideControlBar(CSlidePlayerWnd* player);
    BOOL CreateBar(CWnd* parent, int x, int y);
    void UpdateButtons();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    CKemBitmapButton m_buttons[5];

protected:
    CSlidePlayerWnd* m_pPlayer;
    CBitmap m_shape;
    static int DrawShape(HDC hdc, int cx, int cy, int data);
};

class CSlidePlayerWnd : public CWnd {
public:
    enum { MODE_FULLSCREEN = 0, MODE_EMBEDDED = 2 };
    CSlidePlayerWnd();
    ~CSlidePlayerWnd() override;

    BOOL CreateFullScreen(CWnd* owner);
    BOOL CreateInPane(const RECT& rect, CWnd* parent);
    void RemoveAllSlides() { m_slides.clear(); }
    void AddSlide(tagSlideItem* slide) { m_slides.push_back(slide); }
    void SetInterval(int ms) { m_nInterval = ms; }
    void SetTransition(int code) { m_nTransition = code; }
    void SetLoop(BOOL loop) { m_bLoop = loop; }
    int Start(int flags, int totalMs);
    void Stop(BOOL erase);
    BOOL IsPlaying() const { return m_bPlaying; }
    BOOL IsInTransition() const { return m_bInTransition; }
    BOOL HasNext() const { return m_bLoop || m_nIndex < (int)m_slides.size() - 1; }
    BOOL HasPrevious() const { return m_bLoop || m_nIndex > 0; }
    BOOL Next();
    BOOL Previous();
    void PlayNext();
    void Pause(int* index, int* count);
    void StepForward();
    void StepBack();
    int GetIndex() const { return m_nIndex; }
    int GetInterval() const { return m_nInterval; }
    int GetCurrentCode() const { return m_nCode; }
    DWORD GetSlideStart() const { return m_dwSlideStart; }
    DWORD GetStepStart() const { return m_dwStepStart; }
    int GetBackgroundIndex() const { return m_nBackground; }
    void* GetBackgroundSlot(int i) const { return m_sounds[i]; }
    CSlideControlBar* GetControlBar() const { return m_pBar; }
    // The last WM_SLIDE_STEP's picture source: shows slide n.
    void ShowSlide(int n);
    int PickRandomTransition();
    BOOL LoadBackgroundSounds();
    void PlayBackgroundSound(int slot);
    void PlayLinkedSound();
    void StopLinkedSound();
    // The end callbacks of the background sounds and of the linked sound.
    static int CALLBACK BackgroundSoundEnded0(DWORD position, DWORD length, LONG_PTR user);
    static int CALLBACK BackgroundSoundEnded1(DWORD position, DWORD length, LONG_PTR user);
    static int CALLBACK LinkedSoundEnded(DWORD position, DWORD length, LONG_PTR user);
    void OnBackgroundEnded(int callback, DWORD position, DWORD length);
    // The keys of the show: arrows, Back, Enter, Esc, Home, End.
    void OnKey(UINT key);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int m_nMode;
    std::vector<tagSlideItem*> m_slides;
    int m_nIndex;
    int m_nInterval;
    int m_nTransition;
    BOOL m_bLoop;
    int m_nFlags;
    int m_nTotal;
    BOOL m_bPlaying, m_bInTransition;
    int m_nStep, m_nSteps, m_nCode;
    DWORD m_dwSlideStart;
    DWORD m_dwStepStart;   // when the transition's steps began (after the preparation)
    int m_cx, m_cy;
    CSlideEffect* m_pEffect;
    CSlideControlBar* m_pBar;
    CMediaImportPlgMgr* m_pImport;
    void* m_sounds[10];
    int m_nBackground;
    int m_nCallback;
    BOOL m_bArmed[2];
    void* m_hLinked;
    POINT m_ptCursor;
    HBITMAP m_hKept;

    void OnStep();
    void OnTimer(UINT_PTR id);
    void ShowBar();
    void CloseSounds();
    BOOL MovedEnough(POINT pt) const;
    void PostNcDestroy() override;
};

// ---- storyboard ----
class CMainFrame;

class CStoryboardCtrl : public CKemCtrlWnd {
public:
    CStoryboardCtrl();
    ~CStoryboardCtrl() override;
    BOOL CreateCtrl(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    BOOL AddSlide(const char* path);
    void DeleteCurrentSlide();
    BOOL RotateCurrentSlide(int degrees);
    int GetSlideCount() const { return (int)m_slides.size(); }
    tagSlideItem* GetSlide(int i) const { return i >= 0 && i < GetSlideCount() ? m_slides[i] : nullptr; }
    const char* GetSlideWorkPath(int i) const;
    int GetCurrentIndex() const { return m_nCurrent; }
    int GetPendingRotationCount() const;
    typedef int (*ProgressProc)(int position, int total, LONG_PTR user);
    BOOL ApplyPendingRotations(ProgressProc progress, LONG_PTR user);
    BOOL ApplyPendingRotationsWithProgress(BOOL show);
    BOOL ApplyPendingRotation(int index);
    BOOL CopyCurrentSlideForEdit(char* path);
    BOOL EndEdit(BOOL saved);
    void SetCurrent(int index);
    int GetScrollPos() const { return m_nScroll; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    std::vector<tagSlideItem*> m_slides;
    int m_nCurrent;
    int m_nScroll;
    BOOL m_bDragging, m_bArmed;
    int m_nDrag, m_nDragStart, m_nDragX, m_nDragY;
    char m_szEdit[MAX_PATH];

    BOOL LoadSlide(tagSlideItem* item, const char* path);
    BOOL SetThumbnail(tagSlideItem* item, HBITMAP picture, BOOL reduce = TRUE);
    static void FreeSlide(tagSlideItem* item);
    void Relayout();
    void UpdateScrollRange();
    void SyncScrollBar();
    void OnScroll(int code);
    void ScrollIntoView();
    int ScrollMax() const;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    int HitTest(int x) const;
    void Paint(CDC* dc, BOOL background);
    void OnDropFiles(HDROP drop);
    void OnButtonUp(int x);
    CMainFrame* Frame() const;
};

// A picture decoded as stored, 24 bits a pixel; NULL when it is no picture
// or does not decode. Given a box, a JPEG may come reduced in the decoder
// as far as its fit into the box still has every pixel it shows; else whole.
HBITMAP DecodeSlidePicture(const char* path, int boxWidth = 0, int boxHeight = 0);
// The background sound values Sound1 to Sound10 of the registry by slot
// (empty where none usable is set); FALSE when the key does not open.
BOOL ReadBackgroundSoundValues(CString paths[10]);
// A sound's length in milliseconds through the sound plug-ins; FALSE when
// it does not open.
BOOL ReadSoundLength(const char* path, DWORD* ms);
// Saves a 32-bit or 24-bit DIB section as a temporary JPEG in the work
// folder; the path, empty on failure.
CString SaveTempJpeg(HBITMAP picture);
// Turns a DIB section by 90, 180 or 270 degrees with the rotate filter;
// a new DIB section, NULL when the filter is missing or fails.
HBITMAP RotatePicture(HBITMAP picture, int degrees);
// Resizes with the resize filter.
HBITMAP ResizePicture(HBITMAP picture, int cx, int cy);

// ---- panes and frame ----
// Out of range when it loses the focus, the number goes back to the last
// value set.
class CRangeSpinEdit : public CFnpRangeSpinEdit {
public:
    CRangeSpinEdit() : CFnpRangeSpinEdit(1, 60) {}
    // Whether typing `ch` (repeated `repeat` times) keeps the text in range.
    BOOL Accepts(UINT ch, int repeat) { return AcceptsTyping(ch, repeat, FALSE); }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CSlideSetView : public CKemPaneWnd {
    DECLARE_DYNCREATE(CSlideSetView)
public:
    CSlideSetView();
    ~CSlideSetView() override;
    DWORD GetTransition() const { return m_dwTransition; }
    int GetShowFlags() const;
    CSlidePlayerWnd* GetPlayer() const { return m_pPlayer; }
    void OnFullScreen();
    void OnScreenSaver();
    void OnCreateMovie();
    // The outputs' progress: the dialog's range at 0, a step after; 1 when
    // its Cancel was pressed.
    static int ProgressCallback(int position, int total, LONG_PTR user);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemGroupBox m_groups[4];
    CKemRadioButton m_wndFrameMode, m_wndTotalMode;
    CRangeSpinEdit m_wndFrame, m_wndTotal;
    CKemStatic m_wndSec, m_wndMin;
    CKemCheckButton m_wndLoop, m_wndLinked, m_wndSelect, m_wndFileName, m_wndDate;
    CKemComboBox m_wndTransition;
    CKemPushButton m_wndBrowse, m_wndFull, m_wndSaver, m_wndMovie;

protected:
    DWORD m_dwTransition;
    int m_nFrame, m_nTotal;
    CKemProgressDlg* m_pProgress;
    CSlidePlayerWnd* m_pPlayer;
    void CloseProgress();
    BOOL OpenProgress();
    // Applies the pending rotations of an output under the progress dialog;
    // FALSE when cancelled or failed (then `failure` is shown).
    BOOL ApplyRotationsForOutput(CStoryboardCtrl* board, UINT failure);
    int OnCreate();
    void OnSize(int cx, int cy);
    BOOL CheckSlides(CStoryboardCtrl** board);
};

class CSlideshowView : public CKemPaneWnd {
    DECLARE_DYNCREATE(CSlideshowView)
public:
    CSlideshowView();
    ~CSlideshowView() override;
    CStoryboardCtrl* GetStoryboard() const { return m_pBoard; }
    CSlidePlayerWnd* GetPlayer() const { return m_pPlayer; }
    BOOL StopPreview();
    void OnPreview();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemPushButton m_wndPreview, m_wndStop, m_wndRemove;
    CSlidePanel m_wndPanel;

protected:
    CSlidePlayerWnd* m_pPlayer;
    CStoryboardCtrl* m_pBoard;
    CBitmap m_screen, m_mask;
    SlidePreviewLayout m_layout;
    void RecalcLayout();
    void OnSize(int cx, int cy);
    BOOL OnEraseBkgnd(CDC* dc);
};

class CAlbumView : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CAlbumView)
public:
    BOOL GetApplyButtonName(CString& name) const override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnAdd();
    void OnAddAll();

protected:
    CSlidePanel m_wndBottom;
    CKemPushButton m_wndAdd, m_wndAddAll;
};

// The container of the splitter and the settings pane.
class CMainPaneWnd : public CFnpAlbumClientPane {};

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;
    CStoryboardCtrl* GetStoryboard();
    CSlideshowView* GetPreviewView();
    CSlideSetView* GetSetView() { return &m_wndSet; }
    CAlbumView* GetAlbumView();
    void EnableSlideMenus(bool enable);
    void UpdatePropertiesMenu(int selected, NMHDR* header);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CMainPaneWnd* m_pPane;
    CKemFnpSplitterWnd m_wndSplitter;
    CSlideSetView m_wndSet;
    HMODULE m_hEditor;
    CPhotoEditor* m_pEditor;
    int OnCreateFrame();
    BOOL CreateClient();
    void OnRotate(int degrees);
    void OnEdit();
};

#endif
