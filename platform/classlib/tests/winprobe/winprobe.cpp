/*
 * Builds a DLL with a window class whose handlers count the commands and size changes that reach
 * them, and registers the module with the class library when the process loads it.
 */
#include "winprobe.h"

static AFX_EXTENSION_MODULE winprobeDLL;

IMPLEMENT_DYNCREATE(CProbeBaseWnd, CWnd)

BEGIN_MESSAGE_MAP(CProbeBaseWnd, CWnd)
    ON_MESSAGE(WM_PROBE_ASK, OnProbeAsk)
    ON_COMMAND(ID_PROBE_BASECMD, OnBaseCommand)
    ON_COMMAND(ID_PROBE_SHAREDCMD, OnSharedCommand)
    ON_WM_SIZE()
END_MESSAGE_MAP()

CProbeBaseWnd::CProbeBaseWnd() : m_nBaseCommands(0), m_nBaseShared(0), m_nBaseSizes(0)
{
}

LRESULT CProbeBaseWnd::OnProbeAsk(WPARAM, LPARAM)
{
    return 1;
}

void CProbeBaseWnd::OnBaseCommand()
{
    ++m_nBaseCommands;
}

void CProbeBaseWnd::OnSharedCommand()
{
    ++m_nBaseShared;
}

void CProbeBaseWnd::OnSize(UINT nType, int cx, int cy)
{
    // The base class handles the message before it is counted.
    CWnd::OnSize(nType, cx, cy);
    ++m_nBaseSizes;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD dwReason, LPVOID)
{
    if (dwReason == DLL_PROCESS_ATTACH) {
        if (!AfxInitExtensionModule(winprobeDLL, hInstance))
            return FALSE;
        // Not stored here: the object enters itself in the library's module list.
        new CDynLinkLibrary(winprobeDLL);
    } else if (dwReason == DLL_PROCESS_DETACH) {
        AfxTermExtensionModule(winprobeDLL);
    }
    return TRUE;
}
