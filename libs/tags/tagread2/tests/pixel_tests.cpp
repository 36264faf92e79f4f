// Pixel routines: turns, widening, clearing the fourth byte, and
// nearest-neighbour scaling.
// The routines are compiled into this test from their source, exported or not.
#define TAGREAD2_BUILD
#include "testutil.h"
#include <string.h>

int RotateDIBBits90(void* dst, int dstBytes, int dstWidth, int dstHeight,
                    const void* src, int srcBytes, int code);
int RotateDIBBits180(void* bits, int bytes, int width, int height);
void ExpandDIBBits24To32(void* bits, int width, int height);
int ClearDIBAlpha(void* bits, int width, int height);

namespace {

// A W x H picture of 3-byte pixels whose blue byte is 10 x row-from-top + column.
std::vector<BYTE> Numbered(int w, int h, int bytes = 3)
{
    int stride = (w * bytes + 3) & ~3;
    std::vector<BYTE> v(stride * h, 0xAA);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            BYTE* p = &v[(h - 1 - y) * stride + x * bytes];
            p[0] = (BYTE)(10 * y + x);
            p[1] = 1;
            p[2] = 2;
        }
    return v;
}

int At(const std::vector<BYTE>& v, int w, int h, int x, int y, int bytes = 3)
{
    int stride = (w * bytes + 3) & ~3;
    return v[(h - 1 - y) * stride + x * bytes];
}

TEST(Pixels, QuarterTurns)
{
    std::vector<BYTE> src = Numbered(3, 2);       // rows 0 1 2 / 10 11 12
    std::vector<BYTE> ccw(8 * 3, 0), cw(8 * 3, 0), untouched(8 * 3, 0x33);
    EXPECT_EQ(1, RotateDIBBits90(ccw.data(), 3, 2, 3, src.data(), 3, 1));
    EXPECT_EQ(1, RotateDIBBits90(cw.data(), 3, 2, 3, src.data(), 3, 3));
    EXPECT_EQ(0, RotateDIBBits90(untouched.data(), 3, 2, 3, src.data(), 3, 2));
    EXPECT_EQ(std::vector<BYTE>(8 * 3, 0x33), untouched);
    // Counter-clockwise: the top row is the right-hand column from the top.
    EXPECT_EQ(2, At(ccw, 2, 3, 0, 0));
    EXPECT_EQ(12, At(ccw, 2, 3, 1, 0));
    EXPECT_EQ(0, At(ccw, 2, 3, 0, 2));
    // Clockwise: the top row is the left-hand column from the bottom.
    EXPECT_EQ(10, At(cw, 2, 3, 0, 0));
    EXPECT_EQ(0, At(cw, 2, 3, 1, 0));
    EXPECT_EQ(12, At(cw, 2, 3, 0, 2));
    // Three-byte pixels into four-byte ones keep the fourth bytes.
    std::vector<BYTE> wide(2 * 3 * 4, 0x77);
    RotateDIBBits90(wide.data(), 4, 2, 3, src.data(), 3, 1);
    EXPECT_EQ(12, At(wide, 2, 3, 1, 0, 4));
    EXPECT_EQ(0x77, wide[3]);
    EXPECT_EQ(1, RotateDIBBits90(wide.data(), 4, 2, 0, src.data(), 3, 1));
}

// Pictures of any size turn the same way: tiles and the rows of the
// threads that turn a large picture meet without gaps or overlaps.
TEST(Pixels, QuarterTurnsOfLargePictures)
{
    struct Case {
        int srcW, srcH, dstBytes;
    } cases[] = {{1, 1, 3}, {3, 65, 4}, {130, 67, 3}, {2000, 2101, 4}, {2101, 2003, 3}, {3001, 2003, 4}};
    for (const Case& c : cases) {
        int srcStride = (c.srcW * 3 + 3) & ~3;
        std::vector<BYTE> src((size_t)srcStride * c.srcH);
        unsigned seed = 12345;
        for (BYTE& b : src)
            b = (BYTE)((seed = seed * 1103515245 + 12345) >> 16);
        int dstW = c.srcH, dstH = c.srcW, dstStride = (dstW * c.dstBytes + 3) & ~3;
        for (int code : {1, 3}) {
            std::vector<BYTE> dst((size_t)dstStride * dstH, 0x5A);
            ASSERT_EQ(1, RotateDIBBits90(dst.data(), c.dstBytes, dstW, dstH, src.data(), 3, code));
            int wrong = 0;
            for (int r = 0; r < dstH && wrong < 5; ++r)
                for (int col = 0; col < dstW && wrong < 5; ++col) {
                    // Counter-clockwise (1): the stored row r is the source's
                    // column r, read from its last stored row back.
                    int sr = code == 1 ? dstW - 1 - col : col, sc = code == 1 ? r : dstH - 1 - r;
                    const BYTE* s = &src[(size_t)sr * srcStride + (size_t)sc * 3];
                    const BYTE* d = &dst[(size_t)r * dstStride + (size_t)col * c.dstBytes];
                    if (memcmp(s, d, 3) != 0 || (c.dstBytes == 4 && d[3] != 0x5A))
                        ++wrong;
                }
            EXPECT_EQ(0, wrong) << c.srcW << "x" << c.srcH << " code " << code;
        }
    }
}

TEST(Pixels, HalfTurn)
{
    std::vector<BYTE> v = Numbered(3, 2);
    EXPECT_EQ(1, RotateDIBBits180(v.data(), 3, 3, 2));
    EXPECT_EQ(12, At(v, 3, 2, 0, 0));
    EXPECT_EQ(0, At(v, 3, 2, 2, 1));
    std::vector<BYTE> column = Numbered(1, 3);    // one pixel wide: rows reversed only
    RotateDIBBits180(column.data(), 3, 1, 3);
    EXPECT_EQ(20, At(column, 1, 3, 0, 0));
    EXPECT_EQ(0, At(column, 1, 3, 0, 2));
}

TEST(Pixels, WidenAndClear)
{
    const int w = 5, h = 3;
    std::vector<BYTE> v = Numbered(w, h);
    v.resize(w * h * 4);
    ExpandDIBBits24To32(v.data(), w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            const BYTE* p = &v[((h - 1 - y) * w + x) * 4];
            ASSERT_EQ(10 * y + x, p[0]);
            ASSERT_EQ(1, p[1]);
            ASSERT_EQ(2, p[2]);
        }
    EXPECT_EQ(1, ClearDIBAlpha(v.data(), w, h));
    for (int i = 0; i < w * h; i++)
        ASSERT_EQ(0, v[i * 4 + 3]);
}

const BITMAPINFOHEADER* Header(HGLOBAL g) { return (const BITMAPINFOHEADER*)g; }

TEST(Pixels, ResizeFitAndCentre)
{
    std::vector<BYTE> src(640 * 3 * 480, 200);
    HGLOBAL fit = NULL, centre = NULL;
    EXPECT_EQ(0, ResizeByNN(&fit, 160, 160, 1, 3, src.data(), 640, 480, 3));
    EXPECT_EQ(160, Header(fit)->biWidth);
    EXPECT_EQ(120, Header(fit)->biHeight);
    EXPECT_EQ(0, ResizeByNN(&centre, 160, 160, 0, 4, src.data(), 640, 480, 3));
    EXPECT_EQ(160, Header(centre)->biHeight);
    EXPECT_EQ(32, Header(centre)->biBitCount);
    const BYTE* rows = (const BYTE*)(Header(centre) + 1);
    EXPECT_EQ(0, rows[19 * 640]);               // 20 black rows below ...
    EXPECT_EQ(200, rows[20 * 640]);
    EXPECT_EQ(200, rows[139 * 640]);
    EXPECT_EQ(0, rows[140 * 640]);              // ... and above
    GlobalFree(fit);
    GlobalFree(centre);
}

TEST(Pixels, ResizeIndices)
{
    std::vector<BYTE> src = Numbered(100, 100);
    HGLOBAL up = NULL, down = NULL;
    ResizeByNN(&up, 200, 200, 1, 3, src.data(), 100, 100, 3);         // s = 0.5: no half added
    std::vector<BYTE> upRows((const BYTE*)(Header(up) + 1), (const BYTE*)(Header(up) + 1) + 600 * 200);
    EXPECT_EQ(At(src, 100, 100, 1, 0), At(upRows, 200, 200, 3, 0));
    ResizeByNN(&down, 50, 50, 1, 3, src.data(), 100, 100, 3);         // s = 2: column 1 takes 2
    std::vector<BYTE> downRows((const BYTE*)(Header(down) + 1), (const BYTE*)(Header(down) + 1) + 152 * 50);
    EXPECT_EQ(At(src, 100, 100, 2, 0), At(downRows, 50, 50, 1, 0));
    GlobalFree(up);
    GlobalFree(down);

    // Separate factors: one half only on the axis whose factor exceeds 1.
    std::vector<BYTE> out(4 * 3 * 4, 0);       // 4 x 4, rows of 12 bytes
    EXPECT_EQ(0, ResizeByNN3(out.data(), 0, 0, 4, 4, 3, src.data(), 100, 100, 3, 2.0, 0.5));
    EXPECT_EQ(At(src, 100, 100, 2, 1), At(out, 4, 4, 1, 3));           // x: 1*2+0.5, y: 3*0.5
    // Centred with s below 1: a column just left of the picture takes column 0.
    std::vector<BYTE> small = Numbered(2, 2), box(8 * 3 * 8, 0);
    ResizeByNN2(box.data(), 3, 0, 8, 8, 3, small.data(), 2, 2, 3, 0.5);
    EXPECT_EQ(1, box[7 * 24 + 2 * 3 + 1]);      // green byte of the source's first pixel
    EXPECT_EQ(0, box[7 * 24 + 0 * 3 + 1]);
}

} // namespace
