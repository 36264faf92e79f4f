// CImgFormat: format detection and the forwarding layer over the format
// implementations; CImgFormatImpl's defaults.
#include "tagread2_internal.h"
#include <algorithm>

// Finds out which picture format a block of memory holds and passes each question on to the class
// for that format. CImgFormat is only an address and a size; most of its getters go through
// Forward, which has GetImgFmtInterface pick and create an implementation, makes one call on it
// and deletes it. Nothing is cached between calls, so each one detects the format again.
// CImgFormatImpl answers E_NOTIMPL for whatever a format does not override. GetThumbnailImage does
// all its steps inside a single Forward call.
CImgFormatImpl::CImgFormatImpl() : m_pBaseAddr(NULL), m_nDataSize(0) {}
CImgFormatImpl::CImgFormatImpl(const CImgFormatImpl& other) = default;
CImgFormatImpl& CImgFormatImpl::operator=(const CImgFormatImpl& other) = default;
CImgFormatImpl::~CImgFormatImpl() {}

HRESULT CImgFormatImpl::SetImgFormat(const CImgFormat& format)
{
    return SetImgFormat(format.GetBaseAddr(), format.GetDataSize());
}

HRESULT CImgFormatImpl::SetImgFormat(void*, UINT64) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetPrimaryImageWidth(int*) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetPrimaryImageHeight(int*) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetPrimaryImage(HBITMAP*, CKemDecodeCallBack*, const tagPLGIIP_GETIMAGE2PARAM*)
{
    return E_NOTIMPL;
}
HRESULT CImgFormatImpl::GetSecondaryImagePtr(void**, int*) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetExifIFDPtr(void**) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetTiffFormat(CTiffFormat&) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetColorDepth(int*) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetThumbnailImageFromPrimaryImage(void**, int, int) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetThumbnailImageFromSecondaryImage(void**, int, int) { return E_NOTIMPL; }
HRESULT CImgFormatImpl::GetExifVersion(DWORD*) { return E_NOTIMPL; }

CImgFormat::CImgFormat() : m_pBaseAddr(NULL), m_nDataSize(0) {}
// The memory is borrowed: the destructor frees nothing, and copies share the same address, so the
// data must outlive every view of it.
CImgFormat::CImgFormat(void* addr, UINT64 size) : m_pBaseAddr(addr), m_nDataSize(size) {}
CImgFormat::CImgFormat(const CImgFormat& other) = default;
CImgFormat& CImgFormat::operator=(const CImgFormat& other) = default;
CImgFormat::~CImgFormat() {}

// The answer is yes only when it equals S_OK. SUCCEEDED would not do as a test, because S_FALSE
// passes it too.
HRESULT CImgFormat::IsTiff() const { return CTiffFormat::IsTiffHeader(m_pBaseAddr, m_nDataSize); }
HRESULT CImgFormat::IsExifJpeg() const { return CExifJpegFormat::IsExifJpegHeader(m_pBaseAddr, m_nDataSize); }
HRESULT CImgFormat::IsSA_Jfif() const { return CJfifFormat::IsSA_Jfif(m_pBaseAddr, m_nDataSize); }
HRESULT CImgFormat::IsJpeg() const { return CJpegFormat::IsJpeg(m_pBaseAddr, m_nDataSize); }
HRESULT CImgFormat::IsBmp() const { return CBmpFormat::IsBmpHeader(m_pBaseAddr, m_nDataSize); }
HRESULT CImgFormat::IsRaw() const { return CRawFormat::IsRawHeader(m_pBaseAddr, m_nDataSize); }

// The first test that matches decides, so the order matters for data that several tests accept:
// the Exif and JFIF tests come before the general JPEG one. On success the caller owns the new
// object and must delete it; on failure *impl is left untouched.
HRESULT CImgFormat::GetImgFmtInterface(CImgFormatImpl** impl) const
{
    CImgFormatImpl* p;
    if (IsTiff() == S_OK) p = new CTiffFormat;
    else if (IsExifJpeg() == S_OK) p = new CExifJpegFormat;
    else if (IsSA_Jfif() == S_OK) p = new CJfifFormat;
    else if (IsJpeg() == S_OK) p = new CJpegFormat;
    else if (IsBmp() == S_OK) p = new CBmpFormat;
    else if (IsRaw() == S_OK) p = new CRawFormat;
    else return E_FAIL;
    p->SetImgFormat(*this);
    *impl = p;
    return S_OK;
}

// Runs one call on a fresh implementation. A C++ exception from the format
// layer becomes onFault unless the registry asks to pass it on; damaged
// data itself is kept out by the bounds checks of the implementations.
template <class Call>
static HRESULT Forward(const CImgFormat* view, Call call, HRESULT onFault = E_UNEXPECTED)
{
    // Null from the start, so that the delete in the handler is harmless when the exception came
    // before an object existed.
    CImgFormatImpl* impl = NULL;
    try {
        // Data of no known format gives E_FAIL, which differs from the default onFault of
        // E_UNEXPECTED.
        if (view->GetImgFmtInterface(&impl) != S_OK)
            return E_FAIL;
        HRESULT hr = call(impl);
        delete impl;
        return hr;
    } catch (...) {
        // Freed before the rethrow below, so the object does not leak whichever way the handler
        // ends.
        delete impl;
        if (GetThrowExceptions())
            throw;
        return onFault;
    }
}

HRESULT CImgFormat::GetPrimaryImageWidth(int* width) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetPrimaryImageWidth(width); });
}

HRESULT CImgFormat::GetPrimaryImageHeight(int* height) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetPrimaryImageHeight(height); });
}

HRESULT CImgFormat::GetPrimaryImage(HBITMAP* bitmap, CKemDecodeCallBack* callback,
                                    const tagPLGIIP_GETIMAGE2PARAM* param) const
{
    // A fault during decoding is reported as E_FAIL here, not as the default E_UNEXPECTED.
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetPrimaryImage(bitmap, callback, param); },
                   E_FAIL);
}

HRESULT CImgFormat::GetSecondaryImagePtr(void** addr, int* size) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetSecondaryImagePtr(addr, size); });
}

HRESULT CImgFormat::GetExifIFDPtr(void** addr) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetExifIFDPtr(addr); });
}

HRESULT CImgFormat::GetTiffFormat(CTiffFormat& target) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetTiffFormat(target); });
}

HRESULT CImgFormat::GetColorDepth(int* depth) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetColorDepth(depth); });
}

HRESULT CImgFormat::GetExifVersion(DWORD* version) const
{
    return Forward(this, [&](CImgFormatImpl* i) { return i->GetExifVersion(version); });
}

// The embedded stream is detected like any file.
static HRESULT SecondaryImageSize(const CImgFormat* view, int* width, int* height)
{
    void* addr;
    int size;
    // The implementation that supplied the address is already deleted at this point, so the
    // address has to lie in the viewed data, not in memory of that object.
    if (view->GetSecondaryImagePtr(&addr, &size) != S_OK || size <= 0)
        return E_FAIL;
    CImgFormat embedded(addr, (UINT64)(INT64)size);
    // The caller passes one pointer and leaves the other null; the null one selects which
    // dimension is asked for.
    HRESULT hr = width ? embedded.GetPrimaryImageWidth(width) : embedded.GetPrimaryImageHeight(height);
    return hr == S_OK ? S_OK : E_FAIL;
}

HRESULT CImgFormat::GetSecondaryImageWidth(int* width) const
{
    return SecondaryImageSize(this, width, NULL);
}

HRESULT CImgFormat::GetSecondaryImageHeight(int* height) const
{
    return SecondaryImageSize(this, NULL, height);
}

// The data is detected once: the embedded thumbnail's size is its JPEG
// frame's (the stream that GetThumbnailImageFromSecondaryImage decodes).
HRESULT CImgFormat::GetThumbnailImage(void** hglobal, int width, int height) const
{
    if (!hglobal || width < 1 || height < 1)
        return E_INVALIDARG;
    return Forward(this, [&](CImgFormatImpl* impl) -> HRESULT {
        int W, H, w2, h2;
        // Both dimensions are needed for the orientation test below, so a picture whose size
        // cannot be read gets no thumbnail, even if it has an embedded one.
        if (impl->GetPrimaryImageWidth(&W) != S_OK || impl->GetPrimaryImageHeight(&H) != S_OK)
            return E_FAIL;
        HRESULT hr = E_FAIL;
        void* addr;
        int size;
        CJpegFormat embedded;
        // The order of the terms matters: addr and size are set only once the first call succeeds,
        // and w2 and h2 may be read later only when the whole chain held.
        bool hasEmbedded = impl->GetSecondaryImagePtr(&addr, &size) == S_OK && size > 0 &&
                           CJpegFormat::IsJpeg(addr, (UINT64)size) == S_OK &&
                           embedded.SetImgFormat(addr, (UINT64)size) == S_OK &&
                           embedded.GetPrimaryImageWidth(&w2) == S_OK && w2 > 0 &&
                           embedded.GetPrimaryImageHeight(&h2) == S_OK && h2 > 0;
        // A landscape thumbnail of a portrait picture would show it sideways.
        if (hasEmbedded && !(h2 < w2 && W < H))
            hr = impl->GetThumbnailImageFromSecondaryImage(hglobal, width, height);
        // hr still has its initial E_FAIL when the embedded thumbnail was missing or passed over.
        // A 160 x 120 thumbnail in a 3000 x 4000 picture is passed over (120 < 160 and 3000 <
        // 4000), so the main picture is reduced instead. The same happens when decoding the
        // embedded one failed.
        if (hr != S_OK) {
            hr = impl->GetThumbnailImageFromPrimaryImage(hglobal, width, height);
            if (hr != S_OK)
                return hr;
        }
        // The handle is used directly as a pointer, so implementations must return fixed global
        // memory holding a packed DIB, with the pixels right after the header and no colour table.
        const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)*hglobal;
        // One side over the box is enough: for a box of 160 x 120, a 160 x 160 result is resized
        // because of its height, while a 120 x 90 one is returned as it is and not enlarged.
        if (bih->biWidth > width || bih->biHeight > height) {
            HGLOBAL reduced = NULL;
            ResizeByNN(&reduced, width, height, 1, 3, bih + 1, bih->biWidth, bih->biHeight,
                       bih->biBitCount / 8);
            if (!reduced)
                return E_FAIL;
            // The old block is the source of the resize, so it can be freed only afterwards.
            GlobalFree(*hglobal);
            *hglobal = reduced;
        }
        return hr;
    });
}

// Unlike the overload with a bitmap, this one does not use Forward: only TIFF and JPEG data are
// decoded, other formats give E_FAIL, and an exception from the decoder reaches the caller
// directly.
HRESULT CImgFormat::GetPrimaryImage(void** bits, CKemDecodeCallBack* callback)
{
    if (IsTiff() == S_OK) {
        CTiffFormat tiff;
        tiff.SetImgFormat(*this);
        return tiff.GetPrimaryImage(bits, callback) == S_OK ? S_OK : E_FAIL;
    }
    if (IsJpeg() == S_OK) {
        CJpegFormat jpeg;
        jpeg.SetImgFormat(*this);
        return jpeg.GetPrimaryImage(bits, callback) == S_OK ? S_OK : E_FAIL;
    }
    return E_FAIL;
}

// Read from the registry at each call, so a changed setting counts from the next exception on. A
// missing key, a missing value or one of another type means FALSE.
BOOL GetThrowExceptions()
{
    HKEY key;
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\NORVANE\\Lumetra Duvuzo 4", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return FALSE;
    // A short value of another type can be read without error and leave its bytes in value, so the
    // type is checked as well and value set back to 0.
    if (RegQueryValueExA(key, "ThrowExceptions", NULL, &type, (BYTE*)&value, &size) != ERROR_SUCCESS ||
        type != REG_DWORD)
        value = 0;
    RegCloseKey(key);
    return value != 0;
}
