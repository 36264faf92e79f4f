// The graphics importer against ImageMagick's decode of the same pictures
// (made by make_pictures.py), its matrix and bounds, drawing into worlds,
// and damaged input.
#include <gtest/gtest.h>
#include <kemmovie.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string DIR = "fixtures\\kemmovie\\";

// A file that can't be opened gives an empty vector and no error, so callers find out through
// their size checks.
std::vector<BYTE> ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return std::vector<BYTE>(std::istreambuf_iterator<char>(f), {});
}

// One line of list.txt: five fields separated by white space, so the names cannot contain spaces.
struct Fixture {
    std::string name;
    LONG width, height;
    // The largest difference allowed in any compared channel of any pixel, from 0 to 255.
    int tolerance;
    // The name of a raw file of RGBA bytes, four to a pixel, top row first and without a header.
    std::string expected;
};

// Lines that do not yield all five fields are skipped and a missing list gives an empty result.
// The test's minimum of 40 fixtures keeps that from passing unnoticed.
std::vector<Fixture> Fixtures()
{
    std::vector<Fixture> out;
    std::ifstream f(DIR + "list.txt");
    std::string line;
    while (std::getline(f, line)) {
        std::istringstream s(line);
        Fixture x;
        if (s >> x.name >> x.width >> x.height >> x.tolerance >> x.expected)
            out.push_back(x);
    }
    return out;
}

// Goes by the part after the last dot, in lower case only; any ending not listed is taken as PSD.
DWORD CodecByName(const std::string& name)
{
    std::string ext = name.substr(name.rfind('.') + 1);
    if (ext == "jpg") return KEM_CODEC_JPEG;
    if (ext == "png") return KEM_CODEC_PNG;
    if (ext == "tif") return KEM_CODEC_TIFF;
    if (ext == "bmp") return KEM_CODEC_BMP;
    if (ext == "gif") return KEM_CODEC_GIF;
    return KEM_CODEC_PSD;
}

HGLOBAL ToGlobal(const std::vector<BYTE>& bytes)
{
    // An empty input still gets one byte, because a movable block of size 0 would come back as a
    // discarded handle that can't be locked. Callers pass the true size separately and free the
    // block.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size() ? bytes.size() : 1);
    if (h && !bytes.empty()) {
        memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
    }
    return h;
}

// Draws the whole picture at its natural size into a new world; the world's
// pixels, or an empty vector on failure.
std::vector<BYTE> DrawNatural(KemGraphicsImporter imp)
{
    RECT r;
    KemGWorld gw = nullptr;
    std::vector<BYTE> px;
    // The world takes the importer's bounds rectangle, which follows its matrix. After a scaling
    // matrix is set the picture therefore comes back at the scaled size, and the scaling test
    // depends on this.
    if (KemGraphicsImportGetBoundsRect(imp, &r) != KEMMOVIE_OK || KemNewGWorld(&gw, &r) != KEMMOVIE_OK)
        return px;
    if (KemGraphicsImportSetGWorld(imp, gw) == KEMMOVIE_OK && KemGraphicsImportDraw(imp) == KEMMOVIE_OK) {
        LONG rowBytes = 0;
        BYTE* p = KemGetGWorldPixels(gw, &rowBytes);
        // Copies whole rows, rowBytes each, before the world that owns them is disposed. Callers
        // index the result as width * 4 bytes a row and check its size first.
        px.assign(p, p + (size_t)rowBytes * (r.bottom - r.top));
    }
    KemDisposeGWorld(gw);
    return px;
}

// A 24-bit bottom-up bitmap file of w by h, pixel (x, y) given by fn as
// 0xRRGGBB.
template <class F> std::vector<BYTE> MakeBmp(LONG w, LONG h, F fn)
{
    // Bitmap rows are padded to a multiple of four bytes: a width of 10 needs 30 bytes and gets
    // (30 + 3) & ~3 = 32.
    LONG stride = (w * 3 + 3) & ~3;
    // The pixels start at 54, after 14 bytes of file header and 40 of info header. The vector
    // starts out zeroed, so the row padding is 0.
    std::vector<BYTE> d(54 + stride * h);
    BITMAPFILEHEADER fh = {0x4D42, (DWORD)d.size(), 0, 0, 54};
    BITMAPINFOHEADER ih = {40, w, h, 1, 24, BI_RGB, (DWORD)(stride * h), 2835, 2835, 0, 0};
    memcpy(&d[0], &fh, 14);
    memcpy(&d[14], &ih, 40);
    for (LONG y = 0; y < h; y++)
        for (LONG x = 0; x < w; x++) {
            DWORD c = fn(x, y);
            // Row 0 of the picture is stored last, because a positive height means bottom-up.
            BYTE* p = &d[54 + (h - 1 - y) * stride + x * 3];
            p[0] = (BYTE)c; p[1] = (BYTE)(c >> 8); p[2] = (BYTE)(c >> 16);
        }
    return d;
}

} // namespace

TEST(GraphicsImport, PixelsEqualImageMagicksDecodeFromFileAndMemory)
{
    // Depths as the files store them.
    const std::map<std::string, int> kDepths = {
        {"bmp1.bmp", 1}, {"bmp4.bmp", 4}, {"bmprle4.bmp", 4}, {"bmprle8.bmp", 8}, {"bmp16.bmp", 16},
        {"bmp24.bmp", 24}, {"bmp32.bmp", 32}, {"pal4.png", 4}, {"grey16.png", 16}, {"rgb8.png", 24},
        {"rgba16.png", 64}, {"grey.jpg", 8}, {"base.jpg", 24}, {"cmyk.jpg", 32}, {"rgb16none.psd", 48},
        {"grey8rle.psd", 8}, {"cmyk8rle.psd", 32},
    };
    std::vector<Fixture> all = Fixtures();
    // Stops the test when the list is missing or short; otherwise the loop would run over few or
    // no pictures and pass.
    ASSERT_GE(all.size(), 40u) << "make_pictures.py has not run";
    for (const Fixture& fx : all) {
        SCOPED_TRACE(fx.name);
        std::vector<BYTE> want = ReadAll(DIR + fx.expected);
        ASSERT_EQ((size_t)fx.width * fx.height * 4, want.size());
        // The importer should report alpha exactly when some expected pixel is not fully opaque,
        // so this is worked out from the reference pixels and not from the file type.
        bool anyAlpha = false;
        for (size_t i = 3; i < want.size(); i += 4)
            anyAlpha |= want[i] != 255;

        std::vector<BYTE> bytes = ReadAll(DIR + fx.name);
        // The block is shared by both passes and freed after the importer made from it is closed.
        HGLOBAL block = ToGlobal(bytes);
        // Pass 0 opens the file by its path and pass 1 opens the same bytes from memory; both must
        // give the same description and pixels.
        for (int fromMemory = 0; fromMemory < 2; fromMemory++) {
            SCOPED_TRACE(fromMemory ? "memory" : "file");
            KemGraphicsImporter imp = nullptr;
            KemMovieErr err = fromMemory ? KemGetGraphicsImporterForMemory(block, (DWORD)bytes.size(), &imp)
                                         : KemGetGraphicsImporterForFile((DIR + fx.name).c_str(), &imp);
            ASSERT_EQ(KEMMOVIE_OK, err);
            KemImageDescription desc;
            ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportGetImageDescription(imp, &desc));
            EXPECT_EQ(CodecByName(fx.name), desc.cType);
            EXPECT_EQ(fx.width, desc.width);
            EXPECT_EQ(fx.height, desc.height);
            EXPECT_GT(desc.depth, 0);
            // Only some fixtures have a known depth. The others just have to report one above 0.
            auto depth = kDepths.find(fx.name);
            if (depth != kDepths.end()) {
                EXPECT_EQ(depth->second, desc.depth);
            }
            EXPECT_EQ(anyAlpha, desc.hasAlpha != 0);

            std::vector<BYTE> got = DrawNatural(imp);
            KemCloseGraphicsImporter(imp);
            ASSERT_EQ(want.size(), got.size());
            int worst = 0;
            size_t worstAt = 0;
            for (size_t i = 0; i < want.size(); i += 4) {
                // A new world is transparent black: fully transparent
                // pixels stay black whatever colour the file keeps there.
                const BYTE* w = &want[i];
                const BYTE* g = &got[i];
                // The reference is RGBA and the world BGRA, so red and blue are paired crosswise.
                // The differences are ints and can be negative.
                int diffs[4] = {g[2] - w[0], g[1] - w[1], g[0] - w[2], g[3] - w[3]};
                for (int c = 0; c < 4; c++) {
                    // Skips colour only. Alpha, channel 3, is compared even where the expected
                    // pixel is fully transparent.
                    if (c < 3 && w[3] == 0)
                        continue;
                    int d = abs(diffs[c]);
                    // The strict comparison keeps the first pixel with the largest difference, so
                    // the failure message names the earliest one.
                    if (d > worst) {
                        worst = d;
                        worstAt = i / 4;
                    }
                }
            }
            // Turns the pixel index back into a position: in a picture 64 wide, index 130 is x 2,
            // y 2.
            EXPECT_LE(worst, fx.tolerance) << "at x " << worstAt % fx.width << " y " << worstAt / fx.width;
        }
        GlobalFree(block);
    }
}

TEST(GraphicsImport, MatrixGivesTheBoundsRectangle)
{
    std::vector<BYTE> bmp = MakeBmp(2048, 1536, [](LONG, LONG) { return 0x336699u; });
    HGLOBAL block = ToGlobal(bmp);
    KemGraphicsImporter imp = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetGraphicsImporterForMemory(block, (DWORD)bmp.size(), &imp));
    // Edges are rounded to whole pixels. In the third case the left edge 10.4 becomes 10 and the
    // top -3.6 becomes -4, the right edge is 2048 * 0.5 + 10.4 = 1034.4, so 1034, and the bottom
    // is 1536 * 0.25 - 3.6 = 380.4, so 380.
    struct { double sx, sy, mx, my; RECT bounds; } cases[] = {
        {1, 1, 0, 0, {0, 0, 2048, 1536}},
        {160.0 / 2048, 160.0 / 2048, 0, 0, {0, 0, 160, 120}},
        {0.5, 0.25, 10.4, -3.6, {10, -4, 1034, 380}},
        {1e-6, 1e-6, 0, 0, {0, 0, 1, 1}},          // never below one pixel
        {2, 3, 0, 0, {0, 0, 4096, 4608}},
    };
    for (const auto& c : cases) {
        KemMatrix m;
        KemSetIdentityMatrix(&m);
        KemScaleMatrix(&m, c.sx, c.sy);
        // The offsets are set after the scaling, so they count in destination pixels and are not
        // scaled themselves.
        m.moveX = c.mx;
        m.moveY = c.my;
        ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetMatrix(imp, &m));
        RECT r;
        ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportGetBoundsRect(imp, &r));
        EXPECT_EQ(c.bounds.left, r.left);
        EXPECT_EQ(c.bounds.top, r.top);
        EXPECT_EQ(c.bounds.right, r.right);
        EXPECT_EQ(c.bounds.bottom, r.bottom);
    }
    // Refused matrices leave the last good one.
    KemMatrix bad[] = {{0, 1, 0, 0}, {-1, 1, 0, 0}, {1, 1e300, 0, 0}, {20, 20, 0, 0}};
    // These are a zero scale, a negative scale, one far too large for a rectangle, and 20 by 20,
    // which would make this picture 40960 by 30720.
    for (const KemMatrix& m : bad)
        EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemGraphicsImportSetMatrix(imp, &m));
    KemMatrix now;
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportGetMatrix(imp, &now));
    // The last case accepted above scaled by 2 and 3, so a scaleX of 2 shows that no refused
    // matrix was stored.
    EXPECT_EQ(2.0, now.scaleX);
    // A null matrix is accepted and puts the picture back at its natural bounds.
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetMatrix(imp, nullptr));
    RECT nat, r;
    KemGraphicsImportGetNaturalBounds(imp, &nat);
    KemGraphicsImportGetBoundsRect(imp, &r);
    EXPECT_TRUE(EqualRect(&nat, &r));
    KemCloseGraphicsImporter(imp);
    GlobalFree(block);
}

TEST(GraphicsImport, ScaledDrawingAveragesDownAndInterpolatesUp)
{
    // 8 by 6 pixels whose 2 by 2 blocks have known averages.
    auto colour = [](LONG x, LONG y) -> DWORD {
        // No channel wraps in an 8 by 6 picture: red and green both reach at most 220, and blue is
        // 0 or 200 in a checkerboard.
        DWORD r = (x * 30 + (y & 1) * 10) & 0xFF, g = (y * 40 + (x & 1) * 20) & 0xFF, b = ((x ^ y) & 1) * 200;
        return r << 16 | g << 8 | b;
    };
    std::vector<BYTE> bmp = MakeBmp(8, 6, colour);
    HGLOBAL block = ToGlobal(bmp);
    KemGraphicsImporter imp = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetGraphicsImporterForMemory(block, (DWORD)bmp.size(), &imp));

    KemMatrix half = {0.5, 0.5, 0, 0};
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetMatrix(imp, &half));
    std::vector<BYTE> small = DrawNatural(imp);
    // Half of 8 by 6 is 4 by 3 pixels, at four bytes each. The assert also stops an empty result
    // from being indexed below.
    ASSERT_EQ(4u * 3 * 4, small.size());
    for (LONG y = 0; y < 3; y++)
        for (LONG x = 0; x < 4; x++)
            for (int c = 0; c < 3; c++) {
                // Adds up channel c of the four source pixels under one output pixel. For the
                // block at 0,0 red is 0, 30, 10 and 40, mean 20; green comes to 30 and blue to
                // 100. Channel 0 is blue both in the shifted colour and in the world's bytes, so
                // one index serves for both.
                int sum = 0;
                for (int k = 0; k < 4; k++)
                    sum += (colour(2 * x + (k & 1), 2 * y + (k >> 1)) >> (8 * c)) & 0xFF;
                // The margin of 0.51 lets a mean ending in .5 round either way, but nothing
                // further off.
                EXPECT_NEAR(sum / 4.0, small[(y * 4 + x) * 4 + c], 0.51) << x << "," << y << " channel " << c;
            }

    // Twice the size: the corners keep their colours, every pixel lies
    // between its neighbours in the source.
    KemMatrix twice = {2, 2, 0, 0};
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetMatrix(imp, &twice));
    std::vector<BYTE> big = DrawNatural(imp);
    ASSERT_EQ(16u * 12 * 4, big.size());
    // Packs a BGRA pixel of the 16-wide result into 0xRRGGBB, the form colour returns.
    auto at = [&](LONG x, LONG y) { const BYTE* p = &big[(y * 16 + x) * 4]; return (DWORD)(p[2] << 16 | p[1] << 8 | p[0]); };
    EXPECT_EQ(colour(0, 0), at(0, 0));
    // The last pixel of the doubled picture must be the last source pixel itself, with nothing
    // blended in from beyond the edge.
    EXPECT_EQ(colour(7, 5), at(15, 11));
    // The source has no alpha channel, so its pixels must land in the world as opaque.
    EXPECT_EQ(255, big[3]);
    KemCloseGraphicsImporter(imp);
    GlobalFree(block);

    // A tall picture halved: every output row, across the drawing's bands,
    // is the mean of its two source rows.
    auto ramp = [](LONG, LONG y) -> DWORD { return (DWORD)((y * 255 / 299) << 8 | (y & 1) * 100); };
    // Green climbs from 0 to 255 over the 300 rows, and blue is 100 on odd rows only. A row paired
    // with the wrong neighbour would miss the blue mean of 50.
    std::vector<BYTE> tall = MakeBmp(30, 300, ramp);
    block = ToGlobal(tall);
    ASSERT_EQ(KEMMOVIE_OK, KemGetGraphicsImporterForMemory(block, (DWORD)tall.size(), &imp));
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetMatrix(imp, &half));
    std::vector<BYTE> halved = DrawNatural(imp);
    ASSERT_EQ(15u * 150 * 4, halved.size());
    for (LONG y = 0; y < 150; y++)
        for (LONG x = 0; x < 15; x += 7) {
            const BYTE* p = &halved[(y * 15 + x) * 4];
            // For y = 1 the source rows 2 and 3 have green 1 and 2, so the mean is 1.5 and either
            // 1 or 2 passes.
            EXPECT_NEAR((((ramp(0, 2 * y) >> 8) & 0xFF) + ((ramp(0, 2 * y + 1) >> 8) & 0xFF)) / 2.0, p[1], 0.51) << y;
            EXPECT_NEAR(50, p[0], 0.51) << y;
        }
    KemCloseGraphicsImporter(imp);
    GlobalFree(block);
}

TEST(GraphicsImport, DrawsAtTheBoundsInWorldCoordinatesClipped)
{
    // Red encodes the column and blue the row, each in steps of 20, so any drawn pixel tells which
    // source pixel it came from.
    std::vector<BYTE> bmp = MakeBmp(10, 10, [](LONG x, LONG y) { return (DWORD)(x * 20 << 16 | y * 20); });
    HGLOBAL block = ToGlobal(bmp);
    KemGraphicsImporter imp = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetGraphicsImporterForMemory(block, (DWORD)bmp.size(), &imp));
    // A world from (100, 50) to (106, 54); the picture moved to (103, 48).
    RECT wb = {100, 50, 106, 54};
    KemGWorld gw = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewGWorld(&gw, &wb));
    // Must come before KemGraphicsImportSetGWorld, since it checks that drawing without a world is
    // refused.
    EXPECT_EQ(KEMMOVIE_NO_GWORLD, KemGraphicsImportDraw(imp));
    KemMatrix m = {1, 1, 103, 48};
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetMatrix(imp, &m));
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportSetGWorld(imp, gw));
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportDraw(imp));
    LONG rb = 0;
    const BYTE* px = KemGetGWorldPixels(gw, &rb);
    // Six pixels of four bytes with no padding; the loops below need this row length to be right.
    ASSERT_EQ(24, rb);
    for (LONG y = 0; y < 4; y++)
        for (LONG x = 0; x < 6; x++) {
            const BYTE* p = px + y * rb + x * 4;
            if (x < 3) {
                EXPECT_EQ(0u, *(const DWORD*)p) << x << "," << y;   // left of the picture: untouched
            } else {
                // The picture's left edge at 103 falls on world column 3, and its top at 48 lies
                // two rows above the world. World pixel x, y therefore shows picture pixel x - 3,
                // y + 2.
                EXPECT_EQ((x - 3) * 20, p[2]);
                EXPECT_EQ((y + 2) * 20, p[0]);
                EXPECT_EQ(255, p[3]);
            }
        }
    // The world's device context copies the same pixels into a 24-bit DIB
    // section, as callers take them.
    BITMAPINFO bi = {{sizeof(BITMAPINFOHEADER), 6, 4, 1, 24, BI_RGB}};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(NULL, &bi, DIB_RGB_COLORS, &bits, NULL, 0);
    HDC dc = CreateCompatibleDC(NULL);
    HGDIOBJ old = SelectObject(dc, dib);
    // The device context counts from the world's top-left pixel as 0, 0, not from its bounds at
    // 100, 50.
    ASSERT_TRUE(BitBlt(dc, 0, 0, 6, 4, KemGetGWorldDC(gw), 0, 0, SRCCOPY));
    // GDI may hold drawing calls back in a batch, so they are flushed before the bitmap's memory
    // is read directly.
    GdiFlush();
    // Six pixels of three bytes make 18, padded to 20 a row, and the top row is the fourth one
    // stored.
    const BYTE* row0 = (const BYTE*)bits + 3 * 20;   // bottom-up: the last row holds y = 0
    // Column 5 of the top row is picture pixel 2, 2, so red and blue are both 40.
    EXPECT_EQ(40, row0[5 * 3 + 2]);
    EXPECT_EQ(40, row0[5 * 3 + 0]);
    // The bitmap has to be out of the device context before it can be deleted.
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(dib);
    KemDisposeGWorld(gw);
    KemCloseGraphicsImporter(imp);
    GlobalFree(block);
}

TEST(GraphicsImport, TransparentPicturesLayOverAFilledWorld)
{
    KemGraphicsImporter imp = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemGetGraphicsImporterForFile((DIR + "rgba8.png").c_str(), &imp));
    std::vector<BYTE> want = ReadAll(DIR + "rgba8_png.rgba");
    RECT r;
    KemGraphicsImportGetBoundsRect(imp, &r);
    KemGWorld gw = nullptr;
    ASSERT_EQ(KEMMOVIE_OK, KemNewGWorld(&gw, &r));
    LONG rb;
    BYTE* px = KemGetGWorldPixels(gw, &rb);
    // The bounds start at 0 without a matrix, so r.bottom is the height in rows.
    memset(px, 255, (size_t)rb * r.bottom);             // opaque white
    KemGraphicsImportSetGWorld(imp, gw);
    ASSERT_EQ(KEMMOVIE_OK, KemGraphicsImportDraw(imp));
    ASSERT_EQ(want.size(), (size_t)rb * r.bottom);
    for (size_t i = 0; i < want.size(); i += 4) {
        // The reference colours are not multiplied by alpha, so the expected value is blended over
        // white here. A colour of 100 with alpha 128 gives (100 * 128 + 255 * 127) / 255, about
        // 177. The index i + 2 - c pairs RGBA with the world's BGRA.
        int a = want[i + 3];
        for (int c = 0; c < 3; c++)
            ASSERT_NEAR((want[i + c] * a + 255 * (255 - a)) / 255.0, px[i + 2 - c], 1.0) << i / 4;
        // Laying a partly transparent pixel over an opaque one must leave the world opaque.
        ASSERT_EQ(255, px[i + 3]);
    }
    KemDisposeGWorld(gw);
    KemCloseGraphicsImporter(imp);
}

TEST(GraphicsImport, BadInputFailsClearly)
{
    // Starts as a non-null value, so the check after the call proves that a failed open sets the
    // result to null.
    KemGraphicsImporter imp = (KemGraphicsImporter)1;
    EXPECT_EQ(KEMMOVIE_FILE_ERROR, KemGetGraphicsImporterForFile((DIR + "missing.png").c_str(), &imp));
    EXPECT_EQ(nullptr, imp);
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemGetGraphicsImporterForFile(nullptr, &imp));
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemGetGraphicsImporterForMemory(NULL, 10, &imp));
    // The rectangle has height but no width, and one empty side is enough for a refusal.
    RECT empty = {0, 0, 0, 5};
    KemGWorld gw = (KemGWorld)1;
    EXPECT_EQ(KEMMOVIE_BAD_ARGUMENT, KemNewGWorld(&gw, &empty));
    EXPECT_EQ(nullptr, gw);

    std::vector<BYTE> png = ReadAll(DIR + "rgb8.png"), psd = ReadAll(DIR + "rgb8rle.psd");
    std::vector<BYTE> jpg = ReadAll(DIR + "base.jpg");
    // Each case ends at a chosen point. The 8 bytes are the whole PNG signature, 20 bytes end
    // inside the data of the first PNG chunk, and 26 bytes are a complete PSD header with nothing
    // after it.
    struct { const char* what; std::vector<BYTE> bytes; } cases[] = {
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"PNG signature only", std::vector<BYTE>(png.begin(), png.begin() + 8)},
        {"PNG cut in its first chunk", std::vector<BYTE>(png.begin(), png.begin() + 20)},
        {"JPEG cut before its frame", std::vector<BYTE>(jpg.begin(), jpg.begin() + 12)},
        {"PSD header only", std::vector<BYTE>(psd.begin(), psd.begin() + 26)},
        {"PSD cut in its rows", std::vector<BYTE>(psd.begin(), psd.end() - 100)},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        HGLOBAL block = ToGlobal(c.bytes);
        KemMovieErr err = KemGetGraphicsImporterForMemory(block, (DWORD)c.bytes.size(), &imp);
        // Opening may succeed when the damage lies past what is read at that point. The drawing
        // must then fail, which DrawNatural reports as an empty vector.
        if (err == KEMMOVIE_OK) {
            EXPECT_TRUE(DrawNatural(imp).empty());
            KemCloseGraphicsImporter(imp);
        } else {
            EXPECT_TRUE(err == KEMMOVIE_NO_IMPORTER || err == KEMMOVIE_BAD_DATA) << err;
        }
        GlobalFree(block);
    }
}

// Damaged pictures of every kind (bytes flipped, lengths made extreme,
// files cut) open and draw, or fail with an error; none ends the process.
TEST(GraphicsImport, DamagedPicturesFailCleanly)
{
    const char* names[] = {"rgba8.png", "pal4.png", "pic.gif", "bmprle8.bmp", "bmprle4.bmp", "bmp16.bmp",
                           "lzw.tif", "packbits.tif", "base.jpg", "prog.jpg", "cmyk8rle.psd"};
    // The fixed seed makes each run damage the same bytes in the same way, so a failure can be
    // repeated.
    unsigned seed = 17;
    // Steps the generator and returns the new seed without its low eight bits, which repeat after
    // short cycles in a generator of this kind. The result after the comma is the one returned.
    auto next = [&]() { return seed = seed * 1103515245u + 12345u, seed >> 8; };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        std::vector<BYTE> base = ReadAll(DIR + name);
        ASSERT_FALSE(base.empty());
        // With 11 pictures this makes 1650 damaged inputs, each starting again from an undamaged
        // copy.
        for (int i = 0; i < 150; i++) {
            std::vector<BYTE> d = base;
            // Odd rounds hit only the first 160 bytes, where headers and lengths sit; even rounds
            // can hit any byte of the file.
            size_t at = next() % std::min<size_t>(d.size(), i % 2 ? 160 : d.size());
            switch (next() % 4) {
            // The mask is between 1 and 255 and never 0, so the byte always changes.
            case 0: d[at] ^= (BYTE)(1 + next() % 255); break;
            case 1: for (size_t k = at; k < at + 4 && k < d.size(); k++) d[k] = 0xFF; break;
            case 2: for (size_t k = at; k < at + 2 && k < d.size(); k++) d[k] = 0; break;
            // Cuts the file at the chosen place but keeps at least one byte.
            default: d.resize(std::max<size_t>(1, at)); break;
            }
            HGLOBAL block = ToGlobal(d);
            KemGraphicsImporter imp = nullptr;
            if (KemGetGraphicsImporterForMemory(block, (DWORD)d.size(), &imp) == KEMMOVIE_OK) {
                // The pixels are ignored, since a damaged picture may draw or fail. Getting
                // through the loop is the check.
                DrawNatural(imp);
                KemCloseGraphicsImporter(imp);
            }
            GlobalFree(block);
        }
    }
}

// Importers on several threads at once, none of which set up COM itself,
// draw what one thread alone draws.
TEST(GraphicsImport, ThreadsImportAtOnce)
{
    const char* names[] = {"rgba8.png", "base.jpg", "lzw.tif", "rgb16rle.psd"};
    std::vector<std::vector<BYTE>> want;
    for (const char* name : names) {
        KemGraphicsImporter imp = nullptr;
        ASSERT_EQ(KEMMOVIE_OK, KemGetGraphicsImporterForFile((DIR + name).c_str(), &imp));
        // The reference pixels are drawn on this thread before any other starts, and from then on
        // want is only read, so the threads share it without a lock.
        want.push_back(DrawNatural(imp));
        KemCloseGraphicsImporter(imp);
        ASSERT_FALSE(want.back().empty()) << name;
    }
    // Each thread counts in its own slot and the vector is not resized while they run, so no lock
    // is needed here either.
    std::vector<int> bad(4, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; t++)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 12; i++) {
                // Each thread starts on a different picture and goes round the four, drawing each
                // one three times in its 12 rounds.
                size_t k = (size_t)(i + t) % 4;
                KemGraphicsImporter imp = nullptr;
                if (KemGetGraphicsImporterForFile((DIR + names[k]).c_str(), &imp) != KEMMOVIE_OK ||
                    DrawNatural(imp) != want[k])
                    bad[t]++;
                KemCloseGraphicsImporter(imp);
            }
        });
    // All threads must finish before bad is compared, and before the locals they hold by reference
    // go away.
    for (std::thread& th : threads)
        th.join();
    EXPECT_EQ(std::vector<int>(4, 0), bad);
}
