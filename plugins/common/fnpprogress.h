// The progress dialog a settings pane keeps while long work reports its
// steps through a callback (the slide show's outputs, the HTML album's
// save): the first step sets the range, each later one advances the bar,
// and Cancel closes the dialog and stops the work.
#ifndef FNP_FNPPROGRESS_H
#define FNP_FNPPROGRESS_H

#include <kemuifrw/dialogs.h>

// Destroys and deletes the dialog, if any, and leaves the pointer null.
void FnpCloseProgress(CKemProgressDlg*& dialog);

// One step of `total` (0: the start): 1 when the user cancelled (the
// dialog is then closed), else 0; nothing without a dialog. The last step
// stays in sight a tenth of a second.
int FnpProgressStep(CKemProgressDlg*& dialog, int position, int total);

#endif
