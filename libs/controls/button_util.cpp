/*
 * Carries the behaviour the skinned buttons have in common: hover and press tracking, dialog keys,
 * state words, text measurement and background painting. The functions keep no state of their own;
 * the hot flag, pressed flag and check slot belong to the calling button and are passed by
 * reference. Mouse moves set the hot flag together with the mouse capture, a press ends both, and
 * ItemState later turns the flag into the bits a face is drawn with. FittedFont alone holds
 * something for a scope: a font selected into the caller's DC.
 */
#include "button_util.h"
#include <algorithm>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>

namespace kem {

bool CursorOver(HWND button)
{
    POINT pt;
    ::GetCursorPos(&pt);
    return ::WindowFromPoint(pt) == button;
}

// Capture is what lets the button see moves outside itself and so notice that the cursor has left.
// Capture held with the hot flag clear means a press is under way, and that must not be disturbed.
void TrackHover(HWND button, BYTE& hot, LPARAM lParam)
{
    if (::GetCapture() != button) {
        hot = 1;
        ::SetCapture(button);
        ::InvalidateRect(button, nullptr, TRUE);
        return;
    }
    if (!hot)
        return;   // the system's own press capture
    // Coordinates are signed, because a captured mouse can be left of or above the button: a low
    // word of 0xFFFB means -5.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ::ClientToScreen(button, &pt);
    if (::WindowFromPoint(pt) != button) {
        hot = 0;
        ::ReleaseCapture();
        ::InvalidateRect(button, nullptr, TRUE);
    }
}

bool InClient(HWND hwnd, LPARAM lParam)
{
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    RECT r;
    ::GetClientRect(hwnd, &r);
    return PtInRect(&r, pt) != 0;
}

bool EndPress(HWND hwnd, int& pressed, LPARAM lParam)
{
    if (!pressed)
        return false;
    // The press is forgotten wherever the release falls, so a later release cannot count for it.
    pressed = 0;
    return InClient(hwnd, lParam);
}

bool HoverButtonMessage(HWND button, BYTE& hot, unsigned flags, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result)
{
    switch (message) {
    case WM_MOUSEMOVE:
        TrackHover(button, hot, lParam);
        return false;
    case WM_LBUTTONDOWN:
        if (flags & kPressTakesFocus)
            ::SetFocus(button);
        // Clearing the flag before the default handling lets ItemState report the pushed look,
        // which a set flag would hide.
        EndHover(button, hot);
        return false;
    case WM_ERASEBKGND:
        *result = TRUE;
        return true;
    // Claiming all keys stops the dialog from handling Tab, Enter, Escape and the arrows, so
    // ButtonDialogKey has to stand in for it.
    case WM_GETDLGCODE:
        if (!(flags & kDialogKeys))
            return false;
        *result = DLGC_WANTALLKEYS;
        return true;
    case WM_KEYDOWN:
        if (flags & kDialogKeys)
            ButtonDialogKey(button, wParam);
        return false;
    default:
        return false;
    }
}

void PrintOwnerDrawn(CButton& button, HDC dc)
{
    HWND hwnd = button.GetSafeHwnd();
    if (!hwnd || !dc)
        return;
    // WM_PRINTCLIENT brings only a DC, so the item that DrawItem expects is rebuilt from the
    // button's state and style.
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_BUTTON;
    item.CtlID = (UINT)::GetDlgCtrlID(hwnd);
    item.itemAction = ODA_DRAWENTIRE;
    LRESULT state = ::SendMessageA(hwnd, BM_GETSTATE, 0, 0);
    if (state & BST_PUSHED)
        item.itemState |= ODS_SELECTED;
    if (state & BST_FOCUS)
        item.itemState |= ODS_FOCUS;
    if (::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_DISABLED)
        item.itemState |= ODS_DISABLED;
    item.hwndItem = hwnd;
    item.hDC = dc;
    ::GetClientRect(hwnd, &item.rcItem);
    int saved = ::SaveDC(dc);
    button.DrawItem(&item);
    ::RestoreDC(dc, saved);
}

void EndHover(HWND button, BYTE& hot)
{
    if (hot && ::GetCapture() == button)
        ::ReleaseCapture();
    hot = 0;
}

DWORD ItemState(const DRAWITEMSTRUCT* item, BYTE hot)
{
    if (hot)
        return CursorOver(item->hwndItem) ? KEMSKIN_HOT : 0;
    DWORD s = 0;
    if (item->itemState & ODS_DISABLED)
        s |= KEMSKIN_INACTIVE;
    if (item->itemState & ODS_SELECTED)
        s |= KEMSKIN_PUSHED;
    return s;
}

SIZE MeasureCaption(const char* text, int height, int weight, bool multiLine)
{
    HDC screen = ::GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ::ReleaseDC(nullptr, screen);
    CFont own;
    CFont* font = height == 12 && weight == 0 ? KemGetFont(nullptr, 12, 0, FALSE) : KemGetFont(&own, height, weight, FALSE);
    HGDIOBJ old = SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    RECT r = {0, 0, 0, 0};
    DrawTextA(dc, text ? text : "", -1, &r, DT_CALCRECT | DT_NOPREFIX | (multiLine ? 0 : DT_SINGLELINE));
    // The font must leave the DC before it is deleted, and own is deleted when the function
    // returns.
    SelectObject(dc, old);
    DeleteDC(dc);
    return {r.right - r.left, r.bottom - r.top};
}

FittedFont::FittedFont(HDC dc, const char* text, int height, int weight, int room, UINT prefix)
    : m_dc(dc), m_old(nullptr), m_fits(false), m_height(height), m_size{0, 0}
{
    if (!text)
        text = "";
    // A height of 16 steps by 2 and tries 16, 14 and 12; a height of 12 steps by 1 and tries 12,
    // 11 and 10.
    int step = std::max(1, height / 8);
    for (int i = 0; i < 3; ++i) {
        m_height = height - i * step;
        // The DC gets its own font back before the last try's is deleted.
        if (m_old)
            SelectObject(dc, m_old);
        m_own.DeleteObject();
        CFont* font = m_height == 12 && weight == 0 ? KemGetFont(nullptr, 12, 0, FALSE)
                                                    : KemGetFont(&m_own, m_height, weight, FALSE);
        HGDIOBJ chosen = font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT);
        HGDIOBJ old = SelectObject(dc, chosen);
        // Only the first try sees the caller's font; later ones would save one of our own.
        if (!m_old)
            m_old = old;
        RECT r = {0, 0, 0, 0};
        DrawTextA(dc, text, -1, &r, DT_CALCRECT | prefix | DT_SINGLELINE);
        m_size = {r.right - r.left, r.bottom - r.top};
        m_fits = m_size.cx <= room;
        if (m_fits)
            return;
    }
}

// Runs before m_own is destroyed, so the font is out of the DC by then.
FittedFont::~FittedFont()
{
    SelectObject(m_dc, m_old);
}

void WindowText(HWND hwnd, char* buffer, int size)
{
    buffer[0] = 0;
    ::GetWindowTextA(hwnd, buffer, size);
}

void ButtonDialogKey(HWND button, WPARAM key)
{
    HWND parent = ::GetParent(button);
    bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
    switch (key) {
    case VK_TAB:
        ::PostMessageA(parent, WM_NEXTDLGCTL, shift ? 1 : 0, 0);
        break;
    case VK_RETURN:
        ::PostMessageA(button, BM_CLICK, 0, 0);
        break;
    case VK_ESCAPE:
        ::PostMessageA(parent, WM_KEYDOWN, key, 0);
        break;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN: {
        HWND next = ::GetNextDlgGroupItem(parent, button, key == VK_LEFT || key == VK_UP);
        if (next)
            ::SetFocus(next);
        break;
    }
    default:
        break;
    }
}

BOOL OrWindowStyle(HWND hwnd, DWORD style)
{
    if (!::IsWindow(hwnd))
        return FALSE;
    ::SetWindowLongPtrA(hwnd, GWL_STYLE, ::GetWindowLongPtrA(hwnd, GWL_STYLE) | style);
    return TRUE;
}

void StoreCheck(HWND hwnd, int& slot, int state)
{
    slot = state;
    if (hwnd) {
        ::InvalidateRect(hwnd, nullptr, TRUE);
        ::UpdateWindow(hwnd);
    }
}

POINT PositionInParent(HWND hwnd)
{
    POINT origin = {0, 0};
    ::MapWindowPoints(hwnd, ::GetParent(hwnd), &origin, 1);
    return origin;
}

void ParentBackground(HWND hwnd, HDC dc, const RECT& rect, POINT origin)
{
    HWND parent = ::GetParent(hwnd);
    tagKemBkGroundInfo info = {dc, rect, origin};
    // A nonzero answer means the parent has painted the area; otherwise the skin's default
    // background is drawn.
    if (parent && ::SendMessageA(parent, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info))
        return;
    KemDrawBkGround(CDC::FromHandle(dc), -1, &rect, &origin);
}

}  // namespace kem
