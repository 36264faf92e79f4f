// Drawing a decoded picture into a world: scaling (area average down,
// linear interpolation up, on premultiplied colour) and laying it over the
// world's pixels.
#include "grimport_internal.h"
#include <math.h>
#include <algorithm>

namespace {

// For each destination index along one axis, the source indices and
// weights (summing to 1) that make it.
struct Taps {
    std::vector<int> first;
    std::vector<int> count;
    std::vector<size_t> at;     // where its weights begin in w
    std::vector<float> w;

    // dst pixels cover src pixels; only indices lo..hi-1 are needed.
    void Make(LONG src, LONG dst, LONG lo, LONG hi)
    {
        double scale = (double)dst / src;
        for (LONG d = lo; d < hi; d++) {
            at.push_back(w.size());
            if (dst < src) {
                double a = d / scale, b = (d + 1) / scale;
                int i0 = (int)floor(a), i1 = std::min<int>((int)ceil(b), src);
                first.push_back(i0);
                count.push_back(i1 - i0);
                for (int i = i0; i < i1; i++)
                    w.push_back((float)((std::min(b, i + 1.0) - std::max(a, (double)i)) * scale));
            } else {
                double c = (d + 0.5) / scale - 0.5;
                if (c < 0)
                    c = 0;
                int i0 = std::min<int>((int)floor(c), src - 1);
                double f = c - i0;
                if (i0 + 1 >= src || f <= 0) {
                    first.push_back(i0);
                    count.push_back(1);
                    w.push_back(1.0f);
                } else {
                    first.push_back(i0);
                    count.push_back(2);
                    w.push_back((float)(1 - f));
                    w.push_back((float)f);
                }
            }
        }
    }
};

inline BYTE Clamp255(float v)
{
    return v <= 0 ? 0 : v >= 255 ? 255 : (BYTE)(v + 0.5f);
}

// Lays one premultiplied pixel (b, g, r, a in 0..255) over a world pixel.
inline void Over(BYTE* d, float b, float g, float r, float a, bool alpha)
{
    if (!alpha || a >= 254.999f) {
        float k = alpha && a > 0 ? 255.0f / a : 1.0f;
        d[0] = Clamp255(b * k);
        d[1] = Clamp255(g * k);
        d[2] = Clamp255(r * k);
        d[3] = 255;
        return;
    }
    float da = d[3] * (1.0f / 255) * (255 - a);     // what shows of the world, 0..255
    float oa = a + da;
    if (oa <= 0.0f) {
        d[0] = d[1] = d[2] = d[3] = 0;
        return;
    }
    // Colours become premultiplied by the world's showing part, summed, and
    // divided by the resulting alpha again.
    float k = 255.0f / oa, dk = da / 255.0f;
    d[0] = Clamp255((b + d[0] * dk) * k);
    d[1] = Clamp255((g + d[1] * dk) * k);
    d[2] = Clamp255((r + d[2] * dk) * k);
    d[3] = Clamp255(oa);
}

} // namespace

void KemDrawPicture(const KemPicture& pic, const RECT& dest, BYTE* world, LONG worldW, LONG worldH, LONG rowBytes)
{
    LONG dw = dest.right - dest.left, dh = dest.bottom - dest.top;
    if (dw <= 0 || dh <= 0 || pic.width <= 0 || pic.height <= 0)
        return;
    // The part of dest inside the world, as indices into dest.
    LONG x0 = std::max<LONG>(0, -dest.left), x1 = std::min<LONG>(dw, worldW - dest.left);
    LONG y0 = std::max<LONG>(0, -dest.top), y1 = std::min<LONG>(dh, worldH - dest.top);
    if (x0 >= x1 || y0 >= y1)
        return;
    const BYTE* src = pic.bgra.data();
    const size_t srcRow = (size_t)pic.width * 4;

    if (dw == pic.width && dh == pic.height) {
        for (LONG y = y0; y < y1; y++) {
            const BYTE* s = src + y * srcRow + x0 * 4;
            BYTE* d = world + (size_t)(dest.top + y) * rowBytes + (size_t)(dest.left + x0) * 4;
            for (LONG x = x0; x < x1; x++, s += 4, d += 4) {
                if (!pic.alpha) {
                    d[0] = s[0]; d[1] = s[1]; d[2] = s[2]; d[3] = 255;
                } else {
                    float a = s[3] * (1.0f / 255);
                    Over(d, s[0] * a, s[1] * a, s[2] * a, s[3], true);
                }
            }
        }
        return;
    }

    Taps tx, ty;
    tx.Make(pic.width, dw, x0, x1);
    ty.Make(pic.height, dh, y0, y1);
    const LONG cw = x1 - x0;
    // Destination rows in bands, so that the horizontal pass keeps only the
    // source rows one band needs.
    const LONG BAND = 64;
    std::vector<float> mid;
    for (LONG b0 = y0; b0 < y1; b0 += BAND) {
        LONG b1 = std::min(y1, b0 + BAND);
        int rowLo = ty.first[b0 - y0], rowHi = rowLo;
        for (LONG y = b0; y < b1; y++) {
            size_t ti = (size_t)(y - y0);
            rowLo = std::min(rowLo, ty.first[ti]);
            rowHi = std::max(rowHi, ty.first[ti] + ty.count[ti]);
        }
        // Horizontal pass: premultiplied colour of each needed source row
        // at the destination columns.
        mid.resize((size_t)(rowHi - rowLo) * cw * 4);
        for (int y = rowLo; y < rowHi; y++) {
            const BYTE* s = src + y * srcRow;
            float* m = &mid[(size_t)(y - rowLo) * cw * 4];
            for (LONG x = 0; x < cw; x++, m += 4) {
                float b = 0, g = 0, r = 0, a = 0;
                const float* w = &tx.w[tx.at[x]];
                const BYTE* p = s + (size_t)tx.first[x] * 4;
                for (int k = 0; k < tx.count[x]; k++, p += 4) {
                    float wa = w[k] * p[3] * (1.0f / 255);
                    b += p[0] * wa;
                    g += p[1] * wa;
                    r += p[2] * wa;
                    a += w[k] * p[3];
                }
                m[0] = b; m[1] = g; m[2] = r; m[3] = a;
            }
        }
        for (LONG y = b0; y < b1; y++) {
            size_t ti = (size_t)(y - y0);
            const float* w = &ty.w[ty.at[ti]];
            BYTE* d = world + (size_t)(dest.top + y) * rowBytes + (size_t)(dest.left + x0) * 4;
            for (LONG x = 0; x < cw; x++, d += 4) {
                float b = 0, g = 0, r = 0, a = 0;
                const float* m = &mid[((size_t)(ty.first[ti] - rowLo) * cw + x) * 4];
                for (int k = 0; k < ty.count[ti]; k++, m += (size_t)cw * 4) {
                    b += m[0] * w[k];
                    g += m[1] * w[k];
                    r += m[2] * w[k];
                    a += m[3] * w[k];
                }
                Over(d, b, g, r, a, pic.alpha);
            }
        }
    }
}
