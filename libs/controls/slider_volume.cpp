// CKemVolumeSliderCtrl: the vertical volume slider, 0 to 100, maximum at
// the top, with the volume wedge beside its channel.
#include <kemuictl/slider.h>
#include <kemuictl/skin.h>

// Stands the base slider upright by replacing its geometry and painting, while presses, drags,
// keys and notices stay with the base class. GetItemRect measures from the maximum downwards, and
// the class name makes the base code reverse its directions to match.
CKemVolumeSliderCtrl::CKemVolumeSliderCtrl()
{
    m_min = 0;
    m_max = 100;
    m_pos = 0;
}

LPCSTR CKemVolumeSliderCtrl::GetWndClassName() const
{
    return "KemVolumeSliderCtrl";
}

BOOL CKemVolumeSliderCtrl::GetItemRect(int part, RECT* rect) const
{
    if (!rect)
        return FALSE;
    RECT c = {0, 0, 0, 0};
    if (m_hWnd)
        ::GetClientRect(m_hWnd, &c);
    int tw = m_thumbW, th = m_thumbH;   // the thumb lies on its side: 13 high, 16 wide
    // The travel leaves one pixel free at each end. A client height of 115 gives 115 - 13 - 2 =
    // 100, so position 100 puts the thumb at 1 and position 0 at 101.
    int t = c.bottom - tw - c.top - 2;
    int range = m_max - m_min;
    // An empty range keeps the thumb at the top.
    int y = (range > 0 ? (int)((long long)t * (m_max - m_pos) / range) : 0) + 1;
    int mid = c.right - (th - 4) / 2;
    switch (part) {
    case 0:
        SetRect(rect, c.right - th - 1, y, c.right - 1, y + tw);
        return TRUE;
    case 1:
        SetRect(rect, mid - 5, c.top + tw / 2 + 1, mid - 1, c.bottom - tw / 2 - 1);
        return TRUE;
    case 2:
        // Part 2 lies above the thumb and part 3 below.
        SetRect(rect, c.left, c.top + tw / 2 + 1, c.right - 1, y);
        return TRUE;
    case 3:
        SetRect(rect, c.left, y + tw, c.right - 1, c.bottom - tw / 2 - 1);
        return TRUE;
    default:
        SetRectEmpty(rect);
        // Parts 4 and 5 are known but empty, so hit testing never finds them.
        return part == 4 || part == 5;
    }
}

void CKemVolumeSliderCtrl::PaintContent(HDC dc, POINT o)
{
    RECT channel, thumb;
    GetItemRect(1, &channel);
    GetItemRect(0, &thumb);
    OffsetRect(&channel, -o.x, -o.y);
    POINT wedge[3] = {{1 - o.x, channel.top}, {9 - o.x, channel.bottom}, {9 - o.x, channel.top}};
    HGDIOBJ oldPen = SelectObject(dc, m_black);
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(WHITE_BRUSH));
    Polygon(dc, wedge, 3);
    SelectObject(dc, oldBrush);
    int l = channel.left, t = channel.top, b = channel.bottom;
    auto line = [&](HPEN pen, std::initializer_list<POINT> pts) {
        // Pens replace one another here; the first one is put back after the last line.
        SelectObject(dc, pen);
        auto it = pts.begin();
        MoveToEx(dc, it->x, it->y, nullptr);
        for (++it; it != pts.end(); ++it)
            LineTo(dc, it->x, it->y);
    };
    line(m_grey, {{l, b + 1}, {l, t - 1}, {l + 3, t - 1}});
    line(m_black, {{l + 1, t}, {l + 1, b + 1}});
    line(m_black, {{l + 2, t}, {l + 2, b + 1}});
    line(m_white, {{l + 1, b + 1}, {l + 3, b + 1}, {l + 3, t + 2}});
    SelectObject(dc, oldPen);
    DrawSlider(CDC::FromHandle(dc), CPoint(thumb.left - o.x, thumb.top - o.y), 1, ThumbState());
}
