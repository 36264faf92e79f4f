/*
 * Lays out, previews and prints two kinds of picture page: an index, and a contact sheet with more
 * details beside or below each picture. A settings pane holds the chosen grid, orientation and
 * detail flags and hands the page window a pointer to them. The page window turns them into two
 * sets of cell boxes, one in screen units and one in printer units. Drawing, hit tests and
 * printing then work from those boxes, so they must be laid out again after each change of grid,
 * details or header and footer bands.
 */
#include "indexmode.h"
#include "dialogform.h"
#include "imgutil.h"
#include "printjob.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <fnputil.h>
#include <algorithm>
#include <set>
#include <stdio.h>

// IMPLEMENT_DYNCREATE lets MFC create a class from its CRuntimeClass. CGridSettingView has just
// IMPLEMENT_DYNAMIC, as it is the common base of the two settings panes.
IMPLEMENT_DYNCREATE(CIndexOperationView, CPrintOperationView)
IMPLEMENT_DYNCREATE(CContactOperationView, CPrintOperationView)
IMPLEMENT_DYNAMIC(CGridSettingView, CPrintSettingView)
IMPLEMENT_DYNCREATE(CIndexSettingView, CGridSettingView)
IMPLEMENT_DYNCREATE(CContactSettingView, CGridSettingView)
IMPLEMENT_DYNCREATE(CIndexChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CContactChildFrame, CChildFrame)
IMPLEMENT_DYNCREATE(CIndexMainFrame, CPrintMainFrame)
IMPLEMENT_DYNCREATE(CContactMainFrame, CPrintMainFrame)

namespace {

const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
// Upper limit for both rows and columns of the index, so a page holds at most 12 x 12 = 144 cells.
const int kIndexMax = 12;
// Glossary texts of the detail lines, in their order.
const UINT kDetailNames[DETAIL_COUNT] = {20203, 20499, 20271, 20503, 20023, 20282, 20224, 20314, 20329, 20098};

int Clamp(int value, int low, int high)
{
    return std::min(std::max(value, low), high);
}

// 0.1 inch: the height of a header and of a detail line.
int TenthInch(double dotsPerInch)
{
    // The fraction is dropped: 600 dots per inch give 60, 96 give 9.
    return (int)(0.1 * dotsPerInch);
}

// The largest 4:3 box in `width` x `room`, the width winning a tie.
void FourByThree(double width, double room, double* boxW, double* boxH)
{
    // Compares the size of one 4:3 unit in each direction. With width 200, a room of 180 gives 60
    // >= 50 and a box of 200 x 150; a room of 120 gives 40 < 50 and a box of 160 x 120.
    if (room / 3 >= width / 4) {
        *boxW = width;
        *boxH = width * 3 / 4;
    } else {
        *boxH = room;
        *boxW = room * 4 / 3;
    }
}

// The side of the square a listed picture is previewed in.
const int kPreviewSide = 180;

// Cells of a page and detail lines of a cell, for the index's and the
// contact sheet's settings alike; 0 without settings.
template <class Settings>
int GridCellCount(const Settings* settings)
{
    // Callers that divide by the cell count test it for 0 first, so an unusable grid has to end up
    // as 0 and not as a negative product.
    if (!settings || settings->nColumns <= 0 || settings->nRows <= 0)
        return 0;
    return settings->nColumns * settings->nRows;
}

template <class Settings>
int GridDetailLineCount(const Settings* settings)
{
    // Counts the flags that are on, not the lines a picture really fills. Room is reserved alike
    // in each cell, even where a picture has no date.
    return settings ? CountDetails(settings->bDetails) : 0;
}

// The boxW x boxH box of the cell in row r and column c of a grid: centred
// across the cell and in the `room` above its detail lines.
RECT GridBox(const PRINTGRID& grid, int r, int c, double boxW, double boxH, double room)
{
    RECT box;
    // The cast applies to the difference before the halving, so this is an integer division: a 200
    // wide cell with a 160 wide box leaves 40 and shifts the box by 20.
    box.left = grid.CellLeft(c) + (int)(grid.cellW - boxW) / 2;
    box.top = grid.CellTop(r) + (int)(room - boxH) / 2;
    box.right = box.left + (int)boxW;
    box.bottom = box.top + (int)boxH;
    return box;
}

// The printable area less the header and footer bands that are enabled.
RECT TextFreeArea(const RECT& printable, const HEADERFOOTER* header, const HEADERFOOTER* footer, int height)
{
    // Works on a copy, so the caller's printable area stays whole for drawing the header and
    // footer in it.
    RECT area = printable;
    if (header && header->bEnable)
        area.top += height;
    if (footer && footer->bEnable)
        area.bottom -= height;
    return area;
}

// A picture whole and centred in its box.
void DrawFitted(HDC dc, const RECT& box, const BITMAPINFO* header, const void* pixels, BOOL printer)
{
    // A top-down DIB has a negative biHeight, hence abs. An empty picture is left out before any
    // scaling is worked out from its size.
    RECT picture = {0, 0, header->bmiHeader.biWidth, abs(header->bmiHeader.biHeight)};
    if (picture.right <= 0 || picture.bottom <= 0)
        return;
    RECT to, from;
    // FitImageRect yields the target and source rectangles. The printer path passes both on, while
    // the preview path takes the whole picture as its source.
    FitImageRect(box, picture, &to, &from);
    if (printer)   // 24-bit pixels, as in Photo print
        StretchDibBanded(dc, to, from, pixels, header, DIB_RGB_COLORS, SRCCOPY, TRUE, TRUE, TRUE);
    else
        StretchDIBits(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, 0, 0, picture.right,
                      picture.bottom, pixels, header, DIB_RGB_COLORS, SRCCOPY);
}

// One detail line, on one line with an ellipsis when too long.
void DrawLine(HDC dc, const RECT& rect, const char* text, UINT align)
{
    // DrawTextA takes a non-const rectangle, so it gets a copy. DT_NOPREFIX keeps an ampersand in
    // a file name from turning into an underline.
    RECT r = rect;
    DrawTextA(dc, text, -1, &r, align | DT_SINGLELINE | DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_NOCLIP | DT_NOPREFIX);
}

CString ShootingDate(const PRINTIMAGE* info)
{
    // Without a date the result is an empty string, so nothing is parsed and the caller can test
    // for it.
    if (info->details.strDate.IsEmpty())
        return CString();
    COleDateTime when = ParseExifDate(info->details.strDate);
    return FormatDateTime(&when, TRUE);
}

// A font selected into a DC for the life of the object.
class CSelectedFont {
public:
    // Height 0 or a failed font creation leaves m_ok false and the DC's font as it was, so users
    // must check Ok() before drawing. Background mode and text colour are set in either case and
    // are not put back by the destructor.
    CSelectedFont(CPrintPageWnd* page, HDC dc, int height) : m_dc(dc), m_old(NULL)
    {
        m_ok = height > 0 && page->CreateHeaderFont(&m_font, height, FW_NORMAL, FALSE);
        if (m_ok)
            m_old = SelectObject(dc, (HFONT)m_font.GetSafeHandle());
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(0, 0, 0));
    }
    ~CSelectedFont()
    {
        // The destructor body runs before m_font is destroyed, so the font is out of the DC by the
        // time its handle is deleted.
        if (m_old)
            SelectObject(m_dc, m_old);
    }
    BOOL Ok() const { return m_ok; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
    CFont m_font;
    BOOL m_ok;
};

}  // namespace

void InitIndexSettings(INDEX_SETTINGS* settings)
{
    *settings = INDEX_SETTINGS();
    // The starting grid of 4 columns by 6 rows gives 24 pictures a page.
    settings->nOrientation = DMORIENT_PORTRAIT;
    settings->nColumns = 4;
    settings->nRows = 6;
}

void InitContactSettings(CONTACT_SETTINGS* settings)
{
    *settings = CONTACT_SETTINGS();
    // One column selects the list layout in CContactPageWnd::CalcCells, so a new contact sheet
    // starts with three rows, each with its details beside the picture.
    settings->nOrientation = DMORIENT_PORTRAIT;
    settings->nColumns = 1;
    settings->nRows = 3;
}

int CountDetails(const BYTE* details)
{
    // Any non-zero byte counts as one line. The array must hold DETAIL_COUNT entries.
    int count = 0;
    for (int i = 0; i < DETAIL_COUNT; ++i)
        count += details[i] ? 1 : 0;
    return count;
}

// Draws one visible page of the preview for both page windows. The `details` pointer also selects
// the class the page is cast to: NULL means CIndexPageWnd, anything else CContactPageWnd. The
// casts are unchecked, so each caller must pass the form that belongs to its own class.
BOOL DrawGridPage(CPrintPageWnd* page, CDC* dc, int slot, const std::vector<RECT>& boxes,
                  const std::vector<RECT>* details)
{
    const PRINTERCAPS* caps = page->GetCurrentCaps();
    if (!caps)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    // COLORONCOLOR drops pixel rows and columns instead of averaging them, which is quick enough
    // for redrawing; printing uses HALFTONE.
    SetStretchBltMode(hdc, COLORONCOLOR);
    // `slot` counts from the first visible page, while cells and headers need the absolute page
    // number: slot 1 with page 3 first is page 4.
    int at = page->GetFirstVisiblePage() + slot;
    // The text height follows the zoom: a scale of 0.25 at 600 dots per inch gives 150 and so a
    // line of 15 pixels. LayoutCells uses the same formula, and the two must agree for the text to
    // fit the room kept for it.
    int text = TenthInch((int)(page->GetScale() * caps->nDpiY));
    page->DrawHeaderFooter(dc, page->GetScreenPrintableRect(), text, at);
    int first = page->FirstCellOfPage(at);
    for (size_t i = 0; i < boxes.size(); ++i) {
        int image = page->GetImageAtCell(first + (int)i);
        page->DrawCellFrame(dc, boxes[i], image >= 0, FALSE);
        PRINTIMAGE* info = page->GetImage(image);
        // A cell without a picture, or whose preview is not there, keeps its frame but gets
        // neither picture nor details.
        if (!info || !info->pPreviewBits)
            continue;
        DrawFitted(hdc, boxes[i], &info->bmiPreview, info->pPreviewBits, FALSE);
        if (details) {
            if (i < details->size())
                static_cast<CContactPageWnd*>(page)->DrawDetails(dc, (*details)[i], image, text);
        } else {
            static_cast<CIndexPageWnd*>(page)->DrawDetails(dc, boxes[i], image, text);
        }
    }
    // Selection frames come in a second pass, so that no picture or frame of a neighbouring cell
    // is painted over them.
    for (size_t i = 0; i < boxes.size(); ++i)
        if (page->IsCellSelected(first + (int)i))
            page->DrawCellFrame(dc, boxes[i], TRUE, TRUE);
    return TRUE;
}

// Divides the area into units, with 20 for a cell and 1 for the gap between two cells. Four
// columns need 4 x 21 - 1 = 83 units, so a width of 830 gives units of 10, cells of 200 and gaps
// of 10: 4 x 200 + 3 x 10 = 830. No gap is left at the outer edges. Sizes stay in doubles so that
// rounding does not add up across the page.
BOOL CalcPrintGrid(const RECT& area, int columns, int rows, PRINTGRID* grid)
{
    if (columns <= 0 || rows <= 0)
        return FALSE;
    double W = area.right - area.left, H = area.bottom - area.top;
    grid->unitX = W / (21.0 * columns - 1);
    grid->unitY = H / (21.0 * rows - 1);
    grid->cellW = 20 * grid->unitX;
    grid->cellH = 20 * grid->unitY;
    grid->left = area.left;
    grid->top = area.top;
    return TRUE;
}

// ---- Index page window ------------------------------------------------------

CIndexPageWnd::CIndexPageWnd() : CPrintPageWnd(TRUE, FALSE), m_pSettings(NULL) {}

void CIndexPageWnd::GetPreviewSize(int* width, int* height)
{
    *width = *height = kPreviewSide;
}

int CIndexPageWnd::GetCellsPerPage()
{
    return GridCellCount(m_pSettings);
}

BOOL CIndexPageWnd::SetIndexSettings(const INDEX_SETTINGS* settings)
{
    // The pointer is kept, not a copy. The settings must outlive their use here, and a change the
    // pane makes to them is seen by this window at once, before the layout is redone.
    m_pSettings = settings;
    if (!RecalcLayout()) {
        // With no valid layout, old boxes would still answer hit tests and be drawn, so they are
        // dropped.
        m_previewBoxes.clear();
        m_printerBoxes.clear();
    }
    // A new grid or a switch of the same-picture mode changes how many pages the pictures need.
    UpdatePageCount();
    return TRUE;
}

int CIndexPageWnd::GetDetailLineCount()
{
    return GridDetailLineCount(m_pSettings);
}

BOOL CIndexPageWnd::GetDetailLineRect(int line, const RECT& box, int lineHeight, RECT* rect)
{
    rect->left = box.left;
    rect->right = box.right;
    rect->top = box.bottom + line * lineHeight;
    rect->bottom = rect->top + lineHeight;
    return TRUE;
}

BOOL CIndexPageWnd::CalcCells(const RECT& printable, std::vector<RECT>& boxes, int headerHeight, int lineHeight)
{
    boxes.clear();
    PRINTGRID grid;
    if (!m_pSettings ||
        !CalcPrintGrid(TextFreeArea(printable, m_pHeader, m_pFooter, headerHeight), m_pSettings->nColumns,
                       m_pSettings->nRows, &grid))
        return FALSE;
    // The detail lines are taken off the cell height first. The box is then centred in what
    // remains, so its bottom plus the lines stays inside the cell.
    double room = grid.cellH - lineHeight * GetDetailLineCount();
    double boxW, boxH;
    FourByThree(grid.cellW, room, &boxW, &boxH);
    // Row by row, so the box at r * columns + c belongs to that cell of the page. Drawing and
    // printing use this index to find the picture.
    for (int r = 0; r < m_pSettings->nRows; ++r)
        for (int c = 0; c < m_pSettings->nColumns; ++c)
            boxes.push_back(GridBox(grid, r, c, boxW, boxH, room));
    return TRUE;
}

BOOL CIndexPageWnd::LayoutCells()
{
    m_previewBoxes.clear();
    m_printerBoxes.clear();
    const PRINTERCAPS* caps = GetCurrentCaps();
    // The layout needs settings, a paper size on screen and printer data. The boxes are already
    // cleared here, so a failure leaves none from before.
    if (!m_pSettings || IsRectEmpty(&m_rcPaperScreen) || !caps)
        return FALSE;
    int preview = TenthInch((int)(GetScale() * caps->nDpiY));
    int printer = TenthInch(caps->nDpiY);
    // Both sets are calculated before the results are joined, so a failure of one does not keep
    // the other from being filled.
    BOOL a = CalcCells(m_rcPrintableScreen, m_previewBoxes, preview, preview);
    BOOL b = CalcCells(m_rcPrintablePrinter, m_printerBoxes, printer, printer);
    return a || b;
}

void CIndexPageWnd::UpdatePageCount()
{
    int perPage = GetCellsPerPage();
    int count;
    // With the same picture in all cells of a page, each picture takes a page of its own.
    // Otherwise the division rounds up: 25 pictures at 24 a page give (25 + 23) / 24 = 2. No
    // pictures still leave one page.
    if (IsSameImage())
        count = GetImageCount();
    else
        count = perPage > 0 ? (GetImageCount() + perPage - 1) / perPage : 1;
    count = std::max(count, 1);
    if (count != m_nPageCount) {
        m_nPageCount = count;
        UpdateScrollRange();
    }
    // After a removal the first visible page may lie past the end, so the view is moved back to
    // the last page.
    if (m_nFirstPage > m_nPageCount - 1)
        ScrollToPage(m_nPageCount - 1);
    Redraw();
}

int CIndexPageWnd::AddFiles(const CStringList& paths, int, int)
{
    // Always after the last picture, never into a given cell.
    return CPrintPageWnd::AddFiles(paths, -1, -1);
}

int CIndexPageWnd::AddImage(const char* path, int, int)
{
    // The position arguments are not used: the cell comes from GetNextFreeCell, and the page count
    // is brought up to date since the new picture may need another page.
    int image = RegisterImage(path);
    if (image < 0)
        return -1;
    GetImage(image)->nCell = GetNextFreeCell(0);
    UpdatePageCount();
    return image;
}

int CIndexPageWnd::GetImageAtCell(int cell)
{
    if (!IsSameImage())
        return CPrintPageWnd::GetImageAtCell(cell);
    int perPage = GetCellsPerPage();
    if (cell < 0 || perPage <= 0)
        return -1;
    // The picture number equals the page number in this mode: at 24 cells a page, cells 24 to 47
    // show picture 1. Pages past the last picture give -1.
    int image = cell / perPage;
    return image < GetImageCount() ? image : -1;
}

BOOL CIndexPageWnd::IsPageEmpty(int page)
{
    if (!IsSameImage())
        return CPrintPageWnd::IsPageEmpty(page);
    // The cells of a page share one picture here, so the first cell speaks for the whole page.
    return GetImageAtCell(FirstCellOfPage(page)) < 0;
}

int CIndexPageWnd::GetProgressTotal()
{
    // Counts printed cells, not pictures, in the same-picture mode: 3 pages of 24 cells make 72
    // steps.
    return IsSameImage() ? GetCellsPerPage() * m_nPageCount : GetImageCount();
}

// In the same-picture mode a selected cell stands for its whole page. The set reduces several
// selected cells of one page to a single removal, since a second one would take away the next
// picture.
BOOL CIndexPageWnd::RemoveSelectedImages()
{
    if (!IsSameImage()) {
        BOOL removed = CPrintPageWnd::RemoveSelectedImages();
        UpdatePageCount();
        return removed;
    }
    // One removal per page, from the last page up so no page is renumbered
    // before its turn.
    std::set<int> pages;
    for (int cell : m_selectedCells)
        if (IsValidPage(PageOfCell(cell)))
            pages.insert(PageOfCell(cell));
    // The page numbers are saved by now. Cell numbers would point at other pictures once pages are
    // removed.
    m_selectedCells.clear();
    int removed = 0;
    for (auto it = pages.rbegin(); it != pages.rend(); ++it)
        removed += RemovePage(*it) ? 1 : 0;
    UpdatePageCount();
    return removed > 0;
}

// In the same-picture mode a page goes by removing its picture, after which the later pictures
// move up a page.
BOOL CIndexPageWnd::RemovePage(int page)
{
    if (!IsSameImage()) {
        BOOL removed = CPrintPageWnd::RemovePage(page);
        UpdatePageCount();
        return removed;
    }
    if (!IsValidPage(page))
        return FALSE;
    int image = GetImageAtCell(FirstCellOfPage(page));
    if (image >= 0)
        RemoveImage(image, FALSE);
    // One page stays even when the last picture goes.
    m_nPageCount = std::max(1, m_nPageCount - 1);
    // Removing page 2 of 0 to 2 leaves two pages, so 2 is no longer a valid number and leaves the
    // selection. A page further up keeps its number, which now means the page that followed it.
    if (page >= m_nPageCount)
        m_selectedPages.erase(std::remove(m_selectedPages.begin(), m_selectedPages.end(), page),
                              m_selectedPages.end());
    UpdatePageCount();
    return TRUE;
}

int CIndexPageWnd::HitTestCell(int x, int y)
{
    return HitTestCellBoxes(this, m_previewBoxes, x, y);
}

BOOL CIndexPageWnd::GetCellRect(int cell, RECT* rect)
{
    return GetCellBoxRect(this, m_previewBoxes, cell, rect);
}

BOOL CIndexPageWnd::DrawDetails(CDC* dc, const RECT& box, int image, int lineHeight)
{
    PRINTIMAGE* info = GetImage(image);
    // Returns before a font is created when there is nothing to write.
    if (!info || !m_pSettings || GetDetailLineCount() == 0)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    CSelectedFont font(this, hdc, lineHeight);
    if (!font.Ok())
        return FALSE;
    int line = 0;
    RECT r;
    if (m_pSettings->bDetails[DETAIL_FILENAME]) {
        GetDetailLineRect(line++, box, lineHeight, &r);
        DrawLine(hdc, r, info->strFileName, DT_CENTER);
    }
    if (m_pSettings->bDetails[DETAIL_DATE] && !info->details.strDate.IsEmpty()) {
        GetDetailLineRect(line++, box, lineHeight, &r);
        DrawLine(hdc, r, ShootingDate(info), DT_CENTER);
    }
    return TRUE;
}

BOOL CIndexPageWnd::DrawPageContents(CDC* dc, int slot)
{
    return DrawGridPage(this, dc, slot, m_previewBoxes, NULL);
}

BOOL CIndexPageWnd::PrintPageContents(CDC* dc, int page, const RECT& printable)
{
    const PRINTERCAPS* caps = GetCurrentCaps();
    if (!caps)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    int first = FirstCellOfPage(page);
    BITMAPINFO shared = {};
    const BYTE* sharedPixels = NULL;
    HBITMAP sharedPicture = NULL;
    if (IsSameImage()) {
        // The decode is sized to the first printer box. Without a picture or boxes there is
        // nothing to decode, and the page is reported as failed unless DibBits yields pixels.
        int image = GetImageAtCell(first);
        // The boxes of a page are alike: one decode serves them all.
        sharedPicture = image >= 0 && !m_printerBoxes.empty() ? GetImageBitmap(image, &m_printerBoxes[0]) : NULL;
        if (!DibBits(sharedPicture, &shared, &sharedPixels)) {
            if (sharedPicture)
                DeleteObject(sharedPicture);
            return FALSE;
        }
    }
    int text = TenthInch(caps->nDpiY);
    DrawHeaderFooter(dc, printable, text, page);
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, HALFTONE);
    // In the other mode `shared` is empty and sharedPixels NULL, so the pictures come from
    // PrintCellPictures cell by cell. The callback index `i` matches m_printerBoxes.
    PrintCellPictures(this, page, m_printerBoxes, FALSE, &shared, sharedPixels,
                      [&](size_t i, int image, const BITMAPINFO* header, const BYTE* pixels) {
                          DrawFitted(hdc, m_printerBoxes[i], header, pixels, TRUE);
                          DrawDetails(dc, m_printerBoxes[i], image, text);
                      });
    // sharedPixels came from this bitmap, so it is deleted after the last cell is printed and not
    // before.
    if (sharedPicture)
        DeleteObject(sharedPicture);
    return TRUE;
}

// ---- Contact page window ----------------------------------------------------

CContactPageWnd::CContactPageWnd() : CPrintPageWnd(TRUE, TRUE), m_pSettings(NULL), m_bList(FALSE) {}

void CContactPageWnd::GetPreviewSize(int* width, int* height)
{
    *width = *height = kPreviewSide;
}

int CContactPageWnd::GetCellsPerPage()
{
    return GridCellCount(m_pSettings);
}

BOOL CContactPageWnd::SetContactSettings(const CONTACT_SETTINGS* settings)
{
    // Keeps the pane's pointer, as the index does, but leaves the page count alone:
    // CContactSettingView calls FitPageCount itself when the grid changes.
    m_pSettings = settings;
    if (!RecalcLayout()) {
        m_previewBoxes.clear();
        m_printerBoxes.clear();
        m_previewTexts.clear();
        m_printerTexts.clear();
    }
    return TRUE;
}

int CContactPageWnd::GetDetailLineCount()
{
    return GridDetailLineCount(m_pSettings);
}

// Fills `boxes` and `texts` in step, one entry each per cell, so that one index serves both. More
// than one column gives a grid with the details below the picture; a single column gives a list
// with the details to the right.
BOOL CContactPageWnd::CalcCells(const RECT& printable, std::vector<RECT>& boxes, std::vector<RECT>& texts,
                                int headerHeight, int lineHeight)
{
    boxes.clear();
    texts.clear();
    PRINTGRID grid;
    RECT area = TextFreeArea(printable, m_pHeader, m_pFooter, headerHeight);
    if (!m_pSettings || !CalcPrintGrid(area, m_pSettings->nColumns, m_pSettings->nRows, &grid))
        return FALSE;
    int textHeight = lineHeight * GetDetailLineCount();
    if (m_pSettings->nColumns > 1) {
        double room = grid.cellH - textHeight;
        double boxW, boxH;
        FourByThree(grid.cellW, room, &boxW, &boxH);
        for (int r = 0; r < m_pSettings->nRows; ++r)
            for (int c = 0; c < m_pSettings->nColumns; ++c) {
                RECT box = GridBox(grid, r, c, boxW, boxH, room);
                // The text block spans the full cell width, not just the picture, and starts one
                // unit below the box.
                RECT text = {grid.CellLeft(c), box.bottom + 1, grid.CellLeft(c) + (int)grid.cellW,
                             box.bottom + 1 + textHeight};
                boxes.push_back(box);
                texts.push_back(text);
            }
        return TRUE;
    }
    // A list: the picture in the left half of its row, the details beside it.
    int half = (area.right - area.left) / 2;
    double boxW, boxH;
    // Chooses the side that limits the 4:3 box. With half = 400 and a row 240 high, 100 > 80 and
    // the box is 320 x 240; with a row 360 high, 100 is below 120 and the box is 400 x 300.
    if (half / 4.0 > grid.cellH / 3) {
        boxH = grid.cellH;
        boxW = grid.cellH * 4 / 3;
    } else {
        boxW = half;
        boxH = half * 3.0 / 4;
    }
    for (int r = 0; r < m_pSettings->nRows; ++r) {
        int rowTop = grid.CellTop(r);
        RECT box;
        box.left = area.left + (int)(half - boxW) / 2;
        box.top = rowTop + (int)(grid.cellH - boxH) / 2;
        box.right = box.left + (int)boxW;
        box.bottom = box.top + (int)boxH;
        RECT text;
        // One line height separates the picture's half from the text.
        text.left = area.left + half + lineHeight;
        text.right = text.left + half;
        // Centres the lines in the row: 240 high with three lines of 20 leaves 180, so the text
        // starts 90 below the row's top.
        text.top = rowTop + ((int)grid.cellH - textHeight) / 2;
        text.bottom = text.top + textHeight;
        boxes.push_back(box);
        texts.push_back(text);
    }
    return TRUE;
}

BOOL CContactPageWnd::LayoutCells()
{
    m_previewBoxes.clear();
    m_printerBoxes.clear();
    m_previewTexts.clear();
    m_printerTexts.clear();
    const PRINTERCAPS* caps = GetCurrentCaps();
    if (!m_pSettings || IsRectEmpty(&m_rcPaperScreen) || !caps)
        return FALSE;
    // DrawDetailLine reads this to align the text left in a list and centred in a grid. It changes
    // together with the boxes, so text and layout stay matched.
    m_bList = m_pSettings->nColumns == 1;
    int preview = TenthInch((int)(GetScale() * caps->nDpiY));
    int printer = TenthInch(caps->nDpiY);
    BOOL a = CalcCells(m_rcPrintableScreen, m_previewBoxes, m_previewTexts, preview, preview);
    BOOL b = CalcCells(m_rcPrintablePrinter, m_printerBoxes, m_printerTexts, printer, printer);
    return a || b;
}

BOOL CContactPageWnd::DrawDetailLine(CDC* dc, const RECT& block, int lineHeight, int line, const char* text)
{
    // FALSE tells the caller that the line was not used, so that the next detail can take it and
    // no gap appears.
    if (!text || !*text)
        return FALSE;
    RECT r = {block.left, block.top + line * lineHeight, block.right, block.top + (line + 1) * lineHeight};
    DrawLine(dc->GetSafeHdc(), r, text, m_bList ? DT_LEFT : DT_CENTER);
    return TRUE;
}

BOOL CContactPageWnd::DrawDetails(CDC* dc, const RECT& block, int image, int lineHeight)
{
    PRINTIMAGE* info = GetImage(image);
    if (!info || !m_pSettings || GetDetailLineCount() == 0)
        return FALSE;
    CSelectedFont font(this, dc->GetSafeHdc(), lineHeight);
    if (!font.Ok())
        return FALSE;
    const BYTE* on = m_pSettings->bDetails;
    int line = 0;
    if (on[DETAIL_FILENAME]) {
        // The name's line is kept even when the name is empty.
        DrawDetailLine(dc, block, lineHeight, line, info->strFileName);
        ++line;
    }
    if (on[DETAIL_DATE] && !info->details.strDate.IsEmpty()) {
        CString date = ShootingDate(info);
        // The formatted date may still be empty, so the line counts only if something was drawn.
        if (DrawDetailLine(dc, block, lineHeight, line, date))
            ++line;
    }
    if (on[DETAIL_SIZE]) {
        // Two 32-bit numbers take at most 11 characters each, so 48 bytes hold them with the " x "
        // and the end mark.
        char size[48];
        snprintf(size, sizeof size, "%d x %d", info->nWidth, info->nHeight);
        DrawDetailLine(dc, block, lineHeight, line++, size);
    }
    // The order must follow the DETAIL_ constants from DETAIL_SHUTTER on: entry k is governed by
    // flag DETAIL_SHUTTER + k, so strISO at k = 2 belongs to DETAIL_SHUTTER + 2. A new detail
    // among them needs its place here and in kDetailNames.
    const CString* texts[] = {&info->details.strExposure, &info->details.strAperture, &info->details.strISO,
                              &info->details.strFocal35,  &info->details.strMaker,    &info->details.strModel,
                              &info->details.strComment};
    for (int k = 0; k < 7; ++k)
        if (on[DETAIL_SHUTTER + k] && DrawDetailLine(dc, block, lineHeight, line, *texts[k]))
            ++line;
    return TRUE;
}

int CContactPageWnd::HitTestCell(int x, int y)
{
    return HitTestCellBoxes(this, m_previewBoxes, x, y);
}

BOOL CContactPageWnd::GetCellRect(int cell, RECT* rect)
{
    return GetCellBoxRect(this, m_previewBoxes, cell, rect);
}

BOOL CContactPageWnd::DrawPageContents(CDC* dc, int slot)
{
    return DrawGridPage(this, dc, slot, m_previewBoxes, &m_previewTexts);
}

BOOL CContactPageWnd::PrintPageContents(CDC* dc, int page, const RECT& printable)
{
    const PRINTERCAPS* caps = GetCurrentCaps();
    if (!caps)
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    int text = TenthInch(caps->nDpiY);
    DrawHeaderFooter(dc, printable, text, page);
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, HALFTONE);
    // No shared picture is passed, as each cell has its own. The details go into the text block
    // with the same index as the picture box.
    PrintCellPictures(this, page, m_printerBoxes, FALSE, NULL, NULL,
                      [&](size_t i, int image, const BITMAPINFO* header, const BYTE* pixels) {
                          DrawFitted(hdc, m_printerBoxes[i], header, pixels, TRUE);
                          DrawDetails(dc, m_printerTexts[i], image, text);
                      });
    return TRUE;
}

// ---- Operation views --------------------------------------------------------

CPrintPageWnd* CIndexOperationView::CreatePageWnd()
{
    // An existing page window is reused, so a repeated call creates no second one.
    return m_pPageWnd ? m_pPageWnd : CreateModePageWnd<CIndexPageWnd>(this);
}

int CIndexOperationView::OnCreateView()
{
    int result = CPrintOperationView::OnCreateView();
    // Index pages follow the pictures: no page is added by hand.
    if (m_wndAddPage.GetSafeHwnd())
        m_wndAddPage.ShowWindow(SW_HIDE);
    return result;
}

BOOL CIndexOperationView::SetIndexSettings(const INDEX_SETTINGS* settings)
{
    // Gives NULL both before the page window exists and when it is of another class; the result is
    // then FALSE and the settings are not taken.
    CIndexPageWnd* page = dynamic_cast<CIndexPageWnd*>(m_pPageWnd);
    return page && page->SetIndexSettings(settings);
}

CPrintPageWnd* CContactOperationView::CreatePageWnd()
{
    return m_pPageWnd ? m_pPageWnd : CreateModePageWnd<CContactPageWnd>(this);
}

// ---- Frames -----------------------------------------------------------------

BOOL CIndexMainFrame::SetLayout(const INDEX_SETTINGS* settings)
{
    CIndexOperationView* view = DYNAMIC_DOWNCAST(CIndexOperationView, GetOperationView());
    return settings && view && view->SetIndexSettings(settings);
}

BOOL CIndexMainFrame::OnCreateClient(LPCREATESTRUCT cs, CCreateContext* context)
{
    // The base class must come first, as the splitter panes have to exist before their widths are
    // set. The left pane starts at the default width but never below its minimum of 225.
    if (!CPrintMainFrame::OnCreateClient(cs, context))
        return FALSE;
    m_wndSplitter.SetColMinWidth(0, 225);
    m_wndSplitter.SetColMinWidth(1, 565);
    m_wndSplitter.SetColumnInfo(0, std::max(CKemFnpSplitterWnd::GetDefaultLeftWidth(), 225), 225);
    return TRUE;
}

LRESULT CIndexMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The base class handles the message while the arguments are evaluated, so the caption helper
    // runs after it and receives its result.
    return CaptionImageOnCreate(message, CPrintMainFrame::WindowProc(message, wParam, lParam), 7);
}

LRESULT CContactMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return CaptionImageOnCreate(message, CPrintMainFrame::WindowProc(message, wParam, lParam), 10);
}

// ---- Settings panes ---------------------------------------------------------

CGridSettingView::CGridSettingView() : m_bQuiet(FALSE) {}

void CGridSettingView::CreateOrientation(int orientation)
{
    const DWORD button = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndOrientationGroup.CreateKem(GlossaryText(20386), CRect(7, 13, 205, 77), this, (UINT)-1);
    // WS_GROUP on the first button alone joins the two into one radio group, so choosing one
    // clears the other.
    m_wndPortrait.CreateKem(GlossaryText(20413), CRect(13, 33, 96, 49), this, IDC_GRID_PORTRAIT, KEMBS_RADIO,
                            button | WS_GROUP);
    m_wndLandscape.CreateKem(GlossaryText(20287), CRect(13, 53, 96, 69), this, IDC_GRID_LANDSCAPE, KEMBS_RADIO,
                             button);
    (orientation == DMORIENT_LANDSCAPE ? m_wndLandscape : m_wndPortrait).SetCheck(1);
}

int CGridSettingView::OnCreateView()
{
    CPrintSettingView::OnCreateView();
    // The edits show their first values without taking them as typed.
    m_bQuiet = TRUE;
    BOOL created = CreateControls();
    m_bQuiet = FALSE;
    if (!created)
        return -1;
    // The header, footer and layout are applied once at the start, so the page matches the pane
    // before the user touches anything.
    OnHeaderFooterBox(TRUE);
    OnHeaderFooterBox(FALSE);
    ApplyHeaderFooter();
    ApplySettings();
    return 0;
}

void CGridSettingView::CreateGridEdits(int left, int top, int limit)
{
    CFont* font = KemGetFont(NULL, 12, 0, FALSE);
    m_wndRowsLabel.Create(GlossaryText(20458), kChild | SS_RIGHT | SS_NOPREFIX, CRect(12, top + 3, left - 4, top + 19),
                          this);
    m_wndRowsLabel.SetFont(font, FALSE);
    m_wndColumnsLabel.Create(GlossaryText(20097), kChild | SS_RIGHT | SS_NOPREFIX,
                             CRect(12, top + 31, left - 4, top + 47), this);
    m_wndColumnsLabel.SetFont(font, FALSE);
    m_wndRows.CreateKem(left, top, 55, this, IDC_GRID_ROWS, kChild | WS_TABSTOP | ES_RIGHT);
    m_wndColumns.CreateKem(left, top + 28, 55, this, IDC_GRID_COLUMNS, kChild | WS_TABSTOP | ES_RIGHT);
    // The limit is in characters: two digits for the index, whose values go up to 12, and one for
    // the contact sheet, which stops at 4.
    m_wndRows.SetLimitText(limit);
    m_wndColumns.SetLimitText(limit);
}

void CGridSettingView::CreateDetails(int count, int top)
{
    // The ids run on from IDC_DETAIL_FIRST in the order of the detail flags; ReadDetails and
    // OnWndMsg rely on this. `count` may not exceed DETAIL_COUNT, the length of kDetailNames.
    for (int i = 0; i < count; ++i)
        m_wndDetails[i].CreateKem(GlossaryText(kDetailNames[i]), CRect(17, top + 19 * i, 195, top + 19 * i + 16),
                                  this, IDC_DETAIL_FIRST + i, KEMBS_CHECKBOX, KEM_BUTTON_STYLE | WS_TABSTOP);
}

void CGridSettingView::CreateHeaderFooter(int checkTop, int buttonTop, int step)
{
    const DWORD button = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndHeader.CreateKem(GlossaryText(20253), CRect(17, checkTop, 100, checkTop + 16), this, IDC_SET_HEADER,
                          KEMBS_CHECKBOX, button);
    m_wndFooter.CreateKem(GlossaryText(20227), CRect(17, checkTop + step, 100, checkTop + step + 16), this,
                          IDC_SET_FOOTER, KEMBS_CHECKBOX, button);
    tagKemImageListIndex icon = {{NULL, "KEMUIB_ICON16", 16, 16}, 1};
    m_wndHeaderSettings.CreateKem("", CPoint(103, buttonTop), 70, this, IDC_SET_HEADERSETTINGS, KEMBS_PUSH, button);
    m_wndHeaderSettings.SetImage(&icon);
    m_wndFooterSettings.CreateKem("", CPoint(103, buttonTop + step), 70, this, IDC_SET_FOOTERSETTINGS, KEMBS_PUSH,
                                  button);
    m_wndFooterSettings.SetImage(&icon);
}

BOOL CGridSettingView::ReadDetails(BYTE* details)
{
    BOOL changed = FALSE;
    for (int i = 0; i < DETAIL_COUNT; ++i) {
        CWnd* box = GetDlgItem(IDC_DETAIL_FIRST + i);
        // A detail without a checkbox in this pane reads as 0. The index pane creates just two, so
        // the other flags stay off and reserve no lines.
        BYTE on = box && box->SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;
        // Goes on after the first difference, so that every flag is stored. Callers lay out again
        // only if something changed.
        changed |= on != details[i];
        details[i] = on;
    }
    return changed;
}

void CGridSettingView::ShowGrid(int rows, int columns)
{
    // The old state is restored rather than set to FALSE, since OnCreateView reaches this through
    // CreateControls while its own quiet phase is still on.
    BOOL quiet = m_bQuiet;
    m_bQuiet = TRUE;
    m_wndRows.SetValue(rows, TRUE);
    m_wndColumns.SetValue(columns, TRUE);
    m_bQuiet = quiet;
}

// The portrait and landscape pictures beside the orientation buttons.
void CGridSettingView::DrawPaneMarks(CDC* dc)
{
    tagKemImageListIndex portrait = {{NULL, "KEMUIB_ICON24", 24, 24}, 14};
    tagKemImageListIndex landscape = {{NULL, "KEMUIB_ICON24", 24, 24}, 13};
    KemDrawIconImage(dc, CPoint(96, 31), &portrait);
    KemDrawIconImage(dc, CPoint(96, 51), &landscape);
}

BOOL CGridSettingView::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        UINT id = LOWORD(wParam), code = HIWORD(wParam);
        // A quick second click on a button can arrive as BN_DOUBLECLICKED; taking it as a click
        // keeps it from being lost.
        BOOL click = code == BN_CLICKED || code == BN_DOUBLECLICKED;
        if ((id == IDC_GRID_PORTRAIT || id == IDC_GRID_LANDSCAPE) && click)
            OnOrientation(id == IDC_GRID_PORTRAIT ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE);
        else if ((id == IDC_GRID_ROWS || id == IDC_GRID_COLUMNS) && code == EN_CHANGE) {
            // Changes made by the pane itself stop here. Otherwise ShowGrid, called from
            // OnGridEdited, would lead back into OnGridEdited.
            if (!m_bQuiet)
                OnGridEdited();
        } else if (id >= IDC_DETAIL_FIRST && id < IDC_DETAIL_FIRST + DETAIL_COUNT && click)
            OnDetails();
        else if (id == IDC_INDEX_SAME || id == IDC_INDEX_DIFFERENT)
            OnOtherCommand(id, code);
        else
            return CPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
        *pResult = 0;
        return TRUE;
    }
    return CPrintSettingView::OnWndMsg(message, wParam, lParam, pResult);
}

// Index print.

CIndexSettingView::CIndexSettingView()
{
    InitIndexSettings(&m_settings);
}

BOOL CIndexSettingView::CreateControls()
{
    CreateOrientation(m_settings.nOrientation);
    m_wndLayoutGroup.CreateKem(GlossaryText(20294), CRect(7, 88, 205, 213), this, (UINT)-1);
    CreateGridEdits(84, 101, 2);
    m_wndRows.SetRange(1, kIndexMax);
    m_wndColumns.SetRange(1, kIndexMax);
    ShowGrid(m_settings.nRows, m_settings.nColumns);
    const DWORD button = KEM_BUTTON_STYLE | WS_TABSTOP;
    m_wndSame.CreateKem(GlossaryText(20425), CRect(17, 161, 200, 177), this, IDC_INDEX_SAME, KEMBS_RADIO,
                        button | WS_GROUP);
    m_wndDifferent.CreateKem(GlossaryText(20422), CRect(17, 185, 200, 201), this, IDC_INDEX_DIFFERENT, KEMBS_RADIO,
                             button);
    (m_settings.bSameImage ? m_wndSame : m_wndDifferent).SetCheck(1);
    m_wndDetailsGroup.CreateKem(GlossaryText(20166), CRect(7, 223, 205, 289), this, (UINT)-1);
    // Two boxes suffice, as the index page draws no more than the file name and the date.
    CreateDetails(2, 241);
    CreateHeaderFooter(304, 301, 32);
    return TRUE;
}

BOOL CIndexSettingView::ApplySettings()
{
    CIndexMainFrame* frame = DYNAMIC_DOWNCAST(CIndexMainFrame, GetPrintMainFrame());
    if (!frame)
        return FALSE;
    // Passes the address of m_settings, which the page window keeps. Later edits change that same
    // object, and this call makes the page lay itself out again.
    frame->SetLayout(&m_settings);
    frame->SetOrientation(m_settings.nOrientation);
    return TRUE;
}

void CIndexSettingView::OnOrientation(int orientation)
{
    m_settings.nOrientation = orientation;
    if (CPrintMainFrame* frame = GetPrintMainFrame())
        frame->SetOrientation(orientation);
}

void CIndexSettingView::OnGridEdited()
{
    // Typing 15 while 6 is set gives 12, which is stored and written back to the edit. A value
    // that amounts to the current grid causes no new layout.
    int rows = Clamp(m_wndRows.GetValue(), 1, kIndexMax), columns = Clamp(m_wndColumns.GetValue(), 1, kIndexMax);
    if (rows == m_settings.nRows && columns == m_settings.nColumns)
        return;
    m_settings.nRows = rows;
    m_settings.nColumns = columns;
    ShowGrid(rows, columns);
    ApplySettings();
}

void CIndexSettingView::OnDetails()
{
    if (ReadDetails(m_settings.bDetails))
        ApplySettings();
}

void CIndexSettingView::OnOtherCommand(UINT id, UINT code)
{
    if (code != BN_CLICKED && code != BN_DOUBLECLICKED)
        return;
    (void)id;
    // Both radio buttons lead here, and the state of one tells the choice, so the id is not
    // needed. Clicking the button that is already chosen changes nothing.
    BYTE same = m_wndSame.SendMessage(BM_GETCHECK) == BST_CHECKED ? 1 : 0;
    if (same != m_settings.bSameImage) {
        m_settings.bSameImage = same;
        ApplySettings();
    }
}

// Contact sheet.

CContactSettingView::CContactSettingView()
{
    InitContactSettings(&m_settings);
}

void CContactSettingView::GetGridRanges(int* minRows, int* maxRows, int* minColumns, int* maxColumns)
{
    // The limits swap with the paper: up to 4 rows by 3 columns upright, 3 by 4 across, so 12
    // cells at most either way.
    BOOL landscape = m_settings.nOrientation == DMORIENT_LANDSCAPE;
    *minRows = 1;
    *maxRows = landscape ? 3 : 4;
    *minColumns = 1;
    *maxColumns = landscape ? 4 : 3;
}

void CContactSettingView::SetEditRanges()
{
    int minRows, maxRows, minColumns, maxColumns;
    GetGridRanges(&minRows, &maxRows, &minColumns, &maxColumns);
    BOOL quiet = m_bQuiet;
    m_bQuiet = TRUE;
    m_wndRows.SetRange(minRows, maxRows);
    m_wndColumns.SetRange(minColumns, maxColumns);
    m_bQuiet = quiet;
}

BOOL CContactSettingView::CreateControls()
{
    CreateOrientation(m_settings.nOrientation);
    m_wndLayoutGroup.CreateKem(GlossaryText(20294), CRect(7, 84, 205, 155), this, (UINT)-1);
    CreateGridEdits(92, 98, 1);
    // The ranges depend on the orientation and are set before the first values are shown.
    SetEditRanges();
    ShowGrid(m_settings.nRows, m_settings.nColumns);
    m_wndDetailsGroup.CreateKem(GlossaryText(20166), CRect(7, 163, 205, 374), this, (UINT)-1);
    CreateDetails(DETAIL_COUNT, 180);
    CreateHeaderFooter(385, 382, 28);
    return TRUE;
}

BOOL CContactSettingView::ApplySettings()
{
    CPrintMainFrame* frame = GetPrintMainFrame();
    CContactPageWnd* page = frame ? dynamic_cast<CContactPageWnd*>(frame->GetPageWnd()) : NULL;
    if (!page)
        return FALSE;
    // Reaches the page window through the frame. Without a frame or a contact page nothing is
    // applied and the result is FALSE.
    page->SetContactSettings(&m_settings);
    page->SetOrientation(m_settings.nOrientation);
    return TRUE;
}

void CContactSettingView::OnOrientation(int orientation)
{
    if (orientation == m_settings.nOrientation)
        return;
    m_settings.nOrientation = orientation;
    // The new orientation must be stored first, as both calls take their limits from it. Going
    // from upright to across with 4 rows and 2 columns, OnGridEdited cuts the rows to 3.
    SetEditRanges();
    OnGridEdited();
    // Needed as well, since OnGridEdited returns early when the grid fits the new limits
    // unchanged.
    if (CPrintMainFrame* frame = GetPrintMainFrame())
        frame->SetOrientation(orientation);
}

void CContactSettingView::OnGridEdited()
{
    int minRows, maxRows, minColumns, maxColumns;
    GetGridRanges(&minRows, &maxRows, &minColumns, &maxColumns);
    int rows = Clamp(m_wndRows.GetValue(), minRows, maxRows);
    int columns = Clamp(m_wndColumns.GetValue(), minColumns, maxColumns);
    if (rows == m_settings.nRows && columns == m_settings.nColumns)
        return;
    m_settings.nRows = rows;
    m_settings.nColumns = columns;
    ShowGrid(rows, columns);
    // The page window shares m_settings, so once it holds that pointer GetCellsPerPage already
    // gives the new number when FitPageCount runs. ApplySettings then rebuilds the boxes.
    if (CPrintMainFrame* frame = GetPrintMainFrame())
        if (CPrintPageWnd* page = frame->GetPageWnd())
            page->FitPageCount();
    ApplySettings();
}

void CContactSettingView::OnDetails()
{
    if (ReadDetails(m_settings.bDetails))
        ApplySettings();
}
