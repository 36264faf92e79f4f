// The output block of the picture writers (IIF_EXIF::tagOUTBUF).
#ifndef TAGREAD2_OUTBUF_H
#define TAGREAD2_OUTBUF_H

#include "../tagread2_internal.h"
#include <tagwrite.h>

using IIF_EXIF::tagOUTBUF;
using IIF_EXIF::tagTAGNODE;

// Reserves size bytes of address space; false when it cannot.
bool OutReserve(tagOUTBUF* out, DWORD size);
void OutRelease(tagOUTBUF* out);
// Room for n more bytes at the end, zeroed, the end advanced by n (by n
// rounded up to even when even is set); null (and bOverflow set) when the
// reservation would be passed.
BYTE* OutAppend(tagOUTBUF* out, DWORD n, bool even = false);
// The bytes at offset, already written.
inline BYTE* OutAt(tagOUTBUF* out, DWORD offset) { return out->pBase + offset; }
// A block that continues at the end of out, with its own offset 0 there
// (the TIFF structure inside a JPEG segment); OutJoin takes its bytes back.
tagOUTBUF OutSub(const tagOUTBUF* out);
void OutJoin(tagOUTBUF* out, const tagOUTBUF& sub);
// Writes the block to a file through a temporary file beside it and a
// rename; false (last error set) leaves an existing file untouched.
bool OutWriteFile(const tagOUTBUF* out, const char* path);

#endif
