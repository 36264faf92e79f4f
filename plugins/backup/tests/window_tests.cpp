// The backup window over its own album world: the plug-in object, the
// trees and their counts, the checks before a run and whole runs into a
// folder and onto a removable letter.
#include "backup.h"
#include "harness.h"
#include "album_env.h"
#include <gtest/gtest.h>
#include <plgfnc.h>
#include <kemuifrw/albummodel.h>
#include <algorithm>

extern "C" CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

bool PumpUntil(const std::function<bool()>& cond, DWORD ms = 20000)
{
    DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > ms)
            return false;
        Pump(5);
    }
    return true;
}

CWnd& Host()
{
    static CWnd* host = [] {
        auto* h = new CWnd;
        h->CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        return h;
    }();
    return *host;
}

struct FindFrame {
    CMainFrame* frame = nullptr;
    static BOOL CALLBACK Each(HWND wnd, LPARAM p)
    {
        if (auto* f = dynamic_cast<CMainFrame*>(CWnd::FromHandlePermanent(wnd)))
            ((FindFrame*)p)->frame = f;
        return TRUE;
    }
    CMainFrame* Find()
    {
        frame = nullptr;
        EnumThreadWindows(GetCurrentThreadId(), Each, (LPARAM)this);
        return frame;
    }
};

class Window : public ::testing::Test {
protected:
    AlbumEnv env;
    CMainFrame* frame = nullptr;
    CBackupSelectPane* select = nullptr;
    CBackupSettingPane* setting = nullptr;
    Boxes boxes;

    static void SetUpTestSuite()
    {
        // Scratch worlds lie below the program's folder, where the record
        // check finds the last one after the run.
        std::string scratch = Here() + "\\env";
        RemoveTree(scratch);
        CreateDirectoryA(scratch.c_str(), nullptr);
        SetEnvironmentVariableA("TMP", (scratch + "\\").c_str());
        SetEnvironmentVariableA("TEMP", (scratch + "\\").c_str());
        LoadTestPlugins();
    }

    void SetUp() override { env.Open(); }
    void TearDown() override
    {
        CloseFrame();
        if (!keepWorld)
            env.Close();
        else
            RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    }
    bool keepWorld = false;

    void Open()
    {
        CPBase* base = GetInstance(nullptr);
        auto* plugin = dynamic_cast<CPFncBase*>(base);
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
        ASSERT_TRUE(plugin->ExecuteCommand(Host().m_hWnd, 0, 0, nullptr, 0));
        frame = FindFrame().Find();
        ASSERT_TRUE(frame);
        select = frame->m_wndView.m_pSelect;
        setting = frame->m_wndView.m_pSetting;
        ASSERT_TRUE(select->m_hWnd && setting->m_hWnd);
    }
    void CloseFrame()
    {
        if (frame && ::IsWindow(frame->m_hWnd)) {
            frame->SendMessage(WM_CLOSE);
            PumpUntil([&] { return !FindFrame().Find(); });
        }
        frame = nullptr;
    }
    void Picture(const std::string& folder, const std::string& name, size_t size = 1000)
    {
        WriteBytes(folder + "\\" + name, Bytes('j', size));
    }
    // The album world: a group with an album and a loose picture, a second
    // album, and calendar days 2024-06-02, 2024-06-10 and 2024-07-01.
    void MakeAlbums()
    {
        env.Group("Trips", {"Rome", "Paris"});
        env.Folder(env.albums + "\\Family", KEM_ALBUMTYPE_ALBUM);
        Picture(env.albums + "\\Trips\\Rome", "a.jpg", 1500);
        Picture(env.albums + "\\Trips\\Rome", "b.jpg", 2500);
        WriteBytes(env.albums + "\\Trips\\Paris\\clip.avi", Bytes('a', 4000));
        Picture(env.albums + "\\Family", "c.jpg", 3000);
        Picture(env.albums + "\\Trips", "loose.jpg");
        ASSERT_TRUE(KemSetAlbumType(env.calendar.c_str(), KEM_ALBUMTYPE_CALENDAR));
        for (int d : {2, 10}) {
            CString day;
            ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2024, 6, d, day));
            Picture(Str(day), "IMG_" + std::to_string(d) + ".jpg", 700);
        }
        CString day;
        ASSERT_TRUE(KemCreateCalendarAlbum(env.calendar.c_str(), 2024, 7, 1, day));
        WriteBytes(Str(day) + "\\voice.wav", Bytes('w', 800));
    }
    CKemHierarchyCtrl::CNode* Root(CKemHierarchyCtrl& tree) { return tree.GetNextItem(nullptr, TVGN_ROOT); }
    CKemHierarchyCtrl::CNode* Child(CKemHierarchyCtrl::CNode* parent, const char* label)
    {
        for (int i = 0; parent && i < parent->GetSize(); ++i)
            if (auto* c = parent->GetAt(i))
                if (c->GetData() && *c->GetData()->GetText() == label)
                    return c;
        return nullptr;
    }
    std::vector<std::string> Labels(CKemHierarchyCtrl::CNode* parent)
    {
        std::vector<std::string> out;
        for (int i = 0; parent && i < parent->GetSize(); ++i)
            if (auto* c = parent->GetAt(i))
                out.push_back((const char*)*c->GetData()->GetText());
        return out;
    }
    void Tick(CKemHierarchyCtrl& tree, CKemHierarchyCtrl::CNode* node, int check)
    {
        tree.SetCheck(node, check);
    }
    void WaitCounted()
    {
        ASSERT_TRUE(PumpUntil([&] { return !select->IsCounting() && setting->m_wndStart.IsWindowEnabled(); }));
    }
    std::string Total() { return Str(select->GetLabelText(6)); }
    void Press() { setting->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_START, BN_CLICKED), 0); }
    void UseFolder(const std::string& folder, const char* size)
    {
        setting->m_wndFolder.SetCheck(1);
        setting->m_wndMedia.SetCheck(0);
        setting->OnCreateFolder();
        if (!folder.empty())
            setting->m_wndFolders.SetCurSel(setting->m_wndFolders.AddString(folder.c_str()));
        setting->m_wndSize.SetWindowText(size);
    }
    DWORD NameValue(const char* name)
    {
        CString key;
        KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
        DWORD v = 0;
        return KemGetRegValue(HKEY_CURRENT_USER, key + "\\Backup\\Name", name, &v) ? v : 0xFFFFFFFF;
    }
};

TEST_F(Window, ThePluginOffersOneCommandThatOpensTheWindowWhateverItIsGiven)
{
    auto* plugin = dynamic_cast<CPFncBase*>(GetInstance(nullptr));
    ASSERT_TRUE(plugin);
    PLG_PLGTYPE type = (PLG_PLGTYPE)0;
    GetInstance(&type);
    EXPECT_EQ(type, PLGTYPE_FUNCTION);
    ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
    int count = 0;
    PLGFNC_COMMANDINFO* list = nullptr;
    ASSERT_TRUE(plugin->GetCommandInfoList(&count, &list));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(list[0].nCommandID, 1200);
    EXPECT_STREQ(list[0].lpszName, Str(BackupText(20037)).c_str());
    EXPECT_FALSE(plugin->ShowPluginDialog(nullptr));
    const char* paths[2] = {"C:\\a.jpg", "C:\\b.jpg"};
    ASSERT_TRUE(plugin->ExecuteCommand(Host().m_hWnd, 7, 2, paths, 0));
    frame = FindFrame().Find();
    ASSERT_TRUE(frame);
    CRect r;
    frame->GetWindowRect(&r);
    MINMAXINFO mmi = {};
    frame->SendMessage(WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(mmi.ptMinTrackSize.x, 800);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 572);
    CloseFrame();
    EXPECT_TRUE(plugin->Exit());
}

TEST_F(Window, AlbumTreeCountsAlbumsAndCalendarButNotLooseGroupFiles)
{
    MakeAlbums();
    Open();
    CBackupAlbumTree& tree = select->GetAlbumTree();
    auto* all = Root(tree);
    ASSERT_TRUE(all);
    auto* cal = Child(all, Str(BackupText(20069)).c_str());
    ASSERT_TRUE(cal);
    auto* year = Child(cal, "2024");
    ASSERT_TRUE(year);
    // Months by their names' order, days as text.
    EXPECT_EQ(Labels(year), (std::vector<std::string>{"July", "June"}));
    EXPECT_EQ(Labels(Child(year, "June")), (std::vector<std::string>{"10", "2"}));
    EXPECT_EQ(Str(select->GetLabelText(6)), "0 files");
    EXPECT_EQ(Str(select->GetLabelText(7)), "0.00KB");

    Tick(tree, all, 1);
    WaitCounted();
    EXPECT_EQ(Total(), "7 files");   // Rome 2, Paris 1, Family 1, calendar 3
    EXPECT_EQ(Str(select->GetLabelText(0)), "5 files");
    EXPECT_EQ(Str(select->GetLabelText(2)), "1 files");
    EXPECT_EQ(Str(select->GetLabelText(4)), "1 files");
    EXPECT_EQ(Str(select->GetLabelText(7)), "12.89KB");   // 13,200 bytes

    // Ticking quickly: only the last count's result stays.
    Tick(tree, all, 0);
    Tick(tree, Child(all, "Family"), 1);
    Tick(tree, all, 0);
    Tick(tree, Child(Child(all, "Trips"), "Rome"), 1);
    WaitCounted();
    EXPECT_EQ(Total(), "2 files");

    // Each view keeps its own counts.
    select->SendMessage(WM_KEM_ALBUMTABCLICK);
    EXPECT_EQ(select->GetView(), (int)CBackupSelectPane::VIEW_MEDIA);
    EXPECT_EQ(Total(), "0 files");
    select->SendMessage(WM_KEM_ALBUMTABCLICK);
    EXPECT_EQ(Total(), "2 files");
}

TEST_F(Window, BackupRefusesWhatCannotBeRunWithItsMessage)
{
    MakeAlbums();
    Picture(env.albums + "\\Family", "big.jpg", 2 * 1048576 + 5000);
    Open();
    std::string out = env.Path("out");
    CreateDirectoryA(out.c_str(), nullptr);
    auto text = [](UINT id) { return Str(BackupText(id)); };
    struct Case {
        const char* what;
        std::function<void()> set;
        std::string message;
    } cases[] = {
        {"nothing counted", [] {}, text(10035)},
        {"empty name",
         [&] {
             Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
             WaitCounted();
         },
         text(10210)},
        {"bad letter", [&] { setting->m_wndName.SetWindowText("a:b"); }, text(10126) + "\n" + text(20281)},
        {"no folder", [&] { setting->m_wndName.SetWindowText("Test. 1"); UseFolder("", "640"); }, text(10201)},
        {"size 0", [&] { UseFolder(out, "0"); }, text(10036)},
        {"size empty", [&] { UseFolder(out, ""); }, text(10036)},
        {"file over the size", [&] { UseFolder(out, "1"); }, text(10052) + "\nPlease set the size to be more than 3 MB."},
    };
    for (const Case& c : cases) {
        c.set();
        boxes.shown.clear();
        Press();
        ASSERT_EQ(boxes.shown.size(), 1u) << c.what;
        EXPECT_EQ(boxes.shown[0].text, c.message) << c.what;
        EXPECT_EQ(boxes.shown[0].style, (UINT)MB_ICONEXCLAMATION) << c.what;
    }
    // The folder was remembered before the size was refused.
    CString key, path;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    KemGetRegValue(HKEY_CURRENT_USER, key + "\\Backup", "Path", path);
    EXPECT_EQ(Str(path), out);
    EXPECT_EQ(NameValue("Test. 1"), 0xFFFFFFFFu);
}

TEST_F(Window, RunsIntoAFolderContinueTheNumberAndAnEmptyRunKeepsIt)
{
    MakeAlbums();
    Open();
    std::string out = env.Path("out");
    CreateDirectoryA(out.c_str(), nullptr);
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
    WaitCounted();
    setting->m_wndName.SetWindowText("Test");
    UseFolder(out, "640");
    Press();
    EXPECT_TRUE(boxes.shown.empty()) << (boxes.shown.empty() ? "" : boxes.shown[0].text);
    EXPECT_EQ(NameValue("Test"), 1u);
    // The album root's tree below Test#1, the calendar's days below it too.
    EXPECT_EQ(ReadBytes(out + "\\Test#1\\Trips\\Rome\\b.jpg"), Bytes('j', 2500));
    EXPECT_EQ(ReadBytes(out + "\\Test#1\\Trips\\loose.jpg"), "<missing>");
    EXPECT_EQ(ReadBytes(env.albums + "\\Trips\\Rome\\b.jpg"), Bytes('j', 2500));

    // Differences only after touching one file: that file, in Test#2.
    select->GetDlgItem(IDC_BACKUP_DIFFERENCE)->SendMessage(BM_SETCHECK, BST_CHECKED);
    select->SendMessage(WM_COMMAND, MAKEWPARAM(IDC_BACKUP_DIFFERENCE, BN_CLICKED), 0);
    EXPECT_EQ(Total(), "0 files");
    Picture(env.albums + "\\Family", "c.jpg", 3100);
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 0);
    Tick(select->GetAlbumTree(), Root(select->GetAlbumTree()), 1);
    WaitCounted();
    EXPECT_EQ(Total(), "1 files");
    Press();
    EXPECT_EQ(NameValue("Test"), 2u);
    EXPECT_EQ(ReadBytes(out + "\\Test#2\\Family\\c.jpg"), Bytes('j', 3100));
    EXPECT_EQ(Total(), "0 files");

    // Nothing left to copy: refused, and the number stays.
    boxes.shown.clear();
    Press();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, Str(BackupText(10035)));
    EXPECT_EQ(NameValue("Test"), 2u);
}

} // namespace
