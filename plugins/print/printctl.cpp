/*
 * Implements number edits, a font style list and a picture catalogue for setting panes. In the
 * edits the stored value leads and the text follows: a typed character is first turned into the
 * text it would produce, that text becomes a clamped value, and the text is brought into line
 * later, by a timer or when the focus leaves. Code that reads a value therefore need not wait for
 * the display. The catalogue keeps one bitmap per item in item order and passes choices and keys
 * on to a virtual method or the frame above it.
 */
#include "printctl.h"
#include <classlib/resids.h>
#include "mainframe.h"
#include "views.h"
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>

// Must run before the edit handles the key, because it reads the old text and selection. With
// "125", the "2" selected and 7 typed, start is 1 and end is 2, giving "1" + "7" + "5".
CString TextAfterTyping(CEdit* edit, char ch, int repeat)
{
    CString text;
    edit->GetWindowText(text);
    int start = 0, end = 0;
    edit->GetSel(start, end);
    start = std::max(0, std::min(start, text.GetLength()));
    end = std::max(start, std::min(end, text.GetLength()));
    CString typed(ch, std::max(repeat, 1));
    return text.Left(start) + typed + text.Mid(end);
}

namespace {

// The digits of `text` as a number, held at INT_MAX when longer.
int DigitsValue(const CString& text)
{
    long long n = 0;
    for (int i = 0; i < text.GetLength(); ++i) {
        char c = text[i];
        // Other characters are skipped rather than ending the number, so "1a2" gives 12.
        if (c < '0' || c > '9')
            continue;
        // Capping after each digit keeps the next multiplication by 10 well inside a long long,
        // however long the text is.
        n = std::min<long long>(n * 10 + (c - '0'), INT_MAX);
    }
    return (int)n;
}

}  // namespace

// ---- CIntSpinEdit -----------------------------------------------------------

CIntSpinEdit::CIntSpinEdit() : m_nValue(1), m_nMin(1), m_nMax(100), m_bDelayedCommit(FALSE), m_nTimer(0)
{
    CKemSpinEdit::SetRange(m_nMin, m_nMax);
}

void CIntSpinEdit::SetValue(int value, BOOL force)
{
    // Should the bounds be crossed, the minimum wins here, unlike in CSizeSpinEdit.
    value = std::max(m_nMin, std::min(value, m_nMax));
    if (force || value != m_nValue) {
        m_nValue = value;
        ShowValue();
    }
}

int CIntSpinEdit::GetValue() const
{
    return m_nValue;
}

void CIntSpinEdit::Step(int delta)
{
    DropPendingCommit();
    // m_nValue already holds a number that was typed but not yet committed, so the step starts
    // from that one.
    SetValue(m_nValue + delta, FALSE);
}

void CIntSpinEdit::ShowValue()
{
    if (!GetSafeHwnd())
        return;
    CString shown, text;
    GetWindowText(shown);
    text.Format("%d", m_nValue);
    // An equal text is left alone, since setting it again would reset the caret and send another
    // change notice.
    if (shown != text)
        SetWindowText(text);
}

void CIntSpinEdit::SetRange(int minimum, int maximum)
{
    if (minimum < 0 || maximum < 0)
        return;
    m_nMin = minimum;
    m_nMax = maximum;
    CKemSpinEdit::SetRange(minimum, maximum);
    m_nValue = std::max(m_nMin, std::min(m_nValue, m_nMax));
    ShowValue();
}

void CIntSpinEdit::SetDelayedCommit(BOOL delayed)
{
    m_bDelayedCommit = delayed;
}

void CIntSpinEdit::DropPendingCommit()
{
    // The id is cleared even when the window is gone, because a nonzero m_nTimer stands for a
    // commit still to come.
    if (m_nTimer && GetSafeHwnd())
        KillTimer(m_nTimer);
    m_nTimer = 0;
}

BOOL CIntSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_KEYDOWN:
        // Delete produces no WM_CHAR, so it is swallowed here; otherwise it would change the text
        // without changing m_nValue.
        if (wParam == VK_DELETE) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_CHAR: {
        *pResult = 0;
        // Backspace and other control characters are dropped too, so only digits get through.
        if (wParam < '0' || wParam > '9')
            return TRUE;
        DropPendingCommit();
        // The value is taken before the edit gets the key. With a range of 1 to 100 and the caret
        // after "10", typing 5 gives 105 and stores 100; the edit shows 105 until the commit puts
        // 100 there.
        int value = DigitsValue(TextAfterTyping(this, (char)wParam, LOWORD(lParam)));
        m_nValue = std::max(m_nMin, std::min(value, m_nMax));
        *pResult = DefWindowProc(message, wParam, lParam);   // the edit takes the keystroke
        // The earlier timer was dropped above, so each digit starts the half second anew.
        if (m_bDelayedCommit)
            m_nTimer = SetTimer(INTSPIN_COMMIT_TIMER, 500, nullptr);
        // Without a delay, or when no timer could be had, the clamped value is shown at once.
        if (!m_bDelayedCommit || !m_nTimer)
            ShowValue();
        return TRUE;
    }
    case WM_TIMER:
        if (wParam != INTSPIN_COMMIT_TIMER)
            break;
        // A window timer keeps firing until it is killed, so it is dropped on its first message.
        DropPendingCommit();
        ShowValue();
        *pResult = 0;
        return TRUE;
    case WM_KILLFOCUS:
        // Leaving the edit commits at once, and the base class still sees the message.
        DropPendingCommit();
        ShowValue();
        break;
    default:
        break;
    }
    return CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- CSizeSpinEdit ----------------------------------------------------------

CSizeSpinEdit::CSizeSpinEdit() : m_dValue(0), m_dMin(1.0), m_dMax(100.0), m_bInch(FALSE)
{
}

void CSizeSpinEdit::Step(int n)
{
    // One step in inches is 0.1 inch, which adds 2.54 to the stored millimetres.
    SetValue(m_dValue + (m_bInch ? InchToMm(n * 0.1) : n));
}

void CSizeSpinEdit::SetValue(double mm)
{
    double value = std::min(std::max(mm, m_dMin), m_dMax);
    if (value != m_dValue) {
        m_dValue = value;
        UpdateText();
    }
}

void CSizeSpinEdit::SetInchUnit(BOOL inch)
{
    // The negations compare truth only, so two different nonzero flags count as the same unit. A
    // switch changes the text and leaves the millimetres as they are.
    if (!inch == !m_bInch)
        return;
    m_bInch = inch;
    UpdateText();
}

void CSizeSpinEdit::SetRange(double minimum, double maximum, BOOL takeMax)
{
    if (minimum < 0 || maximum < 0)
        return;
    m_dMin = minimum;
    m_dMax = maximum;
    // The new bounds are stored first because SetValue clamps to them. For a range of 10 to 50, a
    // value of 80 becomes 50, a value of 5 becomes 10 and a value of 30 stays.
    double larger = std::max(minimum, m_dValue);
    SetValue(takeMax || maximum < larger ? maximum : larger);
}

BOOL CSizeSpinEdit::GetRange(double* minimum, double* maximum) const
{
    if (minimum)
        *minimum = m_dMin;
    if (maximum)
        *maximum = m_dMax;
    return TRUE;
}

void CSizeSpinEdit::UpdateText()
{
    if (!GetSafeHwnd())
        return;
    CString text, shown;
    if (m_bInch)
        text.Format("%.2f", MmToInch(m_dValue));
    else
        text.Format("%.1f", m_dValue);
    GetWindowText(shown);
    if (shown != text)
        SetWindowText(text);
}

BOOL CSizeSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CHAR: {
        if (wParam == VK_BACK)
            break;
        *pResult = 0;
        if ((wParam < '0' || wParam > '9') && wParam != '.')
            return TRUE;
        double number = atof(TextAfterTyping(this, (char)wParam, LOWORD(lParam)));
        if (m_bInch)
            number = InchToMm(number);
        // Only a value beyond the maximum is refused at once (the maximum as
        // shown, rounded to the unit's last place, can be typed); one below
        // the minimum may be the start of a longer number ("0." on the way
        // to "0.5") and is corrected when the edit loses the focus.
        const double slack = m_bInch ? InchToMm(0.005) : 0.05;
        // The slack is half of the last place shown. A maximum of 210 mm reads "8.27" in inches,
        // which converts back to 210.06 mm; that is below 210.127, so it is accepted and then
        // clamped to 210.
        if (number > m_dMax + slack) {
            SetValue(number);
            return TRUE;
        }
        // The value is stored without touching the text: with a minimum of 1.0, "0." stores 1.0
        // while the edit still shows "0.".
        m_dValue = std::min(std::max(number, m_dMin), m_dMax);
        return CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
    }
    case WM_KILLFOCUS:
        UpdateText();
        break;
    default:
        break;
    }
    return CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
}

// ---- CFontStyleCombo --------------------------------------------------------

CFontStyleCombo::CFontStyleCombo(int weight, BOOL italic) : m_nStyle(StyleOf(weight, italic))
{
}

int CFontStyleCombo::StyleOf(int weight, BOOL italic)
{
    // Only exactly FW_BOLD counts as bold; any other weight, even a heavier one, gives the regular
    // or italic style.
    if (weight == FW_BOLD)
        return italic ? 3 : 1;
    return italic ? 2 : 0;
}

void CFontStyleCombo::FillStyles()
{
    static const struct {
        UINT caption;
        DWORD bits;
    } kStyles[] = {{AFX_IDS_REGULAR, 64}, {AFX_IDS_BOLD, 1}, {AFX_IDS_ITALIC, 32}, {AFX_IDS_BOLDITALIC, 33}};
    ResetContent();
    // The entries must stay in the order of StyleOf's numbers, because m_nStyle is used below as a
    // list position. Bold italic's 33 combines bold's 1 and italic's 32.
    for (const auto& s : kStyles) {
        CString caption;
        caption.LoadString(s.caption);
        int i = AddString(caption);
        if (i >= 0)
            SetItemData(i, s.bits);
    }
    SetCurSel(m_nStyle);
}

// ---- CPrintCatalogCtrl ------------------------------------------------------

namespace {
const int kImageBox = 90;
const COLORREF kChosenFace = RGB(0, 124, 127);
}  // namespace

CPrintCatalogCtrl::CPrintCatalogCtrl()
{
}

CPrintCatalogCtrl::~CPrintCatalogCtrl()
{
    FreeBitmaps();
}

// The catalogue owns its bitmaps. A null entry is allowed and keeps the later ones in step with
// their items.
void CPrintCatalogCtrl::FreeBitmaps()
{
    for (HBITMAP b : m_bitmaps)
        if (b)
            ::DeleteObject(b);
    m_bitmaps.clear();
}

BOOL CPrintCatalogCtrl::CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    if (!CKemItemCatalogCtrl::CreateKem(rect, parent, id, style))
        return FALSE;
    m_nItemWidth = 163;
    m_nItemHeight = kImageBox;
    m_nSpaceX = m_nSpaceY = m_nMarginX = m_nMarginY = 1;
    return TRUE;
}

LPCSTR CPrintCatalogCtrl::GetWndClassName() const
{
    return "KemPrintCatalogCtrl";
}

int CPrintCatalogCtrl::DeleteAllItems(BOOL bRedraw)
{
    // The items go first, so none is left to be drawn with a deleted bitmap.
    int result = CKemItemCatalogCtrl::DeleteAllItems(bRedraw);
    FreeBitmaps();
    if (CMainFrame* frame = FrameAbove(this))
        frame->SetModeValue(0);
    return result;
}

int CPrintCatalogCtrl::GetSelectedItem()
{
    int count = GetItemCount();
    for (int i = 0; i < count; ++i)
        if (GetItemState(i, KEMIC_FOCUSED | KEMIC_SELECTED) == (KEMIC_FOCUSED | KEMIC_SELECTED))
            return i;
    return -1;
}

HBITMAP CPrintCatalogCtrl::GetItemBitmap(const tagKemICDrawItem* draw)
{
    if (!draw || draw->nItem < 0 || draw->nItem >= (int)m_bitmaps.size())
        return NULL;
    return m_bitmaps[draw->nItem];
}

BOOL CPrintCatalogCtrl::OnItemChosen(int)
{
    return FALSE;
}

void CPrintCatalogCtrl::DrawBkGround(CDC* pDC, const CRect& rcClient, const CPoint&)
{
    ::FillRect(pDC->GetSafeHdc(), &rcClient, (HBRUSH)::GetStockObject(WHITE_BRUSH));
}

void CPrintCatalogCtrl::DrawItem(CDC* pDC, tagKemICDrawItem* pDraw, const CPoint&)
{
    HDC dc = pDC->GetSafeHdc();
    const RECT& cell = pDraw->rcItem;
    // Focus alone colours a cell, whereas GetSelectedItem and OnItemChosen want focus and
    // selection together.
    bool chosen = pDraw->pItem && (pDraw->pItem->dwState & KEMIC_FOCUSED);
    HBRUSH face = ::CreateSolidBrush(chosen ? kChosenFace : RGB(255, 255, 255));
    ::FillRect(dc, &cell, face);
    ::DeleteObject(face);
    HBITMAP bitmap = GetItemBitmap(pDraw);
    BITMAP info;
    // The cell is already painted, so an item without a usable bitmap stays blank; the size test
    // also keeps zero out of the divisions below.
    if (!bitmap || !::GetObject(bitmap, sizeof info, &info) || info.bmWidth <= 0 || info.bmHeight <= 0)
        return;
    // The smaller ratio fits the picture into 84 x 84 with its proportions kept, and enlarges
    // small ones. A 168 x 84 bitmap has ratios 0.5 and 1, so it is drawn 84 x 42, which in a cell
    // 163 wide leaves 39 on the left.
    double scale = std::min((kImageBox - 6) / (double)info.bmWidth, (kImageBox - 6) / (double)info.bmHeight);
    int w = (int)(info.bmWidth * scale), h = (int)(info.bmHeight * scale);
    int x = cell.left + (cell.right - cell.left - w) / 2, y = cell.top + (cell.bottom - cell.top - h) / 2;
    HDC source = ::CreateCompatibleDC(dc);
    // The previous object is kept so that the bitmap can be selected out again before the memory
    // DC is deleted.
    HGDIOBJ old = ::SelectObject(source, bitmap);
    int oldMode = ::SetStretchBltMode(dc, COLORONCOLOR);
    ::StretchBlt(dc, x, y, w, h, source, 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
    ::SetStretchBltMode(dc, oldMode);
    ::SelectObject(source, old);
    ::DeleteDC(source);
}

BOOL CPrintCatalogCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message != WM_NOTIFY || !lParam)
        return CKemItemCatalogCtrl::OnChildNotify(message, wParam, lParam, pResult);
    const NMHDR* hdr = (const NMHDR*)lParam;
    if (hdr->hwndFrom != m_hWnd)
        return CKemItemCatalogCtrl::OnChildNotify(message, wParam, lParam, pResult);
    if (hdr->code == (UINT)LVN_ITEMCHANGED) {
        const NMLISTVIEW* nm = (const NMLISTVIEW*)lParam;
        const UINT both = KEMIC_FOCUSED | KEMIC_SELECTED;
        // The index is checked because a change notice can carry -1 for all items at once.
        if (nm->iItem >= 0 && nm->iItem < GetItemCount() && (nm->uNewState & both) == both)
            OnItemChosen(nm->iItem);
    } else if (hdr->code == (UINT)LVN_KEYDOWN) {
        const NMLVKEYDOWN* key = (const NMLVKEYDOWN*)lParam;
        CMainFrame* frame = FrameAbove(this);
        if (frame && key->wVKey == VK_DELETE)
            frame->DeleteSelection();
        else if (frame && key->wVKey == VK_F5)
            frame->Redraw();
    }
    if (pResult)
        *pResult = 0;
    return FALSE;
}
