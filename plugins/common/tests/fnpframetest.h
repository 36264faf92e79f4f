// What the function plug-ins' window tests and benchmarks share: a visible
// host window to own the plug-in's frame, the frame of a class that this
// thread shows, and waiting for a condition while the thread's messages go
// on. Headers only.
#ifndef FNPFRAMETEST_H
#define FNPFRAMETEST_H

#include <classlib/core.h>
#include <functional>

inline CWnd& FnpTestHost()
{
    static CWnd* host = [] {
        auto* h = new CWnd;
        h->CreateEx(0, AfxRegisterWndClass(0), "host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr);
        return h;
    }();
    return *host;
}

// The window of class Frame among this thread's top-level windows, or null.
template <class Frame>
Frame* FnpFindThreadFrame()
{
    struct Finder {
        Frame* frame = nullptr;
        static BOOL CALLBACK Each(HWND wnd, LPARAM p)
        {
            if (auto* f = dynamic_cast<Frame*>(CWnd::FromHandlePermanent(wnd)))
                ((Finder*)p)->frame = f;
            return TRUE;
        }
    } finder;
    EnumThreadWindows(GetCurrentThreadId(), Finder::Each, (LPARAM)&finder);
    return finder.frame;
}

// Calls `pump` (the thread's messages for a few milliseconds) until `cond`
// holds; false when `ms` went by first (a hang guard, not a time to meet).
template <class Pump>
bool FnpPumpUntil(const std::function<bool()>& cond, DWORD ms, Pump pump)
{
    DWORD start = GetTickCount();
    while (!cond()) {
        if (GetTickCount() - start > ms)
            return false;
        pump();
    }
    return true;
}

#endif
