// Push buttons, tab-page buttons, image buttons and custom icon buttons:
// faces composed off-screen and copied in one transfer.
#include <kemuictl/buttons.h>
#include <kemuictl/dialog.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include "button_util.h"
#include "gdi_util.h"
#include "msg_util.h"

namespace {

// Gives the index of the first of a face's skin parts. MeasureWidth reads the widths at this index
// and at two above it as the two ends, so a default button uses 3 and 5, a large one 6 and 8, and
// other kinds 0 and 2.
int FaceRow(DWORD kemStyle)
{
    int face = kemStyle & 0xF;
    return face == KEMBS_DEFPUSH ? 3 : face == KEMBS_LARGEPUSH ? 6 : 0;
}

int FaceHeight(DWORD kemStyle)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    int h = e ? e->GetButtonSize(FaceRow(kemStyle)).cy : 0;
    // With no engine, or a skin that reports no height for this part, the fixed heights below keep
    // the button from collapsing to nothing.
    if (h > 0)
        return h;
    int face = kemStyle & 0xF;
    return face == KEMBS_DEFPUSH ? 22 : face == KEMBS_LARGEPUSH ? 36 : 20;
}

int TabHeight()
{
    CKemSkinEngine* e = KemGetSkinEngine();
    int h = e ? e->GetTabButtonSize(0).cy : 0;
    return h > 0 ? h : 22;
}

void Resize(HWND hwnd, int width, int height)
{
    ::SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Measures the outer window rectangle, not the client area, because Resize passes its width to
// SetWindowPos, which also takes outer sizes.
int WindowWidth(HWND hwnd)
{
    RECT r;
    ::GetWindowRect(hwnd, &r);
    return r.right - r.left;
}

// Callback for CKemTabButton::ResetRgn: draws the bare tab face at the origin, without a caption,
// so that only the skin's shape decides the region. Without an engine it draws nothing and returns
// FALSE.
int DrawTabForRgn(HDC hdc, int cx, int cy, int style)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    RECT r = {0, 0, cx, cy};
    return e ? e->DrawTabButton(CDC::FromHandle(hdc), &r, (DWORD)style) : FALSE;
}

}  // namespace

// --- push button ---------------------------------------------------------------------------

CKemPushButton::CKemPushButton() : m_kemStyle(KEMBS_PUSH), m_icon(nullptr), m_hot(0), m_captionOffset(0), m_minWidth(0)
{
}

CKemPushButton::~CKemPushButton()
{
    KemFreeIconCopy(m_icon);
}

// Adds the widest caption line, both skin ends and a margin, then the icon with its own gap. A
// 50-pixel caption on a normal face with ends of 5 and 5 gives 50 + 10 + 4 = 64, and a 12-pixel
// icon makes it 80. Before the window exists the caption counts as empty.
int CKemPushButton::MeasureWidth() const
{
    char caption[512] = {};
    if (m_hWnd)
        kem::WindowText(m_hWnd, caption, sizeof caption);
    bool big = (m_kemStyle & 0xF) == KEMBS_LARGEPUSH;
    SIZE text = kem::MeasureCaption(caption, big ? 16 : 12, 0, true);
    int row = FaceRow(m_kemStyle);
    int ends = 0;
    if (CKemSkinEngine* e = KemGetSkinEngine())
        ends = e->GetButtonSize(row).cx + e->GetButtonSize(row + 2).cx;
    int width = text.cx + ends + (big ? 8 : 4);
    if (m_icon)
        width += KemGetImageListIconSize(&m_icon->list).cx + (big ? 16 : 4);
    return width;
}

BOOL CKemPushButton::CreateKem(LPCSTR caption, CPoint pt, int width, CWnd* parent, UINT id, DWORD kemStyle,
                               DWORD style)
{
    // Both fields are stored before Create, so a message that arrives while the window is being
    // made already finds the final style.
    m_kemStyle = kemStyle;
    m_minWidth = width;
    RECT r = {pt.x, pt.y, pt.x + width, pt.y + FaceHeight(kemStyle)};
    if (!Create(caption, style, r, parent, id))
        return FALSE;
    // Autosizing has to wait for the window, since MeasureWidth reads the caption back from it.
    // The requested width stays the lower limit.
    if (m_kemStyle & KEMBS_AUTOSIZE)
        Resize(m_hWnd, std::max(width, MeasureWidth()), FaceHeight(m_kemStyle));
    // Comes after the resize, because the region is made from a face drawn to a given width and
    // height.
    ResetRgn();
    return TRUE;
}

// Returns TRUE even without a window. In that case the style is only stored, and a later CreateKem
// replaces it with its own argument.
BOOL CKemPushButton::SetButtonType(DWORD kemStyle)
{
    m_kemStyle = kemStyle;
    AutoExpandProc();
    return TRUE;
}

// The button keeps a copy of its own, released here, or in the destructor when it is the last one.
// An autosizing button also changes its width to suit the new icon.
BOOL CKemPushButton::SetImage(const tagKemImageListIndex* icon)
{
    KemFreeIconCopy(m_icon);
    m_icon = KemCopyIcon(icon);
    AutoExpandProc();
    return TRUE;
}

int CKemPushButton::SetCaptionOffset(int pixels)
{
    int old = m_captionOffset;
    m_captionOffset = pixels;
    // The offset is stored in any case, but a repaint is worthwhile only when the style makes use
    // of it.
    if ((m_kemStyle & KEMBS_CAPTIONOFFSET) && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return old;
}

// Fits the window to the current style, caption and icon. With KEMBS_AUTOSIZE and a minimum of 60,
// a measured 80 gives 80, and a later, shorter caption measuring 50 brings it back to 60. Without
// that style the present width stays and only the height follows the face.
BOOL CKemPushButton::AutoExpandProc()
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    int width = (m_kemStyle & KEMBS_AUTOSIZE) ? std::max(m_minWidth, MeasureWidth()) : WindowWidth(m_hWnd);
    Resize(m_hWnd, width, FaceHeight(m_kemStyle));
    ResetRgn();
    return TRUE;
}

// The region comes from the plain style word with no hot, pushed or focus bits, so the outline
// stays the same while the button changes state.
BOOL CKemPushButton::ResetRgn()
{
    KemSetWindowRgn(m_hWnd, CKemCustomButton::DrawButtonForRgn, (int)m_kemStyle);
    return TRUE;
}

BOOL CKemPushButton::AddStyle(DWORD style)
{
    return kem::OrWindowStyle(m_hWnd, style);
}

void CKemPushButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    kem::ComposeItem(item, true, [&](HDC dc, int w, int h) {
        // One word carries everything KemDrawButton needs: the low four bits choose the face, the
        // state bits its look, and 0x8000 asks for the focus box around the caption.
        DWORD word = kem::ItemState(item, m_hot) | ((item->itemState & ODS_FOCUS) ? 0x8000 : 0) | m_kemStyle;
        char caption[512];
        kem::WindowText(m_hWnd, caption, sizeof caption);
        RECT all = {0, 0, w, h};
        KemDrawButton(dc, &all, caption, word, m_icon, m_captionOffset);
    });
}

BOOL CKemPushButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PRINTCLIENT:
        kem::PrintOwnerDrawn(*this, (HDC)wParam);
        return kem::Answer(pResult, 0);
    default:
        // Moves and presses are noted there but still return false, so CButton goes on to do its
        // own press tracking and click notification.
        if (kem::HoverButtonMessage(m_hWnd, m_hot, kem::kPressTakesFocus | kem::kDialogKeys, message, wParam, lParam,
                                    pResult))
            return TRUE;
        break;
    }
    return CButton::OnWndMsg(message, wParam, lParam, pResult);
}

// --- custom button -------------------------------------------------------------------------

CKemCustomButton::CKemCustomButton() : m_hot(0), m_list(nullptr)
{
}

CKemCustomButton::~CKemCustomButton()
{
    if (m_list) {
        // The list structure and its name are released separately, so the name has to go first,
        // while the structure that holds it still exists.
        KemFreeImageListName(m_list);
        delete m_list;
    }
}

BOOL CKemCustomButton::SetImage(tagKemImageList* list)
{
    if (m_list) {
        KemFreeImageListName(m_list);
        delete m_list;
        m_list = nullptr;
    }
    // A null list leaves the button without an image; DrawItem then paints the caption alone.
    if (list) {
        m_list = new tagKemImageList;
        KemCopyImageList(m_list, list);
    }
    return TRUE;
}

BOOL CKemCustomButton::CreateKem(LPCSTR caption, tagKemImageList* list, CPoint pt, CWnd* parent, UINT id, DWORD style)
{
    // The image is set before anything else because the window takes exactly the size of one icon.
    // Without a list that size is 0 by 0.
    SetImage(list);
    SIZE s = m_list ? KemGetImageListIconSize(m_list) : SIZE{0, 0};
    RECT r = {pt.x, pt.y, pt.x + s.cx, pt.y + s.cy};
    return Create(caption, style, r, parent, id);
}

// Region callback shared with CKemPushButton. The empty caption and missing icon leave only the
// face, so text cannot affect the outline.
int CKemCustomButton::DrawButtonForRgn(HDC hdc, int cx, int cy, int style)
{
    RECT r = {0, 0, cx, cy};
    return KemDrawButton(hdc, &r, "", (DWORD)style, nullptr, 0);
}

// Paints straight into the item's DC rather than off-screen. The font, background mode and text
// colour set on the way are undone by RestoreDC at the end.
void CKemCustomButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    int saved = SaveDC(dc);
    DWORD word = kem::ItemState(item, m_hot) | ((item->itemState & ODS_FOCUS) ? 0x8000 : 0);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    if (font && font->GetSafeHandle())
        SelectObject(dc, font->GetSafeHandle());
    SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, RGB(0, 0, 0));
    // Picks the icon of the list by state: 0 normal, 1 hot, 2 pushed, 3 disabled. Disabled is
    // tested first and so wins over pushed, as ItemState can report both together.
    int n = (word & KEMSKIN_INACTIVE) ? 3 : (word & KEMSKIN_PUSHED) ? 2 : (word & KEMSKIN_HOT) ? 1 : 0;
    if (n == 3)
        ::SetTextColor(dc, RGB(255, 255, 255));
    if (m_list) {
        POINT at = {item->rcItem.left, item->rcItem.top};
        KemDrawIconImage(CDC::FromHandle(dc), at, m_list, n);
    }
    char caption[512];
    kem::WindowText(m_hWnd, caption, sizeof caption);
    DrawTextA(dc, caption, -1, &item->rcItem, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    RestoreDC(dc, saved);
}

BOOL CKemCustomButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PRINTCLIENT:
        kem::PrintOwnerDrawn(*this, (HDC)wParam);
        return kem::Answer(pResult, 0);
    default:
        // Unlike the push button, this one does not ask for the focus on a press; that is left to
        // CButton's default handling.
        if (kem::HoverButtonMessage(m_hWnd, m_hot, kem::kDialogKeys, message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    return CButton::OnWndMsg(message, wParam, lParam, pResult);
}

// --- tab button ----------------------------------------------------------------------------

CKemTabButton::CKemTabButton() : m_kemStyle(0), m_minWidth(0), m_check(0), m_pressed(0)
{
}

int CKemTabButton::MeasureWidth() const
{
    char caption[512] = {};
    if (m_hWnd)
        kem::WindowText(m_hWnd, caption, sizeof caption);
    // Total width allowed for both ends when there is no skin engine to ask.
    int ends = 32;
    if (CKemSkinEngine* e = KemGetSkinEngine())
        ends = e->GetTabButtonSize(0).cx + e->GetTabButtonSize(2).cx;
    return kem::MeasureCaption(caption, 12, 0, true).cx + ends;
}

BOOL CKemTabButton::CreateKem(LPCSTR caption, CPoint pt, int width, CWnd* parent, UINT id, DWORD kemStyle, DWORD style)
{
    m_kemStyle = kemStyle;
    m_minWidth = width;
    RECT r = {pt.x, pt.y, pt.x + width, pt.y + TabHeight()};
    if (!Create(caption, style, r, parent, id))
        return FALSE;
    if (m_kemStyle & KEMBS_AUTOSIZE)
        Resize(m_hWnd, std::max(width, MeasureWidth()), TabHeight());
    ResetRgn();
    return TRUE;
}

// Reached through BM_SETCHECK and by direct calls. Setting the same state again returns at once,
// without repainting or touching the style.
void CKemTabButton::SetCheck(int state)
{
    if (state == m_check)
        return;
    m_check = state;
    if (!m_hWnd)
        return;
    // The tab stop moves with the check: a checked tab gains WS_TABSTOP and an unchecked one loses
    // it, so the Tab key enters the row at the checked tab.
    LONG_PTR style = ::GetWindowLongPtrA(m_hWnd, GWL_STYLE);
    ::SetWindowLongPtrA(m_hWnd, GWL_STYLE, state ? (style | WS_TABSTOP) : (style & ~(LONG_PTR)WS_TABSTOP));
    // The region is drawn with the checked bit, so a new check state can mean a new outline, which
    // must be in place before the repaint.
    ResetRgn();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    ::UpdateWindow(m_hWnd);
}

BOOL CKemTabButton::AutoExpandProc()
{
    if (!::IsWindow(m_hWnd))
        return FALSE;
    int width = (m_kemStyle & KEMBS_AUTOSIZE) ? std::max(m_minWidth, MeasureWidth()) : WindowWidth(m_hWnd);
    Resize(m_hWnd, width, TabHeight());
    ResetRgn();
    return TRUE;
}

BOOL CKemTabButton::ResetRgn()
{
    KemSetWindowRgn(m_hWnd, DrawTabForRgn, (int)(m_kemStyle | (m_check ? KEMSKIN_CHECKED : 0)));
    return TRUE;
}

void CKemTabButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!e)
        return;
    kem::ComposeItem(item, true, [&](HDC dc, int w, int h) {
        bool focused = (item->itemState & ODS_FOCUS) != 0;
        DWORD word = m_kemStyle | (focused ? 0x8000 : 0) | (m_check ? KEMSKIN_CHECKED : 0);
        RECT all = {0, 0, w, h};
        e->DrawTabButton(CDC::FromHandle(dc), &all, word);
        CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
        if (font && font->GetSafeHandle())
            SelectObject(dc, font->GetSafeHandle());
        SetBkMode(dc, TRANSPARENT);
        // The skin's checked tab is light like the page it opens, so its caption
        // stays dark.
        ::SetTextColor(dc, RGB(0, 0, 0));
        char caption[512];
        kem::WindowText(m_hWnd, caption, sizeof caption);
        RECT text = {0, 0, 0, 0};
        DrawTextA(dc, caption, -1, &text, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        // The measured box starts at 0,0, so its right and bottom are the text's width and height.
        // A 40 by 12 caption on a 100 by 22 tab moves by 30 and 5 to 30,5,70,17, and the focus box
        // around it is 29,4,71,18.
        OffsetRect(&text, (w - text.right) / 2, (h - text.bottom) / 2);
        DrawTextA(dc, caption, -1, &text, DT_SINGLELINE | DT_NOPREFIX);
        if (focused && caption[0]) {
            ::SetTextColor(dc, RGB(0, 0, 0));
            InflateRect(&text, 1, 1);
            DrawFocusRect(dc, &text);
        }
    });
}

BOOL CKemTabButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // Check messages are answered from m_check before CButton sees them, because an owner-drawn
    // system button keeps no check state of its own.
    if (kem::CheckStateMessage(m_check, message, wParam, pResult, [this](int state) { SetCheck(state); }))
        return TRUE;
    switch (message) {
    case WM_PRINTCLIENT:
        kem::PrintOwnerDrawn(*this, (HDC)wParam);
        return kem::Answer(pResult, 0);
    case WM_LBUTTONDOWN:
        m_pressed = 1;
        break;
    case WM_LBUTTONUP:
        // Only a release inside the tab, after a press that began on it, selects the tab; dragging
        // off before letting go cancels it.
        if (kem::EndPress(m_hWnd, m_pressed, lParam))
            KemSelectInGroup(m_hWnd, FALSE);
        break;
    case WM_KEYUP:
        // Key releases are swallowed while a mouse press is pending, so Space cannot select the
        // tab in the middle of a click.
        if (m_pressed)
            return kem::Answer(pResult, 0);
        if (wParam == VK_SPACE)
            KemSelectInGroup(m_hWnd, FALSE);
        break;
    // The default handling runs first, so the tab really has the focus by the time BM_CLICK sends
    // it a press and a release, which pass through the cases above.
    case WM_SETFOCUS:
        // A tab reached by the keyboard becomes the checked one.
        *pResult = kem::BaseHandling<CButton>(this, message, wParam, lParam);
        ::SendMessageA(m_hWnd, BM_CLICK, 0, 0);
        // Going on to the call below would run the default focus handling a second time.
        return TRUE;
    default:
        break;
    }
    return CButton::OnWndMsg(message, wParam, lParam, pResult);
}

// --- image button --------------------------------------------------------------------------

CKemBitmapButton::CKemBitmapButton() : m_icon(nullptr), m_hot(0), m_pushOffset(0), m_focusFrame(1)
{
}

CKemBitmapButton::~CKemBitmapButton()
{
    KemFreeIconCopy(m_icon);
}

BOOL CKemBitmapButton::CreateKem(UINT cell, int x, int y, CWnd* parent, UINT id, DWORD style)
{
    // The short form takes a cell number in a strip of 24 by 24 images. It also makes the image
    // move by 2 pixels when pushed, which the other form leaves unchanged.
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_TOOLBTN", 24, 24}, (int)cell};
    m_pushOffset = 2;
    return CreateKem(&icon, x, y, parent, id, style);
}

BOOL CKemBitmapButton::CreateKem(const tagKemImageListIndex* icon, int x, int y, CWnd* parent, UINT id, DWORD style)
{
    KemFreeIconCopy(m_icon);
    m_icon = KemCopyIcon(icon);
    // Buttons made this way show no focus rectangle; the constructor's value of 1 would allow one.
    m_focusFrame = 0;
    SIZE s = m_icon ? KemGetImageListIconSize(&m_icon->list) : SIZE{0, 0};
    RECT r = {x, y, x + s.cx, y + s.cy};
    return Create("", style, r, parent, id);
}

void CKemBitmapButton::DrawBkGround(CDC* dc, const CRect& rect, const CPoint& origin)
{
    if (!dc)
        return;
    kem::ParentBackground(m_hWnd, dc->GetSafeHdc(), rect, origin);
}

void CKemBitmapButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    kem::ComposeItem(item, false, [&](HDC hdc, int w, int h) {
        // Image index: 0 normal, 1 hot, 2 pushed, 3 disabled. Disabled is tested before hover
        // here, whereas kem::ItemState lets hover hide it.
        int state;
        if (item->itemState & ODS_DISABLED)
            state = 3;
        else if (m_hot)
            state = kem::CursorOver(m_hWnd) ? 1 : 0;
        else
            state = (item->itemState & ODS_SELECTED) ? 2 : 0;
        CDC* dc = CDC::FromHandle(hdc);
        // The whole picture is covered by the background, which is why ComposeItem need not start
        // from the item's old pixels. The position in the parent lets a pattern continue without a
        // seam.
        DrawBkGround(dc, CRect(0, 0, w, h), CPoint(kem::PositionInParent(m_hWnd)));
        if (m_icon) {
            int o = state == 2 ? m_pushOffset : 0;
            KemDrawToolButtonImage(dc, o, o, &m_icon->list, m_icon->nIndex, state);
            if ((item->itemState & ODS_FOCUS) && m_focusFrame) {
                SIZE s = KemGetImageListIconSize(&m_icon->list);
                RECT f = {0, 0, s.cx, s.cy};
                DrawFocusRect(hdc, &f);
            }
        }
    });
}

BOOL CKemBitmapButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PRINTCLIENT:
        kem::PrintOwnerDrawn(*this, (HDC)wParam);
        return kem::Answer(pResult, 0);
    case WM_DESTROY:
        // The icon goes with the window, and the pointer is cleared so that the destructor does
        // not release the same copy again.
        KemFreeIconCopy(m_icon);
        m_icon = nullptr;
        break;
    default:
        if (kem::HoverButtonMessage(m_hWnd, m_hot, kem::kPressTakesFocus, message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    return CButton::OnWndMsg(message, wParam, lParam, pResult);
}
