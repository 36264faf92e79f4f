/*
 * Puts a C runtime FILE stream on top of a CFile, so that the same object offers buffered, text or
 * binary access. Open lets CFile open the Windows handle first, then wraps that handle in a
 * descriptor and the descriptor in m_pStream. From then on the stream owns the handle, so fclose
 * ends all three layers at once. Reading, writing and seeking go through the stream, and its
 * failures are turned into thrown file exceptions.
 */
#include <classlib/stdiofile.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

CStdioFile::CStdioFile() : m_pStream(nullptr) {}

// Wraps a stream the caller has already opened, taking the handle from its descriptor; the pointer
// must not be null. Whether the destructor closes it depends on m_bCloseOnDelete.
CStdioFile::CStdioFile(FILE* pOpenStream) : CFile((HANDLE)_get_osfhandle(_fileno(pOpenStream))),
                                             m_pStream(pOpenStream)
{
}

CStdioFile::CStdioFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_pStream(nullptr)
{
    // Open reports into a local exception object, whose cause, system error and name are then
    // thrown, since a constructor cannot return FALSE.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CStdioFile::~CStdioFile()
{
    // The stream has to be closed by fclose, which writes out buffered data; closing only the
    // handle would lose it.
    if (m_pStream && m_bCloseOnDelete)
        Close();
}

BOOL CStdioFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pException)
{
    m_pStream = nullptr;
    // typeText is masked off because CFile deals in raw bytes; text translation is done by the
    // stream alone.
    if (!CFile::Open(lpszFileName, nOpenFlags & ~(UINT)typeText, pException))
        return FALSE;

    // Holds at most three letters and the terminator: modeCreate with modeReadWrite and typeText
    // gives "w+t".
    char mode[4];
    int n = 0;
    int oflag = 0;
    if (nOpenFlags & modeCreate) {
        mode[n++] = (nOpenFlags & modeNoTruncate) ? 'a' : 'w';
    } else if (nOpenFlags & modeWrite) {
        // Plain modeWrite without modeCreate becomes append, so what the file holds is kept and
        // writes go to its end.
        mode[n++] = 'a';
    } else {
        mode[n++] = 'r';
    }
    if (nOpenFlags & modeReadWrite) {
        mode[n++] = '+';
        oflag |= _O_RDWR;
    } else if (nOpenFlags & modeWrite) {
        oflag |= _O_WRONLY;
    } else {
        oflag |= _O_RDONLY;
    }
    if (nOpenFlags & typeText) {
        mode[n++] = 't';
        oflag |= _O_TEXT;
    } else {
        mode[n++] = 'b';
        oflag |= _O_BINARY;
    }
    mode[n] = 0;
    // The descriptor needs the append flag as well, to agree with an 'a' mode.
    if (mode[0] == 'a')
        oflag |= _O_APPEND;

    int fd = _open_osfhandle((intptr_t)m_hFile, oflag);
    if (fd != -1)
        m_pStream = _fdopen(fd, mode);
    if (!m_pStream) {
        // The error codes are saved before the cleanup below, which may overwrite them.
        if (pException) {
            pException->m_lOsError = _doserrno;
            pException->m_cause = CFileException::ErrnoToException(errno);
        }
        // Once a descriptor exists it owns the handle and must be the one closed. If
        // _open_osfhandle failed, the handle still belongs to CFile.
        if (fd != -1)
            _close(fd);     // closes the handle too
        else
            CFile::Abort();
        // The handle is gone by now, so it is forgotten here to keep it from being closed a second
        // time.
        m_hFile = hFileNull;
        m_bCloseOnDelete = FALSE;
        return FALSE;
    }
    return TRUE;
}

// Throws for the current errno, or EIO if errno is zero. The second throw is reached only if
// ThrowErrno returns, which keeps the noreturn promise.
[[noreturn]] static void ThrowStreamError(const CString& name)
{
    CFileException::ThrowErrno(errno ? errno : EIO, name);
    AfxThrowFileException(CFileException::generic, -1, name);
}

UINT CStdioFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    size_t n = fread(lpBuf, 1, nCount, m_pStream);
    // An error is thrown only when nothing was read; bytes obtained before an error are returned
    // first. A count of 0 without an error means end of file. Clearing the indicator lets later
    // calls start afresh.
    if (n == 0 && ferror(m_pStream)) {
        clearerr(m_pStream);
        ThrowStreamError(m_strFileName);
    }
    return (UINT)n;
}

void CStdioFile::Write(const void* lpBuf, UINT nCount)
{
    // fwrite may only fill the buffer, so a disk error can surface later, in Flush or Close.
    if (nCount && fwrite(lpBuf, 1, nCount, m_pStream) != nCount)
        ThrowStreamError(m_strFileName);
}

void CStdioFile::WriteString(LPCSTR lpsz)
{
    if (lpsz && fputs(lpsz, m_pStream) == EOF)
        ThrowStreamError(m_strFileName);
}

// Keeps the newline in the buffer, unlike the CString overload, and returns null at end of file.
LPSTR CStdioFile::ReadString(LPSTR lpsz, UINT nMax)
{
    if (!lpsz || nMax == 0)
        return nullptr;
    LPSTR r = fgets(lpsz, (int)std::min<UINT>(nMax, INT_MAX), m_pStream);
    if (!r && ferror(m_pStream)) {
        clearerr(m_pStream);
        ThrowStreamError(m_strFileName);
    }
    return r;
}

// Joins pieces of up to 255 characters until a newline, which is dropped. A line of 300 characters
// takes two rounds: 255, then 45 and the newline. An empty line gives TRUE with an empty string,
// and a last line without a newline still gives TRUE; the call after it gives FALSE.
BOOL CStdioFile::ReadString(CString& rString)
{
    rString.Empty();
    char buf[256];
    bool any = false;
    for (;;) {
        if (!fgets(buf, sizeof buf, m_pStream)) {
            if (ferror(m_pStream)) {
                clearerr(m_pStream);
                ThrowStreamError(m_strFileName);
            }
            break;
        }
        any = true;
        size_t n = strlen(buf);
        if (n && buf[n - 1] == '\n') {
            buf[n - 1] = 0;
            rString += buf;
            return TRUE;
        }
        rString += buf;
    }
    return any;
}

ULONGLONG CStdioFile::Seek(LONGLONG lOff, UINT nFrom)
{
    // Anything other than end or current counts as the beginning.
    int origin = nFrom == end ? SEEK_END : nFrom == current ? SEEK_CUR : SEEK_SET;
    if (_fseeki64(m_pStream, lOff, origin) != 0)
        AfxThrowFileException(CFileException::badSeek, _doserrno, m_strFileName);
    return (ULONGLONG)_ftelli64(m_pStream);
}

ULONGLONG CStdioFile::GetPosition() const
{
    long long pos = _ftelli64(m_pStream);
    if (pos < 0)
        ThrowStreamError(m_strFileName);
    return (ULONGLONG)pos;
}

ULONGLONG CStdioFile::GetLength() const
{
    // Buffered bytes are not yet part of the file as Windows sees it, so they are written out
    // before the size is asked for.
    fflush(m_pStream);
    return CFile::GetLength();
}

void CStdioFile::Flush()
{
    if (m_pStream && fflush(m_pStream) != 0)
        ThrowStreamError(m_strFileName);
}

void CStdioFile::Close()
{
    int r = 0;
    if (m_pStream)
        r = fclose(m_pStream);     // closes the handle as well
    // The members are reset before any throw, so a failed close is not tried again by the
    // destructor. The name is copied first because the exception needs it.
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    CString name = m_strFileName;
    m_strFileName.Empty();
    if (r != 0)
        ThrowStreamError(name);
}

// Unlike Close, ignores errors and leaves a stream open when m_bCloseOnDelete is not set.
void CStdioFile::Abort()
{
    if (m_pStream && m_bCloseOnDelete)
        fclose(m_pStream);
    m_pStream = nullptr;
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

CFile* CStdioFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

void CStdioFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CStdioFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}
