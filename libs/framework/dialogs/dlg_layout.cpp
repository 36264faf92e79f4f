/*
 * Gives a dialog its caption, size and icon, and puts the standard buttons along its bottom edge.
 * The button functions measure the client area when called, so KemFrwDialogFrame has to set the
 * size before them; buttons are not moved afterwards.
 */
#include "dlg_layout.h"
#include "../core/resources.h"

void KemFrwDialogFrame(CKemDialog* dialog, UINT title, int width, int height, bool centre, int icon)
{
    dialog->SetWindowText(KemFrwText(title));
    dialog->SetWindowPos(nullptr, 0, 0, width, height, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    if (centre)
        dialog->CenterWindow();
    tagKemImageListIndex cell = {{nullptr, "KEMUIB_ICON16", 16, 16}, icon};
    dialog->SetAppIcon(&cell);
}

void KemFrwOkCancel(CWnd* dialog, CKemPushButton& ok, CKemPushButton& cancel)
{
    CRect client;
    dialog->GetClientRect(&client);
    // OK spans from 174 to 100 pixels before the right edge and Cancel from 84 to 10, which leaves
    // a gap of 16.
    ok.CreateKem(KemFrwText(20378), CPoint(client.Width() - 174, client.Height() - 29), 74, dialog, IDOK, KEMBS_DEFPUSH,
                 KEM_BUTTON_STYLE | WS_TABSTOP);
    cancel.CreateKem(KemFrwText(20071), CPoint(client.Width() - 84, client.Height() - 28), 74, dialog, IDCANCEL,
                     KEMBS_PUSH, KEM_BUTTON_STYLE | WS_TABSTOP);
}

void KemFrwHelpButton(CWnd* dialog, CKemPushButton& help, UINT id)
{
    CRect client;
    dialog->GetClientRect(&client);
    tagKemImageListIndex icon = {{nullptr, "KEMUIB_ICON16", 16, 16}, 62};
    // Made without WS_TABSTOP, so the Tab key passes over it.
    help.CreateKem("", CPoint(5, client.Height() - 25), 20, dialog, id, KEMBS_PUSH, KEM_BUTTON_STYLE);
    help.SetImage(&icon);
}
