// CKemToolBar: opening the drop-down list, mouse, keys and focus.
#include <kemuictl/menubar.h>

// Ask this, not m_nOpen, whether a list is on screen: OpenList sets m_nOpen for an item without
// rows too, and then no window is created.
bool CKemToolBar::ListOpen() const
{
    return m_box.m_hWnd && ::IsWindow(m_box.m_hWnd);
}

// Walks from the given index in steps, wrapping at both ends. The double modulo keeps the result
// positive: with 4 items, from 0 and step -1, -1 % 4 is -1 and becomes 3. The last try is the
// starting item itself, so a lone enabled item returns its own index; -1 means none is enabled.
int CKemToolBar::NextEnabled(int from, int step) const
{
    int count = (int)m_items.size();
    for (int k = 1; k <= count; ++k) {
        int i = ((from + step * k) % count + count) % count;
        if (Enabled(i))
            return i;
    }
    return -1;
}

int CKemToolBar::FirstEnabled() const
{
    for (int i = 0; i < (int)m_items.size(); ++i)
        if (Enabled(i))
            return i;
    return -1;
}

// Resets the marks and the capture but leaves the list window and the focus alone; callers that
// end the menu mode call GiveFocusBack afterwards.
void CKemToolBar::ClearMarks()
{
    m_nHot = m_nPressed = m_nOpen = -1;
    if (m_hWnd && ::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    if (m_hWnd)
        Invalidate(FALSE);
}

void CKemToolBar::GiveFocusBack()
{
    // Only while the frame is this thread's active window: giving the
    // focus would otherwise take the activation from another program.
    HWND top = ::GetAncestor(m_hWnd, GA_ROOT);
    if (::GetActiveWindow() != top && ::GetFocus() != m_hWnd)
        return;
    // The handle is taken and cleared before SetFocus, so one menu session never returns the focus
    // to a window remembered in an earlier one. If that window is gone or is the list, the parent
    // gets the focus.
    HWND to = m_hWndOldFocus;
    m_hWndOldFocus = nullptr;
    if (!to || !::IsWindow(to) || to == m_box.m_hWnd)
        to = ::GetParent(m_hWnd);
    if (to && ::GetFocus() != to)
        ::SetFocus(to);
}

// Sent, not posted, so the list has dealt with WM_CLOSE before the caller goes on to free or
// change rows.
void CKemToolBar::CloseList()
{
    if (ListOpen())
        m_box.SendMessage(WM_CLOSE);
}

// Ends the menu mode when the list goes away by itself or is closed. With m_bKeepFocus set,
// another list is about to replace it, and marks and focus must stay.
void CKemToolBar::OnListDestroyed()
{
    if (m_bKeepFocus)
        return;
    ClearMarks();
    GiveFocusBack();
}

// Marks the item as pressed and open, repaints, then fills the list with its rows and shows it
// under the cell. selectFirst is for the keyboard, which needs a selected row to start from.
void CKemToolBar::OpenList(int index, bool selectFirst)
{
    if (!ValidIndex(index))
        return;
    if (ListOpen() && m_nOpen == index) {
        m_nPressed = index;
        InvalidateItem(index);
        return;
    }
    if (ListOpen()) {
        // The old value is put back rather than FALSE, because OnKeyDown may have set the flag
        // around this whole call.
        BOOL keep = m_bKeepFocus;
        m_bKeepFocus = TRUE;
        CloseList();
        m_bKeepFocus = keep;
    }
    if (m_nOpen != index)
        InvalidateItem(m_nOpen);
    // Set before the updates below, so the bar already shows the item as open when the list
    // appears.
    m_nPressed = m_nOpen = index;
    InvalidateItem(index);
    m_box.RemoveAll();
    // The list keeps what the screen shows under it: the frame must be up
    // to date first.
    if (HWND top = ::GetAncestor(m_hWnd, GA_ROOT))
        ::UpdateWindow(top);
    UpdateWindow();
    const Item& item = m_items[index];
    // An item without rows, such as a plain command, stops here: it looks pressed, but ListOpen
    // stays false, which OnLButtonUp uses to finish the press.
    if (item.rows.empty())
        return;
    for (const tagKemPopupMenuItem& row : item.rows)
        m_box.AppendMenu(row);
    RECT cell;
    GetItemRect(index, &cell);
    POINT at = {cell.left, cell.bottom};
    ClientToScreen(&at);
    // The size comes from the list's contents, so the rows have to be added before this.
    RECT r = {at.x, at.y, at.x + m_box.GetWidth(), at.y + m_box.GetVirtualClientHeight()};
    if (!m_box.CreateKem(r, index, WS_POPUP | WS_VISIBLE))
        return;
    if (selectFirst) {
        m_box.SetSelectedItem(-1);
        m_box.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    }
}

// --- mouse ---------------------------------------------------------------------------------

void CKemToolBar::OnMouseMove(POINT pt)
{
    if (ListOpen()) {
        POINT screen = pt;
        ClientToScreen(&screen);
        RECT list;
        m_box.GetWindowRect(&list);
        if (PtInRect(&list, screen)) {
            // The bar's capture would keep mouse messages from the list, so it is let go once the
            // mouse is over the list.
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
            return;
        }
    }
    RECT client;
    GetClientRect(&client);
    // While an item is pressed or open, leaving the items keeps the hot mark and the capture, so
    // the release still reaches the bar.
    bool busy = m_nPressed >= 0 || m_nOpen >= 0;
    int i = PtInRect(&client, pt) ? ItemHitTest(pt) : -1;
    if (i < 0) {
        if (m_nHot >= 0 && !busy) {
            InvalidateItem(m_nHot);
            m_nHot = -1;
        }
        if (!busy && ::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        return;
    }
    if (!Enabled(i))
        return;
    // The capture is what tells the bar that the mouse has left it, so that the hot mark can be
    // removed.
    if (::GetCapture() != m_hWnd)
        SetCapture();
    if (ListOpen() && m_nOpen != i) {
        OpenList(i, false);
    } else if (m_nPressed >= 0 && m_nPressed != i) {
        // With no list in the way, a held press slides along: press item 0, move to item 2, and
        // the release there posts item 2's command.
        InvalidateItem(m_nPressed);
        m_nPressed = i;
    }
    if (m_nHot != i) {
        InvalidateItem(m_nHot);
        m_nHot = i;
        InvalidateItem(i);
    }
}

void CKemToolBar::OnLButtonDown(POINT pt)
{
    RECT client;
    GetClientRect(&client);
    int i = PtInRect(&client, pt) ? ItemHitTest(pt) : -1;
    if (i < 0) {
        CloseList();
        ClearMarks();
        GiveFocusBack();
        return;
    }
    if (!Enabled(i))
        return;
    HWND focus = ::GetFocus();
    // Taking the focus triggers WM_SETFOCUS, which records the previous owner. It is skipped if
    // the bar or its open list already has it.
    if (focus != m_hWnd && (!ListOpen() || focus != m_box.m_hWnd))
        SetFocus();
    if (::GetCapture() != m_hWnd)
        SetCapture();
    // Plain commands go through here as well; they have no rows, so they are just marked as
    // pressed until the release.
    OpenList(i, false);
}

void CKemToolBar::OnLButtonUp(POINT pt)
{
    RECT client;
    GetClientRect(&client);
    int i = PtInRect(&client, pt) ? ItemHitTest(pt) : -1;
    // A command fires only when released on the pressed item; pop-ups did their work on the press.
    if (i >= 0 && i == m_nPressed && !(m_items[i].flags & MF_POPUP))
        PostCommand(m_items[i].id);
    // Without an open list nothing more waits for the mouse: a command was
    // posted, or the press was taken back by releasing elsewhere.
    if (m_nPressed >= 0 && !ListOpen()) {
        ClearMarks();
        GiveFocusBack();
    }
}

// --- keys ----------------------------------------------------------------------------------

void CKemToolBar::OnKeyDown(UINT key)
{
    if (ListOpen()) {
        // Left and Right forwarded from the list move to the next item's list.
        if (key == VK_LEFT || key == VK_RIGHT) {
            int from = m_nOpen >= 0 ? m_nOpen : m_nPressed;
            int next = NextEnabled(from, key == VK_RIGHT ? 1 : -1);
            // With a single enabled item NextEnabled returns the same index, and its list simply
            // stays open.
            if (next >= 0 && next != from) {
                m_bKeepFocus = TRUE;
                OpenList(next, true);
                m_bKeepFocus = FALSE;
            }
        }
        return;
    }
    // Also ends here when nothing is pressed, that is, outside the keyboard's menu mode.
    if (!Enabled(m_nPressed))
        return;
    const Item& item = m_items[m_nPressed];
    switch (key) {
    case VK_RETURN:
    case VK_SPACE:
        if (item.flags & MF_POPUP) {
            OpenList(m_nPressed, true);
        } else {
            PostCommand(item.id);
            ClearMarks();
            GiveFocusBack();
        }
        break;
    case VK_ESCAPE:
        ClearMarks();
        GiveFocusBack();
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        int next = NextEnabled(m_nPressed, key == VK_RIGHT ? 1 : -1);
        if (next < 0)
            break;
        // m_nOpen without a list window means an item without rows was opened; moving on to a
        // pop-up then opens its list at once. Otherwise just the mark moves.
        if (m_nOpen >= 0 && (m_items[next].flags & MF_POPUP)) {
            OpenList(next, true);
        } else {
            InvalidateItem(m_nPressed);
            m_nPressed = next;
            InvalidateItem(next);
        }
        break;
    }
    case VK_DOWN:
        if (item.flags & MF_POPUP)
            OpenList(m_nPressed, true);
        break;
    default:
        break;
    }
}

// Alt toggles the menu mode: it leaves it if an item is marked, else it marks the first enabled
// item, or none if FirstEnabled gives -1.
void CKemToolBar::OnSysKeyUp(UINT)
{
    if (m_nPressed >= 0) {
        ClearMarks();
        GiveFocusBack();
        return;
    }
    m_nPressed = FirstEnabled();
    InvalidateItem(m_nPressed);
}
