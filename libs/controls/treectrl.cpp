// The tree control: selection, expansion, scrolling, the message dispatch
// and painting. Mouse and key input are in tree_input.cpp.
#include <kemuictl/tree.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <algorithm>
#include "gdi_util.h"

IMPLEMENT_DYNAMIC(CKemTreeCtrl, CKemHierarchyCtrl)

typedef CKemHierarchyCtrl::CNode CNode;

CKemTreeCtrl::CKemTreeCtrl() : m_pPopupOwner(nullptr), m_nButtonOffset(11), m_nButtonSize(9), m_bPressed(false)
{
    m_nIndent = 19;
    memset(&m_nmGesture, 0, sizeof(m_nmGesture));
}

LPCSTR CKemTreeCtrl::GetWndClassName() const
{
    return "KemTreeCtrl";
}

BOOL CKemTreeCtrl::CreateKemPopup(const RECT& rc, CWnd* pOwner, DWORD dwStyle)
{
    m_pPopupOwner = pOwner;
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW));
    return CreateEx(0, cls, nullptr, dwStyle, rc, pOwner, 0);
}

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
    nm->itemNew.state = node->GetData()->GetState();
    nm->itemNew.lParam = (LPARAM)node->GetData()->GetValue();
    ::GetCursorPos(&nm->ptDrag);
}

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

BOOL CKemTreeCtrl::SelectItem(HTREEITEM hItem)
{
    CNode* node = (CNode*)hItem;
    if (!node || !node->GetData())
        return FALSE;
    NMTREEVIEW nm;
    ItemRecord(&nm, node);
    SendTree(TVN_SELCHANGING, &nm);
    if (nm.action == 0)
        return FALSE;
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
    SendTree(TVN_ITEMEXPANDING, &nm);
    if (nm.action == 0)
        return FALSE;
    if (nCode == TVE_COLLAPSE) {
        if (GetNextItem(node, TVGN_DROPHILITE))
            SelectItem(hItem);
        d->SetState(d->GetState() & ~KEMTN_EXPANDED);
    } else {
        d->SetState(d->GetState() | KEMTN_EXPANDED);
    }
    if (m_hWnd)
        Invalidate(FALSE);
    AdjustScrollBar();
    return TRUE;
}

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

void CKemTreeCtrl::AdjustScrollBar()
{
    if (!m_hWnd)
        return;
    RECT v, c;
    GetVirtualClientRect(&v);
    GetClientRect(&c);
    KemScrollBarSetRange(SB_VERT, 0, std::max(0L, v.bottom - c.bottom), TRUE);
    KemScrollBarSetRange(SB_HORZ, 0, std::max(0L, v.right - c.right), TRUE);
}

void CKemTreeCtrl::CurrentInClient(HTREEITEM hItem)
{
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
    int dy = r.top < client.top ? r.top - client.top : r.bottom > client.bottom ? r.bottom - client.bottom : 0;
    int dx = 0;
    if (r.left < client.left)
        dx = r.left - client.left;
    else if (r.right > client.right)
        dx = std::min(r.right - client.right, r.left - client.left);
    if (dy)
        KemScrollBarSetPos(SB_VERT, KemScrollBarGetPos(SB_VERT) + dy, FALSE);
    if (dx)
        KemScrollBarSetPos(SB_HORZ, KemScrollBarGetPos(SB_HORZ) + dx, FALSE);
    Invalidate(FALSE);
}

BOOL CKemTreeCtrl::Scroll(int nBar, UINT nCode, UINT nPos)
{
    int pos = KemScrollBarGetPos(nBar), lo, hi;
    KemScrollBarGetRange(nBar, &lo, &hi);
    int m = hi - lo, d = 0;
    switch (nCode) {
    case SB_LINEUP:
        if (pos > 0)
            d = std::max(-pos, -16);
        break;
    case SB_LINEDOWN:
        if (pos < m)
            d = std::min(m - pos, 16);
        break;
    case SB_PAGEUP:
        if (pos > 0)
            d = std::max(-pos, -112);
        break;
    case SB_PAGEDOWN:
        if (pos < m)
            d = std::min(m - pos, 112);
        break;
    case SB_THUMBTRACK:
        d = (int)nPos - pos;
        break;
    case SB_TOP:
        if (pos > 0)
            d = -pos;
        break;
    case SB_BOTTOM:
        if (pos < m)
            d = m - pos;
        break;
    default:
        break;
    }
    if (d) {
        KemScrollBarSetPos(nBar, pos + d, TRUE);
        int moved = KemScrollBarGetPos(nBar) - pos;
        if (nBar == SB_VERT)
            ScrollWindow(0, -moved);
        else
            ScrollWindow(-moved, 0);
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
    kem::Offscreen face(client.Width(), client.Height(), hdc);
    if (!face.ok())
        return;
    HDC mem = face.dc();
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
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

void CKemTreeCtrl::DrawRow(CNode* child, CDC* pDC, const RECT& r)
{
    HDC hdc = pDC->GetSafeHdc();
    CNodeData* d = child->GetData();
    DWORD state = d->GetState();
    int o = 0;
    if (m_dwStyle & KEMHS_CHECKBOXES) {
        RECT box = {r.left + 3, r.top + 1, r.left + 18, r.bottom - 1};
        DWORD check = state & KEMTN_CHECKMASK;
        if (CKemSkinEngine* skin = KemGetSkinEngine())
            skin->DrawCheckMark(pDC, &box, check == 1 ? 0x400 : check == 2 ? 0x800 : 0);
        o = 16 + m_nSpacing;
    }
    if (m_hImageList) {
        int image = (state & KEMTN_SELECTED) ? d->GetSelectedImage() : d->GetImage();
        ImageList_Draw(m_hImageList, image, hdc, r.left + o, r.top,
                       (state & KEMTN_GHOSTED) ? ILD_BLEND25 : ILD_NORMAL);
        o += m_nSpacing + IconSize(d).cx;
    } else if (m_pImageList) {
        KemDrawIconImage(pDC, CPoint(r.left + o, r.top), m_pImageList, (UINT)d->GetImage());
        o += KemGetImageListIconSize(m_pImageList).cx + m_nSpacing;
    }
    const CString& text = *d->GetText();
    SIZE t = MeasureText(text, DT_NOPREFIX | DT_SINGLELINE);
    int top = r.top + (r.bottom - r.top - t.cy) / 2;
    RECT tr = {r.left + o, top, r.left + o + t.cx, top + t.cy};
    RECT label = {tr.left - m_nTextMargin, tr.top - m_nTextMargin, tr.right + m_nTextMargin,
                  tr.bottom + m_nTextMargin};
    COLORREF fill = RGB(255, 255, 255), ink = RGB(0, 0, 0);
    if ((state & KEMTN_HIGHLIGHTED) && IsActive()) {
        fill = 0x800000;
        ink = RGB(255, 255, 255);
    }
    COLORREF oldBk = ::SetBkColor(hdc, fill);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &label, nullptr, 0, nullptr);
    ::SetBkColor(hdc, oldBk);
    if (state & KEMTN_SELECTED) {
        POINT off = ScrollOffset(), oldOrg;
        ::SetBrushOrgEx(hdc, off.x, off.y, &oldOrg);
        ::DrawFocusRect(hdc, &label);
        ::SetBrushOrgEx(hdc, oldOrg.x, oldOrg.y, nullptr);
    }
    COLORREF oldInk = ::SetTextColor(hdc, ink);
    ::DrawTextA(hdc, text, -1, &tr, DT_NOPREFIX | DT_NOCLIP | DT_SINGLELINE | DT_VCENTER);
    ::SetTextColor(hdc, oldInk);
}

void CKemTreeCtrl::DrawConnector(CNode* node, CNode* child, CDC* pDC, const RECT& r, const CRect& rcPaint)
{
    HDC hdc = pDC->GetSafeHdc();
    int x = r.left - m_nButtonOffset, c = r.top + (r.bottom - r.top) / 2;
    int half = m_nButtonSize / 2;
    int start;
    CNode* prev = child->GetPrevSibling(child);
    BOOL visible;
    if (prev) {
        RECT pr = RowClient(prev, &visible);
        start = pr.top + (pr.bottom - pr.top) / 2 + (prev->GetSize() ? half + 1 : 0);
    } else if (node != &m_root) {
        start = RowClient(node, &visible).bottom;
    } else {
        start = c;
    }
    CRect area(x - half, start, r.left, r.bottom), meet;
    if (!meet.IntersectRect(&area, &rcPaint))
        return;
    POINT off = ScrollOffset();
    for (int y = start; y <= c - 1; ++y)
        if ((off.x + off.y + x + y) & 1)
            ::SetPixelV(hdc, x, y, RGB(0, 0, 0));
    for (int px = x; px <= r.left - 1; ++px)
        if ((off.x + off.y + px + c) & 1)
            ::SetPixelV(hdc, px, c, RGB(0, 0, 0));
    if (!child->GetSize())
        return;
    RECT box = {x - half, c - half, x - half + m_nButtonSize, c - half + m_nButtonSize};
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(0x80, 0x80, 0x80));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(WHITE_BRUSH));
    ::Rectangle(hdc, box.left, box.top, box.right, box.bottom);
    ::SelectObject(hdc, ::GetStockObject(BLACK_PEN));
    ::MoveToEx(hdc, box.left + 2, c, nullptr);
    ::LineTo(hdc, box.right - 2, c);
    if (!(child->GetData()->GetState() & KEMTN_EXPANDED)) {
        ::MoveToEx(hdc, x, box.top + 2, nullptr);
        ::LineTo(hdc, x, box.bottom - 2);
    }
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(pen);
}

BOOL CKemTreeCtrl::DrawNodeRecursive(const CNode* node, CDC* pDC, CRect rcPaint)
{
    CNode* parent = const_cast<CNode*>(node);
    for (int i = 0; i < parent->GetSize(); ++i) {
        CNode* child = parent->GetAt(i);
        if (!child || !child->GetData())
            continue;
        BOOL visible;
        RECT r = RowClient(child, &visible);
        if (!visible)
            continue;
        CRect meet;
        if (meet.IntersectRect(&r, &rcPaint))
            DrawRow(child, pDC, r);
        if (child->GetData()->GetState() & KEMTN_EXPANDED)
            DrawNodeRecursive(child, pDC, rcPaint);
        DrawConnector(parent, child, pDC, r, rcPaint);
    }
    return TRUE;
}

// ---- the dispatch ----

BOOL CKemTreeCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        SetFrameStyle(KEMFS_INNERBARS | KEMFS_FLATBORDER);
        SetInternalColor(0xFFFFFF);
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
        InvalidateCurrentNode();
        return TRUE;
    case WM_KILLFOCUS:
    case WM_PARENTNOTIFY:
        *pResult = DefWindowProc(message, wParam, lParam);
        InvalidateCurrentNode();
        return TRUE;
    case WM_NCACTIVATE:
        if ((::GetWindowLongPtrA(m_hWnd, GWL_STYLE) & WS_POPUP) && !wParam)
            PostMessage(WM_CLOSE);
        break;
    case WM_KEYDOWN:
        OnKey((UINT)wParam, LOWORD(lParam));
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
        OnPress(pt, message == WM_LBUTTONDOWN);
        if (message == WM_LBUTTONDOWN)
            return CKemHierarchyCtrl::OnWndMsg(message, wParam, lParam, pResult);
        break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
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
