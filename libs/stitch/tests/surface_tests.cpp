// Blending surfaces and overlays.
#include <gtest/gtest.h>
#include <vector>
#include "fixtures.h"

namespace {

CSthImgComponent Solid(int x, int y, int w, int h, DWORD pixel)
{
    CSthImgComponent c;
    c.SetImage(MakePicture(w, h, [&](int, int) { return pixel; }));
    c.SetPosition(CSthPoint(x, y));
    return c;
}

// A rendered world rectangle.
struct Target {
    CSthRect R;
    std::vector<BYTE> bits;
    explicit Target(CSthRect r) : R(r), bits((size_t)r.Width() * r.Height() * 4, 0) {}
    const BYTE* At(int x, int y) const { return &bits[((size_t)(R.bottom - 1 - y) * R.Width() + x - R.left) * 4]; }
    BYTE* data() { return bits.data(); }
};

BYTE SourceAlpha(const CSthImgComponent& c, int wx, int wy)
{
    return (BYTE)(c.GetImage()->GetPixel(wx - c.GetPosition().x, wy - c.GetPosition().y) >> 24);
}

TEST(SthSurface, TransparentAveragesInWalkOrder)
{
    CSthImgCompList list;
    // Walked from the tail: 30, then 60, then 90.
    list.AddHead(Solid(0, 0, 4, 4, Grey(30)));
    list.AddHead(Solid(0, 0, 4, 4, Grey(60)));
    Target t(CSthRect(0, 0, 6, 4));
    CSthSurfaceTransparent s;
    s.Run(t.data(), t.R, &list);
    EXPECT_EQ(t.At(1, 1)[0], 45);
    list.AddHead(Solid(0, 0, 4, 4, Grey(90)));
    Target t2(CSthRect(0, 0, 6, 4));
    s.Run(t2.data(), t2.R, &list);
    EXPECT_EQ(t2.At(1, 1)[0], 60);
    EXPECT_EQ(t2.At(1, 1)[3], 3);
    EXPECT_EQ(t2.At(5, 1)[3], 0);   // no picture: untouched
}

TEST(SthSurface, SharpSeamSplitsTheOverlapAtItsMiddle)
{
    CSthImgCompList list;
    list.AddTail(Solid(0, 0, 20, 10, Grey(50)));    // left
    list.AddHead(Solid(10, 0, 20, 10, Grey(200)));  // right, on top
    Target t(CSthRect(0, 0, 30, 10));
    CSthSurfaceSharpBlend s;
    s.Run(t.data(), t.R, &list);
    // The overlap 10..19 has its centre line at 15.
    for (int x : {0, 9, 10, 14})
        EXPECT_EQ(t.At(x, 4)[0], 50) << x;
    for (int x : {15, 19, 25})
        EXPECT_EQ(t.At(x, 4)[0], 200) << x;
    EXPECT_EQ(SourceAlpha(list.GetHead(), 12, 4), STH_ALPHA_HIDDEN);
    EXPECT_EQ(SourceAlpha(list.GetTail(), 17, 4), STH_ALPHA_HIDDEN);

    // A later transparent run counts the hidden pixels and keeps the mark.
    Target t2(CSthRect(0, 0, 30, 10));
    CSthSurfaceTransparent tr;
    tr.Run(t2.data(), t2.R, &list);
    EXPECT_EQ(t2.At(12, 4)[0], 125);
    EXPECT_EQ(SourceAlpha(list.GetHead(), 12, 4), STH_ALPHA_HIDDEN);
}

TEST(SthSurface, SoftSeamWeights)
{
    struct Case {
        double band;
        int x;              // a point on row 4
        int nearAlpha, farAlpha;
    } cases[] = {
        {8, 11, 190, 64},   // 4 units left of the seam at 15
        {8, 15, 127, 127},  // on the seam: half each
        {0, 11, 253, 254},  // no band: the near picture whole, the far one hidden
    };
    for (const Case& c : cases) {
        CSthImgCompList list;
        list.AddTail(Solid(0, 0, 20, 10, Grey(40)));
        list.AddHead(Solid(10, 0, 20, 10, Grey(240)));
        Target t(CSthRect(0, 0, 30, 10));
        CSthSurfaceSoftBlend s(c.band);
        s.Run(t.data(), t.R, &list);
        EXPECT_EQ(SourceAlpha(list.GetTail(), c.x, 4), c.nearAlpha) << c.band << " " << c.x;
        EXPECT_EQ(SourceAlpha(list.GetHead(), c.x, 4), c.farAlpha) << c.band << " " << c.x;
        // The weighted mean of the two, each share rounded.
        int nw = c.nearAlpha - 1, fw = c.farAlpha >= 254 ? 0 : c.farAlpha - 1, sum = nw + fw;
        int expect = (nw * 40 + sum / 2) / sum + (fw * 240 + sum / 2) / sum;
        EXPECT_EQ(t.At(c.x, 4)[1], expect) << c.band << " " << c.x;
        // A point of one picture shows it.
        EXPECT_EQ(t.At(3, 4)[1], 40);
        EXPECT_EQ(t.At(27, 4)[1], 240);
    }
}

TEST(SthSurface, SoftBlendOfEqualPicturesKeepsTheirValues)
{
    // Weights of a band (189 and 63 out of 252, for instance) must not
    // lose a level to truncated shares; a sum above 255 saturates.
    for (int band : {8, 3}) {
        CSthImgCompList list;
        list.AddTail(Solid(0, 0, 20, 10, 0x00295FFF));   // 41, 95, 255
        list.AddHead(Solid(10, 0, 20, 10, 0x00295FFF));
        Target t(CSthRect(0, 0, 30, 10));
        CSthSurfaceSoftBlend s(band);
        s.Run(t.data(), t.R, &list);
        for (int x = 0; x < 30; x++) {
            const BYTE* p = t.At(x, 4);
            // On the seam line both weigh exactly half: two shares of 20.5
            // round to 42.
            int slack = x == 15 ? 1 : 0;
            EXPECT_NEAR(p[2], 41, slack) << band << " " << x;
            EXPECT_NEAR(p[1], 95, slack) << band << " " << x;
            EXPECT_EQ(p[0], 255) << band << " " << x;
        }
    }
}

TEST(SthSurface, APointOfOnePictureShowsItInEveryMode)
{
    CSthSurfaceTransparent transparent;
    CSthSurfaceSharpBlend sharp;
    CSthSurfaceSoftBlend soft(6);
    for (CSthSurface* s : std::vector<CSthSurface*>{&transparent, &sharp, &soft}) {
        CSthImgCompList list;
        list.AddTail(Solid(0, 0, 10, 10, 0x00405060));
        list.AddHead(Solid(6, 3, 10, 10, 0x00A0B0C0));
        CSthImgComponent holes;   // empty on its left half
        holes.SetImage(MakePicture(10, 10, [](int x, int) { return x < 5 ? 0xFF000000 : 0x00102030; }));
        holes.SetPosition(CSthPoint(-4, 0));
        list.AddHead(holes);
        Target t(CSthRect(-4, 0, 16, 13));
        s->Run(t.data(), t.R, &list);
        EXPECT_EQ(*(const DWORD*)t.At(0, 1) & 0xFFFFFF, 0x405060u);   // under the empty half
        EXPECT_EQ(*(const DWORD*)t.At(14, 12) & 0xFFFFFF, 0xA0B0C0u);
        EXPECT_EQ(*(const DWORD*)t.At(-4, 12), 0u);                   // no picture
    }
}

TEST(SthSurface, CropOutlineAndFrames)
{
    CSthImgCompList list;
    list.AddTail(Solid(0, 0, 8, 6, Grey(10)));
    list.AddHead(Solid(4, 2, 8, 6, Grey(10)));
    Target t(CSthRect(0, 0, 12, 8));
    CSthSurfaceSharpBlend blend;
    blend.Run(t.data(), t.R, &list);
    CSthSurfaceFrame frames;
    frames.Run(t.data(), t.R, &list);
    EXPECT_EQ(t.At(4, 2)[2], 255);   // the head (selected) is red
    EXPECT_EQ(t.At(4, 2)[0], 0);
    EXPECT_EQ(t.At(0, 0)[0], 245);   // the other is inverted
    EXPECT_EQ(t.At(11, 2)[0], 10);   // the top-right corner is left out
    EXPECT_EQ(t.At(11, 3)[2], 255);

    // A crop narrower than four units is filled; a wide one only on its two
    // outer lines.
    Target c(CSthRect(0, 0, 12, 8));
    CSthSurfaceCropArea narrow(CSthRect(1, 1, 4, 7), 0xFF0000);
    narrow.Run(c.data(), c.R, &list);
    for (int x = 1; x < 4; x++)
        EXPECT_EQ(c.At(x, 4)[0], 255) << x;
    CSthSurfaceCropArea wide(CSthRect(5, 0, 12, 8), 0x0000FF);
    wide.Run(c.data(), c.R, &list);
    EXPECT_EQ(c.At(6, 4)[2], 255);
    EXPECT_EQ(c.At(7, 4)[2], 0);
    EXPECT_EQ(c.At(7, 1)[2], 255);
}

}  // namespace
