// The popup menu's face, mouse, keys and sub-menu timers.
#include <kemuictl/popupmenu.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <algorithm>
#include "ctl_util.h"

namespace {
// Draws the menu and turns mouse moves, keys and timers into a hot item, open sub-menus and
// choices. SetHot is the meeting point: mouse and navigation keys both go through it, and it
// repaints the rows and starts the two timers. OnTimer then closes sub-menus that no longer belong
// to the hot item and opens the pending one. Rows are drawn into a face bitmap kept while the
// window exists, and the window is copied from there.
const UINT_PTR kCloseTimer = 1;   // closes open sub-menus after 250 ms
const UINT_PTR kOpenTimer = 2;    // opens the hovered item's sub-menu after 600 ms
const tagKemImageList kIcon12 = {nullptr, "KEMUIB_ICON12", 12, 12};
} // namespace

void CKemPopupMenuBoxEx::DrawSeparator(CDC* pDC, const CRect& rc)
{
    KemDrawDottedSeparator(pDC->GetSafeHdc(), rc);
}

void CKemPopupMenuBoxEx::DrawItem(HDC hdc, int i, const RECT& r, int widestIcon)
{
    const tagKemPopupMenuExItem& item = m_arrItems[i];
    CDC* dc = CDC::FromHandle(hdc);
    if (item.dwFlags == KEMPM_SEPARATOR) {
        DrawSeparator(dc, CRect(r));
        return;
    }
    // The low byte is 0 for hot and pressed, 1 for hot and 2 for the rest; the next byte is 0 for
    // the first row, 1 for a middle and 2 for the last. A hot last row of five gives 0x201, and a
    // single row counts as first.
    UINT code = i == m_nHotItem ? ((m_nMouseFlags & 1) ? 0 : 1) : 2;
    code |= (i == 0 ? 0 : i == GetItemCount() - 1 ? 2 : 1) << 8;
    CKemSkinEngine* skin = KemGetSkinEngine();
    if (skin)
        skin->DrawPopupMenuExItem(dc, &r, code);
    bool disabled = (item.dwFlags & KEMPM_DISABLED) != 0;
    int w = m_nCheckWidth + 2 * m_nCheckMargin;
    int midY = (r.top + r.bottom) / 2;
    if (item.dwFlags & KEMPM_CHECKED) {
        int cell = (item.dwFlags & KEMPM_RADIO) ? 12 : 11;
        // The 12 pixel mark is centred in the check column and on the row's middle line.
        KemDrawToolButtonImage(dc, r.left + m_nCheckLeft + (w - 12) / 2, midY - 6, &kIcon12, cell, 0);
    }
    if (item.pImageList && skin) {
        SIZE s = KemGetImageListIconSize(item.pImageList);
        skin->DrawImageListIconEx(dc, r.left + m_nCheckLeft + w + m_nIconMargin, midY - s.cy / 2, item.pImageList,
                                  item.nImage, disabled ? 3 : 0);
    }
    if (item.pszText && *item.pszText) {
        HFONT bold = nullptr;
        HGDIOBJ oldFont;
        if (item.dwFlags & KEMPM_BOLD) {
            LOGFONTA lf;
            ::GetObjectA(KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle(), sizeof(lf), &lf);
            // The bold font is a copy of the normal one with another weight, made for this label
            // and deleted after the old font is back in the DC.
            lf.lfWeight = FW_BOLD;
            bold = ::CreateFontIndirectA(&lf);
            oldFont = ::SelectObject(hdc, bold);
        } else {
            oldFont = ::SelectObject(hdc, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
        }
        int oldMode = ::SetBkMode(hdc, TRANSPARENT);
        COLORREF oldInk = ::SetTextColor(hdc, disabled ? 0xC0C0C0 : 0xFFFFFF);
        // The widest icon of the menu is used, not this item's own, so that the labels of all rows
        // line up.
        RECT t = {r.left + m_nCheckLeft + w + 2 * m_nIconMargin + widestIcon, r.top, r.right, r.bottom};
        ::DrawTextA(hdc, item.pszText, -1, &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP);
        ::SetTextColor(hdc, oldInk);
        ::SetBkMode(hdc, oldMode);
        ::SelectObject(hdc, oldFont);
        if (bold)
            ::DeleteObject(bold);
    }
    if (item.pSubMenu)
        KemDrawToolButtonImage(dc, r.right - m_nArrowWidth, midY - 6, &kIcon12, 13, disabled ? 3 : 0);
}

void CKemPopupMenuBoxEx::DrawItems(CDC* pDC, const CRect&, const CRect& rcUpdate)
{
    // Measured once for the whole pass, since each row needs the same value.
    int icon = WidestIcon();
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r, meet;
        GetItemRect(i, &r);
        if (::IntersectRect(&meet, &r, &rcUpdate))
            DrawItem(pDC->GetSafeHdc(), i, r, icon);
    }
}

// The face is made once per showing: what lay under the window, with the
// skin's popup frame over it so that its open corners show the background.
void CKemPopupMenuBoxEx::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    // WM_ERASEBKGND paints nothing, so at the first paint the screen still shows what lay beneath;
    // a later copy would catch the menu itself.
    if (!m_hFaceDC && !client.IsRectEmpty()) {
        void* bits = nullptr;
        m_hFaceBitmap = KemCreateDIBSection(client.Width(), client.Height(), 24, &bits);
        m_hFaceDC = ::CreateCompatibleDC(hdc);
        if (m_hFaceBitmap && m_hFaceDC) {
            m_hFaceOld = ::SelectObject(m_hFaceDC, m_hFaceBitmap);
            RECT w;
            // The window's corner serves as the client's corner, because the menu is created as a
            // plain WS_POPUP without a border.
            GetWindowRect(&w);
            HDC screen = ::GetDC(nullptr);
            ::BitBlt(m_hFaceDC, 0, 0, client.Width(), client.Height(), screen, w.left, w.top, SRCCOPY);
            ::ReleaseDC(nullptr, screen);
            if (CKemSkinEngine* skin = KemGetSkinEngine())
                skin->DrawPopupFrame(CDC::FromHandle(m_hFaceDC), &client);
        } else {
            // One of the two handles may exist even though the other failed. Nothing is drawn
            // then, but EndPaint still validates the window.
            FreeFace();
        }
    }
    if (m_hFaceDC) {
        DrawItems(CDC::FromHandle(m_hFaceDC), client, CRect(ps.rcPaint));
        ::BitBlt(hdc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left,
                 ps.rcPaint.bottom - ps.rcPaint.top, m_hFaceDC, ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
    }
    ::EndPaint(m_hWnd, &ps);
}

void CKemPopupMenuBoxEx::PrintClient(HDC dc)
{
    CRect client;
    GetClientRect(&client);
    if (client.IsRectEmpty())
        return;
    // Without a face there is no copied background, so below the frame and the rows are drawn
    // straight into the target.
    if (m_hFaceDC) {
        DrawItems(CDC::FromHandle(m_hFaceDC), client, client);
        ::BitBlt(dc, 0, 0, client.Width(), client.Height(), m_hFaceDC, 0, 0, SRCCOPY);
        return;
    }
    if (CKemSkinEngine* skin = KemGetSkinEngine())
        skin->DrawPopupFrame(CDC::FromHandle(dc), &client);
    DrawItems(CDC::FromHandle(dc), client, client);
}

// Moves the highlight, repaints both rows at once and starts the sub-menu
// timers.
void CKemPopupMenuBoxEx::SetHot(int nItem)
{
    // Moves within a row end here, so they do not restart the timers.
    if (nItem == m_nHotItem)
        return;
    int old = m_nHotItem;
    m_nHotItem = nItem;
    InvalidateItem(old);
    InvalidateItem(nItem);
    UpdateWindow();
    m_nPendingItem = nItem;
    // Setting a running timer restarts it, so crossing rows puts off the opening: entering one row
    // at 0 ms and the next at 400 opens at 1000. The close timer is left running instead, so
    // steady movement cannot delay it.
    SetTimer(kOpenTimer, 600, nullptr);
    if (!m_bTimer1) {
        SetTimer(kCloseTimer, 250, nullptr);
        m_bTimer1 = TRUE;
    }
}

void CKemPopupMenuBoxEx::OnMouseMove(UINT flags, CPoint pt)
{
    m_nMouseFlags = flags;
    POINT screen = pt;
    ClientToScreen(&screen);
    HWND under = ::WindowFromPoint(screen);
    if (under && under != m_hWnd) {
        static UINT isPopup = ::RegisterWindowMessageA(KEM_ISPOPUPCTRL_STRING);
        // The window under the pointer is asked about itself, so a popup menu there answers 1.
        // Capture is then given up to let that menu receive the mouse, and the highlight here
        // stays.
        int answer = 0;
        ::SendMessageA(under, isPopup, (WPARAM)under, (LPARAM)&answer);
        if (answer == 1) {
            if (::GetCapture() == m_hWnd)
                ::ReleaseCapture();
            return;
        }
    }
    int i = ItemHitTest(pt);
    // Leaving the rows while the hot item's sub-menu is open keeps both, so the pointer can cross
    // the margin towards it.
    if (i < 0 && m_nHotItem >= 0 && m_arrItems[m_nHotItem].pSubMenu && m_arrItems[m_nHotItem].pSubMenu->m_hWnd)
        return;
    SetHot(i);
}

void CKemPopupMenuBoxEx::OnLButtonUp(CPoint pt)
{
    m_nMouseFlags &= ~1u;
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    int i = ItemHitTest(pt);
    // A release outside the rows closes the whole tree, not just this menu.
    if (i < 0) {
        CKemPopupMenuBoxEx* top = TopMenu();
        if (top->m_hWnd)
            top->PostMessage(WM_CLOSE);
        return;
    }
    const tagKemPopupMenuExItem& item = m_arrItems[i];
    // A disabled row is repainted to lose its pressed look. A separator passes on to SelectItem,
    // which ignores it.
    if ((item.dwFlags & KEMPM_DISABLED) && item.dwFlags != KEMPM_SEPARATOR)
        InvalidateItem(i);
    else if (item.pSubMenu)
        UpdateSubMenu(i);
    else
        SelectItem(i);
}

void CKemPopupMenuBoxEx::OnTimer(UINT_PTR id)
{
    if (id == kCloseTimer) {
        // Killing the timer makes it fire once; clearing the flag lets SetHot start it again.
        KillTimer(kCloseTimer);
        m_bTimer1 = FALSE;
        // Sub-menus are compared rather than indexes. A hot item without one has a null pointer,
        // so any open sub-menu differs and closes.
        for (const auto& item : m_arrItems)
            if (item.pSubMenu && item.pSubMenu->m_hWnd && m_nHotItem >= 0 &&
                item.pSubMenu != m_arrItems[m_nHotItem].pSubMenu)
                item.pSubMenu->DestroyWindow();
        if (m_nHotItem < 0)
            UpdateSubMenu(-1);
    } else if (id == kOpenTimer) {
        KillTimer(kOpenTimer);
        // Opens just when the highlight still rests on the item for which the timer was set.
        if (m_nHotItem >= 0 && m_nHotItem == m_nPendingItem)
            UpdateSubMenu(m_nHotItem);
    }
}

void CKemPopupMenuBoxEx::KeyOperation(UINT key, UINT, UINT)
{
    int n = GetItemCount(), t = m_nHotItem;
    switch (key) {
    case VK_HOME:
        t = -1;
        for (int i = 0; i < n && t < 0; ++i)
            if (Selectable(i))
                t = i;
        break;
    case VK_END:
        t = -1;
        for (int i = n - 1; i >= 0 && t < 0; --i)
            if (Selectable(i))
                t = i;
        break;
    case VK_UP: {
        // From the first row, or with no highlight, the search starts at the last row. It runs one
        // way to the top; if nothing there is selectable, the highlight is dropped.
        int from = m_nHotItem <= 0 ? n - 1 : m_nHotItem - 1;
        t = -1;
        for (int i = from; i >= 0 && t < 0; --i)
            if (Selectable(i))
                t = i;
        break;
    }
    case VK_DOWN: {
        // From the last row the search starts again at the top. With item, separator, item and row
        // 0 hot, it starts at 1, skips the separator and stops at 2.
        int from = m_nHotItem < 0 || m_nHotItem >= n - 1 ? 0 : m_nHotItem + 1;
        t = -1;
        for (int i = from; i < n && t < 0; ++i)
            if (Selectable(i))
                t = i;
        break;
    }
    case VK_RIGHT:
        // Opens at once instead of waiting for the timer, and returns early because the highlight
        // does not move.
        if (m_nHotItem >= 0 && !(m_arrItems[m_nHotItem].dwFlags & KEMPM_DISABLED) && m_arrItems[m_nHotItem].pSubMenu)
            UpdateSubMenu(m_nHotItem);
        return;
    default:
        return;
    }
    SetHot(t);
}

void CKemPopupMenuBoxEx::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    switch (key) {
    case VK_RETURN:
        // Unlike a mouse release, Enter does nothing without a selectable hot item, and the menu
        // stays open.
        if (m_nHotItem >= 0 && Selectable(m_nHotItem)) {
            if (m_arrItems[m_nHotItem].pSubMenu)
                UpdateSubMenu(m_nHotItem);
            else
                SelectItem(m_nHotItem);
        }
        break;
    case VK_ESCAPE:
        // Closes this menu alone; its parent menu is not told to close.
        PostMessage(WM_CLOSE);
        break;
    case VK_LEFT:
        // Works in a sub-menu; the top menu has no parent and ignores the key.
        if (m_pParentMenu && m_pParentMenu->m_hWnd)
            PostMessage(WM_CLOSE);
        break;
    case VK_HOME:
    case VK_END:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        KeyOperation(key, repeat, flags);
        break;
    }
}
