// Start-up timing: the time from starting "Lumetra Duvuzo.exe" until its
// launcher shows painted on the screen, next to the time a bare Win32
// program takes to show its one painted window, in the same run.
//   launcher_bench [runs] [program folder]
// Each program is started, watched until a pixel of its window shows its
// own colour, closed, and waited for; the median of the runs is printed.
#include <windows.h>
#include <algorithm>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

double Now()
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

struct Target {
    const char* name;
    std::string command;
    std::string folder;
    const char* windowClass;
    const char* title;      // null: any
    POINT probe;            // client point whose colour shows the paint
    bool (*painted)(COLORREF);
};

bool Teal(COLORREF c)
{
    return GetGValue(c) > 100 && GetBValue(c) > 100 && GetRValue(c) < 60;
}

bool White(COLORREF c)
{
    return c == RGB(255, 255, 255);
}

// Milliseconds until the window shows painted, or -1.
double RunOnce(const Target& t)
{
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::string command = t.command;
    double start = Now();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, t.folder.c_str(), &si, &pi))
        return -1;
    double shown = -1, visible = -1;
    HDC screen = GetDC(nullptr);
    while (Now() - start < 20000) {
        HWND hwnd = FindWindowA(t.windowClass, t.title);
        if (hwnd && IsWindowVisible(hwnd)) {
            if (visible < 0)
                visible = Now() - start;
            POINT p = t.probe;
            ClientToScreen(hwnd, &p);
            if (t.painted(GetPixel(screen, p.x, p.y))) {
                shown = Now() - start;
                PostMessageA(hwnd, WM_CLOSE, 0, 0);
                break;
            }
        }
        Sleep(1);
    }
    ReleaseDC(nullptr, screen);
    if (getenv("KEM_BENCH_VERBOSE"))
        printf("  %s: visible after %.0f ms, painted after %.0f ms\n", t.name, visible, shown);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return shown;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 7;
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string here(exe, strrchr(exe, '\\'));
    std::string program = argc > 2 ? argv[2] : here + "\\..\\bin";
    Target targets[] = {
        {"bare window", "\"" + here + "\\bare_window.exe\"", here, "BareWindow", nullptr, {400, 280}, White},
        {"launcher", "\"" + program + "\\Lumetra Duvuzo.exe\"", program, "#32770", nullptr, {60, 20}, Teal},
    };
    // One run of each first, so that Wine and the file cache are warm.
    for (const Target& t : targets)
        RunOnce(t);
    std::vector<double> times[2];
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < 2; ++k)
            times[k].push_back(RunOnce(targets[k]));
    for (int k = 0; k < 2; ++k) {
        std::vector<double> sorted = times[k];
        std::sort(sorted.begin(), sorted.end());
        printf("%-12s median %7.1f ms (%.0f-%.0f) over %d runs (", targets[k].name, Median(times[k]), sorted.front(),
               sorted.back(), runs);
        for (double t : times[k])
            printf(" %.0f", t);
        printf(" )\n");
    }
    double bare = Median(times[0]), launcher = Median(times[1]);
    if (bare > 0 && launcher > 0)
        printf("launcher / bare window: %.2f\n", launcher / bare);
    return 0;
}
