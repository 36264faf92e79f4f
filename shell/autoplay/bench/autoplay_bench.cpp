// Start-up through the AutoPlay handler: the time from Drop until the
// launcher shows painted, next to starting "Lumetra Duvuzo.exe" directly
// as launcher_bench does, in the same run.
//   autoplay_bench [runs] [program folder]
// The handler is loaded from the program folder by its path, as COM loads
// a registered in-process server, and its drop target is made before the
// clock starts (the shell holds it before it drops). The program runs once
// at a time: each launcher is closed and its process waited for before
// the next start. The medians of the runs are printed.
#include "paint_watch.h"
#include "autoplay.h"
#include <ole2.h>
#include <string>

namespace {

typedef HRESULT(WINAPI* PFN_GetClassObject)(REFCLSID, REFIID, void**);

// Closes the painted launcher and waits for its process to end.
void CloseLauncher(HWND window, HANDLE process)
{
    if (window)
        PostMessageA(window, WM_CLOSE, 0, 0);
    if (process && WaitForSingleObject(process, 20000) != WAIT_OBJECT_0)
        TerminateProcess(process, 1);
}

double DirectOnce(const std::string& program)
{
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi = {};
    std::string command = "\"" + program + "\\Lumetra Duvuzo.exe\"";
    double start = NowMs();
    if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, program.c_str(), &si, &pi))
        return -1;
    HWND window;
    double shown = WatchPainted(kLauncherProbe, start, "direct", &window);
    CloseLauncher(shown >= 0 ? window : nullptr, pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    return shown;
}

double DropOnce(IDropTarget* target)
{
    POINTL point = {0, 0};
    DWORD effect = DROPEFFECT_COPY;
    double start = NowMs();
    HRESULT hr = target->Drop(nullptr, 0, point, &effect);
    if (hr != S_OK) {
        printf("Drop answered 0x%08lx\n", (unsigned long)hr);
        return -1;
    }
    HWND window;
    double shown = WatchPainted(kLauncherProbe, start, "drop", &window);
    DWORD pid = 0;
    if (window)
        GetWindowThreadProcessId(window, &pid);
    HANDLE process = pid ? OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid) : nullptr;
    CloseLauncher(shown >= 0 ? window : nullptr, process);
    if (process)
        CloseHandle(process);
    return shown;
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? atoi(argv[1]) : 7;
    std::string here = ProgramFolderOf(nullptr);
    char full[MAX_PATH];
    GetFullPathNameA((argc > 2 ? std::string(argv[2]) : here + "\\..\\bin").c_str(), MAX_PATH, full, nullptr);
    std::string program = full;

    CoInitialize(nullptr);
    HMODULE handler = LoadLibraryA((program + "\\AutoPlay.dll").c_str());
    auto getClassObject = handler ? (PFN_GetClassObject)(void*)GetProcAddress(handler, "DllGetClassObject") : nullptr;
    IClassFactory* factory = nullptr;
    IDropTarget* target = nullptr;
    if (!getClassObject || getClassObject(CLSID_KemAutoPlay, IID_IClassFactory, (void**)&factory) != S_OK ||
        factory->CreateInstance(nullptr, IID_IDropTarget, (void**)&target) != S_OK) {
        printf("the handler in %s does not load\n", program.c_str());
        return 1;
    }
    factory->Release();

    // One run of each first, so that Wine and the file cache are warm.
    DirectOnce(program);
    DropOnce(target);
    std::vector<double> direct, drop;
    for (int i = 0; i < runs; ++i) {
        direct.push_back(DirectOnce(program));
        drop.push_back(DropOnce(target));
    }
    PrintRuns("direct start", direct);
    PrintRuns("Drop", drop);
    printf("Drop - direct start: %+.1f ms\n", Median(drop) - Median(direct));
    target->Release();
    CoUninitialize();
    return 0;
}
