// The transfer window's frame: the splitter with the source view and the
// destination pane, "Properties" and the Help menu.
#include "transfer.h"
#include <fnphelpmenu.h>
#include <fnputil.h>
#include <kemlwapi.h>
#include <kemdefs.h>
#include <kemuictl/calendar.h>
#include <kemuictl/draw.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>
#include <kemuifrw/selectfolder.h>

// Builds the transfer window around a two-pane splitter, the source view on the left and the
// destination pane on the right, and carries messages between them. WM_XFR_HASITEMS sets the
// transfer button and "Properties"; album deletes and renames go to the view shown in the
// destination pane, with the media catalogue's folder monitor closed meanwhile. The pane getters
// give null while a pane is not there, so their callers test the result. Message boxes, album
// creation and folder browsing go through the free functions at the top, which call a replacement
// when one has been set.
IMPLEMENT_DYNCREATE(CMainFrame, CKemFnpFrameWnd)

namespace {

enum { ID_PROPERTIES = 100 };

// Null at the start, and null means the real dialog; setting null again brings the dialog back.
XfrMessageBoxFn s_messageBox;
XfrCreateAlbumFn s_createAlbum;
XfrBrowseFn s_browse;

} // namespace

void SetTransferMessageBox(XfrMessageBoxFn fn) { s_messageBox = fn; }
void SetTransferCreateAlbum(XfrCreateAlbumFn fn) { s_createAlbum = fn; }
void SetTransferBrowse(XfrBrowseFn fn) { s_browse = fn; }

BOOL XfrBrowseFolder(CWnd* owner, const CString& start, CString& chosen)
{
    if (s_browse)
        return s_browse(owner, start, chosen);
    // A card or any folder: the folder tab.
    CKemSelectFolderDlg dialog(start, KEM_SELFOLDER_FOLDER, owner);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    // OK without a usable path counts as a cancel, so TRUE from the dialog comes with a non-empty
    // folder. A replacement's answer is passed on unchecked.
    return dialog.GetFolderPath(chosen) && !chosen.IsEmpty();
}

int XfrMessageBox(CWnd* owner, const CString& text, UINT style)
{
    if (s_messageBox)
        return s_messageBox(owner, text, style);
    return KemMessageBox(owner, text, nullptr, style);
}

BOOL XfrCreateAlbum(CWnd* owner, const CString& group, CString& created)
{
    if (s_createAlbum)
        return s_createAlbum(owner, group, created);
    CKemCreateAlbumDlg dialog(owner);
    dialog.SetAlbumCreateMode(0, 1);
    if (dialog.DoModal(1, group) != IDOK)
        return FALSE;
    return dialog.GetCreatedFolderName(created);
}

BOOL IsTransferDateValid(int year, int month, int day)
{
    // The month is tested before DaysInMonth is called, so that call sees only 1 to 12. With 28
    // days given for February 2023, the 29th fails, and so does any day in 2051.
    return year >= 1970 && year <= 2050 && month >= 1 && month <= 12 && day >= 1 &&
           day <= DaysInMonth(year, month);
}

CMainFrame::CMainFrame()
{
    int s = KemGetSystemMetrics(SM_CXVSCROLL);
    m_wndSplitter.SetColMinWidth(0, 150);
    // The same sum as the right column's width in OnCreateClient, so change both together. With a
    // scroll bar of 17 pixels it is 17 + GetCalenderWidth(203) + 158.
    m_wndSplitter.SetColMinWidth(1, s + CKemDrawCalendar::GetCalenderWidth(220 - s) + 158);
}

CMainFrame::~CMainFrame() {}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*)
{
    int s = KemGetSystemMetrics(SM_CXVSCROLL);
    int right = s + CKemDrawCalendar::GetCalenderWidth(220 - s) + 158;
    // The transfer window opens with its own widths and keeps none.
    const int left = 250;
    m_wndSplitter.EnableRegisterDefaultWidth(FALSE);
    // The splitter's window has to exist before views can go into its cells; the chain stops at
    // the first step that fails.
    if (!m_wndSplitter.CreateStatic(this, 1, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST) ||
        !m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CChildView), CSize(left, 0), nullptr) ||
        !m_wndSplitter.CreateView(0, 1, RUNTIME_CLASS(CRightPane), CSize(right, 0), nullptr))
        return FALSE;
    m_wndSplitter.SetColumnInfo(0, left, 150);
    m_wndSplitter.SetColumnInfo(1, right, right);
    // Done after both views exist. Without the source the pane's OnTransfer finds no catalogue and
    // returns without starting anything.
    if (CRightPane* pane = GetRightPane())
        pane->SetSource(GetSourceView());
    return TRUE;
}

CChildView* CMainFrame::GetSourceView()
{
    CWnd* pane = m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 0) : nullptr;
    return pane && pane->IsKindOf(RUNTIME_CLASS(CChildView)) ? (CChildView*)pane : nullptr;
}

CRightPane* CMainFrame::GetRightPane()
{
    CWnd* pane = m_wndSplitter.GetSafeHwnd() ? m_wndSplitter.GetPane(0, 1) : nullptr;
    return pane && pane->IsKindOf(RUNTIME_CLASS(CRightPane)) ? (CRightPane*)pane : nullptr;
}

void CMainFrame::BuildMenus()
{
    SetToolCaptionImg(nullptr, nullptr, 1);
    tagKemImageList bar = {nullptr, "KEMUIB_TOOLBAR", 0, 0};
    // "Properties" must stay at position 0, because EnableProperties and IsPropertiesEnabled
    // address it by position. It starts grayed, until WM_XFR_HASITEMS finds exactly one item
    // selected on the media page.
    m_wndToolBar.InsertMenu(0, MF_GRAYED, ID_PROPERTIES, XfrText(20429), &bar, 0);
    FnpInsertHelpMenu(m_wndToolBar, 1, XfrText);
}

void CMainFrame::EnableProperties(BOOL enable)
{
    if (!m_wndToolBar.GetSafeHwnd())
        return;
    UINT flags = enable ? 0 : MF_GRAYED;
    // Masking leaves 0 or MF_GRAYED, the same two values that flags can have, so the menu is
    // changed and repainted only when the state differs.
    if ((m_wndToolBar.GetMenuState(0) & MF_GRAYED) != flags) {
        m_wndToolBar.ModifyMenu(0, 0x01 | 0x02, flags, ID_PROPERTIES, nullptr, nullptr, 0);
        m_wndToolBar.Invalidate(FALSE);
    }
}

BOOL CMainFrame::IsPropertiesEnabled()
{
    return m_wndToolBar.GetSafeHwnd() && !(m_wndToolBar.GetMenuState(0) & MF_GRAYED);
}

void CMainFrame::OnProperties()
{
    CChildView* view = GetSourceView();
    if (!view || view->GetSource() != XFR_SOURCE_MEDIA)
        return;
    CSourceCatalogCtrl& catalog = view->GetMediaView().GetCatalog();
    if (catalog.GetSelectedCount() != 1)
        return;
    // The properties dialog reads the album type to know what it shows; the
    // value is put back whatever the dialog did.
    DWORD type = 0;
    BOOL had = KemGetAlbumValue("AlbumType", &type);
    KemSetAlbumValue("AlbumType", (DWORD)1);
    catalog.DoManualOperate(KEM_CATOP_PROPERTY);
    // If the value was absent before, 0 is written, so it exists afterwards in either case.
    KemSetAlbumValue("AlbumType", had ? type : (DWORD)0);
}

void CMainFrame::OnHelpIndex()
{
    CChildView* view = GetSourceView();
    KemHelp(m_hWnd, view && view->GetSource() == XFR_SOURCE_CAMERA ? XFR_HELP_CAMERA : XFR_HELP_MEDIA);
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // The base class goes first, since its creation work makes the frame's parts; -1 is passed
        // on unchanged and no menus are built.
        LRESULT r = CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        BuildMenus();
        return r;
    }
    case WM_XFR_HASITEMS:
        if (CRightPane* pane = GetRightPane())
            pane->EnableTransfer(wParam != 0);
        // wParam decides the transfer button alone; "Properties" follows the page shown and its
        // selection, whatever wParam says.
        if (CChildView* view = GetSourceView())
            EnableProperties(view->GetSource() == XFR_SOURCE_MEDIA &&
                             view->GetMediaView().GetCatalog().GetSelectedCount() == 1);
        return 0;
    case WM_HELP:
        OnHelpIndex();
        return TRUE;
    case WM_KEM_ALBUMDELETE:
    case WM_KEM_ALBUMRENAME: {
        // The media page may show the album that changes: its catalogue
        // lets go of the files while the destination pane works.
        CChildView* view = GetSourceView();
        CSourceCatalogCtrl* media = view ? &view->GetMediaView().GetCatalog() : nullptr;
        if (media && media->GetSafeHwnd()) {
            media->DoManualOperate(KEM_CATOP_CLOSESOUNDPLAYER);
            media->CloseThreadFolderMonitor();
        }
        // Both messages are forwarded as the same WM_KEM_DOMANUALOPERATE, so the view can tell a
        // delete from a rename only by wParam and lParam. Its answer becomes the result, or 0 when
        // there is no view.
        LRESULT r = 0;
        if (CRightPane* pane = GetRightPane())
            if (CWnd* album = pane->GetViewWnd())
                r = album->SendMessage(WM_KEM_DOMANUALOPERATE, wParam, lParam);
        // SendMessage returns only when the view has dealt with the change, so the monitor does
        // not start again in the middle of it.
        if (media && media->GetSafeHwnd())
            media->CreateThreadFolderMonitor();
        return r;
    }
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case ID_PROPERTIES:
            OnProperties();
            return 0;
        case FNP_ID_INDEX:
            OnHelpIndex();
            return 0;
        }
        if (FnpHelpMenuCommand(this, LOWORD(wParam)))
            return 0;
        break;
    }
    return CKemFnpFrameWnd::WindowProc(message, wParam, lParam);
}
