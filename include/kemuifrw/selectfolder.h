// The select-folder dialog: the user picks a destination, an album (album
// control or album tree) or a plain folder (folder tree), on the tabs the
// caller allows. The views inside record their choices as they do in a
// frame, but the dialog keeps their notices to itself and puts the browsing
// values back when it ends, so the rest of the program never sees a choice
// made here.
#ifndef KEMUIFRW_SELECTFOLDER_H
#define KEMUIFRW_SELECTFOLDER_H

#include <kemuifrw/albumtree.h>
#include <kemuifrw/foldertree.h>

// Tab flags of the dialog.
#define KEM_SELFOLDER_FOLDER 1   // the "Media" tab (folder tree)
#define KEM_SELFOLDER_ALBUM  2   // the "My Albums" tab (album control or tree)

class KEMUIFRW_API CKemSelectFolderDlg : public CKemDialog {
public:
    explicit CKemSelectFolderDlg(CWnd* owner = nullptr);
    CKemSelectFolderDlg(LPCSTR startPath, DWORD flags, CWnd* owner);
    ~CKemSelectFolderDlg() override;

    void SetStartFolder(LPCSTR path);
    // The chosen path after IDOK (the start path until then).
    BOOL GetFolderPath(CString& path) const;
    DWORD GetFlags() const { return m_dwFlags; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemAlbumTabCtrl m_wndTab;
    CKemPushButton m_wndOK, m_wndCancel;
    CKemFolderTree m_wndFolderTree;
    CKemAlbumCtrl m_wndAlbumCtrl;
    CKemAlbumTree m_wndAlbumTree;

protected:
    CString m_strPath;
    CString m_strSavedAlbum, m_strSavedFolder;
    DWORD m_dwSavedType, m_dwSavedMode;
    DWORD m_dwFlags;
    BOOL m_bRegistered;
    BOOL m_bSaved;   // values taken at opening and not given back yet

    virtual LRESULT OnKemRegisterLastFolder(WPARAM wParam, LPARAM lParam);
    void ShowSide(BOOL album);
    BOOL AlbumSideShown() const;
    // The folder tree's selection when it is a plain file-system folder.
    CString ChosenFolder();
    void RestoreValues();
};

#endif
