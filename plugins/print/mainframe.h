// The frames of the print functions. CMainFrame is the common frame of
// every function; CPrintMainFrame adds what the print functions share: the
// chosen printer with its device mode and compensation settings, kept in
// the registry and the temporary printer settings file, the page
// capabilities that the page window lays out with, the print command and
// its error messages.
#ifndef HARDCOPY_MAINFRAME_H
#define HARDCOPY_MAINFRAME_H

#include <kemuifrw/frame.h>
#include "prnhelp.h"

class CPlgSupervisor;
class CMediaImportPlgMgr;
class CFunctionPlgMgr;
class CPrintPageWnd;
class CChildFrame;
class COperationView;
class CSettingView;
class CThumbnailView;

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    virtual BOOL SetFunctionPlgMgr(CFunctionPlgMgr* manager);
    virtual COperationView* GetOperationView();
    virtual CSettingView* GetSettingView();
    virtual CChildFrame* GetChildFrame();
    virtual CThumbnailView* GetThumbnailView();
    // The page window of the mode shown; NULL without one.
    virtual CPrintPageWnd* GetPageWnd();
    virtual int OpenFiles(int count, const char* const* paths);
    virtual int AddFiles(const CStringList& paths);
    virtual BOOL DeleteSelection();
    // The two mode hooks: a mode value and the orientation.
    virtual BOOL SetModeValue(int value);
    virtual BOOL SetOrientation(int orientation);
    virtual CMediaImportPlgMgr* GetMediaImportPlgMgr();
    virtual CFunctionPlgMgr* GetFunctionPlgMgr();
    virtual BOOL Redraw();
    // Properties (tool-bar item 0) is enabled only with exactly one
    // catalogue item selected while the catalogue that sent `header` has
    // the focus.
    virtual void UpdateFocusMenu(int selected, NMHDR* header);
    // The class of the right-hand pane; the modes give their own.
    virtual CRuntimeClass* GetChildFrameClass();

    BOOL OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context) override;

protected:
    CKemFnpSplitterWnd m_wndSplitter;
    CPlgSupervisor* m_pSupervisor;
    CFunctionPlgMgr* m_pFunctionPlgMgr;
    HMODULE m_hEditor;          // picture editor library, loaded on first edit
    void* m_pEditor;
    // The page window of a frame without views (tests); the operation
    // view's page window comes first.
    CPrintPageWnd* m_pPageWnd;

public:
    void SetPageWnd(CPrintPageWnd* page) { m_pPageWnd = page; }
};

class CPrintMainFrame : public CMainFrame {
    DECLARE_DYNCREATE(CPrintMainFrame)
public:
    CPrintMainFrame();
    ~CPrintMainFrame() override;

    BOOL SetModeValue(int value) override;
    BOOL SetOrientation(int orientation) override;

    // Copies of the state (each may be NULL); the device mode given is the
    // adjusted one when there is one (both stay the frame's).
    virtual BOOL GetPrinter(CString* name, CString* port, CString* driver, DEVMODEA** devMode, BYTE* compensation,
                            int* kind, int* kindIndex);
    virtual BOOL CreatePrinterDC(CDC* dc, const char* device, const char* port, const char* driver,
                                 const DEVMODEA* devMode);
    virtual BOOL DeletePrinterDC(CDC* dc);
    virtual BOOL Print();
    virtual void ShowPrintError(int code);
    virtual BOOL SelectPrinter(BOOL forceDefault);
    virtual void ClearPrinter();
    virtual BOOL LoadPrinterSettings();
    virtual BOOL SavePrinterSettings();
    virtual BOOL ReadPrinterCaps();
    virtual BOOL GetPrinterCaps(const char* device, const char* port, const char* driver, DEVMODEA* devMode,
                                short orientation, PRINTERCAPS* caps);
    virtual BOOL CanAddPages();
    virtual BOOL SetCopies(int copies);
    virtual BOOL SetViewMode(int mode);
    virtual int AddPage();
    // The editor library, loaded on first use from the program folder, and
    // the editor on `path` (`source`: the picture's own file when the work
    // copy was made now, asked whether it carries print-matching data).
    virtual BOOL OpenEditor(const char* path, const char* source);
    // Tool-bar commands: turn the selected pictures, edit the selected one.
    virtual void RotateSelection(int degrees);
    virtual void EditSelection();
    // The editor closed; `saved` when it wrote the work copy.
    virtual void OnEditorClosed(BOOL saved);
    // The editor opened by EditSelection, NULL without one.
    void* GetEditorId() const { return m_pEditorId; }
    // The editor library's object (a CPhotoEditor), NULL before the first edit.
    void* GetEditorObject() const { return m_pEditor; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The tool bar: Properties, Rotate, Edit, Printer Settings, Help.
    virtual BOOL BuildMenus();
    virtual BOOL ShowPrinterSettings(BOOL openProperties);
    virtual void UpdateImageMenus();

    // The registry key below HKEY_CURRENT_USER of the print settings.
    static CString GetSettingsKey();

protected:
    CString m_strPrinter, m_strPort, m_strDriver;
    DEVMODEA* m_pDevMode;       // malloc'ed
    BOOL m_bMarginEquality;
    BYTE m_bCompensation;
    int m_nCompensationKind;    // COMPENSATION_...
    int m_nPrinterKindIndex;    // PRINTER_KIND_...
    DEVMODEA* m_pPimDevMode;    // adjusted device mode, may be absent
    // The picture being edited: its record, so that the editor's result
    // reaches it even when removals moved it to another index.
    const void* m_pEditImage;
    BOOL m_bEditFreshCopy;
    int m_nEditRotation;
    void* m_pEditorId;

    void ShowStop(UINT id);
    // The tool bar of BuildMenus; without `printButton` no Print button
    // (105), the Help menu taking its place.
    BOOL BuildToolBar(BOOL printButton);
    // A mode frame's WindowProc ends with this: after a WM_CREATE that went
    // well, the mode's picture in the tool caption; `result` as it is.
    LRESULT CaptionImageOnCreate(UINT message, LRESULT result, int image);
};

#endif
