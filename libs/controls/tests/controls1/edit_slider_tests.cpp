// Edits, sliders and the progress bar driven by messages: the spin edit's
// steps and clamping, the numeric edit refusing letters, the multi-line
// edit's bar, slider notifications and geometry, and zero ranges.
#include <gtest/gtest.h>
#include "harness.h"

namespace {

std::string Text(CWnd& w)
{
    char buf[128] = {};
    w.GetWindowText(buf, sizeof buf);
    return buf;
}

LPARAM WindowScreenPoint(CWnd& w, int x, int y)
{
    // The window rectangle is used, not the client one, because the arrows of the spin edit lie
    // outside its client area.
    RECT r;
    w.GetWindowRect(&r);
    return Pt(r.left + x, r.top + y);
}

std::vector<Sent> Scrolls(const RecordingParent& p)
{
    // Keeps the order in which the scroll messages arrived and drops everything else the parent
    // recorded, so that a test can compare whole sequences.
    std::vector<Sent> out;
    for (const Sent& s : p.sent)
        if (s.message == WM_HSCROLL || s.message == WM_VSCROLL)
            out.push_back(s);
    return out;
}

}  // namespace

TEST(Edits, SpinEditStepsAndClamps)
{
    RecordingParent& p = Parent();
    CKemSpinEdit spin;
    ASSERT_TRUE(spin.CreateKem(10, 300, 80, &p, 301, WS_CHILD | WS_VISIBLE | ES_NUMBER));
    RECT w;
    spin.GetWindowRect(&w);
    EXPECT_EQ(w.bottom - w.top, 22);
    // Arrow 0 is the upper one and steps up, arrow 1 the lower one and steps down. "100" at a
    // maximum of 100 stays, "-3" steps down to "-4", text that is no number ends at the minimum 5,
    // and the reversed range 60 to 40 ends at 40, the value passed as maximum.
    struct Case {
        const char* text;
        int minimum, maximum;
        int arrow;
        const char* after;
    } cases[] = {{"100", 0, 100, 0, "100"}, {"100", 0, 100, 1, "99"}, {"abc", 5, 10, 0, "5"},
                 {"50", 60, 40, 0, "40"}, {"-3", -5, 5, 1, "-4"}};
    for (const Case& c : cases) {
        spin.SetRange(c.minimum, c.maximum);
        spin.SetWindowText(c.text);
        // a press on the arrow, as the system routes it: non-client, HTBORDER
        int y = c.arrow == 0 ? 4 : 18;
        EXPECT_EQ(spin.SendMessage(WM_NCHITTEST, 0, WindowScreenPoint(spin, 75, y)), HTBORDER);
        spin.SendMessage(WM_NCLBUTTONDOWN, HTBORDER, WindowScreenPoint(spin, 75, y));
        spin.SendMessage(WM_LBUTTONUP, 0, Pt(60, 5));
        EXPECT_EQ(Text(spin), c.after) << c.text << " arrow " << c.arrow;
        // The release must also give the capture back, or the next case would start with the mouse
        // still held by this edit.
        EXPECT_EQ(GetCapture(), nullptr);
    }
    spin.SetRange(0, 100);
    spin.SetWindowText("7");
    spin.SendMessage(WM_KEYDOWN, VK_UP, 0);
    EXPECT_EQ(Text(spin), "8");
    spin.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    spin.SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    EXPECT_EQ(Text(spin), "6");
    // the numeric style refuses a letter typed into it
    spin.SendMessage(WM_CHAR, 'x', 0);
    EXPECT_EQ(Text(spin), "6");
    spin.SendMessage(WM_CHAR, '2', 0);
    // Where the caret stands isn't fixed here, so "26" and "62" would both pass. Only the digit's
    // arrival counts.
    EXPECT_EQ(Text(spin).find('2') != std::string::npos, true);
}

TEST(Edits, DisabledFaceAndMultiLineBar)
{
    RecordingParent& p = Parent();
    CKemEdit edit;
    ASSERT_TRUE(edit.CreateKem(100, 300, 120, &p, 302, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL));
    RECT client;
    edit.GetClientRect(&client);
    // 97 pixels of the 120 remain for the text.
    EXPECT_EQ(client.right, 120 - 12 - 11);
    edit.SetWindowText("text");
    edit.EnableWindow(FALSE);
    // The three bytes of this grey are equal, so the same number can be compared with a COLORREF
    // here and with a grabbed pixel below, whatever their byte order.
    EXPECT_EQ(edit.GetInternalColor(), 0xF8F8F8);
    edit.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
    Image off = Grab(edit.m_hWnd);
    EXPECT_EQ(off.at(off.w - 3, off.h / 2), 0xF8F8F8u);
    edit.EnableWindow(TRUE);
    EXPECT_EQ(edit.GetInternalColor(), 0xFFFFFF);

    CKemScrlEdit multi;
    ASSERT_TRUE(multi.CreateKem(CRect(240, 300, 400, 370), &p, 303,
                                WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN));
    EXPECT_EQ(multi.SendMessage(RegisterWindowMessageA(KEM_ISCUSTOMCTRL_STRING)), 1);
    multi.UpdateWindow();
    int lo, hi;
    multi.KemScrollBarGetRange(SB_VERT, &lo, &hi);
    EXPECT_EQ(hi, 0) << "fewer lines than fit";
    std::string many;
    // Thirty line ends make 31 lines, the last one empty, far more than a 70-pixel edit can show.
    for (int i = 0; i < 30; ++i)
        many += "line\r\n";
    multi.SetWindowText(many.c_str());
    multi.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    multi.KemScrollBarGetRange(SB_VERT, &lo, &hi);
    EXPECT_GT(hi, 20);
    int first = multi.GetFirstVisibleLine();
    // One wheel notch towards the user. The casts keep -120 to the 16 bits of the high word, and
    // the edit scrolls by three lines.
    multi.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-120), 0);
    EXPECT_EQ(multi.GetFirstVisibleLine(), first + 3);
    // The redraw comes before the bar is read, so the test doesn't demand that the bar follows the
    // text at once.
    multi.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_EQ(multi.KemScrollBarGetPos(SB_VERT), first + 3);
}

TEST(Sliders, ValuesTicksAndGeometry)
{
    RecordingParent& p = Parent();
    CKemSliderCtrl s;
    ASSERT_TRUE(s.CreateKem(CRect(10, 380, 210, 410), &p, 310, WS_CHILD | WS_VISIBLE));
    int lo, hi;
    s.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    EXPECT_EQ(s.GetPos(), 5);
    s.SetRange(20, 30, TRUE);
    // The old position 5 lies below the new range and is moved up to its minimum.
    EXPECT_EQ(s.GetPos(), 20);
    s.SetRange(0, 12);
    // Ticks fall on 0, 5 and 10. The next would be 15, past the maximum of 12, which leaves three.
    s.SetTicFreq(5);
    ASSERT_EQ(s.GetNumTics(), 3);
    EXPECT_EQ(s.GetTic(2), 10);
    s.SetTicFreq(0);   // no spacing: no ticks rather than a division by zero
    EXPECT_EQ(s.GetNumTics(), 0);
    // the thumb: 200 wide, 13-pixel thumb, position 6 of 12
    s.SetPos(6);
    RECT thumb;
    s.GetItemRect(0, &thumb);
    // 187 * 6 / 12 is 93 in whole numbers, so the 13-pixel thumb covers 93 to 105 and x = 190 is
    // well to the right of it.
    EXPECT_EQ(thumb.left, (200 - 13) * 6 / 12);
    EXPECT_EQ(s.ItemHitTest(CPoint(thumb.left + 3, thumb.top + 3)), 0);
    EXPECT_EQ(s.ItemHitTest(CPoint(190, 20)), 2);
    // an empty range has a defined thumb at the start and paints
    s.SetRange(7, 7, TRUE);
    s.SetTic(7);
    s.GetItemRect(0, &thumb);
    EXPECT_EQ(thumb.left, 0);
    s.RedrawWindow();
    // A full drag over an empty range: there is only one value, so the position must still be 7 at
    // the end.
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(thumb.left + 3, thumb.top + 3));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(150, thumb.top + 3));
    s.SendMessage(WM_LBUTTONUP, 0, Pt(150, thumb.top + 3));
    EXPECT_EQ(s.GetPos(), 7);
}

TEST(Sliders, NotificationsOfDragAndKeys)
{
    RecordingParent& p = Parent();
    CKemSliderCtrl s;
    ASSERT_TRUE(s.CreateKem(CRect(10, 420, 210, 450), &p, 311, WS_CHILD | WS_VISIBLE));
    s.SetRange(0, 10);
    s.SetPos(0);
    RECT thumb;
    s.GetItemRect(0, &thumb);
    LPARAM self = (LPARAM)s.m_hWnd;
    p.sent.clear();
    // press the thumb, drag it 100 pixels (snapping to the nearest value), release
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(thumb.left + 5, thumb.top + 3));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(thumb.left + 5 + 100, thumb.top + 3));
    s.SendMessage(WM_LBUTTONUP, 0, Pt(thumb.left + 105, thumb.top + 3));
    // span is 187 and half a step is 187 / 10 / 2 = 9, so moved is 10 * 109 / 187 = 5. Adding the
    // half step before dividing is what rounds to the nearest value.
    int span = 200 - 13, moved = (int)(10LL * (100 + span / 10 / 2) / span);
    // The low word is the code and the high word the position. The press alone already reports
    // code 5 with the unchanged position 0, and the release closes the sequence with code 8.
    std::vector<Sent> want = {{WM_HSCROLL, MAKEWPARAM(5, 0), self},
                              {WM_HSCROLL, MAKEWPARAM(5, moved), self},
                              {WM_HSCROLL, MAKEWPARAM(8, moved), self}};
    EXPECT_EQ(Scrolls(p), want);
    EXPECT_EQ(s.GetPos(), moved);
    p.sent.clear();
    s.SendMessage(WM_KEYDOWN, VK_END, 0);
    s.SendMessage(WM_KEYUP, VK_END, 0);
    s.SendMessage(WM_KEYDOWN, VK_PRIOR, 0);
    // End goes from 5 to 10 but sends 0 in the high word. The position comes with the key's
    // release, code 8. Page Up then goes from 10 to 8.
    want = {{WM_HSCROLL, MAKEWPARAM(7, 0), self}, {WM_HSCROLL, MAKEWPARAM(8, 10), self},
            {WM_HSCROLL, MAKEWPARAM(2, 0), self}};
    EXPECT_EQ(Scrolls(p), want);
    EXPECT_EQ(s.GetPos(), 8);
    p.sent.clear();
    s.SetPos(8);   // no change, no message
    EXPECT_TRUE(Scrolls(p).empty());

    CKemVolumeSliderCtrl v;
    ASSERT_TRUE(v.CreateKem(CRect(230, 380, 260, 480), &p, 312, WS_CHILD | WS_VISIBLE));
    v.SetPos(100);
    RECT vt;
    v.GetItemRect(0, &vt);
    EXPECT_EQ(vt.top, 1) << "the maximum at the top";
    p.sent.clear();
    v.SendMessage(WM_KEYDOWN, VK_HOME, 0);
    // Home means the top, which is the maximum on this slider. The message is sent although the
    // position was 100 already, and unlike End above it carries the position.
    want = {{WM_VSCROLL, MAKEWPARAM(7, 100), (LPARAM)v.m_hWnd}};
    EXPECT_EQ(Scrolls(p), want);
    v.SetRange(50, 50);   // an empty range keeps the thumb at the top
    v.GetItemRect(0, &vt);
    EXPECT_EQ(vt.top, 1);
}

TEST(Progress, BoundsStepsAndZeroRange)
{
    RecordingParent& p = Parent();
    CKemProgressCtrl bar;
    ASSERT_TRUE(bar.CreateKem(WS_CHILD | WS_VISIBLE, CRect(280, 380, 480, 400), &p, 320));
    bar.SetRange(0, 100);
    bar.SetPos(50);
    bar.UpdateWindow();
    // The full width is taken as twice the half-filled bar, and the empty-range check at the end
    // compares with exactly this number.
    int full = bar.BarFill() * 2;
    EXPECT_GT(full, 150);
    bar.SetPos(0);
    EXPECT_EQ(bar.BarFill(), 0);
    bar.SetStep(10);
    bar.SetPos(95);
    // StepIt returns the position before the step. 95 + 10 would be 105 and is held at 100.
    EXPECT_EQ(bar.StepIt(), 95);
    EXPECT_EQ(bar.GetPos(), 100);
    // As a short, 40000 becomes 40000 - 65536 = -25536, and the range must come back with that
    // sign.
    bar.SetRange((short)40000, (short)40000);
    int lo, hi;
    bar.GetRange(lo, hi);
    EXPECT_EQ(lo, -25536);
    // an empty range: a position above it fills the bar instead of dividing by zero
    bar.SetRange(10, 10);
    bar.SetPos(20);
    EXPECT_EQ(bar.BarFill(), full);
    bar.SetPos(10);
    EXPECT_EQ(bar.BarFill(), 0);
}
