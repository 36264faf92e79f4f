// The thumbnail pane: the left pane of the function plug-ins that pick
// pictures from an album or a folder. From top to bottom: the album tab
// strip ("My Albums" and "Media"), the folder browse field, a thumbnail
// catalogue and a bottom panel that may carry an apply button. The album-
// or-folder choice lives in "AlbumType" below the settings' "Album" key.
#ifndef KEMUIFRW_THUMBPANE_H
#define KEMUIFRW_THUMBPANE_H

#include <kemuifrw/browsefolder.h>
#include <kemuifrw/catalog.h>
#include <kemuictl/albumtab.h>
#include <kemuictl/buttons.h>
#include <kemuictl/panes.h>

// Shows the current album: the browse field and the catalogue both take the
// path of the current album.
#define WM_KEM_SETFOLDER (WM_USER + 1)

// The catalogue's child id in the pane.
#define KEM_THUMBPANE_CATALOG_ID 15002

class KEMUIFRW_API CKemThumbnailPaneWnd : public CKemPaneWnd {
    DECLARE_DYNCREATE(CKemThumbnailPaneWnd)
public:
    // Creates and owns its catalogue.
    CKemThumbnailPaneWnd();
    // Uses the caller's catalogue, which the caller keeps alive.
    explicit CKemThumbnailPaneWnd(CKemThumbnailCatalogCtrl* pCatalog);
    ~CKemThumbnailPaneWnd() override;

    // Nonzero and the text when the pane wants an apply button (command 1).
    virtual BOOL GetApplyButtonName(CString& name) const;
    LPCSTR GetWndClassName() const override;

    BOOL SetFolder(LPCITEMIDLIST pidl);
    BOOL SetFolder(LPCSTR lpszPath);
    BOOL GetSelectedFolder(CKemShellOperator::CItemIDList& folder);
    BOOL GetSelectedFolder(CString& path);
    // The next selected cell after nIndex and its path; a negative value
    // (path unchanged) when there is none.
    int GetNextSelectedItem(int nIndex, CString& path);
    BOOL IsAlbumMode();
    BOOL ShowPanel(BOOL bShow);
    void RecalcLayout();
    CKemThumbnailCatalogCtrl* GetCatalog() const { return m_pCatalog; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    CKemBrowseForFolder m_wndBrowse;   // its popup mode is the pane's mode: 1 folder, 0 or 2 album
    CKemThumbnailCatalogCtrl* m_pCatalog;
    CKemPushButton m_wndApply;
    CKemAlbumTabCtrl m_wndTab;
    CKemPanel m_wndPanel;
    BOOL m_bOwnsCatalog;
    BOOL m_bShowPanel;

    virtual LRESULT OnKemAlbumTabClick(WPARAM wParam, LPARAM lParam);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    int OnCreatePane();
    void OnFolderSelectChanged();
    // The browse field and the catalogue show one path.
    void ShowPath(const CString& path);
};

#endif
