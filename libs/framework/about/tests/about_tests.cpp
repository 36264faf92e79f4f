// The splash and the About box: the splash has no button and leaves every
// window enabled; the About box keeps its owner disabled until it closes,
// closes on Escape and scrolls its credit line on the hidden gesture.
#include <gtest/gtest.h>
#include <kemuifrw.h>
#include "../../../controls/tests/controls1/harness.h"

TEST(AboutWnd, SplashAndAboutBox)
{
    RecordingParent& owner = Parent();
    CWnd* splash = CKemAboutWnd::CreateAboutWnd(nullptr);
    ASSERT_NE(splash, nullptr);
    HWND splashWnd = splash->m_hWnd;
    EXPECT_TRUE(::IsWindowVisible(splashWnd));
    EXPECT_EQ(::GetDlgItem(splashWnd, IDOK), nullptr);
    EXPECT_TRUE(owner.IsWindowEnabled());
    CRect r;
    ::GetWindowRect(splashWnd, &r);
    EXPECT_EQ(r.Size(), CSize(400, 344));
    EXPECT_TRUE(::GetWindowLongA(splashWnd, GWL_EXSTYLE) & WS_EX_TOOLWINDOW);
    // Neither the gesture nor Escape does anything to the splash.
    auto* about = (CKemAboutWnd*)splash;
    about->SendMessage(WM_LBUTTONDBLCLK, MK_CONTROL | MK_SHIFT | MK_LBUTTON, MAKELPARAM(300, 100));
    EXPECT_EQ(about->GetStaffOffset(), -1);
    about->SendMessage(WM_KEYUP, VK_ESCAPE, 0);
    Pump(20);
    EXPECT_TRUE(::IsWindow(splashWnd));
    about->SetStatusText("status");
    ::SendMessageA(splashWnd, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(splashWnd));

    CWnd* box = CKemAboutWnd::CreateAboutWnd(&owner);
    ASSERT_NE(box, nullptr);
    HWND boxWnd = box->m_hWnd;
    EXPECT_FALSE(owner.IsWindowEnabled());
    EXPECT_NE(::GetDlgItem(boxWnd, IDOK), nullptr);
    about = (CKemAboutWnd*)box;
    about->SendMessage(WM_LBUTTONDBLCLK, MK_CONTROL | MK_LBUTTON, MAKELPARAM(300, 100));
    EXPECT_EQ(about->GetStaffOffset(), -1);
    about->SendMessage(WM_LBUTTONDBLCLK, MK_CONTROL | MK_SHIFT | MK_LBUTTON, MAKELPARAM(300, 100));
    about->SendMessage(WM_TIMER, 99);
    EXPECT_EQ(about->GetStaffOffset(), 3);
    Pump(20);
    SaveScreen(Grab(boxWnd, true), "framework-about.png");
    about->SendMessage(WM_KEYUP, VK_ESCAPE, 0);
    Pump(20);
    EXPECT_FALSE(::IsWindow(boxWnd));
    EXPECT_TRUE(owner.IsWindowEnabled());
}
