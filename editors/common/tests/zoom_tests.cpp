/*
 * Checks the arithmetic that places a picture in a view: fitting, zoom steps, scroll limits and
 * conversions. Nothing is drawn, and the bitmaps serve only for their size. Three kinds of
 * coordinates meet here: pixels of the picture, pixels of the picture after zoom, and pixels of
 * the view, where the frame rectangle says where the zoomed picture lies.
 */
#include <gtest/gtest.h>
#include "zoomgeom.h"
#include <cmath>

namespace {

HBITMAP Picture(int w, int h)
{
    BITMAPINFOHEADER bi = {sizeof bi, w, h, 1, 32, BI_RGB};
    void* bits;
    return ::CreateDIBSection(nullptr, (BITMAPINFO*)&bi, DIB_RGB_COLORS, &bits, nullptr, 0);
}

// Sets picture, view and zoom type in one go and owns the bitmap until the test ends. It must not
// be copied, since both copies would delete the same bitmap.
struct Geometry {
    CZoomGeometry g;
    HBITMAP bmp = nullptr;
    Geometry(int iw, int ih, int vw, int vh, UINT type)
    {
        bmp = Picture(iw, ih);
        RECT view = {0, 0, vw, vh};
        g.SetImageAndView(bmp, &view, type);
    }
    ~Geometry() { ::DeleteObject(bmp); }
    RECT Frame() const { RECT r; g.GetFrameRect(&r); return r; }
    RECT Visible() const { RECT r; g.GetVisibleImageRect(&r); return r; }
    RECT Scaled() const { RECT r; g.GetScaledImageRect(&r); return r; }
};

bool Same(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != 0; }

}  // namespace

TEST(ZoomGeometry, FreshObjectAndFitTypes)
{
    CZoomGeometry fresh;
    // The zoom stays 0 until a picture is set, while the limits are already those of the steps.
    EXPECT_EQ(0.0f, fresh.GetZoom());
    EXPECT_EQ(4.0f, fresh.GetMaxZoom());
    EXPECT_EQ(0.125f, fresh.GetMinZoom());

    struct Case { int iw, ih, vw, vh; UINT type; float zoom; RECT scaled, frame; };
    // The margins take 24 from the width and 16 from the height of the view. The smaller ratio
    // wins, 0.388 against 0.584, giving 776 by 388, which is then centred: (800 - 776) / 2 = 12
    // and (600 - 388) / 2 = 106. An odd remainder is cut: (800 - 99) / 2 gives 350.
    const Case cases[] = {
        // Fit with margins: 776/2000 against 584/1000.
        {2000, 1000, 800, 600, 11, 0.388f, {0, 0, 776, 388}, {12, 106, 788, 494}},
        // Type 13 on a fresh object fits with margins too.
        {2000, 1000, 800, 600, 13, 0.388f, {0, 0, 776, 388}, {12, 106, 788, 494}},
        // A small picture is enlarged past the last step.
        {100, 50, 800, 600, 11, 7.76f, {0, 0, 776, 388}, {12, 106, 788, 494}},
        // Plain fit; a picture exactly the view's size fills it.
        {400, 300, 800, 600, 12, 2.0f, {0, 0, 800, 600}, {0, 0, 800, 600}},
        {800, 600, 800, 600, 10, 1.0f, {0, 0, 800, 600}, {0, 0, 800, 600}},
        // Steps by index, 0.33 as stored.
        {300, 300, 800, 600, 2, 0.33f, {0, 0, 99, 99}, {350, 250, 449, 349}},
    };
    for (const Case& c : cases) {
        Geometry geo(c.iw, c.ih, c.vw, c.vh, c.type);
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih << " type " << c.type);
        EXPECT_NEAR(c.zoom, geo.g.GetZoom(), 1e-6);
        EXPECT_TRUE(Same(c.scaled, geo.Scaled()));
        EXPECT_TRUE(Same(c.frame, geo.Frame()));
        // Each of these pictures fits in its view, so the visible part is the whole picture.
        RECT whole = {0, 0, c.iw, c.ih};
        EXPECT_TRUE(Same(whole, geo.Visible()));
    }
    Geometry unknown(100, 100, 200, 200, 11);
    EXPECT_EQ(0, unknown.g.ApplyZoomType(14));
}

TEST(ZoomGeometry, StepsInAndOut)
{
    struct Case { float from; bool in; int result; float to; };
    // A zoom between two steps moves to the nearest step in the direction asked: 0.6 goes to 0.7
    // or 0.5. At or beyond the end step the call returns 0 and leaves the zoom alone, but 7.76 can
    // still step down to 4.
    const Case cases[] = {
        {0.5f, true, 1, 0.7f}, {0.6f, true, 1, 0.7f}, {4.0f, true, 0, 4.0f}, {7.76f, true, 0, 7.76f},
        {0.6f, false, 1, 0.5f}, {0.125f, false, 0, 0.125f}, {0.1f, false, 0, 0.1f}, {7.76f, false, 1, 4.0f},
        {0.33f, false, 1, 0.25f}, {1.0f, true, 1, 1.41f},
    };
    Geometry geo(1000, 800, 400, 300, 11);
    for (const Case& c : cases) {
        geo.g.SetZoom(c.from);
        EXPECT_EQ(c.result, c.in ? geo.g.ZoomIn() : geo.g.ZoomOut()) << c.from;
        EXPECT_EQ(c.to, geo.g.GetZoom()) << c.from;
    }
}

// Steps scaled by a factor count against another size; 1 gives them back.
TEST(ZoomGeometry, ScaledSteps)
{
    Geometry geo(1000, 800, 400, 300, 11);
    // Every step is halved: 0.7 becomes 0.35 and the top step 4 becomes 2. That is why zooming in
    // from 2.0 is refused below, and why zooming out lands on 1.5.
    geo.g.ScaleSteps(0.5f);
    geo.g.SetZoom(0.25f);
    EXPECT_EQ(1, geo.g.ZoomIn());
    EXPECT_FLOAT_EQ(0.35f, geo.g.GetZoom());
    EXPECT_EQ(1, geo.g.ApplyZoomType(5));
    EXPECT_FLOAT_EQ(0.5f, geo.g.GetZoom()) << "step 5 is the real size, at half";
    geo.g.SetZoom(2.0f);
    EXPECT_EQ(0, geo.g.ZoomIn());
    EXPECT_EQ(1, geo.g.ZoomOut());
    EXPECT_FLOAT_EQ(1.5f, geo.g.GetZoom());
    geo.g.ScaleSteps(1.0f);
    geo.g.SetZoom(1.0f);
    EXPECT_EQ(1, geo.g.ZoomIn());
    EXPECT_FLOAT_EQ(1.41f, geo.g.GetZoom());
}

TEST(ZoomGeometry, EdgesKeptAcrossZoomAndScrollLimited)
{
    Geometry geo(1000, 1000, 400, 400, 10);
    // At 1.0 the left part shows; scroll past the right edge stops there.
    POINT delta = {5000, -20};
    geo.g.Scroll(&delta);
    // Scroll writes back the distance really moved. The view shows 400 of 1000 pixels, so 600 is
    // the furthest to the right, and the view is already at the top.
    EXPECT_EQ(600, delta.x);
    EXPECT_EQ(0, delta.y);
    RECT vis = geo.Visible();
    EXPECT_EQ(1000, vis.right);
    // Zooming in keeps the right edge at the picture's right edge.
    geo.g.ZoomIn();
    vis = geo.Visible();
    EXPECT_EQ(1000, vis.right);
    // At 1.41 the view holds 283 whole pixels of the picture, so the left edge moves from 600 to
    // 717.
    EXPECT_EQ(1000 - (int)(400 / 1.41f), vis.left);
    // Along an axis shown whole nothing moves.
    Geometry small(100, 100, 400, 400, 10);
    POINT d2 = {30, 30};
    small.g.Scroll(&d2);
    EXPECT_EQ(0, d2.x);
    EXPECT_EQ(0, d2.y);
}

TEST(ZoomGeometry, Conversions)
{
    Geometry geo(300, 300, 800, 600, 2);  // zoom 0.33, frame at (350, 250)
    POINT p = {10, 10};
    geo.g.ScaledToImage(&p);
    EXPECT_EQ(30, p.x);  // 10 / 0.33 = 30.3
    POINT v = {350 + 34, 250};
    geo.g.ViewToImage(&v);
    // The frame's corner is taken off first, then the zoom: 34 / 0.33 = 103.03, cut to 103.
    EXPECT_EQ(103, v.x);
    EXPECT_EQ(0, v.y);
    RECT r = {0, 0, 300, 300};
    // The two steps go through the zoomed size: 300 becomes 99, then the frame's corner (350, 250)
    // is added.
    geo.g.ImageRectToScaled(&r);
    geo.g.ScaledRectToView(&r);
    RECT expect = {350, 250, 449, 349};
    EXPECT_TRUE(Same(expect, r));
}

TEST(ZoomGeometry, RefusesWhatIsNoPicture)
{
    Geometry geo(200, 100, 400, 400, 10);
    RECT before = geo.Scaled();
    // A stock brush is a valid GDI handle but no bitmap, so a test for null alone would let it
    // through. A refused picture leaves the previous size and zoom in force.
    EXPECT_EQ(0, geo.g.SetImage((HBITMAP)::GetStockObject(BLACK_BRUSH), TRUE));
    EXPECT_EQ(0, geo.g.SetImage(nullptr, TRUE));
    EXPECT_TRUE(Same(before, geo.Scaled()));
    EXPECT_EQ(1.0f, geo.g.GetZoom());
}
