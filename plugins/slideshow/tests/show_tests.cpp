// The storyboard over real pictures, the slides' pictures and the player on
// a fake clock.
#include <gtest/gtest.h>
#include "slideshow.h"
#include "sldtest.h"
#include <plghub1.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <string>
#include <math.h>

namespace {

std::string Fixture(const char* name)
{
    return Here() + "\\fixtures\\" + name;
}

void Pump()
{
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
}

DWORD s_now;
DWORD FakeNow()
{
    return s_now;
}

// A parent that counts the player's progress messages.
class Parent : public CWnd {
public:
    std::vector<std::pair<int, int>> progress;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_SLIDE_PROGRESS) {
            progress.push_back({(int)wParam, (int)lParam});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class Show : public ::testing::Test {
protected:
    Parent parent;
    CStoryboardCtrl* board = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(SlideImportMgr());
        parent.CreateEx(0, AfxRegisterWndClass(0), "Slide Show", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600,
                        nullptr, nullptr);
        board = new CStoryboardCtrl;
        ASSERT_TRUE(board->CreateCtrl(CRect(0, 0, 600, 115), &parent, 1, WS_CHILD | WS_VISIBLE));
    }
    void TearDown() override
    {
        delete board;
        parent.DestroyWindow();
        SetSlideClock(nullptr);
    }
    // The slide's working picture as 32-bit pixels, and its size.
    static std::vector<DWORD> Pixels(const char* path, int* w, int* h)
    {
        HBITMAP b = KemGetImage(path, TRUE, TRUE, nullptr, FALSE);
        std::vector<DWORD> px;
        BITMAP bm;
        if (!b || !::GetObject(b, sizeof bm, &bm))
            return px;
        *w = bm.bmWidth;
        *h = bm.bmHeight;
        px.resize((size_t)*w * *h);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = *w;
        bi.bmiHeader.biHeight = -*h;   // top-down
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        HDC dc = ::GetDC(nullptr);
        ::GetDIBits(dc, b, 0, *h, px.data(), &bi, DIB_RGB_COLORS);
        ::ReleaseDC(nullptr, dc);
        ::DeleteObject(b);
        return px;
    }
    static bool Reddish(DWORD p) { return ((p >> 16) & 0xFF) > 180 && (p & 0xFF) < 80; }
};

class FullScreen : public Show {};

// One slide, no loop, full screen: the slide, then the empty picture, then
// the player closes. (It runs first: on a bare X server, Wine's X11 driver
// fails with BadWindow when a full-screen window follows windows that
// earlier tests destroyed.)
TEST_F(FullScreen, OneSlideShowCloses)
{
    ASSERT_TRUE(board->AddSlide(Fixture("plain.jpg").c_str()));
    SetSlideClock(&FakeNow);
    s_now = 5000;
    CSlidePlayerWnd* full = new CSlidePlayerWnd;
    full->AddSlide(board->GetSlide(0));
    ASSERT_TRUE(full->CreateFullScreen(&parent));
    ASSERT_EQ(full->Start(0, 0), 1);
    for (int round = 0; round < 2; ++round) {
        s_now += 1100;
        full->SendMessage(WM_SLIDE_STEP);
        full->SendMessage(WM_SLIDE_STEP);
        EXPECT_FALSE(full->IsInTransition());
        if (round == 0) {
            EXPECT_TRUE(::IsWindow(full->m_hWnd));
            full->SendMessage(WM_TIMER, 100);
        }
    }
    Pump();
    EXPECT_FALSE(full->m_hWnd && ::IsWindow(full->m_hWnd));
    delete full;
}

TEST_F(Show, AddingReadsDateSoundAndThumbnail)
{
    ASSERT_TRUE(board->AddSlide(Fixture("a.b\\pic.jpg").c_str()));
    tagSlideItem* s = board->GetSlide(0);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->nStripX, 15);
    EXPECT_STREQ(s->pszShotDate, "2003/05/12");
    ASSERT_TRUE(s->pszSoundPath);
    EXPECT_EQ(std::string(s->pszSoundPath), Fixture("a.b\\pic.wav"));
    EXPECT_STREQ(s->pszWorkPath, s->pszSourcePath);
    EXPECT_EQ(s->pThumbHeader->biWidth, 80);
    EXPECT_EQ(abs(s->pThumbHeader->biHeight), 60);
    // The source is held: it cannot be deleted while the slide exists.
    EXPECT_FALSE(::DeleteFileA(s->pszSourcePath));

    // Added after the current slide, which it becomes.
    ASSERT_TRUE(board->AddSlide(Fixture("nosound.jpg").c_str()));
    ASSERT_TRUE(board->AddSlide(Fixture("tiny.jpg").c_str()));
    board->SetCurrent(0);
    ASSERT_TRUE(board->AddSlide(Fixture("pano.jpg").c_str()));
    EXPECT_EQ(board->GetCurrentIndex(), 1);
    EXPECT_NE(strstr(board->GetSlide(1)->pszSourcePath, "pano"), nullptr);
    EXPECT_EQ(board->GetSlide(1)->nStripX, 15 + 95);
    EXPECT_EQ(board->GetSlide(3)->nStripX, 15 + 3 * 95);
    EXPECT_EQ(board->GetSlide(2)->pszSoundPath, nullptr);
    // A panorama keeps a thumbnail one pixel high; one pixel stays one pixel.
    EXPECT_EQ(board->GetSlide(1)->pThumbHeader->biWidth, 80);
    EXPECT_EQ(abs(board->GetSlide(1)->pThumbHeader->biHeight), 1);
    EXPECT_EQ(board->GetSlide(3)->pThumbHeader->biWidth, 1);

    board->DeleteCurrentSlide();
    EXPECT_EQ(board->GetSlideCount(), 3);
    EXPECT_EQ(board->GetSlide(1)->nStripX, 15 + 95);
}

TEST_F(Show, BadFilesAddNothing)
{
    const struct { const char* name; DWORD error; } bad[] = {
        {"empty.jpg", ERROR_BAD_FORMAT}, {"notes.txt", ERROR_BAD_FORMAT}, {"missing.jpg", ERROR_BAD_FORMAT},
        {"a.b\\pic.wav", ERROR_CANCELLED},   // a linked sound is skipped quietly
    };
    for (const auto& b : bad) {
        BOOL added = board->AddSlide(Fixture(b.name).c_str());
        DWORD error = ::GetLastError();
        EXPECT_FALSE(added) << b.name;
        EXPECT_EQ(error, b.error) << b.name;
    }
    EXPECT_EQ(board->GetSlideCount(), 0);
    std::string longPath(300, 'a');
    EXPECT_FALSE(board->AddSlide(longPath.c_str()));
    // A damaged picture either shows what can be read or is refused.
    board->AddSlide(Fixture("truncated.jpg").c_str());
    EXPECT_LE(board->GetSlideCount(), 1);
}

// Pictures stored sideways or upside down get an upright working JPEG; a
// date before 1900
// is kept as an empty text.
TEST_F(Show, OrientedPicturesWorkUpright)
{
    for (const char* name : {"turned6.jpg", "turned8.jpg", "turned3.jpg", "turned1.jpg"}) {
        ASSERT_TRUE(board->AddSlide(Fixture(name).c_str())) << name;
        tagSlideItem* s = board->GetSlide(board->GetCurrentIndex());
        // Only a picture stored upright is shown from its own file.
        EXPECT_EQ(strcmp(s->pszWorkPath, s->pszSourcePath) == 0, strcmp(name, "turned1.jpg") == 0) << name;
        EXPECT_EQ(s->nPendingOrientation, 0);
        int w = 0, h = 0;
        std::vector<DWORD> px = Pixels(s->pszWorkPath, &w, &h);
        ASSERT_EQ(w, 640) << name;
        ASSERT_EQ(h, 480) << name;
        EXPECT_TRUE(Reddish(px[20 * w + 320])) << name << std::hex << " " << px[20 * w + 320] << " " << px[400 * w + 320];
        EXPECT_FALSE(Reddish(px[400 * w + 320])) << name;         // bottom
    }
    EXPECT_STREQ(board->GetSlide(1)->pszShotDate, "");
}

TEST_F(Show, RotationsArePendingUntilApplied)
{
    ASSERT_TRUE(board->AddSlide(Fixture("plain.jpg").c_str()));
    tagSlideItem* s = board->GetSlide(0);
    ASSERT_TRUE(board->RotateCurrentSlide(90));
    EXPECT_EQ(s->pThumbHeader->biWidth, 60);
    ASSERT_TRUE(board->RotateCurrentSlide(90));
    EXPECT_EQ(s->nPendingOrientation, 3);
    EXPECT_STREQ(s->pszWorkPath, s->pszSourcePath);   // nothing written yet
    EXPECT_EQ(board->GetPendingRotationCount(), 1);
    ASSERT_TRUE(board->ApplyPendingRotations(nullptr, 0));
    EXPECT_EQ(s->nPendingOrientation, 0);
    int w = 0, h = 0;
    std::vector<DWORD> px = Pixels(s->pszWorkPath, &w, &h);
    ASSERT_EQ(w, 640);
    EXPECT_FALSE(Reddish(px[20 * w + 320]));
    EXPECT_TRUE(Reddish(px[460 * w + 320]));   // turned half way round
    // Back to upright writes nothing.
    ASSERT_TRUE(board->RotateCurrentSlide(270));
    ASSERT_TRUE(board->RotateCurrentSlide(90));
    EXPECT_EQ(s->nPendingOrientation, 0);
}

// Dragging a slide 100 pixels moves it past its neighbour.
TEST_F(Show, DragReorders)
{
    for (const char* name : {"plain.jpg", "tiny.jpg", "nosound.jpg"})
        ASSERT_TRUE(board->AddSlide(Fixture(name).c_str()));
    tagSlideItem* a = board->GetSlide(0);
    tagSlideItem* b = board->GetSlide(1);
    tagSlideItem* c = board->GetSlide(2);
    auto drag = [&](int from, int to) {
        board->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(from, 50));
        board->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from + 1, 50));
        board->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to, 50));
        board->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(to, 50));
    };
    drag(55, 155);   // the first, right
    EXPECT_EQ(board->GetSlide(0), b);
    EXPECT_EQ(board->GetSlide(1), a);
    EXPECT_EQ(board->GetSlide(2), c);
    EXPECT_EQ(board->GetCurrentIndex(), 1);
    drag(245, 145);  // the last, left: before the second
    EXPECT_EQ(board->GetSlide(0), b);
    EXPECT_EQ(board->GetSlide(1), c);
    EXPECT_EQ(board->GetSlide(2), a);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(board->GetSlide(i)->nStripX, 15 + 95 * i);
    // A drag that leaves the window snaps back.
    board->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(55, 50));
    board->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(56, 50));
    board->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(80, 500));
    board->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(80, 500));
    EXPECT_EQ(board->GetSlide(0), b);
    EXPECT_EQ(b->nStripX, 15);
}

// Fifty slides scrolled through the skinned bar (arrows, track, thumb) and
// the wheel: 47 pixels a line, 141 a page, always within the range.
TEST_F(Show, FiftySlidesScrollByTheBarAndTheWheel)
{
    // As the preview pane makes it.
    board->SetFrameStyle(0x20000002);
    board->SetInternalColor(RGB(0, 0, 0));
    board->KemScrollBarSetRange(SB_HORZ, 0, 0, FALSE);
    board->KemScrollBarSetPos(SB_HORZ, 0, FALSE);
    board->KemScrollBarEnable(SB_HORZ, ESB_ENABLE_BOTH);
    board->KemScrollBarShow(SB_HORZ, TRUE);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(board->AddSlide(Fixture("tiny.jpg").c_str())) << i;
    CRect client;
    board->GetClientRect(&client);
    const int max = 15 + 95 * 49 - client.Width() + 95;
    CKemScrollBar* bar = board->GetBar(SB_HORZ);
    ASSERT_TRUE(bar && bar->IsShown());
    auto barPos = [&] {
        SCROLLINFO si = {sizeof si, SIF_ALL};
        board->KemScrollBarGetInfo(SB_HORZ, &si);
        EXPECT_EQ(si.nMin, 0);
        EXPECT_EQ(si.nMax, max);
        return si.nPos;
    };
    // The last added is current and in view.
    EXPECT_EQ(board->GetScrollPos(), max);
    EXPECT_EQ(barPos(), max);
    board->SetCurrent(0);
    EXPECT_EQ(board->GetScrollPos(), 0);
    EXPECT_EQ(barPos(), 0);

    auto press = [&](int part, int dx) {
        RECT r;
        EXPECT_TRUE(bar->GetPartRect(part, &r));
        POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        bar->OnPress(at);
        POINT to = {at.x + dx, at.y};
        CRect w;
        board->GetWindowRect(&w);
        CPoint c(w.left + to.x, w.top + to.y);
        board->ScreenToClient(&c);
        board->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y));
        board->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(c.x, c.y));
    };
    press(1, 0);   // the right arrow
    EXPECT_EQ(board->GetScrollPos(), 47);
    press(0, 0);   // the left arrow, and once more at the start
    press(0, 0);
    EXPECT_EQ(board->GetScrollPos(), 0);
    RECT thumb, track;
    ASSERT_TRUE(bar->GetPartRect(4, &thumb));
    ASSERT_TRUE(bar->GetPartRect(5, &track));
    {
        // The track after the thumb: a page.
        POINT at = {(thumb.right + track.right) / 2, (track.top + track.bottom) / 2};
        bar->OnPress(at);
        board->SendMessage(WM_LBUTTONUP, 0, 0);
    }
    EXPECT_EQ(board->GetScrollPos(), 141);
    EXPECT_EQ(barPos(), 141);
    // The thumb dragged to the far end and half back.
    int room = (track.right - track.left) - (thumb.right - thumb.left);
    ASSERT_GT(room, 0);
    ASSERT_TRUE(bar->GetPartRect(4, &thumb));
    POINT at = {(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
    bar->OnPress(at);
    CRect w;
    board->GetWindowRect(&w);
    auto moveTo = [&](int x) {
        CPoint c(w.left + x, w.top + at.y);
        board->ScreenToClient(&c);
        board->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(c.x, c.y));
    };
    moveTo(at.x + room + 50);
    EXPECT_EQ(board->GetScrollPos(), max);
    moveTo(at.x + room / 2);
    EXPECT_NEAR(board->GetScrollPos(), 141 + (max + 1) / 2, max / room + 2);
    board->SendMessage(WM_LBUTTONUP, 0, 0);
    int tracked = board->GetScrollPos();
    EXPECT_EQ(barPos(), tracked);
    // A click now hits the slide that is shown there.
    int first = (tracked - 15 + 94) / 95;
    int x = 15 + 95 * first - tracked + 40;
    board->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 30));
    board->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, 30));
    EXPECT_EQ(board->GetCurrentIndex(), first);
    EXPECT_EQ(board->GetScrollPos(), tracked);

    // The wheel: three lines a notch, toward the user to the right.
    board->SetCurrent(0);
    board->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)(short)-WHEEL_DELTA), 0);
    EXPECT_EQ(board->GetScrollPos(), 141);
    board->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    board->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, WHEEL_DELTA), 0);
    EXPECT_EQ(board->GetScrollPos(), 0);
    EXPECT_EQ(barPos(), 0);
    // Other codes do nothing; the range end holds.
    board->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
    EXPECT_EQ(board->GetScrollPos(), 0);
    for (int i = 0; i < 40; ++i)
        board->SendMessage(WM_HSCROLL, SB_PAGERIGHT, 0);
    EXPECT_EQ(board->GetScrollPos(), max);
    // A resize puts the position back to 0, the range from the new width.
    board->SetWindowPos(nullptr, 0, 0, 400, 115, SWP_NOMOVE | SWP_NOZORDER);
    board->GetClientRect(&client);
    SCROLLINFO si = {sizeof si, SIF_ALL};
    board->KemScrollBarGetInfo(SB_HORZ, &si);
    EXPECT_EQ(si.nMax, 15 + 95 * 49 - client.Width() + 95);
    EXPECT_EQ(si.nPos, 0);
    EXPECT_EQ(board->GetScrollPos(), 0);
}

// The duration edits keep their numbers in range while typing and on leaving.
TEST_F(Show, RangeSpinEdit)
{
    CRangeSpinEdit edit;
    ASSERT_TRUE(edit.CreateKem(0, 0, 68, &parent, 100, WS_CHILD | WS_VISIBLE));
    edit.SetRangeValues(1, 60);
    edit.SetValue(6);
    edit.SetSel(1, 1);
    EXPECT_FALSE(edit.Accepts('1', 1));   // 61
    EXPECT_TRUE(edit.Accepts('0', 1));    // 60
    EXPECT_FALSE(edit.Accepts('-', 2));
    edit.SetWindowText("0");
    edit.SendMessage(WM_KILLFOCUS);
    CString text;
    edit.GetWindowText(text);
    EXPECT_STREQ(text, "6");
}

// The embedded player on a fake clock: each transition runs its steps, then
// tells the parent; a repaint then shows the new slide.
TEST_F(Show, PlayerRunsTransitionsAndRepaintsTheNewSlide)
{
    ASSERT_TRUE(board->AddSlide(Fixture("plain.jpg").c_str()));
    ASSERT_TRUE(board->AddSlide(Fixture("tiny.jpg").c_str()));
    SetSlideClock(&FakeNow);
    s_now = 1000;
    CSlidePlayerWnd player;
    ASSERT_TRUE(player.CreateInPane(CRect(0, 0, 352, 264), &parent));
    EXPECT_EQ(player.Start(0, 0), 0);   // no slides
    player.AddSlide(board->GetSlide(0));
    player.AddSlide(board->GetSlide(1));
    player.SetTransition(0x100009);
    ASSERT_EQ(player.Start(SSF_FILE_NAME, 0), 1);
    EXPECT_TRUE(player.IsInTransition());
    EXPECT_EQ(board->GetSlide(0)->dwShowFlags, (DWORD)SSF_FILE_NAME);
    s_now += 400;
    player.SendMessage(WM_SLIDE_STEP);
    EXPECT_TRUE(player.IsInTransition());
    s_now += 700;
    player.SendMessage(WM_SLIDE_STEP);
    player.SendMessage(WM_SLIDE_STEP);
    EXPECT_FALSE(player.IsInTransition());
    ASSERT_EQ(parent.progress.size(), 1u);
    EXPECT_EQ(parent.progress[0], std::make_pair(0, 2));

    // A repaint shows the slide: the picture's middle, not black.
    player.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CClientDC dc(&player);
    COLORREF middle = dc.GetPixel(176, 132);
    EXPECT_GT(GetBValue(middle), 150) << std::hex << middle;

    player.SendMessage(WM_TIMER, 100);
    EXPECT_EQ(player.GetIndex(), 1);
    EXPECT_TRUE(player.IsInTransition());
    player.Stop(TRUE);
    EXPECT_FALSE(player.IsPlaying());
}

// Total time: each slide's share counts from the start of its transition.
TEST_F(Show, TotalTimeShares)
{
    ASSERT_TRUE(board->AddSlide(Fixture("plain.jpg").c_str()));
    SetSlideClock(&FakeNow);
    s_now = 5000;
    {
        CSlidePlayerWnd player;
        ASSERT_TRUE(player.CreateInPane(CRect(0, 0, 160, 120), &parent));
        for (int i = 0; i < 4; ++i)
            player.AddSlide(board->GetSlide(0));
        ASSERT_EQ(player.Start(0, 60000), 1);
        s_now += 1200;
        player.SendMessage(WM_SLIDE_STEP);
        player.SendMessage(WM_SLIDE_STEP);
        EXPECT_EQ(player.GetInterval(), 15000 - 1200);
    }
}

TEST_F(Show, LoopAndNavigation)
{
    ASSERT_TRUE(board->AddSlide(Fixture("plain.jpg").c_str()));
    ASSERT_TRUE(board->AddSlide(Fixture("tiny.jpg").c_str()));
    SetSlideClock(&FakeNow);
    CSlidePlayerWnd player;
    ASSERT_TRUE(player.CreateInPane(CRect(0, 0, 160, 120), &parent));
    player.AddSlide(board->GetSlide(0));
    player.AddSlide(board->GetSlide(1));
    player.SetLoop(TRUE);
    ASSERT_EQ(player.Start(0, 0), 1);
    EXPECT_FALSE(player.Previous());
    EXPECT_EQ(player.GetIndex(), 1);
    player.SendMessage(WM_TIMER, 100);
    EXPECT_EQ(player.GetIndex(), 0);
    player.SetLoop(FALSE);
    int index = -1, count = -1;
    player.Pause(&index, &count);
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(player.HasNext());
    EXPECT_TRUE(player.Next());
    EXPECT_FALSE(player.HasNext());
    player.Next();   // the empty picture; the player stays
    EXPECT_EQ(player.GetIndex(), 2);
    EXPECT_TRUE(::IsWindow(player.m_hWnd));
}

// A full-screen slide equals ImageMagick's fit centred on black; captions
// are drawn in the lower left, white over a black shadow.
TEST_F(Show, SlidePictureAndCaptions)
{
    int SW = ::GetSystemMetrics(SM_CXSCREEN), SH = ::GetSystemMetrics(SM_CYSCREEN);
    if (SW != 1280 || SH != 1024)
        GTEST_SKIP() << "the expected picture is made for a 1280 x 1024 screen";
    ASSERT_TRUE(board->AddSlide(Fixture("photo.jpg").c_str()));
    class Probe : public CSlideEffect {
    public:
        std::vector<DWORD> Draw(tagSlideItem* s, int w, int h)
        {
            std::vector<DWORD> px((size_t)w * h);
            if (DrawSlide(s, w, h, 0, 0) != 0)
                return {};
            HBITMAP b = WorldBitmap(0);
            BITMAPINFO bi = {};
            bi.bmiHeader.biSize = sizeof bi.bmiHeader;
            bi.bmiHeader.biWidth = w;
            bi.bmiHeader.biHeight = -h;
            bi.bmiHeader.biPlanes = 1;
            bi.bmiHeader.biBitCount = 32;
            HDC dc = ::GetDC(nullptr);
            ::GetDIBits(dc, b, 0, h, px.data(), &bi, DIB_RGB_COLORS);
            ::ReleaseDC(nullptr, dc);
            return px;
        }
    } probe;
    tagSlideItem* s = board->GetSlide(0);
    s->dwShowFlags = 0;
    std::vector<DWORD> got = probe.Draw(s, SW, SH);
    int w = 0, h = 0;
    std::vector<DWORD> want = Pixels(Fixture("photo_full.bmp").c_str(), &w, &h);
    ASSERT_EQ(w, SW);
    ASSERT_EQ(h, SH);
    ASSERT_EQ(got.size(), want.size());
    double sum = 0;
    for (size_t i = 0; i < got.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            int d = (int)((got[i] >> (8 * c)) & 0xFF) - (int)((want[i] >> (8 * c)) & 0xFF);
            sum += d * d;
        }
    double psnr = 10 * log10(255.0 * 255.0 / (sum / (got.size() * 3.0) + 1e-9));
    EXPECT_GE(psnr, 35.0);
    EXPECT_EQ(got[10 * SW + 640] & 0xFFFFFF, 0u);   // above the picture: black

    s->dwShowFlags = SSF_FILE_NAME | SSF_SHOOTING_DATE;
    std::vector<DWORD> captioned = probe.Draw(s, SW, SH);
    int changed = 0, white = 0, black = 0;
    for (int y = 0; y < SH; ++y)
        for (int x = 0; x < SW; ++x) {
            DWORD a = got[(size_t)y * SW + x] & 0xFFFFFF, b = captioned[(size_t)y * SW + x] & 0xFFFFFF;
            if (a == b)
                continue;
            ++changed;
            EXPECT_GE(x, SW / 20);
            EXPECT_GE(y, SH / 2);
            white += b == 0xFFFFFF;
            black += b == 0;
        }
    EXPECT_GT(changed, 0);
    EXPECT_GT(white, 0);
    EXPECT_GT(black, 0);
}

// Background sounds: slots from the registry values, compacted, refusing
// what does not fit; on the silent machine their ends are driven by hand.
TEST_F(Show, BackgroundSoundsPlayInSlotOrder)
{
    CString key;
    ASSERT_TRUE(KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key));
    key += "\\SlideShow";
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
    HKEY h = nullptr;
    ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr), 0);
    std::string wav = Fixture("a.b\\pic.wav");
    std::string tooLong = Here() + "\\" + std::string(300, 'x') + ".wav";
    auto set = [&](const char* name, const std::string& v, DWORD type = REG_SZ) {
        ::RegSetValueExA(h, name, 0, type, (const BYTE*)v.c_str(), (DWORD)v.size() + 1);
    };
    set("Sound1", wav);
    set("Sound2", Here() + "\\deleted.wav");
    set("Sound3", wav);
    set("Sound11", wav);
    set("Sound4", tooLong);
    set("Sound5", wav, REG_BINARY);
    ::RegCloseKey(h);

    ASSERT_TRUE(board->AddSlide(Fixture("a.b\\pic.jpg").c_str()));
    CSlidePlayerWnd player;
    ASSERT_TRUE(player.CreateInPane(CRect(0, 0, 160, 120), &parent));
    player.AddSlide(board->GetSlide(0));
    ASSERT_EQ(player.Start(SSF_BACKGROUND_SOUND | SSF_LINKED_SOUND, 0), 1);
    ASSERT_TRUE(player.GetBackgroundSlot(0));
    ASSERT_TRUE(player.GetBackgroundSlot(1));   // Sound3, moved up past the missing Sound2
    EXPECT_FALSE(player.GetBackgroundSlot(2));
    EXPECT_EQ(player.GetBackgroundIndex(), 0);
    // A linked sound's end changes nothing.
    CSlidePlayerWnd::LinkedSoundEnded(1000, 1000, (LONG_PTR)&player);
    EXPECT_EQ(player.GetBackgroundIndex(), 0);
    std::vector<int> order = {player.GetBackgroundIndex()};
    for (int i = 0; i < 2; ++i) {
        // The end of the sound now playing, on whichever callback it used;
        // the other callback is disarmed and changes nothing.
        int before = player.GetBackgroundIndex();
        player.OnBackgroundEnded(0, 500, 1000);   // not yet at its end
        player.OnBackgroundEnded(1, 500, 1000);
        EXPECT_EQ(player.GetBackgroundIndex(), before);
        player.OnBackgroundEnded(0, 1000, 1000);
        if (player.GetBackgroundIndex() == before)
            player.OnBackgroundEnded(1, 1000, 1000);
        order.push_back(player.GetBackgroundIndex());
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 0}));
    player.Stop(TRUE);
    EXPECT_FALSE(player.GetBackgroundSlot(0));
    ::RegDeleteKeyA(HKEY_CURRENT_USER, key);
}

} // namespace
