// The right-hand pane and the stitch canvas window: rendering, painting,
// zoom, working scale, layout, scrolling and the mouse.
#include "stitchcanvas.h"
#include <kemuifrw/dialogs.h>
#include <math.h>
#include <stdlib.h>
#include <algorithm>

// Shows the stitched pictures in a scrollable window and lets the mouse move them or resize a crop
// rectangle. Window messages enter through OnWndMsg, which hands them to the painting, scrolling
// and mouse methods; Paint and RenderToImage both draw through Render. Changes of zoom or working
// scale end in UpdateLayout, which shifts the pictures and the crop rectangle together and resets
// the scroll ranges, so world coordinates do not stay fixed across such a change. The order of the
// picture list is shared state: the front entries are the selection, and the head is the picture
// being dragged. A separate pane class holds two child windows and swaps which one is visible.
IMPLEMENT_DYNAMIC(CRightPane, CWnd)
IMPLEMENT_DYNAMIC(CStitchCanvas, CKemCtrlWnd)

CRightPane::CRightPane() : m_pShown(nullptr), m_pHidden(nullptr) {}

CRightPane::~CRightPane() {}

// Just stores the pointers; sizing and showing happen in WM_SIZE and SwitchView. Both views must
// come from new, since WM_DESTROY deletes them.
void CRightPane::SetViews(CWnd* shown, CWnd* hidden)
{
    m_pShown = shown;
    m_pHidden = hidden;
}

void CRightPane::SwitchView()
{
    // The roles change even when a view has no window yet; the checks below guard just the window
    // calls.
    std::swap(m_pShown, m_pHidden);
    if (m_pShown && m_pShown->GetSafeHwnd()) {
        CRect rc;
        GetClientRect(&rc);
        // WM_SIZE resizes the shown view alone, so the view coming back may have an outdated size
        // and takes the current one before it appears.
        m_pShown->SetWindowPos(nullptr, 0, 0, rc.Width(), rc.Height(), SWP_NOZORDER);
        m_pShown->ShowWindow(SW_SHOW);
    }
    if (m_pHidden && m_pHidden->GetSafeHwnd())
        m_pHidden->ShowWindow(SW_HIDE);
}

BOOL CRightPane::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_SIZE:
        *pResult = Default();
        // SWP_NOMOVE makes the two zeros irrelevant; the view keeps its position and takes the new
        // size.
        if (m_pShown && m_pShown->GetSafeHwnd())
            m_pShown->SetWindowPos(nullptr, 0, 0, LOWORD(lParam), HIWORD(lParam), SWP_NOMOVE | SWP_NOZORDER);
        return TRUE;
    case WM_DESTROY:
        // The loop runs over the addresses of the members so that it can null them. Each window is
        // destroyed while its object still exists, and the null pointers make a later WM_SIZE or
        // SwitchView skip the views.
        for (CWnd** view : {&m_pShown, &m_pHidden}) {
            if (*view && (*view)->GetSafeHwnd())
                (*view)->DestroyWindow();
            delete *view;
            *view = nullptr;
        }
        *pResult = Default();
        return TRUE;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// Must stay in ascending order, because NextStep takes the first match from either end. The end
// values 13 and 400 are repeated as limits in NextStep, ZoomToFit, ScaleToFit and the CanZoom and
// CanScale tests.
const int CStitchCanvas::s_zoomSteps[10] = {13, 25, 33, 50, 70, 100, 140, 200, 300, 400};

CStitchCanvas::CStitchCanvas()
    : m_pause([](DWORD ms) { Sleep(ms); }),
      m_pList(new CSthImgCompList),
      m_pSurface(nullptr),
      m_nZoom(100),
      m_nScale(100),
      m_crBackground(0),
      m_bShowFrames(FALSE),
      m_bSuspendPaint(FALSE),
      m_nBlendMode(STH_BLEND_NONE),
      m_nBlendWidth(0),
      m_dFocalLength(35.0),
      m_ptRef1{-1, -1},
      m_ptRef2{-1, -1},
      m_pProgress(nullptr),
      m_crCrop(0xFF0000),
      m_bDragging(FALSE),
      m_ptLast{0, 0},
      m_nMouseMode(CANVAS_MODE_NONE),
      m_nCropHit(0)
{
}

CStitchCanvas::~CStitchCanvas()
{
    // Needs the list, so it comes before the list is deleted.
    RemoveAll();
    delete m_pList;
    delete m_pSurface;
}

// Returns the previous mode. A mode without a case below leaves the surface null, and Render then
// draws the background and the overlays alone. Nothing is repainted here.
int CStitchCanvas::SetBlendMode(int mode)
{
    int old = m_nBlendMode;
    if (mode == old)
        return old;
    delete m_pSurface;
    m_pSurface = nullptr;
    switch (mode) {
    case STH_BLEND_TRANSPARENT: m_pSurface = new CSthSurfaceTransparent; break;
    case STH_BLEND_SHARP: m_pSurface = new CSthSurfaceSharpBlend; break;
    // The surface gets the width at creation; SetBlendWidth updates it afterwards.
    case STH_BLEND_SOFT: m_pSurface = new CSthSurfaceSoftBlend(m_nBlendWidth); break;
    }
    m_nBlendMode = mode;
    return old;
}

int CStitchCanvas::SetBlendWidth(int width)
{
    int old = m_nBlendWidth;
    m_nBlendWidth = width;
    // The cast holds because SetBlendMode changes the mode and the surface together. In other
    // modes the width is just kept for the next soft surface.
    if (m_nBlendMode == STH_BLEND_SOFT && m_pSurface)
        static_cast<CSthSurfaceSoftBlend*>(m_pSurface)->m_dWidth = width;
    return old;
}

// Draws the world rectangle R into target, one pixel per unit, so the sizes must agree exactly.
// Returns 0 and leaves target untouched when they do not, or when it is not a valid image with 4
// bytes per pixel. Later layers cover earlier ones: background, pictures, crop area, frames.
int CStitchCanvas::Render(CSthImage* target, const CSthRect& R)
{
    if (!target || !target->IsValid() || target->GetBytesPerPixel() != 4 || target->GetWidth() != R.Width() ||
        target->GetHeight() != R.Height())
        return 0;
    target->Fill(m_crBackground);
    if (m_pSurface) {
        // Set on each run, because the surface may have been made before the window; it is null
        // when there is no window.
        m_pSurface->m_hWnd = GetSafeHwnd();
        m_pSurface->Run(target->GetBits(), R, m_pList);
    }
    if (m_nMouseMode == CANVAS_MODE_CROP) {
        CSthSurfaceCropArea crop(m_rcCrop, m_crCrop);
        crop.Run(target->GetBits(), R, m_pList);
    }
    if (m_bShowFrames) {
        CSthSurfaceFrame frames;
        frames.Run(target->GetBits(), R, m_pList);
    }
    return 1;
}

// An empty R stands for the area of all pictures. Returns null when there is still nothing to
// draw, when percent is not positive or when the image cannot be made; otherwise the caller must
// release the result.
CSthImage* CStitchCanvas::RenderToImage(CSthRect R, int percent)
{
    if (R.IsRectEmpty())
        R = m_pList->GetMinimumInclusionArea();
    if (R.IsRectEmpty() || percent <= 0)
        return nullptr;
    CSthImage* img = CreateSthImage();
    if (!img)
        return nullptr;
    BITMAPINFOHEADER bi = {sizeof bi, R.Width(), R.Height(), 1, 32, BI_RGB};
    if (!img->Create(&bi)) {
        img->Release();
        return nullptr;
    }
    // The crop rectangle is empty just for this Render call and is put back afterwards, so the
    // user's crop survives the export.
    CSthRect crop = m_rcCrop;
    m_rcCrop = CSthRect();
    Render(img, R);
    m_rcCrop = crop;
    // The surfaces draw one pixel per world unit.
    if (percent != 100)
        img->Scale(percent / 100.0);
    return img;
}

void CStitchCanvas::RemoveAll()
{
    // The objects behind each component are deleted while the list can still reach them; the
    // entries go afterwards.
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        m_pList->GetNext(pos).DeleteObjects();
    m_pList->RemoveAll();
}

CSthPoint CStitchCanvas::ScrollPos()
{
    if (!GetSafeHwnd())
        return CSthPoint();
    return CSthPoint(KemScrollBarGetPos(SB_HORZ), KemScrollBarGetPos(SB_VERT));
}

CSthRect CStitchCanvas::ClientRect() const
{
    CRect rc(0, 0, 0, 0);
    if (GetSafeHwnd())
        ::GetClientRect(GetSafeHwnd(), &rc);
    return CSthRect(rc);
}

// Adds the scroll position first, then undoes the zoom: at zoom 50 and scroll 20, window x 30
// gives (30 + 20) * 100 / 50 = 100.
CSthPoint CStitchCanvas::ToWorld(POINT window)
{
    CSthPoint s = ScrollPos();
    // Avoids a division by zero; the origin is returned instead.
    if (m_nZoom <= 0)
        return CSthPoint();
    return CSthPoint((window.x + s.x) * 100 / m_nZoom, (window.y + s.y) * 100 / m_nZoom);
}

// Reverses ToWorld up to integer rounding. At zoom 33 without scrolling, world 101 becomes window
// 33, which ToWorld turns back into 100.
CSthRect CStitchCanvas::ToWindow(const CSthRect& w)
{
    CSthPoint s = ScrollPos();
    return CSthRect(w.left * m_nZoom / 100 - s.x, w.top * m_nZoom / 100 - s.y, w.right * m_nZoom / 100 - s.x,
                    w.bottom * m_nZoom / 100 - s.y);
}

void CStitchCanvas::InvalidateWorld(const CSthRect& world)
{
    if (GetSafeHwnd()) {
        CSthRect r = ToWindow(world);
        InvalidateRect(&r, FALSE);
    }
}

// UpdateWindow handles a pending paint at once. A long pass needs this to show its progress, as it
// does not return to the message loop between pictures.
void CStitchCanvas::Repaint()
{
    if (GetSafeHwnd())
        UpdateWindow();
}

// Moves all pictures by one common offset, so their arrangement stays the same. On an axis where
// they are smaller than the window they are centred, otherwise their near edge goes to 0. With a
// client width of 800 at zoom 50, cw is 1600; pictures from -100 to 900 get dx = 300 + 100 = 400
// and end up at 300 to 1300.
int CStitchCanvas::UpdateLayout()
{
    CSthRect client = ClientRect();
    // Keeps the divisions below defined for a zoom of 0 or less.
    int zoom = std::max(m_nZoom, 1);
    int cw = client.Width() * 100 / zoom, ch = client.Height() * 100 / zoom;
    CSthRect A = m_pList->GetMinimumInclusionArea();
    int dx = A.Width() < cw ? (cw - A.Width()) / 2 - A.left : -A.left;
    int dy = A.Height() < ch ? (ch - A.Height()) / 2 - A.top : -A.top;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        m_pList->GetNext(pos).Offset(dx, dy);
    // The crop rectangle is in world units too and must move along to go on framing the same part
    // of the pictures.
    if (!m_rcCrop.IsRectEmpty())
        m_rcCrop = CSthRect(m_rcCrop.left + dx, m_rcCrop.top + dy, m_rcCrop.right + dx, m_rcCrop.bottom + dy);
    if (GetSafeHwnd()) {
        // Ranges are in window pixels: a width of 2000 against cw 1600 at zoom 50 gives 400 * 50 /
        // 100 = 200. A is the area before the shift, but its width and height are still right.
        int maxX = m_nZoom * std::max(0, A.Width() - cw) / 100, maxY = m_nZoom * std::max(0, A.Height() - ch) / 100;
        KemScrollBarSetRange(SB_HORZ, 0, maxX, FALSE);
        KemScrollBarSetRange(SB_VERT, 0, maxY, FALSE);
        // A smaller zoom can shrink the range below the present position, so that is clamped to
        // the new end.
        KemScrollBarSetPos(SB_HORZ, std::min(KemScrollBarGetPos(SB_HORZ), maxX), FALSE);
        KemScrollBarSetPos(SB_VERT, std::min(KemScrollBarGetPos(SB_VERT), maxY), FALSE);
        KemScrollBarEnable(SB_HORZ, maxX > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        KemScrollBarEnable(SB_VERT, maxY > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        // The calls above pass FALSE for redraw, so the border and bars are drawn once, here.
        DrawNonClient();
    }
    return 1;
}

// Also takes values between two steps, which ZoomToFit and ScaleToFit can leave behind: 60 goes up
// to 70 and down to 50. At either end the limit itself is returned.
static int NextStep(int value, bool up)
{
    const int* steps = CStitchCanvas::s_zoomSteps;
    if (up) {
        for (int i = 0; i < 10; i++)
            if (steps[i] > value)
                return steps[i];
        return 400;
    }
    for (int i = 9; i >= 0; i--)
        if (steps[i] < value)
            return steps[i];
    return 13;
}

// The reference is to the canvas's own m_nZoom, so it must be assigned before UpdateLayout, which
// reads it. An unchanged value costs no layout and no repaint.
static void ChangeZoom(CStitchCanvas* canvas, int& zoom, int value)
{
    if (value == zoom)
        return;
    zoom = value;
    canvas->UpdateLayout();
    if (canvas->GetSafeHwnd())
        canvas->Invalidate(FALSE);
}

int CStitchCanvas::ZoomIn()
{
    ChangeZoom(this, m_nZoom, NextStep(m_nZoom, true));
    return 1;
}

int CStitchCanvas::ZoomOut()
{
    ChangeZoom(this, m_nZoom, NextStep(m_nZoom, false));
    return 1;
}

// The extra 16 units leave a margin around the pictures. A client area of 800 x 600 and pictures
// of 1584 x 1184 give 800 * 100 / 1600 = 50 on both axes. The result need not be one of the ten
// steps.
int CStitchCanvas::ZoomToFit()
{
    CSthRect A = m_pList->GetMinimumInclusionArea();
    if (A.IsRectEmpty())
        return 1;
    CSthRect client = ClientRect();
    int zoom = std::min(client.Width() * 100 / (A.Width() + 16), client.Height() * 100 / (A.Height() + 16));
    ChangeZoom(this, m_nZoom, std::max(13, std::min(400, zoom)));
    return 1;
}

// Reloads each picture at the new scale and stretches its position by the same ratio, so the
// arrangement is kept: going from 100 to 50 moves x 300 to 150. UpdateLayout then places the whole
// again.
void CStitchCanvas::SetScale(int scale)
{
    if (scale == m_nScale)
        return;
    CWaitCursor wait;
    int old = m_nScale;
    for (POSITION pos = m_pList->GetHeadPosition(); pos;) {
        CSthImgComponent& c = m_pList->GetNext(pos);
        c.ReloadFromMapFile(-scale);
        CSthPoint p = c.GetPosition();
        // The ratio is applied in double, so the fraction is dropped once, at the end.
        c.SetPosition(CSthPoint((int)(p.x * (double)scale / old), (int)(p.y * (double)scale / old)));
    }
    m_nScale = scale;
    UpdateLayout();
    if (GetSafeHwnd())
        Invalidate(FALSE);
}

int CStitchCanvas::ScaleUp()
{
    SetScale(NextStep(m_nScale, true));
    return 1;
}

int CStitchCanvas::ScaleDown()
{
    SetScale(NextStep(m_nScale, false));
    return 1;
}

// The area is measured at the current scale, so the new scale is relative to that: at scale 50, a
// client width of 816 and pictures 1600 wide give 50 * 800 / 1600 = 25. The smaller of the two
// axes decides. Returns 0 when there are no pictures.
int CStitchCanvas::ScaleToFit()
{
    CSthRect A = m_pList->GetMinimumInclusionArea();
    if (A.IsRectEmpty())
        return 0;
    CSthRect client = ClientRect();
    int cw = std::max(0, client.Width() - 16), ch = std::max(0, client.Height() - 16);
    int scale = std::min((int)((double)m_nScale * cw / A.Width()), (int)((double)m_nScale * ch / A.Height()));
    SetScale(std::max(13, std::min(400, scale)));
    return 1;
}

CSthPoint CStitchCanvas::ScrollIntoView(const CSthRect& R, BOOL set)
{
    if (!GetSafeHwnd() || m_nZoom <= 0)
        return CSthPoint();
    CSthPoint s = ScrollPos();
    CSthRect client = ClientRect();
    // The rectangle in zoomed pixels without the scroll subtracted, which makes it comparable with
    // scroll positions.
    CSthRect r(R.left * m_nZoom / 100, R.top * m_nZoom / 100, R.right * m_nZoom / 100, R.bottom * m_nZoom / 100);
    // Finds the new scroll position for one axis. What is fully visible stays, what is larger than
    // the window is centred, and the rest moves just far enough to leave 8 pixels at the edge.
    // With size 800, position 0 and a span of 900 to 1100 the result is 1100 - 800 + 8 = 308.
    auto axis = [](int lo, int hi, int pos, int size) {
        if (lo >= pos && hi <= pos + size)
            return pos;
        if (hi - lo > size)
            return (lo + hi) / 2 - size / 2;
        if (lo < pos)
            return lo - 8;
        return hi - size + 8;
    };
    int nx = axis(r.left, r.right, s.x, client.Width()), ny = axis(r.top, r.bottom, s.y, client.Height());
    if (set) {
        KemScrollBarSetPos(SB_HORZ, nx, TRUE);
        KemScrollBarSetPos(SB_VERT, ny, TRUE);
    }
    // The distance goes back in world units, as ScrollBy expects: 308 pixels at zoom 50 are 616
    // units.
    return CSthPoint((nx - s.x) * 100 / m_nZoom, (ny - s.y) * 100 / m_nZoom);
}

void CStitchCanvas::ScrollBy(int dx, int dy)
{
    if (!GetSafeHwnd() || m_nZoom <= 0)
        return;
    // Pending painting is finished first, because ScrollWindow moves the pixels that are on the
    // screen.
    UpdateWindow();
    const int bars[2] = {SB_HORZ, SB_VERT};
    const int dists[2] = {dx, dy};
    for (int a = 0; a < 2; a++) {
        int d = dists[a], bar = bars[a];
        if (d == 0)
            continue;
        // Rounds up, so that a step is at most 16 units: a distance of 40 takes 3 steps, at 13, 26
        // and 40.
        int n = (abs(d) + 15) / 16;
        int s0 = KemScrollBarGetPos(bar) * 100 / m_nZoom;
        for (int k = 1; k <= n; k++) {
            // Each position is computed from the start rather than from the last step, so rounding
            // does not add up and the final step lands on s0 + d.
            int p = (s0 + k * d / n) * m_nZoom / 100;
            int lo, hi;
            KemScrollBarGetRange(bar, &lo, &hi);
            // An aim beyond the range widens it (a picture at the edge
            // brought into view with the margin).
            if (p > hi || p < lo)
                KemScrollBarSetRange(bar, std::min(lo, p), std::max(hi, p), FALSE);
            int old = KemScrollBarGetPos(bar);
            KemScrollBarSetPos(bar, p, TRUE);
            if (a == 0)
                ScrollWindow(old - p, 0);
            else
                ScrollWindow(0, old - p);
            // Paints the uncovered strip before the next step, so the movement is visible as it
            // goes.
            UpdateWindow();
        }
    }
}

void CStitchCanvas::BringIntoView(const CSthImgComponent& c)
{
    // FALSE leaves the scroll bars alone; ScrollBy then covers the distance in small visible
    // steps.
    CSthPoint d = ScrollIntoView(c.GetWorldRect(), FALSE);
    ScrollBy(d.x, d.y);
}

// Tests each axis alone with a tolerance of 2 world units and looks the pair up. With the left
// edge at 10 and the top at 20, the point (11, 21) gives h 1 and v 1, which is code 2, the
// top-left corner.
int CStitchCanvas::HitTestCrop(POINT p) const
{
    const CSthRect& C = m_rcCrop;
    int h = abs(p.x - C.left) <= 2 ? 1 : abs(p.x - C.right) <= 2 ? 2 : 0;
    int v = abs(p.y - C.top) <= 2 ? 1 : abs(p.y - C.bottom) <= 2 ? 2 : 0;
    static const int codes[3][3] = {
        // v: none, top, bottom
        {0, 3, 7},   // h none
        {1, 2, 8},   // left
        {5, 4, 6},   // right
    };
    return codes[h][v];
}

// Opposite edges and corners differ by 4 in their code and share a cursor.
static LPCSTR CropCursor(int code)
{
    switch (code) {
    case 1: case 5: return IDC_SIZEWE;
    case 2: case 6: return IDC_SIZENWSE;
    case 3: case 7: return IDC_SIZENS;
    case 4: case 8: return IDC_SIZENESW;
    }
    return IDC_ARROW;
}

// The selected pictures are the first m_nSelectCount entries of the list. A plain click brings the
// picture to the head, selects it alone and starts a drag; a click with Control brings it to the
// head and adds it to the selection.
void CStitchCanvas::OnMoveButtonDown(UINT flags, POINT pt)
{
    CSthPoint p = ToWorld(pt);
    POSITION pos = m_pList->GetAtPt(p, m_nBlendMode != STH_BLEND_TRANSPARENT);
    if (!pos) {
        m_pList->m_nSelectCount = 1;
        return;
    }
    // Must be read before MoveToHead changes the order. With A, B, C and two selected, Control on
    // C gives C, A, B with three selected, while Control on B gives B, A, C and still two.
    bool wasSelected = m_pList->GetIndex(pos) < m_pList->m_nSelectCount;
    CSthRect old = m_pList->GetAt(pos).GetWorldRect();
    m_pList->MoveToHead(pos);
    if (!(flags & MK_CONTROL)) {
        // With the capture, mouse moves keep arriving when the pointer leaves the window;
        // OnButtonUp releases it.
        if (GetSafeHwnd())
            SetCapture();
        m_bDragging = TRUE;
        m_ptLast = pt;
        SetCursor(LoadCursor(NULL, IDC_CROSS));
        m_pList->m_nSelectCount = 1;
    } else if (!wasSelected) {
        m_pList->m_nSelectCount++;
    }
    InvalidateWorld(old);
}

void CStitchCanvas::OnMoveMouseMove(UINT flags, POINT pt)
{
    if (m_bDragging) {
        if (m_pList->IsEmpty())
            return;
        // The button press moved the dragged picture to the head, so no separate pointer to it is
        // kept.
        CSthImgComponent& head = m_pList->GetHead();
        if (!head.GetImage() || !head.GetImage()->IsValid())
            return;
        int dx = (pt.x - m_ptLast.x) * 100 / m_nZoom, dy = (pt.y - m_ptLast.y) * 100 / m_nZoom;
        CSthRect old = head.GetWorldRect();
        head.Offset(dx, dy);
        m_ptLast = pt;
        // Covers the old and the new place, so the drag leaves no trail.
        InvalidateWorld(old.Union(head.GetWorldRect()));
        SetCursor(LoadCursor(NULL, IDC_CROSS));
        return;
    }
    if (flags & MK_CONTROL)
        return;
    CSthPoint p = ToWorld(pt);
    if (m_pList->GetAtPt(p, m_nBlendMode != STH_BLEND_TRANSPARENT))
        SetCursor(LoadCursor(NULL, IDC_SIZEALL));
}

void CStitchCanvas::OnCropButtonDown(UINT, POINT pt)
{
    int code = HitTestCrop(ToWorld(pt));
    SetCursor(LoadCursor(NULL, CropCursor(code)));
    if (!code)
        return;
    // The edge is fixed at the press, so the drag stays with it even when the pointer is faster
    // than the edge.
    m_nCropHit = code;
    if (GetSafeHwnd())
        SetCapture();
    m_bDragging = TRUE;
}

void CStitchCanvas::OnCropMouseMove(UINT, POINT pt)
{
    CSthPoint p = ToWorld(pt);
    if (!m_bDragging) {
        SetCursor(LoadCursor(NULL, CropCursor(HitTestCrop(p))));
        return;
    }
    CSthRect A = m_pList->GetMinimumInclusionArea();
    CSthRect C = m_rcCrop, old = m_rcCrop;
    int code = m_nCropHit;
    // A corner code sets one flag on each axis; code 2, for instance, is both left and top.
    bool left = code == 1 || code == 2 || code == 8, right = code == 4 || code == 5 || code == 6;
    bool top = code == 2 || code == 3 || code == 4, bottom = code == 6 || code == 7 || code == 8;
    // An edge may go 8 units beyond the pictures but must stay 8 from the opposite edge; the
    // latter is applied last and wins. With the pictures starting at 0 and C.right at 100, a
    // pointer at -20 gives -8 and one at 99 gives 92.
    if (left)
        C.left = std::min(std::max((int)p.x, (int)A.left - 8), (int)C.right - 8);
    if (right)
        C.right = std::max(std::min((int)p.x, (int)A.right + 8), (int)C.left + 8);
    if (top)
        C.top = std::min(std::max((int)p.y, (int)A.top - 8), (int)C.bottom - 8);
    if (bottom)
        C.bottom = std::max(std::min((int)p.y, (int)A.bottom + 8), (int)C.top + 8);
    m_rcCrop = C;
    // The band swept by a moved edge, across the crop rectangle; after a
    // corner move both rectangles; grown by 3 units.
    CSthRect swept = old.Union(C);
    if (!((left || right) && (top || bottom))) {
        if (left)
            swept = CSthRect(std::min(old.left, C.left), C.top, std::max(old.left, C.left), C.bottom);
        else if (right)
            swept = CSthRect(std::min(old.right, C.right), C.top, std::max(old.right, C.right), C.bottom);
        else if (top)
            swept = CSthRect(C.left, std::min(old.top, C.top), C.right, std::max(old.top, C.top));
        else if (bottom)
            swept = CSthRect(C.left, std::min(old.bottom, C.bottom), C.right, std::max(old.bottom, C.bottom));
    }
    InvalidateWorld(CSthRect(swept.left - 3, swept.top - 3, swept.right + 3, swept.bottom + 3));
}

void CStitchCanvas::OnButtonUp(UINT, POINT)
{
    if (GetSafeHwnd() && GetCapture() == this)
        ReleaseCapture();
    m_bDragging = FALSE;
}

// Answers WM_STH_STEP: 1 asks the sender to stop, 0 to go on. Without a progress dialog the answer
// is 0.
LRESULT CStitchCanvas::OnStep()
{
    if (!m_pProgress)
        return 0;
    if (m_pProgress->CheckCancelButton())
        return 1;
    m_pProgress->StepIt();
    return 0;
}

// Positions are window pixels; a line is 16 and a page is 112, or seven lines.
void CStitchCanvas::OnScroll(int bar, int code, int track)
{
    int lo, hi;
    KemScrollBarGetRange(bar, &lo, &hi);
    int pos = KemScrollBarGetPos(bar), end = hi - lo, target = pos;
    switch (code) {
    case SB_LINEUP: target = std::max(0, pos - 16); break;
    case SB_LINEDOWN: target = std::min(end, pos + 16); break;
    case SB_PAGEUP: target = std::max(0, pos - 112); break;
    case SB_PAGEDOWN: target = std::min(end, pos + 112); break;
    case SB_THUMBTRACK: target = track; break;
    default: return;
    }
    // ScrollBy can widen the range and leave a position outside 0 to end. Line and page steps do
    // nothing from there; dragging the thumb still works.
    if (target == pos || (code != SB_THUMBTRACK && (pos < 0 || pos > end)))
        return;
    KemScrollBarSetPos(bar, target, TRUE);
    Invalidate(FALSE);
    UpdateWindow();
}

void CStitchCanvas::Paint()
{
    // The update rectangle; painting validates the window.
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect update(ps.rcPaint);
    // BeginPaint has already validated the window, so leaving without drawing does not bring the
    // same WM_PAINT back.
    if (m_bSuspendPaint || m_nZoom <= 0 || update.IsRectEmpty()) {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    CSthPoint s = ScrollPos();
    int zoom = m_nZoom;
    // Round to multiples of 128 downwards and upwards, also below zero, where plain division would
    // round towards zero: down(-1) is -128 and up(-1) is 0, down(200) is 128 and up(200) is 256.
    auto down = [](int v) { return v >= 0 ? v / 128 * 128 : -((-v + 127) / 128 * 128); };
    auto up = [](int v) { return v >= 0 ? (v + 127) / 128 * 128 : -(-v / 128 * 128); };
    int l = down((update.left + s.x) * 100 / zoom), t = down((update.top + s.y) * 100 / zoom);
    int r = up((update.right + s.x) * 100 / zoom), b = up((update.bottom + s.y) * 100 / zoom);
    // The tile's size in pixels, rounded down; the bitmap is one pixel larger to close the gaps
    // this leaves. At zoom 33 a tile is 42 pixels, but the tiles at 512 and 640 start at pixels
    // 168 and 211, which are 43 apart.
    int tile = 128 * zoom / 100;

    BITMAPINFO bmi = {};
    bmi.bmiHeader = {sizeof(BITMAPINFOHEADER), tile + 1, tile + 1, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(hdc, &bmi, DIB_RGB_COLORS, &bits, NULL, 0);
    if (!dib) {
        ::EndPaint(m_hWnd, &ps);
        return;
    }
    BITMAPINFOHEADER* header = (BITMAPINFOHEADER*)malloc(sizeof(BITMAPINFOHEADER));
    *header = bmi.bmiHeader;
    CSthImage* view = CreateSthImage();
    CSthImage* mid = CreateSthImage();
    // Larger than the 128 units of a tile, because the extra pixel reaches further: 17 pixels at
    // zoom 13 span about 131 units.
    BITMAPINFOHEADER mh = {sizeof mh, 138, 138, 1, 32, BI_RGB};
    if (view && mid && mid->Create(&mh)) {
        view->Attach(header, (BYTE*)bits);
        // The attached header comes back through Detach and is freed there; clearing the pointer
        // keeps the free at the end from releasing it twice.
        header = nullptr;
        HDC mem = CreateCompatibleDC(hdc);
        HGDIOBJ old = SelectObject(mem, dib);
        for (int y = t; y < b; y += 128)
            for (int x = l; x < r; x += 128) {
                if (zoom == 100) {
                    Render(view, CSthRect(x, y, x + tile + 1, y + tile + 1));
                } else {
                    Render(mid, CSthRect(x, y, x + 138, y + 138));
                    view->DrawZoomed(mid, zoom);
                }
                GdiFlush();
                BitBlt(hdc, x * zoom / 100 - s.x, y * zoom / 100 - s.y, tile + 1, tile + 1, mem, 0, 0,
                       SRCCOPY);
            }
        // A bitmap cannot be deleted while it is selected into a device context, so the old one
        // goes back first.
        SelectObject(mem, old);
        DeleteDC(mem);
        BITMAPINFOHEADER* back = nullptr;
        // The pixels belong to the DIB section, so the image must let go of them before
        // DeleteObject frees them.
        view->Detach(&back, nullptr);
        free(back);
    }
    free(header);
    DeleteObject(dib);
    ::EndPaint(m_hWnd, &ps);
    if (view)
        view->Release();
    if (mid)
        mid->Release();
}

BOOL CStitchCanvas::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The casts keep the sign: during a captured drag the pointer can be left of or above the
    // window, and -1 would otherwise read as 65535.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_CREATE:
        *pResult = DefWindowProc(message, wParam, lParam);
        // Creation failed; the scroll bars are not set up.
        if (*pResult == -1)
            return TRUE;
        SetFrameStyle(0x20000002);
        SetInternalColor(0);
        KemScrollBarSetRange(SB_HORZ, 0, 0, FALSE);
        KemScrollBarSetRange(SB_VERT, 0, 0, FALSE);
        KemScrollBarSetPos(SB_HORZ, 0, FALSE);
        KemScrollBarSetPos(SB_VERT, 0, FALSE);
        KemScrollBarEnable(SB_BOTH, ESB_DISABLE_BOTH);
        KemScrollBarShow(SB_BOTH, TRUE);
        m_crBackground = 0;
        return TRUE;
    case WM_PAINT:
        Paint();
        *pResult = 0;
        return TRUE;
    // Claims the background as erased, because Render fills it in each tile; erasing first would
    // flicker.
    case WM_ERASEBKGND:
        *pResult = 1;
        return TRUE;
    case WM_HSCROLL:
    case WM_VSCROLL: {
        int bar = message == WM_HSCROLL ? SB_HORZ : SB_VERT;
        // The scroll message carries just 16 bits of the thumb position, so the full value is
        // fetched from the bar.
        SCROLLINFO si = {sizeof si, SIF_TRACKPOS};
        KemScrollBarGetInfo(bar, &si);
        OnScroll(bar, LOWORD(wParam), LOWORD(wParam) == SB_THUMBTRACK ? si.nTrackPos : 0);
        return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    case WM_SIZE:
        *pResult = Default();
        UpdateLayout();
        return TRUE;
    case WM_LBUTTONDOWN:
        if (m_nMouseMode == CANVAS_MODE_MOVE)
            OnMoveButtonDown((UINT)wParam, pt);
        else if (m_nMouseMode == CANVAS_MODE_CROP)
            OnCropButtonDown((UINT)wParam, pt);
        *pResult = 0;
        return TRUE;
    case WM_MOUSEMOVE:
        if (m_nMouseMode == CANVAS_MODE_MOVE)
            OnMoveMouseMove((UINT)wParam, pt);
        else if (m_nMouseMode == CANVAS_MODE_CROP)
            OnCropMouseMove((UINT)wParam, pt);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONUP:
        if (m_nMouseMode == CANVAS_MODE_MOVE || m_nMouseMode == CANVAS_MODE_CROP)
            OnButtonUp((UINT)wParam, pt);
        *pResult = 0;
        return TRUE;
    case WM_RBUTTONDOWN:
        *pResult = 0;
        return TRUE;
    case WM_STH_STEP:
        *pResult = OnStep();
        return TRUE;
    }
    return CKemCtrlWnd::OnWndMsg(message, wParam, lParam, pResult);
}
