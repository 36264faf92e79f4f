// Skinned edits: the single-line field inside the skin's edit face, the
// multi-line field with a flat border and a skinned scroll bar that
// follows the text, and the numeric field with spin arrows.
#ifndef KEMUICTL_EDIT_H
#define KEMUICTL_EDIT_H

#include <classlib/window.h>
#include <classlib/controls.h>
#include <kemuictl/ctrlwnd.h>

#define KEMSPIN_TIMER 9998

class KEMUICTL_API CKemEdit : public CEdit, public CKemDrawFrame {
    DECLARE_DYNAMIC(CKemEdit)
public:
    CKemEdit();
    ~CKemEdit() override;
    BOOL CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style);
    // The frame part's filter; the messages then go to OnWndMsg.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    virtual void _KemInitialize();
    afx_msg HBRUSH CtlColor(CDC* pDC, UINT ctlColor);

protected:
    COLORREF m_faceColor;
    COLORREF m_textColor;
    HBRUSH m_faceBrush;
    COLORREF m_inactiveColor;
    HBRUSH m_inactiveBrush;
    BOOL m_enabled;

    // Splits the spare height of the 22-pixel face around the text line.
    void CentreTextLine();
    DECLARE_MESSAGE_MAP()
};

class KEMUICTL_API CKemScrlEdit : public CKemEdit {
public:
    BOOL CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    void _KemInitialize() override;
    // Sets the bar's range and position from the text (done on each paint).
    void FollowText();
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};

class KEMUICTL_API CKemSpinEdit : public CKemEdit {
public:
    CKemSpinEdit();
    void SetRange(int minimum, int maximum);
    void _KemInitialize() override;
    virtual void FluctuateText(int delta);
    BOOL GetItemRect(int arrow, RECT* rect) const;
    int HitTest(CPoint pt) const;   // window coordinates
    void DrawButton(CDC* pDC, DWORD state, int arrow);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    UINT_PTR m_timer;
    BYTE m_pressed;
    BYTE m_hot;
    int m_min;
    int m_max;
    int m_pressedArrow;

    CPoint WindowPoint(LPARAM lParam, bool client) const;
    CPoint CursorPoint() const;
    void DrawArrows(int arrow, DWORD state);
    void Press(int arrow);
    bool OnHover(CPoint pt, bool client);
    void OnRepeat();
    void OnRelease(CPoint pt);
};

#endif
