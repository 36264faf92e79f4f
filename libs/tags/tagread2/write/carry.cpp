// A JPEG whose picture was coded anew (turned, for one) keeps everything
// else its file held: the other segments byte for byte, the Exif block
// copied entry by entry with the sizes and thumbnail of the new picture,
// and what followed the end of the picture.
#include "tagcopier.h"
#include "../tagread2_internal.h"
#include <tifftags.h>
#include <algorithm>
#include <vector>

namespace {

struct Segment {
    const BYTE* p;      // the marker
    DWORD size;         // marker, length and body
};

bool KeptSegment(BYTE marker) { return (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE; }

// The segments from SOI up to the first SOS, and where that SOS lies;
// false when a length leads outside the data or to no marker.
bool SegmentsBeforeScan(const BYTE* data, UINT64 size, std::vector<Segment>* segments, UINT64* sos)
{
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    UINT64 pos = 2;
    while (pos + 4 <= size && data[pos] == 0xFF) {
        BYTE marker = data[pos + 1];
        if (marker == 0xFF) {       // a fill byte
            ++pos;
            continue;
        }
        if (marker == 0xDA) {
            *sos = pos;
            return true;
        }
        DWORD length = static_cast<DWORD>(data[pos + 2] << 8 | data[pos + 3]);
        if (marker == 0xD9 || length < 2 || pos + 2 + length > size)
            return false;
        segments->push_back({data + pos, length + 2});
        pos += 2 + length;
    }
    return false;
}

// The offset behind the end-of-picture marker, walking scans and the
// segments between them from the first SOS; 0 when there is none.
UINT64 EndOfPicture(const BYTE* data, UINT64 size, UINT64 pos)
{
    while (pos + 2 <= size) {
        BYTE marker = data[pos + 1];
        if (data[pos] != 0xFF || marker == 0x00 || marker == 0xFF || (marker >= 0xD0 && marker <= 0xD7)) {
            ++pos;      // scan data, a stuffed byte or a restart marker
            continue;
        }
        if (marker == 0xD9)
            return pos + 2;
        if (pos + 4 > size)
            return 0;
        pos += 2 + static_cast<DWORD>(data[pos + 2] << 8 | data[pos + 3]);
    }
    return 0;
}

struct NewPicture {
    DWORD width = 0, height = 0;
    const BYTE* thumb = NULL;
    DWORD thumbSize = 0;
};

// The sizes of the Exif IFD and the orientation of IFD0 describe the new
// picture.
int NewPictureHook(tagOUTBUF*, IIF_EXIF::tagIFDE* written, BOOL intel, const CTiffFormat*,
                   const IIF_EXIF::tagIFDE* sourceEntry, DWORD parentTag, const tagTAGNODE*,
                   void* context)
{
    const NewPicture* picture = static_cast<const NewPicture*>(context);
    WORD tag = Get16(&sourceEntry->wTag, intel), type = Get16(&sourceEntry->wType, intel);
    DWORD value;
    if (parentTag == TAG_EXIF_IFD && tag == TAG_PIXEL_X_DIMENSION)
        value = picture->width;
    else if (parentTag == TAG_EXIF_IFD && tag == TAG_PIXEL_Y_DIMENSION)
        value = picture->height;
    else if (parentTag == 0 && tag == TAG_ORIENTATION)
        value = 1;
    else
        return 0;
    if (type != IFDE_TYPE_SHORT && type != IFDE_TYPE_LONG)
        return 0;
    BYTE* e = reinterpret_cast<BYTE*>(written);
    memcpy(e, sourceEntry, 4);
    Put32(e + 4, 1, intel);
    memset(e + 8, 0, 4);
    if (type == IFDE_TYPE_SHORT)
        Put16(e + 8, static_cast<WORD>(value), intel);
    else
        Put32(e + 8, value, intel);
    return 1;
}

// The copy of the old Exif block with the new picture's thumbnail in place
// of the old one (the old one stays when the new file has none).
class CNewPictureCopier : public CJpegCopier {
public:
    explicit CNewPictureCopier(const NewPicture& picture) : m_picture(picture) {}

    bool Copy(tagOUTBUF* out, const ExifSegment& exif, DWORD bodySize)
    {
        return CopyExifSegment(out, exif, bodySize, NULL, NewPictureHook,
                               const_cast<NewPicture*>(&m_picture));
    }

    void OnIFDWritten(tagOUTBUF* out, BOOL intel, DWORD writtenIfd, DWORD parentTag,
                      const CSourceTiff& src, const BYTE* srcIfd) override
    {
        const BYTE* format = srcIfd && parentTag == 0 ? src.FindEntry(srcIfd, TAG_JPEG_IF_OFFSET) : NULL;
        const BYTE* length = format ? src.FindEntry(srcIfd, TAG_JPEG_IF_BYTE_COUNT) : NULL;
        if (!length || !m_picture.thumb) {
            CJpegCopier::OnIFDWritten(out, intel, writtenIfd, parentTag, src, srcIfd);
            return;
        }
        DWORD at = out->dwUsed;
        BYTE* dst = OutAppend(out, m_picture.thumbSize);
        if (!dst)
            return;
        memcpy(dst, m_picture.thumb, m_picture.thumbSize);
        PutEntryIntegers(out, WrittenEntryOf(writtenIfd, srcIfd, format), intel, {at});
        PutEntryIntegers(out, WrittenEntryOf(writtenIfd, srcIfd, length), intel, {m_picture.thumbSize});
    }

private:
    const NewPicture& m_picture;
};

bool Append(tagOUTBUF* out, const BYTE* data, UINT64 size)
{
    if (size > 0xFFFFFFFFu)
        return false;
    BYTE* dst = OutAppend(out, static_cast<DWORD>(size));
    if (!dst)
        return size == 0 && !out->bOverflow;
    memcpy(dst, data, static_cast<size_t>(size));
    return true;
}

}

namespace {

// KemCarryJpegSegments; with keepCodedExif the Exif segment is coded's own,
// as it was written, in the place of source's (first when source has none).
HRESULT Carry(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source, const CImgFormat* coded, bool keepCodedExif)
{
    if (!out || !source || !coded || !source->GetBaseAddr() || !coded->GetBaseAddr())
        return E_FAIL;
    const BYTE* old = static_cast<const BYTE*>(source->GetBaseAddr());
    const BYTE* now = static_cast<const BYTE*>(coded->GetBaseAddr());
    UINT64 oldSize = source->GetDataSize(), nowSize = coded->GetDataSize();
    std::vector<Segment> kept, tables;
    UINT64 oldScan = 0, nowScan = 0;
    if (!SegmentsBeforeScan(old, oldSize, &kept, &oldScan) ||
        !SegmentsBeforeScan(now, nowSize, &tables, &nowScan))
        return E_FAIL;
    UINT64 oldEnd = EndOfPicture(old, oldSize, oldScan), nowEnd = EndOfPicture(now, nowSize, nowScan);
    NewPicture picture;
    for (const Segment& s : tables) {
        BYTE marker = s.p[1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC &&
            s.size >= 9) {
            picture.height = static_cast<DWORD>(s.p[5] << 8 | s.p[6]);
            picture.width = static_cast<DWORD>(s.p[7] << 8 | s.p[8]);
        }
    }
    void* thumb = NULL;
    int thumbSize = 0;
    if (coded->GetSecondaryImagePtr(&thumb, &thumbSize) == S_OK && thumb && thumbSize > 0) {
        picture.thumb = static_cast<const BYTE*>(thumb);
        picture.thumbSize = static_cast<DWORD>(thumbSize);
    }
    if (!oldEnd || !nowEnd || !picture.width || !picture.height ||
        !OutReserve(out, static_cast<DWORD>(std::min<UINT64>(oldSize + nowSize + 0x20000, COPY_RESERVE))))
        return E_FAIL;
    ExifSegment exif, codedExif;
    const BYTE* exifMarker = FindExifSegment(old, oldSize, &exif) ? exif.marker : NULL;
    const Segment* own = NULL;
    if (keepCodedExif && FindExifSegment(now, nowSize, &codedExif))
        for (const Segment& s : tables)
            if (s.p == codedExif.marker)
                own = &s;
    CNewPictureCopier copier(picture);
    bool ok = Append(out, old, 2);
    if (own && !exifMarker)
        ok = ok && Append(out, own->p, own->size);
    // The old file's own segments in their order, then the new picture's
    // tables, frame and scans, then what followed the old end of picture.
    for (const Segment& s : kept) {
        if (!KeptSegment(s.p[1]) || (keepCodedExif && !own && s.p == exifMarker))
            continue;
        if (s.p == exifMarker)
            ok = ok && (own ? Append(out, own->p, own->size) : copier.Copy(out, exif, s.size - 4));
        else
            ok = ok && Append(out, s.p, s.size);
    }
    for (const Segment& s : tables)
        if (!KeptSegment(s.p[1]))
            ok = ok && Append(out, s.p, s.size);
    ok = ok && Append(out, now + nowScan, nowEnd - nowScan) && Append(out, old + oldEnd, oldSize - oldEnd);
    return ok && !out->bOverflow ? S_OK : E_FAIL;
}

}

HRESULT KemCarryJpegSegments(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source, const CImgFormat* coded)
{
    return Carry(out, source, coded, false);
}

HRESULT KemCarryJpegSegmentsKeeping(IIF_EXIF::tagOUTBUF* out, const CImgFormat* source, const CImgFormat* coded,
                                 BOOL keepCodedExif)
{
    return Carry(out, source, coded, keepCodedExif != FALSE);
}

BOOL KemCarryJpegSegmentsFile(const char* source, const char* saved, BOOL keepSavedExif)
{
    IIF_EXIF::tagOUTBUF out = {};
    {
        CImgFile old, coded;
        if (!source || !saved || old.MapToMemory(source, 0) != S_OK || coded.MapToMemory(saved, 0) != S_OK)
            return FALSE;
        const BYTE* a = static_cast<const BYTE*>(old.GetBaseAddr());
        const BYTE* b = static_cast<const BYTE*>(coded.GetBaseAddr());
        if (old.GetDataSize() < 2 || a[0] != 0xFF || a[1] != 0xD8 || coded.GetDataSize() < 2 || b[0] != 0xFF ||
            b[1] != 0xD8)
            return TRUE;
        if (Carry(&out, &old, &coded, keepSavedExif != FALSE) != S_OK) {
            OutRelease(&out);
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
    }
    BOOL ok = KemReplaceFileBytes(saved, "tr2", out.pBase, out.dwUsed);
    DWORD error = GetLastError();
    OutRelease(&out);
    SetLastError(ok ? 0 : error);
    return ok;
}
