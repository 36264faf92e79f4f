// The skin engine: part sizes, and every drawing routine's cells at their
// places, checked against KEMUIB_PARTS pixel by pixel.
#include <gtest/gtest.h>
#include <kemuictl.h>
#include "../skin_table.h"
#include "pixels.h"

using namespace skin;

namespace {

// Must equal the default fill of Canvas: tests that create a canvas without a colour expect this
// one wherever nothing was drawn.
const DWORD kBack = 0xFF00FF;

CKemSkinEngine* Engine()
{
    return KemGetSkinEngine();
}

// Expects the masked cell (image, mask) of size cx x cy at (x, y) of the
// canvas, drawn over kBack.
void ExpectMasked(const Canvas& c, int x, int y, int cx, int cy, POINT image, POINT mask, DWORD back = kBack)
{
    // Mismatches passes canvas coordinates; subtracting x and y turns them into offsets within the
    // cell.
    EXPECT_EQ(c.Mismatches(x, y, cx, cy,
                           [&](int px, int py) { return MaskedPixel(image, mask, px - x, py - y, back); }),
              0)
        << "cell " << image.x << "," << image.y << " at " << x << "," << y;
}

// Expects a cell copied as it is, with no mask, so the colour beneath plays no part. The size may
// be smaller than the cell, which is how cut copies are checked.
void ExpectPlain(const Canvas& c, int x, int y, int cx, int cy, POINT from)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    EXPECT_EQ(c.Mismatches(x, y, cx, cy, [&](int px, int py) { return parts.at(from.x + px - x, from.y + py - y); }),
              0)
        << "plain cell " << from.x << "," << from.y << " at " << x << "," << y;
}

SIZE Sz(int cx, int cy)
{
    return SIZE{cx, cy};
}

bool Same(SIZE a, SIZE b)
{
    return a.cx == b.cx && a.cy == b.cy;
}

}  // namespace

TEST(SkinEngine, Exists)
{
    ASSERT_NE(Engine(), nullptr);
    ASSERT_NE(Engine()->GetPartsDC(), nullptr);
    SIZE s = {};
    BITMAP bm = {};
    GetObjectA(Engine()->GetPartsBitmap(), sizeof bm, &bm);
    s = Sz(bm.bmWidth, bm.bmHeight);
    EXPECT_TRUE(Same(s, Sz(840, 565)));
}

TEST(SkinEngine, StateIndexOrders)
{
    // The two orders differ in which bit wins when several are set. StateIndex ranks 0x100 over
    // 0x200 over 0x1000, PushStateIndex 0x100 over 0x1000 over 0x200, so 0x1200 gives 2 in the one
    // and 1 in the other.
    struct Case {
        DWORD word;
        int normal, push;
    } cases[] = {{0, 0, 0}, {0x1000, 1, 1}, {0x200, 2, 2}, {0x100, 3, 3}, {0x1200, 2, 1}, {0x1300, 3, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(CKemSkinEngine::StateIndex(c.word), c.normal) << c.word;
        EXPECT_EQ(CKemSkinEngine::PushStateIndex(c.word), c.push) << c.word;
    }
}

TEST(SkinEngine, PartSizes)
{
    CKemSkinEngine* e = Engine();
    // Sizes are fetched by row or type number. Numbers with no part behind them, such as a
    // negative row, one past the end, or caption types 4 and 9, must give 0 x 0 rather than read
    // outside a table.
    struct Case {
        SIZE got, want;
        const char* what;
    } cases[] = {
        {e->GetScrollBarPartSize(0, TRUE), Sz(20, 20), "up arrow"},
        {e->GetScrollBarPartSize(4, TRUE), Sz(20, 19), "down arrow"},
        {e->GetScrollBarPartSize(4, FALSE), Sz(19, 20), "right arrow"},
        {e->GetScrollBarPartSize(7, FALSE), Sz(5, 20), "horizontal grip"},
        {e->GetButtonSize(6), Sz(19, 36), "face 4 left"},
        {e->GetCheckMarkSize(4), Sz(16, 16), "radio selected"},
        {e->GetTabButtonSize(5), Sz(16, 22), "checked tab right"},
        {e->GetBumpyButtonSize(), Sz(28, 20), "bumpy"},
        {e->GetSliderThumbSize(1), Sz(16, 13), "thumb 1"},
        {e->GetSliderThumbSize(3), Sz(16, 16), "thumb 3"},
        {e->GetEditPartSize(2), Sz(11, 22), "plain right end"},
        {e->GetBorderPartSize(6), Sz(16, 7), "top edge"},
        {e->GetPanelPartSize(0), Sz(13, 26), "panel left"},
        {e->GetPanelPartSize(4), Sz(32, 26), "panel middle mask"},
        {e->GetPopupFramePartSize(12), Sz(16, 16), "popup corner mask"},
        {e->GetCaptionButtonSize(3), Sz(22, 20), "close"},
        {e->GetCaptionButtonSize(4), Sz(0, 0), "type 4"},
        {e->GetCaptionButtonSize(5), Sz(400, 22), "frame head"},
        {e->GetCaptionButtonSize(6), Sz(80, 22), "frame tile"},
        {e->GetCaptionButtonSize(7), Sz(390, 86), "menu bar head"},
        {e->GetCaptionButtonSize(8), Sz(80, 86), "menu bar tile"},
        {e->GetCaptionButtonSize(9), Sz(0, 0), "type 9"},
        {e->GetAlbumTabPartSize(3), Sz(51, 28), "swap part"},
        {e->GetProgressPartSize(5), Sz(30, 22), "bar left"},
        {e->GetProgressPartSize(9), Sz(0, 0), "beyond"},
        {e->GetButtonSize(-1), Sz(0, 0), "negative row"},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Same(c.got, c.want)) << c.what << ": " << c.got.cx << "x" << c.got.cy;
    RECT r;
    ASSERT_TRUE(e->GetCornerRect(3, 3, &r));
    EXPECT_EQ(r.left, 470);
    EXPECT_EQ(r.top, 40);
    EXPECT_EQ(r.right, 486);
    EXPECT_FALSE(e->GetCornerRect(4, 0, &r));
}

TEST(SkinEngine, CheckMarksPickTheirCell)
{
    // The low bits choose between the first three rows (0) and the last two (1); 0x400 and 0x800
    // choose within them, and both together fall back to row 0. 0x1401 therefore means row 3 + 1 =
    // 4, with 0x1000 giving state 1.
    struct Case {
        DWORD word;
        int row, state;
    } cases[] = {
        {0x0000, 0, 0}, {0x0400, 1, 0}, {0x0800, 2, 0}, {0x0C00, 0, 0}, {0x1400, 1, 1},
        {0x0600, 1, 2}, {0x0500, 1, 3}, {0x0001, 3, 0}, {0x0401, 4, 0}, {0x1401, 4, 1},
    };
    for (const Case& c : cases) {
        Canvas canvas(40, 40);
        RECT r = {10, 12, 30, 30};
        ASSERT_TRUE(Engine()->DrawCheckMark(canvas.dc(), &r, c.word));
        const StatePart& p = kCheck[c.row];
        // The rectangle is 20 x 18, yet the 16 x 16 cell sits at its top-left corner, neither
        // centred nor stretched.
        ExpectMasked(canvas, 10, 12, 16, 16, p.cell[c.state], p.mask);
        EXPECT_EQ(canvas.ChangedOutside(10, 12, 16, 16, kBack), 0);
    }
    Canvas canvas(40, 40);
    RECT r = {0, 0, 20, 20};
    // A low value of 2 names no mark: the call reports failure and leaves the canvas alone. The
    // empty area below makes the check cover every pixel.
    EXPECT_FALSE(Engine()->DrawCheckMark(canvas.dc(), &r, 2));
    EXPECT_EQ(canvas.ChangedOutside(0, 0, 0, 0, kBack), 0);
}

TEST(SkinEngine, PushFaceIsAThreePieceStrip)
{
    // face 2, hot: left end, middle copies (the last one cut), right end flush
    Canvas canvas(100, 30);
    // The width is 58, so the right end starts at 63 - 9 = 54 and the middle has 54 - 15 = 39
    // pixels to fill: 16 + 16 + 7.
    RECT r = {5, 4, 5 + 10 + 16 + 16 + 7 + 9, 24};   // two middles and 7 more pixels
    ASSERT_TRUE(Engine()->DrawButton(canvas.dc(), &r, 0x1002));
    ExpectMasked(canvas, 5, 4, 10, 20, kPush[0].cell[1], kPush[0].mask);
    ExpectPlain(canvas, 15, 4, 16, 20, kPush[1].cell[1]);
    ExpectPlain(canvas, 31, 4, 16, 20, kPush[1].cell[1]);
    ExpectPlain(canvas, 47, 4, 7, 20, kPush[1].cell[1]);
    ExpectMasked(canvas, r.right - 9, 4, 9, 20, kPush[2].cell[1], kPush[2].mask);
    EXPECT_EQ(canvas.ChangedOutside(5, 4, r.right - 5, 20, kBack), 0);
}

TEST(SkinEngine, NarrowPushFaceShowsOnlyItsEndsRightOverLeft)
{
    // face 4 (19 + 18 wide ends) in 30 pixels
    Canvas canvas(60, 40);
    RECT r = {0, 0, 30, 36};
    ASSERT_TRUE(Engine()->DrawButton(canvas.dc(), &r, 4));
    // The ends overlap here, so a single masked cell over kBack cannot describe the result. The
    // expected picture is built with raster operations on a second canvas, left end first: the
    // right end starts at 30 - 18 = 12 and shares columns 12 to 18 with the left one.
    Canvas expected(60, 40);
    CDC* pDC = expected.dc();
    HDC parts = Engine()->GetPartsDC()->GetSafeHdc();
    // SRCAND with the mask clears the cell's shape, then SRCINVERT puts the image into the cleared
    // pixels; the reverse order would erase the image.
    BitBlt(pDC->GetSafeHdc(), 0, 0, 19, 36, parts, kPush[6].mask.x, kPush[6].mask.y, SRCAND);
    BitBlt(pDC->GetSafeHdc(), 0, 0, 19, 36, parts, kPush[6].cell[0].x, kPush[6].cell[0].y, SRCINVERT);
    BitBlt(pDC->GetSafeHdc(), 12, 0, 18, 36, parts, kPush[8].mask.x, kPush[8].mask.y, SRCAND);
    BitBlt(pDC->GetSafeHdc(), 12, 0, 18, 36, parts, kPush[8].cell[0].x, kPush[8].cell[0].y, SRCINVERT);
    EXPECT_EQ(canvas.Mismatches(0, 0, 60, 40, [&](int x, int y) { return expected.at(x, y); }), 0);
}

TEST(SkinEngine, ScrollBarParts)
{
    // arrows by kind and state
    struct Arrow {
        // The low byte is the kind and the bits above it the state: 0x202 is kind 2 in state 2.
        // Kinds 0 and 1 are the vertical arrows, rows 0 and 4; kinds 2 and 3 are the horizontal
        // ones, rows 9 and 13, as the horizontal parts start at row 9 of the table.
        DWORD word;
        int row, state;
    } arrows[] = {{0, 0, 0}, {0x1001, 4, 1}, {0x202, 9, 2}, {0x103, 13, 3}};
    for (const Arrow& a : arrows) {
        Canvas canvas(40, 40);
        RECT r = {3, 5, 23, 25};
        ASSERT_TRUE(Engine()->DrawScrollBarPart(canvas.dc(), &r, a.word));
        const StatePart& p = kScroll[a.row];
        ExpectMasked(canvas, 3, 5, p.cx, p.cy, p.cell[a.state], p.mask);
    }
    // a kind of 8 or more draws nothing
    Canvas none(40, 40);
    RECT r = {0, 0, 20, 40};
    EXPECT_TRUE(Engine()->DrawScrollBarPart(none.dc(), &r, 8));
    EXPECT_TRUE(Engine()->DrawScrollBarPart(none.dc(), &r, 0x0E));
    EXPECT_EQ(none.ChangedOutside(0, 0, 0, 0, kBack), 0);
}

TEST(SkinEngine, ShortVerticalThumbIsCentredAtItsMinimumLength)
{
    // caps are 8 high: a 12-pixel rectangle becomes a 20-pixel thumb
    // centred on the rectangle's middle
    Canvas canvas(20, 60);
    RECT r = {0, 24, 20, 36};
    ASSERT_TRUE(Engine()->DrawScrollBarPart(canvas.dc(), &r, 6));
    // Two 8-pixel caps plus 4 pixels of middle make the minimum of 20, so the thumb runs from 20
    // to 40 and sticks out 4 pixels at each end of the 24 to 36 rectangle.
    int m = 30, top = m - 10, bottom = m + 10;
    ExpectMasked(canvas, 0, top, 20, 8, kScroll[5].cell[0], kScroll[5].mask);
    ExpectMasked(canvas, 0, bottom - 8, 20, 8, kScroll[8].cell[0], kScroll[8].mask);
    ExpectMasked(canvas, 0, top + 8, 20, 4, kScroll[6].cell[0], kScroll[6].mask);
    EXPECT_EQ(canvas.ChangedOutside(0, top, 20, 20, kBack), 0);
}

TEST(SkinEngine, LongThumbHasItsGripInTheMiddle)
{
    Canvas canvas(100, 20);
    RECT r = {0, 0, 100, 20};
    ASSERT_TRUE(Engine()->DrawScrollBarPart(canvas.dc(), &r, 0x1007));
    ExpectMasked(canvas, 0, 0, 8, 20, kScroll[14].cell[1], kScroll[14].mask);
    ExpectMasked(canvas, 92, 0, 8, 20, kScroll[17].cell[1], kScroll[17].mask);
    // The caps leave 100 - 16 = 84 pixels; the 5-pixel grip is centred in them with the half pixel
    // dropped: 8 + 39 = 47.
    int gripX = 8 + (84 - 5) / 2;
    ExpectMasked(canvas, gripX, 0, 5, 20, kScroll[16].cell[1], kScroll[16].mask);
}

TEST(SkinEngine, DropButtonFillsItsEndsWithTheInnerColour)
{
    // The same colour as the RGB() below. A COLORREF keeps red in its low byte while canvas pixels
    // keep it in the third, so the two are written in different orders.
    const DWORD inner = 0x2040C0;
    Canvas canvas(120, 22);
    RECT r = {0, 0, 120, 22};
    ASSERT_TRUE(Engine()->DrawDropButton(canvas.dc(), &r, 1, RGB(0x20, 0x40, 0xC0)));
    // plain right end E2 (hot cell), filled: fill-mask black takes the colour
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    // Gives the expected pixel of a filled end that starts at column x0 and row 0. The background
    // passes the mask, a black fill-mask pixel then replaces it with the colour, and the image is
    // XORed in last.
    auto filled = [&](const StatePart& p, int cell, int x0) {
        return [&, x0, cell](int x, int y) {
            int dx = x - x0;
            DWORD m = parts.at(p.mask.x + dx, p.mask.y + y);
            DWORD f = parts.at(p.fill.x + dx, p.fill.y + y);
            DWORD i = parts.at(p.cell[cell].x + dx, p.cell[cell].y + y);
            DWORD d = kBack & m;
            d = f == 0 ? inner : d;
            return (d ^ i) & 0xFFFFFF;
        };
    };
    // The right end is 11 wide, so it starts at 120 - 11 = 109. From 12 to 109 the middle needs 97
    // pixels: three copies of 32 and one column of a fourth, at 108.
    EXPECT_EQ(canvas.Mismatches(109, 0, 11, 22, filled(kEdit[2], 1, 109)), 0);
    EXPECT_EQ(canvas.Mismatches(0, 0, 12, 22, filled(kEdit[0], 1, 0)), 0);
    ExpectMasked(canvas, 12, 0, 32, 22, kEdit[1].cell[1], kEdit[1].mask);
    // the middle's last copy is cut at the right end
    ExpectMasked(canvas, 108, 0, 1, 22, kEdit[1].cell[1], kEdit[1].mask);

    // the drop-button end alone (0x8000), pushed
    Canvas end(60, 22);
    RECT e = {10, 0, 60, 22};
    ASSERT_TRUE(Engine()->DrawDropButton(end.dc(), &e, 0x8000 | 0x100 | 2, RGB(255, 255, 255)));
    // The 20-pixel end sits flush with the right edge at 60, so it starts at 40; the rest of the
    // rectangle must stay untouched.
    ExpectMasked(end, 40, 0, 20, 22, kEdit[3].cell[2], kEdit[3].mask);
    EXPECT_EQ(end.ChangedOutside(40, 0, 20, 22, kBack), 0);
}

TEST(SkinEngine, BorderWithAndWithoutColour)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    Canvas coloured(60, 50);
    RECT r = {0, 0, 60, 50};
    ASSERT_TRUE(Engine()->DrawBorder(coloured.dc(), &r, 0, RGB(0x10, 0x20, 0x30)));
    // an inside pixel of the top-left corner (fill black) takes the colour
    int fx = -1, fy = -1;
    // Looks for a pixel where the fill mask is black and the line mask is not, so the border line
    // does not cover it and the fill colour shows as it is. The break leaves only the inner loop;
    // the fx < 0 test ends the outer one.
    for (int y = 0; y < 13 && fx < 0; ++y)
        for (int x = 0; x < 13; ++x)
            if (parts.at(kBorder[0].fill.x + x, kBorder[0].fill.y + y) == 0 &&
                parts.at(kBorder[0].mask.x + x, kBorder[0].mask.y + y) != 0) {
                fx = x;
                fy = y;
                break;
            }
    ASSERT_GE(fx, 0);
    EXPECT_EQ(coloured.at(fx, fy), 0x102030u);
    // edges: the line where the edge mask is white, the colour elsewhere
    EXPECT_EQ(coloured.at(30, 0), parts.at(kBorder[6].enabled.x + (30 - 13) % 16, kBorder[6].enabled.y));
    EXPECT_EQ(coloured.at(30, 3), 0x102030u);
    // Edges are tiled from the end of the 13-pixel corner in steps of 16, so row 25 shows row (25
    // - 13) % 16 = 12 of the tile.
    EXPECT_EQ(coloured.at(0, 25), parts.at(kBorder[4].enabled.x, kBorder[4].enabled.y + (25 - 13) % 16));

    Canvas plain(60, 50);
    // A colour of -1 means no fill: the pixels that took the colour above keep the background.
    // State 3 takes the disabled lines.
    ASSERT_TRUE(Engine()->DrawBorder(plain.dc(), &r, 3, (COLORREF)-1));
    EXPECT_EQ(plain.at(fx, fy), kBack);
    EXPECT_EQ(plain.at(30, 3), kBack);
    EXPECT_EQ(plain.at(30, 0), parts.at(kBorder[6].disabled.x + (30 - 13) % 16, kBorder[6].disabled.y));
    EXPECT_EQ(plain.at(30, 25), kBack);   // the inside is left alone
}

TEST(SkinEngine, MenuItemBackgroundsByCode)
{
    // In these cases the entry is the low byte times 3 plus the high byte: 0x0202 gives 2 * 3 + 2
    // = 8. The calls after the loop show that 3 in either byte is refused.
    struct Case {
        UINT code;
        int entry;
        const POINT (*table)[3];
        int cy;
        bool context;
    } cases[] = {{0x0001, 3, kMenuItem, 42, false}, {0x0202, 8, kMenuItem, 42, false},
                 {0x0100, 1, kContextItem, 30, true}};
    for (const Case& c : cases) {
        Canvas canvas(70, 42);
        RECT r = {0, 0, 70, c.cy};
        BOOL ok = c.context ? Engine()->DrawPopupMenuExItem(canvas.dc(), &r, c.code)
                            : Engine()->DrawPopupMenuItem(canvas.dc(), &r, c.code);
        ASSERT_TRUE(ok);
        const POINT* pieces = c.table[c.entry];
        ExpectPlain(canvas, 0, 0, 16, c.cy, pieces[0]);
        ExpectPlain(canvas, 16, 0, 16, c.cy, pieces[1]);
        // Between the ends lie 70 - 32 = 38 pixels: two whole copies and 6 columns of a third,
        // from 48 to 54.
        ExpectPlain(canvas, 48, 0, 6, c.cy, pieces[1]);
        ExpectPlain(canvas, 54, 0, 16, c.cy, pieces[2]);
    }
    Canvas canvas(70, 42);
    RECT r = {0, 0, 70, 42};
    EXPECT_FALSE(Engine()->DrawPopupMenuItem(canvas.dc(), &r, 0x0003));
    EXPECT_FALSE(Engine()->DrawPopupMenuItem(canvas.dc(), &r, 0x0300));
}

TEST(SkinEngine, PanelBlendsAtItsPercentage)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    const DWORD back = 0x406080;
    Canvas canvas(100, 26, back);
    RECT panel = {0, 0, 100, 26}, clip = {0, 0, 100, 26};
    ASSERT_TRUE(Engine()->DrawPanel(canvas.dc(), &panel, &clip, 70));
    // Mixes each channel on its own and cuts off the fraction: 64 under 100 at 70 percent is (64 *
    // 30 + 100 * 70) * 0.01 = 89.2, stored as 89. Rounding instead would make some channels differ
    // by one.
    auto blend = [](DWORD d, DWORD s, int p) {
        DWORD out = 0;
        for (int sh = 0; sh <= 16; sh += 8)
            out |= (DWORD)((((d >> sh) & 0xFF) * (100 - p) + ((s >> sh) & 0xFF) * p) * 0.01) << sh;
        return out;
    };
    for (int y : {0, 5, 13, 25}) {
        DWORD first = parts.at(kPanel[1].left, kPanel[1].top + y);
        EXPECT_EQ(canvas.at(50, y), blend(back, first, 70)) << y;
        // left piece: blended where its mask is black, untouched elsewhere
        for (int x = 0; x < 13; ++x) {
            DWORD m = parts.at(kPanel[3].left + x, kPanel[3].top + y);
            DWORD want = m == 0 ? blend(back, parts.at(kPanel[0].left + x, kPanel[0].top + y), 70) : back;
            EXPECT_EQ(canvas.at(x, y), want) << x << "," << y;
        }
    }
    // a clip that leaves out the right piece keeps it untouched
    Canvas clipped(100, 26, back);
    RECT left = {0, 0, 40, 26};
    ASSERT_TRUE(Engine()->DrawPanel(clipped.dc(), &panel, &left, 70));
    EXPECT_EQ(clipped.ChangedOutside(0, 0, 40, 26, back), 0);
}

TEST(SkinEngine, AlbumTabMultipliesItsPieces)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    Canvas canvas(200, 28, 0xFFFFFF);
    RECT r = {0, 0, 200, 28};
    ASSERT_TRUE(Engine()->DrawAlbumTab(canvas.dc(), &r, TRUE));
    // on white, multiplying leaves the pieces' own colours
    int rightX = 200 - 39 - 51;
    // The last two pieces are laid out from the right edge: 51 pixels for the last and 39 before
    // it, so they start at 149 and 110.
    EXPECT_EQ(canvas.Mismatches(0, 0, 38, 28, [&](int x, int y) { return parts.at(kAlbumTab[0].left + x, kAlbumTab[0].top + y); }), 0);
    EXPECT_EQ(canvas.Mismatches(rightX, 0, 39, 28, [&](int x, int y) { return parts.at(kAlbumTab[2].left + x - rightX, kAlbumTab[2].top + y); }), 0);
    EXPECT_EQ(canvas.Mismatches(rightX + 39, 0, 51, 28, [&](int x, int y) { return parts.at(kAlbumTab[3].left + x - rightX - 39, kAlbumTab[3].top + y); }), 0);
    // on a colour the result is the product
    Canvas grey(200, 28, 0x808080);
    ASSERT_TRUE(Engine()->DrawAlbumTab(grey.dc(), &r, FALSE));
    DWORD s = parts.at(kAlbumTab[1].left + 3, kAlbumTab[1].top + 10);
    DWORD want = 0;
    // Each channel is scaled by 1/255 and cut down: 128 times 200 is 25600, and over 255 that is
    // 100.39, stored as 100. Multiplying by 1.0 / 255 may truncate differently from an integer
    // division, so a change of form can shift a channel by one.
    for (int sh = 0; sh <= 16; sh += 8)
        want |= (DWORD)((0x80 * ((s >> sh) & 0xFF)) * (1.0 / 255)) << sh;
    EXPECT_EQ(grey.at(38 + 3, 10), want);
}

TEST(SkinEngine, CaptionsAreHeadThenTiles)
{
    Canvas frame(600, 22);
    RECT r = {0, 0, 600, 22};
    // The head takes 400 pixels and the tiles 80 each, so they start at 400, 480 and 560, with 40
    // pixels left for the last.
    ASSERT_TRUE(Engine()->DrawCaption(frame.dc(), &r, 0x1000));
    ExpectPlain(frame, 0, 0, 400, 22, POINT{kFrameHeadActive.left, kFrameHeadActive.top});
    ExpectPlain(frame, 400, 0, 80, 22, POINT{kFrameTileActive.left, kFrameTileActive.top});
    ExpectPlain(frame, 560, 0, 40, 22, POINT{kFrameTileActive.left, kFrameTileActive.top});
    ASSERT_TRUE(Engine()->DrawCaption(frame.dc(), &r, 0x1003));
    ExpectPlain(frame, 480, 0, 80, 22, POINT{kFrameTileInactive.left, kFrameTileInactive.top});

    Canvas band(200, 26);
    RECT b = {0, 0, 200, 26};
    ASSERT_TRUE(Engine()->DrawCaption(band.dc(), &b, 0x2000));
    ExpectPlain(band, 0, 0, 80, 26, POINT{kDialogBandActive.left, kDialogBandActive.top});
    ExpectPlain(band, 160, 0, 40, 26, POINT{kDialogBandActive.left, kDialogBandActive.top});
}

TEST(SkinEngine, CaptionButtonsAndMenuBarWindows)
{
    Canvas canvas(100, 90);
    RECT r = {4, 2, 26, 22};
    ASSERT_TRUE(Engine()->DrawCaptionButton(canvas.dc(), &r, 0, 0, 3, 1));
    ExpectMasked(canvas, 4, 2, 22, 20, kCaptionButton[3].cell[1], kCaptionButton[3].mask);
    // a window of the menu bar head, offset into it
    RECT w = {0, 30, 100, 90};
    // The offset (225, 24) leaves 390 - 225 = 165 by 86 - 24 = 62 pixels of the piece, enough to
    // cover the 100 x 60 window.
    ASSERT_TRUE(Engine()->DrawCaptionButton(canvas.dc(), &w, 225, 24, 7, 0));
    ExpectPlain(canvas, 0, 30, 100, 60, POINT{kMenuBarHead.left + 225, kMenuBarHead.top + 24});
    // an offset beyond the piece draws nothing
    Canvas none(50, 50);
    RECT n = {0, 0, 50, 50};
    // The tile is 80 wide, so offset 80 is the first that leaves nothing to copy; the call still
    // succeeds.
    EXPECT_TRUE(Engine()->DrawCaptionButton(none.dc(), &n, 80, 0, 8, 0));
    EXPECT_EQ(none.ChangedOutside(0, 0, 0, 0, kBack), 0);
}

TEST(SkinEngine, DialogFrameCornersAndLines)
{
    Canvas canvas(100, 80);
    RECT r = {0, 0, 100, 80};
    ASSERT_TRUE(Engine()->DrawDialogFrame(canvas.dc(), &r));
    ExpectMasked(canvas, 0, 0, 16, 16, kCorner[0][0], kCorner[0][1]);
    ExpectMasked(canvas, 84, 64, 16, 16, kCorner[3][0], kCorner[3][1]);
    // The samples at column 50 and row 40 avoid the 16-pixel corners. The frame is one black line
    // at the top, while on the right it is two black ones with a grey one inside them, at 99, 98
    // and 97; the grey bottom line is at 80 - 3 = 77.
    EXPECT_EQ(canvas.at(50, 0), 0u);
    EXPECT_EQ(canvas.at(0, 40), 0u);
    EXPECT_EQ(canvas.at(99, 40), 0u);
    EXPECT_EQ(canvas.at(98, 40), 0u);
    EXPECT_EQ(canvas.at(97, 40), 0x4C4C4Cu);
    EXPECT_EQ(canvas.at(96, 40), kBack);
    EXPECT_EQ(canvas.at(50, 77), 0x4C4C4Cu);
    EXPECT_EQ(canvas.at(50, 1), kBack);
}

TEST(SkinEngine, TabBumpySliderAndProgressCells)
{
    Canvas canvas(120, 60);
    RECT tab = {0, 0, 60, 22};
    ASSERT_TRUE(Engine()->DrawTabButton(canvas.dc(), &tab, 0x400));
    ExpectMasked(canvas, 0, 0, 16, 22, kTab[3].image, kTab[3].mask);
    ExpectPlain(canvas, 16, 0, 16, 22, kTab[4].image);
    ExpectMasked(canvas, 44, 0, 16, 22, kTab[5].image, kTab[5].mask);

    ASSERT_TRUE(Engine()->DrawBumpyButton(canvas.dc(), 70, 0, 0x1400));
    ExpectMasked(canvas, 70, 0, 28, 20, kBumpyCheckedImage[1], kBumpyCheckedMask[1]);

    ASSERT_TRUE(Engine()->DrawSliderThumb(canvas.dc(), 100, 0, 3, 2));
    ExpectMasked(canvas, 100, 0, 16, 16, kSliderThumb[3].cell[2], kSliderThumb[3].mask);
    EXPECT_FALSE(Engine()->DrawSliderThumb(canvas.dc(), 0, 0, 5, 0));

    Canvas bar(100, 22);
    // A bar of 30 pixels from a 12-pixel piece: copies at 0 and 12, and one at 24 cut to 6.
    ASSERT_TRUE(Engine()->DrawProgressBar(bar.dc(), 0, 0, 30, 7));
    auto img = POINT{kProgress[7].left, kProgress[7].top}, mask = POINT{kProgressMask[7].left, kProgressMask[7].top};
    ExpectMasked(bar, 0, 0, 12, 22, img, mask);
    ExpectMasked(bar, 24, 0, 6, 22, img, mask);
    EXPECT_EQ(bar.ChangedOutside(0, 0, 30, 22, kBack), 0);
    ASSERT_TRUE(Engine()->DrawProgressPart(bar.dc(), 50, 0, 1));
    ExpectMasked(bar, 50, 0, 30, 22, POINT{kProgress[1].left, kProgress[1].top},
                 POINT{kProgressMask[1].left, kProgressMask[1].top});
}

TEST(SkinEngine, PopupFrameCornersAreMaskedEdgesPlain)
{
    Canvas canvas(80, 60);
    RECT r = {0, 0, 80, 60};
    ASSERT_TRUE(Engine()->DrawPopupFrame(canvas.dc(), &r));
    auto tl = [](const RECT& x) { return POINT{x.left, x.top}; };
    // Entries 0 to 8 of the table are the frame's nine pieces, row by row; 9 to 12 are the masks
    // of its four corners.
    ExpectMasked(canvas, 0, 0, 16, 16, tl(kPopupFrame[0]), tl(kPopupFrame[9]));
    ExpectMasked(canvas, 64, 44, 16, 16, tl(kPopupFrame[8]), tl(kPopupFrame[12]));
    ExpectPlain(canvas, 16, 0, 16, 16, tl(kPopupFrame[1]));
    ExpectPlain(canvas, 48, 0, 16, 16, tl(kPopupFrame[1]));
    ExpectPlain(canvas, 0, 16, 16, 16, tl(kPopupFrame[3]));
    ExpectPlain(canvas, 16, 16, 16, 16, tl(kPopupFrame[4]));
    ExpectPlain(canvas, 64, 32, 16, 12, tl(kPopupFrame[5]));
}

TEST(SkinEngine, ImageListsFromTheCache)
{
    CKemSkinEngine* e = Engine();
    const Image& icons = SkinPicture("KEMUIB_ICON16");
    // No module and no size: the engine recognises the list by its name and uses 16 x 16 cells.
    tagKemImageList list = {nullptr, "KEMUIB_ICON16", 0, 0};
    Canvas canvas(40, 40);
    ASSERT_TRUE(e->DrawImageListIcon(canvas.dc(), 4, 6, &list, 62));
    EXPECT_EQ(canvas.Mismatches(4, 6, 16, 16,
                                [&](int x, int y) {
                                    // Image and mask stand side by side in the picture, the image
                                    // in the first column and the mask 16 pixels to its right;
                                    // icon 62 starts at row 62 * 16 = 992.
                                    DWORD m = icons.at(16 + x - 4, 62 * 16 + y - 6);
                                    return ((kBack & m) ^ icons.at(x - 4, 62 * 16 + y - 6)) & 0xFFFFFF;
                                }),
              0);
    tagKemImageList unknown = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    EXPECT_FALSE(e->DrawImageListIcon(canvas.dc(), 0, 0, &unknown, 0));
    // A numeric resource name is a small integer, not a pointer to text, so it has to be told
    // apart before any string comparison.
    tagKemImageList numeric = {nullptr, MAKEINTRESOURCEA(12), 0, 0};
    EXPECT_FALSE(e->DrawImageListIcon(canvas.dc(), 0, 0, &numeric, 0));
    EXPECT_FALSE(e->DrawImageListIcon(canvas.dc(), 0, 0, &list, 69));   // beyond the last row

    // status cells are plain copies
    const Image& menu = SkinPicture("KEMUIB_TOOLMENU");
    tagKemImageList tools = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    Canvas cells(50, 50);
    ASSERT_TRUE(e->DrawStatusImage(cells.dc(), 3, 2, &tools, 50, 2));
    EXPECT_EQ(cells.Mismatches(3, 2, 42, 42, [&](int x, int y) { return menu.at(84 + x - 3, 50 * 42 + y - 2); }), 0);
    tagKemImageList icon16 = {nullptr, "KEMUIB_ICON16", 0, 0};
    EXPECT_FALSE(e->DrawStatusImage(cells.dc(), 0, 0, &icon16, 0, 0));

    // the context menu list: state 3 takes the inactive column
    const Image& popup = SkinPicture("KEMUIB_POPUPMENUEX");
    tagKemImageList ex = {nullptr, "KEMUIB_POPUPMENUEX", 16, 16};
    Canvas ctx(20, 20);
    ASSERT_TRUE(e->DrawImageListIconEx(ctx.dc(), 0, 0, &ex, 4, 3));
    EXPECT_EQ(ctx.Mismatches(0, 0, 16, 16,
                             [&](int x, int y) {
                                 return ((kBack & popup.at(32 + x, 64 + y)) ^ popup.at(16 + x, 64 + y)) & 0xFFFFFF;
                             }),
              0);

    // caption images: plain 144 x 72 cells
    const Image& caption = SkinPicture("KEMUIB_CAPTION");
    Canvas cap(150, 80);
    ASSERT_TRUE(e->DrawCaptionImage(cap.dc(), 2, 3, nullptr, nullptr, 15));
    EXPECT_EQ(cap.Mismatches(2, 3, 144, 72, [&](int x, int y) { return caption.at(x - 2, 15 * 72 + y - 3); }), 0);
    EXPECT_FALSE(e->DrawCaptionImage(cap.dc(), 0, 0, nullptr, nullptr, 19));
}

// Art and table agree: every masked cell's mask is pure black or white and
// its image is black wherever the mask is white.
TEST(SkinEngine, PartsArtFollowsTheMaskRule)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    int faults = 0;
    // The rule matters since the image is XORed onto what the mask left: a coloured image pixel
    // under white would tint the background, and a grey mask would let part of both through.
    auto check = [&](POINT image, POINT mask, int cx, int cy) {
        for (int y = 0; y < cy; ++y)
            for (int x = 0; x < cx; ++x) {
                DWORD m = parts.at(mask.x + x, mask.y + y);
                if (m != 0 && m != 0xFFFFFF)
                    ++faults;
                else if (m == 0xFFFFFF && parts.at(image.x + x, image.y + y) != 0)
                    ++faults;
            }
    };
    auto rows = [&](const StatePart* p, int n) {
        for (int i = 0; i < n; ++i)
            for (int s = 0; s < 4; ++s)
                check(p[i].cell[s], p[i].mask, p[i].cx, p[i].cy);
    };
    rows(kScroll, 18);
    rows(kCheck, 5);
    rows(kCaptionButton, 4);
    rows(kSliderThumb, 5);
    rows(kEdit, 6);
    // Rows 1, 4 and 7, the middles between the ends, are left out; a middle is copied plain, so it
    // needs no mask.
    for (int i : {0, 2, 3, 5, 6, 8})
        rows(&kPush[i], 1);
    for (const ImagePart& t : kTab)
        check(t.image, t.mask, t.cx, t.cy);
    for (int s = 0; s < 4; ++s) {
        check(kBumpyImage[s], kBumpyMask[s], kBumpyCx, kBumpyCy);
        check(kBumpyCheckedImage[s], kBumpyCheckedMask[s], kBumpyCx, kBumpyCy);
    }
    for (int i = 0; i < 9; ++i)
        check(POINT{kProgress[i].left, kProgress[i].top}, POINT{kProgressMask[i].left, kProgressMask[i].top},
              kProgress[i].right - kProgress[i].left, 22);
    for (int c = 0; c < 4; ++c)
        check(kCorner[c][0], kCorner[c][1], 16, 16);
    EXPECT_EQ(faults, 0);
}

// The window shapes in the parts bitmap: each corner's region by the scan
// rule covers all 16 rows, and the frame's corners follow its border lines.
TEST(SkinEngine, CornerShapesScanIntoRoundedCorners)
{
    const Image& parts = SkinPicture("KEMUIB_PARTS");
    // Copies one 16 x 16 shape out of the parts picture, as KemRegionFromShape gets a packed block
    // of pixels. The caller owns the region and must delete it.
    auto region = [&](POINT at) {
        std::vector<DWORD> px(256);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                px[y * 16 + x] = parts.at(at.x + x, at.y + y);
        return KemRegionFromShape(px.data(), 16, 16);
    };
    // the frame draws its border lines so: rows 0-3 start 4, 4, 1, 1 pixels
    // in at the top-left, and end 4, 2, 1, 1 pixels in at the bottom-right
    const int topLeftStarts[4] = {4, 4, 1, 1};
    const int frameStarts[4] = {4, 2, 1, 1};
    for (int row = 0; row < 16; ++row) {
        HRGN tl = region(kCorner[0][3]);
        ASSERT_NE(tl, nullptr);
        int start = row < 4 ? topLeftStarts[row] : 0;
        EXPECT_TRUE(PtInRegion(tl, start, row)) << row;
        if (start > 0) {
            EXPECT_FALSE(PtInRegion(tl, start - 1, row)) << row;
        }
        DeleteObject(tl);
        HRGN br = region(kCorner[3][3]);
        // The bottom-right table counts up from the last row: row 15 ends at 15 - 4 = 11, row 14
        // at 13, rows 13 and 12 at 14, and the rows above at 15.
        int end = 15 - (row > 11 ? frameStarts[15 - row] : 0);
        EXPECT_TRUE(PtInRegion(br, end, row)) << row;
        EXPECT_FALSE(PtInRegion(br, end + 1, row)) << row;
        DeleteObject(br);
    }
    // dialog shapes: an 8-pixel radius leaves the very corner outside
    for (int c = 0; c < 4; ++c) {
        HRGN r = region(kCorner[c][2]);
        ASSERT_NE(r, nullptr) << c;
        RECT box;
        GetRgnBox(r, &box);
        EXPECT_EQ(box.right - box.left, 16);
        EXPECT_EQ(box.bottom - box.top, 16);
        // Corners are numbered top-left, top-right, bottom-left, bottom-right, so this is the
        // outermost pixel of each: (15, 0) for corner 1, say.
        int cx = (c == 0 || c == 2) ? 0 : 15, cy = c < 2 ? 0 : 15;
        EXPECT_FALSE(PtInRegion(r, cx, cy));
        EXPECT_TRUE(PtInRegion(r, 8, 8));
        DeleteObject(r);
    }
}

// Lists that name a module are loaded by name for the call: cells of the
// list's own size, plain for status cells, masked for icons.
TEST(SkinEngine, ImageListsOfAModule)
{
    CKemSkinEngine* e = Engine();
    // GetModuleHandleA only finds a module already loaded and adds no reference, so there is
    // nothing to free.
    HINSTANCE skinModule = GetModuleHandleA("kemuidrw.dll");
    ASSERT_NE(skinModule, nullptr);
    const Image& btn = SkinPicture("KEMUIB_TOOLBTN");
    tagKemImageList cells = {skinModule, "KEMUIB_TOOLBTN", 24, 24};
    Canvas canvas(60, 60);
    ASSERT_TRUE(e->DrawStatusImage(canvas.dc(), 5, 6, &cells, 3, 2));
    EXPECT_EQ(canvas.Mismatches(5, 6, 24, 24, [&](int x, int y) { return btn.at(48 + x - 5, 72 + y - 6); }), 0);

    const Image& icons = SkinPicture("KEMUIB_ICON28");
    tagKemImageList list = {skinModule, "KEMUIB_ICON28", 28, 28};
    Canvas icon(40, 40);
    ASSERT_TRUE(e->DrawImageListIcon(icon.dc(), 2, 2, &list, 13));
    EXPECT_EQ(icon.Mismatches(2, 2, 28, 28,
                              [&](int x, int y) {
                                  int dx = x - 2, dy = 13 * 28 + y - 2;
                                  return ((kBack & icons.at(28 + dx, dy)) ^ icons.at(dx, dy)) & 0xFFFFFF;
                              }),
              0);
    // a second call loads the bitmap again: the first was freed, not cached
    EXPECT_TRUE(e->DrawImageListIcon(icon.dc(), 2, 2, &list, 13));

    tagKemImageList missing = {skinModule, "NO_SUCH_LIST", 16, 16};
    EXPECT_FALSE(e->DrawImageListIcon(icon.dc(), 0, 0, &missing, 0));
    EXPECT_FALSE(e->DrawStatusImage(icon.dc(), 0, 0, &missing, 0, 0));
}
