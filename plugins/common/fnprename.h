// Renaming a file through its own open handle: a copy made under a
// temporary name takes its final name without being opened and closed once
// more (moving it by name would). The handle needs DELETE access.
#ifndef FNPRENAME_H
#define FNPRENAME_H

#include <windows.h>

// Gives the open file the name `target` (a multi-byte path), replacing an
// existing file of that name only with `replace`; FALSE with the system's
// error for GetLastError (ERROR_ALREADY_EXISTS where a file may not be
// replaced). The handle stays open.
BOOL FnpRenameOpenFile(HANDLE file, const char* target, BOOL replace);

#endif
