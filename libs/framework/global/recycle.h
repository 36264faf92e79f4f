// Inside the framework: paths sent to the recycle bin.
#ifndef KEMUIFRW_GLOBAL_RECYCLE_H
#define KEMUIFRW_GLOBAL_RECYCLE_H

#include <kemuifrw/global.h>
#include <vector>

// The paths sent to the recycle bin in one shell operation through
// KemSHFileOperation, owned by `owner`, under the wait cursor when asked.
// 0 when the shell did it, -1 when the user aborted it, else the shell's
// error.
int KemRecyclePaths(HWND owner, const std::vector<CString>& paths, bool waitCursor);

#endif
