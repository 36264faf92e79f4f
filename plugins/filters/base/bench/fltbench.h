// What the filters' benchmark programs share: the picture given on the
// command line (a 24-bit BMP, taken as the 32-bit picture hosts hand
// over) and the clock.
#pragma once

#include <windows.h>
#include <stdio.h>

// The BMP as a bottom-up 32-bit DIB section; NULL when it cannot be read.
inline HBITMAP FltBenchLoad32(const char* path)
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

// The picture named by the first argument; NULL after a message on
// stderr (*exitCode 2 without an argument, 1 when it cannot be read).
inline HBITMAP FltBenchPicture(int argc, char** argv, const char* program, int* exitCode)
{
    if (argc < 2) {
        fprintf(stderr, "usage: %s picture.bmp\n", program);
        *exitCode = 2;
        return nullptr;
    }
    HBITMAP picture = FltBenchLoad32(argv[1]);
    if (!picture) {
        fprintf(stderr, "cannot read %s\n", argv[1]);
        *exitCode = 1;
    }
    return picture;
}

// Milliseconds of the performance counter.
inline double FltBenchNow()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / f.QuadPart;
}
