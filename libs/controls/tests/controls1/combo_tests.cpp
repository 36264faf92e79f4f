// Combo boxes and the colour chooser: the item interface, the list that
// drops down and what the parent hears, bounded text copies and the image
// list handed over once.
#include <gtest/gtest.h>
#include "harness.h"

namespace {

int SelChanges(const RecordingParent& p, UINT id)
{
    return Commands(p, id, CBN_SELCHANGE);
}

}  // namespace

TEST(Combo, ItemInterface)
{
    CKemComboBox c;   // the items work without a window
    EXPECT_EQ(c.GetCurSel(), 0);
    EXPECT_EQ(c.AddString("abc"), 0);
    EXPECT_EQ(c.AddString("xab"), 1);
    EXPECT_EQ(c.AddString("third"), 2);
    EXPECT_EQ(c.InsertString(0, "second"), 1);
    EXPECT_EQ(c.InsertString(4, "nowhere"), -1);
    EXPECT_EQ(c.FindString(3, "ab"), 0);
    EXPECT_EQ(c.FindStringExact(0, "xab"), 2);
    EXPECT_EQ(c.FindStringExact(0, "XAB"), -1);
    COMBOBOXEXITEMA first = {};
    first.mask = CBEIF_TEXT | CBEIF_LPARAM;
    first.iItem = 0;
    first.pszText = (LPSTR) "first";
    first.lParam = 77;
    EXPECT_EQ(c.InsertItem(&first), 0);
    first.iItem = 9;
    EXPECT_EQ(c.InsertItem(&first), -1);
    EXPECT_EQ(c.GetItemData(0), 77u);
    EXPECT_EQ(c.GetItemData(1), (DWORD_PTR)-1);
    EXPECT_EQ(c.SetCurSel(-1), -1);
    EXPECT_EQ(c.SetCurSel(2), 2);
    EXPECT_EQ(c.DeleteItem(0), 4);
    EXPECT_EQ(c.GetCurSel(), 1) << "the selection stays on its item";

    // text copies stay inside the caller's buffer
    char guard[16];
    memset(guard, 'Z', sizeof guard);
    EXPECT_EQ(c.GetLBText(3, guard, 4), -1);
    EXPECT_STREQ(guard, "thi");
    EXPECT_EQ(guard[4], 'Z');
    char exact[6];
    c.GetLBText(3, exact);
    EXPECT_STREQ(exact, "third");
    char shorter[3];   // the array form copies no more than the array holds
    c.GetLBText(3, shorter);
    EXPECT_STREQ(shorter, "th");
    COMBOBOXEXITEMA get = {};
    char small[3];
    get.mask = CBEIF_TEXT;
    get.iItem = 3;
    get.pszText = small;
    get.cchTextMax = sizeof small;
    EXPECT_TRUE(c.GetItem(&get));
    EXPECT_STREQ(small, "th");
    CString s = "unchanged";
    c.GetLBText(42, s);
    EXPECT_EQ(s, "unchanged");
}

// The selection follows deletions: it stays on its item, passes to the
// item that takes the place of a deleted selection (or to the new last
// item), and an emptied list is back at 0, as a new combo box is.
TEST(Combo, SelectionAfterDeletes)
{
    struct Case {
        int selected, deleted, expected;
    } cases[] = {
        {3, 1, 2},   // before the selection: the index moves up with its item
        {1, 3, 1},   // after it: unchanged
        {2, 2, 2},   // the selection itself: the next item takes its place
        {4, 4, 3},   // the last item selected and deleted: the new last one
        {2, 7, 2},   // out of range: nothing happens
    };
    for (const Case& k : cases) {
        CKemComboBox c;
        for (const char* t : {"a", "b", "c", "d", "e"})
            c.AddString(t);
        c.SetCurSel(k.selected);
        c.DeleteItem(k.deleted);
        EXPECT_EQ(c.GetCurSel(), k.expected) << "selected " << k.selected << ", deleted " << k.deleted;
        CString text;
        c.GetLBText(c.GetCurSel(), text);
        EXPECT_FALSE(text.IsEmpty()) << "the selection names an item";
    }
    CKemComboBox c;
    c.AddString("only");
    c.DeleteItem(0);
    EXPECT_EQ(c.GetCurSel(), 0);
    for (const char* t : {"a", "b", "c"})
        c.AddString(t);
    c.SetCurSel(2);
    c.ResetContent();
    EXPECT_EQ(c.GetCurSel(), 0);
    EXPECT_EQ(c.GetCount(), 0);
    int value = 5;
    c.AddString("data");
    c.AddString("none");
    c.SetItemDataPtr(0, &value);
    EXPECT_EQ(c.GetItemDataPtr(0), &value);
    EXPECT_EQ(c.GetItemDataPtr(1), nullptr) << "an item without data";
    EXPECT_EQ(c.GetItemDataPtr(9), nullptr) << "an index out of range";
    EXPECT_EQ(c.GetItemData(9), (DWORD_PTR)-1);
}

TEST(Combo, ImageListHandedOverOnce)
{
    CKemComboBox c;
    CImageList first, second;
    first.Create(16, 16, ILC_COLOR32, 1, 1);
    second.Create(16, 16, ILC_COLOR32, 1, 1);
    HIMAGELIST h1 = first.GetSafeHandle(), h2 = second.GetSafeHandle();
    c.SetImageList(&first);
    EXPECT_EQ(first.GetSafeHandle(), nullptr) << "the handle now belongs to the combo box";
    EXPECT_EQ(c.GetImageList()->GetSafeHandle(), h1);
    c.SetImageList(CImageList::FromHandle(h1));   // the same list again is kept, not destroyed
    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(h1, &cx, &cy));
    c.SetImageList(&second);
    EXPECT_FALSE(ImageList_GetIconSize(h1, &cx, &cy)) << "the old list is destroyed";
    EXPECT_EQ(c.GetImageList()->GetSafeHandle(), h2);
}   // first and second destroy nothing more here; the combo box destroys h2

TEST(Combo, ListDropsAndChoiceReachesParent)
{
    RecordingParent& p = Parent();
    CKemComboBox c;
    ASSERT_TRUE(c.CreateKem(300, 10, 150, 100, &p, 401, WS_CHILD | WS_VISIBLE | WS_TABSTOP));
    for (int i = 0; i < 40; ++i) {
        char t[16];
        sprintf(t, "Item %d", i);
        c.AddString(t);
    }
    p.sent.clear();
    c.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(140, 10));   // on the drop button
    c.SendMessage(WM_LBUTTONUP, 0, Pt(140, 10));
    CKemPopupListBox* list = c.GetList();
    ASSERT_TRUE(list->GetSafeHwnd());
    RECT lr, cr;
    list->GetWindowRect(&lr);
    c.GetWindowRect(&cr);
    EXPECT_EQ(lr.bottom - lr.top, 100) << "the maximum drop height";
    EXPECT_EQ(lr.top, cr.bottom);
    EXPECT_TRUE(list->GetBar(SB_VERT)->IsShown());
    Image dropped = Grab(p.m_hWnd, true);
    SaveScreen(dropped, "controls1-combo.png");
    // the wheel: three items a notch, up for a delta of 0
    const struct {
        short delta;
        int pos;
    } notches[] = {{-120, 54}, {-120, 108}, {120, 54}, {0, 0}};
    for (const auto& n : notches) {
        list->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)n.delta), 0);
        EXPECT_EQ(list->GetBar(SB_VERT)->GetInfo().nPos, n.pos) << n.delta;
    }
    // keys in the list: down twice, Enter
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list->SendMessage(WM_KEYDOWN, VK_DOWN, 0);
    list->SendMessage(WM_KEYDOWN, VK_RETURN, 0);
    Pump();
    EXPECT_EQ(c.GetCurSel(), 2);
    EXPECT_EQ(SelChanges(p, 401), 1);
    EXPECT_FALSE(list->GetSafeHwnd()) << "closed after the choice";
    // Escape restores the selection of the opening and tells nobody
    c.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1 << 29);
    ASSERT_TRUE(list->GetSafeHwnd());
    list->SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    list->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    EXPECT_EQ(c.GetCurSel(), 2);
    EXPECT_EQ(SelChanges(p, 401), 1);
    // keys on the face move the selection and notify
    c.SendMessage(WM_KEYDOWN, VK_NEXT, 0);
    EXPECT_EQ(c.GetCurSel(), 6);
    EXPECT_EQ(SelChanges(p, 401), 2);
    EXPECT_EQ(CKemPopupListBox::NavigateKey(0, VK_NEXT, 3), 2);
    EXPECT_EQ(CKemPopupListBox::NavigateKey(0, VK_NEXT, 10), 4);
}

TEST(Combo, ColourChooser)
{
    RecordingParent& p = Parent();
    CKemColorCtrl colour;
    ASSERT_TRUE(colour.CreateKem(300, 60, 80, &p, 402, WS_CHILD | WS_VISIBLE));
    colour.AddDefaultColor();
    EXPECT_EQ(colour.GetColor(4), 0xA6F4F9u);
    EXPECT_EQ(colour.GetColor(16), 0u);
    colour.SetCurSel(5);
    colour.RedrawWindow();
    Image face = Grab(colour.m_hWnd);
    EXPECT_EQ(face.at(5, face.h / 2), Rgb(0x00B4EF));
    p.sent.clear();
    colour.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(10, 10));
    ASSERT_TRUE(colour.GetList()->GetSafeHwnd());
    RECT lr, cr;
    colour.GetList()->GetWindowRect(&lr);
    colour.GetWindowRect(&cr);
    EXPECT_EQ(lr.right - lr.left, (cr.right - cr.left) - 24);
    colour.GetList()->SendMessage(WM_MOUSEMOVE, 0, Pt(5, 18 * 8 + 5));
    colour.GetList()->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, Pt(5, 18 * 8 + 5));
    colour.GetList()->SendMessage(WM_LBUTTONUP, 0, Pt(5, 18 * 8 + 5));
    Pump();
    EXPECT_EQ(colour.GetCurSel(), 8);
    EXPECT_EQ(SelChanges(p, 402), 1);
}
