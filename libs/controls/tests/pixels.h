// Test helpers: pictures read back as 0x00RRGGBB values, a drawing canvas
// in a memory DC, and the expected results of the part conventions.
#ifndef KEM_TEST_PIXELS_H
#define KEM_TEST_PIXELS_H

#include <classlib/window.h>
#include <functional>
#include <string>
#include <vector>

struct Image {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    DWORD at(int x, int y) const { return px[(size_t)y * w + x]; }
};

Image ReadBitmap(HBITMAP bitmap);
// KEMUIB_PARTS and other skin bitmaps as loaded by name (cached).
const Image& SkinPicture(const char* name);

// A 32-bit picture selected in a memory DC, wrapped in a CDC.
class Canvas {
public:
    Canvas(int w, int h, DWORD fill = 0xFF00FF);
    ~Canvas();
    CDC* dc() { return &m_dc; }
    HDC hdc() { return m_dc.GetSafeHdc(); }
    DWORD at(int x, int y) const;
    void Fill(DWORD rgb);
    int w() const { return m_w; }
    int h() const { return m_h; }
    HBITMAP bitmap() const { return m_bitmap; }
    // Number of pixels of the area that differ from expected(x, y).
    int Mismatches(int x, int y, int cx, int cy, const std::function<DWORD(int, int)>& expected) const;
    // Number of pixels outside the area that are not `fill`.
    int ChangedOutside(int x, int y, int cx, int cy, DWORD fill) const;
    bool SavePng(const std::string& path) const;

private:
    int m_w, m_h;
    HBITMAP m_bitmap;
    HGDIOBJ m_old;
    DWORD* m_bits;
    CDC m_dc;
};

// The colour a masked cell leaves at a pixel: the image where the mask is
// black, the background elsewhere.
DWORD MaskedPixel(POINT image, POINT mask, int dx, int dy, DWORD background);

inline DWORD Rgb(COLORREF c)
{
    return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

bool SavePng(const std::string& path, const DWORD* pixels, int w, int h);

// A packed 24-bit DIB in movable global memory (bottom-up), its pixel
// (x, y) from the top given as 0x00RRGGBB by colour(x, y).
HGLOBAL MakePackedDib(int w, int h, const std::function<DWORD(int, int)>& colour);

#endif
