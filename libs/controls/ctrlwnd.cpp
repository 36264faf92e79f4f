// CKemCtrlWnd: the window base of the controls made from a plain window.
// It registers the class, hands non-client messages to the frame part,
// lets the scroll bars see every message first, and follows the
// background and clip-region protocol.
#include <kemuictl/ctrlwnd.h>
#include "ctl_util.h"
#include <kemuictl/draw.h>
#include <kemlwapi.h>
#include "library_internal.h"

IMPLEMENT_DYNAMIC(CKemCtrlWnd, CWnd)

BOOL KemRegisterCtrlClass(LPCSTR name, UINT extraStyle, HCURSOR cursor)
{
    // The class is registered under the library's module with the MFC window procedure, which
    // routes messages to the attached CWnd object.
    return KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), CS_DBLCLKS | extraStyle,
                            (HICON)cursor, nullptr, nullptr) != 0;
}

void KemUseCtrlClassInstance(CREATESTRUCT& cs)
{
    // Window classes are looked up by name and module, so creation has to name the module that
    // registered the class. A name the lookup does not find keeps the instance it came with.
    WNDCLASSA wc;
    if (cs.lpszClass && GetClassInfoA(KemControlsInstance(), cs.lpszClass, &wc))
        cs.hInstance = KemControlsInstance();
}

LRESULT KemForwardBkGround(HWND hwnd, tagKemBkGroundInfo* info, int value)
{
    if (!info)
        return 0;
    HWND parent = ::GetParent(hwnd);
    if (parent && (::GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)) {
        // The parent needs the origin in its own client coordinates. A control at (10, 20) in its
        // parent adds (10, 20). Only the copy is shifted, because the fallback below still needs
        // the caller's values.
        POINT at = {0, 0};
        ::MapWindowPoints(hwnd, parent, &at, 1);
        tagKemBkGroundInfo up = *info;
        up.origin.x += at.x;
        up.origin.y += at.y;
        if (::SendMessageA(parent, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&up))
            return 1;
    }
    // Reached when there is no parent, the window is not a child, or the parent answered 0.
    KemDrawBkGround(CDC::FromHandle(info->hDC), value, &info->rect, &info->origin);
    return 1;
}

CKemCtrlWnd::CKemCtrlWnd() : CKemDrawFrame(this)
{
}

CKemCtrlWnd::~CKemCtrlWnd()
{
    // The window goes while this class's overrides still exist; in a base destructor its last
    // messages would no longer reach them.
    if (m_hWnd)
        DestroyWindow();
}

LPCSTR CKemCtrlWnd::GetWndClassName() const
{
    return "KemCtrlWnd";
}

BOOL CKemCtrlWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

BOOL CKemCtrlWnd::CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    // The name comes from a virtual method, so a derived control registers and creates its own
    // class through this same code.
    LPCSTR name = GetWndClassName();
    if (!KemRegisterCtrlClass(name))
        return FALSE;
    return CreateEx(0, name, nullptr, style, rect, parent, id);
}

BOOL CKemCtrlWnd::AddStyle(DWORD style, DWORD exStyle)
{
    return KemAddWindowStyle(m_hWnd, style, exStyle);
}

BOOL CKemCtrlWnd::IsActive() const
{
    return m_hWnd && ::GetFocus() == m_hWnd;
}

LRESULT CKemCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // FilterMessage gets the message first, and the lambda is its way on to CWnd. The lambda
    // captures by reference, so it must not be kept beyond this call.
    return FilterMessage(message, wParam, lParam, [&] { return CWnd::WindowProc(message, wParam, lParam); });
}

void CKemCtrlWnd::OnNcCalcSize(BOOL, NCCALCSIZE_PARAMS* params)
{
    NcCalcSize(params);
}

void CKemCtrlWnd::OnNcPaint()
{
    DrawNonClient();
}

void CKemCtrlWnd::OnSetFocus(CWnd* oldWnd)
{
    HWND parent = ::GetParent(m_hWnd);
    CWnd* top = GetTopLevelOwner();
    // Posted, not sent, so the top-level owner hears of it after the focus change is over. It
    // receives the handle of this control's parent.
    if (top && top->GetSafeHwnd())
        ::PostMessageA(top->GetSafeHwnd(), WM_KEM_CTRLFOCUS, 0, (LPARAM)parent);
    CWnd::OnSetFocus(oldWnd);
}

LRESULT CKemCtrlWnd::OnCreateClipRgn(WPARAM, LPARAM lParam)
{
    return CreateClipRgn((HRGN*)lParam);
}

LRESULT CKemCtrlWnd::OnDrawBkGround(WPARAM, LPARAM lParam)
{
    // m_innerColor is used only when the parent does not draw the background.
    return KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, m_innerColor);
}

// ---- the dispatch ----

BOOL CKemCtrlWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // TRUE ends the dispatch with *pResult as the answer. Messages not listed go on to the CWnd
    // message maps.
    switch (message) {
    case WM_NCCALCSIZE:
        OnNcCalcSize((BOOL)wParam, (NCCALCSIZE_PARAMS*)lParam);
        *pResult = 0;
        return TRUE;
    case WM_NCPAINT:
        OnNcPaint();
        *pResult = 0;
        return TRUE;
    case WM_SETFOCUS:
        OnSetFocus(CWnd::FromHandle((HWND)wParam));
        *pResult = 0;
        return TRUE;
    case WM_KEM_CREATECLIPRGN:
        *pResult = OnCreateClipRgn(wParam, lParam);
        return TRUE;
    case WM_KEM_DRAWBKGROUND:
        *pResult = OnDrawBkGround(wParam, lParam);
        return TRUE;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
}
