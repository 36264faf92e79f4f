// The 24-bit BMP the movie tests write their pictures as, for ImageMagick's
// checks.
#ifndef KEMMOVIE_TESTS_BMP24_H
#define KEMMOVIE_TESTS_BMP24_H

#include <windows.h>
#include <string.h>
#include <fstream>
#include <string>
#include <vector>

// Writes the picture ih describes (its other fields as given; 24 bits a
// pixel and the image size are set here) from the 32-bit pixels row(y)
// gives for each stored row, the first stored row first. False when the
// file could not be written.
template <class Row> bool WriteBmp24(const std::string& path, BITMAPINFOHEADER ih, Row row)
{
    LONG w = ih.biWidth, h = ih.biHeight;
    DWORD stride = ((DWORD)w * 3 + 3) & ~3u;
    ih.biBitCount = 24;
    ih.biSizeImage = stride * (DWORD)h;
    BITMAPFILEHEADER fh = {};
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof(fh) + sizeof(ih);
    fh.bfSize = fh.bfOffBits + ih.biSizeImage;
    std::ofstream f(path, std::ios::binary);
    f.write((const char*)&fh, sizeof(fh));
    f.write((const char*)&ih, sizeof(ih));
    std::vector<BYTE> out(stride, 0);
    for (LONG y = 0; y < h; ++y) {
        const BYTE* s = row(y);
        for (LONG x = 0; x < w; ++x)
            memcpy(&out[(size_t)x * 3], s + (size_t)x * 4, 3);
        f.write((const char*)out.data(), stride);
    }
    return (bool)f;
}

#endif
