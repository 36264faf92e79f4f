// Angles of view and the projections' own properties.
#include <gtest/gtest.h>
#include <math.h>
#include <limits>
#include "fixtures.h"

namespace {

TEST(SthAngles, FromCameraData)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        int w, h;
        double f, d;
        const char* code;
        double expect;   // < 0: compare with `other`
    } cases[] = {
        // The half diagonal of the sensor times width / diagonal of the
        // picture: the half width the projections take.
        {"4:3 picture", 640, 480, 7.0, 8.0, "", atan(8.0 * 0.8 / 14.0)},
        {"5:3 picture", 800, 480, 7.0, 8.0, "", atan(8.0 * 800 / (14.0 * hypot(800, 480)))},
        {"square", 480, 480, 7.0, 8.0, "", atan(8.0 / (14.0 * sqrt(2.0)))},
        {"upright 3:4", 480, 640, 7.0, 8.0, "", atan(8.0 * 0.6 / 14.0)},
        {"camera code", 640, 480, 0, 0, "KD22", atan(2.65 * 0.8 / 5.4)},
        {"camera code sharing the entry", 640, 480, 0, 8.0, "KD20", atan(2.65 * 0.8 / 5.4)},
        {"other camera code", 640, 480, 0, 0, "KD30", atan(3.6 * 0.8 / 7.2)},
        {"unknown code", 640, 480, 0, 0, "XX99", 0},
        {"negative focal length", 640, 480, -7.0, 8.0, "KD22", 0},
        {"negative diagonal", 640, 480, 7.0, -8.0, "", 0},
        {"not a number", 640, 480, nan, 8.0, "", 0},
        {"infinite diagonal", 640, 480, 7.0, inf, "", 0},
        {"huge diagonal: a needle", 640, 480, 1e-3, 1e6, "", 0},
        {"huge focal length: nothing", 640, 480, 1e12, 1e-6, "", 0},
        {"no width", 0, 480, 7.0, 8.0, "", 0},
        {"negative height", 640, -480, 7.0, 8.0, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SthGetAngleDSC(c.w, c.h, c.f, c.d, CString(c.code)), c.expect) << c.name;

    EXPECT_NEAR(SthGetAngleLeica(35), 0.553, 0.001);
    EXPECT_DOUBLE_EQ(SthGetAngleLeica(35), atan(21.6 / 35));
    for (double f : {0.0, -35.0, nan, inf, 1e-9})
        EXPECT_EQ(SthGetAngleLeica(f), 0.0) << f;

    // A 50 mm lens on a 3:2 picture: 18 of the 21.6 mm half diagonal
    // across the half width, 12 across the half height.
    double d = SthGetAngleLeica(50);
    EXPECT_NEAR(SthGetSideAngle(d, 3000, 3000, 2000), atan(18.0 / 50), 2e-3);
    EXPECT_NEAR(SthGetSideAngle(d, 2000, 3000, 2000), atan(12.0 / 50), 2e-3);
    EXPECT_DOUBLE_EQ(SthGetSideAngle(d, 0, 3000, 2000), 0.0);
    EXPECT_DOUBLE_EQ(SthGetSideAngle(0, 3000, 3000, 2000), 0.0);
}

// The focal length in pixels that the projections derive from the angle
// (w / 2 tan a) is the lens's: 7 mm on a 6.4 x 4.8 mm sensor over 640
// pixels is 700 pixels.
TEST(SthProjection, FocalLengthFromCameraDataIsTheLenss)
{
    for (int w : {640, 3200}) {
        int h = w * 3 / 4;
        double a = SthGetAngleDSC(w, h, 7.0, 8.0, CString());
        EXPECT_NEAR(w / (2 * tan(a)), 7.0 * w / 6.4, 1e-9) << w;
    }
}

TEST(SthProjection, NoAngleLeavesThePictureAlone)
{
    ImagePtr img(MakePicture(40, 30, [](int x, int y) { return Grey(x + y); }));
    EXPECT_FALSE(img->ProjectCylindrical());
    EXPECT_FALSE(img->ProjectSpherical());
    CSthPerspective m;
    EXPECT_FALSE(img->BuildPerspective(&m, 20, 15, 20, 15, 20, 15, 1.0));
    EXPECT_EQ(img->GetWidth(), 40);
    EXPECT_EQ(img->GetPixel(3, 4), Grey(7));
}

TEST(SthProjection, CylinderKeepsHeightAndEmptiesTheCorners)
{
    ImagePtr img(MakePicture(200, 100, [](int x, int y) { return Grey((x + y) & 0x7F); }));
    img->SetAngle(0.6);
    ASSERT_TRUE(img->ProjectCylindrical());
    double F = 200 / (2 * tan(0.6));
    EXPECT_EQ(img->GetWidth(), (int)(2 * F * 0.6) + 1);
    EXPECT_EQ(img->GetHeight(), 100);
    EXPECT_EQ(img->GetAngle(), 0.6);
    EXPECT_EQ(img->GetPixel(0, 0), 0xFF000000u);   // outside the source: empty
    EXPECT_EQ(img->GetPixel(img->GetWidth() / 2, 50) >> 24, 0u);
}

TEST(SthProjection, PerspectiveAtTheReferenceIsTheIdentity)
{
    ImagePtr img(MakePicture(64, 48, [](int x, int y) { return Grey(x * 3 + y); }));
    img->SetAngle(0.5);
    CSthPerspective m;
    ASSERT_TRUE(img->BuildPerspective(&m, 32, 24, 32, 24, 32, 24, 1.0));
    double F = 64 / (2 * tan(0.5));
    const double expect[9] = {F, 0, 0, 0, F, 0, 0, 0, F};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(m.m[i], expect[i], 1e-9 * F) << i;
    double b[4];
    ASSERT_TRUE(img->GetPerspectiveBounds(b, m));
    EXPECT_NEAR(b[0], -32, 1e-9);
    EXPECT_NEAR(b[3], 24, 1e-9);

    // Reference points beyond a half turn give no matrix; a warp that
    // turns the picture over is refused.
    EXPECT_FALSE(img->BuildPerspective(&m, 32, 24, 32, 100000, 100000, 24, 1.0));
    CSthPerspective flip = {{-F, 0, 0, 0, F, 0, 0, 0, F}};
    RECT r;
    EXPECT_FALSE(img->ProjectPerspective(flip, &r));
    EXPECT_EQ(img->GetWidth(), 64);
}

}  // namespace
