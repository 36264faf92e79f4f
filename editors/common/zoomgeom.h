// Where a picture shown at a zoom factor lies in a window, which part of
// it is visible and how points convert between the three coordinate
// spaces: view (client pixels of the window), scaled (pixels of the zoomed
// picture, origin at its top-left corner) and image (picture pixels).
// Rectangles are right- and bottom-exclusive; float-to-integer conversions
// truncate toward zero. The editor view and the filter panes' previews use
// this one class, so that both agree on a picture position to the pixel.
#ifndef EDITORS_ZOOMGEOM_H
#define EDITORS_ZOOMGEOM_H

#include <windows.h>

class CZoomGeometry {
public:
    CZoomGeometry();
    virtual ~CZoomGeometry();

    // SetImage and SetViewRect without re-applying, then ApplyZoomType;
    // 0 as soon as a step fails.
    int SetImageAndView(HBITMAP hImage, const RECT* pView, UINT nType);
    // Takes the picture's size. 0 when the handle is no bitmap or the
    // picture has no pixels; the geometry is then unchanged.
    int SetImage(HBITMAP hImage, BOOL bReapply);
    int SetViewRect(const RECT* pView, BOOL bReapply);

    int SetZoom(float fZoom);
    // 0-9 the zoom steps, 10 actual size, 11 fit with margins, 12 fit,
    // 13 the current zoom (11 when there is none); 0 for other codes.
    int ApplyZoomType(UINT nType);
    int ZoomIn();
    int ZoomOut();
    // The ten zoom steps scaled by a factor (1 gives the steps back), so
    // that they count against another size than the picture's own (a
    // template shown at that factor of its real size).
    void ScaleSteps(float fFactor);
    float GetZoom() const { return m_fZoom; }
    float GetMaxZoom() const;
    float GetMinZoom() const;

    // Moves the visible part by *pDelta, limited to the picture; *pDelta
    // receives the movement made.
    int Scroll(POINT* pDelta);

    void GetImageRect(RECT* pRect) const { *pRect = m_rcImage; }
    void GetVisibleImageRect(RECT* pRect) const { *pRect = m_rcVisibleImage; }
    void GetScaledImageRect(RECT* pRect) const { *pRect = m_rcScaled; }
    void GetVisibleScaledRect(RECT* pRect) const { *pRect = m_rcVisibleScaled; }
    void GetFrameRect(RECT* pRect) const { *pRect = m_rcFrame; }
    void GetViewRect(RECT* pRect) const { *pRect = m_rcView; }

    void ViewToScaled(POINT* pt) const;
    void ScaledToView(POINT* pt) const;
    void ScaledToImage(POINT* pt) const;
    void ImageToScaled(POINT* pt) const;
    void ViewToImage(POINT* pt) const;
    void ViewRectToScaled(RECT* rc) const;
    void ScaledRectToView(RECT* rc) const;
    void ScaledRectToImage(RECT* rc) const;
    void ImageRectToScaled(RECT* rc) const;
    void ViewRectToImage(RECT* rc) const;

protected:
    float m_fZoom;
    RECT m_rcView;
    RECT m_rcFrame;
    RECT m_rcScaled;
    RECT m_rcVisibleScaled;
    RECT m_rcImage;
    RECT m_rcVisibleImage;
    float m_fSteps[20];
    int m_nSteps;

private:
    // One axis of SetZoom: the visible span [*lo, *hi) of the picture
    // [imageLo, imageHi) for a view span and a zoomed length.
    void PlaceAxis(LONG* lo, LONG* hi, LONG imageLo, LONG imageHi, int viewLen, int scaledLen, float z) const;
};

#endif
