// Exceptions of the class library. They are thrown as pointers to objects
// on the heap (throw new CFileException(...), or the AfxThrow functions) and
// the catcher deletes them with Delete():
//     try { ... } catch (CException* e) { e->Delete(); }
#ifndef CLASSLIB_EXCEPTIONS_H
#define CLASSLIB_EXCEPTIONS_H

#include <classlib/object.h>
#include <classlib/cstring.h>

class CLASSLIB_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    // bAutoDelete: whether Delete() frees the object (FALSE for an
    // exception object that is not on the heap).
    explicit CException(BOOL bAutoDelete = TRUE) : m_bAutoDelete(bAutoDelete) {}
    ~CException() override;

    void Delete();
    // The text that describes the error; FALSE when there is none.
    virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr);
    // Shows the error in a message box: GetErrorMessage's text, else the
    // string nMessageID, else a general text. Answers the box's result.
    virtual int ReportError(UINT nType = MB_OK, UINT nMessageID = 0);

    BOOL m_bAutoDelete;
};

class CLASSLIB_API CMemoryException : public CException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    CMemoryException() {}
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;
};

class CLASSLIB_API CNotSupportedException : public CException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    CNotSupportedException() {}
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;
};

class CLASSLIB_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none, generic, fileNotFound, badPath, tooManyOpenFiles, accessDenied,
        invalidFile, removeCurrentDir, directoryFull, badSeek, hardIO,
        sharingViolation, lockViolation, diskFull, endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1, LPCSTR lpszFileName = nullptr);

    void ThrowOsError(LONG lOsError, LPCSTR lpszFileName = nullptr) const;
    static void PASCAL ThrowOsError(LONG lOsError, LPCSTR lpszFileName, int unused);
    static int PASCAL OsErrorToException(LONG lOsError);
    static int PASCAL ErrnoToException(int nErrno);
    static void PASCAL ThrowErrno(int nErrno, LPCSTR lpszFileName = nullptr);

    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class CLASSLIB_API CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum {
        none, generic, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema
    };

    explicit CArchiveException(int cause = none, LPCSTR lpszArchiveName = nullptr);
    BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] CLASSLIB_API void AFXAPI AfxThrowMemoryException();
[[noreturn]] CLASSLIB_API void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] CLASSLIB_API void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1,
                                                           LPCSTR lpszFileName = nullptr);
[[noreturn]] CLASSLIB_API void AFXAPI AfxThrowArchiveException(int cause,
                                                              LPCSTR lpszArchiveName = nullptr);

#endif
