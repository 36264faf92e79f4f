// The frame over its host: hiding and disabling it, the caption button the
// host names, the stored placement, nesting, the pre-close answer, closing
// refused by a child, the second-start message and forwarded messages.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include "../../../controls/tests/controls1/harness.h"
#include <vector>

namespace {

// Drives real frame windows over one shared host dialog and checks what each side sees. TheHost
// creates the dialog once and resets its counters, answer and visibility for each test, since a
// test may leave it hidden and disabled. Frames are opened with CreateFnpWnd over the host or over
// another frame, then closed by message. The tests keep window handles, so they can still ask
// about a frame after it has closed. The placement lives in the user's registry key, and tests
// that depend on it set or delete it first.
CString Key()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// Builds an empty dialog template in memory: the header, then three zero words for no menu, the
// default class and an empty title. The header is filled in before the insert, which may move the
// buffer and leave `d` dangling.
std::vector<WORD> DialogTemplate()
{
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    auto* d = (DLGTEMPLATE*)t.data();
    d->style = DS_MODALFRAME | WS_POPUP | WS_CLIPCHILDREN;
    d->cx = 200;
    d->cy = 120;
    t.insert(t.end(), {0, 0, 0});
    return t;
}

// A launcher-like host: a dialog that answers the protocol as told.
struct Host : CKemDialog {
    LRESULT preCloseAnswer = 0;
    int preCloses = 0;
    int destroyedPosts = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case WM_KEM_GETSYSCMDBTNINF:
            // The frame asks its host for the caption button's image and text; the first test
            // expects to find exactly these in the frame.
            if (auto* info = (tagKemSysCmdBtnInf*)lParam) {
                info->nImage = 50;
                lstrcpynA(info->szText, Text(20322), sizeof info->szText);
            }
            return 0;
        case WM_KEM_PRECLOSEFNPWND:
            // Counts the question and returns what the test has chosen: 0 lets the host come back,
            // 1 keeps it hidden.
            ++preCloses;
            return preCloseAnswer;
        case WM_KEM_FNPWNDDESTROYED:
            ++destroyedPosts;
            return 0;
        }
        return CKemDialog::WindowProc(message, wParam, lParam);
    }
};

Host& TheHost()
{
    // The lambda runs on the first call only, so the tests share one dialog. The lines after it
    // run on each call and undo what the previous test left behind.
    static Host* host = [] {
        static std::vector<WORD> t = DialogTemplate();
        auto* h = new Host;
        h->CreateIndirect((LPCDLGTEMPLATE)t.data(), nullptr);
        h->SetWindowPos(nullptr, 40, 40, 400, 300, SWP_NOZORDER);
        h->ShowWindow(SW_SHOW);
        Pump();
        return h;
    }();
    host->preCloseAnswer = 0;
    host->preCloses = 0;
    host->destroyedPosts = 0;
    host->EnableWindow(TRUE);
    host->ShowWindow(SW_SHOW);
    return *host;
}

struct Frame : CKemFnpFrameWnd {
    // A null text reads as an empty string, so a missing caption fails the comparison rather than
    // crashing the test.
    CString SystemText() const { return m_pszSysText ? m_pszSysText : ""; }
    UINT SystemImage() const { return m_nSysImage; }
};

CString StoredPlacement()
{
    CString value;
    KemGetRegValue(HKEY_CURRENT_USER, Key(), "Placement", value);
    return value;
}

CRect WindowRectOf(HWND hwnd)
{
    CRect r;
    GetWindowRect(hwnd, &r);
    return r;
}

}  // namespace

TEST(FnpFrame, FirstFrameOpensMaximisedAndStoresItsPlacement)
{
    Host& host = TheHost();
    // Without a stored placement the frame is expected to open maximised.
    RegDeleteKeyValueA(HKEY_CURRENT_USER, Key(), "Placement");
    auto* frame = new Frame;
    ASSERT_TRUE(frame->CreateFnpWnd("Browse", host.m_hWnd));
    HWND hwnd = frame->m_hWnd;
    EXPECT_TRUE(::IsZoomed(hwnd));
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_FALSE(host.IsWindowEnabled());
    EXPECT_EQ(frame->SystemText(), Text(20322));
    EXPECT_EQ(frame->SystemImage(), 50u);

    frame->SendMessage(WM_COMMAND, KEM_ID_FNPBACK);   // the caption button posts WM_CLOSE
    // The close is posted, not sent, so the queue has to run before the results can be checked.
    Pump(50);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(host.preCloses, 1);
    EXPECT_EQ(host.destroyedPosts, 1);
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_TRUE(host.IsWindowEnabled());
    int l, t, r, b, show = 0;
    // The stored value is five numbers: left, top, right, bottom and the show state.
    ASSERT_EQ(sscanf(StoredPlacement(), "%d %d %d %d %d", &l, &t, &r, &b, &show), 5);
    EXPECT_EQ(show, SW_SHOWMAXIMIZED);
}

TEST(FnpFrame, StoredPlacementAndNestedFrames)
{
    Host& host = TheHost();
    // The last number, 1, is the normal show state, so the frame must open unzoomed in exactly
    // this rectangle.
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "Placement", "100 50 900 650 1");
    auto* outer = new Frame;
    ASSERT_TRUE(outer->CreateFnpWnd("Outer", host.m_hWnd));
    HWND outerWnd = outer->m_hWnd;
    EXPECT_FALSE(::IsZoomed(outerWnd));
    EXPECT_EQ(WindowRectOf(outerWnd), CRect(100, 50, 900, 650));

    // A frame opened from the frame: in the same place, with "Back".
    auto* inner = new Frame;
    ASSERT_TRUE(inner->CreateFnpWnd("Inner", outerWnd));
    HWND innerWnd = inner->m_hWnd;
    EXPECT_EQ(WindowRectOf(innerWnd), CRect(100, 50, 900, 650));
    EXPECT_EQ(inner->SystemText(), Text(20034));
    EXPECT_EQ(inner->SystemImage(), 51u);
    EXPECT_FALSE(::IsWindowVisible(outerWnd));
    EXPECT_FALSE(::IsWindowEnabled(outerWnd));

    // Moved and closed, it hands its place back to the outer frame.
    ::MoveWindow(innerWnd, 120, 60, 850, 600, TRUE);
    ::SendMessageA(innerWnd, WM_CLOSE, 0, 0);
    Pump(30);
    EXPECT_FALSE(::IsWindow(innerWnd));
    EXPECT_TRUE(::IsWindowVisible(outerWnd));
    EXPECT_TRUE(::IsWindowEnabled(outerWnd));
    // MoveWindow took a width and a height, so the right edge is 120 + 850 = 970 and the bottom 60
    // + 600 = 660.
    EXPECT_EQ(WindowRectOf(outerWnd), CRect(120, 60, 970, 660));
    // The inner frame was opened over the outer one, so closing it must not put the pre-close
    // question to the host.
    EXPECT_EQ(host.preCloses, 0);

    ::SendMessageA(outerWnd, WM_CLOSE, 0, 0);
    Pump(30);
    EXPECT_EQ(StoredPlacement(), "120 60 970 660 1");
    EXPECT_TRUE(host.IsWindowVisible());
}

TEST(FnpFrame, HostThatStartedAnotherCommandStaysHidden)
{
    Host& host = TheHost();
    // With this answer the frame still closes, but the host must stay hidden and disabled.
    host.preCloseAnswer = 1;
    auto* frame = new Frame;
    ASSERT_TRUE(frame->CreateFnpWnd("First", host.m_hWnd));
    HWND hwnd = frame->m_hWnd;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_EQ(host.preCloses, 1);
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_FALSE(host.IsWindowEnabled());
}

namespace {

// A child that refuses closing (as a control does during a drag) and
// records what the frame passes to its descendants.
struct Child : CWnd {
    int refuse = 0;
    std::vector<UINT> seen;
    LPARAM folderFrom = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        // The answer travels back through the int that lParam points to; nonzero refuses the
        // close.
        case WM_KEM_QUERYCLOSE:
            *(int*)lParam = refuse;
            return 0;
        case WM_KEM_FOLDERSELECTCHANGED:
            folderFrom = lParam;
            seen.push_back(message);
            return 0;
        case WM_DEVICECHANGE:
        case WM_KEM_STOPLINKSOUND:
            seen.push_back(message);
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(FnpFrame, RefusedCloseLeavesFrameAndHostAsTheyAre)
{
    Host& host = TheHost();
    auto* frame = new Frame;
    ASSERT_TRUE(frame->CreateFnpWnd("Dragging", host.m_hWnd));
    HWND hwnd = frame->m_hWnd;
    Child outer, inner;
    ASSERT_TRUE(outer.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 1));
    // The refusing window is a grandchild of the frame, so the close query has to reach beyond
    // direct children.
    ASSERT_TRUE(inner.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &outer, 2));
    inner.refuse = 1;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(::IsWindow(hwnd));
    // The refusal has to be found before the host is asked, or the host would prepare for a close
    // that never happens.
    EXPECT_EQ(host.preCloses, 0);
    EXPECT_FALSE(host.IsWindowVisible());
    EXPECT_FALSE(host.IsWindowEnabled());

    // Messages every descendant gets from the frame.
    EXPECT_EQ(::SendMessageA(hwnd, WM_DEVICECHANGE, 0x8000, 0), TRUE);
    EXPECT_EQ(::SendMessageA(hwnd, WM_KEM_FOLDERSELECTCHANGED, 5, 7), 0);
    EXPECT_EQ(::SendMessageA(hwnd, WM_KEM_REGISTERLASTFOLDER, 0, 0), 1);
    MSG escape = {hwnd, WM_KEYDOWN, VK_ESCAPE, 0};
    frame->PreTranslateMessage(&escape);
    // Escape accounts for the third entry. The whole lists are compared, so a repeated or
    // reordered message fails too.
    std::vector<UINT> expected = {WM_DEVICECHANGE, WM_KEM_FOLDERSELECTCHANGED, WM_KEM_STOPLINKSOUND};
    EXPECT_EQ(outer.seen, expected);
    EXPECT_EQ(inner.seen, expected);
    // The message was sent with lParam 7, yet the child receives the frame's own handle in its
    // place.
    EXPECT_EQ(inner.folderFrom, (LPARAM)hwnd);

    MINMAXINFO mmi = {};
    ::SendMessageA(hwnd, WM_GETMINMAXINFO, 0, (LPARAM)&mmi);
    EXPECT_EQ(mmi.ptMinTrackSize.x, 800);
    EXPECT_EQ(mmi.ptMinTrackSize.y, 572);

    // The second close must succeed, as it destroys the child windows while their objects on the
    // stack still exist.
    inner.refuse = 0;
    ::SendMessageA(hwnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(hwnd));
    EXPECT_TRUE(host.IsWindowVisible());
    EXPECT_TRUE(host.IsWindowEnabled());
}

TEST(FnpFrame, SecondStartBringsOnlyTheTopFrameBackAlsoWhenMinimised)
{
    Host& host = TheHost();
    KemSetRegValue(HKEY_CURRENT_USER, Key(), "Placement", "100 50 900 650 1");
    auto* outer = new Frame;
    ASSERT_TRUE(outer->CreateFnpWnd("Outer", host.m_hWnd));
    auto* inner = new Frame;
    ASSERT_TRUE(inner->CreateFnpWnd("Inner", outer->m_hWnd));
    HWND outerWnd = outer->m_hWnd, innerWnd = inner->m_hWnd;

    ::ShowWindow(innerWnd, SW_MINIMIZE);
    ASSERT_TRUE(::IsIconic(innerWnd));
    // GetWindowPlacement requires the length member to be set beforehand.
    WINDOWPLACEMENT wp = {sizeof wp};
    ::GetWindowPlacement(innerWnd, &wp);
    EXPECT_EQ(wp.showCmd, (UINT)SW_SHOWMINIMIZED);
    ::SendMessageA(outerWnd, WM_KEM_FIND_FOREGROUND_WINDOW, 0, 0);
    // The outer frame is covered by the inner one, so the message must not show it. The same
    // message sent to the inner frame must restore that one from its minimised state.
    EXPECT_FALSE(::IsWindowVisible(outerWnd));
    ::SendMessageA(innerWnd, WM_KEM_FIND_FOREGROUND_WINDOW, 0, 0);
    EXPECT_FALSE(::IsIconic(innerWnd));
    EXPECT_TRUE(::IsWindowVisible(innerWnd));

    ::SendMessageA(innerWnd, WM_CLOSE, 0, 0);
    ::SendMessageA(outerWnd, WM_CLOSE, 0, 0);
    Pump(30);
    EXPECT_TRUE(host.IsWindowVisible());
}
