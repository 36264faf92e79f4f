// CString: a reference-counted multi-byte string in the system's ANSI code
// page. Searching, case mapping and trimming step over double-byte
// characters as units. A CString is one pointer wide, may be returned by
// value across modules, and shares its text until one copy is changed.
#ifndef CLASSLIB_CSTRING_H
#define CLASSLIB_CSTRING_H

#include <classlib/defs.h>
#include <stdarg.h>

// The header before every string's text.
struct CStringData {
    long nRefs;         // -1: the shared empty string, never freed
    int nDataLength;    // characters in use, not counting the terminator
    int nAllocLength;   // room for characters, not counting the terminator
    char* data() { return (char*)(this + 1); }
};

class CString;

namespace classlib_detail {
// Format arguments: a CString is handed to printf as its text.
inline LPCSTR FormatArg(const CString& s);
template <class T> inline const T& FormatArg(const T& v) { return v; }
}

class CLASSLIB_API CString {
public:
    CString();
    CString(const CString& src);
    CString(CString&& src) noexcept;
    CString(char ch, int nRepeat = 1);
    // A text, or with MAKEINTRESOURCE an id whose string resource is loaded.
    CString(LPCSTR lpsz);
    CString(LPCSTR lpch, int nLength);
    CString(LPCWSTR lpsz);
    CString(const unsigned char* psz) : CString((LPCSTR)psz) {}
    ~CString();

    int GetLength() const { return GetData()->nDataLength; }
    BOOL IsEmpty() const { return GetData()->nDataLength == 0; }
    void Empty();

    char GetAt(int nIndex) const { return m_pchData[nIndex]; }
    char operator[](int nIndex) const { return m_pchData[nIndex]; }
    void SetAt(int nIndex, char ch);
    operator LPCSTR() const { return m_pchData; }

    const CString& operator=(const CString& src);
    const CString& operator=(CString&& src) noexcept;
    const CString& operator=(char ch);
    const CString& operator=(LPCSTR lpsz);
    const CString& operator=(LPCWSTR lpsz);
    const CString& operator=(const unsigned char* psz) { return *this = (LPCSTR)psz; }

    const CString& operator+=(const CString& s);
    const CString& operator+=(char ch);
    const CString& operator+=(LPCSTR lpsz);

    // Byte-wise comparison; the NoCase forms fold the case of single-byte
    // characters and compare double-byte characters as they are; the
    // Collate forms follow the user's locale.
    int Compare(LPCSTR lpsz) const;
    int CompareNoCase(LPCSTR lpsz) const;
    int Collate(LPCSTR lpsz) const;
    int CollateNoCase(LPCSTR lpsz) const;

    CString Mid(int nFirst, int nCount) const;
    CString Mid(int nFirst) const;
    CString Left(int nCount) const;
    CString Right(int nCount) const;
    CString SpanIncluding(LPCSTR lpszCharSet) const;
    CString SpanExcluding(LPCSTR lpszCharSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();

    void TrimRight();
    void TrimRight(char chTarget);
    void TrimRight(LPCSTR lpszTargets);
    void TrimLeft();
    void TrimLeft(char chTarget);
    void TrimLeft(LPCSTR lpszTargets);
    void Trim() { TrimRight(); TrimLeft(); }

    int Replace(char chOld, char chNew);
    int Replace(LPCSTR lpszOld, LPCSTR lpszNew);
    int Remove(char ch);
    int Insert(int nIndex, char ch);
    int Insert(int nIndex, LPCSTR psz);
    int Delete(int nIndex, int nCount = 1);

    // Indexes in bytes; -1 when not found. Only whole characters match.
    int Find(char ch) const;
    int Find(char ch, int nStart) const;
    int Find(LPCSTR lpszSub) const;
    int Find(LPCSTR lpszSub, int nStart) const;
    int ReverseFind(char ch) const;
    int FindOneOf(LPCSTR lpszCharSet) const;

    // printf-style formatting; CString arguments may be passed as they are.
    template <class... A> void Format(LPCSTR lpszFormat, const A&... args)
    {
        FormatCore(lpszFormat, classlib_detail::FormatArg(args)...);
    }
    template <class... A> void Format(UINT nFormatID, const A&... args)
    {
        CString fmt;
        if (fmt.LoadString(nFormatID))
            FormatCore(fmt.m_pchData, classlib_detail::FormatArg(args)...);
    }
    void FormatV(LPCSTR lpszFormat, va_list argList);

    // The string resource of that id, searched along the resource chain.
    BOOL LoadString(UINT nID);

    BSTR AllocSysString() const;

    LPSTR GetBuffer(int nMinBufLength);
    void ReleaseBuffer(int nNewLength = -1);
    LPSTR GetBufferSetLength(int nNewLength);
    void FreeExtra();

    CStringData* GetData() const { return ((CStringData*)m_pchData) - 1; }

protected:
    LPSTR m_pchData;

    void FormatCore(LPCSTR lpszFormat, ...);
    void Init();
    void AllocBuffer(int nLen);
    void AssignCopy(int nLen, LPCSTR lpsz);
    void ConcatInPlace(int nLen, LPCSTR lpsz);
    void CopyBeforeWrite();
    void AllocBeforeWrite(int nLen);
    void Release();
    static void Release(CStringData* pData);
};

CLASSLIB_API CString AFXAPI operator+(const CString& a, const CString& b);
CLASSLIB_API CString AFXAPI operator+(const CString& a, char ch);
CLASSLIB_API CString AFXAPI operator+(char ch, const CString& b);
CLASSLIB_API CString AFXAPI operator+(const CString& a, LPCSTR b);
CLASSLIB_API CString AFXAPI operator+(LPCSTR a, const CString& b);

CLASSLIB_API bool AFXAPI operator==(const CString& a, const CString& b);
CLASSLIB_API bool AFXAPI operator==(const CString& a, LPCSTR b);
CLASSLIB_API bool AFXAPI operator==(LPCSTR a, const CString& b);
CLASSLIB_API bool AFXAPI operator!=(const CString& a, const CString& b);
CLASSLIB_API bool AFXAPI operator!=(const CString& a, LPCSTR b);
CLASSLIB_API bool AFXAPI operator!=(LPCSTR a, const CString& b);
CLASSLIB_API bool AFXAPI operator<(const CString& a, const CString& b);
CLASSLIB_API bool AFXAPI operator<(const CString& a, LPCSTR b);
CLASSLIB_API bool AFXAPI operator<(LPCSTR a, const CString& b);
CLASSLIB_API bool AFXAPI operator>(const CString& a, const CString& b);
CLASSLIB_API bool AFXAPI operator>(const CString& a, LPCSTR b);
CLASSLIB_API bool AFXAPI operator>(LPCSTR a, const CString& b);
CLASSLIB_API bool AFXAPI operator<=(const CString& a, const CString& b);
CLASSLIB_API bool AFXAPI operator<=(const CString& a, LPCSTR b);
CLASSLIB_API bool AFXAPI operator<=(LPCSTR a, const CString& b);
CLASSLIB_API bool AFXAPI operator>=(const CString& a, const CString& b);
CLASSLIB_API bool AFXAPI operator>=(const CString& a, LPCSTR b);
CLASSLIB_API bool AFXAPI operator>=(LPCSTR a, const CString& b);

namespace classlib_detail {
inline LPCSTR FormatArg(const CString& s) { return (LPCSTR)s; }
}

// Double-byte aware helpers in the system's ANSI code page, shared by the
// string and file classes.
CLASSLIB_API BOOL AFXAPI AfxIsLeadByte(BYTE ch);
// The next character after p (one or two bytes, never past the terminator).
CLASSLIB_API LPCSTR AFXAPI AfxCharNext(LPCSTR p);

#endif
