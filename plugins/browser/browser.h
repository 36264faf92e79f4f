// The browse and view window: its plug-in object, the frame with its two
// layouts (album pane | browse pane, film strip | viewer pane) sharing one
// thumbnail catalogue, the picture view and the full-screen show.
#ifndef BROWSER_BROWSER_H
#define BROWSER_BROWSER_H

#include <kemuifrw.h>
#include <kemuifrw/albumtree.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/sound.h>
#include <kemuifrw/thumbpane.h>
#include <kemuictl/buttons.h>
#include <kemuictl/panes.h>
#include <kemuictl/popupmenu.h>
#include <kemuictl/slider.h>
#include <kemuictl/movieslider.h>
#include <plgfnc.h>
#include <plgrec.h>
#include <plghub2.h>

class CFunctionPlgMgr;
class CPlgSupervisor;
class CMediaImportPlgMgr;
class CBrowserCatalogCtrl;
class CBrowserPaneWnd;
class CBrowserLeftPaneWnd;
class CViewerLeftPaneWnd;
class CViewerPaneWnd;

// The catalogue's own messages.
#define WM_KEM_SEARCHFILESFINISHED (WM_USER + 17)
#define WM_KEM_SEARCHRESULTSMOVED  (WM_USER + 18)
// Posted by the search thread for each match: lParam the record's index.
// The catalogue inserts the cell on its own thread.
#define WM_KEM_SEARCHMATCH         (WM_USER + 19)

// The deepest folder nesting the file search walks.
#define BROWSER_SEARCH_MAXDEPTH 32

HINSTANCE BrowserInstance();
CString BrowserText(UINT id);
// A line of glossary text centred in an area of the viewer, in the skin's
// font: what the viewer shows instead of a picture it cannot read.
void BrowserDrawNotice(HDC dc, const RECT& area, UINT id);
// The clipboard offers a file list (CF_HDROP among its first 15 formats).
BOOL BrowserClipboardHasFiles(HWND owner);
// The kind of a file among `kinds` as the import plug-ins see it
// (PLGMEDIA_IMAGE, _MOVIE, _SOUND or 0); 0 for an empty path.
DWORD BrowserMediaKind(const CString& path, DWORD kinds);

// ---------------------------------------------------------------- catalogue

class CBrowserCatalogCtrl : public CKemThumbnailCatalogCtrl {
public:
    CBrowserCatalogCtrl();
    ~CBrowserCatalogCtrl() override;

    // Takes over the array and its lists.
    int StartSearch(LPITEMIDLIST* folders, UINT count);
    virtual void SearchFiles(LPITEMIDLIST* folders, UINT count);
    int MoveResultsTo(CBrowserCatalogCtrl* target);
    BOOL IsResults() const { return m_bResults; }
    // The sound player the catalogue plays sound files in; null until the first.
    CKemSoundPlayerDlg* GetSoundPlayer() const { return static_cast<CKemSoundPlayerDlg*>(m_pSoundPlayer); }
    BOOL IsSearching() const { return m_hFolderSearchThread != nullptr; }

    DWORD m_dwSearchKinds;
    COleDateTime m_dtFrom, m_dtTo;
    CString m_strName, m_strComment;

    // The search's parts, shared with the tests.
    static COleDateTime ParseExifDate(const char* text);
    static BOOL MatchDate(const COleDateTime& date, const COleDateTime& from, const COleDateTime& to);
    // Whether the search may enter a folder: not a link or reparse point,
    // not the whole Unix file system, and not deeper than the limit.
    static BOOL MaySearchFolder(LPCSTR path, DWORD depth);

protected:
    BOOL m_bResults;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    static void __cdecl SearchFilesThreadProc(void* param);
    static void SearchLevel(tagFolderSearchProcParam* block, IShellFolder* desktop);
    void OnFolderChoice();
    void OnSearchMatch(int index);
};

// ---------------------------------------------------------------- frame

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    static CMainFrame* GetCurrent();
    void SetFunctionPlgMgr(CFunctionPlgMgr* mgr) { m_pFncMgr = mgr; }
    int BuildToolMenus();
    void CreateMenuBar();
    int SwitchMode(bool browse);
    int UpdateMenuBarState();
    int GetActivePane();
    BOOL IsBrowseMode() const { return m_pShownSplitter == m_pBrowseSplitter; }

    CViewerLeftPaneWnd* GetFilmStripPane() const { return m_pFilmStrip; }
    CViewerPaneWnd* GetViewerPane() const { return m_pViewerPane; }
    CBrowserLeftPaneWnd* GetAlbumPane() const { return m_pAlbumPane; }
    CBrowserPaneWnd* GetBrowsePane() const { return m_pBrowsePane; }
    CBrowserCatalogCtrl* GetSpareCatalog() { return &m_spareCatalog; }
    CBrowserCatalogCtrl* GetCatalog() const;
    CKemFnpSplitterWnd* GetShownSplitter() const { return m_pShownSplitter; }
    CKemFnpSplitterWnd* GetBrowseSplitter() const { return m_pBrowseSplitter; }
    CKemFnpSplitterWnd* GetViewSplitter() const { return m_pViewSplitter; }
    CKemSliderCtrl& GetModeSlider() { return m_wndMode; }
    BOOL m_bFilesChanged;

    // The file commands on the catalogue's selection (filecmds.cpp).
    // OnFileCommand runs or updates one of them; FALSE for other ids.
    BOOL OnFileCommand(UINT nID, int nCode, void* pExtra);
    BOOL CanEditSelection();
    BOOL CanRotateSelection();
    // Nonzero unless an error was shown.
    int RotateFile(LPCSTR path, UINT command, BOOL ask);
    int SetExifOrientation(LPCSTR path, const PLGIP_FORMATINFO* format, PLGIIP_EXIFINFO* item, UINT command);
    int RotatePixels(LPCSTR path, DWORD rotation);
    void ShowContextHelp();
    // The help topic of what the frame shows: browsing, a picture or a
    // movie in the viewer.
    DWORD ContextHelpTopic();
    // The orientation (1 to 8) after a rotate command (100, 110, 120); 0
    // for a mirrored or invalid value, which a rotation leaves as it is.
    static WORD TurnedOrientation(WORD orientation, UINT command);
    // The quarter turns counter-clockwise that GetImage2 makes for a
    // rotate command.
    static DWORD RotationCode(UINT command);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    void DrawFrameAfter(CDC* pDC) override;
    void DrawFrameAfter2() override;

protected:
    CKemFnpSplitterWnd* m_pBrowseSplitter;
    CKemFnpSplitterWnd* m_pViewSplitter;
    CKemFnpSplitterWnd* m_pShownSplitter;
    CKemSliderCtrl m_wndMode;
    CViewerLeftPaneWnd* m_pFilmStrip;
    CViewerPaneWnd* m_pViewerPane;
    CBrowserLeftPaneWnd* m_pAlbumPane;
    CBrowserPaneWnd* m_pBrowsePane;
    CBrowserCatalogCtrl m_spareCatalog;
    HWND m_hFocusPane;
    CFunctionPlgMgr* m_pFncMgr;
    CPlgSupervisor* m_pSupervisor;
    // The editor libraries, loaded on first use and freed with the frame.
    struct EditorLibrary {
        HMODULE module = nullptr;
        void* editor = nullptr;
        ~EditorLibrary();
        BOOL Load(const char* name);
    };
    EditorLibrary m_photoEditor, m_clipEditor;

    void OnProperties();
    void OnOpenEditor();
    void OnRotate(UINT command);
    void OnEditCommand(UINT id);
    BOOL IsEditCommandEnabled(UINT id);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int OnCreateFrame(LPCREATESTRUCT cs);
    void OnModeSlider();
    void RunPluginCommand(UINT id);
    void OnOwnCommand(UINT id);
};

// ---------------------------------------------------------------- browse panes

class CBrowserLeftPaneWnd : public CKemAlbumPaneWnd {
    DECLARE_DYNCREATE(CBrowserLeftPaneWnd)
public:
    CBrowserLeftPaneWnd() {}
};

class CBrowserPanel : public CKemPanel {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};

class CBrowserPaneWnd : public CKemPaneWnd {
    DECLARE_DYNCREATE(CBrowserPaneWnd)
public:
    CBrowserPaneWnd();
    ~CBrowserPaneWnd() override;

    void SetCatalog(CBrowserCatalogCtrl* catalog) { m_pCatalog = catalog; }
    CBrowserCatalogCtrl* GetCatalog() const { return m_pCatalog; }
    int GetSelectedFiles(char*** paths, int* count);
    void RecalcLayout();
    BOOL UpdateSortButtons();
    void ApplyThumbSize();
    CKemSliderCtrl& GetSizeSlider() { return m_wndSize; }
    CKemBumpyButton& GetDateButton() { return m_wndDate; }
    CKemBumpyButton& GetNameButton() { return m_wndName; }
    // The context menu that fits the selection: 0 none, 1 nothing
    // selected, 2 one picture, 3 one movie, 4 one sound, 5 several.
    int ContextMenuKind();

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    CBrowserCatalogCtrl* m_pCatalog;
    CBrowserPanel m_wndPanel;
    CKemBumpyButton m_wndDate;
    CKemBumpyButton m_wndName;
    CKemSliderCtrl m_wndSize;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
    void OnContextMenu(CPoint pt);
    void OnMenuCommand(UINT id);
};

// ---------------------------------------------------------------- image view

#define IMAGEVIEW_ZOOMSTEPS 10
extern const double IMAGEVIEW_ZOOMTABLE[IMAGEVIEW_ZOOMSTEPS];

class CImageViewCtrl : public CKemCtrlWnd {
public:
    CImageViewCtrl();
    ~CImageViewCtrl() override;

    // The catalogue whose hot item is shown.
    void SetCatalog(CKemThumbnailCatalogCtrl* catalog) { m_pCatalog = catalog; }
    void UpdateFile(BOOL force);
    void Clear();
    void ZoomIn();
    void ZoomOut();
    void FitToWindow();
    void ActualSize();
    BOOL CanZoomIn() const { return m_dZoom < 400.0; }
    BOOL CanZoomOut() const { return m_dZoom > 13.0; }
    const CString& GetFilePath() const { return m_strPath; }
    void RecalcLayout(UINT flags);
    double GetZoom() const { return m_dZoom; }
    BOOL IsFit() const { return m_bFit; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    // A decode runs, or a request waits for one.
    BOOL IsLoading() const { return m_nRunning != 0 || m_nPending != 0 || m_nSinceLoad != 0; }
    // Decoding the file gave no picture, and not because the user cancelled
    // it: the view says it could not be read.
    BOOL ShowsFailure() const
    {
        return !m_hBitmap && !m_strPath.IsEmpty() && !IsLoading() && !m_bDevelopCancelled;
    }
    // The size of the whole picture, and the factor the bitmap held is
    // reduced by: the picture is decoded no larger than it shows.
    CSize GetPictureSize() const { return m_sizePicture; }
    int GetReduction() const { return m_nReduction; }
    // Where the frame and the picture lie in client coordinates.
    CRect FrameRect();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemThumbnailCatalogCtrl* m_pCatalog;
    CString m_strPath;
    FILETIME m_ftWrite;
    HBITMAP m_hBitmap;
    LONG m_nPending;
    double m_dZoom;
    BOOL m_bFit;
    BOOL m_bTimer;
    // The decode runs on a thread of its own so that the view stays
    // responsive while a large picture decodes.
    int m_nRunning;   // decodes started and not yet handed back
    LONG m_nGeneration;
    CSize m_sizePicture;
    int m_nReduction;
    int m_nAsked;     // the reduction of a sharper decode on its way, else 0
    int m_nSinceLoad; // requests since the last decode started
    BOOL m_bSettling; // a decode started at once; later requests wait for quiet
    struct LoadJob;
    class DevelopDlg;
    // The camera raw development under way: its job (until handed back)
    // and its progress window with Cancel; a development cancelled by the
    // user leaves the view empty without the failure notice.
    LoadJob* m_pDevelopJob;
    DevelopDlg* m_pDevelopDlg;
    BOOL m_bDevelopCancelled;

    void ReloadImage();
    void OnLoaded(LoadJob* job);
    void OnDevelopStep(LoadJob* job, int done);
    void CancelDevelopment();
    void CloseDevelopment();
    void Sharpen(double zoom);
    void OnLoadTick();
    void Schedule();
    void Scroll(int bar, int code, int track);
    void Paint();
    void PaintGapStrips();
    void OnWheel(short delta, UINT keys);
    static unsigned __stdcall LoaderProc(void* param);
    static DWORD __stdcall PooledLoader(void* param);
    static int CALLBACK DevelopStep(int done, int total, LONG_PTR user);
};

// ---------------------------------------------------------------- movie view

class CMovieViewCtrl : public CKemCtrlWnd {
public:
    CMovieViewCtrl();
    ~CMovieViewCtrl() override;

    // The catalogue whose hot item is shown, the slider that follows the
    // position, and the static that shows it as text.
    void SetCatalog(CKemThumbnailCatalogCtrl* catalog) { m_pCatalog = catalog; }
    void SetSlider(CKemSliderCtrl* slider) { m_pSlider = slider; }
    CWnd* m_pPosText;

    // 0 no such file; 1 the same movie is open already, or it cannot be
    // opened; 3 newly opened (tracks written only then).
    int OpenCurrentFile(DWORD* tracks);
    void CloseMovie();
    void Play();
    void Stop();
    void Pause();
    void StepBack() { Step(-1); }
    void StepForward() { Step(1); }
    void FitToWindow();
    void ActualSize();
    void RecalcLayout();
    void SetVolume(int volume);
    // Goes to a time and reads back where the movie is.
    void SeekTo(DWORD ms);
    BOOL CalcMovieRect(CRect& rect);
    void DrawPosition();
    static CString PositionText(DWORD ms);
    // Where a w x h movie lies in a cx x cy client area: natural size or
    // fitted (enlarging too), centred; whole: the movie has no time line
    // and, fitted, takes the whole area.
    static CRect MovieRect(int cx, int cy, int w, int h, BOOL fit, BOOL whole);

    void* GetMovie() const { return m_hMovie; }
    HWND GetMovieWnd() const { return m_hMovieWnd; }
    DWORD GetPosition() const { return m_dwPosition; }
    const CString& GetFilePath() const { return m_strPath; }
    BOOL IsFit() const { return m_bFit; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CString m_strPath;
    FILETIME m_ftWrite;
    CPlgSupervisor* m_pSupervisor;
    void* m_hMovie;
    DWORD m_dwPosition;
    HWND m_hMovieWnd;
    BOOL m_bFit;
    CKemThumbnailCatalogCtrl* m_pCatalog;
    CKemSliderCtrl* m_pSlider;

    CMediaImportPlgMgr* Manager();
    // The manager when a movie and its window exist, for the transport.
    CMediaImportPlgMgr* Transport();
    void Step(int frames);
    void ReadPosition();
    static int CALLBACK PlayProc(DWORD position, DWORD length, LONG_PTR user);
};

// ---------------------------------------------------------------- viewer panes

class CViewerLeftPaneWnd : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CViewerLeftPaneWnd)
public:
    CViewerLeftPaneWnd();
    ~CViewerLeftPaneWnd() override;
    CBrowserCatalogCtrl* GetBrowserCatalog() const { return m_pBrowserCatalog; }
    BOOL SelectStoredFile();
    // With no current item, the first selected one, else the first picture
    // or movie, becomes current; TRUE when there is a current item.
    BOOL PickCurrentItem();

protected:
    CBrowserCatalogCtrl* m_pBrowserCatalog;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    CViewerPaneWnd* Viewer();
};

class CViewerPanel : public CKemPanel {
public:
    CViewerPanel() : m_pPane(nullptr) {}
    CViewerPaneWnd* m_pPane;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CViewerPaneWnd : public CKemPaneWnd {
    DECLARE_DYNCREATE(CViewerPaneWnd)
public:
    CViewerPaneWnd();
    ~CViewerPaneWnd() override;

    int ShowFile(int index, BOOL force);
    void HideAll();
    BOOL EnableView(BOOL enable);
    CViewerLeftPaneWnd* GetFilmStripPane();
    CKemThumbnailCatalogCtrl* GetCatalog();
    CImageViewCtrl& GetImageView() { return m_wndImage; }
    CMovieViewCtrl& GetMovieView() { return m_wndMovie; }
    CKemMovieSliderCtrl& GetMovieSlider() { return m_wndSlider; }
    CKemVolumeCtrlWnd& GetVolumePopup() { return m_wndVolumePopup; }
    CStatic& GetPositionText() { return m_wndPosition; }
    CString CounterText();
    void UpdateClipRgn();
    void RepaintAll();
    void Back();
    void Next();
    CKemBitmapButton& GetButton(UINT id);
    CKemPushButton& GetSlideShowButton() { return m_wndSlideShow; }
    // Where the linked-sound mark of the file caption lies; a click there
    // plays the picture's linked sound or stops it.
    CRect LinkSoundIconRect();
    // The current file is there but nothing can read it (a notice shows).
    BOOL IsUnreadable() const { return m_bUnreadable; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    CImageViewCtrl m_wndImage;
    CMovieViewCtrl m_wndMovie;
    CKemBitmapButton m_wndZoomIn, m_wndZoomOut, m_wndFit, m_wndActual, m_wndBack, m_wndNext;
    CKemPushButton m_wndSlideShow;
    CKemBitmapButton m_wndPlay, m_wndStop, m_wndPause, m_wndFrameBack, m_wndFrameForward, m_wndVolume;
    CViewerPanel m_wndPanel;
    CStatic m_wndPosition;
    CFont m_fontPosition;
    CKemMovieSliderCtrl m_wndSlider;
    BOOL m_bEnabled;
    CKemVolumeCtrlWnd m_wndVolumePopup;
    // The current file is there but no plug-in reads it.
    BOOL m_bUnreadable;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
    void Layout(int cx, int cy);
    void ShowImage(BOOL force);
    int ShowMovie();
    void ShowMovieControls(BOOL transport, BOOL volume);
    void OnVolume();
    void DrawFileCaption();
    void DrawUnreadable();
    void OnZoom(UINT id);
    void PaintCounter(CDC* dc);
    // The film strip's current file moved one on or back, round at the
    // ends; false when the strip is empty.
    bool StepCurrent(bool forward);
    friend class CViewerPanel;
};

// ---------------------------------------------------------------- full screen

class CFullScreenViewWnd;

class CFullScreenCtrlBar : public CWnd {
public:
    CFullScreenCtrlBar();
    ~CFullScreenCtrlBar() override;
    void UpdateButtons(BOOL autoAdvance);
    void Refresh();
    CKemBitmapButton m_wndPlay, m_wndStop, m_wndPause, m_wndBack, m_wndNext;
    CBitmap m_mask;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
};

class CFullScreenViewWnd : public CWnd {
public:
    CFullScreenViewWnd();
    ~CFullScreenViewWnd() override;

    static CFullScreenViewWnd* Open(CWnd* owner);
    // Moves by delta (wrapping) and decodes that item: TRUE when it gave a
    // picture. An empty catalogue moves nowhere and decodes nothing.
    BOOL LoadStep(int delta);
    void Step(int delta);
    int GetIndex() const { return m_nIndex; }
    HBITMAP GetBitmap() const { return m_hBitmap; }
    BOOL IsAuto() const { return m_bAuto; }
    BOOL IsEmptyShow() const { return m_bEmpty; }
    CFullScreenCtrlBar* GetBar() const { return m_pBar; }
    // The rectangle a picture of that size takes in a client area.
    static CRect PictureRect(int cx, int cy, int clientCx, int clientCy);
    UINT m_nInterval;

protected:
    int m_nIndex;
    HBITMAP m_hBitmap;
    CPoint m_ptLast;
    BOOL m_bAuto;
    CFullScreenCtrlBar* m_pBar;
    UINT m_nPaintCount;
    BOOL m_bEmpty;
    int m_nFailures;

    CKemThumbnailCatalogCtrl* Catalog();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PostNcDestroy() override;
    int OnCreateView();
    void OnTimerTick();
    void OnKey(UINT key);
    void OnMouseMove();
    void Paint();
    void ShowBar();
};

#endif
