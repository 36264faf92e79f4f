// Where every part lies in KEMUIB_PARTS. The table and the parts bitmap
// are one design: tools/skin/parts.py draws the cells at these places.
#ifndef KEM_SKIN_TABLE_H
#define KEM_SKIN_TABLE_H

#include <windows.h>

namespace skin {

// A part with one cell per state (normal, hot, pushed, inactive), a mask
// and, for filled parts, a fill mask. Cells that a row does not have are
// (-1, -1).
struct StatePart {
    short cx, cy;
    POINT cell[4];
    POINT mask;
    POINT fill;
};

// Scroll bars: 0-8 vertical (up arrow, track top, track middle, track
// bottom, down arrow, thumb top, thumb middle, grip, thumb bottom), 9-17
// the same horizontally.
extern const StatePart kScroll[18];
// Edit faces: left end, middle, plain right end, drop button end, spin
// end with the first and with the second face.
extern const StatePart kEdit[6];
// Push faces 2, 3 and 4, each left, middle, right.
extern const StatePart kPush[9];
// Check box, checked, third state, radio button, selected radio button.
extern const StatePart kCheck[5];
// Caption buttons minimize, maximize, restore, close.
extern const StatePart kCaptionButton[4];
// Slider thumbs 0-4.
extern const StatePart kSliderThumb[5];

// Flat border: corners top-left, bottom-left, top-right, bottom-right
// (enabled, disabled, mask, fill) and edges left, right, top, bottom
// (enabled, disabled, edge mask).
struct BorderPart {
    short cx, cy;
    POINT enabled, disabled, mask, fill;
};
extern const BorderPart kBorder[8];

// Tab buttons: left, middle, right, then the checked ones.
struct ImagePart {
    short cx, cy;
    POINT image, mask;
};
extern const ImagePart kTab[6];

// Bumpy buttons: images and masks per state, then the checked ones.
extern const POINT kBumpyImage[4];
extern const POINT kBumpyMask[4];
extern const POINT kBumpyCheckedImage[4];
extern const POINT kBumpyCheckedMask[4];
const int kBumpyCx = 28, kBumpyCy = 20;

// Popup frame: nine 16 x 16 images (top-left, top, top-right, left,
// centre, right, bottom-left, bottom, bottom-right), then four corner
// masks (top-left, top-right, bottom-left, bottom-right).
extern const RECT kPopupFrame[13];

// Menu and context item backgrounds: [state * 3 + position][piece].
extern const POINT kMenuItem[9][3];
extern const POINT kContextItem[9][3];
const int kMenuItemCx = 16, kMenuItemCy = 42, kContextItemCy = 30;

// Panel: left, middle, right, left mask, middle mask, right mask.
extern const RECT kPanel[6];

// Caption pieces.
extern const RECT kFrameHeadActive, kFrameHeadInactive, kFrameTileActive, kFrameTileInactive;
extern const RECT kDialogBandActive, kDialogBandInactive, kMenuBarHead, kMenuBarTile;

// Dialog corners: [corner][image, mask, dialog shape, frame shape].
extern const POINT kCorner[4][4];
const int kCornerSize = 16;

// Album tab: left, middle, right, swap part.
extern const RECT kAlbumTab[4];

// Progress parts 0-8 and their masks.
extern const RECT kProgress[9];
extern const RECT kProgressMask[9];

inline RECT Cell(POINT p, int cx, int cy)
{
    RECT r = {p.x, p.y, p.x + cx, p.y + cy};
    return r;
}

}  // namespace skin

#endif
