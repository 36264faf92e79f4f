/*
 * Wraps a Win32 file handle with transfer, positioning, locking and status calls, and adds static
 * operations that work on a path. Open() translates flag bits into CreateFileA arguments and
 * records the handle, the full name and the duty to close; the other instance methods build on
 * that state. Failing system calls go through one helper that turns the thread's last error into a
 * thrown CFileException, while Open() and GetStatus() report their own failures as FALSE. File
 * times pass through CTime in both directions, so they keep whole seconds only.
 */
#include <classlib/file.h>
#include "mbcs.h"

IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

[[noreturn]] static void ThrowLastError(LPCSTR lpszFileName)
{
    // Must run straight after the failing call, because a later API call can replace the thread's
    // last error.
    LONG err = (LONG)GetLastError();
    AfxThrowFileException(CFileException::OsErrorToException(err), err, lpszFileName);
}

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// The destructor leaves an attached handle open, so closing it stays with the caller; Close() and
// Abort() do close it.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE)
{
    // Open() fills this local object; its fields are then thrown in a new exception that outlives
    // the constructor.
    CFileException e;
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile()
{
    if (m_hFile != hFileNull && m_bCloseOnDelete)
        Close();
}

CFile* CFile::Duplicate() const
{
    if (m_hFile == hFileNull)
        AfxThrowFileException(CFileException::invalidFile, ERROR_INVALID_HANDLE, m_strFileName);
    HANDLE h;
    HANDLE self = GetCurrentProcess();
    // Both handles refer to the same open file and share one file pointer, so a Seek() through
    // either moves the other. The caller owns the returned object.
    if (!DuplicateHandle(self, m_hFile, self, &h, 0, FALSE, DUPLICATE_SAME_ACCESS))
        ThrowLastError(m_strFileName);
    CFile* pFile = new CFile(h);
    pFile->m_bCloseOnDelete = m_bCloseOnDelete;
    pFile->m_strFileName = m_strFileName;
    return pFile;
}

BOOL AFXAPI AfxFullPath(LPSTR lpszPathOut, LPCSTR lpszFileIn)
{
    LPSTR filePart;
    // A path that does not fit returns the size needed, hence the test against MAX_PATH. The
    // output buffer must hold MAX_PATH characters; on failure it gets the input text, cut to fit.
    DWORD n = GetFullPathNameA(lpszFileIn, MAX_PATH, lpszPathOut, &filePart);
    if (n == 0 || n >= MAX_PATH) {
        lstrcpynA(lpszPathOut, lpszFileIn, MAX_PATH);
        return FALSE;
    }
    return TRUE;
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pException)
{
    if (pException) {
        pException->m_cause = CFileException::none;
        pException->m_lOsError = 0;
        pException->m_strFileName = lpszFileName;
    }
    if (m_hFile != hFileNull)
        Close();
    m_bCloseOnDelete = FALSE;
    nOpenFlags &= ~(UINT)typeBinary;

    char full[MAX_PATH];
    AfxFullPath(full, lpszFileName ? lpszFileName : "");
    m_strFileName = full;

    DWORD access;
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: access = 0; break;
    }
    DWORD share;
    switch (nOpenFlags & 0x70) {
    case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: share = 0; break;   // compatibility mode: exclusive
    }
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) == 0};
    DWORD create;
    // modeNoTruncate matters only with modeCreate: together they keep the contents of an existing
    // file, while modeCreate alone empties it.
    if (nOpenFlags & modeCreate)
        create = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    else
        create = OPEN_EXISTING;

    HANDLE h = lpszFileName ? CreateFileA(lpszFileName, access, share, &sa, create, FILE_ATTRIBUTE_NORMAL, nullptr)
                            : INVALID_HANDLE_VALUE;
    if (h == INVALID_HANDLE_VALUE) {
        if (pException) {
            // A null name never reaches CreateFileA, so the last error would be unrelated;
            // ERROR_INVALID_NAME is used instead and maps to badPath.
            LONG err = lpszFileName ? (LONG)GetLastError() : ERROR_INVALID_NAME;
            pException->m_lOsError = err;
            pException->m_cause = CFileException::OsErrorToException(err);
        }
        return FALSE;
    }
    // The handle is stored only on success, so after a failed open m_hFile is still hFileNull and
    // the destructor closes nothing.
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return 0;
    DWORD nRead = 0;
    // Reaching the end of a file is not an error: the count is smaller, and 0 once nothing is
    // left.
    if (!ReadFile(m_hFile, lpBuf, nCount, &nRead, nullptr))
        ThrowLastError(m_strFileName);
    return nRead;
}

void CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    DWORD nWritten = 0;
    if (!WriteFile(m_hFile, lpBuf, nCount, &nWritten, nullptr))
        ThrowLastError(m_strFileName);
    // A short write that reports success is treated as a full disk.
    if (nWritten != nCount)
        AfxThrowFileException(CFileException::diskFull, ERROR_DISK_FULL, m_strFileName);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LARGE_INTEGER off, pos;
    off.QuadPart = lOff;
    DWORD method = nFrom == end ? FILE_END : nFrom == current ? FILE_CURRENT : FILE_BEGIN;
    if (!SetFilePointerEx(m_hFile, off, &pos, method))
        ThrowLastError(m_strFileName);
    return (ULONGLONG)pos.QuadPart;
}

ULONGLONG CFile::GetPosition() const
{
    LARGE_INTEGER zero = {}, pos;
    if (!SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT))
        ThrowLastError(m_strFileName);
    return (ULONGLONG)pos.QuadPart;
}

void CFile::Flush()
{
    if (m_hFile == hFileNull)
        return;
    if (!FlushFileBuffers(m_hFile))
        ThrowLastError(m_strFileName);
}

void CFile::Close()
{
    BOOL ok = TRUE;
    if (m_hFile != hFileNull)
        ok = CloseHandle(m_hFile);
    // The fields are reset before the error test, so the object counts as closed even when this
    // method throws.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
    if (!ok)
        ThrowLastError(nullptr);
}

// Works like Close() but ignores a failing CloseHandle, which suits cleaning up after an earlier
// error.
void CFile::Abort()
{
    if (m_hFile != hFileNull)
        CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile::LockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    // LockFile takes each 64-bit number as two halves: position 0x100000010 goes in as low 0x10
    // and high 1. UnlockRange() must name exactly the same range.
    if (!LockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
        ThrowLastError(m_strFileName);
}

void CFile::UnlockRange(ULONGLONG dwPos, ULONGLONG dwCount)
{
    if (!UnlockFile(m_hFile, (DWORD)dwPos, (DWORD)(dwPos >> 32), (DWORD)dwCount, (DWORD)(dwCount >> 32)))
        ThrowLastError(m_strFileName);
}

void CFile::SetLength(ULONGLONG dwNewLen)
{
    ULONGLONG pos = GetPosition();
    Seek((LONGLONG)dwNewLen, begin);
    if (!SetEndOfFile(m_hFile))
        ThrowLastError(m_strFileName);
    // SetEndOfFile cuts or extends at the file pointer, hence the seek above. The old position is
    // restored only if it lies inside the new length: with length 40, a pointer at 10 returns to
    // 10, but one at 100 stays at 40.
    if (pos < dwNewLen)
        Seek((LONGLONG)pos, begin);
}

ULONGLONG CFile::GetLength() const
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(m_hFile, &size))
        ThrowLastError(m_strFileName);
    return (ULONGLONG)size.QuadPart;
}

// The last path component of a path (after the last \, / or :).
static LPCSTR NamePart(LPCSTR path)
{
    LPCSTR name = path;
    // Steps by character, since the second byte of a double-byte character can equal the backslash
    // code. C:\a\b.txt gives b.txt, and a trailing separator gives an empty name.
    for (LPCSTR p = path; *p; p = AfxCharNext(p))
        if (*p == '\\' || *p == '/' || *p == ':')
            name = p + 1;
    return name;
}

CString CFile::GetFileName() const
{
    return CString(NamePart(m_strFileName));
}

CString CFile::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // Only the last extension goes: a.tar.gz becomes a.tar. A leading dot counts too, so .cfg
    // gives an empty title.
    return dot >= 0 ? name.Left(dot) : name;
}

static void FillStatus(CFileStatus& rStatus, const FILETIME& c, const FILETIME& a, const FILETIME& w,
                       DWORD attributes, ULONGLONG size)
{
    // Keeps the low attribute byte only; SetStatus() takes the higher bits from the file itself.
    rStatus.m_attribute = (BYTE)(attributes & 0xFF);
    rStatus.m_size = (LONGLONG)size;
    auto toTime = [](const FILETIME& ft) { return ft.dwLowDateTime || ft.dwHighDateTime ? CTime(ft) : CTime(); };
    rStatus.m_ctime = toTime(c);
    rStatus.m_atime = toTime(a);
    rStatus.m_mtime = toTime(w);
    // File systems that record no creation or access time report zero, so the write time is used
    // instead.
    if (rStatus.m_ctime.GetTime() == 0)
        rStatus.m_ctime = rStatus.m_mtime;
    if (rStatus.m_atime.GetTime() == 0)
        rStatus.m_atime = rStatus.m_mtime;
}

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    memset(&rStatus, 0, sizeof rStatus);
    lstrcpynA(rStatus.m_szFullName, m_strFileName, MAX_PATH);
    if (m_hFile == hFileNull)
        return FALSE;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    FillStatus(rStatus, info.ftCreationTime, info.ftLastAccessTime, info.ftLastWriteTime,
               info.dwFileAttributes, ((ULONGLONG)info.nFileSizeHigh << 32) | info.nFileSizeLow);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus)
{
    memset(&rStatus, 0, sizeof rStatus);
    if (!lpszFileName || !AfxFullPath(rStatus.m_szFullName, lpszFileName)) {
        rStatus.m_szFullName[0] = 0;
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data))
        return FALSE;
    FillStatus(rStatus, data.ftCreationTime, data.ftLastAccessTime, data.ftLastWriteTime, data.dwFileAttributes,
               ((ULONGLONG)data.nFileSizeHigh << 32) | data.nFileSizeLow);
    return TRUE;
}

// The UTC file time of a local CTime; false for time 0 (not to be set).
static bool ToFileTime(const CTime& t, FILETIME& ft)
{
    // Reverses the FILETIME constructor of CTime: local fields, then local file time, then UTC.
    // The chain stops at the first failure, so ft may be used only when the result is true.
    SYSTEMTIME st;
    FILETIME local;
    return t.GetTime() != 0 && t.GetAsSystemTime(st) && SystemTimeToFileTime(&st, &local) &&
           LocalFileTimeToFileTime(&local, &ft);
}

void PASCAL CFile::SetStatus(LPCSTR lpszFileName, const CFileStatus& status)
{
    DWORD attributes = GetFileAttributesA(lpszFileName);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        ThrowLastError(lpszFileName);
    // A read-only file cannot take new times: clear the bit first when the
    // new status clears it anyway.
    DWORD wanted = (attributes & ~0xFFu) | status.m_attribute;
    if ((attributes & FILE_ATTRIBUTE_READONLY) && !(wanted & FILE_ATTRIBUTE_READONLY) &&
        !SetFileAttributesA(lpszFileName, wanted & ~(DWORD)FILE_ATTRIBUTE_DIRECTORY))
        ThrowLastError(lpszFileName);

    FILETIME c, a, w;
    bool hasC = ToFileTime(status.m_ctime, c), hasA = ToFileTime(status.m_atime, a),
         hasW = ToFileTime(status.m_mtime, w);
    if (hasC || hasA || hasW) {
        // A directory can be opened as a handle only with this flag.
        DWORD flags = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? FILE_FLAG_BACKUP_SEMANTICS : 0;
        HANDLE h = CreateFileA(lpszFileName, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, flags, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            ThrowLastError(lpszFileName);
        // A null pointer leaves that time as it was.
        BOOL ok = SetFileTime(h, hasC ? &c : nullptr, hasA ? &a : nullptr, hasW ? &w : nullptr);
        // Saved because CloseHandle may overwrite it before ThrowLastError() reads it.
        DWORD err = GetLastError();
        CloseHandle(h);
        if (!ok) {
            SetLastError(err);
            ThrowLastError(lpszFileName);
        }
    }
    // Done last so that a newly set read-only bit cannot block the time update. The directory bit
    // is masked out because SetFileAttributesA cannot set it.
    if (wanted != attributes && !SetFileAttributesA(lpszFileName, wanted & ~(DWORD)FILE_ATTRIBUTE_DIRECTORY))
        ThrowLastError(lpszFileName);
}

void PASCAL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName)
{
    if (!MoveFileA(lpszOldName, lpszNewName))
        ThrowLastError(lpszOldName);
}

void PASCAL CFile::Remove(LPCSTR lpszFileName)
{
    if (!DeleteFileA(lpszFileName))
        ThrowLastError(lpszFileName);
}
