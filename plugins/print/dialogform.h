// What the plug-in's dialogs share: the empty dialog form in memory whose
// controls are placed in code, glossary texts, F1 for help and the grey
// rule between a dialog's parts.
#ifndef HARDCOPY_DIALOGFORM_H
#define HARDCOPY_DIALOGFORM_H

#include <classlib/cstring.h>
#include <vector>

std::vector<BYTE> EmptyDialogForm();
CString GlossaryText(UINT id);
// `format` (a glossary text with %1) with `insert` in place of %1, into
// `text`; FALSE, `text` left as it is, when the format cannot be applied.
BOOL FormatWithInsert(const char* format, const char* insert, CString* text);
// F1 pressed in a dialog: the help topic shown (none for 0) and TRUE, the
// key taken; FALSE for any other message.
BOOL HelpOnF1(const MSG* msg, HWND dialog, UINT topic);
// The grey rule, 2 pixels wide, from one point to the other of the dialog.
void DrawDialogRule(HWND dialog, int x0, int y0, int x1, int y1);

#endif
