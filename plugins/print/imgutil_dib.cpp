// DIB sections for the print functions: made, read and copied, turned
// (through the rotate filter, or a quarter at a time here), narrowed from
// 32 to 24 bits, scaled to fit a box and transformed in place.
#include "imgutil_parts.h"
#include "pixelops.h"
#include <stdlib.h>
#include <string.h>
#include <algorithm>

using namespace imgparts;

// Builds uncompressed DIB headers and sections and moves pixels between sections and plain memory
// blocks. CreateDib and QuarterTurnBitmap take their headers from DibHeader, whose positive height
// means that the bottom row is stored first. Pixels leave a section through DibBits, which lends a
// pointer, or CopyDibBits, which adds a copy the caller owns. RotatePixels goes the whole way
// round: block to section, turn, copy back. New bitmaps belong to the caller, but
// TransformBitmap32 may return the very handle it was given.
BITMAPINFO DibHeader(int width, int height, int bitCount)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = (WORD)bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows are padded before the height is applied: 5 pixels at 24 bits are 15 bytes, stored as
    // 16, so 3 rows take 48.
    info.bmiHeader.biSizeImage = DibStride(width, bitCount) * (DWORD)height;
    return info;
}

// The pixel memory belongs to the section and goes with DeleteObject. A size that is not positive
// returns before *pixels is written.
HBITMAP CreateDib(HDC dc, int width, int height, int bitCount, void** pixels)
{
    if (width <= 0 || height <= 0)
        return NULL;
    BITMAPINFO info = DibHeader(width, height, bitCount);
    // GDI accepts a zero image size for BI_RGB and works it out itself.
    info.bmiHeader.biSizeImage = 0;
    void* bits = NULL;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, NULL, 0);
    if (pixels)
        *pixels = bitmap ? bits : NULL;
    return bitmap;
}

BOOL DibBits(HBITMAP bitmap, BITMAPINFO* header, const BYTE** pixels)
{
    DIBSECTION dib;
    if (!header || !pixels || !DibOf(bitmap, &dib))
        return FALSE;
    // Counted from the section's real row width, since the image size in its header may be zero.
    // The result must fit the DWORD it is stored in below.
    size_t size = (size_t)dib.dsBm.bmWidthBytes * dib.dsBm.bmHeight;
    if (!size || size > MAXDWORD)
        return FALSE;
    memset(header, 0, sizeof *header);
    header->bmiHeader = dib.dsBmih;
    header->bmiHeader.biSizeImage = (DWORD)size;
    *pixels = (const BYTE*)dib.dsBm.bmBits;
    return TRUE;
}

// Both outputs are written only once the copy exists, so a failure leaves them as they were.
BOOL CopyDibBits(HBITMAP bitmap, BITMAPINFO* header, BYTE** pixels)
{
    BITMAPINFO found;
    const BYTE* bits;
    if (!header || !pixels || !DibBits(bitmap, &found, &bits))
        return FALSE;
    BYTE* copy = CopyBlock(bits, found.bmiHeader.biSizeImage);
    if (!copy)
        return FALSE;
    *header = found;
    *pixels = copy;
    return TRUE;
}

BOOL RotatePixels(const BITMAPINFO* header, const BYTE* pixels, int degrees, BITMAPINFO* outHeader, BYTE** outPixels)
{
    if (!outHeader || !outPixels)
        return FALSE;
    *outPixels = NULL;
    HBITMAP source = CreateDibFromBlock(header, pixels);
    HBITMAP turned = source ? RotateBitmap(source, degrees) : NULL;
    // The pixels must be copied out before the turned section is deleted, because its memory goes
    // with it.
    BOOL ok = CopyDibBits(turned, outHeader, outPixels);
    if (turned)
        DeleteObject(turned);
    if (source)
        DeleteObject(source);
    return ok;
}

HBITMAP QuarterTurnBitmap(HBITMAP bitmap)
{
    DIBSECTION dib;
    if (!DibOf(bitmap, &dib))
        return NULL;
    int w = dib.dsBmih.biWidth, h = abs(dib.dsBmih.biHeight), bits = dib.dsBmih.biBitCount;
    if (bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return NULL;
    // Two 4-bit pixels share a byte, so odd widths and heights are refused.
    if (bits == 4 && (w % 2 || h % 2))
        return NULL;
    // BITMAPINFO has room for one colour only; this gives the header the 256 entries that 8 bits
    // may need.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[256];
    } info = {};
    info.header = DibHeader(h, w, bits).bmiHeader;
    int count = ColourCount(bits);
    if (count) {
        // Palette indexes are moved unchanged, so the result needs the same colour table.
        ReadColourTable(bitmap, count, info.colours);
        info.header.biClrUsed = count;
    }
    void* out = NULL;
    HBITMAP turned = CreateDIBSection(NULL, (BITMAPINFO*)&info, DIB_RGB_COLORS, &out, NULL, 0);
    if (!turned || !out)
        return turned;
    const BYTE* in = (const BYTE*)dib.dsBm.bmBits;
    DWORD inStride = DibStride(w, bits), outStride = DibStride(h, bits);
    bool topDown = dib.dsBmih.biHeight < 0;
    if (bits == 32) {
        // Whole pixels at a time; rows of the result are written in order.
        for (int x = 0; x < w; ++x) {
            // Source column x becomes stored row w - 1 - x, and source row r, counted from the
            // bottom, becomes column r. With w = 3 the bottom left pixel lands in stored row 2,
            // column 0: the top left, a clockwise turn.
            DWORD* line = (DWORD*)((BYTE*)out + (size_t)(w - 1 - x) * outStride);
            for (int r = 0; r < h; ++r)
                line[r] = ((const DWORD*)(in + (size_t)(topDown ? h - 1 - r : r) * inStride))[x];
        }
        return turned;
    }
    for (int r = 0; r < h; ++r) {
        const BYTE* row = in + (size_t)(topDown ? h - 1 - r : r) * inStride;  // stored bottom first
        for (int x = 0; x < w; ++x) {
            BYTE* line = (BYTE*)out + (size_t)(w - 1 - x) * outStride;
            if (bits >= 8) {
                int n = bits / 8;
                memcpy(line + (size_t)r * n, row + (size_t)x * n, n);
            } else {
                // The left pixel of a pair is the high half of the byte: x = 4 reads the high half
                // of byte 2, x = 5 the low half.
                BYTE value = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                BYTE& target = line[r / 2];
                // Only one half is replaced, as the other belongs to the neighbouring pixel.
                target = r % 2 ? (BYTE)((target & 0xF0) | value) : (BYTE)((target & 0x0F) | (value << 4));
            }
        }
    }
    return turned;
}

BOOL Narrow32To24(const BITMAPINFOHEADER* header, const BYTE* pixels, BITMAPINFOHEADER* outHeader, BYTE** outPixels)
{
    if (!header || !pixels || !outHeader || !outPixels || header->biBitCount != 32 || !BlockSize(*header))
        return FALSE;
    int w = header->biWidth, h = header->biHeight;
    DWORD stride = DibStride(w, 24);
    // Zeroed so that the padding at the row ends has a defined value.
    BYTE* narrow = (BYTE*)calloc((size_t)stride * h, 1);
    if (!narrow)
        return FALSE;
    for (int r = 0; r < h; ++r) {
        // 32-bit rows need no padding, while the output does: 5 pixels are 20 bytes in and 15
        // padded to 16 out.
        const BYTE* in = pixels + (size_t)r * w * 4;
        BYTE* out = narrow + (size_t)r * stride;
        for (int x = 0; x < w; ++x, in += 4, out += 3) {
            out[0] = in[0];
            out[1] = in[1];
            out[2] = in[2];
        }
    }
    *outHeader = *header;
    outHeader->biBitCount = 24;
    outHeader->biSizeImage = stride * h;
    *outPixels = narrow;
    return TRUE;
}

CMemoryDib::CMemoryDib(HDC reference, int width, int height) : m_old(NULL), m_bits(NULL)
{
    m_dc = CreateCompatibleDC(reference);
    m_bitmap = m_dc ? CreateDib(m_dc, width, height, 32, &m_bits) : NULL;
    if (m_bitmap)
        m_old = SelectObject(m_dc, m_bitmap);
}

// The bitmap is deselected by Detach first, since GDI does not delete a bitmap that is still
// selected into a context.
CMemoryDib::~CMemoryDib()
{
    if (HBITMAP bitmap = Detach())
        DeleteObject(bitmap);
    if (m_dc)
        DeleteDC(m_dc);
}

// The memory context stays until the destructor. A second call returns NULL, and IsOk is FALSE
// from the first one on.
HBITMAP CMemoryDib::Detach()
{
    if (m_old)
        SelectObject(m_dc, m_old);
    m_old = NULL;
    HBITMAP bitmap = m_bitmap;
    m_bitmap = NULL;
    return bitmap;
}

SIZE FitSizeInBox(int width, int height, int boxWidth, int boxHeight)
{
    SIZE size = {width, height};
    if (width > boxWidth || height > boxHeight) {
        // The tighter side decides: 1000 x 500 in a 250 x 250 box gives 0.25 and so 250 x 125.
        double scale = std::min((double)boxWidth / width, (double)boxHeight / height);
        // Fractions are cut off, so a thin side could reach 0: 2 pixels at 0.25 would, and is kept
        // at 1.
        size.cx = std::max(1, (int)(width * scale));
        size.cy = std::max(1, (int)(height * scale));
    }
    return size;
}

HBITMAP ScaleBitmapToFit(HBITMAP bitmap, int boxWidth, int boxHeight, int bitCount, int* width, int* height)
{
    BITMAP bm;
    if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || boxWidth <= 0 || boxHeight <= 0)
        return NULL;
    SIZE fitted = FitSizeInBox(bm.bmWidth, bm.bmHeight, boxWidth, boxHeight);
    int w = fitted.cx, h = fitted.cy;
    HDC source = CreateCompatibleDC(NULL), target = CreateCompatibleDC(NULL);
    HBITMAP copy = CreateDib(target, w, h, bitCount ? bitCount : bm.bmBitsPixel, NULL);
    BOOL ok = FALSE;
    if (copy) {
        HGDIOBJ oldSource = SelectObject(source, bitmap), oldTarget = SelectObject(target, copy);
        // Surplus rows and columns are dropped, not blended.
        SetStretchBltMode(target, COLORONCOLOR);
        ok = StretchBlt(target, 0, 0, w, h, source, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
        // Both bitmaps are released from their contexts before these go, so the caller can use or
        // delete them. Width and height are reported only on success.
        SelectObject(source, oldSource);
        SelectObject(target, oldTarget);
    }
    DeleteDC(source);
    DeleteDC(target);
    if (!ok) {
        if (copy)
            DeleteObject(copy);
        return NULL;
    }
    if (width)
        *width = w;
    if (height)
        *height = h;
    return copy;
}

// Compare the result with the argument before deleting either: codes 0 and 2 work in place and
// return the same handle, codes 1 and 3 leave the source for the caller to delete.
HBITMAP TransformBitmap32(HBITMAP bitmap, const TRANSFORMPARAM* param)
{
    DIBSECTION dib;
    if (!param || !DibOf(bitmap, &dib) || (param->nBitCount != 32 && param->nBitCount != 24) || param->nCode < 0 ||
        param->nCode > 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    int w = dib.dsBmih.biWidth, h = abs(dib.dsBmih.biHeight);
    // The section must hold the widened pixels when they are widened in place.
    if ((size_t)dib.dsBm.bmWidthBytes * h < (size_t)w * h * (param->nBitCount / 8)) {
        // A 24-bit section 100 pixels wide has 300 bytes a row; 32-bit output needs 400, so it is
        // refused, for quarter turns too.
        SetLastError(ERROR_INVALID_PARAMETER);
        return NULL;
    }
    BYTE* bits = (BYTE*)dib.dsBm.bmBits;
    bool wide = param->nBitCount == 32;
    HBITMAP result = bitmap;
    if (param->nCode == 1 || param->nCode == 3) {
        void* out = NULL;
        result = CreateDib(NULL, h, w, param->nBitCount, &out);
        if (!result) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        // The source is read as 3 bytes a pixel whatever the section's own depth says; only the
        // output follows nBitCount.
        QuarterTurnCopy((BYTE*)out, param->nBitCount / 8, w, h, bits, 3, param->nCode);
        bits = (BYTE*)out;
        // The steps below must see the turned size.
        std::swap(w, h);
    } else {
        // The half turn works on 3-byte pixels and so has to come before the widening.
        if (param->nCode == 2 && !HalfTurnInPlace(bits, 3, w, h)) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return NULL;
        }
        if (wide)
            WidenInPlace(bits, w, h);
    }
    // A fourth byte exists only in 32-bit output, so the flag has no effect at 24 bits.
    if (wide && (param->dwFlags & 1))
        ClearFourthByte(bits, w, h);
    GdiFlush();
    return result;
}
