/*
 * Creates, copies, fills, stretches, turns and draws device-independent bitmaps through GDI.
 * DibGetSection is the gate for source pictures: it yields the header, masks and pixel pointer
 * that the copying, stretching and turning routines work from. New pictures end in CreateOn, which
 * refuses top-down headers. Fills and stretched copies paint through a memory DC from
 * DibOpenMemoryDC, which must go back to DibCloseMemoryDC, while region copies and turns work on
 * the rows directly. Stretched copies and floating pictures share StretchDIBitsBanded.
 */
#include "dibroutines.h"
#include <string.h>
#include <new>

namespace {

// A BITMAPINFO with room for the three masks of a BI_BITFIELDS header.
struct InfoWithMasks {
    // The masks must follow the header directly, because GDI looks for them there when this struct
    // is passed as a BITMAPINFO.
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

void FillInfo(InfoWithMasks* info, const DIBSECTION& ds)
{
    memset(info, 0, sizeof *info);
    info->header = ds.dsBmih;
    if (ds.dsBmih.biCompression == BI_BITFIELDS)
        memcpy(info->masks, ds.dsBitfields, sizeof info->masks);
}

// The section of a picture and its header with the masks; false when the
// picture is no DIB section.
bool SectionInfo(HBITMAP hImage, DIBSECTION* ds, InfoWithMasks* info)
{
    if (!hImage || !DibGetSection(hImage, ds))
        return false;
    FillInfo(info, *ds);
    return true;
}

HBITMAP CreateOn(const BITMAPINFO* info, void** bits, HANDLE section, DWORD offset)
{
    // Cleared before the checks, so that a caller finds null bits after each of the failures
    // below.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    // Everything here reads rows from the bottom up.
    if (info->bmiHeader.biHeight < 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    CDesktopDC dc;
    void* pixels = nullptr;
    // With a null section GDI allocates the pixel memory itself; with a file mapping the pixels
    // lie in that mapping from `offset` on.
    HBITMAP bitmap = ::CreateDIBSection(dc.GetHandle(), info, DIB_RGB_COLORS, &pixels, section, offset);
    BITMAP bm;
    if (bitmap && (::GetObject(bitmap, sizeof bm, &bm) != sizeof bm || bm.bmWidthBytes < 0)) {
        ::DeleteObject(bitmap);
        bitmap = nullptr;
    }
    if (!bitmap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (bits)
        *bits = pixels;
    return bitmap;
}

int Height(const DIBSECTION& ds) { return ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight; }

// Memory row `fromTop` rows below the top of a picture.
BYTE* RowFromTop(const DIBSECTION& ds, int fromTop)
{
    int h = Height(ds);
    // Bottom-up memory starts with the lowest row: in a picture 10 rows high, row 0 from the top
    // is memory row 9. A negative header height means that the rows already run from the top.
    int row = ds.dsBmih.biHeight < 0 ? fromTop : h - 1 - fromTop;
    return (BYTE*)ds.dsBm.bmBits + (size_t)row * DibRowBytes(ds.dsBm);
}

class CDibMemoryDC : public CDC {
public:
    // The bitmap the DC held before; DibCloseMemoryDC selects it back before it deletes the DC.
    HGDIOBJ m_hOld = nullptr;
};

}  // namespace

CDesktopDC::CDesktopDC() : m_hDC(::GetDC(::GetDesktopWindow())) {}

CDesktopDC::~CDesktopDC()
{
    if (m_hDC)
        ::ReleaseDC(::GetDesktopWindow(), m_hDC);
}

CFloatPicture::~CFloatPicture()
{
    if (m_hImage)
        ::DeleteObject(m_hImage);
}

BOOL DibGetSection(HBITMAP hImage, DIBSECTION* pSection)
{
    memset(pSection, 0, sizeof *pSection);
    // GetObject returns the number of bytes it wrote. A device-dependent bitmap fills just the
    // BITMAP part, so the comparison with the full size tells it from a DIB section.
    return hImage && ::GetObject(hImage, sizeof *pSection, pSection) == sizeof *pSection &&
           pSection->dsBm.bmBits != nullptr;
}

HBITMAP DibCreate(const BITMAPINFO* pInfo, void** ppBits)
{
    return CreateOn(pInfo, ppBits, nullptr, 0);
}

BITMAPINFOHEADER DibRGBHeader(const BITMAPINFOHEADER& like, LONG nWidth, LONG nHeight, WORD nBitCount)
{
    BITMAPINFOHEADER header = like;
    header.biSize = sizeof header;
    header.biWidth = nWidth;
    header.biHeight = nHeight;
    header.biBitCount = nBitCount;
    header.biCompression = BI_RGB;
    // Zero is allowed for BI_RGB, where the size follows from width, height and depth. The value
    // copied from `like` would belong to the old size.
    header.biSizeImage = 0;
    header.biClrUsed = header.biClrImportant = 0;
    return header;
}

HBITMAP DibCreateSized(HBITMAP hImage, int nWidth, int nHeight)
{
    DIBSECTION ds;
    InfoWithMasks info;
    if (!SectionInfo(hImage, &ds, &info))
        return nullptr;
    info.header.biWidth = nWidth;
    info.header.biHeight = nHeight;
    info.header.biSizeImage = 0;
    return DibCreate((BITMAPINFO*)&info, nullptr);
}

HBITMAP DibDuplicate(HBITMAP hImage, HANDLE hSection, DWORD dwOffset)
{
    DIBSECTION ds;
    InfoWithMasks info;
    if (!SectionInfo(hImage, &ds, &info))
        return nullptr;
    void* bits = nullptr;
    // The copy gets the same header and so the same row length, which lets the pixels go over in
    // one block. With a section, the mapping needs room for height times row bytes after dwOffset.
    HBITMAP copy = CreateOn((BITMAPINFO*)&info, &bits, hSection, dwOffset);
    if (copy)
        memcpy(bits, ds.dsBm.bmBits, (size_t)Height(ds) * DibRowBytes(ds.dsBm));
    return copy;
}

HBITMAP DibCopyRegionBox(HBITMAP hImage, CRgn* pRgn)
{
    DIBSECTION ds;
    if (!hImage || !pRgn || !DibGetSection(hImage, &ds))
        return nullptr;
    RECT box;
    pRgn->GetRgnBox(&box);
    int bw = box.right - box.left, bh = box.bottom - box.top;
    HBITMAP part = DibCreateSized(hImage, bw, bh);
    DIBSECTION out;
    if (!part || !DibGetSection(part, &out))
        return part;
    // The box may reach past the picture; those pixels stay black.
    int bpp = ds.dsBm.bmBitsPixel / 8;
    // Cuts the box to the picture. With a box from -3 to 5 and a picture 100 wide, x0 is 0 and x1
    // is 5; the five pixels land at column 3 of the part, since 0 - (-3) = 3.
    int x0 = box.left < 0 ? 0 : box.left, x1 = box.right > ds.dsBm.bmWidth ? ds.dsBm.bmWidth : box.right;
    int y0 = box.top < 0 ? 0 : box.top, y1 = box.bottom > Height(ds) ? Height(ds) : box.bottom;
    if (bpp > 0 && x0 < x1)
        for (int y = y0; y < y1; ++y)
            memcpy(RowFromTop(out, y - box.top) + (size_t)(x0 - box.left) * bpp, RowFromTop(ds, y) + (size_t)x0 * bpp,
                   (size_t)(x1 - x0) * bpp);
    return part;
}

int DibFillRegion(HBITMAP hImage, CRgn* pRgn, COLORREF color)
{
    if (!hImage)
        return 0;
    CDC* dc = DibOpenMemoryDC(hImage);
    if (!dc)
        return 0;
    HBRUSH brush = ::CreateSolidBrush(color);
    if (pRgn && pRgn->GetSafeHandle()) {
        ::FillRgn(dc->GetSafeHdc(), (HRGN)pRgn->GetSafeHandle(), brush);
    } else if (!pRgn) {
        BITMAP bm;
        ::GetObject(hImage, sizeof bm, &bm);
        RECT all = {0, 0, bm.bmWidth, bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight};
        ::FillRect(dc->GetSafeHdc(), &all, brush);
    }
    ::DeleteObject(brush);
    DibCloseMemoryDC(dc);
    return 1;
}

int DibClearOutsideRegion(HBITMAP hImage, CRgn* pRgn)
{
    if (!hImage || !pRgn || !pRgn->GetSafeHandle())
        return 0;
    BITMAP bm;
    if (::GetObject(hImage, sizeof bm, &bm) != sizeof bm)
        return 0;
    int h = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    // Works on a copy, since OffsetRgn moves a region in place and the caller's must stay where it
    // is.
    HRGN inside = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(inside, (HRGN)pRgn->GetSafeHandle(), nullptr, RGN_COPY);
    // The copy is moved so that its box starts at 0,0: the picture is taken to be the cut-out of
    // that box, as DibCopyRegionBox makes it. A box starting at 40,30 moves by -40,-30.
    RECT box;
    ::GetRgnBox(inside, &box);
    ::OffsetRgn(inside, -box.left, -box.top);
    HRGN outside = ::CreateRectRgn(0, 0, bm.bmWidth, h);
    ::CombineRgn(outside, outside, inside, RGN_DIFF);
    CDC* dc = DibOpenMemoryDC(hImage);
    if (dc) {
        ::FillRgn(dc->GetSafeHdc(), outside, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        DibCloseMemoryDC(dc);
    }
    ::DeleteObject(outside);
    ::DeleteObject(inside);
    return 1;
}

HBITMAP DibStretchCopy(HBITMAP hImage, int nWidth, int nHeight)
{
    DIBSECTION ds;
    if (!hImage || !DibGetSection(hImage, &ds))
        return nullptr;
    HBITMAP copy = DibCreateSized(hImage, nWidth, nHeight);
    if (!copy)
        return nullptr;
    CDC* dc = DibOpenMemoryDC(copy);
    BOOL ok = FALSE;
    if (dc) {
        InfoWithMasks info;
        FillInfo(&info, ds);
        ::SetStretchBltMode(dc->GetSafeHdc(), COLORONCOLOR);
        ok = StretchDIBitsBanded(dc->GetSafeHdc(), 0, 0, nWidth, nHeight, 0, 0, ds.dsBm.bmWidth, Height(ds),
                                 ds.dsBm.bmBits, (BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
        DibCloseMemoryDC(dc);
    }
    if (!ok) {
        ::DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

BOOL StretchDIBitsBanded(HDC hdc, int xDest, int yDest, int nDestWidth, int nDestHeight, int xSrc, int ySrc,
                         int nSrcWidth, int nSrcHeight, const void* pBits, const BITMAPINFO* pInfo, UINT nUsage,
                         DWORD dwRop)
{
    ::SetStretchBltMode(hdc, COLORONCOLOR);
    // Shrinking or keeping the height takes one call. Enlarging goes one target row at a time,
    // with the source row chosen here.
    if (nDestHeight <= nSrcHeight)
        return ::StretchDIBits(hdc, xDest, yDest, nDestWidth, nDestHeight, xSrc, ySrc, nSrcWidth, nSrcHeight, pBits,
                               pInfo, nUsage, dwRop) > 0;
    float ratio = (float)nSrcHeight / (float)nDestHeight;
    for (int i = 0; i < nDestHeight; ++i) {
        // Source rows count from the bottom, as in bottom-up memory. From 2 rows to 4 the ratio is
        // 0.5, so with ySrc 0 the steps i = 0 to 3 read rows 1, 1, 0, 0.
        int row = ySrc + nSrcHeight - (int)(i * ratio) - 1;
        if (::StretchDIBits(hdc, xDest, yDest + i, nDestWidth, 1, xSrc, row, nSrcWidth, 1, pBits, pInfo, nUsage,
                            dwRop) <= 0)
            return FALSE;
    }
    return TRUE;
}

CDC* DibOpenMemoryDC(HBITMAP hImage)
{
    if (!hImage)
        return nullptr;
    HDC hdc = ::CreateCompatibleDC(nullptr);
    if (!hdc)
        return nullptr;
    // The non-throwing form gives null on failure, so that the DC made above can still be deleted.
    CDibMemoryDC* dc = new (std::nothrow) CDibMemoryDC;
    if (!dc) {
        ::DeleteDC(hdc);
        return nullptr;
    }
    dc->Attach(hdc);
    // The picture stays selected until DibCloseMemoryDC. GDI lets a bitmap sit in one DC at a
    // time, so close this one before opening the picture again.
    dc->m_hOld = ::SelectObject(hdc, hImage);
    return dc;
}

void DibCloseMemoryDC(CDC* pDC)
{
    if (!pDC)
        return;
    // If the last error is zero after the cleanup, the value from entry is put back, so that an
    // error set while the DC was open still reaches the caller.
    DWORD entry = GetLastError();
    // The cast needs a DC from DibOpenMemoryDC; another CDC has no m_hOld.
    CDibMemoryDC* dc = static_cast<CDibMemoryDC*>(pDC);
    // Detached first, so that the wrapper no longer holds the handle deleted below.
    HDC hdc = dc->Detach();
    if (hdc) {
        if (dc->m_hOld)
            ::SelectObject(hdc, dc->m_hOld);
        ::DeleteDC(hdc);
    }
    delete dc;
    if (GetLastError() == 0)
        SetLastError(entry);
}

void DrawFloatingPicture(CDC* pDC, CFloatPicture* pFloat, const POINT* pOffset)
{
    DIBSECTION ds;
    if (!pDC || !pFloat || !pFloat->m_rgn.GetSafeHandle() || !DibGetSection(pFloat->m_hImage, &ds))
        return;
    POINT off = pOffset ? *pOffset : POINT{0, 0};
    // The region is moved for the time of drawing and moved back at the end, so no return may come
    // between the two calls. The clip region is removed at the end as well.
    pFloat->m_rgn.OffsetRgn(off.x, off.y);
    ::SelectClipRgn(pDC->GetSafeHdc(), (HRGN)pFloat->m_rgn.GetSafeHandle());
    RECT box;
    pFloat->m_rgn.GetRgnBox(&box);
    InfoWithMasks info;
    FillInfo(&info, ds);
    StretchDIBitsBanded(pDC->GetSafeHdc(), box.left, box.top, box.right - box.left, box.bottom - box.top, 0, 0,
                        ds.dsBm.bmWidth, Height(ds), ds.dsBm.bmBits, (BITMAPINFO*)&info, DIB_RGB_COLORS, SRCCOPY);
    ::SelectClipRgn(pDC->GetSafeHdc(), nullptr);
    pFloat->m_rgn.OffsetRgn(-off.x, -off.y);
}

void DrawTextObject(CDC* pDC, const _tagFltTextInfo* pText, const POINT* pOffset)
{
    if (!pDC || !pText)
        return;
    HDC hdc = pDC->GetSafeHdc();
    HFONT font = ::CreateFontIndirectA(&pText->lfFont);
    HGDIOBJ old = ::SelectObject(hdc, font);
    RECT rc = pText->rcText;
    if (pOffset)
        OffsetRect(&rc, pOffset->x, pOffset->y);
    // Upright text moves right by a quarter of the average character width: a width of 8 gives 2
    // pixels, one below 4 gives none.
    if (!pText->lfFont.lfItalic) {
        TEXTMETRICA tm;
        if (::GetTextMetricsA(hdc, &tm))
            OffsetRect(&rc, tm.tmAveCharWidth / 4, 0);
    }
    int mode = ::SetBkMode(hdc, TRANSPARENT);
    COLORREF color = ::SetTextColor(hdc, pText->crText);
    ::DrawTextA(hdc, pText->strText, pText->strText.GetLength(), &rc, DT_NOPREFIX);
    ::SetTextColor(hdc, color);
    ::SetBkMode(hdc, mode);
    ::SelectObject(hdc, old);
    ::DeleteObject(font);
}

HBITMAP DibRotate(HBITMAP hImage, int nBitCount, int nAngle)
{
    if (nAngle % 90 != 0 || (nBitCount != 24 && nBitCount != 32)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DIBSECTION ds;
    if (!hImage || !DibGetSection(hImage, &ds))
        return nullptr;
    int sb = ds.dsBm.bmBitsPixel / 8;
    if (sb < 3) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A negative multiple of 90 turns as its equal in 0-270.
    int a = ((nAngle % 360) + 360) % 360;
    int w = ds.dsBm.bmWidth, h = Height(ds);
    bool odd = a == 90 || a == 270;
    BITMAPINFOHEADER header = DibRGBHeader(ds.dsBmih, odd ? h : w, odd ? w : h, (WORD)nBitCount);
    void* bits = nullptr;
    HBITMAP turned = DibCreate((BITMAPINFO*)&header, &bits);
    if (!turned)
        return nullptr;
    DIBSECTION td;
    DibGetSection(turned, &td);
    int tb = nBitCount / 8;
    // Rows are padded: five 24-bit pixels take 15 bytes, so the next row starts at byte 16.
    LONG srow = DibRowBytes(ds.dsBm), trow = DibRowBytes(td.dsBm);
    int tw = header.biWidth, th = header.biHeight;
    // Source memory rows counted from the bottom, as the kernels' (x, y).
    // The quarter turns walk the source in blocks, so that the target rows
    // they write stay in the cache.
    const BYTE* src = (const BYTE*)ds.dsBm.bmBits;
    bool srcTopDown = ds.dsBmih.biHeight < 0;
    BYTE* dst = (BYTE*)bits;
    // Makes y count from the bottom for both memory orders, so the target formulas need one form.
    auto row = [&](int y) { return src + (size_t)(srcTopDown ? h - 1 - y : y) * srow; };
    // Blue, green and red of each pixel; between 32-bit pictures one word
    // with the fourth byte cleared.
    const bool words = sb == 4 && tb == 4;
    auto put = [&](const BYTE* s, int tx, int ty) {
        BYTE* d = dst + (size_t)ty * trow + (size_t)tx * tb;
        if (words) {
            DWORD v;
            memcpy(&v, s, 4);
            v &= 0x00FFFFFF;
            memcpy(d, &v, 4);
        } else {
            d[0] = s[0];
            d[1] = s[1];
            d[2] = s[2];
        }
    };
    if (a == 0 || a == 180) {
        for (int y = 0; y < h; ++y) {
            const BYTE* s = row(y);
            if (a == 0)
                for (int x = 0; x < w; ++x, s += sb)
                    put(s, x, y);
            else
                for (int x = 0; x < w; ++x, s += sb)
                    put(s, w - 1 - x, h - 1 - y);
        }
    } else {
        const int block = 64;
        // The last blocks are cut at the edge: a width of 150 gives columns 0-63, 64-127 and
        // 128-149.
        for (int y0 = 0; y0 < h; y0 += block)
            for (int x0 = 0; x0 < w; x0 += block) {
                int y1 = y0 + block < h ? y0 + block : h, x1 = x0 + block < w ? x0 + block : w;
                for (int y = y0; y < y1; ++y) {
                    const BYTE* s = row(y) + (size_t)x0 * sb;
                    // With y from the bottom, the top left pixel is (0, h - 1). A turn by 90 puts
                    // it at (h - 1, th - 1), the top right corner; a turn by 270 puts it at (0,
                    // 0), the bottom left, because tw equals h.
                    if (a == 90)
                        for (int x = x0; x < x1; ++x, s += sb)
                            put(s, y, th - 1 - x);
                    else
                        for (int x = x0; x < x1; ++x, s += sb)
                            put(s, tw - 1 - y, x);
                }
            }
    }
    return turned;
}
