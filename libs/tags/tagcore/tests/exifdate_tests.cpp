// The head-only shooting date read: over blocks built by hand, and from
// files whose Exif segment lies near or beyond the head that is read.
#include "exifdate.h"
#include "testblocks.h"
#include "tifftags.h"
#include <gtest/gtest.h>
#include <string>

namespace {

// IFD0 with the Exif pointer at 8, the Exif IFD at 26 holding
// DateTimeOriginal, and the date's bytes at 44.
Bytes DatedTiff(bool intel, const Bytes& dateBytes, DWORD exifOffset = 26, DWORD dateOffset = 44)
{
    TiffWriter w(intel);
    w.U16(1);
    w.Entry(TAG_EXIF_IFD, 4, 1, exifOffset);
    w.U32(0);
    w.U16(1);
    w.Entry(TAG_DATE_TIME_ORIGINAL, 2, (DWORD)dateBytes.size(), dateOffset);
    w.U32(0);
    w.Raw(dateBytes);
    return w.Data();
}

Bytes Date20(const char* text) { return Str(std::string(text, 19)) + Bytes{0}; }

std::string Found(const Bytes& data)
{
    char text[20] = "unchanged";
    int n = FindExifDateTimeOriginal(data.data(), data.size(), text);
    EXPECT_EQ(n, (int)strlen(text));
    return text;
}

// A JPEG whose Exif segment follows an application segment of `before` bytes.
Bytes JpegWithExifAfter(size_t before, const Bytes& tiff)
{
    Bytes out = {0xFF, 0xD8};
    while (before > 0) {
        size_t n = before < 60000 ? before : 60000;
        out = out + Segment(0xE2, Bytes(n, 7));
        before -= n;
    }
    return out + Segment(0xE1, Str(std::string("Exif\0\0", 6)) + tiff) + Segment(0xDB, Bytes(65, 1)) +
           Segment(0xDA, Bytes(10, 0)) + Bytes(300 * 1024, 0x55) + Bytes{0xFF, 0xD9};
}

std::string ReadFromFile(const Bytes& data)
{
    const std::string path = "exifdate_head.bin";
    EXPECT_TRUE(WriteAll(path, data));
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    char text[20] = "unchanged";
    ReadExifDateTimeOriginal(h, text);
    CloseHandle(h);
    DeleteFileA(path.c_str());
    return text;
}

}  // namespace

TEST(ExifDate, FromBlocks)
{
    const Bytes date = Date20("2021:07:05 12:00:00");
    struct Case {
        const char* what;
        Bytes data;
        std::string expected;
    } cases[] = {
        {"Exif JPEG, Intel order", ExifJpeg(DatedTiff(true, date)), "2021:07:05 12:00:00"},
        {"Exif JPEG, Motorola order", ExifJpeg(DatedTiff(false, date)), "2021:07:05 12:00:00"},
        {"TIFF file", DatedTiff(false, date), "2021:07:05 12:00:00"},
        {"text cut at 19 characters", ExifJpeg(DatedTiff(true, Str("2021:07:05 12:00:00 and more"))),
         "2021:07:05 12:00:00"},
        {"text cut at a zero", ExifJpeg(DatedTiff(true, Str("2021:07") + Bytes(13, 0))), "2021:07"},
        {"empty text", ExifJpeg(DatedTiff(true, Bytes(20, 0))), ""},
        {"JPEG without Exif", Bytes{0xFF, 0xD8} + Segment(0xDB, Bytes(65, 1)) + Bytes{0xFF, 0xD9}, ""},
        {"Exif pointer outside", ExifJpeg(DatedTiff(true, date, 4000)), ""},
        {"date value outside", ExifJpeg(DatedTiff(true, date, 26, 4000)), ""},
        {"date cut short", [&] {
             Bytes jpeg = ExifJpeg(DatedTiff(true, date));
             return Bytes(jpeg.begin(), jpeg.begin() + 12 + 50);
         }(), ""},
        {"neither JPEG nor TIFF", Str("GIF89a and so on, long enough"), ""},
        {"nothing", Bytes(), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Found(c.data), c.expected) << c.what;
}

TEST(ExifDate, FromTheHeadOfAFile)
{
    const Bytes tiff = DatedTiff(true, Date20("2019:12:31 23:59:58"));
    // Within the first head, behind it (read further up to 256 KB), and
    // beyond what is read.
    EXPECT_EQ(ReadFromFile(JpegWithExifAfter(0, tiff)), "2019:12:31 23:59:58");
    EXPECT_EQ(ReadFromFile(JpegWithExifAfter(100 * 1024, tiff)), "2019:12:31 23:59:58");
    EXPECT_EQ(ReadFromFile(JpegWithExifAfter(260 * 1024, tiff)), "");
    EXPECT_EQ(ReadFromFile(ExifJpeg(tiff)), "2019:12:31 23:59:58");   // shorter than the head
    EXPECT_EQ(ReadFromFile(tiff), "2019:12:31 23:59:58");
    EXPECT_EQ(ReadFromFile(Bytes()), "");
}
