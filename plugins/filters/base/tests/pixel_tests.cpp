// The colour tables at the values their definitions pin down, the picture
// routines' geometry checks and the movie toolbox object's argument checks.
#include <gtest/gtest.h>
#include <fltpixels.h>
#include <qteffects.h>
#include <plgflt.h>
#include <string.h>
#include <vector>
#include <tests/flttest.h>

namespace {

// Builds patterned DIB sections and uses them to check the colour tables, the copy, mirror and
// picture checks, and the arguments CQTEffects refuses. Table tests compare single entries with
// known results. Picture tests take a snapshot of the bytes with FltTestBytes, run a routine and
// compare, which also shows that a refused call changed nothing. Whoever calls Make must delete
// the bitmap.
HBITMAP Make(int w, int h, int bits)
{
    void* p = nullptr;
    HBITMAP b = FltTestSection(w, h, bits, &p);
    // A pattern in the pixels, zeros in the row padding.
    const int row = w * bits / 8, stride = (row + 3) & ~3;
    // At 7 pixels of 24 bits a row has 21 bytes in a stride of 24, so the last 3 are zero.
    // FltTestBytes compares padding too, so it must hold known values.
    for (int i = 0; i < stride * abs(h); ++i)
        ((BYTE*)p)[i] = i % stride < row ? (BYTE)(i * 13 + 5) : 0;
    return b;
}

struct TableCase {
    const char* what;
    int in;
    int out;
};

// Full brightness shifts by 128 and stops at the ends: 126 becomes 254, and 128 at -100 becomes 0.
// Contrast scales the distance from 128: at -100 it is halved (0 becomes 64, 255 becomes 191), at
// +100 doubled (127 becomes 126, while 192 would reach 256 and stops at 255).
TEST(ColourTables, BrightnessAndContrast)
{
    const struct {
        int b, c;
        TableCase v;
    } cases[] = {
        {0, 0, {"neutral 0", 0, 0}},       {0, 0, {"neutral 77", 77, 77}},   {0, 0, {"neutral 255", 255, 255}},
        {100, 0, {"+100: 0", 0, 128}},     {100, 0, {"+100: 126", 126, 254}}, {100, 0, {"+100: 127", 127, 255}},
        {-100, 0, {"-100: 128", 128, 0}},  {-100, 0, {"-100: 255", 255, 127}},
        {0, -100, {"c-100: 0", 0, 64}},    {0, -100, {"c-100: 128", 128, 128}}, {0, -100, {"c-100: 255", 255, 191}},
        {0, 100, {"c+100: 64", 64, 0}},    {0, 100, {"c+100: 127", 127, 126}}, {0, 100, {"c+100: 192", 192, 255}},
    };
    for (const auto& c : cases) {
        BYTE t[256];
        FltBrightnessTable(c.b, c.c, t);
        EXPECT_EQ(c.v.out, t[c.v.in]) << c.v.what;
    }
}

TEST(ColourTables, GammaToneCurveSepiaAndBalance)
{
    BYTE t[256];
    // The expected entries fit 255 * (v / 255) ^ gamma, cut to an integer: 128 at 2.5 gives 45.5,
    // so 45, and at 0.4 gives 193.5, so 193. A gamma above 1 therefore darkens.
    FltGammaTable(2.5f, t);
    EXPECT_EQ(255, t[255]);
    EXPECT_EQ(45, t[128]);
    EXPECT_EQ(0, t[1]);
    FltGammaTable(0.4f, t);
    EXPECT_EQ(27, t[1]);
    EXPECT_EQ(193, t[128]);
    BYTE c[256];
    // An S-shaped curve: 64 falls to 56 and 192 rises to 211, while both ends stay.
    FltToneCurve(c);
    const TableCase tone[] = {{"0", 0, 0}, {"64", 64, 56}, {"128", 128, 136}, {"192", 192, 211}, {"255", 255, 255}};
    for (const TableCase& v : tone)
        EXPECT_EQ(v.out, c[v.in]) << v.what;
    // Mid grey in sepia: red 151, green 136, blue 116.
    HBITMAP grey = Make(3, 2, 32);
    DIBSECTION ds;
    GetObject(grey, sizeof ds, &ds);
    // Rows of 32-bit pixels need no padding, so 3 * 2 * 4 bytes cover the whole picture.
    memset(ds.dsBm.bmBits, 128, 3 * 2 * 4);
    FltApplySepia(&ds.dsBm, (BYTE*)ds.dsBm.bmBits);
    const BYTE* p = (const BYTE*)ds.dsBm.bmBits;
    // The bytes of a pixel lie in the order blue, green, red.
    EXPECT_EQ(116, p[0]);
    EXPECT_EQ(136, p[1]);
    EXPECT_EQ(151, p[2]);
    EXPECT_EQ(128, p[3]) << "the fourth byte stays";
    DeleteObject(grey);
    FltColorBalanceTable(FltNormalizeCoef(200), t);
    EXPECT_EQ(248, t[128]);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(255, t[255]);
    FltColorBalanceTable(FltNormalizeCoef(0), t);
    EXPECT_EQ(17, t[128]);
    // A coefficient of 1.0 must change nothing, so all 256 entries are checked.
    FltColorBalanceTable(1.0, t);
    for (int v = 0; v < 256; ++v)
        ASSERT_EQ(v, t[v]);
}

TEST(PictureRoutines, CopyNeedsTheSameGeometryAndMirrorsUndoThemselves)
{
    HBITMAP a = Make(100, 50, 32), b = Make(50, 100, 32), c = Make(100, 50, 32);
    const std::vector<BYTE> before = FltTestBytes(b);
    // Both pictures hold 20000 bytes (100 * 50 * 4), so comparing byte counts would not tell them
    // apart; width and height must match.
    EXPECT_FALSE(FltCopyPixels(b, a));
    EXPECT_EQ(before, FltTestBytes(b));
    EXPECT_TRUE(FltCopyPixels(c, a));
    EXPECT_EQ(FltTestBytes(a), FltTestBytes(c));
    for (int bits : {24, 32}) {
        // Odd sizes have a middle column and row that stay in place, and at 24 bits the rows are
        // padded as well.
        HBITMAP odd = Make(7, 5, bits);
        for (auto mirror : {FltMirrorLeftRight, FltMirrorTopBottom}) {
            // Each mirror returns a new bitmap that the caller deletes; the source is still needed
            // for the comparison below.
            HBITMAP once = mirror(odd);
            HBITMAP twice = mirror(once);
            ASSERT_TRUE(once && twice);
            EXPECT_NE(FltTestBytes(odd), FltTestBytes(once));
            EXPECT_EQ(FltTestBytes(odd), FltTestBytes(twice));
            DeleteObject(once);
            DeleteObject(twice);
        }
        DeleteObject(odd);
    }
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(c);
}

TEST(PictureRoutines, OnlyBottomUpTrueColourSectionsAreTaken)
{
    HDC screen = GetDC(nullptr);
    struct {
        const char* what;
        HBITMAP picture;
        BOOL taken;
    } cases[] = {
        {"24 bits", Make(5, 3, 24), TRUE},          {"32 bits", Make(5, 3, 32), TRUE},
        {"one pixel", Make(1, 1, 32), TRUE},        {"8 bits", Make(5, 3, 8), FALSE},
        {"16 bits", Make(5, 3, 16), FALSE},         {"top-down", Make(5, -3, 32), FALSE},
        {"device bitmap", CreateCompatibleBitmap(screen, 5, 3), FALSE},
    };
    ReleaseDC(nullptr, screen);
    for (auto& c : cases) {
        DIBSECTION ds;
        // Cleared first, because a picture that is taken must leave the last error at 0.
        SetLastError(0);
        EXPECT_EQ(c.taken, FltGetPicture(c.picture, &ds)) << c.what;
        EXPECT_EQ(c.taken ? 0u : (DWORD)ERROR_INVALID_PARAMETER, GetLastError()) << c.what;
        DeleteObject(c.picture);
    }
}

// The check reads the picture and writes nothing: its pixels are made
// read-only while it runs (a write would end the test program). Rows that
// read the same both ways (a plain picture) are taken too.
TEST(PictureRoutines, TheCheckWritesNothing)
{
    HBITMAP plain = Make(6, 4, 32);
    DIBSECTION ds;
    ASSERT_TRUE(GetObject(plain, sizeof ds, &ds));
    // With every byte equal, the rows give no hint of their order; such a picture must still be
    // accepted.
    memset(ds.dsBm.bmBits, 0x77, (size_t)ds.dsBm.bmWidthBytes * 4);
    const struct {
        const char* what;
        HBITMAP picture;
        BOOL taken;
    } cases[] = {{"bottom-up", Make(7, 5, 24), TRUE}, {"plain", plain, TRUE}, {"top-down", Make(7, -5, 32), FALSE}};
    for (const auto& c : cases) {
        ASSERT_TRUE(GetObject(c.picture, sizeof ds, &ds));
        const std::vector<BYTE> before = FltTestBytes(c.picture);
        const SIZE_T size = (SIZE_T)((ds.dsBm.bmWidthBytes + 3) & ~3) * ds.dsBm.bmHeight;
        DWORD old = 0;
        // Protection works on whole pages, so even the 120 bytes of the 24-bit picture make their
        // full page read-only. The old protection is put back before the bitmap is deleted.
        ASSERT_TRUE(VirtualProtect(ds.dsBm.bmBits, size, PAGE_READONLY, &old)) << c.what;
        DIBSECTION got;
        const BOOL taken = FltGetPicture(c.picture, &got);
        VirtualProtect(ds.dsBm.bmBits, size, old, &old);
        EXPECT_EQ(c.taken, taken) << c.what;
        EXPECT_EQ(before, FltTestBytes(c.picture)) << c.what;
        DeleteObject(c.picture);
    }
}

TEST(Effects, KernelSizesAndRefusedPictures)
{
    // Levels 0 to 6 give 2 * level + 3, so 3 to 15, but level 7 gives 0. Levels outside 0 to 7
    // give -1, which keeps them distinct from that 0.
    const int kernels[] = {3, 5, 7, 9, 11, 13, 15, 0};
    for (int level = 0; level < 8; ++level)
        EXPECT_EQ(kernels[level], CQTEffects::KernelSize(level)) << level;
    EXPECT_EQ(-1, CQTEffects::KernelSize(8));
    EXPECT_EQ(-1, CQTEffects::KernelSize(-1));

    CQTEffects fx;
    // Each differs from src in one respect only: small is one column narrower, deep24 has the same
    // size but another depth.
    HBITMAP src = Make(8, 6, 32), small = Make(7, 6, 32), deep24 = Make(8, 6, 24);
    const std::vector<BYTE> before = FltTestBytes(src);
    const DWORD blur = FLT_FOURCC('b', 'l', 'u', 'r');
    struct {
        const char* what;
        DWORD code;
        HBITMAP s, d;
        long level;
    } bad[] = {{"destination of another size", blur, src, small, 1},
               {"24-bit destination", blur, src, deep24, 1},
               {"24-bit source", blur, deep24, nullptr, 1},
               {"level below 0", blur, src, nullptr, -1},
               {"level above 7", blur, src, nullptr, 8},
               {"unknown effect", FLT_FOURCC('w', 'h', 'a', 't'), src, nullptr, 1}};
    for (auto& b : bad) {
        SetLastError(0);
        EXPECT_FALSE(fx.ApplyEffect(b.code, b.s, b.d, b.level, 0, 0)) << b.what;
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError()) << b.what;
    }
    // Checked after all the refused calls together: none of them may have touched the source.
    EXPECT_EQ(before, FltTestBytes(src));
    DeleteObject(src);
    DeleteObject(small);
    DeleteObject(deep24);
}

}  // namespace
