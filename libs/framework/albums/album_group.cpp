// CKemAlbumCtrl::CAlbumGroup: one panel of the album control. An album
// group lays its albums out as a grid of 64-pixel icon cells; the calendar
// group shows one month with the days that hold albums marked. The group
// draws itself, hit-tests in group-relative points and handles the mouse
// and keys that the control passes on.
#include <kemuifrw/albumctrl.h>
#include <kemgloss.h>
#include <kemlwapi.h>

namespace {

// kAccent fills the selected band, label or day while the control is active, or the day alone
// regardless of that; kInactive fills the band when the control is not active. kMarked and kLight
// are the fills for day marks 1 and 2, and kLight also draws the lines under the calendar rows.
const COLORREF kAccent = RGB(0, 124, 127);
const COLORREF kInactive = RGB(192, 192, 192);
const COLORREF kMarked = RGB(150, 150, 150);
const COLORREF kLight = RGB(200, 200, 200);
const COLORREF kOtherMonth = RGB(128, 128, 128);

const tagKemImageList kIcon48 = {nullptr, "KEMUIB_ICON48", 48, 48};
const tagKemImageList kIcon16 = {nullptr, "KEMUIB_ICON16", 16, 16};

// How long a mark may wait for the media plug-ins on the window thread.
const DWORD kMarkWaitMs = 30;

CString CalendarRoot()
{
    CString root;
    KemGetFolderPath(KEM_FOLDER_CALENDAR, root);
    return root;
}

CString AlbumRoot()
{
    CString root;
    KemGetFolderPath(KEM_FOLDER_ALBUMS, root);
    return root;
}

void FillRect(CDC* pDC, const CRect& r, COLORREF c)
{
    pDC->FillSolidRect(&r, c);
}

// The right end is exclusive: x1 = 10 and x2 = 14 paint the four pixels 10 to 13.
void HLine(CDC* pDC, int x1, int x2, int y, COLORREF c)
{
    pDC->FillSolidRect(x1, y, x2 - x1, 1, c);
}

CKemDrawCalendar::CDate Today()
{
    SYSTEMTIME st;
    ::GetLocalTime(&st);
    return CKemDrawCalendar::CDate(st.wYear, st.wMonth, st.wDay);
}

} // namespace

using CDate = CKemDrawCalendar::CDate;

// The sizes set here are what drawing, hit tests and GetHeight all calculate from. The date starts
// as today, and that first SetCurSel also fixes m_first, which later calls leave alone once it is
// set.
CKemAlbumCtrl::CAlbumGroup::CAlbumGroup(CKemAlbumCtrl* owner)
    : m_nKept(0), m_nHeaderHeight(40), m_nCalTitleHeight(42), m_nCellSize(64), m_nBandHeight(24),
      m_marksPending(0), m_dwState(0), m_pOwner(owner), m_nSelected(-1), m_nPressed(-1), m_nTop(0)
{
    memset(m_days, 0, sizeof(m_days));
    CDate t = Today();
    SetCurSel(t.year, t.month, t.day);
}

CKemAlbumCtrl::CAlbumGroup::CAlbumGroup() : CAlbumGroup(nullptr)
{
}

// The members are default-built first and then filled by operator=, so a new member has to be
// added there to be copied at all.
CKemAlbumCtrl::CAlbumGroup::CAlbumGroup(const CAlbumGroup& other) : CKemDrawCalendar(other)
{
    *this = other;
}

// Copies member by member because the MFC string array has no assignment of its own and needs
// Copy. The owner pointer is shared, not duplicated: both groups then draw into and report to the
// same control.
CKemAlbumCtrl::CAlbumGroup& CKemAlbumCtrl::CAlbumGroup::operator=(const CAlbumGroup& other)
{
    if (this == &other)
        return *this;
    CKemDrawCalendar::operator=(other);
    m_nKept = other.m_nKept;
    m_nHeaderHeight = other.m_nHeaderHeight;
    m_nCalTitleHeight = other.m_nCalTitleHeight;
    m_nCellSize = other.m_nCellSize;
    m_nBandHeight = other.m_nBandHeight;
    memcpy(m_days, other.m_days, sizeof(m_days));
    m_marksPending = other.m_marksPending;
    m_caret = other.m_caret;
    m_first = other.m_first;
    m_strFolder = other.m_strFolder;
    m_dwState = other.m_dwState;
    m_pOwner = other.m_pOwner;
    m_nSelected = other.m_nSelected;
    m_nPressed = other.m_nPressed;
    m_albums.Copy(other.m_albums);
    m_nTop = other.m_nTop;
    return *this;
}

CKemAlbumCtrl::CAlbumGroup::~CAlbumGroup()
{
}

// Replaces the whole state word, so the caller must pass every bit it wants kept, the expanded and
// day-pressed ones included.
void CKemAlbumCtrl::CAlbumGroup::SetState(DWORD state)
{
    // Has to be worked out before m_dwState is overwritten, since it compares the old state with
    // the new.
    BOOL becomesCalendar = (state & KEM_GROUP_CALENDAR) && !(m_dwState & KEM_GROUP_CALENDAR);
    m_dwState = state;
    // A group that loses the selection also forgets its selected album, so a later selection of
    // the group starts without one.
    if (!(state & KEM_GROUP_SELECTED))
        m_nSelected = -1;
    // Selecting the current date again loads the day marks, which SetCurSel skips while the group
    // is not a calendar. It must follow the assignment of m_dwState for that reason.
    if (becomesCalendar)
        SetCurSel(m_date.year, m_date.month, m_date.day);
}

BOOL CKemAlbumCtrl::CAlbumGroup::Expand(BOOL expand)
{
    if (expand)
        m_dwState |= KEM_GROUP_EXPANDED;
    else
        m_dwState &= ~KEM_GROUP_EXPANDED;
    return TRUE;
}

BOOL CKemAlbumCtrl::CAlbumGroup::SetFolder(const CString& folder)
{
    m_strFolder = folder;
    return TRUE;
}

// Fails without touching m_strFolder when the item list has no file system path.
BOOL CKemAlbumCtrl::CAlbumGroup::SetFolder(LPITEMIDLIST folder)
{
    CKemShellOperator::CItemIDList list;
    list.Attach(folder);
    CString path;
    return list.GetPath(path) && SetFolder(path);
}

BOOL CKemAlbumCtrl::CAlbumGroup::GetGroupName(CString& name) const
{
    if (IsCalendar()) {
        KemGetString(20069, name);
        return TRUE;
    }
    // Without a backslash ReverseFind gives -1, so Mid starts at 0 and the whole string is the
    // name. A path ending in "\Trips" gives "Trips"; one ending in a backslash gives an empty
    // name.
    int slash = m_strFolder.ReverseFind('\\');
    name = m_strFolder.Mid(slash + 1);
    return TRUE;
}

// For an album group the path is built from the album root and the last part of m_strFolder,
// whereas the paths of single albums are built from m_strFolder itself.
CString CKemAlbumCtrl::CAlbumGroup::GetGroupFolderPath() const
{
    if (IsCalendar())
        return CalendarRoot();
    CString name;
    GetGroupName(name);
    return AlbumRoot() + "\\" + name;
}

// Lists into the caller's array and leaves m_albums alone. For the calendar the result is an empty
// list.
void CKemAlbumCtrl::CAlbumGroup::GetAlbumNames(CStringArray& names) const
{
    names.RemoveAll();
    if (!IsCalendar())
        KemListAlbumFolders(m_strFolder, KEM_ALBUMTYPE_ALBUM, names);
}

// More than a getter: it reloads m_albums. m_nSelected and m_nPressed are plain indexes into that
// list, so after a reload they point at whatever album now has that position.
int CKemAlbumCtrl::CAlbumGroup::GetItemCount()
{
    GetAlbumNames(m_albums);
    return (int)m_albums.GetSize();
}

// The range check here is what turns a selection of -1, or a click on an empty cell past the last
// album, into "no album" for the callers.
BOOL CKemAlbumCtrl::CAlbumGroup::GetItemFolder(int index, CString& name) const
{
    if (index < 0 || index >= m_albums.GetSize())
        return FALSE;
    name = m_albums[index];
    return TRUE;
}

BOOL CKemAlbumCtrl::CAlbumGroup::GetSelectedItemFolder(CString& folder) const
{
    // The calendar looks up the folder of m_date, the selected day, and not of m_caret, which may
    // be ahead of it while the mouse button is down.
    if (IsCalendar())
        return KemFindCalendarDay(CalendarRoot(), m_date.year, m_date.month, m_date.day, folder);
    CString name;
    if (!GetItemFolder(m_nSelected, name))
        return FALSE;
    folder = m_strFolder + "\\" + name;
    return TRUE;
}

BOOL CKemAlbumCtrl::CAlbumGroup::GetSelectedItemFolder(CKemShellOperator::CItemIDList& folder) const
{
    CString path;
    return GetSelectedItemFolder(path) && CKemShellOperator::ListOfPath(path, folder);
}

BOOL CKemAlbumCtrl::CAlbumGroup::SelectAlbum(const CKemShellOperator::CItemIDList& folder)
{
    CString path;
    // An item list without a path selects nothing and still counts as success.
    return folder.GetPath(path) ? SelectAlbum(path) : TRUE;
}

// Fills the array with item lists that the caller owns and releases with DeleteContents. FALSE
// means at least one album gave no list; the others are still in the array, so its positions need
// not match those of the names.
BOOL CKemAlbumCtrl::CAlbumGroup::GetAlbumIdlArray(CPtrArray& lists) const
{
    // Frees what the array held before, so it may only come in empty or with lists from the COM
    // task allocator.
    DeleteContents(lists);
    CStringArray names;
    GetAlbumNames(names);
    BOOL all = TRUE;
    for (INT_PTR i = 0; i < names.GetSize(); ++i) {
        CKemShellOperator::CItemIDList list;
        if (CKemShellOperator::ListOfPath(m_strFolder + "\\" + names[i], list))
            lists.Add(list.Detach());
        else
            all = FALSE;
    }
    return all;
}

void CKemAlbumCtrl::CAlbumGroup::DeleteContents(CPtrArray& lists)
{
    for (INT_PTR i = 0; i < lists.GetSize(); ++i)
        CoTaskMemFree(lists[i]);
    lists.RemoveAll();
}

// Searches the names loaded last, without reading the folder again, and ignores case. The result
// is TRUE even when nothing matches, and the earlier selection then stays.
BOOL CKemAlbumCtrl::CAlbumGroup::SelectAlbum(const CString& folder)
{
    if (IsCalendar())
        return TRUE;
    for (INT_PTR i = 0; i < m_albums.GetSize(); ++i) {
        if ((m_strFolder + "\\" + m_albums[i]).CompareNoCase(folder) == 0) {
            m_nSelected = (int)i;
            break;
        }
    }
    return TRUE;
}

// ---- the calendar ----

BOOL CKemAlbumCtrl::CAlbumGroup::IsValidCalendarAlbum(const CString& path)
{
    // Only the answer 1 counts as valid; any other result within the wait is treated as no album.
    return KemIsCalendarAlbum(path, kMarkWaitMs) == 1;
}

// Asks again for the marks that SetCurSel could not get in time. TRUE means there is nothing left
// to wait for, which includes a group that is no calendar; FALSE means the marks are still
// pending.
BOOL CKemAlbumCtrl::CAlbumGroup::RetryMarks()
{
    if (!m_marksPending || !IsCalendar())
        return TRUE;
    m_marksPending = KemMarkCalendarDays(CalendarRoot(), m_date.year, m_date.month, m_days, kMarkWaitMs) ? 0 : 1;
    if (!m_marksPending && m_pOwner && m_pOwner->GetSafeHwnd())
        m_pOwner->Invalidate(FALSE);
    return !m_marksPending;
}

// Invalidates one day cell of the month shown. A date without a cell in that month's grid is
// ignored.
void CKemAlbumCtrl::CAlbumGroup::RepaintDay(const CDate& date)
{
    if (!m_pOwner || !m_pOwner->GetSafeHwnd())
        return;
    CRect group;
    if (!m_pOwner->GetItemRect(this, group))
        return;
    // The base class keeps one rectangle and one month for its cell calculations, and both must be
    // set before GetItemRect. The group's top is reduced by the scroll position to get window
    // coordinates.
    SetCalRect(CalendarRect(group.top - m_pOwner->GetScrollY(), group.Width()));
    SetYearMonth(m_date.year, m_date.month);
    CRect cell;
    if (CKemDrawCalendar::GetItemRect(date, cell))
        m_pOwner->InvalidateRect(&cell, FALSE);
}

// Moves both the selected date and the caret, then reloads the day marks. Mouse, keys, SetState
// and the constructor all change the date through here, so the marks stay tied to the month in
// m_date.
BOOL CKemAlbumCtrl::CAlbumGroup::SetCurSel(int year, int month, int day)
{
    // Cleared first, so marks of the previous month cannot show on the new one while the new marks
    // are pending.
    memset(m_days, 0, sizeof(m_days));
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        // Within one month only the old and the new day need repainting. The old one must be
        // invalidated before m_date changes below; the painting itself happens later, with the new
        // values.
        if (year == m_date.year && month == m_date.month) {
            RepaintDay(m_date);
            RepaintDay(CDate(year, month, day));
        } else {
            m_pOwner->Invalidate(FALSE);
        }
    }
    if (m_first.year == 0 && m_first.month == 0 && m_first.day == 0)
        m_first = CDate(year, month, day);
    m_date.year = year;
    m_date.month = month;
    m_date.day = day;
    m_caret = CDate(year, month, day);
    // Only the calendar group has days to mark; the wait for the media
    // plug-ins is short, and the owner asks again while they are not ready.
    m_marksPending = 0;
    if (IsCalendar() && year > 0 && month > 0) {
        if (!KemMarkCalendarDays(CalendarRoot(), year, month, m_days, kMarkWaitMs)) {
            m_marksPending = 1;
            // Setting timer 2 while it is running restarts it instead of adding another, so quick
            // changes of date do not pile up timers.
            if (m_pOwner && m_pOwner->GetSafeHwnd())
                m_pOwner->SetTimer(2, 300, nullptr);
        }
    }
    return TRUE;
}

// Gives the caret's date, not the selected one, with zero-padded parts: month 3, day 5 ends in
// "03\05". The string is empty while the caret has no year.
CString CKemAlbumCtrl::CAlbumGroup::GetCurrentDateString() const
{
    CString s;
    if (m_caret.year)
        s.Format("%04d\\%02d\\%02d", m_caret.year, m_caret.month, m_caret.day);
    return s;
}

// Measures all twelve captions of the year and takes the widest, so the arrows placed from it keep
// their position when the month changes.
int CKemAlbumCtrl::CAlbumGroup::GetMaxCalHeaderYMWidth(int year) const
{
    CWindowDC dc(nullptr);
    CFont font;
    KemGetFont(&font, 12, 0, 0);
    CFont* old = dc.SelectObject(&font);
    int widest = 0;
    for (int m = 1; m <= 12; ++m) {
        CString text;
        CKemDrawCalendar::GetYearMonthString(text, year, m);
        CSize s = dc.GetTextExtent(text);
        if (s.cx > widest)
            widest = s.cx;
    }
    // The font must leave the DC before it is destroyed, and as the later local it is destroyed
    // first.
    dc.SelectObject(old);
    return widest;
}

// The grid is as tall as the group is wide, which GetHeight relies on. With the default heights,
// top 0 and width 200 give y = 40 + 42 = 82 and a grid from 82 to 282, and GetHeight returns 282
// as well.
CRect CKemAlbumCtrl::CAlbumGroup::CalendarRect(int top, int width) const
{
    int y = top + m_nHeaderHeight + m_nCalTitleHeight;
    return CRect(1, y, width, y + width);
}

// Places a month arrow in the title band: a positive which is the left arrow, otherwise the right
// one.
BOOL CKemAlbumCtrl::CAlbumGroup::SpinRect(int which, int top, int width, CRect& rect)
{
    SIZE icon = KemGetImageListIconSize(&kIcon16);
    int m = 32;
    // The room left between edge and caption on each side. Width 200, 16-pixel icons and a caption
    // of 120 give (200 - 32 - 120) / 2 = 24, so the margin shrinks from 32 to 24 and the arrows
    // touch the caption without covering it.
    int fit = (width - 2 * icon.cx - GetMaxCalHeaderYMWidth(m_date.year)) / 2;
    if (fit < 33)
        m = fit;
    int y = top + m_nHeaderHeight + (m_nCalTitleHeight - icon.cy) / 2;
    int x = which > 0 ? m : width - m - icon.cx;
    rect.SetRect(x, y, x + icon.cx, y + icon.cy);
    return TRUE;
}

// Returns 1 for the left arrow (previous month), -1 for the right one (next month) and 0 for
// neither. The rectangles are made for top 0 because the point is relative to the group.
int CKemAlbumCtrl::CAlbumGroup::_SpinHitTest(CPoint pt)
{
    if (!IsCalendar() || !(m_dwState & KEM_GROUP_EXPANDED) || !m_pOwner)
        return 0;
    CRect client;
    m_pOwner->GetClientRect(&client);
    CRect r;
    SpinRect(1, 0, client.Width(), r);
    if (r.PtInRect(pt))
        return 1;
    SpinRect(-1, 0, client.Width(), r);
    return r.PtInRect(pt) ? -1 : 0;
}

BOOL CKemAlbumCtrl::CAlbumGroup::DrawWeek(CDC* pDC, int dayIndex, CRect cell)
{
    HLine(pDC, cell.left, cell.right, cell.bottom - 1, kLight);
    return CKemDrawCalendar::DrawWeek(pDC, dayIndex, cell);
}

BOOL CKemAlbumCtrl::CAlbumGroup::DrawDay(CDC* pDC, const CDate& date, CRect cell, BOOL inMonth)
{
    COLORREF text = inMonth ? RGB(0, 0, 0) : kOtherMonth;
    // Marks are looked up by day number alone, so the days of the neighbouring months must be left
    // out or they would show the marks of this month.
    if (inMonth) {
        int mark = GetDayMark(date.day);
        if (mark == 1)
            FillRect(pDC, cell, kMarked);
        else if (mark == 2)
            FillRect(pDC, cell, kLight);
    }
    // The selection is painted over any mark, and the caret's focus frame appears only when the
    // caret is on another day.
    bool selected = date.year == m_date.year && date.month == m_date.month && date.day == m_date.day;
    if (selected) {
        FillRect(pDC, cell, kAccent);
        text = RGB(255, 255, 255);
    } else if (date.year == m_caret.year && date.month == m_caret.month && date.day == m_caret.day) {
        CRect f = cell;
        f.DeflateRect(1, 1);
        pDC->SetBkColor(RGB(255, 255, 255));
        pDC->DrawFocusRect(&f);
    }
    char number[8];
    wsprintfA(number, "%d", date.day);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(text);
    pDC->DrawText(number, -1, &cell, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The fills above cover the whole cell, so the line along its bottom is drawn after them.
    HLine(pDC, cell.left, cell.right, cell.bottom - 1, kLight);
    return TRUE;
}

void CKemAlbumCtrl::CAlbumGroup::DrawCalendarContent(CDC* pDC, int top, int width)
{
    CRect band(1, top + m_nHeaderHeight, width - 1, top + m_nHeaderHeight + m_nCalTitleHeight);
    FillRect(pDC, band, kAccent);
    CString caption;
    CKemDrawCalendar::GetYearMonthString(caption, m_date.year, m_date.month);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(255, 255, 255));
    pDC->DrawText(caption, &band, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    CRect spin;
    SpinRect(1, top, width, spin);
    KemDrawIconImage(pDC, spin.TopLeft(), &kIcon16, 7);
    SpinRect(-1, top, width, spin);
    KemDrawIconImage(pDC, spin.TopLeft(), &kIcon16, 8);
    CRect grid = CalendarRect(top, width);
    // Drawing uses the same base class rectangle and month as the hit tests, so both are set again
    // for this top before the calendar is drawn.
    SetCalRect(grid);
    SetYearMonth(m_date.year, m_date.month);
    pDC->SetTextColor(RGB(0, 0, 0));
    DrawCalendar(pDC, grid);
}

// ---- album grid ----

BOOL CKemAlbumCtrl::CAlbumGroup::GetMaxRawColumn(int* rows, int* columns)
{
    int count = (int)m_albums.GetSize();
    int w = 0;
    if (m_pOwner && m_pOwner->GetSafeHwnd()) {
        CRect client;
        m_pOwner->GetClientRect(&client);
        w = client.Width();
    }
    // At least one column is kept, however narrow the window or when there is no window yet.
    int fit = (w - 16) / m_nCellSize;
    if (fit < 1)
        fit = 1;
    int c = count < fit ? count : fit;
    if (columns)
        *columns = c;
    if (rows)
        *rows = c ? (count + c - 1) / c : 0;
    return count > 0;
}

BOOL CKemAlbumCtrl::CAlbumGroup::GetItemRect(int index, CRect& rect)
{
    int rows, columns;
    if (!GetMaxRawColumn(&rows, &columns) || index < 0)
        return FALSE;
    int w = 0;
    CRect client;
    m_pOwner->GetClientRect(&client);
    w = client.Width();
    // Centres the columns in use. At width 300 with 4 columns the margin is (300 - 256 - 16) / 2 +
    // 8 = 22, so album 5, in column 1 of row 1, starts at x = 64 + 22 = 86 and y = 40 + 64 = 104.
    int left = m_nCellSize * (index % columns) + (w - columns * m_nCellSize - 16) / 2 + 8;
    int top = m_nHeaderHeight + m_nCellSize * (index / columns);
    rect.SetRect(left, top, left + m_nCellSize, top + m_nCellSize);
    return TRUE;
}

// May return the index of an empty cell in the last row: with 10 albums in 4 columns, the last
// cell gives 11. Callers must check the index against the list, as GetItemFolder does.
int CKemAlbumCtrl::CAlbumGroup::ItemHitTest(CPoint pt)
{
    int rows, columns;
    if (pt.y <= m_nHeaderHeight || !GetMaxRawColumn(&rows, &columns))
        return -1;
    CRect first;
    GetItemRect(0, first);
    int x = pt.x - first.left;
    if (x <= 0 || x >= columns * m_nCellSize)
        return -1;
    int row = (pt.y - m_nHeaderHeight) / m_nCellSize;
    if (row >= rows)
        return -1;
    return x / m_nCellSize + columns * row;
}

// Leaves both outputs untouched for a negative index or an empty list, so the caller has to
// initialise them.
void CKemAlbumCtrl::CAlbumGroup::GetItemRowCalumn(int index, int* row, int* column)
{
    int rows, columns;
    if (index < 0 || !GetMaxRawColumn(&rows, &columns))
        return;
    *row = index / columns;
    *column = index % columns;
}

int CKemAlbumCtrl::CAlbumGroup::ItemRowColumn(int row, int column)
{
    int rows, columns;
    if (!GetMaxRawColumn(&rows, &columns) || row < 0 || row >= rows || column < 0 || column >= columns)
        return -1;
    int i = row * columns + column;
    int last = (int)m_albums.GetSize() - 1;
    // An empty cell in the last row becomes the last album: with 10 albums in 4 columns, row 2 and
    // column 3 give 11, which becomes 9. Moving down from a full row therefore always lands on an
    // album.
    return i > last ? last : i;
}

// For an expanded album group this reloads the album list first, so the height fits the albums
// present now. The width matters only to the calendar; the album rows come from the owner's client
// width.
int CKemAlbumCtrl::CAlbumGroup::GetHeight(int width)
{
    if (!(m_dwState & KEM_GROUP_EXPANDED))
        return m_nHeaderHeight;
    if (IsCalendar())
        return m_nHeaderHeight + m_nCalTitleHeight + width;
    GetItemCount();
    int rows = 0;
    GetMaxRawColumn(&rows, nullptr);
    return m_nHeaderHeight + rows * m_nCellSize;
}

void CKemAlbumCtrl::CAlbumGroup::DrawAlbumIcon(CDC* pDC, int index, const CRect& cell, const CString& name)
{
    BOOL groupSelected = (m_dwState & KEM_GROUP_SELECTED) != 0;
    BOOL selected = groupSelected && index == m_nSelected;
    SIZE icon = KemGetImageListIconSize(&kIcon48);
    KemDrawIconImage(pDC, CPoint(cell.left + (cell.Width() - icon.cx) / 2, cell.top), &kIcon48, selected ? 1 : 0);
    // The label gets what the icon leaves of the cell: with a 48-pixel icon in a 64-pixel cell, 12
    // pixels above a gap of 4.
    CRect box(cell.left, cell.top + icon.cy, cell.right, cell.bottom - 4);
    CRect measured = box;
    pDC->DrawText(name, &measured, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    // A name wider than the cell is cut to the cell's width and ends in an ellipsis; a shorter one
    // gets a highlight just as wide as its text.
    int w = measured.Width() < box.Width() ? measured.Width() : box.Width();
    CRect text(box.left + (box.Width() - w) / 2, box.top, box.left + (box.Width() - w) / 2 + w, box.bottom);
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(RGB(0, 0, 0));
    if (selected) {
        CRect back = text;
        back.InflateRect(1, 1);
        if (m_pOwner && m_pOwner->IsActive()) {
            FillRect(pDC, back, kAccent);
            pDC->SetTextColor(RGB(255, 255, 255));
        } else {
            pDC->SetBkColor(RGB(255, 255, 255));
            pDC->DrawFocusRect(&back);
        }
    }
    pDC->DrawText(name, &text, DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS | DT_VCENTER);
}

void CKemAlbumCtrl::CAlbumGroup::DrawIconContent(CDC* pDC, int top, int)
{
    for (INT_PTR i = 0; i < m_albums.GetSize(); ++i) {
        CRect cell;
        if (!GetItemRect((int)i, cell))
            break;
        // GetItemRect works relative to the group, so the cell is moved down to where the group is
        // drawn.
        cell.OffsetRect(0, top);
        DrawAlbumIcon(pDC, (int)i, cell, m_albums[i]);
    }
}

void CKemAlbumCtrl::CAlbumGroup::Draw(CDC* pDC, int top, int width)
{
    // Must come before content is worked out below: GetHeight reloads m_albums for an expanded
    // album group.
    int height = GetHeight(width);
    BOOL selected = (m_dwState & KEM_GROUP_SELECTED) != 0;
    BOOL expanded = (m_dwState & KEM_GROUP_EXPANDED) != 0;
    BOOL content = expanded && (IsCalendar() || m_albums.GetSize() > 0);
    BOOL active = m_pOwner && m_pOwner->IsActive();
    int bandTop = top + m_nHeaderHeight - m_nBandHeight;
    CRect band(0, bandTop, width, top + m_nHeaderHeight);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = pDC->SelectObject(&black);
    if (selected) {
        CBrush fill(active ? kAccent : kInactive);
        CBrush* oldBrush = pDC->SelectObject(&fill);
        if (content) {
            // Rounded top, square bottom, a black line along the bottom.
            HRGN round = ::CreateRoundRectRgn(band.left, band.top, band.right + 1, band.bottom + m_nBandHeight,
                                              m_nBandHeight, m_nBandHeight);
            HRGN square = ::CreateRectRgn(band.left, band.top, band.right, band.bottom);
            ::CombineRgn(round, round, square, RGN_AND);
            ::FillRgn(pDC->GetSafeHdc(), round, (HBRUSH)fill.GetSafeHandle());
            ::DeleteObject(round);
            ::DeleteObject(square);
            HLine(pDC, band.left, band.right, band.bottom - 1, RGB(0, 0, 0));
        } else {
            pDC->RoundRect(band.left, band.top, band.right, band.bottom, m_nBandHeight, m_nBandHeight);
        }
        pDC->SelectObject(oldBrush);
    } else if (content) {
        HLine(pDC, band.left, band.right, band.bottom - 1, RGB(0, 0, 0));
    }
    // The rounded outline of the whole panel.
    CGdiObject* oldBrush = pDC->SelectStockObject(NULL_BRUSH);
    pDC->RoundRect(0, bandTop, width, top + height, m_nBandHeight, m_nBandHeight);
    pDC->SelectObject(oldBrush);
    pDC->SelectObject(oldPen);
    // The name.
    CString name;
    GetGroupName(name);
    CRect text(56, band.top, width - 8, band.bottom);
    pDC->SetBkMode(TRANSPARENT);
    // White is readable only on the accent fill; the grey band of an inactive control keeps black
    // text.
    pDC->SetTextColor(selected && active ? RGB(255, 255, 255) : RGB(0, 0, 0));
    pDC->DrawText(name, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (expanded) {
        if (IsCalendar())
            DrawCalendarContent(pDC, top, width);
        else
            DrawIconContent(pDC, top, width);
    }
    int icon = IsCalendar() ? (expanded ? 4 : 5) : (expanded ? 3 : 2);
    // Drawn last because the icon overlaps the band and the outline at the left edge; the name
    // starts at 56 to stay clear of it.
    KemDrawIconImage(pDC, CPoint(0, top), &kIcon48, icon);
}

// ---- input ----

void CKemAlbumCtrl::CAlbumGroup::Record(const CString& path)
{
    if (m_pOwner)
        m_pOwner->RecordChoice(path);
}

// A press on an album is only remembered, and a press on a day only moves the caret; LButtonUp
// makes the choice. The month arrows act at once.
void CKemAlbumCtrl::CAlbumGroup::LButtonDown(CPoint pt)
{
    if (!m_pOwner)
        return;
    m_pOwner->SetPressKeyFlags(m_pOwner->GetKeyFlags());
    if (!IsCalendar()) {
        m_nPressed = ItemHitTest(pt);
        return;
    }
    CRect client;
    m_pOwner->GetClientRect(&client);
    // The rectangle is set for top 0 because the point is relative to the group, while drawing and
    // RepaintDay leave it set for other positions.
    SetCalRect(CalendarRect(0, client.Width()));
    SetYearMonth(m_date.year, m_date.month);
    CDate hit;
    if (CKemDrawCalendar::ItemHitTest(pt, hit) && hit.IsValid()) {
        CDate old = m_caret;
        m_caret = hit;
        m_dwState |= KEM_GROUP_DAYPRESSED;
        RepaintDay(old);
        RepaintDay(hit);
        return;
    }
    int spin = _SpinHitTest(pt);
    if (!spin)
        return;
    int y = m_date.year, m = m_date.month;
    // The month changes inside the condition, so it moves even when the year does not wrap: 5
    // becomes 4, and 1 becomes 12 of the year before.
    if (spin > 0 && --m < 1) {
        m = 12;
        --y;
    } else if (spin < 0 && ++m > 12) {
        m = 1;
        ++y;
    }
    int d = m_date.day;
    int length = CKemDrawCalendar::GetDaysOfMonth(y, m);
    // Keeps the day within the new month: day 31 becomes 30 in a month of 30 days.
    if (d > length)
        d = length;
    SetCurSel(y, m, d);
    m_pOwner->Invalidate(FALSE);
}

void CKemAlbumCtrl::CAlbumGroup::MouseMove(CPoint pt)
{
    // The caret follows the mouse only while the owner has the capture, that is, during a press.
    if (!IsCalendar() || !m_pOwner || ::GetCapture() != m_pOwner->GetSafeHwnd())
        return;
    CDate hit;
    if (CKemDrawCalendar::ItemHitTest(pt, hit) && hit.IsValid() &&
        (hit.year != m_caret.year || hit.month != m_caret.month || hit.day != m_caret.day)) {
        CDate old = m_caret;
        m_caret = hit;
        RepaintDay(old);
        RepaintDay(hit);
    }
}

void CKemAlbumCtrl::CAlbumGroup::LButtonUp(CPoint)
{
    if (!m_pOwner)
        return;
    if (IsCalendar()) {
        // A release that does not end a press on a day, such as after a click on a month arrow,
        // changes nothing.
        if (!(m_dwState & KEM_GROUP_DAYPRESSED))
            return;
        m_dwState &= ~KEM_GROUP_DAYPRESSED;
        CDate c = m_caret;
        SetCurSel(c.year, c.month, c.day);
        CString folder;
        if (GetSelectedItemFolder(folder) && IsValidCalendarAlbum(folder))
            m_pOwner->SetControlFolder(folder);
        m_pOwner->UpdateWindow();
        // The day's path is recorded even when the day has no album; only the change of the
        // control's folder depends on one.
        Record(KemCalendarDayPath(CalendarRoot(), c.year, c.month, c.day));
        return;
    }
    // The release point is not used: the album under the press is chosen. A press outside the
    // cells left -1 here and so clears the selection.
    m_nSelected = m_nPressed;
    m_nPressed = -1;
    if (m_nSelected < 0)
        return;
    CString folder;
    if (GetSelectedItemFolder(folder))
        m_pOwner->SetControlFolder(folder);
    else
        m_nSelected = -1;
    if (m_dwState & KEM_GROUP_SELECTED) {
        m_pOwner->RecalcLayout();
        m_pOwner->Invalidate(FALSE);
        m_pOwner->UpdateWindow();
    }
    // Records the folder the owner reports after SetControlFolder, and nothing when the pressed
    // cell held no album.
    if (!folder.IsEmpty())
        Record(m_pOwner->GetFolder());
}

// Returns 1 when the key was used and 0 when it was not. Album groups pass everything to
// MoveCaret; the calendar calculates a new date and selects it through SetCurSel.
int CKemAlbumCtrl::CAlbumGroup::KeyDown(UINT key, UINT repeat, UINT keyFlags)
{
    if (!IsCalendar())
        return MoveCaret(key, repeat, keyFlags);
    if (!m_pOwner)
        return 0;
    BOOL ctrl = (keyFlags & 2) != 0;
    if (ctrl && (key == VK_UP || key == VK_DOWN))
        return 0;
    int y = m_date.year, m = m_date.month, d = m_date.day;
    auto prevMonth = [&] { if (--m < 1) { m = 12; --y; } };
    auto nextMonth = [&] { if (++m > 12) { m = 1; ++y; } };
    switch (key) {
    case VK_PRIOR:
        if (ctrl) --y; else prevMonth();
        break;
    case VK_NEXT:
        if (ctrl) ++y; else nextMonth();
        break;
    case VK_LEFT:
        // The month has to change first, so that its own length gives the last day.
        if (--d < 1) { prevMonth(); d = CKemDrawCalendar::GetDaysOfMonth(y, m); }
        break;
    case VK_RIGHT:
        if (++d > CKemDrawCalendar::GetDaysOfMonth(y, m)) { nextMonth(); d = 1; }
        break;
    case VK_UP:
        // From day 3 into a month of 28 days: 3 + 28 - 7 = 24, the same weekday one week earlier.
        if (d - 7 < 1) { prevMonth(); d = d + CKemDrawCalendar::GetDaysOfMonth(y, m) - 7; } else d -= 7;
        break;
    case VK_DOWN: {
        int length = CKemDrawCalendar::GetDaysOfMonth(y, m);
        // The length is that of the month being left, so it is read before nextMonth. Day 28 of 30
        // gives 35 % 30 = 5; the remainder is never 0 because d + 7 exceeds the length by 1 to 7.
        if (d + 7 > length) { d = (d + 7) % length; nextMonth(); } else d += 7;
        break;
    }
    case VK_RETURN:
        if (m_pOwner->IsPopup()) {
            CString folder;
            if (GetSelectedItemFolder(folder) && IsValidCalendarAlbum(folder)) {
                m_pOwner->SetControlFolder(folder);
                Record(folder);
            }
        }
        return 1;
    default:
        return 0;
    }
    // Only the page keys carry the day over unchanged into another month; the arrow keys have
    // already produced a day that fits.
    if (key == VK_PRIOR || key == VK_NEXT) {
        int length = CKemDrawCalendar::GetDaysOfMonth(y, m);
        if (d > length)
            d = length;
    }
    CDate next(y, m, d);
    // A date outside the valid range leaves the selection as it is, but the key still counts as
    // used.
    if (!next.IsValid())
        return 1;
    SetCurSel(y, m, d);
    CString folder;
    if (GetSelectedItemFolder(folder) && IsValidCalendarAlbum(folder)) {
        m_pOwner->SetControlFolder(folder);
        m_pOwner->RecalcLayout();
        m_pOwner->Invalidate(FALSE);
        // In a popup the arrow keys already switch the folder, but the choice is recorded only
        // with the return key.
        if (!m_pOwner->IsPopup())
            Record(folder);
    }
    m_pOwner->Invalidate(FALSE);
    return 1;
}

// Moves the selection in the album grid. Up from the first row and down from the last return 0 as
// not used, while left and right stop at the ends of the row and still return 1.
int CKemAlbumCtrl::CAlbumGroup::MoveCaret(UINT key, UINT, UINT)
{
    int count = (int)m_albums.GetSize();
    if (count == 0 || !m_pOwner)
        return 0;
    if (key == VK_RETURN) {
        if (m_pOwner->IsPopup()) {
            CString folder;
            if (GetSelectedItemFolder(folder)) {
                m_pOwner->SetControlFolder(folder);
                Record(folder);
            }
        }
        return 1;
    }
    int next = m_nSelected;
    // Without a selection, right and down enter at the first album, left and up at the last.
    if (m_nSelected < 0) {
        if (key == VK_RIGHT || key == VK_DOWN)
            next = 0;
        else if (key == VK_LEFT || key == VK_UP)
            next = count - 1;
        else
            return 0;
    } else {
        int row = 0, column = 0, rows, columns;
        GetMaxRawColumn(&rows, &columns);
        GetItemRowCalumn(m_nSelected, &row, &column);
        switch (key) {
        case VK_LEFT:
            if (column > 0)
                next = m_nSelected - 1;
            break;
        case VK_RIGHT:
            // The second test stops at the last album when its row is not full.
            if (column < columns - 1 && m_nSelected + 1 < count)
                next = m_nSelected + 1;
            break;
        case VK_UP:
            if (row == 0)
                return 0;
            next = ItemRowColumn(row - 1, column);
            break;
        case VK_DOWN:
            if (row >= rows - 1)
                return 0;
            next = ItemRowColumn(row + 1, column);
            break;
        default:
            return 0;
        }
    }
    m_nSelected = next;
    m_pOwner->RecalcLayout();
    m_pOwner->Invalidate(FALSE);
    CString folder;
    // Outside a popup each move opens the album at once; in a popup only the highlight moves until
    // the return key.
    if (!m_pOwner->IsPopup() && m_nSelected >= 0 && GetSelectedItemFolder(folder)) {
        m_pOwner->SetControlFolder(folder);
        Record(folder);
    }
    return 1;
}

// Does nothing unless the owner holds a stored press. It sends a copy of that notification with
// the drag code to the parent, or to the owner itself when there is no parent. The call returns
// only after the message is handled, so m_bDragging then tells whether a drag has begun.
void CKemAlbumCtrl::CAlbumGroup::_StartDragDrop(int, CPoint)
{
    if (!m_pOwner || !m_pOwner->m_nmPress.hdr.hwndFrom)
        return;
    CWnd* parent = m_pOwner->GetParent();
    NMTREEVIEW nm = m_pOwner->m_nmPress;
    nm.hdr.code = (UINT)-407;
    HWND target = parent ? parent->GetSafeHwnd() : m_pOwner->GetSafeHwnd();
    ::SendMessageA(target, WM_NOTIFY, (WPARAM)(INT_PTR)-407, (LPARAM)&nm);
    // A parent that does not hand the notification back: drag all the same.
    if (!m_pOwner->m_bDragging && m_pOwner->m_nmPress.hdr.hwndFrom)
        m_pOwner->OnBeginDrag();
}
