// The clock of the browser's benchmark programs.
#ifndef BROWSER_BENCH_CLOCK_H
#define BROWSER_BENCH_CLOCK_H

#include <windows.h>

// Milliseconds of the performance counter.
inline double Now()
{
    LARGE_INTEGER f, c;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return (double)c.QuadPart * 1000.0 / (double)f.QuadPart;
}

#endif
