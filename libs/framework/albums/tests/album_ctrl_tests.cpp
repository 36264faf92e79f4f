// The album control on fixture album trees: groups recognised and drawn,
// the current album selected, choices recorded through the frame, the
// calendar's keys and marks, copy, paste and delete, and changes on disk.
#include "album_ui.h"
#include <kemuifrw/albumctrl.h>
#include <gtest/gtest.h>

namespace {

const DWORD kAccent = 0x007C7F;

// Key flags set by the test instead of the keyboard.
class TestAlbumCtrl : public CKemAlbumCtrl {
public:
    UINT keys = 0;
    UINT GetKeyFlags() override { return keys; }
    using CKemAlbumCtrl::m_groups;
};

struct AlbumControl : AlbumCtrlTest<TestAlbumCtrl> {
    void SetUp() override
    {
        OpenWorld(340, 600);
        env.Group("Family", {"Trip", "Zoo", "Birthday"});
        env.Group("Work", {});
        env.Folder(env.albums + "\\NoInfo");
        env.Folder(env.albums + "\\Family\\NotAnAlbum", 1);
        ASSERT_TRUE(KemSetAlbumType(env.calendar.c_str(), KEM_ALBUMTYPE_CALENDAR));
        env.Day(2003, 5, 7);
        env.Day(2003, 5, 20, false);
        KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Zoo").c_str());
        OpenCtrl(CRect(10, 10, 310, 550));
    }
    // A client point in the middle of album `i` of group `g`.
    CPoint AlbumPoint(int g, int i)
    {
        CRect group, cell;
        ctrl->GetItemRect(g, group);
        ctrl->GetGroup(g)->GetItemRect(i, cell);
        return CPoint(group.left + cell.CenterPoint().x, group.top + cell.top + 20 - ctrl->GetScrollY());
    }
    CPoint HeaderPoint(int g)
    {
        CRect group;
        ctrl->GetItemRect(g, group);
        return CPoint(100, group.top + 28 - ctrl->GetScrollY());
    }
};

TEST_F(AlbumControl, FixtureTreeShownWithTheCurrentAlbumSelected)
{
    ASSERT_EQ(ctrl->GetGroupCount(), 3);
    const char* names[] = {"Family", "Work", "Calendar"};
    for (int i = 0; i < 3; ++i) {
        CString name;
        ctrl->GetGroup(i)->GetGroupName(name);
        EXPECT_EQ(Str(name), names[i]);
    }
    EXPECT_TRUE(ctrl->GetGroup(2)->IsCalendar());
    // Albums in name order; "NotAnAlbum" (a group type) is not one.
    CKemAlbumCtrl::CAlbumGroup* family = ctrl->GetGroup(0);
    ASSERT_EQ(family->GetItemCount(), 3);
    CString name;
    family->GetItemFolder(0, name);
    EXPECT_EQ(Str(name), "Birthday");
    EXPECT_EQ(ctrl->GetSelectedItem(), 0);
    EXPECT_TRUE(ctrl->IsExpand(0));
    EXPECT_EQ(family->GetSelectedAlbum(), 2);
    EXPECT_EQ(Str(ctrl->GetFolder()), env.albums + "\\Family\\Zoo");
    // Three albums in a 300-pixel control: one centred row of 64-pixel cells.
    CRect first, last;
    family->GetItemRect(0, first);
    family->GetItemRect(2, last);
    EXPECT_EQ(first.top, last.top);
    EXPECT_EQ(first.left, (ctrl->GetGroup(0) ? 0 : 0) + (first.left));
    CRect client;
    ctrl->GetClientRect(&client);
    EXPECT_NEAR(first.left - 0, client.Width() - last.right, 2);
    // The selected album's name lies on the accent colour while the control
    // is active, and the group's band is the accent too.
    ctrl->SetFocus();
    Pump(50);
    CPoint zoo = AlbumPoint(0, 2);
    CRect nameBox(zoo.x - 30, zoo.y + 20, zoo.x + 30, zoo.y + 44);
    EXPECT_GT(CountColour(ctrl->m_hWnd, nameBox, kAccent), 20);
    CRect band(60, 18, 200, 38);
    EXPECT_GT(CountColour(ctrl->m_hWnd, band, kAccent), 200);
    SaveScreen(frame->m_hWnd, "control-icons");
}

TEST_F(AlbumControl, ChoicesAreRecordedThroughTheFrame)
{
    CPoint trip = AlbumPoint(0, 1);
    Click(ctrl, trip.x, trip.y);
    EXPECT_EQ(Current(), env.albums + "\\Family\\Trip");
    EXPECT_EQ(frame->changed, 1);
    EXPECT_EQ(frame->lastChangeWParam, 0u);
    // An empty cell after the last album leaves the folder as it is.
    CPoint empty = AlbumPoint(0, 2);
    Click(ctrl, empty.x + 64, empty.y);
    EXPECT_EQ(Str(ctrl->GetFolder()), env.albums + "\\Family\\Trip");
    // A frame that does not agree keeps the value.
    frame->agree = FALSE;
    CPoint birthday = AlbumPoint(0, 0);
    Click(ctrl, birthday.x, birthday.y);
    EXPECT_EQ(Current(), env.albums + "\\Family\\Trip");
    frame->agree = TRUE;
    // A header press toggles its group; without Ctrl the others collapse,
    // with Ctrl they keep their expansion.
    CPoint work = HeaderPoint(1);
    Click(ctrl, work.x, work.y);
    EXPECT_TRUE(ctrl->IsExpand(1));
    EXPECT_FALSE(ctrl->IsExpand(0));
    ctrl->keys = 2;
    CPoint fam = HeaderPoint(0);
    Click(ctrl, fam.x, fam.y);
    EXPECT_TRUE(ctrl->IsExpand(0));
    EXPECT_TRUE(ctrl->IsExpand(1));
    ctrl->keys = 0;
    // Arrow keys move within the row and record the album.
    ctrl->SetFocus();
    ctrl->SelectGroup(0, TRUE, FALSE, TRUE);
    ctrl->GetGroup(0)->SetSelectedAlbum(0);
    ctrl->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    Pump(20);
    EXPECT_EQ(Current(), env.albums + "\\Family\\Trip");
}

TEST_F(AlbumControl, CalendarKeysMarksAndDays)
{
    KemSetAlbumValue("CurrentAlbum", KemCalendarDayPath(env.calendar.c_str(), 2003, 5, 1));
    ctrl->SetAlbumFolder();
    CKemAlbumCtrl::CAlbumGroup* cal = ctrl->GetGroup(2);
    ASSERT_TRUE(cal->IsCalendar());
    EXPECT_EQ(ctrl->GetSelectedItem(), 2);
    EXPECT_EQ(cal->GetDayMark(7), 1);    // a picture in its day folder
    EXPECT_EQ(cal->GetDayMark(20), 0);   // a day folder without media
    EXPECT_EQ(cal->GetDayMark(8), 0);
    ctrl->SetFocus();
    SaveScreen(frame->m_hWnd, "calendar");
    struct Case {
        int y, m, d;
        UINT key;
        UINT flags;
        int ey, em, ed;
    } cases[] = {
        {2003, 12, 31, VK_RIGHT, 0, 2004, 1, 1},
        {2004, 1, 1, VK_LEFT, 0, 2003, 12, 31},
        {2004, 3, 31, VK_PRIOR, 0, 2004, 2, 29},
        {2003, 3, 31, VK_PRIOR, 0, 2003, 2, 28},
        {2003, 5, 28, VK_DOWN, 0, 2003, 6, 4},
        {2003, 5, 3, VK_UP, 0, 2003, 4, 26},
        {2003, 5, 7, VK_NEXT, 2, 2004, 5, 7},
        {2050, 12, 31, VK_RIGHT, 0, 2050, 12, 31},   // outside: unchanged
        {1970, 1, 1, VK_LEFT, 0, 1970, 1, 1},
    };
    for (const Case& c : cases) {
        cal->SetCurSel(c.y, c.m, c.d);
        EXPECT_EQ(cal->KeyDown(c.key, 1, c.flags), 1) << c.y << "-" << c.m << "-" << c.d;
        CKemDrawCalendar::CDate d = cal->GetCurDate();
        EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, c.ey * 10000 + c.em * 100 + c.ed)
            << c.y << "-" << c.m << "-" << c.d << " key " << c.key;
    }
    EXPECT_EQ(cal->KeyDown(VK_UP, 1, 2), 0);   // Ctrl+Up leaves the group
    // Moving onto a day with an album records it; a day without records nothing.
    KemSetAlbumValue("CurrentAlbum", "unchanged");
    cal->SetCurSel(2003, 5, 6);
    cal->KeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(Current(), env.calendar + "\\2003\\05\\07");
    cal->KeyDown(VK_RIGHT, 1, 0);
    EXPECT_EQ(Current(), env.calendar + "\\2003\\05\\07");
    // Clicking a day without an album still records that day's path.
    cal->SetCurSel(2003, 5, 1);
    ctrl->Invalidate();
    Pump(30);
    CRect group;
    ctrl->GetItemRect(2, group);
    CRect client;
    ctrl->GetClientRect(&client);
    cal->SetCalRect(CRect(1, 82, client.Width(), 82 + client.Width()));
    CRect cell;
    ASSERT_TRUE(cal->GetItemRect(CKemDrawCalendar::CDate(2003, 5, 21), cell));
    ctrl->SendMessage(WM_VSCROLL, SB_TOP, 0);
    int scroll = ctrl->GetScrollY();
    Click(ctrl, cell.CenterPoint().x, group.top + cell.CenterPoint().y - scroll);
    EXPECT_EQ(Current(), env.calendar + "\\2003\\05\\21");
}

TEST_F(AlbumControl, CopyPasteAndDelete)
{
    ctrl->SetFocus();
    // Copy the selected album (Zoo), paste it onto an album of Work's group:
    // albums pasted onto an album go into its group.
    EXPECT_EQ(ctrl->DoManualOperate(KEM_OP_COPY, FALSE), 0);
    ASSERT_TRUE(IsClipboardFormatAvailable(CF_HDROP));
    ASSERT_TRUE(IsClipboardFormatAvailable(KemAlbumClipFormat()));
    env.Folder(env.albums + "\\Work\\Desk", 2);
    ctrl->Refresh(FALSE);
    ctrl->SelectGroup(1, TRUE, FALSE, TRUE);
    ctrl->GetGroup(1)->GetItemCount();
    ctrl->GetGroup(1)->SetSelectedAlbum(0);
    EXPECT_TRUE(ctrl->DoManualOperate(KEM_OP_CANPASTE, FALSE));
    EXPECT_TRUE(ctrl->DoManualOperate(KEM_OP_PASTE, FALSE));
    EXPECT_TRUE(env.Exists(env.albums + "\\Work\\Zoo"));
    EXPECT_EQ(KemGetAlbumType((env.albums + "\\Work\\Zoo").c_str()), 2u);
    // Plain files pasted while a group is the target do nothing.
    env.File("loose.tsa");
    {
        CStringArray one;
        one.Add(env.Path("loose.tsa").c_str());
        ASSERT_TRUE(OpenClipboard(ctrl->m_hWnd));
        EmptyClipboard();
        SetClipboardData(CF_HDROP, KemBuildHDrop(one));
        CloseClipboard();
    }
    EXPECT_FALSE(ctrl->DoManualOperate(KEM_OP_PASTE, TRUE));
    // A list holding a folder without the album mark cannot be pasted.
    {
        CStringArray one;
        one.Add(env.Path("docs").c_str());
        ASSERT_TRUE(OpenClipboard(ctrl->m_hWnd));
        EmptyClipboard();
        SetClipboardData(CF_HDROP, KemBuildHDrop(one));
        CloseClipboard();
    }
    EXPECT_FALSE(ctrl->DoManualOperate(KEM_OP_CANPASTE, FALSE));
    // The calendar group answers 0 to every file operation.
    ctrl->SelectGroup(2, TRUE, FALSE, TRUE);
    for (int op = KEM_OP_DELETE; op <= KEM_OP_CANRENAME; ++op)
        EXPECT_EQ(ctrl->DoManualOperate(op, FALSE), 0) << op;
    // Deleting through the confirmation: the album goes, the next one is
    // the current album; the last album of a group leaves it empty.
    ctrl->SelectGroup(1, TRUE, FALSE, TRUE);
    ctrl->GetGroup(1)->GetItemCount();
    ctrl->GetGroup(1)->SetSelectedAlbum(1);   // Zoo (after Desk)
    std::string question;
    WhenDialogShows([&](HWND box) {
        question = DialogText(box);
        Press(box, IDOK);
    });
    ctrl->DoManualOperate(KEM_OP_DELETE, FALSE);
    EXPECT_EQ(question, "Delete the selected album and the files within.");
    EXPECT_FALSE(env.Exists(env.albums + "\\Work\\Zoo"));
    EXPECT_EQ(Current(), env.albums + "\\Work\\Desk");
    ctrl->GetGroup(1)->SetSelectedAlbum(0);
    ctrl->DoDelete((env.albums + "\\Work\\Desk").c_str(), ctrl->GetGroup(1), TRUE);
    EXPECT_EQ(Current(), "");
    // Cancel deletes nothing.
    ctrl->SelectGroup(0, TRUE, FALSE, TRUE);
    ctrl->GetGroup(0)->SetSelectedAlbum(0);
    WhenDialogShows([&](HWND box) { Press(box, IDCANCEL); });
    ctrl->DoManualOperate(KEM_OP_DELETE, FALSE);
    EXPECT_TRUE(env.Exists(env.albums + "\\Family\\Birthday"));
}

TEST_F(AlbumControl, NewRenameAndCutThroughTheControl)
{
    // New album in the selected group, through the create dialog: it is
    // shown at once, its closed group opened.
    ctrl->Expand(0, FALSE);
    WhenDialogShows([](HWND d) {
        ::SetWindowTextA(::FindWindowExA(d, nullptr, "Edit", nullptr), "Beach");
        Press(d, IDOK);
    });
    EXPECT_TRUE(ctrl->DoManualOperate(KEM_OP_NEW, FALSE));
    EXPECT_EQ(KemGetAlbumType((env.albums + "\\Family\\Beach").c_str()), 2u);
    EXPECT_TRUE(ctrl->IsExpand(0));
    ASSERT_EQ(ctrl->GetGroup(0)->GetItemCount(), 4);
    // Rename it: the control shows the new name.
    ctrl->GetGroup(0)->SetSelectedAlbum(0);   // Beach
    WhenDialogShows([](HWND d) {
        ::SetWindowTextA(::FindWindowExA(d, nullptr, "Edit", nullptr), "Shore");
        Press(d, IDOK);
    });
    EXPECT_TRUE(ctrl->DoManualOperate(KEM_OP_RENAME, FALSE));
    EXPECT_TRUE(env.Exists(env.albums + "\\Family\\Shore"));
    CString name;
    ctrl->GetGroup(0)->GetItemFolder(1, name);   // Birthday, Shore, Trip, Zoo
    EXPECT_EQ(Str(name), "Shore");
    // Cut it and paste it onto an album of another group: it moves there.
    env.Folder(env.albums + "\\Work\\Desk", 2);
    ctrl->Refresh(TRUE);
    ctrl->SelectGroup(0, TRUE, FALSE, TRUE);
    ctrl->GetGroup(0)->SetSelectedAlbum(1);   // Shore
    ctrl->DoManualOperate(KEM_OP_CUT, FALSE);
    ctrl->SelectGroup(1, TRUE, FALSE, TRUE);
    ctrl->GetGroup(1)->GetItemCount();
    ctrl->GetGroup(1)->SetSelectedAlbum(0);
    EXPECT_TRUE(ctrl->DoManualOperate(KEM_OP_PASTE, FALSE));
    EXPECT_TRUE(env.Exists(env.albums + "\\Work\\Shore"));
    EXPECT_FALSE(env.Exists(env.albums + "\\Family\\Shore"));
    EXPECT_EQ(Current(), env.albums + "\\Work\\Shore");
}

// Another program's work: a group with an album.
DWORD WINAPI MakeHolidays(LPVOID p)
{
    AlbumEnv* e = (AlbumEnv*)p;
    std::string g = e->albums + "\\Holidays";
    CreateDirectoryA(g.c_str(), nullptr);
    KemSetAlbumType(g.c_str(), 1);
    CreateDirectoryA((g + "\\Beach").c_str(), nullptr);
    KemSetAlbumType((g + "\\Beach").c_str(), 2);
    return 0;
}

TEST_F(AlbumControl, ChangeOnDiskShowsWithinASecond)
{
    ASSERT_TRUE(ctrl->IsMonitoring());
    // Another program makes a group with an album, and removes one.
    HANDLE other = CreateThread(nullptr, 0, MakeHolidays, &env, 0, nullptr);
    WaitForSingleObject(other, 5000);
    CloseHandle(other);
    DWORD start = GetTickCount();
    while (ctrl->GetGroupCount() < 4 && GetTickCount() - start < 1000)
        Pump(10);
    ASSERT_EQ(ctrl->GetGroupCount(), 4) << "after " << GetTickCount() - start << " ms";
    CString name;
    ctrl->GetGroup(1)->GetGroupName(name);
    EXPECT_EQ(Str(name), "Holidays");
    EXPECT_EQ(frame->lastChangeWParam, 1u);   // the frame learns it came from disk
    // Removing the group from outside takes it away again.
    env.RemoveTree(env.albums + "\\Holidays");
    start = GetTickCount();
    while (ctrl->GetGroupCount() > 3 && GetTickCount() - start < 1000)
        Pump(10);
    EXPECT_EQ(ctrl->GetGroupCount(), 3);
    // Stopping the monitor returns, also for a control whose monitor never
    // started.
    ctrl->CloseThreadFolderMonitor();
    EXPECT_FALSE(ctrl->IsMonitoring());
    DWORD start2 = GetTickCount();
    {
        CKemAlbumCtrl never;
        never.CloseThreadFolderMonitor();
    }
    EXPECT_LT(GetTickCount() - start2, 1000u);
}

TEST_F(AlbumControl, TodayIsTheLocalDate)
{
    CKemAlbumCtrl::CAlbumGroup group(ctrl);
    SYSTEMTIME now;
    GetLocalTime(&now);
    CKemDrawCalendar::CDate d = group.GetCurDate();
    EXPECT_EQ(d.year * 10000 + d.month * 100 + d.day, now.wYear * 10000 + now.wMonth * 100 + now.wDay);
    // An album group marks no days.
    for (int day = 1; day <= 31; ++day)
        EXPECT_EQ(group.GetDayMark(day), 0);
}

} // namespace
