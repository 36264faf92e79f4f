// Window classes registered on demand by their attributes.
#include "winstate.h"
#include <stdio.h>

LPCSTR AFXAPI AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor, HBRUSH hbrBackground, HICON hIcon)
{
    // One name per set of attributes; the names live as long as the process.
    static thread_local char szName[96];
    HINSTANCE hInst = AfxGetInstanceHandle();
    snprintf(szName, sizeof szName, "Afx:%p:%x:%p:%p:%p", (void*)hInst, nClassStyle, (void*)hCursor,
             (void*)hbrBackground, (void*)hIcon);
    WNDCLASSA wc;
    if (::GetClassInfoA(hInst, szName, &wc))
        return szName;
    memset(&wc, 0, sizeof wc);
    wc.style = nClassStyle;
    wc.lpfnWndProc = AfxWndProc;
    wc.hInstance = hInst;
    wc.hCursor = hCursor;
    wc.hbrBackground = hbrBackground;
    wc.hIcon = hIcon;
    wc.lpszClassName = szName;
    if (!::RegisterClassA(&wc))
        AfxThrowResourceException();
    return szName;
}
