// Benchmark (not a test): a movie filtered frame by frame with a sepia
// colour matrix into a new JPEG movie, with the time, the frames a second
// and the peak working set. usage: clip_bench <movie> <output movie>
#include "moviefilter.h"
#include <psapi.h>
#include <stdio.h>

namespace {

double Now()
{
    LARGE_INTEGER c, f;
    QueryPerformanceCounter(&c);
    QueryPerformanceFrequency(&f);
    return (double)c.QuadPart / (double)f.QuadPart;
}

BYTE Clamp(int v)
{
    return (BYTE)(v < 0 ? 0 : v > 255 ? 255 : v);
}

// The sepia matrix in 1/1024: rows red, green, blue out of red, green, blue.
HBITMAP Sepia(HBITMAP picture, void*)
{
    DIBSECTION ds;
    if (!GetObject(picture, sizeof ds, &ds) || ds.dsBm.bmBitsPixel != 32)
        return nullptr;
    BYTE* p = (BYTE*)ds.dsBm.bmBits;
    size_t n = (size_t)ds.dsBm.bmWidth * ds.dsBm.bmHeight;
    for (size_t i = 0; i < n; ++i, p += 4) {
        int b = p[0], g = p[1], r = p[2];
        p[2] = Clamp((402 * r + 787 * g + 194 * b) >> 10);
        p[1] = Clamp((357 * r + 702 * g + 172 * b) >> 10);
        p[0] = Clamp((279 * r + 547 * g + 134 * b) >> 10);
    }
    return picture;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: clip_bench <movie> <output movie>\n");
        return 2;
    }
    KemMovieInitialize();
    KemMovie m = nullptr;
    if (KemNewMovieFromFile(argv[1], &m) != KEMMOVIE_OK) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    double t0 = Now();
    int frames = 0;
    BOOL ok;
    {
        CMovieFrameWriter w;
        ok = FilterMovieFrames(m, Sepia, nullptr, &w) && w.Write(argv[2]);
        frames = w.GetFrameCount();
    }
    double s = Now() - t0;
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    printf("sepia frame by frame: %d frames in %.2f s (%.1f frames/s), peak working set %.1f MB%s\n", frames, s,
           frames / s, pmc.PeakWorkingSetSize / 1048576.0, ok ? "" : " FAILED");
    KemDisposeMovie(m);
    KemMovieTerminate();
    return ok ? 0 : 1;
}
