/*
 * Checks the skin library from outside: the bitmaps it holds, the way KemLoadBitmap picks a
 * module, and rules that the artwork itself has to keep. The loading tests compare stored headers
 * and loaded bitmaps with one table of expected sizes. The artwork tests turn a bitmap of whatever
 * depth into plain 32-bit pixels through Load and Read, then go over them cell by cell or row by
 * row. The library has to be loaded already, since the tests ask for its handle and do not load it
 * by that name.
 */
#include <gtest/gtest.h>
#include <windows.h>
#include <string>
#include <vector>
#include "kemuidrw.h"

namespace {

// The values describe the bitmap as stored in the resource; width, height and bits must also hold
// for the loaded DIB section.
struct Expected {
    const char* name;
    int width, height, bits;
    DWORD compression;
};

const Expected kBitmaps[] = {
    {"KEMUIB_PARTS", 840, 565, 24, BI_RGB},
    {"KEMUIB_BKG", 64, 512, 24, BI_RGB},
    {"KEMUIB_CAPTION", 144, 1368, 24, BI_RGB},
    {"KEMUIB_TOOLBAR", 200, 700, 24, BI_RGB},
    {"KEMUIB_TOOLMENU", 168, 2226, 24, BI_RGB},
    {"KEMUIB_TOOLBTN", 120, 744, 24, BI_RGB},
    {"KEMUIB_POPUPMENUEX", 48, 496, 24, BI_RGB},
    {"KEMUIB_ICON12", 60, 168, 24, BI_RGB},
    {"KEMUIB_ICON16", 32, 1104, 24, BI_RGB},
    {"KEMUIB_ICON24", 48, 384, 24, BI_RGB},
    {"KEMUIB_ICON28", 56, 392, 24, BI_RGB},
    {"KEMUIB_ICON48", 96, 336, 24, BI_RGB},
    {"KEMUIB_CLEF", 32, 57, 8, BI_RLE8},
    {"KEMUIB_INVALID_MEDIA", 60, 45, 24, BI_RGB},
    {"KEMUIB_MOVBTN", 260, 120, 24, BI_RGB},
    {"KEMUIB_ABOUT_XP", 400, 344, 24, BI_RGB},
    {"KEMUIB_ABOUT_A16C", 400, 344, 4, BI_RLE4},
    {"KEMUIB_PROPTAB", 156, 88, 24, BI_RGB},
    {"IDB_FINDPROG", 408, 66, 24, BI_RGB},
};

HMODULE SkinModule()
{
    // Takes no reference, and gives null if the library is not loaded.
    return GetModuleHandleA("kemuidrw.dll");
}

// The stored header of a bitmap resource.
BITMAPINFOHEADER ResourceHeader(const char* name)
{
    // Stays all zero when the resource is missing, so the comparison with the expected size fails
    // instead of a null pointer being read.
    BITMAPINFOHEADER h = {};
    HRSRC r = FindResourceA(SkinModule(), name, (LPCSTR)RT_BITMAP);
    if (r)
        memcpy(&h, LockResource(LoadResource(SkinModule(), r)), sizeof h);
    return h;
}

// Pixels of a bitmap as 32-bit top-down 0x00RRGGBB values.
struct Pixels {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    // Rows follow each other without padding, so y * w + x finds a pixel: in a picture 400 wide,
    // (200, 172) is element 69000. The range is not checked.
    DWORD at(int x, int y) const { return px[(size_t)y * w + x]; }
};

Pixels Read(HBITMAP bmp)
{
    Pixels p;
    BITMAP bm = {};
    GetObjectA(bmp, sizeof bm, &bm);
    p.w = bm.bmWidth;
    p.h = bm.bmHeight;
    p.px.resize((size_t)p.w * p.h);
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = p.w;
    // A negative height asks for the rows from the top down, so that y = 0 is the top row.
    bi.bmiHeader.biHeight = -p.h;
    bi.bmiHeader.biPlanes = 1;
    // At 32 bits a row is always a multiple of four bytes, which is why w * h values hold the
    // picture exactly. GetDIBits converts palette pictures to this form as well.
    bi.bmiHeader.biBitCount = 32;
    HDC dc = GetDC(nullptr);
    GetDIBits(dc, bmp, 0, p.h, p.px.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // The top byte carries no colour. It is cleared so that black compares equal to 0 and white to
    // 0xFFFFFF.
    for (DWORD& v : p.px)
        v &= 0xFFFFFF;
    return p;
}

Pixels Load(const char* name)
{
    // If loading fails the result is empty with a width of 0, which the callers notice by their
    // checks of the size. The bitmap is deleted here, as the pixels have been copied.
    HBITMAP b = KemLoadBitmap(name, LR_CREATEDIBSECTION);
    Pixels p;
    if (b) {
        p = Read(b);
        DeleteObject(b);
    }
    return p;
}

}  // namespace

TEST(KemLoadBitmap, EveryBitmapHasItsSizeAndDepth)
{
    // The trace adds the bitmap's name to any failure in the loop.
    for (const Expected& e : kBitmaps) {
        SCOPED_TRACE(e.name);
        BITMAPINFOHEADER h = ResourceHeader(e.name);
        EXPECT_EQ(h.biWidth, e.width);
        EXPECT_EQ(h.biHeight, e.height);
        EXPECT_EQ(h.biBitCount, e.bits);
        EXPECT_EQ(h.biCompression, e.compression);

        HBITMAP b = KemLoadBitmap(e.name, LR_CREATEDIBSECTION);
        ASSERT_NE(b, nullptr);
        DIBSECTION ds = {};
        // GetObject fills a whole DIBSECTION only for a DIB section, so the returned size proves
        // the kind of bitmap as well.
        ASSERT_EQ(GetObjectA(b, sizeof ds, &ds), (int)sizeof ds);
        EXPECT_EQ(ds.dsBm.bmWidth, e.width);
        EXPECT_EQ(ds.dsBm.bmHeight, e.height);
        EXPECT_EQ(ds.dsBmih.biBitCount, e.bits);
        DeleteObject(b);

        // a device-dependent copy too
        b = KemLoadBitmap(e.name, 0);
        ASSERT_NE(b, nullptr);
        BITMAP bm = {};
        GetObjectA(b, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, e.width);
        EXPECT_EQ(bm.bmHeight, e.height);
        DeleteObject(b);
    }
}

TEST(KemLoadBitmap, UnknownNameGivesNull)
{
    // Neither an unknown name nor a null one finds a module, so LoadImage is not reached.
    EXPECT_EQ(KemLoadBitmap("KEMUIB_NO_SUCH_PICTURE", 0), nullptr);
    EXPECT_EQ(KemLoadBitmap(nullptr, 0), nullptr);
}

TEST(KemLoadBitmap, CallingModuleIsSearchedFirst)
{
    HMODULE probe = LoadLibraryA("kemuidrw_probe.dll");
    ASSERT_NE(probe, nullptr);
    // KemLoadBitmap tells its caller by the return address. A call from this program could not
    // show the search in another module, so the call goes through a function of the probe library.
    auto load = (HBITMAP(*)(const char*, UINT))GetProcAddress(probe, "ProbeLoadBitmap");
    ASSERT_NE(load, nullptr);

    HBITMAP own = load("KEMUIB_BKG", LR_CREATEDIBSECTION);
    ASSERT_NE(own, nullptr);
    BITMAP bm = {};
    GetObjectA(own, sizeof bm, &bm);
    // The probe's own picture of this name is 16 wide and the skin's is 64, so the width tells
    // which was found.
    EXPECT_EQ(bm.bmWidth, 16);
    DeleteObject(own);

    // a name only the skin holds is still found from the probe
    HBITMAP skin = load("KEMUIB_ICON28", 0);
    ASSERT_NE(skin, nullptr);
    DeleteObject(skin);

    // and the program, which holds no bitmap, gets the skin's
    EXPECT_EQ(Load("KEMUIB_BKG").h, 512);
    // Released last, because the function pointer leads into this library.
    FreeLibrary(probe);
}

TEST(KemLoadBitmap, ApplicationIconIsThere)
{
    HICON icon = (HICON)LoadImageA(SkinModule(), "KEMUII_APP", IMAGE_ICON, 32, 32, 0);
    ASSERT_NE(icon, nullptr);
    ICONINFO ii = {};
    // GetIconInfo creates copies of the colour and mask bitmaps. They belong to the caller and are
    // deleted apart from the icon.
    ASSERT_TRUE(GetIconInfo(icon, &ii));
    BITMAP bm = {};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 32);
    EXPECT_EQ(bm.bmHeight, 32);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    DestroyIcon(icon);
}

// Image lists keep their masks in their own columns: a mask is pure black
// (opaque) or pure white (clear), and an image is black wherever its mask
// is clear, so that mask AND then image XOR gives the image alone.
TEST(SkinArt, MasksAreBinaryAndImagesClearUnderThem)
{
    struct List {
        const char* name;
        int cellW, cellH;
        int columns;        // image columns before the mask column
    };
    const List lists[] = {
        {"KEMUIB_ICON16", 16, 16, 1}, {"KEMUIB_ICON24", 24, 24, 1}, {"KEMUIB_ICON28", 28, 28, 1},
        {"KEMUIB_ICON48", 48, 48, 1}, {"KEMUIB_ICON12", 12, 12, 4}, {"KEMUIB_TOOLBTN", 24, 24, 4},
        {"KEMUIB_POPUPMENUEX", 16, 16, 2}, {"KEMUIB_MOVBTN", 52, 20, 4}, {"IDB_FINDPROG", 204, 22, 1},
    };
    for (const List& l : lists) {
        SCOPED_TRACE(l.name);
        Pixels p = Load(l.name);
        // The mask takes one more column: for KEMUIB_ICON12, four image columns and the mask at 12
        // pixels each make 60.
        ASSERT_EQ(p.w, l.cellW * (l.columns + 1));
        // KEMUIB_ICON12 is 168 high, which gives 14 rows of cells.
        int rows = p.h / l.cellH;
        int faults = 0;
        for (int r = 0; r < rows; ++r)
            for (int y = 0; y < l.cellH; ++y)
                for (int x = 0; x < l.cellW; ++x) {
                    // The mask column comes after the image columns, so in KEMUIB_ICON12 it starts
                    // at x = 48. Inside the cell the same x and y address image and mask.
                    DWORD m = p.at(l.columns * l.cellW + x, r * l.cellH + y);
                    if (m != 0 && m != 0xFFFFFF)
                        ++faults;
                    // The images are looked at only where the mask is white; under a black mask
                    // any colour is allowed.
                    for (int c = 0; c < l.columns && m == 0xFFFFFF; ++c)
                        if (p.at(c * l.cellW + x, r * l.cellH + y) != 0)
                            ++faults;
                }
        // Faults are counted and checked once per list, so a bad picture gives one failure, not
        // one for each pixel.
        EXPECT_EQ(faults, 0);
    }
}

// The about window's shape: each row's first run of non-black pixels is
// the window; the picture uses no pure black inside it.
TEST(SkinArt, AboutShapeIsOneRoundedBlockWithoutBlackInside)
{
    Pixels shape = Load("KEMUIB_ABOUT_A16C");
    Pixels pic = Load("KEMUIB_ABOUT_XP");
    ASSERT_EQ(shape.w, 400);
    ASSERT_EQ(pic.w, 400);
    int blackInside = 0;
    for (int y = 0; y < shape.h; ++y) {
        // One x moves through the row in three steps: black up to the window, the window itself,
        // then black up to the edge.
        int x = 0;
        while (x < shape.w && shape.at(x, y) == 0)
            ++x;
        int start = x;
        while (x < shape.w && shape.at(x, y) != 0)
            ++x;
        int end = x;
        // A row without any window pixel would leave start and end equal.
        ASSERT_LT(start, end) << "row " << y;
        // The black margins must match: if the window starts at 5 in a row of 400, it has to end
        // at 395.
        EXPECT_EQ(start, shape.w - end) << "row " << y;      // symmetric corners
        while (x < shape.w && shape.at(x, y) == 0)
            ++x;
        // If another coloured pixel follows the window, x stops there and falls short of the
        // width.
        EXPECT_EQ(x, shape.w) << "second run in row " << y;
        for (int i = start; i < end; ++i)
            if (pic.at(i, y) == 0)
                ++blackInside;
    }
    // The top left corner lies outside the rounded window, and (200, 172) is the middle of a 400
    // by 344 picture. This rules out a shape with its colours swapped.
    EXPECT_EQ(shape.at(0, 0), 0u);
    EXPECT_NE(shape.at(200, 172), 0u);
    EXPECT_EQ(blackInside, 0);
}
