// The calendar engine's date rules and grid, and the month calendar browsed
// by keys across a year boundary and leap days, picked by mouse, and as a
// drop-down that Escape returns to the date it opened with.
#include "harness2.h"
#include <gtest/gtest.h>
#include <commctrl.h>

namespace {

// The date rules are checked through static calls, the grid on a bare CKemDrawCalendar without a
// window, and the month calendar by messages sent to a real window whose parent records
// notifications. The window tests set a date, clear the parent's notes and only then send input,
// so a count of notes covers that input alone. Sent messages are handled before the call returns,
// so the date can be compared right after a key.
typedef CKemDrawCalendar::CDate CDate;

bool Same(const CDate& d, int y, int m, int day)
{
    return d.year == y && d.month == m && d.day == day;
}

TEST(CalendarEngine, DateRules)
{
    // Days count from Monday as 0: this Saturday gives 5, the Sunday below 6 and the Thursday 3.
    EXPECT_EQ(CKemDrawCalendar::GetDayOfWeek(CDate(2000, 1, 1)), 5);
    EXPECT_EQ(CKemDrawCalendar::GetDayOfWeek(CDate(2004, 2, 29)), 6);
    EXPECT_EQ(CKemDrawCalendar::GetDayOfWeek(CDate(2026, 12, 17)), 3);
    EXPECT_FALSE(CKemDrawCalendar::IsLeap(1900));
    EXPECT_TRUE(CKemDrawCalendar::IsLeap(2000));
    EXPECT_TRUE(CKemDrawCalendar::IsLeap(2004));
    EXPECT_EQ(CKemDrawCalendar::GetDaysOfMonth(2100, 2), 28);
    EXPECT_EQ(CKemDrawCalendar::GetDaysOfMonth(2004, 2), 29);
    EXPECT_FALSE(CDate(2003, 2, 29).IsValid());
    // A real day, so it is the year 1969 that makes it invalid.
    EXPECT_FALSE(CDate(1969, 5, 1).IsValid());
}

TEST(CalendarEngine, GridOfMarch2003)
{
    CKemDrawCalendar cal;
    cal.SetCalRect(CRect(0, 0, 140, 140));
    cal.SetYearMonth(2003, 3);
    int s = CKemDrawCalendar::GetStartDayOfWeek();
    if (s < 0)
        s = 0;
    // Column of the 1st when weeks start on day s: Monday (0) gives 5, Sunday (6) gives 6. Adding
    // 7 keeps the left side of % from going negative.
    int o = (5 - s + 7) % 7;   // 1 March 2003 was a Saturday
    int row, col;
    ASSERT_TRUE(cal.GetRowColumn(CDate(2003, 3, 1), row, col));
    EXPECT_EQ(row, 1);
    EXPECT_EQ(col, o);
    ASSERT_TRUE(cal.GetRowColumn(CDate(2003, 2, 28), row, col));
    // Date rows start at 1, so cell indexes start at 7 and the last day of February sits one
    // before the 1st.
    EXPECT_EQ(row * 7 + col, 7 + o - 1);
    ASSERT_TRUE(cal.GetRowColumn(CDate(2003, 3, 31), row, col));
    EXPECT_EQ((row - 1) * 7 + col, o + 30);
    EXPECT_FALSE(cal.GetRowColumn(CDate(2003, 2, 29), row, col));

    CDate d;
    EXPECT_FALSE(cal.GetDate(0, 3, d));
    ASSERT_TRUE(cal.GetDate(1, o, d));
    EXPECT_TRUE(Same(d, 2003, 3, 1));
    if (o > 0) {
        ASSERT_TRUE(cal.GetDate(1, 0, d));
        EXPECT_TRUE(Same(d, 2003, 2, 28 - o + 1));
    }
    // With o = 5 the 31st has index 35, so the last row is 35 / 7 + 1 = 6, and its column 6 holds
    // 6 April. Only when o + 31 fills whole weeks (o = 4) does the row end in March.
    int lastRow = (31 - 1 + o) / 7 + 1;
    ASSERT_TRUE(cal.GetDate(lastRow, 6, d));
    EXPECT_EQ(d.month, (o + 31) % 7 == 0 ? 3 : 4);
    EXPECT_FALSE(cal.GetDate(lastRow + 1, 0, d));

    // Months are compared by number only: December before a January.
    cal.SetYearMonth(2005, 1);
    int r1, c1, r2, c2;
    ASSERT_TRUE(cal.GetRowColumn(CDate(2002, 12, 27), r1, c1));
    ASSERT_TRUE(cal.GetRowColumn(CDate(2004, 12, 27), r2, c2));
    EXPECT_EQ(r1 * 7 + c1, r2 * 7 + c2);

    // Hit testing maps a cell's point back to its date, across the year.
    CRect cell;
    ASSERT_TRUE(cal.GetItemRect(CDate(2005, 1, 1), cell));
    ASSERT_TRUE(cal.ItemHitTest(CPoint(cell.left + 2, cell.top + 2), d));
    EXPECT_TRUE(Same(d, 2005, 1, 1));
    EXPECT_FALSE(cal.ItemHitTest(CPoint(200, 10), d));
}

struct MonthCalTest : ::testing::Test {
    NoteParent parent{320, 260};
    CKemMonthCalCtrl cal;
    void Key(UINT vk) { cal.SendMessage(WM_KEYDOWN, vk, 1); }
    bool At(int y, int m, int d) { return Same(cal.GetCurDate(), y, m, d); }
};

TEST_F(MonthCalTest, BrowsedAcrossYearBoundaryAndLeapDays)
{
    ASSERT_TRUE(cal.CreateKem(CPoint(20, 20), &parent, 4, WS_CHILD | WS_VISIBLE));
    SYSTEMTIME today;
    ::GetLocalTime(&today);
    EXPECT_TRUE(At(today.wYear, today.wMonth, today.wDay));   // the local date

    cal.SetCurSel(2003, 12, 31);
    parent.notes.clear();
    // Each step starts from the date the previous one left. A month move shortens the day to fit,
    // 31 January to 29 February, and the shortened day stays: going back gives 29 January, not 31.
    struct Step {
        UINT key;
        int y, m, d;
    } steps[] = {
        {VK_RIGHT, 2004, 1, 1},  {VK_LEFT, 2003, 12, 31}, {VK_DOWN, 2004, 1, 7},
        {VK_UP, 2003, 12, 31},   {VK_NEXT, 2004, 1, 31},  {VK_NEXT, 2004, 2, 29},
        {VK_DOWN, 2004, 3, 7},   {VK_UP, 2004, 2, 29},    {VK_RIGHT, 2004, 3, 1},
        {VK_LEFT, 2004, 2, 29},  {VK_PRIOR, 2004, 1, 29}, {VK_PRIOR, 2003, 12, 29},
    };
    for (const Step& s : steps) {
        Key(s.key);
        EXPECT_TRUE(At(s.y, s.m, s.d)) << s.key << " -> " << cal.GetCurDate().year << "-"
                                       << cal.GetCurDate().month << "-" << cal.GetCurDate().day;
    }
    EXPECT_EQ(parent.Only(MCN_SELCHANGE).size(), sizeof(steps) / sizeof(steps[0]));

    cal.SetCurSel(2003, 1, 28);
    Key(VK_DOWN);
    EXPECT_TRUE(At(2003, 2, 4));
    cal.SetCurSel(2003, 2, 28);
    Key(VK_NEXT);
    EXPECT_TRUE(At(2003, 3, 28));

    // The end of the range stops the moves.
    cal.SetYearRange(1970, 2037);
    cal.SetCurSel(2037, 12, 15);
    // 15 January 2038 is out of range, so the date stays; two weeks down then reach the 29th. The
    // next would be 5 January 2038 and is refused whole, not cut to the 31st.
    Key(VK_NEXT);
    Key(VK_DOWN);
    Key(VK_DOWN);
    EXPECT_TRUE(At(2037, 12, 29));
    Key(VK_DOWN);
    EXPECT_TRUE(At(2037, 12, 29));

    // A click picks the day under it.
    cal.SetYearRange(1970, 2050);
    cal.SetCurSel(2004, 2, 10);
    CRect cell;
    ASSERT_TRUE(cal.GetItemRect(CDate(2004, 2, 29), cell));
    parent.notes.clear();
    cal.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 3, cell.top + 3));
    cal.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 3, cell.top + 3));
    EXPECT_TRUE(At(2004, 2, 29));
    EXPECT_EQ(parent.Only(MCN_SELECT).size(), 1u);

    Image img = Grab(parent.m_hWnd, true);
    SaveScreen(img, "controls2-monthcal.png");
    // The current day's cell is teal.
    Image client = GrabClient(cal.m_hWnd);
    // Pixels read as 0xRRGGBB.
    EXPECT_EQ(client.at(cell.left + 1, cell.top + 1), 0x007C7Fu);
}

TEST_F(MonthCalTest, EscapeRestoresTheDateTheDropDownOpenedWith)
{
    // The second round reuses the same control with another day, so a date remembered from the
    // first opening would show up as the 28th instead of the 12th.
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(cal.CreateKemPopup(CRect(40, 40, 232, 232), &parent, WS_POPUP | WS_VISIBLE));
        int day = round ? 12 : 28;
        cal.SetCurSel(2004, 2, day);   // what the field shows
        parent.notes.clear();
        Key(VK_RIGHT);
        Key(VK_NEXT);
        EXPECT_FALSE(At(2004, 2, day));
        Key(VK_ESCAPE);
        EXPECT_TRUE(At(2004, 2, day)) << round;
        // The two moves send no MCN_SELECT; the single one comes with Escape.
        EXPECT_EQ(parent.Only(MCN_SELECT).size(), 1u);
        cal.DestroyWindow();
    }
}

} // namespace
