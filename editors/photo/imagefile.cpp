/*
 * Opens one picture file, hands its pixels to the editor and writes them back, either by itself or
 * through the import and export plug-ins. Open first tries the direct route for plain 32-bit BMP
 * files and otherwise gets a plug-in image handle with its format and picture details. Those
 * details and the direct flag then decide how LoadPicture reads and which writer Save and SaveAs
 * end in. Both writers refuse a read-only target before they build any output. Init must have
 * taken the plug-in managers before the rest is used, so the entry points that need them call it
 * themselves.
 */
#include "imagefile.h"
#include <picturesave.h>
#include <kemgloss.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/filedlg.h>
#include <kemuifrw/global.h>
#include <tagread2.h>
#include <dibroutines.h>
#include <string.h>
#include <vector>

namespace {

// The save dialog with the file type preselected.
class CSaveDialog : public CKemFileDialog {
public:
    using CKemFileDialog::CKemFileDialog;
    // The common dialog counts its filters from 1, while the format indexes used elsewhere here
    // start at 0, so callers add or subtract one.
    void SetFilterIndex(int index) { m_ofn.nFilterIndex = (DWORD)index; }
    int GetFilterIndex() const { return (int)m_ofn.nFilterIndex; }
};

// A read-only file is not replaced (a rename over it would succeed).
BOOL TargetRefused(const char* path)
{
    // A path that does not exist gives INVALID_FILE_ATTRIBUTES, which has every bit set, the
    // read-only one included. It is ruled out first, or no new file could be written.
    DWORD attributes = ::GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return TRUE;
    }
    return FALSE;
}

// ReadFile also succeeds at the end of a file with fewer bytes than asked for. The count is
// compared so that a truncated file counts as a failure.
BOOL ReadExact(HANDLE file, void* data, DWORD size)
{
    DWORD got = 0;
    return ::ReadFile(file, data, size, &got, nullptr) && got == size;
}

}  // namespace

CEditImageFile::CEditImageFile(HINSTANCE hResource)
    : m_pSupervisor(nullptr), m_pImport(nullptr), m_pExport(nullptr), m_bReady(FALSE), m_hImage(nullptr),
      m_hResource(hResource), m_bLoading(TRUE), m_bDirectBmp(FALSE), m_dwBmpOffset(0)
{
    memset(&m_formatInfo, 0, sizeof m_formatInfo);
    memset(&m_imageInfo, 0, sizeof m_imageInfo);
}

// The image is closed while the managers are still there, since closing goes through the import
// manager; the supervisor is let go last.
CEditImageFile::~CEditImageFile()
{
    Close();
    if (m_pSupervisor)
        m_pSupervisor->Release();
}

// Does its work once: after a success, later calls return at once and leave the open picture
// alone. After a failure the object stays unready and the next call tries again.
BOOL CEditImageFile::Init()
{
    if (m_bReady)
        return TRUE;
    if (!KemTakeMediaManagers(&m_pSupervisor, &m_pImport, &m_pExport))
        return FALSE;
    m_strPath.Empty();
    m_hImage = nullptr;
    m_bDirectBmp = FALSE;
    m_bReady = TRUE;
    return TRUE;
}

BOOL CEditImageFile::Open(const char* path)
{
    if (!Init())
        return FALSE;
    // Set after Init, because the first successful Init empties the path.
    m_strPath = path ? path : "";
    // A picture taken by the direct route has no plug-in handle: m_hImage stays as it was and the
    // details come from the BMP header.
    if (CheckDirectBmp(m_strPath))
        return TRUE;
    if (m_pImport->IsSupported(7, m_strPath, nullptr, 0) != 1) {
        SetLastError(PE_E_UNSUPPORTED);
        return FALSE;
    }
    m_hImage = m_pImport->OpenImage(m_strPath, nullptr, 0);
    if (!m_hImage)
        return FALSE;
    if (!m_pImport->GetImageFormatInfo(m_hImage, &m_formatInfo) || !m_pImport->GetImageInfo(m_hImage, &m_imageInfo)) {
        // The code is fetched before Close, whose calls may replace it. A plug-in that failed
        // without setting one is reported as an unsupported format.
        DWORD error = GetLastError();
        Close();
        SetLastError(error ? error : PE_E_UNSUPPORTED);
        return FALSE;
    }
    return TRUE;
}

// Only an uncompressed bottom-up 32-bit BMP whose pixels lie wholly in the
// file is read here; any other BMP goes to the plug-ins.
BOOL CEditImageFile::CheckDirectBmp(const char* path)
{
    CKemWaitCursor wait;
    m_bDirectBmp = FALSE;
    HANDLE file = ::CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return FALSE;
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER bi;
    LARGE_INTEGER size = {};
    if (ReadExact(file, &fh, sizeof fh) && fh.bfType == 0x4D42 && ReadExact(file, &bi, sizeof bi) &&
        ::GetFileSizeEx(file, &size) && bi.biSize >= sizeof bi && bi.biBitCount == 32 &&
        bi.biCompression == BI_RGB && bi.biWidth > 0 && bi.biHeight > 0 && bi.biPlanes == 1) {
        // Computed in 64 bits, where even the largest width and height cannot overflow. For
        // example, 100 by 50 pixels take 20000 bytes; with the pixels at offset 54 they end at
        // 20054, and the file must be at least that long.
        unsigned long long pixels = (unsigned long long)bi.biWidth * (unsigned long long)bi.biHeight * 4ULL;
        unsigned long long end = (unsigned long long)fh.bfOffBits + pixels;
        if (fh.bfOffBits >= sizeof fh + sizeof bi && pixels <= 0x7FFFFFFFULL &&
            end <= (unsigned long long)size.QuadPart) {
            // No plug-in format belongs to this picture, so the format details are cleared. Save
            // looks for the format ID and depth set below before it writes directly.
            memset(&m_formatInfo, 0, sizeof m_formatInfo);
            m_imageInfo.dwFormatID = 5;
            m_imageInfo.dwWidth = (DWORD)bi.biWidth;
            m_imageInfo.dwHeight = (DWORD)bi.biHeight;
            m_imageInfo.dwBitCount = 32;
            m_imageInfo.dwFlags = 0;
            m_dwBmpOffset = fh.bfOffBits;
            m_bDirectBmp = TRUE;
        }
    }
    ::CloseHandle(file);
    return m_bDirectBmp;
}

HBITMAP CEditImageFile::LoadPicture(CWnd* pOwner)
{
    if (m_bDirectBmp)
        return ReadDirectBmp();
    m_bLoading = TRUE;
    return KemGetImage(m_strPath, FALSE, TRUE, pOwner, FALSE);
}

// Opens the file again and reads the header anew, as Open kept no handle. A file whose size in
// pixels no longer matches what Open recorded gives NULL. The picture returned is not kept here.
HBITMAP CEditImageFile::ReadDirectBmp()
{
    CKemWaitCursor wait;
    HANDLE file = ::CreateFileA(m_strPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return nullptr;
    BITMAPFILEHEADER fh;
    BITMAPINFOHEADER bi;
    HBITMAP picture = nullptr;
    if (ReadExact(file, &fh, sizeof fh) && ReadExact(file, &bi, sizeof bi) && bi.biBitCount == 32 &&
        bi.biCompression == BI_RGB && bi.biWidth > 0 && bi.biHeight > 0 &&
        (DWORD)bi.biWidth == m_imageInfo.dwWidth && (DWORD)bi.biHeight == m_imageInfo.dwHeight) {
        // The file's header may be longer than the 40 bytes read, so the copy states its own size
        // and drops the colour counts, leaving a plain header to create the picture from.
        BITMAPINFOHEADER header = bi;
        header.biSize = sizeof header;
        header.biSizeImage = 0;
        header.biClrUsed = header.biClrImportant = 0;
        void* bits = nullptr;
        picture = DibCreate((BITMAPINFO*)&header, &bits);
        LARGE_INTEGER at;
        at.QuadPart = fh.bfOffBits;
        // Fits a DWORD, because the dimensions equal those Open accepted, whose pixels stay below
        // 2 GB. Rows of 32 bits need no padding, so one read fills the whole picture.
        DWORD size = (DWORD)bi.biWidth * (DWORD)bi.biHeight * 4;
        if (picture && !(::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ReadExact(file, bits, size))) {
            ::DeleteObject(picture);
            picture = nullptr;
        }
    }
    ::CloseHandle(file);
    return picture;
}

// This member hides the Win32 function of the same name within the class, which is why file
// handles here are closed with the :: prefix. It can be called repeatedly, as the handle is
// cleared.
BOOL CEditImageFile::CloseHandle()
{
    if (m_hImage && m_pImport)
        m_pImport->CloseImage(m_hImage);
    m_hImage = nullptr;
    return TRUE;
}

// Forgets the picture but keeps the managers, so the object can open another file.
BOOL CEditImageFile::Close()
{
    if (m_pSupervisor || m_bReady)
        Init();
    CloseHandle();
    memset(&m_formatInfo, 0, sizeof m_formatInfo);
    memset(&m_imageInfo, 0, sizeof m_imageInfo);
    m_strPath.Empty();
    m_bDirectBmp = FALSE;
    return TRUE;
}

// Gives the position of BMP in the export manager's own list, or -1 when it has none. This is not
// the format ID kept in the picture details.
int CEditImageFile::BmpFormatIndex()
{
    if (!m_pExport)
        return -1;
    int count = m_pExport->GetSupportImageFormatCount();
    for (int i = 0; i < count; ++i) {
        PLGIXP_FORMATINFO info = {};
        info.dwSize = sizeof info;
        if (m_pExport->GetSupportImageFormatInfo(i, &info) && info.lpszFormatName &&
            _stricmp(info.lpszFormatName, "BMP") == 0)
            return i;
    }
    return -1;
}

BOOL CEditImageFile::Save(CWnd*, BITMAPINFOHEADER* pHeader, void* pBits)
{
    m_strTarget = m_strPath;
    if (!Init())
        return FALSE;
    if (m_bDirectBmp && m_imageInfo.dwFormatID == 5 && m_imageInfo.dwBitCount == 32)
        return WriteDirectBmp(m_strPath, pHeader, pBits);
    // Finds the exporter that matches the format the picture was read in; -1 means that format can
    // be read but not written.
    int index = m_pExport->GetImageFormatIndexForSave(&m_formatInfo);
    if (index == -1) {
        SetLastError(PE_E_UNSUPPORTED);
        return FALSE;
    }
    return WritePicture(index, m_strPath, pHeader, pBits, 0);
}

int CEditImageFile::QualityOfCompRatio(int ratio)
{
    return KemQualityOfCompRatio(ratio);
}

BOOL CEditImageFile::SaveAs(CWnd* pOwner, BITMAPINFOHEADER* pHeader, void* pBits)
{
    if (!Init())
        return FALSE;
    // A directly read BMP has empty format details, so its exporter is looked up by name instead.
    int index = m_bDirectBmp ? BmpFormatIndex() : m_pExport->GetImageFormatIndexForSave(&m_formatInfo);
    CString filter, extensions;
    m_pExport->GetSupportFileTypeString(1, filter, extensions);
    HCURSOR old = ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
    CSaveDialog dialog(FALSE, nullptr, m_strPath, OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY, filter, pOwner);
    dialog.SetHelpID(1618);
    // Format 3 preselects filter 4, and 425 turns 4 back into 3. An unknown format, -1, would give
    // 0, so the first filter is used.
    dialog.SetFilterIndex(index + 1 > 0 ? index + 1 : 1);
    INT_PTR answer = dialog.DoModal();
    CString path = dialog.GetPathName();
    int chosen = dialog.GetFilterIndex() - 1;
    int quality = QualityOfCompRatio(dialog.GetCompRatio());
    ::SetCursor(old);
    if (answer != IDOK) {
        SetLastError(ERROR_CANCELLED);
        return FALSE;
    }
    m_strTarget = path;
    return WritePicture(chosen, path, pHeader, pBits, quality);
}

DWORD CEditImageFile::DepthCode(DWORD bitCount)
{
    return KemExportDepthCode(bitCount);
}

// Writes through the exporter unless the direct route applies. That test needs nFormat to be at
// least 0, because BmpFormatIndex also gives -1 when there is no BMP exporter and two such values
// would match.
BOOL CEditImageFile::WritePicture(int nFormat, const char* path, BITMAPINFOHEADER* pHeader, void* pBits,
                                  int nQuality)
{
    if (!Init())
        return FALSE;
    // A picture the editor read itself is written by itself when the
    // chosen format is BMP.
    if (m_bDirectBmp && m_imageInfo.dwBitCount == 32 && nFormat >= 0 && nFormat == BmpFormatIndex())
        return WriteDirectBmp(path, pHeader, pBits);
    if (TargetRefused(path))
        return FALSE;
    BOOL ok;
    {
        CKemWaitCursor wait;
        void* exif = nullptr;
        // The Exif block is read from the file the picture came from, so this must happen before
        // m_strPath takes the new path.
        if (m_imageInfo.dwFlags & PLGIIP_INFO_EXIF)
            exif = m_pExport->LoadExifInfoBuffer2(nFormat, m_strPath, 0);
        DWORD depth = DepthCode(m_imageInfo.dwBitCount);
        // ProgressCallback passes this flag on, which lets the progress display tell saving from
        // loading.
        m_bLoading = FALSE;
        // The picture was decoded upright: the file written is marked so (a
        // mark that does not take fails the save). Written in the format it
        // was read in, it keeps everything else its file held; its Exif block
        // is the one written anew from the file's, without the printing data
        // an edit voids.
        int own = m_pExport->GetImageFormatIndexForSave(&m_formatInfo);
        // The source path is passed only when the format is unchanged and that file still exists;
        // otherwise the exporter gets NULL.
        ok = KemWriteChangedPicture(m_pExport, nFormat, path, (BITMAPINFO*)pHeader, pBits, depth, nQuality, exif,
                                    nFormat == own && GetFileAttributesA(m_strPath) != INVALID_FILE_ATTRIBUTES
                                        ? (const char*)m_strPath
                                        : nullptr,
                                    TRUE, ProgressCallback, (LONG_PTR)this);
        DWORD error = GetLastError();
        m_progress.Close();
        if (exif)
            m_pExport->ReleaseExifInfoBuffer(nFormat, exif);
        SetLastError(error);
    }
    if (!ok)
        return FALSE;
    // The object now stands for the file just written, so a later Save goes there. A failed write
    // leaves the old path.
    m_strPath = path;
    return TRUE;
}

BOOL CEditImageFile::WriteDirectBmp(const char* path, BITMAPINFOHEADER* pHeader, void* pBits)
{
    // (the wait cursor's end would replace the reason of a failure)
    BOOL ok;
    DWORD error;
    {
        CKemWaitCursor wait;
        ok = WriteDirectBmpFile(path, pHeader, pBits);
        error = GetLastError();
    }
    SetLastError(error);
    return ok;
}

BOOL CEditImageFile::WriteDirectBmpFile(const char* path, BITMAPINFOHEADER* pHeader, void* pBits)
{
    if (!path || !pHeader || !pBits || pHeader->biWidth <= 0 || pHeader->biHeight <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Rows of 32 bits are written as they are, rows of 24 bits widened (the
    // fourth byte 0); other layouts are not this writer's.
    const WORD bits = pHeader->biBitCount;
    if ((bits != 32 && bits != 24) || pHeader->biCompression != BI_RGB || pHeader->biPlanes > 1) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (TargetRefused(path))
        return FALSE;
    const unsigned long long width = (unsigned long long)pHeader->biWidth, height = (unsigned long long)pHeader->biHeight;
    unsigned long long pixels = width * height * 4ULL;
    // The 54 bytes are the file header (14) and the picture header (40). Counting them in the
    // limit keeps the whole file size below 2 GB.
    if (pixels > 0x7FFFFFFFULL - 54) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    std::vector<BYTE> data;
    try {
        data.resize((size_t)pixels + 54);
    } catch (...) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfSize = (DWORD)(pixels + 54);
    fh.bfOffBits = 54;
    // Copying the caller's header keeps its dimensions and resolution; the fields that describe
    // the layout are then set for 32 bits.
    BITMAPINFOHEADER bi = *pHeader;
    bi.biSize = sizeof bi;
    bi.biPlanes = 1;
    bi.biBitCount = 32;
    bi.biSizeImage = (DWORD)pixels;
    bi.biClrUsed = bi.biClrImportant = 0;
    memcpy(data.data(), &fh, sizeof fh);
    memcpy(data.data() + sizeof fh, &bi, sizeof bi);
    if (bits == 32) {
        memcpy(data.data() + 54, pBits, (size_t)pixels);
    } else {
        // Source rows of 24 bits are padded to a multiple of 4 bytes: a width of 5 gives 15 bytes,
        // rounded up to 16. The output rows need no padding.
        const size_t from = ((size_t)width * 3 + 3) & ~(size_t)3;
        for (size_t y = 0; y < (size_t)height; ++y) {
            const BYTE* s = (const BYTE*)pBits + y * from;
            BYTE* d = data.data() + 54 + y * (size_t)width * 4;
            for (size_t x = 0; x < (size_t)width; ++x, s += 3, d += 4) {
                d[0] = s[0];
                d[1] = s[1];
                d[2] = s[2];
                d[3] = 0;
            }
        }
    }
    // The whole file is complete in memory before the target is touched, so a failure up to here
    // leaves the old file as it was.
    return KemReplaceFileBytes(path, "peb", data.data(), (DWORD)data.size());
}

// The exporter hands back the object passed as user data, and the result of the progress step goes
// back to it. Without an object the answer is 0.
int CALLBACK CEditImageFile::ProgressCallback(int dwDone, int dwTotal, LONG_PTR lUser)
{
    CEditImageFile* self = (CEditImageFile*)lUser;
    return self ? self->m_progress.Step(dwDone, dwTotal, self->m_bLoading) : 0;
}
