// Records exchanged between the plug-in managers and the media plug-ins:
// client and plug-in information, format records, picture, movie and sound
// information, Exif items and the callbacks. Texts in records are owned by
// the side that filled them (the plug-in, unless said otherwise).
#ifndef PLGREC_H
#define PLGREC_H

#include <windows.h>
#include "kemdefs.h"

// Kind flags of CMediaImportPlgMgr::IsSupported and its result.
#define PLGMEDIA_IMAGE        0x0001
#define PLGMEDIA_MOVIE        0x0002
#define PLGMEDIA_SOUND        0x0004
#define PLGMEDIA_BYEXTENSION  0x8000

// Units of the movie position and snapshot operations.
#define PLGPOS_TIME   0
#define PLGPOS_FRAME  1

// Version of the client handed to every plug-in's Init.
#define PLG_CLIENT_VERSION  400

// An Exif or TIFF tag number; 0x0200 to 0x0209 name maker-note items.
typedef DWORD PLG_EXIFTAGID;

// Progress of decoding and saving: (done, total, user value); a nonzero
// answer cancels.
typedef int (CALLBACK *PLGPROGRESSPROC)(int nDone, int nTotal, LONG_PTR lUser);
// Playback position: (position ms, length ms, user value); the answer is
// not read.
typedef int (CALLBACK *PLGPLAYPROC)(DWORD dwPosition, DWORD dwLength, LONG_PTR lUser);

struct PLG_CLIENTINFO {
    DWORD dwVersion;            // 400
    const char* lpszProduct;    // "Lumetra Duvuzo"
    const char* lpszMaker;      // "NORVANE ZEZARER CO,.LTD."
};

struct PLG_PLGINFO {
    DWORD dwValue[3];           // 1, 1, 1 or 0; nobody reads them
    const char* lpszDescription;
    const char* lpszMaker;
    HINSTANCE hInstance;        // function plug-ins fill it
};

// Format record of an image import plug-in. Movie and sound records start
// with the same seven fields; every import record is found by its size.
typedef struct tagPLGIP_FORMATINFO {
    DWORD dwSize;               // size of this record in bytes
    DWORD dwFormatID;           // the plug-in's own number of the format
    const char* lpszDescription;
    const char* lpszFormatName; // "JPG", "TIF", ...
    const char* lpszExtension;  // "*.jpg;*.jpeg;*.jpe"
    const char* lpszTypeName;   // compared case-insensitively by callers
    const char* lpszMimeType;
} PLGIP_FORMATINFO;

struct PLGMIP_FORMATINFO {
    DWORD dwSize;
    DWORD dwFormatID;
    const char* lpszDescription;
    const char* lpszFormatName;
    const char* lpszExtension;
    const char* lpszTypeName;   // beginning "MOV": a QuickTime movie
    const char* lpszMimeType;
    DWORD dwFlags[3];
};

struct PLGSIP_FORMATINFO {
    DWORD dwSize;
    DWORD dwFormatID;
    const char* lpszDescription;
    const char* lpszFormatName;
    const char* lpszExtension;
    const char* lpszTypeName;
    const char* lpszMimeType;
    DWORD dwFlags;
};

// Export format records lie back to back at a fixed stride of
// sizeof(PLGIXP_FORMATINFO); only the fields from dwFormatID to
// lpszTypeName are read by the system.
struct PLGIXP_FORMATINFO {
    DWORD dwSize;
    DWORD dwFormatID;
    const char* lpszDescription;
    const char* lpszFormatName;
    const char* lpszExtension;
    const char* lpszTypeName;   // "BMP" for the wallpaper's format
    DWORD dwValue[2];
};

// Flags of PLGIIP_IMAGEINFO.
#define PLGIIP_INFO_THUMBNAIL  0x0001
#define PLGIIP_INFO_EXIF       0x0002

struct PLGIIP_IMAGEINFO {
    DWORD dwFormatID;
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwBitCount;           // 1..32; 34, 36, 40 for 2-, 4-, 8-bit grey
    DWORD dwFlags;
};

// One Exif item: values of up to 12 bytes lie in place in host byte order,
// longer ones (and texts) are a pointer owned by the plug-in until the
// handle is closed. The record keeps its 24-byte layout on every build.
#pragma pack(push, 4)
struct PLGIIP_EXIFINFO {
    PLG_EXIFTAGID dwTag;
    DWORD dwType;               // TIFF field type: 1 BYTE .. 10 SRATIONAL
    DWORD dwCount;
    union {
        BYTE b[12];
        WORD w[6];
        SHORT s[6];
        DWORD dw[3];
        LONG l[3];
        void* p;
        const char* psz;
    } value;
};
#pragma pack(pop)
typedef PLGIIP_EXIFINFO PLGIXP_EXIFINFO;

// Flags of tagPLGIIP_GETIMAGE2PARAM.
#define PLGIIP_GETIMAGE2_CLEARALPHA  0x0001
// The caller takes the picture reduced in the decoder by up to the factor in
// dwReserved (2, 4 or 8): a JPEG comes at its frame size divided by that
// factor and rounded up. A plug-in that cannot reduce gives it whole.
#define PLGIIP_GETIMAGE2_REDUCE      0x0002

// Flags of an export plug-in's SaveImage with a picture, for a file that is
// written once: UPRIGHT marks it upright (Exif orientation 1) where its
// format keeps Exif data; KEEPSOURCE gives a JPEG everything else the Exif
// buffer's own JPEG file held (segments, the Exif block copied with the new
// sizes and thumbnail, what followed the picture), with KEEPWRITTENEXIF
// keeping the Exif block written from the buffer instead of the file's.
#define PLGIXP_SAVE_UPRIGHT          0x0010
#define PLGIXP_SAVE_KEEPSOURCE       0x0020
#define PLGIXP_SAVE_KEEPWRITTENEXIF  0x0040

typedef struct tagPLGIIP_GETIMAGE2PARAM {
    DWORD dwSize;               // size of the record
    DWORD dwReserved;           // 0; with PLGIIP_GETIMAGE2_REDUCE the reduction
    PLGPROGRESSPROC pfnProgress;// null: no progress
    LONG_PTR lUser;             // handed to pfnProgress
    DWORD dwBitCount;           // 24 or 32 (low 16 bits used)
    DWORD dwRotation;           // 0 none, 1 quarter turn ccw, 2 half, 3 quarter cw
    DWORD dwFlags;
} PLGIIP_GETIMAGE2PARAM;

// Track flags of PLGMIP_MOVIEINFO.
#define PLGMIP_TRACK_VIDEO  0x0001
#define PLGMIP_TRACK_SOUND  0x0002
#define PLGMIP_TRACK_OTHER  0x0004

struct PLGMIP_MOVIEINFO {
    DWORD dwFormatID;
    DWORD dwLength;             // milliseconds
    DWORD dwFrameRate;          // frames per second x 1000, 0 when unknown
    DWORD dwWidth;
    DWORD dwHeight;
    DWORD dwBitCount;
    const char* lpszCreationDate; // Exif date text or KEM_EXIF_DATE_NONE
    DWORD dwTracks;
};

struct PLGSIP_SOUNDINFO {
    DWORD dwFormatID;
    DWORD dwLength;             // milliseconds
    DWORD dwBitsPerSample;
    DWORD dwSampleRate;         // Hz
    DWORD dwChannelMode;        // 0 stereo, 3 mono
    const char* lpszTitle;
    const char* lpszArtist;
    const char* lpszAlbum;
    const char* lpszComment;
    DWORD dwReserved;
};

struct PLGSIP_SOUNDSTATUS {
    DWORD dwPlaying;            // 1 while the sound plays
};

#ifndef _WIN64
static_assert(sizeof(PLG_CLIENTINFO) == 12, "PLG_CLIENTINFO");
static_assert(sizeof(PLG_PLGINFO) == 24, "PLG_PLGINFO");
static_assert(sizeof(PLGIP_FORMATINFO) == 28, "tagPLGIP_FORMATINFO");
static_assert(sizeof(PLGMIP_FORMATINFO) == 40, "PLGMIP_FORMATINFO");
static_assert(sizeof(PLGSIP_FORMATINFO) == 32, "PLGSIP_FORMATINFO");
static_assert(sizeof(PLGIXP_FORMATINFO) == 32, "PLGIXP_FORMATINFO");
static_assert(sizeof(PLGIIP_GETIMAGE2PARAM) == 28, "tagPLGIIP_GETIMAGE2PARAM");
static_assert(sizeof(PLGMIP_MOVIEINFO) == 32, "PLGMIP_MOVIEINFO");
static_assert(sizeof(PLGSIP_SOUNDINFO) == 40, "PLGSIP_SOUNDINFO");
#endif
static_assert(sizeof(PLGIIP_IMAGEINFO) == 20, "PLGIIP_IMAGEINFO");
static_assert(sizeof(PLGIIP_EXIFINFO) == 24, "PLGIIP_EXIFINFO");

#endif
