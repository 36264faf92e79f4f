// CRawFormat: the camera's raw files, a TIFF structure whose header carries
// a raw signature in place of 42.
#include "tagread2_internal.h"

static HRESULT RawHeader(const void* addr, UINT64 size, WORD a, WORD b)
{
    if (!addr)
        return E_INVALIDARG;
    if (TooSmall(size, 8))
        return S_FALSE;
    const BYTE* p = (const BYTE*)addr;
    BOOL intel;
    if (p[0] == 'I' && p[1] == 'I') intel = TRUE;
    else if (p[0] == 'M' && p[1] == 'M') intel = FALSE;
    else return S_FALSE;
    WORD mark = Get16(p + 2, intel);
    return mark == a || mark == b ? S_OK : S_FALSE;
}

HRESULT CRawFormat::IsKRFHeader(const void* addr, UINT64 size) { return RawHeader(addr, size, 0x4F52, 0x4F52); }
HRESULT CRawFormat::IsSARawHeader(const void* addr, UINT64 size) { return RawHeader(addr, size, 0x5352, 0x5352); }
HRESULT CRawFormat::IsRawHeader(const void* addr, UINT64 size) { return RawHeader(addr, size, 0x4F52, 0x5352); }

CRawFormat::CRawFormat() {}
CRawFormat::CRawFormat(const CRawFormat& other) = default;
CRawFormat& CRawFormat::operator=(const CRawFormat& other) = default;
CRawFormat::~CRawFormat() {}

HRESULT CRawFormat::SetImgFormat(const CImgFormat& format)
{
    return SetImgFormat(format.GetBaseAddr(), format.GetDataSize());
}

HRESULT CRawFormat::SetImgFormat(void* addr, UINT64 size)
{
    if (IsRawHeader(addr, size) != S_OK)
        return E_FAIL;
    m_pBaseAddr = addr;
    m_nDataSize = size;
    m_bIntel = ((const BYTE*)addr)[0] == 'I';
    return S_OK;
}

// The target takes the data without a header test (a raw header is not TIFF).
HRESULT CRawFormat::GetTiffFormat(CTiffFormat& target)
{
    target.m_pBaseAddr = m_pBaseAddr;
    target.m_nDataSize = m_nDataSize;
    target.m_bIntel = m_bIntel;
    return S_OK;
}

// The maker note's JPEG thumbnail, enlarged when it is smaller than the box
// both ways.
HRESULT CRawFormat::GetThumbnailImageFromSecondaryImage(void** hglobal, int width, int height)
{
    void* addr;
    int size;
    if (!hglobal || GetSecondaryImagePtr(&addr, &size) != S_OK || size <= 0)
        return E_FAIL;
    HGLOBAL mem;
    int w, h;
    if (DecodeJpegToPackedDib(addr, (UINT64)size, &mem, &w, &h) != S_OK)
        return E_FAIL;
    if (w >= width || h >= height) {
        *hglobal = mem;
        return S_OK;
    }
    HGLOBAL big = NULL;
    ResizeByNN(&big, width, height, 1, 3, (const BYTE*)mem + sizeof(BITMAPINFOHEADER), w, h, 3);
    GlobalFree(mem);
    if (!big)
        return E_FAIL;
    *hglobal = big;
    return S_OK;
}
