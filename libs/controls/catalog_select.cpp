// How clicks, drags and keys change the catalogue's focus and selection:
// one gesture rule (_OnSelectItem) and the two input handlers, multiple
// selection with Shift, Ctrl and a rubber band, and single selection.
#include <kemuictl/catalog.h>
#include <commctrl.h>
#include <algorithm>
#include <cstdlib>

namespace {
const UINT kBandTimer = 50;
// The pointer must be more than this far from the press on one axis: 60 is not yet a drag, 61 is.
const int kDragDistance = 60;
// Bits of the value GetKeyFlags returns and m_nDownKeys keeps. They are not the MK_ flags of mouse
// messages, which OnMouseMove tests separately.
const UINT kAlt = 1, kCtrl = 2, kShift = 4;
} // namespace

// Ctrl and the item's earlier state come from what Press recorded, not from the present, because
// DOWN may already have changed the selection by the time DRAG or UP runs. Shift is taken from
// nKeyFlags.
void CKemItemCatalogCtrl::_OnSelectItem(int nIndex, UINT nKeyFlags, SELECT_STATE state)
{
    bool downCtrl = (m_nDownKeys & kCtrl) != 0;
    bool downSelected = (m_nDownState & KEMIC_SELECTED) != 0;
    // A press on empty space or a key in an empty list lands here. Focus goes to item 0 if nothing
    // has it, and the selection is dropped unless Ctrl or Shift asks to keep it.
    if (nIndex < 0 || nIndex >= GetItemCount()) {
        if (GetHotItem() < 0 && GetItemCount() > 0) {
            ItemChange(0, GetItemState(0, 0xFFFFFFFF) | KEMIC_FOCUSED);
            Update(0);
        }
        if (!(nKeyFlags & (kCtrl | kShift)))
            SelectAll(FALSE);
    } else {
        switch (state) {
        case SELECT_STATE_KEY:
            if (nKeyFlags & kShift) {
                SetItemFocus(nIndex);
                // Selects the block of cells between anchor and item and deselects the rest. With
                // 5 per line, anchor 1 and item 13 span columns 1 to 3 and rows 0 to 2: items 1-3,
                // 6-8 and 11-13.
                SetItemRectSelect(m_nAnchorItem, nIndex);
            } else if (nKeyFlags & kCtrl) {
                SetItemFocus(nIndex);
            } else {
                SetHotItem(nIndex);
            }
            break;
        case SELECT_STATE_DOWN:
            // With Ctrl the press itself changes nothing; the toggle waits for UP or for the first
            // move.
            if (downCtrl)
                break;
            if (nKeyFlags & kShift) {
                SetItemFocus(nIndex);
                SetItemRectSelect(m_nAnchorItem, nIndex);
            } else {
                SetItemFocus(nIndex);
                // Pressing an item that is already selected keeps the whole selection, so that
                // several items can be dragged; UP reduces it to this one if no move came between.
                if (!downSelected)
                    SetItemSingleSelect(nIndex);
            }
            break;
        case SELECT_STATE_DRAG:
            // An unselected item joins the selection when a Ctrl drag starts. One already selected
            // stays as it is, so the drag does not drop it.
            if (downCtrl && !downSelected) {
                SetItemFocus(nIndex);
                SetItemSelectInvert(nIndex);
            }
            break;
        case SELECT_STATE_UP:
            if (downCtrl) {
                SetItemFocus(nIndex);
                SetItemSelectInvert(nIndex);
            } else if (!(nKeyFlags & kShift) && downSelected) {
                SetItemFocus(nIndex);
                SetItemSingleSelect(nIndex);
            }
            break;
        }
    }
    EnsureVisible(nIndex, FALSE);
    UpdateWindow();
}

void CKemItemCatalogCtrl::SendGesture(int code)
{
    // The parent receives a copy, so whatever it writes into the structure does not reach
    // m_nmGesture. Item, point and keys are those last stored there by the handlers.
    Gesture g = m_nmGesture;
    g.nm.hdr.hwndFrom = m_hWnd;
    g.nm.hdr.idFrom = 0;
    g.nm.hdr.code = (UINT)code;
    m_nmGesture.nm.hdr.code = (UINT)code;
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::SendMessageA(parent, WM_NOTIFY, (WPARAM)(INT_PTR)code, (LPARAM)&g);
}

// The key table shared by both handlers; `flags` are 0 in single selection.
static void NavigateKey(CKemItemCatalogCtrl* ctrl, UINT key, UINT flags,
                        void (*go)(CKemItemCatalogCtrl*, int, UINT))
{
    int c = ctrl->GetHotItem(), n = ctrl->GetCountPerLine(), p = ctrl->GetCountPerPage();
    int count = ctrl->GetItemCount();
    int t;
    switch (key) {
    case VK_PRIOR:
        if (c < 0) {
            ctrl->SetHotItem(0);
        } else if ((t = c - n * std::min(c / n, p)) != c) {
            go(ctrl, t, flags);
        }
        break;
    case VK_NEXT:
        if (c < 0) {
            ctrl->SetHotItem(0);
        } else if ((t = c + n * std::min((count - c - 1) / n, p)) != c) {
            go(ctrl, t, flags);
        }
        break;
    case VK_END:
        go(ctrl, count - 1, flags);
        break;
    case VK_HOME:
        go(ctrl, 0, flags);
        break;
    case VK_LEFT:
        // Left and Right stop at the ends of a line and do not wrap to the neighbouring one.
        if (c > 0 && c % n != 0)
            go(ctrl, c - 1, flags);
        break;
    case VK_UP:
        if (c >= 0 && c - n >= 0)
            go(ctrl, c - n, flags);
        break;
    case VK_RIGHT:
        if (c >= 0 && c + 1 < count && (c + 1) % n != 0)
            go(ctrl, c + 1, flags);
        break;
    case VK_DOWN:
        if (c < 0)
            ctrl->SetHotItem(0);
        else if (c + n < count)
            go(ctrl, c + n, flags);
        break;
    }
}

// Runs a gesture in three steps. Press records item, state, keys and point and applies DOWN; the
// first move applies DRAG, and later moves either report a drag (press on an item) or stretch the
// band (press on empty space); Release reports the click and applies UP only if no move was
// handled. m_bFirstMove is what makes DRAG and UP exclude each other.
class CKemItemCatalogCtrl::CMultiSelectHandler : public CSelectHandler {
public:
    using CSelectHandler::CSelectHandler;

    static void Go(CKemItemCatalogCtrl* c, int t, UINT flags) { c->_OnSelectItem(t, flags, SELECT_STATE_KEY); }

    void Press(UINT, CPoint pt)
    {
        CKemItemCatalogCtrl* c = m_pCtrl;
        UINT keys = c->GetKeyFlags();
        if (::GetFocus() != c->m_hWnd)
            c->SetFocus();
        c->SetCapture();
        c->m_bMoved = false;
        c->m_bDragReady = false;
        c->m_bFirstMove = true;
        c->m_ptDown = c->ToContent(pt);
        c->SetTimer(kBandTimer, 50, nullptr);
        c->m_rcBand = CRect(c->m_ptDown, c->m_ptDown);
        c->InvertBand(c->m_rcBand);
        // Shift keeps an existing anchor, so successive Shift clicks span from the same item. This
        // must precede _OnSelectItem, which moves the focus that the anchor is taken from.
        if (keys & kShift) {
            if (c->m_nAnchorItem == -1)
                c->m_nAnchorItem = c->GetHotItem();
        } else {
            c->m_nAnchorItem = -1;
        }
        int item = c->ItemHitTest(c->m_ptDown);
        memset(&c->m_nmGesture, 0, sizeof(c->m_nmGesture));
        c->m_nmGesture.nm.hdr.hwndFrom = c->m_hWnd;
        c->m_nmGesture.nm.iItem = item;
        c->m_nmGesture.nm.ptAction = c->m_ptDown;
        c->m_nmGesture.nKeyFlags = keys;
        // Item, state and keys must be stored before _OnSelectItem, which reads them and then
        // changes the state. Without an item the state is 0.
        c->m_nDownItem = item;
        c->m_nDownState = c->GetItemState(item, 0xFFFFFFFF);
        c->m_nDownKeys = keys;
        c->_OnSelectItem(item, keys, SELECT_STATE_DOWN);
    }

    void Release(int code, bool left)
    {
        CKemItemCatalogCtrl* c = m_pCtrl;
        // If the capture has gone elsewhere it is not released here, but the band and the click
        // are still dealt with.
        if (::GetCapture() == c->m_hWnd) {
            c->KillTimer(kBandTimer);
            ::ReleaseCapture();
        }
        // Inverting again takes the band off the screen, so it has to happen while the rectangle
        // is still known.
        c->InvertBand(c->m_rcBand);
        c->m_rcBand.SetRectEmpty();
        // The parent is told before the UP rule runs, so during NM_CLICK it still sees the
        // selection as the press left it.
        c->SendGesture(code);
        if (c->m_bFirstMove) {
            // A right click stops at what DOWN did: it neither toggles with Ctrl nor reduces a
            // multiple selection to one item.
            if (left)
                c->_OnSelectItem(c->m_nDownItem, c->m_nDownKeys, SELECT_STATE_UP);
            c->m_bFirstMove = false;
        }
        c->m_ptDown = CPoint(-1, -1);
    }

    void OnLButtonDown(UINT flags, CPoint pt) override { Press(flags, pt); }
    void OnRButtonDown(UINT flags, CPoint pt) override { Press(flags, pt); }
    void OnLButtonUp(UINT, CPoint) override { Release(NM_CLICK, true); }
    void OnRButtonUp(UINT, CPoint) override { Release(NM_RCLICK, false); }

    void OnLButtonDblClk(UINT, CPoint pt) override
    {
        // The notice names the cell under the second click.
        int item = m_pCtrl->ItemHitTest(m_pCtrl->ToContent(pt));
        if (item >= 0) {
            // Only the item is replaced; point and key flags remain those of the last press.
            m_pCtrl->m_nmGesture.nm.iItem = item;
            m_pCtrl->SendGesture(NM_DBLCLK);
        }
    }

    void OnMouseMove(UINT flags, CPoint pt) override
    {
        CKemItemCatalogCtrl* c = m_pCtrl;
        if (::GetCapture() != c->m_hWnd)
            return;
        CPoint content = c->ToContent(pt);
        c->m_bMoved = true;
        // Once set, this holds until the next press, even if the pointer comes back near the
        // start.
        if (!c->m_bDragReady && (std::abs(content.x - c->m_ptDown.x) > kDragDistance ||
                                 std::abs(content.y - c->m_ptDown.y) > kDragDistance))
            c->m_bDragReady = true;
        // The old band comes off before any cell is repainted; the new one is drawn after the
        // repaint below.
        c->InvertBand(c->m_rcBand);
        if (c->m_bFirstMove) {
            c->_OnSelectItem(c->m_nDownItem, c->m_nDownKeys, SELECT_STATE_DRAG);
            c->m_bFirstMove = false;
            c->InvertBand(c->m_rcBand);
            return;
        }
        // Sent again for each further move while the capture lasts, so the parent may receive it
        // repeatedly.
        if (c->m_nDownItem >= 0 && c->m_bDragReady) {
            c->SendGesture(LVN_BEGINDRAG);
            return;
        }
        CRect client;
        c->GetClientRect(&client);
        int scroll = -1;
        // Up to 10 pixels outside scrolls by a line, further out by a page: in a client area from
        // 0 to 300, -10 and 309 are lines, -11 and 310 pages.
        if (pt.y < client.top)
            scroll = pt.y >= client.top - 10 ? SB_LINEUP : SB_PAGEUP;
        else if (pt.y >= client.bottom)
            scroll = pt.y < client.bottom + 10 ? SB_LINEDOWN : SB_PAGEDOWN;
        CRect oldBand(c->m_rcBand);
        if (c->m_nDownItem < 0) {
            c->m_rcBand = CRect(c->m_ptDown, content);
            // Dragging up or left gives a rectangle with swapped edges, which IntersectRect would
            // treat as empty.
            c->m_rcBand.NormalizeRect();
        }
        int pos = c->ScrollPos();
        // The band is kept in content coordinates while CellClient answers in client ones: at
        // scroll position 100 a band top of 250 becomes 150.
        oldBand.OffsetRect(0, -pos);
        CRect newBand(c->m_rcBand);
        newBand.OffsetRect(0, -pos);
        int count = c->GetItemCount();
        for (int i = 0; i < count; ++i) {
            CRect cell = c->CellClient(i), meet;
            bool inOld = meet.IntersectRect(&cell, &oldBand) != FALSE;
            bool inNew = meet.IntersectRect(&cell, &newBand) != FALSE;
            // Only cells that entered or left the band change. With Ctrl each crossing toggles, so
            // a cell that is swept over and left again regains its first state.
            if (inOld == inNew)
                continue;
            DWORD s = c->GetItemState(i, 0xFFFFFFFF);
            DWORD now = (flags & MK_CONTROL) ? s ^ KEMIC_SELECTED
                        : inNew            ? s | KEMIC_SELECTED
                                           : s & ~KEMIC_SELECTED;
            c->ItemChange(i, now);
            c->InvalidateRect(&cell, FALSE);
        }
        // Paints the invalidated cells now, since a later paint would wipe out the band inverted
        // next.
        c->UpdateWindow();
        c->InvertBand(c->m_rcBand);
        if (scroll >= 0)
            c->OnVScroll((UINT)scroll);
    }

    void OnKeyDown(UINT key, UINT, UINT) override
    {
        CKemItemCatalogCtrl* c = m_pCtrl;
        if (key == VK_SHIFT || key == VK_CONTROL)
            return;
        UINT flags = c->GetKeyFlags();
        // Space, the paging keys, End, Home and the arrows use the anchor; other keys leave it
        // untouched.
        if (key >= VK_SPACE && key <= VK_DOWN) {
            if (flags & kShift) {
                if (c->m_nAnchorItem == -1)
                    c->m_nAnchorItem = c->GetHotItem();
            } else {
                c->m_nAnchorItem = -1;
            }
        }
        NMLVKEYDOWN kd;
        memset(&kd, 0, sizeof(kd));
        kd.wVKey = (WORD)key;
        kd.hdr.hwndFrom = c->m_hWnd;
        kd.hdr.idFrom = 0;
        kd.hdr.code = (UINT)LVN_KEYDOWN;
        HWND parent = ::GetParent(c->m_hWnd);
        // The answer is ignored, so the parent cannot stop the key. The focused item is read
        // afterwards and reflects any change the parent made.
        if (parent)
            ::SendMessageA(parent, WM_NOTIFY, (WPARAM)(INT_PTR)LVN_KEYDOWN, (LPARAM)&kd);
        if (key == VK_SPACE) {
            int f = c->GetHotItem();
            if ((flags & kCtrl) && f >= 0) {
                c->ItemChange(f, c->GetItemState(f, 0xFFFFFFFF) ^ KEMIC_SELECTED);
                c->Update(f);
            }
        } else if (key == 'A' && (flags & kCtrl)) {
            c->SelectAll(TRUE);
        } else if (key == 'N' && (flags & kCtrl)) {
            c->SelectAll(FALSE);
        } else {
            NavigateKey(c, key, flags, &Go);
        }
        c->UpdateWindow();
    }
};

// Keeps one item both focused and selected, whatever keys are held: it passes 0 for the flags, so
// the Shift and Ctrl branches are never taken. It needs no capture, anchor or band, and its button
// releases send no click notice.
class CKemItemCatalogCtrl::CSingleSelectHandler : public CSelectHandler {
public:
    using CSelectHandler::CSelectHandler;

    static void Go(CKemItemCatalogCtrl* c, int t, UINT) { c->_OnSelectItem(t, 0, SELECT_STATE_KEY); }

    void Press(CPoint pt)
    {
        CKemItemCatalogCtrl* c = m_pCtrl;
        if (::GetFocus() != c->m_hWnd)
            c->SetFocus();
        int item = c->ItemHitTest(c->ToContent(pt));
        if (item >= 0) {
            c->SetItemFocus(item);
            c->SetItemSingleSelect(item);
            c->EnsureVisible(item, FALSE);
            c->UpdateWindow();
        } else {
            // A press beside the items clears the selection but leaves the focus, or gives it to
            // item 0 if there was none.
            c->_OnSelectItem(-1, 0, SELECT_STATE_KEY);
        }
    }

    void OnLButtonDown(UINT, CPoint pt) override { Press(pt); }
    void OnRButtonDown(UINT, CPoint pt) override { Press(pt); }
    void OnLButtonUp(UINT, CPoint) override {}
    void OnRButtonUp(UINT, CPoint) override {}
    void OnMouseMove(UINT, CPoint) override
    {
        if (::GetCapture() == m_pCtrl->m_hWnd)
            ::ReleaseCapture();
    }
    void OnLButtonDblClk(UINT, CPoint pt) override
    {
        // The notice names the cell under the second click.
        int item = m_pCtrl->ItemHitTest(m_pCtrl->ToContent(pt));
        if (item >= 0) {
            m_pCtrl->m_nmGesture.nm.iItem = item;
            m_pCtrl->SendGesture(NM_DBLCLK);
        }
    }
    void OnKeyDown(UINT key, UINT, UINT) override
    {
        NavigateKey(m_pCtrl, key, 0, &Go);
        m_pCtrl->UpdateWindow();
    }
};

// Each call allocates a new handler, which the caller must delete when it is replaced or the
// control goes.
CKemItemCatalogCtrl::CSelectHandler* CKemItemCatalogCtrl::NewSelectHandler(BOOL bMulti)
{
    if (bMulti)
        return new CMultiSelectHandler(this);
    return new CSingleSelectHandler(this);
}

// While a press holds the mouse outside the window, the band and the
// automatic scrolling go on even when the mouse stands still.
void CKemItemCatalogCtrl::OnBandTimer()
{
    if (::GetCapture() != m_hWnd)
        return;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    CRect client;
    GetClientRect(&client);
    // Inside the client area real mouse messages are enough. Outside, a posted move runs
    // OnMouseMove again and scrolls one more step; coordinates may be negative and travel as
    // signed 16-bit halves.
    if (!client.PtInRect(pt))
        ::PostMessageA(m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
}
