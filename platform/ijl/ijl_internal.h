// Private declarations shared by the files of the JPEG library.
#ifndef IJL_INTERNAL_H
#define IJL_INTERNAL_H

#define IJL15_BUILDING
#include <ijl15.h>
#include <vector>

// The frame header of a stream, read without decoding.
struct IjlFrameInfo {
    DWORD width = 0;
    DWORD height = 0;
    DWORD channels = 0;
    IJL_COLOR color = IJL_OTHER;
    IJL_JPGSUBSAMPLING subsampling = IJL_SUBSAMPLING_OTHER;
};

// Reads the frame header (SOFn) of the stream; false when none is found
// inside the bytes. truncated (when given) tells whether the bytes ended
// before the frame header or inside it, so that more of the stream may
// still hold it.
bool IjlParseFrame(const BYTE* data, size_t size, IjlFrameInfo* info, bool* truncated = nullptr);

// Decodes the stream and writes it, reduced by factor (1, 2, 4 or 8) in the
// DCT, into the DIB rows that props describes.
int IjlDecodeToDib(JPEG_CORE_PROPERTIES* props, const BYTE* data, size_t size, int factor);

// Encodes the DIB rows that props describes into the buffer, or into the
// file when path is not null.
int IjlEncodeDib(JPEG_CORE_PROPERTIES* props, BYTE* out, DWORD outSize, const char* path);

// The bytes of the file a record names, kept by the record from its first
// read until ijlFree (or a read of another file): a params read reads only
// the head of the file up to the frame header, a decode reads the rest,
// so a params read and a decode on one record read the file once.
// Returns false when the file cannot be read; the bytes stay the record's.
bool IjlFileHead(JPEG_CORE_PROPERTIES* props, const BYTE** data, size_t* size, IjlFrameInfo* info);
bool IjlFileWhole(JPEG_CORE_PROPERTIES* props, const BYTE** data, size_t* size);
// Forgets the record's file bytes.
void IjlFileRelease(JPEG_CORE_PROPERTIES* props);

#endif
