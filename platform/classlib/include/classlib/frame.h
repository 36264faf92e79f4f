// Frame windows and splitters.
//
// A CFrameWnd is a top-level window whose client area holds one pane window
// (id AFX_IDW_PANE_FIRST), made in OnCreateClient and laid out by
// RecalcLayout; it deletes itself when its window is destroyed. A
// CSplitterWnd divides its area into rows and columns of panes made from
// run-time classes, with bars the user drags.
#ifndef CLASSLIB_FRAME_H
#define CLASSLIB_FRAME_H

#include <classlib/wnd.h>

class CFrameWnd;

// What a frame hands to the windows it creates.
struct CCreateContext {
    CRuntimeClass* m_pNewViewClass = nullptr;   // the pane to create
    void* m_pCurrentDoc = nullptr;
    void* m_pNewDocTemplate = nullptr;
    CWnd* m_pLastView = nullptr;
    CFrameWnd* m_pCurrentFrame = nullptr;
};

// The style of panes created for a frame or splitter.
#define AFX_WS_DEFAULT_VIEW (WS_CHILD | WS_VISIBLE | WS_BORDER)

class CLASSLIB_API CFrameWnd : public CWnd {
    DECLARE_DYNCREATE(CFrameWnd)
public:
    static const CRect rectDefault;   // lets the system place and size the frame

    CFrameWnd();
    ~CFrameWnd() override;

    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle = WS_OVERLAPPEDWINDOW,
                const RECT& rect = rectDefault, CWnd* pParentWnd = nullptr, LPCSTR lpszMenuName = nullptr,
                DWORD dwExStyle = 0, CCreateContext* pContext = nullptr);

    // Places the pane window over the client area.
    virtual void RecalcLayout(BOOL bNotify = TRUE);
    virtual void ActivateFrame(int nCmdShow = -1);
    // The pane that commands go to first, or null.
    CWnd* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CWnd* pViewNew, BOOL bNotify = TRUE);
    CFrameWnd* GetActiveFrame() { return this; }
    // Creates a pane of pContext's run-time class as a child of this frame.
    CWnd* CreateView(CCreateContext* pContext, UINT nID = AFX_IDW_PANE_FIRST);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void PostNcDestroy() override;

    CString m_strTitle;

protected:
    // Creates the frame's client pane; the default makes a pane of the
    // context's class when there is one.
    virtual BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext);

    afx_msg int OnCreate(LPCREATESTRUCT lpcs);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

    CWnd* m_pViewActive;
    // Panes made by CreateView, deleted with the frame unless gone before.
    struct CCreatedPanes* m_pCreated;
};

class CLASSLIB_API CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // A splitter of fixed rows and columns; its panes are then made with
    // CreateView for each cell.
    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    // Creates the pane of a cell from a run-time class (a CWnd class with
    // dynamic creation), sizeInit giving the cell's ideal width and height.
    virtual BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                            CCreateContext* pContext);

    int GetRowCount() const { return m_nRows; }
    int GetColumnCount() const { return m_nCols; }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    CWnd* GetPane(int row, int col) const;
    BOOL IsChildPane(CWnd* pWnd, int* pRow, int* pCol);
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    // Lays the panes and bars out from the ideal sizes.
    virtual void RecalcLayout();

    enum ESplitType { splitBox, splitBar, splitIntersection, splitBorder };
    // Draws one part; without a DC the part's area is only invalidated.
    virtual void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect);
    // Inverts the tracking rectangle while a bar is dragged.
    virtual void OnInvertTracker(const CRect& rect);
    // The active pane (the frame's active view, else the focus window)
    // and, when it is one of this splitter's panes, its cell.
    virtual CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr);
    virtual void SetActivePane(int row, int col, CWnd* pWnd = nullptr);
    // Moves the activation to the next (or previous) pane.
    virtual void ActivateNext(BOOL bPrev = FALSE);

    int m_cxSplitter, m_cySplitter;          // width of a bar
    int m_cxBorder, m_cyBorder;              // border around each pane
    int m_cxSplitterGap, m_cySplitterGap;    // space a bar takes between panes

protected:
    struct CRowColInfo {
        int nMinSize;
        int nIdealSize;
        int nCurSize;
    };
    int m_nRows, m_nCols;
    CRowColInfo* m_pRowInfo;
    CRowColInfo* m_pColInfo;
    // Panes made by CreateView, deleted with the splitter unless gone before.
    struct CCreatedPanes* m_pCreated;

    BOOL m_bTracking;
    int m_nTrackBar;           // the column (>= 0) or row (< 0: -row-1) whose right or lower bar moves
    CRect m_rectTracker;
    CRect m_rectLimit;
    int m_nTrackOffset;

    // The cell rectangle of a row and column, including the pane border.
    CRect GetCellRect(int row, int col) const;
    // The bar under the point: column index, -row-1, or INT_MIN for none.
    int HitTestBar(CPoint pt) const;
    CRect GetBarRect(int nBar) const;
    void StartTracking(int nBar, CPoint pt);
    void StopTracking(BOOL bAccept);

    afx_msg void OnPaint();
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnCancelMode();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

#endif
