/*
 * Walks a JPEG's segments by their length fields and hands back pointers into the caller's data,
 * which must outlive the result.
 */
#include "exifsegment.h"
#include <string.h>

bool FindExifSegment(const void* data, UINT64 size, ExifSegment* out)
{
    const BYTE* b = static_cast<const BYTE*>(data);
    if (!b || size < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    UINT64 pos = 2;
    // Unsigned, so pos must never pass size; the check after each jump ensures it.
    while (size - pos >= 4) {
        if (b[pos] != 0xFF)
            return false;
        if (b[pos + 1] == 0xFF) {       // a fill byte before the marker
            ++pos;
            continue;
        }
        BYTE code = b[pos + 1];
        if (code == 0xDA || code == 0xD9)
            return false;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {   // markers without a length
            pos += 2;
            continue;
        }
        UINT64 length = (UINT64)(b[pos + 2] << 8 | b[pos + 3]);
        if (length < 2)
            return false;
        // The length counts its own two bytes but not the marker: at pos 2, length 16 ends at 20.
        UINT64 end = pos + 2 + length;
        // Both minimums keep the ten header bytes inside segment and data, so tiffSize cannot wrap
        // below 0.
        if (code == 0xE1 && length >= 8 && size - pos >= 10 &&
            _strnicmp(reinterpret_cast<const char*>(b + pos + 4), "Exif", 4) == 0 && b[pos + 8] == 0) {
            out->marker = b + pos;
            out->tiff = b + pos + 10;
            out->tiffSize = (end < size ? end : size) - (pos + 10);
            return true;
        }
        pos = end;
        if (pos > size)
            return false;
    }
    return false;
}
