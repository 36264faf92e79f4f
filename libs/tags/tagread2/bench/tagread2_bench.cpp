// Benchmark (not a test): reads the orientation, the date taken and the
// embedded thumbnail of every file named on the command line, the way the
// thumbnail catalogue does, and prints the time it took.
//   tagread2_bench [--decode | --pictures] [--threads N] FILE...
// With --decode the thumbnail is also decoded into a 160 x 120 DIB; with
// --pictures each file's whole picture is decoded into a 24-bit DIB
// section instead (the TIFF decoder's work); with --threads the files are
// shared out among N threads, each with its own objects.
#include <tagread2.h>
#include "../getimage2param.h"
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
    std::atomic<int> decoded{ 0 }, refused{ 0 };
    std::atomic<UINT64> pixels{ 0 }, checksum{ 0 };
};

// The whole picture as the viewer asks it: 24 bits, upright.
void DecodeOne(const char* path, Totals& t)
{
    CImgFile file;
    if (file.MapToMemory(path, 0) != S_OK)
        return;
    t.files++;
    PLGIIP_GETIMAGE2PARAM req = {};
    req.dwSize = sizeof(req);
    req.dwBitCount = 24;
    HBITMAP bmp = NULL;
    if (file.GetPrimaryImage(&bmp, NULL, &req) != S_OK || !bmp) {
        t.refused++;
        return;
    }
    BITMAP bm;
    GetObject(bmp, sizeof(bm), &bm);
    // A sum over one row in 64 keeps the pixels from being optimised away.
    UINT64 sum = 0;
    for (int y = 0; y < bm.bmHeight; y += 64) {
        const BYTE* row = (const BYTE*)bm.bmBits + (size_t)y * bm.bmWidthBytes;
        for (int x = 0; x < bm.bmWidthBytes; x++)
            sum += row[x];
    }
    t.checksum += sum;
    t.pixels += (UINT64)bm.bmWidth * bm.bmHeight;
    t.decoded++;
    DeleteObject(bmp);
}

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
        if (file.GetThumbnailImage(&dib, 160, 120) == S_OK) {
            const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)dib;
            if (bih->biWidth == 160 && bih->biHeight == 120)
                t.decoded++;
            GlobalFree(dib);
        }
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
    bool decode = false, pictures = false;
    int threads = 1, first = 1;
    for (; first < argc && argv[first][0] == '-'; first++) {
        if (!strcmp(argv[first], "--decode"))
            decode = true;
        else if (!strcmp(argv[first], "--pictures"))
            pictures = true;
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
            for (int n; (n = next++) < argc;) {
                if (pictures)
                    DecodeOne(argv[n], totals);
                else
                    ReadOne(argv[n], decode, totals);
            }
        });
    for (std::thread& th : pool)
        th.join();
    QueryPerformanceCounter(&t1);
    double ms = (t1.QuadPart - t0.QuadPart) * 1000.0 / freq.QuadPart;
    int files = totals.files;
    if (pictures) {
        printf("files %d decoded %d refused %d, %.1f megapixels, checksum %llu\n", files,
               totals.decoded.load(), totals.refused.load(), totals.pixels / 1e6,
               (unsigned long long)totals.checksum.load());
        printf("time %.1f ms (%.1f ms a file, %.1f megapixels a second)\n", ms, files ? ms / files : 0.0,
               ms > 0 ? totals.pixels / 1e3 / ms : 0.0);
        return 0;
    }
    printf("files %d dated %d thumbnails %d (%zu bytes) orientation-sum %ld\n", files, totals.dated.load(),
           totals.thumbs.load(), totals.thumbBytes.load(), totals.orientations.load());
    printf("time %.1f ms (%.3f ms a file, %d thread%s)%s\n", ms, files ? ms / files : 0.0, threads,
           threads > 1 ? "s" : "", decode ? " with decoding" : "");
    if (decode)
        printf("thumbnails of 160 x 120 made: %d\n", totals.decoded.load());
    // Where the time goes: mapping and unmapping the files (the system's
    // part), and reading tags and thumbnails from the mapped bytes.
    printf("mapping %.1f ms, reading %.1f ms (%.1f us a file)\n", totals.mapTicks * 1000.0 / freq.QuadPart,
           totals.readTicks * 1000.0 / freq.QuadPart,
           files ? totals.readTicks * 1e6 / freq.QuadPart / files : 0.0);
    return 0;
}
