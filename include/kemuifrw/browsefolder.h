// The folder browse field: one line for choosing a folder or an album in a
// dialog or pane. In folder mode it is an edit with a browse button; in the
// album modes a drop-down whose face shows the current album and whose
// popup is an album control or album tree. It follows "AlbumType" and
// records typed or browsed folders in "CurrentFolder".
#ifndef KEMUIFRW_BROWSEFOLDER_H
#define KEMUIFRW_BROWSEFOLDER_H

#include <kemuifrw/albumtree.h>
#include <kemuifrw/shellop.h>

// The drop-down of the field; its shell folder is the folder on the face.
class KEMUIFRW_API CKemAlbumSelectCtrl : public CKemDropDownCtrlWnd, public CKemShellOperator {
public:
    CKemAlbumSelectCtrl();
    ~CKemAlbumSelectCtrl() override;

    // 0 album control, 1 folder tree, 2 album tree.
    void SetPopupKind(int kind) { m_nPopupKind = kind; }
    int GetPopupKind() const { return m_nPopupKind; }
    CWnd* GetPopup() const { return m_pPopup; }

    void ShowDropDown() override;
    BOOL IsPopupVisible() const override;
    LPCSTR GetWndClassName() const override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The text the face shows.
    CString FaceText();

protected:
    CWnd* m_pPopup;     // owned; null when none was made
    int m_nPopupKind;

    void PaintFace(HDC dc, const RECT& client) override;
    BOOL FaceKey(UINT key) override;
    static void KeepInWorkArea(CRect& r);
};

class KEMUIFRW_API CKemBrowseForFolder : public CKemPaneWnd {
    DECLARE_DYNCREATE(CKemBrowseForFolder)
public:
    CKemBrowseForFolder();
    ~CKemBrowseForFolder() override;

    LPCSTR GetWndClassName() const override;
    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    BOOL SetFolder(LPCITEMIDLIST folder);
    BOOL SetFolder(const char* path);
    const CKemShellOperator::CItemIDList& GetFolder() const { return m_folder; }
    BOOL GetFolder(CString& path) const { return m_folder.GetPath(path); }
    int GetPopupMode() const { return m_nPopupMode; }
    void SetPopupMode(int mode);
    BOOL GetSelectedCalendarDate(int* year, int* month, int* day);

    BOOL PreTranslateMessage(MSG* pMsg) override;

    CKemEdit m_wndEdit;
    CKemPushButton m_wndBrowse;
    CKemAlbumSelectCtrl* m_pDropDown;   // owned

protected:
    CKemShellOperator::CItemIDList m_folder;
    int m_nBrowseWidth;   // 64
    int m_nPopupMode;     // 0 album control, 1 edit and browse button, 2 album tree

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void OnEnter();
    // The browse button: a folder chosen in the select-folder dialog.
    void OnBrowse();
    void Layout(int width);
    void Message(DWORD error);
};

#endif
