// Times each general filter's Apply on one picture (a 24-bit BMP given on
// the command line, taken as the 32-bit picture hosts hand over): one line
// "<name> <milliseconds>" each, the best of three runs.
#include <windows.h>
#include <stdio.h>
#include <string>
#include <vector>
#include <algorithm>
#include "basic.h"

namespace {

HBITMAP Load32(const char* path)
{
    HBITMAP file = (HBITMAP)LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    DIBSECTION ds;
    if (!file || GetObject(file, sizeof ds, &ds) != sizeof ds)
        return nullptr;
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = ds.dsBm.bmWidth;
    bi.bmiHeader.biHeight = ds.dsBm.bmHeight;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP out = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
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
        fprintf(stderr, "usage: filter_bench picture.bmp\n");
        return 2;
    }
    HBITMAP picture = Load32(argv[1]);
    if (!picture) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    BITMAP bm;
    GetObject(picture, sizeof bm, &bm);
    CIFPMBasic module(nullptr);
    module.Init(nullptr);
    auto find = [&](DWORD kind) {
        for (CPFltBase* f = module.EnumInstance(1); f; f = module.EnumInstance(0)) {
            PLGFLT_FILTERINFO info = {};
            if (f->GetFilterInfo(&info) && info.dwKind == kind)
                return f;
        }
        return (CPFltBase*)nullptr;
    };
    _tagFltRotateParam rot90 = {0, 90}, rot180 = {0, 180};
    LONG half[3] = {0, bm.bmWidth / 2, bm.bmHeight / 2};
    _tagFltFlipParam flop = {0, 1, 0}, flip = {0, 0, 1};
    _tagFltBrightnessParam bc = {0, 20, 30};
    _tagFltGammaParam gamma = {0, 1.0f / 0.6f};
    _tagFltColorBalanceParam balance = {0, 50, 0, -40};
    _tagFltLevelParam level1 = {0, 1}, level7 = {0, 7};
    _tagFltSaturationParam hslb = {0, 30, 30, -10};
    const struct {
        const char* name;
        DWORD kind;
        void* block;
    } cases[] = {
        {"rotate90", PLGFLT_KIND_ROTATE, &rot90},   {"rotate180", PLGFLT_KIND_ROTATE, &rot180},
        {"flop", PLGFLT_KIND_FLIP, &flop},          {"flip", PLGFLT_KIND_FLIP, &flip},
        {"resize50", PLGFLT_KIND_RESIZE, half},     {"crop", PLGFLT_KIND_CROP, nullptr},
        {"brightness", PLGFLT_KIND_BRIGHTNESS, &bc}, {"gamma", PLGFLT_KIND_GAMMA, &gamma},
        {"balance", PLGFLT_KIND_COLORBALANCE, &balance}, {"sepia", PLGFLT_KIND_SEPIA, nullptr},
        {"monochrome", PLGFLT_KIND_MONOCHROME, nullptr}, {"blur1", PLGFLT_KIND_BLUR, &level1},
        {"blur7", PLGFLT_KIND_BLUR, &level7},       {"sharpen1", PLGFLT_KIND_SHARPNESS, &level1},
        {"sharpen7", PLGFLT_KIND_SHARPNESS, &level7}, {"edge1", PLGFLT_KIND_EDGE, &level1},
        {"edge7", PLGFLT_KIND_EDGE, &level7},       {"hue", PLGFLT_KIND_SATURATION, &hslb},
    };
    CIFPCrop* crop = dynamic_cast<CIFPCrop*>(find(PLGFLT_KIND_CROP));
    crop->SetCropRect(CRect(bm.bmWidth / 4, bm.bmHeight / 4, bm.bmWidth * 3 / 4, bm.bmHeight * 3 / 4));
    for (const auto& c : cases) {
        CPFltBase* f = find(c.kind);
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            HBITMAP work = (HBITMAP)CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
            double t0 = Now();
            HBITMAP out = f->ApplyFilter(work, c.block, nullptr, 0);
            double t1 = Now();
            if (!out) {
                printf("%s failed %lu\n", c.name, GetLastError());
                best = -1;
                DeleteObject(work);
                break;
            }
            if (out != work)
                DeleteObject(out);
            DeleteObject(work);
            best = std::min(best, t1 - t0);
        }
        printf("%s %.1f\n", c.name, best);
        fflush(stdout);
    }
    module.Exit();
    DeleteObject(picture);
    return 0;
}
