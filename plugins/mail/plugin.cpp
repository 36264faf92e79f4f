// The e-mail plug-in object: one command, "E-mail" (1500), opening the
// mail frame over its host with the files it is given.
#include "mailer.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <classlib/socket.h>
#include "../common/fnpmodule.h"
#include "../common/fnpplugin.h"

namespace {

class CMailerFncPlugin : public CFnpPluginObject {
public:
    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        if (!AfxSocketInit()) {
            // Without sockets nothing can be sent: the command is not offered.
            KemMessageBox(nullptr, MailGloss(10063), nullptr, MB_ICONHAND);
            return false;
        }
        InitPluginInfo(MailInstance(), "Function Plug-in");
        BuildCommandInfoList();
        return true;
    }
    bool Exit() override
    {
        FreeCommands();
        return true;
    }
    bool ExecuteCommand(HWND host, int, int argc, const char** argv, DWORD) override
    {
        CMainFrame* frame = new CMainFrame;
        // A frame whose window cannot be made deletes itself.
        if (!frame->CreateFnpWnd(MailGloss(20180), host)) return false;
        if (!::IsWindow(frame->GetSafeHwnd())) return false;
        frame->AddFiles(argc, argv);
        return true;
    }

private:
    char m_label[256];

    void BuildCommandInfoList() override
    {
        memset(m_label, 0, sizeof m_label);
        CString name = MailGloss(20180);
        lstrcpynA(m_label, name, sizeof m_label);
        const PLGFNC_COMMANDINFO command = {0, 1500, PLGFNC_GROUP_CREATE, m_label, m_label,
                                            nullptr, "KEMUIB_TOOLMENU", 0, 12, 0};
        SetCommands(&command, 1);
    }
};

CMailerFncPlugin s_plugin;

} // namespace

FNP_IMPLEMENT_GETINSTANCE(s_plugin)
