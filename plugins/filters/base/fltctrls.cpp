// The pane controls. The number edits judge every keystroke and every
// paste by the text it would leave: the typed characters put in place of
// the selection at the caret.
#include "fltctrls.h"
#include <kemuictl/defs.h>
#include <kemuictl/draw.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <climits>

namespace {

// Keeps the text of the number edits valid and in range, and couples a slider with such an edit. A
// typed character or a paste is first turned into the text it would leave; that text is checked as
// a number and then against the range, and FALSE drops the message. In the slider control, a
// slider move writes the edit, a change in the edit moves the slider, and the parent hears of both
// through WM_HSCROLL. m_bSync marks text written by the code itself. Limits start at 0, so ranges
// have to be set before values.
std::string WindowText(HWND hwnd)
{
    int n = GetWindowTextLengthA(hwnd);
    std::string s(n + 1, '\0');
    GetWindowTextA(hwnd, &s[0], n + 1);
    s.resize(strlen(s.c_str()));
    return s;
}

// Gives the selection as start <= end; both are equal when there is only a caret.
void Selection(HWND hwnd, int* start, int* end)
{
    DWORD a = 0, b = 0;
    SendMessageA(hwnd, EM_GETSEL, (WPARAM)&a, (LPARAM)&b);
    *start = (int)std::min(a, b);
    *end = (int)std::max(a, b);
}

std::string ClipboardText(HWND owner)
{
    std::string text;
    // Without text on the clipboard, or when it cannot be opened, the result is empty, and a paste
    // is then judged as if it only removed the selection.
    if (!IsClipboardFormatAvailable(CF_TEXT) || !OpenClipboard(owner))
        return text;
    if (HANDLE h = GetClipboardData(CF_TEXT)) {
        if (const char* p = (const char*)GlobalLock(h)) {
            // The search for the terminator stops at the size of the memory block, so text without
            // a final zero is not read past its end.
            SIZE_T cap = GlobalSize(h);
            text.assign(p, strnlen(p, cap));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    return text;
}

// The text an edit would hold with the clipboard's text pasted over its
// selection.
std::string PasteCandidate(HWND edit)
{
    // For "1250" with "25" selected and "7" on the clipboard the result is "170".
    std::string paste = ClipboardText(edit);
    int a, b;
    Selection(edit, &a, &b);
    std::string text = WindowText(edit);
    // The offsets are held to the text's length because substr throws when its start lies past the
    // end.
    return text.substr(0, std::min<size_t>(a, text.size())) + paste + text.substr(std::min<size_t>(b, text.size()));
}

// The parent paints a control's background; without an answer the skin
// background is drawn here.
LRESULT DrawBackgroundThroughParent(HWND control, const tagKemBkGroundInfo* info)
{
    if (!info)
        return 0;
    HWND parent = GetParent(control);
    // Works on a copy with the origin moved by the control's place in its parent, so that the
    // background drawn here continues the parent's without a seam. The caller's structure stays as
    // it was.
    tagKemBkGroundInfo up = *info;
    POINT offset = {0, 0};
    MapWindowPoints(control, parent, &offset, 1);
    up.origin.x += offset.x;
    up.origin.y += offset.y;
    if (!parent || !SendMessageA(parent, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&up))
        KemDrawBkGround(CDC::FromHandle(info->hDC), -1, &info->rect, &up.origin);
    return 1;
}

// Shows a value the edit was given, repainted at once.
void ShowValue(CWnd* edit, const char* text)
{
    if (edit->GetSafeHwnd()) {
        edit->SetWindowText(text);
        edit->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME);
    }
}

// Out of range: the edit shows the bound passed, selected, and the input
// is dropped (FALSE).
template <class Edit>
BOOL ShowBound(Edit* edit, const char* bound)
{
    // Setting the text makes the edit report a change like any other, so a slider coupled with it
    // follows to the bound. The selection lets the next key replace the bound.
    edit->SetWindowText(bound);
    edit->SetSel(0, -1);
    return FALSE;
}

}  // namespace

// Works on plain strings and needs no window. "120" with the "2" selected and "5" typed twice
// gives "1550". A backspace removes the selection, or without one up to repeat characters before
// the caret: "1234" with the caret at 2 and a repeat of 5 gives "34".
std::string FltEditCandidate(const std::string& text, int selStart, int selEnd, char typed, int repeat)
{
    int n = (int)text.size();
    // Forces 0 <= selStart <= selEnd <= n, which the substr calls below rely on.
    selStart = std::max(0, std::min(selStart, n));
    selEnd = std::max(selStart, std::min(selEnd, n));
    if (typed == '\b') {
        if (selStart == selEnd) {
            int cut = std::min(std::max(repeat, 1), selStart);
            return text.substr(0, selStart - cut) + text.substr(selEnd);
        }
        return text.substr(0, selStart) + text.substr(selEnd);
    }
    return text.substr(0, selStart) + std::string(std::max(repeat, 1), typed) + text.substr(selEnd);
}

// Accepts text that is still being typed, not just complete numbers: empty text passes, as does a
// lone "-" or "." where that sign is allowed. A minus must come first, and a second dot fails.
bool FltIsNumberText(const std::string& text, bool negative, bool decimal)
{
    int dots = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9')
            continue;
        if (c == '-' && negative && i == 0)
            continue;
        if (c == '.' && decimal && ++dots == 1)
            continue;
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// CIFPIntEdit

CIFPIntEdit::CIFPIntEdit() : CIFPIntEdit(false, "0") {}

// The text in empty is kept as a pointer, not copied, so it has to outlive the edit; the
// constructors here pass literals.
CIFPIntEdit::CIFPIntEdit(bool decimal, const char* empty)
    : m_min(0), m_max(0), m_bNegative(FALSE), m_bDecimal(decimal), m_pszEmpty(empty)
{
}

void CIFPIntEdit::SetRange(int min, int max)
{
    m_min = min;
    m_max = max;
    // A minus sign is accepted only when the range reaches below zero.
    m_bNegative = min < 0 || max < 0;
}

void CIFPIntEdit::SetValue(int value)
{
    value = std::max(m_min, std::min(value, m_max));
    char text[32];
    snprintf(text, sizeof text, "%ld", (long)value);
    ShowValue(this, text);
}

// TRUE lets the input through to the edit. FALSE drops it, after the text has been replaced by the
// nearer bound if the number was out of range: with 0 to 100 and "50" in the edit, typing another
// 0 shows 100.
BOOL CIFPIntEdit::CheckCandidate(const std::string& candidate)
{
    if (!FltIsNumberText(candidate, m_bNegative, false))
        return FALSE;
    // Unfinished input has no value to compare yet and must pass, or the edit could not be cleared
    // or a negative number begun.
    if (candidate.empty() || candidate == "-")
        return TRUE;
    long long v = atoll(candidate.c_str());
    // Text of more than 12 characters could overflow the conversion. It is given a value of 2 to
    // the 40th, with the sign of the text, which lies outside any int range and so leads to a
    // bound. Leading zeros count towards the length.
    if (candidate.size() > 12)
        v = candidate[0] == '-' ? -(1LL << 40) : (1LL << 40);
    if (v >= m_min && v <= m_max)
        return TRUE;
    char text[32];
    snprintf(text, sizeof text, "%ld", (long)(v < m_min ? m_min : m_max));
    return ShowBound(this, text);
}

BOOL CIFPIntEdit::FilterChar(UINT ch, int repeat)
{
    // Backspace passes without a look at the range, so a number can be shortened to one below the
    // minimum on the way to another.
    if (ch == '\b')
        return TRUE;
    if (!(ch >= '0' && ch <= '9') && ch != '-' && !(ch == '.' && m_bDecimal))
        return FALSE;
    std::string text = WindowText(m_hWnd);
    if (ch == '-' && (!m_bNegative || repeat > 1 || text.empty()))
        return FALSE;
    int a, b;
    Selection(m_hWnd, &a, &b);
    return CheckCandidate(FltEditCandidate(text, a, b, (char)ch, repeat));
}

BOOL CIFPIntEdit::FilterPaste()
{
    return CheckCandidate(PasteCandidate(m_hWnd));
}

BOOL CIFPIntEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CHAR:
        // The low word of lParam is the key's repeat count; it is raised to at least 1. A refused
        // character is reported as handled, so the base class never inserts it.
        if (!FilterChar((UINT)wParam, std::max(1, (int)(lParam & 0xFFFF)))) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_PASTE:
        if (!FilterPaste()) {
            *pResult = 0;
            return TRUE;
        }
        break;
    case WM_KILLFOCUS: {
        // The base class handles the loss of focus first. An edit left empty then gets its default
        // text, so that it does not stay blank.
        BOOL handled = CKemEdit::OnWndMsg(message, wParam, lParam, pResult);
        if (GetWindowTextLength() == 0)
            SetWindowText(m_pszEmpty);
        return handled;
    }
    case WM_KEM_DRAWBKGROUND:
        *pResult = DrawBackgroundThroughParent(m_hWnd, (const tagKemBkGroundInfo*)lParam);
        return TRUE;
    }
    return CKemEdit::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// CIFPFloatEdit

CIFPFloatEdit::CIFPFloatEdit() : CIFPIntEdit(true, "1.0"), m_fMin(0), m_fMax(0) {}

void CIFPFloatEdit::SetRange(float min, float max)
{
    m_fMin = min;
    m_fMax = max;
    m_bNegative = min < 0.0f || max < 0.0f;
}

void CIFPFloatEdit::SetValue(float value)
{
    // The value is brought into the range before it is rounded to one decimal for display.
    value = std::max(m_fMin, std::min(value, m_fMax));
    char text[32];
    snprintf(text, sizeof text, "%.1f", value);
    ShowValue(this, text);
}

BOOL CIFPFloatEdit::CheckCandidate(const std::string& candidate)
{
    if (!FltIsNumberText(candidate, m_bNegative, true))
        return FALSE;
    // Beginnings of a number such as "-." have to pass, or "-.5" could not be typed.
    if (candidate.empty() || candidate == "-" || candidate == "." || candidate == "-.")
        return TRUE;
    double v = atof(candidate.c_str());
    if (v >= m_fMin && v <= m_fMax)
        return TRUE;
    char text[32];
    snprintf(text, sizeof text, "%.1f", v < m_fMin ? m_fMin : m_fMax);
    return ShowBound(this, text);
}

// ---------------------------------------------------------------------------
// CIFPSpinEdit

CIFPSpinEdit::CIFPSpinEdit() : m_min(0), m_max(0) {}

void CIFPSpinEdit::SetRange(int min, int max)
{
    m_min = min;
    m_max = max;
    // The base class needs the range too; the copies kept above serve the check of typed text.
    CKemSpinEdit::SetRange(min, max);
}

// The counterpart of CIFPIntEdit's check for a spin edit, without any sign: a "-" is refused
// whatever the range is.
BOOL CIFPSpinEdit::Accept(const std::string& candidate)
{
    if (!FltIsNumberText(candidate, false, false))
        return FALSE;
    if (candidate.empty())
        return TRUE;
    long long v = candidate.size() > 12 ? (1LL << 40) : atoll(candidate.c_str());
    if (v >= m_min && v <= m_max)
        return TRUE;
    char text[32];
    snprintf(text, sizeof text, "%ld", (long)(v < m_min ? m_min : m_max));
    return ShowBound(this, text);
}

BOOL CIFPSpinEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_CHAR: {
        UINT ch = (UINT)wParam;
        // Backspace goes to the base class unchecked, as it may leave a number below the minimum
        // for the moment.
        if (ch == '\b')
            break;
        bool ok = ch >= '0' && ch <= '9';
        if (ok) {
            int a, b;
            Selection(m_hWnd, &a, &b);
            ok = Accept(FltEditCandidate(WindowText(m_hWnd), a, b, (char)ch, std::max(1, (int)(lParam & 0xFFFF))));
        }
        if (!ok) {
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    case WM_PASTE: {
        if (!Accept(PasteCandidate(m_hWnd))) {
            *pResult = 0;
            return TRUE;
        }
        break;
    }
    }
    return CKemSpinEdit::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// CIFPTextEdit

CIFPTextEdit::CIFPTextEdit() : m_crText(0) {}

void CIFPTextEdit::SetTextColor(COLORREF colour)
{
    m_crText = colour;
    m_textColor = colour;
    if (GetSafeHwnd())
        Invalidate();
}

BOOL CIFPTextEdit::PreTranslateMessage(MSG* pMsg)
{
    // Escape stays in the edit: it would close the editor's pane.
    if (pMsg->message == WM_KEYDOWN && pMsg->wParam == VK_ESCAPE && pMsg->hwnd == m_hWnd)
        return TRUE;
    return CKemScrlEdit::PreTranslateMessage(pMsg);
}

BOOL CIFPTextEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_KEM_DRAWBKGROUND) {
        *pResult = DrawBackgroundThroughParent(m_hWnd, (const tagKemBkGroundInfo*)lParam);
        return TRUE;
    }
    // Catches an Escape that reaches the window without passing through PreTranslateMessage, for
    // example one sent to it directly.
    if (message == WM_KEYDOWN && wParam == VK_ESCAPE) {
        *pResult = 0;
        return TRUE;
    }
    return CKemScrlEdit::OnWndMsg(message, wParam, lParam, pResult);
}

// ---------------------------------------------------------------------------
// CIFPSliderEdit

CIFPSliderEdit::CIFPSliderEdit() : m_pParent(nullptr), m_pEdit(&m_intEdit), m_bSync(FALSE) {}

CIFPSliderEdit::~CIFPSliderEdit()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CIFPSliderEdit::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    m_pParent = parent;
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursor(nullptr, IDC_ARROW), nullptr, nullptr);
    // Without the clipping styles the background is painted across the children too; WM_ERASEBKGND
    // relies on this and redraws them afterwards.
    style &= ~(WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    return CWnd::Create(cls, "", style, rect, parent, id);
}

void CIFPSliderEdit::SetRange(int min, int max, BOOL redraw)
{
    m_slider.SetRange(min, max, redraw);
    m_intEdit.SetRange(min, max);
}

void CIFPSliderEdit::SetPos(int pos, BOOL redraw)
{
    m_slider.SetPos(pos, redraw);
    // The position is read back from the slider, so the edit shows what the slider holds rather
    // than what was asked for.
    ShowSliderPos(m_slider.GetPos());
}

void CIFPSliderEdit::SetThumbImages(int first, int second)
{
    tagKemImageListIndex a = {{nullptr, "KEMUIB_ICON16", 0, 0}, first};
    tagKemImageListIndex b = {{nullptr, "KEMUIB_ICON16", 0, 0}, second};
    m_slider.SetImage(&a, &b);
}

void CIFPSliderEdit::ShowSliderPos(int pos)
{
    // Setting the text sends EN_CHANGE at once. The flag keeps WM_COMMAND from taking it for
    // typing, which would move the slider again and could notify the parent.
    m_bSync = TRUE;
    m_intEdit.SetValue(pos);
    m_bSync = FALSE;
}

// Gives two results: the number as typed, held only to the int range, and the position held to the
// slider's range. With a range of 10 to 100, empty text gives 0 in typed and returns 10.
int CIFPSliderEdit::PosFromText(int* typed)
{
    std::string text = m_pEdit->GetSafeHwnd() ? WindowText(m_pEdit->m_hWnd) : std::string();
    long long v = atoll(text.c_str());
    v = std::max<long long>(INT_MIN, std::min<long long>(v, INT_MAX));
    *typed = (int)v;
    int lo, hi;
    m_slider.GetRange(lo, hi);
    return std::max(lo, std::min((int)v, hi));
}

void CIFPSliderEdit::Layout(int cx, int cy)
{
    // At a width of 200 the edit takes the last 50 pixels from x = 150 and the slider the first
    // 142, which leaves a gap of 8. The edit keeps its own height.
    const int quarter = cx / 4;
    if (m_slider.GetSafeHwnd())
        m_slider.SetWindowPos(nullptr, 0, 0, cx - quarter - 8, cy, SWP_NOZORDER | SWP_NOACTIVATE);
    if (m_pEdit->GetSafeHwnd()) {
        CRect r;
        m_pEdit->GetWindowRect(&r);
        m_pEdit->SetWindowPos(nullptr, cx - quarter, 0, quarter, r.Height(), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void CIFPSliderEdit::Notify(int code, int pos)
{
    if (m_pParent && m_pParent->GetSafeHwnd())
        m_pParent->SendMessage(WM_HSCROLL, MAKEWPARAM(code, (WORD)(short)pos), (LPARAM)m_hWnd);
}

LRESULT CIFPSliderEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        // Returning -1 from here makes the creation of the whole control fail. The children get
        // provisional places; Layout sets the final ones on WM_SIZE.
        if (CWnd::WindowProc(message, wParam, lParam) == -1)
            return -1;
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_TABSTOP;
        CRect client;
        GetClientRect(&client);
        if (!m_slider.CreateKem(client, this, 1000, style))
            return -1;
        if (!static_cast<CKemEdit*>(m_pEdit)->CreateKem(client.right - client.right / 4, 0, client.right / 4, this, 1001,
                                                          style | ES_AUTOHSCROLL))
            return -1;
        return 0;
    }
    case WM_SIZE:
        Layout(LOWORD(lParam), HIWORD(lParam));
        return 0;
    case WM_DESTROY:
        if (m_slider.GetSafeHwnd())
            m_slider.DestroyWindow();
        if (m_pEdit->GetSafeHwnd())
            m_pEdit->DestroyWindow();
        break;
    case WM_ERASEBKGND: {
        CRect client;
        GetClientRect(&client);
        tagKemBkGroundInfo info = {(HDC)wParam, client, {0, 0}};
        DrawBackgroundThroughParent(m_hWnd, &info);
        // The background has just been painted over the children, so both are redrawn at once.
        for (CWnd* child : {(CWnd*)&m_slider, (CWnd*)m_pEdit})
            if (child->GetSafeHwnd())
                child->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_UPDATENOW);
        return TRUE;
    }
    case WM_KEM_DRAWBKGROUND:
        return DrawBackgroundThroughParent(m_hWnd, (const tagKemBkGroundInfo*)lParam);
    case WM_HSCROLL:
        // Only the inner slider's messages are translated. The edit is updated before the parent
        // is told, so a parent that reads it while handling the message finds the new number.
        if ((HWND)lParam == m_slider.GetSafeHwnd()) {
            int pos = m_slider.GetPos();
            ShowSliderPos(pos);
            Notify(LOWORD(wParam), pos);
            return 0;
        }
        break;
    case WM_COMMAND:
        // 1001 is the id given to the edit in WM_CREATE. The slider follows a change of text, but
        // the text is not written back, so the user's typing is left as it is.
        if (LOWORD(wParam) == 1001 && HIWORD(wParam) == EN_CHANGE && !m_bSync) {
            int typed = 0;
            int pos = PosFromText(&typed);
            m_slider.SetPos(pos, TRUE);
            // The parent is told only while the user is in the edit. It gets a track followed by
            // an end of scrolling, the same codes a finished drag gives, so a parent that waits
            // for the end reacts as well.
            if (::GetFocus() == m_pEdit->GetSafeHwnd()) {
                Notify(SB_THUMBTRACK, typed);
                Notify(SB_ENDSCROLL, typed);
            }
            return 0;
        }
        break;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// CIFPLogSliderEdit

int FltLogPos(double value)
{
    // Written as a negation so that NaN is caught together with zero and negative values, none of
    // which has a usable logarithm.
    if (!(value > 0))
        return INT_MIN / 2;
    // One step is about one percent of the value. The cast cuts towards zero: 2.0 gives 69.3 and
    // so 69, and 0.5 gives -69.
    return (int)(100.0 * log(value));
}

CIFPLogSliderEdit::CIFPLogSliderEdit()
{
    // The shared code for creation, layout and focus reaches the edit through m_pEdit, so it has
    // to point at the float edit before the window is created.
    m_pEdit = &m_floatEdit;
}

void CIFPLogSliderEdit::SetRange(float min, float max, BOOL redraw)
{
    // The slider counts in logarithmic steps while the edit checks real values: a range of 0.1 to
    // 10 becomes -230 to 230 on the slider.
    m_slider.SetRange(FltLogPos(min), FltLogPos(max), redraw);
    m_floatEdit.SetRange(min, max);
}

void CIFPLogSliderEdit::SetValue(float value, BOOL redraw)
{
    // The value is rounded to a slider step first, and the edit shows that step: 2.0 becomes 69,
    // and exp(0.69) = 1.994 is shown as 2.0.
    m_slider.SetPos(FltLogPos(value), redraw);
    ShowSliderPos(m_slider.GetPos());
}

// Computed from the slider's step, not from the edit's text, so after a value of 2.0 it returns
// about 1.994.
double CIFPLogSliderEdit::GetValue() const
{
    return exp(m_slider.GetPos() / 100.0);
}

void CIFPLogSliderEdit::ShowSliderPos(int pos)
{
    m_bSync = TRUE;
    m_floatEdit.SetValue((float)exp(pos / 100.0));
    m_bSync = FALSE;
}

int CIFPLogSliderEdit::PosFromText(int* typed)
{
    std::string text = m_floatEdit.GetSafeHwnd() ? WindowText(m_floatEdit.m_hWnd) : std::string();
    double v = atof(text.c_str());
    int lo, hi;
    m_slider.GetRange(lo, hi);
    *typed = v > 0 ? FltLogPos(v) : lo;
    // The limits are compared as values before any conversion. Empty text or 0 therefore returns
    // lo and never reaches FltLogPos, which has no real position for it.
    if (v < exp(lo / 100.0))
        return lo;
    if (v > exp(hi / 100.0))
        return hi;
    return FltLogPos(v);
}
