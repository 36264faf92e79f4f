// The hierarchy control: row geometry over the visible items, hit testing,
// tree-view navigation codes, check propagation and the highlight.
#include <kemuictl/hierarchy.h>
#include <kemuictl/draw.h>
#include <algorithm>
#include <cstring>
#include <vector>
#include "ctl_util.h"

// Lays a tree of nodes out as rows, worked out afresh for each request: item rectangles, hit
// testing and the content size come from separate walks over m_root in display order. These walks
// add up item heights, enter only expanded nodes and skip children without data; they must stay in
// step, or a click would land on another row than the one measured. Rows are in content
// coordinates, and SetHotItem takes the scroll offset off before invalidating. Highlight,
// selection, expansion and check value are bits of a node's own state, so finding the hot item
// means searching the tree.
IMPLEMENT_DYNAMIC(CKemHierarchyCtrl, CKemCtrlWnd)

typedef CKemHierarchyCtrl::CNode CNode;

CKemHierarchyCtrl::CKemHierarchyCtrl()
    : m_nIndent(16), m_nSpacing(3), m_nTextMargin(2), m_hImageList(nullptr), m_pImageList(nullptr), m_dwStyle(0)
{
}

CKemHierarchyCtrl::~CKemHierarchyCtrl()
{
    // The nodes go before the window, so messages sent while the window is destroyed meet an
    // emptied tree.
    m_root.RemoveAll();
    if (m_hWnd)
        DestroyWindow();
}

DWORD CKemHierarchyCtrl::GetStyle() const
{
    return m_dwStyle;
}

void CKemHierarchyCtrl::SetStyle(DWORD style)
{
    m_dwStyle = style;
    if (m_hWnd) {
        Invalidate(FALSE);
        UpdateWindow();
    }
}

SIZE CKemHierarchyCtrl::MeasureText(const CString& text, UINT format)
{
    return KemMeasureLabel(text, format);
}

SIZE CKemHierarchyCtrl::LabelSize(CNodeData* data, bool multiLine)
{
    const CString& text = *data->GetText();
    // The size over several lines is measured afresh and not stored: the cache is keyed by font
    // alone and holds the single-line size, which the row geometry relies on.
    if (multiLine && strpbrk(text, "\r\n"))
        return MeasureText(text, DT_NOPREFIX);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HFONT key = font ? (HFONT)font->GetSafeHandle() : nullptr;
    SIZE size;
    // Rows are measured on each walk, so a label is measured once per font handle and then looked
    // up. Without a font handle there is no key, and the cache is neither read nor written.
    if (key && data->LookupLabelSize(key, &size))
        return size;
    size = MeasureText(text, DT_NOPREFIX | DT_SINGLELINE);
    if (key)
        data->StoreLabelSize(key, size);
    return size;
}

SIZE CKemHierarchyCtrl::IconSize(CNodeData* data) const
{
    SIZE s = {0, 0};
    // The system image list wins over the skin's own list when both are set; with neither the size
    // stays 0 x 0.
    if (m_hImageList) {
        int cx = 0, cy = 0;
        IMAGEINFO info;
        if (ImageList_GetImageInfo(m_hImageList, data ? data->GetImage() : 0, &info)) {
            cx = info.rcImage.right - info.rcImage.left;
            cy = info.rcImage.bottom - info.rcImage.top;
        } else {
            // The image index may be out of range for the list; the list's common icon size then
            // keeps the row geometry usable.
            ImageList_GetIconSize(m_hImageList, &cx, &cy);
        }
        s.cx = cx;
        s.cy = cy;
    } else if (m_pImageList) {
        s = KemGetImageListIconSize(m_pImageList);
    }
    return s;
}

POINT CKemHierarchyCtrl::ScrollOffset()
{
    POINT p = {KemScrollBarGetPos(SB_HORZ), KemScrollBarGetPos(SB_VERT)};
    return p;
}

// The row content of a node whose row starts at (x, y): check box, icon
// and label.
static RECT RowRectOf(const CKemHierarchyCtrl* ctrl, CKemHierarchyCtrl::CNodeData* data, int x, int y, SIZE icon,
                    SIZE text)
{
    // With the constructor's spacing 3 and text margin 2, a check box takes 19 pixels, a 16-pixel
    // icon another 19 and a label 50 wide 57 (50 + 3 + 2 * 2), so the row ends at x + 95.
    // HitTestRecursive steps through the same widths and must change together with these.
    int cb = (ctrl->m_dwStyle & KEMHS_CHECKBOXES) ? 16 + ctrl->m_nSpacing : 0;
    int iw = 0, ih = 0;
    if (ctrl->m_hImageList || ctrl->m_pImageList) {
        iw = ctrl->m_nSpacing + icon.cx;
        ih = icon.cy;
    }
    int lw = 0, lh = 0;
    if (text.cx || text.cy) {
        lw = text.cx + ctrl->m_nSpacing + 2 * ctrl->m_nTextMargin;
        lh = text.cy + 2 * ctrl->m_nTextMargin;
    }
    RECT r;
    r.left = x;
    r.top = y;
    r.right = x + cb + iw + lw;
    // A tall icon or label can make the rectangle higher than the item height, yet the walks step
    // to the next row by the item height alone.
    r.bottom = y + std::max(data->GetItemHeight(), std::max(ih, lh));
    return r;
}

RECT CKemHierarchyCtrl::RowRect(CNodeData* data, int x, int y)
{
    return ::RowRectOf(this, data, x, y, IconSize(data), LabelSize(data));
}

// y is one running total shared by the whole recursion, while x grows by one indent per level. A
// node inside a collapsed branch is not reached, so the result is FALSE and pRect stays unset.
BOOL CKemHierarchyCtrl::GetItemRectRecursive(CNode* parent, CNode* node, RECT* pRect, int x, int& y)
{
    for (int i = 0; i < parent->GetSize(); ++i) {
        CNode* child = parent->GetAt(i);
        if (!child || !child->GetData())
            continue;
        CNodeData* data = child->GetData();
        if (child == node) {
            *pRect = RowRectOf(this, data, x, y, IconSize(data), LabelSize(data));
            return TRUE;
        }
        // The height is added before descending, as the children's rows start below their
        // parent's.
        y += data->GetItemHeight();
        if ((data->GetState() & KEMTN_EXPANDED) && GetItemRectRecursive(child, node, pRect, x + m_nIndent, y))
            return TRUE;
    }
    return FALSE;
}

BOOL CKemHierarchyCtrl::GetItemRect(CNode* node, RECT* pRect, int)
{
    if (!node || !pRect)
        return FALSE;
    int y = 0;
    RECT r;
    // The rectangle goes to a local first, so the caller's stays untouched on failure. With
    // KEMHS_INDENTTOP the top level starts one indent in, which leaves room for its buttons.
    if (!GetItemRectRecursive(&m_root, node, &r, (m_dwStyle & KEMHS_INDENTTOP) ? m_nIndent : 0, y))
        return FALSE;
    *pRect = r;
    return TRUE;
}

CNode* CKemHierarchyCtrl::HitTestRecursive(CNode* parent, TVHITTESTINFO* pInfo, int x, int& y)
{
    POINT pt = pInfo->pt;
    for (int i = 0; i < parent->GetSize(); ++i) {
        CNode* child = parent->GetAt(i);
        if (!child || !child->GetData())
            continue;
        CNodeData* data = child->GetData();
        SIZE icon = IconSize(data);
        RECT r = RowRectOf(this, data, x, y, icon, LabelSize(data));
        if (r.top < pt.y && pt.y < r.bottom) {
            int cx = r.left;
            // The indent just left of the row content belongs to the button. For a row at x = 32
            // with indent 16, a point at 10 is on the indent and one at 20 on the button.
            if (pt.x < r.left - m_nIndent) {
                pInfo->flags = TVHT_ONITEMINDENT;
                return child;
            }
            if (pt.x < r.left) {
                pInfo->flags = TVHT_ONITEMBUTTON;
                return child;
            }
            if (m_dwStyle & KEMHS_CHECKBOXES) {
                // The box answers only in its top 16 pixels; a point below it in a higher row
                // falls through to the later tests.
                RECT box = {r.left, r.top, r.left + 16 + m_nSpacing, r.top + 16};
                if (::PtInRect(&box, pt)) {
                    pInfo->flags = KEMTVHT_ONCHECKBOX;
                    return child;
                }
                cx += 16 + m_nSpacing;
            }
            if (m_hImageList || m_pImageList) {
                RECT ir = {cx, r.top, cx + icon.cx + m_nSpacing, r.top + icon.cy};
                if (::PtInRect(&ir, pt)) {
                    pInfo->flags = TVHT_ONITEMICON;
                    return child;
                }
                cx += m_nSpacing + icon.cx;
            }
            SIZE t = LabelSize(data, true);
            if (t.cx || t.cy) {
                // The label is centred in the row's height. A 12-pixel text in a 20-pixel row
                // starts 4 down, and the margin of 2 widens the zone to 2 to 18. The icon is
                // tested earlier, so it wins where the label's margin overlaps it.
                int top = r.top + (r.bottom - r.top - t.cy) / 2;
                RECT lr = {cx - m_nTextMargin, top - m_nTextMargin, cx + t.cx + m_nTextMargin,
                           top + t.cy + m_nTextMargin};
                if (::PtInRect(&lr, pt)) {
                    pInfo->flags = TVHT_ONITEMLABEL;
                    return child;
                }
            }
            pInfo->flags = TVHT_ONITEMRIGHT;
            return child;
        }
        y += data->GetItemHeight();
        if (data->GetState() & KEMTN_EXPANDED) {
            CNode* hit = HitTestRecursive(child, pInfo, x + m_nIndent, y);
            if (hit)
                return hit;
        }
    }
    return nullptr;
}

// The point must already include the scroll offset, since rows are counted from the top of the
// content. A miss gives null, with TVHT_NOWHERE in the flags and a null hItem.
CNode* CKemHierarchyCtrl::HitTest(TVHITTESTINFO* pInfo)
{
    if (!pInfo)
        return nullptr;
    int y = 0;
    pInfo->flags = TVHT_NOWHERE;
    CNode* hit = HitTestRecursive(&m_root, pInfo, (m_dwStyle & KEMHS_INDENTTOP) ? m_nIndent : 0, y);
    if (!hit)
        pInfo->flags = TVHT_NOWHERE;
    pInfo->hItem = (HTREEITEM)hit;
    return hit;
}

void CKemHierarchyCtrl::GetVirtualClientSize(CNode* parent, int level, SIZE* size)
{
    for (int i = 0; i < parent->GetSize(); ++i) {
        CNode* child = parent->GetAt(i);
        if (!child || !child->GetData())
            continue;
        CNodeData* data = child->GetData();
        // On level 1 with indent 16, a label 50 wide, a check box and a 16-pixel icon give 16 + 50
        // + 16 + 16 = 98. The widest row sets cx, while cy sums the heights of the rows.
        int w = level * m_nIndent + LabelSize(data).cx +
                ((m_dwStyle & KEMHS_CHECKBOXES) ? 16 : 0) + IconSize(data).cx;
        size->cx = std::max(size->cx, (LONG)w);
        size->cy += data->GetItemHeight();
        if (data->GetState() & KEMTN_EXPANDED)
            GetVirtualClientSize(child, level + 1, size);
    }
}

BOOL CKemHierarchyCtrl::GetVirtualClientRect(RECT* pRect)
{
    SIZE s = {0, 0};
    GetVirtualClientSize(&m_root, 0, &s);
    pRect->left = pRect->top = 0;
    // The walk counts the top level as level 0, so the extra top indent, which shifts all rows
    // alike, is added once here. A width of 98 becomes 106, or 122 with KEMHS_INDENTTOP.
    pRect->right = s.cx + 8 + ((m_dwStyle & KEMHS_INDENTTOP) ? m_nIndent : 0);
    pRect->bottom = s.cy + 8;
    return TRUE;
}

static CNode* FirstChild(CNode* node)
{
    for (int i = 0; i < node->GetSize(); ++i)
        if (node->GetAt(i))
            return node->GetAt(i);
    return nullptr;
}

static CNode* LastChild(CNode* node)
{
    for (int i = node->GetSize() - 1; i >= 0; --i)
        if (node->GetAt(i))
            return node->GetAt(i);
    return nullptr;
}

static bool Expanded(CNode* node)
{
    return node->GetData() && (node->GetData()->GetState() & KEMTN_EXPANDED);
}

// Depth first, parent before children, so the first match in tree order wins. Unlike the row walks
// it also enters collapsed branches and children without data, so a hidden selected node is still
// found.
CNode* CKemHierarchyCtrl::FindState(CNode* from, DWORD bit, bool includeSelf)
{
    if (includeSelf && from->GetData() && (from->GetData()->GetState() & bit))
        return from;
    for (int i = 0; i < from->GetSize(); ++i) {
        CNode* child = from->GetAt(i);
        if (child) {
            CNode* hit = FindState(child, bit, true);
            if (hit)
                return hit;
        }
    }
    return nullptr;
}

BOOL CKemHierarchyCtrl::HasNode(const CNode* node) const
{
    if (!node)
        return FALSE;
    // The given pointer is only compared, not followed, so it may belong to a node that no longer
    // exists. The root itself is not reported as a node of the tree.
    std::vector<const CNode*> stack(1, &m_root);
    while (!stack.empty()) {
        const CNode* n = stack.back();
        stack.pop_back();
        for (int i = 0; i < n->GetSize(); ++i) {
            const CNode* child = n->GetAt(i);
            if (child == node)
                return TRUE;
            if (child)
                stack.push_back(child);
        }
    }
    return FALSE;
}

CNode* CKemHierarchyCtrl::GetNextItem(CNode* node, UINT nCode)
{
    switch (nCode) {
    case TVGN_ROOT:
        return m_root.GetAt(0);
    case TVGN_DROPHILITE:
        // A given node limits the search to itself and its subtree; null searches the whole tree.
        return FindState(node ? node : &m_root, KEMTN_HIGHLIGHTED, true);
    case TVGN_CARET:
        return FindState(node ? node : &m_root, KEMTN_SELECTED, true);
    case TVGN_NEXT:
    case TVGN_PREVIOUS:
    case TVGN_PARENT:
    case TVGN_CHILD:
    case TVGN_NEXTVISIBLE:
    case TVGN_PREVIOUSVISIBLE:
        break;
    default:
        return nullptr;
    }
    // The relative codes start from the highlighted node when none is given. The first switch has
    // already returned for the highlight code, so GetHotItem calling back here does not loop.
    if (!node)
        node = GetHotItem();
    if (!node)
        return nullptr;
    switch (nCode) {
    case TVGN_NEXT:
        return node->GetNextSibling(node);
    case TVGN_PREVIOUS:
        return node->GetPrevSibling(node);
    case TVGN_PARENT:
        return node->GetParent();
    case TVGN_CHILD:
        return FirstChild(node);
    case TVGN_NEXTVISIBLE: {
        if (Expanded(node) && FirstChild(node))
            return FirstChild(node);
        // With no open children, the next row is the next sibling of the node or of its nearest
        // ancestor that has one. Reaching the root means the node was on the last row.
        for (CNode* n = node; n && n != &m_root; n = n->GetParent()) {
            CNode* next = n->GetNextSibling(n);
            if (next)
                return next;
        }
        return nullptr;
    }
    case TVGN_PREVIOUSVISIBLE: {
        CNode* prev = node->GetParent() ? node->GetPrevSibling(node) : nullptr;
        if (prev) {
            // The row above a sibling is the last row of its open subtree, so this goes down
            // through last children until a node is collapsed or empty.
            while (Expanded(prev) && LastChild(prev))
                prev = LastChild(prev);
            return prev;
        }
        CNode* parent = node->GetParent();
        // A first child's previous row is its parent; the root has no row, so the first top-level
        // node gets null.
        return parent == &m_root ? nullptr : parent;
    }
    }
    return nullptr;
}

int CKemHierarchyCtrl::GetCheck(CNode* node) const
{
    return node && node->GetData() ? (int)(node->GetData()->GetState() & KEMTN_CHECKMASK) : 0;
}

// Values outside 0 to 2 change nothing. The mixed value 2 is set on this node alone, while 0 and 1
// go down to the descendants first and then up, where ancestors are worked out anew from their
// children.
void CKemHierarchyCtrl::SetCheck(CNode* node, int nCheck)
{
    if (node && node->GetData() && nCheck >= 0 && nCheck <= 2) {
        CNodeData* d = node->GetData();
        d->SetState((d->GetState() & ~KEMTN_CHECKMASK) | (DWORD)nCheck);
        if (nCheck != 2) {
            SetCheckRecursive(node, TRUE);
            SetCheckRecursive(node, FALSE);
        }
    }
    if (m_hWnd)
        Invalidate(FALSE);
}

void CKemHierarchyCtrl::SetCheckRecursive(CNode* node, BOOL bDown)
{
    if (bDown) {
        DWORD c = node->GetData() ? node->GetData()->GetState() & KEMTN_CHECKMASK : 0;
        for (int i = 0; i < node->GetSize(); ++i) {
            CNode* child = node->GetAt(i);
            if (!child || !child->GetData())
                continue;
            CNodeData* d = child->GetData();
            d->SetState((d->GetState() & ~KEMTN_CHECKMASK) | c);
            if (child->GetSize())
                SetCheckRecursive(child, TRUE);
        }
        return;
    }
    DWORD c = node->GetData() ? node->GetData()->GetState() & KEMTN_CHECKMASK : 0;
    // c carries the value of the level just finished. If a node becomes 1 beside a sibling at 0,
    // the parent becomes 2, and from then on each higher ancestor becomes 2 as well, since c does
    // not return to 0 or 1.
    for (CNode* parent = node->GetParent(); parent && parent != &m_root && parent->GetData();
         parent = parent->GetParent()) {
        for (int i = 0; i < parent->GetSize(); ++i) {
            CNode* sib = parent->GetAt(i);
            if (sib && sib->GetData() && (sib->GetData()->GetState() & KEMTN_CHECKMASK) != c)
                c = 2;
        }
        CNodeData* d = parent->GetData();
        d->SetState((d->GetState() & ~KEMTN_CHECKMASK) | c);
    }
}

CNode* CKemHierarchyCtrl::GetHotItem()
{
    return GetNextItem(nullptr, TVGN_DROPHILITE);
}

BOOL CKemHierarchyCtrl::SetHotItem(CNode* node)
{
    CNode* old = GetHotItem();
    POINT off = ScrollOffset();
    RECT r;
    if (old && old->GetData()) {
        // The old mark is cleared before the new one is set, so passing the current hot node keeps
        // it highlighted. In the other order the node would lose its mark, and passing null just
        // removes the highlight.
        old->GetData()->SetState(old->GetData()->GetState() & ~KEMTN_HIGHLIGHTED);
        // A node in a collapsed branch has no rectangle, so its state changes without a repaint.
        if (m_hWnd && GetItemRect(old, &r)) {
            ::OffsetRect(&r, -off.x, -off.y);
            // The highlight may reach beyond the content, so the whole width of the row is
            // repainted, whatever the horizontal scroll.
            r.left = 0;
            r.right = 0x7FFF;
            InvalidateRect(&r, FALSE);
        }
    }
    if (node && node->GetData()) {
        node->GetData()->SetState(node->GetData()->GetState() | KEMTN_HIGHLIGHTED);
        if (m_hWnd && GetItemRect(node, &r)) {
            ::OffsetRect(&r, -off.x, -off.y);
            r.left = 0;
            r.right = 0x7FFF;
            InvalidateRect(&r, FALSE);
        }
    }
    if (m_hWnd)
        UpdateWindow();
    return TRUE;
}

BOOL CKemHierarchyCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Focus is taken before the base class handles the click, so its handlers already run with the
    // focus here.
    if (message == WM_LBUTTONDOWN && ::GetFocus() != m_hWnd)
        SetFocus();
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}
