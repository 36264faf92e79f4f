// The numeric spin edit of the function plug-ins' settings panes (slide
// show, HTML album): only digits, Backspace and '-' can be typed, and a key
// whose result would leave the range is refused. What the edit does when it
// loses the focus with a number out of range is each pane's own.
#ifndef FNP_FNPRANGEEDIT_H
#define FNP_FNPRANGEEDIT_H

#include <kemuictl/edit.h>

class CFnpRangeSpinEdit : public CKemSpinEdit {
public:
    void SetRangeValues(int low, int high)
    {
        m_nLow = low;
        m_nHigh = high;
        SetRange(low, high);
    }
    // Remembers the value and shows it as "%d".
    void SetValue(int value);

protected:
    CFnpRangeSpinEdit(int low, int high) : m_nLow(low), m_nHigh(high), m_nValue(0) {}
    // Whether typing `ch` `repeat` times over the selection keeps the text's
    // number in range; with `appendAtCaretStart` the keys count as typed
    // after the text while the caret stands at its start with nothing
    // selected.
    BOOL AcceptsTyping(UINT ch, int repeat, BOOL appendAtCaretStart);
    // A WM_CHAR to swallow: neither a digit, Backspace nor '-', or (with
    // `checkRange`) a key other than Backspace that AcceptsTyping refuses.
    BOOL RefusesChar(UINT ch, int repeat, BOOL checkRange, BOOL appendAtCaretStart);
    // The number the text starts with (0 when none).
    long TextNumber();

    int m_nLow, m_nHigh, m_nValue;
};

#endif
