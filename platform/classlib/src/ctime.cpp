/*
 * Converts between a 64-bit count of seconds and calendar fields, in local time or GMT, and
 * formats times and spans as text. The DOS, SYSTEMTIME and FILETIME constructors delegate down to
 * the one taking separate fields, where _mktime64 reads them as local time. The accessors break
 * m_time down again and report failure as null, FALSE, 0 or an empty string.
 */
#include <classlib/ctime.h>
#include <stdio.h>

CTime PASCAL CTime::GetCurrentTime()
{
    return CTime(_time64(nullptr));
}

CTime::CTime(int nYear, int nMonth, int nDay, int nHour, int nMin, int nSec, int nDST)
{
    struct tm t = {};
    t.tm_sec = nSec;
    t.tm_min = nMin;
    t.tm_hour = nHour;
    t.tm_mday = nDay;
    // struct tm counts months from 0 and years from 1900: March 2024 becomes tm_mon 2 and tm_year
    // 124.
    t.tm_mon = nMonth - 1;
    t.tm_year = nYear - 1900;
    t.tm_isdst = nDST;
    m_time = _mktime64(&t);
}

// The date packs year since 1980, month and day in 7, 4 and 5 bits; the time packs hour, minute
// and half the seconds in 5, 6 and 5. So 0x586F with 0x6CAF gives 15 March 2024, 13:37:30.
CTime::CTime(WORD wDosDate, WORD wDosTime, int nDST)
    : CTime((wDosDate >> 9) + 1980, (wDosDate >> 5) & 0xF, wDosDate & 0x1F, wDosTime >> 11,
            (wDosTime >> 5) & 0x3F, (wDosTime & 0x1F) * 2, nDST)
{
}

CTime::CTime(const SYSTEMTIME& st, int nDST)
    : CTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, nDST)
{
}

static SYSTEMTIME LocalSystemTime(const FILETIME& ft)
{
    FILETIME local;
    SYSTEMTIME st = {};
    if (!FileTimeToLocalFileTime(&ft, &local) || !FileTimeToSystemTime(&local, &st))
        memset(&st, 0, sizeof st);
    return st;
}

CTime::CTime(const FILETIME& ft, int nDST) : CTime(LocalSystemTime(ft), nDST) {}

struct tm* CTime::GetGmtTm(struct tm* ptm) const
{
    return ptm && _gmtime64_s(ptm, &m_time) == 0 ? ptm : nullptr;
}

struct tm* CTime::GetLocalTm(struct tm* ptm) const
{
    return ptm && _localtime64_s(ptm, &m_time) == 0 ? ptm : nullptr;
}

BOOL CTime::GetAsSystemTime(SYSTEMTIME& st) const
{
    struct tm t;
    if (!GetLocalTm(&t))
        return FALSE;
    st.wYear = (WORD)(t.tm_year + 1900);
    st.wMonth = (WORD)(t.tm_mon + 1);
    st.wDay = (WORD)t.tm_mday;
    st.wHour = (WORD)t.tm_hour;
    st.wMinute = (WORD)t.tm_min;
    st.wSecond = (WORD)t.tm_sec;
    st.wDayOfWeek = (WORD)t.tm_wday;
    st.wMilliseconds = 0;
    return TRUE;
}

static int LocalField(__time64_t time, int tm::*field, int add)
{
    struct tm t;
    // Failure gives a plain 0 without add, so a month, weekday or year of 0 marks a time that
    // could not be converted.
    return _localtime64_s(&t, &time) == 0 ? t.*field + add : 0;
}

int CTime::GetYear() const { return LocalField(m_time, &tm::tm_year, 1900); }
int CTime::GetMonth() const { return LocalField(m_time, &tm::tm_mon, 1); }
int CTime::GetDay() const { return LocalField(m_time, &tm::tm_mday, 0); }
int CTime::GetHour() const { return LocalField(m_time, &tm::tm_hour, 0); }
int CTime::GetMinute() const { return LocalField(m_time, &tm::tm_min, 0); }
int CTime::GetSecond() const { return LocalField(m_time, &tm::tm_sec, 0); }
int CTime::GetDayOfWeek() const { return LocalField(m_time, &tm::tm_wday, 1); }

static CString FormatTm(const struct tm* t, LPCSTR pFormat)
{
    if (!t || !pFormat || !*pFormat)
        return CString();
    char buf[512];
    // strftime returns 0 when the text does not fit, so an overlong result comes back empty, not
    // cut.
    size_t n = strftime(buf, sizeof buf, pFormat, t);
    return CString(buf, (int)n);
}

CString CTime::Format(LPCSTR pFormat) const
{
    struct tm t;
    return FormatTm(GetLocalTm(&t), pFormat);
}

CString CTime::FormatGmt(LPCSTR pFormat) const
{
    struct tm t;
    return FormatTm(GetGmtTm(&t), pFormat);
}

CString CTimeSpan::Format(LPCSTR pFormat) const
{
    CString out;
    if (!pFormat)
        return out;
    char num[32];
    for (LPCSTR p = pFormat; *p; p++) {
        // A lone % at the end of the format is copied as it stands.
        if (*p != '%' || !p[1]) {
            out += *p;
            continue;
        }
        switch (*++p) {
        case '%': out += '%'; continue;
        case 'D': snprintf(num, sizeof num, "%ld", GetDays()); break;
        case 'H': snprintf(num, sizeof num, "%02d", GetHours()); break;
        case 'M': snprintf(num, sizeof num, "%02d", GetMinutes()); break;
        case 'S': snprintf(num, sizeof num, "%02d", GetSeconds()); break;
        // An unknown code keeps its percent sign: %x comes out as %x.
        default: num[0] = '%'; num[1] = *p; num[2] = 0; break;
        }
        out += num;
    }
    return out;
}
