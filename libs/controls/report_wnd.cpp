// The report window: the message dispatch, painting of the whole window
// off-screen, scrolling, keys and column resizing by the header separators.
#include <kemuictl/report.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <windowsx.h>
#include <algorithm>
#include "ctl_util.h"
#include "gdi_util.h"

// Handles the report window's messages and paints its full surface, non-client border included,
// from a sheet of cells. OnWndMsg turns mouse positions into window coordinates plus scroll
// positions through WindowPoint and hands them to the press, move and double-click handlers, while
// keys and bar messages go to _OnScroll, which repaints at once. Painting goes through _OnPaint,
// with coordinates counted from the window's corner. A column drag lives in m_nDragColumn,
// m_ptDrag and m_nDragWidth: the press sets them, moves read them and the release ends the drag.
// The value -2 means no column, because -1 already stands for the header column.
typedef CKemReportCtrl::CItem CItem;

// The window minus the scroll bars that are shown, each 2 pixels wider
// than the skin's bar.
CRect CKemReportCtrl::PaintArea()
{
    CRect w;
    GetWindowRect(&w);
    // Moves the rectangle to 0,0 so that it matches a window DC, whose origin is the window's
    // corner.
    w.OffsetRect(-w.left, -w.top);
    if (GetBar(SB_VERT)->IsShown())
        w.right -= KemGetSystemMetrics(2) + 2;
    if (GetBar(SB_HORZ)->IsShown())
        w.bottom -= KemGetSystemMetrics(3) + 2;
    return w;
}

void CKemReportCtrl::_OnPaint(HDC hdc)
{
    CRect area = PaintArea();
    if (area.IsRectEmpty())
        return;
    kem::Offscreen* face = kem::Scratch(4, area.Width(), area.Height());   // kept for the next paint
    if (!face)
        return;
    HDC mem = face->dc();
    CDC* dc = CDC::FromHandle(mem);
    // The surface is first filled with the grid colour. Cells are then placed one pixel apart, and
    // the fill that shows between them forms the grid lines.
    const COLORREF grid = 0xA6A6A6;
    COLORREF oldBk = ::SetBkColor(mem, grid);
    ::ExtTextOutA(mem, 0, 0, ETO_OPAQUE, &area, nullptr, 0, nullptr);
    ::SetBkColor(mem, oldBk);
    HPEN pen = ::CreatePen(PS_SOLID, 1, grid);
    HGDIOBJ oldPen = ::SelectObject(mem, pen);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    // Stays null when there is no font, and the end of the method restores the old font only if
    // this one was selected.
    HGDIOBJ oldFont = font ? ::SelectObject(mem, font->GetSafeHandle()) : nullptr;

    int rows, cols;
    m_sheet.GetSize(rows, cols);
    int sx = KemScrollBarGetPos(SB_HORZ), sy = KemScrollBarGetPos(SB_VERT);
    // Sheet indices count the headers, the indices given to Draw do not. With one header row,
    // sheet row 1 is drawn as row 0 and the header row as -1.
    int hr = HeaderRows(), hc = HeaderCols();
    int headerH = hr ? m_sheet.GetRowHeight(0) : 0, headerW = hc ? m_sheet.GetColumnWidth(0) : 0;
    // Leaves one pixel after each header for its line: a header 20 high covers 0 to 19, the line
    // lies at 20 and data starts at 21. Without a header column the data starts 2 pixels in.
    int top0 = (hr ? headerH + 1 : 0), left0 = (hc ? headerW + 1 : 2);

    // Data cells, then the filler strip right of each row.
    int y = top0 - sy, xEnd = left0 - sx;
    // Ends one pixel gap after the last column. With left0 = 2, no scrolling and widths 50 and 30,
    // xEnd is 2 + 51 + 31 = 84.
    for (int c = hc; c < cols; ++c)
        xEnd += m_sheet.GetColumnWidth(c) + 1;
    for (int r = hr; r < rows; ++r) {
        int h = m_sheet.GetRowHeight(r), x = left0 - sx;
        for (int c = hc; c < cols; ++c) {
            int w = m_sheet.GetColumnWidth(c);
            CItem* cell = nullptr;
            if (m_sheet.GetAt(r, c, &cell))
                cell->Draw(dc, CRect(x, y, x + w, y + h), r - hr, c - hc, this);
            // Advances even if the sheet has no cell here, so later columns keep their places.
            x += w + 1;
        }
        if (xEnd < area.right)
            m_itemFiller.Draw(dc, CRect(xEnd, y, area.right, y + h), r - hr, cols - hc, this);
        y += h + 1;
    }
    // Filler rows below the table.
    for (int r = rows - hr; y < area.bottom && m_nRowHeight > 0; ++r) {
        int x = left0 - sx;
        for (int c = hc; c < cols; ++c) {
            int w = m_sheet.GetColumnWidth(c);
            m_itemFiller.Draw(dc, CRect(x, y, x + w, y + m_nRowHeight), r, c - hc, this);
            x += w + 1;
        }
        if (xEnd < area.right)
            m_itemFiller.Draw(dc, CRect(xEnd, y, area.right, y + m_nRowHeight), r, cols - hc, this);
        // The loop requires a positive m_nRowHeight, so y grows by at least 2 each time and the
        // loop ends.
        y += m_nRowHeight + 1;
    }
    // The header row (scrolled across only), the header column (scrolled
    // down only, continued below the table), the corner.
    if (hr) {
        // The headers are painted after the data so that they cover cells scrolled beneath them.
        int x = left0 - sx;
        for (int c = hc; c < cols; ++c) {
            int w = m_sheet.GetColumnWidth(c);
            CItem* cell = nullptr;
            if (m_sheet.GetAt(0, c, &cell))
                cell->Draw(dc, CRect(x, 0, x + w, headerH), -1, c - hc, this);
            x += w + 1;
        }
        if (xEnd < area.right)
            m_itemHeader.Draw(dc, CRect(xEnd, 0, area.right, headerH), -1, cols - hc, this);
    }
    if (hc) {
        int yy = top0 - sy;
        for (int r = hr; r < rows; ++r) {
            int h = m_sheet.GetRowHeight(r);
            CItem* cell = nullptr;
            if (m_sheet.GetAt(r, 0, &cell))
                cell->Draw(dc, CRect(0, yy, headerW, yy + h), r - hr, -1, this);
            yy += h + 1;
        }
        for (int r = rows - hr; yy < area.bottom && m_nRowHeight > 0; ++r) {
            m_itemHeader.Draw(dc, CRect(0, yy, headerW, yy + m_nRowHeight), r, -1, this);
            yy += m_nRowHeight + 1;
        }
    }
    CItem* corner = nullptr;
    // Drawn after both headers, since their cells can scroll under the corner. With a header row
    // only, left0 is 2 and the corner is the one pixel strip before the first column.
    if ((hr || hc) && m_sheet.GetAt(0, 0, &corner))
        corner->Draw(dc, CRect(0, 0, hc ? headerW : left0 - 1, hr ? headerH : top0 - 1), -1, -1, this);
    // Scrolled cells may have painted over the pixel kept for this line, so it is drawn again on
    // top.
    if (hr) {
        ::MoveToEx(mem, 0, headerH, nullptr);
        ::LineTo(mem, area.right, headerH);
    }
    if (hc) {
        ::MoveToEx(mem, headerW, 0, nullptr);
        ::LineTo(mem, headerW, area.bottom);
    }
    if (CKemSkinEngine* skin = KemGetSkinEngine())
        skin->DrawBorder(dc, &area, 0, (COLORREF)-1);

    ::BitBlt(hdc, 0, 0, area.Width(), area.Height(), mem, 0, 0, SRCCOPY);
    // The surface outlives this call, so the old objects go back into it. The pen must be out of
    // the DC before it is deleted.
    if (oldFont)
        ::SelectObject(mem, oldFont);
    ::SelectObject(mem, oldPen);
    ::DeleteObject(pen);
}

void CKemReportCtrl::_OnScroll(int nBar, UINT nCode, UINT nPos)
{
    int pos = KemScrollBarGetPos(nBar), lo, hi;
    KemScrollBarGetRange(nBar, &lo, &hi);
    int d = KemScrollStep(nCode, nPos, pos, hi - lo, false);
    // A step of 0 means the position stays, which saves the repaint.
    if (!d)
        return;
    KemScrollBarSetPos(nBar, pos + d, TRUE);
    Invalidate(FALSE);
    // Paints now instead of waiting for the queue to empty, so each step of a held key or a thumb
    // drag shows.
    UpdateWindow();
}

// A point of a mouse message in window coordinates plus the scroll positions.
CPoint CKemReportCtrl::WindowPoint(LPARAM lParam, bool screen)
{
    // The macros keep the sign: coordinates are negative left of or above the client area, or on a
    // monitor left of the primary one.
    POINT p = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    if (!screen)
        ClientToScreen(&p);
    RECT w;
    GetWindowRect(&w);
    // For example, screen x 150 in a window whose left edge is at 100, scrolled by 30, gives 80.
    return CPoint(p.x - w.left + KemScrollBarGetPos(SB_HORZ), p.y - w.top + KemScrollBarGetPos(SB_VERT));
}

void CKemReportCtrl::_OnLButtondDown(CPoint pt)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    m_nDragColumn = m_nLastSepColumn = -2;
    int row, col;
    DWORD flags;
    // Only separators in the header row start a drag. A press on one between data rows goes on to
    // the selection below.
    if (HitTestSeps(pt, row, col, flags) && (flags & 2) && row == -1) {
        SetCapture();
        m_nDragColumn = m_nLastSepColumn = col;
        m_ptDrag = pt;
        // Moves compute the new width from this starting width, so rounding or skipped moves
        // cannot add up.
        m_nDragWidth = GetColumnWidth(col + HeaderCols());
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
        return;
    }
    if (HitTest(pt, row, col))
        SelectItem(row, col);
}

void CKemReportCtrl::_OnMouseMove(CPoint pt)
{
    // Without the capture the moves do not belong to the drag, even if m_nDragColumn is still set.
    if (m_nDragColumn != -2 && ::GetCapture() == m_hWnd) {
        // The width stops at 8: a column 60 wide dragged 70 to the left would be -10 and becomes
        // 8.
        if (pt.x != m_ptDrag.x)
            SetColumnWidth(m_nDragColumn + HeaderCols(), std::max(8, m_nDragWidth + (int)(pt.x - m_ptDrag.x)), TRUE);
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEWE));
        return;
    }
    int row, col;
    DWORD flags;
    if (HitTestSeps(pt, row, col, flags) && (flags & 2))
        ::SetCursor(::LoadCursor(nullptr, row == -1 ? IDC_SIZEWE : IDC_ARROW));
}

void CKemReportCtrl::_OnLButtonDblClk(CPoint pt)
{
    int row, col;
    DWORD flags;
    // The first click of the pair must have pressed this same header separator, which
    // _OnLButtondDown noted in m_nLastSepColumn.
    if (!HitTestSeps(pt, row, col, flags) || !(flags & 2) || row != -1 || col != m_nLastSepColumn || col == -2)
        return;
    int rows, cols;
    GetSize(rows, cols);
    int widest = 0;
    for (int r = -1; r < rows; ++r) {
        // Row -1 is the header, which is measured only if there is one.
        if (r == -1 && !HeaderRows())
            continue;
        CString text = GetItemText(r, col);
        if (text.IsEmpty())
            continue;
        widest = std::max(widest, (int)KemMeasureLabel(text, DT_NOPREFIX).cx);
    }
    // Adds 8 pixels of room. A column without text gets 8, the same as the lower limit of a drag.
    SetColumnWidth(col + HeaderCols(), widest + 8, TRUE);
}

LRESULT CKemReportCtrl::_OnNcHitTest(CPoint screen, LRESULT def)
{
    if (def != HTNOWHERE)
        return def;
    int row, col;
    DWORD flags;
    // A separator may lie where the default finds nothing. Answering HTCLIENT there lets the
    // window receive ordinary mouse messages for it.
    if (HitTestSeps(WindowPoint(MAKELPARAM(screen.x, screen.y), true), row, col, flags) && (flags & 2))
        return HTCLIENT;
    return def;
}

// TRUE means handled, with the answer in pResult. Cases that break do their own work first and
// then share the DefWindowProc call at the end.
BOOL CKemReportCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (KemResendOldWheel(m_hWnd, message, wParam, lParam)) {
        *pResult = 0;
        return TRUE;
    }
    switch (message) {
    case WM_SIZE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        RecalcLayout(TRUE);
        HRGN region = nullptr;
        // The region is shifted by the window's position in its parent, since SetWindowRgn expects
        // coordinates from the window's corner. Once set, the region belongs to the system and
        // must not be deleted here.
        if (SendMessage(WM_KEM_CREATECLIPRGN, 0, (LPARAM)&region) && region) {
            RECT w;
            GetWindowRect(&w);
            HWND parent = ::GetParent(m_hWnd);
            if (parent)
                ::MapWindowPoints(nullptr, parent, (POINT*)&w, 2);
            ::OffsetRgn(region, -w.left, -w.top);
            ::SetWindowRgn(m_hWnd, region, TRUE);
        }
        return TRUE;
    }
    case WM_NCPAINT:
        CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        // The border is part of _OnPaint's picture, so non-client painting has to be followed by a
        // full repaint.
        Invalidate(FALSE);
        return TRUE;
    case WM_PAINT: {
        // There is no BeginPaint here to clear the update region. Without this call WM_PAINT would
        // keep coming.
        ValidateRect(nullptr);
        HDC hdc = ::GetWindowDC(m_hWnd);
        _OnPaint(hdc);
        ::ReleaseDC(m_hWnd, hdc);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT:
        _OnPaint((HDC)wParam);
        *pResult = 0;
        return TRUE;
    case WM_ERASEBKGND:
        *pResult = TRUE;
        // Claims the erasing as done, because _OnPaint copies a finished picture and a separate
        // erase would flicker.
        return TRUE;
    case WM_NCHITTEST:
        *pResult = _OnNcHitTest(CPoint(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)),
                                DefWindowProc(message, wParam, lParam));
        return TRUE;
    case WM_MOUSEMOVE:
        _OnMouseMove(WindowPoint(lParam, false));
        break;
    case WM_NCMOUSEMOVE:
        if (wParam == HTNOWHERE || wParam == HTCLIENT)
            _OnMouseMove(WindowPoint(lParam, true));
        break;
    case WM_LBUTTONDOWN:
        _OnLButtondDown(WindowPoint(lParam, false));
        break;
    case WM_NCLBUTTONDOWN:
        _OnLButtondDown(WindowPoint(lParam, true));
        break;
    case WM_LBUTTONUP:
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        // m_nLastSepColumn is kept, because the double click that may follow compares against it.
        m_nDragColumn = -2;
        break;
    case WM_LBUTTONDBLCLK:
        _OnLButtonDblClk(WindowPoint(lParam, false));
        break;
    case WM_KEYDOWN: {
        bool ctrl = GetAsyncKeyState(VK_CONTROL) < 0;
        switch (wParam) {
        case VK_PRIOR:
            _OnScroll(SB_VERT, SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            _OnScroll(SB_VERT, SB_PAGEDOWN, 0);
            break;
        case VK_UP:
            _OnScroll(SB_VERT, ctrl ? SB_PAGEUP : SB_LINEUP, 0);
            break;
        case VK_DOWN:
            _OnScroll(SB_VERT, ctrl ? SB_PAGEDOWN : SB_LINEDOWN, 0);
            break;
        case VK_LEFT:
        case VK_RIGHT:
            // Left and right scroll only in the row selection style. Otherwise the keys just reach
            // the default handling.
            if (m_dwReportStyle & KEMRS_SELROWS)
                _OnScroll(SB_HORZ, wParam == VK_LEFT ? (ctrl ? SB_PAGELEFT : SB_LINELEFT)
                                                     : (ctrl ? SB_PAGERIGHT : SB_LINERIGHT), 0);
            break;
        }
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        _OnScroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), HIWORD(wParam));
        break;
    // Inside a dialog the arrow keys would otherwise move the focus instead of reaching
    // WM_KEYDOWN.
    case WM_GETDLGCODE:
        *pResult = DefWindowProc(message, wParam, lParam) | DLGC_WANTARROWS;
        return TRUE;
    case WM_MOUSEWHEEL: {
        KemWheelAsLines(m_hWnd, wParam, false);
        break;
    }
    default:
        return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    *pResult = DefWindowProc(message, wParam, lParam);
    return TRUE;
}
