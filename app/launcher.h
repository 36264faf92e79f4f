// The program: its application object, the start-up checks and the
// launcher of commands, which is the main window and the host of every
// function plug-in frame it starts.
#ifndef LAUNCHER_H
#define LAUNCHER_H

#include <kemuifrw.h>
#include <plghub2.h>
#include <string>
#include <vector>

// The single-instance mutex.
#define LAUNCHER_MUTEX_NAME "Norvane Lumetra Zudaze4"
// The launcher's dialog template and its pictures.
#define IDD_LAUNCHER       100
#define IDB_LAUNCHER_BACK  131   // 800 x 572, 24 bits
#define IDB_LAUNCHER_ALPHA 132   // 800 x 572, 8 bits: 0 picture, 255 skin background
#define IDB_LAUNCHER_PARTS 133   // browse and close items
#define IDB_LAUNCHER_ICONS 134   // 50 x 50 icons: normal, hover, pressed (image and mask)
#define IDB_LAUNCHER_CAPSULE 135 // group caption capsule: image over mask
#define IDB_LAUNCHER_BANNER 136  // banner: image over mask
#define IDB_LAUNCHER_LIST  139   // 115 x 55 items: three cells an item
// The launcher's own items and the group rows.
#define LAUNCHER_ID_HELP    200
#define LAUNCHER_ID_WEB     201
#define LAUNCHER_ID_CLOSE   202
#define LAUNCHER_ID_OPTIONS 203
#define LAUNCHER_ID_BROWSE  1900
// The help topic of the launcher.
#define LAUNCHER_HELP_ID 1037

// --- start-up steps (startup.cpp) ---------------------------------------------------------

// The names of the required outside files below `programFolder` that
// cannot be opened, in the order they are tested.
std::vector<std::string> MissingNecessaryFiles(const char* programFolder);
// The required-file check with its question; nonzero when start-up may go on.
BOOL CheckNecessaryFiles();
// Another instance holds the mutex: it is asked to come to the front and
// TRUE is answered. Otherwise this instance creates the mutex (*mutex).
BOOL CheckSingleInstance(HANDLE* mutex);
// The movie toolbox in version 4.0 or later; with `terminate` nonzero it is
// terminated again after a successful check.
BOOL CheckQuickTimeVersion(BOOL terminate);
// The function plug-in manager with the "FNP_" plug-ins loaded.
CFunctionPlgMgr* CreateFunctionPlgMgr();
// Whether `workPath` may be deleted as the work folder: it ends with a
// backslash, is not a root and lies strictly inside the user's temporary
// folder or the data folder, and holds none of the program's folders.
bool IsDeletableWorkFolder(const CString& workPath);
// Deletes the work folder with everything in it; the shell's result, or
// -1 when the folder named by the helper API is refused.
int DeleteWorkFolder();
// Whether a web address may be opened: http or https only.
bool IsWebAddress(const char* address);

// The command line: only the last parameter counts; an existing file or
// folder is opened in the browser's view mode at the next start of the
// launcher ("RunOnce").
class CLauncherCommandLineInfo : public CCommandLineInfo {
public:
    void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast) override;
};

// --- the launcher (launcher_dlg.cpp, launcher_paint.cpp) ----------------------------------

struct LAUNCHER_ITEM {
    int nID;            // command id, 200-203 own items, 100-105 groups, -1 ends the table
    RECT rect;          // window coordinates; empty for group rows
    int nWrapWidth;     // -1: no word wrap
    int nKind;          // 133, 134 or 139: the bitmap the item is drawn from
    int nImage;         // icon row in 134, or the first of three cells in 139
    char* pszLabel;     // owned copy, null when none
    BOOL bEnabled;
};

class CLauncherDlg : public CKemDialog {
public:
    CLauncherDlg(CFunctionPlgMgr* manager, CWnd* splash);
    ~CLauncherDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The row under a client point among the enabled rows; the end row when none.
    int HitTest(int x, int y) const;
    // Runs a row's item; TRUE only when a function plug-in command was invoked.
    BOOL ExecuteItem(int row);
    void UpdateItems();
    // With `run`: runs a pending "RunOnce" command (clearing it) and answers
    // whether a frame now covers the launcher. Without: whether a command
    // that a row offers is pending.
    BOOL RunRegisteredCommand(BOOL run);
    void ComposeBackground();

    const LAUNCHER_ITEM* Items() const { return m_items; }
    int EndRow() const;
    int RowOf(int id) const;
    int GetHoverRow() const { return m_nHoverRow; }
    int GetStartCommand() const { return m_nStartCommand; }
    HBITMAP GetBackground() const { return m_hBackground; }
    CKemCheckButton& StartupCheck() { return m_wndStartup; }

protected:
    CFunctionPlgMgr* m_pManager;
    CWnd* m_pSplash;
    CKemCheckButton m_wndStartup;
    HBITMAP m_hBackground;
    HBITMAP m_hParts;
    HBITMAP m_hIcons;
    HBITMAP m_hCapsule;
    HBITMAP m_hBanner;
    HBITMAP m_hBuffer;
    int m_nHoverRow;
    int m_nPressedRow;
    BOOL m_bCaptured;
    BOOL m_bPressed;
    int m_nStartCommand;
    LAUNCHER_ITEM m_items[27];

    POINT ClientOffset() const;
    RECT ClientRectOf(int row) const;
    void InvalidateRow(int row);
    void CloseSplash();
    // Once the launcher has painted: loads the media plug-ins, unless a
    // first use has loaded them already.
    void ReadyMediaPlugins();
    // Loads the media plug-ins now (on the window thread) unless loaded.
    static void LoadMediaPlugins();
    // Invokes a command and tells whether a frame took the launcher over.
    BOOL InvokeAndCheck(int row);
    void Paint();
    void PaintItem(CDC* dc, int row, const RECT& update);
    void PaintLabel(CDC* dc, const LAUNCHER_ITEM& item, const RECT& rect);
    void PaintGroups(CDC* dc, const RECT& update);
    void PaintBanner(CDC* dc);
    void OnMouseMove(POINT pt);
    void OnLButtonDown(POINT pt);
    void OnLButtonUp(POINT pt);
    void OnDestroy();
};

// --- the application ---------------------------------------------------------------------

class CLauncherApp : public CWinApp {
public:
    CLauncherApp();
    BOOL InitInstance() override;

protected:
    HANDLE m_hMutex;
};

#endif
