// What the controls' message switches share: the handling a message gets
// below a control's own switch.
#ifndef KEM_MSG_UTIL_H
#define KEM_MSG_UTIL_H

#include <classlib/window.h>

namespace kem {

// The answer of a message that a control's switch takes: sets the result
// and returns TRUE, as OnWndMsg does then.
inline BOOL Answer(LRESULT* result, LRESULT value)
{
    *result = value;
    return TRUE;
}

// What `Base` does with a message: its own handlers, else the window's
// default handling. For a case that works before or after it, or hands it
// on changed.
template <class Base>
LRESULT BaseHandling(Base* self, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!self->Base::OnWndMsg(message, wParam, lParam, &result))
        result = self->DefWindowProc(message, wParam, lParam);
    return result;
}

// WM_PAINT and WM_PRINTCLIENT of a control that draws part of its client
// area into a DC: `draw`(dc, area) gets the update rectangle of the
// screen's paint, or the whole client area and the DC that WM_PRINTCLIENT
// gives. True with *result set when the message was one of them.
template <class Draw>
bool PaintMessage(HWND hwnd, UINT message, WPARAM wParam, LRESULT* result, Draw draw)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(hwnd, &ps);
        draw(dc, ps.rcPaint);
        ::EndPaint(hwnd, &ps);
    } else if (message == WM_PRINTCLIENT) {
        RECT client;
        ::GetClientRect(hwnd, &client);
        draw((HDC)wParam, client);
    } else {
        return false;
    }
    *result = 0;
    return true;
}

// WM_NCCALCSIZE and WM_NCPAINT of a control that embeds the frame part
// (CKemDrawFrame): its borders come off the first client rectangle, and it
// draws them. True with *result set when the message was one of them.
template <class Frame>
bool FrameNonClient(Frame* self, UINT message, LPARAM lParam, LRESULT* result)
{
    if (message == WM_NCCALCSIZE)
        self->NcCalcSize((RECT*)lParam);
    else if (message == WM_NCPAINT)
        self->DrawNonClient();
    else
        return false;
    *result = 0;
    return true;
}

}  // namespace kem

#endif
