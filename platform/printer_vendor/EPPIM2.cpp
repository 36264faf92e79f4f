// The print-matching library: no print-matching engine is present, so no
// handle is ever created and every other call fails.
#include <windows.h>

namespace {

// Results of the library: 0 or 1 a handle was made, 4 done; this one is
// "the engine is not available".
const int kNotAvailable = 2;

}  // namespace

extern "C" {

__declspec(dllexport) int WINAPI EP_CreatePimHandle(const char*, void** handle)
{
    if (handle)
        *handle = nullptr;
    return kNotAvailable;
}

__declspec(dllexport) int WINAPI EP_DeletePimHandle(void*) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_NotifyPIMMode(void*, int* kind)
{
    if (kind)
        *kind = 0;
    return kNotAvailable;
}
__declspec(dllexport) int WINAPI EP_SetCurrentPIMMode(void*, int) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_GetCurrentPIMMode(void*, int* mode)
{
    if (mode)
        *mode = 0;
    return kNotAvailable;
}
__declspec(dllexport) int WINAPI EP_SetInputDataType(void*, int) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_StartApfSampling(void*, void*, int) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_DoLineApfSampling(void*, void*) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_EndApfSampling(void*) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_StartEnhance(void*, void*, int) { return kNotAvailable; }
__declspec(dllexport) int WINAPI EP_SetLineEnhance(void*, void*) { return -1; }
__declspec(dllexport) int WINAPI EP_GetLineEnhance(void*, void*) { return -1; }
__declspec(dllexport) int WINAPI EP_EndEnhance(void*) { return kNotAvailable; }

}
