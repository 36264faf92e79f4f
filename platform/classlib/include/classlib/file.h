// CFile: an unbuffered binary file on a Win32 handle. Operations that fail
// throw a CFileException*, except Open, which reports failure as FALSE
// and fills the caller's exception record.
#ifndef CLASSLIB_FILE_H
#define CLASSLIB_FILE_H

#include <classlib/exceptions.h>
#include <classlib/ctime.h>

struct CFileStatus {
    CTime m_ctime;          // creation
    CTime m_mtime;          // last write
    CTime m_atime;          // last access
    LONGLONG m_size;
    BYTE m_attribute;       // the file attributes' low byte
    BYTE _m_padding;
    char m_szFullName[MAX_PATH];
};

class CLASSLIB_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = (int)0x8000
    };
    enum Attribute {
        normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04,
        volume = 0x08, directory = 0x10, archive = 0x20
    };
    enum SeekPosition { begin = 0x0, current = 0x1, end = 0x2 };

    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);
    // Opens the file or throws a CFileException*.
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);
    ~CFile() override;

    HANDLE m_hFile;
    operator HANDLE() const { return m_hFile; }

    virtual CString GetFileName() const;
    virtual CString GetFileTitle() const;
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual void SetFilePath(LPCSTR lpszNewName) { m_strFileName = lpszNewName; }

    // FALSE on failure, with the cause in *pError when given.
    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr);

    static void PASCAL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
    static void PASCAL Remove(LPCSTR lpszFileName);
    // The status of a file or folder by name; FALSE when it cannot be read.
    static BOOL PASCAL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);
    // Writes the attributes and the non-zero times of rStatus.
    static void PASCAL SetStatus(LPCSTR lpszFileName, const CFileStatus& rStatus);

    ULONGLONG SeekToEnd() { return Seek(0, end); }
    void SeekToBegin() { Seek(0, begin); }

    virtual CFile* Duplicate() const;
    virtual ULONGLONG GetPosition() const;
    virtual ULONGLONG Seek(LONGLONG lOff, UINT nFrom);
    virtual void SetLength(ULONGLONG dwNewLen);
    virtual ULONGLONG GetLength() const;
    virtual UINT Read(void* lpBuf, UINT nCount);
    virtual void Write(const void* lpBuf, UINT nCount);
    virtual void LockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount);
    virtual void Abort();
    virtual void Flush();
    virtual void Close();
    BOOL GetStatus(CFileStatus& rStatus) const;

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};

// The full path of a file name relative to the current folder; FALSE when
// it cannot be formed.
CLASSLIB_API BOOL AFXAPI AfxFullPath(LPSTR lpszPathOut, LPCSTR lpszFileIn);

#endif
