// The Exif and TIFF header reader: maker-note values, key paths, the load
// protocol, and damaged data.
#include <gtest/gtest.h>
#include <tagread.h>
#include <cstdio>
#include <random>
#include "../exifreader.h"
#include "../jfifreader.h"
#include "guardedblock.h"

namespace {

const std::string DIR = "fixtures\\tagread\\";

// IFD0 {Exif pointer, Orientation}, an Exif IFD {ExposureTime, MakerNote},
// and a maker note {MACRO_MODE, ABBERATION with `aberrations` values}.
Bytes MakerNoteTiff(bool intel, const char* signature, WORD version, DWORD aberrations = 6)
{
    TiffWriter w(intel);
    w.U16(2);                              // IFD0 at 8
    w.Entry(0x0112, 3, 1, intel ? 3 : 3u << 16);
    w.Entry(0x8769, 4, 1, 38);
    w.U32(0);
    w.U16(2);                              // 38: Exif IFD
    w.Entry(0x829A, 5, 1, 68);
    w.Entry(0x927C, 7, 50, 76);
    w.U32(0);
    w.U32(1);                              // 68: ExposureTime 1/125
    w.U32(125);
    w.Raw(Bytes(signature, signature + 6));  // 76: maker note
    w.U16(version);
    w.U16(2);                              // 84: maker IFD
    w.Entry(0x0202, 3, 1, intel ? 7 : 7u << 16);
    w.Entry(0x0206, 8, aberrations, 114);
    w.U32(0);
    for (int i = 1; i <= 6; ++i)           // 114: six values
        w.U16(static_cast<WORD>(-i));
    return w.Data();
}

CImageInfo Loaded(const Bytes& data)
{
    CImageInfo info;
    EXPECT_TRUE(info.SetInfoData(const_cast<BYTE*>(data.data()), static_cast<int>(data.size())));
    return info;
}

std::string TempPath(const char* name)
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + name;
}

}

TEST(ExifReader, MakerNoteValuesInBothByteOrders)
{
    for (const char* file : {"maker_ii.jpg", "maker_mm.jpg"}) {
        SCOPED_TRACE(file);
        CImageInfo info;
        ASSERT_EQ(info.LoadFileHeader((DIR + file).c_str()), 2u);
        unsigned int special[3] = {9, 9, 9}, u = 0;
        ASSERT_TRUE(info.GetSpecialFunction(special));
        EXPECT_EQ(special[0], 3u);
        EXPECT_EQ(special[1], 5u);
        EXPECT_EQ(special[2], 2u);
        EXPECT_TRUE(info.GetResolutionMode(u));
        EXPECT_EQ(u, 2u);
        EXPECT_TRUE(info.GetMacroMode(u));
        EXPECT_EQ(u, 1u);
        EXPECT_TRUE(info.GetColorMode(u));
        EXPECT_EQ(u, 4u);
        U_RATIONAL r;
        ASSERT_TRUE(info.GetDigitalZoom(r));
        EXPECT_EQ(r.numerator, 15u);
        EXPECT_EQ(r.denominator, 10u);
        double d;
        ASSERT_TRUE(info.GetAngleOfView(d));
        EXPECT_DOUBLE_EQ(d, 62.7);
        short ab[6];
        ASSERT_TRUE(info.GetAberration(ab));
        EXPECT_EQ(ab[0], -3);
        EXPECT_EQ(ab[5], 3);
        char type[5], id[52], pic[55];
        ASSERT_TRUE(info.GetCameraType(type));
        EXPECT_EQ(std::string(type, 5), "DC500");
        ASSERT_TRUE(info.GetCameraID(id));
        EXPECT_EQ(BYTE(id[51]), 151);
        ASSERT_TRUE(info.GetPictureInfo(pic));
        EXPECT_EQ(pic[54], 54);
        // No IFD1: the thumbnail comes from the maker note.
        void* data;
        unsigned int size;
        ASSERT_TRUE(info.GetThumbnail(&data, size));
        Bytes thumb = ReadAll(DIR + "thumb.jpg");
        ASSERT_EQ(size, thumb.size());
        EXPECT_EQ(memcmp(data, thumb.data(), size), 0);
        U_RATIONAL bias;
        ASSERT_TRUE(info.GetExposureBias(bias));
        EXPECT_EQ(LONG(bias.numerator), -1);
        EXPECT_EQ(LONG(bias.denominator), 3);
        // Any tag by number, the maker note's with a bit above 16 bits.
        unsigned int count, fieldType;
        ASSERT_TRUE(info.GetExifTagDataPtr(0x10207, &data, count, fieldType));
        EXPECT_EQ(count, 6u);
        EXPECT_EQ(fieldType, 2u);
        EXPECT_STREQ(static_cast<char*>(data), "DC500");
    }
}

TEST(ExifReader, TagByNumberRangesAndInlineValues)
{
    CImageInfo info = Loaded(ExifJpeg(MakerNoteTiff(true, "NORVA", 1)));
    void* data;
    unsigned int count, type;
    // 0x0100 and 0x829A lie just outside the ranges searched.
    EXPECT_FALSE(info.GetExifTagDataPtr(0x829A, &data, count, type));
    EXPECT_FALSE(info.GetExifTagDataPtr(0x0100, &data, count, type));
    // A single SHORT: the address of the entry's own value field.
    ASSERT_TRUE(info.GetExifTagDataPtr(0x0112, &data, count, type));
    EXPECT_EQ(type, 3u);
    EXPECT_EQ(*static_cast<WORD*>(data), 3);
    ASSERT_TRUE(info.GetExifTagDataPtr(0x10202, &data, count, type));
    EXPECT_EQ(*static_cast<WORD*>(data), 7);
}

TEST(ExifReader, MakerNoteHeaderTests)
{
    const struct {
        const char* signature;
        WORD version;
        DWORD aberrations;
        bool makerNote, aberration;
    } cases[] = {
        {"NORVA", 1, 6, true, true},
        {"norva", 1, 6, true, true},    // case is ignored
        {"NORVA", 0, 6, false, false},  // version 0 is refused
        {"NIKON", 1, 6, false, false},
        {"NORVA", 1, 5, true, false},   // ABBERATION needs exactly 6 values
    };
    for (bool intel : {true, false}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.signature) + " " + std::to_string(c.version) +
                         (intel ? " II" : " MM"));
            CImageInfo info = Loaded(ExifJpeg(MakerNoteTiff(intel, c.signature, c.version,
                                                            c.aberrations)));
            unsigned int macro = 99;
            EXPECT_EQ(info.GetMacroMode(macro), c.makerNote);
            EXPECT_EQ(macro, c.makerNote ? 7u : 0u);
            short ab[6];
            EXPECT_EQ(info.GetAberration(ab), c.aberration);
            U_RATIONAL t;           // the Exif IFD answers either way
            ASSERT_TRUE(info.GetExposureTime(t));
            EXPECT_EQ(t.denominator, 125u);
            unsigned int o;
            ASSERT_TRUE(info.GetOrientation(o));
            EXPECT_EQ(o, 3u);
        }
    }
}

TEST(ExifReader, ThumbnailAndDimensionFallbacks)
{
    // IFD0 {ImageWidth 640, ImageLength 480, Exif pointer} -> Exif IFD
    // {PixelXDimension 320}; IFD1 {JPEGInterchangeFormat} without a length.
    TiffWriter w(true);
    w.U16(3);
    w.Entry(0x0100, 4, 1, 640);
    w.Entry(0x0101, 3, 1, 480);
    w.Entry(0x8769, 4, 1, 50);
    w.U32(68);                             // 46: next IFD
    w.U16(1);                              // 50: Exif IFD
    w.Entry(0xA002, 4, 1, 320);
    w.U32(0);
    w.U16(1);                              // 68: IFD1
    w.Entry(0x0201, 4, 1, 8);
    w.U32(0);
    CImageInfo info = Loaded(w.Data());
    CSize size;
    EXPECT_TRUE(info.GetPrimaryImageDemension(size));
    EXPECT_EQ(size.cx, 640);
    EXPECT_EQ(size.cy, 480);
    // A thumbnail of no bytes is none.
    void* data;
    unsigned int n = 7;
    EXPECT_FALSE(info.GetThumbnail(&data, n));
}

// In a JPEG the frame tells the picture's size, whatever Exif says (a
// camera's full size on a picture since made smaller).
TEST(ExifReader, FrameSizeWinsOverExifSizes)
{
    TiffWriter w(true);
    w.U16(1);
    w.Entry(0x8769, 4, 1, 26);
    w.U32(0);
    w.U16(2);                              // 26: Exif IFD
    w.Entry(0xA002, 4, 1, 2272);
    w.Entry(0xA003, 4, 1, 1704);
    w.U32(0);
    Bytes sof = {8, 0x01, 0x68, 0x01, 0xE0, 3, 1, 0x22, 0, 2, 0x11, 1, 3, 0x11, 1};   // 480 x 360
    Bytes jpeg = Bytes{0xFF, 0xD8} + Segment(0xE1, Str(std::string("Exif\0\0", 6)) + w.Data()) +
                 Segment(0xDB, Bytes(65)) + Segment(0xC0, sof) + Bytes{0xFF, 0xDA};
    CSize size;
    ASSERT_TRUE(Loaded(jpeg).GetPrimaryImageDemension(size));
    EXPECT_EQ(size.cx, 480);
    EXPECT_EQ(size.cy, 360);
    // Without a frame the Exif values stand.
    Bytes noFrame = Bytes{0xFF, 0xD8} + Segment(0xE1, Str(std::string("Exif\0\0", 6)) + w.Data()) +
                    Bytes{0xFF, 0xDA};
    ASSERT_TRUE(Loaded(noFrame).GetPrimaryImageDemension(size));
    EXPECT_EQ(size.cx, 2272);
}

TEST(ExifReader, KindsByHeader)
{
    const struct {
        Bytes head;
        unsigned kind;
    } cases[] = {
        {Str(std::string("II*\0\x08\0\0\0xxxx", 12)), IMGINFO_KIND_EXIF},
        {Str(std::string("IIRO\x08\0\0\0xxxx", 12)), IMGINFO_KIND_EXIF},
        {Str(std::string("IIRS\x08\0\0\0xxxx", 12)), IMGINFO_KIND_EXIF},
        {Str(std::string("MM\0*\0\0\0\x08xxxx", 12)), IMGINFO_KIND_EXIF},
        {Str(std::string("MMOR\0\0\0\x08xxxx", 12)), IMGINFO_KIND_EXIF},
        {Str(std::string("MMSR\0\0\0\x08xxxx", 12)), IMGINFO_KIND_EXIF},
        {Str(std::string("IIOR\x08\0\0\0xxxx", 12)), IMGINFO_KIND_NONE},
        {Bytes{0xFF, 0xD8} + Segment(0xE1, Str(std::string("exif\0\0", 6))), IMGINFO_KIND_EXIF},
        // An Exif APP1 behind another APP segment is found; behind the scan it is not.
        {Bytes{0xFF, 0xD8} + Segment(0xE2, Bytes(4)) + Segment(0xE1, Str(std::string("Exif\0\0", 6))),
         IMGINFO_KIND_EXIF},
        {Bytes{0xFF, 0xD8} + Segment(0xDA, Bytes(4)) + Segment(0xE1, Str(std::string("Exif\0\0", 6))),
         IMGINFO_KIND_NONE},
        {Bytes{0xFF, 0xD8} + Segment(0xE0, Str(std::string("jfif\0", 5))), IMGINFO_KIND_JFIFTEXT},
        {Bytes{0xFF, 0xD8, 0xFF, 0xE0}, IMGINFO_KIND_NONE},
    };
    for (const auto& c : cases) {
        CImageInfo info;
        EXPECT_EQ(info.SetInfoData(const_cast<BYTE*>(c.head.data()), static_cast<int>(c.head.size())),
                  c.kind != IMGINFO_KIND_NONE);
        EXPECT_EQ(info.GetFileType(), c.kind) << std::string(c.head.begin(), c.head.begin() + 4);
    }
    CExifInfoReader exif;
    CJfifInfoReader jfif;
    unsigned need = 0;
    EXPECT_FALSE(exif.Identify(nullptr, &need));
    EXPECT_EQ(need, 11u);
    EXPECT_FALSE(jfif.Identify(nullptr, &need));
    EXPECT_EQ(need, 11u);
}

TEST(ExifReader, FailedLoadsAndReplacedInformation)
{
    CImageInfo info;
    unsigned int o;
    EXPECT_FALSE(info.GetOrientation(o));          // nothing loaded yet
    EXPECT_EQ(info.GetFileType(), 0u);

    ASSERT_EQ(info.LoadFileHeader((DIR + "exif_ii.jpg").c_str()), 2u);
    EXPECT_EQ(info.LoadFileHeader((DIR + "no such file.jpg").c_str()), 0u);
    EXPECT_EQ(info.LoadFileHeader(DIR.substr(0, DIR.size() - 1).c_str()), 0u);  // a folder
    EXPECT_TRUE(info.GetOrientation(o));           // still the earlier file

    Bytes garbage(40, 'x');
    EXPECT_FALSE(info.SetInfoData(garbage.data(), 40));
    EXPECT_FALSE(info.GetOrientation(o));
    EXPECT_EQ(info.GetFileType(), 0u);
    EXPECT_FALSE(info.SetInfoData(nullptr, 0));

    // Copies own their own information.
    ASSERT_EQ(info.LoadFileHeader((DIR + "exif_mm.jpg").c_str()), 2u);
    CImageInfo copy(info);
    info.SetInfoData(garbage.data(), 40);
    EXPECT_TRUE(copy.GetOrientation(o));
    EXPECT_EQ(o, 6u);
}

TEST(ExifReader, LoadProtocolOnFiles)
{
    // TIFF with one strip at offset 8000: the block is the first 8000 bytes,
    // so a text stored behind them is missing.
    TiffWriter w(true);
    w.U16(4);
    w.Entry(0x010F, 2, 6, 100);            // Make inside the head
    w.Entry(0x0110, 2, 6, 9000);           // Model behind the first strip
    w.Entry(0x0111, 4, 1, 8000);
    w.Entry(0x0117, 4, 1, 2000);
    w.U32(0);
    Bytes tiff = w.Data();
    tiff.resize(10000);
    memcpy(&tiff[100], "Maker", 6);
    memcpy(&tiff[9000], "Model", 6);
    Bytes shortStrips = tiff;
    shortStrips[8 + 2 + 24 + 2] = 3;       // StripOffsets as SHORTs...
    shortStrips[8 + 2 + 24 + 4] = 2;       // ...two of them
    Bytes farStrip = tiff;
    farStrip.resize(80000);
    farStrip[8 + 2 + 24 + 8] = 0x70;       // the strip at 70000
    farStrip[8 + 2 + 24 + 9] = 0x11;
    farStrip[8 + 2 + 24 + 10] = 0x01;
    // The directory behind the strip, beyond the first 64 KB.
    TiffWriter tail(true);
    Bytes behind = tail.Data();
    behind.resize(70000);
    behind[4] = 0x70;                       // IFD0 at 70000
    behind[5] = 0x11;
    behind[6] = 0x01;
    TiffWriter ifd(true);
    ifd.U16(3);
    ifd.Entry(0x010F, 2, 6, 100);
    ifd.Entry(0x0111, 4, 1, 8);
    ifd.Entry(0x0112, 3, 1, 6);
    ifd.U32(0);
    Bytes entries = ifd.Data();
    behind.insert(behind.end(), entries.begin() + 8, entries.end());
    memcpy(&behind[100], "Maker", 6);
    Bytes noDqt = Bytes{0xFF, 0xD8} + Segment(0xE1, Str(std::string("Exif\0\0", 6)) + tiff) +
                  Segment(0xC4, Bytes(30));

    // model: whether the text behind the first strip (at 9000) was loaded.
    const struct {
        const char* name;
        Bytes data;
        unsigned long result;
        bool model;
    } cases[] = {
        {"strip8000.tif", tiff, 2, false},
        {"shortstrips.tif", shortStrips, 2, true},     // offsets not told: the whole file
        {"farstrip.tif", farStrip, 2, true},           // the head up to the strip at 70000
        {"behind.tif", behind, 2, false},
        {"nodqt.jpg", noDqt, 1, false},
        {"tiny.jpg", Bytes{'I', 'I', '*', 0, 8}, 1, false},
        {"empty.jpg", Bytes(), 1, false},
    };
    for (const auto& c : cases) {
        std::string path = TempPath(c.name);
        ASSERT_TRUE(WriteAll(path, c.data));
        CImageInfo info;
        EXPECT_EQ(info.LoadFileHeader(path.c_str()), c.result) << c.name;
        if (c.result == 2) {
            void* data;
            unsigned int n;
            ASSERT_TRUE(info.GetMakerName(&data, n)) << c.name;
            EXPECT_STREQ(static_cast<char*>(data), "Maker");
            EXPECT_EQ(info.GetModel(&data, n), c.model) << c.name;
            unsigned int o = 0;
            EXPECT_EQ(info.GetOrientation(o), c.data == behind) << c.name;
            EXPECT_EQ(o, c.data == behind ? 6u : 0u) << c.name;
        }
        DeleteFileA(path.c_str());
    }
}

namespace {

// Every getter of a reader, results ignored: what counts is that none reads
// outside the block.
void AskEverything(const CImageInfoReader& r)
{
    EXIFDATETIME date;
    void* data;
    unsigned int n, u, three[3], count, type;
    CSize size;
    U_RATIONAL rat;
    double d;
    char buf[64];
    short six[6];
    r.GetDateTime(date);
    r.GetDateTimeDigitized(date);
    r.GetThumbnail(&data, n);
    r.GetPrimaryImageDemension(size);
    r.GetFocalLength(rat);
    r.GetFocalLength(d);
    r.GetCameraType(buf);
    r.GetAngleOfView(rat);
    r.GetAngleOfView(d);
    r.GetEXIFPointer();
    r.GetAberration(six);
    for (unsigned long tag : {0x0112ul, 0x010Ful, 0x9286ul, 0x10100ul, 0x10208ul})
        r.GetExifTagDataPtr(tag, &data, count, type);
    r.GetSpecialFunction(three);
    r.GetResolutionMode(u);
    r.GetMacroMode(u);
    r.GetColorMode(u);
    r.GetDigitalZoom(rat);
    r.GetDigitalZoom(d);
    r.GetCameraID(buf);
    r.GetPictureInfo(buf);
    r.GetShutterSpeed(rat);
    r.GetISOSpeed(u);
    r.GetExposureProgram(u);
    r.GetFNumber(rat);
    r.GetExposureTime(rat);
    r.GetFlash(u);
    r.GetLightSource(u);
    r.GetMeteringMode(u);
    r.GetExposureBias(rat);
    r.GetBrightness(rat);
    r.GetApertureValue(rat);
    r.GetUserComment(&data, n);
    r.GetOrientation(u);
    r.GetImageDescription(&data, n);
    r.GetMakerName(&data, n);
    r.GetModel(&data, n);
    r.GetSoftware(&data, n);
}

}

// Truncated and damaged files: every prefix of every fixture, and copies
// with random bytes changed, are read with the block ending at a guard page.
TEST(ExifReader, DamagedBlocksNeverReadOutside)
{
    CExifInfoReader exif;
    CJfifInfoReader jfif;
    std::mt19937 rng(1234);
    for (const char* file : {"exif_ii.jpg", "exif_mm.jpg", "exif.tif", "maker_ii.jpg",
                             "maker_mm.jpg", "jfif_text.jpg"}) {
        SCOPED_TRACE(file);
        Bytes data = ReadAll(DIR + file);
        ASSERT_FALSE(data.empty());
        GuardedBlock guard(data.size());
        for (size_t n = 0; n <= data.size(); ++n) {
            const BYTE* at = guard.Place(data.data(), n);
            exif.SetBlock(at, n);
            jfif.SetBlock(at, n);
            AskEverything(exif);
            AskEverything(jfif);
        }
        for (int round = 0; round < 300; ++round) {
            Bytes bad = data;
            for (int k = 0; k < 4; ++k)
                bad[rng() % std::min<size_t>(bad.size(), 1024)] = static_cast<BYTE>(rng());
            const BYTE* at = guard.Place(bad);
            exif.SetBlock(at, bad.size());
            jfif.SetBlock(at, bad.size());
            AskEverything(exif);
            AskEverything(jfif);
        }
    }
}

TEST(ExifReader, LoopsAndHugeCountsEndTheSearch)
{
    TiffWriter w(true);
    w.U16(1);                      // IFD0 whose next IFD is itself
    w.Entry(0x0112, 3, 1, 1);
    w.U32(8);
    Bytes loop = w.Data();
    TiffWriter h(true);
    h.U16(0xFFFF);                 // far more entries than the block holds
    h.Entry(0x0112, 3, 1, 1);
    h.U32(0);
    TiffWriter p(false);
    p.U16(1);                      // an Exif pointer far outside
    p.Entry(0x8769, 4, 1, 0x7FFFFFF0);
    p.U32(0);
    GuardedBlock guard(64);
    CExifInfoReader r;
    const DWORD ifd1[] = {TAGREAD_NEXTIFD, 0x0201};
    for (const Bytes& b : {loop, h.Data(), p.Data()}) {
        const BYTE* at = guard.Place(b);
        r.SetBlock(at, b.size());
        void* data;
        unsigned int n;
        U_RATIONAL t;
        EXPECT_FALSE(r.GetThumbnail(&data, n));
        EXPECT_FALSE(r.GetExposureTime(t));
        EXPECT_EQ(CTiffHeadView(at, b.size()).FindTagEntry(ifd1, 2), nullptr);
        AskEverything(r);
    }
    unsigned int o;
    r.SetBlock(guard.Place(loop), loop.size());
    EXPECT_TRUE(r.GetOrientation(o));
}
