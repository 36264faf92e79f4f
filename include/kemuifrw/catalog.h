// The thumbnail catalogue: the grid of thumbnails of an album or folder.
// Everything about the file of cell i lives in record i of the catalogue's
// data store; three worker threads per catalogue list the folder (search),
// make the thumbnails (fill-up) and watch the folder (monitor), and report
// to the catalogue's window with posted messages.
//
// Store lock: readers count themselves in and out; a writer names the read
// references it holds itself and waits (1 ms sleeps) until no other reader
// remains. While a writer waits or is inside, a new reader waits; a thread
// that already holds a read reference takes another at once. A writer never
// waits for another thread while it is inside, and a thread never stops a
// worker while it holds a read reference, so every wait is short. A thread
// that needs the store and the plug-in manager takes the store first.
#ifndef KEMUIFRW_CATALOG_H
#define KEMUIFRW_CATALOG_H

#include <kemuifrw/defs.h>
#include <kemuifrw/shellop.h>
#include <classlib/arrays.h>
#include <classlib/sync.h>
#include <classlib/oledd.h>
#include <kemuictl/catalog.h>
#include <stdio.h>

// Messages of the worker threads (posted to the catalogue's window).
#define WM_KEM_CLOSETHREADFOLDERSEARCH (WM_USER + 1)   // lParam 1: stopped
#define WM_KEM_INITPLGMGR              (WM_USER + 2)
#define WM_KEM_CLOSETHREADFILLUPSTORE  (WM_USER + 3)   // wParam start index, lParam record count
#define WM_KEM_THUMBNAILCATALOGUPDATE  (WM_USER + 16)  // lParam record index; wParam 1 resets the range
// Sent to the catalogue's parent.
#define WM_KEM_FOLDERSEARCHFINISHED    0x8004
#define WM_KEM_FOLDERREFRESHED         0x8006
#ifndef WM_KEM_DETECTFOLDERCHANGED
#define WM_KEM_DETECTFOLDERCHANGED     0x8005
#endif
#ifndef WM_KEM_FOLDERSELECTCHANGED
#define WM_KEM_FOLDERSELECTCHANGED     0x8007
#endif
#ifndef WM_KEM_GETPATH
#define WM_KEM_GETPATH                 0x8081
#endif
#ifndef WM_KEM_STOPLINKSOUND
#define WM_KEM_STOPLINKSOUND           0x8085
#endif

// Manual operations of DoManualOperate.
enum {
    KEM_CATOP_DELETE = 0,
    KEM_CATOP_RENAME = 1,
    KEM_CATOP_PROPERTY = 2,
    KEM_CATOP_COPY = 3,
    KEM_CATOP_COPYIMAGE = 4,
    KEM_CATOP_PASTE = 5,
    KEM_CATOP_PLAYLINKSOUND = 6,
    KEM_CATOP_SOUNDPLAYER = 7,
    KEM_CATOP_CLOSESOUNDPLAYER = 8,
    KEM_CATOP_STOPLINKSOUND = 9,
    KEM_CATOP_HASLINKSOUND = 10,
    KEM_CATOP_HASLINKSOUND2 = 11,
    KEM_CATOP_DELETELINKSOUND = 12,
};

// Record flags: media kind in the low bits, then marks.
#define KEM_STORE_PICTURE    0x01
#define KEM_STORE_MOVIE      0x02
#define KEM_STORE_SOUND      0x04
#define KEM_STORE_KINDS      0x07
#define KEM_STORE_NUMBERED   0x10         // picture number in bits 24-31
#define KEM_STORE_LINKSOUND  0x20
#define KEM_STORE_INVALID    0x40         // cannot be decoded
#define KEM_STORE_NUMBERMASK 0xFF000000

class CPlgSupervisor;
class CKemDropTarget;

class KEMUIFRW_API CKemThumbnailCatalogCtrl : public CKemImgCatalogCtrl {
    DECLARE_DYNAMIC(CKemThumbnailCatalogCtrl)
public:
    // One cell's file. The record owns its pointers; a copy made by
    // GetItemStore shares them and owns none.
    struct tagStore {
        LPITEMIDLIST pidl;   // absolute, shell allocator; null: empty record
        char* lpszPath;      // heap
        char* lpszName;      // in-folder display name, heap
        HGLOBAL hDib;        // packed DIB thumbnail, or null
        DWORD dwFlags;       // KEM_STORE_*
        DWORD dwItemState;   // the cell's state bits while records move
        char szDate[20];     // "YYYY:MM:DD hh:mm:ss", empty or all zero: unknown
        DWORD dwRefresh;     // nonzero: the next fill-up pass makes the thumbnail again
    };
    typedef CArray<tagStore, tagStore&> CStoreArray;

    class KEMUIFRW_API CDataStore : public CCriticalSection {
    public:
        CDataStore();
        ~CDataStore() override;
        // One more reader; the records for reading. Waits only while a
        // writer is inside.
        CStoreArray* GetData();
        void Release();
        // Waits until at most `own` readers remain (the caller's own read
        // references), then holds the store for writing until Unlock.
        CStoreArray* Lock(int own);
        BOOL Unlock() override;
        // Under a read reference: the first record whose list is byte-equal
        // to pidl, or null.
        tagStore* FindData(LPCITEMIDLIST pidl);

    protected:
        volatile LONG m_nReader;
        CStoreArray m_arrStore;
        volatile LONG m_bWriterInside;
        volatile LONG m_nWriterWaiting;
    };

    // Parameter blocks of the three threads; they live in the catalogue.
    struct tagFolderSearchProcParam {
        HWND hWnd;
        UINT uElements;
        LPITEMIDLIST* ppidlFolders;
        DWORD dwSortMode;
        volatile LONG bRun;
        HANDLE hDone;
        CDataStore* pStore;
        DWORD dwSupport;
        DWORD dwDepth;
        void* pSearchCatalog;
        BOOL bOwnsFolders;
        CKemThumbnailCatalogCtrl* pCatalog;
        DWORD dwGeneration;    // which start of the search; its end message carries it
    };
    struct tagFillUpStoreProcParam {
        HWND hWnd;
        int nStart;
        int cx, cy;
        volatile LONG bRun;
        HANDLE hDone;
        CDataStore* pStore;
        CKemThumbnailCatalogCtrl* pCatalog;
    };
    struct tagFolderMonitorProcParam {
        HWND hWnd;
        volatile LONG bRun;
        HANDLE hDone;
        char szPath[MAX_PATH];
        HANDLE hWake;          // set by the window thread to end the wait
        HANDLE hChange;        // the folder's change notification, made before the monitor starts; the monitor closes it
    };

    CKemThumbnailCatalogCtrl();
    ~CKemThumbnailCatalogCtrl() override;

    LPCSTR GetWndClassName() const override;

    virtual BOOL SetFolder(LPCSTR lpszPath);
    virtual BOOL SetFolder(LPCITEMIDLIST pidl);
    virtual BOOL SetMultipleFolder(const CStringArray& paths);
    virtual int SetSortMode(int nMode);
    virtual BOOL RefreshThumbnailImage(int nIndex, BOOL bNow);
    virtual BOOL Clear();
    virtual BOOL GetLinkSoundFilePath(LPCITEMIDLIST pidl, CString& strPath);
    virtual BOOL GetSelectedFilesArray(CStringArray& paths, BOOL bWithSounds);
    virtual int SetManualOperationMode(int nMode);
    virtual int DoManualOperate(int nCode);
    virtual BOOL AddData(LPCSTR lpszPath, DWORD dwFlags);
    virtual BOOL AddData(LPITEMIDLIST pidl);
    virtual CDataStore* GetDataStore();
    virtual BOOL SetSupportType(DWORD dwKinds);
    virtual DWORD GetCustomState(LPCSTR lpszPath);
    virtual void CreateThreadFolderSearch();
    virtual void CloseThreadFolderSearch();
    virtual void CreateThreadFillUpStoreData();
    virtual void CloseThreadFillUpStoreData();
    virtual void CreateThreadFolderMonitor();
    virtual void CloseThreadFolderMonitor();
    virtual HGLOBAL GetSelectedFilesHDrop();

    DWORD GetItemData(int nIndex) override;
    BOOL SetImageDispSize(int cx, int cy) override;

    // The record's item-ID list at full pointer width (GetItemData gives
    // only the low 32 bits of it in a 64-bit build); null out of range.
    LPCITEMIDLIST GetItemIDList(int nIndex);
    BOOL GetItemStore(int nIndex, tagStore& store);
    void RestartFillUpStoreDataProc();
    int GetSortMode() const { return m_nSortMode; }
    BOOL IsMonitoringFolder() const { return m_hMonitorThread != nullptr; }
    int SearchNextImage(int nIndex);

    static BOOL GetFilePath(CString& strPath, LPCITEMIDLIST pidl);
    static BOOL GetFileName(CString& strName, LPCITEMIDLIST pidl);
    // The linked sound of a file: its extension (after the last '.' of its
    // last component) replaced by ".wav", or ".wav" appended.
    static CString LinkSoundPath(const CString& path);

    // Sort orders (qsort comparisons of two tagStore records).
    static int __cdecl SortByName(const void* a, const void* b);
    static int __cdecl SortByDate(const void* a, const void* b);
    static int __cdecl SortByPicNum(const void* a, const void* b);
    // Frees what a record owns and zeroes it.
    static void FreeStore(tagStore& store);

    // Performance log of the searches (enabled by "pfmLogPath").
    void LogStart(LPCSTR lpszPath);
    void Logging(LPCSTR lpszTag, LPCSTR lpszName);
    void LogFinish();

protected:
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override;
    // The overlay a cell of these record flags shows (KEM_STORE_*): 5 cannot
    // be decoded, 4 numbered (the number in the top byte), 3 linked sound,
    // 1 movie, 2 sound, 0 none.
    virtual DWORD OverlayTypeOf(DWORD flags) const;
    int GetItemInfo(int nIndex, tagKemICItem* pItem, tagKemICCItemInfo* pInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    // Copies the cells' state bits into the records (or back).
    void StatesToStore();
    void StatesFromStore();
    void ResetScrollRange();
    // Publishes the records whose cells may be on the screen (window thread,
    // before it paints); the fill-up reports only these.
    void PublishShownRange();

    static void __cdecl SearchFolder(void* pParam);
    static void __cdecl FillUpStoreData(void* pParam);
    static void __cdecl FolderMonitorThreadProc(void* pParam);

    // Message handlers.
    int OnCreateCatalog();
    void OnSearchEnded(WPARAM wParam, LPARAM lParam);
    // Before a search starts: the cells take the result of a search that
    // ended but whose end message has not been handled yet.
    void BeginSearch();
    void OnFillUpEnded();
    void OnFolderChanged();
    void OnChangeTimer();
    void OnFolderSelectChanged();
    void OnKeyDownCatalog(UINT nKey);
    BOOL OnNotifyClick(CPoint pt);
    void OnBeginDrag();
    void RegisterDropTarget();
    void DeleteDropTarget();
    BOOL IsDropTargetBusy();
    void SetDragSource(BOOL bSource);
    // Copies or moves the files of a data object into the shown folder.
    BOOL DropFiles(COleDataObject* pData, DROPEFFECT effect);
    // After a rename of one file: the record of the renamed item (not the
    // focused one) takes the new list, name and path; its thumbnail stays.
    BOOL UpdateRenamedRecord(LPCITEMIDLIST pidlOld, LPCSTR lpszNewPath);

    // Manual operations.
    int DoDelete();
    int DoRename();
    int DoProperty();
    int DoCopy();
    int DoCopyImage();
    int DoPaste();
    int DoPlayLinkSound();
    int CloseSoundPlayer();
    int StopLinkSound();
    int FocusedHasLinkSound();
    int DoDeleteLinkSound();
    void CloseLinkSound();
    BOOL GetSelectedIDLists(CArray<CKemShellOperator::CItemIDList*, CKemShellOperator::CItemIDList*>& lists);
    BOOL GetFocusedPath(CString& strPath, CKemShellOperator::CItemIDList* pList = nullptr);
    BOOL AppendRecord(LPITEMIDLIST pidl, DWORD dwFlags);

    CKemShellOperator::CItemIDList m_lastLinkSound;
    CDataStore m_store;
    HANDLE m_hFolderSearchThread;
    HANDLE m_hMonitorThread;
    HANDLE m_hFillUpThread;
    tagFolderSearchProcParam m_search;
    tagFillUpStoreProcParam m_fillUp;
    tagFolderMonitorProcParam m_monitor;
    int m_nManualMode;
    volatile LONG m_nChangeCount;
    int m_nSortMode;
    LPITEMIDLIST m_pidlFolder;            // the current folder (shell allocator), or null
    CKemDropTarget* m_pDropTarget;
    DWORD m_dwSupport;
    CWnd* m_pSoundPlayer;
    void* m_hLinkSound;
    IShellFolder* m_pDesktop;
    BOOL m_bDragSource;
    HGLOBAL m_hDrawCopy;
    volatile LONGLONG m_llShownRange;    // first shown record << 32 | last; see PublishShownRange
    DWORD m_dwSearchGeneration;          // bumped by every search start
    BOOL m_bSearchUnshown;               // a search was started and its result not yet shown                // the thumbnail of the cell being drawn (window thread)
    CPlgSupervisor* m_pSupervisor;   // one reference for the catalogue's life
    // Performance log.
    BOOL m_bLogEnabled;
    FILE* m_pLogFile;
    DWORD m_dwLogStart, m_dwLogLast;
};

#endif
