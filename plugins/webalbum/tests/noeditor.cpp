// A library named as the picture editor that lacks the editor's export.
#include <windows.h>

extern "C" __declspec(dllexport) int NotTheEditor()
{
    return 0;
}
