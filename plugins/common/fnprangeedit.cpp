/*
 * Filters typing in a numeric edit by building the text a key would leave and testing its number
 * against the range before the key is let in.
 */
#include "fnprangeedit.h"
#include <stdlib.h>

void CFnpRangeSpinEdit::SetValue(int value)
{
    m_nValue = value;
    CString text;
    text.Format("%d", value);
    // Before the window exists only m_nValue changes; nothing is shown.
    if (m_hWnd)
        SetWindowText(text);
}

BOOL CFnpRangeSpinEdit::AcceptsTyping(UINT ch, int repeat, BOOL appendAtCaretStart)
{
    CString text;
    GetWindowText(text);
    if (ch == '-' && (repeat > 1 || text.IsEmpty()))
        return FALSE;
    int start = 0, end = 0;
    GetSel(start, end);
    CString typed;
    for (int i = 0; i < (repeat > 0 ? repeat : 1); ++i)
        typed += (char)ch;
    // The keys replace the selection: with "12", the 1 selected (0 to 1) and 5 typed, "" + "5" +
    // "2" is tested as 52.
    CString result = appendAtCaretStart && start == 0 && end == 0 ? text + typed
                                                                  : text.Left(start) + typed + text.Mid(end);
    long v = strtol(result, nullptr, 10);
    return v >= m_nLow && v <= m_nHigh;
}

BOOL CFnpRangeSpinEdit::RefusesChar(UINT ch, int repeat, BOOL checkRange, BOOL appendAtCaretStart)
{
    if (!((ch >= '0' && ch <= '9') || ch == VK_BACK || ch == '-'))
        return TRUE;
    return ch != VK_BACK && checkRange && !AcceptsTyping(ch, repeat, appendAtCaretStart);
}

long CFnpRangeSpinEdit::TextNumber()
{
    CString text;
    GetWindowText(text);
    return strtol(text, nullptr, 10);
}
