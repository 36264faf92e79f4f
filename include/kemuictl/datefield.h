// The date field: a drop-down face that shows a date in the locale's order
// and opens a month calendar below it to pick another.
#ifndef KEMUICTL_DATEFIELD_H
#define KEMUICTL_DATEFIELD_H

#include <kemuictl/combo.h>
#include <kemuictl/calendar.h>

class KEMUICTL_API CKemDateTimeCtrl : public CKemDropDownCtrlWnd {
public:
    CKemDateTimeCtrl();
    ~CKemDateTimeCtrl() override;

    // The stored date; FALSE when it cannot be given in the wanted form.
    BOOL GetCurSel(COleDateTime& date) const;
    BOOL GetCurSel(CTime& date) const;
    BOOL GetCurSel(SYSTEMTIME* date) const;
    // Store a date without repainting; FALSE (and nothing stored) when the
    // value is not a date.
    BOOL SetCurSel(const COleDateTime& date);
    BOOL SetCurSel(const CTime& date);
    BOOL SetCurSel(const SYSTEMTIME* date);
    BOOL SetYearRange(int first, int last);

    void ShowDropDown() override;
    BOOL IsPopupVisible() const override;
    LPCSTR GetWndClassName() const override;
    CKemMonthCalCtrl* GetCalendar() const { return m_pCalendar; }

protected:
    CKemMonthCalCtrl* m_pCalendar;   // owned; its window exists while dropped
    SYSTEMTIME m_date;

    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void PaintFace(HDC dc, const RECT& client) override;
    // Up and Down move the date by a day.
    BOOL FaceKey(UINT key) override;

private:
    CString FaceText() const;
    void AddDays(int days);
};

#endif
