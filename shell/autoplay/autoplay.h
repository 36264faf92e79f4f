// AutoPlay.dll: the shell's AutoPlay handler, an in-process COM server
// whose one object (an IDropTarget) starts "Lumetra Duvuzo.exe" when the
// shell drops a newly inserted card or camera on it.
#ifndef KEM_AUTOPLAY_H
#define KEM_AUTOPLAY_H

#include <windows.h>

// {CAD6E99D-18CE-4DEC-989A-F8234945584D}
static const CLSID CLSID_KemAutoPlay = {
    0xCAD6E99D, 0x18CE, 0x4DEC, {0x98, 0x9A, 0xF8, 0x23, 0x49, 0x45, 0x58, 0x4D}};

#endif
