// Where a JPEG stream keeps its Exif block.
#ifndef TAGCORE_EXIFSEGMENT_H
#define TAGCORE_EXIFSEGMENT_H

#include <windows.h>

// The Exif APP1 segment of a JPEG stream.
struct ExifSegment {
    const BYTE* marker;     // FF E1
    const BYTE* tiff;       // the TIFF header, 10 bytes behind the marker
    UINT64 tiffSize;        // up to the segment's end, cut at the data's end
};

// The segments are walked from SOI by their lengths up to the first SOS
// (or EOI); the first APP1 whose identifier is "Exif" and a zero byte (case
// ignored; the pad byte behind it is not looked at) is the Exif segment,
// wherever it stands among the others. False when there is none before
// the walk stops, also when a marker is not where a length led.
bool FindExifSegment(const void* data, UINT64 size, ExifSegment* out);

#endif
