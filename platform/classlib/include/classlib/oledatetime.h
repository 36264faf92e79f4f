// COleDateTime and COleDateTimeSpan: a date as a day count from
// 1899-12-30 (the fraction is the time of day; before that day the
// fraction still counts forward) with a status, and a span of days.
// Valid dates lie from the year 100 to 9999.
#ifndef CLASSLIB_OLEDATETIME_H
#define CLASSLIB_OLEDATETIME_H

#include <classlib/cstring.h>
#include <oleauto.h>
#include <time.h>

class COleDateTime;

class CLASSLIB_API COleDateTimeSpan {
public:
    enum DateTimeSpanStatus { valid = 0, invalid = 1, null = 2 };

    COleDateTimeSpan() : m_span(0), m_status(valid) {}
    COleDateTimeSpan(double dblSpanSrc) : m_span(dblSpanSrc), m_status(valid) {}
    COleDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs) { SetDateTimeSpan(lDays, nHours, nMins, nSecs); }

    void SetStatus(DateTimeSpanStatus status) { m_status = status; }
    DateTimeSpanStatus GetStatus() const { return m_status; }

    double GetTotalDays() const { return m_span; }
    double GetTotalHours() const { return m_span * 24; }
    double GetTotalMinutes() const { return m_span * 24 * 60; }
    double GetTotalSeconds() const { return m_span * 24 * 60 * 60; }
    // The parts of the span rounded to whole seconds; negative spans give
    // negative parts.
    LONG GetDays() const;
    LONG GetHours() const;
    LONG GetMinutes() const;
    LONG GetSeconds() const;

    void SetDateTimeSpan(LONG lDays, int nHours, int nMins, int nSecs);

    operator double() const { return m_span; }
    bool operator==(const COleDateTimeSpan& s) const { return m_status == s.m_status && m_span == s.m_span; }
    bool operator!=(const COleDateTimeSpan& s) const { return !(*this == s); }
    bool operator<(const COleDateTimeSpan& s) const { return m_span < s.m_span; }
    bool operator>(const COleDateTimeSpan& s) const { return m_span > s.m_span; }
    bool operator<=(const COleDateTimeSpan& s) const { return m_span <= s.m_span; }
    bool operator>=(const COleDateTimeSpan& s) const { return m_span >= s.m_span; }
    COleDateTimeSpan operator+(const COleDateTimeSpan& s) const;
    COleDateTimeSpan operator-(const COleDateTimeSpan& s) const;
    COleDateTimeSpan operator-() const { return Combine(*this, -m_span); }
    const COleDateTimeSpan& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
    const COleDateTimeSpan& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }

    double m_span;
    DateTimeSpanStatus m_status;

private:
    static COleDateTimeSpan Combine(const COleDateTimeSpan& a, double span);
    friend class COleDateTime;
};

class CLASSLIB_API COleDateTime {
public:
    enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

    static COleDateTime PASCAL GetCurrentTime();

    COleDateTime() : m_dt(0), m_status(valid) {}
    COleDateTime(DATE dtSrc) : m_dt(dtSrc), m_status(valid) {}
    COleDateTime(__time64_t timeSrc) { *this = timeSrc; }
    COleDateTime(const SYSTEMTIME& st) { *this = st; }
    COleDateTime(const FILETIME& ft) { *this = ft; }
    COleDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec)
    {
        SetDateTime(nYear, nMonth, nDay, nHour, nMin, nSec);
    }
    COleDateTime(WORD wDosDate, WORD wDosTime);

    const COleDateTime& operator=(DATE dtSrc);
    // Local time of a time_t.
    const COleDateTime& operator=(const __time64_t& timeSrc);
    const COleDateTime& operator=(const SYSTEMTIME& st);
    // The file time taken as it is (no conversion to local time).
    const COleDateTime& operator=(const FILETIME& ft);

    DateTimeStatus GetStatus() const { return m_status; }
    void SetStatus(DateTimeStatus status) { m_status = status; }
    operator DATE() const { return m_dt; }

    BOOL GetAsSystemTime(SYSTEMTIME& st) const;

    // Parts of a valid date; -1 for an invalid or null one.
    int GetYear() const;
    int GetMonth() const;
    int GetDay() const;
    int GetHour() const;
    int GetMinute() const;
    int GetSecond() const;
    int GetDayOfWeek() const;   // 1 = Sunday
    int GetDayOfYear() const;   // 1 = 1 January

    // 0 when the fields form a valid date and time (which is then stored);
    // otherwise the status becomes invalid and 1 is returned.
    int SetDateTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec);
    int SetDate(int nYear, int nMonth, int nDay) { return SetDateTime(nYear, nMonth, nDay, 0, 0, 0); }
    int SetTime(int nHour, int nMin, int nSec) { return SetDateTime(1899, 12, 30, nHour, nMin, nSec); }

    bool operator==(const COleDateTime& d) const { return m_status == d.m_status && m_dt == d.m_dt; }
    bool operator!=(const COleDateTime& d) const { return !(*this == d); }
    bool operator<(const COleDateTime& d) const;
    bool operator>(const COleDateTime& d) const { return d < *this; }
    bool operator<=(const COleDateTime& d) const { return !(d < *this); }
    bool operator>=(const COleDateTime& d) const { return !(*this < d); }

    COleDateTime operator+(const COleDateTimeSpan& s) const;
    COleDateTime operator-(const COleDateTimeSpan& s) const;
    const COleDateTime& operator+=(const COleDateTimeSpan& s) { return *this = *this + s; }
    const COleDateTime& operator-=(const COleDateTimeSpan& s) { return *this = *this - s; }
    COleDateTimeSpan operator-(const COleDateTime& d) const;

    // Reads a date and/or time in the locale's form (flags: 0,
    // LOCALE_NOUSEROVERRIDE, VAR_DATEVALUEONLY, VAR_TIMEVALUEONLY). On
    // failure the status becomes invalid and FALSE is returned.
    BOOL ParseDateTime(LPCSTR lpszDate, DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT);
    // The locale's form with the same flags; empty for a null or invalid
    // date.
    CString Format(DWORD dwFlags = 0, LCID lcid = LANG_USER_DEFAULT) const;
    // strftime formats.
    CString Format(LPCSTR lpszFormat) const;
    CString Format(UINT nFormatID) const;

    DATE m_dt;
    DateTimeStatus m_status;
};

#endif
