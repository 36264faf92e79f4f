// The panorama's right-hand pane and its stitch canvas: the window in which
// the components of a panorama are shown, moved, cropped and rendered, and
// the engine passes (loading, projections, alignment, exposure) that the
// panorama frames run on it.
//
// Units: world coordinates are pixels of the working pictures (x right, y
// down); window = world x zoom / 100 - scroll position. Every operation
// also works without a window (no scrolling, no painting), so the passes
// and the rendering run headless.
#ifndef PANORAMA_STITCHCANVAS_H
#define PANORAMA_STITCHCANVAS_H

#include <classlib/window.h>
#include <kemuictl/ctrlwnd.h>
#include <stitchcore.h>
#include <functional>

class CKemProgressDlg;
class CMediaImportPlgMgr;

// The camera data a picture carries: the angle-of-view items of the maker
// notes and the Exif focal length, the panorama item (0x0200: picture mode,
// sequence number, direction; all 0 when missing or short) and the
// orientation.
struct SthCameraData {
    double diagonal = 0, focal = 0;   // 0 when missing or with a zero denominator
    CString code;                     // camera type: first five characters, cut at a blank
    DWORD mode = 0, sequence = 0, direction = 0;
    int orientation = 1;
};
SthCameraData ReadSthCameraData(CMediaImportPlgMgr* mgr, void* image);

#define CANVAS_MODE_NONE 0
#define CANVAS_MODE_MOVE 1
#define CANVAS_MODE_CROP 6

// Holds two child windows and shows one of them; owns both.
class CRightPane : public CWnd {
    DECLARE_DYNAMIC(CRightPane)
public:
    CRightPane();
    ~CRightPane() override;
    void SetViews(CWnd* shown, CWnd* hidden);
    // The hidden view becomes the shown one, sized to the client area.
    void SwitchView();
    CWnd* GetShownView() const { return m_pShown; }
    CWnd* GetHiddenView() const { return m_pHidden; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    CWnd* m_pShown;
    CWnd* m_pHidden;
};

class CStitchCanvas : public CKemCtrlWnd {
    DECLARE_DYNAMIC(CStitchCanvas)
public:
    CStitchCanvas();
    ~CStitchCanvas() override;

    // The ten steps of the display zoom and the working scale, percent.
    static const int s_zoomSteps[10];

    // Engine passes.
    CSthImage* LoadWorkingImage(const char* path, int scaleCode, int size[2], BOOL keepOrientation);
    BOOL CreateImageFile(const char* path, const char* tempPath, HANDLE* file, HANDLE* mapping, BYTE** view,
                         double* angle, int size[2]);
    void ApplyCylindrical();
    void ApplySpherical();
    int ApplyPerspective();
    int AutoAlign(int divisor);
    int CompensateExposure(CKemProgressDlg* progress);
    // Moves each picture by up to `radius` units either way to where its
    // overlaps with the pictures settled before it match best (placements
    // found on previews, scaled up to full size); the number moved.
    int RefinePlacements(int radius);

    int SetBlendMode(int mode);
    int SetBlendWidth(int width);
    int Render(CSthImage* target, const CSthRect& R);
    CSthImage* RenderToImage(CSthRect R, int percent);
    void RemoveAll();
    int UpdateLayout();
    int ZoomIn();
    int ZoomOut();
    int ZoomToFit();
    BOOL CanZoomIn() const { return m_nZoom < 400; }
    BOOL CanZoomOut() const { return m_nZoom > 13; }
    int ScaleUp();
    int ScaleDown();
    int ScaleToFit();
    BOOL CanScaleUp() const { return m_nScale < 400; }
    BOOL CanScaleDown() const { return m_nScale > 13; }
    // The scroll (world units) that brings R (world) into view; with `set`
    // the scroll bars take it.
    CSthPoint ScrollIntoView(const CSthRect& R, BOOL set);
    void ScrollBy(int dx, int dy);
    // 0 none, 1 left, 2 top-left, 3 top, 4 top-right, 5 right,
    // 6 bottom-right, 7 bottom, 8 bottom-left.
    int HitTestCrop(POINT world) const;

    // Mouse handlers (window coordinates); the frames forward to them.
    void OnMoveButtonDown(UINT flags, POINT pt);
    void OnMoveMouseMove(UINT flags, POINT pt);
    void OnCropButtonDown(UINT flags, POINT pt);
    void OnCropMouseMove(UINT flags, POINT pt);
    void OnButtonUp(UINT flags, POINT pt);

    // The pause after each picture the alignment places (200 ms); tests
    // and benchmarks replace it.
    std::function<void(DWORD)> m_pause;

    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

    CSthImgCompList* m_pList;     // owned
    CSthSurface* m_pSurface;      // owned, null for none
    int m_nZoom;                  // display zoom, percent
    int m_nScale;                 // working scale, percent
    COLORREF m_crBackground;
    BOOL m_bShowFrames;
    BOOL m_bSuspendPaint;
    int m_nBlendMode;             // STH_BLEND_*
    int m_nBlendWidth;            // soft band width, world units
    double m_dFocalLength;        // 35 mm equivalent, for pictures without an angle
    POINT m_ptRef1;               // perspective reference points; unset while negative
    POINT m_ptRef2;
    CKemProgressDlg* m_pProgress; // not owned
    CSthRect m_rcCrop;            // world
    COLORREF m_crCrop;
    CStringArray m_arrPaths;
    BOOL m_bDragging;
    POINT m_ptLast;               // window coordinates of the last drag step
    int m_nMouseMode;             // CANVAS_MODE_*
    int m_nCropHit;

protected:
    // Scroll positions in window pixels (0 without a window).
    CSthPoint ScrollPos();
    CSthRect ClientRect() const;
    // World and window coordinates.
    CSthPoint ToWorld(POINT window);
    CSthRect ToWindow(const CSthRect& world);
    void InvalidateWorld(const CSthRect& world);
    void Repaint();
    // Brings a component's rectangle into view the way the passes do.
    void BringIntoView(const CSthImgComponent& c);
    void SetScale(int scale);
    void Paint();
    void OnScroll(int bar, int code, int track);
    LRESULT OnStep();
};

#endif
