// A module that loads a skin bitmap by name from its own code. The call is
// kept a real call (no tail call), so that KemLoadBitmap returns here.
#include <windows.h>
#include "kemuidrw.h"

extern "C" __declspec(dllexport) __attribute__((optimize("no-optimize-sibling-calls"))) HBITMAP
ProbeLoadBitmap(const char* name, UINT flags)
{
    return KemLoadBitmap(name, flags);
}
