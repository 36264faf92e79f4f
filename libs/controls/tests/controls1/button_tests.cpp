// Buttons and labels driven by messages: toggles and group selection as
// the parent sees them, sizing to the caption, tabs on focus, and the look
// of group boxes and labels.
#include <gtest/gtest.h>
#include "harness.h"

namespace {

// SendMessage returns only when the control has handled each message, so callers can check state
// straight away. With dbl set, the press is the double-click message alone, the second half of a
// double click; a caller that wants both halves must make an ordinary Click first.
void Click(CWnd& w, bool dbl = false)
{
    w.SendMessage(dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, Pt(3, 3));
    w.SendMessage(WM_LBUTTONUP, 0, Pt(3, 3));
}

int Clicks(const RecordingParent& p, UINT id)
{
    return Commands(p, id, BN_CLICKED);
}

}  // namespace

TEST(Buttons, CheckBoxTogglesOncePerClickTwicePerDoubleClick)
{
    RecordingParent& p = Parent();
    CKemCheckButton check;
    // The rectangle is empty, so the size measured below has to come from the control itself.
    ASSERT_TRUE(check.CreateKem("Keep originals", CRect(10, 10, 10, 10), &p, 201, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE));
    RECT r;
    check.GetWindowRect(&r);
    EXPECT_GT(r.right - r.left, 16 + 4) << "sized to the caption";
    EXPECT_EQ(r.bottom - r.top, 16);
    Click(check);
    EXPECT_EQ(check.GetCheck(), 1);
    EXPECT_EQ(Clicks(p, 201), 1);
    Click(check, true);   // the second click of a double click
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_EQ(check.SendMessage(BM_GETCHECK), 0);
    // The message form and the member functions must work on the same state: what BM_SETCHECK
    // sets, GetCheck returns.
    check.SendMessage(BM_SETCHECK, 1);
    EXPECT_EQ(check.GetCheck(), 1);
}

TEST(Buttons, RadioGroupSelection)
{
    RecordingParent& p = Parent();
    CKemRadioButton radios[3];
    CKemCheckButton outside;   // starts the next group
    // A group runs from one WS_GROUP control to the next in creation order. The first radio opens
    // this group and the check box created after them ends it, so the order of these calls
    // matters.
    for (int i = 0; i < 3; ++i)
        radios[i].CreateKem("r", CRect(10, 40 + 20 * i, 60, 56 + 20 * i), &p, 210 + i, 0,
                            KEM_BUTTON_STYLE | (i == 0 ? WS_GROUP : 0));
    outside.CreateKem("o", CRect(10, 100, 60, 116), &p, 219, 0, KEM_BUTTON_STYLE | WS_GROUP);
    radios[0].SetCheck(1);
    outside.SetCheck(1);
    Click(radios[2]);
    EXPECT_EQ(radios[0].GetCheck(), 0);
    EXPECT_EQ(radios[1].GetCheck(), 0);
    EXPECT_EQ(radios[2].GetCheck(), 1);
    EXPECT_EQ(outside.GetCheck(), 1) << "the next group is left alone";
    radios[0].SetCheck(1);   // clicking a checked one touches nobody
    // SetCheck clears no neighbours, so radios 0 and 2 are both checked here. The click finds
    // radio 2 already checked and leaves radio 0 alone; only a real change of selection clears the
    // group.
    Click(radios[2]);
    EXPECT_EQ(radios[0].GetCheck(), 1);
    // the space bar selects too
    radios[1].SendMessage(WM_KEYUP, VK_SPACE, 0);
    EXPECT_EQ(radios[0].GetCheck(), 0);
    EXPECT_EQ(radios[1].GetCheck(), 1);
}

TEST(Buttons, PushButtonSizesToCaptionAndIcon)
{
    RecordingParent& p = Parent();
    CKemPushButton plain, large;
    ASSERT_TRUE(plain.CreateKem("OK", CPoint(10, 130), 40, &p, 220, KEMBS_PUSH, KEM_BUTTON_STYLE));
    RECT r;
    plain.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 20);
    // The width of 10 is too small for the caption on purpose: KEMBS_AUTOSIZE has to widen the
    // button.
    ASSERT_TRUE(large.CreateKem("Transfer pictures", CPoint(10, 160), 10, &p, 221, KEMBS_LARGEPUSH | KEMBS_AUTOSIZE,
                                KEM_BUTTON_STYLE));
    large.GetWindowRect(&r);
    int without = r.right - r.left;
    EXPECT_EQ(r.bottom - r.top, 36);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON24", 0, 0}, 3};
    // SetImage must resize the button by itself, as nothing else happens before the width is read
    // again. The growth is 24 + 16 = 40 pixels.
    large.SetImage(&icon);
    large.GetWindowRect(&r);
    EXPECT_EQ(r.right - r.left, without + 24 + 16) << "room for the 24-pixel icon";
    // the region follows the face: the corners are cut
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, and the copy is the test's to
    // delete. ERROR would mean the button has no region at all.
    ASSERT_NE(GetWindowRgn(large.m_hWnd, rgn), ERROR);
    EXPECT_FALSE(PtInRegion(rgn, 0, 0));
    // Row 18 is the middle of the 36-pixel height, well away from the cut corners.
    EXPECT_TRUE(PtInRegion(rgn, without / 2, 18));
    DeleteObject(rgn);
    // Enter clicks it, Tab moves on
    p.sent.clear();
    // With this answer the dialog manager leaves Enter to the button instead of using it for the
    // default button.
    EXPECT_EQ(plain.SendMessage(WM_GETDLGCODE), DLGC_WANTALLKEYS);
    plain.SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(Clicks(p, 220), 1);
}

TEST(Buttons, TabButtonChecksItselfOnFocus)
{
    RecordingParent& p = Parent();
    CKemTabButton tabs[3];
    for (int i = 0; i < 3; ++i)
        tabs[i].CreateKem(i == 1 ? "Longer page name" : "Page", CPoint(200 + 60 * i, 10), 40, &p, 230 + i,
                          KEMBS_AUTOSIZE, KEM_BUTTON_STYLE | (i == 0 ? WS_GROUP : 0));
    RECT r;
    tabs[1].GetWindowRect(&r);
    // Greater than 71 means at least the given 40 pixels plus 32.
    EXPECT_GT(r.right - r.left, 40 + 32 - 1);
    EXPECT_EQ(r.bottom - r.top, 22);
    tabs[0].SetCheck(1);
    EXPECT_TRUE(tabs[0].GetStyle() & WS_TABSTOP);
    p.sent.clear();
    // Focus alone has to check the tab, clear the one checked before and send one BN_CLICKED; no
    // mouse message is involved.
    tabs[2].SetFocus();
    Pump();
    EXPECT_EQ(tabs[2].GetCheck(), 1);
    EXPECT_EQ(tabs[0].GetCheck(), 0);
    // The tab stop travels with the check mark, so the Tab key enters the group at the checked
    // tab.
    EXPECT_FALSE(tabs[0].GetStyle() & WS_TABSTOP);
    EXPECT_TRUE(tabs[2].GetStyle() & WS_TABSTOP);
    EXPECT_EQ(Clicks(p, 232), 1);
}

TEST(Labels, GroupBoxGapAndLabelBackground)
{
    RecordingParent& p = Parent();
    CKemGroupBox open, closed;
    ASSERT_TRUE(open.CreateKem("Size", CRect(10, 200, 150, 260), &p, 240));
    ASSERT_TRUE(closed.CreateKem("", CRect(160, 200, 300, 260), &p, 241));
    CKemStatic white, skin;
    white.Create("white label", WS_CHILD | WS_VISIBLE, CRect(320, 200, 420, 220), &p, 242);
    white.SetBkColor(0xFFFFFF);
    skin.Create("skin label", WS_CHILD | WS_VISIBLE, CRect(320, 230, 420, 250), &p, 243);
    // RDW_UPDATENOW paints before the call returns, so the images grabbed next show the finished
    // controls.
    p.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Image a = Grab(open.m_hWnd), b = Grab(closed.m_hWnd);
    const DWORD line = Rgb(0xA2A800);
    int h = 0;
    // Column 0 is searched downwards for the first pixel of the left line. The bound on h ends the
    // search if the colour never appears.
    while (h < a.h && a.at(0, h) != line)
        ++h;
    int mid = h - 1;   // the top line lies one row above where the left one starts
    ASSERT_GT(mid, 0);
    // The top line is sampled at three places: left of the caption gap, inside it and near the
    // right end.
    EXPECT_EQ(a.at(3, mid), line);
    EXPECT_NE(a.at(8, mid), line) << "the gap for the caption";
    EXPECT_EQ(a.at(a.w - 5, mid), line);
    EXPECT_EQ(b.at(8, mid), line) << "closed without a caption";
    EXPECT_EQ(a.at(5, a.h - 1), line);

    Image w = Grab(white.m_hWnd), s = Grab(skin.m_hWnd);
    EXPECT_EQ(w.at(w.w - 2, 2), 0xFFFFFFu);
    Canvas tiles(100, 20);
    RECT all = {0, 0, 100, 20};
    // The origin is the label's place in the parent, which gives the canvas the same tile phase as
    // the label. With another origin the pixels could differ although the drawing is right.
    POINT origin = {320, 230};
    KemDrawBkGround(tiles.dc(), -1, &all, &origin);
    EXPECT_EQ(s.at(98, 3), tiles.at(98, 3)) << "the parent's tiles, aligned";
}
