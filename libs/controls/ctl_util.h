// What several controls of the library share: the key flags of a gesture,
// labels measured in the shared 12-pixel font, popups kept on the screen,
// the dotted separator of the menus and the wheel taken as lines.
#ifndef KEM_CTL_UTIL_H
#define KEM_CTL_UTIL_H

#include <windows.h>

// 1 Alt, 2 Ctrl, 4 Shift, read with GetAsyncKeyState now.
UINT KemReadKeyFlags();

// The size of a text drawn with `format` (DT_CALCRECT is added) in the
// shared 12-pixel font, bold when asked, on a memory DC of the screen;
// (0, 0) for a null or empty text.
SIZE KemMeasureLabel(const char* text, UINT format, bool bold = false);

// Cuts a screen rectangle to the size of the desktop's work area, then
// moves it left and up when it passes the right or bottom edge, and right
// and down when it passes the left or top edge.
void KemFitToWorkArea(RECT* r);

// Two white dotted lines across the middle of a menu row, one pixel in
// from each side.
void KemDrawDottedSeparator(HDC hdc, const RECT& row);

// Controls that scroll by the wheel themselves: their answer to
// KEM_ISCUSTOMCTRL (1, also stored through a non-null lParam), and one
// wheel notch sent to the window as three line scrolls, down for a delta
// of 0 or below.
LRESULT KemAnswerCustomCtrl(LPARAM lParam);
void KemWheelAsLines(HWND hwnd, WPARAM wParam, bool zeroIsDown = true);
// The old wheel protocol (WM_KEM_MOUSEWHEEL, the delta in wParam) sent on
// to the window as WM_MOUSEWHEEL; true when the message was that one.
bool KemResendOldWheel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// How far a scroll code moves a bar standing at `pos` of 0..`range`:
// 16 pixels a line and 112 a page, no further than the ends, the tracked
// thumb to `thumb`, and with `ends` SB_TOP and SB_BOTTOM to the ends; 0
// for any other code.
int KemScrollStep(UINT code, UINT thumb, int pos, int range, bool ends);

// ORs each non-zero argument into the window's style or extended style;
// FALSE when the window does not exist.
BOOL KemAddWindowStyle(HWND hwnd, DWORD style, DWORD exStyle);

// The skin's 12-pixel font set on a system control, redrawn.
void KemSetSkinFont(HWND hwnd);

class CWnd;
struct tagKemToolTipID;
// The tips of a window whose texts come through KemToolTipText show when
// the mouse rests on a child, while it has a resource instance or a table
// to take them from. TRUE.
BOOL KemEnableTipsFrom(CWnd* wnd, HINSTANCE instance, const tagKemToolTipID* table);

#endif
