/*
 * Holds a tagged picture's bytes in memory together with the orientation, date and comment set on
 * it, and writes finished pictures. SetItem checks and keeps an item, then passes it to
 * ApplyToFile when the buffer has a path, or patches the held bytes when it has none. SaveFinished
 * takes its tags from such a buffer, and both routes share SetOrientation and ReplaceFile.
 */
#include "exifbuffer.h"
#include <string.h>

namespace {

// 536,870,912 bytes, so a size that passes this limit also fits the DWORD that ReadFile takes.
const DWORD FILE_LIMIT = 512u << 20;

// A picture whose tags the writers can take over or rewrite.
bool CarriesTags(const std::vector<BYTE>& data)
{
    if (data.empty())
        return false;
    CImgFormat view(const_cast<BYTE*>(data.data()), data.size());
    return view.IsExifJpeg() == S_OK || view.IsTiff() == S_OK || view.IsRaw() == S_OK ||
           view.IsSA_Jfif() == S_OK;
}

// The orientation of IFD0 set in the bytes: in place when the entry is
// there, else through a copy that adds it.
bool SetOrientation(std::vector<BYTE>& data, WORD value)
{
    CImgFormat view(data.data(), data.size());
    CTiffFormat tiff;
    if (view.GetTiffFormat(tiff) != S_OK)
        return false;
    IIF_EXIF::KEYPATH path;
    path.push(0x0112);
    const IIF_EXIF::tagIFDE* entry = NULL;
    // A single SHORT lies in the entry's value field itself, not at an offset, so two bytes can be
    // overwritten without moving anything. Value 6 is stored as 06 00 in Intel order and as 00 06
    // otherwise.
    if (tiff.GetIFDEAddr(&entry, path) == S_OK && tiff.ToHost16(entry->wType) == IFDE_TYPE_SHORT &&
        tiff.ToHost32(entry->dwCount) == 1) {
        BYTE* field = reinterpret_cast<BYTE*>(const_cast<DWORD*>(&entry->dwValue));
        field[0] = static_cast<BYTE>(tiff.IsIntel() ? value : value >> 8);
        field[1] = static_cast<BYTE>(tiff.IsIntel() ? value >> 8 : value);
        return true;
    }
    // The patch takes its value as decimal text; a WORD has at most five digits, so eight
    // characters are enough. TAGNODE_END closes the list.
    char text[8];
    snprintf(text, sizeof text, "%u", value);
    IIF_EXIF::tagTAGNODE patch[2] = {{0x0112, IFDE_TYPE_SHORT, text, 0, 0},
                                     {IIF_EXIF::TAGNODE_END, 0, NULL, 0, 0}};
    IIF_EXIF::tagOUTBUF out = {};
    HRESULT hr = view.IsTiff() == S_OK ? InheritCopyTiffFile(&out, &view, patch, NULL, NULL)
                                       : InheritCopyJpegFile(&out, &view, patch, NULL, NULL);
    // The result is copied out before its block is freed. The view still points at the vector's
    // old storage, so it must not be used after this assignment.
    if (hr == S_OK && !out.bOverflow)
        data.assign(out.pBase, out.pBase + out.dwUsed);
    if (out.pBase)
        VirtualFree(out.pBase, 0, MEM_RELEASE);
    return hr == S_OK;
}

}

bool ReadWholeFile(const char* path, std::vector<BYTE>& data)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER size;
    bool ok = GetFileSizeEx(file, &size) && size.QuadPart <= FILE_LIMIT;
    if (ok) {
        data.resize(static_cast<size_t>(size.QuadPart));
        DWORD done = 0;
        // An empty file succeeds without a read; a read that returns fewer bytes than the size
        // counts as a failure.
        ok = data.empty() || (ReadFile(file, data.data(), static_cast<DWORD>(data.size()), &done, NULL) &&
                              done == data.size());
    } else {
        SetLastError(ERROR_FILE_TOO_LARGE);
    }
    // Saved first because CloseHandle may change the last error.
    DWORD error = GetLastError();
    CloseHandle(file);
    SetLastError(ok ? 0 : error);
    return ok;
}

bool ReplaceFile(const char* path, const std::vector<BYTE>& data)
{
    return KemReplaceFileBytes(path, "ixp", data.data(), static_cast<DWORD>(data.size())) != FALSE;
}

namespace {

bool IsJpeg(const BYTE* data, size_t size) { return size >= 2 && data[0] == 0xFF && data[1] == 0xD8; }

// Clearing the structure makes a second call harmless and leaves pBase null, which SaveFinished
// uses to tell whether there is a carried result.
void Release(IIF_EXIF::tagOUTBUF* out)
{
    if (out->pBase)
        VirtualFree(out->pBase, 0, MEM_RELEASE);
    *out = IIF_EXIF::tagOUTBUF();
}

// A picture in memory as the tag library reads it.
struct PictureView {
    CImgFile file;
    PictureView(const BYTE* data, size_t size)
    {
        file.SetBaseAddr(const_cast<BYTE*>(data));
        file.SetDataSize(size);
    }
    // The bytes are borrowed, so they are detached before the file member's own destructor runs.
    ~PictureView()
    {
        file.SetBaseAddr(NULL);
        file.SetDataSize(0);
    }
};

}

// Builds the picture, optionally carries the source's JPEG segments over, optionally sets the
// orientation to 1, and replaces the file last, so a failure in an earlier step leaves the target
// untouched.
bool SaveFinished(const char* path, DWORD format, const BITMAPINFOHEADER* header, const void* bits, int quality,
                  const CExifBuffer* buffer, DWORD flags)
{
    const std::vector<BYTE>* source = buffer && !buffer->Bytes().empty() ? &buffer->Bytes() : NULL;
    IIF_EXIF::tagOUTBUF built = {};
    {
        PictureView tags(source ? source->data() : NULL, source ? source->size() : 0);
        if (KemBuildPictureBlock(&built, format, header, bits, quality, source ? &tags.file : NULL) != S_OK)
            return false;
    }
    std::vector<BYTE> data;
    IIF_EXIF::tagOUTBUF carried = {};
    // Segments can only be carried between two JPEGs; with any other source or result the built
    // picture is used.
    if ((flags & PLGIXP_SAVE_KEEPSOURCE) && source && IsJpeg(source->data(), source->size()) &&
        IsJpeg(built.pBase, built.dwUsed)) {
        PictureView old(source->data(), source->size()), coded(built.pBase, built.dwUsed);
        if (KemCarryJpegSegmentsKeeping(&carried, &old.file, &coded.file, (flags & PLGIXP_SAVE_KEEPWRITTENEXIF) != 0) !=
            S_OK)
            Release(&carried);       // not walked: the picture as built
    }
    // This refers to one of the two blocks, so both must stay allocated until the copy below is
    // done.
    const IIF_EXIF::tagOUTBUF& done = carried.pBase ? carried : built;
    try {
        data.assign(done.pBase, done.pBase + done.dwUsed);
    } catch (...) {
        Release(&carried);
        Release(&built);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    Release(&carried);
    Release(&built);
    // A picture without tags skips the mark and is written as it is. The error is cleared first so
    // that an old code is not taken for this step's failure.
    if ((flags & PLGIXP_SAVE_UPRIGHT) && CarriesTags(data)) {
        SetLastError(0);
        if (!SetOrientation(data, 1)) {
            if (!GetLastError())
                SetLastError(ERROR_WRITE_FAULT);
            return false;
        }
    }
    return ReplaceFile(path, data);
}

CExifBuffer* CExifBuffer::FromFile(const char* path)
{
    std::vector<BYTE> data;
    if (!path || !ReadWholeFile(path, data))
        return NULL;
    if (!CarriesTags(data)) {
        SetLastError(ERROR_NOT_SUPPORTED);     // no tags this picture could carry
        return NULL;
    }
    CExifBuffer* buffer = new CExifBuffer;
    buffer->m_path = path;
    buffer->m_data.swap(data);
    return buffer;
}

// Copies the caller's block and leaves the path empty, which is how SetItem knows there is no file
// to write.
CExifBuffer* CExifBuffer::FromMemory(const BYTE* data, DWORD size)
{
    if (!data || size == 0)
        return NULL;
    std::vector<BYTE> copy(data, data + size);
    if (!CarriesTags(copy))
        return NULL;
    CExifBuffer* buffer = new CExifBuffer;
    buffer->m_data.swap(copy);
    return buffer;
}

// A rejected item changes nothing. An accepted one is stored before it is written, so it stays set
// even when the write fails.
bool CExifBuffer::SetItem(PLG_EXIFTAGID tag, const PLGIXP_EXIFINFO* item)
{
    if (!item)
        return false;
    switch (tag) {
    case 0x0112:
        if (item->dwType != IFDE_TYPE_SHORT || item->dwCount != 1 || item->value.w[0] == 0)
            return false;
        m_hasOrientation = true;
        m_orientation = item->value.w[0];
        break;
    case 0x9003:
        // The date needs 19 characters with no null among them, as in "2001:02:03 04:05:06"; the
        // terminator is added here, so a count of 19 is enough.
        if (item->dwType != IFDE_TYPE_ASCII || !item->value.psz || item->dwCount < 19 ||
            strnlen(item->value.psz, 19) != 19)
            return false;
        m_hasDate = true;
        memcpy(m_date, item->value.psz, 19);
        m_date[19] = 0;
        break;
    case 0x9286:
        if (!item->value.psz)
            return false;
        m_hasComment = true;
        // The length stops at dwCount or the first null, so the text need not be terminated.
        m_comment.assign(item->value.psz, strnlen(item->value.psz, item->dwCount));
        break;
    default:
        return false;
    }
    if (m_path.empty()) {
        // A memory block takes the orientation; the other items need a file.
        return tag == 0x0112 ? SetOrientation(m_data, m_orientation) : false;
    }
    return ApplyToFile(m_path.c_str());
}

// Writes every item set so far, not just the latest. If the orientation step fails, a date or
// comment already written stays in the file.
bool CExifBuffer::ApplyToFile(const char* path)
{
    if (m_hasDate || m_hasComment) {
        // The date and the comment go through the tag library's own
        // rewrite, which replaces the file before it answers.
        CImgFile file;
        if (file.MapToMemory(path, 0) != S_OK)
            return false;
        // Bit 0 selects the date and bit 1 the comment; 3 writes both.
        file.m_dwWriteFlags = (m_hasDate ? 1 : 0) | (m_hasComment ? 2 : 0);
        memcpy(file.m_DateTimeOriginal.szDateTime, m_date, sizeof m_date);
        file.m_strUserComment = m_comment.c_str();
        if (file.Overwrite() != S_OK)
            return false;
    }
    // Read only after the rewrite above, since replacing the file from older bytes would undo the
    // new date and comment.
    std::vector<BYTE> data;
    if (!ReadWholeFile(path, data))
        return false;
    if (m_hasOrientation) {
        if (!SetOrientation(data, m_orientation) || !ReplaceFile(path, data))
            return false;
    }
    // Only the buffer's own file refreshes the held bytes; applying the items to another path
    // leaves them as they were.
    if (m_path == path)
        m_data.swap(data);
    return true;
}
