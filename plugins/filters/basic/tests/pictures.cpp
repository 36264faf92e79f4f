/*
 * Turns BMP files from the fixture folder into DIB sections and measures how far a filtered
 * picture lies from an expected one. ReadBmp decodes both the inputs of LoadPicture and the
 * expectations of ComparePicture, so the two pass through the same conversion to RGB triples, top
 * row first. The sections hold blue, green, red with the bottom row first, which is why the loops
 * index rows with h - 1 - y and swap the outer colour bytes. Failures come back as null, zero, an
 * empty vector or a text in Difference::what, so the calling test decides what to assert. Sections
 * made here belong to the caller, who frees them with DeleteObject.
 */
#include "pictures.h"
#include <stdlib.h>
#include <string.h>
#include <tests/flttest.h>

namespace {

LONG Stride(int w, int bits)
{
    // DIB rows are padded to four bytes: 37 pixels at 24 bits take 111 bytes, (111 + 3) & ~3 =
    // 112. At 32 bits the 148 bytes stay as they are.
    return ((w * bits / 8) + 3) & ~3;
}

HBITMAP Create(int w, int h, int bits, BYTE** pixels)
{
    return FltTestSection(w, h, bits, (void**)pixels);
}

// A BMP file's rows as [y from the top][x] RGB; false when unreadable.
bool ReadBmp(const std::string& path, int* w, int* h, std::vector<BYTE>* rgb)
{
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::vector<BYTE> data;
    BYTE buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0)
        data.insert(data.end(), buf, buf + n);
    fclose(f);
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the fixed offsets read
    // below exist.
    if (data.size() < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    DWORD offset;
    LONG width, height;
    WORD bits;
    // The header fields are not aligned for their types, hence memcpy rather than casts.
    memcpy(&offset, &data[10], 4);
    memcpy(&width, &data[18], 4);
    memcpy(&height, &data[22], 4);
    memcpy(&bits, &data[28], 2);
    // A negative height would mean a top-down file; it is refused because the row arithmetic below
    // assumes bottom-up.
    if (bits != 24 || width < 1 || height < 1)
        return false;
    LONG stride = Stride(width, 24);
    if (offset + (size_t)stride * height > data.size())
        return false;
    rgb->assign((size_t)width * height * 3, 0);
    for (int y = 0; y < height; ++y) {
        // In a picture 23 rows high, y = 0 reads stored row 22, the last in the file.
        const BYTE* row = &data[offset + (size_t)(height - 1 - y) * stride];
        for (int x = 0; x < width; ++x) {
            BYTE* o = &(*rgb)[((size_t)y * width + x) * 3];
            o[0] = row[x * 3 + 2];
            o[1] = row[x * 3 + 1];
            o[2] = row[x * 3];
        }
    }
    *w = width;
    *h = height;
    return true;
}

}  // namespace

std::string FixturePath(const std::string& name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    // Keeps the trailing separator. Without one, npos + 1 is 0 and the whole name goes, leaving a
    // relative path.
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + "fixtures\\" + name;
}

HBITMAP LoadPicture(const std::string& name, int bits)
{
    int w, h;
    std::vector<BYTE> rgb;
    if (!ReadBmp(FixturePath(name), &w, &h, &rgb))
        return nullptr;
    BYTE* p;
    HBITMAP bmp = Create(w, h, bits, &p);
    if (!bmp)
        return nullptr;
    const int step = bits / 8;
    const LONG stride = Stride(w, bits);
    for (int y = 0; y < h; ++y) {
        BYTE* row = p + (size_t)(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const BYTE* s = &rgb[((size_t)y * w + x) * 3];
            row[x * step] = s[2];
            row[x * step + 1] = s[1];
            row[x * step + 2] = s[0];
            // y counts from the top here too. The cast wraps: x = 36, y = 22 gives 274, stored as
            // 18.
            if (step == 4)
                row[x * step + 3] = (BYTE)(x * 7 + y);
        }
    }
    return bmp;
}

HBITMAP MakePicture(int w, int h, int bits)
{
    BYTE* p;
    HBITMAP bmp = Create(w, h, bits, &p);
    if (!bmp)
        return nullptr;
    const LONG stride = Stride(w, bits);
    // Fills the row padding as well; abs because a top-down picture has a negative h.
    for (LONG i = 0; i < stride * abs(h); ++i)
        p[i] = (BYTE)(i * 31 + 7);
    return bmp;
}

Difference ComparePicture(HBITMAP picture, const std::string& expected, int tolerance)
{
    Difference d;
    int w, h;
    std::vector<BYTE> rgb;
    if (!ReadBmp(FixturePath(expected), &w, &h, &rgb)) {
        d.what = "cannot read " + expected;
        return d;
    }
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a DIB section; for other bitmaps it returns a
    // smaller size.
    if (!picture || GetObject(picture, sizeof ds, &ds) != sizeof ds) {
        d.what = "no DIB section";
        return d;
    }
    d.width = ds.dsBm.bmWidth;
    d.height = ds.dsBm.bmHeight;
    if (d.width != w || d.height != h) {
        d.what = "size " + std::to_string(d.width) + "x" + std::to_string(d.height) + ", expected " +
                 std::to_string(w) + "x" + std::to_string(h);
        return d;
    }
    const int step = ds.dsBm.bmBitsPixel / 8;
    const LONG stride = Stride(w, ds.dsBm.bmBitsPixel);
    const BYTE* p = (const BYTE*)ds.dsBm.bmBits;
    for (int y = 0; y < h; ++y) {
        const BYTE* row = p + (size_t)(h - 1 - y) * stride;
        for (int x = 0; x < w; ++x) {
            const BYTE* e = &rgb[((size_t)y * w + x) * 3];
            const BYTE got[3] = {row[x * step + 2], row[x * step + 1], row[x * step]};
            for (int c = 0; c < 3; ++c) {
                int diff = abs((int)got[c] - (int)e[c]);
                if (diff > d.largest)
                    d.largest = diff;
                // largest also records differences within the tolerance: with tolerance 1, a
                // difference of 1 sets largest to 1 and leaves mismatches at 0.
                if (diff > tolerance)
                    ++d.mismatches;
            }
        }
    }
    return d;
}

std::vector<BYTE> FourthBytes(HBITMAP picture)
{
    std::vector<BYTE> out;
    DIBSECTION ds;
    // A 24-bit picture gives an empty vector, so comparing before and after at that depth compares
    // two empty vectors.
    if (!picture || GetObject(picture, sizeof ds, &ds) != sizeof ds || ds.dsBm.bmBitsPixel != 32)
        return out;
    const BYTE* p = (const BYTE*)ds.dsBm.bmBits;
    for (LONG i = 0; i < ds.dsBm.bmWidth * ds.dsBm.bmHeight; ++i)
        out.push_back(p[i * 4 + 3]);
    return out;
}

int PictureBits(HBITMAP picture)
{
    BITMAP bm;
    return picture && GetObject(picture, sizeof bm, &bm) ? bm.bmBitsPixel : 0;
}

SIZE PictureSize(HBITMAP picture)
{
    // Zeroed so that a null picture reports 0 x 0.
    BITMAP bm = {};
    if (picture)
        GetObject(picture, sizeof bm, &bm);
    SIZE s = {bm.bmWidth, bm.bmHeight};
    return s;
}

CPFltBase* FindFilter(CPFltMod& module, DWORD kind)
{
    for (CPFltBase* f = module.EnumInstance(1); f; f = module.EnumInstance(0)) {
        // Cleared on each pass, so a kind left from the previous filter cannot match.
        PLGFLT_FILTERINFO info = {};
        if (f->GetFilterInfo(&info) && info.dwKind == kind)
            return f;
    }
    return nullptr;
}
