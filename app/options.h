// The options of the program: the background of every skinned window and
// the folder that holds the albums (the album storage root), with the
// copying or moving of the existing albums when that folder changes.
#ifndef OPTIONS_H
#define OPTIONS_H

#include <kemuifrw.h>

// Answers of CAlbumMovedDlg, and the move choice of COptionsDlg.
#define OPTIONS_ALBUMS_COPY  100
#define OPTIONS_ALBUMS_MOVE  101
#define OPTIONS_ALBUMS_LEAVE 102

// --- the album storage root (album_root.cpp) ------------------------------------------------

// The path without its trailing backslashes (double-byte aware).
CString WithoutTrailingBackslash(CString path);
// A full path of a drive ("X:\\...") or a network share whose folder
// names hold none of ?"/<>*|: nor control characters.
BOOL AlbumRootIsValidPath(const CString& path);
// The path as the file system names it (full, long names where the folders
// exist), without trailing backslash; for comparing folders.
CString AlbumRootCanonical(const CString& path);
// Whether the albums of `oldRoot` may be copied or moved to `newRoot`:
// FALSE when the new root lies inside (or is) the album tree or calendar
// folder of the old root, or when the old root lies inside the new one.
BOOL AlbumRootMayTransfer(const CString& oldRoot, const CString& newRoot);

// Copies (OPTIONS_ALBUMS_COPY) or moves (OPTIONS_ALBUMS_MOVE) the album tree
// folder and the calendar folder of the root now in force into `newRoot`,
// then records the new root in "lm.ini"; with OPTIONS_ALBUMS_LEAVE only
// records it. "lm.ini" names the new root only once every album is there:
// a copy or move that fails or is cancelled leaves the settings as they
// were, removes the partial copy it made and leaves every album in the old
// place; the originals of a move are deleted only after the whole copy
// succeeded (within one volume the folders are renamed, and a failure
// renames them back). The shell shows its progress and asks its questions
// with `owner` as their owner. TRUE on success; FALSE with the last error
// set (ERROR_CANCELLED when the user stopped it).
BOOL TransferAlbumRoot(HWND owner, int choice, int migrate, const CString& newRoot);

// --- the dialogs (options_dlg.cpp) ----------------------------------------------------------

// The swatches of the background types: item i stands for type i.
class CBkgSwatchCatalogCtrl : public CKemImgCatalogCtrl {
public:
    CBkgSwatchCatalogCtrl();
    ~CBkgSwatchCatalogCtrl() override;
    BOOL CreateSwatches(const RECT& rect, CWnd* parent, UINT id);

protected:
    HBITMAP m_hTile;   // one tile, drawn again for each swatch
    int GetItemInfo(int index, tagKemICItem* item, tagKemICCItemInfo* info) override;
    void DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint& ptOrigin) override;
};

class CBkgColorPage : public CKemDialog {
public:
    CBkgColorPage();
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CKemStatic m_wndLabel;
    CBkgSwatchCatalogCtrl m_wndSwatches;
};

// A click into the path selects "User Settings".
class CRootPathEdit : public CKemEdit {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

class CMyAlbumsPage : public CKemDialog {
public:
    CMyAlbumsPage();
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The root chosen: the data folder for "Default Settings", else the
    // typed path.
    CString GetChosenRoot();
    BOOL IsUserSettings() const { return m_wndUser.GetCheck() != 0; }
    void Browse();
    void CheckUser(BOOL user);

    CKemStatic m_wndLabel;
    CKemRadioButton m_wndDefault;
    CKemRadioButton m_wndUser;
    CRootPathEdit m_wndPath;
    CKemPushButton m_wndBrowse;
};

class CAlbumMovedDlg : public CKemDialog {
public:
    explicit CAlbumMovedDlg(CWnd* owner);
    BOOL OnInitDialog() override;
    void OnOK() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    int GetChoice() const { return m_nChoice; }

    CKemStatic m_wndLabels[2];
    CKemRadioButton m_wndChoices[3];   // copy, move, do nothing
    CKemPushButton m_wndOK, m_wndCancel;

protected:
    int m_nChoice;   // 0 until OK
};

class COptionsDlg : public CKemDialog {
public:
    explicit COptionsDlg(CWnd* owner);
    ~COptionsDlg() override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Valid after IDOK.
    const CString& GetNewRoot() const { return m_strNewRoot; }
    int GetMoveChoice() const { return m_nMoveChoice; }
    int GetBackgroundType() const { return m_nBkgType; }
    int GetMigrate() const { return m_nMigrate; }

    CKemTabButton m_wndBkgTab;
    CKemTabButton m_wndAlbumsTab;
    CKemGroupBox m_wndPageFrame;
    CKemPushButton m_wndOK;
    CKemPushButton m_wndCancel;
    CKemPushButton m_wndHelp;
    CBkgColorPage* m_pBkgPage;
    CMyAlbumsPage* m_pAlbumsPage;

protected:
    CString m_strNewRoot;
    int m_nMoveChoice;
    int m_nBkgType;
    int m_nMigrate;

    void ShowPage(UINT tab);
    DWORD HelpContext() const;
    void Refuse(const CString& text);
};

// Runs the options over the launcher and applies them: the background, then
// the album storage root (TransferAlbumRoot). TRUE when OK was pressed.
BOOL RunOptions(CWnd* launcher);

#endif
