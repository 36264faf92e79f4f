// The skinned frame: the top-level window of every function of the suite.
// It draws its own non-client area (a top-left block with a large caption
// image and a system-command button, a caption band with the bold title
// and the skin's minimize, maximize or restore and close buttons, a thin
// border with rounded corners) and lays out its menu bar and one view.
#ifndef KEMUICTL_FRAME_H
#define KEMUICTL_FRAME_H

#include <classlib/window.h>
#include <kemuictl/defs.h>
#include <kemuictl/menubar.h>

// The part code of the system-command button.
#define KEM_HTSYSTEMBUTTON 0x7FFFFFFE
// The control id of the menu bar.
#define KEM_IDW_TOOLBAR 0xE900

class KEMUICTL_API CKemFrameWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CKemFrameWnd)
public:
    CKemFrameWnd();
    ~CKemFrameWnd() override;

    BOOL CreateKem(LPCSTR title);
    BOOL CreateKem(UINT glossaryId);
    BOOL SetToolCaptionImg(HINSTANCE module, LPSTR name, UINT index);
    BOOL SetSystemCommanBtn(LPCSTR text, UINT id, UINT image);
    void RecalcLayout(BOOL bNotify = TRUE) override;

    CKemToolBar* GetToolBar() { return &m_wndToolBar; }
    // The rectangle of a part by its hit code, in window coordinates.
    BOOL GetItemRect(int part, RECT* rect) const;
    BOOL IsCaptionActive() const { return m_bActive; }
    int GetPressedPart() const { return m_nPressed; }
    int GetHotPart() const { return m_nHot; }
    LPCSTR GetCaptionImageName() const { return m_pszCaptionName; }

    virtual void DrawCloseButton(CDC* pDC, BOOL active, CPoint offset);
    virtual void DrawMaxButton(CDC* pDC, BOOL active, CPoint offset);
    virtual void DrawMinButton(CDC* pDC, BOOL active, CPoint offset);
    virtual void DrawSystemButton(CDC* pDC);
    virtual void DrawFrame();
    virtual void DrawCaption(BOOL active);
    // Draws part 8 minimize, 9 maximize, 20 close (each as active) or the
    // system-command button, in window coordinates.
    virtual void DrawItemButton(CDC* pDC, UINT part);
    // Called with the off-screen top-left block before it is copied.
    virtual void DrawFrameAfter(CDC* pDC);
    // Called after the block is copied.
    virtual void DrawFrameAfter2();
    virtual LPCSTR GetWndClassName() const;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    // The frame's own non-client area, caption buttons, layout, sizing and
    // closing; the rest goes to the class library's frame.
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    // the system-command button
    UINT m_nSysCmdID;
    HBITMAP m_hSysBitmaps[4];      // normal, hot, pushed, inactive; owned; null unless supplied
    LPSTR m_pszSysText;            // owned copy
    UINT m_nSysImage;              // row of KEMUIB_TOOLMENU
    CKemToolBar m_wndToolBar;
    // the caption image: null module for KEMUIB_CAPTION; a string name is
    // an owned copy, an integer id is kept as it is
    HINSTANCE m_hCaptionModule;
    LPSTR m_pszCaptionName;
    UINT m_nCaptionImage;
    int m_nBorderLeft, m_nBorderTop, m_nBorderRight, m_nBorderBottom;
    int m_nPressed;                // 0 none, 8, 9, 20 or KEM_HTSYSTEMBUTTON
    int m_nHot;
    BOOL m_bCaptured;
    CRgn m_rgn;
    BOOL m_bActive;

private:
    void FreeSystemButton();
    void FreeCaptionName();
    UINT StateOf(int part) const;
    int ButtonAt(POINT window, bool withSystemButton) const;
    POINT CursorInWindow() const;
    void RedrawPart(int part);
    void OnCreated();
    LRESULT HitTest(POINT window) const;
    void OnMouse(UINT message, POINT window);
    void OnNcMouseMove(UINT hit);
    void OnActivateChange(UINT state, HWND other);
    void OnSizeChanged(int cx, int cy);
    void OnSizing(UINT edge, RECT* rect);
    void OnClose();
    // The skin background of `area` where no child and not the top-left
    // block lies (WM_PAINT and WM_PRINTCLIENT).
    void PaintClientArea(HDC hdc, const RECT& area);
    // The top-left block, the background strips and the border lines on a
    // DC whose (0, 0) is the window's top-left corner.
    void DrawFrameOn(HDC window);
    void Layout(int cx, int cy);
    void ResetRegion();
};

#endif
