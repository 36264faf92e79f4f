// The tree control's mouse and keyboard: presses highlight, releases
// select, the expand button and check box act at once, a drag beyond 8
// pixels asks the parent to start one, and the caret keys walk the
// visible items.
#include <kemuictl/tree.h>
#include <cstdlib>
#include "ctl_util.h"

typedef CKemHierarchyCtrl::CNode CNode;

namespace {
const int kDragSlop = 8;
const UINT kCtrl = 2;
// Compares whole values rather than testing bits, so a hit code that combines several places does
// not count.
bool OnIconOrLabel(UINT flags)
{
    return flags == TVHT_ONITEMICON || flags == TVHT_ONITEMLABEL;
}
} // namespace

UINT CKemTreeCtrl::GetKeyFlags()
{
    return KemReadKeyFlags();
}

// Turns a client point into tree coordinates by adding the scroll offset: scrolled down by 100,
// client y 30 is tested as 130. The result is null when no item is hit, while flags is filled in
// either way.
CNode* CKemTreeCtrl::HitAt(CPoint client, UINT* flags)
{
    POINT off = ScrollOffset();
    TVHITTESTINFO info = {};
    info.pt.x = client.x + off.x;
    info.pt.y = client.y + off.y;
    CNode* hit = HitTest(&info);
    *flags = info.flags;
    return hit;
}

// Starts a gesture: it acts on what was hit, then stores the press in m_nmGesture, which OnMove
// and OnRelease copy as the base of their notifications.
void CKemTreeCtrl::OnPress(CPoint pt, bool left)
{
    if (::GetFocus() != m_hWnd)
        SetFocus();
    m_bPressed = true;
    UINT flags;
    CNode* hit = HitAt(pt, &flags);
    // Expanding and selecting notify the parent, which may rebuild the tree.
    CNodeHold hold(hit);
    if (left && hit) {
        if (OnIconOrLabel(flags)) {
            // Highlights only; OnRelease selects, so an item can be dragged without being selected
            // first.
            SetHotItem(hit);
        } else if (flags == TVHT_ONITEMBUTTON) {
            if (Expand((HTREEITEM)hit, TVE_TOGGLE))
                Invalidate(FALSE);
        } else if (flags == KEMTVHT_ONCHECKBOX) {
            SetCheck(hit, GetCheck(hit) == 0 ? 1 : 0);
            SelectItem((HTREEITEM)hit);
            InvalidateRow(hit);
        }
        UpdateWindow();
    } else if (!left && hit) {
        SetHotItem(hit);
    }
    memset(&m_nmGesture, 0, sizeof(m_nmGesture));
    m_nmGesture.hdr.hwndFrom = m_hWnd;
    m_nmGesture.hdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    m_nmGesture.action = 1;
    // Checked after the actions above, since the parent may have removed the item meanwhile. In
    // that case itemOld stays zeroed.
    if (hit && hit->GetData() && HasNode(hit)) {
        m_nmGesture.itemOld.mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
        m_nmGesture.itemOld.hItem = (HTREEITEM)hit;
        m_nmGesture.itemOld.state = hit->GetData()->GetState();
        m_nmGesture.itemOld.lParam = (LPARAM)hit->GetData()->GetValue();
    }
    m_nmGesture.ptDrag = pt;
    // Kept in screen coordinates, which is what OnMove measures the distance in.
    ClientToScreen(&m_nmGesture.ptDrag);
}

void CKemTreeCtrl::OnMove(CPoint pt)
{
    if (!m_bPressed)
        return;
    POINT screen = pt;
    ClientToScreen(&screen);
    // Both distances must stay within 8 for the press to remain a click. Pressed at x 100, moving
    // to 108 changes nothing; 109 starts the drag.
    if (std::abs(screen.x - m_nmGesture.ptDrag.x) <= kDragSlop && std::abs(screen.y - m_nmGesture.ptDrag.y) <= kDragSlop)
        return;
    // One press starts at most one drag, and since the flag is cleared, OnRelease later sends no
    // click for it.
    m_bPressed = false;
    POINT press = m_nmGesture.ptDrag;
    ScreenToClient(&press);
    UINT flags;
    // The item is looked up at the press point, not under the mouse, which may have moved to
    // another row by now. Presses on a button, check box or empty space start no drag.
    CNode* hit = HitAt(press, &flags);
    if (!hit || !OnIconOrLabel(flags))
        return;
    NMTREEVIEW nm = m_nmGesture;
    nm.itemNew.mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
    nm.itemNew.hItem = (HTREEITEM)hit;
    nm.itemNew.state = hit->GetData()->GetState();
    nm.itemNew.lParam = (LPARAM)hit->GetData()->GetValue();
    ::GetCursorPos(&nm.ptDrag);
    SendTree(TVN_BEGINDRAG, &nm);
}

void CKemTreeCtrl::OnRelease(CPoint pt, bool left)
{
    // False after a drag, or when the press happened elsewhere; then there is neither a selection
    // nor a click notification.
    if (m_bPressed) {
        m_bPressed = false;
        UINT flags;
        CNode* hit = HitAt(pt, &flags);
        CNodeHold hold(hit);
        if (left && hit && OnIconOrLabel(flags))
            SelectItem((HTREEITEM)hit);
        NMTREEVIEW nm = m_nmGesture;
        // The press's item may have gone with a rebuild since.
        if (!HasNode((CNode*)nm.itemOld.hItem))
            memset(&nm.itemOld, 0, sizeof(nm.itemOld));
        // SelectItem notifies the parent, which may have removed the item under the mouse too. The
        // click is still sent, with itemNew left empty.
        if (!HasNode(hit))
            hit = nullptr;
        if (hit && hit->GetData()) {
            nm.itemNew.mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
            nm.itemNew.hItem = (HTREEITEM)hit;
            nm.itemNew.state = hit->GetData()->GetState();
            nm.itemNew.lParam = (LPARAM)hit->GetData()->GetValue();
        }
        nm.ptDrag = pt;
        ClientToScreen(&nm.ptDrag);
        SendTree(left ? NM_CLICK : NM_RCLICK, &nm);
    }
    // Done after drags as well, so the drop target goes back to the caret item however the gesture
    // ended.
    SelectDropTarget((HTREEITEM)GetNextItem(nullptr, TVGN_CARET));
    UpdateWindow();
}

void CKemTreeCtrl::OnDoubleClick(CPoint pt)
{
    UINT flags;
    CNode* hit = HitAt(pt, &flags);
    if (!hit || !hit->GetData())
        return;
    CNodeHold hold(hit);
    if (OnIconOrLabel(flags)) {
        NMTREEVIEW nm;
        memset(&nm, 0, sizeof(nm));
        // The parent may set action to 0 to prevent the toggle. It may also remove the item while
        // handling this, hence the HasNode test before Expand.
        nm.action = 1;
        nm.itemNew.mask = TVIF_PARAM | TVIF_STATE | TVIF_HANDLE;
        nm.itemNew.hItem = (HTREEITEM)hit;
        nm.itemNew.state = hit->GetData()->GetState();
        nm.itemNew.lParam = (LPARAM)hit->GetData()->GetValue();
        POINT off = ScrollOffset();
        nm.ptDrag.x = pt.x + off.x;
        nm.ptDrag.y = pt.y + off.y;
        SendTree(TVN_ITEMEXPANDING, &nm);
        if (nm.action != 0 && HasNode(hit)) {
            Expand((HTREEITEM)hit, TVE_TOGGLE);
            AdjustScrollBar();
        }
    } else if (flags == TVHT_ONITEMBUTTON) {
        if (Expand((HTREEITEM)hit, TVE_TOGGLE))
            Invalidate(FALSE);
    } else if (flags == KEMTVHT_ONCHECKBOX) {
        SetCheck(hit, GetCheck(hit) == 0 ? 1 : 0);
        InvalidateRow(hit);
    }
    UpdateWindow();
}

void CKemTreeCtrl::OnKey(UINT key, UINT repeat)
{
    UINT flags = GetKeyFlags();
    if (key == VK_SPACE) {
        CNode* hot = GetHotItem();
        if (hot)
            SetCheck(hot, GetCheck(hot) == 1 ? 0 : 1);
    } else if (key >= VK_PRIOR && key <= VK_DOWN) {
        _OnCaret(key, repeat, flags);
    }
    UpdateWindow();
}

// Accepts null, so callers can pass the result of a search directly. The view follows only if the
// selection succeeded.
void CKemTreeCtrl::Go(CNode* target)
{
    if (target && SelectItem((HTREEITEM)target))
        CurrentInClient((HTREEITEM)target);
}

// Takes the last root, then goes down to the last child for as long as the item is expanded. With
// roots A and B, B expanded over B1 and B2, and B2 collapsed, the result is B2. Empty slots are
// skipped, and an empty tree gives null.
CNode* CKemTreeCtrl::LastVisible()
{
    CNode* last = nullptr;
    for (int i = m_root.GetSize() - 1; i >= 0 && !last; --i)
        last = m_root.GetAt(i);
    while (last && last->GetData() && (last->GetData()->GetState() & KEMTN_EXPANDED)) {
        CNode* child = nullptr;
        for (int i = last->GetSize() - 1; i >= 0 && !child; --i)
            child = last->GetAt(i);
        // An item can be marked expanded and have no children; it is then itself the last one.
        if (!child)
            break;
        last = child;
    }
    return last;
}

// After a page scroll: from the item next to the caret, the furthest item
// whose row bottom shows in the client area.
CNode* CKemTreeCtrl::PageWalk(CNode* from, bool up)
{
    CRect client;
    GetClientRect(&client);
    CNode* best = nullptr;
    // A null start skips the walk and goes to the fallback below, which Home uses to reach the
    // first item.
    for (CNode* t = from; t; t = GetNextItem(t, up ? TVGN_PREVIOUSVISIBLE : TVGN_NEXTVISIBLE)) {
        BOOL visible;
        RECT r = RowClient(t, &visible);
        // With a client area from 0 to 100 and rows 20 high, a row ending at 100 counts and one
        // ending at 120 does not. Rows before the visible range are passed over; the first one
        // beyond it ends the walk.
        if (r.bottom >= client.top && r.bottom <= client.bottom)
            best = t;
        else if (best)
            break;
    }
    if (best)
        return best;
    // No row qualified, so the walk goes to the end of the tree in its direction: the first root
    // going up, the last visible item going down.
    if (up) {
        for (int i = 0; i < m_root.GetSize(); ++i)
            if (m_root.GetAt(i))
                return m_root.GetAt(i);
        return nullptr;
    }
    return LastVisible();
}

// With Ctrl the arrow keys scroll and leave the selection alone; without it they move it. The hot
// item c may be null, so each use of it is guarded.
void CKemTreeCtrl::_OnCaret(UINT nKey, UINT, UINT nKeyFlags)
{
    bool ctrl = (nKeyFlags & kCtrl) != 0;
    CNode* c = GetHotItem();
    switch (nKey) {
    case VK_UP:
        if (ctrl)
            SendMessage(WM_VSCROLL, SB_LINEUP, 0);
        else
            Go(GetNextItem(nullptr, TVGN_PREVIOUSVISIBLE));
        break;
    case VK_DOWN:
        if (ctrl)
            SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
        else
            Go(GetNextItem(nullptr, TVGN_NEXTVISIBLE));
        break;
    case VK_LEFT:
        if (ctrl) {
            SendMessage(WM_HSCROLL, SB_LINERIGHT, 0);
        } else if (c && c->GetData() && (c->GetData()->GetState() & KEMTN_EXPANDED)) {
            Expand((HTREEITEM)c, TVE_COLLAPSE);
            CurrentInClient(nullptr);
        } else if (c && c->GetParent() != &m_root) {
            Go(c->GetParent());
        }
        break;
    case VK_RIGHT:
        if (ctrl) {
            SendMessage(WM_HSCROLL, SB_LINELEFT, 0);
        } else if (c && c->GetData() && (c->GetData()->GetState() & KEMTN_EXPANDED)) {
            Go(GetNextItem(c, TVGN_CHILD));
        } else if (c) {
            Expand((HTREEITEM)c, TVE_EXPAND);
            CurrentInClient(nullptr);
        }
        break;
    case VK_PRIOR:
        // The scroll is sent before the walk because PageWalk measures rows at their new places.
        // The walk starts at the item next to the caret, so the selection moves on even when the
        // view cannot scroll further.
        SendMessage(WM_VSCROLL, SB_PAGEUP, 0);
        if (c)
            Go(PageWalk(GetNextItem(c, TVGN_PREVIOUSVISIBLE), true));
        break;
    case VK_NEXT:
        SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        if (c)
            Go(PageWalk(GetNextItem(c, TVGN_NEXTVISIBLE), false));
        break;
    case VK_HOME:
        SendMessage(WM_VSCROLL, SB_TOP, 0);
        // With no starting item PageWalk returns the first root, or null for an empty tree, which
        // Go ignores.
        Go(PageWalk(nullptr, true));
        break;
    case VK_END:
        SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
        Go(LastVisible());
        break;
    }
}
