// The plumbing of the function plug-ins' frames that show an album pane
// beside a working view and a settings pane (slide show, HTML album; the
// e-mail frame uses the menu and catalogue parts): the client pane holding
// the splitter and the settings pane, the tool menu's item states, the
// album's Properties, and the web page command.
#ifndef FNP_FNPALBUMFRAME_H
#define FNP_FNPALBUMFRAME_H

#include <kemuifrw/frame.h>
#include <kemuifrw/thumbpane.h>
#include <kemuictl/menubar.h>
#include <fnpframe.h>
#include <fnputil.h>
#include <toolmenu.h>

// A client pane whose two children, the splitter (left) and the settings
// pane (right), are given with SetChildren once they are made.
class CFnpAlbumClientPane : public CKemFnpPaneWnd {
public:
    BOOL GetChildren(CWnd** left, CWnd** right) override
    {
        *left = *right = nullptr;
        return TRUE;
    }
};

// How FnpCreateAlbumClient lays out a frame's client: the pane's id, the
// album column's least width (the view column keeps 350) and the classes
// of the album (left) and the working view (right).
struct FnpAlbumClientLayout {
    UINT paneId;
    int albumMinWidth;
    CRuntimeClass* album;
    CRuntimeClass* view;
};

// Makes `pane` over the frame's client area, the splitter in it with the
// album and the view (the album as wide as last time, at least its least
// width), and the settings pane, and gives the pane its two children.
// FALSE when a window cannot be made.
BOOL FnpCreateAlbumClient(CWnd* frame, CFnpAlbumClientPane* pane, CKemFnpSplitterWnd& splitter, CKemPaneWnd& settings,
                          const FnpAlbumClientLayout& layout);

// The pane in the splitter's column (one row) when it is a Pane (or of a
// class derived from it); null before the splitter exists.
template <class Pane>
Pane* FnpSplitterPane(CKemFnpSplitterWnd& splitter, int column)
{
    return splitter.GetSafeHwnd() ? dynamic_cast<Pane*>(splitter.GetPane(0, column)) : nullptr;
}

// The start of a settings or view pane's window procedure (Base, its
// class's base): WM_CREATE runs Base's creation, then the pane's `create`
// (-1 fails the creation); WM_SIZE runs Base's, then the pane's `size` with
// the new client size. TRUE, with *result, for those two messages.
template <class Base, class Pane>
BOOL FnpPaneCreateAndSize(Pane* pane, UINT message, WPARAM wParam, LPARAM lParam, int (Pane::*create)(),
                          void (Pane::*size)(int, int), LRESULT* result)
{
    switch (message) {
    case WM_CREATE:
        *result = pane->Base::WindowProc(message, wParam, lParam);
        if (*result != -1)
            *result = (pane->*create)();
        return TRUE;
    case WM_SIZE:
        *result = pane->Base::WindowProc(message, wParam, lParam);
        (pane->*size)(LOWORD(lParam), HIWORD(lParam));
        return TRUE;
    }
    return FALSE;
}

// Enables or greys the tool menu's item (counted from 0); nothing while the
// bar or the item does not exist.
void FnpEnableToolMenuItem(CKemToolBar& bar, int item, BOOL enable);

// Properties (item 0) after a catalogue notice: enabled only when exactly
// one item is selected and the focus is on the catalogue (after a
// kill-focus notice: on the bar). Nothing without a notice or a bar.
void FnpUpdatePropertiesItem(CKemToolBar& bar, int selected, const NMHDR* header);

// The album's Properties command: the catalogue's property operation.
void FnpShowAlbumProperties(CKemThumbnailPaneWnd* album);

// Close and the Help menu's Index, Website (the web page setting, through
// FnpOpenWebAddress with `open`) and About of an album frame: TRUE when `id`
// is one of them (and it ran).
struct FnpAlbumFrameIds {
    UINT close, index, website, about;
};
BOOL FnpAlbumFrameCommand(CWnd* frame, UINT id, const FnpAlbumFrameIds& ids, DWORD helpTopic,
                          FnpOpenProc open = nullptr);

// The start of an album frame's window procedure: WM_CREATE runs the
// function frame's creation, then `create` (menus and client; -1 fails the
// creation); WM_GETMINMAXINFO keeps the function frames' least tracking
// size. TRUE, with *result, for those two messages.
template <class Frame>
BOOL FnpAlbumFrameMessage(Frame* frame, UINT message, WPARAM wParam, LPARAM lParam, int (Frame::*create)(),
                          LRESULT* result)
{
    switch (message) {
    case WM_CREATE:
        *result = frame->CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        if (*result != -1)
            *result = (frame->*create)();
        return TRUE;
    case WM_GETMINMAXINFO:
        *result = frame->CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        ((MINMAXINFO*)lParam)->ptMinTrackSize = CPoint(KEM_FNPWND_MINCX, KEM_FNPWND_MINCY);
        return TRUE;
    }
    return FALSE;
}

// An album pane's WM_NOTIFY: a selection or focus notice of its catalogue
// goes to the frame the pane sits in (`update` with the selected count).
template <class Frame>
void FnpForwardCatalogNotice(CKemThumbnailPaneWnd* album, LPARAM lParam, void (Frame::*update)(int, NMHDR*))
{
    NMHDR* header = (NMHDR*)lParam;
    CKemThumbnailCatalogCtrl* catalog = album->GetCatalog();
    if (IsCatalogSelectionNotice(header, catalog))
        if (Frame* frame = FnpFrameOf<Frame>(album))
            (frame->*update)((int)catalog->GetSelectedCount(), header);
}

#endif
