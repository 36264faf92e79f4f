// The transfer's plug-in object: "From Camera" (1101) and "From Media"
// (1102), each opening the transfer window over the window that invoked
// it, on the camera page or on the media page.
#include "transfer.h"
#include <plgfnc.h>
#include <kemgloss.h>

namespace {

HINSTANCE s_instance;

const int kCommands = 2;
const int kCommandIds[kCommands] = {1101, 1102};
const UINT kCommandTexts[kCommands] = {20237, 20238};

class CTransferFncPlugin : public CPFncBase {
public:
    CTransferFncPlugin() : m_info(), m_pRecords(nullptr), m_nCommands(0)
    {
        // The drags of the source catalogue carry this format.
        m_nDragFormat = XfrDragFormat();
    }
    ~CTransferFncPlugin() override { delete[] m_pRecords; }

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo();
        BuildCommandInfoList();
        // Without it no storage camera is found; the rest works.
        LoadDeviceSetupFunctions();
        return true;
    }
    bool Exit() override
    {
        delete[] m_pRecords;
        m_pRecords = nullptr;
        m_nCommands = 0;
        for (CString& text : m_texts)
            text.Empty();
        FreeDeviceSetupFunctions();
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
        if (!m_pRecords)
            BuildCommandInfoList();
        *count = m_nCommands;
        *list = m_pRecords;
        return true;
    }
    bool ExecuteCommand(HWND host, int index, int, const char**, DWORD) override
    {
        char title[256] = "";
        KemGetString(20557, title, sizeof title);
        title[sizeof title - 1] = 0;
        CMainFrame* frame = new CMainFrame;
        // A frame whose window cannot be made deletes itself; the caller
        // learns that nothing opened.
        if (!frame->CreateFnpWnd(title, host))
            return false;
        CChildView* view = frame->GetSourceView();
        if (!view)
            return false;
        view->SetSource(index == 1 ? XFR_SOURCE_MEDIA : XFR_SOURCE_CAMERA);
        view->ShowSource();
        return true;
    }

private:
    PLG_PLGINFO m_info;
    char m_company[256] = "";
    CString m_texts[kCommands];
    PLGFNC_COMMANDINFO* m_pRecords;
    int m_nCommands;
    UINT m_nDragFormat;

    void InitPluginInfo()
    {
        m_info = PLG_PLGINFO();
        m_info.dwValue[0] = m_info.dwValue[1] = m_info.dwValue[2] = 1;
        KemGetString(20379, m_company, sizeof m_company);
        m_info.lpszMaker = m_company;
        m_info.lpszDescription = "";
        m_info.hInstance = TransferInstance();
    }
    void BuildCommandInfoList()
    {
        delete[] m_pRecords;
        m_pRecords = new PLGFNC_COMMANDINFO[kCommands]();
        for (int i = 0; i < kCommands; ++i) {
            KemGetString(kCommandTexts[i], m_texts[i]);
            m_pRecords[i] = {i, kCommandIds[i], PLGFNC_GROUP_NONE, m_texts[i], m_texts[i], nullptr, nullptr, 0, 0, 0};
        }
        m_nCommands = kCommands;
    }
};

CTransferFncPlugin s_plugin;

} // namespace

HINSTANCE TransferInstance()
{
    if (!s_instance) {
        HMODULE self = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             (LPCSTR)&TransferInstance, &self);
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
