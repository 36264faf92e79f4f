// Error reports in a message box, and the text, scrolling and update
// wrappers next to the calls they wrap.
#include <gtest/gtest.h>
#include "win_util.h"
#include <classlib/resids.h>
#include <string>

namespace {

// Reads the text of the first message box this process shows, then closes
// it with OK; the text is empty when none came within the time.
class MessageBoxReader {
public:
    MessageBoxReader()
    {
        // The watcher needs its own thread because the message box blocks the one that shows it.
        m_thread = ::CreateThread(nullptr, 0, Watch, this, 0, nullptr);
    }
    // The thread writes to this object, so it is waited for before the members go away.
    ~MessageBoxReader() { Join(); }
    void Join()
    {
        if (m_thread) {
            ::WaitForSingleObject(m_thread, 10000);
            ::CloseHandle(m_thread);
            // Makes a second Join do nothing; the destructor calls it again after the test has.
            m_thread = nullptr;
        }
    }
    // Read it only after Join, as the other thread fills it in.
    std::string text;

private:
    static BOOL CALLBACK Find(HWND hwnd, LPARAM lParam)
    {
        DWORD pid = 0;
        ::GetWindowThreadProcessId(hwnd, &pid);
        char cls[16] = "";
        ::GetClassNameA(hwnd, cls, sizeof cls);
        // Message boxes have the dialog class #32770. The process check passes over other
        // programs' dialogs, and returning FALSE ends the enumeration at the first match.
        if (pid == ::GetCurrentProcessId() && !strcmp(cls, "#32770") && ::IsWindowVisible(hwnd)) {
            *(HWND*)lParam = hwnd;
            return FALSE;
        }
        return TRUE;
    }
    static DWORD WINAPI Watch(LPVOID p)
    {
        MessageBoxReader* self = (MessageBoxReader*)p;
        // 500 rounds with a 10 ms sleep come to at least 5 seconds.
        for (int i = 0; i < 500; i++) {
            HWND box = nullptr;
            ::EnumWindows(Find, (LPARAM)&box);
            if (box) {
                char text[1024] = "";
                // The message text's control in a message box.
                ::GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
                // Taken before OK is posted, since the box and its controls vanish with it.
                self->text = text;
                ::PostMessageA(box, WM_COMMAND, IDOK, 0);
                return 0;
            }
            ::Sleep(10);
        }
        return 0;
    }
    HANDLE m_thread;
};

std::string SystemText(DWORD code)
{
    char buf[512] = "";
    DWORD n = ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                               buf, sizeof buf, nullptr);
    // System messages end in a line break, which the expected text lacks. Testing n first covers a
    // failed lookup, where it is 0.
    while (n && (buf[n - 1] == '\n' || buf[n - 1] == '\r'))
        buf[--n] = 0;
    return buf;
}

}  // namespace

TEST(ErrorReport, MessageBoxShowsTheExceptionsTextOrAFallback)
{
    // With -1 as the system error, the report has to derive its text from the cause alone.
    CFileException missing(CFileException::fileNotFound, -1, "C:\\Pictures\\lost.jpg");
    CException plain;
    struct Case {
        CException* e;
        UINT id;
        std::string expected;
    } cases[] = {
        {&missing, 0, SystemText(ERROR_FILE_NOT_FOUND) + " (C:\\Pictures\\lost.jpg)"},
        {&plain, AFX_IDS_BOLD, "Bold"},
        {&plain, 0, "No error message is available."},
    };
    for (const Case& c : cases) {
        // Must exist before ReportError, which returns only when the box has been closed.
        MessageBoxReader reader;
        EXPECT_EQ(IDOK, c.e->ReportError(MB_OK, c.id));
        reader.Join();
        EXPECT_EQ(c.expected, reader.text);
    }
}

TEST(Wrappers, TextMetricsMatchTheDirectCalls)
{
    CWnd wnd;
    ASSERT_TRUE(CreateTopLevel(wnd));
    CClientDC dc(&wnd);
    CFont font;
    ASSERT_TRUE(font.CreatePointFont(120, "Tahoma"));
    CFont* old = dc.SelectObject(&font);

    ABC mine[26], direct[26];
    ASSERT_TRUE(dc.GetCharABCWidths('a', 'z', mine));
    ASSERT_TRUE(::GetCharABCWidthsA(dc.m_hDC, 'a', 'z', direct));
    EXPECT_EQ(0, memcmp(mine, direct, sizeof mine));

    // With no buffer the call returns the size needed. It exceeds the structure because the font's
    // name strings follow it, hence the raw buffers below.
    UINT size = dc.GetOutlineTextMetrics(0, nullptr);
    ASSERT_EQ(::GetOutlineTextMetricsA(dc.m_hDC, 0, nullptr), size);
    ASSERT_GT(size, sizeof(OUTLINETEXTMETRICA));
    std::string a(size, '\0'), b(size, '\0');
    EXPECT_EQ(size, dc.GetOutlineTextMetrics(size, (LPOUTLINETEXTMETRICA)&a[0]));
    ::GetOutlineTextMetricsA(dc.m_hDC, size, (LPOUTLINETEXTMETRICA)&b[0]);
    EXPECT_EQ(((LPOUTLINETEXTMETRICA)&a[0])->otmEMSquare, ((LPOUTLINETEXTMETRICA)&b[0])->otmEMSquare);
    EXPECT_EQ(((LPOUTLINETEXTMETRICA)&a[0])->otmTextMetrics.tmHeight,
              ((LPOUTLINETEXTMETRICA)&b[0])->otmTextMetrics.tmHeight);
    // The font must not be selected in the DC when its destructor deletes it.
    dc.SelectObject(old);
    wnd.DestroyWindow();
}

TEST(Wrappers, ScrollWindowExMovesPixelsAndNamesTheUncoveredArea)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(WS_EX_TOPMOST, nullptr, "scroll", WS_POPUP | WS_VISIBLE, 20, 20, 100, 100,
                             nullptr, nullptr));
    PumpFor(100);
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(0, 0, 100, 100, RGB(255, 255, 255));
        // The red band covers rows 10 to 14. Scrolling down by 30 moves it to rows 40 to 44, so
        // the pixel checked at (50, 12) turns up at (50, 42).
        dc.FillSolidRect(0, 10, 100, 5, RGB(200, 0, 0));
        ASSERT_EQ(RGB(200, 0, 0), dc.GetPixel(50, 12));
    }
    wnd.ValidateRect(nullptr);
    CRgn update;
    // The region has to exist already, as ScrollWindowEx only changes its shape.
    update.CreateRectRgn(0, 0, 0, 0);
    CRect rcUpdate;
    // Flags of 0 neither invalidate nor erase, so the uncovered strip, the top 30 rows, is
    // reported just through the region and the rectangle.
    int kind = wnd.ScrollWindowEx(0, 30, nullptr, nullptr, &update, &rcUpdate, 0);
    EXPECT_NE(ERROR, kind);
    CClientDC dc(&wnd);
    EXPECT_EQ(RGB(200, 0, 0), dc.GetPixel(50, 42));
    EXPECT_EQ(CRect(0, 0, 100, 30), rcUpdate);
    CRect box;
    update.GetRgnBox(&box);
    EXPECT_EQ(CRect(0, 0, 100, 30), box);

    // Only one window can be locked at a time, so any lock is lifted first. The second lock
    // succeeds only if UnlockWindowUpdate released the first.
    EXPECT_EQ(::LockWindowUpdate(nullptr), TRUE);
    EXPECT_TRUE(wnd.LockWindowUpdate());
    wnd.UnlockWindowUpdate();
    EXPECT_TRUE(wnd.LockWindowUpdate());
    wnd.UnlockWindowUpdate();
    wnd.DestroyWindow();
}
