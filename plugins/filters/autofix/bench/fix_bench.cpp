// Times Instant Fix's picture correction and the radial distortion remap
// on one picture (a 24-bit BMP given on the command line, taken as the
// 32-bit picture hosts hand over), one thread: "<name> <milliseconds>",
// the best of three runs.
#include <bench/fltbench.h>
#include <algorithm>
#include "autofix.h"
#include "remap.h"

int main(int argc, char** argv)
{
    int exitCode = 0;
    HBITMAP picture = FltBenchPicture(argc, argv, "fix_bench", &exitCode);
    if (!picture)
        return exitCode;
    double fix = 1e30, remap = 1e30;
    for (int run = 0; run < 3; ++run) {
        HBITMAP work = (HBITMAP)CopyImage(picture, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION);
        DIBSECTION ds;
        GetObject(work, sizeof ds, &ds);
        double t0 = FltBenchNow();
        AutoFixCorrect(&ds.dsBm, (BYTE*)ds.dsBm.bmBits, nullptr, 0);
        fix = std::min(fix, FltBenchNow() - t0);
        HBITMAP out = WarpCreateLikeDIB(picture, 0);
        float k[2] = {-0.08f, 0.0f};
        WARPPROGRESS st;
        t0 = FltBenchNow();
        WarpRemapDIB(&st, picture, out, k, 1, nullptr, 0);
        remap = std::min(remap, FltBenchNow() - t0);
        DeleteObject(out);
        DeleteObject(work);
    }
    printf("autofix %.1f\nremap %.1f\n", fix, remap);
    DeleteObject(picture);
    return 0;
}
