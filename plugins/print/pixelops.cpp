/*
 * Rotates, widens and cleans raw DIB pixels in memory. Row strides are worked out from the width
 * and pixel size, so a caller's buffer must have exactly that padded layout and be large enough;
 * sizes and pointers are taken as given. The quarter turn needs a separate destination, while the
 * other routines work inside the caller's own block.
 */
#include "pixelops.h"
#include <stdlib.h>
#include <string.h>

int QuarterTurnCopy(BYTE* destination, int destinationBytes, int width, int height, const BYTE* source,
                    int sourceBytes, int direction)
{
    if (direction != 1 && direction != 3)
        return 0;
    // DibStride wants bits, hence the factor 8, and a destination row holds `height` pixels. Five
    // 3-byte pixels take (120 + 31) / 32 * 4 = 16 bytes.
    DWORD sourceStride = DibStride(width, sourceBytes * 8);
    DWORD destinationStride = DibStride(height, destinationBytes * 8);
    // Rows are stored bottom first. Clockwise, the source pixel at column x
    // of stored row r lands in stored row width-1-x, column r; counter-
    // clockwise in stored row x, column height-1-r.
    for (int r = 0; r < height; ++r) {
        const BYTE* in = source + (size_t)r * sourceStride;
        for (int x = 0; x < width; ++x, in += sourceBytes) {
            // In a 3 x 2 picture the bottom left pixel (x 0, r 0) goes clockwise to row 2, column
            // 0, the top left, and counter-clockwise to row 0, column 1, the bottom right.
            int row = direction == 3 ? width - 1 - x : x;
            int column = direction == 3 ? r : height - 1 - r;
            BYTE* out = destination + (size_t)row * destinationStride + (size_t)column * destinationBytes;
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    return 1;
}

int HalfTurnInPlace(BYTE* pixels, int bytesPerPixel, int width, int height)
{
    DWORD stride = DibStride(width, bytesPerPixel * 8);
    BYTE* row = (BYTE*)malloc(stride);
    if (!row)
        return 0;
    auto reverse = [&](BYTE* line) {
        for (int a = 0, b = width - 1; a < b; ++a, --b) {
            BYTE* p = line + (size_t)a * bytesPerPixel;
            BYTE* q = line + (size_t)b * bytesPerPixel;
            for (int k = 0; k < bytesPerPixel; ++k) {
                BYTE t = p[k];
                p[k] = q[k];
                q[k] = t;
            }
        }
    };
    for (int top = 0, bottom = height - 1; top <= bottom; ++top, --bottom) {
        BYTE* a = pixels + (size_t)top * stride;
        BYTE* b = pixels + (size_t)bottom * stride;
        // With an odd height the middle row meets itself: it is not swapped and is reversed just
        // once, since a second reversal would undo the first.
        if (top != bottom) {
            memcpy(row, a, stride);
            memcpy(a, b, stride);
            memcpy(b, row, stride);
            reverse(b);
        }
        reverse(a);
    }
    free(row);
    return 1;
}

void WidenInPlace(BYTE* pixels, int width, int height)
{
    DWORD packed = DibStride(width, 24), wide = (DWORD)width * 4;
    // From the last pixel back, so nothing is overwritten before it is read.
    for (int r = height - 1; r >= 0; --r) {
        for (int x = width - 1; x >= 0; --x) {
            const BYTE* in = pixels + (size_t)r * packed + (size_t)x * 3;
            BYTE* out = pixels + (size_t)r * wide + (size_t)x * 4;
            // All three bytes are read before any is written, because the two pixels can overlap:
            // in row 0, pixel 1 is read from bytes 3 to 5 and written to bytes 4 to 7.
            BYTE b = in[0], g = in[1], red = in[2];
            out[0] = b;
            out[1] = g;
            out[2] = red;
            out[3] = 0;
        }
    }
}

void ClearFourthByte(BYTE* pixels, int width, int height)
{
    // Rows of 32-bit pixels need no padding, so the picture is one run of width * height pixels.
    for (size_t i = 0, n = (size_t)width * height; i < n; ++i)
        pixels[i * 4 + 3] = 0;
}
