// The plain stitch picture: creation and access, samplers, turns, shear,
// trimming, resampling, box reduction, tables and conversions.
#include "sthimage.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <cpuid.h>
#include <algorithm>

using namespace sth;

CSthImageStd::CSthImageStd()
    : m_pInfo(nullptr), m_pBits(nullptr), m_dAngle(0), m_pfnSampler(SampleBicubic)
{
}

CSthImageStd::~CSthImageStd()
{
    // Pixels normally share this block with the header. Bits that were attached separately are not
    // freed here.
    free(m_pInfo);
}

// An object without pixels, of the same variant as this one since subclasses override it. The
// caller releases it, and null means no memory.
CSthImage* CSthImageStd::CreateEmpty() const
{
    return new (std::nothrow) CSthImageStd;
}

void CSthImageStd::Release()
{
    // Objects must come from new, and the pointer is dead after this call.
    delete this;
}

// Allocates header and zeroed pixels as one block. The present header serves as template, so
// resolution and depth carry over; without one the picture is 32-bit. A bitCount of 0 keeps the
// depth. The object itself is not changed, so callers can fill the block from the old pixels
// before ReplaceBlock.
BITMAPINFOHEADER* CSthImageStd::NewBlock(int width, int height, int bitCount) const
{
    BITMAPINFOHEADER h = {};
    if (m_pInfo)
        h = *m_pInfo;
    else
        h.biPlanes = 1, h.biBitCount = 32;
    if (bitCount)
        h.biBitCount = (WORD)bitCount;
    // Negative heights, which mark top-down bitmaps, are refused because the code here counts rows
    // from the bottom. A size of 0 is allowed and gives a header without pixels.
    if (width < 0 || height < 0 || (h.biBitCount != 24 && h.biBitCount != 32))
        return nullptr;
    int bpp = h.biBitCount / 8;
    // Keep the row arithmetic within int and a block within reach.
    if ((long long)width * bpp > 0x7FFFFFF0LL)
        return nullptr;
    unsigned long long size = (unsigned long long)StrideOf(width, bpp) * (unsigned long long)height;
    if (size > (1ULL << 34))
        return nullptr;
    BITMAPINFOHEADER* block = (BITMAPINFOHEADER*)calloc(1, sizeof(BITMAPINFOHEADER) + (size_t)size);
    if (!block)
        return nullptr;
    h.biSize = sizeof(BITMAPINFOHEADER);
    h.biWidth = width;
    h.biHeight = height;
    h.biCompression = BI_RGB;
    h.biSizeImage = 0;
    *block = h;
    return block;
}

// Frees the old block, so pointers from GetBits or GetInfo taken earlier are dead. Clearing
// m_pBits makes GetBits look behind the new header.
void CSthImageStd::ReplaceBlock(BITMAPINFOHEADER* block)
{
    free(m_pInfo);
    m_pInfo = block;
    m_pBits = nullptr;
}

int CSthImageStd::Create(const BITMAPINFOHEADER* info)
{
    if (!info)
        return 0;
    BITMAPINFOHEADER* saved = m_pInfo;
    // Lends the caller's header to NewBlock as its template. The own pointer must be back before
    // ReplaceBlock, which would otherwise free the caller's header.
    m_pInfo = const_cast<BITMAPINFOHEADER*>(info);
    BITMAPINFOHEADER* block = NewBlock(info->biWidth, info->biHeight);
    m_pInfo = saved;
    if (!block)
        return 0;
    // Reached only when the new block exists, so a failed Create keeps the old picture.
    ReplaceBlock(block);
    m_dAngle = 0;
    return 1;
}

// Clips rect to the picture and writes the clipped values back, so the caller learns what was
// copied. When nothing is left, the result is null and rect keeps its values.
CSthImage* CSthImageStd::CopyRect(RECT& rect) const
{
    if (!m_pInfo)
        return nullptr;
    int w = GetWidth(), h = GetHeight(), bpp = GetBytesPerPixel();
    RECT r = {std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0), std::min<LONG>(rect.right, w),
              std::min<LONG>(rect.bottom, h)};
    if (r.right <= r.left || r.bottom <= r.top)
        return nullptr;
    rect = r;
    // The cast needs CreateEmpty to return a class derived from CSthImageStd; overrides must keep
    // to that.
    CSthImageStd* copy = (CSthImageStd*)CreateEmpty();
    if (!copy)
        return nullptr;
    BITMAPINFOHEADER* block = NewBlock(r.right - r.left, r.bottom - r.top);
    if (!block) {
        copy->Release();
        return nullptr;
    }
    copy->ReplaceBlock(block);
    int cw = r.right - r.left, ch = r.bottom - r.top, cs = copy->GetStride();
    for (int y = 0; y < ch; y++) {
        // Top-down row r.top + y is memory row h - 1 - (r.top + y).
        const BYTE* src = GetBits() + (size_t)(h - 1 - (r.top + y)) * GetStride() + (size_t)r.left * bpp;
        memcpy(copy->GetBits() + (size_t)(ch - 1 - y) * cs, src, (size_t)cw * bpp);
    }
    copy->m_dAngle = m_dAngle;
    copy->m_pfnSampler = m_pfnSampler;
    return copy;
}

// Drops pixels and angle; the chosen sampler stays for the next picture.
int CSthImageStd::Destroy()
{
    free(m_pInfo);
    m_pInfo = nullptr;
    m_pBits = nullptr;
    m_dAngle = 0;
    return 1;
}

BOOL CSthImageStd::IsValid() const
{
    return m_pInfo != nullptr;
}

// Takes over info, which must then be memory from malloc or calloc unless Detach is called before
// the next change or the destructor. Null bits mean that the pixels follow the header.
int CSthImageStd::Attach(BITMAPINFOHEADER* info, BYTE* bits)
{
    // Attaching the present header again, perhaps with other bits, must not free it.
    if (info != m_pInfo)
        free(m_pInfo);
    m_pInfo = info;
    m_pBits = bits;
    m_dAngle = 0;
    return 1;
}

// Hands the memory back without freeing it; from here on it belongs to the caller, even if null
// was passed for the results.
int CSthImageStd::Detach(BITMAPINFOHEADER** info, BYTE** bits)
{
    if (info)
        *info = m_pInfo;
    if (bits)
        *bits = m_pBits;
    m_pInfo = nullptr;
    m_pBits = nullptr;
    m_dAngle = 0;
    return 1;
}

BITMAPINFOHEADER* CSthImageStd::GetInfo() const { return m_pInfo; }

// Points at the bottom row of the picture, since rows are stored bottom-up.
BYTE* CSthImageStd::GetBits() const
{
    if (m_pBits)
        return m_pBits;
    return m_pInfo ? (BYTE*)m_pInfo + sizeof(BITMAPINFOHEADER) : nullptr;
}

// Takes top-down coordinates. Outside the picture it returns an empty pixel, so callers can probe
// beyond the edge.
DWORD CSthImageStd::GetPixel(int x, int y) const
{
    int w = GetWidth(), h = GetHeight();
    if (!m_pInfo || x < 0 || y < 0 || x >= w || y >= h)
        return (DWORD)STH_ALPHA_EMPTY << 24;
    int bpp = GetBytesPerPixel();
    const BYTE* p = GetBits() + (size_t)(h - 1 - y) * GetStride() + (size_t)x * bpp;
    DWORD v = 0;
    // The highest byte goes in first: bytes 10, 20, 30, 0 give 0x001E140A. A 24-bit pixel leaves
    // the top byte 0.
    for (int c = bpp - 1; c >= 0; c--)
        v = (v << 8) | p[c];
    return v;
}

int CSthImageStd::GetHeight() const { return m_pInfo ? m_pInfo->biHeight : 0; }
int CSthImageStd::GetWidth() const { return m_pInfo ? m_pInfo->biWidth : 0; }
int CSthImageStd::GetBytesPerPixel() const { return m_pInfo ? m_pInfo->biBitCount / 8 : 0; }
int CSthImageStd::GetStride() const { return m_pInfo ? StrideOf(GetWidth(), GetBytesPerPixel()) : 0; }

// Only stores the number and returns the former one; no pixel is turned.
double CSthImageStd::SetAngle(double angle)
{
    double old = m_dAngle;
    m_dAngle = angle;
    return old;
}

double CSthImageStd::GetAngle() const { return m_dAngle; }

// Mode 1 turns clockwise, 2 and above make a half turn, and other values turn counter-clockwise.
// The half turn works in place and cannot fail; the quarter turns need a second block and return 0
// without memory.
int CSthImageStd::Rotate90(int mode)
{
    if (!m_pInfo)
        return 1;
    int w = GetWidth(), h = GetHeight(), bpp = GetBytesPerPixel(), stride = GetStride();
    BYTE* bits = GetBits();
    if (mode >= 2) {
        // A half turn: pixel (x, y) swaps with (w - 1 - x, h - 1 - y).
        BYTE tmp[4];
        for (int y = 0; y < (h + 1) / 2; y++) {
            int y2 = h - 1 - y;
            // The middle row of an odd height is its own partner, so only its left half is walked;
            // going further would swap the pixels back. With h = 5 that is row 2.
            int xEnd = y == y2 ? w / 2 : w;
            for (int x = 0; x < xEnd; x++) {
                BYTE* a = bits + (size_t)y * stride + (size_t)x * bpp;
                BYTE* b = bits + (size_t)y2 * stride + (size_t)(w - 1 - x) * bpp;
                memcpy(tmp, a, bpp);
                memcpy(a, b, bpp);
                memcpy(b, tmp, bpp);
            }
        }
        return 1;
    }
    // Width and height change places.
    BITMAPINFOHEADER* block = NewBlock(h, w);
    if (!block)
        return 0;
    BYTE* out = RowsOf(block);
    int os = StrideOf(h, bpp);
    // In top-down coordinates: clockwise out(X, Y) = in(Y, h - 1 - X),
    // counter-clockwise out(X, Y) = in(w - 1 - Y, X). Memory row of top-down
    // row Y in the output is w - 1 - Y, of row y in the input h - 1 - y.
    for (int Y = 0; Y < w; Y++) {
        BYTE* row = out + (size_t)(w - 1 - Y) * os;
        for (int X = 0; X < h; X++) {
            // Clockwise with w = 3 and h = 2, output (0, 0) reads input (0, 1): the bottom-left
            // pixel arrives at the top left.
            int sx = mode == 1 ? Y : w - 1 - Y;
            int sy = mode == 1 ? h - 1 - X : X;
            memcpy(row + (size_t)X * bpp, bits + (size_t)(h - 1 - sy) * stride + (size_t)sx * bpp, bpp);
        }
    }
    ReplaceBlock(block);
    // Scales the tangent by the old side ratio: w = 400, h = 200 and an angle of 45 degrees give
    // atan(0.5), about 26.6 degrees. The test keeps the division from meeting a width of 0.
    if (w > 0 && h > 0)
        m_dAngle = atan(tan(m_dAngle) * (double)h / (double)w);
    return 1;
}

// Turns the four corners to find the new size, then walks the target and looks up where each pixel
// comes from. Pictures that are not 32-bit and angles that are not finite are left as they are,
// with result 1.
int CSthImageStd::Rotate(double radians)
{
    if (!m_pInfo || GetBytesPerPixel() != 4 || !isfinite(radians))
        return 1;
    int w = GetWidth(), h = GetHeight();
    double c = cos(radians), s = sin(radians);
    // Corners relative to the pixel at the centre; an odd side splits unevenly, a width of 5 into
    // -2 and 3.
    double xs[2] = {(double)-(w / 2), (double)(w - w / 2)}, ys[2] = {(double)-(h / 2), (double)(h - h / 2)};
    double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
    for (double x : xs)
        for (double y : ys) {
            double tx = x * c - y * s, ty = x * s + y * c;
            minX = std::min(minX, tx), maxX = std::max(maxX, tx);
            minY = std::min(minY, ty), maxY = std::max(maxY, ty);
        }
    int W = (int)maxX - (int)minX, H = (int)maxY - (int)minY;
    int cx = w / 2, cy = h / 2, CX = W / 2, CY = H / 2;
    // The inverse of the turn used for the corners. Going from target to source gives each target
    // pixel a value, where the other direction would leave holes.
    BITMAPINFOHEADER* block = Remap(W, H, [&](int k, int n, double& sx, double& sy) {
        double dx = k - CX, dy = n - CY;
        sx = cx + dx * c + dy * s;
        sy = cy - dx * s + dy * c;
    });
    if (!block)
        return 0;
    ReplaceBlock(block);
    return 1;
}

// Each table needs 256 entries, as the byte value is the index. The alpha byte is left alone.
int CSthImageStd::ApplyTables(const BYTE* blue, const BYTE* green, const BYTE* red)
{
    const BYTE* tables[3] = {blue, green, red};
    EachPixel([&](BYTE* p) {
        for (int c = 0; c < 3; c++)
            p[c] = tables[c][p[c]];
    });
    return 1;
}

// The weights add up to 10: blue 50, green 100, red 200 give (600 + 600 + 50) / 10 = 125, and
// three bytes of 100 stay 100.
int CSthImageStd::ToGray()
{
    // Byte 0 is blue: red weighs 0.3, green 0.6, blue 0.1, in exact integer
    // arithmetic so that equal bytes stay as they are.
    EachPixel([](BYTE* p) { p[0] = p[1] = p[2] = (BYTE)((3 * p[2] + 6 * p[1] + p[0]) / 10); });
    return 1;
}

int CSthImageStd::Fill(COLORREF color)
{
    // COLORREF keeps red in the low byte, the pixel keeps blue there, so the channels are
    // regrouped: pure red 0x000000FF becomes 0x00FF0000. The alpha byte is 0, which marks the
    // pixels as picture data.
    DWORD v = (DWORD)GetBValue(color) | (DWORD)GetGValue(color) << 8 | (DWORD)GetRValue(color) << 16;
    EachPixel([v](BYTE* p) { memcpy(p, &v, 4); });
    return 1;
}

// Shifts each column vertically by factor times its x and adds the rows this needs: a width of 200
// and a factor of 0.1 or -0.1 add 20 rows.
int CSthImageStd::Shear(double factor)
{
    if (!m_pInfo || GetBytesPerPixel() != 4 || !isfinite(factor))
        return 1;
    int w = GetWidth(), h = GetHeight();
    double grow = fabs(trunc(w * factor));
    // Tested as a double, before the cast, since a value beyond int could not be converted.
    if (grow > 0x7FFFFFF0 - h)
        return 0;
    int k = (int)grow;
    // With a positive factor the rows are lifted by k so that none falls
    // below row 0.
    int lift = factor > 0 ? k : 0;
    BITMAPINFOHEADER* block = NewBlock(w, h + k);
    if (!block)
        return 0;
    BYTE* out = RowsOf(block);
    const BYTE* src = GetBits();
    int stride = GetStride();
    // Runs backwards from the target. With factor 0.1 and lift 20, column 0 finds source row 0 at
    // y = 20, while column 100 finds it at y = 10. Places outside the source become empty. The
    // stride serves both blocks because the width is unchanged.
    for (int y = 0; y < h + k; y++)
        for (int x = 0; x < w; x++)
            SampleNearest(out + (size_t)y * stride + x * 4, src, x, y + factor * x - lift, w, h, stride, 4,
                          kEmptyPixel);
    ReplaceBlock(block);
    return 1;
}

// Cuts away empty margins. FALSE means that nothing changed, whether the picture is wholly empty,
// has nothing to cut or memory ran out; rect is then not written.
BOOL CSthImageStd::TrimEmpty(RECT* rect)
{
    if (!m_pInfo || GetBytesPerPixel() != 4)
        return FALSE;
    int w = GetWidth(), h = GetHeight();
    // Content rows and columns, top-down.
    int firstRow = -1, lastRow = -1, firstCol = w, lastCol = -1;
    for (int ty = 0; ty < h; ty++) {
        const BYTE* p = GetBits() + (size_t)(h - 1 - ty) * GetStride();
        for (int x = 0; x < w; x++)
            if (p[x * 4 + 3] != STH_ALPHA_EMPTY) {
                if (firstRow < 0)
                    firstRow = ty;
                lastRow = ty;
                firstCol = std::min(firstCol, x);
                lastCol = std::max(lastCol, x);
            }
    }
    if (firstRow < 0)
        return FALSE;
    RECT r;
    // One empty row stays above and below the content where there is one: content in rows 10 to 49
    // gives top = 9 and bottom = 51, which is exclusive.
    r.top = firstRow > 0 ? firstRow - 1 : 0;
    r.bottom = lastRow < h - 1 ? lastRow + 2 : h;
    r.left = firstCol > 0 ? firstCol - 1 : 0;
    r.right = lastCol < w - 1 ? lastCol + 1 : w;
    if (r.left == 0 && r.top == 0 && r.right == w && r.bottom == h)
        return FALSE;
    int nw = r.right - r.left, nh = r.bottom - r.top;
    BITMAPINFOHEADER* block = NewBlock(nw, nh);
    if (!block)
        return FALSE;
    int ns = StrideOf(nw, 4);
    for (int y = 0; y < nh; y++)
        memcpy(RowsOf(block) + (size_t)(nh - 1 - y) * ns,
               GetBits() + (size_t)(h - 1 - (r.top + y)) * GetStride() + (size_t)r.left * 4, (size_t)nw * 4);
    ReplaceBlock(block);
    // In top-down coordinates of the former picture, so left and top tell how far the new corner
    // has moved.
    if (rect)
        *rect = r;
    return TRUE;
}

int CSthImageStd::Scale(double factor)
{
    if (!m_pInfo || !(factor > 0) || !isfinite(factor))
        return 1;
    // Sizes are truncated and checked as doubles, so the casts below stay within int. A small
    // factor can give a side of 0, for which Resample writes nothing.
    double nw = trunc(GetWidth() * factor), nh = trunc(GetHeight() * factor);
    if (nw > 0x7FFFFFF || nh > 0x7FFFFFF)
        return 0;
    BITMAPINFOHEADER* block = NewBlock((int)nw, (int)nh);
    if (!block)
        return 0;
    // Done only once the block exists, so a failed allocation leaves the alpha marks untouched.
    // Marks other than empty are not carried into the scaled picture.
    NormalizeAlpha();
    Resample(RowsOf(block), (int)nw, (int)nh, StrideOf((int)nw, GetBytesPerPixel()), GetBits(), GetWidth(),
             GetHeight(), GetStride(), GetBytesPerPixel(), kEmptyPixel);
    ReplaceBlock(block);
    return 1;
}

// Only the width decides: a narrower target averages blocks through ReduceBox, otherwise the
// nearest source pixel is repeated. def matters only when reducing. Both buffers must use the same
// row order.
int CSthImageStd::Resample(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                           int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def)
{
    if (width < sourceWidth)
        return ReduceBox(target, width, height, stride, source, sourceWidth, sourceHeight, sourceStride,
                         bytesPerPixel, def);
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 1;
    for (int j = 0; j < height; j++) {
        // Doubling 4 rows to 8 reads rows 0, 0, 1, 1, 2, 2, 3, 3. The product is 64-bit because
        // two large sides would overflow int.
        const BYTE* srow = source + (size_t)((long long)j * sourceHeight / height) * sourceStride;
        BYTE* trow = target + (size_t)j * stride;
        for (int i = 0; i < width; i++)
            memcpy(trow + (size_t)i * bytesPerPixel,
                   srow + (size_t)((long long)i * sourceWidth / width) * bytesPerPixel, bytesPerPixel);
    }
    return 1;
}

int CSthImageStd::ReduceBox(BYTE* target, int width, int height, int stride, const BYTE* source, int sourceWidth,
                            int sourceHeight, int sourceStride, int bytesPerPixel, const BYTE* def)
{
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return 1;
    bool alpha = bytesPerPixel == 4;
    for (int j = 0; j < height; j++) {
        int y0 = (int)((long long)j * sourceHeight / height), y1 = (int)((long long)(j + 1) * sourceHeight / height);
        BYTE* t = target + (size_t)j * stride;
        for (int i = 0; i < width; i++, t += bytesPerPixel) {
            // Neighbouring blocks share their border, so no source column is lost or counted
            // twice: 10 columns onto 3 give 0..3, 3..6 and 6..10, ends exclusive.
            int x0 = (int)((long long)i * sourceWidth / width), x1 = (int)((long long)(i + 1) * sourceWidth / width);
            unsigned long long sum[3] = {0, 0, 0}, count = 0;
            for (int y = y0; y < y1; y++) {
                const BYTE* p = source + (size_t)y * sourceStride + (size_t)x0 * bytesPerPixel;
                for (int x = x0; x < x1; x++, p += bytesPerPixel) {
                    // Empty pixels stay out of sum and count, so their colour does not bleed into
                    // the edge of the picture. One pixel with data is enough to make the target
                    // pixel count as data.
                    if (alpha && p[3] == STH_ALPHA_EMPTY)
                        continue;
                    sum[0] += p[0], sum[1] += p[1], sum[2] += p[2];
                    count++;
                }
            }
            if (count) {
                for (int c = 0; c < 3; c++)
                    t[c] = (BYTE)(sum[c] / count);
                if (alpha)
                    t[3] = 0;
            } else if (alpha && def) {
                // Only the alpha byte is set; the colour bytes keep what the target held, which is
                // zero in a fresh block.
                t[3] = def[3];
            }
        }
    }
    return 1;
}

int CSthImageStd::PadWidth96()
{
    if (!m_pInfo || GetBytesPerPixel() != 4 || GetWidth() <= 0)
        return 1;
    int w = GetWidth(), h = GetHeight();
    // Rounds the width up to a multiple of 96 and enlarges the height in proportion, then to a
    // multiple of 4: 100 by 55 becomes W = 192, H1 = 105 and H = 108, which leaves 3 rows of
    // padding.
    int W = (w + 95) / 96 * 96;
    int H1 = (int)((double)h * W / w);
    int H = (std::max(h, H1) + 3) & ~3;
    W = (W + 3) & ~3;
    BITMAPINFOHEADER* block = NewBlock(W, H);
    if (!block)
        return 0;
    NormalizeAlpha();
    // The rows above the picture stay zero.
    Resample(RowsOf(block), W, H1, W * 4, GetBits(), w, h, GetStride(), 4, kEmptyPixel);
    ReplaceBlock(block);
    return 1;
}

// Draws into the existing pixels with both top-left corners together. Target pixels beyond the
// zoomed source keep their content.
int CSthImageStd::DrawZoomed(const CSthImage* source, int percent)
{
    if (!m_pInfo || !source || !source->IsValid() || percent <= 0 || GetBytesPerPixel() != 4 ||
        source->GetBytesPerPixel() != 4)
        return 1;
    // Source pixels per target pixel: 50 percent gives 2, 200 percent gives 0.5. Up to 1 a single
    // pixel is copied, above that a block is averaged.
    double q = 100.0 / percent;
    int sw = source->GetWidth(), sh = source->GetHeight(), ss = source->GetStride();
    int tw = GetWidth(), th = GetHeight(), ts = GetStride();
    int cols = std::min(tw, (int)(sw / q)), rows = std::min(th, (int)(sh / q));
    const BYTE* sbits = source->GetBits();
    BYTE* tbits = GetBits();
    for (int j = 0; j < rows; j++) {
        BYTE* t = tbits + (size_t)(th - 1 - j) * ts;
        for (int i = 0; i < cols; i++, t += 4) {
            if (q <= 1) {
                int sx = (int)(q * i), sy = (int)(q * j);
                memcpy(t, sbits + (size_t)(sh - 1 - sy) * ss + (size_t)sx * 4, 4);
                continue;
            }
            // At 40 percent q is 2.5, so the blocks alternate between 2 and 3 columns: 0..2, then
            // 2..5. The limit keeps the last one inside the source.
            int x0 = (int)(q * i), x1 = std::min(sw, (int)(q * (i + 1)));
            int y0 = (int)(q * j), y1 = std::min(sh, (int)(q * (j + 1)));
            unsigned sum[3] = {0, 0, 0}, count = 0;
            for (int y = y0; y < y1; y++) {
                const BYTE* p = sbits + (size_t)(sh - 1 - y) * ss + (size_t)x0 * 4;
                for (int x = x0; x < x1; x++, p += 4)
                    if (p[3] != STH_ALPHA_EMPTY)
                        sum[0] += p[0], sum[1] += p[1], sum[2] += p[2], count++;
            }
            if (count) {
                for (int c = 0; c < 3; c++)
                    t[c] = (BYTE)(sum[c] / count);
                t[3] = 0;
            } else {
                memcpy(t, kEmptyPixel, 4);   // a block without picture data shows as empty
            }
        }
    }
    return 1;
}

// Clears each alpha mark except the empty one, so hidden pixels become visible again.
int CSthImageStd::NormalizeAlpha()
{
    EachPixel([](BYTE* p) {
        if (p[3] != STH_ALPHA_EMPTY)
            p[3] = 0;
    });
    return 1;
}

// Overwrites empty marks too, so with 0 the whole picture counts as data, as ReloadFromMapFile
// needs.
int CSthImageStd::SetAlpha(BYTE alpha)
{
    EachPixel([alpha](BYTE* p) { p[3] = alpha; });
    return 1;
}

int CSthImageStd::CopyFrom(const CSthImage* other)
{
    if (!other || !other->IsValid() || !Create(other->GetInfo()))
        return 0;
    // One copy suffices because Create has just made the same size and depth, hence the same
    // stride. The angle stays at the 0 that Create set.
    memcpy(GetBits(), other->GetBits(), (size_t)other->GetStride() * other->GetHeight());
    return 1;
}

// Fills this picture with a reduced copy and leaves the source unchanged, alpha marks included,
// unlike Scale. SearchLevel uses it for its coarse pictures: a side of 800 at factor 1/16 becomes
// 50. Unusable input returns 0.
int CSthImageStd::CreateScaled(const CSthImage* source, double factor)
{
    if (!source || !source->IsValid() || source->GetBytesPerPixel() != 4 || !(factor > 0) || !isfinite(factor))
        return 0;
    BITMAPINFOHEADER h = *source->GetInfo();
    h.biWidth = (LONG)(h.biWidth * factor);
    h.biHeight = (LONG)(h.biHeight * factor);
    if (!Create(&h))
        return 0;
    ReduceBox(GetBits(), GetWidth(), GetHeight(), GetStride(), source->GetBits(), source->GetWidth(),
              source->GetHeight(), source->GetStride(), 4, kEmptyPixel);
    return 1;
}

// Accepts only 24 as the wanted depth and only a 32-bit picture. The alpha byte is dropped, and
// with it the marks for empty and hidden pixels.
BOOL CSthImageStd::ConvertTo24(int bits)
{
    if (bits != 24 || !m_pInfo || GetBytesPerPixel() != 4)
        return FALSE;
    int w = GetWidth(), h = GetHeight();
    BITMAPINFOHEADER* block = NewBlock(w, h, 24);
    if (!block)
        return FALSE;
    int os = StrideOf(w, 3);
    // Rows are converted one by one because the two depths have different strides; both stay
    // bottom-up.
    for (int y = 0; y < h; y++) {
        const BYTE* p = GetBits() + (size_t)y * GetStride();
        BYTE* o = RowsOf(block) + (size_t)y * os;
        for (int x = 0; x < w; x++, p += 4, o += 3)
            o[0] = p[0], o[1] = p[1], o[2] = p[2];
    }
    ReplaceBlock(block);
    return TRUE;
}

// Returns the former mode: 0 nearest, 1 bilinear, 2 bicubic, or 255 when the sampler is none of
// these. A mode outside 0 to 2 changes nothing, so it can be used to ask.
int CSthImageStd::SetInterpolation(int mode)
{
    static const STHSAMPLER samplers[3] = {SampleNearest, SampleBilinear, SampleBicubic};
    int current = 255;
    for (int i = 0; i < 3; i++)
        if (m_pfnSampler == samplers[i])
            current = i;
    if (mode >= 0 && mode < 3)
        m_pfnSampler = samplers[mode];
    return current;
}

// Makes pictures derived from a fast one, such as those of CopyRect and SearchLevel, fast ones as
// well.
CSthImage* CSthImageMmx::CreateEmpty() const
{
    return new (std::nothrow) CSthImageMmx;
}

CSthImageMmx::~CSthImageMmx() {}

// Whether the processor has the vector instructions of the fast variant,
// asked once when the library is loaded: leaf 0 gives the highest leaf,
// leaf 1 the feature bits (MMX bit 23, SSE2 bit 26 of EDX).
static bool HasFastVector()
{
    unsigned a, b, c, d;
    if (!__get_cpuid(0, &a, &b, &c, &d) || a == 0)
        return false;
    if (!__get_cpuid(1, &a, &b, &c, &d))
        return false;
    return (d & (1u << 23)) && (d & (1u << 26));
}

// False until this initialiser has run, so a picture created earlier during static initialisation
// gets the plain variant.
static const bool s_bFast = HasFastVector();

// Chooses the variant by processor. The caller owns the picture and gives it back through Release;
// null means no memory.
extern "C" CSthImage* CreateSthImage()
{
    if (s_bFast)
        return new (std::nothrow) CSthImageMmx;
    return new (std::nothrow) CSthImageStd;
}

// Gives the plain variant whatever the processor offers.
extern "C" CSthImage* CreateSthImageStd()
{
    return new (std::nothrow) CSthImageStd;
}
