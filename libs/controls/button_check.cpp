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

IMPLEMENT_DYNAMIC(CKemBaseRadioButton, CButton)

void KemSelectInGroup(HWND button, BOOL invalidate)
{
    if (::SendMessageA(button, BM_GETCHECK, 0, 0)) {
        ::SendMessageA(button, BM_SETCHECK, 1, 0);
        return;
    }
    HWND first = button;
    for (HWND w = button; w; w = ::GetWindow(w, GW_HWNDPREV)) {
        first = w;
        if (::GetWindowLongPtrA(w, GWL_STYLE) & WS_GROUP)
            break;
    }
    for (HWND w = first; w; w = ::GetWindow(w, GW_HWNDNEXT)) {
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

bool InClient(HWND hwnd, LPARAM lParam)
{
    POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
    RECT r;
    ::GetClientRect(hwnd, &r);
    return PtInRect(&r, pt) != 0;
}

}  // namespace

// --- check and radio buttons ---------------------------------------------------------------

CKemBaseRadioButton::CKemBaseRadioButton() : m_hot(0), m_check(0), m_pressed(0), m_kemStyle(0)
{
}

BOOL CKemBaseRadioButton::CreateKem(LPCSTR caption, const RECT& rect, CWnd* parent, UINT id, DWORD kemStyle,
                                    DWORD style)
{
    m_kemStyle |= kemStyle;
    RECT r = rect;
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
    RestoreDC(dc, saved);
    if ((item->itemState & ODS_FOCUS) && !(item->itemState & ODS_SELECTED))
        DrawFocusRect(dc, &item->rcItem);
}

LRESULT CKemBaseRadioButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    bool radio = (m_kemStyle & 0xF) == KEMBS_RADIO;
    switch (message) {
    case BM_SETCHECK:
        SetCheck((int)wParam);
        return 0;
    case BM_GETCHECK:
        return m_check;
    case WM_MOUSEMOVE:
        kem::TrackHover(m_hWnd, m_hot, lParam);
        break;
    case WM_LBUTTONDOWN:
        kem::EndHover(m_hWnd, m_hot);
        m_pressed = 1;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
        break;
    case WM_LBUTTONDBLCLK:
        kem::EndHover(m_hWnd, m_hot);
        if (!radio)
            SetCheck(!m_check);
        break;
    case WM_LBUTTONUP:
        if (m_pressed) {
            m_pressed = 0;
            if (InClient(m_hWnd, lParam)) {
                if (radio)
                    KemSelectInGroup(m_hWnd, TRUE);
                else
                    SetCheck(!m_check);
            }
        }
        break;
    case WM_KEYUP:
        if (radio && m_pressed)
            return 0;
        if (wParam == VK_SPACE) {
            if (radio)
                KemSelectInGroup(m_hWnd, TRUE);
            else
                SetCheck(!m_check);
        }
        break;
    case WM_KILLFOCUS:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        tagKemBkGroundInfo info = {(HDC)wParam, r, {0, 0}};
        ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
        return TRUE;
    }
    case WM_KEM_DRAWBKGROUND:
        return KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1);
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}

// --- bumpy button --------------------------------------------------------------------------

CKemBumpyButton::CKemBumpyButton()
    : m_hot(0), m_check(0), m_pushOffset(0), m_pressed(0), m_image(nullptr), m_mask(nullptr), m_icon()
{
}

CKemBumpyButton::~CKemBumpyButton()
{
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
    int w = item->rcItem.right - item->rcItem.left, h = item->rcItem.bottom - item->rcItem.top;
    CKemSkinEngine* e = KemGetSkinEngine();
    if (w <= 0 || h <= 0 || !e)
        return;
    kem::Offscreen off(w, h, item->hDC);
    if (!off.ok())
        return;
    DWORD word = m_hot ? (kem::CursorOver(m_hWnd) ? KEMSKIN_HOT : 0)
                       : ((item->itemState & ODS_SELECTED) ? KEMSKIN_PUSHED : 0);
    if (m_check)
        word |= KEMSKIN_CHECKED;
    RECT all = {0, 0, w, h};
    POINT origin = {0, 0};
    ::MapWindowPoints(m_hWnd, ::GetParent(m_hWnd), &origin, 1);
    kem::ParentBackground(m_hWnd, off.dc(), all, origin);
    CDC* dc = CDC::FromHandle(off.dc());
    e->DrawBumpyButton(dc, 0, 0, word);
    int shift = m_check ? m_pushOffset : 0;
    if (m_icon.list.lpszName) {
        SIZE cell = KemGetImageListIconSize(&m_icon.list);
        KemDrawToolButtonImage(dc, (w - cell.cx) / 2 + shift, (h - cell.cy) / 2 + shift, &m_icon.list, m_icon.nIndex, 0);
    } else if (m_image && m_mask) {
        BITMAP bm = {};
        GetObjectA(m_image, sizeof bm, &bm);
        KemBitBltMask(off.dc(), (w - bm.bmWidth) / 2 + shift, (h - bm.bmHeight) / 2 + shift, m_image, m_mask);
    }
    BitBlt(item->hDC, item->rcItem.left, item->rcItem.top, w, h, off.dc(), 0, 0, SRCCOPY);
}

LRESULT CKemBumpyButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_SETCHECK:
        SetCheck((int)wParam);
        return 0;
    case BM_GETCHECK:
        return m_check;
    case WM_MOUSEMOVE:
        kem::TrackHover(m_hWnd, m_hot, lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        kem::EndHover(m_hWnd, m_hot);
        m_pressed = 1;
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        ::UpdateWindow(m_hWnd);
        if (message == WM_LBUTTONDBLCLK)
            return CButton::WindowProc(WM_LBUTTONDOWN, wParam, lParam);
        break;
    case WM_LBUTTONUP:
        if (m_pressed) {
            m_pressed = 0;
            if (InClient(m_hWnd, lParam))
                KemSelectInGroup(m_hWnd, TRUE);
        }
        break;
    case WM_KEYUP:
        if (wParam == VK_SPACE)
            KemSelectInGroup(m_hWnd, TRUE);
        break;
    case WM_KILLFOCUS:
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
        break;
    case WM_ERASEBKGND: {
        RECT r;
        ::GetClientRect(m_hWnd, &r);
        tagKemBkGroundInfo info = {(HDC)wParam, r, {0, 0}};
        ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
        return TRUE;
    }
    case WM_KEM_DRAWBKGROUND:
        return -1;   // the face covers the whole cell
    default:
        break;
    }
    return CButton::WindowProc(message, wParam, lParam);
}
