// CKemEdit and CKemScrlEdit: the system's edit inside the skin's edit face
// or flat border, with colours from the control, and the multi-line edit's
// scroll bar following the text.
#include <kemuictl/edit.h>
#include <kemuictl/draw.h>
#include "ctl_util.h"
#include "library_internal.h"
#include "msg_util.h"

// Puts the system's edit control inside a skinned frame. The frame style, inner colour and margins
// are set before the window is created, so the first layout already uses them. Messages then pass
// the bars' filter in WindowProc and the frame's non-client handling before they reach the edit.
// The multi-line variant builds on the single-line one and derives its bar's range and position
// from the text at each paint.
IMPLEMENT_DYNAMIC(CKemEdit, CEdit)

BEGIN_MESSAGE_MAP(CKemEdit, CEdit)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CKemEdit::CKemEdit()
    : CKemDrawFrame(this), m_faceColor(0xFFFFFF), m_textColor(0), m_faceBrush(CreateSolidBrush(0xFFFFFF)),
      m_inactiveColor(0xF8F8F8), m_inactiveBrush(CreateSolidBrush(0xF8F8F8)), m_enabled(TRUE)
{
}

CKemEdit::~CKemEdit()
{
    // The window goes while this object is still complete, and before the brushes that CtlColor
    // hands out for its painting are deleted.
    if (m_hWnd)
        DestroyWindow();
    DeleteObject(m_faceBrush);
    DeleteObject(m_inactiveBrush);
}

void CKemEdit::CentreTextLine()
{
    TEXTMETRICA tm = {};
    CFont* font = KemGetFont(nullptr, 12, 0, FALSE);
    if (!font || !KemGetFontMetrics((HFONT)font->GetSafeHandle(), &tm))
        return;
    // Shares out what a height of 22 leaves over. With margins of 2 and 2 and a text height of 15,
    // 3 pixels are spare: 2 go to the top and 1 to the bottom, giving 4 + 15 + 3 = 22. Text that
    // already fills the height leaves the margins alone.
    int spare = 22 - (m_top + m_bottom + tm.tmHeight);
    if (spare <= 0)
        return;
    m_top += spare - spare / 2;
    m_bottom += spare / 2;
}

void CKemEdit::_KemInitialize()
{
    // The style must come first, since it resets the margins that CentreTextLine then adds to.
    SetFrameStyle(KEMFS_EDITFACE);
    SetInternalColor(0xFFFFFF);
    CentreTextLine();
}

BOOL CKemEdit::CreateKem(int x, int y, int width, CWnd* parent, UINT id, DWORD style)
{
    _KemInitialize();
    return Create(style, CRect(x, y, x + width, y + 22), parent, id);
}

HBRUSH CKemEdit::CtlColor(CDC* pDC, UINT)
{
    ::SetTextColor(pDC->GetSafeHdc(), m_textColor);
    ::SetBkColor(pDC->GetSafeHdc(), m_enabled ? m_faceColor : m_inactiveColor);
    // The brush stays the property of this object; the colour set above must match it, or the text
    // would stand on a differently coloured strip.
    return m_enabled ? m_faceBrush : m_inactiveBrush;
}

BOOL CKemEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (kem::FrameNonClient(this, message, lParam, pResult))
        return TRUE;
    switch (message) {
    case WM_CREATE: {
        // The edit's own creation runs first, so the font goes to a control that is ready to take
        // it.
        LRESULT r = kem::BaseHandling<CEdit>(this, message, wParam, lParam);
        KemSetSkinFont(m_hWnd);
        return kem::Answer(pResult, r);
    }
    case WM_ENABLE: {
        // The flag is set before anything repaints, because CtlColor chooses text background and
        // brush by it.
        m_enabled = (BOOL)wParam;
        SetInternalColor(m_enabled ? (int)m_faceColor : (int)m_inactiveColor);
        LRESULT r = kem::BaseHandling<CEdit>(this, message, wParam, lParam);
        DrawNonClient();
        return kem::Answer(pResult, r);
    }
    case WM_KEM_CREATECLIPRGN:
        return kem::Answer(pResult, CreateClipRgn((HRGN*)lParam));
    case WM_KEM_DRAWBKGROUND:
        return kem::Answer(pResult, KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, m_innerColor));
    default:
        return CEdit::OnWndMsg(message, wParam, lParam, pResult);
    }
}

// The frame part's filter around the dispatch: the shown bars see each
// message first.
LRESULT CKemEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(message, wParam, lParam, [&] { return CEdit::WindowProc(message, wParam, lParam); });
}

// --- multi-line ----------------------------------------------------------------------------

void CKemScrlEdit::_KemInitialize()
{
    SetFrameStyle(KEMFS_FLATBORDER | KEMFS_INNERBARS);
    SetInternalColor((int)m_faceColor);
}

BOOL CKemScrlEdit::CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    _KemInitialize();
    return Create(style, rect, parent, id);
}

void CKemScrlEdit::FollowText()
{
    HFONT font = (HFONT)::SendMessageA(m_hWnd, WM_GETFONT, 0, 0);
    LOGFONTA lf = {};
    // A font height of zero is turned away here because the height is the divisor below.
    if (!font || !GetObjectA(font, sizeof lf, &lf) || lf.lfHeight == 0)
        return;
    // lfHeight is negative when it gives the character height, so only its size counts.
    int h = std::abs((int)lf.lfHeight);
    RECT r;
    ::SendMessageA(m_hWnd, EM_GETRECT, 0, (LPARAM)&r);
    // Rounds up, so a partly visible line counts: 100 pixels at a height of 12 give 9 lines. With
    // 30 lines of text the maximum is then 21.
    int visible = (r.bottom - r.top + h - 1) / h;
    int lines = (int)::SendMessageA(m_hWnd, EM_GETLINECOUNT, 0, 0);
    int maximum = std::max(0, lines - visible);
    // The range goes first because KemScrollBarSetPos clamps to it. Drawing is left to that second
    // call, so the bar is painted once.
    KemScrollBarSetRange(SB_VERT, 0, maximum, FALSE);
    int first = (int)::SendMessageA(m_hWnd, EM_GETFIRSTVISIBLELINE, 0, 0);
    // Since the visible lines are rounded up, the first visible line can pass the maximum and is
    // capped.
    KemScrollBarSetPos(SB_VERT, std::min(first, maximum), TRUE);
}

BOOL CKemScrlEdit::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    // The message number is a variable, not a constant, so it cannot be a case label in the
    // switch.
    if (message == g_kemIsCustomCtrl)
        return kem::Answer(pResult, KemAnswerCustomCtrl(lParam));
    switch (message) {
    case WM_CREATE: {
        LRESULT r = kem::BaseHandling<CKemEdit>(this, message, wParam, lParam);
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, FALSE);
        KemScrollBarEnable(SB_VERT, ESB_DISABLE_BOTH);
        // The bar starts out disabled at the top of a range of 0 to 1. Showing it comes last
        // because that recalculates the frame and makes room for it.
        KemScrollBarShow(SB_VERT, TRUE);
        return kem::Answer(pResult, r);
    }
    case WM_MOUSEWHEEL:
        // Three lines a notch; the system edit's own wheel handling would
        // scroll as much again.
        KemWheelAsLines(m_hWnd, wParam);
        return kem::Answer(pResult, 0);
    case WM_PAINT: {
        // The system's edit asks its parent for colours while painting; the
        // bar follows the text then too.
        LRESULT r = kem::BaseHandling<CKemEdit>(this, message, wParam, lParam);
        // Runs after the edit has painted and reads line count and position afresh, so changes in
        // the text need no handling of their own.
        FollowText();
        return kem::Answer(pResult, r);
    }
    default:
        return CKemEdit::OnWndMsg(message, wParam, lParam, pResult);
    }
}

