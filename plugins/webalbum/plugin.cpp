// The HTML album's plug-in object: one command, "HTML Album" (1600), opening
// the album frame with the files it is given; and the services the album's
// windows share.
#include "webalbumui.h"

#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <plgfnc.h>
#include <plghub1.h>
#include <shellapi.h>

namespace {

HINSTANCE s_instance;
CPlgSupervisor* s_supervisor;
CMediaImportPlgMgr* s_import;
CMediaExportPlgMgr* s_export;
WEBALBUMMESSAGEPROC s_message;
WEBALBUMOPENPROC s_opener;

void TakeSupervisor()
{
    if (s_supervisor)
        return;
    s_supervisor = CPlgSupervisor::GetInstance();
    if (!s_supervisor)
        return;
    s_supervisor->InitPluginManager();
    s_import = s_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    s_export = s_supervisor->GetMediaExportPlgMgrPtr(INFINITE);
}

class CWebAlbumFncPlugin : public CPFncBase {
public:
    CWebAlbumFncPlugin() : m_info(), m_nCommands(0), m_pRecord(nullptr) {}
    ~CWebAlbumFncPlugin() override { delete m_pRecord; }

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo();
        BuildCommandInfoList();
        ReleaseSupervisor();
        return true;
    }
    bool Exit() override
    {
        delete m_pRecord;
        m_pRecord = nullptr;
        m_nCommands = 0;
        ReleaseSupervisor();
        DeleteWebAlbumWorkFolder();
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
    bool ExecuteCommand(HWND host, int, int count, const char** paths, DWORD) override
    {
        TakeSupervisor();
        CMainFrame* frame = new CMainFrame;
        // A frame whose window cannot be made deletes itself.
        if (!frame->CreateFnpWnd(m_strName, host))
            return false;
        if (!frame->GetCanvas())
            return false;
        frame->AddCommandFiles(count, paths);
        return true;
    }

    void InitPluginInfo()
    {
        m_info = PLG_PLGINFO();
        m_info.dwValue[0] = m_info.dwValue[1] = m_info.dwValue[2] = 1;
        KemGetString(20379, m_company, sizeof m_company);
        m_info.lpszMaker = m_company;
        m_info.lpszDescription = "Function Plug-in";
        m_info.hInstance = WebAlbumInstance();
    }
    void BuildCommandInfoList()
    {
        m_strName = WebAlbumText(20258);
        delete m_pRecord;
        m_pRecord = new PLGFNC_COMMANDINFO();
        *m_pRecord = {0, 1600, PLGFNC_GROUP_CREATE, m_strName, m_strName, nullptr, "KEMUIB_TOOLMENU", 0, 13, 0};
        m_nCommands = 1;
    }
    static void ReleaseSupervisor()
    {
        if (s_supervisor) {
            s_supervisor->Release();
            s_supervisor = nullptr;
            s_import = nullptr;
            s_export = nullptr;
        }
    }

private:
    PLG_PLGINFO m_info;
    char m_company[256] = "";
    int m_nCommands;
    PLGFNC_COMMANDINFO* m_pRecord;
    CString m_strName;
};

CWebAlbumFncPlugin s_plugin;

}  // namespace

extern "C" __declspec(dllexport) CPBase* GetInstance(PLG_PLGTYPE* type)
{
    if (type)
        *type = PLGTYPE_FUNCTION;
    return &s_plugin;
}

HINSTANCE WebAlbumInstance()
{
    if (!s_instance) {
        HMODULE self = nullptr;
        GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           (LPCSTR)&WebAlbumInstance, &self);
        s_instance = self;
    }
    return s_instance;
}

CString WebAlbumText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

CMediaImportPlgMgr* WebAlbumImportMgr()
{
    TakeSupervisor();
    return s_import;
}

CMediaExportPlgMgr* WebAlbumExportMgr()
{
    TakeSupervisor();
    return s_export;
}

void SetWebAlbumMessageBox(WEBALBUMMESSAGEPROC proc)
{
    s_message = proc;
}

int WebAlbumMessage(CWnd* owner, const char* text, UINT style)
{
    if (s_message)
        return s_message(owner, text, style);
    return KemMessageBox(owner, text, nullptr, style);
}

void SetWebAlbumOpener(WEBALBUMOPENPROC proc)
{
    s_opener = proc;
}

BOOL WebAlbumOpen(const char* path, int show)
{
    if (s_opener)
        return s_opener(path, show);
    return (INT_PTR)ShellExecuteA(nullptr, "open", path, nullptr, nullptr, show) > 32;
}

const DLGTEMPLATE* WebAlbumDialogForm()
{
    static struct {
        DLGTEMPLATE form;
        WORD menu, windowClass, title;
    } form = {{DS_MODALFRAME | WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    return &form.form;
}
