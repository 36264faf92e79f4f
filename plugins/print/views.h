// The panes of a print frame: the thumbnail view on the left, and on the
// right the child frame with the operation view (page window and a strip
// of controls under it) and the setting view (copies, Print, header and
// footer). The mode classes derive from them.
#ifndef HARDCOPY_VIEWS_H
#define HARDCOPY_VIEWS_H

#include <kemuictl.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/thumbpane.h>
#include "pagewnd.h"

class CMainFrame;
class CPrintMainFrame;
class COperationView;
class CSettingView;

// The nearest print frame above a window; NULL without one.
CMainFrame* FrameAbove(CWnd* wnd);

// Command ids of the views.
enum {
    IDC_OP_REMOVE = 171,
    IDC_OP_ADDPAGE = 172,
    IDC_OP_ZOOM = 180,
    IDC_SET_COPIES = 141,
    IDC_SET_PRINT = 142,
    IDC_SET_HEADER = 321,
    IDC_SET_FOOTER = 322,
    IDC_SET_HEADERSETTINGS = 331,
    IDC_SET_FOOTERSETTINGS = 332,
    IDC_THUMB_ADDALL = 191,
    IDC_THUMB_ADD = 192,
};

// The strip under a view: a panel that sends every horizontal scroll
// message on to its parent first, and its buttons' commands to the parent.
class CStripPanel : public CKemPanel {
public:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class COperationView : public CKemPaneWnd {
    DECLARE_DYNCREATE(COperationView)
public:
    COperationView();
    ~COperationView() override;
    virtual int AddFiles(const CStringList& paths);
    virtual BOOL RemoveImage(int image);
    virtual BOOL DeleteSelection();
    virtual CMainFrame* GetMainFrame();
    virtual CPrintPageWnd* GetPageWnd() { return m_pPageWnd; }
    // The mode's page window, created with the view; NULL in the base.
    virtual CPrintPageWnd* CreatePageWnd() { return NULL; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CStripPanel m_wndStrip;
    CPrintPageWnd* m_pPageWnd;
    virtual void Layout(int cx, int cy);
    virtual int OnCreateView();
};

class CPrintOperationView : public COperationView {
    DECLARE_DYNCREATE(CPrintOperationView)
public:
    virtual BOOL Print();
    virtual int AddPage();
    virtual BOOL SetModeValue(int value);
    virtual BOOL SetOrientation(int orientation);
    virtual BOOL SetCopies(int copies);
    virtual BOOL SetViewMode(int mode);
    virtual BOOL CanAddPages();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CKemSliderCtrl m_wndZoom;
    CKemPushButton m_wndRemove, m_wndAddPage;
    void Layout(int cx, int cy) override;
    int OnCreateView() override;
};

class CSettingView : public CKemPaneWnd {
    DECLARE_DYNCREATE(CSettingView)
};

class CPrintSettingView : public CSettingView {
    DECLARE_DYNCREATE(CPrintSettingView)
public:
    CPrintSettingView();
    virtual void ResetHeaderFooter();
    virtual int GetOrientation();
    virtual void ApplyHeaderFooter();
    // Clamped to 1 to 99; FALSE when unchanged.
    virtual BOOL SetCopies(int copies);
    virtual int GetRasterFlags();
    virtual CPrintMainFrame* GetPrintMainFrame();
    int GetCopies() const { return m_nCopies; }
    HEADERFOOTER* GetHeader() { return &m_header; }
    HEADERFOOTER* GetFooter() { return &m_footer; }

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    int m_nCopies;
    CKemCheckButton m_wndHeader, m_wndFooter;
    CKemPushButton m_wndHeaderSettings, m_wndFooterSettings;
    CKemStatic m_wndCopiesLabel;
    CKemSpinEdit m_wndCopies;
    CKemPushButton m_wndPrint;
    HEADERFOOTER m_header, m_footer;

    virtual void Layout(int cx, int cy);
    virtual int OnCreateView();
    // What a pane draws of its own over its background, between its
    // controls (icons, lines); on screen and for WM_PRINTCLIENT.
    virtual void DrawPaneMarks(CDC* dc);
    void OnCopiesEdited();
    void OnPrint();
    void OnHeaderFooterBox(BOOL header);
    void OnHeaderFooterSettings(BOOL header);
};

class CThumbnailView : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CThumbnailView)
public:
    CThumbnailView();
    BOOL GetApplyButtonName(CString& name) const override;
    virtual BOOL NotifyFocus(int selected, NMHDR* header);
    virtual BOOL AddToPage(const CStringList& paths, BOOL warn);
    // Add (the selected pictures) or Add All; FALSE for another command.
    virtual BOOL OnAddCommand(UINT id);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

protected:
    CStripPanel m_wndStrip;
    CKemPushButton m_wndAddAll, m_wndAdd;
    void Layout(int cx, int cy);
    CMainFrame* GetMainFrame();
};

// The right-hand pane of a print frame: the mode's operation view and
// setting view, made by the mode's child frame class.
class CChildFrame : public CKemFnpPaneWnd {
    DECLARE_DYNCREATE(CChildFrame)
public:
    CChildFrame();
    ~CChildFrame() override;
    BOOL GetChildren(CWnd** left, CWnd** right) override;
    COperationView* GetOperationView() const { return m_pOperation; }
    CSettingView* GetSettingView() const { return m_pSetting; }

protected:
    // The mode's views, not yet created; NULL in the base.
    virtual COperationView* NewOperationView() { return NULL; }
    virtual CSettingView* NewSettingView() { return NULL; }
    COperationView* m_pOperation;
    CSettingView* m_pSetting;
};

#endif
