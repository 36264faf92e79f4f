// The find window: a condition pane (file-name part, shooting-date range,
// comment part, where to look) beside a results pane that borrows the
// browse frame's spare catalogue while the search fills it. When the search
// ends or is cancelled the window closes and the found files move into the
// browse frame's catalogue.
#ifndef BROWSER_FIND_H
#define BROWSER_FIND_H

#include "browser.h"
#include <kemuictl/datefield.h>
#include <kemuictl/edit.h>
#include <kemuifrw/dialogs.h>

// Child ids of the condition pane.
enum {
    FIND_ID_CHKNAME = 1000,
    FIND_ID_EDTNAME = 1001,
    FIND_ID_CHKDATE = 1002,
    FIND_ID_DATEFROM = 1003,
    FIND_ID_DATETO = 1004,
    FIND_ID_CHKCOMMENT = 1005,
    FIND_ID_EDTCOMMENT = 1006,
    FIND_ID_RDOALBUMS = 1007,
    FIND_ID_RDOCOMPUTER = 1008,
    FIND_ID_RDOFOLDER = 1009,
    FIND_ID_EDTLOCATION = 1010,
    FIND_ID_BROWSE = 1011,
    FIND_ID_CANCEL = 1012,
    FIND_ID_FIND = 1013,
};

// The folder edit: a click in it chooses the folder radio button.
class CFindLocationEdit : public CKemEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CFindCondPaneWnd : public CKemPaneWnd {
public:
    CFindCondPaneWnd();
    ~CFindCondPaneWnd() override;

    // Checks the conditions and starts the search; FALSE (after the
    // message) when a condition is missing or the place cannot be found.
    BOOL OnFind();
    void OnBrowse();
    void LoadConditions();
    void SaveConditions();
    // The enabling rules: each edit or date pair follows its check box.
    void ApplyEnabling();
    BOOL IsSearching() const { return m_bSearching; }

    CKemGroupBox m_wndCondGroup;
    CKemCheckButton m_wndChkName;
    CKemEdit m_wndName;
    CKemCheckButton m_wndChkDate;
    CKemDateTimeCtrl m_wndFrom;
    CKemDateTimeCtrl m_wndTo;
    CKemCheckButton m_wndChkComment;
    CKemEdit m_wndComment;
    CKemGroupBox m_wndLookGroup;
    CKemRadioButton m_wndAlbums;
    CKemRadioButton m_wndComputer;
    CKemRadioButton m_wndFolder;
    CFindLocationEdit m_wndLocation;
    CKemPushButton m_wndBrowse;
    CKemPushButton m_wndCancel;
    CKemPushButton m_wndFind;
    CKemFindProgDlg* m_pProgress;   // owned

protected:
    BOOL m_bSearching;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
    void OnSizePane(int cx, int cy);
    void Refuse(UINT glossaryId);
    // The item-ID lists of the chosen place (caller frees), or FALSE after
    // the message.
    BOOL CollectFolders(CArray<LPITEMIDLIST, LPITEMIDLIST>& folders);
    void EnableAll(BOOL enable);
};

// The results pane: shows the borrowed spare catalogue and gives it back
// when it is destroyed.
class CFindResultPaneWnd : public CKemPaneWnd {
public:
    CFindResultPaneWnd() : m_hPrevParent(nullptr) {}

protected:
    HWND m_hPrevParent;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class CFindClientPane : public CKemFnpPaneWnd {
public:
    CFindClientPane();
    BOOL GetChildren(CWnd** left, CWnd** right) override;
    CFindCondPaneWnd m_wndCond;
    CFindResultPaneWnd m_wndResult;
};

class CFindFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CFindFrame)
public:
    CFindFrame();
    ~CFindFrame() override;

    static CFindFrame* GetCurrent();
    static void SetCurrent(CFindFrame* frame);
    void DisableHelpMenu();
    void ReturnCatalogue(HWND previousParent);
    // The browse frame this window was opened over, or null.
    CMainFrame* GetBrowseFrame() const;
    CFindCondPaneWnd& GetCondPane() { return m_wndClient.m_wndCond; }
    BOOL IsSearched() const { return m_bSearched; }
    void SetSearched() { m_bSearched = TRUE; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CFindClientPane m_wndClient;
    BOOL m_bSearched;
    void PostNcDestroy() override;
    int OnCreateFrame();
};

// Opens the maker's web page (the address in the installation values).
void BrowserOpenWebPage();
// The Help entry of the find and copy-to-card frames' menu bars, inserted at
// `position`: Index, the web page and About.
void BrowserInsertHelpMenu(CKemToolBar& bar, UINT position);
// Runs the Help entry's command `id` (or WM_HELP's topic when id is 0) for
// the frame; FALSE when the id is none of them.
BOOL BrowserHelpCommand(CWnd* frame, UINT id, DWORD topic);

#endif
