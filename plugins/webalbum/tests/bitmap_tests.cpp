// The canvas's bitmap helpers.
#include <gtest/gtest.h>
#include <albumbitmap.h>


// Checks resizing and pixel scaling on small bitmaps whose results can be worked out by hand.
TEST(Bitmaps, SmoothResizeAveragesAreas)
{
    DWORD* in = nullptr;
    HBITMAP source = CreateDib32(200, 100, (void**)&in);
    ASSERT_NE(source, nullptr);
    // Each 2 x 2 block holds every channel's two values twice: red averages 20, green 150, and
    // blue 127.5, which is cut to 127.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            in[y * 200 + x] = RGB(x % 2 ? 10 : 30, y % 2 ? 100 : 200, (x + y) % 2 ? 0 : 255) | 0xFF000000;
    HBITMAP half = SmoothResizeBitmap(source, 100, 50);
    ASSERT_NE(half, nullptr);
    DIBSECTION dib;
    ASSERT_EQ(GetObjectA(half, sizeof(dib), &dib), (int)sizeof(dib));
    const DWORD* out = (const DWORD*)dib.dsBm.bmBits;
    for (int k : {0, 57, 100 * 50 - 1})
        EXPECT_EQ(out[k], (DWORD)RGB(20, 150, 127)) << k;  // the plain mean of each 2 x 2 block, alpha 0
    // A width of 201 exceeds the source's 200, so enlarging yields null, as does a null bitmap.
    EXPECT_EQ(SmoothResizeBitmap(source, 201, 50), nullptr);
    EXPECT_EQ(SmoothResizeBitmap(NULL, 10, 10), nullptr);
    DeleteObject(half);
    DeleteObject(source);
}

TEST(Bitmaps, ScalePixelDarkens)
{
    DWORD* px = nullptr;
    HBITMAP bitmap = CreateDib32(2, 2, (void**)&px);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, bitmap);
    SetPixel(dc, 1, 1, RGB(200, 100, 50));
    // 200, 100 and 50 times 0.66 give 132, 66 and 33.
    ScalePixel(dc, 1, 1, 0.66);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(132, 66, 33));
    // A negative factor ends at black instead of wrapping round.
    ScalePixel(dc, 1, 1, -1);
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(0, 0, 0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
}
