// Template Superimpose: masks, compositions against ImageMagick's, the
// filter's block and pane-less answers, and the template catalog on a
// folder of files that are no templates.
#include <gtest/gtest.h>
#include <math.h>
#include <string>
#include <vector>
#include "overlay.h"
#include <tests/flttest.h>

namespace {

// Checks the overlay filter against small bitmap fixtures, read relative to the current directory.
// Load brings a fixture to 24 or 32 bits, and Colours strips row padding and the fourth byte, so
// pictures of either depth compare as plain byte vectors. Psnr then measures how near a
// composition comes to its expected picture. The mask and composition tests call the static
// functions directly, the filter test goes through parameter blocks, and the catalog test fills a
// control for which it creates no window.
std::string Fixture(const std::string& name)
{
    return "fixtures\\" + name;
}

// A BMP fixture as a bottom-up DIB section of 24 or 32 bits; a 32-bit
// picture gets a fourth byte of (x * 7 + y) | 1, never 0.
HBITMAP Load(const std::string& name, int bits)
{
    // LR_CREATEDIBSECTION matters: without it the bitmap would be device dependent, and GetObject
    // would not fill a whole DIBSECTION.
    HBITMAP file = (HBITMAP)LoadImageA(nullptr, Fixture(name).c_str(), IMAGE_BITMAP, 0, 0,
                                       LR_LOADFROMFILE | LR_CREATEDIBSECTION);
    DIBSECTION fd;
    if (!file || GetObject(file, sizeof fd, &fd) != sizeof fd || fd.dsBm.bmBitsPixel != 24)
        return nullptr;
    if (bits == 24)
        return file;
    void* p = nullptr;
    HBITMAP out = FltTestSection(fd.dsBm.bmWidth, fd.dsBm.bmHeight, 32, &p);
    for (LONG y = 0; y < fd.dsBm.bmHeight; ++y) {
        // A 24-bit row is padded to a multiple of four bytes, so 97 pixels take 292 bytes and not
        // 291; a 32-bit row needs no padding.
        const BYTE* s = (const BYTE*)fd.dsBm.bmBits + (size_t)y * fd.dsBm.bmWidthBytes;
        BYTE* d = (BYTE*)p + (size_t)y * fd.dsBm.bmWidth * 4;
        for (LONG x = 0; x < fd.dsBm.bmWidth; ++x) {
            d[x * 4] = s[x * 3];
            d[x * 4 + 1] = s[x * 3 + 1];
            d[x * 4 + 2] = s[x * 3 + 2];
            // The odd fourth byte shows up any code that takes it for part of the colour: black
            // pixels would no longer count as black. The first pixel gets 1, and cutting the sum
            // to a byte keeps the lowest bit.
            d[x * 4 + 3] = (BYTE)((x * 7 + y) | 1);
        }
    }
    DeleteObject(file);
    return out;
}

// Blue, green and red of every pixel, rows bottom-up.
std::vector<BYTE> Colours(HBITMAP bmp, int* w = nullptr, int* h = nullptr)
{
    DIBSECTION ds;
    std::vector<BYTE> out;
    // A missing bitmap or one without accessible bits gives an empty vector, which Psnr scores as
    // 0.
    if (!bmp || GetObject(bmp, sizeof ds, &ds) != sizeof ds)
        return out;
    const int px = ds.dsBm.bmBitsPixel / 8;
    for (LONG y = 0; y < ds.dsBm.bmHeight; ++y) {
        const BYTE* s = (const BYTE*)ds.dsBm.bmBits + (size_t)y * ds.dsBm.bmWidthBytes;
        for (LONG x = 0; x < ds.dsBm.bmWidth; ++x)
            out.insert(out.end(), s + x * px, s + x * px + 3);
    }
    if (w)
        *w = ds.dsBm.bmWidth;
    if (h)
        *h = ds.dsBm.bmHeight;
    return out;
}

double Psnr(const std::vector<BYTE>& a, const std::vector<BYTE>& b)
{
    // Pictures of different sizes score 0 and so fail every threshold used here.
    if (a.size() != b.size() || a.empty())
        return 0;
    double err = 0;
    for (size_t i = 0; i < a.size(); ++i)
        err += (double)(a[i] - b[i]) * (a[i] - b[i]);
    // Equal pictures would divide by zero, so they get 99. With 40 x 30 pixels of three bytes, a
    // single byte off by one gives about 83.7, so a threshold of 99 passes only exact equality.
    return err == 0 ? 99 : 10 * log10(255.0 * 255.0 / (err / a.size()));
}

TEST(OverlayMask, WhiteExactlyWhereTheColourIsBlack)
{
    for (int bits : {24, 32}) {
        HBITMAP tmpl = Load("template.bmp", bits);
        ASSERT_NE(nullptr, tmpl);
        HBITMAP mask = CIFPOverlay::GetTemplateMask(tmpl);
        ASSERT_NE(nullptr, mask) << bits;
        BITMAP tb, mb;
        GetObject(tmpl, sizeof tb, &tb);
        GetObject(mask, sizeof mb, &mb);
        EXPECT_EQ(tb.bmWidth, mb.bmWidth);
        EXPECT_EQ(tb.bmHeight, mb.bmHeight);
        EXPECT_EQ(tb.bmBitsPixel, mb.bmBitsPixel);
        const std::vector<BYTE> t = Colours(tmpl), m = Colours(mask);
        int window = 0, wrong = 0;
        for (size_t i = 0; i < t.size(); i += 3) {
            // Blackness is worked out again from the template's own bytes, so the mask is held
            // against an independent answer.
            const bool black = !t[i] && !t[i + 1] && !t[i + 2];
            window += black;
            wrong += m[i] != (black ? 0xFF : 0) || m[i + 1] != m[i] || m[i + 2] != m[i];
        }
        // Counting the 532 window pixels also makes sure that the fixture has a window; otherwise
        // an all-black mask could pass unnoticed.
        EXPECT_EQ(28 * 19, window) << "the window of the fixture, whatever the fourth byte";
        EXPECT_EQ(0, wrong) << bits;
        DeleteObject(mask);
        DeleteObject(tmpl);
    }
    // CreateBitmap makes a device-dependent bitmap with no bits to read, which has to be refused
    // although its depth is 32.
    HBITMAP ddb = CreateBitmap(4, 4, 1, 32, nullptr);
    EXPECT_EQ(nullptr, CIFPOverlay::GetTemplateMask(ddb));
    DeleteObject(ddb);
}

TEST(OverlayCompose, MatchesImageMagick)
{
    // The first source is 40 x 30, the template's own size, so each output pixel takes exactly one
    // source pixel and the match must be exact. The second is 61 x 47 and is sampled down, so some
    // difference is allowed: 35 stands for a mean squared error of about 20.6.
    struct { const char* expected; RECT source; double psnr; } cases[] = {
        {"composed_unscaled.bmp", {13, 9, 53, 39}, 99},      // exact
        {"composed_scaled.bmp", {20, 11, 81, 58}, 35},
    };
    for (const auto& c : cases) {
        for (int bits : {24, 32}) {
            HBITMAP pic = Load("picture.bmp", bits), tmpl = Load("template.bmp", bits);
            // The expected picture stays at 24 bits for both depths, as only the colours are
            // compared.
            HBITMAP expected = Load(c.expected, 24);
            ASSERT_TRUE(pic && tmpl && expected);
            HBITMAP mask = CIFPOverlay::GetTemplateMask(tmpl);
            HBITMAP out = CIFPOverlay::Compose(pic, c.source, tmpl, mask);
            ASSERT_NE(nullptr, out) << c.expected << " " << GetLastError();
            int w = 0, h = 0;
            const std::vector<BYTE> got = Colours(out, &w, &h);
            // The result has the template's 40 x 30, whatever the size of the source part.
            EXPECT_EQ(40, w);
            EXPECT_EQ(30, h);
            EXPECT_GE(Psnr(got, Colours(expected)), c.psnr) << c.expected << " " << bits;
            DeleteObject(out);
            DeleteObject(mask);
            DeleteObject(expected);
            DeleteObject(tmpl);
            DeleteObject(pic);
        }
    }
}

TEST(OverlayCompose, AllBlackShowsThePictureAndNoBlackCoversIt)
{
    HBITMAP pic = Load("picture.bmp", 32), tmpl = Load("template.bmp", 32);
    ASSERT_TRUE(pic && tmpl);
    DIBSECTION ds;
    GetObject(tmpl, sizeof ds, &ds);
    // The test writes straight into the template's bits. At 32 bits the rows follow each other
    // without padding, so one running index reaches every pixel.
    BYTE* p = (BYTE*)ds.dsBm.bmBits;
    const size_t n = (size_t)ds.dsBm.bmWidth * ds.dsBm.bmHeight;
    const RECT source = {0, 0, 40, 30};
    // Black everywhere (the fourth byte kept): the picture's part only.
    for (size_t i = 0; i < n; ++i)
        p[i * 4] = p[i * 4 + 1] = p[i * 4 + 2] = 0;
    HBITMAP mask = CIFPOverlay::GetTemplateMask(tmpl);
    HBITMAP out = CIFPOverlay::Compose(pic, source, tmpl, mask);
    ASSERT_NE(nullptr, out);
    std::vector<BYTE> whole = Colours(pic), got = Colours(out);
    // The picture is 97 x 71. Here y counts from the top while Colours lists rows from the bottom,
    // so y = 0 is row 29 of the result and row 70 of the picture.
    int w = 97, h = 71, differ = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            for (int c = 0; c < 3; ++c)
                differ += got[((29 - y) * 40 + x) * 3 + c] != whole[((h - 1 - y) * w + x) * 3 + c];
    EXPECT_EQ(0, differ);
    DeleteObject(out);
    DeleteObject(mask);
    // No black at all: the template's own colours.
    for (size_t i = 0; i < n; ++i)
        p[i * 4 + 2] = 7;
    // The mask has to be made again, since the template has changed. A red of 7 alone makes a
    // pixel count as coloured, so nothing of the picture may show through.
    mask = CIFPOverlay::GetTemplateMask(tmpl);
    out = CIFPOverlay::Compose(pic, source, tmpl, mask);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(Colours(tmpl), Colours(out));
    DeleteObject(out);
    DeleteObject(mask);
    DeleteObject(tmpl);
    DeleteObject(pic);
}

class OverlayFilter : public FltOneFilterTest<CIFPMOverlay, CIFPOverlay> {};

TEST_F(OverlayFilter, BlocksComposeAndBadOnesChangeNothing)
{
    PLGFLT_FILTERINFO info = {};
    ASSERT_TRUE(m_filter->GetFilterInfo(&info));
    EXPECT_EQ((DWORD)PLGFLT_KIND_OVERLAY, info.dwKind);
    EXPECT_EQ(20541u, info.nNameID);
    // Asked without a block, the filter only reports the size of one.
    EXPECT_EQ(sizeof(_tagFltOverlayParam), m_filter->GetFilterParams(nullptr));

    HBITMAP pic = Load("picture.bmp", 24), tmpl = Load("template.bmp", 24), expected = Load("composed_unscaled.bmp", 24);
    HBITMAP mask = CIFPOverlay::GetTemplateMask(tmpl);
    // The source is the unscaled part of the composition test, so the outcome can be compared byte
    // for byte.
    _tagFltOverlayParam block = {sizeof block, tmpl, mask, {13, 9, 53, 39}};
    HBITMAP out = m_filter->ApplyFilter(pic, &block, nullptr, 0);
    ASSERT_NE(nullptr, out);
    // A composition is a new bitmap, so the input and the result are deleted separately.
    EXPECT_NE(pic, out);
    EXPECT_EQ(Colours(expected), Colours(out));
    DeleteObject(out);

    const std::vector<BYTE> before = Colours(pic);
    // Each rectangle breaks one rule: a left edge below 0, a right edge of 98 in a picture 97
    // wide, no width, and left and right swapped.
    RECT bad[] = {{-1, 0, 40, 30}, {60, 40, 98, 70}, {10, 10, 10, 30}, {30, 10, 10, 30}};
    for (const RECT& r : bad) {
        block.rcSource = r;
        // Cleared each time, so that the error found afterwards comes from this call and not from
        // the rectangle before.
        SetLastError(0);
        EXPECT_EQ(nullptr, m_filter->ApplyFilter(pic, &block, nullptr, 0));
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    }
    // The refused calls must leave the input picture's colours untouched.
    EXPECT_EQ(before, Colours(pic));

    // No template chosen in the pane: nothing to do.
    SetLastError(0);
    // A null block turns the filter to the pane's choice, and no item has been chosen here.
    EXPECT_EQ(nullptr, m_filter->ApplyFilter(pic, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());
    DeleteObject(mask);
    DeleteObject(expected);
    DeleteObject(tmpl);
    DeleteObject(pic);
}

TEST(OverlayCatalog, ListsOnlyTemplatesAndFillsAnew)
{
    CIFPTemplateCatalogCtrl catalog;
    // Without a closing backslash as with one; the second fill replaces.
    for (const char* folder : {"fixtures\\templates", "fixtures\\templates\\"}) {
        ASSERT_TRUE(catalog.FillFromFolder(folder));
        // Both spellings must end in the same stored folder with its closing backslash, as the
        // item paths are expected to begin with it.
        EXPECT_EQ("fixtures\\templates\\", std::string((const char*)catalog.GetFolder()));
        EXPECT_EQ("fixtures\\templates\\good.bmp", std::string((const char*)catalog.GetItemPath(0)));
        // An empty path at index 1 proves that there is one item only, both after the first fill
        // and after the second, which must not add to it.
        EXPECT_EQ("", std::string((const char*)catalog.GetItemPath(1))) << "only the good template";
        PLGIIP_IMAGEINFO info = {};
        ASSERT_TRUE(catalog.GetItemImageInfo(0, &info));
        EXPECT_EQ(40u, info.dwWidth);
        EXPECT_EQ(30u, info.dwHeight);
        EXPECT_NE(nullptr, catalog.GetItemBitmap(0));
    }
    // Index -1 asks for the current item; filling alone selects none, so there is nothing to
    // return.
    EXPECT_EQ("", std::string((const char*)catalog.GetItemPath(-1)));
    EXPECT_EQ(nullptr, catalog.GetItemBitmap(-1));
    // The result is not looked at, because the folder may be left from an earlier run.
    CreateDirectoryA("empty", nullptr);
    EXPECT_TRUE(catalog.FillFromFolder("empty"));
    // The empty folder counts as a success and must also remove the template listed before it.
    EXPECT_EQ("", std::string((const char*)catalog.GetItemPath(0)));
}

}  // namespace
