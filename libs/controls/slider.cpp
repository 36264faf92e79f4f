// CKemSliderCtrl: the horizontal skinned track bar. Geometry, painting
// off-screen over the update rectangle, mouse presses with auto-repeat and
// thumb drags, and keys, reported to the parent as the system's track bar.
#include <kemuictl/slider.h>
#include <kemuictl/ctrlwnd.h>
#include <kemuictl/dialog.h>
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <kemlwapi.h>
#include "gdi_util.h"
#include "library_internal.h"
#include "msg_util.h"

// Turns a value between two limits into a thumb position and back. Painting, hit testing and
// dragging all take their geometry from GetItemRect, so a derived slider gets another layout by
// replacing that method. A press records its part, point and position; mouse moves or the timer
// then change m_pos through SetPos, and Notify tells the parent. SetPos itself tells the parent
// nothing, which lets the program set a position without hearing it back. The pens made here, and
// the images set later, belong to the object.
CKemSliderCtrl::CKemSliderCtrl()
    : m_min(0), m_max(10), m_pos(5), m_page(2), m_line(1), m_leftSize(), m_rightSize(),
      m_black(CreatePen(PS_SOLID, 1, RGB(0, 0, 0))), m_white(CreatePen(PS_SOLID, 1, RGB(255, 255, 255))),
      m_grey(CreatePen(PS_SOLID, 1, 0x818281)), m_leftImage(nullptr), m_leftMask(nullptr), m_rightImage(nullptr),
      m_rightMask(nullptr), m_leftIcon(nullptr), m_rightIcon(nullptr), m_pressPos(0), m_pressedPart(-1), m_pressX(0),
      m_pressY(0), m_thumbW(13), m_thumbH(16), m_hover(0), m_tracking(0)
{
    // Without a skin engine, or with an empty size from it, the 13 by 16 thumb set above stays, so
    // the geometry has a usable thumb in either case.
    if (CKemSkinEngine* e = KemGetSkinEngine()) {
        SIZE s = e->GetSliderThumbSize(0);
        if (s.cx > 0 && s.cy > 0) {
            m_thumbW = s.cx;
            m_thumbH = s.cy;
        }
    }
}

CKemSliderCtrl::~CKemSliderCtrl()
{
    // The window goes before the pens and images, because painting uses them.
    if (m_hWnd)
        DestroyWindow();
    FreeImages();
    DeleteObject(m_black);
    DeleteObject(m_white);
    DeleteObject(m_grey);
}

// Handles are set to null after release, so both SetImage and the destructor can call this. The
// sizes are left alone; SetImage works them out anew.
void CKemSliderCtrl::FreeImages()
{
    for (HBITMAP* b : {&m_leftImage, &m_leftMask, &m_rightImage, &m_rightMask}) {
        if (*b)
            DeleteObject(*b);
        *b = nullptr;
    }
    KemFreeIconCopy(m_leftIcon);
    KemFreeIconCopy(m_rightIcon);
    m_leftIcon = m_rightIcon = nullptr;
}

LPCSTR CKemSliderCtrl::GetWndClassName() const
{
    return "KemSliderCtrl";
}

BOOL CKemSliderCtrl::PreCreateWindow(CREATESTRUCT& cs)
{
    KemUseCtrlClassInstance(cs);
    return CWnd::PreCreateWindow(cs);
}

BOOL CKemSliderCtrl::CreateKem(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    // The name comes from GetWndClassName, so a derived slider registers and creates its own
    // window class through this same code.
    LPCSTR name = GetWndClassName();
    if (!KemRegisterClass(name, KemControlsInstance(), AfxGetAfxWndProc(), 0, nullptr, nullptr, nullptr))
        return FALSE;
    return CreateEx(0, name, nullptr, style, rect, parent, id);
}

bool CKemSliderCtrl::Vertical() const
{
    // The class name decides the direction for keys, paging and dragging. A derived class with
    // another name is treated as horizontal.
    return strcmp(GetWndClassName(), "KemVolumeSliderCtrl") == 0;
}

// --- values --------------------------------------------------------------------------------

void CKemSliderCtrl::SetRange(int minimum, int maximum, BOOL redraw)
{
    m_min = minimum;
    m_max = maximum;
    // The lower limit is applied last and wins in a reversed range: with minimum 10 and maximum 0,
    // position 5 becomes 0 and then 10. Ticks are not laid out again.
    if (m_pos > m_max)
        m_pos = m_max;
    if (m_pos < m_min)
        m_pos = m_min;
    if (redraw && m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

void CKemSliderCtrl::GetRange(int& minimum, int& maximum) const
{
    minimum = m_min;
    maximum = m_max;
}

void CKemSliderCtrl::SetPos(int position, BOOL redraw)
{
    // Out-of-range requests are clamped, not refused: in 0 to 100, 130 becomes 100. If the clamped
    // value equals the current one, nothing is repainted.
    position = std::max(m_min, std::min(m_max, position));
    if (position == m_pos)
        return;
    m_pos = position;
    if (redraw && m_hWnd) {
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        ::UpdateWindow(m_hWnd);
    }
}

int CKemSliderCtrl::SetPageSize(int size)
{
    // The page size shows nowhere in the painting, so no repaint is needed; the next press beside
    // the thumb or page key uses it.
    int old = m_page;
    m_page = size;
    return old;
}

int CKemSliderCtrl::SetLineSize(int size)
{
    int old = m_line;
    m_line = size;
    return old;
}

void CKemSliderCtrl::SetTic(int position)
{
    m_ticks.push_back(position);
}

void CKemSliderCtrl::SetTicFreq(int frequency)
{
    m_ticks.clear();
    if (frequency <= 0 || m_max < m_min)
        return;   // no spacing to lay ticks out by
    // Ticks follow the range as it is now, so the range must be set first. Range 0 to 10 with
    // frequency 3 gives 10 / 3 + 1 = 4 ticks, at 0, 3, 6 and 9; the maximum gets one only when the
    // frequency divides the range.
    int count = (m_max - m_min) / frequency + 1;
    for (int i = 0; i < count; ++i)
        m_ticks.push_back(m_min + i * frequency);
}

void CKemSliderCtrl::ClearTics(BOOL redraw)
{
    m_ticks.clear();
    if (redraw && m_hWnd)
        ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

BOOL CKemSliderCtrl::SetImage(HINSTANCE module, LPCSTR leftImage, LPCSTR leftMask, LPCSTR rightImage, LPCSTR rightMask)
{
    // This drops icons as well as bitmaps, so icons set earlier do not get drawn together with the
    // new images.
    FreeImages();
    auto load = [&](LPCSTR name) {
        return name ? (HBITMAP)LoadImageA(module, name, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION) : nullptr;
    };
    m_leftImage = load(leftImage);
    m_leftMask = load(leftMask);
    m_rightImage = load(rightImage);
    m_rightMask = load(rightMask);
    // A side without a bitmap gets size zero, and GetItemRect then reserves no room for it.
    m_leftSize = m_leftImage ? kem::BitmapSize(m_leftImage) : SIZE{0, 0};
    m_rightSize = m_rightImage ? kem::BitmapSize(m_rightImage) : SIZE{0, 0};
    return TRUE;
}

BOOL CKemSliderCtrl::SetImage(const tagKemImageListIndex* left, const tagKemImageListIndex* right)
{
    KemFreeIconCopy(m_leftIcon);
    KemFreeIconCopy(m_rightIcon);
    // What KemCopyIcon returns is held by this control and released through KemFreeIconCopy, here
    // on the next call or in FreeImages.
    m_leftIcon = KemCopyIcon(left);
    m_rightIcon = KemCopyIcon(right);
    m_leftSize = m_leftIcon ? KemGetImageListIconSize(&m_leftIcon->list) : SIZE{0, 0};
    m_rightSize = m_rightIcon ? KemGetImageListIconSize(&m_rightIcon->list) : SIZE{0, 0};
    return TRUE;
}

// --- geometry ------------------------------------------------------------------------------

BOOL CKemSliderCtrl::GetItemRect(int part, RECT* rect) const
{
    if (!rect)
        return FALSE;
    RECT c = {0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &c);
    // An image takes its width and a gap of 4 from the channel: 16 wide shortens it by 20. Without
    // an image the channel reaches the client edge.
    int a = m_leftSize.cx ? m_leftSize.cx + 4 : 0;
    int b = m_rightSize.cx ? m_rightSize.cx + 4 : 0;
    // The thumb's left edge travels over the channel width less the thumb. With a 213 wide client,
    // no images and a 13 wide thumb that is 200 pixels, so position 5 of 0 to 10 puts it at 200 *
    // 5 / 10 = 100. The product is taken in 64 bits so that a large range cannot overflow it.
    int range = m_max - m_min;
    // An empty range has no scale: the thumb stays at the start.
    int x = range > 0 ? a + (int)((long long)(c.right - m_thumbW - b - a - c.left) * (m_pos - m_min) / range) : a;
    // Centres the 4 pixel channel on the thumb: for height 16 it spans bottom - 11 to bottom - 7,
    // and the thumb bottom - 17 to bottom - 1.
    int mid = c.bottom - (m_thumbH + 4) / 2;
    switch (part) {
    case 0:
        SetRect(rect, x, c.bottom - 1 - m_thumbH, x + m_thumbW, c.bottom - 1);
        return TRUE;
    case 1:
        SetRect(rect, c.left + a, mid - 1, c.right - b, mid + 3);
        return TRUE;
    // Parts 2 and 3, right and left of the thumb, use the full client height, so a press need not
    // hit the thin channel to page.
    case 2:
        SetRect(rect, x + m_thumbW, c.top, c.right - b, c.bottom);
        return TRUE;
    case 3:
        SetRect(rect, c.left + a, c.top, x, c.bottom);
        return TRUE;
    case 4:
        SetRect(rect, c.left, c.bottom - 1 - m_leftSize.cy, c.left + m_leftSize.cx, c.bottom - 1);
        return TRUE;
    case 5:
        SetRect(rect, c.right - m_rightSize.cx, c.bottom - 1 - m_rightSize.cy, c.right, c.bottom - 1);
        return TRUE;
    default:
        SetRectEmpty(rect);
        return FALSE;
    }
}

int CKemSliderCtrl::ItemHitTest(CPoint pt) const
{
    // The channel, part 1, is left out because parts 2 and 3 cover it on both sides of the thumb.
    // Empty rectangles contain no point, so a missing image is never hit, and the gap beside an
    // image gives -1.
    for (int part : {0, 2, 3, 4, 5}) {
        RECT r;
        if (GetItemRect(part, &r) && PtInRect(&r, pt))
            return part;
    }
    return -1;
}

// --- painting ------------------------------------------------------------------------------

void CKemSliderCtrl::DrawSlider(CDC* pDC, CPoint pt, DWORD row, DWORD state)
{
    if (CKemSkinEngine* e = KemGetSkinEngine())
        e->DrawSliderThumb(pDC, pt.x, pt.y, (int)row, (int)state);
}

int CKemSliderCtrl::ThumbState() const
{
    // The order sets the priority: a disabled slider shows its state even during a press, and any
    // press, not just one on the thumb, shows the pushed state wherever the cursor is.
    if (!::IsWindowEnabled(m_hWnd))
        return 3;
    if (m_tracking)
        return 2;
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    RECT thumb;
    GetItemRect(0, &thumb);
    return PtInRect(&thumb, pt) ? 1 : 0;
}

// The point o is the client position that lies at (0, 0) of dc, so it is subtracted from every
// coordinate. With o.x = 40 a thumb at 100 is drawn at 60.
void CKemSliderCtrl::PaintContent(HDC dc, POINT o)
{
    CDC* pDC = CDC::FromHandle(dc);
    RECT left, right, channel, thumb;
    GetItemRect(4, &left);
    GetItemRect(5, &right);
    GetItemRect(1, &channel);
    GetItemRect(0, &thumb);
    if (m_leftIcon)
        KemDrawIconImage(pDC, {left.left - o.x, left.top - o.y}, m_leftIcon);
    if (m_rightIcon)
        KemDrawIconImage(pDC, {right.left - o.x, right.top - o.y}, m_rightIcon);
    if (m_leftImage && m_leftMask)
        KemBitBltMask(dc, left.left - o.x, left.top - o.y, m_leftImage, m_leftMask);
    if (m_rightImage && m_rightMask)
        KemBitBltMask(dc, right.left - o.x, right.top - o.y, m_rightImage, m_rightMask);
    unsigned range = (unsigned)(m_max - m_min);
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    for (int t : m_ticks) {
        unsigned span = (unsigned)(channel.right - m_thumbW - channel.left);
        // Ticks use the thumb's scale and mark its centre. With span 200, range 10 and the channel
        // at 0, tick 5 gives 100 + 13 / 2 - 1 = 105; its 3 pixels centre on 106, as does a thumb
        // standing at 100.
        int x = (range ? (int)((unsigned long long)span * (unsigned)(t - m_min) / range) : 0) + channel.left +
                m_thumbW / 2 - 1;
        RECT tick = {x - o.x, 1 - o.y, x + 3 - o.x, 5 - o.y};
        FillRect(dc, &tick, black);
    }
    int l = channel.left - o.x, r = channel.right - o.x, c = channel.top - o.y;
    auto line = [&](HPEN pen, std::initializer_list<POINT> pts) {
        // The former pen goes back after each line, so none of the control's pens is still
        // selected when the destructor deletes them.
        HGDIOBJ old = SelectObject(dc, pen);
        auto it = pts.begin();
        MoveToEx(dc, it->x, it->y, nullptr);
        for (++it; it != pts.end(); ++it)
            LineTo(dc, it->x, it->y);
        SelectObject(dc, old);
    };
    // The four channel rows are grey, black, black and white. LineTo leaves out its end point,
    // hence r + 1 here, and the white line ending at (r, c) does not overwrite the grey corner.
    line(m_grey, {{l, c + 2}, {l, c}, {r + 1, c}});
    line(m_black, {{l + 1, c + 1}, {r, c + 1}});
    line(m_black, {{l + 1, c + 2}, {r, c + 2}});
    line(m_white, {{l, c + 3}, {r, c + 3}, {r, c}});
    DrawSlider(pDC, CPoint(thumb.left - o.x, thumb.top - o.y), 0, ThumbState());
}

void CKemSliderCtrl::Paint(HDC target, const RECT& update)
{
    int w = update.right - update.left, h = update.bottom - update.top;
    if (w <= 0 || h <= 0)
        return;
    kem::Offscreen off(w, h, target);
    if (!off.ok())
        return;
    // The background is requested through the control's own message, which OnWndMsg forwards. The
    // last member gives the update corner, so that a pattern can line up with the surroundings.
    tagKemBkGroundInfo info = {off.dc(), {0, 0, w, h}, {update.left, update.top}};
    ::SendMessageA(m_hWnd, WM_KEM_DRAWBKGROUND, 0, (LPARAM)&info);
    POINT o = {update.left, update.top};
    PaintContent(off.dc(), o);
    if (::GetFocus() == m_hWnd) {
        RECT c;
        ::GetClientRect(m_hWnd, &c);
        // The focus frame belongs to the whole client area, so it is shifted into buffer
        // coordinates; the buffer cuts off what lies outside the update.
        OffsetRect(&c, -o.x, -o.y);
        COLORREF old = SetBkColor(off.dc(), 0x8386FE);
        DrawFocusRect(off.dc(), &c);
        SetBkColor(off.dc(), old);
    }
    BitBlt(target, update.left, update.top, w, h, off.dc(), 0, 0, SRCCOPY);
}

// --- input ---------------------------------------------------------------------------------

void CKemSliderCtrl::Notify(int code, int high)
{
    ::SendMessageA(::GetParent(m_hWnd), ScrollMessage(), MAKEWPARAM(code, (WORD)high), (LPARAM)m_hWnd);
}

void CKemSliderCtrl::AutoRepeat()
{
    POINT pt;
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    // A held press repeats only while the cursor is over the part first pressed. Paging therefore
    // stops when the thumb arrives under the cursor, and pauses when the cursor leaves. A thumb
    // drag, part 0, never repeats.
    if (m_pressedPart < 2 || ItemHitTest(pt) != m_pressedPart)
        return;
    int delta = 0;
    switch (m_pressedPart) {
    case 2: delta = m_page; break;
    case 3: delta = -m_page; break;
    case 4: delta = -m_line; break;
    case 5: delta = m_line; break;
    }
    if (Vertical() && (m_pressedPart == 2 || m_pressedPart == 3))
        delta = -delta;   // above the thumb is towards the maximum
    // SetPos may clamp the step away at a limit; comparing keeps the parent from being told of a
    // move that did not happen.
    int before = m_pos;
    SetPos(m_pos + delta, TRUE);
    if (m_pos != before)
        Notify(m_pos > before ? 2 : 3, 0);
}

void CKemSliderCtrl::OnButtonDown(LPARAM lParam)
{
    ::SetFocus(m_hWnd);
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    int part = ItemHitTest(pt);
    if (part < 0 || part == 1)
        return;
    m_pressedPart = part;
    ::SetCapture(m_hWnd);
    m_pressX = pt.x;
    m_pressY = pt.y;
    // Drags are measured from this position and press point, not from the previous move, so
    // rounding errors do not add up.
    m_pressPos = m_pos;
    m_hover = 1;
    m_tracking = 1;
    if (part == 0) {
        Notify(5, m_pos);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    // The first step comes at once, the next after 500 ms; the timer message then sets the same
    // timer to 200 ms.
    AutoRepeat();
    ::SetTimer(m_hWnd, KEMSLIDER_TIMER, 500, nullptr);
}

void CKemSliderCtrl::OnMouseMove(LPARAM lParam)
{
    // The signed casts matter during a drag: with the mouse captured, coordinates left of or above
    // the window are negative.
    CPoint pt((short)LOWORD(lParam), (short)HIWORD(lParam));
    if (::GetCapture() == m_hWnd && m_tracking && m_pressedPart == 0 && m_max > m_min) {
        RECT channel;
        GetItemRect(1, &channel);
        bool vertical = Vertical();
        int span = vertical ? channel.bottom - channel.top : channel.right - channel.left - m_thumbW;
        if (span <= 0)
            return;   // a channel no wider than the thumb has no scale
        int range = m_max - m_min;
        int d = vertical ? m_pressY - pt.y : pt.x - m_pressX;
        // Adds half a step away from zero so the thumb changes value midway. With span 100 and
        // range 10, a move of 5 becomes 10 and gives one step, while 4 becomes 9 and gives none.
        int s = d == 0 ? 0 : d + (d > 0 ? 1 : -1) * (span / range / 2);
        SetPos(m_pressPos + (int)((long long)range * s / span), FALSE);
        Notify(5, m_pos);
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        return;
    }
    if (m_tracking)
        return;
    if (!m_hover) {
        ::SetCapture(m_hWnd);
        m_hover = 1;
    } else {
        if (::GetCapture() == m_hWnd)
            ::ReleaseCapture();
        m_hover = 0;
    }
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
}

void CKemSliderCtrl::OnButtonUp()
{
    if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
    m_hover = 0;
    // The press is cleared before the repaint, since ThumbState would otherwise still show the
    // pushed thumb.
    m_tracking = 0;
    m_pressedPart = -1;
    ::KillTimer(m_hWnd, KEMSLIDER_TIMER);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
    Notify(8, m_pos);
}

BOOL CKemSliderCtrl::OnKeyDown(WPARAM key)
{
    bool v = Vertical();
    int pos, code;
    switch (key) {
    // A vertical slider has its maximum at the top, so up and page up raise the value there and
    // lower it on a horizontal one. Left and right act alike on both.
    case VK_PRIOR: pos = v ? m_pos + m_page : m_pos - m_page; code = v ? 3 : 2; break;
    case VK_NEXT: pos = v ? m_pos - m_page : m_pos + m_page; code = v ? 2 : 3; break;
    case VK_END: pos = v ? m_min : m_max; code = v ? 6 : 7; break;
    case VK_HOME: pos = v ? m_max : m_min; code = v ? 7 : 6; break;
    case VK_RIGHT: pos = m_pos + m_line; code = 1; break;
    case VK_DOWN: pos = v ? m_pos - m_line : m_pos + m_line; code = v ? 0 : 1; break;
    case VK_LEFT: pos = m_pos - m_line; code = 0; break;
    case VK_UP: pos = v ? m_pos + m_line : m_pos - m_line; code = v ? 1 : 0; break;
    default: return FALSE;
    }
    SetPos(pos, TRUE);
    // The parent is told even when a limit kept the position unchanged; only a vertical slider
    // sends the position along.
    Notify(code, v ? m_pos : 0);
    return TRUE;
}

BOOL CKemSliderCtrl::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        return kem::PaintMessage(m_hWnd, message, wParam, pResult,
                                 [this](HDC dc, const RECT& area) { Paint(dc, area); });
    case WM_ERASEBKGND:
        // Claiming the erase avoids flicker, because Paint fills the whole update rectangle from
        // its buffer.
        return kem::Answer(pResult, 1);
    case WM_KEM_DRAWBKGROUND:
        return kem::Answer(pResult, KemForwardBkGround(m_hWnd, (tagKemBkGroundInfo*)lParam, -1));
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        OnButtonDown(lParam);
        break;
    case WM_MOUSEMOVE:
        OnMouseMove(lParam);
        break;
    case WM_LBUTTONUP:
        // A press that hit no part set neither field, so its release sends no end notice.
        if (m_tracking || m_pressedPart >= 0)
            OnButtonUp();
        break;
    case WM_TIMER:
        if (wParam != KEMSLIDER_TIMER)
            break;
        ::SetTimer(m_hWnd, KEMSLIDER_TIMER, 200, nullptr);
        AutoRepeat();
        return kem::Answer(pResult, 0);
    case WM_KEYDOWN:
        if (Vertical() && wParam == VK_ESCAPE)
            ::PostMessageA(::GetParent(m_hWnd), WM_CLOSE, 0, 0);
        if (OnKeyDown(wParam))
            return kem::Answer(pResult, 0);
        break;
    case WM_KEYUP:
        // These key codes are contiguous and are the eight keys that OnKeyDown handles, so each
        // such key press is closed by code 8, as a mouse press is.
        if (wParam >= VK_PRIOR && wParam <= VK_DOWN) {
            Notify(8, m_pos);
            return kem::Answer(pResult, 0);
        }
        break;
    case WM_GETDLGCODE:
        // Without this flag a dialog would take the arrow keys to move the focus between its
        // controls.
        return kem::Answer(pResult, kem::BaseHandling<CWnd>(this, message, wParam, lParam) | DLGC_WANTARROWS);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        ::InvalidateRect(m_hWnd, nullptr, FALSE);
        break;
    default:
        break;
    }
    return CWnd::OnWndMsg(message, wParam, lParam, pResult);
}
