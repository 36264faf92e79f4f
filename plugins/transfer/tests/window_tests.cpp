// The transfer window in a private album world: the plug-in through
// LoadLibrary, the "Selected Date" check, and the window driven as a user
// would: the simulated camera into the calendar by shooting date with
// "Browse images now.", a card into a new album inside a group, the kind
// kept across a restart, a drive announced by the system.
#include <gtest/gtest.h>
#include "album_env.h"
#include "camerafixture.h"
#include "../../common/tests/fnpframetest.h"
#include "transfer.h"
#include <dbt.h>
#include <fnputil.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <plgfnc.h>
#include <functional>

extern "C" CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

// The waits are hang guards only.
bool PumpUntil(const std::function<bool()>& cond)
{
    return FnpPumpUntil(cond, 60000, [] { Pump(5); });
}
CWnd& Host() { return FnpTestHost(); }
CMainFrame* FindFrame() { return FnpFindThreadFrame<CMainFrame>(); }

std::string Here()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s = path;
    return s.substr(0, s.rfind('\\'));
}

// The window's questions answered by the test.
struct Answers {
    std::vector<std::string> boxes;
    std::string browse;          // the folder the media page's dialog chooses
    std::string newAlbum;        // the album the create-album question makes ("": Cancel)
    std::vector<std::string> groupsAsked;
    static Answers*& Current()
    {
        static Answers* a = nullptr;
        return a;
    }
    static int Box(CWnd*, const char* text, UINT) { Current()->boxes.push_back(text); return IDOK; }
    static BOOL Browse(CWnd*, const CString&, CString& chosen)
    {
        chosen = Current()->browse.c_str();
        return !Current()->browse.empty();
    }
    static BOOL Create(CWnd*, const CString& group, CString& created)
    {
        Answers* a = Current();
        a->groupsAsked.push_back((LPCSTR)group);
        if (a->newAlbum.empty())
            return FALSE;
        CreateDirectoryA(a->newAlbum.c_str(), nullptr);
        KemSetAlbumType(a->newAlbum.c_str(), KEM_ALBUMTYPE_ALBUM);
        created = a->newAlbum.c_str();
        return TRUE;
    }
    Answers()
    {
        Current() = this;
        SetTransferMessageBox(&Box);
        SetTransferBrowse(&Browse);
        SetTransferCreateAlbum(&Create);
    }
    ~Answers()
    {
        SetTransferMessageBox(nullptr);
        SetTransferBrowse(nullptr);
        SetTransferCreateAlbum(nullptr);
        Current() = nullptr;
    }
};

TEST(TransferPlugin, ThroughLoadLibraryOffersTwoCommands)
{
    HMODULE module = LoadLibraryA((Here() + "\\Plugins\\FNP_Transfer.kpl").c_str());
    ASSERT_TRUE(module);
    auto get = (CPBase * (*)(PLG_PLGTYPE*)) GetProcAddress(module, "GetInstance");
    ASSERT_TRUE(get);
    PLG_PLGTYPE type = (PLG_PLGTYPE)0;
    auto* plugin = dynamic_cast<CPFncBase*>(get(&type));
    EXPECT_EQ((int)type, 6);
    ASSERT_TRUE(plugin);
    ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
    PLG_PLGINFO info = {};
    ASSERT_TRUE(plugin->GetPluginInfo(&info));
    EXPECT_EQ(info.dwValue[0], 1u);
    CString company;
    KemGetString(20379, company);
    EXPECT_STREQ(info.lpszMaker, company);
    EXPECT_FALSE(plugin->ShowPluginDialog(nullptr));
    int count = 0;
    PLGFNC_COMMANDINFO* list = nullptr;
    ASSERT_TRUE(plugin->GetCommandInfoList(&count, &list));
    ASSERT_EQ(count, 2);
    const struct {
        int id;
        UINT text;
    } expected[2] = {{1101, 20237}, {1102, 20238}};
    for (int i = 0; i < 2; ++i) {
        CString text;
        KemGetString(expected[i].text, text);
        EXPECT_EQ(list[i].nIndex, i);
        EXPECT_EQ(list[i].nCommandID, expected[i].id);
        EXPECT_STREQ(list[i].lpszName, text);
        EXPECT_STREQ(list[i].lpszLongName, text);
    }
    EXPECT_TRUE(plugin->Exit());
    FreeLibrary(module);
}

TEST(TransferPlugin, SelectedDateCheck)
{
    const struct {
        int y, m, d;
        bool valid;
    } cases[] = {
        {2024, 2, 29, true}, {2023, 2, 29, false}, {2024, 2, 31, false}, {1970, 1, 1, true},
        {2050, 12, 31, true}, {1969, 12, 31, false}, {2051, 1, 1, false}, {2024, 13, 1, false},
        {2024, 0, 1, false}, {2024, 4, 31, false}, {2024, 4, 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsTransferDateValid(c.y, c.m, c.d) != 0, c.valid) << c.y << "-" << c.m << "-" << c.d;
}

class Window : public ::testing::Test {
protected:
    AlbumEnv env;
    Answers answers;
    CMainFrame* frame = nullptr;

    static void SetUpTestSuite()
    {
        std::string scratch = Here() + "\\env";
        AlbumEnv::RemoveTree(scratch);
        CreateDirectoryA(scratch.c_str(), nullptr);
        SetEnvironmentVariableA("TMP", (scratch + "\\").c_str());
        SetEnvironmentVariableA("TEMP", (scratch + "\\").c_str());
        CCameraConnection::SetWaitFunction(NoWait);
        LoadTestPlugins();
    }
    void SetUp() override { env.Open(); }
    void TearDown() override
    {
        CloseFrame();
        CameraFolder::Detach();
        ::RemoveTree("R:\\XFRWIN");
        env.Close();
    }
    void Open(int index)
    {
        auto* plugin = dynamic_cast<CPFncBase*>(GetInstance(nullptr));
        ASSERT_TRUE(plugin);
        ASSERT_TRUE(plugin->Init(nullptr, nullptr, nullptr));
        ASSERT_TRUE(plugin->ExecuteCommand(Host().m_hWnd, index, 0, nullptr, 0));
        frame = FindFrame();
        ASSERT_TRUE(frame);
        ASSERT_TRUE(frame->GetSourceView() && frame->GetRightPane());
    }
    void CloseFrame()
    {
        if (frame && ::IsWindow(frame->m_hWnd)) {
            frame->SendMessage(WM_CLOSE);
            PumpUntil([&] { return !FindFrame(); });
        }
        frame = nullptr;
    }
    std::string Work() { return Str(GetWorkFolder()); }
    int FilesBelow(const std::string& folder)
    {
        int n = 0;
        WIN32_FIND_DATAA fd;
        HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &fd);
        if (h == INVALID_HANDLE_VALUE)
            return 0;
        do {
            std::string name = fd.cFileName;
            if (name == "." || name == "..")
                continue;
            n += fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? FilesBelow(folder + "\\" + name) : 1;
        } while (FindNextFileA(h, &fd));
        FindClose(h);
        return n;
    }
    // Presses the end's choice once the transfer's progress dialog reaches
    // its end state: the end waits for it in a loop of its own, where a
    // timer still runs.
    static CSourceCatalogCtrl*& Ending()
    {
        static CSourceCatalogCtrl* catalog = nullptr;
        return catalog;
    }
    static UINT& Button()
    {
        static UINT button = IDOK;
        return button;
    }
    static void CALLBACK OnEndTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        CTransferProgressDlg* p = Ending() ? Ending()->GetProgressDialog() : nullptr;
        if (p && p->GetSafeHwnd() && p->IsEndState()) {
            KillTimer(nullptr, id);
            p->PostMessageA(WM_COMMAND, Button(), 0);
        }
    }
    void ChooseAtEnd(CSourceCatalogCtrl* catalog, UINT button)
    {
        Ending() = catalog;
        Button() = button;
        SetTimer(nullptr, 0, 20, OnEndTimer);
    }
};

TEST_F(Window, CameraIntoTheCalendarByShootingDateThenBrowse)
{
    Bytes thumb = Fixture("thumb.jpg");
    CameraFolder camera("window-calendar");
    struct Shot {
        const char* path;
        const char* date;
        const char* day;   // the day folder below the calendar root
    } shots[] = {
        {"DCIM\\100AAA\\IMG_0001.JPG", "2024:05:01 10:00:00", "2024\\05\\01"},
        {"DCIM\\100AAA\\IMG_0002.JPG", "2024:07:14 00:30:00", "2024\\07\\14"},
        {"DCIM\\101BBB\\IMG_0001.JPG", "2024:12:31 23:59:00", "2024\\12\\31"},
    };
    for (const Shot& s : shots)
        camera.Put(s.path, CameraJpeg(s.date, thumb));
    camera.Attach();
    Open(0);
    CChildView* view = frame->GetSourceView();
    CRightPane* pane = frame->GetRightPane();
    EXPECT_EQ(view->GetSource(), XFR_SOURCE_CAMERA);
    CSourceCatalogCtrl& catalog = view->GetCameraCatalog();
    ASSERT_TRUE(PumpUntil([&] { return catalog.GetItemCount() == 3 && !view->GetDetection().IsRunning(); }));
    ASSERT_TRUE(PumpUntil([&] { return pane->IsTransferEnabled() != 0; }));
    EXPECT_TRUE(answers.boxes.empty());
    // To the media page and back: the camera's thumbnails stay, nothing is
    // detected again.
    view->SendMessage(WM_XFR_SWITCH);
    EXPECT_EQ(view->GetSource(), XFR_SOURCE_MEDIA);
    view->SendMessage(WM_XFR_SWITCH);
    EXPECT_EQ(view->GetSource(), XFR_SOURCE_CAMERA);
    EXPECT_FALSE(view->GetDetection().IsRunning());
    EXPECT_EQ(catalog.GetItemCount(), 3);
    EXPECT_EQ(catalog.GetCameraTempFiles().size(), 3u);
    pane->SetKind(CRightPane::KIND_CALENDAR);
    pane->m_wndByShot.SetCheck(1);
    pane->m_wndByDate.SetCheck(0);
    ChooseAtEnd(&catalog, 101);
    ASSERT_TRUE(pane->OnTransfer());
    // "Browse images now." leaves the browser for the launcher and closes
    // the window, which empties the temporary folders.
    ASSERT_TRUE(PumpUntil([&] { return !FindFrame(); }));
    frame = nullptr;
    DWORD runOnce = 0;
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, key, "RunOnce", &runOnce));
    EXPECT_EQ(runOnce, 1900u);
    for (const Shot& s : shots) {
        std::string name = std::string(s.path).substr(std::string(s.path).rfind('\\') + 1);
        std::string day = env.calendar + "\\" + s.day;
        std::string copied = day + "\\" + name;
        if (GetFileAttributesA(copied.c_str()) == INVALID_FILE_ATTRIBUTES)
            copied = day + "\\IMG_0001A.JPG";
        EXPECT_EQ(ReadBytes(copied), ReadBytes(camera.Root() + s.path)) << s.path;
    }
    EXPECT_EQ(FilesBelow(Work() + "ROZAvaz"), 0);
    EXPECT_EQ(FilesBelow(Work() + "ROZAvaz2"), 0);
    EXPECT_EQ(CRightPane::ReadKind(&runOnce) ? runOnce : 9u, 1u);
}

TEST_F(Window, MediaIntoANewAlbumOfAGroupAndTheKindKeptAcrossARestart)
{
    env.Group("Trips", {"Rome"});
    std::string card = "R:\\XFRWIN\\100CARD";
    ::RemoveTree("R:\\XFRWIN");
    Bytes a = CameraJpeg("2023:01:11 10:00:00", Fixture("thumb.jpg"));
    Bytes b = CameraJpeg("2023:02:12 10:00:00", Fixture("thumb.jpg"));
    WriteBytes(card + "\\CARD_0001.JPG", a);
    WriteBytes(card + "\\CARD_0002.JPG", b);
    answers.browse = card;
    Open(1);
    CChildView* view = frame->GetSourceView();
    CRightPane* pane = frame->GetRightPane();
    EXPECT_EQ(view->GetSource(), XFR_SOURCE_MEDIA);
    CSourceCatalogCtrl& catalog = view->GetMediaView().GetCatalog();
    EXPECT_EQ(Str(view->GetMediaView().GetMediaFolder()), card);
    ASSERT_TRUE(PumpUntil([&] { return catalog.GetItemCount() == 2; }));
    pane->SetKind(CRightPane::KIND_ALBUM);
    // "Selected images" with nothing selected is refused.
    pane->m_wndAll.SetCheck(0);
    pane->m_wndSelected.SetCheck(1);
    EXPECT_FALSE(pane->OnTransfer());
    ASSERT_EQ(answers.boxes.size(), 1u);
    EXPECT_EQ(answers.boxes[0], Str(XfrText(10130)));
    pane->m_wndAll.SetCheck(1);
    pane->m_wndSelected.SetCheck(0);
    // The group is chosen: the user is asked for an album inside it.
    CKemAlbumCtrl* albums = &pane->m_wndAlbumCtrl;
    int trips = -1;
    for (int i = 0; i < albums->GetGroupCount(); ++i)
        if (Str(albums->GetGroup(i)->GetFolder()).find("Trips") != std::string::npos)
            trips = i;
    ASSERT_GE(trips, 0);
    albums->SelectGroup(trips, TRUE, FALSE, TRUE);
    albums->GetGroup(trips)->SetSelectedAlbum(-1);
    std::string made = env.albums + "\\Trips\\Beach";
    answers.newAlbum = made;
    ChooseAtEnd(&catalog, IDOK);
    ASSERT_TRUE(pane->OnTransfer());
    EXPECT_EQ(answers.groupsAsked, std::vector<std::string>{"Trips"});
    ASSERT_TRUE(PumpUntil([&] { return catalog.GetEndChoice() != 0; }));
    EXPECT_EQ(ReadBytes(made + "\\CARD_0001.JPG"), a);
    EXPECT_EQ(ReadBytes(made + "\\CARD_0002.JPG"), b);
    CString current;
    KemGetAlbumValue("CurrentAlbum", current);
    EXPECT_EQ(KemCompareAlbumNames(current, made.c_str()), 0);
    // A bare drive is its root; a missing folder is named.
    answers.boxes.clear();
    view->GetMediaView().SetPathText("R:");
    EXPECT_TRUE(view->GetMediaView().OpenTypedPath());
    EXPECT_EQ(Str(view->GetMediaView().GetMediaFolder()), "R:\\");
    view->GetMediaView().SetPathText("R:\\no such folder");
    EXPECT_FALSE(view->GetMediaView().OpenTypedPath());
    EXPECT_EQ(answers.boxes, std::vector<std::string>{Str(XfrText(10153))});
    // A pulled card: the device is not ready.
    answers.boxes.clear();
    // The card's folder may be held for a moment by the readers of the
    // view that showed it; the card is pulled once they let go.
    DWORD moveError = 0;
    auto move = [&](const char* from, const char* to) {
        return PumpUntil([&] { return MoveFileA(from, to) || (moveError = GetLastError(), false); });
    };
    ASSERT_TRUE(move("Y:\\cards\\r\\card", "Y:\\cards\\r\\pulled")) << moveError;
    view->GetMediaView().SetPathText("R:\\XFRWIN");
    EXPECT_FALSE(view->GetMediaView().OpenTypedPath());
    ASSERT_TRUE(move("Y:\\cards\\r\\pulled", "Y:\\cards\\r\\card")) << moveError;
    EXPECT_EQ(answers.boxes, std::vector<std::string>{Str(XfrText(10020))});
    // The calendar kind is kept for the next start.
    pane->SetKind(CRightPane::KIND_CALENDAR);
    CloseFrame();
    answers.browse.clear();
    Open(1);
    EXPECT_EQ(frame->GetRightPane()->GetKind(), CRightPane::KIND_CALENDAR);
    EXPECT_EQ(frame->GetRightPane()->m_wndKind.GetCurSel(), 1);
    // A "Selected Date" without a day gives "The 'Save in' is invalid.".
    answers.boxes.clear();
    CString folder;
    int dating = -1;
    frame->GetRightPane()->m_wndByShot.SetCheck(0);
    frame->GetRightPane()->m_wndByDate.SetCheck(1);
    frame->GetRightPane()->m_wndAlbumCtrl.GetGroup(0)->SetCurSel(0, 0, 0);
    EXPECT_FALSE(frame->GetRightPane()->GetDestination(folder, &dating));
    EXPECT_EQ(answers.boxes, std::vector<std::string>{Str(XfrText(10073))});
}

TEST_F(Window, AnArrivedDriveShowsInTheFolderTree)
{
    answers.browse = "R:\\";
    Open(1);
    CRightPane* pane = frame->GetRightPane();
    pane->SetKind(CRightPane::KIND_ALBUM);
    pane->SendMessage(WM_KEM_ALBUMTABCLICK, 0, 0);
    ASSERT_EQ(pane->GetView(), 1);
    DEV_BROADCAST_VOLUME volume = {};
    volume.dbcv_size = sizeof volume;
    volume.dbcv_devicetype = DBT_DEVTYP_VOLUME;
    volume.dbcv_unitmask = 1u << ('R' - 'A');
    frame->GetSourceView()->SendMessage(WM_DEVICECHANGE, DBT_DEVICEARRIVAL, (LPARAM)&volume);
    frame->GetSourceView()->SendMessage(WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0);
    ASSERT_TRUE(PumpUntil([&] { return pane->m_wndFolderTree.FindNode("R:\\") != nullptr; }));
}

} // namespace

namespace {

DWORD typeWhileShown;

// Notes the album type while a dialog over the frame shows, and closes it.
void CALLBACK NoteTypeAndCancel(HWND, UINT, UINT_PTR id, DWORD)
{
    HWND active = GetActiveWindow();
    CMainFrame* f = FindFrame();
    if (active && f && active != f->m_hWnd) {
        KemGetAlbumValue("AlbumType", &typeWhileShown);
        KillTimer(nullptr, id);
        PostMessageA(active, WM_COMMAND, IDCANCEL, 0);
    }
}

TEST_F(Window, PropertiesOfTheMediaPagePutTheAlbumTypeBack)
{
    std::string card = "R:\\XFRWIN\\PROPS";
    ::RemoveTree(card);
    WriteBytes(card + "\\ONE.JPG", CameraJpeg("2023:01:11 10:00:00", Fixture("thumb.jpg")));
    answers.browse = card;
    KemSetAlbumValue("AlbumType", (DWORD)0);
    Open(1);
    CSourceCatalogCtrl& catalog = frame->GetSourceView()->GetMediaView().GetCatalog();
    ASSERT_TRUE(PumpUntil([&] { return catalog.GetItemCount() == 1; }));
    catalog.SetFocus();
    catalog.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    catalog.SendMessage(WM_KEYDOWN, VK_SPACE, 0);
    ASSERT_TRUE(PumpUntil([&] { return catalog.GetSelectedCount() == 1 && frame->IsPropertiesEnabled(); }));
    // The dialog is closed as soon as it shows; whatever it did, the type
    // the destination pane follows is the one from before.
    typeWhileShown = 99;
    SetTimer(nullptr, 0, 50, NoteTypeAndCancel);
    frame->SendMessage(WM_COMMAND, 100, 0);
    EXPECT_EQ(typeWhileShown, 1u);
    DWORD type = 99;
    KemGetAlbumValue("AlbumType", &type);
    EXPECT_EQ(type, 0u);
}

} // namespace

namespace {

// What the folder dialog showed when it came up: its folder tree (101)
// and album control (102), before OK was pressed on it.
struct ShownDialog {
    bool found = false, folderTree = false, albums = false;
    static ShownDialog*& Current()
    {
        static ShownDialog* d = nullptr;
        return d;
    }
    static BOOL CALLBACK Look(HWND window, LPARAM)
    {
        char cls[16] = "";
        GetClassNameA(window, cls, sizeof cls);
        if (strcmp(cls, "#32770") != 0 || !IsWindowVisible(window) || !GetDlgItem(window, 101))
            return TRUE;
        ShownDialog* d = Current();
        d->found = true;
        d->folderTree = IsWindowVisible(GetDlgItem(window, 101)) != 0;
        d->albums = GetDlgItem(window, 102) && IsWindowVisible(GetDlgItem(window, 102));
        PostMessageA(window, WM_COMMAND, IDOK, 0);
        return FALSE;
    }
    static void CALLBACK OnTimer(HWND, UINT, UINT_PTR id, DWORD)
    {
        if (Current() && !Current()->found)
            EnumThreadWindows(GetCurrentThreadId(), Look, 0);
        if (!Current() || Current()->found)
            KillTimer(nullptr, id);
    }
};

}  // namespace

// "From Media" -> "Browse...": the card is picked on the folder tab.
TEST_F(Window, MediaBrowseOpensTheFolderTab)
{
    SetTransferBrowse(nullptr);
    ShownDialog shown;
    ShownDialog::Current() = &shown;
    SetTimer(nullptr, 0, 30, ShownDialog::OnTimer);
    CString chosen;
    BOOL ok = XfrBrowseFolder(&Host(), "R:\\", chosen);
    ShownDialog::Current() = nullptr;
    EXPECT_TRUE(shown.found);
    EXPECT_TRUE(shown.folderTree);
    EXPECT_FALSE(shown.albums);
    // OK on the start folder chooses it.
    EXPECT_TRUE(ok);
    EXPECT_EQ(Str(chosen), "R:\\");
}
