// The filter panes. Every filter object is also its pane window: a child
// of the editor in the strip at its right edge, made by CreatePane and
// destroyed by DestroyPane (the object lives on for the next pane).
//  - CIFPPaneWnd: title, Apply and Cancel at the bottom, the pane commands
//    33000-33004 routed to the editor;
//  - CIFPScrollViewPane: a zoomable preview (200 x 152) of the part of the
//    picture the editor shows, with working copies the filter computes its
//    preview on (source read, target written);
//  - CIFPViewPane: a thumbnail (200 x 150) of the whole picture.
// Coordinates are client pixels of the pane unless a comment says picture
// pixels. All of it runs on the main thread.
#ifndef IFP_FLTPANE_H
#define IFP_FLTPANE_H

#include <classlib/window.h>
#include <initializer_list>
#include <kemuictl/panes.h>
#include <kemuictl/buttons.h>
#include <plgflt.h>
#include <zoomgeom.h>
#include <errorbox.h>

#define ID_FLT_ZOOMIN     32802
#define ID_FLT_ZOOMOUT    32803
#define ID_FLT_ZOOMFIT    32804
#define ID_FLT_ZOOMACTUAL 32805

// The editors' error box (FltShowErrorMessage) and the same for the
// thread's last error.
inline int FltShowLastError(CWnd* owner)
{
    return ShowLastErrorMessage(owner);
}

// A new region: the given one scaled by a factor (null when it cannot be
// made).
HRGN FltScaleRegion(HRGN rgn, float factor);
// Three black one-pixel frames around a rectangle, as every preview has.
void FltDrawPreviewFrame(HDC dc, const RECT& rc);

// The identity every filter reports (icon, kind, group, name, flags).
struct FltIdentity {
    DWORD dwIcon, dwKind, dwGroup;
    UINT nName;
    DWORD dwFlags;
};
// Fills the record from the identity; the words it does not name keep
// what the caller put there.
BOOL FillFilterInfo(PLGFLT_FILTERINFO* info, const FltIdentity& id, HINSTANCE hResource);
// The pane record of a filter: title = name, Apply 33000, Cancel 33003;
// TRUE, so that a pane's QueryPane ends with it after its base's.
BOOL FillPaneButtons(_tagFltPaneWndInfo* info, HINSTANCE hResource, UINT nTitle);

class CKemProgressDlg;
// The progress dialog of a pane's correction (title and status glossary
// ids), made over the pane on the first call with a total; null when it
// cannot be made.
CKemProgressDlg* FltOpenProgress(CWnd* pane, UINT title, UINT status, int total);
// Destroys the dialog and forgets it; TRUE when its Cancel was pressed.
BOOL FltCloseProgress(CKemProgressDlg*& dialog);
// Destroys those of a pane's controls that have a window.
void FltDestroyControls(std::initializer_list<CWnd*> controls);

class CIFPPaneWnd : public CKemPaneWnd, public CPFltBase {
public:
    explicit CIFPPaneWnd(HINSTANCE hResource);
    ~CIFPPaneWnd() override;

    // CPFltBase: the pane record and the window.
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;
    HWND CreatePane(_tagFltPaneWndInfo* info) override;
    BOOL DestroyPane() override;

    virtual void DoPaint(CDC* dc);
    virtual BOOL IsParamChanged() { return FALSE; }
    virtual LRESULT OnUpdate(WPARAM, LPARAM) { return 0; }

    CString GetResString(UINT id) const;
    // The low-memory box, then Cancel posted to the pane itself.
    void CloseWindowByError();
    static void SetRightBottomRect(int cx, int cy, CRect& rc);
    static void SetLeftBottomRect(int cx, int cy, CRect& rc);
    static void CreateBoldFontIndirect(CFont& font, int size);

    const _tagFltPaneWndInfo& PaneInfo() const { return m_info; }
    int GetLastPaneCommand() const { return m_nLastCommand; }
    const CRect& ContentRect() const { return m_rcContent; }
    // Posts Cancel (33003, code 1) to the pane so that the editor closes it.
    void PostCancel();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    _tagFltPaneWndInfo m_info;
    CWnd* m_pParentWnd;
    CKemPushButton* m_pRightButton;
    CKemPushButton* m_pLeftButton;
    CString m_strTitle;
    int m_nLastCommand;
    CRect m_rcContent;
    CRect m_rcRightButton;
    CRect m_rcLeftButton;
    int m_nTitleFont;           // -1 until first painted, 0 when no size fits

    // The handlers; derived panes call them first.
    virtual int OnCreate(LPCREATESTRUCT cs);
    virtual void OnDestroy();
    virtual void OnSize(int cx, int cy);
    virtual void OnPaint();
    // A command of a child; TRUE when handled.
    virtual BOOL OnCommand(UINT id, UINT code, HWND control);
    virtual void OnHScroll(UINT code, int pos, HWND control) {}
    void PaintTitle(CDC* dc, const RECT& update);
    // The plain skin background of the pane into dc over rc.
    void PaintBackground(CDC* dc, const RECT& rc);
};

class CIFPScrollViewPane : public CIFPPaneWnd {
public:
    explicit CIFPScrollViewPane(HINSTANCE hResource);
    ~CIFPScrollViewPane() override;

    BOOL GetFilterInfo(PLGFLT_FILTERINFO* info) override;
    BOOL QueryPane(_tagFltPaneWndInfo* info) override;

    void DoPaint(CDC* dc) override;
    LRESULT OnUpdate(WPARAM wParam, LPARAM lParam) override;
    virtual void ScrollWindow(int dx, int dy);
    virtual void OnApply(BOOL bWaitCursor) {}
    virtual LRESULT OnViewSelectRegion(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnViewFrameChange(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnViewChangeZoom(WPARAM wParam, LPARAM lParam);

    static void CALLBACK EditViewPaintHook(CDC* dc, int state, RECT frame, RECT visible, LONG_PTR value);

    void UpdateImageView();
    BOOL InitializeClipFltImageInfo();
    void DeleteClipFltImageInfo();
    void UpdateViewFltImageInfo(const _tagFltImageInfo* info);
    void UpdateDrawFltImageInfo(const _tagFltImageInfo* info);
    void DeleteViewFltImageInfo();
    void DeleteDrawFltImageInfo();
    void UpdateDrawViewRect();
    void UpdateFrameOnViewPane(const RECT* frame, const RECT* visible);
    void InvalidateViewFrame();
    static HBITMAP StretchImage(HBITMAP hImage, const CRect& source, const CSize& size);

    HBITMAP GetPreviewSource() const { return m_hPreviewSource; }
    HBITMAP GetPreviewTarget() const { return m_hPreviewTarget; }
    BOOL IsClipMode() const { return m_bClipMode; }
    const CZoomGeometry& Zoom() const { return m_zoom; }
    const CRect& PreviewRect() const { return m_rcPreview; }
    const CRect& ViewVisibleArea() const { return m_rcOnView; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CKemBitmapButton* m_pZoomButtons[4];   // fit, actual size, zoom out, zoom in
    CRect m_rcPreview;
    CRect m_rcDrawn;
    CRgn m_rgnOutline;
    CZoomGeometry m_zoom;
    _tagFltImageInfo m_view;        // picture and selection picture the host's; region owned
    _tagFltImageInfo m_clip;        // all owned
    HBITMAP m_hClipTarget;
    _tagFltImageInfo m_draw;        // copies owned where they differ from m_view's
    HBITMAP m_hPreviewSource;
    HBITMAP m_hPreviewTarget;
    BOOL m_bClipMode;
    BOOL m_bPictureUpdated;
    BOOL m_bDragging;
    CPoint m_ptDrag;
    float m_fViewZoom;
    CRect m_rcOnView;               // the preview's visible area on the editor view
    CRect m_rcViewFrame;
    CRect m_rcViewVisible;
    CRect m_rcHookDrawn;            // last drawn by the paint hook; empty: none

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    BOOL OnCommand(UINT id, UINT code, HWND control) override;
    // The slider notifications shared by the level and colour filters:
    // clip mode while dragging, the preview at the end of it.
    void OnHScroll(UINT code, int pos, HWND control) override;
    BOOL CreateControlClass();
    void DestroyControlClass();
    void OnZoom();
    void SetPreviewPair();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(CPoint pt);
    void OnMouseMove(UINT flags, CPoint pt);
    void SetCursorScroll();
    void SetCursorArrow();
    // Draws part of a picture stretched into a rectangle of dc.
    static void DrawPicture(CDC* dc, HBITMAP hImage, const RECT& dest, const RECT& source);
};

class CIFPViewPane : public CIFPPaneWnd {
public:
    explicit CIFPViewPane(HINSTANCE hResource);
    ~CIFPViewPane() override;

    void DoPaint(CDC* dc) override;
    virtual void OnApply(BOOL bWaitCursor) {}
    virtual void UpdateThumbnail(const _tagFltImageInfo* info);
    virtual LRESULT OnViewUpdate(WPARAM wParam, LPARAM lParam);
    virtual LRESULT OnViewSelectRegion(WPARAM wParam, LPARAM lParam) { return OnViewUpdate(wParam, lParam); }

    // Takes the bitmap as the thumbnail (owned from now on).
    void UpdateThumbnail(HBITMAP hThumb);
    void UpdateImageView(BOOL bErase);
    void UpdateImageViewRect(HBITMAP hImage);
    HBITMAP GetThumbnail() const { return m_hThumb; }
    const CRect& ThumbArea() const { return m_rcArea; }
    const CRect& ThumbRect() const { return m_rcThumb; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CRect m_rcArea;
    CRect m_rcThumb;
    HBITMAP m_hThumb;
    HBITMAP m_hImage;               // the host's picture the thumbnail shows

    int OnCreate(LPCREATESTRUCT cs) override;
    void OnDestroy() override;
    void DeleteThumbnail();
};

#endif
