// Encoding DIB rows through libjpeg: the record's quality on libjpeg's
// tables, optimised Huffman coding, the record's chroma subsampling; a file
// is written through a temporary file beside it.
#include "ijl_libjpeg.h"
#include <algorithm>
#include <stdlib.h>
#include <string>

namespace {

// Turns the DIB of a record into a complete JPEG stream in memory, then copies it to the caller's
// buffer or writes it to disk. The arguments are checked before libjpeg is set up, and rows are
// fed one by one, top row first, whatever their order in the DIB. Because the stream is finished
// before any output is touched, an encoding error leaves the buffer or the old file as it was.
// Files are replaced by a rename, so a failed write does not leave a half-written picture under
// the target name.
bool WriteReplacing(const char* path, const BYTE* data, size_t size)
{
    std::string dir(path);
    size_t cut = dir.find_last_of("\\/");
    // A bare file name has no separator and uses the current directory. The temporary file must be
    // on the target's volume, since the move below is not allowed to copy.
    dir = cut == std::string::npos ? std::string(".") : dir.substr(0, cut);
    char temp[MAX_PATH];
    // With 0 as the number, Windows picks a free name and creates the file, so it has to be
    // deleted on failure.
    if (!GetTempFileNameA(dir.c_str(), "ijl", 0, temp))
        return false;
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD done = 0;
        ok = WriteFile(h, data, (DWORD)size, &done, NULL) && done == size;
        // CloseHandle comes first so that it runs even after a failed write. The handle shares
        // nothing, so it must be closed before the move.
        ok = CloseHandle(h) && ok;
    }
    ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
    if (!ok)
        DeleteFileA(temp);
    return ok;
}

// One DIB row in top-down order y as the encoder takes it: a grey DIB is
// widened to BGR for a colour stream.
const BYTE* Row(const JPEG_CORE_PROPERTIES* props, UINT y, bool widen, BYTE* scratch)
{
    UINT h = (UINT)std::abs(props->DIBHeight);
    size_t stride = (size_t)props->DIBWidth * props->DIBChannels + props->DIBPadBytes;
    // A negative height means bottom-up: with 3 rows, y = 0 is the row at index 2.
    const BYTE* row = props->DIBBytes + stride * (props->DIBHeight < 0 ? h - 1 - y : y);
    if (!widen)
        return row;
    for (DWORD x = 0; x < props->DIBWidth; x++)
        scratch[x * 3] = scratch[x * 3 + 1] = scratch[x * 3 + 2] = row[x];
    return scratch;
}

} // namespace

int IjlEncodeDib(JPEG_CORE_PROPERTIES* props, BYTE* out, DWORD outSize, const char* path)
{
    // INT_MIN is ruled out before abs(), which has no valid result for it. 65500 is libjpeg's own
    // limit on a side.
    if (!props->DIBBytes || props->DIBWidth == 0 || props->DIBHeight == 0 ||
        props->DIBHeight == INT_MIN || props->DIBWidth > 65500 || std::abs(props->DIBHeight) > 65500)
        return IJL_BAD_ARGUMENT;
    if (props->DIBChannels != 1 && props->DIBChannels != 3 && props->DIBChannels != 4)
        return IJL_UNSUPPORTED;
    // The encoder does not scale, so both sizes in the record must agree.
    if (props->JPGWidth != props->DIBWidth || props->JPGHeight != (DWORD)std::abs(props->DIBHeight))
        return IJL_BAD_ARGUMENT;
    if (!path && (!out || outSize == 0))
        return IJL_BAD_ARGUMENT;

    const bool grey = props->JPGColor == IJL_G || props->JPGChannels == 1;
    const bool widen = props->DIBChannels == 1 && !grey;
    const bool rgb = props->DIBColor == IJL_RGB;
    J_COLOR_SPACE in;
    int components;
    if (props->DIBChannels == 1 && grey) { in = JCS_GRAYSCALE; components = 1; }
    else if (props->DIBChannels == 4) { in = rgb ? JCS_EXT_RGBX : JCS_EXT_BGRX; components = 4; }
    else { in = rgb && !widen ? JCS_EXT_RGB : JCS_EXT_BGR; components = 3; }
    // Quality 0 counts as not set and gives 75; 250 is cut to 100.
    const int quality = props->jquality ? (int)std::min<DWORD>(props->jquality, 100) : 75;

    std::vector<BYTE> scratch;
    try {
        if (widen)
            scratch.resize((size_t)props->DIBWidth * 3);
    } catch (...) {
        return IJL_OUT_OF_MEMORY;
    }
    unsigned char* stream = nullptr;     // libjpeg's growing buffer
    unsigned long streamSize = 0;
    int rc = IJL_OK;

    jpeg_compress_struct cinfo;
    IjlJpegErrors errors;
    IjlUseErrors((jpeg_common_struct*)&cinfo, &errors);
    if (setjmp(errors.jump)) {
        // Errors other than lack of memory come back as a bad stream, which makes no sense for a
        // write, so they become a bad argument.
        rc = IjlErrorResult((jpeg_common_struct*)&cinfo) == IJL_OUT_OF_MEMORY ? IJL_OUT_OF_MEMORY : IJL_BAD_ARGUMENT;
        jpeg_destroy_compress(&cinfo);
        free(stream);
        return rc;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, &stream, &streamSize);
    cinfo.image_width = props->DIBWidth;
    cinfo.image_height = (JDIMENSION)std::abs(props->DIBHeight);
    cinfo.input_components = components;
    cinfo.in_color_space = in;
    // The defaults depend on in_color_space, so that is set before; the colour space and sampling
    // below override them and must come after.
    jpeg_set_defaults(&cinfo);
    if (grey) {
        jpeg_set_colorspace(&cinfo, JCS_GRAYSCALE);
    } else {
        int h = 1, v = 1;
        if (props->JPGSubsampling == IJL_411) { h = 2; v = 2; }
        else if (props->JPGSubsampling == IJL_422) { h = 2; v = 1; }
        // Only luma is changed. Chroma keeps its default of 1x1, so 2x2 here halves chroma both
        // ways, and an unlisted subsampling gives full chroma.
        cinfo.comp_info[0].h_samp_factor = h;
        cinfo.comp_info[0].v_samp_factor = v;
    }
    jpeg_set_quality(&cinfo, quality, TRUE);
    cinfo.optimize_coding = TRUE;
    cinfo.dct_method = JDCT_ISLOW;
    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = (JSAMPROW)Row(props, cinfo.next_scanline, widen, scratch.data());
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    // Finishing flushes the last bytes and settles stream and streamSize, which are not to be read
    // earlier.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);

    if (!path) {
        if (streamSize > outSize)
            rc = IJL_BUFFER_TOO_SMALL;
        else
            memcpy(out, stream, streamSize);
    } else if (!WriteReplacing(path, stream, streamSize)) {
        rc = IJL_FILE_ERROR;
    }
    free(stream);
    return rc;
}
