// Timing of the drawing routines (not a test): run it under Wine from the
// test folder, e.g. `tools/wine-exec build build/tests/kemuictl_bench.exe`.
#include <kemuictl.h>
#include "pixels.h"
#include "kemuidrw.h"
#include <cstdio>
#include <functional>

namespace {

// Measures each drawing operation by running it many times and printing the average. main builds
// the inputs once, a canvas, a large picture and several windows that stay hidden, so their set-up
// is not part of the times. A table then pairs each label with a round count and a closure over
// those objects, and one loop passes every row to this function. The closures hold references, so
// the windows are destroyed only after the loop.
double Microseconds(int rounds, const std::function<void()>& work)
{
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    work();   // warm the caches
    QueryPerformanceCounter(&a);
    for (int i = 0; i < rounds; ++i)
        work();
    QueryPerformanceCounter(&b);
    // Counter ticks become microseconds per round. At 10,000,000 ticks a second, 200 rounds taking
    // 5,000,000 ticks give 5e6 * 1e6 / 1e7 / 200 = 2500.
    return (double)(b.QuadPart - a.QuadPart) * 1e6 / f.QuadPart / rounds;
}

int DrawAboutShape(HDC dc, int, int, int)
{
    // The bitmap is loaded and deleted on each call, so the time of the window region row includes
    // loading it.
    HBITMAP b = KemLoadBitmap("KEMUIB_ABOUT_A16C", 0);
    KemBitBlt(dc, 0, 0, b, SRCCOPY);
    DeleteObject(b);
    return 1;
}

}  // namespace

int main()
{
    CKemSkinEngine* e = KemGetSkinEngine();
    // The rows below call the engine directly, so without one there is nothing to measure, and the
    // exit code says so.
    if (!e) {
        printf("no skin engine\n");
        return 1;
    }
    Canvas canvas(1024, 768);
    // The pattern varies from pixel to pixel, so the picture is not one flat colour. It is global
    // memory, passed to the thumbnail routine through an HBITMAP cast and freed with GlobalFree at
    // the end.
    HGLOBAL photo = MakePackedDib(1600, 1200, [](int x, int y) { return (DWORD)((x * 7) ^ (y * 3)) & 0xFFFFFF; });
    RECT cell = {10, 10, 170, 130};
    RECT all = {0, 0, 1024, 768};
    POINT origin = {13, 27};
    RECT button = {0, 0, 100, 22}, edit = {0, 40, 200, 62}, panelRect = {0, 0, 600, 26}, tab = {0, 100, 300, 128};
    RECT border = {0, 200, 300, 400}, bar = {0, 0, 20, 300};
    tagKemImageList icons = {nullptr, "KEMUIB_ICON16", 0, 0};
    // Serves as parent for the panel and the splitter and as target for the window region row. It
    // lacks WS_VISIBLE and is never shown.
    HWND w = CreateWindowExA(WS_EX_TOOLWINDOW, "STATIC", "", WS_POPUP, 0, 0, 400, 344, nullptr, nullptr, nullptr,
                             nullptr);
    // A panel and a splitter in the hidden window, which paints no
    // background of its own: they fall back to the tiles.
    CKemPanel panel;
    panel.CreateKem(0, 0, 600, CWnd::FromHandle(w), 1, WS_CHILD | WS_VISIBLE);
    tagKemBkGroundInfo childBack = {canvas.hdc(), {0, 0, 28, 20}, {100, 3}};
    CKemSplitterWnd splitter;
    splitter.CreateStatic(CWnd::FromHandle(w), 1, 2);
    CRect splitBar(200, 0, 207, 600);
    // A hidden skinned frame 800x600 with a filled menu bar, and a hidden
    // drop-down list of five rows and a separator.
    auto* frame = new CKemFrameWnd;
    frame->CreateKem("Timing");
    frame->SetWindowPos(nullptr, 0, 0, 800, 600, SWP_NOZORDER | SWP_NOACTIVATE);
    frame->SetSystemCommanBtn("Menu", 1, 50);
    CKemToolBar* menuBar = frame->GetToolBar();
    tagKemImageList toolBar = {nullptr, "KEMUIB_TOOLBAR", 50, 50};
    tagKemImageList toolMenu = {nullptr, "KEMUIB_TOOLMENU", 42, 42};
    // Items 0 and 1 are popups, 2 to 4 plain and 5 right-justified, so the menu bar row covers all
    // three kinds.
    for (UINT i = 0; i < 6; ++i)
        menuBar->InsertMenu(i, i < 2 ? MF_POPUP : (i == 5 ? MF_RIGHTJUSTIFY : 0), 10 + i, "Item", &toolBar, i);
    CKemPopupMenuBox dropDown(menuBar);
    const char* rowTexts[] = {"Open...", "Save as...", "", "Rename", "Print", "Properties"};
    for (const char* text : rowTexts) {
        tagKemPopupMenuItem row = {100, 0, (LPSTR)text, &toolMenu, 3, TRUE};
        dropDown.AppendMenu(row);
    }
    // Created without WS_VISIBLE; the timing asks it to paint into the canvas through
    // WM_PRINTCLIENT.
    dropDown.CreateKem(POINT{0, 0}, -1, WS_POPUP);
    // Costly operations get fewer rounds, such as 200 for the large thumbnail against 20000 for a
    // cached icon, which keeps the whole run short.
    struct Row {
        const char* what;
        int rounds;
        std::function<void()> work;
    } rows[] = {
        {"thumbnail 160x120 from a 1600x1200 packed DIB", 200,
         [&] { KemDrawThumbnailImage(canvas.hdc(), &cell, (HBITMAP)photo, 1, 1); }},
        {"thumbnail frame and shadow only, 160x120", 2000,
         [&] { KemDrawThumbnailImage(canvas.hdc(), &cell, nullptr, 0, 0); }},
        {"background 1024x768, tiled", 200, [&] { KemDrawBkGround(canvas.dc(), -1, &all, &origin); }},
        {"push button face 100x22", 5000, [&] { e->DrawButton(canvas.dc(), &button, 2); }},
        {"edit face with drop button 200x22", 5000, [&] { e->DrawDropButton(canvas.dc(), &edit, 0x100, 0xFFFFFF); }},
        {"panel band 600x26 at 70%", 1000, [&] { e->DrawPanel(canvas.dc(), &panelRect, &panelRect, 70); }},
        {"album tab 300x28 with swap part", 1000, [&] { e->DrawAlbumTab(canvas.dc(), &tab, TRUE); }},
        {"flat border 300x200 with colour", 5000, [&] { e->DrawBorder(canvas.dc(), &border, 0, 0xFFFFFF); }},
        {"vertical scroll thumb 20x300", 5000, [&] { e->DrawScrollBarPart(canvas.dc(), &bar, 6); }},
        {"icon 16x16 from the cache", 20000,
         [&] { KemDrawIconImage(canvas.dc(), POINT{50, 50}, &icons, 17); }},
        {"panel 600x26 painted whole (WM_PRINTCLIENT)", 1000,
         [&] { panel.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.hdc(), 0); }},
        {"panel band behind a 28x20 button on it", 2000,
         [&] { panel.SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&childBack); }},
        {"splitter bar 7x600 with its grips", 5000,
         [&] { splitter.OnDrawSplitter(canvas.dc(), CSplitterWnd::splitBar, splitBar); }},
        {"window region from the 400x344 about shape", 100, [&] { KemSetWindowRgn(w, DrawAboutShape, 0); }},
        {"frame: top-left block and border, 800x600", 500, [&] { frame->DrawFrame(); }},
        {"frame: caption band with title and buttons", 1000, [&] { frame->DrawCaption(TRUE); }},
        {"frame: rounded window region after a size change", 200,
         [&] { frame->SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(796, 574)); }},
        {"menu bar 573x62 with 6 items painted whole", 1000,
         [&] { menuBar->SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.hdc(), 0); }},
        {"drop-down list of 5 rows and a separator", 1000,
         [&] { dropDown.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.hdc(), 0); }},
    };
    printf("%-50s %12s\n", "operation", "us per call");
    for (const Row& r : rows)
        printf("%-50s %12.1f\n", r.what, Microseconds(r.rounds, r.work));
    // The list was built on the frame's menu bar, so it goes before the frame. The splitter and
    // the panel go before their parent window, while their objects still exist.
    dropDown.DestroyWindow();
    frame->DestroyWindow();
    splitter.DestroyWindow();
    panel.DestroyWindow();
    DestroyWindow(w);
    GlobalFree(photo);
    return 0;
}
