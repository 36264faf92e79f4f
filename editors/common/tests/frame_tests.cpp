/*
 * Checks the editor frame's layout arithmetic and its caption and menu texts through static
 * functions that need no window. The last test builds a real tool pane on a host window, adds
 * buttons and separators, and reads back where the buttons landed.
 */
#include <gtest/gtest.h>
#include "editframe.h"

namespace {

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

}  // namespace

TEST(EditFrame, LayoutOfTheClientArea)
{
    RECT tool, view, right;
    // The right pane takes 213 pixels, from 787 to 1000, with a gap of 2 after the tool area. The
    // view lies within the tool area.
    CClientFrameWnd::LayoutRects(1000, 700, &tool, &view, &right);
    EXPECT_TRUE(Same(RECT{0, 0, 785, 700}, tool));
    EXPECT_TRUE(Same(RECT{8, 12, 8 + 769, 12 + 653}, view));
    EXPECT_TRUE(Same(RECT{787, 0, 1000, 700}, right));

    // The inside ends 3 pixels before the window's edge but no further than 765 and 649: a width
    // of 100 gives 97, 768 gives 765, and 771 still gives 765.
    const struct { int cx, cy; RECT inside; } views[] = {
        {770, 654, {4, 4, 765, 649}},
        {768, 652, {4, 4, 765, 649}},
        {771, 655, {4, 4, 765, 649}},
        {100, 100, {4, 4, 97, 97}},
    };
    for (const auto& v : views)
        EXPECT_TRUE(Same(v.inside, CRoundCtrlWnd::InsideRect(v.cx, v.cy))) << v.cx << "x" << v.cy;
}

TEST(EditFrame, CaptionFromPath)
{
    // A zoom of 0 leaves the percentage out. Others are rounded: 12.5 becomes 13, and 1.41f,
    // stored slightly below 1.41, must not show as 140.
    const struct { const char* path; float zoom; const char* caption; } cases[] = {
        {"C:\\pics\\a.jpg", 0.5f, "a.jpg - 50%"},
        {"C:\\pics\\a.jpg", 0.0f, "a.jpg"},
        {"C:\\pics\\a.jpg", 0.125f, "a.jpg - 13%"},
        {"b.bmp", 1.41f, "b.bmp - 141%"},
        {"C:\\x\\noext", 7.76f, "noext - 776%"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.caption, CEditFrameWnd::CaptionFromPath(c.path, c.zoom));
}

// Filter names show as written in the Filter menu: no "&" becomes a
// mnemonic.
TEST(EditFrame, FilterMenuTextKeepsAmpersands)
{
    // Every ampersand is doubled, even one already in a pair, so two become four. A null name
    // gives an empty text.
    const struct { const char* name; const char* text; } cases[] = {
        {"Brightness & Contrast", "Brightness && Contrast"},
        {"Hue & Saturation", "Hue && Saturation"},
        {"Blur", "Blur"},
        {"&&", "&&&&"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.text, CEditFrameWnd::FilterMenuText(c.name)) << (c.name ? c.name : "null");
}

TEST(EditFrame, ToolButtonsAndPanel)
{
    CWnd host;
    // Created without WS_VISIBLE, so the host serves as a parent and does not appear on screen.
    ASSERT_TRUE(host.CreateEx(0, "STATIC", "host", WS_POPUP, 0, 0, 800, 700, nullptr, nullptr));
    CToolBarPane pane(nullptr);
    ASSERT_TRUE(pane.CreateKem(CRect(0, 0, 785, 700), &host, 1, WS_CHILD | WS_VISIBLE));
    ASSERT_TRUE(pane.AddPushButton(3, 101));
    ASSERT_TRUE(pane.AddPushButton(4, 102));
    ASSERT_TRUE(pane.AddPushButton(0, 103));
    pane.AddSeparator();
    ASSERT_TRUE(pane.AddToggleButton(5, 104));
    ASSERT_TRUE(pane.AddToggleButton(6, 105));
    EXPECT_TRUE(pane.ApplySeparators());
    // Buttons stand 30 pixels apart from x = 10. The next after 70 would be at 100; the separator
    // adds 16 and makes it 116.
    const struct { UINT id; int x; } expect[] = {{101, 10}, {102, 40}, {103, 70}, {104, 116}, {105, 146}};
    for (const auto& e : expect) {
        CWnd* b = pane.GetPushButton(e.id);
        if (!b)
            b = pane.GetToggleButton(e.id);
        ASSERT_TRUE(b) << e.id;
        CRect rc;
        b->GetWindowRect(&rc);
        // GetWindowRect answers in screen coordinates, while the expected places count from the
        // parent's client area.
        b->GetParent()->ScreenToClient(&rc);
        EXPECT_EQ(e.x, rc.left) << e.id;
    }
    ASSERT_EQ(1u, pane.GetSeparators().size());
    // A separator is kept as the id of the button that follows it.
    EXPECT_EQ(104u, pane.GetSeparators()[0]);
    // The panel lies 4 pixels in from the sides and the bottom.
    pane.SetWindowPos(nullptr, 0, 0, 785, 700, SWP_NOZORDER | SWP_NOMOVE);
    RECT panel = pane.GetPanelRect(785, 700);
    int height = panel.bottom - panel.top;
    EXPECT_GT(height, 0);
    EXPECT_TRUE(Same(RECT{4, 700 - height - 4, 781, 696}, panel));
    pane.DestroyWindow();
    host.DestroyWindow();
}
