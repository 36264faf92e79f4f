// CStdioFile: a buffered file through the C runtime's streams. Opened with
// CFile::typeText it turns line feeds into CR LF when writing and back when
// reading; the text is stored in the system's ANSI code page as it is.
#ifndef CLASSLIB_STDIOFILE_H
#define CLASSLIB_STDIOFILE_H

#include <classlib/file.h>
#include <stdio.h>

class CLASSLIB_API CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile();
    explicit CStdioFile(FILE* pOpenStream);
    CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags);
    ~CStdioFile() override;

    FILE* m_pStream;

    // The next line with its line feed, or null at the end of the file.
    virtual LPSTR ReadString(LPSTR lpsz, UINT nMax);
    // The next line without its line feed; FALSE at the end of the file.
    virtual BOOL ReadString(CString& rString);
    virtual void WriteString(LPCSTR lpsz);

    BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetLength() const override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    void Abort() override;
    void Flush() override;
    void Close() override;
    CFile* Duplicate() const override;
    void LockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
    void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount) override;
};

#endif
