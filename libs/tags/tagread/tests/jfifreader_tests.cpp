// The JFIF text information reader on camera text blocks built here.
#include <gtest/gtest.h>
#include <tagread.h>
#include "testblocks.h"

namespace {

// SOI, the JFIF APP0, optional further segments, the APP12 camera text
// (maker name, text), then a DQT.
Bytes JfifWithText(const std::string& text, const Bytes& more = Bytes(),
                   const Bytes& tail = Bytes())
{
    // The explicit length 14 keeps the zero bytes inside the literal; a string built from the bare
    // pointer would end after "JFIF".
    Bytes jfif = Segment(0xE0, Str(std::string("JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 14)));
    // An empty text leaves out the whole APP12, maker name included. Otherwise tail follows the
    // text directly, so a text ending in "[user]=" puts the user area right behind it, and one
    // zero byte closes the segment.
    Bytes app12 = text.empty() ? Bytes()
                               : Segment(0xEC, Str(std::string("Maker Co\0", 9)) + Str(text) + tail +
                                                   Bytes{0});
    return Bytes{0xFF, 0xD8} + jfif + more + app12 + Segment(0xDB, Bytes(65, 1));
}

// Checks with EXPECT, since gtest's ASSERT macros return without a value and so cannot stand in a
// function that returns the info object.
CImageInfo Loaded(const Bytes& data)
{
    CImageInfo info;
    EXPECT_TRUE(info.SetInfoData(const_cast<BYTE*>(data.data()), static_cast<int>(data.size())));
    EXPECT_EQ(info.GetFileType(), unsigned(IMGINFO_KIND_JFIFTEXT));
    return info;
}

// A zero-filled area with a comment at offset 18 and the two special function bytes at 226 and
// 227. The length must be at least 30 to hold the comment; the two bytes are written only when
// both fit.
Bytes UserArea(BYTE special, BYTE sub, size_t length = 240)
{
    Bytes a(length, 0);
    a[0] = 200;
    memcpy(&a[18], "Comment here", 12);
    if (length > 227) {
        a[226] = special;
        a[227] = sub;
    }
    return a;
}

}

TEST(JfifReader, ValuesOfTheCameraText)
{
    const struct {
        const char* text;
        // The denominator comes first, so {10, 28} stands for 28/10.
        DWORD fnumDen, fnumNum;
    } fnumbers[] = {
        {"[picture info]\r\nFNumber=F2.8\r\n", 10, 28},
        {"[picture info]\r\nFNumber=F5.65\r\n", 20, 113},
        {"[picture info]\r\nFNumber=F11\r\n", 1, 11},
    };
    // The fractions are compared term by term, not by value: F2.8 must give 28/10 and not 14/5,
    // while F5.65 must give 113/20.
    for (const auto& c : fnumbers) {
        CImageInfo info = Loaded(JfifWithText(c.text));
        U_RATIONAL r;
        ASSERT_TRUE(info.GetFNumber(r)) << c.text;
        EXPECT_EQ(r.denominator, c.fnumDen) << c.text;
        EXPECT_EQ(r.numerator, c.fnumNum) << c.text;
    }

    CImageInfo info = Loaded(JfifWithText(
        "[picture info]\r\nImageSize=1600-1200\r\nShutter=8000\r\nFlash= 1\r\nMacro=3\r\n"
        "TimeDate=0\r\nType=WRONG\r\n[camera info]\r\nType=DC210\r\n"));
    CSize size;
    ASSERT_TRUE(info.GetPrimaryImageDemension(size));
    EXPECT_EQ(size.cx, 1600);
    EXPECT_EQ(size.cy, 1200);
    U_RATIONAL t;
    ASSERT_TRUE(info.GetExposureTime(t));
    // Shutter counts microseconds: 8000/1000000 is 0.008 s, or 1/125 s.
    EXPECT_EQ(t.numerator, 8000u);
    EXPECT_EQ(t.denominator, 1000000u);
    unsigned int u;
    ASSERT_TRUE(info.GetFlash(u));
    EXPECT_EQ(u, 1u);
    ASSERT_TRUE(info.GetMacroMode(u));
    EXPECT_EQ(u, 3u);
    EXIFDATETIME d;
    ASSERT_TRUE(info.GetDateTime(d));
    // TimeDate=0 is a valid time, the start of 1970, unlike the -1 and the empty value in the next
    // test.
    EXPECT_STREQ(d.szDateTime, "1970:01:01 00:00:00");
    // Holds the five characters with no room for a closing zero, hence the explicit length in the
    // comparison.
    char type[5];
    ASSERT_TRUE(info.GetCameraType(type));   // only the one behind [camera info]
    EXPECT_EQ(std::string(type, 5), "DC210");
    void* data;
    unsigned int n;
    ASSERT_TRUE(info.GetMakerName(&data, n));
    EXPECT_EQ(std::string(static_cast<char*>(data), n), "Maker Co");
    // Getters this reader does not answer.
    EXPECT_FALSE(info.GetEXIFPointer());
    EXPECT_FALSE(info.GetISOSpeed(u));
    EXPECT_FALSE(info.GetExifTagDataPtr(0x0112, &data, n, u));
}

TEST(JfifReader, MissingAndEmptyValues)
{
    const char* texts[] = {
        "[picture info]\r\nImageSize=1600\r\nTimeDate=-1\r\n",
        "[picture info]\r\nTimeDate=\r\nImageSize=\r\n",
        "[camera info]\r\nFlash=1\r\n",   // Flash outside [picture info]: not reached
    };
    // Every getter runs on every text, so a key that is absent must fail just as a malformed or
    // empty one does.
    for (const char* text : texts) {
        CImageInfo info = Loaded(JfifWithText(text));
        CSize size;
        EXIFDATETIME d;
        unsigned int u;
        EXPECT_FALSE(info.GetPrimaryImageDemension(size)) << text;
        EXPECT_FALSE(info.GetDateTime(d)) << text;
        EXPECT_FALSE(info.GetFlash(u)) << text;
    }
    // No APP12: nothing but the thumbnail may answer.
    CImageInfo none = Loaded(JfifWithText(""));
    void* data;
    unsigned int n;
    EXPECT_FALSE(none.GetMakerName(&data, n));
    EXPECT_FALSE(none.GetThumbnail(&data, n));
}

TEST(JfifReader, UserArea)
{
    CImageInfo info = Loaded(JfifWithText("[picture info]\r\nFlash=0\r\n[user]=", Bytes(),
                                          UserArea(2, 0xFB)));
    // Filled with 7, which none of the expected results equals, so an element left unwritten shows
    // up.
    unsigned int special[3] = {7, 7, 7};
    ASSERT_TRUE(info.GetSpecialFunction(special));
    EXPECT_EQ(special[0], 3u);
    // The byte 0xFB is taken as signed: 251 - 256 = -5.
    EXPECT_EQ(LONG(special[1]), -5);
    EXPECT_EQ(special[2], 2u);
    void* data;
    unsigned int n;
    ASSERT_TRUE(info.GetUserComment(&data, n));
    // The length is that of the whole comment field, not of the 12 characters in it; the zero fill
    // behind them ends the string for the next check.
    EXPECT_EQ(n, 118u);
    EXPECT_STREQ(static_cast<char*>(data), "Comment here");

    // A zero flag byte writes nothing but element 0, cleared up front.
    CImageInfo off = Loaded(JfifWithText("[user]", Bytes(), UserArea(0, 9)));
    // The call before left -5 here; setting 7 again lets the check below prove that the element
    // stays untouched.
    special[1] = 7;
    ASSERT_TRUE(off.GetSpecialFunction(special));
    EXPECT_EQ(special[0], 0u);
    EXPECT_EQ(special[1], 7u);

    // An area cut short by the block's end.
    Bytes cut = JfifWithText("[user]=", Bytes(), UserArea(2, 1));
    // The area keeps its first 193 bytes: the comment field, 18 to 135, is still whole, but the
    // bytes at 226 and 227 are gone. So the comment must be found and the special function
    // refused.
    cut.resize(cut.size() - 67 - 50);      // drop the DQT and the last 50 bytes
    CImageInfo shortArea;
    ASSERT_TRUE(shortArea.SetInfoData(cut.data(), static_cast<int>(cut.size())));
    EXPECT_FALSE(shortArea.GetSpecialFunction(special));
    EXPECT_TRUE(shortArea.GetUserComment(&data, n));
}

TEST(JfifReader, ThumbnailFromTheJfxxSegment)
{
    Bytes thumb(3000, 0xAB);
    Bytes jfxx = Segment(0xE0, Str(std::string("JFXX\0\x10", 6)) + thumb);
    CImageInfo info = Loaded(JfifWithText("[picture info]\r\n", jfxx));
    void* data;
    unsigned int n;
    ASSERT_TRUE(info.GetThumbnail(&data, n));
    EXPECT_EQ(n, 3000u);
    EXPECT_EQ(static_cast<BYTE*>(data)[0], 0xAB);
    // Ten bytes lie between the marker and the image: 2 of marker, 2 of length and the 6 of
    // "JFXX", its zero and the extension code.
    EXPECT_EQ(static_cast<BYTE*>(data)[-10], 0xFF);   // the segment's marker

    // Only the extension code differs, 0x11 for 0x10, and that alone must make the getter refuse
    // the same bytes.
    Bytes palette = Segment(0xE0, Str(std::string("JFXX\0\x11", 6)) + thumb);
    EXPECT_FALSE(Loaded(JfifWithText("[picture info]\r\n", palette)).GetThumbnail(&data, n));
}
