// Wallpaper benchmark: Apply of a wallpaper page (a template with two photo
// areas, a 12-megapixel picture in each, a text and a tiled background of
// the shipped materials) on the screen this runs on, from the call that the
// Apply button makes to the registry value naming the written file. The
// pictures are added (and their previews decoded) before the clock starts.
//   hardcopy_wallbench.exe TEMPLATE PICTURE1 PICTURE2
#include "../tests/shipped.h"
#include "../tests/testmode.h"
#include <tmplmodes.h>
#include <kemlwapi.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    if (argc < 4) {
        fprintf(stderr, "usage: hardcopy_wallbench TEMPLATE PICTURE1 PICTURE2\n");
        return 2;
    }
    KemSetRegValue(HKEY_CURRENT_USER, CPrintMainFrame::GetSettingsKey(), "NoOpeningMsg_Card", (DWORD)1);
    CTemplateList list;
    TEMPLATE_INFO* info = list.ReadFile(argv[1], MATERIAL_ANY_TYPE);
    if (!info) {
        fprintf(stderr, "the template cannot be read\n");
        return 1;
    }
    CTestHost host;
    CWallpaperMainFrame* frame = new CWallpaperMainFrame;
    if (!frame->CreateFnpWnd("wallpaper bench", host.Wnd()->m_hWnd)) {
        fprintf(stderr, "the wallpaper frame cannot be made\n");
        return 1;
    }
    frame->SetWindowPos(nullptr, 0, 0, 1100, 760, SWP_NOZORDER | SWP_NOACTIVATE);
    CWallpaperPageWnd* page = dynamic_cast<CWallpaperPageWnd*>(frame->GetPageWnd());
    CTemplateObjMgr* manager = page ? page->GetManager() : nullptr;
    if (!manager || !page->SetTemplate(info) ||
        !manager->AddBackground(Material("Background2\\Type2\\sky.kmt"), 102) || page->AddImage(argv[2], 0, 0) < 0 ||
        page->AddImage(argv[3], 1, 0) < 0) {
        fprintf(stderr, "the page cannot be composed\n");
        return 1;
    }
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    manager->AddText(&font, 36, RGB(250, 250, 250), "Lumetra Duvuzo", 0);
    CString path = page->GetWallpaperPath();
    DeleteFileA(path);
    KemSetRegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", "");
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    BOOL ok = page->Print();
    CString set;
    KemGetRegValue(HKEY_CURRENT_USER, "Control Panel\\Desktop", "Wallpaper", set);
    QueryPerformanceCounter(&end);
    double ms = (end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart;
    printf("Apply %s: %.0f ms, %dx%d, registry names %s\n", ok && set == path ? "done" : "FAILED", ms,
           GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), (const char*)set);
    printf("written %s\n", (const char*)path);
    frame->SetModified(FALSE);
    frame->DestroyWindow();
    list.FreeRecord(info);
    return ok ? 0 : 1;
}
