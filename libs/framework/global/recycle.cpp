/*
 * Joins the paths into one null-separated list for a single silent shell delete, so one result
 * stands for all of them.
 */
#include "recycle.h"
#include <shellapi.h>
#include <string>

int KemRecyclePaths(HWND owner, const std::vector<CString>& paths, bool waitCursor)
{
    std::string from;
    for (const CString& path : paths) {
        from.append((LPCSTR)path);
        from.push_back('\0');
    }
    from.push_back('\0');
    SHFILEOPSTRUCTA op = {};
    op.hwnd = owner;
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_SILENT;
    int result;
    if (waitCursor) {
        CKemWaitCursor wait;
        result = KemSHFileOperation(&op);
    } else {
        result = KemSHFileOperation(&op);
    }
    // The shell can report 0 for an aborted delete; -1 keeps that apart.
    return result == 0 && op.fAnyOperationsAborted ? -1 : result;
}
