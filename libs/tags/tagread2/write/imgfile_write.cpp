// CImgFile's writing: a new picture from a bitmap, and the date of shooting
// and the user comment written back into an existing picture.
#include "../tagread2_internal.h"
#include <tifftags.h>
#include "builders.h"
#include "ifdwriter.h"
#include "tagcopier.h"
#include "tagtables.h"
#include <classlib/diag.h>
#include <algorithm>
#include <string>

namespace {

using IIF_EXIF::TAGNODE_END;

// The patch list of Overwrite: the Exif IFD with up to two nodes, and
// what an Exif IFD must hold when the IFD is new.
tagTAGNODE g_overwriteNodes[9];
tagTAGNODE g_overwriteRoot[2] = {{TAG_EXIF_IFD, IFDE_TYPE_LONG, g_overwriteNodes, 0, 0},
                                 {TAGNODE_END, 0, NULL, 0, 0}};
std::string g_commentText, g_pixelX, g_pixelY;

// The blank comment with the comment's bytes from the ninth token on.
std::string CommentTokens(const CString& comment)
{
    std::string text;
    char token[8];
    for (int i = 0; i < 8; ++i)
        text += "0x00 ";
    int n = comment.GetLength();
    for (int i = 0; i < std::max(n, 117); ++i) {
        snprintf(token, sizeof token, "0x%.2x ",
                 i < n ? static_cast<BYTE>(comment[i]) : 0x20);
        text += token;
    }
    return text;
}

// Writes the date and the comment of the patch nodes in place of the
// source's own entries.
int OverwriteEntryHook(tagOUTBUF* out, IIF_EXIF::tagIFDE* written, BOOL intel,
                       const CTiffFormat*, const IIF_EXIF::tagIFDE* sourceEntry, DWORD,
                       const tagTAGNODE*, void* context)
{
    WORD tag = Get16(&sourceEntry->wTag, intel);
    const tagTAGNODE* node = static_cast<const tagTAGNODE*>(context);
    for (; node && !IsEndNode(node); ++node)
        if (node->dwTag == tag)
            break;
    if (!node || IsEndNode(node) || (tag != TAG_DATE_TIME_ORIGINAL && tag != TAG_USER_COMMENT))
        return 0;
    DWORD entry = static_cast<DWORD>(reinterpret_cast<BYTE*>(written) - out->pBase);
    Put16(OutAt(out, entry), tag, intel);
    Put16(OutAt(out, entry + 2), static_cast<WORD>(node->dwType), intel);
    if (tag == TAG_DATE_TIME_ORIGINAL) {
        DWORD at = out->dwUsed;
        BYTE* value = OutAppend(out, 20, true);
        if (!value)
            return 1;
        memcpy(value, node->pValue, 19);
        Put32(OutAt(out, entry + 4), 20, intel);
        Put32(OutAt(out, entry + 8), at, intel);
    } else {
        WriteNodeValue(out, entry, intel, node);
    }
    return 1;
}

// The templates, patch lists and run-time texts of the builders are shared
// by the whole process: Save and Overwrite hold this lock from start to end.
class WriterLock {
public:
    WriterLock() { EnterCriticalSection(Section()); }
    ~WriterLock() { LeaveCriticalSection(Section()); }

private:
    static CRITICAL_SECTION* Section()
    {
        static struct Holder {
            CRITICAL_SECTION cs;
            Holder() { InitializeCriticalSection(&cs); }
        } holder;
        return &holder.cs;
    }
};

bool WriteTempBeside(const tagOUTBUF& out, const char* path, std::string& temp)
{
    char name[MAX_PATH];
    if (!KemWriteTempBeside(path, "tr2", out.pBase, out.dwUsed, name))
        return false;
    temp = name;
    return true;
}

// The file of the type built in out (released on failure, the last error
// set); the caller holds the writer lock.
HRESULT BuildPicture(tagOUTBUF* out, DWORD type, const DibView& dib, int quality, const CImgFormat* source)
{
    HRESULT hr;
    switch (type) {
    case SAVE_EXIF_JPEG: hr = BuildExifJpegFile(out, dib, quality, source); break;
    case SAVE_JPEG: hr = BuildJpegFile(out, dib, quality); break;
    case SAVE_EXIF_TIFF: hr = BuildExifTiffFile(out, dib, source); break;
    case SAVE_TIFF: hr = BuildTiffFile(out, dib); break;
    default: hr = BuildBmpFile(out, dib); break;
    }
    if (hr != S_OK || out->bOverflow) {
        KemDiag(KEMDIAG_WARN, "save", "picture of type %lu not built (%s)", type,
                out->bOverflow ? "out of room" : "builder failed");
        OutRelease(out);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return E_FAIL;
    }
    return S_OK;
}

}

HRESULT KemBuildPictureBlock(tagOUTBUF* out, DWORD type, const BITMAPINFOHEADER* header, const void* bits,
                             int quality, const CImgFormat* source)
{
    DibView dib;
    WriterLock lock;
    if (!out || !MakeDibView(header, bits, &dib) || type > SAVE_BMP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    memset(out, 0, sizeof *out);
    return BuildPicture(out, type, dib, quality, source);
}

HRESULT CImgFile::Save(const char* path, DWORD type, const BITMAPINFOHEADER* header,
                       const void* bits, int quality, CImgFile* source)
{
    DibView dib;
    WriterLock lock;
    if (!path || !*path || !MakeDibView(header, bits, &dib) || type > SAVE_BMP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return E_FAIL;
    }
    tagOUTBUF out = {};
    if (BuildPicture(&out, type, dib, quality, source) != S_OK)
        return E_FAIL;
    bool ok;
    DWORD error = 0;
    if (source && !source->m_strFileName.IsEmpty() &&
        _stricmp(source->m_strFileName, path) == 0 && source->m_hFileMapping) {
        // The source holds the file mapped: the new file is written beside
        // it, the source lets go of the file, the new one is renamed over it
        // and the source maps it again (the old one when the rename failed).
        // The answer comes once the file has been replaced.
        std::string temp;
        ok = WriteTempBeside(out, path, temp);
        if (ok) {
            CString name = source->m_strFileName;
            unsigned int mode = source->m_nMapMode;
            DWORD flags = source->m_dwWriteFlags;
            EXIFDATETIME date = source->m_DateTimeOriginal;
            CString comment = source->m_strUserComment;
            source->UnMapMemory();
            SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
            ok = MoveFileExA(temp.c_str(), name, MOVEFILE_REPLACE_EXISTING) != FALSE;
            if (!ok) {
                error = GetLastError();
                DeleteFileA(temp.c_str());
                KemDiag(KEMDIAG_ERR, "save", "%s not replaced (error %lu)", (const char*)name, error);
            }
            source->MapToMemory(name, mode);
            source->m_dwWriteFlags = flags;
            source->m_DateTimeOriginal = date;
            source->m_strUserComment = comment;
        } else {
            error = GetLastError();
        }
    } else {
        ok = OutWriteFile(&out, path);
        if (!ok)
            error = GetLastError();
    }
    OutRelease(&out);
    if (source)
        source->m_strDelayFile.Empty();
    SetLastError(error);
    return ok ? S_OK : E_FAIL;
}

// The picture is rebuilt in memory, written beside itself and renamed over
// itself; success is reported only once the file has been replaced, and a
// failure leaves it as it was.
HRESULT CImgFile::Overwrite()
{
    WriterLock lock;
    tagTAGNODE* node = g_overwriteNodes;
    void* exifIfd = NULL;
    bool exif = GetExifIFDPtr(&exifIfd) == S_OK;
    // A TIFF structure without an Exif IFD gets one (with its version), as
    // the copy adds the patch's Exif pointer that IFD0 lacks.
    CTiffFormat tiff;
    bool structure = (IsExifJpeg() == S_OK || IsTiff() == S_OK) && GetTiffFormat(tiff) == S_OK &&
                     CSourceTiff(&tiff).FirstIfd() != NULL;
    if (!exif && !structure && IsSA_Jfif() != S_OK) {
        m_strDelayFile.Empty();
        SetLastError(ERROR_NOT_SUPPORTED);
        return E_FAIL;
    }
    if (!exif && structure) {
        // What an Exif IFD must hold besides the values written.
        *node++ = {TAG_EXIF_VERSION, IFDE_TYPE_UNDEFINED, "0x30 0x32 0x33 0x30", 0, 0};
        if (IsExifJpeg() == S_OK)
            *node++ = {TAG_COMPONENTS_CONFIGURATION, IFDE_TYPE_UNDEFINED, "0x01 0x02 0x03 0x00", 0, 0};
        *node++ = {TAG_FLASHPIX_VERSION, IFDE_TYPE_UNDEFINED, "0x30 0x31 0x30 0x30", 0, 0};
        *node++ = {TAG_COLOR_SPACE, IFDE_TYPE_SHORT, "1", 0, 0};
        int width = 0, height = 0;
        if (IsExifJpeg() == S_OK && GetPrimaryImageWidth(&width) == S_OK &&
            GetPrimaryImageHeight(&height) == S_OK && width > 0 && height > 0) {
            g_pixelX = std::to_string(width);
            g_pixelY = std::to_string(height);
            *node++ = {TAG_PIXEL_X_DIMENSION, IFDE_TYPE_LONG, g_pixelX.c_str(), 0, 0};
            *node++ = {TAG_PIXEL_Y_DIMENSION, IFDE_TYPE_LONG, g_pixelY.c_str(), 0, 0};
        }
    }
    exif = exif || structure;
    if (m_dwWriteFlags & 1)
        *node++ = {TAG_DATE_TIME_ORIGINAL, IFDE_TYPE_ASCII, m_DateTimeOriginal.szDateTime, 0, 0};
    if (m_dwWriteFlags & 2) {
        if (exif) {
            g_commentText = CommentTokens(m_strUserComment);
            *node++ = {TAG_USER_COMMENT, IFDE_TYPE_UNDEFINED, g_commentText.c_str(), 0, 0};
        } else {
            *node++ = {TAG_USER_COMMENT, IFDE_TYPE_ASCII, static_cast<const char*>(m_strUserComment), 0, 0};
        }
    }
    // A new IFD is written in node order: tag order.
    std::stable_sort(g_overwriteNodes, node,
                     [](const tagTAGNODE& a, const tagTAGNODE& b) { return a.dwTag < b.dwTag; });
    *node = {TAGNODE_END, 0, NULL, 0, 0};

    tagOUTBUF out = {};
    HRESULT hr = E_FAIL;
    if (!exif || IsExifJpeg() == S_OK)
        hr = InheritCopyJpegFile(&out, this, g_overwriteRoot, OverwriteEntryHook, g_overwriteNodes);
    else if (IsTiff() == S_OK)
        hr = InheritCopyTiffFile(&out, this, g_overwriteRoot, OverwriteEntryHook, g_overwriteNodes);
    DWORD error = ERROR_INVALID_DATA;
    if (hr == S_OK && !out.bOverflow) {
        std::string temp;
        CString path = m_strFileName;
        unsigned int mode = m_nMapMode;
        if (WriteTempBeside(out, path, temp)) {
            UnMapMemory();
            SetFileAttributesA(temp.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (MoveFileExA(temp.c_str(), path, MOVEFILE_REPLACE_EXISTING)) {
                error = 0;
            } else {
                error = GetLastError();
                DeleteFileA(temp.c_str());
            }
            // The view follows the file: the new one, or the old one kept.
            MapToMemory(path, mode);
        } else {
            error = GetLastError();
        }
    }
    OutRelease(&out);
    m_strDelayFile.Empty();
    if (error)
        KemDiag(KEMDIAG_WARN, "save", "%s not rewritten (error %lu)", (const char*)m_strFileName, error);
    SetLastError(error);
    return error == 0 ? S_OK : E_FAIL;
}
