// A whole development: a camera raw file on disk becomes a DIB section,
// band by band, with progress and cancel, then turned as asked.
#ifndef CAMRAW_RAWDEVELOP_H
#define CAMRAW_RAWDEVELOP_H

#include <plgrec.h>

// The tag library's DIB routines, compiled into this module
// (libs/tags/tagread2/dib_make.cpp, dib_pixels.cpp): a bottom-up DIB section
// of 24 or 32 bits (null when it cannot be made); turns of bottom-up rows
// padded to 4 bytes.
HBITMAP MakeDibSection(int width, int height, int bitCount, void** bits);
int RotateDIBBits90(void* dst, int dstBytes, int dstWidth, int dstHeight, const void* src,
                    int srcBytes, int code);
int RotateDIBBits180(void* bits, int bytes, int width, int height);

namespace RawDeveloper {

// Output rows developed per band (and per progress step).
const int BAND_ROWS = 32;

// Prefix of the work file that a 12-bit raw file is expanded into.
#define RAW_WORKFILE_PREFIX "lmr"

// Develops the raw file at path into a bottom-up DIB section of
// param->dwBitCount (24 or 32) bits, turned by param->dwRotation; the
// caller owns it. The tone curves are the resources of curveModule.
// Returns null with the thread's last error set on failure:
// ERROR_CANCELLED when the progress callback stopped it,
// ERROR_RESOURCE_NAME_NOT_FOUND without the tone curves,
// ERROR_INVALID_DATA for a file that cannot be developed,
// ERROR_INVALID_PARAMETER for a bit count other than 24 or 32. No work
// file is left behind in any case.
HBITMAP DevelopRawFile(const char* path, const PLGIIP_GETIMAGE2PARAM* param, HMODULE curveModule);

}

#endif
