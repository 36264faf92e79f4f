// The geometry of the album's layout canvas without its window: the page
// template, the browser sheet around a page, the slots of the one-, two-
// and four-page views, mapping a client point to a page and a cell, the
// scroll bar's steps, tiled background previews, the Text dialog's sizes
// and styles, and where dropped or added pictures go.
//
// Units: page pixels for the template (origin at the page's top left),
// sheet pixels for the sheet (the page lies at (3, 34) in it), client
// pixels for slots. Integer arithmetic throughout; divisions truncate.
#ifndef WEBALBUM_ALBUMLAYOUT_H
#define WEBALBUM_ALBUMLAYOUT_H

#include "albummodel.h"

#include <vector>

// ---- page template ---------------------------------------------------------

struct WEBALBUM_PAGE_LAYOUT {
    int nCellWidth, nCellHeight;    // a cell frame: thumbnail box + a tenth
    int nGapX, nGapY;               // between columns, between rows
    int nGridWidth;                 // the cells with their gaps
    int nPageWidth, nPageHeight;
    int nTextWidth;                 // the wider of title and description
    int nTitleHeight, nDescriptionHeight;
};

// Longest measured title or description that the page makes room for.
const int WEBALBUM_TEXT_MAX_WIDTH = 1600;
const int WEBALBUM_TEXT_MAX_HEIGHT = 800;

// The template for the settings and the measured sizes of the title and
// the description (each limited to 1600 x 800).
void ComputePageLayout(const WEBALBUM_SETTINGS& settings, SIZE title, SIZE description,
                       WEBALBUM_PAGE_LAYOUT* layout);
// The frame of the cell at `position` (0 to rows x columns - 1, row by
// row) on every page.
RECT GetCellFrame(const WEBALBUM_PAGE_LAYOUT& layout, int columns, int position);

// ---- sheet and views -------------------------------------------------------

// The browser window drawn around a page: (page width + 5) x (height + 36),
// the page at (3, 34).
const int WEBALBUM_SHEET_LEFT = 3;
const int WEBALBUM_SHEET_TOP = 34;
SIZE GetSheetSize(int pageWidth, int pageHeight);

// The sheet fitted into the area shrunk by a tenth on each side, keeping
// its proportions, centred in the area.
RECT FitSheet(const RECT& area, int sheetWidth, int sheetHeight);

// 1, 2 and 4 pages for the view modes 0, 1 and 2 (0 for another mode).
int GetShownPageCount(int mode);
// The first page a rendering starts with: in the four-page view an album
// of two or more pages whose first shown page is one of its last two
// starts again at page 0.
int GetRenderFirstPage(int mode, int firstPage, int pageCount);
// The areas of the shown pages in the client area and their page numbers
// (-1 for a slot without a page), starting at `firstPage`.
void GetViewAreas(int mode, int firstPage, int pageCount, const RECT& client, RECT areas[4], int pages[4]);
// The first shown page when the view changes to `mode` around the page
// that has the focus.
int GetFirstPageForMode(int mode, int focusPage);

// ---- hit testing -----------------------------------------------------------

// The slot holding the client point (0 to 3, -1 for none) and the point in
// page pixels when it lies on the page inside the sheet. Result -1 outside
// every slot, 0 in a slot but off the page, 1 on the page.
int MapToPage(const RECT slots[4], int sheetWidth, int sheetHeight, int pageWidth, int pageHeight, int x, int y,
              int* slot, POINT* pagePoint);
// The selection frame of a cell frame drawn in a slot (both directions
// scale by the width ratio).
RECT GetSelectionFrame(const RECT& slot, const RECT& cellFrame, int sheetWidth);

// ---- scrolling -------------------------------------------------------------

// One step per page: the scroll range's top for the album and view.
int GetScrollMaximum(int pageCount, int mode);
// The new position after a WM_VSCROLL code, clamped to 0 to maximum.
int GetScrollPosition(int code, int position, int trackPosition, int maximum, int mode);
// The first shown page of a scroll position.
inline int GetPageOfScrollPosition(int position) { return (position + 50) / 100; }

// ---- text styles -----------------------------------------------------------

// The Text dialog's style list: item data of regular, italic, bold and
// bold italic.
enum { TEXTSTYLE_REGULAR = 64, TEXTSTYLE_ITALIC = 1, TEXTSTYLE_BOLD = 32, TEXTSTYLE_BOLDITALIC = 33 };
// The size levels 1 to 7 (shown as "1" to "7") and their heights in
// tenths of a point: 90, 110, 120, 160, 200, 260, 420.
int GetSizeLevel(LONG height);
LONG GetLevelHeight(int level);
// The style a font is shown with: bold above weight 400.
int GetTextStyle(BOOL italic, LONG weight);
// What OK of the Text dialog writes into a style: italic and weight from
// the style bits, the height of the level.
void ApplyTextStyle(LOGFONTA* font, int style, int level);

// ---- where pictures go -----------------------------------------------------

enum WEBALBUM_FILEKIND {
    WEBALBUM_FILE_PICTURE,
    WEBALBUM_FILE_LINKED_SOUND,     // a sound beside a picture of its name: taken silently
    WEBALBUM_FILE_OTHER             // anything else: said once, skipped
};

struct WEBALBUM_PLACEMENT {
    int nFile;          // index in the list given
    int nCell;          // the start cell of AddImageFile
    BOOL bReplace;
};

struct WEBALBUM_DROPPLAN {
    std::vector<WEBALBUM_PLACEMENT> placements;   // the pictures in order
    BOOL bTellUnused;   // a file that is neither picture nor linked sound
};

// Files dropped on a cell (target: its list index), or added to a cell
// selection from its first cell: the pictures replace the cells from the
// target on, one each; other files take no cell.
void PlanDropOnCell(const std::vector<int>& kinds, int target, WEBALBUM_DROPPLAN* plan);
// Files dropped off the cells or the Add of a page selection: each picture
// takes the first empty cell from `start` on.
void PlanFillFrom(const std::vector<int>& kinds, int start, WEBALBUM_DROPPLAN* plan);
// Whether the plan would replace a picture (the user is asked first).
BOOL PlanReplacesPicture(const WEBALBUM_DROPPLAN& plan, const CWebAlbumModel& model);

#endif
