// Pictures drawn on screens and printers: StretchDIBits prescaled and
// narrowed, in bands prepared on a second thread, as a PostScript image of
// our own where the printer takes it, and shrunk by averaging with masked
// pixels left out.
#include "imgutil_parts.h"
#include "pixelops.h"
#include "psimage.h"
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

using namespace imgparts;

namespace {

// What a drawing that failed reports.
const int kDrawError = -1;


// One band (or a whole picture) made ready for the device: prescaled into
// a DIB section of the destination size and narrowed to 24 bits as asked.
// Making it touches no device context but the memory one it is given, so
// the next band can be made on another thread while the device draws.
struct PreparedDib {
    BITMAPINFO info;
    const void* bits = nullptr;
    RECT from = {};
    HBITMAP small = NULL;
    BYTE* narrowBits = nullptr;

    PreparedDib() = default;
    PreparedDib(const PreparedDib&) = delete;
    PreparedDib& operator=(const PreparedDib&) = delete;
    ~PreparedDib()
    {
        free(narrowBits);
        if (small)
            DeleteObject(small);
    }
};

void PrepareDib(HDC memory, PreparedDib* out, const RECT& destination, const RECT& source, const void* pixels,
                const BITMAPINFO* header, UINT usage, BOOL narrow, BOOL prescale)
{
    int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    // Source rectangles count rows from the picture's top; StretchDIBits
    // counts the rows of a bottom-up DIB from its bottom.
    RECT from = source;
    if (header->bmiHeader.biHeight > 0) {
        from.top = header->bmiHeader.biHeight - source.bottom;
        from.bottom = header->bmiHeader.biHeight - source.top;
    }
    out->info = *header;
    out->bits = pixels;
    out->from = from;
    if (prescale && memory && dw > 0 && dh > 0 && (dw < sw || dh < sh) && header->bmiHeader.biBitCount == 32) {
        void* smallBits = NULL;
        out->small = CreateDib(memory, dw, dh, 32, &smallBits);
        if (out->small) {
            HGDIOBJ old = SelectObject(memory, out->small);
            SetStretchBltMode(memory, COLORONCOLOR);
            if (StretchDIBits(memory, 0, 0, dw, dh, from.left, from.top, sw, sh, pixels, header, usage, SRCCOPY) > 0) {
                GdiFlush();
                out->bits = smallBits;
                out->info = DibHeader(dw, dh, 32);
                out->from = {0, 0, dw, dh};
            }
            SelectObject(memory, old);
        }
    }
    BITMAPINFOHEADER narrowHeader;
    if (narrow && Narrow32To24(&out->info.bmiHeader, (const BYTE*)out->bits, &narrowHeader, &out->narrowBits)) {
        out->info.bmiHeader = narrowHeader;
        out->bits = out->narrowBits;
    }
}

int DrawPreparedDib(HDC dc, const RECT& destination, const PreparedDib& prepared, UINT usage, DWORD rop)
{
    const RECT& from = prepared.from;
    return StretchDIBits(dc, destination.left, destination.top, destination.right - destination.left,
                         destination.bottom - destination.top, from.left, from.top, from.right - from.left,
                         from.bottom - from.top, prepared.bits, &prepared.info, usage, rop);
}

// To a PostScript printer that takes it, RGB pixels drawn with SRCCOPY go
// as a PostScript image of our own (shrunk on the way as the prescale
// would): the result is the rows drawn, 0 when the printer refused it.
// False when the picture is to be drawn with StretchDIBits instead.
bool DrawAsPostScript(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                      const BITMAPINFO* header, UINT usage, DWORD rop, BOOL narrow, int* result)
{
    if (!narrow || usage != DIB_RGB_COLORS || rop != SRCCOPY || !CanSendPostScriptImage(dc))
        return false;
    RECT device = destination;
    if (!LPtoDP(dc, (POINT*)&device, 2))
        return false;
    // Compressed where the JPEG library is at hand, else the samples.
    PostScriptImage image;
    if (!EncodePostScriptJpeg(device, header, pixels, source, &image) &&
        !EncodePostScriptImage(device, header, pixels, source, &image))
        return false;
    *result = SendPostScriptImage(dc, image) > 0 ? source.bottom - source.top : 0;
    return true;
}

}  // namespace

int StretchDibEx(HDC dc, const RECT& destination, const RECT& source, const void* pixels, const BITMAPINFO* header,
                 UINT usage, DWORD rop, BOOL narrow, BOOL prescale)
{
    int result;
    if (DrawAsPostScript(dc, destination, source, pixels, header, usage, rop, narrow, &result))
        return result;
    HDC memory = prescale ? CreateCompatibleDC(dc) : NULL;
    {
        PreparedDib prepared;
        PrepareDib(memory, &prepared, destination, source, pixels, header, usage, narrow, prescale);
        result = DrawPreparedDib(dc, destination, prepared, usage, rop);
    }
    if (memory)
        DeleteDC(memory);
    return result;
}

int StretchDibBanded(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                     const BITMAPINFO* header, UINT usage, DWORD rop, BOOL banded, BOOL narrow, BOOL prescale)
{
    const BITMAPINFOHEADER& h = header->bmiHeader;
    // Bands keep each StretchDIBits call within what a driver takes; an
    // image of our own has no such bound and goes whole.
    int drawn;
    if (DrawAsPostScript(dc, destination, source, pixels, header, usage, rop, narrow, &drawn))
        return drawn > 0 ? drawn : kDrawError;
    ULONGLONG size = (ULONGLONG)DibStride(h.biWidth, h.biBitCount) * (ULONGLONG)abs(h.biHeight);
    if (!banded || size <= PRINT_BAND_BYTES || h.biHeight <= 0)
        return StretchDibEx(dc, destination, source, pixels, header, usage, rop, narrow, prescale);
    int bands = (int)((size + PRINT_BAND_BYTES - 1) / PRINT_BAND_BYTES);
    int sh = source.bottom - source.top, dh = destination.bottom - destination.top;
    DWORD stride = DibStride(h.biWidth, h.biBitCount);
    // Band k: source rows counted from the picture's top; each band is a
    // picture of its own made of those rows (stored bottom first).
    struct Band {
        BITMAPINFO part;
        const BYTE* bits;
        RECT from, to;
    };
    auto band = [&](int k, Band* out) {
        int top = source.top + (int)((LONGLONG)sh * k / bands);
        int bottom = source.top + (int)((LONGLONG)sh * (k + 1) / bands);
        int dTop = destination.top + (int)((LONGLONG)dh * k / bands);
        int dBottom = destination.top + (int)((LONGLONG)dh * (k + 1) / bands);
        if (bottom <= top || dBottom <= dTop)
            return false;
        out->part = *header;
        out->part.bmiHeader.biHeight = bottom - top;
        out->part.bmiHeader.biSizeImage = stride * (bottom - top);
        out->bits = (const BYTE*)pixels + (size_t)(h.biHeight - bottom) * stride;
        out->from = {source.left, 0, source.right, bottom - top};
        out->to = {destination.left, dTop, destination.right, dBottom};
        return true;
    };
    // While the device draws band k, band k + 1 is made ready on a second
    // thread, each on a memory context of its own (made here, on the
    // device's thread); the device still gets the bands in order.
    HDC memory[2] = {prescale ? CreateCompatibleDC(dc) : NULL, prescale ? CreateCompatibleDC(dc) : NULL};
    std::unique_ptr<PreparedDib> current, next;
    Band now, after;
    bool haveNow = band(0, &now), haveAfter = false;
    if (haveNow) {
        current.reset(new PreparedDib);
        PrepareDib(memory[0], current.get(), now.to, now.from, now.bits, &now.part, usage, narrow, prescale);
    }
    int result = 0;
    for (int k = 0; k < bands; ++k) {
        haveAfter = k + 1 < bands && band(k + 1, &after);
        std::thread helper;
        if (haveAfter) {
            next.reset(new PreparedDib);
            HDC nextMemory = memory[(k + 1) & 1];
            PreparedDib* target = next.get();
            auto make = [=] {
                PrepareDib(nextMemory, target, after.to, after.from, after.bits, &after.part, usage, narrow, prescale);
            };
            try {
                helper = std::thread(make);
            } catch (const std::system_error&) {
                make();
            }
        }
        if (haveNow) {
            result = DrawPreparedDib(dc, now.to, *current, usage, rop);
            if (result <= 0)
                result = kDrawError;
        }
        if (helper.joinable())
            helper.join();
        if (result == kDrawError)
            break;
        current = std::move(next);
        now = after;
        haveNow = haveAfter;
    }
    current.reset();
    next.reset();
    for (HDC m : memory)
        if (m)
            DeleteDC(m);
    return result;
}

BOOL DrawDibShrunk(HDC dc, const RECT& destination, const RECT& source, const void* pixels,
                   const BITMAPINFO* header, UINT usage, DWORD rop, DWORD maskPixel)
{
    int dw = destination.right - destination.left, dh = destination.bottom - destination.top;
    int sw = source.right - source.left, sh = source.bottom - source.top;
    const BITMAPINFOHEADER& h = header->bmiHeader;
    if (dw >= sw || dw <= 0 || dh <= 0 || sh <= 0)
        return StretchDIBits(dc, destination.left, destination.top, dw, dh, source.left, source.top, sw, sh, pixels,
                             header, usage, rop) > 0;
    // The source part 1:1 as 32-bit pixels, top row first; 32-bit sources
    // are copied as they are, so their fourth bytes (the mask) stay.
    std::vector<DWORD> area((size_t)sw * sh);
    if (h.biBitCount == 32 && h.biCompression == BI_RGB && h.biHeight > 0 && source.left >= 0 && source.top >= 0 &&
        source.right <= h.biWidth && source.bottom <= h.biHeight) {
        for (int y = 0; y < sh; ++y)
            memcpy(&area[(size_t)y * sw],
                   (const DWORD*)pixels + (size_t)(h.biHeight - 1 - (source.top + y)) * h.biWidth + source.left,
                   (size_t)sw * 4);
    } else {
        CMemoryDib full(dc, sw, sh);
        if (!full.IsOk())
            return FALSE;
        StretchDIBits(full.GetDC(), 0, 0, sw, sh, source.left, source.top, sw, sh, pixels, header, usage, SRCCOPY);
        GdiFlush();
        for (int y = 0; y < sh; ++y)
            memcpy(&area[(size_t)y * sw], (const DWORD*)full.GetBits() + (size_t)(sh - 1 - y) * sw, (size_t)sw * 4);
    }
    CMemoryDib shrunk(dc, dw, dh);
    if (!shrunk.IsOk())
        return FALSE;
    DWORD* out = (DWORD*)shrunk.GetBits();
    for (int y = 0; y < dh; ++y) {
        int y0 = y * sh / dh, y1 = std::max(y0 + 1, (y + 1) * sh / dh);
        for (int x = 0; x < dw; ++x) {
            int x0 = x * sw / dw, x1 = std::max(x0 + 1, (x + 1) * sw / dw);
            ULONGLONG b = 0, g = 0, r = 0, n = 0;
            DWORD last = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx) {
                    DWORD p = area[(size_t)sy * sw + sx];
                    last = p;
                    if ((p >> 24) == 255)
                        continue;
                    b += p & 0xFF;
                    g += (p >> 8) & 0xFF;
                    r += (p >> 16) & 0xFF;
                    ++n;
                }
            out[(size_t)(dh - 1 - y) * dw + x] = n ? (DWORD)((b / n) | ((g / n) << 8) | ((r / n) << 16))
                                                   : (last & 0xFFFFFF) | (maskPixel & 0xFF000000);
        }
    }
    return BitBlt(dc, destination.left, destination.top, dw, dh, shrunk.GetDC(), 0, 0, rop);
}
