// The popup menu: a context menu with a sub-menu tracked by keyboard inside
// its own menu loop, clicks with and without TPM_RETURNCMD, separators and
// disabled items, the key walk over selectable items, and a screenshot.
#include "harness2.h"
#include <gtest/gtest.h>
#include <functional>
#include <vector>

namespace {

// Steps run one by one from a thread timer while TrackPopupMenu's loop
// dispatches messages.
std::vector<std::function<void()>> g_steps;
size_t g_step = 0;
CKemPopupMenuBoxEx* g_menu = nullptr;

// After the last step a menu still open is closed, so that a failing test
// cannot hang in the menu loop.
void CALLBACK RunStep(HWND, UINT, UINT_PTR, DWORD)
{
    if (g_step < g_steps.size())
        g_steps[g_step++]();
    else if (g_menu && g_menu->m_hWnd && ++g_step > g_steps.size() + 20)
        g_menu->PostMessage(WM_CLOSE);
}

int Track(CKemPopupMenuBoxEx& menu, UINT flags, CWnd* owner, std::vector<std::function<void()>> steps)
{
    g_steps = std::move(steps);
    g_step = 0;
    g_menu = &menu;
    UINT_PTR timer = ::SetTimer(nullptr, 0, 60, RunStep);
    int result = menu.TrackPopupMenu(flags, 60, 60, owner);
    ::KillTimer(nullptr, timer);
    return result;
}

void Key(CKemPopupMenuBoxEx& menu, UINT vk)
{
    if (menu.m_hWnd)
        menu.SendMessage(WM_KEYDOWN, vk, 1);
}

LPARAM Mid(CKemPopupMenuBoxEx& menu, int item)
{
    int top = menu.m_nMarginTop;
    for (int i = 0; i < item; ++i)
        top += menu.GetMenuState(i) == KEMPM_SEPARATOR ? menu.m_nSeparatorHeight : menu.m_nItemHeight;
    int h = menu.GetMenuState(item) == KEMPM_SEPARATOR ? menu.m_nSeparatorHeight : menu.m_nItemHeight;
    return MAKELPARAM(20, top + h / 2);
}

struct MenuTest : ::testing::Test {
    NoteParent owner{300, 200};
    CKemPopupMenuBoxEx menu, sub;
    std::vector<UINT> Commands()
    {
        std::vector<UINT> ids;
        for (const Note& n : owner.notes)
            if (n.message == WM_COMMAND)
                ids.push_back(n.code);
        return ids;
    }
    void SetUp() override
    {
        static tagKemPopupMenuExItem subItems[] = {
            {0, 201, 1, "Small", 0, 0, nullptr, nullptr, 0},
            {KEMPM_CHECKED | KEMPM_RADIO, 202, 1, "Medium", 0, 0, nullptr, nullptr, 0},
            {0, 203, 1, "Large", 0, 0, nullptr, nullptr, 0},
            {KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
        };
        tagKemPopupMenuExItem items[] = {
            {KEMPM_BOLD, 101, 1, "Open", 0, 0, nullptr, nullptr, 0},
            {KEMPM_SEPARATOR, 102, 1, nullptr, 0, 0, nullptr, nullptr, 0},
            {0, 103, 1, "Thumbnail size", 0, 0, &sub, nullptr, 0},
            {KEMPM_CHECKED, 104, 1, "Show captions", 0, 0, nullptr, nullptr, 0},
            {KEMPM_DISABLED, 105, 1, "Paste", 0, 0, nullptr, nullptr, 0},
            {0, 106, 1, "Delete", 0, 0, nullptr, nullptr, 0},
            {KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
        };
        menu.AttachMenu(items);   // the menu keeps its own copy
        sub.AttachMenu(subItems);
        owner.notes.clear();
    }
};

TEST_F(MenuTest, SubMenuTrackedByKeyboard)
{
    int hotAfterRight = -2;
    bool subOpen = false;
    int result = Track(menu, 0, &owner,
                       {
                           [&] { Key(menu, VK_DOWN); },   // Open
                           [&] { Key(menu, VK_DOWN); },   // past the separator: Thumbnail size
                           [&] {
                               hotAfterRight = menu.GetHotItem();
                               Key(menu, VK_RIGHT);   // opens the sub-menu at once
                               subOpen = sub.m_hWnd != nullptr;
                           },
                           [&] { Key(sub, VK_DOWN); },
                           [&] { Key(sub, VK_DOWN); },   // Medium
                           [&] { Key(sub, VK_RETURN); },
                       });
    EXPECT_EQ(hotAfterRight, 2);
    EXPECT_TRUE(subOpen);
    EXPECT_EQ(result, 0);   // a choice in a sub-menu is posted, not returned
    Pump();
    EXPECT_EQ(Commands(), std::vector<UINT>{202});
    EXPECT_EQ(menu.m_hWnd, (HWND) nullptr);
    EXPECT_EQ(sub.m_hWnd, (HWND) nullptr);

    // Escape in the sub-menu closes it alone; Escape again closes the menu.
    owner.notes.clear();
    bool menuStayed = false;
    result = Track(menu, 0, &owner,
                   {
                       [&] { Key(menu, VK_END); },
                       [&] { Key(menu, VK_UP); },
                       [&] { Key(menu, VK_UP); },   // skips the disabled item: Thumbnail size
                       [&] { Key(menu, VK_RETURN); },
                       [&] { Key(sub, VK_ESCAPE); },
                       [&] { menuStayed = menu.m_hWnd && !sub.m_hWnd; },
                       [&] { Key(menu, VK_ESCAPE); },
                   });
    EXPECT_TRUE(menuStayed);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuTest, ClicksSeparatorsAndDisabledItems)
{
    // Returned, not posted.
    int result = Track(menu, TPM_NONOTIFY | TPM_RETURNCMD, &owner,
                       {
                           [&] { menu.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(menu, 5)); },
                           [&] { menu.SendMessage(WM_LBUTTONUP, 0, Mid(menu, 5)); },
                       });
    EXPECT_EQ(result, 106);
    Pump();
    EXPECT_TRUE(Commands().empty());

    // Posted and 1; a separator and a disabled item keep the menu open and
    // run nothing.
    bool openAfterSeparator = false, openAfterDisabled = false;
    result = Track(menu, 0, &owner,
                   {
                       [&] { menu.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(menu, 1)); },
                       [&] { menu.SendMessage(WM_LBUTTONUP, 0, Mid(menu, 1)); },
                       [&] { openAfterSeparator = menu.m_hWnd != nullptr; },
                       [&] { menu.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(menu, 4)); },
                       [&] { menu.SendMessage(WM_LBUTTONUP, 0, Mid(menu, 4)); },
                       [&] { openAfterDisabled = menu.m_hWnd != nullptr; },
                       [&] { menu.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Mid(menu, 3)); },
                       [&] { menu.SendMessage(WM_LBUTTONUP, 0, Mid(menu, 3)); },
                   });
    EXPECT_TRUE(openAfterSeparator);
    EXPECT_TRUE(openAfterDisabled);
    EXPECT_EQ(result, 1);
    Pump();
    EXPECT_EQ(Commands(), std::vector<UINT>{104});
}

TEST_F(MenuTest, KeyWalkOverSelectableItems)
{
    ASSERT_TRUE(menu.CreateKem(CPoint(40, 40), &owner, 0, WS_POPUP | WS_VISIBLE, nullptr));
    struct Step {
        UINT key;
        int hot;
    } steps[] = {
        {VK_UP, 5},     // nothing highlighted: from the last item
        {VK_DOWN, 0},   // from the last item: wraps to the first
        {VK_DOWN, 2}, {VK_DOWN, 3}, {VK_DOWN, 5},   // separator and disabled item skipped
        {VK_HOME, 0}, {VK_END, 5},  {VK_UP, 3},
    };
    for (const Step& s : steps) {
        Key(menu, s.key);
        EXPECT_EQ(menu.GetHotItem(), s.hot) << s.key;
    }
    menu.DestroyWindow();

    // Nothing selectable: no key highlights anything.
    tagKemPopupMenuExItem dead[] = {
        {KEMPM_DISABLED, 1, 1, "Undo", 0, 0, nullptr, nullptr, 0},
        {KEMPM_SEPARATOR, 2, 1, nullptr, 0, 0, nullptr, nullptr, 0},
        {KEMPM_DISABLED, 3, 1, "Redo", 0, 0, nullptr, nullptr, 0},
        {KEMPM_END, 0, 0, nullptr, 0, 0, nullptr, nullptr, 0},
    };
    CKemPopupMenuBoxEx empty;
    empty.AttachMenu(dead);
    ASSERT_TRUE(empty.CreateKem(CPoint(40, 40), &owner, 0, WS_POPUP | WS_VISIBLE, nullptr));
    for (UINT key : {VK_HOME, VK_END, VK_UP, VK_DOWN}) {
        Key(empty, key);
        EXPECT_EQ(empty.GetHotItem(), -1);
    }
    empty.DestroyWindow();
}

// An index past the items, however large, reads as no state and changes
// nothing; a valid one is changed in place.
TEST_F(MenuTest, ItemIndexOutsideTheMenu)
{
    const UINT before[] = {KEMPM_BOLD, KEMPM_SEPARATOR, 0, KEMPM_CHECKED, KEMPM_DISABLED, 0};
    for (UINT index : {6u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
        EXPECT_EQ(menu.GetMenuState(index), 0u) << index;
        EXPECT_TRUE(menu.ModifyMenuA(index, 1, KEMPM_RADIO, 0, nullptr, nullptr, 0)) << index;
    }
    for (UINT i = 0; i < 6; ++i)
        EXPECT_EQ(menu.GetMenuState(i), before[i]) << i;
    EXPECT_TRUE(menu.ModifyMenuA(5, 1, KEMPM_DISABLED, 0, nullptr, nullptr, 0));
    EXPECT_EQ(menu.GetMenuState(5), (UINT)KEMPM_DISABLED);
}

TEST_F(MenuTest, Screenshot)
{
    Image shot;
    int ownDiffers = -1, ownPixels = 0;
    Track(menu, 0, &owner,
          {
              [&] { Key(menu, VK_DOWN); },
              [&] { Key(menu, VK_DOWN); },
              [&] {
                  // The menu's own drawing (WM_PRINTCLIENT) is what the
                  // screen shows of it, before the sub-menu covers part.
                  RECT w;
                  menu.GetWindowRect(&w);
                  int cx = w.right - w.left, cy = w.bottom - w.top;
                  Canvas own(cx, cy, 0xFF00FF), screen(cx, cy, 0);
                  menu.SendMessage(WM_PRINTCLIENT, (WPARAM)own.hdc(), PRF_CLIENT);
                  HDC sdc = ::GetDC(nullptr);
                  ::BitBlt(screen.hdc(), 0, 0, cx, cy, sdc, w.left, w.top, SRCCOPY);
                  ::ReleaseDC(nullptr, sdc);
                  ownPixels = cx * cy;
                  ownDiffers = own.Mismatches(0, 0, cx, cy, [&](int x, int y) { return screen.at(x, y); });
              },
              [&] { Key(menu, VK_RIGHT); },
              [&] { Key(sub, VK_DOWN); },
              [&] {
                  // Read straight from the screen: pumping here would run
                  // the next steps inside this one.
                  Canvas c(360, 300, 0);
                  HDC screen = ::GetDC(nullptr);
                  ::BitBlt(c.hdc(), 0, 0, 360, 300, screen, 40, 40, SRCCOPY);
                  ::ReleaseDC(nullptr, screen);
                  shot.w = 360;
                  shot.h = 300;
                  for (int y = 0; y < 300; ++y)
                      for (int x = 0; x < 360; ++x)
                          shot.px.push_back(c.at(x, y));
              },
              [&] { Key(sub, VK_ESCAPE); },
              [&] { Key(menu, VK_ESCAPE); },
          });
    EXPECT_GT(ownPixels, 0);
    EXPECT_EQ(ownDiffers, 0) << "of " << ownPixels;
    ASSERT_EQ(shot.px.size(), 360u * 300u);
    SaveScreen(shot, "controls2-popupmenu.png");
    // The skin's menu face is not the owner's background under the menu.
    EXPECT_NE(shot.at(40, 40), shot.at(330, 280));
}

} // namespace
