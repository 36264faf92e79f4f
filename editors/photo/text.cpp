// The edit view's floating text: placed from the text filter's object,
// moved by dragging inside it, resized by eight handles keeping its
// proportions (the font follows), recorded in the history at each release.
#include "editview.h"
#include "peframe.h"
#include <algorithm>

namespace {

// Text boxes exist in two coordinate systems: rcText and m_rgnImageSel are in image pixels, while
// m_rgnViewSel and m_rgnTextHandle are in view pixels. SetTextObject makes a text the floating
// object. After that TextHandleDown picks the handle and drag kind, TextHandleMove routes to
// MoveText or ResizeTextByHandle, and both end in ResizeTextObject, which converts the view box
// back to the image. TextHandleUp then writes the result to the history. m_rgnTextHandle exists
// only while a drag runs, and several methods test its handle to tell the two states apart.
int W(const RECT& r) { return r.right - r.left; }
int H(const RECT& r) { return r.bottom - r.top; }

}  // namespace

// Returns 10 left, 11 right, 12 top, 13 top left, 14 top right, 15 bottom, 16 bottom left, 17
// bottom right, or -2 for no handle. The left edge is tested first, so in a box narrow enough for
// both edges to match, the left handles win.
int CPEEditView::HandleAt(const RECT& rc, POINT pt)
{
    if (IsRectEmpty(&rc))
        return -2;
    // The reach is 4 pixels either way: with an edge at 100, x = 104 hits and 105 misses.
    auto close = [](int a, int b) { return std::abs(a - b) < 5; };
    int midX = (rc.left + rc.right) / 2, midY = (rc.top + rc.bottom) / 2;
    if (close(pt.x, rc.left)) {
        if (close(pt.y, rc.top)) return 13;
        if (close(pt.y, rc.bottom)) return 16;
        if (close(pt.y, midY)) return 10;
    } else if (close(pt.x, rc.right)) {
        if (close(pt.y, rc.top)) return 14;
        if (close(pt.y, rc.bottom)) return 17;
        if (close(pt.y, midY)) return 11;
    } else if (close(pt.x, midX)) {
        if (close(pt.y, rc.top)) return 12;
        if (close(pt.y, rc.bottom)) return 15;
    }
    return -2;
}

// Kind 2 marks a floating text; for another kind, or no floating object, the answer is null.
// Callers change the returned object in place.
_tagFltTextInfo* CPEEditView::GetTextObject() const
{
    return m_pFloating && m_pFloating->nKind == 2 ? m_pFloating->pText : nullptr;
}

void CPEEditView::MakeTextFont()
{
    // The old font must go before Attach, which expects an empty wrapper. Without a text, m_font
    // stays empty.
    m_font.DeleteObject();
    if (_tagFltTextInfo* text = GetTextObject())
        m_font.Attach(::CreateFontIndirectA(&text->lfFont));
}

// Shrinks or grows rcText to the size its string needs in lfFont, keeping the centre of the box.
// The font itself is not changed.
void CPEEditView::MeasureText(_tagFltTextInfo* pText)
{
    HDC dc = ::GetDC(m_hWnd);
    HFONT font = ::CreateFontIndirectA(&pText->lfFont);
    HGDIOBJ old = ::SelectObject(dc, font);
    // DT_CALCRECT draws nothing and extends this zero-sized rectangle to the text's extent.
    // DT_NOPREFIX keeps ampersands as ordinary characters.
    RECT r = {pText->rcText.left, pText->rcText.top, pText->rcText.left, pText->rcText.top};
    ::DrawTextA(dc, pText->strText, pText->strText.GetLength(), &r, DT_CALCRECT | DT_NOPREFIX);
    TEXTMETRICA tm;
    ::GetTextMetricsA(dc, &tm);
    // A quarter of the average character width is added on each side, so the metrics must be read
    // while the font is still selected.
    InflateRect(&r, tm.tmAveCharWidth / 4, 0);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
    ::ReleaseDC(m_hWnd, dc);
    int w = W(r), h = H(r);
    RECT& t = pText->rcText;
    // For example, a box from 0 to 100 with a measured width of 60 becomes 20 to 80.
    int left = t.left + (W(t) - w) / 2, top = t.top + (H(t) - h) / 2;
    SetRect(&t, left, top, left + w, top + h);
}

// Fits the font to rcText and leaves the rectangle alone, so callers run MeasureText afterwards to
// get the box the new font really fills. An empty measurement leaves the font as it was, which
// also avoids dividing by zero.
void CPEEditView::ScaleTextFont(_tagFltTextInfo* pText)
{
    _tagFltTextInfo copy = *pText;
    MeasureText(&copy);
    if (W(copy.rcText) <= 0 || H(copy.rcText) <= 0)
        return;
    float sx = (float)W(pText->rcText) / W(copy.rcText);
    float sy = (float)H(pText->rcText) / H(copy.rcText);
    // Width 0 lets GDI derive the character width from the height, so letters keep their
    // proportions.
    pText->lfFont.lfWidth = 0;
    // The smaller ratio makes the text fit both ways: a 200 by 50 box around text measuring 100 by
    // 20 gives 2 and 2.5, so a height of -16 becomes -32. The sign of lfHeight survives.
    pText->lfFont.lfHeight = (LONG)(std::min(sx, sy) * pText->lfFont.lfHeight);
}

void CPEEditView::PlaceTextObject(_tagFltTextInfo* pText)
{
    if (!pText || !m_pHistory)
        return;
    // With a text already floating, the new one takes over its box and its history node. This
    // branch deletes pText once ReplaceText has returned.
    if (GetTextObject()) {
        RECT box;
        m_rgnImageSel.GetRgnBox(&box);
        pText->rcText = box;
        ScaleTextFont(pText);
        MeasureText(pText);
        m_node = m_pHistory->ReplaceText(pText, m_node);
        delete pText;
        DropImage();
        // Fetched after ReplaceText so that the display image reflects the replaced text.
        m_hImage = m_pHistory->GetDisplayImage();
        if (!m_hImage) {
            Fail();
            return;
        }
        RebuildFloatingCache();
        RepaintView();
        return;
    }
    RECT v;
    m_geometry.GetVisibleImageRect(&v);
    // An eighth is left free on each side: a visible width of 800 gives a box 600 wide, which
    // MeasureText then tightens around the text.
    int dx = W(v) / 8, dy = H(v) / 8;
    SetRect(&pText->rcText, v.left + dx, v.top + dy, v.right - dx, v.bottom - dy);
    ScaleTextFont(pText);
    MeasureText(pText);
    m_node = m_pHistory->AddText(pText);
}

// A null text ends the floating state. Otherwise the floating object keeps the pointer itself, so
// pText must outlive this call.
void CPEEditView::SetTextObject(_tagFltTextInfo* pText, BOOL bNotify)
{
    ClearSelection();
    if (!pText) {
        DeleteFloatingObject(FALSE);
        return;
    }
    m_rgnImageSel.CreateRectRgnIndirect(&pText->rcText);
    UpdateViewSelection();
    m_bTextMode = TRUE;
    // This ratio steers the handle drags that follow. It is not recomputed from each dragged box,
    // so rounding does not build up; a box without height counts as square.
    m_fAspect = H(pText->rcText) > 0 ? (float)W(pText->rcText) / H(pText->rcText) : 1.0f;
    // The node is kept across DeleteFloatingObject so that the new floating text still refers to
    // its own history entry.
    HISTNODE node = m_node;
    DeleteFloatingObject(FALSE);
    m_node = node;
    m_pFloating = new FloatingObject{2, nullptr, nullptr, pText};
    MakeTextFont();
    if (m_rgnViewSel.GetSafeHandle())
        m_rgnViewSel.GetRgnBox(&m_rcFloat);
    if (bNotify)
        NotifySelection();
}

// Returns 1 for a handle, 2 for the inside of the box, 0 for a miss. Handles come first because
// they overlap the inside near the edges.
int CPEEditView::HitKind(POINT pt, int code) const
{
    if (code >= 10 && code <= 17)
        return 1;
    RECT box = {0, 0, 0, 0};
    if (m_rgnViewSel.GetSafeHandle())
        m_rgnViewSel.GetRgnBox(&box);
    return !IsRectEmpty(&box) && PtInRect(&box, pt) ? 2 : 0;
}

BOOL CPEEditView::HitTestText(POINT pt) const
{
    if (!m_bTextMode || !m_rgnViewSel.GetSafeHandle())
        return FALSE;
    RECT box;
    m_rgnViewSel.GetRgnBox(&box);
    return HitKind(pt, HandleAt(box, pt)) != 0;
}

void CPEEditView::SetTextCursor(int code, POINT pt)
{
    LPCSTR id = IDC_ARROW;
    switch (code) {
    case 10: case 11: id = IDC_SIZEWE; break;
    case 12: case 15: id = IDC_SIZENS; break;
    case 13: case 17: id = IDC_SIZENWSE; break;
    case 14: case 16: id = IDC_SIZENESW; break;
    default:
        if (HitKind(pt, code) == 2)
            id = IDC_SIZEALL;
    }
    ::SetCursor(::LoadCursor(nullptr, id));
}

void CPEEditView::TextHandleDown(POINT pt)
{
    m_rgnTextHandle.DeleteObject();
    // CopyRgn needs an existing destination region, so an empty one is created first.
    m_rgnTextHandle.CreateRectRgn(0, 0, 0, 0);
    m_rgnTextHandle.CopyRgn(&m_rgnViewSel);
    RECT box;
    m_rgnViewSel.GetRgnBox(&box);
    m_nHandle = HandleAt(box, pt);
    m_nTextDrag = HitKind(pt, m_nHandle);
    // A press that hits nothing must not leave the region behind, since its handle marks a running
    // drag.
    if (m_nTextDrag != 1 && m_nTextDrag != 2)
        m_rgnTextHandle.DeleteObject();
    SetTextCursor(m_nHandle, pt);
}

void CPEEditView::TextHandleMove(POINT pt)
{
    // The high word tells what is in the queue now. If a newer move is waiting, this one is
    // skipped to save a redraw; if a button message waits too, it is handled, so the position
    // before a release is not lost.
    DWORD queued = HIWORD(::GetQueueStatus(QS_MOUSEMOVE | QS_MOUSEBUTTON));
    if ((queued & QS_MOUSEMOVE) && !(queued & QS_MOUSEBUTTON))
        return;
    if (m_bDragging && m_nTextDrag == 1) {
        ResizeTextByHandle(pt, m_nHandle);
    } else if (m_bDragging && m_nTextDrag == 2) {
        MoveText(pt);
    } else {
        RECT box = {0, 0, 0, 0};
        if (m_rgnViewSel.GetSafeHandle())
            m_rgnViewSel.GetRgnBox(&box);
        SetTextCursor(HandleAt(box, pt), pt);
        if (!m_bDragging)
            m_dwToolMode &= ~(DWORD)PE_STATE_TEXT;
    }
}

void CPEEditView::MoveText(POINT pt)
{
    if (!m_rgnTextHandle.GetSafeHandle())
        return;
    RECT box, scaled;
    m_rgnTextHandle.GetRgnBox(&box);
    // The box is brought into the scaled image's coordinates so that the two can be compared for
    // the limits below.
    m_geometry.ViewRectToScaled(&box);
    m_geometry.GetScaledImageRect(&scaled);
    int dx = pt.x - m_ptLast.x, dy = pt.y - m_ptLast.y;
    // Limits the step so that the box stops at the image's edge: with 10 pixels left on the right,
    // a step of 30 becomes 10.
    dx = std::max<int>(scaled.left - box.left, std::min<int>(scaled.right - box.right, dx));
    dy = std::max<int>(scaled.top - box.top, std::min<int>(scaled.bottom - box.bottom, dy));
    m_rgnTextHandle.OffsetRgn(dx, dy);
    // Only the distance really moved is added, so the pointer must come back to where it held the
    // box before the box follows again.
    m_ptLast.x += dx;
    m_ptLast.y += dy;
    RECT moved;
    m_rgnTextHandle.GetRgnBox(&moved);
    ResizeTextObject(moved);
    InvalidateInner(FALSE, 0xFFFF & ~1u);
    UpdateWindow();
}

// Builds the new box from the current drag box and the pointer, keeping m_fAspect and staying in
// the frame. Side handles keep the opposite edge and centre the other direction.
void CPEEditView::ResizeTextByHandle(POINT pt, int code)
{
    if (!m_rgnTextHandle.GetSafeHandle())
        return;
    RECT frame, r;
    m_geometry.GetFrameRect(&frame);
    pt.x = std::max(frame.left, std::min(frame.right, pt.x));
    pt.y = std::max(frame.top, std::min(frame.bottom, pt.y));
    m_rgnTextHandle.GetRgnBox(&r);
    float k = m_fAspect > 0 ? m_fAspect : 1.0f;
    RECT n = r;
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    switch (code) {
    case 10: case 11: {
        if (code == 10) n.left = pt.x; else n.right = pt.x;
        // With a ratio of 2, a width of 120 gives a height of 60, set 30 above and below the
        // centre.
        int h = (int)(W(n) / k);
        n.top = cy - h / 2;
        n.bottom = n.top + h;
        if (n.top < frame.top || n.bottom > frame.bottom) {
            n.top = std::max(n.top, frame.top);
            n.bottom = std::min(n.bottom, frame.bottom);
            // Once the height is cut at the frame, the width is recomputed from it, and the
            // dragged side gives way.
            int w = (int)(H(n) * k);
            if (code == 10) n.left = n.right - w; else n.right = n.left + w;
        }
        break;
    }
    case 12: case 15: {
        if (code == 12) n.top = pt.y; else n.bottom = pt.y;
        int w = (int)(H(n) * k);
        n.left = cx - w / 2;
        n.right = n.left + w;
        if (n.left < frame.left || n.right > frame.right) {
            n.left = std::max(n.left, frame.left);
            n.right = std::min(n.right, frame.right);
            int h = (int)(W(n) / k);
            if (code == 12) n.top = n.bottom - h; else n.bottom = n.top + h;
        }
        break;
    }
    default: {
        // Corners: the opposite corner stays.
        POINT fixed = {code == 13 || code == 16 ? r.right : r.left, code == 13 || code == 14 ? r.bottom : r.top};
        int w = std::abs(pt.x - fixed.x), h = std::abs(pt.y - fixed.y);
        // The box grows to enclose the pointer. With a ratio of 2, a pointer 100 by 30 away gives
        // 100 by 50, and one 100 by 80 away gives 160 by 80.
        if (h > 0 && (float)w / h > k)
            h = (int)(w / k);
        else
            w = (int)(h * k);
        int sx = pt.x < fixed.x ? -1 : 1, sy = pt.y < fixed.y ? -1 : 1;
        RECT c = {std::min(fixed.x, fixed.x + sx * w), std::min(fixed.y, fixed.y + sy * h),
                  std::max(fixed.x, fixed.x + sx * w), std::max(fixed.y, fixed.y + sy * h)};
        if (c.left < frame.left || c.right > frame.right) {
            c.left = std::max(c.left, frame.left);
            c.right = std::min(c.right, frame.right);
            int hh = (int)(W(c) / k);
            if (sy < 0) c.top = c.bottom - hh; else c.bottom = c.top + hh;
        }
        // Runs after the width check and can only shrink the box, so the horizontal limit still
        // holds.
        if (c.top < frame.top || c.bottom > frame.bottom) {
            c.top = std::max(c.top, frame.top);
            c.bottom = std::min(c.bottom, frame.bottom);
            int ww = (int)(H(c) * k);
            if (sx < 0) c.left = c.right - ww; else c.right = c.left + ww;
        }
        n = c;
        break;
    }
    }
    // Also rejects the negative sizes that arise when a side handle is pulled past the opposite
    // edge; the last accepted box stays.
    if (W(n) < 20 || H(n) < 20)
        return;
    ResizeTextObject(n);
    InvalidateInner(FALSE, 0xFFFF & ~1u);
    UpdateWindow();
}

void CPEEditView::ResizeTextObject(const RECT& rc)
{
    _tagFltTextInfo* text = GetTextObject();
    if (!text)
        return;
    // During a drag only the drag region is replaced, and m_rgnViewSel keeps the box from before
    // it.
    CRgn& target = m_rgnTextHandle.GetSafeHandle() ? m_rgnTextHandle : m_rgnViewSel;
    target.DeleteObject();
    target.CreateRectRgnIndirect(&rc);
    RECT image = rc;
    m_geometry.ViewRectToImage(&image);
    if (m_nTextDrag == 1) {
        text->rcText = image;
        ScaleTextFont(text);
        _tagFltTextInfo measured = *text;
        MeasureText(&measured);
        int w = W(measured.rcText), h = H(measured.rcText);
        RECT& t = text->rcText;
        // The fitted text is usually smaller than the dragged box, so it is aligned to the edge or
        // corner opposite the handle. Zeros in the side cases are filled in below from w and h.
        switch (m_nHandle) {
        case 10: SetRect(&t, image.right - w, (image.top + image.bottom - h) / 2, image.right, 0); break;
        case 11: SetRect(&t, image.left, (image.top + image.bottom - h) / 2, image.left + w, 0); break;
        case 12: SetRect(&t, (image.left + image.right - w) / 2, image.bottom - h, 0, image.bottom); break;
        case 15: SetRect(&t, (image.left + image.right - w) / 2, image.top, 0, image.top + h); break;
        case 13: SetRect(&t, image.right - w, image.bottom - h, image.right, image.bottom); break;
        case 14: SetRect(&t, image.left, image.bottom - h, image.left + w, image.bottom); break;
        case 16: SetRect(&t, image.right - w, image.top, image.right, image.top + h); break;
        default: SetRect(&t, image.left, image.top, image.left + w, image.top + h); break;
        }
        if (t.right == 0)
            t.right = t.left + w;
        if (t.bottom == 0)
            t.bottom = t.top + h;
    } else {
        // A move takes only the position from the view, so converting coordinates cannot alter the
        // text's size.
        OffsetRect(&text->rcText, image.left - text->rcText.left, image.top - text->rcText.top);
    }
    MakeTextFont();
    SyncTextRegion();
}

void CPEEditView::SyncTextRegion()
{
    _tagFltTextInfo* text = GetTextObject();
    if (!text)
        return;
    m_rgnImageSel.DeleteObject();
    m_rgnImageSel.CreateRectRgnIndirect(&text->rcText);
    if (!m_rgnViewSel.GetSafeHandle())
        UpdateViewSelection();
}

void CPEEditView::TextHandleUp(POINT)
{
    ReleaseCapture();
    _tagFltTextInfo* text = GetTextObject();
    if (text && m_nTextDrag && m_pHistory) {
        // Copy and node are taken before ClearSelection, so ReplaceText does not depend on what
        // that call leaves in the view.
        _tagFltTextInfo* copy = CopyTextObject(text);
        HISTNODE node = m_node;
        ClearSelection();
        m_node = m_pHistory->ReplaceText(copy, node);
        delete copy;
        NotifySelection();
    }
    m_rgnTextHandle.DeleteObject();
    SetRectEmpty(&m_rcBand);
    SetRectEmpty(&m_rcLastFocus);
    m_nTextDrag = 0;
    RepaintView();
    m_dwToolMode &= ~(DWORD)PE_STATE_TEXT;
}

void CPEEditView::DrawTextFrame(HDC hdc)
{
    if (!m_bTextMode || !m_rgnViewSel.GetSafeHandle())
        return;
    // DrawFocusRect inverts pixels, so drawing the previous rectangle again erases it.
    if (!IsRectEmpty(&m_rcLastFocus))
        ::DrawFocusRect(hdc, &m_rcLastFocus);
    RECT box;
    if (m_rgnTextHandle.GetSafeHandle())
        m_rgnTextHandle.GetRgnBox(&box);
    else
        m_rgnViewSel.GetRgnBox(&box);
    // Rectangle leaves out the right and bottom edges, hence the extra pixel; the handle centres
    // below take it off again.
    box.right += 1;
    box.bottom += 1;
    if (m_rgnTextHandle.GetSafeHandle()) {
        ::DrawFocusRect(hdc, &box);
        m_rcLastFocus = box;
    } else {
        SetRectEmpty(&m_rcLastFocus);
    }
    int rop = ::SetROP2(hdc, R2_COPYPEN);
    HPEN pen = ::CreatePen(PS_SOLID, 0, RGB(255, 0, 0));
    HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldPen = ::SelectObject(hdc, pen);
    HGDIOBJ oldBrush = ::SelectObject(hdc, ::GetStockObject(NULL_BRUSH));
    ::Rectangle(hdc, box.left, box.top, box.right, box.bottom);
    ::SelectObject(hdc, red);
    int xs[3] = {box.left, (box.left + box.right) / 2, box.right - 1};
    int ys[3] = {box.top, (box.top + box.bottom) / 2, box.bottom - 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1)
                ::Ellipse(hdc, xs[i] - 3, ys[j] - 3, xs[i] + 3, ys[j] + 3);
    ::SelectObject(hdc, oldBrush);
    ::SelectObject(hdc, oldPen);
    ::DeleteObject(red);
    ::DeleteObject(pen);
    ::SetROP2(hdc, rop);
}
