// CKemSelectFolderDlg: a modal choice of an album or a plain folder. The
// views inside store their selection while the dialog is open (it answers
// their question to record it) and the dialog gives the values back before
// its owner is active again; their change notices end here.
#include <kemuifrw/selectfolder.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemuifrw/messages.h>
#include <kemuictl/calendar.h>
#include <kemlwapi.h>
#include "../core/resources.h"
#include "../dialogs/dlg_layout.h"

namespace {

const UINT kIdFolderTree = 101;
const UINT kIdAlbumView = 102;
const UINT kIdTab = 103;
const int kWidth = 400;
const int kHeight = 443;

} // namespace

// Album only and no start path, so OK has no result until a view has registered a choice.
CKemSelectFolderDlg::CKemSelectFolderDlg(CWnd* owner)
    : CKemSelectFolderDlg(nullptr, KEM_SELFOLDER_ALBUM, owner)
{
}

// A null start path becomes an empty string. Flag bits other than the two sides are dropped, and
// if neither side is left the album side is used.
CKemSelectFolderDlg::CKemSelectFolderDlg(LPCSTR startPath, DWORD flags, CWnd* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_strPath(startPath ? startPath : ""), m_dwSavedType(0),
      m_dwSavedMode(0), m_dwFlags(flags & (KEM_SELFOLDER_FOLDER | KEM_SELFOLDER_ALBUM)), m_bRegistered(FALSE),
      m_bSaved(FALSE)
{
    if (!m_dwFlags)
        m_dwFlags = KEM_SELFOLDER_ALBUM;
}

CKemSelectFolderDlg::~CKemSelectFolderDlg()
{
    // Writes only if values were saved and WM_DESTROY has not yet cleared m_bSaved.
    RestoreValues();
}

// Leaves m_strPath alone, so a path given to the constructor is set over this one in OnInitDialog.
void CKemSelectFolderDlg::SetStartFolder(LPCSTR path)
{
    m_wndFolderTree.SetStartFolder(path);
}

// Until OK succeeds this is still the constructor's start path, also after Cancel. TRUE means only
// that the path is not empty, so look at the dialog's result first.
BOOL CKemSelectFolderDlg::GetFolderPath(CString& path) const
{
    path = m_strPath;
    return !path.IsEmpty();
}

BOOL CKemSelectFolderDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    // Read before any view is created, because the views overwrite these values as soon as they
    // record a selection.
    KemGetAlbumValue("CurrentAlbum", m_strSavedAlbum);
    KemGetAlbumValue("CurrentFolder", m_strSavedFolder);
    KemGetAlbumValue("AlbumType", &m_dwSavedType);
    KemGetAlbumValue("AlbumMode", &m_dwSavedMode);
    m_bSaved = TRUE;

    const BOOL folders = (m_dwFlags & KEM_SELFOLDER_FOLDER) != 0;
    const BOOL albums = (m_dwFlags & KEM_SELFOLDER_ALBUM) != 0;
    KemFrwDialogFrame(this, 20481, kWidth, kHeight, false, folders && albums ? 61 : albums ? 53 : 30);

    // Named strings rather than temporaries: info holds pointers into them, which must stay valid
    // through CreateKem.
    CString albumTitle = KemFrwText(20343), mediaTitle = KemFrwText(20318);
    CKemAlbumTabCtrl::tagInfo info = {};
    info.imageList = {nullptr, "KEMUIB_ICON28", 28, 28};
    info.pszTitle = albums ? (LPCSTR)albumTitle : (LPCSTR)mediaTitle;
    info.nImage = albums ? 10 : 11;
    if (albums && folders) {
        info.pszTitle2 = mediaTitle;
        info.nImage2 = 11;
    }
    const DWORD child = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS;
    m_wndTab.CreateKem(&info, 10, 12, 380, this, kIdTab, child);
    m_wndOK.CreateKem(KemFrwText(20378), CPoint(226, 388), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(316, 388), 74, this, IDCANCEL, KEMBS_PUSH,
                          KEM_BUTTON_STYLE | WS_TABSTOP);

    m_wndFolderTree.SetStyle(KEMHS_INDENTTOP);
    // Created even for an album-only dialog, where ShowSide then hides it. With folders only,
    // ShowSide is not called here and the tree stays visible.
    m_wndFolderTree.CreateKem(CRect(10, 49, 380, 380), this, kIdFolderTree, child | WS_TABSTOP);
    if (!m_strPath.IsEmpty())
        m_wndFolderTree.SetStartFolder(m_strPath);
    m_wndFolderTree.Refresh();
    // The start folder in sight.
    m_wndFolderTree.CurrentInClient((HTREEITEM)m_wndFolderTree.GetNextItem(nullptr, TVGN_CARET));

    if (albums) {
        int v = KemGetSystemMetrics(2);
        CRect view(10, 49, v + CKemDrawCalendar::GetCalenderWidth(380 - v), 380);
        // Both album views share one rectangle and one id and start hidden; ShowSide brings one of
        // them to the front. Both are filled here, so switching sides later needs no reload.
        m_wndAlbumCtrl.CreateKem(view, this, kIdAlbumView, (child & ~WS_VISIBLE) | WS_TABSTOP);
        m_wndAlbumTree.CreateKem(view, this, kIdAlbumView, (child & ~WS_VISIBLE) | WS_TABSTOP);
        for (CKemAlbumCtrl* c : {&m_wndAlbumCtrl, static_cast<CKemAlbumCtrl*>(&m_wndAlbumTree)}) {
            c->Refresh(TRUE);
            c->SetAlbumFolder();
        }
        ShowSide(TRUE);
    }
    CenterWindow();
    return TRUE;
}

void CKemSelectFolderDlg::ShowSide(BOOL album)
{
    // Read anew at each switch: zero shows the album control, any other value the album tree.
    DWORD mode = 0;
    KemGetAlbumValue("AlbumMode", &mode);
    const BOOL albums = (m_dwFlags & KEM_SELFOLDER_ALBUM) != 0;
    if (m_wndFolderTree.GetSafeHwnd())
        m_wndFolderTree.ShowWindow(album ? SW_HIDE : SW_SHOW);
    if (m_wndAlbumTree.GetSafeHwnd())
        m_wndAlbumTree.ShowWindow(albums && album && mode ? SW_SHOW : SW_HIDE);
    if (m_wndAlbumCtrl.GetSafeHwnd())
        m_wndAlbumCtrl.ShowWindow(albums && album && !mode ? SW_SHOW : SW_HIDE);
}

// With both sides allowed, the views' own WS_VISIBLE bits decide. Unlike IsWindowVisible, they do
// not depend on the dialog itself being visible.
BOOL CKemSelectFolderDlg::AlbumSideShown() const
{
    if (m_dwFlags == KEM_SELFOLDER_ALBUM)
        return TRUE;
    if (m_dwFlags == KEM_SELFOLDER_FOLDER)
        return FALSE;
    return (m_wndAlbumCtrl.GetSafeHwnd() && (m_wndAlbumCtrl.GetStyle() & WS_VISIBLE)) ||
           (m_wndAlbumTree.GetSafeHwnd() && (m_wndAlbumTree.GetStyle() & WS_VISIBLE));
}

// An empty result means that nothing usable is selected; OnOK answers it with a message.
CString CKemSelectFolderDlg::ChosenFolder()
{
    CKemShellOperator::CItemIDList list;
    CString path;
    if (!m_wndFolderTree.GetSelectedFolder(list) || !(LPCITEMIDLIST)list)
        return path;
    // An item list holding only its two-byte terminator stands for the desktop.
    if (list.GetSize() <= 2) {
        // The desktop: a folder of the file system, though no parent lists it.
        list.GetPath(path);
        return path;
    }
    // Both FOLDER and FILESYSTEM must be set: a virtual folder such as Control Panel has only the
    // first and yields no path. A link is refused even when it has both.
    DWORD attributes = m_wndFolderTree.QueryCapability(list, SFGAO_FOLDER | SFGAO_LINK | SFGAO_FILESYSTEM);
    if ((attributes & (SFGAO_FOLDER | SFGAO_FILESYSTEM)) != (SFGAO_FOLDER | SFGAO_FILESYSTEM) ||
        (attributes & SFGAO_LINK))
        return path;
    list.GetPath(path);
    return path;
}

void CKemSelectFolderDlg::OnOK()
{
    // If no view has registered a choice, OK returns the start path unchanged.
    CString result = m_strPath;
    if (m_bRegistered) {
        // The current album must be asked for before RestoreValues below puts the owner's album
        // back.
        if (AlbumSideShown())
            KemGetFolderPath(KEM_FOLDER_CURRENT_ALBUM, result);
        else
            result = ChosenFolder();
    }
    // The dialog stays open and m_strPath keeps its old value, so the user can choose again.
    if (result.IsEmpty()) {
        CString title;
        GetWindowText(title);
        KemMessageBox(this, GetSystemErrMsg(ERROR_BAD_PATHNAME), title, MB_ICONSTOP);
        return;
    }
    m_strPath = result;
    // The owner must find its own values when it is active again.
    RestoreValues();
    EndDialog(IDOK);
}

void CKemSelectFolderDlg::OnCancel()
{
    RestoreValues();
    EndDialog(IDCANCEL);
}

// Written when the dialog ends and once more when its window goes, in case
// a view recorded anything in between.
void CKemSelectFolderDlg::RestoreValues()
{
    // Without this check, a dialog that was never initialised would overwrite the stored values
    // with empty strings and zero.
    if (!m_bSaved)
        return;
    KemSetAlbumValue("CurrentAlbum", m_strSavedAlbum);
    KemSetAlbumValue("CurrentFolder", m_strSavedFolder);
    KemSetAlbumValue("AlbumType", m_dwSavedType);
}

// The 1 tells the asking view that it may record its selection. The flag is never cleared, so from
// then on OnOK reads the views instead of the start path.
LRESULT CKemSelectFolderDlg::OnKemRegisterLastFolder(WPARAM, LPARAM)
{
    m_bRegistered = TRUE;
    return 1;
}

BOOL CKemSelectFolderDlg::PreTranslateMessage(MSG* pMsg)
{
    // Caught before the message reaches the focused control, so F5 works from any child window. It
    // refreshes the folder tree even while the album side is in front.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_F5 && m_wndFolderTree.GetSafeHwnd()) {
        m_wndFolderTree.Refresh();
        return TRUE;
    }
    return CKemDialog::PreTranslateMessage(pMsg);
}

LRESULT CKemSelectFolderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEM_ALBUMTABCLICK:
        // wParam: the strip's swap state before the click; 0 means the
        // album side was in front and the folder side comes now.
        ShowSide(wParam != 0);
        return 0;
    case WM_KEM_REGISTERLASTFOLDER:
        return OnKemRegisterLastFolder(wParam, lParam);
    case WM_KEM_FOLDERSELECTCHANGED:
        // A choice made here concerns nobody outside.
        return 0;
    case WM_DESTROY:
        RestoreValues();
        // From here on the owner may store new values; the destructor, which can run much later,
        // must not write the old ones over them. The message still goes on to the base class.
        m_bSaved = FALSE;
        break;
    default:
        break;
    }
    return CKemDialog::WindowProc(message, wParam, lParam);
}
