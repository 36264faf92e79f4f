// The backup's plug-in object: one command, "Backup" (1200), opening the
// backup window over the window that invoked it.
#include "backup.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include "../common/fnpmodule.h"
#include "../common/fnpplugin.h"

namespace {

class CArchiveFncPlugin : public CFnpPluginObject {
public:
    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo(BackupInstance(), "");
        BuildCommandInfoList();
        return true;
    }
    bool Exit() override
    {
        FreeCommands();
        m_strLabel.Empty();
        return true;
    }
    bool ExecuteCommand(HWND host, int, int, const char**, DWORD) override
    {
        char title[256] = "";
        KemGetString(20037, title, sizeof title);
        CMainFrame* frame = new CMainFrame;
        // A frame whose window cannot be made deletes itself.
        if (!frame->CreateFnpWnd(title, host))
            return false;
        return true;
    }

private:
    CString m_strLabel;

    void BuildCommandInfoList() override
    {
        KemGetString(20037, m_strLabel);
        const PLGFNC_COMMANDINFO command = {0, 1200, PLGFNC_GROUP_NONE, m_strLabel, m_strLabel,
                                            nullptr, nullptr, 0, 0, 0};
        SetCommands(&command, 1);
    }
};

CArchiveFncPlugin s_plugin;

} // namespace

FNP_IMPLEMENT_MODULE(s_plugin, BackupInstance)
