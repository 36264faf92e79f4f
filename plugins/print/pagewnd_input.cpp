// CPrintPageWnd's input: the mouse (selecting cells and pages, starting a
// cell drag), the keys, files dropped from the shell and the window
// messages.
#include "pagewnd.h"
#include <fnputil.h>
#include <shellapi.h>

void CPrintPageWnd::OnLButtonDown(UINT flags, CPoint point)
{
    int cell = HitTestCell(point.x, point.y);
    if (cell < 0) {
        // Index -1 addresses all cells or pages. A click clears the other kind of selection, so
        // cells and pages are not left selected together.
        SelectCell(-1, FALSE);
        SelectPage(-1, FALSE);
        int page = HitTestPage(point.x, point.y, NULL);
        if (page >= 0)
            SelectPage(page, TRUE);
    } else {
        SelectPage(-1, FALSE);
        if (flags & MK_CONTROL) {
            // Ctrl toggles this cell and keeps the others; a plain click replaces the selection.
            SelectCell(cell, !IsCellSelected(cell));
        } else {
            SelectCell(-1, FALSE);
            SelectCell(cell, TRUE);
        }
        // The drag runs until the drop or its cancelling before this returns, so the selection is
        // settled beforehand.
        if (GetImageAtCell(cell) >= 0)
            StartCellDrag(cell);
    }
    SetFocus();
}

void CPrintPageWnd::OnKeyDown(UINT key)
{
    if ((key == 'A' || key == 'a') && (GetKeyState(VK_CONTROL) & 0x8000))
        SelectCell(-1, TRUE);
}

void CPrintPageWnd::OnDropFiles(HDROP drop)
{
    POINT pt = {};
    DragQueryPoint(drop, &pt);
    int cell = HitTestCell(pt.x, pt.y);
    int page = HitTestPage(pt.x, pt.y, NULL);
    CStringList paths;
    // Index 0xFFFFFFFF asks for the number of files instead of a name.
    UINT count = DragQueryFileA(drop, 0xFFFFFFFF, NULL, 0);
    for (UINT i = 0; i < count; ++i) {
        char path[MAX_PATH];
        if (DragQueryFileA(drop, i, path, MAX_PATH) && GetExtension(path).CompareNoCase("WAV") != 0)
            paths.AddTail(path);
    }
    // Frees the drop's memory, so it must follow the last query; the list holds its own copies of
    // the paths.
    DragFinish(drop);
    if (!paths.IsEmpty() && AddFiles(paths, cell, page) > 0)
        SetFocus();
}

BOOL CPrintPageWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    switch (message) {
    case WM_SIZE:
        // The base class handles the new size first, then the pages are laid out for it.
        CImageListWnd::OnWndMsg(message, wParam, lParam, pResult);
        RecalcLayout();
        return TRUE;
    case WM_PAINT:
        OnPaint();
        *pResult = 0;
        return TRUE;
    case WM_ERASEBKGND:
        *pResult = TRUE;
        // Reports the background as erased; DrawPages fills it, which avoids a flash between
        // erasing and painting.
        return TRUE;
    case WM_VSCROLL:
        OnVScroll(LOWORD(wParam));
        *pResult = 0;
        return TRUE;
    case WM_LBUTTONDOWN:
        // The casts to short keep the sign: 0xFFFF becomes -1, not 65535.
        OnLButtonDown((UINT)wParam, CPoint((short)LOWORD(lParam), (short)HIWORD(lParam)));
        *pResult = 0;
        return TRUE;
    case WM_DROPFILES:
        OnDropFiles((HDROP)wParam);
        *pResult = 0;
        return TRUE;
    case WM_KEYDOWN:
        OnKeyDown((UINT)wParam);
        // The key goes on to the base class as well, unlike the messages that return here.
        break;
    case WM_DESTROY:
        if (m_pDropTarget)
            m_pDropTarget->Revoke();
        break;
    }
    return CImageListWnd::OnWndMsg(message, wParam, lParam, pResult);
}
