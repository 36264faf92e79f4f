// "SlideData.ksd": the slide show handed to the screen saver. All numbers
// are 32-bit little-endian; the header is followed by one index pair per
// picture and then the pictures' JPEG streams, whole, in order, without
// padding. Written by the slide show plug-in, read by the saver program.
#ifndef SLIDEDATA_H
#define SLIDEDATA_H

#include <windows.h>
#include <string.h>

#define SLIDEDATA_MAGIC "slid"

struct tagSlideDataHeader {
    char magic[4];          // "slid"
    DWORD dwHeaderSize;     // 32 + 8 n: where the first picture starts
    DWORD dwFrameTime;      // milliseconds a picture is shown
    DWORD dwTotalTime;      // milliseconds of the whole show; 0 when none
    DWORD dwTransition;     // transition code; 0 random
    DWORD dwCount;          // n, the number of pictures
    DWORD dwReserved[2];    // 0
};

struct tagSlideDataEntry {
    DWORD dwOffset;         // from the start of the file
    DWORD dwLength;         // bytes of JPEG data
};

#ifdef __cplusplus
static_assert(sizeof(tagSlideDataHeader) == 32, "SlideData.ksd header is 32 bytes");
static_assert(sizeof(tagSlideDataEntry) == 8, "SlideData.ksd index pair is 8 bytes");

// Checks the header and index of a whole file held in memory before any
// of it is used: the magic, at least one picture, and a header size that is
// exactly 32 + 8 n and lies inside the file. Counts are bounded by the
// file's size, so a forged count never makes a reader walk past the end.
// On success *header points into data and the index follows it.
inline bool SlideDataCheck(const BYTE* data, ULONGLONG size, const tagSlideDataHeader** header)
{
    if (header)
        *header = nullptr;
    if (!data || size < sizeof(tagSlideDataHeader))
        return false;
    const tagSlideDataHeader* h = (const tagSlideDataHeader*)data;
    if (memcmp(h->magic, SLIDEDATA_MAGIC, 4) != 0)
        return false;
    ULONGLONG n = h->dwCount;
    if (n == 0 || n > (size - sizeof(tagSlideDataHeader)) / sizeof(tagSlideDataEntry))
        return false;
    if (h->dwHeaderSize != sizeof(tagSlideDataHeader) + n * sizeof(tagSlideDataEntry))
        return false;
    if (header)
        *header = h;
    return true;
}

// Picture i of a checked file: its JPEG bytes when they lie after the index
// and inside the file and begin with the start-of-image marker; null else.
inline const BYTE* SlideDataPicture(const BYTE* data, ULONGLONG size, const tagSlideDataHeader* h, DWORD i,
                                    DWORD* length)
{
    if (length)
        *length = 0;
    if (!data || !h || i >= h->dwCount)
        return nullptr;
    const tagSlideDataEntry* e = (const tagSlideDataEntry*)(data + sizeof(tagSlideDataHeader)) + i;
    ULONGLONG at = e->dwOffset, len = e->dwLength;
    if (at < h->dwHeaderSize || len < 4 || at > size || len > size - at)
        return nullptr;
    if (data[at] != 0xFF || data[at + 1] != 0xD8)
        return nullptr;
    if (length)
        *length = (DWORD)len;
    return data + at;
}
#endif

#endif
