// Inside the framework: the buttons its dialogs place along their bottom
// edge.
#ifndef KEMUIFRW_DIALOGS_DLG_BUTTONS_H
#define KEMUIFRW_DIALOGS_DLG_BUTTONS_H

#include <kemuictl.h>

// OK (the default button) and Cancel, 74 pixels wide, at the lower right
// of the dialog's client area.
void KemFrwOkCancel(CWnd* dialog, CKemPushButton& ok, CKemPushButton& cancel);

// The help button (the question mark of the 16-pixel icons) at the lower
// left of the dialog's client area.
void KemFrwHelpButton(CWnd* dialog, CKemPushButton& help, UINT id);

#endif
