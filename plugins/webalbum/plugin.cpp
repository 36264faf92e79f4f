// The HTML album's plug-in object: one command, "HTML Album" (1600), opening
// the album frame with the files it is given; and the services the album's
// windows share.
#include "webalbumui.h"

#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <plgfnc.h>
#include <plghub1.h>
#include <shellapi.h>
#include "../common/fnpmodule.h"
#include "../common/fnpplugin.h"

namespace {

// Shares one plug-in supervisor, with its import and export managers, among the album's windows.
// It is taken at the first command or manager request and given back in Init and Exit. A command
// creates a frame window and hands it the files. Messages and file opening go through replaceable
// procedures and fall back to the standard message box and the shell when none is set.
CPlgSupervisor* s_supervisor;
CMediaImportPlgMgr* s_import;
CMediaExportPlgMgr* s_export;
WEBALBUMMESSAGEPROC s_message;
WEBALBUMOPENPROC s_opener;

void TakeSupervisor()
{
    // Repeated calls cost nothing once a supervisor is held. If none can be had, the managers stay
    // null and the next call tries again.
    if (s_supervisor)
        return;
    s_supervisor = CPlgSupervisor::GetInstance();
    if (!s_supervisor)
        return;
    s_supervisor->InitPluginManager();
    s_import = s_supervisor->GetMediaImportPlgMgrPtr(INFINITE);
    s_export = s_supervisor->GetMediaExportPlgMgrPtr(INFINITE);
}

class CWebAlbumFncPlugin : public CFnpPluginObject {
public:
    bool Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*) override
    {
        InitPluginInfo(WebAlbumInstance(), "Function Plug-in");
        BuildCommandInfoList();
        ReleaseSupervisor();
        return true;
    }
    bool Exit() override
    {
        FreeCommands();
        ReleaseSupervisor();
        DeleteWebAlbumWorkFolder();
        return true;
    }
    bool ExecuteCommand(HWND host, int, int count, const char** paths, DWORD) override
    {
        TakeSupervisor();
        CMainFrame* frame = new CMainFrame;
        // A frame whose window cannot be made deletes itself.
        if (!frame->CreateFnpWnd(m_strName, host))
            return false;
        // The frame has its window by now and is not deleted here, even when the command fails for
        // want of a canvas.
        if (!frame->GetCanvas())
            return false;
        frame->AddCommandFiles(count, paths);
        return true;
    }

    static void ReleaseSupervisor()
    {
        if (s_supervisor) {
            s_supervisor->Release();
            s_supervisor = nullptr;
            // The managers came from the released supervisor, so they are cleared with it; the
            // next request fetches new ones.
            s_import = nullptr;
            s_export = nullptr;
        }
    }

private:
    CString m_strName;

    void BuildCommandInfoList() override
    {
        // Kept as a member because ExecuteCommand passes it on when it creates the frame.
        m_strName = WebAlbumText(20258);
        const PLGFNC_COMMANDINFO command = {0, 1600, PLGFNC_GROUP_CREATE, m_strName, m_strName,
                                            nullptr, "KEMUIB_TOOLMENU", 0, 13, 0};
        SetCommands(&command, 1);
    }
};

CWebAlbumFncPlugin s_plugin;

}  // namespace

FNP_IMPLEMENT_GETINSTANCE(s_plugin)

FNP_IMPLEMENT_INSTANCE(WebAlbumInstance)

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
    // ShellExecute reports success as a value above 32; smaller values are error codes.
    return (INT_PTR)ShellExecuteA(nullptr, "open", path, nullptr, nullptr, show) > 32;
}

const DLGTEMPLATE* WebAlbumDialogForm()
{
    // Static, so the returned pointer stays valid after the call. The three zero words that must
    // follow a DLGTEMPLATE mean no menu, the default dialog class and an empty title; the form has
    // no controls.
    static struct {
        DLGTEMPLATE form;
        WORD menu, windowClass, title;
    } form = {{DS_MODALFRAME | WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU, 0, 0, 0, 0, 160, 60}, 0, 0, 0};
    return &form.form;
}
