// CKemPaneWnd: the pane of a skinned frame. It erases with the skin
// background (leaving out its skinned children), hands its focus to its
// first child, sends Tab and F6 to its splitter and answers tool tips.
#include <kemuictl/panes.h>
#include "ctl_util.h"
#include "msg_util.h"
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/dialog.h>
#include <commctrl.h>

IMPLEMENT_DYNCREATE(CKemPaneWnd, CWnd)

CKemPaneWnd::CKemPaneWnd() : m_toolTipInstance(nullptr), m_toolTipTable(nullptr)
{
}

CKemPaneWnd::~CKemPaneWnd()
{
    // Done here while this class's overrides still answer messages; in a base destructor they
    // would be gone.
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

LPCSTR CKemPaneWnd::GetWndClassName() const
{
    return "KemPaneWnd";
}

BOOL CKemPaneWnd::RegisterClassKem()
{
    // The two style bits make a change of width or height invalidate the whole client area.
    return KemRegisterCtrlClass("KemPaneWnd", CS_HREDRAW | CS_VREDRAW);
}

BOOL CKemPaneWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    LPCSTR name = GetWndClassName();
    // Covers creation that does not pass through CreateKem. If registering fails, cs keeps the
    // class it came with.
    if (KemRegisterCtrlClass(name, CS_HREDRAW | CS_VREDRAW)) {
        cs.lpszClass = name;
        KemUseCtrlClassInstance(cs);
    }
    return CWnd::PreCreateWindow(cs);
}

BOOL CKemPaneWnd::CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    if (!KemRegisterCtrlClass(GetWndClassName(), CS_HREDRAW | CS_VREDRAW))
        return FALSE;
    return CreateEx(0, GetWndClassName(), nullptr, style, rect, parent, id);
}

BOOL CKemPaneWnd::CreateKem(CWnd* parent, const RECT& rect, UINT id, DWORD style)
{
    return CreateKem(rect, parent, id, style);
}

BOOL CKemPaneWnd::AddStyle(DWORD style, DWORD exStyle)
{
    return KemAddWindowStyle(m_hWnd, style, exStyle);
}

BOOL CKemPaneWnd::SetToolTipInstanceHandle(HINSTANCE instance)
{
    m_toolTipInstance = instance;
    return KemEnableTipsFrom(this, m_toolTipInstance, m_toolTipTable);
}

BOOL CKemPaneWnd::SetToolTipIDTable(tagKemToolTipID* table)
{
    m_toolTipTable = table;
    return KemEnableTipsFrom(this, m_toolTipInstance, m_toolTipTable);
}

// Messages for the pane's child windows pass here as well, on their way up the parent chain. Tab
// and F6 end here even without a parent, so no child sees them as key presses.
BOOL CKemPaneWnd::PreTranslateMessage(MSG* pMsg)
{
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_TAB || pMsg->wParam == VK_F6)) {
        // The high bit of GetKeyState means that the key is down. With Shift held wParam is 1,
        // which asks for the previous pane.
        BOOL previous = (::GetKeyState(VK_SHIFT) & 0x8000) != 0;
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::SendMessageA(parent, WM_KEM_ACTIVENEXT, previous ? 1 : 0, 0);
        return TRUE;
    }
    return CWnd::PreTranslateMessage(pMsg);
}

// Returns null when no part supplies a shape; otherwise the caller owns the region and must delete
// it. Null entries and parts without a window are skipped.
HRGN CKemPaneWnd::UnitedChildShapes(CWnd* owner, CWnd* const* parts, int count)
{
    HRGN united = nullptr;
    for (int i = 0; i < count; ++i) {
        CWnd* part = parts[i];
        if (!part || !part->GetSafeHwnd())
            continue;
        HRGN shape = nullptr;
        // The part writes a region handle into shape and gives up ownership, so each shape must be
        // either kept or deleted below.
        part->SendMessage(WM_KEM_CREATECLIPRGN, 0, (LPARAM)&shape);
        if (!shape)
            continue;
        CRect at;
        part->GetWindowRect(&at);
        owner->ScreenToClient(&at);
        ::OffsetRgn(shape, at.left, at.top);
        // Only what lies on the window itself: the owner paints the rest.
        HRGN window = ::CreateRectRgnIndirect(&at);
        ::CombineRgn(shape, shape, window, RGN_AND);
        ::DeleteObject(window);
        // The first shape becomes the union itself; later ones are merged into it and then
        // deleted, so that one handle is left at the end.
        if (!united) {
            united = shape;
        } else {
            ::CombineRgn(united, united, shape, RGN_OR);
            ::DeleteObject(shape);
        }
    }
    return united;
}

void CKemPaneWnd::EraseBackground(HDC dc)
{
    tagKemBkGroundInfo info = {dc, {0, 0, 0, 0}, {0, 0}};
    ::GetClientRect(m_hWnd, &info.rect);
    HRGN children = (HRGN)m_rgnClip.GetSafeHandle();
    // XOR cuts the children out where they lie inside the clip: a client area from 0 to 100 with a
    // child from 20 to 40 leaves 0 to 20 and 40 to 100 to be erased.
    bool clipped = children != nullptr;
    if (clipped) {
        // A DC without clipping counts as clipped to the whole client area.
        HRGN current = ::CreateRectRgn(0, 0, 0, 0);
        // GetClipRgn gives 1 only when the DC has a clip region. Without one there is nothing to
        // combine with, so the client rectangle is used as the start.
        if (::GetClipRgn(dc, current) == 1) {
            ::ExtSelectClipRgn(dc, children, RGN_XOR);
        } else {
            ::SetRectRgn(current, info.rect.left, info.rect.top, info.rect.right, info.rect.bottom);
            ::CombineRgn(current, current, children, RGN_XOR);
            ::SelectClipRgn(dc, current);
        }
        ::DeleteObject(current);
    }
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    // The clip is dropped so that later drawing into this DC does not keep the children's holes.
    if (clipped)
        ::SelectClipRgn(dc, nullptr);
}

void CKemPaneWnd::HandFocusToChild()
{
    // GW_CHILD gives the child at the top of the Z order. With no child the pane keeps the focus.
    HWND child = ::GetWindow(m_hWnd, GW_CHILD);
    if (child)
        ::SetFocus(child);
}

// ---- the dispatch ----

BOOL CKemPaneWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_ERASEBKGND:
        EraseBackground((HDC)wParam);
        *pResult = TRUE;
        return TRUE;
    case WM_PRINTCLIENT:
        // All the pane draws of its own is the erased background.
        EraseBackground((HDC)wParam);
        *pResult = 0;
        return TRUE;
    // The default handling finishes before the focus moves on, because SetFocus sends further
    // focus messages from inside this one.
    case WM_SETFOCUS:
        *pResult = DefWindowProc(message, wParam, lParam);
        HandFocusToChild();
        return TRUE;
    case WM_LBUTTONDOWN:
        // Taking the focus sends WM_SETFOCUS, so a click on the pane's bare area ends with its
        // first child focused.
        SetFocus();
        *pResult = DefWindowProc(message, wParam, lParam);
        return TRUE;
    case WM_KEM_DRAWBKGROUND:
        *pResult = KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1);
        return TRUE;
    case WM_NOTIFY:
        // A notification that is not answered here goes on to CWnd's usual handling.
        if (KemToolTipText((NMHDR*)lParam, m_toolTipInstance, m_toolTipTable))
            return kem::Answer(pResult, TRUE);
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
