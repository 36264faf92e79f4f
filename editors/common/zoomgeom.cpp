/*
 * Turns a picture size, a view rectangle and a zoom factor into the rectangles that painting and
 * scrolling read. Zoom changes all end in SetZoom, which fits the previous visible part to the new
 * factor and derives the scaled size, the visible scaled part and the frame from it. Scroll goes
 * the other way: it moves the visible scaled part and works back to picture pixels. The point
 * conversions read these results, so a picture, a view and a nonzero zoom must be set first.
 */
#include "zoomgeom.h"

namespace {

const float kSteps[10] = {0.125f, 0.25f, 0.33f, 0.5f, 0.7f, 1.0f, 1.41f, 2.0f, 3.0f, 4.0f};

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

// The frame's span along one axis: the scaled picture centred in a larger
// view, else the whole view.
void FrameSpan(LONG viewLow, LONG viewHigh, int scaled, LONG* low, LONG* high)
{
    // A view of 0 to 1000 with a scaled length of 400 gives 300 to 700.
    if (viewHigh - viewLow > scaled) {
        *low = viewLow + (viewHigh - viewLow - scaled) / 2;
        *high = *low + scaled;
    } else {
        *low = viewLow;
        *high = viewHigh;
    }
}

}  // namespace

// A zoom of 0 stands for none chosen yet; ApplyZoomType(13) tests for it and fits the picture
// instead.
CZoomGeometry::CZoomGeometry() : m_fZoom(0), m_nSteps(10)
{
    SetRectEmpty(&m_rcView);
    SetRectEmpty(&m_rcFrame);
    SetRectEmpty(&m_rcScaled);
    SetRectEmpty(&m_rcVisibleScaled);
    SetRectEmpty(&m_rcImage);
    SetRectEmpty(&m_rcVisibleImage);
    for (int i = 0; i < 20; ++i)
        m_fSteps[i] = i < 10 ? kSteps[i] : 0.0f;
}

CZoomGeometry::~CZoomGeometry() {}

void CZoomGeometry::ScaleSteps(float fFactor)
{
    if (!(fFactor > 0))
        fFactor = 1.0f;
    // The factors start from kSteps, not from the current steps, so that repeated calls do not
    // multiply up.
    for (int i = 0; i < 10; ++i)
        m_fSteps[i] = kSteps[i] * fFactor;
    m_nSteps = 10;
}

int CZoomGeometry::SetImageAndView(HBITMAP hImage, const RECT* pView, UINT nType)
{
    if (!SetImage(hImage, FALSE) || !SetViewRect(pView, FALSE))
        return 0;
    return ApplyZoomType(nType);
}

int CZoomGeometry::SetImage(HBITMAP hImage, BOOL bReapply)
{
    BITMAP bm;
    if (!hImage || ::GetObject(hImage, sizeof bm, &bm) != sizeof bm)
        return 0;
    // A picture without pixels would make every fit ratio a division by 0.
    if (bm.bmWidth <= 0 || bm.bmHeight == 0)
        return 0;
    LONG height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    SetRect(&m_rcImage, 0, 0, bm.bmWidth, height);
    m_rcVisibleImage = m_rcImage;
    return bReapply ? SetZoom(m_fZoom) : 1;
}

int CZoomGeometry::SetViewRect(const RECT* pView, BOOL bReapply)
{
    if (!pView)
        return 0;
    m_rcView = *pView;
    return bReapply ? SetZoom(m_fZoom) : 1;
}

void CZoomGeometry::PlaceAxis(LONG* lo, LONG* hi, LONG imageLo, LONG imageHi, int viewLen, int scaledLen,
                              float z) const
{
    // When the zoomed length exceeds the view, w picture pixels fit. A span touching the start or
    // the end of the picture stays there; otherwise its centre is kept: 100 to 500 in a longer
    // picture, at zoom 2 in a view of 400, has w = 200 and becomes 200 to 400.
    if (scaledLen > viewLen) {
        int w = (int)(viewLen / z);
        if (*lo == 0) {
            *lo = 0;
            *hi = w;
        } else if (*hi == imageHi) {
            *lo = imageHi - w;
        } else {
            int oldWidth = *hi - *lo;
            *lo += oldWidth / 2 - w / 2;
            *hi = *lo + w;
        }
        // Zooming out widens the span, which can push it past an edge: 10 to 60 with w = 200 gives
        // -65 to 135 and is moved to 0 to 200.
        if (*lo < imageLo) {
            *lo = imageLo;
            *hi = *lo + w;
        } else if (*hi > imageHi) {
            *hi = imageHi;
            *lo = *hi - w;
        }
    } else {
        *lo = imageLo;
        *hi = imageHi;
    }
}

int CZoomGeometry::SetZoom(float fZoom)
{
    float z = fZoom;
    // Stored first because ImageRectToScaled below multiplies by the member.
    m_fZoom = z;
    SetRect(&m_rcScaled, 0, 0, (LONG)(m_rcImage.right * z), (LONG)(m_rcImage.bottom * z));
    PlaceAxis(&m_rcVisibleImage.left, &m_rcVisibleImage.right, m_rcImage.left, m_rcImage.right, Width(m_rcView),
              m_rcScaled.right, z);
    PlaceAxis(&m_rcVisibleImage.top, &m_rcVisibleImage.bottom, m_rcImage.top, m_rcImage.bottom, Height(m_rcView),
              m_rcScaled.bottom, z);
    m_rcVisibleScaled = m_rcVisibleImage;
    ImageRectToScaled(&m_rcVisibleScaled);

    FrameSpan(m_rcView.left, m_rcView.right, m_rcScaled.right, &m_rcFrame.left, &m_rcFrame.right);
    FrameSpan(m_rcView.top, m_rcView.bottom, m_rcScaled.bottom, &m_rcFrame.top, &m_rcFrame.bottom);
    return 1;
}

int CZoomGeometry::ApplyZoomType(UINT nType)
{
    int iw = Width(m_rcImage), ih = Height(m_rcImage);
    switch (nType) {
    case 10:
        return SetZoom(1.0f);
    case 11:
    case 12: {
        if (iw <= 0 || ih <= 0)
            return 0;
        int margin = nType == 11 ? 1 : 0;
        // The margins count for type 11 only. A 2000 x 1000 picture in a 1024 x 768 view then
        // gives 0.5 and 0.752; the smaller ratio is taken so that both sides fit, and FrameSpan
        // leaves 12 pixels left and right.
        float rx = (float)(Width(m_rcView) - 24 * margin) / (float)iw;
        float ry = (float)(Height(m_rcView) - 16 * margin) / (float)ih;
        return SetZoom(rx <= ry ? rx : ry);
    }
    case 13:
        return m_fZoom == 0.0f ? ApplyZoomType(11) : SetZoom(m_fZoom);
    default:
        if (nType < 10)
            return SetZoom(m_fSteps[nType]);
        return 0;
    }
}

int CZoomGeometry::ZoomIn()
{
    int last = m_nSteps - 1;
    if (!(m_fZoom < m_fSteps[last]))
        return 0;
    // Searching by value lets a fit zoom between two steps move on: 0.6 goes to 0.7 here and to
    // 0.5 in ZoomOut.
    for (int i = 0; i < last; ++i)
        if (m_fSteps[i] > m_fZoom)
            return SetZoom(m_fSteps[i]);
    return SetZoom(m_fSteps[last]);
}

int CZoomGeometry::ZoomOut()
{
    if (!(m_fZoom > m_fSteps[0]))
        return 0;
    for (int i = m_nSteps - 1; i >= 1; --i)
        if (m_fSteps[i] < m_fZoom)
            return SetZoom(m_fSteps[i]);
    return SetZoom(m_fSteps[0]);
}

float CZoomGeometry::GetMaxZoom() const
{
    float a = m_fSteps[0], b = m_fSteps[m_nSteps - 1];
    return a > b ? a : b;
}

float CZoomGeometry::GetMinZoom() const
{
    float a = m_fSteps[0], b = m_fSteps[m_nSteps - 1];
    return a < b ? a : b;
}

int CZoomGeometry::Scroll(POINT* pDelta)
{
    LONG dx = pDelta->x, dy = pDelta->y;
    // Each limit shortens the movement so that the visible part just touches the picture's edge:
    // 100 to 500 within 600, asked to move by 200, moves by 100.
    if (m_rcVisibleScaled.left + dx < m_rcScaled.left)
        dx = m_rcScaled.left - m_rcVisibleScaled.left;
    if (m_rcVisibleScaled.right + dx > m_rcScaled.right)
        dx = m_rcScaled.right - m_rcVisibleScaled.right;
    if (m_rcVisibleScaled.top + dy < m_rcScaled.top)
        dy = m_rcScaled.top - m_rcVisibleScaled.top;
    if (m_rcVisibleScaled.bottom + dy > m_rcScaled.bottom)
        dy = m_rcScaled.bottom - m_rcVisibleScaled.bottom;
    OffsetRect(&m_rcVisibleScaled, dx, dy);
    m_rcVisibleImage = m_rcVisibleScaled;
    ScaledRectToImage(&m_rcVisibleImage);
    pDelta->x = dx;
    pDelta->y = dy;
    return 1;
}

void CZoomGeometry::ViewToScaled(POINT* pt) const
{
    pt->x = pt->x - m_rcFrame.left + m_rcVisibleScaled.left;
    pt->y = pt->y - m_rcFrame.top + m_rcVisibleScaled.top;
}

void CZoomGeometry::ScaledToView(POINT* pt) const
{
    pt->x = pt->x + m_rcFrame.left - m_rcVisibleScaled.left;
    pt->y = pt->y + m_rcFrame.top - m_rcVisibleScaled.top;
}

void CZoomGeometry::ScaledToImage(POINT* pt) const
{
    pt->x = (LONG)(pt->x / m_fZoom);
    pt->y = (LONG)(pt->y / m_fZoom);
}

void CZoomGeometry::ImageToScaled(POINT* pt) const
{
    pt->x = (LONG)(pt->x * m_fZoom);
    pt->y = (LONG)(pt->y * m_fZoom);
}

void CZoomGeometry::ViewToImage(POINT* pt) const
{
    ViewToScaled(pt);
    ScaledToImage(pt);
}

namespace {

// Both corners are converted and truncated separately, so a converted width can differ by a pixel
// from the width times the zoom.
template <class Convert>
void Corners(RECT* rc, Convert convert)
{
    POINT a = {rc->left, rc->top}, b = {rc->right, rc->bottom};
    convert(&a);
    convert(&b);
    SetRect(rc, a.x, a.y, b.x, b.y);
}

}  // namespace

void CZoomGeometry::ViewRectToScaled(RECT* rc) const { Corners(rc, [this](POINT* p) { ViewToScaled(p); }); }
void CZoomGeometry::ScaledRectToView(RECT* rc) const { Corners(rc, [this](POINT* p) { ScaledToView(p); }); }
void CZoomGeometry::ScaledRectToImage(RECT* rc) const { Corners(rc, [this](POINT* p) { ScaledToImage(p); }); }
void CZoomGeometry::ImageRectToScaled(RECT* rc) const { Corners(rc, [this](POINT* p) { ImageToScaled(p); }); }
void CZoomGeometry::ViewRectToImage(RECT* rc) const { Corners(rc, [this](POINT* p) { ViewToImage(p); }); }
