// CKemComboEdit: a skinned edit for typing with a drop button that opens
// the combo boxes' item list; a chosen item's text goes into the edit.
#include <kemuictl/comboedit.h>
#include "dropdown_util.h"
#include "msg_util.h"

// Joins an edit control with the shared combo list, so that text can be typed or chosen. Messages
// that concern the drop button are taken in OnWndMsg and the rest go on to CKemEdit, which keeps
// typing and text selection working. The button opens the popup list; the list reports a choice
// through OnCommand, which copies the item's text into the window and then tells the parent. m_hot
// and m_pressed hold the button's state between mouse messages and are handed to the kem button
// helpers.
CKemComboEdit::CKemComboEdit() : CKemBaseComboBox(this), m_pressed(0), m_hot(0)
{
}

CKemComboEdit::~CKemComboEdit()
{
    // Destroyed here, while messages still reach this class's own handlers and its members exist.
    if (m_hWnd)
        DestroyWindow();
}

LPCSTR CKemComboEdit::GetWndClassName() const
{
    return "KemComboEdit";
}

void CKemComboEdit::_KemInitialize()
{
    SetFrameStyle(KEMFS_EDITFACE | KEMFS_DROPBUTTON);
    SetInternalColor(0xFFFFFF);
    CentreTextLine();
}

BOOL CKemComboEdit::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    return CKemEdit::CreateKem(x, y, width, parent, id, style);
}

BOOL CKemComboEdit::CreateKem(int x, int y, int width, int dropHeight, CWnd* parent, UINT id, DWORD style)
{
    m_maxDropHeight = dropHeight;
    return CKemEdit::CreateKem(x, y, width, parent, id, style);
}

void CKemComboEdit::ShowSelectedText()
{
    // An item without text leaves what was typed in place.
    const tagKemComboItem* item = m_list->Item(GetCurSel());
    if (m_hWnd && item && item->text)
        ::SetWindowTextA(m_hWnd, item->text);
}

int CKemComboEdit::SetCurSel(int i)
{
    // The edit's text follows only when the index was accepted; a refused one changes neither
    // selection nor text.
    int result = CKemBaseComboBox::SetCurSel(i);
    if (result >= 0)
        ShowSelectedText();
    return result;
}

BOOL CKemComboEdit::ButtonHitTest(CPoint screen) const
{
    return kem::OnDropButton(m_hWnd, screen);
}

void CKemComboEdit::DrawButton(CDC* pDC, DWORD state)
{
    kem::DrawDropButton(m_hWnd, pDC ? pDC->GetSafeHdc() : nullptr, state, m_innerColor);
}

void CKemComboEdit::ShowDropDown()
{
    CKemBaseComboBox::ShowDropDown();
}

BOOL CKemComboEdit::IsPopupVisible() const
{
    return CKemBaseComboBox::IsPopupVisible();
}

BOOL CKemComboEdit::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if ((HWND)lParam == m_list->GetSafeHwnd() && HIWORD(wParam) == 1) {
        // The text is set before the notice goes out, so a parent that reads the window in its
        // handler gets the chosen item's text.
        ShowSelectedText();
        kem::NotifySelChange(m_hWnd);
    }
    return CKemEdit::OnCommand(wParam, lParam);
}

BOOL CKemComboEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_NCHITTEST: {
        POINT pt = {(short)LOWORD(lParam), (short)HIWORD(lParam)};
        if (ButtonHitTest(pt))
            return kem::Answer(pResult, HTCLIENT);
        break;
    }
    case WM_SETCURSOR: {
        POINT pt;
        // The button answers as client area, where the edit would show its text cursor, so the
        // arrow is set here and TRUE stops further handling.
        if ((HWND)wParam == m_hWnd && LOWORD(lParam) == HTCLIENT && ::GetCursorPos(&pt) && ButtonHitTest(pt)) {
            ::SetCursor(::LoadCursor(nullptr, IDC_ARROW));
            return kem::Answer(pResult, TRUE);
        }
        break;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        // Presses beside the button select text in the edit.
        if (!ButtonHitTest(kem::ScreenPoint(m_hWnd, lParam)))
            break;
        ::SetFocus(m_hWnd);
        if (!IsPopupVisible()) {   // else this click closed the list
            ShowDropDown();
            kem::PressDropButton(m_hWnd, m_hot, m_pressed, m_innerColor);
        }
        return kem::Answer(pResult, 0);
    case WM_MOUSEMOVE:
        // A drag that began in the text belongs to the edit.
        if ((wParam & MK_LBUTTON) && !m_pressed && !m_hot)
            break;
        kem::TrackDropButton(m_hWnd, m_hot, m_pressed, lParam, m_innerColor);
        // Over the button, or while it is held, the edit must not see the move, or it could take
        // it for a text selection.
        if (m_hot || m_pressed)
            return kem::Answer(pResult, 0);
        break;
    case WM_LBUTTONUP:
        if (kem::ReleaseDropButton(m_hWnd, m_hot, m_pressed, m_innerColor))
            return kem::Answer(pResult, 0);
        break;
    case WM_CAPTURECHANGED:
        m_pressed = 0;
        break;
    case WM_SYSKEYDOWN:
        if (wParam == VK_DOWN && (lParam & (1 << 29))) {
            ShowDropDown();
            return kem::Answer(pResult, 0);
        }
        break;
    default:
        break;
    }
    return CKemEdit::OnWndMsg(message, wParam, lParam, pResult);
}
