// The catalogue window: life, the message dispatch, the cell geometry,
// painting and vertical scrolling.
#include <kemuictl/catalog.h>
#include <commctrl.h>
#include "ctl_util.h"
#include "gdi_util.h"
#include <windowsx.h>
#include <algorithm>
#include <cmath>

// Shows a scrolling grid of equal cells and sends the input on it to a select handler. Cell
// positions rest on GetCountPerLine and are kept in content coordinates, which start at the top of
// the scrolled content; subtracting ScrollPos gives client coordinates. OnWndMsg is the way in:
// painting copies the items in view under the lock and has DrawItem draw the copies, while mouse
// and key messages go to m_pSelectHandler before default handling. After a change of item count,
// cell size or margins the scroll range must be set again with ResetRange.
IMPLEMENT_DYNAMIC(CKemItemCatalogCtrl, CKemCtrlWnd)

namespace {
// The timer id that WM_TIMER is checked against, not an interval; the band timer has to be started
// with this same id.
const UINT kBandTimer = 50;
} // namespace

CKemItemCatalogCtrl::CKemItemCatalogCtrl()
    : m_nItemWidth(120), m_nItemHeight(120), m_nSpaceX(10), m_nSpaceY(8), m_nMarginX(10), m_nMarginY(10),
      m_bFixedBkGround(FALSE), m_nNextSerial(0), m_nListGeneration(0), m_nPendingPost(0), m_nAnchorItem(-1),
      m_ptDown(-1, -1), m_rcBand(0, 0, 0, 0), m_bMoved(false), m_bFirstMove(false), m_bDragReady(false),
      m_nDownItem(0), m_nDownState(0), m_nDownKeys(0), m_pSelectHandler(nullptr)
{
    InitializeCriticalSection(&m_csItems);
    memset(&m_nmGesture, 0, sizeof(m_nmGesture));
    m_pSelectHandler = NewSelectHandler(TRUE);
}

CKemItemCatalogCtrl::~CKemItemCatalogCtrl()
{
    DeleteAllItems(TRUE);
    delete m_pSelectHandler;
    m_pSelectHandler = nullptr;
    // DestroyWindow can still send messages to this object, so the critical section is deleted
    // only after it.
    if (m_hWnd)
        DestroyWindow();
    DeleteCriticalSection(&m_csItems);
}

// The old handler is deleted at once, so call this only when none of its methods is still running,
// for instance not from a notification it sends.
int CKemItemCatalogCtrl::EnableMultiSel(BOOL bMulti)
{
    CSelectHandler* old = m_pSelectHandler;
    m_pSelectHandler = NewSelectHandler(bMulti);
    delete old;
    return TRUE;
}

UINT CKemItemCatalogCtrl::GetKeyFlags()
{
    return KemReadKeyFlags();
}

// ---- geometry ----

int CKemItemCatalogCtrl::ScrollPos()
{
    return KemScrollBarGetPos(SB_VERT);
}

CPoint CKemItemCatalogCtrl::ToContent(CPoint client)
{
    return CPoint(client.x, client.y + ScrollPos());
}

static CRect ClientRect(HWND hwnd)
{
    CRect r(0, 0, 0, 0);
    if (hwnd)
        ::GetClientRect(hwnd, &r);
    return r;
}

int CKemItemCatalogCtrl::GetCountPerLine()
{
    int cx = ClientRect(m_hWnd).Width();
    int step = m_nItemWidth + m_nSpaceX;
    // n cells need only n - 1 gaps, hence one gap is added before dividing. At a client width of
    // 400 the default sizes give (400 - 20 + 10) / 130 = 3, and three cells, two gaps and two
    // margins fill the 400 exactly.
    int n = step > 0 ? (cx - 2 * m_nMarginX + m_nSpaceX) / step : 1;
    // At least 1, since callers divide by the result.
    return std::max(n, 1);
}

int CKemItemCatalogCtrl::GetCountPerPage()
{
    int step = m_nItemHeight + m_nSpaceY;
    // Counts whole rows, not items: a height of 300 gives 300 / 128 = 2.
    return step > 0 ? ClientRect(m_hWnd).Height() / step : 0;
}

int CKemItemCatalogCtrl::GetMaxScrollPosY()
{
    if (!m_hWnd || !::IsWindow(m_hWnd))
        return 0;
    int n = GetCountPerLine();
    // Rounds up so that a part-filled last row counts. Five items at three per line make 2 rows;
    // the content is then 2 * 128 + 20 - 8 = 268 high, and a client 200 high can scroll by 68.
    int rows = (GetItemCount() + n - 1) / n;
    int content = rows * (m_nItemHeight + m_nSpaceY) + 2 * m_nMarginY - m_nSpaceY;
    return std::max(0, content - ClientRect(m_hWnd).Height());
}

// Gives content coordinates and does not check the index. With three per line, item 4 is in column
// 1 of row 1: left 10 + 130 = 140, top 10 + 128 = 138, right 260, bottom 258.
bool CKemItemCatalogCtrl::GetItemRect(RECT* rect, int nIndex)
{
    int n = GetCountPerLine();
    rect->left = m_nMarginX + (nIndex % n) * (m_nItemWidth + m_nSpaceX);
    rect->top = m_nMarginY + (nIndex / n) * (m_nItemHeight + m_nSpaceY);
    rect->right = rect->left + m_nItemWidth;
    rect->bottom = rect->top + m_nItemHeight;
    return true;
}

CRect CKemItemCatalogCtrl::CellClient(int nIndex)
{
    CRect r;
    GetItemRect(&r, nIndex);
    r.OffsetRect(0, -ScrollPos());
    return r;
}

// Takes a point in content coordinates, as ToContent returns it. The divisions pick a candidate
// cell together with the gap before it, and PtInRect then rejects the gap. With three per line,
// (145, 200) gives row 198 / 128 = 1 and column 145 / 130 = 1, so item 4; (135, 200) picks the
// same cell but lies left of its edge at 140, so the result is -1.
int CKemItemCatalogCtrl::ItemHitTest(CPoint pt)
{
    int n = GetCountPerLine();
    int stepY = m_nItemHeight + m_nSpaceY, stepX = m_nItemWidth + m_nSpaceX;
    if (stepX <= 0 || stepY <= 0)
        return -1;
    int row = (int)(pt.y - m_nMarginY + m_nSpaceY) / stepY;
    int col = std::min((int)(pt.x - m_nMarginX + m_nSpaceX) / stepX, n - 1);
    if (row < 0 || col < 0)
        return -1;
    int index = row * n + col;
    CRect cell;
    GetItemRect(&cell, index);
    if (!cell.PtInRect(pt) || index >= GetItemCount())
        return -1;
    return index;
}

// Gives the first item of the row at the top of the view. At position 300 with three per line, 298
// / 128 is cut to 2, which gives item 6. An empty list gives -1.
int CKemItemCatalogCtrl::GetTopIndex()
{
    int n = GetCountPerLine();
    double rows = (double)(ScrollPos() - m_nMarginY + m_nSpaceY) / (m_nItemHeight + m_nSpaceY);
    return std::min(n * (int)rows, GetItemCount() - 1);
}

// Only stores the margins. Call ResetRange and repaint afterwards, since cell positions and
// content height depend on them.
int CKemItemCatalogCtrl::SetMargin(int cx, int cy)
{
    m_nMarginX = cx;
    m_nMarginY = cy;
    return TRUE;
}

int CKemItemCatalogCtrl::Update(int nIndex)
{
    if (m_hWnd && ::IsWindow(m_hWnd)) {
        CRect r = CellClient(nIndex);
        InvalidateRect(&r, FALSE);
        UpdateWindow();
    }
    return TRUE;
}

void CKemItemCatalogCtrl::ResetRange(BOOL bRedraw)
{
    KemScrollBarSetRange(SB_VERT, 0, GetMaxScrollPosY(), bRedraw);
}

int CKemItemCatalogCtrl::EnsureVisible(int nIndex, BOOL bPartialOK)
{
    if (nIndex < 0 || nIndex >= GetItemCount())
        return FALSE;
    int pos = ScrollPos();
    CRect view = ClientRect(m_hWnd);
    if (view.IsRectEmpty())
        return TRUE;
    view.OffsetRect(0, pos);
    CRect cell;
    GetItemRect(&cell, nIndex);
    if (cell.top > view.top && cell.bottom < view.bottom)
        return TRUE;
    if (bPartialOK && cell.bottom >= view.top && cell.top <= view.bottom)
        return TRUE;
    // A cell above the view is brought to its top, one below to its bottom, with one row gap to
    // spare. A cell from 138 to 258, seen from position 0 in a client 200 high, gives 258 + 8 -
    // 200 = 66.
    int want = cell.top < view.top ? cell.top - m_nSpaceY : cell.bottom + m_nSpaceY - view.Height();
    if (want != pos) {
        KemScrollBarSetPos(SB_VERT, want, TRUE);
        if (ScrollPos() != pos) {
            Invalidate(FALSE);
            UpdateWindow();
        }
    }
    return TRUE;
}

// ---- painting ----

void CKemItemCatalogCtrl::OnPaint(HDC hdc, const RECT& update)
{
    CRect rc(update);
    int pos = ScrollPos();
    int n = GetCountPerLine();
    int stepY = m_nItemHeight + m_nSpaceY;
    // The items that may show, copied under the lock: the cells are drawn
    // from the copies so that no lock is held while the derived class draws.
    std::vector<tagKemICItem> shown;
    int first = 0;
    {
        Lock();
        int count = (int)m_listItems.size();
        if (count > 0 && stepY > 0) {
            // With three per line, position 0 and an update from 0 to 200, first is 3 * floor(-2 /
            // 128) = -3, raised to 0, and last is 3 * ceil(198 / 128) = 6. The range may hold a
            // few items too many; the IntersectRect test below drops them.
            first = n * (int)std::floor((double)(rc.top + pos - m_nMarginY + m_nSpaceY) / stepY);
            first = std::max(0, std::min(first, count - 1));
            int last = n * (int)std::ceil((double)(rc.bottom + pos - m_nMarginY + m_nSpaceY) / stepY);
            last = std::min(last, count - 1);
            for (int i = first; i <= last; ++i)
                shown.push_back(m_listItems[i].item);
        }
        Unlock();
    }
    CDC* dc = CDC::FromHandle(hdc);
    // The background everywhere but in the cells.
    HRGN clip = ::CreateRectRgnIndirect(&rc);
    for (size_t k = 0; k < shown.size(); ++k) {
        // The cells are cut out of the background's clip, so DrawItem has to cover its whole cell,
        // or old pixels would show there.
        CRect cell = CellClient(first + (int)k);
        HRGN cut = ::CreateRectRgnIndirect(&cell);
        ::CombineRgn(clip, clip, cut, RGN_DIFF);
        ::DeleteObject(cut);
    }
    ::SelectClipRgn(hdc, clip);
    ::DeleteObject(clip);
    // The last argument is the background's offset: 0 for one that stays still, the scroll
    // position for one that moves with the items.
    DrawBkGround(dc, rc, m_bFixedBkGround ? CPoint(0, 0) : CPoint(0, pos));
    ::SelectClipRgn(hdc, nullptr);
    CPoint scroll(0, pos);
    for (size_t k = 0; k < shown.size(); ++k) {
        tagKemICDrawItem draw;
        draw.rcItem = CellClient(first + (int)k);
        CRect meet;
        if (!meet.IntersectRect(&draw.rcItem, &rc))
            continue;
        draw.pItem = &shown[k];
        draw.nItem = first + (int)k;
        draw.nCountPerLine = n;
        DrawItem(dc, &draw, scroll);
    }
}

// The update area is composed in one picture of the client's size and put
// on the screen in one transfer: a transfer to the window per cell costs
// more than drawing the cell.
void CKemItemCatalogCtrl::PaintOffscreen(HDC hdc, const RECT& update)
{
    CRect client = ClientRect(m_hWnd);
    // The picture has the client's size, so both DCs share the same coordinates. If there is none,
    // the window is painted directly.
    kem::Offscreen* face = client.IsRectEmpty() ? nullptr : kem::Scratch(4, client.Width(), client.Height());
    if (!face) {
        OnPaint(hdc, update);
        return;
    }
    HDC mem = face->dc();
    int saved = ::SaveDC(mem);
    OnPaint(mem, update);
    ::RestoreDC(mem, saved);
    ::BitBlt(hdc, update.left, update.top, update.right - update.left, update.bottom - update.top, mem, update.left,
             update.top, SRCCOPY);
}

// ---- scrolling ----

void CKemItemCatalogCtrl::OnVScroll(UINT code)
{
    // A line is half a row, 64 pixels with the default sizes, and a page is seven of these, 448;
    // near either end the step is cut to what is left.
    int s = (m_nItemHeight + m_nSpaceY) / 2;
    int pos = ScrollPos(), max = GetMaxScrollPosY();
    int d = 0;
    switch (code) {
    case SB_LINEUP:
        if (pos > 0)
            d = std::max(-s, -pos);
        break;
    case SB_PAGEUP:
        if (pos > 0)
            d = std::max(-7 * s, -pos);
        break;
    case SB_LINEDOWN:
        if (pos < max)
            d = std::min(s, max - pos);
        break;
    case SB_PAGEDOWN:
        if (pos < max)
            d = std::min(7 * s, max - pos);
        break;
    case SB_THUMBTRACK: {
        SCROLLINFO si = {sizeof(si), SIF_TRACKPOS};
        KemScrollBarGetInfo(SB_VERT, &si);
        d = si.nTrackPos - pos;
        break;
    }
    default:
        break;
    }
    if (!d)
        return;
    d = (d + 3) & ~3;
    // The band's place on the screen depends on ScrollPos, so it must be inverted away before the
    // position changes and drawn again after the repaint.
    if (m_bMoved)
        InvertBand(m_rcBand);
    KemScrollBarSetPos(SB_VERT, pos + d, TRUE);
    int moved = ScrollPos() - pos;
    // A background that stays still has to be painted again everywhere:
    // moving the pixels first would only show it moved for a moment.
    if (!m_bFixedBkGround) {
        ScrollWindow(0, -moved);
        UpdateWindow();
    }
    Invalidate(FALSE);
    UpdateWindow();
    if (m_bMoved)
        InvertBand(m_rcBand);
}

// A one-pixel halftone frame, inverted; drawing it twice removes it.
void CKemItemCatalogCtrl::InvertBand(const CRect& rcContent)
{
    CRect r(rcContent);
    r.NormalizeRect();
    if (r.IsRectEmpty() || !m_hWnd)
        return;
    r.OffsetRect(0, -ScrollPos());
    static const WORD pattern[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
    HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, pattern);
    HBRUSH brush = ::CreatePatternBrush(bits);
    HDC hdc = ::GetDC(m_hWnd);
    // The side lines start below the top line and stop above the bottom line, because a corner
    // inverted twice would come out unchanged.
    HGDIOBJ old = ::SelectObject(hdc, brush);
    ::PatBlt(hdc, r.left, r.top, r.Width(), 1, PATINVERT);
    ::PatBlt(hdc, r.left, r.bottom - 1, r.Width(), 1, PATINVERT);
    ::PatBlt(hdc, r.left, r.top + 1, 1, r.Height() - 2, PATINVERT);
    ::PatBlt(hdc, r.right - 1, r.top + 1, 1, r.Height() - 2, PATINVERT);
    ::SelectObject(hdc, old);
    ::ReleaseDC(m_hWnd, hdc);
    ::DeleteObject(brush);
    ::DeleteObject(bits);
}

// ---- the dispatch ----

BOOL CKemItemCatalogCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CPoint pt(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    if (message == ItemsChangedMessage()) {
        OnPostedChange(0);
        *pResult = 0;
        return TRUE;
    }
    if (KemResendOldWheel(m_hWnd, message, wParam, lParam)) {
        *pResult = 0;
        return TRUE;
    }
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 100, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, FALSE);
        KemScrollBarEnable(SB_VERT, ESB_ENABLE_BOTH);
        KemScrollBarShow(SB_VERT, TRUE);
        ResetRange(FALSE);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        PaintOffscreen(hdc, ps.rcPaint);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT:
        OnPaint((HDC)wParam, ClientRect(m_hWnd));
        *pResult = 0;
        return TRUE;
    // Claims the background as erased: OnPaint draws it, and erasing first would flicker.
    case WM_ERASEBKGND:
        *pResult = TRUE;
        return TRUE;
    case WM_GETDLGCODE:
        *pResult = DefWindowProc(message, wParam, lParam) | DLGC_WANTARROWS;
        return TRUE;
    case WM_SETFOCUS: {
        CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        Invalidate(FALSE);
        NMHDR hdr = {};
        NotifyParent(NM_SETFOCUS, &hdr);
        return TRUE;
    }
    case WM_KILLFOCUS: {
        *pResult = DefWindowProc(message, wParam, lParam);
        // With an empty band InvertBand returns at once, so no frame is drawn after the focus is
        // lost; the repaint removes the one on the screen.
        m_rcBand.SetRectEmpty();
        Invalidate(FALSE);
        NMHDR hdr = {};
        NotifyParent(NM_KILLFOCUS, &hdr);
        return TRUE;
    }
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // A new width can change the number of cells per line, and with it the content height.
        ResetRange(TRUE);
        Invalidate(FALSE);
        return TRUE;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_MOUSEWHEEL: {
        KemWheelAsLines(m_hWnd, wParam, false);
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    }
    case WM_KEYDOWN:
        m_pSelectHandler->OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_LBUTTONDBLCLK:
        m_pSelectHandler->OnLButtonDblClk((UINT)wParam, pt);
        break;
    case WM_LBUTTONDOWN:
        m_pSelectHandler->OnLButtonDown((UINT)wParam, pt);
        break;
    case WM_LBUTTONUP:
        m_pSelectHandler->OnLButtonUp((UINT)wParam, pt);
        break;
    case WM_RBUTTONDOWN:
        m_pSelectHandler->OnRButtonDown((UINT)wParam, pt);
        break;
    case WM_RBUTTONUP:
        m_pSelectHandler->OnRButtonUp((UINT)wParam, pt);
        break;
    case WM_MOUSEMOVE:
        m_pSelectHandler->OnMouseMove((UINT)wParam, pt);
        break;
    case WM_TIMER:
        if (wParam == kBandTimer)
            OnBandTimer();
        break;
    default:
        return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    // The input messages above get default handling after the handler.
    *pResult = DefWindowProc(message, wParam, lParam);
    return TRUE;
}
