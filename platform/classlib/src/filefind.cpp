/*
 * Walks the files matching a pattern while reading one entry ahead. FindFile() fetches the first
 * match into m_pNextInfo; FindNextFile() swaps that record into m_pFoundInfo and fetches the
 * following one, so its result tells whether more remain after the current entry. The getters read
 * m_pFoundInfo and give empty, 0 or FALSE until FindNextFile() has run. Callers therefore call
 * FindNextFile() before looking at each entry, and the entry is still valid when that call returns
 * FALSE for the last one.
 */
#include <classlib/filefind.h>
#include <classlib/exceptions.h>
#include <algorithm>
#include <utility>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::CFileFind() : m_pFoundInfo(nullptr), m_pNextInfo(nullptr), m_hContext(nullptr) {}

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    delete m_pFoundInfo;
    delete m_pNextInfo;
    m_pFoundInfo = m_pNextInfo = nullptr;
    if (m_hContext && m_hContext != INVALID_HANDLE_VALUE)
        FindClose(m_hContext);
    m_hContext = nullptr;
    m_strRoot.Empty();
}

BOOL CFileFind::FindFile(LPCSTR pstrName, DWORD)
{
    Close();
    if (!pstrName)
        pstrName = "*.*";
    if (strlen(pstrName) >= MAX_PATH) {
        SetLastError(ERROR_BAD_ARGUMENTS);
        return FALSE;
    }
    m_pNextInfo = new WIN32_FIND_DATAA;
    m_hContext = FindFirstFileA(pstrName, m_pNextInfo);
    if (m_hContext == INVALID_HANDLE_VALUE) {
        // Close() may change the last error, so it is saved and put back for the caller to read.
        DWORD err = GetLastError();
        Close();
        SetLastError(err);
        return FALSE;
    }
    // The folder part of the pattern, as the root of every found path.
    char full[MAX_PATH];
    LPSTR filePart = nullptr;
    DWORD n = GetFullPathNameA(pstrName, MAX_PATH, full, &filePart);
    if (n && n < MAX_PATH) {
        if (filePart)
            *filePart = 0;
        m_strRoot = full;
    } else {
        CString pattern(pstrName);
        // Without a separator both searches give -1, so cut + 1 is 0 and the root is empty.
        int cut = std::max(pattern.ReverseFind('\\'), pattern.ReverseFind('/'));
        m_strRoot = pattern.Left(cut + 1);
    }
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    if (!m_hContext)
        return FALSE;
    if (!m_pFoundInfo)
        m_pFoundInfo = new WIN32_FIND_DATAA;
    // The old current record becomes the buffer for the next read, so two allocations serve the
    // whole search. Stop calling after FALSE: m_pNextInfo then holds no new match.
    std::swap(m_pFoundInfo, m_pNextInfo);
    return ::FindNextFileA(m_hContext, m_pNextInfo);
}

ULONGLONG CFileFind::GetLength() const
{
    return m_pFoundInfo ? ((ULONGLONG)m_pFoundInfo->nFileSizeHigh << 32) | m_pFoundInfo->nFileSizeLow : 0;
}

CString CFileFind::GetFileName() const
{
    return m_pFoundInfo ? CString(m_pFoundInfo->cFileName) : CString();
}

CString CFileFind::GetFilePath() const
{
    return m_pFoundInfo ? m_strRoot + m_pFoundInfo->cFileName : CString();
}

CString CFileFind::GetFileTitle() const
{
    CString name = GetFileName();
    int dot = name.ReverseFind('.');
    // A dot in first place starts no extension here: .cfg stays whole, unlike in
    // CFile::GetFileTitle().
    return dot > 0 ? name.Left(dot) : name;
}

CString CFileFind::GetRoot() const
{
    return m_pFoundInfo ? m_strRoot : CString();
}

static BOOL CopyTime(const WIN32_FIND_DATAA* info, FILETIME WIN32_FIND_DATAA::*field, FILETIME* out)
{
    if (!info || !out)
        return FALSE;
    *out = info->*field;
    return TRUE;
}

static BOOL ToCTime(const WIN32_FIND_DATAA* info, FILETIME WIN32_FIND_DATAA::*field, CTime& out)
{
    if (!info)
        return FALSE;
    out = CTime(info->*field);
    return TRUE;
}

BOOL CFileFind::GetLastWriteTime(FILETIME* p) const { return CopyTime(m_pFoundInfo, &WIN32_FIND_DATAA::ftLastWriteTime, p); }
BOOL CFileFind::GetLastAccessTime(FILETIME* p) const { return CopyTime(m_pFoundInfo, &WIN32_FIND_DATAA::ftLastAccessTime, p); }
BOOL CFileFind::GetCreationTime(FILETIME* p) const { return CopyTime(m_pFoundInfo, &WIN32_FIND_DATAA::ftCreationTime, p); }
BOOL CFileFind::GetLastWriteTime(CTime& t) const { return ToCTime(m_pFoundInfo, &WIN32_FIND_DATAA::ftLastWriteTime, t); }
BOOL CFileFind::GetLastAccessTime(CTime& t) const { return ToCTime(m_pFoundInfo, &WIN32_FIND_DATAA::ftLastAccessTime, t); }
BOOL CFileFind::GetCreationTime(CTime& t) const { return ToCTime(m_pFoundInfo, &WIN32_FIND_DATAA::ftCreationTime, t); }

BOOL CFileFind::MatchesMask(DWORD dwMask) const
{
    // One shared bit is enough; the entry need not have the whole mask.
    return m_pFoundInfo && (m_pFoundInfo->dwFileAttributes & dwMask) != 0;
}

BOOL CFileFind::IsDots() const
{
    if (!m_pFoundInfo || !IsDirectory())
        return FALSE;
    const char* n = m_pFoundInfo->cFileName;
    return (n[0] == '.' && n[1] == 0) || (n[0] == '.' && n[1] == '.' && n[2] == 0);
}
