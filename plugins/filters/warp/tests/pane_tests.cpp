// The Distortion pane as the picture editor drives it: the camera's
// values read from maker-note fixtures (make_camera_fixtures.py), the
// Auto preview and its kept result, the slider, blocks, and the module.
#include <gtest/gtest.h>
#include <plghub1.h>
#include <kemuifrw/dialogs.h>
#include <math.h>
#include <string>
#include <vector>
#include "warp.h"
#include <tests/flttest.h>

namespace {

std::string Fixture(const std::string& name)
{
    char exe[MAX_PATH];
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    std::string dir(exe);
    dir.erase(dir.find_last_of("\\/") + 1);
    return dir + "camera\\" + name;
}

HBITMAP Grid(int w, int h, int bits)
{
    void* p = nullptr;
    HBITMAP b = FltTestSection(w, h, bits, &p);
    BITMAP bm;
    GetObject(b, sizeof bm, &bm);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w * bits / 8; ++x)
            ((BYTE*)p)[y * bm.bmWidthBytes + x] = (x / (bits / 8)) % 16 == 0 || y % 16 == 0 ? 0 : (BYTE)(x * 3 + y);
    return b;
}

// What the remap gives for coefficients, as a reference.
std::vector<BYTE> Remapped(HBITMAP source, float k1, float k2, int count)
{
    HBITMAP out = WarpCreateLikeDIB(source, 0);
    float k[2] = {k1, k2};
    WARPPROGRESS st = {};
    std::vector<BYTE> bytes;
    if (out && WarpRemapDIB(&st, source, out, k, count, nullptr, 0))
        bytes = FltTestBytes(out);
    if (out)
        DeleteObject(out);
    return bytes;
}

const UINT WM_TEST_DESTROYPANE = WM_APP + 7;
const UINT WM_TEST_CANCEL = WM_APP + 8;
CIFPWarp* g_paneToDestroy = nullptr;
int g_cancelled = 0;

BOOL CALLBACK CancelDialog(HWND w, LPARAM)
{
    char cls[16] = "";
    GetClassNameA(w, cls, sizeof cls);
    if (strcmp(cls, "#32770") != 0)
        return TRUE;
    SendMessageA(w, WM_COMMAND, IDCANCEL, 0);
    ++g_cancelled;
    return FALSE;
}
bool g_destroyedWhileCorrecting = false;

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_TEST_DESTROYPANE && g_paneToDestroy) {
        g_destroyedWhileCorrecting = g_paneToDestroy->IsCorrecting() != FALSE;
        g_paneToDestroy->DestroyPane();
    }
    // Cancel pressed in the progress dialog (the thread's dialog window).
    if (msg == WM_TEST_CANCEL)
        EnumThreadWindows(GetCurrentThreadId(), CancelDialog, 0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

class WarpPane : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_host = FltTestHostWindow("IfpWarpTestHost", HostProc, nullptr);
        ASSERT_TRUE(m_module.Init(nullptr));
        PLGFLT_FILTERINFO info = {};
        CPFltBase* f = m_module.EnumInstance(1);
        ASSERT_NE(nullptr, f);
        ASSERT_TRUE(f->GetFilterInfo(&info));
        m_warp = dynamic_cast<CIFPWarp*>(f);
        ASSERT_NE(nullptr, m_warp);
        m_picture = Grid(160, 120, 32);
    }
    void TearDown() override
    {
        if (m_warp)
            m_warp->DestroyPane();
        m_module.Exit();
        DeleteObject(m_picture);
        DestroyWindow(m_host);
    }
    HWND Open(const std::string& file, bool pump = true)
    {
        m_path = file.empty() ? "" : Fixture(file);
        HWND pane = FltTestOpenPane(m_warp, m_host, m_picture, m_path.c_str());
        if (pump)
            FltTestPump();     // the Auto preview is posted
        return pane;
    }
    void Release(int pos)
    {
        SendMessageA(m_warp->GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_ENDSCROLL, (WORD)(short)pos),
                     (LPARAM)m_warp->Slider().GetSafeHwnd());
    }

    CIFPMWarp m_module{nullptr};
    CIFPWarp* m_warp = nullptr;
    HWND m_host = nullptr;
    HBITMAP m_picture = nullptr;
    std::string m_path;
};

TEST(WarpCamera, MacroModeChoosesWhichThreeValues)
{
    const short e[6] = {-800, -1500, -2000, 500, 900, 1200};
    const short zero[6] = {};
    const struct {
        DWORD macro;
        const short* values;
        BOOL found;
        float a[3];
    } cases[] = {{1, e, TRUE, {-8, -15, -20}},  {0, e, TRUE, {5, 9, 12}}, {2, e, TRUE, {5, 9, 12}},
                 {0xFFFF, e, TRUE, {5, 9, 12}}, {1, zero, FALSE, {}}};
    for (const auto& c : cases) {
        float a[3] = {};
        EXPECT_EQ(c.found, WarpCameraValues(c.macro, c.values, a)) << c.macro;
        for (int i = 0; c.found && i < 3; ++i)
            EXPECT_FLOAT_EQ(c.a[i], a[i]) << c.macro << " " << i;
    }
}

// The pane offers Auto only for a file whose camera recorded distortion;
// values the remap cannot use (every value -32768) leave it in manual mode
// with the slider at 0.
TEST_F(WarpPane, CameraValuesDecideTheMode)
{
    const struct {
        const char* file;
        bool values, autoMode, autoEnabled;
        float a0;
    } cases[] = {
        {"macro.jpg", true, true, true, -8},   {"normal.jpg", true, true, true, 5},
        {"zero.jpg", false, false, false, 0},  {"plain.jpg", false, false, false, 0},
        {"missing.jpg", false, false, false, 0}, {"lowest.jpg", true, false, true, -327.68f},
    };
    for (const auto& c : cases) {
        ASSERT_NE(nullptr, Open(c.file)) << c.file;
        EXPECT_EQ(c.values, m_warp->HasCameraValues() != FALSE) << c.file;
        EXPECT_EQ(c.autoMode, m_warp->IsAutoChecked() != FALSE) << c.file;
        EXPECT_EQ(!c.autoMode, m_warp->IsManualChecked() != FALSE) << c.file;
        EXPECT_EQ(c.autoEnabled, m_warp->AutoButton().IsWindowEnabled() != FALSE) << c.file;
        EXPECT_FLOAT_EQ(c.a0, m_warp->CameraValues()[0]) << c.file;
        EXPECT_EQ(0, m_warp->Slider().GetPos()) << c.file;
        EXPECT_EQ(c.autoMode, m_warp->GetAutoResult() != nullptr) << c.file;
        EXPECT_EQ(nullptr, m_warp->GetProgressDialog()) << c.file;
        m_warp->DestroyPane();
    }
}

// Auto's result is made once at full size: Apply copies it into a picture
// of its size and depth and answers that picture; any other picture is
// corrected afresh into a new one.
TEST_F(WarpPane, AutoKeepsItsResultOnlyForAPictureOfItsShape)
{
    ASSERT_NE(nullptr, Open("macro.jpg"));
    ASSERT_TRUE(m_warp->IsAutoChecked());
    float a[3] = {-8, -15, -20}, k[2] = {};
    ASSERT_EQ(0, WarpFitCoefficients(kWarpSampleRadii, a, 3, k, 2));
    const std::vector<BYTE> expected = Remapped(m_picture, k[0], k[1], 2);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(expected, FltTestBytes(m_warp->GetAutoResult()));
    EXPECT_NE(FltTestBytes(m_picture), expected);

    HBITMAP same = Grid(160, 120, 32);
    EXPECT_EQ(same, m_warp->ApplyFilter(same, nullptr, nullptr, 0));
    EXPECT_EQ(expected, FltTestBytes(same));
    for (SIZE s : {SIZE{80, 60}, SIZE{160, 121}}) {
        HBITMAP other = Grid(s.cx, s.cy, 32);
        HBITMAP out = m_warp->ApplyFilter(other, nullptr, nullptr, 0);
        ASSERT_NE(nullptr, out) << s.cx << "x" << s.cy;
        EXPECT_NE(other, out);
        EXPECT_EQ(Remapped(other, k[0], k[1], 2), FltTestBytes(out)) << s.cx << "x" << s.cy;
        DeleteObject(out);
        DeleteObject(other);
    }
    HBITMAP deep = Grid(160, 120, 24);
    HBITMAP out = m_warp->ApplyFilter(deep, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_NE(deep, out);
    EXPECT_EQ(Remapped(deep, k[0], k[1], 2), FltTestBytes(out));
    DeleteObject(out);
    DeleteObject(deep);
    DeleteObject(same);
}

// Moving the slider while Auto is checked switches to Manual; releasing it
// where it was handled last does nothing; that last position belongs to
// one pane, so a new pane handles the same position again.
TEST_F(WarpPane, SliderSwitchesToManualAndSkipsTheLastPositionOfThisPane)
{
    ASSERT_NE(nullptr, Open("macro.jpg"));
    const std::vector<BYTE> autoThumb = FltTestBytes(m_warp->GetThumbnail());
    SendMessageA(m_warp->GetSafeHwnd(), WM_HSCROLL, MAKEWPARAM(SB_THUMBTRACK, 10),
                 (LPARAM)m_warp->Slider().GetSafeHwnd());
    EXPECT_TRUE(m_warp->IsManualChecked());
    EXPECT_FALSE(m_warp->IsAutoChecked());
    m_warp->Slider().SetPos(25, FALSE);
    Release(25);
    EXPECT_EQ(25, m_warp->GetLastPosition());
    HBITMAP thumb = m_warp->GetThumbnail();
    const std::vector<BYTE> corrected = FltTestBytes(thumb);
    EXPECT_NE(autoThumb, corrected);
    Release(25);
    EXPECT_EQ(thumb, m_warp->GetThumbnail()) << "the same position again is not handled";
    _tagFltWarpParam back = {};
    EXPECT_EQ(16u, m_warp->GetFilterParams(&back));
    EXPECT_FLOAT_EQ(0.05f, back.fK1);
    EXPECT_EQ(0.0f, back.fK2);
    EXPECT_EQ(1u, back.dwCount);
    m_warp->DestroyPane();

    ASSERT_NE(nullptr, Open("plain.jpg"));
    EXPECT_EQ(0, m_warp->GetLastPosition());
    m_warp->Slider().SetPos(25, FALSE);
    Release(25);
    EXPECT_EQ(25, m_warp->GetLastPosition());
    EXPECT_EQ(corrected, FltTestBytes(m_warp->GetThumbnail()));
}

// A number typed into the box: every key goes on into it (the preview's
// progress window hands the focus back), and the preview follows.
TEST_F(WarpPane, TypedNumbersGoIntoTheBox)
{
    ShowWindow(m_host, SW_SHOW);
    ASSERT_NE(nullptr, Open("plain.jpg"));
    CWnd& edit = m_warp->Slider().Edit();
    edit.SetFocus();
    ASSERT_EQ(edit.GetSafeHwnd(), GetFocus());
    edit.SendMessage(EM_SETSEL, 0, -1);
    for (char ch : {'5', '0'}) {
        PostMessageA(GetFocus(), WM_CHAR, ch, 1);
        FltTestPump();
    }
    char text[16] = "";
    GetWindowTextA(edit.GetSafeHwnd(), text, sizeof text);
    EXPECT_STREQ("50", text);
    EXPECT_EQ(50, m_warp->Slider().GetPos());
    EXPECT_EQ(50, m_warp->GetLastPosition());
    EXPECT_EQ(edit.GetSafeHwnd(), GetFocus());
}

// Blocks: k1 from the slider (k1 x 500), a count of 2 applies both terms;
// Manual at 0 is no change; blocks the remap cannot use fail and leave the
// picture alone.
TEST_F(WarpPane, BlocksAndManualStrength)
{
    ASSERT_NE(nullptr, Open("plain.jpg"));
    SetLastError(0);
    EXPECT_EQ(nullptr, m_warp->ApplyFilter(m_picture, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());
    _tagFltWarpParam p = {0, -0.1f, 0.2f, 1};
    ASSERT_TRUE(m_warp->SetFilterParams(&p));
    EXPECT_EQ(-50, m_warp->Slider().GetPos());
    EXPECT_TRUE(m_warp->IsManualChecked());
    EXPECT_TRUE(m_warp->IsParamChanged());
    HBITMAP out = m_warp->ApplyFilter(m_picture, nullptr, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(Remapped(m_picture, -0.1f, 0, 1), FltTestBytes(out));
    DeleteObject(out);
    _tagFltWarpParam two = {0, -0.1f, 0.2f, 2};
    out = m_warp->ApplyFilter(m_picture, &two, nullptr, 0);
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(Remapped(m_picture, -0.1f, 0.2f, 2), FltTestBytes(out));
    EXPECT_NE(Remapped(m_picture, -0.1f, 0, 1), FltTestBytes(out));
    DeleteObject(out);

    const std::vector<BYTE> before = FltTestBytes(m_picture);
    const _tagFltWarpParam bad[] = {{0, NAN, 0, 1},    {0, -0.1f, 0, 0},     {0, 1e30f, 0, 1},
                                    {0, -1e30f, NAN, 2}, {0, -0.1f, 1e30f, 2}, {0, INFINITY, 0, 1}};
    for (const auto& b : bad) {
        _tagFltWarpParam block = b;
        SetLastError(0);
        EXPECT_EQ(nullptr, m_warp->ApplyFilter(m_picture, &block, nullptr, 0)) << b.fK1 << " " << b.dwCount;
        EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError()) << b.fK1 << " " << b.dwCount;
    }
    EXPECT_EQ(before, FltTestBytes(m_picture));
    _tagFltWarpParam nan = {0, NAN, 0, 1};
    EXPECT_FALSE(m_warp->SetFilterParams(&nan));
    EXPECT_EQ(-50, m_warp->Slider().GetPos());

    // The block the pane writes applies as the pane does, pixel for pixel.
    for (int pos : {-50, 25, 100}) {
        m_warp->Slider().SetPos(pos, FALSE);
        Release(pos);
        _tagFltWarpParam back = {};
        ASSERT_EQ(16u, m_warp->GetFilterParams(&back));
        HBITMAP byPane = m_warp->ApplyFilter(m_picture, nullptr, nullptr, 0);
        HBITMAP byBlock = m_warp->ApplyFilter(m_picture, &back, nullptr, 0);
        ASSERT_TRUE(byPane && byBlock) << pos;
        EXPECT_EQ(FltTestBytes(byPane), FltTestBytes(byBlock)) << pos;
        DeleteObject(byPane);
        DeleteObject(byBlock);
    }
}

// A correction asked for while another runs (its progress pumps messages)
// is refused.
int CALLBACK Reenter(int position, int, LONG_PTR user)
{
    auto* state = (std::pair<CIFPWarp*, DWORD>*)user;
    if (position == 1 && !state->second) {
        HBITMAP other = Grid(8, 8, 32);
        _tagFltWarpParam p = {0, -0.1f, 0, 1};
        SetLastError(0);
        HBITMAP out = state->first->ApplyFilter(other, &p, nullptr, 0);
        state->second = out ? 1 : GetLastError();
        if (out)
            DeleteObject(out);
        DeleteObject(other);
    }
    return 0;
}

TEST_F(WarpPane, ASecondCorrectionWhileOneRunsIsRefused)
{
    ASSERT_NE(nullptr, Open("plain.jpg"));
    std::pair<CIFPWarp*, DWORD> state(m_warp, 0);
    _tagFltWarpParam p = {0, -0.1f, 0, 1};
    HBITMAP out = m_warp->ApplyFilter(m_picture, &p, Reenter, (LONG_PTR)&state);
    ASSERT_NE(nullptr, out);
    DeleteObject(out);
    EXPECT_EQ((DWORD)ERROR_BUSY, state.second);
}

// The editor closes the pane while its progress dialog pumps messages
// during the Auto preview: the preview stops, keeps nothing and leaves the
// editor's picture alone; the next pane works as before.
TEST_F(WarpPane, APaneDestroyedWhileItsPreviewIsMadeIsLeftAlone)
{
    const std::vector<BYTE> before = FltTestBytes(m_picture);
    HWND pane = Open("macro.jpg", false);
    ASSERT_NE(nullptr, pane);
    g_paneToDestroy = m_warp;
    PostMessageA(m_host, WM_TEST_DESTROYPANE, 0, 0);
    FltTestPump();
    g_paneToDestroy = nullptr;
    EXPECT_TRUE(g_destroyedWhileCorrecting) << "the progress dialog pumped the editor's message";
    EXPECT_FALSE(IsWindow(pane));
    EXPECT_FALSE(m_warp->IsCorrecting());
    EXPECT_EQ(nullptr, m_warp->GetAutoResult());
    EXPECT_EQ(nullptr, m_warp->GetProgressDialog());
    EXPECT_EQ(before, FltTestBytes(m_picture));
    pane = Open("macro.jpg");
    ASSERT_NE(nullptr, pane);
    EXPECT_TRUE(m_warp->IsAutoChecked());
    EXPECT_NE(nullptr, m_warp->GetAutoResult());
}

// Cancel during the first Auto preview leaves the pane in Manual with the
// slider at 0 and the picture uncorrected.
TEST_F(WarpPane, CancelDuringTheFirstAutoPreviewLeavesManual)
{
    ASSERT_NE(nullptr, Open("macro.jpg", false));
    g_cancelled = 0;
    PostMessageA(m_host, WM_TEST_CANCEL, 0, 0);
    FltTestPump();
    EXPECT_EQ(1, g_cancelled) << "the progress dialog was there to cancel";
    EXPECT_TRUE(m_warp->IsManualChecked());
    EXPECT_FALSE(m_warp->IsAutoChecked());
    EXPECT_TRUE(m_warp->AutoButton().IsWindowEnabled()) << "Auto can be chosen again";
    EXPECT_EQ(0, m_warp->Slider().GetPos());
    EXPECT_EQ(nullptr, m_warp->GetAutoResult());
    EXPECT_EQ(nullptr, m_warp->GetProgressDialog());
    SetLastError(0);
    EXPECT_EQ(nullptr, m_warp->ApplyFilter(m_picture, nullptr, nullptr, 0));
    EXPECT_EQ(FLT_E_NOCHANGE, GetLastError());
}

TEST(WarpModule, OneFilterOnceAndAgainAfterExit)
{
    CIFPMWarp module(nullptr);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(module.Init(nullptr));
        ASSERT_TRUE(module.Init(nullptr));
        ASSERT_EQ(1, module.GetCount());
        CPFltBase* f = module.EnumInstance(1);
        ASSERT_NE(nullptr, f);
        PLGFLT_FILTERINFO info = {};
        ASSERT_TRUE(f->GetFilterInfo(&info));
        EXPECT_EQ(6u, info.dwIcon);
        EXPECT_EQ((DWORD)PLGFLT_KIND_WARP, info.dwKind);
        EXPECT_EQ(32u, info.dwGroup);
        EXPECT_EQ(20174u, info.nNameID);
        EXPECT_EQ((DWORD)(PLGFLT_FLAG_WHOLEIMAGE | PLGFLT_FLAG_IMAGEPANE), info.dwFlags);
        EXPECT_EQ(16u, f->GetFilterParams(nullptr));
        ASSERT_TRUE(module.Exit());
        EXPECT_EQ(-1, module.GetCount());
    }
}

}  // namespace
