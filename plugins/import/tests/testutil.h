// What the import plug-in tests share: the fixture folder, reading a
// fixture and its outside-tool sidecars, and DIB pixels as top-down RGB.
#ifndef IIP_TESTUTIL_H
#define IIP_TESTUTIL_H

#include <gtest/gtest.h>
#include <plghub1.h>
#include "import_manager.h"
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

typedef std::vector<BYTE> Bytes;

inline std::string Fixture(const std::string& name) { return "iip_fixtures\\" + name; }

inline Bytes ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A picture as width, height and RGB rows, top row first.
struct Rgb {
    int width = 0;
    int height = 0;
    Bytes pixels;
};

// ImageMagick's decode written beside the fixture ("W H\n" and the rows).
inline Rgb Reference(const std::string& name)
{
    Rgb r;
    Bytes all = ReadBytes(Fixture(name + ".ref"));
    if (std::find(all.begin(), all.end(), '\n') == all.end())
        return r;
    std::string head(all.begin(), std::find(all.begin(), all.end(), '\n'));
    std::istringstream(head) >> r.width >> r.height;
    r.pixels.assign(all.begin() + head.size() + 1, all.end());
    if (r.pixels.size() != (size_t)r.width * r.height * 3)
        r = Rgb();
    return r;
}

// exiftool's values of the items, by item number.
inline std::map<DWORD, std::string> OutsideTags(const std::string& name)
{
    std::map<DWORD, std::string> tags;
    std::ifstream f(Fixture(name + ".tags"));
    std::string line;
    while (std::getline(f, line)) {
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            tags[std::stoul(line.substr(0, tab))] = line.substr(tab + 1);
    }
    return tags;
}

// The pixels of bottom-up (or top-down) 24- or 32-bit DIB rows.
inline Rgb FromDib(const BITMAPINFOHEADER& h, const void* bits)
{
    Rgb r;
    r.width = h.biWidth;
    r.height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    int bytes = h.biBitCount / 8;
    size_t stride = ((size_t)r.width * bytes + 3) & ~(size_t)3;
    r.pixels.resize((size_t)r.width * r.height * 3);
    for (int y = 0; y < r.height; ++y) {
        const BYTE* row = (const BYTE*)bits + stride * (h.biHeight < 0 ? y : r.height - 1 - y);
        for (int x = 0; x < r.width; ++x) {
            BYTE* d = &r.pixels[((size_t)y * r.width + x) * 3];
            d[0] = row[x * bytes + 2];
            d[1] = row[x * bytes + 1];
            d[2] = row[x * bytes];
        }
    }
    return r;
}

inline Rgb FromBitmap(HBITMAP bitmap)
{
    DIBSECTION ds = {};
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != sizeof ds)
        return Rgb();
    return FromDib(ds.dsBmih, ds.dsBm.bmBits);
}

// Largest and mean difference of two pictures of one size (255 when the
// sizes differ).
struct Difference {
    int largest = 255;
    double mean = 255;
};

inline Difference Compare(const Rgb& a, const Rgb& b)
{
    Difference d;
    if (a.width != b.width || a.height != b.height || a.pixels.size() != b.pixels.size() || a.pixels.empty())
        return d;
    long long sum = 0;
    d.largest = 0;
    for (size_t i = 0; i < a.pixels.size(); ++i) {
        int diff = abs((int)a.pixels[i] - (int)b.pixels[i]);
        sum += diff;
        d.largest = std::max(d.largest, diff);
    }
    d.mean = (double)sum / a.pixels.size();
    return d;
}

// The picture turned as a request's rotation turns it (1 a quarter
// counter-clockwise, 2 a half, 3 a quarter clockwise).
inline Rgb Turn(const Rgb& a, int rotation)
{
    Rgb r;
    bool quarter = rotation == 1 || rotation == 3;
    r.width = quarter ? a.height : a.width;
    r.height = quarter ? a.width : a.height;
    r.pixels.resize(a.pixels.size());
    for (int y = 0; y < r.height; ++y)
        for (int x = 0; x < r.width; ++x) {
            int sx = x, sy = y;
            if (rotation == 1) { sx = a.width - 1 - y; sy = x; }
            if (rotation == 2) { sx = a.width - 1 - x; sy = a.height - 1 - y; }
            if (rotation == 3) { sx = y; sy = a.height - 1 - x; }
            memcpy(&r.pixels[((size_t)y * r.width + x) * 3], &a.pixels[((size_t)sy * a.width + sx) * 3], 3);
        }
    return r;
}

// A plug-in object itself, from its file in "Plugins" (loaded and
// initialised by the manager already).
inline CPImgImpBase* PluginObject(const char* file)
{
    HMODULE module = LoadLibraryA((std::string("Plugins\\") + file).c_str());
    if (!module)
        return nullptr;
    PLGGETINSTANCEPROC get = (PLGGETINSTANCEPROC)(void*)GetProcAddress(module, PLG_GETINSTANCE_NAME);
    PLG_PLGTYPE type;
    return get ? static_cast<CPImgImpBase*>(get(&type)) : nullptr;
}

// The import manager of the process, as the catalogue and viewer reach it.
// What the manager reports of an open picture: its format, size, bit
// count and flags.
inline void ExpectImageInfo(CMediaImportPlgMgr* mgr, void* h, DWORD format, DWORD width, DWORD height, DWORD bits,
                            DWORD flags)
{
    PLGIIP_IMAGEINFO info = {};
    ASSERT_TRUE(mgr->GetImageInfo(h, &info));
    EXPECT_EQ(info.dwFormatID, format);
    EXPECT_EQ(info.dwWidth, width);
    EXPECT_EQ(info.dwHeight, height);
    EXPECT_EQ(info.dwBitCount, bits);
    EXPECT_EQ(info.dwFlags, flags);
}

#endif
