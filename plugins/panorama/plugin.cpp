// The panorama plug-in object: "Auto Panorama" (1300) and "Free Stitch
// Panorama" (1400), each opening its own frame over the window that invoked
// it.
#include "panorama.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include "../common/fnpmodule.h"

namespace {

// One static object answers the host. Init loads the captions and fills a two-entry command table,
// GetCommandInfoList hands that table out, and ExecuteCommand turns an index and a list of file
// names into a new frame. The table and its captions live in the object's own members.
CPanoramaFncPlugin s_plugin;

}  // namespace

CPanoramaFncPlugin::CPanoramaFncPlugin() : m_info(), m_commands()
{
    // Both entries point into the contiguous m_commands array, so m_pList[0] also serves as the
    // start of the whole table.
    m_pList[0] = &m_commands[0];
    m_pList[1] = &m_commands[1];
}

bool CPanoramaFncPlugin::Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR*, const PLGFNC_CLIENTFUNCPTR*)
{
    KemGetString(20398, m_strAuto);
    KemGetString(20235, m_strFree);
    m_info = PLG_PLGINFO();
    m_info.hInstance = PanoramaInstance();
    // The captions must be loaded before this point. The order of the records has to match the
    // index tests in ExecuteCommand.
    m_commands[0] = {0, 1300, PLGFNC_GROUP_CREATE, m_strAuto, m_strAuto, nullptr, "KEMUIB_TOOLMENU", 0, 16, 0};
    m_commands[1] = {1, 1400, PLGFNC_GROUP_CREATE, m_strFree, m_strFree, nullptr, "KEMUIB_TOOLMENU", 0, 15, 0};
    return true;
}

bool CPanoramaFncPlugin::Exit()
{
    return true;
}

bool CPanoramaFncPlugin::GetPluginInfo(PLG_PLGINFO* info)
{
    if (!info)
        return false;
    *info = m_info;
    return true;
}

bool CPanoramaFncPlugin::ShowPluginDialog(HWND)
{
    return false;
}

bool CPanoramaFncPlugin::GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list)
{
    if (!count || !list)
        return false;
    // The constructor zeroes the table, so a zero command ID means Init has not run. Init ignores
    // its arguments, so nulls will do.
    if (m_commands[0].nCommandID == 0)
        Init(nullptr, nullptr, nullptr);
    *count = 2;
    *list = m_pList[0];
    return true;
}

bool CPanoramaFncPlugin::ExecuteCommand(HWND host, int index, int argc, const char** argv, DWORD)
{
    CKemWaitCursor wait;
    CStringArray files;
    for (int i = 0; argv && i < argc; ++i)
        if (argv[i])
            files.Add(argv[i]);
    if (index == 0) {
        // The window is created first in the test below; when that fails, the rest is skipped and
        // the deleted frame is not touched.
        CPanoFrame* frame = new CPanoFrame;
        // A frame whose window cannot be made deletes itself.
        if (frame->CreateFnpWnd(PanoText(20398), host) && frame->m_pSourcePane && files.GetSize() > 0)
            frame->m_pSourcePane->m_wndStrip.AddFiles(files);
    } else if (index == 1) {
        CStitchFrame* frame = new CStitchFrame;
        if (frame->CreateFnpWnd(PanoText(20235), host) && frame->GetArrangeCanvas() && files.GetSize() > 0)
            frame->GetArrangeCanvas()->AddFiles(files, 0, 0);
    }
    return true;
}

FNP_IMPLEMENT_GETINSTANCE(s_plugin)
