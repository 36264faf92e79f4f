// The interface behind CImageInfo: one reader per kind of information.
// A reader recognises its data, loads the part of a file that holds it and
// answers the getters from the information block its core lends it. Every
// getter a reader does not support answers false and writes nothing.
#ifndef TAGREAD_INFOREADER_H
#define TAGREAD_INFOREADER_H

#include <tagread.h>

class CImageInfoReader {
public:
    explicit CImageInfoReader(unsigned kind) : m_nKind(kind), m_pBlock(nullptr), m_nBlockSize(0) {}
    // With null data: stores the least byte count needed to decide.
    virtual bool Identify(const void* data, unsigned* size) = 0;
    virtual bool LoadBlock(CByteArray& out, CFile& in) = 0;
    virtual unsigned GetType() { return m_nKind; }

    virtual bool GetDateTime(EXIFDATETIME&) const { return false; }
    virtual bool GetThumbnail(void**, unsigned int&) const { return false; }
    virtual bool GetPrimaryImageDemension(CSize&) const { return false; }
    virtual bool GetFocalLength(U_RATIONAL&) const { return false; }
    virtual bool GetFocalLength(double&) const { return false; }
    virtual bool GetCameraType(char* const) const { return false; }
    virtual bool GetAngleOfView(U_RATIONAL&) const { return false; }
    virtual bool GetAngleOfView(double&) const { return false; }
    virtual bool GetEXIFPointer() const { return false; }
    virtual bool GetAberration(short* const) const { return false; }
    virtual bool GetExifTagDataPtr(unsigned long, void**, unsigned int&,
                                   unsigned int&) const { return false; }
    virtual bool GetSpecialFunction(unsigned int* const) const { return false; }
    virtual bool GetResolutionMode(unsigned int&) const { return false; }
    virtual bool GetMacroMode(unsigned int&) const { return false; }
    virtual bool GetColorMode(unsigned int&) const { return false; }
    virtual bool GetDigitalZoom(U_RATIONAL&) const { return false; }
    virtual bool GetDigitalZoom(double&) const { return false; }
    virtual bool GetCameraID(char* const) const { return false; }
    virtual bool GetPictureInfo(char* const) const { return false; }
    virtual bool GetShutterSpeed(U_RATIONAL&) const { return false; }
    virtual bool GetISOSpeed(unsigned int&) const { return false; }
    virtual bool GetExposureProgram(unsigned int&) const { return false; }
    virtual bool GetFNumber(U_RATIONAL&) const { return false; }
    virtual bool GetExposureTime(U_RATIONAL&) const { return false; }
    virtual bool GetFlash(unsigned int&) const { return false; }
    virtual bool GetLightSource(unsigned int&) const { return false; }
    virtual bool GetMeteringMode(unsigned int&) const { return false; }
    virtual bool GetExposureBias(U_RATIONAL&) const { return false; }
    virtual bool GetBrightness(U_RATIONAL&) const { return false; }
    virtual bool GetApertureValue(U_RATIONAL&) const { return false; }
    virtual bool GetDateTimeDigitized(EXIFDATETIME&) const { return false; }
    virtual bool GetUserComment(void**, unsigned int&) const { return false; }
    virtual bool GetOrientation(unsigned int&) const { return false; }
    virtual bool GetImageDescription(void**, unsigned int&) const { return false; }
    virtual bool GetMakerName(void**, unsigned int&) const { return false; }
    virtual bool GetModel(void**, unsigned int&) const { return false; }
    virtual bool GetSoftware(void**, unsigned int&) const { return false; }
    virtual ~CImageInfoReader() {}

    // The block the getters read; the core lends it before every call.
    void SetBlock(const BYTE* data, size_t size)
    {
        m_pBlock = data;
        m_nBlockSize = data ? size : 0;
    }

protected:
    const BYTE* BlockData() const { return m_pBlock; }
    size_t BlockSize() const { return m_nBlockSize; }

private:
    unsigned m_nKind;
    const BYTE* m_pBlock;
    size_t m_nBlockSize;
};

// Loads the file from offset 0 up to, not including, the first SOS marker.
bool ReadJpegHead(CByteArray& out, CFile& in);
// The size in the frame header (SOFn) of a JPEG block, walked from SOI by
// the segments' lengths; false for another block or one without a frame.
bool JpegFrameSize(const BYTE* data, size_t size, CSize& frame);

#endif
