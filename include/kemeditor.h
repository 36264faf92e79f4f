// The picture editor ("PhotoEditor.dll") and the movie editor
// ("ClipEditor.dll") as their callers see them. A caller loads the library
// on first use with KemLoadEditor (below), which takes its editor object
// from the export "GetInstance" (no arguments), and calls Create with its own
// frame as cs->hwndParent (the other members are not read). The editor
// opens over that window, hides and disables it while it runs, and posts
// WM_KEM_EDITORCLOSED to it when its frame is destroyed. The caller keeps
// the library until its frame is destroyed and only compares the returned
// id with NULL.
#ifndef KEMEDITOR_H
#define KEMEDITOR_H

#include <classlib/module.h>
#include <string.h>

// The user edits a file and may save it under its own or another name.
#define EDITOR_MODE_STANDALONE 0
// The caller lends a file: no Properties and Save menu, closing with
// changes asks whether to apply them, which saves into the same file.
#define EDITOR_MODE_APPLY 1

// Posted to the caller's window while the editor frame is destroyed:
// wParam 1 when a save into a file succeeded while the editor was open,
// lParam 1 when unsaved changes remained.
#define WM_KEM_EDITORCLOSED (WM_USER + 200)

#ifdef PHOTOEDITOR_BUILD
#define PHOTOEDITOR_API __declspec(dllexport)
#else
#define PHOTOEDITOR_API __declspec(dllimport)
#endif
#ifdef CLIPEDITOR_BUILD
#define CLIPEDITOR_API __declspec(dllexport)
#else
#define CLIPEDITOR_API __declspec(dllimport)
#endif

class CImageFilterPlgMgr;
class CPEFrameWnd;
class CCEFrameWnd;

// The picture editor library's one object. Callers use only its virtual
// operations, whose order is fixed.
class PHOTOEDITOR_API CPhotoEditor {
public:
    explicit CPhotoEditor(AFX_EXTENSION_MODULE* pModule);
    CPhotoEditor(const CPhotoEditor& other);
    CPhotoEditor& operator=(const CPhotoEditor& other);

    virtual ~CPhotoEditor();
    // Always 1.
    virtual int Initialize();
    // A standalone editor on a DIB section, which becomes the editor's;
    // the path is not used.
    virtual void* Create(const char* path, void* bitmap, CREATESTRUCT* cs);
    // An editor on a file; `enhance` asks for the printing warning after
    // loading. NULL while another editor of the library is open, or when
    // the file cannot be opened (then reported over the caller's window).
    virtual void* Create(const char* path, CREATESTRUCT* cs, int mode, bool enhance);
    // An editor frame without a file.
    virtual void* Create(CREATESTRUCT* cs, int mode);
    // 0; for another id than the current editor's the last error is
    // ERROR_INVALID_WINDOW_HANDLE.
    virtual int Destroy(void* id);
    // 0; callers learn of changes from WM_KEM_EDITORCLOSED.
    virtual int IsChanged(void* id);
    virtual HWND GetWindowHandle(void* id);
    // The picture carries printing data that a save does not keep.
    virtual bool IsExistEnhanceData(const char* path);

protected:
    virtual bool GetPimFileType(const char* path, int* type);
    virtual bool IsCustomRendered(const char* path);
    int IsValidWndID(void* id);

public:
    AFX_EXTENSION_MODULE* m_pModule;
    int m_nFlags;
    CImageFilterPlgMgr* m_pFilterMgr;
    CPEFrameWnd* m_pCurrent;
};

// The movie editor library's one object.
class CLIPEDITOR_API CClipEditor {
public:
    explicit CClipEditor(AFX_EXTENSION_MODULE* pModule);
    CClipEditor(const CClipEditor& other);
    CClipEditor& operator=(const CClipEditor& other);

    virtual ~CClipEditor();
    virtual int Initialize();
    virtual void* Create(const char* path, CREATESTRUCT* cs, int mode);
    virtual void* Create(CREATESTRUCT* cs, int mode);
    virtual int Destroy(void* id);
    virtual int IsChanged(void* id);
    virtual HWND GetWindowHandle(void* id);

protected:
    int IsValidWndID(void* id);

public:
    AFX_EXTENSION_MODULE* m_pModule;
    int m_nFlags;
    CImageFilterPlgMgr* m_pFilterMgr;
    CCEFrameWnd* m_pCurrent;
};

// The editor object of the library `name`, loaded into *module on the
// caller's first use from the program's own folder only, never along the
// search path (the caller keeps it until its frame is destroyed); NULL,
// with the library let go again, when it cannot be loaded or its
// "GetInstance" gives no object. Every caller loads an editor this way.
template <class Editor>
inline Editor* KemLoadEditor(HMODULE* module, const char* name)
{
    if (!*module) {
        char path[MAX_PATH];
        DWORD n = ::GetModuleFileNameA(nullptr, path, MAX_PATH);
        char* slash = n && n < MAX_PATH ? strrchr(path, '\\') : nullptr;
        if (!slash || !name || strlen(name) >= (size_t)(path + MAX_PATH - slash - 1))
            return nullptr;
        strcpy(slash + 1, name);
        *module = AfxLoadLibrary(path);
    }
    typedef void* (*GetInstance)();
    GetInstance get = *module ? (GetInstance)(void*)::GetProcAddress(*module, "GetInstance") : nullptr;
    Editor* editor = get ? (Editor*)get() : nullptr;
    if (!editor && *module) {
        AfxFreeLibrary(*module);
        *module = nullptr;
    }
    return editor;
}

#endif
