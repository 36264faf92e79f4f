// What the skinned buttons share: hover tracking, caption measurement,
// the state word of an owner-drawn item, and the window region of a face.
#ifndef KEM_BUTTON_UTIL_H
#define KEM_BUTTON_UTIL_H

#include <windows.h>

namespace kem {

// WM_MOUSEMOVE of a hovering button: captures and sets the hot flag on the
// first move, ends it when the cursor has left the button. Repaints on
// each change.
void TrackHover(HWND button, BYTE& hot, LPARAM lParam);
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
// The window text of a window.
void WindowText(HWND hwnd, char* buffer, int size);
// Dialog keys of the buttons that want all keys (push and custom).
void ButtonDialogKey(HWND button, WPARAM key);
// ORs bits into a window's style; FALSE when the window does not exist.
BOOL OrWindowStyle(HWND hwnd, DWORD style);
// Stores a check state and repaints the button at once.
void StoreCheck(HWND hwnd, int& slot, int state);
// Paints the skin background of a child through its parent.
void ParentBackground(HWND hwnd, HDC dc, const RECT& rect, POINT origin);

}  // namespace kem

#endif
