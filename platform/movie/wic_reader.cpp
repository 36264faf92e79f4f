// JPEG, PNG, GIF, BMP and TIFF through the system's imaging component: the
// first frame, converted to 32-bit BGRA with straight alpha.
#include "grimport_internal.h"
#include <wincodec.h>
#include <new>

namespace {

template <class T> struct ComPtr {
    T* p = nullptr;
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() { if (p) p->Release(); }
    T** operator&() { return &p; }
    T* operator->() const { return p; }
};

// COM for the length of one call: the thread's apartment when it has one,
// else the multithreaded one, entered and left here.
class ComScope {
public:
    ComScope()
    {
        HRESULT hr = CoInitializeEx(NULL, COINIT_MULTITHREADED);
        m_uninit = SUCCEEDED(hr);
    }
    ~ComScope()
    {
        if (m_uninit)
            CoUninitialize();
    }
private:
    bool m_uninit;
};

const CLSID* DecoderFor(DWORD cType)
{
    switch (cType) {
    case KEM_CODEC_JPEG: return &CLSID_WICJpegDecoder;
    case KEM_CODEC_PNG: return &CLSID_WICPngDecoder;
    case KEM_CODEC_GIF: return &CLSID_WICGifDecoder;
    case KEM_CODEC_BMP: return &CLSID_WICBmpDecoder;
    case KEM_CODEC_TIFF: return &CLSID_WICTiffDecoder;
    }
    return nullptr;
}

// The first frame of the picture, with the factory that made it.
struct OpenFrame {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    UINT width = 0;
    UINT height = 0;
    WICPixelFormatGUID format = {};

    KemMovieErr Open(const BYTE* data, size_t size, DWORD cType)
    {
        const CLSID* clsid = DecoderFor(cType);
        if (!clsid || size > 0xFFFFFFFFu)
            return KEMMOVIE_NO_IMPORTER;
        if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, NULL, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                    (void**)&factory)) ||
            FAILED(factory->CreateStream(&stream)) ||
            FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), (DWORD)size)) ||
            FAILED(CoCreateInstance(*clsid, NULL, CLSCTX_INPROC_SERVER, IID_IWICBitmapDecoder, (void**)&decoder)))
            return KEMMOVIE_NO_IMPORTER;
        if (FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) ||
            FAILED(decoder->GetFrame(0, &frame)) || FAILED(frame->GetSize(&width, &height)) ||
            FAILED(frame->GetPixelFormat(&format)))
            return KEMMOVIE_BAD_DATA;
        if (!KemPictureSizeOk(width, height))
            return KEMMOVIE_BAD_DATA;
        return KEMMOVIE_OK;
    }

    UINT BitsPerPixel()
    {
        ComPtr<IWICComponentInfo> info;
        ComPtr<IWICPixelFormatInfo> pf;
        UINT bpp = 0;
        if (SUCCEEDED(factory->CreateComponentInfo(format, &info)) &&
            SUCCEEDED(info->QueryInterface(IID_IWICPixelFormatInfo, (void**)&pf)))
            pf->GetBitsPerPixel(&bpp);
        return bpp;
    }

    // True when the frame's pixels carry alpha: an alpha channel, or a
    // palette with a transparent entry.
    bool HasAlpha()
    {
        static const GUID* const withAlpha[] = {
            &GUID_WICPixelFormat32bppBGRA, &GUID_WICPixelFormat32bppRGBA, &GUID_WICPixelFormat64bppRGBA,
            &GUID_WICPixelFormat64bppBGRA, &GUID_WICPixelFormat32bppPBGRA, &GUID_WICPixelFormat32bppPRGBA,
            &GUID_WICPixelFormat64bppPRGBA,
        };
        for (const GUID* g : withAlpha)
            if (IsEqualGUID(format, *g))
                return true;
        ComPtr<IWICPalette> palette;
        BOOL alpha = FALSE;
        if (SUCCEEDED(factory->CreatePalette(&palette)) && SUCCEEDED(frame->CopyPalette(palette.p)))
            palette->HasAlpha(&alpha);
        return alpha != FALSE;
    }
};

// CMYK frames are converted here. The codec hands out ink (0 is none),
// having undone the inversion of streams that store it inverted.
void CmykToBgra(const BYTE* src, BYTE* dst, size_t pixels)
{
    for (size_t i = 0; i < pixels; i++, src += 4, dst += 4) {
        unsigned c = 255 - src[0], m = 255 - src[1], y = 255 - src[2], k = 255 - src[3];
        dst[0] = (BYTE)((y * k + 127) / 255);
        dst[1] = (BYTE)((m * k + 127) / 255);
        dst[2] = (BYTE)((c * k + 127) / 255);
        dst[3] = 255;
    }
}

} // namespace

KemMovieErr KemWicDescribe(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc)
{
    if (KemDescribeFromHeader(data, size, cType, desc))
        return KEMMOVIE_OK;
    ComScope com;
    OpenFrame f;
    KemMovieErr err = f.Open(data, size, cType);
    if (err != KEMMOVIE_OK)
        return err;
    desc->cType = cType;
    desc->width = (LONG)f.width;
    desc->height = (LONG)f.height;
    desc->depth = (short)f.BitsPerPixel();
    // The codec widens some bitmaps (run-length coded ones among them) as
    // it reads them; the depth is the one the file stores.
    if (cType == KEM_CODEC_BMP && size >= 30) {
        DWORD header = data[14] | data[15] << 8 | data[16] << 16 | (DWORD)data[17] << 24;
        unsigned bits = header == 12 ? (data[24] | data[25] << 8) : (data[28] | data[29] << 8);
        if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32)
            desc->depth = (short)bits;
    }
    desc->hasAlpha = f.HasAlpha() ? 1 : 0;
    return KEMMOVIE_OK;
}

KemMovieErr KemWicDecode(const BYTE* data, size_t size, DWORD cType, KemPicture* out)
{
    ComScope com;
    OpenFrame f;
    KemMovieErr err = f.Open(data, size, cType);
    if (err != KEMMOVIE_OK)
        return err;
    try {
        out->width = (LONG)f.width;
        out->height = (LONG)f.height;
        out->bgra.assign((size_t)f.width * f.height * 4, 0);
    } catch (const std::bad_alloc&) {
        return KEMMOVIE_OUT_OF_MEMORY;
    }
    UINT stride = f.width * 4;
    UINT bytes = (UINT)out->bgra.size();
    if (IsEqualGUID(f.format, GUID_WICPixelFormat32bppCMYK)) {
        if (FAILED(f.frame->CopyPixels(NULL, stride, bytes, out->bgra.data())))
            return KEMMOVIE_BAD_DATA;
        CmykToBgra(out->bgra.data(), out->bgra.data(), (size_t)f.width * f.height);
        out->alpha = false;
        return KEMMOVIE_OK;
    }
    out->alpha = f.HasAlpha();
    // The codec's common outputs are widened here; the system's converter
    // takes several times as long.
    const size_t pixels = (size_t)f.width * f.height;
    BYTE* px = out->bgra.data();
    UINT packed = IsEqualGUID(f.format, GUID_WICPixelFormat24bppBGR) ? 3
                : IsEqualGUID(f.format, GUID_WICPixelFormat8bppGray) ? 1
                : IsEqualGUID(f.format, GUID_WICPixelFormat32bppBGR) ||
                  IsEqualGUID(f.format, GUID_WICPixelFormat32bppBGRA) ? 4 : 0;
    if (packed) {
        if (FAILED(f.frame->CopyPixels(NULL, f.width * packed, (UINT)(pixels * packed), px)))
            return KEMMOVIE_BAD_DATA;
        // From the last pixel back, so no sample is overwritten before use.
        for (size_t i = pixels; packed != 4 && i-- > 0;) {
            const BYTE* s = px + i * packed;
            BYTE b = s[0], g = packed == 3 ? s[1] : s[0], r = packed == 3 ? s[2] : s[0];
            BYTE* d = px + i * 4;
            d[0] = b; d[1] = g; d[2] = r;
        }
        if (!out->alpha)
            for (size_t i = 3; i < out->bgra.size(); i += 4)
                px[i] = 255;
        return KEMMOVIE_OK;
    }
    ComPtr<IWICFormatConverter> conv;
    if (FAILED(f.factory->CreateFormatConverter(&conv)) ||
        FAILED(conv->Initialize(f.frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, NULL, 0.0,
                                WICBitmapPaletteTypeCustom)))
        return KEMMOVIE_BAD_DATA;
    if (FAILED(conv->CopyPixels(NULL, stride, bytes, out->bgra.data())))
        return KEMMOVIE_BAD_DATA;
    if (!out->alpha) {
        BYTE* p = out->bgra.data();
        for (size_t i = 3; i < out->bgra.size(); i += 4)
            p[i] = 255;
    }
    return KEMMOVIE_OK;
}
