// Window regions cut from drawn shapes, block transfers of whole bitmaps
// and DIB sections.
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "gdi_util.h"
#include "library_internal.h"
#include <algorithm>
#include <vector>

// Turns drawn pictures into window regions and copies whole bitmaps, with or without a mask.
// KemRegionFromShape reads 32-bit pixels and treats black as outside; KemSetWindowRgn feeds it a
// shape drawn by a callback, and KemRoundedWindowRegion feeds it corner cells from the skin. The
// regions returned belong to the caller. The blit helpers return TRUE even when nothing could be
// drawn, so their result is no sign of success.
HRGN KemRegionFromShape(const DWORD* pixels, int cx, int cy)
{
    if (!pixels || cx <= 0 || cy <= 0)
        return nullptr;
    std::vector<POINT> points;
    std::vector<INT> counts;
    bool started = false;
    for (int y = 0; y < cy; ++y) {
        const DWORD* row = pixels + (size_t)y * cx;
        int x = 0;
        // The mask drops the top byte, so 0xFF000000 counts as black too.
        while (x < cx && (row[x] & 0xFFFFFF) == 0)
            ++x;
        if (x == cx) {
            // The shape ends at the first empty row below it; anything drawn further down is
            // ignored.
            if (started)
                break;
            continue;
        }
        started = true;
        int start = x;
        // Only the first run in a row counts, so holes and separate pieces to the right are left
        // out.
        while (x < cx && (row[x] & 0xFFFFFF) != 0)
            ++x;
        // Right and bottom edges are exclusive: coloured pixels 3 to 7 in row y give the quad from
        // (3, y) to (8, y + 1).
        POINT quad[4] = {{start, y}, {x, y}, {x, y + 1}, {start, y + 1}};
        points.insert(points.end(), quad, quad + 4);
        counts.push_back(4);
    }
    if (counts.empty())
        return nullptr;
    return CreatePolyPolygonRgn(points.data(), counts.data(), (int)counts.size(), WINDING);
}

int KemSetWindowRgn(HWND hwnd, KEMDRAWSHAPEPROC draw, int data)
{
    RECT wr;
    if (!hwnd || !draw || !GetWindowRect(hwnd, &wr))
        return 0;
    // A window region is measured from the window's corner, frame included, hence the window
    // rectangle and not the client one.
    int cx = wr.right - wr.left, cy = wr.bottom - wr.top;
    kem::Offscreen shape(cx, cy);
    if (!shape.ok())
        return 0;
    // Whatever the callback leaves untouched must read as black, that is, outside the shape.
    PatBlt(shape.dc(), 0, 0, cx, cy, BLACKNESS);
    int result = draw(shape.dc(), cx, cy, data);
    if (!result)
        return 0;
    // GDI may batch drawing calls, so they are flushed before the pixels are read directly.
    GdiFlush();
    HRGN rgn = KemRegionFromShape(shape.bits(), cx, cy);
    // A null region would remove the clipping and show the whole window, so an empty one is used
    // instead.
    if (!rgn)
        rgn = CreateRectRgn(0, 0, 0, 0);     // nothing drawn: nothing shows
    // On success the system owns the region and it must not be deleted or used again; on failure
    // it is still ours.
    if (!SetWindowRgn(hwnd, rgn, TRUE))
        DeleteObject(rgn);
    return result;
}

BOOL KemBitBlt(HDC hdc, int x, int y, HBITMAP bitmap, DWORD rop)
{
    SIZE s = kem::BitmapSize(bitmap);
    kem::BitmapDC src(bitmap);
    if (hdc && src.ok())
        BitBlt(hdc, x, y, s.cx, s.cy, src.dc(), 0, 0, rop);
    return TRUE;
}

BOOL KemBitBltMaskEx(CDC* pDC, const RECT* dest, CGdiObject* image, CGdiObject* mask, const POINT* source)
{
    HDC dc = pDC ? pDC->GetSafeHdc() : nullptr;
    if (!dc || !dest || !image)
        return TRUE;
    POINT from = source ? *source : POINT{0, 0};
    int cx = dest->right - dest->left, cy = dest->bottom - dest->top;
    kem::BitmapDC img((HBITMAP)image->GetSafeHandle());
    if (!img.ok())
        return TRUE;
    if (mask && mask->GetSafeHandle()) {
        kem::BitmapDC msk((HBITMAP)mask->GetSafeHandle());
        if (msk.ok()) {
            // OR then XOR with the same mask yields dest AND NOT mask: white mask pixels turn the
            // target black, black ones keep it. The image is then ORed into the hole.
            BitBlt(dc, dest->left, dest->top, cx, cy, msk.dc(), from.x, from.y, SRCPAINT);
            BitBlt(dc, dest->left, dest->top, cx, cy, msk.dc(), from.x, from.y, SRCINVERT);
        }
        BitBlt(dc, dest->left, dest->top, cx, cy, img.dc(), from.x, from.y, SRCPAINT);
    } else {
        // Without a mask the image is ANDed, so its white pixels leave the target as it was.
        BitBlt(dc, dest->left, dest->top, cx, cy, img.dc(), from.x, from.y, SRCAND);
    }
    return TRUE;
}

BOOL KemBitBltMask(HDC hdc, int x, int y, HBITMAP image, HBITMAP mask)
{
    SIZE s = kem::BitmapSize(image);
    RECT dest = {x, y, x + s.cx, y + s.cy};
    POINT from = {0, 0};
    // temporary wrappers that own nothing
    CGdiObject img, msk;
    img.m_hObject = image;
    msk.m_hObject = mask;
    BOOL r = KemBitBltMaskEx(CDC::FromHandle(hdc), &dest, &img, mask ? &msk : nullptr, &from);
    // The CGdiObject destructor deletes the handle it holds, so both are detached to keep the
    // caller's bitmaps alive.
    img.m_hObject = nullptr;
    msk.m_hObject = nullptr;
    return r;
}

BOOL KemBitBltMask2(HDC hdc, int x, int y, HBITMAP image, HBITMAP mask)
{
    SIZE s = kem::BitmapSize(image);
    kem::BitmapDC img(image), msk(mask);
    if (hdc && img.ok() && msk.ok()) {
        // The mask works the other way round from KemBitBltMaskEx: white keeps the target and
        // black clears it for the image.
        BitBlt(hdc, x, y, s.cx, s.cy, msk.dc(), 0, 0, SRCAND);
        BitBlt(hdc, x, y, s.cx, s.cy, img.dc(), 0, 0, SRCPAINT);
    }
    return TRUE;
}

HBITMAP KemCreateDIBSection(int cx, int cy, int bitCount, void** bits)
{
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colours[256];
    } bi = {};
    bi.h.biSize = sizeof(BITMAPINFOHEADER);
    bi.h.biWidth = cx;
    // A positive height makes the DIB bottom-up, so the first row in memory is the lowest one on
    // screen.
    bi.h.biHeight = cy;
    bi.h.biPlanes = 1;
    bi.h.biBitCount = (WORD)(bitCount & 0xFFFF);
    bi.h.biCompression = BI_RGB;
    if (bi.h.biBitCount <= 8 && bi.h.biBitCount > 0) {
        // a grey ramp for palette pictures
        int n = 1 << bi.h.biBitCount;
        for (int i = 0; i < n; ++i) {
            // Spreads the entries evenly from 0 to 255: at 4 bits n is 16, and entry 5 becomes 5 *
            // 255 / 15 = 85.
            BYTE v = (BYTE)(i * 255 / (n - 1));
            bi.colours[i] = {v, v, v, 0};
        }
    }
    void* p = nullptr;
    HBITMAP b = CreateDIBSection(nullptr, (BITMAPINFO*)&bi, DIB_RGB_COLORS, &p, nullptr, 0);
    if (bits)
        *bits = b ? p : nullptr;
    return b;
}

HRGN KemRoundedWindowRegion(int W, int H, int shape)
{
    // Two crossing bars cover all but the 16 by 16 corners. For 200 by 100 they span x 16 to 184
    // and y 16 to 84. Below 32 pixels std::max makes a bar empty instead of inverted.
    HRGN all = CreateRectRgn(16, 0, std::max(16, W - 16), H);
    HRGN piece = CreateRectRgn(0, 16, W, std::max(16, H - 16));
    CombineRgn(all, all, piece, RGN_OR);
    DeleteObject(piece);
    CKemSkinEngine* e = KemGetSkinEngine();
    const POINT at[4] = {{0, 0}, {W - 16, 0}, {0, H - 16}, {W - 16, H - 16}};
    // Without a skin engine, or when a cell can't be read, that corner simply stays cut out.
    for (int c = 0; e && c < 4; ++c) {
        RECT cell;
        if (!e->GetCornerRect(c, shape, &cell))
            continue;
        int cx = cell.right - cell.left, cy = cell.bottom - cell.top;
        kem::Offscreen picture(cx, cy);
        if (!picture.ok())
            continue;
        BitBlt(picture.dc(), 0, 0, cx, cy, e->GetPartsDC()->GetSafeHdc(), cell.left, cell.top, SRCCOPY);
        GdiFlush();
        HRGN corner = KemRegionFromShape(picture.bits(), cx, cy);
        if (!corner)
            continue;
        // The corner region starts at (0, 0) and has to be moved to its place before it is merged.
        OffsetRgn(corner, at[c].x, at[c].y);
        CombineRgn(all, all, corner, RGN_OR);
        DeleteObject(corner);
    }
    return all;
}
