// Timing of the window half's hot paths: a message through a chain of
// message maps against a plain window procedure, command routing, and the
// handle maps. Prints nanoseconds per operation.
#include <classlib/window.h>
#include <stdio.h>

// The baseline: one comparison and the same kind of answer as a mapped handler, with no map
// lookup.
static LRESULT CALLBACK PlainProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_APP + 19)
        return (LRESULT)wParam + 1;
    return ::DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Defines a handler named after its number that returns wParam plus that number, so On19 called
// with 1 returns 20.
#define HANDLER(n) afx_msg LRESULT On##n(WPARAM w, LPARAM) { return (LRESULT)w + n; }

// Three levels of maps, twenty entries each; the message asked for is the
// base's last entry, the worst case of the lookup.
class CBenchBase : public CWnd {
public:
    int m_nCommands = 0;
protected:
    HANDLER(0) HANDLER(1) HANDLER(2) HANDLER(3) HANDLER(4) HANDLER(5) HANDLER(6) HANDLER(7) HANDLER(8) HANDLER(9)
    HANDLER(10) HANDLER(11) HANDLER(12) HANDLER(13) HANDLER(14) HANDLER(15) HANDLER(16) HANDLER(17) HANDLER(18)
    HANDLER(19)
    afx_msg void OnBenchCommand() { ++m_nCommands; }
    DECLARE_MESSAGE_MAP()
};

// Ties WM_APP + n to On##n. The derived maps reuse these same handlers under other message
// numbers.
#define M(n) ON_MESSAGE(WM_APP + n, On##n)
BEGIN_MESSAGE_MAP(CBenchBase, CWnd)
    M(0) M(1) M(2) M(3) M(4) M(5) M(6) M(7) M(8) M(9) M(10) M(11) M(12) M(13) M(14) M(15) M(16) M(17) M(18)
    ON_COMMAND(900, OnBenchCommand)
    M(19)
END_MESSAGE_MAP()

class CBenchMiddle : public CBenchBase {
protected:
    DECLARE_MESSAGE_MAP()
};
// These entries cover WM_APP + 100 to 119, so a search for WM_APP + 19 finds no match here and
// goes on to the base map.
#define MM(n) ON_MESSAGE(WM_APP + 100 + n, On##n)
BEGIN_MESSAGE_MAP(CBenchMiddle, CBenchBase)
    MM(0) MM(1) MM(2) MM(3) MM(4) MM(5) MM(6) MM(7) MM(8) MM(9) MM(10) MM(11) MM(12) MM(13) MM(14) MM(15) MM(16)
    MM(17) MM(18) MM(19)
END_MESSAGE_MAP()

class CBenchTop : public CBenchMiddle {
protected:
    DECLARE_MESSAGE_MAP()
};
// WM_APP + 200 to 219, clear of both other ranges. Adding entries must keep the ranges apart, or
// the deep lookup would end early.
#define MT(n) ON_MESSAGE(WM_APP + 200 + n, On##n)
BEGIN_MESSAGE_MAP(CBenchTop, CBenchMiddle)
    MT(0) MT(1) MT(2) MT(3) MT(4) MT(5) MT(6) MT(7) MT(8) MT(9) MT(10) MT(11) MT(12) MT(13) MT(14) MT(15) MT(16)
    MT(17) MT(18) MT(19)
END_MESSAGE_MAP()

static double NowNs()
{
    LARGE_INTEGER f, c;
    ::QueryPerformanceFrequency(&f);
    ::QueryPerformanceCounter(&c);
    // The product is formed in double: at 10,000,000 ticks per second, a 64-bit integer would
    // overflow after about 15 minutes of counter time.
    return (double)c.QuadPart * 1e9 / (double)f.QuadPart;
}

// Prints the mean of n calls after one untimed call, which fills any cache the operation uses. The
// loop's own cost is included.
template <class F> static void Time(const char* what, int n, F f)
{
    f();
    double t0 = NowNs();
    for (int i = 0; i < n; i++)
        f();
    printf("%-48s %8.0f ns\n", what, (NowNs() - t0) / n);
}

int main()
{
    WNDCLASSA wc = {};
    wc.lpfnWndProc = PlainProc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "BenchPlain";
    ::RegisterClassA(&wc);
    // None of the windows is created visible, so painting does not disturb the timings.
    HWND hPlain = ::CreateWindowExA(0, "BenchPlain", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, wc.hInstance, nullptr);

    CBenchTop wnd;
    wnd.CreateEx(0, nullptr, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    // Created directly through the API with no CWnd attached, so FromHandle has to supply a
    // temporary object for it.
    HWND hForeign = ::CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    const int n = 200000;
    Time("SendMessage, plain window procedure", n, [&] { ::SendMessageA(hPlain, WM_APP + 19, 1, 0); });
    Time("SendMessage, 3 maps deep, last entry", n, [&] { ::SendMessageA(wnd.m_hWnd, WM_APP + 19, 1, 0); });
    // WM_APP + 500 lies outside all three ranges, so the lookup runs through every map before
    // giving up.
    Time("SendMessage, unmapped (to DefWindowProc)", n, [&] { ::SendMessageA(wnd.m_hWnd, WM_APP + 500, 1, 0); });
    // The command number 900 is the low word of wParam; a zero high word and zero lParam make it
    // look like a menu choice.
    Time("WM_COMMAND routed to a base handler", n, [&] { ::SendMessageA(wnd.m_hWnd, WM_COMMAND, 900, 0); });
    Time("CWnd::FromHandle, permanent", n, [&] { CWnd::FromHandle(wnd.m_hWnd); });
    // The untimed first call makes the temporary object, so the timed calls find it already there.
    Time("CWnd::FromHandle, temporary (cached)", n, [&] { CWnd::FromHandle(hForeign); });
    // Emptying the temporary map each time forces a new object on the next call. A pointer from
    // FromHandle must not be used after that; fewer rounds are run here, 20,000.
    Time("FromHandle + DeleteTempMap (made anew)", n / 10, [&] {
        CWnd::FromHandle(hForeign);
        CWnd::DeleteTempMap();
    });
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap bmp;
    bmp.CreateBitmap(64, 64, 1, 32, nullptr);
    CBitmap* pOld = dc.SelectObject(&bmp);
    Time("CDC::SelectObject pair (wrapper lookups)", n, [&] {
        // Selecting a stock brush hands back the brush it displaces, hence the cast. Selecting
        // that one again leaves the DC as it was for the next round.
        CBrush* p = (CBrush*)dc.SelectStockObject(BLACK_BRUSH);
        dc.SelectObject(p);
    });
    // Locals are destroyed in reverse order, bmp before dc, and GDI does not delete a bitmap that
    // is still selected, so the old one goes back first.
    dc.SelectObject(pOld);
    ::DestroyWindow(hPlain);
    ::DestroyWindow(hForeign);
    return 0;
}
