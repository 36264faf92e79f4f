// The calendar of a calendar template: month blocks of year, month,
// weekday names and days, each in a box the template places in page
// units, and the settings that choose the first month, the language, the
// names, the font and the colours (with a colour of its own for any date).
// Weekdays are 0 Monday to 6 Sunday, months 1 to 12.
#ifndef HARDCOPY_CALENDAROBJ_H
#define HARDCOPY_CALENDAROBJ_H

#include "tmplobj.h"
#include <classlib/arrays.h>
#include <classlib/cstring.h>
#include <classlib/oledatetime.h>

// Red of Sundays without settings (250, 1, 1).
const COLORREF CALENDAR_SUNDAY_RED = 0x000101FA;

struct CAL_DATE_COLOR {
    COleDateTime date;
    COLORREF colour;
};

class CCalSettingInfo : public CObject {
    DECLARE_DYNCREATE(CCalSettingInfo)
public:
    CCalSettingInfo();
    ~CCalSettingInfo() override;

    virtual void Reset();
    virtual BOOL SetDateColor(const COleDateTime& date, COLORREF colour);
    virtual BOOL RemoveAllDates();
    virtual BOOL RemoveDateColor(const COleDateTime& date);
    virtual CAL_DATE_COLOR* GetDateAt(int index);
    virtual int GetDateCount();
    virtual CAL_DATE_COLOR* FindDate(const COleDateTime& date);
    // The date's own colour, or (COLORREF)-1.
    virtual COLORREF GetDateColor(const COleDateTime& date);
    void Copy(const CCalSettingInfo& source);

    BYTE m_nLanguage;           // 0 the user's language, 1 English
    BYTE m_nMonthStyle;         // 1 long month names, 0 short
    char m_szFaceName[32];
    int m_nWeight;              // 400 or 700
    BYTE m_bItalic;
    COLORREF m_crSunday, m_crSaturday, m_crWeekday;
    CPtrArray m_dates;          // CAL_DATE_COLOR*, owned
};

struct CALENDAR_PAGE_SETTINGS {
    int nStartYear;
    int nStartMonth;            // 1 to 12
    CCalSettingInfo* pSettings; // owned by the setting view
};

// The day in the first cell of a month grid whose first column is
// `firstWeekday`: 1, or 0 down to -5 when the month starts later in the row.
int CalendarFirstCellDay(int year, int month, int firstWeekday);
// The days of the grid, row by row (7 columns, at most 6 rows); 0 for an
// empty cell. Returns the number of rows the month needs.
int CalendarGridDays(int year, int month, int firstWeekday, int cells[42]);

class CCalendarObj : public CTemplateObj {
    DECLARE_DYNCREATE(CCalendarObj)
public:
    CCalendarObj();
    explicit CCalendarObj(CTemplateObjMgr* owner);
    ~CCalendarObj() override;

    BOOL DrawCalendar(CDC* dc, double scale, int offsetX, int offsetY, int page, BOOL printing) override;
    virtual BOOL CreateFromTemplate();
    virtual BOOL SetSettings(int startYear, int startMonth, CCalSettingInfo* settings);
    virtual BOOL DrawCell(CDC* dc, int left, int top, int right, int bottom);
    virtual COLORREF GetDayColor(const COleDateTime& date);
    virtual COLORREF GetWeekdayColor(int weekday);
    virtual CFont* CreateFont(CFont* font, int height);
    virtual int GetLanguage();
    virtual int GetMonthStyle();
    virtual int FitYearFont(CDC* dc, int width, int height, BOOL twoYears);
    virtual int FitMonthFont(CDC* dc, int width, int height, int monthStyle);
    virtual int FitWeekdayFont(CDC* dc, int width, int height, int nameStyle);
    virtual int FitDayFont(CDC* dc, int width, int height);
    // The largest font height up to `height` whose text fits the width;
    // -1 when none does.
    virtual int FitFont(CDC* dc, int width, int height, const char* text);

    int GetStartYear() const { return m_nStartYear; }
    int GetStartMonth() const { return m_nStartMonth; }

protected:
    CString m_strTemplatePath;
    HBITMAP m_hCell;
    int m_nCellWidth, m_nCellHeight;
    HBITMAP m_hCellMask;
    int m_nMaskWidth, m_nMaskHeight;
    int m_nStartYear;
    int m_nStartMonth;
    CCalSettingInfo* m_pSettings;
    // The widest of the names (first of equal widths) in a font of `height`.
    CString WidestName(CDC* dc, int height, int count, const std::function<CString(int)>& name);
    void DrawLabel(CDC* dc, const RECT& rect, const char* text, int height, COLORREF colour, UINT format);
};

#endif
