// CKemSplitterWnd: the class library's static splitter with the skin's
// look. Panes sit edge to edge (no borders), bars show the skin background
// with grey grips, what no pane or bar covers (an empty cell) is erased
// with the skin background, a bar drag gives the focus back to where it
// was, and panes ask for the next or previous pane with WM_KEM_ACTIVENEXT.
#include <kemuictl/panes.h>
#include <kemuictl/ctrlwnd.h>

IMPLEMENT_DYNAMIC(CKemSplitterWnd, CSplitterWnd)

namespace {

const COLORREF kGripColour = 0xBDC1BD;

void FillIfAny(CDC* pDC, const CRect& r)
{
    if (r.left < r.right && r.top < r.bottom)
        pDC->FillSolidRect(&r, kGripColour);
}

}  // namespace

CKemSplitterWnd::CKemSplitterWnd() : m_hWndFocusBeforeDrag(nullptr)
{
    m_cxBorder = 0;
    m_cyBorder = 0;
}

CKemSplitterWnd::~CKemSplitterWnd()
{
    if (m_hWnd && FromHandlePermanent(m_hWnd) == this)
        DestroyWindow();
}

LPCSTR CKemSplitterWnd::GetWndClassName() const
{
    return "KemSplitterWnd";
}

BOOL CKemSplitterWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    // The class lives in the creating module, made like the class that
    // creation asked for.
    LPCSTR name = GetWndClassName();
    WNDCLASSA wc;
    BOOL known = ::GetClassInfoA(cs.hInstance, name, &wc);
    if (!known) {
        if (!cs.lpszClass || !::GetClassInfoA(cs.hInstance, cs.lpszClass, &wc)) {
            memset(&wc, 0, sizeof wc);
            wc.style = CS_DBLCLKS;
            wc.lpfnWndProc = AfxGetAfxWndProc();
        }
        wc.hInstance = cs.hInstance;
        wc.lpszClassName = name;
        known = ::RegisterClassA(&wc) != 0;
    }
    if (known)
        cs.lpszClass = name;
    return CSplitterWnd::PreCreateWindow(cs);
}

BOOL CKemSplitterWnd::CreateView(int row, int col, CRuntimeClass* pViewClass, SIZE sizeInit,
                                 CCreateContext* pContext)
{
    if (!CSplitterWnd::CreateView(row, col, pViewClass, sizeInit, pContext))
        return FALSE;
    HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    CWnd* object = FromHandlePermanent(pane);
    if (object)
        m_made.emplace_back(pane, object);
    return TRUE;
}

void CKemSplitterWnd::OnDrawSplitter(CDC* pDC, ESplitType nType, const CRect& rect)
{
    if (!pDC) {
        ::RedrawWindow(m_hWnd, &rect, nullptr, RDW_INVALIDATE | RDW_NOCHILDREN);
        return;
    }
    if (nType == splitBorder)
        return;
    HDC dc = pDC->GetSafeHdc();
    tagKemBkGroundInfo info = {dc, rect, {0, 0}};
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);

    // A bar between columns: a body inset 2 across and 8 along, and two
    // grips at its middle, 16 long and 1 wider, 8 long and 2 wider. A bar
    // between rows gets the same turned on its side.
    int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    if (rect.Width() <= rect.Height()) {
        int mid16 = rect.top + (rect.Height() - 16) / 2, mid8 = rect.top + (rect.Height() - 8) / 2;
        FillIfAny(pDC, CRect(rect.left + 2, rect.top + 8, rect.right - 2, rect.bottom - 8));
        FillIfAny(pDC, CRect(rect.left + 1, mid16, rect.right - 1, mid16 + 16));
        FillIfAny(pDC, CRect(rect.left, mid8, rect.right, mid8 + 8));
    } else {
        int mid16 = rect.left + (rect.Width() - 16) / 2, mid8 = rect.left + (rect.Width() - 8) / 2;
        FillIfAny(pDC, CRect(rect.left + 8, rect.top + 2, rect.right - 8, rect.bottom - 2));
        FillIfAny(pDC, CRect(mid16, rect.top + 1, mid16 + 16, rect.bottom - 1));
        FillIfAny(pDC, CRect(mid8, rect.top, mid8 + 8, rect.bottom));
    }
    ::RestoreDC(dc, saved);
}

void CKemSplitterWnd::OnInvertTracker(const CRect& rect)
{
    CRect r = rect;
    if (r.Width() <= r.Height()) {
        r.left += 1;
        r.right -= 4;
    } else {
        r.top += 1;
        r.bottom -= 4;
    }
    CSplitterWnd::OnInvertTracker(r);
}

CWnd* CKemSplitterWnd::GetActivePane(int* pRow, int* pCol)
{
    CWnd* active = nullptr;
    CFrameWnd* frame = GetParentFrame();
    if (frame)
        active = frame->GetActiveView();
    if (!active)
        active = GetFocus();
    // The class library's answer is the pane holding that window; only
    // its cell is kept.
    CSplitterWnd::GetActivePane(pRow, pCol);
    return active;
}

void CKemSplitterWnd::ActivateNext(BOOL bPrev)
{
    CSplitterWnd::ActivateNext(bPrev);
}

void CKemSplitterWnd::OnDestroy()
{
    // Every pane goes first, seeing its own WM_DESTROY; the panes made
    // here from their run-time class are deleted with it.
    std::vector<std::pair<HWND, CWnd*>> made;
    made.swap(m_made);
    for (auto& it : made)
        if (FromHandlePermanent(it.first) != it.second)
            it.second = nullptr;   // gone or rebound before
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c)
            if (HWND pane = ::GetDlgItem(m_hWnd, IdFromRowCol(r, c)))
                ::DestroyWindow(pane);
    for (auto& it : made)
        delete it.second;
    CSplitterWnd::OnDestroy();
}

void CKemSplitterWnd::OnLButtonDown(UINT nFlags, CPoint point)
{
    m_hWndFocusBeforeDrag = ::GetFocus();
    CSplitterWnd::OnLButtonDown(nFlags, point);
}

void CKemSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point)
{
    CSplitterWnd::OnLButtonUp(nFlags, point);
    HWND focus = m_hWndFocusBeforeDrag;
    m_hWndFocusBeforeDrag = nullptr;
    if (focus && ::IsWindow(focus))
        ::SetFocus(focus);
}

void CKemSplitterWnd::EraseBackground(HDC dc)
{
    // The panes paint themselves and the bars are painted whole; only
    // what lies between gets the background here.
    tagKemBkGroundInfo info = {dc, {0, 0, 0, 0}, {0, 0}};
    ::GetClientRect(m_hWnd, &info.rect);
    int saved = ::SaveDC(dc);
    for (HWND c = ::GetWindow(m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(c))
            continue;
        RECT r;
        ::GetWindowRect(c, &r);
        ::MapWindowPoints(nullptr, m_hWnd, (POINT*)&r, 2);
        ::ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    }
    for (int col = 0; col + 1 < m_nCols; ++col) {
        CRect bar = GetBarRect(col);
        ::ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    }
    for (int row = 0; row + 1 < m_nRows; ++row) {
        CRect bar = GetBarRect(-row - 1);
        ::ExcludeClipRect(dc, bar.left, bar.top, bar.right, bar.bottom);
    }
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    ::RestoreDC(dc, saved);
}

void CKemSplitterWnd::PrintClient(HDC dc)
{
    // What the erase and the class library's painting give the screen: the
    // background between the panes, then every bar.
    EraseBackground(dc);
    CDC* pDC = CDC::FromHandle(dc);
    for (int col = 0; col + 1 < m_nCols; ++col)
        OnDrawSplitter(pDC, splitBar, GetBarRect(col));
    for (int row = 0; row + 1 < m_nRows; ++row)
        OnDrawSplitter(pDC, splitBar, GetBarRect(-row - 1));
}

// ---- the dispatch ----

BOOL CKemSplitterWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    switch (message) {
    case WM_ERASEBKGND:
        EraseBackground((HDC)wParam);
        *pResult = 1;
        return TRUE;
    case WM_PRINTCLIENT:
        PrintClient((HDC)wParam);
        *pResult = 0;
        return TRUE;
    case WM_DESTROY:
        OnDestroy();
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN:
        OnLButtonDown((UINT)wParam, pt);
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONUP:
        OnLButtonUp((UINT)wParam, pt);
        *pResult = 0;
        return TRUE;
    case WM_KEM_ACTIVENEXT:
        ActivateNext(wParam ? TRUE : FALSE);
        *pResult = 0;
        return TRUE;
    case WM_KEM_DRAWBKGROUND:
        *pResult = KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1);
        return TRUE;
    default:
        return CSplitterWnd::OnWndMsg(message, wParam, lParam, pResult);
    }
}
