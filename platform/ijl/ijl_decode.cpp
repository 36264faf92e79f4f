// Decoding through libjpeg: reduced reads scale in the DCT (1/2, 1/4, 1/8),
// rows go out in the channel, colour and row order the record asks for.
#include "ijl_libjpeg.h"
#include <algorithm>
#include <stdint.h>
#include <string.h>

namespace {

void Quiet(j_common_ptr) {}
void QuietLevel(j_common_ptr, int) {}

[[noreturn]] void Jump(j_common_ptr cinfo)
{
    longjmp(((IjlJpegErrors*)cinfo->err)->jump, 1);
}

// How rows are taken from libjpeg.
enum RowKind {
    ROWS_DIRECT,    // libjpeg writes the caller's rows itself
    ROWS_COPY,      // through a row of ours, then copied (narrower DIB)
    ROWS_CMYK,      // four-component streams, converted here
};

struct Plan {
    J_COLOR_SPACE space;
    RowKind kind;
    int bytes;          // bytes a pixel as libjpeg writes them
};

// CMYK samples to BGR (or RGB) with the caller's channel count. Streams
// with the "Adobe" segment keep the samples inverted (255 is no ink).
void CmykRow(const BYTE* src, BYTE* dst, UINT n, DWORD channels, IJL_COLOR color, bool inverted)
{
    const unsigned flip = inverted ? 0 : 255;
    for (UINT x = 0; x < n; x++, src += 4, dst += channels) {
        unsigned k = src[3] ^ flip;
        unsigned r = ((src[0] ^ flip) * k + 127) / 255, g = ((src[1] ^ flip) * k + 127) / 255,
                 b = ((src[2] ^ flip) * k + 127) / 255;
        if (channels == 1) {
            dst[0] = (BYTE)((r * 299 + g * 587 + b * 114 + 500) / 1000);
            continue;
        }
        if (color == IJL_RGB) { dst[0] = (BYTE)r; dst[1] = (BYTE)g; dst[2] = (BYTE)b; }
        else { dst[0] = (BYTE)b; dst[1] = (BYTE)g; dst[2] = (BYTE)r; }
        if (channels == 4)
            dst[3] = 0;
    }
}

// Zero in the fourth byte of n 4-byte pixels, two pixels a step (rows
// need not be aligned).
void ClearFourthBytes(BYTE* p, UINT n)
{
    UINT x = 0;
    for (; x + 2 <= n; x += 2, p += 8) {
        unsigned long long v;
        memcpy(&v, p, 8);
        v &= 0x00FFFFFF00FFFFFFull;
        memcpy(p, &v, 8);
    }
    if (x < n)
        p[3] = 0;
}

int DibLayoutCheck(const JPEG_CORE_PROPERTIES* props)
{
    if (!props->DIBBytes || props->DIBWidth == 0 || props->DIBHeight == 0)
        return IJL_BAD_ARGUMENT;
    if (props->DIBChannels != 1 && props->DIBChannels != 3 && props->DIBChannels != 4)
        return IJL_UNSUPPORTED;
    if (props->DIBWidth > 0x7FFFFFF || props->DIBHeight == INT_MIN)
        return IJL_BAD_ARGUMENT;
    return IJL_OK;
}

} // namespace

void IjlUseErrors(jpeg_common_struct* cinfo, IjlJpegErrors* errors)
{
    cinfo->err = jpeg_std_error(&errors->pub);
    errors->pub.error_exit = Jump;
    errors->pub.output_message = Quiet;
    errors->pub.emit_message = QuietLevel;
}

int IjlErrorResult(const jpeg_common_struct* cinfo)
{
    return cinfo->err->msg_code == JERR_OUT_OF_MEMORY ? IJL_OUT_OF_MEMORY : IJL_BAD_STREAM;
}

int IjlDecodeToDib(JPEG_CORE_PROPERTIES* props, const BYTE* data, size_t size, int factor)
{
    int rc = DibLayoutCheck(props);
    if (rc != IJL_OK)
        return rc;
    if (size > 0xFFFFFFFFu)
        return IJL_BAD_STREAM;

    const DWORD channels = props->DIBChannels;
    const IJL_COLOR color = props->DIBColor;
    const UINT dibH = (UINT)std::abs(props->DIBHeight);
    const size_t stride = (size_t)props->DIBWidth * channels + props->DIBPadBytes;
    // A row of ours, for streams whose rows cannot go to the caller's
    // directly; sized once the frame is known, before any jump can happen.
    std::vector<BYTE> row;
    JSAMPROW rows[16];

    jpeg_decompress_struct cinfo;
    IjlJpegErrors errors;
    IjlUseErrors((jpeg_common_struct*)&cinfo, &errors);
    if (setjmp(errors.jump)) {
        rc = IjlErrorResult((jpeg_common_struct*)&cinfo);
        jpeg_destroy_decompress(&cinfo);
        return rc;
    }
    jpeg_create_decompress(&cinfo);
    // A progressive stream keeps every coefficient of the frame in memory;
    // a header that claims a huge frame fails here instead of taking it.
    cinfo.mem->max_memory_to_use = sizeof(void*) == 8 ? 1024L * 1024 * 1024 : 384L * 1024 * 1024;
    jpeg_mem_src(&cinfo, data, (unsigned long)size);
    jpeg_read_header(&cinfo, TRUE);

    Plan plan;
    const bool cmyk = cinfo.num_components == 4;
    if (cmyk) {
        plan = {JCS_CMYK, ROWS_CMYK, 4};
    } else if (channels == 1) {
        plan = {JCS_GRAYSCALE, ROWS_DIRECT, 1};
    } else if (channels == 3) {
        plan = {color == IJL_RGB ? JCS_EXT_RGB : JCS_EXT_BGR, ROWS_DIRECT, 3};
    } else {
        plan = {color == IJL_RGB ? JCS_EXT_RGBX : JCS_EXT_BGRX, ROWS_DIRECT, 4};
    }
    if (cinfo.num_components != 1 && cinfo.num_components != 3 && !cmyk) {
        jpeg_destroy_decompress(&cinfo);
        return IJL_UNSUPPORTED;
    }
    cinfo.out_color_space = plan.space;
    cinfo.scale_num = 1;
    cinfo.scale_denom = (unsigned)factor;
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.do_fancy_upsampling = TRUE;
    jpeg_calc_output_dimensions(&cinfo);
    const UINT outW = std::min<UINT>(cinfo.output_width, props->DIBWidth);
    const UINT outH = std::min<UINT>(cinfo.output_height, dibH);
    if (plan.kind == ROWS_DIRECT && props->DIBWidth < cinfo.output_width)
        plan.kind = ROWS_COPY;
    // 4-channel rows get their fourth byte cleared after libjpeg wrote them.
    // Its colour converters stream rows that start 32-byte aligned past the
    // cache, so reading them again would go to memory: they are converted
    // into rows of ours that start 4 bytes off that alignment (kept in the
    // cache), cleared there and copied.
    if (plan.kind == ROWS_DIRECT && channels == 4)
        plan.kind = ROWS_COPY;
    const size_t rowBytes = (((size_t)cinfo.output_width * plan.bytes + 31) & ~(size_t)31) + 32;
    if (plan.kind != ROWS_DIRECT) {
        try {
            row.resize(rowBytes * 16 + 64);
        } catch (...) {
            jpeg_destroy_decompress(&cinfo);
            return IJL_OUT_OF_MEMORY;
        }
    }
    BYTE* rowBase = row.empty() ? nullptr : row.data() + ((32 - ((uintptr_t)row.data() & 31)) & 31) + 4;

    jpeg_start_decompress(&cinfo);
    const bool inverted = cinfo.saw_Adobe_marker != 0;
    const int batch = std::min(16, std::max(1, cinfo.rec_outbuf_height));
    while (cinfo.output_scanline < outH) {
        UINT y0 = cinfo.output_scanline;
        int n = (int)std::min<UINT>((UINT)batch, outH - y0);
        for (int i = 0; i < n; i++) {
            UINT y = y0 + i;
            BYTE* dst = props->DIBBytes + stride * (props->DIBHeight < 0 ? dibH - 1 - y : y);
            rows[i] = plan.kind == ROWS_DIRECT ? dst : rowBase + (size_t)i * rowBytes;
        }
        int got = (int)jpeg_read_scanlines(&cinfo, rows, (JDIMENSION)n);
        for (int i = 0; i < got; i++) {
            UINT y = y0 + i;
            BYTE* dst = props->DIBBytes + stride * (props->DIBHeight < 0 ? dibH - 1 - y : y);
            if (plan.kind == ROWS_CMYK) {
                CmykRow(rows[i], dst, outW, channels, color, inverted);
            } else {
                // The fourth byte of a 4-channel pixel is left zero.
                if (channels == 4)
                    ClearFourthBytes(rows[i], outW);
                if (plan.kind == ROWS_COPY)
                    memcpy(dst, rows[i], (size_t)outW * channels);
            }
        }
        if (got == 0)
            break;
    }
    // A DIB lower than the frame leaves rows unread.
    if (cinfo.output_scanline < cinfo.output_height)
        jpeg_abort_decompress(&cinfo);
    else
        jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return IJL_OK;
}
