// Values of the camera text block, read through the tag library's key
// search and cut to the segment they lie in.
#include "jfifitems.h"
#include <tagread2.h>
#include <algorithm>
#include <limits.h>
#include <stdlib.h>
#include <stdio.h>

// Finds the APP12 segment of a JPEG held in memory and reads texts and binary data from it, with
// two helpers that turn such texts into a rational and an Exif date. Set stores the bounds of the
// segment's payload; FirstText, Value and UserData then read between them. The bounds point into
// the caller's data, which must therefore stay in place as long as the object is read.
bool CJfifTextBlock::Set(const void* data, UINT64 size)
{
    // Cleared first, so that after a failed Set the readers find a null m_begin and give nothing,
    // even if an earlier Set succeeded.
    m_begin = m_end = nullptr;
    if (!data || size < 4)
        return false;
    const BYTE* base = static_cast<const BYTE*>(data);
    int clamped = size > INT_MAX ? INT_MAX : (int)size;
    const BYTE* seg = CJfifFormat::GetMarkerPos(base, clamped, 0xFFEC);
    // The marker and both length bytes must lie in the data before seg[2] and seg[3] are read.
    if (!seg || seg < base || (UINT64)(seg - base) + 4 > size)
        return false;
    size_t length = (size_t)((seg[2] << 8) | seg[3]);
    // The length counts its own two bytes but not the marker: 10 leaves 8 bytes, from seg + 4 to
    // seg + 12, and 2 leaves an empty block.
    if (length < 2 || (UINT64)(seg - base) + 2 + length > size)
        return false;
    m_begin = reinterpret_cast<const char*>(seg + 4);
    m_end = reinterpret_cast<const char*>(seg + 2 + length);
    return true;
}

// A zero byte ends the line too; p must not lie past end.
static std::string Line(const char* p, const char* end)
{
    const char* q = p;
    while (q < end && *q && *q != '\r' && *q != '\n')
        ++q;
    return std::string(p, q);
}

bool CJfifTextBlock::FirstText(std::string& text) const
{
    if (!m_begin || m_begin >= m_end)
        return false;
    const char* q = m_begin;
    while (q < m_end && *q)
        ++q;
    text.assign(m_begin, q);
    return true;
}

static const char* Find(const char* begin, const char* end, const char* section, const char* key)
{
    // The same search as the tag library's: the section after the first
    // text, the key after the section, then an optional "=".
    const char* text = begin;
    while (text < end && *text)
        ++text;
    if (text >= end)
        return nullptr;
    std::string s(section), k(key ? key : "");
    // Starting at text + 1 steps over the zero that ends the first text, so a section name inside
    // the maker's text is not matched.
    const char* hit = std::search(text + 1, end, s.begin(), s.end());
    if (hit == end)
        return nullptr;
    const char* p = hit + s.size();
    if (!k.empty()) {
        hit = std::search(p, end, k.begin(), k.end());
        if (hit == end)
            return nullptr;
        p = hit + k.size();
    }
    if (p < end && *p == '=')
        ++p;
    return p <= end ? p : nullptr;
}

bool CJfifTextBlock::Value(const char* section, const char* key, std::string& text) const
{
    if (!m_begin)
        return false;
    const char* p = Find(m_begin, m_end, section, key);
    if (!p || p >= m_end)
        return false;
    text = Line(p, m_end);
    return true;
}

const BYTE* CJfifTextBlock::UserData(size_t need) const
{
    if (!m_begin)
        return nullptr;
    const char* p = Find(m_begin, m_end, "[user]", nullptr);
    if (!p || p >= m_end || (size_t)(m_end - p) < need)
        return nullptr;
    return reinterpret_cast<const BYTE*>(p);
}

bool DecimalRational(const std::string& text, LONG* numerator, DWORD* denominator)
{
    const char* p = text.c_str();
    if (*p && !(*p >= '0' && *p <= '9') && *p != '-' && *p != '+' && *p != '.')
        ++p;                            // the "F" of F2.8, the "x" of x1.25
    bool negative = false;
    if (*p == '-' || *p == '+')
        negative = *p++ == '-';
    INT64 whole = 0, fraction = 0;
    int digits = 0, fractionDigits = 0;
    for (; *p >= '0' && *p <= '9'; ++p, ++digits)
        whole = whole * 10 + (*p - '0');
    if (*p == '.')
        for (++p; *p >= '0' && *p <= '9'; ++p, ++fractionDigits)
            fraction = fraction * 10 + (*p - '0');
    // These limits keep the scaling below within INT64: 100000000 times 10 to the 8th is 1e16.
    if ((!digits && !fractionDigits) || whole > 100000000 || fractionDigits > 8)
        return false;
    INT64 scale = 1;
    for (int i = 0; i < fractionDigits; ++i)
        scale *= 10;
    // F2.8 gives 2 * 10 + 8 = 28 over 10. 25.12345678 would need 2512345678, more than a LONG
    // holds, and is refused.
    INT64 value = whole * scale + fraction;
    if (value > LONG_MAX)
        return false;
    *numerator = (LONG)(negative ? -value : value);
    *denominator = (DWORD)scale;
    return true;
}

bool ExifDateFromSeconds(const std::string& text, char* date)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    long long seconds = strtoll(text.c_str(), &end, 10);
    // -1 is the camera's "no time"; FILETIME reaches back to 1601.
    if (end == text.c_str() || seconds == -1 || seconds < -11644473600LL || seconds > 253402300799LL)
        return false;
    ULARGE_INTEGER ticks;
    // FILETIME counts 100 ns steps from 1601, so 1700000000 becomes 133444736000000000, which
    // prints as 2023:11:14 22:13:20.
    ticks.QuadPart = (ULONGLONG)(seconds * 10000000LL + 116444736000000000LL);
    FILETIME ft = {ticks.LowPart, ticks.HighPart};
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(&ft, &st))
        return false;
    char out[32];
    int n = snprintf(out, sizeof out, "%.4d:%.2d:%.2d %.2d:%.2d:%.2d", st.wYear, st.wMonth, st.wDay,
                     st.wHour, st.wMinute, st.wSecond);
    if (n != 19)
        return false;
    // The 19 characters and their terminating zero.
    memcpy(date, out, 20);
    return true;
}
