// CKemListBox: the system's list box inside the skin's flat border, in the
// shared 12-pixel font, with a skinned vertical scroll bar that follows the
// list each time the list asks for its colours (that is, as it paints).
#include <kemuictl/albumtab.h>
#include <kemuictl/draw.h>
#include "ctl_util.h"
#include "library_internal.h"
#include "msg_util.h"

IMPLEMENT_DYNAMIC(CKemListBox, CListBox)

// The class library offers a child's colour query back to the child only
// through its map; everything else goes through OnWndMsg.
BEGIN_MESSAGE_MAP(CKemListBox, CListBox)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

CKemListBox::CKemListBox()
    : CKemDrawFrame(this), m_crBack(0xFFFFFF), m_crText(0), m_brBack(CreateSolidBrush(0xFFFFFF))
{
}

CKemListBox::~CKemListBox()
{
    if (m_hWnd)
        DestroyWindow();
    DeleteObject(m_brBack);
}

BOOL CKemListBox::CreateKem(const RECT& rect, CWnd* pParent, UINT nID, DWORD dwStyle)
{
    return Create(dwStyle, rect, pParent, nID);
}

void CKemListBox::FollowList()
{
    RECT c;
    ::GetClientRect(m_hWnd, &c);
    int itemHeight = (int)::SendMessageA(m_hWnd, LB_GETITEMHEIGHT, 0, 0);
    // Without a usable item height (an error answer) the bar counts one
    // row as visible, so that every item stays within its reach.
    int visible = itemHeight > 0 ? (c.bottom - c.top) / itemHeight : 1;
    int count = (int)::SendMessageA(m_hWnd, LB_GETCOUNT, 0, 0);
    int maximum = std::max(0, count - visible);
    KemScrollBarSetRange(SB_VERT, 0, maximum, FALSE);
    int top = (int)::SendMessageA(m_hWnd, LB_GETTOPINDEX, 0, 0);
    KemScrollBarSetPos(SB_VERT, std::min(top, maximum), TRUE);
}

HBRUSH CKemListBox::CtlColor(CDC* pDC, UINT)
{
    FollowList();
    ::SetBkColor(pDC->GetSafeHdc(), m_crBack);
    ::SetTextColor(pDC->GetSafeHdc(), m_crText);
    return m_brBack;
}

BOOL CKemListBox::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == g_kemIsCustomCtrl)
        return kem::Answer(pResult, KemAnswerCustomCtrl(lParam));   // the list box takes the wheel itself
    if (kem::FrameNonClient(this, message, lParam, pResult))
        return TRUE;
    switch (message) {
    case WM_CREATE: {
        LRESULT r = kem::BaseHandling<CListBox>(this, message, wParam, lParam);
        if (r == -1)
            return kem::Answer(pResult, -1);
        SetFrameStyle(KEMFS_INNERBARS | KEMFS_FLATBORDER);
        SetInternalColor((int)m_crBack);
        KemSetSkinFont(m_hWnd);
        SCROLLINFO si = {sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 1, 0, 0, 0};
        KemScrollBarSetInfo(SB_VERT, &si, FALSE);
        KemScrollBarEnable(SB_VERT, ESB_ENABLE_BOTH);
        KemScrollBarShow(SB_VERT, TRUE);
        return kem::Answer(pResult, r);
    }
    case WM_VSCROLL:
        // The system's list box reads a tracked thumb's position from its
        // own scroll bar, which the skinned bar does not feed: the list
        // moves to the position in the message instead, taken whole from
        // the skinned bar when that is the bar's track (past 16 bits).
        if (lParam == 0 && LOWORD(wParam) == SB_THUMBTRACK) {
            SCROLLINFO si = {sizeof si, SIF_TRACKPOS};
            KemScrollBarGetInfo(SB_VERT, &si);
            int pos = (WORD)si.nTrackPos == HIWORD(wParam) ? si.nTrackPos : (int)HIWORD(wParam);
            ::SendMessageA(m_hWnd, LB_SETTOPINDEX, (WPARAM)std::max(0, pos), 0);
            return kem::Answer(pResult, 0);
        }
        return CListBox::OnWndMsg(message, wParam, lParam, pResult);
    case WM_MOUSEWHEEL:
        KemWheelAsLines(m_hWnd, wParam);
        return CListBox::OnWndMsg(message, wParam, lParam, pResult);
    default:
        return CListBox::OnWndMsg(message, wParam, lParam, pResult);
    }
}

// The frame part's filter around the dispatch: the shown bar sees each
// message first.
LRESULT CKemListBox::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return FilterMessage(message, wParam, lParam, [&] { return CListBox::WindowProc(message, wParam, lParam); });
}
