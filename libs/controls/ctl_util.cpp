#include "ctl_util.h"
#include <kemuictl/draw.h>

UINT KemReadKeyFlags()
{
    UINT flags = 0;
    if (GetAsyncKeyState(VK_MENU) < 0)
        flags |= 1;
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        flags |= 2;
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        flags |= 4;
    return flags;
}

SIZE KemMeasureLabel(const char* text, UINT format, bool bold)
{
    SIZE s = {0, 0};
    if (!text || !*text)
        return s;
    HWND desktop = ::GetDesktopWindow();
    HDC dc = ::GetDC(desktop);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HFONT boldFont = nullptr;
    if (bold && font) {
        LOGFONTA lf;
        ::GetObjectA(font->GetSafeHandle(), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        boldFont = ::CreateFontIndirectA(&lf);
    }
    HGDIOBJ old = boldFont ? ::SelectObject(dc, boldFont) : font ? ::SelectObject(dc, font->GetSafeHandle()) : nullptr;
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | format);
    if (old)
        ::SelectObject(dc, old);
    if (boldFont)
        ::DeleteObject(boldFont);
    ::ReleaseDC(desktop, dc);
    s.cx = r.right - r.left;
    s.cy = r.bottom - r.top;
    return s;
}
