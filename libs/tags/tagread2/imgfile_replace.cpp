// What the end of a CImgFile does to its file: a finished temporary file
// replaces it, and its last-write time is set.
#include "tagread2_internal.h"

// The temporary file is first copied beside the picture and then renamed
// over it, so that the picture is either the old or the new file.
HRESULT CImgFile::DelayWrite()
{
    if (m_strDelayFile.IsEmpty())
        return E_FAIL;
    char beside[MAX_PATH];
    if (!KemTempFileBeside(m_strFileName, "tr2", beside))
        return E_FAIL;
    SetFileAttributesA(beside, FILE_ATTRIBUTE_NORMAL);
    if (!CopyFileA(m_strDelayFile, beside, FALSE) ||
        !MoveFileExA(beside, m_strFileName, MOVEFILE_REPLACE_EXISTING)) {
        DeleteFileA(beside);
        return E_FAIL;
    }
    DeleteFileA(m_strDelayFile);
    return S_OK;
}

HRESULT CImgFile::UpdateFileTime()
{
    HANDLE file = CreateFileA(m_strFileName, GENERIC_WRITE, FILE_SHARE_READ, NULL, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return E_FAIL;
    SYSTEMTIME now;
    FILETIME time;
    GetSystemTime(&now);
    SystemTimeToFileTime(&now, &time);
    SetFileTime(file, NULL, NULL, &time);
    CloseHandle(file);
    return S_OK;
}
