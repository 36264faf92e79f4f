// The rename dialog for albums and folders. Only the album control's form
// (a folder path and its name) is built so far.
#ifndef KEMUIFRW_RENAMEFOLDER_H
#define KEMUIFRW_RENAMEFOLDER_H

#include <kemuifrw/defs.h>
#include <kemuictl.h>

class CKemAlbumCtrl;

// Renames an album or group folder (the album control's form of the rename
// dialog) and updates "CurrentAlbum" when it named the folder.
class KEMUIFRW_API CKemRenameFolderDlg : public CKemDialog {
public:
    explicit CKemRenameFolderDlg(CWnd* owner);
    ~CKemRenameFolderDlg() override;
    INT_PTR DoModal(CString path, CString name);
    using CKemDialog::DoModal;
    // The folder of the old path and the new name as typed: a folder has
    // no extension to keep.
    static CString GetNewFilePath(const CString& oldPath, const CString& newName);

    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemEdit m_wndName;

protected:
    CString m_strPath;
    CString m_strName;
    CKemPushButton m_wndOK, m_wndCancel;
    CKemGroupBox m_wndOriginal, m_wndNew;
};

#endif
