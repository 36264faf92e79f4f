// The panes as an editor drives them: created in the right strip of a
// window with a picture, sent the view messages, clicked, destroyed.
#include <gtest/gtest.h>
#include "basic.h"
#include "pictures.h"
#include <algorithm>
#include <string.h>
#include <tests/flttest.h>

namespace {

// A stand-in for the editor: a top-level window that records the pane
// commands it receives.
struct Host {
    // Null until the constructor body has run. The destructor destroys this window, so a Host must
    // not be copied: the copy would destroy the same window a second time.
    HWND hwnd = nullptr;
    std::vector<UINT> commands;
    std::vector<LPARAM> insideMarks;    // what a cut pane told the view

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        // CreateWindow already sends messages before it returns, when the user data is still zero,
        // so both branches below test host before they record anything.
        Host* host = (Host*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        // Only the low word, the control's id, is kept. The notification code in the high word is
        // dropped, so tests compare the list with plain ids.
        if (msg == WM_COMMAND && host)
            host->commands.push_back(LOWORD(wParam));
        // The same message also carries picture updates with wParam 0 (see Greet). Only the inside
        // mark has a plain number in lParam, so wParam is tested before it is stored.
        if (msg == WM_FLT_VIEWUPDATE && wParam == FLT_CUT_INSIDEMARK && host)
            host->insideMarks.push_back(lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // The default member initialisers run before this body, so both vectors exist when the first
    // message reaches Proc through the pointer handed over here.
    Host() { hwnd = FltTestHostWindow("IfpBasicTestHost", Proc, this); }
    // Runs before the vectors are destroyed, so messages sent during destruction can still be
    // recorded.
    ~Host() { DestroyWindow(hwnd); }
};

// gtest builds a new object for each test, so every test starts with its own module, host window
// and picture. TearDown closes the module and frees the picture while the host window still
// exists, because members are destroyed only after it.
class Panes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Init(nullptr));
        // A fatal failure in SetUp skips the test body but not TearDown. m_picture therefore
        // starts as null, which DeleteObject merely refuses.
        m_picture = LoadPicture("photo.bmp", 32);
        ASSERT_NE(nullptr, m_picture);
    }
    void TearDown() override
    {
        m_module.Exit();
        // Deletes whatever bitmap the member holds by now. A test that puts in a picture of its
        // own must delete the old one first and leave the new one to this line.
        DeleteObject(m_picture);
    }

    CPFltBase* Filter(DWORD kind) { return FindFilter(m_module, kind); }

    // The pane gets the picture m_picture holds at this moment, so a test that needs another size
    // must swap it before calling Open.
    HWND Open(CPFltBase* f) { return FltTestOpenPane(f, m_host.hwnd, m_picture); }

    // Sends what an editor sends after creating a pane.
    void Greet(HWND pane)
    {
        // The structures sent from here are locals. That works because SendMessage returns only
        // after the pane has handled the message; PostMessage would leave the pane with dead
        // pointers.
        _tagFltImageInfo image = {m_picture, nullptr, nullptr};
        float zoom = 1.0f;
        RECT frame[2] = {{0, 0, 64, 48}, {0, 0, 64, 48}};
        SendMessageA(pane, WM_FLT_VIEWSELECTREGION, 0, (LPARAM)&image);
        SendMessageA(pane, WM_FLT_VIEWCHANGEMODE, 0x01, 0);
        SendMessageA(pane, WM_FLT_VIEWCHANGEZOOM, (WPARAM)&zoom, 0);
        SendMessageA(pane, WM_FLT_VIEWFRAMECHANGE, 0, (LPARAM)frame);
        SendMessageA(pane, WM_FLT_VIEWUPDATE, 0, (LPARAM)&image);
        // SendMessage does not wait for posted messages or painting, so these are handled here,
        // before the test looks at the pane.
        FltTestPump();
    }

    CIFPMBasic m_module{nullptr};
    Host m_host;
    HBITMAP m_picture = nullptr;
};

// Every pane opens, follows the view's messages, routes its buttons to
// the editor and closes, three times over, without keeping a GDI object.
TEST_F(Panes, EveryPaneOpensFollowsTheViewAndClosesWithoutLeaks)
{
    const DWORD kinds[] = {14, 10, 13, 31, 16, 2, 12, 22, 3, 1, 11, 20, 15, 4, 7, 8};
    for (DWORD kind : kinds) {
        CPFltBase* f = Filter(kind);
        ASSERT_NE(nullptr, f) << kind;
        // Holds the GDI object count after the second round, which the third must match. A pane
        // that lost one object per round would end the rounds with, say, 50, 51 and 52 objects and
        // fail at 52 against 51.
        DWORD gdi = 0;
        for (int round = 0; round < 3; ++round) {
            HWND pane = Open(f);
            ASSERT_NE(nullptr, pane) << kind;
            EXPECT_EQ(nullptr, f->CreatePane(nullptr)) << "one pane at a time";
            Greet(pane);
            // Drops whatever opening and greeting may have sent, so that the comparison below
            // requires exactly one command from one click.
            m_host.commands.clear();
            SendMessageA(pane, WM_COMMAND, MAKEWPARAM(ID_FLT_CANCEL, BN_CLICKED), 0);
            EXPECT_EQ(std::vector<UINT>{ID_FLT_CANCEL}, m_host.commands) << kind;
            EXPECT_TRUE(f->DestroyPane()) << kind;
            EXPECT_FALSE(IsWindow(pane));
            // Lets messages left over from the closing finish before the objects are counted.
            FltTestPump();
            // The first round may load cursors and fonts for good.
            if (round == 1)
                gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
            if (round == 2) {
                EXPECT_EQ(gdi, GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS)) << kind;
            }
        }
    }
}

// Edge computes its preview as the others do when the editor hands a new
// picture (undo, redo), not only when its slider moves.
TEST_F(Panes, EdgePreviewFollowsANewPicture)
{
    CIFPEdge* edge = dynamic_cast<CIFPEdge*>(Filter(PLGFLT_KIND_EDGE));
    HWND pane = Open(edge);
    ASSERT_NE(nullptr, pane);
    _tagFltLevelParam level = {0, 2};
    // The level is set before the new picture arrives and nothing is set afterwards. The preview
    // can match the new picture only if the update message itself recomputes it.
    ASSERT_TRUE(edge->SetFilterParams(&level));
    HBITMAP next = LoadPicture("grad.bmp", 32);
    _tagFltImageInfo image = {next, nullptr, nullptr};
    SendMessageA(pane, WM_FLT_VIEWUPDATE, 0, (LPARAM)&image);
    // A second copy of the same file is needed because ApplyFilter changes its input: the next
    // line demands the same handle back, so these pixels become the expected result.
    HBITMAP expected = LoadPicture("grad.bmp", 32);
    ASSERT_EQ(expected, edge->ApplyFilter(expected, &level, nullptr, 0));
    EXPECT_EQ(FltTestBytes(expected), FltTestBytes(edge->GetPreviewTarget()));
    edge->DestroyPane();
    // Both bitmaps outlive the pane, which was handed one of them, and are deleted only after it
    // has closed.
    DeleteObject(expected);
    DeleteObject(next);
}

TEST_F(Panes, RotateButtonsSumTheirTurns)
{
    CIFPRotate* rotate = dynamic_cast<CIFPRotate*>(Filter(PLGFLT_KIND_ROTATE));
    HWND pane = Open(rotate);
    ASSERT_NE(nullptr, pane);
    // Sends the notification a real button sends to its parent, so the pane's own command handling
    // runs without a mouse.
    auto click = [&](UINT id) { SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    // 1020 adds 90 degrees and 1021 adds 270. The sum is kept within a full turn: 90 + 90 + 270 =
    // 450, less 360 leaves 90.
    click(1020);
    click(1020);
    click(1021);
    EXPECT_EQ(90, rotate->GetPendingAngle());
    EXPECT_TRUE(rotate->IsParamChanged());
    // The thumbnail shows the turn: a landscape picture stands upright.
    SIZE thumb = PictureSize(rotate->GetThumbnail());
    EXPECT_LT(thumb.cx, thumb.cy);
    // 1022 adds 180, so 90 + 180 + 90 = 360 wraps to 0. The pane then counts as unchanged although
    // five buttons were clicked, and Apply refuses.
    click(1022);
    click(1020);
    EXPECT_EQ(0, rotate->GetPendingAngle());
    EXPECT_FALSE(rotate->IsParamChanged());
    // Cleared first, so the code read below must come from this call and not from an earlier one.
    SetLastError(0);
    EXPECT_EQ(nullptr, rotate->ApplyFilter(m_picture, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());
    // A new picture while 270 is pending shows already turned.
    click(1021);
    _tagFltImageInfo image = {m_picture, nullptr, nullptr};
    SendMessageA(pane, WM_FLT_VIEWUPDATE, 0, (LPARAM)&image);
    EXPECT_EQ(270, rotate->GetPendingAngle());
    thumb = PictureSize(rotate->GetThumbnail());
    EXPECT_LT(thumb.cx, thumb.cy);
    // Without a block the filter uses the pending angle. The result is a bitmap of its own,
    // deleted here, while m_picture stays with the fixture.
    HBITMAP out = rotate->ApplyFilter(m_picture, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    Difference d = ComparePicture(out, "photo_rot270.bmp");
    EXPECT_EQ(0, d.mismatches);
    DeleteObject(out);
    rotate->DestroyPane();
}

TEST_F(Panes, FlipTwiceIsNoChangeAndApplyClearsTheFlags)
{
    CIFPFlip* flip = dynamic_cast<CIFPFlip*>(Filter(PLGFLT_KIND_FLIP));
    HWND pane = Open(flip);
    ASSERT_NE(nullptr, pane);
    auto click = [&](UINT id) { SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    // Each button toggles its flag, so the second click takes the first one back.
    click(1020);
    click(1020);
    EXPECT_FALSE(flip->IsParamChanged());
    SetLastError(0);
    EXPECT_EQ(nullptr, flip->ApplyFilter(m_picture, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());
    click(1020);
    click(1021);
    // This block asks for only one of the two flips while the pane has both set, so a filter that
    // mixed the two sources would be noticed.
    _tagFltFlipParam block = {0, 0, 1};
    HBITMAP out = flip->ApplyFilter(m_picture, &block, nullptr, 0);
    ASSERT_NE(nullptr, out);
    DeleteObject(out);
    EXPECT_TRUE(flip->GetVertical() && flip->GetHorizontal()) << "a block leaves the pane's flags";
    // Must come after the block's Apply, since applying the pane's own settings clears both flags.
    // Flipping both ways equals a half turn, hence the comparison with the 180 degree picture.
    out = flip->ApplyFilter(m_picture, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0, ComparePicture(out, "photo_rot180.bmp").mismatches);
    DeleteObject(out);
    EXPECT_FALSE(flip->GetVertical() || flip->GetHorizontal());
    flip->DestroyPane();
}

// A block a filter wrote means what its pane showed: ApplyFilter of the
// block from GetFilterParams gives, pixel for pixel, what the pane's own
// Apply (no block) gives, or the same refusal (neutral settings).
TEST_F(Panes, BlocksFromThePaneApplyAsThePaneDoes)
{
    // Blocks are handled here as rows of LONGs, so a float field travels as its bit pattern: 1.0f
    // becomes 0x3F800000. A plain cast would give 1 instead.
    auto bits = [](float f) {
        DWORD d;
        memcpy(&d, &f, sizeof d);
        return (LONG)d;
    };
    // The fields follow the block's header and differ in number from one to four, hence a vector
    // for each case.
    const struct {
        DWORD kind;
        std::vector<LONG> fields;
    } cases[] = {
        {PLGFLT_KIND_BRIGHTNESS, {40, -30}},   {PLGFLT_KIND_BRIGHTNESS, {0, 0}},
        {PLGFLT_KIND_SATURATION, {0, 0, 0}},   {PLGFLT_KIND_SATURATION, {75, -40, 20}},
        {PLGFLT_KIND_SATURATION, {-30, 30, -10}}, {PLGFLT_KIND_GAMMA, {bits(2.0f)}},
        {PLGFLT_KIND_GAMMA, {bits(0.5f)}},     {PLGFLT_KIND_GAMMA, {bits(1.0f)}},
        {PLGFLT_KIND_COLORBALANCE, {0, 0, 0}}, {PLGFLT_KIND_COLORBALANCE, {50, -40, 30}},
        {PLGFLT_KIND_BLUR, {3}},               {PLGFLT_KIND_SHARPNESS, {2}},
        {PLGFLT_KIND_EDGE, {1}},               {PLGFLT_KIND_FLIP, {1, 0}},
        {PLGFLT_KIND_FLIP, {1, 1}},            {PLGFLT_KIND_ROTATE, {270}},
        {PLGFLT_KIND_RESIZE, {40, 30, 0, 0}},
    };
    for (const auto& c : cases) {
        CPFltBase* f = Filter(c.kind);
        ASSERT_NE(nullptr, f) << c.kind;
        HWND pane = Open(f);
        ASSERT_NE(nullptr, pane) << c.kind;
        Greet(pane);
        // One extra element, left at zero, stands for the header. Resize has four fields, so its
        // block is 5 LONGs or 20 bytes.
        std::vector<LONG> set(1 + c.fields.size());
        std::copy(c.fields.begin(), c.fields.end(), set.begin() + 1);
        EXPECT_TRUE(f->SetFilterParams(set.data())) << c.kind;
        // With null the filter only reports the size. The assertion stops the test on a mismatch,
        // before the filter writes into a buffer of set.size() elements.
        const DWORD size = f->GetFilterParams(nullptr);
        ASSERT_EQ(set.size() * sizeof(LONG), size) << c.kind;
        // Filled with a nonzero pattern, so a field the filter fails to write does not pass for a
        // valid zero.
        std::vector<LONG> block(set.size(), 0x5A5A5A5A);
        EXPECT_EQ(size, f->GetFilterParams(block.data())) << c.kind;
        // Each Apply gets its own copy, because a filter may change its input in place. The block
        // was read before either call, since flip clears its flags when the pane's settings are
        // applied.
        HBITMAP byPane = LoadPicture("photo.bmp", 32), byBlock = LoadPicture("photo.bmp", 32);
        const std::vector<BYTE> original = FltTestBytes(byPane);
        SetLastError(0);
        HBITMAP a = f->ApplyFilter(byPane, nullptr, nullptr, 0);
        // Saved at once, because the calls that follow reset the thread's last error.
        const DWORD paneError = GetLastError();
        SetLastError(0);
        HBITMAP b = f->ApplyFilter(byBlock, block.data(), nullptr, 0);
        const DWORD blockError = GetLastError();
        if (!a) {
            EXPECT_EQ(nullptr, b) << c.kind << " " << c.fields[0];
            EXPECT_EQ(paneError, blockError) << c.kind << " " << c.fields[0];
        } else {
            ASSERT_NE(nullptr, b) << c.kind << " " << c.fields[0] << " " << blockError;
            EXPECT_EQ(PictureSize(a).cx, PictureSize(b).cx) << c.kind;
            EXPECT_EQ(PictureSize(a).cy, PictureSize(b).cy) << c.kind;
            EXPECT_TRUE(FltTestBytes(a) == FltTestBytes(b)) << c.kind << " " << c.fields[0];
            // Without this check a filter that returned its input untouched both times would pass.
            EXPECT_FALSE(FltTestBytes(a) == original) << c.kind << " " << c.fields[0];
        }
        // A result may be the input's own handle or a new bitmap. Only new ones are deleted here;
        // the inputs are deleted once below.
        for (HBITMAP h : {a, b})
            if (h && h != byPane && h != byBlock)
                DeleteObject(h);
        DeleteObject(byPane);
        DeleteObject(byBlock);
        f->DestroyPane();
        FltTestPump();
    }
}

TEST_F(Panes, ResizeWorksInPercentAndKeepsTheAspectOnce)
{
    CIFPResize* resize = dynamic_cast<CIFPResize*>(Filter(PLGFLT_KIND_RESIZE));
    HBITMAP wide = MakePicture(1001, 500, 32);
    // The fixture's picture is replaced before the pane opens, and TearDown deletes the new one.
    DeleteObject(m_picture);
    m_picture = wide;
    HWND pane = Open(resize);
    ASSERT_NE(nullptr, pane);
    HWND width = GetDlgItem(pane, 1005), height = GetDlgItem(pane, 1006), unit = GetDlgItem(pane, 1025);
    ASSERT_TRUE(width && height && unit);
    char text[32];
    GetWindowTextA(width, text, sizeof text);
    EXPECT_STREQ("1001", text);
    // Typing a width rewrites the height once, by the ratio.
    SetWindowTextA(width, "500");
    // 500 * 500 / 1001 is 249.75, shown as 250.
    GetWindowTextA(height, text, sizeof text);
    EXPECT_STREQ("250", text);
    // If the new height were fed back into the width, 250 * 1001 / 500 = 500.5 could disturb the
    // number just typed. The width must stay as entered.
    GetWindowTextA(width, text, sizeof text);
    EXPECT_STREQ("500", text);
    // Percent: 50 of 1001 is 500 (single-precision 0.01).
    _tagFltResizeParam p = {0, 50, 50, 1, 1};
    ASSERT_TRUE(resize->SetFilterParams(&p));
    SIZE s = resize->PaneSize();
    EXPECT_EQ(500, s.cx);
    EXPECT_EQ(250, s.cy);
    _tagFltResizeParam back = {};
    // Five fields of four bytes. The block gives back the percentages as entered, 50 and not 500
    // pixels, so it can be applied to a picture of another size.
    EXPECT_EQ(20u, resize->GetFilterParams(&back));
    EXPECT_EQ(1, back.nUnit);
    EXPECT_EQ(50, back.nWidth);
    // Numbers past the edits' ranges are clamped: 8191 wide, 9999 high.
    _tagFltResizeParam huge = {0, 100000, 100000, 0, 0};
    resize->SetFilterParams(&huge);
    s = resize->PaneSize();
    EXPECT_EQ(8191, s.cx);
    EXPECT_EQ(9999, s.cy);
    resize->DestroyPane();
}

TEST_F(Panes, CropMakesItsDefaultFrameAndHitsItsHandles)
{
    CIFPCrop* crop = dynamic_cast<CIFPCrop*>(Filter(PLGFLT_KIND_CROP));
    HBITMAP pic = MakePicture(400, 300, 32);
    DeleteObject(m_picture);
    m_picture = pic;
    HWND pane = Open(crop);
    ASSERT_NE(nullptr, pane);
    // At zoom 1 with the frame at the origin, view points and picture pixels have the same
    // coordinates, so the numbers below serve as both.
    float zoom = 1.0f;
    RECT frame[2] = {{0, 0, 400, 300}, {0, 0, 400, 300}};
    SendMessageA(pane, WM_FLT_VIEWCHANGEMODE, 0x01, 0);
    SendMessageA(pane, WM_FLT_VIEWCHANGEZOOM, (WPARAM)&zoom, 0);
    SendMessageA(pane, WM_FLT_VIEWFRAMECHANGE, 0, (LPARAM)frame);
    // The default frame is three quarters of the picture, centred: 300 by 225, with left (400 -
    // 300) / 2 = 50 and top (300 - 225) / 2 = 37.5, cut to 37. That puts the bottom at 37 + 225 =
    // 262.
    EXPECT_EQ(CRect(50, 37, 350, 262), crop->CropRect());
    // The handles lie just outside the frame: x = 45 is 5 left of its edge and hits the left
    // handle (10), while x = 55 is already the inside (1). At x = 20 the point is beyond the
    // handles and gives -2.
    const struct {
        POINT pt;
        int hit;
    } hits[] = {{{55, 150}, 1}, {{45, 150}, 10}, {{355, 150}, 11}, {{200, 33}, 12}, {{200, 265}, 15},
                {{45, 33}, 13}, {{355, 33}, 14}, {{45, 265}, 16}, {{355, 265}, 17}, {{20, 150}, -2}};
    for (const auto& h : hits)
        EXPECT_EQ(h.hit, crop->HitTest(h.pt)) << h.pt.x << "," << h.pt.y;
    // The right handle widened by 40 with the aspect kept: 30 higher,
    // centred.
    auto at = [](int x, int y) { return MAKELPARAM(x, y); };
    SendMessageA(pane, WM_FLT_VIEWLBUTTONDOWN, MK_LBUTTON, at(355, 150));
    SendMessageA(pane, WM_FLT_VIEWMOUSEMOVE, MK_LBUTTON, at(390, 150));
    SendMessageA(pane, WM_FLT_VIEWLBUTTONUP, 0, at(390, 150));
    // The edge goes to the pointer and not by the distance moved: 390 - 50 = 340, though the mouse
    // went only 35 from where it pressed. The height follows at 340 * 3 / 4 = 255.
    EXPECT_EQ(340, crop->CropRect().Width());
    EXPECT_EQ(255, crop->CropRect().Height());
    // The 30 extra rows are shared, 15 above and 15 below: 22 to 277, whose middle is still 149 in
    // whole numbers.
    EXPECT_EQ(crop->CropRect().CenterPoint().y, 149);
    HBITMAP out = crop->ApplyFilter(m_picture, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(340, PictureSize(out).cx);
    DeleteObject(out);
    crop->DestroyPane();
}

// Cut follows the editor's marks: marks around the whole movie leave
// nothing to cut, so Apply is off. Each click on a side tells the view
// which side is kept; closing the pane always leaves the view showing the
// range as kept.
TEST_F(Panes, CutFollowsTheMarksAndTellsTheViewItsSide)
{
    CIFPCut* cut = dynamic_cast<CIFPCut*>(Filter(PLGFLT_KIND_CUT));
    ASSERT_NE(nullptr, cut);
    HWND pane = Open(cut);
    ASSERT_NE(nullptr, pane);
    ASSERT_NE(nullptr, cut->ApplyButton());
    EXPECT_EQ(0, cut->GetFirst());
    // Gives the pane the movie's length, against which it judges whether the marks enclose
    // everything.
    SendMessageA(pane, WM_FLT_VIEWSETCONTROL, 0, 10000);
    const struct {
        int first, last;
        // The rows 0-9999 and 1-10000 move one end by a single unit, so both ends must be
        // compared. The last row checks that Apply goes off again after having been on.
        bool enabled;
    } marks[] = {{0, 10000, false}, {2000, 5000, true}, {0, 9999, true}, {1, 10000, true}, {0, 10000, false}};
    for (const auto& m : marks) {
        SendMessageA(pane, WM_FLT_VIEWSELFRAME, (WPARAM)m.first, (LPARAM)m.last);
        EXPECT_EQ(m.enabled, IsWindowEnabled(cut->ApplyButton()->GetSafeHwnd()) != FALSE) << m.first << "-" << m.last;
        EXPECT_EQ(m.first, cut->GetFirst());
        EXPECT_EQ(m.last, cut->GetLast());
    }
    EXPECT_TRUE(cut->OutsideButton().GetCheck());
    EXPECT_FALSE(cut->IsInsideChecked());
    m_host.insideMarks.clear();
    // BM_CLICK makes the button act as if clicked, so its check state changes and the pane is
    // notified, which a bare WM_COMMAND would not do.
    SendMessageA(cut->InsideButton().GetSafeHwnd(), BM_CLICK, 0, 0);
    FltTestPump();
    EXPECT_TRUE(cut->IsInsideChecked());
    SendMessageA(cut->OutsideButton().GetSafeHwnd(), BM_CLICK, 0, 0);
    FltTestPump();
    SendMessageA(cut->InsideButton().GetSafeHwnd(), BM_CLICK, 0, 0);
    FltTestPump();
    // 0 is sent for Inside, whose part is removed, and 1 for Outside, which keeps the part between
    // the marks.
    EXPECT_EQ((std::vector<LPARAM>{0, 1, 0}), m_host.insideMarks);
    m_host.insideMarks.clear();
    EXPECT_TRUE(cut->DestroyPane());
    // Inside was still checked, so the view last heard 0. Closing must send a single 1 to put it
    // back.
    EXPECT_EQ(std::vector<LPARAM>{1}, m_host.insideMarks);
}

class TextPane : public Panes {
protected:
    void SetUp() override
    {
        // The base goes first, because Filter and Open need its module and picture.
        Panes::SetUp();
        m_text = dynamic_cast<CIFPText*>(Filter(PLGFLT_KIND_TEXT));
        ASSERT_NE(nullptr, m_text);
        ASSERT_NE(nullptr, Open(m_text));
    }
    void TearDown() override
    {
        // The pane closes while the module that owns the filter is still running; the base then
        // shuts that down.
        m_text->DestroyPane();
        Panes::TearDown();
    }
    LONG EditFontHeight()
    {
        // Reads the font the edit is really using. The handle still belongs to the pane and is not
        // deleted here.
        LOGFONTA lf = {};
        GetObjectA((HFONT)m_text->Edit().SendMessage(WM_GETFONT), sizeof lf, &lf);
        return lf.lfHeight;
    }
    CIFPText* m_text = nullptr;
};

// A plain test without a fixture: both functions are static and work on a LOGFONT alone, so no
// window is needed.
TEST(TextStyles, WeightAndSlantChooseTheStyleItem)
{
    // The item is 2 for a weight of 500 or more, plus 1 for italic. So 499 italic gives 1, 500
    // upright gives 2 and 600 italic gives 3.
    const struct {
        LONG weight;
        BYTE italic;
        int index;
    } cases[] = {{0, 0, 0}, {400, 0, 0}, {499, 1, 1}, {500, 0, 2}, {600, 1, 3}, {700, 0, 2}, {900, 1, 3}};
    for (const auto& c : cases) {
        LOGFONTA lf = {};
        lf.lfWeight = c.weight;
        lf.lfItalic = c.italic;
        EXPECT_EQ(c.index, CFltStyleComboBox::StyleIndexOf(lf)) << c.weight << " " << (int)c.italic;
    }
    const struct {
        DWORD bits;
        LONG weight;
        BYTE italic;
    } styles[] = {{64, 400, 0}, {1, 0, 1}, {32, 700, 0}, {33, 700, 1}};
    for (const auto& st : styles) {
        LOGFONTA lf = {};
        // A weight no style uses, so the test shows that ApplyStyle writes the field each time,
        // even when the result is 0.
        lf.lfWeight = 123;
        CFltStyleComboBox::ApplyStyle(st.bits, lf);
        EXPECT_EQ(st.weight, lf.lfWeight) << st.bits;
        EXPECT_EQ(st.italic, lf.lfItalic) << st.bits;
    }
}

// A block loads the pane; what the host receives is the pane's text, the
// style's weight and slant at the edit's own height, and the colour, not
// yet placed. An empty text is no change.
TEST_F(TextPane, BlockLoadsThePaneAndApplyDescribesTheText)
{
    EXPECT_EQ(sizeof(_tagFltTextParam), m_text->GetFilterParams(nullptr));
    EXPECT_EQ(0, m_text->StyleBox().GetCurSel());
    EXPECT_EQ(4, m_text->StyleBox().GetCount());
    EXPECT_FALSE(m_text->IsParamChanged());
    _tagFltTextObject object;
    SetLastError(0);
    // For this filter the handle is really a pointer to a text object, which ApplyFilter fills and
    // returns in place of a bitmap.
    EXPECT_EQ(nullptr, m_text->ApplyFilter((HBITMAP)&object, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());

    // Taken before the block is loaded. The block asks for a height of -90, and the edit must keep
    // its own.
    const LONG height = EditFontHeight();
    _tagFltTextParam p;
    // The fields are set one by one because strText is a string object; a memset over the whole
    // block would overwrite its internals.
    p.dwHeader = 0;
    p.strText = "Summer 2026";
    memset(&p.lfFont, 0, sizeof p.lfFont);
    p.lfFont.lfWeight = 600;
    p.lfFont.lfItalic = 1;
    p.lfFont.lfHeight = -90;
    p.crText = RGB(255, 255, 255);
    ASSERT_TRUE(m_text->SetFilterParams(&p));
    EXPECT_EQ(3, m_text->StyleBox().GetCurSel());
    EXPECT_TRUE(m_text->IsParamChanged());
    // White shows light grey in the edit, and goes to the host as white.
    EXPECT_EQ(RGB(255, 255, 255), m_text->GetChosenColor());
    EXPECT_EQ(height, EditFontHeight());

    memset(&object.lfFont, 0, sizeof object.lfFont);
    // Arbitrary numbers, so that the -1 expected in left below can only have been written by the
    // filter. It marks the text as not yet placed.
    SetRect(&object.rcText, 5, 5, 9, 9);
    ASSERT_EQ((HBITMAP)&object, m_text->ApplyFilter((HBITMAP)&object, nullptr, nullptr, 0));
    EXPECT_STREQ("Summer 2026", object.strText);
    // 600 went in and 700 comes out: the block's weight only selects the style item, and the
    // item's own weight is passed on.
    EXPECT_EQ(700, object.lfFont.lfWeight);
    EXPECT_EQ(1, object.lfFont.lfItalic);
    EXPECT_EQ(height, object.lfFont.lfHeight);
    EXPECT_EQ(RGB(255, 255, 255), object.crText);
    EXPECT_EQ(-1, object.rcText.left);

    _tagFltTextParam back;
    EXPECT_EQ(sizeof(_tagFltTextParam), m_text->GetFilterParams(&back));
    EXPECT_STREQ("Summer 2026", back.strText);
    EXPECT_EQ(RGB(255, 255, 255), back.crText);
    EXPECT_EQ(700, back.lfFont.lfWeight);
}

// A colour that is none of the palette's leaves the chooser where it was,
// and the pane's colour stays the chooser's. Another face resets the
// style to regular.
TEST_F(TextPane, ForeignColourAndNewFaceKeepThePaneConsistent)
{
    // Taken from the chooser's own palette, so a matching item must exist.
    const COLORREF kRed = CKemColorCtrl::m_crDefaultPalette[15];
    _tagFltTextParam p;
    p.dwHeader = 0;
    p.strText = "x";
    memset(&p.lfFont, 0, sizeof p.lfFont);
    p.lfFont.lfWeight = 700;
    p.crText = kRed;
    ASSERT_TRUE(m_text->SetFilterParams(&p));
    const int red = m_text->ColorBox().GetCurSel();
    // GetCurSel gives -1 when nothing is selected, and comparing against that later would prove
    // nothing.
    ASSERT_GE(red, 0);
    EXPECT_EQ(kRed, m_text->GetChosenColor());
    p.crText = RGB(1, 2, 3);
    ASSERT_TRUE(m_text->SetFilterParams(&p));
    EXPECT_EQ(red, m_text->ColorBox().GetCurSel());
    EXPECT_EQ(kRed, m_text->GetChosenColor());
    // The unknown colour does not make the pane refuse the block; weight 700 without italic still
    // selects item 2.
    EXPECT_EQ(2, m_text->StyleBox().GetCurSel());

    CKemFontComboBox& faces = m_text->FontBox();
    // With a single installed face there is no other to change to, so this part is skipped.
    if (faces.GetCount() > 1) {
        faces.SetCurSel(faces.GetCurSel() == 0 ? 1 : 0);
        // Setting the selection from code sends no CBN_SELCHANGE, so the test sends it as a user's
        // choice would.
        SendMessageA(m_text->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(1025, CBN_SELCHANGE), (LPARAM)faces.GetSafeHwnd());
        EXPECT_EQ(0, m_text->StyleBox().GetCurSel());
        EXPECT_EQ(400, m_text->GetTextLogFont()->lfWeight);
    }
}

// 64 KB of text is more than the pane takes: the block is refused and the
// pane keeps what it had.
TEST_F(TextPane, OverlongTextIsRefusedAndNothingChanges)
{
    _tagFltTextParam p;
    p.dwHeader = 0;
    p.strText = "kept";
    memset(&p.lfFont, 0, sizeof p.lfFont);
    p.crText = 0;
    ASSERT_TRUE(m_text->SetFilterParams(&p));
    p.strText = CString('y', 65536);
    // The colour changes along with the text, so a pane that loaded part of the block before
    // refusing it would show red instead of black below.
    p.crText = RGB(255, 0, 0);
    SetLastError(0);
    EXPECT_FALSE(m_text->SetFilterParams(&p));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    _tagFltTextParam back;
    m_text->GetFilterParams(&back);
    EXPECT_STREQ("kept", back.strText);
    EXPECT_EQ(RGB(0, 0, 0), back.crText);
}

}  // namespace
