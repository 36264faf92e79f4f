// The folder tree: the shell namespace from the desktop down on the skinned
// tree control. Only the path to the current folder is laid out at first;
// a node lists its sub-folders when it is expanded. A monitor thread
// watches the selected folder and its parent for folder-name changes, and
// removable drives coming and going move the tree along. The selection is
// stored as "CurrentFolder" when the owning frame allows it.
#ifndef KEMUIFRW_FOLDERTREE_H
#define KEMUIFRW_FOLDERTREE_H

#include <kemuictl/tree.h>
#include <kemuifrw/shellop.h>
#include <kemuifrw/droptarget.h>

class KEMUIFRW_API CKemFolderTree : public CKemTreeCtrl, public CKemShellOperator {
    DECLARE_DYNAMIC(CKemFolderTree)
public:
    // What the monitor thread reads; the tree owns it and the thread.
    struct tagTreeMonitorParam {
        HWND hWnd;
        volatile LONG bRun;
        HANDLE* phThread;
        CString strPath;
        HANDLE hWake;   // set to end the thread's wait at once
    };

    // A node's payload: the folder's absolute list and the shell folder of
    // its parent (a reference of its own), which orders siblings.
    class KEMUIFRW_API CFolderNode : public CNodeData {
    public:
        CFolderNode(const CItemIDList& list, IShellFolder* parent);
        ~CFolderNode() override;
        int Compare(const CNodeData* other) const override;
        CItemIDList m_list;
        IShellFolder* m_pParentFolder;
    };

    CKemFolderTree();
    ~CKemFolderTree() override;

    LPCSTR GetWndClassName() const override;

    BOOL SetStartFolder(LPCSTR path);
    BOOL ResetFolder();
    BOOL Refresh();
    BOOL Refresh2();
    BOOL GetSelectedFolder(CItemIDList& list);
    BOOL SetFolder(LPCSTR) { return FALSE; }
    BOOL SelectItem(HTREEITEM hItem) override;
    BOOL IsCurrentFolderReady(const CString& path);

    virtual BOOL CreateThreadFolderMonitor(CString path);
    virtual BOOL CloseThreadFolderMonitor();
    BOOL IsMonitorRunning() const { return m_hMonitor != nullptr; }

    // The path of a node (empty when it has none).
    CString NodePath(CNode* node) const;
    // The node of a path among the nodes laid out, or null.
    CNode* FindNode(const CString& path);

    void OnDeviceChange(UINT event, DWORD_PTR data);

    // File operations on the highlighted node (codes KEM_OP_...); the
    // code's result, 0 without a node.
    int DoManualOperate(int operation);
    // Deletes the folder through the shell; TRUE when it is gone, and only
    // then is its node dropped and "CurrentFolder" moved on.
    BOOL DoDelete(const CString& path);
    // A CF_HDROP block naming the folder; the caller owns it.
    static HGLOBAL GetFolderHDrop(const CString& path);

    // The context menu (screen point; -1, -1 for the highlighted row) for
    // the highlighted node, and a command run on the node it was opened for.
    void OpenPopupMenu(int x, int y);
    int PopupMenuCommand(int operation);
    CNode* GetMenuNode() const { return m_pMenuNode; }
    // After a drop: follows a current folder that moved away and rebuilds.
    void AfterDrop();
    // Scrolls while a drag is near an edge (client point); TRUE when it did.
    BOOL DragScroll(CPoint point);
    // Highlights the node under a client point during a drag.
    DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState, CPoint point);
    BOOL IsDragOver() const { return m_dropTarget.IsDragging(); }
    CNode* GetDragNode() const { return m_pDragNode; }

    // The drop target with the tree's own highlight, scrolling and
    // following of moved folders.
    class KEMUIFRW_API CFolderDropTarget : public CKemDropTarget {
    public:
        explicit CFolderDropTarget(CKemFolderTree* tree) : m_pTree(tree) {}
        DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD keyState, CPoint point) override;
        DROPEFFECT OnDragScroll(CWnd* pWnd, DWORD keyState, CPoint point) override;
        void OnDragLeave(CWnd* pWnd) override;
        BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT effect, CPoint point) override;
        DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                            CPoint point) override;

    protected:
        CKemFolderTree* m_pTree;
        BOOL OntoDraggedNode() const;
    };

    // Deepest level a walk descends to; deeper targets stop there.
    enum { MAX_DEPTH = 64 };

protected:
    BOOL TraceFolder(CNode* parent, IShellFolder* folder, const CItemIDList& parentList,
                     const CItemIDList& target, int depth);
    CNode* CreateNode(CNode* parent, IShellFolder* folder, const CItemIDList& list, DWORD state);
    void PreDevChageDetect(UINT event, DWORD unitmask);
    void PostDevChangeDetect();
    BOOL OnItemExpanding(CNode* node);
    BOOL OnSelChanging(CNode* node);
    DROPEFFECT PasteEffect();
    BOOL OwnerAllowsStoring(CWnd** owner);
    void FinishWalk();
    // Whether a node still hangs in the tree.
    BOOL IsAttached(CNode* node);
    void SetMenuNode(CNode* node);
    void OnBeginDrag(CNode* node);
    void OnKeyDown(UINT key);

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

    tagTreeMonitorParam m_monitor;
    HANDLE m_hMonitor;
    COleDataSource* m_pDataSource;
    CFolderDropTarget m_dropTarget;
    CItemIDList m_controlPanel, m_recycleBin, m_myComputer, m_desktop, m_network;
    LONG m_nFolderChanges;
    LONG m_nDeviceChanges;
    BOOL m_bDeviceMode;
    CNode* m_pMenuNode;   // referenced while kept
    CNode* m_pDragNode;   // the node being dragged out, or null

private:
    static unsigned __stdcall FolderMonitorThreadProc(void* param);
};

#endif
