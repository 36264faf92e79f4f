// Small GDI helpers of the control library: an off-screen 32-bit picture
// with its memory DC, a DC's selection kept for a scope, and block
// transfers of masked, filled and edge parts.
#ifndef KEM_GDI_UTIL_H
#define KEM_GDI_UTIL_H

#include <windows.h>

namespace kem {

// A 32-bit top-down DIB section selected into a memory DC.
class Offscreen {
public:
    Offscreen(int cx, int cy, HDC reference = nullptr);
    ~Offscreen();
    bool ok() const { return m_dc && m_bitmap; }
    HDC dc() const { return m_dc; }
    HBITMAP bitmap() const { return m_bitmap; }
    int cx() const { return m_cx; }
    int cy() const { return m_cy; }
    // Pixel (x, y) as 0x00RRGGBB; no bounds check.
    DWORD& at(int x, int y) { return m_bits[(size_t)y * m_cx + x]; }
    // Whether the picture holds at least cx x cy pixels.
    bool fits(int cx, int cy) const { return ok() && cx <= m_cx && cy <= m_cy; }
    DWORD* bits() { return m_bits; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
    int m_cx, m_cy;
    Offscreen(const Offscreen&) = delete;
    void operator=(const Offscreen&) = delete;
};

// A cached off-screen picture of at least cx x cy pixels, one for each
// slot and thread, kept for the next call: making a DIB section costs far
// more than drawing a part. Slots 0 to 5 (4: a control's whole face, 5: a
// catalogue's cell drawn into it); a caller uses its slot only for
// the time of one drawing call and calls nothing that uses the same slot.
Offscreen* Scratch(int slot, int cx, int cy);

// A memory DC holding a bitmap for the scope. The DCs are kept for the
// next use (a few per thread, for nested uses), since making one costs
// more than copying an icon.
class BitmapDC {
public:
    explicit BitmapDC(HBITMAP bitmap);
    ~BitmapDC();
    HDC dc() const { return m_dc; }
    bool ok() const { return m_dc != nullptr; }

private:
    HDC m_dc;
    HGDIOBJ m_old;
    int m_slot;
    BitmapDC(const BitmapDC&) = delete;
    void operator=(const BitmapDC&) = delete;
};

// The size of a bitmap.
SIZE BitmapSize(HBITMAP bitmap);

// Mask SRCAND, then image SRCINVERT: the mask's black is opaque.
void DrawMasked(HDC dst, int x, int y, int cx, int cy, HDC src, POINT image, POINT mask);
// Mask SRCAND, fill mask with 0xB8074A and the brush selected in dst (its
// black takes the brush), image SRCINVERT.
void DrawFilled(HDC dst, int x, int y, int cx, int cy, HDC src, POINT image, POINT mask, POINT fill);
// Mask with a raster operation, then image SRCINVERT.
void DrawMaskRop(HDC dst, int x, int y, int cx, int cy, HDC src, POINT image, POINT mask, DWORD rop);
void DrawPlain(HDC dst, int x, int y, int cx, int cy, HDC src, POINT from);

// Calls piece(x, width) for copies of a piece of width w laid from `from`
// up to `to`, the last copy cut to what is left.
template <class Piece>
void Repeat(int from, int to, int w, Piece piece)
{
    if (w <= 0)
        return;
    for (int x = from; x < to; x += w)
        piece(x, to - x < w ? to - x : w);
}

}  // namespace kem

#endif
