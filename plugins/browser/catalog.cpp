// The browser's catalogue: follows the album or folder choice, and searches
// folder trees for files by name, shooting date and comment. The search
// thread adds records to the store and posts each match; the cell is
// inserted on the catalogue's own thread.
#include "browser.h"
#include "find.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <mbstring.h>
#include <process.h>
#include <shlobj.h>
#include <stdio.h>
#include <string.h>

namespace {

// The supervisor reference of each catalogue; the pointer stays while one
// of them lives.
CPlgSupervisor* s_supervisor;
// Raised by each constructor and lowered by each destructor. Every catalogue holds its own
// supervisor reference; the shared pointer is cleared with the last one.
LONG s_catalogues;

// Whether a folder is the whole Unix file system as Wine shows it (a drive
// mapped to "/"). Windows has no such folder.
BOOL IsUnixRoot(LPCSTR path)
{
    typedef char*(CDECL * UnixName)(LPCWSTR);
    // Looked up once and kept. On Windows the function does not exist, the pointer is null and
    // every path counts as an ordinary folder.
    static UnixName unixName =
        (UnixName)(void*)::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name");
    if (!unixName || !path || !*path)
        return FALSE;
    WCHAR wide[MAX_PATH];
    if (!::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH))
        return FALSE;
    char* name = unixName(wide);
    if (!name)
        return FALSE;
    BOOL root = strcmp(name, "/") == 0;
    ::HeapFree(::GetProcessHeap(), 0, name);
    return root;
}

// Both texts are emptied first, so a file that cannot be read, or a sound, yields empty strings.
// Pictures can give a date and a comment, movies only a date. The search thread calls this for
// each candidate file.
void ReadDateAndComment(LPCSTR path, CString& date, CString& comment)
{
    date.Empty();
    comment.Empty();
    if (!s_supervisor)
        return;
    CMediaImportPlgMgr* mgr = s_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    if (!mgr)
        return;
    DWORD kind = mgr->IsSupported(PLGMEDIA_IMAGE | PLGMEDIA_MOVIE, path, nullptr, 0);
    if (kind == PLGMEDIA_IMAGE) {
        void* h = mgr->OpenImage(path, nullptr, 0);
        if (!h)
            return;
        PLGIIP_EXIFINFO info = {};
        // The value is read as a string only if the item has type 2, the Exif type for text.
        if (mgr->GetExifInfo(h, 36867, &info) && info.dwType == 2 && info.value.psz)
            date = info.value.psz;
        PLGIIP_EXIFINFO user = {};
        // The user comment is an undefined-type item: its text (after the
        // character-code prefix) is bounded by the item's byte count.
        if (mgr->GetExifInfo(h, 37510, &user) && user.value.psz && user.dwCount)
            comment = CString(user.value.psz, (int)strnlen(user.value.psz, user.dwCount));
        mgr->CloseImage(h);
    } else if (kind == PLGMEDIA_MOVIE) {
        void* h = mgr->OpenMovie(path, nullptr, 0);
        if (!h)
            return;
        PLGMIP_MOVIEINFO info = {};
        if (mgr->GetMovieInfo(h, &info) && info.lpszCreationDate)
            date = info.lpszCreationDate;
        mgr->CloseMovie(h);
    }
}

// Joins a folder's item list and a child's into a full one, which the caller frees with
// CoTaskMemFree. An item list ends with two zero bytes; those of `a` are dropped and those of `b`
// kept, so 22 and 12 bytes give 32. For the desktop's empty list, 2 bytes long, the result equals
// the child. A null list has size 0 and gives null.
LPITEMIDLIST Concat(LPCITEMIDLIST a, LPCITEMIDLIST b)
{
    UINT la = ::ILGetSize(a), lb = ::ILGetSize(b);
    if (la < 2 || lb < 2)
        return nullptr;
    LPITEMIDLIST out = (LPITEMIDLIST)::CoTaskMemAlloc(la - 2 + lb);
    if (!out)
        return nullptr;
    memcpy(out, a, la - 2);
    memcpy((BYTE*)out + la - 2, b, lb);
    return out;
}

}  // namespace

CBrowserCatalogCtrl::CBrowserCatalogCtrl() : m_dwSearchKinds(0), m_bResults(FALSE)
{
    // Null dates mean no date filter: MatchDate then accepts every file.
    m_dtFrom.SetStatus(COleDateTime::null);
    m_dtTo.SetStatus(COleDateTime::null);
    s_supervisor = CPlgSupervisor::GetInstance();
    ++s_catalogues;
}

CBrowserCatalogCtrl::~CBrowserCatalogCtrl()
{
    // Comes first because the search thread uses the shared supervisor pointer and this object's
    // store, which are about to go.
    CloseThreadFolderSearch();
    if (CPlgSupervisor* sv = s_supervisor) {
        // The pointer is cleared before the last reference is released, so it does not outlive the
        // supervisor it names.
        if (--s_catalogues == 0)
            s_supervisor = nullptr;
        sv->Release();
    }
}

// Reads the day from text like "2004:05:17 10:22:33" and ignores the time, so the result is
// midnight of 17 May 2004. Text of another shape gives day zero, 30 December 1899, which is still
// a valid date and so falls outside any later range.
COleDateTime CBrowserCatalogCtrl::ParseExifDate(const char* text)
{
    COleDateTime date((DATE)0);
    // The length test comes first, so that the separators at 4 and 7 are read only in a text of at
    // least ten characters.
    if (text && strlen(text) > 9 && text[4] == ':' && text[7] == ':') {
        int y = 0, m = 0, d = 0;
        // A blank date such as "0000:00:00" parses but has zero parts, so it counts as no date.
        if (sscanf(text, "%d:%d:%d", &y, &m, &d) == 3 && y && m && d)
            date.SetDate(y, m, d);
    }
    return date;
}

// Both ends are included. The range applies only if both bounds are valid; with one missing, every
// file passes, even one without a date.
BOOL CBrowserCatalogCtrl::MatchDate(const COleDateTime& date, const COleDateTime& from, const COleDateTime& to)
{
    if (from.GetStatus() != COleDateTime::valid || to.GetStatus() != COleDateTime::valid)
        return TRUE;
    return date.GetStatus() == COleDateTime::valid && (DATE)from <= (DATE)date && (DATE)date <= (DATE)to;
}

// `depth` is the level of the folder being listed, 1 for the folders the search began with. A
// folder without a path, such as a virtual shell folder, is held back only by the depth limit.
BOOL CBrowserCatalogCtrl::MaySearchFolder(LPCSTR path, DWORD depth)
{
    if (depth >= BROWSER_SEARCH_MAXDEPTH)
        return FALSE;
    if (path && *path) {
        // Junctions and other reparse points can lead back to a parent folder, and following them
        // could repeat the same tree. If the attributes cannot be read, this test is passed over.
        DWORD attributes = ::GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
            return FALSE;
        if (IsUnixRoot(path))
            return FALSE;
    }
    return TRUE;
}

int CBrowserCatalogCtrl::StartSearch(LPITEMIDLIST* folders, UINT count)
{
    // The plug-ins are set up here, on the caller's thread, before the search thread begins to ask
    // for the importer.
    if (s_supervisor)
        s_supervisor->InitPluginManager();
    SearchFiles(folders, count);
    return 1;
}

// Takes over the array, allocated with new[], and the item lists in it, allocated with
// CoTaskMemAlloc. The thread frees them at its end, or this method does if no thread starts.
void CBrowserCatalogCtrl::SearchFiles(LPITEMIDLIST* folders, UINT count)
{
    // An earlier search has to end first, since its thread works on the same m_search block and
    // the same store that are refilled below.
    CloseThreadFolderSearch();
    Clear();
    if (m_hWnd)
        UpdateWindow();
    m_search.hWnd = m_hWnd;
    m_search.uElements = count;
    m_search.ppidlFolders = folders;
    m_search.bRun = 1;
    m_search.dwDepth = 0;
    m_search.pCatalog = this;
    m_search.pStore = &m_store;
    m_search.pSearchCatalog = this;
    ::ResetEvent(m_search.hDone);
    // A thread from _beginthread closes its own handle when it ends, so the handle must not be
    // closed here and may go stale. The end of the search is therefore read from the hDone event.
    uintptr_t h = _beginthread(SearchFilesThreadProc, 0, &m_search);
    m_hFolderSearchThread = h == (uintptr_t)-1 ? nullptr : (HANDLE)h;
    if (!m_hFolderSearchThread) {
        // No thread will do the clean-up, so it happens here, and the event is set so that nobody
        // waits for a search that never began.
        for (UINT i = 0; i < count; ++i)
            ::CoTaskMemFree(folders[i]);
        delete[] folders;
        m_search.ppidlFolders = nullptr;
        m_search.uElements = 0;
        ::SetEvent(m_search.hDone);
    }
}

void __cdecl CBrowserCatalogCtrl::SearchFilesThreadProc(void* param)
{
    auto* block = (tagFolderSearchProcParam*)param;
    ::CoInitialize(nullptr);
    IShellFolder* desktop = nullptr;
    block->dwDepth = 0;
    if (SUCCEEDED(::SHGetDesktopFolder(&desktop))) {
        SearchLevel(block, desktop);
        desktop->Release();
    }
    // SearchLevel has put the original count and array back by now, even after a stop, so these
    // are the lists that SearchFiles took over.
    for (UINT i = 0; i < block->uElements; ++i)
        ::CoTaskMemFree(block->ppidlFolders[i]);
    delete[] block->ppidlFolders;
    block->ppidlFolders = nullptr;
    block->uElements = 0;
    // Copied before the event is set. The block is part of the catalogue, which may be destroyed
    // once hDone is signalled, so it is not touched after that.
    HWND hwnd = block->hWnd;
    ::SetEvent(block->hDone);
    if (::IsWindow(hwnd))
        ::PostMessageA(hwnd, WM_KEM_SEARCHFILESFINISHED, 0, 0);
    ::CoUninitialize();
}

// Lists each folder in the block and calls itself for subfolders by pointing the block at a single
// inner folder. Runs on the search thread. Clearing bRun ends it at the next item or folder on
// every level, and the interfaces and lists are still released on the way out.
void CBrowserCatalogCtrl::SearchLevel(tagFolderSearchProcParam* block, IShellFolder* desktop)
{
    auto* self = (CBrowserCatalogCtrl*)block->pSearchCatalog;
    ++block->dwDepth;
    for (UINT i = 0; i < block->uElements && block->bRun; ++i) {
        LPITEMIDLIST folderList = block->ppidlFolders[i];
        IShellFolder* folder = nullptr;
        // An empty item list stands for the desktop itself, which cannot be reached by binding to
        // a child, so the desktop's own interface is used.
        HRESULT hr = (!folderList || folderList->mkid.cb == 0) ? desktop->QueryInterface(IID_IShellFolder, (void**)&folder)
                                             : desktop->BindToObject(folderList, nullptr, IID_IShellFolder,
                                                                     (void**)&folder);
        if (FAILED(hr) || !folder)
            continue;
        IEnumIDList* items = nullptr;
        if (FAILED(folder->EnumObjects(nullptr, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN,
                                       &items)) ||
            !items) {
            folder->Release();
            continue;
        }
        LPITEMIDLIST child = nullptr;
        while (block->bRun && items->Next(1, &child, nullptr) == S_OK && child) {
            LPITEMIDLIST full = Concat(folderList, child);
            // The mask goes in as the attributes asked for and comes back as those that are set,
            // so any flag tested below has to be named here.
            SFGAOF attributes = SFGAO_FOLDER | SFGAO_LINK | SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR | SFGAO_HIDDEN;
            LPCITEMIDLIST one = child;
            // Links are skipped, so a shortcut never leads the search out of its tree.
            // CoTaskMemFree accepts the null left by a failed Concat.
            if (!full || FAILED(folder->GetAttributesOf(1, &one, &attributes)) || (attributes & SFGAO_LINK)) {
                ::CoTaskMemFree(full);
                ::CoTaskMemFree(child);
                continue;
            }
            CString path;
            CKemThumbnailCatalogCtrl::GetFilePath(path, full);
            if (attributes & SFGAO_FOLDER) {
                if (MaySearchFolder(path, block->dwDepth)) {
                    // The block is lent to the inner call with a one-element array on the stack.
                    // Count and array must be restored afterwards, because the outer loop goes on
                    // with them and the thread procedure frees them at the end.
                    UINT keptCount = block->uElements;
                    LPITEMIDLIST* keptArray = block->ppidlFolders;
                    LPITEMIDLIST inner[1] = {full};
                    block->uElements = 1;
                    block->ppidlFolders = inner;
                    SearchLevel(block, desktop);
                    block->uElements = keptCount;
                    block->ppidlFolders = keptArray;
                }
            } else if ((attributes & (SFGAO_FILESYSTEM | SFGAO_FILESYSANCESTOR)) && !(attributes & SFGAO_HIDDEN) &&
                       !path.IsEmpty() && s_supervisor) {
                CMediaImportPlgMgr* mgr = s_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
                // The search conditions are read from the catalogue on this thread without a lock,
                // so they must not change while a search runs.
                DWORD kind = mgr ? mgr->IsSupported(self->m_dwSearchKinds, path, nullptr, 0) : 0;
                // A sound that KemIsLinkSound recognises is not listed on its own; a picture that
                // has one carries the LINKSOUND flag instead.
                if (kind && !(kind == PLGMEDIA_SOUND && KemIsLinkSound(path))) {
                    CString name;
                    CKemThumbnailCatalogCtrl::GetFileName(name, full);
                    // Only the file's name is lowered here, so m_strName must already be in lower
                    // case to match. The comment is compared with its case as it stands.
                    name.MakeLower();
                    CString dateText, comment;
                    ReadDateAndComment(path, dateText, comment);
                    COleDateTime date = ParseExifDate(dateText);
                    // The class library's search steps by characters of the
                    // system code page, so a pattern never matches the second
                    // byte of a double-byte character.
                    BOOL match = (self->m_strName.IsEmpty() || name.Find(self->m_strName) >= 0) &&
                                 MatchDate(date, self->m_dtFrom, self->m_dtTo) &&
                                 (self->m_strComment.IsEmpty() || comment.Find(self->m_strComment) >= 0);
                    if (match) {
                        tagStore record = {};
                        // The record gets its own copies, because `full` and the local strings are
                        // gone after this pass.
                        record.pidl = ::ILClone(full);
                        record.lpszPath = _strdup(path);
                        record.lpszName = _strdup(name);
                        record.hDib = (HGLOBAL)KemGetThumbnail(path, CSize(80, 60), 1);
                        // Copies whole characters only, so a double-byte character is not cut in
                        // half. One byte is left over, and the cleared record supplies the closing
                        // zero.
                        _mbsnbcpy((unsigned char*)record.szDate, (const unsigned char*)(LPCSTR)dateText,
                                  sizeof record.szDate - 1);
                        if (kind == PLGMEDIA_IMAGE)
                            record.dwFlags = KemImageHasLinkSound(path) ? KEM_STORE_LINKSOUND : 0;
                        else
                            record.dwFlags = kind == PLGMEDIA_MOVIE ? KEM_STORE_MOVIE : KEM_STORE_SOUND;
                        // The lock covers only the adding. The index returned is the record's
                        // position, which the message carries to OnSearchMatch.
                        CStoreArray* records = block->pStore->Lock(0);
                        INT_PTR index = records->Add(record);
                        block->pStore->Unlock();
                        // The window object belongs to the catalogue's thread:
                        // it inserts the cell when the message arrives.
                        if (::IsWindow(block->hWnd))
                            ::PostMessageA(block->hWnd, WM_KEM_SEARCHMATCH, 0, (LPARAM)index);
                    }
                }
            }
            ::CoTaskMemFree(full);
            ::CoTaskMemFree(child);
        }
        items->Release();
        folder->Release();
    }
    --block->dwDepth;
}

// Runs on the window's thread and brings the cells up to the given record. With 3 cells, 8 records
// and index 5 it inserts cells 3, 4 and 5; a later message for 4 inserts nothing.
void CBrowserCatalogCtrl::OnSearchMatch(int index)
{
    CStoreArray* records = m_store.GetData();
    // The count also bounds the loop: a message left from a search whose records were cleared
    // creates no cell without a record.
    INT_PTR count = records->GetSize();
    m_store.Release();
    // Insert every record the cells do not show yet, in order.
    for (int i = GetItemCount(); i < count && i <= index; ++i) {
        tagKemICItem item = {};
        InsertItem(i, item, FALSE);
    }
    PostMessage(WM_KEM_THUMBNAILCATALOGUPDATE, 1, index);
}

// Follows the choice of album or folder made elsewhere. If the type cannot be read, the album is
// taken.
void CBrowserCatalogCtrl::OnFolderChoice()
{
    DWORD type = 0;
    if (!KemGetAlbumValue("AlbumType", &type))
        type = 0;
    CString want;
    KemGetFolderPath(type == 1 ? KEM_FOLDER_CURRENT_FOLDER : KEM_FOLDER_CURRENT_ALBUM, want);
    // Search results belong to no folder, so there is nothing to compare with and the chosen
    // folder is loaded in any case.
    if (m_bResults) {
        SetFolder((LPCSTR)want);
        m_bResults = FALSE;
        return;
    }
    if (!m_pidlFolder)
        return;
    CString shown;
    GetFilePath(shown, m_pidlFolder);
    // Reloads only if the path differs, ignoring case and respecting double-byte characters, so
    // repeated messages for the same folder keep the view as it is.
    if (_mbsicmp((const unsigned char*)(LPCSTR)shown, (const unsigned char*)(LPCSTR)want) != 0)
        SetFolder((LPCSTR)want);
}

// Hands the finds to another catalogue. Both background threads are closed first, so that neither
// store changes during the move. A null target or this catalogue itself is accepted and nothing
// happens.
int CBrowserCatalogCtrl::MoveResultsTo(CBrowserCatalogCtrl* target)
{
    if (!target || target == this)
        return 1;
    CloseThreadFolderSearch();
    target->CloseThreadFolderMonitor();
    target->Clear();
    // Matches whose cells were not inserted yet (their messages still
    // waiting) move too: the cells follow the records.
    CStoreArray* records = m_store.GetData();
    int n = (int)records->GetSize();
    m_store.Release();
    for (int i = 0; i < n; ++i) {
        tagKemICItem item = {};
        target->InsertItem(i, item, FALSE);
    }
    DeleteAllItems(FALSE);
    // Both stores stay locked while the records move. The elements are copied with their pointers,
    // not duplicated, and then removed here, so each record ends up in one store.
    CStoreArray* mine = m_store.Lock(0);
    CStoreArray* theirs = target->m_store.Lock(0);
    theirs->SetSize(mine->GetSize());
    for (INT_PTR i = 0; i < mine->GetSize(); ++i)
        theirs->ElementAt(i) = mine->ElementAt(i);
    mine->RemoveAll();
    target->m_store.Unlock();
    m_store.Unlock();
    target->SetSortMode(0);
    // Posted rather than set directly: the target marks itself as showing results when the message
    // arrives, and its next folder choice then loads a folder again.
    target->PostMessage(WM_KEM_SEARCHRESULTSMOVED);
    return 1;
}

BOOL CBrowserCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_KEM_SEARCHMATCH:
        OnSearchMatch((int)lParam);
        *pResult = 0;
        return TRUE;
    case WM_KEM_SEARCHFILESFINISHED:
        // The message may come from an earlier search while a new one already runs. SearchFiles
        // resets hDone at each start, so the handle is forgotten only if the current search has
        // really ended.
        if (m_hFolderSearchThread && ::WaitForSingleObject(m_search.hDone, 0) == WAIT_OBJECT_0)
            m_hFolderSearchThread = nullptr;
        // The find window that borrowed this catalogue closes when its
        // search ends.
        if (CFindFrame* find = CFindFrame::GetCurrent())
            if (::IsWindow(find->m_hWnd) && GetTopLevelParent() == find)
                find->PostMessage(WM_CLOSE);
        *pResult = 0;
        return TRUE;
    case WM_KEM_FOLDERSELECTCHANGED:
        OnFolderChoice();
        *pResult = 0;
        return TRUE;
    case WM_KEM_SEARCHRESULTSMOVED:
        m_bResults = TRUE;
        *pResult = 0;
        return TRUE;
    }
    return CKemThumbnailCatalogCtrl::OnWndMsg(message, wParam, lParam, pResult);
}
