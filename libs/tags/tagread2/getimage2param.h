// The get-image request of the plug-in contract (tagPLGIIP_GETIMAGE2PARAM),
// from the plug-in records' header when it is there.
#ifndef GETIMAGE2PARAM_H
#define GETIMAGE2PARAM_H

#if __has_include(<plgrec.h>)
#include <plgrec.h>
#else
#include <windows.h>
typedef struct tagPLGIIP_GETIMAGE2PARAM {
    DWORD dwSize;
    DWORD dwReserved;
    void* pfnProgress;
    LONG_PTR lUser;
    DWORD dwBitCount;       // 24 or 32
    DWORD dwRotation;       // 0 none, 1 quarter turn ccw, 2 half, 3 quarter cw
    DWORD dwFlags;          // bit 0: clear the fourth byte of 32-bit pixels
} PLGIIP_GETIMAGE2PARAM;
#define PLGIIP_GETIMAGE2_REDUCE 0x0002  // dwReserved: the reduction the caller takes (2, 4 or 8)
#endif

#endif
