// Timings of the movie slider (a thumb step on the screen against a full
// rebuild of its background), the album tab strip's paint and the list
// box's paint with its bar following. A program beside the tests.
#include "harness2.h"
#include <cstdio>
#include <string>

int main()
{
    NoteParent parent(800, 400);
    const int rounds = 400;

    CKemMovieSliderCtrl slider;
    slider.CreateKem(CRect(10, 10, 710, 46), &parent, 1, WS_CHILD | WS_VISIBLE);
    slider.SetRange(0, 1000);
    slider.SetMark(200, 700);
    Pump();
    LARGE_INTEGER t0 = Now();
    for (int i = 0; i < rounds; ++i)
        slider.SetPos(i * 2 + 1, TRUE);
    LARGE_INTEGER t1 = Now();
    printf("movie slider 700 px: thumb step on the screen: %.3f ms\n", Ms(t0, t1) / rounds);
    t0 = Now();
    for (int i = 0; i < rounds / 4; ++i)
        slider.SetMark(200 + i, 700);
    t1 = Now();
    printf("movie slider 700 px: mark moved (background rebuilt, whole repaint): %.3f ms\n", Ms(t0, t1) / (rounds / 4));

    CKemAlbumTabCtrl tab;
    CKemAlbumTabCtrl::tagInfo info = {"Albums", "Calendar", {nullptr, "KEMUIB_ICON28", 28, 28}, 10, 12};
    tab.CreateKem(&info, 10, 60, 400, &parent, 2, WS_CHILD | WS_VISIBLE);
    Pump();
    t0 = Now();
    for (int i = 0; i < rounds / 4; ++i) {
        tab.Invalidate(TRUE);
        tab.UpdateWindow();
    }
    t1 = Now();
    printf("album tab strip 400 px: paint: %.3f ms\n", Ms(t0, t1) / (rounds / 4));

    CKemListBox list;
    list.CreateKem(CRect(10, 100, 310, 390), &parent, 3, WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT);
    for (int i = 0; i < 1000; ++i)
        list.AddString(("item " + std::to_string(i)).c_str());
    Pump();
    const int pages = 40;   // all of them move: the list is 50 pages long
    t0 = Now();
    for (int i = 0; i < pages; ++i) {
        list.SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
        list.UpdateWindow();
    }
    t1 = Now();
    printf("list box, 1000 items: page down with repaint and bar following: %.3f ms (top item %d)\n",
           Ms(t0, t1) / pages, list.GetTopIndex());
    return 0;
}
