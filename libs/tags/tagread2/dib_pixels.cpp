// Pixel routines on bottom-up DIB rows padded to 4 bytes: quarter and half
// turns, 24- to 32-bit widening, clearing the fourth byte, and
// nearest-neighbour scaling.
#include "tagread2_internal.h"
#include <stddef.h>
#include <stdlib.h>
#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Destination rows [rowBegin, rowEnd) of a quarter turn, in square tiles so
// that the source rows a tile reads stay in the cache (a whole destination
// row at a time would touch a new source row for every pixel).
void RotateRows90(BYTE* dst, size_t dstStride, int dstBytes, int dstWidth, int dstHeight, const BYTE* s,
                  size_t srcStride, int srcBytes, int code, int rowBegin, int rowEnd)
{
    const int kTile = 64;
    for (int r0 = rowBegin; r0 < rowEnd; r0 += kTile) {
        int r1 = r0 + kTile < rowEnd ? r0 + kTile : rowEnd;
        for (int c0 = 0; c0 < dstWidth; c0 += kTile) {
            int c1 = c0 + kTile < dstWidth ? c0 + kTile : dstWidth;
            for (int r = r0; r < r1; r++) {
                // Tiles split the columns too, so each row resumes at column c0.
                BYTE* d = dst + r * dstStride + (size_t)c0 * dstBytes;
                // The source pixel of (r, c0) and the step to that of c + 1.
                const BYTE* p = code == 1 ? s + (size_t)(dstWidth - 1 - c0) * srcStride + (size_t)r * srcBytes
                                          : s + (size_t)c0 * srcStride + (size_t)(dstHeight - 1 - r) * srcBytes;
                // Along a destination row the source column stays fixed and the source row
                // changes. Code 1 walks from the last stored row to the first, which on bottom-up
                // rows is a counter-clockwise turn; code 3 walks the other way, clockwise.
                ptrdiff_t step = code == 1 ? -(ptrdiff_t)srcStride : (ptrdiff_t)srcStride;
                for (int c = c0; c < c1; c++, d += dstBytes, p += step) {
                    // Three bytes are copied whatever the pixel sizes, so the fourth byte of a
                    // 32-bit destination keeps its value.
                    d[0] = p[0]; d[1] = p[1]; d[2] = p[2];
                }
            }
        }
    }
}

}  // namespace

// The destination sizes are those after the turn: dstWidth is the source's height and dstHeight
// its width. The two buffers must not overlap, because source pixels are read while others are
// written.
int RotateDIBBits90(void* dst, int dstBytes, int dstWidth, int dstHeight,
                    const void* src, int srcBytes, int code)
{
    if (code != 1 && code != 3)
        return 0;
    if (dstHeight < 1)
        return 1;
    int srcWidth = dstHeight;
    size_t srcStride = DibStride(srcWidth, srcBytes), dstStride = DibStride(dstWidth, dstBytes);
    BYTE* d = (BYTE*)dst;
    const BYTE* s = (const BYTE*)src;
    // A camera picture is turned on a few threads, each taking its own
    // destination rows; a small one on the caller's thread.
    const long long kPixelsPerThread = 2000000;
    long long pixels = (long long)dstWidth * dstHeight;
    // A 6000 x 4000 picture has 24000000 pixels, which gives 12 and is capped at 4; below 4000000
    // pixels the result is 0 or 1 and no helper starts.
    int threads = (int)std::min<long long>(pixels / kPixelsPerThread, 4);
    // hardware_concurrency may return 0 when the number is unknown; that counts as 1.
    threads = std::min(threads, (int)std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> helpers;
    // Rounded up so the bands cover every row: 4001 rows on 4 threads give bands of 1001, the last
    // one 998.
    int rowsEach = threads > 1 ? (dstHeight + threads - 1) / threads : dstHeight;
    int next = rowsEach;
    for (; threads > 1 && next < dstHeight; next += rowsEach) {
        int end = std::min(next + rowsEach, dstHeight);
        try {
            helpers.emplace_back(RotateRows90, d, dstStride, dstBytes, dstWidth, dstHeight, s, srcStride, srcBytes,
                                 code, next, end);
        } catch (const std::system_error&) {
            // No thread to be had: the rest is turned here.
            RotateRows90(d, dstStride, dstBytes, dstWidth, dstHeight, s, srcStride, srcBytes, code, next, dstHeight);
            // The call above went through to dstHeight, so only the first band is left.
            break;
        }
    }
    RotateRows90(d, dstStride, dstBytes, dstWidth, dstHeight, s, srcStride, srcBytes, code, 0,
                 std::min(rowsEach, dstHeight));
    // The helpers use the caller's buffers, so they must end before the return; destroying an
    // unjoined thread would also terminate the program.
    for (std::thread& helper : helpers)
        helper.join();
    return 1;
}

// Turns the picture in place by swapping rows end for end, then mirroring each row. Returns 0 with
// the pixels untouched when there is no memory for the spare row.
int RotateDIBBits180(void* bits, int bytes, int width, int height)
{
    size_t stride = DibStride(width, bytes);
    BYTE* row = (BYTE*)malloc(stride ? stride : 1);
    if (!row)
        return 0;
    BYTE* b = (BYTE*)bits;
    // With 5 rows, 0 and 4 then 1 and 3 change places; the middle row stays and is only mirrored
    // below.
    for (int i = 0; i < height / 2; i++) {
        BYTE* a = b + i * stride;
        BYTE* z = b + (height - 1 - i) * stride;
        memcpy(row, a, stride);
        memcpy(a, z, stride);
        memcpy(z, row, stride);
    }
    free(row);
    for (int y = 0; y < height; y++) {
        BYTE* r = b + y * stride;
        for (int i = 0; i < width / 2; i++) {
            BYTE* p = r + i * bytes;
            // Counted from width, not from the stride, so the padding stays at the row's end.
            BYTE* q = r + (width - 1 - i) * bytes;
            for (int k = 0; k < 3; k++) {
                BYTE t = p[k]; p[k] = q[k]; q[k] = t;
            }
        }
    }
    return 1;
}

// Widens in place: the buffer holds 24-bit padded rows on entry and must have room for width *
// height * 4 bytes.
void ExpandDIBBits24To32(void* bits, int width, int height)
{
    BYTE* b = (BYTE*)bits;
    size_t stride = DibStride(width, 3);
    // Runs from the last pixel back, because a widened pixel never starts before its source and
    // would otherwise overwrite pixels not yet read.
    for (int y = height - 1; y >= 0; y--)
        for (int x = width - 1; x >= 0; x--) {
            const BYTE* s = b + y * stride + x * 3;
            // All four bytes are fetched before any is written, since the ranges overlap: pixel 1
            // of row 0 is read from bytes 3 to 6 and written to bytes 4 to 7.
            BYTE p0 = s[0], p1 = s[1], p2 = s[2], p3 = s[3];
            BYTE* d = b + ((size_t)y * width + x) * 4;
            d[0] = p0; d[1] = p1; d[2] = p2; d[3] = p3;
        }
}

int ClearDIBAlpha(void* bits, int width, int height)
{
    BYTE* b = (BYTE*)bits;
    // Rows of 4-byte pixels have no padding, so the picture is one run of width * height pixels.
    for (size_t i = 0, n = (size_t)width * height; i < n; i++)
        b[i * 4 + 3] = 0;
    return 1;
}

// Scales to the largest size within width x height that keeps the proportions. With fit set the
// DIB has just that size; otherwise it is width x height with the picture centred. The outcome
// shows in *out, a block the caller must free, or null.
int ResizeByNN(HGLOBAL* out, int width, int height, int fit, int outBytes,
               const void* src, int srcWidth, int srcHeight, int srcBytes)
{
    *out = NULL;
    if (width < 1 || height < 1 || srcWidth < 1 || srcHeight < 1 || outBytes < 3)
        return 0;
    double sx = (double)srcWidth / width, sy = (double)srcHeight / height;
    // The larger ratio makes both sides fit: 400 x 200 into 160 x 120 gives 2.5 and 1.67, so 2.5
    // is taken and the picture becomes 160 x 80, with y0 = 20 when not fitted.
    double s = sx > sy ? sx : sy;
    int w = (int)(srcWidth / s), h = (int)(srcHeight / s);
    // A very narrow source can round down to 0: 1000 x 1 into 100 x 100 gives a height of 0.1.
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    int ow = fit ? w : width, oh = fit ? h : height;
    int x0 = fit ? 0 : (width - w) / 2, y0 = fit ? 0 : (height - h) / 2;
    BYTE* rows;
    size_t stride = DibStride(ow, outBytes);
    // The zeroed block leaves unset header fields at 0 and pixels that are not written black.
    HGLOBAL mem = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + stride * oh);
    if (!mem)
        return 0;
    BITMAPINFOHEADER* bih = (BITMAPINFOHEADER*)mem;
    bih->biSize = sizeof(BITMAPINFOHEADER);
    bih->biWidth = ow;
    bih->biHeight = oh;
    bih->biPlanes = 1;
    bih->biBitCount = (WORD)(outBytes * 8);
    rows = (BYTE*)(bih + 1);
    *out = mem;
    return ResizeByNN2(rows, x0, y0, ow, oh, outBytes, src, srcWidth, srcHeight, srcBytes, s);
}

int ResizeByNN2(void* dst, int x0, int y0, int dstWidth, int dstHeight, int dstBytes,
                const void* src, int srcWidth, int srcHeight, int srcBytes, double factor)
{
    return ResizeByNN3(dst, x0, y0, dstWidth, dstHeight, dstBytes, src, srcWidth, srcHeight,
                       srcBytes, factor, factor);
}

// The factors are source pixels per destination pixel, and x0, y0 is where the picture's top left
// corner lands. Destination pixels whose source position falls outside the source are left as they
// were.
int ResizeByNN3(void* dst, int x0, int y0, int dstWidth, int dstHeight, int dstBytes,
                const void* src, int srcWidth, int srcHeight, int srcBytes,
                double colFactor, double rowFactor)
{
    if (dstHeight < 1)
        return 0;
    size_t dstStride = DibStride(dstWidth, dstBytes), srcStride = DibStride(srcWidth, srcBytes);
    // The half rounds to the nearest source pixel when reducing: at factor 2.5, x = 1 gives 3.
    // When enlarging, plain truncation repeats pixels evenly: at 0.5, columns 0 and 1 both take
    // source column 0.
    double cHalf = colFactor > 1.0 ? 0.5 : 0.0, rHalf = rowFactor > 1.0 ? 0.5 : 0.0;
    // Each column's source byte offset, worked out once for all rows (-1:
    // the column lies outside the source).
    std::vector<ptrdiff_t> cols((size_t)(dstWidth > 0 ? dstWidth : 0));
    for (int x = 0; x < dstWidth; x++) {
        int sx = (int)((x - x0) * colFactor + cHalf);
        cols[(size_t)x] = sx < 0 || sx >= srcWidth ? -1 : (ptrdiff_t)sx * srcBytes;
    }
    for (int y = 0; y < dstHeight; y++) {
        int sy = (int)((y - y0) * rowFactor + rHalf);
        if (sy < 0 || sy >= srcHeight)
            continue;
        // y and sy count from the top while the rows are stored bottom-up, so both are flipped.
        const BYTE* s = (const BYTE*)src + (size_t)(srcHeight - 1 - sy) * srcStride;
        BYTE* d = (BYTE*)dst + (size_t)(dstHeight - 1 - y) * dstStride;
        for (int x = 0; x < dstWidth; x++) {
            ptrdiff_t at = cols[(size_t)x];
            if (at < 0)
                continue;
            const BYTE* p = s + at;
            BYTE* q = d + (size_t)x * dstBytes;
            q[0] = p[0]; q[1] = p[1]; q[2] = p[2];
        }
    }
    return 0;
}
