// The library entry of a function plug-in, written once for all of them.
// In the source that holds the plug-in's one object:
//
//   FNP_IMPLEMENT_MODULE(object, InstanceOf)
//       HINSTANCE InstanceOf(), DllMain and GetInstance, below;
//   FNP_IMPLEMENT_INSTANCE(InstanceOf)
//       only HINSTANCE InstanceOf(): the module the plug-in's code is built
//       into, the handle DllMain was given or, where none was (no DllMain, or
//       a test program that links the plug-in's sources), the module that
//       holds InstanceOf, looked up once;
//   FNP_IMPLEMENT_GETINSTANCE(object)
//       only the export GetInstance, which writes PLGTYPE_FUNCTION and
//       answers &object.
//
// A header of macros only, included as "../common/fnpmodule.h" (the plug-ins
// need not link anything for it).
#ifndef FNP_FNPMODULE_H
#define FNP_FNPMODULE_H

#include <windows.h>
#include <plgbase.h>

// The module that holds the code at this address, its reference count left
// alone; NULL when there is none.
inline HINSTANCE FnpModuleOf(LPCSTR code)
{
    HMODULE module = nullptr;
    ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT, code,
                         &module);
    return module;
}

#define FNP_IMPLEMENT_INSTANCE(InstanceOf)                                              \
    namespace {                                                                         \
    HINSTANCE s_fnpInstance;                                                            \
    }                                                                                   \
    HINSTANCE InstanceOf()                                                              \
    {                                                                                   \
        if (!s_fnpInstance)                                                             \
            s_fnpInstance = FnpModuleOf((LPCSTR)&InstanceOf);                           \
        return s_fnpInstance;                                                           \
    }

#define FNP_IMPLEMENT_GETINSTANCE(object)                                               \
    extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)             \
    {                                                                                   \
        if (type)                                                                       \
            *type = PLGTYPE_FUNCTION;                                                   \
        return &object;                                                                 \
    }

#define FNP_IMPLEMENT_MODULE(object, InstanceOf)                                        \
    FNP_IMPLEMENT_INSTANCE(InstanceOf)                                                  \
    extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)            \
    {                                                                                   \
        if (reason == DLL_PROCESS_ATTACH)                                               \
            s_fnpInstance = instance;                                                   \
        return TRUE;                                                                    \
    }                                                                                   \
    FNP_IMPLEMENT_GETINSTANCE(object)

#endif
