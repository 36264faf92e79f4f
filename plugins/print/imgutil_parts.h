// What the picture routines of imgutil_*.cpp share among themselves (not
// for callers: their functions are in imgutil.h): the Exif tags read, and
// small helpers on DIB sections and pixel blocks.
#ifndef HARDCOPY_IMGUTIL_PARTS_H
#define HARDCOPY_IMGUTIL_PARTS_H

#include "imgutil.h"
#include "pixelops.h"
#include <plghub1.h>
#include <stdlib.h>
#include <string.h>

namespace imgparts {

enum { kTagOrientation = 274, kTagMaker = 271, kTagModel = 272, kTagExposure = 33434, kTagFNumber = 33437,
       kTagISO = 34855, kTagDateOriginal = 36867, kTagFocalLength = 37386, kTagComment = 37510,
       kTagGainControl = 41991, kTagExifVersion = 0x9000, kItemSensorDiagonal = 517 };

inline bool ReadTag(CMediaImportPlgMgr* manager, void* image, DWORD tag, PLGIIP_EXIFINFO* item)
{
    memset(item, 0, sizeof *item);
    return manager->GetExifInfo(image, (PLG_EXIFTAGID)tag, item);
}

inline bool DibOf(HBITMAP bitmap, DIBSECTION* dib)
{
    return bitmap && GetObjectA(bitmap, sizeof *dib, dib) == sizeof *dib && dib->dsBm.bmBits;
}

inline size_t BlockSize(const BITMAPINFOHEADER& h)
{
    return GetDibBlockSize(h);
}

inline BYTE* CopyBlock(const void* pixels, size_t size)
{
    BYTE* copy = (BYTE*)malloc(size ? size : 1);
    if (copy && size)
        memcpy(copy, pixels, size);
    return copy;
}

inline int ColourCount(int bitCount)
{
    return bitCount <= 8 ? 1 << bitCount : 0;
}

// The first `count` entries of a DIB section's colour table.
inline void ReadColourTable(HBITMAP bitmap, int count, RGBQUAD* table)
{
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    GetDIBColorTable(dc, 0, count, table);
    SelectObject(dc, old);
    DeleteDC(dc);
}

}  // namespace imgparts

#endif
