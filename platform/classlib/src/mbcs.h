// Tables of the system's ANSI code page: which bytes lead a double-byte
// character, and the case mapping of single-byte characters.
#ifndef CLASSLIB_SRC_MBCS_H
#define CLASSLIB_SRC_MBCS_H

#include <windows.h>

namespace classlib {

struct MbcsTables {
    bool lead[256];
    BYTE upper[256];
    BYTE lower[256];
    bool dbcs;          // the code page has lead bytes at all
};

const MbcsTables& Mbcs();

inline bool IsLead(const MbcsTables& t, const char* p)
{
    return t.lead[(BYTE)p[0]] && p[1] != 0;
}

// Length in bytes of the character at p (1 or 2; 1 at the terminator).
inline int CharLen(const MbcsTables& t, const char* p)
{
    return IsLead(t, p) ? 2 : 1;
}

// Whether the character at p (of length n) is one of the characters of set.
bool CharInSet(const MbcsTables& t, const char* p, int n, const char* set);

// Byte index of the first occurrence of the text sub in s[0..len) starting
// at a character boundary at or after start, or -1.
int FindText(const char* s, int len, int start, const char* sub, int subLen);

}

#endif
