// The picture formats the import plug-ins describe in their format records:
// glossary id of the description, the English description used until the
// glossary is read, format name, extension filter and MIME type. The type
// name of each record is its format name.
#ifndef PICTUREFORMATS_H
#define PICTUREFORMATS_H

#include "importplugin.h"

enum {
    PICTURE_EXIFJPEG, PICTURE_JPEG, PICTURE_EXIFTIFF, PICTURE_TIFF, PICTURE_PNG, PICTURE_BMP,
    PICTURE_PSD, PICTURE_FORMATS
};

static const MediaFormatText PICTURE_FORMAT_TEXTS[PICTURE_FORMATS] = {
    {30216, "Exif-JPEG", "JPG", "*.jpg;*.jpeg;*.jpe", "image/jpeg"},
    {30218, "JPEG", "JPG", "*.jpg;*.jpeg;*.jpe", "image/jpeg"},
    {30217, "Exif-TIFF", "TIF", "*.tif;*.tiff", "image/tiff"},
    {30226, "TIFF", "TIF", "*.tif;*.tiff", "image/tiff"},
    {30223, "PNG", "PNG", "*.png", "image/png"},
    {30214, "Bitmap", "BMP", "*.bmp", "image/x-bmp"},
    {30224, "PSD", "PSD", "*.psd", "image/x-photoshop"},
};

// The record of a format with the plug-in's format id; with glossary set
// the description is read from the glossary into description (the English
// text when the glossary has none), else the English text is used.
inline void SetPictureFormat(PLGIP_FORMATINFO& record, DWORD id, int format, CString& description,
                             bool glossary)
{
    SetFormatRecord(record, id, PICTURE_FORMAT_TEXTS[format], description, glossary);
}

#endif
