// The raw file reader: the development record, the mosaic, normalisation,
// CFA layouts, black level and white balance, and the files it refuses.
#include "rawreader.h"
#include "testfiles.h"
#include <gtest/gtest.h>

using namespace RawDeveloper;

namespace {

// The 12-byte maker-note entry of a tag in a test file (the maker note's
// IFD follows its 8-byte head; offsets count from the file's start).
size_t MakerEntryAt(const std::vector<BYTE>& d, WORD tag)
{
    bool mm = d[0] == 'M';
    auto u16 = [&](size_t at) { return mm ? WORD(d[at] << 8 | d[at + 1]) : WORD(d[at + 1] << 8 | d[at]); };
    auto u32 = [&](size_t at) {
        return mm ? DWORD(u16(at)) << 16 | u16(at + 2) : DWORD(u16(at + 2)) << 16 | u16(at);
    };
    auto find = [&](size_t ifd, WORD t) -> size_t {
        for (WORD i = 0, n = u16(ifd); i < n; ++i)
            if (u16(ifd + 2 + 12 * i) == t)
                return ifd + 2 + 12 * i;
        return 0;
    };
    size_t exif = u32(find(8, TAG_EXIFIFD) + 8);
    size_t note = u32(find(exif, TAG_MAKERNOTE) + 8);
    return find(note + 8, tag);
}

}

TEST(RawReader, RecordOfBothByteOrders)
{
    struct Case {
        const char* name;
        WORD order;
        DWORD sampleBits;
        WORD validBits[2];
        BYTE cfa[4];
        DWORD redBalance;
        WORD tone;
        SHORT detailGain, coring;
    } cases[] = {
        {"ii16_rggb.krf", BYTEORDER_INTEL, 16, {12, 0}, {0, 1, 1, 2}, 2u << 16 | 12000, 1, 128, 512},
        {"mm16_bggr.krf", BYTEORDER_MOTOROLA, 16, {12, 4}, {2, 1, 1, 0}, 1u << 16 | 12000, 0, 128, 512},
        {"ii8_gbrg.krf", BYTEORDER_INTEL, 8, {8, 0}, {1, 2, 0, 1}, 2u << 16 | 12000, 3, 128, 32},
        {"mm12_grbg_fields.krf", BYTEORDER_MOTOROLA, 12, {12, 0}, {1, 0, 2, 1}, 2u << 16 | 12000, 1,
         -200, 512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> d = ReadKrf(c.name);
        ASSERT_FALSE(d.empty());
        RAW_FILEINFO info;
        ParseRawFileInfo(d.data(), d.size(), &info);
        EXPECT_EQ(c.order, info.wByteOrder);
        EXPECT_EQ(40u, info.dwWidth);
        EXPECT_EQ(36u, info.dwHeight);
        EXPECT_EQ(c.sampleBits, info.dwSampleBits);
        EXPECT_EQ(c.validBits[0], info.wValidBits[0]);
        EXPECT_EQ(c.validBits[1], info.wValidBits[1]);
        EXPECT_EQ(0, memcmp(c.cfa, info.byCfaPattern, 4));
        EXPECT_EQ(c.redBalance, info.dwRedBalance);
        EXPECT_EQ(3u << 16 | 9000, info.dwBlueBalance);
        EXPECT_EQ(c.tone, info.wToneMode);
        EXPECT_EQ(300, SHORT(info.wColorMatrix[0]));
        EXPECT_EQ(-40, SHORT(info.wColorMatrix[7]));
        EXPECT_EQ(c.detailGain, SHORT(info.wDetailGain));
        EXPECT_EQ(c.coring, SHORT(info.wCoring));
        EXPECT_EQ(256, info.wChroma[5]);
        EXPECT_EQ(36u, info.dwOutputWidth);
        EXPECT_EQ(33u, info.dwOutputHeight);
        EXPECT_NE(0u, info.dwStripOffset);
        if (c.sampleBits == 16) {
            EXPECT_EQ(64, info.wBlackLevel[SITE_RED]);
            EXPECT_EQ(66, info.wBlackLevel[SITE_BLUE]);
        }
    }
}

TEST(RawReader, ValuesOutsideTheFileAreSkipped)
{
    std::vector<BYTE> d = ReadKrf("ii16_rggb.krf");
    ASSERT_FALSE(d.empty());
    // The colour matrix's values and the black levels moved past the end.
    for (WORD tag : {WORD(MN_COLORMATRIX), WORD(MN_BLACKLEVEL)}) {
        size_t e = MakerEntryAt(d, tag);
        ASSERT_NE(0u, e);
        DWORD past = DWORD(d.size() - 4);
        memcpy(&d[e + 8], &past, 4);
    }
    RAW_FILEINFO info;
    ParseRawFileInfo(d.data(), d.size(), &info);
    for (WORD v : info.wColorMatrix)
        EXPECT_EQ(0, v);
    for (WORD v : info.wBlackLevel)
        EXPECT_EQ(0, v);
    EXPECT_EQ(36u, info.dwOutputWidth);     // the rest is read as before

    // Every prefix of a file parses without reading past it.
    for (size_t n = 0; n < 400; ++n) {
        std::vector<BYTE> cut(d.begin(), d.begin() + n);
        ParseRawFileInfo(cut.data(), cut.size(), &info);
    }
}

TEST(RawReader, RefusesWhatCannotBeDeveloped)
{
    struct Case {
        const char* name;
        RawReadResult result;
    } cases[] = {
        {"ii16_rggb.krf", RAWREAD_OK},
        {"ii8_gbrg.krf", RAWREAD_OK},
        {"output_too_large.krf", RAWREAD_BAD_SIZE},
        {"bits_contradict.krf", RAWREAD_BAD_BITS},
        {"bits_zero.krf", RAWREAD_BAD_BITS},
        {"bits10.krf", RAWREAD_BAD_BITS},
        {"mm12_grbg_fields.krf", RAWREAD_BAD_BITS},   // packed: only its expansion is read
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RawImage image;
        EXPECT_EQ(c.result, ReadRawFile(KrfPath(c.name).c_str(), &image));
        EXPECT_EQ(c.result == RAWREAD_OK ? 40u * 36u : 0u, image.mosaic.size());
    }
    RawImage image;
    EXPECT_EQ(RAWREAD_CANNOT_OPEN, ReadRawFile(KrfPath("missing.krf").c_str(), &image));
}

TEST(RawReader, MosaicIsLimitedToTheImageAndTheFile)
{
    // The same file whole and cut 100 and a half samples after its first
    // strip offset: what is cut off develops from zero samples.
    std::vector<BYTE> d = ReadKrf("ii16_rggb.krf");
    ASSERT_FALSE(d.empty());
    RAW_FILEINFO info;
    ParseRawFileInfo(d.data(), d.size(), &info);
    RawImage full, shorter;
    ASSERT_EQ(RAWREAD_OK, ReadRawImage(d.data(), d.size(), &full));
    std::vector<BYTE> cut(d.begin(), d.begin() + info.dwStripOffset + 2 * 100 + 1);
    ASSERT_EQ(RAWREAD_OK, ReadRawImage(cut.data(), cut.size(), &shorter));
    ASSERT_EQ(full.mosaic.size(), shorter.mosaic.size());
    EXPECT_TRUE(std::equal(full.mosaic.begin(), full.mosaic.begin() + 100, shorter.mosaic.begin()));
    for (size_t i = 100; i < shorter.mosaic.size(); ++i)
        ASSERT_EQ(0, shorter.mosaic[i]) << i;

    // Samples of an 8-bit file are its bytes.
    std::vector<BYTE> b = ReadKrf("ii8_gbrg.krf");
    RawImage eight;
    ASSERT_EQ(RAWREAD_OK, ReadRawImage(b.data(), b.size(), &eight));
    for (size_t i = 0; i < eight.mosaic.size(); ++i)
        ASSERT_EQ(b[eight.info.dwStripOffset + i], eight.mosaic[i]);
}

TEST(RawReader, Normalisation)
{
    struct Case {
        WORD order;
        int bits, shift;
        WORD stored, expected;
    } cases[] = {
        {BYTEORDER_INTEL, 12, 0, 0xABC0, 0x0ABC},     // shifted right by 4
        {BYTEORDER_INTEL, 12, 4, 0x0ABC, 0x0ABC},     // not shifted
        {BYTEORDER_MOTOROLA, 12, 0, 0xC0AB, 0x0ABC},  // swapped, then shifted
        {BYTEORDER_MOTOROLA, 16, 0, 0x3412, 0x1234},
        {BYTEORDER_MOTOROLA, 8, 0, 0x00AB, 0x00AB},   // 8 bits: neither
        {BYTEORDER_INTEL, 12, 8, 0xABC0, 0x0000},     // (16 - 12 - 8) mod 32 = 28
    };
    for (const Case& c : cases) {
        WORD v[2] = {c.stored, c.stored};
        NormalizeSamples(v, 2, 1, c.bits, c.shift, c.order);
        EXPECT_EQ(c.expected, v[0]) << c.bits << " " << c.shift;
        EXPECT_EQ(c.expected, v[1]);
    }
}

TEST(RawReader, CfaLayouts)
{
    struct Case {
        BYTE pattern[4];
        CfaLayout layout;
        CfaSite topLeft, topRight, bottomLeft, bottomRight;
    } cases[] = {
        {{0, 1, 1, 2}, CFA_RGGB, SITE_RED, SITE_GREEN_RED_ROW, SITE_GREEN_BLUE_ROW, SITE_BLUE},
        {{1, 0, 2, 1}, CFA_GRBG, SITE_GREEN_RED_ROW, SITE_RED, SITE_BLUE, SITE_GREEN_BLUE_ROW},
        {{1, 2, 0, 1}, CFA_GBRG, SITE_GREEN_BLUE_ROW, SITE_BLUE, SITE_RED, SITE_GREEN_RED_ROW},
        {{2, 1, 1, 0}, CFA_BGGR, SITE_BLUE, SITE_GREEN_BLUE_ROW, SITE_GREEN_RED_ROW, SITE_RED},
        {{0, 2, 2, 1}, CFA_RGGB, SITE_RED, SITE_GREEN_RED_ROW, SITE_GREEN_BLUE_ROW, SITE_BLUE},
        {{7, 7, 7, 7}, CFA_RGGB, SITE_RED, SITE_GREEN_RED_ROW, SITE_GREEN_BLUE_ROW, SITE_BLUE},
    };
    for (const Case& c : cases) {
        CfaLayout layout = ClassifyCfaPattern(c.pattern);
        EXPECT_EQ(c.layout, layout);
        // The cell repeats: the site of (2, 4) is that of (0, 0), and so on.
        EXPECT_EQ(c.topLeft, SiteAt(layout, 2, 4));
        EXPECT_EQ(c.topRight, SiteAt(layout, 0, 5));
        EXPECT_EQ(c.bottomLeft, SiteAt(layout, 3, 0));
        EXPECT_EQ(c.bottomRight, SiteAt(layout, 1, 1));
    }
}

TEST(RawReader, BlackLevelAndBalance)
{
    // One RGGB cell over 2 x 3 sites (an odd width: the last column is
    // corrected like every other), 12 bits.
    const BYTE rggb[4] = {0, 1, 1, 2};
    const WORD black[4] = {100, 20, 30, 40};
    struct Case {
        WORD in[6];
        double redGain, blueGain;
        WORD out[6];
    } cases[] = {
        // red (200 - 100) x 1.5, green - 20, red again; green - 30, blue (100 - 40) x 2, green - 30
        {{200, 50, 300, 90, 100, 31}, 1.5, 2.0, {150, 30, 300, 60, 120, 1}},
        // black above the sample gives 0; a gain past the top gives 4095
        {{99, 10, 4000, 29, 4095, 4095}, 3.0, 0.5, {0, 0, 4095, 0, 2027, 4065}},
        // results are cut toward zero
        {{101, 21, 102, 31, 41, 31}, 0.7, 0.9, {0, 1, 1, 1, 0, 1}},
    };
    for (const Case& c : cases) {
        WORD m[6];
        memcpy(m, c.in, sizeof m);
        ApplyBlackLevelAndBalance(m, 3, 2, rggb, black, c.redGain, c.blueGain, 12);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(c.out[i], m[i]) << i;
    }
    EXPECT_DOUBLE_EQ(1.0, BalanceGain(1u << 16 | 16384));
    EXPECT_DOUBLE_EQ(2.0 * 12000 / 16384, BalanceGain(2u << 16 | 12000));
}
