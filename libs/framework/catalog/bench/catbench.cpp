// Times the thumbnail catalogue on a folder: until the first screen of
// thumbnails is painted, until every thumbnail is made, and the process's
// peak memory. Usage: kemcat_bench FOLDER [width height]
// Prints one line: files, first-screen ms, all ms, peak working set MB,
// peak private MB. run_bench.sh runs it next to exiv2.
#include <kemuifrw/catalog.h>
#include <kemuifrw/thumbpane.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <psapi.h>
#include <stdio.h>
#include <string>
#include <vector>

typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

namespace {

class CBenchCatalog : public CKemThumbnailCatalogCtrl {
public:
    // Cells painted with their thumbnail since the last look.
    LONG m_nPaintedWithThumb = 0;

protected:
    void DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint& ptScroll) override
    {
        CKemThumbnailCatalogCtrl::DrawItem(pDC, pDraw, ptScroll);
        tagStore s = {};
        GetItemStore(pDraw->nItem, s);
        if (s.hDib || (s.dwFlags & KEM_STORE_INVALID))
            ++m_nPaintedWithThumb;
    }
};

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

// Records done (thumbnail made or marked unreadable) among the first n.
int Done(CKemThumbnailCatalogCtrl& cat, int n, int* total)
{
    CStoreArray* recs = cat.GetDataStore()->GetData();
    int count = (int)recs->GetSize(), done = 0;
    if (n < 0 || n > count)
        n = count;
    for (int i = 0; i < n; ++i) {
        DWORD flags = recs->GetAt(i).dwFlags;
        if (recs->GetAt(i).hDib || (flags & KEM_STORE_INVALID) || (flags & KEM_STORE_KINDS) == KEM_STORE_SOUND)
            ++done;
    }
    cat.GetDataStore()->Release();
    *total = count;
    return done;
}

// The store's paths in order.
std::vector<std::string> Paths(CKemThumbnailCatalogCtrl& cat)
{
    std::vector<std::string> out;
    CStoreArray* recs = cat.GetDataStore()->GetData();
    for (INT_PTR i = 0; i < recs->GetSize(); ++i)
        out.push_back(recs->GetAt(i).lpszPath ? recs->GetAt(i).lpszPath : "");
    cat.GetDataStore()->Release();
    return out;
}

double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return t.QuadPart * 1000.0 / f.QuadPart;
}

template <class F>
double WaitFor(F cond)
{
    double t0 = Now();
    while (!cond()) {
        Pump();
        if (Now() - t0 > 20000)
            return -1;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    return Now() - t0;
}

bool Has(const std::vector<std::string>& v, const std::string& s)
{
    for (const std::string& x : v)
        if (_stricmp(x.c_str(), s.c_str()) == 0)
            return true;
    return false;
}

void OutsideChanges(CKemThumbnailCatalogCtrl& cat, const char* folder)
{
    std::vector<std::string> paths = Paths(cat);
    if (paths.size() < 3)
        return;
    std::string dir = folder;
    std::string added = dir + "\\ZZ_ADDED.JPG", gone = paths[1], renamed = dir + "\\ZZ_RENAMED.JPG";
    std::string from = paths[2];
    // The selected file: the fifth.
    std::string chosen = paths[4];
    cat.SetItemSingleSelect(4);
    CopyFileA(paths[0].c_str(), added.c_str(), FALSE);
    double add = WaitFor([&] { return Has(Paths(cat), added); });
    MoveFileA(gone.c_str(), (gone + ".bak").c_str());
    double del = WaitFor([&] { return !Has(Paths(cat), gone); });
    MoveFileA(from.c_str(), renamed.c_str());
    double ren = WaitFor([&] { return Has(Paths(cat), renamed) && !Has(Paths(cat), from); });
    auto selected = [&] {
        int i = cat.GetNextItem(-1, KEMIC_SELECTED);
        std::vector<std::string> now = Paths(cat);
        return i >= 0 && i < (int)now.size() && now[(size_t)i] == chosen && cat.GetNextItem(i, KEMIC_SELECTED) < 0;
    };
    // The cells follow the store when the search's end message is handled.
    WaitFor([&] { return cat.GetItemCount() == (int)Paths(cat).size(); });
    double settle = Now();
    WaitFor([&] { return Now() - settle > 300; });
    bool afterRescan = selected();
    double t0 = Now();
    cat.SetSortMode(2);
    double byDate = Now() - t0;
    bool afterDate = selected();
    t0 = Now();
    cat.SetSortMode(3);
    double byNumber = Now() - t0;
    bool afterNumber = selected();
    cat.SetSortMode(1);
    printf("outside changes: added %.0f ms, deleted %.0f ms, renamed %.0f ms; selection kept: rescan %s, date "
           "sort %s (%.0f ms), number sort %s (%.0f ms)\n",
           add, del, ren, afterRescan ? "yes" : "no", afterDate ? "yes" : "no", byDate, afterNumber ? "yes" : "no",
           byNumber);
    // Put the folder back as it was.
    DeleteFileA(added.c_str());
    MoveFileA((gone + ".bak").c_str(), gone.c_str());
    MoveFileA(renamed.c_str(), from.c_str());
}

// Times the steps of listing a folder through the shell, each over every
// file, and a plain FindFirstFile walk of the same folder.
void ListingSteps(CMediaImportPlgMgr* mgr, const char* folderPath)
{
    double t0 = Now();
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((std::string(folderPath) + "\\*").c_str(), &fd);
    int plain = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do
            ++plain;
        while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    double findMs = Now() - t0;
    IShellFolder* desktop = nullptr;
    SHGetDesktopFolder(&desktop);
    t0 = Now();
    LPITEMIDLIST base = nullptr;
    WCHAR wide[MAX_PATH] = {};
    MultiByteToWideChar(CP_ACP, 0, folderPath, -1, wide, MAX_PATH);
    desktop->ParseDisplayName(nullptr, nullptr, wide, nullptr, &base, nullptr);
    IShellFolder* folder = nullptr;
    desktop->BindToObject(base, nullptr, IID_IShellFolder, (void**)&folder);
    double bindMs = Now() - t0;
    // The catalogue's own parse of the folder (all attributes asked).
    t0 = Now();
    {
        CKemShellOperator op;
        op.SetFolder(folderPath);
    }
    double operatorMs = Now() - t0;
    double t[8] = {};
    const char* names[8] = {"EnumObjects, Next", "GetAttributesOf", "parsing name", "display name",
                            "absolute list", "IsSupported by name", "KemIsLinkSound", "free"};
    IEnumIDList* items = nullptr;
    double a = Now();
    auto lap = [&](int k) {
        double b = Now();
        t[k] += b - a;
        a = b;
    };
    std::vector<std::string> paths;
    std::vector<LPITEMIDLIST> lists;
    // The shell reads the whole folder when the enumeration is made.
    a = Now();
    if (folder && folder->EnumObjects(nullptr, SHCONTF_NONFOLDERS, &items) == S_OK) {
        LPITEMIDLIST child = nullptr;
        ULONG fetched = 0;
        while (items->Next(1, &child, &fetched) == S_OK && fetched == 1) {
            lap(0);
            LPCITEMIDLIST c = child;
            ULONG attr = SFGAO_FILESYSTEM | SFGAO_FOLDER | SFGAO_BROWSABLE;
            folder->GetAttributesOf(1, &c, &attr);
            lap(1);
            STRRET ret = {};
            CString s;
            folder->GetDisplayNameOf(child, SHGDN_INFOLDER | SHGDN_FORPARSING, &ret);
            CKemShellOperator::CItemIDList(child).STRRET2STR(s, &ret);
            if (ret.uType == STRRET_WSTR)
                CoTaskMemFree(ret.pOleStr);
            paths.push_back(std::string(folderPath) + "\\" + (LPCSTR)s);
            lap(2);
            folder->GetDisplayNameOf(child, SHGDN_INFOLDER, &ret);
            CKemShellOperator::CItemIDList(child).STRRET2STR(s, &ret);
            if (ret.uType == STRRET_WSTR)
                CoTaskMemFree(ret.pOleStr);
            lap(3);
            lists.push_back((CKemShellOperator::CItemIDList(base) + CKemShellOperator::CItemIDList(child)).Detach());
            CoTaskMemFree(child);
            lap(4);
        }
        lap(0);
        items->Release();
    }
    for (const std::string& p : paths)
        mgr->IsSupported(7 | 0x8000, p.c_str(), nullptr, 0);
    lap(5);
    for (const std::string& p : paths)
        KemIsLinkSound(p.c_str());
    lap(6);
    for (LPITEMIDLIST l : lists)
        CoTaskMemFree(l);
    lap(7);
    double total = 0;
    printf("FindFirstFile walk: %d names, %.0f ms\nparse and bind: %.1f ms\nshell operator's SetFolder: %.1f ms\n", plain,
           findMs, bindMs, operatorMs);
    for (int k = 0; k < 8; ++k) {
        printf("%-22s %7.1f ms  %.4f ms/file\n", names[k], t[k], t[k] / (paths.empty() ? 1 : paths.size()));
        total += t[k];
    }
    printf("shell listing total: %.0f ms for %d files\n", total, (int)paths.size());
    if (folder)
        folder->Release();
    CoTaskMemFree(base);
    desktop->Release();
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: kemcat_bench FOLDER [width height]\n");
        return 2;
    }
    int w = argc > 3 ? atoi(argv[2]) : 1000, h = argc > 3 ? atoi(argv[3]) : 720;
    CoInitialize(nullptr);
    // The plug-ins are loaded before the clock starts, as the program does
    // at start-up.
    CPlgSupervisor* sv = CPlgSupervisor::GetInstance();
    sv->InitPluginManager();
    sv->GetMediaImportPlgMgrPtr(INFINITE);

    // KEMCAT_CALLS=1: the time of each step the fill-up takes for a
    // picture, per file, instead of the catalogue. IsSupported by content
    // and the linked sound asked by its path are the steps it no longer
    // takes (the picture is opened as listed; each folder's sounds are
    // listed once per pass).
    char calls[4] = "";
    if (GetEnvironmentVariableA("KEMCAT_CALLS", calls, sizeof calls)) {
        CMediaImportPlgMgr* mgr = sv->GetMediaImportPlgMgrPtr(INFINITE);
        WIN32_FIND_DATAA fd;
        CString folder = argv[1];
        HANDLE find = FindFirstFileA(folder + "\\*", &fd);
        double t[7] = {};
        int n = 0;
        LARGE_INTEGER fq, a, b;
        QueryPerformanceFrequency(&fq);
        auto lap = [&](int k) {
            QueryPerformanceCounter(&b);
            t[k] += (b.QuadPart - a.QuadPart) * 1000.0 / fq.QuadPart;
            a = b;
        };
        double t0 = Now();
        do {
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                continue;
            CString path = folder + "\\" + fd.cFileName;
            QueryPerformanceCounter(&a);
            static std::vector<BYTE> head(8 << 20);
            DWORD got = 0;
            if (calls[0] == '2') {
                HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                ReadFile(file, head.data(), (DWORD)head.size(), &got, nullptr);
                CloseHandle(file);
            } else {
                mgr->IsSupported(7, path, nullptr, 0);
            }
            lap(0);
            void* h = got ? mgr->OpenImage(nullptr, head.data(), got) : mgr->OpenImage(path, nullptr, 0);
            lap(1);
            if (!h)
                continue;
            if (n < 3)
                printf("plug-in %d\n", mgr->GetUsingImagePluginIndex(h));
            PLGIIP_EXIFINFO e = {};
            mgr->GetExifInfo(h, 0x200, &e);
            mgr->GetExifInfo(h, 274, &e);
            mgr->GetExifInfo(h, 36867, &e);
            lap(2);
            HGLOBAL g = mgr->GetImageThumbnailFast(h, 80, 60);
            lap(3);
            mgr->CloseImage(h);
            lap(4);
            GetFileAttributesA(CKemThumbnailCatalogCtrl::LinkSoundPath(path));
            lap(5);
            if (g)
                GlobalFree(g);
            lap(6);
            ++n;
        } while (FindNextFileA(find, &fd));
        FindClose(find);
        {
            HANDLE sem = CreateSemaphoreA(nullptr, 1, 1, nullptr);
            double s0 = Now();
            for (int i = 0; i < 10000; ++i) {
                WaitForSingleObject(sem, INFINITE);
                ReleaseSemaphore(sem, 1, nullptr);
            }
            double semMs = (Now() - s0) / 10000;
            CloseHandle(sem);
            CString one = folder + "\\" + fd.cFileName;
            s0 = Now();
            for (int i = 0; i < 1000; ++i) {
                HANDLE f = CreateFileA(one, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
                HANDLE m = CreateFileMappingA(f, nullptr, PAGE_READONLY, 0, 0, nullptr);
                CloseHandle(f);
                void* v = MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0);
                CloseHandle(m);
                UnmapViewOfFile(v);
            }
            double mapMs = (Now() - s0) / 1000;
            s0 = Now();
            for (int i = 0; i < 10000; ++i)
                PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
            double postMs = (Now() - s0) / 10000;
            Pump();
            printf("semaphore wait+release %.4f ms, file open+map+close %.4f ms, post %.4f ms\n", semMs, mapMs, postMs);
        }
        printf("per file ms: IsSupported %.2f Open %.2f Exif %.2f FastThumb %.2f Close %.2f LinkSound %.2f Free %.2f; "
               "fill-up steps (Open to Close) %.2f (%d files, %.0f ms)\n",
               t[0] / n, t[1] / n, t[2] / n, t[3] / n, t[4] / n, t[5] / n, t[6] / n,
               (t[1] + t[2] + t[3] + t[4]) / n, n, Now() - t0);
        sv->Release();
        return 0;
    }

    // KEMCAT_LIST=1: the time of each step of the folder listing, over
    // the whole folder, next to a plain FindFirstFile walk.
    char list[4] = "";
    if (GetEnvironmentVariableA("KEMCAT_LIST", list, sizeof list)) {
        ListingSteps(sv->GetMediaImportPlgMgrPtr(INFINITE), argv[1]);
        sv->Release();
        return 0;
    }

    // KEMCAT_LOG=folder\ writes the catalogue's performance log there
    // (the time of each stage of the folder search).
    char logFolder[MAX_PATH] = "";
    CString regKey;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, regKey);
    if (GetEnvironmentVariableA("KEMCAT_LOG", logFolder, sizeof logFolder))
        KemSetRegValue(HKEY_CURRENT_USER, regKey, "pfmLogPath", logFolder);

    CWnd frame;
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_WINDOW + 1));
    frame.CreateEx(0, cls, "bench", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr);
    CBenchCatalog cat;
    // KEMCAT_PANE=1 shows the catalogue in a thumbnail pane.
    char paneMode[4] = "";
    CKemThumbnailPaneWnd* pane = nullptr;
    if (GetEnvironmentVariableA("KEMCAT_PANE", paneMode, sizeof paneMode)) {
        CKemPaneWnd::RegisterClassKem();
        pane = new CKemThumbnailPaneWnd(&cat);
        pane->CreateKem(CRect(0, 0, w, h), &frame, 1, WS_CHILD | WS_VISIBLE);
    } else {
        cat.CreateKem(CRect(0, 0, w, h), &frame, 15002, WS_CHILD | WS_VISIBLE);
    }
    cat.SetSortMode(1);
    Pump();

    LARGE_INTEGER f, t0, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (pane)
        pane->SetFolder(argv[1]);
    else
        cat.SetFolder(argv[1]);
    QueryPerformanceCounter(&t);
    double returned = (t.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart;
    double first = -1, all = -1, nextFull = 0, listed = -1;
    int total = 0;
    for (;;) {
        Pump();
        QueryPerformanceCounter(&t);
        double ms = (t.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart;
        int page = cat.GetCountPerPage();
        if (listed < 0 && cat.GetItemCount() > 0)
            listed = ms;   // the search's end is shown: every cell is there
        if (first < 0) {
            int done = Done(cat, page, &total);
            if (total > 0 && done >= (page < total ? page : total) && cat.GetItemCount() == total) {
                cat.RedrawWindow();
                QueryPerformanceCounter(&t);
                first = (t.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart;
            }
        }
        // The whole store is looked at every 100 ms only: a look holds a
        // read reference, which the fill-up pass waits for.
        if (first >= 0 && ms >= nextFull) {
            nextFull = ms + 100;
            if (Done(cat, -1, &total) == total) {
                all = ms;
                break;
            }
        }
        if (ms > 3600000)
            break;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    }
    // KEMCAT_CHANGES=1: then changes the folder from outside the catalogue
    // (a copy added, a file deleted, one renamed) and times until the
    // store shows them; sorts by date and by picture number with one file
    // selected, and says whether the selection followed its file.
    char changes[4] = "";
    if (all >= 0 && GetEnvironmentVariableA("KEMCAT_CHANGES", changes, sizeof changes))
        OutsideChanges(cat, argv[1]);

    // KEMCAT_HOLD=ms keeps the window up that long (for a screenshot).
    char hold[16] = "";
    if (GetEnvironmentVariableA("KEMCAT_HOLD", hold, sizeof hold)) {
        DWORD until = GetTickCount() + (DWORD)atoi(hold);
        while ((LONG)(until - GetTickCount()) > 0) {
            Pump();
            Sleep(10);
        }
    }
    if (logFolder[0])
        RegDeleteKeyValueA(HKEY_CURRENT_USER, regKey, "pfmLogPath");
    PROCESS_MEMORY_COUNTERS pmc = {sizeof pmc};
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    // The thumbnails' own bytes, beside the process's peak memory.
    double thumbBytes = 0;
    CStoreArray* recs = cat.GetDataStore()->GetData();
    for (INT_PTR i = 0; i < recs->GetSize(); ++i)
        if (recs->GetAt(i).hDib)
            thumbBytes += (double)GlobalSize(recs->GetAt(i).hDib);
    cat.GetDataStore()->Release();
    printf("files %d set_folder_ms %.0f listed_ms %.0f first_screen_ms %.0f all_ms %.0f peak_ws_mb %.1f "
           "peak_private_mb %.1f thumbnails_mb %.1f\n",
           total, returned, listed, first, all, pmc.PeakWorkingSetSize / 1048576.0, pmc.PeakPagefileUsage / 1048576.0,
           thumbBytes / 1048576.0);
    if (pane) {
        pane->DestroyWindow();
        delete pane;
    }
    cat.DestroyWindow();
    frame.DestroyWindow();
    sv->Release();
    return all >= 0 ? 0 : 1;
}
