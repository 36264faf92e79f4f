// CArchive: a buffered binary stream over a CFile for Serialize. Numbers
// are stored little-endian as they lie in memory; a CString is its length
// (one byte, or 0xFF and a WORD, or 0xFFFF and a DWORD) and its bytes.
// Reading past the end throws a CArchiveException* (endOfFile).
#ifndef CLASSLIB_ARCHIVE_H
#define CLASSLIB_ARCHIVE_H

#include <classlib/file.h>

class CLASSLIB_API CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    ~CArchive();

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Raw bytes; Read returns fewer than asked only at the end of the file.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);
    void Flush();
    void Close();
    // Drops what is buffered and detaches from the file.
    void Abort();

    // An element count: a WORD, or 0xFFFF and a DWORD for larger ones.
    void WriteCount(DWORD_PTR dwCount);
    DWORD_PTR ReadCount();

    // A line of text: WriteString writes it as it is; ReadString reads up
    // to a line feed and drops the CR LF (FALSE at the end of the file).
    void WriteString(LPCSTR lpsz);
    BOOL ReadString(CString& rString);

    CArchive& operator<<(BYTE by) { return WriteValue(by); }
    CArchive& operator<<(WORD w) { return WriteValue(w); }
    CArchive& operator<<(LONG l) { return WriteValue(l); }
    CArchive& operator<<(DWORD dw) { return WriteValue(dw); }
    CArchive& operator<<(int i) { return WriteValue((LONG)i); }
    CArchive& operator<<(UINT u) { return WriteValue((DWORD)u); }
    CArchive& operator<<(short s) { return WriteValue(s); }
    CArchive& operator<<(char c) { return WriteValue(c); }
    CArchive& operator<<(float f) { return WriteValue(f); }
    CArchive& operator<<(double d) { return WriteValue(d); }
    CArchive& operator<<(LONGLONG ll) { return WriteValue(ll); }
    CArchive& operator<<(ULONGLONG ull) { return WriteValue(ull); }
    CArchive& operator<<(const CString& s);

    CArchive& operator>>(BYTE& by) { return ReadValue(by); }
    CArchive& operator>>(WORD& w) { return ReadValue(w); }
    CArchive& operator>>(LONG& l) { return ReadValue(l); }
    CArchive& operator>>(DWORD& dw) { return ReadValue(dw); }
    CArchive& operator>>(int& i) { LONG l; ReadValue(l); i = l; return *this; }
    CArchive& operator>>(UINT& u) { DWORD d; ReadValue(d); u = d; return *this; }
    CArchive& operator>>(short& s) { return ReadValue(s); }
    CArchive& operator>>(char& c) { return ReadValue(c); }
    CArchive& operator>>(float& f) { return ReadValue(f); }
    CArchive& operator>>(double& d) { return ReadValue(d); }
    CArchive& operator>>(LONGLONG& ll) { return ReadValue(ll); }
    CArchive& operator>>(ULONGLONG& ull) { return ReadValue(ull); }
    CArchive& operator>>(CString& s);

    CFile* m_pFile;

protected:
    template <class T> CArchive& WriteValue(const T& v)
    {
        Write(&v, sizeof v);
        return *this;
    }
    template <class T> CArchive& ReadValue(T& v)
    {
        ReadExactly(&v, sizeof v);
        return *this;
    }
    void ReadExactly(void* lpBuf, UINT n);
    void FillBuffer(UINT nNeeded);

    UINT m_nMode;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufMax;
    BYTE* m_lpBufCur;
    UINT m_nBufSize;
    BOOL m_bUserBuf;

private:
    CArchive(const CArchive&) = delete;
    void operator=(const CArchive&) = delete;
};

#endif
