// The error box of the editors and the filter panes: a skinned message
// box with a stop icon whose text is chosen by an error code.
#ifndef EDITORS_ERRORBOX_H
#define EDITORS_ERRORBOX_H

#include <classlib/window.h>

// The glossary's text of `id`.
CString EditorGloss(UINT id);

// The text for a code: none for 0; the glossary's memory text for 8 and
// 14 and disk-full text for 112; the system's text below 0x20000000;
// glossary id (code & 0x1FFFFFFF) above. An empty text becomes the
// glossary text of `fallback` (unless it is (UINT)-1), then the glossary's
// "unexpected error".
CString ErrorMessageText(DWORD code, UINT fallback);

// Why a save into `path` failed with `code`, or an empty text when neither
// the place nor the code refuses files (and for a cancelled save): the
// glossary's read-only file text when the file is read-only, its
// write-protected text when the medium is (ERROR_WRITE_PROTECT) or the
// existing folder takes no file, whatever the code; the system's text for
// other refusals of access, sharing or locks.
CString SaveRefusalText(DWORD code, const char* path);
// The text for a save that failed: glossary 10115 "Failed to save file(s)."
// followed by the refusal's reason when there is one, else the text chosen
// by the code (10115 when it has none).
CString SaveErrorText(DWORD code, const char* path);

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
