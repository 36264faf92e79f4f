// The two-child pane's layout, the swapping of its children and its gap;
// the splitter's stored left width.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <kemlwapi.h>
#include "../../../controls/tests/controls1/harness.h"

namespace {

// Checks the pane's geometry, child swapping and gap colour on real windows, and the splitter's
// stored width without creating a splitter window. The pane calls GetChildren while it is being
// created, so the boxes are first made under the test's parent window and moved into the pane
// afterwards. ChildRect then gives their positions in the pane's client coordinates.
struct Box : CWnd {
    bool Make(CWnd* parent)
    {
        return CreateEx(0, AfxRegisterWndClass(0, nullptr, (HBRUSH)GetStockObject(WHITE_BRUSH)), "",
                        WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), parent, 0);
    }
};

// A pane whose children are made by its owner before it is created.
struct TwoPane : CKemFnpPaneWnd {
    Box* left = nullptr;
    Box* right = nullptr;
    BOOL GetChildren(CWnd** l, CWnd** r) override
    {
        // Refusing when a box is missing makes the pane's creation fail, which one test relies on.
        if (!left || !right)
            return FALSE;
        *l = left;
        *r = right;
        return TRUE;
    }
};

CRect ChildRect(CWnd* child)
{
    CRect r;
    child->GetWindowRect(&r);
    ::MapWindowPoints(nullptr, ::GetParent(child->m_hWnd), (POINT*)&r, 2);
    return r;
}

}  // namespace

TEST(FnpPane, LayoutWithAFixedLeftOrRightWidth)
{
    RecordingParent& parent = Parent();
    // A width of 250 puts the right child at 250 + 2 = 252. Both -1 and 0 select the fixed right
    // width, giving 800 - 213 - 2 = 585.
    struct Case {
        int leftWidth;
        CRect left, right;
    } cases[] = {
        {250, CRect(0, 0, 250, 300), CRect(252, 0, 800, 300)},
        {-1, CRect(0, 0, 585, 300), CRect(587, 0, 800, 300)},
        {0, CRect(0, 0, 585, 300), CRect(587, 0, 800, 300)},
    };
    for (const Case& c : cases) {
        TwoPane pane;
        pane.m_nLeftWidth = c.leftWidth;
        // Children of the parent first, re-parented into the pane once it exists.
        Box left, right;
        ASSERT_TRUE(left.Make(&parent));
        ASSERT_TRUE(right.Make(&parent));
        pane.left = &left;
        pane.right = &right;
        ASSERT_TRUE(pane.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 77));
        left.SetParent(&pane);
        right.SetParent(&pane);
        // The size change from 10 by 10 triggers the layout, now that the boxes belong to the
        // pane.
        pane.MoveWindow(0, 0, 800, 300);
        EXPECT_EQ(ChildRect(&left), c.left) << c.leftWidth;
        EXPECT_EQ(ChildRect(&right), c.right) << c.leftWidth;
        char name[64];
        GetClassNameA(pane.m_hWnd, name, sizeof name);
        EXPECT_STREQ(name, "KemFnpPaneWnd");
        // The boxes are declared after the pane and so are destructed before it; their windows go
        // here, while the objects still exist.
        pane.DestroyWindow();
    }
}

TEST(FnpPane, CreationFailsWithoutChildrenAndSetChildrenSwaps)
{
    RecordingParent& parent = Parent();
    TwoPane empty;
    EXPECT_FALSE(empty.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 78));

    TwoPane pane;
    Box a, b, c;
    ASSERT_TRUE(a.Make(&parent));
    ASSERT_TRUE(b.Make(&parent));
    pane.left = &a;
    pane.right = &b;
    ASSERT_TRUE(pane.CreateEx(0, nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 400, 200), &parent, 79));
    a.SetParent(&pane);
    b.SetParent(&pane);
    ASSERT_TRUE(c.Make(&pane));
    c.ShowWindow(SW_HIDE);
    // The null right argument must leave `b` in place and visible.
    EXPECT_TRUE(pane.SetChildren(&c, nullptr));
    EXPECT_TRUE(c.IsWindowVisible());
    EXPECT_FALSE(a.IsWindowVisible());
    EXPECT_TRUE(b.IsWindowVisible());
    EXPECT_EQ(ChildRect(&c), CRect(0, 0, 400 - 2 - 213, 200));
    EXPECT_EQ(pane.m_pLeft, &c);

    // The gap is painted in its colour between the margins.
    pane.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Pump(30);
    Image shown = Grab(pane.m_hWnd);
    // The gap covers x 185 and 186. At y 100 it shows its colour; y 3 lies in the 8-pixel margin.
    EXPECT_EQ(shown.at(186, 100), 0xC0C0C0u);
    EXPECT_NE(shown.at(186, 3), 0xC0C0C0u);
    pane.DestroyWindow();
}

TEST(FnpSplitter, StoredLeftWidth)
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "splt_w");
    EXPECT_EQ(CKemFnpSplitterWnd::GetDefaultLeftWidth(), 250);
    CKemFnpSplitterWnd splitter;
    EXPECT_TRUE(splitter.SetDefaultLeftWidth(320));
    EXPECT_EQ(CKemFnpSplitterWnd::GetDefaultLeftWidth(), 320);
    EXPECT_TRUE(splitter.EnableRegisterDefaultWidth(FALSE));
    // With storing switched off, 111 is refused and the earlier 320 must survive.
    EXPECT_FALSE(splitter.SetDefaultLeftWidth(111));
    EXPECT_EQ(CKemFnpSplitterWnd::GetDefaultLeftWidth(), 320);
    RegDeleteKeyValueA(HKEY_CURRENT_USER, key, "splt_w");
}
