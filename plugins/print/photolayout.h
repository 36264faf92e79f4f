// The layouts of Photo print: the standard grids and the maker's pre-cut
// sheets, the photo settings, and the geometry of their cells.
#ifndef HARDCOPY_PHOTOLAYOUT_H
#define HARDCOPY_PHOTOLAYOUT_H

#include <windows.h>
#include <vector>
#include "prnhelp.h"

// One pre-cut sheet; every length is in whole dots of the sheet.
struct PRECUT_SHEET {
    int nSheetWidth, nSheetHeight;
    int nCellWidth, nCellHeight;
    int nCellCount;
    POINT* pPositions;      // nCellCount top left corners, from the sheet's corner
    char szName[16];
};

// One entry of a layout table.
struct PHOTO_LAYOUT {
    int nOrientation;       // 1 portrait, 2 landscape
    int nPicture;           // bitmap shown by the catalogue
    BYTE bPrecut;
    int nColumns;
    int nRows;
    PRECUT_SHEET* pSheet;   // pre-cut layouts only
};

struct PHOTO_SETTINGS {
    int bSize;              // print at dWidth x dHeight millimetres
    double dWidth;
    double dHeight;
    BYTE bFitToFrame;
    BYTE bPrintDate;
    BYTE bDateOnly;
};

void InitPhotoSettings(PHOTO_SETTINGS* settings);

// A length in millimetres as whole dots at `dpi`.
int MmToDots(double mm, int dpi);

// The seven standard grids, in the order the catalogue shows them.
void BuildStandardLayoutTable(std::vector<PHOTO_LAYOUT*>& table);
// The four pre-cut sheets; their names come from the glossary.
void BuildPrecutLayoutTable(std::vector<PHOTO_LAYOUT*>& table);
// Frees every entry with its sheet and positions and empties the table.
void FreeLayoutTable(std::vector<PHOTO_LAYOUT*>& table);

// The picture boxes of a standard grid on one page. `page` is the page in
// target units, `printable` its printable part; `caps` the printer's page of
// the layout's orientation; `settings` may be null. `firstBoxMm` (may be
// null) receives the first box's size in millimetres. FALSE (and no cells)
// without columns, rows or caps.
BOOL CalcStandardCellRects(const PHOTO_LAYOUT& layout, const RECT& page, const RECT& printable,
    const PRINTERCAPS* caps, const PHOTO_SETTINGS* settings, std::vector<RECT>& cells, double firstBoxMm[2]);

// The cells of a pre-cut sheet on `page`, measured from the sheet's corner.
// FALSE (and no cells) without a sheet or with an empty one.
BOOL CalcPrecutCellRects(const PHOTO_LAYOUT& layout, const RECT& page, std::vector<RECT>& cells);

#endif
