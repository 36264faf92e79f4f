// Benchmark (not a test): "From Camera" on a simulated camera until every
// thumbnail of the camera page is made and painted: detection, listing,
// the thumbnail files, the catalogue's search and fill-up. The camera
// layer's waits are left out. run_window_bench.sh runs it beside exiftool
// extracting the same thumbnails.
// usage: xfrwin_bench.exe CAMERA_ROOT
#include <windows.h>
#include <cstdio>
#include <plgfnc.h>
#include "transfer.h"
#include "../../common/tests/fnpframetest.h"

extern "C" CPBase* GetInstance(PLG_PLGTYPE* type);

namespace {

void NoWait(DWORD) {}

void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

CMainFrame* FindFrame() { return FnpFindThreadFrame<CMainFrame>(); }

// Every record has its thumbnail.
bool AllMade(CSourceCatalogCtrl& catalog, int expected)
{
    if (catalog.GetItemCount() != expected)
        return false;
    for (int i = 0; i < expected; ++i) {
        CKemThumbnailCatalogCtrl::tagStore store;
        if (!catalog.GetItemStore(i, store) || !store.hDib)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: xfrwin_bench.exe CAMERA_ROOT PICTURES\n");
        return 2;
    }
    CString root = argv[1];
    int pictures = atoi(argv[2]);
    RegSetKeyValueA(HKEY_CURRENT_USER, "Software\\camlink", "CameraFolder", REG_SZ, root, root.GetLength() + 1);
    CCameraConnection::SetWaitFunction(NoWait);
    CoInitialize(nullptr);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
    auto* plugin = dynamic_cast<CPFncBase*>(GetInstance(nullptr));
    if (!plugin || !plugin->Init(nullptr, nullptr, nullptr))
        return 1;

    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    if (!plugin->ExecuteCommand(host.m_hWnd, 0, 0, nullptr, 0))
        return 1;
    CMainFrame* frame = FindFrame();
    if (!frame)
        return 1;
    CSourceCatalogCtrl& catalog = frame->GetSourceView()->GetCameraCatalog();
    DWORD guard = GetTickCount();
    while (!AllMade(catalog, pictures)) {
        if (GetTickCount() - guard > 600000) {
            fprintf(stderr, "the thumbnails did not come: %d items\n", catalog.GetItemCount());
            return 1;
        }
        Pump();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    }
    catalog.Invalidate(FALSE);
    catalog.UpdateWindow();
    QueryPerformanceCounter(&t1);
    printf("from camera to %d thumbnails painted: %.0f ms\n", pictures,
           (t1.QuadPart - t0.QuadPart) * 1000.0 / f.QuadPart);
    frame->SendMessage(WM_CLOSE);
    Pump();
    plugin->Exit();
    return 0;
}
