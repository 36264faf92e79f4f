// The print plug-in object.
#ifndef HARDCOPY_PLUGIN_H
#define HARDCOPY_PLUGIN_H

#include <plgfnc.h>
#include <classlib/arrays.h>
#include "mainframe.h"

HINSTANCE HardcopyInstance();

class CHardcopyFncPlugin : public CPFncBase {
public:
    enum { kCommandCount = 7 };
    CHardcopyFncPlugin();
    ~CHardcopyFncPlugin() override;

    bool Init(const PLG_CLIENTINFO* client, const PLGFNC_CLIENTMGRPTR* managers,
              const PLGFNC_CLIENTFUNCPTR* functions) override;
    bool Exit() override;
    bool GetPluginInfo(PLG_PLGINFO* info) override;
    bool ShowPluginDialog(HWND parent) override;
    bool GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list) override;
    // FALSE for an unknown index, without a default printer (print
    // functions, after message 10045), without a title, and when the
    // function's frame cannot be opened.
    bool ExecuteCommand(HWND host, int index, int count, const char** paths, DWORD reserved) override;

    virtual void InitPluginInfo();
    virtual bool BuildCommandInfoList();
    virtual bool HasDefaultPrinter();
    // The frame of a function, not yet opened; NULL when the function's
    // mode is not part of the plug-in.
    virtual CMainFrame* CreateFunctionFrame(int index);

private:
    void FreeCommandInfoList();
    PLG_PLGINFO m_info;
    int m_nCommands;
    PLGFNC_COMMANDINFO* m_pCommands;
    CPtrArray m_shortLabels;
    CPtrArray m_longLabels;
    CFunctionPlgMgr* m_pMgr;
};

#endif
