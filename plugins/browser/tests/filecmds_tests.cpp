// The browser's file commands driven through the frame's menu commands:
// rotating by the orientation tag or by the pixels (the cases of
// rotate_src/cases.tsv; check_rotated.py then reads the results with
// exiftool and ImageMagick), rotations that fail and keep the original, the
// enabling of the menu bar entries and the edit commands, and the editor
// library looked for only in the program folder.
#include <gtest/gtest.h>
#include "browser.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <plghub1.h>
#include <shlobj.h>
#include "browser_harness.h"
#include <algorithm>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Opens the clipboard for this thread, waiting while another window holds
// it open (the display's clipboard bridge reads it after every change).
bool OpenClipboardWithin(int ms)
{
    return PumpUntil([] { return ::OpenClipboard(nullptr) != FALSE; }, ms);
}

// The file names of the clipboard's file list (the clipboard open).
std::vector<std::string> ClipboardFileNames()
{
    std::vector<std::string> names;
    HDROP drop = (HDROP)::GetClipboardData(CF_HDROP);
    UINT n = drop ? ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0) : 0;
    for (UINT i = 0; i < n; ++i) {
        char path[MAX_PATH] = "";
        ::DragQueryFileA(drop, i, path, MAX_PATH);
        const char* slash = strrchr(path, '\\');
        names.push_back(slash ? slash + 1 : path);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh copy of the source pictures in a folder of its own.
std::string FreshFolder(const char* name)
{
    std::string src = Here() + "\\rotate_src\\", dst = Here() + "\\" + name;
    SHFILEOPSTRUCTA op = {};
    std::string from = dst + '\0';
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;
    if (GetFileAttributesA(dst.c_str()) != INVALID_FILE_ATTRIBUTES) {
        // Read-only files left by an earlier run go too.
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((dst + "\\*").c_str(), &fd);
        if (h != INVALID_HANDLE_VALUE) {
            do
                SetFileAttributesA((dst + "\\" + fd.cFileName).c_str(), FILE_ATTRIBUTE_NORMAL);
            while (FindNextFileA(h, &fd));
            FindClose(h);
        }
        SHFileOperationA(&op);
    }
    CreateDirectoryA(dst.c_str(), nullptr);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((src + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strcmp(fd.cFileName, "cases.tsv"))
                CopyFileA((src + fd.cFileName).c_str(), (dst + "\\" + fd.cFileName).c_str(), FALSE);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return dst;
}

// The file's identity on its volume: a file replaced through a rename
// gets a new one, a file written over in place keeps it.
ULONGLONG FileIndex(const std::string& path)
{
    HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    BY_HANDLE_FILE_INFORMATION info = {};
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    GetFileInformationByHandle(h, &info);
    CloseHandle(h);
    return ((ULONGLONG)info.nFileIndexHigh << 32) | info.nFileIndexLow;
}

int CountTemporary(const std::string& folder)
{
    int n = 0;
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "\\brw*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            ++n;
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    return n;
}

// The browse frame on a folder, its catalogue filled.
struct Frame {
    CMainFrame* frame;
    HWND hwnd;
    CBrowserCatalogCtrl* catalog;
    explicit Frame(const std::string& folder, int items)
    {
        KemSetAlbumValue("AlbumType", (DWORD)1);
        // The frame opens in the mode it was left in: browsing here.
        KemSetAlbumValue("BrowseOrView", (DWORD)0);
        frame = new CMainFrame;
        EXPECT_TRUE(frame->CreateFnpWnd("Browse", Host().m_hWnd));
        hwnd = frame->m_hWnd;
        Pump(50);
        catalog = frame->GetCatalog();
        catalog->SetFolder(folder.c_str());
        EXPECT_TRUE(PumpUntil([&] { return catalog->GetItemCount() == items; })) << catalog->GetItemCount();
        // The browse pane has the focus, as after a click into it. The
        // frame's activation settles first: a control that gets the focus
        // late names its own pane the active one, and the commands then act
        // on that pane.
        HWND top = ::GetAncestor(hwnd, GA_ROOT);
        ::SetForegroundWindow(top);
        EXPECT_TRUE(PumpUntil([&] { return ::GetForegroundWindow() == top && ::GetFocus() != nullptr; }));
        catalog->SetFocus();
        Pump(20);
        frame->SendMessage(WM_KEM_CTRLFOCUS, 0, (LPARAM)frame->GetBrowsePane()->m_hWnd);
    }
    ~Frame()
    {
        if (::IsWindow(hwnd))
            ::DestroyWindow(hwnd);
        Pump(20);
    }
    int Find(const char* name)
    {
        for (int i = 0; i < catalog->GetItemCount(); ++i) {
            CString n;
            CKemThumbnailCatalogCtrl::GetFileName(n, catalog->GetItemIDList(i));
            if (!_stricmp(n, name))
                return i;
        }
        return -1;
    }
    // Whether exactly these pictures are selected, the first one focused.
    bool Selected(std::initializer_list<const char*> names)
    {
        CStringArray paths;
        catalog->GetSelectedFilesArray(paths, FALSE);
        if ((size_t)paths.GetSize() != names.size() || catalog->GetHotItem() != Find(*names.begin()))
            return false;
        for (const char* name : names) {
            bool found = false;
            for (INT_PTR i = 0; i < paths.GetSize() && !found; ++i) {
                const char* slash = strrchr(paths[i], '\\');
                found = !_stricmp(slash ? slash + 1 : (const char*)paths[i], name);
            }
            if (!found)
                return false;
        }
        return true;
    }
    void Select(std::initializer_list<const char*> names)
    {
        // A command that changed a picture makes the catalogue list the
        // folder again, which drops the selection: the selection is made
        // until it holds through a short quiet spell.
        DWORD end = GetTickCount() + 15000;
        do {
            catalog->SelectAll(FALSE);
            bool first = true;
            for (const char* name : names) {
                int i = Find(name);
                EXPECT_GE(i, 0) << name;
                if (first) {
                    catalog->SetItemSingleSelect(i);
                    catalog->SetHotItem(i);
                }
                else
                    catalog->SetItemSelectInvert(i);
                first = false;
            }
            DWORD quiet = GetTickCount() + 150;
            do
                Pump(10);
            while (Selected(names) && (int)(quiet - GetTickCount()) > 0);
        } while (!Selected(names) && (int)(end - GetTickCount()) > 0);
        EXPECT_TRUE(Selected(names)) << *names.begin();
        // As after a click into the catalogue, its pane is the active one: a
        // message box gives the focus back as it closes, and the control
        // that gets it may have named its own pane meanwhile.
        frame->SendMessage(WM_KEM_CTRLFOCUS, 0, (LPARAM)frame->GetBrowsePane()->m_hWnd);
    }
    void Command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
    // Whether the frame's (or the given window's) command is enabled.
    BOOL Enabled(UINT id, CCmdTarget* target = nullptr)
    {
        struct Probe : CCmdUI {
            BOOL on = -1;
            void Enable(BOOL b) override { on = b; }
        } probe;
        probe.m_nID = id;
        (target ? target : frame)->OnCmdMsg(id, (int)CN_UPDATE_COMMAND_UI, &probe, nullptr);
        return probe.on;
    }
};

// Answers the message boxes and dialogs the commands show, in order, and
// keeps what they said. A dialog with an edit field (the rename dialog)
// gets `rename` typed and is confirmed.
struct Boxes {
    std::vector<std::string> texts;
    std::deque<int> answers;
    std::string rename;
    HWND last = nullptr;
    UINT_PTR timer;
    static Boxes* s_this;

    Boxes()
    {
        s_this = this;
        timer = SetTimer(nullptr, 0, 40, Tick);
    }
    ~Boxes()
    {
        KillTimer(nullptr, timer);
        s_this = nullptr;
    }
    static BOOL CALLBACK FindDialog(HWND hwnd, LPARAM out)
    {
        char cls[32];
        GetClassNameA(hwnd, cls, sizeof cls);
        if (!strcmp(cls, "#32770") && IsWindowVisible(hwnd) && hwnd != s_this->last) {
            *(HWND*)out = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    static BOOL CALLBACK Collect(HWND hwnd, LPARAM out)
    {
        char cls[32], text[1024];
        GetClassNameA(hwnd, cls, sizeof cls);
        auto* s = (std::pair<std::string, HWND>*)out;
        if (!_stricmp(cls, "Edit"))
            s->second = hwnd;
        else if (GetWindowTextA(hwnd, text, sizeof text) > 0)
            s->first += std::string(text) + "\n";
        return TRUE;
    }
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        HWND d = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), FindDialog, (LPARAM)&d);
        if (!d || !s_this)
            return;
        s_this->last = d;
        std::pair<std::string, HWND> seen;
        EnumChildWindows(d, Collect, (LPARAM)&seen);
        if (seen.second) {
            s_this->texts.push_back("rename");
            SetWindowTextA(seen.second, s_this->rename.c_str());
            PostMessageA(d, WM_COMMAND, IDOK, 0);
            return;
        }
        s_this->texts.push_back(seen.first);
        int answer = IDCANCEL;
        if (!s_this->answers.empty()) {
            answer = s_this->answers.front();
            s_this->answers.pop_front();
        }
        PostMessageA(d, WM_COMMAND, answer, 0);
    }
    bool Said(size_t i, UINT glossary) const
    {
        return i < texts.size() && texts[i].find((const char*)BrowserText(glossary)) != std::string::npos;
    }
};
Boxes* Boxes::s_this;

// The first visible window the current browse frame owns.
BOOL CALLBACK OwnedByFrame(HWND w, LPARAM out)
{
    if (IsWindowVisible(w) && GetWindow(w, GW_OWNER) == CMainFrame::GetCurrent()->m_hWnd) {
        *(HWND*)out = w;
        return FALSE;
    }
    return TRUE;
}

struct Case {
    std::string file;
    UINT command;
    int turns;
    std::string expect;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    std::ifstream in(Here() + "\\rotate_src\\cases.tsv");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        Case c;
        std::getline(row, c.file, '\t');
        row >> c.command >> c.turns;
        row.ignore(1);
        std::getline(row, c.expect);
        cases.push_back(c);
    }
    return cases;
}

// Width and height of a picture as the import plug-ins decode it.
SIZE PictureSize(const std::string& path)
{
    SIZE size = {};
    HBITMAP b = KemGetImage(path.c_str(), TRUE, FALSE, nullptr, FALSE);
    BITMAP bm = {};
    if (b && GetObject(b, sizeof bm, &bm)) {
        size.cx = bm.bmWidth;
        size.cy = bm.bmHeight;
    }
    if (b)
        DeleteObject(b);
    return size;
}

}  // namespace

TEST(Rotate, EveryCaseThroughTheMenuCommands)
{
    std::vector<Case> cases = Cases();
    ASSERT_GE(cases.size(), 10u);
    std::string folder = FreshFolder("rotate_out");
    Frame f(folder, (int)cases.size());
    for (const Case& c : cases) {
        std::string path = folder + "\\" + c.file, before = Bytes(path);
        ULONGLONG identity = FileIndex(path);
        bool pixels = c.expect.rfind("pixels", 0) == 0;
        Boxes boxes;
        for (int turn = 0; turn < c.turns; ++turn) {
            f.Select({c.file.c_str()});
            // The single picture without a tag is turned in place (No).
            boxes.answers.push_back(IDNO);
            f.Command(c.command);
        }
        Pump(20);
        // Only the question before turning pixels in place, no error.
        EXPECT_EQ(pixels ? (size_t)c.turns : 0u, boxes.texts.size()) << c.file;
        for (size_t i = 0; i < boxes.texts.size(); ++i)
            EXPECT_TRUE(boxes.Said(i, 10192)) << c.file << ": " << boxes.texts[i];
        std::string after = Bytes(path);
        // A full circle of turns gives the same bytes again.
        EXPECT_EQ(c.expect == "same" || c.turns % 4 == 0, before == after)
            << c.file << ", active pane " << f.frame->GetActivePane();
        if (pixels) {
            EXPECT_NE(identity, FileIndex(path)) << c.file << " written over in place";
            SIZE s = PictureSize(path);
            bool quarter = c.expect != "pixels 180";
            EXPECT_EQ(quarter ? 240 : 320, s.cx) << c.file;
            EXPECT_EQ(quarter ? 320 : 240, s.cy) << c.file;
        }
    }
    EXPECT_EQ(0, CountTemporary(folder));
}

TEST(Rotate, FailuresKeepTheOriginalAndAreReported)
{
    std::string folder = FreshFolder("rotate_fail");
    std::string plain = folder + "\\plain.jpg", tagged = folder + "\\exif_o1.jpg", tif = folder + "\\plain.tif";
    std::string plainBytes = Bytes(plain), taggedBytes = Bytes(tagged), tifBytes = Bytes(tif);
    SetFileAttributesA(plain.c_str(), FILE_ATTRIBUTE_READONLY);
    Frame f(folder, (int)Cases().size());

    {   // Read-only, turned in place: refused.
        Boxes boxes;
        boxes.answers = {IDNO, IDOK};
        f.Select({"plain.jpg"});
        f.Command(100);
        ASSERT_EQ(2u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10192));
        EXPECT_TRUE(boxes.Said(1, 10118)) << boxes.texts[1];
        EXPECT_TRUE(plainBytes == Bytes(plain));
    }
    {   // Read-only, saved under a new name: the copy is turned.
        Boxes boxes;
        boxes.answers = {IDYES};
        boxes.rename = "plain_turned";
        f.Select({"plain.jpg"});
        f.Command(100);
        ASSERT_EQ(2u, boxes.texts.size());
        EXPECT_EQ("rename", boxes.texts[1]);
        EXPECT_TRUE(plainBytes == Bytes(plain));
        std::string copy = folder + "\\plain_turned.jpg";
        EXPECT_EQ((DWORD)FILE_ATTRIBUTE_ARCHIVE, GetFileAttributesA(copy.c_str()));
        SIZE s = PictureSize(copy);
        EXPECT_EQ(240, s.cx);
        EXPECT_EQ(320, s.cy);
    }
    {   // Two pictures, one read-only: neither is touched.
        Boxes boxes;
        f.Select({"plain.jpg", "exif_o1.jpg"});
        f.Command(110);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10134));
        EXPECT_TRUE(plainBytes == Bytes(plain));
        EXPECT_TRUE(taggedBytes == Bytes(tagged));
    }
    {   // Held open by another program: the turned pixels cannot replace
        // the file, nor can the tag be written; both are told.
        HANDLE held = CreateFileA(tif.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE held2 = CreateFileA(tagged.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        ASSERT_NE(INVALID_HANDLE_VALUE, held2);
        Boxes boxes;
        boxes.answers = {IDNO, IDOK, IDOK};
        f.Select({"plain.tif"});
        f.Command(120);
        f.Select({"exif_o1.jpg"});
        f.Command(100);
        CloseHandle(held);
        CloseHandle(held2);
        ASSERT_EQ(3u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10192));
        EXPECT_FALSE(boxes.Said(1, 10192)) << boxes.texts[1];
        EXPECT_FALSE(boxes.texts[1].empty());
        EXPECT_FALSE(boxes.texts[2].empty());
        EXPECT_TRUE(tifBytes == Bytes(tif));
        EXPECT_TRUE(taggedBytes == Bytes(tagged));
    }
    EXPECT_EQ(0, CountTemporary(folder));
    SetFileAttributesA(plain.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// A rotation killed while it turns the pixels leaves the picture whole, the
// old one or the turned one; the next rotation in that folder removes the
// temporary files the kills left once they are old enough that no rotation
// can still be writing them (a fresh one and another name stay).
TEST(Rotate, AKilledRotationLeavesNoTemporaryFileForEver)
{
    std::string folder = FreshFolder("rotate_kill");
    std::string picture = folder + "\\plain.jpg", tagged = folder + "\\exif_o1.jpg";
    int killed = 0;
    for (int k = 0; k < 8; ++k) {
        // The benchmark program turns the picture over and over; it is
        // killed once a temporary file shows that a turn is under way.
        std::string command = "\"" + Here() + "\\rotate_bench.exe\" \"" + picture + "\" \"" + tagged + "\" 1000";
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
        int before = CountTemporary(folder);
        bool busy = PumpUntil([&] { return CountTemporary(folder) > before; }, 60000);
        TerminateProcess(pi.hProcess, 9);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        killed += busy;
        SIZE s = PictureSize(picture);
        EXPECT_TRUE((s.cx == 320 && s.cy == 240) || (s.cx == 240 && s.cy == 320)) << s.cx << " x " << s.cy;
    }
    EXPECT_GT(killed, 0);
    // What the kills left, made old; a fresh file of ours and another of
    // another name beside them.
    FILETIME old = {};
    SYSTEMTIME then = {2020, 1, 0, 1, 0, 0, 0, 0};
    SystemTimeToFileTime(&then, &old);
    std::vector<std::string> left;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA((folder + "\\brw*").c_str(), &fd);
    if (find != INVALID_HANDLE_VALUE) {
        do
            left.push_back(folder + "\\" + fd.cFileName);
        while (FindNextFileA(find, &fd));
        FindClose(find);
    }
    for (const std::string& path : left) {
        SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h) << path;
        SetFileTime(h, nullptr, nullptr, &old);
        CloseHandle(h);
    }
    const std::string fresh = folder + "\\brwFFFE.tmp", other = folder + "\\brwnotes.tmp";
    for (const std::string& path : {fresh, other}) {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, h);
        if (path == other)
            SetFileTime(h, nullptr, nullptr, &old);
        CloseHandle(h);
    }
    CMainFrame* frame = new CMainFrame;
    EXPECT_EQ(1, frame->RotateFile(picture.c_str(), 100, FALSE));
    delete frame;
    for (const std::string& path : left)
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(path.c_str())) << path << " survived";
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(fresh.c_str()));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA(other.c_str()));
    // The turned picture is not left hidden.
    EXPECT_EQ(0u, GetFileAttributesA(picture.c_str()) & FILE_ATTRIBUTE_HIDDEN);
    DeleteFileA(fresh.c_str());
    DeleteFileA(other.c_str());
}

TEST(Rotate, OrientationTableAndRotationCodes)
{
    struct Row {
        WORD from;
        WORD cw, ccw, half;
    } rows[] = {{1, 6, 8, 3}, {3, 8, 6, 1}, {6, 3, 1, 8}, {8, 1, 3, 6},
                // mirrored: the turn composed with the mirror
                {2, 7, 5, 4}, {4, 5, 7, 2}, {5, 2, 4, 7}, {7, 4, 2, 5}, {0, 0, 0, 0}, {9, 0, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(r.cw, CMainFrame::TurnedOrientation(r.from, 100)) << r.from;
        EXPECT_EQ(r.ccw, CMainFrame::TurnedOrientation(r.from, 110)) << r.from;
        EXPECT_EQ(r.half, CMainFrame::TurnedOrientation(r.from, 120)) << r.from;
    }
    EXPECT_EQ(3u, CMainFrame::RotationCode(100));
    EXPECT_EQ(1u, CMainFrame::RotationCode(110));
    EXPECT_EQ(2u, CMainFrame::RotationCode(120));
}

TEST(MenuState, EntriesFollowTheSelectionAndTheActivePane)
{
    std::string folder = FreshFolder("rotate_menu");
    Frame f(folder, (int)Cases().size());
    f.catalog->SelectAll(FALSE);
    Pump(10);
    EXPECT_FALSE(f.frame->CanRotateSelection());
    EXPECT_FALSE(f.frame->CanEditSelection());
    for (UINT id : {300u, 310u, 340u, 350u, 400u})
        EXPECT_FALSE(f.Enabled(id)) << id;
    // The context menu's Edit (101) and Rotate (108) follow the same rules.
    CBrowserPaneWnd* pane = f.frame->GetBrowsePane();
    EXPECT_FALSE(f.Enabled(101, pane));
    EXPECT_FALSE(f.Enabled(108, pane));

    f.Select({"plain.bmp"});
    EXPECT_TRUE(f.frame->CanRotateSelection());
    EXPECT_TRUE(f.frame->CanEditSelection());
    EXPECT_TRUE(f.Enabled(101, pane));
    EXPECT_TRUE(f.Enabled(108, pane));
    struct {
        UINT id;
        BOOL one, two;
    } table[] = {{300, TRUE, TRUE}, {310, TRUE, FALSE}, {340, TRUE, FALSE}, {350, FALSE, TRUE}, {400, TRUE, TRUE}};
    for (auto& row : table)
        EXPECT_EQ(row.one, f.Enabled(row.id)) << row.id;
    f.Select({"plain.bmp", "plain.jpg"});
    EXPECT_TRUE(f.frame->CanRotateSelection());
    EXPECT_FALSE(f.frame->CanEditSelection());
    for (auto& row : table)
        EXPECT_EQ(row.two, f.Enabled(row.id)) << row.id;
    EXPECT_FALSE(f.Enabled(101, pane));
    EXPECT_TRUE(f.Enabled(108, pane));

    // Copy puts the selected files on the clipboard; Paste is offered
    // while browsing only.
    f.Command(300);
    ASSERT_TRUE(OpenClipboardWithin(10000));
    EXPECT_EQ((std::vector<std::string>{"plain.bmp", "plain.jpg"}), ClipboardFileNames());
    CloseClipboard();
    // A file list alone on the clipboard (the copy's own block may be
    // followed by formats the display adds).
    {
        std::string file = folder + "\\plain.bmp";
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + file.size() + 2);
        auto* drop = (DROPFILES*)GlobalLock(block);
        drop->pFiles = sizeof(DROPFILES);
        memcpy(drop + 1, file.c_str(), file.size());
        GlobalUnlock(block);
        ASSERT_TRUE(OpenClipboardWithin(10000));
        EmptyClipboard();
        SetClipboardData(CF_HDROP, block);
        CloseClipboard();
    }
    ASSERT_TRUE(f.frame->IsBrowseMode());
    EXPECT_TRUE(PumpUntil([&] { return f.Enabled(320) == TRUE; }))
        << "active pane " << f.frame->GetActivePane() << ", files " << BrowserClipboardHasFiles(f.hwnd);
    f.frame->SwitchMode(false);
    f.frame->SendMessage(WM_KEM_CTRLFOCUS, 0, (LPARAM)f.frame->GetViewerPane()->m_hWnd);
    EXPECT_FALSE(f.Enabled(320));
    EXPECT_TRUE(f.Enabled(300));
    f.frame->SwitchMode(true);

    // No pane has the focus: every edit entry is greyed.
    f.frame->SendMessage(WM_KEM_CTRLFOCUS, 0, 0);
    for (auto& row : table)
        EXPECT_FALSE(f.Enabled(row.id)) << row.id;

    // The last item of the view, selected, leaves the list: Properties,
    // Rotate and Edit on the menu bar are greyed.
    int last = f.catalog->GetItemCount() - 1;
    f.catalog->SelectAll(FALSE);
    f.catalog->SetItemSingleSelect(last);
    f.catalog->SetHotItem(last);
    Pump(10);
    f.catalog->DeleteItem(last, nullptr, TRUE);
    Pump(10);
    CKemToolBar* bar = f.frame->GetToolBar();
    for (int entry = 0; entry < 3; ++entry)
        EXPECT_TRUE(bar->GetMenuState(entry) & MF_GRAYED) << entry;
}

TEST(Edit, TheEditorLibraryIsLookedForOnlyInTheProgramFolder)
{
    // A library of that name along the search path is not taken.
    std::string elsewhere = Here() + "\\elsewhere";
    CreateDirectoryA(elsewhere.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((Here() + "\\ijl15.dll").c_str(), (elsewhere + "\\PhotoEditor.dll").c_str(), FALSE));
    SetDllDirectoryA(elsewhere.c_str());
    std::string folder = FreshFolder("rotate_edit");
    {
        Frame f(folder, (int)Cases().size());
        f.Select({"plain.jpg"});
        Boxes boxes;
        f.Command(30);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10046)) << boxes.texts[0];
        EXPECT_EQ(nullptr, GetModuleHandleA("PhotoEditor.dll"));
    }
    SetDllDirectoryA(nullptr);
    DeleteFileA((elsewhere + "\\PhotoEditor.dll").c_str());
    RemoveDirectoryA(elsewhere.c_str());
}

// Edit on the selected file opens the editor (the foreground window whose
// caption isEditor accepts) over the frame, which hides and is disabled
// meanwhile, without a message box; closing the editor gives the frame
// back.
template <class IsEditor>
void EditOpensTheEditorAndGetsTheFrameBack(Frame& f, IsEditor isEditor)
{
    Boxes boxes;
    f.Command(30);
    HWND editor = nullptr;
    EXPECT_TRUE(PumpUntil([&] {
        editor = ::GetForegroundWindow();
        char caption[128] = "";
        ::GetWindowTextA(editor, caption, sizeof caption);
        return editor != f.hwnd && isEditor(caption);
    }));
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_FALSE(::IsWindowVisible(f.hwnd));
    EXPECT_FALSE(::IsWindowEnabled(f.hwnd));
    ::PostMessageA(editor, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !::IsWindow(editor) && ::IsWindowVisible(f.hwnd); }));
    EXPECT_TRUE(::IsWindowEnabled(f.hwnd));
}

TEST(Edit, ThePictureEditorOpensOverTheFrameAndGivesItBack)
{
    // The editor library of the build, put in the program folder for this
    // test only.
    std::string lib = Here() + "\\PhotoEditor.dll";
    ASSERT_TRUE(CopyFileA((Here() + "\\..\\..\\bin\\PhotoEditor.dll").c_str(), lib.c_str(), FALSE));
    std::string folder = FreshFolder("rotate_editor");
    {
        Frame f(folder, (int)Cases().size());
        f.Select({"plain.jpg"});
        EditOpensTheEditorAndGetsTheFrameBack(f, [](const char* caption) {
            return strncmp(caption, "plain.jpg - ", 12) == 0;
        });
    }
    Pump(50);
    DeleteFileA(lib.c_str());
}

TEST(Edit, TheMovieEditorOpensOverTheFrameAndGivesItBack)
{
    std::string lib = Here() + "\\ClipEditor.dll";
    ASSERT_TRUE(CopyFileA((Here() + "\\..\\..\\bin\\ClipEditor.dll").c_str(), lib.c_str(), FALSE));
    std::string folder = Here() + "\\edit_movie";
    CreateDirectoryA(folder.c_str(), nullptr);
    ASSERT_TRUE(CopyFileA((Here() + "\\..\\fixtures\\kemmovie_movies\\mjpeg_pcm.mov").c_str(),
                          (folder + "\\clip.mov").c_str(), FALSE));
    {
        Frame f(folder, 1);
        f.Select({"clip.mov"});
        EditOpensTheEditorAndGetsTheFrameBack(f, [](const char* caption) { return strcmp(caption, "clip.mov") == 0; });
    }
    Pump(50);
    DeleteFileA(lib.c_str());
}

TEST(OtherCommands, PropertiesDialogAndAboutBox)
{
    std::string folder = FreshFolder("rotate_other");
    Frame f(folder, (int)Cases().size());
    f.Select({"exif_o1.jpg"});
    {
        Boxes boxes;
        f.Command(20);
        EXPECT_EQ(1u, boxes.texts.size());
    }
    // A file that nothing reads says so.
    HANDLE empty = CreateFileA((folder + "\\unreadable.jpg").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(empty);
    f.catalog->SetFolder(folder.c_str());
    ASSERT_TRUE(PumpUntil([&] { return f.catalog->GetItemCount() == (int)Cases().size() + 1; }));
    f.Select({"unreadable.jpg"});
    {
        Boxes boxes;
        f.Command(20);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_TRUE(boxes.Said(0, 10105)) << boxes.texts[0];
    }
    // The about box keeps the frame disabled until it is closed.
    f.Command(850);
    Pump(50);
    HWND about = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), OwnedByFrame, (LPARAM)&about);
    ASSERT_NE(nullptr, about);
    EXPECT_FALSE(IsWindowEnabled(f.hwnd));
    SendMessageA(about, WM_COMMAND, IDOK, 0);
    Pump(50);
    EXPECT_FALSE(IsWindow(about));
    EXPECT_TRUE(IsWindowEnabled(f.hwnd));
}

TEST(OtherCommands, RenameDeleteAndHelpTopicThroughTheFrame)
{
    std::string folder = FreshFolder("rotate_edits");
    Frame f(folder, (int)Cases().size());
    EXPECT_EQ(1101u, f.frame->ContextHelpTopic());
    {
        Boxes boxes;
        boxes.rename = "renamed_scan";
        f.Select({"plain.bmp"});
        f.Command(340);
        ASSERT_EQ(1u, boxes.texts.size());
        EXPECT_EQ("rename", boxes.texts[0]);
    }
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\renamed_scan.bmp").c_str()));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((folder + "\\plain.bmp").c_str()));
    {
        Boxes boxes;
        boxes.answers = {IDYES, IDYES};
        f.Select({"plain.jpg"});
        f.Command(400);
        EXPECT_TRUE(PumpUntil([&] {
            return GetFileAttributesA((folder + "\\plain.jpg").c_str()) == INVALID_FILE_ATTRIBUTES;
        }, 5000));
    }
    // Viewing a picture, help opens at the picture viewer's topic.
    f.Select({"exif_o1.jpg"});
    f.frame->SwitchMode(false);
    EXPECT_EQ(1141u, f.frame->ContextHelpTopic());
    f.frame->SwitchMode(true);
}
