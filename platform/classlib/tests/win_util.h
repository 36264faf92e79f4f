// Helpers shared by the window tests.
#ifndef WIN_UTIL_H
#define WIN_UTIL_H

#include <classlib/window.h>

// Dispatches the messages waiting on this thread, for at most ms.
inline void PumpFor(DWORD ms)
{
    DWORD end = ::GetTickCount() + ms;
    MSG msg;
    do {
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&msg);
            ::DispatchMessageA(&msg);
        }
        ::Sleep(1);
    } while ((LONG)(::GetTickCount() - end) < 0);
}

// A top-level window of the library's plain class.
inline BOOL CreateTopLevel(CWnd& wnd, int cx = 300, int cy = 200, DWORD style = WS_OVERLAPPEDWINDOW)
{
    return wnd.CreateEx(0, nullptr, "test", style, 10, 10, cx, cy, nullptr, nullptr);
}

#endif
