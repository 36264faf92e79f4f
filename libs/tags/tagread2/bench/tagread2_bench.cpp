// Benchmark (not a test): reads the orientation, the date taken and the
// embedded thumbnail of every file named on the command line, the way the
// thumbnail catalogue does, and prints the time it took.
//   tagread2_bench [--decode] [--threads N] FILE...
// With --decode the thumbnail is also decoded into a 160 x 120 DIB; with
// --threads the files are shared out among N threads, each with its own
// objects.
#include <tagread2.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <atomic>
#include <thread>
#include <vector>

namespace {

struct Totals {
    std::atomic<int> files{ 0 }, dated{ 0 }, thumbs{ 0 };
    std::atomic<LONGLONG> mapTicks{ 0 }, readTicks{ 0 };
    std::atomic<long> orientations{ 0 };
    std::atomic<size_t> thumbBytes{ 0 };
};

void ReadOne(const char* path, bool decode, Totals& t)
{
    LARGE_INTEGER a, b, c;
    QueryPerformanceCounter(&a);
    CImgFile file;
    if (file.MapToMemory(path, 0) != S_OK)
        return;
    QueryPerformanceCounter(&b);
    t.files++;
    CTiffFormat tiff;
    if (file.GetTiffFormat(tiff) == S_OK) {
        const IIF_EXIF::tagIFDE* e;
        IIF_EXIF::KEYPATH orientation, date;
        orientation.push(0x0112);
        date.push(0x8769);
        date.push(0x9003);
        if (tiff.GetIFDEAddr(&e, orientation) == S_OK)
            t.orientations += tiff.GetValueInteger(e);
        CString text;
        if (tiff.GetIFDEAddr(&e, date) == S_OK && tiff.GetValueString(text, e, FALSE)[0])
            t.dated++;
    }
    void* addr;
    int size;
    if (file.GetSecondaryImagePtr(&addr, &size) == S_OK) {
        std::vector<BYTE> copy((BYTE*)addr, (BYTE*)addr + size);    // the thumbnail's bytes taken out
        t.thumbBytes += copy.size();
        t.thumbs++;
    }
    if (decode) {
        void* dib;
        if (file.GetThumbnailImage(&dib, 160, 120) == S_OK)
            GlobalFree(dib);
    }
    QueryPerformanceCounter(&c);
    file.UnMapMemory();
    LARGE_INTEGER d;
    QueryPerformanceCounter(&d);
    t.mapTicks += (b.QuadPart - a.QuadPart) + (d.QuadPart - c.QuadPart);
    t.readTicks += c.QuadPart - b.QuadPart;
}

} // namespace

int main(int argc, char** argv)
{
    bool decode = false;
    int threads = 1, first = 1;
    for (; first < argc && argv[first][0] == '-'; first++) {
        if (!strcmp(argv[first], "--decode"))
            decode = true;
        else if (!strcmp(argv[first], "--threads") && first + 1 < argc)
            threads = std::max(1, atoi(argv[++first]));
    }
    LARGE_INTEGER freq, t0, t1;
    QueryPerformanceFrequency(&freq);
    QueryPerformanceCounter(&t0);
    Totals totals;
    std::atomic<int> next{ first };
    std::vector<std::thread> pool;
    for (int i = 0; i < threads; i++)
        pool.emplace_back([&] {
            for (int n; (n = next++) < argc;)
                ReadOne(argv[n], decode, totals);
        });
    for (std::thread& th : pool)
        th.join();
    QueryPerformanceCounter(&t1);
    double ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
    int files = totals.files;
    printf("files %d dated %d thumbnails %d (%zu bytes) orientation-sum %ld\n", files, totals.dated.load(),
           totals.thumbs.load(), totals.thumbBytes.load(), totals.orientations.load());
    printf("time %.1f ms (%.3f ms a file, %d thread%s)%s\n", ms, files ? ms / files : 0.0, threads,
           threads > 1 ? "s" : "", decode ? " with decoding" : "");
    // Where the time goes: mapping and unmapping the files (the system's
    // part), and reading tags and thumbnails from the mapped bytes.
    printf("mapping %.1f ms, reading %.1f ms (%.1f us a file)\n", totals.mapTicks * 1000.0 / freq.QuadPart,
           totals.readTicks * 1000.0 / freq.QuadPart,
           files ? totals.readTicks * 1e6 / freq.QuadPart / files : 0.0);
    return 0;
}
