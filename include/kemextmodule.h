// The module entry of the suite's extension libraries: the library's
// resources join the class library's resource chain while it is loaded.
#ifndef KEMEXTMODULE_H
#define KEMEXTMODULE_H

#include <classlib/core.h>

// Defines DllMain for an extension library whose module record is
// `extension` (a static AFX_EXTENSION_MODULE).
#define KEM_EXTENSION_DLLMAIN(extension)                                        \
    extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)    \
    {                                                                           \
        if (reason == DLL_PROCESS_ATTACH) {                                     \
            if (!AfxInitExtensionModule(extension, instance))                   \
                return FALSE;                                                   \
            new CDynLinkLibrary(extension);                                     \
        } else if (reason == DLL_PROCESS_DETACH) {                              \
            AfxTermExtensionModule(extension);                                  \
        }                                                                       \
        return TRUE;                                                            \
    }

#endif
