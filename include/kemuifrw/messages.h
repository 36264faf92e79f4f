// Private messages that travel between function plug-in frames, their
// hosts and the album and folder controls inside a frame (WM_APP range),
// and the record that answers WM_KEM_GETSYSCMDBTNINF.
#ifndef KEMUIFRW_MESSAGES_H
#define KEMUIFRW_MESSAGES_H

#include <windows.h>

// A folder control's folder changed on disk.
#ifndef WM_KEM_DETECTFOLDERCHANGED
#define WM_KEM_DETECTFOLDERCHANGED  0x8005
#endif
// A control recorded an album or folder choice (to its frame); the frame
// sends it on to every descendant with wParam 0 and lParam its own window.
// Each receiver re-reads the album values of the registry.
#ifndef WM_KEM_FOLDERSELECTCHANGED
#define WM_KEM_FOLDERSELECTCHANGED  0x8007
#endif
// wParam 0 delete, 1 rename: an operation on the album control.
#ifndef WM_KEM_DOMANUALOPERATE
#define WM_KEM_DOMANUALOPERATE      0x800E
#endif
// lParam CString*: the folder a drop lands in (empty: none).
#ifndef WM_KEM_GETPATH
#define WM_KEM_GETPATH              0x8081
#endif
// A frame being created asks its host for its caption button; lParam
// points to a zeroed tagKemSysCmdBtnInf, the answer is 0.
#ifndef WM_KEM_GETSYSCMDBTNINF
#define WM_KEM_GETSYSCMDBTNINF      0x8082
#endif
// A frame is closing: nonzero when the host has started another command
// and stays hidden and disabled; 0 lets the frame show the host again.
#ifndef WM_KEM_PRECLOSEFNPWND
#define WM_KEM_PRECLOSEFNPWND       0x8083
#endif
// An album or folder control asks its frame whether it may store its
// choice ("CurrentAlbum", "CurrentFolder"); a frame answers 1.
#ifndef WM_KEM_REGISTERLASTFOLDER
#define WM_KEM_REGISTERLASTFOLDER   0x8084
#endif
// Escape in a frame: every descendant stops its linked sound.
#ifndef WM_KEM_STOPLINKSOUND
#define WM_KEM_STOPLINKSOUND        0x8085
#endif
// Posted to the host once a frame's window is gone.
#ifndef WM_KEM_FNPWNDDESTROYED
#define WM_KEM_FNPWNDDESTROYED      0x8086
#endif

// The caption button a host gives the frames it starts.
struct tagKemSysCmdBtnInf {
    int nImage;        // row of the skin's system-command button images
    char szText[64];   // zero-terminated; empty: no button
};

#endif
