// Library set-up: registered messages and the shared utilities.
#include <gtest/gtest.h>
#include <kemuictl.h>

TEST(Library, RegisteredMessages)
{
    // current systems have no old wheel protocol
    EXPECT_EQ(WM_KEM_MOUSEWHEEL, 0u);
    EXPECT_EQ(WM_KEM_FIND_FOREGROUND_WINDOW, RegisterWindowMessageA(KEM_FIND_FOREGROUND_WINDOW_STRING));
    EXPECT_GE(WM_KEM_FIND_FOREGROUND_WINDOW, 0xC000u);
}

namespace {

HWND g_owner;
UINT g_isPopup;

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

// Sets the user's short date format and time separator for a test.
class UserLocale {
public:
    UserLocale(const char* shortDate, const char* timeSep)
    {
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, m_date, sizeof m_date);
        GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, m_time, sizeof m_time);
        m_ok = SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, shortDate) &&
               SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, timeSep);
    }
    ~UserLocale()
    {
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, m_date);
        SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIME, m_time);
    }
    bool ok() const { return m_ok; }

private:
    char m_date[80] = {}, m_time[8] = {};
    bool m_ok;
};

std::string Text(const CString& s)
{
    return std::string((LPCSTR)s);
}

}  // namespace

TEST(Library, DateTimeFormatFollowsTheUserLocale)
{
    UserLocale locale("dd.MM.yyyy", ":");
    char order[4] = {}, sep[8] = {};
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, sizeof order);
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDATE, sep, sizeof sep);
    if (!locale.ok() || std::string(order) != "1" || std::string(sep) != ".")
        GTEST_SKIP() << "the user locale cannot be set here";
    const char* date = "2003:01:02 03:04:05";
    EXPECT_EQ(Text(KemGetDateTimeFormat(date, 0)), "02.01.2003 03:04:05");
    EXPECT_EQ(Text(KemGetDateTimeFormat(date, 2)), "02.01.2003");
    EXPECT_EQ(Text(KemGetDateTimeFormat(date, 1)), "03:04:05");
    EXPECT_EQ(Text(KemGetDateTimeFormat(date, 3)), "");
}

TEST(Library, DateTimeFormatRejectsInvalidDates)
{
    const char* bad[] = {"2003:13:02 03:04:05", "0000:00:00 00:00:00", "2003:01:32 03:04:05",
                         "2003:01:02 24:00:00", "2003:01:02 23:60:00", "2003:01:02", "", "garbage"};
    for (const char* t : bad)
        EXPECT_EQ(Text(KemGetDateTimeFormat(t, 0)), "") << t;
    EXPECT_EQ(Text(KemGetDateTimeFormat(nullptr, 0)), "");
    EXPECT_NE(Text(KemGetDateTimeFormat("2003:01:02 03:04:05", 0)), "");
}
