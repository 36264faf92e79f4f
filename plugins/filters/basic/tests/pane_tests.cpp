// The panes as an editor drives them: created in the right strip of a
// window with a picture, sent the view messages, clicked, destroyed.
#include <gtest/gtest.h>
#include "basic.h"
#include "pictures.h"

namespace {

// A stand-in for the editor: a top-level window that records the pane
// commands it receives.
struct Host {
    HWND hwnd = nullptr;
    std::vector<UINT> commands;

    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
    {
        Host* host = (Host*)GetWindowLongPtrA(hwnd, GWLP_USERDATA);
        if (msg == WM_COMMAND && host)
            host->commands.push_back(LOWORD(wParam));
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    Host()
    {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "IfpBasicTestHost";
        RegisterClassA(&wc);
        hwnd = CreateWindowExA(0, wc.lpszClassName, "", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 640,
                               nullptr, nullptr, wc.hInstance, nullptr);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, (LONG_PTR)this);
    }
    ~Host() { DestroyWindow(hwnd); }
};

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

class Panes : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_module.Init(nullptr));
        m_picture = LoadPicture("photo.bmp", 32);
        ASSERT_NE(nullptr, m_picture);
    }
    void TearDown() override
    {
        m_module.Exit();
        DeleteObject(m_picture);
    }

    CPFltBase* Filter(DWORD kind) { return FindFilter(m_module, kind); }

    HWND Open(CPFltBase* f)
    {
        _tagFltPaneWndInfo info = {};
        if (!f->QueryPane(&info))
            return nullptr;
        info.dwPaneFlags = FLTPANE_FLAG_IMAGEHOST;
        info.pParentWnd = CWnd::FromHandle(m_host.hwnd);
        SetRect(&info.rcPane, 900 - 215, 0, 900, 600);
        info.fltImage.hImage = m_picture;
        info.pViewWnd = CWnd::FromHandle(m_host.hwnd);
        return f->CreatePane(&info);
    }

    // Sends what an editor sends after creating a pane.
    void Greet(HWND pane)
    {
        _tagFltImageInfo image = {m_picture, nullptr, nullptr};
        float zoom = 1.0f;
        RECT frame[2] = {{0, 0, 64, 48}, {0, 0, 64, 48}};
        SendMessageA(pane, WM_FLT_VIEWSELECTREGION, 0, (LPARAM)&image);
        SendMessageA(pane, WM_FLT_VIEWCHANGEMODE, 0x01, 0);
        SendMessageA(pane, WM_FLT_VIEWCHANGEZOOM, (WPARAM)&zoom, 0);
        SendMessageA(pane, WM_FLT_VIEWFRAMECHANGE, 0, (LPARAM)frame);
        SendMessageA(pane, WM_FLT_VIEWUPDATE, 0, (LPARAM)&image);
        Pump();
    }

    CIFPMBasic m_module{nullptr};
    Host m_host;
    HBITMAP m_picture = nullptr;
};

// Every pane opens, follows the view's messages, routes its buttons to
// the editor and closes, three times over, without keeping a GDI object.
TEST_F(Panes, EveryPaneOpensFollowsTheViewAndClosesWithoutLeaks)
{
    const DWORD kinds[] = {14, 10, 13, 31, 16, 2, 12, 22, 3, 1, 11, 20, 15};
    for (DWORD kind : kinds) {
        CPFltBase* f = Filter(kind);
        ASSERT_NE(nullptr, f) << kind;
        DWORD gdi = 0;
        for (int round = 0; round < 3; ++round) {
            HWND pane = Open(f);
            ASSERT_NE(nullptr, pane) << kind;
            EXPECT_EQ(nullptr, f->CreatePane(nullptr)) << "one pane at a time";
            Greet(pane);
            m_host.commands.clear();
            SendMessageA(pane, WM_COMMAND, MAKEWPARAM(ID_FLT_CANCEL, BN_CLICKED), 0);
            EXPECT_EQ(std::vector<UINT>{ID_FLT_CANCEL}, m_host.commands) << kind;
            EXPECT_TRUE(f->DestroyPane()) << kind;
            EXPECT_FALSE(IsWindow(pane));
            Pump();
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
    ASSERT_TRUE(edge->SetFilterParams(&level));
    HBITMAP next = LoadPicture("grad.bmp", 32);
    _tagFltImageInfo image = {next, nullptr, nullptr};
    SendMessageA(pane, WM_FLT_VIEWUPDATE, 0, (LPARAM)&image);
    HBITMAP expected = LoadPicture("grad.bmp", 32);
    ASSERT_EQ(expected, edge->ApplyFilter(expected, &level, nullptr, 0));
    EXPECT_EQ(PictureBytes(expected), PictureBytes(edge->GetPreviewTarget()));
    edge->DestroyPane();
    DeleteObject(expected);
    DeleteObject(next);
}

TEST_F(Panes, RotateButtonsSumTheirTurns)
{
    CIFPRotate* rotate = dynamic_cast<CIFPRotate*>(Filter(PLGFLT_KIND_ROTATE));
    HWND pane = Open(rotate);
    ASSERT_NE(nullptr, pane);
    auto click = [&](UINT id) { SendMessageA(pane, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); };
    click(1020);
    click(1020);
    click(1021);
    EXPECT_EQ(90, rotate->GetPendingAngle());
    EXPECT_TRUE(rotate->IsParamChanged());
    // The thumbnail shows the turn: a landscape picture stands upright.
    SIZE thumb = PictureSize(rotate->GetThumbnail());
    EXPECT_LT(thumb.cx, thumb.cy);
    click(1022);
    click(1020);
    EXPECT_EQ(0, rotate->GetPendingAngle());
    EXPECT_FALSE(rotate->IsParamChanged());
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
    click(1020);
    click(1020);
    EXPECT_FALSE(flip->IsParamChanged());
    SetLastError(0);
    EXPECT_EQ(nullptr, flip->ApplyFilter(m_picture, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());
    click(1020);
    click(1021);
    _tagFltFlipParam block = {0, 0, 1};
    HBITMAP out = flip->ApplyFilter(m_picture, &block, nullptr, 0);
    ASSERT_NE(nullptr, out);
    DeleteObject(out);
    EXPECT_TRUE(flip->GetVertical() && flip->GetHorizontal()) << "a block leaves the pane's flags";
    out = flip->ApplyFilter(m_picture, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0, ComparePicture(out, "photo_rot180.bmp").mismatches);
    DeleteObject(out);
    EXPECT_FALSE(flip->GetVertical() || flip->GetHorizontal());
    flip->DestroyPane();
}

TEST_F(Panes, ResizeWorksInPercentAndKeepsTheAspectOnce)
{
    CIFPResize* resize = dynamic_cast<CIFPResize*>(Filter(PLGFLT_KIND_RESIZE));
    HBITMAP wide = MakePicture(1001, 500, 32);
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
    GetWindowTextA(height, text, sizeof text);
    EXPECT_STREQ("250", text);
    GetWindowTextA(width, text, sizeof text);
    EXPECT_STREQ("500", text);
    // Percent: 50 of 1001 is 500 (single-precision 0.01).
    _tagFltResizeParam p = {0, 50, 50, 1, 1};
    ASSERT_TRUE(resize->SetFilterParams(&p));
    SIZE s = resize->PaneSize();
    EXPECT_EQ(500, s.cx);
    EXPECT_EQ(250, s.cy);
    _tagFltResizeParam back = {};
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
    float zoom = 1.0f;
    RECT frame[2] = {{0, 0, 400, 300}, {0, 0, 400, 300}};
    SendMessageA(pane, WM_FLT_VIEWCHANGEMODE, 0x01, 0);
    SendMessageA(pane, WM_FLT_VIEWCHANGEZOOM, (WPARAM)&zoom, 0);
    SendMessageA(pane, WM_FLT_VIEWFRAMECHANGE, 0, (LPARAM)frame);
    EXPECT_EQ(CRect(50, 37, 350, 262), crop->CropRect());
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
    EXPECT_EQ(340, crop->CropRect().Width());
    EXPECT_EQ(255, crop->CropRect().Height());
    EXPECT_EQ(crop->CropRect().CenterPoint().y, 149);
    HBITMAP out = crop->ApplyFilter(m_picture, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(340, PictureSize(out).cx);
    DeleteObject(out);
    crop->DestroyPane();
}

}  // namespace
