/*
 * Checks the date helpers against fixed expectations: calendar arithmetic, the parsing of Exif
 * date texts, formatting in the user's locale and the English names of days and months. Each test
 * walks a table of cases and attaches the failing input to its message. Days of the week count
 * from Monday as 0, and -1 marks a date that does not exist. The formatting test depends on the
 * locale of the account it runs under and has expectations for three languages.
 */
#include <gtest/gtest.h>
#include <fnputil.h>

namespace {
struct Month {
    int year, month, days, firstWeekday, lastWeekday;
};
// The rows come from the included table in the field order of Month: year, month, days, then the
// weekdays of the first and last day.
const Month kCalendar[] = {
#include "calendar_table.inc"
};
}  // namespace

TEST(Dates, CalendarAgreesWithPython)
{
    for (const Month& m : kCalendar) {
        ASSERT_EQ(DaysInMonth(m.year, m.month), m.days) << m.year << "-" << m.month;
        // Only February's length tells a leap year, so the flag is compared there alone; the !!
        // turns any nonzero result into true.
        if (m.month == 2) {
            ASSERT_EQ(!!IsLeapYear(m.year), m.days == 29) << m.year;
        }
        ASSERT_EQ(DayOfWeek(m.year, m.month, 1), m.firstWeekday) << m.year << "-" << m.month;
        ASSERT_EQ(DayOfWeek(m.year, m.month, m.days), m.lastWeekday) << m.year << "-" << m.month;
        // One day past the end of the month must be refused, not carried over into the next month.
        ASSERT_EQ(DayOfWeek(m.year, m.month, m.days + 1), -1) << m.year << "-" << m.month;
    }
    // 29 February 2004 was a Sunday, hence 6. The list after it tries the 29th in a common year,
    // months 0 and 13, and day 0.
    EXPECT_EQ(DayOfWeek(2004, 2, 29), 6);
    for (auto bad : {std::make_tuple(2003, 2, 29), std::make_tuple(2004, 0, 1), std::make_tuple(2004, 13, 1),
                     std::make_tuple(2004, 1, 0)})
        EXPECT_EQ(DayOfWeek(std::get<0>(bad), std::get<1>(bad), std::get<2>(bad)), -1);
}

TEST(Dates, ExifDateTexts)
{
    struct Case {
        const char* text;
        int year, month, day, hour, minute, second;  // year 0: invalid
    } cases[] = {
        {"2003:05:17 14:02:09 ", 2003, 5, 17, 14, 2, 9},
        {"2003:05:17 14:02:09", 2003, 5, 17, 14, 2, 9},
        {"0100:01:01 00:00:00", 100, 1, 1, 0, 0, 0},
        {"9999:12:31 23:59:59", 9999, 12, 31, 23, 59, 59},
        {"0000:00:00 00:00:00", 0},
        {"2003:5:17 14:02:09", 0},   // 18 characters
        {"0099:05:17 14:02:09", 0},  // year below 100
        {"2003:13:17 14:02:09", 0},
        {"2003:02:30 14:02:09", 0},
        {"2003-05-17 14:02:09", 0},
        {"2003:05:17 14:02:0x", 0},
        {"2003:05:17 14:02:09x", 0},
        {"", 0},
        // A date alone, with the Exif or the album's separators.
        {"2003:05:17", 2003, 5, 17, 0, 0, 0},
        {"2003/05/17 ", 2003, 5, 17, 0, 0, 0},
        {"2003/05:17", 0},
        {"2003/05/1", 0},
        {"2003/02/30", 0},
    };
    for (const Case& c : cases) {
        COleDateTime t = ParseExifDate(c.text);
        if (c.year == 0) {
            EXPECT_NE(t.GetStatus(), COleDateTime::valid) << c.text;
            // A rejected text has no date fields to compare, and its row gives only the year 0.
            continue;
        }
        ASSERT_EQ(t.GetStatus(), COleDateTime::valid) << c.text;
        EXPECT_EQ(t.GetYear(), c.year) << c.text;
        EXPECT_EQ(t.GetMonth(), c.month) << c.text;
        EXPECT_EQ(t.GetDay(), c.day) << c.text;
        EXPECT_EQ(t.GetHour(), c.hour) << c.text;
        EXPECT_EQ(t.GetMinute(), c.minute) << c.text;
        EXPECT_EQ(t.GetSecond(), c.second) << c.text;
    }
    EXPECT_NE(ParseExifDate(nullptr).GetStatus(), COleDateTime::valid);
}

// The date in the user's locale; the test runs in several locales.
TEST(Dates, FormatInTheUsersLocale)
{
    // Day and month differ and are both below 10, so the expected texts show the order of the
    // fields as well as the zero padding.
    COleDateTime t(2004, 3, 5, 14, 2, 9);
    struct Case {
        LANGID language;
        const char* dateOnly;
        const char* full;
    } cases[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), "03/05/2004", "03/05/2004 14:02:09"},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), "05.03.2004", "05.03.2004 14:02:09"},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), "2004/03/05", "2004/03/05 14:02:09"},
    };
    LANGID language = LANGIDFROMLCID(GetUserDefaultLCID());
    bool known = false;
    for (const Case& c : cases) {
        if (c.language != language)
            continue;
        known = true;
        EXPECT_STREQ(FormatDateTime(&t, TRUE), c.dateOnly);
        EXPECT_STREQ(FormatDateTime(&t, FALSE), c.full);
    }
    // Without this check a run in a locale that the table lacks would compare nothing and still
    // pass.
    EXPECT_TRUE(known) << "no expectation for language " << language;
    COleDateTime invalid;
    invalid.SetStatus(COleDateTime::invalid);
    EXPECT_STREQ(FormatDateTime(&invalid, FALSE), "");
    // Now: a date of the same shape.
    EXPECT_EQ(FormatDateTime(nullptr, TRUE).GetLength(), 10);
    // Both values depend on the locale, so only a negative result counts as a failure.
    EXPECT_GE(GetDateOrder(), 0);
    EXPECT_GE(GetFirstDayOfWeek(), 0);
}

TEST(Dates, EnglishNamesOfDaysAndMonths)
{
    // One index serves both lists: 6 is Sunday and July, while 11 is past the last day but still
    // December. Outside its list an index gives an empty string.
    struct Case {
        int index;
        BOOL full;
        const char* day;
        const char* month;
    } cases[] = {
        {0, TRUE, "Monday", "January"}, {6, TRUE, "Sunday", "July"}, {6, FALSE, "Sun", "Jul"},
        {11, TRUE, "", "December"},     {-1, TRUE, "", ""},          {12, FALSE, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(GetDayName(c.index, c.full, TRUE), c.day) << c.index;
        EXPECT_STREQ(GetMonthName(c.index, c.full, TRUE), c.month) << c.index;
    }
}
