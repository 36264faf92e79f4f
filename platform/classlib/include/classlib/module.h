// Module state and the resource chain.
//
// The program's instance and resource handle and its name are process-wide.
// Every extension library (a DLL that shares the class library, such as the
// skin bitmaps or a plug-in) joins the resource chain while it is loaded:
//
//     static AFX_EXTENSION_MODULE extDLL;
//     DllMain(hInstance, DLL_PROCESS_ATTACH):
//         if (!AfxInitExtensionModule(extDLL, hInstance)) return FALSE;
//         new CDynLinkLibrary(extDLL);
//     DllMain(hInstance, DLL_PROCESS_DETACH):
//         AfxTermExtensionModule(extDLL);
//
// Resources are then searched in the program's resource handle first, then
// in the extension libraries from the most recently joined, then in the
// class library itself.
#ifndef CLASSLIB_MODULE_H
#define CLASSLIB_MODULE_H

#include <classlib/object.h>
#include <classlib/cstring.h>
#include <classlib/resids.h>

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized;
    HMODULE hModule;
    HMODULE hResource;
    CRuntimeClass* pFirstSharedClass;
    void* pFirstSharedFactory;
};

// The process-wide state. The window half fills the handles and the name
// when the application starts; until then they are those of the program
// file.
struct AFX_MODULE_STATE {
    HINSTANCE m_hCurrentInstanceHandle;
    HINSTANCE m_hCurrentResourceHandle;
    LPCSTR m_lpszCurrentAppName;
};

CLASSLIB_API AFX_MODULE_STATE* AFXAPI AfxGetModuleState();

CLASSLIB_API HINSTANCE AFXAPI AfxGetInstanceHandle();
CLASSLIB_API HINSTANCE AFXAPI AfxGetResourceHandle();
CLASSLIB_API void AFXAPI AfxSetResourceHandle(HINSTANCE hInstResource);
CLASSLIB_API LPCSTR AFXAPI AfxGetAppName();
// The module of the resource chain that holds the resource, or the
// resource handle when none does.
CLASSLIB_API HINSTANCE AFXAPI AfxFindResourceHandle(LPCSTR lpszName, LPCSTR lpszType);
// The module of the resource chain that holds the string, or null.
CLASSLIB_API HINSTANCE AFXAPI AfxFindStringResourceHandle(UINT nID);

CLASSLIB_API BOOL AFXAPI AfxInitExtensionModule(AFX_EXTENSION_MODULE& state, HMODULE hModule);
// Takes the library's entries out of the resource chain and deletes them.
CLASSLIB_API void AFXAPI AfxTermExtensionModule(AFX_EXTENSION_MODULE& state, BOOL bAll = FALSE);

// One extension library's entry in the resource chain.
class CLASSLIB_API CDynLinkLibrary : public CObject {
    DECLARE_DYNAMIC(CDynLinkLibrary)
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& state, BOOL bSystem = FALSE);
    CDynLinkLibrary(HINSTANCE hModule, HINSTANCE hResource);
    ~CDynLinkLibrary() override;

    HMODULE m_hModule;
    HMODULE m_hResource;
    CRuntimeClass* m_pFirstSharedClass;
    BOOL m_bSystem;
    CDynLinkLibrary* m_pNextDLL;
};

// Loading and freeing libraries that may join the resource chain, one at a
// time in the process. A name or relative path is looked for only in the
// program's folder and then in the folder of the suite's libraries (this
// class library's folder), never in the current folder or along PATH; a
// full path loads that file. Either way the library's own dependencies are
// looked for in its folder first.
CLASSLIB_API HINSTANCE AFXAPI AfxLoadLibrary(LPCSTR lpszModuleName);
CLASSLIB_API BOOL AFXAPI AfxFreeLibrary(HINSTANCE hInstLib);

// The files that a copy of a suite library (kemgloss.dll, say) needs beside
// it to load outside the program folder: this class library and the C and
// C++ runtime it shares, by file name; the list ends with a null pointer.
CLASSLIB_API const char* const* AFXAPI AfxGetSharedLibraryFiles();

// Replaces %1 ... %9 in the string resource nIDS (or in lpszFormat) by the
// given texts.
CLASSLIB_API void AFXAPI AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
CLASSLIB_API void AFXAPI AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
CLASSLIB_API void AFXAPI AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz,
                                         int nString);

#endif
