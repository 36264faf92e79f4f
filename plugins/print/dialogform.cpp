/*
 * Helpers shared by dialogs that build their controls in code: an in-memory template, text lookup
 * and formatting, the F1 key and a separator line.
 */
#include "dialogform.h"
#include <kemgloss.h>
#include <kemuifrw/global.h>

std::vector<BYTE> EmptyDialogForm()
{
    // The three zero WORDs after the header stand for no menu, the default window class and an
    // empty title; dialog creation reads them even without controls.
    std::vector<BYTE> form(sizeof(DLGTEMPLATE) + 3 * sizeof(WORD), 0);
    DLGTEMPLATE* d = (DLGTEMPLATE*)form.data();
    d->style = DS_MODALFRAME | WS_POPUP | WS_CLIPCHILDREN | WS_SYSMENU;
    d->cx = 160;
    d->cy = 60;
    return form;
}

CString GlossaryText(UINT id)
{
    CString text;
    KemGetString(id, text);
    return text;
}

BOOL FormatWithInsert(const char* format, const char* insert, CString* text)
{
    char* formatted = NULL;
    DWORD_PTR args[1] = {(DWORD_PTR)insert};
    if (!FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                        format, 0, 0, (LPSTR)&formatted, 0, (va_list*)args))
        return FALSE;
    *text = formatted;
    // The system allocated this buffer, so it goes back through LocalFree once the text is copied.
    LocalFree(formatted);
    return TRUE;
}

BOOL HelpOnF1(const MSG* msg, HWND dialog, UINT topic)
{
    if (msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return FALSE;
    if (topic)
        KemHelp(dialog, topic);
    return TRUE;
}

void DrawDialogRule(HWND dialog, int x0, int y0, int x1, int y1)
{
    HDC dc = ::GetDC(dialog);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(180, 180, 180));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, NULL);
    LineTo(dc, x1, y1);
    // A pen still selected in a device context must not be deleted, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
    ::ReleaseDC(dialog, dc);
}
