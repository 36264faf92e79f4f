// Speed of the picture writers and of the information reader, measured by
// hand (not a test): tagwrite_bench.exe [folder]
#include <tagread.h>
#include <tagwrite.h>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The difference becomes a double before the division, which keeps the fraction of a second.
double Seconds(LARGE_INTEGER a, LARGE_INTEGER b)
{
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(b.QuadPart - a.QuadPart) / f.QuadPart;
}

LARGE_INTEGER Now()
{
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t;
}

}

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? argv[1] : ".";
    const int w = 3000, h = 2000;
    BITMAPINFOHEADER header = {};
    header.biSize = 40;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // Rows are padded to 4 bytes; 3000 pixels give 9000, which needs no padding.
    size_t stride = (w * 3 + 3) & ~3;
    std::vector<BYTE> bits(stride * h);
    for (size_t i = 0; i < bits.size(); ++i)
        bits[i] = static_cast<BYTE>((i * 31) ^ (i >> 9));
    const char* names[] = {"Exif JPEG", "JPEG", "Exif TIFF", "TIFF", "bitmap"};
    const char* files[] = {"bench0.jpg", "bench1.jpg", "bench2.tif", "bench3.tif", "bench4.bmp"};
    // The type is both the format number given to Save and the index into the two arrays, so their
    // order must follow that numbering.
    for (DWORD type = 0; type < 5; ++type) {
        std::string path = dir + "\\" + files[type];
        LARGE_INTEGER a = Now();
        HRESULT hr = CImgFile::Save(path.c_str(), type, &header, bits.data(), 0, NULL);
        LARGE_INTEGER b = Now();
        printf("save %-9s %dx%d: %s %.3f s (%.1f Mpixel/s)\n", names[type], w, h,
               hr == S_OK ? "ok" : "FAILED", Seconds(a, b), w * h / 1e6 / Seconds(a, b));
    }
    // A copy with a patch: the date rewritten in the Exif JPEG.
    {
        std::string path = dir + "\\bench0.jpg";
        LARGE_INTEGER a = Now();
        // Counts successful rewrites and stops at the first failure. It works on the Exif JPEG
        // saved above, and mapping and closing the file are part of the time.
        int n = 0;
        for (; n < 20; ++n) {
            CImgFile file;
            file.MapToMemory(path.c_str(), 0);
            file.m_dwWriteFlags = 1;
            // 19 characters and the terminator.
            memcpy(file.m_DateTimeOriginal.szDateTime, "2020:01:02 03:04:05", 20);
            if (file.Overwrite() != S_OK)
                break;
        }
        LARGE_INTEGER b = Now();
        // The divisor falls back to 1 when not even the first rewrite succeeded.
        printf("overwrite date of a %dx%d Exif JPEG: %d rewrites, %.1f ms each\n", w, h, n,
               Seconds(a, b) * 1000 / (n ? n : 1));
    }
    // The reader: load and ask the common getters.
    {
        std::string path = dir + "\\bench0.jpg";
        LARGE_INTEGER a = Now();
        int n = 2000;
        // A new object per round makes every round load the file again. Results are not checked,
        // so a missing file would be timed as well.
        for (int i = 0; i < n; ++i) {
            CImageInfo info;
            info.LoadFileHeader(path.c_str());
            EXIFDATETIME d;
            unsigned int o;
            void* data;
            unsigned int size;
            info.GetDateTime(d);
            info.GetOrientation(o);
            info.GetThumbnail(&data, size);
        }
        LARGE_INTEGER b = Now();
        printf("CImageInfo load + 3 getters: %.1f us each\n", Seconds(a, b) * 1e6 / n);
    }
    return 0;
}
