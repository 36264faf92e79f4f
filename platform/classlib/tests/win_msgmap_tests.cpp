// Windows bound to objects: message maps, command routing and updates,
// reflection, handle maps, subclassing and the modal loop.
#include <gtest/gtest.h>
#include "win_util.h"

// The number is known only at run time, so the map below refers to this variable through
// ON_REGISTERED_MESSAGE and not to a constant.
static UINT s_regMsg = ::RegisterWindowMessageA("classlib window tests registered");

#define ID_CMD_PLAIN 200
// Both ends belong to the range: 210 and 219 are routed, 220 is not.
#define ID_CMD_FIRST 210
#define ID_CMD_LAST 219
#define ID_CMD_NONE 250
#define WM_TEST_DOUBLE (WM_APP + 5)
#define WM_TEST_END (WM_APP + 9)

// A window with one handler for each kind of map entry tested here. The handlers leave counters or
// values behind that the tests read afterwards.
class CCmdWnd : public CWnd {
public:
    int m_nCreates = 0, m_nPlain = 0, m_nLastRange = 0, m_nTimers = 0, m_nNotified = 0;
    BOOL m_bEnablePlain = TRUE;
    CSize m_size;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        ++m_nCreates;
        // The base's answer is passed back, because -1 from here would stop the creation.
        return CWnd::OnCreate(lpcs);
    }
    afx_msg void OnSize(UINT, int cx, int cy) { m_size = CSize(cx, cy); }
    afx_msg void OnPlain() { ++m_nPlain; }
    afx_msg void OnRange(UINT nID) { m_nLastRange = (int)nID; }
    afx_msg void OnUpdatePlain(CCmdUI* pCmdUI) { pCmdUI->Enable(m_bEnablePlain); }
    afx_msg LRESULT OnDouble(WPARAM wParam, LPARAM) { return (LRESULT)wParam * 2; }
    afx_msg LRESULT OnRegistered(WPARAM, LPARAM) { return 77; }
    afx_msg LRESULT OnEnd(WPARAM wParam, LPARAM)
    {
        // The parameter of the posted message becomes the result of RunModalLoop.
        EndModalLoop((int)wParam);
        return 0;
    }
    afx_msg void OnTimer(UINT_PTR nIDEvent)
    {
        ++m_nTimers;
        // One tick is enough: the timer is stopped before the loop is ended with 5.
        KillTimer(nIDEvent);
        EndModalLoop(5);
    }
    // Serves the ids 300 and 301. Its result 9 differs from the 4 of the reflecting child, so a
    // test can tell who answered.
    afx_msg void OnChildClick(NMHDR*, LRESULT* pResult)
    {
        ++m_nNotified;
        *pResult = 9;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCmdWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_TIMER()
    ON_COMMAND(ID_CMD_PLAIN, OnPlain)
    ON_COMMAND_RANGE(ID_CMD_FIRST, ID_CMD_LAST, OnRange)
    ON_UPDATE_COMMAND_UI(ID_CMD_PLAIN, OnUpdatePlain)
    ON_MESSAGE(WM_TEST_DOUBLE, OnDouble)
    ON_MESSAGE(WM_TEST_END, OnEnd)
    ON_REGISTERED_MESSAGE(s_regMsg, OnRegistered)
    ON_NOTIFY(NM_CLICK, 300, OnChildClick)
    ON_NOTIFY(NM_CLICK, 301, OnChildClick)
END_MESSAGE_MAP()

// Records what an update handler asks for.
class CRecordCmdUI : public CCmdUI {
public:
    // -1 stands for "Enable was not called", which neither TRUE nor FALSE could express.
    int m_nEnable = -1;
    void Enable(BOOL bOn) override
    {
        m_nEnable = bOn;
        // Tells DoUpdate that a handler has decided. Otherwise its own enabling or disabling by
        // default would follow and overwrite the recorded value.
        m_bEnableChanged = TRUE;
    }
};

TEST(MessageMap, WindowMessagesReachTheirHandlers)
{
    CCmdWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 320, 240, WS_POPUP));
    EXPECT_EQ(1, wnd.m_nCreates);
    wnd.SetWindowPos(nullptr, 0, 0, 150, 90, SWP_NOMOVE | SWP_NOZORDER);
    // A plain popup has no frame, so the client size in the message equals the window size.
    EXPECT_EQ(CSize(150, 90), wnd.m_size);
    EXPECT_EQ(42, wnd.SendMessage(WM_TEST_DOUBLE, 21));
    EXPECT_EQ(77, wnd.SendMessage(s_regMsg));
    EXPECT_EQ(&wnd, CWnd::FromHandlePermanent(wnd.m_hWnd));
    wnd.DestroyWindow();
    // Destroying the window must also clear the handle in the object, which itself lives on.
    EXPECT_EQ(nullptr, wnd.m_hWnd);
}

TEST(MessageMap, CommandsRouteByIdAndRange)
{
    CCmdWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
    wnd.SendMessage(WM_COMMAND, ID_CMD_PLAIN);
    EXPECT_EQ(1, wnd.m_nPlain);
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(215, 0));
    EXPECT_EQ(215, wnd.m_nLastRange);
    // Outside the range nothing is called.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(ID_CMD_LAST + 1, 0));
    // The value 215 from the command before shows that 220 reached no handler.
    EXPECT_EQ(215, wnd.m_nLastRange);
    EXPECT_FALSE(wnd.OnCmdMsg(ID_CMD_NONE, CN_COMMAND, nullptr, nullptr));
    // Without a handler-info pointer, OnCmdMsg does not just look for the handler but calls it, so
    // the recorded id changes to 210.
    EXPECT_TRUE(wnd.OnCmdMsg(ID_CMD_FIRST, CN_COMMAND, nullptr, nullptr));
    EXPECT_EQ(ID_CMD_FIRST, wnd.m_nLastRange);
}

TEST(MessageMap, CommandUpdatesAskTheHandlerOrDisable)
{
    CCmdWnd wnd;
    // The column handled is the return value of DoUpdate and tells only whether an update handler
    // ran. In the third row there is none, yet the command is enabled, because a command handler
    // for the id exists. No window is created, as the lookup needs just the object.
    struct Case { UINT id; BOOL enablePlain; BOOL disableIfNone; int expectEnable; BOOL handled; } cases[] = {
        { ID_CMD_PLAIN, TRUE, TRUE, 1, TRUE },     // update handler enables
        { ID_CMD_PLAIN, FALSE, TRUE, 0, TRUE },    // update handler disables
        { ID_CMD_FIRST, TRUE, TRUE, 1, FALSE },    // a command handler but no update handler
        { ID_CMD_NONE, TRUE, TRUE, 0, FALSE },     // nobody handles the command
        { ID_CMD_NONE, TRUE, FALSE, -1, FALSE },   // ... and nobody asked to disable
    };
    for (const Case& c : cases) {
        wnd.m_bEnablePlain = c.enablePlain;
        CRecordCmdUI ui;
        ui.m_nID = c.id;
        EXPECT_EQ(c.handled, ui.DoUpdate(&wnd, c.disableIfNone)) << c.id;
        EXPECT_EQ(c.expectEnable, ui.m_nEnable) << c.id;
    }
}

// A child that takes some of its own notifications back from its parent.
class CReflectChild : public CWnd {
public:
    // Chooses between keeping a reflected notification and letting the parent have it too.
    BOOL m_bPassOn = FALSE;
    int m_nReflected = 0;
    CBrush m_brush;
    CReflectChild() { m_brush.CreateSolidBrush(RGB(1, 2, 3)); }

protected:
    afx_msg BOOL OnClickEx(NMHDR*, LRESULT* pResult)
    {
        ++m_nReflected;
        *pResult = 4;
        // TRUE keeps the notification here. FALSE lets it go on to the parent, whose handler then
        // overwrites the result.
        return !m_bPassOn;
    }
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT nCtlColor)
    {
        // A null brush means that the child does not answer, and the default colouring follows.
        if (nCtlColor != CTLCOLOR_EDIT)
            return nullptr;
        pDC->SetTextColor(RGB(200, 0, 0));
        // The brush remains the child's property; whoever receives the handle must not delete it.
        return (HBRUSH)m_brush.GetSafeHandle();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectChild, CWnd)
    ON_NOTIFY_REFLECT_EX(NM_CLICK, OnClickEx)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST(MessageMap, NotificationsAndColoursAreReflectedToTheChild)
{
    CCmdWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent, 200, 200, WS_POPUP));
    CReflectChild child;
    // The id 300 also has an entry in the parent's map, so the parent would answer if the child
    // did not.
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 20), &parent, 300));

    // Built and sent by hand in the form a real control would use, since the child has no click
    // notification of its own.
    NMHDR nm = { child.m_hWnd, 300, (UINT)NM_CLICK };
    EXPECT_EQ(4, parent.SendMessage(WM_NOTIFY, 300, (LPARAM)&nm));
    EXPECT_EQ(1, child.m_nReflected);
    EXPECT_EQ(0, parent.m_nNotified);

    // A reflect handler that declines passes the notification on.
    child.m_bPassOn = TRUE;
    // Both handlers run now: the child counts a second time, and the parent's 9 replaces the
    // child's 4.
    EXPECT_EQ(9, parent.SendMessage(WM_NOTIFY, 300, (LPARAM)&nm));
    EXPECT_EQ(2, child.m_nReflected);
    EXPECT_EQ(1, parent.m_nNotified);

    // A control without an object of its own is handled by the parent.
    HWND hPlain = ::CreateWindowExA(0, "STATIC", "", WS_CHILD, 0, 0, 5, 5, parent.m_hWnd, (HMENU)301,
                                    nullptr, nullptr);
    NMHDR nm2 = { hPlain, 301, (UINT)NM_CLICK };
    // No object is bound to this handle, so there is nothing to reflect to.
    EXPECT_EQ(9, parent.SendMessage(WM_NOTIFY, 301, (LPARAM)&nm2));
    EXPECT_EQ(2, parent.m_nNotified);

    CClientDC dc(&child);
    LRESULT hbr = parent.SendMessage(WM_CTLCOLOREDIT, (WPARAM)dc.m_hDC, (LPARAM)child.m_hWnd);
    EXPECT_EQ((LRESULT)child.m_brush.GetSafeHandle(), hbr);
    // The child set the colour on the very DC that came with the message, so it can be read back
    // here.
    EXPECT_EQ(RGB(200, 0, 0), dc.GetTextColor());
    // Another colour kind is left to the default handling.
    EXPECT_NE((LRESULT)child.m_brush.GetSafeHandle(),
              parent.SendMessage(WM_CTLCOLORSTATIC, (WPARAM)dc.m_hDC, (LPARAM)child.m_hWnd));
}

TEST(HandleMap, TemporaryObjectsWrapForeignWindowsUntilIdle)
{
    HWND hDesktop = ::GetDesktopWindow();
    CWnd* p1 = CWnd::FromHandle(hDesktop);
    ASSERT_NE(nullptr, p1);
    EXPECT_EQ(hDesktop, p1->m_hWnd);
    // A second lookup returns the same wrapper, not another one. The permanent lookup finds
    // nothing, since no object was attached to the desktop window.
    EXPECT_EQ(p1, CWnd::FromHandle(hDesktop));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hDesktop));
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));

    // Attaching an object replaces the temporary wrapper.
    HWND hStatic = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    CWnd* pTemp = CWnd::FromHandle(hStatic);
    CWnd wnd;
    ASSERT_TRUE(wnd.Attach(hStatic));
    EXPECT_EQ(&wnd, CWnd::FromHandle(hStatic));
    EXPECT_NE(pTemp, CWnd::FromHandlePermanent(hStatic));
    // Detach hands the handle back without destroying the window, so the test has to destroy it
    // itself.
    EXPECT_EQ(hStatic, wnd.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hStatic));
    // Deletes the temporary wrappers; p1 and pTemp must not be used afterwards.
    CWnd::DeleteTempMap();
    ::DestroyWindow(hStatic);
}

class CSubclassWnd : public CWnd {
public:
    int m_nDoubles = 0;
protected:
    afx_msg LRESULT OnDouble(WPARAM wParam, LPARAM)
    {
        ++m_nDoubles;
        return (LRESULT)wParam * 2;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSubclassWnd, CWnd)
    ON_MESSAGE(WM_TEST_DOUBLE, OnDouble)
END_MESSAGE_MAP()

TEST(HandleMap, SubclassingRoutesAWindowThroughTheMapAndBack)
{
    HWND hEdit = ::CreateWindowExA(0, "EDIT", "abc", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    // Kept to show later that unsubclassing puts back exactly this procedure.
    WNDPROC procBefore = (WNDPROC)::GetWindowLongPtrA(hEdit, GWLP_WNDPROC);
    CSubclassWnd wnd;
    ASSERT_TRUE(wnd.SubclassWindow(hEdit));
    // The edit control knows nothing of this message, so 5 * 2 = 10 can come only from the message
    // map.
    EXPECT_EQ(10, ::SendMessageA(hEdit, WM_TEST_DOUBLE, 5, 0));
    // Unhandled messages reach the edit's own procedure.
    char text[8] = "";
    ::GetWindowTextA(hEdit, text, sizeof text);
    EXPECT_STREQ("abc", text);
    EXPECT_EQ(hEdit, wnd.UnsubclassWindow());
    EXPECT_EQ(procBefore, (WNDPROC)::GetWindowLongPtrA(hEdit, GWLP_WNDPROC));
    ::SendMessageA(hEdit, WM_TEST_DOUBLE, 5, 0);
    // The second message was sent after the window had been released, so the count stays at one.
    EXPECT_EQ(1, wnd.m_nDoubles);
    ::DestroyWindow(hEdit);
}

// Deletes itself when its window is gone.
class CSelfDeleting : public CWnd {
public:
    explicit CSelfDeleting(BOOL* pDeleted) : m_pDeleted(pDeleted) {}
    // Writes through a pointer to the caller's variable, which therefore has to outlive the
    // object.
    ~CSelfDeleting() override { *m_pDeleted = TRUE; }
    // The last step of the window's life. The object must come from the heap, and nothing may
    // touch it after this call.
    void PostNcDestroy() override { delete this; }
    BOOL* m_pDeleted;
};

TEST(HandleMap, PostNcDestroyEndsTheObjectAfterTheWindow)
{
    BOOL bDeleted = FALSE;
    CSelfDeleting* p = new CSelfDeleting(&bDeleted);
    ASSERT_TRUE(CreateTopLevel(*p));
    // Copied first, because p is already deleted once DestroyWindow returns.
    HWND hWnd = p->m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_TRUE(bDeleted);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(hWnd));

    // A window that cannot be created still ends its object.
    bDeleted = FALSE;
    p = new CSelfDeleting(&bDeleted);
    // The failed creation also ends in PostNcDestroy, so p is gone here as well and must not be
    // deleted again.
    EXPECT_FALSE(p->CreateEx(0, "no such class", nullptr, WS_POPUP, 0, 0, 1, 1, nullptr, nullptr));
    EXPECT_TRUE(bDeleted);
}

class CCountWnd : public CWnd {
public:
    int m_nHits = 0;
protected:
    afx_msg LRESULT OnHit(WPARAM, LPARAM)
    {
        ++m_nHits;
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountWnd, CWnd)
    ON_MESSAGE(WM_APP + 20, OnHit)
END_MESSAGE_MAP()

TEST(Messages, SendMessageToDescendantsReachesTheWholeTree)
{
    CCountWnd top, child, grandchild;
    ASSERT_TRUE(CreateTopLevel(top, 100, 100, WS_POPUP));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 50), &top, 1));
    ASSERT_TRUE(grandchild.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 20, 20), &child, 2));
    top.SendMessageToDescendants(WM_APP + 20);
    // The sender itself is left out; only windows below it get the message.
    EXPECT_EQ(0, top.m_nHits);
    EXPECT_EQ(1, child.m_nHits);
    EXPECT_EQ(1, grandchild.m_nHits);
    // With FALSE in the last place the message stops at the direct children: the child rises to 2,
    // the grandchild stays at 1.
    top.SendMessageToDescendants(WM_APP + 20, 0, 0, FALSE);
    EXPECT_EQ(2, child.m_nHits);
    EXPECT_EQ(1, grandchild.m_nHits);
}

class CEatKeysWnd : public CWnd {
public:
    UINT m_nEatKey = VK_ESCAPE;
    int m_nSeen = 0;
    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        // Counts a message whether it is taken or not, so the tests can see how far the walk came.
        ++m_nSeen;
        return pMsg->message == WM_KEYDOWN && pMsg->wParam == m_nEatKey;
    }
};

TEST(Messages, PreTranslationWalksFromTheTargetUpToTheStop)
{
    CEatKeysWnd top, child;
    ASSERT_TRUE(CreateTopLevel(top, 100, 100, WS_POPUP));
    ASSERT_TRUE(child.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 50, 50), &top, 1));
    child.m_nEatKey = 'A';
    MSG msg = { child.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0 };
    // The child is asked first and lets Escape pass, then the top window takes it. Each has seen
    // one message.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ(1, child.m_nSeen);
    EXPECT_EQ(1, top.m_nSeen);
    msg.wParam = 'A';
    // The child takes 'A' itself, so the walk ends there and the top window's count does not move.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(top.m_hWnd, &msg));
    EXPECT_EQ(1, top.m_nSeen);
    // The walk stops at the stop window.
    msg.wParam = 'B';
    // The child is both target and stop window. Neither would take 'B', but the unchanged count
    // shows that the top window was not even asked.
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(child.m_hWnd, &msg));
    EXPECT_EQ(1, top.m_nSeen);
}

TEST(ModalLoop, EndsFromAPostedMessageOrATimer)
{
    CCmdWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
    // Posted before the loop starts, so the message waits in the queue and is the loop's to
    // dispatch.
    wnd.PostMessage(WM_TEST_END, 42);
    EXPECT_EQ(42, wnd.RunModalLoop(MLF_NOIDLEMSG));
    wnd.SetTimer(7, 20);
    EXPECT_EQ(5, wnd.RunModalLoop(MLF_NOIDLEMSG));
    EXPECT_EQ(1, wnd.m_nTimers);
    // The ended loop must leave the window in a state in which no modal loop is wanted.
    EXPECT_FALSE(wnd.ContinueModal());
}

TEST(ModalLoop, IdleTimeDeletesTemporaryObjects)
{
    CCmdWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd, 100, 100, WS_POPUP));
    HWND hStatic = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    CWnd* pTemp = CWnd::FromHandle(hStatic);
    // Comparing pointers would prove nothing, since a new wrapper may get the old one's address;
    // the flag bit tells them apart.
    pTemp->m_nFlags |= 0x8000;   // a mark that a fresh wrapper would not carry
    wnd.SetTimer(1, 30);
    // The 30 ms until the timer ends the loop give it an empty queue and so idle time. Afterwards
    // pTemp must not be used.
    wnd.RunModalLoop(0);
    CWnd* pAgain = CWnd::FromHandle(hStatic);
    EXPECT_EQ(0u, pAgain->m_nFlags & 0x8000);
    ::DestroyWindow(hStatic);
}

TEST(Messages, SetWindowPosTakesWindowsAndTheStandIns)
{
    CWnd parent, a, b;
    ASSERT_TRUE(CreateTopLevel(parent, 100, 100, WS_POPUP));
    ASSERT_TRUE(a.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 1));
    ASSERT_TRUE(b.Create(nullptr, nullptr, WS_CHILD, CRect(0, 0, 10, 10), &parent, 2));
    // Child windows are stacked in the order of their creation, with the first on top.
    EXPECT_EQ(a.m_hWnd, ::GetTopWindow(parent.m_hWnd));
    // The first argument is the window to stand behind: a goes below b, so b comes to the top.
    a.SetWindowPos(&b, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(b.m_hWnd, ::GetTopWindow(parent.m_hWnd));
    a.SetWindowPos(&CWnd::wndTop, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(a.m_hWnd, ::GetTopWindow(parent.m_hWnd));
    // The objects wndTop and wndBottom are no real windows but stand for the special insert-after
    // values of the system call.
    a.SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    EXPECT_EQ(b.m_hWnd, ::GetTopWindow(parent.m_hWnd));
    // Moving only, with no insert-after window.
    a.SetWindowPos(nullptr, 5, 6, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    CRect rc;
    a.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    // The window rectangle is in screen coordinates and has to be converted before it can be
    // compared with the position given in the parent.
    EXPECT_EQ(CPoint(5, 6), rc.TopLeft());
}
