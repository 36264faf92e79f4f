/*
 * Gives each failure type a message text and a throwing helper, and maps Win32 and CRT error codes
 * onto a smaller set of file causes. The AfxThrow functions throw pointers; a handler gets the
 * text from the virtual GetErrorMessage(), directly or through ReportError(), and finishes with
 * Delete(). The text comes from the system's message table through one shared helper, so the
 * classes mainly choose which Win32 code to look up. File exceptions carry both the coarse cause
 * and the raw system code, and a positive raw code decides the text.
 */
#include <classlib/exceptions.h>
#include <classlib/app.h>
#include <classlib/resids.h>
#include <errno.h>
#include <stdio.h>

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CMemoryException, CException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

CException::~CException() {}

// Handlers call this instead of delete, because an exception with m_bAutoDelete cleared, such as
// the shared out-of-memory one, must outlive them. Do not touch the object afterwards.
void CException::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

// The fallback for causes without a text: FALSE and an empty string, which sends ReportError() on
// to its other choices.
BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (lpszError && nMaxError)
        *lpszError = 0;
    return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID)
{
    char text[512] = "";
    if (GetErrorMessage(text, sizeof text))
        return AfxMessageBox(text, nType);
    // The exception's own text comes first, then the caller's message id, then the general text. A
    // 0 from AfxMessageBox counts as not shown, so the last step still runs.
    if (nMessageID) {
        int nResult = AfxMessageBox(nMessageID, nType);
        if (nResult)
            return nResult;
    }
    return AfxMessageBox(AFX_IDP_NO_ERROR_AVAILABLE, nType);
}

// Copies the system's text for a Win32 error code into the caller's buffer.
static BOOL SystemMessage(DWORD code, LPSTR out, UINT nMax, PUINT pnHelpContext)
{
    if (pnHelpContext)
        *pnHelpContext = 0;
    if (!out || !nMax)
        return FALSE;
    // Inserts are ignored because no arguments are passed for placeholders such as %1. A buffer
    // that is too small makes the call fail, which gives an empty string and FALSE.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                             out, nMax, nullptr);
    if (!n) {
        *out = 0;
        return FALSE;
    }
    // System messages end in a line break, which would separate the text from a file name appended
    // to it.
    while (n && (out[n - 1] == '\n' || out[n - 1] == '\r'))
        out[--n] = 0;
    return TRUE;
}

BOOL CMemoryException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    return SystemMessage(ERROR_NOT_ENOUGH_MEMORY, lpszError, nMaxError, pnHelpContext);
}

BOOL CNotSupportedException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    return SystemMessage(ERROR_NOT_SUPPORTED, lpszError, nMaxError, pnHelpContext);
}

CFileException::CFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszFileName)
{
}

// The cause's text, with the file's name after it when there is one.
BOOL CFileException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Indexed directly by m_cause, so the order must match the cause values from none to
    // endOfFile. A new cause needs an entry here and a matching bound in the test below.
    static const DWORD byCause[] = {
        ERROR_SUCCESS, ERROR_GEN_FAILURE, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
        ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE,
        ERROR_CURRENT_DIRECTORY, ERROR_CANNOT_MAKE, ERROR_SEEK, ERROR_IO_DEVICE,
        ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_DISK_FULL, ERROR_HANDLE_EOF};
    BOOL bText;
    if (m_lOsError > 0)
        bText = SystemMessage((DWORD)m_lOsError, lpszError, nMaxError, pnHelpContext);
    else if (m_cause <= none || m_cause > endOfFile)
        return CException::GetErrorMessage(lpszError, nMaxError, pnHelpContext);
    else
        bText = SystemMessage(byCause[m_cause], lpszError, nMaxError, pnHelpContext);
    // TRUE implies a non-null buffer holding a terminated string, so used is below nMaxError and
    // snprintf cuts the suffix to what is left: with 20 bytes and 15 used, 4 characters fit.
    if (bText && !m_strFileName.IsEmpty()) {
        size_t used = strlen(lpszError);
        snprintf(lpszError + used, nMaxError - used, " (%s)", (LPCSTR)m_strFileName);
    }
    return bText;
}

// Several system codes share one cause, so the mapping cannot be undone; ThrowOsError() passes the
// original code along for that reason. ERROR_FILE_EXISTS, for instance, becomes accessDenied.
int PASCAL CFileException::OsErrorToException(LONG lOsError)
{
    switch (lOsError) {
    case NO_ERROR: return none;
    case ERROR_FILE_NOT_FOUND: return fileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return badPath;
    case ERROR_TOO_MANY_OPEN_FILES: return tooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
    case ERROR_CANNOT_MAKE:
        return accessDenied;
    case ERROR_INVALID_HANDLE:
    case ERROR_INVALID_ACCESS:
        return invalidFile;
    case ERROR_CURRENT_DIRECTORY: return removeCurrentDir;
    case ERROR_NO_MORE_FILES: return directoryFull;
    case ERROR_SEEK:
    case ERROR_NEGATIVE_SEEK:
        return badSeek;
    case ERROR_WRITE_FAULT:
    case ERROR_READ_FAULT:
    case ERROR_CRC:
    case ERROR_SECTOR_NOT_FOUND:
    case ERROR_NOT_READY:
    case ERROR_GEN_FAILURE:
    case ERROR_IO_DEVICE:
        return hardIO;
    case ERROR_SHARING_VIOLATION: return sharingViolation;
    case ERROR_LOCK_VIOLATION: return lockViolation;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return diskFull;
    case ERROR_HANDLE_EOF: return endOfFile;
    default: return generic;
    }
}

int PASCAL CFileException::ErrnoToException(int nErrno)
{
    switch (nErrno) {
    case ENOENT: return fileNotFound;
    case EACCES: return accessDenied;
    case EBADF: return invalidFile;
    case EMFILE: return tooManyOpenFiles;
    case ENOSPC: return diskFull;
    case EINVAL:
    case EIO:
        return hardIO;
    case EDEADLOCK: return lockViolation;
    default: return generic;
    }
}

void CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName) const
{
    // The extra 0 selects the static overload, which does the test and the throw.
    ThrowOsError(lOsError, lpszFileName, 0);
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCSTR lpszFileName, int)
{
    if (lOsError != 0)
        AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCSTR lpszFileName)
{
    // _doserrno holds the system code behind the last CRT failure, so call this before another CRT
    // call can change it.
    if (nErrno != 0)
        AfxThrowFileException(ErrnoToException(nErrno), _doserrno, lpszFileName);
}

CArchiveException::CArchiveException(int cause, LPCSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName)
{
}

BOOL CArchiveException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, PUINT pnHelpContext)
{
    // Positions must follow the cause values up to badSchema; the last three share one text.
    static const DWORD byCause[] = {
        ERROR_SUCCESS, ERROR_GEN_FAILURE, ERROR_WRITE_PROTECT, ERROR_HANDLE_EOF,
        ERROR_ACCESS_DENIED, ERROR_INVALID_DATA, ERROR_INVALID_DATA, ERROR_INVALID_DATA};
    if (m_cause <= none || m_cause > badSchema)
        return CException::GetErrorMessage(lpszError, nMaxError, pnHelpContext);
    return SystemMessage(byCause[m_cause], lpszError, nMaxError, pnHelpContext);
}

void AFXAPI AfxThrowMemoryException()
{
    // Out of memory there may be no room for a new exception object: one
    // that Delete() leaves alone is thrown instead.
    static CMemoryException* s_shared = [] {
        // Static storage needs no allocation at throw time. Threads share this one object, so
        // handlers must not modify it.
        static CMemoryException e;
        e.m_bAutoDelete = FALSE;
        return &e;
    }();
    throw s_shared;
}

void AFXAPI AfxThrowNotSupportedException()
{
    throw new CNotSupportedException;
}

void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCSTR lpszFileName)
{
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCSTR lpszArchiveName)
{
    throw new CArchiveException(cause, lpszArchiveName);
}
