// Benchmark of the raw development (not a test): develops a camera raw file
// as GetImage2 does and prints the time of each part and the process's peak
// memory.
// usage: camraw_bench.exe FILE.krf [ROUNDS [PICTURE.bmp]]
// (the last development is written as a 24-bit bitmap file when asked)
#include "rawdevelop.h"
#include "rawpipeline.h"
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

// Times complete developments first, from file path to finished bitmap, and then runs the same
// work once more in separately timed parts: reading, preparing the mosaic, the detail map and the
// band pipeline. The parts take their width and height from the last bitmap developed, so the
// rounds have to run before them. Times are in milliseconds as doubles.
double Now()
{
    static LARGE_INTEGER frequency;
    if (!frequency.QuadPart)
        QueryPerformanceFrequency(&frequency);
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) * 1000.0 / double(frequency.QuadPart);
}

// The peak working set: the most memory the process has held in use.
SIZE_T PeakMegabytes()
{
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof pmc;
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc);
    return pmc.PeakWorkingSetSize >> 20;
}

bool WriteBitmap(const char* path, HBITMAP dib)
{
    DIBSECTION ds = {};
    // GetObject fills a whole DIBSECTION only for a DIB section; for another bitmap it returns a
    // smaller size, and there would be no bits to write.
    if (GetObject(dib, sizeof ds, &ds) != sizeof ds)
        return false;
    DWORD bytes = DWORD(ds.dsBm.bmWidthBytes) * ds.dsBm.bmHeight;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    // The pixels follow the two headers directly, at 14 + 40 = 54 bytes, which leaves no room for
    // a colour table and so suits 24-bit pictures.
    fh.bfOffBits = sizeof fh + sizeof(BITMAPINFOHEADER);
    fh.bfSize = fh.bfOffBits + bytes;
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(&fh, sizeof fh, 1, f) == 1 && fwrite(&ds.dsBmih, sizeof ds.dsBmih, 1, f) == 1 &&
              fwrite(ds.dsBm.bmBits, 1, bytes, f) == bytes;
    // fclose comes first so that the file is closed even after a failed write; its own failure
    // counts too, as it may be the flush of the last bytes.
    return fclose(f) == 0 && ok;
}

}

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: camraw_bench FILE.krf [ROUNDS]\n");
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 3;
    // The peak never falls during a process, so it is read before the first round to show what was
    // in use without any development.
    SIZE_T before = PeakMegabytes();
    PLGIIP_GETIMAGE2PARAM request = {sizeof request, 0, NULL, 0, 24, 0, 0};
    double best = 1e30;
    int width = 0, height = 0;
    for (int i = 0; i < rounds; ++i) {
        double t0 = Now();
        HBITMAP dib = RawDeveloper::DevelopRawFile(argv[1], &request, GetModuleHandleA(NULL));
        double t1 = Now();
        if (!dib) {
            fprintf(stderr, "development failed: error %lu\n", GetLastError());
            return 1;
        }
        BITMAP bm = {};
        GetObject(dib, sizeof bm, &bm);
        width = bm.bmWidth;
        height = bm.bmHeight;
        // Only the last round's picture is written, after t1, so the writing is not timed. A
        // failure is reported but does not end the run.
        if (i == rounds - 1 && argc > 3 && !WriteBitmap(argv[3], dib))
            fprintf(stderr, "cannot write %s\n", argv[3]);
        DeleteObject(dib);
        best = t1 - t0 < best ? t1 - t0 : best;
        printf("round %d: GetImage2 development %.0f ms\n", i + 1, t1 - t0);
    }
    printf("picture %d x %d (%.1f megapixels)\n", width, height, width * double(height) / 1e6);
    printf("best %.0f ms\n", best);
    printf("peak working set %lu MB (%lu MB before the first development)\n",
           static_cast<unsigned long>(PeakMegabytes()), static_cast<unsigned long>(before));

    // The parts: reading (from the expanded work file's bytes), preparing
    // the mosaic, and the pipeline alone over every band.
    RawDeveloper::RawImage image;
    double t0 = Now();
    if (RawDeveloper::ReadRawFile(argv[1], &image) != RawDeveloper::RAWREAD_OK) {
        printf("(the parts are timed on 8- and 16-bit files only)\n");
        return 0;
    }
    double t1 = Now();
    RawDeveloper::PrepareMosaic(&image);
    double t2 = Now();
    RawDeveloper::ToneCurves curves;
    curves.Load(GetModuleHandleA(NULL));
    RawDeveloper::DevelopParams params = RawDeveloper::MakeDevelopParams(image.info);
    // Loading the curves also falls between t2 and t3, so the time printed for the detail map
    // includes it.
    std::vector<WORD> detail = RawDeveloper::MapDetailSource(
        image.mosaic, params.bits, curves.curve[RawDeveloper::TONECURVE_DETAIL].get());
    double t3 = Now();
    // Three planes of BAND_ROWS rows each, back to back. Each band overwrites the one before, as
    // only the time matters here.
    std::vector<WORD> planes(size_t(3) * RawDeveloper::BAND_ROWS * width);
    for (int top = 0; top < height; top += RawDeveloper::BAND_ROWS) {
        // The last band may be shorter: a height of 2 * BAND_ROWS + 5 ends with a band of 5 rows.
        // The plane offsets stay at full BAND_ROWS.
        int rows = height - top < RawDeveloper::BAND_ROWS ? height - top : RawDeveloper::BAND_ROWS;
        RawDeveloper::Band band = {SHORT(top), 0, SHORT(top + rows), SHORT(width)};
        RawDeveloper::DevelopBand(image.mosaic.data(), detail.data(), image.info.dwWidth,
                                  image.info.dwHeight, params, curves, band, planes.data(),
                                  planes.data() + size_t(RawDeveloper::BAND_ROWS) * width,
                                  planes.data() + size_t(2) * RawDeveloper::BAND_ROWS * width);
    }
    double t4 = Now();
    printf("parts: read %.0f ms, normalise + black level + balance %.0f ms, detail map %.0f ms, "
           "pipeline %.0f ms\n", t1 - t0, t2 - t1, t3 - t2, t4 - t3);
    return 0;
}
