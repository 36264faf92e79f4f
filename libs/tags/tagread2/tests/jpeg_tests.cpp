// The JPEG family: sizes, decoding through the JPEG library, thumbnails
// from the main or the embedded picture, the camera text block.
#include "testutil.h"

namespace {

// Runs the JPEG classes on fixtures and on streams assembled in memory, both through the
// forwarding view and directly on a class, where one stage must be seen alone. Sizes are followed
// from the Exif or camera text to the frame, and thumbnails from their source picture to the
// fitted result. Thumbnails come back as packed bitmaps for GlobalFree, full pictures as an
// HBITMAP or as memory for VirtualFree. The later tests use the small builders for segments to
// place Exif data at chosen positions and to check that reading stops at the segment's end.
const BITMAPINFOHEADER* Header(void* packed) { return (const BITMAPINFOHEADER*)packed; }

TEST(Jpeg, SizesAndDepth)
{
    // The two APP12 files together fix the order of the sources: the camera text is asked first,
    // and the frame counts when that text is unusable.
    const struct { const char* file; int w, h, depth; } cases[] = {
        { "exif_ii.jpg", 640, 480, 24 }, { "plain_2048.jpg", 2048, 1536, 24 },
        { "gray.jpg", 64, 48, 40 }, { "jfif_app12.jpg", 1600, 1200, 24 },        // camera text size
        { "jfif_app12_bad.jpg", 320, 240, 24 },                                  // falls back to the frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        View v(c.file);
        int w = 0, h = 0, d = 0;
        EXPECT_EQ(S_OK, v.f.GetPrimaryImageWidth(&w));
        EXPECT_EQ(S_OK, v.f.GetPrimaryImageHeight(&h));
        EXPECT_EQ(S_OK, v.f.GetColorDepth(&d));
        EXPECT_EQ(c.w, w);
        EXPECT_EQ(c.h, h);
        EXPECT_EQ(c.depth, d);
    }
}

// The Exif dimensions win; without them the frame's size is reported.
TEST(Jpeg, ExifDimensionsAndFallback)
{
    View v("exif_ii.jpg");
    CTiffFormat t;
    ASSERT_EQ(S_OK, v.f.GetTiffFormat(t));
    const IIF_EXIF::tagIFDE* e;
    ASSERT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 0x8769, 0xA002 })));
    // The entry points into the view's own bytes, so this edit is seen by the next width query on
    // v.f.
    t.SetValueString("999", e);
    int w;
    v.f.GetPrimaryImageWidth(&w);
    EXPECT_EQ(999, w);
    // Renumbering the entry makes the lookup of 0xA002 miss without moving any data. The
    // const_cast is possible because the bytes belong to the view's writable buffer.
    const_cast<IIF_EXIF::tagIFDE*>(e)->wTag = 0xA00F;          // no PixelXDimension any more
    v.f.GetPrimaryImageWidth(&w);
    EXPECT_EQ(640, w);
}

TEST(Jpeg, ReducedDecodeForThumbnails)
{
    // Each side is compared with the box, not with the fitted result. At an eighth, 1200 x 1600
    // would be 150 x 200, enough for the final 90 x 120, but 150 is below 160 and so the quarter
    // is used.
    const struct { const char* file; int w, h; } cases[] = {
        { "plain_2048.jpg", 256, 192 },         // 2048 / 8 still covers 160
        { "plain_1200x1600.jpg", 300, 400 },    // 1200 / 8 = 150 does not: a quarter
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        View v(c.file);
        // Calling the class directly shows the reduced decode itself, before the forwarder fits it
        // to the box.
        CJpegFormat jpeg;
        jpeg.SetImgFormat(v.f);
        void* dib = NULL;
        ASSERT_EQ(S_OK, jpeg.GetThumbnailImageFromPrimaryImage(&dib, 160, 120));
        EXPECT_EQ(c.w, Header(dib)->biWidth);
        EXPECT_EQ(c.h, Header(dib)->biHeight);
        // The thumbnail is one global memory block owned by the caller.
        GlobalFree(dib);
        ASSERT_EQ(S_OK, v.f.GetThumbnailImage(&dib, 160, 120));
        EXPECT_LE(Header(dib)->biWidth, 160);
        EXPECT_LE(Header(dib)->biHeight, 120);
        EXPECT_EQ(24, Header(dib)->biBitCount);
        GlobalFree(dib);
    }
}

// Which picture a thumbnail comes from, seen in its size.
TEST(Jpeg, ThumbnailChoice)
{
    // The result size tells the source. A portrait main picture fits the box as 90 x 120, whereas
    // its landscape thumbnail would have come out wider than high.
    const struct { const char* file; int boxW, boxH, w, h; } cases[] = {
        { "exif_ii.jpg", 160, 120, 160, 120 },              // the embedded thumbnail
        { "exif_ii.jpg", 80, 60, 80, 60 },                  // reduced to the box
        { "portrait_landthumb.jpg", 160, 120, 90, 120 },    // sideways thumbnail: the main picture
        { "portrait_squarethumb.jpg", 160, 120, 120, 120 }, // square: always used
        { "exif_smallthumb.jpg", 160, 120, 160, 120 },      // 80 x 60 too small: the main picture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        View v(c.file);
        void* dib = NULL;
        ASSERT_EQ(S_OK, v.f.GetThumbnailImage(&dib, c.boxW, c.boxH));
        EXPECT_EQ(c.w, Header(dib)->biWidth);
        EXPECT_EQ(c.h, Header(dib)->biHeight);
        GlobalFree(dib);
    }
    View small("exif_smallthumb.jpg");
    // Used directly because the forwarder would fall back to the main picture and hide the
    // refusal.
    CExifJpegFormat exif;
    exif.SetImgFormat(small.f);
    void* dib = NULL;
    EXPECT_EQ(E_FAIL, exif.GetThumbnailImageFromSecondaryImage(&dib, 160, 120));
    // The embedded 80 x 60 picture is accepted although 60 is less than 100: it already fills the
    // box's width, so fitting the main picture would give no more pixels. For 160 x 120 it reaches
    // neither side.
    EXPECT_EQ(S_OK, exif.GetThumbnailImageFromSecondaryImage(&dib, 80, 100));
    GlobalFree(dib);
    int w2, h2;
    EXPECT_EQ(S_OK, small.f.GetSecondaryImageWidth(&w2));
    EXPECT_EQ(S_OK, small.f.GetSecondaryImageHeight(&h2));
    EXPECT_EQ(80, w2);
    EXPECT_EQ(60, h2);
    View none("exif_noifd1.jpg");
    void* p;
    int n;
    // Without an IFD1 the answer is E_FAIL, not E_NOTIMPL: the class supports secondary pictures,
    // but this file has none.
    EXPECT_EQ(E_FAIL, none.f.GetSecondaryImagePtr(&p, &n));
    EXPECT_EQ(E_FAIL, none.f.GetSecondaryImageWidth(&w2));
}

// Quarter turns: the top row of a counter-clockwise turn is the source's
// right-hand column from top to bottom; clockwise, the left-hand column
// from bottom to top.
TEST(Jpeg, DecodeTurnsAndWidens)
{
    View v("exif_ii.jpg");
    // The third argument counts quarter turns counter-clockwise, so 3 is one clockwise turn and 2
    // is upside down.
    HBITMAP plain = Decode(v.f, 24, 0), ccw = Decode(v.f, 24, 1), cw = Decode(v.f, 32, 3, 1),
            half = Decode(v.f, 24, 2);
    Dib p(plain), a(ccw), b(cw), c(half);
    ASSERT_EQ(640, p.bm.bmWidth);
    ASSERT_EQ(480, a.bm.bmWidth);
    ASSERT_EQ(640, a.bm.bmHeight);
    ASSERT_EQ(32, b.bm.bmBitsPixel);
    for (int i = 0; i < 480; i += 37) {
        // Turning only moves decoded pixels, so the comparison is exact. For i = 37 the three
        // turned pixels come from (639, 37), (0, 442) and (602, 479) of the plain picture. Three
        // bytes are compared because one bitmap has a fourth.
        EXPECT_EQ(0, memcmp(a.Pixel(i, 0), p.Pixel(639, i), 3));
        EXPECT_EQ(0, memcmp(b.Pixel(i, 0), p.Pixel(0, 479 - i), 3));
        // The fourth byte of a 32-bit pixel is left at zero.
        EXPECT_EQ(0, b.Pixel(i, 0)[3]);
        EXPECT_EQ(0, memcmp(c.Pixel(i, 0), p.Pixel(639 - i, 479), 3));
    }
    // The decoded pattern is near the formula.
    int r, g, bl;
    Pattern(100, 50, &r, &g, &bl);
    const BYTE* px = p.Pixel(100, 50);
    // JPEG is lossy, so a tolerance is needed here. Pixels are stored blue, green, red.
    EXPECT_NEAR(bl, px[0], 12);
    EXPECT_NEAR(g, px[1], 12);
    EXPECT_NEAR(r, px[2], 12);
    for (HBITMAP h : { plain, ccw, cw, half })
        DeleteObject(h);
}

// Writes one letter per call, so that the order and number of calls can be compared as a string.
// Returning 1 from OnProgress lets decoding go on.
struct Recorder : CKemDecodeCallBack {
    std::string calls;
    void OnBegin() override { calls += "b"; }
    int OnProgress() override { calls += "p"; return 1; }
    void OnEnd() override { calls += "e"; }
};

TEST(Jpeg, MemoryFormAndCallback)
{
    View v("exif_mm.jpg");
    Recorder rec;
    void* bits = NULL;
    ASSERT_EQ(S_OK, v.f.GetPrimaryImage(&bits, &rec));
    // There is no "p": a JPEG counts as a single step, as the fields below confirm, so a callback
    // cannot rely on OnProgress being called.
    EXPECT_EQ("be", rec.calls);
    EXPECT_EQ(640, rec.m_nWidth);
    EXPECT_EQ(1, rec.m_nSteps);
    EXPECT_EQ(0, rec.m_bSteps);
    // Top-down rows of 640 x 3 bytes.
    int r, g, b;
    Pattern(10, 400, &r, &g, &b);
    // Row 400 starts at 400 * 1920 = 768000 and pixel 10 is 30 bytes further. In a bottom-up
    // picture this place would hold row 79 and the colours would differ.
    const BYTE* px = (const BYTE*)bits + 400 * 1920 + 30;
    EXPECT_NEAR(b, px[0], 12);
    EXPECT_NEAR(r, px[2], 12);
    // This form is released with VirtualFree, unlike the thumbnails; the size must be 0 with
    // MEM_RELEASE.
    VirtualFree(bits, 0, MEM_RELEASE);
}

TEST(Jpeg, CameraTextBlock)
{
    View v("jfif_app12.jpg");
    CJfifFormat jfif;
    jfif.SetImgFormat(v.f);
    CJfifFormat::JFIFKEYPATH path;
    // An empty path gives the start of the text, which holds the camera name.
    EXPECT_STREQ("NORVANE KX-500", jfif.GetJFIFInfo(path));
    path.push("[picture info]");
    path.push("Date");
    // The result points into the text and is not cut at the line's end, so just the 12 characters
    // of the value and its line break are compared.
    EXPECT_EQ(0, strncmp(jfif.GetJFIFInfo(path), "2024/05/06\r\n", 12));
    CJfifFormat::JFIFKEYPATH user;
    user.push("[user]");
    // A path with a section alone points right behind the section's name, hence the leading line
    // break.
    EXPECT_EQ(0, strncmp(jfif.GetJFIFInfo(user), "\r\nnote", 6));
    CJfifFormat::JFIFKEYPATH missing;
    missing.push("[user]");
    missing.push("ImageSize");       // only looked for behind "[user]"
    EXPECT_TRUE(jfif.GetJFIFInfo(missing) == NULL);
    View plain("jfif_plain.jpg");
    jfif.SetImgFormat(plain.f);
    // The path that worked above finds nothing now, so the object keeps no text from the file it
    // was set to before.
    EXPECT_TRUE(jfif.GetJFIFInfo(path) == NULL);
}

TEST(Jpeg, NextMarker)
{
    // 0xFF followed by 0x00 is an escaped data byte, not a marker, so both searches pass over it
    // to the 0xFF at index 3.
    BYTE data[] = { 0x12, 0xFF, 0x00, 0xFF, 0xD9 };
    CJpegFormat jpeg;
    jpeg.SetImgFormat(data, sizeof(data));
    EXPECT_EQ(data + 3, jpeg.GetNextMarkerAddr(data + 1));
    EXPECT_EQ(data + 3, jpeg.GetNextMarkerAddr(data));
    BYTE last[] = { 1, 2, 0xFF };
    jpeg.SetImgFormat(last, sizeof(last));
    // A lone 0xFF in the last byte is still returned, so a caller must check the bounds before
    // reading the marker code behind it. A search from the end gives NULL.
    EXPECT_EQ(last + 2, jpeg.GetNextMarkerAddr(last));
    EXPECT_TRUE(jpeg.GetNextMarkerAddr(last + 3) == NULL);
}

// The library is bound again after a release.
TEST(Jpeg, LibraryReleaseAndRebind)
{
    View v("gray.jpg");
    int w = 0;
    ReleaseIJLWrapper();
    // The second release finds nothing bound and must do no harm.
    ReleaseIJLWrapper();
    EXPECT_EQ(S_OK, v.f.GetPrimaryImageWidth(&w));
    EXPECT_EQ(64, w);
}

// A stream the library cannot read gives no bitmap.
TEST(Jpeg, UnreadableStream)
{
    std::vector<BYTE> junk = { 0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x04, 0x00, 0x00, 0xFF, 0xD9 };
    CImgFormat f(junk.data(), junk.size());
    // Starts at -1 so that the 0 below is known to have been written by the call. A stream without
    // a frame reports S_OK with width 0, so success alone does not mean a usable size.
    int w = -1;
    EXPECT_EQ(S_OK, f.GetPrimaryImageWidth(&w));
    EXPECT_EQ(0, w);
    // A non-null start value shows that the failing call clears the handle.
    HBITMAP bmp = (HBITMAP)1;
    EXPECT_NE(S_OK, f.GetPrimaryImage(&bmp, NULL, NULL));
    EXPECT_TRUE(bmp == NULL);
    void* dib;
    EXPECT_NE(S_OK, f.GetThumbnailImage(&dib, 160, 120));
}

} // namespace

namespace {

// Builds one JPEG segment. The big-endian length counts its own two bytes but not the marker: a
// payload of 14 gives 0x00 0x10. The payload may hold at most 65533 bytes, or the length no longer
// fits.
std::vector<BYTE> Seg(BYTE marker, std::vector<BYTE> payload)
{
    size_t n = payload.size() + 2;
    std::vector<BYTE> s = { 0xFF, marker, (BYTE)(n >> 8), (BYTE)n };
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

// Takes an explicit length because the texts contain zero bytes; n must not exceed the literal
// with its terminator.
std::vector<BYTE> Bytes(const char* text, size_t n) { return std::vector<BYTE>(text, text + n); }

std::vector<BYTE> Join(std::initializer_list<std::vector<BYTE>> parts)
{
    std::vector<BYTE> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An Exif segment whose IFD0 holds Orientation 6.
std::vector<BYTE> ExifApp1(const char* id = "Exif\0\0")
{
    // Little-endian, so the SHORT value 6 is written as the bytes 6, 0.
    TiffBlob t(true);
    t.Ifd({ E(0x0112, 3, 1, { 6, 0 }) });
    return Seg(0xE1, Join({ Bytes(id, 6), t.Data() }));
}

} // namespace

// The Exif segment is found wherever it stands before the first scan.
TEST(Jpeg, ExifSegmentWhereverItStands)
{
    const std::vector<BYTE> soi = { 0xFF, 0xD8 }, sos = Seg(0xDA, std::vector<BYTE>(10)),
                            app0 = Seg(0xE0, Bytes("JFIF\0\1\1\0\0\1\0\1\0\0", 14)),
                            icc = Seg(0xE2, Bytes("ICC_PROFILE\0\1\1", 14)),
                            xmp = Seg(0xE1, Bytes("http://ns.adobe.com/xap/1.0/\0<x/>", 33)),
                            dqt = Seg(0xDB, std::vector<BYTE>(65)), fill = { 0xFF };
    // The identifier matches in either letter case and its sixth byte may be anything, but the
    // fifth must be zero. A segment length of 1 cannot even cover the length field itself, so the
    // walk ends there and the Exif segment behind it is not reached.
    const struct { const char* what; std::vector<BYTE> data; bool exif; } cases[] = {
        { "first", Join({ soi, ExifApp1(), sos }), true },
        { "behind APP0s", Join({ soi, app0, app0, app0, ExifApp1(), sos }), true },
        { "behind an ICC profile", Join({ soi, app0, icc, ExifApp1(), sos }), true },
        { "behind XMP", Join({ soi, xmp, ExifApp1(), sos }), true },
        { "behind a table and a fill byte", Join({ soi, dqt, fill, ExifApp1(), sos }), true },
        { "identifier case", Join({ soi, ExifApp1("EXIF\0\xFF"), sos }), true },
        { "behind the scan", Join({ soi, app0, sos, ExifApp1() }), false },
        { "behind a broken length", Join({ soi, { 0xFF, 0xE0, 0, 1 }, ExifApp1(), sos }), false },
        { "no identifier zero", Join({ soi, ExifApp1("Exif!\0"), sos }), false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CImgFormat f((void*)c.data.data(), c.data.size());
        ASSERT_EQ(c.exif ? S_OK : S_FALSE, f.IsExifJpeg());
        if (!c.exif)
            continue;
        CTiffFormat t;
        ASSERT_EQ(S_OK, f.GetTiffFormat(t));
        const IIF_EXIF::tagIFDE* e;
        ASSERT_EQ(S_OK, t.GetIFDEAddr(&e, Path({ 0x0112 })));
        // Reading the orientation proves that the TIFF data was located at the right offset, not
        // merely that the segment was noticed.
        EXPECT_EQ(6, t.GetValueInteger(e));
    }
}

// Offsets and counts inside the Exif segment are bounded by the segment,
// not by the file that goes on behind it.
TEST(Jpeg, ExifStructureEndsWithItsSegment)
{
    TiffBlob t(true);
    // The end of the structure: header 8, entry count 2, two entries of 12 and the next-IFD offset
    // 4 make 38. The Make entry points to 238, beyond the segment but inside the file.
    DWORD text = 8 + 2 + 2 * 12 + 4;
    t.Ifd({ E(0x0112, 3, 1, { 6, 0 }), Raw(0x010F, 2, 12, text + 200) });  // Make behind the segment
    std::vector<BYTE> tiff = t.Data();
    std::vector<BYTE> scan(4000, 0x11);                 // looks like many entries of tag 0x1111
    memcpy(&scan[200 - 8 - (tiff.size() - text)], "Make", 4);
    std::vector<BYTE> jpeg = Join({ { 0xFF, 0xD8 }, Seg(0xE1, Join({ Bytes("Exif\0\0", 6), tiff })),
                                    Seg(0xDA, std::vector<BYTE>(10)), scan });
    CImgFormat f(jpeg.data(), jpeg.size());
    CExifJpegFormat exif;
    ASSERT_EQ(S_OK, exif.SetImgFormat(f));
    EXPECT_EQ(tiff.size(), exif.GetTiffHeaderSize());
    CTiffFormat tf;
    ASSERT_EQ(S_OK, f.GetTiffFormat(tf));
    const IIF_EXIF::tagIFDE* e;
    // The entry itself lies within the segment and is found; it is fetching its value that must
    // fail.
    ASSERT_EQ(S_OK, tf.GetIFDEAddr(&e, Path({ 0x010F })));
    void* value = NULL;
    EXPECT_NE(S_OK, tf.GetIFDEDataAddr(&value, e));

    // An entry count that runs past the segment: the IFD is not read at all.
    std::vector<BYTE> longIfd = jpeg;
    // Start of IFD0 in the file: SOI 2, marker and length 4, identifier 6, TIFF header 8, together
    // 20. The count there is little-endian.
    size_t ifd0 = 2 + 4 + 6 + 8;
    longIfd[ifd0] = 0x00;
    longIfd[ifd0 + 1] = 0x10;                           // 4096 entries
    CImgFormat g(longIfd.data(), longIfd.size());
    ASSERT_EQ(S_OK, g.GetTiffFormat(tf));
    int visited = 0;
    // The lambda captures nothing so that it can serve as a plain callback; the counter travels
    // through the const context pointer, which is why the const is cast away.
    tf.TraceIFD([](const CTiffFormat*, IIF_EXIF::tagIFDE*, const IIF_EXIF::KEYLIST&, const void* c) {
        ++*(int*)const_cast<void*>(c);
        return 1;
    }, &visited);
    EXPECT_EQ(0, visited);
    // The filler bytes behind the segment would read as entries with this tag if the walk ever
    // left the segment.
    EXPECT_NE(S_OK, tf.GetIFDEAddr(&e, Path({ 0x1111 })));
}
