// The speech codec library: no codec is present here.
#include <windows.h>

extern "C" __declspec(dllexport) int WINAPI SpeechCoreIsAvailable()
{
    return 0;
}
