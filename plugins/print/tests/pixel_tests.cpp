#include <gtest/gtest.h>
#include <imgutil.h>
#include <pixelops.h>
#include <psimage.h>
#include <ijl15.h>
#include <math.h>
#include <thread>
#include <stdio.h>
#include <string.h>
#include <memory>
#include <algorithm>
#include <string>
#include <vector>

namespace {

// A 32-bit picture whose pixel at (x, y from the top) is x + 16 * y, in a
// DIB section; rows stored bottom first.
HBITMAP NumberedDib(int w, int h, int bits = 32)
{
    void* p = nullptr;
    HBITMAP bitmap = CreateDib(nullptr, w, h, bits, &p);
    DWORD stride = DibStride(w, bits);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE* px = (BYTE*)p + (size_t)(h - 1 - y) * stride + (size_t)x * (bits / 8);
            px[0] = (BYTE)(x + 16 * y);
            px[1] = (BYTE)(100 + y);
            px[2] = (BYTE)(200 + x);
            if (bits == 32)
                px[3] = 7;
        }
    return bitmap;
}

// The first colour byte of the pixel at (x, y from the top).
int NumberAt(HBITMAP bitmap, int x, int y)
{
    DIBSECTION dib;
    GetObjectA(bitmap, sizeof dib, &dib);
    int h = dib.dsBmih.biHeight;
    const BYTE* p = (const BYTE*)dib.dsBm.bmBits + (size_t)(h - 1 - y) * dib.dsBm.bmWidthBytes +
                    (size_t)x * (dib.dsBmih.biBitCount / 8);
    return p[0];
}

SIZE SizeOf(HBITMAP bitmap)
{
    BITMAP bm = {};
    GetObjectA(bitmap, sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
}

}  // namespace

TEST(Pixels, QuarterAndHalfTurns)
{
    // 3 x 2 picture, 24 bits; after a clockwise quarter turn the top row of
    // the 2 x 3 result reads the left column from the bottom up.
    const int w = 3, h = 2;
    std::vector<BYTE> src(DibStride(w, 24) * h), dst(DibStride(h, 24) * w);
    auto at = [](std::vector<BYTE>& v, int stride, int rows, int x, int y) {
        return &v[(size_t)(rows - 1 - y) * stride + x * 3];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            at(src, DibStride(w, 24), h, x, y)[0] = (BYTE)(10 * y + x);
    struct Case {
        int direction;
        int expected[3][2];  // [y][x] of the result, x + 10 * y of the source
    } cases[] = {
        {3, {{10, 0}, {11, 1}, {12, 2}}},
        {1, {{2, 12}, {1, 11}, {0, 10}}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(QuarterTurnCopy(dst.data(), 3, w, h, src.data(), 3, c.direction), 1);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(at(dst, DibStride(h, 24), w, x, y)[0], c.expected[y][x]) << c.direction << x << y;
    }
    EXPECT_EQ(QuarterTurnCopy(dst.data(), 3, w, h, src.data(), 3, 2), 0);

    ASSERT_EQ(HalfTurnInPlace(src.data(), 3, w, h), 1);
    const int half[2][3] = {{12, 11, 10}, {2, 1, 0}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            EXPECT_EQ(at(src, DibStride(w, 24), h, x, y)[0], half[y][x]);
}

TEST(Pixels, WidenNarrowAndFourthByte)
{
    const int w = 3, h = 2;
    std::vector<BYTE> block((size_t)w * h * 4, 0xEE);
    DWORD packed = DibStride(w, 24);
    for (int r = 0; r < h; ++r)
        for (int i = 0; i < w * 3; ++i)
            block[r * packed + i] = (BYTE)(r * 40 + i);
    WidenInPlace(block.data(), w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x) {
            const BYTE* p = &block[(size_t)(r * w + x) * 4];
            EXPECT_EQ(p[0], r * 40 + x * 3);
            EXPECT_EQ(p[2], r * 40 + x * 3 + 2);
            EXPECT_EQ(p[3], 0);
        }
    block[3] = 9;
    ClearFourthByte(block.data(), w, h);
    EXPECT_EQ(block[3], 0);

    // 24 -> 32 -> 24 gives the rows back.
    BITMAPINFOHEADER header = {sizeof header, w, h, 1, 24, BI_RGB};
    BYTE* pixels = (BYTE*)malloc(packed * h);
    for (DWORD i = 0; i < packed * h; ++i)
        pixels[i] = (BYTE)(i % 4 == 3 && i % packed >= (DWORD)w * 3 ? 0 : i);
    std::vector<BYTE> original(pixels, pixels + packed * h);
    ASSERT_TRUE(Widen24To32(&header, &pixels));
    EXPECT_EQ(header.biBitCount, 32);
    EXPECT_EQ(header.biSizeImage, (DWORD)w * h * 4);
    BITMAPINFOHEADER narrow;
    BYTE* back = nullptr;
    ASSERT_TRUE(Narrow32To24(&header, pixels, &narrow, &back));
    EXPECT_EQ(narrow.biBitCount, 24);
    for (int r = 0; r < h; ++r)
        EXPECT_EQ(memcmp(back + r * packed, &original[r * packed], w * 3), 0) << r;
    EXPECT_FALSE(Narrow32To24(&narrow, back, &header, &pixels));  // 24 bits in
    free(pixels);
    free(back);
}

TEST(Pixels, QuarterTurnBitmapByDepth)
{
    for (int bits : {8, 24, 32}) {
        HBITMAP source = NumberedDib(5, 3, bits == 8 ? 24 : bits);
        if (bits == 8) {  // an 8-bit copy with a grey colour table
            struct {
                BITMAPINFOHEADER h;
                RGBQUAD c[256];
            } info = {{sizeof(BITMAPINFOHEADER), 5, 3, 1, 8, BI_RGB}};
            for (int i = 0; i < 256; ++i)
                info.c[i] = {(BYTE)i, (BYTE)i, (BYTE)i, 0};
            void* p = nullptr;
            HBITMAP eight = CreateDIBSection(nullptr, (BITMAPINFO*)&info, DIB_RGB_COLORS, &p, nullptr, 0);
            for (int y = 0; y < 3; ++y)
                for (int x = 0; x < 5; ++x)
                    ((BYTE*)p)[(2 - y) * DibStride(5, 8) + x] = (BYTE)(x + 16 * y);
            DeleteObject(source);
            source = eight;
        }
        HBITMAP turned = QuarterTurnBitmap(source);
        ASSERT_NE(turned, nullptr) << bits;
        EXPECT_EQ(SizeOf(turned).cx, 3);
        EXPECT_EQ(SizeOf(turned).cy, 5);
        // Clockwise: the result's (x, y) is the source's (y, h - 1 - x).
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(NumberAt(turned, x, y), y + 16 * (2 - x)) << bits << " " << x << "," << y;
        DeleteObject(turned);
        DeleteObject(source);
    }
    HBITMAP sixteen = NumberedDib(4, 4, 16);
    EXPECT_EQ(QuarterTurnBitmap(sixteen), nullptr);
    DeleteObject(sixteen);
}

// The transform tells a picture changed in place from a failure.
TEST(Pixels, TransformSaysInPlaceNewOrFailed)
{
    const int w = 3, h = 2;
    void* p = nullptr;
    HBITMAP section = CreateDib(nullptr, w, h, 32, &p);
    BYTE* bits = (BYTE*)p;
    DWORD packed = DibStride(w, 24);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; ++x)
            bits[r * packed + x * 3] = (BYTE)(x + 10 * r);

    TRANSFORMPARAM quarter = {32, 3, 0};
    HBITMAP turned = TransformBitmap32(section, &quarter);
    ASSERT_NE(turned, nullptr);
    ASSERT_NE(turned, section);
    EXPECT_EQ(SizeOf(turned).cx, h);
    EXPECT_EQ(SizeOf(turned).cy, w);
    DeleteObject(turned);

    TRANSFORMPARAM widen = {32, 0, 1};
    EXPECT_EQ(TransformBitmap32(section, &widen), section);
    EXPECT_EQ(bits[4], 1);  // pixel 1 of the bottom row, widened
    EXPECT_EQ(bits[7], 0);

    TRANSFORMPARAM bad = {32, 5, 0};
    SetLastError(0);
    EXPECT_EQ(TransformBitmap32(section, &bad), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    TRANSFORMPARAM fine = {24, 0, 0};
    EXPECT_EQ(TransformBitmap32(nullptr, &fine), nullptr);
    DeleteObject(section);
}

TEST(Geometry, FitAndFill)
{
    struct Case {
        RECT frame, picture;
        RECT fitDest;
        double fitScale;
        RECT fillSource;
        double fillScale;
    } cases[] = {
        // A 4:3 picture in a square cell: bands above and below, or its sides cut.
        {{0, 0, 100, 100}, {0, 0, 400, 300}, {0, 13, 100, 88}, 0.25, {50, 0, 350, 300}, 1.0 / 3},
        // A portrait picture in a landscape cell.
        {{10, 20, 210, 120}, {0, 0, 300, 600}, {85, 20, 135, 120}, 1.0 / 6, {0, 225, 300, 375}, 2.0 / 3},
        // Same aspect: fills exactly both ways.
        {{0, 0, 80, 60}, {0, 0, 800, 600}, {0, 0, 80, 60}, 0.1, {0, 0, 800, 600}, 0.1},
    };
    for (const Case& c : cases) {
        RECT d, s;
        EXPECT_DOUBLE_EQ(FitImageRect(c.frame, c.picture, &d, &s), c.fitScale);
        EXPECT_TRUE(EqualRect(&d, &c.fitDest)) << d.left << "," << d.top << "," << d.right << "," << d.bottom;
        EXPECT_TRUE(EqualRect(&s, &c.picture));
        EXPECT_DOUBLE_EQ(FillImageRect(c.frame, c.picture, &d, &s), c.fillScale);
        EXPECT_TRUE(EqualRect(&d, &c.frame));
        EXPECT_TRUE(EqualRect(&s, &c.fillSource)) << s.left << "," << s.top << "," << s.right << "," << s.bottom;
    }
    RECT empty = {0, 0, 0, 10}, d, s;
    EXPECT_EQ(FitImageRect(empty, cases[0].picture, &d, &s), 0);
    EXPECT_EQ(MmToPixels(210, 300), 2480);
    EXPECT_EQ(MmToPixels(25.4, 600), 600);
    EXPECT_DOUBLE_EQ(PixelsToMm(300, 300), 25.4);
    EXPECT_EQ(ScaleToPixels(0.5, 301), 150);
}

TEST(Drawing, ScaleToFitNeverEnlarges)
{
    struct Case {
        int w, h, fitW, fitH;
    } cases[] = {{1600, 1200, 800, 600}, {640, 480, 640, 480}, {1000, 2000, 400, 800}};
    for (const Case& c : cases) {
        HBITMAP source = CreateDib(nullptr, c.w, c.h, 32, nullptr);
        int w = 0, h = 0;
        HBITMAP fitted = ScaleBitmapToFit(source, 800, 800, 0, &w, &h);
        ASSERT_NE(fitted, nullptr);
        EXPECT_EQ(w, c.fitW);
        EXPECT_EQ(h, c.fitH);
        EXPECT_EQ(SizeOf(fitted).cx, c.fitW);
        DeleteObject(fitted);
        DeleteObject(source);
    }
}

namespace {
// The destination tops of a metafile's StretchDIBits records, in order.
int CALLBACK NoteStretchRecord(HDC, HANDLETABLE*, const ENHMETARECORD* record, int, LPARAM tops)
{
    if (record->iType == EMR_STRETCHDIBITS)
        ((std::vector<int>*)tops)->push_back(((const EMRSTRETCHDIBITS*)record)->yDest);
    return 1;
}

std::vector<int> StretchRecordTops(HENHMETAFILE emf)
{
    std::vector<int> tops;
    EnumEnhMetaFile(nullptr, emf, NoteStretchRecord, &tops, nullptr);
    return tops;
}
}  // namespace

// Large pictures reach the device in bands of at most 15 MiB, from the top
// down, also when each band is shrunk in memory first.
TEST(Drawing, BandsOfLargePictures)
{
    struct Case {
        int w, h, bands;
    } cases[] = {{6000, 4000, 7}, {2100, 2000, 2}, {1000, 1000, 1}};
    for (const Case& c : cases) {
        BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), c.w, c.h, 1, 32, BI_RGB}};
        std::unique_ptr<BYTE[]> pixels(new BYTE[(size_t)c.w * c.h * 4]());
        for (BOOL prescale : {FALSE, TRUE}) {
            HDC emfDc = CreateEnhMetaFileA(nullptr, nullptr, nullptr, nullptr);
            RECT dst = {0, 0, c.w / 10, c.h / 10}, src = {0, 0, c.w, c.h};
            EXPECT_GT(StretchDibBanded(emfDc, dst, src, pixels.get(), &info, DIB_RGB_COLORS, SRCCOPY, TRUE, FALSE,
                                       prescale),
                      0);
            HENHMETAFILE emf = CloseEnhMetaFile(emfDc);
            std::vector<int> tops = StretchRecordTops(emf);
            EXPECT_EQ((int)tops.size(), c.bands) << c.w << "x" << c.h << " prescale " << prescale;
            EXPECT_TRUE(std::is_sorted(tops.begin(), tops.end())) << c.w << "x" << c.h;
            DeleteEnhMetaFile(emf);
        }
    }
}

// Banded drawing gives the same pixels as one call, drawn directly, shrunk
// in memory first or sent as 24-bit pixels.
TEST(Drawing, BandsDrawWhatOneCallDraws)
{
    const int w = 2100, h = 2000;
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB}};
    std::vector<DWORD> pixels((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[(size_t)y * w + x] = (DWORD)((y * 7) << 8 | (x * 3 & 0xFF));
    RECT dst = {0, 0, w / 10, h / 10}, src = {0, 0, w, h};
    struct Way {
        BOOL narrow, prescale;
    } ways[] = {{FALSE, FALSE}, {FALSE, TRUE}, {TRUE, TRUE}};
    for (const Way& way : ways) {
        std::vector<DWORD> results[2];
        for (int banded = 0; banded < 2; ++banded) {
            HDC dc = CreateCompatibleDC(nullptr);
            void* out = nullptr;
            HBITMAP target = CreateDib(dc, w / 10, h / 10, 32, &out);
            HGDIOBJ old = SelectObject(dc, target);
            SetStretchBltMode(dc, COLORONCOLOR);
            EXPECT_GT(StretchDibBanded(dc, dst, src, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY, banded,
                                       way.narrow, way.prescale),
                      0);
            GdiFlush();
            results[banded].assign((DWORD*)out, (DWORD*)out + (w / 10) * (h / 10));
            SelectObject(dc, old);
            DeleteObject(target);
            DeleteDC(dc);
        }
        EXPECT_EQ(results[0], results[1]) << "narrow " << way.narrow << " prescale " << way.prescale;
        // The picture arrived at all.
        EXPECT_TRUE(std::any_of(results[1].begin(), results[1].end(), [](DWORD p) { return (p & 0xFFFFFF) != 0; }));
    }
}

// A part of a bottom-up picture is the one counted from the picture's top
// (a part off the middle shows where it is taken from), in one call or in
// bands, at its size or shrunk in memory first.
TEST(Drawing, PartCountedFromTheTop)
{
    const int w = 2100, h = 2000;   // two bands
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB}};
    // Row y from the top in red and green, the column's low bits in blue.
    std::vector<DWORD> pixels((size_t)w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            pixels[(size_t)(h - 1 - y) * w + x] = (DWORD)(y << 8 | (x & 0xFF));
    const RECT src = {100, 300, 400, 700};
    struct Case {
        int dw, dh;
        BOOL banded, prescale;
    } cases[] = {{300, 400, FALSE, FALSE}, {300, 400, TRUE, FALSE}, {150, 200, FALSE, TRUE}, {150, 200, TRUE, TRUE}};
    for (const Case& c : cases) {
        HDC dc = CreateCompatibleDC(nullptr);
        void* out = nullptr;
        HBITMAP target = CreateDib(dc, c.dw, c.dh, 32, &out);
        HGDIOBJ old = SelectObject(dc, target);
        SetStretchBltMode(dc, COLORONCOLOR);
        RECT dst = {0, 0, c.dw, c.dh};
        EXPECT_GT(StretchDibBanded(dc, dst, src, pixels.data(), &info, DIB_RGB_COLORS, SRCCOPY, c.banded, FALSE,
                                   c.prescale),
                  0);
        GdiFlush();
        int wrong = 0, firstRow = -1, lastRow = -1;
        for (int y = 0; y < c.dh; ++y) {
            DWORD p = ((const DWORD*)out)[(size_t)(c.dh - 1 - y) * c.dw];
            int row = (int)(p >> 8 & 0xFFFF);
            wrong += row < src.top || row >= src.bottom;
            if (c.dw == src.right - src.left)
                wrong += row != src.top + y || (p & 0xFF) != (DWORD)(src.left & 0xFF);
            lastRow = row;
            if (y == 0)
                firstRow = row;
        }
        EXPECT_EQ(wrong, 0) << c.dw << "x" << c.dh << " banded " << c.banded << ": rows " << firstRow << " to "
                            << lastRow;
        SelectObject(dc, old);
        DeleteObject(target);
        DeleteDC(dc);
    }
}

// A shrunk picture averages only the pixels that are not masked.
TEST(Drawing, ShrinkLeavesMaskedPixelsOut)
{
    // 4 x 2 source shrunk to 2 x 1: the left area has two masked pixels.
    const DWORD masked = 0xFF000000;
    DWORD source[8] = {
        0x00000010 | masked, 0x00000020, 0x00101010, 0x00303030,  // bottom row
        0x00000040,          0x00000060 | masked, 0x00202020, 0x00404040,
    };
    BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), 4, 2, 1, 32, BI_RGB}};
    HDC dc = CreateCompatibleDC(nullptr);
    void* out = nullptr;
    HBITMAP target = CreateDib(dc, 2, 1, 32, &out);
    HGDIOBJ old = SelectObject(dc, target);
    RECT dst = {0, 0, 2, 1}, src = {0, 0, 4, 2};
    ASSERT_TRUE(DrawDibShrunk(dc, dst, src, source, &info, DIB_RGB_COLORS, SRCCOPY));
    GdiFlush();
    const DWORD* result = (const DWORD*)out;
    EXPECT_EQ(result[0] & 0xFFFFFF, 0x000030u);  // (0x20 + 0x40) / 2
    EXPECT_EQ(result[1] & 0xFFFFFF, 0x282828u);
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteDC(dc);
}

namespace {

// ASCII base-85 text back to bytes (white space skipped, "z" for four
// zeros, a short last group); false on anything else.
bool FromBase85(const std::string& text, std::vector<BYTE>* out)
{
    out->clear();
    unsigned long long v = 0;
    int n = 0;
    for (char c : text) {
        if (c == ' ' || c == '\n')
            continue;
        if (c == 'z' && n == 0) {
            out->insert(out->end(), 4, 0);
            continue;
        }
        if (c < '!' || c > 'u')
            return false;
        v = v * 85 + (c - '!');
        if (++n == 5) {
            for (int i = 3; i >= 0; --i)
                out->push_back((BYTE)(v >> (8 * i)));
            v = 0;
            n = 0;
        }
    }
    if (n == 1)
        return false;
    if (n) {
        for (int i = n; i < 5; ++i)
            v = v * 85 + 84;
        for (int i = 3; i > 4 - n; --i)
            out->push_back((BYTE)(v >> (8 * i)));
    }
    return true;
}

}  // namespace

// A picture goes to a PostScript printer as its RGB bytes, rows from the
// top, whatever its depth, row order and the part taken; a part twice the
// device rectangle's size goes halved, each pixel the second of its two
// (the one nearest its centre). The slices made on several threads join
// without a seam, a last group may be short, and no line is too long or
// starts like a comment.
TEST(PostScriptImage, RowsGoOutAsRgbFromTheTop)
{
    struct Case {
        int w, h, bits;
        bool topDown;
        RECT part;
        int halved;   // 1: device pixels = part's pixels; 2: half as many
    } cases[] = {
        {5, 3, 24, false, {0, 0, 5, 3}, 1},               // 45 bytes: one byte in the last group
        {7, 5, 32, true, {2, 1, 6, 4}, 1},                // a part of a top-down picture
        {8, 6, 32, false, {0, 0, 8, 6}, 2},
        {2000, 1100, 32, false, {0, 0, 2000, 1100}, 1},   // two slices
        {2001, 1501, 24, false, {1, 0, 2000, 1501}, 1},   // three slices, row padding, a short last group
        {4000, 3000, 32, false, {0, 0, 4000, 3000}, 2},   // a camera picture halved, four slices
    };
    for (const Case& c : cases) {
        DWORD stride = DibStride(c.w, c.bits);
        std::vector<BYTE> pixels((size_t)stride * c.h, 0xEE);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                BYTE* p = &pixels[(size_t)(c.topDown ? y : c.h - 1 - y) * stride + (size_t)x * (c.bits / 8)];
                p[0] = (BYTE)(x * 7 + y);
                p[1] = (BYTE)(y * 3);
                p[2] = (BYTE)(x ^ y);
            }
        BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), c.w, c.topDown ? -c.h : c.h, 1, (WORD)c.bits, BI_RGB}};
        int pw = (c.part.right - c.part.left) / c.halved, ph = (c.part.bottom - c.part.top) / c.halved;
        RECT device = {10, 20, 10 + pw, 20 + ph};
        PostScriptImage image;
        ASSERT_TRUE(EncodePostScriptImage(device, &info, pixels.data(), c.part, &image)) << c.w << "x" << c.h;
        std::string text;
        for (const std::string& piece : image.pieces)
            text += piece;
        char expectHead[128];
        snprintf(expectHead, sizeof expectHead, "10 20 translate %d %d scale", pw, ph);
        EXPECT_NE(text.find(expectHead), std::string::npos) << c.w << "x" << c.h;
        snprintf(expectHead, sizeof expectHead, "/Width %d /Height %d ", pw, ph);
        EXPECT_NE(text.find(expectHead), std::string::npos) << c.w << "x" << c.h;
        size_t begin = text.find(">> image\n"), end = text.find("~>");
        ASSERT_NE(begin, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(text.substr(end), "~>\ngrestore\n");
        begin += 9;
        std::vector<BYTE> got;
        ASSERT_TRUE(FromBase85(text.substr(begin, end - begin), &got)) << c.w << "x" << c.h;
        std::vector<BYTE> expected;
        for (int j = 0; j < ph; ++j)
            for (int i = 0; i < pw; ++i) {
                int x = c.part.left + i * c.halved + c.halved - 1, y = c.part.top + j * c.halved + c.halved - 1;
                expected.insert(expected.end(), {(BYTE)(x ^ y), (BYTE)(y * 3), (BYTE)(x * 7 + y)});
            }
        EXPECT_TRUE(got == expected) << c.w << "x" << c.h << ": " << got.size() << " bytes, " << expected.size()
                                     << " expected";
        size_t longest = 0, comments = 0;
        for (size_t at = 0; at < text.size();) {
            size_t next = text.find('\n', at);
            longest = std::max(longest, next - at);
            comments += text[at] == '%';
            at = next + 1;
        }
        EXPECT_LE(longest, 255u);
        EXPECT_EQ(comments, 0u);
    }
}

// Compressed, the picture goes as bands of JPEG data, each placed on its
// share of the device rectangle; decoded again they are the pixels the
// samples would have carried, within what a print can show (40 dB).
TEST(PostScriptImage, JpegBandsDecodeToTheSamples)
{
    HMODULE ijl = LoadLibraryA("ijl15.dll");
    ASSERT_TRUE(ijl);
    auto init = (PFN_ijlInit)(void*)GetProcAddress(ijl, "ijlInit");
    auto read = (PFN_ijlRead)(void*)GetProcAddress(ijl, "ijlRead");
    auto release = (PFN_ijlFree)(void*)GetProcAddress(ijl, "ijlFree");
    ASSERT_TRUE(init && read && release);
    struct Case {
        int w, h, bits;
        bool topDown;
        RECT part;
        int halved, bands;
    } cases[] = {
        {33, 17, 24, true, {0, 0, 33, 17}, 1, 1},
        {4000, 3000, 32, false, {0, 0, 4000, 3000}, 2, 3},    // 6 megapixels of device on 3 threads
        {2001, 1501, 24, false, {1, 0, 2000, 1501}, 1, 3},
    };
    for (const Case& c : cases) {
        if (c.bands > 1 && std::thread::hardware_concurrency() < (unsigned)c.bands)
            continue;
        DWORD stride = DibStride(c.w, c.bits);
        std::vector<BYTE> pixels((size_t)stride * c.h);
        auto value = [&](int x, int y, int k) {
            return (BYTE)(k == 0 ? x * 255 / c.w : k == 1 ? y * 255 / c.h : (x + y) * 255 / (c.w + c.h));
        };
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x) {
                BYTE* p = &pixels[(size_t)(c.topDown ? y : c.h - 1 - y) * stride + (size_t)x * (c.bits / 8)];
                for (int k = 0; k < 3; ++k)
                    p[2 - k] = value(x, y, k);   // blue, green, red
            }
        BITMAPINFO info = {{sizeof(BITMAPINFOHEADER), c.w, c.topDown ? -c.h : c.h, 1, (WORD)c.bits, BI_RGB}};
        int pw = (c.part.right - c.part.left) / c.halved, ph = (c.part.bottom - c.part.top) / c.halved;
        RECT device = {10, 20, 10 + pw, 20 + ph};
        PostScriptImage image;
        ASSERT_TRUE(EncodePostScriptJpeg(device, &info, pixels.data(), c.part, &image)) << c.w;
        std::string text;
        for (const std::string& piece : image.pieces)
            text += piece;
        char expect[128];
        snprintf(expect, sizeof expect, "10 20 translate %d %d scale", pw, ph);
        EXPECT_NE(text.find(expect), std::string::npos);
        double squares = 0;
        int row = 0, bands = 0;
        for (size_t at = text.find("} exec\n"); at != std::string::npos; at = text.find("} exec\n", at)) {
            size_t head = text.rfind("<<", at), end = text.find("~>", at);
            ASSERT_NE(end, std::string::npos);
            int width = 0, rows = 0;
            ASSERT_EQ(sscanf(text.c_str() + head, "<< /ImageType 1 /Width %d /Height %d", &width, &rows), 2);
            snprintf(expect, sizeof expect, "/ImageMatrix [%d 0 0 %d 0 %d]", pw, ph, -row);
            EXPECT_NE(text.substr(head, at - head).find(expect), std::string::npos) << expect;
            EXPECT_EQ(width, pw);
            std::vector<BYTE> stream;
            ASSERT_TRUE(FromBase85(text.substr(at + 7, end - at - 7), &stream));
            JPEG_CORE_PROPERTIES props;
            ASSERT_EQ(init(&props), IJL_OK);
            props.JPGBytes = stream.data();
            props.JPGSizeBytes = (DWORD)stream.size();
            ASSERT_EQ(read(&props, IJL_JBUFF_READPARAMS), IJL_OK);
            EXPECT_EQ(props.JPGWidth, (DWORD)pw);
            EXPECT_EQ(props.JPGHeight, (DWORD)rows);
            std::vector<BYTE> rgb((size_t)pw * rows * 3);
            props.DIBBytes = rgb.data();
            props.DIBWidth = pw;
            props.DIBHeight = rows;
            props.DIBChannels = 3;
            props.DIBColor = IJL_RGB;
            ASSERT_EQ(read(&props, IJL_JBUFF_READWHOLEIMAGE), IJL_OK);
            release(&props);
            for (int j = 0; j < rows; ++j)
                for (int i = 0; i < pw; ++i) {
                    int x = c.part.left + i * c.halved + c.halved - 1;
                    int y = c.part.top + (row + j) * c.halved + c.halved - 1;
                    for (int k = 0; k < 3; ++k) {
                        double d = (double)rgb[((size_t)j * pw + i) * 3 + k] - value(x, y, k);
                        squares += d * d;
                    }
                }
            row += rows;
            ++bands;
            at = end;
        }
        EXPECT_EQ(row, ph);
        EXPECT_GE(bands, 1);
        if (c.bands == 1) {
            EXPECT_EQ(bands, 1);
        }
        double mse = squares / ((double)pw * ph * 3);
        EXPECT_GT(10 * log10(255.0 * 255.0 / std::max(mse, 1e-9)), 40.0) << c.w << "x" << c.h;
        EXPECT_EQ(text.substr(text.size() - 16), "~>\nend\ngrestore\n");
    }
    RECT whole = {0, 0, 64, 64}, device = {0, 0, 100, 100};
    std::vector<BYTE> small(64 * 64 * 2);
    BITMAPINFO shallow = {{sizeof(BITMAPINFOHEADER), 64, 64, 1, 16, BI_RGB}};
    PostScriptImage none;
    EXPECT_FALSE(EncodePostScriptJpeg(device, &shallow, small.data(), whole, &none));
    EXPECT_TRUE(none.pieces.empty());
}

// Pictures the image cannot carry, and parts outside the picture, make
// nothing (the caller draws them as before).
TEST(PostScriptImage, RefusesWhatItCannotCarry)
{
    std::vector<BYTE> pixels(64 * 64 * 4);
    BITMAPINFO ok = {{sizeof(BITMAPINFOHEADER), 64, 64, 1, 32, BI_RGB}};
    BITMAPINFO shallow = ok, fields = ok;
    shallow.bmiHeader.biBitCount = 16;
    fields.bmiHeader.biCompression = BI_BITFIELDS;
    RECT device = {0, 0, 100, 100}, whole = {0, 0, 64, 64};
    struct Case {
        const BITMAPINFO* info;
        RECT rows, device;
    } cases[] = {
        {&shallow, whole, device}, {&fields, whole, device}, {&ok, {0, 0, 65, 64}, device},
        {&ok, {0, -1, 64, 64}, device}, {&ok, {5, 5, 5, 9}, device}, {&ok, whole, {0, 0, 100, 0}},
    };
    PostScriptImage image;
    EXPECT_TRUE(EncodePostScriptImage(device, &ok, pixels.data(), whole, &image));
    for (const Case& c : cases) {
        PostScriptImage none;
        EXPECT_FALSE(EncodePostScriptImage(c.device, c.info, pixels.data(), c.rows, &none));
        EXPECT_TRUE(none.pieces.empty());
    }
}
