// CKemPanel: the translucent band of a pane's button strip. One picture
// serves its painting, its clip region and its children's backgrounds: the
// parent's background under the area, the skin's panel blended over it at
// 70 percent, and the separator lines.
#include <kemuictl/panes.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/dialog.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemlwapi.h>
#include <commctrl.h>
#include "ctl_util.h"
#include "msg_util.h"
#include "gdi_util.h"
#include "library_internal.h"

IMPLEMENT_DYNAMIC(CKemPanel, CWnd)

namespace {

const int kPanelPercent = 70;
const COLORREF kSeparatorLight = 0xFCFFF7;
const COLORREF kSeparatorDark = 0x8EA063;

// Without a skin engine the height is 26. It is asked for anew on each call, so painting and the
// clip region follow the skin in use at that moment.
int PanelHeight()
{
    CKemSkinEngine* e = KemGetSkinEngine();
    return e ? e->GetPanelPartSize(0).cy : 26;
}

// LineTo leaves out its end point, so a line from 3 to 23 covers rows 3 to 22. The old pen is
// selected back before the delete because a pen must not be deleted while a DC holds it.
void VerticalLine(HDC dc, int x, int top, int bottom, COLORREF colour)
{
    HPEN pen = ::CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = ::SelectObject(dc, pen);
    ::MoveToEx(dc, x, top, nullptr);
    ::LineTo(dc, x, bottom);
    ::SelectObject(dc, old);
    ::DeleteObject(pen);
}

}  // namespace

CKemPanel::CKemPanel() : m_toolTipInstance(nullptr), m_toolTipTable(nullptr), m_separators(nullptr), m_separatorCount(0)
{
}

CKemPanel::~CKemPanel()
{
    // The permanent map is asked so that the window is destroyed only by the object its handle is
    // mapped to. The separators are freed afterwards, since painting reads them.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
    delete[] m_separators;
}

LPCSTR CKemPanel::GetWndClassName() const
{
    return "KemPanel";
}

// The caller chooses place and width only; the height is that of the band the panel draws.
BOOL CKemPanel::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    LPCSTR name = GetWndClassName();
    if (!KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    return CreateEx(0, name, nullptr, style, x, y, width, PanelHeight(), parent->GetSafeHwnd(),
                    (HMENU)(UINT_PTR)id, nullptr);
}

BOOL CKemPanel::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

// Replaces the whole list with a copy, so the caller may free its array. A null pointer or a count
// of 0 leaves no separators. Nothing is invalidated here, so the caller repaints if the change is
// to show at once.
BOOL CKemPanel::SetSeparatorPos(const UINT* positions, UINT count)
{
    delete[] m_separators;
    m_separators = nullptr;
    m_separatorCount = 0;
    if (positions && count) {
        m_separators = new UINT[count];
        memcpy(m_separators, positions, count * sizeof(UINT));
        m_separatorCount = count;
    }
    return TRUE;
}

BOOL CKemPanel::SetToolTipInstanceHandle(HINSTANCE instance)
{
    // Both tip setters pass on instance and table together, so the later call hands over the pair
    // whichever comes first. The table is kept by pointer and has to stay valid while the panel
    // uses it.
    m_toolTipInstance = instance;
    return KemEnableTipsFrom(this, m_toolTipInstance, m_toolTipTable);
}

BOOL CKemPanel::SetToolTipIDTable(tagKemToolTipID* table)
{
    m_toolTipTable = table;
    return KemEnableTipsFrom(this, m_toolTipInstance, m_toolTipTable);
}

BOOL CKemPanel::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    // A parent that has no permanent window object gives null here, and the command then counts as
    // not handled.
    CWnd* parent = FromHandlePermanent(::GetParent(m_hWnd));
    return parent && parent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// FALSE means that nothing was drawn, because the window is empty or there is no skin engine; both
// callers then stop without output. Coordinates are those of the band, even when the DC belongs to
// a smaller picture.
BOOL CKemPanel::DrawPicture(HDC dc, const RECT& area)
{
    RECT window, client;
    ::GetWindowRect(m_hWnd, &window);
    CKemSkinEngine* e = KemGetSkinEngine();
    if (::IsRectEmpty(&window) || !e)
        return FALSE;
    ::GetClientRect(m_hWnd, &client);
    int height = PanelHeight();

    // The parent's background, its tiles placed as in the parent.
    POINT origin = {0, 0};
    HWND parent = ::GetParent(m_hWnd);
    // origin becomes the panel's corner within the parent: a panel placed at (0, 40) passes (0,
    // 40), which keeps the background continuous across the edge.
    if (parent)
        ::MapWindowPoints(m_hWnd, parent, &origin, 1);
    tagKemBkGroundInfo info = {dc, area, origin};
    // A 0 from the parent counts as "not drawn", and the default background takes its place.
    if (!parent || !::SendMessageA(parent, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info))
        KemDrawBkGround(CDC::FromHandle(dc), -1, &area, &origin);

    RECT band = {0, 0, client.right, height};
    e->DrawPanel(CDC::FromHandle(dc), &band, &area, kPanelPercent);
    // A position of 50 gives a light line at x = 50 and a dark one at 51. They come after the
    // panel so that the blend does not tint them.
    for (UINT i = 0; i < m_separatorCount; ++i) {
        int x = (int)m_separators[i];
        VerticalLine(dc, x, 3, 23, kSeparatorLight);
        VerticalLine(dc, x + 1, 3, 23, kSeparatorDark);
    }
    return TRUE;
}

void CKemPanel::Draw(HDC dc, const RECT& requested, POINT to)
{
    RECT client, area;
    ::GetClientRect(m_hWnd, &client);
    int height = PanelHeight();
    RECT band = {0, 0, client.right, height};
    if (!::IntersectRect(&area, &requested, &band))
        return;
    // Where clipping moves the area's corner, the target moves by the same amount: a request
    // starting at y = -5 is cut to 0 and lands 5 pixels lower.
    to.x += area.left - requested.left;
    to.y += area.top - requested.top;
    // Only the area is made, its DC moved so that the band's coordinates
    // still apply.
    int cx = area.right - area.left, cy = area.bottom - area.top;
    // The layers are put together off screen so that they do not flicker, and a failure leaves dc
    // untouched. The viewport is set back before the copy because (0, 0) must then mean the
    // bitmap's own corner.
    kem::Offscreen picture(cx, cy, dc);
    if (!picture.ok())
        return;
    ::SetViewportOrgEx(picture.dc(), -area.left, -area.top, nullptr);
    if (!DrawPicture(picture.dc(), area))
        return;
    ::GdiFlush();
    ::SetViewportOrgEx(picture.dc(), 0, 0, nullptr);
    ::BitBlt(dc, to.x, to.y, cx, cy, picture.dc(), 0, 0, SRCCOPY);
}

// ---- the dispatch ----

BOOL CKemPanel::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = ::BeginPaint(m_hWnd, &ps);
        if (dc)
            Draw(dc, ps.rcPaint, POINT{ps.rcPaint.left, ps.rcPaint.top});
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        Draw((HDC)wParam, client, POINT{0, 0});
        *pResult = 0;
        return TRUE;
    }
    case WM_KEM_CREATECLIPRGN:
        *pResult = CreateClipRgn((HRGN*)lParam);
        return TRUE;
    // The 1 tells a child that its background is taken care of, the same answer that DrawPicture
    // looks for from the panel's parent.
    case WM_KEM_DRAWBKGROUND:
        DrawChildBackground((tagKemBkGroundInfo*)lParam);
        *pResult = 1;
        return TRUE;
    case WM_NOTIFY:
        // The panel's own tips first, then the usual way (its commands
        // and notifications go on to the parent).
        if (KemToolTipText((NMHDR*)lParam, m_toolTipInstance, m_toolTipTable))
            return kem::Answer(pResult, TRUE);
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// On success the caller owns *region and has to delete it or hand it on. On failure the result is
// 0, and *region is null if the pointer was given.
LRESULT CKemPanel::CreateClipRgn(HRGN* region)
{
    if (!region)
        return 0;
    *region = nullptr;
    HWND parent = ::GetParent(m_hWnd);
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    if (!parent || client.right <= 0)
        return 0;
    int height = PanelHeight();
    kem::Offscreen picture(client.right, height);
    RECT all = {0, 0, client.right, height};
    if (!picture.ok())
        return 0;
    ::PatBlt(picture.dc(), 0, 0, client.right, height, BLACKNESS);
    if (!DrawPicture(picture.dc(), all))
        return 0;
    ::GdiFlush();
    // The pixels are read directly from memory, which is why the GDI batch is flushed first.
    HRGN shape = KemRegionFromShape(picture.bits(), client.right, height);
    if (!shape)
        return 0;
    POINT at = {0, 0};
    ::MapWindowPoints(m_hWnd, parent, &at, 1);
    ::OffsetRgn(shape, at.x, at.y);
    *region = shape;
    return 1;
}

void CKemPanel::DrawChildBackground(const tagKemBkGroundInfo* info)
{
    if (!info)
        return;
    // info->rect is in the child's coordinates and origin is the child's place in the panel: a
    // child at (30, 4) asking for {0, 0, 20, 10} gets the panel's {30, 4, 50, 14}, drawn at its
    // own (0, 0).
    RECT area = info->rect;
    ::OffsetRect(&area, info->origin.x, info->origin.y);
    Draw(info->hDC, area, POINT{info->rect.left, info->rect.top});
}
