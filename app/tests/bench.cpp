// Start-up timing: the time from starting "Lumetra Duvuzo.exe" until its
// launcher shows painted on the screen, next to the time a bare Win32
// program takes to show its one painted window, in the same run.
//   launcher_bench [runs] [program folder...]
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
    std::vector<std::string> programs;
    for (int i = 2; i < argc; ++i)
        programs.push_back(argv[i]);
    if (programs.empty())
        programs.push_back(here + "\\..\\bin");
    // The bare window first, then the program from each folder given (to
    // set builds side by side in one run).
    std::vector<Target> targets = {
        {"bare window", "\"" + here + "\\bare_window.exe\"", here, {"BareWindow", nullptr, {400, 280}, White}},
    };
    std::vector<std::string> names;
    for (size_t i = 0; i < programs.size(); ++i)
        names.push_back(programs.size() == 1 ? "launcher" : "launcher " + std::to_string(i + 1));
    for (size_t i = 0; i < programs.size(); ++i)
        targets.push_back({names[i].c_str(), "\"" + programs[i] + "\\Lumetra Duvuzo.exe\"", programs[i], kLauncherProbe});
    // One run of each first, so that Wine and the file cache are warm.
    for (const Target& t : targets)
        RunOnce(t);
    std::vector<std::vector<double>> times(targets.size());
    for (int i = 0; i < runs; ++i)
        for (size_t k = 0; k < targets.size(); ++k)
            times[k].push_back(RunOnce(targets[k]));
    for (size_t k = 0; k < targets.size(); ++k)
        PrintRuns(targets[k].name, times[k]);
    double bare = Median(times[0]);
    for (size_t k = 1; k < targets.size(); ++k) {
        double launcher = Median(times[k]);
        if (bare > 0 && launcher > 0)
            printf("%s / bare window: %.2f\n", targets[k].name, launcher / bare);
    }
    return 0;
}
