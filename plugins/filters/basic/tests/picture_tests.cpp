// The picture filters against their definitions: crop and the mirrors
// against ImageMagick, the table filters against NumPy computations of
// their formulas, on 24- and 32-bit pictures of odd and even widths.
#include <gtest/gtest.h>
#include <math.h>
#include "basic.h"
#include "pictures.h"

namespace {

class PictureFilters : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_module.Init(nullptr)); }
    void TearDown() override { m_module.Exit(); }

    CPFltBase* Filter(DWORD kind) { return FindFilter(m_module, kind); }

    // Applies the filter with the block to each fixture at 24 and 32 bits
    // and compares with "<fixture>_<expected>.bmp". In-place filters keep
    // the fourth byte of 32-bit pictures.
    void Check(DWORD kind, void* block, const std::string& expected, bool inPlace, int tolerance = 0,
               std::initializer_list<int> depths = {24, 32})
    {
        CPFltBase* f = Filter(kind);
        ASSERT_NE(nullptr, f);
        for (const char* name : {"photo", "grad"}) {
            for (int bits : depths) {
                HBITMAP src = LoadPicture(std::string(name) + ".bmp", bits);
                ASSERT_NE(nullptr, src);
                const std::vector<BYTE> fourth = FourthBytes(src);
                HBITMAP out = f->ApplyFilter(src, block, nullptr, 0);
                ASSERT_NE(nullptr, out) << expected << " " << name << " " << bits << " error " << GetLastError();
                EXPECT_EQ(inPlace, out == src) << expected;
                EXPECT_EQ(bits, PictureBits(out));
                Difference d = ComparePicture(out, std::string(name) + "_" + expected + ".bmp", tolerance);
                EXPECT_EQ("", d.what) << expected;
                EXPECT_EQ(0, d.mismatches) << expected << " " << name << " " << bits << " largest " << d.largest;
                if (inPlace) {
                    EXPECT_EQ(fourth, FourthBytes(out)) << expected;
                }
                if (out != src)
                    DeleteObject(out);
                DeleteObject(src);
            }
        }
    }

    // The filter refuses the block: null, the error, the picture untouched.
    void Refuses(DWORD kind, void* block, DWORD error, const char* what)
    {
        CPFltBase* f = Filter(kind);
        ASSERT_NE(nullptr, f);
        HBITMAP src = LoadPicture("grad.bmp", 32);
        const std::vector<BYTE> before = FltTestBytes(src);
        SetLastError(0);
        EXPECT_EQ(nullptr, f->ApplyFilter(src, block, nullptr, 0)) << what;
        EXPECT_EQ(error, GetLastError()) << what;
        EXPECT_EQ(before, FltTestBytes(src)) << what;
        DeleteObject(src);
    }

    CIFPMBasic m_module{nullptr};
};

TEST_F(PictureFilters, BrightnessAndContrastFollowTheirTable)
{
    const int cases[][2] = {{40, -30}, {100, 0}, {-100, 100}, {0, 1}, {-55, -100}};
    for (const auto& c : cases) {
        _tagFltBrightnessParam p = {0, c[0], c[1]};
        Check(PLGFLT_KIND_BRIGHTNESS, &p, "bc_" + std::to_string(c[0]) + "_" + std::to_string(c[1]), true);
    }
    _tagFltBrightnessParam neutral = {0, 0, 0}, outside = {0, 101, 0};
    Refuses(PLGFLT_KIND_BRIGHTNESS, &neutral, FLT_E_NOCHANGE, "neutral");
    Refuses(PLGFLT_KIND_BRIGHTNESS, &outside, ERROR_INVALID_PARAMETER, "brightness 101");
}

// The block holds the gamma shown: 0.4 raises the picture to the power 2.5.
TEST_F(PictureFilters, GammaTakesTheShownValueAndRefusesOthers)
{
    for (float v : {0.4f, 2.5f, 1.7f}) {
        _tagFltGammaParam p = {0, v};
        char name[32];
        snprintf(name, sizeof name, "gamma_%g", v);
        Check(PLGFLT_KIND_GAMMA, &p, name, true);
    }
    const struct {
        float value;
        DWORD error;
    } bad[] = {{1.0f, FLT_E_NOCHANGE}, {-0.5f, ERROR_INVALID_PARAMETER}, {0.0f, ERROR_INVALID_PARAMETER},
               {0.39f, ERROR_INVALID_PARAMETER}, {2.51f, ERROR_INVALID_PARAMETER}, {NAN, ERROR_INVALID_PARAMETER},
               {INFINITY, ERROR_INVALID_PARAMETER}, {-INFINITY, ERROR_INVALID_PARAMETER}};
    for (const auto& b : bad) {
        _tagFltGammaParam p = {0, b.value};
        Refuses(PLGFLT_KIND_GAMMA, &p, b.error, "gamma");
    }
}

// The block holds slider positions: -100 is the curve coefficient 0.25.
TEST_F(PictureFilters, ColourBalanceReadsSliderPositionsAndRefusesOthers)
{
    const int cases[][3] = {{100, -100, 0}, {-100, -100, -100}, {50, -40, 30}};
    for (const auto& c : cases) {
        _tagFltColorBalanceParam p = {0, c[0], c[1], c[2]};
        Check(PLGFLT_KIND_COLORBALANCE, &p,
              "cb_" + std::to_string(c[0]) + "_" + std::to_string(c[1]) + "_" + std::to_string(c[2]), true);
    }
    _tagFltColorBalanceParam neutral = {0, 0, 0, 0}, below = {0, 0, -101, 0}, above = {0, 0, 0, 101};
    Refuses(PLGFLT_KIND_COLORBALANCE, &neutral, FLT_E_NOCHANGE, "neutral");
    Refuses(PLGFLT_KIND_COLORBALANCE, &below, ERROR_INVALID_PARAMETER, "green -101");
    Refuses(PLGFLT_KIND_COLORBALANCE, &above, ERROR_INVALID_PARAMETER, "blue 101");
}

TEST_F(PictureFilters, MonochromeAndSepiaFollowTheToneCurve)
{
    Check(PLGFLT_KIND_MONOCHROME, nullptr, "mono", true);
    Check(PLGFLT_KIND_SEPIA, nullptr, "sepia", true);
}

TEST_F(PictureFilters, FlipMirrorsAsImageMagick)
{
    _tagFltFlipParam lr = {0, 1, 0}, tb = {0, 0, 1}, both = {0, 1, 1}, none = {0, 0, 0};
    Check(PLGFLT_KIND_FLIP, &lr, "flop", false);
    Check(PLGFLT_KIND_FLIP, &tb, "flip", false);
    Check(PLGFLT_KIND_FLIP, &both, "rot180", false);
    Refuses(PLGFLT_KIND_FLIP, &none, FLT_E_NOCHANGE, "no flip");
}

TEST_F(PictureFilters, CropCutsThePanesRectangle)
{
    CIFPCrop* crop = dynamic_cast<CIFPCrop*>(Filter(PLGFLT_KIND_CROP));
    ASSERT_NE(nullptr, crop);
    Refuses(PLGFLT_KIND_CROP, nullptr, FLT_E_NOCHANGE, "no rectangle");
    crop->SetCropRect(CRect(5, 7, 25, 18));
    Check(PLGFLT_KIND_CROP, nullptr, "crop", false);
    // The whole picture changes nothing; a rectangle past the picture is cut
    // to it.
    crop->SetCropRect(CRect(0, 0, 37, 23));
    Refuses(PLGFLT_KIND_CROP, nullptr, FLT_E_NOCHANGE, "whole picture");
    crop->SetCropRect(CRect(30, 20, 500, 500));
    HBITMAP src = LoadPicture("grad.bmp", 24);
    HBITMAP out = crop->ApplyFilter(src, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(7, PictureSize(out).cx);
    EXPECT_EQ(3, PictureSize(out).cy);
    DeleteObject(out);
    DeleteObject(src);
}

// The toolbox effects, each as the ImageMagick command it equals, within
// 1 in 255, on the 32-bit pictures hosts hand over (the toolbox renders
// 32-bit pictures only; a 24-bit one is refused, unchanged).
TEST_F(PictureFilters, EffectsMatchTheirImageMagickCommands)
{
    const struct {
        DWORD kind;
        const char* code;
        int level;
    } levels[] = {{PLGFLT_KIND_BLUR, "blur", 1}, {PLGFLT_KIND_BLUR, "blur", 7}, {PLGFLT_KIND_SHARPNESS, "shrp", 3},
                  {PLGFLT_KIND_EDGE, "edge", 2}};
    for (const auto& l : levels) {
        _tagFltLevelParam p = {0, l.level};
        Check(l.kind, &p, std::string(l.code) + "_" + std::to_string(l.level), true, 1, {32});
    }
    // (slider positions: the effect turns the hue by a third of it, rounded up)
    const int hslb[][3] = {{30, 30, -10}, {75, -40, -10}, {-30, 30, -10}, {-75, -40, -10}, {-180, 0, 0}};
    for (const auto& v : hslb) {
        _tagFltSaturationParam p = {0, v[0], v[1], v[2]};
        Check(PLGFLT_KIND_SATURATION, &p,
              "hslb_" + std::to_string(v[0]) + "_" + std::to_string(v[1]) + "_" + std::to_string(v[2]), true, 1, {32});
    }
}

// A level out of range or 0 is refused before any work; the picture is
// never changed by a failure.
TEST_F(PictureFilters, EffectFiltersRefuseLevelsOutOfRange)
{
    for (DWORD kind : {PLGFLT_KIND_BLUR, PLGFLT_KIND_SHARPNESS, PLGFLT_KIND_EDGE}) {
        _tagFltLevelParam zero = {0, 0}, below = {0, -1}, above = {0, 8};
        Refuses(kind, &zero, FLT_E_NOCHANGE, "level 0");
        Refuses(kind, &below, ERROR_INVALID_PARAMETER, "level -1");
        Refuses(kind, &above, ERROR_INVALID_PARAMETER, "level 8");
    }
    _tagFltSaturationParam neutral = {0, 0, 0, 0}, third = {0, -2, 0, 0}, hue = {0, 181, 0, 0}, light = {0, 0, 0, -101};
    Refuses(PLGFLT_KIND_SATURATION, &neutral, FLT_E_NOCHANGE, "neutral hue");
    Refuses(PLGFLT_KIND_SATURATION, &third, FLT_E_NOCHANGE, "hue -2 turns by nothing");
    Refuses(PLGFLT_KIND_SATURATION, &hue, ERROR_INVALID_PARAMETER, "hue 181");
    Refuses(PLGFLT_KIND_SATURATION, &light, ERROR_INVALID_PARAMETER, "lightness -101");
}

}  // namespace
