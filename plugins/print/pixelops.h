// Pixel routines on bottom-up DIB pixels whose rows are padded to 4 bytes.
#ifndef HARDCOPY_PIXELOPS_H
#define HARDCOPY_PIXELOPS_H

#include <windows.h>

// Bytes of one row of `width` pixels at `bitCount` bits, padded to 4.
inline DWORD DibStride(int width, int bitCount) { return (((DWORD)width * bitCount + 31) / 32) * 4; }

// Copies the three colour bytes of each pixel of a width x height picture
// turned a quarter: direction 1 counter-clockwise, 3 clockwise (the
// destination is height x width). 1, or 0 for another direction.
int QuarterTurnCopy(BYTE* destination, int destinationBytes, int width, int height, const BYTE* source,
                    int sourceBytes, int direction);
// Turns the picture by 180 degrees in place; 0 when its row buffer cannot
// be had.
int HalfTurnInPlace(BYTE* pixels, int bytesPerPixel, int width, int height);
// Packed 24-bit rows become 32-bit pixels (fourth byte 0) in the same
// block, which must hold 4 bytes per pixel.
void WidenInPlace(BYTE* pixels, int width, int height);
// The fourth byte of every 32-bit pixel becomes 0.
void ClearFourthByte(BYTE* pixels, int width, int height);

#endif
