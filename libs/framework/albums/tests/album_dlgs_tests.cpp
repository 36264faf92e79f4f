// The album dialogs: names refused with their messages and nothing made,
// groups and albums created with their types, renaming, the time edit of
// the date dialog, and deleting files one by one with linked sounds.
#include "album_ui.h"
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/renamefolder.h>
#include <kemuifrw/albumctrl.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <gtest/gtest.h>
#include <shlobj.h>
#include <functional>

namespace {

struct AlbumDialogs : AlbumWindowTest {
    void SetUp() override
    {
        OpenWorld(300, 200);
    }
    // CheckName on a shown dialog; the text of the message it showed ("" for none).
    std::string Refusal(CKemCreateAlbumDlg& dlg, const std::string& name, BOOL* ok)
    {
        std::string shown;
        WhenDialogShows([&](HWND box) {
            shown = DialogText(box);
            Press(box, IDOK);
        }, dlg.m_hWnd);
        CString path;
        *ok = dlg.CheckName(name.c_str(), path);
        WhenDialogShows(nullptr);
        return shown;
    }
};

TEST_F(AlbumDialogs, CreateAlbumRefusesBadNamesAndCreatesNothing)
{
    env.Group("Family", {"Trip"});
    CKemCreateAlbumDlg dlg(frame);
    dlg.SetCurrentFolder("Family");
    ASSERT_TRUE(dlg.Create(KEMUIFRW_IDD_DIALOG, frame));
    dlg.ShowWindow(SW_SHOW);
    Pump(50);
    EXPECT_EQ(dlg.m_wndName.GetLimitText(), 40u);
    CString group;
    dlg.m_wndGroup.GetLBText(dlg.m_wndGroup.GetCurSel(), group);
    EXPECT_EQ(Str(group), "Family");
    SaveScreen(dlg.m_hWnd, "create-album");
    std::string invalid = (LPCSTR)GetSystemErrMsg(ERROR_INVALID_NAME);
    std::string tooLong = (LPCSTR)GetSystemErrMsg(ERROR_FILENAME_EXCED_RANGE);
    struct Case {
        std::string name;
        std::string message;   // beginning of the message shown
    } cases[] = {
        {"", "Please type in the new name."},
        {"a:b", "Unable to use following letters.\n? \" / \\ < > * | :"},
        {"what?", "Unable to use following letters."},
        {"CON", invalid},
        {"lpt1.txt", invalid},
        {"trailing.", invalid},
        {"Trip", "Trip is existing. Please specify another name."},
        {std::string(248 - env.albums.size() - 8, 'n'), tooLong},
    };
    for (const Case& c : cases) {
        BOOL ok = TRUE;
        std::string shown = Refusal(dlg, c.name, &ok);
        EXPECT_FALSE(ok) << c.name;
        EXPECT_EQ(shown.substr(0, c.message.size()), c.message) << c.name;
    }
    // Nothing was made by the refusals.
    CStringArray names;
    KemListAlbumFolders((env.albums + "\\Family").c_str(), 2, names);
    EXPECT_EQ(names.GetSize(), 1);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((env.albums + "\\Family\\*").c_str(), &fd);
    int folders = 0;
    do
        folders += (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && fd.cFileName[0] != '.';
    while (FindNextFileA(h, &fd));
    FindClose(h);
    EXPECT_EQ(folders, 1);
    // A 247-character path is the longest a folder may have: it is made,
    // with its type.
    std::string longest(247 - (env.albums.size() + 8), 'L');
    dlg.m_wndName.SetLimitText(300);
    dlg.m_wndName.SetWindowText(longest.c_str());
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    CString made;
    ASSERT_TRUE(dlg.GetCreatedFolderName(made));
    EXPECT_EQ(made.GetLength(), 247);
    EXPECT_EQ(KemGetAlbumType(made), 2u);
    // A good name makes the album with its type; the group radio a group.
    dlg.m_wndName.SetWindowText("Zoo");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(dlg.GetCreatedFolderName(made));
    EXPECT_EQ(Str(made), env.albums + "\\Family\\Zoo");
    EXPECT_EQ(KemGetAlbumType(made), 2u);
    dlg.DestroyWindow();
}

TEST_F(AlbumDialogs, CreateAlbumModesAndLimits)
{
    // Without groups only a group can be made; a group gets type 1.
    {
        CKemCreateAlbumDlg dlg(frame);
        ASSERT_TRUE(dlg.Create(KEMUIFRW_IDD_DIALOG, frame));
        EXPECT_FALSE(dlg.m_wndAlbumRadio.IsWindowEnabled());
        EXPECT_FALSE(dlg.m_wndGroup.IsWindowEnabled());
        EXPECT_EQ(dlg.m_wndGroupRadio.GetCheck(), 1);
        dlg.m_wndName.SetWindowText("Holidays");
        dlg.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_EQ(KemGetAlbumType((env.albums + "\\Holidays").c_str()), 1u);
        dlg.DestroyWindow();
    }
    // Folder mode: the name's room behind a long parent never drops to 0
    // (which would lift the limit); a parent with a trailing backslash gets
    // no second one.
    auto limitOf = [](HWND d) {
        HWND edit = ::FindWindowExA(d, nullptr, "Edit", nullptr);
        return (UINT)::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0);
    };
    {
        CKemCreateAlbumDlg dlg(frame);
        UINT limit = 0;
        WhenDialogShows([&](HWND d) {
            limit = limitOf(d);
            Press(d, IDCANCEL);
        });
        dlg.DoModal(0, ("C:\\" + std::string(300, 'd')).c_str());
        EXPECT_EQ(limit, 1u);
    }
    {
        CKemCreateAlbumDlg dlg(frame);
        UINT limit = 0;
        WhenDialogShows([&](HWND d) {
            limit = limitOf(d);
            ::SetWindowTextA(::FindWindowExA(d, nullptr, "Edit", nullptr), "plain");
            Press(d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(0, (env.scratch + "\\").c_str()), IDOK);
        EXPECT_EQ(limit, (UINT)(259 - env.scratch.size() - 1));
        CString made;
        ASSERT_TRUE(dlg.GetCreatedFolderName(made));
        EXPECT_EQ(Str(made), env.scratch + "\\plain");
        EXPECT_EQ(KemGetAlbumType(made), 0u);
    }
}

TEST_F(AlbumDialogs, RenameUsesTheTypedNameAndFollowsTheCurrentAlbum)
{
    struct Case {
        const char *old, *typed, *result;
    } cases[] = {
        {"C:\\A\\Trip.2003", "Holiday", "C:\\A\\Holiday"},
        {"C:\\A\\Trip.2003", "Holiday.2004", "C:\\A\\Holiday.2004"},
        {"C:\\A.b\\Trip", "Holiday.x", "C:\\A.b\\Holiday.x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(CKemRenameFolderDlg::GetNewFilePath(c.old, c.typed)), c.result);
    env.Group("Family", {"Trip"});
    std::string trip = env.albums + "\\Family\\Trip";
    KemSetAlbumValue("CurrentAlbum", trip.c_str());
    CKemAlbumCtrl owner;
    ASSERT_TRUE(owner.CreateKem(CRect(0, 0, 100, 100), frame, 1, WS_CHILD));
    // A change of letter case only is refused.
    {
        CKemRenameFolderDlg dlg(&owner);
        std::string message;
        WhenDialogShows([&](HWND d) {
            ::SetWindowTextA(::GetWindow(d, GW_CHILD) ? ::FindWindowExA(d, nullptr, "Edit", nullptr) : nullptr, "trip");
            PressOkRefused(d, &message);
        });
        EXPECT_EQ(dlg.DoModal(trip.c_str(), "Trip"), IDCANCEL);
        EXPECT_EQ(message, "The filename entered already exists.");
    }
    {
        CKemRenameFolderDlg dlg(&owner);
        WhenDialogShows([&](HWND d) {
            ::SetWindowTextA(::FindWindowExA(d, nullptr, "Edit", nullptr), "Holiday");
            Press(d, IDOK);
        });
        EXPECT_EQ(dlg.DoModal(trip.c_str(), "Trip"), IDOK);
    }
    EXPECT_TRUE(env.Exists(env.albums + "\\Family\\Holiday"));
    EXPECT_FALSE(env.Exists(trip));
    CString current;
    KemGetAlbumValue("CurrentAlbum", current);
    EXPECT_EQ(Str(current), env.albums + "\\Family\\Holiday");
}

TEST_F(AlbumDialogs, RenameAFolderOfTheTreeThroughItsShellFolder)
{
    auto listOf = [](const std::string& path) {
        WCHAR wide[MAX_PATH];
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
        LPITEMIDLIST pidl = nullptr;
        SHParseDisplayName(wide, nullptr, &pidl, 0, nullptr);
        CKemShellOperator::CItemIDList list;
        list.Attach(pidl);
        return list;
    };
    // The desktop cannot be renamed: no dialog at all.
    LPITEMIDLIST desktop = nullptr;
    ASSERT_EQ(S_OK, SHGetSpecialFolderLocation(nullptr, CSIDL_DESKTOP, &desktop));
    CString name;
    EXPECT_FALSE(CKemRenameFolderDlg::CanRename(desktop, name));
    CoTaskMemFree(desktop);
    env.Folder("Pics.2003");
    std::string old = env.Path("Pics.2003");
    CKemShellOperator::CItemIDList list = listOf(old);
    ASSERT_TRUE(CKemRenameFolderDlg::CanRename(list, name));
    EXPECT_EQ(Str(name), "Pics.2003");
    KemSetAlbumValue("CurrentFolder", old.c_str());
    // Refused, each with its message, the dialog staying open: a device
    // name, a letter, a change of case only. Then a name with dots, taken
    // as typed.
    std::vector<std::string> said;
    const char* typed[] = {"CON", "a:b", "pics.2003"};
    std::function<void(HWND, int)> step = [&](HWND d, int i) {
        ::SetWindowTextA(::FindWindowExA(d, nullptr, "Edit", nullptr), i < 3 ? typed[i] : "Holiday.2004");
        if (i < 3)
            WhenDialogShows([&, d, i](HWND box) {
                said.push_back(DialogText(box));
                Press(box, IDOK);
                WhenDialogShows([&, i](HWND again) { step(again, i + 1); });
            }, d);
        Press(d, IDOK);
    };
    CKemRenameFolderDlg dlg(frame);
    WhenDialogShows([&](HWND d) { step(d, 0); });
    EXPECT_EQ(dlg.DoModal((LPCITEMIDLIST)list), IDOK);
    ASSERT_EQ(said.size(), 3u);
    EXPECT_NE(said[1].find("Unable to use following letters."), std::string::npos) << said[1];
    EXPECT_EQ(said[2], "The filename entered already exists.");
    EXPECT_TRUE(env.Exists(env.Path("Holiday.2004")));
    EXPECT_FALSE(env.Exists(old));
    CString current;
    KemGetAlbumValue("CurrentFolder", current);
    EXPECT_EQ(Str(current), env.Path("Holiday.2004"));
}

TEST_F(AlbumDialogs, DateDialogTimeEdit)
{
    CKemDateModifyDlg dlg(frame);
    EXPECT_FALSE(dlg.SetDateTime("not a date"));
    ASSERT_TRUE(dlg.SetDateTime("2003:05:07 23:59:59"));
    ASSERT_TRUE(dlg.Create(KEMUIFRW_IDD_DIALOG, frame));
    CString text;
    dlg.m_wndTime.GetWindowText(text);
    EXPECT_EQ(Str(text), "23:59:59");
    struct Case {
        const char* before;
        int caret;
        int delta;
        const char* after;
        int selected;
    } cases[] = {
        {"23:59:59", 7, 1, "23:59:00", 6},   // seconds wrap without carry
        {"23:59:59", 0, 1, "00:59:59", 0},   // hours wrap
        {"10:00:00", 4, -1, "10:59:00", 3},
        {"7:5", 8, 1, "07:05:01", 6},        // after the end: seconds
    };
    for (const Case& c : cases) {
        dlg.m_wndTime.SetWindowText(c.before);
        dlg.m_wndTime.SetSel(c.caret, c.caret);
        dlg.m_wndTime.FluctuateText(c.delta);
        dlg.m_wndTime.GetWindowText(text);
        EXPECT_EQ(Str(text), c.after) << c.before;
        int s, e;
        dlg.m_wndTime.GetSel(s, e);
        EXPECT_EQ(s, c.selected) << c.before;
    }
    // Letters typed into the edit vanish.
    dlg.m_wndTime.SetWindowText("1a2:3b4");
    dlg.m_wndTime.CleanText();
    dlg.m_wndTime.GetWindowText(text);
    EXPECT_EQ(Str(text), "12:34");
    // OK takes only a whole time.
    dlg.m_wndTime.SetWindowText("12:34");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    char out[20];
    ASSERT_TRUE(dlg.GetDateTime(out, sizeof(out)));
    EXPECT_STREQ(out, "2003:05:07 23:59:59");
    dlg.m_wndTime.SetWindowText("12:34:56");
    dlg.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(dlg.GetDateTime(out, sizeof(out)));
    EXPECT_STREQ(out, "2003:05:07 12:34:56");
    EXPECT_FALSE(dlg.GetDateTime(out, 19));
    if (dlg.m_hWnd)
        dlg.DestroyWindow();
}

TEST_F(AlbumDialogs, DeleteOneByOneWithLinkedSoundsAndReportsWhatStayed)
{
    env.Folder("pics");
    for (const char* f : {"pics\\a.tsa", "pics\\a.wav", "pics\\b.tsa", "pics\\c.tsa", "pics\\c.wav"})
        env.File(f);
    CStringArray paths;
    for (const char* f : {"pics\\a.tsa", "pics\\b.tsa", "pics\\c.tsa"})
        paths.Add(env.Path(f).c_str());
    // Yes on the first, No on the second, Yes All on the third.
    CKemDeleteDlg dlg(frame);
    WhenDialogShows([&](HWND d) {
        SaveScreen(d, "delete");
        // One answer after the other, as a user gives them.
        for (int id : {IDYES, IDNO, IDOK})
            ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
    });
    EXPECT_EQ(dlg.DoModal(paths), IDOK);
    EXPECT_EQ(dlg.GetDeletedCount(), 2);
    EXPECT_FALSE(env.Exists("pics\\a.tsa"));
    EXPECT_FALSE(env.Exists("pics\\a.wav"));
    EXPECT_TRUE(env.Exists("pics\\b.tsa"));
    EXPECT_FALSE(env.Exists("pics\\c.tsa"));
    EXPECT_FALSE(env.Exists("pics\\c.wav"));
    // One file: No ends without deleting and says nothing was deleted.
    CStringArray one;
    one.Add(env.Path("pics\\b.tsa").c_str());
    CKemDeleteDlg single(frame);
    WhenDialogShows([&](HWND d) { Press(d, IDCANCEL); });
    EXPECT_EQ(single.DoModal(one), IDCANCEL);
    EXPECT_TRUE(env.Exists("pics\\b.tsa"));
    // A file held open by another program stays, and the dialog says so.
    HANDLE held = CreateFileA(env.Path("pics\\b.tsa").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    CKemDeleteDlg locked(frame);
    std::string report;
    WhenDialogShows([&](HWND d) {
        WhenDialogShows([&](HWND box) {
            report = DialogText(box);
            Press(box, IDOK);
        }, d);
        Press(d, IDOK);
    });
    EXPECT_EQ(locked.DoModal(one), IDCANCEL);
    CloseHandle(held);
    EXPECT_TRUE(env.Exists("pics\\b.tsa"));
    EXPECT_NE(report.find("b.tsa"), std::string::npos) << report;
}

} // namespace
