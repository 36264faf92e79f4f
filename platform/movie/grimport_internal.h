// Private declarations of the graphics importer: the decoded picture, the
// table of operations every picture kind provides, and the drawing step.
#ifndef GRIMPORT_INTERNAL_H
#define GRIMPORT_INTERNAL_H

#include <kemmovie.h>
#include <stddef.h>
#include <string.h>
#include <vector>

// The largest picture any reader accepts: each side at most 65535 pixels and
// at most 2^28 pixels in all (1 GiB of 32-bit pixels).
const LONG KEM_MAX_SIDE = 65535;
const unsigned long long KEM_MAX_PIXELS = 1ull << 28;

inline bool KemPictureSizeOk(unsigned long long w, unsigned long long h)
{
    return w >= 1 && h >= 1 && w <= (unsigned long long)KEM_MAX_SIDE && h <= (unsigned long long)KEM_MAX_SIDE &&
           w * h <= KEM_MAX_PIXELS;
}

// The header of a 32-bit top-down DIB of w x h pixels.
inline BITMAPINFO KemTopDownInfo(LONG w, LONG h)
{
    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
    return bmi;
}

// A decoded picture: rows top-down, 4 bytes a pixel (blue, green, red,
// alpha, alpha not premultiplied), no padding.
struct KemPicture {
    LONG width = 0;
    LONG height = 0;
    bool alpha = false;         // false: every alpha byte is 255
    std::vector<BYTE> bgra;
};

// Alpha 255 in n 32-bit pixels, two pixels a step.
inline void KemOpaque(BYTE* p, size_t n)
{
    size_t i = 0;
    for (; i + 2 <= n; i += 2, p += 8) {
        unsigned long long v;
        memcpy(&v, p, 8);
        v |= 0xFF000000FF000000ull;
        memcpy(p, &v, 8);
    }
    if (i < n)
        p[3] = 255;
}

// One picture kind. Each operation checks the bytes it reads against size.
struct KemCodecOps {
    DWORD cType;
    bool (*Matches)(const BYTE* data, size_t size);
    KemMovieErr (*Describe)(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc);
    KemMovieErr (*Decode)(const BYTE* data, size_t size, DWORD cType, KemPicture* out);
};

// The kind whose magic numbers begin the bytes, or null.
const KemCodecOps* KemFindCodec(const BYTE* data, size_t size);

// The description of a JPEG or PNG picture from its header alone; false
// for other kinds and for headers it cannot read.
bool KemDescribeFromHeader(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc);

// Kinds read through the system's imaging component, and our own reader of
// the Photoshop composite.
KemMovieErr KemWicDescribe(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc);
KemMovieErr KemWicDecode(const BYTE* data, size_t size, DWORD cType, KemPicture* out);
KemMovieErr KemPsdDescribe(const BYTE* data, size_t size, DWORD cType, KemImageDescription* desc);
KemMovieErr KemPsdDecode(const BYTE* data, size_t size, DWORD cType, KemPicture* out);

// Draws the picture into a 32-bit top-down surface of worldW by worldH
// pixels (rowBytes apart) so that it covers dest (surface coordinates, may
// reach outside; what lies outside is clipped).
void KemDrawPicture(const KemPicture& pic, const RECT& dest, BYTE* world, LONG worldW, LONG worldH, LONG rowBytes);

#endif
