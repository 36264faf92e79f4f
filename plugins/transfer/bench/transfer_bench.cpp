// Sorts the pictures of a card into the calendar with the transfer worker
// of the source catalogue and prints how long the run took, from the start
// to its end message (the end dialog answered at once), then how long the
// shooting dates of the same files take to read one after another (open,
// head, date, close), as a run does for each picture it dates.
// usage: transfer_bench.exe CARD_FOLDER CALENDAR_ROOT [DATING_MODE]
// (1, the calendar, by default; 0 copies flat into the folder)
#include "xfrthread.h"
#include <stdio.h>
#include <vector>

namespace {

class BenchCatalog : public CSourceCatalogCtrl {
public:
    int result = 1000, done = 0;
    bool finished = false;
    void ShowTransferError(int) override {}
    void OnTransferDone(int r, int d) override
    {
        result = r;
        done = d;
        finished = true;
        CSourceCatalogCtrl::OnTransferDone(r, d);
    }

protected:
    int WaitEndChoice() override { return 1; }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: transfer_bench.exe CARD_FOLDER CALENDAR_ROOT\n");
        return 2;
    }
    CString card = argv[1], calendar = argv[2];
    CoInitialize(nullptr);
    CWnd host;
    host.CreateEx(0, AfxRegisterWndClass(0), "transfer", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr);
    BenchCatalog catalog;
    catalog.CreateKem(CRect(0, 0, 200, 100), &host, 1, WS_CHILD);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(card + "\\*.JPG", &fd);
    int count = 0;
    if (h != INVALID_HANDLE_VALUE) {
        do
            count += catalog.AddData(card + "\\" + fd.cFileName, 0) ? 1 : 0;
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    CreateDirectoryA(calendar, nullptr);
    LARGE_INTEGER f, t0, t1;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t0);
    int mode = argc > 3 ? atoi(argv[3]) : 1;
    if (!catalog.StartTransfer(calendar, FALSE, mode)) {
        fprintf(stderr, "the transfer of %d pictures did not start (window %p)\n", count, (void*)catalog.m_hWnd);
        return 1;
    }
    MSG msg;
    while (!catalog.finished && GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    QueryPerformanceCounter(&t1);
    printf("transfer of %d pictures into the calendar: %lld ms (result %d, %d done)\n", count,
           (t1.QuadPart - t0.QuadPart) * 1000 / f.QuadPart, catalog.result, catalog.done);
    std::vector<CString> files;
    h = FindFirstFileA(card + "\\*.JPG", &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do
            files.push_back(card + "\\" + fd.cFileName);
        while (FindNextFileA(h, &fd));
        FindClose(h);
    }
    int dated = 0;
    QueryPerformanceCounter(&t0);
    for (const CString& file : files)
        dated += CSourceCatalogCtrl::ReadShootingDate(file).IsEmpty() ? 0 : 1;
    QueryPerformanceCounter(&t1);
    printf("shooting dates of %d pictures: %lld us (%d dated)\n", (int)files.size(),
           (t1.QuadPart - t0.QuadPart) * 1000000 / f.QuadPart, dated);
    catalog.DestroyWindow();
    host.DestroyWindow();
    return catalog.result == 0 && catalog.done == count ? 0 : 1;
}
