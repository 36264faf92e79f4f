// The album tree and the album pane. The tree is the album control's
// second form: each group lists its albums one per row, and the calendar
// group is a tree of years, months and days in which only days holding
// supported media appear. The pane is the left pane of the browsing
// frames: a tab strip between "My Albums" (album icons or album tree, chosen
// with two buttons) and "Media" (the folder tree), and a button that makes a
// new album or folder.
#ifndef KEMUIFRW_ALBUMTREE_H
#define KEMUIFRW_ALBUMTREE_H

#include <kemuifrw/albumctrl.h>
#include <kemuifrw/foldertree.h>
#include <vector>

class CAlbumTreeGroup;

// One node of the calendar tree: the root (kind 1), a year (2), a month
// (3) or a day (4), for a folder of the calendar.
class KEMUIFRW_API CCalendarTreeNode {
public:
    enum { ROOT = 1, YEAR = 2, MONTH = 3, DAY = 4 };
    enum { VISIBLE = 1, EXPANDED = 2, SELECTED = 4 };

    CCalendarTreeNode(int kind, CAlbumTreeGroup* group, CCalendarTreeNode* parent);
    virtual ~CCalendarTreeNode();

    // Reads the folder again: new subfolders of the wanted type become
    // children, which are refreshed at once; the node is visible when any
    // child is (a day when its folder holds supported media). FALSE when
    // the media plug-ins were not ready for a day (ask again later).
    virtual BOOL Refresh();
    BOOL Init(const CString& folder);
    // Rows of the visible nodes below this one (all, or only through
    // expanded ones); a year or month counts itself.
    int CountRows(BOOL expandedOnly) const;
    // Draws the node's row at *y and then, when expanded, its children.
    void Draw(CDC* pDC, int width, int* y, BOOL active, BOOL selectedGroup);
    // 0 toggles, 1 collapses, 2 expands (visible years and months only).
    void SetExpand(int how);
    void GetDate(int* y, int* m, int* d) const;
    // The visible node at a row in display order (-1: this node).
    CCalendarTreeNode* GetNodeAt(int row);
    int RowOf(const CCalendarTreeNode* node);
    CCalendarTreeNode* GetSelected();
    void ClearSelection();
    // Selects the deepest visible node on a date's path, expanding on the way.
    BOOL SelectDate(int y, int m, int d);
    BOOL HasVisibleChildren() const;

    // Rows count below this node in display order: row 0 is the first row
    // under it; rows are m_nRowHeight pixels, y measured from row 0's top.
    // The visible child for this level's part of a date (the year under the
    // root, the month under a year, the day under a month), or null.
    CCalendarTreeNode* FindChild(int y, int m, int d);
    // The row of the deepest shown node on the date's path; -1 when not even
    // its first part is shown.
    int RowOfDate(int y, int m, int d);
    // The row of the selected node; -1 when none is selected or shown.
    int GetSelectedRow();
    // The row at a point (x is not looked at); -1 outside the rows.
    int RowHitTest(int x, int y);
    // The node at a point, with its row and the top of its row; null outside.
    CCalendarTreeNode* HitTest(int x, int y, int* top, int* row);
    // Selects only the node of a row; FALSE when there is none.
    BOOL SelectRow(int row);
    // The node's folder as an absolute item-ID list; set from an item of
    // the parent's shell folder (or an absolute list without one), and
    // compared by path.
    CKemShellOperator::CItemIDList GetFolder() const;
    BOOL SetFolder(IShellFolder* parent, LPCITEMIDLIST item);
    BOOL CompareFolder(LPCITEMIDLIST folder) const;

    int m_nKind;
    int m_nValue;
    std::vector<CCalendarTreeNode*> m_children;   // by value; owned
    int m_nFlags;
    int m_nRowHeight;   // 25
    int m_nIndent;      // root 0, year 16, month 32, day 48
    CCalendarTreeNode* m_pParent;
    CAlbumTreeGroup* m_pGroup;
    CString m_strFolder;
};

// A group of the album tree: rows of 25 pixels under a 28-pixel header.
class KEMUIFRW_API CAlbumTreeGroup : public CKemAlbumCtrl::CAlbumGroup {
public:
    explicit CAlbumTreeGroup(CKemAlbumCtrl* owner);
    ~CAlbumTreeGroup() override;

    void Draw(CDC* pDC, int top, int width) override;
    int GetHeight(int width) override;
    int ItemHitTest(CPoint pt) override;
    BOOL GetItemRect(int index, CRect& rect) override;
    BOOL GetMaxRawColumn(int* rows, int* columns) override;
    BOOL Expand(BOOL expand) override;
    void DrawAlbumIcon(CDC* pDC, int index, const CRect& cell, const CString& name) override;
    int GetItemCount() override;
    void LButtonDown(CPoint pt) override;
    void LButtonUp(CPoint pt) override;
    int KeyDown(UINT key, UINT repeat, UINT keyFlags) override;
    BOOL RetryMarks() override;
    using CAlbumGroup::GetItemRect;

    CCalendarTreeNode* GetRoot() { return &m_root; }
    // Rows shown below the root (calendar) or albums.
    int RowCount();

protected:
    CCalendarTreeNode m_root;
    // Selects a row of the calendar tree; records it when asked.
    void SelectRow(CCalendarTreeNode* node, BOOL record);
    friend class CCalendarTreeNode;
};

class KEMUIFRW_API CKemAlbumTree : public CKemAlbumCtrl {
    DECLARE_DYNAMIC(CKemAlbumTree)
public:
    CKemAlbumTree();
    ~CKemAlbumTree() override;
    LPCSTR GetWndClassName() const override;
    BOOL SetAlbumFolder() override;

protected:
    CAlbumGroup* CreateNewGroup() override;
};

class KEMUIFRW_API CKemAlbumPaneWnd : public CKemPaneWnd, public CKemShellOperator {
    DECLARE_DYNCREATE(CKemAlbumPaneWnd)
public:
    CKemAlbumPaneWnd();
    ~CKemAlbumPaneWnd() override;

    LPCSTR GetWndClassName() const override;
    int SetLeftMargin(int margin);
    void ChangeAlbum(BOOL tabClick);
    void ChangeAlbum2();
    void AdjustAlbumWindow();
    void RecalcLayout();
    BOOL Refresh();
    BOOL IsAlbumMode() const { return m_nView != 1; }
    int DoManualOperate(int operation);
    static void TradeState(CPtrList& from, CPtrList& to);
    // The pane has no folder of its own: these do nothing.
    BOOL GetSelectedFolder(CString&) { return FALSE; }
    BOOL GetSelectedFolder(CKemShellOperator::CItemIDList&) { return FALSE; }
    BOOL SetFolder(const CString&) { return FALSE; }
    BOOL SetFolder(const CKemShellOperator::CItemIDList&) { return FALSE; }

    // The current view: 0 album icons, 1 folder tree, 2 album tree (-1
    // before creation), and its window.
    int GetView() const { return m_nView; }
    CWnd* GetViewWnd() const { return m_pViewWnd; }

    CKemAlbumTabCtrl m_wndTab;
    CKemAlbumTree m_wndAlbumTree;
    CKemAlbumCtrl m_wndAlbumCtrl;
    CKemFolderTree m_wndFolderTree;
    CKemPushButton m_wndNew;
    CKemBumpyButton m_wndIconView;
    CKemBumpyButton m_wndTreeView;
    CKemPanel m_wndPanel;

protected:
    int m_nView;
    CWnd* m_pViewWnd;
    int m_nLeftMargin;
    int m_nViewTop;
    BOOL m_bSwapped;   // the tab strip shows "Media" first

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    int OnCreatePane();
    void FollowRegistry();
    CKemAlbumCtrl* AlbumView(int view);
};

#endif
