// The Help menu of a function plug-in's frame (backup, camera transfer):
// "Index", the web page and "About" below the tool bar's Help button, and
// what its web page and About commands do. Headers only.
#ifndef FNPHELPMENU_H
#define FNPHELPMENU_H

#include <classlib/cstring.h>
#include <kemdefs.h>
#include <kemlwapi.h>
#include <kemuictl/defs.h>
#include <kemuifrw/about.h>
#include <kemuifrw/global.h>
#include "fnputil.h"

enum { FNP_ID_HELP_MENU = 106, FNP_ID_WEBPAGE = 107, FNP_ID_INDEX = 108, FNP_ID_ABOUT = 109 };

// The menu at `position` of the frame's tool bar, its texts from the
// module's glossary (`text`).
template <class ToolBar>
void FnpInsertHelpMenu(ToolBar& bar, UINT position, CString (*text)(UINT))
{
    tagKemImageList images = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    tagKemImageList rows = {nullptr, "KEMUIB_TOOLMENU", 0, 0};
    bar.InsertMenu(position, 0x4010, FNP_ID_HELP_MENU, text(20255), &images, 6);
    bar.AppendMenuItem(position, 0, FNP_ID_INDEX, text(20275), &rows, 26);
    bar.AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
    bar.AppendMenuItem(position, 0, FNP_ID_WEBPAGE, text(20381), &rows, 27);
    bar.AppendMenuItem(position, 0, 0, nullptr, nullptr, 0);
    bar.AppendMenuItem(position, 0, FNP_ID_ABOUT, text(20004), &rows, 29);
}

// The web page and About commands of `frame`; FALSE for any other command.
inline BOOL FnpHelpMenuCommand(CWnd* frame, UINT id)
{
    if (id == FNP_ID_WEBPAGE) {
        CString address;
        if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address))
            FnpOpenWebAddress(address);
        return TRUE;
    }
    if (id == FNP_ID_ABOUT) {
        CKemAboutWnd::CreateAboutWnd(frame);
        return TRUE;
    }
    return FALSE;
}

#endif
