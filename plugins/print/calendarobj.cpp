/*
 * Draws the month blocks of a calendar template and keeps the settings that colour and label them.
 * DrawCalendar drives the work: it turns the template's boxes into device pixels, picks one font
 * height per kind of label with the Fit methods, then walks the blocks month by month. Language,
 * font and colours come from a CCalSettingInfo that the calendar object only borrows, with
 * built-in defaults when none is set; a date's own colour wins over its weekday's.
 * CreateFromTemplate loads the optional cell pictures and SetSettings gives the start month, so
 * both belong before drawing.
 */
#include "calendarobj.h"
#include "imgutil.h"
#include "tmplmgr.h"
#include <fnputil.h>
#include <kemuictl/draw.h>
#include <kemuifrw/fonts.h>
#include <stdio.h>
#include <string.h>

IMPLEMENT_DYNCREATE(CCalSettingInfo, CObject)
IMPLEMENT_DYNCREATE(CCalendarObj, CTemplateObj)

// ---- Grid -----------------------------------------------------------------------

int CalendarFirstCellDay(int year, int month, int firstWeekday)
{
    // The remainder truncates toward zero, so the result lies in -5..1.
    return ((firstWeekday - DayOfWeek(year, month, 1) - 7) % 7) + 1;
}

// All 42 cells are written, so the caller need not clear the array. With Monday (0) as first
// column and a 31-day month starting on a Wednesday (2), the first cell is day -1: cells 0 and 1
// become 0, cell 2 holds day 1 and cell 32 holds day 31, which gives 32 / 7 + 1 = 5 rows.
int CalendarGridDays(int year, int month, int firstWeekday, int cells[42])
{
    int d0 = CalendarFirstCellDay(year, month, firstWeekday), last = DaysInMonth(year, month), rows = 0;
    for (int i = 0; i < 42; ++i) {
        int day = d0 + i;
        cells[i] = day >= 1 && day <= last ? day : 0;
        if (cells[i])
            rows = i / 7 + 1;
    }
    return rows;
}

// ---- Settings -------------------------------------------------------------------

CCalSettingInfo::CCalSettingInfo()
{
    Reset();
}

CCalSettingInfo::~CCalSettingInfo()
{
    RemoveAllDates();
}

// The date list is emptied too, so a reset also drops the colours chosen for single dates.
void CCalSettingInfo::Reset()
{
    m_nLanguage = 0;
    m_nMonthStyle = 1;
    LOGFONTA font = {};
    CKemFontComboBox::GetDefTextFont(&font);
    lstrcpynA(m_szFaceName, font.lfFaceName, sizeof m_szFaceName);
    m_nWeight = FW_NORMAL;
    m_bItalic = 0;
    m_crSunday = CALENDAR_SUNDAY_RED;
    m_crSaturday = 0;
    m_crWeekday = 0;
    RemoveAllDates();
}

// A date has at most one entry: setting it again overwrites the colour in place. (COLORREF)-1 must
// not be stored, as GetDateColor returns it for a date without an entry.
BOOL CCalSettingInfo::SetDateColor(const COleDateTime& date, COLORREF colour)
{
    if (CAL_DATE_COLOR* entry = FindDate(date)) {
        entry->date = date;
        entry->colour = colour;
        return TRUE;
    }
    m_dates.Add(new CAL_DATE_COLOR{date, colour});
    return TRUE;
}

BOOL CCalSettingInfo::RemoveAllDates()
{
    for (INT_PTR i = 0; i < m_dates.GetSize(); ++i)
        delete (CAL_DATE_COLOR*)m_dates[i];
    m_dates.RemoveAll();
    return TRUE;
}

BOOL CCalSettingInfo::RemoveDateColor(const COleDateTime& date)
{
    for (INT_PTR i = 0; i < m_dates.GetSize(); ++i)
        if (((CAL_DATE_COLOR*)m_dates[i])->date == date) {
            delete (CAL_DATE_COLOR*)m_dates[i];
            m_dates.RemoveAt(i);
            return TRUE;
        }
    return FALSE;
}

CAL_DATE_COLOR* CCalSettingInfo::GetDateAt(int index)
{
    return index >= 0 && index < (int)m_dates.GetSize() ? (CAL_DATE_COLOR*)m_dates[index] : NULL;
}

int CCalSettingInfo::GetDateCount()
{
    return (int)m_dates.GetSize();
}

// The comparison covers the time of day as well, so an entry matches the days DrawCalendar looks
// up only when it was stored at midnight.
CAL_DATE_COLOR* CCalSettingInfo::FindDate(const COleDateTime& date)
{
    for (INT_PTR i = 0; i < m_dates.GetSize(); ++i)
        if (((CAL_DATE_COLOR*)m_dates[i])->date == date)
            return (CAL_DATE_COLOR*)m_dates[i];
    return NULL;
}

COLORREF CCalSettingInfo::GetDateColor(const COleDateTime& date)
{
    CAL_DATE_COLOR* entry = FindDate(date);
    return entry ? entry->colour : (COLORREF)-1;
}

// The entries are cloned so that each object owns its own, but they are appended without emptying
// the list first. The target must therefore have no dates yet, as a freshly constructed object
// has.
void CCalSettingInfo::Copy(const CCalSettingInfo& s)
{
    m_nLanguage = s.m_nLanguage;
    m_nMonthStyle = s.m_nMonthStyle;
    memcpy(m_szFaceName, s.m_szFaceName, sizeof m_szFaceName);
    m_nWeight = s.m_nWeight;
    m_bItalic = s.m_bItalic;
    m_crSunday = s.m_crSunday;
    m_crSaturday = s.m_crSaturday;
    m_crWeekday = s.m_crWeekday;
    for (INT_PTR i = 0; i < s.m_dates.GetSize(); ++i)
        m_dates.Add(new CAL_DATE_COLOR(*(const CAL_DATE_COLOR*)s.m_dates[i]));
}

// ---- Calendar object -----------------------------------------------------------

CCalendarObj::CCalendarObj()
    : m_hCell(NULL), m_nCellWidth(0), m_nCellHeight(0), m_hCellMask(NULL), m_nMaskWidth(0), m_nMaskHeight(0),
      m_nStartYear(1900), m_nStartMonth(1), m_pSettings(NULL)
{
}

CCalendarObj::CCalendarObj(CTemplateObjMgr* owner)
    : CTemplateObj(owner), m_hCell(NULL), m_nCellWidth(0), m_nCellHeight(0), m_hCellMask(NULL), m_nMaskWidth(0),
      m_nMaskHeight(0), m_nStartYear(1900), m_nStartMonth(1), m_pSettings(NULL)
{
}

CCalendarObj::~CCalendarObj()
{
    if (m_hCell)
        DeleteObject(m_hCell);
    if (m_hCellMask)
        DeleteObject(m_hCellMask);
}

BOOL CCalendarObj::CreateFromTemplate()
{
    TEMPLATE_INFO* t = GetTemplateInfo();
    if (!t || t->nCalendarType == -1 || t->nCalendarCount == -1)
        return FALSE;
    // A calendar always belongs to its template, with or without a cell picture.
    m_bFromTemplate = TRUE;
    if (t->szCalendarImageName[0]) {
        m_hCell = LoadLibraryBitmap(t->szPath, t->szCalendarImageName, &m_nCellWidth, &m_nCellHeight);
        if (m_hCell)
            m_strTemplatePath = t->szPath;
    }
    if (t->szCalendarMaskName[0])
        m_hCellMask = LoadLibraryBitmap(t->szPath, t->szCalendarMaskName, &m_nMaskWidth, &m_nMaskHeight);
    return TRUE;
}

// Only the pointer is kept, so the settings must outlive their use here, and this has to be called
// again when their owner replaces the object. NULL selects the built-in defaults.
BOOL CCalendarObj::SetSettings(int startYear, int startMonth, CCalSettingInfo* settings)
{
    m_nStartYear = startYear;
    m_nStartMonth = startMonth;
    m_pSettings = settings;
    return TRUE;
}

int CCalendarObj::GetLanguage()
{
    return m_pSettings ? m_pSettings->m_nLanguage : 0;
}

int CCalendarObj::GetMonthStyle()
{
    return m_pSettings ? m_pSettings->m_nMonthStyle : 1;
}

// A value other than 5 and 6 gets the working-day colour; DrawCalendar passes -1 to colour the
// year and month labels that way.
COLORREF CCalendarObj::GetWeekdayColor(int weekday)
{
    if (m_pSettings)
        return weekday == 5 ? m_pSettings->m_crSaturday
                            : weekday == 6 ? m_pSettings->m_crSunday : m_pSettings->m_crWeekday;
    return weekday == 6 ? CALENDAR_SUNDAY_RED : 0;
}

COLORREF CCalendarObj::GetDayColor(const COleDateTime& date)
{
    int w = DayOfWeek(date.GetYear(), date.GetMonth(), date.GetDay());
    if (m_pSettings) {
        COLORREF own = m_pSettings->GetDateColor(date);
        return own != (COLORREF)-1 ? own : GetWeekdayColor(w);
    }
    return w == 6 ? CALENDAR_SUNDAY_RED : 0;
}

// The minus sign asks GDI for a character height rather than a cell height, so internal leading
// comes on top of it.
CFont* CCalendarObj::CreateFont(CFont* font, int height)
{
    if (!font)
        return NULL;
    if (!m_pSettings)
        return KemGetFont(font, height, FW_NORMAL, FALSE);
    font->CreateFontA(-height, 0, 0, 0, m_pSettings->m_nWeight, m_pSettings->m_bItalic, FALSE, FALSE,
                      DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, ANTIALIASED_QUALITY,
                      DEFAULT_PITCH | FF_DONTCARE, m_pSettings->m_szFaceName);
    return font;
}

// Tries the heights from the largest down and measures only the width. If a text is 105 wide at
// height 20 and 100 at height 19, a width of 100 gives 19. A negative height is returned
// unchanged.
int CCalendarObj::FitFont(CDC* dc, int width, int height, const char* text)
{
    if (height < 0)
        return height;
    HDC hdc = dc->GetSafeHdc();
    for (int n = height; n >= 0; --n) {
        CFont font;
        CreateFont(&font, n);
        HGDIOBJ old = SelectObject(hdc, font.GetSafeHandle());
        SIZE size = {};
        GetTextExtentPoint32A(hdc, text, lstrlenA(text), &size);
        // GDI cannot delete a font while it is selected, so the old one goes back first.
        SelectObject(hdc, old);
        font.DeleteObject();
        if (size.cx <= width)
            return n;
    }
    return -1;
}

// Measures the names once at the full height, so that FitFont then shrinks a single text instead
// of a whole list.
CString CCalendarObj::WidestName(CDC* dc, int height, int count, const std::function<CString(int)>& name)
{
    HDC hdc = dc->GetSafeHdc();
    CFont font;
    CreateFont(&font, height);
    HGDIOBJ old = SelectObject(hdc, font.GetSafeHandle());
    CString widest;
    int best = -1;
    for (int i = 0; i < count; ++i) {
        CString text = name(i);
        SIZE size = {};
        GetTextExtentPoint32A(hdc, text, text.GetLength(), &size);
        if (size.cx > best) {
            best = size.cx;
            widest = text;
        }
    }
    SelectObject(hdc, old);
    font.DeleteObject();
    return widest;
}

int CCalendarObj::FitYearFont(CDC* dc, int width, int height, BOOL twoYears)
{
    return FitFont(dc, width, height, twoYears ? "9999 - 9999" : "9999");
}

int CCalendarObj::FitMonthFont(CDC* dc, int width, int height, int monthStyle)
{
    BOOL english = GetLanguage() == 1;
    CString widest = WidestName(dc, height, 12, [&](int i) { return GetMonthName(i, monthStyle == 1, english); });
    return FitFont(dc, width, height, widest);
}

// The style must match the one used for drawing: DrawCalendar passes 0 here and FALSE to
// GetDayName.
int CCalendarObj::FitWeekdayFont(CDC* dc, int width, int height, int nameStyle)
{
    BOOL english = GetLanguage() == 1;
    CString widest = WidestName(dc, height, 7, [&](int i) { return GetDayName(i, nameStyle == 1, english); });
    return FitFont(dc, width, height, widest);
}

int CCalendarObj::FitDayFont(CDC* dc, int width, int height)
{
    return FitFont(dc, width, height, "99");
}

BOOL CCalendarObj::DrawCell(CDC* dc, int l, int t, int r, int b)
{
    if (m_hCell)
        TmplDrawMasked(dc->GetSafeHdc(), RECT{l, t, r, b}, m_hCell, m_nCellWidth, m_nCellHeight, m_hCellMask,
                       m_nMaskWidth, m_nMaskHeight);
    return FALSE;
}

// The text colour stays set in the context; DrawCalendar puts the caller's back. The vertical
// alignment flags work only in single-line mode, and without clipping a font taller than its box
// still shows whole.
void CCalendarObj::DrawLabel(CDC* dc, const RECT& rect, const char* text, int height, COLORREF colour, UINT format)
{
    HDC hdc = dc->GetSafeHdc();
    CFont font;
    CreateFont(&font, height);
    HGDIOBJ old = SelectObject(hdc, font.GetSafeHandle());
    SetTextColor(hdc, colour);
    RECT r = rect;
    DrawTextA(hdc, text, -1, &r, format | DT_SINGLELINE | DT_NOCLIP | DT_NOPREFIX);
    SelectObject(hdc, old);
    font.DeleteObject();
}

BOOL CCalendarObj::DrawCalendar(CDC* dc, double s, int x0, int y0, int, BOOL)
{
    HDC hdc = dc->GetSafeHdc();
    SetBkMode(hdc, TRANSPARENT);
    SetStretchBltMode(hdc, COLORONCOLOR);
    TEMPLATE_INFO* t = GetTemplateInfo();
    if (!t || t->nCalendarCount <= 0 || !t->pCalendarBlocks)
        return FALSE;
    COLORREF oldColour = SetTextColor(hdc, RGB(0, 0, 0));
    int y = m_nStartYear, m = m_nStartMonth;
    BOOL oneLabel = t->nYearType == 1;
    // A single label covers all blocks, so it names two years when they run past December. Four
    // blocks from October give 10 + 4 - 1 = 13, hence two years; twelve from January give 12,
    // hence one.
    BOOL twoYears = oneLabel && m + t->nCalendarCount - 1 > 12;
    auto sc = [s](int v) { return (int)(s * v); };
    // Position and size are scaled separately, so boxes of one size stay equal in pixels wherever
    // they stand. At scale 0.5, x 3 and width 5 give 1 to 3, while scaling the right edge itself
    // would give 4.
    auto box = [&](int x, int yy, int w, int h) {
        RECT r = {sc(x), sc(yy), sc(x) + sc(w), sc(yy) + sc(h)};
        OffsetRect(&r, x0, y0);
        return r;
    };
    int style = GetMonthStyle(), language = GetLanguage();
    int yearFont = FitYearFont(dc, sc(t->nYearSizeX), sc(t->nYearSizeY), twoYears);
    int monthFont = FitMonthFont(dc, sc(t->nMonthSizeX), sc(t->nMonthSizeY), style);
    int weekdayFont = FitWeekdayFont(dc, sc(t->nWeekdaySizeX), sc(t->nWeekdaySizeY), 0);
    int dayFont = FitDayFont(dc, sc(t->nDayTextSizeX), sc(t->nDayTextSizeY));
    const UINT centred = DT_CENTER | DT_VCENTER;
    // 2 means left or top, 3 right or bottom, and other values centre the number.
    UINT dayFormat = (t->nDayTextPositionX == 2 ? DT_LEFT : t->nDayTextPositionX == 3 ? DT_RIGHT : DT_CENTER) |
                     (t->nDayTextPositionY == 2 ? DT_TOP : t->nDayTextPositionY == 3 ? DT_BOTTOM : DT_VCENTER);
    int type = t->nCalendarType;
    for (int j = 0; j < t->nCalendarCount; ++j) {
        const TEMPLATE_CALENDAR_BLOCK& b = t->pCalendarBlocks[j];
        COLORREF labelColour = GetWeekdayColor(-1);
        if (!oneLabel || j == 0) {
            char text[32];
            if (twoYears)
                snprintf(text, sizeof text, "%d - %d", y, y + 1);
            else
                snprintf(text, sizeof text, "%d", y);
            DrawLabel(dc, box(b.nYearX, b.nYearY, t->nYearSizeX, t->nYearSizeY), text, yearFont, labelColour,
                      centred);
        }
        DrawLabel(dc, box(b.nMonthX, b.nMonthY, t->nMonthSizeX, t->nMonthSizeY),
                  GetMonthName(m - 1, style == 1, language == 1), monthFont, labelColour, centred);
        if (type >= 1 && type <= 3) {
            int days = DaysInMonth(y, m);
            // Type 1 is a week grid with seven names. Types 2 and 3 name each day, in one row or
            // one column, starting at the weekday of the 1st.
            int first = type == 1 ? GetFirstDayOfWeek() : DayOfWeek(y, m, 1);
            if (first < 0)
                first = 0;
            int names = type == 1 ? 7 : days;
            int nsx = type == 3 ? 0 : t->nWeekdaySizeX + t->nWeekdaySpaceX;
            int nsy = type == 3 ? t->nWeekdaySizeY + t->nWeekdaySpaceY : 0;
            for (int i = 0; i < names; ++i) {
                int w = (first + i) % 7;
                DrawLabel(dc, box(b.nWeekdayX + i * nsx, b.nWeekdayY + i * nsy, t->nWeekdaySizeX, t->nWeekdaySizeY),
                          GetDayName(w, FALSE, language == 1), weekdayFont, GetWeekdayColor(w), centred);
            }
            // Type 1 steps both ways, type 2 only across and type 3 only down.
            int dsx = type == 3 ? 0 : t->nDaySizeX + t->nDaySpaceX;
            int dsy = type == 1 || type == 3 ? t->nDaySizeY + t->nDaySpaceY : 0;
            // The cell picture goes first so that the number lies on top of it; the text box is
            // placed relative to the cell's corner.
            auto drawDay = [&](int day, int ox, int oy) {
                RECT cell = box(ox, oy, t->nDaySizeX, t->nDaySizeY);
                DrawCell(dc, cell.left, cell.top, cell.right, cell.bottom);
                char text[8];
                snprintf(text, sizeof text, "%d", day);
                COleDateTime date(y, m, day, 0, 0, 0);
                DrawLabel(dc, box(ox + t->nDayTextPointX, oy + t->nDayTextPointY, t->nDayTextSizeX, t->nDayTextSizeY),
                          text, dayFont, GetDayColor(date), dayFormat);
            };
            if (type == 1) {
                int cells[42];
                CalendarGridDays(y, m, first, cells);
                // Cell 9, for example, lies in column 9 % 7 = 2 of row 9 / 7 = 1.
                for (int i = 0; i < 42; ++i)
                    if (cells[i])
                        drawDay(cells[i], b.nDayX + (i % 7) * dsx, b.nDayY + (i / 7) * dsy);
            } else {
                for (int d = 1; d <= days; ++d)
                    drawDay(d, b.nDayX + (d - 1) * dsx, b.nDayY + (d - 1) * dsy);
            }
        }
        // The next block shows the following month, and its weekdays, day count and date colours
        // depend on the year rolling over here.
        if (++m > 12) {
            m = 1;
            ++y;
        }
        SetTextColor(hdc, oldColour);
    }
    SetTextColor(hdc, oldColour);
    return FALSE;
}
