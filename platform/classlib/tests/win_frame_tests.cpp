// A frame with a static splitter whose panes are made from run-time classes.
#include <gtest/gtest.h>
#include "win_util.h"

// Frames and panes delete themselves with their windows, so their ends are counted in statics that
// outlive them. Each test that checks the counts sets them to zero first.
static int s_nPanesDeleted = 0;
static int s_nFramesDeleted = 0;

#define ID_PANE_CMD 500

class CLeftPane : public CWnd {
    DECLARE_DYNCREATE(CLeftPane)
public:
    // Runs for CRightPane objects as well, so one of each kind counts as two.
    ~CLeftPane() override { ++s_nPanesDeleted; }
    int m_nCommands = 0;
protected:
    afx_msg void OnPaneCmd() { ++m_nCommands; }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(CLeftPane, CWnd)
BEGIN_MESSAGE_MAP(CLeftPane, CWnd)
    ON_COMMAND(ID_PANE_CMD, OnPaneCmd)
END_MESSAGE_MAP()

class CRightPane : public CLeftPane {
    // Has no message map of its own and so answers commands through the inherited one.
    DECLARE_DYNCREATE(CRightPane)
};

IMPLEMENT_DYNCREATE(CRightPane, CLeftPane)

class CTestFrame : public CFrameWnd {
public:
    ~CTestFrame() override { ++s_nFramesDeleted; }
    // A member of the frame, so it lives as long as the frame object and is not deleted
    // separately.
    CSplitterWnd m_wndSplitter;
    BOOL m_bClientMade = FALSE;

protected:
    BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override
    {
        // The splitter window has to exist first, since the panes are created as its children. A
        // failure at either step returns FALSE, leaving m_bClientMade unset.
        if (!m_wndSplitter.CreateStatic(this, 1, 2))
            return FALSE;
        if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CLeftPane), CSize(120, 0), pContext) ||
            !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CRightPane), CSize(0, 0), pContext))
            return FALSE;
        m_bClientMade = TRUE;
        return TRUE;
    }
};

// Gives the child's window rectangle in the parent's client coordinates, so that positions do not
// depend on where the frame stands on the screen.
static CRect ChildRectIn(CWnd* pChild, CWnd* pParent)
{
    CRect rc;
    pChild->GetWindowRect(&rc);
    pParent->ScreenToClient(&rc);
    return rc;
}

TEST(Frame, StaticSplitterPanesByRunTimeClass)
{
    s_nPanesDeleted = s_nFramesDeleted = 0;
    // Must come from the heap, because the frame deletes itself when its window is destroyed.
    CTestFrame* pFrame = new CTestFrame;
    ASSERT_TRUE(pFrame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 640, 400)));
    ASSERT_TRUE(pFrame->m_bClientMade);
    CSplitterWnd& sp = pFrame->m_wndSplitter;
    EXPECT_EQ(AFX_IDW_PANE_FIRST, sp.GetDlgCtrlID());

    // The splitter fills the frame's client area.
    CRect rcClient;
    pFrame->GetClientRect(&rcClient);
    EXPECT_EQ(rcClient, ChildRectIn(&sp, pFrame));

    CWnd* pLeft = sp.GetPane(0, 0);
    CWnd* pRight = sp.GetPane(0, 1);
    ASSERT_TRUE(pLeft->IsKindOf(RUNTIME_CLASS(CLeftPane)));
    ASSERT_TRUE(pRight->IsKindOf(RUNTIME_CLASS(CRightPane)));
    EXPECT_EQ(AFX_IDW_PANE_FIRST + 1, pRight->GetDlgCtrlID());
    EXPECT_EQ(1, sp.GetRowCount());
    EXPECT_EQ(2, sp.GetColumnCount());

    // Column 0 gets its ideal width inside a 2-pixel border, the bar 7,
    // and column 1 the rest.
    int cur = 0, min = 0;
    sp.GetColumnInfo(0, cur, min);
    EXPECT_EQ(120, cur);
    EXPECT_EQ(CRect(2, 2, 122, rcClient.bottom - 2), ChildRectIn(pLeft, &sp));
    // Each pane has its own 2-pixel border on both sides: 2 + 120 + 2 = 124, plus the bar's 7 =
    // 131, plus the next border = 133. With the last border, column 1 is left the client width
    // less 135.
    EXPECT_EQ(CRect(133, 2, rcClient.right - 2, rcClient.bottom - 2), ChildRectIn(pRight, &sp));
    sp.GetColumnInfo(1, cur, min);
    EXPECT_EQ(rcClient.right - 135, cur);

    sp.SetColumnInfo(0, 200, 10);
    // The new width is only stored by SetColumnInfo; the panes move when the layout is calculated.
    sp.RecalcLayout();
    EXPECT_EQ(200, ChildRectIn(pLeft, &sp).Width());

    // Dragging the bar 50 pixels to the right widens column 0 by 50.
    int xBar = 204 + 3;
    // With column 0 at 200, the bar starts at 2 + 200 + 2 = 204 and is 7 pixels wide, so 207 is
    // its middle. The drag needs the press, the move and the release in this order.
    sp.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(xBar, 20));
    sp.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(xBar + 50, 20));
    sp.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(xBar + 50, 20));
    sp.GetColumnInfo(0, cur, min);
    EXPECT_EQ(250, cur);
    EXPECT_EQ(250, ChildRectIn(pLeft, &sp).Width());

    // Resizing the frame lays the splitter and its last column out again.
    pFrame->SetWindowPos(nullptr, 0, 0, 800, 500, SWP_NOMOVE | SWP_NOZORDER);
    // Read again, since the old rectangle belongs to the size before the change.
    pFrame->GetClientRect(&rcClient);
    EXPECT_EQ(rcClient, ChildRectIn(&sp, pFrame));
    EXPECT_EQ(rcClient.right - 2, ChildRectIn(pRight, &sp).right);

    // From here on pFrame and the pane pointers are dead; only the static counters may be read.
    pFrame->DestroyWindow();
    EXPECT_EQ(1, s_nFramesDeleted);
    EXPECT_EQ(2, s_nPanesDeleted);
}

TEST(Frame, CommandsGoToTheActivePaneAndPanesCycle)
{
    s_nPanesDeleted = s_nFramesDeleted = 0;
    CTestFrame* pFrame = new CTestFrame;
    ASSERT_TRUE(pFrame->Create(nullptr, "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 500, 300)));
    CSplitterWnd& sp = pFrame->m_wndSplitter;
    // CRightPane derives from CLeftPane, so one pointer type serves both panes and their command
    // counters.
    CLeftPane* pLeft = (CLeftPane*)sp.GetPane(0, 0);
    CLeftPane* pRight = (CLeftPane*)sp.GetPane(0, 1);

    sp.SetActivePane(0, 1);
    EXPECT_EQ(pRight, pFrame->GetActiveView());
    // The frame class has no entry for this command, so it is routed on to the active pane, here
    // the right one.
    pFrame->SendMessage(WM_COMMAND, ID_PANE_CMD);
    EXPECT_EQ(1, pRight->m_nCommands);
    EXPECT_EQ(0, pLeft->m_nCommands);

    int row = -1, col = -1;
    EXPECT_EQ(pRight, sp.GetActivePane(&row, &col));
    EXPECT_EQ(0, row);
    EXPECT_EQ(1, col);
    // The active pane is the last cell, so going forward wraps to (0, 0). Going back from there
    // wraps to the last cell again.
    sp.ActivateNext();
    EXPECT_EQ(pLeft, sp.GetActivePane(&row, &col));
    EXPECT_EQ(0, col);
    sp.ActivateNext(TRUE);
    EXPECT_EQ(pRight, sp.GetActivePane());

    // Closing the frame destroys it and deletes the frame and its panes.
    pFrame->SendMessage(WM_CLOSE);
    EXPECT_EQ(1, s_nFramesDeleted);
    EXPECT_EQ(2, s_nPanesDeleted);
}

// A splitter whose active window lies outside its panes, recording the
// cell that cycling activates.
class COutsideSplitter : public CSplitterWnd {
public:
    CWnd* m_pOutside = nullptr;
    int m_nRow = -1, m_nCol = -1;
    // Leaves the row and column unset and returns a window that is no pane, which puts the cycling
    // in the state under test.
    CWnd* GetActivePane(int*, int*) override { return m_pOutside; }
    void SetActivePane(int row, int col, CWnd*) override
    {
        // Only records the choice. The active window stays outside, so the second call starts from
        // the same state as the first.
        m_nRow = row;
        m_nCol = col;
    }
};

TEST(Frame, PaneCyclingFromOutsideThePanesStartsAtTheEnds)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "parent", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr));
    COutsideSplitter sp;
    ASSERT_TRUE(sp.CreateStatic(&parent, 2, 2));
    // Three of the four cells get a pane; cell (1, 1) stays empty on purpose.
    ASSERT_TRUE(sp.CreateView(0, 0, RUNTIME_CLASS(CLeftPane), CSize(100, 80), nullptr));
    ASSERT_TRUE(sp.CreateView(0, 1, RUNTIME_CLASS(CLeftPane), CSize(100, 80), nullptr));
    ASSERT_TRUE(sp.CreateView(1, 0, RUNTIME_CLASS(CLeftPane), CSize(100, 80), nullptr));
    sp.m_pOutside = &parent;

    sp.ActivateNext();
    EXPECT_EQ(0, sp.m_nRow);
    EXPECT_EQ(0, sp.m_nCol);
    // Backwards from the start: the last cell that has a pane.
    sp.ActivateNext(TRUE);
    // The search from the end skips the empty cell (1, 1) and stops at (1, 0).
    EXPECT_EQ(1, sp.m_nRow);
    EXPECT_EQ(0, sp.m_nCol);
    parent.DestroyWindow();
}
