// The browser's plug-in object: three commands (browse and view, find,
// copy to card), each opening its frame over the window that invoked it.
#include "browser.h"
#include "cardcopy.h"
#include "find.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>

namespace {

HINSTANCE s_instance;

class CNavigatorFncPlugin : public CPFncBase {
public:
    CNavigatorFncPlugin() : m_info(), m_records(), m_pMgr(nullptr)
    {
        for (int i = 0; i < 3; ++i)
            m_pRecords[i] = &m_records[i];
    }

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR* managers, const PLGFNC_CLIENTFUNCPTR*) override
    {
        m_pMgr = managers ? managers->pFunctionPlgMgr : nullptr;
        static const UINT labels[3] = {30100, 20212, 20182};
        for (int i = 0; i < 3; ++i)
            KemGetString(labels[i], m_labels[i]);
        m_info = PLG_PLGINFO();
        m_info.hInstance = BrowserInstance();
        static const int ids[3] = {1900, 380, 360};
        static const int groups[3] = {PLGFNC_GROUP_NONE, PLGFNC_GROUP_FILE, PLGFNC_GROUP_FILE};
        static const char* lists[3] = {nullptr, "KEMUIB_TOOLMENU", "KEMUIB_TOOLMENU"};
        static const int cells[3] = {0, 1, 0};
        static const int images[3] = {0, 24, 23};
        for (int i = 0; i < 3; ++i)
            m_records[i] = {i, ids[i], groups[i], m_labels[i], m_labels[i], nullptr, lists[i], cells[i], images[i], 0};
        return true;
    }
    bool GetPluginInfo(PLG_PLGINFO* info) override
    {
        if (!info)
            return false;
        *info = m_info;
        return true;
    }
    bool GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list) override
    {
        if (!count || !list)
            return false;
        *count = 3;
        *list = m_records;
        return true;
    }
    bool ExecuteCommand(HWND host, int index, int argc, const char** argv, DWORD) override
    {
        if (index == 0) {
            CMainFrame* frame = new CMainFrame;
            // A frame whose window cannot be made deletes itself.
            if (frame->CreateFnpWnd(m_labels[0], host)) {
                frame->SetFunctionPlgMgr(m_pMgr);
                frame->BuildToolMenus();
                ::SetForegroundWindow(frame->m_hWnd);
                return true;
            }
        }
        if (index == 1) {
            CFindFrame* frame = new CFindFrame;
            if (frame->CreateFnpWnd(m_labels[1], host)) {
                CFindFrame::SetCurrent(frame);
                return true;
            }
        }
        if (index == 2) {
            CConvFmtFrame* frame = new CConvFmtFrame;
            if (frame->CreateFnpWnd(m_labels[2], host)) {
                CStringList paths;
                for (int i = 0; i < argc && argv; ++i)
                    if (argv[i])
                        paths.AddTail(argv[i]);
                if (CConvFmtCatalogCtrl* list = frame->GetCardList())
                    list->AddFiles(paths);
                return true;
            }
        }
        KemMessageBox(CWnd::FromHandle(host), BrowserText(10079), nullptr, MB_ICONHAND);
        return false;
    }

private:
    PLG_PLGINFO m_info;
    PLGFNC_COMMANDINFO* m_pRecords[3];
    PLGFNC_COMMANDINFO m_records[3];
    CString m_labels[3];
    CFunctionPlgMgr* m_pMgr;
};

CNavigatorFncPlugin s_plugin;

}  // namespace

HINSTANCE BrowserInstance()
{
    if (!s_instance) {
        HMODULE self = nullptr;
        ::GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                             (LPCSTR)&BrowserInstance, &self);
        s_instance = self;
    }
    return s_instance;
}

CString BrowserText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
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
