// The print plug-in object: seven functions (six print functions and the
// wallpaper), each opening its own frame over the window that invoked it.
#include "plugin.h"
#include "photomode.h"
#include "indexmode.h"
#include "tmplmodes.h"
#include <plgfnc.h>
#include <kemgloss.h>
#include <kemuifrw/global.h>
#include <classlib/printdlg.h>
#include <commdlg.h>
#include <stdlib.h>
#include <string.h>
#include "../common/fnpmodule.h"

namespace {

const int kLabelSize = 64;

// One command of the plug-in: its id, group, label string ids and image. A row's position in
// kFunctions is the index that ExecuteCommand and CreateFunctionFrame work with, so the rows and
// the cases of that switch must keep the same order.
struct Function {
    int nCommandID;
    int nGroup;
    UINT nShortLabel;
    UINT nLongLabel;
    int nImageIndex;
};
const Function kFunctions[CHardcopyFncPlugin::kCommandCount] = {
    {1001, PLGFNC_GROUP_PRINT, 20405, 20406, 39},   // Photo Print
    {1002, PLGFNC_GROUP_PRINT, 20276, 20277, 40},   // Index Print
    {1003, PLGFNC_GROUP_PRINT, 20069, 20067, 41},   // Calendar Print
    {1004, PLGFNC_GROUP_PRINT, 20415, 20416, 42},   // Postcard Print
    {1005, PLGFNC_GROUP_PRINT, 20015, 20018, 43},   // Album Print
    {1006, PLGFNC_GROUP_PRINT, 20104, 20105, 44},   // Contact Sheet Print
    {1800, PLGFNC_GROUP_CREATE, 20589, 20589, 17},  // Wallpaper
};
// The wallpaper's row in kFunctions. It must move with that row, since it both exempts the
// function from the printer check and selects its frame.
const int kWallpaper = 6;

CHardcopyFncPlugin s_plugin;

}  // namespace

CHardcopyFncPlugin::CHardcopyFncPlugin() : m_info(), m_nCommands(0), m_pCommands(nullptr), m_pMgr(nullptr) {}

CHardcopyFncPlugin::~CHardcopyFncPlugin()
{
    FreeCommandInfoList();
}

// Keeps just the function manager, which ExecuteCommand later hands to each frame; without
// `managers` it stays null.
bool CHardcopyFncPlugin::Init(const PLG_CLIENTINFO*, const PLGFNC_CLIENTMGRPTR* managers,
                              const PLGFNC_CLIENTFUNCPTR*)
{
    InitPluginInfo();
    m_pMgr = managers ? managers->pFunctionPlgMgr : nullptr;
    return true;
}

bool CHardcopyFncPlugin::Exit()
{
    FreeCommandInfoList();
    return true;
}

bool CHardcopyFncPlugin::GetPluginInfo(PLG_PLGINFO* info)
{
    if (!info)
        return false;
    *info = m_info;
    return true;
}

bool CHardcopyFncPlugin::ShowPluginDialog(HWND)
{
    return false;
}

// Every call with valid pointers rebuilds the list and frees the previous one. The table and its
// labels stay the property of this object, so a caller's pointers go stale at the next such call,
// at Exit and at destruction.
bool CHardcopyFncPlugin::GetCommandInfoList(int* count, PLGFNC_COMMANDINFO** list)
{
    if (!count || !list || !BuildCommandInfoList())
        return false;
    *count = m_nCommands;
    *list = m_pCommands;
    return true;
}

bool CHardcopyFncPlugin::ExecuteCommand(HWND host, int index, int count, const char** paths, DWORD)
{
    if (index < 0 || index >= kCommandCount)
        return false;
    // The wallpaper needs no printer; every other function stops here with a message when there is
    // no default one.
    if (index != kWallpaper && !HasDefaultPrinter()) {
        CString text;
        KemGetString(10045, text);
        KemMessageBox(CWnd::FromHandle(host), text, nullptr, MB_ICONSTOP);
        return false;
    }
    char title[kLabelSize];
    if (KemGetString(kFunctions[index].nLongLabel, title, sizeof title) <= 0)
        return false;
    // A frame that cannot be opened is no success: the caller learns it.
    CMainFrame* frame = CreateFunctionFrame(index);
    if (!frame)
        return false;
    if (!frame->CreateFnpWnd(title, host))
        return false;  // the frame deleted itself
    // Reached only with an open window, so the manager and the files never go to a frame that has
    // deleted itself.
    frame->SetFunctionPlgMgr(m_pMgr);
    frame->OpenFiles(count, paths);
    return true;
}

CMainFrame* CHardcopyFncPlugin::CreateFunctionFrame(int index)
{
    // The frames of the print modes and the wallpaper come with their modes.
    switch (index) {
    case 0: return new CPhotoMainFrame;
    case 1: return new CIndexMainFrame;
    case 2: return new CCalMainFrame;
    case 3: return new CCardMainFrame;
    case 4: return new CAlbumMainFrame;
    case 5: return new CContactMainFrame;
    case kWallpaper: return new CWallpaperMainFrame;
    }
    return nullptr;
}

void CHardcopyFncPlugin::InitPluginInfo()
{
    m_info = PLG_PLGINFO();
    m_info.dwValue[0] = m_info.dwValue[1] = m_info.dwValue[2] = 1;
    m_info.lpszDescription = "Print & Wallpaper Function Plug-in";
    m_info.lpszMaker = "NORVANE ZEZARER CO,.LTD.";
    m_info.hInstance = HardcopyInstance();
}

// The arrays hold plain pointers, so RemoveAll alone would leak the label buffers; each is freed
// first. Resetting the table pointer and the count lets Exit, the destructor and a rebuild call
// this in any order, even on an empty list.
void CHardcopyFncPlugin::FreeCommandInfoList()
{
    for (INT_PTR i = 0; i < m_shortLabels.GetSize(); ++i)
        free(m_shortLabels[i]);
    for (INT_PTR i = 0; i < m_longLabels.GetSize(); ++i)
        free(m_longLabels[i]);
    m_shortLabels.RemoveAll();
    m_longLabels.RemoveAll();
    free(m_pCommands);
    m_pCommands = nullptr;
    m_nCommands = 0;
}

// Works in two passes: first all labels, then the table that points at them. Any failed allocation
// frees everything built so far, which leaves a null table and a count of 0 rather than a partial
// list.
bool CHardcopyFncPlugin::BuildCommandInfoList()
{
    FreeCommandInfoList();
    for (int i = 0; i < kCommandCount; ++i) {
        // The zeroed buffer leaves an empty, terminated label should the string lookup write
        // nothing.
        char* shortLabel = (char*)calloc(kLabelSize, 1);
        char* longLabel = (char*)calloc(kLabelSize, 1);
        if (!shortLabel || !longLabel) {
            // This pair is not in the arrays yet, so FreeCommandInfoList would miss it; free
            // accepts whichever pointer is null.
            free(shortLabel);
            free(longLabel);
            FreeCommandInfoList();
            return false;
        }
        KemGetString(kFunctions[i].nShortLabel, shortLabel, kLabelSize);
        KemGetString(kFunctions[i].nLongLabel, longLabel, kLabelSize);
        m_shortLabels.SetAtGrow(i, shortLabel);
        m_longLabels.SetAtGrow(i, longLabel);
    }
    m_pCommands = (PLGFNC_COMMANDINFO*)calloc(kCommandCount, sizeof(PLGFNC_COMMANDINFO));
    if (!m_pCommands) {
        FreeCommandInfoList();
        return false;
    }
    for (int i = 0; i < kCommandCount; ++i) {
        const Function& f = kFunctions[i];
        // The entry borrows the label buffers instead of copying them, so table and labels must be
        // freed together.
        m_pCommands[i] = {i, f.nCommandID, f.nGroup, (const char*)m_shortLabels[i], (const char*)m_longLabels[i],
                          nullptr, "KEMUIB_TOOLMENU", 0, f.nImageIndex, 0};
    }
    m_nCommands = kCommandCount;
    return true;
}

bool CHardcopyFncPlugin::HasDefaultPrinter()
{
    // The system's default printer, asked without showing anything.
    PRINTDLGA dialog = {};
    dialog.lStructSize = sizeof dialog;
    // PD_RETURNDEFAULT fills the structure without a dialog, and requires hDevMode and hDevNames
    // to be null on entry, which the zeroed structure ensures.
    dialog.Flags = PD_RETURNDEFAULT | PD_ALLPAGES | PD_USEDEVMODECOPIESANDCOLLATE | PD_NOPAGENUMS |
                   PD_HIDEPRINTTOFILE | PD_NOSELECTION;
    BOOL found = PrintDlgA(&dialog);
    if (dialog.hDC)
        DeleteDC(dialog.hDC);
    // PrintDlg allocates these global blocks and leaves them to the caller, so they are freed
    // whatever the answer was.
    if (dialog.hDevNames)
        GlobalFree(dialog.hDevNames);
    if (dialog.hDevMode)
        GlobalFree(dialog.hDevMode);
    return found != FALSE;
}

FNP_IMPLEMENT_MODULE(s_plugin, HardcopyInstance)
