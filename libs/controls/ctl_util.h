// What several controls of the library share: the key flags of a gesture
// and labels measured in the shared 12-pixel font.
#ifndef KEM_CTL_UTIL_H
#define KEM_CTL_UTIL_H

#include <windows.h>

// 1 Alt, 2 Ctrl, 4 Shift, read with GetAsyncKeyState now.
UINT KemReadKeyFlags();

// The size of a text drawn with `format` (DT_CALCRECT is added) in the
// shared 12-pixel font, bold when asked, on a DC of the desktop window;
// (0, 0) for a null or empty text.
SIZE KemMeasureLabel(const char* text, UINT format, bool bold = false);

#endif
