// The library entry of a filter plug-in: IFP_IMPLEMENT_MODULE(CModule)
// in one source of the plug-in gives it DllMain (an extension library of
// the class library with its module object, made on attach and deleted on
// detach) and the export GetInstance, which writes PLGTYPE_IMAGEFILTER and
// answers the module object (null when it could not be made).
#ifndef IFP_FLTMODULE_H
#define IFP_FLTMODULE_H

#include <classlib/window.h>
#include <plgflt.h>
#include <new>

#define IFP_IMPLEMENT_MODULE(ModuleClass)                                               \
    namespace {                                                                         \
    AFX_EXTENSION_MODULE s_ifpModule;                                                   \
    CPFltMod* s_ifpInstance;                                                            \
    }                                                                                   \
    extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)            \
    {                                                                                   \
        if (reason == DLL_PROCESS_ATTACH) {                                             \
            if (!AfxInitExtensionModule(s_ifpModule, instance))                         \
                return FALSE;                                                           \
            new CDynLinkLibrary(s_ifpModule);                                           \
            if (!s_ifpInstance)                                                         \
                s_ifpInstance = new (std::nothrow) ModuleClass(&s_ifpModule);           \
        } else if (reason == DLL_PROCESS_DETACH) {                                      \
            AfxTermExtensionModule(s_ifpModule);                                        \
            delete s_ifpInstance;                                                       \
            s_ifpInstance = nullptr;                                                    \
        }                                                                               \
        return TRUE;                                                                    \
    }                                                                                   \
    extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)             \
    {                                                                                   \
        if (type)                                                                       \
            *type = PLGTYPE_IMAGEFILTER;                                                \
        return s_ifpInstance;                                                           \
    }

#endif
