/*
 * Gives the window tests a real frame on the screen, pixel reads and a way to answer modal
 * dialogs. Pixels are copied from the screen and not from the window, so a window covering the one
 * under test shows up in the result. Dialogs are driven through three shared statics:
 * WhenDialogShows fills them, DialogTimer polls with them and empties them before it runs the
 * action. Since a modal call blocks its caller, the action has to be armed before the call that
 * opens the dialog.
 */
#include "album_ui.h"
#include "pixels.h"
#include <kemuifrw.h>
#include <kemuictl.h>
#include <vector>

TestFrame::TestFrame(int w, int h)
{
    LPCSTR cls = AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW), (HBRUSH)(COLOR_BTNFACE + 1));
    CreateEx(0, cls, "Albums", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_CLIPCHILDREN, CRect(20, 20, 20 + w, 20 + h),
             nullptr, 0);
}

TestFrame::~TestFrame()
{
    // Destroying the window here, while the object is still a TestFrame, lets messages sent during
    // destruction reach the overridden WindowProc.
    if (m_hWnd)
        DestroyWindow();
}

LRESULT TestFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEM_REGISTERLASTFOLDER) {
        ++asked;
        return agree;
    }
    if (message == WM_KEM_FOLDERSELECTCHANGED) {
        ++changed;
        lastChangeWParam = wParam;
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

namespace {

Image GrabClient(HWND hwnd, RECT* where)
{
    RECT r;
    ::GetClientRect(hwnd, &r);
    POINT o = {0, 0};
    ::ClientToScreen(hwnd, &o);
    Image img;
    img.w = r.right;
    img.h = r.bottom;
    if (where)
        *where = r;
    // An empty client area gives an image without pixels, so callers must check the size before
    // reading one.
    if (img.w <= 0 || img.h <= 0)
        return img;
    HDC screen = ::GetDC(nullptr);
    HDC mem = ::CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP dib = KemCreateDIBSection(img.w, img.h, 32, &bits);
    HGDIOBJ old = ::SelectObject(mem, dib);
    ::BitBlt(mem, 0, 0, img.w, img.h, screen, o.x, o.y, SRCCOPY);
    ::SelectObject(mem, old);
    img.px.resize((size_t)img.w * img.h);
    // KemCreateDIBSection's sections are bottom-up.
    for (int y = 0; y < img.h; ++y)
        memcpy(&img.px[(size_t)y * img.w], (DWORD*)bits + (size_t)(img.h - 1 - y) * img.w, (size_t)img.w * 4);
    // The top byte is cleared so that pixels compare equal to plain 0x00RRGGBB values.
    for (DWORD& p : img.px)
        p &= 0xFFFFFF;
    ::DeleteObject(dib);
    ::DeleteDC(mem);
    ::ReleaseDC(nullptr, screen);
    return img;
}

std::function<void(HWND)> s_action;
UINT_PTR s_timer = 0;
HWND s_except = nullptr;

BOOL CALLBACK FindDialog(HWND hwnd, LPARAM out)
{
    char cls[32];
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    // s_except lets a caller wait for a message box while the dialog that owns it is still
    // visible.
    if (!strcmp(cls, "#32770") && ::IsWindowVisible(hwnd) && hwnd != s_except) {
        *(HWND*)out = hwnd;
        return FALSE;
    }
    return TRUE;
}

void CALLBACK DialogTimer(HWND, UINT, UINT_PTR, DWORD)
{
    HWND dialog = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), FindDialog, (LPARAM)&dialog);
    // Until a dialog turns up the timer keeps running and tries again at the next tick.
    if (!dialog || !s_action)
        return;
    ::KillTimer(nullptr, s_timer);
    s_timer = 0;
    // The statics are emptied before the call because the action may arm the next one itself, as
    // PressOkRefused does; clearing them afterwards would wipe that.
    auto action = s_action;
    s_action = nullptr;
    action(dialog);
}

BOOL CALLBACK FindText(HWND hwnd, LPARAM out)
{
    char cls[32], text[1024];
    ::GetClassNameA(hwnd, cls, sizeof(cls));
    // Statics without text, such as a message box's icon, are passed over.
    if (!_stricmp(cls, "Static") && ::GetWindowTextA(hwnd, text, sizeof(text)) > 0) {
        *(std::string*)out = text;
        return FALSE;
    }
    return TRUE;
}

} // namespace

void SaveScreen(HWND hwnd, const std::string& name)
{
    ::RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Pump(150);
    RECT r;
    ::GetWindowRect(hwnd, &r);
    HDC screen = ::GetDC(nullptr);
    int w = r.right - r.left, h = r.bottom - r.top;
    Canvas c(w, h);
    ::BitBlt(c.hdc(), 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    ::ReleaseDC(nullptr, screen);
    ::CreateDirectoryA("screens", nullptr);
    c.SavePng("screens/albums-" + name + ".png");
}

DWORD ScreenPixel(HWND hwnd, int x, int y)
{
    Image img = GrabClient(hwnd, nullptr);
    // A point past the right or bottom edge gives 0xFFFFFFFF, which no real pixel can equal after
    // the masking in GrabClient.
    return x < img.w && y < img.h ? img.at(x, y) : 0xFFFFFFFF;
}

int CountColour(HWND hwnd, const RECT& r, DWORD rgb)
{
    Image img = GrabClient(hwnd, nullptr);
    int n = 0;
    for (int y = r.top; y < r.bottom && y < img.h; ++y)
        for (int x = r.left; x < r.right && x < img.w; ++x)
            n += img.at(x, y) == rgb;
    return n;
}

void WhenDialogShows(std::function<void(HWND)> action, HWND except)
{
    s_except = except;
    s_action = std::move(action);
    // The timer belongs to the thread and to no window, so the dialog's own message loop
    // dispatches it.
    s_timer = ::SetTimer(nullptr, 0, 60, DialogTimer);
}

std::string DialogText(HWND dialog)
{
    std::string text;
    ::EnumChildWindows(dialog, FindText, (LPARAM)&text);
    return text;
}

void Press(HWND dialog, int id)
{
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), (LPARAM)::GetDlgItem(dialog, id));
}

void PressOkRefused(HWND dialog, std::string* message)
{
    // Returns before the box appears, so *message must outlive the dialog. The second action is
    // armed without an exception, because then the dialog itself is the one to find.
    WhenDialogShows([message](HWND box) {
        *message = DialogText(box);
        Press(box, IDOK);
        WhenDialogShows([](HWND again) { Press(again, IDCANCEL); });
    }, dialog);
    Press(dialog, IDOK);
}

void Click(CWnd* wnd, int x, int y, UINT keys)
{
    wnd->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MAKELPARAM(x, y));
    wnd->SendMessage(WM_LBUTTONUP, keys, MAKELPARAM(x, y));
    Pump(20);
}
