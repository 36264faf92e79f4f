// Material (".kmt") and print template (".ktp") files: resource-only
// libraries holding an INI text (TEXT resource "IDR_MTRL_MTRLDATA" or
// "IDR_TMPL_TMPLDATA") and the pictures it names. The readers list a
// folder, read each file into a record and free the records again.
//
// A file is only ever mapped as data: no code of it runs. A missing integer
// key reads as -1, a missing string as empty. Geometry is in page units
// (the template page is Width x Height).
#ifndef FNP_TMPLFILE_H
#define FNP_TMPLFILE_H

#include <classlib/cstring.h>
#include <classlib/arrays.h>

#define MATERIAL_RESOURCE_NAME "IDR_MTRL_MTRLDATA"
#define TEMPLATE_RESOURCE_NAME "IDR_TMPL_TMPLDATA"
#define MATERIAL_RESOURCE_TYPE "TEXT"

// Any type, for ReadFile.
const int MATERIAL_ANY_TYPE = 255;
// The largest count of photo areas or calendar blocks ("%02d" keys).
const int TEMPLATE_MAX_COUNT = 99;

struct MATERIAL_INFO {
    char szFolder[260];             // drive and folder of the file, ending with a backslash
    char szPath[260];               // full path of the file
    int nVersion;
    int nType;                      // material type code (11-19, 21-29, 31-39, 101-109)
    char szSampleImageName[32];
    int nBackgroundType;            // 1 picture over the page, 2 tile
    int nBackgroundFormat;          // 1 bitmap resource, 2 "JPEG" resource
    char szBackgroundImageName[32];
    char szFrameImageName[32];      // black where transparent
    char szFrameMaskName[32];       // black where the frame shows
    char szPhotoMaskName[32];       // black where the picture shows; optional
    char szStampImageName[32];
    char szStampMaskName[32];       // optional
};

struct TEMPLATE_PHOTO_AREA {
    int nPointX, nPointY, nSizeX, nSizeY;
};

struct TEMPLATE_CALENDAR_BLOCK {
    int nYearX, nYearY, nMonthX, nMonthY, nWeekdayX, nWeekdayY, nDayX, nDayY;
};

struct TEMPLATE_INFO {
    char szFolder[260];
    char szPath[260];
    int nRead;                      // 1 once the record is complete (default photo fill)
    int nVersion;
    int nType;                      // template type code (11-15, 21-29, 30, 60)
    int nOrientation;               // 1 portrait, 2 landscape
    int nWidth, nHeight;            // the template page, > 0
    char szSampleImageName[32];
    char szPhotoMaskName[32];
    int nPhotoCount;                // -1 no photo areas, else 0 to 99
    TEMPLATE_PHOTO_AREA* pPhotoAreas;           // nPhotoCount entries, NULL when <= 0
    int nBackgroundType, nBackgroundFormat;
    char szBackgroundImageName[32];
    char szStampImageName[32], szStampMaskName[32];
    int nStampPointX, nStampPointY, nStampSizeX, nStampSizeY;
    int nCalendarType, nCalendarCount;          // count -1 (missing) or 0 to 99
    char szCalendarImageName[32], szCalendarMaskName[32];
    int nYearType;
    int nYearSizeX, nYearSizeY, nMonthSizeX, nMonthSizeY;
    int nWeekdaySizeX, nWeekdaySizeY, nWeekdaySpaceX, nWeekdaySpaceY;
    int nDaySizeX, nDaySizeY, nDaySpaceX, nDaySpaceY;
    int nDayTextPointX, nDayTextPointY, nDayTextSizeX, nDayTextSizeY;
    int nDayTextFontSize, nDayTextPositionX, nDayTextPositionY;
    COLORREF crTextNormal, crTextSat, crTextSun;    // R + G*256 + B*65536; a missing key gives 0xFF
    TEMPLATE_CALENDAR_BLOCK* pCalendarBlocks;   // nCalendarCount entries, NULL when <= 0
};

class CMaterialList {
public:
    virtual ~CMaterialList() {}
    // Reads every "*.kmt" of the type's folder, sorted without regard to
    // case, and appends the records; FALSE when a file gave no record.
    virtual BOOL Load(int type, CPtrArray& records);
    // One file into a new record, or NULL (unreadable, no resource, no
    // Version, another type than `type` unless it is 255).
    virtual MATERIAL_INFO* ReadFile(const char* path, int type);
    virtual void FreeAll(CPtrArray& records);
    virtual BOOL FreeRecord(MATERIAL_INFO* record);
    // The materials folder, a backslash, the type's folder and a backslash;
    // empty for an unknown type.
    virtual CString GetFolder(int type);
    virtual BOOL ParseRecord(const char* path, const char* iniPath, MATERIAL_INFO* record);
};

class CTemplateList {
public:
    virtual ~CTemplateList() {}
    virtual BOOL Load(int type, int orientation, CPtrArray& records);
    // NULL also for a page size that is not positive or a count of photo
    // areas or calendar blocks outside -1 to 99.
    virtual TEMPLATE_INFO* ReadFile(const char* path, int type);
    virtual void FreeAll(CPtrArray& records);
    virtual BOOL FreeRecord(TEMPLATE_INFO* record);
    // Empty for an unknown type or, where the type has orientation
    // folders, an orientation other than 1 and 2.
    virtual CString GetFolder(int type, int orientation);
    virtual BOOL ParseRecord(const char* path, const char* iniPath, TEMPLATE_INFO* record);
};

// The folder below the materials or templates folder for a type code
// ("Frame\Type2", "Calendar\01Month\Portrait"); empty when there is none.
CString GetMaterialSubfolder(int type);
CString GetTemplateSubfolder(int type, int orientation);

#endif
