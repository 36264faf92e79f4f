// The pixel work of the effects: pure functions over 32-bit pictures
// (blue, green, red, alpha), one row stride apart. Destination and source
// may be the same picture; a one-source effect keeps the source's alpha.
#ifndef KEMMOVIE_EFFECT_PIXELS_H
#define KEMMOVIE_EFFECT_PIXELS_H

#include <kemmovie.h>
#include <cstddef>

struct KemPixels {
    BYTE* bits;         // first row
    LONG width;
    LONG height;
    ptrdiff_t stride;   // bytes from a row to the next (negative bottom-up)
    BYTE* Row(LONG y) const { return bits + y * stride; }
};

// Kernel sizes: 0 (a copy) or odd from 3 to 15; false otherwise.
bool KemKernelSizeValid(LONG k);

// Gaussian blur over k x k (radius (k - 1) / 2, sigma k / 4), each tap
// weighing what the Gaussian covers of its pixel; edges repeat the border.
bool KemBlurPixels(const KemPixels& src, const KemPixels& dst, LONG k);
// Unsharp mask: twice the source less its Gaussian blur, clamped.
bool KemSharpenPixels(const KemPixels& src, const KemPixels& dst, LONG k);
// Edge: k * k times the pixel less the sum of the k x k pixels around it.
bool KemEdgePixels(const KemPixels& src, const KemPixels& dst, LONG k);
// Hue turned by 3 x hue degrees, saturation and lightness scaled by sat and
// light percent, in HSL.
void KemHslPixels(const KemPixels& src, const KemPixels& dst, LONG hue, LONG sat, LONG light);

// Effects of one colour value at a time: a table per channel (blue, green,
// red), applied by KemTablePixels.
struct KemChannelTables {
    BYTE t[3][256];
};
void KemBrightnessContrastTables(LONG brightness, LONG contrast, KemChannelTables* out);
void KemRgbBalanceTables(LONG red, LONG green, LONG blue, KemChannelTables* out);
void KemTintTables(LONG strength, KemChannelTables* out);
void KemTablePixels(const KemPixels& src, const KemPixels& dst, const KemChannelTables& t);

// Monochrome and sepia through the tone curve of a luma index.
void KemMonochromePixels(const KemPixels& src, const KemPixels& dst);
void KemSepiaPixels(const KemPixels& src, const KemPixels& dst);
// The tone curve, and the red and blue tables of sepia.
const BYTE* KemToneCurve();
const BYTE* KemSepiaRed();
const BYTE* KemSepiaBlue();

#endif
