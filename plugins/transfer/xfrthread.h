// The transfer of pictures, movies and sounds from a card, a folder or a
// camera into a destination folder or the dated albums of the calendar:
// the worker thread of the source catalogue with its copy rules and
// questions, the progress dialog with its end state, and the date dialog.
//
// Threads: the catalogue's window thread owns every window. The worker
// sends its questions to the catalogue's window (SendMessage: the dialogs
// run on the window thread while the worker waits), posts status, position
// and its end, and reads Cancel from an atomic flag that the progress
// dialog sets.
//
// Files: a copy or download goes to a temporary name in its target folder
// and is renamed when it is complete, so that a file under its final name
// is always whole and an existing file is replaced only when the user
// allowed it. Temporary names left by a killed run are removed when a later
// run writes into the same folder.
#ifndef TRANSFER_XFRTHREAD_H
#define TRANSFER_XFRTHREAD_H

#include <classlib/core.h>
#include <classlib/oledatetime.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/dialogs.h>
#include <vector>
#include "camconn.h"
#include "xferfiles.h"

// Messages between the worker and the catalogue's window.
#define WM_XFR_DETECTED     0x8200   // detection's end (posted): wParam result, lParam 1 camera list read
#define WM_XFR_DONE         0x8201   // posted once: wParam result, lParam items done
#define WM_XFR_ASKOVERWRITE 0x8202   // wParam source, lParam target: a CKemOverWriteDlg answer
#define WM_XFR_ASKRENAME    0x8203   // wParam source, lParam 1 with sound: 1 confirmed
#define WM_XFR_ASKDATE      0x8204   // wParam source: 1 Yes, 100 Yes All, 2 Cancel
#define WM_XFR_READONLY     0x8205   // wParam source, lParam target
#define WM_XFR_STATUS       0x8206   // posted: wParam item number, lParam count
#define WM_XFR_POSITION     0x8207   // posted: wParam the bar's position
#define WM_XFR_GETTINGINFO  0x8210   // detection: a camera list is read next (posted)

// Results of a run and of its steps; any other value is a camera error.
#define XFR_OK              0
#define XFR_CANCELLED       19
#define XFR_E_NOMEMORY      (-3)
#define XFR_E_SAVE          (-7)
#define XFR_E_DISKFULL      (-8)
#define XFR_E_WRITEPROTECT  (-9)
#define XFR_E_NOTREADY      (-10)

// Answers of the date question.
#define XFR_DATE_YES        1
#define XFR_DATE_YESALL     100

// End choices of the progress dialog.
#define XFR_END_BROWSE      0x9000
// The browser's command, run by the launcher after "Browse images now.".
#define XFR_RUNONCE_BROWSE  1900

// The progress dialog of a transfer and its end state.
class CTransferProgressDlg : public CKemProgressDlg {
public:
    CTransferProgressDlg();

    BOOL OnInitDialog() override;
    void OnCancel() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The status text and title of the end, OK, help and "Browse images
    // now." shown, Cancel hidden.
    void SetEndState(BOOL cancelled);
    BOOL IsEndState() const { return m_bEnd; }
    // 0 while no choice was made; 1 OK, XFR_END_BROWSE, 2 closed.
    int GetEndChoice() const { return m_nEndChoice; }
    // Pumps messages until a choice was made or the window is gone.
    int WaitForEndChoice();
    // Set by Cancel while the run goes on; read by the worker.
    volatile LONG* CancelFlag() { return &m_lCancel; }
    // The bar and the percentage above it at a position, drawn at once
    // (no messages pumped: the worker's posts come through the caller's loop).
    void ShowPosition(int position);

    int m_nBase;            // the position where the current item began
    BOOL m_bHalfItem;       // the item has a sound: the picture fills half its share

protected:
    BOOL m_bEnd;
    int m_nEndChoice;
    volatile LONG m_lCancel;
    CKemPushButton m_wndOK;
    CKemPushButton m_wndHelp;
    CKemPushButton m_wndBrowse;

    void Choose(int choice);
};

// The date question for an undated file: a month calendar (1970 to 2037),
// the file's thumbnail with its mark and name, Yes, Yes All and Cancel.
class CSelectDateDlg : public CKemDialog {
public:
    CSelectDateDlg(CWnd* owner, const CString& path);
    ~CSelectDateDlg() override;

    // 1, 100 or 2.
    INT_PTR DoModal() override;
    const COleDateTime& GetDate() const { return m_date; }
    void SetDate(const COleDateTime& date) { m_date = date; }
    // Month steps: the day clamped to the new month's length.
    static COleDateTime AddMonths(const COleDateTime& date, int months);

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CString m_strPath;
    COleDateTime m_date;
    HWND m_hCalendar;
    HBITMAP m_hThumb;
    int m_nMark;
    CKemStatic m_wndText;
    CKemStatic m_wndName;
    CKemPushButton m_wndYes, m_wndYesAll, m_wndCancel, m_wndPrev, m_wndNext, m_wndHelp;

    void ReadCalendar();
};

// A camera item's file in the first temporary folder and where the item
// lies on the camera.
struct CCameraTempFile {
    CString strPath;
    tagCameraLocation* pLocation;
    tagCameraItem* pItem;
};

// The thumbnail catalogue of a transfer's source: the transfer half.
class CSourceCatalogCtrl : public CKemThumbnailCatalogCtrl {
public:
    CSourceCatalogCtrl();
    ~CSourceCatalogCtrl() override;

    // Collects the items (all or the selected ones) and starts the worker;
    // FALSE when there is nothing to transfer or the worker cannot start.
    // `dating`: 0 none, 1 by shooting date below the calendar root
    // `destination`, 2 a date folder prepared by the caller.
    BOOL StartTransfer(const CString& destination, BOOL selectedOnly, int dating);
    BOOL BeginTransferThread(const CString& destination, int dating, BOOL camera);
    BOOL IsTransferRunning() const { return m_hTransferThread != nullptr; }

    // Camera items: the connection and the map from temporary files to
    // camera locations (kept by the camera listing).
    void SetCameraSource(BOOL camera) { m_bCamera = camera; }
    BOOL IsCameraSource() const { return m_bCamera; }
    // A connection that someone else owns (the detection's); null goes
    // back to the catalogue's own one, made on first use.
    void SetConnection(CCameraConnection* connection) { m_pConnection = connection; }
    CCameraConnection* GetConnection() const { return m_pConnection; }
    void AddCameraTempFile(const CString& path, tagCameraLocation* location, tagCameraItem* item);
    void ClearCameraTempFiles() { m_tempFiles.clear(); }
    const std::vector<CCameraTempFile>& GetCameraTempFiles() const { return m_tempFiles; }

    // Prepares the first temporary folder (shown, emptied with the second
    // one) and lists the camera; with `listed` the list that the detection
    // already read is taken. 0, or the listing's error; 0 and nothing done
    // when the folder cannot be made.
    int LoadCameraList(tagCameraList* listed = nullptr);
    // Turns the listed items into files of the first temporary folder (a
    // progress dialog while it runs) and shows them: 0, 19 after Cancel
    // (the files so far are shown), or the error (shown; nothing new shown).
    int LoadCameraThumbnails();
    // Files of the selected or all items: one per item plus its sound.
    int CountSelectedFiles();
    int CountAllFiles();
    int CountCameraPictures() const;
    // Deletes the files of the temporary-file map and empties it.
    void DeleteTempFiles();
    // Deletes the files of "ROZAvaz" and "ROZAvaz2" below the work folder.
    static void ClearTempFolders();
    const CString& GetTempFolder() const { return m_strTempFolder; }

    // Dragging camera items: the files of the selection and their sounds,
    // fetched into "ROZAvaz2" when the drop comes.
    BOOL BeginCameraDrag();
    void CollectDragFiles(CStringArray& paths);
    // The file drop block that a camera drag offers: each path's name
    // placed in `folder` (ending with a backslash).
    static HGLOBAL JoinFileListInFolder(const CStringArray& paths, const CString& folder);
    // Fetches the collected items into the second temporary folder; the
    // fetched paths in `fetched`. 0, 19 (what was fetched is kept) or an
    // error.
    int DownloadDragged(const CStringArray& paths, CStringArray& fetched);
    // A movie file among camera items is marked as a movie.
    DWORD GetCustomState(LPCSTR lpszPath) override;

    // The window thread's answers to the worker's questions.
    virtual int AskOverwrite(const CString& source, const CString& target);
    virtual int AskRename(const CString& source, BOOL withSound);
    virtual int AskDate(const CString& source);
    virtual void ShowReadOnly(const CString& source, const CString& target);
    // The end: error message, or the end state and the user's choice.
    virtual void OnTransferDone(int result, int done);
    // Shows a result's message (nothing for 0 and 19).
    virtual void ShowTransferError(int result);
    // What the user chose at the end (1, XFR_END_BROWSE or 2); 0 before.
    int GetEndChoice() const { return m_nEndChoice; }
    // The window whose WM_CLOSE follows "Browse images now." (the frame).
    void SetFrameWindow(HWND frame) { m_hFrame = frame; }
    // The destination pane shows albums: the end records the album used.
    void SetAlbumMode(BOOL albumMode) { m_bAlbumMode = albumMode; }
    CTransferProgressDlg* GetProgressDialog() { return m_pProgress; }
    const CString& GetFirstFolder() const { return m_strFirstFolder; }

    // Worker side (public for the thread function).
    void TransferThread();
    int CopyOneFile(const CString& source, CString target);
    int CopyWithSound(const CString& source, const CString& sound, CString target, CString soundTarget);
    int DownloadItemFiles(const CString& path, const CString& sound, CString& local, CString& localSound);
    int DownloadToTemp(const CCameraTempFile& file, CString& local);
    // The file's shooting date text ("YYYY:MM:DD hh:mm:ss"), empty when none.
    // Pictures: the Exif DateTimeOriginal; movies: the local creation time,
    // none for the empty date.
    static CString ReadShootingDate(const CString& path);
    // The date of a file whose Exif date (may be empty) was read already.
    static CString ShootingDateAfterExif(const CString& path, const CString& exifDate);
    static BOOL IsMovieFile(const CString& path);

    // Writes `source` whole under `target` through a temporary name in the
    // target's folder: 0, ERROR_FILE_EXISTS when the target exists and may
    // not be replaced, -8 when the volume is full, -7 for other failures.
    // Nothing is left under the temporary name.
    static int CopyFileWhole(const CString& source, const CString& target, BOOL replace);
    static int WriteFileWhole(const void* data, DWORD size, const CString& target, BOOL replace);
    // Removes temporary names that a killed run left in the folder.
    static void ClearStaleTempFiles(const CString& folder);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    HGLOBAL GetSelectedFilesHDrop() override;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    // The thumbnail loop over an open link; the progress dialog steps.
    int WriteCameraItems(CTransferProgressDlg& progress);
    struct CItem {
        CString strPath;
        CString strDate;
    };
    BOOL m_bCamera;
    CCameraConnection* m_pConnection;   // the one in use: the detection's or m_pOwnConnection
    CCameraConnection* m_pOwnConnection;
    tagCameraList* m_pList;             // the connection's, until its next listing
    CString m_strTempFolder;            // "ROZAvaz" with a backslash; empty before a listing
    std::vector<CCameraTempFile> m_tempFiles;
    BOOL m_bCleaned;                    // the temporary files went with WM_CLOSE
    HWND m_hFrame;
    BOOL m_bAlbumMode;

    // What the worker reads and the questions fill in.
    CString m_strDestination;
    int m_nDating;
    std::vector<CItem> m_items;
    CTransferProgressDlg* m_pProgress;
    COleDateTime m_chosenDate;
    CString m_strFirstFolder, m_strLastFolder;
    CString m_strNewPicture, m_strNewSound;
    CString m_strRenameProposal;        // the free name the rename question proposes
    HANDLE m_hTransferThread;
    int m_nEndChoice;

    // Answers that hold for the rest of a run (worker only).
    BOOL m_bAskOverwrite;
    BOOL m_bRenameAll;
    BOOL m_bSameDateAll;
    COleDateTime m_rememberedDate;
    std::vector<CString> m_cleanedFolders;
    std::vector<std::pair<long, CString>> m_dayFolders;   // yyyymmdd: the day folder
    tagKemCalendarRun m_calendarRun;                        // the year and month folders of the run
    CFreeSpaceCache m_targetSpace;                          // the destination volume's
    HANDLE m_hItemSource;                                   // the item's file, open while it is dated and copied
    CString m_strItemSource;                                // its path; empty when none is open
    // Sound files of the source folders, listed once each: lower-case
    // names without their ".wav".
    std::vector<std::pair<CString, std::vector<CString>>> m_folderSounds;

    // Waits for the end choice of the progress dialog.
    virtual int WaitEndChoice();
    int RunItems(int* done);
    BOOL Cancelled() const;
    void PostPosition(int position);
    // `made`: the day folder was made now (it holds no file yet).
    // `exifDate`: the file's Exif date as read already (null: not read).
    int DateFolder(const CString& path, const CString& dateText, CString& folder, BOOL* made,
                   const CString* exifDate = nullptr);
    void UseFolder(const CString& folder, BOOL made);
    // FALSE when no sound file of the picture's name lies beside it.
    BOOL MayHaveLinkSound(const CString& picture);
    int CopyPair(const CString& source, const CString& sound, CString target, CString soundTarget);
    static unsigned __stdcall ThreadEntry(void* self);
};

// The message of a result (exclamation icon, the product's caption);
// nothing for 0 and 19.
CString TransferErrorText(int result);
void ShowTransferError(CWnd* owner, int result);

// A glossary text.
CString XfrText(UINT id);
// An empty modal form in memory for dialogs that place their controls in
// code.
const DLGTEMPLATE* XfrEmptyTemplate();

// The download's progress (user value: the catalogue).
int WINAPI TransferProgressProc(LONG_PTR user, int done, int total);

// The private clipboard format that marks drags of the source catalogue
// (its data: a 4-byte block holding 1).
UINT XfrDragFormat();

// Messages of the transfer window's own.
#define WM_XFR_HASITEMS     0x8203   // to the frame after a paint: wParam 1 when items are shown
#define WM_XFR_SEARCHED     0x8205   // to the catalogue's parent: its folder search ended

#endif
