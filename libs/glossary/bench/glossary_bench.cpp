// Speed of the glossary: loading both tables, and lookups in the three
// forms on one and on four threads. Run: wine glossary_bench.exe
#include <classlib/core.h>
#include <kemgloss.h>
#include <stdio.h>
#include <thread>
#include <vector>

namespace {

const UINT kIds[] = {10079, 20071, 20378, 10022, 30100, 20160, 10132, 20585, 30209, 20370};
const int kIdCount = sizeof(kIds) / sizeof(kIds[0]);

double Seconds(LARGE_INTEGER from, LARGE_INTEGER to)
{
    // Ticks per second of the performance counter; dividing as double keeps the fractions of a
    // second.
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(to.QuadPart - from.QuadPart) / f.QuadPart;
}

// The whole run of f is timed once, so the caller divides by its own number of repetitions.
template <class F> double Time(F f)
{
    LARGE_INTEGER a, b;
    QueryPerformanceCounter(&a);
    f();
    QueryPerformanceCounter(&b);
    return Seconds(a, b);
}

void LookupsCString(int n)
{
    // One string serves the whole run and belongs to this call, so threads running this function
    // share the glossary but no output buffer.
    CString s;
    for (int i = 0; i < n; ++i)
        KemGetString(kIds[i % kIdCount], s);
}

} // namespace

int main()
{
    const int loads = 200;
    // Each reset drops the loaded glossary and loads it anew. The last one stays loaded, so the
    // lookups below do not pay for a first load.
    double t = Time([] { for (int i = 0; i < loads; ++i) KemGlossReset(); });
    printf("load both tables:          %8.1f us\n", t / loads * 1e6);

    const int n = 2000000;
    t = Time([] { LookupsCString(n); });
    // Seconds over calls, in nanoseconds: 0.4 s for 2000000 calls prints 200.0.
    printf("KemGetString(CString&):    %8.1f ns/call  (1 thread)\n", t / n * 1e9);

    char buf[256];
    t = Time([&] { for (int i = 0; i < n; ++i) KemGetString(kIds[i % kIdCount], buf, 256); });
    printf("KemGetString(char*):       %8.1f ns/call  (1 thread)\n", t / n * 1e9);

    WORD wbuf[256];
    t = Time([&] { for (int i = 0; i < n; ++i) KemGetString(kIds[i % kIdCount], wbuf, 256); });
    printf("KemGetString(WORD*):       %8.1f ns/call  (1 thread)\n", t / n * 1e9);

    // Starting and joining the threads is part of the measured time.
    t = Time([] {
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([] { LookupsCString(n); });
        for (auto& th : threads)
            th.join();
    });
    // Divided by the calls of one thread, not of all four: with perfect scaling the figure equals
    // the single-thread one, and waiting on the lock raises it.
    printf("KemGetString(CString&):    %8.1f ns/call  (4 threads, %d calls each, wall %.2f s)\n",
           t / n * 1e9, n, t);
    t = Time([] {
        std::vector<std::thread> threads;
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([] {
                // Each thread fills its own buffer.
                WORD w[256];
                for (int k = 0; k < n; ++k)
                    KemGetString(kIds[k % kIdCount], w, 256);
            });
        for (auto& th : threads)
            th.join();
    });
    printf("KemGetString(WORD*):       %8.1f ns/call  (4 threads, %d calls each, wall %.2f s)\n",
           t / n * 1e9, n, t);
    // Runs after the threads are joined, so no lookup can load the glossary again behind it.
    KemGlossExit();
    return 0;
}
