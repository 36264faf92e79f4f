// Start-up timing: the time from starting "Lumetra Duvuzo.exe" until its
// launcher shows painted on the screen, next to the time a bare Win32
// program takes to show its one painted window, in the same run.
//   launcher_bench [runs] [program folder]
// Each program is started, watched until a pixel of its window shows its
// own colour, closed, and waited for; the median of the runs is printed.
#include "paint_watch.h"
#include <string>

namespace {

struct Target {
    const char* name;
    std::string command;
    std::string folder;
    PaintProbe probe;
};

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
    double start = NowMs();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, t.folder.c_str(), &si, &pi))
        return -1;
    HWND window;
    double shown = WatchPainted(t.probe, start, t.name, &window);
    if (shown >= 0)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(pi.hProcess, 1);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return shown;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 7;
    std::string here = ProgramFolderOf(nullptr);
    std::string program = argc > 2 ? argv[2] : here + "\\..\\bin";
    Target targets[] = {
        {"bare window", "\"" + here + "\\bare_window.exe\"", here, {"BareWindow", nullptr, {400, 280}, White}},
        {"launcher", "\"" + program + "\\Lumetra Duvuzo.exe\"", program, kLauncherProbe},
    };
    // One run of each first, so that Wine and the file cache are warm.
    for (const Target& t : targets)
        RunOnce(t);
    std::vector<double> times[2];
    for (int i = 0; i < runs; ++i)
        for (int k = 0; k < 2; ++k)
            times[k].push_back(RunOnce(targets[k]));
    for (int k = 0; k < 2; ++k)
        PrintRuns(targets[k].name, times[k]);
    double bare = Median(times[0]), launcher = Median(times[1]);
    if (bare > 0 && launcher > 0)
        printf("launcher / bare window: %.2f\n", launcher / bare);
    return 0;
}
