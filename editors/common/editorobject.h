// What the two editor objects (CPhotoEditor, CClipEditor) share: making
// their frame, and the library entry point that creates and deletes the
// library's one object. The object's class has the fields m_pModule,
// m_pFilterMgr and m_pCurrent; the frame's class derives from
// CEditFrameWnd.
#ifndef EDITORS_EDITOROBJECT_H
#define EDITORS_EDITOROBJECT_H

#include <editframe.h>
#include <classlib/module.h>
#include <new>

inline HINSTANCE EditorResourceOf(AFX_EXTENSION_MODULE* module)
{
    return module ? (HINSTANCE)module->hResource : nullptr;
}

// The frame becomes the object's current editor and gets its host kind and
// the object's filter manager (made and initialised on first use), then
// its window over cs->hwndParent. NULL when the manager or the window
// cannot be made (the frame is deleted then).
template <class Editor, class Frame>
void* CreateEditorFrame(Editor* editor, Frame* frame, DWORD hostKind, CREATESTRUCT* cs)
{
    editor->m_pCurrent = frame;
    frame->SetHostFlags(hostKind);
    if (!editor->m_pFilterMgr) {
        editor->m_pFilterMgr = new CImageFilterPlgMgr;
        if (!editor->m_pFilterMgr->InitManager()) {
            delete editor->m_pFilterMgr;
            editor->m_pFilterMgr = nullptr;
        }
    }
    if (!editor->m_pFilterMgr) {
        delete frame;
        editor->m_pCurrent = nullptr;
        return nullptr;
    }
    frame->SetFilterManager(editor->m_pFilterMgr);
    if (!frame->CreateEditWnd(cs)) {
        // A frame whose window was never made deletes nothing itself.
        if (editor->m_pCurrent == frame) {
            delete frame;
            editor->m_pCurrent = nullptr;
        }
        return nullptr;
    }
    return frame;
}

// The entry point of an editor library: the extension module joins the
// resource chain and the one editor object is made at attach, and both
// end at detach.
template <class Editor>
BOOL EditorDllMain(AFX_EXTENSION_MODULE& module, Editor*& editor, HINSTANCE instance, DWORD reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(module, instance))
            return FALSE;
        new CDynLinkLibrary(module);
        if (!editor)
            editor = new (std::nothrow) Editor(&module);
    } else if (reason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(module);
        delete editor;
        editor = nullptr;
    }
    return TRUE;
}

// Defines the library's entry point and its export GetInstance for the
// editor class `Editor`.
#define KEM_EDITOR_LIBRARY(Editor)                                                  \
    namespace {                                                                     \
    AFX_EXTENSION_MODULE s_module;                                                  \
    Editor* s_editor;                                                               \
    }                                                                               \
    extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)        \
    {                                                                               \
        return EditorDllMain(s_module, s_editor, instance, reason);                 \
    }                                                                               \
    extern "C" __declspec(dllexport) Editor* GetInstance() { return s_editor; }

#endif
