#include "dialogform.h"
#include <kemgloss.h>

std::vector<BYTE> EmptyDialogForm()
{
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
