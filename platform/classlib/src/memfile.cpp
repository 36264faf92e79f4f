/*
 * Keeps a file's contents in one block of memory, with a position, a length and a capacity that
 * move independently. Write and SetLength go through GrowFile, which enlarges the block with
 * realloc, while Read copies out at most what lies before the length. The block is either the
 * object's own, freed by Close, or one handed in through Attach, which Close merely forgets.
 * Detach passes the block to the caller and leaves the object empty and ready to use again.
 */
#include <classlib/memfile.h>
#include <stdlib.h>

IMPLEMENT_DYNAMIC(CMemFile, CFile)

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes), m_nPosition(0), m_nBufferSize(0), m_nFileSize(0), m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE)
{
}

CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes)
{
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile()
{
    Close();
}

// An attached block stays the caller's to free. With a non-zero nGrowBytes it must come from
// malloc, because GrowFile hands it to realloc and it may move.
void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes)
{
    Close();
    m_nGrowBytes = nGrowBytes;
    m_nPosition = 0;
    m_nBufferSize = nBufferSize;
    // A block that cannot grow holds data to read; one that can is empty.
    m_nFileSize = nGrowBytes == 0 ? nBufferSize : 0;
    m_lpBuffer = lpBuffer;
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach()
{
    BYTE* p = m_lpBuffer;
    m_lpBuffer = nullptr;
    m_nFileSize = m_nBufferSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
    return p;
}

void CMemFile::GrowFile(SIZE_T dwNewLen)
{
    // Capacity does not shrink here, so a smaller length keeps the block as it is.
    if (dwNewLen <= m_nBufferSize)
        return;
    if (m_nGrowBytes == 0)
        AfxThrowMemoryException();
    SIZE_T nNew = m_nBufferSize;
    // Grows by nGrowBytes or half the current size, whichever is larger, so long runs of small
    // writes cause few reallocations. With nGrowBytes 1024, an empty buffer asked for 3000 bytes
    // goes 1024, 2048, 3072.
    while (nNew < dwNewLen) {
        SIZE_T step = std::max<SIZE_T>(m_nGrowBytes, nNew / 2);
        if (nNew > (SIZE_T)-1 - step)
            AfxThrowMemoryException();
        nNew += step;
    }
    BYTE* p = (BYTE*)realloc(m_lpBuffer, nNew);
    if (!p)
        AfxThrowMemoryException();
    // Stored after the check, since a failed realloc leaves the old block valid and still held
    // here.
    m_lpBuffer = p;
    m_nBufferSize = nNew;
}

ULONGLONG CMemFile::Seek(LONGLONG lOff, UINT nFrom)
{
    LONGLONG base = nFrom == end ? (LONGLONG)m_nFileSize : nFrom == current ? (LONGLONG)m_nPosition : 0;
    LONGLONG pos = base + lOff;
    if (pos < 0)
        AfxThrowFileException(CFileException::badSeek);
    // A position past the end is accepted. Read then returns 0, and Write fills the gap with
    // zeros.
    m_nPosition = (SIZE_T)pos;
    return m_nPosition;
}

void CMemFile::SetLength(ULONGLONG dwNewLen)
{
    if (dwNewLen > (SIZE_T)-1)
        AfxThrowMemoryException();
    GrowFile((SIZE_T)dwNewLen);
    // Bytes past the length may hold leftovers from before an earlier shrink, so they are cleared
    // when the file is extended over them.
    if (dwNewLen > m_nFileSize)
        memset(m_lpBuffer + m_nFileSize, 0, (SIZE_T)dwNewLen - m_nFileSize);
    if (dwNewLen < m_nPosition)
        m_nPosition = (SIZE_T)dwNewLen;
    m_nFileSize = (SIZE_T)dwNewLen;
}

UINT CMemFile::Read(void* lpBuf, UINT nCount)
{
    if (m_nPosition >= m_nFileSize || nCount == 0)
        return 0;
    SIZE_T n = std::min<SIZE_T>(nCount, m_nFileSize - m_nPosition);
    memcpy(lpBuf, m_lpBuffer + m_nPosition, n);
    m_nPosition += n;
    return (UINT)n;
}

void CMemFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return;
    if (m_nPosition > (SIZE_T)-1 - nCount)
        AfxThrowMemoryException();
    SIZE_T end = m_nPosition + nCount;
    // Growing comes before any use of m_lpBuffer, because realloc may move the block.
    GrowFile(end);
    if (m_nPosition > m_nFileSize)      // a gap after a seek past the end
        memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = end;
    if (end > m_nFileSize)
        m_nFileSize = end;
}

void CMemFile::Close()
{
    if (m_bAutoDelete)
        free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_nFileSize = m_nBufferSize = m_nPosition = 0;
    m_bAutoDelete = TRUE;
}

void CMemFile::Abort()
{
    Close();
}

CFile* CMemFile::Duplicate() const
{
    AfxThrowNotSupportedException();
}

void CMemFile::LockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}

void CMemFile::UnlockRange(ULONGLONG, ULONGLONG)
{
    AfxThrowNotSupportedException();
}
