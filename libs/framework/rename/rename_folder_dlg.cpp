// CKemRenameFolderDlg in the album control's form: a new name for an album
// or group folder, renamed through the shell; "CurrentAlbum" follows it.
#include <kemuifrw/renamefolder.h>
#include <kemuifrw/albumctrl.h>
#include <kemuifrw/albumdlgs.h>
#include <kemuifrw/albummodel.h>
#include <kemuifrw/dialogs.h>
#include <kemuifrw/global.h>
#include <kemgloss.h>
#include "../core/resources.h"
#include "rename_arrow.h"
#include <string>

namespace {


} // namespace

CKemRenameFolderDlg::CKemRenameFolderDlg(CWnd* owner) : CKemDialog(KEMUIFRW_IDD_DIALOG, owner)
{
}

CKemRenameFolderDlg::~CKemRenameFolderDlg()
{
}

INT_PTR CKemRenameFolderDlg::DoModal(CString path, CString name)
{
    m_strPath = path;
    m_strName = name;
    return CKemDialog::DoModal();
}

CString CKemRenameFolderDlg::GetNewFilePath(const CString& oldPath, const CString& newName)
{
    int slash = oldPath.ReverseFind('\\');
    CString folder = oldPath.Left(slash + 1);
    return folder + newName;
}

BOOL CKemRenameFolderDlg::OnInitDialog()
{
    CKemDialog::OnInitDialog();
    SetWindowText(KemFrwText(20446));
    SetWindowPos(nullptr, 0, 0, 430, 135, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    CenterWindow();
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 21};
    SetAppIcon(&icon);
    m_wndOriginal.CreateKem(KemFrwText(20389), CRect(9, 16, 192, 69), this, (UINT)-1);
    m_wndNew.CreateKem(KemFrwText(20354), CRect(216, 16, 419, 69), this, (UINT)-1);
    m_wndName.CreateKem(225, 40, 186, this, (UINT)-1, WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL);
    int room = MAX_PATH - m_strPath.GetLength();
    m_wndName.SetLimitText(room > 0 ? room : 1);
    m_wndName.SetWindowText(m_strName);
    CRect client;
    GetClientRect(&client);
    m_wndOK.CreateKem(KemFrwText(20378), CPoint(client.Width() - 174, client.Height() - 29), 74, this, IDOK, KEMBS_DEFPUSH,
                      KEM_BUTTON_STYLE | WS_TABSTOP);
    m_wndCancel.CreateKem(KemFrwText(20071), CPoint(client.Width() - 84, client.Height() - 28), 74, this, IDCANCEL,
                          KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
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
        KemMessageBox(this, reserved ? GetSystemErrMsg(ERROR_INVALID_NAME) : KemFrwText(10126) + "\n" + typed, nullptr,
                      MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    CString newPath = GetNewFilePath(m_strPath, typed);
    // An existing name, a change of letter case included, is refused.
    WIN32_FIND_DATAA fd;
    HANDLE h = ::FindFirstFileA(newPath, &fd);
    if (h != INVALID_HANDLE_VALUE) {
        ::FindClose(h);
        KemMessageBox(this, KemFrwText(10189), nullptr, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::string from((LPCSTR)m_strPath), to((LPCSTR)newPath);
    from.append(2, '\0');
    to.append(2, '\0');
    SHFILEOPSTRUCTA op = {};
    op.hwnd = m_hWnd;
    op.wFunc = FO_RENAME;
    op.pFrom = from.c_str();
    op.pTo = to.c_str();
    int result;
    {
        CKemWaitCursor wait;
        result = KemSHFileOperation(&op);
    }
    if (result != 0 || op.fAnyOperationsAborted)
        return;
    // The remembered album or folder follows its new name.
    for (LPCSTR value : {"CurrentAlbum", "CurrentFolder"}) {
        CString current;
        if (KemGetAlbumValue(value, current) && current == m_strPath)
            KemSetAlbumValue(value, newPath);
    }
    EndDialog(IDOK);
}

LRESULT CKemRenameFolderDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT r = CKemDialog::WindowProc(message, wParam, lParam);
    if (message == WM_PAINT || message == WM_PRINTCLIENT) {
        CClientDC dc(this);
        KemDrawRenameArrow(dc.m_hDC, 195, 32);
        CFont* old = dc.SelectObject(KemGetFont(nullptr, 12, 0, FALSE));
        dc.SetBkMode(TRANSPARENT);
        CRect box(23, 42, 183, 57);
        CSize size = dc.GetTextExtent(m_strName);
        UINT align = size.cx < 161 ? DT_CENTER : DT_LEFT;
        dc.DrawText(m_strName, &box, align | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        dc.SelectObject(old);
    }
    return r;
}

