// The album tab strip (swap part geometry, the parent's say over a swap,
// the text's reach) and the list box (its skinned bar following the list,
// the wheel), driven by messages in a child window that answers the strip.
#include "harness2.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// A child of the test parent: records the strip's questions, answers them
// with `answer`, passes background requests up and reflects colours.
class TabHost : public CWnd {
public:
    std::vector<WPARAM> clicks;
    LRESULT answer = 0;
    explicit TabHost(const RECT& r)
    {
        CreateEx(0, AfxRegisterWndClass(0), nullptr, WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, r, &Parent(), 900);
    }
    ~TabHost() override
    {
        if (m_hWnd)
            DestroyWindow();
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEM_ALBUMTABCLICK) {
            clicks.push_back(wParam);
            return answer;
        }
        if (message == WM_KEM_DRAWBKGROUND)
            return KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1);
        if (message == WM_ERASEBKGND) {
            tagKemBkGroundInfo info = {(HDC)wParam, {}, {0, 0}};
            ::GetClientRect(m_hWnd, &info.rect);
            return KemForwardBkGround(m_hWnd, &info, -1);
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// The strip's state as a test reads it.
class TabProbe : public CKemAlbumTabCtrl {
public:
    std::string Title() const { return m_pszTitle ? m_pszTitle : "(none)"; }
    std::string Title2() const { return m_pszTitle2 ? m_pszTitle2 : "(none)"; }
    int Image() const { return m_nImage; }
    int Image2() const { return m_nImage2; }
    BOOL Swapped() const { return m_bSwapped; }
};

CKemAlbumTabCtrl::tagInfo Info(LPCSTR title, LPCSTR title2)
{
    return {title, title2, {nullptr, "KEMUIB_ICON28", 28, 28}, 10, 12};
}

void Press(CWnd& w, int x, int y)
{
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(x, y));
    w.SendMessage(WM_LBUTTONUP, 0, Pt(x, y));
}

bool SameColumns(const Image& a, const Image& b, int from, int to)
{
    for (int y = 0; y < a.h; ++y)
        for (int x = from; x < to; ++x)
            if (a.at(x, y) != b.at(x, y))
                return false;
    return true;
}

}  // namespace

TEST(AlbumTab, SwapPartGeometryAndPresses)
{
    EXPECT_EQ(CKemAlbumTabCtrl::SwapPartLeft(CRect(0, 0, 300, 28)), 249);
    for (int w : {127, 100, 60})
        EXPECT_EQ(CKemAlbumTabCtrl::SwapPartLeft(CRect(0, 0, w, 28)), 77) << w;

    TabHost host(CRect(10, 10, 330, 120));
    struct {
        int width, x;
        bool asks;
    } cases[] = {{300, 260, true}, {300, 200, false}, {300, 249, true}, {300, 248, false}, {100, 90, true},
                 {100, 70, false}};
    for (const auto& c : cases) {
        TabProbe tab;
        auto info = Info("Albums", "Calendar");
        ASSERT_TRUE(tab.CreateKem(&info, 0, 0, c.width, &host, 1, WS_CHILD | WS_VISIBLE));
        CRect r;
        tab.GetWindowRect(&r);
        EXPECT_EQ(r.Height(), 28);
        host.clicks.clear();
        Press(tab, c.x, 10);
        EXPECT_EQ(host.clicks.size(), c.asks ? 1u : 0u) << c.width << " at " << c.x;
        EXPECT_EQ(tab.Swapped(), c.asks);
    }

    // without a second title the strip has no swap part and asks nothing
    TabProbe single;
    auto info = Info("Folders", nullptr);
    ASSERT_TRUE(single.CreateKem(&info, 0, 40, 300, &host, 2, WS_CHILD | WS_VISIBLE));
    host.clicks.clear();
    Press(single, 280, 10);
    EXPECT_TRUE(host.clicks.empty());
    EXPECT_FALSE(single.Swapped());

    // a null record makes a strip without titles or icons that still paints
    TabProbe bare;
    ASSERT_TRUE(bare.CreateKem(nullptr, 0, 70, 200, &host, 3, WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(bare.Title(), "(none)");
    Image img = GrabClient(bare.m_hWnd);
    EXPECT_EQ(img.w, 200);
}

TEST(AlbumTab, ParentDecidesAndSwapsRestore)
{
    TabHost host(CRect(10, 10, 330, 60));
    TabProbe tab;
    auto info = Info("Albums", "Calendar");
    ASSERT_TRUE(tab.CreateKem(&info, 0, 0, 300, &host, 1, WS_CHILD | WS_VISIBLE));

    Press(tab, 270, 10);   // accepted: the strip swaps
    EXPECT_EQ(tab.Title(), "Calendar");
    EXPECT_EQ(tab.Image(), 12);
    host.answer = 1;       // refused: the strip stays as it is
    Press(tab, 270, 10);
    EXPECT_EQ(tab.Title(), "Calendar");
    EXPECT_TRUE(tab.Swapped());
    host.answer = 0;
    Press(tab, 270, 10);   // accepted again: the first order is back
    EXPECT_EQ(host.clicks, (std::vector<WPARAM>{0, 1, 1}));
    EXPECT_FALSE(tab.Swapped());
    EXPECT_EQ(tab.Title(), "Albums");
    EXPECT_EQ(tab.Title2(), "Calendar");
    EXPECT_EQ(tab.Image(), 10);
    EXPECT_EQ(tab.Image2(), 12);
}

TEST(AlbumTab, TitleReachesToTheSwapPartOrTheEnd)
{
    // The same strip with a long title and with an empty one: the text
    // changes pixels only inside its rectangle.
    TabHost host(CRect(10, 10, 330, 60));
    const char* longTitle = "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWW";
    auto grab = [&](LPCSTR title, LPCSTR title2) {
        TabProbe tab;
        auto info = Info(title, title2);
        tab.CreateKem(&info, 0, 0, 300, &host, 1, WS_CHILD | WS_VISIBLE);
        return GrabClient(tab.m_hWnd);
    };
    Image withSwap = grab(longTitle, "Calendar"), withSwapEmpty = grab("", "Calendar");
    EXPECT_FALSE(SameColumns(withSwap, withSwapEmpty, 54, 225));
    EXPECT_TRUE(SameColumns(withSwap, withSwapEmpty, 225, 300));
    Image single = grab(longTitle, nullptr), singleEmpty = grab("", nullptr);
    EXPECT_FALSE(SameColumns(single, singleEmpty, 225, 276));
    EXPECT_TRUE(SameColumns(single, singleEmpty, 276, 300));
    EXPECT_TRUE(SameColumns(single, singleEmpty, 0, 54));
    EXPECT_FALSE(SameColumns(withSwapEmpty, singleEmpty, 249, 300)) << "the swap part is drawn";
}

namespace {

// A list box that notes the top index at each scroll request it receives
// and can pretend to have no usable item height.
class ListProbe : public CKemListBox {
public:
    std::vector<std::pair<WPARAM, int>> scrolls;
    bool noItemHeight = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL)
            scrolls.push_back({wParam, GetTopIndex()});
        if (message == LB_GETITEMHEIGHT && noItemHeight)
            return 0;
        return CKemListBox::WindowProc(message, wParam, lParam);
    }
};

const DWORD kListStyle = WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT | LBS_NOTIFY;

// A list box whose client is 160 x 100: the border is 7 on each side and
// the bar 20 wide inside it.
void MakeList(ListProbe& list, CWnd& host, int items)
{
    ASSERT_TRUE(list.CreateKem(CRect(0, 0, 160 + 14 + 20, 100 + 14), &host, 5, kListStyle));
    list.SetItemHeight(0, 16);
    for (int i = 0; i < items; ++i)
        list.AddString(("item " + std::to_string(i)).c_str());
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

SCROLLINFO Bar(CKemListBox& list)
{
    SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_POS};
    list.KemScrollBarGetInfo(SB_VERT, &si);
    return si;
}

}  // namespace

TEST(ListBox, BarFollowsTheList)
{
    TabHost host(CRect(10, 10, 330, 200));
    ListProbe list;
    MakeList(list, host, 10);
    CRect client;
    list.GetClientRect(&client);
    ASSERT_EQ(client.Height(), 100);
    EXPECT_EQ(list.SendMessage(RegisterWindowMessageA(KEM_ISCUSTOMCTRL_STRING)), 1);
    int answer = 0;
    list.SendMessage(RegisterWindowMessageA(KEM_ISCUSTOMCTRL_STRING), 0, (LPARAM)&answer);
    EXPECT_EQ(answer, 1);

    SCROLLINFO si = Bar(list);
    EXPECT_EQ(si.nMin, 0);
    EXPECT_EQ(si.nMax, 4) << "10 items, 6 rows visible";
    for (int top : {3, 4, 9, 0}) {
        list.SetTopIndex(top);
        list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        EXPECT_EQ(Bar(list).nPos, list.GetTopIndex()) << top;
        EXPECT_LE(Bar(list).nPos, 4);
    }

    // dragging the bar's thumb scrolls the list: 3 of 4 steps down the
    // 26 pixels the thumb can travel
    CKemScrollBar* bar = list.GetBar(SB_VERT);
    RECT thumb;
    ASSERT_TRUE(bar->GetPartRect(4, &thumb));
    POINT at = {thumb.left + 5, thumb.top + 5};   // window coordinates
    int travel = 61 - (thumb.bottom - thumb.top);
    bar->OnPress(at);
    list.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(at.x - 7, at.y - 7 + (3 * travel + 4) / 5));
    EXPECT_EQ(list.GetTopIndex(), 3) << "while tracking";
    list.SendMessage(WM_LBUTTONUP, 0, Pt(at.x - 7, at.y - 7 + (3 * travel + 4) / 5));
    EXPECT_EQ(list.GetTopIndex(), 3);
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Bar(list).nPos, 3);
    // a tracked position sent from elsewhere is the one in the message
    list.SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 1), 0);
    EXPECT_EQ(list.GetTopIndex(), 1);

    // an item height the list cannot give counts one row as visible
    list.noItemHeight = true;
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(Bar(list).nMax, 9);
    list.noItemHeight = false;

    list.ResetContent();
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    si = Bar(list);
    EXPECT_EQ(si.nMax, 0);
    EXPECT_EQ(si.nPos, 0);
}

TEST(ListBox, WheelScrollsThreeLinesFirst)
{
    TabHost host(CRect(10, 10, 330, 200));
    ListProbe list;
    MakeList(list, host, 20);
    list.SetTopIndex(10);
    list.scrolls.clear();
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), Pt(50, 50));
    std::vector<std::pair<WPARAM, int>> up = {{SB_LINEUP, 10}, {SB_LINEUP, 9}, {SB_LINEUP, 8}};
    EXPECT_EQ(list.scrolls, up) << "three lines up before the list's own wheel handling";
    EXPECT_LE(list.GetTopIndex(), 7);

    list.SetTopIndex(2);
    list.scrolls.clear();
    list.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), Pt(50, 50));
    std::vector<std::pair<WPARAM, int>> down = {{SB_LINEDOWN, 2}, {SB_LINEDOWN, 3}, {SB_LINEDOWN, 4}};
    EXPECT_EQ(list.scrolls, down);
    EXPECT_GE(list.GetTopIndex(), 5);
}

TEST(AlbumTab, Screenshot)
{
    TabHost host(CRect(10, 10, 330, 230));
    host.UpdateWindow();
    TabProbe two, one;
    auto info2 = Info("Albums", "Calendar");
    auto info1 = Info("Folders", nullptr);
    ASSERT_TRUE(two.CreateKem(&info2, 10, 10, 300, &host, 1, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(one.CreateKem(&info1, 10, 48, 300, &host, 2, WS_CHILD | WS_VISIBLE));
    ListProbe list;
    ASSERT_TRUE(list.CreateKem(CRect(10, 90, 210, 210), &host, 5, kListStyle));
    for (int i = 0; i < 12; ++i)
        list.AddString(("2003-01-" + std::to_string(10 + i) + " Holiday").c_str());
    list.SetCurSel(2);
    list.SetTopIndex(1);
    list.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    Image shot = Grab(host.m_hWnd);
    EXPECT_TRUE(SaveScreen(shot, "controls2-albumtab.png"));
    // the list's client is its white background; the bar is the skin's
    CRect lw;
    list.GetWindowRect(&lw);
    host.ScreenToClient(&lw);
    EXPECT_EQ(shot.at(lw.left + 150, lw.bottom - 12), 0xFFFFFFu);
    int drawn = 0;
    for (int y = lw.top + 10; y < lw.bottom - 10; ++y)
        drawn += shot.at(lw.right - 17, y) != 0xFFFFFFu;
    EXPECT_GT(drawn, 20);
}
