// tagread: the shooting information of a picture file (Exif tags, TIFF and
// camera raw headers, the camera text block of JFIF files) read without
// decoding the picture.
#ifndef TAGREAD_H
#define TAGREAD_H

#include <classlib/core.h>
#include "exiftypes.h"

#include <classlib/geometry.h>

#ifdef TAGREAD_BUILD
#define TAGREAD_API __declspec(dllexport)
#else
#define TAGREAD_API __declspec(dllimport)
#endif

// What CImageInfo::GetFileType reports.
enum IMGINFO_KIND {
    IMGINFO_KIND_NONE = 0,      // nothing recognised
    IMGINFO_KIND_JFIFTEXT = 1,  // JFIF file with a camera text block
    IMGINFO_KIND_EXIF = 2,      // Exif JPEG, TIFF or camera raw header
};

class CImageInfoCore;

// Every address a getter hands out points into the object's copy of the
// file's head and stays valid until the next load or the object's end.
class TAGREAD_API CImageInfo {
public:
    CImageInfo();
    CImageInfo(const CImageInfo& other);
    CImageInfo& operator=(const CImageInfo& other);
    virtual ~CImageInfo();

    // 0 the file could not be read, 1 nothing recognised, 2 loaded.
    unsigned long LoadFileHeader(const char* path);
    bool SetInfoData(void* const data, int size);
    unsigned int GetFileType();

    bool GetDateTime(EXIFDATETIME& date) const;
    bool GetDateTimeDigitized(EXIFDATETIME& date) const;
    bool GetThumbnail(void** data, unsigned int& size) const;
    bool GetPrimaryImageDemension(CSize& size) const;
    bool GetFocalLength(U_RATIONAL& value) const;
    bool GetFocalLength(double& value) const;
    bool GetCameraType(char* const type) const;            // 5 bytes
    bool GetAngleOfView(U_RATIONAL& value) const;
    bool GetAngleOfView(double& value) const;
    bool GetEXIFPointer() const;
    bool GetAberration(short* const values) const;         // 6 values
    bool GetExifTagDataPtr(unsigned long tag, void** data,
                           unsigned int& count, unsigned int& type) const;
    bool GetSpecialFunction(unsigned int* const values) const;  // 3 values
    bool GetResolutionMode(unsigned int& value) const;
    bool GetMacroMode(unsigned int& value) const;
    bool GetColorMode(unsigned int& value) const;
    bool GetDigitalZoom(U_RATIONAL& value) const;
    bool GetDigitalZoom(double& value) const;
    bool GetCameraID(char* const id) const;                // 52 bytes
    bool GetPictureInfo(char* const info) const;           // 55 bytes
    bool GetShutterSpeed(U_RATIONAL& value) const;
    bool GetISOSpeed(unsigned int& value) const;
    bool GetExposureProgram(unsigned int& value) const;
    bool GetFNumber(U_RATIONAL& value) const;
    bool GetExposureTime(U_RATIONAL& value) const;
    bool GetFlash(unsigned int& value) const;
    bool GetLightSource(unsigned int& value) const;
    bool GetMeteringMode(unsigned int& value) const;
    bool GetExposureBias(U_RATIONAL& value) const;
    bool GetBrightness(U_RATIONAL& value) const;
    bool GetApertureValue(U_RATIONAL& value) const;
    bool GetUserComment(void** data, unsigned int& size) const;
    bool GetOrientation(unsigned int& value) const;
    bool GetImageDescription(void** data, unsigned int& size) const;
    bool GetMakerName(void** data, unsigned int& size) const;
    bool GetModel(void** data, unsigned int& size) const;
    bool GetSoftware(void** data, unsigned int& size) const;

private:
    CImageInfoCore* m_pCore;
};

#endif
