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
#include <vector>

// A module whose filters are made on Init and deleted on Exit. Init makes
// nothing when the module is initialised already; when one filter cannot
// be made, everything made is deleted again and Init fails (a module
// without its filters is of no use). The derived module's destructor
// calls Exit.
class CIFPFilterModule : public CPFltMod {
public:
    explicit CIFPFilterModule(AFX_EXTENSION_MODULE* pModule) : CPFltMod(pModule) {}
    bool Init(const PLG_CLIENTINFO* client) override;
    bool Exit() override;

protected:
    // Makes the filters (and what they share) into the module's members
    // and answers them in list order; a null entry or an empty answer
    // means one could not be made.
    virtual std::vector<CPFltBase*> CreateFilters() = 0;
    // Deletes whatever CreateFilters made and clears the members.
    virtual void DeleteFilters() = 0;
};

// A module of one filter, made with the module's resource handle.
template <class Filter>
class CIFPOneFilterModule : public CIFPFilterModule {
public:
    explicit CIFPOneFilterModule(AFX_EXTENSION_MODULE* pModule) : CIFPFilterModule(pModule), m_pFilter(nullptr) {}
    ~CIFPOneFilterModule() override { Exit(); }

protected:
    Filter* m_pFilter;
    std::vector<CPFltBase*> CreateFilters() override
    {
        m_pFilter = new (std::nothrow) Filter(GetResourceHandle());
        return {m_pFilter};
    }
    void DeleteFilters() override
    {
        delete m_pFilter;
        m_pFilter = nullptr;
    }
};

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
