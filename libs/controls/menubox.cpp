// CKemPopupMenuBox: the drop-down list of the menu bar. Rows, geometry,
// creation, painting and input; one dispatch in OnWndMsg.
#include <kemuictl/menubar.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemuictl/dialog.h>
#include <kemuictl/ctrlwnd.h>
#include <kemlwapi.h>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include "ctl_util.h"
#include "msg_util.h"
#include "gdi_util.h"
#include "library_internal.h"

namespace {

// Shows a column of menu rows in a popup window and turns a click or key into a command for the
// owner. Rows are appended first, since that is when the width is measured; creating the window
// then takes a picture of the screen beneath it and asks the owner which rows are enabled.
// Callers, selection and hit testing count only the rows that carry text, while storage and
// painting also hold the separators, and RowIndex translates between the two. Mouse and keyboard
// both move one selection, and a choice closes the window before its command is posted.
const int kRowHeight = 42;
const int kSeparatorHeight = 6;
const int kBuiltInIcon = 42;                  // cells of KEMUIB_TOOLMENU
const COLORREF kText = RGB(255, 255, 255);
const COLORREF kDisabledText = RGB(128, 128, 128);

// A row without text is a separator. It takes up height but has no row number, so it can be
// neither selected nor hit.
bool IsSeparator(const tagKemPopupMenuItem& row)
{
    return !row.pszText || !*row.pszText;
}

int RowHeight(const tagKemPopupMenuItem& row)
{
    return IsSeparator(row) ? kSeparatorHeight : kRowHeight;
}

int IconWidth(const tagKemImageList* list)
{
    // Without an instance the list's own cx is ignored and the built-in cell size of 42 applies.
    return list->hInstance ? list->cx : kBuiltInIcon;
}

// The command update of a row: only enabling counts.
class CRowCmdUI : public CCmdUI {
public:
    explicit CRowCmdUI(CKemPopupMenuBox* box) : m_box(box) {}
    void Enable(BOOL on) override
    {
        // Mask 0x01 replaces the whole flags value, so enabling a row writes 0 and clears whatever
        // other flags it had.
        m_box->ModifyMenu(m_nIndex, 0x01, on ? 0 : MF_GRAYED, 0, nullptr, nullptr, 0);
        m_bEnableChanged = TRUE;
    }
    // The base versions of these three act on a CMenu or a control window. A painted row has
    // neither, so they must be overridden even though they do nothing.
    void SetCheck(int) override {}
    void SetRadio(BOOL) override {}
    void SetText(LPCSTR) override {}

private:
    CKemPopupMenuBox* m_box;
};

}  // namespace

CKemPopupMenuBox::CKemPopupMenuBox(CWnd* owner)
    : m_nID(-1), m_pOwner(owner), m_nWidth(0), m_nSelected(-1), m_bButtonDown(FALSE), m_nMarginLeft(2),
      m_nMarginTop(2), m_nMarginRight(4), m_nMarginBottom(4), m_hUnder(nullptr), m_underW(0), m_underH(0)
{
}

CKemPopupMenuBox::~CKemPopupMenuBox()
{
    // The window goes before the rows and the snapshot, because its WM_DESTROY handling still runs
    // on this object and uses its members.
    if (m_hWnd)
        DestroyWindow();
    RemoveAll();
    FreeUnder();
}

LPCSTR CKemPopupMenuBox::GetWndClassName() const
{
    return "KemPopupMenuBox";
}

// --- rows ----------------------------------------------------------------------------------

BOOL CKemPopupMenuBox::AppendMenu(const tagKemPopupMenuItem& item)
{
    m_rows.push_back(item);
    // With the default margins a label 60 wide needs 60 + 2 + 4 + 8 = 74, and a built-in icon adds
    // 42 + 3, making 119. The list is as wide as its widest row, and the width shrinks again only
    // through RemoveAll.
    int width = KemMeasureLabel(item.pszText, DT_SINGLELINE).cx + m_nMarginLeft + m_nMarginRight + 8;
    if (item.pImageList)
        width += IconWidth(item.pImageList) + 3;
    m_nWidth = std::max(m_nWidth, width);
    return TRUE;
}

void CKemPopupMenuBox::FreeRow(tagKemPopupMenuItem& row)
{
    // A shared row's text and image list belong to someone else, or its text lies in
    // m_changedTexts, so nothing is freed here. An unshared row must bring text that free accepts
    // and an image list made with new.
    if (row.bShared)
        return;
    free(row.pszText);
    if (row.pImageList) {
        // The name goes first, while the structure that holds it still exists.
        KemFreeImageListName(row.pImageList);
        delete row.pImageList;
    }
    row.pszText = nullptr;
    row.pImageList = nullptr;
}

BOOL CKemPopupMenuBox::RemoveAll()
{
    for (tagKemPopupMenuItem& row : m_rows)
        FreeRow(row);
    // The rows are dropped before the replacement texts, since shared rows may point into those
    // strings.
    m_rows.clear();
    m_changedTexts.clear();
    m_nWidth = 0;
    m_nSelected = -1;
    return TRUE;
}

int CKemPopupMenuBox::RowIndex(int row) const
{
    if (row < 0)
        return -1;
    for (size_t i = 0; i < m_rows.size(); ++i)
        if (!IsSeparator(m_rows[i]) && row-- == 0)
            return (int)i;
    return -1;
}

int CKemPopupMenuBox::GetItemCount() const
{
    return (int)std::count_if(m_rows.begin(), m_rows.end(), [](const tagKemPopupMenuItem& r) { return !IsSeparator(r); });
}

UINT CKemPopupMenuBox::GetItemID(int row) const
{
    int i = RowIndex(row);
    // An unknown row gives -1 as an unsigned value, which differs from an ID of 0.
    return i < 0 ? (UINT)-1 : m_rows[i].nID;
}

bool CKemPopupMenuBox::Enabled(int row) const
{
    int i = RowIndex(row);
    return i >= 0 && !(m_rows[i].nFlags & MF_GRAYED);
}

BOOL CKemPopupMenuBox::GetItem(UINT row, tagKemPopupMenuItem& item) const
{
    int i = RowIndex((int)row);
    if (i < 0)
        return FALSE;
    item = m_rows[i];
    return TRUE;
}

BOOL CKemPopupMenuBox::ModifyMenu(UINT row, UINT mask, UINT flags, UINT id, LPCSTR text, const tagKemImageList*,
                                  UINT)
{
    // The mask picks what changes: 0x01 the flags, 0x02 the ID, 0x04 the text. The image list
    // argument and the last one are ignored, and the width of the list is not measured again.
    int i = RowIndex((int)row);
    if (i < 0)
        return FALSE;
    tagKemPopupMenuItem& r = m_rows[i];
    if (mask & 0x01)
        r.nFlags = flags;
    if (mask & 0x02)
        r.nID = id;
    if (mask & 0x04) {
        // A shared row's text belongs to the menu bar: the new one is kept
        // here instead of replacing the bar's.
        if (r.bShared) {
            m_changedTexts.emplace_back(text ? text : "");
            // The row keeps a bare pointer into the stored string, so the container must not move
            // its elements as it grows. Replaced strings stay there until RemoveAll.
            r.pszText = &m_changedTexts.back()[0];
        } else {
            free(r.pszText);
            r.pszText = _strdup(text ? text : "");
        }
    }
    InvalidateRow((int)row);
    return TRUE;
}

int CKemPopupMenuBox::SetSelectedItem(int row)
{
    int old = m_nSelected;
    // A row out of range clears the selection. Whether the row is enabled is not checked here, so
    // code that acts on the selection has to ask.
    Select(row >= 0 && row < GetItemCount() ? row : -1);
    return old;
}

void CKemPopupMenuBox::Select(int row)
{
    if (row == m_nSelected)
        return;
    // Both the old and the new row need a repaint. Either may be -1, for which InvalidateRow finds
    // no rectangle and does nothing.
    InvalidateRow(m_nSelected);
    m_nSelected = row;
    InvalidateRow(row);
}

// --- geometry ------------------------------------------------------------------------------

int CKemPopupMenuBox::ClientWidth() const
{
    RECT c;
    if (m_hWnd && ::GetClientRect(m_hWnd, &c))
        return c.right;
    // Before the window exists the measured width stands in, so row rectangles can be asked for
    // early.
    return m_nWidth;
}

int CKemPopupMenuBox::GetVirtualClientHeight() const
{
    // Two text rows with a separator between them need 2 + 4 + 42 + 6 + 42 = 96.
    int h = m_nMarginTop + m_nMarginBottom;
    for (const tagKemPopupMenuItem& r : m_rows)
        h += RowHeight(r);
    return h;
}

BOOL CKemPopupMenuBox::GetItemRect(int row, RECT* rect) const
{
    int index = RowIndex(row);
    if (index < 0 || !rect)
        return FALSE;
    int width = ClientWidth();
    // In the list "Open", separator, "Exit", row 1 starts at 2 + 42 + 6 = 50 and ends at 92. Paint
    // and ItemHitTest add up the same heights, so the three must change together.
    int top = m_nMarginTop;
    for (int i = 0; i < index; ++i)
        top += RowHeight(m_rows[i]);
    *rect = {m_nMarginLeft, top, width - m_nMarginRight, top + kRowHeight};
    return TRUE;
}

BOOL CKemPopupMenuBox::GetSeparatorRect(int n, RECT* rect) const
{
    if (n < 0 || !rect)
        return FALSE;
    int width = ClientWidth();
    int top = m_nMarginTop;
    for (const tagKemPopupMenuItem& r : m_rows) {
        // Here n counts separators alone: 0 is the first one, whatever rows stand before it.
        if (IsSeparator(r) && n-- == 0) {
            *rect = {m_nMarginLeft, top, width - m_nMarginRight, top + kSeparatorHeight};
            return TRUE;
        }
        top += RowHeight(r);
    }
    return FALSE;
}

int CKemPopupMenuBox::ItemHitTest(POINT pt) const
{
    // Only the height of the point is looked at, so callers check first that it lies in the client
    // area. In the three-row example y = 50 hits row 1, while y = 45 falls on the separator and
    // gives -1.
    int top = m_nMarginTop, row = 0;
    for (const tagKemPopupMenuItem& r : m_rows) {
        int h = RowHeight(r);
        if (!IsSeparator(r)) {
            if (pt.y >= top && pt.y < top + h)
                return row;
            ++row;
        }
        top += h;
    }
    return -1;
}

// --- creation ------------------------------------------------------------------------------

BOOL CKemPopupMenuBox::CreateKem(const POINT& pt, int id, DWORD style)
{
    // The measured size is used as it is at this point; only the overload with a rectangle fits
    // the list into the work area.
    RECT r = {pt.x, pt.y, pt.x + m_nWidth, pt.y + GetVirtualClientHeight()};
    return CreateAt(r, id, style);
}

BOOL CKemPopupMenuBox::CreateKem(const RECT& rect, int id, DWORD style)
{
    RECT r = rect;
    KemFitToWorkArea(&r);
    return CreateAt(r, id, style);
}

BOOL CKemPopupMenuBox::CreateAt(const RECT& r, int id, DWORD style)
{
    LPCSTR name = GetWndClassName();
    // A list that is already open is refused, before the snapshot and state of the open window can
    // be overwritten.
    if (m_hWnd || !KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    m_nID = id;
    m_nSelected = -1;
    m_bButtonDown = FALSE;
    // The picture must be taken before the window is created, or the list itself could end up in
    // it.
    SnapUnder(r);
    HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    // WM_CREATE arrives inside this call, so the rows have had their command update by the time it
    // returns.
    if (!CreateEx(0, name, nullptr, style, r.left, r.top, r.right - r.left, r.bottom - r.top, owner, nullptr)) {
        m_nID = -1;
        FreeUnder();
        return FALSE;
    }
    return TRUE;
}

BOOL CKemPopupMenuBox::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

void CKemPopupMenuBox::OnCreated()
{
    m_nSelected = -1;
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        CRowCmdUI ui(this);
        ui.m_nID = GetItemID(row);
        ui.m_nIndex = (UINT)row;
        ui.m_nIndexMax = (UINT)count;
        // FALSE leaves a row as it is when the owner has no update handler for its ID, instead of
        // graying it.
        ui.DoUpdate(m_pOwner, FALSE);
    }
}

// What lay on the screen under the list shows through the open corners of
// the skin's popup frame.
void CKemPopupMenuBox::SnapUnder(const RECT& screen)
{
    // An earlier picture is released first. If a new one cannot be made the handle stays null, and
    // Paint goes on without it.
    FreeUnder();
    int w = screen.right - screen.left, h = screen.bottom - screen.top;
    if (w <= 0 || h <= 0)
        return;
    m_hUnder = KemCreateDIBSection(w, h, 32, nullptr);
    if (!m_hUnder)
        return;
    m_underW = w;
    m_underH = h;
    kem::BitmapDC dc(m_hUnder);
    HDC desktop = ::GetDC(nullptr);
    if (dc.ok() && desktop)
        ::BitBlt(dc.dc(), 0, 0, w, h, desktop, screen.left, screen.top, SRCCOPY);
    if (desktop)
        ::ReleaseDC(nullptr, desktop);
}

void CKemPopupMenuBox::FreeUnder()
{
    if (m_hUnder)
        ::DeleteObject(m_hUnder);
    m_hUnder = nullptr;
    m_underW = m_underH = 0;
}

void CKemPopupMenuBox::Close()
{
    if (m_hWnd)
        SendMessage(WM_CLOSE);
}

// --- painting ------------------------------------------------------------------------------

void CKemPopupMenuBox::InvalidateRow(int row)
{
    RECT r;
    if (m_hWnd && GetItemRect(row, &r))
        ::InvalidateRect(m_hWnd, &r, FALSE);
}

void CKemPopupMenuBox::DrawRow(HDC hdc, int index, int row, const RECT& rect)
{
    const tagKemPopupMenuItem& item = m_rows[index];
    CDC* dc = CDC::FromHandle(hdc);
    bool selected = row == m_nSelected;
    bool disabled = (item.nFlags & MF_GRAYED) != 0;
    // The low byte is 0 for pressed, 1 for selected and 2 for neither; the next byte is 0 for the
    // first entry, 1 for a middle one and 2 for the last. A selected last row that is not pressed
    // passes 1 | 2 << 8 = 0x201. A lone row counts as first.
    UINT state = selected ? (m_bButtonDown ? 0 : 1) : 2;
    UINT position = index == 0 ? 0 : index == (int)m_rows.size() - 1 ? 2 : 1;
    if (CKemSkinEngine* skin = KemGetSkinEngine())
        skin->DrawPopupMenuItem(dc, &rect, state | position << 8);
    int x = rect.left + 3;
    if (item.pImageList) {
        // Graying wins over selection in the choice of the picture column, so a selected disabled
        // row still shows column 3.
        int column = disabled ? 3 : selected ? (m_bButtonDown ? 2 : 1) : 0;
        int size = IconWidth(item.pImageList);
        KemDrawStatusImage(dc, x, rect.top + (kRowHeight - size) / 2, item.pImageList, (int)item.nImage, column);
        x += size + 3;
    }
    HGDIOBJ oldFont = ::SelectObject(hdc, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
    int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    COLORREF oldInk = ::SetTextColor(hdc, disabled ? kDisabledText : kText);
    // The 12-pixel line is centred in the row: (42 - 12) / 2 = 15 pixels below its top.
    int top = rect.top + (kRowHeight - 12) / 2;
    RECT text = {x, top, rect.right, top + 12};
    ::DrawTextA(hdc, item.pszText, -1, &text, DT_SINGLELINE | DT_NOCLIP);
    ::SetTextColor(hdc, oldInk);
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldFont);
}

void CKemPopupMenuBox::Paint(HDC hdc, const RECT& update, bool)
{
    RECT client;
    GetClientRect(&client);
    kem::Offscreen face(client.right, client.bottom, hdc);
    if (!face.ok())
        return;
    // The whole face is composed off-screen; only the update area reaches
    // the window, so a partial repaint and an erasing one show the same.
    if (m_hUnder) {
        // The saved screen goes in first, and the frame and rows are drawn over it.
        kem::BitmapDC under(m_hUnder);
        if (under.ok())
            ::BitBlt(face.dc(), 0, 0, m_underW, m_underH, under.dc(), 0, 0, SRCCOPY);
    }
    CDC* dc = CDC::FromHandle(face.dc());
    if (CKemSkinEngine* skin = KemGetSkinEngine())
        skin->DrawPopupFrame(dc, &client);
    int top = m_nMarginTop, row = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        int h = RowHeight(m_rows[i]);
        RECT r = {m_nMarginLeft, top, client.right - m_nMarginRight, top + h}, meet;
        // A row outside the update area is not drawn, but top and row must still advance below for
        // the rows after it. Its gap in the off-screen picture never shows, because only the
        // update area is copied.
        if (IntersectRect(&meet, &r, &update)) {
            if (IsSeparator(m_rows[i]))
                KemDrawDottedSeparator(face.dc(), r);
            else
                DrawRow(face.dc(), (int)i, row, r);
        }
        if (!IsSeparator(m_rows[i]))
            ++row;
        top += h;
    }
    ::BitBlt(hdc, update.left, update.top, update.right - update.left, update.bottom - update.top, face.dc(),
             update.left, update.top, SRCCOPY);
}

// --- input ---------------------------------------------------------------------------------

void CKemPopupMenuBox::OnMouseMove(POINT pt)
{
    RECT client;
    GetClientRect(&client);
    int row = PtInRect(&client, pt) ? ItemHitTest(pt) : -1;
    // Over a disabled row the selection stays where it was, while a separator or a point outside
    // clears it. Outside points arrive during a drag, when the mouse is captured.
    if (row >= 0 && !Enabled(row))
        return;
    Select(row);
}

void CKemPopupMenuBox::OnLButtonDown(POINT pt)
{
    RECT client;
    GetClientRect(&client);
    if (!PtInRect(&client, pt)) {
        PostMessage(WM_CLOSE);
        return;
    }
    m_bButtonDown = TRUE;
    SetCapture();
    int row = ItemHitTest(pt);
    if (row >= 0 && Enabled(row)) {
        Select(row);
        // Select does nothing when the row is already selected, as it is after hovering, so the
        // pressed look needs this repaint of its own.
        InvalidateRow(row);
    }
}

void CKemPopupMenuBox::OnLButtonUp(POINT pt)
{
    // Without the capture taken in OnLButtonDown, the press did not begin in this list and the
    // release is ignored.
    if (::GetCapture() != m_hWnd)
        return;
    m_bButtonDown = FALSE;
    ::ReleaseCapture();
    RECT client;
    GetClientRect(&client);
    bool inside = PtInRect(&client, pt) != 0;
    int row = inside ? ItemHitTest(pt) : -1;
    // On a separator, a margin or a disabled row the list stays open, and the selected row is
    // repainted without its pressed look.
    if (inside && (row < 0 || !Enabled(row))) {
        InvalidateRow(m_nSelected);
        return;
    }
    // Released on a row, or outside the list: it closes, with a command
    // only for a row. Commands are posted so that the list is gone first.
    UINT id = row >= 0 ? GetItemID(row) : 0;
    // The ID and the owner are read before closing, because closing notifies the owner, whose
    // handler could change the rows.
    HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    Close();
    if (row >= 0 && owner)
        ::PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
}

void CKemPopupMenuBox::KeyOperation(UINT key)
{
    int count = GetItemCount();
    if (count == 0)
        return;
    int row = -1;
    switch (key) {
    case VK_HOME:
    case VK_END: {
        int step = key == VK_HOME ? 1 : -1;
        // Home searches forward from the first row and End backward from the last, both stopping
        // at the first enabled row.
        for (int i = 0, r = key == VK_HOME ? 0 : count - 1; i < count && row < 0; ++i, r += step)
            if (Enabled(r))
                row = r;
        break;
    }
    case VK_UP:
    case VK_DOWN: {
        // With no selection both start at the first row.
        int step = key == VK_DOWN ? 1 : -1;
        // Adding count before the remainder keeps the upward step from going negative: from row 0
        // of 3, up gives (0 - 1 + 3) % 3 = 2. The loop below tries at most count rows, so it also
        // ends when all are disabled and then leaves the selection alone.
        int start = m_nSelected < 0 ? 0 : (m_nSelected + step + count) % count;
        for (int i = 0, r = start; i < count && row < 0; ++i, r = (r + step + count) % count)
            if (Enabled(r))
                row = r;
        break;
    }
    case VK_LEFT:
    case VK_RIGHT: {
        int step = key == VK_RIGHT ? 1 : -1;
        // Unlike up and down, this step does not skip disabled rows, so the selection can land on
        // one.
        row = m_nSelected < 0 ? (step > 0 ? 0 : count - 1) : (m_nSelected + step + count) % count;
        break;
    }
    default:
        return;
    }
    if (row >= 0)
        Select(row);
}

void CKemPopupMenuBox::OnKeyDown(UINT key)
{
    HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
    switch (key) {
    case VK_LEFT:
    case VK_RIGHT:
        // Opened by the menu bar: the bar moves to the next item's list.
        if (m_nID >= 0) {
            if (owner)
                ::PostMessageA(owner, WM_KEYDOWN, key, 0);
            return;
        }
        KeyOperation(key);
        return;
    case VK_RETURN:
    case VK_SPACE:
        // The selection may rest on a disabled row, so it is checked again before a command goes
        // out.
        if (m_nSelected >= 0 && Enabled(m_nSelected)) {
            UINT id = GetItemID(m_nSelected);
            Close();
            if (owner)
                ::PostMessageA(owner, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        }
        return;
    case VK_ESCAPE:
        Close();
        return;
    default:
        KeyOperation(key);
        return;
    }
}

// --- dispatch ------------------------------------------------------------------------------

BOOL CKemPopupMenuBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The casts to short keep the sign: while the mouse is captured, a point left of the list
    // arrives as 0xFFFB and must become -5.
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    switch (message) {
    case WM_CREATE: {
        LRESULT r = kem::BaseHandling<CWnd>(this, message, wParam, lParam);
        OnCreated();
        *pResult = r;
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        if (hdc)
            Paint(hdc, ps.rcPaint, ps.fErase != 0);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        RECT client;
        GetClientRect(&client);
        Paint((HDC)wParam, client, true);
        *pResult = 0;
        return TRUE;
    }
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
    case WM_SYSKEYDOWN:
        PostMessage(WM_CLOSE);
        *pResult = 0;
        return TRUE;
    case WM_NCACTIVATE:
        // Losing activation closes the list. The close is posted, so the base class still handles
        // this message while the window exists.
        if (!wParam)
            PostMessage(WM_CLOSE);
        break;
    case WM_DESTROY: {
        LRESULT r = kem::BaseHandling<CWnd>(this, message, wParam, lParam);
        m_nID = -1;
        m_bButtonDown = FALSE;
        HWND owner = m_pOwner ? m_pOwner->GetSafeHwnd() : nullptr;
        // This send tells the owner directly that the list is going. The window handle is still
        // valid here, so the owner can recognise which list closed.
        if (owner && ::IsWindow(owner))
            ::SendMessageA(owner, WM_PARENTNOTIFY, WM_DESTROY, (LPARAM)m_hWnd);
        FreeUnder();
        *pResult = r;
        return TRUE;
    }
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
