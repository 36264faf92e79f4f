// The e-mail plug-in object: one command, "E-mail" (1500), opening the
// mail frame over its host with the files it is given.
#include "mailer.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuifrw/global.h>
#include <classlib/socket.h>

namespace {

class CMailerFncPlugin : public CPFncBase {
public:
    CMailerFncPlugin() : m_info(), m_pRecord(nullptr), m_nCommands(0) {}
    ~CMailerFncPlugin() override { delete m_pRecord; }

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        if (!AfxSocketInit()) {
            // Without sockets nothing can be sent: the command is not offered.
            KemMessageBox(nullptr, MailGloss(10063), nullptr, MB_ICONHAND);
            return false;
        }
        InitPluginInfo();
        BuildCommandInfoList();
        return true;
    }
    bool Exit() override
    {
        delete m_pRecord;
        m_pRecord = nullptr;
        m_nCommands = 0;
        return true;
    }
    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info) return false;
        *info = m_info;
        return true;
    }
    bool ShowPluginDialog(HWND) override { return false; }
    bool GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list) override
    {
        if (!count || !list) return false;
        if (!m_pRecord) BuildCommandInfoList();
        *count = m_nCommands;
        *list = m_pRecord;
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

    void InitPluginInfo()
    {
        m_info = PLG_PLGINFO();
        m_info.dwValue[0] = m_info.dwValue[1] = m_info.dwValue[2] = 1;
        KemGetString(20379, m_company, sizeof m_company);
        m_info.lpszMaker = m_company;
        m_info.lpszDescription = "Function Plug-in";
        m_info.hInstance = MailInstance();
    }
    void BuildCommandInfoList()
    {
        memset(m_label, 0, sizeof m_label);
        CString name = MailGloss(20180);
        lstrcpynA(m_label, name, sizeof m_label);
        delete m_pRecord;
        m_pRecord = new PLGFNC_COMMANDINFO();
        *m_pRecord = {0, 1500, PLGFNC_GROUP_CREATE, m_label, m_label, nullptr, "KEMUIB_TOOLMENU", 0, 12, 0};
        m_nCommands = 1;
    }

private:
    PLG_PLGINFO m_info;
    char m_company[256] = "";
    char m_label[256];
    PLGFNC_COMMANDINFO* m_pRecord;
    int m_nCommands;
};

CMailerFncPlugin s_plugin;

} // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type) *type = PLGTYPE_FUNCTION;
    return &s_plugin;
}
