// CKemPopupListBox: the list that drops down from a combo box or colour
// chooser, with a skinned scroll bar inside its flat border.
#include <kemuictl/combo.h>
#include <kemuictl/draw.h>
#include <kemlwapi.h>
#include "gdi_util.h"
#include "library_internal.h"
#include "ctl_util.h"
#include <cstring>
#include "msg_util.h"

namespace {

// Shows a vertical list of items in a popup window, lets the mouse or the keys move a hot item,
// and reports the outcome to the owner window through WM_COMMAND. Opening copies m_selected into
// m_hot and m_openSelection; browsing moves m_hot, and Choose sets m_selected from one of the two
// before the window closes. The scroll position is kept by the vertical bar in pixels, and
// painting, hit testing and key scrolling read it from there. The colour variant replaces the
// window class name and the drawing of a cell.
const int kItemHeight = 18;

}  // namespace

CKemPopupListBox::CKemPopupListBox(CWnd* owner)
    : CKemDrawFrame(this), m_selected(0), m_imageList(nullptr), m_hot(0), m_openSelection(0), m_itemHeight(kItemHeight),
      m_owner(owner)
{
    SetFrameStyle(KEMFS_FLATBORDER | KEMFS_INNERBARS);
    SetInternalColor(0xFFFFFF);
}

CKemPopupListBox::~CKemPopupListBox()
{
    // The window goes first, while the items and images that its painting reads still exist. The
    // image list belongs to this object and ends with it.
    if (m_hWnd)
        DestroyWindow();
    RemoveAll();
    if (m_imageList)
        ImageList_Destroy(m_imageList);
}

LPCSTR CKemPopupListBox::GetWndClassName() const
{
    return "KemPopupListBox";
}

LPCSTR CKemPopupColorListBox::GetWndClassName() const
{
    return "KemPopupColorListBox";
}

BOOL CKemPopupListBox::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

tagKemComboItem* CKemPopupListBox::Item(int i)
{
    return i >= 0 && i < GetCount() ? &m_items[i] : nullptr;
}

const tagKemComboItem* CKemPopupListBox::Item(int i) const
{
    return i >= 0 && i < GetCount() ? &m_items[i] : nullptr;
}

// The position is clamped: with 3 items, 9 inserts at 3 and -1 at 0. Remove and RemoveAll hand the
// text to free, so it must be null or malloc memory that the list may own from here on.
int CKemPopupListBox::Insert(int at, const tagKemComboItem& item)
{
    at = std::max(0, std::min(at, GetCount()));
    m_items.insert(m_items.begin() + at, item);
    return at;
}

BOOL CKemPopupListBox::Remove(int i)
{
    tagKemComboItem* item = Item(i);
    if (!item)
        return FALSE;
    // Must come before the erase, which makes item point at another element or past the end.
    free(item->text);
    m_items.erase(m_items.begin() + i);
    // The selection stays on its item; a deleted selection passes to the
    // item that took its place, or to the new last one.
    auto follow = [&](int& sel) {
        // The count is already one less here. Of 5 items with 3 selected, removing 1 gives 2; with
        // 4 selected, removing 4 gives 3. When the last item goes, the index stays 0.
        if (i < sel || sel >= GetCount())
            sel = std::max(0, sel - 1);
    };
    follow(m_selected);
    follow(m_hot);
    follow(m_openSelection);
    return TRUE;
}

void CKemPopupListBox::RemoveAll()
{
    for (tagKemComboItem& item : m_items)
        free(item.text);
    m_items.clear();
    m_selected = m_hot = m_openSelection = 0;
}

int CKemPopupListBox::NavigateKey(int current, UINT key, int count)
{
    int last = count - 1;
    switch (key) {
    case VK_PRIOR:
        // A page key moves four items, or fewer near an end: from 2 upwards it gives 0, and from 7
        // downwards in a list of 10 it gives 9.
        return current <= 0 ? current : current - std::min(current, 4);
    case VK_NEXT:
        return current < last ? current + std::min(count - current - 1, 4) : current;
    case VK_END:
        return last;
    case VK_HOME:
        return 0;
    case VK_RIGHT:
    case VK_DOWN:
        return current < last ? current + 1 : current;
    case VK_LEFT:
    case VK_UP:
        return current > 0 ? current - 1 : current;
    default:
        return current;
    }
}

BOOL CKemPopupListBox::ShowPopup(RECT r, DWORD style)
{
    KemFitToWorkArea(&r);
    LPCSTR name = GetWndClassName();
    if (!KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    // CreateEx runs WM_CREATE before it returns, so m_selected must be set before this call to
    // count as the opening selection.
    return CreateEx(0, name, nullptr, style, r, m_owner, 0);
}

int CKemPopupListBox::ScrollMax() const
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    // How far the rows overrun the client area: 10 rows of 18 pixels in a height of 100 give 80.
    // It is 0 when all rows fit.
    return std::max(0, GetCount() * m_itemHeight - (int)c.bottom);
}

void CKemPopupListBox::UpdateScrollRange()
{
    int maximum = ScrollMax();
    int before = KemScrollBarGetPos(SB_VERT);
    KemScrollBarSetRange(SB_VERT, 0, maximum, FALSE);
    if (before > maximum)
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    BOOL show = maximum > 0;
    // Both sides are reduced to true or false, and the bar is touched just when its state must
    // change. A WM_SIZE caused by showing or hiding it then finds nothing left to do.
    if ((GetBar(SB_VERT)->IsShown() != 0) != (show != 0)) {
        KemScrollBarEnable(SB_VERT, show ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH);
        KemScrollBarShow(SB_VERT, show);
    }
}

void CKemPopupListBox::ScrollTo(int pos)
{
    pos = std::max(0, std::min(ScrollMax(), pos));
    KemScrollBarSetPos(SB_VERT, pos, TRUE);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CKemPopupListBox::Choose(int code)
{
    // Code 1 accepts the hot item; any other code puts back the selection the list opened with.
    if (code == 1)
        m_selected = m_hot;
    else
        m_selected = m_openSelection;
    // m_selected is final before the owner hears of it. SendMessage waits for the owner's handler,
    // so the list window passed in lParam still exists there; the close is merely posted.
    if (m_owner && m_owner->GetSafeHwnd()) {
        ::InvalidateRect(m_owner->GetSafeHwnd(), nullptr, TRUE);
        ::SendMessageA(m_owner->GetSafeHwnd(), WM_COMMAND, MAKEWPARAM(0, code), (LPARAM)m_hWnd);
    }
    ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
}

void CKemPopupListBox::PaintItem(HDC dc, int i, const RECT& cell)
{
    const tagKemComboItem& item = m_items[i];
    if (!(item.mask & CBEIF_TEXT) || !item.text)
        return;
    bool hot = i == m_hot;
    // Each indent level shifts the row by 10 pixels, so indent 2 starts 21 pixels from the cell's
    // left edge.
    int x = cell.left + ((item.mask & CBEIF_INDENT) ? item.indent * 10 + 1 : 1);
    if ((item.mask & (CBEIF_IMAGE | CBEIF_SELECTEDIMAGE)) && m_imageList) {
        int image = hot && (item.mask & CBEIF_SELECTEDIMAGE) ? item.selectedImage : item.image;
        ImageList_Draw(m_imageList, image, dc, x, cell.top + 1, ILD_TRANSPARENT | (hot ? ILD_SELECTED : 0));
        int iw = 0, ih = 0;
        ImageList_GetIconSize(m_imageList, &iw, &ih);
        x += iw;
    }
    RECT text = {0, 0, 0, 0};
    // DT_CALCRECT draws nothing and stores the text size in the rectangle. The highlight can then
    // hug the text instead of filling the row, cut off at the cell's right edge.
    DrawTextA(dc, item.text, -1, &text, DT_CALCRECT | DT_NOPREFIX);
    RECT box = {x + 1, cell.top + 1, std::min(x + (int)text.right + 3, (int)cell.right), cell.bottom};
    if (hot) {
        // A COLORREF holds blue in its high byte, so this is dark blue.
        HBRUSH fill = CreateSolidBrush(0x800000);
        FillRect(dc, &box, fill);
        DeleteObject(fill);
        DrawFocusRect(dc, &box);
    }
    ::SetTextColor(dc, hot ? RGB(255, 255, 255) : RGB(0, 0, 0));
    RECT line = {x + 3, box.top, cell.right, box.bottom};
    DrawTextA(dc, item.text, -1, &line, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void CKemPopupColorListBox::PaintItem(HDC dc, int i, const RECT& cell)
{
    const tagKemComboItem& item = m_items[i];
    RECT swatch = cell;
    InflateRect(&swatch, -2, -2);
    // The item's data is the colour itself; no text or image is used. The swatch is inset by 2
    // pixels, which leaves room for the hot item's one pixel frame.
    HBRUSH fill = CreateSolidBrush((COLORREF)item.data);
    FillRect(dc, &swatch, fill);
    DeleteObject(fill);
    if (i == m_hot) {
        HBRUSH green = CreateSolidBrush(0x00FF00);
        FrameRect(dc, &cell, green);
        DeleteObject(green);
    }
}

void CKemPopupListBox::Paint(HDC target)
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    if (c.right <= 0 || c.bottom <= 0)
        return;
    kem::Offscreen off(c.right, c.bottom, target);
    if (!off.ok())
        return;
    // The whole client area is filled on each paint, which is why WM_ERASEBKGND can skip erasing.
    FillRect(off.dc(), &c, (HBRUSH)GetStockObject(WHITE_BRUSH));
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    if (font && font->GetSafeHandle())
        SelectObject(off.dc(), font->GetSafeHandle());
    SetBkMode(off.dc(), TRANSPARENT);
    int top = -KemScrollBarGetPos(SB_VERT);
    for (int i = 0; i < GetCount(); ++i) {
        RECT cell = {c.left, top + i * m_itemHeight, c.right, top + (i + 1) * m_itemHeight};
        // Skips rows wholly outside the view. At position 40, row 1 spans -22 to -4 and is
        // skipped, while row 2 spans -4 to 14 and is drawn in part.
        if (cell.bottom <= 0 || cell.top >= c.bottom)
            continue;
        PaintItem(off.dc(), i, cell);
    }
    BitBlt(target, 0, 0, c.right, c.bottom, off.dc(), 0, 0, SRCCOPY);
}

// The hot item follows the mouse.
void CKemPopupListBox::OnMove(int y)
{
    int row = (y + KemScrollBarGetPos(SB_VERT)) / m_itemHeight;
    // The test on y is needed because integer division rounds towards zero: y of -5 at position 0
    // would otherwise give row 0.
    if (y >= 0 && row >= 0 && row < GetCount() && row != m_hot) {
        m_hot = row;
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
    }
}

// The end of a press: over an item it is chosen, elsewhere the list is
// dismissed.
void CKemPopupListBox::OnRelease(POINT pt)
{
    ::ReleaseCapture();
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int row = (pt.y + KemScrollBarGetPos(SB_VERT)) / m_itemHeight;
    // The area below the last item counts as elsewhere, so a release there dismisses the list.
    if (PtInRect(&c, pt) && pt.y >= 0 && row < GetCount()) {
        m_hot = row;
        Choose(1);
    } else {
        Choose(3);
    }
}

// Enter chooses the hot item, Escape dismisses the list, the navigation
// keys move the hot item and keep it in view.
void CKemPopupListBox::OnKey(UINT key)
{
    if (key == VK_RETURN) {
        Choose(1);
        return;
    }
    if (key == VK_ESCAPE) {
        Choose(3);
        return;
    }
    int next = NavigateKey(m_hot, key);
    if (next == m_hot)
        return;
    m_hot = next;
    int top = m_hot * m_itemHeight, pos = KemScrollBarGetPos(SB_VERT);
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    // Scrolls by the least amount that shows the whole row. In a client 100 high at position 0,
    // row 7 spans 126 to 144, so the position becomes 44.
    if (top < pos)
        ScrollTo(top);
    else if (top + m_itemHeight > pos + c.bottom)
        ScrollTo(top + m_itemHeight - c.bottom);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// A line is an item, a page seven items; other codes change nothing.
void CKemPopupListBox::OnScroll(UINT code)
{
    int pos = KemScrollBarGetPos(SB_VERT);
    switch (code) {
    case SB_LINEUP: pos -= m_itemHeight; break;
    case SB_LINEDOWN: pos += m_itemHeight; break;
    case SB_PAGEUP: pos -= 7 * m_itemHeight; break;
    case SB_PAGEDOWN: pos += 7 * m_itemHeight; break;
    case SB_THUMBTRACK: pos = GetBar(SB_VERT)->GetInfo().nTrackPos; break;
    default: return;
    }
    // The sums above may overshoot either end; ScrollTo clamps them.
    ScrollTo(pos);
}

// The frame part's filter around the dispatch: the shown bar sees each
// message first.
LRESULT CKemPopupListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(message, wParam, lParam, [&] { return CWnd::WindowProc(message, wParam, lParam); });
}

BOOL CKemPopupListBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    LRESULT result = 0;
    switch (message) {
    case WM_CREATE: {
        result = kem::BaseHandling<CWnd>(this, message, wParam, lParam);
        // Runs on each opening, so Escape returns to the selection of this showing and not of an
        // earlier one.
        m_hot = m_openSelection = m_selected;
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_POS, 0, 0, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, FALSE);
        // The bar starts shown but disabled with an empty range; the WM_SIZE that follows creation
        // lets UpdateScrollRange decide whether it stays.
        KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
        KemScrollBarShow(SB_VERT, TRUE);
        break;
    }
    case WM_SIZE:
        result = kem::BaseHandling<CWnd>(this, message, wParam, lParam);
        UpdateScrollRange();
        break;
    case WM_NCCALCSIZE:
        // The cast holds for both forms of this message, since NCCALCSIZE_PARAMS begins with the
        // window rectangle.
        NcCalcSize((RECT*)lParam);
        break;
    case WM_NCPAINT:
        DrawNonClient();
        break;
    case WM_ERASEBKGND:
        result = 1;
        break;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        kem::PaintMessage(m_hWnd, message, wParam, pResult,
                          [this](HDC dc, const RECT&) { Paint(dc); });
        break;
    case WM_MOUSEMOVE:
        OnMove((short)HIWORD(lParam));
        break;
    case WM_LBUTTONDOWN:
        ::SetFocus(m_hWnd);
        ::SetCapture(m_hWnd);
        break;
    case WM_LBUTTONUP:
        // A release counts just when the press was captured here, so letting go of a button
        // pressed in another window chooses nothing.
        if (::GetCapture() == m_hWnd)
            OnRelease({(short)LOWORD(lParam), (short)HIWORD(lParam)});
        break;
    case WM_KEYDOWN:
        OnKey((UINT)wParam);
        break;
    case WM_SYSKEYDOWN:
        // Alt+Up closes the list without Choose: the owner gets no WM_COMMAND and m_selected stays
        // as it was.
        if (wParam == VK_UP)
            ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        else
            return CWnd::OnWndMsg(message, wParam, lParam, pResult);
        break;
    case WM_VSCROLL:
        OnScroll(LOWORD(wParam));
        break;
    case WM_MOUSEWHEEL:
        KemWheelAsLines(m_hWnd, wParam, false);   // three lines a notch, up for a delta of 0
        break;
    case WM_NCACTIVATE:
        if (!wParam)
            ::PostMessageA(m_hWnd, WM_CLOSE, 0, 0);
        // An lParam of -1 tells DefWindowProc not to repaint the non-client area, which would draw
        // over the skinned frame.
        result = kem::BaseHandling<CWnd>(this, message, wParam, -1);
        break;
    case WM_CLOSE:
        DestroyWindow();
        break;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    return kem::Answer(pResult, result);
}
