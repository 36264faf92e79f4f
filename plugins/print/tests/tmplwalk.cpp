// The mouse walk of a template page (tmplwalk.sh drives it with xdotool).
//   tmplwalk.exe page STATUS   a postcard page at the screen's top left with
//                              the template's stamp; STATUS gets a line
//                              "stamp l t r b" (its window rectangle on the
//                              screen) at the start and after every change,
//                              whether the page says it is modified, and how
//                              many drag positions over it it refused
//   tmplwalk.exe forge         a window at (700, 100) whose button-down
//                              drags object data of its own making: a
//                              guessed address of the other process's stamp
// Both end after two minutes or when closed.
#include "shipped.h"
#include <tmplpage.h>
#include <classlib/oledd.h>
#include <stdio.h>
#include <string.h>

namespace {

// Counts the drag positions over the page whose data the page refused.
class CCountingTarget : public CTemplateObjDropTarget {
public:
    explicit CCountingTarget(CTmplPrintPageWnd* owner) : CTemplateObjDropTarget(owner) {}
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keys, CPoint point) override
    {
        DROPEFFECT effect = CTemplateObjDropTarget::OnDragOver(wnd, data, keys, point);
        if (effect == DROPEFFECT_NONE)
            ++m_nRefused;
        return effect;
    }
    int m_nRefused = 0;
};

class CWalkPage : public CTmplPrintPageWnd {
public:
    CWalkPage() : CTmplPrintPageWnd(FALSE)
    {
        delete m_pObjectTarget;
        m_pCounting = new CCountingTarget(this);
        m_pObjectTarget = m_pCounting;
        m_pDropTarget = m_pCounting;
    }
    CCountingTarget* m_pCounting;
    BOOL CanAddPages() override { return FALSE; }
    BOOL CreatePrinterDC(CDC* dc) override { return dc->CreateCompatibleDC(nullptr); }
};

const char* g_status = nullptr;
CWalkPage* g_page = nullptr;
CStampObj* g_stamp = nullptr;
RECT g_last = {};
bool g_modified = false;
int g_refused = 0;

void Report()
{
    RECT r;
    if (!g_stamp->GetDeviceRect(&r))
        return;
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    ClientToScreen(g_page->m_hWnd, &corners[0]);
    ClientToScreen(g_page->m_hWnd, &corners[1]);
    RECT screen = {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
    bool modified = g_page->IsModified() != FALSE;
    int refused = g_page->m_pCounting->m_nRefused;
    if (EqualRect(&screen, &g_last) && modified == g_modified && refused == g_refused)
        return;
    g_last = screen;
    g_modified = modified;
    g_refused = refused;
    FILE* f = fopen(g_status, "a");
    if (!f)
        return;
    fprintf(f, "stamp %ld %ld %ld %ld %s refused %d\n", screen.left, screen.top, screen.right, screen.bottom,
            modified ? "modified" : "unmodified", refused);
    fclose(f);
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
{
    Report();
}

LRESULT CALLBACK ForgeProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        // Object data that no drag of the page window made: the address of
        // an object in another process, as an old drag would have carried it.
        COleDataSource source;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_SHARE | GMEM_ZEROINIT, 4);
        *(DWORD*)GlobalLock(block) = 0x00401000;
        GlobalUnlock(block);
        source.CacheGlobalData(CTmplPrintPageWnd::GetTemplateObjFormat(), block);
        DROPEFFECT effect = source.DoDragDrop(DROPEFFECT_MOVE);
        printf("forged drag ended with effect %lu\n", (unsigned long)effect);
        fflush(stdout);
        return 0;
    }
    if (message == WM_DESTROY)
        PostQuitMessage(0);
    return DefWindowProcA(wnd, message, wParam, lParam);
}

int Forge()
{
    AfxOleInit();
    WNDCLASSA wc = {};
    wc.lpfnWndProc = ForgeProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = (HBRUSH)GetStockObject(GRAY_BRUSH);
    wc.lpszClassName = "TmplWalkForge";
    RegisterClassA(&wc);
    HWND wnd = CreateWindowExA(WS_EX_TOPMOST, wc.lpszClassName, "forge", WS_POPUP | WS_VISIBLE, 700, 100, 200, 200,
                               nullptr, nullptr, wc.hInstance, nullptr);
    SetTimer(wnd, 1, 120000, nullptr);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER)
            break;
        DispatchMessageA(&msg);
    }
    return 0;
}

int Page(const char* status)
{
    g_status = status;
    DeleteFileA(status);
    CTemplateList list;
    TEMPLATE_INFO* info = ReadShippedTemplate(list, "Postcard\\Type9\\Portrait\\card9p.ktp");
    if (!info) {
        fprintf(stderr, "no template\n");
        return 1;
    }
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "template walk", WS_POPUP | WS_VISIBLE, 0, 0, 520, 740, nullptr, 0);
    CWalkPage page;
    g_page = &page;
    if (!page.Create(CRect(0, 0, 520, 740), &host, 100))
        return 1;
    page.SetOrientation(DMORIENT_PORTRAIT);
    PRINTERCAPS a4 = {2480, 3508, 100, 120, 2320, 3308, 300, 300, 0, 99, 0};
    PRINTERCAPS a4l = {3508, 2480, 120, 100, 3308, 2320, 300, 300, 0, 99, 0};
    page.SetPrinterCaps(&a4, &a4l);
    page.SetTemplate(info);
    CTemplateObjMgr* m = page.GetManager();
    g_stamp = (CStampObj*)m->GetAt(m->FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE));
    if (!g_stamp)
        return 1;
    page.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    Report();
    SetTimer(nullptr, 0, 100, Tick);
    DWORD end = GetTickCount() + 120000;
    MSG msg;
    while (IsWindow(host.m_hWnd) && (int)(end - GetTickCount()) > 0 && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    if (IsWindow(page.m_hWnd))
        page.DestroyWindow();
    host.DestroyWindow();
    list.FreeRecord(info);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "page") == 0)
        return Page(argv[2]);
    if (argc >= 2 && strcmp(argv[1], "forge") == 0)
        return Forge();
    fprintf(stderr, "usage: tmplwalk page STATUS | forge\n");
    return 2;
}
