// The backup window: the frame, its client view, the selection pane with
// the album and folder trees and the counting thread, and the settings
// pane that starts a run.
#ifndef BACKUP_BACKUP_H
#define BACKUP_BACKUP_H

#include "engine.h"
#include <kemuictl.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/buttons.h>
#include <kemuictl/combo.h>
#include <kemuictl/comboedit.h>
#include <kemuictl/edit.h>
#include <kemuictl/panes.h>
#include <kemuictl/tree.h>
#include <kemuifrw/foldertree.h>
#include <kemuifrw/frame.h>
#include <atomic>
#include <vector>

// Private messages of the backup window.
#define WM_BACKUP_COUNT       0x8222   // a tree's ticks changed: count again
#define WM_BACKUP_STOPCOUNT   0x8223   // the folder tree is about to change its drives
#define WM_BACKUP_COUNTDONE   0x0511   // posted by the counting thread at its end
#define WM_BACKUP_COUNTCLOSED 0x8011   // posted by the searching dialog as it closes

#define IDC_BACKUP_TAB        10011
#define IDC_BACKUP_DIFFERENCE 10111
#define IDC_BACKUP_MEDIA      10001
#define IDC_BACKUP_FOLDER     10002
#define IDC_BACKUP_BROWSE     10003
#define IDC_BACKUP_START      10004
#define IDC_BACKUP_SIZE       10007

#define BACKUP_HELP_TOPIC 1501

HINSTANCE BackupInstance();

class CBackupSelectPane;

// The album tree with check boxes: "All Albums" with its groups and albums
// and the calendar's years, months and days.
class CBackupAlbumTree : public CKemTreeCtrl {
public:
    class CAlbumNode : public CNodeData {
    public:
        CString m_strPath;
    };
    void Fill();
    void SetCheck(CNode* node, int nCheck) override;
    static CString NodePath(CNode* node);
    // The label of a calendar folder at a depth (1 year, 2 month, 3 day).
    static CString CalendarLabel(const CString& name, int depth);

private:
    CNode* AddItem(CNode* parent, const CString& path, const CString& label, int image);
    void ListFolder(CNode* parent, const CString& folder, int depth, bool calendar);
};

// The folder tree of the computer, "My Computer" at its root.
class CBackupFolderTree : public CKemFolderTree {
public:
    void Fill();
    void SetCheck(CNode* node, int nCheck) override;
    CString PathOf(CNode* node) const { return NodePath(node); }

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

// The searching dialog shown while counting.
class CBackupCountDlg : public CKemFindProgDlg {
public:
    CBackupCountDlg() : CKemFindProgDlg(nullptr), m_hOwner(nullptr), m_bOwnerEnabled(FALSE) {}
    BOOL Show(CWnd* owner);
    void Close();

private:
    HWND m_hOwner;
    BOOL m_bOwnerEnabled;
};

class CBackupSettingPane;

class CBackupSelectPane : public CKemPaneWnd, public CBackupEngineOwner {
    DECLARE_DYNCREATE(CBackupSelectPane)
public:
    enum { VIEW_ALBUMS = 1, VIEW_MEDIA = 2 };

    CBackupSelectPane();
    ~CBackupSelectPane() override;

    CBackupEngine* GetEngine() { return m_nView == VIEW_MEDIA ? m_pMediaEngine : m_pAlbumEngine; }
    void GetStripPrefix(CString& prefix) const;
    BOOL IsStopped() override { return m_bStop.load(); }
    CWnd* GetOwnerWnd() override { return this; }
    void ShowCounts();
    void SetSettingPane(CBackupSettingPane* pane) { m_pSetting = pane; }
    int GetView() const { return m_nView; }
    void SetView(int view);
    BOOL IsCounting() const { return m_hThread != nullptr; }
    CBackupAlbumTree& GetAlbumTree() { return m_wndAlbumTree; }
    CBackupFolderTree& GetFolderTree() { return m_wndFolderTree; }
    CString GetLabelText(int index) const;   // count and size labels, 0 to 7
    CKemCheckButton& GetDifferencesBox() { return m_wndDifferences; }
    CKemAlbumTabCtrl& GetTab() { return m_wndTab; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // What one count walks: the ticked folders, taken on the window thread.
    struct CountJob {
        CBackupSelectPane* pane;
        CBackupEngine* engine;
        std::vector<CString> folders;
        BOOL albumsOnly;
        unsigned generation;
        HANDLE done;   // set when the thread has finished with the engine
    };

protected:
    int m_nView;
    CKemAlbumTabCtrl m_wndTab;
    CBackupAlbumTree m_wndAlbumTree;
    CBackupFolderTree m_wndFolderTree;
    CBackupEngine* m_pAlbumEngine;
    CBackupEngine* m_pMediaEngine;
    HANDLE m_hThread;
    HANDLE m_hDone;
    std::atomic<bool> m_bStop;
    unsigned m_nGeneration;   // of the newest count
    CBackupCountDlg m_dlgCount;
    CKemGroupBox m_wndGroups[4];
    CKemStatic m_wndLabels[8];
    CKemCheckButton m_wndDifferences;
    CBitmap m_bitmaps[3], m_masks[3];
    CString m_strFiles, m_strMB, m_strKB;
    CBackupSettingPane* m_pSetting;

    int OnCreate();
    void OnDestroy();
    void OnPaint();
    void OnSize(int cx, int cy);
    void OnDifferencesOnly();
    void OnCount();
    void OnCountDone(unsigned generation);
    void StopThread();
    void CloseThreadHandles();
    // The controls that read or change what is counted: off while a count
    // fills the engine.
    void EnableSelection(BOOL enable);
    void Snapshot(CKemHierarchyCtrl::CNode* parent, std::vector<CString>& folders);
    static unsigned __stdcall CountThread(void* param);
};

class CBackupSettingPane : public CKemPaneWnd {
    DECLARE_DYNCREATE(CBackupSettingPane)
public:
    CBackupSettingPane();

    void EnableBackup(BOOL enable);
    void SetSelectPane(CBackupSelectPane* pane) { m_pSelect = pane; }
    void OnMedia();
    void OnCreateFolder();
    void OnBrowse();
    void OnBackup();
    void FillDrives();

    CKemComboEdit m_wndName;
    CKemRadioButton m_wndMedia, m_wndFolder;
    CKemComboBox m_wndDrives, m_wndFolders;
    CKemSpinEdit m_wndSize;
    CKemPushButton m_wndBrowse, m_wndStart;
    std::vector<CString> m_drivePaths;
    std::vector<int> m_driveKinds;   // 1 removable, 2 fixed

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CBackupSelectPane* m_pSelect;
    CKemStatic m_wndNameLabel, m_wndSizeLabel, m_wndUnit, m_wndSaveIn;
    CKemGroupBox m_wndGroup;

    int OnCreate();
    void OnSize(int cx, int cy);
};

class CChildView : public CKemFnpPaneWnd {
    DECLARE_DYNCREATE(CChildView)
public:
    CChildView();
    ~CChildView() override;
    BOOL GetChildren(CWnd** left, CWnd** right) override;
    CBackupSelectPane* m_pSelect;
    CBackupSettingPane* m_pSetting;
};

class CMainFrame : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    CChildView m_wndView;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    int OnCreateFrame();
};

// A frame class the library registers; nothing creates it.
class CFnpArchiveFrameWnd : public CKemFnpFrameWnd {
    DECLARE_DYNCREATE(CFnpArchiveFrameWnd)
};

#endif
