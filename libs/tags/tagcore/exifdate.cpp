/*
 * Finds the shooting date by narrowing down a block of bytes: JPEG or bare TIFF, then the first
 * IFD, the Exif IFD and the date entry. The file reader only fills a buffer and hands it to the
 * memory parser, which bounds the text. A second read happens only when the first cannot settle
 * the matter.
 */
#include "exifdate.h"
#include "exifsegment.h"
#include "tiffreader.h"
#include <string.h>
#include <vector>

namespace {

bool IsJpegHead(const BYTE* data, UINT64 size) { return size >= 4 && data[0] == 0xFF && data[1] == 0xD8; }

}  // namespace

int FindExifDateTimeOriginal(const void* data, UINT64 size, char text[20])
{
    text[0] = 0;
    const BYTE* head = static_cast<const BYTE*>(data);
    const BYTE* tiffData = NULL;
    UINT64 tiffSize = 0;
    // The size is tested before any byte is read, so an empty buffer ends in the last branch.
    if (IsJpegHead(head, size)) {
        ExifSegment segment;
        if (!FindExifSegment(head, size, &segment))
            return 0;
        tiffData = segment.tiff;
        tiffSize = segment.tiffSize;
    } else if (size >= 8 && ((head[0] == 'I' && head[1] == 'I') || (head[0] == 'M' && head[1] == 'M'))) {
        tiffData = head;
        tiffSize = size;
    } else {
        return 0;
    }
    CTiffReader tiff(tiffData, tiffSize);
    const BYTE* ifd0 = tiff.FirstIfd();
    const BYTE* exif = ifd0 ? tiff.SubIfd(tiff.FindEntry(ifd0, TAG_EXIF_IFD)) : NULL;
    const BYTE* entry = exif ? tiff.FindEntry(exif, TAG_DATE_TIME_ORIGINAL) : NULL;
    UINT64 bytes = 0;
    const BYTE* value = entry ? tiff.Value(entry, &bytes) : NULL;
    if (!value)
        return 0;
    // At most 19 characters leave room for the closing zero in text[20]; an empty value returns 0
    // like a missing one.
    size_t n = strnlen(reinterpret_cast<const char*>(value), static_cast<size_t>(bytes < 19 ? bytes : 19));
    memcpy(text, value, n);
    text[n] = 0;
    return static_cast<int>(n);
}

int ReadExifDateTimeOriginal(HANDLE file, char text[20])
{
    std::vector<BYTE> head(EXIF_DATE_HEAD_BYTES);
    DWORD got = 0;
    if (!ReadFile(file, head.data(), static_cast<DWORD>(head.size()), &got, NULL))
        got = 0;
    head.resize(got);
    ExifSegment segment;
    // A short first read means the file has ended, so only a full head is extended.
    if (got == EXIF_DATE_HEAD_BYTES && IsJpegHead(head.data(), got) && !FindExifSegment(head.data(), got, &segment)) {
        head.resize(EXIF_DATE_FAR_HEAD_BYTES);
        DWORD more = 0;
        // Continues at the file position and appends at got, keeping the stream contiguous.
        if (!ReadFile(file, head.data() + got, static_cast<DWORD>(head.size()) - got, &more, NULL))
            more = 0;
        got += more;
        head.resize(got);
    }
    return FindExifDateTimeOriginal(head.data(), head.size(), text);
}
