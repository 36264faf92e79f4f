// Files written whole: a copy or a write goes to a temporary name of its own
// in the target's folder and is renamed when it is complete, so that no half
// file ever carries a final name. The catalogue's CopyFileWhole,
// WriteFileWhole and ClearStaleTempFiles stand on these; the worker copies
// through them from a source it holds open.
#ifndef TRANSFER_WHOLEFILE_H
#define TRANSFER_WHOLEFILE_H

#include <classlib/cstring.h>

// The file exists and is read-only.
BOOL XfrIsReadOnlyFile(const CString& path);
// CopyFileWhole from the source's handle when `open` is one (read from its
// start; it stays open), else from the file opened by name. An existing
// target that may not be replaced is found by the caller, or at the latest
// by the rename (the copy is then removed).
int XfrCopyFileFrom(const CString& source, HANDLE open, const CString& target, BOOL replace);
// The path with its last component as the file system stores it (a
// sound's target keeps the case of its source's name).
CString XfrStoredName(const CString& path);

#endif
