// Print benchmark: one picture on an A4 page of the PDF queue through the
// print job (from Print to the end of the document), repeated, with the
// fastest and the median time. Usage: hardcopy_bench.exe PICTURE [RUNS]
#include "../tests/testmode.h"
#include <printjob.h>
#include <stdio.h>
#include <stdlib.h>
#include <algorithm>
#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2) {
        fprintf(stderr, "usage: hardcopy_bench PICTURE [RUNS]\n");
        return 2;
    }
    int runs = argc > 2 ? atoi(argv[2]) : 3;
    if (!WaitForDefaultPrinter()) {
        fprintf(stderr, "no default printer\n");
        return 1;
    }
    CTestPrintFrame frame;
    CTestHost host;
    CTestPageWnd page(1, TRUE, &frame);
    frame.SetPageWnd(&page);
    host.Place(&page, 500, 700);
    page.SetOrientation(DMORIENT_PORTRAIT);
    if (!frame.SelectPrinter(TRUE) || !frame.ReadPrinterCaps()) {
        fprintf(stderr, "the printer's page cannot be read\n");
        return 1;
    }
    CStringList list;
    list.AddTail(argv[1]);
    LARGE_INTEGER f, a, b;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&a);
    if (page.AddFiles(list, 0, -1) != 1) {
        fprintf(stderr, "the picture cannot be added\n");
        return 1;
    }
    QueryPerformanceCounter(&b);
    printf("adding the picture (decode, preview): %.0f ms\n", (b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        // The wall clock at the start, for a script that waits for the
        // spooler's document.
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        ULONGLONG t = ((ULONGLONG)now.dwHighDateTime << 32 | now.dwLowDateTime) / 10000 - 11644473600000ULL;
        printf("print %d started at %llu ms after 1970\n", i + 1, t);
        QueryPerformanceCounter(&a);
        BOOL ok = frame.Print();
        QueryPerformanceCounter(&b);
        if (!ok || !frame.m_errors.empty()) {
            fprintf(stderr, "the print failed\n");
            return 1;
        }
        times.push_back((b.QuadPart - a.QuadPart) * 1000.0 / f.QuadPart);
    }
    std::sort(times.begin(), times.end());
    printf("print to the end of the document: fastest %.0f ms, median %.0f ms (%d runs)\n", times.front(),
           times[times.size() / 2], runs);
    frame.SetPageWnd(nullptr);
    return 0;
}
