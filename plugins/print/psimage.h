// Pictures for PostScript printers as PostScript images of our own. A
// PostScript driver encodes a picture handed to StretchDIBits itself and
// writes it to the spool a line at a time; the same image written here, in
// large pieces through the printer's pass-through escape, prints the same
// pixels at the same place for a fraction of the cost.
#ifndef HARDCOPY_PSIMAGE_H
#define HARDCOPY_PSIMAGE_H

#include <windows.h>
#include <string>
#include <vector>

// Whether pictures may go to `dc` as PostScript: the printer passes
// PostScript through, and the context draws in device pixels (MM_TEXT, no
// world transform) without a clip region, so a rectangle of the context is
// the same rectangle in the driver's page coordinates.
BOOL CanSendPostScriptImage(HDC dc);

// The PostScript text of one picture: its pieces in order (the image
// header, the pixel data of a few row slices, the end).
struct PostScriptImage {
    std::vector<std::string> pieces;
    size_t Size() const;
};

// Encodes the part `source` (counted from the picture's top: left, top,
// right, bottom) of a BI_RGB picture of 24 or 32 bits per pixel, bottom-up
// or top-down, as an RGB image filling `device` (device pixels, right >
// left and bottom > top). A part larger than the device rectangle is
// shrunk to it on the way, each pixel the source pixel nearest its centre;
// a smaller one goes as it is (the printer enlarges it). False, with
// nothing made, for other pictures, an empty or outside part, or no memory.
BOOL EncodePostScriptImage(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source,
                           PostScriptImage* out);

// The same part as an image of JPEG data (DCT, full colour resolution),
// in bands of rows encoded on a few threads: a tenth of the raw samples or
// less for a photograph. False, with nothing made, where
// EncodePostScriptImage refuses, or when the JPEG library beside this
// module is missing or fails.
BOOL EncodePostScriptJpeg(const RECT& device, const BITMAPINFO* header, const void* bits, const RECT& source,
                          PostScriptImage* out);

// Sends the image through the pass-through escape; the escape's result
// (> 0 when all of it was taken).
int SendPostScriptImage(HDC dc, const PostScriptImage& image);

#endif
