// CKemDateTimeCtrl: a drop-down face showing a date in the locale's order;
// its month calendar drops below it, and the field follows the calendar's
// moves and takes the day picked (or, on Escape, the day it opened with).
#include <kemuictl/datefield.h>
#include <kemuictl/draw.h>
#include <kemuictl/library.h>
#include <commctrl.h>
#include <cstdio>

CKemDateTimeCtrl::CKemDateTimeCtrl() : m_pCalendar(new CKemMonthCalCtrl)
{
    ::GetLocalTime(&m_date);
}

CKemDateTimeCtrl::~CKemDateTimeCtrl()
{
    delete m_pCalendar;
    if (m_hWnd)
        DestroyWindow();
}

LPCSTR CKemDateTimeCtrl::GetWndClassName() const
{
    return "KemDateTimeCtrl";
}

BOOL CKemDateTimeCtrl::GetCurSel(COleDateTime& date) const
{
    date = COleDateTime(m_date);
    return date.GetStatus() == COleDateTime::valid;
}

BOOL CKemDateTimeCtrl::GetCurSel(CTime& date) const
{
    // -1 leaves the question of daylight saving time to the C runtime.
    date = CTime(m_date, -1);
    return date.GetTime() != -1;
}

BOOL CKemDateTimeCtrl::GetCurSel(SYSTEMTIME* date) const
{
    if (!date)
        return FALSE;
    *date = m_date;
    return TRUE;
}

namespace {

// Stores a COleDateTime or CTime as a SYSTEMTIME; `into` is left alone
// when the value has no SYSTEMTIME form.
template <class Date>
BOOL StoreDate(const Date& date, SYSTEMTIME& into)
{
    SYSTEMTIME st;
    if (!date.GetAsSystemTime(st))
        return FALSE;
    into = st;
    return TRUE;
}

}  // namespace

BOOL CKemDateTimeCtrl::SetCurSel(const COleDateTime& date)
{
    // Like the other two setters, this changes only the stored date: it neither repaints the face
    // nor updates an open calendar.
    return StoreDate(date, m_date);
}

BOOL CKemDateTimeCtrl::SetCurSel(const CTime& date)
{
    return StoreDate(date, m_date);
}

BOOL CKemDateTimeCtrl::SetCurSel(const SYSTEMTIME* date)
{
    if (!date)
        return FALSE;
    // The structure is copied as it stands, day of the week included, so the caller must pass a
    // consistent date.
    m_date = *date;
    return TRUE;
}

BOOL CKemDateTimeCtrl::SetYearRange(int first, int last)
{
    return m_pCalendar ? m_pCalendar->SetYearRange(first, last) : FALSE;
}

BOOL CKemDateTimeCtrl::IsPopupVisible() const
{
    // The calendar object lives as long as the field, but its window exists only while dropped
    // down, so the handle serves as the open flag.
    return m_pCalendar->GetSafeHwnd() != nullptr;
}

void CKemDateTimeCtrl::ShowDropDown()
{
    // A second call while the calendar is open does nothing. The window is created empty and gets
    // its place and size at the end, once the date is set.
    if (IsPopupVisible() || !m_pCalendar->CreateKemPopup(CRect(0, 0, 0, 0), this, WS_POPUP | WS_VISIBLE))
        return;
    m_pCalendar->SetCurSel(m_date.wYear, m_date.wMonth, m_date.wDay);
    const int side = 192;
    int width = CKemDrawCalendar::GetCalenderWidth(side);
    RECT work = {0, 0, 1024, 768}, field;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    GetWindowRect(&field);
    int x = std::max(0, (int)(field.left + field.right) / 2 - side / 2);
    if (x + width > work.right)
        x = work.right - width;
    int y = std::max(0, (int)field.bottom);
    // The popup is moved up when it would pass the bottom: with the field's bottom at 700 and a
    // work area ending at 768, 700 + 192 is too far, so y becomes 576 and the calendar covers the
    // field.
    if (y + side > work.bottom)
        y = work.bottom - side;
    m_pCalendar->SetWindowPos(nullptr, x, y, width, side, SWP_NOZORDER | SWP_SHOWWINDOW);
}

BOOL CKemDateTimeCtrl::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    const NMHDR* hdr = (const NMHDR*)lParam;
    // The null test on hwndFrom matters, because a closed calendar's handle is null too and would
    // otherwise match.
    if (hdr && hdr->hwndFrom && hdr->hwndFrom == m_pCalendar->GetSafeHwnd() &&
        (hdr->code == (UINT)MCN_SELCHANGE || hdr->code == (UINT)MCN_SELECT)) {
        SYSTEMTIME st;
        m_pCalendar->GetCurSel(&st);
        // The calendar leaves the day of the week out; a SYSTEMTIME counts from Sunday.
        int index = CKemDrawCalendar::GetDayOfWeek(CKemDrawCalendar::CDate(st.wYear, st.wMonth, st.wDay));
        // The index counts from Monday: Monday 0 becomes 1, and Sunday 6 becomes 0.
        st.wDayOfWeek = (WORD)((index + 1) % 7);
        m_date = st;
        // The close is posted because the calendar is still inside its own notification; it is
        // destroyed only after that returns. A mere change of selection leaves it open.
        if (hdr->code == (UINT)MCN_SELECT)
            m_pCalendar->PostMessage(WM_CLOSE);
        Invalidate();
    }
    // The base class sees the notification as well, after the date has been taken over.
    return CKemDropDownCtrlWnd::OnNotify(wParam, lParam, pResult);
}

void CKemDateTimeCtrl::AddDays(int days)
{
    // COleDateTime does the carrying over month and year ends, so 31 January plus one day gives 1
    // February.
    COleDateTime date(m_date);
    date += COleDateTimeSpan(days, 0, 0, 0);
    SYSTEMTIME st;
    // A sum outside the range of COleDateTime leaves the old date standing.
    if (date.GetStatus() == COleDateTime::valid && date.GetAsSystemTime(st)) {
        // The converted value does not carry the milliseconds, so they are taken from the old
        // date.
        st.wMilliseconds = m_date.wMilliseconds;
        m_date = st;
    }
}

BOOL CKemDateTimeCtrl::FaceKey(UINT key)
{
    if (key != VK_UP && key != VK_DOWN)
        return FALSE;
    // Up goes to the later day and Down to the earlier one.
    AddDays(key == VK_UP ? 1 : -1);
    Invalidate();
    return TRUE;
}

CString CKemDateTimeCtrl::FaceText() const
{
    // The time is fixed at midnight, so the text depends on the date alone. A usual stamp has 19
    // characters, and even three five-digit fields make only 26, so the buffer suffices.
    char stamp[48];
    snprintf(stamp, sizeof stamp, "%04d:%02d:%02d 00:00:00", m_date.wYear, m_date.wMonth, m_date.wDay);
    return KemGetDateTimeFormat(stamp, KEM_DTF_NOTIME);
}

void CKemDateTimeCtrl::PaintFace(HDC dc, const RECT& client)
{
    // Only the part being repainted is filled; the whole client area is the fallback if the clip
    // box cannot be read.
    RECT update;
    if (::GetClipBox(dc, &update) == ERROR)
        update = client;
    bool enabled = IsWindowEnabled() != 0;
    bool focused = enabled && ::GetFocus() == m_hWnd;
    // A COLORREF holds blue in its high byte, so 0x800000 is dark blue. A disabled field never
    // counts as focused.
    HBRUSH fill = ::CreateSolidBrush(focused ? 0x800000 : m_faceColor);
    ::FillRect(dc, &update, fill);
    ::DeleteObject(fill);
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    HGDIOBJ old = ::SelectObject(dc, font && font->GetSafeHandle() ? font->GetSafeHandle() : GetStockObject(DEFAULT_GUI_FONT));
    // Half the internal leading is taken off the top margin: a leading of 4 puts the text at y 0.
    // If the metrics cannot be read, tm stays zero and the text sits at y 2.
    TEXTMETRICA tm = {};
    ::GetTextMetricsA(dc, &tm);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, focused ? RGB(255, 255, 255) : enabled ? RGB(0, 0, 0) : 0x808080);
    CString text = FaceText();
    ::TextOutA(dc, 2, 2 - tm.tmInternalLeading / 2, text, text.GetLength());
    if (focused)
        ::DrawFocusRect(dc, &client);
    ::SelectObject(dc, old);
}
