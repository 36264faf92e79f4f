// Library set-up: the extension module that puts the framework's resources
// on the class library's resource chain.
#include <classlib/window.h>
#include <kemuifrw/module.h>

static AFX_EXTENSION_MODULE s_extension = {};

HINSTANCE KemFrameworkInstance()
{
    return s_extension.hModule;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(s_extension, instance))
            return FALSE;
        new CDynLinkLibrary(s_extension);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(s_extension);
    }
    return TRUE;
}
