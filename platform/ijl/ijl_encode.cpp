// Encoding DIB rows: the record's rows are handed to the encoder row by row
// in top-down order; a file is written through a temporary file beside it.
#include "ijl_jpegenc.h"
#include <algorithm>
#include <string>

namespace {

struct RowSource {
    const JPEG_CORE_PROPERTIES* props;
    bool grey;
};

void GetRow(void* context, UINT y, BYTE* out)
{
    const RowSource* s = (const RowSource*)context;
    const JPEG_CORE_PROPERTIES* props = s->props;
    UINT h = (UINT)std::abs(props->DIBHeight);
    size_t stride = (size_t)props->DIBWidth * props->DIBChannels + props->DIBPadBytes;
    const BYTE* row = props->DIBBytes + stride * (props->DIBHeight < 0 ? h - 1 - y : y);
    for (DWORD x = 0; x < props->DIBWidth; x++) {
        const BYTE* p = row + (size_t)x * props->DIBChannels;
        unsigned b, g, r;
        if (props->DIBChannels == 1) b = g = r = p[0];
        else if (props->DIBColor == IJL_RGB) { r = p[0]; g = p[1]; b = p[2]; }
        else { b = p[0]; g = p[1]; r = p[2]; }
        if (s->grey)
            out[x] = (BYTE)((r * 299 + g * 587 + b * 114 + 500) / 1000);
        else {
            out[x * 3] = (BYTE)b; out[x * 3 + 1] = (BYTE)g; out[x * 3 + 2] = (BYTE)r;
        }
    }
}

bool WriteReplacing(const char* path, const BYTE* data, size_t size)
{
    std::string dir(path);
    size_t cut = dir.find_last_of("\\/");
    dir = cut == std::string::npos ? std::string(".") : dir.substr(0, cut);
    char temp[MAX_PATH];
    if (!GetTempFileNameA(dir.c_str(), "ijl", 0, temp))
        return false;
    HANDLE h = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    bool ok = h != INVALID_HANDLE_VALUE;
    if (ok) {
        DWORD done = 0;
        ok = WriteFile(h, data, (DWORD)size, &done, NULL) && done == size;
        ok = CloseHandle(h) && ok;
    }
    ok = ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING);
    if (!ok)
        DeleteFileA(temp);
    return ok;
}

} // namespace

int IjlEncodeDib(JPEG_CORE_PROPERTIES* props, BYTE* out, DWORD outSize, const char* path)
{
    if (!props->DIBBytes || props->DIBWidth == 0 || props->DIBHeight == 0 ||
        props->DIBHeight == INT_MIN || props->DIBWidth > 65535 || std::abs(props->DIBHeight) > 65535)
        return IJL_BAD_ARGUMENT;
    if (props->DIBChannels != 1 && props->DIBChannels != 3 && props->DIBChannels != 4)
        return IJL_UNSUPPORTED;
    if (props->JPGWidth != props->DIBWidth || props->JPGHeight != (DWORD)std::abs(props->DIBHeight))
        return IJL_BAD_ARGUMENT;
    if (!path && (!out || outSize == 0))
        return IJL_BAD_ARGUMENT;

    RowSource src = { props, props->JPGColor == IJL_G || props->JPGChannels == 1 };
    JpegEncodeParams p;
    p.width = props->DIBWidth;
    p.height = (UINT)std::abs(props->DIBHeight);
    p.grey = src.grey;
    p.subsampling = props->JPGSubsampling;
    p.quality = props->jquality ? (int)std::min<DWORD>(props->jquality, 100) : 75;
    p.context = &src;
    p.getRow = GetRow;
    size_t written = 0;
    if (!path)
        return JpegEncode(p, out, outSize, &written);

    std::vector<BYTE> buf;
    try {
        buf.resize((size_t)p.width * p.height * 4 + 65536);
    } catch (...) {
        return IJL_OUT_OF_MEMORY;
    }
    int rc = JpegEncode(p, buf.data(), buf.size(), &written);
    if (rc == IJL_OK && !WriteReplacing(path, buf.data(), written))
        rc = IJL_FILE_ERROR;
    return rc;
}
