// Searching, extracting and changing the text of a CString, character by
// character in the system's ANSI code page.
#include <classlib/cstring.h>
#include "mbcs.h"
#include <ctype.h>

using namespace classlib;

CString CString::Mid(int nFirst) const
{
    return Mid(nFirst, GetLength() - (nFirst < 0 ? 0 : nFirst));
}

// Out-of-range arguments are clamped, not refused: on 5 characters, Mid(3, 10) returns the last 2.
// Positions count bytes, so a caller can cut a double-byte character in half.
CString CString::Mid(int nFirst, int nCount) const
{
    int len = GetLength();
    if (nFirst < 0)
        nFirst = 0;
    if (nCount < 0)
        nCount = 0;
    if (nFirst > len)
        nFirst = len;
    if (nCount > len - nFirst)
        nCount = len - nFirst;
    // Returning the whole string shares its block instead of copying the text.
    if (nFirst == 0 && nCount == len)
        return *this;
    return CString(m_pchData + nFirst, nCount);
}

CString CString::Left(int nCount) const
{
    return Mid(0, nCount);
}

CString CString::Right(int nCount) const
{
    int len = GetLength();
    if (nCount < 0)
        nCount = 0;
    // Clamped before the subtraction, so Right(10) of 4 characters becomes Mid(0, 4).
    if (nCount > len)
        nCount = len;
    return Mid(len - nCount, nCount);
}

// Length of the leading run of characters that are (or are not) in set.
static int Span(LPCSTR s, LPCSTR set, bool inSet)
{
    const MbcsTables& t = Mbcs();
    const char* p = s;
    // Moves by whole characters, so a trail byte is not mistaken for a character of the set.
    while (*p) {
        int n = CharLen(t, p);
        if (CharInSet(t, p, n, set ? set : "") != inSet)
            break;
        p += n;
    }
    return (int)(p - s);
}

CString CString::SpanIncluding(LPCSTR lpszCharSet) const
{
    return Left(Span(m_pchData, lpszCharSet, true));
}

CString CString::SpanExcluding(LPCSTR lpszCharSet) const
{
    return Left(Span(m_pchData, lpszCharSet, false));
}

static void MapCase(char* p, const BYTE* table)
{
    const MbcsTables& t = Mbcs();
    while (*p) {
        // Both bytes of a double-byte character are skipped, as the table applies to single bytes
        // only.
        if (IsLead(t, p)) {
            p += 2;
        } else {
            *p = (char)table[(BYTE)*p];
            p++;
        }
    }
}

void CString::MakeUpper()
{
    // Must come before m_pchData is read for the call, because it may replace the block.
    CopyBeforeWrite();
    MapCase(m_pchData, Mbcs().upper);
}

void CString::MakeLower()
{
    CopyBeforeWrite();
    MapCase(m_pchData, Mbcs().lower);
}

void CString::MakeReverse()
{
    int len = GetLength();
    if (len < 2)
        return;
    // This second reference forces CopyBeforeWrite() to give a new block, leaving src with the
    // original to read from while the output is filled from the end. Each character is copied
    // whole, so double-byte pairs keep their byte order.
    CString src(*this);
    CopyBeforeWrite();
    const MbcsTables& t = Mbcs();
    char* out = m_pchData + len;
    for (const char* p = src.m_pchData; *p;) {
        int n = CharLen(t, p);
        out -= n;
        memcpy(out, p, n);
        p += n;
    }
}

static bool IsSpace(const char* p)
{
    return !IsLead(Mbcs(), p) && isspace((BYTE)*p);
}

// Cuts the text at the start of its trailing run of characters for which
// match() holds.
template <class F> static void CutTrailing(CString& s, char*& data, F match)
{
    const MbcsTables& t = Mbcs();
    // Start of the current matching run, or null. The scan goes forward because a byte seen from
    // the end could be a trail byte. In "a b  " the space at 1 is remembered, dropped at b, and
    // the run at 3 becomes the cut.
    char* last = nullptr;
    for (char* p = data; *p;) {
        int n = CharLen(t, p);
        if (match(p, n)) {
            if (!last)
                last = p;
        } else {
            last = nullptr;
        }
        p += n;
    }
    if (last)
        s.ReleaseBuffer((int)(last - data));
}

template <class F> static int LeadingLength(const char* data, F match)
{
    const MbcsTables& t = Mbcs();
    const char* p = data;
    while (*p) {
        int n = CharLen(t, p);
        if (!match(p, n))
            break;
        p += n;
    }
    return (int)(p - data);
}

void CString::TrimRight()
{
    CopyBeforeWrite();
    CutTrailing(*this, m_pchData, [](const char* p, int) { return IsSpace(p); });
}

void CString::TrimRight(char chTarget)
{
    CopyBeforeWrite();
    CutTrailing(*this, m_pchData, [chTarget](const char* p, int n) { return n == 1 && *p == chTarget; });
}

void CString::TrimRight(LPCSTR lpszTargets)
{
    CopyBeforeWrite();
    const MbcsTables& t = Mbcs();
    LPCSTR set = lpszTargets ? lpszTargets : "";
    CutTrailing(*this, m_pchData, [&](const char* p, int n) { return CharInSet(t, p, n, set); });
}

void CString::TrimLeft()
{
    // With nothing to trim the count is 0, and Delete() returns before it would unshare the text.
    Delete(0, LeadingLength(m_pchData, [](const char* p, int) { return IsSpace(p); }));
}

void CString::TrimLeft(char chTarget)
{
    Delete(0, LeadingLength(m_pchData, [chTarget](const char* p, int n) { return n == 1 && *p == chTarget; }));
}

void CString::TrimLeft(LPCSTR lpszTargets)
{
    const MbcsTables& t = Mbcs();
    LPCSTR set = lpszTargets ? lpszTargets : "";
    Delete(0, LeadingLength(m_pchData, [&](const char* p, int n) { return CharInSet(t, p, n, set); }));
}

int CString::Replace(char chOld, char chNew)
{
    // Leaves early so that a shared block is not copied for nothing. A zero chOld ends here too,
    // since Find() does not look for it.
    if (chOld == chNew || Find(chOld) < 0)
        return 0;
    CopyBeforeWrite();
    const MbcsTables& t = Mbcs();
    int count = 0;
    for (char* p = m_pchData; *p;) {
        int n = CharLen(t, p);
        if (n == 1 && *p == chOld) {
            *p = chNew;
            count++;
        }
        p += n;
    }
    return count;
}

// Builds the result apart from the source, so either argument may point into this string. The
// search resumes behind each match in the old text, so replacements are not searched again:
// replacing "aa" by "b" in "aaa" gives "ba" and returns 1.
int CString::Replace(LPCSTR lpszOld, LPCSTR lpszNew)
{
    int oldLen = lpszOld ? (int)strlen(lpszOld) : 0;
    if (oldLen == 0)
        return 0;
    int newLen = lpszNew ? (int)strlen(lpszNew) : 0;
    int len = GetLength();
    CString out;
    int count = 0, from = 0;
    for (int at; (at = FindText(m_pchData, len, from, lpszOld, oldLen)) >= 0; from = at + oldLen) {
        out.ConcatInPlace(at - from, m_pchData + from);
        out.ConcatInPlace(newLen, lpszNew);
        count++;
    }
    if (count) {
        out.ConcatInPlace(len - from, m_pchData + from);
        *this = static_cast<CString&&>(out);
    }
    return count;
}

int CString::Remove(char ch)
{
    if (Find(ch) < 0)
        return 0;
    CopyBeforeWrite();
    const MbcsTables& t = Mbcs();
    // Kept characters slide down over the removed ones. The write position never passes the read
    // position, so unread text is not overwritten.
    char* out = m_pchData;
    int count = 0;
    for (char* p = m_pchData; *p;) {
        int n = CharLen(t, p);
        if (n == 1 && *p == ch) {
            count++;
        } else {
            memmove(out, p, n);
            out += n;
        }
        p += n;
    }
    ReleaseBuffer((int)(out - m_pchData));
    return count;
}

int CString::Insert(int nIndex, char ch)
{
    // A zero ch makes this an empty string, so nothing is inserted and the current length is
    // returned.
    char s[2] = {ch, 0};
    return Insert(nIndex, s);
}

int CString::Insert(int nIndex, LPCSTR psz)
{
    int len = GetLength();
    int n = psz ? (int)strlen(psz) : 0;
    if (nIndex < 0)
        nIndex = 0;
    if (nIndex > len)
        nIndex = len;
    if (n == 0)
        return len;
    // The new text is assembled separately, as psz may point into this string. An index past the
    // end was clamped, so the text is then appended.
    CString out;
    LPSTR p = out.GetBufferSetLength(len + n);
    memcpy(p, m_pchData, nIndex);
    memcpy(p + nIndex, psz, n);
    memcpy(p + nIndex + n, m_pchData + nIndex, len - nIndex);
    *this = static_cast<CString&&>(out);
    return len + n;
}

int CString::Delete(int nIndex, int nCount)
{
    int len = GetLength();
    if (nIndex < 0)
        nIndex = 0;
    if (nCount <= 0 || nIndex >= len)
        return len;
    if (nCount > len - nIndex)
        nCount = len - nIndex;
    CopyBeforeWrite();
    // The extra byte moves the terminator along: deleting 2 characters at 1 from "abcdef" moves 4
    // bytes and leaves "adef".
    memmove(m_pchData + nIndex, m_pchData + nIndex + nCount, len - nIndex - nCount + 1);
    GetData()->nDataLength = len - nCount;
    return len - nCount;
}

int CString::Find(char ch) const
{
    return Find(ch, 0);
}

int CString::Find(char ch, int nStart) const
{
    // The terminator is not part of the text, so searching for it finds nothing.
    if (ch == 0)
        return -1;
    return FindText(m_pchData, GetLength(), nStart, &ch, 1);
}

int CString::Find(LPCSTR lpszSub) const
{
    return Find(lpszSub, 0);
}

int CString::Find(LPCSTR lpszSub, int nStart) const
{
    if (!lpszSub || nStart > GetLength())
        return -1;
    return FindText(m_pchData, GetLength(), nStart, lpszSub, (int)strlen(lpszSub));
}

int CString::ReverseFind(char ch) const
{
    const MbcsTables& t = Mbcs();
    int found = -1;
    // Scans from the front and keeps the latest match, because character boundaries are only known
    // in that direction.
    for (const char* p = m_pchData; *p;) {
        int n = CharLen(t, p);
        if (n == 1 && *p == ch)
            found = (int)(p - m_pchData);
        p += n;
    }
    return found;
}

int CString::FindOneOf(LPCSTR lpszCharSet) const
{
    int n = Span(m_pchData, lpszCharSet, false);
    // The scan stops at a character of the set or at the terminator, and the terminator means
    // there was no match. In "hello" with the set "l" it stops at 2.
    return m_pchData[n] ? n : -1;
}
