// The size of a picture file as the import plug-ins read it (0 x 0 when
// they cannot).
#ifndef WEBALBUM_TESTS_PICTURESIZE_H
#define WEBALBUM_TESTS_PICTURESIZE_H

#include <plghub1.h>

inline SIZE PictureSize(CMediaImportPlgMgr* importer, const char* path)
{
    SIZE size = {0, 0};
    void* image = importer->OpenImage(path, NULL, 0);
    PLGIIP_IMAGEINFO info = {};
    if (image && importer->GetImageInfo(image, &info)) {
        size.cx = (LONG)info.dwWidth;
        size.cy = (LONG)info.dwHeight;
    }
    if (image)
        importer->CloseImage(image);
    return size;
}

#endif
