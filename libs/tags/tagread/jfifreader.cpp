/*
 * Answers a camera's shooting data from the text it left in a JPEG's APP12 segment, and the
 * thumbnail from a JFXX segment. FindJpegSegment walks to the segment, FindTextValue looks up a
 * section and item in its text, and ReadNumber or the getter itself turns the characters into a
 * number, a date or a fraction. The getters share the block lent through SetBlock and answer false
 * while none is lent. The pointers they hand out lie inside that block, so they are good just as
 * long as it is.
 */
#include "jfifreader.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const WORD MARKER_SOI = 0xFFD8;
const WORD MARKER_APP0 = 0xFFE0;
const WORD MARKER_APP12 = 0xFFEC;

const char SECTION_PICTURE[] = "[picture info]";
const char SECTION_CAMERA[] = "[camera info]";
const char SECTION_USER[] = "[user]";

// Offsets inside the "[user]" area.
const size_t USER_COMMENT = 18;
const size_t USER_COMMENT_SIZE = 118;
const size_t USER_SPECIAL = 226;

WORD BigEndian16(const BYTE* p) { return static_cast<WORD>(p[0] << 8 | p[1]); }

// Needs from <= end: a negative distance would turn into a huge size_t and run past the area. The
// match is by exact bytes, case included.
const BYTE* FindText(const BYTE* from, const BYTE* end, const char* key)
{
    size_t n = strlen(key);
    for (const BYTE* p = from; static_cast<size_t>(end - p) >= n; ++p)
        if (memcmp(p, key, n) == 0)
            return p;
    return nullptr;
}

// Civil date of a count of days since 1970-01-01.
void CivilFromDays(long long days, long long& y, int& m, int& d)
{
    // Moves day 0 to 0000-03-01, so that a leap day is the last day of its counted year. Day 0 of
    // 1970 becomes 719468: era 4, doe 135080, yoe 369, doy 306, mp 10, which gives day 1, month 1
    // and year 369 + 1600 + 1 = 1970.
    days += 719468;
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the counted year that began the March before, hence the added
    // one.
    y = yoe + era * 400 + (m <= 2);
}

}

bool CJfifInfoReader::Identify(const void* data, unsigned* size)
{
    if (!data) {
        if (size)
            *size = 11;
        return false;
    }
    const BYTE* p = static_cast<const BYTE*>(data);
    // The size test stands first, so that no byte is read from a shorter block. Offset 6 lies
    // behind SOI, the APP0 marker and the segment's length.
    return size && *size >= 11 && p[0] == 0xFF && p[1] == 0xD8 && p[2] == 0xFF &&
           p[3] == 0xE0 && _strnicmp(reinterpret_cast<const char*>(p + 6), "JFIF", 4) == 0 &&
           p[10] == 0;
}

bool CJfifInfoReader::LoadBlock(CByteArray& out, CFile& in)
{
    return ReadJpegHead(out, in);
}

// A found marker is returned before its length is looked at, so as few as two bytes may follow the
// result; callers check for four before reading the length.
const BYTE* CJfifInfoReader::FindJpegSegment(const BYTE* start, size_t size, WORD marker)
{
    if (!start)
        return nullptr;
    const BYTE* end = start + size;
    const BYTE* p = start;
    if (size >= 2 && BigEndian16(p) == MARKER_SOI)
        p += 2;
    while (end - p >= 2) {
        if (p[0] != 0xFF)
            return nullptr;
        if (BigEndian16(p) == marker)
            return p;
        if (end - p < 4)
            return nullptr;
        // The length counts its own two bytes but not the marker's: FF E0 00 10 steps 2 + 16 = 18
        // bytes. The step is at least 2, so even a zero length cannot stall the walk.
        size_t step = 2 + BigEndian16(p + 2);
        if (step > static_cast<size_t>(end - p))
            return nullptr;
        p += step;
    }
    return nullptr;
}

// The camera text is the second NUL-ended text of the first APP12 segment;
// every search in it ends at its NUL or at the segment's end.
bool CJfifInfoReader::FindTextValue(const char* section, const char* item, TextValue& value) const
{
    const BYTE* block = BlockData();
    const BYTE* blockEnd = block + BlockSize();
    const BYTE* seg = FindJpegSegment(block, BlockSize(), MARKER_APP12);
    if (!seg || blockEnd - seg < 4)
        return false;
    size_t length = BigEndian16(seg + 2);
    // A length reaching past the block is cut to the block's end, so a truncated file still yields
    // the text it has.
    const BYTE* segEnd = static_cast<size_t>(blockEnd - seg) < 2 + length ? blockEnd : seg + 2 + length;
    const BYTE* maker = seg + 4;
    // A length below 2 puts segEnd before maker; the comparison keeps memchr from getting a
    // negative count.
    const BYTE* nul = maker < segEnd ? static_cast<const BYTE*>(memchr(maker, 0, segEnd - maker)) : nullptr;
    if (!nul)
        return false;
    const BYTE* text = nul + 1;
    const BYTE* textEnd = static_cast<const BYTE*>(memchr(text, 0, segEnd - text));
    if (!textEnd)
        textEnd = segEnd;

    const BYTE* v = FindText(text, textEnd, section);
    if (!v)
        return false;
    v += strlen(section);
    if (item) {
        // The search runs from behind the section's heading to the end of the whole text, not to
        // the next heading.
        if (!(v = FindText(v, textEnd, item)))
            return false;
        v += strlen(item);
    }
    if (v < textEnd && *v == '=')
        ++v;
    // A value that is empty (its first character the NUL) is missing.
    if (v >= blockEnd || *v == 0)
        return false;
    value.at = v;
    value.end = textEnd;
    return true;
}

std::string CJfifInfoReader::ValueLine(const TextValue& value)
{
    // Copies at most 256 characters. The result is empty when the line ends right behind the "=".
    const BYTE* p = value.at;
    while (p < value.end && *p && *p != '\r' && *p != '\n' && p - value.at < 256)
        ++p;
    return std::string(reinterpret_cast<const char*>(value.at), p - value.at);
}

bool CJfifInfoReader::ReadNumber(const char* section, const char* item, long long& number) const
{
    TextValue v;
    if (!FindTextValue(section, item, v))
        return false;
    std::string line = ValueLine(v);
    if (line.empty())
        return false;       // "Key=" with nothing on its line
    // Reading stops at the first character that is no digit, and a value too large is clamped to
    // the limit of long long.
    number = strtoll(line.c_str(), nullptr, 10);
    return true;
}

bool CJfifInfoReader::GetDateTime(EXIFDATETIME& date) const
{
    long long seconds;
    if (!ReadNumber(SECTION_PICTURE, "TimeDate", seconds) || seconds < 0)
        return false;
    long long year;
    int month, day;
    CivilFromDays(seconds / 86400, year, month, day);
    long long rest = seconds % 86400;
    char text[64];
    int n = snprintf(text, sizeof text, "%.4lld:%.2d:%.2d %.2d:%.2d:%.2d", year, month, day,
                     static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                     static_cast<int>(rest % 60));
    // A year beyond 9999 makes the text longer than 19 characters and is refused; with its NUL the
    // text fills the 20 bytes copied below.
    if (n != 19)
        return false;
    memcpy(date.szDateTime, text, 20);
    return true;
}

bool CJfifInfoReader::GetThumbnail(void** data, unsigned int& size) const
{
    const BYTE* block = BlockData();
    const BYTE* end = block + BlockSize();
    const BYTE* a = FindJpegSegment(block, BlockSize(), MARKER_APP0);
    if (!a || end - a < 4)
        return false;
    size_t skip = 2 + BigEndian16(a + 2);
    if (skip > static_cast<size_t>(end - a))
        return false;
    // The first APP0 is the JFIF header itself, so the search for the extension starts behind it.
    const BYTE* b = FindJpegSegment(a + skip, end - (a + skip), MARKER_APP0);
    if (!b || end - b < 10 || _strnicmp(reinterpret_cast<const char*>(b + 4), "JFXX", 4) != 0 ||
        b[8] != 0 || b[9] != 0x10)
        return false;
    size_t length = BigEndian16(b + 2);
    // The length covers itself (2), "JFXX" with its NUL (5) and the extension code (1); a segment
    // length of 377 leaves 369 bytes of thumbnail.
    if (length < 8 || length - 8 > static_cast<size_t>(end - (b + 10)))
        return false;
    *data = const_cast<BYTE*>(b + 10);
    size = static_cast<unsigned int>(length - 8);
    return true;
}

bool CJfifInfoReader::GetPrimaryImageDemension(CSize& size) const
{
    TextValue v;
    if (!FindTextValue(SECTION_PICTURE, "ImageSize", v))
        return false;
    int cx, cy;
    // "640-480" gives cx 640 and cy 480; with fewer than two numbers the caller's size stays as it
    // was.
    if (sscanf(ValueLine(v).c_str(), "%d-%d", &cx, &cy) != 2)
        return false;
    size.cx = cx;
    size.cy = cy;
    return true;
}

bool CJfifInfoReader::GetCameraType(char* const type) const
{
    TextValue v;
    if (!FindTextValue(SECTION_CAMERA, "Type", v) || BlockData() + BlockSize() - v.at < 5)
        return false;
    // Exactly five bytes are copied and no NUL is added, so the caller provides the room and the
    // terminator.
    memcpy(type, v.at, 5);
    return true;
}

bool CJfifInfoReader::GetSpecialFunction(unsigned int* const values) const
{
    TextValue v;
    // The room is measured to the block's end, not to value.end, because the "[user]" area is read
    // by fixed offsets and may hold NULs.
    if (!FindTextValue(SECTION_USER, nullptr, v) ||
        static_cast<size_t>(BlockData() + BlockSize() - v.at) < USER_SPECIAL + 2)
        return false;
    signed char flag = static_cast<signed char>(v.at[USER_SPECIAL]);
    if (flag > 0) {
        values[0] = 3;
        // The byte is widened with its sign: 0xFF is stored as 0xFFFFFFFF, not as 255.
        values[1] = static_cast<unsigned int>(static_cast<signed char>(v.at[USER_SPECIAL + 1]));
        values[2] = static_cast<unsigned int>(flag);
    }
    return true;
}

bool CJfifInfoReader::GetMacroMode(unsigned int& value) const
{
    long long n;
    if (!ReadNumber(SECTION_PICTURE, "Macro", n))
        return false;
    value = static_cast<unsigned int>(n);
    return true;
}

bool CJfifInfoReader::GetFlash(unsigned int& value) const
{
    long long n;
    if (!ReadNumber(SECTION_PICTURE, "Flash", n))
        return false;
    value = static_cast<unsigned int>(n);
    return true;
}

// "F2.8": the number behind the leading letter, scaled by ten for every
// character behind its point; a value without a point is a whole number.
bool CJfifInfoReader::GetFNumber(U_RATIONAL& value) const
{
    TextValue v;
    if (!FindTextValue(SECTION_PICTURE, "FNumber", v))
        return false;
    std::string line = ValueLine(v);
    if (line.empty())
        return false;
    // Skips the leading letter; the line is known not to be empty, so this points at worst to its
    // NUL.
    const char* number = line.c_str() + 1;
    double f = strtod(number, nullptr);
    const char* point = strchr(number, '.');
    DWORD d = point ? static_cast<DWORD>(10 * strlen(point + 1)) : 1;
    if (d == 0)
        d = 1;
    // "F2.8" has one character behind the point, so d is 10 and the result 28/10. "F8." would make
    // d zero, which the line above turns into 8/1.
    value.numerator = static_cast<WORD>(static_cast<long long>(f * d));
    value.denominator = d;
    return true;
}

bool CJfifInfoReader::GetExposureTime(U_RATIONAL& value) const
{
    long long us;
    if (!ReadNumber(SECTION_PICTURE, "Shutter", us))
        return false;
    value.numerator = static_cast<DWORD>(us);
    // The text counts microseconds: Shutter=8000 becomes 8000/1000000, that is 1/125 s, and is not
    // reduced.
    value.denominator = 1000000;
    return true;
}

bool CJfifInfoReader::GetUserComment(void** data, unsigned int& size) const
{
    TextValue v;
    if (!FindTextValue(SECTION_USER, nullptr, v) ||
        static_cast<size_t>(BlockData() + BlockSize() - v.at) < USER_COMMENT + USER_COMMENT_SIZE)
        return false;
    *data = const_cast<BYTE*>(v.at + USER_COMMENT);
    size = USER_COMMENT_SIZE;
    return true;
}

bool CJfifInfoReader::GetMakerName(void** data, unsigned int& size) const
{
    const BYTE* block = BlockData();
    const BYTE* end = block + BlockSize();
    const BYTE* seg = FindJpegSegment(block, BlockSize(), MARKER_APP12);
    if (!seg || end - seg < 4)
        return false;
    size_t length = BigEndian16(seg + 2);
    const BYTE* segEnd = static_cast<size_t>(end - seg) < 2 + length ? end : seg + 2 + length;
    const BYTE* name = seg + 4;
    // Happens when the stored length is below 2; memchr would otherwise get a negative count.
    if (name > segEnd)
        return false;
    const BYTE* nul = static_cast<const BYTE*>(memchr(name, 0, segEnd - name));
    *data = const_cast<BYTE*>(name);
    // The size leaves out the NUL; a name without one reaches to the segment's end.
    size = static_cast<unsigned int>((nul ? nul : segEnd) - name);
    return true;
}
