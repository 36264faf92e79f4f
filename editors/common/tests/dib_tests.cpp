/*
 * Exercises the bitmap helpers for turning, stretching, region work and duplicating, and the
 * bitmap kept in a file. The pixel tests build a small picture, run a helper on it and read the
 * result back through At, which counts rows from the top although the bitmaps are stored bottom
 * row first. The turn test instead compares with pictures loaded by relative path, so it depends
 * on the current folder. Bitmaps are plain GDI handles here, deleted at the end of each test.
 */
#include <gtest/gtest.h>
#include "dibroutines.h"
#include <kemdefs.h>
#include <kemlwapi.h>
#include <string>
#include <vector>

namespace {

// Makes a bottom-up picture and fills it from color, which gets y counted from the top; a null
// color leaves the bits as DibCreate made them. Only 24 and 32 bits fit, since three colour bytes
// are written per pixel. The caller deletes the bitmap.
HBITMAP Picture(int w, int h, int bits, COLORREF (*color)(int x, int yFromTop))
{
    BITMAPINFOHEADER bi = {sizeof bi, w, h, 1, (WORD)bits, BI_RGB};
    void* p = nullptr;
    HBITMAP bmp = DibCreate((BITMAPINFO*)&bi, &p);
    if (bmp && color) {
        DIBSECTION ds;
        DibGetSection(bmp, &ds);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // A positive height stores the bottom row first, so with h = 4 the top row is
                // stored row 3. The row length is asked for because rows are padded to four bytes:
                // 3 pixels of 24 bits take 12 bytes, not 9.
                BYTE* px = (BYTE*)p + (size_t)(h - 1 - y) * DibRowBytes(ds.dsBm) + x * (bits / 8);
                COLORREF c = color(x, y);
                // The bytes of a pixel run blue, green, red, the reverse of a COLORREF.
                px[0] = GetBValue(c);
                px[1] = GetGValue(c);
                px[2] = GetRValue(c);
            }
    }
    return bmp;
}

// The colour at (x, y) counted from the top.
COLORREF At(HBITMAP bmp, int x, int y)
{
    DIBSECTION ds;
    // CLR_INVALID has its high byte set and RGB never sets it, so an unreadable bitmap cannot
    // match a real colour.
    if (!DibGetSection(bmp, &ds))
        return CLR_INVALID;
    int h = ds.dsBm.bmHeight;
    const BYTE* px = (const BYTE*)ds.dsBm.bmBits + (size_t)(h - 1 - y) * DibRowBytes(ds.dsBm) + x * (ds.dsBm.bmBitsPixel / 8);
    return RGB(px[2], px[1], px[0]);
}

SIZE SizeOf(HBITMAP bmp)
{
    BITMAP bm = {};
    ::GetObject(bmp, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

HBITMAP LoadBmp(const std::string& path)
{
    // LR_CREATEDIBSECTION keeps the bits readable in the file's own format; At needs a DIB
    // section.
    return (HBITMAP)::LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
}

// Neighbouring pixels differ and x and y weigh differently, so a shift or swapped axes show up:
// (16, 8) gives RGB(48, 40, 24).
COLORREF Gradient(int x, int y) { return RGB(x * 3 % 256, y * 5 % 256, (x + y) % 256); }

}  // namespace

TEST(DibRotate, EqualsImageMagickTurns)
{
    HBITMAP src = LoadBmp("fixtures/editcommon/src.bmp");
    ASSERT_TRUE(src);
    // A negative multiple of 90 turns as its equal in 0-270.
    const struct { int angle; const char* file; } cases[] = {
        {90, "r90"}, {180, "r180"}, {270, "r270"}, {-270, "r90"}, {-180, "r180"}, {-90, "r270"}, {450, "r90"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        HBITMAP expect = LoadBmp(std::string("fixtures/editcommon/") + c.file + ".bmp");
        ASSERT_TRUE(expect);
        // The angle 450 is a full turn more than 90, so angles above 360 must wrap as well.
        HBITMAP turned = DibRotate(src, 24, c.angle);
        ASSERT_TRUE(turned);
        SIZE a = SizeOf(expect), b = SizeOf(turned);
        // Sizes are asserted before pixels because At does not check its coordinates and would
        // read outside the smaller bitmap.
        ASSERT_EQ(a.cx, b.cx);
        ASSERT_EQ(a.cy, b.cy);
        for (int y = 0; y < a.cy; ++y)
            for (int x = 0; x < a.cx; ++x)
                ASSERT_EQ(At(expect, x, y), At(turned, x, y)) << x << "," << y;
        ::DeleteObject(turned);
        ::DeleteObject(expect);
    }
    ::DeleteObject(src);
}

TEST(DibRotate, AnglesDepthsAndSizes)
{
    HBITMAP pic = Picture(640, 480, 32, Gradient);
    ASSERT_TRUE(pic);
    // Cleared first, so that the code read below comes from the refused turn.
    SetLastError(0);
    EXPECT_EQ(nullptr, DibRotate(pic, 24, 45));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    HBITMAP quarter = DibRotate(pic, 32, 90);
    SIZE s = SizeOf(quarter);
    EXPECT_EQ(480, s.cx);
    EXPECT_EQ(640, s.cy);
    // Turned clockwise: the top-left pixel comes from the bottom-left.
    EXPECT_EQ(At(pic, 0, 479), At(quarter, 0, 0));
    // Angle 0 still makes a new bitmap, here going from 32 to 24 bits, which has to be deleted on
    // its own.
    HBITMAP copy = DibRotate(pic, 24, 0);
    DIBSECTION ds;
    ASSERT_TRUE(DibGetSection(copy, &ds));
    EXPECT_EQ(24, ds.dsBm.bmBitsPixel);
    // The strides sample 13 rows and 16 columns, 208 pixels instead of 307,200.
    for (int y = 0; y < 480; y += 37)
        for (int x = 0; x < 640; x += 41)
            ASSERT_EQ(At(pic, x, y), At(copy, x, y));
    EXPECT_EQ(nullptr, DibRotate(nullptr, 24, 90));
    ::DeleteObject(copy);
    ::DeleteObject(quarter);
    ::DeleteObject(pic);
}

TEST(DibRoutines, RegionBoxAndClearOutside)
{
    HBITMAP pic = Picture(100, 80, 32, [](int, int) { return RGB(200, 100, 50); });
    CRgn ellipse;
    ellipse.CreateEllipticRgn(20, 10, 60, 50);
    HBITMAP box = DibCopyRegionBox(pic, &ellipse);
    ASSERT_TRUE(box);
    RECT rb;
    // The expected size is asked of the region, because the box GDI reports for an ellipse need
    // not equal the rectangle it was made from.
    ellipse.GetRgnBox(&rb);
    SIZE s = SizeOf(box);
    EXPECT_EQ(rb.right - rb.left, s.cx);
    EXPECT_EQ(rb.bottom - rb.top, s.cy);
    // The box holds the corners too; clearing blackens them only.
    EXPECT_EQ(RGB(200, 100, 50), At(box, 0, 0));
    // The region is still in the coordinates of pic, while the box starts at the region's own
    // corner, so the helper has to allow for that offset. Pixel (20, 20) of the box is about (40,
    // 30) in pic, the middle of the ellipse; taken unshifted it would fall outside and turn black.
    EXPECT_EQ(1, DibClearOutsideRegion(box, &ellipse));
    EXPECT_EQ(RGB(0, 0, 0), At(box, 0, 0));
    EXPECT_EQ(RGB(0, 0, 0), At(box, s.cx - 1, s.cy - 1));
    EXPECT_EQ(RGB(200, 100, 50), At(box, 20, 20));
    // Fill only inside the region.
    EXPECT_EQ(1, DibFillRegion(pic, &ellipse, RGB(0, 0, 0)));
    EXPECT_EQ(RGB(0, 0, 0), At(pic, 40, 30));
    EXPECT_EQ(RGB(200, 100, 50), At(pic, 20, 10));
    EXPECT_EQ(0, DibFillRegion(nullptr, &ellipse, 0));
    ::DeleteObject(box);
    ::DeleteObject(pic);
}

TEST(DibRoutines, BandedStretchTakesSourceRowsTopDown)
{
    // Four rows, each its own colour, drawn 16 rows high: four bands in
    // order, the source's top row first.
    HBITMAP src = Picture(3, 4, 24, [](int, int y) { return RGB(y * 60, 0, 255 - y * 60); });
    HBITMAP big = DibStretchCopy(src, 3, 16);
    ASSERT_TRUE(big);
    // Each source row fills four rows of the result: rows 0 to 3 show source row 0, rows 12 to 15
    // show row 3. Bands taken in the wrong order would keep the size but move the colours.
    for (int y = 0; y < 16; ++y)
        EXPECT_EQ(At(src, 1, y / 4), At(big, 1, y)) << y;
    // No taller than the source: one stretch, the same picture.
    HBITMAP same = DibStretchCopy(src, 3, 4);
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(At(src, 2, y), At(same, 2, y));
    // Nothing to draw succeeds.
    HDC dc = ::CreateCompatibleDC(nullptr);
    BITMAPINFOHEADER bi = {sizeof bi, 3, 4, 1, 24, BI_RGB};
    // The source is 3 by 4 at 24 bits, 12 bytes a row and 48 in all, so 64 are enough. Only the
    // height to draw is 0.
    BYTE bits[64] = {};
    EXPECT_TRUE(StretchDIBitsBanded(dc, 0, 0, 3, 0, 0, 0, 3, 4, bits, (BITMAPINFO*)&bi, DIB_RGB_COLORS, SRCCOPY));
    ::DeleteDC(dc);
    ::DeleteObject(same);
    ::DeleteObject(big);
    ::DeleteObject(src);
}

TEST(DibRoutines, DuplicateAndTopDownRefused)
{
    HBITMAP pic = Picture(17, 9, 24, Gradient);
    HBITMAP dup = DibDuplicate(pic);
    ASSERT_TRUE(dup);
    // The last pixel of the bottom row, which is stored first. At 17 pixels a row holds 51 bytes
    // of colour and one of padding, so a copy with the wrong row length would show.
    EXPECT_EQ(At(pic, 16, 8), At(dup, 16, 8));
    BITMAPINFOHEADER top = {sizeof top, 4, -4, 1, 32, BI_RGB};
    // Preset to something other than null, so that the null below proves DibCreate clears it when
    // it refuses.
    void* bits = (void*)1;
    SetLastError(0);
    EXPECT_EQ(nullptr, DibCreate((BITMAPINFO*)&top, &bits));
    EXPECT_EQ(nullptr, bits);
    EXPECT_EQ((DWORD)ERROR_NOT_ENOUGH_MEMORY, GetLastError());
    EXPECT_EQ(nullptr, DibDuplicate(nullptr));
    ::DeleteObject(dup);
    ::DeleteObject(pic);
}

TEST(MappedDibFile, StoresMapsAndReleases)
{
    // Without a Store there is no file: Release still succeeds and Map gives null.
    CMappedDibFile never;
    EXPECT_TRUE(never.Release());
    EXPECT_EQ(nullptr, never.Map());

    HBITMAP a = Picture(33, 7, 24, Gradient);
    HBITMAP b = Picture(5, 5, 32, [](int, int) { return RGB(1, 2, 3); });
    CMappedDibFile file;
    ASSERT_TRUE(file.Store(a));
    CString first = file.GetPath();
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(first));
    // A second Store replaces the first: the new file gets another path and the old one is
    // removed. The first path was copied beforehand so it can still be looked up.
    ASSERT_TRUE(file.Store(b));
    CString second = file.GetPath();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(first));
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(second));
    CString work;
    KemGetFolderPath(KEM_FOLDER_WORK, work);
    // Find returns 0 only when the path begins with the work folder.
    EXPECT_EQ(0, second.Find(work));
    HBITMAP mapped = file.Map();
    ASSERT_TRUE(mapped);
    EXPECT_EQ(RGB(1, 2, 3), At(mapped, 4, 4));
    EXPECT_TRUE(file.Release());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, ::GetFileAttributesA(second));
    ::DeleteObject(a);
    ::DeleteObject(b);
}
