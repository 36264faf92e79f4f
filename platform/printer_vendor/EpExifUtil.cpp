// The JPEG line decoder of the printer maker: not available, so decoding
// never begins.
#include <windows.h>

extern "C" {

__declspec(dllexport) int WINAPI BeginYccDecode(const char*, int* width, int* height)
{
    if (width)
        *width = 0;
    if (height)
        *height = 0;
    return ERROR_NOT_SUPPORTED;
}

__declspec(dllexport) int WINAPI GetYccLine(BYTE*, int* more)
{
    if (more)
        *more = 0;
    return ERROR_NOT_SUPPORTED;
}

__declspec(dllexport) void WINAPI EndYccDecode() {}

}
