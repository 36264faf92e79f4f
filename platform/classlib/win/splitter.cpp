// CSplitterWnd: static rows and columns of panes with draggable bars.
#include "winstate.h"

// Divides a window into a fixed grid of cells, holds at most one child window in each and lets the
// user drag the bars between them. CreateStatic comes first, as it allocates the size tables that
// CreateView and the layout read. RecalcLayout turns ideal sizes into current ones, and painting,
// hit testing and dragging take their rectangles from those through GetCellRect and GetBarRect. A
// drag runs from StartTracking to StopTracking, which stores new ideal sizes and lays out again.
// One number names a bar: 0 and up for the bar right of that column, -1 and down for the bar below
// a row.
IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

BEGIN_MESSAGE_MAP(CSplitterWnd, CWnd)
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_MOUSEMOVE()
    ON_WM_CANCELMODE()
    ON_WM_KEYDOWN()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

static const int NO_BAR = INT_MIN;

CSplitterWnd::CSplitterWnd()
    : m_cxSplitter(7), m_cySplitter(7), m_cxBorder(2), m_cyBorder(2), m_cxSplitterGap(7), m_cySplitterGap(7),
      m_nRows(0), m_nCols(0), m_pRowInfo(nullptr), m_pColInfo(nullptr), m_pCreated(new CCreatedPanes),
      m_bTracking(FALSE), m_nTrackBar(NO_BAR), m_nTrackOffset(0)
{
}

CSplitterWnd::~CSplitterWnd()
{
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
    // Frees only the list; the pane objects on it are deleted by OnDestroy, while their windows
    // still exist.
    delete m_pCreated;
}

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID)
{
    // The limit of 16 matches IsChildPane, which reads a pane ID as row * 16 + column: a 17th
    // column would pass for column 0 of the next row.
    if (m_hWnd || nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Tables can remain from an earlier window of this object, since destroying the window does
    // not free them.
    delete[] m_pRowInfo;
    delete[] m_pColInfo;
    // Counts and tables are set before the window is made, because a WM_SIZE that arrives during
    // creation already runs RecalcLayout over them.
    m_nRows = nRows;
    m_nCols = nCols;
    m_pRowInfo = new CRowColInfo[nRows]();
    m_pColInfo = new CRowColInfo[nCols]();
    LPCSTR lpszClass = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, lpszClass, nullptr, dwStyle, 0, 0, 0, 0, pParentWnd->GetSafeHwnd(),
                    (HMENU)(UINT_PTR)nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext)
{
    // A cell takes one pane only: a child window that already has the cell's ID makes the call
    // fail.
    if (row < 0 || row >= m_nRows || col < 0 || col >= m_nCols || !pViewClass ||
        ::GetDlgItem(m_hWnd, IdFromRowCol(row, col))) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Sizes belong to the whole column and row, so the pane created last in a column decides its
    // width.
    m_pColInfo[col].nIdealSize = sizeInit.cx;
    m_pRowInfo[row].nIdealSize = sizeInit.cy;

    CObject* pObject = pViewClass->CreateObject();
    // Deleting null does nothing, so this branch serves both a failed creation and an object that
    // is not a window.
    if (!pObject || !pObject->IsKindOf(RUNTIME_CLASS(CWnd))) {
        delete pObject;
        return FALSE;
    }
    CWnd* pWnd = (CWnd*)pObject;
    CCreateContext context;
    // The substitute context lives on this call's stack, so the pane may use it during Create but
    // must not keep the pointer.
    if (!pContext) {
        context.m_pNewViewClass = pViewClass;
        context.m_pCurrentFrame = GetParentFrame();
        pContext = &context;
    }
    // A provisional place at the origin; RecalcLayout below moves the pane into its cell.
    CRect rect(CPoint(0, 0), sizeInit);
    if (!pWnd->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW & ~WS_BORDER, rect, this, IdFromRowCol(row, col),
                      pContext)) {
        delete pWnd;
        return FALSE;
    }
    // Added only once the window exists, because the list records the handle together with the
    // object.
    m_pCreated->Add(pWnd);
    RecalcLayout();
    return TRUE;
}

// The row must lie inside the grid, as the index is not checked here or in the three methods that
// follow. The current size is the result of the last layout, not the size asked for.
void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const
{
    cyCur = m_pRowInfo[row].nCurSize;
    cyMin = m_pRowInfo[row].nMinSize;
}

// Only records the wishes; the panes move at the next RecalcLayout.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin)
{
    m_pRowInfo[row].nIdealSize = cyIdeal;
    m_pRowInfo[row].nMinSize = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const
{
    cxCur = m_pColInfo[col].nCurSize;
    cxMin = m_pColInfo[col].nMinSize;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin)
{
    m_pColInfo[col].nIdealSize = cxIdeal;
    m_pColInfo[col].nMinSize = cxMin;
}

// The object may be a temporary wrapper that goes away when the thread is idle, so callers should
// not store it.
CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    return CWnd::FromHandle(::GetDlgItem(m_hWnd, IdFromRowCol(row, col)));
}

BOOL CSplitterWnd::IsChildPane(CWnd* pWnd, int* pRow, int* pCol)
{
    if (!pWnd || ::GetParent(pWnd->m_hWnd) != m_hWnd)
        return FALSE;
    // An offset of 18 from the first pane ID means row 1, column 2. When the window is no pane of
    // this grid, pRow and pCol are left untouched, which ActivateNext relies on.
    int nID = pWnd->GetDlgCtrlID() - AFX_IDW_PANE_FIRST;
    if (nID < 0 || nID / 16 >= m_nRows || nID % 16 >= m_nCols)
        return FALSE;
    if (pRow)
        *pRow = nID / 16;
    if (pCol)
        *pCol = nID % 16;
    return TRUE;
}

// Sizes of one direction: every cell but the last gets its ideal size (at
// least its minimum) while room lasts; the last takes what is left.
template <class Info> static void LayoutRowCol(Info* p, int n, int nSize, int nBorder, int nGap)
{
    // Gaps and both borders of each cell come off first. For 300 pixels, two columns, borders of 2
    // and a gap of 7, 300 - 7 - 8 leaves 285; an ideal width of 100 then gives the last column
    // 185.
    int nLeft = nSize - (n - 1) * nGap - n * 2 * nBorder;
    for (int i = 0; i < n - 1; i++) {
        // The ideal size itself is not changed, so cells squeezed by a small window regain their
        // size when it grows. The outer max keeps the result at 0 when the borders and gaps alone
        // exceed the room.
        int nCur = std::max(0, std::min(nLeft, std::max(p[i].nIdealSize, p[i].nMinSize)));
        p[i].nCurSize = nCur;
        nLeft -= nCur;
    }
    p[n - 1].nCurSize = std::max(0, nLeft);
}

// The rectangle includes the borders: with the default sizes a first column of 100 spans 0 to 104,
// its bar 104 to 111, and the second column starts at 111.
CRect CSplitterWnd::GetCellRect(int row, int col) const
{
    int x = 0, y = 0;
    for (int i = 0; i < col; i++)
        x += m_pColInfo[i].nCurSize + 2 * m_cxBorder + m_cxSplitterGap;
    for (int i = 0; i < row; i++)
        y += m_pRowInfo[i].nCurSize + 2 * m_cyBorder + m_cySplitterGap;
    return CRect(x, y, x + m_pColInfo[col].nCurSize + 2 * m_cxBorder, y + m_pRowInfo[row].nCurSize + 2 * m_cyBorder);
}

CRect CSplitterWnd::GetBarRect(int nBar) const
{
    CRect rcClient;
    GetClientRect(&rcClient);
    if (nBar >= 0) {
        CRect cell = GetCellRect(0, nBar);
        return CRect(cell.right, 0, cell.right + m_cxSplitterGap, rcClient.bottom);
    }
    // Undoes the row encoding: bar -1 lies below row 0, bar -2 below row 1.
    CRect cell = GetCellRect(-nBar - 1, 0);
    return CRect(0, cell.bottom, rcClient.right, cell.bottom + m_cySplitterGap);
}

// Column bars are tried first, so where two bars cross the column bar wins.
int CSplitterWnd::HitTestBar(CPoint pt) const
{
    for (int c = 0; c < m_nCols - 1; c++)
        if (GetBarRect(c).PtInRect(pt))
            return c;
    for (int r = 0; r < m_nRows - 1; r++)
        if (GetBarRect(-r - 1).PtInRect(pt))
            return -r - 1;
    return NO_BAR;
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd || m_nRows == 0)
        return;
    CRect rcClient;
    GetClientRect(&rcClient);
    LayoutRowCol(m_pColInfo, m_nCols, rcClient.Width(), m_cxBorder, m_cxSplitterGap);
    LayoutRowCol(m_pRowInfo, m_nRows, rcClient.Height(), m_cyBorder, m_cySplitterGap);

    // The panes move in one batch; if none can be opened, they are moved one at a time.
    HDWP hdwp = ::BeginDeferWindowPos(m_nRows * m_nCols);
    for (int r = 0; r < m_nRows; r++) {
        for (int c = 0; c < m_nCols; c++) {
            HWND hPane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c));
            if (!hPane)
                continue;
            CRect rc = GetCellRect(r, c);
            // The pane gets the inside of the cell, which leaves the border ring free for OnPaint.
            rc.DeflateRect(m_cxBorder, m_cyBorder);
            if (hdwp)
                hdwp = ::DeferWindowPos(hdwp, hPane, nullptr, rc.left, rc.top, rc.Width(), rc.Height(),
                                        SWP_NOZORDER | SWP_NOACTIVATE);
            else
                ::SetWindowPos(hPane, nullptr, rc.left, rc.top, rc.Width(), rc.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (hdwp)
        ::EndDeferWindowPos(hdwp);
    for (int c = 0; c < m_nCols - 1; c++)
        OnDrawSplitter(nullptr, splitBar, GetBarRect(c));
    for (int r = 0; r < m_nRows - 1; r++)
        OnDrawSplitter(nullptr, splitBar, GetBarRect(-r - 1));
}

void CSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    // Without a DC nothing is drawn: the area is only invalidated and OnPaint fills it later.
    if (!pDC) {
        ::RedrawWindow(m_hWnd, &rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    if (nType == splitBorder) {
        CRect rc = rect;
        pDC->Draw3dRect(&rc, ::GetSysColor(COLOR_BTNSHADOW), ::GetSysColor(COLOR_BTNHIGHLIGHT));
        rc.InflateRect(-1, -1);
        pDC->Draw3dRect(&rc, ::GetSysColor(COLOR_WINDOWFRAME), ::GetSysColor(COLOR_BTNFACE));
        return;
    }
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
}

void CSplitterWnd::OnInvertTracker(const CRect& rect)
{
    // Drawn over the panes too: the splitter's DC without child clipping.
    HDC hDC = ::GetDCEx(m_hWnd, nullptr, DCX_CACHE);
    // PATINVERT undoes itself when repeated over the same rectangle. Each call that shows the
    // tracker therefore needs a second one with an unchanged rectangle to remove it.
    HGDIOBJ hOld = ::SelectObject(hDC, CDC::GetHalftoneBrush()->m_hObject);
    ::PatBlt(hDC, rect.left, rect.top, rect.Width(), rect.Height(), PATINVERT);
    ::SelectObject(hDC, hOld);
    ::ReleaseDC(m_hWnd, hDC);
}

void CSplitterWnd::OnPaint()
{
    CPaintDC dc(this);
    for (int c = 0; c < m_nCols - 1; c++)
        OnDrawSplitter(&dc, splitBar, GetBarRect(c));
    for (int r = 0; r < m_nRows - 1; r++)
        OnDrawSplitter(&dc, splitBar, GetBarRect(-r - 1));
    if (m_cxBorder > 0 || m_cyBorder > 0)
        for (int r = 0; r < m_nRows; r++)
            for (int c = 0; c < m_nCols; c++)
                OnDrawSplitter(&dc, splitBorder, GetCellRect(r, c));
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized window has no useful client area to divide.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (pWnd == this && nHitTest == HTCLIENT) {
        CPoint pt;
        ::GetCursorPos(&pt);
        ScreenToClient(&pt);
        int nBar = m_bTracking ? m_nTrackBar : HitTestBar(pt);
        if (nBar != NO_BAR) {
            ::SetCursor(::LoadCursor(nullptr, nBar >= 0 ? IDC_SIZEWE : IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::StartTracking(int nBar, CPoint pt)
{
    m_nTrackBar = nBar;
    m_rectTracker = GetBarRect(nBar);
    // Remembers where inside the bar the mouse took hold, so the bar does not jump: grabbed at x =
    // 106 with its left edge at 104, it keeps an offset of 2.
    m_nTrackOffset = nBar >= 0 ? pt.x - m_rectTracker.left : pt.y - m_rectTracker.top;
    GetClientRect(&m_rectLimit);
    SetCapture();
    // With the focus here, Escape reaches OnKeyDown and can cancel the drag.
    SetFocus();
    m_bTracking = TRUE;
    OnInvertTracker(m_rectTracker);
}

void CSplitterWnd::StopTracking(BOOL bAccept)
{
    if (!m_bTracking)
        return;
    // Removes the tracker image while m_rectTracker still holds the place where it was last drawn.
    OnInvertTracker(m_rectTracker);
    m_bTracking = FALSE;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (!bAccept)
        return;
    // The cell before the bar ends where the tracker begins; the next cell
    // gives up what it gained unless it is the last, which takes the rest.
    if (m_nTrackBar >= 0) {
        int c = m_nTrackBar;
        CRect cell = GetCellRect(0, c);
        // For a first column of 100 and a tracker dropped at x = 124, 124 - 0 - 4 gives 120, a
        // gain of 20. A middle column of 100 beside it then asks for 80, which keeps the bar after
        // it in place.
        int nNew = std::max(0, (int)m_rectTracker.left - (int)cell.left - 2 * m_cxBorder);
        int nDelta = nNew - m_pColInfo[c].nCurSize;
        m_pColInfo[c].nIdealSize = nNew;
        if (c + 1 < m_nCols - 1)
            m_pColInfo[c + 1].nIdealSize = std::max(0, m_pColInfo[c + 1].nCurSize - nDelta);
    } else {
        int r = -m_nTrackBar - 1;
        CRect cell = GetCellRect(r, 0);
        int nNew = std::max(0, (int)m_rectTracker.top - (int)cell.top - 2 * m_cyBorder);
        int nDelta = nNew - m_pRowInfo[r].nCurSize;
        m_pRowInfo[r].nIdealSize = nNew;
        if (r + 1 < m_nRows - 1)
            m_pRowInfo[r + 1].nIdealSize = std::max(0, m_pRowInfo[r + 1].nCurSize - nDelta);
    }
    RecalcLayout();
}

void CSplitterWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (m_bTracking)
        return;
    int nBar = HitTestBar(point);
    if (nBar != NO_BAR)
        StartTracking(nBar, point);
    else
        CWnd::OnLButtonDown(nFlags, point);
}

void CSplitterWnd::OnMouseMove(UINT nFlags, CPoint point)
{
    if (!m_bTracking) {
        CWnd::OnMouseMove(nFlags, point);
        return;
    }
    CRect rc = m_rectTracker;
    if (m_nTrackBar >= 0) {
        // Keeps the whole bar inside the client area: with a width of 300 and a bar of 7, its left
        // edge stops at 293.
        int x = std::max<int>(m_rectLimit.left, std::min<int>(point.x - m_nTrackOffset, m_rectLimit.right - rc.Width()));
        rc.MoveToX(x);
    } else {
        int y = std::max<int>(m_rectLimit.top, std::min<int>(point.y - m_nTrackOffset, m_rectLimit.bottom - rc.Height()));
        rc.MoveToY(y);
    }
    // Redrawing only on a real change avoids flicker, and the old image must go before the
    // rectangle is replaced.
    if (rc != m_rectTracker) {
        OnInvertTracker(m_rectTracker);
        m_rectTracker = rc;
        OnInvertTracker(m_rectTracker);
    }
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    if (m_bTracking)
        StopTracking(TRUE);
    else
        CWnd::OnLButtonUp(nFlags, point);
}

void CSplitterWnd::OnCancelMode()
{
    StopTracking(FALSE);
    CWnd::OnCancelMode();
}

void CSplitterWnd::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (m_bTracking && nChar == VK_ESCAPE)
        StopTracking(FALSE);
    else
        CWnd::OnKeyDown(nChar, nRepCnt, nFlags);
}

CWnd* CSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    // The frame's active view comes first and the focus window is the fallback. Either may lie
    // deep inside a pane, so the loop climbs until it meets a direct child of the splitter.
    CWnd* pView = nullptr;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame)
        pView = pFrame->GetActiveView();
    if (!pView)
        pView = GetFocus();
    // The pane that holds the window, when it is in one of ours.
    for (HWND h = pView->GetSafeHwnd(); h && h != m_hWnd; h = ::GetParent(h)) {
        if (::GetParent(h) == m_hWnd) {
            CWnd* pPane = CWnd::FromHandle(h);
            return IsChildPane(pPane, pRow, pCol) ? pPane : nullptr;
        }
    }
    return nullptr;
}

void CSplitterWnd::SetActivePane(int row, int col, CWnd* pWnd)
{
    // A window passed by the caller takes precedence over the cell.
    CWnd* pPane = pWnd ? pWnd : GetPane(row, col);
    if (!pPane)
        return;
    CFrameWnd* pFrame = GetParentFrame();
    if (pFrame)
        pFrame->SetActiveView(pPane);
    else
        pPane->SetFocus();
}

void CSplitterWnd::ActivateNext(BOOL bPrev)
{
    // GetActivePane may answer a window outside the panes (a derived
    // splitter's choice) and then names no cell: start from the ends.
    int row = -1, col = -1;
    int nCells = m_nRows * m_nCols;
    if (nCells == 0)
        return;
    GetActivePane(&row, &col);
    // From the ends, the first step lands on cell 0 going forward and on the last cell going back.
    int nIndex = (row >= 0 && col >= 0) ? row * m_nCols + col : (bPrev ? 0 : nCells - 1);
    // The next cell that has a pane, wrapping round.
    for (int i = 0; i < nCells; i++) {
        // Adding nCells - 1 is a step back without a negative remainder: in a 2 by 2 grid, index 0
        // becomes 3. The loop's last round returns to the starting cell.
        nIndex = (nIndex + (bPrev ? nCells - 1 : 1)) % nCells;
        if (::GetDlgItem(m_hWnd, IdFromRowCol(nIndex / m_nCols, nIndex % m_nCols))) {
            SetActivePane(nIndex / m_nCols, nIndex % m_nCols);
            return;
        }
    }
}

void CSplitterWnd::OnDestroy()
{
    // WM_DESTROY reaches the parent before its children are destroyed, so DeleteLiving still finds
    // the pane windows alive.
    m_pCreated->DeleteLiving();
    CWnd::OnDestroy();
}
