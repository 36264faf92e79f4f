// CKemToolBar: the menu bar's items, geometry, painting, command routing
// and message dispatch. Mouse, keys and the drop-down list are in
// toolbar_input.cpp.
#include <kemuictl/menubar.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemuictl/dialog.h>
#include <kemuictl/ctrlwnd.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "ctl_util.h"
#include "msg_util.h"
#include "button_util.h"
#include "gdi_util.h"

namespace {

// A cell takes 50 of the 78 pixels of the pitch, which leaves 28 between neighbours. ItemReach and
// DrawItem use that gap for captions wider than the cell.
const int kCellWidth = 50;
const int kCellHeight = 62;
const int kFirstLeft = 42;       // the first item's left edge
const int kPitch = 78;           // from one item's left edge to the next
const int kHeadFrom = 225;       // the bar continues the menu bar head from this column
const int kHeadTop = 24;         // ... and this row
const int kTileWidth = 80;
const COLORREF kText = RGB(255, 255, 255);
const COLORREF kDisabledText = RGB(128, 128, 128);

}  // namespace

// The three marks are indexes into m_items, with -1 for none: m_nHot is the item under the mouse,
// m_nPressed the one pressed or marked by the keyboard, m_nOpen the one OpenList was last run for.
// m_bKeepFocus is TRUE while one list is exchanged for another, so that closing the first does not
// end the menu mode.
CKemToolBar::CKemToolBar()
    : m_box(this), m_hWndOldFocus(nullptr), m_nHot(-1), m_nPressed(-1), m_nOpen(-1), m_bKeepFocus(FALSE)
{
}

CKemToolBar::~CKemToolBar()
{
    // The list holds the bar's strings: it goes first.
    if (m_box.m_hWnd)
        m_box.DestroyWindow();
    m_box.RemoveAll();
    for (Item& item : m_items)
        FreeItem(item);
}

BOOL CKemToolBar::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

// --- items ---------------------------------------------------------------------------------

void CKemToolBar::FreeRows(std::vector<tagKemPopupMenuItem>& rows)
{
    // Each pointer is released the way AppendMenuItem made it: free for the _strdup text, delete
    // for the image list, whose name has to be freed before the struct that holds it. Text and
    // image list may both be null.
    for (tagKemPopupMenuItem& row : rows) {
        free(row.pszText);
        if (row.pImageList) {
            KemFreeImageListName(row.pImageList);
            delete row.pImageList;
        }
    }
    rows.clear();
}

void CKemToolBar::FreeItem(Item& item)
{
    FreeRows(item.rows);
    if (item.hasImages)
        KemFreeImageListName(&item.images);
    // Clearing the flag keeps a second call from freeing the same image list name twice.
    item.hasImages = false;
}

// Doubles as the range check, so a mark of -1 simply counts as not enabled; OnKeyDown relies on
// this when it passes m_nPressed.
bool CKemToolBar::Enabled(int index) const
{
    return ValidIndex(index) && !(m_items[index].flags & MF_GRAYED);
}

BOOL CKemToolBar::InsertMenu(UINT position, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images,
                             UINT image)
{
    // A position equal to the item count appends; anything beyond it is refused, as is an item
    // without text or images.
    if (position > m_items.size() || !text || !images)
        return FALSE;
    // An open list names its item by index: close it rather than let the
    // index drift.
    CloseList();
    Item item;
    item.id = id;
    item.flags = flags;
    item.text = text;
    item.hasText = true;
    KemCopyImageList(&item.images, images);
    item.hasImages = true;
    item.image = image;
    m_items.insert(m_items.begin() + position, std::move(item));
    // Marks at or behind the new item move along with their items. With m_nHot at 2, inserting at
    // 1 makes it 3 and inserting at 3 leaves it; a mark of -1 is below every position and stays.
    for (int* mark : {&m_nHot, &m_nPressed, &m_nOpen})
        if (*mark >= (int)position)
            ++*mark;
    if (m_hWnd)
        Invalidate(FALSE);
    return TRUE;
}

// Adds a row to the drop-down of the item at index, which must be an MF_POPUP item. The row goes
// into the item's own vector and OpenList copies the rows to the list, so a list already on screen
// does not gain the row until it is opened again.
BOOL CKemToolBar::AppendMenuItem(UINT index, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images,
                                 UINT image)
{
    if (!ValidIndex((int)index) || !(m_items[index].flags & MF_POPUP))
        return FALSE;
    tagKemPopupMenuItem row = {};
    row.nID = id;
    row.nFlags = flags;
    // The row gets its own copy of the text, so the caller's buffer may go away afterwards. A null
    // text stays null.
    row.pszText = text ? _strdup(text) : nullptr;
    if (images) {
        row.pImageList = new tagKemImageList;
        KemCopyImageList(row.pImageList, images);
        row.nImage = image;
    }
    row.bShared = TRUE;
    // The vector takes a flat copy of the struct, so the pointers now belong to the stored row and
    // FreeRows releases them. Nothing may be freed here.
    m_items[index].rows.push_back(row);
    return TRUE;
}

// Changes just the parts named by mask: 0x01 the flags, 0x02 the id, 0x04 the text, 0x10 the image
// list, 0x20 the image index. A mask of 0x05 therefore sets flags and text and ignores the other
// arguments.
BOOL CKemToolBar::ModifyMenu(UINT index, UINT mask, UINT flags, UINT id, LPCSTR text, const tagKemImageList* images,
                             UINT image)
{
    if (!ValidIndex((int)index))
        return FALSE;
    Item& item = m_items[index];
    if (mask & 0x01) {
        // An item that stops being a pop-up loses its rows. An open list still shows their
        // strings, so it is closed before they are freed; an item that stays a pop-up keeps its
        // rows.
        if ((item.flags & MF_POPUP) && !(flags & MF_POPUP)) {
            if (m_nOpen == (int)index)
                CloseList();
            FreeRows(item.rows);
        }
        item.flags = flags;
    }
    if (mask & 0x02)
        item.id = id;
    if (mask & 0x04) {
        item.text = text ? text : "";
        // A null text means no caption at all, which DrawItem and ItemReach test through hasText.
        // An empty string still counts as a caption.
        item.hasText = text != nullptr;
    }
    if (mask & 0x10) {
        if (item.hasImages)
            KemFreeImageListName(&item.images);
        // A null image list leaves the item without images; DrawItem then draws just a white frame
        // around the cell and no caption.
        item.hasImages = images != nullptr;
        if (images)
            KemCopyImageList(&item.images, images);
    }
    if (mask & 0x20)
        item.image = image;
    InvalidateItem((int)index);
    return TRUE;
}

// A bad index gives all bits set, as the Win32 GetMenuState does, so compare with (UINT)-1 before
// testing single MF_ flags.
UINT CKemToolBar::GetMenuState(UINT index) const
{
    return ValidIndex((int)index) ? m_items[index].flags : (UINT)-1;
}

// Empties an item's drop-down but keeps the item itself and its MF_POPUP flag, so that rows can be
// appended again.
BOOL CKemToolBar::RemoveAllMenuItem(int index)
{
    if (!ValidIndex(index) || !(m_items[index].flags & MF_POPUP))
        return FALSE;
    // The open list shows these rows' strings.
    if (m_nOpen == index)
        CloseList();
    FreeRows(m_items[index].rows);
    return TRUE;
}

// --- geometry ------------------------------------------------------------------------------

BOOL CKemToolBar::GetItemRect(int index, RECT* rect) const
{
    if (!ValidIndex(index) || !rect)
        return FALSE;
    int left = kFirstLeft + kPitch * index;
    int right = left + kCellWidth;
    bool fromRight = false;
    // The first item with MF_RIGHTJUSTIFY takes all items after it to the right as well, whatever
    // their own flags.
    for (int i = 0; i <= index && !fromRight; ++i)
        fromRight = (m_items[i].flags & MF_RIGHTJUSTIFY) != 0;
    if (fromRight) {
        RECT client = {0, 0, 0, 0};
        // Without a window the client width stays 0, which makes the test below fail and leaves
        // the item in its place counted from the left.
        if (m_hWnd)
            ::GetClientRect(m_hWnd, &client);
        // The last item ends 10 pixels before the client's right edge, the others one pitch apart
        // before it. With a client 1000 wide and 3 items, index 2 ends at 1000 + 68 - 78 = 990 and
        // index 1 at 912.
        int r = client.right + 68 + kPitch * (index - (int)m_items.size());
        // In a narrow bar the items keep their left-hand places instead of sliding over those
        // before them. The index cancels out of the comparison, so the justified items switch
        // together, at a width of 78 * count + 24: 258 for 3 items.
        if (r - kCellWidth >= left) {
            left = r - kCellWidth;
            right = r;
        }
    }
    *rect = {left, 0, right, kCellHeight};
    return TRUE;
}

// Tests the bare cells, not the wider ItemReach, so a point in the gap between two cells hits
// nothing and gives -1.
int CKemToolBar::ItemHitTest(POINT pt) const
{
    for (int i = 0; i < (int)m_items.size(); ++i) {
        RECT r;
        if (GetItemRect(i, &r) && PtInRect(&r, pt))
            return i;
    }
    return -1;
}

// An item's cell widened to what its drawing reaches: the caption under
// a cell runs wider than the cell, and a long one wider than the pitch.
RECT CKemToolBar::ItemReach(int index) const
{
    RECT r = {0, 0, 0, 0};
    if (!GetItemRect(index, &r))
        return r;
    // The least reach is half the gap, 14 pixels on each side. A caption 100 wide gives (100 - 50)
    // / 2 + 12 = 37 instead.
    int half = (kPitch - kCellWidth) / 2;
    const Item& item = m_items[index];
    if (item.hasImages && item.hasText) {
        HDC screen = ::GetDC(nullptr);
        // Measured at size 12, the size DrawItem tries first and falls back to when none fits. If
        // the font there changes, this has to follow, or parts of a caption are left out of
        // repaints.
        HGDIOBJ oldFont = ::SelectObject(screen, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
        RECT size = {0, 0, 0, 0};
        ::DrawTextA(screen, item.text.c_str(), -1, &size, DT_SINGLELINE | DT_CALCRECT);
        ::SelectObject(screen, oldFont);
        ::ReleaseDC(nullptr, screen);
        // a pop-up's caption moves 4 pixels left and its triangle follows it
        half = std::max(half, (int)(size.right - (r.right - r.left)) / 2 + 12);
    }
    InflateRect(&r, half, 0);
    return r;
}

// Does nothing for an index of -1 or without a window, so callers can pass any mark unchecked.
void CKemToolBar::InvalidateItem(int index)
{
    if (m_hWnd && index >= 0 && index < (int)m_items.size()) {
        RECT r = ItemReach(index);
        ::InvalidateRect(m_hWnd, &r, FALSE);
    }
}

// --- painting ------------------------------------------------------------------------------

void CKemToolBar::DrawItem(HDC hdc, int index, const RECT& cell)
{
    const Item& item = m_items[index];
    CDC* dc = CDC::FromHandle(hdc);
    if (!item.hasImages) {
        HBRUSH white = ::CreateSolidBrush(kText);
        ::FrameRect(hdc, &cell, white);
        ::DeleteObject(white);
        return;
    }
    bool disabled = (item.flags & MF_GRAYED) != 0;
    // The column picks the picture for the state, and the order decides when several hold: grey
    // beats open, open beats pressed or hot. An open item under the mouse shows column 2.
    int column = disabled ? 3 : index == m_nOpen ? 2 : (index == m_nPressed || index == m_nHot) ? 1 : 0;
    KemDrawStatusImage(dc, cell.left, cell.top, &item.images, (int)item.image, column);
    if (!item.hasText)
        return;
    bool popup = (item.flags & MF_POPUP) != 0;
    // The caption (with a pop-up's triangle, which moves it 4 pixels left)
    // keeps within its item's pitch, 2 pixels off each side, where a step
    // smaller font makes it fit, so that two long neighbours (a
    // translation) do not run into each other; one that fits no size is
    // drawn as it is, reaching over its neighbours' places.
    int room = popup ? kPitch - 4 - 12 : kPitch - 4;
    kem::FittedFont font(hdc, item.text.c_str(), 12, 0, room, 0);
    if (!font.fits())
        ::SelectObject(hdc, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
    int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    COLORREF ink = disabled ? kDisabledText : kText;
    COLORREF oldInk = ::SetTextColor(hdc, ink);
    // The caption starts 2 pixels above the lower edge of the picture, going by the image's cx, or
    // by the cell width (so at 48) when the image list has no hInstance.
    int top = (item.images.hInstance ? item.images.cx : kCellWidth) - 2;
    RECT size = {0, 0, 0, 0};
    ::DrawTextA(hdc, item.text.c_str(), -1, &size, DT_SINGLELINE | DT_CALCRECT);
    int textW = size.right, textH = size.bottom;
    int left = (cell.left + cell.right - textW) / 2 - (popup ? 4 : 0);
    RECT text = {left, top, left + textW, top + textH};
    ::DrawTextA(hdc, item.text.c_str(), -1, &text, DT_SINGLELINE | DT_NOCLIP);
    if (popup) {
        // a small down-pointing triangle 2 pixels right of the caption
        static const int widths[8] = {8, 8, 6, 6, 4, 4, 2, 2};
        int x = text.right + 2, y = top + (textH - 8) / 2;
        HBRUSH brush = ::CreateSolidBrush(ink);
        for (int row = 0; row < 8; ++row) {
            // Each row is centred in a box 8 wide: a width of 8 fills x to x + 8, a width of 2
            // fills x + 3 to x + 5.
            RECT line = {x + (8 - widths[row]) / 2, y + row, x + (8 + widths[row]) / 2, y + row + 1};
            ::FillRect(hdc, &line, brush);
        }
        ::DeleteObject(brush);
    }
    ::SetTextColor(hdc, oldInk);
    ::SetBkMode(hdc, oldMode);
}

// Draws into a bitmap the size of the update rectangle and copies it over in one go, so no
// half-drawn state shows. The shifted origin lets all drawing use client coordinates: with
// update.left at 300, client column 310 lands in bitmap column 10. The origin must be back at 0
// before the BitBlt, which reads from the bitmap's corner.
void CKemToolBar::Paint(HDC hdc, const RECT& update)
{
    int w = update.right - update.left, h = update.bottom - update.top;
    kem::Offscreen face(w, h, hdc);
    if (!face.ok())
        return;
    ::SetViewportOrgEx(face.dc(), -update.left, -update.top, nullptr);
    CDC* dc = CDC::FromHandle(face.dc());
    RECT client;
    GetClientRect(&client);
    if (CKemSkinEngine* skin = KemGetSkinEngine()) {
        // The bar continues the menu bar head right of the frame's top-left
        // block, then repeats the tile.
        SIZE head = skin->GetCaptionButtonSize(7);
        // Columns of the head left of 225 are not drawn here, so a head 400 wide covers the bar's
        // first 175 pixels and the tiles start there.
        int headEnd = (int)head.cx - kHeadFrom;
        RECT part = {0, 0, std::min(headEnd, (int)client.right), client.bottom};
        skin->DrawCaptionButton(dc, &part, kHeadFrom, kHeadTop, 7, 0);
        kem::Repeat(headEnd, client.right, kTileWidth, [&](int x, int cx) {
            RECT tile = {x, 0, x + cx, client.bottom};
            skin->DrawCaptionButton(dc, &tile, 0, kHeadTop, 8, 0);
        });
    }
    for (int i = 0; i < (int)m_items.size(); ++i) {
        RECT cell, meet;
        GetItemRect(i, &cell);
        // The test uses the reach, not the cell, because an update beside a cell can still cut
        // through its caption.
        RECT wide = ItemReach(i);
        if (IntersectRect(&meet, &wide, &update))
            DrawItem(face.dc(), i, cell);
    }
    ::SetViewportOrgEx(face.dc(), 0, 0, nullptr);
    ::BitBlt(hdc, update.left, update.top, w, h, face.dc(), 0, 0, SRCCOPY);
}

// --- commands ------------------------------------------------------------------------------

BOOL CKemToolBar::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // The frame's update handlers decide for the rows of the lists.
    if (nCode == (int)CN_UPDATE_COMMAND_UI) {
        // Only a parent that has a permanent CWnd can be asked; for any other the update counts as
        // not handled.
        CWnd* parent = CWnd::FromHandlePermanent(::GetParent(m_hWnd));
        return parent ? parent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
    }
    return CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CKemToolBar::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // A zero high word is a menu command or a button click. Other notification codes, and
    // accelerators with their 1, are not passed to the parent here.
    if (HIWORD(wParam) == 0) {
        HWND parent = ::GetParent(m_hWnd);
        if (parent)
            ::SendMessageA(parent, WM_COMMAND, wParam, lParam);
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Posted rather than sent, so the command runs after the caller has cleared the marks and given
// the focus back, and may itself move the focus or change the menu.
void CKemToolBar::PostCommand(UINT id)
{
    HWND parent = ::GetParent(m_hWnd);
    if (parent)
        ::PostMessageA(parent, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

// --- dispatch ------------------------------------------------------------------------------

BOOL CKemToolBar::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The casts to short keep the sign: while the bar has the capture, the mouse can be left of or
    // above it and the coordinates are negative. The point means something for the mouse messages
    // only.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        if (hdc && !IsRectEmpty(&ps.rcPaint))
            Paint(hdc, ps.rcPaint);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(&client);
        Paint((HDC)wParam, client);
        *pResult = 0;
        return TRUE;
    }
    // Claims the background as erased, because Paint covers the whole update rectangle itself and
    // erasing first would flicker.
    case WM_ERASEBKGND:
        *pResult = 1;
        return TRUE;
    case WM_SIZE: {
        LRESULT r = kem::BaseHandling<CWnd>(this, message, wParam, lParam);
        // The whole bar is redrawn, since right-justified items move with the client width.
        Invalidate(FALSE);
        *pResult = r;
        return TRUE;
    }
    case WM_SETFOCUS:
        // Remembers who had the focus so that GiveFocusBack can return it. The list and the bar
        // itself are left out, or the focus would come back to the menu.
        if ((HWND)wParam != m_box.m_hWnd && (HWND)wParam != m_hWnd)
            m_hWndOldFocus = (HWND)wParam;
        break;
    case WM_KILLFOCUS:
        // Keys no longer reach the bar: leave the keyboard's menu mode.
        if ((HWND)wParam != m_box.m_hWnd && !ListOpen() && !m_bKeepFocus && m_nPressed >= 0)
            ClearMarks();
        break;
    case WM_PARENTNOTIFY:
        // The low word is the event and lParam the window it happened to. Just the end of the
        // bar's own list is taken here; other notifications go to the base class.
        if (LOWORD(wParam) == WM_DESTROY && (HWND)lParam == m_box.m_hWnd) {
            OnListDestroyed();
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(pt);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(pt);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp(pt);
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        OnKeyDown((UINT)wParam);
        *pResult = 0;
        return TRUE;
    case WM_SYSKEYUP:
        // Alt alone works the bar; the system must not turn it into
        // SC_KEYMENU again.
        if (wParam == VK_MENU) {
            OnSysKeyUp((UINT)wParam);
            *pResult = 0;
            return TRUE;
        }
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
