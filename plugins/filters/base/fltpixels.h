// Pixel routines of the filters. The colour routines map every pixel's
// blue, green and red bytes (bytes 0, 1, 2) through 256-entry tables and
// leave a fourth byte alone; they take a picture's BITMAP (width, height,
// row length, bits per pixel) and its pixels, and work on 24- and 32-bit
// rows only (other depths are left untouched). The tables are built by
// pure functions, one per filter, so that each can be checked on its own.
//
// Pictures given to a filter are checked once with FltGetPicture: a
// bottom-up DIB section of 24 or 32 bits with pixels.
#ifndef IFP_FLTPIXELS_H
#define IFP_FLTPIXELS_H

#include <windows.h>

class CDC;

// 1/255 as the tables use it.
#define FLT_Q 0.00392156862745098

// Brightness and contrast, each -100..100.
void FltBrightnessTable(int brightness, int contrast, BYTE table[256]);
// out = trunc(255 x (v / 255)^exponent).
void FltGammaTable(double exponent, BYTE table[256]);
// The tone curve of sepia and monochrome, and the red and blue tables of
// sepia.
void FltToneCurve(BYTE table[256]);
void FltSepiaRedTable(BYTE table[256]);
void FltSepiaBlueTable(BYTE table[256]);
// One channel of the colour balance for a coefficient (1.0 neutral).
void FltColorBalanceTable(double coefficient, BYTE table[256]);
// 0..200 (100 neutral) to the coefficient 0.25..5.0.
double FltNormalizeCoef(int value);
// trunc(y) mod 256 of y = 0.114 blue + 0.299 red + 0.587 green.
int FltLumaIndex(BYTE blue, BYTE green, BYTE red);

// Every pixel's blue, green and red through the three tables.
void FltMapPixels(const BITMAP* bm, BYTE* pixels, const BYTE blue[256], const BYTE green[256],
                  const BYTE red[256]);

void FltAdjustBrightnessContrast(const BITMAP* bm, BYTE* pixels, int brightness, int contrast);
void FltApplyGamma(const BITMAP* bm, BYTE* pixels, float exponent);
void FltApplySepia(const BITMAP* bm, BYTE* pixels);
void FltApplyGrayScale(const BITMAP* bm, BYTE* pixels);

// The one test of the pictures filters work on: rows of 24 or 32 bits with
// pixels, at least one row of at least one pixel, each row long enough.
bool FltUsableRows(const BITMAP* bm, const void* pixels);
// The picture's DIB section when it is one a filter works on: usable rows
// (FltUsableRows) lying bottom-up in memory. Nothing of the picture is
// written. FALSE with ERROR_INVALID_PARAMETER otherwise.
BOOL FltGetPicture(HBITMAP hImage, DIBSECTION* ds);

// A new DIB section with the header of a picture and another size, its
// description in *ds; NULL with ERROR_NOT_ENOUGH_MEMORY when it cannot be
// made.
HBITMAP FltCreatePictureLike(HBITMAP hImage, int width, int height, DIBSECTION* ds);

// Copies every pixel byte of the source into the destination when both
// have the same height and the same row length; FALSE (nothing copied)
// otherwise.
BOOL FltCopyPixels(HBITMAP hDest, HBITMAP hSource);
// Both DIB sections of one size and depth (a cached result fits the other).
bool FltSameShape(const DIBSECTION& a, const DIBSECTION& b);
// A device context object on a memory DC with the bitmap selected; the
// caller deletes it (DibCloseMemoryDC). NULL when none can be made.
CDC* FltCreateMemoryDC(HBITMAP hImage);
// A new DIB section with the source's header, mirrored; NULL (last error
// ERROR_NOT_ENOUGH_MEMORY) when it cannot be made.
HBITMAP FltMirrorLeftRight(HBITMAP hImage);
HBITMAP FltMirrorTopBottom(HBITMAP hImage);

#endif
