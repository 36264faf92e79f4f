// The report control's table operations: size, cells, header cells, rows
// and columns, selection and hit testing.
#include <kemuictl/report.h>
#include <algorithm>
#include <cstring>

// Keeps a table of cells in m_sheet and offers it to callers by data row and column, where -1
// means the header. GridPos turns those numbers into grid indexes, which count the headers as
// well, and cell access through SetItem and GetItem passes through it. SetSize, DeleteRow,
// DeleteColumn and SwapDatas move cell pointers about, so they must respect the sheet's ownership
// of its cells. RecalcLayout derives the scroll ranges from widths and heights, and the hit tests
// walk the same sums back from a point to a cell.
IMPLEMENT_DYNAMIC(CKemReportCtrl, CKemCtrlWnd)

typedef CKemReportCtrl::CItem CItem;

CKemReportCtrl::CKemReportCtrl()
    : m_nRowHeight(16), m_nDragWidth(0), m_nDragColumn(-2), m_nLastSepColumn(-2), m_dwReportStyle(0)
{
    m_ptDrag.x = m_ptDrag.y = 0;
    m_itemFiller.SetState(STATE_FILLER);
    // Growing to 16 by 16 and then back to nothing leaves the buffer allocated, so small tables
    // fit without another allocation.
    m_sheet.SetSize(16, 16);
    for (int i = 0; i < 16; ++i) {
        m_sheet.SetColumnWidth(i, 48);
        m_sheet.SetRowHeight(i, 16);
    }
    m_sheet.SetSize(0, 0);
    SetFrameStyle(KEMFS_FLATBORDER);
}

CKemReportCtrl::~CKemReportCtrl()
{
    // The window goes first, while the object is still a complete CKemReportCtrl and its cells
    // exist for any message sent during destruction.
    if (m_hWnd)
        DestroyWindow();
    m_sheet.RemoveData();
}

LPCSTR CKemReportCtrl::GetWndClassName() const
{
    return "KemReportCtrl";
}

void CKemReportCtrl::Redraw(BOOL bRedraw)
{
    if (bRedraw && m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

void CKemReportCtrl::SetReportStyle(DWORD style, BOOL bRedraw)
{
    m_dwReportStyle = style;
    Redraw(bRedraw);
}

bool CKemReportCtrl::GridPos(int nRow, int nCol, int& r, int& c) const
{
    int rows, cols;
    m_sheet.GetSize(rows, cols);
    // An index of -1 is valid only if that header exists; others must lie within the data. With
    // one header row and 5 grid rows, nRow may be -1 to 3, and 3 maps to grid row 4. On failure r
    // and c are left unset.
    if (nRow == -1 ? !HeaderRows() : (nRow < 0 || nRow >= rows - HeaderRows()))
        return false;
    if (nCol == -1 ? !HeaderCols() : (nCol < 0 || nCol >= cols - HeaderCols()))
        return false;
    r = nRow + HeaderRows();
    c = nCol + HeaderCols();
    return true;
}

BOOL CKemReportCtrl::SetSize(int nRows, int nCols)
{
    if (nRows < 0 || nCols < 0)
        return FALSE;
    int oldRows, oldCols;
    m_sheet.GetSize(oldRows, oldCols);
    int rows = nRows + HeaderRows(), cols = nCols + HeaderCols();
    // The sheet gives new rows and columns zero height and width, so the loops below must set
    // defaults for the added ones. Older ones keep their sizes.
    m_sheet.SetSize(rows, cols);
    for (int c = oldCols; c < cols; ++c)
        m_sheet.SetColumnWidth(c, 48);
    for (int r = oldRows; r < rows; ++r)
        m_sheet.SetRowHeight(r, m_nRowHeight);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Cells that were there before keep their content; only slots new in either direction
            // get a fresh cell, which the sheet then owns.
            if (r < oldRows && c < oldCols)
                continue;
            bool header = (HeaderRows() && r == 0) || (HeaderCols() && c == 0);
            m_sheet.SetAt(r, c, header ? new CHeaderItem : new CItem, FALSE);
        }
    // The corner gets a copy because m_itemHeader is a member of the control and must never be
    // released by the sheet. This happens on each resize, so changes made to the corner cell
    // itself are lost.
    if (rows && cols && (HeaderRows() || HeaderCols()))
        m_sheet.SetAt(0, 0, &m_itemHeader, TRUE);
    RecalcLayout(TRUE);
    return TRUE;
}

void CKemReportCtrl::GetSize(int& nRows, int& nCols) const
{
    m_sheet.GetSize(nRows, nCols);
    nRows = std::max(0, nRows - HeaderRows());
    nCols = std::max(0, nCols - HeaderCols());
}

BOOL CKemReportCtrl::SetColumnWidth(int nGridCol, int cx, BOOL bRedraw)
{
    // nGridCol counts the header column, unlike the data indexes used elsewhere. Widths under 8
    // are raised to 8, so a column can't vanish.
    if (!m_sheet.SetColumnWidth(nGridCol, std::max(cx, 8)))
        return FALSE;
    RecalcLayout(bRedraw);
    return TRUE;
}

int CKemReportCtrl::GetColumnWidth(int nGridCol) const
{
    return m_sheet.GetColumnWidth(nGridCol);
}

void CKemReportCtrl::RecalcLayout(BOOL bRedraw)
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return;
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // The header column is kept at least 16 pixels narrower than the client, though never under 8.
    // The reduced width is stored, so it does not grow back with the window.
    if (HeaderCols() && m_sheet.GetColumnWidth(0) > client.Width() - 16)
        m_sheet.SetColumnWidth(0, std::max(8, (int)client.Width() - 16));
    int rows, cols, w = 0, h = 0;
    m_sheet.GetSize(rows, cols);
    // Each column takes one extra pixel for its separator. Three columns of 48 make 147; in a
    // client 100 wide the horizontal range becomes 0 to 47. The hit tests count the same way and
    // must stay in step.
    for (int c = 0; c < cols; ++c)
        w += m_sheet.GetColumnWidth(c) + 1;
    for (int r = 0; r < rows; ++r)
        h += m_sheet.GetRowHeight(r) + 1;
    KemScrollBarSetRange(SB_HORZ, 0, std::max(0, w - client.Width()), bRedraw);
    KemScrollBarSetRange(SB_VERT, 0, std::max(0, h - client.Height()), bRedraw);
    if (bRedraw)
        Invalidate(FALSE);
}

// ---- cells ----

static void Apply(CItem* cell, const CKemReportCtrl::tagItemData* item)
{
    // Only fields named in the mask are touched, so a text change leaves state, data and format
    // alone.
    if (item->mask & CKemReportCtrl::IDM_STATE)
        cell->SetState(item->state);
    if (item->mask & CKemReportCtrl::IDM_TEXT)
        cell->SetText(item->pszText);
    if (item->mask & CKemReportCtrl::IDM_DATA)
        cell->SetData(item->lParam);
    if (item->mask & CKemReportCtrl::IDM_FORMAT)
        cell->SetFormat(item->nFormat);
}

BOOL CKemReportCtrl::SetItem(int nRow, int nCol, tagItemData* pItem, BOOL bRedraw)
{
    int r, c;
    if (!pItem || !GridPos(nRow, nCol, r, c))
        return FALSE;
    CItem* cell = nullptr;
    // An existing cell is changed in place through the sheet's own pointer, so nothing has to be
    // stored back.
    if (m_sheet.GetAt(r, c, &cell)) {
        Apply(cell, pItem);
    } else {
        bool header = nRow == -1 || nCol == -1;
        CItem* fresh = header ? new CHeaderItem : new CItem;
        Apply(fresh, pItem);
        // TRUE makes the sheet store its own copy, so the temporary cell is still ours and has to
        // be released.
        m_sheet.SetAt(r, c, fresh, TRUE);
        fresh->Release();
    }
    Redraw(bRedraw);
    return TRUE;
}

BOOL CKemReportCtrl::GetItem(int nRow, int nCol, tagItemData* pItem) const
{
    int r, c;
    CItem* cell = nullptr;
    // Fails for an empty slot as well as for a bad index, and then leaves pItem untouched.
    if (!pItem || !GridPos(nRow, nCol, r, c) || !m_sheet.GetAt(r, c, &cell))
        return FALSE;
    if (pItem->mask & IDM_STATE)
        pItem->state = cell->GetState();
    if (pItem->mask & IDM_DATA)
        pItem->lParam = cell->GetData();
    if (pItem->mask & IDM_FORMAT)
        pItem->nFormat = cell->GetFormat();
    if (pItem->mask & IDM_TEXT) {
        const char* text = cell->GetText();
        if (pItem->pszText && pItem->cchTextMax > 0) {
            // Copy whole characters only, always terminated.
            int limit = pItem->cchTextMax - 1, n = 0;
            if (text)
                while (text[n]) {
                    // A double-byte character moves as one unit. With cchTextMax 4 and two such
                    // characters the limit is 3: the first fits, the second would reach 4, so 2
                    // bytes and the terminator are written.
                    int step = ::IsDBCSLeadByte((BYTE)text[n]) && text[n + 1] ? 2 : 1;
                    if (n + step > limit)
                        break;
                    n += step;
                }
            if (n)
                memcpy(pItem->pszText, text, (size_t)n);
            pItem->pszText[n] = 0;
        }
        // On return cchTextMax holds the size the full text needs, terminator included, or 0 if
        // the cell has no text. A caller can thus ask with a null pszText first.
        pItem->cchTextMax = text ? (int)strlen(text) + 1 : 0;
    }
    return TRUE;
}

BOOL CKemReportCtrl::SetItemState(int nRow, int nCol, DWORD state, BOOL bRedraw)
{
    tagItemData d = {IDM_STATE, state, nullptr, 0, 0, 0};
    return SetItem(nRow, nCol, &d, bRedraw);
}

BOOL CKemReportCtrl::SetItemText(int nRow, int nCol, LPCSTR text, BOOL bRedraw)
{
    tagItemData d = {IDM_TEXT, 0, const_cast<char*>(text), 0, 0, 0};
    return SetItem(nRow, nCol, &d, bRedraw);
}

BOOL CKemReportCtrl::SetItemFormat(int nRow, int nCol, UINT format, BOOL bRedraw)
{
    tagItemData d = {IDM_FORMAT, 0, nullptr, 0, format, 0};
    return SetItem(nRow, nCol, &d, bRedraw);
}

DWORD CKemReportCtrl::GetItemState(int nRow, int nCol) const
{
    tagItemData d = {IDM_STATE, 0, nullptr, 0, 0, 0};
    // A result of 0 can mean a cell with no state bits or no cell at all; GetItem tells them
    // apart.
    return GetItem(nRow, nCol, &d) ? d.state : 0;
}

UINT CKemReportCtrl::GetItemFormat(int nRow, int nCol) const
{
    tagItemData d = {IDM_FORMAT, 0, nullptr, 0, 0, 0};
    return GetItem(nRow, nCol, &d) ? d.nFormat : 0;
}

CString CKemReportCtrl::GetItemText(int nRow, int nCol) const
{
    tagItemData d = {IDM_TEXT, 0, nullptr, 0, 0, 0};
    // The first call passes no buffer and only learns the size; the second fills a buffer of that
    // size. For "abc" the size is 4, so the copy limit of 3 lets the whole text through.
    if (!GetItem(nRow, nCol, &d) || d.cchTextMax <= 0)
        return CString();
    CString text;
    d.pszText = text.GetBuffer(d.cchTextMax);
    GetItem(nRow, nCol, &d);
    text.ReleaseBuffer();
    return text;
}

BOOL CKemReportCtrl::SetHeaderItem(int nIndex, BOOL bColumnHeader, tagItemData* pItem, BOOL bRedraw)
{
    // Checked first so that a header request on a table without that header fails before any cell
    // is looked up.
    if (bColumnHeader ? !HeaderRows() : !HeaderCols())
        return FALSE;
    return bColumnHeader ? SetItem(-1, nIndex, pItem, bRedraw) : SetItem(nIndex, -1, pItem, bRedraw);
}

BOOL CKemReportCtrl::GetHeaderItem(int nIndex, BOOL bColumnHeader, tagItemData* pItem) const
{
    if (bColumnHeader ? !HeaderRows() : !HeaderCols())
        return FALSE;
    return bColumnHeader ? GetItem(-1, nIndex, pItem) : GetItem(nIndex, -1, pItem);
}

BOOL CKemReportCtrl::SetHeaderText(int nIndex, BOOL bColumnHeader, LPCSTR text, BOOL bRedraw)
{
    tagItemData d = {IDM_TEXT, 0, const_cast<char*>(text), 0, 0, 0};
    return SetHeaderItem(nIndex, bColumnHeader, &d, bRedraw);
}

CString CKemReportCtrl::GetHeaderText(int nIndex, BOOL bColumnHeader) const
{
    if (bColumnHeader ? !HeaderRows() : !HeaderCols())
        return CString();
    return bColumnHeader ? GetItemText(-1, nIndex) : GetItemText(nIndex, -1);
}

// ---- rows and columns ----

BOOL CKemReportCtrl::DeleteRow(int nRow, BOOL bShrink, BOOL bRedraw)
{
    int rows, cols, r0, c0;
    // The second try, with the header column, covers tables that have no data columns. Only r0 is
    // used afterwards.
    if (!GridPos(nRow, 0, r0, c0) && !GridPos(nRow, -1, r0, c0))
        return TRUE;
    m_sheet.GetSize(rows, cols);
    // When the table shrinks, row headers move up with their rows; otherwise the header column
    // stays where it is.
    int first = bShrink ? 0 : HeaderCols();
    for (int c = first; c < cols; ++c)
        m_sheet.RemoveAt(r0, c);
    for (int r = r0; r + 1 < rows; ++r) {
        for (int c = first; c < cols; ++c) {
            CItem* below = nullptr;
            // Moves the pointer up: the target slot is already empty, so SetAt releases nothing,
            // and ClearAt then forgets the old slot without freeing the cell. Without ClearAt two
            // slots would hold the same cell.
            m_sheet.GetAt(r + 1, c, &below);
            m_sheet.SetAt(r, c, below, FALSE);
            m_sheet.ClearAt(r + 1, c);
        }
        if (bShrink)
            m_sheet.SetRowHeight(r, m_sheet.GetRowHeight(r + 1));
    }
    int dataRows, dataCols;
    GetSize(dataRows, dataCols);
    if (bShrink) {
        // The last row's slots are empty by now, so dropping it frees none of the cells that moved
        // up.
        SetSize(dataRows - 1, dataCols);
    } else {
        for (int c = first; c < cols; ++c) {
            // The table keeps its size, so the vacated last row needs new cells. The sheet takes
            // them over, so they are not released here.
            CItem* fresh = (HeaderRows() && rows - 1 == 0) ? new CHeaderItem : new CItem;
            fresh->SetText("");
            m_sheet.SetAt(rows - 1, c, fresh, FALSE);
        }
    }
    Redraw(bRedraw);
    return TRUE;
}

BOOL CKemReportCtrl::DeleteColumn(int nCol, BOOL bShrink, BOOL bRedraw)
{
    int rows, cols, r0, c0;
    // The header row serves as a fallback, so a column can be deleted in a table with no data
    // rows.
    if (!GridPos(0, nCol, r0, c0) && !GridPos(-1, nCol, r0, c0))
        return TRUE;
    m_sheet.GetSize(rows, cols);
    // The header row moves with the data; the header column stays.
    for (int r = 0; r < rows; ++r) {
        m_sheet.RemoveAt(r, c0);
        for (int c = c0; c + 1 < cols; ++c) {
            CItem* right = nullptr;
            m_sheet.GetAt(r, c + 1, &right);
            m_sheet.SetAt(r, c, right, FALSE);
            m_sheet.ClearAt(r, c + 1);
        }
    }
    // Widths follow their columns whether or not the table shrinks; if it doesn't, the last column
    // keeps its own width.
    for (int c = c0; c + 1 < cols; ++c)
        m_sheet.SetColumnWidth(c, m_sheet.GetColumnWidth(c + 1));
    int dataRows, dataCols;
    GetSize(dataRows, dataCols);
    if (bShrink) {
        SetSize(dataRows, dataCols - 1);
    } else {
        for (int r = 0; r < rows; ++r) {
            CItem* fresh = (HeaderRows() && r == 0) ? new CHeaderItem : new CItem;
            fresh->SetText("");
            m_sheet.SetAt(r, cols - 1, fresh, FALSE);
        }
    }
    Redraw(bRedraw);
    return TRUE;
}

BOOL CKemReportCtrl::SwapDatas(int a, int b, BOOL bRows, BOOL bWithHeader, BOOL bRedraw)
{
    int rows, cols, ra, ca, rb, cb;
    m_sheet.GetSize(rows, cols);
    if (bRows ? !(GridPos(a, 0, ra, ca) || GridPos(a, -1, ra, ca)) || !(GridPos(b, 0, rb, cb) || GridPos(b, -1, rb, cb))
              : !(GridPos(0, a, ra, ca) || GridPos(-1, a, ra, ca)) || !(GridPos(0, b, rb, cb) || GridPos(-1, b, rb, cb)))
        return TRUE;
    int n = bRows ? cols : rows;
    // Without bWithHeader the header cells stay put and only the data changes places. Row heights
    // and column widths are not swapped in either case.
    int skip = bWithHeader ? 0 : (bRows ? HeaderCols() : HeaderRows());
    for (int i = skip; i < n; ++i) {
        CItem *x = nullptr, *y = nullptr;
        if (bRows) {
            m_sheet.GetAt(ra, i, &x);
            m_sheet.GetAt(rb, i, &y);
            // Both slots are cleared before either is refilled, because SetAt releases the cell it
            // replaces and would otherwise destroy one being swapped. If a equals b, both writes
            // store the same pointer and SetAt leaves it alone.
            m_sheet.ClearAt(ra, i);
            m_sheet.ClearAt(rb, i);
            m_sheet.SetAt(ra, i, y, FALSE);
            m_sheet.SetAt(rb, i, x, FALSE);
        } else {
            m_sheet.GetAt(i, ca, &x);
            m_sheet.GetAt(i, cb, &y);
            m_sheet.ClearAt(i, ca);
            m_sheet.ClearAt(i, cb);
            m_sheet.SetAt(i, ca, y, FALSE);
            m_sheet.SetAt(i, cb, x, FALSE);
        }
    }
    Redraw(bRedraw);
    return TRUE;
}

// ---- selection and hit testing ----

BOOL CKemReportCtrl::SelectItem(int nRow, int nCol)
{
    int dataRows, dataCols;
    GetSize(dataRows, dataCols);
    // Column selection wins over row selection when both styles are set. The index that the mode
    // doesn't use is not checked, so any nRow will do when selecting columns.
    bool cols = (m_dwReportStyle & KEMRS_SELCOLUMNS) != 0, rowsOnly = !cols && (m_dwReportStyle & KEMRS_SELROWS);
    bool rowOk = nRow >= 0 && nRow < dataRows, colOk = nCol >= 0 && nCol < dataCols;
    if (cols ? !colOk : rowsOnly ? !rowOk : !(rowOk && colOk))
        return FALSE;
    auto target = [&](int r, int c) { return cols ? c == nCol : rowsOnly ? r == nRow : (r == nRow && c == nCol); };
    for (int r = 0; r < dataRows; ++r)
        for (int c = 0; c < dataCols; ++c) {
            CItem* cell = nullptr;
            if (!m_sheet.GetAt(r + HeaderRows(), c + HeaderCols(), &cell))
                continue;
            // The target is toggled, not set: selecting a selected row again clears it, even with
            // KEMRS_SINGLESEL, where the other data cells are cleared too.
            if (target(r, c))
                cell->SetState(cell->GetState() ^ STATE_SELECTED);
            else if (m_dwReportStyle & KEMRS_SINGLESEL)
                cell->SetState(cell->GetState() & ~STATE_SELECTED);
        }
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

BOOL CKemReportCtrl::HitTest(CPoint pt, int& nRow, int& nCol)
{
    int rows, cols;
    m_sheet.GetSize(rows, cols);
    int y = 0, r = 0;
    for (; r < rows; ++r) {
        // The separator belongs to the row above it: with a height of 16, y 0 to 16 is the first
        // row and 17 starts the next. No scroll position enters here, so pt is taken as a point in
        // the whole table.
        y += m_sheet.GetRowHeight(r) + 1;
        if (pt.y < y)
            break;
    }
    bool onRow = r < rows && pt.y >= 0;
    // Below the last row the count goes on in steps of m_nRowHeight. Three grid rows of 16 end at
    // 51, so y 70 gives 3 + 19 / 16 = 4. The result is still FALSE, as no such row exists.
    if (r >= rows)
        r = rows + (m_nRowHeight > 0 ? (pt.y - y) / m_nRowHeight : 0);
    int x = 0, c = 0;
    for (; c < cols; ++c) {
        x += m_sheet.GetColumnWidth(c) + 1;
        if (pt.x < x)
            break;
    }
    bool onCol = c < cols && pt.x >= 0;
    // Can come out as -1 for a header, so callers must expect that along with TRUE.
    nRow = r - HeaderRows();
    nCol = c - HeaderCols();
    return onRow && onCol;
}

BOOL CKemReportCtrl::HitTestSeps(CPoint pt, int& nRow, int& nCol, DWORD& dwFlags)
{
    int rows, cols;
    m_sheet.GetSize(rows, cols);
    int sx = KemScrollBarGetPos(SB_HORZ), sy = KemScrollBarGetPos(SB_VERT);
    int winY = pt.y - sy, winX = pt.x - sx;
    dwFlags = 0;
    // -1 already stands for a header, so -2 marks that no row or column was found.
    nRow = nCol = -2;
    // Rows: the header row stays put, the data rows scroll.
    int y = 0;
    for (int r = 0; r < rows; ++r) {
        bool header = HeaderRows() && r == 0;
        int top = header ? y : y - sy, h = m_sheet.GetRowHeight(r);
        int at = header ? winY : winY;   // separators are found on the unscrolled position
        int bottom = top + h + 1;
        if (std::abs(at - bottom) <= 2)
            dwFlags |= 1;
        if (nRow == -2 && at >= top - 2 && at < bottom + 2)
            nRow = r - HeaderRows();
        y += h + 1;
    }
    int x = 0;
    for (int c = 0; c < cols; ++c) {
        bool header = HeaderCols() && c == 0;
        int w = m_sheet.GetColumnWidth(c);
        int left = x, right = x + w + 1;
        int at = header ? winX : pt.x;
        // A separator can be caught up to 2 pixels to either side and counts for the column on its
        // left. If the first column is 48 wide its edge is 49, so 47 to 51 hit it; at 51 the next
        // column's area test is skipped because nCol is already set.
        if (std::abs(at - right) <= 2) {
            dwFlags |= 2;
            nCol = c - HeaderCols();
        } else if (nCol == -2 && at >= left - 2 && at < right + 2) {
            nCol = c - HeaderCols();
        }
        x += w + 1;
    }
    return dwFlags != 0;
}
