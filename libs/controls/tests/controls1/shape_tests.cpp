// What every control of the library answers alike: its own drawing of the
// client area (WM_PRINTCLIENT) is what the screen shows of it, so that
// tests and callers can read a control's pixels without the screen.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>
#include "harness.h"

namespace {

// Compare raises total first, then painted, then differing for a pixel, so differing <= painted <=
// total.
struct Comparison {
    int painted = 0;     // pixels the control's own drawing sets
    int differing = 0;   // of those, pixels the screen shows otherwise
    int total = 0;       // client pixels inside the window's region
    Image screen, own;   // what the screen shows, the own drawing over white
};

// Compares the control's own drawing with the screen. A pixel counts as
// painted when the drawing leaves it the same over black and over white;
// pixels outside the window's region, which the screen does not show,
// are left out.
Comparison Compare(HWND hwnd)
{
    Pump(50);
    Image screen = Grab(hwnd);
    // An untouched pixel reads 0x000000 in one drawing and 0xFFFFFF in the other; one filled with
    // 0xFF0000 reads the same in both. A pixel blended with the background also differs and so
    // does not count as painted.
    Image black = GrabClient(hwnd, 0x000000), white = GrabClient(hwnd, 0xFFFFFF);
    // One flag per client pixel, row by row, so the index below works only if the flags have the
    // same width as the screen image.
    std::vector<bool> inside = ClientInRegion(hwnd);
    Comparison c;
    for (int y = 0; y < screen.h; ++y)
        for (int x = 0; x < screen.w; ++x) {
            if (!inside[(size_t)y * screen.w + x])
                continue;
            ++c.total;
            if (black.at(x, y) != white.at(x, y))
                continue;
            ++c.painted;
            if (black.at(x, y) != screen.at(x, y))
                ++c.differing;
        }
    c.screen = screen;
    c.own = white;
    return c;
}

// A control made in the test parent, and how much of its client area its
// own drawing covers at least (1 the whole, 0 only some of it).
struct Case {
    const char* name;
    // Makes the control as a child of the given window and hands over its ownership; a null result
    // means the window could not be created.
    std::function<std::unique_ptr<CWnd>(CWnd*)> make;
    double covers;
};

// Takes ownership of w before looking at ok, so a control whose creation failed is deleted here
// and the caller gets null. Deleting through CWnd works because its destructor is virtual.
template <class T>
std::unique_ptr<CWnd> Made(T* w, BOOL ok)
{
    std::unique_ptr<CWnd> p(w);
    return ok ? std::move(p) : nullptr;
}

const DWORD kChild = WS_CHILD | WS_VISIBLE;

std::vector<Case> Cases()
{
    // The lambdas capture nothing and run after Cases has returned, so the records they point to
    // have to be static.
    static tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON24", 24, 24}, 3};
    static tagKemImageList list = {nullptr, "KEMUIB_ICON24", 24, 24};
    static tagKemImageListIndex tool = {{nullptr, "KEMUIB_TOOLBTN", 24, 24}, 2};
    return {
        {"push button", [](CWnd* p) { auto b = new CKemPushButton;
             return Made(b, b->CreateKem("Import", CPoint(20, 20), 90, p, 501, KEMBS_PUSH, KEM_BUTTON_STYLE)); }, 1},
        {"large push button with icon", [](CWnd* p) { auto b = new CKemPushButton;
             // Made comes last because it takes the pointer over; the creation result waits in ok
             // while the control is set up.
             BOOL ok = b->CreateKem("Print", CPoint(20, 20), 80, p, 501, KEMBS_LARGEPUSH | KEMBS_AUTOSIZE,
                                    KEM_BUTTON_STYLE);
             b->SetImage(&icon);
             return Made(b, ok); }, 1},
        {"tab button", [](CWnd* p) { auto b = new CKemTabButton;
             BOOL ok = b->CreateKem("General", CPoint(20, 20), 80, p, 501, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE);
             b->SetCheck(1);
             return Made(b, ok); }, 1},
        {"check box", [](CWnd* p) { auto b = new CKemCheckButton;
             BOOL ok = b->CreateKem("Keep originals", CRect(20, 20, 20, 20), p, 501, KEMBS_AUTOSIZE, KEM_BUTTON_STYLE);
             b->SetCheck(1);
             return Made(b, ok); }, 1},
        {"radio button", [](CWnd* p) { auto b = new CKemRadioButton;
             return Made(b, b->CreateKem("By date", CRect(20, 20, 130, 36), p, 501, 0, KEM_BUTTON_STYLE)); }, 1},
        {"bumpy button", [](CWnd* p) { auto b = new CKemBumpyButton;
             return Made(b, b->CreateKem(&tool, "", CPoint(20, 20), p, 501, KEM_BUTTON_STYLE)); }, 1},
        {"image button", [](CWnd* p) { auto b = new CKemBitmapButton;
             return Made(b, b->CreateKem(2u, 20, 20, p, 501, KEM_BUTTON_STYLE)); }, 1},
        {"custom button", [](CWnd* p) { auto b = new CKemCustomButton;
             // With 0 the coverage check passes for any count, so only the demand for at least one
             // painted pixel and for no differing one is left.
             return Made(b, b->CreateKem("", &list, CPoint(20, 20), p, 501, KEM_BUTTON_STYLE)); }, 0},
        {"group box", [](CWnd* p) { auto b = new CKemGroupBox;
             return Made(b, b->CreateKem("Sort", CRect(20, 20, 200, 90), p, 501)); }, 0},
        {"label", [](CWnd* p) { auto s = new CKemStatic;
             return Made(s, s->Create("Album name:", kChild | SS_LEFT, CRect(20, 20, 160, 36), p, 501)); }, 1},
        {"edit", [](CWnd* p) { auto e = new CKemEdit;
             BOOL ok = e->CreateKem(20, 20, 140, p, 501, kChild | ES_AUTOHSCROLL);
             e->SetWindowText("Holiday 2003");
             return Made(e, ok); }, 1},
        {"multi-line edit", [](CWnd* p) { auto e = new CKemScrlEdit;
             BOOL ok = e->CreateKem(CRect(20, 20, 180, 90), p, 501, kChild | ES_MULTILINE | ES_AUTOVSCROLL);
             e->SetWindowText("one\r\ntwo\r\nthree\r\nfour\r\nfive\r\nsix");
             return Made(e, ok); }, 1},
        {"spin edit", [](CWnd* p) { auto e = new CKemSpinEdit;
             BOOL ok = e->CreateKem(20, 20, 80, p, 501, kChild | ES_NUMBER);
             e->SetWindowText("42");
             return Made(e, ok); }, 1},
        {"list box", [](CWnd* p) { auto l = new CKemListBox;
             BOOL ok = l->CreateKem(CRect(20, 20, 180, 100), p, 501, kChild | LBS_NOTIFY);
             for (const char* t : {"Albums", "Media", "Calendar", "Cards", "Trash", "Other"})
                 l->AddString(t);
             return Made(l, ok); }, 1},
        {"combo box", [](CWnd* p) { auto c = new CKemComboBox;
             BOOL ok = c->CreateKem(20, 20, 150, p, 501, kChild);
             c->AddString("Large thumbnails");
             c->AddString("Small thumbnails");
             return Made(c, ok); }, 1},
        {"editable combo box", [](CWnd* p) { auto c = new CKemComboEdit;
             BOOL ok = c->CreateKem(20, 20, 150, p, 501, kChild | ES_AUTOHSCROLL);
             c->AddString("C:\\Pictures");
             c->SetCurSel(0);
             return Made(c, ok); }, 1},
        {"colour control", [](CWnd* p) { auto c = new CKemColorCtrl;
             BOOL ok = c->CreateKem(20, 20, 80, p, 501, kChild);
             c->AddDefaultColor();
             c->SetCurSel(5);
             return Made(c, ok); }, 1},
        {"slider", [](CWnd* p) { auto s = new CKemSliderCtrl;
             BOOL ok = s->CreateKem(CRect(20, 20, 220, 50), p, 501, kChild);
             s->SetTicFreq(2);
             return Made(s, ok); }, 1},
        {"volume slider", [](CWnd* p) { auto s = new CKemVolumeSliderCtrl;
             BOOL ok = s->CreateKem(CRect(20, 20, 50, 120), p, 501, kChild);
             s->SetPos(60, TRUE);
             return Made(s, ok); }, 1},
        {"movie slider", [](CWnd* p) { auto s = new CKemMovieSliderCtrl;
             BOOL ok = s->CreateKem(CRect(20, 20, 220, 44), p, 501, kChild);
             // The range is set before the position and the marks, so 40 and 25 to 75 are read
             // against 0 to 100.
             s->SetRange(0, 100, TRUE);
             s->SetPos(40, TRUE);
             s->SetMark(25, 75);
             return Made(s, ok); }, 1},
        {"progress bar", [](CWnd* p) { auto b = new CKemProgressCtrl;
             BOOL ok = b->CreateKem(kChild, CRect(20, 20, 220, 40), p, 501);
             b->SetRange(0, 100);
             b->SetPos(40);
             return Made(b, ok); }, 1},
        {"album tab strip", [](CWnd* p) { auto t = new CKemAlbumTabCtrl;
             // This record ends with the lambda, before Compare has the strip drawn; only its
             // string literals live on.
             CKemAlbumTabCtrl::tagInfo info = {"My Albums", "Media", {nullptr, "KEMUIB_ICON28", 28, 28}, 10, 12};
             return Made(t, t->CreateKem(&info, 20, 20, 260, p, 501, kChild)); }, 1},
    };
}

// Rows of the screenshot: what the screen shows at the left, the control's
// own drawing over white at the right.
void AddRow(Image& sheet, const Comparison& r)
{
    // Two columns of 270 and a gap of 8 make the sheet 548 wide, whatever the control's size.
    const int gap = 8, half = 270;
    // The new row starts where the old sheet ends; the first call needs a sheet of height 0.
    int top = sheet.h;
    Image grown;
    grown.w = 2 * half + gap;
    grown.h = top + std::max(r.screen.h, r.own.h) + gap;
    grown.px.assign((size_t)grown.w * grown.h, 0xE0E0E0);
    for (int y = 0; y < sheet.h; ++y)
        for (int x = 0; x < sheet.w; ++x)
            grown.px[(size_t)y * grown.w + x] = sheet.at(x, y);
    // Images wider than 270 lose their right edge here, so that the screen's half cannot run into
    // the own drawing's. The height needs no limit, as the row is as tall as the taller image.
    auto put = [&](const Image& img, int left) {
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < std::min(img.w, half); ++x)
                grown.px[(size_t)(top + y) * grown.w + left + x] = img.at(x, y);
    };
    put(r.screen, 0);
    put(r.own, half + gap);
    sheet = grown;
}

}  // namespace

TEST(OneShape, OwnDrawingOfTheClientAreaIsWhatTheScreenShows)
{
    RecordingParent& p = Parent();
    Image sheet;
    for (const Case& c : Cases()) {
        // w owns the control for this round only; it is gone before the next one is made in the
        // same parent with the same id 501.
        std::unique_ptr<CWnd> w = c.make(&p);
        // A control that cannot be made ends the whole test, before the sheet is saved; the EXPECT
        // checks below let the loop go on.
        ASSERT_TRUE(w) << c.name;
        ::SetFocus(p.m_hWnd);   // no caret or focus look
        Comparison r = Compare(w->m_hWnd);
        EXPECT_GT(r.painted, 0) << c.name << ": draws nothing of its own";
        // For covers 1 this means every pixel in the region, since painted cannot exceed total:
        // 1980 of 1980 for a full client of 90 x 22.
        EXPECT_GE(r.painted, (int)(c.covers * r.total)) << c.name << ": leaves pixels undrawn";
        EXPECT_EQ(r.differing, 0) << c.name << ": " << r.differing << " of " << r.painted
                                  << " pixels differ from the screen";
        // Added after the checks whatever they found, so a failing control can be seen in the
        // picture too.
        AddRow(sheet, r);
        // Destroyed explicitly while the derived object is whole: in CWnd's destructor its
        // overrides would no longer be reached by the closing messages.
        w->DestroyWindow();
    }
    SaveScreen(sheet, "controls1-shape.png");
}
