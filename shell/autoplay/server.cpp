// The module of AutoPlay.dll: its handle and object count, the class
// factory, and the entry points COM calls.
#include "module.h"
#include "autoplay.h"
#include <wchar.h>

// COM enters through DllGetClassObject, which makes a class factory whose CreateInstance makes the
// drop target. Factories, drop targets and server locks all count in g_objects, and
// DllCanUnloadNow answers S_OK at zero. DllMain stores the handle OwnPath needs to name this DLL,
// not the host program.
HINSTANCE g_autoPlayModule;

namespace {

LONG g_objects;

class CAutoPlayClassFactory : public CAutoPlayObject<IClassFactory> {
public:
    STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        return CreateDropTarget(iid, out);
    }
    STDMETHODIMP LockServer(BOOL lock) override
    {
        // A lock counts in the module, not in this factory, so it outlasts the factory and another
        // one may undo it.
        if (lock)
            ModuleAddRef();
        else
            ModuleRelease();
        return S_OK;
    }
};

} // namespace

void ModuleAddRef()
{
    InterlockedIncrement(&g_objects);
}

void ModuleRelease()
{
    InterlockedDecrement(&g_objects);
}

bool AppendText(wchar_t* buffer, size_t size, const wchar_t* tail)
{
    size_t used = wcslen(buffer), added = wcslen(tail);
    // The sum leaves out the terminator, so equality is already too long: at size 260, 240 + 19
    // characters fit, 241 + 19 do not.
    if (used + added >= size)
        return false;
    wmemcpy(buffer + used, tail, added + 1);
    return true;
}

bool OwnPath(wchar_t (&path)[MAX_PATH])
{
    DWORD n = GetModuleFileNameW(g_autoPlayModule, path, MAX_PATH);
    // A path cut to the buffer is no path.
    return n > 0 && n < MAX_PATH;
}

bool OwnFolder(wchar_t (&folder)[MAX_PATH])
{
    if (!OwnPath(folder))
        return false;
    wchar_t* slash = wcsrchr(folder, L'\\');
    if (!slash)
        return false;
    *slash = 0;
    return true;
}

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_autoPlayModule = instance;
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_KemAutoPlay))
        return CLASS_E_CLASSNOTAVAILABLE;
    return CAutoPlayClassFactory::Create<CAutoPlayClassFactory>(iid, out);
}

STDAPI DllCanUnloadNow(void)
{
    // Swapping 0 for 0 changes nothing; it reads the count atomically.
    return InterlockedCompareExchange(&g_objects, 0, 0) == 0 ? S_OK : S_FALSE;
}

} // extern "C"
