// What the browser's benchmark programs share: the clock and running the
// waiting messages.
#ifndef BROWSER_BENCH_UTIL_H
#define BROWSER_BENCH_UTIL_H

#include <windows.h>

// Milliseconds of the performance counter.
inline double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

// Runs every message waiting on this thread.
inline void Pump()
{
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
    }
}

#endif
