// The movie slider: marks kept as track pixels and read back in slider
// units (through a resize too), dragging a mark against the other, the
// groove's two colour schemes, and the thumb repainted without a trail.
#include "harness2.h"
#include <gtest/gtest.h>

namespace {

class MovieProbe : public CKemMovieSliderCtrl {
public:
    int InPixel() const { return m_inMark; }
    int OutPixel() const { return m_outMark; }
    RECT Track() const { return m_track; }
    // the light row of the groove, one line below its middle
    int GrooveY() const { return m_track.bottom - m_thumbH / 2; }
};

std::vector<Sent> Scrolls(const RecordingParent& p)
{
    std::vector<Sent> out;
    for (const Sent& s : p.sent)
        if (s.message == WM_HSCROLL)
            out.push_back(s);
    return out;
}

void Make(MovieProbe& s, int x, int y, int width)
{
    ASSERT_TRUE(s.CreateKem(CRect(x, y, x + width, y + 36), &Parent(), 720, WS_CHILD | WS_VISIBLE));
    s.SetRange(0, 100);
    s.SetPos(0, TRUE);
}

const DWORD kTealLight = Rgb(0x91A51F), kGreyLight = Rgb(0x969696);

}  // namespace

TEST(MovieSlider, MarksInPixelsAndUnits)
{
    Parent();
    MovieProbe s;
    Make(s, 20, 20, 200);
    RECT t = s.Track();
    EXPECT_EQ(t.left, 6);
    EXPECT_EQ(t.right, 194);
    EXPECT_EQ(t.bottom, 34);
    EXPECT_EQ(s.GetLeftMark(), 0) << "no marks: the whole range";
    EXPECT_EQ(s.GetRightMark(), 100);

    struct {
        int in, out, inPixel, outPixel, left, right;
    } cases[] = {
        {25, 75, 53, 147, 25, 75},
        {-5, 200, 6, 194, 0, 100},    // beyond the range: the track's ends
        {0, 100, 6, 194, 0, 100},
        {80, 20, 156, 44, 80, 20},    // crossed marks are kept as given
    };
    for (const auto& c : cases) {
        s.SetMark(c.in, c.out);
        EXPECT_EQ(s.InPixel(), c.inPixel) << c.in;
        EXPECT_EQ(s.OutPixel(), c.outPixel) << c.out;
        EXPECT_EQ(s.GetLeftMark(), c.left) << c.in;
        EXPECT_EQ(s.GetRightMark(), c.right) << c.out;
    }

    // a resize keeps each mark at its share of the track
    s.SetMark(25, 75);
    s.SetWindowPos(nullptr, 0, 0, 400, 36, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(s.Track().right, 394);
    EXPECT_EQ(s.InPixel(), 6 + 97);
    EXPECT_EQ(s.OutPixel(), 6 + 291);
    EXPECT_EQ(s.GetLeftMark(), 25);
    EXPECT_EQ(s.GetRightMark(), 75);

    // an empty range has no scale: the marks take the track, read as its value
    s.SetRange(50, 50);
    s.SetMark(10, 90);
    EXPECT_EQ(s.InPixel(), 6);
    EXPECT_EQ(s.OutPixel(), 394);
    EXPECT_EQ(s.GetLeftMark(), 50);
    EXPECT_EQ(s.GetRightMark(), 50);

    s.ClearMark();
    s.SetRange(0, 100);
    EXPECT_EQ(s.GetLeftMark(), 0);
    EXPECT_EQ(s.GetRightMark(), 100);
}

TEST(MovieSlider, DraggingMarks)
{
    RecordingParent& p = Parent();
    MovieProbe s;
    Make(s, 20, 70, 200);
    s.SetMark(25, 75);
    EXPECT_EQ(s.ItemHitTest(CPoint(147, 8)), KEMMS_OUTMARK);
    EXPECT_EQ(s.ItemHitTest(CPoint(53, 8)), KEMMS_INMARK);
    LPARAM self = (LPARAM)s.m_hWnd;

    // the out mark dragged onto the in mark stops one handle width after it
    p.sent.clear();
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(147, 8));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(40, 8));
    s.SendMessage(WM_LBUTTONUP, 0, Pt(40, 8));
    EXPECT_EQ(s.OutPixel(), 53 + 11);
    int out = s.GetRightMark();
    EXPECT_EQ(out, 31);
    std::vector<Sent> want = {{WM_HSCROLL, MAKEWPARAM(5, 75), 0},
                              {WM_HSCROLL, MAKEWPARAM(5, out), 0},
                              {WM_HSCROLL, MAKEWPARAM(8, 0), self}};
    EXPECT_EQ(Scrolls(p), want);
    EXPECT_EQ(s.GetPos(), 0) << "the thumb stays";

    // the in mark pushed past the out mark stops one handle width before it,
    // and a press beyond the track's end lands on the end
    s.SetMark(25, 75);
    p.sent.clear();
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(55, 8));
    EXPECT_EQ(s.InPixel(), 55);
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(199, 8));
    s.SendMessage(WM_LBUTTONUP, 0, Pt(199, 8));
    EXPECT_EQ(s.InPixel(), 147 - 11);
    ASSERT_EQ(Scrolls(p).size(), 3u);
    EXPECT_EQ(Scrolls(p)[1].wParam, (WPARAM)MAKEWPARAM(5, s.GetLeftMark()));
    EXPECT_EQ(Scrolls(p)[1].lParam, 0);

    // the thumb still drags as the track bar's
    p.sent.clear();
    RECT thumb;
    s.GetItemRect(0, &thumb);
    s.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(thumb.left + 5, thumb.top + 5));
    s.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, Pt(thumb.left + 5 + 94, thumb.top + 5));
    s.SendMessage(WM_LBUTTONUP, 0, Pt(thumb.left + 99, thumb.top + 5));
    EXPECT_EQ(s.GetPos(), 50);
    EXPECT_EQ(Scrolls(p).back(), (Sent{WM_HSCROLL, MAKEWPARAM(8, 50), self}));
}

TEST(MovieSlider, GrooveSchemesAndThumbRepaint)
{
    Parent();
    MovieProbe s;
    Make(s, 20, 120, 200);
    int y = s.GrooveY();
    auto colours = [&] {
        Image img = GrabClient(s.m_hWnd);
        return std::vector<DWORD>{img.at(30, y), img.at(100, y), img.at(170, y)};
    };
    using V = std::vector<DWORD>;
    EXPECT_EQ(colours(), (V{kTealLight, kTealLight, kTealLight})) << "no marks: all between them";
    s.SetMark(25, 75);
    EXPECT_EQ(colours(), (V{kGreyLight, kTealLight, kGreyLight}));
    EXPECT_TRUE(s.EnableInsideMark(FALSE));
    EXPECT_EQ(colours(), (V{kTealLight, kGreyLight, kTealLight}));
    EXPECT_FALSE(s.EnableInsideMark(TRUE));
    s.ClearMark();
    EXPECT_EQ(colours(), (V{kTealLight, kTealLight, kTealLight}));

    // moving the thumb leaves nothing of it behind on the screen
    s.SetMark(25, 75);
    for (int pos : {50, 51, 90, 10}) {
        s.SetPos(pos, TRUE);
        Image screen = Grab(s.m_hWnd), whole = GrabClient(s.m_hWnd);
        EXPECT_EQ(screen.px, whole.px) << pos;
    }
}

TEST(MovieSlider, FocusRectangleComesAndGoes)
{
    RecordingParent& p = Parent();
    MovieProbe s;
    Make(s, 20, 170, 200);
    s.SetMark(25, 75);
    p.SetFocus();
    Image before = Grab(s.m_hWnd);
    s.SetFocus();
    Image focused = Grab(s.m_hWnd);
    int changed = 0;
    for (int y = 0; y < focused.h; ++y)
        changed += focused.at(0, y) != before.at(0, y);
    EXPECT_GT(changed, 5) << "the focus rectangle is drawn";
    p.SetFocus();
    Image after = Grab(s.m_hWnd);
    EXPECT_EQ(after.px, before.px) << "and taken away with the focus";
}

TEST(MovieSlider, Screenshot)
{
    RecordingParent& p = Parent();
    MovieProbe plain, marked, outside, focused;
    Make(plain, 10, 10, 300);
    Make(marked, 10, 50, 300);
    marked.SetMark(20, 70);
    marked.SetPos(45, TRUE);
    Make(outside, 10, 90, 300);
    outside.SetMark(20, 70);
    outside.EnableInsideMark(FALSE);
    outside.SetPos(80, TRUE);
    Make(focused, 10, 130, 300);
    focused.SetMark(40, 60);
    focused.SetFocus();
    Pump();
    Image all = Grab(p.m_hWnd);
    Image shot;
    shot.w = 320;
    shot.h = 176;
    for (int yy = 0; yy < shot.h; ++yy)
        for (int xx = 0; xx < shot.w; ++xx)
            shot.px.push_back(all.at(xx, yy));
    EXPECT_TRUE(SaveScreen(shot, "controls2-movieslider.png"));
}
