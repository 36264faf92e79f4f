// Decoding through the system's imaging codec, with the reduction and the
// row layout that the caller's record asks for.
#include "ijl_internal.h"
#include <wincodec.h>
#include <algorithm>

template <class T> struct ComPtr {
    T* p = nullptr;
    ~ComPtr() { if (p) p->Release(); }
    T** operator&() { return &p; }
    T* operator->() { return p; }
};

namespace {

// How the decoded source rows are laid out.
enum SourceKind { SRC_BGR, SRC_GREY, SRC_CMYK };

struct Source {
    SourceKind kind;
    UINT bpp;           // bytes a pixel
};

// Writes one output pixel in the caller's channel and colour layout.
inline void PutPixel(BYTE* d, DWORD channels, IJL_COLOR color, unsigned b, unsigned g, unsigned r)
{
    if (channels == 1) {
        d[0] = (BYTE)((r * 299 + g * 587 + b * 114 + 500) / 1000);
        return;
    }
    if (color == IJL_RGB) { d[0] = (BYTE)r; d[1] = (BYTE)g; d[2] = (BYTE)b; }
    else { d[0] = (BYTE)b; d[1] = (BYTE)g; d[2] = (BYTE)r; }
    if (channels == 4)
        d[3] = 0;
}

inline void SourcePixel(const Source& s, const BYTE* p, unsigned* b, unsigned* g, unsigned* r)
{
    switch (s.kind) {
    case SRC_BGR: *b = p[0]; *g = p[1]; *r = p[2]; break;
    case SRC_GREY: *b = *g = *r = p[0]; break;
    case SRC_CMYK: {
        unsigned k = 255 - p[3];
        *r = (255 - p[0]) * k / 255;
        *g = (255 - p[1]) * k / 255;
        *b = (255 - p[2]) * k / 255;
        break;
    }
    }
}

} // namespace

static int DibLayoutCheck(const JPEG_CORE_PROPERTIES* props)
{
    if (!props->DIBBytes || props->DIBWidth == 0 || props->DIBHeight == 0)
        return IJL_BAD_ARGUMENT;
    if (props->DIBChannels != 1 && props->DIBChannels != 3 && props->DIBChannels != 4)
        return IJL_UNSUPPORTED;
    if (props->DIBWidth > 0x7FFFFFF || props->DIBHeight == INT_MIN)
        return IJL_BAD_ARGUMENT;
    return IJL_OK;
}

int IjlDecodeToDib(JPEG_CORE_PROPERTIES* props, const BYTE* data, size_t size, int factor)
{
    int rc = DibLayoutCheck(props);
    if (rc != IJL_OK)
        return rc;
    if (size > 0xFFFFFFFFu)
        return IJL_BAD_STREAM;

    IjlComScope com;
    ComPtr<IWICImagingFactory> factory;
    factory.p = com.Factory();
    if (!factory.p)
        return IJL_CODEC_MISSING;
    ComPtr<IWICStream> stream;
    if (FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(data), (DWORD)size)))
        return IJL_OUT_OF_MEMORY;
    ComPtr<IWICBitmapDecoder> decoder;
    // The JPEG decoder itself: asking the factory by container format walks
    // the registry of every codec on each call.
    decoder.p = com.JpegDecoder();
    if (!decoder.p)
        return IJL_CODEC_MISSING;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (FAILED(decoder->Initialize(stream.p, WICDecodeMetadataCacheOnDemand)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return IJL_BAD_STREAM;

    UINT sw = 0, sh = 0;
    WICPixelFormatGUID fmt;
    if (FAILED(frame->GetSize(&sw, &sh)) || sw == 0 || sh == 0 ||
        FAILED(frame->GetPixelFormat(&fmt)))
        return IJL_BAD_STREAM;

    // Anything but the codec's three native outputs goes through a converter.
    IWICBitmapSource* src = frame.p;
    ComPtr<IWICFormatConverter> conv;
    Source s;
    if (IsEqualGUID(fmt, GUID_WICPixelFormat24bppBGR)) s = { SRC_BGR, 3 };
    else if (IsEqualGUID(fmt, GUID_WICPixelFormat8bppGray)) s = { SRC_GREY, 1 };
    else if (IsEqualGUID(fmt, GUID_WICPixelFormat32bppCMYK)) s = { SRC_CMYK, 4 };
    else {
        if (FAILED(factory->CreateFormatConverter(&conv)) ||
            FAILED(conv->Initialize(frame.p, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                    NULL, 0.0, WICBitmapPaletteTypeCustom)))
            return IJL_UNSUPPORTED;
        src = conv.p;
        s = { SRC_BGR, 3 };
    }

    // The reduced picture is the box average of factor x factor source pixels.
    UINT ow = (sw + factor - 1) / factor, oh = (sh + factor - 1) / factor;
    UINT outW = std::min<UINT>(ow, props->DIBWidth);
    UINT dibH = (UINT)std::abs(props->DIBHeight);
    UINT outH = std::min<UINT>(oh, dibH);
    size_t dibStride = (size_t)props->DIBWidth * props->DIBChannels + props->DIBPadBytes;
    UINT srcStride = sw * s.bpp;
    std::vector<BYTE> band;
    std::vector<unsigned> sum;
    try {
        band.resize((size_t)srcStride * factor);
        sum.resize((size_t)outW * 3);
    } catch (...) {
        return IJL_OUT_OF_MEMORY;
    }

    for (UINT oy = 0; oy < outH; oy++) {
        UINT y0 = oy * factor, rows = std::min<UINT>(factor, sh - y0);
        WICRect rect = { 0, (INT)y0, (INT)sw, (INT)rows };
        if (FAILED(src->CopyPixels(&rect, srcStride, srcStride * rows, band.data())))
            return IJL_BAD_STREAM;
        BYTE* dst = props->DIBBytes + dibStride * (props->DIBHeight < 0 ? dibH - 1 - oy : oy);
        if (factor == 1) {
            for (UINT x = 0; x < outW; x++) {
                unsigned b, g, r;
                SourcePixel(s, band.data() + x * s.bpp, &b, &g, &r);
                PutPixel(dst + x * props->DIBChannels, props->DIBChannels, props->DIBColor, b, g, r);
            }
            continue;
        }
        std::fill(sum.begin(), sum.end(), 0u);
        for (UINT ry = 0; ry < rows; ry++) {
            const BYTE* row = band.data() + (size_t)ry * srcStride;
            for (UINT x = 0; x < outW; x++) {
                UINT x0 = x * factor, x1 = std::min<UINT>(x0 + factor, sw);
                for (UINT sx = x0; sx < x1; sx++) {
                    unsigned b, g, r;
                    SourcePixel(s, row + sx * s.bpp, &b, &g, &r);
                    sum[x * 3] += b; sum[x * 3 + 1] += g; sum[x * 3 + 2] += r;
                }
            }
        }
        for (UINT x = 0; x < outW; x++) {
            UINT cols = std::min<UINT>(factor, sw - x * factor);
            unsigned n = cols * rows, half = n / 2;
            PutPixel(dst + x * props->DIBChannels, props->DIBChannels, props->DIBColor,
                     (sum[x * 3] + half) / n, (sum[x * 3 + 1] + half) / n, (sum[x * 3 + 2] + half) / n);
        }
    }
    return IJL_OK;
}
