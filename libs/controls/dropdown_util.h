// What the drop-down faces share: the drop button at the right end of the
// skin's edit face, its hit test, drawing and hover, and the selection
// change the parent hears.
#ifndef KEM_DROPDOWN_UTIL_H
#define KEM_DROPDOWN_UTIL_H

#include <windows.h>

namespace kem {

// Whether a screen point lies on the drop button: the rightmost 20 pixels
// of the window rectangle over its full height.
bool OnDropButton(HWND hwnd, POINT screen);
// Draws the drop-button end alone over the whole window rectangle: state
// 2 pushed, 1 hot, 0 normal. With a null dc the window DC is used.
void DrawDropButton(HWND hwnd, HDC dc, DWORD state, int innerColor);
// A mouse move over the face (client coordinates): captures the mouse and
// sets the hot flag when the cursor comes onto the button, lets go when it
// leaves while nothing is pressed, and redraws the button.
void TrackDropButton(HWND hwnd, BYTE& hot, BYTE pressed, LPARAM clientPoint, int innerColor);
// A press on the button: captures the mouse, sets both flags and draws it
// pushed.
void PressDropButton(HWND hwnd, BYTE& hot, BYTE& pressed, int innerColor);
// The release of a press: clears both flags, lets the mouse go and redraws.
// FALSE when nothing was pressed.
BOOL ReleaseDropButton(HWND hwnd, BYTE& hot, BYTE& pressed, int innerColor);
// The screen point of a client-coordinate mouse message.
POINT ScreenPoint(HWND hwnd, LPARAM clientPoint);
// WM_COMMAND with CBN_SELCHANGE to the control's parent.
void NotifySelChange(HWND hwnd);

}  // namespace kem

#endif
