// Storage, assignment, concatenation and comparison of CString.
#include <classlib/cstring.h>
#include <classlib/exceptions.h>
#include "mbcs.h"
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <oleauto.h>

using namespace classlib;

// The one empty string every empty CString points at.
static struct {
    // The count of -1 marks a block that is neither counted nor freed. Its capacity of 0 makes
    // every non-empty assignment allocate a block instead of writing here.
    CStringData header;
    char text[4];
} s_empty = {{-1, 0, 0}, {0}};
// data() yields the text address for heap blocks and for this one alike, so the text must begin
// exactly where the header ends.
static_assert(offsetof(decltype(s_empty), text) == sizeof(CStringData), "text follows header");

// Overwrites the pointer without releasing the old block; callers must have released it, handed it
// on or kept it elsewhere.
void CString::Init()
{
    m_pchData = s_empty.header.data();
}

// Gives this string a new unshared block of exactly nLen characters plus a terminator, with the
// length already set but the text unfilled. The old block is not released, so callers that replace
// text save its header first. If allocation throws, m_pchData still points at the old text.
void CString::AllocBuffer(int nLen)
{
    if (nLen <= 0) {
        Init();
        return;
    }
    if ((size_t)nLen > 0x7FFFFFF0u - sizeof(CStringData))
        AfxThrowMemoryException();
    CStringData* p = (CStringData*)malloc(sizeof(CStringData) + nLen + 1);
    if (!p)
        AfxThrowMemoryException();
    p->nRefs = 1;
    p->nDataLength = nLen;
    p->nAllocLength = nLen;
    p->data()[nLen] = 0;
    m_pchData = p->data();
}

// The shared empty string is never freed (its count is negative); the
// compiler cannot see that through the inlined callers.
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
void CString::Release(CStringData* pData)
{
    if (pData->nRefs < 0)
        return;
    // The decrement returns the new count, so when several threads let go at once only the last
    // one frees the block.
    if (InterlockedDecrement(&pData->nRefs) <= 0)
        free(pData);
}

void CString::Release()
{
    Release(GetData());
    Init();
}

// Must run before any change in place, since other strings may share the block. A count of 1 needs
// no copy, and the shared empty string is left as it is, so callers must not write text into it.
void CString::CopyBeforeWrite()
{
    CStringData* p = GetData();
    if (p->nRefs > 1) {
        AllocBuffer(p->nDataLength);
        memcpy(m_pchData, p->data(), p->nDataLength + 1);
        Release(p);
    }
}

// Makes room for nLen characters but does not keep the old text when it has to allocate. Where the
// block is reused the old length remains, so the caller must set the new one.
void CString::AllocBeforeWrite(int nLen)
{
    CStringData* p = GetData();
    if (p->nRefs > 1 || nLen > p->nAllocLength) {
        Release();
        AllocBuffer(nLen);
    }
}

void CString::AssignCopy(int nLen, LPCSTR lpsz)
{
    CStringData* old = GetData();
    if (old->nRefs > 1 || nLen > old->nAllocLength) {
        // lpsz may point into the old text: copy before letting it go.
        AllocBuffer(nLen);
        if (nLen)
            memcpy(m_pchData, lpsz, nLen);
        Release(old);
        return;
    }
    // The source may overlap this same block, hence memmove. The capacity stays: putting 3
    // characters into a block for 10 leaves room for 10.
    memmove(m_pchData, lpsz, nLen);
    old->nDataLength = nLen;
    m_pchData[nLen] = 0;
}

// Appends in place when the block is unshared and has room, otherwise moves to a new block. With
// 100 characters in a full block of 100, adding one allocates 150; a shared block is copied at the
// exact size instead.
void CString::ConcatInPlace(int nLen, LPCSTR lpsz)
{
    if (nLen == 0)
        return;
    CStringData* old = GetData();
    int oldLen = old->nDataLength;
    if ((long long)oldLen + nLen > 0x7FFFFF00)
        AfxThrowMemoryException();
    if (old->nRefs > 1 || oldLen + nLen > old->nAllocLength) {
        // Grow by half again so that repeated appends stay linear.
        int want = oldLen + nLen;
        int room = old->nRefs > 1 ? want : std::max(want, oldLen + oldLen / 2);
        AllocBuffer(room);
        memcpy(m_pchData, old->data(), oldLen);
        memcpy(m_pchData + oldLen, lpsz, nLen);
        // AllocBuffer() set the length to the whole capacity, so it is put back to the real text
        // length.
        GetData()->nDataLength = want;
        m_pchData[want] = 0;
        // Comes last because lpsz may point into the old block.
        Release(old);
        return;
    }
    memcpy(m_pchData + oldLen, lpsz, nLen);
    old->nDataLength = oldLen + nLen;
    m_pchData[oldLen + nLen] = 0;
}

CString::CString()
{
    Init();
}

CString::CString(const CString& src)
{
    CStringData* p = src.GetData();
    // A heap block is shared by raising its count, and the text is copied only when one of the
    // owners changes it.
    if (p->nRefs >= 0) {
        InterlockedIncrement(&p->nRefs);
        m_pchData = src.m_pchData;
    } else {
        Init();
        AssignCopy(p->nDataLength, src.m_pchData);
    }
}

CString::CString(CString&& src) noexcept
{
    // Takes over the block with its count unchanged; src must then let go of the pointer, or both
    // destructors would release it.
    m_pchData = src.m_pchData;
    src.Init();
}

CString::CString(char ch, int nRepeat)
{
    Init();
    if (nRepeat > 0) {
        AllocBuffer(nRepeat);
        memset(m_pchData, ch, nRepeat);
    }
}

CString::CString(LPCSTR lpsz)
{
    Init();
    // A non-null pointer whose value fits in 16 bits is a resource id made by MAKEINTRESOURCE, not
    // an address, so it must not reach strlen.
    if (lpsz && IS_INTRESOURCE(lpsz)) {
        LoadString(LOWORD((ULONG_PTR)lpsz));
        return;
    }
    int n = lpsz ? (int)strlen(lpsz) : 0;
    if (n) {
        AllocBuffer(n);
        memcpy(m_pchData, lpsz, n);
    }
}

CString::CString(LPCSTR lpch, int nLength)
{
    Init();
    if (lpch && nLength > 0) {
        AllocBuffer(nLength);
        memcpy(m_pchData, lpch, nLength);
    }
}

CString::CString(LPCWSTR lpsz)
{
    Init();
    *this = lpsz;
}

CString::~CString()
{
    Release(GetData());
}

// Lets go of the block instead of zeroing the length, so the capacity is given up as well.
void CString::Empty()
{
    if (GetData()->nDataLength == 0 && GetData()->nRefs < 0)
        return;
    Release();
}

void CString::SetAt(int nIndex, char ch)
{
    if (nIndex < 0 || nIndex >= GetLength())
        return;
    CopyBeforeWrite();
    m_pchData[nIndex] = ch;
}

const CString& CString::operator=(const CString& src)
{
    // Equal pointers mean self-assignment or two strings that already share a block; neither needs
    // a change of count.
    if (m_pchData == src.m_pchData)
        return *this;
    CStringData* p = src.GetData();
    if (p->nRefs < 0) {
        AssignCopy(p->nDataLength, src.m_pchData);
    } else {
        // The new block is claimed before the old one is released.
        InterlockedIncrement(&p->nRefs);
        Release(GetData());
        m_pchData = src.m_pchData;
    }
    return *this;
}

const CString& CString::operator=(CString&& src) noexcept
{
    // Without this test, a self-move would release the very block it is about to take.
    if (this != &src) {
        Release(GetData());
        m_pchData = src.m_pchData;
        src.Init();
    }
    return *this;
}

const CString& CString::operator=(char ch)
{
    AssignCopy(1, &ch);
    return *this;
}

const CString& CString::operator=(LPCSTR lpsz)
{
    AssignCopy(lpsz ? (int)strlen(lpsz) : 0, lpsz);
    return *this;
}

const CString& CString::operator=(LPCWSTR lpsz)
{
    int n = lpsz ? WideCharToMultiByte(CP_ACP, 0, lpsz, -1, nullptr, 0, nullptr, nullptr) : 0;
    // The count includes the terminator, so 1 is an empty string and 0 is a null pointer or a
    // failed conversion. For "abc" it is 4: room for 3 characters is requested and the terminator
    // takes the extra byte.
    if (n <= 1) {
        Empty();
        return *this;
    }
    AllocBeforeWrite(n - 1);
    WideCharToMultiByte(CP_ACP, 0, lpsz, -1, m_pchData, n, nullptr, nullptr);
    ReleaseBuffer(n - 1);
    return *this;
}

const CString& CString::operator+=(const CString& s)
{
    if (s.m_pchData == m_pchData) {
        // The copy raises the reference count, which sends ConcatInPlace() to a new block while
        // the copy keeps the source text alive.
        CString copy(s);
        ConcatInPlace(copy.GetLength(), copy.m_pchData);
    } else {
        ConcatInPlace(s.GetLength(), s.m_pchData);
    }
    return *this;
}

const CString& CString::operator+=(char ch)
{
    ConcatInPlace(1, &ch);
    return *this;
}

const CString& CString::operator+=(LPCSTR lpsz)
{
    if (lpsz)
        ConcatInPlace((int)strlen(lpsz), lpsz);
    return *this;
}

// Sizes the result once for both parts. A null operand comes with length 0, so nothing is read
// from it.
static CString Concat(LPCSTR a, int na, LPCSTR b, int nb)
{
    CString r;
    LPSTR p = r.GetBufferSetLength(na + nb);
    memcpy(p, a, na);
    memcpy(p + na, b, nb);
    return r;
}

CString AFXAPI operator+(const CString& a, const CString& b)
{
    return Concat(a, a.GetLength(), b, b.GetLength());
}

CString AFXAPI operator+(const CString& a, char ch)
{
    return Concat(a, a.GetLength(), &ch, 1);
}

CString AFXAPI operator+(char ch, const CString& b)
{
    return Concat(&ch, 1, b, b.GetLength());
}

CString AFXAPI operator+(const CString& a, LPCSTR b)
{
    return Concat(a, a.GetLength(), b, b ? (int)strlen(b) : 0);
}

CString AFXAPI operator+(LPCSTR a, const CString& b)
{
    return Concat(a, a ? (int)strlen(a) : 0, b, b.GetLength());
}

// Returns unshared text with room for at least nMinBufLength characters, keeping what is there. A
// caller that changes the length must finish with ReleaseBuffer(), because the stored length does
// not follow direct writes.
LPSTR CString::GetBuffer(int nMinBufLength)
{
    CStringData* old = GetData();
    if (nMinBufLength < 0)
        nMinBufLength = 0;
    if (old->nRefs > 1 || nMinBufLength > old->nAllocLength) {
        int len = old->nDataLength;
        AllocBuffer(std::max(nMinBufLength, len));
        if (m_pchData == s_empty.header.data()) {
            // An empty request on the shared empty string: still writable
            // for its terminator only, which is already zero.
            return m_pchData;
        }
        memcpy(m_pchData, old->data(), len + 1);
        // Asking for 10 on "abc" gives a capacity of 10, but the length goes back to 3.
        GetData()->nDataLength = len;
        Release(old);
    }
    return m_pchData;
}

void CString::ReleaseBuffer(int nNewLength)
{
    CopyBeforeWrite();
    CStringData* p = GetData();
    if (p->nRefs < 0)
        return;
    // A negative length means the caller wrote a terminated string; the search for its end stops
    // at the capacity.
    if (nNewLength < 0)
        nNewLength = (int)strnlen(m_pchData, p->nAllocLength);
    if (nNewLength > p->nAllocLength)
        nNewLength = p->nAllocLength;
    p->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
}

// Sets the length at once, so the caller must fill exactly that many characters but need not call
// ReleaseBuffer(). For zero or less the result is the shared empty string, which must not be
// written to.
LPSTR CString::GetBufferSetLength(int nNewLength)
{
    if (nNewLength <= 0) {
        Empty();
        return m_pchData;
    }
    GetBuffer(nNewLength);
    GetData()->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
    return m_pchData;
}

void CString::FreeExtra()
{
    CStringData* p = GetData();
    // A block with no spare room stays as it is, even when shared. Otherwise a length of 101 in a
    // capacity of 150 moves to a block of 101.
    if (p->nRefs < 0 || p->nDataLength == p->nAllocLength)
        return;
    AllocBuffer(p->nDataLength);
    memcpy(m_pchData, p->data(), p->nDataLength + 1);
    Release(p);
}

int CString::Compare(LPCSTR lpsz) const
{
    return strcmp(m_pchData, lpsz ? lpsz : "");
}

int CString::CompareNoCase(LPCSTR lpsz) const
{
    const MbcsTables& t = Mbcs();
    const BYTE* a = (const BYTE*)m_pchData;
    const BYTE* b = (const BYTE*)(lpsz ? lpsz : "");
    if (!t.dbcs) {
        for (;; a++, b++) {
            BYTE ca = t.lower[*a], cb = t.lower[*b];
            if (ca != cb)
                return ca < cb ? -1 : 1;
            if (!ca)
                return 0;
        }
    }
    // Walks both texts a character at a time. Only single bytes are folded: a trail byte can have
    // the value of a letter, and folding it would make different characters equal.
    for (;;) {
        BYTE ca = *a, cb = *b;
        int na = IsLead(t, (const char*)a) ? 2 : 1;
        int nb = IsLead(t, (const char*)b) ? 2 : 1;
        if (na == 1)
            ca = t.lower[ca];
        if (nb == 1)
            cb = t.lower[cb];
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (!ca)
            return 0;
        if (na == 2 && nb == 2 && a[1] != b[1])
            return a[1] < b[1] ? -1 : 1;
        // The first bytes match but one character is single and the other double; the single one
        // sorts first.
        if (na != nb)
            return na < nb ? -1 : 1;
        a += na;
        b += nb;
    }
}

static int CollateWith(LPCSTR a, LPCSTR b, DWORD flags)
{
    int r = CompareStringA(LOCALE_USER_DEFAULT, flags, a, -1, b ? b : "", -1);
    // CompareStringA returns 1, 2 or 3, which less CSTR_EQUAL becomes -1, 0 or 1. Zero means the
    // call failed, and strcmp decides instead.
    return r ? r - CSTR_EQUAL : strcmp(a, b ? b : "");
}

int CString::Collate(LPCSTR lpsz) const
{
    return CollateWith(m_pchData, lpsz, 0);
}

int CString::CollateNoCase(LPCSTR lpsz) const
{
    return CollateWith(m_pchData, lpsz, NORM_IGNORECASE);
}

bool AFXAPI operator==(const CString& a, const CString& b)
{
    // Differing lengths settle it without touching the text, and zero bytes inside the text count.
    // The overloads that use Compare() stop at the first zero.
    return a.GetLength() == b.GetLength() && memcmp((LPCSTR)a, (LPCSTR)b, a.GetLength()) == 0;
}
bool AFXAPI operator==(const CString& a, LPCSTR b) { return a.Compare(b) == 0; }
bool AFXAPI operator==(LPCSTR a, const CString& b) { return b.Compare(a) == 0; }
bool AFXAPI operator!=(const CString& a, const CString& b) { return !(a == b); }
bool AFXAPI operator!=(const CString& a, LPCSTR b) { return a.Compare(b) != 0; }
bool AFXAPI operator!=(LPCSTR a, const CString& b) { return b.Compare(a) != 0; }
bool AFXAPI operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }
bool AFXAPI operator<(const CString& a, LPCSTR b) { return a.Compare(b) < 0; }
// With the plain string on the left the operands are swapped, so the relation is mirrored: a < b
// is asked as b > a.
bool AFXAPI operator<(LPCSTR a, const CString& b) { return b.Compare(a) > 0; }
bool AFXAPI operator>(const CString& a, const CString& b) { return a.Compare(b) > 0; }
bool AFXAPI operator>(const CString& a, LPCSTR b) { return a.Compare(b) > 0; }
bool AFXAPI operator>(LPCSTR a, const CString& b) { return b.Compare(a) < 0; }
bool AFXAPI operator<=(const CString& a, const CString& b) { return a.Compare(b) <= 0; }
bool AFXAPI operator<=(const CString& a, LPCSTR b) { return a.Compare(b) <= 0; }
bool AFXAPI operator<=(LPCSTR a, const CString& b) { return b.Compare(a) >= 0; }
bool AFXAPI operator>=(const CString& a, const CString& b) { return a.Compare(b) >= 0; }
bool AFXAPI operator>=(const CString& a, LPCSTR b) { return a.Compare(b) >= 0; }
bool AFXAPI operator>=(LPCSTR a, const CString& b) { return b.Compare(a) <= 0; }

void CString::FormatCore(LPCSTR lpszFormat, ...)
{
    va_list args;
    va_start(args, lpszFormat);
    FormatV(lpszFormat, args);
    va_end(args);
}

// Formats into a local buffer first and assigns afterwards, so an argument may point at this
// string's own text.
void CString::FormatV(LPCSTR lpszFormat, va_list argList)
{
    if (!lpszFormat) {
        Empty();
        return;
    }
    char small[256];
    va_list copy;
    // The first pass uses up its argument list, and long results need a second pass over the same
    // arguments.
    va_copy(copy, argList);
    int n = vsnprintf(small, sizeof small, lpszFormat, copy);
    va_end(copy);
    if (n < 0) {
        Empty();
        return;
    }
    // vsnprintf returns the full length without the terminator: 255 fits the local buffer, 256
    // goes on to the second pass.
    if (n < (int)sizeof small) {
        AssignCopy(n, small);
        return;
    }
    CString out;
    vsnprintf(out.GetBufferSetLength(n), n + 1, lpszFormat, argList);
    *this = static_cast<CString&&>(out);
}

// The caller owns the result and frees it with SysFreeString. An empty string gives an empty BSTR,
// not a null one.
BSTR CString::AllocSysString() const
{
    int n = MultiByteToWideChar(CP_ACP, 0, m_pchData, GetLength(), nullptr, 0);
    BSTR b = SysAllocStringLen(nullptr, n);
    if (!b)
        AfxThrowMemoryException();
    MultiByteToWideChar(CP_ACP, 0, m_pchData, GetLength(), b, n);
    return b;
}
