// The rename dialog for albums and folders: the album control's form (a
// folder path and its name) and the folder tree's form (an item-ID list,
// renamed through its shell folder).
#ifndef KEMUIFRW_RENAMEFOLDER_H
#define KEMUIFRW_RENAMEFOLDER_H

#include <kemuifrw/defs.h>
#include <kemuifrw/shellop.h>
#include <kemuictl.h>

class CKemAlbumCtrl;
class CKemFolderTree;

// Whether a name holds none of the characters ? " / \ < > * | : .
KEMUIFRW_API BOOL IsValidAlbumName(const CString& name);

// Renames an album, a group or a folder and updates "CurrentAlbum" or
// "CurrentFolder" when it named the folder.
class KEMUIFRW_API CKemRenameFolderDlg : public CKemDialog {
public:
    explicit CKemRenameFolderDlg(CWnd* owner);
    explicit CKemRenameFolderDlg(CKemAlbumCtrl* owner);
    explicit CKemRenameFolderDlg(CKemFolderTree* owner);
    ~CKemRenameFolderDlg() override;
    // The album control's form.
    INT_PTR DoModal(CString path, CString name);
    // The folder tree's form: IDCANCEL at once when the shell does not let
    // the folder be renamed.
    INT_PTR DoModal(LPCITEMIDLIST folder);
    using CKemDialog::DoModal;
    // The desktop, and what the shell does not grant SFGAO_CANRENAME, cannot
    // be renamed; else the folder's display name.
    static BOOL CanRename(LPCITEMIDLIST folder, CString& name);
    static BOOL IsValidFileName(const CString& name);
    // The folder of the old path and the new name as typed: a folder has
    // no extension to keep.
    static CString GetNewFilePath(const CString& oldPath, const CString& newName);
    static BOOL FileExist(const CString& path);
    // Fails with a message when the new path exists (a change of letter case
    // only included).
    BOOL CheckFileExist(const CString& newPath, const CString& oldPath);
    // Through the shell's file operation; 0 on success.
    int RenameFile(const CString& oldPath, const CString& newPath);
    // The folder-tree form's folder, through its parent shell folder.
    HRESULT RenameFile(const CString& newName);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemEdit m_wndName;

protected:
    CKemShellOperator::CItemIDList m_list;
    CString m_strPath;
    CString m_strName;
    CKemPushButton m_wndOK, m_wndCancel;
    CKemGroupBox m_wndOriginal, m_wndNew;
    // 0 plain, 1 album control, 2 folder tree.
    int m_nForm;
};

#endif
