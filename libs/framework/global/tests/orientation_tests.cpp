// Pictures of every Exif orientation come out upright from the whole-picture
// and thumbnail routines: compared with ImageMagick's -auto-orient of the
// same files (make_orientation_pictures.sh), read by the standard import
// plug-ins.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

// A picture as rows from the top.
struct Picture {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    const Rgb& at(int x, int y) const { return pixels[(size_t)y * width + x]; }
};

// A binary PPM (P6, 8 bits) as ImageMagick writes it.
Picture ReadPpm(const std::string& path)
{
    Picture p;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f)
        return p;
    int maxval = 0;
    if (fscanf(f, "P6 %d %d %d", &p.width, &p.height, &maxval) == 3 && maxval == 255 && fgetc(f) != EOF &&
        p.width > 0 && p.height > 0) {
        std::vector<unsigned char> raw((size_t)p.width * p.height * 3);
        if (fread(raw.data(), 1, raw.size(), f) == raw.size())
            for (size_t i = 0; i < raw.size(); i += 3)
                p.pixels.push_back({raw[i], raw[i + 1], raw[i + 2]});
    }
    fclose(f);
    if (p.pixels.empty())
        p.width = p.height = 0;
    return p;
}

// Pixels of a 24- or 32-bit DIB of either row order.
Picture FromDib(const BITMAPINFOHEADER& h, const BYTE* bits)
{
    Picture p;
    if (!bits || (h.biBitCount != 24 && h.biBitCount != 32) || h.biWidth <= 0 || h.biHeight == 0)
        return p;
    p.width = h.biWidth;
    p.height = abs(h.biHeight);
    int step = h.biBitCount / 8;
    size_t row = ((size_t)p.width * h.biBitCount + 31) / 32 * 4;
    for (int y = 0; y < p.height; ++y) {
        const BYTE* s = bits + (h.biHeight > 0 ? p.height - 1 - y : y) * row;
        for (int x = 0; x < p.width; ++x, s += step)
            p.pixels.push_back({s[2], s[1], s[0]});
    }
    return p;
}

Picture FromBitmap(HBITMAP bitmap)
{
    DIBSECTION section = {};
    if (!bitmap || GetObjectA(bitmap, sizeof section, &section) != (int)sizeof section)
        return Picture();
    return FromDib(section.dsBmih, (const BYTE*)section.dsBm.bmBits);
}

Picture FromPacked(HGLOBAL packed)
{
    Picture p;
    auto* h = (const BITMAPINFOHEADER*)GlobalLock(packed);
    if (h) {
        p = FromDib(*h, (const BYTE*)h + h->biSize);
        GlobalUnlock(packed);
    }
    return p;
}

int Distance(const Rgb& a, const Rgb& b)
{
    return std::max(abs(a.r - b.r), std::max(abs(a.g - b.g), abs(a.b - b.b)));
}

// The picture's 4 x 3 squares (ImageMagick's upright result) compared at
// the middle of each square, at whatever size `got` has.
std::string SquaresDiffer(const Picture& want, const Picture& got)
{
    if (got.width == 0)
        return "no picture";
    if ((got.width > got.height) != (want.width > want.height))
        return "sideways: " + std::to_string(got.width) + "x" + std::to_string(got.height);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) {
            const Rgb& w = want.at(want.width * (2 * c + 1) / 8, want.height * (2 * r + 1) / 6);
            const Rgb& g = got.at(got.width * (2 * c + 1) / 8, got.height * (2 * r + 1) / 6);
            if (Distance(w, g) > 40)
                return "square " + std::to_string(r) + "," + std::to_string(c) + " differs";
        }
    return "";
}

}  // namespace

TEST(Orientation, EveryOrientationComesOutUprightLikeImageMagicksAutoOrient)
{
    for (int o = 1; o <= 8; ++o) {
        Picture want = ReadPpm("pictures/ref_" + std::to_string(o) + ".ppm");
        ASSERT_EQ(want.width, 320) << "reference of " << o;
        for (const char* kind : {"", "_thumb"}) {
            CString name;
            name.Format("pictures\\IMG_%d%s.JPG", o, kind);
            char full[MAX_PATH];
            ASSERT_NE(GetFullPathNameA(name, MAX_PATH, full, nullptr), 0u);
            CString path = full;
            SCOPED_TRACE(std::string(path));

            // The whole picture agrees pixel by pixel (the two JPEG
            // decoders may differ by a little at the squares' edges).
            HBITMAP whole = KemGetImage(path, FALSE, FALSE, nullptr, FALSE);
            Picture got = FromBitmap(whole);
            ASSERT_EQ(got.width, want.width);
            ASSERT_EQ(got.height, want.height);
            long long total = 0;
            int worst = 0;
            for (size_t i = 0; i < got.pixels.size(); ++i) {
                int d = Distance(got.pixels[i], want.pixels[i]);
                total += d;
                worst = std::max(worst, d);
            }
            EXPECT_LE(worst, 24);
            EXPECT_LE(total / (long long)got.pixels.size(), 2);
            DeleteObject(whole);

            // As stored: the decoder's pixels, not turned.
            HBITMAP stored = KemGetImage(path, TRUE, FALSE, nullptr, FALSE);
            Picture raw = FromBitmap(stored);
            EXPECT_EQ(raw.width, o >= 5 ? 240 : 320);
            DeleteObject(stored);

            // Both thumbnail routes, at the size the catalogue asks for.
            HBITMAP slow = KemGetThumbnail(path, CSize(80, 60), 0);
            EXPECT_EQ(SquaresDiffer(want, FromBitmap(slow)), "") << "thumbnail";
            DeleteObject(slow);
            CString date;
            auto fast = (HGLOBAL)KemGetThumbnailAndCreatedDate(path, date, CSize(80, 60), 1);
            EXPECT_EQ(SquaresDiffer(want, FromPacked(fast)), "") << "fast thumbnail";
            GlobalFree(fast);
        }
    }
}
