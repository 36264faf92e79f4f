// The cascading popup menu: items, geometry, the menu loop, choosing and
// the message dispatch. Painting and input are in popupmenu_input.cpp.
#include <kemuictl/popupmenu.h>
#include <kemuictl/draw.h>
#include <kemuictl/ctrlwnd.h>
#include <kemgloss.h>
#include <kemlwapi.h>
#include <algorithm>
#include "library_internal.h"
#include "ctl_util.h"

namespace {
// Runs a popup menu and its sub-menus, each a window of its own, linked upwards through
// m_pParentMenu and downwards through the items' pSubMenu. AttachMenu fills the items first;
// TrackPopupMenu then creates the top window and pumps messages until it is gone. During WM_CREATE
// the owner updates each command's state through CKemPopupMenuExCmdUI, which writes the flags back
// with ModifyMenuA. A choice posts a close to the top menu and the command to the owner. Width,
// height and item rectangles are computed from the same margins and must change together.
UINT IsPopupCtrlMessage()
{
    static UINT msg = ::RegisterWindowMessageA(KEM_ISPOPUPCTRL_STRING);
    return msg;
}
} // namespace

BEGIN_MESSAGE_MAP(CKemPopupMenuBoxEx, CWnd)
END_MESSAGE_MAP()

void CKemPopupMenuExCmdUI::Enable(BOOL bOn)
{
    // The flags are read, changed in one bit and written back whole, because ModifyMenuA replaces
    // the entire value.
    DWORD f = m_pMenuEx->GetMenuState(m_nItem);
    f = bOn ? f & ~KEMPM_DISABLED : f | KEMPM_DISABLED;
    m_pMenuEx->ModifyMenuA(m_nItem, 1, f, 0, nullptr, nullptr, 0);
    // Tells CCmdUI::DoUpdate that a handler has decided the state, so that its automatic disabling
    // stays out of the way.
    m_bEnableChanged = TRUE;
}

void CKemPopupMenuExCmdUI::SetCheck(int nCheck)
{
    DWORD f = m_pMenuEx->GetMenuState(m_nItem);
    f = nCheck ? f | KEMPM_CHECKED : f & ~KEMPM_CHECKED;
    m_pMenuEx->ModifyMenuA(m_nItem, 1, f, 0, nullptr, nullptr, 0);
}

void CKemPopupMenuExCmdUI::SetRadio(BOOL bOn)
{
    DWORD f = m_pMenuEx->GetMenuState(m_nItem);
    // Both bits go together: DrawItem looks at the radio bit just for checked items.
    f = bOn ? f | KEMPM_CHECKED | KEMPM_RADIO : f & ~(KEMPM_CHECKED | KEMPM_RADIO);
    m_pMenuEx->ModifyMenuA(m_nItem, 1, f, 0, nullptr, nullptr, 0);
}

// An index of -1 means no item. The sizes are in pixels and feed the geometry methods below.
CKemPopupMenuBoxEx::CKemPopupMenuBoxEx()
    : m_pParentMenu(nullptr), m_pOwner(nullptr), m_nHotItem(-1), m_nMouseFlags(0), m_nHoverCount(0),
      m_bTimer1(FALSE), m_nPendingItem(-1), m_nTrackFlags(0), m_nResult(0), m_nItemHeight(30),
      m_nSeparatorHeight(6), m_nMarginLeft(2), m_nMarginTop(2), m_nMarginRight(4), m_nMarginBottom(4),
      m_nCheckLeft(4), m_nArrowWidth(16), m_nIconMargin(2), m_nCheckWidth(12), m_nCheckMargin(0),
      m_hFaceDC(nullptr), m_hFaceBitmap(nullptr), m_hFaceOld(nullptr)
{
}

CKemPopupMenuBoxEx::~CKemPopupMenuBoxEx()
{
    if (m_hWnd)
        DestroyWindow();
    // Harmless after WM_DESTROY has already freed the face, because FreeFace leaves null handles
    // behind.
    FreeFace();
}

LPCSTR CKemPopupMenuBoxEx::GetWndClassName() const
{
    return "KemPopupMenuBoxEx";
}

BOOL CKemPopupMenuBoxEx::AttachMenu(tagKemPopupMenuExItem* pItems)
{
    m_arrItems.clear();
    // The array must end with an entry whose flags are KEMPM_END. A null array leaves the menu
    // empty.
    for (int i = 0; pItems && pItems[i].dwFlags != KEMPM_END; ++i) {
        tagKemPopupMenuExItem item = pItems[i];
        if (item.nTextType == 2) {
            CString text;
            KemGetString(item.nGlossaryID, text);
            // The item keeps a bare pointer, so the loaded string is stored in m_listTexts to stay
            // alive. Texts of other types, image lists and sub-menus are used through the caller's
            // pointers and must outlive their use here.
            m_listTexts.push_back(text);
            item.pszText = m_listTexts.back();
            item.nTextType = 1;
        }
        m_arrItems.push_back(item);
    }
    return TRUE;
}

UINT CKemPopupMenuBoxEx::GetItemID(int nItem) const
{
    return nItem >= 0 && nItem < GetItemCount() ? m_arrItems[nItem].nID : 0;
}

UINT CKemPopupMenuBoxEx::GetMenuState(UINT nItem, UINT) const
{
    // The unsigned comparison also rejects -1. An index out of range gives 0, the same as an item
    // without flags.
    return nItem < (UINT)GetItemCount() ? m_arrItems[nItem].dwFlags : 0;
}

// Mask bit 1 replaces the flags and bit 2 the ID; the unnamed parameters are ignored. An index out
// of range changes nothing and still returns TRUE.
BOOL CKemPopupMenuBoxEx::ModifyMenuA(UINT nItem, UINT nMask, UINT dwFlags, UINT nID, LPCSTR, const tagKemImageList*,
                                     UINT)
{
    if (nItem >= (UINT)GetItemCount())
        return TRUE;
    if (nMask & 1)
        m_arrItems[nItem].dwFlags = dwFlags;
    if (nMask & 2)
        m_arrItems[nItem].nID = nID;
    InvalidateItem((int)nItem);
    return TRUE;
}

bool CKemPopupMenuBoxEx::Selectable(int i) const
{
    DWORD f = m_arrItems[i].dwFlags;
    // A separator is recognised by the whole flags value, not by a bit, so setting another flag on
    // one would turn it into an ordinary item.
    return f != KEMPM_SEPARATOR && !(f & KEMPM_DISABLED);
}

// ---- geometry ----


int CKemPopupMenuBoxEx::WidestIcon()
{
    int w = 0;
    for (const auto& item : m_arrItems)
        if (item.pImageList)
            w = std::max(w, (int)KemGetImageListIconSize(item.pImageList).cx);
    return w;
}

int CKemPopupMenuBoxEx::GetVirtualClientWidth()
{
    int text = 0;
    for (const auto& item : m_arrItems)
        if (item.dwFlags != KEMPM_SEPARATOR)
            text = std::max(text, (int)KemMeasureLabel(item.pszText, DT_SINGLELINE | DT_NOPREFIX, (item.dwFlags & KEMPM_BOLD) != 0).cx);
    int icon = WidestIcon();
    // With the constructor's sizes the fixed part is 38. A widest text of 80 and a widest icon of
    // 16 make 38 + 80 + 20 = 138. DrawItem lays out its columns from the same members.
    return m_nArrowWidth + m_nCheckLeft + m_nMarginRight + m_nMarginLeft + m_nCheckWidth + 2 * m_nCheckMargin +
           text + (icon ? icon + 2 * m_nIconMargin : 0);
}

int CKemPopupMenuBoxEx::GetVirtualClientHeight()
{
    // Three items and one separator give 2 + 3 * 30 + 6 + 4 = 102.
    int h = m_nMarginTop;
    for (const auto& item : m_arrItems)
        h += item.dwFlags == KEMPM_SEPARATOR ? m_nSeparatorHeight : m_nItemHeight;
    return h + m_nMarginBottom;
}

BOOL CKemPopupMenuBoxEx::GetItemRect(int nItem, RECT* pRect)
{
    if (nItem < 0 || nItem >= GetItemCount())
        return FALSE;
    // Sums the rows above, whose heights differ. In a menu of item, separator, item, the last row
    // runs from 2 + 30 + 6 = 38 to 68.
    int top = m_nMarginTop;
    for (int i = 0; i < nItem; ++i)
        top += m_arrItems[i].dwFlags == KEMPM_SEPARATOR ? m_nSeparatorHeight : m_nItemHeight;
    int h = m_arrItems[nItem].dwFlags == KEMPM_SEPARATOR ? m_nSeparatorHeight : m_nItemHeight;
    pRect->left = m_nMarginLeft;
    pRect->top = top;
    pRect->right = GetVirtualClientWidth() - m_nMarginRight;
    pRect->bottom = top + h;
    return TRUE;
}

int CKemPopupMenuBoxEx::ItemHitTest(const CPoint& pt)
{
    for (int i = 0; i < GetItemCount(); ++i) {
        RECT r;
        GetItemRect(i, &r);
        // PtInRect leaves out the bottom edge, so neighbouring rows cannot both match: with a
        // first row from 2 to 32, y of 32 belongs to the next. Separators are found too; callers
        // must sort them out.
        if (::PtInRect(&r, pt))
            return i;
    }
    return -1;
}

void CKemPopupMenuBoxEx::InvalidateItem(int nItem)
{
    RECT r;
    // GetItemRect refuses -1, so callers may pass "no item" without a test.
    if (m_hWnd && GetItemRect(nItem, &r))
        InvalidateRect(&r, FALSE);
}

// ---- life ----

BOOL CKemPopupMenuBoxEx::CreateKem(const POINT& pt, CWnd* pOwner, int, DWORD dwStyle,
                                   CKemPopupMenuBoxEx* pParentMenu)
{
    // Both pointers must be set before CreateEx, because WM_CREATE already uses the owner.
    m_pOwner = pOwner;
    m_pParentMenu = pParentMenu;
    RECT work;
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // With the size capped to the work area, the shift below cannot push the opposite edge out. At
    // a right limit of 1920, a menu 138 wide asked for at 1850 moves to 1782.
    int cx = std::min(GetVirtualClientWidth(), (int)(work.right - work.left));
    int cy = std::min(GetVirtualClientHeight(), (int)(work.bottom - work.top));
    RECT r = {pt.x, pt.y, pt.x + cx, pt.y + cy};
    if (r.left < work.left)
        ::OffsetRect(&r, work.left - r.left, 0);
    else if (r.right > work.right)
        ::OffsetRect(&r, work.right - r.right, 0);
    if (r.top < work.top)
        ::OffsetRect(&r, 0, work.top - r.top);
    else if (r.bottom > work.bottom)
        ::OffsetRect(&r, 0, work.bottom - r.bottom);
    KemRegisterClass(GetWndClassName(), KemControlsInstance(), AfxGetAfxWndProc(), CS_SAVEBITS, nullptr, nullptr,
                     nullptr);
    // A sub-menu is owned by its parent menu's window, so destroying the parent takes the sub-menu
    // along.
    CWnd* parent = pParentMenu ? (CWnd*)pParentMenu : pOwner;
    return CreateEx(0, GetWndClassName(), nullptr, dwStyle, r, parent, 0);
}

BOOL CKemPopupMenuBoxEx::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

int CKemPopupMenuBoxEx::TrackPopupMenu(UINT nFlags, int x, int y, CWnd* pOwner)
{
    m_nTrackFlags = nFlags;
    m_nResult = 0;
    POINT pt = {x, y};
    if (!CreateKem(pt, pOwner, 0, WS_POPUP | WS_VISIBLE, nullptr))
        return 0;
    // A copy of the handle is needed, as m_hWnd is cleared when the window is destroyed.
    HWND self = m_hWnd;
    while (::IsWindow(self)) {
        MSG msg;
        // WM_QUIT is meant for the outer loop, so it is posted again before this one ends.
        if (!::GetMessageA(&msg, nullptr, 0, 0)) {
            ::PostQuitMessage((int)msg.wParam);
            break;
        }
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
    }
    if (pOwner && ::IsWindow(pOwner->GetSafeHwnd()))
        ::SendMessageA(pOwner->GetSafeHwnd(), WM_EXITMENULOOP, 0, 0);
    return m_nResult;
}

CKemPopupMenuBoxEx* CKemPopupMenuBoxEx::TopMenu()
{
    CKemPopupMenuBoxEx* top = this;
    while (top->m_pParentMenu)
        top = top->m_pParentMenu;
    return top;
}

// A separator is no command: choosing it runs nothing and the menu stays.
void CKemPopupMenuBoxEx::SelectItem(int nItem)
{
    // Disabled items are not rejected here; the mouse and Enter handlers test for them before
    // calling.
    if (nItem < 0 || nItem >= GetItemCount() || m_arrItems[nItem].dwFlags == KEMPM_SEPARATOR)
        return;
    CKemPopupMenuBoxEx* top = TopMenu();
    // Posting keeps the window alive until this method is done. With an owner on the same thread,
    // the close stands ahead of the command in the queue, so the menu is gone before the command
    // runs.
    if (top->m_hWnd)
        top->PostMessage(WM_CLOSE);
    UINT id = m_arrItems[nItem].nID;
    if (!(m_nTrackFlags & TPM_NONOTIFY) && m_pOwner && m_pOwner->GetSafeHwnd())
        ::PostMessageA(m_pOwner->GetSafeHwnd(), WM_COMMAND, id, 0);
    m_nResult = (m_nTrackFlags & TPM_RETURNCMD) ? (int)id : 1;
}

void CKemPopupMenuBoxEx::UpdateSubMenu(int nItem)
{
    // Closes the open sub-menus of other items first; an nItem of -1 closes them all and opens
    // none.
    for (int i = 0; i < GetItemCount(); ++i) {
        CKemPopupMenuBoxEx* sub = m_arrItems[i].pSubMenu;
        if (i != nItem && sub && sub->m_hWnd)
            sub->DestroyWindow();
    }
    if (nItem < 0 || nItem >= GetItemCount())
        return;
    const tagKemPopupMenuExItem& item = m_arrItems[nItem];
    if (!item.pSubMenu || item.pSubMenu->m_hWnd || (item.dwFlags & KEMPM_DISABLED) ||
        item.dwFlags == KEMPM_SEPARATOR)
        return;
    RECT r;
    GetItemRect(nItem, &r);
    // The sub-menu overlaps its row by 4 pixels and starts 8 below the row's top; CreateKem may
    // still shift it into the work area.
    POINT at = {r.right - 4, r.top + 8};
    ClientToScreen(&at);
    item.pSubMenu->m_nTrackFlags = 0;
    item.pSubMenu->m_nResult = 0;
    // The sub-menu gets the same owner, so its commands and state updates go where this menu's go.
    item.pSubMenu->CreateKem(at, m_pOwner, 0, WS_POPUP | WS_VISIBLE, this);
}

BOOL CKemPopupMenuBoxEx::IsExistHandle(CKemPopupMenuBoxEx* pMenu, HWND hwnd)
{
    if (!pMenu || !hwnd)
        return FALSE;
    if (pMenu->m_hWnd == hwnd)
        return TRUE;
    // Descends through open sub-menus; closed ones have no window that could match.
    for (const auto& item : pMenu->m_arrItems)
        if (item.pSubMenu && item.pSubMenu->m_hWnd && IsExistHandle(item.pSubMenu, hwnd))
            return TRUE;
    return FALSE;
}

void CKemPopupMenuBoxEx::FreeFace()
{
    // The old bitmap goes back first, since a bitmap still selected into a DC cannot be deleted.
    // Clearing the handles lets OnPaint build a new face at the next showing.
    if (m_hFaceDC) {
        ::SelectObject(m_hFaceDC, m_hFaceOld);
        ::DeleteDC(m_hFaceDC);
    }
    if (m_hFaceBitmap)
        ::DeleteObject(m_hFaceBitmap);
    m_hFaceDC = nullptr;
    m_hFaceBitmap = nullptr;
    m_hFaceOld = nullptr;
}

// ---- the dispatch ----

static bool IsSelfOrAncestor(HWND ancestor, HWND wnd)
{
    // GetParent gives the owner for a popup window, so the walk also crosses from a popup to the
    // window that owns it.
    for (HWND w = wnd; w; w = ::GetParent(w))
        if (w == ancestor)
            return true;
    return false;
}

BOOL CKemPopupMenuBoxEx::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    // The number is registered at run time, so it cannot be a case label.
    if (message == IsPopupCtrlMessage()) {
        HWND asking = (HWND)wParam;
        int* answer = (int*)lParam;
        if (answer) {
            // The answer is 1 for this very window and 2 for one related to the owner by
            // parentage; an answer already given is not replaced by 2.
            if (asking == m_hWnd) {
                *answer = 1;
            } else if (m_pOwner && m_pOwner->GetSafeHwnd() && *answer == 0) {
                HWND owner = m_pOwner->GetSafeHwnd();
                if (IsSelfOrAncestor(asking, owner) || IsSelfOrAncestor(owner, asking))
                    *answer = 2;
            }
        }
        *pResult = 1;
        return TRUE;
    }
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        m_nHotItem = -1;
        if (m_pOwner && m_pOwner->GetSafeHwnd()) {
            for (int i = 0; i < GetItemCount(); ++i) {
                if (m_arrItems[i].dwFlags == KEMPM_SEPARATOR)
                    continue;
                CKemPopupMenuExCmdUI ui(this, i);
                ui.m_nID = m_arrItems[i].nID;
                ui.m_nIndex = (UINT)i;
                ui.m_nIndexMax = (UINT)GetItemCount();
                // FALSE keeps commands without a handler enabled.
                ui.DoUpdate(m_pOwner, FALSE);
            }
        }
        return TRUE;
    }
    case WM_PAINT:
        OnPaint();
        *pResult = 0;
        return TRUE;
    case WM_PRINTCLIENT:
        PrintClient((HDC)wParam);
        *pResult = 0;
        return TRUE;
    case WM_ERASEBKGND:
        *pResult = TRUE;
        return TRUE;
    case WM_MOUSEMOVE:
        OnMouseMove((UINT)wParam, pt);
        break;
    case WM_LBUTTONDOWN: {
        // The same bit as MK_LBUTTON, which DrawItem reads for the pressed look. Capture brings
        // the release here even when it happens outside the window.
        m_nMouseFlags |= 1;
        int i = ItemHitTest(pt);
        if (i >= 0) {
            SetCapture();
            InvalidateItem(i);
            UpdateWindow();
        }
        break;
    }
    case WM_LBUTTONUP:
        OnLButtonUp(pt);
        break;
    case WM_KEYDOWN:
        OnKeyDown((UINT)wParam, LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_TIMER:
        OnTimer(wParam);
        break;
    case WM_SYSKEYDOWN:
        PostMessage(WM_CLOSE);
        break;
    case WM_KILLFOCUS: {
        *pResult = DefWindowProc(message, wParam, lParam);
        CKemPopupMenuBoxEx* top = TopMenu();
        // Focus moving to another open menu of the same tree closes nothing. Any other window, or
        // none at all, closes the whole tree.
        if (!IsExistHandle(top, (HWND)wParam) && top->m_hWnd)
            top->PostMessage(WM_CLOSE);
        return TRUE;
    }
    case WM_DESTROY: {
        *pResult = DefWindowProc(message, wParam, lParam);
        FreeFace();
        if (m_pOwner && m_pOwner->GetSafeHwnd())
            ::SendMessageA(m_pOwner->GetSafeHwnd(), WM_PARENTNOTIFY, WM_DESTROY, (LPARAM)m_hWnd);
        return TRUE;
    }
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    *pResult = DefWindowProc(message, wParam, lParam);
    return TRUE;
}
