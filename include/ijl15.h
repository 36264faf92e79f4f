// The four-call JPEG library "ijl15.dll": decode a JPEG stream (from memory
// or a file) into DIB rows, whole or at 1/2, 1/4 and 1/8 of its size, and
// encode DIB rows into a JPEG stream. Callers load the library by name and
// look the four calls up with GetProcAddress; the typedefs below are the
// shapes to cast them to.
//
// Use: ijlInit on a properties record (it sets every member to its default),
// fill the JPG... members that name the stream, ijlRead with a ...READPARAMS
// type to learn the frame, fill the DIB... members that describe the output
// rows, ijlRead again with a ...READWHOLEIMAGE or reduced type, ijlFree.
#ifndef IJL15_H
#define IJL15_H

#include <windows.h>
#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// Results. Zero is success, every failure is negative.
typedef enum {
    IJL_OK = 0,
    IJL_BAD_ARGUMENT = -1,        // null record, unknown I/O type, bad DIB description
    IJL_NOT_INITIALISED = -2,     // the record has not been through ijlInit
    IJL_BAD_STREAM = -3,          // the stream is not a JPEG the library can read
    IJL_BUFFER_TOO_SMALL = -4,    // the encoded stream does not fit JPGSizeBytes
    IJL_OUT_OF_MEMORY = -5,
    IJL_CODEC_MISSING = -6,       // kept for callers; the library carries its codec and never returns it
    IJL_FILE_ERROR = -7,          // JPGFile cannot be read or written
    IJL_UNSUPPORTED = -8,         // a colour or channel combination the library lacks
} IJLERR;

// What ijlRead and ijlWrite do; the JFILE types work on JPGFile, the JBUFF
// types on JPGBytes and JPGSizeBytes.
typedef enum {
    IJL_JFILE_READPARAMS = 0,
    IJL_JBUFF_READPARAMS = 1,
    IJL_JFILE_READWHOLEIMAGE = 2,
    IJL_JBUFF_READWHOLEIMAGE = 3,
    IJL_JFILE_WRITEWHOLEIMAGE = 8,
    IJL_JBUFF_WRITEWHOLEIMAGE = 9,
    IJL_JFILE_READONEHALF = 14,
    IJL_JBUFF_READONEHALF = 15,
    IJL_JFILE_READONEQUARTER = 16,
    IJL_JBUFF_READONEQUARTER = 17,
    IJL_JFILE_READONEEIGHTH = 18,
    IJL_JBUFF_READONEEIGHTH = 19,
} IJLIOTYPE;

// Colour of the stream (JPGColor) and of the rows (DIBColor).
typedef enum {
    IJL_RGB = 1,      // rows: red, green, blue (a fourth byte with 4 channels)
    IJL_BGR = 2,      // rows: blue, green, red (a fourth byte with 4 channels)
    IJL_YCBCR = 3,    // stream: colour; as a row colour it means BGR
    IJL_G = 4,        // grey
    IJL_OTHER = 255,  // stream: four-component (CMYK); as a row colour it means BGR
} IJL_COLOR;

// Chroma subsampling of the stream (JPGSubsampling).
typedef enum {
    IJL_NONE = 0,     // 4:4:4, or a grey stream
    IJL_411 = 1,      // chroma halved both ways (4:2:0)
    IJL_422 = 2,      // chroma halved across
    IJL_SUBSAMPLING_OTHER = 255,
} IJL_JPGSUBSAMPLING;

// The library's own part of the record. Callers leave it alone except for
// bUpsampleSmooth, which decoders set to 1 to ask for interpolated chroma
// upsampling (the library always upsamples that way; the member is kept so
// that callers which set it find it where they expect it).
typedef struct {
    DWORD dwInitMark;            // set by ijlInit, cleared by ijlFree
    DWORD dwReserved0;
    BYTE abReserved[14316];
    DWORD bUpsampleSmooth;       // at byte 14388 of the whole record (32-bit)
    BYTE abReserved2[60];
} JPEG_PROPERTIES;

typedef struct {
    // Output rows of a read, input rows of a write.
    BYTE* DIBBytes;
    DWORD DIBWidth;
    int DIBHeight;               // negative: bottom-up rows (a DIB's order)
    DWORD DIBPadBytes;           // bytes after each row's pixels
    DWORD DIBChannels;           // 1, 3 or 4 bytes a pixel
    IJL_COLOR DIBColor;
    // The stream.
    const char* JPGFile;
    BYTE* JPGBytes;
    DWORD JPGSizeBytes;
    DWORD JPGWidth;              // filled by a params read; given for a write
    DWORD JPGHeight;
    DWORD JPGChannels;
    IJL_COLOR JPGColor;
    IJL_JPGSUBSAMPLING JPGSubsampling;
    DWORD jquality;              // 1 to 100, for writing
    DWORD dwReserved[1];
    JPEG_PROPERTIES jprops;
} JPEG_CORE_PROPERTIES;

#ifndef _WIN64
typedef char ijl_offset_check[offsetof(JPEG_CORE_PROPERTIES, jprops.bUpsampleSmooth) == 14388 ? 1 : -1];
#endif

#define IJL_INIT_MARK 0x4A50474CUL

typedef int (__stdcall *PFN_ijlInit)(JPEG_CORE_PROPERTIES* props);
typedef int (__stdcall *PFN_ijlFree)(JPEG_CORE_PROPERTIES* props);
typedef int (__stdcall *PFN_ijlRead)(JPEG_CORE_PROPERTIES* props, int ioType);
typedef int (__stdcall *PFN_ijlWrite)(JPEG_CORE_PROPERTIES* props, int ioType);

#ifdef IJL15_BUILDING
__declspec(dllexport) int __stdcall ijlInit(JPEG_CORE_PROPERTIES* props);
__declspec(dllexport) int __stdcall ijlFree(JPEG_CORE_PROPERTIES* props);
__declspec(dllexport) int __stdcall ijlRead(JPEG_CORE_PROPERTIES* props, int ioType);
__declspec(dllexport) int __stdcall ijlWrite(JPEG_CORE_PROPERTIES* props, int ioType);
#endif

#ifdef __cplusplus
}
#endif

#endif
