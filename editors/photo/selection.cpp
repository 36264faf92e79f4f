// The edit view's selections: the four tools, moving the selected pixels,
// the floating picture, the clipboard, undo and redo.
#include "editview.h"
#include "peframe.h"
#include <errorbox.h>
#include <kemuifrw/global.h>
#include <algorithm>
#include <string.h>

namespace {

const char kPolygonFormat[] = "Q7150_CF_POLYGON";
const DWORD kPolygonSpare = 36;

// Registered on first use. Windows gives the same number to every program that registers this
// name, which lets the block travel between processes.
UINT PolygonFormat()
{
    static UINT format = ::RegisterClipboardFormatA(kPolygonFormat);
    return format;
}

// Lets a drag go in any direction: (50,10) and (20,40) give left 20, top 10, right 50, bottom 40.
RECT Normalized(POINT a, POINT b)
{
    RECT r = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    return r;
}

}  // namespace

// A region from a "Q7150_CF_POLYGON" block: a byte count, then RGNDATA of
// that size. NULL unless the count fits the block, the header is a
// rectangle header and its rectangles fit the count.
HRGN RegionFromPolygonBlock(const BYTE* block, SIZE_T blockSize)
{
    if (!block || blockSize < sizeof(DWORD))
        return nullptr;
    DWORD n;
    memcpy(&n, block, sizeof n);
    // Subtracting from blockSize avoids the wrap-around that n + 4 could have for a huge count.
    // Extra bytes after the data, such as the spare ones PolygonBlockOfRegion adds, are accepted.
    if (n < sizeof(RGNDATAHEADER) || n > blockSize - sizeof(DWORD))
        return nullptr;
    const RGNDATA* data = (const RGNDATA*)(block + sizeof(DWORD));
    RGNDATAHEADER header;
    memcpy(&header, data, sizeof header);
    // Dividing instead of multiplying keeps a huge nCount from overflowing. With the 32-byte
    // header and 16-byte rectangles, n = 48 leaves room for (48 - 32) / 16 = 1 rectangle.
    if (header.dwSize != sizeof(RGNDATAHEADER) || header.iType != RDH_RECTANGLES || header.nCount == 0 ||
        header.nCount > (n - sizeof(RGNDATAHEADER)) / sizeof(RECT))
        return nullptr;
    std::vector<BYTE> copy(block + sizeof(DWORD), block + sizeof(DWORD) + n);
    return ::ExtCreateRegion(nullptr, n, (const RGNDATA*)copy.data());
}

// The clipboard block for a region: count, region data, 36 zero bytes.
HGLOBAL PolygonBlockOfRegion(HRGN rgn)
{
    // The first call asks for the size alone; 0 means there is no usable region. A single
    // rectangle needs 48 bytes, so the block becomes 4 + 48 + 36 = 88 bytes.
    DWORD n = ::GetRegionData(rgn, 0, nullptr);
    if (!n)
        return nullptr;
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DWORD) + n + kPolygonSpare);
    BYTE* p = block ? (BYTE*)::GlobalLock(block) : nullptr;
    if (!p) {
        if (block)
            ::GlobalFree(block);
        return nullptr;
    }
    memcpy(p, &n, sizeof n);
    ::GetRegionData(rgn, n, (RGNDATA*)(p + sizeof n));
    ::GlobalUnlock(block);
    // The caller owns the block until SetClipboardData accepts it.
    return block;
}

// --- geometry --------------------------------------------------------------------------

void CPEEditView::UpdateViewSelection()
{
    m_rgnViewSel.DeleteObject();
    if (!m_rgnImageSel.GetSafeHandle()) {
        // Without a picture region the history node is forgotten too, so callers that still need
        // m_node save it beforehand.
        m_node = nullptr;
        return;
    }
    RECT image;
    m_geometry.GetImageRect(&image);
    HRGN bounds = ::CreateRectRgnIndirect(&image);
    ::CombineRgn((HRGN)m_rgnImageSel.GetSafeHandle(), (HRGN)m_rgnImageSel.GetSafeHandle(), bounds, RGN_AND);
    ::DeleteObject(bounds);
    // Scaling goes through the region's raw data, because ExtCreateRegion applies a transform to
    // that. If a step fails, the view region stays empty while the picture region remains.
    DWORD n = ::GetRegionData((HRGN)m_rgnImageSel.GetSafeHandle(), 0, nullptr);
    std::vector<BYTE> data(n ? n : sizeof(RGNDATAHEADER));
    if (!n || !::GetRegionData((HRGN)m_rgnImageSel.GetSafeHandle(), n, (RGNDATA*)data.data()))
        return;
    float z = m_geometry.GetZoom();
    XFORM xf = {z, 0, 0, z, 0, 0};
    HRGN scaled = ::ExtCreateRegion(&xf, n, (RGNDATA*)data.data());
    if (!scaled)
        return;
    // Scaled picture coordinates become view coordinates by taking off the scroll offset and
    // adding the frame's corner. At zoom 2, picture x 50 scales to 100; with vs.left 30 and
    // frame.left 10 it lands at 80.
    RECT frame, vs;
    m_geometry.GetFrameRect(&frame);
    m_geometry.GetVisibleScaledRect(&vs);
    ::OffsetRgn(scaled, frame.left - vs.left, frame.top - vs.top);
    m_rgnViewSel.Attach(scaled);
}

// Leaves the target empty when the number of points does not suit the tool: two corners for
// rectangle and ellipse, at least three points for polygon and lasso. The points may be in view or
// picture coordinates; the region comes out in the same ones.
void CPEEditView::BuildRegion(CRgn* target, DWORD tool, const POINT* pts, int count)
{
    target->DeleteObject();
    if (tool == PE_TOOL_RECT && count == 2) {
        RECT r = Normalized(pts[0], pts[1]);
        target->CreateRectRgnIndirect(&r);
    } else if (tool == PE_TOOL_ELLIPSE && count == 2) {
        RECT r = Normalized(pts[0], pts[1]);
        target->CreateEllipticRgnIndirect(&r);
    } else if ((tool == PE_TOOL_POLYGON || tool == PE_TOOL_LASSO) && count >= 3) {
        target->CreatePolygonRgn(pts, count, WINDING);
    }
}

void CPEEditView::BuildSelectionFromPoints()
{
    if (m_nPoints < 1)
        return;
    ClearSelection();
    // The points are converted in place and no longer fit the view afterwards, which is why the
    // count is set to 0 at the end.
    for (int i = 0; i < m_nPoints; ++i)
        m_geometry.ViewToImage(&m_points[i]);
    BuildRegion(&m_rgnImageSel, m_dwToolMode & 0xFFFF, m_points.data(), m_nPoints);
    UpdateViewSelection();
    m_nPoints = 0;
}

// Leaves m_node and the collected points alone. SelectMove relies on the points surviving, and
// SelectUp uses m_node to tell that the history still holds a selection.
void CPEEditView::ClearSelection()
{
    m_rgnImageSel.DeleteObject();
    m_rgnViewSel.DeleteObject();
    m_bTextMode = FALSE;
    if (m_hWnd && m_nTimer) {
        m_nInterval = 500;
        // Setting a timer with an ID that is already running replaces it, so this restarts it at
        // 500 milliseconds.
        m_nTimer = SetTimer(PE_ANTS_TIMER, m_nInterval, nullptr);
    }
}

// Records the present state as a history step: a selection if there is a region, otherwise an
// empty step, so that removing a selection is a step as well.
void CPEEditView::CommitSelection()
{
    if (!m_pHistory)
        return;
    if (m_rgnImageSel.GetSafeHandle()) {
        CRgn copy;
        // CopyRgn needs an existing region to write into. The history gets the copy, and the view
        // keeps its own region.
        copy.CreateRectRgn(0, 0, 0, 0);
        copy.CopyRgn(&m_rgnImageSel);
        m_node = m_pHistory->AddSelection(&copy);
    } else {
        m_pHistory->AddEmpty();
        m_node = nullptr;
    }
}

BOOL CPEEditView::PtInSelection(POINT pt) const
{
    return m_rgnViewSel.GetSafeHandle() && m_rgnViewSel.PtInRegion(pt);
}

// Takes over hRgn, so the caller must not delete it afterwards. NULL removes the selection.
void CPEEditView::SetSelectionRegion(HRGN hRgn, BOOL bNotify)
{
    m_rgnImageSel.DeleteObject();
    if (hRgn)
        m_rgnImageSel.Attach(hRgn);
    UpdateViewSelection();
    if (bNotify)
        NotifySelection();
}

// --- tools -----------------------------------------------------------------------------

void CPEEditView::SelectDown(POINT pt)
{
    DWORD tool = m_dwToolMode & 0xFFFF;
    m_dwAnimate = 0;
    // An open polygon collects its corners over several clicks, so a further press must not reset
    // the points.
    if (tool == PE_TOOL_POLYGON && m_bPolygonOpen && !m_rgnImageSel.GetSafeHandle())
        return;
    DropFloating(FALSE);
    // Rectangle and ellipse store two corners; polygon and lasso start with 1025 slots and grow in
    // steps of 1024.
    m_points.assign(tool >= PE_TOOL_POLYGON ? 1025 : 3, POINT{0, 0});
    m_nPoints = 0;
    if (tool == PE_TOOL_LASSO) {
        m_points[0] = pt;
        m_nPoints = 1;
    }
    RepaintView();
}

void CPEEditView::SelectMove(POINT pt)
{
    DWORD tool = m_dwToolMode & 0xFFFF;
    if (tool == PE_TOOL_POLYGON) {
        if (m_bPolygonOpen && m_nPoints > 0 && !m_rgnImageSel.GetSafeHandle()) {
            if ((int)m_points.size() <= m_nPoints)
                m_points.resize(m_nPoints + 1024);
            // The pointer's position goes into the slot after the last corner without being
            // counted. DrawTracking draws one point more while the polygon is open, which gives
            // the line that follows the mouse.
            m_points[m_nPoints] = pt;
            InvalidateInner(FALSE, 0x20004);
            UpdateWindow();
        }
        return;
    }
    if (!m_bDragging)
        return;
    if (tool == PE_TOOL_LASSO) {
        if ((int)m_points.size() <= m_nPoints + 1)
            m_points.resize(m_points.size() + 1024);
        m_points[m_nPoints++] = pt;
        InvalidateInner(FALSE, 0x20004);
        UpdateWindow();
        return;
    }
    RECT frame;
    m_geometry.GetFrameRect(&frame);
    RECT r = Normalized(m_ptPress, pt);
    // Cut to the frame, so dragging past the edge selects up to the edge.
    IntersectRect(&r, &r, &frame);
    m_points[0] = POINT{r.left, r.top};
    m_points[1] = POINT{r.right, r.bottom};
    m_nPoints = 2;
    // Both regions go before the new one is built. During the drag just the view region exists;
    // the picture region is made from the two corners in SelectUp.
    ClearSelection();
    BuildRegion(&m_rgnViewSel, tool, m_points.data(), 2);
    InvalidateInner(FALSE, 0x20002);
    UpdateWindow();
}

void CPEEditView::SelectUp(POINT pt)
{
    DWORD tool = m_dwToolMode & 0xFFFF;
    if (tool == PE_TOOL_POLYGON) {
        RECT frame;
        m_geometry.GetFrameRect(&frame);
        if (!PtInRect(&frame, pt))
            return;
        if (!m_bPolygonOpen) {
            // With no points collected yet, this call takes the short branch of ClosePolygon: it
            // removes an earlier selection and records that, before the first corner of the new
            // polygon is set.
            ClosePolygon(pt);
            m_bPolygonOpen = TRUE;
            m_points.assign(1025, POINT{0, 0});
            m_points[0] = pt;
            m_nPoints = 1;
            // Keeps mouse messages coming between clicks, until ClosePolygon releases the capture.
            SetCapture();
        } else if (m_nPoints > 0 && m_points[m_nPoints - 1].x == pt.x && m_points[m_nPoints - 1].y == pt.y) {
            // A second click on the last corner closes the polygon. Clicks at A, B, C and C again
            // give a triangle; A, B and B again leave two points and no selection.
            ClosePolygon(pt);
        } else {
            // Keeps a free slot behind the new corner for the moving end of the line. With 1025
            // slots and 1024 corners, 1025 <= 1025 holds and the list grows to 2049.
            if ((int)m_points.size() <= m_nPoints + 1)
                m_points.resize(m_points.size() + 1024);
            m_points[m_nPoints++] = pt;
        }
        return;
    }
    ReleaseCapture();
    bool made = tool == PE_TOOL_RECT ? m_rgnViewSel.GetSafeHandle() != nullptr
                                     : tool == PE_TOOL_ELLIPSE ? (m_nPoints == 2 && (m_points[0].x != m_points[1].x ||
                                                                                    m_points[0].y != m_points[1].y))
                                                               : m_nPoints > 2;
    // A rectangle without width or height is no selection: a drag from (10,10) to (10,50) ends
    // here with made false.
    if (tool == PE_TOOL_RECT && m_nPoints == 2 && (m_points[0].x == m_points[1].x || m_points[0].y == m_points[1].y))
        made = false;
    if (made) {
        BuildSelectionFromPoints();
        CommitSelection();
        NotifySelection();
    } else if (m_rgnImageSel.GetSafeHandle() || m_node) {
        ClearSelection();
        CommitSelection();
    } else {
        ClearSelection();
    }
    m_nPoints = 0;
    RepaintView();
    m_dwAnimate = 1;
}

void CPEEditView::ClosePolygon(POINT pt)
{
    RECT frame;
    m_geometry.GetFrameRect(&frame);
    if (!PtInRect(&frame, pt) && m_bPolygonOpen && m_nPoints > 0)
        pt = m_points[m_nPoints - 1];
    // Cleared before the repaint, since DrawTracking would otherwise add the moving end point to
    // the outline.
    m_bPolygonOpen = FALSE;
    if (::GetCapture() == m_hWnd)
        ReleaseCapture();
    if (m_nPoints >= 3) {
        BuildSelectionFromPoints();
        m_nPoints = 0;
        RepaintView();
        CommitSelection();
        NotifySelection();
    } else {
        // Has to be read before ClearSelection empties the region; it decides whether the removal
        // is worth a history step.
        bool had = m_rgnImageSel.GetSafeHandle() || m_node;
        ClearSelection();
        m_nPoints = 0;
        RepaintView();
        if (had)
            CommitSelection();
    }
    m_dwAnimate = 1;
}

// --- moving ----------------------------------------------------------------------------

void CPEEditView::MoveDown(POINT)
{
    m_bMoveStarted = FALSE;
    // The Ctrl key counts as it is at the press, not during the drag. MoveDrag and MoveUp both
    // work from this stored value.
    if (!m_pFloating)
        m_nPressKeys = (::GetKeyState(VK_CONTROL) & 0x8000) ? MK_CONTROL : 0;
}

// Stretches the visible part of the picture once to the frame's size for use during a drag. It
// reads m_hImage, so it must run after that has been replaced. When a step fails, m_hZoomCache
// stays null.
void CPEEditView::BuildZoomCache()
{
    if (m_hZoomCache) {
        ::DeleteObject(m_hZoomCache);
        m_hZoomCache = nullptr;
    }
    RECT frame, visible;
    m_geometry.GetFrameRect(&frame);
    m_geometry.GetVisibleImageRect(&visible);
    DIBSECTION ds;
    if (!DibGetSection(m_hImage, &ds))
        return;
    HBITMAP part = nullptr;
    CRgn box;
    box.CreateRectRgnIndirect(&visible);
    part = DibCopyRegionBox(m_hImage, &box);
    if (part) {
        m_hZoomCache = DibStretchCopy(part, frame.right - frame.left, frame.bottom - frame.top);
        ::DeleteObject(part);
    }
}

void CPEEditView::MoveDrag(POINT pt)
{
    if (!m_bMoveStarted) {
        // A press without movement starts nothing, so a plain click changes neither the history
        // nor the picture.
        if (pt.x == m_ptPress.x && pt.y == m_ptPress.y)
            return;
        m_bMoveStarted = TRUE;
        if (!m_pFloating && m_pHistory && m_node) {
            if (m_nPressKeys & MK_CONTROL)
                m_pHistory->MarkLift(m_node);
            else
                m_pHistory->MarkCut(m_node, FALSE);
            // The node is marked first, because the display image is fetched from the history
            // afterwards. The old picture is dropped once the new one is there, so a failure ends
            // the drag with the old one still in place.
            HBITMAP shown = m_pHistory->GetDisplayImage();
            if (!shown) {
                Fail();
                m_bDragging = FALSE;
                ReleaseCapture();
                return;
            }
            DropImage();
            m_hImage = shown;
        }
        BuildZoomCache();
        RepaintView();
    }
    RECT frame, box;
    m_geometry.GetFrameRect(&frame);
    if (!m_rgnViewSel.GetSafeHandle())
        return;
    m_rgnViewSel.GetRgnBox(&box);
    int dx = pt.x - m_ptLast.x, dy = pt.y - m_ptLast.y;
    // Keeps the selection's box inside the frame. With the frame's right edge at 500 and the box's
    // at 480, a wish of 50 is reduced to 20.
    dx = std::max<int>(frame.left - box.left, std::min<int>(frame.right - box.right, dx));
    dy = std::max<int>(frame.top - box.top, std::min<int>(frame.bottom - box.bottom, dy));
    if (!dx && !dy)
        return;
    HRGN old = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(old, (HRGN)m_rgnViewSel.GetSafeHandle(), nullptr, RGN_COPY);
    m_rgnViewSel.OffsetRgn(dx, dy);
    OffsetRect(&m_rcFloat, dx, dy);
    // Advances by the limited step, not to the pointer, so the selection stays at the edge until
    // the pointer has come back to it.
    m_ptLast.x += dx;
    m_ptLast.y += dy;
    ::CombineRgn(old, old, (HRGN)m_rgnViewSel.GetSafeHandle(), RGN_DIFF);
    // The uncovered area is erased and redrawn, while the new place is redrawn without erasing,
    // which keeps flicker down.
    m_dwPaint = 0xFFFF;
    ::InvalidateRgn(m_hWnd, old, TRUE);
    ::InvalidateRgn(m_hWnd, (HRGN)m_rgnViewSel.GetSafeHandle(), FALSE);
    ::DeleteObject(old);
    UpdateWindow();
}

void CPEEditView::MoveUp(POINT)
{
    ReleaseCapture();
    m_dwToolMode &= ~(DWORD)PE_STATE_SELECTION;
    if (!m_bMoveStarted)
        return;
    // The sum of all limited steps, so it matches what was seen on screen, not the pointer's path.
    POINT move = {m_ptLast.x - m_ptPress.x, m_ptLast.y - m_ptPress.y};
    m_geometry.ScaledToImage(&move);
    if (m_hZoomCache) {
        ::DeleteObject(m_hZoomCache);
        m_hZoomCache = nullptr;
    }
    if (!m_pHistory)
        return;
    // With Ctrl held at the press, the moved pixels become a new floating picture at the shifted
    // place; otherwise the existing node is moved. The stored key is cleared so it cannot affect a
    // later drag.
    if (m_nPressKeys & MK_CONTROL) {
        CRgn rgn;
        HBITMAP pic = m_pHistory->GetFloatingPicture(&rgn);
        if (pic) {
            rgn.OffsetRgn(move.x, move.y);
            m_node = m_pHistory->AddFloatingPicture(new CFloatPicture(pic, (HRGN)rgn.Detach()));
        }
        m_nPressKeys = 0;
    } else if (move.x || move.y) {
        HISTNODE moved = m_pHistory->MoveFloating(m_node, move.x, move.y);
        if (moved)
            m_node = moved;
    } else if (m_node && (m_node->m_pRecord->dwFlags & HRF_CUT) && !(m_node->m_pRecord->dwFlags & HRF_FLOAT)) {
        // Moved less than one picture pixel: the pixels stay where they
        // were, with nothing cut under them.
        m_pHistory->UnmarkCut(m_node);
        DropFloating(FALSE);
        HISTNODE node = m_node;
        ReloadImage();
        CRgn rgn;
        m_pHistory->GetSelectionRegion(&rgn);
        SetSelectionRegion((HRGN)rgn.Detach(), FALSE);
        m_node = node;
    }
    // Either way the view region is derived again from picture coordinates, replacing the one that
    // was shifted by screen pixels during the drag.
    if (m_pFloating)
        ReloadImage();
    else
        UpdateViewSelection();
    RepaintView();
}

// --- floating picture ------------------------------------------------------------------

int CPEEditView::SetFloatingPicture(CFloatPicture* pFloat, BOOL bNotify)
{
    if (!pFloat) {
        ClearSelection();
        DeleteFloatingObject(FALSE);
        return 1;
    }
    m_rgnImageSel.DeleteObject();
    m_rgnImageSel.CreateRectRgn(0, 0, 0, 0);
    m_rgnImageSel.CopyRgn(&pFloat->m_rgn);
    UpdateViewSelection();
    if (m_rgnViewSel.GetSafeHandle())
        m_rgnViewSel.GetRgnBox(&m_rcFloat);
    if (m_hFloatCache)
        ::DeleteObject(m_hFloatCache);
    // At least one pixel each way, since a small picture can shrink to nothing at a low zoom.
    m_hFloatCache = DibStretchCopy(pFloat->m_hImage, std::max<LONG>(1, m_rcFloat.right - m_rcFloat.left),
                                   std::max<LONG>(1, m_rcFloat.bottom - m_rcFloat.top));
    if (!m_hFloatCache) {
        delete pFloat;
        Fail();
        return 0;
    }
    // DeleteFloatingObject sets m_node to null, so the node is carried across the call.
    HISTNODE node = m_node;
    DeleteFloatingObject(FALSE);
    m_node = node;
    // hImage is the same handle as pFloat->m_hImage and is not owned separately;
    // DeleteFloatingObject deletes pFloat and never hImage itself.
    m_pFloating = new FloatingObject{1, pFloat->m_hImage, pFloat, nullptr};
    if (bNotify)
        NotifySelection();
    return 1;
}

// Refreshes the floating rectangle from the view region and makes the stretched copy if there is
// none. An existing copy is kept whatever its size, so it must be freed first when the zoom
// changes.
void CPEEditView::RebuildFloatingCache()
{
    if (!m_pFloating)
        return;
    if (m_rgnViewSel.GetSafeHandle())
        m_rgnViewSel.GetRgnBox(&m_rcFloat);
    if (m_pFloating->nKind == 1 && !m_hFloatCache)
        m_hFloatCache = DibStretchCopy(m_pFloating->hImage, std::max<LONG>(1, m_rcFloat.right - m_rcFloat.left),
                                       std::max<LONG>(1, m_rcFloat.bottom - m_rcFloat.top));
}

// Clipped to the view region, so a floating ellipse or polygon shows without the corners of its
// box. The clip is set to m_rgnInside afterwards for the drawing that follows.
void CPEEditView::DrawFloatingCache(HDC hdc)
{
    if (!m_pFloating || !m_hFloatCache || !m_rgnViewSel.GetSafeHandle())
        return;
    ::SelectClipRgn(hdc, (HRGN)m_rgnViewSel.GetSafeHandle());
    RECT box;
    m_rgnViewSel.GetRgnBox(&box);
    HDC mem = ::CreateCompatibleDC(hdc);
    HGDIOBJ old = ::SelectObject(mem, m_hFloatCache);
    ::BitBlt(hdc, box.left, box.top, box.right - box.left, box.bottom - box.top, mem, 0, 0, SRCCOPY);
    ::SelectObject(mem, old);
    ::DeleteDC(mem);
    ::SelectClipRgn(hdc, (HRGN)m_rgnInside.GetSafeHandle());
}

// Frees the floating object with its cached copy and forgets the node. The history is not touched,
// so a reload can bring the picture back from there.
void CPEEditView::DeleteFloatingObject(BOOL bReload)
{
    if (m_pFloating) {
        delete m_pFloating->pFloat;
        delete m_pFloating->pText;
        delete m_pFloating;
        m_pFloating = nullptr;
    }
    if (m_hFloatCache) {
        ::DeleteObject(m_hFloatCache);
        m_hFloatCache = nullptr;
    }
    m_node = nullptr;
    if (bReload)
        ReloadImage();
}

void CPEEditView::DropFloating(BOOL bReload)
{
    // With nothing floating, this merely clears the selection. Otherwise the view goes over to the
    // history's current image, and if that fails the selection stays as it was.
    if (m_pFloating && m_pHistory) {
        ReleaseBitmaps();
        DeleteFloatingObject(FALSE);
        m_hImage = m_pHistory->GetCurrentImage();
        if (!m_hImage) {
            Fail();
            return;
        }
    }
    ClearSelection();
    if (bReload)
        ReloadImage();
}

// Brings the view in line with the history: picture first, then the floating piece with its region
// if there is one. Without such a piece the selection region is left alone, and callers set it
// themselves.
void CPEEditView::ReloadImage()
{
    if (!m_pHistory)
        return;
    ReleaseBitmaps();
    m_hImage = m_pHistory->GetDisplayImage();
    if (!m_hImage) {
        Fail();
        return;
    }
    CRgn rgn;
    HBITMAP pic = m_pHistory->GetFloatingPicture(&rgn);
    if (pic) {
        m_rgnImageSel.DeleteObject();
        m_rgnImageSel.Attach(rgn.Detach());
        UpdateViewSelection();
        if (m_rgnViewSel.GetSafeHandle())
            m_rgnViewSel.GetRgnBox(&m_rcFloat);
        m_hFloatCache = DibStretchCopy(pic, std::max<LONG>(1, m_rcFloat.right - m_rcFloat.left),
                                       std::max<LONG>(1, m_rcFloat.bottom - m_rcFloat.top));
        ::DeleteObject(pic);
    }
    RepaintView();
}

// --- drawing while selecting -----------------------------------------------------------

void CPEEditView::DrawAnts(HDC hdc)
{
    if (m_bTextMode || !m_rgnViewSel.GetSafeHandle() || !m_brAnts.GetSafeHandle())
        return;
    int rop = ::SetROP2(hdc, R2_COPYPEN);
    ::UnrealizeObject(m_brAnts.GetSafeHandle());
    ::SetBrushOrgEx(hdc, m_nAntsPhase, 0, nullptr);
    ::FrameRgn(hdc, (HRGN)m_rgnViewSel.GetSafeHandle(), (HBRUSH)m_brAnts.GetSafeHandle(), 1, 1);
    if (m_rgnTextHandle.GetSafeHandle())
        ::FrameRgn(hdc, (HRGN)m_rgnTextHandle.GetSafeHandle(), (HBRUSH)::GetStockObject(GRAY_BRUSH), 1, 1);
    ::SetROP2(hdc, rop);
}

void CPEEditView::DrawSelectionXor(HDC hdc)
{
    // The outline is the region's one-pixel border, inverted; inverting the
    // last one again erases it.
    if (m_rgnLastXor.GetSafeHandle()) {
        ::InvertRgn(hdc, (HRGN)m_rgnLastXor.GetSafeHandle());
        m_rgnLastXor.DeleteObject();
    }
    if (!m_rgnViewSel.GetSafeHandle())
        return;
    HRGN sel = (HRGN)m_rgnViewSel.GetSafeHandle();
    // Shifting the region by one pixel down-right and up-left and intersecting the two gives its
    // inside. For a square from 10 to 20 these are 11 to 21 and 9 to 19, so the inside is 11 to 19
    // and the rest is a one-pixel frame.
    HRGN a = ::CreateRectRgn(0, 0, 0, 0), b = ::CreateRectRgn(0, 0, 0, 0);
    ::CombineRgn(a, sel, nullptr, RGN_COPY);
    ::OffsetRgn(a, 1, 1);
    ::CombineRgn(b, sel, nullptr, RGN_COPY);
    ::OffsetRgn(b, -1, -1);
    ::CombineRgn(a, a, b, RGN_AND);
    ::CombineRgn(b, sel, a, RGN_DIFF);
    ::InvertRgn(hdc, b);
    // The member takes over b, so only a is deleted; b is needed to erase the outline next time.
    m_rgnLastXor.Attach(b);
    ::DeleteObject(a);
}

void CPEEditView::DrawTracking(HDC hdc)
{
    RECT frame;
    m_geometry.GetFrameRect(&frame);
    HRGN clip = ::CreateRectRgnIndirect(&frame);
    ::SelectClipRgn(hdc, clip);
    ::DeleteObject(clip);
    // In XOR mode a white line drawn twice restores the pixels, so the last path is drawn again to
    // erase it. DrawFocusRect works by XOR too, hence the remembered rectangle.
    int rop = ::SetROP2(hdc, R2_XORPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    if (m_lastPath.size() > 1)
        ::Polyline(hdc, m_lastPath.data(), (int)m_lastPath.size());
    m_lastPath.clear();
    if (!IsRectEmpty(&m_rcLastFocus)) {
        ::DrawFocusRect(hdc, &m_rcLastFocus);
        SetRectEmpty(&m_rcLastFocus);
    }
    DWORD tool = m_dwToolMode & 0xFFFF;
    // One more point than was clicked while a polygon is open: the slot that SelectMove fills with
    // the pointer's position.
    int count = m_nPoints;
    if (tool == PE_TOOL_POLYGON && m_bPolygonOpen && count >= 1)
        ++count;
    if ((count > 1 || (tool == PE_TOOL_POLYGON && count >= 1)) && (tool == PE_TOOL_POLYGON || tool == PE_TOOL_LASSO)) {
        ::Polyline(hdc, m_points.data(), count);
        m_lastPath.assign(m_points.begin(), m_points.begin() + count);
    }
    if (!IsRectEmpty(&m_rcBand)) {
        ::DrawFocusRect(hdc, &m_rcBand);
        m_rcLastFocus = m_rcBand;
    }
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(pen);
    ::SetROP2(hdc, rop);
    ::SelectClipRgn(hdc, m_rgnInside.GetSafeHandle() ? (HRGN)m_rgnInside.GetSafeHandle() : nullptr);
}

// --- undo, redo, clipboard -------------------------------------------------------------

void CPEEditView::OnUndo()
{
    if (!m_pHistory)
        return;
    HISTNODE node = m_pHistory->Undo();
    // The history's node is adopted only while the view has a selection region, keeping m_node
    // null when nothing is selected.
    m_node = m_rgnImageSel.GetSafeHandle() ? node : nullptr;
    RepaintView();
    NotifyPane();
}

void CPEEditView::OnRedo()
{
    if (!m_pHistory)
        return;
    HISTNODE node = m_pHistory->Redo();
    m_node = m_rgnImageSel.GetSafeHandle() ? node : nullptr;
    RepaintView();
    NotifyPane();
}

void CPEEditView::ShowClipboardError()
{
    KemMessageBox(m_pFrame ? (CWnd*)m_pFrame : (CWnd*)this, GetSystemErrMsg(GetLastError()), nullptr, MB_ICONSTOP);
}

void CPEEditView::OnCopy()
{
    if (!m_pHistory || !m_node || (m_pFloating && m_pFloating->nKind != 1))
        return;
    CRgn rgn;
    // A floating piece is copied as it is; otherwise the selection's box is cut from the displayed
    // picture. In both cases pixels is this method's own bitmap, and rgn gives its shape.
    HBITMAP pixels = m_pHistory->GetFloatingPicture(&rgn);
    if (!pixels) {
        m_pHistory->GetSelectionRegion(&rgn);
        RECT box;
        if (!rgn.GetSafeHandle() || rgn.GetRgnBox(&box) == NULLREGION)
            return;
        HBITMAP shown = m_pHistory->GetDisplayImage();
        if (!shown)
            return;
        pixels = DibCopyRegionBox(shown, &rgn);
        ::DeleteObject(shown);
        if (!pixels)
            return;
    }
    HBITMAP rgb = DibRotate(pixels, 24, 0);
    ::DeleteObject(pixels);
    if (!rgb)
        return;
    DIBSECTION ds;
    DibGetSection(rgb, &ds);
    HDC screen = ::GetDC(nullptr);
    // The clipboard's CF_BITMAP format takes a device-dependent bitmap, so the pixels are
    // converted before the clipboard is opened.
    HBITMAP ddb = ::CreateDIBitmap(screen, &ds.dsBmih, CBM_INIT, ds.dsBm.bmBits, (BITMAPINFO*)&ds.dsBmih,
                                   DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(rgb);
    if (!ddb)
        return;
    // Outside the region: black. A DDB is drawn on through a memory DC.
    {
        RECT box;
        rgn.GetRgnBox(&box);
        // The region is in picture coordinates and the bitmap starts at 0, so it is shifted by its
        // box: a box at (40,25) moves by (-40,-25).
        HRGN inside = ::CreateRectRgn(0, 0, 0, 0);
        ::CombineRgn(inside, (HRGN)rgn.GetSafeHandle(), nullptr, RGN_COPY);
        ::OffsetRgn(inside, -box.left, -box.top);
        HRGN outside = ::CreateRectRgn(0, 0, box.right - box.left, box.bottom - box.top);
        ::CombineRgn(outside, outside, inside, RGN_DIFF);
        HDC mem = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(mem, ddb);
        ::FillRgn(mem, outside, (HBRUSH)::GetStockObject(BLACK_BRUSH));
        ::SelectObject(mem, old);
        ::DeleteDC(mem);
        ::DeleteObject(outside);
        ::DeleteObject(inside);
    }
    if (!::OpenClipboard(m_hWnd)) {
        ShowClipboardError();
        ::DeleteObject(ddb);
        return;
    }
    ::EmptyClipboard();
    HGLOBAL block = PolygonBlockOfRegion((HRGN)rgn.GetSafeHandle());
    // The system owns the block once SetClipboardData succeeds, so it is freed here on failure
    // alone. The same goes for the bitmap below.
    if (block && !::SetClipboardData(PolygonFormat(), block))
        ::GlobalFree(block);
    if (!::SetClipboardData(CF_BITMAP, ddb)) {
        ShowClipboardError();
        ::DeleteObject(ddb);
    }
    ::CloseClipboard();
}

void CPEEditView::OnCut()
{
    if (!m_pHistory || !m_node || (m_pFloating && m_pFloating->nKind != 1))
        return;
    OnCopy();
    // A floating piece is taken out of the history. A plain selection is marked as cut and
    // followed by an empty step, so that nothing stays selected. The picture is then fetched anew,
    // because its pixels have changed.
    if (m_pFloating) {
        m_pHistory->RemoveFloating(m_node);
        m_node = nullptr;
    } else {
        m_pHistory->MarkCut(m_node, TRUE);
        m_pHistory->AddEmpty();
        m_node = nullptr;
    }
    ReleaseBitmaps();
    m_hImage = m_pHistory->GetDisplayImage();
    if (!m_hImage) {
        Fail();
        return;
    }
    RepaintView();
}

void CPEEditView::OnPaste()
{
    if (!m_pHistory || !m_hImage || !::OpenClipboard(m_hWnd)) {
        if (m_pHistory && m_hImage)
            ShowClipboardError();
        return;
    }
    if (!::IsClipboardFormatAvailable(CF_BITMAP)) {
        ::CloseClipboard();
        return;
    }
    HBITMAP source = (HBITMAP)::GetClipboardData(CF_BITMAP);
    BITMAP bm;
    if (!source || ::GetObject(source, sizeof bm, &bm) != sizeof bm || bm.bmWidth <= 0 || bm.bmHeight <= 0) {
        ShowClipboardError();
        ::CloseClipboard();
        return;
    }
    // The clipboard keeps ownership of its bitmap, so the pixels are copied into a 32-bit picture
    // of our own while the clipboard is still open.
    BITMAPINFOHEADER bi = {sizeof bi, bm.bmWidth, std::abs(bm.bmHeight), 1, 32, BI_RGB};
    HBITMAP picture = DibCreate((BITMAPINFO*)&bi, nullptr);
    if (!picture) {
        ShowClipboardError();
        ::CloseClipboard();
        return;
    }
    HDC from = ::CreateCompatibleDC(nullptr), to = ::CreateCompatibleDC(nullptr);
    HGDIOBJ oldFrom = ::SelectObject(from, source), oldTo = ::SelectObject(to, picture);
    ::BitBlt(to, 0, 0, bi.biWidth, bi.biHeight, from, 0, 0, SRCCOPY);
    ::SelectObject(from, oldFrom);
    ::SelectObject(to, oldTo);
    ::DeleteDC(from);
    ::DeleteDC(to);

    // What was selected or floating goes first, and the view returns to the history's current
    // image before the new piece is added.
    ClearSelection();
    ReleaseBitmaps();
    DeleteFloatingObject(FALSE);
    m_hImage = m_pHistory->GetCurrentImage();
    if (!m_hImage) {
        ::CloseClipboard();
        ::DeleteObject(picture);
        Fail();
        return;
    }
    RepaintView();
    RECT visible;
    m_geometry.GetVisibleImageRect(&visible);
    RECT pasted;
    // Centres the piece in the visible part: with 0 to 800 visible and a width of 200, left is 400
    // - 100 = 300. A piece larger than that part reaches beyond it on both sides.
    pasted.left = (visible.left + visible.right) / 2 - bi.biWidth / 2;
    pasted.top = (visible.top + visible.bottom) / 2 - bi.biHeight / 2;
    pasted.right = pasted.left + bi.biWidth;
    pasted.bottom = pasted.top + bi.biHeight;
    HRGN region = nullptr;
    HANDLE block = ::IsClipboardFormatAvailable(PolygonFormat()) ? ::GetClipboardData(PolygonFormat()) : nullptr;
    if (block) {
        const BYTE* data = (const BYTE*)::GlobalLock(block);
        if (data) {
            // GlobalSize gives the real size of the block, against which the stored byte count is
            // checked. A block that is refused leaves region null, and the whole rectangle is
            // used.
            region = RegionFromPolygonBlock(data, ::GlobalSize(block));
            ::GlobalUnlock(block);
        }
    }
    if (region) {
        RECT box;
        ::GetRgnBox(region, &box);
        ::OffsetRgn(region, pasted.left - box.left, pasted.top - box.top);
    } else {
        region = ::CreateRectRgnIndirect(&pasted);
    }
    ::CloseClipboard();
    // ClearSelection has emptied the member, so Attach has nothing to replace. The view takes a
    // copy, because region itself goes into the CFloatPicture.
    m_rgnImageSel.Attach(::CreateRectRgn(0, 0, 0, 0));
    ::CombineRgn((HRGN)m_rgnImageSel.GetSafeHandle(), region, nullptr, RGN_COPY);
    m_node = m_pHistory->AddFloatingPicture(new CFloatPicture(picture, region));
    // A tool numbered below PE_TOOL_RECT is exchanged for the rectangle tool after a paste.
    if ((m_dwToolMode & 0xFF) < PE_TOOL_RECT)
        SetToolMode(PE_TOOL_RECT);
    m_dwAnimate = 1;
    // The piece shows at once, drawn from a cache made for this picture.
    if (m_pFloating)
        ReloadImage();
}
