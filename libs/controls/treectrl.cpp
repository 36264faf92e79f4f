// The tree control: selection, expansion, scrolling, the message dispatch
// and painting. Mouse and key input are in tree_input.cpp.
#include <kemuictl/tree.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <algorithm>
#include "ctl_util.h"
#include "gdi_util.h"

// Turns window messages into changes of item state and scroll position, and paints the rows from
// both. SelectItem and Expand first notify the parent through SendTree and go on only if the
// action is still nonzero and the node is still in the tree; they then change state bits and
// invalidate what moved or changed. Rows are laid out in content coordinates, and ScrollOffset is
// subtracted to reach the client. A paint runs from Draw through DrawNodeRecursive to PaintLevel,
// which calls DrawRow and DrawConnector. Opening a node or resizing the window changes what fits,
// so those paths also call AdjustScrollBar.
IMPLEMENT_DYNAMIC(CKemTreeCtrl, CKemHierarchyCtrl)

typedef CKemHierarchyCtrl::CNode CNode;

// The 9-pixel button is centred on a column 11 pixels left of the row: for a row at x 30 the
// column is 19 and the button covers 15 to 23.
CKemTreeCtrl::CKemTreeCtrl() : m_pPopupOwner(nullptr), m_nButtonOffset(11), m_nButtonSize(9), m_bPressed(false), m_pSelecting(nullptr)
{
    m_nIndent = 19;
    memset(&m_nmGesture, 0, sizeof(m_nmGesture));
}

LPCSTR CKemTreeCtrl::GetWndClassName() const
{
    return "KemTreeCtrl";
}

// The class registered here carries CS_DBLCLKS, without which Windows would not send
// WM_LBUTTONDBLCLK to the popup. Its name is the one MFC generates, not that of GetWndClassName.
BOOL CKemTreeCtrl::CreateKemPopup(const RECT& rc, CWnd* pOwner, DWORD dwStyle)
{
    m_pPopupOwner = pOwner;
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, nullptr, dwStyle, rc, pOwner, 0);
}

// Sent, not posted, so the parent's answer is in nm->action when this returns. With no parent the
// record stays as ItemRecord filled it, and its action of 1 lets the caller go on. wParam carries
// the code here; the control's id is in hdr.idFrom.
void CKemTreeCtrl::SendTree(int code, NMTREEVIEW* nm)
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return;
    nm->hdr.hwndFrom = m_hWnd;
    nm->hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    nm->hdr.code = (UINT)code;
    ::SendMessageA(parent, WM_NOTIFY, (WPARAM)(INT_PTR)code, (LPARAM)nm);
}

// A notification about one item: action 1, the item in itemNew.
static void ItemRecord(NMTREEVIEW* nm, CNode* node)
{
    memset(nm, 0, sizeof(*nm));
    nm->action = 1;
    nm->itemNew.mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    nm->itemNew.hItem = (HTREEITEM)node;
    // A copy taken before the change, so the parent is told the item's state as it was when the
    // request came.
    nm->itemNew.state = node->GetData()->GetState();
    nm->itemNew.lParam = (LPARAM)node->GetData()->GetValue();
    ::GetCursorPos(&nm->ptDrag);
}

// GetItemRect answers in content coordinates, and the scroll offset turns them into client ones.
// The rectangle means something only when *visible is set, and even then it may lie outside the
// client area; CurrentInClient measures how far.
RECT CKemTreeCtrl::RowClient(CNode* node, BOOL* visible)
{
    RECT r = {0, 0, 0, 0};
    *visible = node && GetItemRect(node, &r);
    POINT off = ScrollOffset();
    ::OffsetRect(&r, -off.x, -off.y);
    return r;
}

void CKemTreeCtrl::InvalidateRow(CNode* node)
{
    BOOL visible;
    RECT r = RowClient(node, &visible);
    if (visible && m_hWnd) {
        // The whole width is marked, since the connector and button lie left of the row's
        // rectangle. No erase is asked for because Draw fills the background itself.
        r.left = 0;
        r.right = 0x7FFF;
        InvalidateRect(&r, FALSE);
    }
}

void CKemTreeCtrl::InvalidateCurrentNode()
{
    CNode* sel = GetNextItem(nullptr, TVGN_CARET);
    if (sel)
        InvalidateRow(sel);
}

// Asks with TVN_SELCHANGING, then moves the selected and highlighted bits from the old caret node
// to the new one. FALSE means a null node or one without data, a refusal (action 0), or a node
// that left the tree during the call.
BOOL CKemTreeCtrl::SelectItem(HTREEITEM hItem)
{
    CNode* node = (CNode*)hItem;
    if (!node || !node->GetData())
        return FALSE;
    NMTREEVIEW nm;
    ItemRecord(&nm, node);
    // The parent may rebuild the tree while it answers: a node it dropped
    // is not selected.
    CNodeHold hold(node);
    // Saved and put back rather than cleared, so a SelectItem made by the parent inside the
    // notification leaves the outer call's value intact.
    CNode* outer = m_pSelecting;
    m_pSelecting = node;
    SendTree(TVN_SELCHANGING, &nm);
    m_pSelecting = outer;
    if (nm.action == 0 || !HasNode(node))
        return FALSE;
    // Looked up after the notification, since the parent may have changed the selection meanwhile.
    // Clearing comes before setting: when the same node is selected again, the other order would
    // leave it unselected.
    CNode* old = GetNextItem(nullptr, TVGN_CARET);
    if (old) {
        old->GetData()->SetState(old->GetData()->GetState() & ~(KEMTN_SELECTED | KEMTN_HIGHLIGHTED));
        InvalidateRow(old);
    }
    node->GetData()->SetState(node->GetData()->GetState() | KEMTN_SELECTED | KEMTN_HIGHLIGHTED);
    InvalidateRow(node);
    if (m_hWnd)
        UpdateWindow();
    return TRUE;
}

// Opens or closes a node once TVN_ITEMEXPANDING has passed. TVE_TOGGLE is first settled into one
// of the two directions, from the state before the notification; other codes, and items whose data
// reports no children, are refused.
BOOL CKemTreeCtrl::Expand(HTREEITEM hItem, UINT nCode)
{
    CNode* node = (CNode*)hItem;
    if (!node || !node->GetData())
        return FALSE;
    CNodeData* d = node->GetData();
    if (nCode == TVE_TOGGLE)
        nCode = (d->GetState() & KEMTN_EXPANDED) ? TVE_COLLAPSE : TVE_EXPAND;
    if ((nCode != TVE_COLLAPSE && nCode != TVE_EXPAND) || d->GetChildren() == 0)
        return FALSE;
    NMTREEVIEW nm;
    ItemRecord(&nm, node);
    CNodeHold hold(node);
    SendTree(TVN_ITEMEXPANDING, &nm);
    if (nm.action == 0 || !HasNode(node))
        return FALSE;
    if (nCode == TVE_COLLAPSE) {
        // If this lookup finds a node, the selection is moved to the closing node. A parent that
        // refuses that selection does not stop the collapse; losing the node during the call does.
        if (GetNextItem(node, TVGN_DROPHILITE) && !SelectItem(hItem) && !HasNode(node))
            return FALSE;
        d->SetState(d->GetState() & ~KEMTN_EXPANDED);
    } else {
        d->SetState(d->GetState() | KEMTN_EXPANDED);
    }
    // The rows below the node shift, so invalidating one row would not be enough. The content size
    // changes as well, and the scroll range has to follow it.
    if (m_hWnd)
        Invalidate(FALSE);
    AdjustScrollBar();
    return TRUE;
}

// Moves the highlight without touching KEMTN_SELECTED and without asking the parent. A null item
// takes the highlight away, and naming the item that already has it costs no repaint.
BOOL CKemTreeCtrl::SelectDropTarget(HTREEITEM hItem)
{
    CNode* node = (CNode*)hItem;
    CNode* first = GetHotItem();
    if (first == node)
        return TRUE;
    if (first) {
        first->GetData()->SetState(first->GetData()->GetState() & ~KEMTN_HIGHLIGHTED);
        InvalidateRow(first);
    }
    if (node && node->GetData()) {
        node->GetData()->SetState(node->GetData()->GetState() | KEMTN_HIGHLIGHTED);
        InvalidateRow(node);
    }
    return TRUE;
}

// The range is the part of the content that does not fit: content 500 high in a client 300 high
// gives 0 to 200, and content that fits gives 0 to 0.
void CKemTreeCtrl::AdjustScrollBar()
{
    if (!m_hWnd)
        return;
    RECT v, c;
    GetVirtualClientRect(&v);
    GetClientRect(&c);
    // A bar is set (and repainted) only when its range changes: every key
    // comes here.
    auto set = [&](int bar, int m) {
        int lo, hi;
        if (!KemScrollBarGetRange(bar, &lo, &hi) || lo != 0 || hi != m)
            KemScrollBarSetRange(bar, 0, m, TRUE);
    };
    set(SB_VERT, std::max(0L, v.bottom - c.bottom));
    set(SB_HORZ, std::max(0L, v.right - c.right));
}

// Refits the scroll ranges, then scrolls just far enough to show the item. A null hItem stands for
// the hot item, which is the form WM_SIZE uses.
void CKemTreeCtrl::CurrentInClient(HTREEITEM hItem)
{
    if (!m_hWnd)
        return;
    // The window is repainted when the view moved, by the scroll below or
    // by a range that shrank under the position.
    struct Moved {
        CKemTreeCtrl* tree;
        int v, h;
        // Runs on each return below, so the early exits repaint too when AdjustScrollBar alone has
        // changed a position.
        ~Moved()
        {
            if (tree->KemScrollBarGetPos(SB_VERT) != v || tree->KemScrollBarGetPos(SB_HORZ) != h)
                tree->Invalidate(FALSE);
        }
    } moved = {this, KemScrollBarGetPos(SB_VERT), KemScrollBarGetPos(SB_HORZ)};
    AdjustScrollBar();
    int vmin, vmax, hmin, hmax;
    KemScrollBarGetRange(SB_VERT, &vmin, &vmax);
    KemScrollBarGetRange(SB_HORZ, &hmin, &hmax);
    CRect client;
    GetClientRect(&client);
    if ((vmax <= vmin && hmax <= hmin) || client.IsRectEmpty())
        return;
    CNode* node = hItem ? (CNode*)hItem : GetHotItem();
    BOOL visible;
    RECT r = RowClient(node, &visible);
    if (!visible)
        return;
    // The distance past the edge that was crossed: a row ending at 310 in a client 300 high gives
    // 10, one starting at -20 gives -20, and one that fits inside gives 0.
    int dy = r.top < client.top ? r.top - client.top : r.bottom > client.bottom ? r.bottom - client.bottom : 0;
    // Sideways the row's start matters more than its end. For a client 200 wide and a row from 50
    // to 300 the overshoot is 100, but the start can move only 50 before it leaves the view, so dx
    // is 50.
    int dx = 0;
    if (r.left < client.left)
        dx = r.left - client.left;
    else if (r.right > client.right)
        dx = std::min(r.right - client.right, r.left - client.left);
    if (dy)
        KemScrollBarSetPos(SB_VERT, KemScrollBarGetPos(SB_VERT) + dy, FALSE);
    if (dx)
        KemScrollBarSetPos(SB_HORZ, KemScrollBarGetPos(SB_HORZ) + dx, FALSE);
}

BOOL CKemTreeCtrl::Scroll(int nBar, UINT nCode, UINT nPos)
{
    int pos = KemScrollBarGetPos(nBar), lo, hi;
    KemScrollBarGetRange(nBar, &lo, &hi);
    int d = KemScrollStep(nCode, nPos, pos, hi - lo, true);
    if (d) {
        KemScrollBarSetPos(nBar, pos + d, TRUE);
        // Read back, because the bar may stop short of pos + d at the end of its range. The pixels
        // must shift by the distance really moved, or they would no longer agree with
        // ScrollOffset.
        int moved = KemScrollBarGetPos(nBar) - pos;
        if (nBar == SB_VERT)
            ScrollWindow(0, -moved);
        else
            ScrollWindow(-moved, 0);
        // Fills the strip that ScrollWindow uncovered before another step can shift it.
        UpdateWindow();
    }
    return TRUE;
}

// ---- painting ----

void CKemTreeCtrl::Draw(HDC hdc, const RECT& update)
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // The picture is kept for the next paint: a DIB section of the client's
    // size costs more to make than the rows that usually change.
    kem::Offscreen* face = kem::Scratch(4, client.Width(), client.Height());
    if (!face)
        return;
    HDC mem = face->dc();
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    // The DC outlives this call, so the font selected here is taken out again at the end.
    HGDIOBJ oldFont = font ? ::SelectObject(mem, font->GetSafeHandle()) : nullptr;
    ::SetTextColor(mem, RGB(0, 0, 0));
    ::SetBkMode(mem, TRANSPARENT);
    ::SetBkColor(mem, RGB(255, 255, 255));
    ::ExtTextOutA(mem, 0, 0, ETO_OPAQUE, &update, nullptr, 0, nullptr);
    DrawNodeRecursive(&m_root, CDC::FromHandle(mem), CRect(update));
    ::BitBlt(hdc, update.left, update.top, update.right - update.left, update.bottom - update.top, mem, update.left,
             update.top, SRCCOPY);
    if (oldFont)
        ::SelectObject(mem, oldFont);
}

// Places the check mark, icon and label from left to right; o is the running distance from the
// row's left edge to the next part.
void CKemTreeCtrl::DrawRow(CNode* child, CDC* pDC, const RECT& r)
{
    HDC hdc = pDC->GetSafeHdc();
    CNodeData* d = child->GetData();
    DWORD state = d->GetState();
    int o = 0;
    if (m_dwStyle & KEMHS_CHECKBOXES) {
        RECT box = {r.left + 3, r.top + 1, r.left + 18, r.bottom - 1};
        DWORD check = state & KEMTN_CHECKMASK;
        // Without a skin engine no mark is drawn, but o still advances, so the label keeps its
        // place.
        if (CKemSkinEngine* skin = KemGetSkinEngine())
            skin->DrawCheckMark(pDC, &box, check == 1 ? 0x400 : check == 2 ? 0x800 : 0);
        o = 16 + m_nSpacing;
    }
    if (m_hImageList) {
        // This kind of list shows the selected image and the blended look of a ghosted item. The
        // other branch draws the normal image whatever the state.
        int image = (state & KEMTN_SELECTED) ? d->GetSelectedImage() : d->GetImage();
        ImageList_Draw(m_hImageList, image, hdc, r.left + o, r.top,
                       (state & KEMTN_GHOSTED) ? ILD_BLEND25 : ILD_NORMAL);
        o += m_nSpacing + IconSize(d).cx;
    } else if (m_pImageList) {
        KemDrawIconImage(pDC, CPoint(r.left + o, r.top), m_pImageList, (UINT)d->GetImage());
        o += KemGetImageListIconSize(m_pImageList).cx + m_nSpacing;
    }
    const CString& text = *d->GetText();
    SIZE t = LabelSize(d);
    // Centres the text: a row 20 high with text 12 high puts it 4 pixels down.
    int top = r.top + (r.bottom - r.top - t.cy) / 2;
    RECT tr = {r.left + o, top, r.left + o + t.cx, top + t.cy};
    RECT label = {tr.left - m_nTextMargin, tr.top - m_nTextMargin, tr.right + m_nTextMargin,
                  tr.bottom + m_nTextMargin};
    COLORREF fill = RGB(255, 255, 255), ink = RGB(0, 0, 0);
    if ((state & KEMTN_HIGHLIGHTED) && IsActive()) {
        // A COLORREF keeps blue in its high byte, so this is a dark blue.
        fill = 0x800000;
        ink = RGB(255, 255, 255);
    }
    COLORREF oldBk = ::SetBkColor(hdc, fill);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &label, nullptr, 0, nullptr);
    ::SetBkColor(hdc, oldBk);
    if (state & KEMTN_SELECTED) {
        // DrawFocusRect XORs a dotted frame, so the label has to be filled first. Tying the brush
        // origin to the scroll offset keeps the dots fixed to the content, and pixels moved by
        // ScrollWindow then join newly painted ones without a break.
        POINT off = ScrollOffset(), oldOrg;
        ::SetBrushOrgEx(hdc, off.x, off.y, &oldOrg);
        ::DrawFocusRect(hdc, &label);
        ::SetBrushOrgEx(hdc, oldOrg.x, oldOrg.y, nullptr);
    }
    COLORREF oldInk = ::SetTextColor(hdc, ink);
    ::DrawTextA(hdc, text, -1, &tr, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
    ::SetTextColor(hdc, oldInk);
}

// Black where x + y is even from the brush origin, white elsewhere; made
// once for the library's life.
static HBRUSH DotBrush()
{
    static HBRUSH brush = [] {
        static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
        HBITMAP bits = ::CreateBitmap(8, 8, 1, 1, rows);
        // A monochrome pattern takes its two colours from the DC's text and background colours,
        // which is why DrawConnector sets both before filling. The brush does not depend on the
        // bitmap afterwards, so the bitmap can go at once.
        HBRUSH b = ::CreatePatternBrush(bits);
        ::DeleteObject(bits);
        return b;
    }();
    return brush;
}

// The dotted connector of one row and its expand button. The line comes
// down from the previous sibling's row (prev), or from the bottom of the
// parent's row for a first child (parentRow), or starts at the row's centre
// for a first top-level item. Only what meets the paint rectangle is drawn.
void CKemTreeCtrl::DrawConnector(CNode* child, const RECT* prev, bool prevHasSlots, const RECT* parentRow, CDC* pDC,
                                 const RECT& r, const CRect& rcPaint)
{
    HDC hdc = pDC->GetSafeHdc();
    int x = r.left - m_nButtonOffset, c = r.top + (r.bottom - r.top) / 2;
    int half = m_nButtonSize / 2;
    int start;
    // Below a sibling with a button the line starts under that button: for a centre of 28 the
    // button covers 24 to 32, and the line starts at 28 + 4 + 1 = 33.
    if (prev)
        start = prev->top + (prev->bottom - prev->top) / 2 + (prevHasSlots ? half + 1 : 0);
    else if (parentRow)
        start = parentRow->bottom;
    else
        start = c;
    // The button may reach above the line's start (a first top-level item).
    CRect area(x - half, std::min(start, c - half), r.left, std::max((int)r.bottom, c - half + m_nButtonSize)), meet;
    if (!meet.IntersectRect(&area, &rcPaint))
        return;
    // One black pixel where the scroll positions and the point add up odd:
    // a checked brush ANDed over the line leaves the other pixels alone.
    POINT off = ScrollOffset(), oldOrg;
    HGDIOBJ oldDots = ::SelectObject(hdc, DotBrush());
    COLORREF oldInk = ::SetTextColor(hdc, RGB(0, 0, 0)), oldBk = ::SetBkColor(hdc, RGB(255, 255, 255));
    ::SetBrushOrgEx(hdc, (off.x + off.y + 1) & 1, 0, &oldOrg);
    if (x >= rcPaint.left && x < rcPaint.right) {
        // The vertical part ends one pixel above the centre because the horizontal part draws the
        // corner. For a first top-level row start equals c, so y0 exceeds y1 and nothing comes
        // down from above.
        int y0 = std::max(start, (int)rcPaint.top), y1 = std::min(c - 1, (int)rcPaint.bottom - 1);
        if (y0 <= y1)
            ::PatBlt(hdc, x, y0, 1, y1 - y0 + 1, 0x00A000C9);   // PATAND
    }
    if (c >= rcPaint.top && c < rcPaint.bottom) {
        int x0 = std::max(x, (int)rcPaint.left), x1 = std::min((int)r.left - 1, (int)rcPaint.right - 1);
        if (x0 <= x1)
            ::PatBlt(hdc, x0, c, x1 - x0 + 1, 1, 0x00A000C9);
    }
    ::SetBrushOrgEx(hdc, oldOrg.x, oldOrg.y, nullptr);
    ::SetBkColor(hdc, oldBk);
    ::SetTextColor(hdc, oldInk);
    ::SelectObject(hdc, oldDots);
    // The button is drawn after the line so that its white face covers the dots beneath it.
    if (!child->GetSize())
        return;
    RECT box = {x - half, c - half, x - half + m_nButtonSize, c - half + m_nButtonSize};
    if (!meet.IntersectRect(&box, &rcPaint))
        return;
    HGDIOBJ oldPen = ::SelectObject(hdc, ::GetStockObject(DC_PEN));
    COLORREF oldPenColour = ::SetDCPenColor(hdc, RGB(0x80, 0x80, 0x80));
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(hdc, box.left, box.top, box.right, box.bottom);
    ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(hdc, box.left + 2, c, nullptr);
    ::LineTo(hdc, box.right - 2, c);
    // The minus drawn above becomes a plus for a closed node. LineTo leaves out its end point, so
    // in a 9-pixel box a stroke is 5 pixels long, from 2 to 6.
    if (!(child->GetData()->GetState() & KEMTN_EXPANDED)) {
        ::MoveToEx(hdc, x, box.top + 2, nullptr);
        ::LineTo(hdc, x, box.bottom - 2);
    }
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::SetDCPenColor(hdc, oldPenColour);
}

// The rows of one level from (x, y) in client coordinates, y advanced past
// them. Rows above the paint rectangle cost only their geometry; the walk
// stops at the first row below it, whose connector may still cross it.
// Returns false when it stopped there.
bool CKemTreeCtrl::PaintLevel(CNode* parent, const RECT* parentRow, int x, int& y, CDC* pDC, const CRect& rcPaint)
{
    RECT prev = {0, 0, 0, 0};
    bool havePrev = false, prevHasSlots = false;
    for (int i = 0; i < parent->GetSize(); ++i) {
        CNode* child = parent->GetAt(i);
        if (!child || !child->GetData())
            continue;
        CNodeData* data = child->GetData();
        RECT r = RowRect(data, x, y);
        if (r.top >= rcPaint.bottom) {
            DrawConnector(child, havePrev ? &prev : nullptr, prevHasSlots, parentRow, pDC, r, rcPaint);
            return false;
        }
        CRect meet;
        if (meet.IntersectRect(&r, &rcPaint))
            DrawRow(child, pDC, r);
        // Advanced before the recursion, so the children start right under this row and y comes
        // back past the subtree.
        y += data->GetItemHeight();
        bool more = true;
        if (data->GetState() & KEMTN_EXPANDED)
            more = PaintLevel(child, &r, x + m_nIndent, y, pDC, rcPaint);
        DrawConnector(child, havePrev ? &prev : nullptr, prevHasSlots, parentRow, pDC, r, rcPaint);
        prev = r;
        havePrev = true;
        // The same test that gives a row its button in DrawConnector, so the next line starts
        // below the button exactly when there can be one.
        prevHasSlots = child->GetSize() != 0;
        if (!more) {
            // The rest of this level lies below the paint rectangle; the
            // next row's connector may still come down across it.
            for (int j = i + 1; j < parent->GetSize(); ++j) {
                CNode* next = parent->GetAt(j);
                if (!next || !next->GetData())
                    continue;
                // The row's true position is unknown because the walk stopped early. A place at or
                // below the bottom of the paint rectangle is enough, since only the connector's
                // part above that is drawn.
                RECT nr = RowRect(next->GetData(), x, std::max(y, (int)rcPaint.bottom));
                DrawConnector(next, &prev, prevHasSlots, parentRow, pDC, nr, rcPaint);
                break;
            }
            return false;
        }
    }
    return true;
}

// Finds the starting point for PaintLevel; the result is TRUE in either case. The root has no row:
// with a vertical scroll of 40 its first child starts at y -40. Another node's children start one
// indent in, directly below its row, and a closed node or one without a rectangle draws nothing.
BOOL CKemTreeCtrl::DrawNodeRecursive(const CNode* node, CDC* pDC, CRect rcPaint)
{
    CNode* parent = const_cast<CNode*>(node);
    POINT off = ScrollOffset();
    int x, y;
    RECT row;
    const RECT* parentRow = nullptr;
    if (parent == &m_root) {
        x = ((m_dwStyle & KEMHS_INDENTTOP) ? m_nIndent : 0) - off.x;
        y = -off.y;
    } else {
        if (!parent->GetData() || !(parent->GetData()->GetState() & KEMTN_EXPANDED) || !GetItemRect(parent, &row))
            return TRUE;
        ::OffsetRect(&row, -off.x, -off.y);
        parentRow = &row;
        x = row.left + m_nIndent;
        y = row.top + parent->GetData()->GetItemHeight();
    }
    PaintLevel(parent, parentRow, x, y, pDC, rcPaint);
    return TRUE;
}

// ---- the dispatch ----

BOOL CKemTreeCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The casts keep the sign: while the mouse is captured, points left of or above the client
    // have negative coordinates.
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    if (KemResendOldWheel(m_hWnd, message, wParam, lParam)) {
        *pResult = 0;
        return TRUE;
    }
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        SetFrameStyle(KEMFS_INNERBARS | KEMFS_FLATBORDER);
        SetInternalColor(0xFFFFFF);
        // Both bars start with an empty range; AdjustScrollBar gives them the real one once there
        // is content to measure.
        SCROLLINFO si = {sizeof(si), SIF_RANGE | SIF_POS | SIF_PAGE, 0, 0, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, FALSE);
        KemScrollBarSetInfo(SB_HORZ, &si, FALSE);
        KemScrollBarEnable(SB_BOTH, ESB_ENABLE_BOTH);
        KemScrollBarShow(SB_BOTH, TRUE);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        Draw(hdc, ps.rcPaint);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        RECT c;
        GetClientRect(&c);
        Draw((HDC)wParam, c);
        *pResult = 0;
        return TRUE;
    }
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        CurrentInClient(nullptr);
        return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL:
        Scroll(message == WM_VSCROLL ? SB_VERT : SB_HORZ, LOWORD(wParam), HIWORD(wParam));
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_SETFOCUS:
        CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
        // A highlighted row takes its colours from IsActive, so the current row is repainted when
        // the focus comes or goes.
        InvalidateCurrentNode();
        return TRUE;
    case WM_KILLFOCUS:
    case WM_PARENTNOTIFY:
        *pResult = DefWindowProc(message, wParam, lParam);
        InvalidateCurrentNode();
        return TRUE;
    case WM_NCACTIVATE:
        // A popup closes when it is deactivated. The close is posted so that this message is
        // finished before the window goes away.
        if ((::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_POPUP) && !wParam)
            PostMessage(WM_CLOSE);
        break;
    case WM_MOUSEWHEEL:
        KemWheelAsLines(m_hWnd, wParam, false);   // three lines a notch
        break;
    case WM_KEYDOWN:
        OnKey((UINT)wParam, LOWORD(lParam));
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnPress(pt, message == WM_LBUTTONDOWN);
        // A left press goes on to the base class, while a right press ends in DefWindowProc.
        if (message == WM_LBUTTONDOWN)
            return CKemHierarchyCtrl::OnWndMsg(message, wParam, lParam, pResult);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
        // DefWindowProc still has to see the right button's release, since it makes WM_CONTEXTMENU
        // from it.
        OnRelease(pt, message == WM_LBUTTONUP);
        break;
    case WM_LBUTTONDBLCLK:
        OnDoubleClick(pt);
        break;
    case WM_MOUSEMOVE:
        OnMove(pt);
        break;
    default:
        return CKemHierarchyCtrl::OnWndMsg(message, wParam, lParam, pResult);
    }
    *pResult = DefWindowProc(message, wParam, lParam);
    return TRUE;
}
