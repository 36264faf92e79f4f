// The picture editor's edit view: shows the picture of the edit history's
// current state at a zoom factor inside the rounded inner region, with
// skinned scroll bars; zoom, scroll and the four selection tools; moving,
// cutting, copying and pasting selections; placing text; undo and redo;
// and the messages to an open filter pane. The view never changes pixels
// itself: every change goes through the history, which hands the new state
// back (SetImage, SetSelectionRegion, SetFloatingPicture, SetTextObject).
#ifndef PHOTO_EDITVIEW_H
#define PHOTO_EDITVIEW_H

#include <editframe.h>
#include <zoomgeom.h>
#include "history.h"
#include <vector>

class CPEFrameWnd;

// Tool modes: the low 16 bits the tool, the high bits passing states.
#define PE_TOOL_NONE        1
#define PE_TOOL_ZOOMIN      2
#define PE_TOOL_ZOOMOUT     4
#define PE_TOOL_SCROLL      8
#define PE_TOOL_RECT        16
#define PE_TOOL_ELLIPSE     32
#define PE_TOOL_POLYGON     64
#define PE_TOOL_LASSO       128
#define PE_STATE_SELECTION  0x10000
#define PE_STATE_TEXT       0x20000
#define PE_STATE_PANEMOUSE  0x1000000

// Commands of the view.
#define ID_PE_UNDO        32820
#define ID_PE_REDO        32821
#define ID_PE_CUT         32822
#define ID_PE_COPY        32823
#define ID_PE_PASTE       32824
#define ID_PE_ZOOMIN      32830
#define ID_PE_ZOOMOUT     32831
#define ID_PE_FIT         32832
#define ID_PE_ACTUALSIZE  32833
#define ID_PE_SCROLL      32834
#define ID_PE_SELRECT     32835
#define ID_PE_SELELLIPSE  32836
#define ID_PE_SELPOLYGON  32837
#define ID_PE_SELLASSO    32838
#define ID_PE_SELECTALL   32840
#define ID_PE_DESELECT    32841

#define PE_ANTS_TIMER 8888

class CPEEditView : public CRoundCtrlWnd, public IHistoryView {
public:
    CPEEditView();
    ~CPEEditView() override;

    void Initialize(HINSTANCE hResource, CPEFrameWnd* pFrame, CEditHistory* pHistory);
    DWORD SetToolMode(DWORD mode);
    DWORD GetToolMode() const { return m_dwToolMode; }

    // IHistoryView
    int SetImage(HBITMAP hImage, BOOL bRedraw) override;
    void SetSelectionRegion(HRGN hRgn, BOOL bNotify) override;
    int SetFloatingPicture(CFloatPicture* pFloat, BOOL bNotify) override;
    void SetTextObject(_tagFltTextInfo* pText, BOOL bNotify) override;
    void EnableUndo(BOOL bEnable) override;
    void EnableRedo(BOOL bEnable) override;
    void RepaintView() override;
    int ShowImage(HBITMAP hImage, BOOL bRedraw) override;
    void LoseImage(HBITMAP hImage, BOOL bKeepShown) override;

    _tagFltTextInfo* GetTextObject() const;
    void PlaceTextObject(_tagFltTextInfo* pText);
    void SetPaintHook(FLTPAINTHOOKPROC pfnHook, LONG_PTR lData, BOOL bSuppress);
    void ClearPaintHook() { SetPaintHook(nullptr, 0, FALSE); }
    void NotifyPane();
    void NotifySelection();
    void NotifyMode();
    void NotifyZoom();
    void NotifyFrameChange();
    void NotifyUpdate();
    void SetFilterPane(CWnd* pPane, DWORD dwFlags) override;

    void DropFloating(BOOL bReload);
    void DeleteFloatingObject(BOOL bReload);
    void ReloadImage();
    void ClearSelection();
    void CommitSelection();
    BOOL PtInSelection(POINT pt) const;

    // Restarts the ants timer (the frame's close question stops it).
    void StopAnts();
    void StartAnts();

    const CZoomGeometry& GetGeometry() const { return m_geometry; }
    HBITMAP GetShownImage() const { return m_hImage; }
    // The bitmap of the picture floating in the view, NULL when none (a
    // floating text is no picture).
    HBITMAP GetFloatingImage() const
    {
        return m_pFloating && m_pFloating->nKind == 1 ? m_pFloating->hImage : nullptr;
    }
    HRGN GetImageSelection() const { return (HRGN)m_rgnImageSel.GetSafeHandle(); }
    HRGN GetViewSelection() const { return (HRGN)m_rgnViewSel.GetSafeHandle(); }
    BOOL IsTextMode() const { return m_bTextMode; }
    HISTNODE GetCurrentNode() const { return m_node; }

    BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    LPCSTR GetWndClassName() const override { return "KemPEEditView"; }

    // The ants brush pattern's rows (8 x 8, 1 = black), for its resource.
    static BYTE AntsRow(int row);
    // The handle code at a point of a rectangle (-2 none).
    static int HandleAt(const RECT& rc, POINT pt);

protected:
    struct FloatingObject {
        int nKind;                  // 1 picture, 2 text
        HBITMAP hImage;             // kind 1, the picture of pFloat
        CFloatPicture* pFloat;      // kind 1
        _tagFltTextInfo* pText;     // kind 2
    };

    HINSTANCE m_hResource;
    UINT_PTR m_nTimer;
    DWORD m_dwAnimate;
    UINT m_nInterval;
    DWORD m_dwLastTick;
    CZoomGeometry m_geometry;
    HBITMAP m_hImage;               // the shown picture
    BOOL m_bSharedImage;            // m_hImage is the history's own (not deleted here)
    HBITMAP m_hZoomCache;           // the visible part stretched, while moving
    HBITMAP m_hFloatCache;          // the floating picture at the current zoom
    HBITMAP m_hPaneSel;             // the selection picture sent to a pane
    RECT m_rcFloat;                 // floating box, view coordinates
    DWORD m_dwPaint;
    BOOL m_bSuppress;
    BOOL m_bTextMode;
    CRgn m_rgnViewSel;
    CRgn m_rgnLastXor;
    CRgn m_rgnTextHandle;
    RECT m_rcBand;
    RECT m_rcLastFocus;
    FloatingObject* m_pFloating;
    HISTNODE m_node;
    BOOL m_bDragging;
    UINT m_nPressKeys;
    BOOL m_bMoved;
    BOOL m_bMoveStarted;
    POINT m_ptPress;
    POINT m_ptLast;
    DWORD m_dwToolMode;
    FLTPAINTHOOKPROC m_pfnHook;
    LONG_PTR m_lHookData;
    CEditHistory* m_pHistory;
    CPEFrameWnd* m_pFrame;
    std::vector<POINT> m_points;    // one spare at the end for the pointer
    int m_nPoints;
    std::vector<POINT> m_lastPath;
    CRgn m_rgnImageSel;
    CBrush m_brAnts;
    CFont m_font;
    int m_nAntsPhase;
    int m_nHandle;
    int m_nTextDrag;
    float m_fAspect;
    POINT m_ptLastMove;
    BOOL m_bPolygonOpen;

    // display (editview.cpp)
    RECT InnerBox() const;
    void ReleaseBitmaps();
    // The shown picture let go (deleted when it is the view's own).
    void DropImage();
    // SetImage, or with bShared ShowImage.
    int ShowPicture(HBITMAP hImage, BOOL bRedraw, BOOL bShared);
    void Fail();
    void OnEraseBkgnd(HDC hdc);
    void OnPaint();
    void UpdateScrollBars();
    int ScrollPos(int bar, int code, int track);
    void OnScroll(int bar, int code, int track);
    void ScrollBy(POINT delta);
    void ScrollTo(int code, int x, int y);
    RECT ComputeViewRect();
    void AfterZoom();
    void OnZoomCommand(UINT id);
    void CenterOn(POINT imagePt);
    void OnLButtonDown(UINT keys, POINT pt);
    void OnMouseMove(UINT keys, POINT pt);
    void OnLButtonUp(UINT keys, POINT pt);
    void OnLButtonDblClk(UINT keys, POINT pt);
    void OnTimer();
    void OnSize();
    void OnCreate();
    void OnDestroy();
    void OnKeyDown(UINT key);
    void SendToPane(UINT message, WPARAM wParam, LPARAM lParam, DWORD flag);
    LPARAM ImagePointParam(POINT pt) const;
    void SetCursorFor(POINT pt);
    void ZoomInDown(POINT pt);
    void ZoomInMove(POINT pt);
    void ZoomInUp(POINT pt);
    void ZoomOutDown(POINT pt);
    void ScrollMove(POINT pt);
    void InvalidateInner(BOOL bErase, DWORD flags);

    // selections (selection.cpp)
    void UpdateViewSelection();
    void BuildRegion(CRgn* target, DWORD tool, const POINT* pts, int count);
    void BuildSelectionFromPoints();
    void ClosePolygon(POINT pt);
    void SelectDown(POINT pt);
    void SelectMove(POINT pt);
    void SelectUp(POINT pt);
    void MoveDown(POINT pt);
    void MoveDrag(POINT pt);
    void MoveUp(POINT pt);
    void DrawSelectionXor(HDC hdc);
    void DrawTracking(HDC hdc);
    void DrawAnts(HDC hdc);
    void DrawFloatingCache(HDC hdc);
    void RebuildFloatingCache();
    void BuildZoomCache();
    void OnUndo();
    void OnRedo();
    void OnCopy();
    void OnCut();
    void OnPaste();
    void ShowClipboardError();

    // text (text.cpp)
    void MeasureText(_tagFltTextInfo* pText);
    void ScaleTextFont(_tagFltTextInfo* pText);
    int HitKind(POINT pt, int code) const;
    BOOL HitTestText(POINT pt) const;
    void TextHandleDown(POINT pt);
    void TextHandleMove(POINT pt);
    void TextHandleUp(POINT pt);
    void MoveText(POINT pt);
    void ResizeTextByHandle(POINT pt, int code);
    void ResizeTextObject(const RECT& rc);
    void SyncTextRegion();
    void DrawTextFrame(HDC hdc);
    void SetTextCursor(int code, POINT pt);
    void MakeTextFont();
};

#endif
