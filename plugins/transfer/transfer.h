// The camera transfer window: the frame with its splitter and menu, the
// source view (the camera page with its catalogue and detection, or the
// media page with a folder of the user's choice) on the left, and the
// destination pane (albums, calendar or folder tree, scope and dating, the
// transfer button) on the right.
#ifndef TRANSFER_TRANSFER_H
#define TRANSFER_TRANSFER_H

#include "camdetect.h"
#include "xfrthread.h"
#include <kemuictl.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuictl/edit.h>
#include <kemuictl/panes.h>
#include <kemuifrw/albumtree.h>
#include <kemuifrw/frame.h>

// Messages of the window's own.
#define WM_XFR_REFRESHDEST  0x8201   // to the source view: refresh the destination pane (device arrived)
#define WM_XFR_SWITCH       0x8202   // to the source view: switch camera and media

#define XFR_HELP_CAMERA 1052
#define XFR_HELP_MEDIA  1061

// Sources of the source view.
#define XFR_SOURCE_MEDIA  0
#define XFR_SOURCE_CAMERA 1

HINSTANCE TransferInstance();

// The window's message boxes and the create-album question go through
// these, so that tests can answer them.
typedef int (*XfrMessageBoxFn)(CWnd* owner, const char* text, UINT style);
void SetTransferMessageBox(XfrMessageBoxFn fn);
int XfrMessageBox(CWnd* owner, const CString& text, UINT style);
// The create-album dialog in album mode over `group` (a group's name):
// TRUE and the created folder, FALSE after Cancel.
typedef BOOL (*XfrCreateAlbumFn)(CWnd* owner, const CString& group, CString& created);
void SetTransferCreateAlbum(XfrCreateAlbumFn fn);
// The folder dialog of the media page: TRUE and the chosen folder.
typedef BOOL (*XfrBrowseFn)(CWnd* owner, const CString& start, CString& chosen);
void SetTransferBrowse(XfrBrowseFn fn);
// That dialog (the replacement when one is set): the folder tab, started at
// `start`.
BOOL XfrBrowseFolder(CWnd* owner, const CString& start, CString& chosen);

// "Selected Date": a year from 1970 to 2050, a month from 1 to 12 and a
// day within the month.
BOOL IsTransferDateValid(int year, int month, int day);

class CChildView;

class CMediaView : public CKemPaneWnd {
    DECLARE_DYNCREATE(CMediaView)
public:
    CMediaView();
    ~CMediaView() override;

    CSourceCatalogCtrl& GetCatalog() { return m_wndCatalog; }
    const CString& GetMediaFolder() const { return m_strFolder; }
    // The "Browse..." dialog; TRUE when a folder was chosen and shown.
    BOOL Browse();
    // What Enter in the path edit does with the edit's text; TRUE when
    // the folder is shown.
    BOOL OpenTypedPath();
    void SetPathText(const CString& text) { m_wndPath.SetWindowText(text); }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    CSourceCatalogCtrl m_wndCatalog;
    CKemEdit m_wndPath;
    CKemPushButton m_wndBrowse;
    CString m_strFolder;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
    void Layout();
    BOOL ShowFolder(const CString& path);
};

// The camera detection of the source view: its messages go through the
// window's message box.
class CViewDetection : public CCameraDetection {
protected:
    void ShowTransferMessage(const CString& text) override;
};

class CChildView : public CKemPaneWnd {
    DECLARE_DYNCREATE(CChildView)
public:
    CChildView();
    ~CChildView() override;

    // The source: XFR_SOURCE_CAMERA or XFR_SOURCE_MEDIA; ShowSource shows
    // it (a first camera showing starts a detection, the media page opens
    // its folder dialog at once).
    void SetSource(int source) { m_nSource = source; }
    int GetSource() const { return m_nSource; }
    void ShowSource();
    // The catalogue of the page shown.
    CSourceCatalogCtrl* GetCurrentCatalog();
    CSourceCatalogCtrl& GetCameraCatalog() { return m_wndCamera; }
    CMediaView& GetMediaView() { return m_wndMedia; }
    CViewDetection& GetDetection() { return m_detection; }
    // Starts the transfer of the current catalogue.
    BOOL StartTransfer(const CString& destination, BOOL selectedOnly, int dating);
    // "Refresh": a new detection on the camera page, the typed path on the
    // media page.
    void OnRefresh();

protected:
    CViewDetection m_detection;
    CSourceCatalogCtrl m_wndCamera;
    CMediaView m_wndMedia;
    CKemAlbumTabCtrl m_wndTab;
    CKemPanel m_wndPanel;
    CKemPushButton m_wndRefresh;
    int m_nSource;
    int m_nShown;            // the page shown, -1 none
    BOOL m_bTabSwapped;      // the strip shows "Media" first
    BOOL m_bDetectStarted;
    // Device events: the last event, and a volume that arrived.
    UINT m_nLastEvent;
    BOOL m_bVolumeArrived;
    int m_nArrivedDrive;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    int OnCreatePane();
    void Layout();
    void ShowPage(int page);
    void SwitchSource();
    void StartDetection();
    void OnDetected(int result, BOOL list);
    void OnDeviceChange(UINT event, LPARAM data);
    void UpdateProperties();
};

// The destination pane: the album pane with the transfer button, the scope,
// the destination kind and the dating.
class CRightPane : public CKemAlbumPaneWnd {
    DECLARE_DYNCREATE(CRightPane)
public:
    enum { KIND_ALBUM = 0, KIND_CALENDAR = 1 };

    CRightPane();

    void EnableTransfer(BOOL enable);
    BOOL IsTransferEnabled() const;
    // The transfer button's work; TRUE when the transfer started.
    BOOL OnTransfer();
    // Album or calendar, as the combo box sets it (stored in "AlbumMode").
    void SetKind(int kind);
    int GetKind() const { return m_nKind; }
    // What the pane would transfer into: the folder and the dating mode;
    // FALSE after a message (shown) or the user's Cancel.
    BOOL GetDestination(CString& folder, int* dating);
    void SetSource(CChildView* view) { m_pSource = view; }

    CKemPushButton m_wndTransfer;
    CKemRadioButton m_wndAll, m_wndSelected;
    CKemComboBox m_wndKind;
    CKemRadioButton m_wndByShot, m_wndByDate;

    // The "AlbumMode" value of the transfer's own key: 0 album, 1 calendar.
    static BOOL ReadKind(DWORD* kind);
    static void WriteKind(DWORD kind);

protected:
    int m_nKind;
    BOOL m_bRememberedTree;    // the album view's toggle when the calendar was chosen
    CChildView* m_pSource;
    BOOL m_bCreated;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    int OnCreateRight();
    void Layout();
    void OnNewAlbum();
    CKemAlbumCtrl* AlbumCtrl();
};

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    CChildView* GetSourceView();
    CRightPane* GetRightPane();
    // "Properties" follows the media page's selection.
    void EnableProperties(BOOL enable);
    BOOL IsPropertiesEnabled();

    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemFnpSplitterWnd m_wndSplitter;

    void BuildMenus();
    void OnProperties();
    void OnHelpIndex();
};

#endif
