// The skinned dialog: its parts by hit test, the client rule, the region,
// the close button driven by messages, tool tips, the child form, and
// what the caption and background look like.
#include <gtest/gtest.h>
#include "harness.h"
#include <commctrl.h>
#include <kemgloss.h>

namespace {

// A dialog that records WM_CLOSE instead of closing.
struct TestDialog : CKemDialog {
    // The shared dialog outlives a single test, so a test that counts closes sets this back to 0
    // first.
    int closes = 0;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // WM_CLOSE stops here and never reaches the base class, so a click on the close button can
        // be counted while the window stays usable for the tests that follow.
        if (message == WM_CLOSE) {
            ++closes;
            return 0;
        }
        return CKemDialog::WindowProc(message, wParam, lParam);
    }
};

// An empty dialog template of the given style, size in dialog units.
std::vector<WORD> Template(DWORD style, short cx, short cy, const char* title)
{
    // DLGTEMPLATE is packed to 18 bytes, which gives 9 words here. The zero fill also leaves the
    // control count at 0, so nothing has to follow the title.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    // This pointer looks into the vector's own buffer. The fields must be filled in before the
    // first push_back, which may move the buffer and leave it dangling.
    auto* d = (DLGTEMPLATE*)t.data();
    d->style = style;
    d->cx = cx;
    d->cy = cy;
    t.push_back(0);   // menu
    t.push_back(0);   // class
    for (const char* p = title; *p; ++p)
        t.push_back((WORD)*p);
    // The title's terminator. An empty title consists of this word alone.
    t.push_back(0);
    return t;
}

RECT WindowRect(HWND hwnd)
{
    RECT r;
    GetWindowRect(hwnd, &r);
    return r;
}

// Takes a point relative to the window's top-left corner, frame included, and packs it in screen
// coordinates, as the non-client messages expect.
LPARAM ScreenAt(HWND hwnd, int x, int y)
{
    RECT r = WindowRect(hwnd);
    return Pt(r.left + x, r.top + y);
}

// One dialog for all the top-level checks: hiding a window costs Wine two
// seconds without a window manager.
TestDialog& Shared()
{
    // Built on the first call and never destroyed. What one test changes on the dialog is still
    // there in the next, so tests undo their own settings.
    static TestDialog* dlg = [] {
        static std::vector<WORD> t = Template(WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 200, 120, "Sample");
        auto* d = new TestDialog;
        d->CreateIndirect((LPCDLGTEMPLATE)t.data(), nullptr);
        // The template's size is in dialog units, which depend on the font. Setting 400 by 300
        // pixels here gives the tests fixed numbers to work from.
        d->SetWindowPos(nullptr, 620, 20, 400, 300, SWP_NOZORDER);
        Pump();
        return d;
    }();
    return *dlg;
}

}  // namespace

TEST(Dialog, PartsClientAndRegion)
{
    TestDialog& d = Shared();
    ASSERT_TRUE(d.m_hWnd);
    struct Case {
        int x, y;
        LRESULT hit;
    } cases[] = {{400 - 20, 10, HTCLOSE}, {100, 10, HTCAPTION}, {100, 100, HTCLIENT}, {400 - 1, 150, HTNOWHERE},
                 {100, 300 - 1, HTNOWHERE}, {0, 150, HTNOWHERE}};
    for (const Case& c : cases)
        EXPECT_EQ(d.SendMessage(WM_NCHITTEST, 0, ScreenAt(d.m_hWnd, c.x, c.y)), c.hit) << c.x << "," << c.y;
    RECT client;
    d.GetClientRect(&client);
    // The client area is 396 by 271. With its origin at (1, 26), checked below, 3 pixels remain at
    // the right (400 - 1 - 396) and 3 at the bottom (300 - 26 - 271).
    EXPECT_EQ(client.right, 400 - 4);
    EXPECT_EQ(client.bottom, 300 - 29);
    POINT origin = {0, 0};
    d.ClientToScreen(&origin);
    RECT w = WindowRect(d.m_hWnd);
    EXPECT_EQ(origin.x - w.left, 1);
    EXPECT_EQ(origin.y - w.top, 26);

    ASSERT_TRUE(d.ResetWindowRgn(FALSE));
    // GetWindowRgn copies into a region that already exists, so an empty one is made first and
    // deleted at the end.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(d.m_hWnd, rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0)) << "rounded corner";
    EXPECT_FALSE(PtInRegion(rgn, 399, 299));
    EXPECT_TRUE(PtInRegion(rgn, 200, 0));
    EXPECT_TRUE(PtInRegion(rgn, 0, 150));
    EXPECT_TRUE(PtInRegion(rgn, 8, 8));
    DeleteObject(rgn);
}

TEST(Dialog, OwnDrawingOfTheClientIsWhatTheScreenShows)
{
    TestDialog& d = Shared();
    d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    int drawn = 0;
    EXPECT_EQ(OwnDrawingDiffers(d.m_hWnd, &drawn), 0);
    RECT client;
    d.GetClientRect(&client);
    // For the 396 by 271 client this asks for at least 107316 - 1024 = 106292 pixels. The
    // allowance is four blocks of 16 by 16. Without this bound, zero differences could also mean
    // that hardly anything was drawn.
    EXPECT_GE(drawn, client.right * client.bottom - 4 * 16 * 16) << "the background over the client area";
}

TEST(Dialog, CloseButtonClosesOnlyWhenReleasedOverIt)
{
    TestDialog& d = Shared();
    d.closes = 0;
    RECT close = d.GetCloseButtonRect();
    // That is x from 371 to 393 and y from 2 to 22, so the point (380, 10) pressed below lies
    // inside.
    RECT want = {400 - 29, 2, 400 - 7, 22};
    EXPECT_TRUE(EqualRect(&close, &want));
    // press, then release outside: nothing
    d.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, ScreenAt(d.m_hWnd, 380, 10));
    EXPECT_EQ(d.GetPressedButton(), HTCLOSE);
    EXPECT_EQ(GetCapture(), d.m_hWnd);
    // After the press the dialog holds the capture, so moves and the release arrive as client
    // messages. This point is (101, 126) in the window, well away from the button.
    POINT out = {100, 100};   // client coordinates
    d.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(out.x, out.y));
    EXPECT_EQ(d.GetHotButton(), 0);
    d.SendMessage(WM_LBUTTONUP, 0, Pt(out.x, out.y));
    Pump();
    EXPECT_EQ(d.closes, 0);
    EXPECT_EQ(d.GetPressedButton(), 0);
    EXPECT_NE(GetCapture(), d.m_hWnd);
    // press and release over it: WM_CLOSE is posted
    d.SendMessage(WM_NCLBUTTONDOWN, HTCLOSE, ScreenAt(d.m_hWnd, 380, 10));
    // The window point (380, 10) less the client origin (1, 26) gives (379, -16). The caption lies
    // above the client area, so y is negative and has to survive the packing into 16 bits.
    POINT over = {380 - 1, 10 - 26};
    d.SendMessage(WM_LBUTTONUP, 0, Pt(over.x, over.y));
    EXPECT_EQ(d.closes, 0) << "posted, not sent";
    Pump();
    EXPECT_EQ(d.closes, 1);
}

TEST(Dialog, ToolTipsFromTableOrInstance)
{
    TestDialog& d = Shared();
    CButton b;
    b.Create("x", WS_CHILD, CRect(0, 0, 10, 10), &d, 501);
    // The pair of zeros ends the table. Only control 501 has an entry.
    tagKemToolTipID table[] = {{501, 10031}, {0, 0}};
    d.SetToolTipIDTable(table);
    NMTTDISPINFOA info = {};
    info.hdr.code = TTN_NEEDTEXTA;
    info.hdr.idFrom = (UINT_PTR)b.m_hWnd;
    // With this flag idFrom holds a window handle, so the dialog has to find the control's id from
    // the window before it can search the table.
    info.uFlags = TTF_IDISHWND;
    EXPECT_TRUE(d.SendMessage(WM_NOTIFY, 0, (LPARAM)&info));
    CString full;
    KemGetString(10031, full);
    ASSERT_GT(full.GetLength(), 79);
    // The text is cut to 79 characters, which with the terminator fill the 80 characters of
    // szText. The check above makes sure the full string is long enough for the cut to happen.
    EXPECT_EQ(strlen(info.lpszText), 79u);
    EXPECT_EQ(CString(info.lpszText), full.Left(79));

    CButton other;   // no entry: no text
    other.Create("y", WS_CHILD, CRect(0, 0, 10, 10), &d, 502);
    info.hdr.idFrom = (UINT_PTR)other.m_hWnd;
    EXPECT_FALSE(d.SendMessage(WM_NOTIFY, 0, (LPARAM)&info));

    d.SetToolTipInstanceHandle(GetModuleHandleA(nullptr));   // takes precedence
    EXPECT_TRUE(d.SendMessage(WM_NOTIFY, 0, (LPARAM)&info));
    // With an instance set, the answer is the control's own id as a string resource. Control 502
    // therefore gets a text although the table doesn't list it.
    EXPECT_EQ(info.lpszText, MAKEINTRESOURCEA(502));
    d.SetToolTipInstanceHandle(nullptr);
    // Table and instance are both taken back, because the next tests use the same dialog.
    d.SetToolTipIDTable(nullptr);
    b.DestroyWindow();
    other.DestroyWindow();
}

TEST(Dialog, ToolTipShowsWhenTheMouseRests)
{
    TestDialog& d = Shared();
    CButton b;
    b.Create("tip", WS_CHILD | WS_VISIBLE, CRect(40, 60, 140, 90), &d, 501);
    tagKemToolTipID table[] = {{501, 10031}, {0, 0}};
    d.SetToolTipIDTable(table);
    Pump();
    EXPECT_NE(HoverForToolTip(b.m_hWnd), nullptr);
    d.SetToolTipIDTable(nullptr);
    b.DestroyWindow();
}

TEST(Dialog, ChildDialogPassesBackgroundUp)
{
    RecordingParent& p = Parent();
    std::vector<WORD> t = Template(WS_CHILD | WS_VISIBLE, 60, 40, "");
    CKemDialog child;
    ASSERT_TRUE(child.CreateIndirect((LPCDLGTEMPLATE)t.data(), &p));
    child.SetWindowPos(nullptr, 30, 40, 120, 80, SWP_NOZORDER);
    EXPECT_EQ(child.SendMessage(WM_NCHITTEST, 0, ScreenAt(child.m_hWnd, 2, 2)), HTCLIENT);
    RECT client;
    child.GetClientRect(&client);
    EXPECT_EQ(client.right, 120) << "no frame of its own";
    child.RedrawWindow();
    Image shown = Grab(child.m_hWnd);
    Canvas want(120, 80);
    RECT all = {0, 0, 120, 80};
    POINT origin = {30, 40};   // the parent's tiles continue under the child
    // The child sits at (30, 40) in its parent, so its pixel (0, 0) must show the tile pixel that
    // the parent would have there.
    KemDrawBkGround(want.dc(), -1, &all, &origin);
    EXPECT_EQ(want.Mismatches(0, 0, 120, 80, [&](int x, int y) { return shown.at(x, y); }), 0);
    child.DestroyWindow();
}

TEST(Dialog, ActivationFollowsPopupsOfItsOwn)
{
    TestDialog& d = Shared();
    d.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_TRUE(d.IsCaptionActive());
    d.SendMessage(WM_ACTIVATE, WA_INACTIVE, (LPARAM)Parent().m_hWnd);
    EXPECT_FALSE(d.IsCaptionActive());
}

TEST(Dialog, CaptionSetUpWhileHiddenShowsOnceShown)
{
    // As a modal dialog is set up before it shows: a title and an
    // activation while hidden.
    std::vector<WORD> t = Template(WS_POPUP | WS_CLIPCHILDREN, 200, 40, "Sample");
    // A dialog of its own, since the shared one is already visible and this test needs the time
    // before the first show.
    TestDialog d;
    ASSERT_TRUE(d.CreateIndirect((LPCDLGTEMPLATE)t.data(), nullptr));
    d.SetWindowPos(nullptr, 620, 400, 400, 90, SWP_NOZORDER | SWP_NOACTIVATE);
    d.SetWindowText("Set while hidden");
    d.SetForegroundWindow();
    d.ShowWindow(SW_SHOW);
    auto caption = [&] {
        Image whole = Grab(d.m_hWnd, true);
        // Cutting the pixel array after 26 full rows keeps the top of the picture, as the rows are
        // stored from the top down.
        whole.px.resize((size_t)whole.w * 26);   // the caption band's rows
        whole.h = 26;
        return whole;
    };
    Image shown = caption();
    // A title set while shown is drawn at once: the same one again, then
    // another.
    d.SetWindowText("Set while hidden");
    EXPECT_TRUE(shown.px == caption().px);
    d.SetWindowText("Sample");
    EXPECT_FALSE(shown.px == caption().px) << "the title is drawn";
    d.DestroyWindow();
}
