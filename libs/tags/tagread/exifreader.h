// The reader of Exif JPEG files, TIFF files and camera raw files, whose
// tags hang off a TIFF header.
#ifndef TAGREAD_EXIFREADER_H
#define TAGREAD_EXIFREADER_H

#include "inforeader.h"
#include "tiffview.h"

// Holds no data of its own: the block comes from the base class, and CImageInfoCore attaches it
// before it hands the reader out. One object can therefore serve one load after another.
class CExifInfoReader : public CImageInfoReader {
public:
    // The kind is what CImageInfoCore finds this reader by. TIFF and raw files carry it too, not
    // only Exif JPEGs.
    CExifInfoReader() : CImageInfoReader(IMGINFO_KIND_EXIF) {}

    // size gives the number of bytes at data; with null data it receives the number wanted.
    bool Identify(const void* data, unsigned* size) override;
    // On false, out may already have its final size without being filled, so its contents must not
    // be relied on.
    bool LoadBlock(CByteArray& out, CFile& in) override;

    bool GetDateTime(EXIFDATETIME& date) const override;
    // The picture stays in the block: do not free it, and copy it if it must outlast the next
    // load.
    bool GetThumbnail(void** data, unsigned int& size) const override;
    bool GetPrimaryImageDemension(CSize& size) const override;
    bool GetFocalLength(U_RATIONAL& value) const override;
    bool GetFocalLength(double& value) const override;
    // type must have room for 5 bytes.
    bool GetCameraType(char* const type) const override;
    bool GetAngleOfView(U_RATIONAL& value) const override;
    bool GetAngleOfView(double& value) const override;
    bool GetEXIFPointer() const override;
    // values must have room for six shorts.
    bool GetAberration(short* const values) const override;
    bool GetExifTagDataPtr(unsigned long tag, void** data, unsigned int& count,
                           unsigned int& type) const override;
    // values must have room for three integers.
    bool GetSpecialFunction(unsigned int* const values) const override;
    bool GetResolutionMode(unsigned int& value) const override;
    bool GetMacroMode(unsigned int& value) const override;
    bool GetColorMode(unsigned int& value) const override;
    bool GetDigitalZoom(U_RATIONAL& value) const override;
    bool GetDigitalZoom(double& value) const override;
    // id must have room for 52 bytes.
    bool GetCameraID(char* const id) const override;
    // info must have room for 55 bytes.
    bool GetPictureInfo(char* const info) const override;
    bool GetShutterSpeed(U_RATIONAL& value) const override;
    bool GetISOSpeed(unsigned int& value) const override;
    bool GetExposureProgram(unsigned int& value) const override;
    bool GetFNumber(U_RATIONAL& value) const override;
    bool GetExposureTime(U_RATIONAL& value) const override;
    bool GetFlash(unsigned int& value) const override;
    bool GetLightSource(unsigned int& value) const override;
    bool GetMeteringMode(unsigned int& value) const override;
    bool GetExposureBias(U_RATIONAL& value) const override;
    bool GetBrightness(U_RATIONAL& value) const override;
    bool GetApertureValue(U_RATIONAL& value) const override;
    bool GetDateTimeDigitized(EXIFDATETIME& date) const override;
    bool GetUserComment(void** data, unsigned int& size) const override;
    bool GetOrientation(unsigned int& value) const override;
    bool GetImageDescription(void** data, unsigned int& size) const override;
    bool GetMakerName(void** data, unsigned int& size) const override;
    bool GetModel(void** data, unsigned int& size) const override;
    bool GetSoftware(void** data, unsigned int& size) const override;

private:
    // Built anew for each query, so that no view outlives a change of block.
    CTiffHeadView View() const { return CTiffHeadView(BlockData(), BlockSize()); }
    // path lists the keys from IFD0 down to the entry, and depth says how many of them count.
    bool ReadRational(const DWORD* path, int depth, U_RATIONAL& value) const;
    bool ReadRatio(const DWORD* path, int depth, double& value) const;
    bool ReadShort(const DWORD* path, int depth, unsigned int& value) const;
    bool ReadBytes(const DWORD* path, int depth, void* out, size_t bytes) const;
    // Takes a bare tag because dates are looked up in the Exif IFD only, as ReadText looks only in
    // IFD0.
    bool ReadDate(DWORD tag, EXIFDATETIME& date) const;
    bool ReadText(DWORD tag, void** data, unsigned int& size) const;
    bool ReadTiffHead(CByteArray& out, CFile& in, const CByteArray& head) const;
};

#endif
