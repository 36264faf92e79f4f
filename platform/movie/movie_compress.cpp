// Still-picture compression of offscreen worlds for video samples: JPEG
// through the JPEG library.
#include "movie_internal.h"
#include "gworld.h"
#include <string.h>

namespace {

// All three codes lead to the same output: KemCompressImage writes JPEG and reports KEM_CODEC_JPEG
// in the description, so callers read the format from there and not from the code they asked for.
bool CodecOk(DWORD codec)
{
    return codec == KEM_CODEC_JPEG || codec == KEMMOVIE_FOURCC('c', 'v', 'i', 'd') ||
           codec == KEMMOVIE_FOURCC('s', 'm', 'c', ' ');
}

// 0-1024 to the JPEG library's 1-100: low 256 is 50, normal 512 is 75,
// high 768 is 90, 1024 is 100.
int JpegQuality(LONG q)
{
    static const int at[5] = {5, 50, 75, 90, 100};
    if (q <= 0)
        return at[0];
    if (q >= 1024)
        return at[4];
    // Linear between the two nearest table entries: q 600 gives i = 2 and a remainder of 88, so 75
    // + 15 * 88 / 256 = 80. The early return for 1024 and up keeps i + 1 inside the table.
    int i = (int)(q / 256);
    return at[i] + (int)((at[i + 1] - at[i]) * (q % 256) / 256);
}

bool WorldSize(KemGWorld world, LONG* w, LONG* h)
{
    RECT r;
    if (!world || KemGetGWorldBounds(world, &r) != KEMMOVIE_OK)
        return false;
    *w = r.right - r.left;
    *h = r.bottom - r.top;
    return *w > 0 && *h > 0;
}

} // namespace

KemMovieErr KemGetMaxCompressionSize(KemGWorld world, DWORD codec, LONG quality, DWORD* size)
{
    LONG w, h;
    if (!size || !CodecOk(codec) || quality < 0 || quality > 1024 || !WorldSize(world, &w, &h))
        return KEMMOVIE_BAD_ARGUMENT;
    // Worst case: every pixel at full resolution in all three components,
    // plus the headers.
    ULONGLONG n = (ULONGLONG)w * h * 3 + 65536;
    // 640 by 480 gives 921600 + 65536 = 987136 bytes. The sum is made in 64 bits so that a huge
    // world is refused here instead of wrapping to a small size.
    if (n > 0x7FFFFFFF)
        return KEMMOVIE_BAD_ARGUMENT;
    *size = (DWORD)n;
    return KEMMOVIE_OK;
}

KemMovieErr KemCompressImage(KemGWorld world, DWORD codec, LONG quality, void* data, DWORD size, DWORD* length,
                             KemSampleDescription* desc)
{
    LONG w, h;
    if (!data || !size || !length || !CodecOk(codec) || quality < 0 || quality > 1024 || !WorldSize(world, &w, &h))
        return KEMMOVIE_BAD_ARGUMENT;
    *length = 0;
    const KemIjl* ijl = KemJpegLibrary();
    if (!ijl || !ijl->write)
        return KEMMOVIE_NO_PICTURE;
    LONG rowBytes = 0;
    BYTE* pixels = KemGetGWorldPixels(world, &rowBytes);
    if (!pixels)
        return KEMMOVIE_BAD_ARGUMENT;
    JPEG_CORE_PROPERTIES* jcp = new JPEG_CORE_PROPERTIES;
    memset(jcp, 0, sizeof(*jcp));
    KemMovieErr err = KEMMOVIE_BAD_DATA;
    // The end of the stream is found below by searching backwards, so bytes left in the buffer
    // from an earlier picture must not hold an end marker.
    memset(data, 0, size);
    if (ijl->init(jcp) == IJL_OK) {
        jcp->DIBBytes = pixels;
        jcp->DIBWidth = w;
        jcp->DIBHeight = h;             // rows top-down
        // The gap between the used bytes and the next row: 100 pixels in rows of 416 bytes leave
        // 16.
        jcp->DIBPadBytes = (UINT)(rowBytes - w * 4);
        jcp->DIBChannels = 4;
        jcp->DIBColor = IJL_BGR;
        jcp->JPGBytes = (BYTE*)data;
        jcp->JPGSizeBytes = size;
        jcp->JPGWidth = (DWORD)w;
        jcp->JPGHeight = (DWORD)h;
        jcp->JPGChannels = 3;
        jcp->JPGColor = IJL_YCBCR;
        jcp->JPGSubsampling = IJL_422;
        jcp->jquality = (DWORD)JpegQuality(quality);
        int rc = ijl->write(jcp, IJL_JBUFF_WRITEWHOLEIMAGE);
        if (rc == IJL_OK) {
            // The stream ends at its end-of-image marker (the rest is zero).
            const BYTE* p = (const BYTE*)data;
            // Stops at 1 because p[i - 1] is read; when no marker turns up, length stays 0 and the
            // result stays KEMMOVIE_BAD_DATA.
            for (DWORD i = size - 1; i > 0; --i)
                if (p[i - 1] == 0xFF && p[i] == 0xD9) {
                    *length = i + 1;
                    err = KEMMOVIE_OK;
                    break;
                }
        } else if (rc == IJL_BUFFER_TOO_SMALL) {
            err = KEMMOVIE_BAD_ARGUMENT;
        }
        ijl->free(jcp);
    }
    delete jcp;
    if (err == KEMMOVIE_OK && desc) {
        memset(desc, 0, sizeof *desc);
        desc->dataFormat = KEM_CODEC_JPEG;
        desc->width = w;
        desc->height = h;
        desc->depth = 24;
    }
    return err;
}
