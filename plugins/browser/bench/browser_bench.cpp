// Benchmark program (not a test): the time from a double click on a picture
// in the browse pane to the picture painted in the viewer, and from Next to
// the following picture painted. Usage: browser_bench <folder> [rounds];
// the folder holds at least two pictures. run_bench.sh runs it beside
// djpeg decoding the same file.
#include "browser.h"
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <stdio.h>
#include <stdlib.h>

namespace {

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Runs messages until the view holds a picture and has painted it.
bool WaitPainted(CImageViewCtrl& view, double limit)
{
    double end = Now() + limit;
    while (Now() < end) {
        Pump();
        if (!view.IsLoading() && view.GetBitmap() && !GetUpdateRect(view.m_hWnd, nullptr, FALSE))
            return true;
        Sleep(0);
    }
    fprintf(stderr, "not painted: visible %d, loading %d, picture %p, update pending %d\n",
            ::IsWindowVisible(view.m_hWnd), view.IsLoading(), (void*)view.GetBitmap(),
            ::GetUpdateRect(view.m_hWnd, nullptr, FALSE));
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: browser_bench <folder> [rounds]\n");
        return 2;
    }
    int rounds = argc > 2 ? atoi(argv[2]) : 5;
    // A visible host, as the launcher is: the frame takes its place.
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    KemSetAlbumValue("BrowseOrView", (DWORD)0);
    CMainFrame* frame = new CMainFrame;
    if (!frame->CreateFnpWnd("Browse", host.m_hWnd))
        return 1;
    frame->MoveWindow(0, 0, 1280, 1000);
    frame->ShowWindow(SW_SHOW);
    CBrowserCatalogCtrl* catalog = frame->GetCatalog();
    catalog->SetFolder(argv[1]);
    double end = Now() + 30000;
    while (catalog->GetItemCount() < 2 && Now() < end) {
        Pump();
        Sleep(5);
    }
    if (catalog->GetItemCount() < 2) {
        fprintf(stderr, "fewer than two pictures in %s\n", argv[1]);
        return 1;
    }
    CImageViewCtrl& view = frame->GetViewerPane()->GetImageView();
    double open = 1e9, next = 1e9;
    for (int r = 0; r < rounds; ++r) {
        frame->SwitchMode(true);
        catalog->SetHotItem(0);
        Pump();
        // What a double click does in the browse pane.
        double t0 = Now();
        frame->SwitchMode(false);
        frame->RecalcLayout();
        if (!WaitPainted(view, 60000))
            return 1;
        double t1 = Now();
        frame->GetViewerPane()->Next();
        if (!WaitPainted(view, 60000))
            return 1;
        double t2 = Now();
        if (t1 - t0 < open)
            open = t1 - t0;
        if (t2 - t1 < next)
            next = t2 - t1;
    }
    // The parts: the decode the view runs on its worker thread, alone.
    CString first;
    CKemThumbnailCatalogCtrl::GetFilePath(first, catalog->GetItemIDList(0));
    double decode = 1e9;
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        HBITMAP b = KemGetImage(first, FALSE, TRUE, nullptr, FALSE);
        double t1 = Now();
        if (b)
            ::DeleteObject(b);
        if (t1 - t0 < decode)
            decode = t1 - t0;
    }
    // One whole repaint of the view with the picture fitted.
    double paint = 1e9;
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        double t1 = Now();
        if (t1 - t0 < paint)
            paint = t1 - t0;
    }
    printf("double click to painted: %.1f ms\nnext to painted:         %.1f ms\n", open, next);
    printf("repaint of the fitted picture: %.1f ms\n", paint);
    printf("decode alone (KemGetImage): %.1f ms\n", decode);
    ::DestroyWindow(frame->m_hWnd);
    return 0;
}
