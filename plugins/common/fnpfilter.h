// Turning and resizing pictures through the image filter plug-ins, without
// their panes (print, HTML album).
#ifndef FNPFILTER_H
#define FNPFILTER_H

#include <windows.h>

// A new DIB section turned clockwise by 90, 180 or 270 through the rotate
// filter; the given bitmap stays as it was. NULL when no rotate filter
// is installed or it fails.
HBITMAP RotateBitmap(HBITMAP bitmap, int degrees);
// A new DIB section of width x height through the resize filter; the
// given bitmap stays as it was. NULL when no resize filter is installed
// or it fails.
HBITMAP ResizeBitmap(HBITMAP bitmap, int width, int height);

#endif
