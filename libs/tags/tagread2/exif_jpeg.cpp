// CExifJpegFormat: a JPEG that carries an Exif APP1 segment among the
// segments before its first scan; its tags are read through a CTiffFormat
// on the TIFF structure inside that segment, bounded by the segment.
#include "tagread2_internal.h"
#include <tifftags.h>
#include <exifsegment.h>

using namespace IIF_EXIF;

HRESULT CExifJpegFormat::IsExifJpegHeader(const void* addr, UINT64 size)
{
    if (!addr)
        return E_INVALIDARG;
    ExifSegment seg;
    return FindExifSegment(addr, size, &seg) ? S_OK : S_FALSE;
}

CExifJpegFormat::CExifJpegFormat() : m_pTiffHeader(NULL) {}
CExifJpegFormat::CExifJpegFormat(const CExifJpegFormat& other) = default;
CExifJpegFormat& CExifJpegFormat::operator=(const CExifJpegFormat& other) = default;
CExifJpegFormat::~CExifJpegFormat() {}

HRESULT CExifJpegFormat::SetImgFormat(const CImgFormat& format)
{
    return SetImgFormat(format.GetBaseAddr(), format.GetDataSize());
}

HRESULT CExifJpegFormat::SetImgFormat(void* addr, UINT64 size)
{
    CJpegFormat::SetImgFormat(addr, size);
    if (!addr)
        return S_FALSE;
    ExifSegment seg;
    if (!FindExifSegment(addr, size, &seg))
        return S_FALSE;
    m_pTiffHeader = const_cast<BYTE*>(seg.tiff);
    return S_OK;
}

// The TIFF structure ends with its segment: an offset or count that runs
// past it would read into the picture data.
UINT64 CExifJpegFormat::GetTiffHeaderSize() const
{
    ExifSegment seg;
    if (!m_pTiffHeader || !FindExifSegment(m_pBaseAddr, m_nDataSize, &seg) || seg.tiff != m_pTiffHeader)
        return 0;
    return seg.tiffSize;
}

static bool ExifTiff(const CExifJpegFormat* jpeg, CTiffFormat& tiff)
{
    return jpeg->GetTiffHeaderPtr() &&
           tiff.SetImgFormat(jpeg->GetTiffHeaderPtr(), jpeg->GetTiffHeaderSize()) == S_OK;
}

// An Exif dimension (PixelXDimension, PixelYDimension); false when missing.
static bool ExifDimension(const CExifJpegFormat* jpeg, WORD tag, int* value)
{
    CTiffFormat tiff;
    const tagIFDE* e;
    if (!value || !ExifTiff(jpeg, tiff) || tiff.GetIFDEAddr(&e, MakePath({ TAG_EXIF_IFD, tag })) != S_OK)
        return false;
    *value = tiff.GetValueInteger(e);
    return true;
}

HRESULT CExifJpegFormat::GetPrimaryImageWidth(int* width)
{
    return ExifDimension(this, TAG_PIXEL_X_DIMENSION, width) ? S_OK : CJpegFormat::GetPrimaryImageWidth(width);
}

HRESULT CExifJpegFormat::GetPrimaryImageHeight(int* height)
{
    return ExifDimension(this, TAG_PIXEL_Y_DIMENSION, height) ? S_OK : CJpegFormat::GetPrimaryImageHeight(height);
}

// IFD1's JPEG thumbnail; it must lie whole inside the data.
HRESULT CExifJpegFormat::GetSecondaryImagePtr(void** addr, int* size)
{
    CTiffFormat tiff;
    const tagIFDE *start, *length;
    if (!addr || !size || !ExifTiff(this, tiff) ||
        tiff.GetIFDEAddr(&start, MakePath({ IFDKEY_NEXTIFD, TAG_JPEG_IF_OFFSET })) != S_OK ||
        tiff.GetIFDEAddr(&length, MakePath({ IFDKEY_NEXTIFD, TAG_JPEG_IF_BYTE_COUNT })) != S_OK)
        return E_FAIL;
    DWORD at = (DWORD)tiff.GetValueInteger(start), n = (DWORD)tiff.GetValueInteger(length);
    UINT64 room = GetTiffHeaderSize();
    if (n == 0 || n > 0x7FFFFFFF || at > room || n > room - at)
        return E_FAIL;
    *addr = (BYTE*)m_pTiffHeader + at;
    *size = (int)n;
    return S_OK;
}

HRESULT CExifJpegFormat::GetExifIFDPtr(void** addr)
{
    CTiffFormat tiff;
    return ExifTiff(this, tiff) ? tiff.GetExifIFDPtr(addr) : E_FAIL;
}

HRESULT CExifJpegFormat::GetTiffFormat(CTiffFormat& target)
{
    if (!m_pTiffHeader)
        return E_FAIL;
    return target.SetImgFormat(m_pTiffHeader, GetTiffHeaderSize());
}

HRESULT CExifJpegFormat::GetExifVersion(DWORD* version)
{
    CTiffFormat tiff;
    return version && ExifTiff(this, tiff) ? tiff.GetExifVersion(version) : E_FAIL;
}
