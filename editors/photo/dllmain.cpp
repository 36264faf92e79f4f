// The library's entry point and its export GetInstance.
#include <kemeditor.h>
#include <editorobject.h>

namespace {

AFX_EXTENSION_MODULE s_module;
CPhotoEditor* s_editor;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    return EditorDllMain(s_module, s_editor, instance, reason);
}

extern "C" __declspec(dllexport) CPhotoEditor* GetInstance()
{
    return s_editor;
}
