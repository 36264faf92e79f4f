// Reading a stream's frame header without decoding it.
#include "ijl_internal.h"

static inline unsigned Be16(const BYTE* p) { return (p[0] << 8) | p[1]; }

static bool IsStartOfFrame(BYTE m)
{
    return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
}

static IJL_JPGSUBSAMPLING Subsampling(const BYTE* comps, unsigned n)
{
    if (n != 3)
        return n == 1 ? IJL_NONE : IJL_SUBSAMPLING_OTHER;
    unsigned h0 = comps[1] >> 4, v0 = comps[1] & 15;
    for (unsigned i = 1; i < 3; i++)
        if (comps[i * 3 + 1] != 0x11)
            return IJL_SUBSAMPLING_OTHER;
    if (h0 == 1 && v0 == 1) return IJL_NONE;
    if (h0 == 2 && v0 == 2) return IJL_411;
    if (h0 == 2 && v0 == 1) return IJL_422;
    return IJL_SUBSAMPLING_OTHER;
}

bool IjlParseFrame(const BYTE* data, size_t size, IjlFrameInfo* info)
{
    if (!data || size < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    size_t pos = 2;
    while (pos + 4 <= size) {
        if (data[pos] != 0xFF)
            return false;
        BYTE m = data[pos + 1];
        if (m == 0xFF) { pos++; continue; }           // fill byte
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) { pos += 2; continue; }
        if (m == 0xD9 || m == 0xDA)
            return false;                               // image data before any frame
        size_t len = Be16(data + pos + 2);
        if (len < 2 || len > size - pos - 2)
            return false;
        if (IsStartOfFrame(m)) {
            const BYTE* f = data + pos + 4;
            if (len < 8)
                return false;
            unsigned n = f[5];
            if (n == 0 || len < 8 + 3 * (size_t)n)
                return false;
            info->height = Be16(f + 1);
            info->width = Be16(f + 3);
            info->channels = n;
            info->color = n == 1 ? IJL_G : n == 3 ? IJL_YCBCR : IJL_OTHER;
            info->subsampling = Subsampling(f + 6, n);
            return info->width && info->height;
        }
        pos += 2 + len;
    }
    return false;
}

bool IjlReadFile(const char* path, std::vector<BYTE>* bytes)
{
    HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    LARGE_INTEGER sz;
    bool ok = GetFileSizeEx(h, &sz) && sz.QuadPart > 0 && sz.QuadPart < 0x7FFFFFFF;
    if (ok) {
        bytes->resize((size_t)sz.QuadPart);
        DWORD got = 0;
        ok = ReadFile(h, bytes->data(), (DWORD)bytes->size(), &got, NULL) && got == bytes->size();
    }
    CloseHandle(h);
    return ok;
}
