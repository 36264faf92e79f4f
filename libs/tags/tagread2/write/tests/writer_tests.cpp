// The writing half of tagread2 through its exported interface: saved
// pictures read back with the image information reader, the rewrite of
// date and comment, and the raw expansion. The files written here are then
// checked by exiftool, exiv2, ImageMagick and tiffinfo (check_written.py).
#include <gtest/gtest.h>
#include <tagread.h>
#include <tagwrite.h>
#include "getimage2param.h"
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

typedef std::vector<BYTE> Bytes;
const std::string FIX = "fixtures\\tagread\\";
const std::string WFIX = "fixtures\\tagwrite\\";
const std::string DEST = "tagwrite_out\\";

Bytes ReadAll(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// A bottom-up 24-bit picture of colour bands.
struct Picture {
    BITMAPINFOHEADER header = {};
    Bytes bits;
    Picture(int w, int h, int bitCount = 24)
    {
        header.biSize = 40;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = static_cast<WORD>(bitCount);
        int bytes = bitCount / 8;
        size_t stride = (static_cast<size_t>(w) * bytes + 3) & ~size_t(3);
        bits.resize(stride * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE* p = &bits[stride * y + bytes * x];
                p[0] = static_cast<BYTE>(x * 255 / w);
                p[1] = static_cast<BYTE>(y * 255 / h);
                p[2] = 128;
            }
    }
};

// A picture file mapped for reading, to serve as a source.
struct Source {
    CImgFile file;
    explicit Source(const std::string& path)
    {
        EXPECT_EQ(file.MapToMemory(path.c_str(), 0), S_OK) << path;
    }
};

CImageInfo Info(const std::string& path)
{
    CImageInfo info;
    EXPECT_EQ(info.LoadFileHeader(path.c_str()), 2u) << path;
    return info;
}

std::string Text(const CImageInfo& info, bool (CImageInfo::*getter)(void**, unsigned int&) const)
{
    void* data = NULL;
    unsigned int n = 0;
    if (!(info.*getter)(&data, n) || !data)
        return "<none>";
    std::string s(static_cast<char*>(data), n);
    return s.substr(0, s.find('\0'));
}

struct Tag {
    Bytes value;
    unsigned count = 0, type = 0;
    bool found = false;
};

Tag TagOf(const CImageInfo& info, unsigned long tag)
{
    Tag t;
    void* data = NULL;
    t.found = info.GetExifTagDataPtr(tag, &data, t.count, t.type);
    if (t.found) {
        static const unsigned sizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
        unsigned size = t.type < 13 ? sizes[t.type] : 0;
        const BYTE* p = static_cast<const BYTE*>(data);
        t.value.assign(p, p + size * t.count);
    }
    return t;
}

int CountMarkers(const Bytes& jpeg, BYTE marker)
{
    int n = 0;
    size_t pos = 2;
    while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF && jpeg[pos + 1] != 0xDA) {
        n += jpeg[pos + 1] == marker;
        pos += 2 + (jpeg[pos + 2] << 8 | jpeg[pos + 3]);
    }
    return n;
}

HRESULT Save(const std::string& path, DWORD type, const Picture& pic, CImgFile* source = NULL,
             int quality = 0)
{
    return CImgFile::Save(path.c_str(), type, &pic.header, pic.bits.data(), quality, source);
}

}

TEST(Save, ExifJpegWithoutSourceCarriesTheTemplate)
{
    Picture pic(64, 48);
    ASSERT_EQ(Save(DEST + "template.jpg", 0, pic), S_OK);
    Bytes file = ReadAll(DEST + "template.jpg");
    ASSERT_GT(file.size(), 100u);
    // The Exif segment right after SOI, one DQT with both tables.
    EXPECT_EQ(file[2], 0xFF);
    EXPECT_EQ(file[3], 0xE1);
    EXPECT_EQ(std::string(file.begin() + 6, file.begin() + 12), std::string("Exif\0\0", 6));
    EXPECT_EQ(std::string(file.begin() + 12, file.begin() + 14), "II");
    EXPECT_EQ(CountMarkers(file, 0xDB), 1);
    EXPECT_EQ(CountMarkers(file, 0xE0), 0);

    CImageInfo info = Info(DEST + "template.jpg");
    EXPECT_EQ(Text(info, &CImageInfo::GetMakerName), "NORVANE ZEZARER CO,.LTD.");
    EXPECT_EQ(Text(info, &CImageInfo::GetSoftware), "Lumetra Duvuzo 4.10");
    unsigned int orientation = 0;
    EXPECT_TRUE(info.GetOrientation(orientation));
    EXPECT_EQ(orientation, 1u);
    CSize size;
    ASSERT_TRUE(info.GetPrimaryImageDemension(size));
    EXPECT_EQ(size.cx, 64);
    EXPECT_EQ(size.cy, 48);
    void* thumb = NULL;
    unsigned int thumbSize = 0;
    ASSERT_TRUE(info.GetThumbnail(&thumb, thumbSize));
    ASSERT_GT(thumbSize, 100u);
    EXPECT_EQ(static_cast<BYTE*>(thumb)[0], 0xFF);
    EXPECT_EQ(static_cast<BYTE*>(thumb)[1], 0xD8);
    Tag model = TagOf(info, 0x0110);
    EXPECT_TRUE(model.found);
    EXPECT_EQ(model.count, 1u);
}

TEST(Save, TagsOfTheSourceAreKept)
{
    const struct {
        const char* source;
        const char* saved;
        DWORD type;
        const char* order;
    } cases[] = {
        {"exif_ii.jpg", "inherit_ii.jpg", 0, "II"},
        {"exif_mm.jpg", "inherit_mm.jpg", 0, "MM"},
        {"exif.tif", "inherit_from_tiff.jpg", 0, "II"},
        {"exif_ii.jpg", "inherit_ii.tif", 2, "II"},
        {"maker_mm.jpg", "inherit_maker_mm.jpg", 0, "MM"},
        {"icc_orient5.jpg", "inherit_icc5.jpg", 0, "MM"},     // Exif behind an ICC profile
        {"xmp_first.jpg", "inherit_xmp.jpg", 0, "MM"},        // and behind XMP
    };
    Picture pic(64, 48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        {
            Source src(FIX + c.source);
            ASSERT_EQ(Save(DEST + c.saved, c.type, pic, &src.file, 90), S_OK);
        }
        Bytes file = ReadAll(DEST + c.saved);
        size_t head = c.type == 0 ? 12 : 0;
        ASSERT_GT(file.size(), head + 2);
        EXPECT_EQ(std::string(file.begin() + head, file.begin() + head + 2), c.order);
        CImageInfo saved = Info(DEST + c.saved);
        CImageInfo source = Info(FIX + c.source);
        EXPECT_EQ(Text(saved, &CImageInfo::GetModel), Text(source, &CImageInfo::GetModel));
        EXPECT_EQ(Text(saved, &CImageInfo::GetMakerName), Text(source, &CImageInfo::GetMakerName));
        EXIFDATETIME a = {}, b = {};
        EXPECT_EQ(saved.GetDateTime(a), source.GetDateTime(b));
        EXPECT_STREQ(a.szDateTime, b.szDateTime);
        U_RATIONAL ra = {}, rb = {};
        EXPECT_EQ(saved.GetExposureBias(ra), source.GetExposureBias(rb));
        EXPECT_EQ(ra.numerator, rb.numerator);
        EXPECT_EQ(ra.denominator, rb.denominator);
        unsigned int oa = 0, ob = 0;
        EXPECT_EQ(saved.GetOrientation(oa), source.GetOrientation(ob));
        EXPECT_EQ(oa, ob);
        EXPECT_EQ(Text(saved, &CImageInfo::GetSoftware), "Lumetra Duvuzo 4.10");
    }
    // The maker note survives with its values.
    CImageInfo maker = Info(DEST + "inherit_maker_mm.jpg");
    unsigned int special[3] = {};
    ASSERT_TRUE(maker.GetSpecialFunction(special));
    EXPECT_EQ(special[1], 5u);
    char type[5];
    ASSERT_TRUE(maker.GetCameraType(type));
    EXPECT_EQ(std::string(type, 5), "DC500");
}

TEST(Save, FloatDoubleAndUnterminatedTextSurvive)
{
    Picture pic(16, 8);
    {
        Source src(WFIX + "odd_values.tif");
        ASSERT_EQ(Save(DEST + "odd_values.jpg", 0, pic, &src.file), S_OK);
    }
    CImageInfo saved = Info(DEST + "odd_values.jpg");
    Bytes source = ReadAll(WFIX + "odd_values.tif");
    Tag f = TagOf(saved, 0x9999), d = TagOf(saved, 0x999A), artist = TagOf(saved, 0x013B);
    ASSERT_TRUE(f.found);
    EXPECT_EQ(f.type, 11u);
    ASSERT_EQ(f.count, 2u);
    float fv[2];
    memcpy(fv, f.value.data(), 8);
    EXPECT_EQ(fv[0], 1.5f);
    EXPECT_EQ(fv[1], -2.25f);
    ASSERT_TRUE(d.found);
    EXPECT_EQ(d.type, 12u);
    double dv;
    memcpy(&dv, d.value.data(), 8);
    EXPECT_EQ(dv, 3.125);
    // Four letters without their zero: the copy adds it and counts it.
    ASSERT_TRUE(artist.found);
    EXPECT_EQ(artist.count, 5u);
    EXPECT_EQ(std::string(artist.value.begin(), artist.value.end()), std::string("ABCD\0", 5));
}

TEST(Save, CameraTextBecomesExif)
{
    Picture pic(64, 48);
    {
        Source src(FIX + "jfif_text.jpg");
        ASSERT_EQ(Save(DEST + "from_jfif.jpg", 0, pic, &src.file), S_OK);
    }
    CImageInfo info = Info(DEST + "from_jfif.jpg");
    EXPECT_EQ(info.GetFileType(), unsigned(IMGINFO_KIND_EXIF));
    U_RATIONAL r = {};
    ASSERT_TRUE(info.GetExposureBias(r));
    EXPECT_EQ(LONG(r.numerator), -7);
    EXPECT_EQ(LONG(r.denominator), 10);
    ASSERT_TRUE(info.GetFNumber(r));
    EXPECT_EQ(r.numerator, 565u);
    EXPECT_EQ(r.denominator, 100u);
    ASSERT_TRUE(info.GetDigitalZoom(r));      // "x1.05": the leading zero counts
    EXPECT_EQ(r.numerator, 105u);
    EXPECT_EQ(r.denominator, 100u);
    ASSERT_TRUE(info.GetExposureTime(r));
    EXPECT_EQ(r.numerator, 8000u);
    EXPECT_EQ(r.denominator, 1000000u);
    EXIFDATETIME date = {};
    ASSERT_TRUE(info.GetDateTime(date));
    EXPECT_STREQ(date.szDateTime, "2001:09:09 01:46:40");
    EXPECT_EQ(Text(info, &CImageInfo::GetMakerName), "Norvane Zezarer");
    unsigned int special[3] = {};
    ASSERT_TRUE(info.GetSpecialFunction(special));
    EXPECT_EQ(special[0], 3u);
    EXPECT_EQ(special[1], 5u);
    EXPECT_EQ(special[2], 2u);
    void* data;
    unsigned int n;
    ASSERT_TRUE(info.GetUserComment(&data, n));
    EXPECT_EQ(n, 125u);
    EXPECT_EQ(std::string(static_cast<char*>(data) + 8, 11), "Hello there");
}

TEST(Save, TiffStripsAndOtherTypes)
{
    const struct {
        int w, h;
        unsigned strips;
        DWORD bytes;
    } cases[] = {{100, 97, 1, 29100}, {1000, 700, 35, 60000}};
    for (const auto& c : cases) {
        Picture pic(c.w, c.h);
        std::string path = DEST + "strips_" + std::to_string(c.w) + ".tif";
        ASSERT_EQ(Save(path, 3, pic), S_OK);
        CImageInfo info = Info(path);
        Tag counts = TagOf(info, 0x0117);
        ASSERT_TRUE(counts.found);
        EXPECT_EQ(counts.count, c.strips);
        DWORD first;
        memcpy(&first, counts.value.data(), 4);
        EXPECT_EQ(first, c.bytes);
    }
    Picture pic32(30, 20, 32);
    ASSERT_EQ(Save(DEST + "plain.bmp", 4, pic32), S_OK);
    Bytes bmp = ReadAll(DEST + "plain.bmp");
    DWORD row = (3 * 30 + 3) & ~3u;
    ASSERT_EQ(bmp.size(), 54 + row * 20);
    EXPECT_EQ(bmp[0], 'B');
    EXPECT_EQ(bmp[28], 24);                 // bits per pixel
    EXPECT_EQ(bmp[54], pic32.bits[0]);      // first pixel's blue, fourth byte dropped
    EXPECT_EQ(bmp[57], pic32.bits[4]);
    ASSERT_EQ(Save(DEST + "plain.jpg", 1, pic32, NULL, 97), S_OK);
    Bytes jpeg = ReadAll(DEST + "plain.jpg");
    ASSERT_GT(jpeg.size(), 4u);
    EXPECT_EQ(jpeg[3], 0xE0);               // a plain JPEG keeps its JFIF header
    ASSERT_EQ(Save(DEST + "plain_exif.tif", 2, pic32), S_OK);

    // Refused requests create nothing.
    Picture pic(8, 8);
    EXPECT_EQ(Save(DEST + "type5.jpg", 5, pic), E_FAIL);
    EXPECT_EQ(GetFileAttributesA((DEST + "type5.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
    pic.header.biBitCount = 16;
    EXPECT_EQ(Save(DEST + "bits16.jpg", 0, pic), E_FAIL);
    EXPECT_EQ(GetFileAttributesA((DEST + "bits16.jpg").c_str()), INVALID_FILE_ATTRIBUTES);
}

namespace {

bool CopyTo(const std::string& from, const std::string& to)
{
    return CopyFileA(from.c_str(), to.c_str(), FALSE) != 0;
}

// The date 2020:01:02 03:04:05 (flag 1) and the comment "abc" (flag 2)
// written into the picture at path.
HRESULT OverwriteDateAndComment(const std::string& path, DWORD flags)
{
    CImgFile file;
    if (file.MapToMemory(path.c_str(), 0) != S_OK)
        return E_UNEXPECTED;
    file.m_dwWriteFlags = flags;
    memcpy(file.m_DateTimeOriginal.szDateTime, "2020:01:02 03:04:05", 20);
    file.m_strUserComment = "abc";
    return file.Overwrite();
}

int TempFilesIn(const std::string& folder)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((folder + "tr2*.tmp").c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE)
        return 0;
    int n = 0;
    do
        ++n;
    while (FindNextFileA(h, &fd));
    FindClose(h);
    return n;
}

}

TEST(Overwrite, DateAndCommentReplaceTheFile)
{
    for (const char* name : {"exif_ii.jpg", "exif_mm.jpg", "exif.tif", "icc_orient7.jpg"}) {
        SCOPED_TRACE(name);
        std::string path = DEST + "overwrite_" + name;
        ASSERT_TRUE(CopyTo(FIX + name, path));
        {
            CImgFile file;
            ASSERT_EQ(file.MapToMemory(path.c_str(), 0), S_OK);
            file.m_dwWriteFlags = 3;
            memcpy(file.m_DateTimeOriginal.szDateTime, "2020:01:02 03:04:05", 20);
            file.m_strUserComment = "abc";
            ASSERT_EQ(file.Overwrite(), S_OK);
            // Replaced before the answer, and the object reads the new file.
            CImageInfo now = Info(path);
            EXIFDATETIME date = {};
            ASSERT_TRUE(now.GetDateTime(date));
            EXPECT_STREQ(date.szDateTime, "2020:01:02 03:04:05");
            void* data;
            unsigned int n;
            ASSERT_TRUE(now.GetUserComment(&data, n));
            ASSERT_EQ(n, 125u);
            std::string comment(static_cast<char*>(data), n);
            EXPECT_EQ(comment, std::string(8, '\0') + "abc" + std::string(114, ' '));
            EXPECT_EQ(file.IsExifJpeg() == S_OK || file.IsTiff() == S_OK, true);
        }
        EXPECT_EQ(TempFilesIn(DEST), 0);
    }
}

TEST(Overwrite, FailureLeavesTheOriginal)
{
    std::string path = DEST + "overwrite_locked.jpg";
    ASSERT_TRUE(CopyTo(FIX + "exif_ii.jpg", path));
    Bytes before = ReadAll(path);
    // Another reader that does not let the file be replaced.
    HANDLE holder = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                NULL, OPEN_EXISTING, 0, NULL);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    {
        CImgFile file;
        ASSERT_EQ(file.MapToMemory(path.c_str(), 0), S_OK);
        file.m_dwWriteFlags = 1;
        memcpy(file.m_DateTimeOriginal.szDateTime, "2021:01:01 00:00:00", 20);
        EXPECT_EQ(file.Overwrite(), E_FAIL);
    }
    CloseHandle(holder);
    EXPECT_EQ(ReadAll(path), before);
    EXPECT_EQ(TempFilesIn(DEST), 0);

    // A camera raw file is not rewritten.
    std::string raw = DEST + "overwrite_raw.krf";
    ASSERT_TRUE(CopyTo(WFIX + "packed.krf", raw));
    Bytes rawBefore = ReadAll(raw);
    {
        CImgFile file;
        ASSERT_EQ(file.MapToMemory(raw.c_str(), 0), S_OK);
        file.m_dwWriteFlags = 1;
        EXPECT_EQ(file.Overwrite(), E_FAIL);
    }
    EXPECT_EQ(ReadAll(raw), rawBefore);
}

// Another maker's note may count its offsets from the TIFF header: every
// rewrite keeps it, and every byte its values reach, where it was. The date
// and comment go through Overwrite, an added Orientation through the copy
// alone, a new picture through Save and one coded anew through
// KemCarryJpegSegments; check_written.py
// compares the bytes ("note_") and exiftool's reading.
TEST(Overwrite, OtherMakersNotesStayWhereTheyWere)
{
    for (const char* layout : {"note_plain_ii", "note_plain_mm", "note_header", "note_relative",
                               "note_own_tiff", "note_past_count", "note_subifd", "note_gap",
                               "note_value_past"})
        for (const char* ext : {".jpg", ".tif"}) {
            std::string name = std::string(layout) + ext;
            SCOPED_TRACE(name);
            std::string dated = DEST + layout + "_dated" + ext;
            ASSERT_TRUE(CopyTo(WFIX + name, dated));
            ASSERT_EQ(OverwriteDateAndComment(dated, 3), S_OK);
            EXIFDATETIME date = {};
            ASSERT_TRUE(Info(dated).GetDateTime(date));
            EXPECT_STREQ(date.szDateTime, "2020:01:02 03:04:05");

            Source src(WFIX + name);
            IIF_EXIF::tagTAGNODE patch[2] = {{0x0112, IFDE_TYPE_SHORT, "6", 0, 0},
                                             {IIF_EXIF::TAGNODE_END, 0, NULL, 0, 0}};
            // The fixtures have no Orientation: the patch adds one.
            IIF_EXIF::tagOUTBUF out = {};
            bool jpeg = std::string(ext) == ".jpg";
            ASSERT_EQ(jpeg ? InheritCopyJpegFile(&out, &src.file, patch, NULL, NULL)
                           : InheritCopyTiffFile(&out, &src.file, patch, NULL, NULL),
                      S_OK);
            std::ofstream(DEST + layout + "_copied" + ext, std::ios::binary)
                .write(reinterpret_cast<const char*>(out.pBase), out.dwUsed);
            VirtualFree(out.pBase, 0, MEM_RELEASE);
            if (!jpeg)
                continue;

            // A new picture saved with the file's tags keeps the note in
            // place too; it is also the picture coded anew, turned to 48 x
            // 64, that takes everything else the file held.
            std::string coded = DEST + layout + "_saved.jpg";
            ASSERT_EQ(Save(coded, 0, Picture(48, 64), &src.file), S_OK);
            CImgFile codedFile;
            ASSERT_EQ(codedFile.MapToMemory(coded.c_str(), 0), S_OK);
            IIF_EXIF::tagOUTBUF turned = {};
            ASSERT_EQ(KemCarryJpegSegments(&turned, &src.file, &codedFile), S_OK);
            std::ofstream(DEST + layout + "_turned" + ext, std::ios::binary)
                .write(reinterpret_cast<const char*>(turned.pBase), turned.dwUsed);
            VirtualFree(turned.pBase, 0, MEM_RELEASE);
            CSize size;
            ASSERT_TRUE(Info(DEST + layout + "_turned" + ext).GetPrimaryImageDemension(size));
            EXPECT_EQ(size.cx, 48);
            EXPECT_EQ(size.cy, 64);
        }
}

// The carry on files: a JPEG coded anew is replaced by the carried bytes,
// with its own Exif block when asked; a saved file that is no JPEG stays as
// it was; a source whose segments end
// before a scan, or that is missing, fails and leaves the saved file whole.
TEST(Carry, FilesReplacedOnlyWhenTheCarryTakes)
{
    std::string source = WFIX + "note_plain_ii.jpg", coded = DEST + "carry_coded.jpg";
    std::string bmp = DEST + "carry_saved.bmp", cut = DEST + "carry_cut.jpg";
    {
        Source src(source);
        ASSERT_EQ(Save(coded, 0, Picture(48, 64), &src.file), S_OK);
    }
    IIF_EXIF::tagOUTBUF out = {};
    {
        Source src(source), now(coded);
        ASSERT_EQ(KemCarryJpegSegments(&out, &src.file, &now.file), S_OK);
    }
    Bytes carried(out.pBase, out.pBase + out.dwUsed);
    VirtualFree(out.pBase, 0, MEM_RELEASE);
    // Keeping the Exif block it was written with: that block, byte for
    // byte, in the place of the source's, and the source's trailer.
    std::string own = DEST + "carry_own_exif.jpg";
    ASSERT_TRUE(CopyTo(coded, own));
    Bytes written = ReadAll(own), whole = ReadAll(source);
    size_t exifSize = 2 + (written[4] << 8 | written[5]);
    ASSERT_EQ(written[3], 0xE1);
    EXPECT_TRUE(KemCarryJpegSegmentsFile(source.c_str(), own.c_str(), TRUE));
    Bytes kept = ReadAll(own);
    ASSERT_GT(kept.size(), exifSize + 10244);
    EXPECT_TRUE(std::equal(written.begin() + 2, written.begin() + 2 + exifSize, kept.begin() + 2));
    EXPECT_TRUE(std::equal(whole.end() - 10244, whole.end(), kept.end() - 10244));

    EXPECT_TRUE(KemCarryJpegSegmentsFile(source.c_str(), coded.c_str(), FALSE));
    EXPECT_EQ(ReadAll(coded), carried);

    ASSERT_EQ(Save(bmp, 4, Picture(8, 6)), S_OK);
    Bytes plain = ReadAll(bmp);
    EXPECT_TRUE(KemCarryJpegSegmentsFile(source.c_str(), bmp.c_str(), FALSE));
    EXPECT_EQ(ReadAll(bmp), plain);

    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(whole.data()), 400);
    for (const std::string& from : {cut, DEST + "carry_missing.jpg"}) {
        SCOPED_TRACE(from);
        EXPECT_FALSE(KemCarryJpegSegmentsFile(from.c_str(), coded.c_str(), FALSE));
        EXPECT_NE(GetLastError(), 0u);
        EXPECT_EQ(ReadAll(coded), carried);
    }
}

// Corners of camera files, each given the comment "abc" (check_written.py
// then compares exiftool's, tiffinfo's and ImageMagick's readings with
// the sources'): a GPS pointer of count 0 into the Exif IFD is no pointer;
// one of a pointer's form naming no directory is left out (its offset
// would name something else in the new file);
// an Exif pointer of SHORT form is followed as outside readers follow it;
// one of another form makes way for a new Exif IFD; an ICC profile cut by
// the end of the file is left out rather than written with count 0.
TEST(Overwrite, OddPointersAndValuesCutByTheEnd)
{
    for (const char* name : {"odd_gps_count0.jpg", "odd_gps_stray.jpg", "odd_exif_short.jpg",
                             "odd_exif_ascii.jpg", "odd_exif_long2.jpg", "odd_exif_count0.jpg",
                             "odd_icc_cut.tif"}) {
        SCOPED_TRACE(name);
        std::string path = DEST + name;
        ASSERT_TRUE(CopyTo(WFIX + name, path));
        ASSERT_EQ(OverwriteDateAndComment(path, 2), S_OK);
        CImageInfo info = Info(path);
        void* data;
        unsigned int n;
        ASSERT_TRUE(info.GetUserComment(&data, n));
        ASSERT_GE(n, 11u);
        EXPECT_EQ(std::string(static_cast<char*>(data) + 8, 3), "abc");
        EXPECT_EQ(Text(info, &CImageInfo::GetMakerName), "Testmaker");
        // A new picture with the file's tags (the rotation by the pixels)
        // takes them by the same rule.
        Source src(WFIX + name);
        std::string saved = DEST + name;
        saved.replace(saved.rfind('.'), std::string::npos, "_saved.jpg");
        ASSERT_EQ(Save(saved, 0, Picture(48, 64), &src.file), S_OK);
    }
}

// A file cut short anywhere (at each segment or structure boundary and
// inside): the rewrite either refuses, with a reason and the file as it
// was, or writes a file that reads the comment back.
TEST(Overwrite, FilesCutShortAreRefusedOrWrittenWhole)
{
    for (const std::string& source : {FIX + "exif_ii.jpg", WFIX + "odd_icc_whole.tif"}) {
        SCOPED_TRACE(source);
        Bytes whole = ReadAll(source);
        ASSERT_GT(whole.size(), 64u);
        bool jpeg = source.find(".jpg") != std::string::npos;
        std::vector<size_t> cuts;
        if (jpeg) {
            for (size_t pos = 2; pos + 4 <= whole.size() && whole[pos] == 0xFF;) {
                size_t next = pos + 2 + (whole[pos + 2] << 8 | whole[pos + 3]);
                cuts.insert(cuts.end(), {pos, pos + 3, (pos + next) / 2});
                if (whole[pos + 1] == 0xDA)
                    break;
                pos = next;
            }
            cuts.push_back(whole.size() - 2);
            cuts.push_back(whole.size() - 1);
        } else {
            for (size_t n = 8; n < whole.size(); n += 6)
                cuts.push_back(n);
        }
        int written = 0;
        std::string path = DEST + (jpeg ? "cut.jpg" : "cut.tif");
        for (size_t n : cuts) {
            SCOPED_TRACE(n);
            Bytes part(whole.begin(), whole.begin() + n);
            std::ofstream(path, std::ios::binary | std::ios::trunc)
                .write(reinterpret_cast<const char*>(part.data()), part.size());
            SetLastError(0);
            HRESULT hr = OverwriteDateAndComment(path, 2);
            if (hr != S_OK) {
                EXPECT_NE(GetLastError(), 0u);
                EXPECT_EQ(ReadAll(path), part);
                continue;
            }
            ++written;
            CImageInfo info;
            ASSERT_EQ(info.LoadFileHeader(path.c_str()), 2u);
            void* data;
            unsigned int size;
            ASSERT_TRUE(info.GetUserComment(&data, size));
            ASSERT_GE(size, 11u);
            EXPECT_EQ(std::string(static_cast<char*>(data) + 8, 3), "abc");
        }
        // Only the TIFF cut inside its profile, the last thing it holds, is
        // whole enough to be written.
        EXPECT_EQ(written > 0, !jpeg);
    }
}

// A TIFF structure without an Exif IFD gets one for the date and comment;
// a JPEG without any says why it is not written.
TEST(Overwrite, AddsAMissingExifIfdOrSaysWhyNot)
{
    for (const char* name : {"ifd0_only.jpg", "ifd0_only.tif", "no_exif.jpg"}) {
        SCOPED_TRACE(name);
        std::string path = DEST + "overwrite_" + name;
        ASSERT_TRUE(CopyTo(WFIX + name, path));
        bool none = std::string(name) == "no_exif.jpg";
        Bytes before = ReadAll(path);
        SetLastError(0);
        EXPECT_EQ(OverwriteDateAndComment(path, 3), none ? E_FAIL : S_OK);
        if (none) {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_SUPPORTED));
        }
        if (none) {
            EXPECT_EQ(ReadAll(path), before);
            continue;
        }
        CImageInfo info = Info(path);
        EXIFDATETIME date = {};
        ASSERT_TRUE(info.GetDateTime(date));
        EXPECT_STREQ(date.szDateTime, "2020:01:02 03:04:05");
        EXPECT_EQ(Text(info, &CImageInfo::GetMakerName), "Testmaker");
    }
}

// A temporary file that a killed write left (hidden, ours by its name) goes
// when the folder is next written, once it is old enough that no write can
// still be under way; a fresh one and a file of another name stay.
TEST(Overwrite, LeftoverTemporaryFilesAreRemoved)
{
    std::string folder = DEST + "leftovers\\";
    CreateDirectoryA(folder.c_str(), NULL);
    std::string path = folder + "picture.jpg";
    ASSERT_TRUE(CopyTo(FIX + "exif_ii.jpg", path));
    FILETIME old = {};
    SYSTEMTIME then = {2020, 1, 0, 1, 0, 0, 0, 0};
    SystemTimeToFileTime(&then, &old);
    const struct {
        const char* name;
        bool aged, stays;
    } files[] = {{"tr2A1B.tmp", true, false}, {"tr2C3.tmp", false, true}, {"tr2notes.tmp", true, true},
                 {"ixp1F.tmp", true, true}};
    for (const auto& f : files) {
        HANDLE h = CreateFileA((folder + f.name).c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_HIDDEN, NULL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        if (f.aged)
            SetFileTime(h, NULL, NULL, &old);
        CloseHandle(h);
    }
    ASSERT_EQ(OverwriteDateAndComment(path, 1), S_OK);
    for (const auto& f : files)
        EXPECT_EQ(GetFileAttributesA((folder + f.name).c_str()) != INVALID_FILE_ATTRIBUTES, f.stays) << f.name;
    // The picture itself is not left hidden.
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);
}

TEST(Raw, ExpandsIntoSixteenBitRows)
{
    for (const char* name : {"packed.krf", "packed_mm.krf"}) {
        SCOPED_TRACE(name);
        bool intel = std::string(name) == "packed.krf";
        std::string out = DEST + (intel ? "expanded.tif" : "expanded_mm.tif");
        {
            CImgFile file;
            ASSERT_EQ(file.MapToMemory((WFIX + name).c_str(), 0), S_OK);
            CRawFormat raw;
            ASSERT_EQ(raw.SetImgFormat(file), S_OK);
            ASSERT_EQ(raw.ExpandRAWFormat(out.c_str()), S_OK);
        }
        Bytes rawBytes = ReadAll(WFIX + name), work = ReadAll(out);
        const int w = 16, h = 8;
        // The packed image (w x h x 12 bits) gives way to w x h x 16 bits.
        EXPECT_GE(work.size() + 64, rawBytes.size() - w * h * 3 / 2 + w * h * 2);
        CImageInfo info = Info(out);
        Tag bits = TagOf(info, 0x0102), fields = TagOf(info, 0x1103F), offsets = TagOf(info, 0x0111);
        ASSERT_TRUE(bits.found);
        EXPECT_EQ(bits.value[intel ? 0 : 1], 16);
        ASSERT_TRUE(fields.found);
        EXPECT_EQ(fields.value[intel ? 0 : 1], 1);
        ASSERT_TRUE(offsets.found);
        ASSERT_EQ(offsets.count, 4u);
        DWORD first = intel ? DWORD(offsets.value[0] | offsets.value[1] << 8 | offsets.value[2] << 16)
                            : DWORD(offsets.value[3] | offsets.value[2] << 8 | offsets.value[1] << 16);
        // Rows in picture order: sample (x, y) of the fixture is
        // (37x + 101y) & 0xFFF, scaled to 16 bits.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; x += 5) {
                size_t at = first + 2 * (static_cast<size_t>(y) * w + x);
                ASSERT_LT(at + 1, work.size());
                WORD v = intel ? WORD(work[at] | work[at + 1] << 8) : WORD(work[at] << 8 | work[at + 1]);
                EXPECT_EQ(v, WORD(((x * 37 + y * 101) & 0xFFF) << 4)) << x << "," << y;
            }
    }
}

TEST(Overwrite, CameraTextOfJfifPictures)
{
    std::string path = DEST + "overwrite_jfif.jpg";
    ASSERT_TRUE(CopyTo(FIX + "jfif_text.jpg", path));
    {
        CImgFile file;
        ASSERT_EQ(file.MapToMemory(path.c_str(), 0), S_OK);
        file.m_dwWriteFlags = 3;
        memcpy(file.m_DateTimeOriginal.szDateTime, "2010:06:07 08:09:10", 20);
        file.m_strUserComment = "New words";
        ASSERT_EQ(file.Overwrite(), S_OK);
    }
    CImageInfo info = Info(path);
    EXPECT_EQ(info.GetFileType(), unsigned(IMGINFO_KIND_JFIFTEXT));
    EXIFDATETIME date = {};
    ASSERT_TRUE(info.GetDateTime(date));
    EXPECT_STREQ(date.szDateTime, "2010:06:07 08:09:10");
    void* data;
    unsigned int n;
    ASSERT_TRUE(info.GetUserComment(&data, n));
    EXPECT_STREQ(static_cast<char*>(data), "New words");
    // The rest of the text and the thumbnail are as they were.
    U_RATIONAL t = {};
    ASSERT_TRUE(info.GetExposureTime(t));
    EXPECT_EQ(t.numerator, 8000u);
    ASSERT_TRUE(info.GetThumbnail(&data, n));
    EXPECT_EQ(n, ReadAll(FIX + "thumb.jpg").size());
}

// Saving over the file the source maps replaces it before Save answers;
// the source then maps the new file.
TEST(Save, OverItsOwnSourceReplacesTheFileBeforeItAnswers)
{
    std::string path = DEST + "own_source.jpg";
    ASSERT_TRUE(CopyTo(FIX + "exif_ii.jpg", path));
    Bytes before = ReadAll(path);
    Picture pic(32, 24);
    {
        CImgFile source;
        ASSERT_EQ(source.MapToMemory(path.c_str(), 0), S_OK);
        source.m_dwWriteFlags = 1;
        std::string other = path;
        for (char& c : other)
            c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        ASSERT_EQ(Save(other, 0, pic, &source), S_OK);
        EXPECT_TRUE(source.m_strDelayFile.IsEmpty());
        Bytes now = ReadAll(path);
        EXPECT_NE(now, before);
        ASSERT_EQ(source.GetDataSize(), now.size());
        EXPECT_EQ(memcmp(source.GetBaseAddr(), now.data(), now.size()), 0);
        EXPECT_EQ(source.m_dwWriteFlags, 1u);       // pending values kept
        source.m_dwWriteFlags = 0;
    }
    CImageInfo info = Info(path);
    CSize size;
    ASSERT_TRUE(info.GetPrimaryImageDemension(size));
    EXPECT_EQ(size.cx, 32);
    EXPECT_EQ(Text(info, &CImageInfo::GetModel), "TM-100 Zoom");
}

// An Exif block that would pass 64 KB loses the embedded thumbnail, then
// the maker note's copy of one, and the picture is saved.
TEST(Save, ExifOver64KDropsThumbnailsRatherThanFailing)
{
    const struct {
        const char* source;
        const char* saved;
        bool makerThumbnail;
    } cases[] = {
        {"big_maker.jpg", "big_maker_saved.jpg", true},
        {"big_maker.tif", "big_maker_tif_saved.jpg", false},
    };
    Picture pic(64, 48);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        {
            Source src(WFIX + c.source);
            ASSERT_EQ(Save(DEST + c.saved, 0, pic, &src.file), S_OK);
        }
        CImgFile saved;
        ASSERT_EQ(saved.MapToMemory((DEST + c.saved).c_str(), 0), S_OK);
        CTiffFormat tiff;
        ASSERT_EQ(saved.GetTiffFormat(tiff), S_OK);
        const IIF_EXIF::tagIFDE* e;
        IIF_EXIF::KEYPATH thumb, makerThumb, makerModel;
        thumb.push(IFDKEY_NEXTIFD);
        thumb.push(0x0201);
        makerThumb.push(0x8769);
        makerThumb.push(0x927C);
        makerThumb.push(0x0100);
        makerModel = makerThumb;
        makerModel.pop();
        makerModel.push(0x0207);
        EXPECT_NE(tiff.GetIFDEAddr(&e, thumb), S_OK);
        EXPECT_EQ(tiff.GetIFDEAddr(&e, makerThumb) == S_OK, c.makerThumbnail);
        EXPECT_EQ(tiff.GetIFDEAddr(&e, makerModel), S_OK);     // the rest of the maker note stays
        unsigned int orientation = 0;
        EXPECT_TRUE(Info(DEST + c.saved).GetOrientation(orientation));
        EXPECT_EQ(orientation, 6u);
    }
}

// The embedded thumbnail shows the picture the right way up whichever way
// the DIB's rows run.
TEST(Save, ThumbnailFollowsTheRowOrder)
{
    for (bool topDown : {false, true}) {
        SCOPED_TRACE(topDown);
        Picture pic(160, 120);
        size_t stride = 160 * 3;
        for (int y = 0; y < 120; ++y) {
            bool topHalf = topDown ? y < 60 : y >= 60;      // row y in memory
            for (int x = 0; x < 160; ++x) {
                BYTE* p = &pic.bits[stride * y + 3 * x];
                p[0] = topHalf ? 0 : 255;                    // top red, bottom blue
                p[1] = 0;
                p[2] = topHalf ? 255 : 0;
            }
        }
        if (topDown)
            pic.header.biHeight = -120;
        std::string path = DEST + (topDown ? "thumb_topdown.jpg" : "thumb_bottomup.jpg");
        ASSERT_EQ(Save(path, 0, pic), S_OK);
        CImgFile saved;
        ASSERT_EQ(saved.MapToMemory(path.c_str(), 0), S_OK);
        void* addr;
        int size;
        ASSERT_EQ(saved.GetSecondaryImagePtr(&addr, &size), S_OK);
        CImgFormat thumb(addr, static_cast<UINT64>(size));
        PLGIIP_GETIMAGE2PARAM req = {};
        req.dwSize = sizeof(req);
        req.dwBitCount = 24;
        HBITMAP h = NULL;
        ASSERT_EQ(thumb.GetPrimaryImage(&h, NULL, &req), S_OK);
        BITMAP bm;
        GetObject(h, sizeof(bm), &bm);
        const BYTE* top = static_cast<const BYTE*>(bm.bmBits) + (size_t)(bm.bmHeight - 1) * bm.bmWidthBytes;
        const BYTE* bottom = static_cast<const BYTE*>(bm.bmBits);
        EXPECT_GT(top[2], 200);
        EXPECT_LT(top[0], 60);
        EXPECT_GT(bottom[0], 200);
        EXPECT_LT(bottom[2], 60);
        DeleteObject(h);
    }
}

// Pictures built from several threads at once through the writers; every
// file is read back here and by exiftool (check_written.py, "thread_").
TEST(Save, FromSeveralThreadsAtOnce)
{
    const char* sources[] = {"exif_ii.jpg", "exif_mm.jpg", "exif.tif", "icc_orient5.jpg"};
    const int kThreads = 8, kEach = 3;
    std::vector<HRESULT> results(kThreads * kEach, E_PENDING);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            Picture pic(64 + 8 * t, 48);
            for (int k = 0; k < kEach; ++k) {
                const char* name = sources[(t + k) % 4];
                CImgFile source;
                if (source.MapToMemory((FIX + name).c_str(), 0) != S_OK)
                    continue;
                char saved[64];
                sprintf(saved, "thread_%d_%d.%s", t, k, k == 2 ? "tif" : "jpg");
                results[t * kEach + k] = Save(DEST + saved, k == 2 ? 2 : 0, pic, &source, 80);
            }
        });
    for (auto& th : threads)
        th.join();
    for (int t = 0; t < kThreads; ++t)
        for (int k = 0; k < kEach; ++k) {
            SCOPED_TRACE(t * 10 + k);
            EXPECT_EQ(results[t * kEach + k], S_OK);
            char saved[64];
            sprintf(saved, "thread_%d_%d.%s", t, k, k == 2 ? "tif" : "jpg");
            CImageInfo info = Info(DEST + saved);
            CImageInfo source = Info(FIX + sources[(t + k) % 4]);
            EXPECT_EQ(Text(info, &CImageInfo::GetModel), Text(source, &CImageInfo::GetModel));
            CSize size;
            ASSERT_TRUE(info.GetPrimaryImageDemension(size));
            EXPECT_EQ(size.cx, 64 + 8 * t);
        }
}
