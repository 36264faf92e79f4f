// What the files of the control library share among themselves.
#ifndef KEM_LIBRARY_INTERNAL_H
#define KEM_LIBRARY_INTERNAL_H

#include <windows.h>

// The registered numbers that the library does not export.
extern UINT g_kemIsCustomCtrl;
extern UINT g_kemIsPopupCtrl;

// The control library's own instance.
HINSTANCE KemControlsInstance();

// Frees the shared 12-pixel font when the library is unloaded.
void KemFreeSharedFont();

// The text metrics of a font, measured in a memory DC of the desktop.
BOOL KemGetFontMetrics(HFONT font, TEXTMETRICA* metrics);

// The region of a window of W x H with rounded corners: the window less
// 16-pixel squares at its corners, united with the corner shapes of the
// skin (rectangle `shape` of the corner rows: 2 the dialog's, 3 the
// frame's) placed there. The caller owns the region.
HRGN KemRoundedWindowRegion(int W, int H, int shape);

#endif
