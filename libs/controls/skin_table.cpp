// The skin part table: rectangles in KEMUIB_PARTS pixel coordinates.
#include "skin_table.h"

namespace skin {

// Holds the pixel positions that the drawing code uses to find each part in the parts bitmap. A
// state row gives a size, four cells for state indexes 0 to 3, a mask and a fill position, with
// NONE where there is no fill. The drawing methods compute row numbers, so the order of rows
// matters as much as the coordinates: moving a part in the bitmap changes numbers here, but
// reordering rows changes what gets drawn.
#define NONE {-1, -1}
// Pieces of the vertical bar: 20 wide, with the states side by side 25 pixels apart.
#define VROW(h, y) {20, h, {{5, y}, {30, y}, {55, y}, {80, y}}, {105, y}, NONE}
// The same turned around: 20 tall, with the states one below the other.
#define HROW(w, x) {w, 20, {{x, 10}, {x, 35}, {x, 60}, {x, 85}}, {x, 110}, NONE}

// Nine rows for each direction: first arrow, three track pieces, last arrow, then four thumb
// pieces with the grip third.
const StatePart kScroll[18] = {
    VROW(20, 10), VROW(10, 35), VROW(32, 55), VROW(8, 95), VROW(19, 115),
    VROW(8, 135), VROW(32, 145), VROW(5, 180), VROW(8, 190),
    HROW(20, 140), HROW(10, 165), HROW(32, 180), HROW(8, 215), HROW(19, 230),
    HROW(8, 255), HROW(32, 265), HROW(5, 300), HROW(8, 310),
};

#define EROW(w, x, fill) {w, 22, {{x, 215}, {x, 240}, {x, 265}, {x, 290}}, {x, 315}, fill}

// The POINT values stand in parentheses because the preprocessor would otherwise split them at
// their commas.
const StatePart kEdit[6] = {
    EROW(12, 5, (POINT{5, 340})), EROW(32, 20, NONE), EROW(11, 55, (POINT{55, 340})),
    EROW(20, 70, NONE), EROW(20, 95, NONE), EROW(20, 120, NONE),
};

#define PROW(w, h, x) {w, h, {{x, 150}, {x, 190}, {x, 230}, {x, 270}}, {x, 310}, NONE}

// Left, middle and right for each of three button faces.
const StatePart kPush[9] = {
    PROW(10, 20, 155), PROW(16, 20, 170), PROW(9, 20, 190),
    PROW(12, 22, 200), PROW(16, 22, 215), PROW(12, 22, 235),
    PROW(19, 36, 250), PROW(16, 36, 270), PROW(18, 36, 290),
};

#define CROW(x) {16, 16, {{x, 230}, {x, 250}, {x, 270}, {x, 290}}, {x, 310}, NONE}

// Row order follows the mark, not the place in the bitmap: the third state is row 2 although it
// lies furthest right.
const StatePart kCheck[5] = {CROW(525), CROW(545), CROW(605), CROW(565), CROW(585)};

#define KROW(x) {22, 20, {{x, 345}, {x, 370}, {x, 395}, {x, 420}}, {x, 445}, NONE}

const StatePart kCaptionButton[4] = {KROW(525), KROW(550), KROW(575), KROW(600)};

#define LROW(w, h, y) {w, h, {{525, y}, {545, y}, {565, y}, {585, y}}, {605, y}, NONE}

const StatePart kSliderThumb[5] = {
    LROW(13, 16, 120), LROW(16, 13, 137), LROW(13, 16, 154), LROW(16, 16, 171), LROW(11, 15, 188),
};

// Four corners, then the left, right, top and bottom edges. All corners must stay the same size,
// as DrawBorder places them by the last one.
const BorderPart kBorder[8] = {
    {13, 13, {525, 20}, {540, 20}, {555, 20}, {570, 20}},
    {13, 13, {525, 40}, {540, 40}, {555, 40}, {570, 40}},
    {13, 13, {525, 60}, {540, 60}, {555, 60}, {570, 60}},
    {13, 13, {525, 75}, {540, 75}, {555, 75}, {570, 75}},
    {7, 16, {585, 20}, {605, 20}, {625, 20}, NONE},
    {7, 16, {585, 40}, {605, 40}, {625, 40}, NONE},
    {16, 7, {585, 60}, {605, 60}, {625, 60}, NONE},
    {16, 7, {585, 75}, {605, 75}, {625, 75}, NONE},
};

// Three unchecked pieces, then three checked ones.
const ImagePart kTab[6] = {
    {16, 22, {660, 10}, {720, 10}}, {16, 22, {680, 10}, {740, 10}}, {16, 22, {700, 10}, {760, 10}},
    {16, 22, {660, 40}, {720, 40}}, {16, 22, {680, 40}, {740, 40}}, {16, 22, {700, 40}, {760, 40}},
};

const POINT kBumpyImage[4] = {{390, 230}, {390, 255}, {390, 280}, {390, 305}};
const POINT kBumpyMask[4] = {{420, 230}, {420, 255}, {420, 280}, {420, 305}};
const POINT kBumpyCheckedImage[4] = {{450, 230}, {450, 255}, {450, 280}, {450, 305}};
const POINT kBumpyCheckedMask[4] = {{480, 230}, {480, 255}, {480, 280}, {480, 305}};

#define SQ(x, y) {x, y, x + 16, y + 16}

// Nine frame squares row by row, then the masks of the top left, top right, bottom left and bottom
// right corners.
const RECT kPopupFrame[13] = {
    SQ(330, 10), SQ(350, 10), SQ(370, 10), SQ(330, 30), SQ(350, 30), SQ(370, 30),
    SQ(330, 50), SQ(350, 50), SQ(370, 50),
    SQ(390, 10), SQ(410, 10), SQ(390, 30), SQ(410, 30),
};

#define TRIPLE(x, y) {{x, y}, {x + 20, y}, {x + 40, y}}

// Indexed by state * 3 + position; each row holds a left, middle and right piece.
const POINT kMenuItem[9][3] = {
    TRIPLE(330, 75), TRIPLE(330, 120), TRIPLE(330, 165),
    TRIPLE(390, 75), TRIPLE(390, 120), TRIPLE(390, 165),
    TRIPLE(450, 75), TRIPLE(450, 120), TRIPLE(450, 165),
};

const POINT kContextItem[9][3] = {
    TRIPLE(640, 120), TRIPLE(640, 160), TRIPLE(640, 200),
    TRIPLE(640, 240), TRIPLE(640, 280), TRIPLE(640, 320),
    TRIPLE(640, 360), TRIPLE(640, 400), TRIPLE(640, 440),
};

// Entries 3 and 5 are the masks of the end pieces 0 and 2 and must match their sizes.
const RECT kPanel[6] = {
    {130, 365, 143, 391}, {150, 365, 182, 391}, {190, 365, 202, 391},
    {210, 365, 223, 391}, {230, 365, 262, 391}, {270, 365, 282, 391},
};

const RECT kFrameHeadActive = {5, 495, 405, 517};
const RECT kFrameHeadInactive = {5, 525, 405, 547};
const RECT kFrameTileActive = {410, 495, 490, 517};
const RECT kFrameTileInactive = {410, 525, 490, 547};
const RECT kDialogBandActive = {495, 495, 575, 521};
const RECT kDialogBandInactive = {495, 525, 575, 551};
const RECT kMenuBarHead = {5, 405, 395, 491};
const RECT kMenuBarTile = {410, 405, 490, 491};

const POINT kCorner[4][4] = {
    {{330, 230}, {330, 250}, {330, 270}, {450, 20}},
    {{350, 230}, {350, 250}, {350, 270}, {470, 20}},
    {{330, 290}, {330, 310}, {330, 330}, {450, 40}},
    {{350, 290}, {350, 310}, {350, 330}, {470, 40}},
};

// Left, middle, right and swap piece; DrawAlbumTab uses the height of the first for all four.
const RECT kAlbumTab[4] = {
    {310, 365, 348, 393}, {350, 365, 382, 393}, {385, 365, 424, 393}, {425, 365, 476, 393},
};

#define R22(x, y, w) {x, y, x + w, y + 22}

const RECT kProgress[9] = {
    R22(710, 80, 30), R22(750, 80, 30), R22(710, 110, 12), R22(750, 110, 12), R22(790, 110, 12),
    R22(710, 140, 30), R22(710, 170, 12), R22(750, 170, 12), R22(790, 170, 12),
};

// Runs parallel to kProgress; the first two pieces share one mask.
const RECT kProgressMask[9] = {
    R22(790, 80, 30), R22(790, 80, 30), R22(730, 110, 12), R22(770, 110, 12), R22(810, 110, 12),
    R22(750, 140, 30), R22(730, 170, 12), R22(770, 170, 12), R22(810, 170, 12),
};

}  // namespace skin
