// The skinned control library: export macro, the window messages that
// cross the whole suite and the records that travel with them.
#ifndef KEMUICTL_DEFS_H
#define KEMUICTL_DEFS_H

#include <windows.h>

#ifdef KEMUICTL_BUILD
#define KEMUICTL_API __declspec(dllexport)
#else
#define KEMUICTL_API __declspec(dllimport)
#endif

// Registered messages, filled when the library is loaded. The mouse-wheel
// message of the old wheel protocol stays 0 on current systems.
extern KEMUICTL_API UINT WM_KEM_MOUSEWHEEL;
extern KEMUICTL_API UINT WM_KEM_FIND_FOREGROUND_WINDOW;

// The registration strings; KEM_ISCUSTOMCTRL and KEM_ISPOPUPCTRL are not
// exported as numbers: a module that needs them registers the string.
#define KEM_MOUSEWHEEL_STRING "MSWHEEL_ROLLMSG"
#define KEM_ISCUSTOMCTRL_STRING "KEM_ISCUSTOMCTRL"
#define KEM_ISPOPUPCTRL_STRING "KEM_ISPOPUPCTRL"
#define KEM_FIND_FOREGROUND_WINDOW_STRING "Norvane Lumetra Zudaze4 - Find Foreground Window"

// Private messages of the control library.
#define WM_KEM_CREATECLIPRGN 0x8002   // lParam HRGN*: a new region in the sender's client coordinates
#define WM_KEM_DRAWBKGROUND  0x8009   // lParam tagKemBkGroundInfo*: nonzero when painted
#define WM_KEM_ALBUMTABCLICK 0x800B   // wParam the strip's swap state; 0 lets it swap
#define WM_KEM_QUERYCLOSE    0x8020   // lParam int*, set nonzero to refuse
#define WM_KEM_ACTIVENEXT    0x8040   // wParam 1 for the previous pane
#define WM_KEM_CTRLFOCUS     0x8041   // lParam the control's parent window

// The record of WM_KEM_DRAWBKGROUND: the DC to paint, the area in that DC's
// coordinates, and where the DC's (0, 0) lies in the receiver's client area.
struct tagKemBkGroundInfo {
    HDC hDC;
    RECT rect;
    POINT origin;
};

// One tool tip: control id and the glossary id of its text. A table ends
// with a control id of 0.
struct tagKemToolTipID {
    int nCtrlID;
    int nGlossaryID;
};

// A skin image list: the module that holds the bitmap (null for a built-in
// list of the skin), the bitmap's name (or an integer id below 0x10000) and
// the cell size.
struct tagKemImageList {
    HINSTANCE hInstance;
    LPCSTR lpszName;
    int cx;
    int cy;
};

// One icon of an image list.
struct tagKemImageListIndex {
    tagKemImageList list;
    int nIndex;
};

#endif
