// kemuidrw: the skin bitmaps as resources, and their loader. The library
// joins the class library's resource chain while it is loaded, so that its
// bitmaps and its icon are found by name from every module.
#include <classlib/core.h>
#include "kemuidrw.h"
#include <kemextmodule.h>

static AFX_EXTENSION_MODULE s_extension = {};

static HINSTANCE ThisModule()
{
    return s_extension.hModule;
}

static bool HoldsBitmap(HINSTANCE module, const char* name)
{
    return module && FindResourceA(module, name, (LPCSTR)RT_BITMAP) != nullptr;
}

HINSTANCE KemFindBitmapModule(const char* name, HINSTANCE caller)
{
    if (!name)
        return nullptr;
    if (HoldsBitmap(caller, name))
        return caller;
    HINSTANCE chained = AfxFindResourceHandle(name, (LPCSTR)RT_BITMAP);
    if (HoldsBitmap(chained, name))
        return chained;
    // Until this library has joined a chain (a program that does not use
    // the class library's extension libraries), its own bitmaps still count.
    if (HoldsBitmap(ThisModule(), name))
        return ThisModule();
    return nullptr;
}

__attribute__((noinline)) HBITMAP KemLoadBitmap(const char* name, UINT flags)
{
    HMODULE caller = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       (LPCSTR)__builtin_return_address(0), &caller);
    HINSTANCE module = KemFindBitmapModule(name, caller);
    if (!module) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return (HBITMAP)LoadImageA(module, name, IMAGE_BITMAP, 0, 0, flags);
}

KEM_EXTENSION_DLLMAIN(s_extension)
