// The library's entry point and its export GetInstance.
#include <kemeditor.h>
#include <new>

namespace {

AFX_EXTENSION_MODULE s_module;
CPhotoEditor* s_editor;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(s_module, instance))
            return FALSE;
        new CDynLinkLibrary(s_module);
        if (!s_editor)
            s_editor = new (std::nothrow) CPhotoEditor(&s_module);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(s_module);
        delete s_editor;
        s_editor = nullptr;
    }
    return TRUE;
}

extern "C" __declspec(dllexport) CPhotoEditor* GetInstance()
{
    return s_editor;
}
