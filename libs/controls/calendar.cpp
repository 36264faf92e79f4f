// The calendar engine: date rules, the locale's week, and the 7 x 7 grid
// that month calendars draw and hit-test through three overridable
// operations.
#include <kemuictl/calendar.h>
#include <kemuictl/draw.h>
#include <algorithm>
#include "ctl_util.h"

// Works out which day belongs in which cell of a month grid and paints it, with row 0 for the
// weekday headings and rows 1 to 6 for weeks. SetCalRect and SetYearMonth must come first, since
// the cell geometry derives from m_rcCalendar and the dates from m_date. FirstOffset turns the
// weekday of the 1st into a column, and both GetRowColumn (date to cell) and GetDate (cell to
// date) rest on it, so they must change together. Hit-testing goes from point to cell to date;
// DrawCalendar goes the other way and hands each visible cell to DrawWeek or DrawDay. Weekdays are
// numbered from Monday as 0 throughout.
typedef CKemDrawCalendar::CDate CDate;

bool CDate::IsValid() const
{
    return year >= firstYear && year <= lastYear && month >= 1 && month <= 12 && day >= 1 &&
           day <= CKemDrawCalendar::GetDaysOfMonth(year, month);
}

CKemDrawCalendar::CKemDrawCalendar()
{
    SetRectEmpty(&m_rcCalendar);
}

BOOL CKemDrawCalendar::IsLeap(int year)
{
    return (year % 400 == 0) || (year % 4 == 0 && year % 100 != 0);
}

int CKemDrawCalendar::GetDaysOfMonth(int year, int month)
{
    // February holds its common-year length here; the return below raises it to 29. A month
    // outside 1 to 12 gives 0 days.
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Returns 0 for Monday to 6 for Sunday, the numbering that LOCALE_IFIRSTDAYOFWEEK and
// LOCALE_SABBREVDAYNAME1 also use. For 1 February 2024, m is 14 and y 2023, so n = 1 + 38 + 5 +
// 505 + 2023 - 20 - 1 = 2551, and 2551 % 7 = 3, a Thursday.
int CKemDrawCalendar::GetDayOfWeek(const CDate& date)
{
    int m = date.month, y = date.year;
    // January and February count as months 13 and 14 of the year before, which puts the leap day
    // at the end of the counted year.
    if (m < 3) {
        m += 12;
        y -= 1;
    }
    int n = date.day + (13 * m + 8) / 5 + y / 400 + y / 4 + y - y / 100 - 1;
    return ((n % 7) + 7) % 7;
}

// The locale answers with one digit, 0 for Monday to 6 for Sunday; -1 means it could not be read,
// and callers must deal with that before using it as an index.
int CKemDrawCalendar::GetStartDayOfWeek()
{
    char text[4] = "";
    if (!::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IFIRSTDAYOFWEEK, text, sizeof(text)) || text[0] < '0' ||
        text[0] > '6')
        return -1;
    return text[0] - '0';
}

BOOL CKemDrawCalendar::GetDayNameString(CString& name, int dayIndex)
{
    // Starts empty, so a failed lookup yields an empty name while the method still returns TRUE.
    // The double modulo folds negative indexes too: -1 becomes 6, Sunday.
    char text[257] = "";
    ::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SABBREVDAYNAME1 + ((dayIndex % 7) + 7) % 7, text, sizeof(text));
    name = text;
    return TRUE;
}

BOOL CKemDrawCalendar::GetYearMonthString(CString& text, int year, int month)
{
    SYSTEMTIME st = {};
    st.wYear = (WORD)year;
    st.wMonth = (WORD)month;
    // GetDateFormatA rejects a date whose day is 0, so the 1st stands for the whole month.
    st.wDay = 1;
    char buffer[128] = "";
    // If the user's locale gives no year-month text, the US English form is used. The flags are 0
    // there because they may not be combined with an explicit picture string.
    if (!::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_YEARMONTH, &st, nullptr, buffer, sizeof(buffer)) || !buffer[0])
        ::GetDateFormatA(MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), 0, &st, "MMM yyyy",
                         buffer, sizeof(buffer));
    text = buffer;
    return TRUE;
}

int CKemDrawCalendar::GetCalenderWidth(int width)
{
    int widest = 0;
    for (int i = 0; i < 7; ++i) {
        CString name;
        GetDayNameString(name, i);
        widest = std::max(widest, (int)KemMeasureLabel(name, DT_SINGLELINE | DT_NOPREFIX).cx);
    }
    // The given width is a minimum: with a widest name of 24, 7 * 24 + 64 = 232, so 200 becomes
    // 232 and 300 stays 300.
    return std::max(width, 7 * widest + 64);
}

BOOL CKemDrawCalendar::SetCalRect(const CRect& rect)
{
    m_rcCalendar = rect;
    return TRUE;
}

BOOL CKemDrawCalendar::GetCalRect(CRect& rect) const
{
    rect = m_rcCalendar;
    return TRUE;
}

// Stores the values unchecked; the methods that use the month test it for 1 to 12 themselves.
BOOL CKemDrawCalendar::SetYearMonth(int year, int month)
{
    m_date.year = year;
    m_date.month = month;
    return TRUE;
}

BOOL CKemDrawCalendar::GetYearMonth(int& year, int& month) const
{
    year = m_date.year;
    month = m_date.month;
    return TRUE;
}

BOOL CKemDrawCalendar::SetYearRange(int first, int last)
{
    // DrawCalendar passes these bounds to CDate::IsValid; when the shown year lies outside them,
    // only the headings are drawn.
    m_date.firstYear = first;
    m_date.lastYear = last;
    return TRUE;
}

BOOL CKemDrawCalendar::GetItemRect(int row, int column, CRect& cell) const
{
    if (::IsRectEmpty(&m_rcCalendar))
        return FALSE;
    // Integer division leaves up to 6 pixels at the right and bottom outside every cell: a width
    // of 100 gives columns of 14 and a spare strip of 2. Row and column are not range-checked
    // here.
    int w = (m_rcCalendar.right - m_rcCalendar.left) / 7, h = (m_rcCalendar.bottom - m_rcCalendar.top) / 7;
    cell.left = m_rcCalendar.left + column * w;
    cell.top = m_rcCalendar.top + row * h;
    cell.right = cell.left + w;
    cell.bottom = cell.top + h;
    return TRUE;
}

// Columns between the first day of the week and the first of the month.
// A locale whose first day cannot be read counts from Monday.
int CKemDrawCalendar::FirstOffset() const
{
    int start = std::max(GetStartDayOfWeek(), 0);
    // Adding 7 keeps the result in 0 to 6. February 2024 starts on a Thursday (3); with weeks from
    // Sunday (6) the offset is (3 - 6 + 7) % 7 = 4.
    return (GetDayOfWeek(CDate(m_date.year, m_date.month, 1)) - start + 7) % 7;
}

static int PrevMonth(int month)
{
    return month == 1 ? 12 : month - 1;
}

static int NextMonth(int month)
{
    return month == 12 ? 1 : month + 1;
}

BOOL CKemDrawCalendar::GetRowColumn(const CDate& date, int& row, int& column) const
{
    if (!date.IsValid() || m_date.month < 1 || m_date.month > 12)
        return FALSE;
    // m counts days from the 1st of the shown month, so the previous month's days are negative.
    // With February 2024 shown and offset 4, 31 January gives -1 + 4 = 3, row 1 column 3; 1 March
    // gives 29 + 4 = 33, row 5 column 5.
    int m = 0;
    if (date.month == m_date.month)
        m = date.day - 1;
    else if (date.month == PrevMonth(m_date.month))
        m = date.day - GetDaysOfMonth(m_date.month == 1 ? m_date.year - 1 : m_date.year, PrevMonth(m_date.month)) - 1;
    else if (date.month == NextMonth(m_date.month))
        m = GetDaysOfMonth(m_date.year, m_date.month) + date.day - 1;
    m += FirstOffset();
    row = m / 7 + 1;
    column = m % 7;
    return TRUE;
}

BOOL CKemDrawCalendar::GetItemRect(const CDate& date, CRect& cell) const
{
    int row, column;
    return GetRowColumn(date, row, column) && GetItemRect(row, column, cell);
}

BOOL CKemDrawCalendar::ItemHitTest(POINT pt, int& row, int& column) const
{
    if (!::PtInRect(&m_rcCalendar, pt))
        return FALSE;
    for (int r = 0; r < 7; ++r) {
        CRect first;
        // Skips whole rows cheaply. The bottom edge is let through here, but PtInRect excludes it,
        // so a point on a shared border belongs to the lower row.
        if (!GetItemRect(r, 0, first) || pt.y < first.top || pt.y > first.bottom)
            continue;
        for (int c = 0; c < 7; ++c) {
            CRect cell;
            if (GetItemRect(r, c, cell) && cell.PtInRect(pt)) {
                row = r;
                column = c;
                return TRUE;
            }
        }
    }
    return FALSE;
}

BOOL CKemDrawCalendar::GetDate(int row, int column, CDate& date) const
{
    if (row <= 0 || m_date.month < 1 || m_date.month > 12)
        return FALSE;
    int o = FirstOffset(), length = GetDaysOfMonth(m_date.year, m_date.month);
    // Rows below the one holding the last day have no dates: for February 2024 with offset 4, (28
    // + 4) / 7 + 1 = 5.
    int lastRow = (length - 1 + o) / 7 + 1;
    if (row > lastRow)
        return FALSE;
    // Inverse of GetRowColumn: with offset 4, row 1 column 4 gives 7 + 4 - 4 - 6 = 1. Column 0
    // gives -3, which the branch below turns into 31 - 3 = 28 January.
    int n = 7 * row + column - o - 6;
    if (n >= 1 && n <= length) {
        date.year = m_date.year;
        date.month = m_date.month;
        date.day = n;
    } else if (n <= 0) {
        date.year = m_date.month == 1 ? m_date.year - 1 : m_date.year;
        date.month = PrevMonth(m_date.month);
        date.day = GetDaysOfMonth(date.year, date.month) + n;
    } else {
        date.year = m_date.month == 12 ? m_date.year + 1 : m_date.year;
        date.month = NextMonth(m_date.month);
        date.day = n - length;
    }
    return TRUE;
}

// A hit on the heading row finds a cell but no date, because GetDate refuses row 0.
BOOL CKemDrawCalendar::ItemHitTest(POINT pt, CDate& date) const
{
    int row, column;
    return ItemHitTest(pt, row, column) && GetDate(row, column, date);
}

BOOL CKemDrawCalendar::DrawCalendar(CDC* pDC, const CRect& clip)
{
    if (m_date.month < 1 || m_date.month > 12)
        return TRUE;
    int s = std::max(GetStartDayOfWeek(), 0);
    CRect cell, meet;
    for (int i = 0; i < 7; ++i)
        if (GetItemRect(0, i, cell) && meet.IntersectRect(&cell, &clip))
            DrawWeek(pDC, (s + i) % 7, cell);
    CDate first(m_date.year, m_date.month, 1, m_date.firstYear, m_date.lastYear);
    int row, c;
    if (!GetRowColumn(first, row, c))
        return TRUE;
    int py = m_date.month == 1 ? m_date.year - 1 : m_date.year, pm = PrevMonth(m_date.month);
    int plen = GetDaysOfMonth(py, pm);
    // The c cells before the 1st take the end of the previous month: with c = 4 and 31 days they
    // run from 28 to 31.
    for (int k = 0; k < c; ++k)
        if (GetItemRect(1, k, cell) && meet.IntersectRect(&cell, &clip))
            DrawDay(pDC, CDate(py, pm, plen - c + 1 + k), cell, FALSE);
    int length = GetDaysOfMonth(m_date.year, m_date.month);
    for (int d = 1; d <= length; ++d) {
        CDate date(m_date.year, m_date.month, d, m_date.firstYear, m_date.lastYear);
        if (GetItemRect(date, cell) && meet.IntersectRect(&cell, &clip))
            DrawDay(pDC, date, cell, TRUE);
    }
    int r, k;
    // The result needs no test: the 1st of the same month passed above and length is a valid day,
    // so r and k are set.
    GetRowColumn(CDate(m_date.year, m_date.month, length, m_date.firstYear, m_date.lastYear), r, k);
    int ny = m_date.month == 12 ? m_date.year + 1 : m_date.year, nm = NextMonth(m_date.month);
    // Next month's days fill only the rest of the last used week; any rows below it stay undrawn.
    for (int col = k + 1, d = 1; col <= 6; ++col, ++d)
        if (GetItemRect(r, col, cell) && meet.IntersectRect(&cell, &clip))
            DrawDay(pDC, CDate(ny, nm, d), cell, FALSE);
    return TRUE;
}

BOOL CKemDrawCalendar::DrawWeek(CDC* pDC, int dayIndex, CRect cell)
{
    CString name;
    GetDayNameString(name, dayIndex);
    ::DrawTextA(pDC->GetSafeHdc(), name, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return TRUE;
}

BOOL CKemDrawCalendar::DrawDay(CDC* pDC, const CDate& date, CRect cell, BOOL inMonth)
{
    // Days of the neighbouring months are left blank here, though DrawCalendar passes them in so
    // that an override can show them.
    if (!inMonth)
        return TRUE;
    char text[16];
    wsprintfA(text, "%d", date.day);
    ::DrawTextA(pDC->GetSafeHdc(), text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    return TRUE;
}
