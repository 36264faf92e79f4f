// CKemRenameFolderDlg: a new name for an album or group folder (the album
// control's form) or for a folder of the folder tree (its item-ID list),
// renamed through the shell; "CurrentAlbum" and "CurrentFolder" follow it.
#include <kemuifrw/renamefolder.h>
#include <kemuifrw/albumctrl.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include "../dialogs/dlg_layout.h"
#include "rename_arrow.h"
#include <shlobj.h>
#include <string>

// Renames one folder, either by path or, when m_strPath is empty, through the shell folder that
// holds the item of m_list. The DoModal overloads choose between the two by what they store,
// OnInitDialog shows the old name for editing, and OnOK validates, renames and then updates the
// remembered values. A refused or failed rename leaves the dialog open.
BOOL IsValidAlbumName(const CString& name)
{
    return name.FindOneOf("?\"/\\<>*|:") < 0;
}

CKemRenameFolderDlg::CKemRenameFolderDlg(CWnd* owner) : CKemDialog(KEMUIFRW_IDD_DIALOG, owner), m_nForm(0)
{
}

CKemRenameFolderDlg::CKemRenameFolderDlg(CKemAlbumCtrl* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, (CWnd*)owner), m_nForm(1)
{
}

CKemRenameFolderDlg::CKemRenameFolderDlg(CKemFolderTree* owner)
    : CKemDialog(KEMUIFRW_IDD_DIALOG, (CWnd*)owner), m_nForm(2)
{
}

CKemRenameFolderDlg::~CKemRenameFolderDlg()
{
}

// A non-empty path makes OnOK rename by path; name is only what the dialog shows and offers for
// editing.
INT_PTR CKemRenameFolderDlg::DoModal(CString path, CString name)
{
    m_strPath = path;
    m_strName = name;
    return CKemDialog::DoModal();
}

// Emptying m_strPath is what sends OnOK to the item-ID list. CanRename also supplies the display
// name, and a folder that cannot be renamed gives IDCANCEL with no dialog.
INT_PTR CKemRenameFolderDlg::DoModal(LPCITEMIDLIST folder)
{
    m_strPath.Empty();
    if (!CanRename(folder, m_strName))
        return IDCANCEL;
    m_list = CKemShellOperator::CItemIDList(folder);
    return CKemDialog::DoModal();
}

// Asks the parent folder whether the item may be renamed, and fetches its display name into name.
// FALSE also when the name cannot be read.
BOOL CKemRenameFolderDlg::CanRename(LPCITEMIDLIST folder, CString& name)
{
    // A size of 2 is the closing zero alone, a list without items.
    if (!folder || CKemShellOperator::CItemIDList::SizeOf(folder) <= 2)
        return FALSE;   // the desktop
    IShellFolder* parent = nullptr;
    LPCITEMIDLIST child = nullptr;
    // child points into folder and is not freed; only parent carries a reference to release.
    if (FAILED(SHBindToParent(folder, IID_IShellFolder, (void**)&parent, &child)) || !parent)
        return FALSE;
    // On input the mask names the attribute asked for, on output it holds the answer, so it has to
    // be tested again after the call.
    SFGAOF attributes = SFGAO_CANRENAME;
    BOOL ok = SUCCEEDED(parent->GetAttributesOf(1, &child, &attributes)) && (attributes & SFGAO_CANRENAME);
    STRRET text = {};
    if (ok && SUCCEEDED(parent->GetDisplayNameOf(child, SHGDN_NORMAL, &text)))
        ok = CKemShellOperator::CItemIDList(child).STRRET2STR(name, &text);
    else
        ok = FALSE;
    parent->Release();
    return ok;
}

BOOL CKemRenameFolderDlg::IsValidFileName(const CString& name)
{
    return IsValidAlbumName(name);
}

// FindFirstFileA finds folders as well as files, so either one makes the name taken.
BOOL CKemRenameFolderDlg::FileExist(const CString& path)
{
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(path, &fd);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    ::FindClose(h);
    return TRUE;
}

BOOL CKemRenameFolderDlg::CheckFileExist(const CString& newPath, const CString&)
{
    if (!FileExist(newPath))
        return TRUE;
    KemMessageBox(this, KemFrwText(10189), nullptr, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

// Returns 0 only when the rename went through. The shell can return 0 for an aborted operation,
// which becomes ERROR_CANCELLED here.
int CKemRenameFolderDlg::RenameFile(const CString& oldPath, const CString& newPath)
{
    std::string from((LPCSTR)oldPath), to((LPCSTR)newPath);
    // The shell expects each name list to end in a double null.
    from.append(2, '\0');
    to.append(2, '\0');
    SHFILEOPSTRUCTA op = {};
    op.hwnd = m_hWnd;
    op.wFunc = FO_RENAME;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    CKemWaitCursor wait;
    int result = KemSHFileOperation(&op);
    return result == 0 && op.fAnyOperationsAborted ? ERROR_CANCELLED : result;
}

// Renames the item of m_list through its parent folder. child points into m_list, so the list must
// stay unchanged until SetNameOf returns.
HRESULT CKemRenameFolderDlg::RenameFile(const CString& newName)
{
    IShellFolder* parent = nullptr;
    LPCITEMIDLIST child = nullptr;
    if (!(LPCITEMIDLIST)m_list || FAILED(SHBindToParent(m_list, IID_IShellFolder, (void**)&parent, &child)) || !parent)
        return E_FAIL;
    WCHAR wide[MAX_PATH];
    // The length of -1 converts the closing null too; a name that does not fit into MAX_PATH
    // characters fails here with E_INVALIDARG.
    if (!::MultiByteToWideChar(CP_ACP, 0, newName, -1, wide, MAX_PATH)) {
        parent->Release();
        return E_INVALIDARG;
    }
    LPITEMIDLIST renamed = nullptr;
    HRESULT hr;
    {
        CKemWaitCursor wait;
        // SHGDN_NORMAL matches the form in which CanRename fetched the name that the user edited.
        hr = parent->SetNameOf(m_hWnd, child, wide, SHGDN_NORMAL, &renamed);
    }
    // The new item-ID list belongs to the caller and is not needed here.
    if (renamed)
        CoTaskMemFree(renamed);
    parent->Release();
    return hr;
}

// Replaces the last part: "C:\Albums\Old" with "New" gives "C:\Albums\New". An oldPath without a
// backslash, or an empty one, gives the new name alone.
CString CKemRenameFolderDlg::GetNewFilePath(const CString& oldPath, const CString& newName)
{
    int slash = oldPath.ReverseFind('\\');
    CString folder = oldPath.Left(slash + 1);
    return folder + newName;
}

BOOL CKemRenameFolderDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    KemFrwDialogFrame(this, 20446, 430, 135, true, 21);
    m_wndOriginal.CreateKem(KemFrwText(20389), CRect(9, 16, 192, 69), this, (UINT)-1);
    m_wndNew.CreateKem(KemFrwText(20354), CRect(216, 16, 419, 69), this, (UINT)-1);
    m_wndName.CreateKem(225, 40, 186, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    int room = MAX_PATH - m_strPath.GetLength();
    // A path of 200 characters leaves room for 60. The limit is at least 1 because an edit takes 0
    // as "no special limit".
    m_wndName.SetLimitText(room > 0 ? room : 1);
    m_wndName.SetWindowText(m_strName);
    KemFrwOkCancel(this, m_wndOK, m_wndCancel);
    m_wndName.SetFocus();
    m_wndName.SetSel(0, -1);
    return FALSE;
}

void CKemRenameFolderDlg::OnOK()
{
    CString typed;
    m_wndName.GetWindowText(typed);
    if (typed.IsEmpty()) {
        KemMessageBox(this, KemFrwText(10214), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    BOOL reserved = FALSE;
    if (!KemIsValidFolderName(typed, &reserved)) {
        // A reserved name gets the system's text for an invalid name; other bad names get the
        // dialog's own text with the name below it.
        KemMessageBox(this, reserved ? GetSystemErrMsg(ERROR_INVALID_NAME) : KemFrwText(10126) + "\n" + typed, nullptr,
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // The folder tree's form knows its folder by the item-ID list: the old
    // path is the list's, the new one beside it.
    CString oldPath = m_strPath;
    // The path is read before the rename, since the remembered values are compared with the old
    // one afterwards.
    if (m_strPath.IsEmpty())
        m_list.GetPath(oldPath);
    CString newPath = GetNewFilePath(oldPath, typed);
    // A folder without a file-system path cannot be looked up on disk, so the shell alone decides
    // about its new name.
    if (!oldPath.IsEmpty() && !CheckFileExist(newPath, oldPath))
        return;
    // The two overloads report differently: by path, non-zero is an error; by list, an HRESULT is.
    // Failure returns before the remembered values change.
    if (!m_strPath.IsEmpty() ? RenameFile(m_strPath, newPath) != 0 : FAILED(RenameFile(typed)))
        return;
    // The remembered album or folder follows its new name.
    for (LPCSTR value : {"CurrentAlbum", "CurrentFolder"}) {
        CString current;
        // Only a value equal to the old path, letter case included, is replaced.
        if (!oldPath.IsEmpty() && KemGetAlbumValue(value, current) && current == oldPath)
            KemSetAlbumValue(value, newPath);
    }
    EndDialog(IDOK);
}

LRESULT CKemRenameFolderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    // Drawn after the base class so that its painting cannot cover the arrow and the old name.
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        CClientDC dc(this);
        KemDrawRenameArrow(dc.m_hDC, 195, 32);
        CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
        dc.SetBkMode(TRANSPARENT);
        CRect box(23, 42, 183, 57);
        CSize size = dc.GetTextExtent(m_strName);
        // The box is 160 pixels wide: a name that fits is centred, a longer one starts at the left
        // and ends in an ellipsis.
        UINT align = size.cx < 161 ? DT_CENTER : DT_LEFT;
        dc.DrawText(m_strName, &box, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.SelectObject(old);
    }
    return r;
}

