// What the skinned buttons share: hover tracking, caption measurement,
// the state word of an owner-drawn item, and the window region of a face.
#ifndef KEM_BUTTON_UTIL_H
#define KEM_BUTTON_UTIL_H

#include <classlib/window.h>
#include <classlib/controls.h>
#include "gdi_util.h"

namespace kem {

// Composes an item off-screen in a 32-bit picture of its size and copies
// it to the item's DC in one transfer (the item DC's state is kept). With
// `fromItem` the picture starts as what the item DC holds there. `draw`
// gets the picture's DC, width and height.
template <class Draw>
void ComposeItem(const DRAWITEMSTRUCT* item, bool fromItem, Draw draw)
{
    int w = item->rcItem.right - item->rcItem.left, h = item->rcItem.bottom - item->rcItem.top;
    if (w <= 0 || h <= 0)
        return;
    int saved = ::SaveDC(item->hDC);
    Offscreen off(w, h, item->hDC);
    if (off.ok()) {
        if (fromItem)
            ::BitBlt(off.dc(), 0, 0, w, h, item->hDC, item->rcItem.left, item->rcItem.top, SRCCOPY);
        draw(off.dc(), w, h);
        ::BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, w, h, off.dc(), 0, 0, SRCCOPY);
    }
    ::RestoreDC(item->hDC, saved);
}

// How a hovering button answers the messages it shares with the others.
enum HoverButtonFlags : unsigned {
    kPressTakesFocus = 1,   // a press gives the button the focus first
    kDialogKeys = 2,        // the button wants all keys and handles the dialog keys
};
// The messages the push, custom and image buttons answer alike: hover on
// moves, the hover capture ended by a press, no background erased, the
// dialog keys with kDialogKeys. True with *result set when the message is
// answered here; false when it goes on to the button's default handling.
bool HoverButtonMessage(HWND button, BYTE& hot, unsigned flags, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT* result);
// WM_PRINTCLIENT of an owner-drawn button: its DrawItem over the whole
// client area into `dc`, with the state the system gives the item when it
// paints (pushed, focused, disabled).
void PrintOwnerDrawn(CButton& button, HDC dc);

// WM_MOUSEMOVE of a hovering button: captures and sets the hot flag on the
// first move, ends it when the cursor has left the button. Repaints on
// each change.
void TrackHover(HWND button, BYTE& hot, LPARAM lParam);
// Whether the point of a mouse message lies in the window's client area.
bool InClient(HWND hwnd, LPARAM lParam);
// A release of the left button: true when a press was remembered (which
// it forgets) and the point lies in the client area.
bool EndPress(HWND hwnd, int& pressed, LPARAM lParam);
// BM_SETCHECK (through `setCheck`) and BM_GETCHECK of a button that keeps
// its own check state; true with *result set when the message was one.
template <class SetCheck>
bool CheckStateMessage(int check, UINT message, WPARAM wParam, LRESULT* result, SetCheck setCheck)
{
    if (message == BM_SETCHECK) {
        setCheck((int)wParam);
        *result = 0;
        return true;
    }
    if (message == BM_GETCHECK) {
        *result = check;
        return true;
    }
    return false;
}
// Ends a hover capture before a press, so the system's own takes over.
void EndHover(HWND button, BYTE& hot);
// Whether the window under the cursor is the button.
bool CursorOver(HWND button);
// The state word of an item: hot (0x1000) when the flag is set and the
// cursor is over the button, else pushed and inactive from the item.
DWORD ItemState(const DRAWITEMSTRUCT* item, BYTE hot);
// The size of a text on one line (or widest line with multiLine) in the
// skin font of the given height and weight.
SIZE MeasureCaption(const char* text, int height, int weight, bool multiLine = false);

// The skin font selected into a DC for a scope, for a one-line text that
// must keep within `room` pixels: the font of `height` pixels when the
// text fits it, else the first of the two next smaller sizes (steps of an
// eighth of the height, at least a pixel) in which it fits, else the
// smallest, and fits() is false (the caller ends the text with an
// ellipsis). A translation is often longer than the English text a field
// was laid out for.
class FittedFont {
public:
    // `prefix`: how the text's ampersands are measured (DT_NOPREFIX,
    // DT_HIDEPREFIX, or 0 for a text drawn with its prefixes).
    FittedFont(HDC dc, const char* text, int height, int weight, int room, UINT prefix = DT_NOPREFIX);
    ~FittedFont();
    bool fits() const { return m_fits; }
    int height() const { return m_height; }
    // The text's size on one line in the chosen font.
    SIZE size() const { return m_size; }

private:
    HDC m_dc;
    CFont m_own;
    HGDIOBJ m_old;
    bool m_fits;
    int m_height;
    SIZE m_size;
    FittedFont(const FittedFont&) = delete;
    void operator=(const FittedFont&) = delete;
};
// The window text of a window.
void WindowText(HWND hwnd, char* buffer, int size);
// Dialog keys of the buttons that want all keys (push and custom).
void ButtonDialogKey(HWND button, WPARAM key);
// ORs bits into a window's style; FALSE when the window does not exist.
BOOL OrWindowStyle(HWND hwnd, DWORD style);
// Stores a check state and repaints the button at once.
void StoreCheck(HWND hwnd, int& slot, int state);
// Where a child's top-left corner lies in its parent's client area.
POINT PositionInParent(HWND hwnd);
// Paints the skin background of a child through its parent.
void ParentBackground(HWND hwnd, HDC dc, const RECT& rect, POINT origin);

}  // namespace kem

#endif
