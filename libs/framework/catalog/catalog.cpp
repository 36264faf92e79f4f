// The thumbnail catalogue control: its life, its folder, the messages of
// its worker threads, sorting, refreshing and drawing.
#include <kemuifrw/catalog.h>
#include <kemuifrw/global.h>
#include <kemuifrw/albummodel.h>
#include <kemuictl/library.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <plghub1.h>
#include <windowsx.h>
#include <process.h>
#include <vector>
#include "media.h"

// Keeps a folder's media files as records in a locked store and shows each as a cell of the image
// catalogue. SetFolder and SetMultipleFolder empty the store and start a search thread; a fill-up
// thread then works on the records, and a monitor thread watches for changes. Cells hold only
// focus and selection, which are copied into the records before a sort and back afterwards. Code
// that reorders, adds or refreshes records first makes sure no search is running, stops the
// fill-up, changes the store under its write lock and starts the fill-up again where thumbnails
// are due.
IMPLEMENT_DYNAMIC(CKemThumbnailCatalogCtrl, CKemImgCatalogCtrl)

typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

// Starts no thread and makes no window; the store stays empty until a folder is set or a record is
// added.
CKemThumbnailCatalogCtrl::CKemThumbnailCatalogCtrl()
    : m_hFolderSearchThread(nullptr), m_hMonitorThread(nullptr), m_hFillUpThread(nullptr), m_nManualMode(1),
      m_nChangeCount(0), m_nSortMode(0), m_pidlFolder(nullptr), m_pDropTarget(nullptr), m_dwSupport(7),
      m_pSoundPlayer(nullptr), m_hLinkSound(nullptr), m_pDesktop(nullptr), m_bDragSource(FALSE), m_hDrawCopy(nullptr), m_llShownRange(0), m_dwSearchGeneration(0), m_bSearchUnshown(FALSE),
      m_bLogEnabled(FALSE), m_pLogFile(nullptr), m_dwLogStart(0), m_dwLogLast(0)
{
    memset(&m_search, 0, sizeof m_search);
    memset(&m_fillUp, 0, sizeof m_fillUp);
    memset(&m_monitor, 0, sizeof m_monitor);
    // The done events are manual-reset and start signalled, so a worker that has never run counts
    // as finished. Otherwise the first SetMultipleFolder would return FALSE and the first
    // SetSortMode would wait forever.
    m_search.hDone = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    m_fillUp.hDone = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    m_monitor.hDone = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    m_monitor.hWake = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    SHGetDesktopFolder(&m_pDesktop);
    m_pSupervisor = CPlgSupervisor::GetInstance();
}

CKemThumbnailCatalogCtrl::~CKemThumbnailCatalogCtrl()
{
    // The workers use the store and the events, so they must be stopped before any handle below is
    // closed.
    Clear();
    CloseLinkSound();
    if (m_pSoundPlayer) {
        if (m_pSoundPlayer->GetSafeHwnd())
            m_pSoundPlayer->DestroyWindow();
        delete m_pSoundPlayer;
        m_pSoundPlayer = nullptr;
    }
    DeleteDropTarget();
    CloseHandle(m_search.hDone);
    CloseHandle(m_fillUp.hDone);
    CloseHandle(m_monitor.hDone);
    CloseHandle(m_monitor.hWake);
    if (m_pidlFolder)
        CoTaskMemFree(m_pidlFolder);
    if (m_pDesktop)
        m_pDesktop->Release();
    LogFinish();
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

LPCSTR CKemThumbnailCatalogCtrl::GetWndClassName() const
{
    return "KemThumbnailCatalogCtrl";
}

CKemThumbnailCatalogCtrl::CDataStore* CKemThumbnailCatalogCtrl::GetDataStore()
{
    return &m_store;
}

DWORD CKemThumbnailCatalogCtrl::GetCustomState(LPCSTR)
{
    return 0;
}

int CKemThumbnailCatalogCtrl::SetManualOperationMode(int nMode)
{
    int old = m_nManualMode;
    m_nManualMode = nMode;
    return old;
}

// ---------------------------------------------------------------------------
// Records and cells

void CKemThumbnailCatalogCtrl::StatesToStore()
{
    // A record without a cell gets state 0: with 5 records and 3 cells, records 3 and 4 are
    // cleared. Without a window every record is.
    CStoreArray* recs = m_store.Lock(0);
    int cells = m_hWnd ? GetItemCount() : 0;
    for (INT_PTR i = 0; i < recs->GetSize(); ++i)
        recs->ElementAt(i).dwItemState = i < cells ? GetItemState((int)i, KEMIC_FOCUSED | KEMIC_SELECTED) : 0;
    m_store.Unlock();
}

// Cells follow the records: the count is fitted at the head and every
// cell takes its record's state.
void CKemThumbnailCatalogCtrl::StatesFromStore()
{
    CStoreArray* recs = m_store.GetData();
    int r = (int)recs->GetSize();
    // The states are copied out so that the store's read reference is given back before the cells
    // are changed.
    std::vector<DWORD> states((size_t)r);
    for (int i = 0; i < r; ++i)
        states[(size_t)i] = recs->GetAt(i).dwItemState & (KEMIC_FOCUSED | KEMIC_SELECTED);
    m_store.Release();
    int c = GetItemCount();
    tagKemICItem blank = {0, 0, 0};
    // Which cells go does not matter, since the loop at the end rewrites every state. With 10
    // cells and 7 records, cell 0 is deleted three times.
    if (c > r) {
        for (int i = c - r; i > 0; --i)
            DeleteItem(0, nullptr, FALSE);
    } else {
        // Appended: every cell takes its record's state below anyway, and
        // an insertion at the head would move all the cells after it.
        InsertItems(c, r - c, blank, FALSE);
    }
    // Only cells that differ are touched, and their other state bits are kept.
    for (int i = 0; i < r; ++i)
        if (GetItemState(i, KEMIC_FOCUSED | KEMIC_SELECTED) != states[(size_t)i])
            ItemChange(i, (GetItemState(i, 0xFFFFFFFF) & ~(KEMIC_FOCUSED | KEMIC_SELECTED)) | states[(size_t)i]);
}

void CKemThumbnailCatalogCtrl::ResetScrollRange()
{
    ResetRange(TRUE);
}

// The rows from one above the top to two below the page, first and last in
// one word so that the fill-up never reads half of an old range. It is
// published before the cells are painted from the store, and the fill-up
// reads it after it stored a thumbnail: a cell is either painted with its
// thumbnail or reported.
void CKemThumbnailCatalogCtrl::PublishShownRange()
{
    // A line count below 1 would make the range empty, so at least one cell per line is assumed.
    int perLine = GetCountPerLine();
    if (perLine < 1)
        perLine = 1;
    int top = GetTopIndex();
    // With 5 cells per line, a top index of 20 gives 15, while a top index of 3 gives 0 rather
    // than a negative index.
    LONG first = top > perLine ? top - perLine : 0;
    LONG last = first + (GetCountPerPage() + 3) * perLine;
    // The first index goes in the high 32 bits and the last in the low 32: 15 and 105 become
    // 0x0000000F00000069. The ULONG cast keeps the low half from being sign-extended over the high
    // one.
    InterlockedExchange64(&m_llShownRange, ((LONGLONG)first << 32) | (ULONG)last);
}

// An index out of range leaves the caller's structure untouched and still returns TRUE, so the
// caller clears it beforehand. The copy is shallow: its list, strings and thumbnail still belong
// to the record and must not be freed.
BOOL CKemThumbnailCatalogCtrl::GetItemStore(int nIndex, tagStore& store)
{
    CStoreArray* recs = m_store.GetData();
    if (nIndex >= 0 && nIndex < recs->GetSize())
        store = recs->GetAt(nIndex);
    m_store.Release();
    return TRUE;
}

// The list returned belongs to the record and the read reference is already given back, so it is
// good only until the record is freed, for instance by Clear. An index out of range gives null.
LPCITEMIDLIST CKemThumbnailCatalogCtrl::GetItemIDList(int nIndex)
{
    CStoreArray* recs = m_store.GetData();
    LPCITEMIDLIST pidl = nIndex >= 0 && nIndex < recs->GetSize() ? recs->GetAt(nIndex).pidl : nullptr;
    m_store.Release();
    return pidl;
}

DWORD CKemThumbnailCatalogCtrl::GetItemData(int nIndex)
{
    return (DWORD)(UINT_PTR)GetItemIDList(nIndex);
}

BOOL CKemThumbnailCatalogCtrl::GetFilePath(CString& strPath, LPCITEMIDLIST pidl)
{
    return CKemShellOperator::CItemIDList(pidl).GetPath(strPath);
}

BOOL CKemThumbnailCatalogCtrl::GetFileName(CString& strName, LPCITEMIDLIST pidl)
{
    CKemShellOperator op;
    return op.GetFileName(strName, CKemShellOperator::CItemIDList(pidl));
}

// ---------------------------------------------------------------------------
// Folder

BOOL CKemThumbnailCatalogCtrl::SetFolder(LPCITEMIDLIST pidl)
{
    if (m_pidlFolder)
        Clear();
    if (m_hWnd) {
        // Paints the emptied catalogue at once, before the new search brings any records.
        Invalidate(FALSE);
        UpdateWindow();
    }
    if (m_pidlFolder)
        CoTaskMemFree(m_pidlFolder);
    // The member must own its list, because it is freed here on the next call and in the
    // destructor, while the path overload frees its own list as soon as this returns.
    m_pidlFolder = pidl ? CKemShellOperator::CItemIDList(pidl).Detach() : nullptr;
    CreateThreadFolderMonitor();
    CreateThreadFolderSearch();
    return TRUE;
}

BOOL CKemThumbnailCatalogCtrl::SetFolder(LPCSTR lpszPath)
{
    CKemShellOperator op;
    // A null path or one the shell cannot open shows the drives folder instead, so the result does
    // not tell the caller that the path failed.
    if (!lpszPath || !op.SetFolder(lpszPath)) {
        LPITEMIDLIST drives = nullptr;
        SHGetSpecialFolderLocation(nullptr, CSIDL_DRIVES, &drives);
        BOOL result = SetFolder(drives);
        CoTaskMemFree(drives);
        return result;
    }
    return SetFolder(op.GetFolder());
}

BOOL CKemThumbnailCatalogCtrl::SetMultipleFolder(const CStringArray& paths)
{
    Clear();
    // By now Clear has already emptied the catalogue, even when FALSE is returned.
    if (WaitForSingleObject(m_search.hDone, 0) != WAIT_OBJECT_0)
        return FALSE;
    // Reset before the thread exists, so that from here on AppendRecord and RefreshThumbnailImage
    // see a search in progress.
    ResetEvent(m_search.hDone);
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
    UINT n = (UINT)paths.GetSize();
    LPITEMIDLIST* lists = new LPITEMIDLIST[n ? n : 1];
    // Paths that cannot be opened are skipped and the rest are packed: if the second of three
    // fails, used is 2 and the third path's list sits in lists[1].
    UINT used = 0;
    for (UINT i = 0; i < n; ++i) {
        CKemShellOperator op;
        if (op.SetFolder(paths[i]))
            lists[used++] = CKemShellOperator::CItemIDList(op.GetFolder()).Detach();
    }
    BeginSearch();
    m_search.hWnd = m_hWnd;
    m_search.uElements = used;
    m_search.ppidlFolders = lists;
    m_search.dwSortMode = (DWORD)m_nSortMode;
    m_search.dwSupport = m_dwSupport;
    m_search.pStore = &m_store;
    // Marks the array and its lists as the search's own. If no thread starts, nobody takes them
    // over, and the branch below frees them.
    m_search.bOwnsFolders = TRUE;
    m_search.pCatalog = this;
    m_search.bRun = TRUE;
    // The cursor is set on the window class, so it applies to every window of that class.
    if (m_hWnd)
        ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, (LONG_PTR)::LoadCursor(nullptr, IDC_APPSTARTING));
    uintptr_t h = _beginthread(SearchFolder, 0, &m_search);
    if (h == (uintptr_t)-1 || h == 0) {
        for (UINT i = 0; i < used; ++i)
            CoTaskMemFree(lists[i]);
        delete[] lists;
        m_search.ppidlFolders = nullptr;
        m_hFolderSearchThread = nullptr;
        // No thread will signal the event in this case, and SetSortMode would otherwise wait on it
        // without end.
        SetEvent(m_search.hDone);
    } else {
        // The runtime closes a _beginthread handle when the thread ends, so the end of a search is
        // awaited on hDone and not on this handle.
        m_hFolderSearchThread = (HANDLE)h;
    }
    return TRUE;
}

// Stops all three workers before freeing what they work on. The folder's own list is kept;
// SetFolder and the destructor free that.
BOOL CKemThumbnailCatalogCtrl::Clear()
{
    CloseThreadFolderMonitor();
    // Changes the monitor reported before it stopped start no search.
    if (m_hWnd)
        KillTimer(1);
    InterlockedExchange(&m_nChangeCount, 0);
    CloseThreadFolderSearch();
    CloseThreadFillUpStoreData();
    // The end message of the search stopped here is not shown.
    ++m_dwSearchGeneration;
    m_bSearchUnshown = FALSE;
    // Freeing and removing happen under one write lock, so no reader can meet a record whose
    // pointers are already freed.
    CStoreArray* recs = m_store.Lock(0);
    for (INT_PTR i = 0; i < recs->GetSize(); ++i)
        FreeStore(recs->ElementAt(i));
    recs->RemoveAll();
    m_store.Unlock();
    if (m_hWnd)
        DeleteAllItems(FALSE);
    return TRUE;
}

BOOL CKemThumbnailCatalogCtrl::SetSupportType(DWORD dwKinds)
{
    // The records are not filtered here; the new kinds take effect through a fresh search.
    m_dwSupport = dwKinds;
    CreateThreadFolderSearch();
    return TRUE;
}

static int StoredSortType()
{
    DWORD value = 0;
    // A value that cannot be read counts as 0, a mode for which SetSortMode has no comparison.
    if (!KemGetAlbumValue("SortType", &value))
        value = 0;
    return (int)value;
}

int CKemThumbnailCatalogCtrl::SetSortMode(int nMode)
{
    int old = m_nSortMode;
    // Mode 4 stands for the stored mode and is resolved before the comparison below: with 2 stored
    // and 2 already in force, nothing is sorted.
    if (nMode == 4)
        nMode = StoredSortType();
    if (nMode == m_nSortMode)
        return old;
    CKemWaitCursor wait;
    // This wait handles no messages, so a search that finishes during it has not yet been shown in
    // the cells. That case is caught below through m_bSearchUnshown.
    while (WaitForSingleObject(m_search.hDone, 1) != WAIT_OBJECT_0) {
    }
    CloseThreadFillUpStoreData();
    m_nSortMode = nMode;
    if (m_bSearchUnshown && m_hWnd)
        StatesFromStore();   // the cells first take the search's result
    // The states travel inside the records through the sort: if the file selected in cell 4 sorts
    // to the front, StatesFromStore selects cell 0.
    StatesToStore();
    // Stays null for any other mode, and the records then keep their present order.
    int(__cdecl * cmp)(const void*, const void*) = nullptr;
    switch (nMode) {
    case 1: cmp = SortByName; break;
    case 2: cmp = SortByDate; break;
    case 3: cmp = SortByPicNum; break;
    }
    // Dates first, read without the write lock: only this thread writes
    // the store now.
    if (nMode == 2) {
        CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
        sv->InitPluginManager();
        CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
        CStoreArray* recs = m_store.GetData();
        std::vector<std::pair<INT_PTR, tagStore>> dated;
        for (INT_PTR i = 0; i < recs->GetSize(); ++i) {
            const tagStore& r = recs->GetAt(i);
            // Dates already read are kept, so sorting by date again opens only the files that
            // still lack one.
            if (r.pidl && !r.szDate[0] && mgr) {
                tagStore copy = r;
                kemcat::GetMediaDateText(copy.szDate, sizeof copy.szDate, copy.lpszPath, mgr);
                dated.push_back(std::make_pair(i, copy));
            }
        }
        m_store.Release();
        // The write lock is held just for copying the texts, not while files are read. The saved
        // indexes still fit because nothing has moved a record in between.
        recs = m_store.Lock(0);
        for (auto& d : dated)
            memcpy(recs->ElementAt(d.first).szDate, d.second.szDate, sizeof d.second.szDate);
        m_store.Unlock();
        sv->Release();
    }
    CStoreArray* recs = m_store.Lock(0);
    // Whole records are moved, pointers included, so each still owns its list, strings and
    // thumbnail.
    if (cmp && recs->GetSize() > 1)
        qsort(recs->GetData(), (size_t)recs->GetSize(), sizeof(tagStore), cmp);
    m_store.Unlock();
    // Mode 3 is not stored, so a later call with mode 4 returns to whichever of 1 and 2 was stored
    // last.
    if (nMode == 1 || nMode == 2)
        KemSetAlbumValue("SortType", (DWORD)nMode);
    if (m_hWnd) {
        StatesFromStore();
        Invalidate(FALSE);
        UpdateWindow();
    }
    CreateThreadFillUpStoreData();
    return old;
}

// An index of -1 means every record. During a search nothing is done, and the result is still
// TRUE.
BOOL CKemThumbnailCatalogCtrl::RefreshThumbnailImage(int nIndex, BOOL bNow)
{
    if (WaitForSingleObject(m_search.hDone, 0) != WAIT_OBJECT_0)
        return TRUE;
    // The fill-up must not be using a thumbnail while it is freed below.
    CloseThreadFillUpStoreData();
    CStoreArray* recs = m_store.Lock(0);
    for (INT_PTR i = 0; i < recs->GetSize(); ++i) {
        if (nIndex != -1 && i != nIndex)
            continue;
        tagStore& r = recs->ElementAt(i);
        // With bNow the thumbnail is dropped and the fill-up restarted to make a new one; without
        // it the old picture stays and the record is only marked.
        if (bNow) {
            if (r.hDib)
                GlobalFree(r.hDib);
            r.hDib = nullptr;
        } else {
            r.dwRefresh = 1;
        }
    }
    m_store.Unlock();
    if (bNow)
        CreateThreadFillUpStoreData();
    return TRUE;
}

BOOL CKemThumbnailCatalogCtrl::SetImageDispSize(int cx, int cy)
{
    CKemImgCatalogCtrl::SetImageDispSize(cx, cy);
    if (m_hWnd) {
        ResetScrollRange();
        Invalidate(FALSE);
    }
    // The thumbnails were made for the old size, so all are dropped and made again.
    RefreshThumbnailImage(-1, TRUE);
    return TRUE;
}

// Takes ownership of the list: it goes into the new record, or is freed here when a running search
// makes the call fail. The caller must not free it in either case.
BOOL CKemThumbnailCatalogCtrl::AppendRecord(LPITEMIDLIST pidl, DWORD dwFlags)
{
    if (!pidl)
        return FALSE;
    if (WaitForSingleObject(m_search.hDone, 0) != WAIT_OBJECT_0) {
        CoTaskMemFree(pidl);
        return FALSE;
    }
    CloseThreadFillUpStoreData();
    tagStore s;
    memset(&s, 0, sizeof s);
    s.pidl = pidl;
    CString path, name;
    GetFilePath(path, pidl);
    GetFileName(name, pidl);
    // The record needs its own strings, as path and name end with this call.
    s.lpszPath = _strdup(path);
    s.lpszName = _strdup(name);
    s.dwFlags = dwFlags;
    CStoreArray* recs = m_store.Lock(0);
    recs->Add(s);
    int last = (int)recs->GetSize() - 1;
    m_store.Unlock();
    if (m_hWnd) {
        tagKemICItem blank = {0, 0, 0};
        InsertItem(0, blank, FALSE);
        Update(last);
        ResetScrollRange();
    }
    CreateThreadFillUpStoreData();
    return TRUE;
}

BOOL CKemThumbnailCatalogCtrl::AddData(LPITEMIDLIST pidl)
{
    return AppendRecord(pidl, 0);
}

BOOL CKemThumbnailCatalogCtrl::AddData(LPCSTR lpszPath, DWORD dwFlags)
{
    CKemShellOperator op;
    if (!lpszPath || !op.SetFolder(lpszPath))
        return FALSE;
    // The operator's list ends with the operator, so a detached one is handed over for the record
    // to own.
    return AppendRecord(CKemShellOperator::CItemIDList(op.GetFolder()).Detach(), dwFlags);
}

int CKemThumbnailCatalogCtrl::SearchNextImage(int)
{
    // The paths are copied so that the plug-ins are asked without holding the store. A missing
    // path is kept as an empty string, so that positions in the vector remain record indexes.
    std::vector<CString> paths;
    CStoreArray* recs = m_store.GetData();
    for (INT_PTR i = 0; i < recs->GetSize(); ++i)
        paths.push_back(recs->GetAt(i).lpszPath ? recs->GetAt(i).lpszPath : "");
    m_store.Release();
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
    int found = -1;
    // Stops at the first path a plug-in accepts; without a match, or without a plug-in manager,
    // the result stays -1.
    for (size_t i = 0; i < paths.size() && mgr && found < 0; ++i)
        if (!paths[i].IsEmpty() && (mgr->IsSupported(3, paths[i], nullptr, 0) & 3))
            found = (int)i;
    sv->Release();
    return found;
}
