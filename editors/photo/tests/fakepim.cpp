// A stand-in print-matching library for the tests: the mode word of a file
// is the number in its name after "pim" ("x_pim4.jpg" answers 4); other
// files are refused. The handle is the path's copy.
#include <windows.h>
#include <stdlib.h>
#include <string.h>

extern "C" {

__declspec(dllexport) int WINAPI EP_CreatePimHandle(char* path, void** handle)
{
    if (!path || !handle || !strstr(path, "pim"))
        return 2;
    *handle = _strdup(path);
    return 0;
}

__declspec(dllexport) int WINAPI EP_DeletePimHandle(void* handle)
{
    free(handle);
    return 4;
}

__declspec(dllexport) int WINAPI EP_NotifyPIMMode(void* handle, int* mode)
{
    const char* at = handle ? strstr((const char*)handle, "pim") : nullptr;
    if (!at || !mode)
        return 2;
    *mode = atoi(at + 3);
    return 4;
}

}
