// Times each general filter's Apply on one picture (a 24-bit BMP given on
// the command line, taken as the 32-bit picture hosts hand over): one line
// "<name> <milliseconds>" each, the best of three runs.
#include <bench/fltbench.h>
#include <string>
#include <vector>
#include <algorithm>
#include "basic.h"

// Looks up each filter by its kind in one module and runs it on a private copy of the picture, so
// cases cannot affect one another. Parameters travel in the blocks built up front, except the crop
// rectangle, which is set on the filter itself before the loop. Only ApplyFilter lies between the
// two clock readings. The module must be initialised before the lookup and outlive the last case.
int main(int argc, char** argv)
{
    int exitCode = 0;
    HBITMAP picture = FltBenchPicture(argc, argv, "filter_bench", &exitCode);
    if (!picture)
        return exitCode;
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
    // Resize takes three LONGs: a leading 0 as in the other blocks, then the halved width and
    // height.
    LONG half[3] = {0, bm.bmWidth / 2, bm.bmHeight / 2};
    _tagFltFlipParam flop = {0, 1, 0}, flip = {0, 0, 1};
    _tagFltBrightnessParam bc = {0, 20, 30};
    // Within the accepted 0.4 to 2.5: about 1.667 here makes ApplyFilter use the exponent 0.6.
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
    // Keeps the middle half each way: 800x600 gives (200, 150, 600, 450).
    crop->SetCropRect(CRect(bm.bmWidth / 4, bm.bmHeight / 4, bm.bmWidth * 3 / 4, bm.bmHeight * 3 / 4));
    for (const auto& c : cases) {
        CPFltBase* f = find(c.kind);
        double best = 1e30;
        for (int run = 0; run < 3; ++run) {
            // In-place filters overwrite their input, so each run needs a fresh copy.
            HBITMAP work = (HBITMAP)CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
            double t0 = FltBenchNow();
            HBITMAP out = f->ApplyFilter(work, c.block, nullptr, 0);
            double t1 = FltBenchNow();
            if (!out) {
                printf("%s failed %lu\n", c.name, GetLastError());
                // The loop ends here, so the case's closing line shows -1.0.
                best = -1;
                DeleteObject(work);
                break;
            }
            // An in-place filter returns its input handle, which must be deleted only once.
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
