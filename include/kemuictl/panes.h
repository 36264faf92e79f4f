// Panes, the panel and the splitter: the windows that divide a skinned
// frame's work area. A pane paints the skin background behind its controls
// and hands Tab and F6 to its splitter; a panel is a translucent band on
// which buttons sit; the splitter paints its bars on the skin background.
#ifndef KEMUICTL_PANES_H
#define KEMUICTL_PANES_H

#include <classlib/window.h>
#include <kemuictl/defs.h>
#include <utility>
#include <vector>

// The pane window that the frames' panes derive from. Panes made by a
// splitter from their run-time class get the skinned class too.
class KEMUICTL_API CKemPaneWnd : public CWnd {
    DECLARE_DYNCREATE(CKemPaneWnd)
public:
    CKemPaneWnd();
    ~CKemPaneWnd() override;

    static BOOL RegisterClassKem();
    BOOL CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKem(CWnd* parent, const RECT& rect, UINT id, DWORD style);
    BOOL SetToolTipInstanceHandle(HINSTANCE instance);
    BOOL SetToolTipIDTable(tagKemToolTipID* table);
    // As the controls' AddStyle: ORs each non-zero argument into the style
    // or extended style; FALSE when the window does not exist.
    BOOL AddStyle(DWORD style, DWORD exStyle);
    // The shapes of an owner's children (their WM_KEM_CREATECLIPRGN
    // answers), each cut to its window, joined in the owner's client
    // coordinates; null when none answers. A pane keeps its background off
    // them; a shape reaching past its window would leave what was drawn
    // there before unerased.
    static HRGN UnitedChildShapes(CWnd* owner, CWnd* const* parts, int count);

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Tab and F6 anywhere in the pane go to the splitter, not the control.
    BOOL PreTranslateMessage(MSG* pMsg) override;
    // The background, the focus handed to the first child, the click that
    // takes the focus and the tip texts; the rest goes to CWnd.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual LPCSTR GetWndClassName() const;

protected:
    // The area of the skinned children, in client coordinates, left out
    // when the background is erased; derived panes fill it from their
    // children's WM_KEM_CREATECLIPRGN answers. Empty at creation.
    CRgn m_rgnClip;
    HINSTANCE m_toolTipInstance;
    tagKemToolTipID* m_toolTipTable;   // not owned

private:
    // The skin background over the client area less m_rgnClip.
    void EraseBackground(HDC dc);
    void HandFocusToChild();
};

// A translucent band of the skin's panel height with separator lines; its
// children see the band as their background, and their commands go on to
// the panel's parent.
class KEMUICTL_API CKemPanel : public CWnd {
    DECLARE_DYNAMIC(CKemPanel)
public:
    CKemPanel();
    ~CKemPanel() override;

    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    // Replaces the separators (x in client pixels) with a copy; null or a
    // count of 0 removes them all. The caller repaints.
    BOOL SetSeparatorPos(const UINT* positions, UINT count);
    BOOL SetToolTipInstanceHandle(HINSTANCE instance);
    BOOL SetToolTipIDTable(tagKemToolTipID* table);

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // Painting (also WM_PRINTCLIENT), the shape, the children's background
    // and the tip texts; the rest goes to CWnd.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual LPCSTR GetWndClassName() const;

protected:
    HINSTANCE m_toolTipInstance;
    tagKemToolTipID* m_toolTipTable;   // not owned
    UINT* m_separators;                // owned
    UINT m_separatorCount;

    // Draws the band under `area` (client coordinates) into dc, whose
    // (0, 0) is the client's (0, 0); FALSE when there is nothing to draw.
    BOOL DrawPicture(HDC dc, const RECT& area);
    // Copies the picture of `area` (clipped to the band) into dc at `to`.
    void Draw(HDC dc, const RECT& area, POINT to);

    // The band's shape in the parent's client coordinates; 0 without parent.
    LRESULT CreateClipRgn(HRGN* region);
    // A child's background: the band under the child's area.
    void DrawChildBackground(const tagKemBkGroundInfo* info);
};

// The splitter of skinned frames: no borders around the panes, bars on the
// skin background with grey grips, the focus kept across a bar drag, and
// pane cycling asked for by the panes.
class KEMUICTL_API CKemSplitterWnd : public CSplitterWnd {
    DECLARE_DYNAMIC(CKemSplitterWnd)
public:
    CKemSplitterWnd();
    ~CKemSplitterWnd() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect) override;
    void OnInvertTracker(const CRect& rect) override;
    // The frame's active view, else the focus window (null when none);
    // its cell is stored when it lies inside one of the panes.
    CWnd* GetActivePane(int* pRow = nullptr, int* pCol = nullptr) override;
    void ActivateNext(BOOL bPrev = FALSE) override;
    BOOL CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit, CCreateContext* pContext) override;
    // The end of the panes, the focus kept across a bar drag, pane cycling,
    // the background; the rest goes to the class library's splitter.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual LPCSTR GetWndClassName() const;

protected:
    HWND m_hWndFocusBeforeDrag;   // the focus when a bar drag began
    std::vector<std::pair<HWND, CWnd*>> m_made;   // panes made by CreateView

    // Every pane destroyed, those made by CreateView deleted; then the
    // class library's end.
    void OnDestroy();
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    // The skin background where neither a pane nor a bar lies.
    void EraseBackground(HDC dc);
    // WM_PRINTCLIENT: that background and the bars.
    void PrintClient(HDC dc);
};

// A pane's answer to WM_CREATE: the window's default creation, then
// `children`() (the pane's own controls: 0, or -1 to fail) unless that
// failed.
template <class Children>
LRESULT KemCreatePane(CWnd* pane, UINT message, WPARAM wParam, LPARAM lParam, Children children)
{
    LRESULT created = pane->DefWindowProc(message, wParam, lParam);
    return created == -1 ? created : children();
}

#endif
