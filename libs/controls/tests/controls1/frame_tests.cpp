// The skinned frame and its menu bar: the bar's menu interface and its
// checks, item geometry, the drop-down list's keys and mouse, the keyboard
// road from Alt to a command, the frame's parts, sizing limits, caption
// buttons, closing, and what it all looks like.
#include <gtest/gtest.h>
#include "harness.h"

namespace {

const UINT kOpen = 3001, kSave = 3002, kPrint = 3003, kRename = 3005;
const UINT kViewId = 100;
const UINT kRotate = 3101, kResize = 3102, kShow = 3200, kHelp = 3300, kMenu = 3400;

// The last two numbers are the cell size in pixels. The tool bar items use cells of 50 by 50 and
// the rows of the lists cells of 42 by 42. A picture number given to InsertMenu or AppendMenuItem
// selects a cell in one of these.
const tagKemImageList kToolBar = {nullptr, "KEMUIB_TOOLBAR", 50, 50};
const tagKemImageList kToolMenu = {nullptr, "KEMUIB_TOOLMENU", 42, 42};

// A frame that records the commands that reach it and, when asked,
// records WM_CLOSE instead of closing. Row kRename is disabled by its
// command-update handler.
class TestFrame : public CKemFrameWnd {
public:
    // Ids in order of arrival. Shared() empties the list at the start of each test that uses the
    // frame.
    std::vector<UINT> commands;
    // Off by default, so WM_CLOSE takes its normal way through the frame unless a test asks for
    // the recording.
    bool recordClose = false;
    int closes = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // A high word of 0 is a menu command, while most control notifications carry a code there.
        // The command is only noted and still goes on to the base class.
        if (message == WM_COMMAND && HIWORD(wParam) == 0)
            commands.push_back(LOWORD(wParam));
        if (message == WM_CLOSE && recordClose) {
            ++closes;
            return 0;
        }
        return CKemFrameWnd::WindowProc(message, wParam, lParam);
    }

protected:
    // The result is visible in the open list, where this row carries MF_GRAYED and the arrow keys
    // pass over it.
    void OnUpdateRename(CCmdUI* ui) { ui->Enable(FALSE); }
    void OnUpdateSave(CCmdUI* ui) { ui->Enable(TRUE); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestFrame, CKemFrameWnd)
    ON_UPDATE_COMMAND_UI(kRename, OnUpdateRename)
    ON_UPDATE_COMMAND_UI(kSave, OnUpdateSave)
END_MESSAGE_MAP()

// A child window that answers the frame's closing question.
struct CloseWitness : CWnd {
    bool refuse = false;
    int asked = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The answer travels through the int that lParam points to, where 1 means no. The return
        // value is 0 in both cases and says nothing.
        if (message == WM_KEM_QUERYCLOSE) {
            ++asked;
            if (refuse)
                *(int*)lParam = 1;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// Pictures of the catalogue in the screenshot: a sky over the sea, or a
// sunset, drawn from formulas.
class PhotoCatalog : public CKemImgCatalogCtrl {
public:
    // Made in the constructor and deleted in the destructor. GetItemInfo only lends the handles
    // out, so they must stay valid as long as the control can paint.
    HBITMAP pictures[3] = {};
    PhotoCatalog()
    {
        for (int i = 0; i < 3; ++i) {
            void* bits = nullptr;
            pictures[i] = KemCreateDIBSection(120, 90, 32, &bits);
            DWORD* px = (DWORD*)bits;
            for (int y = 0; y < 90; ++y)
                for (int x = 0; x < 120; ++x) {
                    int r, g, b;
                    // The horizon is at row 50. In the third picture it becomes a row of slopes:
                    // (x % 40) / 4 climbs from 0 to 9 and starts again every 40 pixels.
                    bool sky = y < 50 + (i == 2 ? (x % 40) / 4 : 0);
                    if (sky) {
                        // No clamping is needed in these formulas. Sky rows end at 58, so 120 + y
                        // stays below 180, and the largest red is 240 - 0.
                        r = i == 1 ? 240 - y : 120 + y;
                        g = i == 1 ? 150 + y / 2 : 180 + y / 2;
                        b = i == 1 ? 110 + y : 235;
                    } else {
                        r = i == 2 ? 70 + (x & 7) : 20;
                        g = i == 2 ? 120 + (y & 7) : 90 + (90 - y);
                        b = i == 2 ? 50 : 140 + (90 - y);
                    }
                    // A disc around (84, 30) with a radius just under 9 pixels, painted over
                    // whatever the sky formula gave.
                    int dx = x - 84, dy = y - 30;
                    if (dx * dx + dy * dy < 80)
                        r = 255, g = 236, b = 160;
                    // The bitmap's rows are stored from the bottom up, so picture row 0 goes to
                    // memory row 89. Each pixel is a DWORD with red in bits 16 to 23 and blue in
                    // the lowest byte.
                    px[(89 - y) * 120 + x] = (DWORD)(r << 16 | g << 8 | b);
                }
        }
    }
    ~PhotoCatalog() override
    {
        for (HBITMAP b : pictures)
            ::DeleteObject(b);
    }
    int GetItemInfo(int, tagKemICItem* item, tagKemICCItemInfo* info) override
    {
        // Item numbers repeat the three pictures, so items 0, 3 and 6 look alike. Their names
        // still differ: item 0 is IMG_0101.JPG and item 3 is IMG_0104.JPG.
        info->hBitmap = pictures[item->dwData % 3];
        info->crText = RGB(0, 0, 0);
        wsprintfA(info->szText, "IMG_%04lu.JPG", (unsigned long)item->dwData + 101);
        return 1;
    }
};

// The view: a splitter with an album tree and a catalogue of pictures.
void FillView(CKemSplitterWnd* split)
{
    CWnd* left = split->GetPane(0, 0);
    CWnd* right = split->GetPane(0, 1);
    RECT lr, rr;
    // The controls get a fixed size from the panes as they are now. The frame must therefore have
    // its final size before this function runs.
    left->GetClientRect(&lr);
    right->GetClientRect(&rr);
    auto* tree = new CKemTreeCtrl;
    // The nodes are hung under the root before the tree has a window. Expanding and selecting
    // follow after CreateKem, with the node pointers cast to HTREEITEM.
    auto* albums = AddTreeNode(&tree->m_root, "Albums", false);
    AddTreeNode(albums, "Summer 2025");
    auto* coast = AddTreeNode(albums, "Coast walk");
    AddTreeNode(albums, "Winter 2025");
    auto* folders = AddTreeNode(&tree->m_root, "Folders", false);
    AddTreeNode(folders, "Pictures");
    AddTreeNode(folders, "Scans");
    InflateRect(&lr, -6, -6);
    tree->CreateKem(lr, left, 1, WS_CHILD | WS_VISIBLE);
    tree->Expand((HTREEITEM)albums, TVE_EXPAND);
    tree->Expand((HTREEITEM)folders, TVE_EXPAND);
    tree->SelectItem((HTREEITEM)coast);
    auto* catalog = new PhotoCatalog;
    InflateRect(&rr, -6, -6);
    catalog->CreateKem(rr, right, 2, WS_CHILD | WS_VISIBLE);
    // The inserts pass FALSE, and one Invalidate after the loop repaints for all nine items.
    for (int i = 0; i < 9; ++i)
        catalog->InsertItem(i, tagKemICItem{0, 0, (DWORD)i}, FALSE);
    catalog->Invalidate();
}

// The shared frame's window size. The expected places in the tests are worked out from these two
// values, so a test that resizes the frame has to bring it back.
const int kW = 720, kH = 480;

// File (list: Open, Save, separator, Rename (disabled by the frame),
// Print), Edit (list: Rotate, Resize), Slide show (a command), Help
// (right-justified command).
void FillBar(CKemToolBar& bar)
{
    // The items come first because AppendMenuItem addresses them by position, and only an item
    // inserted with MF_POPUP has a list to append to.
    bar.InsertMenu(0, MF_POPUP, 1, "File", &kToolBar, 3);
    bar.InsertMenu(1, MF_POPUP, 2, "Edit", &kToolBar, 2);
    bar.InsertMenu(2, 0, kShow, "Slide show", &kToolBar, 12);
    bar.InsertMenu(3, MF_RIGHTJUSTIFY, kHelp, "Help", &kToolBar, 6);
    bar.AppendMenuItem(0, 0, kOpen, "Open...", &kToolMenu, 19);
    bar.AppendMenuItem(0, 0, kSave, "Save as...", &kToolMenu, 49);
    // A null text makes a separator. It takes no row number, so Rename is row 2 and Print row 3.
    bar.AppendMenuItem(0, 0, 0, nullptr, nullptr, 0);
    bar.AppendMenuItem(0, 0, kRename, "Rename", &kToolMenu, 21);
    bar.AppendMenuItem(0, 0, kPrint, "Print", &kToolMenu, 39);
    bar.AppendMenuItem(1, 0, kRotate, "Rotate", &kToolMenu, 34);
    bar.AppendMenuItem(1, 0, kResize, "Resize", &kToolMenu, 33);
}

// One frame for the tests: hiding or destroying a shown top-level window
// costs Wine two seconds without a window manager.
TestFrame& Shared()
{
    // The order matters: CreateKem makes the tool bar that FillBar needs, the splitter needs its
    // panes before they can be filled, and the frame is sized before FillView reads the pane
    // sizes. Frame, splitter, tree and catalogue are made with new and not deleted here.
    static TestFrame* frame = [] {
        auto* f = new TestFrame;
        f->CreateKem("Edit photos");
        auto* split = new CKemSplitterWnd;
        split->CreateStatic(f, 1, 2, WS_CHILD | WS_VISIBLE, kViewId);
        split->CreateView(0, 0, RUNTIME_CLASS(CKemPaneWnd), CSize(190, 0), nullptr);
        split->CreateView(0, 1, RUNTIME_CLASS(CKemPaneWnd), CSize(0, 0), nullptr);
        f->SetToolCaptionImg(nullptr, nullptr, 15);
        f->SetSystemCommanBtn("Menu", kMenu, 50);
        FillBar(*f->GetToolBar());
        // below the shared parent window of the other tests, which as a
        // popup stays above captioned windows here
        f->SetWindowPos(&CWnd::wndTop, 40, 520, kW, kH, SWP_SHOWWINDOW);
        FillView(split);
        f->SetForegroundWindow();
        Pump(50);
        return f;
    }();
    // The frame is kept from test to test, so the records of the previous one are cleared on every
    // call.
    frame->commands.clear();
    frame->recordClose = false;
    return *frame;
}

LPARAM ScreenAt(HWND hwnd, int x, int y)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return Pt(r.left + x, r.top + y);
}

// A window point as the client coordinates of a mouse message.
LPARAM ClientAt(HWND hwnd, int x, int y)
{
    // Points in the caption come out negative. The close button at window point (700, 10) is
    // client point (698, -14), since the client area begins at (2, 24).
    RECT r;
    GetWindowRect(hwnd, &r);
    POINT p = {r.left + x, r.top + y};
    ScreenToClient(hwnd, &p);
    return Pt(p.x, p.y);
}

LPARAM Centre(const RECT& r)
{
    return Pt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// A drop-down list of its own, hidden, for the keys and the mouse.
struct Box {
    CKemPopupMenuBox box;
    // An id of -1 stands for a list that belongs to no bar item, while 0 and up name the item. The
    // Left and Right keys act differently for the two.
    explicit Box(CWnd* owner, int id = -1, std::initializer_list<std::pair<const char*, UINT>> rows = {})
        : box(owner)
    {
        for (auto& r : rows) {
            tagKemPopupMenuItem item = {};
            // Ids count from 100 by the rows so far, and separators aren't counted. In A, B,
            // separator, C the ids of B and C are 101 and 102, and the separator shares 102 with
            // C.
            item.nID = 100 + (UINT)box.GetItemCount();
            item.nFlags = r.second;
            item.pszText = (LPSTR)r.first;
            item.bShared = TRUE;
            box.AppendMenu(item);
        }
        // Created after its rows are in place, and without WS_VISIBLE, so the tests can send it
        // messages without a list appearing on the screen.
        box.CreateKem(POINT{700, 600}, id, WS_POPUP);
    }
    ~Box()
    {
        // Enter or a click may have closed the list already, and then there is no window left to
        // destroy.
        if (box.m_hWnd)
            box.DestroyWindow();
    }
    int Key(UINT key)
    {
        // SendMessage returns after the key has been handled, so the selection read next is the
        // new one. This also works after Enter has closed the window, because the box object
        // itself remains.
        box.SendMessage(WM_KEYDOWN, key, 0);
        return box.GetSelectedItem();
    }
};

}  // namespace

TEST(MenuBar, InsertPositionsAndChecksOfEveryIndex)
{
    // The bar has no window in this test. The menu interface works on the item data alone.
    CKemToolBar bar;
    EXPECT_TRUE(bar.InsertMenu(0, 0, 11, "B", &kToolBar, 0));
    // Inserting at 0 moves B to position 1. With C added at the end the order is A, B, C, which
    // the three states below confirm.
    EXPECT_TRUE(bar.InsertMenu(0, MF_POPUP, 10, "A", &kToolBar, 0)) << "position 0: first";
    EXPECT_TRUE(bar.InsertMenu(2, MF_GRAYED, 12, "C", &kToolBar, 0)) << "position count: last";
    EXPECT_FALSE(bar.InsertMenu(4, 0, 13, "D", &kToolBar, 0)) << "past the end";
    EXPECT_FALSE(bar.InsertMenu(1, 0, 13, nullptr, &kToolBar, 0)) << "no text";
    ASSERT_EQ(bar.GetMenuItemCount(), 3);
    EXPECT_EQ(bar.GetMenuState(0), (UINT)MF_POPUP);
    EXPECT_EQ(bar.GetMenuState(1), 0u);
    EXPECT_EQ(bar.GetMenuState(2), (UINT)MF_GRAYED);

    // Indexes that name no item, and items without a list, fail and
    // change nothing.
    EXPECT_EQ(bar.GetMenuState(3), (UINT)-1);
    // As an unsigned number, -1 is the largest possible index; as a signed one it lies before the
    // first item. Both readings must be refused.
    EXPECT_EQ(bar.GetMenuState((UINT)-1), (UINT)-1);
    EXPECT_FALSE(bar.AppendMenuItem(3, 0, 1, "x", nullptr, 0));
    EXPECT_FALSE(bar.AppendMenuItem(1, 0, 1, "x", nullptr, 0)) << "no list";
    // The 0x01 selects the flags as the part to change. The null text is then ignored, as the
    // successful call at the end of this test shows.
    EXPECT_FALSE(bar.ModifyMenu(3, 0x01, MF_GRAYED, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(bar.ModifyMenu((UINT)-1, 0x01, MF_GRAYED, 0, nullptr, nullptr, 0));
    EXPECT_FALSE(bar.RemoveAllMenuItem(-1));
    EXPECT_FALSE(bar.RemoveAllMenuItem(3));
    EXPECT_FALSE(bar.RemoveAllMenuItem(1)) << "no list";
    // The count and states are read again to prove that the refused calls left nothing half done.
    EXPECT_EQ(bar.GetMenuItemCount(), 3);
    EXPECT_EQ(bar.GetMenuState(0), (UINT)MF_POPUP);
    EXPECT_EQ(bar.GetMenuState(2), (UINT)MF_GRAYED);

    EXPECT_TRUE(bar.AppendMenuItem(0, 0, 1, "row", &kToolMenu, 0));
    EXPECT_TRUE(bar.RemoveAllMenuItem(0));
    // Flags of 0 under the same mask take MF_GRAYED away again.
    EXPECT_TRUE(bar.ModifyMenu(2, 0x01, 0, 0, nullptr, nullptr, 0));
    EXPECT_EQ(bar.GetMenuState(2), 0u);
}

TEST(MenuBar, ItemCellsFromTheLeftAndRightJustified)
{
    CKemToolBar* bar = Shared().GetToolBar();
    RECT client;
    bar->GetClientRect(&client);
    // 720 - 4 - 223 = 493 pixels. The 4 is the frame's two sides and the 223 the block at the top
    // left.
    ASSERT_EQ(client.right, kW - 4 - 223);
    ASSERT_EQ(client.bottom, 62);
    int W = client.right;
    // Help is the fourth of four and right-justified: it ends 10 pixels
    // from the right.
    struct Case {
        // Cells are 50 wide and start every 78 pixels from 42: 42, 120, 198. The fourth would
        // start at 276 by that rule, but right-justified it runs from 433 to 483.
        int index;
        RECT cell;
    } cases[] = {{0, {42, 0, 92, 62}}, {1, {120, 0, 170, 62}}, {2, {198, 0, 248, 62}}, {3, {W - 60, 0, W - 10, 62}}};
    for (const Case& c : cases) {
        RECT r;
        ASSERT_TRUE(bar->GetItemRect(c.index, &r));
        EXPECT_TRUE(EqualRect(&r, &c.cell)) << c.index << ": " << r.left << "," << r.right;
        EXPECT_EQ(bar->ItemHitTest({(r.left + r.right) / 2, 30}), c.index);
    }
    // x = 20 lies left of the first cell, so no item is hit.
    EXPECT_EQ(bar->ItemHitTest({20, 30}), -1);

    // From the third item on, against the right edge; an item that would
    // lie left of its own place keeps it.
    CKemToolBar row;
    ASSERT_TRUE(row.CreateEx(0, "KemToolBar", nullptr, WS_CHILD, 0, 0, 400, 62, Parent().m_hWnd, nullptr));
    // Only item 2 carries the flag, yet item 3 is placed against the right edge too. Item 3 covers
    // 340 to 390 and item 2, one pitch to its left, 262 to 312.
    for (UINT i = 0; i < 4; ++i)
        row.InsertMenu(i, i == 2 ? MF_RIGHTJUSTIFY : 0, 50 + i, "x", &kToolBar, 0);
    RECT r2, r3;
    row.GetItemRect(2, &r2);
    row.GetItemRect(3, &r3);
    EXPECT_EQ(r3.right, 400 - 10);
    EXPECT_EQ(r2.right, 400 - 10 - 78);
    // At 200 pixels the right edge would put item 3 at 200 - 60 = 140, left of its normal place at
    // 276. It stays at 276, even though that is outside the window.
    row.SetWindowPos(nullptr, 0, 0, 200, 62, SWP_NOMOVE | SWP_NOZORDER);
    row.GetItemRect(3, &r3);
    EXPECT_EQ(r3.left, 42 + 3 * 78) << "too narrow: the normal place";
    row.DestroyWindow();
}

// A caption wider than the pitch reaches over its neighbour's place; a
// repaint of the neighbour alone redraws it there instead of wiping it.
TEST(MenuBar, AWideCaptionSurvivesItsNeighboursRepaint)
{
    CWnd& parent = Parent();
    // GetPixel needs a window that is really shown, so the parent is made visible for this test
    // and put back to its former state at the end.
    bool wasVisible = parent.IsWindowVisible() != FALSE;
    parent.ShowWindow(SW_SHOWNA);
    CKemToolBar row;
    ASSERT_TRUE(row.CreateEx(0, "KemToolBar", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 62, parent.m_hWnd, nullptr));
    row.InsertMenu(0, 0, 60, "x", &kToolBar, 0);
    row.InsertMenu(1, 0, 61, "A caption far wider than the pitch between items", &kToolBar, 0);
    // Counts white caption pixels in a strip from x = 10 to 39, left of the first cell at 42. The
    // first caption is a single letter, so ink here belongs to the second item, whose own cell
    // begins at 120.
    auto inkLeftOfTheFirstCell = [&row]() {
        HDC dc = ::GetDC(row.m_hWnd);
        int ink = 0;
        for (int y = 46; y < 62; ++y)
            for (int x = 10; x < 40; ++x)
                if (::GetPixel(dc, x, y) == RGB(255, 255, 255))
                    ++ink;
        ::ReleaseDC(row.m_hWnd, dc);
        return ink;
    };
    row.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    int whole = inkLeftOfTheFirstCell();
    EXPECT_GT(whole, 0) << "the wide caption reaches left of the first cell";
    RECT first;
    ASSERT_TRUE(row.GetItemRect(0, &first));
    // 14 pixels on each side turn the cell 42 to 92 into 28 to 106, the full 78-pixel pitch. The
    // strip counted above is partly inside this area, so a repaint that forgot the neighbour's
    // caption would lose ink.
    InflateRect(&first, 14, 0);
    row.RedrawWindow(&first, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    // The count must be equal, not just above zero: pixels from x = 10 to 27 are outside the
    // repainted area and would remain in any case.
    EXPECT_EQ(inkLeftOfTheFirstCell(), whole);
    row.DestroyWindow();
    if (!wasVisible)
        parent.ShowWindow(SW_HIDE);
}

TEST(MenuBar, KeysWithoutEnabledItemsSelectNothing)
{
    Shared();
    CKemToolBar bar;
    ASSERT_TRUE(bar.CreateEx(0, "KemToolBar", nullptr, WS_CHILD, 0, 0, 400, 62, Parent().m_hWnd, nullptr));
    bar.InsertMenu(0, MF_GRAYED, 1, "a", &kToolBar, 0);
    bar.InsertMenu(1, MF_GRAYED | MF_POPUP, 2, "b", &kToolBar, 0);
    // Each pair is a message and its key. Alt comes as WM_SYSKEYUP because the bar reacts when it
    // is let go.
    const std::pair<UINT, UINT> keys[] = {
        {WM_SYSKEYUP, VK_MENU}, {WM_KEYDOWN, VK_RIGHT}, {WM_KEYDOWN, VK_LEFT}, {WM_KEYDOWN, VK_DOWN},
        {WM_KEYDOWN, VK_RETURN}};
    for (auto& k : keys) {
        bar.SendMessage(k.first, k.second, 0);
        EXPECT_EQ(bar.GetPressedItem(), -1) << k.second;
        EXPECT_EQ(bar.GetOpenItem(), -1) << k.second;
    }
    // Commands are posted, so the queue is emptied before the parent's record is checked.
    // Otherwise a wrong command could still be on its way.
    Pump();
    EXPECT_TRUE(Parent().sent.empty());
    bar.DestroyWindow();
}

TEST(MenuBar, ListKeysSkipDisabledRows)
{
    RecordingParent& owner = Parent();
    // The separator has no number of its own: A is 0, B is 1, C is 2 and D is 3, with A and D
    // disabled.
    Box b(&owner, -1, {{"A", MF_GRAYED}, {"B", 0}, {"", 0}, {"C", 0}, {"D", MF_GRAYED}});
    ASSERT_TRUE(b.box.m_hWnd);
    EXPECT_EQ(b.box.GetItemCount(), 4);
    // 180 pixels: four rows make 168, the separator adds 6, and the remaining 6 are the margin
    // above and below the rows.
    EXPECT_EQ(b.box.GetVirtualClientHeight(), 4 * 42 + 6 + 6);
    // The cases run in order on one list, each starting from the row the one before selected.
    // Inserting a case in the middle changes what the later ones must expect.
    struct Case {
        UINT key;
        int selected;
    } cases[] = {{VK_DOWN, 1},  {VK_DOWN, 2},  {VK_DOWN, 1} /* wraps past D and A */, {VK_UP, 2},
                 {VK_HOME, 1},  {VK_END, 2},   {VK_RIGHT, 3} /* no id: every row */, {VK_LEFT, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(b.Key(c.key), c.selected) << c.key;
    // SetSelectedItem returns the previous selection, here row 2 from the last case, and -1 clears
    // it.
    EXPECT_EQ(b.box.SetSelectedItem(-1), 2);
    // No selection: Up starts at the first row too, and goes on upwards
    // past the disabled A.
    EXPECT_EQ(b.Key(VK_UP), 2);

    // Enter on a disabled selection does nothing; on an enabled one it
    // closes the list and posts the row's command.
    b.box.SetSelectedItem(0);
    b.Key(VK_RETURN);
    EXPECT_TRUE(::IsWindow(b.box.m_hWnd));
    b.box.SetSelectedItem(1);
    b.Key(VK_RETURN);
    EXPECT_FALSE(::IsWindow(b.box.m_hWnd));
    EXPECT_EQ(b.box.GetID(), -1);
    Pump();
    // 101 is the id of B, the second row. It must arrive exactly once.
    EXPECT_EQ(Commands(owner, 101, 0), 1);

    // Rows made only of separators: the keys change nothing.
    Box seps(&owner, -1, {{"", 0}, {nullptr, 0}});
    ASSERT_TRUE(seps.box.m_hWnd);
    EXPECT_EQ(seps.box.GetItemCount(), 0);
    // With no row to stop at, a search for the next enabled one must still come to an end. Enter
    // has nothing to run and leaves the list open.
    for (UINT key : {VK_DOWN, VK_UP, VK_HOME, VK_END, VK_LEFT, VK_RIGHT, VK_RETURN})
        EXPECT_EQ(seps.Key(key), -1);
    EXPECT_TRUE(::IsWindow(seps.box.m_hWnd));
    RECT sep;
    EXPECT_TRUE(seps.box.GetSeparatorRect(1, &sep));
    // The first separator starts at 2 and is 6 high, so the second starts at 8.
    EXPECT_EQ(sep.top, 2 + 6);
    EXPECT_FALSE(seps.box.GetSeparatorRect(2, &sep));
}

TEST(MenuBar, ListMouseReleaseOutsideRunsNothing)
{
    RecordingParent& owner = Parent();
    Box b(&owner, 0, {{"One", 0}, {"Two", MF_GRAYED}, {"Three", 0}});
    RECT one, two, three;
    b.box.GetItemRect(0, &one);
    b.box.GetItemRect(1, &two);
    b.box.GetItemRect(2, &three);

    b.box.SendMessage(WM_MOUSEMOVE, 0, Centre(two));
    EXPECT_EQ(b.box.GetSelectedItem(), -1) << "a disabled row is not selected";
    b.box.SendMessage(WM_MOUSEMOVE, 0, Centre(three));
    EXPECT_EQ(b.box.GetSelectedItem(), 2);
    // A release on a disabled row does nothing more.
    b.box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Centre(two));
    b.box.SendMessage(WM_LBUTTONUP, 0, Centre(two));
    EXPECT_TRUE(::IsWindow(b.box.m_hWnd));
    // Pressed inside, released outside: closed, no command.
    b.box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Centre(one));
    // The capture is what brings a release outside the list to the list at all.
    EXPECT_EQ(GetCapture(), b.box.m_hWnd);
    // x = -30 is left of the client area. The closing happens during the message, while a command
    // would be posted, so the record is read only after Pump.
    b.box.SendMessage(WM_LBUTTONUP, 0, Pt(-30, 10));
    EXPECT_FALSE(::IsWindow(b.box.m_hWnd));
    Pump();
    EXPECT_TRUE(owner.sent.empty());

    // A click on a row runs it.
    Box c(&owner, 0, {{"One", 0}});
    c.box.GetItemRect(0, &one);
    c.box.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Centre(one));
    c.box.SendMessage(WM_LBUTTONUP, 0, Centre(one));
    EXPECT_FALSE(::IsWindow(c.box.m_hWnd));
    Pump();
    EXPECT_EQ(Commands(owner, 100, 0), 1);
}

TEST(MenuBar, AltArrowsAndEnterRunACommandOfTheFrame)
{
    TestFrame& f = Shared();
    CKemToolBar* bar = f.GetToolBar();
    // The box object belongs to the bar and stays the same. Its window is made and destroyed with
    // each opening, so m_hWnd has to be read anew each time.
    CKemPopupMenuBox* list = bar->GetDropDown();
    // SC_KEYMENU with an lParam of 0 is what the system sends when Alt is pressed alone.
    f.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
    Pump();
    EXPECT_EQ(GetFocus(), bar->m_hWnd);
    EXPECT_EQ(bar->GetPressedItem(), 0) << "Alt marks the first item";
    bar->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    EXPECT_EQ(bar->GetPressedItem(), 1);
    bar->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    EXPECT_EQ(bar->GetPressedItem(), 0);
    bar->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    // The list is there only after the queue has run. Without Pump the next check would look for a
    // window too early.
    Pump();
    ASSERT_TRUE(::IsWindow(list->m_hWnd));
    EXPECT_EQ(list->GetID(), 0);
    EXPECT_EQ(list->GetSelectedItem(), 0) << "opened from the keyboard: first row selected";
    EXPECT_TRUE(f.IsCaptionActive()) << "its own list keeps the caption active";
    // The frame's update handler disabled "Rename" (row 2).
    tagKemPopupMenuItem row;
    ASSERT_TRUE(list->GetItem(2, row));
    // The whole flag word is compared, so the update handler must add MF_GRAYED and nothing else.
    EXPECT_EQ(row.nFlags, (UINT)MF_GRAYED);
    // Right moves to the next item's list, Left back again.
    list->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    Pump();
    ASSERT_TRUE(::IsWindow(list->m_hWnd));
    EXPECT_EQ(list->GetID(), 1);
    EXPECT_EQ(bar->GetOpenItem(), 1);
    list->SendMessage(WM_KEYDOWN, VK_LEFT, 0);
    Pump();
    // The File list is open again with its first row selected. From there Down goes to Save, row
    // 1, and the second Down passes Rename, row 2, and lands on Print, row 3.
    ASSERT_EQ(list->GetID(), 0);
    // Down, Down skips the disabled row, Enter runs Print.
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(list->GetSelectedItem(), 3);
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    EXPECT_FALSE(::IsWindow(list->m_hWnd));
    EXPECT_TRUE(f.commands.empty()) << "posted, so that the list is gone first";
    Pump();
    EXPECT_EQ(f.commands, std::vector<UINT>{kPrint});
    // Running a command ends the whole menu mode: neither a marked nor an open item may remain on
    // the bar.
    EXPECT_EQ(bar->GetPressedItem(), -1);
    EXPECT_EQ(bar->GetOpenItem(), -1);

    // A command item: Alt, Right twice to Slide show, Enter.
    f.commands.clear();
    f.SendMessage(WM_SYSCOMMAND, SC_KEYMENU, 0);
    Pump();
    // From the first item, File, two steps lead to Slide show, position 2. It has no list, so
    // Enter on the bar itself runs it.
    bar->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    bar->SendMessage(WM_KEYDOWN, VK_RIGHT, 0);
    bar->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(f.commands, std::vector<UINT>{kShow});
    EXPECT_EQ(bar->GetPressedItem(), -1);
    EXPECT_NE(GetFocus(), bar->m_hWnd) << "the focus went back";
}

TEST(MenuBar, ClickOpensWithoutSelectionAndClosesOutside)
{
    TestFrame& f = Shared();
    CKemToolBar* bar = f.GetToolBar();
    CKemPopupMenuBox* list = bar->GetDropDown();
    RECT cell;
    bar->GetItemRect(1, &cell);
    bar->SendMessage(WM_MOUSEMOVE, 0, Centre(cell));
    EXPECT_EQ(bar->GetHotItem(), 1);
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Centre(cell));
    bar->SendMessage(WM_LBUTTONUP, 0, Centre(cell));
    Pump();
    ASSERT_TRUE(::IsWindow(list->m_hWnd));
    // A list opened with the mouse waits for the pointer to choose a row. Opened by keyboard, it
    // selects the first row at once.
    EXPECT_EQ(list->GetSelectedItem(), -1);
    EXPECT_EQ(bar->GetOpenItem(), 1);
    RECT lr, cr;
    list->GetWindowRect(&lr);
    cr = cell;
    // The cell is in the bar's client coordinates and the list is a popup, so both are compared on
    // the screen. The list hangs from the cell's lower left corner.
    bar->ClientToScreen(&cr);
    EXPECT_EQ(lr.left, cr.left);
    EXPECT_EQ(lr.top, cr.bottom);
    // Removing the rows of the open list closes it first.
    EXPECT_TRUE(bar->RemoveAllMenuItem(1));
    EXPECT_FALSE(::IsWindow(list->m_hWnd));
    EXPECT_EQ(bar->GetOpenItem(), -1);
    // The rows are put back as FillBar made them, since the frame is shared and other tests open
    // this list.
    bar->AppendMenuItem(1, 0, kRotate, "Rotate", &kToolMenu, 34);
    bar->AppendMenuItem(1, 0, kResize, "Resize", &kToolMenu, 33);
    // A press outside every item closes everything.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Centre(cell));
    Pump();
    ASSERT_TRUE(::IsWindow(list->m_hWnd));
    // (10, 30) is on the bar but left of the first cell at 42, so it names no item.
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 30));
    Pump();
    EXPECT_FALSE(::IsWindow(list->m_hWnd));
    EXPECT_EQ(bar->GetPressedItem(), -1);
    // If the bar kept the capture after closing its list, it would go on receiving the mouse input
    // meant for other windows.
    EXPECT_NE(GetCapture(), bar->m_hWnd);
    EXPECT_TRUE(f.commands.empty());
}

TEST(Frame, PartsByHitTestAndTheClientRule)
{
    TestFrame& f = Shared();
    const int W = kW, H = kH;
    // Points are relative to the window. Corners win over sides, as at (2, 2), and the sizing
    // border wins over the caption: (300, 1) is the top edge while (300, 10) is the caption.
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {
        {W - 20, 10, HTCLOSE},      {W - 45, 10, HTMAXBUTTON}, {W - 70, 10, HTMINBUTTON}, {300, 10, HTCAPTION},
        {2, 2, HTTOPLEFT},          {W - 3, 3, HTTOPRIGHT},    {3, H - 3, HTBOTTOMLEFT},  {W - 2, H - 2, HTBOTTOMRIGHT},
        {4, 200, HTLEFT},           {W - 4, 200, HTRIGHT},     {300, 1, HTTOP},           {300, H - 4, HTBOTTOM},
        {20, 20, HTCLIENT} /* the system-command button */, {100, 10, HTCLIENT}, {300, 200, HTCLIENT},
        {W - 5, 10, HTRIGHT} /* right of close */,
    };
    for (const Case& c : cases)
        EXPECT_EQ(f.SendMessage(WM_NCHITTEST, 0, ScreenAt(f.m_hWnd, c.x, c.y)), c.hit) << c.x << "," << c.y;

    RECT client, w;
    f.GetClientRect(&client);
    f.GetWindowRect(&w);
    // 716 by 454. With the origin at (2, 24), checked below, 2 pixels are left on the right and 2
    // at the bottom.
    EXPECT_EQ(client.right, W - 4);
    EXPECT_EQ(client.bottom, H - 26);
    POINT origin = {0, 0};
    f.ClientToScreen(&origin);
    EXPECT_EQ(origin.x - w.left, 2);
    EXPECT_EQ(origin.y - w.top, 24);
    // The menu bar right of the top-left block, the view below.
    RECT bar, view;
    f.GetToolBar()->GetWindowRect(&bar);
    f.GetDescendantWindow(kViewId)->GetWindowRect(&view);
    // The bar runs from 225 for 493 pixels up to 718, which is exactly the client area's right
    // edge.
    EXPECT_EQ(bar.left - w.left, 2 + 223);
    EXPECT_EQ(bar.right - bar.left, W - 4 - 223);
    EXPECT_EQ(bar.bottom - bar.top, 62);
    // The view keeps one pixel free inside the client area on three sides: it covers 3 to 717
    // across and 86 to 477 down, while the client area ends at 718 and 478. At the top it touches
    // the bar.
    EXPECT_EQ(view.left - w.left, 3);
    EXPECT_EQ(view.top - w.top, 24 + 62);
    EXPECT_EQ(view.right - view.left, W - 6);
    EXPECT_EQ(view.bottom - view.top, H - 26 - 63);

    // Children get the frame's tiles moved 2 pixels down.
    Canvas got(40, 40, 0), want(40, 40, 0);
    // The request names the target, the rectangle and the origin of the tiles. Asked with (5, 7),
    // the frame has to draw as if from (5, 9).
    tagKemBkGroundInfo info = {got.hdc(), {0, 0, 40, 40}, {5, 7}};
    EXPECT_TRUE(f.SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info));
    RECT all = {0, 0, 40, 40};
    POINT moved = {5, 9};
    KemDrawBkGround(want.dc(), -1, &all, &moved);
    EXPECT_EQ(got.at(3, 3), want.at(3, 3));
    EXPECT_EQ(got.at(37, 21), want.at(37, 21));

    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(f.m_hWnd, rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0)) << "rounded corner";
    EXPECT_FALSE(PtInRegion(rgn, W - 1, H - 1));
    EXPECT_TRUE(PtInRegion(rgn, W / 2, 0));
    EXPECT_TRUE(PtInRegion(rgn, 0, H / 2));
    DeleteObject(rgn);
}

TEST(Frame, SizingKeepsTheMinimumAtTheDraggedSide)
{
    TestFrame& f = Shared();
    // The smallest size is 356 by 256. The dragged side gives way and the opposite one stays:
    // pulling the left side to 200 with the right at 500 is corrected to 500 - 356 = 144. At a
    // corner both directions are corrected, and a size of exactly 356 by 256 is left alone.
    struct Case {
        UINT edge;
        RECT in, out;
    } cases[] = {
        {WMSZ_LEFT, {200, 100, 500, 400}, {144, 100, 500, 400}},
        {WMSZ_RIGHT, {100, 100, 400, 400}, {100, 100, 456, 400}},
        {WMSZ_TOPRIGHT, {100, 100, 400, 300}, {100, 44, 456, 300}},
        {WMSZ_BOTTOMLEFT, {100, 100, 400, 300}, {44, 100, 400, 356}},
        {WMSZ_BOTTOM, {100, 100, 600, 200}, {100, 100, 600, 356}},
        {WMSZ_TOP, {100, 100, 600, 200}, {100, -56, 600, 200}},
        {WMSZ_BOTTOMRIGHT, {0, 0, 356, 256}, {0, 0, 356, 256}},
    };
    for (const Case& c : cases) {
        // The frame changes the rectangle it is given, so each case works on a copy.
        RECT r = c.in;
        EXPECT_TRUE(f.SendMessage(WM_SIZING, c.edge, (LPARAM)&r));
        EXPECT_TRUE(EqualRect(&r, &c.out)) << c.edge << ": " << r.left << "," << r.top << "," << r.right << ","
                                           << r.bottom;
    }
}

TEST(Frame, CaptionButtonsActOnlyWhenReleasedOverThem)
{
    TestFrame& f = Shared();
    // The shared frame must survive the click on its close button.
    f.recordClose = true;
    // Close pressed, then released outside: nothing.
    f.SendMessage(WM_NCMOUSEMOVE, HTCLOSE, ScreenAt(f.m_hWnd, kW - 20, 10));
    EXPECT_EQ(f.GetHotPart(), HTCLOSE);
    // Pointing at a button already takes the capture. From then on the mouse is reported through
    // client messages, which is why the press below is WM_LBUTTONDOWN, with a negative y for the
    // caption.
    EXPECT_EQ(GetCapture(), f.m_hWnd);
    f.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, ClientAt(f.m_hWnd, kW - 20, 10));
    EXPECT_EQ(f.GetPressedPart(), HTCLOSE);
    f.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, ClientAt(f.m_hWnd, 300, 200));
    // Moving off takes the highlight away, but the button remains the pressed one until the
    // release decides.
    EXPECT_EQ(f.GetHotPart(), 0);
    f.SendMessage(WM_LBUTTONUP, 0, ClientAt(f.m_hWnd, 300, 200));
    Pump();
    EXPECT_EQ(f.closes, 0);
    EXPECT_EQ(f.GetPressedPart(), 0);
    EXPECT_NE(GetCapture(), f.m_hWnd);
    // Released over it: WM_CLOSE, posted.
    f.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, ScreenAt(f.m_hWnd, kW - 20, 10));
    f.SendMessage(WM_LBUTTONUP, 0, ClientAt(f.m_hWnd, kW - 20, 10));
    // Still 0 here, because the message waits in the queue until Pump.
    EXPECT_EQ(f.closes, 0);
    Pump();
    EXPECT_EQ(f.closes, 1);

    // The system-command button sends its command to the frame.
    f.SendMessage(WM_MOUSEMOVE, 0, ClientAt(f.m_hWnd, 20, 30));
    EXPECT_EQ(f.GetHotPart(), KEM_HTSYSTEMBUTTON);
    f.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, ClientAt(f.m_hWnd, 20, 30));
    f.SendMessage(WM_LBUTTONUP, 0, ClientAt(f.m_hWnd, 20, 30));
    // No Pump comes before this check: unlike the close message, this command is sent and has
    // arrived when the release returns.
    EXPECT_EQ(f.commands, std::vector<UINT>{kMenu});

    // Maximize, then the same button on the maximized frame restores it.
    for (bool zoomed : {true, false}) {
        // The width is read anew in each round, as the button sits 45 pixels from the right edge
        // and the second round finds the frame maximized.
        RECT w;
        f.GetWindowRect(&w);
        int x = w.right - w.left - 45;
        f.SendMessage(WM_NCMOUSEMOVE, HTMAXBUTTON, ScreenAt(f.m_hWnd, x, 10));
        f.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, ClientAt(f.m_hWnd, x, 10));
        f.SendMessage(WM_LBUTTONUP, 0, ClientAt(f.m_hWnd, x, 10));
        Pump(50);
        EXPECT_EQ(f.IsZoomed() != 0, zoomed);
    }
    RECT w;
    f.GetWindowRect(&w);
    // The frame must be back at its old size, also because the other tests count on kW and kH.
    EXPECT_EQ(w.right - w.left, kW);
    EXPECT_EQ(w.bottom - w.top, kH);
}

TEST(Frame, CreatedDynamicallyAndClosedUnlessAChildRefuses)
{
    // Made through the runtime class, so on the heap. An MFC frame window deletes itself when its
    // window is destroyed, so the test has no delete of its own.
    CObject* object = RUNTIME_CLASS(CKemFrameWnd)->CreateObject();
    ASSERT_TRUE(object && object->IsKindOf(RUNTIME_CLASS(CFrameWnd)));
    auto* f = (CKemFrameWnd*)object;
    ASSERT_TRUE(f->CreateKem("Hidden"));
    // The handle is kept because f is gone once the frame has closed. The last WM_CLOSE and the
    // check after it use only this handle.
    HWND hwnd = f->m_hWnd;
    EXPECT_TRUE(::IsWindow(f->GetToolBar()->m_hWnd));
    EXPECT_EQ(f->GetToolBar()->GetDlgCtrlID(), KEM_IDW_TOOLBAR);
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    EXPECT_STREQ(cls, "KemFrameWnd");

    // A local array gives the name an address of its own. The test can then tell equal text from
    // the same pointer.
    char name[] = "KEMUIB_CAPTION";
    f->SetToolCaptionImg(nullptr, name, 2);
    EXPECT_STREQ(f->GetCaptionImageName(), name);
    EXPECT_NE(f->GetCaptionImageName(), name) << "a string name is copied";
    // Such a pointer is just the number 7 and leads to no text, so reading through it to make a
    // copy would crash.
    f->SetToolCaptionImg(nullptr, MAKEINTRESOURCEA(7), 0);
    EXPECT_EQ(f->GetCaptionImageName(), MAKEINTRESOURCEA(7)) << "an id is kept as it is";

    // The objects live on the stack while their windows go down with the frame. Their counts can
    // therefore still be read after the close.
    CloseWitness first, second;
    first.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), f, 1);
    second.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 1, 1), f, 2);
    // The frame asks its children from the top of the stacking order down. Without this call the
    // order of the two would not be settled by the test.
    first.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);   // asked first
    first.refuse = true;
    f->SendMessage(WM_CLOSE);
    EXPECT_TRUE(::IsWindow(hwnd));
    EXPECT_EQ(first.asked, 1);
    EXPECT_EQ(second.asked, 0) << "the asking stops at the first refusal";
    first.refuse = false;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    // Totals over both attempts: the first child was asked each time, the second only when the
    // first had agreed.
    EXPECT_EQ(first.asked, 2);
    EXPECT_EQ(second.asked, 1);
}

TEST(Frame, OwnDrawingOfFrameSplitterAndPaneIsWhatTheScreenShows)
{
    TestFrame& f = Shared();
    f.SetForegroundWindow();
    // Everything is painted right now, frame parts and children included, so that the screen holds
    // finished drawing before it is compared.
    f.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    CWnd* split = f.GetDlgItem(kViewId);
    ASSERT_TRUE(split);
    CWnd* pane = ((CKemSplitterWnd*)split)->GetPane(0, 0);
    ASSERT_TRUE(pane);
    for (CWnd* w : {(CWnd*)&f, split, pane}) {
        int drawn = 0;
        EXPECT_EQ(OwnDrawingDiffers(w->m_hWnd, &drawn), 0) << w->GetRuntimeClass()->m_lpszClassName;
        // Zero differences would also result if a window drew nothing at all, so something must
        // have been drawn.
        EXPECT_GT(drawn, 0) << w->GetRuntimeClass()->m_lpszClassName;
    }
}

TEST(Frame, Screenshot)
{
    TestFrame& f = Shared();
    CKemToolBar* bar = f.GetToolBar();
    f.SetForegroundWindow();
    f.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT cell;
    bar->GetItemRect(0, &cell);
    bar->SendMessage(WM_MOUSEMOVE, 0, Centre(cell));
    bar->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Centre(cell));
    bar->SendMessage(WM_LBUTTONUP, 0, Centre(cell));
    Pump(50);
    CKemPopupMenuBox* list = bar->GetDropDown();
    ASSERT_TRUE(::IsWindow(list->m_hWnd));
    RECT row;
    // Row 1 is Save, an enabled row, so the picture shows the list with a highlighted entry.
    list->GetItemRect(1, &row);
    list->SendMessage(WM_MOUSEMOVE, 0, Centre(row));
    Pump(100);
    Image shot = Grab(f.m_hWnd, true);
    EXPECT_TRUE(SaveScreen(shot, "controls1-frame.png"));
    // The open item shows its tool bar cell of column 2, the others column 0.
    Image barShot = Grab(bar->m_hWnd);
    for (int item : {0, 1}) {
        RECT c;
        bar->GetItemRect(item, &c);
        Canvas want(50, 50, 0);
        // The pictures are those FillBar gave the items, 3 for File and 2 for Edit. File has its
        // list open, so it is expected in column 2 and Edit in column 0.
        KemDrawStatusImage(want.dc(), 0, 0, &kToolBar, item == 0 ? 3 : 2, item == 0 ? 2 : 0);
        // Counts differing pixels by their lower 24 bits. The top byte holds no colour and may
        // differ between a screen grab and a canvas.
        int differ = 0;
        for (int y = 0; y < 48; ++y)   // the caption starts 2 rows above the cell's end
            for (int x = 0; x < 50; ++x)
                differ += (barShot.at(c.left + x, c.top + y) & 0xFFFFFF) != (want.at(x, y) & 0xFFFFFF);
        EXPECT_EQ(differ, 0) << "item " << item;
    }
    // the caption band is the skin's, not the system's
    EXPECT_TRUE(f.IsCaptionActive());
    // Escape closes the list, so the shared frame is left without an open menu.
    list->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_EQ(bar->GetOpenItem(), -1);
}
