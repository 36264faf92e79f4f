/*
 * Works out where things go in the album window, and which file goes to which cell, from plain
 * numbers and without drawing. Three coordinate systems are linked: a cell lies on a page, the
 * page lies with margins on a sheet, and the sheet is scaled into a slot of the window.
 * ComputePageLayout must run before GetCellFrame, which reads its result. MapToPage leads from a
 * window point back to the page, and GetSelectionFrame leads from a page cell out to the window.
 */
#include "albumlayout.h"

namespace {

int Clamp(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

bool Contains(const RECT& r, int x, int y)
{
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

// Greatest font height of size levels 1 to 7, in rising order, which GetSizeLevel depends on.
const LONG kLevelHeights[7] = {90, 110, 120, 160, 200, 260, 420};

}  // namespace

// ---- page template -----------------------------------------------------------

void ComputePageLayout(const WEBALBUM_SETTINGS& settings, SIZE title, SIZE description, WEBALBUM_PAGE_LAYOUT* l)
{
    // Thumbnails of 160 x 120 give cells of 176 x 132 with gaps of 44 and 66. Four columns make a
    // grid of 4 * 176 + 5 * 44 = 924 and, if no text is wider, a page of 974.
    l->nCellWidth = settings.nThumbWidth + settings.nThumbWidth / 10;
    l->nCellHeight = settings.nThumbHeight + settings.nThumbHeight / 10;
    l->nGapX = l->nCellWidth / 4;
    l->nGapY = l->nCellHeight / 2;
    int titleWidth = Clamp(title.cx, 0, WEBALBUM_TEXT_MAX_WIDTH);
    int descriptionWidth = Clamp(description.cx, 0, WEBALBUM_TEXT_MAX_WIDTH);
    l->nTitleHeight = Clamp(title.cy, 0, WEBALBUM_TEXT_MAX_HEIGHT);
    l->nDescriptionHeight = Clamp(description.cy, 0, WEBALBUM_TEXT_MAX_HEIGHT);
    l->nTextWidth = titleWidth > descriptionWidth ? titleWidth : descriptionWidth;
    int columns = settings.nColumns, rows = settings.nRows;
    l->nGridWidth = columns * l->nCellWidth + (columns + 1) * l->nGapX;
    int width = l->nGridWidth >= l->nTextWidth ? l->nGridWidth + 50 : l->nTextWidth;
    // The least width follows from the cell height, so a narrow grid does not make a thin strip.
    // With cells of 176 x 132, one column gives 264 + 50 = 314, below 3 * 132 + 4 * 66 = 660, so
    // the page becomes 710 wide.
    int least = 3 * l->nCellHeight + 4 * l->nGapY;
    if (width < least)
        width = least + 50;
    l->nPageWidth = width < 528 ? 528 : width;
    l->nPageHeight = l->nTitleHeight + l->nDescriptionHeight + (rows + 1) * l->nGapY + rows * l->nCellHeight + 30;
}

RECT GetCellFrame(const WEBALBUM_PAGE_LAYOUT& l, int columns, int position)
{
    // Positions run along the rows: in 4 columns, position 6 is row 1, column 2. Zero columns give
    // the first cell instead of a division by zero.
    int r = columns > 0 ? position / columns : 0, c = columns > 0 ? position % columns : 0;
    int x0 = l.nPageWidth / 2 - l.nGridWidth / 2;
    int x = x0 + l.nGapX + c * (l.nCellWidth + l.nGapX);
    int y = l.nTitleHeight + l.nDescriptionHeight + l.nGapY + r * (l.nCellHeight + l.nGapY);
    RECT frame = {x, y, x + l.nCellWidth, y + l.nCellHeight};
    return frame;
}

// ---- sheet and views ---------------------------------------------------------

SIZE GetSheetSize(int pageWidth, int pageHeight)
{
    SIZE size = {pageWidth + 5, pageHeight + 36};
    return size;
}

RECT FitSheet(const RECT& area, int sheetWidth, int sheetHeight)
{
    RECT fit = {0, 0, 0, 0};
    int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
    // About a tenth of the area stays free on each side. A sheet of 500 x 500 in an area of 1000 x
    // 500 has 800 x 400 to fill, becomes 400 x 400 and starts at 300, 50.
    int shrunkWidth = areaWidth - 2 * (areaWidth / 10), shrunkHeight = areaHeight - 2 * (areaHeight / 10);
    if (sheetWidth <= 0 || sheetHeight <= 0 || shrunkWidth <= 0 || shrunkHeight <= 0)
        return fit;
    long long w, h;
    // Compares the proportions by cross-multiplying in 64 bits, which avoids both rounding and
    // overflow; the side that is tighter sets the scale.
    if ((long long)shrunkWidth * sheetHeight < (long long)sheetWidth * shrunkHeight) {
        w = shrunkWidth;
        h = (long long)sheetHeight * shrunkWidth / sheetWidth;
    } else {
        h = shrunkHeight;
        w = (long long)sheetWidth * shrunkHeight / sheetHeight;
    }
    fit.left = area.left + areaWidth / 2 - (int)w / 2;
    fit.top = area.top + areaHeight / 2 - (int)h / 2;
    fit.right = fit.left + (int)w;
    fit.bottom = fit.top + (int)h;
    return fit;
}

int GetShownPageCount(int mode)
{
    return mode == 0 ? 1 : mode == 1 ? 2 : mode == 2 ? 4 : 0;
}

int GetRenderFirstPage(int mode, int firstPage, int pageCount)
{
    // In the four-page view, a first page among the last two is drawn from page 0 instead; with 3
    // pages this applies to first pages 1 and 2.
    if (mode == 2 && pageCount > 1 && firstPage >= pageCount - 2)
        return 0;
    return firstPage;
}

void GetViewAreas(int mode, int firstPage, int pageCount, const RECT& client, RECT areas[4], int pages[4])
{
    for (int i = 0; i < 4; ++i) {
        SetRectEmpty(&areas[i]);
        pages[i] = -1;
    }
    // Halving right and bottom finds the middle only if the client area starts at 0, 0, as client
    // rectangles do.
    int midX = client.right / 2, midY = client.bottom / 2;
    if (mode == 0) {
        areas[0] = client;
    } else if (mode == 1) {
        SetRect(&areas[0], client.left, client.top, client.right, midY);
        SetRect(&areas[1], client.left, midY, client.right, client.bottom);
    } else if (mode == 2) {
        SetRect(&areas[0], client.left, client.top, midX, midY);
        SetRect(&areas[1], midX, client.top, client.right, midY);
        SetRect(&areas[2], client.left, midY, midX, client.bottom);
        SetRect(&areas[3], midX, midY, client.right, client.bottom);
    }
    int shown = GetShownPageCount(mode);
    for (int i = 0; i < shown; ++i) {
        int page = firstPage + i;
        // Slots without a page get an empty area and page -1, so MapToPage passes over them. Three
        // pages shown from page 0 in the four-page view leave slot 3 empty.
        if (page >= 0 && page < pageCount)
            pages[i] = page;
        else
            SetRectEmpty(&areas[i]);
    }
}

// Puts the focus page last in the view where there are enough pages before it: page 3 gives 2 in
// the two-page view, page 5 gives 2 in the four-page view. A negative page counts as 0.
int GetFirstPageForMode(int mode, int focusPage)
{
    int a = focusPage < 0 ? 0 : focusPage;
    if (mode == 1)
        return a == 0 ? 0 : a - 1;
    if (mode == 2)
        return a >= 4 ? a - 3 : 0;
    return a;
}

// ---- hit testing -------------------------------------------------------------

int MapToPage(const RECT slots[4], int sheetWidth, int sheetHeight, int pageWidth, int pageHeight, int x, int y,
              int* slot, POINT* pagePoint)
{
    *slot = -1;
    // The result is -1 outside all slots, 0 on a sheet but beside its page, and 1 on the page; the
    // page point is written only for 1.
    for (int i = 0; i < 4; ++i) {
        if (slots[i].right > slots[i].left && slots[i].bottom > slots[i].top && Contains(slots[i], x, y)) {
            *slot = i;
            break;
        }
    }
    if (*slot < 0)
        return -1;
    const RECT& s = slots[*slot];
    int sx = (int)((long long)(x - s.left) * sheetWidth / (s.right - s.left));
    int sy = (int)((long long)(y - s.top) * sheetHeight / (s.bottom - s.top));
    RECT page = {WEBALBUM_SHEET_LEFT, WEBALBUM_SHEET_TOP, WEBALBUM_SHEET_LEFT + pageWidth,
                 WEBALBUM_SHEET_TOP + pageHeight};
    if (!Contains(page, sx, sy))
        return 0;
    pagePoint->x = sx - WEBALBUM_SHEET_LEFT;
    pagePoint->y = sy - WEBALBUM_SHEET_TOP;
    return 1;
}

RECT GetSelectionFrame(const RECT& slot, const RECT& cell, int sheetWidth)
{
    RECT frame = {0, 0, 0, 0};
    if (sheetWidth <= 0)
        return frame;
    // The width ratio serves both directions, because FitSheet keeps the sheet's proportions. Left
    // and top are moved in by 2 pixels.
    long long k = slot.right - slot.left;
    frame.left = slot.left + (int)((cell.left + WEBALBUM_SHEET_LEFT) * k / sheetWidth) + 2;
    frame.top = slot.top + (int)((cell.top + WEBALBUM_SHEET_TOP) * k / sheetWidth) + 2;
    frame.right = slot.left + (int)((cell.right + WEBALBUM_SHEET_LEFT) * k / sheetWidth);
    frame.bottom = slot.top + (int)((cell.bottom + WEBALBUM_SHEET_TOP) * k / sheetWidth);
    return frame;
}

// ---- scrolling ---------------------------------------------------------------

int GetScrollMaximum(int pageCount, int mode)
{
    // One page is 100 scroll units, so 7 pages in the four-page view scroll from 0 to 300.
    int rest = pageCount - GetShownPageCount(mode);
    return rest > 0 ? rest * 100 : 0;
}

int GetScrollPosition(int code, int position, int trackPosition, int maximum, int mode)
{
    int shown = GetShownPageCount(mode);
    switch (code) {
    case SB_LINEUP: position -= 100; break;
    case SB_LINEDOWN: position += 100; break;
    case SB_PAGEUP: position -= 100 * shown; break;
    case SB_PAGEDOWN: position += 100 * shown; break;
    case SB_TOP: position = 0; break;
    case SB_BOTTOM: position = maximum; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: position = trackPosition; break;
    default: break;
    }
    return Clamp(position, 0, maximum > 0 ? maximum : 0);
}

// ---- text styles -------------------------------------------------------------

int GetSizeLevel(LONG height)
{
    // Rounds up to the next level: a height of 130 gives level 4. The last level has no upper
    // limit and is therefore left out of the loop.
    for (int i = 0; i < 6; ++i)
        if (height <= kLevelHeights[i])
            return i + 1;
    return 7;
}

LONG GetLevelHeight(int level)
{
    return kLevelHeights[Clamp(level, 1, 7) - 1];
}

int GetTextStyle(BOOL italic, LONG weight)
{
    if (!italic)
        return weight > 400 ? TEXTSTYLE_BOLD : TEXTSTYLE_REGULAR;
    return weight > 400 ? TEXTSTYLE_BOLDITALIC : TEXTSTYLE_ITALIC;
}

void ApplyTextStyle(LOGFONTA* font, int style, int level)
{
    font->lfItalic = (style & TEXTSTYLE_ITALIC) ? 1 : 0;
    font->lfWeight = (style & TEXTSTYLE_BOLD) ? 700 : 400;
    font->lfHeight = GetLevelHeight(level);
}

// ---- where pictures go -------------------------------------------------------

void PlanDropOnCell(const std::vector<int>& kinds, int target, WEBALBUM_DROPPLAN* plan)
{
    plan->placements.clear();
    plan->bTellUnused = FALSE;
    // The target moves on only for pictures. Picture, other file, picture dropped on cell 5 puts
    // files 0 and 2 into cells 5 and 6 and sets bTellUnused.
    int next = target;
    for (size_t d = 0; d < kinds.size(); ++d) {
        if (kinds[d] == WEBALBUM_FILE_PICTURE)
            plan->placements.push_back(WEBALBUM_PLACEMENT{(int)d, next++, TRUE});
        else if (kinds[d] == WEBALBUM_FILE_OTHER)
            plan->bTellUnused = TRUE;
    }
}

void PlanFillFrom(const std::vector<int>& kinds, int start, WEBALBUM_DROPPLAN* plan)
{
    plan->placements.clear();
    plan->bTellUnused = FALSE;
    // Every picture names the same start cell and does not replace: AddImageFile itself moves on
    // past the filled cells, including those filled just before.
    for (size_t d = 0; d < kinds.size(); ++d) {
        if (kinds[d] == WEBALBUM_FILE_PICTURE)
            plan->placements.push_back(WEBALBUM_PLACEMENT{(int)d, start, FALSE});
        else if (kinds[d] == WEBALBUM_FILE_OTHER)
            plan->bTellUnused = TRUE;
    }
}

BOOL PlanReplacesPicture(const WEBALBUM_DROPPLAN& plan, const CWebAlbumModel& model)
{
    // Placements that do not replace are passed over, since they look for an empty cell and cost
    // no picture.
    for (const WEBALBUM_PLACEMENT& p : plan.placements)
        if (p.bReplace && model.CellHasImage(p.nCell))
            return TRUE;
    return FALSE;
}
