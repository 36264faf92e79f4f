#include "button_util.h"
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>

namespace kem {

bool CursorOver(HWND button)
{
    POINT pt;
    ::GetCursorPos(&pt);
    return ::WindowFromPoint(pt) == button;
}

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
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    ::ClientToScreen(button, &pt);
    if (::WindowFromPoint(pt) != button) {
        hot = 0;
        ::ReleaseCapture();
        ::InvalidateRect(button, nullptr, TRUE);
    }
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
    SelectObject(dc, old);
    DeleteDC(dc);
    return {r.right - r.left, r.bottom - r.top};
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

void ParentBackground(HWND hwnd, HDC dc, const RECT& rect, POINT origin)
{
    HWND parent = ::GetParent(hwnd);
    tagKemBkGroundInfo info = {dc, rect, origin};
    if (parent && ::SendMessageA(parent, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info))
        return;
    KemDrawBkGround(CDC::FromHandle(dc), -1, &rect, &origin);
}

}  // namespace kem
