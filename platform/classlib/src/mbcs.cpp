/*
 * Builds byte tables for the system's ANSI code page once, on first use, and searches text by
 * whole characters. The searches and the two exported functions read lead bytes from the same
 * table, so they agree on where a character starts. Pointers passed in must sit on a character
 * boundary.
 */
#include "mbcs.h"
#include <classlib/cstring.h>
#include <string.h>

namespace classlib {

static MbcsTables BuildTables()
{
    MbcsTables t;
    memset(&t, 0, sizeof t);
    CPINFO info;
    if (GetCPInfo(CP_ACP, &info) && info.MaxCharSize > 1) {
        // LeadByte holds inclusive low and high pairs ended by zeros: 0x81, 0x9F, 0xE0, 0xFC marks
        // two ranges.
        for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i]; i += 2)
            for (int b = info.LeadByte[i]; b <= info.LeadByte[i + 1]; b++)
                t.lead[b] = true;
    }
    for (int b = 0; b < 256; b++) {
        t.upper[b] = t.lower[b] = (BYTE)b;
        // Lead bytes keep their value, since half a character has no case.
        if (t.lead[b] || b == 0)
            continue;
        char c[2] = {(char)b, 0};
        CharUpperBuffA(c, 1);
        t.upper[b] = (BYTE)c[0];
        c[0] = (char)b;
        CharLowerBuffA(c, 1);
        t.lower[b] = (BYTE)c[0];
    }
    for (int b = 0; b < 256; b++)
        t.dbcs = t.dbcs || t.lead[b];
    return t;
}

const MbcsTables& Mbcs()
{
    static const MbcsTables tables = BuildTables();
    return tables;
}

bool CharInSet(const MbcsTables& t, const char* p, int n, const char* set)
{
    for (const char* q = set; *q;) {
        int m = CharLen(t, q);
        if (m == n && memcmp(p, q, n) == 0)
            return true;
        q += m;
    }
    return false;
}

int FindText(const char* s, int len, int start, const char* sub, int subLen)
{
    const MbcsTables& t = Mbcs();
    if (start < 0)
        start = 0;
    if (subLen == 0)
        return start <= len ? start : -1;
    int i = 0;
    // Step to the first character boundary at or after start.
    while (i < start && i < len)
        i += CharLen(t, s + i);
    // Moving by characters keeps a match from beginning on a trail byte. With start 1 inside a
    // two-byte character, the search begins at 2.
    for (; i + subLen <= len; i += CharLen(t, s + i)) {
        if (s[i] == sub[0] && memcmp(s + i, sub, subLen) == 0)
            return i;
    }
    return -1;
}

}

BOOL AFXAPI AfxIsLeadByte(BYTE ch)
{
    return classlib::Mbcs().lead[ch];
}

LPCSTR AFXAPI AfxCharNext(LPCSTR p)
{
    if (!*p)
        return p;
    return p + classlib::CharLen(classlib::Mbcs(), p);
}
