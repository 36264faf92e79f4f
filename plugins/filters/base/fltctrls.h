// The pane controls: number edits that accept only what keeps them a
// number in range, a slider with a number edit beside it (linear, or
// logarithmic for gamma: position p is the value e^(p / 100)), the spin
// edit of the crop and resize sizes and the multi-line text edit. Each
// paints its background by asking its parent (WM_KEM_DRAWBKGROUND).
//
// Slider controls tell their parent of every change with WM_HSCROLL: the
// scroll code in the low word of wParam, a position in the high word and
// the control's own window as lParam; SB_ENDSCROLL ends a change.
#ifndef IFP_FLTCTRLS_H
#define IFP_FLTCTRLS_H

#include <classlib/window.h>
#include <kemuictl/edit.h>
#include <kemuictl/slider.h>
#include <string>

// What a number edit's text becomes when `typed` (repeated `repeat`
// times; 8 is backspace) goes in at the selection [selStart, selEnd).
std::string FltEditCandidate(const std::string& text, int selStart, int selEnd, char typed, int repeat);
// Whether text is a number an edit may hold while typing: digits, a '-'
// at the start when negatives are allowed, one '.' when decimals are.
bool FltIsNumberText(const std::string& text, bool negative, bool decimal);

class CIFPIntEdit : public CKemEdit {
public:
    CIFPIntEdit();
    void SetRange(int min, int max);
    void SetValue(int value);
    int GetMin() const { return m_min; }
    int GetMax() const { return m_max; }
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    int m_min, m_max;
    BOOL m_bNegative;
    bool m_bDecimal;                // a decimal point may be typed
    const char* m_pszEmpty;         // what an edit left empty shows when it loses the focus
    // The float edit's: decimal point allowed, the text left empty.
    CIFPIntEdit(bool decimal, const char* empty);
    // TRUE when the character may go on to the edit; otherwise the edit
    // may have been set to a bound.
    virtual BOOL FilterChar(UINT ch, int repeat);
    BOOL FilterPaste();
    // TRUE when the edit may hold the text; out of range the edit shows
    // the bound passed, selected, and the input is dropped.
    virtual BOOL CheckCandidate(const std::string& candidate);
};

class CIFPFloatEdit : public CIFPIntEdit {
public:
    CIFPFloatEdit();
    void SetRange(float min, float max);
    void SetValue(float value);

protected:
    float m_fMin, m_fMax;
    BOOL CheckCandidate(const std::string& candidate) override;
};

class CIFPSpinEdit : public CKemSpinEdit {
public:
    CIFPSpinEdit();
    void SetRange(int min, int max);
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    int m_min, m_max;
    BOOL Accept(const std::string& candidate);
};

class CIFPTextEdit : public CKemScrlEdit {
public:
    CIFPTextEdit();
    void SetTextColor(COLORREF colour);
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

protected:
    COLORREF m_crText;
};

class CIFPSliderEdit : public CWnd {
public:
    CIFPSliderEdit();
    ~CIFPSliderEdit() override;
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style);
    void SetRange(int min, int max, BOOL redraw);
    void SetPos(int pos, BOOL redraw);
    int GetPos() const { return m_slider.GetPos(); }
    void SetTicFreq(int freq) { m_slider.SetTicFreq(freq); }
    void SetTic(int pos) { m_slider.SetTic(pos); }
    void SetLineSize(int size) { m_slider.SetLineSize(size); }
    void SetPageSize(int size) { m_slider.SetPageSize(size); }
    void SetThumbImages(int first, int second);
    CKemSliderCtrl& Slider() { return m_slider; }
    CWnd& Edit() { return *m_pEdit; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    CWnd* m_pParent;
    CKemSliderCtrl m_slider;
    CIFPIntEdit m_intEdit;
    CIFPIntEdit* m_pEdit;           // the number edit (a float edit in the log control)
    BOOL m_bSync;                   // the edit is being set from the slider

    virtual void ShowSliderPos(int pos);
    // The slider position for the edit's text; *typed the position before
    // clamping.
    virtual int PosFromText(int* typed);
    void Layout(int cx, int cy);
    void Notify(int code, int pos);
};

class CIFPLogSliderEdit : public CIFPSliderEdit {
public:
    CIFPLogSliderEdit();
    void SetRange(float min, float max, BOOL redraw);
    void SetValue(float value, BOOL redraw);
    double GetValue() const;

protected:
    CIFPFloatEdit m_floatEdit;
    void ShowSliderPos(int pos) override;
    int PosFromText(int* typed) override;
};

// trunc(100 ln v), the logarithmic slider's position of a value.
int FltLogPos(double value);

#endif
