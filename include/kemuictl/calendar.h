// Month calendars: the drawing engine CKemDrawCalendar (a 7 x 7 grid of day
// names and up to six weeks, hit testing and the calendar arithmetic the
// system shares) and the month calendar window CKemMonthCalCtrl, a child
// or a popup with a caption band and month arrows. Day index 0 is Monday.
#ifndef KEMUICTL_CALENDAR_H
#define KEMUICTL_CALENDAR_H

#include <kemuictl/ctrlwnd.h>

class KEMUICTL_API CKemDrawCalendar {
public:
    // A date with the year range it is checked against.
    struct KEMUICTL_API CDate {
        int year, month, day;
        int firstYear, lastYear;
        CDate() : year(0), month(0), day(0), firstYear(1970), lastYear(2050) {}
        CDate(int y, int m, int d, int first = 1970, int last = 2050)
            : year(y), month(m), day(d), firstYear(first), lastYear(last) {}
        // Year in range, month 1 to 12, day within the month.
        bool IsValid() const;
    };

    CKemDrawCalendar();
    virtual ~CKemDrawCalendar() {}

    static BOOL IsLeap(int year);
    static int GetDaysOfMonth(int year, int month);
    static int GetDayOfWeek(const CDate& date);
    static int GetStartDayOfWeek();
    static BOOL GetDayNameString(CString& name, int dayIndex);
    static BOOL GetYearMonthString(CString& text, int year, int month);
    static int GetCalenderWidth(int width);

    BOOL SetCalRect(const CRect& rect);
    BOOL GetCalRect(CRect& rect) const;
    BOOL SetYearMonth(int year, int month);
    BOOL GetYearMonth(int& year, int& month) const;
    CDate GetCurDate() const { return m_date; }
    BOOL SetYearRange(int first, int last);

    virtual BOOL GetItemRect(int row, int column, CRect& cell) const;
    BOOL GetRowColumn(const CDate& date, int& row, int& column) const;
    BOOL GetItemRect(const CDate& date, CRect& cell) const;
    BOOL ItemHitTest(POINT pt, int& row, int& column) const;
    BOOL GetDate(int row, int column, CDate& date) const;
    BOOL ItemHitTest(POINT pt, CDate& date) const;
    BOOL DrawCalendar(CDC* pDC, const CRect& clip);

protected:
    virtual BOOL DrawWeek(CDC* pDC, int dayIndex, CRect cell);
    virtual BOOL DrawDay(CDC* pDC, const CDate& date, CRect cell, BOOL inMonth);

    RECT m_rcCalendar;
    CDate m_date;

private:
    int FirstOffset() const;
};

class KEMUICTL_API CKemMonthCalCtrl : public CWnd, public CKemDrawCalendar, public CKemDrawFrame {
public:
    CKemMonthCalCtrl();
    ~CKemMonthCalCtrl() override;

    virtual LPCSTR GetWndClassName() const;
    BOOL CreateKem(CPoint pt, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKem(const CRect& rect, CWnd* parent, UINT id, DWORD style);
    BOOL CreateKemPopup(const RECT& rect, CWnd* owner, DWORD style);
    BOOL SetCurSel(int year, int month, int day);
    BOOL GetCurSel(COleDateTime& date) const;
    BOOL GetCurSel(SYSTEMTIME* date) const;
    BOOL SetYearRange(int first, int last);
    void AdjustCalRect();
    void NotifyToParent(UINT code);

    CDate GetTrackedDate() const { return m_tracked; }

protected:
    BOOL DrawWeek(CDC* pDC, int dayIndex, CRect cell) override;
    BOOL DrawDay(CDC* pDC, const CDate& date, CRect cell, BOOL inMonth) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    HPEN m_hGridPen;
    int m_nCaptionHeight;
    CDate m_tracked;
    CWnd* m_pOwner;
    CDate m_saved;
    RECT m_rcPrev, m_rcNext;

private:
    void Paint(HDC hdc, const RECT& update);
    void OnLButtonDown(CPoint pt);
    void Track(CPoint pt);
    void OnKeyDown(UINT key);
    void GoTo(const CDate& target);
    void InvalidateDay(const CDate& date);
    bool KeyCtrl() const;
};

#endif
