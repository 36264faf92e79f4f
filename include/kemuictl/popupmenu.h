// The skinned context menu: a borderless popup listing items with check or
// radio marks, icons, bold default entries, separators and cascading
// sub-menus, which runs its own message loop while open, in the manner of
// the platform's TrackPopupMenu.
#ifndef KEMUICTL_POPUPMENU_H
#define KEMUICTL_POPUPMENU_H

#include <classlib/window.h>
#include <kemuictl/defs.h>
#include <vector>
#include <list>

class CKemPopupMenuBoxEx;

#define KEMPM_CHECKED   0x0001
#define KEMPM_RADIO     0x0002   // with KEMPM_CHECKED: a radio mark
#define KEMPM_DISABLED  0x0004
#define KEMPM_BOLD      0x0008
#define KEMPM_SEPARATOR 0x4000   // the whole value
#define KEMPM_END       0x8000   // the whole value: end of an array

struct tagKemPopupMenuExItem {
    DWORD dwFlags;
    UINT nID;
    int nTextType;          // 1 pszText, 2 glossary id nGlossaryID
    LPCSTR pszText;
    DWORD dwReserved;
    UINT nGlossaryID;
    CKemPopupMenuBoxEx* pSubMenu;
    const tagKemImageList* pImageList;
    int nImage;
};

// The command update offered to the owner for every item before the menu
// shows; each change goes through ModifyMenuA.
class KEMUICTL_API CKemPopupMenuExCmdUI : public CCmdUI {
public:
    CKemPopupMenuExCmdUI(CKemPopupMenuBoxEx* menu, int item) : m_pMenuEx(menu), m_nItem(item) {}
    void Enable(BOOL bOn = TRUE) override;
    void SetCheck(int nCheck = 1) override;
    void SetRadio(BOOL bOn = TRUE) override;
    void SetText(LPCSTR) override {}

private:
    CKemPopupMenuBoxEx* m_pMenuEx;
    int m_nItem;
};

class KEMUICTL_API CKemPopupMenuBoxEx : public CWnd {
public:
    CKemPopupMenuBoxEx();
    ~CKemPopupMenuBoxEx() override;

    virtual LPCSTR GetWndClassName() const;

    BOOL AttachMenu(tagKemPopupMenuExItem* pItems);
    CKemPopupMenuBoxEx* DetachMenu() { return nullptr; }
    int TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner);
    BOOL CreateKem(const POINT& pt, CWnd* pOwner, int unused, DWORD dwStyle, CKemPopupMenuBoxEx* pParentMenu);
    int ItemHitTest(const CPoint& ptClient);
    void SelectItem(int nItem);
    void UpdateSubMenu(int nItem);
    BOOL ModifyMenuA(UINT nItem, UINT nMask, UINT dwFlags, UINT nID, LPCSTR text, const tagKemImageList* list,
                     UINT image);
    UINT GetMenuState(UINT nItem, UINT unused = 0) const;
    static BOOL IsExistHandle(CKemPopupMenuBoxEx* pMenu, HWND hwnd);

    int GetHotItem() const { return m_nHotItem; }

    CKemPopupMenuBoxEx* m_pParentMenu;
    CWnd* m_pOwner;
    int m_nHotItem;
    UINT m_nMouseFlags;
    int m_nHoverCount;
    BOOL m_bTimer1;
    int m_nPendingItem;
    UINT m_nTrackFlags;
    int m_nResult;
    int m_nItemHeight, m_nSeparatorHeight;
    int m_nMarginLeft, m_nMarginTop, m_nMarginRight, m_nMarginBottom;
    int m_nCheckLeft, m_nArrowWidth, m_nIconMargin, m_nCheckWidth, m_nCheckMargin;

protected:
    int GetVirtualClientWidth();
    int GetVirtualClientHeight();
    int GetItemCount() const { return (int)m_arrItems.size(); }
    UINT GetItemID(int nItem) const;
    BOOL GetItemRect(int nItem, RECT* pRect);
    void KeyOperation(UINT key, UINT repeat, UINT flags);
    void DrawSeparator(CDC* pDC, const CRect& rc);
    void DrawItems(CDC* pDC, const CRect& rcClient, const CRect& rcUpdate);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Empty, for classes made from the menu; its messages go through OnWndMsg.
    DECLARE_MESSAGE_MAP()

    HDC m_hFaceDC;
    HBITMAP m_hFaceBitmap;
    HGDIOBJ m_hFaceOld;
    std::list<CString> m_listTexts;
    std::vector<tagKemPopupMenuExItem> m_arrItems;

private:
    void DrawItem(HDC hdc, int i, const RECT& r, int widestIcon);
    void SetHot(int nItem);
    void OnMouseMove(UINT flags, CPoint pt);
    void OnLButtonUp(CPoint pt);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnTimer(UINT_PTR id);
    void OnPaint();
    // WM_PRINTCLIENT: the face as the screen shows it (before the first
    // paint, the frame and the rows drawn over what the DC holds).
    void PrintClient(HDC dc);
    void FreeFace();
    void InvalidateItem(int nItem);
    CKemPopupMenuBoxEx* TopMenu();
    int WidestIcon();
    bool Selectable(int i) const;
};

#endif
