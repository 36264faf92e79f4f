// A window library for the window tests: a base window class whose
// message map a class in another module extends, and a dialog template
// found through the resource chain.
#ifndef WINPROBE_H
#define WINPROBE_H

#include <classlib/window.h>

#ifdef WINPROBE_BUILD
#define WINPROBE_API __declspec(dllexport)
#else
#define WINPROBE_API __declspec(dllimport)
#endif

#include "winprobe_ids.h"

class WINPROBE_API CProbeBaseWnd : public CWnd {
    DECLARE_DYNCREATE(CProbeBaseWnd)
public:
    CProbeBaseWnd();
    int m_nBaseCommands;     // ID_PROBE_BASECMD handled here
    int m_nBaseShared;       // ID_PROBE_SHAREDCMD handled here
    int m_nBaseSizes;

protected:
    afx_msg LRESULT OnProbeAsk(WPARAM, LPARAM);
    afx_msg void OnBaseCommand();
    afx_msg void OnSharedCommand();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    DECLARE_MESSAGE_MAP()
};

#endif
