// Sizes of entry values and the conversion of a value text into the binary
// values of an entry.
#include "tagread2_internal.h"
#include <limits.h>
#include <stdlib.h>
#include <string>

// FLOAT, DOUBLE and unknown types carry no value bytes here. Sizes beyond
// an int are held at INT_MAX, which no data can hold.
int GetEntryValueSize(WORD type, DWORD count)
{
    static const BYTE kSize[13] = { 0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 0, 0 };
    UINT64 size = type < 13 ? (UINT64)kSize[type] * count : 0;
    return size > INT_MAX ? INT_MAX : (int)size;
}

// One value per blank-separated token, read as a C number (decimal, 0x hex,
// leading-zero octal); rationals as numerator/denominator, and a token
// without "/" as a whole number over 1.
void SetValueString(const CString& text, WORD type, void* dst, BOOL intel)
{
    if (type < IFDE_TYPE_BYTE || type > IFDE_TYPE_SRATIONAL || !dst)
        return;
    const char* s = (const char*)text;
    BYTE* out = (BYTE*)dst;
    if (type == IFDE_TYPE_ASCII) {
        memcpy(out, s, strlen(s) + 1);
        return;
    }
    std::string all(s);
    size_t pos = 0;
    for (;;) {
        size_t start = all.find_first_not_of(' ', pos);
        if (start == std::string::npos)
            break;
        size_t end = all.find(' ', start);
        if (end == std::string::npos)
            end = all.size();
        std::string token = all.substr(start, end - start);
        pos = end;
        switch (type) {
        case IFDE_TYPE_BYTE:
        case IFDE_TYPE_SBYTE:
        case IFDE_TYPE_UNDEFINED:
            *out++ = (BYTE)strtol(token.c_str(), NULL, 0);
            break;
        case IFDE_TYPE_SHORT:
        case IFDE_TYPE_SSHORT:
            Put16(out, (WORD)strtoul(token.c_str(), NULL, 0), intel);
            out += 2;
            break;
        case IFDE_TYPE_LONG:
        case IFDE_TYPE_SLONG:
            Put32(out, (DWORD)strtoul(token.c_str(), NULL, 0), intel);
            out += 4;
            break;
        default: {
            size_t slash = token.find('/');
            DWORD num = (DWORD)strtoul(token.substr(0, slash).c_str(), NULL, 0);
            DWORD den = slash == std::string::npos ? 1 : (DWORD)strtoul(token.c_str() + slash + 1, NULL, 0);
            Put32(out, num, intel);
            Put32(out + 4, den, intel);
            out += 8;
            break;
        }
        }
    }
}
