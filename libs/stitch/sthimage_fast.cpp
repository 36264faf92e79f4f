// The fast picture variant: filling and box reduction with 128-bit vector
// instructions. Its pixels equal the plain variant's (the box counts are
// 32-bit, so large boxes agree too).
#include "sthimage.h"
#include <emmintrin.h>
#include <string.h>

// The colour is repacked from COLORREF order (red lowest) to the rows' blue, green, red order,
// with alpha 0, so filled pixels count as covered. RGB(1, 2, 3) is stored as the bytes 3, 2, 1, 0.
// A picture that is not 32-bit stays as it is, and the result is still 1.
int CSthImageMmx::Fill(COLORREF color)
{
    if (!m_pInfo || GetBytesPerPixel() != 4)
        return 1;
    DWORD v = (DWORD)GetBValue(color) | (DWORD)GetGValue(color) << 8 | (DWORD)GetRValue(color) << 16;
    __m128i four = _mm_set1_epi32((int)v);
    int w = GetWidth(), h = GetHeight(), stride = GetStride();
    for (int y = 0; y < h; y++) {
        BYTE* p = GetBits() + (size_t)y * stride;
        int x = 0;
        // The stores must be the unaligned kind, since rows that follow the 40-byte header need
        // not start on a 16-byte boundary.
        for (; x + 4 <= w; x += 4)
            _mm_storeu_si128((__m128i*)(p + x * 4), four);
        for (; x < w; x++)
            memcpy(p + x * 4, &v, 4);
    }
    return 1;
}

// Each target pixel becomes the truncated mean of the non-empty source pixels in its box. The
// vector loop takes four pixels at a time, and the scalar loop after it finishes the last one to
// three of a row.
int CSthImageMmx::ReduceBox(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                            int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def)
{
    if (bytesPerPixel != 4)
        return CSthImageStd::ReduceBox(target, width, height, stride, source, sourceWidth, sourceHeight,
                                       sourceStride, bytesPerPixel, def);
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 1;
    const __m128i zero = _mm_setzero_si128();
    const __m128i emptyAlpha = _mm_set1_epi32((int)0xFF000000u);
    const __m128i alphaMask = _mm_set1_epi32((int)0xFF000000u);
    for (int j = 0; j < height; j++) {
        // One box ends where the next begins, so no source row is skipped or used twice: 10 rows
        // reduced to 4 give the edges 0, 2, 5, 7, 10. The 64-bit product keeps large sizes from
        // overflowing.
        int y0 = (int)((long long)j * sourceHeight / height), y1 = (int)((long long)(j + 1) * sourceHeight / height);
        BYTE* t = target + (size_t)j * stride;
        for (int i = 0; i < width; i++, t += 4) {
            int x0 = (int)((long long)i * sourceWidth / width), x1 = (int)((long long)(i + 1) * sourceWidth / width);
            // Per-row sums in 32-bit lanes (blue, green, red, count), carried
            // into 64-bit totals after each row.
            unsigned long long total[4] = {0, 0, 0, 0};
            for (int y = y0; y < y1; y++) {
                const BYTE* p = source + (size_t)y * sourceStride + (size_t)x0 * 4;
                __m128i acc = zero;
                int x = x0;
                for (; x + 4 <= x1; x += 4, p += 16) {
                    __m128i px = _mm_loadu_si128((const __m128i*)p);
                    // Pixels with alpha 255 drop out; the others count 1 in
                    // their alpha byte.
                    __m128i keep = _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(px, alphaMask), emptyAlpha),
                                                 _mm_set1_epi32(-1));
                    px = _mm_and_si128(px, keep);
                    px = _mm_or_si128(_mm_andnot_si128(alphaMask, px),
                                      _mm_and_si128(keep, _mm_set1_epi32(0x01000000)));
                    __m128i lo = _mm_unpacklo_epi8(px, zero), hi = _mm_unpackhi_epi8(px, zero);
                    // Two bytes sum to at most 510, so the 16-bit lanes cannot overflow before
                    // they are widened to 32 bits.
                    __m128i s16 = _mm_add_epi16(lo, hi);   // two pixels' worth per half
                    acc = _mm_add_epi32(acc, _mm_unpacklo_epi16(s16, zero));
                    acc = _mm_add_epi32(acc, _mm_unpackhi_epi16(s16, zero));
                }
                unsigned lanes[4];
                _mm_storeu_si128((__m128i*)lanes, acc);
                for (int c = 0; c < 4; c++)
                    total[c] += lanes[c];
                for (; x < x1; x++, p += 4) {
                    if (p[3] == STH_ALPHA_EMPTY)
                        continue;
                    total[0] += p[0], total[1] += p[1], total[2] += p[2], total[3]++;
                }
            }
            // A box with no counted pixel, which also happens when enlarging makes x0 equal x1,
            // takes only the alpha of def and keeps its old colour bytes. Without def the target
            // pixel is left untouched.
            if (total[3]) {
                for (int c = 0; c < 3; c++)
                    t[c] = (BYTE)(total[c] / total[3]);
                t[3] = 0;
            } else if (def) {
                t[3] = def[3];
            }
        }
    }
    return 1;
}
