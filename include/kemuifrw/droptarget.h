// The OLE drop target of the album views, the folder tree and the
// thumbnail catalogue: it takes file lists (CF_HDROP), asks its window
// where a drop goes (WM_KEM_GETPATH with lParam a CString*), chooses copy
// or move from the keys and the volumes, offers Copy Here / Move Here after
// a right-button drag when asked to, and copies or moves through the shell.
#ifndef KEMUIFRW_DROPTARGET_H
#define KEMUIFRW_DROPTARGET_H

#include <kemuifrw/defs.h>
#include <classlib/window.h>
#include <classlib/oledd.h>

class KEMUIFRW_API CKemDropTarget : public COleDropTarget {
public:
    CKemDropTarget();

    // Each sets its flag and returns the previous value.
    BOOL SetCopyOnly(BOOL copyOnly);         // refuse drops without copy
    BOOL SetDropMenu(BOOL dropMenu);         // the menu after a right-button drag
    BOOL SetAcceptFolders(BOOL accept);      // accept lists that hold folders

    // Nonzero while a drag is over the window.
    BOOL IsDragging() const { return m_lpDataObject != nullptr; }

    // The effect of a drag now: none without a destination or file list,
    // or for folders when they are not accepted; Ctrl copy, Shift move,
    // else the volume rule.
    virtual DROPEFFECT GetDropEffect(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState);
    // Copies or moves the listed files into the window's folder with one
    // shell operation. TRUE on success and for data without a file list.
    virtual BOOL DoDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect);

    // 2 (move) when both paths lie on one volume (one drive letter, or one
    // server and share), else 1 (copy).
    static DROPEFFECT GetVolumeEffect(CString source, CString destination);
    // Appends the listed paths; FALSE without CF_HDROP or without a path.
    static BOOL GetDropFiles(COleDataObject* pDataObject, CStringArray& out);

    DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* pWnd) override;

protected:
    BOOL m_bCopyOnly;
    BOOL m_bDropMenu;
    BOOL m_bAcceptFolders;
    DWORD m_dwKeyStateAtEnter;   // mouse and key flags when the drag entered; 0 outside

    // The window's folder for a drop now; empty: none.
    static CString AskPath(CWnd* pWnd);
    // One shell copy (effect with copy) or move of `files`, with the linked
    // sounds of pictures, into `folder`; a quiet move asks nothing and shows
    // no progress.
    static BOOL ShellCopyOrMove(CWnd* pWnd, const CStringArray& files, const CString& folder, DROPEFFECT effect,
                                BOOL quietMove = FALSE);
};

#endif
