// TIFF strips, bitmaps of every depth and camera raw files as pictures and
// thumbnails.
#include "testutil.h"
#include <classlib/diag.h>
#include <fstream>
#include <sstream>

namespace {

// Decodes fixtures and compares pixels with a formula, with reference bytes or with expected
// sizes, since these formats keep exact values where JPEG needs a tolerance. The pixel helpers
// take positions from the top left and expect blue, green, red order, so they serve bitmaps,
// memory pictures and packed thumbnails alike once the caller has worked out the address. Damaged
// and unsupported files are covered too: some give a partly black picture, others a refusal. The
// last test checks that such failures also reach the diagnostic log.
void ExpectPattern(const BYTE* px, int x, int y)
{
    int r, g, b;
    Pattern(x, y, &r, &g, &b);
    EXPECT_EQ(b, px[0]) << x << "," << y;
    EXPECT_EQ(g, px[1]) << x << "," << y;
    EXPECT_EQ(r, px[2]) << x << "," << y;
}

TEST(Tiff, StripsIntoABitmap)
{
    for (const char* name : { "one_strip.tif", "strips_ii.tif", "strips_mm.tif" }) {
        SCOPED_TRACE(name);
        View v(name);
        HBITMAP h = Decode(v.f, 24, 0, 0);
        Dib d(h);
        // Steps of 7 and 13 sample rows and columns across the strips without visiting each pixel.
        for (int y = 0; y < d.bm.bmHeight; y += 7)
            for (int x = 0; x < d.bm.bmWidth; x += 13)
                ExpectPattern(d.Pixel(x, y), x, y);
        DeleteObject(h);
    }
    View v("strips_ii.tif");
    HBITMAP h = Decode(v.f, 32, 0, 1);
    Dib d(h);
    // The last pixel of the 100 x 50 picture, which depends on the final strip having been placed
    // correctly.
    ExpectPattern(d.Pixel(99, 49), 99, 49);
    // Rows of 32-bit pixels have no padding, so the fourth bytes can be visited as one run.
    for (int i = 0; i < 100 * 50; i++)
        ASSERT_EQ(0, ((const BYTE*)d.bm.bmBits)[i * 4 + 3]);
    DeleteObject(h);
    h = Decode(v.f, 24, 3, 0);
    Dib turned(h);
    EXPECT_EQ(50, turned.bm.bmWidth);
    ExpectPattern(turned.Pixel(0, 0), 0, 49);     // clockwise: the left column from the bottom
    DeleteObject(h);
}

// Returning 0 from OnProgress asks the decoder to stop; the letters record what is still called
// afterwards.
struct StopAtFirst : CKemDecodeCallBack {
    std::string calls;
    void OnBegin() override { calls += "b"; }
    int OnProgress() override { calls += "p"; return 0; }
    void OnEnd() override { calls += "e"; }
};

TEST(Tiff, CallbackStopsAfterTheFirstStrip)
{
    View v("strips_ii.tif");
    StopAtFirst cb;
    HBITMAP h = Decode(v.f, 24, 0, 0, &cb);
    // OnEnd follows even when decoding was stopped, so a callback can do its cleanup there. The
    // bitmap is still returned, and rows not yet decoded are black.
    EXPECT_EQ("bpe", cb.calls);
    EXPECT_EQ(3, cb.m_nSteps);
    EXPECT_EQ(1, cb.m_bSteps);
    Dib d(h);
    ExpectPattern(d.Pixel(40, 16), 40, 16);                 // rows of the first strip
    const BYTE* later = d.Pixel(40, 30);
    EXPECT_EQ(0, later[0] | later[1] | later[2]);
    DeleteObject(h);
}

TEST(Tiff, MemoryFormKeepsTopDownRows)
{
    View v("strips_mm.tif");
    void* bits = NULL;
    ASSERT_EQ(S_OK, v.f.GetPrimaryImage(&bits, NULL));
    // Pixel (7, 20) lies at (20 * 100 + 7) * 3 = 6021 bytes; rows of 300 bytes need no padding.
    ExpectPattern((const BYTE*)bits + (20 * 100 + 7) * 3, 7, 20);
    VirtualFree(bits, 0, MEM_RELEASE);
}

TEST(Tiff, ThumbnailsSampleTheStrips)
{
    // 100 x 50 grows by 1.6, the smaller of 160 / 100 and 120 / 50, which gives 160 x 80.
    const struct { const char* file; int w, h; bool black, grey; } cases[] = {
        { "strips_ii.tif", 160, 80, false, false },      // enlarged to the box
        { "deep16.tif", 160, 80, false, false },         // 16-bit samples, decoded
        { "gray.tif", 160, 80, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        View v(c.file);
        void* dib = NULL;
        ASSERT_EQ(S_OK, v.f.GetThumbnailImage(&dib, 160, 120));
        const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)dib;
        EXPECT_EQ(c.w, bih->biWidth);
        EXPECT_EQ(c.h, bih->biHeight);
        const BYTE* rows = (const BYTE*)(bih + 1);
        int sum = 0;
        bool grey = true;
        for (int i = 0; i < c.w * c.h; i++) {
            // A row of 160 * 3 = 480 bytes is a multiple of four, so the pixels follow each other
            // without gaps.
            const BYTE* p = rows + i * 3;
            sum += p[0] + p[1] + p[2];
            grey = grey && p[0] == p[1] && p[1] == p[2];
        }
        EXPECT_EQ(c.black, sum == 0);
        // A black picture has equal channels too and would count as grey.
        EXPECT_EQ(c.grey || c.black, grey);
        GlobalFree(dib);
    }
    View v("strips_ii.tif");
    int depth;
    EXPECT_EQ(S_OK, v.f.GetColorDepth(&depth));
    EXPECT_EQ(24, depth);
}

// ImageMagick's variants of TIFF and bitmap files: every one that is
// decoded equals ImageMagick's own reading pixel for pixel; the others are
// refused before any pixel is made (variants.txt, from make_fixtures.py).
TEST(Variants, DecodedAsImageMagickReadsThemOrRefused)
{
    std::vector<BYTE> list = ReadFixture("variants.txt");
    ASSERT_FALSE(list.empty());
    std::string text(list.begin(), list.end());
    int decoded = 0, refused = 0;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        std::string line = text.substr(at, end - at);
        // The last line may lack its line break: substr then stops at the end of the text, and at
        // is set there to end the loop.
        at = end == std::string::npos ? text.size() : end + 1;
        std::string name = line.substr(0, line.find('\t'));
        // The last character of a line tells whether the file must decode. Lines must not be
        // empty, since back() needs a character.
        bool decodes = line.back() == '1';
        SCOPED_TRACE(name);
        View v(name.c_str());
        ASSERT_FALSE(v.data.empty());
        PLGIIP_GETIMAGE2PARAM req = {};
        req.dwSize = sizeof(req);
        req.dwBitCount = 24;
        HBITMAP h = NULL;
        HRESULT hr = v.f.GetPrimaryImage(&h, NULL, &req);
        if (!decodes) {
            // E_NOTIMPL marks a layout that is not supported, and the handle stays NULL.
            EXPECT_EQ(E_NOTIMPL, hr);
            EXPECT_EQ(NULL, h);
            void* dib = NULL;
            EXPECT_NE(S_OK, v.f.GetThumbnailImage(&dib, 32, 32));
            ++refused;
            continue;
        }
        ASSERT_EQ(S_OK, hr);
        std::vector<BYTE> want = ReadFixture((name + ".rgb").c_str());
        Dib d(h);
        // The reference holds three bytes per pixel without row padding, so its size also checks
        // the picture's dimensions.
        ASSERT_EQ(want.size(), (size_t)d.bm.bmWidth * d.bm.bmHeight * 3);
        int wrong = 0;
        for (int y = 0; y < d.bm.bmHeight; y++)
            for (int x = 0; x < d.bm.bmWidth; x++) {
                const BYTE* px = d.Pixel(x, y);
                const BYTE* rgb = &want[((size_t)y * d.bm.bmWidth + x) * 3];
                // The reference is ordered red, green, blue and the bitmap blue, green, red, hence
                // the crossed indexes.
                if (px[2] != rgb[0] || px[1] != rgb[1] || px[0] != rgb[2]) {
                    // Just the first three differences are printed, while wrong goes on counting.
                    if (wrong++ < 3)
                        ADD_FAILURE() << "pixel " << x << "," << y << ": " << (int)px[2] << " "
                                      << (int)px[1] << " " << (int)px[0] << " vs ImageMagick's "
                                      << (int)rgb[0] << " " << (int)rgb[1] << " " << (int)rgb[2];
                }
            }
        EXPECT_EQ(0, wrong);
        DeleteObject(h);
        ++decoded;
    }
    // Lower bounds keep the test from passing on a list that has lost most of its lines.
    EXPECT_GE(decoded, 20);
    EXPECT_GE(refused, 4);
}

// Damaged LZW strips: one that starts with a code the table does not
// have, one whose codes break off in the middle and one cut to three
// bytes. The picture still comes, the other strips as ImageMagick reads
// them and the rows that the damaged ones do not reach black.
TEST(Variants, DamagedLzwStripsComeOutBlack)
{
    std::vector<BYTE> data = ReadFixture("v_lzw_differences.tif");
    std::vector<BYTE> want = ReadFixture("v_lzw_differences.tif.rgb");
    ASSERT_FALSE(data.empty());
    // ImageMagick writes the file little-endian; its strip tables are
    // SHORT or LONG.
    ASSERT_EQ('I', data[0]);
    auto u16 = [&](size_t at) { return (size_t)(data[at] | data[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    // Bytes 4 to 7 of a TIFF header hold the offset of the first IFD. Index 0 of both arrays
    // stands for the strip offsets, index 1 for the strip byte counts.
    size_t ifd = u32(4), tables[2] = {}, sizes[2] = {};
    for (size_t i = 0, n = u16(ifd); i < n; i++) {
        // Entries of 12 bytes follow the two-byte count.
        size_t e = ifd + 2 + 12 * i;
        int t = u16(e) == 273 ? 0 : u16(e) == 279 ? 1 : -1;
        if (t < 0)
            continue;
        // Type 3 is SHORT with two bytes per item; the other possibility here is LONG with four.
        sizes[t] = u16(e + 2) == 3 ? 2 : 4;
        ASSERT_EQ(7u, u32(e + 4));      // 31 rows in strips of 5
        // Seven items take at least 14 bytes and do not fit into the entry's four, so this field
        // is the offset of the table and not a value.
        tables[t] = u32(e + 8);
    }
    ASSERT_TRUE(tables[0] && tables[1]);
    auto item = [&](int t, int i) {
        size_t at = tables[t] + sizes[t] * i;
        return sizes[t] == 2 ? u16(at) : u32(at);
    };
    // All bits set makes the first nine-bit code 511, which the table cannot contain yet, so
    // nothing of this strip is decoded.
    memset(&data[item(0, 1)], 0xFF, item(1, 1));                // rows 5 to 9
    // The first 20 bytes stay as they were, so decoding starts properly and breaks off within row
    // 15.
    memset(&data[item(0, 3) + 20], 0xFF, item(1, 3) - 20);      // rows 15 to 19
    // Changes the byte count of strip 5 rather than its data. The whole item is cleared first,
    // then its low byte, which comes first in this file, becomes 3.
    BYTE* cut = &data[tables[1] + sizes[1] * 5];                // rows 25 to 29
    memset(cut, 0, sizes[1]);
    cut[0] = 3;
    CImgFormat f(data.data(), data.size());
    HBITMAP h = Decode(f, 24, 0);
    ASSERT_TRUE(h);
    Dib d(h);
    ASSERT_EQ(want.size(), (size_t)d.bm.bmWidth * d.bm.bmHeight * 3);
    auto black = [&](int y) {
        for (int x = 0; x < d.bm.bmWidth; x++) {
            const BYTE* px = d.Pixel(x, y);
            if (px[0] | px[1] | px[2])
                return false;
        }
        return true;
    };
    auto same = [&](int y) {
        for (int x = 0; x < d.bm.bmWidth; x++) {
            const BYTE* px = d.Pixel(x, y);
            const BYTE* rgb = &want[((size_t)y * d.bm.bmWidth + x) * 3];
            if (px[2] != rgb[0] || px[1] != rgb[1] || px[0] != rgb[2])
                return false;
        }
        return true;
    };
    for (int y = 0; y < d.bm.bmHeight; y++) {
        SCOPED_TRACE(y);
        // Rows 15 and 25 are left out of both checks because their strips may fill them in part.
        if ((y >= 5 && y < 10) || (y >= 16 && y < 20) || (y >= 26 && y < 30)) {
            EXPECT_TRUE(black(y));
        } else if (y != 15 && y != 25) {
            EXPECT_TRUE(same(y));
        }
    }
    // The broken-off strip's first pixels are still those of the picture.
    const BYTE* px = d.Pixel(0, 15);
    // The picture is 45 pixels wide, so row 15 starts at byte 15 * 45 * 3 = 2025 of the reference;
    // both sides are the red value.
    EXPECT_EQ(want[15 * 45 * 3], px[2]);
    DeleteObject(h);
}

// Palette entry i is (b, g, r) = (7i, 13i, 29i); pixel (x, y) uses index
// (x + 3y) mod 2^bits.
void ExpectBmpPixel(const BYTE* px, int bits, int x, int y)
{
    if (bits <= 8) {
        // With 4 bits, pixel (6, 3) has index 15 and so the colour (105, 195, 179), the red being
        // 435 & 255.
        int i = (x + 3 * y) % (1 << bits);
        EXPECT_EQ((i * 7) & 255, px[0]);
        EXPECT_EQ((i * 13) & 255, px[1]);
        EXPECT_EQ((i * 29) & 255, px[2]);
    } else if (bits == 16) {
        int r, g, b;
        Pattern(x, y, &r, &g, &b);
        // The upper bits are repeated at the bottom so that 31 becomes 255 and not 248. For 200
        // the five bits are 25, giving 200 | 6 = 206.
        auto widen = [](int v) { return (v >> 3) << 3 | (v >> 3) >> 2; };    // 5 bits repeated
        EXPECT_EQ(widen(b), px[0]);
        EXPECT_EQ(widen(g), px[1]);
        EXPECT_EQ(widen(r), px[2]);
    } else {
        ExpectPattern(px, x, y);
    }
}

TEST(Bitmap, EveryDepth)
{
    for (int bits : { 1, 4, 8, 16, 24, 32 }) {
        SCOPED_TRACE(bits);
        char name[16];
        sprintf(name, "bmp%d.bmp", bits);
        View v(name);
        int depth;
        EXPECT_EQ(S_OK, v.f.GetColorDepth(&depth));
        EXPECT_EQ(bits, depth);
        // Both output depths must agree on the three colour bytes for each source depth.
        for (int out : { 24, 32 }) {
            HBITMAP h = Decode(v.f, out, 0, 0);
            Dib d(h);
            for (int y = 0; y < 21; y += 4)
                for (int x = 0; x < 37; x += 5)
                    ExpectBmpPixel(d.Pixel(x, y), bits, x, y);
            DeleteObject(h);
        }
        // A bitmap smaller than the box keeps its size.
        void* dib = NULL;
        ASSERT_EQ(S_OK, v.f.GetThumbnailImage(&dib, 160, 120));
        const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)dib;
        EXPECT_EQ(37, bih->biWidth);
        EXPECT_EQ(21, bih->biHeight);
        // The thumbnail is stored bottom-up with rows padded to four bytes: 37 * 3 = 111 becomes
        // 112. Pixel (6, 3) is therefore at 17 * 112 + 18 = 1922 behind the header.
        ExpectBmpPixel((const BYTE*)(bih + 1) + (20 - 3) * ((37 * 3 + 3) & ~3) + 6 * 3, bits, 6, 3);
        GlobalFree(dib);
    }
    View two("bmp2.bmp");
    HBITMAP h = (HBITMAP)1;
    void* dib;
    // Two bits per pixel is not a supported depth, and both picture and thumbnail fail.
    EXPECT_EQ(E_FAIL, two.f.GetPrimaryImage(&h, NULL, NULL));
    EXPECT_EQ(E_FAIL, two.f.GetThumbnailImage(&dib, 160, 120));
}

TEST(Bitmap, SixteenBitColours)
{
    // A 2 x 1 picture: 0x7FFF white, 0x001F pure blue.
    std::vector<BYTE> f = { 'B', 'M', 62, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                            40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 16, 0, 0, 0, 0, 0,
                            8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                            0xFF, 0x7F, 0x1F, 0x00, 0, 0, 0, 0 };
    CImgFormat v(f.data(), f.size());
    HBITMAP h = Decode(v, 24, 0, 0);
    Dib d(h);
    const BYTE* p = d.Pixel(0, 0);
    EXPECT_EQ(255, p[0]); EXPECT_EQ(255, p[1]); EXPECT_EQ(255, p[2]);
    // The second pixel shows that the lowest five bits are blue; a swapped order would put the 255
    // into p[5].
    EXPECT_EQ(255, p[3]); EXPECT_EQ(0, p[4]); EXPECT_EQ(0, p[5]);
    DeleteObject(h);
    // Rows that would run past the file give no picture.
    f.resize(60);
    CImgFormat cut(f.data(), f.size());
    EXPECT_EQ(S_FALSE, cut.IsBmp());       // shorter than its own file size
}

TEST(Raw, TagsAndThumbnails)
{
    for (const char* name : { "camera_ii.krf", "camera_mm.krf" }) {
        SCOPED_TRACE(name);
        View v(name);
        int w, h, depth;
        EXPECT_EQ(S_OK, v.f.GetPrimaryImageWidth(&w));
        EXPECT_EQ(S_OK, v.f.GetPrimaryImageHeight(&h));
        EXPECT_EQ(S_OK, v.f.GetColorDepth(&depth));
        EXPECT_EQ(64, w);
        EXPECT_EQ(48, h);
        EXPECT_EQ(12, depth);
        CTiffFormat t;
        ASSERT_EQ(S_OK, v.f.GetTiffFormat(t));
        // The eighth letter of the name is the i or m of the byte order; the double negation turns
        // the result into a bool for the comparison.
        EXPECT_EQ(name[7] == 'i', !!t.IsIntel());
        const IIF_EXIF::tagIFDE* e;
        // The path descends from the Exif IFD into the maker note and then to an entry inside it,
        // in either byte order.
        ASSERT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 0x8769, 0x927C, 0x102B })));
        CString s;
        EXPECT_STREQ("1 2 3 4 5 6 ", t.GetValueString(s, e, FALSE));

        CRawFormat raw;
        ASSERT_EQ(S_OK, raw.SetImgFormat(v.f));
        // The embedded picture is not shrunk to the box: 80 x 60 still yields 160 x 120. The
        // forwarder called below does that reduction.
        const struct { int boxW, boxH, w, h; } boxes[] = { { 80, 60, 160, 120 }, { 320, 240, 320, 240 } };
        for (const auto& b : boxes) {
            void* dib = NULL;
            ASSERT_EQ(S_OK, raw.GetThumbnailImageFromSecondaryImage(&dib, b.boxW, b.boxH));
            EXPECT_EQ(b.w, ((const BITMAPINFOHEADER*)dib)->biWidth);
            EXPECT_EQ(b.h, ((const BITMAPINFOHEADER*)dib)->biHeight);
            GlobalFree(dib);
        }
        void* dib = NULL;
        ASSERT_EQ(S_OK, v.f.GetThumbnailImage(&dib, 80, 60));
        EXPECT_EQ(80, ((const BITMAPINFOHEADER*)dib)->biWidth);
        GlobalFree(dib);
    }
}

// A file that does not open, a TIFF layout that is refused and a JPEG
// stream without a frame each leave a line on their channel once KEMDEBUG
// asks for them, where the caller sees only an HRESULT.
TEST(Diagnostics, FailuresLeaveALineOnTheirChannel)
{
    const char* log = "diag_failures.log";
    // A log left by an earlier run could satisfy the search, so it is removed first.
    DeleteFileA(log);
    SetEnvironmentVariableA("KEMDEBUG", "warn+file,warn+tiff,warn+jpeg");
    SetEnvironmentVariableA("KEMDEBUG_FILE", log);
    // The reset makes the changed environment take effect; the one after the calls does the same
    // for the cleared variables, so later tests do not log.
    KemDiagReset();
    CImgFile missing;
    EXPECT_NE(S_OK, missing.MapToMemory("tagread2_fixtures\\no_such_picture.jpg", 0));
    View refused("v_deflate.tif");
    HBITMAP bmp = NULL;
    PLGIIP_GETIMAGE2PARAM req = {};
    req.dwSize = sizeof(req);
    req.dwBitCount = 24;
    EXPECT_EQ(E_NOTIMPL, refused.f.GetPrimaryImage(&bmp, NULL, &req));
    // A start marker, a comment segment with "xy" and an end marker: ten bytes in total, the
    // number expected in the log line.
    BYTE noFrame[] = { 0xFF, 0xD8, 0xFF, 0xFE, 0x00, 0x04, 'x', 'y', 0xFF, 0xD9 };
    CImgFormat jpeg(noFrame, sizeof(noFrame));
    EXPECT_EQ(E_FAIL, jpeg.GetPrimaryImage(&bmp, NULL, &req));
    SetEnvironmentVariableA("KEMDEBUG", NULL);
    SetEnvironmentVariableA("KEMDEBUG_FILE", NULL);
    KemDiagReset();
    std::stringstream text;
    // The stream is a temporary and closes at the end of this statement, before the file is
    // deleted.
    text << std::ifstream(log).rdbuf();
    DeleteFileA(log);
    // Parts of lines are searched for, because other text may surround them in the log.
    for (const char* want : { ":warn:file: tagread2_fixtures\\no_such_picture.jpg not opened",
                              ":warn:tiff: picture not decoded: ", ":warn:jpeg: stream of 10 bytes" })
        EXPECT_NE(std::string::npos, text.str().find(want)) << want << "\n" << text.str();
}

} // namespace
