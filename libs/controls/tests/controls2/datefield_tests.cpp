// The date field: its face in the user's date order, the day moves of its
// keys, the three forms of its date, and the month calendar that drops
// from it: picked by mouse or Enter, Escape back to the opening date,
// moves stopped at the year range, and the parent told nothing.
#include "harness2.h"
#include <gtest/gtest.h>
#include <commctrl.h>
#include <string>

namespace {

const UINT kId = 421;

SYSTEMTIME Day(int y, int m, int d)
{
    SYSTEMTIME st = {};
    st.wYear = (WORD)y;
    st.wMonth = (WORD)m;
    st.wDay = (WORD)d;
    return st;
}

bool Shows(const CKemDateTimeCtrl& f, int y, int m, int d)
{
    SYSTEMTIME st = {};
    f.GetCurSel(&st);
    return st.wYear == y && st.wMonth == m && st.wDay == d;
}

std::string LocaleText(LCTYPE what, size_t maxChars)
{
    char buf[16] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buf, sizeof buf);
    return std::string(buf).substr(0, maxChars);
}

// Messages the field sent its parent (it sends none).
int FromField(const RecordingParent& p)
{
    int n = 0;
    for (const Sent& s : p.sent)
        n += (s.message == WM_COMMAND || s.message == WM_NOTIFY) && LOWORD(s.wParam) == kId;
    return n;
}

struct DateFieldTest : ::testing::Test {
    RecordingParent& parent = Parent();
    CKemDateTimeCtrl field;
    void SetUp() override
    {
        ASSERT_TRUE(field.CreateKem(100, 10, 140, &parent, kId, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    }
    CKemMonthCalCtrl* Open()
    {
        field.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1 << 29);
        return field.GetCalendar();
    }
    void CalKey(UINT vk) { field.GetCalendar()->SendMessage(WM_KEYDOWN, vk, 1); }
};

// The face writes the date in the user's order and separator, at (2, 2 -
// internal leading / 2), black on white; grey when disabled; white on
// navy with the focus.
TEST_F(DateFieldTest, FaceShowsTheDateInTheUserOrder)
{
    SYSTEMTIME st = Day(2004, 2, 29);
    ASSERT_TRUE(field.SetCurSel(&st));
    std::string order = LocaleText(LOCALE_IDATE, 2), sep = LocaleText(LOCALE_SDATE, 3), text;
    if (order == "0")
        text = "02" + sep + "29" + sep + "2004";
    else if (order == "1")
        text = "29" + sep + "02" + sep + "2004";
    else
        text = "2004" + sep + "02" + sep + "29";

    Image face = GrabClient(field.m_hWnd);
    Canvas expected(face.w, face.h, 0xFFFFFF);
    HGDIOBJ old = SelectObject(expected.hdc(), KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
    TEXTMETRICA tm;
    GetTextMetricsA(expected.hdc(), &tm);
    SetBkMode(expected.hdc(), TRANSPARENT);
    SetTextColor(expected.hdc(), 0);
    TextOutA(expected.hdc(), 2, 2 - tm.tmInternalLeading / 2, text.c_str(), (int)text.size());
    SelectObject(expected.hdc(), old);
    EXPECT_EQ(expected.Mismatches(0, 0, face.w, face.h, [&](int x, int y) { return face.at(x, y); }), 0) << text;

    field.EnableWindow(FALSE);
    face = GrabClient(field.m_hWnd);
    int grey = 0, black = 0;
    for (DWORD c : face.px) {
        grey += c == 0x808080;
        black += c == 0;
    }
    EXPECT_GT(grey, 0);
    EXPECT_EQ(black, 0);
    field.EnableWindow(TRUE);

    field.SetFocus();
    face = GrabClient(field.m_hWnd);
    EXPECT_EQ(face.at(face.w - 3, face.h / 2), 0x000080u);
    int white = 0;
    for (DWORD c : face.px)
        white += c == 0xFFFFFF;
    EXPECT_GT(white, 0);
}

TEST_F(DateFieldTest, UpAndDownMoveByADay)
{
    struct Case {
        SYSTEMTIME from;
        UINT key;
        SYSTEMTIME to;
    } cases[] = {
        {Day(2004, 2, 28), VK_UP, Day(2004, 2, 29)},   {Day(2004, 2, 29), VK_UP, Day(2004, 3, 1)},
        {Day(2003, 12, 31), VK_UP, Day(2004, 1, 1)},   {Day(2003, 3, 1), VK_DOWN, Day(2003, 2, 28)},
        {Day(2004, 1, 1), VK_DOWN, Day(2003, 12, 31)}, {Day(2005, 6, 7), VK_LEFT, Day(2005, 6, 7)},
    };
    for (const Case& c : cases) {
        field.SetCurSel(&c.from);
        field.SendMessage(WM_KEYDOWN, c.key, 1);
        EXPECT_TRUE(Shows(field, c.to.wYear, c.to.wMonth, c.to.wDay))
            << c.from.wYear << "-" << c.from.wMonth << "-" << c.from.wDay << " key " << c.key;
    }
    EXPECT_TRUE(field.SendMessage(WM_GETDLGCODE) & DLGC_WANTARROWS);
    EXPECT_EQ(FromField(parent), 0);
}

TEST_F(DateFieldTest, TheThreeFormsAgree)
{
    auto agree = [&](int y, int m, int d) {
        SYSTEMTIME st = {};
        COleDateTime ole;
        CTime t;
        EXPECT_TRUE(field.GetCurSel(&st));
        EXPECT_TRUE(field.GetCurSel(ole));
        EXPECT_TRUE(field.GetCurSel(t));
        EXPECT_EQ(st.wYear * 10000 + st.wMonth * 100 + st.wDay, y * 10000 + m * 100 + d);
        EXPECT_EQ(ole.GetYear() * 10000 + ole.GetMonth() * 100 + ole.GetDay(), y * 10000 + m * 100 + d);
        EXPECT_EQ(t.GetYear() * 10000 + t.GetMonth() * 100 + t.GetDay(), y * 10000 + m * 100 + d);
        EXPECT_EQ(t.GetHour() * 3600 + t.GetMinute() * 60 + t.GetSecond(), st.wHour * 3600 + st.wMinute * 60 + st.wSecond);
    };
    EXPECT_TRUE(field.SetCurSel(COleDateTime(2005, 6, 7, 13, 14, 15)));
    agree(2005, 6, 7);
    EXPECT_TRUE(field.SetCurSel(CTime(2010, 1, 2, 3, 4, 5)));
    agree(2010, 1, 2);
    SYSTEMTIME st = Day(2024, 2, 29);
    EXPECT_TRUE(field.SetCurSel(&st));
    agree(2024, 2, 29);

    // Values that are not dates store nothing.
    COleDateTime bad;
    bad.SetStatus(COleDateTime::invalid);
    EXPECT_FALSE(field.SetCurSel(bad));
    EXPECT_FALSE(field.SetCurSel((const SYSTEMTIME*)nullptr));
    agree(2024, 2, 29);
    // A date before 1970 has no CTime: that is a failure, not a zero time.
    st = Day(1960, 5, 5);
    field.SetCurSel(&st);
    CTime t;
    EXPECT_FALSE(field.GetCurSel(t));
}

// Dropping, picking by mouse: the calendar opens below the field on the
// field's date and closes with the picked day in the field.
TEST_F(DateFieldTest, DroppedCalendarPickedByMouse)
{
    SYSTEMTIME st = Day(2004, 2, 10);
    field.SetCurSel(&st);
    parent.sent.clear();
    RECT fr;
    field.GetWindowRect(&fr);
    field.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fr.right - fr.left - 10, 10));
    field.SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(fr.right - fr.left - 10, 10));
    CKemMonthCalCtrl* cal = field.GetCalendar();
    ASSERT_TRUE(field.IsPopupVisible());
    RECT cr;
    cal->GetWindowRect(&cr);
    EXPECT_EQ(cr.top, fr.bottom);
    EXPECT_EQ(cr.left, (fr.left + fr.right) / 2 - 96);
    EXPECT_EQ(cr.bottom - cr.top, 192);
    EXPECT_GE(cr.right - cr.left, 192);
    CKemDrawCalendar::CDate shown = cal->GetCurDate();
    EXPECT_EQ(shown.year * 10000 + shown.month * 100 + shown.day, 20040210);
    SaveScreen(Grab(parent.m_hWnd, true), "controls2-datefield.png");

    CRect cell;
    ASSERT_TRUE(cal->GetItemRect(CKemDrawCalendar::CDate(2004, 2, 20), cell));
    cal->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(cell.left + 3, cell.top + 3));
    cal->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(cell.left + 4, cell.top + 3));
    cal->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(cell.left + 4, cell.top + 3));
    EXPECT_TRUE(Shows(field, 2004, 2, 20));
    Pump();
    EXPECT_FALSE(field.IsPopupVisible());
    EXPECT_EQ(FromField(parent), 0);
}

// Keys in the calendar: moves show in the field at once, the year range
// stops them, Enter keeps the day.
TEST_F(DateFieldTest, PickedByKeysWithinTheYearRange)
{
    EXPECT_TRUE(field.SetYearRange(1970, 2037));
    SYSTEMTIME st = Day(2037, 12, 15);
    field.SetCurSel(&st);
    parent.sent.clear();
    ASSERT_TRUE(Open()->GetSafeHwnd());
    CalKey(VK_NEXT);
    EXPECT_TRUE(Shows(field, 2037, 12, 15)) << "January 2038 is out of range";
    CalKey(VK_DOWN);
    EXPECT_TRUE(Shows(field, 2037, 12, 22));
    CalKey(VK_DOWN);
    CalKey(VK_DOWN);
    EXPECT_TRUE(Shows(field, 2037, 12, 29));
    CalKey(VK_RETURN);
    Pump();
    EXPECT_FALSE(field.IsPopupVisible());
    EXPECT_TRUE(Shows(field, 2037, 12, 29));
    EXPECT_EQ(FromField(parent), 0);
}

// Escape gives back the date of this opening, not that of an earlier one.
TEST_F(DateFieldTest, EscapeRestoresTheOpeningDate)
{
    for (int day : {28, 12}) {
        SYSTEMTIME st = Day(2004, 2, day);
        field.SetCurSel(&st);
        ASSERT_TRUE(Open()->GetSafeHwnd());
        CalKey(VK_RIGHT);
        CalKey(VK_NEXT);
        EXPECT_FALSE(Shows(field, 2004, 2, day));
        CalKey(VK_ESCAPE);
        Pump();
        EXPECT_FALSE(field.IsPopupVisible());
        EXPECT_TRUE(Shows(field, 2004, 2, day)) << day;
    }
}

} // namespace
