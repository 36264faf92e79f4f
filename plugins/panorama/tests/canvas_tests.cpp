// The stitch canvas and its passes without a window: reading pictures,
// projection passes, alignment, exposure, rendering, zoom and cropping.
#include <gtest/gtest.h>
#include <math.h>
#include <stitchcanvas.h>
#include <vector>
#include "fixtures.h"

namespace {

// A headless canvas whose alignment pauses are recorded instead of slept.
struct Canvas : CStitchCanvas {
    std::vector<DWORD> pauses;
    Canvas()
    {
        // The lambda holds this object's address, so a copied Canvas would keep recording into the
        // vector of the one it was copied from. Use each Canvas where it was constructed.
        m_pause = [this](DWORD ms) { pauses.push_back(ms); };
    }
    void Add(const CSthImgComponent& c) { m_pList->AddTail(c); }
    // The index is the present place in the list, not a lasting identity. A mouse press can
    // reorder the list, so tests that press keep the UID to recognise a picture afterwards.
    CSthImgComponent& At(int i) { return m_pList->GetAt(m_pList->FindIndex(i)); }
};

CString Picture(const char* name)
{
    char full[MAX_PATH];
    // The path is resolved against the current directory, so the tests have to run from the
    // directory that contains pictures.
    GetFullPathNameA(CString("pictures\\") + name, MAX_PATH, full, nullptr);
    return full;
}

TEST(CanvasPasses, LoadWorkingImage)
{
    Canvas canvas;
    int size[2] = {0, 0};
    // The source is 640 x 480. A negative code is a percentage of a 320 pixel longer side: -50
    // gives 3.2 x 50 = 160, and 480 * 160 / 640 = 120 for the height. Code 0 matches 100 percent,
    // and code 1 keeps the full size.
    struct Case {
        const char* name;
        int code, w, h;
    } cases[] = {{"scene.bmp", 0, 320, 240}, {"scene.jpg", 0, 320, 240}, {"scene.bmp", -50, 160, 120},
                 {"scene.bmp", 3, 320, 240}, {"scene.bmp", 1, 640, 480}};
    for (const Case& c : cases) {
        ImagePtr img(canvas.LoadWorkingImage(Picture(c.name), c.code, size, FALSE));
        ASSERT_TRUE(img) << c.name;
        EXPECT_EQ(img->GetWidth(), c.w) << c.name << " " << c.code;
        EXPECT_EQ(img->GetHeight(), c.h);
        // The size array receives the dimensions of the source whatever working scale was asked
        // for; later passes need them to relate the reduced picture to the file.
        EXPECT_EQ(size[0], 640);
        EXPECT_EQ(size[1], 480);
        // A focal length without the sensor size gives no angle.
        EXPECT_EQ(img->GetAngle(), 0.0);
    }
    for (const char* bad : {"broken.bmp", "missing.bmp", "thin.bmp"})
        EXPECT_EQ(canvas.LoadWorkingImage(Picture(bad), 0, size, FALSE), nullptr) << bad;
}

TEST(CanvasPasses, ImageFileAndReload)
{
    Canvas canvas;
    char dir[MAX_PATH], temp[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // With 0 as the unique number, Windows creates the file as well as choosing its name.
    // CreateImageFile therefore writes to an existing file, and something has to delete it in the
    // end.
    GetTempFileNameA(dir, "Sth", 0, temp);
    HANDLE file, mapping;
    BYTE* view;
    // Starting at -1 shows that the 0.0 expected below was written by the call and was not just
    // left over.
    double angle = -1;
    int size[2];
    ASSERT_TRUE(canvas.CreateImageFile(Picture("scene.bmp"), temp, &file, &mapping, &view, &angle, size));
    EXPECT_EQ(size[0], 640);
    EXPECT_EQ(angle, 0.0);
    EXPECT_EQ(view[0], 'B');
    // The mapped view is a whole BMP file: a 14 byte file header, a 40 byte info header, then four
    // bytes per pixel. The size field at offset 2 is therefore 1228800 + 54 = 1228854, and the
    // info header starts at offset 14.
    EXPECT_EQ(*(DWORD*)(view + 2), 640u * 480 * 4 + 54);
    EXPECT_EQ(((BITMAPINFOHEADER*)(view + 14))->biBitCount, 32);

    CSthImgComponent c;
    c.SetImage(canvas.LoadWorkingImage(Picture("scene.bmp"), 0, size, FALSE));
    c.SetFileName(temp);
    c.SetFullSize(CSthPoint(size[0], size[1]));
    c.SetMapFile(file, mapping, view);
    ImagePtr direct(canvas.LoadWorkingImage(Picture("scene.bmp"), -50, size, FALSE));
    // Reloading from the mapped copy has to give the same bytes as reading the original at the
    // same scale, so the comparison covers all 160 * 120 * 4 = 76800 bytes. A different row order
    // or rounding would show here.
    ASSERT_EQ(c.ReloadFromMapFile(-50), 1);
    ASSERT_EQ(c.GetImage()->GetWidth(), 160);
    EXPECT_EQ(memcmp(c.GetImage()->GetBits(), direct->GetBits(), 160 * 120 * 4), 0);
    // This also ends the life of the temporary file. Windows does not delete a file that is still
    // mapped, so the view and the handles have to be released before the deletion.
    c.DeleteObjects();
    EXPECT_EQ(GetFileAttributesA(temp), INVALID_FILE_ATTRIBUTES);

    // A new working scale reloads the pictures from their files and scales
    // the positions.
    {
        // The inner scope makes the canvas and the component go away before the file is checked
        // below; with a wider scope the file would still be in use.
        Canvas scaled;
        GetTempFileNameA(dir, "Sth", 0, temp);
        ASSERT_TRUE(scaled.CreateImageFile(Picture("scene.bmp"), temp, &file, &mapping, &view, &angle, size));
        CSthImgComponent d;
        d.SetImage(scaled.LoadWorkingImage(Picture("scene.bmp"), 0, size, FALSE));
        d.SetFileName(temp);
        d.SetFullSize(CSthPoint(size[0], size[1]));
        d.SetMapFile(file, mapping, view);
        d.SetPosition(CSthPoint(100, 50));
        scaled.m_pList->AddTail(d);
        scaled.ScaleDown();
        EXPECT_EQ(scaled.m_nScale, 70);
        // The component was added to the list before the scaling, yet it sees the new picture, so
        // it and the list entry share their image.
        EXPECT_EQ(d.GetImage()->GetWidth(), 224);   // longer side 3.2 x 70
        EXPECT_EQ(d.GetImage()->GetHeight(), 168);
    }
    EXPECT_EQ(GetFileAttributesA(temp), INVALID_FILE_ATTRIBUTES);   // the canvas removed it

    // Non-null starting values prove that a failing call clears all three outputs itself, so a
    // caller can test them without having set them first.
    HANDLE f2 = (HANDLE)1, m2 = (HANDLE)1;
    BYTE* v2 = (BYTE*)1;
    EXPECT_FALSE(canvas.CreateImageFile(Picture("broken.bmp"), temp, &f2, &m2, &v2, &angle, size));
    EXPECT_TRUE(f2 == NULL && m2 == NULL && v2 == nullptr);
}

TEST(CanvasPasses, AlignmentPlacesCutsAtTheirOffsets)
{
    Canvas canvas;
    // True positions, and the rough ones a user arranged.
    const POINT truth[3] = {{0, 0}, {230, 14}, {452, -9}};
    const POINT rough[3] = {{0, 0}, {250, 0}, {470, 10}};
    for (int i = 0; i < 3; i++) {
        // The pixels come from the true position, while the component is placed at the rough one.
        // Between the second and third picture the rough step is (220, 10) and the true one (222,
        // -23), so alignment must correct by (2, -33).
        CSthImgComponent c = Cut(truth[i].x, truth[i].y, 320, 240);
        c.SetPosition(rough[i]);
        canvas.Add(c);
    }
    EXPECT_EQ(canvas.AutoAlign(2), 1);
    // Only distances from the first picture are compared, because alignment may shift the whole
    // group without being wrong.
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(canvas.At(i).GetPosition().x - canvas.At(0).GetPosition().x, truth[i].x) << i;
        EXPECT_EQ(canvas.At(i).GetPosition().y - canvas.At(0).GetPosition().y, truth[i].y) << i;
    }
    // Three pictures give two pauses, one for each picture joined to the others; a single picture
    // gives none, as the edge cases show.
    EXPECT_EQ(canvas.pauses, (std::vector<DWORD>{200, 200}));

    // Rendered with a sharp seam, the panorama is the texture itself.
    canvas.SetBlendMode(STH_BLEND_SHARP);
    ImagePtr pano(canvas.RenderToImage(CSthRect(), 100));
    ASSERT_TRUE(pano);
    CSthPoint origin = canvas.At(0).GetPosition();
    CSthRect area = canvas.m_pList->GetMinimumInclusionArea();
    int wrong = 0;
    for (int y = 0; y < pano->GetHeight(); y++)
        for (int x = 0; x < pano->GetWidth(); x++) {
            DWORD p = pano->GetPixel(x, y);
            // Adding the corner of the area turns a panorama pixel into a canvas position, and
            // subtracting the first picture's position turns that into a texture position. With
            // the first picture at (0, 0) the area starts at y = -9, so panorama row 9 is texture
            // row 0.
            int wx = x + area.left - origin.x, wy = y + area.top - origin.y;
            // Zero marks spots that no picture covers, which the vertical offsets leave along the
            // top and bottom. The mask drops the top byte, which is not part of the colour.
            if (p != 0 && (p & 0xFFFFFF) != Texture(wx, wy))
                wrong++;
        }
    EXPECT_EQ(wrong, 0);
}

// Placements scaled up from a preview are off by a few pixels; refined at
// full size they are exact again, whatever the exposure of each picture.
// A picture with nothing to match (flat) keeps its place, one that overlaps
// nothing is not counted.
TEST(CanvasPasses, RefinementSettlesScaledPlacements)
{
    Canvas canvas;
    const POINT truth[4] = {{0, 0}, {700, 13}, {1390, -8}, {2100, 0}};
    // Each neighbour's error within the window: 0 to 1 (-5, 4), 1 to 2
    // (6, -6).
    const POINT off[4] = {{0, 0}, {-5, 4}, {1, -2}, {3, 3}};
    for (int i = 0; i < 3; i++) {
        // Only the middle picture is brighter, so both of its overlaps differ in exposure: a
        // channel of 200 becomes 220, and 240 would become 264 and is cut off at 255.
        int gain = i == 1 ? 110 : 100;
        CSthImgComponent c;
        c.SetImage(MakePicture(1000, 600, [&](int x, int y) {
            DWORD t = Texture(truth[i].x + x, truth[i].y + y);
            DWORD out = 0;
            for (int k = 0; k < 3; k++)
                out |= (DWORD)std::min(255, (int)((t >> (8 * k)) & 0xFF) * gain / 100) << (8 * k);
            return out;
        }));
        c.SetPosition(CSthPoint(truth[i].x + off[i].x, truth[i].y + off[i].y));
        canvas.Add(c);
    }
    // Far right, overlapping nothing.
    canvas.Add(Cut(truth[3].x + off[3].x + 2000, 0, 300, 200));
    EXPECT_EQ(canvas.RefinePlacements(8), 2);
    for (int i = 1; i < 3; i++) {
        EXPECT_EQ(canvas.At(i).GetPosition().x - canvas.At(0).GetPosition().x, truth[i].x) << i;
        EXPECT_EQ(canvas.At(i).GetPosition().y - canvas.At(0).GetPosition().y, truth[i].y) << i;
    }

    // Thirty in a row overlapping by 5 %, every other one off by two
    // pixels; and a picture one pixel high, which has too little to match.
    Canvas row;
    // A step of 190 with a width of 200 leaves 10 shared columns. The shifts make the steps
    // alternate between 192 and 188, and every step must return to 190, so no error may build up
    // along the row.
    for (int i = 0; i < 30; i++) {
        CSthImgComponent c = Cut(190 * i, 0, 200, 100);
        c.Offset(i % 2 ? 2 : 0, i % 2 ? -2 : 0);
        row.Add(c);
    }
    // It lies across the first three pictures of the row, 3 pixels off its true place. The checks
    // below cover only the row, which this picture must not pull out of line.
    CSthImgComponent thin = Cut(100, 50, 300, 1);
    thin.Offset(3, 0);
    row.Add(thin);
    row.RefinePlacements(4);
    for (int i = 1; i < 30; i++) {
        EXPECT_EQ(row.At(i).GetPosition().x - row.At(i - 1).GetPosition().x, 190) << i;
        EXPECT_EQ(row.At(i).GetPosition().y, row.At(0).GetPosition().y) << i;
    }

    Canvas flat;
    // Inside the shared area every shift gives the same difference of 10 levels, so no placement
    // is better than another and the count stays 0.
    flat.Add(Solid(0, 0, 400, 300, Grey(120)));
    flat.Add(Solid(250, 3, 400, 300, Grey(130)));
    EXPECT_EQ(flat.RefinePlacements(8), 0);
    EXPECT_EQ(flat.At(1).GetPosition().x, 250);
    EXPECT_EQ(flat.At(1).GetPosition().y, 3);
}

TEST(CanvasPasses, AlignmentEdgeCases)
{
    {
        Canvas one;
        one.Add(Cut(0, 0, 100, 80));
        // One picture or none counts as success, since there is nothing to join; 0 is returned
        // when a picture finds no partner, and it then stays where it was.
        EXPECT_EQ(one.AutoAlign(2), 1);
        EXPECT_TRUE(one.pauses.empty());
    }
    Canvas apart;
    apart.Add(Cut(0, 0, 100, 80));
    apart.Add(Cut(1000, 0, 100, 80));
    EXPECT_EQ(apart.AutoAlign(2), 0);
    EXPECT_EQ(apart.At(1).GetPosition().x, 1000);
    Canvas empty;
    EXPECT_EQ(empty.AutoAlign(2), 1);
}

TEST(CanvasPasses, ExposureBringsNeighboursToOneLevel)
{
    Canvas canvas;
    canvas.Add(Cut(0, 0, 200, 100));
    CSthImgComponent dark = Cut(120, 0, 200, 100);
    // The table darkens each channel to three quarters, rounded down: 200 becomes 150 and 255
    // becomes 191. Both the mean and the spread shrink, so compensation has to restore both.
    BYTE down[256];
    for (int i = 0; i < 256; i++)
        down[i] = (BYTE)(i * 3 / 4);
    dark.GetImage()->ApplyTables(down, down, down);
    canvas.Add(dark);
    canvas.Add(Cut(5000, 0, 50, 50));   // overlaps nothing: unchanged
    DWORD lone = canvas.At(2).GetImage()->GetPixel(10, 10);
    EXPECT_EQ(canvas.CompensateExposure(nullptr), 0);
    double vA[3], mA[3], vB[3], mB[3];
    ASSERT_TRUE(CSthExposureCompensation::GetIntersectAreaDisDensity(&canvas.At(0), &canvas.At(1), vA, mA, vB, mB));
    for (int c = 0; c < 3; c++) {
        // Means may differ by one level and standard deviations by one and a half, because
        // corrected pixels are rounded to whole levels. The square roots bring the variances back
        // to levels.
        EXPECT_NEAR(mA[c], mB[c], 1.0) << c;
        EXPECT_NEAR(sqrt(vA[c]), sqrt(vB[c]), 1.5) << c;
    }
    EXPECT_EQ(canvas.At(2).GetImage()->GetPixel(10, 10), lone);
}

TEST(CanvasPasses, ExposureLeavesAgreeingPicturesAlone)
{
    // Cuts of one picture agree in every overlap: no level may change.
    Canvas canvas;
    // With a width of 320, five of the six pairs overlap; only the first and the last do not
    // touch. Agreement must therefore hold between more than direct neighbours.
    const POINT at[4] = {{0, 5}, {125, 0}, {250, 7}, {380, 3}};
    for (POINT p : at)
        canvas.Add(Cut(p.x, p.y, 320, 240));
    std::vector<std::vector<BYTE>> before;
    for (int i = 0; i < 4; i++) {
        CSthImage* img = canvas.At(i).GetImage();
        // Compensation changes the pixels in place, so the rows are copied out first, at full
        // stride.
        before.emplace_back(img->GetBits(), img->GetBits() + img->GetStride() * img->GetHeight());
    }
    EXPECT_EQ(canvas.CompensateExposure(nullptr), 0);
    for (int i = 0; i < 4; i++) {
        CSthImage* img = canvas.At(i).GetImage();
        EXPECT_EQ(memcmp(img->GetBits(), before[i].data(), before[i].size()), 0) << i;
    }
}

TEST(CanvasPasses, ProjectionPasses)
{
    Canvas canvas;
    canvas.Add(Cut(0, 0, 320, 240));
    CSthImgComponent fixed = Cut(300, 50, 320, 240);
    fixed.GetImage()->SetAngle(0.4);
    canvas.Add(fixed);
    // Warping changes the size of a picture, so its corner may move; what the pass keeps is the
    // centre, to within one pixel because of the halving.
    CSthPoint centres[2] = {canvas.At(0).GetWorldRect().Center(), canvas.At(1).GetWorldRect().Center()};
    canvas.ApplyCylindrical();
    for (int i = 0; i < 2; i++) {
        CSthPoint c = canvas.At(i).GetWorldRect().Center();
        EXPECT_LE(abs(c.x - centres[i].x), 1) << i;
        EXPECT_LE(abs(c.y - centres[i].y), 1) << i;
    }
    EXPECT_LT(canvas.At(0).GetImage()->GetWidth(), 320);
    EXPECT_EQ(canvas.At(0).GetImage()->GetAngle(), 0.0);   // still unknown
    EXPECT_EQ(canvas.At(1).GetImage()->GetAngle(), 0.4);

    // A focal length that gives no angle: the perspective pass gives up.
    Canvas none;
    none.Add(Cut(0, 0, 100, 80));
    none.m_dFocalLength = -5;
    // The result is 2 when the pass gives up and leaves the pictures alone, 0 when all were
    // warped, and 1 when some had to be dropped.
    EXPECT_EQ(none.ApplyPerspective(), 2);
    EXPECT_EQ(none.At(0).GetImage()->GetWidth(), 100);

    // Two pictures side by side: both warped, none dropped.
    Canvas pair;
    pair.Add(Cut(0, 0, 200, 150));
    pair.Add(Cut(180, 0, 200, 150));
    EXPECT_EQ(pair.ApplyPerspective(), 0);
    EXPECT_EQ(pair.m_pList->GetCount(), 2);
    // One far beyond a half turn of the other is dropped.
    Canvas wide;
    wide.m_dFocalLength = 35;
    wide.Add(Cut(0, 0, 200, 150));
    wide.Add(Cut(20000, 0, 200, 150));
    wide.m_pList->m_dwCenterUID = wide.At(0).GetUID();
    EXPECT_EQ(wide.ApplyPerspective(), 1);
    EXPECT_EQ(wide.m_pList->GetCount(), 1);
}

TEST(CanvasCrop, HitCodesAndDragLimits)
{
    Canvas canvas;
    canvas.Add(Cut(0, 0, 100, 80));
    canvas.m_rcCrop = CSthRect(10, 10, 90, 70);
    // The codes run clockwise from the left edge: odd ones are edges, even ones corners, and 0 is
    // no hit. A point 2 pixels from a line still hits it, as (50, 8) does for the top at 10, while
    // (13, 40) is 3 away from the left edge and misses.
    struct Case {
        POINT p;
        int code;
    } cases[] = {{{10, 40}, 1}, {{11, 11}, 2}, {{50, 8}, 3}, {{89, 12}, 4}, {{92, 40}, 5},
                 {{90, 70}, 6}, {{50, 72}, 7}, {{8, 68}, 8}, {{50, 40}, 0}, {{13, 40}, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(canvas.HitTestCrop(c.p), c.code) << c.p.x << "," << c.p.y;

    canvas.m_nMouseMode = CANVAS_MODE_CROP;
    canvas.OnCropButtonDown(0, POINT{10, 40});
    // The panorama starts at x = 0, so the drag stops at 0 - 8 = -8. In the other direction the
    // right edge at 90 stops it at 90 - 8 = 82, which keeps the crop rectangle from turning inside
    // out.
    canvas.OnCropMouseMove(0, POINT{-50, 40});   // past the panorama: 8 outside
    EXPECT_EQ(canvas.m_rcCrop.left, -8);
    canvas.OnCropMouseMove(0, POINT{200, 40});   // onto the right edge: 8 apart
    EXPECT_EQ(canvas.m_rcCrop.left, 82);
    canvas.OnButtonUp(0, POINT{200, 40});
    canvas.OnCropMouseMove(0, POINT{0, 40});     // not dragging: nothing moves
    EXPECT_EQ(canvas.m_rcCrop.left, 82);
}

TEST(CanvasView, ZoomStepsAndSelection)
{
    Canvas canvas;
    EXPECT_EQ(canvas.ZoomToFit(), 1);   // empty: nothing changes
    EXPECT_EQ(canvas.m_nZoom, 100);
    EXPECT_EQ(canvas.ScaleToFit(), 0);
    // Twelve steps are more than the range needs, so the surplus calls also show that zooming
    // stops at its limit.
    for (int i = 0; i < 12; i++)
        canvas.ZoomIn();
    EXPECT_EQ(canvas.m_nZoom, 400);
    EXPECT_FALSE(canvas.CanZoomIn());
    for (int i = 0; i < 12; i++)
        canvas.ZoomOut();
    EXPECT_EQ(canvas.m_nZoom, 13);
    // Back at 100 percent, mouse points and canvas positions coincide, which the presses below
    // rely on.
    canvas.m_nZoom = 100;

    canvas.Add(Cut(0, 0, 50, 50));
    canvas.Add(Cut(100, 0, 50, 50));
    canvas.m_nMouseMode = CANVAS_MODE_MOVE;
    DWORD second = canvas.At(1).GetUID();
    canvas.OnMoveButtonDown(MK_CONTROL, POINT{110, 10});
    // A press brings the hit picture to the head of the list, so the second picture is now at
    // index 0.
    EXPECT_EQ(canvas.At(0).GetUID(), second);
    EXPECT_EQ(canvas.m_pList->m_nSelectCount, 2);
    canvas.OnMoveButtonDown(MK_CONTROL, POINT{110, 10});   // already selected
    EXPECT_EQ(canvas.m_pList->m_nSelectCount, 2);
    canvas.OnMoveButtonDown(0, POINT{10, 10});
    EXPECT_EQ(canvas.m_pList->m_nSelectCount, 1);
    // The picture follows the distance from the press, (25 - 10, 17 - 10) = (15, 7). It was also
    // moved to the head, so index 0 is the picture being dragged.
    canvas.OnMoveMouseMove(0, POINT{25, 17});
    EXPECT_EQ(canvas.At(0).GetPosition().x, 15);
    EXPECT_EQ(canvas.At(0).GetPosition().y, 7);
    canvas.OnButtonUp(0, POINT{25, 17});

    // A pixel hidden at a seam is hit only in the transparent blend.
    Canvas seam;
    seam.m_nMouseMode = CANVAS_MODE_MOVE;
    seam.Add(Cut(0, 0, 50, 50));
    seam.Add(Cut(0, 0, 50, 50));
    CSthImage* top = seam.At(0).GetImage();
    // Rows are stored bottom up, so y = 10 in a picture 50 high is row 39. A pixel takes four
    // bytes, and the fourth is its alpha.
    top->GetBits()[(size_t)(49 - 10) * top->GetStride() + 10 * 4 + 3] = STH_ALPHA_HIDDEN;   // (10, 10)
    DWORD over = seam.At(0).GetUID(), under = seam.At(1).GetUID();
    seam.SetBlendMode(STH_BLEND_TRANSPARENT);
    // The transparent press comes first because it leaves the upper picture at the head; the sharp
    // press then starts from the same stacking, passes through the hidden pixel and brings up the
    // lower picture.
    seam.OnMoveButtonDown(MK_CONTROL, POINT{10, 10});
    EXPECT_EQ(seam.At(0).GetUID(), over);
    seam.SetBlendMode(STH_BLEND_SHARP);
    seam.OnMoveButtonDown(MK_CONTROL, POINT{10, 10});
    EXPECT_EQ(seam.At(0).GetUID(), under);
}

}  // namespace
