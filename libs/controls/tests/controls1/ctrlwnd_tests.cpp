// The control base: scroll bar operations, the client rule, the thumb's
// geometry, presses and drags turned into scroll messages, the clip region
// and what the window shows.
#include <gtest/gtest.h>
#include "harness.h"

namespace {

// A control that records the scroll messages its bars send it.
struct RecordingCtrl : CKemCtrlWnd {
    std::vector<Sent> sent;
    // The message is recorded before the base class handles it, so the list keeps the order of
    // arrival even if handling one message sends another. Passing it on keeps the normal behaviour
    // under test.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_VSCROLL || message == WM_HSCROLL)
            sent.push_back({message, wParam, lParam});
        return CKemCtrlWnd::WindowProc(message, wParam, lParam);
    }
};

struct Framed {
    RecordingParent& parent = Parent();
    RecordingCtrl ctrl;
    // The width and height are those of the whole window, frame and bars included. In bars, bit 1
    // shows the vertical bar and bit 2 the horizontal one, so 3 shows both. Frame style and bars
    // are set before the window is created, so its first layout already counts them. Both ranges
    // become 0 to 100, the values the geometry and drag tests calculate with.
    explicit Framed(DWORD frameStyle, int w = 100, int h = 200, DWORD bars = 0)
    {
        ctrl.SetFrameStyle(frameStyle);
        if (bars & 1)
            ctrl.KemScrollBarShow(SB_VERT, TRUE);
        if (bars & 2)
            ctrl.KemScrollBarShow(SB_HORZ, TRUE);
        RECT r = {10, 10, 10 + w, 10 + h};
        ctrl.CreateKem(r, &parent, 100, WS_CHILD | WS_VISIBLE);
        ctrl.KemScrollBarEnable(SB_BOTH, ESB_ENABLE_BOTH);
        ctrl.KemScrollBarSetRange(SB_VERT, 0, 100, FALSE);
        ctrl.KemScrollBarSetRange(SB_HORZ, 0, 100, FALSE);
        Pump();
    }
};

}  // namespace

TEST(ScrollBarOps, ClampingAndBadBars)
{
    CKemCtrlWnd c;   // the operations work before the window exists
    EXPECT_TRUE(c.KemScrollBarSetRange(SB_VERT, 10, 50, FALSE));
    EXPECT_EQ(c.KemScrollBarGetPos(SB_VERT), 10);
    // The return value is the old position, 10. The requested 80 is clamped to 50, yet the track
    // position read below keeps the unclamped 80.
    EXPECT_EQ(c.KemScrollBarSetPos(SB_VERT, 80, FALSE), 10);
    EXPECT_EQ(c.KemScrollBarGetPos(SB_VERT), 50);
    SCROLLINFO si = {sizeof si, SIF_TRACKPOS};
    ASSERT_TRUE(c.KemScrollBarGetInfo(SB_VERT, &si));
    EXPECT_EQ(si.nTrackPos, 80);
    si.fMask = SIF_POS | SIF_RANGE;
    si.nPos = 500;
    si.nMin = 0;
    si.nMax = 20;
    EXPECT_EQ(c.KemScrollBarSetInfo(SB_VERT, &si, FALSE), 0);
    EXPECT_EQ(c.KemScrollBarGetPos(SB_VERT), 500) << "SetInfo does not clamp";
    // Setting a range clamps again: the 500 left by SetInfo comes down to 30.
    EXPECT_TRUE(c.KemScrollBarSetRange(SB_VERT, 0, 30, FALSE));
    EXPECT_EQ(c.KemScrollBarGetPos(SB_VERT), 30);

    EXPECT_FALSE(c.KemScrollBarGetInfo(2, &si));
    EXPECT_EQ(c.KemScrollBarSetPos(7, 3, FALSE), 0);
    // SB_BOTH is accepted for enabling and disabling, but a range has to name one bar.
    EXPECT_FALSE(c.KemScrollBarSetRange(SB_BOTH, 0, 3, FALSE));
    // Arrows cannot be disabled singly; a bar is enabled or disabled as a whole.
    EXPECT_FALSE(c.KemScrollBarEnable(SB_VERT, ESB_DISABLE_LTUP));
    EXPECT_TRUE(c.KemScrollBarEnable(SB_BOTH, ESB_DISABLE_BOTH));
    EXPECT_FALSE(c.GetBar(SB_VERT)->IsEnabled());
    // Both setters return the previous value: style 0 here, and -1 below for a colour not yet set.
    EXPECT_EQ(c.SetFrameStyle(KEMFS_FLATBORDER), 0u);
    EXPECT_EQ(c.SetInternalColor(0xFFFFFF), -1);
    EXPECT_EQ(c.GetInternalColor(), 0xFFFFFF);
}

TEST(ScrollBarOps, ClientRuleForEachFrameStyle)
{
    // The window is 100 by 200. The flat border takes 7 pixels a side, and a bar takes 20 more:
    // 100 - 20 - 7 = 73. KEMFS_INNERBARS leaves the client as it is and moves the bars inside the
    // border, from 80..100 to 73..93. With both bars shown, each stops 20 pixels short of the
    // shared corner. The drop button takes 9 pixels from the right of the edit face, 89 to 80.
    struct Case {
        DWORD style, bars;
        RECT client;   // in window coordinates
        RECT vbar, hbar;
    } cases[] = {
        {0, 0, {0, 0, 100, 200}, {}, {}},
        {KEMFS_FLATBORDER, 0, {7, 7, 93, 193}, {}, {}},
        {KEMFS_FLATBORDER, 1, {7, 7, 73, 193}, {80, 0, 100, 200}, {}},
        {KEMFS_FLATBORDER, 3, {7, 7, 73, 173}, {80, 0, 100, 180}, {0, 180, 80, 200}},
        {KEMFS_FLATBORDER | KEMFS_INNERBARS, 3, {7, 7, 73, 173}, {73, 7, 93, 173}, {7, 173, 73, 193}},
        {KEMFS_EDITFACE, 0, {12, 2, 89, 198}, {}, {}},
        {KEMFS_EDITFACE | KEMFS_DROPBUTTON, 0, {12, 2, 80, 198}, {}, {}},
    };
    for (const Case& c : cases) {
        Framed f(c.style, 100, 200, c.bars);
        RECT client, wr;
        f.ctrl.GetClientRect(&client);
        // Both corners go to screen coordinates, and taking off the window's corner then gives
        // window coordinates, as in the table.
        f.ctrl.ClientToScreen(&client);
        f.ctrl.GetWindowRect(&wr);
        OffsetRect(&client, -wr.left, -wr.top);
        EXPECT_TRUE(EqualRect(&client, &c.client)) << std::hex << c.style << " bars " << c.bars << ": "
                                                   << std::dec << client.left << "," << client.top << ","
                                                   << client.right << "," << client.bottom;
        EXPECT_TRUE(EqualRect(&f.ctrl.GetBar(SB_VERT)->GetBarRect(), &c.vbar)) << std::hex << c.style;
        EXPECT_TRUE(EqualRect(&f.ctrl.GetBar(SB_HORZ)->GetBarRect(), &c.hbar)) << std::hex << c.style;
    }
}

TEST(ScrollBarOps, ThumbGeometry)
{
    Framed f(0, 100, 200, 1);
    CKemScrollBar* bar = f.ctrl.GetBar(SB_VERT);
    // The track runs from 20 to 181. For 0 to 100 the thumb is 86 pixels long, which leaves 161 -
    // 86 = 75 pixels for 101 values. Position 50 starts at 20 + 50 * 75 / 101 = 57, and position
    // 100 at 20 + 74 = 94, one pixel short of the track's end.
    struct Case {
        int min, max, pos, top, bottom;
    } cases[] = {
        {0, 100, 50, 57, 143},     // track 161: u = 161 / 300
        {0, 100, 0, 20, 106},
        {0, 100, 100, 94, 180},
        {5, 5, 5, 20, 181},        // an empty range fills the track
        {0, 10000, 0, 20, 41},     // raised to the 21-pixel minimum
    };
    for (const Case& c : cases) {
        // The range goes first because SetPos clamps to the range in force.
        f.ctrl.KemScrollBarSetRange(SB_VERT, c.min, c.max, FALSE);
        f.ctrl.KemScrollBarSetPos(SB_VERT, c.pos, FALSE);
        RECT r;
        // Part 4 is the thumb; parts 0 and 1, read below, are the first and second arrow.
        ASSERT_TRUE(bar->GetPartRect(4, &r));
        EXPECT_EQ(r.top, c.top) << c.max << " " << c.pos;
        EXPECT_EQ(r.bottom, c.bottom) << c.max << " " << c.pos;
    }
    RECT r;
    bar->GetPartRect(0, &r);
    EXPECT_EQ(r.bottom - r.top, 20);
    bar->GetPartRect(1, &r);
    EXPECT_EQ(r.top, 181);
    EXPECT_EQ(bar->HitTest({90, 5}), SB_LINEUP);
    EXPECT_EQ(bar->HitTest({90, 195}), SB_LINEDOWN);
    // The loop left a range of 10000. Back at 0 to 100 and position 50 the thumb covers 57 to 143,
    // so rows 30, 100 and 160 lie above, on and below it.
    f.ctrl.KemScrollBarSetRange(SB_VERT, 0, 100, FALSE);
    f.ctrl.KemScrollBarSetPos(SB_VERT, 50, FALSE);
    EXPECT_EQ(bar->HitTest({90, 30}), SB_PAGEUP);
    EXPECT_EQ(bar->HitTest({90, 100}), SB_THUMBPOSITION);
    EXPECT_EQ(bar->HitTest({90, 160}), SB_PAGEDOWN);
    EXPECT_EQ(bar->HitTest({50, 100}), -1);
}

TEST(ScrollBarMouse, ArrowPressAndThumbDrag)
{
    Framed f(0, 100, 200, 1);
    f.ctrl.KemScrollBarSetPos(SB_VERT, 50, FALSE);
    RECT wr;
    f.ctrl.GetWindowRect(&wr);
    // Non-client messages carry screen coordinates, while moves and releases carry client ones.
    // Without a frame the client area starts at the window's corner, so the same numbers serve for
    // both.
    auto screen = [&](int x, int y) { return Pt(wr.left + x, wr.top + y); };
    // a press on the first arrow: the line code at once, the end on release
    f.ctrl.SendMessage(WM_NCLBUTTONDOWN, HTVSCROLL, screen(90, 5));
    EXPECT_EQ(f.ctrl.GetBar(SB_VERT)->GetPressedPart(), SB_LINEUP);
    f.ctrl.SendMessage(WM_LBUTTONUP, 0, Pt(90, 5));
    // The low word is the scroll code and the high word the position. The bar only reports: the
    // position is still 50 after the line code, as the drag below shows.
    std::vector<Sent> want = {{WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 50), 0}, {WM_VSCROLL, SB_ENDSCROLL, 0}};
    EXPECT_EQ(f.ctrl.sent, want);
    EXPECT_EQ(GetCapture(), nullptr);

    // a thumb drag: 30 pixels of a 75-pixel room over a span of 101
    f.ctrl.sent.clear();
    // Row 60 is on the thumb, which starts at 57. Moving 30 pixels gives 30 * 101 / 75 = 40 steps,
    // so 50 becomes 90. The move to row 500 goes far past the track and stops at the maximum, 100.
    f.ctrl.SendMessage(WM_SYSCOMMAND, SC_VSCROLL, screen(90, 60));
    f.ctrl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(90, 90));
    f.ctrl.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(90, 500));
    f.ctrl.SendMessage(WM_LBUTTONUP, 0, Pt(90, 500));
    want = {{WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0},
            {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 90), 0},
            {WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 100), 0},
            {WM_VSCROLL, SB_ENDSCROLL, 0}};
    EXPECT_EQ(f.ctrl.sent, want);

    // a disabled bar ignores presses; a hidden one is not there at all
    f.ctrl.sent.clear();
    f.ctrl.KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
    f.ctrl.SendMessage(WM_NCLBUTTONDOWN, HTVSCROLL, screen(90, 5));
    EXPECT_TRUE(f.ctrl.sent.empty());
    f.ctrl.KemScrollBarShow(SB_VERT, FALSE);
    EXPECT_NE(f.ctrl.SendMessage(WM_NCHITTEST, 0, screen(90, 5)), HTVSCROLL);
}

TEST(ScrollBarMouse, AutoRepeatWhileHeldOnTheArrow)
{
    Framed f(0, 100, 200, 1);
    RECT wr;
    f.ctrl.GetWindowRect(&wr);
    POINT old;
    GetCursorPos(&old);
    // The real cursor has to be on the lower arrow, as the message's coordinates alone would not
    // keep the repeat going. The old place is restored after the release.
    SetCursorPos(wr.left + 90, wr.top + 195);   // the repeat looks where the cursor is
    f.ctrl.SendMessage(WM_NCLBUTTONDOWN, HTVSCROLL, Pt(wr.left + 90, wr.top + 195));
    Pump(200);
    size_t early = f.ctrl.sent.size();
    Pump(400);
    size_t later = f.ctrl.sent.size();
    f.ctrl.SendMessage(WM_LBUTTONUP, 0, Pt(90, 195));
    SetCursorPos(old.x, old.y);
    // The one message is the line code sent by the press itself.
    EXPECT_EQ(early, 1u) << "nothing more before 250 ms";
    // About 600 ms have passed, time for some seven repeats after the first 250 ms. Asking for
    // four in all leaves slack for a slow machine.
    EXPECT_GE(later, 4u) << "then every 50 ms";
    for (const Sent& s : f.ctrl.sent) {
        if (LOWORD(s.wParam) != SB_ENDSCROLL) {
            EXPECT_EQ(LOWORD(s.wParam), SB_LINEDOWN);
        }
    }
}

TEST(FrameRegion, ClipRegionLeavesTheGapOut)
{
    Framed f(KEMFS_FLATBORDER, 100, 200, 1);
    HRGN rgn = nullptr;
    // The control creates the region in the parent's coordinates and hands it over; the caller
    // deletes it.
    ASSERT_NE(f.ctrl.SendMessage(WM_KEM_CREATECLIPRGN, 0, (LPARAM)&rgn), 0);
    ASSERT_NE(rgn, nullptr);
    // the control lies at (10, 10) in the parent: border body 0..78, gap 78..80, bar 80..100
    EXPECT_TRUE(PtInRegion(rgn, 10 + 40, 10 + 100));
    EXPECT_FALSE(PtInRegion(rgn, 10 + 79, 10 + 100));
    EXPECT_TRUE(PtInRegion(rgn, 10 + 90, 10 + 100));
    DeleteObject(rgn);

    CKemCtrlWnd orphan;   // no parent: no region
    // Starting from a value that is not null proves that the failing call clears the handle.
    HRGN none = (HRGN)1;
    EXPECT_EQ(orphan.CreateClipRgn(&none), 0);
    EXPECT_EQ(none, nullptr);
}

TEST(FramePixels, BarAndGapAsDrawn)
{
    Framed f(KEMFS_FLATBORDER, 100, 200, 1);
    // RDW_FRAME is needed because the bar lies in the non-client area, which plain invalidation
    // does not repaint.
    f.ctrl.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_UPDATENOW | RDW_ERASE);
    Image shown = Grab(f.ctrl.m_hWnd, true);
    ASSERT_EQ(shown.w, 100);
    // the gap shows the parent's background at the parent's coordinates
    Canvas back(100, 200);
    RECT all = {0, 0, 100, 200};
    // This is the control's place in the parent, so the tiles line up with those seen through the
    // gap.
    POINT origin = {10, 10};
    KemDrawBkGround(back.dc(), -1, &all, &origin);
    for (int y = 20; y < 180; y += 17)
        EXPECT_EQ(shown.at(78, y), back.at(78, y)) << y;
    // the bar: background, arrows, track and thumb in their places
    CKemScrollBar* bar = f.ctrl.GetBar(SB_VERT);
    // The two arrays are read in pairs, part i drawn with kind i. The track comes before the
    // thumb, which lies on top of it.
    const UINT kinds[4] = {0, 1, 4, 6};
    const int parts[4] = {0, 1, 5, 4};
    for (int i = 0; i < 4; ++i) {
        RECT r;
        bar->GetPartRect(parts[i], &r);
        KemDrawFrameCtrl(back.hdc(), &r, 3, kinds[i]);
    }
    // The area compared is the bar alone, 20 by 200 pixels. Fewer than 20 of those 4000 may
    // differ.
    int differ = back.Mismatches(80, 0, 20, 200, [&](int x, int y) { return shown.at(x, y); });
    EXPECT_LT(differ, 20);
}
