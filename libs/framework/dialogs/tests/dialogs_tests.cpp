// The message box laid out around its text, the progress dialog's owner,
// percentage and Cancel, and the find-progress window's receiver.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include <kemgloss.h>
#include "modal.h"
#include "../../../controls/tests/controls1/harness.h"
#include <string>
#include <vector>

namespace {

CString Text(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

// The rectangle is in the dialog's client coordinates; a missing child gives left = -1, which the
// tests read as no such button.
CRect ChildRect(HWND dialog, int id)
{
    CRect r;
    HWND child = GetDlgItem(dialog, id);
    if (!child)
        return CRect(-1, -1, -1, -1);
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, dialog, (POINT*)&r, 2);
    return r;
}

struct BoxProbe : CKemMessageBoxDlg {
    using CKemMessageBoxDlg::CKemMessageBoxDlg;
    HICON Icon() const { return m_hIcon; }
};

// What a message box showed before the step ended it.
struct Shown {
    CRect client;
    CString title;
    std::vector<CRect> buttons;   // by id 1..7; (-1...) when missing
    DWORD defId = 0;
    CRect text;
    HICON icon = nullptr;
};

// DoModal blocks, so everything is measured by a step that the timer runs inside the box's own
// loop. The step then sends the command that ends the box, and shown is filled by the time DoModal
// returns.
INT_PTR RunBox(BoxProbe& box, Shown& shown, UINT endWith)
{
    WhenDialogShows([&](HWND d) {
        GetClientRect(d, &shown.client);
        char title[256];
        GetWindowTextA(d, title, sizeof title);
        shown.title = title;
        // IDOK to IDNO are 1 to 7, so the button with a given id lands at index id - 1.
        for (int id = IDOK; id <= IDNO; ++id)
            shown.buttons.push_back(ChildRect(d, id));
        shown.defId = LOWORD(SendMessageA(d, DM_GETDEFID, 0, 0));
        shown.text = box.GetTextRect();
        shown.icon = box.Icon();
        SendMessageA(d, WM_COMMAND, MAKEWPARAM(endWith, BN_CLICKED), 0);
    }, Parent().m_hWnd);
    return box.DoModal();
}

}  // namespace

TEST(KemMessageBoxDlg, ButtonRowsAndDefaults)
{
    const int none = -1;
    // Buttons are 90 wide with gaps of 14, and the row is centred in 354. Three take 3 * 90 + 2 *
    // 14 = 298, leaving (354 - 298) / 2 = 28 on the left, then 132 and 236; two start at 80 and
    // one at 132.
    struct Case {
        UINT style;
        int left[7];      // x of the buttons IDOK..IDNO, none when absent
        DWORD defId;
        // Where this differs from defId, the result is shown to follow the command sent and not
        // the default button.
        UINT endWith;
    } cases[] = {
        {MB_OK, {132, none, none, none, none, none, none}, IDOK, IDOK},
        {MB_OKCANCEL, {80, 184, none, none, none, none, none}, IDOK, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {none, 236, none, none, none, 28, 132}, IDNO, IDNO},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, {none, none, 28, 132, 236, none, none}, IDIGNORE, IDRETRY},
        {MB_YESNO, {none, none, none, none, none, 80, 184}, IDYES, IDYES},
    };
    for (const Case& c : cases) {
        BoxProbe box(&Parent(), "Saved.", "Title", c.style);
        Shown shown;
        EXPECT_EQ(RunBox(box, shown, c.endWith), (INT_PTR)c.endWith) << c.style;
        EXPECT_EQ(shown.client.Width(), 354) << c.style;
        EXPECT_EQ(shown.text, CRect(62, 16, 322, 42)) << c.style;
        EXPECT_EQ(shown.defId, c.defId) << c.style;
        for (int i = 0; i < 7; ++i) {
            if (c.left[i] == none) {
                EXPECT_EQ(shown.buttons[i].left, -1) << c.style << " button " << i + 1;
                continue;
            }
            EXPECT_EQ(shown.buttons[i].left, c.left[i]) << c.style << " button " << i + 1;
            EXPECT_EQ(shown.buttons[i].Width(), 90);
            EXPECT_EQ(shown.buttons[i].bottom, shown.client.bottom - 16);
        }
    }
}

TEST(KemMessageBoxDlg, CancelEndsEveryBoxAndOtherCommandsOnlyTheirOwnButtons)
{
    // A box without a Yes button ignores IDYES; Cancel (Escape, the
    // caption's close button) ends any box, also one without buttons.
    BoxProbe ok(&Parent(), "Saved.", nullptr, MB_OK);
    WhenDialogShows([](HWND d) {
        // SendMessageA returns only after the box has handled the command, so the check that
        // follows sees whether IDYES closed it.
        SendMessageA(d, WM_COMMAND, IDYES, 0);
        EXPECT_TRUE(IsWindowVisible(d));
        SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    }, Parent().m_hWnd);
    EXPECT_EQ(ok.DoModal(), IDCANCEL);

    // Style 7 lies past the button sets that Windows defines, and the box then has none of the
    // buttons 1 to 7.
    BoxProbe bare(&Parent(), "No buttons", nullptr, 7);
    Shown shown;
    EXPECT_EQ(RunBox(bare, shown, IDCANCEL), IDCANCEL);
    for (const CRect& r : shown.buttons)
        EXPECT_EQ(r.left, -1);
}

TEST(KemMessageBoxDlg, TitleIconAndWrapping)
{
    // No caption: the product name.
    WhenDialogShows([](HWND d) {
        char title[256];
        GetWindowTextA(d, title, sizeof title);
        EXPECT_EQ(CString(title), Text(30100));
        SendMessageA(d, WM_COMMAND, IDOK, 0);
    }, Parent().m_hWnd);
    EXPECT_EQ(KemMessageBox(&Parent(), "Hello", nullptr, MB_OK), IDOK);

    // 0x30 and 0x10 bring an icon, 0 and 0x50 do not, yet the text starts at 62 in each case.
    for (UINT style : {0u, 0x30u, 0x10u, 0x50u}) {
        BoxProbe box(&Parent(), "Look.", "T", style);
        Shown shown;
        RunBox(box, shown, IDOK);
        EXPECT_EQ(shown.icon != nullptr, style == 0x30 || style == 0x10) << style;
        EXPECT_EQ(shown.text.left, 62) << style;
    }

    // A message wider than the screen is wrapped to the screen's width.
    std::string wide;
    // 120 times 11 characters make 1320 without a line break, so only wrapping can keep the text
    // within the screen.
    for (int i = 0; i < 120; ++i)
        wide += "Wordy text ";
    BoxProbe box(&Parent(), wide.c_str(), "T", MB_OK);
    Shown shown;
    RunBox(box, shown, IDOK);
    int maxTrack = GetSystemMetrics(SM_CXMAXTRACK);
    EXPECT_LE(shown.text.right, maxTrack - 32);
    EXPECT_GT(shown.text.right, maxTrack / 2);
    EXPECT_EQ(shown.client.Width(), shown.text.right + 32);
    // One line of text is 26 high in ButtonRowsAndDefaults (16 to 42), so more than 30 means that
    // the text was broken into lines.
    EXPECT_GT(shown.text.Height(), 30);
    EXPECT_EQ(shown.buttons[0].left, (shown.client.Width() - 90) / 2);
}

namespace {

struct ProgressProbe : CKemProgressDlg {
    using CKemProgressDlg::CKemProgressDlg;
    // Reads the label's window text, so the tests see what UpdatePercent wrote and not just what
    // PercentOf returns.
    CString Percent() const
    {
        CString text;
        m_wndPercent.GetWindowText(text);
        return text;
    }
};

}  // namespace

TEST(ProgressDialog, Percentages)
{
    // The cases cover a wrap past the end (250 of 200 is 125, shown as 25) and before the start
    // (-50 is -25, shown as 75), empty ranges, and the whole int range, which would overflow 32
    // bits.
    struct Case {
        int position, lower, upper, percent;
    } cases[] = {
        {50, 0, 200, 25}, {200, 0, 200, 100}, {250, 0, 200, 25}, {0, 0, 200, 0},
        {7, 5, 5, 100},   {4, 5, 5, 0},       {0, 0, 0, 100},   {-50, 0, 200, 75},
        {INT_MAX, INT_MIN, INT_MAX, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CKemProgressDlg::PercentOf(c.position, c.lower, c.upper), c.percent)
            << c.position << " in " << c.lower << ".." << c.upper;

    ProgressProbe dlg("Copying");
    ASSERT_TRUE(dlg.Create(&Parent()));
    EXPECT_TRUE(dlg.IsWindowVisible());
    EXPECT_EQ(dlg.Percent(), "0%");
    dlg.SetRange(0, 200);
    dlg.SetPos(50);
    EXPECT_EQ(dlg.Percent(), "25%");
    dlg.SetPos(200);
    EXPECT_EQ(dlg.Percent(), "100%");
    dlg.SetPos(250);
    EXPECT_EQ(dlg.Percent(), "25%");
    dlg.SetRange(3, 3);
    dlg.SetPos(3);
    EXPECT_EQ(dlg.Percent(), "100%");
    dlg.SetRange(0, 100);
    dlg.SetStep(10);
    dlg.SetPos(0);
    // From 0 a step of 10 gives 10%, and an offset of 15 from there gives 25%.
    dlg.StepIt();
    EXPECT_EQ(dlg.Percent(), "10%");
    dlg.OffsetPos(15);
    EXPECT_EQ(dlg.Percent(), "25%");
    char title[64];
    dlg.GetWindowText(title, sizeof title);
    EXPECT_STREQ(title, "Copying");
    CRect r;
    dlg.GetWindowRect(&r);
    EXPECT_EQ(r.Size(), CSize(333, 165));
    dlg.DestroyWindow();
}

TEST(ProgressDialog, OwnerIsEnabledAgainOnlyWhenTheDialogDisabledIt)
{
    CWnd& owner = Parent();
    ASSERT_TRUE(owner.IsWindowEnabled());
    {
        CKemProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&owner));
        EXPECT_FALSE(owner.IsWindowEnabled());
        dlg.DestroyWindow();
        EXPECT_TRUE(owner.IsWindowEnabled());
    }
    {
        CKemProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&owner));
        EXPECT_FALSE(owner.IsWindowEnabled());
    }   // the destructor destroys the window and enables the owner
    EXPECT_TRUE(owner.IsWindowEnabled());

    // Here the owner is disabled before Create, so the dialog has nothing to undo and must leave
    // it disabled.
    owner.EnableWindow(FALSE);
    {
        CKemProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(&owner));
        dlg.DestroyWindow();
        EXPECT_FALSE(owner.IsWindowEnabled());
    }
    // Parent() serves the other tests as well, so it must not stay disabled.
    owner.EnableWindow(TRUE);
}

TEST(ProgressDialog, CancelOnlySetsTheFlag)
{
    CKemProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(&Parent()));
    EXPECT_FALSE(dlg.CheckCancelButton());
    CWnd* cancel = dlg.GetDlgItem(IDCANCEL);
    ASSERT_NE(cancel, nullptr);
    // Two clicks show that the first left the window and its button in place; cancelling just
    // makes CheckCancelButton answer TRUE from then on.
    cancel->SendMessage(BM_CLICK);
    cancel->SendMessage(BM_CLICK);
    EXPECT_TRUE(dlg.CheckCancelButton());
    EXPECT_TRUE(::IsWindow(dlg.m_hWnd));
    dlg.DestroyWindow();
}

namespace {

// A window that notes whether the find window was still shown when the
// cancel arrived.
struct Receiver : CWnd {
    HWND find = nullptr;
    int cancels = 0;
    bool shownAtCancel = false;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
            ++cancels;
            // Visibility is sampled while the command is being handled; once the click has
            // returned the find window is hidden and the order could no longer be told.
            shownAtCancel = ::IsWindowVisible(find) != FALSE;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

}  // namespace

TEST(FindProgress, CreatedOnceCancelReachesTheLatestReceiver)
{
    Receiver first, second;
    for (Receiver* r : {&first, &second})
        ASSERT_TRUE(r->CreateEx(0, AfxRegisterWndClass(0), "receiver", WS_POPUP, CRect(0, 0, 10, 10), nullptr, 0));
    CKemFindProgDlg find(&first);
    ASSERT_TRUE(find.Create(&first));
    HWND window = find.m_hWnd;
    EXPECT_TRUE(find.IsWindowVisible());
    // A second Create keeps the existing window and only makes &second the receiver of the cancel.
    EXPECT_TRUE(find.Create(&second));
    EXPECT_EQ(find.m_hWnd, window);
    char title[64];
    find.GetWindowText(title, sizeof title);
    EXPECT_EQ(CString(title), Text(20213));

    int frames[3];
    // WM_TIMER is sent directly, so the animation advances without waiting for a real timer; the
    // frame runs 1, 2 and back to 0.
    for (int& f : frames) {
        find.SendMessage(WM_TIMER, 0);
        f = find.GetFrame();
    }
    EXPECT_EQ(frames[0], 1);
    EXPECT_EQ(frames[1], 2);
    EXPECT_EQ(frames[2], 0);

    first.find = second.find = window;
    find.GetDlgItem(IDCANCEL)->SendMessage(BM_CLICK);
    EXPECT_EQ(first.cancels, 0);
    EXPECT_EQ(second.cancels, 1);
    EXPECT_TRUE(second.shownAtCancel);
    EXPECT_FALSE(find.IsWindowVisible());
    find.DestroyWindow();
    first.DestroyWindow();
    second.DestroyWindow();
}
