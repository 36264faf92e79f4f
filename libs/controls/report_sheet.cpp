// The report's cells and the grid that owns them. The grid checks every
// row and column index against the rows and columns in use.
#include <kemuictl/report.h>
#include <algorithm>
#include <cstring>

// Implements the report's cells and the growable grid that stores them. A cell owns a private copy
// of its text and can clone itself through Copy, which keeps a header cell a header cell. The grid
// owns the cells in its slots and frees them through Release when they are removed, replaced or
// cut off by a smaller size. Column widths and row heights live in the same buffer, in an extra
// row and an extra column before the cells.
typedef CKemReportCtrl::CItem CItem;
typedef CKemReportCtrl::CHeaderItem CHeaderItem;
typedef CKemReportCtrl::CSpreadSheet CSpreadSheet;

static char* CopyText(const char* text)
{
    if (!text)
        return nullptr;
    size_t n = strlen(text) + 1;
    char* copy = new char[n];
    memcpy(copy, text, n);
    return copy;
}

CItem::CItem()
{
    // Zeroing leaves pszText null, which means no text and can be passed to delete[].
    memset(&m_data, 0, sizeof(m_data));
    m_data.nFormat = DT_RIGHT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
}

CItem::CItem(const CItem& other) : m_data(other.m_data)
{
    // The initializer has copied the other cell's pointer; it must be replaced by a separate copy,
    // or both destructors would free the same text.
    m_data.pszText = CopyText(other.m_data.pszText);
}

CItem::~CItem()
{
    delete[] m_data.pszText;
}

// Only cells made with new may come here, so the grid must never hold a pointer to a member or
// local cell.
void CItem::Release()
{
    delete this;
}

BOOL CItem::Copy(CItem** ppCopy) const
{
    *ppCopy = new CItem(*this);
    return TRUE;
}

DWORD CItem::SetState(DWORD s)
{
    DWORD old = m_data.state;
    m_data.state = s;
    return old;
}

DWORD CItem::SetData(DWORD v)
{
    DWORD old = m_data.lParam;
    m_data.lParam = v;
    return old;
}

UINT CItem::SetFormat(UINT f)
{
    UINT old = m_data.nFormat;
    m_data.nFormat = f;
    return old;
}

void CItem::SetText(const char* text)
{
    // Copied before the old text is freed, so the cell's own text may be passed in.
    char* copy = CopyText(text);
    delete[] m_data.pszText;
    m_data.pszText = copy;
}

void CItem::Draw(CDC* pDC, const CRect& rc, int, int, CKemReportCtrl*)
{
    HDC hdc = pDC->GetSafeHdc();
    COLORREF fill = RGB(255, 255, 255), ink = RGB(0, 0, 0);
    // The filler state is tested first, so a filler cell looks the same whether or not it is
    // selected.
    if (m_data.state & CKemReportCtrl::STATE_FILLER) {
        fill = 0xE4F0E4;
        ink = 0x808080;
    } else if (m_data.state & CKemReportCtrl::STATE_SELECTED) {
        fill = 0x800000;
        ink = RGB(255, 255, 255);
    }
    // With ETO_OPAQUE and no text, ExtTextOut fills the rectangle in the background colour without
    // needing a brush.
    COLORREF oldBk = ::SetBkColor(hdc, fill);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    ::SetBkColor(hdc, oldBk);
    if (m_data.pszText) {
        RECT t = {rc.left + 2, rc.top, rc.right - 2, rc.bottom};
        int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        COLORREF oldInk = ::SetTextColor(hdc, ink);
        ::DrawTextA(hdc, m_data.pszText, -1, &t, m_data.nFormat);
        ::SetTextColor(hdc, oldInk);
        ::SetBkMode(hdc, oldMode);
    }
}

CHeaderItem::CHeaderItem()
{
    m_data.nFormat = DT_CENTER | DT_BOTTOM | DT_SINGLELINE;
}

BOOL CHeaderItem::Copy(CItem** ppCopy) const
{
    *ppCopy = new CHeaderItem(*this);
    return TRUE;
}

void CHeaderItem::Draw(CDC* pDC, const CRect& rc, int, int, CKemReportCtrl*)
{
    HDC hdc = pDC->GetSafeHdc();
    // Unlike a data cell, a header ignores its state bits, so being selected doesn't change its
    // look.
    COLORREF oldBk = ::SetBkColor(hdc, 0x7F7C00);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
    ::SetBkColor(hdc, oldBk);
    if (m_data.pszText) {
        RECT t = rc;
        int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        COLORREF oldInk = ::SetTextColor(hdc, RGB(255, 255, 255));
        ::DrawTextA(hdc, m_data.pszText, -1, &t, m_data.nFormat);
        ::SetTextColor(hdc, oldInk);
        ::SetBkMode(hdc, oldMode);
    }
}

// ---- the grid ----

CSpreadSheet::CSpreadSheet() : m_nRows(0), m_nCols(0), m_nRowCapacity(0), m_nColCapacity(0), m_pBuffer(nullptr)
{
}

CSpreadSheet::~CSpreadSheet()
{
    RemoveData();
}

// Grows the buffer when needed and never gives capacity back; only RemoveData does that. Cells
// outside the new size are released first, while the old bounds still let RemoveAt reach them.
void CSpreadSheet::SetSize(int nRows, int nCols)
{
    if (nRows < 0 || nCols < 0)
        return;
    // Cells that fall outside the new size are released.
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (r >= nRows || c >= nCols)
                RemoveAt(r, c);
    // A missing buffer is allocated even for 0 by 0, so the header row and column slots exist from
    // then on.
    if (!m_pBuffer || nRows > m_nRowCapacity || nCols > m_nColCapacity) {
        int rowCap = std::max(nRows, m_nRowCapacity), colCap = std::max(nCols, m_nColCapacity);
        if (!m_pBuffer) {
            rowCap = nRows;
            colCap = nCols;
        }
        // One extra row holds the widths and one extra column the heights: 16 by 16 takes 17 * 17
        // = 289 slots.
        size_t count = (size_t)(rowCap + 1) * (size_t)(colCap + 1);
        INT_PTR* fresh = new INT_PTR[count];
        memset(fresh, 0, count * sizeof(INT_PTR));
        if (m_pBuffer) {
            // Starts at -1 to bring the widths along. Row uses the old buffer and its old column
            // stride, so m_pBuffer and the capacities may change only after this loop.
            for (int r = -1; r < m_nRowCapacity; ++r) {
                INT_PTR* from = Row(r);
                INT_PTR* to = fresh + (INT_PTR)(r + 1) * (colCap + 1);
                memcpy(to, from, (size_t)(m_nColCapacity + 1) * sizeof(INT_PTR));
            }
            delete[] m_pBuffer;
        }
        m_pBuffer = fresh;
        m_nRowCapacity = rowCap;
        m_nColCapacity = colCap;
    }
    // Slots that come into use start empty, with no width or height.
    for (int r = 0; r < nRows; ++r)
        for (int c = 0; c < nCols; ++c)
            if (r >= m_nRows || c >= m_nCols)
                Row(r)[c + 1] = 0;
    // Shrinking leaves old widths in the buffer, so a column that comes back must be reset here;
    // the same goes for heights below.
    for (int c = m_nCols; c < nCols; ++c)
        Row(-1)[c + 1] = 0;
    for (int r = m_nRows; r < nRows; ++r)
        Row(r)[0] = 0;
    m_nRows = nRows;
    m_nCols = nCols;
}

void CSpreadSheet::GetSize(int& nRows, int& nCols) const
{
    nRows = m_nRows;
    nCols = m_nCols;
}

// The cell handed out still belongs to the grid; callers must not release it unless they take it
// out with ClearAt.
BOOL CSpreadSheet::GetAt(int r, int c, CItem** pp) const
{
    CItem* p = InUse(r, c) ? (CItem*)Row(r)[c + 1] : nullptr;
    if (pp)
        *pp = p;
    return p != nullptr;
}

void CSpreadSheet::SetAt(int r, int c, CItem* p, BOOL bCopy)
{
    // For an index out of use nothing is stored, and with bCopy FALSE the cell p remains the
    // caller's.
    if (!InUse(r, c))
        return;
    if (bCopy) {
        CItem* copy = nullptr;
        // Cloned before the old cell is released, so p may be the very cell in this slot. A null p
        // empties the slot.
        if (p)
            p->Copy(&copy);
        RemoveAt(r, c);
        Row(r)[c + 1] = (INT_PTR)copy;
    } else {
        // The slot takes p; the cell it held is the grid's and is released
        // (moves clear the slot they take a cell from first).
        CItem* old = (CItem*)Row(r)[c + 1];
        Row(r)[c + 1] = (INT_PTR)p;
        if (old && old != p)
            old->Release();
    }
}

BOOL CSpreadSheet::RemoveAt(int r, int c)
{
    if (!InUse(r, c))
        return TRUE;
    CItem* p = (CItem*)Row(r)[c + 1];
    // The slot is emptied before the cell is freed, so it never points to a deleted cell.
    Row(r)[c + 1] = 0;
    if (p)
        p->Release();
    return TRUE;
}

// Forgets the cell without freeing it. Whoever calls this must already hold the pointer and put it
// elsewhere or release it.
BOOL CSpreadSheet::ClearAt(int r, int c)
{
    if (InUse(r, c))
        Row(r)[c + 1] = 0;
    return TRUE;
}

BOOL CSpreadSheet::SetColumnWidth(int c, int w)
{
    if (c < 0 || c >= m_nCols)
        return FALSE;
    // Widths sit in row -1, shifted by one like the cells, since slot 0 of each row is kept for
    // the height.
    Row(-1)[c + 1] = w;
    return TRUE;
}

int CSpreadSheet::GetColumnWidth(int c) const
{
    return c >= 0 && c < m_nCols ? (int)Row(-1)[c + 1] : 0;
}

BOOL CSpreadSheet::SetRowHeight(int r, int h)
{
    if (r < 0 || r >= m_nRows)
        return FALSE;
    Row(r)[0] = h;
    return TRUE;
}

int CSpreadSheet::GetRowHeight(int r) const
{
    return r >= 0 && r < m_nRows ? (int)Row(r)[0] : 0;
}

// Both the control's and the grid's destructor call this. A second call finds no rows and a null
// buffer and does nothing; SetSize can start afresh afterwards.
void CSpreadSheet::RemoveData()
{
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            RemoveAt(r, c);
    delete[] m_pBuffer;
    m_pBuffer = nullptr;
    m_nRows = m_nCols = m_nRowCapacity = m_nColCapacity = 0;
}
