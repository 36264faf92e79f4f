// Start-up timing shared by the benchmark programs: a millisecond clock,
// and watching for a program's window until a pixel of it shows its own
// colour (the moment the user sees it painted).
#ifndef KEM_PAINT_WATCH_H
#define KEM_PAINT_WATCH_H

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

// Milliseconds on the performance counter.
inline double NowMs()
{
    static LARGE_INTEGER f = [] {
        LARGE_INTEGER v;
        QueryPerformanceFrequency(&v);
        return v;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart * 1000.0 / f.QuadPart;
}

// The window to watch and how its paint shows.
struct PaintProbe {
    const char* windowClass;
    const char* title;      // null: any
    POINT probe;            // client point whose colour shows the paint
    bool (*painted)(COLORREF);
};

// The launcher: the teal of its background at client point (60, 20).
inline bool LauncherTeal(COLORREF c)
{
    return GetGValue(c) > 100 && GetBValue(c) > 100 && GetRValue(c) < 60;
}
const PaintProbe kLauncherProbe = {"#32770", nullptr, {60, 20}, LauncherTeal};

// Milliseconds from `start` until a visible window of the probe shows
// painted, or -1 after 20 s; the window in *window (null when none
// showed). A non-empty KEM_BENCH_VERBOSE prints the time until the window
// was visible too, under `name`.
inline double WatchPainted(const PaintProbe& p, double start, const char* name, HWND* window)
{
    double shown = -1, visible = -1;
    HDC screen = GetDC(nullptr);
    *window = nullptr;
    while (NowMs() - start < 20000) {
        HWND hwnd = FindWindowA(p.windowClass, p.title);
        if (hwnd && IsWindowVisible(hwnd)) {
            *window = hwnd;
            if (visible < 0)
                visible = NowMs() - start;
            POINT point = p.probe;
            ClientToScreen(hwnd, &point);
            if (p.painted(GetPixel(screen, point.x, point.y))) {
                shown = NowMs() - start;
                break;
            }
        }
        Sleep(1);
    }
    ReleaseDC(nullptr, screen);
    const char* verbose = getenv("KEM_BENCH_VERBOSE");
    if (verbose && *verbose)
        printf("  %s: visible after %.0f ms, painted after %.0f ms\n", name, visible, shown);
    return shown;
}

// The folder of the running program, without a trailing backslash.
inline std::string ProgramFolderOf(HMODULE module)
{
    char path[MAX_PATH] = "";
    GetModuleFileNameA(module, path, MAX_PATH);
    const char* slash = strrchr(path, '\\');
    return std::string(path, slash ? (size_t)(slash - path) : 0);
}

// The median of the runs (-1 when there are none).
inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

// One line of a benchmark's result: the median, the range and every run.
inline void PrintRuns(const char* name, const std::vector<double>& times)
{
    if (times.empty())
        return;
    auto range = std::minmax_element(times.begin(), times.end());
    printf("%-12s median %7.1f ms (%.0f-%.0f) over %d runs (", name, Median(times), *range.first, *range.second,
           (int)times.size());
    for (double t : times)
        printf(" %.0f", t);
    printf(" )\n");
}

#endif
