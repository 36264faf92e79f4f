// Declarations shared by every deliverable of the suite: folder codes,
// plug-in type codes, the private error codes and the Exif date text.
#ifndef KEMDEFS_H
#define KEMDEFS_H

// Folder codes of KemGetFolderPath. Paths come without a trailing
// backslash, except the work folder's.
enum {
    KEM_FOLDER_INSTALL = 0,
    KEM_FOLDER_DATA = 2,
    KEM_FOLDER_ALBUMS = 3,
    KEM_FOLDER_MATERIALS = 4,
    KEM_FOLDER_PRINT_TEMPLATES = 5,
    KEM_FOLDER_OVERLAY_TEMPLATES = 6,
    KEM_FOLDER_CURRENT_ALBUM = 7,
    KEM_FOLDER_CALENDAR = 8,
    KEM_FOLDER_REGISTRY_KEY = 9,   // not a folder: the settings key path
    KEM_FOLDER_WEB_PAGE = 10,      // not a folder: the maker's web address
    KEM_FOLDER_WORK = 12,          // ends with a backslash
    KEM_FOLDER_CURRENT_FOLDER = 13,
    KEM_FOLDER_PROGRAM = 14,
    KEM_FOLDER_ALBUM_ROOT = 15,
};

// The kind of a plug-in object, written by the plug-in's GetInstance.
typedef int PLG_PLGTYPE;
enum {
    PLG_TYPE_IMAGE_IMPORT = 1,
    PLG_TYPE_MOVIE_IMPORT = 2,
    PLG_TYPE_SOUND_IMPORT = 3,
    PLG_TYPE_IMAGE_EXPORT = 4,
    PLG_TYPE_FUNCTION = 6,
    PLG_TYPE_IMAGE_FILTER = 7,
};
// The same codes as the plug-in contracts spell them.
enum {
    PLGTYPE_IMAGEIMPORT = PLG_TYPE_IMAGE_IMPORT,
    PLGTYPE_MOVIEIMPORT = PLG_TYPE_MOVIE_IMPORT,
    PLGTYPE_SOUNDIMPORT = PLG_TYPE_SOUND_IMPORT,
    PLGTYPE_IMAGEEXPORT = PLG_TYPE_IMAGE_EXPORT,
    PLGTYPE_FUNCTION = PLG_TYPE_FUNCTION,
    PLGTYPE_IMAGEFILTER = PLG_TYPE_IMAGE_FILTER,
};

// Private last-error codes start here; a filter that would change nothing
// reports KEM_ERROR_NOCHANGE.
#define KEM_ERROR_BASE      0xE0000000UL
#define KEM_ERROR_NOCHANGE  0xE0000030UL

// The date text of Exif tags: 19 characters, all zero for "no date".
#define KEM_EXIF_DATE_FORMAT "%04d:%02d:%02d %02d:%02d:%02d"
#define KEM_EXIF_DATE_NONE   "0000:00:00 00:00:00"
#define KEM_EXIF_DATE_LENGTH 19

#endif
