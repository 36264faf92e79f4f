// The skinned tree view: dotted connector lines, expand buttons, check
// boxes, icons and highlighted labels over the hierarchy control's nodes,
// scrolling with the frame's skinned bars, selection, expansion and check
// toggling by mouse and keyboard, and tree-view notifications (the code
// itself as wParam; a parent vetoes by setting the record's action to 0).
// Items are passed as HTREEITEM values, the node pointers.
#ifndef KEMUICTL_TREE_H
#define KEMUICTL_TREE_H

#include <kemuictl/hierarchy.h>

class KEMUICTL_API CKemTreeCtrl : public CKemHierarchyCtrl {
    DECLARE_DYNAMIC(CKemTreeCtrl)
public:
    CKemTreeCtrl();

    LPCSTR GetWndClassName() const override;
    // A drop-down tree: a top-level window owned by pOwner that closes
    // itself when it loses activation.
    BOOL CreateKemPopup(const RECT& rc, CWnd* pOwner, DWORD dwStyle);

    virtual BOOL SelectItem(HTREEITEM hItem);
    // The item whose selection the parent is being asked about
    // (TVN_SELCHANGING), or null.
    CNode* GetSelectingItem() const { return m_pSelecting; }
    BOOL Expand(HTREEITEM hItem, UINT nCode);
    BOOL SelectDropTarget(HTREEITEM hItem);
    void CurrentInClient(HTREEITEM hItem);

    CWnd* m_pPopupOwner;
    int m_nButtonOffset;
    int m_nButtonSize;

protected:
    virtual void _OnCaret(UINT nKey, UINT nRepCnt, UINT nKeyFlags);
    void AdjustScrollBar();
    BOOL Scroll(int nBar, UINT nCode, UINT nPos);
    UINT GetKeyFlags();
    BOOL DrawNodeRecursive(const CNode* node, CDC* pDC, CRect rcPaint);
    void InvalidateCurrentNode();

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    NMTREEVIEW m_nmGesture;
    bool m_bPressed;
    CNode* m_pSelecting;

private:
    void Draw(HDC hdc, const RECT& update);
    void DrawRow(CNode* child, CDC* pDC, const RECT& r);
    void DrawConnector(CNode* child, const RECT* prev, bool prevHasSlots, const RECT* parentRow, CDC* pDC,
                       const RECT& r, const CRect& rcPaint);
    bool PaintLevel(CNode* parent, const RECT* parentRow, int x, int& y, CDC* pDC, const CRect& rcPaint);
    void OnPress(CPoint pt, bool left);
    void OnRelease(CPoint pt, bool left);
    void OnMove(CPoint pt);
    void OnDoubleClick(CPoint pt);
    void OnKey(UINT key, UINT repeat);
    void SendTree(int code, NMTREEVIEW* nm);
    CNode* HitAt(CPoint client, UINT* flags);
    RECT RowClient(CNode* node, BOOL* visible);
    void InvalidateRow(CNode* node);
    void Go(CNode* target);
    CNode* LastVisible();
    CNode* PageWalk(CNode* from, bool up);
};

#endif
