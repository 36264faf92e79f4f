// What the plug-in's dialogs share: the empty dialog form in memory whose
// controls are placed in code, and glossary texts.
#ifndef HARDCOPY_DIALOGFORM_H
#define HARDCOPY_DIALOGFORM_H

#include <classlib/cstring.h>
#include <vector>

std::vector<BYTE> EmptyDialogForm();
CString GlossaryText(UINT id);

#endif
