// The album tree's calendar rows and the album pane's three views, switched
// by the view buttons, the tab and the registry.
#include "album_ui.h"
#include <kemuifrw/albumtree.h>
#include <gtest/gtest.h>

namespace {

struct AlbumTreeTest : AlbumWindowTest {
    void SetUp() override
    {
        OpenWorld(300, 620);
        env.Group("Family", {"Trip", "Zoo"});
        env.Group("Work", {"Desk"});
        ASSERT_TRUE(KemSetAlbumType(env.calendar.c_str(), KEM_ALBUMTYPE_CALENDAR));
        env.Day(2003, 5, 7);
        env.Day(2003, 5, 9);
        env.Day(2003, 6, 1, false);   // a month without media
        env.Day(2004, 2, 2, false);   // a year without media
        env.Day(2004, 3, 3);
        KemSetAlbumValue("CurrentAlbum", (env.albums + "\\Family\\Zoo").c_str());
    }
};

TEST_F(AlbumTreeTest, CalendarRowsHoldOnlyDaysWithMedia)
{
    CKemAlbumTree tree;
    ASSERT_TRUE(tree.CreateKem(CRect(10, 10, 280, 560), frame, 1, WS_CHILD | WS_VISIBLE));
    tree.Refresh(TRUE);
    tree.SetAlbumFolder();
    ASSERT_EQ(tree.GetGroupCount(), 3);
    auto* cal = static_cast<CAlbumTreeGroup*>(tree.GetGroup(2));
    ASSERT_TRUE(cal->IsCalendar());
    tree.SelectGroup(2, TRUE, FALSE, TRUE);
    // Years 2003 and 2004 (collapsed): 2004 shows because of March.
    EXPECT_EQ(cal->RowCount(), 2);
    EXPECT_EQ(cal->GetRoot()->CountRows(FALSE), 7);   // 2003, May, 7, 9; 2004, March, 3
    CCalendarTreeNode* y2003 = cal->GetRoot()->GetNodeAt(0);
    ASSERT_TRUE(y2003);
    EXPECT_EQ(y2003->m_nValue, 2003);
    // Clicking a year row toggles it and records nothing.
    KemSetAlbumValue("CurrentAlbum", "before");
    CRect group;
    tree.GetItemRect(2, group);
    Click(&tree, 60, group.top + 28 + 12);
    EXPECT_EQ(cal->RowCount(), 3);   // 2003, May, 2004
    EXPECT_EQ(Current(), "before");
    Click(&tree, 60, group.top + 28 + 25 + 12);   // May
    EXPECT_EQ(cal->RowCount(), 5);
    EXPECT_EQ(Current(), "before");
    Click(&tree, 60, group.top + 28 + 50 + 12);   // the 7th
    EXPECT_EQ(Current(), env.calendar + "\\2003\\05\\07");
    // The arrow keys record any row they reach.
    EXPECT_EQ(cal->KeyDown(VK_UP, 1, 0), 1);
    EXPECT_EQ(Current(), env.calendar + "\\2003\\05");
    EXPECT_EQ(cal->KeyDown(VK_LEFT, 1, 0), 1);   // collapses May
    EXPECT_EQ(cal->RowCount(), 3);
    // The selection follows the current album.
    KemSetAlbumValue("CurrentAlbum", (env.calendar + "\\2004\\03\\03").c_str());
    tree.SetAlbumFolder();
    CCalendarTreeNode* sel = cal->GetRoot()->GetSelected();
    ASSERT_TRUE(sel);
    int y, m, d;
    sel->GetDate(&y, &m, &d);
    EXPECT_EQ(y * 10000 + m * 100 + d, 20040303);
}

// The calendar rows by date, by point and by selection, and the folder
// forms of the nodes and groups as item-ID lists, agreeing with the paths.
TEST_F(AlbumTreeTest, CalendarRowsByDatePointAndSelectionAndFoldersAsItemLists)
{
    CKemAlbumTree tree;
    ASSERT_TRUE(tree.CreateKem(CRect(10, 10, 280, 560), frame, 1, WS_CHILD | WS_VISIBLE));
    tree.Refresh(TRUE);
    tree.SetAlbumFolder();
    auto* cal = static_cast<CAlbumTreeGroup*>(tree.GetGroup(2));
    ASSERT_TRUE(cal && cal->IsCalendar());
    tree.SelectGroup(2, TRUE, FALSE, TRUE);
    CCalendarTreeNode* root = cal->GetRoot();
    // Collapsed: a date shows as far as its year (a month without media
    // too); a date of a year not shown, nowhere.
    struct Case {
        int y, m, d, row;
    } collapsed[] = {{2003, 5, 9, 0}, {2004, 3, 3, 1}, {2004, 2, 2, 1}, {1999, 1, 1, -1}, {2003, 0, 0, 0}};
    for (const Case& c : collapsed)
        EXPECT_EQ(root->RowOfDate(c.y, c.m, c.d), c.row) << c.y << "-" << c.m << "-" << c.d;
    root->FindChild(2003, 0, 0)->SetExpand(2);
    root->FindChild(2003, 0, 0)->FindChild(2003, 5, 0)->SetExpand(2);
    // 2003, May, 7, 9, 2004.
    Case open[] = {{2003, 5, 9, 3}, {2003, 5, 7, 2}, {2003, 6, 1, 0}, {2004, 3, 3, 4}, {2003, 5, 8, 1}};
    for (const Case& c : open)
        EXPECT_EQ(root->RowOfDate(c.y, c.m, c.d), c.row) << c.y << "-" << c.m << "-" << c.d;
    // Rows by point: 25 pixels each from the first row's top.
    int top = -1, row = -1;
    EXPECT_EQ(root->RowHitTest(5, 0), 0);
    EXPECT_EQ(root->RowHitTest(5, 74), 2);
    EXPECT_EQ(root->RowHitTest(5, 125), -1);   // below the last row
    EXPECT_EQ(root->RowHitTest(5, -1), -1);
    CCalendarTreeNode* node = root->HitTest(5, 80, &top, &row);
    ASSERT_TRUE(node);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(top, 75);
    EXPECT_EQ(node->m_nValue, 9);
    EXPECT_EQ(root->HitTest(5, 500, &top, &row), nullptr);
    EXPECT_EQ(row, -1);
    // Selection by row.
    EXPECT_TRUE(root->SelectRow(2));
    EXPECT_EQ(root->GetSelectedRow(), 2);
    EXPECT_FALSE(root->SelectRow(9));
    EXPECT_EQ(root->GetSelectedRow(), 2);
    root->ClearSelection();
    EXPECT_EQ(root->GetSelectedRow(), -1);
    // A node's folder as a list, set from one and compared with one.
    CCalendarTreeNode* day = root->GetNodeAt(3);
    CKemShellOperator::CItemIDList list = day->GetFolder();
    CString path;
    ASSERT_TRUE(list.GetPath(path));
    EXPECT_EQ(std::string(path), env.calendar + "\\2003\\05\\09");
    EXPECT_TRUE(day->CompareFolder(list));
    EXPECT_FALSE(root->GetNodeAt(2)->CompareFolder(list));
    CCalendarTreeNode copy(CCalendarTreeNode::DAY, cal, nullptr);
    EXPECT_TRUE(copy.SetFolder(nullptr, list));
    EXPECT_EQ(copy.m_nValue, 9);
    EXPECT_TRUE(copy.CompareFolder(list));

    // An album group's albums as lists in name order, freed by the group.
    auto* family = tree.GetGroup(0);
    CPtrArray lists;
    ASSERT_TRUE(family->GetAlbumIdlArray(lists));
    ASSERT_EQ(lists.GetSize(), 2);
    std::vector<std::string> names;
    for (INT_PTR i = 0; i < lists.GetSize(); ++i) {
        CString p;
        ASSERT_TRUE(CKemShellOperator::CItemIDList((LPCITEMIDLIST)lists[i]).GetPath(p));
        names.push_back((LPCSTR)p);
    }
    EXPECT_EQ(names, (std::vector<std::string>{env.albums + "\\Family\\Trip", env.albums + "\\Family\\Zoo"}));
    // Selecting by list equals selecting by path; the group and the
    // control's folder are found and read as lists.
    CKemShellOperator::CItemIDList zoo((LPCITEMIDLIST)lists[1]);
    family->SelectAlbum(zoo);
    EXPECT_EQ(family->GetSelectedAlbum(), 1);
    CKemShellOperator::CItemIDList selected;
    ASSERT_TRUE(family->GetSelectedItemFolder(selected));
    EXPECT_TRUE(selected == zoo);
    CKemAlbumCtrl::CAlbumGroup::DeleteContents(lists);
    EXPECT_EQ(lists.GetSize(), 0);
    CKemShellOperator::CItemIDList group;
    ASSERT_TRUE(CKemShellOperator::ListOfPath((env.albums + "\\Family").c_str(), group));
    EXPECT_EQ(tree.SearchGroup(group), family);
    tree.SetControlFolder((env.albums + "\\Family\\Zoo").c_str());
    CKemShellOperator::CItemIDList folder;
    ASSERT_TRUE(tree.GetSelectedAlbumFolder(folder));
    EXPECT_TRUE(folder == zoo);
    EXPECT_FALSE(tree.SetFolder(folder));   // the folder follows the selection only
}

// The pane keeps its background off its children's shapes, but only where
// each child's window is: a shape reaching past its window would leave
// whatever was drawn there before (such as the film strip) unerased.
struct ClipProbePane : CKemAlbumPaneWnd {
    // The part of the pane's region outside every child window, empty
    // when the region keeps to them.
    bool RegionKeepsToChildren(std::string* why)
    {
        HRGN clip = (HRGN)m_rgnClip.GetSafeHandle();
        if (!clip)
            return true;
        HRGN windows = ::CreateRectRgn(0, 0, 0, 0);
        for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
            if (!::IsWindowVisible(c))
                continue;
            CRect r;
            ::GetWindowRect(c, &r);
            ScreenToClient(&r);
            HRGN one = ::CreateRectRgnIndirect(&r);
            ::CombineRgn(windows, windows, one, RGN_OR);
            ::DeleteObject(one);
        }
        HRGN outside = ::CreateRectRgn(0, 0, 0, 0);
        int kind = ::CombineRgn(outside, clip, windows, RGN_DIFF);
        RECT box = {};
        ::GetRgnBox(outside, &box);
        ::DeleteObject(outside);
        ::DeleteObject(windows);
        char text[96];
        snprintf(text, sizeof text, "outside the children: %ld,%ld-%ld,%ld", box.left, box.top, box.right, box.bottom);
        *why = text;
        return kind == NULLREGION;
    }
};

TEST_F(AlbumTreeTest, PaneRegionKeepsToItsChildrenInEveryView)
{
    KemSetAlbumValue("AlbumType", (DWORD)0);
    KemSetAlbumValue("AlbumMode", (DWORD)0);
    KemSetAlbumValue("CurrentFolder", env.scratch.c_str());
    ClipProbePane pane;
    ASSERT_TRUE(pane.CreateKem(CRect(0, 0, 280, 580), frame, 1, WS_CHILD | WS_VISIBLE));
    Pump(50);
    std::string why;
    EXPECT_TRUE(pane.RegionKeepsToChildren(&why)) << "icons: " << why;
    pane.m_wndPanel.SendMessage(WM_COMMAND, MAKEWPARAM(503, BN_CLICKED), 0);
    Pump(50);
    EXPECT_TRUE(pane.RegionKeepsToChildren(&why)) << "tree: " << why;
    CRect strip;
    pane.m_wndTab.GetClientRect(&strip);
    Click(&pane.m_wndTab, strip.right - 10, strip.Height() / 2);
    Pump(50);
    ASSERT_EQ(pane.GetView(), 1);
    EXPECT_TRUE(pane.RegionKeepsToChildren(&why)) << "media: " << why;
    // Smaller and larger: the region follows.
    for (int h : {300, 640}) {
        pane.MoveWindow(0, 0, 280, h);
        Pump(20);
        EXPECT_TRUE(pane.RegionKeepsToChildren(&why)) << h << ": " << why;
    }
    pane.DestroyWindow();
}

TEST_F(AlbumTreeTest, PaneSwitchesItsThreeViews)
{
    KemSetAlbumValue("AlbumType", (DWORD)0);
    KemSetAlbumValue("AlbumMode", (DWORD)0);
    CKemAlbumPaneWnd pane;
    ASSERT_TRUE(pane.CreateKem(CRect(0, 0, 280, 580), frame, 1, WS_CHILD | WS_VISIBLE));
    Pump(50);
    EXPECT_EQ(pane.GetView(), 0);
    EXPECT_EQ(pane.GetViewWnd(), (CWnd*)&pane.m_wndAlbumCtrl);
    CString text;
    pane.m_wndNew.GetWindowText(text);
    EXPECT_EQ(Str(text), "New Album");
    EXPECT_TRUE(pane.m_wndAlbumCtrl.IsExpand(0));
    SaveScreen(frame->m_hWnd, "pane-icons");
    // The tree button: the tree shows with the same groups expanded.
    pane.m_wndPanel.SendMessage(WM_COMMAND, MAKEWPARAM(503, BN_CLICKED), 0);
    Pump(50);
    EXPECT_EQ(pane.GetView(), 2);
    EXPECT_TRUE(pane.m_wndAlbumTree.IsWindowVisible());
    EXPECT_FALSE(pane.m_wndAlbumCtrl.IsWindowVisible());
    EXPECT_TRUE(pane.m_wndAlbumTree.IsExpand(0));
    EXPECT_FALSE(pane.m_wndAlbumTree.IsExpand(1));
    DWORD mode = 0, type = 9;
    KemGetAlbumValue("AlbumMode", &mode);
    KemGetAlbumValue("AlbumType", &type);
    EXPECT_EQ(mode, 2u);
    EXPECT_EQ(type, 2u);
    SaveScreen(frame->m_hWnd, "pane-tree");
    // A click on the strip's swap part: the "Media" view, its button reads
    // "New Folder".
    KemSetAlbumValue("CurrentFolder", env.scratch.c_str());
    CRect strip;
    pane.m_wndTab.GetClientRect(&strip);
    Click(&pane.m_wndTab, strip.right - 10, strip.Height() / 2);
    Pump(50);
    EXPECT_EQ(pane.GetView(), 1);
    EXPECT_EQ(pane.GetViewWnd(), (CWnd*)&pane.m_wndFolderTree);
    EXPECT_TRUE(pane.m_wndFolderTree.IsWindowVisible());
    EXPECT_FALSE(pane.IsAlbumMode());
    pane.m_wndNew.GetWindowText(text);
    EXPECT_EQ(Str(text), "New Folder");
    EXPECT_FALSE(pane.m_wndIconView.IsWindowVisible());
    KemGetAlbumValue("AlbumType", &type);
    EXPECT_EQ(type, 1u);
    SaveScreen(frame->m_hWnd, "pane-media");
    // An operation sent to the pane goes to the view it shows: Copy takes
    // the folder tree's folder, not an album.
    if (::OpenClipboard(frame->m_hWnd)) {
        ::EmptyClipboard();
        ::CloseClipboard();
    }
    pane.SendMessage(WM_KEM_DOMANUALOPERATE, KEM_OP_COPY, 0);
    COleDataObject clip;
    CStringArray copied;
    ASSERT_TRUE(clip.AttachClipboard());
    ASSERT_TRUE(CKemDropTarget::GetDropFiles(&clip, copied));
    ASSERT_EQ(copied.GetSize(), 1);
    EXPECT_EQ(Str(copied[0]), env.scratch);
    // The registry leads the pane back to the album tree.
    KemSetAlbumValue("AlbumType", (DWORD)2);
    pane.SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    EXPECT_EQ(pane.GetView(), 2);
    pane.DestroyWindow();
    // Starting with "AlbumType" 1 shows "Media" first.
    KemSetAlbumValue("AlbumType", (DWORD)1);
    CKemAlbumPaneWnd media;
    ASSERT_TRUE(media.CreateKem(CRect(0, 0, 280, 580), frame, 2, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(media.GetView(), 1);
    media.m_wndNew.GetWindowText(text);
    EXPECT_EQ(Str(text), "New Folder");
    media.DestroyWindow();
}

} // namespace
