// The canvas in a window: a stitched set in the right-hand pane, painted,
// zoomed, scrolled and cropped by mouse messages; saves
// screens/panorama-canvas.bmp.
#include <gtest/gtest.h>
#include <direct.h>
#include <kemuifrw/dialogs.h>
#include <stitchcanvas.h>
#include <stdio.h>
#include <vector>
#include "fixtures.h"

namespace {

// Handles what is queued for this thread's windows and returns once the queue is empty, so a test
// goes on without a blocking message loop.
void Pump()
{
    MSG m;
    while (PeekMessage(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessage(&m);
    }
}

// The client pixels of a window (0x00RRGGBB, top-down).
struct Shot {
    int w = 0, h = 0;
    std::vector<DWORD> px;
    // The mask drops the fourth byte, which carries no colour in a BI_RGB bitmap. Coordinates are
    // not checked, so callers must stay inside w and h.
    DWORD At(int x, int y) const { return px[(size_t)y * w + x] & 0xFFFFFF; }
};

// Copies from the window's own DC, so it sees only what is already painted; callers force pending
// painting first.
Shot Capture(HWND wnd)
{
    RECT rc;
    GetClientRect(wnd, &rc);
    Shot s;
    s.w = rc.right, s.h = rc.bottom;
    HDC dc = GetDC(wnd), mem = CreateCompatibleDC(dc);
    BITMAPINFO bi = {};
    // The negative height makes row 0 the top one, and 32-bit rows need no padding, so y * w + x
    // finds a pixel.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), s.w, -s.h, 1, 32, BI_RGB};
    void* bits;
    HBITMAP bmp = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, bmp);
    BitBlt(mem, 0, 0, s.w, s.h, dc, 0, 0, SRCCOPY);
    // GDI may batch the BitBlt; the flush completes it before the bits are read directly.
    GdiFlush();
    // The pixels are copied out here because deleting the bitmap frees the memory behind bits.
    s.px.assign((DWORD*)bits, (DWORD*)bits + (size_t)s.w * s.h);
    SelectObject(mem, old);
    DeleteObject(bmp);
    DeleteDC(mem);
    ReleaseDC(wnd, dc);
    return s;
}

void SaveBmp(const Shot& s, const char* path)
{
    FILE* f = fopen(path, "wb");
    if (!f)
        return;
    // 54 is the 14-byte file header plus the 40-byte info header; the pixels follow at once.
    BITMAPFILEHEADER fh = {0x4D42, (DWORD)(54 + s.px.size() * 4), 0, 0, 54};
    BITMAPINFOHEADER ih = {sizeof ih, s.w, -s.h, 1, 32, BI_RGB};
    fwrite(&fh, sizeof fh, 1, f);
    fwrite(&ih, sizeof ih, 1, f);
    fwrite(s.px.data(), 4, s.px.size(), f);
    fclose(f);
}

LPARAM At(POINT p) { return MAKELPARAM(p.x, p.y); }

// One canvas runs through all the stages, each starting from the zoom and crop the one before
// left, so their order matters.
TEST(CanvasWindow, StitchedSetZoomedScrolledAndCropped)
{
    CWnd top;
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    ASSERT_TRUE(top.CreateEx(0, cls, "canvas", WS_POPUP | WS_VISIBLE, 20, 20, 640, 300, nullptr, nullptr));
    CRightPane* pane = new CRightPane;
    ASSERT_TRUE(pane->CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 300, top.m_hWnd, nullptr));
    CStitchCanvas* canvas = new CStitchCanvas;
    // Created empty, so the width of 640 checked below can only come from the pane.
    ASSERT_TRUE(canvas->CreateKem(CRect(0, 0, 0, 0), pane, 1, WS_CHILD | WS_VISIBLE));
    CWnd* other = new CWnd;
    other->CreateEx(0, cls, "", WS_CHILD, 0, 0, 0, 0, pane->m_hWnd, nullptr);
    pane->SetViews(other, canvas);
    pane->SwitchView();   // the canvas comes to the front at the pane's size
    CRect rc;
    canvas->GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 640);
    EXPECT_FALSE(other->IsWindowVisible());

    // Four cuts of one picture, arranged roughly, then aligned and blended.
    canvas->m_pause = [](DWORD) {};
    // The cuts start 200 apart and are 320 wide, so neighbours share 120 columns. They are placed
    // 220 apart without the 12-row stagger, which leaves the alignment an error to correct in both
    // directions.
    for (int i = 0; i < 4; i++) {
        CSthImgComponent c = Cut(i * 200, (i % 2) * 12, 320, 240);
        c.SetPosition(CSthPoint(i * 220, 0));
        canvas->m_pList->AddTail(c);
    }
    ASSERT_EQ(canvas->AutoAlign(2), 1);
    canvas->SetBlendMode(STH_BLEND_SOFT);
    canvas->SetBlendWidth(8);
    // Taken after the alignment, since that moves the pictures the area is computed from.
    canvas->m_rcCrop = canvas->m_pList->GetMinimumInclusionArea();
    canvas->m_nMouseMode = CANVAS_MODE_CROP;
    canvas->ZoomToFit();
    EXPECT_LT(canvas->m_nZoom, 100);   // the whole panorama fits the window
    EXPECT_GE(canvas->m_nZoom, 13);
    canvas->UpdateLayout();
    canvas->RedrawWindow();
    Pump();

    // The pictures show inside the panorama, the background outside it.
    int zoom = canvas->m_nZoom;
    CSthRect crop = canvas->m_rcCrop;
    POINT left = {crop.left * zoom / 100, (crop.top + crop.bottom) / 2 * zoom / 100};
    Shot before = Capture(canvas->m_hWnd);
    EXPECT_NE(before.At(left.x + 20, left.y), 0u);
    EXPECT_EQ(before.At(left.x + 20, crop.top * zoom / 100 - 5), 0u);

    // Drag the right edge 60 window pixels to the left.
    POINT right = {(crop.right - 1) * zoom / 100, left.y};
    canvas->SendMessage(WM_MOUSEMOVE, 0, At(right));
    canvas->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, At(right));
    POINT to = {right.x - 60, right.y};
    canvas->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, At(to));
    canvas->SendMessage(WM_LBUTTONUP, 0, At(to));
    // Scaling to window pixels and back truncates, hence the tolerance of 1. At zoom 50 a right
    // edge of 901 is grabbed at 450, dropped at 390 and expected near 780.
    EXPECT_NEAR(canvas->m_rcCrop.right, (to.x * 100 / zoom), 1);
    canvas->UpdateWindow();
    Pump();
    Shot cropped = Capture(canvas->m_hWnd);
    _mkdir("screens");
    SaveBmp(cropped, "screens/panorama-canvas.bmp");
    EXPECT_EQ(cropped.At(left.x + 20, left.y), before.At(left.x + 20, left.y));

    // At 100 percent the outline is exactly the crop colour, and the
    // panorama is wider than the window: the horizontal bar gets a range
    // and a page moves 112 pixels.
    while (canvas->m_nZoom < 100)
        canvas->ZoomIn();
    canvas->Invalidate(FALSE);
    canvas->UpdateWindow();
    crop = canvas->m_rcCrop;
    Shot full = Capture(canvas->m_hWnd);
    // Shot holds 0x00RRGGBB, so 0x0000FF is blue, not the red it would be as a COLORREF. At 100
    // percent crop coordinates serve as window pixels unscaled.
    EXPECT_EQ(full.At(crop.left, (crop.top + crop.bottom) / 2), 0x0000FFu);
    EXPECT_EQ(full.At(crop.left + 1, (crop.top + crop.bottom) / 2), 0x0000FFu);
    // The third column is no longer outline, which fixes its thickness at two pixels.
    EXPECT_NE(full.At(crop.left + 2, (crop.top + crop.bottom) / 2), 0x0000FFu);
    int lo, hi;
    canvas->KemScrollBarGetRange(SB_HORZ, &lo, &hi);
    EXPECT_GT(hi, 0);
    canvas->SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
    // A range shorter than 112 stops the page at its end.
    EXPECT_EQ(canvas->KemScrollBarGetPos(SB_HORZ), std::min(112, hi));
    canvas->UpdateWindow();
    Pump();
    SaveBmp(Capture(canvas->m_hWnd), "screens/panorama-canvas-zoomed.bmp");

    // The pane destroys and deletes both views.
    pane->DestroyWindow();
    delete pane;
    top.DestroyWindow();
}

TEST(CanvasWindow, ExposureStepsItsDialogOncePerPicture)
{
    CWnd top;
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    ASSERT_TRUE(top.CreateEx(0, cls, "owner", WS_POPUP | WS_VISIBLE, 20, 20, 200, 100, nullptr, nullptr));
    // Pictures are 100 wide: 500 apart they do not touch, while in the row each neighbouring pair
    // shares 40 columns and the first and third share none.
    struct Case {
        const char* name;
        std::vector<POINT> places;
    } cases[] = {
        {"one picture", {{0, 0}}},
        {"two apart", {{0, 0}, {500, 0}}},
        {"three in a row", {{0, 0}, {60, 0}, {120, 5}}},
    };
    for (const Case& c : cases) {
        CKemProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&top));
        dlg.SetRange(0, 100);
        // With a step of 1 from position 0, the position equals the number of steps taken.
        dlg.SetStep(1);
        dlg.SetPos(0);
        CStitchCanvas canvas;
        for (POINT p : c.places)
            canvas.m_pList->AddTail(Cut(p.x, p.y, 100, 80));
        canvas.m_pProgress = &dlg;
        EXPECT_EQ(canvas.CompensateExposure(&dlg), 0) << c.name;
        // SetPos hands back the previous position, here the step count, which must match the
        // number of pictures whether or not they overlap.
        EXPECT_EQ(dlg.SetPos(0), (int)c.places.size()) << c.name;
        dlg.DestroyWindow();
    }
    top.DestroyWindow();
}

}  // namespace
