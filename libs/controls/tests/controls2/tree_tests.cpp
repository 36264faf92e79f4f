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

} // namespace
