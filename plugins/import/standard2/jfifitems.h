// The camera text block (APP12) of a picture-information JPEG read within
// its segment: "<maker text>\0[section]\r\nKey=Value\r\n...". Every value
// is cut at the end of its line and at the end of the segment, and binary
// section data is handed out only when the bytes asked for lie inside it.
#ifndef JFIFITEMS_H
#define JFIFITEMS_H

#include <windows.h>
#include <string>

class CJfifTextBlock {
public:
    // False when the data holds no complete APP12 segment.
    bool Set(const void* data, UINT64 size);
    // The block's first text (the maker's name).
    bool FirstText(std::string& text) const;
    // The value of key in section, up to the end of its line.
    bool Value(const char* section, const char* key, std::string& text) const;
    // The data of the "[user]" section when at least need bytes of it lie in
    // the segment; null otherwise.
    const BYTE* UserData(size_t need) const;

private:
    const char* m_begin = nullptr;
    const char* m_end = nullptr;
};

// "F2.8", "x1.25", "-0.7": an optional leading letter, then a signed
// decimal number; the denominator is 10 to the number of digits after the
// point (1 without a point), the numerator keeps the sign. False when no
// digits follow.
bool DecimalRational(const std::string& text, LONG* numerator, DWORD* denominator);

// Seconds since 1970-01-01 00:00:00 UTC as the 20-byte Exif date text
// "YYYY:MM:DD HH:MM:SS"; false for -1, an empty text or a time that does
// not come out as 19 characters.
bool ExifDateFromSeconds(const std::string& text, char* date);

#endif
