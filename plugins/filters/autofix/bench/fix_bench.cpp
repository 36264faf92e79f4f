// Times Instant Fix's picture correction and the radial distortion remap
// on one picture (a 24-bit BMP given on the command line, taken as the
// 32-bit picture hosts hand over), one thread: "<name> <milliseconds>",
// the best of three runs.
#include <windows.h>
#include <stdio.h>
#include <algorithm>
#include "autofix.h"
#include "remap.h"

namespace {

HBITMAP Load32(const char* path)
{
    HBITMAP file = (HBITMAP)LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    DIBSECTION ds;
    if (!file || GetObject(file, sizeof ds, &ds) != sizeof ds)
        return nullptr;
    HBITMAP out = WarpCreateLikeDIB(file, 32);
    HDC dc = CreateCompatibleDC(nullptr);
    SelectObject(dc, out);
    SetDIBitsToDevice(dc, 0, 0, ds.dsBm.bmWidth, ds.dsBm.bmHeight, 0, 0, 0, ds.dsBm.bmHeight, ds.dsBm.bmBits,
                      (BITMAPINFO*)&ds.dsBmih, DIB_RGB_COLORS);
    DeleteDC(dc);
    DeleteObject(file);
    return out;
}

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / f.QuadPart;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: fix_bench picture.bmp\n");
        return 2;
    }
    HBITMAP picture = Load32(argv[1]);
    if (!picture) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    double fix = 1e30, remap = 1e30;
    for (int run = 0; run < 3; ++run) {
        HBITMAP work = (HBITMAP)CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        DIBSECTION ds;
        GetObject(work, sizeof ds, &ds);
        double t0 = Now();
        AutoFixCorrect(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, nullptr, 0);
        fix = std::min(fix, Now() - t0);
        HBITMAP out = WarpCreateLikeDIB(picture, 0);
        float k[2] = {-0.08f, 0.0f};
        WARPPROGRESS st;
        t0 = Now();
        WarpRemapDIB(&st, picture, out, k, 1, nullptr, 0);
        remap = std::min(remap, Now() - t0);
        DeleteObject(out);
        DeleteObject(work);
    }
    printf("autofix %.1f\nremap %.1f\n", fix, remap);
    DeleteObject(picture);
    return 0;
}
