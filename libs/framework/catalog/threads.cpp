// The catalogue's worker threads: the folder search, the fill-up pass that
// makes the thumbnails and the folder monitor; and how the window thread
// starts and stops them.
//
// A thread's done event is reset when it is started and set as its last act
// on the catalogue; when a thread cannot be started the event is set again
// at once, so a later stop never waits for a thread that does not exist.
#include <kemuifrw/catalog.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <tagread2.h>
#include <process.h>
#include <mbstring.h>
#include <shlwapi.h>
#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>
#include "media.h"

typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

// ---------------------------------------------------------------------------
// Starting and stopping (window thread)

// Waits for a done event, clearing the run flag and waking the thread.
static void StopAndWait(volatile LONG* run, HANDLE done, HANDLE wake)
{
    for (;;) {
        InterlockedExchange(run, FALSE);
        if (wake)
            SetEvent(wake);
        if (WaitForSingleObject(done, 1) == WAIT_OBJECT_0)
            return;
    }
}

static HANDLE StartThread(void(__cdecl* proc)(void*), void* param, HANDLE done)
{
    uintptr_t h = _beginthread(proc, 0, param);
    if (h == (uintptr_t)-1 || h == 0) {
        SetEvent(done);
        return nullptr;
    }
    return (HANDLE)h;
}

void CKemThumbnailCatalogCtrl::CreateThreadFolderSearch()
{
    if (!m_pidlFolder)
        return;
    if (m_hWnd)
        ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, (LONG_PTR)::LoadCursor(nullptr, IDC_APPSTARTING));
    CloseThreadFolderSearch();
    ResetEvent(m_search.hDone);
    CloseThreadFillUpStoreData();
    BeginSearch();
    m_search.hWnd = m_hWnd;
    m_search.uElements = 1;
    m_search.ppidlFolders = &m_pidlFolder;
    m_search.dwSortMode = (DWORD)m_nSortMode;
    m_search.dwSupport = m_dwSupport;
    m_search.pStore = &m_store;
    m_search.bOwnsFolders = FALSE;
    m_search.pCatalog = this;
    m_search.bRun = TRUE;
    m_hFolderSearchThread = StartThread(SearchFolder, &m_search, m_search.hDone);
}

void CKemThumbnailCatalogCtrl::BeginSearch()
{
    if (m_bSearchUnshown && m_hWnd)
        StatesFromStore();
    StatesToStore();
    m_search.dwGeneration = ++m_dwSearchGeneration;
    m_bSearchUnshown = TRUE;
}

void CKemThumbnailCatalogCtrl::CloseThreadFolderSearch()
{
    StopAndWait(&m_search.bRun, m_search.hDone, nullptr);
    m_hFolderSearchThread = nullptr;
}

void CKemThumbnailCatalogCtrl::CreateThreadFillUpStoreData()
{
    if (WaitForSingleObject(m_search.hDone, 0) != WAIT_OBJECT_0)
        return;
    CloseThreadFillUpStoreData();
    ResetEvent(m_fillUp.hDone);
    int top = m_hWnd ? GetTopIndex() : 0;
    if (m_hWnd)
        PublishShownRange();
    m_fillUp.hWnd = m_hWnd;
    m_fillUp.nStart = top > 0 ? top : 0;
    m_fillUp.cx = m_sizeImage.cx;
    m_fillUp.cy = m_sizeImage.cy;
    m_fillUp.pStore = &m_store;
    m_fillUp.pCatalog = this;
    m_fillUp.bRun = TRUE;
    m_hFillUpThread = StartThread(FillUpStoreData, &m_fillUp, m_fillUp.hDone);
}

void CKemThumbnailCatalogCtrl::CloseThreadFillUpStoreData()
{
    StopAndWait(&m_fillUp.bRun, m_fillUp.hDone, nullptr);
    m_hFillUpThread = nullptr;
}

void CKemThumbnailCatalogCtrl::RestartFillUpStoreDataProc()
{
    if (!m_hFillUpThread)
        return;
    CloseThreadFillUpStoreData();
    CreateThreadFillUpStoreData();
}

void CKemThumbnailCatalogCtrl::CreateThreadFolderMonitor()
{
    CloseThreadFolderMonitor();
    CString path;
    if (!m_pidlFolder || !CKemShellOperator::CItemIDList(m_pidlFolder).GetPath(path) ||
        path.GetLength() >= (int)sizeof(m_monitor.szPath))
        return;
    // The search that follows lists the folder; a file that arrives after
    // that listing is seen only if the folder is already watched. So the
    // watch begins here, before the monitor thread (which takes it over)
    // has even started; a folder that cannot be watched gets no monitor.
    HANDLE change = FindFirstChangeNotificationA(path, FALSE, 0x1F);
    if (change == INVALID_HANDLE_VALUE)
        return;
    ResetEvent(m_monitor.hDone);
    ResetEvent(m_monitor.hWake);
    m_monitor.hWnd = m_hWnd;
    lstrcpynA(m_monitor.szPath, path, sizeof(m_monitor.szPath));
    m_monitor.hChange = change;
    m_monitor.bRun = TRUE;
    m_hMonitorThread = StartThread(FolderMonitorThreadProc, &m_monitor, m_monitor.hDone);
    if (!m_hMonitorThread)
        FindCloseChangeNotification(change);
}

void CKemThumbnailCatalogCtrl::CloseThreadFolderMonitor()
{
    StopAndWait(&m_monitor.bRun, m_monitor.hDone, m_monitor.hWake);
    m_hMonitorThread = nullptr;
}

// ---------------------------------------------------------------------------
// Folder search

namespace {

// One file the enumeration found.
struct Found {
    LPITEMIDLIST pidl;     // absolute, shell allocator
    std::string path;
    std::string name;
    std::string key;       // the path in lower case, for matching
    int record;            // the existing record it matches, -1 new
};

using kemcat::LowerKey;

typedef CKemShellOperator::CItemIDList CItemIDList;

std::string NameOf(IShellFolder* folder, const CItemIDList& child, DWORD flags)
{
    STRRET ret = {};
    if (FAILED(folder->GetDisplayNameOf(child, flags, &ret)))
        return std::string();
    CString s;
    child.STRRET2STR(s, &ret);
    if (ret.uType == STRRET_WSTR)
        CoTaskMemFree(ret.pOleStr);
    return std::string((LPCSTR)s);
}

// A file's in-folder display name is its parsing name, with the extension
// left out for the kinds of file whose extension the shell hides. Asking the
// shell for it costs several registry reads a file, so in one listing it is
// asked once per extension and the answer is applied to the other files of
// that extension; a name the rule does not explain is asked file by file.
class DisplayNames {
public:
    std::string Get(IShellFolder* folder, const CItemIDList& child, const std::string& parsing)
    {
        const unsigned char* dot = _mbsrchr((const unsigned char*)parsing.c_str(), '.');
        // Names that begin with their only dot keep it whatever the rule.
        if (!dot || (const char*)dot == parsing.c_str())
            return NameOf(folder, child, SHGDN_INFOLDER);
        size_t title = (const char*)dot - parsing.c_str();
        std::string ext = LowerKey(parsing.substr(title));
        auto known = m_rules.find(ext);
        if (known != m_rules.end()) {
            if (known->second == kKeep)
                return parsing;
            if (known->second == kHide)
                return parsing.substr(0, title);
            return NameOf(folder, child, SHGDN_INFOLDER);
        }
        std::string shown = NameOf(folder, child, SHGDN_INFOLDER);
        Rule rule = shown == parsing ? kKeep : shown == parsing.substr(0, title) ? kHide : kAsk;
        m_rules.emplace(ext, rule);
        return shown;
    }

private:
    enum Rule { kKeep, kHide, kAsk };
    std::unordered_map<std::string, Rule> m_rules;
};

// Lists the files (not folders, not hidden) of every folder of the block.
void EnumIDList(CKemThumbnailCatalogCtrl::tagFolderSearchProcParam* p, IShellFolder* desktop,
                std::vector<Found>& found)
{
    for (UINT f = 0; f < p->uElements && p->bRun; ++f) {
        LPCITEMIDLIST folderList = p->ppidlFolders[f];
        if (!folderList)
            continue;
        IShellFolder* folder = nullptr;
        if (CKemShellOperator::CItemIDList::SizeOf(folderList) <= 2 ||
            FAILED(desktop->BindToObject(folderList, nullptr, IID_IShellFolder, (void**)&folder)) || !folder) {
            folder = desktop;
            folder->AddRef();
        }
        // A file's path is its folder's path and its parsing name in the
        // folder: asked of the bound folder, not parsed from the desktop.
        CItemIDList base(folderList);
        CString folderPath;
        IEnumIDList* items = nullptr;
        if (base.GetPath(folderPath) && folder->EnumObjects(nullptr, SHCONTF_NONFOLDERS, &items) == S_OK && items) {
            std::string prefix = (LPCSTR)folderPath;
            if (prefix.empty() || prefix.back() != '\\')
                prefix += '\\';
            DisplayNames names;
            LPITEMIDLIST child = nullptr;
            ULONG fetched = 0;
            while (p->bRun && items->Next(1, &child, &fetched) == S_OK && fetched == 1) {
                // The element is used as the shell gave it (no copy) and
                // freed with `element`.
                CItemIDList element;
                element.Attach(child);
                LPCITEMIDLIST c = child;
                ULONG attr = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_BROWSABLE;
                if (SUCCEEDED(folder->GetAttributesOf(1, &c, &attr)) && (attr & SFGAO_FILESYSTEM) &&
                    !(attr & (SFGAO_FOLDER | SFGAO_BROWSABLE))) {
                    std::string parsing = NameOf(folder, element, SHGDN_INFOLDER | SHGDN_FORPARSING);
                    if (!parsing.empty()) {
                        Found item;
                        item.path = prefix + parsing;
                        item.name = names.Get(folder, element, parsing);
                        item.key = LowerKey(item.path);
                        item.record = -1;
                        item.pidl = (base + element).Detach();
                        found.push_back(std::move(item));
                    }
                }
            }
            items->Release();
        }
        folder->Release();
    }
}

char* HeapCopy(const std::string& s)
{
    char* p = (char*)malloc(s.size() + 1);
    if (p)
        memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// What a changed file reads again, made before the store is locked.
struct Reread {
    int record;
    const Found* file;
    LPITEMIDLIST pidl;     // the new list, taken over by the record
    DWORD numberFlags;
    char date[20];
    DWORD linkSound;
};

}

void __cdecl CKemThumbnailCatalogCtrl::SearchFolder(void* pParam)
{
    tagFolderSearchProcParam* p = (tagFolderSearchProcParam*)pParam;
    CKemThumbnailCatalogCtrl* cat = p->pCatalog;
    HWND hwnd = p->hWnd;
    CDataStore* store = p->pStore;
    CoInitialize(nullptr);
    IShellFolder* desktop = nullptr;
    SHGetDesktopFolder(&desktop);

    std::vector<Found> found;
    BOOL stopped = FALSE;
    CPlgSupervisor* sv = nullptr;
    CMediaImportPlgMgr* mgr = nullptr;
    if (p->uElements > 0 && p->ppidlFolders && p->ppidlFolders[0] && desktop) {
        CString first;
        if (cat->m_bLogEnabled && CKemShellOperator::CItemIDList(p->ppidlFolders[0]).GetPath(first))
            cat->LogStart(first);
        cat->Logging("init", "EnumIDList Start");
        EnumIDList(p, desktop, found);
        cat->Logging("EnumIDList", "EnumIDList Finish");
    }
    if (!p->bRun)
        stopped = TRUE;

    // The import manager first: the plug-ins are loaded on the window
    // thread, so the search waits for them holding nothing the window needs.
    if (!stopped) {
        sv = CPlgSupervisor::GetInstance();
        mgr = kemcat::WaitForImportManager(sv, hwnd, &p->bRun);
        if (!mgr)
            stopped = TRUE;
    }

    std::vector<Found*> fresh;
    std::vector<Reread> reread;
    std::vector<char> keep;   // per existing record: still there
    if (!stopped) {
        // Match the files with the records (by path; the shell's order of
        // files is the same for one path).
        cat->Logging("a", "furiwake start");
        CStoreArray* recs = store->GetData();
        INT_PTR count = recs->GetSize();
        keep.assign((size_t)count, 0);
        std::unordered_map<std::string, int> byPath;
        byPath.reserve((size_t)count * 2 + 1);
        for (INT_PTR i = 0; i < count; ++i) {
            const tagStore& r = recs->GetAt(i);
            // A record of a kind no longer shown is not kept: its file is
            // classified again as a new one.
            DWORD kind = r.dwFlags & KEM_STORE_KINDS;
            if (r.pidl && r.lpszPath && (!kind || (kind & p->dwSupport)))
                byPath.emplace(LowerKey(r.lpszPath), (int)i);
        }
        for (Found& f : found) {
            auto it = byPath.find(f.key);
            if (it != byPath.end() && !keep[it->second]) {
                f.record = it->second;
                keep[it->second] = 1;
            } else {
                fresh.push_back(&f);
            }
        }
        // Files whose list changed are read again; every kept picture's
        // linked sound is looked at again.
        for (Found& f : found) {
            if (f.record < 0)
                continue;
            const tagStore& r = recs->GetAt(f.record);
            CKemShellOperator::CItemIDList old(r.pidl), now(f.pidl);
            Reread rr = {};
            rr.record = f.record;
            rr.file = &f;
            rr.pidl = nullptr;
            rr.linkSound = (r.dwFlags & KEM_STORE_PICTURE) ? 1 : 0;
            if (!(old == now)) {
                rr.pidl = f.pidl;
                f.pidl = nullptr;
            }
            reread.push_back(rr);
        }
        store->Release();
        cat->Logging("b", "furiwake finish");

        // A kept picture's linked sound is a listed file of the same title
        // with ".wav" that the manager takes as a sound; the folder was just
        // listed, so no file is opened for it.
        std::unordered_map<std::string, int> listed;
        if (!reread.empty()) {
            listed.reserve(found.size() * 2 + 1);
            for (const Found& f : found)
                listed.emplace(f.key, 0);
        }
        for (Reread& rr : reread) {
            if (!p->bRun)
                break;
            const Found* f = rr.file;
            CPlgCallLockHold hold;
            if (rr.pidl) {
                void* h = mgr->OpenImage(f->path.c_str(), nullptr, 0);
                if (h) {
                    PLGIIP_EXIFINFO info = {};
                    if (mgr->GetExifInfo(h, 36867, &info) && info.dwType == 2 && info.value.psz)
                        kemcat::CopyDate(rr.date, info.value.psz);
                    rr.numberFlags = kemcat::PictureNumberFlags(mgr, h);
                    mgr->CloseImage(h);
                }
            }
            if (rr.linkSound) {
                CString sound = LinkSoundPath(f->path.c_str());
                rr.linkSound = listed.count(LowerKey((LPCSTR)sound)) &&
                                       mgr->IsSupported(KEM_STORE_SOUND | 0x8000, sound, nullptr, 0) == KEM_STORE_SOUND
                                   ? KEM_STORE_LINKSOUND
                                   : 0;
            }
        }
        cat->Logging("get_path", "get full path end");

        // New files: the kind by extension alone; linked sounds are not
        // shown on their own.
        for (Found* f : fresh) {
            if (!p->bRun)
                break;
            DWORD kind = mgr->IsSupported(p->dwSupport | 0x8000, f->path.c_str(), nullptr, 0);
            if (kind == KEM_STORE_SOUND && KemIsLinkSound(f->path.c_str()))
                kind = 0;
            if (kind != KEM_STORE_PICTURE && kind != KEM_STORE_MOVIE && kind != KEM_STORE_SOUND)
                kind = 0;
            f->record = kind ? -(int)kind - 1 : -1;   // -2 picture, -3 movie, -5 sound; -1 dropped
        }
        cat->Logging("spt_chk", "support chk end");
        if (!p->bRun)
            stopped = TRUE;
    }

    // Dates of the new files for the date order.
    std::vector<tagStore> added;
    if (!stopped) {
        for (Found* f : fresh) {
            if (f->record == -1)
                continue;
            tagStore s;
            memset(&s, 0, sizeof s);
            s.pidl = f->pidl;
            f->pidl = nullptr;
            s.lpszPath = HeapCopy(f->path);
            s.lpszName = HeapCopy(f->name);
            s.dwFlags = (DWORD)(-f->record - 1);
            if (p->dwSortMode == 2 && p->bRun) {
                CPlgCallLockHold hold;
                kemcat::GetMediaDateText(s.szDate, sizeof s.szDate, s.lpszPath, mgr);
            }
            added.push_back(s);
        }
        if (!p->bRun)
            stopped = TRUE;
    }

    if (!stopped) {
        // Apply everything under the write lock: nothing in here waits for
        // another thread.
        CStoreArray* recs = store->Lock(0);
        INT_PTR count = recs->GetSize();
        for (const Reread& rr : reread) {
            tagStore& r = recs->ElementAt(rr.record);
            if (rr.pidl) {
                CoTaskMemFree(r.pidl);
                r.pidl = rr.pidl;
                if (r.hDib)
                    GlobalFree(r.hDib);
                r.hDib = nullptr;
                r.dwFlags &= ~(KEM_STORE_NUMBERED | KEM_STORE_INVALID | KEM_STORE_NUMBERMASK);
                r.dwFlags |= rr.numberFlags;
                memcpy(r.szDate, rr.date, sizeof r.szDate);
            }
            r.dwFlags = (r.dwFlags & ~KEM_STORE_LINKSOUND) | rr.linkSound;
        }
        // Vanished files: the focus moves to the next file that stays (the
        // one before it when none follows), then the record goes.
        for (INT_PTR i = 0; i < count; ++i) {
            if (keep[(size_t)i])
                continue;
            tagStore& r = recs->ElementAt(i);
            if (r.dwItemState & KEMIC_FOCUSED) {
                INT_PTR j = i + 1;
                while (j < count && !keep[(size_t)j])
                    ++j;
                if (j >= count)
                    for (j = i - 1; j >= 0 && !keep[(size_t)j]; --j) {
                    }
                if (j >= 0)
                    recs->ElementAt(j).dwItemState |= KEMIC_FOCUSED;
            }
            FreeStore(r);
        }
        INT_PTR kept = 0;
        for (INT_PTR i = 0; i < count; ++i)
            if (keep[(size_t)i])
                recs->ElementAt(kept++) = recs->ElementAt(i);
        recs->SetSize(kept + (INT_PTR)added.size());
        for (size_t i = 0; i < added.size(); ++i)
            recs->ElementAt(kept + (INT_PTR)i) = added[i];
        added.clear();
        cat->Logging("c", "sort start");
        int(__cdecl * cmp)(const void*, const void*) = nullptr;
        switch (p->dwSortMode) {
        case 1: cmp = SortByName; break;
        case 2: cmp = SortByDate; break;
        case 3: cmp = SortByPicNum; break;
        }
        if (cmp && p->bRun && recs->GetSize() > 1)
            qsort(recs->GetData(), (size_t)recs->GetSize(), sizeof(tagStore), cmp);
        cat->Logging("sort", "sort end");
        store->Unlock();
    }

    // Whatever was not handed to the store is freed here.
    for (tagStore& s : added)
        FreeStore(s);
    for (Reread& rr : reread)
        if (rr.pidl && stopped)
            CoTaskMemFree(rr.pidl);
    for (Found& f : found)
        if (f.pidl)
            CoTaskMemFree(f.pidl);
    if (p->bOwnsFolders) {
        for (UINT i = 0; i < p->uElements; ++i)
            CoTaskMemFree(p->ppidlFolders[i]);
        delete[] p->ppidlFolders;
        p->ppidlFolders = nullptr;
    }
    if (sv)
        sv->Release();
    if (desktop)
        desktop->Release();
    cat->Logging("SearchFolderEnd", "CKemThumbnailCatalogCtrl::SearchFolder finish");
    BOOL gone = !::IsWindow(hwnd);
    HANDLE done = p->hDone;
    WPARAM generation = p->dwGeneration;
    CoUninitialize();
    SetEvent(done);
    ::PostMessageA(hwnd, WM_KEM_CLOSETHREADFOLDERSEARCH, generation, (stopped || gone) ? 1 : 0);
}

// ---------------------------------------------------------------------------
// Fill-up pass

void __cdecl CKemThumbnailCatalogCtrl::FillUpStoreData(void* pParam)
{
    tagFillUpStoreProcParam* p = (tagFillUpStoreProcParam*)pParam;
    CKemThumbnailCatalogCtrl* cat = p->pCatalog;
    CDataStore* store = p->pStore;
    HWND hwnd = p->hWnd;
    int start = p->nStart;
    CoInitialize(nullptr);
    cat->Logging("FillUpStoreData_Start", "CKemThumbnailCatalogCtrl::FillUpStoreData start");
    CStoreArray* recs = store->GetData();
    int count = (int)recs->GetSize();
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    CMediaImportPlgMgr* mgr = kemcat::WaitForImportManager(sv, hwnd, &p->bRun);
    if (start < 0 || start >= count)
        start = 0;
    kemcat::SoundFiles sounds;
    // Files are read in small batches under one hold of the plug-in lock
    // (each wait and release is a round trip to the system), at most a few
    // milliseconds of reading each; their records are then written under
    // one store lock, which is never taken while the plug-in lock is held.
    struct Made {
        int index;
        DWORD kind, flags;
        HGLOBAL thumb;
        CString path, date;
    };
    const size_t kBatch = 8;
    const DWORD kBatchMs = 4;
    std::vector<Made> batch;
    batch.reserve(kBatch);
    // The pictures' heads are read ahead, in the order they are visited,
    // while the ones before them are decoded.
    std::unique_ptr<CImgHeadReadAhead> ahead;
    int asked = 0;
    auto askAhead = [&] {
        while (asked < count && (!ahead || ahead->Waiting() < CImgHeadReadAhead::kReadAhead)) {
            const tagStore& r = recs->GetAt((start + asked) % count);
            ++asked;
            if (r.pidl && r.lpszPath && (!r.hDib || r.dwRefresh) &&
                (r.dwFlags & KEM_STORE_KINDS) == KEM_STORE_PICTURE) {
                if (!ahead)
                    ahead.reset(new CImgHeadReadAhead);
                ahead->Ask(r.lpszPath, p->cx, p->cy);   // decoded there when it has no thumbnail
            }
        }
    };
    int k = 0;
    while (k < count && mgr && p->bRun) {
        askAhead();
        {
            std::unique_ptr<CPlgCallLockHold> hold;
            DWORD began = GetTickCount();
            while (k < count && p->bRun && batch.size() < kBatch) {
                int i = (start + k) % count;
                tagStore& r = recs->ElementAt(i);
                if (r.pidl && r.dwRefresh) {
                    if (hold)
                        break;   // the store is locked below, without the plug-in lock
                    // Thumbnails are freed only under the write lock, so a
                    // painting reader never draws a freed block.
                    store->Lock(1);
                    if (r.hDib)
                        GlobalFree(r.hDib);
                    r.hDib = nullptr;
                    r.dwRefresh = 0;
                    store->Unlock();
                }
                ++k;
                if (!r.pidl || r.hDib)
                    continue;
                // The record's path does not change during the pass (every
                // other writer stops the pass first), so the file is read
                // holding only the read reference.
                Made m;
                m.index = i;
                m.path = r.lpszPath;
                m.flags = r.dwFlags & ~KEM_STORE_INVALID;
                m.date = r.szDate;
                m.thumb = nullptr;
                m.kind = 0;
                if (!hold)
                    hold.reset(new CPlgCallLockHold);
                askAhead();
                if (!kemcat::ReadPicture(mgr, m.path, r.dwFlags & KEM_STORE_KINDS, CSize(p->cx, p->cy), &m.kind,
                                         &m.flags, &m.thumb, &m.date))
                    continue;   // a sound: nothing to show
                if (m.kind == KEM_STORE_PICTURE && m.thumb && sounds.HasLinkSound(mgr, m.path))
                    m.flags |= KEM_STORE_LINKSOUND;
                batch.push_back(m);
                if (GetTickCount() - began >= kBatchMs)
                    break;
            }
        }
        if (batch.empty())
            continue;
        for (Made& m : batch)
            if (m.kind == KEM_STORE_PICTURE && m.thumb)
                m.flags |= cat->GetCustomState(m.path);
        store->Lock(1);
        for (const Made& m : batch) {
            tagStore& r = recs->ElementAt(m.index);
            r.dwFlags = m.flags;
            r.hDib = m.thumb;
            kemcat::CopyDate(r.szDate, m.date);
        }
        store->Unlock();
        // Only a cell that may be on the screen is reported: posting every
        // record kept the window thread (and the server it asks for its
        // messages) busy for cells out of sight. A cell scrolled into sight
        // is painted from the store.
        LONGLONG shown = InterlockedCompareExchange64(&cat->m_llShownRange, 0, 0);
        for (const Made& m : batch)
            if (m.index >= (LONG)(shown >> 32) && m.index <= (LONG)(ULONG)shown)
                ::PostMessageA(hwnd, WM_KEM_THUMBNAILCATALOGUPDATE, 0, m.index);
        batch.clear();
    }
    ahead.reset();
    if (sv)
        sv->Release();
    store->Release();
    cat->Logging("FillUpStoreData_End", "CKemThumbnailCatalogCtrl::FillUpStoreData finish");
    HANDLE done = p->hDone;
    CoUninitialize();
    SetEvent(done);
    ::PostMessageA(hwnd, WM_KEM_CLOSETHREADFILLUPSTORE, start, count);
}

// ---------------------------------------------------------------------------
// Folder monitor: waits on the folder's and its parent's change
// notifications and on the wake event.

void __cdecl CKemThumbnailCatalogCtrl::FolderMonitorThreadProc(void* pParam)
{
    tagFolderMonitorProcParam* p = (tagFolderMonitorProcParam*)pParam;
    HWND hwnd = p->hWnd;
    CoInitialize(nullptr);
    CString path = p->szPath, parentPath;
    HANDLE parent = INVALID_HANDLE_VALUE;
    // The window thread watches the folder before it starts this thread.
    HANDLE change = p->hChange;
    if (change != INVALID_HANDLE_VALUE) {
        CKemShellOperator op;
        if (op.SetFolder(path)) {
            if (op.GetFolder().GetParent().GetPath(parentPath))
                parent = FindFirstChangeNotificationA(parentPath, FALSE, FILE_NOTIFY_CHANGE_DIR_NAME);
        } else {
            FindCloseChangeNotification(change);
            change = INVALID_HANDLE_VALUE;
        }
    }
    if (change != INVALID_HANDLE_VALUE) {
        HANDLE waits[3] = {p->hWake, change, parent};
        DWORD n = parent != INVALID_HANDLE_VALUE ? 3 : 2;
        while (p->bRun) {
            DWORD which = WaitForMultipleObjects(n, waits, FALSE, INFINITE);
            if (!p->bRun || which == WAIT_OBJECT_0 || which == WAIT_FAILED)
                break;
            if (which == WAIT_OBJECT_0 + 1) {
                ::PostMessageA(hwnd, WM_KEM_DETECTFOLDERCHANGED, 0, 0);
                if (!FindNextChangeNotification(change))
                    break;
            } else if (which == WAIT_OBJECT_0 + 2) {
                CKemShellOperator op;
                if (!op.SetFolder(path)) {
                    // The folder was renamed, moved or deleted.
                    ::PostMessageA(hwnd, WM_KEM_DETECTFOLDERCHANGED, 0, 0);
                    break;
                }
                if (!FindNextChangeNotification(parent))
                    break;
            }
        }
    }
    if (change != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(change);
    if (parent != INVALID_HANDLE_VALUE)
        FindCloseChangeNotification(parent);
    HANDLE done = p->hDone;
    CoUninitialize();
    SetEvent(done);
}
