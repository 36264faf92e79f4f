// Timings of the drop-down fields: painting the date field's face, moving
// its date by keys, opening its calendar, and the editable combo box's
// list operations on a few dozen items. A program beside the tests, not a
// test.
#include "harness2.h"
#include <cstdio>

int main()
{
    NoteParent parent(400, 300);
    CKemDateTimeCtrl field;
    field.CreateKem(10, 10, 140, &parent, 1, WS_CHILD | WS_VISIBLE);
    Pump();

    RECT client;
    field.GetClientRect(&client);
    // The canvas matches the client area, so each paint covers the whole face. SendMessage returns
    // only after the control has handled WM_PRINTCLIENT, so the loop needs no message pump.
    Canvas canvas(client.right, client.bottom, 0);
    const int paints = 2000;
    LARGE_INTEGER t0 = Now();
    for (int i = 0; i < paints; ++i)
        field.SendMessage(WM_PRINTCLIENT, (WPARAM)canvas.hdc(), PRF_CLIENT);
    LARGE_INTEGER t1 = Now();
    // Ms covers the whole loop, so 50 ms over 2000 paints would print 25.0 us.
    printf("date field face into a memory picture: %.1f us per paint\n", Ms(t0, t1) * 1000.0 / paints);

    const int keys = 10000;
    t0 = Now();
    // Direction flips every 100 keys: keys 0 to 99 are Up, 100 to 199 Down. That makes 50 runs
    // each way, which keeps the date near its start.
    for (int i = 0; i < keys; ++i)
        field.SendMessage(WM_KEYDOWN, (i / 100) % 2 ? VK_DOWN : VK_UP, 1);
    t1 = Now();
    printf("date field Up/Down (a day each, repaint queued): %.2f us per key\n", Ms(t0, t1) * 1000.0 / keys);

    t0 = Now();
    // Bit 29 of a key message's lParam says Alt is held, so this is Alt+Down.
    field.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1 << 29);
    // UpdateWindow paints pending areas at once; without it the paint would fall outside the
    // timing.
    field.GetCalendar()->UpdateWindow();
    t1 = Now();
    printf("open the calendar and paint it: %.2f ms\n", Ms(t0, t1));
    const int moves = 200;
    t0 = Now();
    for (int i = 0; i < moves; ++i) {
        field.GetCalendar()->SendMessage(WM_KEYDOWN, i % 2 ? VK_LEFT : VK_RIGHT, 1);
        field.GetCalendar()->UpdateWindow();
        field.UpdateWindow();
    }
    t1 = Now();
    printf("a day moved in the calendar, calendar and field repainted: %.3f ms per key\n", Ms(t0, t1) / moves);
    field.GetCalendar()->SendMessage(WM_KEYDOWN, VK_RETURN, 1);
    Pump();

    CKemComboEdit combo;
    combo.CreateKem(10, 60, 160, &parent, 2, WS_CHILD | WS_VISIBLE);
    char text[32];
    for (int i = 0; i < 50; ++i) {
        sprintf(text, "Folder %02d", i);
        combo.AddString(text);
    }
    const int finds = 20000;
    int found = 0;
    t0 = Now();
    for (int i = 0; i < finds; ++i)
        found += combo.FindStringExact(0, "Folder 49");
    t1 = Now();
    printf("FindStringExact of the last of 50 items: %.2f us (%d)\n", Ms(t0, t1) * 1000.0 / finds, found / finds);
    const int picks = 2000;
    t0 = Now();
    for (int i = 0; i < picks; ++i)
        combo.SetCurSel(i % 50);
    t1 = Now();
    printf("SetCurSel with the item's text into the edit: %.2f us\n", Ms(t0, t1) * 1000.0 / picks);
    t0 = Now();
    combo.SendMessage(WM_SYSKEYDOWN, VK_DOWN, 1 << 29);
    combo.GetList()->UpdateWindow();
    t1 = Now();
    printf("open the list of 50 items and paint it: %.2f ms\n", Ms(t0, t1));
    combo.GetList()->SendMessage(WM_KEYDOWN, VK_ESCAPE, 0);
    Pump();
    return 0;
}
