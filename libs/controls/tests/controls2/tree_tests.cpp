// The tree control and its hierarchy part, driven by messages: three-state
// check boxes, navigation codes, hit testing, selection with a veto,
// dragging, keys, and a screenshot.
#include "harness2.h"
#include <gtest/gtest.h>

namespace {

typedef CKemHierarchyCtrl::CNode CNode;
typedef CKemHierarchyCtrl::CNodeData CNodeData;

CNode* Add(CNode* parent, const char* text, bool leaf = true)
{
    return AddTreeNode(parent, text, leaf);
}

DWORD State(CNode* n)
{
    return n->GetData()->GetState();
}

struct TreeTest : ::testing::Test {
    NoteParent parent{320, 260};
    CKemTreeCtrl tree;
    CNode *a, *a1, *a2, *a3, *b, *b1, *b1x, *c;
    void SetUp() override
    {
        a = Add(&tree.m_root, "Albums", false);
        a1 = Add(a, "Summer 2025");
        a2 = Add(a, "Winter 2025");
        a3 = Add(a, "Spring 2026");
        b = Add(&tree.m_root, "Folders", false);
        b1 = Add(b, "Pictures", false);
        b1x = Add(b1, "Scans");
        c = Add(&tree.m_root, "Trash");
        tree.m_dwStyle = KEMHS_CHECKBOXES;
        ASSERT_TRUE(tree.CreateKem(CRect(10, 10, 290, 240), &parent, 5, WS_CHILD | WS_VISIBLE));
        tree.Expand((HTREEITEM)a, TVE_EXPAND);
        tree.Expand((HTREEITEM)b, TVE_EXPAND);
        parent.notes.clear();
        Pump();
    }
    // Client points on an item's check box and label.
    LPARAM Box(CNode* n)
    {
        RECT r;
        tree.GetItemRect(n, &r);
        return MAKELPARAM(r.left + 5, r.top + 5);
    }
    LPARAM Label(CNode* n)
    {
        RECT r;
        tree.GetItemRect(n, &r);
        return MAKELPARAM(r.left + 19 + 6, (r.top + r.bottom) / 2);
    }
    void Click(LPARAM at, bool right = false)
    {
        tree.SendMessage(right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON, at);
        tree.SendMessage(right ? WM_RBUTTONUP : WM_LBUTTONUP, 0, at);
    }
};

TEST_F(TreeTest, ThreeStateCheckBoxesPropagate)
{
    Click(Box(a1));   // a click on the box checks, selects and notifies
    EXPECT_EQ(tree.GetCheck(a1), 1);
    EXPECT_EQ(tree.GetCheck(a), 2);
    EXPECT_TRUE(State(a1) & KEMTN_SELECTED);
    EXPECT_EQ(parent.Only(TVN_SELCHANGING).size(), 1u);
    tree.SetCheck(a2, 1);
    EXPECT_EQ(tree.GetCheck(a), 2);
    tree.SetCheck(a3, 1);
    EXPECT_EQ(tree.GetCheck(a), 1);   // all children checked

    tree.SetCheck(b, 1);   // down to every descendant
    EXPECT_EQ(tree.GetCheck(b1), 1);
    EXPECT_EQ(tree.GetCheck(b1x), 1);
    tree.SetCheck(b1x, 0);   // and up through every ancestor
    EXPECT_EQ(tree.GetCheck(b1), 0);
    EXPECT_EQ(tree.GetCheck(b), 0);
    tree.SetCheck(b1, 2);   // the third state changes only that node
    EXPECT_EQ(tree.GetCheck(b1x), 0);
    EXPECT_EQ(tree.GetCheck(b), 0);
    tree.SetCheck(b1, 3);
    tree.SetCheck(b1, -1);
    EXPECT_EQ(tree.GetCheck(b1), 2);

    // A double click on a box toggles it twice.
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Box(c));
    tree.SendMessage(WM_LBUTTONUP, 0, Box(c));
    tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, Box(c));
    tree.SendMessage(WM_LBUTTONUP, 0, Box(c));
    EXPECT_EQ(tree.GetCheck(c), 0);
    // Space toggles the highlighted item.
    tree.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
    EXPECT_EQ(tree.GetCheck(c), 1);
}

TEST_F(TreeTest, NavigationCodesAndHitTest)
{
    struct Case {
        CNode* from;
        UINT code;
        CNode* expected;
    } cases[] = {
        {nullptr, TVGN_ROOT, a},
        {a, TVGN_PARENT, &tree.m_root},
        {a, TVGN_PREVIOUSVISIBLE, nullptr},
        {b, TVGN_PREVIOUSVISIBLE, a3},
        {a3, TVGN_NEXTVISIBLE, b},
        {b1, TVGN_NEXTVISIBLE, c},   // collapsed: its child is skipped
        {c, TVGN_NEXTVISIBLE, nullptr},
        {a2, TVGN_NEXT, a3},
        {a2, TVGN_PREVIOUS, a1},
        {a, TVGN_CHILD, a1},
        {a, TVGN_FIRSTVISIBLE, nullptr},
        {a, 77, nullptr},
    };
    for (const Case& k : cases)
        EXPECT_EQ(tree.GetNextItem(k.from, k.code), k.expected) << k.code;

    RECT r1, r2;
    ASSERT_TRUE(tree.GetItemRect(a1, &r1));
    ASSERT_TRUE(tree.GetItemRect(a2, &r2));
    EXPECT_EQ(r1.left, 19);
    EXPECT_FALSE(tree.GetItemRect(b1x, &r1));   // under a collapsed item
    tree.GetItemRect(a1, &r1);
    TVHITTESTINFO info = {};
    info.pt = {r1.left + 30, r1.bottom};   // exactly on the row boundary
    EXPECT_EQ(tree.HitTest(&info), nullptr);
    EXPECT_EQ(info.flags, (UINT)TVHT_NOWHERE);
    info.pt = {r1.left - 5, r1.top + 3};
    EXPECT_EQ(tree.HitTest(&info), a1);
    EXPECT_EQ(info.flags, (UINT)TVHT_ONITEMBUTTON);
    info.pt = {r1.left + 2, r1.top + 3};
    tree.HitTest(&info);
    EXPECT_EQ(info.flags, (UINT)KEMTVHT_ONCHECKBOX);
    info.pt = {r1.left + 25, (r1.top + r1.bottom) / 2};
    tree.HitTest(&info);
    EXPECT_EQ(info.flags, (UINT)TVHT_ONITEMLABEL);
    info.pt = {r1.right + 40, (r1.top + r1.bottom) / 2};
    tree.HitTest(&info);
    EXPECT_EQ(info.flags, (UINT)TVHT_ONITEMRIGHT);

    CKemTreeCtrl empty;
    RECT v;
    empty.GetVirtualClientRect(&v);
    EXPECT_EQ(v.right, 8);
    EXPECT_EQ(v.bottom, 8);
}

TEST_F(TreeTest, SelectionVetoRightClickAndDrag)
{
    Click(Label(a2));
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), a2);
    ASSERT_EQ(parent.Only(NM_CLICK).size(), 1u);

    // A parent that refuses the change keeps the old selection and highlight.
    parent.answer = [](NMHDR* h) -> LRESULT {
        if (h->code == (UINT)TVN_SELCHANGING)
            ((NMTREEVIEW*)h)->action = 0;
        return 0;
    };
    Click(Label(a3));
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), a2);
    EXPECT_EQ(tree.GetHotItem(), a2);
    parent.answer = nullptr;

    // A right click highlights while held, then puts the highlight back.
    parent.notes.clear();
    tree.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, Label(c));
    EXPECT_EQ(tree.GetHotItem(), c);
    tree.SendMessage(WM_RBUTTONUP, 0, Label(c));
    EXPECT_EQ(tree.GetHotItem(), a2);
    EXPECT_EQ(parent.Only(NM_RCLICK).size(), 1u);
    EXPECT_TRUE(parent.Only(TVN_SELCHANGING).empty());

    // 8 pixels is no drag, 9 is one, and no click follows.
    parent.notes.clear();
    LPARAM at = Label(a1);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(at) + 8, HIWORD(at)));
    EXPECT_TRUE(parent.Only(TVN_BEGINDRAG).empty());
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(at) + 9, HIWORD(at)));
    tree.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(LOWORD(at) + 20, HIWORD(at)));
    tree.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(LOWORD(at) + 20, HIWORD(at)));
    EXPECT_EQ(parent.Only(TVN_BEGINDRAG).size(), 1u);
    EXPECT_TRUE(parent.Only(NM_CLICK).empty());
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), a2);

    // Collapsing an item whose child is selected selects the item.
    EXPECT_TRUE(tree.Expand((HTREEITEM)a, TVE_COLLAPSE));
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), a);
    EXPECT_FALSE(tree.Expand((HTREEITEM)c, TVE_EXPAND));   // no children
}

TEST_F(TreeTest, CaretKeys)
{
    Click(Label(a));
    struct Step {
        UINT key;
        CNode* expected;
    } steps[] = {
        {VK_DOWN, a1}, {VK_UP, a}, {VK_LEFT, a},   // collapses a, stays
        {VK_DOWN, b},  {VK_RIGHT, b1},             // b is expanded: first child
        {VK_RIGHT, b1}, {VK_RIGHT, b1x},           // expands, then goes in
        {VK_LEFT, b1}, {VK_END, c}, {VK_HOME, a},
    };
    for (const Step& s : steps) {
        tree.SendMessage(WM_KEYDOWN, s.key, 1);
        EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), s.expected) << s.key;
    }
    EXPECT_FALSE(State(a) & KEMTN_EXPANDED);
    tree.SendMessage(WM_KEYDOWN, VK_LEFT, 1);   // collapsed top-level item: nothing
    EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), a);
}

TEST_F(TreeTest, Screenshot)
{
    tree.SetStyle(KEMHS_CHECKBOXES | KEMHS_INDENTTOP);   // room for the top-level buttons
    tree.SetCheck(a1, 1);
    tree.SetCheck(b1x, 1);
    tree.Expand((HTREEITEM)b1, TVE_EXPAND);
    tree.SetFocus();
    Click(Label(a2));
    Image img = Grab(parent.m_hWnd, true);
    SaveScreen(img, "controls2-tree.png");
    // The highlighted label of the focused tree is navy with white text.
    RECT r;
    tree.GetItemRect(a2, &r);
    Image client = GrabClient(tree.m_hWnd);
    EXPECT_EQ(client.at(r.left + 19 + 1, r.top + 4), 0x000080u);
    // Collapsed-button stroke of a node with children: none here, all open;
    // the connector of a top-level item runs through dotted pixels.
    EXPECT_EQ(client.at(0, 0), 0xFFFFFFu);
}

// A payload that counts the living payloads, to show what the node
// template releases.
struct CountedData : CNodeData {
    static int live;
    explicit CountedData(const char* text)
    {
        ++live;
        SetText(text);
    }
    ~CountedData() override { --live; }
};
int CountedData::live = 0;

CNode* AddCounted(CNode* parent, const char* text)
{
    auto* n = new CNode;
    n->AddRef();
    n->SetData(new CountedData(text));
    n->SetParent(parent);
    parent->Append(n);
    return n;
}

const char* Text(CNode* n)
{
    return n ? (LPCSTR)*n->GetData()->GetText() : "(null)";
}

TEST(MultiwayTree, ReleasePathsAndSiblings)
{
    CountedData::live = 0;
    {
        CNode root;   // held by value, as the control's root
        CNode* d = AddCounted(&root, "delta");
        CNode* b = AddCounted(&root, "Bravo");
        CNode* a = AddCounted(&root, "alpha");
        AddCounted(AddCounted(b, "b1"), "b1x");
        CNode* c = AddCounted(&root, "charlie");
        EXPECT_EQ(CountedData::live, 6);

        // A cleared slot stays counted and is skipped by the sibling walks.
        root.RemoveAt(0);
        EXPECT_EQ(CountedData::live, 5) << "RemoveAt releases the child";
        EXPECT_EQ(root.GetSize(), 4);
        EXPECT_EQ(root.GetAt(0), nullptr);
        EXPECT_EQ(b->GetPrevSibling(b), nullptr);
        EXPECT_EQ(a->GetPrevSibling(a), b);
        EXPECT_EQ(c->GetNextSibling(c), nullptr);
        EXPECT_EQ(b->GetNextSibling(b), a);
        CNode stranger;
        EXPECT_EQ(a->GetPrevSibling(&stranger), c) << "not in the list: the last child";
        (void)d;

        // Sorting leaves the null slot in place and orders without case.
        root.Sort();
        EXPECT_EQ(root.GetAt(0), nullptr);
        EXPECT_STREQ(Text(root.GetAt(1)), "alpha");
        EXPECT_STREQ(Text(root.GetAt(2)), "Bravo");
        EXPECT_STREQ(Text(root.GetAt(3)), "charlie");
        EXPECT_EQ(CountedData::live, 5) << "sorting moves nodes, it frees none";

        // A node that someone else still holds outlives its removal and no
        // longer points at its old parent.
        a->AddRef();
        root.RemoveAt(1);
        EXPECT_EQ(CountedData::live, 5);
        EXPECT_EQ(a->GetParent(), nullptr);
        a->Release();
        EXPECT_EQ(CountedData::live, 4);

        // SetSize empties every slot and releases what was there, subtrees
        // included.
        b->AddRef();
        root.SetSize(2);
        EXPECT_EQ(root.GetSize(), 2);
        EXPECT_EQ(root.GetAt(0), nullptr);
        EXPECT_EQ(root.GetAt(1), nullptr);
        EXPECT_EQ(CountedData::live, 3) << "charlie released, Bravo still held";
        b->Release();
        EXPECT_EQ(CountedData::live, 0);

        AddCounted(&root, "echo");
        AddCounted(AddCounted(&root, "foxtrot"), "golf");
        root.RemoveAll();
        EXPECT_EQ(root.GetSize(), 0);
        EXPECT_EQ(CountedData::live, 0);
        AddCounted(AddCounted(&root, "hotel"), "india");
    }
    EXPECT_EQ(CountedData::live, 0) << "the root's destructor releases the tree";

    {
        CKemTreeCtrl owner;   // the control releases its nodes as well
        AddCounted(AddCounted(&owner.m_root, "juliet"), "kilo");
    }
    EXPECT_EQ(CountedData::live, 0);
}

// A parent that rebuilds the whole tree while it answers a notification,
// as a folder tree does when the folder it stores comes back to it: the
// item asked about is gone, and the new tree's own selection stands.
TEST_F(TreeTest, ARebuildDuringANotificationDropsTheItemAskedAbout)
{
    struct Case {
        const char* what;
        UINT code;
        std::function<BOOL(TreeTest&)> act;   // the result, TRUE when none
    };
    std::vector<Case> cases = {
        {"SelectItem", (UINT)TVN_SELCHANGING, [](TreeTest& t) { return t.tree.SelectItem((HTREEITEM)t.a2); }},
        {"click on a label", (UINT)TVN_SELCHANGING, [](TreeTest& t) { t.Click(t.Label(t.a3)); return FALSE; }},
        {"Expand", (UINT)TVN_ITEMEXPANDING, [](TreeTest& t) { return t.tree.Expand((HTREEITEM)t.b1, TVE_EXPAND); }},
        {"collapse over the selection", (UINT)TVN_SELCHANGING,
         [](TreeTest& t) { return t.tree.Expand((HTREEITEM)t.a, TVE_COLLAPSE); }},
        {"double click", (UINT)TVN_ITEMEXPANDING,
         [](TreeTest& t) {
             t.tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, t.Label(t.b1));
             return FALSE;
         }},
    };
    for (const Case& c : cases) {
        // A fresh tree each time, with a1 selected and highlighted.
        tree.DestroyWindow();
        tree.m_root.RemoveAll();
        SetUp();
        tree.SelectItem((HTREEITEM)a1);
        CNode* fresh = nullptr;
        parent.answer = [&](NMHDR* h) -> LRESULT {
            if (h->code != c.code || fresh)
                return 0;
            tree.m_root.RemoveAll();
            fresh = AddCounted(&tree.m_root, "rebuilt");
            fresh->GetData()->SetState(KEMTN_SELECTED | KEMTN_HIGHLIGHTED);
            AddCounted(&tree.m_root, "beside");
            return 0;
        };
        EXPECT_FALSE(c.act(*this)) << c.what;
        parent.answer = nullptr;
        ASSERT_NE(fresh, nullptr) << c.what;
        EXPECT_EQ(tree.GetNextItem(nullptr, TVGN_CARET), fresh) << c.what;
        EXPECT_EQ(tree.GetHotItem(), fresh) << c.what;
        EXPECT_FALSE(State(tree.m_root.GetAt(1)) & (KEMTN_SELECTED | KEMTN_EXPANDED)) << c.what;
    }
}

// A tree taller than its window, with one top-level item whose children run
// past the bottom and another below them, so that connector lines cross
// rows that are not repainted.
struct TallTree : ::testing::Test {
    NoteParent parent{320, 320};
    CKemTreeCtrl tree;
    CNode *a, *b, *c;
    void SetUp() override
    {
        a = Add(&tree.m_root, "Albums", false);
        char text[32];
        for (int i = 0; i < 30; ++i) {
            wsprintfA(text, "Album %d", i);
            CNode* n = Add(a, text, i % 7 != 3);
            if (i % 7 == 3)
                Add(n, "inside");
        }
        b = Add(&tree.m_root, "Folders", false);
        Add(b, "Pictures");
        c = Add(&tree.m_root, "Trash");
        tree.m_dwStyle = KEMHS_INDENTTOP;
        ASSERT_TRUE(tree.CreateKem(CRect(10, 10, 230, 290), &parent, 5, WS_CHILD | WS_VISIBLE));
        tree.Expand((HTREEITEM)a, TVE_EXPAND);
        Pump();
    }
    // The row of a node in client coordinates.
    RECT Row(CNode* n)
    {
        RECT r;
        tree.GetItemRect(n, &r);
        OffsetRect(&r, -tree.KemScrollBarGetPos(SB_HORZ), -tree.KemScrollBarGetPos(SB_VERT));
        return r;
    }
};

TEST_F(TallTree, ConnectorsAndButtons)
{
    Image img = GrabClient(tree.m_hWnd);
    struct Case {
        CNode* node;
        bool expanded;
    } cases[] = {{a, true}, {a->GetAt(3), false}, {a->GetAt(10), false}};
    for (const Case& k : cases) {
        RECT r = Row(k.node);
        int x = r.left - 11, c = r.top + (r.bottom - r.top) / 2;
        SCOPED_TRACE(Text(k.node));
        EXPECT_EQ(img.at(x - 4, c), 0x808080u) << "the button's grey outline";
        EXPECT_EQ(img.at(x + 4, c - 4), 0x808080u);
        EXPECT_EQ(img.at(x - 2, c - 2), 0xFFFFFFu) << "filled white";
        EXPECT_EQ(img.at(x - 2, c), 0u) << "the minus";
        EXPECT_EQ(img.at(x + 2, c), 0u);
        EXPECT_EQ(img.at(x, c - 2), k.expanded ? 0xFFFFFFu : 0u) << "the plus stroke of a collapsed item";
        EXPECT_EQ(img.at(x, c + 2), k.expanded ? 0xFFFFFFu : 0u);
    }
    // A leaf: the dotted line comes down from its previous sibling and turns
    // right at its centre, one pixel in two.
    CNode* leaf = a->GetAt(5);
    RECT r = Row(leaf), prev = Row(a->GetAt(4));
    int x = r.left - 11, c = r.top + (r.bottom - r.top) / 2;
    for (int y = prev.top + (prev.bottom - prev.top) / 2; y < c; ++y)
        EXPECT_EQ(img.at(x, y), ((x + y) & 1) ? 0u : 0xFFFFFFu) << "vertical at y " << y;
    for (int px = x; px < r.left; ++px)
        EXPECT_EQ(img.at(px, c), ((px + c) & 1) ? 0u : 0xFFFFFFu) << "horizontal at x " << px;
}

TEST_F(TallTree, PartialRepaintsMatchTheWholePicture)
{
    tree.SetFocus();
    tree.SelectItem((HTREEITEM)a->GetAt(12));
    for (int pos : {0, 37, 160}) {
        tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, pos), 0);
        Pump();
        Image whole = GrabClient(tree.m_hWnd);
        RECT strips[] = {{0, 100, 200, 117}, {0, 0, 200, 9}, {20, 240, 60, 260}, {0, 5, 15, 250}};
        for (const RECT& s : strips) {
            // Paint the strip red, then let the tree repaint only the strip.
            HDC dc = ::GetDC(tree.m_hWnd);
            HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
            ::FillRect(dc, &s, red);
            ::DeleteObject(red);
            ::ReleaseDC(tree.m_hWnd, dc);
            tree.InvalidateRect(&s, FALSE);
            tree.UpdateWindow();
            Image shown = Grab(tree.m_hWnd);
            int differ = 0;
            for (int y = s.top; y < s.bottom && y < shown.h; ++y)
                for (int x = s.left; x < s.right && x < shown.w; ++x)
                    differ += shown.at(x, y) != whole.at(x, y);
            EXPECT_EQ(differ, 0) << "scrolled to " << pos << ", strip at " << s.left << "," << s.top;
        }
    }
}

TEST_F(TallTree, WheelScrollsThreeLinesANotch)
{
    struct Case {
        short delta;
        int from, to;
    } cases[] = {{-120, 0, 48}, {-120, 48, 96}, {120, 96, 48}, {0, 48, 0}, {120, 10, 0}};
    for (const Case& k : cases) {
        tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, k.from), 0);
        tree.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)k.delta), MAKELPARAM(50, 50));
        EXPECT_EQ(tree.KemScrollBarGetPos(SB_VERT), k.to) << k.delta << " from " << k.from;
    }
    if (WM_KEM_MOUSEWHEEL) {   // the old protocol: the delta in wParam
        tree.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 0), 0);
        tree.SendMessage(WM_KEM_MOUSEWHEEL, (WPARAM)(short)-240, MAKELPARAM(50, 50));
        EXPECT_EQ(tree.KemScrollBarGetPos(SB_VERT), 48);
    }
}

} // namespace
