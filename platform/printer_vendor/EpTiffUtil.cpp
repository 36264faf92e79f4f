// The TIFF line decoder of the printer maker: not available, so decoding
// never begins.
#include <windows.h>
#include <initializer_list>

extern "C" {

__declspec(dllexport) int WINAPI BeginTiffDecode(const char*, int* width, int* height, int* flag, int* order)
{
    for (int* out : {width, height, flag, order})
        if (out)
            *out = 0;
    return ERROR_NOT_SUPPORTED;
}

__declspec(dllexport) int WINAPI GetTiffLine(BYTE*, int* more)
{
    if (more)
        *more = 0;
    return ERROR_NOT_SUPPORTED;
}

__declspec(dllexport) void WINAPI EndTiffDecode() {}

}
