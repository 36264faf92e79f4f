// Frame controls, push buttons and check or radio buttons drawn the way
// the system's DrawFrameControl would, in the skin.
#include <kemuictl/draw.h>
#include <kemuictl/skin.h>
#include <algorithm>
#include <cstring>
#include "button_util.h"

namespace {

// A resource name may be a small number in place of a pointer, and comparing that as a string
// would read an invalid address.
bool Named(LPCSTR name, const char* what)
{
    return name && !IS_INTRESOURCE(name) && strcmp(name, what) == 0;
}

}  // namespace

// Kinds follow DrawFrameControl: 1 caption buttons, 3 scroll bar parts, 4 buttons. Any other kind
// returns FALSE with nothing drawn.
BOOL KemDrawFrameCtrl(HDC hdc, RECT* rect, UINT kind, UINT state)
{
    CKemSkinEngine* e = KemGetSkinEngine();
    if (!e || !hdc || !rect)
        return FALSE;
    CDC* pDC = CDC::FromHandle(hdc);
    switch (kind & 0xF) {
    case 1: {
        UINT b = state & 0xF;
        // Turns the system's order of close 0, minimise 1, maximise 2, restore 3 into the skin's
        // 3, 0, 1, 2.
        int type = b == 0 ? 3 : b == 2 ? 1 : b == 3 ? 2 : 0;
        return e->DrawCaptionButton(pDC, rect, 0, 0, type, CKemSkinEngine::StateIndex(state));
    }
    case 3:
        return e->DrawScrollBarPart(pDC, rect, state);
    case 4: {
        UINT b = state & 0xF;
        if (b <= 1)
            return e->DrawCheckMark(pDC, rect, state);
        if (b <= 4)
            return e->DrawButton(pDC, rect, state);
        return FALSE;
    }
    default:
        return FALSE;
    }
}

// Draws the face, then icon, caption and focus box for kinds 2 to 4. Other kinds end after the
// face or mark.
BOOL KemDrawButton(HDC hdc, const RECT* rect, LPCSTR text, DWORD style, const tagKemImageListIndex* icon,
                   int offset)
{
    if (!hdc || !rect)
        return FALSE;
    RECT face = *rect;
    if (!KemDrawFrameCtrl(hdc, &face, 4, style))
        return FALSE;
    int kind = style & 0xF;
    if (kind < 2 || kind > 4)
        return TRUE;
    bool big = kind == 4;
    bool pushed = (style & KEMSKIN_PUSHED) != 0;
    bool inactive = (style & KEMSKIN_INACTIVE) != 0;
    if (!text)
        text = "";
    SIZE iconSize = icon ? KemGetImageListIconSize(&icon->list) : SIZE{0, 0};
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    // The caption keeps 3 pixels off each end of the face; one that does not
    // fit is drawn a step smaller, or ends with an ellipsis.
    int gap = icon ? 4 + (big ? 2 : 0) : 0;
    // A face 100 wide leaves 94 for text, and a 12-pixel icon in the centred layout brings that to
    // 74. With 0x40000 the room is instead what lies right of the offset, icon and gap.
    int room = width - 6;
    if (icon)
        room = (style & 0x40000) ? width - 3 - (offset + 12 + iconSize.cx + gap) : room - iconSize.cx - 8;
    kem::FittedFont font(hdc, text, big ? 16 : 12, big ? 700 : 0, room);
    RECT measure = {0, 0, font.size().cx, font.size().cy};
    int textW = *text ? std::min<int>(measure.right, std::max(room, 0)) : 0;
    int x;
    if (style & 0x40000)
        x = rect->left + offset + 12;
    else
        x = rect->left + (width - textW - iconSize.cx - (icon && *text ? 8 : 0)) / 2;
    // A pushed button moves its icon and caption one pixel right and down.
    int shift = pushed ? 1 : 0;
    x += shift;
    int textX = x;
    if (icon) {
        int y = rect->top + (height - iconSize.cy) / 2 + shift;
        CDC* pDC = CDC::FromHandle(hdc);
        if (Named(icon->list.lpszName, "KEMUIB_ICON12"))
            KemDrawToolButtonImage(pDC, x, y, &icon->list, icon->nIndex, CKemSkinEngine::PushStateIndex(style));
        else {
            POINT pt = {x, y};
            KemDrawIconImage(pDC, pt, icon);
        }
        textX = x + iconSize.cx + gap;
    }
    if (!*text)
        return TRUE;
    RECT tr;
    if (icon)
        tr = {textX, rect->top + shift, textX + textW, rect->bottom + shift};
    else
        tr = {rect->left + shift, rect->top + shift, rect->right + shift, rect->bottom + shift};
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    UINT fmt = DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX;
    // Without an icon the text box is the whole face, so it is narrowed here to make the ellipsis
    // fall inside the margins: on a face 100 wide, from 3 to 97.
    if (!font.fits()) {
        fmt |= DT_END_ELLIPSIS;
        if (!icon)
            tr = {x, tr.top, x + textW, tr.bottom};
    }
    COLORREF oldColour;
    // Disabled text is engraved: a white copy one pixel right and down, with grey over it.
    if (inactive) {
        RECT shadow = tr;
        OffsetRect(&shadow, 1, 1);
        oldColour = SetTextColor(hdc, RGB(255, 255, 255));
        DrawTextA(hdc, text, -1, &shadow, fmt);
        SetTextColor(hdc, RGB(0x80, 0x80, 0x80));
    } else {
        oldColour = SetTextColor(hdc, big ? RGB(0x64, 0x64, 0x64) : RGB(0, 0, 0));
    }
    DrawTextA(hdc, text, -1, &tr, fmt);
    SetTextColor(hdc, oldColour);
    SetBkMode(hdc, oldMode);
    if (style & 0x8000) {
        // the text's own box, one pixel wider on each side
        int th = measure.bottom - measure.top;
        // DrawTextA centred the caption in the wider box, so the focus box works out the same left
        // edge.
        int left = icon ? tr.left : tr.left + (tr.right - tr.left - textW) / 2;
        int top = tr.top + (tr.bottom - tr.top - th) / 2;
        RECT focus = {left - 1, top - 1, left + textW + 1, top + th + 1};
        DrawFocusRect(hdc, &focus);
    }
    return TRUE;
}

// Draws the caption first and the mark last. The result is that of the mark alone, so without a
// skin engine the text appears but FALSE comes back.
BOOL KemDrawRadioButton(HDC hdc, const RECT* rect, LPCSTR text, DWORD style)
{
    int kind = style & 0xF;
    if (!hdc || !rect || kind > 1)
        return FALSE;
    CKemSkinEngine* e = KemGetSkinEngine();
    SIZE mark = e ? e->GetCheckMarkSize(0) : SIZE{16, 16};
    if (!text)
        text = "";
    // With 0x200000 the caption wraps. FittedFont then gets an empty text, so the font is not
    // reduced for a long caption.
    UINT wrap = (style & 0x200000) ? DT_WORDBREAK : DT_SINGLELINE;
    int width = rect->right - rect->left, height = rect->bottom - rect->top;
    // A one-line caption longer than the button (a translation) is drawn a
    // step smaller, or ends with an ellipsis, rather than cut by the window.
    kem::FittedFont font(hdc, (style & 0x200000) ? "" : text, 12, 0, width - mark.cx - 2, DT_HIDEPREFIX);
    UINT fit = font.fits() ? 0 : DT_END_ELLIPSIS;
    int oldMode = SetBkMode(hdc, TRANSPARENT);
    COLORREF oldColour = SetTextColor(hdc, (style & KEMSKIN_INACTIVE) ? RGB(0x80, 0x80, 0x80) : RGB(0, 0, 0));
    RECT tr = {0, 0, width - mark.cx - 2, 0};
    // As on a system check box, "&&" shows one ampersand (the key marks
    // of single ones are not shown).
    DrawTextA(hdc, text, -1, &tr, DT_CALCRECT | DT_HIDEPREFIX | wrap);
    // Measuring gave the full text width; the ellipsis needs the real limit, such as 100 - 16 - 2
    // = 82.
    if (fit)
        tr.right = tr.left + width - mark.cx - 2;
    int th = tr.bottom - tr.top;
    int textTop;
    // 0x10000 puts the text at the top, 0x20000 at the bottom; otherwise it is centred.
    if (style & 0x10000)
        textTop = rect->top;
    else if (style & 0x20000)
        textTop = rect->bottom - th;
    else
        textTop = rect->top + (height - th) / 2;
    RECT textRect = {rect->left + mark.cx + 2, textTop, rect->left + mark.cx + 2 + (tr.right - tr.left),
                     textTop + th};
    DrawTextA(hdc, text, -1, &textRect, DT_HIDEPREFIX | wrap | fit);
    SetTextColor(hdc, oldColour);
    SetBkMode(hdc, oldMode);
    int markTop;
    // In the bottom layout the mark lines up with the first text line, not the lower edge: text 26
    // high in a height of 40 puts both at 14.
    if (style & 0x10000)
        markTop = rect->top;
    else if (style & 0x20000)
        markTop = textTop;
    else
        markTop = rect->top + (height - mark.cy) / 2;
    RECT m = {rect->left, markTop, rect->left + mark.cx, markTop + mark.cy};
    return KemDrawFrameCtrl(hdc, &m, 4, style);
}
