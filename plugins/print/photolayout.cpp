/*
 * Builds the tables of standard grids and pre-cut sheets and turns a layout into cell rectangles
 * on a page. Static rows become heap entries that the table owns until FreeLayoutTable, which both
 * builders call first, so pointers taken from a table do not survive a rebuild. Pre-cut lengths
 * become whole dots once, when the table is built, while standard cells are worked out from the
 * printable area at each call. Both calculations scale to the units of the page rectangle passed
 * in, so one layout can serve different targets.
 */
#include "photolayout.h"
#include "dialogform.h"
#include "pagewnd.h"
#include <math.h>

void InitPhotoSettings(PHOTO_SETTINGS* settings)
{
    settings->bSize = 0;
    settings->dWidth = 160.0;
    settings->dHeight = 120.0;
    settings->bFitToFrame = 0;
    settings->bPrintDate = 0;
    settings->bDateOnly = 1;
}

int MmToDots(double mm, int dpi)
{
    // The cast cuts the fraction off: 160 mm at 300 dpi is 1889.76 and gives 1889.
    return (int)(mm * dpi / 25.4);
}

namespace {

struct StandardEntry {
    int orientation, columns, rows, picture;
};
const StandardEntry kStandard[] = {
    {DMORIENT_LANDSCAPE, 1, 1, 24052}, {DMORIENT_PORTRAIT, 1, 2, 24047}, {DMORIENT_PORTRAIT, 1, 3, 24048},
    {DMORIENT_LANDSCAPE, 2, 2, 24049}, {DMORIENT_PORTRAIT, 2, 3, 24050}, {DMORIENT_PORTRAIT, 2, 4, 24051},
    {DMORIENT_LANDSCAPE, 3, 3, 24046},
};

// A sheet in millimetres: the cells' x positions across, their first y and
// the rows below it one cell height apart (type 1 gives its two y apart).
struct PrecutEntry {
    // `name` is a glossary id, and `dpi` is the resolution in which this sheet's lengths are
    // stored as dots.
    int orientation, columns, rows, picture, name, dpi;
    double sheetW, sheetH, cellW, cellH;
    // Just the first `columns` and `rows` entries are read, so neither count may exceed four.
    double xs[4];
    double ys[4];
};
const PrecutEntry kPrecut[] = {
    {DMORIENT_PORTRAIT, 1, 2, 24103, 30002, 314, 210, 297, 155.52, 107.56, {27.24}, {32.22, 157.22}},
    {DMORIENT_LANDSCAPE, 2, 2, 24106, 30003, 314, 297, 210, 126.52, 96.4, {27, 157}, {8.6, 8.6 + 96.4}},
    {DMORIENT_LANDSCAPE, 2, 2, 24104, 30005, 306, 140.8, 99.6, 54.9, 40.5, {15.5, 70.4}, {9.3, 9.3 + 40.5}},
    {DMORIENT_LANDSCAPE, 4, 4, 24105, 30004, 306, 140.8, 99.6, 27, 20, {16, 43.4, 70.4, 97.8},
     {9.8, 9.8 + 20, 9.8 + 2 * 20, 9.8 + 3 * 20}},
};

PHOTO_LAYOUT* NewLayout(int orientation, int picture, BYTE precut, int columns, int rows)
{
    // The empty braces zero all fields, so pSheet stays null for standard grids and
    // FreeLayoutTable can test it.
    PHOTO_LAYOUT* layout = new PHOTO_LAYOUT{};
    layout->nOrientation = orientation;
    layout->nPicture = picture;
    layout->bPrecut = precut;
    layout->nColumns = columns;
    layout->nRows = rows;
    return layout;
}

}  // namespace

void FreeLayoutTable(std::vector<PHOTO_LAYOUT*>& table)
{
    for (PHOTO_LAYOUT* layout : table) {
        if (layout->pSheet) {
            // The positions go first, since their only pointer is in the sheet deleted next.
            delete[] layout->pSheet->pPositions;
            delete layout->pSheet;
        }
        delete layout;
    }
    table.clear();
}

void BuildStandardLayoutTable(std::vector<PHOTO_LAYOUT*>& table)
{
    FreeLayoutTable(table);
    for (const StandardEntry& e : kStandard)
        table.push_back(NewLayout(e.orientation, e.picture, 0, e.columns, e.rows));
}

void BuildPrecutLayoutTable(std::vector<PHOTO_LAYOUT*>& table)
{
    FreeLayoutTable(table);
    for (const PrecutEntry& e : kPrecut) {
        PHOTO_LAYOUT* layout = NewLayout(e.orientation, e.picture, 1, e.columns, e.rows);
        PRECUT_SHEET* sheet = new PRECUT_SHEET{};
        sheet->nSheetWidth = MmToDots(e.sheetW, e.dpi);
        sheet->nSheetHeight = MmToDots(e.sheetH, e.dpi);
        sheet->nCellWidth = MmToDots(e.cellW, e.dpi);
        sheet->nCellHeight = MmToDots(e.cellH, e.dpi);
        sheet->nCellCount = e.columns * e.rows;
        sheet->pPositions = new POINT[sheet->nCellCount];
        // Positions are stored row by row: on the 4 x 4 sheet, row 1 and column 2 give index 6, at
        // 70.4 and 29.8 mm.
        for (int r = 0; r < e.rows; r++)
            for (int c = 0; c < e.columns; c++)
                sheet->pPositions[r * e.columns + c] = {MmToDots(e.xs[c], e.dpi), MmToDots(e.ys[r], e.dpi)};
        CopyWholeChars(sheet->szName, sizeof sheet->szName, GlossaryText(e.name));
        layout->pSheet = sheet;
        table.push_back(layout);
    }
}

BOOL CalcStandardCellRects(const PHOTO_LAYOUT& layout, const RECT& page, const RECT& printable,
    const PRINTERCAPS* caps, const PHOTO_SETTINGS* settings, std::vector<RECT>& cells, double firstBoxMm[2])
{
    cells.clear();
    const int C = layout.nColumns, R = layout.nRows;
    if (C <= 0 || R <= 0 || !caps || caps->nPhysicalWidth <= 0 || caps->nPhysicalHeight <= 0 || caps->nDpiX <= 0 ||
        caps->nDpiY <= 0)
        return FALSE;
    const double W = printable.right - printable.left, H = printable.bottom - printable.top;
    // Cells twenty units wide, one unit apart; the outer ones touch the printable edges.
    const double unitX = W / (21.0 * C - 1), unitY = H / (21.0 * R - 1);
    // For 2 columns and W 820, unitX is 820 / 41 = 20 and cellW 400, and 400 + 20 + 400 fills the
    // width.
    const double cellW = 20 * unitX, cellH = 20 * unitY;
    // The largest 4:3 box in a cell.
    double boxW, boxH;
    // In a cell wider than 4:3 the height is the limit: 400 x 200 compares 100 with 66.7 and gives
    // a box of about 266.7 x 200.
    if (cellW / 4 > cellH / 3) {
        boxH = cellH;
        boxW = cellH * 4 / 3;
    } else {
        boxW = cellW;
        boxH = cellW * 3 / 4;
    }
    // Target units per printer pixel: a page drawn 720 wide for 2400 printer pixels gives 0.3.
    const double scaleX = (double)(page.right - page.left) / caps->nPhysicalWidth;
    const double scaleY = (double)(page.bottom - page.top) / caps->nPhysicalHeight;
    if (firstBoxMm) {
        // Taken before a chosen size is applied, so this reports the largest box that fits,
        // converted back through printer pixels to millimetres.
        firstBoxMm[0] = boxW / scaleX / caps->nDpiX * 25.4;
        firstBoxMm[1] = boxH / scaleY / caps->nDpiY * 25.4;
    }
    // A chosen size only ever shrinks the box.
    if (settings && settings->bSize) {
        // Millimetres become printer dots and then target units. Width and height are limited
        // separately, so the box may lose its 4:3 shape.
        double wantW = MmToDots(settings->dWidth, caps->nDpiX) * scaleX;
        double wantH = MmToDots(settings->dHeight, caps->nDpiY) * scaleY;
        if (wantW < boxW)
            boxW = wantW;
        if (wantH < boxH)
            boxH = wantH;
    }
    const double spareX = cellW - boxW, spareY = cellH - boxH;
    // With a grid both ways, the boxes move towards the middle until the
    // gaps across equal the gaps down.
    const double A = spareX + unitX, B = spareY + unitY;
    for (int r = 0; r < R; r++)
        for (int c = 0; c < C; c++) {
            RECT box;
            box.left = printable.left + (LONG)(c * (cellW + unitX)) + (LONG)(spareX / 2);
            box.top = printable.top + (LONG)(r * (cellH + unitY)) + (LONG)(spareY / 2);
            box.right = box.left + (LONG)boxW;
            box.bottom = box.top + (LONG)boxH;
            if (C > 1 && R > 1) {
                // A and B are the gaps between neighbouring boxes across and down. With two
                // columns, A 60 and B 20, the factors 0.5 and -0.5 move the boxes 20 inwards each,
                // and the gap across shrinks from 60 to 20.
                if (A > B)
                    OffsetRect(&box, (LONG)(((C + 1) / 2.0 - (c + 1)) * (A - B)), 0);
                else if (A < B)
                    OffsetRect(&box, 0, (LONG)(((R + 1) / 2.0 - (r + 1)) * (B - A)));
            }
            cells.push_back(box);
        }
    return TRUE;
}

BOOL CalcPrecutCellRects(const PHOTO_LAYOUT& layout, const RECT& page, std::vector<RECT>& cells)
{
    cells.clear();
    const PRECUT_SHEET* sheet = layout.pSheet;
    // Besides missing data this catches zero sheet sizes, which are divisors below.
    if (!sheet || sheet->nSheetWidth <= 0 || sheet->nSheetHeight <= 0 || sheet->nCellCount <= 0 ||
        !sheet->pPositions)
        return FALSE;
    // The sheet is stretched to the whole page, not the printable area, so cells keep their place
    // relative to the paper's corner. On a page 649 wide, a sheet of 2596 dots gives 0.25, and x
    // 336 lands at 84.
    const double scaleX = (double)(page.right - page.left) / sheet->nSheetWidth;
    const double scaleY = (double)(page.bottom - page.top) / sheet->nSheetHeight;
    for (int k = 0; k < sheet->nCellCount; k++) {
        RECT cell;
        cell.left = page.left + (LONG)(sheet->pPositions[k].x * scaleX);
        cell.top = page.top + (LONG)(sheet->pPositions[k].y * scaleY);
        cell.right = cell.left + (LONG)(sheet->nCellWidth * scaleX);
        cell.bottom = cell.top + (LONG)(sheet->nCellHeight * scaleY);
        cells.push_back(cell);
    }
    return TRUE;
}
