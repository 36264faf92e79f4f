/*
 * Gives control tests a parent window that keeps what its children report, and ways to compare a
 * window's own drawing with the screen. Child messages land in RecordingParent::WindowProc, which
 * stores them in `sent`, where Commands counts them. Pictures come by two paths, copied screen
 * pixels (Grab) and WM_PRINTCLIENT output (GrabClient), and OwnDrawingDiffers sets one against the
 * other. Parent hands out one shared window, and each call empties the record that earlier
 * references see too.
 */
#include "harness.h"
#include <commctrl.h>
#include <direct.h>

void CreateTestParent(CWnd& parent, int w, int h)
{
    // No background brush is given, so the erase is left to the window's own handling.
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, LoadCursor(nullptr, IDC_ARROW));
    parent.CreateEx(0, cls, "parent", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, w, h, nullptr, nullptr);
    Pump();
}

RecordingParent::RecordingParent(int w, int h, bool paints) : paintsBackground(paints)
{
    // The flag is set before this, because creating the window already sends messages to
    // WindowProc.
    CreateTestParent(*this, w, h);
}

RecordingParent::~RecordingParent()
{
    if (m_hWnd)
        DestroyWindow();
}

LRESULT RecordingParent::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
        sent.push_back({message, wParam, lParam});
        return 0;
    case WM_NOTIFY:
        // The NMHDR belongs to the sender and may be gone after the call, so its code is kept
        // instead of the pointer.
        sent.push_back({message, wParam, (LPARAM)((NMHDR*)lParam)->code});
        return 0;
    case WM_KEM_DRAWBKGROUND:
        // Only the children's request goes unanswered; WM_ERASEBKGND still paints the skin.
        if (!paintsBackground)
            return 0;
        break;
    default:
        break;
    }
    LRESULT r;
    if (AnswerSkinBackground(m_hWnd, message, wParam, lParam, &r))
        return r;
    return CWnd::WindowProc(message, wParam, lParam);
}

bool AnswerSkinBackground(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (message == WM_KEM_DRAWBKGROUND) {
        auto* info = (tagKemBkGroundInfo*)lParam;
        *result = KemDrawBkGround(CDC::FromHandle(info->hDC), -1, &info->rect, &info->origin);
    } else if (message == WM_ERASEBKGND) {
        RECT r;
        ::GetClientRect(hwnd, &r);
        POINT o = {0, 0};
        KemDrawBkGround(CDC::FromHandle((HDC)wParam), -1, &r, &o);
        *result = 1;
    } else {
        return false;
    }
    return true;
}

RecordingParent& Parent()
{
    // Never deleted, so no destructor runs at program exit.
    static RecordingParent* parent = new RecordingParent(600, 500);
    parent->sent.clear();
    parent->paintsBackground = true;
    return *parent;
}

Image Grab(HWND hwnd, bool whole)
{
    Pump();
    RECT r;
    // Both branches end in screen coordinates, since the pixels are copied from the screen; a
    // window lying on top would be copied too.
    if (whole) {
        ::GetWindowRect(hwnd, &r);
    } else {
        ::GetClientRect(hwnd, &r);
        ::MapWindowPoints(hwnd, nullptr, (POINT*)&r, 2);
    }
    Image img;
    img.w = r.right - r.left;
    img.h = r.bottom - r.top;
    Canvas c(img.w, img.h, 0);
    HDC screen = ::GetDC(nullptr);
    BitBlt(c.hdc(), 0, 0, img.w, img.h, screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    img.px.resize((size_t)img.w * img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            img.px[(size_t)y * img.w + x] = c.at(x, y);
    return img;
}

Image GrabClient(HWND hwnd, DWORD fill)
{
    Pump();
    RECT r;
    ::GetClientRect(hwnd, &r);
    Image img;
    img.w = r.right;
    img.h = r.bottom;
    Canvas c(img.w, img.h, fill);
    ::SendMessageA(hwnd, WM_PRINTCLIENT, (WPARAM)c.hdc(), PRF_CLIENT);
    img.px.resize((size_t)img.w * img.h);
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
            img.px[(size_t)y * img.w + x] = c.at(x, y);
    return img;
}

std::vector<bool> ClientInRegion(HWND hwnd)
{
    RECT r;
    ::GetClientRect(hwnd, &r);
    std::vector<bool> inside((size_t)r.right * r.bottom, true);
    // GetWindowRgn copies into an existing region, so an empty one is made first. ERROR means no
    // region is set, and every pixel stays true.
    HRGN region = ::CreateRectRgn(0, 0, 0, 0);
    if (::GetWindowRgn(hwnd, region) != ERROR) {
        // The region counts from the window's corner, not the client area's. With the window at
        // (100, 100) and its client area at (103, 122), client pixel (0, 0) is tested as (3, 22).
        POINT client = {0, 0};
        ::ClientToScreen(hwnd, &client);
        RECT w;
        ::GetWindowRect(hwnd, &w);
        for (int y = 0; y < r.bottom; ++y)
            for (int x = 0; x < r.right; ++x)
                inside[(size_t)y * r.right + x] =
                    ::PtInRegion(region, x + client.x - w.left, y + client.y - w.top) != 0;
    }
    ::DeleteObject(region);
    return inside;
}

int OwnDrawingDiffers(HWND hwnd, int* drawn)
{
    Image own = GrabClient(hwnd, 0xFF00FF), shown = Grab(hwnd);
    // The screen shows nothing of the window outside its region.
    std::vector<bool> inside = ClientInRegion(hwnd);
    int differ = 0;
    *drawn = 0;
    for (int y = 0; y < own.h; ++y)
        for (int x = 0; x < own.w; ++x) {
            if (!inside[(size_t)y * own.w + x])
                continue;
            POINT pt = {x, y};
            // Returns hwnd itself where no visible child lies, so areas under hidden children are
            // still compared.
            HWND child = ::ChildWindowFromPointEx(hwnd, pt, CWP_SKIPINVISIBLE);
            if (child && child != hwnd)
                continue;
            // The fill colour marks pixels the window left alone; one it painted in exactly that
            // colour counts as not drawn.
            if (own.at(x, y) == 0xFF00FF)
                continue;
            ++*drawn;
            differ += own.at(x, y) != shown.at(x, y);
        }
    return differ;
}

bool SaveScreen(const Image& image, const char* name)
{
    // Fails harmlessly when the folder exists; the result comes from SavePng alone.
    _mkdir("screens");
    return SavePng(std::string("screens\\") + name, image.px.data(), image.w, image.h);
}

LPARAM Pt(int x, int y)
{
    // Each value keeps its low 16 bits: Pt(-1, 5) gives 0x0005FFFF.
    return MAKELPARAM(x, y);
}

int Commands(const RecordingParent& p, UINT id, UINT code)
{
    int n = 0;
    for (const Sent& s : p.sent)
        if (s.message == WM_COMMAND && LOWORD(s.wParam) == id && HIWORD(s.wParam) == code)
            ++n;
    return n;
}

static void MoveMouseTo(POINT pt)
{
    INPUT in = {};
    in.type = INPUT_MOUSE;
    // Absolute moves run from 0 to 65535 across the screen: at 1024 pixels wide, x = 1023 gives
    // 65535 and x = 512 gives 32799.
    in.mi.dx = (LONG)((pt.x * 65535) / (::GetSystemMetrics(SM_CXSCREEN) - 1));
    in.mi.dy = (LONG)((pt.y * 65535) / (::GetSystemMetrics(SM_CYSCREEN) - 1));
    in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    ::SendInput(1, &in, sizeof in);
}

static BOOL CALLBACK FindShownTip(HWND hwnd, LPARAM found)
{
    char name[64] = "";
    ::GetClassNameA(hwnd, name, sizeof name);
    RECT r;
    if (lstrcmpiA(name, TOOLTIPS_CLASSA) == 0 && ::IsWindowVisible(hwnd) && ::GetWindowRect(hwnd, &r) &&
        r.right > r.left && r.bottom > r.top) {
        *(HWND*)found = hwnd;
        // Ends the enumeration at the first match; without one, the caller's handle stays null.
        return FALSE;
    }
    return TRUE;
}

HWND HoverForToolTip(HWND over, int ms)
{
    RECT r;
    ::GetWindowRect(over, &r);
    POINT mid = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    // Two moves, so the pointer really moves even if it already rested in the middle.
    MoveMouseTo({mid.x - 3, mid.y - 3});
    MoveMouseTo(mid);
    DWORD end = ::GetTickCount() + (DWORD)ms;
    HWND tip = nullptr;
    // The signed difference stays right when the tick count wraps past zero.
    while (!tip && (int)(end - ::GetTickCount()) > 0) {
        MSG m;
        while (::PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            if (!AfxPreTranslateMessage(&m)) {
                ::TranslateMessage(&m);
                ::DispatchMessageA(&m);
            }
        }
        ::EnumThreadWindows(::GetCurrentThreadId(), FindShownTip, (LPARAM)&tip);
        if (!tip)
            ::Sleep(20);
    }
    MoveMouseTo({1, 1});   // away, so that the tip goes
    Pump(50);
    // The mouse has left by now, so the handle tells that a tip appeared, not that it still shows.
    return tip;
}

CKemHierarchyCtrl::CNode* AddTreeNode(CKemHierarchyCtrl::CNode* parent, const char* text, bool leaf)
{
    auto* n = new CKemHierarchyCtrl::CNode;
    n->AddRef();
    auto* d = new CKemHierarchyCtrl::CNodeData;
    d->SetText(text);
    d->SetItemHeight(20);   // taller than a label, so rows do not overlap
    if (leaf)
        d->SetChildren(0);
    n->SetData(d);
    // `parent` is used without a check and must not be null.
    n->SetParent(parent);
    parent->Append(n);
    return n;
}
