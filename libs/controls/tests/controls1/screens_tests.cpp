// A sample dialog with every control of this group, saved as
// screens/controls1-dialog.png for review.
#include <gtest/gtest.h>
#include "harness.h"

namespace {

// The title follows the fixed header as 16-bit characters, each char widened by a plain cast, so
// it has to be ASCII. The caller has to keep the returned vector alive over CreateIndirect.
std::vector<WORD> EmptyTemplate(const char* title)
{
    // DLGTEMPLATE is 18 bytes, so this makes 9 zero words; cdit stays 0, which tells Windows that
    // no control records follow.
    std::vector<WORD> t(sizeof(DLGTEMPLATE) / 2, 0);
    // d points into the vector's storage, and a push_back may move that storage, so the header has
    // to be filled before anything is appended.
    auto* d = (DLGTEMPLATE*)t.data();
    d->style = WS_POPUP | WS_CLIPCHILDREN;
    d->cx = 100;
    d->cy = 100;
    // A zero word for the menu (none) and one for the window class (the standard dialog class);
    // Windows expects both in front of the title.
    t.push_back(0);
    t.push_back(0);
    for (const char* p = title; *p; ++p)
        t.push_back((WORD)*p);
    t.push_back(0);
    return t;
}

}  // namespace

TEST(Screens, SampleDialogWithEveryControl)
{
    std::vector<WORD> t = EmptyTemplate("Sample dialog");
    CKemDialog d;
    ASSERT_TRUE(d.CreateIndirect((LPCDLGTEMPLATE)t.data(), nullptr));
    // The template's 100 x 100 are dialog units; this sets the size in pixels instead, which the
    // coordinates of the controls below rely on.
    d.SetWindowPos(nullptr, 0, 0, 560, 420, SWP_NOZORDER);
    tagKemImageListIndex appIcon = {{nullptr, "KEMUIB_ICON16", 0, 0}, 1};
    d.SetAppIcon(&appIcon);

    CKemGroupBox group;
    group.CreateKem("Buttons", CRect(10, 8, 270, 250), &d, 100);
    CKemCheckButton check;
    check.CreateKem("Check box", CRect(22, 30, 22, 30), &d, 101, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE | WS_GROUP);
    check.SetCheck(1);
    CKemRadioButton radio1, radio2;
    // WS_GROUP here and its absence on radio2 put both in one group, which ends at the next
    // control with WS_GROUP, the push button.
    radio1.CreateKem("Radio one", CRect(22, 52, 22, 52), &d, 102, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE | WS_GROUP);
    radio2.CreateKem("Radio two", CRect(22, 74, 22, 74), &d, 103, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE);
    radio1.SetCheck(1);
    CKemPushButton push, def, large;
    push.CreateKem("Push", CPoint(22, 100), 70, &d, 104, KEMBS_PUSH, KEM_BUTTON_STYLE | WS_GROUP);
    def.CreateKem("Default", CPoint(100, 100), 70, &d, 105, KEMBS_DEFPUSH, KEM_BUTTON_STYLE);
    large.CreateKem("Large", CPoint(22, 130), 60, &d, 106, KEMBS_LARGEPUSH | KEMBS_AUTOSIZE, KEM_BUTTON_STYLE);
    tagKemImageListIndex icon24 = {{nullptr, "KEMUIB_ICON24", 0, 0}, 2};
    large.SetImage(&icon24);
    CKemTabButton tab1, tab2;
    tab1.CreateKem("Tab one", CPoint(22, 176), 60, &d, 107, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE | WS_GROUP);
    tab2.CreateKem("Tab two", CPoint(100, 176), 60, &d, 108, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE);
    tab1.SetCheck(1);
    CKemBitmapButton image;
    image.CreateKem(3, 22, 210, &d, 109, KEM_BUTTON_STYLE | WS_GROUP);
    CKemBumpyButton bumpy;
    tagKemImageListIndex tool = {{nullptr, "KEMUIB_TOOLBTN", 24, 24}, 1};
    bumpy.CreateKem(&tool, "", CPoint(60, 212), &d, 110, KEM_BUTTON_STYLE);
    tagKemImageList custom = {nullptr, "KEMUIB_ICON24", 24, 24};
    CKemCustomButton customButton;
    customButton.CreateKem("", &custom, CPoint(100, 208), &d, 111, KEM_BUTTON_STYLE);
    CKemStatic label;
    label.Create("A label on the skin", WS_CHILD | WS_VISIBLE, CRect(150, 214, 268, 232), &d, 112);

    CKemGroupBox values;
    values.CreateKem("Values", CRect(280, 8, 545, 380), &d, 120);
    CKemEdit edit;
    edit.CreateKem(292, 30, 150, &d, 121, WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL);
    edit.SetWindowText("Holiday 2003");
    CKemSpinEdit spin;
    spin.CreateKem(452, 30, 80, &d, 122, WS_CHILD | WS_VISIBLE | ES_NUMBER);
    spin.SetWindowText("12");
    CKemScrlEdit multi;
    multi.CreateKem(CRect(292, 60, 532, 130), &d, 123,
                    WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN);
    multi.SetWindowText("A multi-line edit\r\nwith more lines\r\nthan it shows,\r\nso its bar\r\nhas a thumb\r\nto drag.");
    CKemComboBox combo;
    combo.CreateKem(292, 140, 150, &d, 124, WS_CHILD | WS_VISIBLE);
    combo.AddString("Standard");
    combo.AddString("Fine");
    CKemColorCtrl colour;
    colour.CreateKem(452, 140, 80, &d, 125, WS_CHILD | WS_VISIBLE);
    colour.AddDefaultColor();
    colour.SetCurSel(11);
    CKemSliderCtrl slider;
    slider.CreateKem(CRect(292, 175, 532, 205), &d, 126, WS_CHILD | WS_VISIBLE);
    slider.SetTicFreq(2);
    CKemVolumeSliderCtrl volume;
    volume.CreateKem(CRect(500, 215, 530, 320), &d, 127, WS_CHILD | WS_VISIBLE);
    volume.SetPos(70);
    CKemProgressCtrl progress;
    progress.CreateKem(WS_CHILD | WS_VISIBLE, CRect(292, 215, 490, 235), &d, 128);
    progress.SetRange(0, 100);
    progress.SetPos(60);

    d.ShowWindow(SW_SHOW);
    d.SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
    d.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(100);
    Image shot = Grab(d.m_hWnd, true);
    EXPECT_TRUE(SaveScreen(shot, "controls1-dialog.png"));

    // the caption band is the skin's, the client the tiled background
    Canvas tiles(40, 40);
    RECT all = {0, 0, 40, 40};
    // Client point (400, 300) is bare background inside the Values box: the progress bar ends at y
    // 235 and the volume slider begins at x 500. A control placed over the 40 x 40 pixels from
    // there would break the comparison.
    POINT origin = {400, 300};
    KemDrawBkGround(tiles.dc(), -1, &all, &origin);
    // The shot starts at the window's corner and the client area 1 pixel right and 26 down from
    // it, so tile pixel (0, 0) is held against shot pixel (401, 326).
    EXPECT_EQ(tiles.Mismatches(0, 0, 40, 40, [&](int x, int y) { return shot.at(1 + 400 + x, 26 + 300 + y); }), 0);
    // Windows destroys the child windows along with the dialog, while the control objects above
    // still exist to take their last messages.
    d.DestroyWindow();
}
