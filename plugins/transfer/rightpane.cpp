// The destination pane of the transfer window: the album pane (album icons
// or tree, or the folder tree) with the destination kind (an album or the
// calendar), the dating of calendar transfers, the scope and the transfer
// button, and the rules that turn the choices into a destination.
#include "transfer.h"
#include <fnputil.h>
#include <kemdefs.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/global.h>

// Turns the choices in the destination pane into a folder and a dating code for the source view's
// transfer. m_nView names the control shown: 0 the album icons, 1 the folder tree, 2 the album
// tree; m_nKind counts only while the folder tree is not shown. Creation ends in SetKind, which
// stores the kind, adapts the views and calls Layout. OnTransfer checks the source and the scope,
// asks GetDestination for the folder and then starts the run. The dating code is 0 for none, 1 for
// the shooting date and 2 for the day chosen in the calendar.
IMPLEMENT_DYNCREATE(CRightPane, CKemAlbumPaneWnd)

BOOL XfrCreateAlbum(CWnd* owner, const CString& group, CString& created);

namespace {

const UINT kIdTransfer = 2001;
const UINT kIdAll = 2002;
const UINT kIdSelected = 2003;
const UINT kIdKind = 2004;
const UINT kIdByShot = 2005;
const UINT kIdByDate = 2006;
const UINT kIdNew = 1;   // the album pane's new-album button
const DWORD kChild = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;

// The band below the album view that holds the transfer button and the
// scope.
const int kTransferBand = 86;

tagKemToolTipID s_tips[] = {{502, 20017}, {503, 20019}, {kIdTransfer, 20557}, {0, 0}};

// Languages whose transfer button shows its icon alone, with a tip.
BOOL TransferAsIcon()
{
    // PRIMARYLANGID drops the sublanguage, so 0x0409 and 0x0809 both arrive here as 9.
    switch (PRIMARYLANGID(KemGetStringLangID())) {
    case 7: case 9: case 10: case 12: case 16: case 18:
        return TRUE;
    }
    return FALSE;
}

CString TransferKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key + "\\DodOruru";
}

CString LastComponent(const CString& path)
{
    CString p = path;
    StripTrailingBackslash(p);
    // "C:\Pics\Trip\" gives "Trip". Without any backslash ReverseFind returns -1 and Mid(0) keeps
    // the whole text.
    return p.Mid(p.ReverseFind('\\') + 1);
}

} // namespace

// A missing value or one above 1 gives FALSE and leaves *kind alone, so the caller's preset stands
// as the default.
BOOL CRightPane::ReadKind(DWORD* kind)
{
    DWORD value = 0;
    if (!KemGetRegValue(HKEY_CURRENT_USER, TransferKey(), "AlbumMode", &value) || value > 1)
        return FALSE;
    *kind = value;
    return TRUE;
}

void CRightPane::WriteKind(DWORD kind) { KemSetRegValue(HKEY_CURRENT_USER, TransferKey(), "AlbumMode", kind); }

CRightPane::CRightPane() : m_nKind(KIND_ALBUM), m_bRememberedTree(FALSE), m_pSource(nullptr), m_bCreated(FALSE) {}

// Null while the folder tree is shown, so callers test the result before they use it.
CKemAlbumCtrl* CRightPane::AlbumCtrl()
{
    if (m_nView == 0)
        return &m_wndAlbumCtrl;
    if (m_nView == 2)
        return &m_wndAlbumTree;
    return nullptr;
}

int CRightPane::OnCreateRight()
{
    SetToolTipIDTable(s_tips);
    m_wndPanel.SetToolTipIDTable(s_tips);
    BOOL icon = TransferAsIcon();
    if (!m_wndTransfer.CreateKem(icon ? "" : (LPCSTR)XfrText(20557), CPoint(8, 0), 140, this, kIdTransfer,
                                 KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP))
        return -1;
    tagKemImageListIndex image = {{nullptr, "KEMUIB_ICON16", 0, 0}, 6};
    m_wndTransfer.SetImage(&image);
    // Stays disabled until the frame receives WM_XFR_HASITEMS and calls EnableTransfer.
    m_wndTransfer.EnableWindow(FALSE);
    if (icon)
        EnableToolTips(TRUE);
    // The places of the two scope buttons are provisional; Layout moves them below the view.
    m_wndAll.CreateKem(XfrText(20022), CRect(12, 0, 172, 16), this, kIdAll, KEMBS_RADIO,
                       KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndSelected.CreateKem(XfrText(20488), CRect(12, 0, 172, 16), this, kIdSelected, KEMBS_RADIO,
                            KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndAll.SetCheck(1);
    if (!m_wndKind.CreateKem(158, 46, 100, this, kIdKind, kChild | WS_TABSTOP | WS_GROUP))
        return -1;
    // The list positions double as the kind values: SetKind selects by kind, and WM_COMMAND passes
    // the position back as the kind. Keep this order.
    m_wndKind.AddString(XfrText(20015));
    m_wndKind.AddString(XfrText(20069));
    // Layout only shows or hides the two dating buttons, so these places are final. They end at y
    // = 108, just above the calendar view's top at 112.
    m_wndByShot.CreateKem(XfrText(20519), CRect(172, 72, 372, 88), this, kIdByShot, KEMBS_RADIO,
                          KEM_BUTTON_STYLE | WS_TABSTOP | WS_GROUP);
    m_wndByDate.CreateKem(XfrText(20487), CRect(172, 92, 372, 108), this, kIdByDate, KEMBS_RADIO,
                          KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndByShot.SetCheck(1);
    DWORD kind = KIND_ALBUM;
    ReadKind(&kind);
    m_bCreated = TRUE;
    // Also writes the kind back to the registry, so a default used for a missing value is stored
    // from then on.
    SetKind((int)kind);
    return 0;
}

void CRightPane::SetKind(int kind)
{
    kind = kind == KIND_CALENDAR ? KIND_CALENDAR : KIND_ALBUM;
    WriteKind((DWORD)kind);
    m_wndKind.SetCurSel(kind);
    // The old kind is kept before it is overwritten, because both branches need to know whether
    // the calendar is being entered or left.
    int was = m_nKind;
    m_nKind = kind;
    if (kind == KIND_CALENDAR) {
        CString root;
        if (KemGetFolderPath(KEM_FOLDER_CALENDAR, root) && !FolderExists(root))
            CreateFolderTree(root);
        if (m_nView == 1) {
            // The folder tree gives way to the album view.
            m_wndTab.Swap();
            m_bSwapped = !m_bSwapped;
            ChangeAlbum(TRUE);
        }
        // Taken only on entering the calendar: the step below forces the icon view, so taking it
        // again on a repeated call would lose the tree. Starting from the album tree, this becomes
        // TRUE, the icons are shown, and going back to albums brings the tree back.
        if (was != KIND_CALENDAR || !m_bCreated)
            m_bRememberedTree = m_nView == 2;
        if (m_nView == 2) {
            m_wndIconView.SetCheck(1);
            m_wndTreeView.SetCheck(0);
            ChangeAlbum(FALSE);
        }
        // Both controls are set, not just the visible one, so that they agree when the view
        // changes; one without a window is passed over.
        for (CKemAlbumCtrl* ctrl : {(CKemAlbumCtrl*)&m_wndAlbumCtrl, (CKemAlbumCtrl*)&m_wndAlbumTree}) {
            if (!ctrl->GetSafeHwnd())
                continue;
            ctrl->SetDispGroupKind(KEM_ALBUMDISP_CALENDAR_ALWAYS);
            ctrl->SelectGroup(0, TRUE, FALSE, TRUE);
        }
        m_wndTab.ShowWindow(SW_HIDE);
        m_wndPanel.SetSeparatorPos(nullptr, 0);
        m_wndIconView.ShowWindow(SW_HIDE);
        m_wndTreeView.ShowWindow(SW_HIDE);
    } else {
        for (CKemAlbumCtrl* ctrl : {(CKemAlbumCtrl*)&m_wndAlbumCtrl, (CKemAlbumCtrl*)&m_wndAlbumTree})
            if (ctrl->GetSafeHwnd())
                ctrl->SetDispGroupKind(KEM_ALBUMDISP_GROUPS);
        // Undoes the forced icon view, and only when the calendar is being left and the album tree
        // was in use before it.
        if (was == KIND_CALENDAR && m_bRememberedTree && m_nView == 0) {
            m_wndIconView.SetCheck(0);
            m_wndTreeView.SetCheck(1);
            ChangeAlbum(FALSE);
        }
        m_wndTab.ShowWindow(SW_SHOW);
        // The separator and the icon and tree buttons belong to the album views; over the folder
        // tree they stay as they are.
        if (m_nView != 1) {
            UINT separator = 91;
            m_wndPanel.SetSeparatorPos(&separator, 1);
            m_wndIconView.ShowWindow(SW_SHOW);
            m_wndTreeView.ShowWindow(SW_SHOW);
        }
    }
    Layout();
}

void CRightPane::Layout()
{
    // WM_SIZE can arrive before OnCreateRight has made the controls.
    if (!m_wndTransfer.GetSafeHwnd())
        return;
    BOOL tree = m_nView == 1;
    // The calendar needs the most room above the view, for the two dating buttons; the folder tree
    // needs the least, as the kind box is hidden there.
    m_nViewTop = tree ? 48 : m_nKind == KIND_CALENDAR ? 112 : 72;
    // Runs once the new view top is set and before the moves below, so that these have the last
    // word on the view's size.
    RecalcLayout();
    CRect client;
    GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    // With h = 500 the bottom is 500 - 42 - 86 = 372, so a calendar view from 112 is 260 high.
    // With h = 200 the sum gives 72, max lifts it to 112 and the height is 0, never negative.
    int viewBottom = std::max(m_nViewTop, h - 42 - kTransferBand);
    if (m_pViewWnd && m_pViewWnd->GetSafeHwnd())
        m_pViewWnd->MoveWindow(m_nLeftMargin, m_nViewTop, std::max(0, w - m_nLeftMargin - 8),
                               viewBottom - m_nViewTop);
    CRect button;
    m_wndTransfer.GetWindowRect(&button);
    m_wndTransfer.MoveWindow(8, viewBottom + 8, 140, button.Height());
    // The scope buttons hang on the transfer button's real height: with a view bottom of 372 and a
    // height of 24 they land at 412 and 434.
    m_wndAll.MoveWindow(12, viewBottom + 8 + button.Height() + 8, 160, 16);
    m_wndSelected.MoveWindow(12, viewBottom + 8 + button.Height() + 30, 160, 16);
    CRect combo;
    m_wndKind.GetWindowRect(&combo);
    m_wndKind.MoveWindow(158, 46, std::max(40, w - 165), combo.Height());
    m_wndKind.ShowWindow(tree ? SW_HIDE : SW_SHOW);
    // The background stays off the skinned parts where they are now.
    CWnd* parts[2] = {&m_wndPanel, m_pViewWnd};
    // The old region is deleted first, because Attach takes over the new handle and must not find
    // another one in the object. If no region comes back, the clip stays empty.
    m_rgnClip.DeleteObject();
    if (HRGN united = UnitedChildShapes(this, parts, 2))
        m_rgnClip.Attach(united);
    BOOL dating = !tree && m_nKind == KIND_CALENDAR;
    m_wndByShot.ShowWindow(dating ? SW_SHOW : SW_HIDE);
    m_wndByDate.ShowWindow(dating ? SW_SHOW : SW_HIDE);
    Invalidate();
}

void CRightPane::EnableTransfer(BOOL enable)
{
    // Both sides are reduced to true or false, since a BOOL may hold any non-zero value; an
    // unchanged state causes no call.
    if (m_wndTransfer.GetSafeHwnd() && (m_wndTransfer.IsWindowEnabled() != 0) != (enable != 0))
        m_wndTransfer.EnableWindow(enable);
}

BOOL CRightPane::IsTransferEnabled() const
{
    return m_wndTransfer.GetSafeHwnd() && m_wndTransfer.IsWindowEnabled();
}

// Returns TRUE only with a non-empty folder. A failure shows message 10073, except when
// XfrCreateAlbum returns FALSE: that ends quietly, as the user may just have cancelled. It can
// create folders and store the current album or folder, so call it only when a transfer is really
// meant.
BOOL CRightPane::GetDestination(CString& folder, int* dating)
{
    folder.Empty();
    *dating = 0;
    if (m_nView == 1) {
        CKemShellOperator::CItemIDList list;
        if (m_wndFolderTree.GetSelectedFolder(list))
            list.GetPath(folder);
        if (!folder.IsEmpty())
            KemSetAlbumValue("CurrentFolder", folder);
    } else if (m_nKind == KIND_CALENDAR) {
        CString root;
        KemGetFolderPath(KEM_FOLDER_CALENDAR, root);
        if (m_wndByShot.GetCheck()) {
            // The calendar's root itself is the destination; code 1 leaves the day of each file to
            // the run.
            folder = root;
            *dating = 1;
        } else {
            CKemDrawCalendar::CDate date;
            CKemAlbumCtrl* ctrl = AlbumCtrl();
            COleDateTime day;
            // No control, no selected day or a day outside the valid range leaves the folder
            // empty, which ends in the message below.
            if (ctrl && ctrl->GetSelectedCalendarDate(date) && IsTransferDateValid(date.year, date.month, date.day)) {
                day.SetDate(date.year, date.month, date.day);
                // The folder is cleared on failure in case the call left something in it; the
                // dating code then falls back to 0 as well.
                if (!MakeDatedAlbumFolder(root, day, folder))
                    folder.Empty();
            }
            *dating = folder.IsEmpty() ? 0 : 2;
        }
    } else {
        CKemAlbumCtrl* ctrl = AlbumCtrl();
        CKemAlbumCtrl::CAlbumGroup* group = ctrl ? ctrl->GetGroup(ctrl->GetSelectedItem()) : nullptr;
        // A calendar group is no destination for the album kind, so it ends in the message as if
        // nothing were selected.
        if (group && !group->IsCalendar()) {
            CString album;
            if (!group->GetSelectedItemFolder(album) || album.IsEmpty())
                album = group->GetFolder();
            // A group is no album: the user makes one inside it (and once
            // more when what was made is a group).
            for (int round = 0; round < 2 && KemGetAlbumType(album) != KEM_ALBUMTYPE_ALBUM; ++round) {
                // The first round offers the group's name, the second the name of what was just
                // made. If the user makes "Trips" and it is a group, round 1 offers "Trips"; an
                // album "Rome" made there ends the loop. If the second result is no album either,
                // the folder stays empty.
                CString name = round == 0 ? CString() : LastComponent(album);
                if (round == 0)
                    group->GetGroupName(name);
                CString created;
                if (!XfrCreateAlbum(this, name, created))
                    return FALSE;
                album = created;
            }
            if (KemGetAlbumType(album) == KEM_ALBUMTYPE_ALBUM) {
                folder = album;
                // Stored before the frame is told, so that whoever reads the value on that message
                // finds the new album.
                KemSetAlbumValue("CurrentAlbum", folder);
                if (CWnd* frame = GetParentFrame())
                    frame->SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
            }
        }
    }
    if (folder.IsEmpty()) {
        XfrMessageBox(this, XfrText(10073), MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

BOOL CRightPane::OnTransfer()
{
    CSourceCatalogCtrl* catalog = m_pSource ? m_pSource->GetCurrentCatalog() : nullptr;
    if (!catalog || catalog->IsTransferRunning())
        return FALSE;
    BOOL selectedOnly = m_wndSelected.GetCheck() != 0;
    // Counted before GetDestination, which may create an album or a day folder: an empty scope
    // must not leave a new folder behind.
    int files = selectedOnly ? catalog->CountSelectedFiles() : catalog->CountAllFiles();
    if (files == 0) {
        XfrMessageBox(this, XfrText(10130), MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString folder;
    int dating = 0;
    if (!GetDestination(folder, &dating))
        return FALSE;
    catalog->SetAlbumMode(m_nView != 1);
    if (!m_pSource->StartTransfer(folder, selectedOnly, dating))
        return FALSE;
    if (m_nView != 1 && m_nKind == KIND_CALENDAR) {
        CString root;
        // Only a root whose type is still 0 is marked, and only once the transfer has started; a
        // type that is already set is kept.
        if (KemGetFolderPath(KEM_FOLDER_CALENDAR, root) && KemGetAlbumType(root) == 0)
            KemSetAlbumType(root, KEM_ALBUMTYPE_CALENDAR);
    }
    return TRUE;
}

void CRightPane::OnNewAlbum()
{
    if (m_nView == 1) {
        CString current;
        CKemShellOperator::CItemIDList list;
        // With no folder selected the path stays empty, and the dialog gets that as its start.
        if (m_wndFolderTree.GetSelectedFolder(list))
            list.GetPath(current);
        CKemCreateAlbumDlg dialog(this);
        if (dialog.DoModal(0, current) != IDOK)
            return;
        CString created;
        if (dialog.GetCreatedFolderName(created))
            KemSetAlbumValue("CurrentFolder", created);
    } else {
        CKemAlbumCtrl* ctrl = AlbumCtrl();
        CKemAlbumCtrl::CAlbumGroup* group = ctrl ? ctrl->GetGroup(ctrl->GetSelectedItem()) : nullptr;
        CString name, created;
        if (group)
            group->GetGroupName(name);
        if (!XfrCreateAlbum(this, name, created))
            return;
        KemSetAlbumValue("CurrentAlbum", created);
    }
    // Reached only after something was created; a cancelled dialog has returned above, with the
    // stored values untouched.
    if (CWnd* frame = GetParentFrame())
        frame->SendMessage(WM_KEM_FOLDERSELECTCHANGED, 0, 0);
    Refresh();
    if (m_nView == 1)
        m_wndFolderTree.Refresh();
}

BOOL CRightPane::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // Code 0 without handler info is a real command. MFC sends menu updates with another code, and
    // passes handler info when it only asks whether a handler exists; neither may open the dialog.
    if (nCode == 0 && !pHandlerInfo && nID == kIdNew) {
        OnNewAlbum();
        return TRUE;
    }
    BOOL r = CKemAlbumPaneWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
    // The base class handles the two view buttons first; the view may be another one afterwards,
    // so the pane is laid out again.
    if (nCode == 0 && !pHandlerInfo && (nID == 502 || nID == 503))
        Layout();
    return r;
}

BOOL CRightPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CREATE:
        CKemAlbumPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        // The controls need the pane's window, so they are made only when the base class
        // succeeded; -1 from either step refuses the window.
        if (*pResult != -1)
            *pResult = OnCreateRight();
        return TRUE;
    case WM_SIZE:
        CKemAlbumPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        Layout();
        return TRUE;
    case WM_KEM_ALBUMTABCLICK:
        CKemAlbumPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
        Layout();
        return TRUE;
    case WM_KEYDOWN:
        if (wParam == VK_F5) {
            Refresh();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case kIdTransfer:
            if (HIWORD(wParam) == BN_CLICKED)
                OnTransfer();
            *pResult = 0;
            return TRUE;
        case kIdKind:
            // Choosing the current kind again does nothing, which spares a registry write and a
            // rebuild of the view; a position of -1 means no selection.
            if (HIWORD(wParam) == CBN_SELCHANGE && m_wndKind.GetCurSel() >= 0 && m_wndKind.GetCurSel() != m_nKind)
                SetKind(m_wndKind.GetCurSel());
            *pResult = 0;
            return TRUE;
        case kIdAll:
        case kIdSelected:
            // Both checks are set from the command's id, so one of the pair is on and the other
            // off whichever was clicked.
            m_wndAll.SetCheck(LOWORD(wParam) == kIdAll);
            m_wndSelected.SetCheck(LOWORD(wParam) == kIdSelected);
            *pResult = 0;
            return TRUE;
        case kIdByShot:
        case kIdByDate:
            m_wndByShot.SetCheck(LOWORD(wParam) == kIdByShot);
            m_wndByDate.SetCheck(LOWORD(wParam) == kIdByDate);
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    return CKemAlbumPaneWnd::OnWndMsg(message, wParam, lParam, pResult);
}
