// The launcher with the test function plug-ins of the test folder: the
// rows it shows, the commands it runs by mouse, at start ("Startup") and
// when scheduled ("RunOnce"), the frames over it and what it stores.
#include <gtest/gtest.h>
#include "launcher.h"
#include <kemgloss.h>
#include <kemlwapi.h>
#include "../../libs/controls/tests/controls1/harness.h"
#include <set>

namespace {

CString Key()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

void SetValue(const char* name, DWORD value)
{
    KemSetRegValue(HKEY_CURRENT_USER, Key(), name, value);
}

DWORD Value(const char* name, DWORD missing = 0xFFFFFFFF)
{
    DWORD value = missing;
    KemGetRegValue(HKEY_CURRENT_USER, Key(), name, &value);
    return value;
}

void ClearValues()
{
    for (const char* v : {"Startup", "RunOnce", "Placement"})
        RegDeleteKeyValueA(HKEY_CURRENT_USER, Key(), v);
}

// A launcher made as the program makes it, but modeless so that the test
// drives it; the window is destroyed with the object.
struct Launcher {
    CLauncherDlg dlg;
    Launcher() : dlg(CreateFunctionPlgMgr(), nullptr)
    {
        KemGlossInit();
        EXPECT_TRUE(dlg.Create(IDD_LAUNCHER, nullptr));
        dlg.ShowWindow(SW_SHOW);
        Pump(20);
    }
    ~Launcher()
    {
        if (::IsWindow(dlg.m_hWnd))
            dlg.DestroyWindow();
        Pump();
    }
    HWND hwnd() const { return dlg.m_hWnd; }
    bool Shown() const { return ::IsWindowVisible(dlg.m_hWnd) && ::IsWindowEnabled(dlg.m_hWnd); }
    bool Covered() const { return !::IsWindowVisible(dlg.m_hWnd) && !::IsWindowEnabled(dlg.m_hWnd); }
    // Client point of the middle of a row's item.
    POINT Centre(int id) const
    {
        int row = dlg.RowOf(id);
        RECT r = dlg.Items()[row].rect;
        RECT w;
        ::GetWindowRect(dlg.m_hWnd, &w);
        POINT origin = {0, 0};
        ::ClientToScreen(dlg.m_hWnd, &origin);
        // window coordinates to client coordinates
        return {(r.left + r.right) / 2 - (origin.x - w.left), (r.top + r.bottom) / 2 - (origin.y - w.top)};
    }
    void Click(int pressId, int releaseId)
    {
        POINT down = Centre(pressId), up = Centre(releaseId);
        dlg.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(down.x, down.y));
        dlg.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(down.x, down.y));
        dlg.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(up.x, up.y));
        dlg.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(up.x, up.y));
    }
};

HWND Frame(const char* title)
{
    return ::FindWindowA("KemFnpFrameWnd", title);
}

void CloseFrame(HWND frame)
{
    ::SendMessageA(frame, WM_CLOSE, 0, 0);
    Pump(20);
}

}  // namespace

TEST(Launcher, ShowsExactlyTheOfferedCommands)
{
    ClearValues();
    Launcher l;
    std::set<int> enabled;
    for (int row = 0; l.dlg.Items()[row].nID != -1; ++row)
        if (l.dlg.Items()[row].bEnabled)
            enabled.insert(l.dlg.Items()[row].nID);
    std::set<int> expected = {1900, 1001, 1500, 1700, 1102, 200, 201, 202, 203};
    EXPECT_EQ(enabled, expected);
    EXPECT_STREQ(l.dlg.Items()[l.dlg.RowOf(1001)].pszLabel, "Photo print");
    CString help;
    KemGetString(20255, help);
    EXPECT_EQ(CString(l.dlg.Items()[l.dlg.RowOf(200)].pszLabel), help);

    // The caption button a frame gets from the launcher.
    tagKemSysCmdBtnInf info = {};
    l.dlg.SendMessage(WM_KEM_GETSYSCMDBTNINF, 0, (LPARAM)&info);
    CString menu;
    KemGetString(20322, menu);
    EXPECT_EQ(info.nImage, 50);
    EXPECT_EQ(CString(info.szText), menu);

    // The window has the background's size; hits find only enabled rows.
    CRect w;
    l.dlg.GetWindowRect(&w);
    EXPECT_EQ(w.Size(), CSize(800, 572));
    POINT browse = l.Centre(1900), backup = l.Centre(1200);
    EXPECT_EQ(l.dlg.HitTest(browse.x, browse.y), l.dlg.RowOf(1900));
    EXPECT_EQ(l.dlg.HitTest(backup.x, backup.y), l.dlg.EndRow());
    EXPECT_EQ(l.dlg.HitTest(2, 2), l.dlg.EndRow());

    l.dlg.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Pump(50);
    SaveScreen(Grab(l.hwnd(), true), "launcher.png");
}

// Where the picture is fully opaque, the composed background is the
// picture itself, as the platform's bitmap loading reads both pictures.
TEST(Launcher, BackgroundShowsThePictureWhereItIsOpaque)
{
    ClearValues();
    Launcher l;
    auto load = [](UINT id) {
        return (HBITMAP)LoadImageA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0,
                                   LR_CREATEDIBSECTION);
    };
    HBITMAP picture = load(IDB_LAUNCHER_BACK), alpha = load(IDB_LAUNCHER_ALPHA);
    DIBSECTION pic = {}, tr = {}, back = {};
    ASSERT_EQ(GetObject(picture, sizeof pic, &pic), (int)sizeof pic);
    ASSERT_EQ(GetObject(alpha, sizeof tr, &tr), (int)sizeof tr);
    ASSERT_EQ(GetObject(l.dlg.GetBackground(), sizeof back, &back), (int)sizeof back);
    ASSERT_EQ(back.dsBm.bmBitsPixel, 32);
    ASSERT_EQ(back.dsBm.bmWidth, pic.dsBm.bmWidth);
    ASSERT_EQ(back.dsBm.bmHeight, pic.dsBm.bmHeight);
    int opaque = 0, differ = 0;
    for (int y = 0; y < pic.dsBm.bmHeight; ++y) {
        const BYTE* p = (const BYTE*)pic.dsBm.bmBits + (size_t)y * pic.dsBm.bmWidthBytes;
        const BYTE* t = (const BYTE*)tr.dsBm.bmBits + (size_t)y * tr.dsBm.bmWidthBytes;
        const BYTE* b = (const BYTE*)back.dsBm.bmBits + (size_t)y * back.dsBm.bmWidthBytes;
        for (int x = 0; x < pic.dsBm.bmWidth; ++x, p += 3, b += 4) {
            if (t[x] != 0 || !p[0] || !p[1] || !p[2])
                continue;
            ++opaque;
            differ += b[0] != p[0] || b[1] != p[1] || b[2] != p[2];
        }
    }
    EXPECT_GT(opaque, 100000);
    EXPECT_EQ(differ, 0);
    DeleteObject(picture);
    DeleteObject(alpha);
}

TEST(Launcher, ClickOpensAFrameOverTheLauncherAndClosingBringsItBack)
{
    ClearValues();
    Launcher l;
    // Pressing one item and releasing on another runs nothing.
    l.Click(1001, 1700);
    EXPECT_TRUE(l.Shown());
    EXPECT_EQ(Frame("Test photo print"), nullptr);

    l.Click(1001, 1001);
    HWND frame = Frame("Test photo print");
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(l.Covered());
    EXPECT_TRUE(::IsZoomed(frame));
    ::RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(100);
    SaveScreen(Grab(frame), "launcher-frame.png");
    CloseFrame(frame);
    EXPECT_TRUE(l.Shown());
    CString placement;
    EXPECT_TRUE(KemGetRegValue(HKEY_CURRENT_USER, Key(), "Placement", placement));

    // A command whose plug-in opens nothing, and one whose frame fails,
    // leave the launcher as it is.
    l.Click(1500, 1500);
    EXPECT_TRUE(l.Shown());
    l.Click(1102, 1102);
    EXPECT_TRUE(l.Shown());
}

TEST(Launcher, StartCommandsThatOpenNoFrameLeaveTheLauncherShown)
{
    struct Case {
        DWORD startup, runOnce;
        const char* frame;   // the frame that opens, or null
    } cases[] = {
        {1001, 0, "Test photo print"},
        {0, 1700, "Test slide show"},
        {1900, 1700, "Test slide show"},   // "RunOnce" comes first
        {7777, 0, nullptr},                // no row
        {1200, 0, nullptr},                // a row that no plug-in offers
        {1500, 0, nullptr},                // the plug-in opens nothing
        {1102, 0, nullptr},                // the frame cannot be made
        {0, 4242, nullptr},
        {0, 1500, nullptr},
    };
    for (const Case& c : cases) {
        ClearValues();
        if (c.startup)
            SetValue("Startup", c.startup);
        if (c.runOnce)
            SetValue("RunOnce", c.runOnce);
        Launcher l;
        l.dlg.UpdateWindow();
        Pump(30);
        EXPECT_EQ(Value("RunOnce", 0), 0u) << c.startup << "/" << c.runOnce;
        if (!c.frame) {
            EXPECT_TRUE(l.Shown()) << c.startup << "/" << c.runOnce;
            EXPECT_EQ(l.dlg.GetStartCommand(), 0);
            continue;
        }
        HWND frame = Frame(c.frame);
        ASSERT_NE(frame, nullptr) << c.frame;
        EXPECT_TRUE(l.Covered()) << c.frame;
        CloseFrame(frame);
        EXPECT_TRUE(l.Shown()) << c.frame;
    }
    ClearValues();
}

// The media plug-ins load once the launcher has painted, but a command
// that runs before (a start command) finds them loaded: its own threads
// must never be the first to load them.
TEST(Launcher, MediaPluginsAreReadyWhenACommandRuns)
{
    // Held as the program holds it from its start.
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    ASSERT_NE(supervisor, nullptr);
    for (DWORD startup : {1500u, 0u}) {
        ClearValues();
        SetEnvironmentVariableA("FNP_TEST_MEDIA_READY", nullptr);
        if (startup)
            SetValue("Startup", startup);
        Launcher l;
        if (!startup)
            l.Click(1500, 1500);
        char ready[4] = "";
        EXPECT_TRUE(GetEnvironmentVariableA("FNP_TEST_MEDIA_READY", ready, sizeof ready)) << startup;
        EXPECT_STREQ("1", ready) << startup;
    }
    ClearValues();
    supervisor->Release();
}

TEST(Launcher, ScheduledCommandRunsWhenAFrameCloses)
{
    ClearValues();
    Launcher l;
    l.Click(1001, 1001);
    HWND print = Frame("Test photo print");
    ASSERT_NE(print, nullptr);
    // The frame schedules the browser and closes: it opens at once, and the
    // launcher never shows in between.
    SetValue("RunOnce", 1900);
    CloseFrame(print);
    HWND browser = Frame("Test browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(l.Covered());
    EXPECT_EQ(Value("RunOnce"), 0u);
    CloseFrame(browser);
    EXPECT_TRUE(l.Shown());

    // A scheduled command that opens nothing gives the launcher back.
    l.Click(1001, 1001);
    print = Frame("Test photo print");
    ASSERT_NE(print, nullptr);
    SetValue("RunOnce", 1500);
    CloseFrame(print);
    EXPECT_TRUE(l.Shown());
}

TEST(Launcher, EnterAndEscapeKeepItAndTheCheckBoxStoresTheStartup)
{
    ClearValues();
    {
        Launcher l;
        l.dlg.SendMessage(WM_COMMAND, IDOK);
        MSG escape = {l.hwnd(), WM_KEYDOWN, VK_ESCAPE, 0};
        EXPECT_FALSE(l.dlg.PreTranslateMessage(&escape));
        EXPECT_TRUE(l.Shown());
        l.dlg.StartupCheck().SetCheck(BST_CHECKED);
    }
    EXPECT_EQ(Value("Startup"), 1900u);
    {
        Launcher l;
        EXPECT_EQ(l.dlg.StartupCheck().GetCheck(), BST_CHECKED);
        // The browser opened at start; closing it shows the launcher.
        HWND browser = Frame("Test browser");
        ASSERT_NE(browser, nullptr);
        CloseFrame(browser);
        l.dlg.StartupCheck().SetCheck(BST_UNCHECKED);
    }
    EXPECT_EQ(Value("Startup"), 0u);
    ClearValues();
}
