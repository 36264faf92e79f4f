// Library set-up: the extension module that puts the framework's resources
// on the class library's resource chain.
#include <classlib/window.h>
#include <kemuifrw/module.h>
#include <kemextmodule.h>

static AFX_EXTENSION_MODULE s_extension = {};

HINSTANCE KemFrameworkInstance()
{
    return s_extension.hModule;
}

KEM_EXTENSION_DLLMAIN(s_extension)
