// The backup's plug-in object: one command, "Backup" (1200), opening the
// backup window over the window that invoked it.
#include "engine.h"
#include <plgfnc.h>
#include <kemgloss.h>

namespace {

HINSTANCE s_instance;

} // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        s_instance = instance;
    return TRUE;
}
