// The error box of the editors and the filter panes: a skinned message
// box with a stop icon whose text is chosen by an error code.
#ifndef EDITORS_ERRORBOX_H
#define EDITORS_ERRORBOX_H

#include <classlib/window.h>

// The text for a code: none for 0; the glossary's memory text for 8 and
// 14 and disk-full text for 112; the system's text below 0x20000000;
// glossary id (code & 0x1FFFFFFF) above. An empty text becomes the
// glossary text of `fallback` (unless it is (UINT)-1), then the glossary's
// "unexpected error".
CString ErrorMessageText(DWORD code, UINT fallback);

// Shows the text over `parent` and returns the box's answer; -1 and
// nothing shown when parent is no window. `module` is not used.
int FltShowErrorMessage(CWnd* parent, HINSTANCE module, DWORD code, UINT fallback);
inline int ShowErrorMessage(CWnd* parent, HINSTANCE module, DWORD code, UINT fallback)
{
    return FltShowErrorMessage(parent, module, code, fallback);
}
// ShowErrorMessage with the thread's last error and no fallback.
int ShowLastErrorMessage(CWnd* parent);

#endif
