/*
 * Keeps an album as one flat list of heap-allocated picture cells, which the pages cut into runs
 * of rows x columns, so a cell's index alone decides its page and place. Changes to the grid or
 * the page count grow the list first and then fit it, without touching the picture data of the
 * cells that stay. The model owns the cells, the texts and the background bitmap. The cell being
 * edited is remembered by pointer, which has to be cleared before that cell is deleted. Fitting
 * pages and looking for a free cell both take a cell as filled when it has a thumbnail header.
 */
#include "albummodel.h"

#include <string.h>
#include <new>

namespace {

// Frees the texts, paths and thumbnail of a cell and closes its source.
void ReleaseCell(WEBALBUM_CELL* cell)
{
    // The pointers keep their old values here, so a caller must delete the cell or zero it at
    // once, as FreeCell and ClearCell do.
    delete[] cell->lpszSourcePath;
    delete[] cell->lpszPublishPath;
    // Freed as a byte array, so whatever fills a cell has to allocate the header with new BYTE[].
    delete[] (BYTE*)cell->pThumbHeader;
    delete[] cell->pThumbBits;
    delete[] cell->lpszShotDate;
    delete[] cell->lpszComment;
    if (cell->hSourceFile && cell->hSourceFile != INVALID_HANDLE_VALUE)
        CloseHandle(cell->hSourceFile);
}

char* CopyText(const char* text)
{
    size_t n = strlen(text) + 1;
    char* copy = new (std::nothrow) char[n];
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

}  // namespace

CWebAlbumModel::CWebAlbumModel()
    : m_bModified(FALSE), m_nPages(1), m_bPageSelection(FALSE), m_pImporter(NULL), m_pExporter(NULL),
      m_pProgressOwner(NULL), m_hResources(NULL), m_nViewMode(0), m_nFirstPage(0), m_pEditCell(NULL)
{
    memset(&m_settings, 0, sizeof(m_settings));
    m_szEditCopy[0] = 0;
    // A grid before Init keeps GetCellsPerPage above zero; FitPages divides by it.
    m_settings.nRows = m_settings.nColumns = 3;
}

CWebAlbumModel::~CWebAlbumModel()
{
    for (WEBALBUM_CELL* cell : m_cells)
        FreeCell(cell);
    delete[] m_settings.lpszTitle;
    delete[] m_settings.lpszDescription;
    if (m_settings.hbmBackground)
        DeleteObject(m_settings.hbmBackground);
}

// Expects a freshly constructed model: the texts and the bitmap handle are overwritten without
// being freed, and the nine cells are added to whatever the list holds.
BOOL CWebAlbumModel::Init(const char* title, const char* description, const LOGFONTA& textFont)
{
    m_settings.lpszTitle = title ? CopyText(title) : NULL;
    m_settings.lpszDescription = description ? CopyText(description) : NULL;
    m_settings.lfTitle = textFont;
    m_settings.lfTitle.lfWeight = 0;
    // 26 points, level 6 of the Text dialog's sizes; the description's 120 is level 3. A width of
    // 0 lets GDI choose the one that suits the height.
    m_settings.lfTitle.lfHeight = 260;
    m_settings.lfTitle.lfWidth = 0;
    m_settings.lfDescription = textFont;
    m_settings.lfDescription.lfHeight = 120;
    m_settings.lfDescription.lfWidth = 0;
    m_settings.crTitle = RGB(250, 1, 1);
    m_settings.crDescription = RGB(0, 0, 0);
    m_settings.nThumbWidth = 120;
    m_settings.nThumbHeight = 90;
    m_settings.nRows = m_settings.nColumns = 3;
    m_settings.nImageWidth = m_settings.nImageHeight = 800;
    m_settings.byCaptionFlags = 0;
    m_settings.crBackground = RGB(255, 255, 255);
    m_settings.hbmBackground = NULL;
    m_nPages = 1;
    if (!AppendEmptyCells(9))
        return FALSE;
    SelectCell(0);
    return TRUE;
}

WEBALBUM_CELL* CWebAlbumModel::GetCell(int index) const
{
    return index >= 0 && index < (int)m_cells.size() ? m_cells[index] : NULL;
}

WEBALBUM_CELL* CWebAlbumModel::NewCell()
{
    WEBALBUM_CELL* cell = new (std::nothrow) WEBALBUM_CELL;
    if (cell)
        memset(cell, 0, sizeof(*cell));
    return cell;
}

void CWebAlbumModel::FreeCell(WEBALBUM_CELL* cell)
{
    if (!cell)
        return;
    ReleaseCell(cell);
    delete cell;
}

BOOL CWebAlbumModel::AppendEmptyCells(size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        WEBALBUM_CELL* cell = NewCell();
        if (!cell)
            return FALSE;
        try {
            m_cells.push_back(cell);
        } catch (const std::bad_alloc&) {
            // Nothing hangs on the new cell yet, so a plain delete is enough. Cells appended
            // earlier in the loop stay in the list.
            delete cell;
            return FALSE;
        }
    }
    return TRUE;
}

BOOL CWebAlbumModel::ClearCell(int index)
{
    WEBALBUM_CELL* cell = GetCell(index);
    if (!cell)
        return FALSE;
    BOOL any = cell->lpszSourcePath || cell->lpszPublishPath || cell->pThumbHeader || cell->pThumbBits ||
               cell->lpszShotDate || cell->lpszComment || cell->hSourceFile;
    // The frame belongs to the grid position and not to the picture, so it has to survive the
    // zeroing.
    RECT frame = cell->rcCell;
    ReleaseCell(cell);
    memset(cell, 0, sizeof(*cell));
    cell->rcCell = frame;
    return any;
}

BOOL CWebAlbumModel::CellHasImage(int index) const
{
    WEBALBUM_CELL* cell = GetCell(index);
    return cell && cell->lpszPublishPath;
}

int CWebAlbumModel::GetImageCount() const
{
    int count = 0;
    for (WEBALBUM_CELL* cell : m_cells)
        if (cell->hSourceFile)
            ++count;
    return count;
}

int CWebAlbumModel::AddPage()
{
    // With 2 pages of 9 cells this asks for 27. When memory runs out the unchanged page count is
    // returned, which FitPages takes as its sign to stop.
    size_t want = (size_t)(m_nPages + 1) * GetCellsPerPage();
    if (m_cells.size() < want && !AppendEmptyCells(want - m_cells.size()))
        return m_nPages;
    ++m_nPages;
    m_bModified = TRUE;
    return m_nPages;
}

void CWebAlbumModel::RemovePage(int page)
{
    int perPage = GetCellsPerPage();
    if (page < 0 || page >= m_nPages || m_nPages <= 1)
        return;
    // With 9 cells per page, page 1 covers the indexes 9 to 17. Erasing them moves the later cells
    // down by nine, so the following pages close the gap with their pictures in order.
    int first = page * perPage;
    int last = first + perPage < (int)m_cells.size() ? first + perPage : (int)m_cells.size();
    for (int i = first; i < last; ++i) {
        if (m_cells[i] == m_pEditCell)
            m_pEditCell = NULL;
        FreeCell(m_cells[i]);
    }
    m_cells.erase(m_cells.begin() + first, m_cells.begin() + last);
    --m_nPages;
}

BOOL CWebAlbumModel::SetRows(int rows)
{
    return SetGrid(&m_settings.nRows, rows);
}

BOOL CWebAlbumModel::SetColumns(int columns)
{
    return SetGrid(&m_settings.nColumns, columns);
}

// Cells keep their list positions, so the pictures flow into the new grid
// in album order.
BOOL CWebAlbumModel::SetGrid(int* field, int value)
{
    if (*field == value)
        return TRUE;
    // The value must be at least 1, because FitPages divides by rows x columns.
    m_bModified = TRUE;
    *field = value;
    // A larger grid needs more cells for the same pages: one page going from 3 x 3 to 4 x 3 wants
    // 12 cells and gets three more.
    size_t want = (size_t)m_nPages * GetCellsPerPage();
    if (m_cells.size() < want && !AppendEmptyCells(want - m_cells.size()))
        return FALSE;
    FitPages(TRUE);
    return TRUE;
}

// Adds pages until each filled cell lies on one, then with `trim` drops trailing pages without
// pictures, and last deletes the cells beyond the last page. If two 3 x 3 pages with the last
// picture at index 13 become 2 x 3, 13 / 6 = 2 calls for a third page and all 18 cells stay.
void CWebAlbumModel::FitPages(BOOL trim)
{
    int perPage = GetCellsPerPage();
    int lastFilled = -1;
    for (int k = 0; k < (int)m_cells.size(); ++k) {
        if (!m_cells[k]->pThumbHeader)
            continue;
        lastFilled = k;
        while (k / perPage >= m_nPages) {
            int before = m_nPages;
            // An unchanged count means no memory. Leaving here skips the deletion below, which
            // could otherwise reach cells that still hold pictures.
            if (AddPage() == before)
                return;
        }
    }
    // An album without a picture keeps its pages, as there is no last filled page to trim to.
    if (trim && lastFilled >= 0) {
        while (m_nPages - 1 > lastFilled / perPage)
            --m_nPages;
        if (m_nFirstPage > m_nPages - 1)
            m_nFirstPage = m_nPages - 1;
    }
    // The pages now reach past the last filled cell, so only cells without a thumbnail are
    // deleted.
    while ((int)m_cells.size() > m_nPages * perPage) {
        int last = (int)m_cells.size() - 1;
        if (m_cells[last] == m_pEditCell)
            m_pEditCell = NULL;
        FreeCell(m_cells[last]);
        m_cells.pop_back();
        DropCellFromSelection(last);
    }
}

void CWebAlbumModel::DropCellFromSelection(int index)
{
    if (m_bPageSelection)
        return;
    // Runs backwards so that erasing an entry doesn't shift those still to be tested.
    for (size_t i = m_selection.size(); i-- > 0;)
        if (m_selection[i].nCell == index)
            m_selection.erase(m_selection.begin() + i);
    // Leaves a page selection without entries, which GetInsertIndex answers with 0 and
    // HasSelectedImage with FALSE.
    if (m_selection.empty())
        m_bPageSelection = TRUE;
}

BOOL CWebAlbumModel::SwapCells(int source, int target)
{
    int count = (int)m_cells.size();
    if (source < 0 || source >= count || target < 0 || target >= count)
        return FALSE;
    // The frames belong to the positions, the pictures move.
    RECT sourceFrame = m_cells[source]->rcCell, targetFrame = m_cells[target]->rcCell;
    WEBALBUM_CELL* held = m_cells[source];
    m_cells[source] = m_cells[target];
    m_cells[target] = held;
    m_cells[source]->rcCell = sourceFrame;
    m_cells[target]->rcCell = targetFrame;
    m_bModified = TRUE;
    if (!m_selection.empty())
        m_selection[0].nCell = target;
    return TRUE;
}

// NULL and an empty text both clear the slot to NULL. The copy is made before the old text is
// freed, so a failure changes nothing and `text` may even point into the old one.
static BOOL ReplaceText(char** slot, const char* text)
{
    char* copy = NULL;
    if (text && *text) {
        copy = CopyText(text);
        if (!copy)
            return FALSE;
    }
    delete[] *slot;
    *slot = copy;
    return TRUE;
}

BOOL CWebAlbumModel::SetTitle(const char* text)
{
    if (!ReplaceText(&m_settings.lpszTitle, text))
        return FALSE;
    m_bModified = TRUE;
    return TRUE;
}

BOOL CWebAlbumModel::SetDescription(const char* text)
{
    if (!ReplaceText(&m_settings.lpszDescription, text))
        return FALSE;
    m_bModified = TRUE;
    return TRUE;
}

// The model takes the bitmap over and deletes it later. Passing the handle it already holds must
// not destroy it, hence the second test.
void CWebAlbumModel::SetBackgroundImage(HBITMAP bitmap)
{
    if (m_settings.hbmBackground && m_settings.hbmBackground != bitmap)
        DeleteObject(m_settings.hbmBackground);
    m_settings.hbmBackground = bitmap;
}

void CWebAlbumModel::SetBackgroundColor(COLORREF color)
{
    if (m_settings.hbmBackground)
        DeleteObject(m_settings.hbmBackground);
    m_settings.hbmBackground = NULL;
    m_settings.crBackground = color;
}

void CWebAlbumModel::SelectCell(int index)
{
    m_selection.clear();
    m_selection.push_back(WEBALBUM_SELITEM{0, index});
    m_bPageSelection = FALSE;
}

void CWebAlbumModel::SelectPage(int page)
{
    m_selection.clear();
    m_selection.push_back(WEBALBUM_SELITEM{page, 0});
    m_bPageSelection = TRUE;
}

// For a page selection the search runs from the page's first cell to the end of the album, so the
// result can lie on a later page. With no free cell it is the page's first cell.
int CWebAlbumModel::GetInsertIndex() const
{
    if (m_selection.empty())
        return 0;
    if (!m_bPageSelection)
        return m_selection[0].nCell;
    int first = m_selection[0].nPage * GetCellsPerPage();
    for (int k = first; k < (int)m_cells.size(); ++k)
        if (!m_cells[k]->pThumbHeader)
            return k;
    return first;
}

BOOL CWebAlbumModel::HasSelectedImage() const
{
    if (m_bPageSelection || m_selection.empty())
        return FALSE;
    WEBALBUM_CELL* cell = GetCell(m_selection.back().nCell);
    return cell && cell->pThumbHeader;
}

// The text stays the model's: it may be NULL, and SetSelectedComment frees it.
BOOL CWebAlbumModel::GetSelectedComment(char** comment) const
{
    if (!HasSelectedImage())
        return FALSE;
    *comment = GetCell(m_selection.back().nCell)->lpszComment;
    return TRUE;
}

BOOL CWebAlbumModel::SetSelectedComment(const char* text)
{
    if (!HasSelectedImage())
        return FALSE;
    if (!ReplaceText(&GetCell(m_selection.back().nCell)->lpszComment, text))
        return FALSE;
    m_bModified = TRUE;
    return TRUE;
}

// Walks round the table: code 8 is at index 3, and a turn by 90 gives (3 + 1) % 4 = 0, which is
// code 1. The mirrored codes 2, 4, 5 and 7 are not in it and come back unchanged.
int CWebAlbumModel::TurnOrientation(int orientation, int degrees)
{
    static const int order[4] = {1, 6, 3, 8};  // each a quarter turn clockwise from the one before
    int steps = degrees == 90 ? 1 : degrees == 180 ? 2 : degrees == 270 ? 3 : 0;
    for (int i = 0; i < 4; ++i)
        if (order[i] == orientation)
            return order[(i + steps) % 4];
    return orientation;
}

void CWebAlbumModel::MakeShotDate(const char* exifText, int length, char* out, int outSize)
{
    if (outSize <= 0)
        return;
    // One byte is kept for the terminator: 19 characters into a buffer of 11 copy 10.
    int n = exifText && length > 0 ? (length < outSize - 1 ? length : outSize - 1) : 0;
    if (n > 0)
        memcpy(out, exifText, n);
    out[n] = 0;
    // Going backwards, the space nearest the start cuts last, so the time drops off whatever it
    // holds.
    for (int i = (int)strlen(out) - 1; i >= 1; --i) {
        if (out[i] == ' ')
            out[i] = 0;
        else if (out[i] == ':')
            out[i] = '/';
    }
    if (!IsValidShotDate(out))
        out[0] = 0;
}

BOOL CWebAlbumModel::IsValidShotDate(const char* text)
{
    // The fixed positions below reach up to index 9, so shorter texts must stop here.
    if (!text || strlen(text) < 10)
        return FALSE;
    auto number = [&](int at, int count, int* value) {
        *value = 0;
        for (int i = at; i < at + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return false;
            *value = *value * 10 + (text[i] - '0');
        }
        return true;
    };
    int year, month, day;
    return number(0, 4, &year) && year >= 1900 && year <= 3000 && number(5, 2, &month) && month >= 1 &&
           month <= 12 && number(8, 2, &day) && day >= 1 && day <= 31;
}

void CWebAlbumModel::GetThumbnailSize(int width, int height, int* thumbWidth, int* thumbHeight)
{
    int w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    if (w > 160 || h > 120) {
        // Compares the shape with 4:3 by cross-multiplying, in 64 bits against overflow. 1600 x
        // 900 gives 3600 < 4800 and becomes 160 x 90; 600 x 800 takes the other branch and becomes
        // 90 x 120. A strip of 4000 x 10 would get height 0, which the end raises to 1.
        if ((long long)h * 4 < (long long)w * 3) {
            h = (int)((long long)h * 160 / w);
            w = 160;
        } else {
            w = (int)((long long)w * 120 / h);
            h = 120;
        }
    }
    *thumbWidth = w > 0 ? w : 1;
    *thumbHeight = h > 0 ? h : 1;
}
