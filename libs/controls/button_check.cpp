// Check boxes, radio buttons and the raised "bumpy" image buttons, with
// the group selection of radio-style buttons.
#include <kemuictl/buttons.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/dialog.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemuidrw.h>
#include "button_util.h"
#include "gdi_util.h"
#include "msg_util.h"

// Runs owner-drawn check boxes, radio buttons and bumpy image buttons, whose check state is kept
// in m_check and not by the system button. OnWndMsg first offers a message to the shared
// check-state helper, then handles what differs per class, and leaves the common hover, press and
// erase work to PressedButtonMessage. A release or the space bar changes the state, and most
// messages then go on to CButton. Radio and bumpy buttons select through KemSelectInGroup, which
// reaches the siblings by window messages, so a group may mix classes.
IMPLEMENT_DYNAMIC(CKemBaseRadioButton, CButton)

void KemSelectInGroup(HWND button, BOOL invalidate)
{
    // A button that is already checked is only set again; its siblings are neither cleared nor
    // repainted.
    if (::SendMessageA(button, BM_GETCHECK, 0, 0)) {
        ::SendMessageA(button, BM_SETCHECK, 1, 0);
        return;
    }
    HWND first = button;
    // Walks back through the siblings to the nearest one with WS_GROUP, the button itself
    // included. Without such a style the group starts at the first sibling.
    for (HWND w = button; w; w = ::GetWindow(w, GW_HWNDPREV)) {
        first = w;
        if (::GetWindowLongPtrA(w, GWL_STYLE) & WS_GROUP)
            break;
    }
    for (HWND w = first; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
        // The first window normally carries WS_GROUP itself, so only a later one ends the group.
        // With the style on A and D in the order A, B, C, D, selecting C clears A and B and stops
        // at D.
        if (w != first && (::GetWindowLongPtrA(w, GWL_STYLE) & WS_GROUP))
            break;
        if (w == button)
            continue;
        ::SendMessageA(w, BM_SETCHECK, 0, 0);
        if (invalidate)
            ::InvalidateRect(w, nullptr, TRUE);
    }
    ::SendMessageA(button, BM_SETCHECK, 1, 0);
}

namespace {

// WM_ERASEBKGND of the check, radio and bumpy buttons: the button is asked
// for its background (WM_KEM_DRAWBKGROUND) over its client area.
LRESULT EraseThroughBkGround(HWND button, HDC dc)
{
    RECT r;
    ::GetClientRect(button, &r);
    // The message goes to the button itself, not its parent, so each class decides in its own
    // OnWndMsg what lies behind it.
    tagKemBkGroundInfo info = {dc, r, {0, 0}};
    ::SendMessageA(button, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    return TRUE;
}

// What the check, radio and bumpy buttons answer alike: hover on moves; a
// press ends the hover, is remembered and repaints at once; losing the
// focus repaints; the background is erased through WM_KEM_DRAWBKGROUND.
// True with *result set when the message is answered here; false when it
// goes on to the default handling.
bool PressedButtonMessage(HWND button, BYTE& hot, int& pressed, UINT message, WPARAM wParam, LPARAM lParam,
                          LRESULT* result)
{
    switch (message) {
    case WM_MOUSEMOVE:
        kem::TrackHover(button, hot, lParam);
        // False keeps the message going to CButton, which still has to see moves and presses for
        // its own tracking; only erasing is answered completely here.
        return false;
    case WM_LBUTTONDOWN:
        kem::EndHover(button, hot);
        pressed = 1;
        ::InvalidateRect(button, nullptr, TRUE);
        ::UpdateWindow(button);
        return false;
    case WM_KILLFOCUS:
        ::InvalidateRect(button, nullptr, TRUE);
        return false;
    case WM_ERASEBKGND:
        return kem::Answer(result, EraseThroughBkGround(button, (HDC)wParam));
    default:
        return false;
    }
}

}  // namespace

// --- check and radio buttons ---------------------------------------------------------------

CKemBaseRadioButton::CKemBaseRadioButton() : m_hot(0), m_check(0), m_pressed(0), m_kemStyle(0)
{
}

BOOL CKemBaseRadioButton::CreateKem(LPCSTR caption, const RECT& rect, CWnd* parent, UINT id, DWORD kemStyle,
                                    DWORD style)
{
    // Style bits are added to those already held, so bits set before creation stay in force.
    m_kemStyle |= kemStyle;
    RECT r = rect;
    // With KEMBS_AUTOSIZE only the left and top of rect count. A caption measuring 50 by 14 beside
    // the 16 by 16 default mark gives a width of 50 + 16 + 4 = 70 and a height of 16.
    if (m_kemStyle & KEMBS_AUTOSIZE) {
        SIZE text = kem::MeasureCaption(caption, 12, 0);
        SIZE mark = {16, 16};
        if (CKemSkinEngine* e = KemGetSkinEngine())
            mark = e->GetCheckMarkSize(0);
        r.right = r.left + text.cx + mark.cx + 4;
        r.bottom = r.top + std::max(text.cy, mark.cy);
    }
    return Create(caption, style, r, parent, id);
}

void CKemBaseRadioButton::SetCheck(int state)
{
    kem::StoreCheck(m_hWnd, m_check, state);
}

BOOL CKemBaseRadioButton::AddStyle(DWORD style)
{
    return kem::OrWindowStyle(m_hWnd, style);
}

void CKemBaseRadioButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    HDC dc = item->hDC;
    int saved = SaveDC(dc);
    DWORD word = kem::ItemState(item, m_hot) | (m_check ? KEMSKIN_CHECKED : 0) | m_kemStyle;
    char caption[512];
    kem::WindowText(m_hWnd, caption, sizeof caption);
    KemDrawRadioButton(dc, &item->rcItem, caption, word);
    // The saved state comes back before the focus rectangle, so colours or modes changed while
    // drawing the button do not affect it. The rectangle is left out while the button is held
    // down.
    RestoreDC(dc, saved);
    if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_SELECTED))
        DrawFocusRect(dc, &item->rcItem);
}

BOOL CKemBaseRadioButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The low four bits of the style hold the kind of button; the rest are flags such as
    // KEMBS_AUTOSIZE.
    bool radio = (m_kemStyle & 0xF) == KEMBS_RADIO;
    if (kem::CheckStateMessage(m_check, message, wParam, pResult, [this](int state) { SetCheck(state); }))
        return TRUE;
    switch (message) {
    case WM_PRINTCLIENT:
        // The background first, as erasing gives it on the screen.
        EraseThroughBkGround(m_hWnd, (HDC)wParam);
        kem::PrintOwnerDrawn(*this, (HDC)wParam);
        return kem::Answer(pResult, 0);
    case WM_LBUTTONDBLCLK:
        // Windows sends this in place of the second WM_LBUTTONDOWN, so the press handling does not
        // run for it. A check box toggles here at once; a radio button has nothing to toggle.
        kem::EndHover(m_hWnd, m_hot);
        if (!radio)
            SetCheck(!m_check);
        break;
    case WM_LBUTTONUP:
        // The state changes before CButton handles the release and notifies the parent, so a click
        // handler in the parent already reads the new state.
        if (kem::EndPress(m_hWnd, m_pressed, lParam))
            Choose(radio);
        break;
    case WM_KEYUP:
        // While a mouse press on a radio button is remembered, key releases are swallowed: they
        // neither select the button nor reach CButton.
        if (radio && m_pressed)
            return kem::Answer(pResult, 0);
        if (wParam == VK_SPACE)
            Choose(radio);
        break;
    case WM_KEM_DRAWBKGROUND:
        // Erasing and WM_PRINTCLIENT both arrive here through EraseThroughBkGround, and the
        // request is forwarded from this button.
        return kem::Answer(pResult, KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1));
    default:
        if (PressedButtonMessage(m_hWnd, m_hot, m_pressed, message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    return CButton::OnWndMsg(message, wParam, lParam, pResult);
}

// A click or the space bar: a radio button selects itself in its group, a
// check box toggles.
void CKemBaseRadioButton::Choose(bool radio)
{
    // Choosing a radio button never clears it; only choosing another one in the group does.
    if (radio)
        KemSelectInGroup(m_hWnd, TRUE);
    else
        SetCheck(!m_check);
}

// --- bumpy button --------------------------------------------------------------------------

CKemBumpyButton::CKemBumpyButton()
    : m_hot(0), m_check(0), m_pushOffset(0), m_pressed(0), m_image(nullptr), m_mask(nullptr), m_icon()
{
}

CKemBumpyButton::~CKemBumpyButton()
{
    // The button owns both bitmaps and the image list name; the CreateKem forms release the old
    // ones before taking new ones.
    if (m_image)
        DeleteObject(m_image);
    if (m_mask)
        DeleteObject(m_mask);
    KemFreeImageListName(&m_icon.list);
}

BOOL CKemBumpyButton::CreateAt(LPCSTR caption, CPoint pt, CWnd* parent, UINT id, DWORD style)
{
    SIZE s = {28, 20};
    if (CKemSkinEngine* e = KemGetSkinEngine())
        s = e->GetBumpyButtonSize();
    RECT r = {pt.x, pt.y, pt.x + s.cx, pt.y + s.cy};
    return Create(caption, style, r, parent, id);
}

BOOL CKemBumpyButton::CreateKem(const tagKemImageListIndex* icon, LPCSTR caption, CPoint pt, CWnd* parent, UINT id,
                                DWORD style)
{
    KemFreeImageListName(&m_icon.list);
    // The assignment brings nIndex along, and the list part is then filled by KemCopyImageList.
    // The old name is already freed, so icon must not point at this button's own m_icon.
    m_icon = icon ? *icon : tagKemImageListIndex{};
    KemCopyImageList(&m_icon.list, icon ? &icon->list : nullptr);
    return CreateAt(caption, pt, parent, id, style);
}

BOOL CKemBumpyButton::CreateKem(HINSTANCE, LPCSTR image, LPCSTR mask, LPCSTR caption, CPoint pt, CWnd* parent,
                                UINT id, DWORD style)
{
    if (m_image)
        DeleteObject(m_image);
    if (m_mask)
        DeleteObject(m_mask);
    m_image = KemLoadBitmap(image, LR_CREATEDIBSECTION);
    m_mask = KemLoadBitmap(mask, LR_CREATEDIBSECTION);
    return CreateAt(caption, pt, parent, id, style);
}

int CKemBumpyButton::SetPushOffset(int pixels)
{
    int old = m_pushOffset;
    m_pushOffset = pixels;
    return old;
}

void CKemBumpyButton::SetCheck(int state)
{
    kem::StoreCheck(m_hWnd, m_check, state);
}

BOOL CKemBumpyButton::AddStyle(DWORD style)
{
    return kem::OrWindowStyle(m_hWnd, style);
}

void CKemBumpyButton::DrawItem(LPDRAWITEMSTRUCT item)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!e)
        return;
    kem::ComposeItem(item, false, [&](HDC hdc, int w, int h) {
        // While m_hot is set the held-down state is not looked at, which is why a press has to end
        // the hover before the repaint. The cursor is checked again, so a hover whose cursor has
        // left is not drawn as hot.
        DWORD word = m_hot ? (kem::CursorOver(m_hWnd) ? KEMSKIN_HOT : 0)
                           : ((item->itemState & ODS_SELECTED) ? KEMSKIN_PUSHED : 0);
        if (m_check)
            word |= KEMSKIN_CHECKED;
        RECT all = {0, 0, w, h};
        kem::ParentBackground(m_hWnd, hdc, all, kem::PositionInParent(m_hWnd));
        CDC* dc = CDC::FromHandle(hdc);
        e->DrawBumpyButton(dc, 0, 0, word);
        // Only a checked button moves its picture, by the same amount right and down. With a width
        // of 28, an icon 16 wide and an offset of 1, x is (28 - 16) / 2 + 1 = 7.
        int shift = m_check ? m_pushOffset : 0;
        // An image list icon takes precedence over the bitmaps, which are drawn only when both
        // picture and mask loaded.
        if (m_icon.list.lpszName) {
            SIZE cell = KemGetImageListIconSize(&m_icon.list);
            KemDrawToolButtonImage(dc, (w - cell.cx) / 2 + shift, (h - cell.cy) / 2 + shift, &m_icon.list,
                                   m_icon.nIndex, 0);
        } else if (m_image && m_mask) {
            BITMAP bm = {};
            GetObjectA(m_image, sizeof bm, &bm);
            KemBitBltMask(hdc, (w - bm.bmWidth) / 2 + shift, (h - bm.bmHeight) / 2 + shift, m_image, m_mask);
        }
    });
}

BOOL CKemBumpyButton::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (kem::CheckStateMessage(m_check, message, wParam, pResult, [this](int state) { SetCheck(state); }))
        return TRUE;
    switch (message) {
    case WM_PRINTCLIENT:
        kem::PrintOwnerDrawn(*this, (HDC)wParam);   // the face covers the whole cell
        return kem::Answer(pResult, 0);
    case WM_LBUTTONDBLCLK:
        // A double click is a second press.
        PressedButtonMessage(m_hWnd, m_hot, m_pressed, WM_LBUTTONDOWN, wParam, lParam, pResult);
        // CButton is given WM_LBUTTONDOWN as well, so it treats the second click as a press and
        // not as a double click. The shared handler has only recorded and repainted it.
        return kem::Answer(pResult, kem::BaseHandling<CButton>(this, WM_LBUTTONDOWN, wParam, lParam));
    case WM_LBUTTONUP:
        // This button has no toggle: releasing it when already checked leaves it checked, and
        // another button of the group must be chosen to raise it.
        if (kem::EndPress(m_hWnd, m_pressed, lParam))
            KemSelectInGroup(m_hWnd, TRUE);
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE)
            KemSelectInGroup(m_hWnd, TRUE);
        break;
    case WM_KEM_DRAWBKGROUND:
        // Nothing is drawn for an erase request; DrawItem lays the parent's background under the
        // face itself.
        return kem::Answer(pResult, -1);   // the face covers the whole cell
    default:
        if (PressedButtonMessage(m_hWnd, m_hot, m_pressed, message, wParam, lParam, pResult))
            return TRUE;
        break;
    }
    return CButton::OnWndMsg(message, wParam, lParam, pResult);
}
