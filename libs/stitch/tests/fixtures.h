// Small pictures and components for the stitch engine tests.
#ifndef STITCH_TESTS_FIXTURES_H
#define STITCH_TESTS_FIXTURES_H

#include <stitchcore.h>
#include <math.h>
#include <functional>
#include <memory>

struct ReleaseImage {
    void operator()(CSthImage* p) const { if (p) p->Release(); }
};
typedef std::unique_ptr<CSthImage, ReleaseImage> ImagePtr;

// A 32-bit picture whose pixel at (x, y from the top) is f(x, y).
inline CSthImage* MakePicture(int w, int h, const std::function<DWORD(int, int)>& f, bool plain = false)
{
    CSthImage* img = plain ? CreateSthImageStd() : CreateSthImage();
    BITMAPINFOHEADER bi = {sizeof bi, w, h, 1, 32, BI_RGB};
    img->Create(&bi);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            *(DWORD*)(img->GetBits() + (size_t)(h - 1 - y) * img->GetStride() + x * 4) = f(x, y);
    return img;
}

inline DWORD Grey(int v, int alpha = 0)
{
    return (DWORD)alpha << 24 | (DWORD)v << 16 | (DWORD)v << 8 | (DWORD)v;
}

// A deterministic pseudo-random number stream.
struct Lcg {
    unsigned s;
    explicit Lcg(unsigned seed) : s(seed) {}
    unsigned Next() { return s = s * 1664525u + 1013904223u; }
};

// A textured picture: smooth shapes and noise, so block search has
// something to find. Value at world (x, y) is the same in every cut.
inline DWORD Texture(int x, int y)
{
    unsigned h = (unsigned)(x * 73856093) ^ (unsigned)(y * 19349663);
    h = (h ^ (h >> 13)) * 0x5bd1e995u;
    int noise = (int)(h >> 24) % 40;
    int b = (int)(128 + 90 * sin(x * 0.11) * cos(y * 0.07)) / 2 + noise;
    int g = (int)(128 + 100 * sin((x + y) * 0.05)) / 2 + noise;
    int r = (int)(128 + 100 * cos(x * 0.03 - y * 0.09)) / 2 + noise;
    return (DWORD)r << 16 | (DWORD)g << 8 | (DWORD)b;
}

// A component at a world position holding a picture of one pixel value.
inline CSthImgComponent Solid(int x, int y, int w, int h, DWORD pixel)
{
    CSthImgComponent c;
    c.SetImage(MakePicture(w, h, [&](int, int) { return pixel; }));
    c.SetPosition(CSthPoint(x, y));
    return c;
}

// A component at a world position holding a cut of the texture.
inline CSthImgComponent Cut(int wx, int wy, int w, int h)
{
    CSthImgComponent c;
    c.SetImage(MakePicture(w, h, [&](int x, int y) { return Texture(wx + x, wy + y); }));
    c.SetPosition(CSthPoint(wx, wy));
    return c;
}

#endif
