// The transfer's plug-in object: "From Camera" (1101) and "From Media"
// (1102), each opening the transfer window over the window that invoked
// it, on the camera page or on the media page.
#include "transfer.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include "../common/fnpmodule.h"
#include "../common/fnpplugin.h"

namespace {

const int kCommands = 2;
const int kCommandIds[kCommands] = {1101, 1102};
const UINT kCommandTexts[kCommands] = {20237, 20238};

class CTransferFncPlugin : public CFnpPluginObject {
public:
    CTransferFncPlugin()
    {
        // The drags of the source catalogue carry this format.
        m_nDragFormat = XfrDragFormat();
    }

    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo(TransferInstance(), "");
        BuildCommandInfoList();
        // Without it no storage camera is found; the rest works.
        LoadDeviceSetupFunctions();
        return true;
    }
    bool Exit() override
    {
        FreeCommands();
        for (CString& text : m_texts)
            text.Empty();
        FreeDeviceSetupFunctions();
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
    CString m_texts[kCommands];
    UINT m_nDragFormat;

    void BuildCommandInfoList() override
    {
        PLGFNC_COMMANDINFO commands[kCommands] = {};
        for (int i = 0; i < kCommands; ++i) {
            KemGetString(kCommandTexts[i], m_texts[i]);
            commands[i] = {i, kCommandIds[i], PLGFNC_GROUP_NONE, m_texts[i], m_texts[i], nullptr, nullptr, 0, 0, 0};
        }
        SetCommands(commands, kCommands);
    }
};

CTransferFncPlugin s_plugin;

} // namespace

FNP_IMPLEMENT_MODULE(s_plugin, TransferInstance)
