// Display names of tags, types and IFDs, value sizes and value texts.
#include "testutil.h"

namespace {

// Checks the functions that turn tag, type and IFD codes into names, compute value sizes and write
// values from text. They need no CTiffFormat, so each test runs a table of inputs and expected
// results, with odd inputs beside the ordinary ones.
TEST(Vocabulary, TagNames)
{
    // The IFD name selects the table, then the tag is looked up in it; failing either, the name is
    // the tag as four lower-case hex digits.
    const struct { const char* ifd; WORD tag; const char* name; } cases[] = {
        { "1st IFD", 0x0201, "JPEG_INTERCHANGE_FORMAT" },
        { "0th IFD", 0xC4A5, "PRINT_IMAGE_MATCHING" },
        { "IFD", 0x0201, "0x0201" },                  // three characters: no table
        { "exif", 0x9000, "0x9000" },                 // names are compared with case
        { "Exif", 0x9000, "EXIF_VERSION" },
        { "Exif", 0xA005, "INTEROPERABILITY_IFD_POINTER" },
        { "GPS", 0x001E, "GPSDifferential" },
        { "InterOpera", 0x0002, "EXIF_RULE_VERSION" },
        { "MakerNote", 0xFFFE, "PROTECT" },           // inside the table, does not end it
        { "MakerNote", 0x0E00, "PRINT_MATCHING" },
        { "MakerNote", 0xFFFF, "0xffff" },
        { "GPS", 0xFFFF, "0xffff" },
        { "Nothing", 0x0132, "0x0132" },
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_STREQ(c.name, GetIFDEString(out, c.ifd, c.tag)) << c.ifd << " " << c.tag;
    }
    CString out;
    EXPECT_STREQ("TYPE_SRATIONAL", GetTypeString(out, 10));
    EXPECT_STREQ("0x000d", GetTypeString(out, 13));
}

TEST(Vocabulary, IfdNames)
{
    const DWORD N = IFDKEY_NEXTIFD;
    const struct { IIF_EXIF::KEYLIST path; const char* name; } cases[] = {
        { {}, "0th IFD" }, { { N }, "1st IFD" }, { { N, N }, "2nd IFD" }, { { N, N, N }, "3rd IFD" },
        { { N, N, N, N }, "4th IFD" }, { { 0x8769, 0xA005 }, "InterOpera" },
        { { 0x8769, 0x9999 }, "0x9999" }, { { 0x8825 }, "GPS" }, { { 0x8769, 0x927C }, "MakerNote" },
        { { 0x8769, N }, "1st IFD" },
    };
    for (const auto& c : cases) {
        CString out;
        EXPECT_STREQ(c.name, GetIFDNameString(out, c.path));
    }
}

TEST(Vocabulary, ValueSizes)
{
    EXPECT_EQ(24, GetEntryValueSize(5, 3));
    // DOUBLE gets size 0 here, although GetIFDEDataAddr checks its full 8 bytes.
    EXPECT_EQ(0, GetEntryValueSize(12, 1));
    EXPECT_EQ(0, GetEntryValueSize(0, 7));
    EXPECT_EQ(6, GetEntryValueSize(8, 3));
    // 8 x 0xFFFFFFFF cut to 32 bits would be -8 as an int, so the result stops at INT_MAX.
    EXPECT_EQ(INT_MAX, GetEntryValueSize(5, 0xFFFFFFFF));    // no overflow into a small size
}

TEST(Vocabulary, ValueTexts)
{
    // "010" gives 8 because a leading zero means octal, and 72 is 0x48.
    const struct { const char* text; WORD type; BOOL intel; std::vector<BYTE> bytes; } cases[] = {
        { "8 8 8", 3, TRUE, { 8, 0, 8, 0, 8, 0 } },
        { "8 8 8", 3, FALSE, { 0, 8, 0, 8, 0, 8 } },
        { "72/1", 5, FALSE, { 0, 0, 0, 0x48, 0, 0, 0, 1 } },
        { "0x30 0x32 0x31 0x30", 7, TRUE, { '0', '2', '1', '0' } },
        { "010", 3, TRUE, { 8, 0 } },
        { "abc", 2, TRUE, { 'a', 'b', 'c', 0 } },
        { "-1", 4, TRUE, { 0xFF, 0xFF, 0xFF, 0xFF } },
        { "-56", 6, TRUE, { 0xC8 } },
        { "  5   6 ", 1, TRUE, { 5, 6 } },
        { "-1/3", 10, TRUE, { 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0 } },
        { "7", 5, TRUE, { 7, 0, 0, 0, 1, 0, 0, 0 } },      // no "/": over 1
    };
    for (const auto& c : cases) {
        // Four spare bytes of 0xEE follow the expected ones. SetValueString is given no buffer
        // size, so the first spare byte shows whether it wrote too far.
        std::vector<BYTE> out(c.bytes.size() + 4, 0xEE);
        SetValueString(c.text, c.type, out.data(), c.intel);
        EXPECT_EQ(c.bytes, std::vector<BYTE>(out.begin(), out.begin() + c.bytes.size())) << c.text;
        EXPECT_EQ(0xEE, out[c.bytes.size()]) << c.text;
    }
    BYTE untouched[4] = { 1, 2, 3, 4 };
    // Text is not written for FLOAT, and an empty text holds no value, so both calls must leave
    // the buffer alone.
    SetValueString("5", 11, untouched, TRUE);
    SetValueString("", 3, untouched, TRUE);
    EXPECT_EQ(1, untouched[0]);
}

} // namespace
