// The development pipeline on mosaics made in the test: the tone curves,
// the curve selector, a flat mosaic and the scaling of the output.
#include "rawpipeline.h"
#include <gtest/gtest.h>

using namespace RawDeveloper;

// Checks the tone curves and the development steps without any raw file. The curves come from the
// test program's own module, and FlatInfo builds the record that a parsed file would give.
// MakeDevelopParams, MapDetailSource and DevelopBand then run in that order over a mosaic of one
// level, whose result can be worked out from the level and one curve.
TEST(RawPipeline, ToneCurvesHoldTheirTellingValues)
{
    // The curves are linked into this test program as they are into the plug-in.
    ToneCurves curves;
    ASSERT_TRUE(curves.Load(GetModuleHandleA(NULL)));
    const int index[7] = {0, 1, 256, 4096, 16384, 32768, 65535};
    const WORD telling[4][7] = {
        {0, 20, 2958, 20480, 40960, 53248, 65535},
        {0, 1, 1127, 16384, 40959, 54271, 65534},
        {0, 3, 832, 13312, 41216, 55039, 65534},
        {0, 21, 2177, 12224, 31359, 47104, 57344},
    };
    for (int n = 0; n < 4; ++n) {
        const WORD* c = curves.curve[n].get();
        for (int i = 0; i < 7; ++i)
            EXPECT_EQ(telling[n][i], c[index[i]]) << 1000 + n << " at " << index[i];
        for (size_t i = 1; i < TONECURVE_ENTRIES; ++i)
            ASSERT_LE(c[i - 1], c[i]) << 1000 + n << " at " << i;
    }
    // Curve 2 starts as a straight line of slope 3.25, cut to whole numbers: entry 1 is 3, entry
    // 256 is 832 and entry 4096 is 13312.
    for (int i = 0; i <= 4096; ++i)
        ASSERT_EQ(WORD(3.25 * i), curves.curve[2][i]) << i;
    for (size_t i = 0; i < TONECURVE_ENTRIES; ++i)
        ASSERT_LE(curves.curve[3][i], 57344);
}

TEST(RawPipeline, MissingToneCurveLoadsNothing)
{
    // A valid module without the curves, so the failure is that of the lookup and not of a null
    // handle.
    HMODULE without = GetModuleHandleA("kernel32.dll");
    EXPECT_FALSE(LoadToneCurve(0, without));
    ToneCurves curves;
    EXPECT_FALSE(curves.Load(without));
}

TEST(RawPipeline, CurveSelector)
{
    // Selector 0 takes curve 2 and selector 2 takes curve 0; the other values tried, 0xFFFF among
    // them, take curve 1.
    const struct {
        WORD selector;
        int curve;
    } cases[] = {{0, 2}, {1, 1}, {2, 0}, {3, 1}, {0xFFFF, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(c.curve, ToneCurveIndex(c.selector)) << c.selector;
}

namespace {

RAW_FILEINFO FlatInfo(int bits, const BYTE pattern[4])
{
    RAW_FILEINFO info = {};
    info.dwWidth = 12;
    info.dwHeight = 10;
    info.dwSampleBits = bits > 8 ? 16 : 8;
    info.wValidBits[0] = WORD(bits);
    memcpy(info.byCfaPattern, pattern, 4);
    // The halves are 1 and 16384, and 1 x 16384 / 16384 is a gain of 1.0. Any other gain would
    // tint the flat mosaic.
    info.dwRedBalance = info.dwBlueBalance = 1u << 16 | 16384;
    // In signed 8.8 fixed point 256 is 1.0, so the matrix leaves colours unchanged.
    const WORD identity[9] = {256, 0, 0, 0, 256, 0, 0, 0, 256};
    memcpy(info.wColorMatrix, identity, sizeof identity);
    info.wToneMode = 1;
    info.wDetailGain = 512;
    info.wCoring = 0;
    // The largest sample value, such as 4095 for 12 bits; for 16 bits it is 65535 and still fits a
    // WORD.
    WORD top = WORD((1u << bits) - 1);
    const WORD chroma[6] = {10, top, WORD(top / 2), top, 1, 256};
    memcpy(info.wChroma, chroma, sizeof chroma);
    info.dwOutputWidth = 9;
    info.dwOutputHeight = 7;
    return info;
}

}

TEST(RawPipeline, FlatMosaicDevelopsGrey)
{
    ToneCurves curves;
    ASSERT_TRUE(curves.Load(GetModuleHandleA(NULL)));
    const BYTE layouts[4][4] = {{0, 1, 1, 2}, {1, 0, 2, 1}, {1, 2, 0, 1}, {2, 1, 1, 0}};
    for (int bits : {8, 12, 16})
        for (const auto& pattern : layouts)
            for (WORD level : {WORD(0), WORD(1), WORD(37), WORD((1u << bits) / 3), WORD((1u << bits) - 1)}) {
                SCOPED_TRACE(testing::Message() << bits << " bits, level " << level << ", pattern "
                                                << int(pattern[0]));
                RAW_FILEINFO info = FlatInfo(bits, pattern);
                std::vector<WORD> mosaic(size_t(info.dwWidth) * info.dwHeight, level);
                DevelopParams params = MakeDevelopParams(info);
                std::vector<WORD> detail =
                    MapDetailSource(mosaic, bits, curves.curve[TONECURVE_DETAIL].get());
                // The band covers the whole output of 7 rows by 9 columns, which is why each plane
                // has 63 entries.
                Band band = {0, 0, 7, 9};
                WORD r[63], g[63], b[63];
                DevelopBand(mosaic.data(), detail.data(), info.dwWidth, info.dwHeight, params, curves,
                            band, r, g, b);
                // 1.0001 x level after demosaicing, then the tone curve (1001).
                int demosaiced = std::min(int((1u << bits) - 1), int(1.0001 * level));
                int shift = 16 - bits;
                // The curves are indexed with 16-bit values, so a sample is shifted up for the
                // lookup and the result back down. At 8 bits level 1 reads entry 256, which is
                // 1127, and 1127 >> 8 gives 4.
                int toned = std::min(int((1u << bits) - 1),
                                     curves.curve[1][demosaiced << shift] >> shift);
                for (int i = 0; i < 63; ++i) {
                    ASSERT_EQ(r[i], g[i]) << i;
                    ASSERT_EQ(g[i], b[i]) << i;
                    // No detail in a flat picture; output in the top bits.
                    ASSERT_EQ(bits > 8 ? toned << shift : toned, r[i]) << i;
                }
            }
}
