// The month calendar window: caption band with month arrows over the
// calendar grid, day picking by mouse, date moves by keys, and, as a
// drop-down, Escape back to the date it opened with.
#include <kemuictl/calendar.h>
#include <kemuictl/draw.h>
#include <kemlwapi.h>
#include <commctrl.h>
#include <algorithm>
#include "library_internal.h"

// Runs a calendar window around three dates: the selected one, the one tracked during a mouse
// drag, and the one Escape restores. SetCurSel overwrites all three, so moves made by the user put
// the saved date back afterwards. Keys and the month arrows change the date at once and report
// MCN_SELCHANGE, while a finished drag reports MCN_SELECT. Painting also records where the arrows
// are, and the mouse handler relies on those rectangles. An owner pointer marks the window as a
// drop-down, which receives the notifications there and closes when it loses activation.
typedef CKemDrawCalendar::CDate CDate;

namespace {
const tagKemImageList kIcon16 = {nullptr, "KEMUIB_ICON16", 16, 16};

// Whole days added to a date (negative: earlier), across months and years.
CDate AddDays(CDate d, int days)
{
    // The day may leave the month here and is brought back below. 3 March 2024 less 7 days gives
    // day -4, and adding February's 29 makes it 25 February.
    d.day += days;
    while (d.day < 1) {
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
        d.day += CKemDrawCalendar::GetDaysOfMonth(d.year, d.month);
    }
    // Forward, 30 December plus 7 is day 37; less December's 31 it becomes 6 January of the next
    // year.
    while (d.day > CKemDrawCalendar::GetDaysOfMonth(d.year, d.month)) {
        d.day -= CKemDrawCalendar::GetDaysOfMonth(d.year, d.month);
        if (++d.month > 12) {
            d.month = 1;
            ++d.year;
        }
    }
    return d;
}

// The same day some months away, cut to the target month's length.
CDate AddMonths(CDate d, int months)
{
    // Counting months from zero lets plain division carry the year. January 2024 less one month is
    // 2024 * 12 + 0 - 1 = 24287, which divides into year 2023 and remainder 11, so December.
    int index = d.year * 12 + (d.month - 1) + months;
    d.year = index / 12;
    d.month = index % 12 + 1;
    // 31 January 2024 plus one month becomes 29 February. The cut is not remembered, so going back
    // a month gives 29 January.
    d.day = std::min(d.day, CKemDrawCalendar::GetDaysOfMonth(d.year, d.month));
    return d;
}
} // namespace

CKemMonthCalCtrl::CKemMonthCalCtrl()
    : CKemDrawFrame(this), m_nCaptionHeight(32), m_pOwner(nullptr)
{
    // The pen lives as long as the object and draws the line under the cells; the destructor
    // deletes it after the window is gone. Both arrow rectangles start empty, so no click can hit
    // an arrow before the first painting.
    m_hGridPen = ::CreatePen(PS_SOLID, 1, 0xC8C8C8);
    ::SetRectEmpty(&m_rcPrev);
    ::SetRectEmpty(&m_rcNext);
}

CKemMonthCalCtrl::~CKemMonthCalCtrl()
{
    if (m_hWnd)
        DestroyWindow();
    ::DeleteObject(m_hGridPen);
}

LPCSTR CKemMonthCalCtrl::GetWndClassName() const
{
    return "KemMonthCalCtrl";
}

BOOL CKemMonthCalCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

BOOL CKemMonthCalCtrl::CreateKem(CPoint pt, CWnd* parent, UINT id, DWORD style)
{
    return CreateKem(CRect(pt.x, pt.y, pt.x + 168, pt.y + 168), parent, id, style);
}

BOOL CKemMonthCalCtrl::CreateKem(const CRect& rect, CWnd* parent, UINT id, DWORD style)
{
    KemRegisterClass(GetWndClassName(), KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr);
    return CreateEx(0, GetWndClassName(), nullptr, style, rect, parent, id);
}

BOOL CKemMonthCalCtrl::CreateKemPopup(const RECT& rect, CWnd* owner, DWORD style)
{
    // Owner and frame are set before creation, since the window already receives messages while
    // CreateEx runs, among them the one that sizes its frame.
    m_pOwner = owner;
    SetFrameStyle(KEMFS_FLATBORDER);
    SetInternalColor(0xFFFFFF);
    KemRegisterClass(GetWndClassName(), KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr);
    return CreateEx(0, GetWndClassName(), nullptr, style, rect, owner, 0);
}

// A date set by the program is also the date that Escape returns a popup
// to: the date the drop-down showed when it opened.
BOOL CKemMonthCalCtrl::SetCurSel(int year, int month, int day)
{
    CDate old = m_date;
    if (m_hWnd) {
        // Within the same month only the old and the new cell need painting; another month changes
        // the caption and the whole grid. The date is not checked here, so callers must pass a
        // real one.
        if (year == m_date.year && month == m_date.month) {
            InvalidateDay(old);
            InvalidateDay(CDate(year, month, day));
        } else {
            Invalidate(FALSE);
        }
    }
    // Year, month and day are set one by one so that the year range held in m_date stays as it
    // was.
    m_date.year = year;
    m_date.month = month;
    m_date.day = day;
    m_tracked = m_date;
    m_saved = m_date;
    return TRUE;
}

// A date the user moved to: the saved date stays.
void CKemMonthCalCtrl::GoTo(const CDate& target)
{
    // SetCurSel is about to overwrite the saved date, so it is kept aside and put back. Without
    // this, Escape would return only to the last move.
    CDate saved = m_saved;
    SetCurSel(target.year, target.month, target.day);
    m_saved = saved;
    NotifyToParent(MCN_SELCHANGE);
}

BOOL CKemMonthCalCtrl::GetCurSel(COleDateTime& date) const
{
    date.SetDateTime(m_date.year, m_date.month, m_date.day, 0, 0, 0);
    return date.GetStatus() == COleDateTime::valid;
}

BOOL CKemMonthCalCtrl::GetCurSel(SYSTEMTIME* date) const
{
    if (!date)
        return FALSE;
    // Only year, month and day are filled in; the weekday and the time fields stay 0.
    memset(date, 0, sizeof(*date));
    date->wYear = (WORD)m_date.year;
    date->wMonth = (WORD)m_date.month;
    date->wDay = (WORD)m_date.day;
    return TRUE;
}

BOOL CKemMonthCalCtrl::SetYearRange(int first, int last)
{
    return CKemDrawCalendar::SetYearRange(first, last);
}

void CKemMonthCalCtrl::AdjustCalRect()
{
    CRect client;
    GetClientRect(&client);
    // The grid gets what the caption band leaves. This has to run again after each change of size,
    // or cells and hit tests would keep the old layout.
    client.top += m_nCaptionHeight;
    SetCalRect(client);
}

void CKemMonthCalCtrl::NotifyToParent(UINT code)
{
    // A drop-down reports to its owner, an embedded calendar to its parent window.
    HWND target = m_pOwner ? m_pOwner->GetSafeHwnd() : ::GetParent(m_hWnd);
    if (!target)
        return;
    NMSELCHANGE nm;
    memset(&nm, 0, sizeof(nm));
    nm.nmhdr.hwndFrom = m_hWnd;
    nm.nmhdr.idFrom = (UINT_PTR)::GetDlgCtrlID(m_hWnd);
    nm.nmhdr.code = code;
    nm.stSelStart.wYear = (WORD)m_date.year;
    nm.stSelStart.wMonth = (WORD)m_date.month;
    nm.stSelStart.wDay = (WORD)m_date.day;
    // One day is selected at a time, so the range ends where it starts.
    nm.stSelEnd = nm.stSelStart;
    ::SendMessageA(target, WM_NOTIFY, nm.nmhdr.idFrom, (LPARAM)&nm);
}

void CKemMonthCalCtrl::InvalidateDay(const CDate& date)
{
    CRect cell;
    // A date without a cell in the grid has nothing to repaint.
    if (m_hWnd && GetItemRect(date, cell))
        InvalidateRect(&cell, FALSE);
}

// ---- painting ----

BOOL CKemMonthCalCtrl::DrawWeek(CDC* pDC, int dayIndex, CRect cell)
{
    HDC hdc = pDC->GetSafeHdc();
    ::SetTextColor(hdc, RGB(0, 0, 0));
    // The line takes the bottom pixel row of the cell, and the base class then draws the rest in
    // the black text colour set above.
    HGDIOBJ old = ::SelectObject(hdc, m_hGridPen);
    ::MoveToEx(hdc, cell.left, cell.bottom - 1, nullptr);
    ::LineTo(hdc, cell.right, cell.bottom - 1);
    ::SelectObject(hdc, old);
    return CKemDrawCalendar::DrawWeek(pDC, dayIndex, cell);
}

BOOL CKemMonthCalCtrl::DrawDay(CDC* pDC, const CDate& date, CRect cell, BOOL inMonth)
{
    HDC hdc = pDC->GetSafeHdc();
    bool current = date.year == m_date.year && date.month == m_date.month && date.day == m_date.day;
    bool tracked = date.year == m_tracked.year && date.month == m_tracked.month && date.day == m_tracked.day;
    ::SetTextColor(hdc, inMonth ? RGB(0, 0, 0) : 0x808080);
    // The selected day wins over the tracked one: when both are the same date, only the filled
    // cell is drawn, without a focus rectangle.
    if (current) {
        // An opaque text call with no characters fills the cell with the background colour, so no
        // brush has to be made.
        COLORREF old = ::SetBkColor(hdc, 0x7F7C00);
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &cell, nullptr, 0, nullptr);
        ::SetBkColor(hdc, old);
        ::SetTextColor(hdc, RGB(255, 255, 255));
    } else if (tracked) {
        RECT f = {cell.left + 1, cell.top + 1, cell.right - 1, cell.bottom - 1};
        COLORREF old = ::SetBkColor(hdc, RGB(255, 255, 255));
        ::DrawFocusRect(hdc, &f);
        ::SetBkColor(hdc, old);
    }
    char text[16];
    wsprintfA(text, "%d", date.day);
    ::DrawTextA(hdc, text, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    HGDIOBJ old = ::SelectObject(hdc, m_hGridPen);
    ::MoveToEx(hdc, cell.left, cell.bottom - 1, nullptr);
    ::LineTo(hdc, cell.right, cell.bottom - 1);
    ::SelectObject(hdc, old);
    return TRUE;
}

void CKemMonthCalCtrl::Paint(HDC hdc, const RECT& update)
{
    CRect client;
    GetClientRect(&client);
    CDC* dc = CDC::FromHandle(hdc);
    HGDIOBJ oldFont = ::SelectObject(hdc, KemGetFont(nullptr, 12, 0, FALSE)->GetSafeHandle());
    int oldMode = ::SetBkMode(hdc, TRANSPARENT);
    RECT band = {0, 0, client.right, m_nCaptionHeight};
    COLORREF oldBk = ::SetBkColor(hdc, 0x7F7C00);
    ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &band, nullptr, 0, nullptr);
    CString caption;
    GetYearMonthString(caption, m_date.year, m_date.month);
    // The caption is measured from the origin and then moved to the middle of the band: 60 wide in
    // a client of 168, it starts at (168 - 60) / 2 = 54.
    RECT t = {0, 0, 0, 0};
    ::DrawTextA(hdc, caption, -1, &t, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    ::OffsetRect(&t, (client.right - t.right) / 2, (m_nCaptionHeight - t.bottom) / 2);
    ::SetTextColor(hdc, RGB(255, 255, 255));
    ::DrawTextA(hdc, caption, -1, &t, DT_SINGLELINE | DT_NOPREFIX);
    // In a band of 32 the 16-pixel arrows start at y = 8. With a client width of 168 they cover x
    // from 16 to 32 and from 136 to 152, and the same numbers are stored below for the mouse.
    int y = (m_nCaptionHeight - 16) / 2;
    KemDrawIconImage(dc, CPoint(16, y), &kIcon16, 7);
    KemDrawIconImage(dc, CPoint(client.right - 32, y), &kIcon16, 8);
    ::SetRect(&m_rcPrev, 16, y, 32, y + 16);
    ::SetRect(&m_rcNext, client.right - 32, y, client.right - 16, y + 16);
    RECT f = {t.left - 4, t.top - 4, t.right + 2, t.bottom + 2};
    // The dark pen draws the left and top edges and the light one the right and bottom, which
    // makes the caption box look sunken.
    HPEN dark = ::CreatePen(PS_SOLID, 1, 0x2F4301), light = ::CreatePen(PS_SOLID, 1, 0xD2E4A8);
    HGDIOBJ oldPen = ::SelectObject(hdc, dark);
    ::MoveToEx(hdc, f.left, f.bottom - 1, nullptr);
    ::LineTo(hdc, f.left, f.top);
    ::LineTo(hdc, f.right - 1, f.top);
    ::SelectObject(hdc, light);
    ::LineTo(hdc, f.right - 1, f.bottom - 1);
    ::LineTo(hdc, f.left, f.bottom - 1);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(dark);
    ::DeleteObject(light);
    CRect cal, meet;
    GetCalRect(cal);
    // The grid is cleared and drawn only where it meets the update area, so a repaint of the
    // caption alone skips it.
    if (meet.IntersectRect(&cal, &update)) {
        ::SetBkColor(hdc, RGB(255, 255, 255));
        ::ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &meet, nullptr, 0, nullptr);
        DrawCalendar(dc, meet);
    }
    ::SetBkColor(hdc, oldBk);
    ::SetBkMode(hdc, oldMode);
    ::SelectObject(hdc, oldFont);
}

// ---- input ----

bool CKemMonthCalCtrl::KeyCtrl() const
{
    return GetAsyncKeyState(VK_CONTROL) < 0;
}

void CKemMonthCalCtrl::OnLButtonDown(CPoint pt)
{
    SetFocus();
    if (::PtInRect(&m_rcPrev, pt) || ::PtInRect(&m_rcNext, pt)) {
        // A step past the first or last allowed year is dropped. This branch takes no capture, so
        // the button release that follows selects nothing.
        CDate target = AddMonths(m_date, ::PtInRect(&m_rcPrev, pt) ? -1 : 1);
        if (target.year >= m_date.firstYear && target.year <= m_date.lastYear)
            GoTo(target);
        return;
    }
    Track(pt);
    if (::GetCapture() != m_hWnd)
        SetCapture();
}

void CKemMonthCalCtrl::Track(CPoint pt)
{
    CDate hit;   // range 1970 to 2050
    // A point that hits no valid day keeps the last tracked one, so letting go outside the grid
    // selects the last day the drag passed over.
    if (!ItemHitTest(pt, hit) || !hit.IsValid())
        return;
    InvalidateDay(m_tracked);
    // Only the three date fields are copied, because hit carries a default year range that must
    // not replace the one in m_tracked.
    m_tracked.year = hit.year;
    m_tracked.month = hit.month;
    m_tracked.day = hit.day;
    InvalidateDay(m_tracked);
}

void CKemMonthCalCtrl::OnKeyDown(UINT key)
{
    CDate target = m_date;
    switch (key) {
    case VK_RETURN:
        NotifyToParent(MCN_SELECT);
        return;
    case VK_ESCAPE:
        // Only a drop-down has a date to go back to. The owner gets MCN_SELECT just as for a
        // choice, with the restored date in it.
        if (m_pOwner) {
            SetCurSel(m_saved.year, m_saved.month, m_saved.day);
            m_date.firstYear = m_saved.firstYear;
            m_date.lastYear = m_saved.lastYear;
            NotifyToParent(MCN_SELECT);
        }
        return;
    case VK_PRIOR:
        // With Control the step is a whole year: from 29 February 2024 back 12 months the day is
        // cut to 28 February 2023.
        target = AddMonths(m_date, KeyCtrl() ? -12 : -1);
        break;
    case VK_NEXT:
        target = AddMonths(m_date, KeyCtrl() ? 12 : 1);
        break;
    case VK_LEFT:
        target = AddDays(m_date, -1);
        break;
    case VK_RIGHT:
        target = AddDays(m_date, 1);
        break;
    case VK_UP:
        target = AddDays(m_date, -7);
        break;
    case VK_DOWN:
        target = AddDays(m_date, 7);
        break;
    default:
        return;
    }
    // A move to a date that is not valid is ignored, and the owner hears nothing.
    if (target.IsValid())
        GoTo(target);
}

BOOL CKemMonthCalCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    switch (message) {
    case WM_CREATE: {
        *pResult = DefWindowProc(message, wParam, lParam);
        AdjustCalRect();
        SYSTEMTIME today;
        ::GetLocalTime(&today);   // the user's today, not the UTC one
        // The calendar opens on today. A program that wants another start date sets it after
        // creation, which also makes it the date for Escape.
        SetCurSel(today.wYear, today.wMonth, today.wDay);
        return TRUE;
    }
    case WM_SIZE:
        *pResult = DefWindowProc(message, wParam, lParam);
        AdjustCalRect();
        return TRUE;
    case WM_NCCALCSIZE:
        // The message carries a structure when wParam is set and a plain rectangle otherwise, so
        // the two need different casts.
        if (wParam)
            NcCalcSize((NCCALCSIZE_PARAMS*)lParam);
        else
            NcCalcSize((RECT*)lParam);
        *pResult = 0;
        return TRUE;
    case WM_NCPAINT:
        DrawNonClient();
        *pResult = 0;
        return TRUE;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = ::BeginPaint(m_hWnd, &ps);
        Paint(hdc, ps.rcPaint);
        ::EndPaint(m_hWnd, &ps);
        *pResult = 0;
        return TRUE;
    }
    case WM_PRINTCLIENT: {
        RECT c;
        GetClientRect(&c);
        Paint((HDC)wParam, c);
        *pResult = 0;
        return TRUE;
    }
    // Reporting the background as erased avoids a flash, since Paint fills both the band and the
    // grid itself.
    case WM_ERASEBKGND:
        *pResult = TRUE;
        return TRUE;
    // In a dialog these flags bring arrows, Return and Escape here instead of letting them move
    // the focus or press a button.
    case WM_GETDLGCODE:
        *pResult = DefWindowProc(message, wParam, lParam) | DLGC_WANTARROWS | DLGC_WANTALLKEYS;
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown(pt);
        break;
    case WM_MOUSEMOVE:
        if (::GetCapture() == m_hWnd)
            Track(pt);
        break;
    case WM_LBUTTONUP:
        if (::GetCapture() == m_hWnd) {
            // A finished drag keeps the saved date as GoTo does, but reports the day as chosen.
            CDate saved = m_saved;
            SetCurSel(m_tracked.year, m_tracked.month, m_tracked.day);
            m_saved = saved;
            ::ReleaseCapture();
            // The new selection is painted before the owner is told, because its handler may close
            // the calendar at once.
            UpdateWindow();
            NotifyToParent(MCN_SELECT);
        }
        break;
    case WM_KEYDOWN:
        OnKeyDown((UINT)wParam);
        break;
    case WM_SYSKEYDOWN:
        // Bit 29 of lParam says that Alt is held, so Alt+Up closes a drop-down.
        if (wParam == VK_UP && (lParam & (1 << 29)) && m_pOwner)
            PostMessage(WM_CLOSE);
        break;
    case WM_NCACTIVATE:
        if (m_pOwner && !wParam)
            PostMessage(WM_CLOSE);
        break;
    default:
        return CWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
    *pResult = DefWindowProc(message, wParam, lParam);
    return TRUE;
}
