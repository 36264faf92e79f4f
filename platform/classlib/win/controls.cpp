// The control classes: creation, text readers and owner-draw dispatch.
#include "winstate.h"

// Wraps the system's control windows: each Create passes a window class name to CWnd, and the text
// readers and tool tip calls turn into messages to the control. Owner-draw messages come back
// through OnChildNotify, where two shared templates hand them to the virtuals DrawItem,
// MeasureItem, CompareItem and DeleteItem. The default virtuals do nothing, so a derived class
// overrides those its style needs. Tool tips, spin buttons and sliders need the common controls
// library set up before their window is created.
IMPLEMENT_DYNAMIC(CStatic, CWnd)
IMPLEMENT_DYNAMIC(CButton, CWnd)
IMPLEMENT_DYNAMIC(CEdit, CWnd)
IMPLEMENT_DYNAMIC(CListBox, CWnd)
IMPLEMENT_DYNAMIC(CComboBox, CWnd)
IMPLEMENT_DYNAMIC(CScrollBar, CWnd)
IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSpinButtonCtrl, CWnd)
IMPLEMENT_DYNAMIC(CSliderCtrl, CWnd)

// The common controls are registered once per process before the first
// of them is made.
static void InitCommonControlsOnce()
{
    // The initializer of a local static runs once, on the first call, even when several threads
    // arrive together. The outcome is not looked at; a missing class shows up as a failed
    // creation.
    static const BOOL bDone = [] {
        INITCOMMONCONTROLSEX icc = { sizeof icc, ICC_WIN95_CLASSES };
        return ::InitCommonControlsEx(&icc);
    }();
    (void)bDone;
}

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

void CStatic::DrawItem(LPDRAWITEMSTRUCT)
{
}

// WM_DRAWITEM handed to the control's DrawItem.
template <class T> static BOOL DrawChildNotify(T* pThis, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The call names CWnd explicitly. A plain virtual call would come back to the control's own
    // OnChildNotify and recurse without end.
    if (message != WM_DRAWITEM)
        return pThis->CWnd::OnChildNotify(message, wParam, lParam, pResult);
    pThis->DrawItem((LPDRAWITEMSTRUCT)lParam);
    // The caller may pass no place for a result.
    if (pResult)
        *pResult = TRUE;
    return TRUE;
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChildNotify(this, message, wParam, lParam, pResult);
}

BOOL CButton::Create(LPCSTR lpszCaption, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("BUTTON", lpszCaption, dwStyle, rect, pParentWnd, nID);
}

void CButton::DrawItem(LPDRAWITEMSTRUCT)
{
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return DrawChildNotify(this, message, wParam, lParam, pResult);
}

BOOL CEdit::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("EDIT", nullptr, dwStyle, rect, pParentWnd, nID);
}

int CEdit::GetLine(int nIndex, LPSTR lpszBuffer, int nMaxLength) const
{
    // EM_GETLINE reads the buffer size from the buffer's first word.
    if (nMaxLength < (int)sizeof(WORD)) {
        // One byte has room for the terminator alone, and a size of zero or less leaves the buffer
        // untouched.
        if (nMaxLength > 0)
            lpszBuffer[0] = '\0';
        return 0;
    }
    *(WORD*)lpszBuffer = (WORD)std::min(nMaxLength, 0xFFFF);
    // The result is the number of characters copied. EM_GETLINE adds no terminating null, so the
    // caller must go by the count.
    return (int)::SendMessageA(m_hWnd, EM_GETLINE, nIndex, (LPARAM)lpszBuffer);
}

// The text of a list or combo box item through its length and text
// messages; empty when there is no such item (LB_ERR and CB_ERR are -1).
static void ItemText(HWND hWnd, UINT lengthMessage, UINT textMessage, int nIndex, CString& rString)
{
    // The length leaves out the terminating null: an item "abc" gives 3, and the buffer below is
    // asked for 4.
    int n = (int)::SendMessageA(hWnd, lengthMessage, nIndex, 0);
    // One test serves both kinds of box because the two error values are equal.
    if (n == LB_ERR) {
        rString.Empty();
        return;
    }
    ::SendMessageA(hWnd, textMessage, nIndex, (LPARAM)rString.GetBuffer(n + 1));
    rString.ReleaseBuffer();
}

// Owner-draw messages of list and combo boxes, handed to the virtuals.
template <class T> static BOOL ListChildNotify(T* pThis, UINT message, LPARAM lParam, LRESULT* pResult)
{
    // TRUE is the answer to the owner-draw messages, except WM_COMPAREITEM, where the result is
    // the order of the two items.
    LRESULT lResult = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        pThis->DrawItem((LPDRAWITEMSTRUCT)lParam);
        break;
    case WM_MEASUREITEM:
        pThis->MeasureItem((LPMEASUREITEMSTRUCT)lParam);
        break;
    case WM_COMPAREITEM:
        lResult = pThis->CompareItem((LPCOMPAREITEMSTRUCT)lParam);
        break;
    case WM_DELETEITEM:
        pThis->DeleteItem((LPDELETEITEMSTRUCT)lParam);
        break;
    default:
        // FALSE tells the caller that the message was none of these four and belongs to the base
        // class.
        return FALSE;
    }
    if (pResult)
        *pResult = lResult;
    return TRUE;
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("LISTBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CListBox::GetText(int nIndex, CString& rString) const
{
    ItemText(m_hWnd, LB_GETTEXTLEN, LB_GETTEXT, nIndex, rString);
}

UINT CListBox::ItemFromPoint(CPoint pt, BOOL& bOutside) const
{
    // The point is in client coordinates. The reply packs the nearest item's index in the low word
    // and a flag for "outside the client area" in the high word.
    DWORD dw = (DWORD)::SendMessageA(m_hWnd, LB_ITEMFROMPOINT, 0, MAKELPARAM(pt.x, pt.y));
    bOutside = HIWORD(dw) != 0;
    return LOWORD(dw);
}

void CListBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CListBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// 0 means equal, so a sorted owner-draw list needs an override to get any order.
int CListBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CListBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The base class is asked only when the template did not take the message.
    return ListChildNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CComboBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("COMBOBOX", nullptr, dwStyle, rect, pParentWnd, nID);
}

void CComboBox::GetLBText(int nIndex, CString& rString) const
{
    // The combo box messages take the same arguments as those of the list box, so the helper is
    // shared.
    ItemText(m_hWnd, CB_GETLBTEXTLEN, CB_GETLBTEXT, nIndex, rString);
}

void CComboBox::DrawItem(LPDRAWITEMSTRUCT) {}
void CComboBox::MeasureItem(LPMEASUREITEMSTRUCT) {}
// As in the list box, every pair of items counts as equal until a derived class says otherwise.
int CComboBox::CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
void CComboBox::DeleteItem(LPDELETEITEMSTRUCT) {}

BOOL CComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    return ListChildNotify(this, message, lParam, pResult) || CWnd::OnChildNotify(message, wParam, lParam, pResult);
}

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD dwStyle)
{
    InitCommonControlsOnce();
    // The tip is a topmost popup without menu or control id; pParentWnd becomes its owner, not a
    // parent that clips it.
    return CreateEx(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | dwStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd->GetSafeHwnd(), nullptr);
}

// The control knows a tool by its window and id together. Adding, deleting and updating all build
// the pair here, so they must be given the same pWnd and nIDTool to meet the same tool.
void CToolTipCtrl::FillInToolInfo(TOOLINFOA& ti, CWnd* pWnd, UINT_PTR nIDTool) const
{
    memset(&ti, 0, sizeof ti);
    ti.cbSize = sizeof ti;
    if (nIDTool == 0) {
        // The window itself is the tool; its parent answers for it.
        ti.hwnd = ::GetParent(pWnd->GetSafeHwnd());
        // This flag tells the control that uId holds a window handle and not a number.
        ti.uFlags = TTF_IDISHWND;
        ti.uId = (UINT_PTR)pWnd->GetSafeHwnd();
    } else {
        ti.hwnd = pWnd->GetSafeHwnd();
        ti.uId = nIDTool;
    }
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The tool window is watched by the tip itself, so no relaying is needed.
    ti.uFlags |= TTF_SUBCLASS;
    // A given rectangle wins. A tool with an id but no rectangle covers the whole client area, and
    // a tool that is a window itself needs none.
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0)
        pWnd->GetClientRect(&ti.rect);
    ti.lpszText = (LPSTR)lpszText;
    return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, UINT nIDText, LPCRECT lpRectTool, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The flag is set here and not in FillInToolInfo because only adding a tool installs the
    // subclassing.
    ti.uFlags |= TTF_SUBCLASS;
    if (lpRectTool)
        ti.rect = *lpRectTool;
    else if (nIDTool != 0)
        pWnd->GetClientRect(&ti.rect);
    // The text stays in the resources: the tip gets the module and the string id and loads the
    // string itself.
    ti.hinst = AfxFindStringResourceHandle(nIDText);
    ti.lpszText = MAKEINTRESOURCEA(nIDText);
    return (BOOL)SendMessage(TTM_ADDTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::DelTool(CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // No text or rectangle is filled in, since the window and id are enough to find the tool.
    SendMessage(TTM_DELTOOLA, 0, (LPARAM)&ti);
}

void CToolTipCtrl::UpdateTipText(LPCSTR lpszText, CWnd* pWnd, UINT_PTR nIDTool)
{
    TOOLINFOA ti;
    FillInToolInfo(ti, pWnd, nIDTool);
    // The cast is needed only because the structure's field is not const.
    ti.lpszText = (LPSTR)lpszText;
    SendMessage(TTM_UPDATETIPTEXTA, 0, (LPARAM)&ti);
}

BOOL CSpinButtonCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    // The class must be registered before the creation call below, or no window could be made.
    InitCommonControlsOnce();
    return CWnd::Create(UPDOWN_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CSliderCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID)
{
    InitCommonControlsOnce();
    return CWnd::Create(TRACKBAR_CLASSA, nullptr, dwStyle, rect, pParentWnd, nID);
}
