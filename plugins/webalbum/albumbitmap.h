// Bitmap helpers of the HTML album's canvas: the smooth reduction of its
// page sheets and the darkening of single pixels for drop shadows.
// (Turning and resizing pictures: fnpfilter.h.)
#ifndef WEBALBUM_ALBUMBITMAP_H
#define WEBALBUM_ALBUMBITMAP_H

#include <windows.h>

// A bottom-up 32-bit DIB section of width x height; `bits` receives its
// pixels. NULL on failure.
HBITMAP CreateDib32(int width, int height, void** bits);
// A new 32-bit DIB section of width x height averaging the areas of the
// 32-bit source; NULL when the new rows would be longer than the source's
// (only reductions of width are done) or on failure.
HBITMAP SmoothResizeBitmap(HBITMAP source, int width, int height);
// A new DIB section of the picture (a 24- or 32-bit DIB section) as it is
// shown upright by its Exif orientation, any of 1 to 8 (mirrored ones
// included; width and height exchanged for 5 to 8), through the
// framework's orientation table. NULL on failure.
HBITMAP UprightBitmap(HBITMAP picture, int orientation);
// Multiplies red, green and blue of one pixel by `factor`.
void ScalePixel(HDC dc, int x, int y, double factor);
// The same on a 32-bit DIB section's own pixels (x, y from the top left);
// a point outside it is left alone.
void ScaleDibPixel(const DIBSECTION& dib, int x, int y, double factor);

#endif
