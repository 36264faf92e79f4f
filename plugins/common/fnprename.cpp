/*
 * Renames an open file by handing the system a FILE_RENAME_INFO with the wide form of the target
 * path at its end.
 */
#include "fnprename.h"
#include <vector>

BOOL FnpRenameOpenFile(HANDLE file, const char* target, BOOL replace)
{
    int wide = MultiByteToWideChar(CP_ACP, 0, target, -1, nullptr, 0);
    if (wide <= 0)
        return FALSE;
    std::vector<BYTE> info(sizeof(FILE_RENAME_INFO) + wide * sizeof(WCHAR));
    FILE_RENAME_INFO* rename = (FILE_RENAME_INFO*)info.data();
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = nullptr;
    // In bytes without the terminating null that `wide` counts: "C:\a" gives wide 5 and length 8.
    rename->FileNameLength = (DWORD)(wide - 1) * sizeof(WCHAR);
    return MultiByteToWideChar(CP_ACP, 0, target, -1, rename->FileName, wide) == wide &&
           SetFileInformationByHandle(file, FileRenameInfo, rename, (DWORD)info.size());
}
