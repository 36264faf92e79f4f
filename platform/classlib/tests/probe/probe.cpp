/*
 * Joins the class library's extension modules on load and leaves them on unload; in between, its
 * exports throw exceptions or load a string from inside this library.
 */
#include "probe.h"

static AFX_EXTENSION_MODULE probeDLL;

IMPLEMENT_DYNCREATE(CProbeNames, CStringList)

CProbeNames::CProbeNames()
{
    AddTail("made by the probe");
}

extern "C" PROBE_API void ProbeThrowFile(LPCSTR lpszFileName)
{
    AfxThrowFileException(CFileException::sharingViolation, ERROR_SHARING_VIOLATION, lpszFileName);
}

extern "C" PROBE_API void ProbeThrowArchive()
{
    AfxThrowArchiveException(CArchiveException::badSchema, "probe.dat");
}

extern "C" PROBE_API void ProbeThrowMemory()
{
    AfxThrowMemoryException();
}

extern "C" PROBE_API void ProbeLoadString(UINT nID, CString* out)
{
    out->LoadString(nID);
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(probeDLL, hInstance))
            return FALSE;
        // Constructing the object is what joins the resource chain; detach works through probeDLL,
        // so no pointer is kept.
        new CDynLinkLibrary(probeDLL);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(probeDLL);
    }
    return TRUE;
}
