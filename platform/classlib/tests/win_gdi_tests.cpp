// Drawing through the GDI wrappers into memory DCs, read back pixel by pixel.
#include <gtest/gtest.h>
#include "win_util.h"

// A memory DC holding a 32-bit top-down DIB section of w x h.
struct MemCanvas {
    // Members are destroyed in reverse order, the bitmap before the DC. This works because the
    // destructor's body has already selected the bitmap out; GDI does not delete a bitmap that is
    // still selected.
    CDC dc;
    CBitmap bitmap;
    CBitmap* pOld = nullptr;
    // Points into the DIB section's memory and is valid only as long as the bitmap exists.
    DWORD* bits = nullptr;
    int w, h;

    MemCanvas(int cx, int cy) : w(cx), h(cy)
    {
        BITMAPINFO bmi = {};
        bmi.bmiHeader.biSize = sizeof bmi.bmiHeader;
        bmi.bmiHeader.biWidth = cx;
        // A negative height makes the rows run from the top down, so that row y starts at bits[y *
        // w].
        bmi.bmiHeader.biHeight = -cy;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        void* p = nullptr;
        bitmap.Attach(::CreateDIBSection(nullptr, &bmi, DIB_RGB_COLORS, &p, nullptr, 0));
        bits = (DWORD*)p;
        dc.CreateCompatibleDC(nullptr);
        pOld = dc.SelectObject(&bitmap);
    }
    ~MemCanvas() { dc.SelectObject(pOld); }
    // The pixel as COLORREF, read from the bits themselves.
    COLORREF At(int x, int y)
    {
        ::GdiFlush();
        DWORD v = bits[y * w + x];
        // Pixels of 32 bits need no row padding. The DIB holds red in the high colour byte and
        // COLORREF holds it in the low one, so 0x00FF0000 in memory becomes RGB(255, 0, 0).
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
};

TEST(Gdi, ShapesLandOnTheExpectedPixels)
{
    MemCanvas c(40, 30);
    c.dc.FillSolidRect(0, 0, 40, 30, RGB(255, 255, 255));
    CPen pen(PS_SOLID, 1, RGB(0, 0, 255));
    CPen* pOldPen = c.dc.SelectObject(&pen);
    c.dc.MoveTo(0, 5);
    // LineTo leaves out its end point: a line to 40 colours the pixels 0 to 39, the full width.
    c.dc.LineTo(40, 5);
    CBrush brush(RGB(0, 255, 0));
    CBrush* pOldBrush = c.dc.SelectObject(&brush);
    // The right and bottom edges are excluded, so the shape covers 10 to 19 and pixel (20, 20)
    // stays white.
    c.dc.Rectangle(10, 10, 20, 20);   // blue outline, green inside
    // The brush and pen are destroyed before the canvas, so they must be out of the DC by then.
    c.dc.SelectObject(pOldBrush);
    c.dc.SelectObject(pOldPen);

    EXPECT_EQ(RGB(0, 0, 255), c.At(0, 5));
    EXPECT_EQ(RGB(0, 0, 255), c.At(39, 5));
    EXPECT_EQ(RGB(255, 255, 255), c.At(0, 6));
    EXPECT_EQ(RGB(0, 0, 255), c.At(10, 10));
    EXPECT_EQ(RGB(0, 0, 255), c.At(19, 19));
    EXPECT_EQ(RGB(0, 255, 0), c.At(15, 15));
    EXPECT_EQ(RGB(255, 255, 255), c.At(20, 20));
    EXPECT_EQ(c.At(15, 15), c.dc.GetPixel(15, 15));

    // The first colour goes to the top and left edges, the second to the bottom and right. The
    // last pixel inside is (34, 27), and the middle is not filled.
    c.dc.Draw3dRect(CRect(25, 20, 35, 28), RGB(10, 10, 10), RGB(90, 90, 90));
    EXPECT_EQ(RGB(10, 10, 10), c.At(25, 20));
    EXPECT_EQ(RGB(90, 90, 90), c.At(34, 27));
    EXPECT_EQ(RGB(255, 255, 255), c.At(30, 24));
}

TEST(Gdi, RegionsCombineOffsetAndRoundTripThroughData)
{
    CRgn a, b, sum;
    a.CreateRectRgn(0, 0, 10, 10);
    b.CreateRectRgn(20, 0, 30, 10);
    // CombineRgn writes into an existing region, so an empty one is made first.
    sum.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(COMPLEXREGION, sum.CombineRgn(&a, &b, RGN_OR));
    EXPECT_TRUE(sum.PtInRegion(25, 5));
    EXPECT_FALSE(sum.PtInRegion(15, 5));
    sum.OffsetRgn(5, 5);
    CRect box;
    sum.GetRgnBox(&box);
    // The union spans (0, 0, 30, 10) and moves by 5 in both directions.
    EXPECT_EQ(CRect(5, 5, 35, 15), box);

    // A call without a buffer returns the size needed for the header and rectangles together.
    int n = sum.GetRegionData(nullptr, 0);
    ASSERT_GT(n, 0);
    std::vector<BYTE> data(n);
    ASSERT_EQ(n, sum.GetRegionData((LPRGNDATA)data.data(), n));
    EXPECT_EQ(2u, ((LPRGNDATA)data.data())->rdh.nCount);
    CRgn copy;
    ASSERT_TRUE(copy.CreateFromData(nullptr, n, (LPRGNDATA)data.data()));
    EXPECT_TRUE(copy.EqualRgn(&sum));

    POINT tri[] = { { 0, 0 }, { 20, 0 }, { 0, 20 } };
    CRgn poly, ellipse, round;
    poly.CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(poly.PtInRegion(2, 2));
    // The slanted edge runs along x + y = 20: the point (2, 2) sums to 4 and is inside, (18, 18)
    // sums to 36 and is not.
    EXPECT_FALSE(poly.PtInRegion(18, 18));
    ellipse.CreateEllipticRgn(0, 0, 20, 20);
    EXPECT_TRUE(ellipse.PtInRegion(10, 10));
    // The circle has radius 10 about (10, 10); the point (1, 1) is nearly 13 away.
    EXPECT_FALSE(ellipse.PtInRegion(1, 1));
    round.CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
    EXPECT_TRUE(round.PtInRegion(10, 1));
    EXPECT_FALSE(round.PtInRegion(0, 0));
}

TEST(Gdi, FilledRegionAndClipping)
{
    MemCanvas c(20, 20);
    c.dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 0));
    CRgn rgn;
    rgn.CreateRectRgn(5, 5, 10, 10);
    CBrush red(RGB(255, 0, 0));
    c.dc.FillRgn(&rgn, &red);
    EXPECT_EQ(RGB(255, 0, 0), c.At(5, 5));
    // The region ends before 10, so this pixel keeps the background.
    EXPECT_EQ(RGB(0, 0, 0), c.At(10, 10));

    // Drawing is cut to the clip region.
    CRgn clip;
    // Covers columns 0 to 2 only, which is why column 3 must stay black below.
    clip.CreateRectRgn(0, 0, 3, 20);
    c.dc.SelectClipRgn(&clip);
    c.dc.FillSolidRect(0, 0, 20, 20, RGB(0, 0, 200));
    c.dc.SelectClipRgn(nullptr);
    EXPECT_EQ(RGB(0, 0, 200), c.At(2, 15));
    EXPECT_EQ(RGB(0, 0, 0), c.At(3, 15));
}

TEST(Gdi, DragRectangleIsAFrameThatDrawingAgainRemoves)
{
    MemCanvas c(30, 30);
    c.dc.FillSolidRect(0, 0, 30, 30, RGB(128, 64, 32));
    CRect r(5, 5, 25, 25);
    c.dc.DrawDragRect(&r, CSize(2, 2), nullptr, CSize(0, 0));
    // The 2-pixel frame has changed pixels; the inside has none.
    int changedFrame = 0;
    for (int x = 5; x < 25; x++)
        for (int y = 5; y < 7; y++)
            changedFrame += c.At(x, y) != RGB(128, 64, 32);
    // The frame may be drawn in a pattern that leaves some pixels alone, so one changed pixel is
    // enough.
    EXPECT_GT(changedFrame, 0);
    for (int x = 7; x < 23; x++)
        for (int y = 7; y < 23; y++)
            ASSERT_EQ(RGB(128, 64, 32), c.At(x, y)) << x << "," << y;
    EXPECT_EQ(RGB(128, 64, 32), c.At(4, 4));
    // Moving the frame away takes the old one off.
    CRect r2(6, 6, 26, 26);
    // Takes off the old frame r and draws r2. Drawing r2 once more without a previous rectangle
    // removes it, so the whole canvas must be back to its first colour.
    c.dc.DrawDragRect(&r2, CSize(2, 2), &r, CSize(2, 2));
    c.dc.DrawDragRect(&r2, CSize(2, 2), nullptr, CSize(0, 0));
    for (int x = 0; x < 30; x++)
        for (int y = 0; y < 30; y++)
            ASSERT_EQ(RGB(128, 64, 32), c.At(x, y)) << x << "," << y;
}

TEST(Gdi, TemporaryWrappersFollowTheObjectKind)
{
    HBRUSH hBrush = ::CreateSolidBrush(RGB(1, 1, 1));
    CGdiObject* p = CGdiObject::FromHandle(hBrush);
    EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CBrush)));
    EXPECT_EQ(p, CBrush::FromHandle(hBrush));
    // From here p no longer points to an object, while hBrush must still be a live brush.
    CGdiObject::DeleteTempMap();
    // The temporary wrapper never owned the brush.
    LOGBRUSH lb;
    EXPECT_EQ((int)sizeof lb, ::GetObjectA(hBrush, sizeof lb, &lb));
    ::DeleteObject(hBrush);

    CFont font;
    ASSERT_TRUE(font.CreatePointFont(100, "Tahoma"));
    LOGFONTA lf;
    font.GetLogFont(&lf);
    // The size is given in tenths of a point, so 100 is 10 points. A negative height asks for
    // character height rather than cell height.
    EXPECT_LT(lf.lfHeight, 0);
}

TEST(Gdi, ImageListDrawsItsCellMasked)
{
    CImageList list;
    ASSERT_TRUE(list.Create(8, 8, ILC_COLOR32 | ILC_MASK, 2, 2));
    // One 8x8 cell: red, with its mask transparent in the left half.
    MemCanvas cell(8, 8);
    cell.dc.FillSolidRect(0, 0, 8, 8, RGB(255, 0, 0));
    // A bitmap may not be selected in a DC while the image list copies from it. It is selected
    // again after Add, so that the canvas's destructor finds its usual state.
    cell.dc.SelectObject(cell.pOld);
    CBitmap mask;
    // Rows of a monochrome bitmap are padded to 16 bits, so eight pixels take two bytes; the
    // second is filler.
    BYTE maskBits[8 * 2];
    for (int y = 0; y < 8; y++) {
        maskBits[y * 2] = 0xF0;   // left four pixels white: transparent
        maskBits[y * 2 + 1] = 0;
    }
    mask.CreateBitmap(8, 8, 1, 1, maskBits);
    EXPECT_EQ(0, list.Add(&cell.bitmap, &mask));
    cell.pOld = cell.dc.SelectObject(&cell.bitmap);
    EXPECT_EQ(1, list.GetImageCount());

    MemCanvas c(8, 8);
    c.dc.FillSolidRect(0, 0, 8, 8, RGB(0, 0, 255));
    EXPECT_TRUE(list.Draw(&c.dc, 0, CPoint(0, 0), ILD_TRANSPARENT));
    // Column 1 is in the transparent half and shows the blue background; column 6 shows the red
    // cell.
    EXPECT_EQ(RGB(0, 0, 255), c.At(1, 4));
    EXPECT_EQ(RGB(255, 0, 0), c.At(6, 4));
    EXPECT_EQ(&list, CImageList::FromHandle(list.m_hImageList));
}
