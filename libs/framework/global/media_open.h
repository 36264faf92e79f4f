// Thumbnails of pictures and movies that the caller has already opened
// through the media import manager, for callers that read more of the same
// file (the catalogue's fill-up) and should not open it twice.
#ifndef KEMUIFRW_GLOBAL_MEDIA_OPEN_H
#define KEMUIFRW_GLOBAL_MEDIA_OPEN_H

#include <kemuifrw/global.h>

class CMediaImportPlgMgr;

namespace kemmedia {

// The thumbnail of an open picture, turned upright by its Exif orientation
// (fast nonzero: a packed DIB in global memory; else a DIB section), and
// its shooting date into *date when known (date may be null).
HBITMAP PictureThumbnail(CMediaImportPlgMgr* mgr, void* image, CString* date, CSize size, DWORD fast);

// The same for an open movie, with its creation date.
HBITMAP MovieThumbnail(CMediaImportPlgMgr* mgr, void* movie, CString* date, CSize size, DWORD fast);

}

#endif
