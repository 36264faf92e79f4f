/*
 * Checks CTime, COleDateTime and their spans for field access, arithmetic, formatting and
 * conversion. CTime counts seconds, while COleDateTime holds a day number with a fraction and
 * carries a status that marks it valid, invalid or null. Many cases sit around 29 February 2004,
 * so that leap day handling shows up in sums, differences and text.
 */
#include <gtest/gtest.h>
#include <classlib/core.h>

// The tests run with TZ=UTC, so local time is UTC here.

TEST(Time, FieldsArithmeticAndFormat)
{
    CTime t(2004, 2, 29, 23, 5, 9);
    EXPECT_EQ(t.GetTime(), 1078095909);
    EXPECT_EQ(t.GetYear(), 2004);
    EXPECT_EQ(t.GetMonth(), 2);
    EXPECT_EQ(t.GetDay(), 29);
    EXPECT_EQ(t.GetDayOfWeek(), 1);             // a Sunday
    EXPECT_STREQ(t.Format("%Y:%m:%d %H:%M:%S"), "2004:02:29 23:05:09");

    // One day and one hour from 29 February 23:05:09 crosses midnight twice, ending on 2 March at
    // 00:05:09.
    CTime next = t + CTimeSpan(1, 1, 0, 0);
    EXPECT_STREQ(next.FormatGmt("%Y-%m-%d %H"), "2004-03-02 00");
    CTimeSpan span = next - t;
    // GetHours is what remains after whole days, and GetTotalSeconds is the full length: 86400
    // plus 3600 gives 90000.
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 1);
    EXPECT_EQ(span.GetTotalSeconds(), 90000);
    EXPECT_STREQ(span.Format("%D days %H:%M:%S"), "1 days 01:00:00");
    EXPECT_TRUE(t < next);

    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(CTime(st), t);
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    EXPECT_EQ(CTime(ft), t);
    EXPECT_EQ(CTime(2004, 1, 32, 0, 0, 0), CTime(2004, 2, 1, 0, 0, 0));   // fields roll over
}

TEST(OleDateTime, ValidAndInvalidDates)
{
    COleDateTime d(2004, 2, 29, 12, 0, 0);
    EXPECT_EQ(d.GetStatus(), COleDateTime::valid);
    // Days are counted from 30 December 1899, and noon adds a half.
    EXPECT_DOUBLE_EQ(d.m_dt, 38046.5);
    EXPECT_EQ(d.GetDayOfWeek(), 1);
    EXPECT_EQ(d.GetDayOfYear(), 60);

    // Each row breaks one field. Years 99 and 10000 lie just outside the accepted range of 100 to
    // 9999, and unlike CTime's fields these don't roll over.
    struct { int y, m, day, h, mi, s; } bad[] = {
        {2003, 2, 29, 0, 0, 0}, {2004, 13, 1, 0, 0, 0}, {2004, 1, 0, 0, 0, 0}, {99, 1, 1, 0, 0, 0},
        {10000, 1, 1, 0, 0, 0}, {2004, 1, 1, 24, 0, 0}, {2004, 1, 1, 0, 60, 0}, {2004, 1, 1, 0, 0, 60},
    };
    for (auto& b : bad) {
        COleDateTime x;
        // SetDateTime returns 1 for a rejected date and 0 for an accepted one. Fields of an
        // invalid date read as -1.
        EXPECT_EQ(x.SetDateTime(b.y, b.m, b.day, b.h, b.mi, b.s), 1) << b.y << "-" << b.m << "-" << b.day;
        EXPECT_EQ(x.GetStatus(), COleDateTime::invalid);
        EXPECT_EQ(x.GetYear(), -1);
    }
    COleDateTime x;
    EXPECT_EQ(x.SetDateTime(1900, 2, 28, 0, 0, 0), 0);
    EXPECT_EQ(x.SetDateTime(1900, 2, 29, 0, 0, 0), 1);   // not a leap year
}

TEST(OleDateTime, DatesBeforeTheEpochAndArithmetic)
{
    COleDateTime early(1899, 12, 29, 6, 0, 0);
    EXPECT_DOUBLE_EQ(early.m_dt, -1.25);            // the fraction counts forward
    EXPECT_EQ(early.GetHour(), 6);
    COleDateTime earlier(1899, 12, 29, 3, 0, 0);
    // 3:00 is stored as -1.125, which is the larger number although it is the earlier time.
    // Comparing has to put the values on a straight time line first, where they become -0.875 and
    // -0.75.
    EXPECT_TRUE(earlier < early);
    EXPECT_NEAR((early - earlier).GetTotalHours(), 3.0, 1e-9);

    // On that line -0.75 plus one day is 0.25. Adding to the stored -1.25 would give -0.25, which
    // reads as the same day at a different hour from the one wanted.
    COleDateTime later = early + COleDateTimeSpan(1, 0, 0, 0);
    EXPECT_EQ(later.GetYear(), 1899);
    EXPECT_EQ(later.GetDay(), 30);
    EXPECT_EQ(later.GetHour(), 6);
    EXPECT_DOUBLE_EQ(later.m_dt, 0.25);

    // From 12:30:15 it is 11:29:45 to midnight, and the leap day adds the one full day.
    COleDateTimeSpan span = COleDateTime(2004, 3, 1, 0, 0, 0) - COleDateTime(2004, 2, 28, 12, 30, 15);
    EXPECT_EQ(span.GetDays(), 1);
    EXPECT_EQ(span.GetHours(), 11);
    EXPECT_EQ(span.GetMinutes(), 29);
    EXPECT_EQ(span.GetSeconds(), 45);

    COleDateTime none;
    none.SetStatus(COleDateTime::null);
    // A null date stays null through arithmetic and formats as empty text.
    EXPECT_EQ((none + span).GetStatus(), COleDateTime::null);
    EXPECT_TRUE(none.Format().IsEmpty());
}

TEST(OleDateTime, LocaleTextRoundTrip)
{
    COleDateTime d(2004, 2, 29, 0, 0, 0);
    // Ignoring the user's own settings keeps the expected text the same on each machine. The time
    // is left out, which loses nothing as d is at midnight.
    const DWORD flags = LOCALE_NOUSEROVERRIDE | VAR_DATEVALUEONLY;
    const LCID english = MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT);
    CString text = d.Format(flags, english);
    EXPECT_STREQ(text, "2/29/2004");
    COleDateTime back;
    ASSERT_TRUE(back.ParseDateTime(text, flags, english));
    EXPECT_EQ(back, d);
    // Whatever the system's own form, it reads back as written.
    ASSERT_TRUE(back.ParseDateTime(d.Format(flags, LOCALE_SYSTEM_DEFAULT), flags, LOCALE_SYSTEM_DEFAULT));
    EXPECT_EQ(back, d);

    COleDateTime t(2004, 2, 29, 13, 5, 0);
    EXPECT_STREQ(t.Format("%Y/%m/%d %H:%M"), "2004/02/29 13:05");
    ASSERT_TRUE(back.ParseDateTime(t.Format()));
    // Text keeps whole seconds and the day fraction isn't exact, so half a second, as part of a
    // day, is allowed.
    EXPECT_NEAR(back.m_dt, t.m_dt, 0.5 / 86400);    // the same second
    EXPECT_EQ(back.GetMinute(), 5);

    EXPECT_FALSE(back.ParseDateTime("not a date"));
    EXPECT_EQ(back.GetStatus(), COleDateTime::invalid);

    SYSTEMTIME st;
    ASSERT_TRUE(t.GetAsSystemTime(st));
    EXPECT_EQ(COleDateTime(st), t);
    // The same second count as in the CTime test, so the two classes must agree on the date.
    EXPECT_EQ(COleDateTime((__time64_t)1078095909), COleDateTime(2004, 2, 29, 23, 5, 9));
}
