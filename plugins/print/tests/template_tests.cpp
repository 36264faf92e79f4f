// The template objects: geometry and pixel rules as tables, the month grid
// against Python's calendar, the masked blend (its pixels go to out/ for
// check_blend.py), the manager with the shipped templates and materials,
// and drags that the page window must refuse.
#include <gtest/gtest.h>
#include "testmode.h"
#include "tmplfixture.h"
#include <calendarobj.h>
#include <fnputil.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <tmplpage.h>
#include <stdio.h>
#include <string>
#include <vector>

namespace {

std::string Str(const RECT& r)
{
    char s[64];
    snprintf(s, sizeof s, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return s;
}

struct MonthGrid {
    int first, year, month;
    int days[42];
} const kPythonGrids[] = {
#include "month_grids.inc"
};

// A 24-bit bottom-up DIB of width x height filled by `pixel` (x, y top-down
// -> 0x00BBGGRR).
struct Dib {
    BITMAPINFO info = {};
    std::vector<BYTE> bits;
    Dib(int width, int height, const std::function<DWORD(int, int)>& pixel)
    {
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        int stride = (width * 3 + 3) & ~3;
        bits.assign((size_t)stride * height, 0);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                DWORD v = pixel(x, y);
                BYTE* p = &bits[(size_t)(height - 1 - y) * stride + x * 3];
                p[0] = (BYTE)(v >> 16);
                p[1] = (BYTE)(v >> 8);
                p[2] = (BYTE)v;
            }
    }
    bool Save(const char* path) const
    {
        FILE* f = fopen(path, "wb");
        if (!f)
            return false;
        BITMAPFILEHEADER h = {};
        h.bfType = 0x4D42;
        h.bfOffBits = sizeof h + sizeof(BITMAPINFOHEADER);
        h.bfSize = h.bfOffBits + (DWORD)bits.size();
        fwrite(&h, sizeof h, 1, f);
        fwrite(&info.bmiHeader, sizeof(BITMAPINFOHEADER), 1, f);
        fwrite(bits.data(), 1, bits.size(), f);
        fclose(f);
        return true;
    }
};

}  // namespace

// ---- Pure rules -----------------------------------------------------------------

TEST(TemplateGeometry, BlendPixel)
{
    struct Case {
        DWORD mask, background, picture, result;
    } cases[] = {
        {0x000000, 0xFFFFFF, 0x123456, 0x123456},   // black shows the picture, exactly
        {0xFFFFFF, 0xABCDEF, 0x123456, 0xABCDEF},   // white shows the background
        {0x808080, 0xFFFFFF, 0x000000, 0x808080},   // 128 * 255 / 255
        {0x7F7F7F, 0x000000, 0xFFFFFF, 0x808080},   // 128 * 255 / 255
        {0x010101, 0x000000, 0x020202, 0x010101},   // 254 * 2 / 255 = 1.99 -> 1
        {0x0000FF, 0x00FF00, 0x0000FF, 0x000000},   // each channel by its own mask channel
        {0xFF0000, 0x400000, 0x000080, 0x400080},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TmplBlendPixel(c.mask, c.background, c.picture), c.result)
            << std::hex << c.mask << " " << c.background << " " << c.picture;
}

TEST(TemplateGeometry, ScaleRectScalesTheSizeOnItsOwn)
{
    struct Case {
        RECT rect;
        double scale;
        POINT offset;
        RECT result;
    } cases[] = {
        {{3, 3, 8, 8}, 0.5, {0, 0}, {1, 1, 3, 3}},     // 1.5 -> 1, width 2.5 -> 2 (not 4 - 1)
        {{100, 100, 280, 190}, 1.0, {10, 20}, {110, 120, 290, 210}},
        {{7, 7, 10, 10}, 0.3, {5, 5}, {7, 7, 7, 7}},   // 2.1 -> 2, width 0.9 -> 0
        {{10, 20, 30, 60}, 2.5, {-4, 0}, {21, 50, 71, 150}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Str(TmplScaleRect(c.rect, c.scale, c.offset)), Str(c.result));
}

TEST(TemplateGeometry, HitCodesOfTheHandleRing)
{
    RECT r = {100, 100, 200, 160};
    struct Case {
        int x, y, hit;
    } cases[] = {
        {90, 130, HIT_LEFT},   {89, 130, HIT_OUTSIDE}, {104, 130, HIT_LEFT},   {105, 130, HIT_BODY},
        {150, 130, HIT_BODY},  {194, 130, HIT_BODY},   {195, 130, HIT_RIGHT},  {209, 130, HIT_RIGHT},
        {210, 130, HIT_OUTSIDE}, {90, 90, HIT_TOPLEFT}, {150, 92, HIT_TOP},    {205, 95, HIT_TOPRIGHT},
        {95, 165, HIT_BOTTOMLEFT}, {150, 158, HIT_BOTTOM}, {202, 160, HIT_BOTTOMRIGHT}, {150, 170, HIT_OUTSIDE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TmplHitTest(r, c.x, c.y), c.hit) << c.x << "," << c.y;
    // An object narrower than the ring has no body: every point is a handle.
    RECT tiny = {100, 100, 108, 108};
    for (int x = 90; x < 118; ++x)
        for (int y = 90; y < 118; ++y)
            EXPECT_GE(TmplHitTest(tiny, x, y), HIT_TOPLEFT) << x << "," << y;
}

TEST(TemplateGeometry, PullInside)
{
    RECT area = {10, 10, 110, 110};
    struct Case {
        RECT rect;
        bool pulled;
        RECT result;
    } cases[] = {
        {{20, 20, 50, 50}, false, {20, 20, 50, 50}},
        {{90, 20, 130, 50}, true, {69, 20, 109, 50}},      // right edge one pixel inside
        {{0, 20, 30, 50}, true, {11, 20, 41, 50}},
        {{20, 100, 50, 140}, true, {20, 69, 50, 109}},
        {{20, 0, 50, 30}, true, {20, 11, 50, 41}},
        {{0, 0, 200, 200}, true, {11, 11, 211, 211}},      // larger than the area: left and top inside
    };
    for (const Case& c : cases) {
        RECT r = c.rect;
        EXPECT_EQ(!!TmplPullInside(&r, area), c.pulled) << Str(c.rect);
        EXPECT_EQ(Str(r), Str(c.result)) << Str(c.rect);
    }
}

TEST(TemplateGeometry, ResizeByEachHandleKeepsTheAspect)
{
    RECT r = {100, 100, 200, 150};     // 100 x 50
    struct Case {
        int mode, x, y;
        RECT result;
    } cases[] = {
        {HIT_TOP, 150, 80, {60, 80, 200, 150}},             // taller and wider, bottom-right fixed
        {HIT_BOTTOMRIGHT, 300, 160, {100, 100, 300, 200}},  // nearer the bottom: the width follows
        {HIT_BOTTOMRIGHT, 210, 300, {100, 100, 500, 300}},  // nearer the right: the height follows
        {HIT_TOPLEFT, 190, 140, {160, 130, 200, 150}},      // inward: stops at a height of 20
        {HIT_BOTTOMLEFT, 50, 160, {50, 100, 200, 175}},
        {HIT_TOPRIGHT, 250, 90, {100, 75, 250, 150}},
        {HIT_LEFT, 150, 0, {150, 125, 200, 150}},
        {HIT_RIGHT, 120, 0, {100, 100, 120, 110}},          // at least 20 wide
        {HIT_BOTTOM, 0, 200, {100, 100, 300, 200}},
    };
    for (const Case& c : cases) {
        RECT out = {};
        ASSERT_TRUE(TmplResizeRect(c.mode, r, c.x, c.y, &out)) << c.mode;
        EXPECT_EQ(Str(out), Str(c.result)) << "handle " << c.mode;
    }
    RECT out;
    EXPECT_FALSE(TmplResizeRect(HIT_BODY, r, 0, 0, &out));
    EXPECT_FALSE(TmplResizeRect(HIT_RIGHT, RECT{5, 5, 5, 9}, 50, 50, &out));   // no width: no division
}

TEST(TemplateGeometry, PageTransformFitsOrCovers)
{
    struct Case {
        RECT target;
        int pw, ph;
        BOOL fill;
        double scale;
        POINT offset;
    } cases[] = {
        {{10, 20, 110, 220}, 100, 100, FALSE, 1.0, {10, 70}},    // fitted, centred vertically
        {{10, 20, 111, 221}, 100, 100, FALSE, 1.01, {10, 70}},   // odd free space: the smaller half above
        {{10, 20, 110, 120}, 200, 100, TRUE, 1.0, {-40, 20}},    // covering: the page's middle shows
        {{0, 0, 100, 100}, 101, 100, TRUE, 1.0, {0, 0}},
        {{0, 0, 300, 100}, 100, 100, TRUE, 3.0, {0, -99}},       // crop 33 rows from 33
    };
    for (const Case& c : cases) {
        double s = 0;
        POINT o = {};
        ASSERT_TRUE(TmplPageTransform(c.target, c.pw, c.ph, c.fill, &s, &o));
        EXPECT_DOUBLE_EQ(s, c.scale) << Str(c.target);
        EXPECT_EQ(o.x, c.offset.x) << Str(c.target);
        EXPECT_EQ(o.y, c.offset.y) << Str(c.target);
    }
    double s;
    POINT o;
    EXPECT_FALSE(TmplPageTransform(RECT{0, 0, 100, 100}, 0, 100, TRUE, &s, &o));
    EXPECT_FALSE(TmplPageTransform(RECT{0, 0, 0, 100}, 100, 100, FALSE, &s, &o));
}

// ---- Calendar ---------------------------------------------------------------------

TEST(CalendarGrid, MatchesPythonsCalendar)
{
    ASSERT_EQ(sizeof kPythonGrids / sizeof kPythonGrids[0], 72u);
    for (const MonthGrid& g : kPythonGrids) {
        int cells[42];
        int rows = CalendarGridDays(g.year, g.month, g.first, cells);
        EXPECT_LE(rows, 6);
        for (int i = 0; i < 42; ++i)
            ASSERT_EQ(cells[i], g.days[i]) << g.year << "-" << g.month << " first " << g.first << " cell " << i;
    }
    // February 2004 begins on a Sunday.
    EXPECT_EQ(CalendarFirstCellDay(2004, 2, 0), -5);
    EXPECT_EQ(CalendarFirstCellDay(2004, 2, 6), 1);
    int cells[42];
    EXPECT_EQ(CalendarGridDays(2004, 2, 0, cells), 5);
    EXPECT_EQ(cells[6], 1);
    // 31 days from the last column: six rows.
    EXPECT_EQ(CalendarGridDays(2004, 8, 0, cells), 6);   // 1 August 2004, a Sunday; Monday first
    EXPECT_EQ(cells[36], 31);
    EXPECT_EQ(cells[41], 0);
}

TEST(CalendarGrid, Colours)
{
    CCalendarObj calendar;
    COleDateTime sunday(2004, 2, 1, 0, 0, 0), saturday(2004, 2, 7, 0, 0, 0), monday(2004, 2, 2, 0, 0, 0);
    // Without settings: Sundays red, everything else black.
    EXPECT_EQ(calendar.GetDayColor(sunday), CALENDAR_SUNDAY_RED);
    EXPECT_EQ(calendar.GetDayColor(saturday), 0u);
    EXPECT_EQ(calendar.GetWeekdayColor(-1), 0u);
    CCalSettingInfo settings;
    settings.m_crSaturday = RGB(0, 0, 200);
    settings.m_crWeekday = RGB(10, 10, 10);
    settings.SetDateColor(monday, RGB(0, 128, 0));
    settings.SetDateColor(monday, RGB(0, 160, 0));      // replaces
    EXPECT_EQ(settings.GetDateCount(), 1);
    calendar.SetSettings(2004, 2, &settings);
    EXPECT_EQ(calendar.GetDayColor(monday), RGB(0, 160, 0));
    EXPECT_EQ(calendar.GetDayColor(saturday), RGB(0, 0, 200));
    EXPECT_EQ(calendar.GetDayColor(sunday), CALENDAR_SUNDAY_RED);
    EXPECT_EQ(calendar.GetWeekdayColor(-1), RGB(10, 10, 10));
    EXPECT_TRUE(settings.RemoveDateColor(monday));
    EXPECT_FALSE(settings.RemoveDateColor(monday));
    EXPECT_EQ(calendar.GetDayColor(monday), RGB(10, 10, 10));
    CCalSettingInfo copy;
    settings.SetDateColor(saturday, 1);
    copy.Copy(settings);
    EXPECT_EQ(copy.GetDateColor(saturday), 1u);
    EXPECT_EQ(copy.m_crSaturday, RGB(0, 0, 200));
}

TEST(CalendarGrid, FitFont)
{
    CCalendarObj calendar;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    EXPECT_EQ(calendar.FitFont(&dc, 0, 40, "99"), -1);       // narrower than any glyph
    EXPECT_EQ(calendar.FitFont(&dc, 100, -3, "99"), -3);
    int h = calendar.FitFont(&dc, 40, 60, "99");
    EXPECT_GT(h, 0);
    EXPECT_LE(h, 60);
    EXPECT_GE(calendar.FitFont(&dc, 400, 60, "99"), 60);
    dc.DeleteDC();
}

// ---- Masked blending ------------------------------------------------------------

// A destination of 100 rows (a full band and a part) with a mask of 10 rows
// spread over it; everything below the destination keeps its colour. The
// inputs and the result go to out/ for check_blend.py.
TEST(MaskedBlend, BandsMatchTheReference)
{
    const int W = 70, H = 100, canvasW = 80, canvasH = 200;
    const RECT d = {5, 10, 5 + W, 10 + H};
    Dib picture(W, H, [](int x, int y) { return (DWORD)(x * 3 | (y * 2) << 8 | ((x + y) & 0xFF) << 16); });
    Dib mask(W, 10, [](int x, int y) {
        BYTE g = (BYTE)((x * 37 + y * 91) % 256);
        return (DWORD)(g | (255 - g) << 8 | (g / 2) << 16);
    });
    Dib background(W, H, [](int x, int y) { return (DWORD)(200 | (x + 50) << 8 | (y + 100) << 16); });
    HDC screen = GetDC(nullptr);
    void* bits = nullptr;
    HBITMAP canvas = CreateDib(screen, canvasW, canvasH, 32, &bits);
    ReleaseDC(nullptr, screen);
    ASSERT_NE(canvas, nullptr);
    for (int i = 0; i < canvasW * canvasH; ++i)
        ((DWORD*)bits)[i] = 0x123456;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    HGDIOBJ old = dc.SelectObject(canvas);
    CTemplateObj object;
    RECT crop = {0, 0, W, H};
    ASSERT_TRUE(object.BlendMasked(&dc, d, crop, &picture.info, picture.bits.data(), &mask.info, mask.bits.data(),
                                   &background.info, background.bits.data(), FALSE));
    GdiFlush();
    int untouched = 0;
    for (int y = d.bottom; y < canvasH; ++y)
        for (int x = 0; x < canvasW; ++x)
            untouched += ((DWORD*)bits)[(size_t)(canvasH - 1 - y) * canvasW + x] == 0x123456;
    EXPECT_EQ(untouched, canvasW * (canvasH - d.bottom)) << "rows below the destination were painted";
    Dib result(canvasW, canvasH, [&](int x, int y) {
        DWORD v = ((DWORD*)bits)[(size_t)(canvasH - 1 - y) * canvasW + x];
        return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
    });
    dc.SelectObject(old);
    dc.DeleteDC();
    DeleteObject(canvas);
    // An empty destination draws nothing.
    EXPECT_FALSE(object.BlendMasked(&dc, RECT{5, 5, 5, 50}, crop, &picture.info, picture.bits.data(), &mask.info,
                                    mask.bits.data(), nullptr, nullptr, FALSE));
    CreateDirectoryA("out", nullptr);
    ASSERT_TRUE(picture.Save("out\\blend_picture.bmp"));
    ASSERT_TRUE(mask.Save("out\\blend_mask.bmp"));
    ASSERT_TRUE(background.Save("out\\blend_background.bmp"));
    ASSERT_TRUE(result.Save("out\\blend_result.bmp"));
}

// ---- Manager ----------------------------------------------------------------------

TEST(TemplateManager, AnotherTemplateKeepsTheUsersObjects)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Album\\Portrait\\album2p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CPhotoAreaObj), FALSE), 1);
    ASSERT_NE(m->GetBackground(), nullptr);
    EXPECT_TRUE(m->GetBackground()->IsFromTemplate());
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CStampObj), FALSE), 1);        // the template's stamp
    EXPECT_EQ(m->GetPhotoAreaObj()->GetCount(), 2);
    EXPECT_EQ(page.wnd.GetCellsPerPage(), 2);

    ASSERT_TRUE(m->AddBackground(Material("Background1\\Type1\\rose.kmt"), 11));
    ASSERT_NE(m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 0), nullptr);
    CStampObj* star = m->AddStamp(Material("Stamp\\Type1\\star.kmt"), 31, 0);
    ASSERT_NE(star, nullptr);
    // A new stamp: at (100, 100) with nine tenths of its 120 x 120 pixels.
    EXPECT_EQ(Str(star->GetRect()), "(100,100,208,208)");

    ASSERT_TRUE(page.Use("Postcard\\Type1\\Portrait\\card1p.ktp"));
    EXPECT_EQ(m->GetPhotoAreaObj()->GetCount(), 1);
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CBackgroundObj), FALSE), 2);  // the user's and the new template's
    EXPECT_FALSE(m->GetBackground()->IsFromTemplate());            // the user's still wins
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CFrameObj), FALSE), 1);
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CStampObj), FALSE), 1);
    EXPECT_EQ(m->GetAt(m->FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE)), star);
}

TEST(TemplateManager, FramesPerAreaAndForAll)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Album\\Landscape\\album4l.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    CFrameObj* all = m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, -1);
    CFrameObj* three = m->AddFrame(Material("Frame\\Type2\\plain.kmt"), 22, 3);
    ASSERT_TRUE(all && three);
    EXPECT_EQ(m->GetFrame(3), three);
    EXPECT_EQ(m->GetFrame(2), all);
    EXPECT_EQ(m->AddFrame(Material("Stamp\\Type1\\star.kmt"), 21, 1), nullptr);   // no frame pictures
    CFrameObj* again = m->AddFrame(Material("Frame\\Type9\\round.kmt"), 29, -1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CFrameObj), FALSE), 1);
    EXPECT_EQ(m->GetFrame(3), again);
    // A frame without photo mask is valid; previews are turned once.
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    CFrameObj* plain = m->AddFrame(Material("Frame\\Type2\\plain.kmt"), 22, 0);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetPhotoMask(&w1, &h1, FALSE, FALSE), nullptr);
    HBITMAP turned = plain->GetFrameMask(&w1, &h1, TRUE, FALSE);
    EXPECT_EQ(plain->GetFrameMask(&w2, &h2, TRUE, FALSE), turned);
    EXPECT_EQ(w1, 220);
    EXPECT_EQ(h1, 300);
    EXPECT_TRUE(m->RemoveAllFrames());
    EXPECT_FALSE(m->RemoveAllFrames());
}

TEST(TemplateManager, DeletingAPageRenumbers)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Album\\Portrait\\album2p.ktp"));      // two areas a page
    page.wnd.SetPageCount(4);
    CTemplateObjMgr* m = page.wnd.GetManager();
    std::vector<CStampObj*> stamps;
    for (int p = 1; p < 4; ++p)
        stamps.push_back(m->AddStamp(Material("Stamp\\Type2\\heart.kmt"), 32, p));
    CFrameObj* keep = m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 0);
    CFrameObj* gone = m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 3);
    CFrameObj* later = m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 5);
    ASSERT_TRUE(stamps[2] && keep && gone && later);
    EXPECT_TRUE(m->DeletePage(1, TRUE));
    EXPECT_EQ(m->IndexOf(stamps[0]), -1);
    EXPECT_EQ(stamps[1]->GetPage(), 1);
    EXPECT_EQ(stamps[2]->GetPage(), 2);
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CFrameObj), FALSE), 2);
    EXPECT_EQ(keep->GetArea(), 0);
    EXPECT_EQ(later->GetArea(), 3);
    EXPECT_EQ(m->GetLastUsedPage(), 2);
    EXPECT_FALSE(m->IsPageFree(2));
    EXPECT_TRUE(m->IsPageFree(3));
}

TEST(TemplateManager, TextWinsOverStampAndEmptyTextIsRefused)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type1\\Portrait\\card1p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(m->AddText(&font, 12, 0, "\r\n\r\n", 0), nullptr);
    EXPECT_EQ(m->AddText(&font, 12, 0, "", 0), nullptr);
    EXPECT_EQ(m->AddText(nullptr, 12, 0, "x", 0), nullptr);
    CTextObj* text = m->AddText(&font, 24, RGB(0, 0, 255), "Hello\r\nWorld", 0);
    ASSERT_NE(text, nullptr);
    CStampObj* stamp = m->AddStamp(Material("Stamp\\Type1\\star.kmt"), 31, 0);
    ASSERT_NE(stamp, nullptr);
    RECT t;
    ASSERT_TRUE(text->GetDeviceRect(&t));
    POINT origin = page.wnd.GetPageOrigin(0);
    CFloatingObj* hit = m->HitTestObject(t.left + 1, t.top + 1, origin, page.wnd.GetScreenScale(),
                                         page.wnd.GetScreenOffset(), 0);
    EXPECT_EQ(hit, text);
    EXPECT_EQ(m->HitTestObject(t.left + 1, t.top + 1, origin, page.wnd.GetScreenScale(), page.wnd.GetScreenOffset(),
                               1),
              nullptr);
    EXPECT_EQ(m->FindNext(-1, RUNTIME_CLASS(CTextObj), TRUE), -1);
    CTemplateObjMgr empty;
    EXPECT_EQ(empty.FindNext(-1, nullptr, FALSE), -1);
    EXPECT_EQ(empty.FindPrev(-1, nullptr, FALSE), -1);
    EXPECT_EQ(m->FindPrev(-1, nullptr, FALSE), m->IndexOf(stamp));
}

// Lines separated by CR LF CR LF are measured line by line without an
// empty line between; an italic last character leaning out of its cell
// widens the text.
TEST(TemplateText, MeasuresLinesAndOverhang)
{
    CTextObj text;
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    LOGFONTA lf = {};
    lf.lfHeight = -40;
    lstrcpyA(lf.lfFaceName, "DejaVu Serif");
    HFONT upright = CreateFontIndirectA(&lf);
    lf.lfItalic = TRUE;
    HFONT italic = CreateFontIndirectA(&lf);
    HGDIOBJ old = dc.SelectObject(upright);
    RECT one, two;
    int gap, left, right;
    text.MeasureText(&one, &dc, "Ab", &gap, &left, &right);
    text.MeasureText(&two, &dc, "Ab\r\n\r\nAb", &gap, &left, &right);
    TEXTMETRICA tm;
    GetTextMetricsA(dc.GetSafeHdc(), &tm);
    // The empty line between keeps its height but plays no part in the
    // overhangs: both texts are as wide as their lines.
    EXPECT_EQ((two.bottom - two.top) - (one.bottom - one.top), 2 * tm.tmHeight);
    EXPECT_EQ(two.right - two.left, one.right - one.left);
    dc.SelectObject(italic);
    RECT r;
    text.MeasureText(&r, &dc, "If", &gap, &left, &right);
    EXPECT_GT(right, 0) << "italic f leans out of its cell";
    dc.SelectObject(old);
    DeleteObject(upright);
    DeleteObject(italic);
    dc.DeleteDC();
    EXPECT_EQ(text.FirstChar("xy"), (UINT)'x');
    EXPECT_EQ(text.LastChar("xy"), (UINT)'y');
    EXPECT_EQ(text.LastChar(""), 0u);
}

// ---- Drags ------------------------------------------------------------------------

// Object data that this window's drag did not put there (another window's
// or process's, or a guessed address) is refused and never read as an
// object; the window's own drag moves the stamp.
TEST(TemplateDrag, ForeignObjectDataIsRefused)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type9\\Portrait\\card9p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    CStampObj* stamp = (CStampObj*)m->GetAt(m->FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE));
    ASSERT_NE(stamp, nullptr);
    RECT before = stamp->GetRect(), device;
    ASSERT_TRUE(stamp->GetDeviceRect(&device));
    CTemplateObjDropTarget* target = page.wnd.GetTemplateDropTarget();
    ASSERT_NE(target, nullptr);
    CPoint inside(device.left + 3, device.top + 3);
    for (DWORD forged : std::vector<DWORD>{(DWORD)(UINT_PTR)stamp, 1u, 0xDEADBEEFu}) {
        COleDataSource source;
        HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DWORD));
        *(DWORD*)GlobalLock(block) = forged;
        GlobalUnlock(block);
        source.CacheGlobalData(CTmplPrintPageWnd::GetTemplateObjFormat(), block);
        COleDataObject data;
        data.Attach((LPDATAOBJECT)source.GetControllingUnknown(), FALSE);
        EXPECT_EQ(target->OnDragOver(&page.wnd, &data, 0, inside), (DROPEFFECT)DROPEFFECT_NONE) << forged;
        EXPECT_FALSE(target->OnDrop(&page.wnd, &data, DROPEFFECT_MOVE, inside)) << forged;
        data.Detach();
    }
    RECT now = stamp->GetRect();
    EXPECT_TRUE(EqualRect(&before, &now));
    EXPECT_FALSE(page.wnd.IsModified());

    // The window's own drag: moved by the body to 20 pixels further right.
    page.wnd.FakeDrag(stamp, HIT_BODY, CPoint(3, 3));
    COleDataSource own;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(TEMPLATEOBJDRAG));
    ((TEMPLATEOBJDRAG*)GlobalLock(block))->dwToken = page.wnd.GetObjectDragToken();
    GlobalUnlock(block);
    own.CacheGlobalData(CTmplPrintPageWnd::GetTemplateObjFormat(), block);
    COleDataObject data;
    data.Attach((LPDATAOBJECT)own.GetControllingUnknown(), FALSE);
    CPoint to(inside.x - 20, inside.y);
    target->OnDragEnter(&page.wnd, &data, 0, to);
    EXPECT_EQ(target->OnDragOver(&page.wnd, &data, 0, to), (DROPEFFECT)DROPEFFECT_MOVE);
    EXPECT_TRUE(target->OnDrop(&page.wnd, &data, DROPEFFECT_MOVE, to));
    data.Detach();
    page.wnd.FakeDrag(nullptr, 0, CPoint(0, 0));
    RECT after;
    ASSERT_TRUE(stamp->GetDeviceRect(&after));
    // Page units are whole: the window position comes back within a pixel.
    EXPECT_NEAR(after.left, device.left - 20, 1);
    EXPECT_NEAR(after.top, device.top, 1);
    EXPECT_TRUE(page.wnd.IsModified());
}

// ---- On screen ------------------------------------------------------------------

namespace {

// Draws into a w x h bitmap filled with `ground` and saves it as a BMP file.
void DrawToFile(const std::string& path, int w, int h, COLORREF ground, const std::function<void(CDC*)>& draw)
{
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    HBITMAP bitmap = CreateDib(nullptr, w, h, 24, &bits);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = dc.SelectObject(bitmap);
    HBRUSH brush = CreateSolidBrush(ground);
    RECT all = {0, 0, w, h};
    FillRect(dc.GetSafeHdc(), &all, brush);
    DeleteObject(brush);
    draw(&dc);
    GdiFlush();
    Dib shot(w, h, [&](int x, int y) {
        const BYTE* p = (const BYTE*)bits + (size_t)(h - 1 - y) * ((w * 3 + 3) & ~3) + x * 3;
        return (DWORD)(p[2] | p[1] << 8 | p[0] << 16);
    });
    dc.SelectObject(old);
    dc.DeleteDC();
    DeleteObject(bitmap);
    CreateDirectoryA("out", nullptr);
    ASSERT_TRUE(shot.Save(path.c_str()));
}

// The first page slot of the window drawn into a bitmap file.
void SavePage(CTmplPrintPageWnd& wnd, const char* path)
{
    RECT slot = wnd.GetSlotRect(0);
    int w = slot.right - slot.left, h = slot.bottom - slot.top;
    DrawToFile(path, w, h, RGB(255, 255, 255), [&](CDC* dc) { wnd.DrawPage(dc, 0, RECT{0, 0, w, h}); });
}

}  // namespace

// An album page with pictures, a frame, the template's stamp and a text,
// and a twelve-month calendar page, as the screen shows them (saved to
// out/ to be looked at).
TEST(TemplateScreen, AlbumAndCalendarPages)
{
    {
        TemplatePage page;
        ASSERT_TRUE(page.Use("Album\\Portrait\\album2p.ktp"));
        CStringList files;
        files.AddTail(Fixture("camera.jpg"));
        files.AddTail(Fixture("orient_1.jpg"));
        ASSERT_EQ(page.wnd.AddFiles(files, 0, -1), 2);
        CTemplateObjMgr* m = page.wnd.GetManager();
        ASSERT_NE(m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 1), nullptr);
        LOGFONTA font = {};
        lstrcpyA(font.lfFaceName, "DejaVu Serif");
        font.lfItalic = TRUE;
        ASSERT_NE(m->AddText(&font, 30, RGB(40, 40, 160), "Summer\r\n2004", 0), nullptr);
        SavePage(page.wnd, "out\\screen_album.bmp");
    }
    {
        TemplatePage page;
        ASSERT_TRUE(page.Use("Calendar\\12Month\\Portrait\\month12p.ktp"));
        CALENDAR_PAGE_SETTINGS settings = {2003, 12, nullptr};
        ASSERT_TRUE(page.wnd.SetModeSettings(&settings));
        SavePage(page.wnd, "out\\screen_calendar.bmp");
    }
}

// ---- Page window and frame --------------------------------------------------------

TEST(TemplatePage, ResizeAndDeletionRules)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Album\\Portrait\\album2p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    CStampObj* stamp = (CStampObj*)m->GetAt(m->FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE));
    ASSERT_NE(stamp, nullptr);
    RECT r;
    ASSERT_TRUE(stamp->GetDeviceRect(&r));
    // The same rectangle, or one without width, changes nothing.
    EXPECT_FALSE(stamp->SetDeviceRect(r.left, r.top, r.right, r.bottom));
    EXPECT_FALSE(stamp->SetDeviceRect(r.left, r.top, r.left, r.bottom));
    EXPECT_FALSE(page.wnd.IsModified());
    EXPECT_TRUE(stamp->SetDeviceRect(r.left, r.top, r.right + 10, r.bottom + 10));
    EXPECT_TRUE(page.wnd.IsModified());
    // Selecting twice repaints once; the state is kept.
    EXPECT_TRUE(stamp->Select(TRUE));
    EXPECT_TRUE(stamp->Select(TRUE));
    EXPECT_TRUE(stamp->IsSelected());

    // Deleting the last picture removes every frame, also those of other areas.
    CStringList files;
    files.AddTail(Fixture("orient_1.jpg"));
    ASSERT_EQ(page.wnd.AddFiles(files, 0, -1), 1);
    ASSERT_NE(m->AddFrame(Material("Frame\\Type1\\oval.kmt"), 21, 1), nullptr);
    ASSERT_NE(m->AddFrame(Material("Frame\\Type2\\plain.kmt"), 22, 0), nullptr);
    stamp->Select(FALSE);
    page.wnd.SelectCell(0, TRUE);
    page.wnd.SetModified(FALSE);
    EXPECT_TRUE(page.wnd.RemoveSelection());
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CFrameObj), FALSE), 0);
    EXPECT_TRUE(page.wnd.IsModified());
    // A stamp makes its page count.
    EXPECT_FALSE(page.wnd.IsPageEmpty(0));
}

TEST(TemplatePage, ClosingAsksOnlyAfterChanges)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type1\\Portrait\\card1p.ktp"));
    CTmplPrintMainFrame frame;
    frame.SetPageWnd(&page.wnd);
    {
        CDialogAnswers none({});
        EXPECT_TRUE(frame.ConfirmClose());
        EXPECT_TRUE(none.Texts().empty());
    }
    frame.SetModified(TRUE);
    {
        CDialogAnswers cancel({IDCANCEL});
        EXPECT_FALSE(frame.ConfirmClose());
        ASSERT_EQ(cancel.Texts().size(), 1u);
        EXPECT_NE(cancel.Texts()[0].find(Glossary(10022).substr(0, 20)), std::string::npos);
    }
    {
        CDialogAnswers ok({IDOK});
        EXPECT_TRUE(frame.ConfirmClose());
    }
    frame.SetPageWnd(nullptr);
}

// ---- Layers at one pixel per page unit --------------------------------------------

namespace {

// Draws into a white (or coloured) w x h bitmap and saves it as out/scene_NAME.bmp;
// the scene's numbers go to out/scenes.txt for check_scenes.py.
void Scene(const char* name, int w, int h, COLORREF ground, const std::function<void(CDC*)>& draw,
           const std::string& numbers)
{
    DrawToFile("out\\scene_" + std::string(name) + ".bmp", w, h, ground, draw);
    FILE* f = fopen("out\\scenes.txt", "a");
    ASSERT_NE(f, nullptr);
    fprintf(f, "%s %d %d %06lx %s\n", name, w, h, (unsigned long)ground, numbers.c_str());
    fclose(f);
}

std::string Numbers(const RECT& r)
{
    char s[64];
    snprintf(s, sizeof s, "%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    return s;
}

}  // namespace

// Backgrounds fitted, covering and tiled; frames with and without photo
// mask, turned on a portrait area; stamps with and without mask: each
// drawn on the screen's path at one pixel per page unit, for an
// ImageMagick composition of the same pictures (check_scenes.py).
TEST(TemplateScenes, LayersAtOnePixelPerUnit)
{
    DeleteFileA("out\\scenes.txt");
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type1\\Portrait\\card1p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    const int W = 500, H = 740;
    const RECT all = {0, 0, W, H};
    const POINT zero = {0, 0};

    ASSERT_TRUE(m->AddBackground(Material("Background1\\Type2\\mint.kmt"), 12));
    CBackgroundObj* mint = m->GetBackground();
    mint->SetFill(FALSE);
    Scene("bg_fit", W, H, RGB(255, 255, 255),
          [&](CDC* dc) { m->DrawBackground(dc, 1.0, zero, 0, all, FALSE, FALSE); }, "Background1/Type2/mint");
    mint->SetFill(TRUE);
    Scene("bg_fill", W, H, RGB(255, 255, 255),
          [&](CDC* dc) { m->DrawBackground(dc, 1.0, zero, 0, all, FALSE, FALSE); }, "Background1/Type2/mint");
    ASSERT_TRUE(m->AddBackground(Material("Background1\\Type3\\check.kmt"), 13));
    Scene("bg_tile", W, H, RGB(255, 255, 255),
          [&](CDC* dc) { m->DrawBackground(dc, 1.0, zero, 0, all, FALSE, FALSE); }, "Background1/Type3/check");

    int pw = 0, ph = 0;
    HBITMAP upright = LoadPictureFile(Fixture("upright.png"), &pw, &ph);
    ASSERT_NE(upright, nullptr);
    BITMAPINFO info;
    BYTE* bits = nullptr;
    ASSERT_TRUE(CopyDibBits(upright, &info, &bits));
    DeleteObject(upright);
    CPhotoAreaObj* areas = m->GetPhotoAreaObj();
    struct FrameCase {
        const char* name;
        const char* material;
        const char* source;
        RECT d;
    } frames[] = {{"frame_plain", "Frame\\Type2\\plain.kmt", "Frame/Type2/plain", {20, 20, 320, 240}},
                  {"frame_oval_portrait", "Frame\\Type1\\oval.kmt", "Frame/Type1/oval", {20, 20, 240, 320}}};
    for (const FrameCase& c : frames) {
        CFrameObj* frame = m->AddFrame(Material(c.material), 21, -1);
        ASSERT_NE(frame, nullptr);
        RECT s;
        FillImageRect(c.d, RECT{0, 0, pw, ph}, nullptr, &s);
        Scene(c.name, 340, 340, RGB(48, 96, 160),
              [&](CDC* dc) { areas->DrawWithFrame(dc, c.d, s, &info, bits, frame, FALSE); },
              std::string(c.source) + " " + Numbers(c.d) + " " + Numbers(s));
    }
    free(bits);

    struct StampCase {
        const char* name;
        const char* material;
        const char* source;
    } stamps[] = {{"stamp_mask", "Stamp\\Type2\\heart.kmt", "Stamp/Type2/heart"},
                  {"stamp_plain", "Stamp\\Type9\\label.kmt", "Stamp/Type9/label"}};
    for (const StampCase& c : stamps) {
        CStampObj* stamp = m->AddStamp(Material(c.material), 31, 0);
        ASSERT_NE(stamp, nullptr);
        Scene(c.name, 340, 340, RGB(48, 96, 160),
              [&](CDC* dc) { stamp->Draw(dc, 1.0, zero, 0, all, TRUE); }, std::string(c.source) + " " +
                                                                              Numbers(stamp->GetRect()));
        m->Remove(stamp);
    }
}

// ---- Bad pictures and no printer ------------------------------------------------

namespace {

// A material of the reader's fixtures (build/tests/tmplfile).
CString FixtureMaterial(const char* relative)
{
    return CString("..\\tmplfile\\Materials\\") + relative;
}

}  // namespace

// A picture named but missing from its file fails the object cleanly; a
// black-and-white mask works as well as a coloured one.
TEST(TemplateBadInput, MissingPicturesAndOneBitMasks)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type1\\Portrait\\card1p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    EXPECT_EQ(m->AddStamp(FixtureMaterial("Stamp\\Type3\\nopicture.kmt"), 33, 0), nullptr);
    EXPECT_EQ(m->AddFrame(FixtureMaterial("Frame\\Type3\\nomask.kmt"), 23, -1), nullptr);
    EXPECT_EQ(m->AddStamp(FixtureMaterial("Stamp\\Type1\\empty.kmt"), 31, 0), nullptr);
    EXPECT_FALSE(m->AddBackground(FixtureMaterial("Stamp\\Type3\\nopicture.kmt"), 11));
    EXPECT_EQ(m->Count(RUNTIME_CLASS(CStampObj), FALSE) + m->Count(RUNTIME_CLASS(CFrameObj), FALSE), 0);

    CStampObj* disc = m->AddStamp(FixtureMaterial("Stamp\\Type4\\onebit.kmt"), 34, 0);
    ASSERT_NE(disc, nullptr);
    EXPECT_EQ(Str(disc->GetRect()), "(100,100,136,136)");
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    void* bits = nullptr;
    HBITMAP canvas = CreateDib(nullptr, 200, 200, 32, &bits);
    HGDIOBJ old = dc.SelectObject(canvas);
    for (int i = 0; i < 200 * 200; ++i)
        ((DWORD*)bits)[i] = 0x00306090;
    ASSERT_TRUE(disc->Draw(&dc, 1.0, POINT{0, 0}, 0, RECT{0, 0, 200, 200}, TRUE));
    GdiFlush();
    auto at = [&](int x, int y) { return ((DWORD*)bits)[(size_t)(199 - y) * 200 + x] & 0xFFFFFF; };
    EXPECT_EQ(at(118, 118), 0xFF0000u);     // the disc (red in the DIB's 0x00RRGGBB)
    EXPECT_EQ(at(101, 101), 0x306090u);     // the corner of its rectangle keeps the ground
    dc.SelectObject(old);
    dc.DeleteDC();
    DeleteObject(canvas);
}

// Without printer capabilities there is no print scale: a text is not
// made (nothing is divided by it) and a resize by the mouse is refused.
TEST(TemplateBadInput, NoScaleNoDivision)
{
    CTestHost host;
    CTestTmplPage wnd(TRUE);
    ASSERT_TRUE(host.Place(&wnd, 500, 700));
    CTemplateList list;
    TEMPLATE_INFO* t = ReadShippedTemplate(list, "Postcard\\Type9\\Portrait\\card9p.ktp");
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(wnd.SetTemplate(t));
    EXPECT_EQ(wnd.GetPrintScale(), 0.0);
    CTemplateObjMgr* m = wnd.GetManager();
    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    EXPECT_EQ(m->AddText(&font, 12, 0, "Hello", 0), nullptr);
    CStampObj* stamp = (CStampObj*)m->GetAt(m->FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE));
    ASSERT_NE(stamp, nullptr);
    EXPECT_FALSE(stamp->SetDeviceRect(0, 0, 50, 50));
    EXPECT_FALSE(stamp->MoveToWindowPoint(10, 10));
    wnd.DestroyWindow();
    list.FreeRecord(t);
}

// In a view of two pages a stamp moves onto the other page where it fits;
// a point between the pages leaves it where it was. Cells are the photo
// areas, and the page count follows pictures and objects.
TEST(TemplatePage, TwoPagesCellsAndPageCount)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type9\\Portrait\\card9p.ktp"));
    page.wnd.SetPageCount(2);
    ASSERT_TRUE(page.wnd.SetViewMode(1));
    ASSERT_EQ(page.wnd.GetVisiblePageCount(), 2);
    CTemplateObjMgr* m = page.wnd.GetManager();
    CStampObj* stamp = (CStampObj*)m->GetAt(m->FindNext(-1, RUNTIME_CLASS(CStampObj), FALSE));
    ASSERT_NE(stamp, nullptr);
    RECT before = stamp->GetRect(), paper0, paper1;
    ASSERT_TRUE(page.wnd.GetPageRect(0, &paper0));
    ASSERT_TRUE(page.wnd.GetPageRect(1, &paper1));
    ASSERT_GT(paper1.left, paper0.right);      // side by side, with a gap

    EXPECT_FALSE(stamp->MoveToWindowPoint((paper0.right + paper1.left) / 2, paper0.top + 20));
    RECT now = stamp->GetRect();
    EXPECT_TRUE(EqualRect(&now, &before));
    EXPECT_EQ(stamp->GetPage(), 0);
    EXPECT_FALSE(page.wnd.IsModified());

    RECT printable1;
    ASSERT_TRUE(page.wnd.GetPrintableRect(1, &printable1));
    EXPECT_TRUE(stamp->MoveToWindowPoint(printable1.left + 20, printable1.top + 20));
    EXPECT_EQ(stamp->GetPage(), 1);
    EXPECT_TRUE(page.wnd.IsModified());
    // Too near the other page's bottom edge to fit: refused, kept on page 1.
    RECT moved = stamp->GetRect();
    EXPECT_FALSE(stamp->MoveToWindowPoint(paper0.left + 20, paper0.bottom - 3));
    now = stamp->GetRect();
    EXPECT_TRUE(EqualRect(&now, &moved));
    EXPECT_EQ(stamp->GetPage(), 1);

    // The photo area of page 1 is cell 1 (one area a page).
    RECT cell;
    ASSERT_TRUE(page.wnd.GetCellRect(1, &cell));
    EXPECT_EQ(page.wnd.HitTestCell((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2), 1);
    EXPECT_TRUE(IntersectRect(&now, &cell, &paper1));
    // Two pages while the stamp lies on page 1, one once it is gone.
    EXPECT_TRUE(page.wnd.FitPageCount());
    EXPECT_EQ(page.wnd.GetPageCount(), 2);
    m->Remove(stamp);
    page.wnd.FitPageCount();
    EXPECT_EQ(page.wnd.GetPageCount(), 1);
}

// Replacing keeps the place and puts the new object on top; deleting a page
// asks about the user's background and removes it on Yes.
TEST(TemplateManager, ReplaceAndTheBackgroundQuestion)
{
    TemplatePage page;
    ASSERT_TRUE(page.Use("Postcard\\Type1\\Portrait\\card1p.ktp"));
    CTemplateObjMgr* m = page.wnd.GetManager();
    CStampObj* star = m->AddStamp(Material("Stamp\\Type1\\star.kmt"), 31, 0);
    CStampObj* heart = m->AddStamp(Material("Stamp\\Type2\\heart.kmt"), 32, 0);
    ASSERT_TRUE(star && heart);
    star->MoveTo(150, 200);
    CStampObj* label = m->ReplaceStamp(Material("Stamp\\Type9\\label.kmt"), 39, star);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(m->IndexOf(star), -1);
    EXPECT_EQ(label->GetTopLeft().x, 150);
    EXPECT_EQ(label->GetTopLeft().y, 200);
    EXPECT_EQ(m->FindPrev(-1, RUNTIME_CLASS(CStampObj), FALSE), m->IndexOf(label));   // on top
    EXPECT_EQ(m->ReplaceStamp(Material("Stamp\\Type9\\label.kmt"), 39, m->GetPhotoAreaObj()), nullptr);

    LOGFONTA font = {};
    lstrcpyA(font.lfFaceName, "DejaVu Sans");
    CTextObj* text = m->AddText(&font, 12, 0, "one", 0);
    ASSERT_NE(text, nullptr);
    text->MoveTo(120, 300);
    CTextObj* again = m->ReplaceText(&font, 14, RGB(0, 0, 255), "two", text);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetTopLeft().x, 120);
    EXPECT_EQ(again->GetInitialSize(), 14);
    CString s;
    int size = 0;
    again->GetFont(nullptr, &size, nullptr, &s);
    EXPECT_STREQ(s, "two");
    EXPECT_EQ(size, 14);

    ASSERT_TRUE(m->AddBackground(Material("Background2\\Type1\\lemon.kmt"), 101));
    {
        CDialogAnswers no({IDNO});
        EXPECT_TRUE(m->DeletePage(0, FALSE));
        ASSERT_EQ(no.Texts().size(), 1u);
        EXPECT_NE(no.Texts()[0].find(Glossary(10015)), std::string::npos);
    }
    EXPECT_FALSE(m->GetBackground()->IsFromTemplate());
    {
        CDialogAnswers yes({IDYES});
        EXPECT_TRUE(m->DeletePage(0, FALSE));
    }
    EXPECT_TRUE(m->GetBackground()->IsFromTemplate());
    {
        CDialogAnswers none({});
        m->DeletePage(0, TRUE);
        EXPECT_TRUE(none.Texts().empty());
    }
}
