// CKemFnpPaneWnd: two child windows side by side with a coloured gap, and
// CKemFnpSplitterWnd: a splitter with minimum column widths that
// remembers its left column's width.
#include <kemuifrw/frame.h>
#include <kemlwapi.h>

// Lays two child windows side by side with a painted gap, and keeps a two-column splitter within
// minimum widths. The pane takes its children from GetChildren during WM_CREATE, so a derived
// class has to override that method. Sizing and painting both go through GapSpan, which keeps the
// layout and the painted gap in agreement. The splitter clamps the mouse position before its base
// class sees it and corrects the columns after a resize. Its left width goes to the user's
// registry key on button release and on destruction, unless storing is switched off.
IMPLEMENT_DYNCREATE(CKemFnpPaneWnd, CWnd)
IMPLEMENT_DYNAMIC(CKemFnpSplitterWnd, CKemSplitterWnd)

CKemFnpPaneWnd::CKemFnpPaneWnd()
    : m_pLeft(nullptr), m_pRight(nullptr), m_nLeftWidth(-1), m_nRightWidth(213), m_nGap(2), m_nGapMargin(8),
      m_crGap(0xC0C0C0)
{
}

CKemFnpPaneWnd::~CKemFnpPaneWnd()
{
}

// The base version supplies no children, which makes WM_CREATE return -1 and the creation fail.
BOOL CKemFnpPaneWnd::GetChildren(CWnd**, CWnd**)
{
    return FALSE;
}

LPCSTR CKemFnpPaneWnd::GetWndClassName() const
{
    return "KemFnpPaneWnd";
}

BOOL CKemFnpPaneWnd::PreCreateWindow(CREATESTRUCT& cs)
{
    LPCSTR name = GetWndClassName();
    WNDCLASSA wc = {};
    BOOL registered;
    // A class named by the caller lends its window procedure, style, cursor, background and icon
    // to the class registered under the pane's own name. Otherwise the MFC window procedure is
    // used.
    if (cs.lpszClass && ::GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &wc))
        registered = KemRegisterClass(name, AfxGetInstanceHandle(), wc.lpfnWndProc, wc.style, (HICON)wc.hCursor,
                                      wc.hbrBackground, wc.hIcon);
    else
        registered = KemRegisterClass(name, AfxGetInstanceHandle(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr);
    if (!registered)
        return FALSE;
    cs.lpszClass = name;
    cs.hInstance = AfxGetInstanceHandle();
    return CWnd::PreCreateWindow(cs);
}

void CKemFnpPaneWnd::GapSpan(int cx, int* left, int* right) const
{
    // A positive left width fixes the left child and gives the right one the rest; zero or less
    // fixes the right child instead. With the default widths and cx 800 the gap runs from 800 -
    // 213 - 2 = 585 to 587.
    if (m_nLeftWidth > 0) {
        *left = m_nLeftWidth;
        *right = m_nLeftWidth + m_nGap;
    } else {
        *left = cx - m_nRightWidth - m_nGap;
        *right = cx - m_nRightWidth;
    }
}

void CKemFnpPaneWnd::Layout(int cx, int cy)
{
    int gapLeft, gapRight;
    GapSpan(cx, &gapLeft, &gapRight);
    // In a pane narrower than the fixed part the gap lies at negative positions. With the
    // defaults, cx 100 gives -115 and -113, so the left child gets width 0 and the right one all
    // 100.
    int leftWidth = std::max(0, gapLeft);
    int rightLeft = std::max(0, gapRight);
    int rightWidth = std::max(0, cx - rightLeft);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (m_pLeft && m_pLeft->m_hWnd) {
        m_pLeft->SetWindowPos(nullptr, 0, 0, leftWidth, cy, flags);
        m_pLeft->UpdateWindow();
    }
    if (m_pRight && m_pRight->m_hWnd) {
        m_pRight->SetWindowPos(nullptr, rightLeft, 0, rightWidth, cy, flags);
        m_pRight->UpdateWindow();
    }
}

BOOL CKemFnpPaneWnd::SetChildren(CWnd* left, CWnd* right)
{
    // A null `next` keeps the current child. The outgoing window is only hidden, not destroyed, so
    // its owner still has to dispose of it.
    auto swap = [](CWnd*& current, CWnd* next) {
        if (!next || (current && current->m_hWnd == next->m_hWnd))
            return;
        if (next->m_hWnd)
            next->ShowWindow(SW_SHOW);
        if (current && current->m_hWnd)
            current->ShowWindow(SW_HIDE);
        current = next;
    };
    swap(m_pLeft, left);
    swap(m_pRight, right);
    // Before the window exists only the pointers change, and WM_CREATE later replaces them with
    // what GetChildren returns.
    if (m_hWnd) {
        CRect r;
        GetClientRect(&r);
        Layout(r.Width(), r.Height());
    }
    return TRUE;
}

void CKemFnpPaneWnd::Paint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CRect client;
    GetClientRect(&client);
    int gapLeft, gapRight;
    GapSpan(client.Width(), &gapLeft, &gapRight);
    int top = m_nGapMargin, bottom = client.bottom - m_nGapMargin;

    // The skin background above and below the gap, across the whole width.
    RECT strips[2] = {{0, 0, client.right, top}, {0, bottom, client.right, client.bottom}};
    for (RECT& strip : strips) {
        RECT part;
        // A margin of 0 makes the strips empty. The message goes to this window's own WindowProc,
        // which forwards it.
        if (strip.bottom > strip.top && IntersectRect(&part, &strip, &ps.rcPaint)) {
            tagKemBkGroundInfo info = {hdc, part, {0, 0}};
            SendMessage(WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
        }
    }
    RECT gap = {gapLeft, top, gapRight, bottom}, part;
    if (IntersectRect(&part, &gap, &ps.rcPaint)) {
        HBRUSH brush = ::CreateSolidBrush(m_crGap);
        ::FillRect(hdc, &part, brush);
        ::DeleteObject(brush);
    }
    ::EndPaint(m_hWnd, &ps);
}

LRESULT CKemFnpPaneWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The children are stored only after the base class and GetChildren have both succeeded.
    case WM_CREATE: {
        LRESULT r = CWnd::WindowProc(message, wParam, lParam);
        if (r == -1)
            return r;
        CWnd* left = nullptr;
        CWnd* right = nullptr;
        if (!GetChildren(&left, &right))
            return -1;
        m_pLeft = left;
        m_pRight = right;
        return r;
    }
    case WM_SIZE:
        Layout((short)LOWORD(lParam), (short)HIWORD(lParam));
        return 0;
    // Claims the background as erased, because Paint fills the strips and the gap itself.
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        Paint();
        return 0;
    case WM_KEM_DRAWBKGROUND:
        if (lParam)
            KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1);
        return -1;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

// --- splitter ------------------------------------------------------------------------------

namespace {

const char kLeftWidth[] = "splt_w";
const int kDefaultLeftWidth = 250;

CString RegistryKey()
{
    CString key;
    KemGetFolderPath(KEM_FOLDER_REGISTRY_KEY, key);
    return key;
}

}  // namespace

CKemFnpSplitterWnd::CKemFnpSplitterWnd() : m_nColMinWidth{0, 0}, m_bRegisterDefaultWidth(TRUE)
{
}

CKemFnpSplitterWnd::~CKemFnpSplitterWnd()
{
}

void CKemFnpSplitterWnd::SetColMinWidth(int column, int width)
{
    if (column == 0 || column == 1)
        m_nColMinWidth[column] = width;
}

// Widens a right column that is below its minimum by shrinking the left one: in a client width of
// 600 with a right minimum of 200, column 0 becomes 400.
void CKemFnpSplitterWnd::CoordinateColumnInfo()
{
    if (!m_hWnd || GetColumnCount() < 2)
        return;
    int cur1, min1;
    GetColumnInfo(1, cur1, min1);
    if (cur1 >= m_nColMinWidth[1])
        return;
    CRect r;
    GetClientRect(&r);
    SetColumnInfo(0, r.Width() - m_nColMinWidth[1], min1);
    RecalcLayout();
}

BOOL CKemFnpSplitterWnd::EnableRegisterDefaultWidth(BOOL enable)
{
    BOOL previous = m_bRegisterDefaultWidth;
    m_bRegisterDefaultWidth = enable;
    return previous;
}

BOOL CKemFnpSplitterWnd::SetDefaultLeftWidth(int width)
{
    if (!m_bRegisterDefaultWidth)
        return FALSE;
    KemSetRegValue(HKEY_CURRENT_USER, RegistryKey(), kLeftWidth, (DWORD)width);
    return TRUE;
}

int CKemFnpSplitterWnd::GetDefaultLeftWidth()
{
    DWORD width = kDefaultLeftWidth;
    if (!KemGetRegValue(HKEY_CURRENT_USER, RegistryKey(), kLeftWidth, &width))
        return kDefaultLeftWidth;
    return (int)width;
}

void CKemFnpSplitterWnd::StoreLeftWidth()
{
    if (GetColumnCount() < 1)
        return;
    int cur, min;
    GetColumnInfo(0, cur, min);
    SetDefaultLeftWidth(cur);
}

LRESULT CKemFnpSplitterWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_MOUSEMOVE: {
        CRect r;
        GetClientRect(&r);
        int x = (short)LOWORD(lParam);
        x = std::max(x, m_nColMinWidth[0]);
        // The right limit is applied last and wins when both minimums cannot fit: at width 300
        // with minimums 200 and 150, x ends at 150.
        x = std::min(x, (int)r.Width() - m_nColMinWidth[1]);
        lParam = MAKELPARAM((WORD)(short)x, HIWORD(lParam));
        break;
    }
    case WM_LBUTTONUP: {
        // The base class ends the drag first, so the stored width is the new one.
        LRESULT result = CKemSplitterWnd::WindowProc(message, wParam, lParam);
        StoreLeftWidth();
        return result;
    }
    case WM_DESTROY:
        StoreLeftWidth();
        break;
    case WM_SIZE: {
        LRESULT result = CKemSplitterWnd::WindowProc(message, wParam, lParam);
        // A zero size, as when minimised, would give column 0 a negative width.
        if ((short)LOWORD(lParam) > 0 && (short)HIWORD(lParam) > 0)
            CoordinateColumnInfo();
        return result;
    }
    }
    return CKemSplitterWnd::WindowProc(message, wParam, lParam);
}
