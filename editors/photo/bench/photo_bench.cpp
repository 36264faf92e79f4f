// Benchmark program (not a test): a large JPEG opened in the picture
// editor, turned a quarter with the test filter, undone, redone and saved
// as JPEG, each step timed. run_bench.sh makes the picture and times
// ImageMagick turning and saving it in the same run.
//   photo_bench.exe picture.jpg
#include "peframe.h"
#include <kemeditor.h>
#include <stdio.h>

namespace {

double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart / (double)f.QuadPart;
}

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT CALLBACK HostProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: photo_bench picture.jpg\n");
        return 2;
    }
    WNDCLASSA wc = {};
    wc.lpfnWndProc = HostProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "PEBenchHost";
    RegisterClassA(&wc);
    // Windows need a display: run_bench.sh runs this under Xvfb.
    HWND host = CreateWindowExA(0, "PEBenchHost", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1000, 750, nullptr,
                                nullptr, wc.hInstance, nullptr);
    CREATESTRUCT cs = {};
    cs.hwndParent = host;
    CPhotoEditor editor(nullptr);
    // The plug-ins are loaded before the clock starts, as in the program.
    CPlgSupervisor* supervisor = CPlgSupervisor::GetInstance();
    supervisor->InitPluginManager();
    supervisor->GetMediaExportPlgMgrPtr(INFINITE);

    double t0 = Now();
    CPEFrameWnd* frame = (CPEFrameWnd*)editor.Create(argv[1], &cs, EDITOR_MODE_STANDALONE, false);
    Pump();
    double t1 = Now();
    if (!frame) {
        fprintf(stderr, "cannot open %s\n", argv[1]);
        return 1;
    }
    frame->SendMessage(WM_COMMAND, PLGFLT_MENU_COMMAND_BASE + PLGFLT_KIND_ROTATE);
    frame->SendMessage(WM_COMMAND, ID_FLT_APPLY);
    Pump();
    double t2 = Now();
    frame->GetView()->SendMessage(WM_COMMAND, ID_PE_UNDO);
    Pump();
    double t3 = Now();
    frame->GetView()->SendMessage(WM_COMMAND, ID_PE_REDO);
    Pump();
    double t4 = Now();
    frame->SendMessage(WM_COMMAND, ID_PE_SAVE);
    Pump();
    double t5 = Now();
    BITMAP bm = {};
    GetObject(frame->GetView()->GetShownImage(), sizeof bm, &bm);
    printf("picture %ld x %ld after the turn\n", bm.bmWidth, bm.bmHeight);
    printf("open %.3f s\nturn %.3f s\nundo %.3f s\nredo %.3f s\nsave %.3f s\n", t1 - t0, t2 - t1, t3 - t2, t4 - t3,
           t5 - t4);
    printf("open+turn+save %.3f s\n", (t1 - t0) + (t2 - t1) + (t5 - t4));
    frame->SendMessage(WM_CLOSE);
    Pump();
    DestroyWindow(host);
    supervisor->Release();
    return 0;
}
