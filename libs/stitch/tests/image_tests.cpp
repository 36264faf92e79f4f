// Stitch pictures: creation, turns, trimming, shear, box reduction, the two
// variants, tables, grey and bad sizes.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>
#include "fixtures.h"

namespace {

// Packs the source position into the pixel, so a test can tell which one it got: Coded(3, 2) is
// 0x00AB0032. Values are distinct only while y is below 16 and x * 16 + y fits in 16 bits. The top
// byte 0 marks a pixel with picture data.
DWORD Coded(int x, int y) { return (DWORD)(x * 16 + y) | 0x00AB0000; }

TEST(SthImage, NewPicturesStartZeroed)
{
    for (bool plain : {true, false}) {
        ImagePtr img(plain ? CreateSthImageStd() : CreateSthImage());
        BITMAPINFOHEADER bi = {sizeof bi, 33, 17, 1, 32, BI_RGB};
        ASSERT_EQ(img->Create(&bi), 1);
        // The raw bytes are compared over the whole stride, so a stray alpha byte fails as much as
        // a colour.
        std::vector<BYTE> zero(img->GetStride() * 17, 0);
        EXPECT_EQ(memcmp(img->GetBits(), zero.data(), zero.size()), 0);
        EXPECT_EQ(img->GetAngle(), 0.0);
    }
}

TEST(SthImage, QuarterAndHalfTurns)
{
    // out(X, Y) in top-down coordinates for each mode, from a 4 x 3 picture.
    struct Case {
        int mode, w, h;
        std::function<DWORD(int, int)> expect;
    } cases[] = {
        {1, 3, 4, [](int X, int Y) { return Coded(Y, 2 - X); }},   // top row: left column, bottom to top
        {0, 3, 4, [](int X, int Y) { return Coded(3 - Y, X); }},
        {2, 4, 3, [](int X, int Y) { return Coded(3 - X, 2 - Y); }},
        {5, 4, 3, [](int X, int Y) { return Coded(3 - X, 2 - Y); }},
    };
    for (const Case& c : cases) {
        ImagePtr img(MakePicture(4, 3, Coded));
        // Set before the turn, so that the last check sees what each mode does to the angle.
        img->SetAngle(0.5);
        EXPECT_EQ(img->Rotate90(c.mode), 1);
        ASSERT_EQ(img->GetWidth(), c.w);
        ASSERT_EQ(img->GetHeight(), c.h);
        for (int Y = 0; Y < c.h; Y++)
            for (int X = 0; X < c.w; X++)
                EXPECT_EQ(img->GetPixel(X, Y), c.expect(X, Y)) << "mode " << c.mode << " at " << X << "," << Y;
        // A quarter turn (modes 0 and 1) swaps the sides but keeps the focal length in pixels, w /
        // (2 tan a). From 4 / (2 tan 0.5) = 3 / (2 tan a') follows tan a' = 0.75 tan 0.5, so a' is
        // about 0.389. The half turns keep the width and with it the angle.
        double angle = c.mode < 2 ? atan(tan(0.5) * 3 / 4) : 0.5;
        EXPECT_DOUBLE_EQ(img->GetAngle(), angle);
    }
}

// The spare line is clamped at the picture's edge and the right side is cut flush: {3, 2, 6, 5}
// gives {2, 1, 6, 6}, while content at the left and top gains a line only below. A full or a
// wholly empty picture counts as not trimmed.
TEST(SthImage, TrimEmptyKeepsOneEmptyLineAboveBelowAndLeft)
{
    struct Case {
        const char* name;
        RECT content;   // top-down, right and bottom exclusive; empty: no content
        BOOL trimmed;
        RECT expect;
    } cases[] = {
        {"edges have content", {0, 0, 10, 8}, FALSE, {}},
        {"middle block", {3, 2, 6, 5}, TRUE, {2, 1, 6, 6}},
        {"touches left and top", {0, 0, 4, 3}, TRUE, {0, 0, 4, 4}},
        {"touches right and bottom", {5, 4, 10, 8}, TRUE, {4, 3, 10, 8}},
        {"no content", {0, 0, 0, 0}, FALSE, {}},
    };
    for (const Case& c : cases) {
        ImagePtr img(MakePicture(10, 8, [&](int x, int y) {
            bool in = x >= c.content.left && x < c.content.right && y >= c.content.top && y < c.content.bottom;
            return in ? Coded(x, y) : 0xFF000000;
        }));
        // No expected rectangle holds -1, so a side that TrimEmpty fails to write cannot pass by
        // chance.
        RECT r = {-1, -1, -1, -1};
        EXPECT_EQ(img->TrimEmpty(&r), c.trimmed) << c.name;
        if (!c.trimmed) {
            EXPECT_EQ(img->GetWidth(), 10) << c.name;
            continue;
        }
        EXPECT_EQ(r.left, c.expect.left) << c.name;
        EXPECT_EQ(r.top, c.expect.top) << c.name;
        EXPECT_EQ(r.right, c.expect.right) << c.name;
        EXPECT_EQ(r.bottom, c.expect.bottom) << c.name;
        ASSERT_EQ(img->GetWidth(), r.right - r.left);
        ASSERT_EQ(img->GetHeight(), r.bottom - r.top);
        // The returned rectangle must also be the offset of the pixels: the middle block's corner
        // (3, 2) moves to (3 - 2, 2 - 1) = (1, 1).
        EXPECT_EQ(img->GetPixel(c.content.left - r.left, c.content.top - r.top), Coded(c.content.left, c.content.top));
    }
}

TEST(SthImage, ShearKeepsEveryRowForEitherSign)
{
    const int w = 20, h = 10;
    for (double s : {-0.3, 0.0, 0.3, 0.75}) {
        ImagePtr img(MakePicture(w, h, Coded));
        ASSERT_EQ(img->Shear(s), 1);
        // The picture grows by the whole rows that the last column is shifted: 20 x 0.75 gives 15,
        // so 10 rows become 25; -0.3 and 0.3 both give 6.
        int k = (int)fabs(trunc(w * s));
        ASSERT_EQ(img->GetHeight(), h + k) << s;
        // Every source pixel is still there in its column.
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) {
                // With 10 rows the coded values are unique, so a match in the column can only be
                // this source pixel, unblended and with its alpha still 0.
                bool found = false;
                for (int Y = 0; Y < img->GetHeight() && !found; Y++)
                    found = img->GetPixel(x, Y) == Coded(x, y);
                EXPECT_TRUE(found) << s << " at " << x << "," << y;
            }
        // Column 0 starts at the top row for a positive factor (the caller
        // moves the picture down by k), k rows below it otherwise.
        for (int y = 0; y < h; y++)
            EXPECT_EQ(img->GetPixel(0, (s > 0 ? 0 : k) + y), Coded(0, y)) << s;
    }
}

TEST(SthImage, BoxReductionOfEmptyPixelsSetsOnlyTheAlpha)
{
    ImagePtr src(MakePicture(4, 4, [](int, int) { return 0xFF102030; }));
    for (bool plain : {true, false}) {
        ImagePtr dst(MakePicture(2, 2, [](int, int) { return 0x11223344; }, plain));
        // Bytes lie in the order blue, green, red, alpha. Since the whole source is empty, only
        // the 77 (0x4D) may reach the target; 1, 2 and 3 must not replace its colours.
        const BYTE def[4] = {1, 2, 3, 77};
        dst->ReduceBox(dst->GetBits(), 2, 2, dst->GetStride(), src->GetBits(), 4, 4, src->GetStride(), 4, def);
        EXPECT_EQ(dst->GetPixel(1, 1), 0x4D223344u) << plain;
    }
}

TEST(SthImage, FastVariantGivesThePlainPixels)
{
    Lcg rnd(7);
    for (int round = 0; round < 6; round++) {
        int w = 17 + rnd.Next() % 300, h = 9 + rnd.Next() % 200;
        ImagePtr src(MakePicture(w, h, [&](int, int) {
            // A value whose low three bits are 0 becomes an empty pixel, about one in eight, so
            // the reduced boxes mix empty and filled pixels.
            DWORD v = rnd.Next();
            return (v & 7) == 0 ? (v | 0xFF000000) : (v & 0x00FFFFFF) | ((v >> 8) & 0x7F000000);
        }));
        ImagePtr fast(CreateSthImage()), plain(CreateSthImageStd());
        // Runs from 0.05 to 0.99, so each round reduces the picture.
        double f = 0.05 + (rnd.Next() % 95) / 100.0;
        ASSERT_TRUE(fast->CreateScaled(src.get(), f));
        ASSERT_TRUE(plain->CreateScaled(src.get(), f));
        // The length of the byte comparison comes from the plain picture, so a differing width has
        // to stop the test first.
        ASSERT_EQ(fast->GetWidth(), plain->GetWidth());
        EXPECT_EQ(memcmp(fast->GetBits(), plain->GetBits(), (size_t)plain->GetStride() * plain->GetHeight()), 0)
            << w << "x" << h << " at " << f;
        COLORREF colour = rnd.Next() & 0xFFFFFF;
        // Both pictures hold the same bytes here, so a difference after this step comes from Fill
        // alone.
        fast->Fill(colour);
        plain->Fill(colour);
        EXPECT_EQ(memcmp(fast->GetBits(), plain->GetBits(), (size_t)plain->GetStride() * plain->GetHeight()), 0);
    }
    // A box of more than 65536 pixels counts them all.
    ImagePtr big(MakePicture(300, 300, [](int x, int y) { return (DWORD)((x + y) & 0xFF); }));
    // At 1/299 the 300 x 300 picture shrinks to about one pixel, whose box covers some 90000
    // source pixels; a 16-bit count would wrap to about 24000 and spoil the mean.
    ImagePtr fast(CreateSthImage()), plain(CreateSthImageStd());
    ASSERT_TRUE(fast->CreateScaled(big.get(), 1.0 / 299));
    ASSERT_TRUE(plain->CreateScaled(big.get(), 1.0 / 299));
    EXPECT_EQ(fast->GetPixel(0, 0), plain->GetPixel(0, 0));
}

TEST(SthImage, TablesGreyAndInterpolationMode)
{
    ImagePtr img(MakePicture(3, 1, [](int x, int) {
        static const DWORD px[3] = {0x00000064, 0x00640000, 0x80FFFFFF};   // blue 100, red 100, white
        return px[x];
    }));
    img->ToGray();
    EXPECT_EQ(img->GetPixel(0, 0), 0x000A0A0Au);   // blue weighs 0.1
    EXPECT_EQ(img->GetPixel(1, 0), 0x001E1E1Eu);   // red weighs 0.3
    EXPECT_EQ(img->GetPixel(2, 0), 0x80FFFFFFu);   // alpha kept, white stays white

    BYTE inv[256], id[256], zero[256] = {};
    for (int i = 0; i < 256; i++)
        inv[i] = (BYTE)(255 - i), id[i] = (BYTE)i;
    // Three different tables show their order, blue, green, red: the grey 0x0A becomes 255 - 10 =
    // 0xF5 in blue, stays 0x0A in green and turns 0 in red.
    img->ApplyTables(inv, id, zero);
    EXPECT_EQ(img->GetPixel(0, 0), 0x00000AF5u);

    // Each call returns the mode that was set before it, so the order of these lines matters. The
    // third still gets STH_INTERP_NEAREST back, which shows that the invalid 9 changed nothing.
    EXPECT_EQ(img->SetInterpolation(STH_INTERP_NEAREST), STH_INTERP_BICUBIC);
    EXPECT_EQ(img->SetInterpolation(9), STH_INTERP_NEAREST);
    EXPECT_EQ(img->SetInterpolation(STH_INTERP_BILINEAR), STH_INTERP_NEAREST);
}

TEST(SthImage, PadWidth96AndZoomedDrawing)
{
    ImagePtr img(MakePicture(100, 30, Coded));
    img->PadWidth96();
    EXPECT_EQ(img->GetWidth(), 192);
    EXPECT_EQ(img->GetHeight(), 60);   // trunc(30 x 192 / 100) = 57, rounded up to 60

    ImagePtr src(MakePicture(8, 8, [](int x, int y) { return x < 4 ? Grey(10 * (y / 2)) : 0xFF000000 | Grey(200); }));
    ImagePtr dst(MakePicture(8, 8, [](int, int) { return 0x00123456; }));
    // At 50 percent the 8 x 8 source covers 4 x 4 pixels. Point (0, 1) takes source rows 2 and 3,
    // both Grey(10); point (3, 0) takes columns 6 and 7, which are empty, and their grey 200 must
    // not show.
    dst->DrawZoomed(src.get(), 50);
    EXPECT_EQ(dst->GetPixel(0, 1), Grey(10));   // mean of a 2 x 2 block
    EXPECT_EQ(dst->GetPixel(3, 0), 0xFF000000u);   // a block with no picture data
    EXPECT_EQ(dst->GetPixel(4, 0), 0x00123456u);   // beyond the drawn part
    // Row 5 was outside the first drawing, so its value can only come from this one.
    dst->DrawZoomed(src.get(), 200);
    EXPECT_EQ(dst->GetPixel(1, 5), Grey(10));   // source pixel (0, 2)
}

TEST(SthImage, TinyLongAndEmptyPicturesDoNotBreakAnything)
{
    struct Case {
        int w, h;
        DWORD pixel;
    } cases[] = {{1, 1, 0x00808080}, {1, 4000, 0x00808080}, {4000, 1, 0x00808080}, {64, 48, 0xFF000000}};
    for (const Case& c : cases) {
        // Each operation gets a fresh picture, so a size changed by one cannot hide a failure in
        // the next.
        for (int op = 0; op < 9; op++) {
            ImagePtr img(MakePicture(c.w, c.h, [&](int, int) { return c.pixel; }));
            // Without an angle the projections return at once and their loops would go untested.
            img->SetAngle(0.6);
            RECT r;
            CSthPerspective m;
            switch (op) {
            case 0: img->ProjectCylindrical(); break;
            case 1: img->ProjectSpherical(); break;
            case 2:
                // The matrix is used only when it was built.
                if (img->BuildPerspective(&m, 0, 0, 5, 5, 10, 10, 1.0))
                    img->ProjectPerspective(m, &r);
                break;
            case 3: img->Rotate(0.3); break;
            case 4: img->Scale(0.01); break;
            case 5: img->PadWidth96(); break;
            case 6: img->TrimEmpty(&r); break;
            case 7: {
                ImagePtr small(img->CreateEmpty());
                small->CreateScaled(img.get(), 0.1);
                break;
            }
            case 8: img->Shear(2.5); break;
            }
            // A size of 0 is accepted, as scaling one pixel by 0.01 may leave nothing; the test is
            // mainly that every call returns.
            EXPECT_TRUE(img->GetWidth() >= 0 && img->GetHeight() >= 0);
        }
    }
}

}  // namespace
