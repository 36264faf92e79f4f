// CPrintPageWnd's drawing: the papers in view with their shadow, number
// and selection frame, the cells' frames, the header and footer texts
// (also on the printer) and the paint message.
#include "pagewnd.h"
#include "mainframe.h"
#include <fnputil.h>
#include <kemgloss.h>
#include <kemuictl/draw.h>
#include <kemuifrw/fonts.h>
#include <kemuifrw/global.h>
#include <string.h>

namespace {
// The red frame 2 pixels wide around a selected paper or cell.
void DrawSelectionFrame(HDC hdc, RECT frame)
{
    // Growing the by-value copy keeps the 2-pixel line outside the given rectangle, so the frame
    // does not cover the paper's or cell's own edge and the caller's rectangle stays as it was.
    InflateRect(&frame, 2, 2);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(hdc, pen);
    // Without the null brush, Rectangle would fill the inside with the DC's current brush and
    // paint over what is already there.
    HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    Rectangle(hdc, frame.left, frame.top, frame.right, frame.bottom);
    // A pen still selected into a DC cannot be deleted, so the old objects go back first.
    SelectObject(hdc, oldBrush);
    SelectObject(hdc, oldPen);
    DeleteObject(pen);
}
}  // namespace

BOOL CPrintPageWnd::DrawPages(CDC* dc)
{
    if (m_nPageCount < 1)
        return FALSE;
    CKemWaitCursor wait;
    RECT client;
    ::GetClientRect(m_hWnd, &client);
    // Clears the whole client area, because the window answers WM_ERASEBKGND without painting
    // anything.
    KemDrawBkGround(dc, -1, &client, NULL);
    // Slots beyond the last page are drawn too: DrawPage fills their background and then stops at
    // its page check.
    for (int i = 0; i < GetVisiblePageCount(); ++i)
        DrawPage(dc, i, GetSlotRect(i));
    return TRUE;
}

// Draws one page in coordinates relative to its slot. The paper and printable rectangles are the
// same for each slot; only the viewport origin differs, so a paper with left 10 in a slot at 300
// lands at client x 310.
BOOL CPrintPageWnd::DrawPage(CDC* dc, int slot, const RECT& slotRect)
{
    // Must come before the origin moves: slotRect is in client pixels and would otherwise be
    // shifted twice.
    KemDrawBkGround(dc, -1, &slotRect, NULL);
    // Pages count from 0. With m_nFirstPage 2, slot 1 shows page index 3, which DrawPaper is given
    // as number 4.
    int page = m_nFirstPage + slot;
    if (!IsValidPage(page) || !GetCurrentCaps())
        return FALSE;
    HDC hdc = dc->GetSafeHdc();
    POINT old;
    SetViewportOrgEx(hdc, slotRect.left, slotRect.top, &old);
    DrawPaper(dc, m_rcPaperScreen, m_rcPrintableScreen, IsPageSelected(page), m_bMultiPage, page + 1, m_nPageCount);
    DrawPageContents(dc, slot);
    // The next slot's background is filled in client coordinates, so the old origin has to be back
    // by then.
    SetViewportOrgEx(hdc, old.x, old.y, NULL);
    return TRUE;
}

// The base view has nothing to put on the paper. DrawPage ignores the result, so without an
// override the page stays blank.
BOOL CPrintPageWnd::DrawPageContents(CDC*, int)
{
    return FALSE;
}

void CPrintPageWnd::DrawPaper(CDC* dc, const RECT& paper, const RECT& printable, BOOL selected, BOOL showNumber,
                              int page, int count)
{
    HDC hdc = dc->GetSafeHdc();
    auto fill = [hdc](RECT r, int shift, COLORREF colour) {
        OffsetRect(&r, shift, shift);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(hdc, &r, brush);
        DeleteObject(brush);
    };
    // The shadow is painted from the farthest offset inwards. Each later fill covers the one
    // before except for a one-pixel strip at the right and bottom, which leaves three strips that
    // darken towards the paper.
    fill(paper, 3, RGB(200, 200, 200));
    fill(paper, 2, RGB(150, 150, 150));
    fill(paper, 1, RGB(100, 100, 100));
    fill(paper, 0, RGB(255, 255, 255));
    fill(printable, 0, RGB(250, 250, 250));
    if (selected) {
        DrawSelectionFrame(hdc, paper);
    }
    if (showNumber) {
        CString text;
        text.Format("%d / %d", page, count);
        CFont* font = KemGetFont(NULL, 12, FW_NORMAL, FALSE);
        HGDIOBJ oldFont = font ? SelectObject(hdc, (HFONT)font->GetSafeHandle()) : NULL;
        SIZE size = {};
        GetTextExtentPoint32A(hdc, text, text.GetLength(), &size);
        // The band starts 3 pixels below the paper and is as tall as the measured text, so the
        // font must be selected before measuring. With paper.bottom 400 and a text height of 14 it
        // runs from 403 to 417.
        RECT band = {paper.left, paper.bottom + 3, paper.right, paper.bottom + 3 + size.cy};
        SetBkMode(hdc, TRANSPARENT);
        DrawTextA(hdc, text, -1, &band, DT_CENTER | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (oldFont)
            SelectObject(hdc, oldFont);
    }
}

// Selection takes precedence: a selected cell gets the red frame alone, even if it is also filled.
void CPrintPageWnd::DrawCellFrame(CDC* dc, const RECT& rect, BOOL filled, BOOL selected)
{
    HDC hdc = dc->GetSafeHdc();
    if (selected) {
        DrawSelectionFrame(hdc, rect);
    } else if (filled) {
        HBRUSH brush = CreateSolidBrush(RGB(225, 225, 225));
        FillRect(hdc, &rect, brush);
        DeleteObject(brush);
    } else {
        HPEN pen = CreatePen(PS_DOT, 1, RGB(0, 0, 0));
        HGDIOBJ oldPen = SelectObject(hdc, pen);
        HGDIOBJ oldBrush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
        // R2_NOT inverts the pixels under the line and ignores the pen's black, so the frame shows
        // on white paper as well as on dark ground. The old mode must return, or later pen drawing
        // would invert too.
        int oldRop = SetROP2(hdc, R2_NOT);
        Rectangle(hdc, rect.left, rect.top, rect.right, rect.bottom);
        SetROP2(hdc, oldRop);
        SelectObject(hdc, oldBrush);
        SelectObject(hdc, oldPen);
        DeleteObject(pen);
    }
}

// `page` counts from 0 and is shown from 1: page 0 of 5 gives "1 / 5". HF_NONE and unknown kinds
// leave the text empty, and DrawHeaderFooter skips empty texts.
CString CPrintPageWnd::FormatHeaderFooterField(int kind, int page, const char* text)
{
    CString field;
    switch (kind) {
    case HF_DATE: field = FormatDateTime(NULL, TRUE); break;
    case HF_PAGE: field.Format("%d", page + 1); break;
    case HF_PAGE_TOTAL: field.Format("%d / %d", page + 1, m_nPageCount); break;
    // strnlen stops at the field's 128 bytes, so a text without a closing zero is not read past
    // its end.
    case HF_TEXT: field = CString(text, (int)strnlen(text, 128)); break;
    }
    return field;
}

void CPrintPageWnd::FormatHeaderFooter(const HEADERFOOTER* record, int page, CString* left, CString* centre,
                                       CString* right)
{
    CString* fields[3] = {left, centre, right};
    for (int i = 0; i < 3; ++i)
        if (fields[i])
            *fields[i] = record ? FormatHeaderFooterField(record->nKind[i], page, record->szText[i]) : CString();
}

BOOL CPrintPageWnd::CreateHeaderFont(CFont* font, int height, int weight, BOOL italic)
{
    LOGFONTA lf = {};
    // A negative height asks GDI for the character height without the internal leading.
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfItalic = (BYTE)italic;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    CString face;
    GetDefaultFaceName(&face);
    // Cuts a longer face name to 31 characters plus the closing zero, the size of the field.
    lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
    return font->CreateFontIndirect(&lf);
}

void CPrintPageWnd::GetDefaultFaceName(CString* face)
{
    LOGFONTA lf = {};
    CKemFontComboBox::GetDefTextFont(&lf);
    *face = lf.lfFaceName;
}

void CPrintPageWnd::DrawHeaderFooter(CDC* dc, const RECT& printable, int fontHeight, int page)
{
    // One enabled record is enough to draw, but both must exist because the loop below reads
    // bEnable of each.
    if (!m_pHeader || !m_pFooter || (!m_pHeader->bEnable && !m_pFooter->bEnable))
        return;
    CFont font;
    if (!CreateHeaderFont(&font, fontHeight, FW_NORMAL, FALSE))
        return;
    HDC hdc = dc->GetSafeHdc();
    HGDIOBJ old = SelectObject(hdc, (HFONT)font.GetSafeHandle());
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    const HEADERFOOTER* records[2] = {m_pHeader, m_pFooter};
    for (int r = 0; r < 2; ++r) {
        if (!records[r]->bEnable)
            continue;
        // With a printable area from 0 to 1000 and fontHeight 40, the header's band is 0 to 40 and
        // the footer's 960 to 1000.
        RECT band = printable;
        if (r == 0)
            band.bottom = band.top + fontHeight;
        else
            band.top = band.bottom - fontHeight;
        CString texts[3];
        FormatHeaderFooter(records[r], page, &texts[0], &texts[1], &texts[2]);
        const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        // A line of the font is taller than its height (the leading above,
        // the descenders below): centred in the band it would reach past
        // the printable area, which on a printer without margins is the
        // paper's edge. The header hangs from the band's top, the footer
        // stands on its bottom.
        UINT vertical = r == 0 ? DT_TOP : DT_BOTTOM;
        for (int i = 0; i < 3; ++i)
            if (!texts[i].IsEmpty())
                DrawTextA(hdc, texts[i], -1, &band, align[i] | DT_SINGLELINE | vertical | DT_NOCLIP | DT_NOPREFIX);
    }
    // The font must leave the DC before the local CFont goes out of scope and deletes it.
    SelectObject(hdc, old);
}

void CPrintPageWnd::OnPaint()
{
    PAINTSTRUCT ps;
    HDC hdc = ::BeginPaint(m_hWnd, &ps);
    CDC dc;
    dc.Attach(hdc);
    DrawPages(&dc);
    // The DC belongs to BeginPaint and EndPaint; left attached, it would be deleted by the CDC
    // destructor.
    dc.Detach();
    ::EndPaint(m_hWnd, &ps);
    if (CPrintMainFrame* frame = GetPrintMainFrame())
        frame->UpdateImageMenus();
}
