// The drop button of the drop-down faces (combo box, colour chooser, date
// field and the editable combo box).
#include <kemuictl/skin.h>
#include "dropdown_util.h"

namespace kem {

// Hit-tests, draws and tracks the drop button at the right end of a face. It keeps no state: each
// control passes in its own hot and pressed flags, which are updated together with the mouse
// capture. A move goes through TrackDropButton, then a press and a release follow, and each
// redraws the button in its new look.
bool OnDropButton(HWND hwnd, POINT screen)
{
    RECT w;
    if (!::GetWindowRect(hwnd, &w))
        return false;
    w.left = w.right - 20;
    return PtInRect(&w, screen) != 0;
}

void DrawDropButton(HWND hwnd, HDC dc, DWORD state, int innerColor)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    HDC own = dc ? nullptr : ::GetWindowDC(hwnd);
    HDC target = dc ? dc : own;
    if (e && target) {
        RECT w;
        ::GetWindowRect(hwnd, &w);
        RECT all = {0, 0, w.right - w.left, w.bottom - w.top};
        // Only the two look bits of the caller's state are let through.
        DWORD word = 0x8000 | 0x100 | (state & 3);
        e->DrawDropButton(CDC::FromHandle(target), &all, word, innerColor >= 0 ? (COLORREF)innerColor : (COLORREF)-1);
    }
    if (own)
        ::ReleaseDC(hwnd, own);
}

POINT ScreenPoint(HWND hwnd, LPARAM clientPoint)
{
    // The signed casts matter under capture, when the cursor may be left of or above the window:
    // 0xFFF6 must read as -10, not 65526.
    POINT pt = {(short)LOWORD(clientPoint), (short)HIWORD(clientPoint)};
    ::ClientToScreen(hwnd, &pt);
    return pt;
}

void TrackDropButton(HWND hwnd, BYTE& hot, BYTE pressed, LPARAM clientPoint, int innerColor)
{
    bool over = OnDropButton(hwnd, ScreenPoint(hwnd, clientPoint));
    // Capture is taken on hover because otherwise the move that leaves the window would go
    // elsewhere and the button would stay hot.
    if (over && !hot) {
        ::SetCapture(hwnd);
        hot = 1;
    } else if (!over && hot && !pressed) {
        ::ReleaseCapture();
        hot = 0;
    }
    DrawDropButton(hwnd, nullptr, pressed ? 2 : hot ? 1 : 0, innerColor);
}

void PressDropButton(HWND hwnd, BYTE& hot, BYTE& pressed, int innerColor)
{
    ::SetCapture(hwnd);
    hot = pressed = 1;
    DrawDropButton(hwnd, nullptr, 2, innerColor);
}

BOOL ReleaseDropButton(HWND hwnd, BYTE& hot, BYTE& pressed, int innerColor)
{
    if (!pressed)
        return FALSE;
    // The flags are cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it
    // returns.
    pressed = hot = 0;
    ::ReleaseCapture();
    DrawDropButton(hwnd, nullptr, 0, innerColor);
    return TRUE;
}

void NotifySelChange(HWND hwnd)
{
    ::SendMessageA(::GetParent(hwnd), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(hwnd), CBN_SELCHANGE), (LPARAM)hwnd);
}

}  // namespace kem
