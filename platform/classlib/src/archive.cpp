/*
 * Buffers bytes between a caller and a CFile, in one direction per archive, as IsLoading() tells.
 * When loading, m_lpBufCur to m_lpBufMax is data read ahead but not yet taken; when storing,
 * m_lpBufStart to m_lpBufCur is data not yet written, and m_lpBufMax ends the room. Strings and
 * counts pass through the same buffer in front of the file. The destructor closes the archive but
 * drops exceptions, so call Close() first to learn of a failed last write.
 */
#include <classlib/archive.h>
#include <stdlib.h>

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_nBufSize(nBufSize < 128 ? 128 : (UINT)nBufSize), m_bUserBuf(lpBuf != nullptr)
{
    // A caller's buffer under 128 bytes is ignored: given 64 bytes, the archive allocates 128 of
    // its own.
    if (nBufSize < 128)
        m_bUserBuf = FALSE;
    m_lpBufStart = m_bUserBuf ? (BYTE*)lpBuf : (BYTE*)malloc(m_nBufSize);
    if (!m_lpBufStart)
        AfxThrowMemoryException();
    m_lpBufCur = m_lpBufStart;
    // Loading starts with an empty window, so the first Read() has to fill it.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
}

CArchive::~CArchive()
{
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (CException* e) {
            e->Delete();        // a destructor may not throw; Close() reports
        }
    }
    Abort();
}

void CArchive::Abort()
{
    // A caller's buffer stays with the caller. The pointers are cleared so that the destructor can
    // call this again after an explicit Abort().
    if (!m_bUserBuf)
        free(m_lpBufStart);
    m_lpBufStart = m_lpBufCur = m_lpBufMax = nullptr;
    m_pFile = nullptr;
}

void CArchive::Close()
{
    if (!m_pFile)
        return;
    Flush();
    m_pFile = nullptr;
}

void CArchive::Flush()
{
    if (!m_pFile)
        return;
    // With 4096 bytes read ahead and 100 taken, the file moves back by 3996.
    if (IsLoading()) {
        // Give back what was read ahead, so the file is where the caller is.
        if (m_lpBufMax != m_lpBufCur)
            m_pFile->Seek(-(LONGLONG)(m_lpBufMax - m_lpBufCur), CFile::current);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        return;
    }
    if (m_lpBufCur != m_lpBufStart)
        m_pFile->Write(m_lpBufStart, (UINT)(m_lpBufCur - m_lpBufStart));
    // Reached only if the write did not throw; after an exception the bytes are still buffered.
    m_lpBufCur = m_lpBufStart;
}

void CArchive::Write(const void* lpBuf, UINT nMax)
{
    if (IsLoading())
        AfxThrowArchiveException(CArchiveException::readOnly);
    const BYTE* p = (const BYTE*)lpBuf;
    while (nMax) {
        // From an empty 128-byte buffer, 300 bytes go as 128, 128 and 44, and the last 44 wait for
        // a flush.
        UINT room = (UINT)(m_lpBufMax - m_lpBufCur);
        if (room == 0) {
            Flush();
            continue;
        }
        UINT n = std::min(room, nMax);
        memcpy(m_lpBufCur, p, n);
        m_lpBufCur += n;
        p += n;
        nMax -= n;
    }
}

void CArchive::FillBuffer(UINT)
{
    UINT left = (UINT)(m_lpBufMax - m_lpBufCur);
    memmove(m_lpBufStart, m_lpBufCur, left);
    m_lpBufCur = m_lpBufStart;
    m_lpBufMax = m_lpBufStart + left;
    UINT got = m_pFile->Read(m_lpBufMax, m_nBufSize - left);
    m_lpBufMax += got;
}

UINT CArchive::Read(void* lpBuf, UINT nMax)
{
    if (!IsLoading())
        AfxThrowArchiveException(CArchiveException::writeOnly);
    BYTE* p = (BYTE*)lpBuf;
    UINT total = 0;
    while (nMax) {
        UINT avail = (UINT)(m_lpBufMax - m_lpBufCur);
        if (avail == 0) {
            FillBuffer(nMax);
            // Nothing arrived, so the file is at its end; the caller gets a short count, not an
            // exception.
            if (m_lpBufMax == m_lpBufCur)
                break;
            continue;
        }
        UINT n = std::min(avail, nMax);
        memcpy(p, m_lpBufCur, n);
        m_lpBufCur += n;
        p += n;
        nMax -= n;
        total += n;
    }
    return total;
}

void CArchive::ReadExactly(void* lpBuf, UINT n)
{
    if (Read(lpBuf, n) != n)
        AfxThrowArchiveException(CArchiveException::endOfFile);
}

void CArchive::WriteCount(DWORD_PTR dwCount)
{
    // 0xFFFF announces the long form, so 65534 is the largest count that fits the WORD alone.
    if (dwCount < 0xFFFF) {
        *this << (WORD)dwCount;
    } else {
        *this << (WORD)0xFFFF << (DWORD)dwCount;
    }
}

DWORD_PTR CArchive::ReadCount()
{
    WORD w;
    *this >> w;
    if (w != 0xFFFF)
        return w;
    DWORD dw;
    *this >> dw;
    return dw;
}

CArchive& CArchive::operator<<(const CString& s)
{
    DWORD n = (DWORD)s.GetLength();
    // A length of 254 takes one byte, 255 takes 0xFF and a WORD, and 65534 takes 0xFF, 0xFFFF and
    // a DWORD.
    if (n < 0xFF) {
        *this << (BYTE)n;
    } else if (n < 0xFFFE) {
        *this << (BYTE)0xFF << (WORD)n;
    } else {
        *this << (BYTE)0xFF << (WORD)0xFFFF << n;
    }
    Write((LPCSTR)s, n);
    return *this;
}

CArchive& CArchive::operator>>(CString& s)
{
    BYTE b;
    *this >> b;
    DWORD n = b;
    if (b == 0xFF) {
        WORD w;
        *this >> w;
        n = w;
        if (w == 0xFFFF)
            *this >> n;
    }
    // The length comes from the file: never trust it beyond what is there.
    if (n > 0x7FFFFFF0u)
        AfxThrowArchiveException(CArchiveException::badIndex);
    CString out;
    UINT done = 0;
    while (done < n) {
        // Growing by at most 1 MB at a time lets a false length hit the end of the file before its
        // full size is allocated.
        UINT chunk = std::min<UINT>(n - done, 1u << 20);
        LPSTR p = out.GetBuffer((int)(done + chunk));
        ReadExactly(p + done, chunk);
        done += chunk;
        // Commits the length so that the next GetBuffer() carries these bytes over.
        out.ReleaseBuffer((int)done);
    }
    s = static_cast<CString&&>(out);
    return *this;
}

void CArchive::WriteString(LPCSTR lpsz)
{
    if (lpsz)
        Write(lpsz, (UINT)strlen(lpsz));
}

BOOL CArchive::ReadString(CString& rString)
{
    rString.Empty();
    char c;
    bool any = false;
    while (Read(&c, 1) == 1) {
        any = true;
        if (c == '\n')
            break;
        rString += c;
    }
    if (rString.GetLength() && rString[rString.GetLength() - 1] == '\r')
        rString.Delete(rString.GetLength() - 1);
    // True for a blank line too; false only when not one byte could be read.
    return any;
}
