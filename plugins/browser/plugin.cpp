// The browser's plug-in object: three commands (browse and view, find,
// copy to card), each opening its frame over the window that invoked it.
#include "browser.h"
#include "cardcopy.h"
#include "find.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include "../common/fnpmodule.h"
#include "../common/fnpplugin.h"

namespace {

// Publishes three fixed commands and opens a new frame window for the one that is invoked. Init
// loads the labels and fills the records, which must happen before the command list is read.
// ExecuteCommand then picks the frame by the command's index and reports failure with a message
// box.
class CNavigatorFncPlugin : public CFnpPluginObject {
public:
    CNavigatorFncPlugin() : m_records(), m_pMgr(nullptr)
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
        PLG_PLGINFO info = PLG_PLGINFO();
        info.hInstance = BrowserInstance();
        SetPluginInfo(info);
        // The ids 380 and 360 are not among the main frame's own rows, so its OnCommand passes
        // them on to the plug-in manager.
        static const int ids[3] = {1900, 380, 360};
        static const int groups[3] = {PLGFNC_GROUP_NONE, PLGFNC_GROUP_FILE, PLGFNC_GROUP_FILE};
        static const char* lists[3] = {nullptr, "KEMUIB_TOOLMENU", "KEMUIB_TOOLMENU"};
        static const int cells[3] = {0, 1, 0};
        static const int images[3] = {0, 24, 23};
        // The records point into m_labels, so the labels must be loaded first and left unchanged
        // afterwards. The index i is the one ExecuteCommand tests.
        for (int i = 0; i < 3; ++i)
            m_records[i] = {i, ids[i], groups[i], m_labels[i], m_labels[i], nullptr, lists[i], cells[i], images[i], 0};
        return true;
    }
    // The three records are the object's own from the start.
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
                // The manager has to be set before the menus are built, or they would hold no
                // plug-in commands.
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
                // The paths are copied into the list because the caller frees argv after the call.
                // Null entries are skipped, and a null argv gives an empty list.
                CStringList paths;
                for (int i = 0; i < argc && argv; ++i)
                    if (argv[i])
                        paths.AddTail(argv[i]);
                if (CConvFmtCatalogCtrl* list = frame->GetCardList())
                    list->AddFiles(paths);
                return true;
            }
        }
        // Reached when a window could not be made and also for an index outside 0 to 2.
        KemMessageBox(CWnd::FromHandle(host), BrowserText(10079), nullptr, MB_ICONHAND);
        return false;
    }

private:
    PLGFNC_COMMANDINFO* m_pRecords[3];
    PLGFNC_COMMANDINFO m_records[3];
    CString m_labels[3];
    CFunctionPlgMgr* m_pMgr;

    // Nothing to rebuild, since Init has already filled the fixed records.
    void BuildCommandInfoList() override {}
};

CNavigatorFncPlugin s_plugin;

}  // namespace

CString BrowserText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

FNP_IMPLEMENT_MODULE(s_plugin, BrowserInstance)
