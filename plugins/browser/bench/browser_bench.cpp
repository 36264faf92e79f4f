// Benchmark program (not a test): the time from a double click on a picture
// in the browse pane to the picture painted in the viewer, from Next to the
// following picture painted, and the longest the window thread waits while
// a picture decodes. Usage: browser_bench <folder> [rounds];
// the folder holds at least two pictures. run_bench.sh runs it beside
// djpeg decoding the same file.
#include "browser.h"
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <vector>
#include "bench_util.h"

namespace {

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

// "median (min-max)" of the times.
void Print(const char* what, std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    printf("%-34s %7.1f ms (%.1f-%.1f)\n", what, t[t.size() / 2], t.front(), t.back());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: browser_bench <folder> [rounds]\n");
        return 2;
    }
    int rounds = std::max(1, argc > 2 ? atoi(argv[2]) : 5);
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
    std::vector<double> open, next, decode, whole, paint;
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
        open.push_back(Now() - t0);
        // The user looks at the picture before stepping on.
        for (double look = Now() + 300; Now() < look; Sleep(1))
            Pump();
        double t1 = Now();
        frame->GetViewerPane()->Next();
        if (!WaitPainted(view, 60000))
            return 1;
        next.push_back(Now() - t1);
    }
    // The longest the window thread goes without running its messages while
    // the view decodes the picture again.
    double stall = 0;
    for (int r = 0; r < rounds; ++r) {
        frame->GetViewerPane()->ShowFile(-1, TRUE);
        double last = Now(), end = last + 60000;
        while (view.IsLoading() && last < end) {
            Pump();
            double now = Now();
            if (now - last > stall)
                stall = now - last;
            last = now;
            Sleep(1);
        }
    }
    CSize full = view.GetPictureSize();
    int reduction = view.GetReduction();
    // The parts: the decode the view runs on its worker thread, alone, at
    // the size the view shows, and the whole picture as before.
    CString first;
    CKemThumbnailCatalogCtrl::GetFilePath(first, catalog->GetItemIDList(0));
    CRect client;
    view.GetClientRect(&client);
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        HBITMAP b = KemGetImageToShow(first, TRUE, nullptr, 0.0, CSize(client.Width() - 14, client.Height() - 13),
                                      nullptr, nullptr);
        double t1 = Now();
        if (b)
            ::DeleteObject(b);
        b = KemGetImage(first, FALSE, TRUE, nullptr, FALSE);
        double t2 = Now();
        if (b)
            ::DeleteObject(b);
        decode.push_back(t1 - t0);
        whole.push_back(t2 - t1);
    }
    // One whole repaint of the view with the picture fitted.
    for (int r = 0; r < rounds; ++r) {
        double t0 = Now();
        view.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        paint.push_back(Now() - t0);
    }
    printf("picture %ldx%ld shown at %.1f%% in a %dx%d view, decoded at 1/%d\n", full.cx, full.cy, view.GetZoom(),
           client.Width(), client.Height(), reduction);
    Print("double click to painted:", open);
    Print("next to painted:", next);
    Print("repaint of the fitted picture:", paint);
    Print("decode at the view's size:", decode);
    Print("decode of the whole picture:", whole);
    printf("longest wait of the window thread during a decode: %.1f ms\n", stall);
    ::DestroyWindow(frame->m_hWnd);
    return 0;
}
