// The catalogue on real folders of test pictures ("*.kct", read by the
// catalogue test plug-in beside this program): search, fill-up, sorting,
// outside changes, the monitor's debouncing, the performance log, the
// clipboard block and a stress run.
#include <gtest/gtest.h>
#include "../../../controls/tests/pump.h"
#include <kemuifrw/catalog.h>
#include <kemuifrw/thumbpane.h>
#include <kemuifrw/albummodel.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <plghub1.h>
#include <shlobj.h>
#include <process.h>
#include <errno.h>
#include <shlwapi.h>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

typedef CKemThumbnailCatalogCtrl::tagStore tagStore;
typedef CKemThumbnailCatalogCtrl::CStoreArray CStoreArray;

namespace {

class Parent : public CWnd {
public:
    Parent()
    {
        LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
        CreateEx(0, cls, "catalogue", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 640, 480, nullptr, nullptr);
    }
    ~Parent() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    int finished = 0, refreshed = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEM_FOLDERSEARCHFINISHED)
            ++finished;
        else if (message == WM_KEM_FOLDERREFRESHED)
            ++refreshed;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

Parent& SharedParent()
{
    static Parent* parent = new Parent;
    return *parent;
}

std::string TempFolder(const char* name)
{
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string path = std::string(temp) + name + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

void RemoveTree(const std::string& path)
{
    std::string from = path + '\0';
    SHFILEOPSTRUCTA op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    SHFileOperationA(&op);
}

void WriteBytes(const std::string& path, const std::string& bytes)
{
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
    CloseHandle(h);
}

// A test picture: orientation, picture number (0 none) and date text.
void WriteKct(const std::string& path, int orientation, int number = 0, const char* date = "")
{
    std::string b = "KCT1";
    b += (char)orientation;
    b += (char)number;
    std::string d(date);
    d.resize(20, '\0');
    WriteBytes(path, b + d);
}

// The records as (name, flags) in store order.
struct Seen {
    std::string name;
    DWORD flags;
    bool thumb;
    std::string date;
};

std::vector<Seen> Records(CKemThumbnailCatalogCtrl& cat)
{
    std::vector<Seen> out;
    CStoreArray* recs = cat.GetDataStore()->GetData();
    for (INT_PTR i = 0; i < recs->GetSize(); ++i) {
        const tagStore& r = recs->GetAt(i);
        out.push_back({r.lpszName ? r.lpszName : "", r.dwFlags, r.hDib != nullptr, r.szDate});
    }
    cat.GetDataStore()->Release();
    return out;
}

std::vector<std::string> Names(CKemThumbnailCatalogCtrl& cat)
{
    std::vector<std::string> out;
    for (const Seen& s : Records(cat))
        out.push_back(s.name);
    return out;
}

// Every record has its thumbnail, is marked unreadable or is a sound.
bool Filled(CKemThumbnailCatalogCtrl& cat)
{
    std::vector<Seen> recs = Records(cat);
    for (const Seen& s : recs)
        if (!s.thumb && !(s.flags & KEM_STORE_INVALID) && (s.flags & KEM_STORE_KINDS) != KEM_STORE_SOUND)
            return false;
    return !recs.empty() && cat.GetItemCount() == (int)recs.size();
}

// Colour (0xRRGGBB) of a packed DIB's upright pixel.
DWORD DibPixel(HGLOBAL dib, int x, int yFromTop)
{
    BITMAPINFOHEADER* bi = (BITMAPINFOHEADER*)GlobalLock(dib);
    int stride = ((int)bi->biWidth * 3 + 3) & ~3;
    int row = bi->biHeight > 0 ? (int)bi->biHeight - 1 - yFromTop : yFromTop;
    BYTE* px = (BYTE*)(bi + 1) + row * stride + x * 3;
    DWORD c = (DWORD)px[2] << 16 | (DWORD)px[1] << 8 | px[0];
    GlobalUnlock(dib);
    return c;
}

BOOL CALLBACK CountVisible(HWND h, LPARAM p)
{
    if (IsWindowVisible(h))
        ++*(int*)p;
    return TRUE;
}

CString AlbumKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\Album";
}

// Gives the protected parts the tests look at.
class TestCatalog : public CKemThumbnailCatalogCtrl {
public:
    using CKemThumbnailCatalogCtrl::UpdateRenamedRecord;
    HANDLE SearchDone() const { return m_search.hDone; }
    std::vector<HANDLE> DoneEvents() const { return {m_search.hDone, m_fillUp.hDone, m_monitor.hDone}; }
};

// While it lives, the framework library's threads cannot start: its import
// table entry for _beginthread is pointed at a function that fails as the
// runtime does when it has no resources left.
class FailingThreadStarts {
public:
    FailingThreadStarts() : m_slot(Slot())
    {
        if (m_slot)
            m_old = Swap((void*)&Fail);
    }
    ~FailingThreadStarts()
    {
        if (m_slot)
            Swap(m_old);
    }
    bool Installed() const { return m_slot != nullptr; }

private:
    static uintptr_t __cdecl Fail(void(__cdecl*)(void*), unsigned, void*)
    {
        errno = EAGAIN;
        return (uintptr_t)-1;
    }
    static void** Slot()
    {
        auto* base = (BYTE*)GetModuleHandleA("kemuifrw.dll");
        if (!base)
            return nullptr;
        auto* nt = (IMAGE_NT_HEADERS*)(base + ((IMAGE_DOS_HEADER*)base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto* d = (IMAGE_IMPORT_DESCRIPTOR*)(base + dir.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA((const char*)(base + d->Name), "msvcrt.dll") != 0)
                continue;
            auto* names = (IMAGE_THUNK_DATA*)(base + d->OriginalFirstThunk);
            auto* slots = (IMAGE_THUNK_DATA*)(base + d->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots)
                if (!IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal) &&
                    strcmp((const char*)((IMAGE_IMPORT_BY_NAME*)(base + names->u1.AddressOfData))->Name,
                           "_beginthread") == 0)
                    return (void**)&slots->u1.Function;
        }
        return nullptr;
    }
    void* Swap(void* function)
    {
        DWORD protect = 0;
        VirtualProtect(m_slot, sizeof(void*), PAGE_READWRITE, &protect);
        void* old = *m_slot;
        *m_slot = function;
        VirtualProtect(m_slot, sizeof(void*), protect, &protect);
        return old;
    }
    void** m_slot;
    void* m_old = nullptr;
};

// Sets the given events after `ms` unless cancelled, and says whether it
// had to: a stop that waits for a thread that never started is let go.
class Watchdog {
public:
    Watchdog(std::vector<HANDLE> events, DWORD ms) : m_events(std::move(events)), m_ms(ms)
    {
        m_cancel = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        m_thread = (HANDLE)_beginthreadex(nullptr, 0, Run, this, 0, nullptr);
    }
    ~Watchdog()
    {
        SetEvent(m_cancel);
        WaitForSingleObject(m_thread, INFINITE);
        CloseHandle(m_thread);
        CloseHandle(m_cancel);
    }
    bool Fired() const { return m_fired != 0; }

private:
    static unsigned __stdcall Run(void* p)
    {
        auto* self = (Watchdog*)p;
        if (WaitForSingleObject(self->m_cancel, self->m_ms) == WAIT_TIMEOUT) {
            InterlockedExchange(&self->m_fired, 1);
            for (HANDLE h : self->m_events)
                SetEvent(h);
        }
        return 0;
    }
    std::vector<HANDLE> m_events;
    DWORD m_ms;
    HANDLE m_cancel, m_thread;
    volatile LONG m_fired = 0;
};

class Catalog : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        folder = TempFolder("kemcat");
        KemSetRegValue(HKEY_CURRENT_USER, AlbumKey(), "SortType", (DWORD)1);
        cat.reset(new TestCatalog);
        ASSERT_TRUE(cat->CreateKem(CRect(0, 0, 620, 460), &parent, 15002, WS_CHILD | WS_VISIBLE));
        cat->SetSortMode(4);
    }
    void TearDown() override
    {
        cat->DestroyWindow();
        cat.reset();
        RemoveTree(folder);
        CoUninitialize();
    }
    void ShowAndFill()
    {
        int before = parent.finished;
        ASSERT_TRUE(cat->SetFolder(folder.c_str()));
        ASSERT_TRUE(PumpUntil([&] { return parent.finished > before; }));
        ASSERT_TRUE(PumpUntil([&] { return Filled(*cat); }));
    }
    std::string At(const char* name) const { return folder + "\\" + name; }

    // One parent for all tests: hiding a top-level window costs Wine two
    // seconds without a window manager.
    Parent& parent = SharedParent();
    std::unique_ptr<TestCatalog> cat;
    std::string folder;
};

TEST_F(Catalog, FillsUprightSortedAndMarksWhatCannotBeRead)
{
    WriteKct(At("P1010003.kct"), 1, 0, "2021:01:03 10:00:00");
    WriteKct(At("P1010001.kct"), 3, 0, "2021:01:02 10:00:00");
    WriteKct(At("p1010002.kct"), 6, 7, "2021:01:01 10:00:00");
    WriteKct(At("P1010010.kct"), 8);
    WriteBytes(At("empty.kct"), "");
    WriteBytes(At("text.kct"), "this is not a picture");
    WriteBytes(At("cut.kct"), "KCT1\x01");
    WriteBytes(At("notes.txt"), "not shown");
    ShowAndFill();

    EXPECT_EQ((std::vector<std::string>{"cut.kct", "empty.kct", "P1010001.kct", "p1010002.kct", "P1010003.kct",
                                        "P1010010.kct", "text.kct"}),
              Names(*cat));
    std::vector<Seen> recs = Records(*cat);
    for (size_t i = 0; i < recs.size(); ++i) {
        bool broken = i < 2 || i == 6;
        EXPECT_EQ(broken, (recs[i].flags & KEM_STORE_INVALID) != 0) << recs[i].name;
        EXPECT_EQ(!broken, recs[i].thumb) << recs[i].name;
    }
    // Numbered picture 7; dates from the pictures.
    EXPECT_EQ(KEM_STORE_PICTURE | KEM_STORE_NUMBERED | (7u << 24), recs[3].flags);
    EXPECT_EQ("2021:01:01 10:00:00", recs[3].date);

    // Every picture stands upright: red above, blue below.
    for (int i = 2; i <= 5; ++i) {
        tagStore s = {};
        cat->GetItemStore(i, s);
        ASSERT_TRUE(s.hDib);
        BITMAPINFOHEADER* bi = (BITMAPINFOHEADER*)GlobalLock(s.hDib);
        int w = bi->biWidth, h = bi->biHeight < 0 ? -bi->biHeight : bi->biHeight;
        GlobalUnlock(s.hDib);
        EXPECT_EQ(0xFF0000u, DibPixel(s.hDib, w / 2, 2)) << s.lpszName;
        EXPECT_EQ(0x0000FFu, DibPixel(s.hDib, w / 2, h - 3)) << s.lpszName;
    }

    // The date order puts the undated last; the number order the camera's.
    cat->SetSortMode(2);
    EXPECT_EQ((std::vector<std::string>{"p1010002.kct", "P1010001.kct", "P1010003.kct", "cut.kct", "empty.kct",
                                        "P1010010.kct", "text.kct"}),
              Names(*cat));
    cat->SetSortMode(3);
    EXPECT_EQ((std::vector<std::string>{"P1010001.kct", "p1010002.kct", "P1010003.kct", "P1010010.kct", "cut.kct",
                                        "empty.kct", "text.kct"}),
              Names(*cat));
    DWORD stored = 0;
    KemGetRegValue(HKEY_CURRENT_USER, AlbumKey(), "SortType", &stored);
    EXPECT_EQ(2u, stored);   // the number order is not stored
    cat->SetSortMode(4);
    EXPECT_EQ(2, cat->GetSortMode());

    // A record past the end leaves the output as it was.
    tagStore out = {};
    out.dwFlags = 0x1234;
    EXPECT_TRUE(cat->GetItemStore(cat->GetItemCount(), out));
    EXPECT_EQ(0x1234u, out.dwFlags);
}

TEST_F(Catalog, OutsideChangesShowWithinASecondAndSelectionFollowsItsFile)
{
    for (int i = 1; i <= 6; ++i)
        WriteKct(At(("P101000" + std::to_string(i) + ".kct").c_str()), 1);
    ShowAndFill();
    // Select P1010004 and focus P1010006 (the last).
    cat->SetItemSingleSelect(3);
    cat->SetItemFocus(5);
    int refreshed = parent.refreshed;

    WriteKct(At("P1010000.kct"), 1);
    DeleteFileA(At("P1010002.kct").c_str());
    MoveFileA(At("P1010005.kct").c_str(), At("P1010009.kct").c_str());
    DeleteFileA(At("P1010006.kct").c_str());
    DWORD t0 = GetTickCount();
    std::vector<std::string> want = {"P1010000.kct", "P1010001.kct", "P1010003.kct", "P1010004.kct", "P1010009.kct"};
    ASSERT_TRUE(PumpUntil([&] { return Names(*cat) == want && Filled(*cat); }, 5000));
    EXPECT_LT(GetTickCount() - t0, 1000u);
    EXPECT_GE(parent.refreshed, refreshed + 1);
    EXPECT_EQ(3, cat->GetNextItem(-1, 2));    // the selection stayed on P1010004
    EXPECT_EQ(-1, cat->GetNextItem(3, 2));
    // The focused file went, and so did the one before it: the focus went to
    // the last file that stayed before them.
    EXPECT_EQ(3, cat->GetHotItem());

    // And the selection survives a sort.
    cat->SetSortMode(2);
    cat->SetSortMode(1);
    EXPECT_EQ(3, cat->GetNextItem(-1, 2));
}

// A search that starts before the end of the previous one has been shown
// takes that result over, so the selection stays on its file.
TEST_F(Catalog, SelectionSurvivesSearchesThatOverlapTheirEndMessages)
{
    for (const char* name : {"b.kct", "c.kct", "d.kct", "e.kct"})
        WriteKct(At(name), 1);
    ShowAndFill();
    cat->CloseThreadFolderMonitor();
    cat->SetItemSingleSelect(2);   // d.kct
    WriteKct(At("a.kct"), 1);
    cat->CreateThreadFolderSearch();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(cat->SearchDone(), 10000));
    // Its end message waits in the queue while the next search starts.
    WriteKct(At("a0.kct"), 1);
    cat->CreateThreadFolderSearch();
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(cat->SearchDone(), 10000));
    std::vector<std::string> want = {"a.kct", "a0.kct", "b.kct", "c.kct", "d.kct", "e.kct"};
    ASSERT_TRUE(PumpUntil([&] { return Names(*cat) == want && cat->GetItemCount() == 6; }));
    Pump(100);
    EXPECT_EQ(4, cat->GetNextItem(-1, KEMIC_SELECTED));
    EXPECT_EQ(-1, cat->GetNextItem(4, KEMIC_SELECTED));
}

TEST_F(Catalog, BurstOfChangesGivesOneSearch)
{
    WriteKct(At("a.kct"), 1);
    ShowAndFill();
    Pump(300);
    int refreshed = parent.refreshed;
    for (int i = 0; i < 3; ++i) {
        WriteKct(At(("burst" + std::to_string(i) + ".kct").c_str()), 1);
        Sleep(30);
    }
    ASSERT_TRUE(PumpUntil([&] { return cat->GetItemCount() == 4; }, 3000));
    Pump(600);
    EXPECT_EQ(refreshed + 1, parent.refreshed);
}

TEST_F(Catalog, RemovedFolderEmptiesTheCatalogue)
{
    WriteKct(At("a.kct"), 1);
    WriteKct(At("b.kct"), 1);
    ShowAndFill();
    EXPECT_TRUE(cat->IsMonitoringFolder());
    RemoveTree(folder);
    ASSERT_TRUE(PumpUntil([&] { return cat->GetItemCount() == 0 && Records(*cat).empty(); }, 3000));
}

TEST_F(Catalog, PerformanceLogAppendsWithoutAMessageBox)
{
    std::string logs = TempFolder("kemcatlog");
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemSetRegValue(HKEY_CURRENT_USER, key, "pfmLogPath", (logs + "\\").c_str());
    // The log is enabled when the catalogue's window is created.
    cat->DestroyWindow();
    cat.reset(new TestCatalog);
    ASSERT_TRUE(cat->CreateKem(CRect(0, 0, 620, 460), &parent, 15002, WS_CHILD | WS_VISIBLE));
    WriteKct(At("a.kct"), 1);
    ShowAndFill();
    Pump(200);
    cat->SetFolder(folder.c_str());
    ASSERT_TRUE(PumpUntil([&] { return Filled(*cat); }));
    Pump(200);
    // No window of this thread but the parent and its catalogue.
    int windows = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountVisible, (LPARAM)&windows);
    EXPECT_EQ(1, windows);
    cat->DestroyWindow();
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "pfmLogPath");

    std::string name = folder;
    for (char& c : name)
        if (c == ':' || c == '\\')
            c = '_';
    FILE* f = fopen((logs + "\\" + name + ".xcm").c_str(), "rt");
    ASSERT_TRUE(f);
    std::string text;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        text.append(buf, n);
    fclose(f);
    size_t headers = 0, searches = 0;
    for (size_t at = 0; (at = text.find("<project path=", at)) != std::string::npos; ++at)
        ++headers;
    for (size_t at = 0; (at = text.find("<SearchFolderEnd>", at)) != std::string::npos; ++at)
        ++searches;
    EXPECT_EQ(1u, headers);
    EXPECT_EQ(2u, searches);
    RemoveTree(logs);
}

TEST_F(Catalog, ClipboardBlockIsSizedFromItsNames)
{
    WriteKct(At("a.kct"), 1);
    WriteKct(At("long name with spaces.kct"), 1);
    ShowAndFill();
    EXPECT_EQ(nullptr, cat->GetSelectedFilesHDrop());
    cat->SelectAll(TRUE);
    HGLOBAL block = cat->GetSelectedFilesHDrop();
    ASSERT_TRUE(block);
    DROPFILES* df = (DROPFILES*)GlobalLock(block);
    EXPECT_EQ(20u, df->pFiles);
    std::vector<std::string> names;
    size_t units = 0;
    if (df->fWide) {
        const WCHAR* p = (const WCHAR*)((BYTE*)df + df->pFiles);
        for (; *p; p += wcslen(p) + 1) {
            char a[MAX_PATH];
            WideCharToMultiByte(CP_ACP, 0, p, -1, a, sizeof a, nullptr, nullptr);
            names.push_back(a);
            units += wcslen(p) + 1;
        }
        EXPECT_EQ(20 + (units + 1) * sizeof(WCHAR), GlobalSize(block));
    } else {
        const char* p = (const char*)df + df->pFiles;
        for (; *p; p += strlen(p) + 1) {
            names.push_back(p);
            units += strlen(p) + 1;
        }
        EXPECT_EQ(20 + units + 1, GlobalSize(block));
    }
    GlobalUnlock(block);
    GlobalFree(block);
    EXPECT_EQ((std::vector<std::string>{At("a.kct"), At("long name with spaces.kct")}), names);
}

TEST_F(Catalog, ManualOperationsAreOffInModeZero)
{
    WriteKct(At("a.kct"), 1);
    ShowAndFill();
    cat->SelectAll(TRUE);
    cat->SetItemFocus(0);
    cat->SetManualOperationMode(0);
    for (int code = 0; code <= 12; ++code)
        EXPECT_EQ(0, cat->DoManualOperate(code)) << code;
    EXPECT_TRUE(PathFileExistsA(At("a.kct").c_str()));
}

TEST_F(Catalog, LinkedSoundPaths)
{
    struct Case {
        const char* file;
        const char* sound;
    } cases[] = {
        {"P1010001.JPG", "P1010001.wav"},
        {"dot.folder\\noext", "dot.folder\\noext.wav"},
        {"two.dots.jpg", "two.dots.wav"},
    };
    CreateDirectoryA(At("dot.folder").c_str(), nullptr);
    for (const Case& c : cases) {
        WriteBytes(At(c.file), "x");
        CKemShellOperator op;
        ASSERT_TRUE(op.SetFolder(At(c.file).c_str()));
        CString out;
        EXPECT_TRUE(cat->GetLinkSoundFilePath(op.GetFolder(), out));   // no record: 1
        EXPECT_STREQ(At(c.sound).c_str(), (LPCSTR)out);
    }
}

// The search asks the window thread to load the plug-ins and waits for
// them; a window thread that stops the search meanwhile (instead of
// answering) is not left waiting for it.
TEST_F(Catalog, StopWhileTheSearchWaitsForThePlugins)
{
    for (int i = 0; i < 20; ++i)
        WriteKct(At(("w" + std::to_string(i) + ".kct").c_str()), 1);
    // No other catalogue lives: the plug-ins are not loaded now, and the
    // search's request to load them waits in this thread's queue.
    ASSERT_TRUE(cat->SetFolder(folder.c_str()));
    Sleep(300);
    DWORD t0 = GetTickCount();
    EXPECT_TRUE(cat->Clear());
    EXPECT_LT(GetTickCount() - t0, 1000u);
    Pump(100);
    EXPECT_EQ(0, cat->GetItemCount());
    EXPECT_TRUE(Records(*cat).empty());
}

// A worker that cannot be started leaves nothing for a later stop to wait
// for: the search (on SetFolder), and the fill-up and monitor (started when
// the search's end is shown).
TEST_F(Catalog, AWorkerThatCannotStartNeverHoldsUpALaterStop)
{
    for (int i = 0; i < 5; ++i)
        WriteKct(At(("f" + std::to_string(i) + ".kct").c_str()), 1);
    Watchdog watchdog(cat->DoneEvents(), 5000);
    {
        FailingThreadStarts failing;
        ASSERT_TRUE(failing.Installed());
        cat->SetFolder(folder.c_str());
        cat->SetFolder(folder.c_str());   // stops the search that never started
        EXPECT_TRUE(cat->Clear());
    }
    EXPECT_FALSE(watchdog.Fired());

    // The search runs (the plug-ins are loaded, so it does not wait for
    // this thread); its end starts the fill-up, which cannot start.
    CPlgSupervisor* plugins = CPlgSupervisor::GetInstance();
    plugins->InitPluginManager();
    ASSERT_TRUE(plugins->GetMediaImportPlgMgrPtr(INFINITE));
    int before = parent.finished;
    ASSERT_TRUE(cat->SetFolder(folder.c_str()));
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(cat->SearchDone(), 10000));
    {
        FailingThreadStarts failing;
        ASSERT_TRUE(PumpUntil([&] { return parent.finished > before; }));
        EXPECT_EQ(5, cat->GetItemCount());
        EXPECT_TRUE(cat->Clear());
    }
    EXPECT_FALSE(watchdog.Fired());

    // Threads start again: the folder fills.
    ShowAndFill();
    EXPECT_FALSE(watchdog.Fired());
    plugins->Release();
}

namespace {

// Real mouse input, as a user's mouse gives it.
void SendMouse(DWORD flags, POINT at = {0, 0})
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    if (flags & MOUSEEVENTF_ABSOLUTE) {
        in.mi.dx = at.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
        in.mi.dy = at.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
    }
    SendInput(1, &in, sizeof in);
}

struct Gesture {
    POINT from, to;
};

// Moves the pressed mouse from `from` to `to` in steps and lets go; runs
// beside the thread whose drag loop follows it.
unsigned __stdcall MoveAndRelease(void* p)
{
    Gesture g = *(Gesture*)p;
    Sleep(150);
    for (int i = 1; i <= 12; ++i) {
        SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE,
                  {g.from.x + (g.to.x - g.from.x) * i / 12, g.from.y + (g.to.y - g.from.y) * i / 12});
        Sleep(30);
    }
    Sleep(100);
    SendMouse(MOUSEEVENTF_LEFTUP);
    return 0;
}

// Presses the mouse on the first cell of `from` and drags to the middle
// of window `to`, running this thread's messages meanwhile (the
// catalogue's drag loop runs in them).
void DragFirstCell(CKemThumbnailCatalogCtrl& from, HWND to)
{
    RECT cell;
    from.GetItemRect(&cell, 0);
    POINT start = {(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
    from.ClientToScreen(&start);
    RECT target;
    GetWindowRect(to, &target);
    Gesture g = {start, {(target.left + target.right) / 2, (target.top + target.bottom) / 2}};
    SendMouse(MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE, start);
    Pump(50);
    SendMouse(MOUSEEVENTF_LEFTDOWN);
    Pump(50);
    HANDLE mover = (HANDLE)_beginthreadex(nullptr, 0, MoveAndRelease, &g, 0, nullptr);
    while (WaitForSingleObject(mover, 0) == WAIT_TIMEOUT)
        Pump(5);
    CloseHandle(mover);
    Pump(100);
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

// Files dragged by mouse out of a catalogue onto another one move into its
// folder on the same drive and are copied to one on another drive; dropped
// back on the catalogue they came from they stay where they are.
TEST_F(Catalog, FilesDraggedByMouseMoveOrCopyIntoTheCatalogueDroppedOn)
{
    WriteKct(At("a.kct"), 1);
    WriteKct(At("b.kct"), 3);
    WriteKct(At("c.kct"), 6);
    ShowAndFill();
    std::string other = TempFolder("kemcat_drop");
    CWnd window;
    ASSERT_TRUE(window.CreateEx(0, AfxRegisterWndClass(0), "drop here", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 700,
                                40, 400, 300, nullptr, nullptr));
    TestCatalog target;
    ASSERT_TRUE(target.CreateKem(CRect(0, 0, 400, 300), &window, 15003, WS_CHILD | WS_VISIBLE));
    target.SetSortMode(4);
    ASSERT_TRUE(target.SetFolder(other.c_str()));
    Pump(300);

    // Back onto itself: refused.
    DragFirstCell(*cat, cat->m_hWnd);
    Pump(500);
    EXPECT_EQ((std::vector<std::string>{"a.kct", "b.kct", "c.kct"}), Names(*cat));

    // Moved: it leaves this folder and shows in the other.
    DragFirstCell(*cat, target.m_hWnd);
    EXPECT_TRUE(PumpUntil([&] { return Has(Names(target), "a.kct") && !Has(Names(*cat), "a.kct"); }, 10000));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((other + "\\a.kct").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(At("a.kct").c_str()));

    // Onto a folder of another drive (the build folder beside this
    // program): copied, b.kct (now the first cell) is in both.
    char here[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, here);
    std::string elsewhere = std::string(here) + "\\kemcat_drop" + std::to_string(GetCurrentProcessId());
    ASSERT_NE(toupper(elsewhere[0]), toupper(folder[0]));
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    ASSERT_TRUE(target.SetFolder(elsewhere.c_str()));
    Pump(300);
    DragFirstCell(*cat, target.m_hWnd);
    EXPECT_TRUE(PumpUntil([&] { return Has(Names(target), "b.kct"); }, 10000));
    EXPECT_TRUE(Has(Names(*cat), "b.kct"));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(At("b.kct").c_str()));

    target.DestroyWindow();
    window.DestroyWindow();
    RemoveTree(other);
    RemoveTree(elsewhere);
}

// A rename of one file updates that file's record, wherever the focus is.
TEST_F(Catalog, RenameUpdatesTheRenamedRecord)
{
    WriteKct(At("a.kct"), 1);
    WriteKct(At("b.kct"), 1);
    WriteKct(At("c.kct"), 1);
    ShowAndFill();
    cat->CloseThreadFolderMonitor();
    cat->SetItemFocus(2);
    cat->SetItemSingleSelect(1);
    CKemShellOperator::CItemIDList old(cat->GetItemIDList(1));
    HGLOBAL thumb = nullptr;
    {
        tagStore s = {};
        cat->GetItemStore(1, s);
        thumb = s.hDib;
    }
    ASSERT_TRUE(MoveFileA(At("b.kct").c_str(), At("renamed.kct").c_str()));
    EXPECT_TRUE(cat->UpdateRenamedRecord(old, At("renamed.kct").c_str()));
    std::vector<Seen> recs = Records(*cat);
    EXPECT_EQ("a.kct", recs[0].name);
    EXPECT_EQ("renamed.kct", recs[1].name);
    EXPECT_EQ("c.kct", recs[2].name);
    tagStore s = {};
    cat->GetItemStore(1, s);
    EXPECT_STREQ(At("renamed.kct").c_str(), s.lpszPath);
    EXPECT_EQ(thumb, s.hDib);   // the thumbnail stays
    CString path;
    EXPECT_TRUE(CKemThumbnailCatalogCtrl::GetFilePath(path, s.pidl));
    EXPECT_STREQ(At("renamed.kct").c_str(), (LPCSTR)path);
    EXPECT_FALSE(cat->UpdateRenamedRecord(old, At("renamed.kct").c_str()));   // the old item is gone
}

// A picture with a sound of its title beside it is marked; the sound is not
// shown on its own, a sound without a picture is. The mark plays the sound
// and a second click on the same picture stops it.
TEST_F(Catalog, LinkedSounds)
{
    WriteKct(At("P1.kct"), 1);
    WriteBytes(At("P1.wav"), "RIFF");
    WriteKct(At("P2.kct"), 1);
    WriteBytes(At("P2.wav"), "RIFF");
    WriteBytes(At("lone.wav"), "RIFF");
    WriteKct(At("P3.kct"), 1);
    ShowAndFill();
    std::vector<Seen> recs = Records(*cat);
    ASSERT_EQ((std::vector<std::string>{"lone.wav", "P1.kct", "P2.kct", "P3.kct"}), Names(*cat));
    EXPECT_EQ((DWORD)KEM_STORE_SOUND, recs[0].flags);
    EXPECT_EQ((DWORD)(KEM_STORE_PICTURE | KEM_STORE_LINKSOUND), recs[1].flags);
    EXPECT_EQ((DWORD)KEM_STORE_PICTURE, recs[3].flags);

    cat->SetHotItem(1);
    EXPECT_EQ(1, cat->DoManualOperate(KEM_CATOP_HASLINKSOUND2));
    EXPECT_EQ(1, cat->DoManualOperate(KEM_CATOP_PLAYLINKSOUND));   // starts
    EXPECT_EQ(0, cat->DoManualOperate(KEM_CATOP_PLAYLINKSOUND));   // the same picture: stops
    EXPECT_EQ(1, cat->DoManualOperate(KEM_CATOP_PLAYLINKSOUND));   // and starts again
    cat->SetHotItem(2);
    EXPECT_EQ(1, cat->DoManualOperate(KEM_CATOP_PLAYLINKSOUND));   // another picture: its sound
    cat->SetHotItem(3);
    EXPECT_EQ(0, cat->DoManualOperate(KEM_CATOP_HASLINKSOUND));
    EXPECT_EQ(0, cat->DoManualOperate(KEM_CATOP_PLAYLINKSOUND));

    // Copying the selection takes the linked sound along.
    cat->SetHotItem(1);
    CStringArray files;
    EXPECT_TRUE(cat->GetSelectedFilesArray(files, TRUE));
    ASSERT_EQ(2, files.GetSize());
    EXPECT_STREQ(At("P1.kct").c_str(), (LPCSTR)files[0]);
    EXPECT_STREQ(At("P1.wav").c_str(), (LPCSTR)files[1]);

    // Deleting the linked sound leaves the picture and drops the mark.
    cat->DoManualOperate(KEM_CATOP_DELETELINKSOUND);
    EXPECT_FALSE(PathFileExistsA(At("P1.wav").c_str()));
    EXPECT_TRUE(PathFileExistsA(At("P1.kct").c_str()));
    ASSERT_TRUE(PumpUntil([&] { return Records(*cat)[1].flags == KEM_STORE_PICTURE; }, 3000));
}

// A folder whose path comes near the 260-character limit, and (in a
// double-byte locale) names in double-byte characters.
TEST_F(Catalog, LongPathsAndDoubleByteNames)
{
    std::string deep = folder + "\\" + std::string(240 - folder.size() - 1, 'd');
    ASSERT_TRUE(CreateDirectoryA(deep.c_str(), nullptr));
    WriteKct(deep + "\\P1010001.kct", 6);
    WriteKct(deep + "\\P1010002.kct", 1);
    std::vector<std::string> want = {"P1010001.kct", "P1010002.kct"};
    if (GetACP() == 932) {
        // "写真" and "画像" in the ANSI code page of the locale.
        const WCHAR wide[] = {0x753B, 0x50CF, 0};
        char name[16] = "";
        WideCharToMultiByte(CP_ACP, 0, wide, -1, name, sizeof name, nullptr, nullptr);
        WriteKct(deep + "\\" + name + ".kct", 1);
        want.push_back(std::string(name) + ".kct");
    }
    int before = parent.finished;
    ASSERT_TRUE(cat->SetFolder(deep.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return parent.finished > before; }));
    ASSERT_TRUE(PumpUntil([&] { return Filled(*cat); }));
    EXPECT_EQ(want, Names(*cat));
    for (const Seen& s : Records(*cat)) {
        EXPECT_TRUE(s.thumb) << s.name;
        EXPECT_FALSE(s.flags & KEM_STORE_INVALID) << s.name;
    }
    tagStore s = {};
    cat->GetItemStore(0, s);
    EXPECT_STREQ((deep + "\\P1010001.kct").c_str(), s.lpszPath);
    cat->Clear();
}

// Several folders at once (no monitor), the kinds shown, and a record added
// by hand.
TEST_F(Catalog, MultipleFoldersKindsAndAddedRecords)
{
    std::string other = TempFolder("kemcatother");
    WriteKct(At("a.kct"), 1);
    WriteBytes(At("s.wav"), "RIFF");
    WriteKct(other + "\\b.kct", 1);
    CStringArray folders;
    folders.Add(folder.c_str());
    folders.Add(other.c_str());
    int before = parent.finished;
    ASSERT_TRUE(cat->SetMultipleFolder(folders));
    ASSERT_TRUE(PumpUntil([&] { return parent.finished > before; }));
    ASSERT_TRUE(PumpUntil([&] { return Filled(*cat); }));
    EXPECT_EQ((std::vector<std::string>{"a.kct", "b.kct", "s.wav"}), Names(*cat));
    EXPECT_FALSE(cat->IsMonitoringFolder());

    ASSERT_TRUE(cat->SetFolder(folder.c_str()));
    ASSERT_TRUE(PumpUntil([&] { return Filled(*cat) && cat->GetItemCount() == 2; }));
    before = parent.finished;
    cat->SetSupportType(KEM_STORE_PICTURE);
    ASSERT_TRUE(PumpUntil([&] { return parent.finished > before; }));
    EXPECT_EQ((std::vector<std::string>{"a.kct"}), Names(*cat));

    // A record added by hand comes last, with its flags, and is filled.
    WriteKct(other + "\\c.kct", 1);
    EXPECT_TRUE(cat->AddData((other + "\\c.kct").c_str(), KEM_STORE_PICTURE));
    EXPECT_TRUE(PumpUntil([&] { return Filled(*cat) && cat->GetItemCount() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"a.kct", "c.kct"}), Names(*cat));
    // Thumbnails made again at once keep the catalogue filled.
    cat->RefreshThumbnailImage(-1, TRUE);
    EXPECT_TRUE(PumpUntil([&] { return Filled(*cat); }));
    cat->Clear();
    RemoveTree(other);
}

// A CF_HDROP block (ANSI names) of the given paths.
HGLOBAL DropBlock(const std::vector<std::string>& paths)
{
    std::string names;
    for (const std::string& p : paths)
        names += p + '\0';
    names += '\0';
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + names.size());
    DROPFILES* df = (DROPFILES*)GlobalLock(h);
    df->pFiles = sizeof(DROPFILES);
    memcpy(df + 1, names.data(), names.size());
    GlobalUnlock(h);
    return h;
}

void PutOnClipboard(HWND owner, const std::vector<std::string>& paths, DWORD effect)
{
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    SetClipboardData(CF_HDROP, DropBlock(paths));
    if (effect) {
        HGLOBAL e = GlobalAlloc(GMEM_MOVEABLE, sizeof(DWORD));
        *(DWORD*)GlobalLock(e) = effect;
        GlobalUnlock(e);
        SetClipboardData((UINT)RegisterClipboardFormatA(CFSTR_PREFERREDDROPEFFECT), e);
    }
    CloseClipboard();
}

// Paste copies the files on the clipboard into the shown folder, or moves
// them when the clipboard says so.
TEST_F(Catalog, PasteCopiesOrMoves)
{
    WriteKct(At("here.kct"), 1);
    ShowAndFill();
    std::string source = TempFolder("kemcatsrc");
    WriteKct(source + "\\copied.kct", 1);
    WriteKct(source + "\\moved.kct", 1);

    PutOnClipboard(cat->m_hWnd, {source + "\\copied.kct"}, 0);
    EXPECT_EQ(0, cat->DoManualOperate(KEM_CATOP_PASTE));   // no drop effect said
    PutOnClipboard(cat->m_hWnd, {source + "\\moved.kct"}, DROPEFFECT_MOVE);
    EXPECT_EQ(1, cat->DoManualOperate(KEM_CATOP_PASTE));
    std::vector<std::string> want = {"copied.kct", "here.kct", "moved.kct"};
    EXPECT_TRUE(PumpUntil([&] { return Names(*cat) == want; }, 5000));
    EXPECT_TRUE(PathFileExistsA((source + "\\copied.kct").c_str()));
    EXPECT_FALSE(PathFileExistsA((source + "\\moved.kct").c_str()));
    RemoveTree(source);
}

// Another thread adds and deletes files while the catalogue sorts,
// scrolls and paints with its own threads running.
struct Churn {
    std::string folder;
    volatile LONG stop = 0;
    LONG made = 0;
};

unsigned __stdcall ChurnFiles(void* p)
{
    Churn* c = (Churn*)p;
    unsigned seed = 7;
    while (!c->stop) {
        seed = seed * 1103515245 + 12345;
        std::string path = c->folder + "\\s" + std::to_string((seed >> 16) % 60) + ".kct";
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
            WriteKct(path, 1 + (seed >> 8) % 8, (seed >> 4) % 3, "2020:02:02 02:02:02");
            ++c->made;
        } else {
            DeleteFileA(path.c_str());
        }
        Sleep(seed % 7);
    }
    return 0;
}

TEST_F(Catalog, StressChangesWhileSortingScrollingAndPainting)
{
    for (int i = 0; i < 40; ++i)
        WriteKct(At(("s" + std::to_string(i) + ".kct").c_str()), 1);
    ShowAndFill();
    Churn churn;
    churn.folder = folder;
    HANDLE t = (HANDLE)_beginthreadex(nullptr, 0, ChurnFiles, &churn, 0, nullptr);
    DWORD end = GetTickCount() + 6000;
    int round = 0;
    while ((LONG)(end - GetTickCount()) > 0) {
        cat->SetSortMode(1 + round % 3);
        if (round % 4 == 1)
            cat->SetImageDispSize(80 + round % 3 * 8, 60 + round % 3 * 6);   // frees every thumbnail
        if (round % 4 == 3)
            cat->RefreshThumbnailImage(-1, FALSE);
        cat->SendMessage(WM_VSCROLL, round % 2 ? SB_PAGEDOWN : SB_PAGEUP, 0);
        cat->SendMessage(WM_KEYDOWN, VK_END, 0);
        cat->RedrawWindow();
        Pump(round % 5 * 20);
        ++round;
    }
    churn.stop = 1;
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    EXPECT_GT(churn.made, 50);
    // Settles on what the folder holds.
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\*.kct").c_str(), &fd);
    size_t files = 0;
    if (find != INVALID_HANDLE_VALUE) {
        do
            ++files;
        while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    EXPECT_TRUE(PumpUntil([&] { return Records(*cat).size() == files && Filled(*cat); }, 5000));
}

}

// ---------------------------------------------------------------------------
// The thumbnail pane

namespace {

class Pane : public ::testing::Test {
protected:
    void SetUp() override
    {
        CoInitialize(nullptr);
        KemSetAlbumValue("AlbumType", (DWORD)0);
        RegDeleteKeyValueA(HKEY_CURRENT_USER, AlbumKey(), "AlbumType");
        RegDeleteKeyValueA(HKEY_CURRENT_USER, AlbumKey(), "AlbumMode");
        CKemPaneWnd::RegisterClassKem();
    }
    void TearDown() override { CoUninitialize(); }
    static CRect WindowIn(CWnd& w, CWnd& parent)
    {
        CRect r;
        w.GetWindowRect(&r);
        parent.ScreenToClient(&r);
        return r;
    }
};

class OtherCatalog : public CKemThumbnailCatalogCtrl {
public:
    bool* deleted = nullptr;
    ~OtherCatalog() override
    {
        if (deleted)
            *deleted = true;
    }
};

}

TEST_F(Pane, OpensInAlbumModeAndSwitchesToFolders)
{
    Parent& parent = SharedParent();
    CKemThumbnailPaneWnd pane;
    ASSERT_TRUE(pane.CreateKem(CRect(0, 0, 320, 460), &parent, 100, WS_CHILD | WS_VISIBLE));
    EXPECT_TRUE(pane.IsAlbumMode());
    CString album, shown;
    KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, album);
    pane.GetCatalog()->SendMessage(WM_KEM_GETPATH, 0, (LPARAM)&shown);
    EXPECT_STREQ(album, shown);
    EXPECT_EQ(KEM_THUMBPANE_CATALOG_ID, pane.GetCatalog()->GetDlgCtrlID());

    // The panel's room goes to the catalogue when it is hidden.
    int tall = WindowIn(*pane.GetCatalog(), pane).Height();
    pane.ShowPanel(FALSE);
    EXPECT_EQ(tall + 30, WindowIn(*pane.GetCatalog(), pane).Height());
    pane.ShowPanel(TRUE);
    EXPECT_EQ(CRect(0, 72, 316, 72 + 460 - 116), WindowIn(*pane.GetCatalog(), pane));

    // No selection: a negative answer and the path as it was.
    CString path = "unchanged";
    EXPECT_LT(pane.GetNextSelectedItem(-1, path), 0);
    EXPECT_STREQ("unchanged", path);

    // A tab click enters folder mode and records it.
    pane.SendMessage(WM_KEM_ALBUMTABCLICK, 0, 0);
    EXPECT_FALSE(pane.IsAlbumMode());
    DWORD type = 0;
    KemGetAlbumValue("AlbumType", &type);
    EXPECT_EQ(1u, type);
    CString folder, chosen;
    KemGetFolderPath(KEM_FOLDER_CURRENT_FOLDER, folder);
    pane.GetSelectedFolder(chosen);
    EXPECT_STREQ(folder, chosen);

    // A folder chosen elsewhere while the pane is in folder mode: the field
    // names it, as the catalogue shows it.
    KemSetAlbumValue("CurrentFolder", "C:\\windows");
    pane.SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    pane.GetSelectedFolder(chosen);
    EXPECT_STRCASEEQ("C:\\windows", chosen);
    EXPECT_FALSE(pane.IsAlbumMode());
    KemSetAlbumValue("CurrentFolder", folder);
    pane.DestroyWindow();
}

TEST_F(Pane, AGivenCatalogueIsNotDeleted)
{
    bool deleted = false;
    OtherCatalog* catalog = new OtherCatalog;
    catalog->deleted = &deleted;
    {
        CKemThumbnailPaneWnd pane(catalog);
        ASSERT_TRUE(pane.CreateKem(CRect(0, 0, 320, 460), &SharedParent(), 100, WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(catalog, pane.GetCatalog());
    }
    EXPECT_FALSE(deleted);
    delete catalog;
    EXPECT_TRUE(deleted);
}
