// CImgFile: a picture file mapped whole into memory.
#include "tagread2_internal.h"
#include <classlib/diag.h>

// Maps a picture file into memory and keeps the view in the base class's address and size, where
// the format code reads it. MapToMemory fills an empty object, UnMapMemory empties it, and
// assignment gives the target a view of its own. Work put off during the object's life happens in
// the destructor, after the view is gone: first the delayed replacement of the file, then its new
// last-write time.
CImgFile::CImgFile()
    : m_nMapMode(0), m_hFileMapping(NULL), m_dwWriteFlags(0), m_bUpdateFileTime(FALSE)
{
    memset(&m_DateTimeOriginal, 0, sizeof(m_DateTimeOriginal));
}

// A copy gets its own handle and view of the same mapping, so that either
// object may end first.
CImgFile::CImgFile(const CImgFile& other) : CImgFormat(), m_hFileMapping(NULL)
{
    *this = other;
}

CImgFile& CImgFile::operator=(const CImgFile& other)
{
    // Without this test, self-assignment would close the mapping it is about to duplicate.
    if (this == &other)
        return *this;
    UnMapMemory();
    CImgFormat::operator=(other);
    m_strFileName = other.m_strFileName;
    m_nMapMode = other.m_nMapMode;
    m_strDelayFile = other.m_strDelayFile;
    m_dwWriteFlags = other.m_dwWriteFlags;
    m_DateTimeOriginal = other.m_DateTimeOriginal;
    m_strUserComment = other.m_strUserComment;
    m_bUpdateFileTime = other.m_bUpdateFileTime;
    // The base assignment copied the other object's address. It is cleared so that this object
    // never unmaps a view it does not own, and stays null if the duplication or the new view
    // fails.
    m_pBaseAddr = NULL;
    m_hFileMapping = NULL;
    if (other.m_hFileMapping &&
        DuplicateHandle(GetCurrentProcess(), other.m_hFileMapping, GetCurrentProcess(),
                        &m_hFileMapping, 0, FALSE, DUPLICATE_SAME_ACCESS) &&
        other.m_pBaseAddr) {
        // These are the view rights that MapToMemory uses for the same mode.
        DWORD access = m_nMapMode == 0 ? FILE_MAP_READ : m_nMapMode == 1 ? FILE_MAP_WRITE : FILE_MAP_ALL_ACCESS;
        m_pBaseAddr = MapViewOfFile(m_hFileMapping, access, 0, 0, 0);
    }
    return *this;
}

// The end of an object leaves the thread's last error as it was: a write
// that failed before says why after the object is gone.
CImgFile::~CImgFile()
{
    DWORD error = GetLastError();
    UnMapMemory();
    // Windows refuses to replace a file that still has a mapped view, so unmapping comes first.
    // The time is set last so that it lands on the new file.
    DelayWrite();
    if (m_bUpdateFileTime)
        UpdateFileTime();
    SetLastError(error);
}

HRESULT CImgFile::MapToMemory(const char* path, unsigned int mode)
{
    // One object holds one mapping; UnMapMemory must come before another file is mapped.
    if (m_hFileMapping || m_pBaseAddr)
        return E_FAIL;
    // Indexed by mode: 0 reads, 1 reads and writes while others may only read, 2 also lets others
    // write.
    static const struct { DWORD access, share, protect, view; } kModes[3] = {
        { GENERIC_READ, FILE_SHARE_READ, PAGE_READONLY, FILE_MAP_READ },
        { GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, PAGE_READWRITE, FILE_MAP_WRITE },
        { GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, PAGE_READWRITE, FILE_MAP_ALL_ACCESS },
    };
    if (mode > 2)
        return E_INVALIDARG;
    if (!path)
        return E_FAIL;
    HANDLE file = CreateFileA(path, kModes[mode].access, kModes[mode].share, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        KemDiag(KEMDIAG_WARN, "file", "%s not opened (error %lu)", path, GetLastError());
        return E_FAIL;
    }
    HRESULT hr = S_OK;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) {
        size.QuadPart = 0;
        hr = E_UNEXPECTED;
    }
    // An empty file cannot be mapped. It gives E_FAIL, an unreadable size E_UNEXPECTED.
    if (size.QuadPart == 0) {
        KemDiag(KEMDIAG_WARN, "file", "%s is empty or its size unknown", path);
        CloseHandle(file);
        return hr == S_OK ? E_FAIL : hr;
    }
    HANDLE mapping = CreateFileMappingA(file, NULL, kModes[mode].protect, 0, 0, NULL);
    // Saved before CloseHandle can change it. The file handle is not needed further, as the
    // mapping keeps the file open.
    DWORD error = GetLastError();
    CloseHandle(file);
    if (!mapping) {
        KemDiag(KEMDIAG_WARN, "file", "%s not mapped (error %lu)", path, error);
        return E_FAIL;
    }
    m_hFileMapping = mapping;
    void* view = MapViewOfFile(mapping, kModes[mode].view, 0, 0, 0);
    if (!view) {
        KemDiag(KEMDIAG_WARN, "file", "%s: no view of %llu bytes (error %lu)", path,
                (unsigned long long)size.QuadPart, GetLastError());
        return E_UNEXPECTED;
    }
    m_pBaseAddr = view;
    m_nDataSize = (UINT64)size.QuadPart;
    m_nMapMode = mode;
    m_strFileName = path;
    m_dwWriteFlags = 0;
    memset(&m_DateTimeOriginal, 0, sizeof(m_DateTimeOriginal));
    m_strUserComment.Empty();
    return S_OK;
}

HRESULT CImgFile::UnMapMemory()
{
    if (m_hFileMapping) {
        // The view holds its own reference to the mapping, so closing the handle first does not
        // invalidate the address unmapped next.
        CloseHandle(m_hFileMapping);
        if (m_pBaseAddr) {
            UnmapViewOfFile(m_pBaseAddr);
            m_pBaseAddr = NULL;
        }
    }
    m_hFileMapping = NULL;
    return S_OK;
}
