// Panes in a skinned splitter, the panel band and the splitter's bars:
// Tab and F6 moving between panes, the panes' end with their splitter, the
// band behind the panel's children, separators, grips, commands passed up,
// and a screenshot of all of it.
#include <gtest/gtest.h>
#include "harness.h"
#include <commctrl.h>
#include <kemgloss.h>

namespace {

int g_panesDestroyed = 0;
int g_panesDeleted = 0;
std::vector<UINT> g_keys;   // keys that reached a control inside a pane

#define ID_STRIP_BUTTON 700

// A control that wants every key and records what reaches it.
class KeyRecorder : public CWnd {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN || message == WM_CHAR)
            g_keys.push_back((UINT)wParam);
        if (message == WM_GETDLGCODE)
            return DLGC_WANTALLKEYS;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// A pane with one control, counting its end and the strip's commands.
class TestPane : public CKemPaneWnd {
    DECLARE_DYNCREATE(TestPane)
public:
    ~TestPane() override { ++g_panesDeleted; }
    KeyRecorder control;
    int commands = 0;
    CRgn& ClipRgn() { return m_rgnClip; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        if (CKemPaneWnd::OnCreate(cs) == -1)
            return -1;
        control.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(10, 40, 40, 60), this, 1);
        return 0;
    }
    afx_msg void OnDestroy()
    {
        ++g_panesDestroyed;
        CKemPaneWnd::OnDestroy();
    }
    afx_msg void OnStripButton() { ++commands; }
    DECLARE_MESSAGE_MAP()
};

IMPLEMENT_DYNCREATE(TestPane, CKemPaneWnd)
BEGIN_MESSAGE_MAP(TestPane, CKemPaneWnd)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_COMMAND(ID_STRIP_BUTTON, OnStripButton)
END_MESSAGE_MAP()

// A 2 x 2 splitter in the shared parent with panes in three cells; the
// lower right cell stays empty.
CKemSplitterWnd* ThreePaneSplitter(const RECT& at)
{
    auto* sp = new CKemSplitterWnd;
    sp->CreateStatic(&Parent(), 2, 2);
    sp->CreateView(0, 0, RUNTIME_CLASS(TestPane), CSize(150, 100), nullptr);
    sp->CreateView(0, 1, RUNTIME_CLASS(TestPane), CSize(150, 100), nullptr);
    sp->CreateView(1, 0, RUNTIME_CLASS(TestPane), CSize(150, 100), nullptr);
    sp->MoveWindow(&at);
    return sp;
}

TestPane* PaneAt(CKemSplitterWnd* sp, int row, int col)
{
    return (TestPane*)CWnd::FromHandlePermanent(sp->GetPane(row, col)->GetSafeHwnd());
}

// Runs the waiting messages through the windows' pre-translation first,
// as the message loop does.
void PumpTranslated()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (CWnd::WalkPreTranslateTree(nullptr, &m))
            continue;
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

void SetShift(bool down)
{
    BYTE keys[256];
    GetKeyboardState(keys);
    keys[VK_SHIFT] = down ? 0x80 : 0;
    SetKeyboardState(keys);
}

void PressKey(UINT key, bool shift)
{
    SetShift(shift);
    PostMessageA(GetFocus(), WM_KEYDOWN, key, 1);
    PumpTranslated();
    SetShift(false);
}

RECT ChildRect(HWND child)
{
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, GetParent(child), (POINT*)&r, 2);
    return r;
}

// Fills c with the skin background as a window at `origin` of the shared
// parent shows it.
void Background(Canvas& c, POINT origin)
{
    RECT all = {0, 0, c.w(), c.h()};
    KemDrawBkGround(c.dc(), -1, &all, &origin);
}

DWORD Blend(DWORD under, DWORD over, int percent)
{
    DWORD out = 0;
    for (int sh = 0; sh <= 16; sh += 8)
        out |= (DWORD)((((under >> sh) & 0xFF) * (100 - percent) + ((over >> sh) & 0xFF) * percent) * 0.01) << sh;
    return out;
}

std::string ClassOf(HWND hwnd)
{
    char name[64] = "";
    GetClassNameA(hwnd, name, sizeof name);
    return name;
}

}  // namespace

TEST(Panes, SkinnedClassesNoBordersAndTabOrF6MoveBetweenPanes)
{
    CKemSplitterWnd* sp = ThreePaneSplitter(CRect(10, 10, 400, 260));
    TestPane* a = PaneAt(sp, 0, 0);
    TestPane* b = PaneAt(sp, 0, 1);
    TestPane* c = PaneAt(sp, 1, 0);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(ClassOf(sp->m_hWnd), "KemSplitterWnd");
    EXPECT_EQ(ClassOf(a->m_hWnd), "KemPaneWnd");
    EXPECT_EQ(CRect(ChildRect(a->m_hWnd)), CRect(0, 0, 150, 100)) << "panes sit without borders";
    EXPECT_EQ(ChildRect(b->m_hWnd).left, 157);

    // The focus given to a pane goes on to its first child.
    a->SetFocus();
    ASSERT_EQ(GetFocus(), a->control.m_hWnd);

    struct Case {
        UINT key;
        bool shift;
        TestPane* next;
    } cases[] = {
        {VK_TAB, false, b}, {VK_F6, false, c},
        {VK_TAB, false, a},   // the empty cell is skipped, round to the first
        {VK_TAB, true, c},  {VK_F6, true, b},
    };
    g_keys.clear();
    for (const Case& k : cases) {
        PressKey(k.key, k.shift);
        EXPECT_EQ(GetFocus(), k.next->control.m_hWnd) << k.key << (k.shift ? " with Shift" : "");
    }
    EXPECT_TRUE(g_keys.empty()) << "Tab and F6 never reach the control";
    PressKey('A', false);
    ASSERT_FALSE(g_keys.empty());
    EXPECT_EQ(g_keys[0], (UINT)'A') << "other keys do";

    // The active pane is the focus window itself, with the cell of its pane.
    int row = -1, col = -1;
    EXPECT_EQ(sp->GetActivePane(&row, &col)->GetSafeHwnd(), b->control.m_hWnd);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 1);
    Parent().SetFocus();
    row = col = -1;
    EXPECT_EQ(sp->GetActivePane(&row, &col)->GetSafeHwnd(), Parent().m_hWnd);
    EXPECT_EQ(row, -1) << "no cell outside the panes";
    sp->SendMessage(WM_KEM_ACTIVENEXT, 0, 0);
    EXPECT_EQ(GetFocus(), a->control.m_hWnd) << "from outside, the first pane";

    sp->DestroyWindow();
    delete sp;
}

TEST(Panes, DestroyedSplitterDestroysAndDeletesItsPanes)
{
    // However the splitter ends, the panes it made from their run-time
    // class are destroyed and deleted once; a pane its caller made in a
    // cell is destroyed and left to the caller, and a made pane that the
    // caller deleted before is not deleted again.
    enum End { DestroyThenDelete, DeleteOnly };
    struct Case {
        const char* name;
        End end;
        bool callerDeletesOneFirst;
        int destroyed, deletedBySplitter;
    } cases[] = {
        {"destroyed, then deleted", DestroyThenDelete, false, 4, 3},
        {"deleted with its window", DeleteOnly, false, 4, 3},
        {"one made pane deleted by the caller before", DestroyThenDelete, true, 3, 2},
    };
    for (const Case& k : cases) {
        CKemSplitterWnd* sp = ThreePaneSplitter(CRect(10, 10, 300, 200));
        HWND panes[3] = {sp->GetPane(0, 0)->m_hWnd, sp->GetPane(0, 1)->m_hWnd, sp->GetPane(1, 0)->m_hWnd};
        auto* own = new TestPane;   // made by the caller, on the heap
        ASSERT_TRUE(own->CreateKem(CRect(0, 0, 50, 50), sp, sp->IdFromRowCol(1, 1), WS_CHILD | WS_VISIBLE));
        g_panesDestroyed = g_panesDeleted = 0;
        if (k.callerDeletesOneFirst)
            delete PaneAt(sp, 0, 1);
        int before = g_panesDeleted;

        if (k.end == DestroyThenDelete) {
            sp->DestroyWindow();
            EXPECT_EQ(g_panesDeleted - before, k.deletedBySplitter) << k.name;
            delete sp;
        } else {
            delete sp;
        }
        EXPECT_EQ(g_panesDestroyed, k.destroyed) << k.name << ": each pane saw its own WM_DESTROY";
        EXPECT_EQ(g_panesDeleted - before, k.deletedBySplitter) << k.name << ": nothing deleted twice";
        for (HWND h : panes)
            EXPECT_FALSE(IsWindow(h)) << k.name;
        EXPECT_EQ(own->m_hWnd, nullptr) << k.name;
        delete own;   // still the caller's
        EXPECT_EQ(g_panesDeleted - before, k.deletedBySplitter + 1) << k.name;
    }
}

TEST(Panes, BarDragMovesTheBarAndGivesTheFocusBack)
{
    CKemSplitterWnd* sp = ThreePaneSplitter(CRect(10, 10, 400, 260));
    TestPane* b = PaneAt(sp, 0, 1);
    b->SetFocus();
    ASSERT_EQ(GetFocus(), b->control.m_hWnd);
    sp->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(153, 60));
    EXPECT_EQ(GetFocus(), sp->m_hWnd) << "the splitter tracks with the focus";
    sp->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(183, 60));
    sp->SendMessage(WM_LBUTTONUP, 0, Pt(183, 60));
    EXPECT_EQ(GetFocus(), b->control.m_hWnd);
    EXPECT_EQ(ChildRect(PaneAt(sp, 0, 0)->m_hWnd).right, 180);
    sp->DestroyWindow();
    delete sp;
}

TEST(Panes, BarsShowTheBackgroundWithGreyGrips)
{
    const int W = 390, H = 250;
    CKemSplitterWnd* sp = ThreePaneSplitter(CRect(10, 10, 10 + W, 10 + H));
    sp->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    Image shown = Grab(sp->m_hWnd);

    // Expected: the parent's tiles, then the column bar's body and grips,
    // then the row bar (drawn last) turned on its side.
    Canvas want(W, H);
    Background(want, POINT{10, 10});
    const DWORD grey = 0xBDC1BD;
    auto fill = [&](int l, int t, int r, int b) {
        for (int y = std::max(t, 0); y < std::min(b, H); ++y)
            for (int x = std::max(l, 0); x < std::min(r, W); ++x)
                SetPixel(want.hdc(), x, y, RGB(0xBD, 0xC1, 0xBD));
    };
    RECT colBar = {150, 0, 157, H}, rowBar = {0, 100, W, 107};
    fill(colBar.left + 2, 8, colBar.right - 2, H - 8);
    fill(colBar.left + 1, (H - 16) / 2, colBar.right - 1, (H - 16) / 2 + 16);
    fill(colBar.left, (H - 8) / 2, colBar.right, (H - 8) / 2 + 8);
    Canvas rowTiles(W, 7);
    Background(rowTiles, POINT{10, 10 + 100});
    BitBlt(want.hdc(), 0, 100, W, 7, rowTiles.hdc(), 0, 0, SRCCOPY);
    fill(8, 102, W - 8, 105);
    fill((W - 16) / 2, 101, (W - 16) / 2 + 16, 106);
    fill((W - 8) / 2, 100, (W - 8) / 2 + 8, 107);

    for (const RECT& bar : {colBar, rowBar}) {
        int bad = want.Mismatches(bar.left, bar.top, bar.right - bar.left, bar.bottom - bar.top,
                                  [&](int x, int y) { return shown.at(x, y); });
        EXPECT_EQ(bad, 0) << "bar at " << bar.left << "," << bar.top;
    }
    EXPECT_EQ(shown.at(152, H / 2), grey);
    EXPECT_NE(shown.at(150, 4), grey) << "the bar's ends show the background";
    sp->DestroyWindow();
    delete sp;
}

TEST(Panes, SplitterErasesWhatNoPaneOrBarCovers)
{
    const int W = 390, H = 250;
    CKemSplitterWnd* sp = ThreePaneSplitter(CRect(10, 10, 10 + W, 10 + H));
    Canvas tiles(W, H);
    Background(tiles, POINT{10, 10});
    const RECT empty = {157, 107, W, H};   // the lower right cell has no pane

    // The erase paints the empty cell with the background as the parent
    // shows it and leaves the panes and the bars (painted whole) alone.
    Canvas drawn(W, H, 0xFF00FF);
    EXPECT_EQ(sp->SendMessage(WM_ERASEBKGND, (WPARAM)drawn.hdc(), 0), 1);
    EXPECT_EQ(drawn.Mismatches(empty.left, empty.top, empty.right - empty.left, empty.bottom - empty.top,
                               [&](int x, int y) { return tiles.at(x, y); }),
              0);
    EXPECT_EQ(drawn.ChangedOutside(empty.left, empty.top, empty.right - empty.left, empty.bottom - empty.top,
                                   0xFF00FF),
              0)
        << "panes and bars untouched";

    // On the screen: an empty cell that showed black (as at a first show)
    // shows the background once the splitter is repainted.
    HDC dc = ::GetDC(sp->m_hWnd);
    RECT black = empty;
    ::FillRect(dc, &black, (HBRUSH)::GetStockObject(BLACK_BRUSH));
    ::ReleaseDC(sp->m_hWnd, dc);
    sp->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    Image shown = Grab(sp->m_hWnd);
    int bad = 0;
    for (int y = empty.top; y < empty.bottom; ++y)
        for (int x = empty.left; x < empty.right; ++x)
            bad += shown.at(x, y) != tiles.at(x, y);
    EXPECT_EQ(bad, 0);
    sp->DestroyWindow();
    delete sp;
}

TEST(Panes, OwnDrawingOfSplitterAndPaneIsWhatTheScreenShows)
{
    CKemSplitterWnd* sp = ThreePaneSplitter(CRect(10, 10, 400, 260));
    sp->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    struct Case {
        const char* name;
        HWND hwnd;
        int atLeast;   // pixels the own drawing must set
    } cases[] = {
        {"splitter: bars and the empty cell", sp->m_hWnd, 7 * 250 + 7 * 390 + 233 * 143 - 7 * 7},
        {"pane: its background", PaneAt(sp, 0, 1)->m_hWnd, 150 * 100 - 30 * 20},
    };
    for (const Case& c : cases) {
        int drawn = 0;
        EXPECT_EQ(OwnDrawingDiffers(c.hwnd, &drawn), 0) << c.name;
        EXPECT_GE(drawn, c.atLeast) << c.name;
    }
    sp->DestroyWindow();
    delete sp;
}

TEST(Panes, PaneErasesTheBackgroundAroundItsChildrenArea)
{
    RecordingParent& p = Parent();
    TestPane pane;
    ASSERT_TRUE(pane.CreateKem(CRect(30, 40, 130, 120), &p, 1, WS_CHILD | WS_VISIBLE));
    pane.ClipRgn().CreateRectRgn(10, 10, 50, 50);
    Canvas drawn(100, 80, 0xFF00FF);
    EXPECT_EQ(pane.SendMessage(WM_ERASEBKGND, (WPARAM)drawn.hdc(), 0), 1);
    Canvas tiles(100, 80);
    Background(tiles, POINT{30, 40});
    EXPECT_EQ(drawn.at(20, 20), 0xFF00FFu) << "the children's area is left alone";
    EXPECT_EQ(drawn.at(5, 5), tiles.at(5, 5));
    EXPECT_EQ(drawn.at(70, 60), tiles.at(70, 60));
    EXPECT_EQ(drawn.Mismatches(0, 0, 100, 10, [&](int x, int y) { return tiles.at(x, y); }), 0);
    pane.DestroyWindow();
}

TEST(Panes, PanelBandAndItsButtonShareOnePicture)
{
    RecordingParent& p = Parent();
    CKemPanel panel;
    const int x0 = 20, y0 = 300, W = 300;
    ASSERT_TRUE(panel.CreateKem(x0, y0, W, &p, 2, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(CRect(ChildRect(panel.m_hWnd)), CRect(x0, y0, x0 + W, y0 + 26));
    EXPECT_EQ(ClassOf(panel.m_hWnd), "KemPanel");
    panel.RedrawWindow();
    Image band = Grab(panel.m_hWnd);

    // Between its ends the band is the parent's tiles with the panel's
    // middle colour of each row blended in at 70 percent.
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    Canvas tiles(W, 26);
    Background(tiles, POINT{x0, y0});
    int bad = tiles.Mismatches(13, 0, W - 25, 26, [&](int x, int y) {
        return band.at(x, y) == Blend(tiles.at(x, y), parts.at(150, 365 + y), 70) ? tiles.at(x, y) : 0x1000000;
    });
    EXPECT_EQ(bad, 0);

    // A bumpy button on the band shows the band where its mask is white:
    // all of it while flat, the corners once checked.
    CKemBumpyButton button;
    ASSERT_TRUE(button.CreateKem(nullptr, "", CPoint(100, 3), &panel, ID_STRIP_BUTTON, KEM_BUTTON_STYLE));
    for (int maskLeft : {420, 480}) {
        button.SetCheck(maskLeft == 480);
        button.RedrawWindow();
        Image withButton = Grab(panel.m_hWnd);
        int transparent = 0, differ = 0, drawn = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 28; ++x) {
                bool clear = parts.at(maskLeft + x, 230 + y) == 0xFFFFFF;
                bool same = withButton.at(100 + x, 3 + y) == band.at(100 + x, 3 + y);
                transparent += clear;
                differ += clear && !same;
                drawn += !clear && !same;
            }
        EXPECT_GT(transparent, 0);
        EXPECT_EQ(differ, 0) << "the band behind the button lines up with the panel's own";
        EXPECT_EQ(drawn > 0, transparent < 28 * 20);
    }

    // The clip region is the band, in the parent's coordinates; a panel
    // without a parent has none.
    HRGN region = (HRGN)1;
    ASSERT_TRUE(panel.SendMessage(WM_KEM_CREATECLIPRGN, 0, (LPARAM)&region));
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(CRect(box), CRect(x0, y0, x0 + W, y0 + 26));
    DeleteObject(region);
    CKemPanel loose;
    ASSERT_TRUE(loose.CreateKem(0, 0, 50, nullptr, 0, WS_POPUP));
    region = (HRGN)1;
    EXPECT_EQ(loose.SendMessage(WM_KEM_CREATECLIPRGN, 0, (LPARAM)&region), 0);
    EXPECT_EQ(region, nullptr);
    loose.DestroyWindow();
    button.DestroyWindow();
    panel.DestroyWindow();
}

TEST(Panes, PanelSeparatorsAndRemovingThemAll)
{
    RecordingParent& p = Parent();
    CKemPanel panel;
    ASSERT_TRUE(panel.CreateKem(20, 340, 200, &p, 3, WS_CHILD | WS_VISIBLE));
    panel.RedrawWindow();
    Image plain = Grab(panel.m_hWnd);
    const UINT at[] = {40, 120};

    EXPECT_TRUE(panel.SetSeparatorPos(at, 2));
    panel.RedrawWindow();
    Image lined = Grab(panel.m_hWnd);
    for (UINT x : at) {
        for (int y = 0; y < 26; ++y) {
            bool line = y >= 3 && y < 23;
            EXPECT_EQ(lined.at(x, y), line ? Rgb(0xFCFFF7) : plain.at(x, y)) << x << "," << y;
            EXPECT_EQ(lined.at(x + 1, y), line ? Rgb(0x8EA063) : plain.at(x + 1, y)) << x + 1 << "," << y;
        }
        EXPECT_EQ(lined.at(x + 2, 10), plain.at(x + 2, 10));
    }

    for (UINT count : {0u, 2u, 100u}) {
        panel.SetSeparatorPos(at, 2);
        EXPECT_TRUE(panel.SetSeparatorPos(nullptr, count));
        panel.RedrawWindow();
        Image cleared = Grab(panel.m_hWnd);
        EXPECT_EQ(cleared.px, plain.px) << "null with count " << count;
    }
    panel.DestroyWindow();
}

TEST(Panes, PanelCommandsReachThePaneAndToolTipsComeFromTheTable)
{
    RecordingParent& p = Parent();
    TestPane pane;
    ASSERT_TRUE(pane.CreateKem(&p, CRect(300, 300, 500, 400), 4, WS_CHILD | WS_VISIBLE));
    CKemPanel panel;
    ASSERT_TRUE(panel.CreateKem(0, 0, 200, &pane, 5, WS_CHILD | WS_VISIBLE));
    CButton button;
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE, CRect(4, 4, 30, 22), &panel, ID_STRIP_BUTTON));
    panel.SendMessage(WM_COMMAND, MAKEWPARAM(ID_STRIP_BUTTON, BN_CLICKED), (LPARAM)button.m_hWnd);
    EXPECT_EQ(pane.commands, 1);
    EXPECT_TRUE(p.sent.empty()) << "the command stops at the pane";

    // Both answer tool tips for their children the dialog's way.
    tagKemToolTipID table[] = {{ID_STRIP_BUTTON, 10031}, {0, 0}};
    CString full;
    KemGetString(10031, full);
    // The panel first: a panel without text passes the request up to the pane.
    HWND tip = CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP, 0, 0, 0, 0, p.m_hWnd, nullptr, nullptr, nullptr);
    ASSERT_TRUE(tip);
    for (CWnd* w : {(CWnd*)&panel, (CWnd*)&pane}) {
        NMTTDISPINFOA info = {};
        info.hdr.hwndFrom = tip;
        info.hdr.code = TTN_NEEDTEXTA;
        info.hdr.idFrom = (UINT_PTR)button.m_hWnd;
        info.uFlags = TTF_IDISHWND;
        EXPECT_FALSE(w->SendMessage(WM_NOTIFY, 0, (LPARAM)&info)) << "no table, no text";
        if (w == &pane)
            pane.SetToolTipIDTable(table);
        else
            panel.SetToolTipIDTable(table);
        EXPECT_TRUE(w->SendMessage(WM_NOTIFY, 0, (LPARAM)&info));
        EXPECT_EQ(CString(info.lpszText), full.Left(79));
    }
    DestroyWindow(tip);
    panel.DestroyWindow();
    pane.DestroyWindow();
}

TEST(Panes, PaneToolTipShowsWhenTheMouseRests)
{
    TestPane pane;
    ASSERT_TRUE(pane.CreateKem(&Parent(), CRect(40, 40, 240, 140), 4, WS_CHILD | WS_VISIBLE));
    CButton button;
    ASSERT_TRUE(button.Create("b", WS_CHILD | WS_VISIBLE, CRect(20, 20, 120, 50), &pane, ID_STRIP_BUTTON));
    tagKemToolTipID table[] = {{ID_STRIP_BUTTON, 10031}, {0, 0}};
    pane.SetToolTipIDTable(table);
    Pump();
    EXPECT_NE(HoverForToolTip(button.m_hWnd), nullptr);
    pane.SetToolTipIDTable(nullptr);
    pane.DestroyWindow();
}

TEST(Panes, Screenshot)
{
    RecordingParent& p = Parent();
    auto* sp = new CKemSplitterWnd;
    ASSERT_TRUE(sp->CreateStatic(&p, 1, 2));
    sp->CreateView(0, 0, RUNTIME_CLASS(CKemPaneWnd), CSize(220, 0), nullptr);
    sp->CreateView(0, 1, RUNTIME_CLASS(CKemPaneWnd), CSize(0, 0), nullptr);
    sp->MoveWindow(10, 10, 560, 280);
    CWnd* left = sp->GetPane(0, 0);
    CWnd* right = sp->GetPane(0, 1);

    CKemPanel strip, strip2;
    strip.CreateKem(0, 0, 220, left, 10, WS_CHILD | WS_VISIBLE);
    CKemBumpyButton tools[4];
    for (int i = 0; i < 4; ++i) {
        tagKemImageListIndex icon = {{nullptr, "KEMUIB_TOOLBTN", 24, 24}, i + 1};
        tools[i].CreateKem(&icon, "", CPoint(6 + i * 30 + (i >= 2 ? 8 : 0), 3), &strip, 11 + i, KEM_BUTTON_STYLE);
    }
    const UINT lines[] = {67, 190};
    strip.SetSeparatorPos(lines, 2);
    CKemStatic label;
    label.Create("A pane on the skin", WS_CHILD | WS_VISIBLE, CRect(12, 40, 200, 58), left, 20);

    strip2.CreateKem(0, 0, 333, right, 30, WS_CHILD | WS_VISIBLE);
    CKemPushButton push;
    push.CreateKem("Apply", CPoint(8, 3), 70, &strip2, 31, KEMBS_PUSH, KEM_BUTTON_STYLE);
    const UINT lines2[] = {90};
    strip2.SetSeparatorPos(lines2, 1);

    sp->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(100);
    Image shot = Grab(sp->m_hWnd);
    EXPECT_TRUE(SaveScreen(shot, "controls1-panes.png"));
    EXPECT_EQ(shot.at(222, 140), 0xBDC1BDu) << "the bar's grip";
    sp->DestroyWindow();
    delete sp;
}
