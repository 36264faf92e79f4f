// Measures what every media call pays in the manager: the plug-in call
// lock, routing a handle among many open ones, judging a file by its
// extension, and taking and releasing the supervisor. Runs with the test
// plug-ins beside it: plgbench [iterations]
#include <plghub1.h>
#include <stdio.h>
#include <stdlib.h>
#include <thread>
#include <vector>

static double Now()
{
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return (double)t.QuadPart / (double)f.QuadPart;
}

template <class F>
static void Measure(const char* lpszWhat, int nIterations, F f)
{
    double dStart = Now();
    // The index goes to f so that it can vary its work, and the cost of calling f is part of the
    // figure.
    for (int i = 0; i < nIterations; i++)
        f(i);
    double dNs = (Now() - dStart) * 1e9 / nIterations;
    printf("%-52s %9.0f ns per call\n", lpszWhat, dNs);
}

int main(int argc, char** argv)
{
    int n = argc > 1 ? atoi(argv[1]) : 200000;
    // Started before GetInstance, so creating the supervisor counts as part of the loading time.
    double dStart = Now();
    CPlgSupervisor* pSupervisor = CPlgSupervisor::GetInstance();
    pSupervisor->InitPluginManager();
    CMediaImportPlgMgr* pImport = pSupervisor->GetMediaImportPlgMgrPtr(INFINITE);
    printf("%-52s %9.2f ms\n", "loading the media plug-ins", (Now() - dStart) * 1e3);

    HANDLE hLock = GetPlgCallLock();
    // One wait takes the semaphore and one release gives the count back, so each round leaves the
    // lock free for the next.
    Measure("plug-in call lock, taken and given back", n, [&](int) {
        WaitForSingleObject(hLock, INFINITE);
        ReleaseSemaphore(hLock, 1, nullptr);
    });
    Measure("IsSupported by extension (0x8007)", n, [&](int) {
        pImport->IsSupported(0x8007, "X:\\DCIM\\100CAMERA\\PICT0001.TSA", nullptr, 0);
    });
    Measure("IsSupported asking the plug-ins (0x0007)", n / 10, [&](int) {
        pImport->IsSupported(7, "X:\\DCIM\\100CAMERA\\PICT0001.tss", nullptr, 0);
    });

    for (int nOpen : {1, 64, 1024}) {
        std::vector<void*> handles;
        for (int i = 0; i < nOpen; i++)
            handles.push_back(pImport->OpenImage("X:\\bench.tsa", nullptr, 0));
        char szWhat[80];
        snprintf(szWhat, sizeof(szWhat), "routed GetImageInfo, %d handles open", nOpen);
        PLGIIP_IMAGEINFO info;
        // Goes through the handles in turn: with 64 open, call 64 is back at the first. Opening
        // and closing them stays outside the measured time.
        Measure(szWhat, n, [&](int i) { pImport->GetImageInfo(handles[i % nOpen], &info); });
        for (void* h : handles)
            pImport->CloseImage(h);
    }

    PLGIIP_IMAGEINFO info;
    void* hImage = pImport->OpenImage("X:\\bench.tsa", nullptr, 0);
    double dTwo = Now();
    // Each thread makes half of the calls on the same handle. The elapsed time is divided by n,
    // the total of both: with 200000, each thread makes 100000.
    auto work = [&] {
        for (int i = 0; i < n / 2; i++)
            pImport->GetImageInfo(hImage, &info);
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    printf("%-52s %9.0f ns per call\n", "routed GetImageInfo, two threads at once",
           (Now() - dTwo) * 1e9 / n);
    pImport->CloseImage(hImage);

    // The reference taken at the start is still held, so these pairs do not unload the plug-ins;
    // that is timed last, by the final Release.
    Measure("GetInstance and Release of a held supervisor", n, [&](int) {
        CPlgSupervisor::GetInstance()->Release();
    });
    dStart = Now();
    pSupervisor->Release();
    printf("%-52s %9.2f ms\n", "unloading the media plug-ins", (Now() - dStart) * 1e3);
    return 0;
}
