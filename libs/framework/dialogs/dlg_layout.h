// Inside the framework: what its dialogs share in laying themselves out:
// the caption, size and icon, and the buttons along the bottom edge.
#ifndef KEMUIFRW_DIALOGS_DLG_LAYOUT_H
#define KEMUIFRW_DIALOGS_DLG_LAYOUT_H

#include <kemuictl.h>

// The dialog's caption (a glossary text), its window size, centred over
// its owner when asked, and its icon, cell `icon` of the 16-pixel icons.
void KemFrwDialogFrame(CKemDialog* dialog, UINT title, int width, int height, bool centre, int icon);

// OK (the default button) and Cancel, 74 pixels wide, at the lower right
// of the dialog's client area.
void KemFrwOkCancel(CWnd* dialog, CKemPushButton& ok, CKemPushButton& cancel);

// The help button (the question mark of the 16-pixel icons) at the lower
// left of the dialog's client area.
void KemFrwHelpButton(CWnd* dialog, CKemPushButton& help, UINT id);

#endif
