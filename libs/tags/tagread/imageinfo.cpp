/*
 * The class that callers hold: it owns one CImageInfoCore and passes every call on to it. A load
 * fills the core's block and settles the kind; a getter then fetches the matching reader and
 * returns its answer. Some getters clear their output first and others leave it alone, so the
 * returned bool must be tested before a value is used. Addresses from the void** getters end with
 * the next load, assignment or destruction.
 */
#include "imageinfocore.h"
#include <cstring>

CImageInfo::CImageInfo() : m_pCore(new CImageInfoCore) {}

// A deep copy: each object has its own core, so loading into one does not disturb the other.
CImageInfo::CImageInfo(const CImageInfo& other) : m_pCore(new CImageInfoCore(*other.m_pCore)) {}

CImageInfo& CImageInfo::operator=(const CImageInfo& other)
{
    if (this != &other) {
        // The copy is made before the old core is deleted; if it throws, this object keeps its
        // data.
        CImageInfoCore* copy = new CImageInfoCore(*other.m_pCore);
        delete m_pCore;
        m_pCore = copy;
    }
    return *this;
}

CImageInfo::~CImageInfo() { delete m_pCore; }

// 0 means the file could not be opened or read, 1 that no reader took its data, 2 that the getters
// can be used.
unsigned long CImageInfo::LoadFileHeader(const char* path) { return m_pCore->LoadFileHeader(path); }
// A size of 0 or below is refused by the core.
bool CImageInfo::SetInfoData(void* const data, int size) { return m_pCore->SetInfoData(data, size); }
unsigned int CImageInfo::GetFileType() { return m_pCore->GetKind(); }

// Each getter asks the reader of the loaded kind; before a load there is
// none and the getter answers false.
#define FORWARD(call) \
    CImageInfoReader* r = m_pCore->GetReader(); \
    return r && r->call

// FORWARD declares r and returns, so it must be the last statement of a body and appear there
// once. What stands before it runs even without a reader.
bool CImageInfo::GetDateTime(EXIFDATETIME& d) const { FORWARD(GetDateTime(d)); }
bool CImageInfo::GetDateTimeDigitized(EXIFDATETIME& d) const { FORWARD(GetDateTimeDigitized(d)); }

bool CImageInfo::GetThumbnail(void** data, unsigned int& size) const
{
    *data = nullptr;
    // After a failure the caller finds a null pointer and size 0, not stale values.
    size = 0;
    FORWARD(GetThumbnail(data, size));
}

bool CImageInfo::GetPrimaryImageDemension(CSize& size) const
{
    // Covers the case of no reader; a reader that fails may still have set one side.
    size.cx = size.cy = 0;
    FORWARD(GetPrimaryImageDemension(size));
}

bool CImageInfo::GetFocalLength(U_RATIONAL& v) const { FORWARD(GetFocalLength(v)); }
// The double form is 0.0 after a failure, while the U_RATIONAL form keeps what the caller had in
// it.
bool CImageInfo::GetFocalLength(double& v) const { v = 0.0; FORWARD(GetFocalLength(v)); }

bool CImageInfo::GetCameraType(char* const type) const
{
    // Five bytes, as many as the Exif reader copies.
    memset(type, 0, 5);
    FORWARD(GetCameraType(type));
}

bool CImageInfo::GetAngleOfView(U_RATIONAL& v) const { FORWARD(GetAngleOfView(v)); }
bool CImageInfo::GetAngleOfView(double& v) const { v = 0.0; FORWARD(GetAngleOfView(v)); }
bool CImageInfo::GetEXIFPointer() const { FORWARD(GetEXIFPointer()); }
bool CImageInfo::GetAberration(short* const v) const { FORWARD(GetAberration(v)); }

bool CImageInfo::GetExifTagDataPtr(unsigned long tag, void** data, unsigned int& count,
                                   unsigned int& type) const
{
    // Nothing is cleared here: without a reader data, count and type keep the caller's values.
    FORWARD(GetExifTagDataPtr(tag, data, count, type));
}

bool CImageInfo::GetSpecialFunction(unsigned int* const v) const
{
    // v must have room for three values. After a failure only v[0] is set to 0 here.
    v[0] = 0;
    FORWARD(GetSpecialFunction(v));
}

// A 0 may be the stored value or the preset; only the returned bool tells which.
bool CImageInfo::GetResolutionMode(unsigned int& v) const { v = 0; FORWARD(GetResolutionMode(v)); }
bool CImageInfo::GetMacroMode(unsigned int& v) const { v = 0; FORWARD(GetMacroMode(v)); }
bool CImageInfo::GetColorMode(unsigned int& v) const { v = 0; FORWARD(GetColorMode(v)); }
bool CImageInfo::GetDigitalZoom(U_RATIONAL& v) const { FORWARD(GetDigitalZoom(v)); }
bool CImageInfo::GetDigitalZoom(double& v) const { v = 0.0; FORWARD(GetDigitalZoom(v)); }
// Camera ID and picture info are not cleared first, unlike the camera type.
bool CImageInfo::GetCameraID(char* const id) const { FORWARD(GetCameraID(id)); }
bool CImageInfo::GetPictureInfo(char* const info) const { FORWARD(GetPictureInfo(info)); }
bool CImageInfo::GetShutterSpeed(U_RATIONAL& v) const { FORWARD(GetShutterSpeed(v)); }
bool CImageInfo::GetISOSpeed(unsigned int& v) const { v = 0; FORWARD(GetISOSpeed(v)); }
bool CImageInfo::GetExposureProgram(unsigned int& v) const { v = 0; FORWARD(GetExposureProgram(v)); }
bool CImageInfo::GetFNumber(U_RATIONAL& v) const { FORWARD(GetFNumber(v)); }
bool CImageInfo::GetExposureTime(U_RATIONAL& v) const { FORWARD(GetExposureTime(v)); }
bool CImageInfo::GetFlash(unsigned int& v) const { v = 0; FORWARD(GetFlash(v)); }
bool CImageInfo::GetLightSource(unsigned int& v) const { v = 0; FORWARD(GetLightSource(v)); }
bool CImageInfo::GetMeteringMode(unsigned int& v) const { v = 0; FORWARD(GetMeteringMode(v)); }
bool CImageInfo::GetExposureBias(U_RATIONAL& v) const { FORWARD(GetExposureBias(v)); }
bool CImageInfo::GetBrightness(U_RATIONAL& v) const { FORWARD(GetBrightness(v)); }
bool CImageInfo::GetApertureValue(U_RATIONAL& v) const { FORWARD(GetApertureValue(v)); }
bool CImageInfo::GetUserComment(void** d, unsigned int& n) const { FORWARD(GetUserComment(d, n)); }
// Not preset to 0, unlike the other integer getters: a caller's default, say 1, survives when
// there is no reader.
bool CImageInfo::GetOrientation(unsigned int& v) const { FORWARD(GetOrientation(v)); }
bool CImageInfo::GetImageDescription(void** d, unsigned int& n) const { FORWARD(GetImageDescription(d, n)); }
bool CImageInfo::GetMakerName(void** d, unsigned int& n) const { FORWARD(GetMakerName(d, n)); }
bool CImageInfo::GetModel(void** d, unsigned int& n) const { FORWARD(GetModel(d, n)); }
bool CImageInfo::GetSoftware(void** d, unsigned int& n) const { FORWARD(GetSoftware(d, n)); }
