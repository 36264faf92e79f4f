// The pane controls: what a keystroke or a paste leaves in a number edit,
// the slider with its number, and the logarithmic slider.
#include <gtest/gtest.h>
#include <fltctrls.h>
#include <vector>

namespace {

// Checks what the number edits keep of typed or pasted text, and how the two slider controls tie a
// position to the number beside them. The first test calls the text helpers directly; the others
// create a real control under a parent window and send it messages without a message loop, so each
// result can be read at once. Edits are driven through Type and Paste and read back through Text.
// The slider tests use a Recorder as parent instead, since they also check the notifications that
// arrive there.
TEST(NumberEdits, TheCandidateIsTheTextTheKeyWouldLeave)
{
    const struct {
        const char* text;
        // Offsets of the selection, end not included; equal offsets are a caret. Offsets past the
        // text count as its end, so 5 to 9 in "12" appends the 7 and gives "127".
        int start, end;
        char typed;
        // How often the key is inserted: '3' twice at offset 1 of "12" gives "1332".
        int repeat;
        const char* result;
    } cases[] = {
        {"", 0, 0, '5', 1, "5"},       {"12", 2, 2, '3', 1, "123"},  {"12", 0, 0, '3', 1, "312"},
        {"12", 1, 1, '3', 2, "1332"},  {"1234", 1, 3, '9', 1, "194"}, {"5", 0, 0, '-', 1, "-5"},
        {"123", 3, 3, '\b', 1, "12"},  {"123", 0, 0, '\b', 1, "123"}, {"123", 0, 2, '\b', 1, "3"},
        {"12", 5, 9, '7', 1, "127"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.result, FltEditCandidate(c.text, c.start, c.end, c.typed, c.repeat))
            << c.text << " [" << c.start << "," << c.end << ") " << c.typed;
    // The first flag admits a minus sign, the second a decimal point. The minus may only lead, one
    // point is the limit, and an exponent is refused even where a point is allowed.
    EXPECT_TRUE(FltIsNumberText("-12", true, false));
    EXPECT_FALSE(FltIsNumberText("-12", false, false));
    EXPECT_FALSE(FltIsNumberText("1-2", true, false));
    EXPECT_TRUE(FltIsNumberText("1.5", false, true));
    EXPECT_FALSE(FltIsNumberText("1.5.", false, true));
    EXPECT_FALSE(FltIsNumberText("1e5", false, true));
}

class Controls : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0);
        ASSERT_TRUE(m_parent.GetSafeHwnd());
    }
    void TearDown() override { m_parent.DestroyWindow(); }

    static std::string Text(CWnd& w)
    {
        char s[64] = "";
        GetWindowTextA(w.GetSafeHwnd(), s, sizeof s);
        return s;
    }
    // Sent straight to the control, so neither focus nor a message loop is needed. The cast keeps
    // a char above 127 from being sign-extended into wParam; the 1 is the repeat count.
    static void Type(CWnd& w, char ch) { w.SendMessage(WM_CHAR, (BYTE)ch, 1); }
    // The text put on the clipboard and pasted into the edit.
    void Paste(CWnd& edit, const char* text)
    {
        ASSERT_TRUE(OpenClipboard(m_parent.GetSafeHwnd()));
        EmptyClipboard();
        // The clipboard takes only movable memory, and CF_TEXT ends at a zero byte, hence the
        // extra byte.
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, strlen(text) + 1);
        strcpy((char*)GlobalLock(h), text);
        GlobalUnlock(h);
        // Once this succeeds the system owns the block, so it is not freed here.
        SetClipboardData(CF_TEXT, h);
        // Must come before WM_PASTE: the edit opens the clipboard itself to read it.
        CloseClipboard();
        edit.SendMessage(WM_PASTE, 0, 0);
    }

    CWnd m_parent;
};

TEST_F(Controls, IntegerEditKeepsItsRange)
{
    CIFPIntEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, &m_parent, 1001, WS_CHILD | WS_VISIBLE));
    edit.SetRange(-100, 100);
    edit.SetWindowText("");
    // The range admits negative numbers, yet a minus alone is refused; it is taken below, where it
    // makes "-5" at once.
    Type(edit, '-');
    EXPECT_EQ("", Text(edit)) << "'-' into an empty edit";
    edit.SetWindowText("5");
    edit.SetSel(0, 0);
    Type(edit, '-');
    EXPECT_EQ("-5", Text(edit));
    edit.SetRange(0, 100);
    edit.SetWindowText("15");
    edit.SetSel(2, 2);
    // The candidate is "150"; the edit does not drop the key but takes the maximum.
    Type(edit, '0');
    EXPECT_EQ("100", Text(edit)) << "150 is past the maximum";
    // Typed over a selection: "1" over "00" of "100" makes 11.
    edit.SetWindowText("100");
    edit.SetSel(1, 3);
    Type(edit, '1');
    EXPECT_EQ("11", Text(edit));
    edit.SetWindowText("");
    // Losing the focus is when an empty edit gets a number again.
    edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ("0", Text(edit));
    // The window goes while its C++ object still exists; the fixture destroys the parent only
    // after the local edit is gone.
    edit.DestroyWindow();
}

TEST_F(Controls, PastedTextIsJudgedLikeTypedText)
{
    CIFPIntEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, &m_parent, 1001, WS_CHILD | WS_VISIBLE));
    edit.SetRange(0, 100);
    edit.SetWindowText("4");
    edit.SetSel(1, 1);
    Paste(edit, "2");
    EXPECT_EQ("42", Text(edit));
    // A paste that would not leave a number is refused whole, while 42999 below is a number past
    // the maximum and becomes 100.
    Paste(edit, "abc");
    EXPECT_EQ("42", Text(edit));
    edit.SetSel(2, 2);
    Paste(edit, "999");
    EXPECT_EQ("100", Text(edit));
    edit.DestroyWindow();
}

TEST_F(Controls, DecimalEditJudgesPastesAndKeysByItsOwnRange)
{
    CIFPFloatEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, &m_parent, 1001, WS_CHILD | WS_VISIBLE));
    edit.SetRange(0.4f, 2.5f);
    const struct {
        const char* text;
        // An end of -1 with a start of 0 selects the whole text, so the pasted "-1" is judged
        // alone and "1.5" stays.
        int start, end;
        const char* input;
        bool typed;             // else pasted
        const char* result;
    } cases[] = {
        {"1", 1, 1, ".5", false, "1.5"},
        {"1.5", 3, 3, "abc", false, "1.5"},
        {"1.5", 0, -1, "-1", false, "1.5"},     // no minus sign in a range above 0
        {"1.5", 0, 0, "9", false, "2.5"},       // 91.5 is past the maximum
        {"2", 1, 1, "0", true, "2.5"},          // and 20
        {"1", 1, 1, ".2", true, "1.2"},
    };
    for (const auto& c : cases) {
        edit.SetWindowText(c.text);
        edit.SetSel(c.start, c.end);
        if (c.typed) {
            // Every key is judged by itself: ".2" after "1" passes through "1.", which must be let
            // through for "1.2" to be reached.
            for (const char* p = c.input; *p; ++p)
                Type(edit, *p);
        } else {
            Paste(edit, c.input);
        }
        EXPECT_EQ(c.result, Text(edit)) << (c.typed ? "typed " : "pasted ") << c.input << " into " << c.text;
    }
    edit.DestroyWindow();
}

TEST_F(Controls, DecimalEditTakesOneDot)
{
    CIFPFloatEdit edit;
    ASSERT_TRUE(edit.CreateKem(10, 10, 80, &m_parent, 1001, WS_CHILD | WS_VISIBLE));
    edit.SetRange(0.4f, 2.5f);
    edit.SetWindowText("1.");
    edit.SetSel(2, 2);
    Type(edit, '.');
    EXPECT_EQ("1.", Text(edit));
    edit.SetWindowText("");
    // The empty edit becomes 1.0, not 0, which would lie outside 0.4 to 2.5.
    edit.SendMessage(WM_KILLFOCUS, 0, 0);
    EXPECT_EQ("1.0", Text(edit));
    edit.DestroyWindow();
}

// Records the WM_HSCROLL notifications a slider control sends its parent.
class Recorder : public CWnd {
public:
    std::vector<std::pair<int, int>> seen;   // code, position
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // The position is the high word read as a signed short: -40 travels as 65496 and is
        // recorded as -40 again.
        if (message == WM_HSCROLL)
            seen.push_back({LOWORD(wParam), (short)HIWORD(wParam)});
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

TEST_F(Controls, SliderWithNumberLaysOutAndFollowsItsEdit)
{
    Recorder parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    // The edit tells its parent only of what is typed while it has the focus.
    parent.ShowWindow(SW_SHOW);
    SetForegroundWindow(parent.GetSafeHwnd());
    CIFPSliderEdit slider;
    ASSERT_TRUE(slider.Create(CRect(0, 0, 200, 24), &parent, 1000, WS_CHILD | WS_VISIBLE));
    CRect e, s;
    slider.Edit().GetWindowRect(&e);
    slider.Slider().GetWindowRect(&s);
    // Both rectangles are in screen coordinates until here; the expected numbers are relative to
    // the control.
    slider.ScreenToClient(&e);
    slider.ScreenToClient(&s);
    // Of the width of 200 the edit takes the last 50; a slider of 142 leaves 8 of the remaining
    // 150 free.
    EXPECT_EQ(150, e.left);
    EXPECT_EQ(50, e.Width());
    EXPECT_EQ(142, s.Width());
    slider.SetRange(-100, 100, FALSE);
    slider.SetPos(30, FALSE);
    EXPECT_EQ("30", Text(slider.Edit()));
    slider.Edit().SetFocus();
    // Drops whatever the set-up sent, so that only the edit's change is compared.
    parent.seen.clear();
    slider.Edit().SetWindowText("-40");
    EXPECT_EQ(-40, slider.GetPos());
    // One change in the edit reports a tracking step and then the end of the scroll, both with the
    // new position.
    const std::vector<std::pair<int, int>> expected = {{SB_THUMBTRACK, -40}, {SB_ENDSCROLL, -40}};
    EXPECT_EQ(expected, parent.seen);
    slider.DestroyWindow();
    parent.DestroyWindow();
}

TEST_F(Controls, LogarithmicSliderMapsPositionsToValues)
{
    Recorder parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    // The edit tells its parent only of what is typed while it has the focus.
    parent.ShowWindow(SW_SHOW);
    SetForegroundWindow(parent.GetSafeHwnd());
    CIFPLogSliderEdit slider;
    ASSERT_TRUE(slider.Create(CRect(0, 0, 200, 24), &parent, 1000, WS_CHILD | WS_VISIBLE));
    slider.SetRange(0.4f, 2.5f, FALSE);
    int lo, hi;
    slider.Slider().GetRange(lo, hi);
    // The limits fit 100 times the natural logarithm, cut toward zero: ln 2.5 is 0.916, giving 91,
    // and ln 0.4 gives -91. The value 1.0 therefore sits at 0.
    EXPECT_EQ(-91, lo);
    EXPECT_EQ(91, hi);
    slider.SetValue(1.0f, FALSE);
    EXPECT_EQ(0, slider.GetPos());
    EXPECT_EQ("1.0", Text(slider.Edit()));
    slider.Edit().SetFocus();
    parent.seen.clear();
    slider.Edit().SetWindowText("3.0");
    EXPECT_EQ(91, slider.GetPos());
    // The notification carries the position of the typed value, not the slider's: ln 3 is 1.0986,
    // giving 109, while the slider itself stops at its limit of 91.
    const std::vector<std::pair<int, int>> expected = {{SB_THUMBTRACK, 109}, {SB_ENDSCROLL, 109}};
    EXPECT_EQ(expected, parent.seen);
    slider.DestroyWindow();
    parent.DestroyWindow();
}

}  // namespace
