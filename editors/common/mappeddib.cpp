// CMappedDibFile: a picture's pixels in a temporary file "fmb*.tmp" of
// the work folder, shown again as a DIB section on the file's mapping.
#include "dibroutines.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <string.h>
#include <algorithm>

CMappedDibFile::CMappedDibFile()
    : m_hFile(INVALID_HANDLE_VALUE), m_hImage(nullptr), m_hMapping(nullptr), m_pView(nullptr)
{
    memset(&m_section, 0, sizeof m_section);
}

CMappedDibFile::~CMappedDibFile()
{
    Release();
}

// Any picture stored earlier is dropped first, even if this call then fails. A failure after the
// file is open leaves the handle and path set; the next Release, at the latest the destructor's,
// closes and deletes the file. Until then Map returns null, as there is no mapping.
BOOL CMappedDibFile::Store(HBITMAP hImage)
{
    Release();
    DIBSECTION ds;
    if (!DibGetSection(hImage, &ds))
        return FALSE;
    CString folder;
    KemGetFolderPath(KEM_FOLDER_WORK, folder);
    char name[MAX_PATH];
    if (folder.IsEmpty() || !::GetTempFileNameA(folder, "fmb", 0, name))
        return FALSE;
    m_strPath = name;
    m_hFile = ::CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) {
        ::DeleteFileA(name);
        m_strPath.Empty();
        return FALSE;
    }
    ds.dsBm.bmWidthBytes = DibRowBytes(ds.dsBm);
    // Only bottom-up pictures are taken; a negative height marks a top-down one.
    if (ds.dsBmih.biHeight < 0)
        return FALSE;
    m_section = ds;
    m_section.dsBm.bmBits = nullptr;
    ULONGLONG size = (ULONGLONG)ds.dsBm.bmWidthBytes * ds.dsBm.bmHeight;
    if (size == 0)
        return FALSE;
    // The pixels are written into the file (no view of fresh pages to fill
    // here); the mapping made on it shows them.
    const BYTE* from = (const BYTE*)ds.dsBm.bmBits;
    // Written in parts of at most 0x4000000 bytes (64 MB), as WriteFile takes a 32-bit count: 150
    // MB goes out as 64, 64 and 22. A short write counts as a failure.
    for (ULONGLONG done = 0; done < size;) {
        DWORD part = (DWORD)std::min<ULONGLONG>(size - done, 0x4000000), wrote = 0;
        if (!::WriteFile(m_hFile, from + done, part, &wrote, nullptr) || wrote != part)
            return FALSE;
        done += part;
    }
    // Size 0, 0 means the file's present length, so all pixels must be written before this call.
    m_hMapping = ::CreateFileMappingA(m_hFile, nullptr, PAGE_READWRITE, 0, 0, nullptr);
    return m_hMapping != nullptr;
}

// The object keeps ownership of the returned bitmap: repeated calls give the same handle, and
// Unmap or Release deletes it.
HBITMAP CMappedDibFile::Map()
{
    if (m_hImage)
        return m_hImage;
    if (!m_hMapping)
        return nullptr;
    if (!m_pView)
        m_pView = ::MapViewOfFile(m_hMapping, FILE_MAP_WRITE, 0, 0, 0);
    if (!m_pView)
        return nullptr;
    BITMAPINFOHEADER header = m_section.dsBmih;
    CDesktopDC dc;
    void* bits = nullptr;
    m_hImage = ::CreateDIBSection(dc.GetHandle(), (BITMAPINFO*)&header, DIB_RGB_COLORS, &bits, m_hMapping, 0);
    return m_hImage;
}

// The file and its mapping stay, so a later Map shows the pixels again, with whatever was drawn
// into them.
BOOL CMappedDibFile::Unmap()
{
    if (m_hImage) {
        ::DeleteObject(m_hImage);
        m_hImage = nullptr;
    }
    if (m_pView) {
        ::FlushViewOfFile(m_pView, 0);
        ::UnmapViewOfFile(m_pView);
        m_pView = nullptr;
    }
    return TRUE;
}

// The order matters: Windows refuses to shorten a file that still has a mapping, so view and
// mapping go before SetEndOfFile, and the handle is closed before the delete because the file was
// opened without sharing. Each step resets its field, which makes a second call harmless.
BOOL CMappedDibFile::Release()
{
    Unmap();
    if (m_hMapping) {
        ::CloseHandle(m_hMapping);
        m_hMapping = nullptr;
    }
    if (m_hFile != INVALID_HANDLE_VALUE) {
        ::SetFilePointer(m_hFile, 0, nullptr, FILE_BEGIN);
        ::SetEndOfFile(m_hFile);
        ::CloseHandle(m_hFile);
        m_hFile = INVALID_HANDLE_VALUE;
    }
    if (!m_strPath.IsEmpty()) {
        ::DeleteFileA(m_strPath);
        m_strPath.Empty();
    }
    return TRUE;
}
