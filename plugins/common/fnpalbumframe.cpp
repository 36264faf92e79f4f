/*
 * Builds an album frame's client area and serves its tool menu and common commands.
 * FnpCreateAlbumClient works from the outside in, since each window needs its parent: the pane
 * fills the frame, the splitter goes into the pane, the two views into the splitter, and the
 * settings pane into the pane as well. The menu functions read the bar's current state and write
 * only a difference.
 */
#include "fnpalbumframe.h"
#include <kemuifrw/about.h>
#include <kemuifrw/catalog.h>
#include <kemuifrw/global.h>
#include <commctrl.h>
#include <kemdefs.h>
#include <kemlwapi.h>

BOOL FnpCreateAlbumClient(CWnd* frame, CFnpAlbumClientPane* pane, CKemFnpSplitterWnd& splitter, CKemPaneWnd& settings,
                          const FnpAlbumClientLayout& layout)
{
    const DWORD child = WS_CHILD | WS_VISIBLE;
    CRect client;
    frame->GetClientRect(&client);
    LPCSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    if (!pane->CreateEx(0, cls, "", child | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, client, frame, layout.paneId))
        return FALSE;
    int least = layout.albumMinWidth;
    splitter.SetColMinWidth(0, least);
    splitter.SetColMinWidth(1, 350);
    if (!splitter.CreateStatic(pane, 1, 2, child, AFX_IDW_PANE_FIRST) ||
        !splitter.CreateView(0, 0, layout.album, CSize(250, 0), nullptr) ||
        !splitter.CreateView(0, 1, layout.view, CSize(768, 0), nullptr))
        return FALSE;
    // The default left width is raised to the least: with a least of 200, a default of 150 gives
    // 200 and 300 stays 300.
    int left = CKemFnpSplitterWnd::GetDefaultLeftWidth();
    splitter.SetColumnInfo(0, left >= least ? left : least, least);
    splitter.SetColumnInfo(1, 350, 350);
    if (!settings.CreateKem(CRect(0, 0, 10, 10), pane, (UINT)-1, child))
        return FALSE;
    pane->SetChildren(&splitter, &settings);
    pane->UpdateWindow();
    return TRUE;
}

void FnpEnableToolMenuItem(CKemToolBar& bar, int item, BOOL enable)
{
    if (!bar.GetSafeHwnd())
        return;
    UINT state = bar.GetMenuState(item);
    // -1 has every bit set, so it must be caught before the masking below takes it for a state.
    if (state == (UINT)-1)
        return;
    UINT wanted = enable ? (state & ~MF_GRAYED) : (state | MF_GRAYED);
    if (wanted != state)
        bar.ModifyMenu(item, 0x01, wanted, 0, nullptr, nullptr, 0);
}

void FnpUpdatePropertiesItem(CKemToolBar& bar, int selected, const NMHDR* header)
{
    if (!header || !bar.GetSafeHwnd())
        return;
    // On a kill-focus notice the catalogue is losing the focus, so the bar is tested instead;
    // Properties stays enabled when the focus went there.
    HWND focusOwner = header->code == (UINT)NM_KILLFOCUS ? bar.GetSafeHwnd() : header->hwndFrom;
    FnpEnableToolMenuItem(bar, 0, selected == 1 && ::GetFocus() == focusOwner);
}

void FnpShowAlbumProperties(CKemThumbnailPaneWnd* album)
{
    if (album && album->GetCatalog())
        album->GetCatalog()->DoManualOperate(KEM_CATOP_PROPERTY);
}

BOOL FnpAlbumFrameCommand(CWnd* frame, UINT id, const FnpAlbumFrameIds& ids, DWORD helpTopic, FnpOpenProc open)
{
    if (id == ids.close) {
        // Posted, not sent, so this command returns before the frame handles the close.
        frame->PostMessage(WM_CLOSE);
    } else if (id == ids.index) {
        KemHelp(frame->m_hWnd, helpTopic);
    } else if (id == ids.website) {
        CString address;
        if (KemGetFolderPath(KEM_FOLDER_WEB_PAGE, address))
            FnpOpenWebAddress(address, open);
    } else if (id == ids.about) {
        CKemAboutWnd::CreateAboutWnd(frame);
    } else {
        return FALSE;
    }
    return TRUE;
}
