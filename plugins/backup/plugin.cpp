// The backup's plug-in object: one command, "Backup" (1200), opening the
// backup window over the window that invoked it.
#include "backup.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>

namespace {

HINSTANCE s_instance;

class CArchiveFncPlugin : public CPFncBase {
public:
    CArchiveFncPlugin() : m_info(), m_pRecord(nullptr), m_nCommands(0) {}
    ~CArchiveFncPlugin() override { delete m_pRecord; }

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo();
        BuildCommandInfoList();
        return true;
    }
    bool Exit() override
    {
        delete m_pRecord;
        m_pRecord = nullptr;
        m_nCommands = 0;
        m_strLabel.Empty();
        return true;
    }
    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info)
            return false;
        *info = m_info;
        return true;
    }
    bool ShowPluginDialog(HWND) override { return false; }
    bool GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list) override
    {
        if (!count || !list)
            return false;
        if (!m_pRecord)
            BuildCommandInfoList();
        *count = m_nCommands;
        *list = m_pRecord;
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

    void InitPluginInfo()
    {
        m_info = PLG_PLGINFO();
        m_info.dwValue[0] = m_info.dwValue[1] = m_info.dwValue[2] = 1;
        KemGetString(20379, m_company, sizeof m_company);
        m_info.lpszMaker = m_company;
        m_info.lpszDescription = "";
        m_info.hInstance = BackupInstance();
    }
    void BuildCommandInfoList()
    {
        KemGetString(20037, m_strLabel);
        delete m_pRecord;
        m_pRecord = new PLGFNC_COMMANDINFO();
        *m_pRecord = {0, 1200, PLGFNC_GROUP_NONE, m_strLabel, m_strLabel, nullptr, nullptr, 0, 0, 0};
        m_nCommands = 1;
    }

private:
    PLG_PLGINFO m_info;
    char m_company[256] = "";
    CString m_strLabel;
    PLGFNC_COMMANDINFO* m_pRecord;
    int m_nCommands;
};

CArchiveFncPlugin s_plugin;

} // namespace

HINSTANCE BackupInstance()
{
    if (!s_instance) {
        HMODULE self = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             (LPCSTR)&BackupInstance, &self);
        s_instance = self;
    }
    return s_instance;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        s_instance = instance;
    return TRUE;
}

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLGTYPE_FUNCTION;
    return &s_plugin;
}
