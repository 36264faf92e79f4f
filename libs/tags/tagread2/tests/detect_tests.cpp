// Format detection, the forwarding layer and file mapping.
#include "testutil.h"
#include <typeinfo>

namespace {

// Lays format views over byte arrays and fixture files and pins the result codes. The codes carry
// distinct meanings: S_OK is a match, S_FALSE is data of another kind, E_INVALIDARG is a view with
// no data, E_FAIL is data no format claims, and E_NOTIMPL is a known format that lacks the
// requested item. The forwarding calls depend on detection succeeding first, so they are tried
// with unknown data and with recognised files. The mapping tests then follow the lifetime of a
// mapped file through refusal, unmapping and copying.
struct HeaderCase {
    std::vector<BYTE> bytes;
    HRESULT tiff, raw, jpeg;
};

TEST(Detect, HeaderTests)
{
    // The rows pin the minimum lengths: a TIFF header needs eight bytes, a JPEG signature four.
    // The II or MM mark also sets how the following number is read, so 0x2A in the wrong byte
    // fails.
    const HeaderCase cases[] = {
        { { 'I', 'I', 0x2A, 0, 8, 0, 0 }, S_FALSE, S_FALSE, S_FALSE },        // 7 bytes: too short
        { { 'I', 'I', 0x2A, 0, 8, 0, 0, 0 }, S_OK, S_FALSE, S_FALSE },
        { { 'M', 'M', 0, 0x2A, 0, 0, 0, 8 }, S_OK, S_FALSE, S_FALSE },
        { { 'I', 'I', 0, 0x2A, 0, 0, 0, 8 }, S_FALSE, S_FALSE, S_FALSE },     // 0x2A00 read little-endian
        { { 'I', 'I', 'R', 'O', 8, 0, 0, 0 }, S_FALSE, S_OK, S_FALSE },
        { { 'M', 'M', 'O', 'R', 0, 0, 0, 8 }, S_FALSE, S_OK, S_FALSE },
        { { 'I', 'I', 'R', 'S', 8, 0, 0, 0 }, S_FALSE, S_OK, S_FALSE },
        { { 0xFF, 0xD8, 0xFF }, S_FALSE, S_FALSE, S_FALSE },
        { { 0xFF, 0xD8, 0xFF, 0xE0 }, S_FALSE, S_FALSE, S_OK },
    };
    for (const HeaderCase& c : cases) {
        // The cast drops const for the constructor; the bytes stay in place for as long as f is
        // used.
        CImgFormat f((void*)c.bytes.data(), c.bytes.size());
        EXPECT_EQ(c.tiff, f.IsTiff());
        EXPECT_EQ(c.raw, f.IsRaw());
        EXPECT_EQ(c.jpeg, f.IsJpeg());
    }
    CImgFormat empty;
    EXPECT_EQ(E_INVALIDARG, empty.IsTiff());
    EXPECT_EQ(E_INVALIDARG, empty.IsExifJpeg());
    EXPECT_EQ(E_INVALIDARG, empty.IsBmp());
    EXPECT_EQ(E_INVALIDARG, empty.IsRaw());
}

// The implementation class that detection picks for each picture.
TEST(Detect, PicksTheImplementation)
{
    // A null kind means the loop does not judge the class; those two files are tested after it.
    const struct { const char* file; const std::type_info* kind; } cases[] = {
        { "exif_ii.jpg", &typeid(CExifJpegFormat) },
        { "exif_mm.jpg", &typeid(CExifJpegFormat) },          // two APP0 segments first
        { "app2_first.jpg", &typeid(CExifJpegFormat) },       // APP1 behind an APP2
        { "jfif_app12.jpg", &typeid(CJfifFormat) },
        { "jfif_plain.jpg", &typeid(CJpegFormat) },
        { "strips_mm.tif", &typeid(CTiffFormat) },
        { "exif.tif", &typeid(CTiffFormat) },
        { "camera_ii.krf", &typeid(CRawFormat) },
        { "camera_mm.krf", &typeid(CRawFormat) },
        { "bmp4.bmp", nullptr },                              // not exported: checked below
        { "bmp_rle8.bmp", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::vector<BYTE> data = ReadFixture(c.file);
        ASSERT_FALSE(data.empty());
        CImgFormat f(data.data(), data.size());
        CImgFormatImpl* impl = nullptr;
        HRESULT hr = f.GetImgFmtInterface(&impl);
        if (c.kind) {
            ASSERT_EQ(S_OK, hr);
            // typeid on the object compares the exact dynamic class, so a base or derived JPEG
            // class would not pass for the expected one.
            EXPECT_TRUE(typeid(*impl) == *c.kind);
            // The interface is handed over to the caller, who must delete it.
            delete impl;
        }
    }
    std::vector<BYTE> bmp = ReadFixture("bmp4.bmp"), rle = ReadFixture("bmp_rle8.bmp");
    EXPECT_EQ(S_OK, CImgFormat(bmp.data(), bmp.size()).IsBmp());
    CImgFormat rleView(rle.data(), rle.size());
    CImgFormatImpl* impl = nullptr;
    // A run-length coded bitmap is not taken for a bitmap at all, so the request for an interface
    // fails in detection with E_FAIL.
    EXPECT_EQ(S_FALSE, rleView.IsBmp());
    EXPECT_EQ(E_FAIL, rleView.GetImgFmtInterface(&impl));
}

TEST(Detect, UnknownDataFailsEveryForwarder)
{
    // Eight bytes are enough for the TIFF header check, so it is the content and not the length
    // that rules out a match.
    BYTE zeros[8] = {};
    CImgFormat f(zeros, sizeof(zeros));
    // These stay unset because only the return codes are examined.
    int n;
    void* p;
    DWORD v;
    HBITMAP bmp = NULL;
    CTiffFormat tiff;
    EXPECT_EQ(E_FAIL, f.GetPrimaryImageWidth(&n));
    EXPECT_EQ(E_FAIL, f.GetColorDepth(&n));
    EXPECT_EQ(E_FAIL, f.GetSecondaryImagePtr(&p, &n));
    EXPECT_EQ(E_FAIL, f.GetExifIFDPtr(&p));
    EXPECT_EQ(E_FAIL, f.GetTiffFormat(tiff));
    EXPECT_EQ(E_FAIL, f.GetExifVersion(&v));
    EXPECT_EQ(E_FAIL, f.GetThumbnailImage(&p, 160, 120));
    EXPECT_EQ(E_FAIL, f.GetPrimaryImage(&bmp, NULL, NULL));
    EXPECT_EQ(E_FAIL, f.GetPrimaryImage(&p, NULL));
}

TEST(Detect, MissingSlotIsNotImplemented)
{
    std::vector<BYTE> data = ReadFixture("jfif_plain.jpg");
    CImgFormat f(data.data(), data.size());
    void* p;
    // Detection succeeds here, so the answer is E_NOTIMPL and not the E_FAIL of unknown data.
    EXPECT_EQ(E_NOTIMPL, f.GetExifIFDPtr(&p));
    std::vector<BYTE> bmp = ReadFixture("bmp24.bmp");
    DWORD v;
    EXPECT_EQ(E_NOTIMPL, CImgFormat(bmp.data(), bmp.size()).GetExifVersion(&v));
}

TEST(Detect, MarkerPositions)
{
    std::vector<BYTE> data = ReadFixture("jfif_app12.jpg");
    const BYTE* app12 = CJfifFormat::GetMarkerPos(data.data(), (int)data.size(), 0xFFEC);
    ASSERT_TRUE(app12 != NULL);
    // The returned pointer stands on the 0xFF of the marker, so the marker's own code is the byte
    // after it.
    EXPECT_EQ(0xEC, app12[1]);
    EXPECT_TRUE(CJfifFormat::GetMarkerPos(data.data(), (int)data.size(), 0xFFED) == NULL);
    EXPECT_TRUE(CJfifFormat::GetMarkerPos(NULL, 10, 0xFFEC) == NULL);
    // A length that runs past the end stops the walk.
    BYTE cut[] = { 0xFF, 0xD8, 0xFF, 0xE0, 0x7F, 0xFF, 0, 0 };
    // The length 0x7FFF at offset 4 would put the next marker at 4 + 32767 = 32771, far outside
    // the eight bytes.
    EXPECT_TRUE(CJfifFormat::GetMarkerPos(cut, sizeof(cut), 0xFFEC) == NULL);
}

TEST(MapToMemory, ModesAndRefusals)
{
    CImgFile file;
    ASSERT_EQ(S_OK, file.MapToMemory(FixturePath("exif_ii.jpg").c_str(), 0));
    void* first = file.GetBaseAddr();
    // An object that already holds a mapping refuses a second one and must keep the first intact:
    // address, detection and file name are all checked afterwards.
    EXPECT_EQ(E_FAIL, file.MapToMemory(FixturePath("exif_mm.jpg").c_str(), 0));
    EXPECT_EQ(first, file.GetBaseAddr());
    EXPECT_EQ(S_OK, file.IsExifJpeg());
    EXPECT_STREQ(FixturePath("exif_ii.jpg").c_str(), (const char*)file.m_strFileName);

    CImgFile other;
    // The file exists, so it is the mode value 3 that is refused, with a code different from that
    // of a file that cannot be opened.
    EXPECT_EQ(E_INVALIDARG, other.MapToMemory(FixturePath("exif_ii.jpg").c_str(), 3));
    EXPECT_EQ(E_FAIL, other.MapToMemory(FixturePath("no_such_file.jpg").c_str(), 0));
    char dir[MAX_PATH], empty[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // With 0 as its number argument this call creates the file, empty, and Windows cannot map a
    // file of zero length.
    GetTempFileNameA(dir, "t2e", 0, empty);
    EXPECT_EQ(E_FAIL, other.MapToMemory(empty, 0));
    DeleteFileA(empty);

    EXPECT_EQ(S_OK, file.UnMapMemory());
    EXPECT_TRUE(file.GetBaseAddr() == NULL);
    // Unmapping again with nothing mapped still succeeds, so callers need not track the state.
    EXPECT_EQ(S_OK, file.UnMapMemory());
}

// A copy has its own view, so either object may end first.
TEST(MapToMemory, CopyOutlivesTheOriginal)
{
    // Allocated on the heap so that it can be destroyed while the copy is still in scope.
    CImgFile* original = new CImgFile;
    ASSERT_EQ(S_OK, original->MapToMemory(FixturePath("strips_ii.tif").c_str(), 0));
    CImgFile copy(*original);
    delete original;
    int w = 0;
    // This reads picture data after the original's destructor has run; a view shared with the
    // original would be gone by now.
    EXPECT_EQ(S_OK, copy.GetPrimaryImageWidth(&w));
    EXPECT_EQ(100, w);
}

} // namespace
