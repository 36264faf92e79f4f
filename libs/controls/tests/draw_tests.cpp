// The exported painting functions: background, thumbnails, image lists,
// frame controls and buttons, regions and transfers, metrics.
#include <gtest/gtest.h>
#include <kemuictl.h>
#include "../skin_table.h"
#include "pixels.h"

using namespace skin;

namespace {

// ChangedOutside and MaskedPixel are given this colour as the untouched background, so it has to
// equal the fill a Canvas gets when it is built without a third argument.
const DWORD kBack = 0xFF00FF;

// Gives the pixel expected at a point of an endless tiled plane. The picture holds square tiles
// stacked downwards, each as high as the picture is wide, so tile `type` starts at row type *
// size.
DWORD Tile(int type, int x, int y)
{
    const Image& bkg = SkinPicture("KEMUIB_BKG");
    int size = bkg.w;
    // C++ keeps the sign of the dividend in %, so one modulo would leave a negative index. With a
    // size of 64, x = -20 gives -20, then 44 after the addition, and the second % brings values
    // that were already positive back into range.
    x = ((x % size) + size) % size;
    y = ((y % size) + size) % size;
    return bkg.at(x, type * size + y);
}

// Restores the current background type after a test.
struct KeepBkgType {
    // Read when the object is constructed, so a test must declare it before its first
    // KemSetBkgType. The destructor then also restores the type when an ASSERT leaves the test
    // early.
    int type = KemGetBkgType();
    ~KeepBkgType() { KemSetBkgType(type); }
};

}  // namespace

TEST(Background, MetricsAndTypes)
{
    KeepBkgType keep;
    EXPECT_EQ(KemGetBkgMetrics(1), 8);
    EXPECT_EQ(KemGetBkgMetrics(2), 64);
    EXPECT_EQ(KemGetBkgMetrics(3), 0);
    // Type 3 is set first so that the two refused values, 8 and -1, can be seen to leave it in
    // place.
    ASSERT_TRUE(KemSetBkgType(3));
    EXPECT_FALSE(KemSetBkgType(8));
    EXPECT_FALSE(KemSetBkgType(-1));
    EXPECT_EQ(KemGetBkgType(), 3);
    ASSERT_TRUE(KemSetBkgType(7));
    // Each refresh moves on to the next type: from 7, the last one accepted, it wraps to 0, and
    // the second call gives 1.
    EXPECT_TRUE(KemRefreshDefaultBkType());
    EXPECT_EQ(KemGetBkgType(), 0);
    EXPECT_TRUE(KemRefreshDefaultBkType());
    EXPECT_EQ(KemGetBkgType(), 1);
}

TEST(Background, ValuesChooseColourOrType)
{
    KeepBkgType keep;
    // Type 4 differs from the types that the explicit values name (0, 2 and 7), so a tile of the
    // current type can't be mistaken for one of those.
    ASSERT_TRUE(KemSetBkgType(4));
    struct Case {
        // From -10 downwards the value names a type as -10 - value: -12 gives 2 and -17 gives 7.
        // The values -1, -5 and -9, and 0x1000000, which is one past the largest colour, fall back
        // to the current type.
        int value, type;   // type -1: the colour white
    } cases[] = {{0xFFFFFF, -1}, {-1, 4}, {-5, 4}, {-9, 4}, {0x1000000, 4}, {-10, 0}, {-12, 2}, {-17, 7}};
    for (const Case& c : cases) {
        Canvas canvas(90, 70);
        // The rectangle leaves a margin of 5 pixels on each side of the 90 x 70 canvas, which lets
        // ChangedOutside notice painting beyond it.
        RECT r = {5, 5, 85, 65};
        POINT origin = {0, 0};
        ASSERT_TRUE(KemDrawBkGround(canvas.dc(), c.value, &r, &origin));
        // Tile gets the canvas coordinates, not coordinates relative to the rectangle: with a zero
        // origin the pattern is anchored at the DC's (0, 0), so the rectangle's corner shows the
        // tile's pixel (5, 5).
        EXPECT_EQ(canvas.Mismatches(5, 5, 80, 60,
                                    [&](int x, int y) { return c.type < 0 ? 0xFFFFFFu : Tile(c.type, x, y); }),
                  0)
            << c.value;
        EXPECT_EQ(canvas.ChangedOutside(5, 5, 80, 60, kBack), 0);
    }
}

TEST(Background, TilesLineUpWithTheOrigin)
{
    // the DC's point (x, y) shows the plane's point (x + origin.x, y + origin.y)
    for (POINT origin : {POINT{37, 11}, POINT{-20, -70}, POINT{64, 128}}) {
        Canvas canvas(150, 140);
        RECT r = {0, 0, 150, 140};
        // The value -15 names type 5 outright, so the result doesn't depend on the current type
        // and nothing has to be restored.
        ASSERT_TRUE(KemDrawBkGround(canvas.dc(), -10 - 5, &r, &origin));
        EXPECT_EQ(canvas.Mismatches(0, 0, 150, 140,
                                    [&](int x, int y) { return Tile(5, x + origin.x, y + origin.y); }),
                  0)
            << origin.x << "," << origin.y;
    }
}

TEST(Thumbnail, FrameAndShadow)
{
    const DWORD grey = 0xC8C8C8;
    Canvas canvas(100, 80, grey);
    RECT cell = {0, 0, 100, 80};
    ASSERT_TRUE(KemDrawThumbnailImage(canvas.hdc(), &cell, nullptr, 0, 0));
    // R and B are exclusive edges, so R - 1 and B - 1 are the last column and row. The shadow
    // takes up the last three of each and gets fainter outwards: 0.66, 0.83, 0.94.
    int R = 100, B = 80;
    EXPECT_EQ(canvas.at(1, 0), 0xDCDCDCu);          // the frame line
    EXPECT_EQ(canvas.at(R - 4, B - 4), 0xDCDCDCu);
    EXPECT_EQ(canvas.at(50, 40), 0xFFFFFFu);        // white inside
    // Scales each 8-bit channel on its own and cuts off the fraction. For the grey, 200 * 0.66
    // gives 132 in all three channels.
    auto shade = [](DWORD c, double f) {
        DWORD out = 0;
        for (int sh = 0; sh <= 16; sh += 8)
            out |= (DWORD)(((c >> sh) & 0xFF) * f) << sh;
        return out;
    };
    EXPECT_EQ(canvas.at(50, B - 3), shade(grey, 0.66));
    EXPECT_EQ(canvas.at(R - 3, 40), shade(grey, 0.66));
    EXPECT_EQ(canvas.at(50, B - 2), shade(grey, 0.83));
    EXPECT_EQ(canvas.at(R - 2, 40), shade(grey, 0.83));
    EXPECT_EQ(canvas.at(50, B - 1), shade(grey, 0.94));
    EXPECT_EQ(canvas.at(R - 1, 40), shade(grey, 0.94));
    EXPECT_EQ(canvas.at(0, 40), shade(grey, 0.94));
    EXPECT_EQ(canvas.at(0, 1), grey);                // above the left column's start
    EXPECT_EQ(canvas.at(1, B - 3), grey);            // before the bottom row's start
    EXPECT_EQ(canvas.at(R - 1, 2), grey);
}

namespace {

// The caller owns the returned memory and must release it with GlobalFree.
HGLOBAL PackedDib(int w, int h, DWORD colour)
{
    return MakePackedDib(w, h, [colour](int, int) { return colour; });
}

// The bounding box of pixels of a colour.
RECT BoxOf(const Canvas& c, DWORD colour)
{
    // Starts as an inverted box. If the colour is absent, right and bottom stay at -1, so the
    // width and height come out negative and can't pass for a real picture's size.
    RECT r = {c.w(), c.h(), -1, -1};
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x)
            if (c.at(x, y) == colour) {
                // The explicit LONG is needed because RECT's fields are LONG while x and y are
                // int, and std::min can't deduce one type from the two. Right and bottom are
                // exclusive, hence the + 1 there.
                r.left = std::min<LONG>(r.left, x);
                r.top = std::min<LONG>(r.top, y);
                r.right = std::max<LONG>(r.right, x + 1);
                r.bottom = std::max<LONG>(r.bottom, y + 1);
            }
    return r;
}

}  // namespace

TEST(Thumbnail, PackedPicturesAreFittedKeepingProportions)
{
    struct Case {
        // The smaller of the two ratios sets the scale. For 400 x 200 these are 86/400 = 0.215 and
        // 67/200 = 0.335, so the height becomes 200 * 0.215 = 43. For 100 x 300 the height
        // decides: 100 * 67/300 = 22.3, cut to 22.
        int w, h, drawnW, drawnH;
    } cases[] = {
        {400, 200, 86, 43},     // white area 96 x 77, less 10: 86 x 67
        {100, 300, 22, 67},
        {40, 30, 40, 30},       // smaller: its own size
    };
    for (const Case& c : cases) {
        Canvas canvas(100, 80, 0xC8C8C8);
        RECT cell = {0, 0, 100, 80};
        HGLOBAL dib = PackedDib(c.w, c.h, 0x3366CC);
        // The last argument, 1, says that the handle is a global memory block with a packed DIB,
        // not a GDI bitmap; the cast only fits it into the parameter. The test still owns the
        // block after the call.
        ASSERT_TRUE(KemDrawThumbnailImage(canvas.hdc(), &cell, (HBITMAP)dib, 0, 1));
        GlobalFree(dib);
        RECT box = BoxOf(canvas, 0x3366CC);
        EXPECT_EQ(box.right - box.left, c.drawnW) << c.w << "x" << c.h;
        EXPECT_EQ(box.bottom - box.top, c.drawnH) << c.w << "x" << c.h;
        // The white area begins at column 1 and row 0, and the picture is centred in it, not in
        // the cell. The 86 x 43 picture lands at 1 + 10/2 = 6 and 34/2 = 17.
        EXPECT_EQ(box.left, 1 + (96 - c.drawnW) / 2);
        EXPECT_EQ(box.top, (77 - c.drawnH) / 2);
    }
}

TEST(Thumbnail, DamagedPackedPictureDrawsTheFrameOnly)
{
    // Room for the header and 16 bytes of pixels, while the header below claims 1000 rows of 3000
    // bytes.
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, sizeof(BITMAPINFOHEADER) + 16);
    auto* hdr = (BITMAPINFOHEADER*)GlobalLock(mem);
    *hdr = {};
    hdr->biSize = sizeof *hdr;
    hdr->biWidth = 1000;            // far more pixels than the block holds
    hdr->biHeight = 1000;
    hdr->biPlanes = 1;
    hdr->biBitCount = 24;
    GlobalUnlock(mem);
    Canvas canvas(100, 80, 0xC8C8C8);
    RECT cell = {0, 0, 100, 80};
    // Damaged data isn't reported as a failure: the call returns TRUE and the centre keeps the
    // white of the empty card.
    EXPECT_TRUE(KemDrawThumbnailImage(canvas.hdc(), &cell, (HBITMAP)mem, 0, 1));
    EXPECT_EQ(canvas.at(50, 40), 0xFFFFFFu);
    GlobalFree(mem);
}

TEST(Thumbnail, BitmapPictureIsCentredUnscaled)
{
    DWORD* bits = nullptr;
    HBITMAP pic = KemCreateDIBSection(30, 20, 32, (void**)&bits);
    ASSERT_NE(pic, nullptr);
    // The section's 32-bit pixels have no row padding, so one index can run over all 600 of them.
    // The memory belongs to the bitmap and goes with DeleteObject.
    for (int i = 0; i < 30 * 20; ++i)
        bits[i] = 0x112233;
    Canvas canvas(100, 80, 0xC8C8C8);
    RECT cell = {0, 0, 100, 80};
    ASSERT_TRUE(KemDrawThumbnailImage(canvas.hdc(), &cell, pic, 0, 0));
    DeleteObject(pic);
    RECT box = BoxOf(canvas, 0x112233);
    EXPECT_EQ(box.left, 1 + (96 - 30) / 2);
    EXPECT_EQ(box.top, (77 - 20) / 2);
    EXPECT_EQ(box.right - box.left, 30);
}

TEST(Thumbnail, OverlaysSitAtTheirPlaces)
{
    const Image& icons = SkinPicture("KEMUIB_ICON24");
    struct Case {
        // The low part of `type` selects the mark and its top byte carries a number, as in 7 <<
        // 24. `cell` is the row in the icon picture, `dx` the distance from the thumbnail's right
        // edge to the mark's left one.
        DWORD type;
        int cell, dx;
    } cases[] = {{1, 11, 35}, {3, 10, 35}, {4 | (7u << 24), 0, 45}};
    for (const Case& c : cases) {
        Canvas canvas(120, 100, 0xC8C8C8);
        RECT cell = {0, 0, 120, 100};
        ASSERT_TRUE(KemDrawThumbnailImage(canvas.hdc(), &cell, nullptr, c.type, 0));
        int x0 = 120 - c.dx, y0 = 3;
        int wrong = 0;
        // The column at x = 24 is the mask for the icons in the column at 0. Only pixels with a
        // black mask are compared, since elsewhere the card shows through.
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                if (icons.at(24 + x, c.cell * 24 + y) == 0 && canvas.at(x0 + x, y0 + y) != icons.at(x, c.cell * 24 + y))
                    ++wrong;
        EXPECT_EQ(wrong, 0) << c.type;
    }
    // the number box: black, from R - 22, with white digits
    Canvas canvas(120, 100, 0xC8C8C8);
    RECT cell = {0, 0, 120, 100};
    KemDrawThumbnailImage(canvas.hdc(), &cell, nullptr, 4 | (12u << 24), 0);
    // The digits' exact pixels depend on the font, so the test only asks for a minimum of black
    // and of white.
    int black = 0, white = 0;
    for (int y = 3; y < 27; ++y)
        for (int x = 98; x < 120; ++x) {
            black += canvas.at(x, y) == 0;
            white += canvas.at(x, y) == 0xFFFFFF;
        }
    EXPECT_GT(black, 20);
    EXPECT_GT(white, 3);
    EXPECT_EQ(canvas.at(70, 15), 0xFFFFFFu);   // left of the mark: the white card
}

TEST(Thumbnail, SoundAndUnreadablePicturesAreCentred)
{
    struct Case {
        DWORD type;
        const char* name;
    } cases[] = {{2, "KEMUIB_CLEF"}, {5, "KEMUIB_INVALID_MEDIA"}};
    for (const Case& c : cases) {
        const Image& pic = SkinPicture(c.name);
        Canvas canvas(120, 100, 0xC8C8C8);
        RECT cell = {0, 0, 120, 100};
        ASSERT_TRUE(KemDrawThumbnailImage(canvas.hdc(), &cell, nullptr, c.type, 0));
        // These pictures are centred in the whole 120 x 100 cell, unlike thumbnail pictures, which
        // are centred in the white area.
        int x0 = (120 - pic.w) / 2, y0 = (100 - pic.h) / 2;
        EXPECT_EQ(canvas.Mismatches(x0, y0, pic.w, pic.h, [&](int x, int y) { return pic.at(x - x0, y - y0); }), 0)
            << c.name;
    }
}

TEST(ImageLists, IconSizes)
{
    // The first case asks for 10 x 12 but gets 50 x 50: for the KEMUIB_ names here the built-in
    // size wins over the caller's. MY_LIST and the numeric resource id get the size the caller
    // gave.
    struct Case {
        tagKemImageList list;
        int cx, cy;
    } cases[] = {
        {{nullptr, "KEMUIB_TOOLBAR", 10, 12}, 50, 50}, {{nullptr, "KEMUIB_ICON24", 0, 0}, 24, 24},
        {{nullptr, "KEMUIB_POPUPMENUEX", 0, 0}, 16, 16}, {{nullptr, "MY_LIST", 30, 20}, 30, 20},
        {{nullptr, MAKEINTRESOURCEA(131), 115, 55}, 115, 55},
    };
    for (const Case& c : cases) {
        SIZE s = KemGetImageListIconSize(&c.list);
        EXPECT_EQ(s.cx, c.cx);
        EXPECT_EQ(s.cy, c.cy);
    }
    SIZE none = KemGetImageListIconSize(nullptr);
    EXPECT_EQ(none.cx, 0);
}

TEST(ImageLists, ToolButtonCellsTakeTheirColumnAndTheMaskOfColumnFour)
{
    const Image& btn = SkinPicture("KEMUIB_TOOLBTN");
    tagKemImageList list = {nullptr, "KEMUIB_TOOLBTN", 0, 0};
    Canvas canvas(30, 30);
    ASSERT_TRUE(KemDrawToolButtonImage(canvas.dc(), 2, 3, &list, 6, 1));
    EXPECT_EQ(canvas.Mismatches(2, 3, 24, 24,
                                [&](int x, int y) {
                                    // Row 6 starts at 6 * 24 and column 1 at 24; the mask is
                                    // column 4, at 96. The destination is ANDed with the mask and
                                    // XORed with the image, so a black mask pixel gives the image
                                    // and a white one over a black image keeps the background.
                                    int dx = x - 2, dy = 6 * 24 + y - 3;
                                    return ((kBack & btn.at(96 + dx, dy)) ^ btn.at(24 + dx, dy)) & 0xFFFFFF;
                                }),
              0);
    tagKemImageList missing = {nullptr, "KEMUIB_NOTHING", 24, 24};
    EXPECT_FALSE(KemDrawToolButtonImage(canvas.dc(), 0, 0, &missing, 0, 0));
    EXPECT_FALSE(KemDrawToolButtonImage(canvas.dc(), 0, 0, &list, 31, 0));
}

TEST(ImageLists, CellsOfACallersBitmap)
{
    // a 2 x 1 grid of 10-pixel cells: image red square, mask black on its
    // left half
    Canvas source(20, 10, 0xFFFFFF);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // The image is black wherever the mask is white, so combining the two leaves the
            // destination alone there. SetPixel takes a COLORREF, with red in the low byte, while
            // Canvas::at gives red in the high one.
            SetPixel(source.hdc(), x, y, x < 5 ? RGB(0xFF, 0, 0) : RGB(0, 0, 0));
            SetPixel(source.hdc(), 10 + x, y, x < 5 ? RGB(0, 0, 0) : RGB(255, 255, 255));
        }
    // Both values of the flag have to give the same pixels.
    for (BOOL offscreen : {FALSE, TRUE}) {
        Canvas canvas(20, 20, 0x00FF00);
        ASSERT_TRUE(KemDrawIconFromBitmap(canvas.dc(), POINT{4, 4}, source.dc(), 10, 0, 1, 0, offscreen));
        // The cell is drawn at (4, 4), so x = 5 falls on its column 1, in the red half, and x = 12
        // on column 8, where the green destination must survive.
        EXPECT_EQ(canvas.at(5, 5), 0xFF0000u);
        EXPECT_EQ(canvas.at(12, 5), 0x00FF00u);
        RECT mask = {10, 0, 20, 10}, image = {0, 0, 10, 10};
        Canvas parts(20, 20, 0x00FF00);
        ASSERT_TRUE(KemDrawPartsFromBitmap(parts.dc(), 0, 0, 10, 10, source.dc(), mask, image, offscreen));
        EXPECT_EQ(parts.at(1, 1), 0xFF0000u);
        EXPECT_EQ(parts.at(8, 1), 0x00FF00u);
    }
}

TEST(FrameControls, KindsAndStates)
{
    struct Case {
        // In the caption cases the low digit of the state picks the part and the higher bits pick
        // its cell: 0x1002 is part 1, cell 1, and 0x0203 is part 2, cell 2.
        UINT kind, state;
        const StatePart* part;
        int cell;
    } cases[] = {
        {1, 0x0000, &kCaptionButton[3], 0}, {1, 0x1002, &kCaptionButton[1], 1},
        {1, 0x0203, &kCaptionButton[2], 2}, {1, 0x0101, &kCaptionButton[0], 3},
        {4, 0x0401, &kCheck[4], 0},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        RECT r = {2, 2, 30, 30};
        ASSERT_TRUE(KemDrawFrameCtrl(canvas.hdc(), &r, c.kind, c.state));
        // The part keeps its own size and sits at the rectangle's top left corner; it isn't
        // stretched to the 28 x 28 given.
        EXPECT_EQ(canvas.Mismatches(2, 2, c.part->cx, c.part->cy,
                                    [&](int x, int y) {
                                        return MaskedPixel(c.part->cell[c.cell], c.part->mask, x - 2, y - 2, kBack);
                                    }),
                  0)
            << c.kind << "/" << c.state;
    }
    Canvas canvas(40, 40);
    RECT r = {0, 0, 40, 40};
    EXPECT_FALSE(KemDrawFrameCtrl(canvas.hdc(), &r, 4, 5));
    EXPECT_FALSE(KemDrawFrameCtrl(canvas.hdc(), &r, 2, 0));
    // An empty rectangle excludes nothing, so this checks the whole canvas: refused controls must
    // not paint at all.
    EXPECT_EQ(canvas.ChangedOutside(0, 0, 0, 0, kBack), 0);
}

TEST(FrameControls, ButtonsDrawFaceAndContent)
{
    Canvas canvas(120, 40);
    RECT r = {0, 0, 120, 22};
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON12", 12, 12}, 11};
    ASSERT_TRUE(KemDrawButton(canvas.hdc(), &r, "OK", 3, &icon, 0));
    // the face's right end is where the face puts it
    EXPECT_EQ(canvas.Mismatches(108, 0, 12, 22,
                                [&](int x, int y) { return MaskedPixel(kPush[5].cell[0], kPush[5].mask, x - 108, y, kBack); }),
              0);
    // black text somewhere right of the middle
    int dark = 0;
    for (int y = 4; y < 18; ++y)
        for (int x = 40; x < 90; ++x)
            dark += canvas.at(x, y) == 0;
    EXPECT_GT(dark, 5);

    Canvas radio(120, 40);
    RECT rr = {0, 0, 120, 30};
    EXPECT_FALSE(KemDrawRadioButton(radio.hdc(), &rr, "Text", 2));
    EXPECT_EQ(radio.ChangedOutside(0, 0, 0, 0, kBack), 0);
    // The same state, 0x401, gives the same mark as the frame control of kind 4 above: kCheck[4],
    // cell 0.
    ASSERT_TRUE(KemDrawRadioButton(radio.hdc(), &rr, "Text", 1 | 0x400));
    int markTop = (30 - 16) / 2;
    EXPECT_EQ(radio.Mismatches(0, markTop, 16, 16,
                               [&](int x, int y) { return MaskedPixel(kCheck[4].cell[0], kCheck[4].mask, x, y - markTop, kBack); }),
              0);

    // As on a system button, "&&" in a caption shows one ampersand: the
    // text ends where "Date & Time" ends, not one ampersand further.
    Canvas amp(160, 40);
    RECT ar = {0, 0, 160, 30};
    ASSERT_TRUE(KemDrawRadioButton(amp.hdc(), &ar, "Date && Time", 1));
    // Finds the last column with a black pixel. The search starts at x = 20, past the 16-pixel
    // mark and the gap of 2, so that the mark can't count as text.
    int right = -1;
    for (int y = 0; y < 30; ++y)
        for (int x = 20; x < 160; ++x)
            if (amp.at(x, y) == 0)
                right = std::max(right, x);
    // Text is measured with the font selected into the DC, so the shared font goes in first, and
    // the old one is put back afterwards.
    HGDIOBJ old = SelectObject(amp.hdc(), KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
    SIZE one = {}, ampersand = {};
    GetTextExtentPoint32A(amp.hdc(), "Date & Time", 11, &one);
    GetTextExtentPoint32A(amp.hdc(), "&", 1, &ampersand);
    SelectObject(amp.hdc(), old);
    // Makes sure that the tolerance of 2 below can't hide a second ampersand.
    ASSERT_GT(ampersand.cx, 3);
    EXPECT_NEAR(right, 16 + 2 + one.cx, 2);
}

namespace {

// Paints a picture of rows for the region tests.
std::vector<DWORD> Shape(const std::vector<std::string>& rows)
{
    // The rows are joined without padding, so each string must be as long as the width later
    // passed to KemRegionFromShape.
    std::vector<DWORD> px;
    for (const std::string& r : rows)
        for (char c : r)
            px.push_back(c == '#' ? 0xFFFFFF : c == 'd' ? 0x1A1D20 : 0);
    return px;
}

}  // namespace

TEST(Regions, FirstRunOfEachRowUpToTheFirstEmptyRow)
{
    std::vector<std::string> rows = {
        "........",
        "..####..",
        ".######.",
        "##.#####",   // a hole: only the first run counts
        ".d##....",   // dark but not black is inside
        "........",   // the shape ends here
        "########",
    };
    std::vector<DWORD> px = Shape(rows);
    HRGN rgn = KemRegionFromShape(px.data(), 8, 7);
    ASSERT_NE(rgn, nullptr);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 8; ++x) {
            // Row 3 stops at x = 2 because of its hole, and the full row 6 is absent because the
            // empty row 5 ends the shape.
            bool want = (y == 1 && x >= 2 && x < 6) || (y == 2 && x >= 1 && x < 7) || (y == 3 && x < 2) ||
                        (y == 4 && x >= 1 && x < 4);
            EXPECT_EQ(PtInRegion(rgn, x, y) != 0, want) << x << "," << y;
        }
    DeleteObject(rgn);
    std::vector<DWORD> empty(16, 0);
    // A picture with no shape gives a null handle, not an empty region.
    EXPECT_EQ(KemRegionFromShape(empty.data(), 4, 4), nullptr);
}

namespace {

// Fills a rectangle inset by `data` on the left and right and starting at row 10. The return value
// 7 is arbitrary but not zero, so the caller can be seen to pass it on.
int DrawDiamond(HDC dc, int cx, int cy, int data)
{
    HBRUSH white = (HBRUSH)GetStockObject(WHITE_BRUSH);
    RECT r = {data, 10, cx - data, cy};
    FillRect(dc, &r, white);
    return 7;
}

int DrawNothingAndRefuse(HDC, int, int, int)
{
    return 0;
}

}  // namespace

TEST(Regions, WindowTakesTheDrawnShape)
{
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 60, 40, nullptr, nullptr, nullptr,
                             nullptr);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(KemSetWindowRgn(w, DrawDiamond, 5), 7);
    // GetWindowRgn copies into a region that already exists, so one has to be created first. It
    // remains the test's own and is deleted at the end.
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(w, rgn), ERROR);
    RECT box;
    GetRgnBox(rgn, &box);
    // With a 60 x 40 window and data 5, the callback fills from 5 to 60 - 5 = 55 across and from
    // 10 to 40 down.
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, 10);
    EXPECT_EQ(box.right, 55);
    EXPECT_EQ(box.bottom, 40);
    // A callback that returns 0 stops the change: the window keeps the region from the first call.
    EXPECT_EQ(KemSetWindowRgn(w, DrawNothingAndRefuse, 0), 0);
    GetWindowRgn(w, rgn);
    GetRgnBox(rgn, &box);
    EXPECT_EQ(box.top, 10);    // unchanged
    DeleteObject(rgn);
    DestroyWindow(w);
}

TEST(Transfers, MaskConventions)
{
    // four pixels: image red, red, black, black; the mask white at 0 and 2
    DWORD* ip = nullptr;
    DWORD* mp = nullptr;
    // The negative height asks for a top-down section.
    HBITMAP image = KemCreateDIBSection(4, -1, 32, (void**)&ip);
    HBITMAP mask = KemCreateDIBSection(4, -1, 32, (void**)&mp);
    ASSERT_TRUE(image && mask);
    const DWORD img[4] = {0xFF0000, 0xFF0000, 0, 0}, msk[4] = {0xFFFFFF, 0, 0xFFFFFF, 0};
    memcpy(ip, img, sizeof img);
    memcpy(mp, msk, sizeof msk);
    Canvas a(4, 1, 0x00FF00), b(4, 1, 0x00FF00);
    // KemBitBltMask: the image shows where the mask is white
    ASSERT_TRUE(KemBitBltMask(a.hdc(), 0, 0, image, mask));
    // The results follow (destination AND NOT mask) OR image. At pixel 1 the mask is black, so
    // green stays and red is ORed in, giving yellow; the image must be black where the destination
    // is to show unchanged.
    EXPECT_EQ(a.at(0, 0), 0xFF0000u);
    EXPECT_EQ(a.at(1, 0), 0xFFFF00u);   // mask black: the destination, ORed with the image
    EXPECT_EQ(a.at(2, 0), 0u);
    EXPECT_EQ(a.at(3, 0), 0x00FF00u);
    // KemBitBltMask2: white is clear
    ASSERT_TRUE(KemBitBltMask2(b.hdc(), 0, 0, image, mask));
    // Here the destination is ANDed with the mask itself, so pixels 0 and 1, and likewise 2 and 3,
    // trade results with the first function.
    EXPECT_EQ(b.at(0, 0), 0xFFFF00u);
    EXPECT_EQ(b.at(1, 0), 0xFF0000u);
    EXPECT_EQ(b.at(2, 0), 0x00FF00u);
    EXPECT_EQ(b.at(3, 0), 0u);
    DeleteObject(image);
    DeleteObject(mask);
}

TEST(Transfers, DibSections)
{
    void* bits = nullptr;
    HBITMAP up = KemCreateDIBSection(10, 5, 24, &bits);
    ASSERT_NE(up, nullptr);
    ASSERT_NE(bits, nullptr);
    DIBSECTION ds = {};
    GetObjectA(up, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBmih.biHeight, 5);        // bottom-up
    EXPECT_EQ(ds.dsBmih.biBitCount, 24);
    EXPECT_EQ(ds.dsBmih.biSize, 40u);
    DeleteObject(up);
    // The extra bit 0x10000 must not reach the bitmap's bit count, and a null pointer for the bits
    // is accepted.
    HBITMAP down = KemCreateDIBSection(10, -5, 32 | 0x10000, nullptr);
    ASSERT_NE(down, nullptr);
    GetObjectA(down, sizeof ds, &ds);
    EXPECT_EQ(ds.dsBmih.biBitCount, 32);
    DeleteObject(down);
    // `bits` still holds the address from the first section, so the null check below proves that a
    // failed call clears it.
    EXPECT_EQ(KemCreateDIBSection(0, 0, 24, &bits), nullptr);
    EXPECT_EQ(bits, nullptr);
}

TEST(Metrics, SystemMetricsAndColours)
{
    struct Case {
        // Ids without an entry, such as 0, 5 and 0x7FFFFFFF, give 0.
        int id, value;
    } cases[] = {{2, 20}, {3, 20}, {4, 22}, {9, 16}, {10, 16}, {20, 16}, {21, 16}, {32, 2}, {33, 2},
                 {0x7FFFFFFA, 22}, {0x7FFFFFFB, 25}, {0x7FFFFFFC, 62}, {0x7FFFFFFD, 84}, {0x7FFFFFFE, 223},
                 {0, 0}, {5, 0}, {0x7FFFFFFF, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KemGetSystemMetrics(c.id), c.value) << c.id;
    COLORREF c = 0x123456;
    EXPECT_TRUE(KemGetSysColor(100, &c));
    EXPECT_EQ(c, 0xBEBD69u);
    EXPECT_TRUE(KemGetSysColor(103, &c));
    EXPECT_EQ(c, 0x969696u);
    // Set again to a known value, so that the refused id 104 can be seen to leave the caller's
    // variable alone.
    c = 0x123456;
    EXPECT_FALSE(KemGetSysColor(104, &c));
    EXPECT_EQ(c, 0x123456u);
}

TEST(Metrics, Fonts)
{
    CFont* shared = KemGetFont(nullptr, 0, 0, FALSE);
    ASSERT_NE(shared, nullptr);
    // Without a font object of the caller's, the size, weight and italic arguments have no effect
    // here: the same shared font comes back.
    EXPECT_EQ(KemGetFont(nullptr, 30, 700, TRUE), shared);
    LOGFONTA lf = {}, gui = {};
    shared->GetLogFont(&lf);
    // A negative lfHeight asks for a character height without the internal leading, so 12 is
    // stored as -12.
    EXPECT_EQ(lf.lfHeight, -12);
    GetObjectA(GetStockObject(DEFAULT_GUI_FONT), sizeof gui, &gui);
    EXPECT_STREQ(lf.lfFaceName, gui.lfFaceName);
    CFont mine;
    // Given a font object, the call creates the font in it with the requested attributes and
    // returns that same object.
    ASSERT_EQ(KemGetFont(&mine, 16, 700, TRUE), &mine);
    mine.GetLogFont(&lf);
    EXPECT_EQ(lf.lfHeight, -16);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_TRUE(lf.lfItalic);
    EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);
}
