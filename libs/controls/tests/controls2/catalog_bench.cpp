// Timings of the image catalogue: inserting 10,000 items (on the window
// thread, and from two workers at once) and painting a full page of
// thumbnails. A program beside the tests, not a test.
#include "harness2.h"
#include <cstdio>

namespace {

// Each timing reads the clock before and after its phase and prints the difference, a total for
// inserts and a mean over the rounds for painting and scrolling. All phases share one catalogue:
// it is emptied and the queue pumped before each later insert phase, and the items the two workers
// leave are what the paint and scroll phases show.
DWORD WINAPI Worker(LPVOID p)
{
    auto* cat = (SampleCatalog*)p;
    // The other worker may insert between the count and the insert; the list only grows here, so
    // the index is still within range.
    for (DWORD i = 0; i < 5000; ++i)
        cat->InsertItem(cat->GetItemCount(), tagKemICItem{0, 0, i}, TRUE);
    return 0;
}

} // namespace

int main()
{
    NoteParent parent(1000, 760);
    SampleCatalog cat;
    cat.CreateKem(CRect(0, 0, 980, 740), &parent, 1, WS_CHILD | WS_VISIBLE);
    Pump();

    LARGE_INTEGER t0 = Now();
    for (DWORD i = 0; i < 10000; ++i)
        cat.InsertItem(cat.GetItemCount(), tagKemICItem{0, 0, i}, FALSE);
    LARGE_INTEGER t1 = Now();
    printf("insert 10000 items, window thread, no redraw: %.1f ms\n", Ms(t0, t1));

    cat.DeleteAllItems(TRUE);
    Pump();
    t0 = Now();
    for (DWORD i = 0; i < 10000; ++i)
        cat.InsertItem(0, tagKemICItem{0, 0, i}, FALSE);
    t1 = Now();
    printf("insert 10000 items at the head, no redraw: %.1f ms\n", Ms(t0, t1));

    cat.DeleteAllItems(TRUE);
    Pump();
    HANDLE threads[2];
    t0 = Now();
    for (HANDLE& h : threads)
        h = CreateThread(nullptr, 0, Worker, &cat, 0, nullptr);
    // A zero timeout only polls, so the window keeps handling messages while the workers insert.
    while (WaitForMultipleObjects(2, threads, TRUE, 0) == WAIT_TIMEOUT)
        Pump();
    Pump();
    t1 = Now();
    for (HANDLE h : threads)
        CloseHandle(h);
    printf("insert 10000 items from two workers with redraw, window pumping: %.1f ms (%d items)\n", Ms(t0, t1),
           cat.GetItemCount());

    // p counts whole rows, so the line printed below adds one for the row cut off at the bottom.
    int n = cat.GetCountPerLine(), p = cat.GetCountPerPage();
    const int rounds = 20;
    t0 = Now();
    for (int i = 0; i < rounds; ++i) {
        cat.Invalidate(FALSE);
        // Paints at once; without it the invalidations would merge into one later paint.
        cat.UpdateWindow();
    }
    t1 = Now();
    printf("paint a full page (%d x %d thumbnails) on screen: %.2f ms per page\n", n, p + 1, Ms(t0, t1) / rounds);

    CRect client;
    cat.GetClientRect(&client);
    Canvas canvas(client.Width(), client.Height(), 0);
    t0 = Now();
    for (int i = 0; i < rounds; ++i)
        cat.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.hdc(), PRF_CLIENT);
    t1 = Now();
    printf("paint a full page into a memory picture: %.2f ms per page\n", Ms(t0, t1) / rounds);

    t0 = Now();
    for (int i = 0; i < rounds; ++i)
        cat.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
    t1 = Now();
    printf("scroll by a page and repaint: %.2f ms per page\n", Ms(t0, t1) / rounds);
    return 0;
}
