// The entry point of a program built on CWinApp: include this header in
// exactly one source file of the program.
#ifndef CLASSLIB_WINMAIN_H
#define CLASSLIB_WINMAIN_H

#include <classlib/app.h>

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    return AfxWinMain(hInstance, hPrevInstance, lpCmdLine, nCmdShow);
}

#endif
