// The editable combo box: typing goes to the edit, the drop button opens
// the item list, a chosen item's text lands in the edit and the parent
// hears the edit's changes and the selection change in that order.
#include <gtest/gtest.h>
#include "harness.h"
#include <string>

namespace {

const UINT kId = 411;

std::string Text(const CWnd& w)
{
    char buf[64] = {};
    ::GetWindowTextA(w.m_hWnd, buf, sizeof buf);
    return buf;
}

// The codes of the WM_COMMAND messages the control sent its parent.
std::vector<UINT> Codes(const RecordingParent& p)
{
    std::vector<UINT> out;
    for (const Sent& s : p.sent)
        if (s.message == WM_COMMAND && LOWORD(s.wParam) == kId)
            out.push_back(HIWORD(s.wParam));
    return out;
}

// A client-coordinate point on the drop button, which lies in the
// non-client end of the face.
LPARAM OnButton(const CWnd& w)
{
    RECT r;
    ::GetWindowRect(w.m_hWnd, &r);
    POINT pt = {r.right - 10, (r.top + r.bottom) / 2};
    ::ScreenToClient(w.m_hWnd, &pt);
    return MAKELPARAM(pt.x, pt.y);
}

}  // namespace

TEST(ComboEdit, TypingDroppingAndPicking)
{
    RecordingParent& p = Parent();
    CKemComboEdit c;
    ASSERT_TRUE(c.CreateKem(20, 20, 160, &p, kId, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL));
    RECT w;
    c.GetWindowRect(&w);
    EXPECT_EQ(w.bottom - w.top, 22);
    for (const char* t : {"Alpha", "Beta", "Gamma"})
        c.AddString(t);
    EXPECT_EQ(c.GetCurSel(), 0);

    // Typing is the edit's: the parent hears EN_CHANGE, no selection change.
    c.SetFocus();
    p.sent.clear();
    for (char ch : std::string("ok"))
        c.SendMessage(WM_CHAR, ch, 1);
    EXPECT_EQ(Text(c), "ok");
    std::vector<UINT> codes = Codes(p);
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)EN_CHANGE), codes.end());
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SELCHANGE), 0);

    // A press in the text selects there and opens nothing.
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(4, 4));
    c.SendMessage(WM_LBUTTONUP, 0, Pt(4, 4));
    EXPECT_FALSE(c.IsPopupVisible());
    EXPECT_EQ(c.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(w.right - 5, w.top + 5)), HTCLIENT);

    // The button opens the list below the field, as tall as its items.
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, OnButton(c));
    EXPECT_EQ(::GetCapture(), c.m_hWnd) << "the button is held";
    c.SendMessage(WM_LBUTTONUP, 0, OnButton(c));
    EXPECT_NE(::GetCapture(), c.m_hWnd);
    CKemPopupListBox* list = c.GetList();
    ASSERT_TRUE(list->GetSafeHwnd());
    RECT lr;
    list->GetWindowRect(&lr);
    EXPECT_EQ(lr.top, w.bottom);
    EXPECT_EQ(lr.left, w.left);
    EXPECT_EQ(lr.bottom - lr.top, 3 * 18 + list->BorderTop() + list->BorderBottom() + 1);
    SaveScreen(Grab(p.m_hWnd, true), "controls1-comboedit.png");

    // Enter on the highlighted item: the text is the item's, and the parent
    // hears the edit's change before the selection change.
    p.sent.clear();
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_FALSE(list->GetSafeHwnd());
    EXPECT_EQ(c.GetCurSel(), 1);
    EXPECT_EQ(Text(c), "Beta");
    codes = Codes(p);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), (UINT)CBN_SELCHANGE);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SELCHANGE), 1);
    EXPECT_NE(std::find(codes.begin(), codes.end(), (UINT)EN_CHANGE), codes.end());

    // Alt+Down opens it; a click on the third row picks it.
    c.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1 << 29);
    ASSERT_TRUE(list->GetSafeHwnd());
    list->SendMessage(WM_MOUSEMOVE, 0, Pt(10, 2 * 18 + 5));
    list->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 2 * 18 + 5));
    list->SendMessage(WM_LBUTTONUP, 0, Pt(10, 2 * 18 + 5));
    Pump();
    EXPECT_EQ(c.GetCurSel(), 2);
    EXPECT_EQ(Text(c), "Gamma");

    // Escape leaves selection and text as they were and tells nobody.
    c.SendMessage(WM_SETTEXT, 0, (LPARAM) "typed");
    p.sent.clear();
    c.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1 << 29);
    ASSERT_TRUE(list->GetSafeHwnd());
    list->SendMessage(WM_KEYDOWN, VK_UP, 0);
    list->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_FALSE(list->GetSafeHwnd());
    EXPECT_EQ(c.GetCurSel(), 2);
    EXPECT_EQ(Text(c), "typed");
    EXPECT_TRUE(Codes(p).empty());
}

TEST(ComboEdit, SetCurSelShowsTheItemText)
{
    RecordingParent& p = Parent();
    CKemComboEdit c;
    ASSERT_TRUE(c.CreateKem(20, 60, 160, 100, &p, kId, WS_CHILD | WS_VISIBLE));
    c.AddString("one");
    c.AddString("two");
    COMBOBOXEXITEMA bare = {};
    bare.mask = CBEIF_LPARAM;
    bare.iItem = 2;
    bare.lParam = 5;
    EXPECT_EQ(c.InsertItem(&bare), 2);
    EXPECT_EQ(c.SetCurSel(1), 1);
    EXPECT_EQ(Text(c), "two");
    EXPECT_EQ(c.SetCurSel(3), -1);
    EXPECT_EQ(c.GetCurSel(), 1);
    EXPECT_EQ(Text(c), "two");
    EXPECT_EQ(c.SetCurSel(2), 2) << "an item without text leaves the text";
    EXPECT_EQ(Text(c), "two");
    std::vector<UINT> codes = Codes(p);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), (UINT)CBN_SELCHANGE), 0);
}

// The face is the skin's edit face with the drop-button end, pixel for
// pixel the combo box's in the same place.
TEST(ComboEdit, FaceEndMatchesTheComboBox)
{
    RecordingParent& p = Parent();
    Image a, b;
    {
        CKemComboEdit edit;
        ASSERT_TRUE(edit.CreateKem(20, 100, 120, &p, kId, WS_CHILD | WS_VISIBLE));
        a = Grab(edit.m_hWnd, true);
    }
    {
        CKemComboBox combo;
        ASSERT_TRUE(combo.CreateKem(20, 100, 120, &p, kId, WS_CHILD | WS_VISIBLE));
        b = Grab(combo.m_hWnd, true);
    }
    ASSERT_EQ(a.w, b.w);
    ASSERT_EQ(a.h, b.h);
    int differ = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = a.w - 20; x < a.w; ++x)
            differ += a.at(x, y) != b.at(x, y);
    EXPECT_EQ(differ, 0);
}
