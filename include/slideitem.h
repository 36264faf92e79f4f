// The slide list's record and the player's messages, shared by the slide
// show and the exports that read its list.
#ifndef SLIDEITEM_H
#define SLIDEITEM_H

#include <windows.h>

// Display flags of a show (the player stores them in each slide).
#define SSF_LINKED_SOUND     0x1
#define SSF_BACKGROUND_SOUND 0x2
#define SSF_FILE_NAME        0x4
#define SSF_SHOOTING_DATE    0x8

// Advances a running transition by one step.
#define WM_SLIDE_STEP     0x7FFF
// Sent to the player's parent after every finished transition: wParam the
// current index, lParam the slide count.
#define WM_SLIDE_PROGRESS (WM_USER + 1)

// One slide, owned by the storyboard; players keep pointers only.
struct tagSlideItem {
    char* pszSourcePath;            // 261 bytes: the file that was added
    char* pszWorkPath;              // 261 bytes: the picture shown (source or a temporary JPEG)
    char* pszSoundPath;             // 261 bytes or null: the linked sound
    char* pszShotDate;              // "YYYY/MM/DD", empty when invalid, null when none
    int nPendingOrientation;        // 0, 6 (90), 3 (180), 8 (270)
    DWORD dwShowFlags;              // SSF_ flags written by the player
    BITMAPINFOHEADER* pThumbHeader; // 40 bytes
    void* pThumbBits;               // 32-bit pixels, at most 80 x 60
    int nStripX;
    int nStripY;
    HANDLE hSourceFile;             // the source held open with read sharing only
};

#endif
