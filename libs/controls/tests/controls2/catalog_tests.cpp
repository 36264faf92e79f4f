// The image catalogue driven by messages: items, geometry, the notification
// sequences of clicks and keys, rubber-band and range selection, and a fill
// from two worker threads while the window paints and sorts.
#include "harness2.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <algorithm>
#include <set>

namespace {

// A catalogue whose key flags the test sets, with a coloured thumbnail and
// a caption for every item.
class TestCatalog : public CKemImgCatalogCtrl {
public:
    UINT keys = 0;
    HBITMAP pictures[3] = {};
    TestCatalog()
    {
        const COLORREF colours[3] = {RGB(200, 60, 40), RGB(40, 140, 200), RGB(90, 180, 70)};
        for (int i = 0; i < 3; ++i) {
            void* bits = nullptr;
            pictures[i] = KemCreateDIBSection(80, 60, 32, &bits);
            DWORD* px = (DWORD*)bits;
            for (int p = 0; p < 80 * 60; ++p)
                px[p] = (GetRValue(colours[i]) << 16) | (GetGValue(colours[i]) << 8) | GetBValue(colours[i]);
        }
    }
    ~TestCatalog() override
    {
        if (m_hWnd)
            DestroyWindow();
        for (HBITMAP b : pictures)
            ::DeleteObject(b);
    }
    UINT GetKeyFlags() override { return keys; }
    int GetItemInfo(int, tagKemICItem* item, tagKemICCItemInfo* info) override
    {
        info->hBitmap = pictures[item->dwData % 3];
        info->crText = RGB(0, 0, 0);
        wsprintfA(info->szText, "Picture %lu.jpg", (unsigned long)item->dwData);
        return 1;
    }
    using CKemItemCatalogCtrl::ItemHitTest;
};

int CALLBACK ByData(tagKemICItem* a, tagKemICItem* b, long)
{
    return a->dwData > b->dwData ? 1 : a->dwData < b->dwData ? -1 : 0;
}

tagKemICItem Item(DWORD data, DWORD state = 0)
{
    return tagKemICItem{state, 0, data};
}

struct CatalogTest : ::testing::Test {
    NoteParent parent{480, 360};
    TestCatalog cat;
    void SetUp() override
    {
        ASSERT_TRUE(cat.CreateKem(CRect(0, 0, 440, 340), &parent, 7, WS_CHILD | WS_VISIBLE));
        Pump();
    }
    void Fill(int n)
    {
        for (int i = 0; i < n; ++i)
            cat.InsertItem(i, Item((DWORD)i), FALSE);
        cat.Invalidate();
        Pump();
    }
    // Client point in the middle of a cell.
    LPARAM Mid(int index)
    {
        RECT r;
        cat.GetItemRect(&r, index);
        int pos = cat.KemScrollBarGetPos(SB_VERT);
        return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2 - pos);
    }
    std::vector<int> Selected()
    {
        std::vector<int> out;
        for (int i = 0; i < cat.GetItemCount(); ++i)
            if (cat.GetItemState(i, KEMIC_SELECTED))
                out.push_back(i);
        return out;
    }
    void Key(UINT vk, UINT flags = 0)
    {
        cat.keys = flags;
        cat.SendMessage(WM_KEYDOWN, vk, 1);
        cat.keys = 0;
    }
};

TEST_F(CatalogTest, ItemsInsertFindSortAndDelete)
{
    EXPECT_EQ(cat.GetTopIndex(), -1);
    EXPECT_EQ(cat.GetHotItem(), -1);
    EXPECT_EQ(cat.InsertItem(0, Item(3), FALSE), 0);
    EXPECT_EQ(cat.InsertItem(1, Item(2), FALSE), 1);
    EXPECT_EQ(cat.InsertItem(1, Item(1), FALSE), 1);   // before the item at 1
    EXPECT_EQ(cat.InsertItem(4, Item(9), FALSE), -1);  // past the count
    EXPECT_EQ(cat.InsertItem(-1, Item(9), FALSE), -1);
    ASSERT_EQ(cat.GetItemCount(), 3);
    EXPECT_EQ(cat.FindItem(2), 2);
    EXPECT_EQ(cat.FindItem(7), -1);
    EXPECT_EQ(cat.GetItemData(5), 0u);

    cat.SetHotItem(0);   // item with data 3: focused and selected
    cat.SortItems(ByData, 0);
    EXPECT_EQ(cat.GetItemData(0), 1u);
    EXPECT_EQ(cat.GetItemData(1), 2u);
    EXPECT_EQ(cat.GetItemData(2), 3u);
    EXPECT_EQ(cat.GetItemState(2, 3), 3u);   // the state moved with the item
    EXPECT_EQ(cat.GetNextItem(-1, KEMIC_FOCUSED), 2);
    EXPECT_EQ(cat.GetNextItem(-1, 4), -1);

    // Deleting the focused item hands the focus to the one that follows.
    cat.SetHotItem(1);
    tagKemICItem gone = {};
    parent.notes.clear();
    EXPECT_TRUE(cat.DeleteItem(1, &gone, TRUE));
    EXPECT_EQ(gone.dwData, 2u);
    EXPECT_EQ(cat.GetItemData(1), 3u);
    EXPECT_EQ(cat.GetHotItem(), 1);
    EXPECT_EQ(parent.Only(LVN_ITEMCHANGED).size(), 1u);
    EXPECT_TRUE(cat.DeleteItem(9, nullptr, TRUE));   // out of range: nothing
    EXPECT_EQ(cat.GetItemCount(), 2);

    parent.notes.clear();
    cat.DeleteAllItems(TRUE);
    EXPECT_EQ(cat.GetItemCount(), 0);
    ASSERT_EQ(parent.Only(LVN_DELETEALLITEMS).size(), 1u);
    EXPECT_EQ(parent.Only(LVN_DELETEALLITEMS)[0].item, -1);
}

TEST_F(CatalogTest, GeometryHitTestAndScrollStep)
{
    Fill(30);
    CRect client;
    cat.GetClientRect(&client);
    int n = cat.GetCountPerLine();
    EXPECT_EQ(n, (client.Width() - 8 + 4) / (98 + 4));
    EXPECT_EQ(cat.GetCountPerPage(), client.Height() / (105 + 3));
    RECT r;
    cat.GetItemRect(&r, n + 1);
    EXPECT_EQ(r.left, 4 + 102);
    EXPECT_EQ(r.top, 4 + 108);
    EXPECT_EQ(r.right - r.left, 98);
    EXPECT_EQ(r.bottom - r.top, 105);
    EXPECT_EQ(cat.ItemHitTest(CPoint(r.left + 1, r.top + 1)), n + 1);
    EXPECT_EQ(cat.ItemHitTest(CPoint(r.left - 2, r.top + 5)), -1);      // gap across
    EXPECT_EQ(cat.ItemHitTest(CPoint(r.left + 5, r.bottom + 1)), -1);   // gap down
    cat.GetItemRect(&r, 30);                                            // past the last item
    EXPECT_EQ(cat.ItemHitTest(CPoint(r.left + 5, r.top + 5)), -1);

    // A line is (105 + 3) / 2 = 54, rounded up to 56.
    cat.SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_EQ(cat.KemScrollBarGetPos(SB_VERT), 56);
    cat.SendMessage(WM_VSCROLL, SB_LINEUP, 0);   // -54 rounds up to -52
    EXPECT_EQ(cat.KemScrollBarGetPos(SB_VERT), 4);
    cat.SendMessage(WM_VSCROLL, SB_LINEUP, 0);
    EXPECT_EQ(cat.KemScrollBarGetPos(SB_VERT), 0);
    EXPECT_EQ(cat.GetTopIndex(), 0);
    // End scrolls the last item into view, a gap below it.
    Key(VK_END);
    cat.GetItemRect(&r, 29);
    EXPECT_EQ(cat.KemScrollBarGetPos(SB_VERT), r.bottom + 3 - client.Height());
}

TEST_F(CatalogTest, ClickNotificationSequences)
{
    Fill(6);
    struct Case {
        const char* what;
        UINT keys;
        int item;
        std::vector<Note> expected;
    } cases[] = {
        {"plain click", 0, 1,
         {{WM_NOTIFY, LVN_ITEMCHANGING, 1, 1}, {WM_NOTIFY, LVN_ITEMCHANGED, 1, 1},
          {WM_NOTIFY, LVN_ITEMCHANGING, 1, 3}, {WM_NOTIFY, LVN_ITEMCHANGED, 1, 3},
          {WM_NOTIFY, NM_CLICK, 1, 0}}},
        // Ctrl toggles at the release: the focus moves, then item 3 is added.
        {"ctrl click", 2, 3,
         {{WM_NOTIFY, NM_CLICK, 3, 0},
          {WM_NOTIFY, LVN_ITEMCHANGING, 1, 2}, {WM_NOTIFY, LVN_ITEMCHANGED, 1, 2},
          {WM_NOTIFY, LVN_ITEMCHANGING, 3, 1}, {WM_NOTIFY, LVN_ITEMCHANGED, 3, 1},
          {WM_NOTIFY, LVN_ITEMCHANGING, 3, 3}, {WM_NOTIFY, LVN_ITEMCHANGED, 3, 3}}},
        // A press on a selected item keeps the selection until the release.
        {"click on a selected item", 0, 1,
         {{WM_NOTIFY, LVN_ITEMCHANGING, 1, 3}, {WM_NOTIFY, LVN_ITEMCHANGED, 1, 3},
          {WM_NOTIFY, LVN_ITEMCHANGING, 3, 2}, {WM_NOTIFY, LVN_ITEMCHANGED, 3, 2},
          {WM_NOTIFY, NM_CLICK, 1, 0},
          {WM_NOTIFY, LVN_ITEMCHANGING, 3, 0}, {WM_NOTIFY, LVN_ITEMCHANGED, 3, 0}}},
    };
    cat.SetFocus();
    Pump();
    for (const Case& c : cases) {
        parent.notes.clear();
        cat.keys = c.keys;
        cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(c.item));
        cat.SendMessage(WM_LBUTTONUP, 0, Mid(c.item));
        cat.keys = 0;
        std::vector<Note> got;
        for (const Note& n : parent.notes)
            if (n.code != NM_SETFOCUS && n.code != NM_KILLFOCUS)
                got.push_back(n);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    EXPECT_EQ(Selected(), std::vector<int>{1});

    // A parent that vetoes every change: clicks and keys change nothing.
    parent.answer = [](NMHDR* h) -> LRESULT { return h->code == (UINT)LVN_ITEMCHANGING; };
    cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(4));
    cat.SendMessage(WM_LBUTTONUP, 0, Mid(4));
    Key(VK_RIGHT);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(cat.GetHotItem(), 1);
}

TEST_F(CatalogTest, KeyboardRangeAndBandSelection)
{
    Fill(20);
    cat.SetFocus();
    int n = cat.GetCountPerLine();
    ASSERT_GE(n, 3);
    Key(VK_DOWN);   // nothing focused: item 0
    EXPECT_EQ(Selected(), std::vector<int>{0});
    Key(VK_LEFT);   // first column: stays
    EXPECT_EQ(cat.GetHotItem(), 0);
    Key(VK_RIGHT, 4);
    Key(VK_DOWN, 4);   // Shift: rectangle from the anchor 0 to n + 1
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, n, n + 1}));
    EXPECT_EQ(cat.GetHotItem(), n + 1);
    Key(VK_END);   // plain key: only the last item
    EXPECT_EQ(Selected(), std::vector<int>{19});
    Key(VK_RIGHT);   // last item: no wrap, no move
    EXPECT_EQ(cat.GetHotItem(), 19);
    Key('A', 2);
    EXPECT_EQ(cat.GetSelectedCount(), 20u);
    Key('N', 2);
    EXPECT_EQ(cat.GetSelectedCount(), 0u);
    Key(VK_HOME);
    Key(VK_SPACE, 2);   // Ctrl+Space toggles the focused item
    EXPECT_TRUE(Selected().empty());
    parent.notes.clear();
    Key(VK_SHIFT);
    EXPECT_TRUE(parent.Only(LVN_KEYDOWN).empty());
    Key(VK_NEXT);
    EXPECT_EQ(parent.Only(LVN_KEYDOWN).size(), 1u);

    // A band from the left margin across the first two cells of rows 0 and 1.
    cat.KemScrollBarSetPos(SB_VERT, 0, TRUE);
    cat.Invalidate();
    Pump();
    RECT r;
    cat.GetItemRect(&r, n + 1);
    cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    EXPECT_TRUE(Selected().empty());   // a press outside the items clears
    cat.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));   // first move
    cat.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.left + 10, r.top + 10));
    EXPECT_EQ(Selected(), (std::vector<int>{0, 1, n, n + 1}));
    cat.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(r.left - 20, r.top - 20));   // shrinks to column 0, row 0
    EXPECT_EQ(Selected(), std::vector<int>{0});
    cat.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(r.left - 20, r.top - 20));
    EXPECT_EQ(::GetCapture(), (HWND) nullptr);

    // A press on an item moved more than 60 pixels asks the parent to drag.
    parent.notes.clear();
    LPARAM at = Mid(2);
    cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    cat.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(at) + 1, HIWORD(at)));
    cat.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(at) + 60, HIWORD(at)));
    EXPECT_TRUE(parent.Only(LVN_BEGINDRAG).empty());
    cat.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(at) + 61, HIWORD(at)));
    ASSERT_EQ(parent.Only(LVN_BEGINDRAG).size(), 1u);
    EXPECT_EQ(parent.Only(LVN_BEGINDRAG)[0].item, 2);
    cat.SendMessage(WM_LBUTTONUP, 0, at);
}

TEST_F(CatalogTest, SingleSelectionIgnoresModifiers)
{
    Fill(5);
    cat.EnableMultiSel(FALSE);
    cat.SetHotItem(0);
    parent.notes.clear();
    cat.keys = 2;
    cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, Mid(3));
    cat.SendMessage(WM_LBUTTONUP, 0, Mid(3));
    cat.keys = 0;
    EXPECT_EQ(Selected(), std::vector<int>{3});
    EXPECT_TRUE(parent.Only(NM_CLICK).empty());
    Key(VK_LEFT, 4);
    EXPECT_EQ(Selected(), std::vector<int>{2});
}

// Two workers insert 5,000 items each while the window thread paints,
// scrolls and sorts; then the window thread waits for them without pumping
// messages, which must not hang.
struct FillJob {
    CKemItemCatalogCtrl* cat;
    DWORD base;
};

DWORD WINAPI FillWorker(LPVOID p)
{
    FillJob* job = (FillJob*)p;
    for (DWORD i = 0; i < 5000; ++i) {
        int count = job->cat->GetItemCount();
        int at = (int)((i * 7919u) % (DWORD)(count + 1));
        if (job->cat->InsertItem(at, tagKemICItem{0, 0, job->base + i}, TRUE) < 0)
            return 1;
        if (i == 2500)
            Sleep(20);
    }
    return 0;
}

DWORD WINAPI EmptyWorker(LPVOID c)
{
    ((CKemItemCatalogCtrl*)c)->DeleteAllItems(TRUE);
    return 0;
}

TEST_F(CatalogTest, FilledFromTwoWorkersWhileSortingAndPainting)
{
    FillJob jobs[2] = {{&cat, 100000}, {&cat, 200000}};
    HANDLE threads[2];
    for (int i = 0; i < 2; ++i)
        threads[i] = CreateThread(nullptr, 0, FillWorker, &jobs[i], 0, nullptr);
    DWORD start = GetTickCount();
    int rounds = 0;
    while (WaitForMultipleObjects(2, threads, TRUE, 0) == WAIT_TIMEOUT && GetTickCount() - start < 60000) {
        Pump();
        if (++rounds % 3 == 0)
            cat.SortItems(ByData, 0);
        cat.SendMessage(WM_VSCROLL, rounds % 2 ? SB_LINEDOWN : SB_LINEUP, 0);
        cat.Invalidate(FALSE);
        cat.UpdateWindow();
        // Now and then the window thread blocks on the workers without
        // pumping: their inserts must not wait on it.
        if (rounds % 10 == 0)
            WaitForMultipleObjects(2, threads, TRUE, 200);
    }
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 20000), WAIT_OBJECT_0) << "the workers hang";
    for (HANDLE t : threads) {
        DWORD code = 1;
        GetExitCodeThread(t, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(t);
    }
    Pump();
    ASSERT_EQ(cat.GetItemCount(), 10000);
    cat.SortItems(ByData, 0);
    std::set<DWORD> seen;
    for (int i = 0; i < 10000; ++i)
        seen.insert(cat.GetItemData(i));
    EXPECT_EQ(seen.size(), 10000u);
    EXPECT_EQ(cat.GetItemData(0), 100000u);
    EXPECT_EQ(cat.GetItemData(9999), 204999u);
    {
        int n = cat.GetCountPerLine(), rows = (10000 + n - 1) / n;
        CRect c;
        cat.GetClientRect(&c);
        EXPECT_EQ(cat.GetMaxScrollPosY(), rows * 108 + 8 - 3 - c.Height());
    }

    // Keyboard and range selection over the whole list.
    cat.SetFocus();
    Key(VK_HOME);
    Key(VK_NEXT, 4);
    int n = cat.GetCountPerLine(), p = cat.GetCountPerPage();
    EXPECT_EQ(cat.GetHotItem(), n * p);
    EXPECT_EQ(cat.GetSelectedCount(), (UINT)(p + 1));   // column 0 of rows 0..p
    Key(VK_END, 4);   // columns 0 to that of the last item, every row
    UINT inColumns = 0;
    for (int i = 0; i < 10000; ++i)
        inColumns += i % n <= 9999 % n ? 1 : 0;
    EXPECT_EQ(cat.GetSelectedCount(), inColumns);
    cat.SetItemRectSelect(n + 1, 3 * n + 2);
    EXPECT_EQ(cat.GetSelectedCount(), 6u);
    EXPECT_EQ(cat.GetItemState(2 * n + 1, KEMIC_SELECTED), (UINT)KEMIC_SELECTED);
    Key(VK_END);
    RECT last;
    cat.GetItemRect(&last, 9999);
    CRect client;
    cat.GetClientRect(&client);
    int pos = cat.KemScrollBarGetPos(SB_VERT);
    EXPECT_EQ(pos, last.bottom + 3 - client.Height());
    EXPECT_EQ(cat.GetTopIndex() / n, (pos - 4 + 3) / 108);

    // Emptied from a worker: the notification comes on the window thread.
    parent.notes.clear();
    HANDLE t = CreateThread(nullptr, 0, EmptyWorker, &cat, 0, nullptr);
    ASSERT_EQ(WaitForSingleObject(t, 10000), WAIT_OBJECT_0);
    CloseHandle(t);
    EXPECT_TRUE(parent.Only(LVN_DELETEALLITEMS).empty());
    Pump();
    EXPECT_EQ(parent.Only(LVN_DELETEALLITEMS).size(), 1u);
    EXPECT_EQ(cat.GetItemCount(), 0);
}

TEST_F(CatalogTest, Screenshot)
{
    Fill(14);
    cat.SetFocus();
    cat.SetHotItem(5);
    cat.keys = 2;
    cat.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(7));
    cat.SendMessage(WM_LBUTTONUP, 0, Mid(7));
    cat.keys = 0;
    Image img = Grab(parent.m_hWnd, true);
    SaveScreen(img, "controls2-catalog.png");
    // A selected cell of the focused catalogue carries the selection colour.
    RECT r;
    cat.GetItemRect(&r, 7);
    Image client = GrabClient(cat.m_hWnd);
    EXPECT_EQ(client.at(r.left + 1, r.top + 1), 0x007C7Fu);
    // An unselected cell shows the thumbnail's picture inside its frame.
    cat.GetItemRect(&r, 1);
    EXPECT_EQ(client.at((r.left + r.right) / 2, r.top + 40), 0x288CC8u);
}

} // namespace
