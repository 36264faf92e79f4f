// Dates as day counts: conversions to and from calendar fields, arithmetic
// and comparison on the linear time line, and locale text through the
// automation date functions.
#include <classlib/oledatetime.h>
#include <classlib/exceptions.h>
#include <math.h>

namespace {

const double kMinDate = -657434.0;            // 100-01-01
const double kMaxDate = 2958465.99999999;     // 9999-12-31 23:59:59
const long long kEpochDays = 25569;            // 1899-12-30 to 1970-01-01

// Days from 1970-01-01 of a proleptic Gregorian date, and back.
long long DaysFromCivil(long long y, unsigned m, unsigned d)
{
    // The year is counted from March, which puts the leap day at its end; January and February
    // belong to the year before. 1970-01-01 becomes year 1969 with era 4, yoe 369 and doy 306, so
    // doe is 135080. Then 4 * 146097 + 135080 - 719468 = 0.
    y -= m <= 2;
    // An era is 400 years or 146097 days, after which the calendar repeats. The adjustment for
    // negative years makes the division round down.
    long long era = (y >= 0 ? y : y - 399) / 400;
    unsigned yoe = (unsigned)(y - era * 400);
    unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}

void CivilFromDays(long long z, int& y, int& m, int& d)
{
    z += 719468;
    long long era = (z >= 0 ? z : z - 146096) / 146097;
    unsigned doe = (unsigned)(z - era * 146097);
    // Takes the leap days out before dividing by 365. For z = 0, doe is 135080 and (135080 - 92 +
    // 3 - 0) / 365 gives 369, the yoe that DaysFromCivil starts from.
    unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long yy = (long long)yoe + era * 400;
    unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March as 0, so 10 and 11 are January and February, which belong to the
    // next calendar year.
    unsigned mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yy + (m <= 2));
}

bool IsLeap(int y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The stored form (negative days keep a forward fraction) and the linear
// time line on which sums and comparisons work.
double Linear(double dt)
{
    if (dt >= 0)
        return dt;
    // In the stored form -1.25 is day -1 at 06:00, with the fraction still counting forward. Here
    // ceil gives -1, and -1 + 0.25 = -0.75, which is the true distance from day 0.
    double day = ceil(dt);
    return day + (day - dt);
}

double Stored(double linear)
{
    if (linear >= 0)
        return linear;
    // Undoes Linear: -0.75 has floor -1 and a time of 0.25, and is stored as -1.25.
    double day = floor(linear);
    double t = linear - day;
    return t == 0 ? day : day - t;
}

struct Fields {
    int year, month, day, hour, minute, second, dayOfWeek, dayOfYear;
};

bool Split(double dt, Fields& f)
{
    // Written as a negated range test so that NaN is refused too.
    if (!(dt >= kMinDate && dt <= kMaxDate))
        return false;
    // Rounds to whole seconds before splitting, so that a fraction just short of a full minute or
    // day carries into the next one instead of showing as 59 seconds.
    long long secs = llround(Linear(dt) * 86400.0);
    // Rounds down for negative values too, which keeps sod between 0 and 86399. For -1.25, secs is
    // -64800, days is -1 and sod is 21600, or 06:00.
    long long days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    long long sod = secs - days * 86400;
    CivilFromDays(days - kEpochDays, f.year, f.month, f.day);
    f.hour = (int)(sod / 3600);
    f.minute = (int)(sod / 60 % 60);
    f.second = (int)(sod % 60);
    // The remainder can be negative for dates before 1970, hence the added 7. Day 0 gives (-25569
    // + 4) % 7 = -1, then 6, and so dayOfWeek 7, Saturday, where 1 is Sunday.
    long long wd = (days - kEpochDays + 4) % 7;      // 1970-01-01 was a Thursday
    f.dayOfWeek = (int)(wd < 0 ? wd + 7 : wd) + 1;
    f.dayOfYear = (int)(days - kEpochDays - DaysFromCivil(f.year, 1, 1)) + 1;
    return true;
}

}

COleDateTime PASCAL COleDateTime::GetCurrentTime()
{
    return COleDateTime(_time64(nullptr));
}

COleDateTime::COleDateTime(WORD wDosDate, WORD wDosTime)
{
    // The date holds 7 bits of years since 1980, 4 of month and 5 of day: 0x5A21 is 2025-01-01.
    // The time holds 5 bits of hours, 6 of minutes and 5 of seconds in steps of two. Fields out of
    // range, such as month 0, make the date invalid in SetDateTime.
    SetDateTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
                (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2);
}

const COleDateTime& COleDateTime::operator=(DATE dtSrc)
{
    m_dt = dtSrc;
    // A value out of range is kept in m_dt but marked invalid. Sums and parsed dates get their
    // range check here.
    m_status = dtSrc >= kMinDate && dtSrc <= kMaxDate ? valid : invalid;
    return *this;
}

const COleDateTime& COleDateTime::operator=(const __time64_t& timeSrc)
{
    struct tm t;
    // Converts to local time.
    if (_localtime64_s(&t, &timeSrc) != 0) {
        m_dt = 0;
        m_status = invalid;
    } else {
        SetDateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
    }
    return *this;
}

const COleDateTime& COleDateTime::operator=(const SYSTEMTIME& st)
{
    // The milliseconds are dropped, since SetDateTime works in whole seconds.
    SetDateTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
    return *this;
}

const COleDateTime& COleDateTime::operator=(const FILETIME& ft)
{
    SYSTEMTIME st;
    // The file time is converted as it stands, with no shift to the local time zone.
    if (FileTimeToSystemTime(&ft, &st)) {
        *this = st;
    } else {
        m_dt = 0;
        m_status = invalid;
    }
    return *this;
}

// Returns 0 for success and 1 for fields that don't form a date, the reverse of a BOOL. The month
// is checked before DaysInMonth uses it as an index.
int COleDateTime::SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
{
    if (nYear < 100 || nYear > 9999 || nMonth < 1 || nMonth > 12 || nDay < 1 ||
        nDay > DaysInMonth(nYear, nMonth) || nHour < 0 || nHour > 23 || nMin < 0 || nMin > 59 || nSec < 0 ||
        nSec > 59) {
        m_dt = 0;
        m_status = invalid;
        return 1;
    }
    // 1900-01-01 is day -25567 from 1970, so it becomes 2, and noon on that day becomes 2.5.
    // Stored adjusts times on days before day 0.
    double days = (double)(DaysFromCivil(nYear, nMonth, nDay) + kEpochDays);
    m_dt = Stored(days + (nHour * 3600 + nMin * 60 + nSec) / 86400.0);
    m_status = valid;
    return 0;
}

BOOL COleDateTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    Fields f;
    if (m_status != valid || !Split(m_dt, f))
        return FALSE;
    st.wYear = (WORD)f.year;
    st.wMonth = (WORD)f.month;
    st.wDay = (WORD)f.day;
    st.wHour = (WORD)f.hour;
    st.wMinute = (WORD)f.minute;
    st.wSecond = (WORD)f.second;
    st.wMilliseconds = 0;
    st.wDayOfWeek = (WORD)(f.dayOfWeek - 1);
    return TRUE;
}

static int Field(const COleDateTime& d, int Fields::*member)
{
    Fields f;
    // -1 stands for a date that is null, invalid or out of range.
    return d.m_status == COleDateTime::valid && Split(d.m_dt, f) ? f.*member : -1;
}

int COleDateTime::GetYear() const { return Field(*this, &Fields::year); }
int COleDateTime::GetMonth() const { return Field(*this, &Fields::month); }
int COleDateTime::GetDay() const { return Field(*this, &Fields::day); }
int COleDateTime::GetHour() const { return Field(*this, &Fields::hour); }
int COleDateTime::GetMinute() const { return Field(*this, &Fields::minute); }
int COleDateTime::GetSecond() const { return Field(*this, &Fields::second); }
int COleDateTime::GetDayOfWeek() const { return Field(*this, &Fields::dayOfWeek); }
int COleDateTime::GetDayOfYear() const { return Field(*this, &Fields::dayOfYear); }

bool COleDateTime::operator<(const COleDateTime& d) const
{
    // Stored values can't be compared directly: -1.25 is 06:00 on day -1, later than -1.0, its
    // midnight. The status is not looked at.
    return Linear(m_dt) < Linear(d.m_dt);
}

COleDateTime COleDateTime::operator+(const COleDateTimeSpan& s) const
{
    COleDateTime r;
    // Invalid outweighs null when the operands differ. A valid sum goes through the assignment
    // from DATE, so one that leaves the range becomes invalid.
    if (m_status == invalid || s.m_status == COleDateTimeSpan::invalid) {
        r.m_status = invalid;
    } else if (m_status == null || s.m_status == COleDateTimeSpan::null) {
        r.m_status = null;
    } else {
        r = Stored(Linear(m_dt) + s.m_span);
    }
    return r;
}

COleDateTime COleDateTime::operator-(const COleDateTimeSpan& s) const
{
    return *this + -s;
}

COleDateTimeSpan COleDateTime::operator-(const COleDateTime& d) const
{
    COleDateTimeSpan r;
    if (m_status == invalid || d.m_status == invalid)
        r.m_status = COleDateTimeSpan::invalid;
    else if (m_status == null || d.m_status == null)
        r.m_status = COleDateTimeSpan::null;
    else
        r.m_span = Linear(m_dt) - Linear(d.m_dt);
    return r;
}

BOOL COleDateTime::ParseDateTime(LPCSTR lpszDate, DWORD dwFlags, LCID lcid)
{
    // Set first, so that each early return leaves an invalid date behind.
    m_dt = 0;
    m_status = invalid;
    if (!lpszDate)
        return FALSE;
    int n = MultiByteToWideChar(CP_ACP, 0, lpszDate, -1, nullptr, 0);
    if (n <= 0)
        return FALSE;
    // n includes the terminating null, and SysAllocStringLen adds room for one itself, so n - 1
    // characters are enough for the conversion below.
    BSTR text = SysAllocStringLen(nullptr, n - 1);
    if (!text)
        AfxThrowMemoryException();
    MultiByteToWideChar(CP_ACP, 0, lpszDate, -1, text, n);
    DATE date;
    HRESULT hr = VarDateFromStr(text, lcid, dwFlags, &date);
    SysFreeString(text);
    if (FAILED(hr))
        return FALSE;
    *this = date;
    return m_status == valid;
}

CString COleDateTime::Format(DWORD dwFlags, LCID lcid) const
{
    if (m_status != valid)
        return CString();
    BSTR text = nullptr;
    if (FAILED(VarBstrFromDate(m_dt, lcid, dwFlags, &text)) || !text)
        return CString();
    CString out(text);
    SysFreeString(text);
    return out;
}

CString COleDateTime::Format(LPCSTR lpszFormat) const
{
    Fields f;
    if (m_status != valid || !lpszFormat || !Split(m_dt, f))
        return CString();
    struct tm t = {};
    // struct tm counts years from 1900 and months, weekdays and days of the year from 0, while
    // Fields has the calendar year and starts the others at 1.
    t.tm_year = f.year - 1900;
    t.tm_mon = f.month - 1;
    t.tm_mday = f.day;
    t.tm_hour = f.hour;
    t.tm_min = f.minute;
    t.tm_sec = f.second;
    t.tm_wday = f.dayOfWeek - 1;
    t.tm_yday = f.dayOfYear - 1;
    // Negative means that it is not known whether daylight saving time applies.
    t.tm_isdst = -1;
    char buf[512];
    // strftime returns 0 when the text doesn't fit in the buffer, which yields an empty string.
    size_t n = strftime(buf, sizeof buf, lpszFormat, &t);
    return CString(buf, (int)n);
}

CString COleDateTime::Format(UINT nFormatID) const
{
    CString fmt;
    return fmt.LoadString(nFormatID) ? Format((LPCSTR)fmt) : CString();
}

COleDateTimeSpan COleDateTimeSpan::Combine(const COleDateTimeSpan& a, double span)
{
    COleDateTimeSpan r(span);
    // Takes the status over from a, so a null or invalid span stays so through the calculation.
    r.m_status = a.m_status;
    return r;
}

static long long SpanSeconds(double span)
{
    // Rounds, because fractions such as 1/24 are inexact and cutting them off could lose a second.
    return llround(span * 86400.0);
}

LONG COleDateTimeSpan::GetDays() const { return (LONG)(SpanSeconds(m_span) / 86400); }
// Division and remainder go toward zero, so the parts of a negative span share its sign: -1.5 days
// gives -1 day and -12 hours.
LONG COleDateTimeSpan::GetHours() const { return (LONG)(SpanSeconds(m_span) / 3600 % 24); }
LONG COleDateTimeSpan::GetMinutes() const { return (LONG)(SpanSeconds(m_span) / 60 % 60); }
LONG COleDateTimeSpan::GetSeconds() const { return (LONG)(SpanSeconds(m_span) % 60); }

void COleDateTimeSpan::SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs)
{
    // The parts may exceed their usual range: 36 hours become 1.5 days. The casts to double keep
    // the products from overflowing an int.
    m_span = lDays + ((double)nHours * 3600 + (double)nMins * 60 + nSecs) / 86400.0;
    m_status = valid;
}

COleDateTimeSpan COleDateTimeSpan::operator+(const COleDateTimeSpan& s) const
{
    COleDateTimeSpan r(m_span + s.m_span);
    if (m_status == invalid || s.m_status == invalid)
        r.m_status = invalid;
    else if (m_status == null || s.m_status == null)
        r.m_status = null;
    return r;
}

COleDateTimeSpan COleDateTimeSpan::operator-(const COleDateTimeSpan& s) const
{
    return *this + -s;
}
