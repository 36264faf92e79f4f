// Library set-up: registered messages and the shared utilities.
#include <gtest/gtest.h>
#include <kemuictl.h>

TEST(Library, RegisteredMessages)
{
    // current systems have no old wheel protocol
    EXPECT_EQ(WM_KEM_MOUSEWHEEL, 0u);
    // Windows hands out the same number for the same string throughout a session, so registering
    // the name again yields the value the library got.
    EXPECT_EQ(WM_KEM_FIND_FOREGROUND_WINDOW, RegisterWindowMessageA(KEM_FIND_FOREGROUND_WINDOW_STRING));
    // Registered messages lie in 0xC000 to 0xFFFF and a failed registration gives 0, so this rules
    // out two failures that merely compare equal.
    EXPECT_GE(WM_KEM_FIND_FOREGROUND_WINDOW, 0xC000u);
}

namespace {

HWND g_owner;
UINT g_isPopup;

// Answers the registered question through an int the sender owns: 1 when asked about this window
// itself, 2 for its owner, 0 for another window. The pointer in lParam is usable because sender
// and receiver share a process.
LRESULT CALLBACK PopupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == g_isPopup && lParam) {
        *(int*)lParam = (HWND)wParam == hwnd ? 1 : (HWND)wParam == g_owner ? 2 : 0;
        return 1;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

TEST(Library, HasPopupMenuAsksTheWindowsOfThisProcess)
{
    g_isPopup = RegisterWindowMessageA(KEM_ISPOPUPCTRL_STRING);
    HWND owner = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    // Set before the popup is asked anything, since PopupProc compares against it.
    g_owner = owner;
    EXPECT_FALSE(KemHasPopupMenu(owner));

    WNDCLASSA wc = {};
    wc.lpfnWndProc = PopupProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "KemTestPopup";
    RegisterClassA(&wc);
    HWND popup = CreateWindowExA(0, "KemTestPopup", "", WS_POPUP, 0, 0, 10, 10, owner, nullptr, wc.hInstance,
                                 nullptr);
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(KemHasPopupMenu(owner));
    EXPECT_FALSE(KemHasPopupMenu(popup));     // asked about itself it answers 1
    DestroyWindow(popup);
    EXPECT_FALSE(KemHasPopupMenu(owner));
    DestroyWindow(owner);
}

namespace {

std::string Text(const CString& s)
{
    return std::string((LPCSTR)s);
}

std::string LocaleText(LCTYPE what, size_t maxChars)
{
    // Zeroed, so a failed query reads as an empty string.
    char buf[16] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, what, buf, sizeof buf);
    return std::string(buf).substr(0, maxChars);
}

}  // namespace

// The user's own date order and separators, read here as the library reads
// them (the test does not change the user's settings, which every test
// process of the build shares).
TEST(Library, DateTimeFormatFollowsTheUserLocale)
{
    std::string order = LocaleText(LOCALE_IDATE, 2), ds = LocaleText(LOCALE_SDATE, 3), ts = LocaleText(LOCALE_STIME, 3);
    std::string date;
    // The sample is 2 January 2003: order 0 is month first, 1 day first and 2 year first.
    if (order == "0")
        date = "01" + ds + "02" + ds + "2003";
    else if (order == "1")
        date = "02" + ds + "01" + ds + "2003";
    else if (order == "2")
        date = "2003" + ds + "01" + ds + "02";
    std::string time = "03" + ts + "04" + ts + "05";
    const char* text = "2003:01:02 03:04:05";
    // The second argument picks the parts: 0 both, 1 the time, 2 the date; 3 gives an empty text.
    EXPECT_EQ(Text(KemGetDateTimeFormat(text, 0)), date + " " + time);
    EXPECT_EQ(Text(KemGetDateTimeFormat(text, 2)), date);
    EXPECT_EQ(Text(KemGetDateTimeFormat(text, 1)), time);
    EXPECT_EQ(Text(KemGetDateTimeFormat(text, 3)), "");
    // single digits in the text come out padded
    EXPECT_EQ(Text(KemGetDateTimeFormat("2003:1:2 3:4:5", 1)), time);
}

TEST(Library, DateTimeFormatRejectsInvalidDates)
{
    const char* bad[] = {"2003:13:02 03:04:05", "0000:00:00 00:00:00", "2003:01:32 03:04:05",
                         "2003:01:02 24:00:00", "2003:01:02 23:60:00", "2003:01:02", "", "garbage"};
    for (const char* t : bad)
        EXPECT_EQ(Text(KemGetDateTimeFormat(t, 0)), "") << t;
    EXPECT_EQ(Text(KemGetDateTimeFormat(nullptr, 0)), "");
    // A valid text must still come through, or a function that rejects everything would pass the
    // checks above.
    EXPECT_NE(Text(KemGetDateTimeFormat("2003:01:02 03:04:05", 0)), "");
}
