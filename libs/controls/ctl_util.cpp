/*
 * Small services for controls that do not share a base class: they read modifier keys, measure
 * labels, fit rectangles to the desktop, draw a separator, translate wheel messages and work out
 * scroll distances. Most work only on the handle or rectangle passed in. Label measuring is the
 * exception, as it keeps one memory DC for the process and takes a lock around its use. The scroll
 * arithmetic only returns a distance, which the caller has to apply.
 */
#include "ctl_util.h"
#include <kemuictl/draw.h>
#include <algorithm>

UINT KemReadKeyFlags()
{
    UINT flags = 0;
    // GetAsyncKeyState sets the top bit of its short result while the key is down, so a negative
    // value means held. The low bit is ignored.
    if (GetAsyncKeyState(VK_MENU) < 0)
        flags |= 1;
    if (GetAsyncKeyState(VK_CONTROL) < 0)
        flags |= 2;
    if (GetAsyncKeyState(VK_SHIFT) < 0)
        flags |= 4;
    return flags;
}

namespace {

// One memory DC compatible with the screen, kept for measuring: a DC of a
// window costs a round trip to the window system each time, and every label
// of a tree is measured on the way. Measuring takes the lock, so any thread
// may measure.
struct MeasureDC {
    CRITICAL_SECTION lock;
    HDC dc;
    MeasureDC() : dc(nullptr) { ::InitializeCriticalSection(&lock); }
};

MeasureDC& Measurer()
{
    // The static is built on the first call, so the lock exists before a caller can enter it. The
    // DC stays null until the first measurement makes it under that lock.
    static MeasureDC m;
    return m;
}

} // namespace

SIZE KemMeasureLabel(const char* text, UINT format, bool bold)
{
    SIZE s = {0, 0};
    if (!text || !*text)
        return s;
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HFONT boldFont = nullptr;
    if (bold && font) {
        // The bold font is made from the regular font's own description, so face and height stay
        // the same. It belongs to this call and is deleted below.
        LOGFONTA lf;
        ::GetObjectA(font->GetSafeHandle(), sizeof(lf), &lf);
        lf.lfWeight = FW_BOLD;
        boldFont = ::CreateFontIndirectA(&lf);
    }
    MeasureDC& m = Measurer();
    ::EnterCriticalSection(&m.lock);
    if (!m.dc)
        m.dc = ::CreateCompatibleDC(nullptr);
    HDC dc = m.dc;
    RECT r = {0, 0, 0, 0};
    if (dc) {
        HGDIOBJ old = boldFont ? ::SelectObject(dc, boldFont)
                      : font   ? ::SelectObject(dc, font->GetSafeHandle())
                               : nullptr;
        ::DrawTextA(dc, text, -1, &r, DT_CALCRECT | format);
        // The earlier font goes back before the bold one is deleted, since GDI does not delete a
        // font that is still selected.
        if (old)
            ::SelectObject(dc, old);
    }
    ::LeaveCriticalSection(&m.lock);
    if (boldFont)
        ::DeleteObject(boldFont);
    s.cx = r.right - r.left;
    s.cy = r.bottom - r.top;
    return s;
}

void KemFitToWorkArea(RECT* r)
{
    // These values stand in if the system query fails.
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    int w = std::min((int)(r->right - r->left), (int)(work.right - work.left));
    int h = std::min((int)(r->bottom - r->top), (int)(work.bottom - work.top));
    // Cutting the size first matters: a rectangle no larger than the work area can be shifted off
    // one edge without passing the opposite one. With a work area of 0 to 1024, a rectangle from
    // 900 to 1100 moves by -76 to 824 to 1024.
    r->right = r->left + w;
    r->bottom = r->top + h;
    if (r->right > work.right)
        OffsetRect(r, work.right - r->right, 0);
    if (r->bottom > work.bottom)
        OffsetRect(r, 0, work.bottom - r->bottom);
    if (r->left < work.left)
        OffsetRect(r, work.left - r->left, 0);
    if (r->top < work.top)
        OffsetRect(r, 0, work.top - r->top);
}

void KemDrawDottedSeparator(HDC hdc, const RECT& row)
{
    HPEN pen = ::CreatePen(PS_DOT, 1, RGB(255, 255, 255));
    HGDIOBJ old = ::SelectObject(hdc, pen);
    // A row from 10 to 20 gives mid 15 and lines at 14 and 15.
    int mid = row.top + (row.bottom - row.top) / 2;
    for (int y = mid - 1; y <= mid; ++y) {
        ::MoveToEx(hdc, row.left + 1, y, nullptr);
        ::LineTo(hdc, row.right - 1, y);
    }
    ::SelectObject(hdc, old);
    ::DeleteObject(pen);
}

LRESULT KemAnswerCustomCtrl(LPARAM lParam)
{
    if (lParam)
        *(int*)lParam = 1;
    return 1;
}

void KemWheelAsLines(HWND hwnd, WPARAM wParam, bool zeroIsDown)
{
    // The cast restores the sign: a delta of -120 arrives in the high word as 65416.
    short delta = (short)HIWORD(wParam);
    WPARAM code = (delta < 0 || (zeroIsDown && delta == 0)) ? SB_LINEDOWN : SB_LINEUP;
    for (int i = 0; i < 3; ++i)
        ::SendMessageA(hwnd, WM_VSCROLL, code, 0);
}

bool KemResendOldWheel(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // An id of zero is refused first, since it would match WM_NULL.
    if (!WM_KEM_MOUSEWHEEL || message != WM_KEM_MOUSEWHEEL)
        return false;
    ::SendMessageA(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, (WORD)wParam), lParam);
    return true;
}

BOOL KemAddWindowStyle(HWND hwnd, DWORD style, DWORD exStyle)
{
    if (!::IsWindow(hwnd))
        return FALSE;
    if (style)
        ::SetWindowLongPtrA(hwnd, GWL_STYLE, ::GetWindowLongPtrA(hwnd, GWL_STYLE) | style);
    if (exStyle)
        ::SetWindowLongPtrA(hwnd, GWL_EXSTYLE, ::GetWindowLongPtrA(hwnd, GWL_EXSTYLE) | exStyle);
    return TRUE;
}

void KemSetSkinFont(HWND hwnd)
{
    if (CFont* font = KemGetFont(nullptr, 12, 0, FALSE))
        ::SendMessageA(hwnd, WM_SETFONT, (WPARAM)font->GetSafeHandle(), TRUE);
}

int KemScrollStep(UINT code, UINT thumb, int pos, int range, bool ends)
{
    switch (code) {
    case SB_LINEUP:
        // Both values are negative, so max takes the shorter move: pos 10 gives -10, pos 40 gives
        // -16.
        return pos > 0 ? std::max(-pos, -16) : 0;
    case SB_LINEDOWN:
        return pos < range ? std::min(range - pos, 16) : 0;
    case SB_PAGEUP:
        return pos > 0 ? std::max(-pos, -112) : 0;
    case SB_PAGEDOWN:
        return pos < range ? std::min(range - pos, 112) : 0;
    case SB_THUMBTRACK:
        // The thumb position is not held to 0..range here, unlike the line and page moves.
        return (int)thumb - pos;
    case SB_TOP:
        return ends && pos > 0 ? -pos : 0;
    case SB_BOTTOM:
        return ends && pos < range ? range - pos : 0;
    default:
        return 0;
    }
}
