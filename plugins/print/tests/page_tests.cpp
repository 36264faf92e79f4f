#include <gtest/gtest.h>
#include "testmode.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <string.h>

namespace {



PRINTERCAPS Caps(int pw, int ph, int ox, int oy, int rw, int rh, BOOL margin)
{
    PRINTERCAPS c = {};
    c.nPhysicalWidth = pw;
    c.nPhysicalHeight = ph;
    c.nOffsetX = ox;
    c.nOffsetY = oy;
    c.nPrintableWidth = rw;
    c.nPrintableHeight = rh;
    c.nDpiX = c.nDpiY = 300;
    c.nMaxCopies = 99;
    c.bMarginEquality = margin;
    return c;
}

bool Same(const RECT& a, const RECT& b)
{
    return EqualRect(&a, &b) != FALSE;
}

std::string Str(const RECT& r)
{
    char s[64];
    snprintf(s, sizeof s, "(%ld,%ld,%ld,%ld)", r.left, r.top, r.right, r.bottom);
    return s;
}

// A page window of `cells` cells per page in a client of width x height.
struct Page {
    CTestHost host;
    CTestPageWnd wnd;
    Page(int cells, BOOL multiPage, int width = 500, int height = 700) : wnd(cells, multiPage)
    {
        EXPECT_TRUE(host.Place(&wnd, width, height));
        wnd.SetOrientation(DMORIENT_PORTRAIT);
        PRINTERCAPS a4 = Caps(2480, 3508, 100, 120, 2320, 3308, FALSE);
        PRINTERCAPS a4l = Caps(3508, 2480, 120, 100, 3308, 2320, FALSE);
        wnd.SetPrinterCaps(&a4, &a4l);
    }
    int Add(const char* fixture, int cell)
    {
        CStringList list;
        list.AddTail(Fixture(fixture));
        return wnd.AddFiles(list, cell, -1);
    }
};

}  // namespace

// A4 in a 500 x 700 slot: scaled by the smaller of 470 / PW and 670 / PH
// and centred; the margin flag evens out opposite margins.
TEST(PageGeometry, PaperAndPrintableArea)
{
    struct Case {
        const char* what;
        PRINTERCAPS caps;
        RECT paperScreen, printableScreen, printablePrinter;
    } cases[] = {
        {"A4, own margins", Caps(2480, 3508, 100, 120, 2320, 3308, FALSE), {15, 18, 485, 682}, {33, 40, 472, 666},
         {0, 0, 2320, 3308}},
        {"A4, margin flag, left wider", Caps(2480, 3508, 100, 120, 2320, 3308, TRUE), {15, 18, 485, 682},
         {33, 40, 465, 659}, {0, 0, 2280, 3268}},
        {"A4, margin flag, right wider", Caps(2480, 3508, 60, 80, 2320, 3308, TRUE), {15, 18, 485, 682},
         {33, 40, 465, 659}, {40, 40, 2320, 3308}},
        {"whole sheet", Caps(2480, 3508, 0, 0, 2480, 3508, TRUE), {15, 18, 485, 682}, {15, 18, 485, 682},
         {0, 0, 2480, 3508}},
    };
    Page page(1, FALSE);
    for (const Case& c : cases) {
        PRINTERCAPS landscape = c.caps;
        ASSERT_TRUE(page.wnd.SetPrinterCaps(&c.caps, &landscape));
        EXPECT_PRED2(Same, page.wnd.GetScreenPaperRect(), c.paperScreen)
            << c.what << " " << Str(page.wnd.GetScreenPaperRect());
        EXPECT_PRED2(Same, page.wnd.GetScreenPrintableRect(), c.printableScreen)
            << c.what << " " << Str(page.wnd.GetScreenPrintableRect());
        EXPECT_PRED2(Same, page.wnd.GetPrinterPrintableRect(), c.printablePrinter)
            << c.what << " " << Str(page.wnd.GetPrinterPrintableRect());
        RECT paperPrinter = {-c.caps.nOffsetX, -c.caps.nOffsetY, c.caps.nPhysicalWidth - c.caps.nOffsetX,
                             c.caps.nPhysicalHeight - c.caps.nOffsetY};
        EXPECT_PRED2(Same, page.wnd.GetPrinterPaperRect(), paperPrinter) << c.what;
    }
    // Without caps nothing is laid out.
    CTestPageWnd bare(1, FALSE);
    EXPECT_EQ(bare.GetCurrentCaps(), nullptr);
    EXPECT_FALSE(bare.RecalcLayout());
}

TEST(PageScrolling, RangeAndPages)
{
    Page page(1, TRUE, 500, 700);
    page.wnd.SetOrientation(DMORIENT_LANDSCAPE);
    page.wnd.SetViewMode(1);
    page.wnd.SetPageCount(5);
    int min = -1, max = -1;
    page.wnd.KemScrollBarGetRange(SB_VERT, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 300);
    struct Step {
        UINT code;
        int first;
    } steps[] = {{SB_PAGEDOWN, 2}, {SB_PAGEDOWN, 3}, {SB_LINEUP, 2}, {SB_TOP, 0}, {SB_BOTTOM, 3}, {SB_PAGEUP, 1}};
    for (const Step& s : steps) {
        page.wnd.SendMessage(WM_VSCROLL, s.code, 0);
        EXPECT_EQ(page.wnd.GetFirstVisiblePage(), s.first) << s.code;
    }
    page.wnd.EnsurePageVisible(0);
    EXPECT_EQ(page.wnd.GetFirstVisiblePage(), 0);
    page.wnd.EnsurePageVisible(4);
    EXPECT_EQ(page.wnd.GetFirstVisiblePage(), 3);
    // Four in view: slots of half the width and height.
    page.wnd.SetViewMode(2);
    EXPECT_EQ(page.wnd.GetVisiblePageCount(), 4);
    EXPECT_EQ(page.wnd.GetFirstVisiblePage(), 0);
    RECT slot3 = page.wnd.GetSlotRect(3);
    EXPECT_PRED2(Same, slot3, (RECT{250, 350, 500, 700})) << Str(slot3);
}

TEST(PageSelection, ClicksCtrlAndSelectAll)
{
    Page page(6, TRUE);
    RECT cell;
    auto click = [&](int c, UINT keys) {
        ASSERT_TRUE(page.wnd.GetCellRect(c, &cell));
        page.wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys,
                             MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2));
    };
    click(1, 0);
    click(3, MK_CONTROL);
    click(4, MK_CONTROL);
    EXPECT_EQ(page.wnd.GetFirstSelectedCell(), 1);
    EXPECT_EQ(page.wnd.GetNextSelectedCell(1), 3);
    click(3, MK_CONTROL);  // toggles only this one
    EXPECT_FALSE(page.wnd.IsCellSelected(3));
    EXPECT_TRUE(page.wnd.IsCellSelected(1));
    EXPECT_TRUE(page.wnd.IsCellSelected(4));
    click(2, 0);  // a plain click keeps only its cell
    EXPECT_EQ(page.wnd.GetFirstSelectedCell(), 2);
    EXPECT_EQ(page.wnd.GetNextSelectedCell(2), -1);
    // Paper outside any cell selects the page.
    RECT paper;
    ASSERT_TRUE(page.wnd.GetPageRect(0, &paper));
    page.wnd.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(paper.left + 2, paper.top + 2));
    EXPECT_EQ(page.wnd.GetFirstSelectedCell(), -1);
    EXPECT_EQ(page.wnd.GetFirstSelectedPage(), 0);
    // Selecting twice changes nothing the second time.
    EXPECT_TRUE(page.wnd.SelectCell(5, TRUE));
    EXPECT_FALSE(page.wnd.SelectCell(5, TRUE));
    EXPECT_FALSE(page.wnd.SelectCell(6, TRUE));  // beyond the pages
    EXPECT_TRUE(page.wnd.SelectCell(-1, TRUE));
    EXPECT_TRUE(page.wnd.IsCellSelected(0));
}

TEST(PageContents, AddingReplacingAndRemoving)
{
    Page page(6, TRUE);
    // Cells 4 and 5 of page 1; dropping three onto cell 4 when 5 is in use
    // asks once; Cancel adds nothing.
    ASSERT_EQ(page.Add("plain.jpg", 5), 1);
    {
        CDialogAnswers answers({IDCANCEL});
        CStringList three;
        for (int i = 0; i < 3; ++i)
            three.AddTail(Fixture("plain.jpg"));
        EXPECT_EQ(page.wnd.AddFiles(three, 4, 0), 0);
        ASSERT_EQ(answers.Texts().size(), 1u);
        EXPECT_NE(answers.Texts()[0].find(Glossary(10001)), std::string::npos);
    }
    EXPECT_EQ(page.wnd.GetImageCount(), 1);
    // A target outside the pages, or a page that does not exist, adds nothing.
    CStringList one;
    one.AddTail(Fixture("plain.jpg"));
    EXPECT_EQ(page.wnd.AddFiles(one, 999, -1), 0);
    EXPECT_EQ(page.wnd.AddFiles(one, -7, -1), 0);
    EXPECT_EQ(page.wnd.AddFiles(one, -1, 3), 0);
    EXPECT_EQ(page.wnd.GetImageCount(), 1);
    // A text file among pictures: message 10032, the picture is added.
    {
        CDialogAnswers answers({IDOK});
        CStringList mixed;
        mixed.AddTail(Fixture("notes.txt"));
        mixed.AddTail(Fixture("plain.jpg"));
        EXPECT_EQ(page.wnd.AddFiles(mixed, -1, -1), 1);
        ASSERT_EQ(answers.Texts().size(), 1u);
        EXPECT_NE(answers.Texts()[0].find(Glossary(10032).substr(0, 20)), std::string::npos);
    }
    EXPECT_EQ(page.wnd.GetImageAtCell(0), 1);
    // Filling past the last page adds a page: cells 1 to 4, then 6.
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(page.Add("plain.jpg", -1), 1);
    EXPECT_EQ(page.wnd.GetPageCount(), 2);
    EXPECT_EQ(page.wnd.GetImageCount(), 7);
    EXPECT_EQ(page.wnd.GetImageAtCell(6), 6);

    // Removing page 1 of 2 moves page 2's picture up.
    ASSERT_TRUE(page.wnd.RemovePage(0));
    EXPECT_EQ(page.wnd.GetPageCount(), 1);
    EXPECT_EQ(page.wnd.GetImageCount(), 1);
    EXPECT_EQ(page.wnd.GetImage(0)->nCell, 0);

    // Nothing selected: message 10147.
    page.wnd.SelectCell(-1, FALSE);
    page.wnd.SelectPage(-1, FALSE);
    CDialogAnswers answers({IDOK});
    EXPECT_FALSE(page.wnd.DeleteSelection());
    ASSERT_EQ(answers.Texts().size(), 1u);
    EXPECT_NE(answers.Texts()[0].find(Glossary(10147)), std::string::npos);
}

TEST(PageContents, ListIndexesPreviewsAndTurns)
{
    Page page(6, TRUE);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(page.Add(i == 2 ? "big.jpg" : "plain.jpg", -1), 1);
    // Previews fit 800 x 800; small pictures keep their size.
    EXPECT_EQ(page.wnd.GetImage(2)->bmiPreview.bmiHeader.biWidth, 800);
    EXPECT_EQ(page.wnd.GetImage(2)->bmiPreview.bmiHeader.biHeight, 600);
    EXPECT_EQ(page.wnd.GetImage(0)->bmiPreview.bmiHeader.biWidth, 64);
    // Removing image 2 of 5: 3 and 4 become 2 and 3, their cells stay.
    ASSERT_TRUE(page.wnd.RemoveImage(2, TRUE));
    EXPECT_EQ(page.wnd.GetImageCount(), 4);
    EXPECT_EQ(page.wnd.GetImage(2)->nCell, 3);
    EXPECT_EQ(page.wnd.GetImage(3)->nCell, 4);
    EXPECT_FALSE(page.wnd.RemoveImage(4, TRUE));
    // Four quarter turns give the picture back.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(page.wnd.RotateImage(0, 90));
        EXPECT_EQ(page.wnd.GetImage(0)->nRotation, (i + 1) * 90 % 360);
        EXPECT_EQ(page.wnd.GetImage(0)->bmiPreview.bmiHeader.biWidth, i % 2 ? 64 : 48);
    }
    // The same file twice: two records, each with its own work copy.
    BOOL made = FALSE;
    CString copy0 = page.wnd.GetEditPath(0, &made);
    EXPECT_TRUE(made);
    CString copy1 = page.wnd.GetEditPath(1, &made);
    EXPECT_NE(copy0, copy1);
    ASSERT_TRUE(page.wnd.RemoveImage(0, TRUE));
    EXPECT_EQ(GetFileAttributesA(copy0), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(GetFileAttributesA(copy1), INVALID_FILE_ATTRIBUTES);
    EXPECT_STREQ(page.wnd.GetDisplayPath(0), copy1);
}

// A picture is printed from a decode as small as its box allows: halved,
// quartered or cut to an eighth while it still covers the box, whole
// inside it or filling it, also when a pending turn sets it sideways; a
// listed size that is not the file's (an edit) gets the whole picture.
TEST(PageContents, PrintDecodeCoversItsBox)
{
    Page page(1, FALSE);
    ASSERT_EQ(page.Add("big.jpg", 0), 1);   // 1600 x 1200
    struct Case {
        RECT box;
        BOOL fill;
        int turn;
        LONG w, h;
    } cases[] = {
        {{0, 0, 1600, 1200}, FALSE, 0, 1600, 1200},
        {{100, 100, 800, 700}, FALSE, 0, 800, 600},   // printed 700 x 525
        {{0, 0, 500, 100}, FALSE, 0, 200, 150},       // printed 133 x 100
        {{0, 0, 500, 100}, TRUE, 0, 800, 600},        // printed 500 x 375, cut to the box
        {{0, 0, 100, 500}, FALSE, 90, 150, 200},
        {{0, 0, 700, 100}, TRUE, 90, 1200, 1600},     // upright 100 x 700: printed 933 x 700
    };
    for (const Case& c : cases) {
        int turn = (c.turn - page.wnd.GetImage(0)->nRotation + 360) % 360;
        if (turn) {
            ASSERT_TRUE(page.wnd.RotateImage(0, turn));
        }
        HBITMAP picture = page.wnd.GetImageBitmap(0, &c.box, c.fill);
        ASSERT_NE(picture, nullptr);
        BITMAP bm = {};
        GetObjectA(picture, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, c.w) << Str(c.box) << " fill " << c.fill << " turn " << c.turn;
        EXPECT_EQ(bm.bmHeight, c.h) << Str(c.box) << " fill " << c.fill << " turn " << c.turn;
        EXPECT_EQ(bm.bmBitsPixel, 32);
        DeleteObject(picture);
    }
    ASSERT_TRUE(page.wnd.RotateImage(0, 270));
    page.wnd.GetImage(0)->nHeight = 100;
    RECT box = {0, 0, 500, 100};
    HBITMAP picture = page.wnd.GetImageBitmap(0, &box, TRUE);
    ASSERT_NE(picture, nullptr);
    BITMAP bm = {};
    GetObjectA(picture, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, 1600);
    DeleteObject(picture);
}

// Only this window's own drag, from a cell in use, is taken by a drop.
TEST(PageDrops, OnlyTheWindowsOwnDrag)
{
    Page page(6, TRUE);
    ASSERT_EQ(page.Add("plain.jpg", 1), 1);
    ASSERT_EQ(page.Add("big.jpg", 2), 1);
    CImageAreaDropTarget target(&page.wnd);
    auto drop = [&](const void* data, size_t size, int onto) {
        COleDataSource* source = new COleDataSource;
        HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
        memcpy(GlobalLock(memory), data, size);
        GlobalUnlock(memory);
        source->CacheGlobalData(CPrintPageWnd::GetImageAreaFormat(), memory);
        IDataObject* object = nullptr;
        source->GetControllingUnknown()->QueryInterface(IID_IDataObject, (void**)&object);
        COleDataObject wrapper;
        wrapper.Attach(object, TRUE);
        RECT r;
        page.wnd.GetCellRect(onto, &r);
        CPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
        BOOL taken = target.OnDrop(&page.wnd, &wrapper, DROPEFFECT_MOVE, at);
        source->GetControllingUnknown()->Release();
        return taken;
    };
    page.wnd.SetDragToken(0x1234);
    struct Case {
        const char* what;
        IMAGEAREADRAG data;
        size_t size;
        int onto;
        BOOL taken;
        int imageAtOnto;
    } cases[] = {
        {"a bare cell index", {1, 0}, 4, 4, FALSE, -1},
        {"another drag's token", {1, 0x9999}, sizeof(IMAGEAREADRAG), 4, FALSE, -1},
        {"a cell not in use", {3, 0x1234}, sizeof(IMAGEAREADRAG), 4, FALSE, -1},
        {"a cell beyond the pages", {600, 0x1234}, sizeof(IMAGEAREADRAG), 4, FALSE, -1},
        {"onto itself", {1, 0x1234}, sizeof(IMAGEAREADRAG), 1, TRUE, 0},
        {"the own drag", {1, 0x1234}, sizeof(IMAGEAREADRAG), 2, TRUE, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(drop(&c.data, c.size, c.onto), c.taken) << c.what;
        EXPECT_EQ(page.wnd.GetImageAtCell(c.onto), c.imageAtOnto) << c.what;
    }
    EXPECT_EQ(page.wnd.GetImageAtCell(1), 1);  // the swap moved image 1 to cell 1
    page.wnd.SetDragToken(0);
    IMAGEAREADRAG stale = {1, 0};
    EXPECT_FALSE(drop(&stale, sizeof stale, 2));
}

TEST(HeaderFooter, FieldsAndCutTexts)
{
    Page page(1, TRUE);
    page.wnd.SetPageCount(5);
    struct Case {
        int kind;
        int page;
        const char* text;
        std::string expected;
    } cases[] = {
        {HF_PAGE_TOTAL, 1, "", "2 / 5"},
        {HF_PAGE, 4, "", "5"},
        {HF_TEXT, 0, "Holiday", "Holiday"},
        {HF_NONE, 0, "ignored", ""},
        {HF_DATE, 0, "", (const char*)FormatDateTime(nullptr, TRUE)},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(page.wnd.FormatHeaderFooterField(c.kind, c.page, c.text), c.expected.c_str()) << c.kind;

    char field[128];
    std::string longText(200, 'x');
    CopyHeaderText(field, longText.c_str());
    EXPECT_EQ(strlen(field), 127u);
    CopyHeaderText(field, "short");
    EXPECT_STREQ(field, "short");
    EXPECT_EQ(field[127], 0);
}

// In a double-byte code page a cut never splits a character.
TEST(HeaderFooter, DoubleByteCutKeepsWholeCharacters)
{
    if (GetACP() != 932)
        GTEST_SKIP() << "needs the Japanese code page";
    std::string text = "a";
    for (int i = 0; i < 100; ++i)
        text += "\x82\xa0";  // a kana of two bytes
    char field[128];
    CopyHeaderText(field, text.c_str());
    EXPECT_EQ(strlen(field), 127u);  // 'a' and 63 whole characters
    text = "\x82\xa0" + text.substr(1);
    CopyHeaderText(field, text.c_str());
    EXPECT_EQ(strlen(field), 126u);  // the 64th character would not fit whole
}

// Broken and size-lying pictures are refused with a message or come in
// as whatever could be decoded; nothing crashes and the list stays sound.
TEST(PageContents, BrokenAndLyingPictures)
{
    Page page(6, TRUE);
    for (const char* name : {"broken.jpg", "lying.jpg"}) {
        CDialogAnswers answers({IDOK, IDOK});
        CStringList list;
        list.AddTail(Fixture(name));
        int added = page.wnd.AddFiles(list, -1, -1);
        if (added == 0) {
            EXPECT_EQ(answers.Texts().size(), 1u) << name;
        } else {
            PRINTIMAGE* info = page.wnd.GetImage(page.wnd.GetImageCount() - 1);
            ASSERT_NE(info, nullptr);
            EXPECT_LE(info->bmiPreview.bmiHeader.biWidth, 800) << name;
            EXPECT_LE(info->bmiPreview.bmiHeader.biHeight, 800) << name;
        }
    }
}
