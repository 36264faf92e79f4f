// The framed thumbnail of the catalogues: white card, grey line, a short
// soft shadow, the picture and its overlay mark.
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "kemuidrw.h"
#include "gdi_util.h"
#include <algorithm>
#include <cstdio>

namespace {

// Multiplies the pixels of a row or column of the cell's picture.
void Shade(kem::Offscreen& px, int w, int h, int x0, int y0, int x1, int y1, double factor)
{
    // Both ends are included and clipped to the cell, so a small cell cannot lead outside the
    // buffer.
    for (int y = std::max(0, y0); y <= std::min(h - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w - 1, x1); ++x) {
            DWORD& p = px.at(x, y);
            DWORD out = 0;
            // Each colour byte is scaled by itself and rounded down, so white at 0.66 becomes 168.
            // The top byte ends up 0.
            for (int sh = 0; sh <= 16; sh += 8)
                out |= (DWORD)(((p >> sh) & 0xFF) * factor) << sh;
            p = out;
        }
}

// Copies the cell out of the DC, darkens its edge pixels and copies it back, so the shadow takes
// on whatever background is there. Without a scratch buffer the thumbnail simply has no shadow.
void DrawShadow(HDC dc, const RECT& c)
{
    int w = c.right - c.left, h = c.bottom - c.top;
    kem::Offscreen* scratch = kem::Scratch(0, w, h);
    if (!scratch)
        return;
    kem::Offscreen& px = *scratch;
    BitBlt(px.dc(), 0, 0, w, h, dc, c.left, c.top, SRCCOPY);
    // GDI may hold back the BitBlt in its batch; it must be finished before the pixels are read
    // directly.
    GdiFlush();
    // in cell coordinates: L = 0, T = 0, R = w, B = h
    int R = w, B = h;
    // Three lines outwards, each fainter and starting one pixel further in. In a 100 by 90 cell
    // they are rows 87 to 89 and columns 97 to 99. Each column stops one pixel above its row, so
    // no corner is darkened twice.
    Shade(px, w, h, 2, B - 3, R - 3, B - 3, 0.66);
    Shade(px, w, h, R - 3, 1, R - 3, B - 4, 0.66);
    Shade(px, w, h, 3, B - 2, R - 2, B - 2, 0.83);
    Shade(px, w, h, R - 2, 2, R - 2, B - 3, 0.83);
    Shade(px, w, h, 4, B - 1, R - 1, B - 1, 0.94);
    Shade(px, w, h, R - 1, 3, R - 1, B - 2, 0.94);
    Shade(px, w, h, 0, 2, 0, B - 2, 0.94);
    BitBlt(dc, c.left, c.top, w, h, px.dc(), 0, 0, SRCCOPY);
}

// A packed DIB (header and pixels, no colour table), checked against the
// size of its memory block.
bool PackedDibOk(const BITMAPINFOHEADER* h, SIZE_T bytes)
{
    // The block size is tested first, because the header fields may only be read once a whole
    // header is known to fit.
    if (bytes < sizeof(BITMAPINFOHEADER) || h->biSize < sizeof(BITMAPINFOHEADER) || h->biSize > bytes)
        return false;
    // A negative height is allowed and means the rows are stored top down. The limits also keep
    // the size computed below far from overflow.
    if (h->biWidth <= 0 || h->biHeight == 0 || h->biWidth > 0x8000 || h->biHeight > 0x8000 ||
        h->biHeight < -0x8000)
        return false;
    if (h->biCompression != BI_RGB || (h->biBitCount != 16 && h->biBitCount != 24 && h->biBitCount != 32))
        return false;
    // Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits and take 12 bytes.
    ULONGLONG stride = (((ULONGLONG)h->biWidth * h->biBitCount + 31) / 32) * 4;
    ULONGLONG rows = h->biHeight < 0 ? -(LONGLONG)h->biHeight : h->biHeight;
    return h->biSize + stride * rows <= bytes;
}

void DrawPicture(HDC dc, const RECT& white, HBITMAP picture, DWORD packed)
{
    int ww = white.right - white.left, wh = white.bottom - white.top;
    if (!picture)
        return;
    if (!packed) {
        SIZE s = kem::BitmapSize(picture);
        kem::BitmapDC src(picture);
        if (!src.ok())
            return;
        int saved = SaveDC(dc);
        // A bitmap is drawn at its own size, so one larger than the card gets negative offsets and
        // loses both sides evenly; the clip keeps it off the frame's surroundings.
        IntersectClipRect(dc, white.left, white.top, white.right, white.bottom);
        BitBlt(dc, white.left + (ww - s.cx) / 2, white.top + (wh - s.cy) / 2, s.cx, s.cy, src.dc(), 0, 0, SRCCOPY);
        RestoreDC(dc, saved);
        return;
    }
    HGLOBAL mem = (HGLOBAL)picture;
    SIZE_T bytes = GlobalSize(mem);
    const BITMAPINFOHEADER* h = (const BITMAPINFOHEADER*)GlobalLock(mem);
    if (!h)
        return;
    if (PackedDibOk(h, bytes)) {
        int dw = h->biWidth, dh = h->biHeight < 0 ? -h->biHeight : h->biHeight;
        int capW = std::min(dw, ww - 10), capH = std::min(dh, wh - 10);
        if (capW > 0 && capH > 0) {
            // Shrinks to fit with 5 pixels free on each side, but never enlarges, as the limits
            // are at most the picture's size. In a 100 by 90 cell the card is 96 by 87, so 160 by
            // 110 gets the factor 86 / 160 and becomes 86 by 59.
            double f = std::min((double)capW / dw, (double)capH / dh);
            int w = (int)(dw * f), hh = (int)(dh * f);
            // This mode drops surplus rows and columns; the default one would merge them with AND
            // and darken the picture.
            int oldMode = SetStretchBltMode(dc, COLORONCOLOR);
            StretchDIBits(dc, white.left + (ww - w) / 2, white.top + (wh - hh) / 2, w, hh, 0, 0, dw, dh,
                          (const BYTE*)h + h->biSize, (const BITMAPINFO*)h, DIB_RGB_COLORS, SRCCOPY);
            SetStretchBltMode(dc, oldMode);
        }
    }
    GlobalUnlock(mem);
}

void DrawIcon24(HDC dc, int x, int y, int cell)
{
    static const tagKemImageList list = {nullptr, "KEMUIB_ICON24", 24, 24};
    POINT pt = {x, y};
    CDC* pDC = CDC::FromHandle(dc);
    KemDrawIconImage(pDC, pt, &list, cell);
}

void DrawNumber(HDC dc, const RECT& c, int number)
{
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HGDIOBJ old = SelectObject(dc, font ? (HFONT)font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    char text[16];
    // Measured with at least two characters, so 3 gets as wide a box as a two-character text; the
    // number itself is printed without the space and centred.
    snprintf(text, sizeof text, "%2d", number);
    RECT box = {0, 0, 0, 0};
    DrawTextA(dc, text, -1, &box, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    int bw = box.right - box.left, bh = box.bottom - box.top;
    // The box is centred on the height of the 24 pixel icon and overlaps its last column, so the
    // icon has to be drawn first.
    RECT r = {c.right - 22, c.top + 3 + (24 - bh) / 2, 0, 0};
    r.right = r.left + bw;
    r.bottom = r.top + bh;
    COLORREF oldBk = SetBkColor(dc, RGB(0, 0, 0));
    ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
    SetBkColor(dc, oldBk);
    snprintf(text, sizeof text, "%d", number);
    COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255));
    int oldMode = SetBkMode(dc, TRANSPARENT);
    DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, oldMode);
    SetTextColor(dc, oldText);
    SelectObject(dc, old);
}

void DrawCentredBitmap(HDC dc, const RECT& c, const char* name)
{
    HBITMAP b = KemLoadBitmap(name, 0);
    if (!b)
        return;
    SIZE s = kem::BitmapSize(b);
    {
        kem::BitmapDC src(b);
        if (src.ok())
            BitBlt(dc, c.left + (c.right - c.left - s.cx) / 2, c.top + (c.bottom - c.top - s.cy) / 2, s.cx, s.cy,
                   src.dc(), 0, 0, SRCCOPY);
    }
    // The inner scope ends the memory DC first, as a bitmap still selected in a DC cannot be
    // deleted.
    DeleteObject(b);
}

}  // namespace

BOOL KemDrawThumbnailImage(HDC hdc, const RECT* cell, HBITMAP picture, DWORD type, DWORD packed)
{
    if (!hdc || !cell)
        return TRUE;
    const RECT& c = *cell;
    // Leaves one column on the left and three pixels on the right and bottom, which DrawShadow
    // darkens. The picture comes after the shadow and the mark last, on top of both.
    RECT white = {c.left + 1, c.top, c.right - 3, c.bottom - 3};
    COLORREF oldBk = SetBkColor(hdc, RGB(255, 255, 255));
    ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &white, nullptr, 0, nullptr);
    SetBkColor(hdc, oldBk);
    HBRUSH frame = CreateSolidBrush(RGB(0xDC, 0xDC, 0xDC));
    FrameRect(hdc, &white, frame);
    DeleteObject(frame);
    DrawShadow(hdc, c);
    DrawPicture(hdc, white, picture, packed);
    // Only the low byte selects the mark, and a value without a case gets none. The top byte is
    // read just for the numbered kind.
    switch (type & 0xFF) {
    case KEM_THUMB_MOVIE:
        DrawIcon24(hdc, c.right - 35, c.top + 3, 11);
        break;
    case KEM_THUMB_MOVIE2:
        DrawIcon24(hdc, c.right - 35, c.top + 3, 10);
        break;
    case KEM_THUMB_NUMBERED:
        DrawIcon24(hdc, c.right - 45, c.top + 3, 0);
        DrawNumber(hdc, c, (int)(type >> 24));
        break;
    case KEM_THUMB_SOUND:
        DrawCentredBitmap(hdc, c, "KEMUIB_CLEF");
        break;
    case KEM_THUMB_INVALID:
        DrawCentredBitmap(hdc, c, "KEMUIB_INVALID_MEDIA");
        break;
    }
    return TRUE;
}
