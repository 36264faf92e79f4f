/*
 * Steps and closes a caller's progress dialog; the pointer comes by reference, so Cancel nulls it
 * for the caller and later steps return 0 at once.
 */
#include "fnpprogress.h"

void FnpCloseProgress(CKemProgressDlg*& dialog)
{
    if (dialog) {
        dialog->DestroyWindow();
        delete dialog;
        dialog = nullptr;
    }
}

int FnpProgressStep(CKemProgressDlg*& dialog, int position, int total)
{
    if (!dialog)
        return 0;
    if (position == 0) {
        dialog->SetRange(0, total);
        dialog->SetPos(0);
        dialog->SetStep(1);
        return 0;
    }
    dialog->StepIt();
    if (dialog->CheckCancelButton()) {
        FnpCloseProgress(dialog);
        return 1;
    }
    if (position == total)
        ::Sleep(100);
    return 0;
}
