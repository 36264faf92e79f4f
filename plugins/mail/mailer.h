// The e-mail plug-in's windows: the frame with the picture picker on the
// left and the composition column on the right (composition pane, send
// options pane), the attachment list, and the dialogs of sending, dial-up,
// accounts, the address book and the CSV import. The rules they follow
// without windows are in mailmodel.h; the engine (document, sending
// thread, attachments, SMTP, dial-up) in maildoc.h and its neighbours.
#ifndef MAILER_H
#define MAILER_H

#include <atomic>
#include <vector>
#include <kemmail.h>
#include <kemuictl.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/edit.h>
#include <kemuictl/panes.h>
#include <kemuictl/report.h>
#include <kemuictl/slider.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/frame.h>
#include <kemuifrw/thumbpane.h>
#include <fnpalbumframe.h>
#include <classlib/oledd.h>
#include "maildoc.h"
#include "mailmodel.h"
#include "mailfolders.h"
#include "dialup.h"

class CPhotoEditor;
class CClipEditor;
class CMainFrame;

#define MAIL_HELP_TOPIC 1401

HINSTANCE MailInstance();
// An empty dialog form in memory; the dialogs place their controls in code.
LPCDLGTEMPLATE MailDialogForm();
// The registry key of the mail's values: the settings key + "\Mail".
CString MailRegistryKey();
DWORD GetMailRegValue(const char* name, DWORD preset);
void SetMailRegValue(const char* name, DWORD value);

// What the mail dialogs share: size, title and caption icon; labels from a
// table; the help button (icon 62) and its topic; the question whether an
// address without a recognisable mail address is kept as typed.
struct MailLabel {
    UINT id;        // glossary text
    RECT rect;
    DWORD style;
};
void MailDialogFrame(CKemDialog* dialog, int width, int height, UINT title, int icon);
void MailCreateLabels(CWnd* parent, CKemStatic* labels, const MailLabel* table, int count, int background = -1);
void MailCreateHelpButton(CKemPushButton& button, CWnd* parent, int x, int y);
// Help (the button 9 or F1) of a dialog; TRUE when the message was the button's.
BOOL MailHandleHelp(CWnd* dialog, DWORD topic, UINT message, WPARAM wParam, LRESULT* pResult);
BOOL MailKeepAddress(CWnd* dialog, const CString& address);

// ---- attachment list ----------------------------------------------------

// Process-wide: a drop copy runs.
extern std::atomic<bool> g_bAttachmentCopyBusy;

class CAttachmentDropTarget : public COleDropTarget {
public:
    CAttachmentDropTarget() : m_pThread(nullptr), m_pDocument(nullptr) {}
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    // Starts the copy of names already in the document's dropped-file list.
    BOOL StartCopy(CWnd* list);

    CWinThread* m_pThread;
    CMailDocument* m_pDocument;
};

class CAttachmentCatalogCtrl : public CKemThumbnailCatalogCtrl {
public:
    CAttachmentCatalogCtrl() : m_pDocument(nullptr) {}
    void SetDocument(CMailDocument* document);
    BOOL IsCopyThreadRunning();
    // Shows the document's attachment folders.
    void ShowFolders();
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The paths of every item, in list order.
    void GetAllPaths(CStringArray& paths);

    CMailDocument* m_pDocument;
    CAttachmentDropTarget m_dropTarget;

protected:
    void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) override;
    // An attachment shows no linked-sound mark.
    DWORD OverlayTypeOf(DWORD flags) const override;
};

// ---- composition pane ---------------------------------------------------

class CMailComposePane : public CKemPaneWnd {
public:
    CMailComposePane();
    void FillAccountCombo();
    void FillToList();
    void ClearMessage();
    int GetSingleSelectedAttachment(CString& path);
    BOOL GetEditability(BOOL& picture, BOOL& editable);
    void UpdateRemoveButton();
    // Subject and body from their edits into the document.
    void StoreTexts();
    CAttachmentCatalogCtrl& GetAttachmentList() { return m_wndAttach; }

    void OnAccount();
    void OnAddress();
    void OnRemoveRecipients();
    void OnRemoveAttachments();

    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CKemPushButton m_wndAccount, m_wndAddress, m_wndRemoveTo;
    CKemStatic m_wndLabels[5];
    CKemComboBox m_wndFrom;
    CKemListBox m_wndTo;
    CKemEdit m_wndSubject;
    CKemScrlEdit m_wndText;
    CKemPushButton m_wndRemoveAttach;
    CAttachmentCatalogCtrl m_wndAttach;

protected:
    CMailDocument* Document();
    int OnCreatePane();
    void OnSizePane(int cx, int cy);
    void OnPaintPane();
    void RefillToStrings();
};

// ---- send options pane --------------------------------------------------

class CMailSpinEdit : public CKemSpinEdit {
public:
    void FluctuateText(int delta) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CMailOptionsPane : public CKemPaneWnd {
public:
    void LoadOptions();
    void SaveOptions();
    void ApplyMessageSize();
    void ApplyResize();
    void ApplyConvert();
    void ApplyQuality();
    // Every option from its control into the document, typed values
    // clamped (Send uses what the edits show, not only what lost the focus).
    void ApplyAll();
    void OnSend();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;

    CKemStatic m_wndLabels[4];
    CKemCheckButton m_wndMsgSize;
    CMailSpinEdit m_wndSize, m_wndWidth, m_wndHeight;
    CKemCheckButton m_wndResize, m_wndConvert;
    CKemComboBox m_wndQuality;
    CKemGroupBox m_wndReduce, m_wndConnection;
    CKemRadioButton m_wndNetwork, m_wndDialup;
    CKemPushButton m_wndSend;

protected:
    CMailDocument* Document();
    int OnCreatePane();
    void OnSizePane(int cx, int cy);
};

// ---- columns ------------------------------------------------------------

class CLeftPane : public CKemThumbnailPaneWnd {
    DECLARE_DYNCREATE(CLeftPane)
public:
    BOOL GetApplyButtonName(CString& name) const override;
    void OnAdd();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
};

class CChildView : public CKemFnpPaneWnd {
    DECLARE_DYNCREATE(CChildView)
public:
    BOOL GetChildren(CWnd** left, CWnd** right) override;
    CMailComposePane m_wndCompose;
    CMailOptionsPane m_wndOptions;
};

// ---- sending, connection and dial progress dialogs -------------------------

class CSendProgressDlg : public CKemDialog {
public:
    explicit CSendProgressDlg(CMailDocument* document);
    BOOL CreateDlg(CWnd* owner);
    // Shown again for a send: reset, owner disabled.
    void ShowForSend();
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CKemProgressCtrl m_wndProgress;
    CKemStatic m_wndCount;
    CKemPushButton m_wndCancel;
    BOOL m_bClosing;

protected:
    CMailDocument* m_pDocument;
    CWnd* m_pOwner;
    void Reset();
    void Finish();
};

class CConnectionDlg : public CKemDialog {
public:
    CConnectionDlg(CWnd* parent, BOOL ntFamily);
    ~CConnectionDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CStringArray m_names;
    CPtrArray m_entries;        // CDialEntry*
    int m_nChosen;              // -1 none
    CString m_strEntry;
    CString m_strUser, m_strPassword;
    BOOL m_bSavePassword;
    BOOL m_bChanged;

protected:
    BOOL m_bNT;
    CKemStatic m_wndLabels[3];
    CKemComboBox m_wndEntry;
    CKemEdit m_wndUser, m_wndPassword;
    CKemCheckButton m_wndSave;
    CKemPushButton m_wndHelp, m_wndOK, m_wndCancel;
    void ShowEntry(int index);
};

class CDialEntry {
public:
    CString m_strName, m_strPassword, m_strUser;
};

class CDialProgressDlg : public CKemDialog {
public:
    explicit CDialProgressDlg(CWnd* owner);
    BOOL CreateDlg();
    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override {}
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    BOOL m_bCancelled;
    CString m_strText;

protected:
    CWnd* m_pOwner;
    CKemStatic m_wndText;
    CKemPushButton m_wndCancel;
};

// ---- accounts -----------------------------------------------------------

// Rows whose cell in column 0 is selected (a report's selection).
int GetFirstSelectedRow(CKemReportCtrl& report);
int CountSelectedRows(CKemReportCtrl& report);
// Every selected row in ascending order (no limit).
std::vector<int> GetSelectedRows(CKemReportCtrl& report);
BOOL HasSelectedRow(CKemReportCtrl& report);
// DT_END_ELLIPSIS on, DT_RIGHT off in every cell.
void SetReportCellFormats(CKemReportCtrl& report);

class CSenderDlg;
class CSenderReportCtrl : public CKemReportCtrl {
public:
    CSenderReportCtrl() : m_pDialog(nullptr) {}
    BOOL SelectItem(int nRow, int nCol) override;
    CSenderDlg* m_pDialog;
};

class CSenderDlg : public CKemDialog {
public:
    explicit CSenderDlg(CWnd* parent);
    ~CSenderDlg() override;
    CMailAccount* GetCurrentAccount();
    void UpdateButtons();
    void FillList();
    void OnNew();
    void OnEdit();
    void OnRemove();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int m_nCurrent;
    CMainFrame* m_pFrame;
    CPtrArray m_accounts;           // copies, owned
    std::vector<int> m_origins;     // the document's index of each copy, -1 for a new one
    CSenderReportCtrl m_wndList;
    CKemPushButton m_wndNew, m_wndEdit, m_wndRemove, m_wndHelp, m_wndOK, m_wndCancel;
};

class CAccountDlg : public CKemDialog {
public:
    explicit CAccountDlg(CWnd* parent);
    void SetSenderDlg(CSenderDlg* dialog) { m_pSender = dialog; }
    void UpdateOkButton();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CSenderDlg* m_pSender;
    CKemStatic m_wndLabels[6];
    CKemEdit m_wndName, m_wndAddress, m_wndServer;
    CKemPushButton m_wndHelp, m_wndCancel, m_wndOK;
};

// ---- address book ---------------------------------------------------------

class CAddressBookDlg;
class CAddressReportCtrl : public CKemReportCtrl {
public:
    CAddressReportCtrl() : m_pDialog(nullptr), m_bPressed(FALSE) {}
    void SetRowCount(int rows, int columns);
    void DeleteRowKeep(int row);
    void ApplySelection(CRowSelection::Gesture gesture, int row);
    void ShowSelection();
    void ClearSelection();
    BOOL SelectItem(int nRow, int nCol) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CAddressBookDlg* m_pDialog;
    BOOL m_bPressed;
    CRowSelection m_selection;
};

class CAddressBookDlg : public CKemDialog {
public:
    explicit CAddressBookDlg(CWnd* parent);
    ~CAddressBookDlg() override;
    CMailDocument* GetDocument();
    CAddressEntry* GetCurrentEntry();
    void LoadAddressBook();
    BOOL SaveAddressBook();
    void FillAddressList();
    void FillToListFromDocument();
    void SetCellFormats();
    void UpdateButtons();
    void StoreRecipients();
    void OnNew();
    void OnEdit();
    void OnRemove();
    void OnImport();
    void OnAddToList();
    void OnRemoveFromList();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    int m_nCurrent;
    CPtrArray m_entries;            // CAddressEntry*, owned
    CMainFrame* m_pFrame;
    CKemStatic m_wndTo;
    CKemPushButton m_wndNew, m_wndEdit, m_wndRemove, m_wndImport, m_wndAdd, m_wndRemoveTo;
    CAddressReportCtrl m_wndAddresses, m_wndToList;
    CKemPushButton m_wndHelp, m_wndCancel, m_wndOK;
    BOOL m_bFirstFill;

protected:
    void SetHeaders(CKemReportCtrl& report);
};

class CAddressEntryDlg : public CKemDialog {
public:
    explicit CAddressEntryDlg(CWnd* parent);
    void UpdateOkButton();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CAddressBookDlg* m_pBook;
    CKemEdit m_wndName, m_wndAddress;
    CKemStatic m_wndLabels[3];
    CKemPushButton m_wndHelp, m_wndCancel, m_wndOK;
};

class CCsvFileDlg : public CKemDialog {
public:
    explicit CCsvFileDlg(CWnd* parent);
    void SetFolder(const char* folder);
    void GetPath(CString& path) const { path = m_strFolder; }
    BOOL GetPatterns(CStringArray& patterns);
    int FillFileList();
    void OnSelChange();
    void OnBrowse();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CString m_strFolder;
    CKemStatic m_wndLabels[2];
    CKemComboBox m_wndFormat;
    CKemPushButton m_wndOK, m_wndCancel, m_wndHelp, m_wndBrowse;
    CKemEdit m_wndFolder, m_wndName;
    CKemListBox m_wndFiles;
    CKemAlbumTabCtrl m_wndTab;
};

class CImportAddressDlg : public CKemDialog {
public:
    explicit CImportAddressDlg(CAddressBookDlg* book);
    BOOL SetPath(const char* path);
    BOOL LoadSheet();
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CString m_strPath;
    CKemReportCtrl m_wndSheet;
    CKemStatic m_wndLabels[3];
    CKemComboBox m_wndName, m_wndAddress;
    CKemPushButton m_wndHelp, m_wndOK, m_wndCancel;

protected:
    CAddressBookDlg* m_pBook;
};

// ---- frame --------------------------------------------------------------

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    int AddFiles(int argc, const char** argv);
    void SetBusy(UINT bits);
    void ClearBusy(UINT bits);
    UINT GetBusy() const { return m_nBusy; }
    void UpdateBusyState();
    void UpdateMenuState(int selected, NMHDR* notify);
    void HangUp(BOOL ask);
    int ConnectDialUp();
    int ConnectDialUpNT();
    void FillDialEntries(CConnectionDlg& dialog);
    // Appends a folder to the document's attachment folders and shows them.
    void AppendAttachmentFolder(const char* folder);

    CMailDocument* GetDocument() { return &m_document; }
    CMailComposePane* GetComposePane() { return m_pCompose; }
    CMailOptionsPane* GetOptionsPane();
    CLeftPane* GetLeftPane();
    void RegisterComposePane(CMailComposePane* pane) { m_pCompose = pane; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    CMailComposePane* m_pCompose;
    CRasDialer* m_pDialer;
    volatile LONG m_nDialState;
    volatile LONG m_bStopWaiting;
    CMailDocument m_document;
    CKemFnpSplitterWnd m_wndSplitter;
    HMODULE m_hPhotoEditor, m_hClipEditor;
    CPhotoEditor* m_pPhotoEditor;
    CClipEditor* m_pClipEditor;
    HIMC m_hImc;
    UINT m_nBusy;
    CDialProgressDlg* m_pDialProgress;
    // Remote Access from this folder instead of the system's (tests).
    static CString s_strRasFolder;
    // -1 the system's answer, 0 the Windows 95 family, 1 the NT family (tests).
    static int s_nPlatformNT;

protected:
    BOOL CreateClient();
    int OnCreateFrame();
    void BuildToolMenu();
    void OnRotate(UINT command);
    void OnEdit();
    BOOL OnCloseQuery();
    void OnSendDone(WPARAM error);
    void OnSent();
    void SetMenuGrayed(int item, BOOL grayed);
    BOOL IsNT() const;
};

#endif
