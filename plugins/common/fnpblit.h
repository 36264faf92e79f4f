// Stretching part of a bitmap onto a device context, as the material and
// print previews draw their pictures.
#ifndef FNPBLIT_H
#define FNPBLIT_H

#include <windows.h>

// Stretches the `from` part of a bitmap into `to` on dc with `rop`, colour
// on colour (the dc's mode is given back after); FALSE when it cannot.
inline BOOL FnpStretchBitmap(HDC dc, const RECT& to, HBITMAP bitmap, const RECT& from, DWORD rop)
{
    HDC mem = CreateCompatibleDC(dc);
    if (!mem)
        return FALSE;
    HGDIOBJ old = SelectObject(mem, bitmap);
    int mode = SetStretchBltMode(dc, COLORONCOLOR);
    BOOL ok = StretchBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, mem, from.left, from.top,
                         from.right - from.left, from.bottom - from.top, rop);
    SetStretchBltMode(dc, mode);
    SelectObject(mem, old);
    DeleteDC(mem);
    return ok;
}

#endif
