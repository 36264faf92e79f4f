// The export plug-in as the system reaches it: through the supervisor's
// export manager, with the format indexes, depth codes, qualities and
// Exif-only flags its callers use. The files written here are checked by
// ImageMagick and exiftool afterwards (check_export.py).
#include <gtest/gtest.h>
#include <plghub1.h>
#include <tagread.h>
#include <tagwrite.h>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;
// Both paths are relative, which ties the tests to a working directory that holds the fixtures
// folder.
const std::string FIX = "fixtures\\tagread\\";
const std::string DEST = "ixp_out\\";
const DWORD DEPTH_24 = 0x256;     // 598: 24 bits per pixel

// A file that cannot be opened gives an empty vector and no error, so callers have to check the
// size before they index or compare.
Bytes ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// Holds a DIB header and its rows for one save. The rows belong to bits, and pixels points into
// them; a copy of a Picture would still point at the first one's rows, so pass the object itself
// around.
struct Picture {
    BITMAPINFO info = {};
    Bytes bits;
    void* pixels;
    Picture(int w, int h, int bitCount = 24)
    {
        info.bmiHeader.biSize = 40;
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = static_cast<WORD>(bitCount);
        // DIB rows are padded to a multiple of four bytes: 50 pixels at 24 bits take 150 bytes and
        // get a stride of 152, while 20 pixels take 60 and need no padding.
        size_t stride = (static_cast<size_t>(w) * bitCount / 8 + 3) & ~size_t(3);
        bits.resize(stride * h);
        // The pattern is the same on each run and not flat: byte 36 is 252, and byte 37 wraps from
        // 259 to 3.
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = static_cast<BYTE>(i * 7);
        // Taken after the resize, which allocates the rows; a pointer taken earlier would not
        // refer to them.
        pixels = bits.data();
    }
};

// Each test gets its supervisor in SetUp and gives it back in TearDown. GoogleTest runs TearDown
// even when the assertion in SetUp fails, so the Release still matches the GetInstance.
class Export : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The result is ignored because the call fails when the directory exists from an earlier
        // run. Files of that run are still there and get overwritten.
        CreateDirectoryA(DEST.c_str(), NULL);
        m_sv = CPlgSupervisor::GetInstance();
        m_sv->InitPluginManager();
        m_mgr = m_sv->GetMediaExportPlgMgrPtr(INFINITE);
        ASSERT_NE(m_mgr, nullptr);
    }
    void TearDown() override { m_sv->Release(); }

    // The callers' search: the first format whose field matches.
    int FindFormat(bool (*match)(const PLGIXP_FORMATINFO&))
    {
        for (int i = 0; i < m_mgr->GetSupportImageFormatCount(); ++i) {
            PLGIXP_FORMATINFO rec;
            // rec is not initialised, so match may look at it only after the call has succeeded;
            // the order of the two conditions matters.
            if (m_mgr->GetSupportImageFormatInfo(i, &rec) && match(rec))
                return i;
        }
        return -1;
    }

    // Reads the tag back from the file on disk through the tag reader, not through the plug-in
    // that wrote it. The checks are EXPECT because ASSERT cannot be used in a function that
    // returns a value. The start value 0 lies outside Exif's range of 1 to 8.
    unsigned Orientation(const std::string& path)
    {
        CImageInfo info;
        unsigned int o = 0;
        EXPECT_EQ(info.LoadFileHeader(path.c_str()), 2u);
        EXPECT_TRUE(info.GetOrientation(o));
        return o;
    }

    CPlgSupervisor* m_sv = nullptr;
    CMediaExportPlgMgr* m_mgr = nullptr;
};

// user carries the address of the test's counter. Returning 0 lets the save go on, where Cancel
// below returns 1 and stops it at the first report.
int CALLBACK CountProgress(int, int, LONG_PTR user)
{
    ++*reinterpret_cast<int*>(user);
    return 0;
}

int CALLBACK Cancel(int, int, LONG_PTR) { return 1; }

// The bytes with every date text ("YYYY:MM:DD HH:MM:SS") blanked: a save
// writes the time it was made.
Bytes WithoutDates(Bytes b)
{
    const char* shape = "dddd:dd:dd dd:dd:dd";
    // The bound is written as an addition because size() - 19 would wrap to a huge number for a
    // buffer shorter than 19 bytes.
    for (size_t i = 0; i + 19 <= b.size(); ++i) {
        size_t k = 0;
        while (k < 19 && (shape[k] == 'd' ? isdigit(b[i + k]) != 0 : b[i + k] == (BYTE)shape[k]))
            ++k;
        // The text is overwritten at its own length, so nothing behind it moves and a comparison
        // still notices bytes that shifted.
        if (k == 19)
            memset(&b[i], '#', 19);
    }
    return b;
}

}

TEST_F(Export, FormatTableServesEveryCaller)
{
    // A wrong count ends the test here, before the loop relies on five entries.
    ASSERT_EQ(m_mgr->GetSupportImageFormatCount(), 5);
    const char* names[] = {"JPG", "JPG", "TIF", "TIF", "BMP"};
    for (int i = 0; i < 5; ++i) {
        PLGIXP_FORMATINFO rec;
        ASSERT_TRUE(m_mgr->GetSupportImageFormatInfo(i, &rec));
        EXPECT_EQ(rec.dwFormatID, DWORD(i));    // callers pass the id as the index
        EXPECT_STREQ(rec.lpszFormatName, names[i]);
        EXPECT_STREQ(rec.lpszTypeName, names[i]);
    }
    // The wallpaper and print look for "BMP" in the name or type field; the
    // slide show, mail and web album for a description reading "jpeg".
    EXPECT_EQ(FindFormat([](const PLGIXP_FORMATINFO& r) { return _stricmp(r.lpszFormatName, "BMP") == 0; }), 4);
    EXPECT_EQ(FindFormat([](const PLGIXP_FORMATINFO& r) { return _stricmp(r.lpszTypeName, "BMP") == 0; }), 4);
    // The search stops at the first match, so the answer 1 also says that entry 0, a JPG as well,
    // has a different description.
    EXPECT_EQ(FindFormat([](const PLGIXP_FORMATINFO& r) { return _stricmp(r.lpszDescription, "jpeg") == 0; }), 1);
    // Saving again in the format a picture was read in.
    PLGIP_FORMATINFO exifJpeg = {28, 0, "Exif-JPEG", "jpg", "*.jpg", "JPG", "image/jpeg"};
    PLGIP_FORMATINFO bitmap = {28, 4, "Bitmap", "BMP", "*.bmp", "BMP", "image/x-bmp"};
    // This record has the same second number, 4, as the bitmap above and differs in its texts. As
    // one must give 4 and the other -1, that number alone cannot decide the index.
    PLGIP_FORMATINFO png = {28, 4, "PNG", "PNG", "*.png", "PNG", "image/png"};
    EXPECT_EQ(m_mgr->GetImageFormatIndexForSave(&exifJpeg), 0);
    EXPECT_EQ(m_mgr->GetImageFormatIndexForSave(&bitmap), 4);
    EXPECT_EQ(m_mgr->GetImageFormatIndexForSave(&png), -1);
    CString filter, extensions;
    ASSERT_TRUE(m_mgr->GetSupportFileTypeString(1, filter, extensions));
    EXPECT_NE(filter.Find("Bitmap (*.bmp)|*.bmp|"), -1);
}

// Takes the Exif buffer once from a path and once from bytes in memory, and saves a new picture
// with each. The first result is read back and its date compared with the source's.
TEST_F(Export, SavesWithTheSourcesExif)
{
    Picture pic(64, 48);
    void* exif = m_mgr->LoadExifInfoBuffer2(0, (FIX + "exif_mm.jpg").c_str(), 0);
    ASSERT_NE(exif, nullptr);
    int calls = 0;
    EXPECT_TRUE(m_mgr->SaveImage(0, (DEST + "exif_kept.jpg").c_str(), &pic.info, &pic.pixels,
                                 DEPTH_24, 91, exif, 0, CountProgress, reinterpret_cast<LONG_PTR>(&calls)));
    EXPECT_GE(calls, 2);
    // The buffer is released only after SaveImage has used it.
    EXPECT_TRUE(m_mgr->ReleaseExifInfoBuffer(0, exif));
    CImageInfo saved, source;
    ASSERT_EQ(saved.LoadFileHeader((DEST + "exif_kept.jpg").c_str()), 2u);
    ASSERT_EQ(source.LoadFileHeader((FIX + "exif_mm.jpg").c_str()), 2u);
    EXIFDATETIME a = {}, b = {};
    ASSERT_TRUE(saved.GetDateTime(a));
    ASSERT_TRUE(source.GetDateTime(b));
    EXPECT_STREQ(a.szDateTime, b.szDateTime);

    // The same through the memory form of the buffer, into a 32-bit picture.
    Bytes file = ReadAll(FIX + "exif_ii.jpg");
    // With no path given, the bytes and their length are the source. The vector stays alive until
    // the end of the test, well past the release of the buffer.
    exif = m_mgr->LoadExifInfoBuffer(0, NULL, file.data(), static_cast<DWORD>(file.size()));
    ASSERT_NE(exif, nullptr);
    Picture pic32(40, 30, 32);
    // The depth code goes with the picture: 0x512 for 32-bit rows, DEPTH_24 for 24-bit ones.
    EXPECT_TRUE(m_mgr->SaveImage(0, (DEST + "exif_from_memory.jpg").c_str(), &pic32.info,
                                 &pic32.pixels, 0x512, 97, exif, 0, NULL, 0));
    m_mgr->ReleaseExifInfoBuffer(0, exif);
}

TEST_F(Export, EveryFormatWritesItsFile)
{
    // At this width each row ends in two bytes of padding, so the formats are tried on rows whose
    // stride is not simply width times three.
    Picture pic(50, 40);
    const char* files[] = {"f0.jpg", "f1.jpg", "f2.tif", "f3.tif", "f4.bmp"};
    // The first two bytes tell the formats apart: the JPEG start marker, the little-endian TIFF
    // mark and the BMP signature.
    const BYTE heads[][2] = {{0xFF, 0xD8}, {0xFF, 0xD8}, {'I', 'I'}, {'I', 'I'}, {'B', 'M'}};
    for (int i = 0; i < 5; ++i) {
        std::string path = DEST + files[i];
        ASSERT_TRUE(m_mgr->SaveImage(i, path.c_str(), &pic.info, &pic.pixels, DEPTH_24, 0, NULL,
                                     0, NULL, 0)) << files[i];
        Bytes b = ReadAll(path);
        // A BMP has 14 bytes of file header and 40 of info header, so more than 54 bytes means
        // that something follows them. The check also makes the two reads below valid.
        ASSERT_GT(b.size(), 54u);
        EXPECT_EQ(b[0], heads[i][0]);
        EXPECT_EQ(b[1], heads[i][1]);
    }
    // Refusals: a format beyond the table, a cancelled save.
    EXPECT_FALSE(m_mgr->SaveImage(5, (DEST + "none.jpg").c_str(), &pic.info, &pic.pixels,
                                  DEPTH_24, 0, NULL, 0, NULL, 0));
    // Cleared first, so that an error code left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_FALSE(m_mgr->SaveImage(0, (DEST + "cancelled.jpg").c_str(), &pic.info, &pic.pixels,
                                  DEPTH_24, 0, NULL, 0, Cancel, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CANCELLED));
    // This value means that the path has no file: a cancelled save must not leave a partial one
    // behind.
    EXPECT_EQ(GetFileAttributesA((DEST + "cancelled.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
    // A bitmap file has no Exif to load, and says so.
    SetLastError(0);
    // Uses the bitmap that the loop above wrote, so this check has to stay after it.
    EXPECT_EQ(m_mgr->LoadExifInfoBuffer(4, (DEST + "f4.bmp").c_str(), NULL, 0), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
}

// Several edits are made to one file in turn, each from a freshly loaded buffer. The checks after
// the comment step therefore show that each rewrite kept what the earlier ones had stored.
TEST_F(Export, ExifOnlyRewrites)
{
    std::string path = DEST + "rewrite.jpg";
    // FALSE lets the copy replace an existing file, so each run starts again from the untouched
    // fixture.
    ASSERT_TRUE(CopyFileA((FIX + "exif_ii.jpg").c_str(), path.c_str(), FALSE));
    Bytes pixelsBefore = ReadAll(path);

    // The browser's rotation: orientation, then the Exif-only save (flags 3).
    void* exif = m_mgr->LoadExifInfoBuffer(0, path.c_str(), NULL, 0);
    ASSERT_NE(exif, nullptr);
    PLGIXP_EXIFINFO item = {};
    item.dwTag = 0x112;
    // Type 3 is Exif's 16-bit SHORT, which is why the one value goes into the w member.
    item.dwType = 3;
    item.dwCount = 1;
    item.value.w[0] = 8;
    m_mgr->SetExifInfoBuffer(0, exif, 0x112, &item);
    // Neither a picture nor pixels are passed: just the Exif data of the existing file is to
    // change.
    EXPECT_TRUE(m_mgr->SaveImage(0, path.c_str(), NULL, NULL, 0, 0, exif, 3, NULL, 0));
    m_mgr->ReleaseExifInfoBuffer(0, exif);
    EXPECT_EQ(Orientation(path), 8u);

    // The date (flags 5) and the comment (flags 9).
    char date[20] = "2022:02:03 04:05:06";
    exif = m_mgr->LoadExifInfoBuffer(0, path.c_str(), NULL, 0);
    ASSERT_NE(exif, nullptr);
    // Type 2 is Exif's ASCII, whose count includes the terminator: 19 characters and the zero make
    // 20. The item holds a pointer to date, which must outlive the call.
    PLGIXP_EXIFINFO dateItem = {0x9003, 2, 20, {}};
    dateItem.value.psz = date;
    m_mgr->SetExifInfoBuffer(0, exif, 0x9003, &dateItem);
    EXPECT_TRUE(m_mgr->SaveImage(0, path.c_str(), NULL, NULL, 0, 0, exif, 5, NULL, 0));
    m_mgr->ReleaseExifInfoBuffer(0, exif);
    const char comment[] = "Harbour lights";
    exif = m_mgr->LoadExifInfoBuffer(0, path.c_str(), NULL, 0);
    // Type 7 is Exif's UNDEFINED, which has no terminator, so the count is the bare 14 characters.
    PLGIXP_EXIFINFO commentItem = {0x9286, 7, static_cast<DWORD>(strlen(comment)), {}};
    commentItem.value.psz = comment;
    m_mgr->SetExifInfoBuffer(0, exif, 0x9286, &commentItem);
    EXPECT_TRUE(m_mgr->SaveImage(0, path.c_str(), NULL, NULL, 0, 0, exif, 9, NULL, 0));
    m_mgr->ReleaseExifInfoBuffer(0, exif);

    CImageInfo info;
    ASSERT_EQ(info.LoadFileHeader(path.c_str()), 2u);
    EXIFDATETIME d = {};
    ASSERT_TRUE(info.GetDateTime(d));
    EXPECT_STREQ(d.szDateTime, date);
    void* data;
    unsigned int n;
    ASSERT_TRUE(info.GetUserComment(&data, n));
    // An Exif user comment begins with an eight-byte character code, and the text comes after it.
    // The length is given because no terminator is promised.
    EXPECT_EQ(std::string(static_cast<char*>(data) + 8, strlen(comment)), comment);
    unsigned int o;
    ASSERT_TRUE(info.GetOrientation(o));
    // The 8 from the first step has to survive both the date and the comment save.
    EXPECT_EQ(o, 8u);

    // The editor's reset: load, set the orientation to 1, release.
    exif = m_mgr->LoadExifInfoBuffer(0, path.c_str(), NULL, 0);
    // The tag, type and count set for the rotation are still in item; the value is all that
    // changes.
    item.value.w[0] = 1;
    EXPECT_TRUE(m_mgr->SetExifInfoBuffer(0, exif, 0x112, &item));
    // No SaveImage follows, so the new value has to reach the file through the set and the release
    // alone. The file is read back only after the release.
    m_mgr->ReleaseExifInfoBuffer(0, exif);
    EXPECT_EQ(Orientation(path), 1u);

    // A picture without the tag gets it added.
    Picture pic(20, 10);
    std::string plain = DEST + "plain_tiff.tif";
    ASSERT_TRUE(m_mgr->SaveImage(2, plain.c_str(), &pic.info, &pic.pixels, DEPTH_24, 0, NULL, 0, NULL, 0));
    exif = m_mgr->LoadExifInfoBuffer(2, plain.c_str(), NULL, 0);
    ASSERT_NE(exif, nullptr);
    item.value.w[0] = 6;
    EXPECT_TRUE(m_mgr->SetExifInfoBuffer(2, exif, 0x112, &item));
    m_mgr->ReleaseExifInfoBuffer(2, exif);
    EXPECT_EQ(Orientation(plain), 6u);
}

// Finished in memory and written once, a changed picture is the file the
// three steps made: saved, given the source's segments, marked upright.
TEST_F(Export, FinishedInMemoryAsByTheThreeSteps)
{
    Picture pic(48, 64, 32);
    struct Case {
        const char* source;
        bool keep;          // the source's segments carried over
        bool keepWritten;   // the Exif block written from the buffer kept
    } cases[] = {{"exif_mm.jpg", true, false}, {"exif_mm.jpg", true, true}, {"maker_ii.jpg", true, false},
                 {"icc_orient6.jpg", true, true}, {"exif_ii.jpg", false, false}};
    for (const Case& c : cases) {
        // Adds the source's name to each failure message. exif_mm.jpg occurs twice, so there the
        // name does not tell which of the two cases failed.
        SCOPED_TRACE(c.source);
        std::string source = FIX + c.source, steps = DEST + "steps.jpg", once = DEST + "once.jpg";
        // Both ways save with this same buffer, so it is released only after the second one.
        void* exif = m_mgr->LoadExifInfoBuffer2(0, source.c_str(), 0);
        ASSERT_NE(exif, nullptr);
        ASSERT_TRUE(m_mgr->SaveImage(0, steps.c_str(), &pic.info, &pic.pixels, 0x512, 0, exif, 0, NULL, 0));
        if (c.keep) {
            ASSERT_TRUE(KemCarryJpegSegmentsFile(source.c_str(), steps.c_str(), c.keepWritten));
        }
        // Loaded after the segments were carried over, so that the orientation is set in the block
        // the file ends up with.
        void* written = m_mgr->LoadExifInfoBuffer(0, steps.c_str(), NULL, 0);
        ASSERT_NE(written, nullptr);
        PLGIXP_EXIFINFO item = {0x112, 3, 1};
        item.value.w[0] = 1;
        ASSERT_TRUE(m_mgr->SetExifInfoBuffer(0, written, 0x112, &item));
        m_mgr->ReleaseExifInfoBuffer(0, written);

        // The last case keeps nothing and passes PLGIXP_SAVE_UPRIGHT alone.
        DWORD flags = PLGIXP_SAVE_UPRIGHT | (c.keep ? PLGIXP_SAVE_KEEPSOURCE : 0) |
                      (c.keepWritten ? PLGIXP_SAVE_KEEPWRITTENEXIF : 0);
        int calls = 0;
        ASSERT_TRUE(m_mgr->SaveImage(0, once.c_str(), &pic.info, &pic.pixels, 0x512, 0, exif, flags, CountProgress,
                                     reinterpret_cast<LONG_PTR>(&calls)));
        EXPECT_EQ(calls, 2);
        m_mgr->ReleaseExifInfoBuffer(0, exif);
        Bytes a = ReadAll(steps), b = ReadAll(once);
        // Two files that could not be read would both be empty and compare equal.
        ASSERT_FALSE(a.empty());
        EXPECT_TRUE(WithoutDates(a) == WithoutDates(b));
        EXPECT_EQ(Orientation(once), 1u);
    }
}
