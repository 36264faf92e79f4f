// CExifJpegFormat: a JPEG whose first segment after the APP0 segments is an
// Exif APP1 segment; its tags are read through a CTiffFormat on the TIFF
// structure inside it.
#include "tagread2_internal.h"

using namespace IIF_EXIF;

// The APP1 marker of an Exif JPEG, behind any APP0 segments; null when the
// data is not one. Everything read lies inside the data.
static const BYTE* FindExifApp1(const void* addr, UINT64 size)
{
    const BYTE* b = (const BYTE*)addr;
    if (TooSmall(size, 6) || b[0] != 0xFF || b[1] != 0xD8)
        return NULL;
    UINT64 pos = 2;
    while (pos + 4 <= size && b[pos] == 0xFF && b[pos + 1] == 0xE0)
        pos += 2 + GetBE16(b + pos + 2);
    if (pos + 9 > size || b[pos] != 0xFF || b[pos + 1] != 0xE1)
        return NULL;
    const char* id = (const char*)b + pos + 4;
    if (_strnicmp(id, "Exif", 4) != 0 || id[4] != 0)
        return NULL;
    return b + pos;
}

HRESULT CExifJpegFormat::IsExifJpegHeader(const void* addr, UINT64 size)
{
    if (!addr)
        return E_INVALIDARG;
    return FindExifApp1(addr, size) ? S_OK : S_FALSE;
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
    const BYTE* app1 = FindExifApp1(addr, size);
    if (!app1)
        return S_FALSE;
    m_pTiffHeader = const_cast<BYTE*>(app1 + 10);
    return S_OK;
}

UINT64 CExifJpegFormat::GetTiffHeaderSize() const
{
    if (!m_pTiffHeader)
        return 0;
    UINT64 at = (const BYTE*)m_pTiffHeader - (const BYTE*)m_pBaseAddr;
    return at < m_nDataSize ? m_nDataSize - at : 0;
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
    if (!value || !ExifTiff(jpeg, tiff) || tiff.GetIFDEAddr(&e, MakePath({ 0x8769, tag })) != S_OK)
        return false;
    *value = tiff.GetValueInteger(e);
    return true;
}

HRESULT CExifJpegFormat::GetPrimaryImageWidth(int* width)
{
    return ExifDimension(this, 0xA002, width) ? S_OK : CJpegFormat::GetPrimaryImageWidth(width);
}

HRESULT CExifJpegFormat::GetPrimaryImageHeight(int* height)
{
    return ExifDimension(this, 0xA003, height) ? S_OK : CJpegFormat::GetPrimaryImageHeight(height);
}

// IFD1's JPEG thumbnail; it must lie whole inside the data.
HRESULT CExifJpegFormat::GetSecondaryImagePtr(void** addr, int* size)
{
    CTiffFormat tiff;
    const tagIFDE *start, *length;
    if (!addr || !size || !ExifTiff(this, tiff) ||
        tiff.GetIFDEAddr(&start, MakePath({ IFDKEY_NEXTIFD, 0x0201 })) != S_OK ||
        tiff.GetIFDEAddr(&length, MakePath({ IFDKEY_NEXTIFD, 0x0202 })) != S_OK)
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
