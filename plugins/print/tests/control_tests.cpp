// The number edit, the size edit and the font style box of the setting panes.
#include <gtest/gtest.h>
#include <printctl.h>
#include "testmode.h"
#include <string>

namespace {

const DWORD kEditStyle = WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL;

std::string Text(CWnd* wnd)
{
    CString text;
    wnd->GetWindowText(text);
    return (const char*)text;
}

// Types `keys` at the caret, as the keyboard would.
void Type(CWnd* wnd, const char* keys)
{
    for (const char* k = keys; *k; ++k)
        wnd->SendMessage(WM_CHAR, (BYTE)*k, 1);
}

// Replaces the whole text by typing.
void Retype(CEdit* edit, const char* keys)
{
    edit->SetSel(0, -1);
    Type(edit, keys);
}

}  // namespace

TEST(IntSpinEdit, TypingIsClampedAndOnlyDigitsCount)
{
    struct {
        int minimum, maximum;
        const char* start;
        int caret;          // -1 selects everything
        const char* keys;
        const char* shown;
        int value;
    } cases[] = {
        {1, 10, "", -1, "25", "10", 10},
        {1, 100, "5", 0, "3", "35", 35},      // in front of the 5
        {1, 10, "5", 0, "3", "10", 10},
        {1, 100, "5", 1, "x-.", "5", 5},      // not digits
        {3, 100, "", -1, "0", "3", 3},
        {1, 100, "", -1, "99999999999", "100", 100},
    };
    for (const auto& c : cases) {
        CTestHost host;
        CIntSpinEdit edit;
        ASSERT_TRUE(edit.CreateKem(10, 10, 80, host.Wnd(), 100, kEditStyle));
        edit.SetRange(c.minimum, c.maximum);
        if (*c.start)
            edit.SetValue(atoi(c.start), TRUE);
        else
            edit.SetWindowText("");
        if (c.caret < 0)
            edit.SetSel(0, -1);
        else
            edit.SetSel(c.caret, c.caret);
        Type(&edit, c.keys);
        EXPECT_EQ(Text(&edit), c.shown) << c.start << " + " << c.keys;
        EXPECT_EQ(edit.GetValue(), c.value) << c.start << " + " << c.keys;
    }
}

TEST(IntSpinEdit, RangeStepsAndTheDeleteKey)
{
    CTestHost host;
    CIntSpinEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, host.Wnd(), 100, kEditStyle));
    EXPECT_EQ(edit.GetValue(), 1);
    edit.SetRange(3, 8);
    EXPECT_EQ(Text(&edit), "3");
    edit.SetRange(-1, 50);                  // ignored
    edit.Step(10);
    EXPECT_EQ(edit.GetValue(), 8);
    edit.SendMessage(WM_KEYDOWN, VK_DOWN, 1);   // the spin's key steps through the value
    EXPECT_EQ(Text(&edit), "7");
    edit.SetSel(0, 0);
    edit.SendMessage(WM_KEYDOWN, VK_DELETE, 1);
    EXPECT_EQ(Text(&edit), "7");
    edit.SetWindowText("");
    edit.SetValue(7, TRUE);                 // forced: shown though unchanged
    EXPECT_EQ(Text(&edit), "7");
}

TEST(IntSpinEdit, DelayedCommitShowsTheValueLater)
{
    CTestHost host;
    CIntSpinEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, host.Wnd(), 100, kEditStyle));
    edit.SetRange(1, 10);
    edit.SetDelayedCommit(TRUE);
    Retype(&edit, "25");
    EXPECT_EQ(Text(&edit), "25");
    EXPECT_EQ(edit.GetValue(), 10);
    EXPECT_TRUE(PumpUntil([&] { return Text(&edit) == "10"; }));
    // Losing the focus shows it at once.
    Retype(&edit, "42");
    edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ(Text(&edit), "10");
    // A step drops the pending commit.
    Retype(&edit, "3");
    edit.Step(1);
    EXPECT_EQ(Text(&edit), "4");
}

TEST(SizeSpinEdit, KeystrokesAgainstTheRange)
{
    struct {
        BOOL inch;
        const char* keys;       // typed into an emptied edit, range 0.1 to 160 mm
        const char* shown;
        double value;
        const char* committed;  // after the focus leaves
    } cases[] = {
        {FALSE, "5", "5", 5, "5.0"},
        {FALSE, "160", "160", 160, "160.0"},        // the maximum itself
        {FALSE, "1600", "160", 160, "160.0"},       // the last digit is refused
        {FALSE, "0.5", "0.5", 0.5, "0.5"},          // "0" and "0." on the way
        {FALSE, "0", "0", 0.1, "0.1"},              // below the minimum: corrected on commit
        {FALSE, "1a2-", "12", 12, "12.0"},
        {TRUE, "6.3", "6.3", 160, "6.30"},          // the maximum as shown in inches
        {TRUE, "2", "2", 50.8, "2.00"},
        {TRUE, "7", "6.30", 160, "6.30"},           // beyond: the clamped value comes back
    };
    for (const auto& c : cases) {
        CTestHost host;
        CSizeSpinEdit edit;
        ASSERT_TRUE(edit.CreateKem(10, 10, 80, host.Wnd(), 211, kEditStyle));
        edit.SetInchUnit(c.inch);
        edit.SetRange(0.1, 160, FALSE);
        edit.SetValue(20);
        Retype(&edit, c.keys);
        EXPECT_EQ(Text(&edit), c.shown) << c.keys;
        EXPECT_NEAR(edit.GetValue(), c.value, 1e-9) << c.keys;
        edit.SendMessage(WM_KILLFOCUS, 0, 0);
        EXPECT_EQ(Text(&edit), c.committed) << c.keys;
    }
}

TEST(SizeSpinEdit, UnitsStepsAndRanges)
{
    CTestHost host;
    CSizeSpinEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, host.Wnd(), 211, kEditStyle));
    edit.SetRange(0.1, 160, TRUE);
    EXPECT_EQ(Text(&edit), "160.0");
    edit.SetInchUnit(TRUE);
    EXPECT_EQ(Text(&edit), "6.30");
    edit.Step(-1);                          // a tenth of an inch; the value stays in millimetres
    EXPECT_NEAR(edit.GetValue(), 160 - 2.54, 1e-9);
    EXPECT_EQ(Text(&edit), "6.20");
    edit.Step(5);
    EXPECT_EQ(edit.GetValue(), 160);
    edit.SetInchUnit(FALSE);
    edit.Step(-3);
    EXPECT_EQ(Text(&edit), "157.0");

    struct {
        double minimum, maximum;
        BOOL takeMax;
        double before, after;
    } ranges[] = {
        {1, 50, FALSE, 80, 50},      // the maximum is below the value
        {10, 200, FALSE, 5, 10},     // the minimum is above it
        {1, 200, FALSE, 80, 80},
        {1, 200, TRUE, 80, 200},
        {50, 20, FALSE, 30, 20},     // the maximum wins over a larger minimum
        {-1, 200, TRUE, 80, 80},     // ignored
    };
    for (const auto& r : ranges) {
        edit.SetRange(0, 1000, FALSE);
        edit.SetValue(r.before);
        edit.SetRange(r.minimum, r.maximum, r.takeMax);
        EXPECT_EQ(edit.GetValue(), r.after) << r.minimum << ".." << r.maximum;
    }
}

TEST(FontStyleCombo, StylesFromTheFontAndTheList)
{
    struct {
        int weight;
        BOOL italic;
        int style;
    } cases[] = {{FW_BOLD, FALSE, 1}, {FW_BOLD, TRUE, 3}, {FW_NORMAL, TRUE, 2}, {FW_NORMAL, FALSE, 0},
                 {FW_EXTRABOLD, FALSE, 0}, {FW_SEMIBOLD, TRUE, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(CFontStyleCombo::StyleOf(c.weight, c.italic), c.style) << c.weight << " " << c.italic;

    CTestHost host;
    CFontStyleCombo combo(FW_BOLD, TRUE);
    ASSERT_TRUE(combo.CreateKem(10, 10, 120, host.Wnd(), 300, WS_CHILD | WS_VISIBLE));
    combo.FillStyles();
    combo.FillStyles();                     // filled again, not doubled
    ASSERT_EQ(combo.GetCount(), 4);
    const char* captions[] = {"Regular", "Bold", "Italic", "Bold Italic"};
    const DWORD bits[] = {64, 1, 32, 33};
    for (int i = 0; i < 4; ++i) {
        CString text;
        combo.GetLBText(i, text);
        EXPECT_STREQ(text, captions[i]);
        EXPECT_EQ(combo.GetItemData(i), bits[i]);
    }
    EXPECT_EQ(combo.GetCurSel(), 3);
}

namespace {

// A catalogue whose items each carry a solid bitmap; it notes the items chosen.
class CColourCatalog : public CPrintCatalogCtrl {
public:
    void Add(COLORREF colour, int width, int height)
    {
        HDC screen = ::GetDC(NULL);
        HBITMAP bitmap = ::CreateCompatibleBitmap(screen, width, height);
        HDC dc = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(dc, bitmap);
        RECT all = {0, 0, width, height};
        HBRUSH brush = ::CreateSolidBrush(colour);
        ::FillRect(dc, &all, brush);
        ::DeleteObject(brush);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        ::ReleaseDC(NULL, screen);
        m_bitmaps.push_back(bitmap);
        tagKemICItem item = {0, 0, (DWORD)m_bitmaps.size()};
        InsertItem(GetItemCount(), item, TRUE);
    }
    BOOL OnItemChosen(int index) override
    {
        m_chosen.push_back(index);
        return TRUE;
    }
    const std::vector<HBITMAP>& Bitmaps() const { return m_bitmaps; }
    std::vector<int> m_chosen;
};

COLORREF PixelAt(CWnd* wnd, int x, int y)
{
    HDC dc = ::GetDC(wnd->m_hWnd);
    COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(wnd->m_hWnd, dc);
    return c;
}

}  // namespace

TEST(PrintCatalog, ChoosingDrawingAndEmptying)
{
    CTestHost host;
    CColourCatalog catalog;
    ASSERT_TRUE(catalog.CreateKem(CRect(0, 0, 200, 300), host.Wnd(), 122, WS_CHILD | WS_VISIBLE));
    catalog.Add(RGB(255, 0, 0), 40, 30);
    catalog.Add(RGB(0, 0, 255), 30, 60);
    EXPECT_EQ(catalog.GetSelectedItem(), -1);
    catalog.SetItemSingleSelect(1);
    catalog.SetItemFocus(1);
    EXPECT_EQ(catalog.GetSelectedItem(), 1);
    EXPECT_EQ(catalog.m_chosen, std::vector<int>{1});

    // The chosen cell's face and its picture scaled into the 90-pixel box, centred.
    RECT first, second;
    ASSERT_TRUE(catalog.GetItemRect(&first, 0));
    ASSERT_TRUE(catalog.GetItemRect(&second, 1));
    EXPECT_EQ(second.right - second.left, 163);
    catalog.RedrawWindow(NULL, NULL, RDW_INVALIDATE | RDW_UPDATENOW);
    EXPECT_TRUE(PumpUntil([&] { return PixelAt(&catalog, second.left + 2, second.top + 2) == RGB(0, 124, 127); }));
    int midX = (second.left + second.right) / 2, midY = (second.top + second.bottom) / 2;
    EXPECT_EQ(PixelAt(&catalog, midX, midY), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(&catalog, midX, second.top + 2), RGB(0, 124, 127));   // 84 pixels tall, 3 spare
    EXPECT_EQ(PixelAt(&catalog, midX, second.top + 4), RGB(0, 0, 255));
    EXPECT_EQ(PixelAt(&catalog, first.left + 2, first.top + 2), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(&catalog, (first.left + first.right) / 2, (first.top + first.bottom) / 2), RGB(255, 0, 0));

    // Emptied, the bitmaps go with the items; refilled, only the new ones are there.
    std::vector<HBITMAP> old = catalog.Bitmaps();
    catalog.DeleteAllItems(TRUE);
    EXPECT_EQ(catalog.GetBitmapCount(), 0);
    BITMAP info;
    for (HBITMAP b : old)
        EXPECT_EQ(::GetObject(b, sizeof info, &info), 0);
    catalog.Add(RGB(0, 255, 0), 10, 10);
    EXPECT_EQ(catalog.GetBitmapCount(), 1);
    tagKemICDrawItem bad = {};
    bad.nItem = 1;
    EXPECT_EQ(catalog.GetItemBitmap(&bad), (HBITMAP)NULL);
    EXPECT_EQ(catalog.GetItemBitmap(nullptr), (HBITMAP)NULL);
}
