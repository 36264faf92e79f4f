// The radial distortion remap against warp_reference.py, its progress,
// the pictures and coefficients it refuses, and the fit of camera values
// against NumPy's least squares.
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>
#include "remap.h"
#include <tests/flttest.h>

namespace {

// Runs the remap on small DIB sections and compares the bytes read back with pictures stored in
// files, then checks the coefficient fit row by row against a text file. Section makes the
// pictures: it copies given pixels in, or fills the whole section, padding included, with 0x5A.
// Count is the progress callback; it appends its step and total to the Calls object whose address
// travels as the user value.
HBITMAP Section(int w, int h, int bits, const std::vector<BYTE>* pixels)
{
    void* p = nullptr;
    HBITMAP bmp = FltTestSection(w, h, bits, &p);
    // The copy takes the vector's own length, so the pixels must already have rows padded to 4
    // bytes. The fill works out the same size: 9 pixels at 24 bits are 27 bytes, and (27 + 3) & ~3
    // gives 28 a row.
    if (bmp && pixels)
        memcpy(p, pixels->data(), pixels->size());
    else if (bmp)
        memset(p, 0x5A, (size_t)(((w * bits / 8) + 3) & ~3) * h);
    return bmp;
}

TEST(WarpRemap, MatchesTheReferenceWithinOneStep)
{
    FltTestRaw src;
    ASSERT_TRUE(FltTestReadRaw("src.raw", &src));
    // The size of k becomes the coefficient count, so "barrel" runs with one coefficient and the
    // other two with two.
    struct { const char* name; std::vector<float> k; } cases[] = {
        {"barrel", {-0.08f}}, {"pincushion", {0.05f, 0.02f}}, {"zero", {0, 0}},
    };
    for (const auto& c : cases) {
        FltTestRaw expected;
        ASSERT_TRUE(FltTestReadRaw(std::string(c.name) + ".raw", &expected));
        HBITMAP in = Section(src.w, src.h, src.bits, &src.pixels), out = Section(src.w, src.h, src.bits, nullptr);
        std::vector<float> k = c.k;
        WARPPROGRESS st;
        ASSERT_TRUE(WarpRemapDIB(&st, in, out, k.data(), (int)k.size(), nullptr, 0)) << c.name;
        const std::vector<BYTE> got = FltTestBytes(out);
        // The colour bytes only: the rows' padding is not the remap's.
        const size_t stride = got.size() / src.h;
        // Three bytes a pixel are read here, so src.raw has to be a 24-bit picture, and the
        // expected file must have the same row stride as the section.
        int largest = 0;
        for (int y = 0; y < src.h; ++y)
            for (int i = 0; i < src.w * 3; ++i)
                largest = std::max(largest, abs(got[y * stride + i] - expected.pixels[y * stride + i]));
        EXPECT_LE(largest, 1) << c.name;
        EXPECT_EQ(src.pixels, FltTestBytes(in)) << "the source stays";
        DeleteObject(in);
        DeleteObject(out);
    }
}

struct Calls {
    std::vector<std::pair<int, int>> seen;
};

int CALLBACK Count(int step, int total, LONG_PTR user)
{
    ((Calls*)user)->seen.push_back({step, total});
    return 0;
}

TEST(WarpRemap, ReportsAboutAHundredSteps)
{
    // The numbers fit one call every max(1, h / 100) rows plus a final one. At h = 250 that is
    // every 2 rows, 125 + 1 = 126 calls, while total stays 101, so calls can outnumber total.
    struct { int h, calls, total; } cases[] = {{100, 101, 101}, {250, 126, 101}, {7, 8, 8}};
    for (const auto& c : cases) {
        HBITMAP in = Section(9, c.h, 32, nullptr), out = Section(9, c.h, 32, nullptr);
        float k[1] = {0.01f};
        Calls calls;
        WARPPROGRESS st;
        ASSERT_TRUE(WarpRemapDIB(&st, in, out, k, 1, Count, (LONG_PTR)&calls));
        EXPECT_EQ(c.calls, (int)calls.seen.size()) << c.h;
        EXPECT_EQ(c.total, calls.seen.front().second) << c.h;
        DeleteObject(in);
        DeleteObject(out);
    }
}

TEST(WarpRemap, RefusesWhatItCannotRemapAndCopiesThinPictures)
{
    const float nan = NAN;
    // The count is kept apart from k so that a count of 0 can be tried. -50 lies within
    // kWarpMaxCoefficient, yet the remap itself must refuse it.
    struct { std::vector<float> k; int count; } bad[] = {
        {{nan}, 1}, {{-1e30f}, 1}, {{0.1f, nan}, 2}, {{0.1f}, 0}, {{-50.0f}, 1},
    };
    for (const auto& b : bad) {
        HBITMAP in = Section(20, 16, 24, nullptr), out = Section(20, 16, 24, nullptr);
        std::vector<BYTE> before = FltTestBytes(out);
        std::vector<float> k = b.k;
        WARPPROGRESS st;
        // Cleared so that the error read below can only come from this call.
        SetLastError(0);
        EXPECT_FALSE(WarpRemapDIB(&st, in, out, k.data(), b.count, nullptr, 0)) << b.k[0] << " " << b.count;
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
        DeleteObject(in);
        DeleteObject(out);
    }
    // A huge but positive coefficient and more than two coefficients: no
    // fault, the third is not read.
    {
        HBITMAP in = Section(20, 16, 24, nullptr), out = Section(20, 16, 24, nullptr);
        float k[3] = {1e30f, 0.0f, nan};
        WARPPROGRESS st;
        WarpRemapDIB(&st, in, out, k, 3, nullptr, 0);
        DeleteObject(in);
        DeleteObject(out);
    }
    // Under 2 pixels wide or high: copied through.
    for (SIZE size : {SIZE{1, 9}, SIZE{9, 1}, SIZE{1, 1}}) {
        std::vector<BYTE> px((size_t)(((size.cx * 3) + 3) & ~3) * size.cy);
        // The pattern covers the row padding too, since the comparison below takes in whole rows.
        for (size_t i = 0; i < px.size(); ++i)
            px[i] = (BYTE)(i * 37 + 5);
        HBITMAP in = Section(size.cx, size.cy, 24, &px), out = Section(size.cx, size.cy, 24, nullptr);
        float k[1] = {0.2f};
        WARPPROGRESS st;
        EXPECT_TRUE(WarpRemapDIB(&st, in, out, k, 1, nullptr, 0));
        EXPECT_EQ(px, FltTestBytes(out));
        DeleteObject(in);
        DeleteObject(out);
    }
    // Pictures that do not match.
    HBITMAP a = Section(20, 16, 24, nullptr), b = Section(20, 15, 24, nullptr), c = Section(20, 16, 32, nullptr);
    float k[1] = {0.1f};
    WARPPROGRESS st;
    EXPECT_FALSE(WarpRemapDIB(&st, a, b, k, 1, nullptr, 0));
    EXPECT_FALSE(WarpRemapDIB(&st, a, c, k, 1, nullptr, 0));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(c);
}

TEST(WarpFit, AgreesWithLeastSquares)
{
    // A relative path: the test has to be started in the directory that holds fixtures.
    FILE* f = fopen("fixtures\\fit.txt", "r");
    ASSERT_NE(nullptr, f);
    double v[3], k1, k2;
    int rows = 0;
    // Reading stops at the first row without five numbers; the row count checked after the loop
    // catches a short or damaged file.
    while (fscanf(f, "%lf %lf %lf %lf %lf", &v[0], &v[1], &v[2], &k1, &k2) == 5) {
        float values[3] = {(float)v[0], (float)v[1], (float)v[2]};
        float out[2] = {7, 7};
        ASSERT_EQ(0, WarpFitCoefficients(kWarpSampleRadii, values, 3, out, 2));
        EXPECT_NEAR(k1, out[0], 1e-5) << v[0];
        EXPECT_NEAR(k2, out[1], 1e-5) << v[0];
        // The fit overwrites its input, which is why values is rebuilt for each row. A camera
        // value of 10 becomes 0.6 * 10 * 0.01 = 0.06.
        EXPECT_FLOAT_EQ((float)(0.6f * v[0] * 0.01), values[0]) << "values scaled in place";
        ++rows;
    }
    fclose(f);
    EXPECT_EQ(3, rows);
    // With room for one coefficient only, the fit must fail and leave both 7s in out as they were.
    float values[3] = {1, 2, 3}, out[2] = {7, 7};
    EXPECT_EQ(-1, WarpFitCoefficients(kWarpSampleRadii, values, 3, out, 1));
    EXPECT_EQ(7.0f, out[0]);
    EXPECT_EQ(7.0f, out[1]);
}

}  // namespace
