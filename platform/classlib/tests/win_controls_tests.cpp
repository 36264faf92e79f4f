// The control classes: owner drawing handed back to the control, text
// readers, ranges, tool tips and the default printer query.
#include <gtest/gtest.h>
#include "win_util.h"

// Fills itself with one flat colour, so a single pixel shows whether this override did the
// painting.
class COwnerButton : public CButton {
public:
    int m_nDraws = 0;
    UINT m_nLastAction = 0;
    void DrawItem(LPDRAWITEMSTRUCT lpDis) override
    {
        ++m_nDraws;
        m_nLastAction = lpDis->itemAction;
        CDC* pDC = CDC::FromHandle(lpDis->hDC);
        pDC->FillSolidRect(&lpDis->rcItem, RGB(0, 124, 127));
    }
};

class COwnerList : public CListBox {
public:
    // Counters for the two owner-draw requests that the list test checks; drawing itself is left
    // empty.
    int m_nMeasured = 0, m_nDeleted = 0;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMis) override
    {
        ++m_nMeasured;
        lpMis->itemHeight = 21;
    }
    void DeleteItem(LPDELETEITEMSTRUCT) override { ++m_nDeleted; }
    void DrawItem(LPDRAWITEMSTRUCT) override {}
};

TEST(Controls, OwnerDrawnButtonDrawsThroughItsOwnClass)
{
    CWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent, 200, 100, WS_POPUP | WS_VISIBLE));
    COwnerButton button;
    // An owner-drawn button sends WM_DRAWITEM to its parent. The parent here is a plain CWnd, so
    // the override runs only if the class library hands the message back to the button object.
    ASSERT_TRUE(button.Create("x", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 60, 40), &parent, 7));
    button.RedrawWindow();
    // The system may ask for more than one paint, so only a lower bound is checked.
    EXPECT_GE(button.m_nDraws, 1);
    EXPECT_EQ((UINT)ODA_DRAWENTIRE, button.m_nLastAction);
    CClientDC dc(&button);
    // The button is 50 by 30 pixels, so (5, 5) lies inside the filled area.
    EXPECT_EQ(RGB(0, 124, 127), dc.GetPixel(5, 5));
}

TEST(Controls, OwnerDrawnListMeasuresAndDeletesItsItems)
{
    CWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent, 200, 200, WS_POPUP));
    COwnerList list;
    // With variable heights the list asks for a height at each insertion, which is why two strings
    // give two measurements. LBS_HASSTRINGS makes the list keep the text itself, which GetText
    // needs.
    ASSERT_TRUE(list.Create(WS_VISIBLE | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, CRect(0, 0, 150, 150), &parent, 8));
    EXPECT_EQ(0, list.AddString("first"));
    EXPECT_EQ(1, list.AddString("second"));
    EXPECT_EQ(2, list.m_nMeasured);
    EXPECT_EQ(21, list.GetItemHeight(1));
    CString s;
    list.GetText(1, s);
    EXPECT_STREQ("second", s);
    // Index 5 is past the two items. The string still holds "second" from the call before, so it
    // has to be emptied, not just left alone.
    list.GetText(5, s);
    EXPECT_TRUE(s.IsEmpty());
    list.DeleteString(0);
    EXPECT_EQ(1, list.m_nDeleted);
}

TEST(Controls, TextAndRangeReaders)
{
    CWnd parent;
    ASSERT_TRUE(CreateTopLevel(parent, 300, 200, WS_POPUP));
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 200, 60), &parent, 1));
    edit.SetWindowText("one\r\ntwo");
    char line[16];
    int n = edit.GetLine(1, line, sizeof line);
    // EM_GETLINE does not terminate the text, so the returned count places the zero: 3 for "two",
    // well inside the 16 bytes.
    line[n] = 0;
    EXPECT_STREQ("two", line);
    // EM_GETLINE takes the buffer size from the buffer's first 16-bit word. One byte cannot hold
    // that word, and the expected answer is 0 characters.
    EXPECT_EQ(0, edit.GetLine(0, line, 1));

    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_VISIBLE | CBS_DROPDOWNLIST, CRect(0, 70, 200, 200), &parent, 2));
    combo.AddString("alpha");
    combo.AddString("beta");
    combo.SetCurSel(1);
    CString s;
    combo.GetLBText(combo.GetCurSel(), s);
    EXPECT_STREQ("beta", s);

    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_VISIBLE, CRect(0, 100, 200, 130), &parent, 3));
    slider.SetRange(10, 90);
    slider.SetPos(200);
    // The position 200 is beyond the upper limit and is held at 90.
    EXPECT_EQ(90, slider.GetPos());

    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_VISIBLE, CRect(0, 140, 20, 170), &parent, 4));
    // The negative limit checks the sign: -5 read back as an unsigned 16-bit value would be 65531.
    spin.SetRange(-5, 5);
    int lo = 0, hi = 0;
    spin.GetRange(lo, hi);
    EXPECT_EQ(-5, lo);
    EXPECT_EQ(5, hi);

    CScrollBar bar;
    ASSERT_TRUE(bar.Create(WS_VISIBLE | SBS_HORZ, CRect(0, 175, 200, 190), &parent, 5));
    bar.SetScrollRange(0, 50);
    bar.SetScrollPos(20);
    EXPECT_EQ(20, bar.GetScrollPos());
}

// Stands in for a window that supplies tip texts on demand and counts how often it was asked.
class CTipOwner : public CWnd {
public:
    int m_nAsked = 0;
protected:
    afx_msg BOOL OnNeedText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
    {
        ++m_nAsked;
        ((NMTTDISPINFOA*)pNMHDR)->lpszText = (LPSTR)"tip";
        *pResult = 0;
        // TRUE ends the routing here; FALSE would let the search for a handler go on.
        return TRUE;
    }
    DECLARE_MESSAGE_MAP()
};

// The entry is for id 0, that of the tip control, not for the button's 9.
BEGIN_MESSAGE_MAP(CTipOwner, CWnd)
    ON_NOTIFY_EX(TTN_NEEDTEXTA, 0, OnNeedText)
END_MESSAGE_MAP()

TEST(Controls, ToolTipAsksItsOwnerForTheText)
{
    CTipOwner owner;
    ASSERT_TRUE(CreateTopLevel(owner, 200, 100, WS_POPUP));
    CButton button;
    ASSERT_TRUE(button.Create("b", WS_VISIBLE, CRect(0, 0, 50, 20), &owner, 9));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&owner));
    // No text is given, so the tip has to ask for it through a notification.
    ASSERT_TRUE(tip.AddTool(&button));
    EXPECT_EQ(1, tip.GetToolCount());
    // Asking the tip for its text sends TTN_NEEDTEXT to the owner.
    TOOLINFOA ti = { sizeof ti };
    // A tool is identified by its owner window and its id together. With TTF_IDISHWND the id is
    // the button's handle, so both must match what AddTool registered.
    ti.hwnd = owner.m_hWnd;
    ti.uFlags = TTF_IDISHWND;
    ti.uId = (UINT_PTR)button.m_hWnd;
    char text[32] = "";
    ti.lpszText = text;
    tip.SendMessage(TTM_GETTEXTA, sizeof text, (LPARAM)&ti);
    EXPECT_EQ(1, owner.m_nAsked);
    EXPECT_STREQ("tip", text);
    tip.DelTool(&button);
    EXPECT_EQ(0, tip.GetToolCount());
}

TEST(Controls, DefaultPrinterNamesComeTogether)
{
    CPrintDialog dlg(FALSE);
    // A machine may have no printer, so either outcome passes. What is checked is that the name,
    // the device mode and, on failure, the printer DC agree with each other.
    if (dlg.GetDefaults()) {
        EXPECT_FALSE(dlg.GetDeviceName().IsEmpty());
        EXPECT_NE(nullptr, dlg.GetDevMode());
    } else {
        EXPECT_TRUE(dlg.GetDeviceName().IsEmpty());
        EXPECT_EQ(nullptr, dlg.GetDevMode());
        EXPECT_EQ(nullptr, dlg.CreatePrinterDC());
    }
}

TEST(Controls, EnabledToolTipsAskForTheTextOfTheChildUnderTheMouse)
{
    CTipOwner owner;
    ASSERT_TRUE(CreateTopLevel(owner, 200, 100, WS_POPUP | WS_VISIBLE));
    CButton button;
    ASSERT_TRUE(button.Create("b", WS_VISIBLE, CRect(10, 10, 90, 40), &owner, 9));
    // The return value is the previous state: off here, on at the end of the test.
    EXPECT_FALSE(owner.EnableToolTips(TRUE));
    owner.SetForegroundWindow();

    // The point (30, 20) in the owner lies in the button's rectangle (10, 10)-(90, 40) and becomes
    // (20, 10) in the button's own coordinates.
    POINT ptScreen = { 30, 20 };
    owner.ClientToScreen(&ptScreen);
    POINT ptButton = ptScreen;
    button.ScreenToClient(&ptButton);
    // The tip shows after its initial delay, and only if the mouse is then
    // still over the button. Other programs on the same display may move
    // the mouse or put a window over ours meanwhile, and under load the
    // delay's timer comes late: so the mouse is put back over the button
    // and moved through the pre-translation again until the owner is asked.
    DWORD start = ::GetTickCount();
    // Starting one second back makes the first pass move the mouse at once. The unsigned
    // differences stay right when the tick count wraps round.
    DWORD moved = start - 1000;
    while (owner.m_nAsked == 0 && ::GetTickCount() - start < 30000) {
        if (::GetTickCount() - moved >= 1000) {
            moved = ::GetTickCount();
            owner.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            ::SetCursorPos(ptScreen.x, ptScreen.y);
            MSG msg = { button.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(ptButton.x, ptButton.y), moved, ptScreen };
            // The tool tip only watches the mouse message. FALSE means that the message would
            // still be dispatched to the button.
            EXPECT_FALSE(CWnd::WalkPreTranslateTree(owner.m_hWnd, &msg));
        }
        PumpFor(50);
    }
    EXPECT_GE(owner.m_nAsked, 1);
    EXPECT_TRUE(owner.EnableToolTips(FALSE));
}
