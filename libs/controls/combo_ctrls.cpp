// The drop-down face and the two controls on it: the combo box and the
// colour chooser.
#include <kemuictl/combo.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemlwapi.h>
#include "button_util.h"
#include "dropdown_util.h"
#include "library_internal.h"
#include "msg_util.h"

// --- the face ------------------------------------------------------------------------------

CKemDropDownCtrlWnd::CKemDropDownCtrlWnd() : CKemDrawFrame(this), m_faceColor(0xFFFFFF), m_hot(0), m_pressed(0)
{
    SetFrameStyle(KEMFS_EDITFACE | KEMFS_DROPBUTTON);
    SetInternalColor(0xFFFFFF);
}

CKemDropDownCtrlWnd::~CKemDropDownCtrlWnd()
{
}

BOOL CKemDropDownCtrlWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

// The height is fixed at 22 pixels. The class that GetWndClassName names must be registered before
// CreateEx can use it; if that fails, no window is made.
BOOL CKemDropDownCtrlWnd::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    LPCSTR name = GetWndClassName();
    if (!KemRegisterCtrlClass(name))
        return FALSE;
    return CreateEx(0, name, nullptr, style, CRect(x, y, x + width, y + 22), parent, id);
}

BOOL CKemDropDownCtrlWnd::AddStyle(DWORD style)
{
    return kem::OrWindowStyle(m_hWnd, style);
}

BOOL CKemDropDownCtrlWnd::ButtonHitTest(POINT screen) const
{
    return kem::OnDropButton(m_hWnd, screen);
}

// Pressed wins over hot, so a held button keeps its pressed look while the mouse is on it.
void CKemDropDownCtrlWnd::DrawDropButtonState()
{
    kem::DrawDropButton(m_hWnd, nullptr, m_pressed ? 2 : m_hot ? 1 : 0, m_innerColor);
}

void CKemDropDownCtrlWnd::NotifySelChange()
{
    kem::NotifySelChange(m_hWnd);
}

// The frame part's filter around the dispatch: shown bars see each message
// first.
LRESULT CKemDropDownCtrlWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(message, wParam, lParam, [&] { return CWnd::WindowProc(message, wParam, lParam); });
}

// FrameNonClient gets each message before the switch. A case that breaks lets CWnd handle the
// message too, one that returns ends it there. ShowDropDown, IsPopupVisible, FaceKey and PaintFace
// are where the combo box and the colour chooser differ.
BOOL CKemDropDownCtrlWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (kem::FrameNonClient(this, message, lParam, pResult))
        return TRUE;
    switch (message) {
    case WM_NCHITTEST: {
        // The casts to short keep the sign, since screen coordinates are negative on a monitor
        // left of or above the main one. Answering HTCLIENT makes presses on the button arrive as
        // WM_LBUTTONDOWN instead of a non-client message.
        POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        if (ButtonHitTest(pt))
            return kem::Answer(pResult, HTCLIENT);
        break;
    }
    case WM_ERASEBKGND:
        return kem::Answer(pResult, 1);
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return kem::PaintMessage(m_hWnd, message, wParam, pResult, [this](HDC dc, const RECT&) {
            RECT c;   // the face is drawn whole
            ::GetClientRect(m_hWnd, &c);
            PaintFace(dc, c);
        });
    case WM_LBUTTONDOWN:
        ::SetFocus(m_hWnd);
        // With the list open the press is swallowed: nothing opens again and the button is not
        // shown pressed.
        if (IsPopupVisible())
            return kem::Answer(pResult, 0);
        ShowDropDown();
        // A press anywhere on the face opens the list, but only one on the button itself shows it
        // pressed.
        if (ButtonHitTest(kem::ScreenPoint(m_hWnd, lParam)))
            kem::PressDropButton(m_hWnd, m_hot, m_pressed, m_innerColor);
        return kem::Answer(pResult, 0);
    case WM_MOUSEMOVE:
        kem::TrackDropButton(m_hWnd, m_hot, m_pressed, lParam, m_innerColor);
        return kem::Answer(pResult, 0);
    case WM_LBUTTONUP:
        kem::ReleaseDropButton(m_hWnd, m_hot, m_pressed, m_innerColor);
        return kem::Answer(pResult, 0);
    // Capture can be lost without a WM_LBUTTONUP, and the button must not stay pressed then.
    case WM_CAPTURECHANGED:
        m_pressed = 0;
        break;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam is set while Alt is held, so this is Alt+Down.
        if (wParam == VK_DOWN && (lParam & (1 << 29))) {
            ShowDropDown();
            return kem::Answer(pResult, 0);
        }
        break;
    case WM_KEYDOWN:
        FaceKey((UINT)wParam);
        break;
    case WM_GETDLGCODE:
        // In a dialog the arrow keys would otherwise move the focus and not reach FaceKey.
        return kem::Answer(pResult, kem::BaseHandling<CWnd>(this, message, wParam, lParam) | DLGC_WANTARROWS);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    case WM_ENABLE:
        // The date field and colour chooser faces change with the state.
        *pResult = kem::BaseHandling<CWnd>(this, message, wParam, lParam);
        DrawNonClient();
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        return TRUE;
    case WM_KEM_CREATECLIPRGN:
        return kem::Answer(pResult, CreateClipRgn((HRGN*)lParam));
    case WM_KEM_DRAWBKGROUND:
        return kem::Answer(pResult, KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, m_innerColor));
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}

// --- combo box -----------------------------------------------------------------------------

CKemComboBox::CKemComboBox() : CKemBaseComboBox(this)
{
}

LPCSTR CKemComboBox::GetWndClassName() const
{
    return "KemComboBox";
}

BOOL CKemComboBox::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    return CKemDropDownCtrlWnd::CreateKem(x, y, width, parent, id, style);
}

BOOL CKemComboBox::CreateKem(int x, int y, int width, int dropHeight, CWnd* parent, UINT id, DWORD style)
{
    // A limit of 0 or less means none of its own: CKemBaseComboBox::ShowDropDown then uses the
    // height of the work area.
    m_maxDropHeight = dropHeight;
    return CKemDropDownCtrlWnd::CreateKem(x, y, width, parent, id, style);
}

void CKemComboBox::ShowDropDown()
{
    CKemBaseComboBox::ShowDropDown();
}

BOOL CKemComboBox::IsPopupVisible() const
{
    return CKemBaseComboBox::IsPopupVisible();
}

BOOL CKemComboBox::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // Code 1 from the popup's window is passed on as a selection change. The index is not set
    // here, so the list must have stored it before it sends the command.
    if ((HWND)lParam == m_list->GetSafeHwnd() && HIWORD(wParam) == 1)
        NotifySelChange();
    return CWnd::OnCommand(wParam, lParam);
}

// NavigateKey works out the new index from the current one and the key. The same index, or one
// that SetCurSel refuses, ends the method, so a key that changes nothing sends no notice.
// SetCurSel sends none itself, which is why it follows here.
BOOL CKemComboBox::FaceKey(UINT key)
{
    int current = GetCurSel();
    int next = m_list->NavigateKey(current, key);
    if (next == current || SetCurSel(next) < 0)
        return FALSE;
    NotifySelChange();
    return TRUE;
}

void CKemComboBox::PaintFace(HDC dc, const RECT& client)
{
    HBRUSH face = CreateSolidBrush(m_faceColor);
    FillRect(dc, &client, face);
    DeleteObject(face);
    // With nothing selected only the face colour is painted.
    const tagKemComboItem* item = m_list->Item(GetCurSel());
    if (!item)
        return;
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HGDIOBJ old = SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    TEXTMETRICA tm = {};
    GetTextMetricsA(dc, &tm);
    HIMAGELIST images = m_list->m_imageList;
    bool hasImage = images && (item->mask & (CBEIF_IMAGE | CBEIF_SELECTEDIMAGE));
    int iw = 0, ih = 0;
    if (images)
        ImageList_GetIconSize(images, &iw, &ih);
    // Text starts 4 pixels past the image's width, so at 20 for an image 16 wide, or at 2 without
    // one. It is centred by height: text 14 high in a client 18 high starts at y = 2.
    int x = hasImage ? iw + 4 : 2;
    int y = (client.bottom - tm.tmHeight) / 2;
    int image = (item->mask & CBEIF_SELECTEDIMAGE) ? item->selectedImage : item->image;
    bool focused = ::GetFocus() == m_hWnd;
    SetBkMode(dc, TRANSPARENT);
    if (focused) {
        if (hasImage)
            ImageList_Draw(images, image, dc, 1, (client.bottom - ih) / 2, ILD_SELECTED);
        if (item->text) {
            SIZE s = {};
            GetTextExtentPoint32A(dc, item->text, (int)strlen(item->text), &s);
            RECT box = {x - 2, y - 1, x + s.cx + 2, y + tm.tmHeight + 1};
            // A COLORREF keeps blue in its highest colour byte, so this is dark blue, not dark
            // red.
            HBRUSH fill = CreateSolidBrush(0x800000);
            FillRect(dc, &box, fill);
            DeleteObject(fill);
            ::SetTextColor(dc, RGB(255, 255, 255));
            TextOutA(dc, x, y, item->text, (int)strlen(item->text));
            DrawFocusRect(dc, &box);
        }
    } else {
        if (images && (item->mask & CBEIF_IMAGE))
            ImageList_Draw(images, image, dc, 1, (client.bottom - ih) / 2, ILD_NORMAL);
        if (item->text) {
            ::SetTextColor(dc, RGB(0, 0, 0));
            TextOutA(dc, x, y, item->text, (int)strlen(item->text));
        }
    }
    // Gives the DC its former font back; the one from KemGetFont is only deselected here, not
    // deleted.
    SelectObject(dc, old);
}

// --- colour chooser ------------------------------------------------------------------------

const COLORREF CKemColorCtrl::m_crDefaultPalette[16] = {
    0x000000, 0xFFFFFF, 0xC8C8C8, 0x969696, 0xA6F4F9, 0x00B4EF, 0x147CF2, 0x94ECB7,
    0x03B331, 0x2F6802, 0xF9D3CA, 0xE49940, 0xFA0101, 0xECD4FA, 0xC474F2, 0x0101FA,
};

CKemColorCtrl::CKemColorCtrl() : m_colors(new CKemPopupColorListBox(this))
{
}

CKemColorCtrl::~CKemColorCtrl()
{
    // The window goes first, because messages sent while it is destroyed can still reach methods
    // that use m_colors.
    if (m_hWnd)
        DestroyWindow();
    delete m_colors;
}

LPCSTR CKemColorCtrl::GetWndClassName() const
{
    return "KemColorCtrl";
}

void CKemColorCtrl::AddColor(COLORREF colour)
{
    // A colour is an item without text whose data holds the COLORREF; GetColor reads it back from
    // there.
    tagKemComboItem item = {CBEIF_LPARAM, nullptr, 0, 0, 0, (LPARAM)colour};
    m_colors->Insert(m_colors->GetCount(), item);
}

void CKemColorCtrl::AddDefaultColor()
{
    for (COLORREF c : m_crDefaultPalette)
        AddColor(c);
}

// An index without an item gives 0, which is also black; compare with GetCount to tell the two
// apart.
COLORREF CKemColorCtrl::GetColor(int i) const
{
    const tagKemComboItem* item = m_colors->Item(i);
    return item ? (COLORREF)item->data : 0;
}

int CKemColorCtrl::GetCount() const
{
    return m_colors->GetCount();
}

int CKemColorCtrl::GetCurSel() const
{
    return m_colors->m_selected;
}

// An index out of range returns -1 and leaves the selection alone, so this cannot be used to clear
// it. InvalidateRect only queues the repaint, which therefore shows the index stored after it.
int CKemColorCtrl::SetCurSel(int i)
{
    if (i < 0 || i >= GetCount())
        return -1;
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
    m_colors->m_selected = i;
    return i;
}

BOOL CKemColorCtrl::IsPopupVisible() const
{
    return m_colors->GetSafeHwnd() != nullptr;
}

void CKemColorCtrl::ShowDropDown()
{
    if (IsPopupVisible())
        return;
    // Each row takes 18 pixels, so the 16 default colours need 16 * 18 + 1 = 289 plus the borders;
    // an empty list gets 27.
    int wanted = GetCount() ? GetCount() * 18 + m_colors->BorderTop() + m_colors->BorderBottom() + 1 : 27;
    RECT work = {0, 0, 1024, 768};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    RECT w;
    ::GetWindowRect(m_hWnd, &w);
    // Hangs from the control's lower edge, 24 pixels narrower than the control and at most as high
    // as the work area.
    RECT r = {w.left, w.bottom, w.right - 24, w.bottom + std::min(wanted, (int)(work.bottom - work.top))};
    m_colors->ShowPopup(r, WS_POPUP | WS_VISIBLE);
}

BOOL CKemColorCtrl::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if ((HWND)lParam == m_colors->GetSafeHwnd() && HIWORD(wParam) == 1)
        NotifySelChange();
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CKemColorCtrl::FaceKey(UINT key)
{
    int current = GetCurSel();
    int next = m_colors->NavigateKey(current, key);
    if (next == current || SetCurSel(next) < 0)
        return FALSE;
    NotifySelChange();
    ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return TRUE;
}

void CKemColorCtrl::PaintFace(HDC dc, const RECT& client)
{
    FillRect(dc, &client, (HBRUSH)GetStockObject(WHITE_BRUSH));
    // White stays visible for 2 pixels above and below the swatch and 6 at its right. Without
    // colours or without a selection the swatch is black, as GetColor then gives 0.
    RECT swatch = {client.left, client.top + 2, client.right - 6, client.bottom - 2};
    HBRUSH fill = CreateSolidBrush(GetCount() ? GetColor(GetCurSel()) : 0);
    FillRect(dc, &swatch, fill);
    DeleteObject(fill);
}
